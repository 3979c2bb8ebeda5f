/*
 * Shows the row choices of the region export setting in two panels, one with check boxes to change
 * them and one with plain texts. The setting comes from the evaluation's table or from a parameter
 * set, and FromEvaluation or FromSet turns either into a full region setting before SetParams
 * spreads it over the controls. The set-up panel also goes the other way, through GetParams, into
 * the table or the set. In both panels control i stands for ChoicePositions[i], and the base panel
 * handles its share of the setting first.
 */
#include "modules/2d-densitometry/region_report_export_panels.h"

#include "base/param/parameter_set.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

// Control ids of the row choices in both panels.
constexpr uint16_t kFirstChoiceBox = 33;
constexpr uint16_t kFirstChoiceText = 70;

// The region table's resources current while a panel is built.
class RegionResources
{
public:
    // Notes the manager that was current, for the destructor to put back. Without an application
    // or a region table document nothing is switched, and the panel is built from whatever is
    // current.
    RegionResources() : m_previous(SV::Resource::GetResManager())
    {
        const XApp* app = XApp::Get();
        if (XDocument* doc = app ? app->XDocAtXId(XID_REGION_TABLE) : nullptr)
            (void)doc->SetResManager();
    }
    // Runs after the return expression in Create is done, and also when the panel's constructor
    // throws.
    ~RegionResources() { SV::Resource::SetResManager(m_previous); }
    // A copy would set the previous manager a second time, at the end of its own life.
    RegionResources(const RegionResources&) = delete;
    RegionResources& operator=(const RegionResources&) = delete;

private:
    SV::ResMgr* m_previous;
};

// Null both when there is no data under the id and when the data there is of another type.
RegionDocData* RegionTableOf(const XData& data, short id)
{
    return dynamic_cast<RegionDocData*>(data.GetDocData(id));
}

// The evaluation's setting with the table's titles and units, or a new one.
RegionReportConfiguredExportParameter FromEvaluation(const XData& data, short id)
{
    RegionReportConfiguredExportParameter parameter(SV::String(), id);
    if (RegionDocData* table = RegionTableOf(data, id)) {
        // Replaces the new setting as a whole: name and id now come from the table's stored
        // setting.
        parameter =
            RegionReportConfiguredExportParameter::Completed(table->GetTableExportParameter());
        // Comes after Completed, which brings in the stored columns whose headings are set here.
        SetColumnHeaderNamesUndUnit(parameter.GetColumnList(), table->GetColumns());
    }
    return parameter;
}

RegionReportConfiguredExportParameter FromSet(const ParameterSet& set, short id)
{
    const ParameterCollection stored = set.GetParameterForId(id);
    // Only a setting with data goes to Completed, which would otherwise answer with id -1 instead
    // of the id asked for.
    if (stored.HasData()) return RegionReportConfiguredExportParameter::Completed(stored);
    return RegionReportConfiguredExportParameter(SV::String(), id);
}

} // namespace

// The order ties entries to control ids: index 1, the sums, is check box 34 in the set-up and
// value text 81 in the view. A change here has to go along with the panel resources.
// POS_HEADER_ROWS is left out, having no control.
const int RegionReportAutoExportSetup::ChoicePositions[CHOICES] = {
    RegionReportConfiguredExportParameter::POS_REGION_ROWS,
    RegionReportConfiguredExportParameter::POS_SUM_ROWS,
    RegionReportConfiguredExportParameter::POS_TOTAL_ROWS,
    RegionReportConfiguredExportParameter::POS_REMAINDER_ROWS,
    RegionReportConfiguredExportParameter::POS_GROUP0,
};

// ---------------------------------------------------------------- set-up

RegionReportAutoExportSetup* RegionReportAutoExportSetup::Create(SV::Window* parent, short id)
{
    // Has to live until the constructor has run, since the controls are made there.
    RegionResources resources;
    return new RegionReportAutoExportSetup(parent, SV::ResId(RID_PANEL_REGION_EXPORT_SETUP), id);
}

RegionReportAutoExportSetup::RegionReportAutoExportSetup(SV::Window* parent, const SV::ResId& resId,
                                                         short id)
    : TableAutoExportSetup(parent, resId, id, false), m_id(id)
{
    // The boxes have the ids 33 to 37.
    for (int i = 0; i < CHOICES; ++i)
        m_choices[i] = Controls().Add<SV::CheckBox>(uint16_t(kFirstChoiceBox + i));
    // Closes the record only after the panel's own controls have been added to those of the base.
    Controls().EndRecord();
}

