/*
 * Builds and drives the two panels of the slide rating. Static registration objects pair a panel
 * id with the factory that makes the panel for its control. The settings page owns three rating
 * pages, and its list picks the one that is shown and refreshed. The process panel hands tool,
 * code and channel input to ManualRating, then recounts the marks of the current channel and
 * refreshes both tool boxes. ActivateData comes first whenever the data changes: it stores the
 * data pointer and brings the controls in line with the new grid, and the handlers rely on both.
 */
#include "modules/array-measurement/slide_rating_panels.h"

#include "array/grid/grid_data.h"
#include "array/grid/quality_parameter.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/panels/panel_util.h"
#include "gui/numeric_ctl.h"
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

namespace {

ArrCtlPanelWindow* MakeSlideRatingPage(ArrayDefinitionControl& control)
{
    return new PanelSlideRatingParameter(control);
}

// The constructor of this namespace-scope object runs during static initialisation and receives
// the id with the factory. No panel is made here, since that needs a control.
const ArrDefPanelRegistration kSlideRatingPlace{ArrDefPanel::SLIDE_RATING, &MakeSlideRatingPage};

ArrCtlPanelWindow* MakeSlideRatingProcess(ArrayMeasurementControl& control)
{
    return new PanelSlideRatingProcess(control);
}

const ArrMeaPanelRegistration kSlideRatingProcessPlace{ArrMeaPanel::SLIDE_RATING,
                                                       &MakeSlideRatingProcess};

// The running bad or OK click editor, which marks a channel of its own.
ArrayDotClickEditor* RunningMarkEditor(const XData* data)
{
    ArrayDotClickEditor* editor = ManualRating::ActiveDotEditor(data);
    // Without an editor the id is 0, which lies outside the range below, so the result is null.
    // The test is a plain range, so the bad and OK click tools must keep consecutive ids with no
    // other tool between them.
    const uint16_t id = editor ? editor->Id() : 0;
    return id >= ManualRating::TOOL_BAD_CLICK && id <= ManualRating::TOOL_OK_REMOVE_CLICK ? editor
                                                                                         : nullptr;
}

} // namespace

// ------------------------------------------------------ the settings page

PanelSlideRatingParameter::PanelSlideRatingParameter(XControl& control)
    : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_list = Controls().Add<SV::ListBox>(1);
    m_saturation = std::make_unique<SaturationRating>(*this, control, 3);
    m_repetition = std::make_unique<DotRepetitionRating>(*this, control, 1, false);
    m_homogeneity = std::make_unique<DotDeviationRating>(*this, control, 2, true);
    Controls().EndRecord();
    // The order must be that of the PAGE_ constants, because the position of a list entry is used
    // directly as the page index. The casts give the three different page types one common pointer
    // type.
    for (SV::Window* page : {static_cast<SV::Window*>(m_saturation.get()),
                             static_cast<SV::Window*>(m_repetition.get()),
                             static_cast<SV::Window*>(m_homogeneity.get())})
        m_pages.Add(page);
    m_pages.InsertTexts(*m_list);
    m_list->ChangeSelectHdl(LINK(this, PanelSlideRatingParameter, PageHdl));
    m_list->SelectEntryPos(PAGE_SATURATION);
    m_pages.Show(PAGE_SATURATION);
}

PanelSlideRatingParameter::~PanelSlideRatingParameter()
{
    // The pages were built on this panel, so they go in reverse order of creation while the panel
    // itself still exists.
    m_homogeneity.reset();
    m_repetition.reset();
    m_saturation.reset();
}

void PanelSlideRatingParameter::ActivateData(XData* data)
{
    m_data = data;
    const GridDocData* table = GetTable();
    // Fills all three pages, the hidden ones too, while UpdatePanel refreshes just the one chosen
    // in the list.
    FillRatingPages(*m_saturation, *m_repetition, *m_homogeneity, table, data);
    Enable(table != nullptr);
    UpdatePanel();
}

void PanelSlideRatingParameter::UpdatePanel()
{
    const GridDocData* table = GetTable();
    switch (m_list->GetSelectEntryPos()) {
    case PAGE_REPETITION:
        m_repetition->Fill(table);
        break;
    case PAGE_HOMOGENEITY:
        m_homogeneity->Fill(table, GetData());
        break;
    default:
        m_saturation->Fill(table);
        break;
    }
}

void PanelSlideRatingParameter::InitVariant(int variant)
{
    if (variant == ARR_PANEL_SLIDE) m_title->Hide();
}

void PanelSlideRatingParameter::EditorChanged(XEditor*)
{
    UpdatePanel();
}

int32_t PanelSlideRatingParameter::PageHdl(SV::ListBox* list)
{
    if (!list) return 1;
    // Any other entry shows the saturation page.
    const uint16_t entry = list->GetSelectEntryPos();
    m_pages.Show(entry < PAGE_COUNT ? entry : uint16_t(PAGE_SATURATION));
    // Needed after the switch, because the page now shown may have missed updates while it was
    // hidden.
    UpdatePanel();
    return 1;
}

// ------------------------------------------------------- the process panel

