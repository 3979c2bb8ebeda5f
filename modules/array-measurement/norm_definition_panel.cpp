/*
 * Keeps the normalisation controls and the parameter stored in the table's grid in step.
 * UpdatePanel carries the stored parameter into the lists and into the one sub-window that belongs
 * to its method. In the other direction a handler copies the stored parameter, changes the copy
 * from the controls and passes it to Apply, which runs the command. While m_filling is set, the
 * handlers for signal, method and parameters return at once, so filling cannot write back. The
 * free functions put the same parameter into words and share their statistic table with the lists.
 */
#include "modules/array-measurement/norm_definition_panel.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

// The text doubles as the lookup key in the list boxes, so it must match the list entries;
// changing one without the other leaves the list without a selection.
struct Statistic
{
    const char* text;
    short value;
};

// The statistic lists' texts and what they store, both ways.
constexpr Statistic kStatistics[] = {
    {"Arithmetic Mean", 0},
    {"Geometric Mean", 1},
    {"Variance Stabilisation", 2},
};

constexpr const char* kEntire = "Entire Array";
constexpr const char* kBlocks = "Array Blocks";
constexpr const char* kFields = "Array Fields";

// The list's entry of the stored statistic, or no selection.
void SelectStatistic(SV::ListBox& list, short statistic)
{
    // Goes by text, not by position, because the same statistic can stand at different positions:
    // "Variance Stabilisation" is at 2 in the full reference list and at 1 once InitVariant has
    // removed "Geometric Mean".
    const SV::String text = TextOfStatistic(statistic);
    const uint16_t at = text.IsEmpty() ? SV::LISTBOX_ENTRY_NOTFOUND : list.GetEntryPos(text);
    if (at == SV::LISTBOX_ENTRY_NOTFOUND)
        list.SetNoSelection();
    else
        list.SelectEntryPos(at);
}

// The statistic chosen in the list; the stored one without a choice.
short ChosenStatistic(const SV::ListBox& list, short stored)
{
    // Keeps a statistic that the list cannot show. If 1 is stored and the list has no "Geometric
    // Mean", nothing is selected, and changing another control must still write 1.
    if (list.GetSelectEntryCount() == 0) return stored;
    const short chosen = StatisticOfText(list.GetSelectEntry());
    // A list text outside the table gives -1, which must not reach the stored parameter.
    return chosen < 0 ? stored : chosen;
}

// Mode 1 is the label and any other value falls back to the colour; the Write methods store 1 or 0
// to match.
void CheckMark(SV::RadioButton* color, SV::RadioButton* label, short mode)
{
    (mode == 1 ? label : color)->Check(true);
}

bool HasBothLevels(const GridData& grid)
{
    return grid.HasLevel(1, true) && grid.HasLevel(2, true);
}

} // namespace

// Builds its own fixed text rather than reading the method list, so "VIVA-Zed" can be named even
// where the list does not offer it.
SV::String NormalisationMethodText(const NormalisationParameter& parameter)
{
    static const char* const methods[] = {"No Normalisation", "Reference Dots", "Data Range",
                                          "VIVA-Zed"};
    const short method = parameter.GetMethod();
    // The bounds check keeps the index inside the array: method 3 gives "VIVA-Zed", while 4 or -1
    // gives "No Normalisation".
    return SV::String(methods[method >= 1 && method <= 3 ? method : 0]);
}

