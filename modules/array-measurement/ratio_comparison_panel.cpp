/*
 * Shows the ratio settings of a table's grid data and turns edits into commands on that table.
 * ActivateData takes the data, and UpdatePanel copies the stored parameters into the controls,
 * holding m_filling so that a handler called meanwhile writes nothing. The handlers, apart from
 * the one for the master channel, change a copy of the RatioParameter and pass that copy to a
 * command. Three cut-off methods share one field, so its format, unit and target value follow the
 * stored method.
 */
#include "modules/array-measurement/ratio_comparison_panel.h"

#include "modules/array-measurement/norm_definition_panel.h"

#include "array/grid/grid_data.h"
#include "array/grid/ratio_parameter.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "gui/numeric_ctl.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/filter_rating_panel.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/norm_definition_panel.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"

namespace {

ArrCtlPanelWindow* MakeSlideRatioPage(ArrayDefinitionControl& control)
{
    return new PanelSlideRatioParameter(control);
}

const ArrDefPanelRegistration kSlideRatioPlace{ArrDefPanel::SLIDE_RATIO, &MakeSlideRatioPage};

// The stored value of the cut-off method, 0 for a method without one.
double CutOffValue(const RatioParameter& ratio, short method)
{
    switch (method) {
    case PanelSlideRatioParameter::CUT_OFF_THRESHOLD:
        return ratio.GetBkgThreshold();
    case PanelSlideRatioParameter::CUT_OFF_BKG_DEVIATION:
        return ratio.GetBkgDevThres();
    case PanelSlideRatioParameter::CUT_OFF_BKG_MULTIPLE:
        return ratio.GetBkgMultiple();
    default:
        return 0;
    }
}

} // namespace

// Control numbers run separately for each class: ListBox 1 and NumericField2 1 are different
// controls. The page starts on the threshold method, which holds until data is activated.
PanelSlideRatioParameter::PanelSlideRatioParameter(XControl& control)
    : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    (void)Controls().Add<SV::FixedText>(2);
    m_master = Controls().Add<SV::ListBox>(1);
    (void)Controls().Add<SV::FixedText>(3);
    m_method = Controls().Add<SV::ListBox>(2);
    (void)Controls().Add<SV::FixedText>(4);
    m_cutOff = Controls().Add<NumericField2>(1);
    m_unit = Controls().Add<SV::FixedText>(5);
    (void)Controls().Add<SV::FixedText>(6);
    m_minExpression = Controls().Add<NumericField2>(2);
    (void)Controls().Add<SV::FixedText>(7);
    m_maxRatio = Controls().Add<NumericField2>(3);
    (void)Controls().Add<SV::FixedText>(8);
    m_normalisation = Controls().Add<SV::FixedText>(9);
    Controls().EndRecord();
    m_master->ChangeSelectHdl(LINK(this, PanelSlideRatioParameter, MasterHdl));
    m_method->ChangeSelectHdl(LINK(this, PanelSlideRatioParameter, CutOffMethodHdl));
    m_cutOff->ChangeModifyHdl(LINK(this, PanelSlideRatioParameter, CutOffHdl));
    m_minExpression->ChangeModifyHdl(LINK(this, PanelSlideRatioParameter, MinExpressionHdl));
    m_maxRatio->ChangeModifyHdl(LINK(this, PanelSlideRatioParameter, MaxRatioHdl));
    PanelFields::Format(*m_minExpression, 1, 1.0, 1000.0);
    PanelFields::Format(*m_maxRatio, 1, 1.0, 1000.0);
    // The entries must keep the order of the CUT_OFF_ enum, because the position in the list
    // doubles as the stored method: "Bkg Multiple" is entry 2 and CUT_OFF_BKG_MULTIPLE is 2.
    for (const char* text : {"Threshold", "Bkg Deviation", "Bkg Multiple"})
        (void)m_method->InsertEntry(SV::String(text));
    m_method->SelectEntryPos(CUT_OFF_THRESHOLD);
    FormatCutOff(CUT_OFF_THRESHOLD);
}

PanelSlideRatioParameter::~PanelSlideRatioParameter() = default;

void PanelSlideRatioParameter::InitVariant(int variant)
{
    if (variant == ARR_PANEL_SLIDE) m_title->Hide();
}

// Has to run before a value is put into the field, since the range it sets differs by method: 50
// fits a background multiple (0 to 100) but not a deviation (0 to 10). A number outside the three
// methods leaves field and unit as they are.
void PanelSlideRatioParameter::FormatCutOff(short method)
{
    switch (method) {
    case CUT_OFF_THRESHOLD:
        // The lower bound 1e-10 rounds to 0 at four decimals.
        PanelFields::Format(*m_cutOff, 4, 1e-10, 100000);
        m_unit->SetText(SV::String());
        break;
    case CUT_OFF_BKG_DEVIATION:
        PanelFields::Format(*m_cutOff, 1, 0.0, 10.0);
        m_unit->SetText(SV::String("*StdDev"));
        break;
    case CUT_OFF_BKG_MULTIPLE:
        PanelFields::Format(*m_cutOff, 1, 0.0, 100.0);
        m_unit->SetText(SV::String("*Bkg"));
        break;
    default:
        break;
    }
}

void PanelSlideRatioParameter::ActivateData(XData* data)
{
    m_data = data;
    UpdatePanel();
}

