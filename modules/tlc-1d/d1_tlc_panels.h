#pragma once
// The definition panels of the 1D TLC control, one under the other: the
// run direction (window resource 256), the sample tools (259), the plate
// (258) and the origin and front lines (257 both). Each shows the 1D TLC
// data of its evaluation (part 122) and changes it only by the commands of
// the plate and lines.

#include "modules/tlc-1d/d1_tlc_commands.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "modules/tlc-common/tlc_panels.h"

class D1TlcLineOverlay;
class D1TlcPlateOverlay;

// A failed command or an unknown item refreshes the panel.
using SampleDefinitionPanel =
    TlcSamplePanelOf<D1TlcDocData, CreateRoiCommand, DeleteRoiCommand, true, 259>;
// An applied change reads the lengths in the image's unit at the moment of
// the click.
using RoiDefinitionPanel = TlcPlatePanelOf<D1TlcDocData, ChangeRoiCommand, true, 258>;

// The list selects the direction of the plate's lines as the screen shows
// the image.
void ShowRunDirection(const D1TlcDocData& tlc, const GrayScaleImage& image,
                      const std::vector<SV::ListBox*>& lists);
// The chosen direction's command; a failed one refreshes the panel.
bool ChangeRunDirection(XData& data, const std::vector<SV::ListBox*>& lists, SV::ListBox& chosen);
using RunDirectionPanel =
    TlcRunDirectionPanelOf<D1TlcDocData, 256, 1, ShowRunDirection, ChangeRunDirection>;

// The origin or front line: the signed distances of its end nodes from
// the corners A and B, and its line model.
class StartFrontPanel : public TlcPanel
{
public:
    static constexpr unsigned short RID = 257;
    enum : size_t
    {
        FIELD_FIRST = 0,
        FIELD_LAST = 1,
    };

    ~StartFrontPanel() override;

    void UpdatePanel() override;
    int32_t ApplyHdl(SV::PushButton* button);
    int32_t ModelHdl(SV::ListBox* box);

    SV::ListBox* GetModels() const { return m_models; }

protected:
    StartFrontPanel(SV::Window* parent, XControl* control, const char* title, const char* first,
                    const char* last);

    // The panel's line of the stored ones, and its edit bit.
    virtual std::shared_ptr<D1TlcLineOverlay> StoredLine(const D1TlcDocData& tlc) const = 0;
    virtual bool LineInEdit(const D1TlcDocData& tlc) const = 0;
    // The line's end distances applied; false when the command failed.
    virtual bool ChangeLine(double first, double last) = 0;
    // After the line model command ran with that result.
    virtual void ModelChanged(D1TlcDocData& tlc, bool done) = 0;

    // The fields and the list from the line on the plate; without both
    // everything empty and off.
    void Refresh(const D1TlcPlateOverlay* plate, const D1TlcLineOverlay* line, int32_t editState,
                 bool ownInEdit);

    SV::ListBox* m_models = nullptr;
};

class StartDefinitionPanel : public StartFrontPanel
{
public:
    StartDefinitionPanel(SV::Window* parent, XControl* control);

protected:
    std::shared_ptr<D1TlcLineOverlay> StoredLine(const D1TlcDocData& tlc) const override;
    bool LineInEdit(const D1TlcDocData& tlc) const override;
    bool ChangeLine(double first, double last) override;
    // A full update, whatever the result.
    void ModelChanged(D1TlcDocData& tlc, bool done) override;
};

class FrontDefinitionPanel : public StartFrontPanel
{
public:
    FrontDefinitionPanel(SV::Window* parent, XControl* control);

protected:
    std::shared_ptr<D1TlcLineOverlay> StoredLine(const D1TlcDocData& tlc) const override;
    bool LineInEdit(const D1TlcDocData& tlc) const override;
    bool ChangeLine(double first, double last) override;
    // A refresh when the command failed.
    void ModelChanged(D1TlcDocData& tlc, bool done) override;
};