// Joins signal and method with commas, then adds details for reference dots and data range only;
// the other methods end after their name.
SV::String NormalisationText(const NormalisationParameter& parameter)
{
    static const char* const signals[] = {"Integral",     "Mean",     "Median",
                                          "Integral-Bkg", "Mean-Bkg", "Median-Bkg"};
    const short signal = parameter.GetElemental();
    // The position in the array is the stored signal, so the order must stay that of the stored
    // values 0 to 5. Anything outside reads as "Integral".
    std::string text = signals[signal >= 1 && signal <= 5 ? signal : 0];
    text += ", " + NormalisationMethodText(parameter).StdString();
    // Turns a share into a percentage with up to four significant digits: 0.125 becomes 12.5 and
    // 0.1 becomes 10. Shares beyond 0 to 1 are clamped first, so 1.2 reads as 100.
    const auto percent = [](double share) {
        char out[32];
        // A no-break space keeps the number on the line of its sign.
        std::snprintf(out, sizeof out, "%.4g\xA0%%", std::clamp(share, 0.0, 1.0) * 100);
        return std::string(out);
    };
    switch (parameter.GetMethod()) {
    case NormalisationParameter::METHOD_REFERENCE_DOTS: {
        const SV::String statistic =
            TextOfStatistic(parameter.GetReferenceDotsParameter().GetCalcMode());
        // A statistic missing from the table has no text and is left out, together with its comma.
        if (!statistic.IsEmpty()) text += ", " + statistic.StdString();
        // Ordered by the stored range (0 entire, 1 fields, 2 blocks), which is not the order of
        // the area list, where blocks come before fields.
        static const char* const areas[] = {kEntire, kFields, kBlocks};
        const short range = parameter.GetRange();
        text += std::string(", ") + areas[range >= 1 && range <= 2 ? range : 0];
        break;
    }
    case NormalisationParameter::METHOD_DATA_RANGE: {
        const NormalisationParameter::DataRangeParameter range = parameter.GetDataRangeParameter();
        text += range.GetCalcMode() == 0 ? ", Arithmetic Mean" : ", Geometric Mean";
        text += ", upper " + percent(range.GetUpperLevel()) + " and lower " +
                percent(range.GetLowerLevel()) + " left out";
        break;
    }
    default:
        break;
    }
    return SV::String(text.c_str());
}

short StatisticOfText(const SV::String& text)
{
    for (const Statistic& s : kStatistics)
        if (text == SV::String(s.text)) return s.value;
    // -1 marks an unknown text; no entry of the table uses it, so callers can test for a negative
    // value.
    return -1;
}

SV::String TextOfStatistic(short statistic)
{
    for (const Statistic& s : kStatistics)
        if (s.value == statistic) return SV::String(s.text);
    return SV::String();
}

// --------------------------------------------------------------- CountRefDots

int32_t CountRefDots::VisitDot(const GridDot& dot)
{
    // The counters only grow and are not reset here, so a second walk with the same object would
    // add to the first. Both callers use a fresh object for their walk.
    ++all;
    const bool isSelected = dot.IsSelected();
    const bool isRef = dot.IsRef();
    selected += isSelected ? 1 : 0;
    ref += isRef ? 1 : 0;
    selectedRef += isSelected && isRef ? 1 : 0;
    guide += dot.IsGuide() ? 1 : 0;
    empty += dot.IsEmpty() ? 1 : 0;
    return 1;
}

// --------------------------------------------------------------- RefAreaTools

RefAreaTools::~RefAreaTools() = default;

// Rebuilds the list from the levels the grid has, then selects the entry of the stored area. The
// entry order is what ReadArea decodes, so the two methods have to be changed together.
void RefAreaTools::FillArea(const GridData& grid, short stored)
{
    area->Clear();
    (void)area->InsertEntry(SV::String(kEntire));
    const bool both = HasBothLevels(grid);
    // One level of either kind is enough for the blocks entry; the fields entry needs both. The
    // list therefore has one, two or three entries.
    if (grid.HasLevel(1, true) || grid.HasLevel(2, true))
        (void)area->InsertEntry(SV::String(kBlocks));
    if (both) (void)area->InsertEntry(SV::String(kFields));
    // Stored 1 is the last entry: position 2 with both levels, position 1 with a single one.
    // Stored 2 is the blocks entry at position 1.
    uint16_t position = 0;
    if (stored == 1)
        position = both ? 2 : 1;
    else if (stored == 2)
        position = 1;
    // A grid without levels has only the entire array. A stored 1 would ask for position 1 of a
    // list with one entry, so it falls back to 0.
    if (position >= area->GetEntryCount()) position = 0;
    area->SelectEntryPos(position);
}

