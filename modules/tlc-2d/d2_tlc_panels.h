#pragma once
// The definition panels of the 2D TLC control, one under the other: the two
// run directions (window resource 258), the sample tools (303), the plate
// (256) and the start/front rectangle (257). Each shows the 2D TLC data of
// its evaluation (part 142) and changes it only by the commands of the
// plate and the start/front rectangle.

#include "modules/tlc-common/tlc_panels.h"

class D2TlcDocData;

class D2TlcPanelData
{
protected:
    static D2TlcDocData* Tlc(const CtlPanelWindow& panel);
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

class D2SampleDefinitionPanel : public TlcSamplePanel, private D2TlcPanelData
{
public:
    static constexpr unsigned short RID = 303;

    D2SampleDefinitionPanel(SV::Window* parent, XControl* control);
    ~D2SampleDefinitionPanel() override;

protected:
    bool HasTlc() const override;
    int32_t EditState() const override;
    const RoiOverlay* ShownPlate() const override;
    bool RoiIsSet() const override;
    bool CreatePlate() override;
    bool DeletePlate() override;
    bool RefreshOnFailure() const override { return false; }
};

class D2RoiPanel : public TlcPlatePanel, private D2TlcPanelData
{
public:
    static constexpr unsigned short RID = 256;

    D2RoiPanel(SV::Window* parent, XControl* control);
    ~D2RoiPanel() override;

protected:
    bool HasTlc() const override;
    const RoiOverlay* StoredPlate() const override;
    int32_t EditState() const override;
    bool PlateInEdit() const override;
    // The unit of the last refresh.
    bool ApplyUnit(XLength& unit) const override;
    bool ChangePlate(const TlcCommon::PlateRequest& request) override;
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
