#pragma once
// The definition panels of the 2D TLC control, one under the other: the two
// run directions (window resource 258), the sample tools (303), the plate
// (256) and the start/front rectangle (257). Each shows the 2D TLC data of
// its evaluation (part 142) and changes it only by the commands of the
// plate and the start/front rectangle.

#include "modules/tlc-2d/d2_tlc_commands.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-common/tlc_panels.h"

class D2TlcPanelData
{
protected:
    static D2TlcDocData* Tlc(const CtlPanelWindow& panel) { return TlcDataOf<D2TlcDocData>(panel); }
};

// "1st Run Direction" with all four directions; "2nd Run Direction" with
// the two of the other axis.
class RunDirectionPanel : public TlcPanel, private D2TlcPanelData
{
public:
    static constexpr unsigned short RID = 258;

    RunDirectionPanel(SV::Window* parent, XControl* control);
    ~RunDirectionPanel() override;

    void UpdatePanel() override;
    int32_t SelectHdl(SV::ListBox* box);

    SV::ListBox* GetFirst() const { return m_first; }
    SV::ListBox* GetSecond() const { return m_second; }

private:
    SV::ListBox* m_first = nullptr;
    SV::ListBox* m_second = nullptr;
};

using D2SampleDefinitionPanel =
    TlcSamplePanelOf<D2TlcDocData, CreateRoiCommand, DeleteRoiCommand, false, 303>;

class D2RoiPanel : public TlcPlatePanelOf<D2TlcDocData, ChangeRoiCommand, 256>
{
public:
    using TlcPlatePanelOf::TlcPlatePanelOf;

protected:
    // The unit of the last refresh.
    bool ApplyUnit(XLength& unit) const override;
};

// The start/front rectangle: the signed offsets of the crossing points E
// and G from corner A, and the run lengths E - F and G - H.
class D2StartFrontPanel : public TlcPanel, private D2TlcPanelData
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