// Reverses FillArea using the number of entries, since position 1 has two meanings. With three
// entries, position 1 gives 2 and position 2 gives 1; with two entries, position 1 gives 1. No
// selection gives 0, the entire array.
short RefAreaTools::ReadArea() const
{
    switch (area->GetSelectEntryPos()) {
    case 1:
        return area->GetEntryCount() < 3 ? 1 : 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

// Sets the tools from a fresh count of the grid's dots and the id of the running editor, so it has
// to run again after the selection, the reference marks or the editor change.
void RefAreaTools::FillTools(const GridData& grid, unsigned short editor)
{
    CountRefDots count;
    (void)grid.Accept(count);
    using P = PanelNormalisation;
    // Assigning makes sense while some selected dot is not yet a reference, removing while some
    // selected dot is one. With 5 selected dots, 3 of them references, both are enabled (3 < 5 and
    // 3 > 0); without a selection both are disabled.
    tools->EnableItem(P::TOOL_ASSIGN_SELECTION, count.selectedRef < count.selected);
    tools->EnableItem(P::TOOL_REMOVE_SELECTION, count.selectedRef > 0);
    tools->EnableItem(P::TOOL_ASSIGN_CLICK, count.all > 0);
    tools->EnableItem(P::TOOL_REMOVE_CLICK, count.all > 0);
    // The tool ids double as editor ids, so the button of the running click editor shows as
    // checked and at most one of the two is.
    tools->CheckItem(P::TOOL_ASSIGN_CLICK, editor == P::TOOL_ASSIGN_CLICK);
    tools->CheckItem(P::TOOL_REMOVE_CLICK, editor == P::TOOL_REMOVE_CLICK);
}

// ---------------------------------------------------------- the sub-windows

PanelNormalisation::RefDotsParam::RefDotsParam(PanelNormalisation& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(1, control.GetResManager()))
{
    // Controls are added between OpenRecord and EndRecord, and the numbers count per kind of
    // control: text 1, list 1 and check box 1 are different controls.
    m_controls.OpenRecord(&panel, SV::ResId(1, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(1);
    area = m_controls.Add<SV::ListBox>(1);
    statistic = m_controls.Add<SV::ListBox>(2);
    excludeBad = m_controls.Add<SV::CheckBox>(1);
    tools = PanelUtil::AddTools(m_controls, control, 1);
    (void)m_controls.Add<SV::FixedText>(2);
    color = m_controls.Add<SV::RadioButton>(1);
    label = m_controls.Add<SV::RadioButton>(2);
    m_controls.EndRecord();
    // The handlers belong to the panel, not to this window: the panel holds the filling flag and
    // runs the commands. The tool box has a handler of its own because it acts on dots rather than
    // on the parameter.
    tools->ChangeSelectHdl(LINK(&panel, PanelNormalisation, RefToolHdl));
    const SV::Link change = LINK(&panel, PanelNormalisation, ChangeHdl);
    area->ChangeSelectHdl(change);
    statistic->ChangeSelectHdl(change);
    excludeBad->ChangeClickHdl(change);
    color->ChangeClickHdl(change);
    label->ChangeClickHdl(change);
}

PanelNormalisation::RefDotsParam::~RefDotsParam() = default;

// Without a table the controls are disabled and keep their last contents. With one, they are
// filled from the grid's stored parameter.
void PanelNormalisation::RefDotsParam::Fill(const GridDocData* table, unsigned short editor)
{
    for (SV::Window* w : {static_cast<SV::Window*>(area), static_cast<SV::Window*>(statistic),
                          static_cast<SV::Window*>(excludeBad), static_cast<SV::Window*>(color),
                          static_cast<SV::Window*>(label)})
        w->Enable(table != nullptr);
    PanelUtil::SetBoxEnabled(tools, table != nullptr);
    if (!table) return;
    const GridData& grid = table->GetArrayData();
    const NormalisationParameter& p = grid.GetNormalisationParameter();
    FillArea(grid, p.GetRange());
    const NormalisationParameter::ReferenceDotsParameter ref = p.GetReferenceDotsParameter();
    SelectStatistic(*statistic, ref.GetCalcMode());
    excludeBad->Check(ref.GetExcludeBad());
    FillTools(grid, editor);
    CheckMark(color, label, ref.GetMarkMode());
}

void PanelNormalisation::RefDotsParam::Write(NormalisationParameter& parameter) const
{
    parameter.SetRange(ReadArea());
    // This is a local copy, so the changes below take effect only through the final
    // SetReferenceDotsParameter. Starting from the stored values also gives ChosenStatistic its
    // fallback.
    NormalisationParameter::ReferenceDotsParameter ref = parameter.GetReferenceDotsParameter();
    ref.SetCalcMode(ChosenStatistic(*statistic, ref.GetCalcMode()));
    ref.SetExcludeBad(excludeBad->IsChecked());
    ref.SetMarkMode(label->IsChecked() ? 1 : 0);
    parameter.SetReferenceDotsParameter(ref);
}

PanelNormalisation::RefRangeParam::RefRangeParam(PanelNormalisation& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(2, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(2, control.GetResManager()));
    statistic = m_controls.Add<SV::ListBox>(1);
    (void)m_controls.Add<SV::FixedText>(11);
    upper = m_controls.Add<NumericField2>(1);
    (void)m_controls.Add<SV::FixedText>(12);
    (void)m_controls.Add<SV::FixedText>(21);
    lower = m_controls.Add<NumericField2>(2);
    (void)m_controls.Add<SV::FixedText>(22);
    excludeGuide = m_controls.Add<SV::CheckBox>(1);
    excludeEmpty = m_controls.Add<SV::CheckBox>(2);
    excludeBad = m_controls.Add<SV::CheckBox>(3);
    m_controls.EndRecord();
    // Starting limits only; Fill and ChangeHdl replace them through FillRanges with limits that
    // depend on the other field.
    for (NumericField2* f : {upper, lower}) {
        f->SetDecimalDigits(1);
        f->SetMin(0);
        f->SetMax(1000);
    }
    const SV::Link change = LINK(&panel, PanelNormalisation, ChangeHdl);
    statistic->ChangeSelectHdl(change);
    upper->ChangeModifyHdl(change);
    lower->ChangeModifyHdl(change);
    for (SV::CheckBox* b : {excludeGuide, excludeEmpty, excludeBad})
        b->ChangeClickHdl(change);
}

PanelNormalisation::RefRangeParam::~RefRangeParam() = default;

// Takes fractions and sets limits in percent, so that both shares together cannot exceed 100. With
// 0.1 left out below, the upper field ends at (1 - 0.1) * 100 = 90; with 0.25 left out above, the
// lower one ends at 75. The values themselves stay untouched.
void PanelNormalisation::RefRangeParam::FillRanges(double upperFraction, double lowerFraction)
{
    GdiUtil::SetDoubleRange(*upper, 0, (1 - lowerFraction) * 100);
    GdiUtil::SetDoubleRange(*lower, 0, (1 - upperFraction) * 100);
}

void PanelNormalisation::RefRangeParam::Fill(const GridDocData* table)
{
    for (SV::Window* w :
         {static_cast<SV::Window*>(statistic), static_cast<SV::Window*>(upper),
          static_cast<SV::Window*>(lower), static_cast<SV::Window*>(excludeGuide),
          static_cast<SV::Window*>(excludeEmpty), static_cast<SV::Window*>(excludeBad)})
        w->Enable(table != nullptr);
    if (!table) {
        statistic->SelectEntryPos(0);
        GdiUtil::SetDoubleValue(*upper, 0);
        GdiUtil::SetDoubleValue(*lower, 0);
        for (SV::CheckBox* b : {excludeGuide, excludeEmpty, excludeBad})
            b->Check(false);
        return;
    }
    const GridData& grid = table->GetArrayData();
    const NormalisationParameter::DataRangeParameter range =
        grid.GetNormalisationParameter().GetDataRangeParameter();
    // This list offers only modes 0 and 1, so any other stored mode shows as the arithmetic mean.
    SelectStatistic(*statistic, range.GetCalcMode() == 1 ? 1 : 0);
    // The limits come before the values, so the new values are not set under the limits of the
    // previously shown grid.
    FillRanges(range.GetUpperLevel(), range.GetLowerLevel());
    GdiUtil::SetDoubleValue(*upper, range.GetUpperLevel() * 100);
    GdiUtil::SetDoubleValue(*lower, range.GetLowerLevel() * 100);
    CountRefDots count;
    (void)grid.Accept(count);
    const bool guides = count.guide > 0;
    const bool empties = count.empty > 0;
    // A box for a kind of dot the grid does not have is disabled and shown unchecked, whatever is
    // stored.
    excludeGuide->Enable(guides);
    excludeGuide->Check(guides && range.GetExcludeGuide());
    excludeEmpty->Enable(empties);
    excludeEmpty->Check(empties && range.GetExcludeEmpty());
    excludeBad->Check(range.GetExcludeBad());
}

// Reads the controls back into the parameter, turning the percentages into fractions: 10 in the
// field is stored as 0.1.
void PanelNormalisation::RefRangeParam::Write(NormalisationParameter& parameter) const
{
    // This window has no area list; 0 is the entire array, replacing an area left from another
    // method.
    parameter.SetRange(0);
    NormalisationParameter::DataRangeParameter range = parameter.GetDataRangeParameter();
    // The position serves as the stored mode here, because InitVariant shortens only the reference
    // window's list.
    range.SetCalcMode(statistic->GetSelectEntryPos() == 1 ? 1 : 0);
    range.SetUpperLevel(GdiUtil::GetDoubleValue(*upper) / 100);
    range.SetLowerLevel(GdiUtil::GetDoubleValue(*lower) / 100);
    range.SetExcludeGuide(excludeGuide->IsChecked());
    range.SetExcludeEmpty(excludeEmpty->IsChecked());
    range.SetExcludeBad(excludeBad->IsChecked());
    parameter.SetDataRangeParameter(range);
}

PanelNormalisation::VivaZedParam::VivaZedParam(PanelNormalisation& panel, XControl& control)
    : MenuCtlSubWindow(&panel, SV::ResId(3, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(3, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(1);
    area = m_controls.Add<SV::ListBox>(1);
    tools = PanelUtil::AddTools(m_controls, control, 1);
    (void)m_controls.Add<SV::FixedText>(2);
    color = m_controls.Add<SV::RadioButton>(1);
    label = m_controls.Add<SV::RadioButton>(2);
    m_controls.EndRecord();
    tools->ChangeSelectHdl(LINK(&panel, PanelNormalisation, RefToolHdl));
    const SV::Link change = LINK(&panel, PanelNormalisation, ChangeHdl);
    area->ChangeSelectHdl(change);
    color->ChangeClickHdl(change);
    label->ChangeClickHdl(change);
}

PanelNormalisation::VivaZedParam::~VivaZedParam() = default;

// Works like the reference dots window but has no statistic and no check box; area and tools come
// from the shared RefAreaTools.
void PanelNormalisation::VivaZedParam::Fill(const GridDocData* table, unsigned short editor)
{
    for (SV::Window* w : {static_cast<SV::Window*>(area), static_cast<SV::Window*>(color),
                          static_cast<SV::Window*>(label)})
        w->Enable(table != nullptr);
    PanelUtil::SetBoxEnabled(tools, table != nullptr);
    if (!table) return;
    const GridData& grid = table->GetArrayData();
    const NormalisationParameter& p = grid.GetNormalisationParameter();
    FillArea(grid, p.GetRange());
    FillTools(grid, editor);
    CheckMark(color, label, p.GetVivaZedParameter().GetMarkMode());
}

void PanelNormalisation::VivaZedParam::Write(NormalisationParameter& parameter) const
{
    // The area is stored in the parameter itself, not in the method's own part, so this window and
    // the reference dots window write the same field.
    parameter.SetRange(ReadArea());
    NormalisationParameter::VivaZedParameter viva = parameter.GetVivaZedParameter();
    viva.SetMarkMode(label->IsChecked() ? 1 : 0);
    parameter.SetVivaZedParameter(viva);
}

// ---------------------------------------------------------------- the panel

PanelNormalisation::PanelNormalisation(XControl& control) : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    (void)Controls().Add<SV::FixedText>(2);
    m_signal = Controls().Add<SV::ListBox>(2);
    (void)Controls().Add<SV::FixedText>(3);
    m_method = Controls().Add<SV::ListBox>(3);
    // The sub-windows are created as children of this panel while its control record is still
    // open.
    m_refDots = std::make_unique<RefDotsParam>(*this, control);
    m_range = std::make_unique<RefRangeParam>(*this, control);
    m_vivaZed = std::make_unique<VivaZedParam>(*this, control);
    Controls().EndRecord();
    m_signal->ChangeSelectHdl(LINK(this, PanelNormalisation, SignalHdl));
    m_method->ChangeSelectHdl(LINK(this, PanelNormalisation, MethodHdl));
    // All three stay hidden until UpdatePanel shows the one that matches the stored method.
    m_refDots->Hide();
    m_range->Hide();
    m_vivaZed->Hide();
    m_signal->SelectEntryPos(0);
    m_method->SelectEntryPos(0);
}

PanelNormalisation::~PanelNormalisation()
{
    // Ends a click editor started from this panel first, while the panel can still reach its data.
    // The child windows go next, before the base class takes down their parent.
    EndClickEditor();
    m_vivaZed.reset();
    m_range.reset();
    m_refDots.reset();
}

// Null when no sub-window is visible, as with "No Normalisation" or without a table.
SV::Window* PanelNormalisation::GetShownParam() const
{
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_refDots.get()), static_cast<SV::Window*>(m_range.get()),
          static_cast<SV::Window*>(m_vivaZed.get())})
        if (w->IsVisible()) return w;
    return nullptr;
}

void PanelNormalisation::ActivateData(XData* data)
{
    ArrCtlPanelWindow::ActivateData(data);
}

void PanelNormalisation::InitVariant(int variant)
{
    if (variant == ARR_PANEL_SLIDE) m_title->Hide();
    // Entry 3 is "VIVA-Zed". The count checks here and below make a repeated call harmless: after
    // the removal the list is too short to lose another entry.
    if (m_method->GetEntryCount() > 3) m_method->RemoveEntry(uint16_t(3));
    if (variant == ARR_PANEL_FILTER && m_refDots->statistic->GetEntryCount() > 2)
        m_refDots->statistic->RemoveEntry(uint16_t(1));
}

// The check marks on the click tools depend on the running editor, so an editor change needs a
// refill.
void PanelNormalisation::EditorChanged(XEditor*)
{
    UpdatePanel();
}

// Fills only the sub-window of the stored method. The flag is a plain bool cleared at the end, not
// a counter, so calling this from another filling section would end that section's protection
// early.
void PanelNormalisation::UpdatePanel()
{
    m_filling = true;
    const GridDocData* table = GetTable();
    SV::Window* shown = nullptr;
    if (!table) {
        m_signal->SelectEntryPos(0);
        m_method->SelectEntryPos(0);
    } else {
        const NormalisationParameter& p = table->GetArrayData().GetNormalisationParameter();
        const short signal = p.GetElemental();
        // List position and stored signal are the same number, 0 to 5; other values select the
        // first entry.
        m_signal->SelectEntryPos(signal >= 1 && signal <= 5 ? uint16_t(signal) : 0);
        const unsigned short editor = table->GetEditorId();
        switch (p.GetMethod()) {
        case NormalisationParameter::METHOD_REFERENCE_DOTS:
            m_refDots->Fill(table, editor);
            shown = m_refDots.get();
            m_method->SelectEntryPos(1);
            break;
        case NormalisationParameter::METHOD_DATA_RANGE:
            m_range->Fill(table);
            shown = m_range.get();
            m_method->SelectEntryPos(2);
            break;
        case NormalisationParameter::METHOD_VIVA_ZED:
            m_vivaZed->Fill(table, editor);
            shown = m_vivaZed.get();
            // InitVariant may have removed this entry. Showing no selection keeps the list from
            // naming a wrong method, and MethodHdl ignores a list without a selection.
            if (m_method->GetEntryCount() > 3)
                m_method->SelectEntryPos(3);
            else
                m_method->SetNoSelection();
            break;
        default:
            m_method->SelectEntryPos(0);
            break;
        }
    }
    // The windows share one spot, so the others are hidden before the right one is shown.
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_refDots.get()), static_cast<SV::Window*>(m_range.get()),
          static_cast<SV::Window*>(m_vivaZed.get())})
        if (w != shown) w->Hide();
    if (shown) shown->Show();
    m_filling = false;
}

