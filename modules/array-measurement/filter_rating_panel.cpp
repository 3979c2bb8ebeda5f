/*
 * Builds and runs a panel that rates the spots of a grid, by hand as bad or ok and automatically
 * through the stored quality parameters for saturation, repetition and homogeneity. A list picks
 * which one of five pages is visible, and UpdatePanel refills just that page from the current
 * table. A change in an automatic page travels from the control's handler into a copy of the
 * stored parameter, then into a command, and comes back through UpdatePanel. The m_filling flag of
 * those pages stops the refill from being taken for user input. The manual tools instead run a
 * command on the selected dots or start a click editor in the master window, whose id decides
 * which tool is shown as checked.
 */
#include "modules/array-measurement/filter_rating_panel.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "base/string_util.h"
#include "base/x_unit.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_quality_commands.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/pick_editors.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <string>

using QP = QualityParameter;

namespace {

ArrCtlPanelWindow* MakeFilterRatingPanel(ArrayMeasurementControl& control)
{
    return new PanelFilterRating(control);
}

// Ties the FILTER_RATING place to the factory above. Nothing else here refers to the constant or
// calls the factory, so removing it as unused would cut the panel off from its place.
const ArrMeaPanelRegistration kFilterRatingPlace{ArrMeaPanel::FILTER_RATING,
                                                 &MakeFilterRatingPanel};

// Without a table there is no data unit to ask for, so the label is the kind alone; with one, kind
// "Median" and a unit string "x" give "Median [x]".
SV::String RatingSignalLabel(const char* kind, const GridDocData* table)
{
    SV::String text(kind);
    if (!table) return text;
    text += SV::String(" [");
    text += table->GetArrayData().GetDataUnit().GetUnitString();
    text += SV::String("]");
    return text;
}

} // namespace

// ------------------------------------------------------------------ fields

void PanelFields::Format(SV::NumericField& field, uint16_t digits, double min, double max,
                         double step)
{
    // The spin size counts units of the last decimal: a step of 0.2 with one decimal becomes 2. A
    // step too small for the decimals is raised to 1 so that the spin buttons still move the
    // value, and a step of zero or less leaves the spin size alone.
    field.SetDecimalDigits(digits);
    GdiUtil::SetDoubleRange(field, min, max);
    if (step > 0) field.SetSpinSize(std::max(1, DoubleToLong(step, digits)));
}

// Tells whether the user really changed a field, so that rounding for display does not alter the
// stored number. With scale 100 and one decimal, a stored 0.12345 is shown as 12.3; as long as the
// field holds 12.3 the result is false and the caller keeps 0.12345. Typing 12.5 gives true and a
// value of 0.125.
bool PanelFields::Differs(const SV::NumericField& field, double stored, double scale,
                          double& value)
{
    // The output is written even when the result is false, so callers may use it only after a true
    // result.
    value = GdiUtil::GetDoubleValue(field) / scale;
    // What the field shows for the stored value: rounded to its decimals
    // and held in its range.
    const int32_t shown = std::clamp(DoubleToLong(stored * scale, field.GetDecimalDigits()),
                                     field.GetMin(), field.GetMax());
    // Both sides are whole numbers in units of the last decimal, 123 for 12.3, which makes the
    // comparison exact. A stored value outside the field's range also counts as unchanged while
    // the field stands at the limit it was held to.
    return field.SV::NumericFormatter::GetValue() != shown;
}

// Channels count from 0 but are shown from 1, so an unnamed channel 0 reads "Channel 1".
SV::String PanelFields::ChannelName(const GridArray& grid, short channel)
{
    const SV::String& name = grid.GetChannelInfo(channel).GetName();
    if (!name.IsEmpty()) return name;
    return SV::String(("Channel " + std::to_string(channel + 1)).c_str());
}

// ------------------------------------------------------------------ visitors

int32_t CountRepeatedDotsVisitor::VisitDot(const GridDot& dot)
{
    // RepetitionRatingPage::Fill takes a result of Accept above zero to mean that the grid has
    // repeated dots.
    return dot.IsRepeated() ? 1 : 0;
}