PanelSlideRatingProcess::PanelSlideRatingProcess(XControl& control)
    : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_channels = Controls().Add<SV::ListBox>(1);
    m_bad = PanelUtil::AddTools(Controls(), control, 1);
    (void)Controls().Add<SV::FixedText>(2);
    m_code = Controls().Add<NumericField2>(1);
    m_ok = PanelUtil::AddTools(Controls(), control, 2);
    Controls().EndRecord();
    m_code->SetDecimalDigits(0);
    GdiUtil::SetDoubleRange(*m_code, ManualRating::CODE_MIN, ManualRating::CODE_MAX);
    // The start value is set before CodeHdl is connected below, so filling the field here cannot
    // be taken for user input.
    m_code->SetValue(ManualRating::CODE_MIN);
    const SV::Link tool = LINK(this, PanelSlideRatingProcess, ToolHdl);
    m_bad->ChangeSelectHdl(tool);
    m_ok->ChangeSelectHdl(tool);
    m_code->ChangeModifyHdl(LINK(this, PanelSlideRatingProcess, CodeHdl));
    m_channels->ChangeSelectHdl(LINK(this, PanelSlideRatingProcess, ChannelHdl));
    (void)m_channels->InsertEntry(SV::String("All Channels"));
    m_channels->SelectEntryPos(0);
}

PanelSlideRatingProcess::~PanelSlideRatingProcess()
{
    ManualRating::EndBadEditor(GetData());
}

short PanelSlideRatingProcess::ListChannel() const
{
    const uint16_t entry = m_channels->GetSelectEntryPos();
    // Entry 0 is "All Channels" and gives -1, entry 1 gives channel 0. A list without a selection
    // also counts as all channels.
    return entry == SV::LISTBOX_ENTRY_NOTFOUND ? short(-1) : short(entry - 1);
}

short PanelSlideRatingProcess::GetChannel() const
{
    if (const ArrayDotClickEditor* editor = RunningMarkEditor(GetData())) return editor->GetChannel();
    return ListChannel();
}

void PanelSlideRatingProcess::ActivateData(XData* data)
{
    m_data = data;
    const GridDocData* table = GetTable();
    m_channels->Clear();
    (void)m_channels->InsertEntry(SV::String("All Channels"));
    if (table) {
        const GridData& grid = table->GetArrayData();
        for (short c = 0; c < grid.GetChannels(); ++c)
            (void)m_channels->InsertEntry(PanelFields::ChannelName(grid, c));
        // The inverse of ListChannel: a stored -1 selects entry 0, a stored 1 selects entry 2. A
        // channel the grid does not have falls back to entry 0: with two channels the list has 3
        // entries, so a stored 5 gives entry 6 and is rejected.
        const int entry = grid.GetQualityParameter().GetManualParameter().GetChannel() + 1;
        m_channels->SelectEntryPos(
            entry >= 0 && entry < int(m_channels->GetEntryCount()) ? uint16_t(entry) : 0);
    } else {
        m_channels->SelectEntryPos(0);
    }
    Enable(table != nullptr);
    m_channels->Enable(table != nullptr);
    PanelUtil::SetBoxEnabled(m_bad, table != nullptr);
    PanelUtil::SetBoxEnabled(m_ok, table != nullptr);
    UpdatePanel();
}

void PanelSlideRatingProcess::UpdatePanel()
{
    XData* data = GetData();
    const GridDocData* table = GetTable();
    // The channel of a running mark editor goes before the list's, so the counts shown belong to
    // the spots that a click would mark.
    const short channel = GetChannel();
    // One walk over the spots for both boxes.
    CountBadDots count(channel);
    ManualRating::Count(table, count);
    ManualRating::ShowBadTools(m_bad, m_code, data, table, count);
    ManualRating::ShowOkTools(m_ok, data, table, count);
}

void PanelSlideRatingProcess::EditorChanged(XEditor*)
{
    UpdatePanel();
}

int32_t PanelSlideRatingProcess::ToolHdl(SV::ToolBox* box)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!box || !data || !table) return 1;
    (void)ManualRating::RunTool(box->GetCurItemId(), data, table, ListChannel(),
                                short(m_code->SV::NumericFormatter::GetValue()));
    UpdatePanel();
    return 1;
}

int32_t PanelSlideRatingProcess::CodeHdl(SV::Edit*)
{
    // The qualified call takes the formatter's own GetValue, whatever the field class declares
    // under that name.
    ManualRating::ApplyCode(GetData(), short(m_code->SV::NumericFormatter::GetValue()));
    return 1;
}

int32_t PanelSlideRatingProcess::ChannelHdl(SV::ListBox*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!data || !table) return 1;
    const short channel = ListChannel();
    // The running editor is switched first, since GetChannel asks it before the list; otherwise
    // UpdatePanel below would still count the former channel.
    if (ArrayDotClickEditor* editor = RunningMarkEditor(data)) editor->SetChannel(channel);
    GridData& grid = table->GetArrayData();
    QualityParameter quality = grid.GetQualityParameter();
    QualityParameter::ManualParameter manual = quality.GetManualParameter();
    // Both parameters are copies, so a change travels back from the manual part into the quality
    // settings and from there into the grid. Choosing the stored channel again skips this and does
    // not mark the data changed.
    if (manual.GetChannel() != channel) {
        manual.SetChannel(channel);
        quality.SetManualParameter(manual);
        grid.SetQualityParameter(quality);
        // No undo step, but the evaluation keeps the choice when saved.
        table->SetDirty();
    }
    UpdatePanel();
    return 1;
}