void PanelSlideRatioParameter::UpdatePanel()
{
    // Stays set until the last control is filled; every handler returns at once while it is true,
    // so filling is not mistaken for an edit. Each way out of this method must clear it, the early
    // return included.
    m_filling = true;
    m_master->Clear();
    const GridDocData* table = GetTable();
    const bool on = table != nullptr;
    Enable(on);
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_method), static_cast<SV::Window*>(m_cutOff),
          static_cast<SV::Window*>(m_unit), static_cast<SV::Window*>(m_minExpression),
          static_cast<SV::Window*>(m_maxRatio)})
        w->Enable(on);
    if (!on) {
        m_method->SelectEntryPos(CUT_OFF_THRESHOLD);
        m_normalisation->SetText(SV::String());
        m_filling = false;
        return;
    }
    const GridData& grid = table->GetArrayData();
    m_normalisation->SetText(NormalisationText(grid.GetNormalisationParameter()));
    // Channels go in by index without gaps, so that entry n is channel n; MasterHdl relies on this
    // when it passes the entry position on as the master index.
    for (short c = 0; c < grid.GetChannels(); ++c)
        (void)m_master->InsertEntry(PanelFields::ChannelName(grid, c));
    const RatioParameter& ratio = grid.GetRatioParameter();
    const short master = ratio.GetMasterIndex();
    // A master index outside the channels, such as 2 with two channels, selects nothing.
    if (master >= 0 && master < grid.GetChannels()) m_master->SelectEntryPos(uint16_t(master));
    const short method = ratio.GetCutOffMethod();
    if (method >= CUT_OFF_THRESHOLD && method < CUT_OFF_COUNT) {
        m_method->SelectEntryPos(uint16_t(method));
        // The format comes first, so that the value is set under its own method's decimals and
        // range rather than those of the method shown before.
        FormatCutOff(method);
        GdiUtil::SetDoubleValue(*m_cutOff, CutOffValue(ratio, method));
    }
    GdiUtil::SetDoubleValue(*m_maxRatio, ratio.GetMaxRatio());
    GdiUtil::SetDoubleValue(*m_minExpression, ratio.GetUpperRatio());
    m_filling = false;
}

int32_t PanelSlideRatioParameter::MasterHdl(SV::ListBox* list)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !list || !data || !table) return 1;
    const uint16_t entry = list->GetSelectEntryPos();
    if (entry == SV::LISTBOX_ENTRY_NOTFOUND) return 1;
    (void)ChangeRatioMasterCommand(*data, table, short(entry)).Do();
    UpdatePanel();
    return 1;
}

int32_t PanelSlideRatioParameter::CutOffMethodHdl(SV::ListBox* list)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !list || !data || !table) return 1;
    const uint16_t entry = list->GetSelectEntryPos();
    // Any position other than the two background methods, no selection included, counts as the
    // threshold.
    const short method = entry == CUT_OFF_BKG_DEVIATION  ? short(CUT_OFF_BKG_DEVIATION)
                         : entry == CUT_OFF_BKG_MULTIPLE ? short(CUT_OFF_BKG_MULTIPLE)
                                                         : short(CUT_OFF_THRESHOLD);
    RatioParameter ratio = table->GetArrayData().GetRatioParameter();
    // Choosing the method already stored runs no command. Only the method is set here; the refill
    // below then brings up the value and unit that belong to it.
    if (ratio.GetCutOffMethod() != method) {
        ratio.SetCutOffMethod(method);
        (void)ChangeRatioParameterCommand(*data, table, ratio).Do();
    }
    UpdatePanel();
    return 1;
}

int32_t PanelSlideRatioParameter::CutOffHdl(SV::Edit*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !data || !table) return 1;
    RatioParameter ratio = table->GetArrayData().GetRatioParameter();
    const short method = ratio.GetCutOffMethod();
    double value = 0;
    // The stored value is looked up by method, so a typed 3.0 is compared with the deviation under
    // one method and with the multiple under another. The range check also ensures that the final
    // else below can only mean the multiple.
    if (method < CUT_OFF_THRESHOLD || method >= CUT_OFF_COUNT ||
        !PanelFields::Differs(*m_cutOff, CutOffValue(ratio, method), 1, value))
        return 1;
    if (method == CUT_OFF_THRESHOLD)
        ratio.SetBkgThreshold(value);
    else if (method == CUT_OFF_BKG_DEVIATION)
        ratio.SetBkgDevThres(value);
    else
        ratio.SetBkgMultiple(value);
    (void)ChangeRatioParameterCommand(*data, table, ratio).Do();
    return 1;
}

int32_t PanelSlideRatioParameter::MinExpressionHdl(SV::Edit*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !data || !table) return 1;
    RatioParameter ratio = table->GetArrayData().GetRatioParameter();
    double value = 0;
    // The field's range starts at 1: no bound of 0 to invert.
    if (!PanelFields::Differs(*m_minExpression, ratio.GetUpperRatio(), 1, value) || value <= 0)
        return 1;
    // One field sets both bounds as reciprocals: 2 gives an upper ratio of 2 and a lower one of
    // 0.5. UpdatePanel fills the field from the upper ratio alone, so the two must be set
    // together.
    ratio.SetUpperRatio(value);
    ratio.SetLowerRatio(1 / value);
    (void)ChangeRatioParameterCommand(*data, table, ratio).Do();
    return 1;
}

int32_t PanelSlideRatioParameter::MaxRatioHdl(SV::Edit*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !data || !table) return 1;
    RatioParameter ratio = table->GetArrayData().GetRatioParameter();
    double value = 0;
    if (!PanelFields::Differs(*m_maxRatio, ratio.GetMaxRatio(), 1, value)) return 1;
    ratio.SetMaxRatio(value);
    (void)ChangeRatioParameterCommand(*data, table, ratio).Do();
    return 1;
}