// Works on a copy, so whatever the active sub-window does not write stays as stored. The stored
// method picks the window, not the method list, which may have no selection.
NormalisationParameter PanelNormalisation::ReadParameter(const NormalisationParameter& stored) const
{
    NormalisationParameter parameter = stored;
    switch (stored.GetMethod()) {
    case NormalisationParameter::METHOD_REFERENCE_DOTS:
        m_refDots->Write(parameter);
        break;
    case NormalisationParameter::METHOD_DATA_RANGE:
        m_range->Write(parameter);
        break;
    case NormalisationParameter::METHOD_VIVA_ZED:
        m_vivaZed->Write(parameter);
        break;
    default:
        break;
    }
    return parameter;
}

// Fetches data and table afresh instead of taking them from the handler, and does nothing when
// either is missing.
void PanelNormalisation::Apply(const NormalisationParameter& parameter)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!data || !table) return;
    ChangeNormalisationParameterCommand command(*data, table, parameter);
    (void)command.Do();
}

// Looks at the editor in the data's master window and ends it only if it is one of the two click
// editors; other editors keep running.
void PanelNormalisation::EndClickEditor()
{
    XData* data = GetData();
    XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    XEditor* editor = window ? window->GetXEditor() : nullptr;
    if (editor && (editor->Id() == TOOL_ASSIGN_CLICK || editor->Id() == TOOL_REMOVE_CLICK))
        (void)editor->End(false);
}