// Adds one dot to the tallies that decide which manual tools are enabled. A negative channel looks
// at all channels of the dot: it is bad if one channel is bad, and ok is tracked both as "in some
// channel" and "in every channel". A selected dot marked ok in the first of two channels raises ok
// and selectedOk but not selectedAllOk.
int32_t CountBadDots::VisitDot(const GridDot& dot)
{
    ++all;
    const bool isSelected = dot.IsSelected();
    const short channels = dot.GetChannels();
    // okAll starts as true only if there are channels to check; otherwise a dot without channels
    // would count as ok in all of them.
    bool isBad = false, okAny = false, okAll = channels > 0;
    if (m_channel < 0) {
        for (short c = 0; c < channels; ++c) {
            const GridDotValues& values = dot.GetValues(c);
            isBad = isBad || values.HasBadQualityValue();
            const bool isOk = values.HasManualOkQuality();
            okAny = okAny || isOk;
            okAll = okAll && isOk;
        }
    } else if (m_channel < channels) {
        const GridDotValues& values = dot.GetValues(m_channel);
        isBad = values.HasBadQualityValue();
        okAny = okAll = values.HasManualOkQuality();
    } else {
        // The dot lacks the wanted channel, so it counts as neither bad nor ok, though it still
        // counts in all and, if selected, in selected.
        okAll = false;
    }
    selected += isSelected ? 1 : 0;
    bad += isBad ? 1 : 0;
    selectedBad += isSelected && isBad ? 1 : 0;
    ok += okAny ? 1 : 0;
    selectedOk += isSelected && okAny ? 1 : 0;
    selectedAllOk += isSelected && okAll ? 1 : 0;
    return 1;
}

// ------------------------------------------------------------- manual marks

ArrayDotClickEditor* ManualRating::ActiveDotEditor(const XData* data)
{
    // The click editors run in the master window of the data, so that is where a running one is
    // looked up. The result is null without data or window, and also when the running editor is of
    // another type.
    const XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    return window ? dynamic_cast<ArrayDotClickEditor*>(window->GetXEditor()) : nullptr;
}

uint16_t ManualRating::ActiveEditorId(const XData* data)
{
    // Unlike ActiveDotEditor this accepts every kind of editor, which lets the homogeneity page
    // recognise its diameter editor. 0 stands for no running editor.
    const XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    const XEditor* editor = window ? window->GetXEditor() : nullptr;
    return editor ? editor->Id() : 0;
}

void ManualRating::EndBadEditor(const XData* data)
{
    // Ends the two bad click editors alone; a running ok click editor or one of another kind
    // stays.
    ArrayDotClickEditor* editor = ActiveDotEditor(data);
    if (editor && (editor->Id() == TOOL_BAD_CLICK || editor->Id() == TOOL_BAD_REMOVE_CLICK))
        (void)editor->End(false);
}

void ManualRating::Count(const GridDocData* table, CountBadDots& count)
{
    // Without a table the counts stay as the caller passed them in.
    if (table) (void)table->GetArrayData().Accept(count);
}

// Makes one pass over the dots and hands the counts on. The overload that takes the counts serves
// a caller that already has them and so saves the pass.
void ManualRating::ShowBadTools(XToolBox* box, SV::NumericField* code, const XData* data,
                                const GridDocData* table, short channel)
{
    CountBadDots count(channel);
    Count(table, count);
    ShowBadTools(box, code, data, table, count);
}

void ManualRating::ShowOkTools(XToolBox* box, const XData* data, const GridDocData* table,
                               short channel)
{
    CountBadDots count(channel);
    Count(table, count);
    ShowOkTools(box, data, table, count);
}

void ManualRating::ShowBadTools(XToolBox* box, SV::NumericField* code, const XData* data,
                                const GridDocData* table, const CountBadDots& count)
{
    // A table without dots is treated like no table: tool box and code field are both disabled.
    // The box and the field may each be null.
    const bool on = table && count.all > 0;
    PanelUtil::SetBoxEnabled(box, on);
    PanelUtil::SetEnabled(code, on);
    if (!on || !box) return;
    box->EnableItem(TOOL_BAD_SELECTION, count.selected > 0);
    // Removing needs a selected dot that is bad in the counted channel or channels; marking needs
    // only a selected dot, so a bad one can be given another code.
    box->EnableItem(TOOL_BAD_REMOVE_SELECTION, count.selectedBad > 0);
    const uint16_t id = ActiveEditorId(data);
    box->CheckItem(TOOL_BAD_CLICK, id == TOOL_BAD_CLICK);
    box->CheckItem(TOOL_BAD_REMOVE_CLICK, id == TOOL_BAD_REMOVE_CLICK);
    // The field takes over the code of a running bad click editor, so that display and next click
    // agree. With no such editor running, the code the user typed is left in place.
    if (code && (id == TOOL_BAD_CLICK || id == TOOL_BAD_REMOVE_CLICK))
        if (const ArrayDotClickEditor* editor = ActiveDotEditor(data))
            code->SetValue(std::clamp<int32_t>(editor->GetErrorCode(), CODE_MIN, CODE_MAX));
}

