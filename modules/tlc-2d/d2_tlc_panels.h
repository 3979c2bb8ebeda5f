#pragma once
// The definition panels of the 2D TLC control, one under the other: the two
// run directions (window resource 258), the sample tools (303), the plate
// (256) and the start/front rectangle (257). Each shows the 2D TLC data of
// its evaluation (part 142) and changes it only by the commands of the
// plate and the start/front rectangle.

#include "modules/tlc-2d/d2_tlc_commands.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-common/tlc_panels.h"

// "1st Run Direction" with all four directions; "2nd Run Direction" with
// the two of the other axis, shown as the screen shows the image.
void ShowRunDirections(const D2TlcDocData& tlc, const GrayScaleImage& image,
                       const std::vector<SV::ListBox*>& lists);
// The command with both lists' directions; never a refresh.
bool ChangeRunDirections(XData& data, const std::vector<SV::ListBox*>& lists, SV::ListBox& chosen);
using RunDirectionPanel =
    TlcRunDirectionPanelOf<D2TlcDocData, 258, 2, ShowRunDirections, ChangeRunDirections>;

// A failed command leaves the panel as it is.
using D2SampleDefinitionPanel =
    TlcSamplePanelOf<D2TlcDocData, CreateRoiCommand, DeleteRoiCommand, false, 303>;
// An applied change reads the lengths in the unit of the last refresh.
using D2RoiPanel = TlcPlatePanelOf<D2TlcDocData, ChangeRoiCommand, false, 256>;

// The start/front rectangle: the signed offsets of the crossing points E
// and G from corner A, and the run lengths E - F and G - H.
class D2StartFrontPanel : public TlcPanel
{
public:
    static constexpr unsigned short RID = 257;
    enum : size_t
    {
        FIELD_X = 0,
        FIELD_Y = 1,
        FIELD_EF = 2,
        FIELD_GH = 3,
    };

    D2StartFrontPanel(SV::Window* parent, XControl* control);
    ~D2StartFrontPanel() override;

    void UpdatePanel() override;
    int32_t ApplyHdl(SV::PushButton* button);
};
