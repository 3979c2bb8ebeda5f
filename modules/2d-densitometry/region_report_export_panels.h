#pragma once
// The panels of the region report's export on save: the table export's
// set-up with five check boxes for the kinds of rows (regions, sum, total,
// remainder, group 0), and the read-only view with their "yes" or "no".
// Both work on a region export setting of all 13 entries, whatever the
// evaluation or parameter set holds: the header-line choice, which has no
// control, keeps its value through the set-up.

#include "graphtable/documents/table_auto_export_panels.h"
#include "modules/2d-densitometry/region_report_export.h"

namespace SV {
class CheckBox;
class FixedText;
} // namespace SV

// Panel resources of the module (vxd2_510.res).
enum : uint16_t
{
    RID_PANEL_REGION_EXPORT_SETUP = 270,
    RID_PANEL_REGION_EXPORT_VIEW = 271,
};

class RegionReportAutoExportSetup : public TableAutoExportSetup
{
public:
    // The row choices, in control order.
    static constexpr int CHOICES = 5;
    static const int ChoicePositions[CHOICES];

    // Built from the region table extension's resources (XId 40), which
    // are current only while it is built.
    static RegionReportAutoExportSetup* Create(SV::Window* parent, short id);
    RegionReportAutoExportSetup(SV::Window* parent, const SV::ResId& resId, short id);
    ~RegionReportAutoExportSetup() override;

    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    void SetParameter(const ParameterSet& set) override;
    void GetParameter(ParameterSet& set) override;

    void SetParams(const RegionReportConfiguredExportParameter& parameter);
    void GetParams(RegionReportConfiguredExportParameter& parameter);

    SV::CheckBox* GetChoiceBox(int i) const { return m_choices[i]; }

private:
    short m_id;
    SV::CheckBox* m_choices[CHOICES];
};

class RegionReportAutoExportView : public TableAutoExportView
{
public:
    static RegionReportAutoExportView* Create(SV::Window* parent, short id);
    RegionReportAutoExportView(SV::Window* parent, const SV::ResId& resId, short id);
    ~RegionReportAutoExportView() override;

    void InitFromXData(const XData& data) override;
    void SetParameter(const ParameterSet& set) override;

    void SetParams(const RegionReportConfiguredExportParameter& parameter);

    SV::String GetChoiceLabel(int i) const;
    SV::String GetChoiceValue(int i) const;

private:
    short m_id;
    SV::FixedText* m_labels[RegionReportAutoExportSetup::CHOICES];
    SV::FixedText* m_values[RegionReportAutoExportSetup::CHOICES];
};