void ManualRating::ShowOkTools(XToolBox* box, const XData* data, const GridDocData* table,
                               const CountBadDots& count)
{
    const bool on = table && count.all > 0;
    PanelUtil::SetBoxEnabled(box, on);
    if (!on || !box) return;
    // Marking stays possible while some selected dot lacks the ok mark in a counted channel. With
    // 3 selected and 2 fully marked, 2 < 3 enables the tool; with all 3 marked, or nothing
    // selected (0 < 0), it is disabled.
    box->EnableItem(TOOL_OK_SELECTION, count.selectedAllOk < count.selected);
    // Here one marked channel is enough, so a partly marked dot enables both marking and removing.
    box->EnableItem(TOOL_OK_REMOVE_SELECTION, count.selectedOk > 0);
    const uint16_t id = ActiveEditorId(data);
    box->CheckItem(TOOL_OK_CLICK, id == TOOL_OK_CLICK);
    box->CheckItem(TOOL_OK_REMOVE_CLICK, id == TOOL_OK_REMOVE_CLICK);
}

// The selection tools act at once through a command, while the click tools only start an editor
// that acts on later clicks. The result is true if the command succeeded or the editor was
// created, and false for an unknown id or without data or table.
bool ManualRating::RunTool(uint16_t id, XData* data, GridDocData* table, short channel, short code)
{
    if (!data || !table) return false;
    code = short(std::clamp<int32_t>(code, CODE_MIN, CODE_MAX));
    switch (id) {
    case TOOL_BAD_SELECTION:
        // Only the low three bits of the code go into this command, whereas the click editors
        // below receive the whole clamped code.
        return SetBadQualityCommand(*data, table, channel, short(code & 7), true).Do();
    case TOOL_BAD_REMOVE_SELECTION:
        return SetBadQualityCommand(*data, table, channel, 0, false).Do();
    case TOOL_OK_SELECTION:
        return SetOkQualityCommand(*data, table, channel, true).Do();
    case TOOL_OK_REMOVE_SELECTION:
        return SetOkQualityCommand(*data, table, channel, false).Do();
    case TOOL_BAD_CLICK:
    case TOOL_BAD_REMOVE_CLICK:
    case TOOL_OK_CLICK:
    case TOOL_OK_REMOVE_CLICK:
        if (ArrayDotClickEditor* editor = CreateDotClickEditor(id, data)) {
            // The new editor gets its code and channel here, right after creation and before the
            // user can click a dot.
            editor->SetErrorCode(code);
            editor->SetChannel(channel);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void ManualRating::ApplyCode(const XData* data, short code)
{
    // Passes a newly typed code to a running bad click editor, so it holds for the following
    // clicks. In other cases nothing needs doing, because RunTool is handed the field's value when
    // a tool is chosen.
    ArrayDotClickEditor* editor = ActiveDotEditor(data);
    if (editor && editor->Id() == TOOL_BAD_CLICK)
        editor->SetErrorCode(short(std::clamp<int32_t>(code, CODE_MIN, CODE_MAX)));
}

// ----------------------------------------------------- the automatic pages

RatingPage::RatingPage(ArrCtlPanelWindow& panel, XControl& control, uint16_t id)
    : MenuCtlSubWindow(&panel, SV::ResId(id, control.GetResManager())), m_panel(panel)
{
    // The record is left open on purpose: the constructor of the deriving page adds its controls
    // from it and must then close it with EndRecord.
    m_controls.OpenRecord(&panel, SV::ResId(id, control.GetResManager()));
}

RatingPage::~RatingPage() = default;

SaturationRatingPage::SaturationRatingPage(ArrCtlPanelWindow& panel, XControl& control,
                                           uint16_t id)
    : RatingPage(panel, control, id)
{
    apply = m_controls.Add<SV::CheckBox>(1);
    (void)m_controls.Add<SV::FixedText>(1);
    percentage = m_controls.Add<NumericField2>(1);
    unit = m_controls.Add<SV::FixedText>(2);
    m_controls.EndRecord();
    PanelFields::Format(*percentage, 1, 0.0, 100.0, 0.2);
    unit->SetText(SV::String("%"));
    // The handler is linked only after the formatting above, so setting decimals and range cannot
    // reach ChangeHdl.
    const SV::Link change = LINK(this, SaturationRatingPage, ChangeHdl);
    apply->ChangeClickHdl(change);
    percentage->ChangeModifyHdl(change);
}

SaturationRatingPage::~SaturationRatingPage() = default;

void SaturationRatingPage::Fill(const GridDocData* table)
{
    // Setting the controls may call ChangeHdl just as typing does; the flag makes it return early,
    // so a refill does not run a command. It has to be cleared again on every way out.
    m_filling = true;
    Enable(table != nullptr);
    if (table) {
        const QP::SaturationParameter p =
            table->GetArrayData().GetQualityParameter().GetSaturationParameter();
        apply->Check(p.GetApply());
        // The parameter stores a fraction and the field shows percent, so 0.25 appears as 25.0.
        // Without a table the controls keep their last values and the page is only disabled.
        GdiUtil::SetDoubleValue(*percentage, p.GetPercentage() * 100);
    }
    m_filling = false;
}

int32_t SaturationRatingPage::ChangeHdl(void*)
{
    XData* data = m_panel.GetData();
    GridDocData* table = m_panel.GetTable();
    if (m_filling || !data || !table) return 1;
    // Starts from the stored parameter and overwrites only what the controls show differently, so
    // an untouched percentage keeps its full precision.
    QP::SaturationParameter p =
        table->GetArrayData().GetQualityParameter().GetSaturationParameter();
    if (p.GetApply() != apply->IsChecked()) p.SetApply(apply->IsChecked());
    double value = 0;
    if (PanelFields::Differs(*percentage, p.GetPercentage(), 100, value)) p.SetPercentage(value);
    (void)ChangeSaturationQualityParameterCommand(*data, table, p).Do();
    m_panel.UpdatePanel();
    return 1;
}

RepetitionRatingPage::RepetitionRatingPage(ArrCtlPanelWindow& panel, XControl& control,
                                           uint16_t id, bool meanList)
    : RatingPage(panel, control, id)
{
    (void)m_controls.Add<SV::FixedText>(1);
    above = m_controls.Add<SV::CheckBox>(1);
    below = m_controls.Add<SV::CheckBox>(2);
    // Without the list, mean stays unset, and the other methods take that as rating against the
    // median.
    if (meanList) mean = m_controls.Add<SV::ListBox>(1);
    (void)m_controls.Add<SV::FixedText>(2);
    deviation = m_controls.Add<NumericField2>(1);
    (void)m_controls.Add<SV::FixedText>(3);
    signalLabel = m_controls.Add<SV::FixedText>(4);
    signal = m_controls.Add<NumericField2>(2);
    (void)m_controls.Add<SV::FixedText>(5);
    m_controls.EndRecord();
    PanelFields::Format(*deviation, 1, 1.0, 100.0, 0.2);
    PanelFields::Format(*signal, 0, 0, 10);
    const SV::Link change = LINK(this, RepetitionRatingPage, ChangeHdl);
    above->ChangeClickHdl(change);
    below->ChangeClickHdl(change);
    if (mean) mean->ChangeSelectHdl(change);
    deviation->ChangeModifyHdl(change);
    signal->ChangeModifyHdl(change);
}

RepetitionRatingPage::~RepetitionRatingPage() = default;

// List entry 0 is the average and entry 1 the median, matching the modes 0 and 1 that are stored.
short RepetitionRatingPage::MeanMode() const
{
    // The slide page always rates against the probe median.
    return !mean || mean->GetSelectEntryPos() == 1 ? 1 : 0;
}

void RepetitionRatingPage::Fill(const GridDocData* table)
{
    m_filling = true;
    Enable(table != nullptr);
    if (!table) {
        if (mean) mean->SelectEntryPos(0);
        // Without a table the label has no unit. The deviation and signal fields are not touched
        // here, and the page has been disabled above.
        signalLabel->SetText(SV::String(mean ? "Average" : "Median"));
        m_filling = false;
        return;
    }
    const GridData& grid = table->GetArrayData();
    const QP::RepetitionParameter p = grid.GetQualityParameter().GetRepetitionParameter();
    CountRepeatedDotsVisitor repeated;
    const bool replicates = grid.Accept(repeated) > 0;
    above->Check(replicates && p.GetApplyAboveAverage());
    below->Check(replicates && p.GetApplyBelowAverage());
    // The enabled state does more than block input: ChangeHdl reads it to learn whether the boxes
    // stand for the stored switches.
    above->Enable(replicates);
    below->Enable(replicates);
    const bool median = !mean || p.GetMeanMode() != 0;
    if (mean) mean->SelectEntryPos(median ? 1 : 0);
    signalLabel->SetText(RatingSignalLabel(median ? "Median" : "Average", table));
    GdiUtil::SetDoubleValue(*deviation, p.GetRelativeError() * 100);
    GdiUtil::SetDoubleValue(*signal, p.GetBkgThreshold());
    m_filling = false;
}

int32_t RepetitionRatingPage::ChangeHdl(void*)
{
    XData* data = m_panel.GetData();
    GridDocData* table = m_panel.GetTable();
    if (m_filling || !data || !table) return 1;
    const QP::RepetitionParameter stored =
        table->GetArrayData().GetQualityParameter().GetRepetitionParameter();
    // Without replicates the boxes are cleared and disabled: they stand for
    // nothing, and the stored switches stay.
    const bool boxes = above->IsEnabled();
    const bool applyAbove = boxes ? above->IsChecked() : stored.GetApplyAboveAverage();
    const bool applyBelow = boxes ? below->IsChecked() : stored.GetApplyBelowAverage();
    double relError = stored.GetRelativeError(), threshold = stored.GetBkgThreshold();
    double value = 0;
    // Each Differs call overwrites value, so a result must be taken over before the next call.
    const bool newError = PanelFields::Differs(*deviation, relError, 100, value);
    if (newError) relError = value;
    const bool newThreshold = PanelFields::Differs(*signal, threshold, 1, value);
    if (newThreshold) threshold = value;
    // Nothing differs from the stored parameter, so no command is run. On a page without the list
    // MeanMode is 1, so a stored mode of 0 counts as a difference and is replaced.
    if (!newError && !newThreshold && applyAbove == stored.GetApplyAboveAverage() &&
        applyBelow == stored.GetApplyBelowAverage() && MeanMode() == stored.GetMeanMode())
        return 1;
    // This parameter starts out fresh rather than as a copy of the stored one, so each setting has
    // to be filled in. A setting added to RepetitionParameter later must be carried over here too,
    // or a change on this page would lose it.
    QP::RepetitionParameter p;
    p.SetApplyAboveAverage(applyAbove);
    p.SetApplyBelowAverage(applyBelow);
    p.SetMeanMode(MeanMode());
    p.SetRelativeError(relError);
    p.SetBkgThreshold(threshold);
    (void)ChangeRepetitionQualityParameterCommand(*data, table, p).Do();
    m_panel.UpdatePanel();
    return 1;
}

HomogeneityRatingPage::HomogeneityRatingPage(ArrCtlPanelWindow& panel, XControl& control,
                                             uint16_t id, bool slide)
    : RatingPage(panel, control, id)
{
    apply = m_controls.Add<SV::CheckBox>(1);
    (void)m_controls.Add<SV::FixedText>(1);
    diameter = m_controls.Add<NumericField2>(1);
    (void)m_controls.Add<SV::FixedText>(2);
    tools = PanelUtil::AddTools(m_controls, control, 1);
    // The slide page has no calculate button, so calculate must be tested before use.
    if (!slide) calculate = m_controls.Add<SV::PushButton>(1);
    (void)m_controls.Add<SV::FixedText>(3);
    deviation = m_controls.Add<NumericField2>(2);
    (void)m_controls.Add<SV::FixedText>(4);
    (void)m_controls.Add<SV::FixedText>(5);
    signal = m_controls.Add<NumericField2>(3);
    (void)m_controls.Add<SV::FixedText>(6);
    m_controls.EndRecord();
    // The slide's spots are measured on circles up to ten times theirs.
    PanelFields::Format(*diameter, 1, slide ? 10.0 : 1.0, slide ? 1000.0 : 100.0, 0.2);
    PanelFields::Format(*deviation, 1, 1.0, 100.0, 0.2);
    PanelFields::Format(*signal, 0, 0, 10);
    const SV::Link change = LINK(this, HomogeneityRatingPage, ChangeHdl);
    apply->ChangeClickHdl(change);
    deviation->ChangeModifyHdl(change);
    signal->ChangeModifyHdl(change);
    // The diameter has its own handler because changing it can invalidate deviations already
    // measured, which the other three settings do not.
    diameter->ChangeModifyHdl(LINK(this, HomogeneityRatingPage, DiameterHdl));
    tools->ChangeSelectHdl(LINK(this, HomogeneityRatingPage, ToolHdl));
    if (calculate) calculate->ChangeClickHdl(LINK(this, HomogeneityRatingPage, CalculateHdl));
}

HomogeneityRatingPage::~HomogeneityRatingPage() = default;

void HomogeneityRatingPage::Fill(const GridDocData* table, const XData* data)
{
    m_filling = true;
    Enable(table != nullptr);
    if (table) {
        const GridData& grid = table->GetArrayData();
        const QP::DotDeviationParameter p = grid.GetQualityParameter().GetDotDeviationParameter();
        apply->Check(p.GetApply());
        GdiUtil::SetDoubleValue(*diameter, p.GetDiameter() * 100);
        GdiUtil::SetDoubleValue(*deviation, p.GetRelativeError() * 100);
        GdiUtil::SetDoubleValue(*signal, p.GetBkgThreshold());
        if (calculate)
            calculate->Enable(grid.GetEntryCount(3, 0) !=
                              grid.CountDotsWithProperty(&GridDot::HasDeviation));
    }
    // Set outside the table branch, so the tool also loses its check mark when the data or its
    // table goes away.
    tools->CheckItem(TOOL_EDIT_DIAMETER,
                     ManualRating::ActiveEditorId(data) == PICK_HOMOGENEITY_DIAMETER);
    m_filling = false;
}

// Covers the switch, the deviation and the signal threshold. The diameter in the copy stays as
// stored, since DiameterHdl alone writes it.
int32_t HomogeneityRatingPage::ChangeHdl(void*)
{
    XData* data = m_panel.GetData();
    GridDocData* table = m_panel.GetTable();
    if (m_filling || !data || !table) return 1;
    QP::DotDeviationParameter p =
        table->GetArrayData().GetQualityParameter().GetDotDeviationParameter();
    if (p.GetApply() != apply->IsChecked()) p.SetApply(apply->IsChecked());
    double value = 0;
    if (PanelFields::Differs(*deviation, p.GetRelativeError(), 100, value)) p.SetRelativeError(value);
    if (PanelFields::Differs(*signal, p.GetBkgThreshold(), 1, value)) p.SetBkgThreshold(value);
    (void)ChangeDotDeviationQualityParameterCommand(*data, table, p).Do();
    m_panel.UpdatePanel();
    return 1;
}

int32_t HomogeneityRatingPage::DiameterHdl(SV::Edit*)
{
    XData* data = m_panel.GetData();
    GridDocData* table = m_panel.GetTable();
    if (m_filling || !data || !table) return 1;
    const GridData& grid = table->GetArrayData();
    QP::DotDeviationParameter p = grid.GetQualityParameter().GetDotDeviationParameter();
    double value = 0;
    // Leaving here when the shown diameter is unchanged matters, because going on could discard
    // measured deviations for nothing. A stored 0.75 with 75.0 in the field stops here; 80.0 goes
    // on with 0.8.
    if (!PanelFields::Differs(*diameter, p.GetDiameter(), 100, value)) return 1;
    p.SetDiameter(value);
    // Deviations measured on the old circle are discarded with it.
    if (grid.CountDotsWithProperty(&GridDot::HasDeviation) == 0)
        (void)ChangeDotDeviationQualityParameterCommand(*data, table, p).Do();
    else
        (void)SetDotDeviationDiameterCommand(*data, table, p).Do();
    m_panel.UpdatePanel();
    return 1;
}

int32_t HomogeneityRatingPage::CalculateHdl(SV::PushButton*)
{
    XData* data = m_panel.GetData();
    GridDocData* table = m_panel.GetTable();
    if (!data || !table) return 1;
    (void)CalcDotDeviationCommand(*data, table).Do();
    // The refill compares the counts again and so brings the enabled state of the calculate button
    // up to date.
    m_panel.UpdatePanel();
    return 1;
}

int32_t HomogeneityRatingPage::ToolHdl(SV::ToolBox* box)
{
    XData* data = m_panel.GetData();
    if (!box || !data || box->GetCurItemId() != TOOL_EDIT_DIAMETER) return 1;
    (void)StartDiameterPercentEdit(data, *diameter, PICK_HOMOGENEITY_DIAMETER);
    // The check mark follows the editor that is actually running, not the click, so it stays off
    // if the editor did not start.
    tools->CheckItem(TOOL_EDIT_DIAMETER,
                     ManualRating::ActiveEditorId(data) == PICK_HOMOGENEITY_DIAMETER);
    return 1;
}

// ------------------------------------------------------------------- pages

void FillRatingPages(SaturationRatingPage& saturation, RepetitionRatingPage& repetition,
                     HomogeneityRatingPage& homogeneity, const GridDocData* table,
                     const XData* data)
{
    // Fills all three pages, hidden ones included, whereas UpdatePanel refills only the page in
    // view.
    saturation.Fill(table);
    repetition.Fill(table);
    homogeneity.Fill(table, data);
}

SV::Window* RatingPages::Get(uint16_t entry) const
{
    // An entry past the last page, such as a list without a selection may report, gives null
    // instead of reading out of range.
    return entry < m_pages.size() ? m_pages[entry] : nullptr;
}

SV::Window* RatingPages::Shown() const
{
    for (SV::Window* page : m_pages)
        if (page->IsVisible()) return page;
    return nullptr;
}

void RatingPages::Show(uint16_t entry)
{
    // With an entry that has no page, all pages are hidden and none is shown.
    SV::Window* shown = Get(entry);
    for (SV::Window* page : m_pages)
        if (page != shown) page->Hide();
    if (shown) shown->Show();
}

void RatingPages::InsertTexts(SV::ListBox& list) const
{
    // Inserting in page order makes the list position equal to the page index, which Get and Show
    // rely on.
    for (const SV::Window* page : m_pages)
        (void)list.InsertEntry(page->GetText());
}

// -------------------------------------------------------- the manual pages

PanelFilterRating::ManualBadRating::ManualBadRating(PanelFilterRating& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(2, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(2, control.GetResManager()));
    tools = PanelUtil::AddTools(m_controls, control, 1);
    (void)m_controls.Add<SV::FixedText>(1);
    code = m_controls.Add<NumericField2>(1);
    m_controls.EndRecord();
    code->SetDecimalDigits(0);
    GdiUtil::SetDoubleRange(*code, ManualRating::CODE_MIN, ManualRating::CODE_MAX);
    code->SetValue(ManualRating::CODE_MIN);
}

PanelFilterRating::ManualBadRating::~ManualBadRating() = default;

PanelFilterRating::ManualOkRating::ManualOkRating(PanelFilterRating& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(4, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(4, control.GetResManager()));
    tools = PanelUtil::AddTools(m_controls, control, 1);
    m_controls.EndRecord();
}

PanelFilterRating::ManualOkRating::~ManualOkRating() = default;

// ---------------------------------------------------------------- the panel

PanelFilterRating::PanelFilterRating(XControl& control) : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_list = Controls().Add<SV::ListBox>(1);
    // The pages are built while the panel's own record is still open; it is closed after the last
    // one.
    m_bad = std::make_unique<ManualBadRating>(*this, control);
    m_ok = std::make_unique<ManualOkRating>(*this, control);
    m_saturation = std::make_unique<SaturationRating>(*this, control, 5);
    m_repetition = std::make_unique<DotRepetitionRating>(*this, control, 1, true);
    m_homogeneity = std::make_unique<DotDeviationRating>(*this, control, 3, false);
    Controls().EndRecord();
    // The order here must match the PAGE_ constants, as the list position selects both the page to
    // show and the case in UpdatePanel. It is independent of the resource ids: the repetition page
    // has id 1 but stands fourth. A swap would leave the visible page without its refill.
    for (SV::Window* page : {static_cast<SV::Window*>(m_bad.get()),
                             static_cast<SV::Window*>(m_ok.get()),
                             static_cast<SV::Window*>(m_saturation.get()),
                             static_cast<SV::Window*>(m_repetition.get()),
                             static_cast<SV::Window*>(m_homogeneity.get())})
        m_pages.Add(page);
    m_pages.InsertTexts(*m_list);
    m_list->ChangeSelectHdl(LINK(this, PanelFilterRating, PageHdl));
    const SV::Link tool = LINK(this, PanelFilterRating, ToolHdl);
    m_bad->tools->ChangeSelectHdl(tool);
    m_ok->tools->ChangeSelectHdl(tool);
    m_bad->code->ChangeModifyHdl(LINK(this, PanelFilterRating, CodeHdl));
    // List and visible page are set together, so they agree before the user first picks an entry.
    m_list->SelectEntryPos(PAGE_MANUAL_BAD);
    m_pages.Show(PAGE_MANUAL_BAD);
}

PanelFilterRating::~PanelFilterRating()
{
    // The bad click editor takes its code from this panel's field, so it is ended before the page
    // that holds the field is destroyed.
    ManualRating::EndBadEditor(GetData());
    // The pages' controls go before the panel's own.
    m_homogeneity.reset();
    m_repetition.reset();
    m_saturation.reset();
    m_ok.reset();
    m_bad.reset();
}

void PanelFilterRating::ActivateData(XData* data)
{
    m_data = data;
    const GridDocData* table = GetTable();
    // The automatic pages are all filled for the new data, hidden ones too; UpdatePanel then
    // brings the visible page up to date, which may be a manual one.
    FillRatingPages(*m_saturation, *m_repetition, *m_homogeneity, table, data);
    Enable(table != nullptr);
    UpdatePanel();
}

void PanelFilterRating::EditorChanged(XEditor*)
{
    UpdatePanel();
}

// Refills the visible page only. A hidden page may therefore hold old values until PageHdl shows
// it and calls this again. The channel -1 makes the manual pages count across all channels.
void PanelFilterRating::UpdatePanel()
{
    XData* data = GetData();
    const GridDocData* table = GetTable();
    switch (m_list->GetSelectEntryPos()) {
    case PAGE_MANUAL_BAD:
        ManualRating::ShowBadTools(m_bad->tools, m_bad->code, data, table, -1);
        break;
    case PAGE_MANUAL_OK:
        ManualRating::ShowOkTools(m_ok->tools, data, table, -1);
        break;
    case PAGE_SATURATION:
        m_saturation->Fill(table);
        break;
    case PAGE_REPETITION:
        m_repetition->Fill(table);
        break;
    case PAGE_HOMOGENEITY:
        m_homogeneity->Fill(table, data);
        break;
    default:
        break;
    }
}

int32_t PanelFilterRating::PageHdl(SV::ListBox* list)
{
    if (!list) return 1;
    const uint16_t entry = list->GetSelectEntryPos();
    if (entry >= PAGE_COUNT) return 1;
    // Leaving a page ends a running bad click editor, whose code field may be about to disappear.
    // Calling UpdatePanel last makes the new page show the current parameters and editor state.
    ManualRating::EndBadEditor(GetData());
    m_pages.Show(entry);
    UpdatePanel();
    return 1;
}

// Serves the tool boxes of both manual pages; the item id tells RunTool which one was used. The
// code is always passed along, though the two ok selection commands make no use of it.
int32_t PanelFilterRating::ToolHdl(SV::ToolBox* box)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!box || !data || !table) return 1;
    (void)ManualRating::RunTool(box->GetCurItemId(), data, table, -1,
                                short(m_bad->code->SV::NumericFormatter::GetValue()));
    UpdatePanel();
    return 1;
}

int32_t PanelFilterRating::CodeHdl(SV::Edit*)
{
    // The field has no decimals, so its raw value is the code itself.
    ManualRating::ApplyCode(GetData(), short(m_bad->code->SV::NumericFormatter::GetValue()));
    return 1;
}