RegionReportAutoExportSetup::~RegionReportAutoExportSetup() = default;

void RegionReportAutoExportSetup::SetParams(const RegionReportConfiguredExportParameter& parameter)
{
    TableAutoExportSetup::SetParams(parameter);
    // A box that was not made is passed over, here and in GetParams.
    for (int i = 0; i < CHOICES; ++i)
        if (m_choices[i]) m_choices[i]->Check(parameter.GetRowChoice(ChoicePositions[i]));
}

void RegionReportAutoExportSetup::GetParams(RegionReportConfiguredExportParameter& parameter)
{
    TableAutoExportSetup::GetParams(parameter);
    // The panel's copy holds all 13 entries (SetParams saw to it); the
    // header-line choice stays as it came.
    for (int i = 0; i < CHOICES; ++i)
        if (m_choices[i]) parameter.SetRowChoice(ChoicePositions[i], m_choices[i]->IsChecked());
}

void RegionReportAutoExportSetup::InitFromXData(const XData& data)
{
    SetParams(FromEvaluation(data, m_id));
}

void RegionReportAutoExportSetup::SaveToXData(XData& data)
{
    // Starts from defaults, as GetParams fills in what the panel holds. Without a region table
    // under the id nothing is stored.
    RegionReportConfiguredExportParameter parameter(SV::String(), m_id);
    GetParams(parameter);
    if (RegionDocData* table = RegionTableOf(data, m_id)) {
        table->SetTableExportParameter(parameter);
        table->SetDirty();
    }
}

void RegionReportAutoExportSetup::SetParameter(const ParameterSet& set)
{
    SetParams(FromSet(set, m_id));
}

void RegionReportAutoExportSetup::GetParameter(ParameterSet& set)
{
    // Starts from what the set already holds, then lays the panel's state over it and stores it
    // under the same id.
    RegionReportConfiguredExportParameter parameter = FromSet(set, m_id);
    GetParams(parameter);
    set.SetParameterForId(m_id, parameter);
}

// ---------------------------------------------------------------- view

RegionReportAutoExportView* RegionReportAutoExportView::Create(SV::Window* parent, short id)
{
    RegionResources resources;
    return new RegionReportAutoExportView(parent, SV::ResId(RID_PANEL_REGION_EXPORT_VIEW), id);
}

RegionReportAutoExportView::RegionReportAutoExportView(SV::Window* parent, const SV::ResId& resId,
                                                       short id)
    : TableAutoExportView(parent, resId, id, false), m_id(id)
{
    for (int i = 0; i < RegionReportAutoExportSetup::CHOICES; ++i) {
        // Choice i takes two ids, ten apart from the next choice: the label is 70 + 10 * i and the
        // value one more, so choice 2 has 90 and 91.
        m_labels[i] = Controls().Add<SV::FixedText>(uint16_t(kFirstChoiceText + 10 * i));
        m_values[i] = Controls().Add<SV::FixedText>(uint16_t(kFirstChoiceText + 10 * i + 1));
    }
    Controls().EndRecord();
}

RegionReportAutoExportView::~RegionReportAutoExportView() = default;

void RegionReportAutoExportView::SetParams(const RegionReportConfiguredExportParameter& parameter)
{
    TableAutoExportView::SetParams(parameter);
    // Only the values are written; the labels keep the text they were built with.
    for (int i = 0; i < RegionReportAutoExportSetup::CHOICES; ++i)
        if (m_values[i])
            m_values[i]->SetText(SV::String(
                parameter.GetRowChoice(RegionReportAutoExportSetup::ChoicePositions[i]) ? "yes"
                                                                                        : "no"));
}

void RegionReportAutoExportView::InitFromXData(const XData& data)
{
    SetParams(FromEvaluation(data, m_id));
}

void RegionReportAutoExportView::SetParameter(const ParameterSet& set)
{
    SetParams(FromSet(set, m_id));
}

// An index outside 0 to 4 or a label that was not made gives an empty string.
SV::String RegionReportAutoExportView::GetChoiceLabel(int i) const
{
    return i >= 0 && i < RegionReportAutoExportSetup::CHOICES && m_labels[i]
               ? m_labels[i]->GetText()
               : SV::String();
}

// Answers like GetChoiceLabel, with the text that SetParams last wrote.
SV::String RegionReportAutoExportView::GetChoiceValue(int i) const
{
    return i >= 0 && i < RegionReportAutoExportSetup::CHOICES && m_values[i]
               ? m_values[i]->GetText()
               : SV::String();
}