int32_t PanelNormalisation::SignalHdl(SV::ListBox* list)
{
    const GridDocData* table = GetTable();
    if (m_filling || !list || !table) return 1;
    const uint16_t at = list->GetSelectEntryPos();
    // A copy, taken before the click editor ends, so the change does not depend on the table
    // pointer afterwards.
    NormalisationParameter p = table->GetArrayData().GetNormalisationParameter();
    p.SetElemental(at >= 1 && at <= 5 ? short(at) : 0);
    EndClickEditor();
    Apply(p);
    return 1;
}

int32_t PanelNormalisation::MethodHdl(SV::ListBox* list)
{
    const GridDocData* table = GetTable();
    // An empty selection must not go on: it would be stored as method 0 and overwrite a stored
    // method that the list does not offer.
    if (m_filling || !list || !table || list->GetSelectEntryCount() == 0) return 1;
    const uint16_t at = list->GetSelectEntryPos();
    NormalisationParameter p = table->GetArrayData().GetNormalisationParameter();
    p.SetMethod(at >= 1 && at <= 3 ? short(at) : 0);
    EndClickEditor();
    Apply(p);
    // The new method needs another sub-window, filled from the parameter just applied.
    UpdatePanel();
    return 1;
}

// Shared by lists, check boxes, radio buttons and number fields, hence the untyped argument, which
// is not used; the values are read from the whole sub-window.
int32_t PanelNormalisation::ChangeHdl(void*)
{
    const GridDocData* table = GetTable();
    if (m_filling || !table) return 1;
    const NormalisationParameter p =
        ReadParameter(table->GetArrayData().GetNormalisationParameter());
    Apply(p);
    // Each ignored fraction bounds the other.
    if (p.GetMethod() == NormalisationParameter::METHOD_DATA_RANGE) {
        // Only the limits are refreshed, not the values, so a field being edited keeps its text.
        // With 20 entered above, the lower field now ends at 80. The flag stops a change reported
        // by the fields from running a second command.
        m_filling = true;
        const NormalisationParameter::DataRangeParameter range = p.GetDataRangeParameter();
        m_range->FillRanges(range.GetUpperLevel(), range.GetLowerLevel());
        m_filling = false;
    }
    return 1;
}

// Runs the selection tools at once as a command on the selected dots, while the click tools start
// an editor that stays active until it ends.
int32_t PanelNormalisation::RefToolHdl(SV::ToolBox* box)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!box || !data || !table) return 1;
    const uint16_t id = box->GetCurItemId();
    if (id == TOOL_ASSIGN_SELECTION || id == TOOL_REMOVE_SELECTION) {
        SetRefAttributeCommand command(*data, table, id == TOOL_ASSIGN_SELECTION);
        (void)command.Do();
        // Marking changes the counts behind the tools: once all selected dots are references,
        // assigning is disabled and removing enabled.
        UpdatePanel();
    } else if (id == TOOL_ASSIGN_CLICK || id == TOOL_REMOVE_CLICK) {
        // Refills only when the call reports success, so the check mark follows the editor now
        // running.
        if (CreateDotClickEditor(id, data)) UpdatePanel();
    }
    return 1;
}
