/*
 * Shows the filter alignment settings of the evaluation's grid on two tab pages and stores them
 * again when a control changes. UpdatePanel fills both pages from the stored parameter; in the
 * other direction Apply copies that parameter, lets both pages write their controls into the copy
 * and runs a command with it. The flag m_filling keeps handlers triggered by a fill from storing
 * anything. The circle and pick editors run in the evaluation's master window and are ended before
 * a page change, before another tool starts and before the pages are destroyed.
 * PanelFilterAlignmentProcess adds the buttons that align, reset and calculate.
 */
#include "modules/array-measurement/filter_alignment_panel.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "base/string_util.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/pick_editors.h"
#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tab_control.h"

#include <algorithm>
#include <cmath>

namespace {

// The alignment editors the panel's tools start and a tab change ends.
constexpr uint16_t kFirstAlignEditor = 4004;
// Both ends of the range belong to it; an editor id outside is left alone when the panel ends its
// editors.
constexpr uint16_t kLastAlignEditor = 4009;

// Null without data and also when the part is not a gray scale image; UpdatePanel then clears the
// pages.
const GrayScaleImage* FilterImage(const XData* data)
{
    return data ? dynamic_cast<const GrayScaleImage*>(data->GetDocData(XID_ARRAY_IMAGE)) : nullptr;
}

// Gives whatever editor runs in the master window, so callers have to check its id before they
// treat it as one of the panel's.
XEditor* AlignMasterEditor(const XData* data)
{
    XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    return window ? window->GetXEditor() : nullptr;
}

// 0 stands for no editor. It lies outside the range 4004 to 4009 and matches no tool, so callers
// need no separate test.
unsigned short AlignEditorId(const XData* data)
{
    const XEditor* editor = AlignMasterEditor(data);
    return editor ? editor->Id() : 0;
}

bool IsAlignEditor(unsigned short id)
{
    return id >= kFirstAlignEditor && id <= kLastAlignEditor;
}

ArrCtlPanelWindow* MakeFilterAlignmentPanel(ArrayMeasurementControl& control)
{
    return new PanelFilterAlignmentProcess(control);
}

// Nothing below reads this object; constructing it ties the panel's id to the function that makes
// the panel.
const ArrMeaPanelRegistration kFilterAlignmentPlace{ArrMeaPanel::FILTER_ALIGNMENT,
                                                    &MakeFilterAlignmentPanel};

} // namespace

// ------------------------------------------------------------- the "Parameter" page

PanelFilterAlignmentParameter::ParameterWindow::ParameterWindow(
    PanelFilterAlignmentParameter& panel, XControl& control)
    : SV::Window(&panel, SV::ResId(RID, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(RID, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(1);
    // Resource ids are counted separately for each kind of control, so the number 1 can name a
    // label, a field, a tool box and a check box within one record.
    diameter = m_controls.Add<NumericField2>(1);
    (void)m_controls.Add<SV::FixedText>(11);
    (void)m_controls.Add<SV::FixedText>(2);
    mobility = m_controls.Add<MobilityCtl>(2);
    mobilityUnit = m_controls.Add<SV::FixedText>(21);
    tools = PanelUtil::AddTools(m_controls, control, 1);
    usePattern = m_controls.Add<SV::CheckBox>(1);
    applyGrids = m_controls.Add<SV::CheckBox>(2);
    applyDots = m_controls.Add<SV::CheckBox>(3);
    m_controls.EndRecord();
    // The handlers are the panel's, not the page's, because storing one change takes the values of
    // both pages.
    diameter->ChangeModifyHdl(LINK(&panel, PanelFilterAlignmentParameter, DiameterHdl));
    mobility->ChangeModifyHdl(LINK(&panel, PanelFilterAlignmentParameter, MobilityHdl));
    tools->ChangeSelectHdl(LINK(&panel, PanelFilterAlignmentParameter, ToolHdl));
    usePattern->ChangeClickHdl(LINK(&panel, PanelFilterAlignmentParameter, UsePatternHdl));
    applyGrids->ChangeClickHdl(LINK(&panel, PanelFilterAlignmentParameter, ApplyGridsHdl));
    applyDots->ChangeClickHdl(LINK(&panel, PanelFilterAlignmentParameter, ApplyDotsHdl));
}

PanelFilterAlignmentParameter::ParameterWindow::~ParameterWindow() = default;

// Converts the stored values to what the fields show; Write is its inverse and must use the same
// factors and the same image length.
void PanelFilterAlignmentParameter::ParameterWindow::Fill(const FilterAlignmentParameter* parameter,
                                                          const XLength& imageLength, int32_t side,
                                                          bool spots, bool pattern)
{
    // Without a parameter the controls are emptied and the page is disabled, so that no values of
    // an earlier evaluation stay visible.
    if (!parameter) {
        mobilityUnit->SetText(SV::String());
        diameter->SetValue(0);
        mobility->SetDecimalDigits(0);
        mobility->SetValue(0);
        for (SV::CheckBox* box : {usePattern, applyGrids, applyDots})
            box->Check(false);
        PanelUtil::SetBoxEnabled(tools, false);
        Enable(false);
        return;
    }
    Enable(true);
    // The digits are set first because range and value are kept as whole numbers scaled by them.
    // The parameter holds a fraction and the field a percentage: 0.8 is shown as 80.0.
    diameter->SetDecimalDigits(1);
    GdiUtil::SetDoubleRange(*diameter, 1.0, 100.0);
    GdiUtil::SetDoubleValue(*diameter, parameter->GetDiameter() * 100.0);

    // Kept for Write, which needs the same resolution to turn the shown length back into pixels.
    length = imageLength;
    // The mean of width and height stands for the pixel size when the sides differ. Nine digits
    // are the limit because 10 to the power of 9 still fits a 32-bit number, while the next power
    // does not.
    const double pixel = (length.GetWidth() + length.GetHeight()) / 2;
    const int digits = std::clamp(XUnit::GetDecimalDigits(length.GetUnit(), pixel), 0, 9);
    mobility->SetDecimalDigits(uint16_t(digits));
    mobilityUnit->SetText(length.GetUnitString(false));
    // The smaller side of the image in the field's unit: a limit on the
    // field's raw number would cut a stored mobility that is longer in
    // that unit's digits and lose it on the next change of any control.
    mobility->SetMin(0);
    // Scaled like the field's value: a side of 12.5 units with 2 digits gives a maximum of 1250.
    // The lower bound of 0 keeps the maximum from falling below the minimum.
    mobility->SetMax(std::max<int32_t>(0, DoubleToLong(length.XToUnit(double(side)), digits)));
    // Uses the same digits as the field, so that it can be compared with the field's raw number:
    // 3.25 units with 2 digits are 325.
    const int32_t shown = DoubleToLong(length.XToUnit(parameter->GetMobility()), digits);
    // Set through the field's own SetValue, which shows 0 as unrestricted;
    // an unchanged value is left as it is typed.
    if (shown != mobility->SV::NumericFormatter::GetValue() || shown == 0)
        mobility->SetValue(shown);

    // The stored choice is shown even where the box is disabled for lack of spots or a pattern, so
    // Write puts it back unchanged.
    usePattern->Check(parameter->GetUsePattern());
    usePattern->Enable(spots && pattern);
    applyGrids->Check(parameter->GetAlignSpotting());
    applyDots->Check(parameter->GetAlignDots());
    PanelUtil::SetBoxEnabled(tools, spots);
}

// Writes all five values as the controls show them, not just the changed one. A stored diameter of
// 0.8333 is shown as 83.3 and comes back as 0.833.
void PanelFilterAlignmentParameter::ParameterWindow::Write(
    FilterAlignmentParameter& parameter) const
{
    parameter.SetDiameter(GdiUtil::GetDoubleValue(*diameter) / 100.0);
    parameter.SetMobility(GetPixelValue(*mobility, length));
    parameter.SetUsePattern(usePattern->IsChecked());
    parameter.SetAlignSpotting(applyGrids->IsChecked());
    parameter.SetAlignDots(applyDots->IsChecked());
}

// --------------------------------------------------------------- the "Process" page

PanelFilterAlignmentParameter::ProcessWindow::AbsolutThresholdWindow::AbsolutThresholdWindow(
    ProcessWindow& page, PanelFilterAlignmentParameter& panel, XControl& control)
    : MenuCtlSubWindow(&page, SV::ResId(1, control.GetResManager()))
{
    m_controls.OpenRecord(&page, SV::ResId(1, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(1);
    threshold = m_controls.Add<NumericField2>(1);
    unit = m_controls.Add<SV::FixedText>(2);
    tools = PanelUtil::AddTools(m_controls, control, 1);
    m_controls.EndRecord();
    threshold->ChangeModifyHdl(LINK(&panel, PanelFilterAlignmentParameter, ThresholdHdl));
    // ToolHdl serves this tool box and the one on the parameter page and goes by the item id
    // alone, so the ids must differ across both boxes.
    tools->ChangeSelectHdl(LINK(&panel, PanelFilterAlignmentParameter, ToolHdl));
}

PanelFilterAlignmentParameter::ProcessWindow::AbsolutThresholdWindow::~AbsolutThresholdWindow() =
    default;

PanelFilterAlignmentParameter::ProcessWindow::DeviationThresholdWindow::DeviationThresholdWindow(
    ProcessWindow& page, PanelFilterAlignmentParameter& panel, XControl& control)
    : MenuCtlSubWindow(&page, SV::ResId(2, control.GetResManager()))
{
    m_controls.OpenRecord(&page, SV::ResId(2, control.GetResManager()));
    (void)m_controls.Add<SV::FixedText>(1);
    threshold = m_controls.Add<NumericField2>(1);
    unit = m_controls.Add<SV::FixedText>(2);
    m_controls.EndRecord();
    // The same handler as for the absolute threshold, since Write reads both fields whichever is
    // visible.
    threshold->ChangeModifyHdl(LINK(&panel, PanelFilterAlignmentParameter, ThresholdHdl));
}

PanelFilterAlignmentParameter::ProcessWindow::DeviationThresholdWindow::
    ~DeviationThresholdWindow() = default;

PanelFilterAlignmentParameter::ProcessWindow::ProcessWindow(PanelFilterAlignmentParameter& panel,
                                                            XControl& control)
    : SV::Window(&panel, SV::ResId(RID, control.GetResManager()))
{
    m_controls.OpenRecord(&panel, SV::ResId(RID, control.GetResManager()));
    kind = m_controls.Add<SV::ListBox>(1);
    // Both sub-windows must exist before ShowThreshold runs at the end of the constructor, as it
    // uses both pointers unchecked.
    absolute = std::make_unique<AbsolutThresholdWindow>(*this, panel, control);
    deviation = std::make_unique<DeviationThresholdWindow>(*this, panel, control);
    restrictToSelection = m_controls.Add<SV::CheckBox>(1);
    m_controls.EndRecord();
    kind->ChangeSelectHdl(LINK(&panel, PanelFilterAlignmentParameter, ThresholdKindHdl));
    restrictToSelection->ChangeClickHdl(LINK(&panel, PanelFilterAlignmentParameter, RestrictHdl));
    // Gives the page a consistent state before the first Fill: the first list entry and the
    // sub-window that belongs to it.
    kind->SelectEntryPos(0);
    ShowThreshold(0);
}

PanelFilterAlignmentParameter::ProcessWindow::~ProcessWindow()
{
    // The sub-windows' controls go before the page's own.
    deviation.reset();
    absolute.reset();
}

// One sub-window is visible at a time. Entry 0 is the absolute threshold, and other values count
// as the deviation.
void PanelFilterAlignmentParameter::ProcessWindow::ShowThreshold(uint16_t entry)
{
    absolute->Show(entry == 0);
    deviation->Show(entry != 0);
}

// Both threshold fields are filled whichever kind is in use, so the hidden one holds its stored
// value when the user switches or Write reads it.
void PanelFilterAlignmentParameter::ProcessWindow::Fill(const FilterAlignmentParameter* parameter,
                                                        const SV::String& activityUnit, int digits,
                                                        double maximum)
{
    // Returns to the constructor's state with empty fields. The deviation's unit does not depend
    // on the image, so it stays.
    if (!parameter) {
        absolute->unit->SetText(SV::String());
        for (NumericField2* field : {absolute->threshold, deviation->threshold}) {
            field->SetDecimalDigits(0);
            field->SetValue(0);
        }
        deviation->unit->SetText(SV::String("*StdDev"));
        kind->SelectEntryPos(0);
        ShowThreshold(0);
        restrictToSelection->Check(false);
        Enable(false);
        return;
    }
    Enable(true);
    const int places = std::clamp(digits, 0, 9);
    // Has to precede the range and the value, which are scaled by these places. With 2 places and
    // no known maximum the upper limit becomes 21474836.47, the largest amount a 32-bit number can
    // hold at that scale.
    absolute->threshold->SetDecimalDigits(uint16_t(places));
    // Without a known largest activity the field limits nothing.
    GdiUtil::SetDoubleRange(*absolute->threshold, 0.0,
                            maximum > 0 ? maximum : LongToDouble(INT32_MAX, places));
    absolute->unit->SetText(activityUnit);
    GdiUtil::SetDoubleValue(*absolute->threshold, parameter->GetIntensity());

    deviation->threshold->SetDecimalDigits(1);
    GdiUtil::SetDoubleRange(*deviation->threshold, 0.0, 10.0);
    // One decimal, rounded: 2.46 becomes 25 and is shown as 2.5, where cutting off would show 2.4.
    // Write reads the value back through the field's own scaling.
    deviation->threshold->SetValue(int32_t(std::lround(parameter->GetBkgThreshold() * 10.0)));
    deviation->unit->SetText(SV::String("*StdDev"));

    const uint16_t entry = parameter->GetUseBkgThres() ? 1 : 0;
    kind->SelectEntryPos(entry);
    ShowThreshold(entry);
    // The box says the opposite of the stored flag: aligning everything leaves it unchecked. Write
    // inverts it again.
    restrictToSelection->Check(!parameter->GetAlignAll());
}

// Stores both thresholds and the choice between them, so changing the kind does not lose the value
// of the other one.
void PanelFilterAlignmentParameter::ProcessWindow::Write(FilterAlignmentParameter& parameter) const
{
    parameter.SetUseBkgThres(kind->GetSelectEntryPos() != 0);
    parameter.SetIntensity(GdiUtil::GetDoubleValue(*absolute->threshold));
    parameter.SetBkgThreshold(GdiUtil::GetDoubleValue(*deviation->threshold));
    parameter.SetAlignAll(!restrictToSelection->IsChecked());
}

// ---------------------------------------------------------------- the pages' panel

PanelFilterAlignmentParameter::PanelFilterAlignmentParameter(XControl& control, uint16_t resource)
    : ArrCtlPanelWindow(control, resource)
{
    // This constructor does not end the control record: the derived panel takes its own controls
    // from it and then calls EndRecord.
    m_title = Controls().Add<SV::FixedText>(1);
    // The tab control is made without its resource, so its record is looked up and applied by hand
    // as that of a general control. If there is none, the control stays as constructed.
    m_tabs = Controls().Make<SV::TabControl>(this);
    if (const SV::ResEntry* e = SV::Control::ImplFindRecord(
            this, SV::ResId(1, SV::RSC_CONTROL, Controls().GetManager()), SV::RSC_CONTROL))
        SV::Control::ImplApplyRecord(*m_tabs, *e);
    // The pages come before the tabs because their window texts serve as the tab titles.
    m_parameter = std::make_unique<ParameterWindow>(*this, control);
    m_process = std::make_unique<ProcessWindow>(*this, control);
    m_tabs->InsertItem(PAGE_PROCESS, m_process->GetText());
    m_tabs->InsertItem(PAGE_PARAMETER, m_parameter->GetText());
    // The page is chosen before the handler is connected, so PageHdl cannot run on a panel that is
    // still being built; ShowPage is called directly instead.
    m_tabs->SetCurPageId(PAGE_PROCESS);
    m_tabs->Show();
    m_tabs->ChangeActivatePageHdl(LINK(this, PanelFilterAlignmentParameter, PageHdl));
    ShowPage(PAGE_PROCESS);
}

PanelFilterAlignmentParameter::~PanelFilterAlignmentParameter()
{
    // A running circle editor writes into the pages' fields: it ends before
    // they go, in whichever evaluation's window it runs.
    ::EndClickEditor();
    // Both pages are children of this window and are released here, while its members and its base
    // class still exist.
    m_process.reset();
    m_parameter.reset();
}

// Shows one page and hides the other; an id other than PAGE_PARAMETER means the process page.
void PanelFilterAlignmentParameter::ShowPage(uint16_t page)
{
    SV::Window& shown = page == PAGE_PARAMETER ? static_cast<SV::Window&>(*m_parameter)
                                               : static_cast<SV::Window&>(*m_process);
    SV::Window& hidden = page == PAGE_PARAMETER ? static_cast<SV::Window&>(*m_process)
                                                : static_cast<SV::Window&>(*m_parameter);
    hidden.Hide();
    // The tab control's area below its tabs, its edges counted inclusively.
    const short bar = m_tabs->GetTabBarHeight();
    const SV::T_POINT<short> at = m_tabs->GetPosPixel();
    const SV::T_SIZE<short> size = m_tabs->GetSizePixel();
    // A control at (10, 20) of size 200 by 150 with a bar of 22 gives left 10, top 42, right 209
    // and bottom 169, hence a page of 200 by 128.
    const SV::T_RECTANGLE<short> client(at.X(), short(at.Y() + bar),
                                        short(at.X() + size.Width() - 1),
                                        short(at.Y() + size.Height() - 1));
    const short width =
        client.Right() >= client.Left() ? short(client.Right() - client.Left() + 1) : 0;
    // A control lower than its own tab bar has its bottom above the top of the area; the page then
    // gets height 0 instead of a negative one.
    const short height =
        client.Bottom() >= client.Top() ? short(client.Bottom() - client.Top() + 1) : 0;
    shown.SetPosSizePixel(SV::T_POINT<short>(client.Left(), client.Top()),
                          SV::T_SIZE<short>(width, height));
    shown.Show();
}

// The pressed state follows the editor that really runs, not the last click, so a tool is released
// when its editor ends by other means. With another editor or none, the three items are unchecked.
void PanelFilterAlignmentParameter::CheckTools()
{
    const unsigned short id = AlignEditorId(GetData());
    XToolBox* parameterTools = m_parameter->tools;
    parameterTools->CheckItem(TOOL_EDIT_DIAMETER, id == PICK_ALIGN_DIAMETER);
    parameterTools->CheckItem(TOOL_EDIT_MOBILITY, id == PICK_MOBILITY);
    m_process->absolute->tools->CheckItem(TOOL_PICK_THRESHOLD, id == PICK_THRESHOLD);
}

// Reads the stored values again and overwrites what the fields show, so it must not run while a
// circle editor is writing into one of them.
void PanelFilterAlignmentParameter::UpdatePanel()
{
    // While this is set Apply returns at once; otherwise a field changed by the fill could store a
    // mixture of old and new values.
    m_filling = true;
    const GridDocData* table = GetTable();
    Enable(table != nullptr);
    const GrayScaleImage* image = table ? FilterImage(GetData()) : nullptr;
    const std::shared_ptr<GrayScaleImageRawData> raw = image ? image->GetImageRawData() : nullptr;
    // The image is needed as well as the table, since units, digits and limits come from it. A
    // table without raw image data leaves the panel enabled but both pages cleared and disabled.
    if (table && raw) {
        const GridData& grid = table->GetArrayData();
        const FilterAlignmentParameter& parameter = grid.GetFilterAlignmentParameter();
        const bool spots = grid.HasLevel(3, true);
        // The shorter side limits the mobility. The pattern box needs a grid with spots and
        // pattern information.
        m_parameter->Fill(&parameter, image->GetViewResolution(),
                          std::min(raw->GetDataWidth(), raw->GetDataHeight()), spots,
                          spots && grid.HasPatternInfo());
        m_process->Fill(&parameter, raw->GetActivityUnit(), raw->GetActivityDigits(0),
                        raw->GetMaxActivity());
    } else {
        m_parameter->Fill(nullptr, XLength(), 0, false, false);
        m_process->Fill(nullptr, SV::String(), 0, 0.0);
    }
    CheckTools();
    m_filling = false;
}

FilterAlignmentParameter
PanelFilterAlignmentParameter::ReadParameter(const FilterAlignmentParameter& stored) const
{
    // Starting from the stored parameter keeps the settings that have no control on the pages.
    // Both pages are written, the hidden one too, so both must have been filled before.
    FilterAlignmentParameter parameter = stored;
    m_parameter->Write(parameter);
    m_process->Write(parameter);
    return parameter;
}

// The kind names the setting that changed, but the command gets the complete parameter. The merge
// mode is 2 from the edit fields and the threshold list, and 1 from the check boxes and the spot
// pick.
void PanelFilterAlignmentParameter::Apply(int kind, int mergeMode)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (m_filling || !data || !table) return;
    ChangeFilterAlignmentParameterCommand command(
        *data, table, ReadParameter(table->GetArrayData().GetFilterAlignmentParameter()), kind,
        mergeMode);
    (void)command.Do();
}

// While one of the panel's editors runs the fields are not refilled, as that would overwrite what
// the editor shows in them; just the tool states are brought up to date.
void PanelFilterAlignmentParameter::EditorChanged(XEditor*)
{
    // With no editor of the panel running (a cancelled circle among them)
    // the fields show the stored values again.
    if (!IsAlignEditor(AlignEditorId(GetData())))
        UpdatePanel();
    else
        CheckTools();
}

// Ends an editor of this panel and leaves others running. The fields may then still show the
// circle's value, which is why both callers go on to UpdatePanel.
void PanelFilterAlignmentParameter::EndAlignmentEditor()
{
    XEditor* editor = AlignMasterEditor(GetData());
    if (editor && editor->Id() >= kFirstAlignEditor && editor->Id() <= kLastAlignEditor)
        (void)editor->End(false);
}

int32_t PanelFilterAlignmentParameter::DiameterHdl(void*)
{
    Apply(ChangeFilterAlignmentParameterCommand::KIND_DIAMETER, 2);
    return 1;
}

int32_t PanelFilterAlignmentParameter::MobilityHdl(void*)
{
    Apply(ChangeFilterAlignmentParameterCommand::KIND_MOBILITY, 2);
    return 1;
}

// Tests m_filling itself, although Apply does so too, because the sub-windows are switched before
// Apply is reached.
int32_t PanelFilterAlignmentParameter::ThresholdKindHdl(SV::ListBox* list)
{
    if (m_filling || !list || !GetTable()) return 1;
    m_process->ShowThreshold(list->GetSelectEntryPos() != 0 ? 1 : 0);
    Apply(ChangeFilterAlignmentParameterCommand::KIND_THRESHOLD, 2);
    return 1;
}

int32_t PanelFilterAlignmentParameter::ThresholdHdl(void*)
{
    Apply(ChangeFilterAlignmentParameterCommand::KIND_THRESHOLD, 2);
    return 1;
}

// The sender is not looked at: Apply reads the new state of the box through the page's Write. The
// handlers of the other check boxes work the same way.
int32_t PanelFilterAlignmentParameter::UsePatternHdl(SV::CheckBox*)
{
    Apply(ChangeFilterAlignmentParameterCommand::KIND_USE_PATTERN, 1);
    return 1;
}

int32_t PanelFilterAlignmentParameter::ApplyGridsHdl(SV::CheckBox*)
{
    Apply(KIND_APPLY_GRIDS, 1);
    return 1;
}

int32_t PanelFilterAlignmentParameter::ApplyDotsHdl(SV::CheckBox*)
{
    Apply(KIND_APPLY_DOTS, 1);
    return 1;
}

// A checked box reaches the parameter as SetAlignAll(false).
int32_t PanelFilterAlignmentParameter::RestrictHdl(SV::CheckBox*)
{
    Apply(KIND_RESTRICT, 1);
    return 1;
}

// Returns 0 for an item it does not know and 1 otherwise, also when no editor could be started.
int32_t PanelFilterAlignmentParameter::ToolHdl(SV::ToolBox* box)
{
    XData* data = GetData();
    if (!box || !data || !GetTable()) return 1;
    // The editor running ends first (a cancelled circle leaves its field at
    // the circle's whole pixels) and the fields show the stored values again.
    if (IsAlignEditor(AlignEditorId(data))) {
        EndAlignmentEditor();
        UpdatePanel();
    }
    bool started = false;
    // The running editor has been ended by now whichever tool was clicked, so clicking the tool of
    // that editor starts it afresh instead of switching it off.
    switch (box->GetCurItemId()) {
    case TOOL_EDIT_DIAMETER:
        // The editor is given the field itself and writes into it while it runs; the destructor
        // therefore ends it before the page goes.
        started = StartDiameterPercentEdit(data, *m_parameter->diameter, PICK_ALIGN_DIAMETER);
        break;
    case TOOL_EDIT_MOBILITY:
        started = StartMobilityEdit(data, *m_parameter->mobility, PICK_MOBILITY);
        break;
    case TOOL_PICK_THRESHOLD:
        // The two links differ in direction: PickHdl can raise the threshold to the spot's mean,
        // PickDownHdl can lower it.
        started = StartThresholdPick(data, &GetControl(), PICK_THRESHOLD,
                                     LINK(this, PanelFilterAlignmentParameter, PickHdl),
                                     LINK(this, PanelFilterAlignmentParameter, PickDownHdl));
        break;
    default:
        return 0;
    }
    if (started) CheckTools();
    return 1;
}

// The editor is ended first because the field it works on is on the page about to be hidden.
int32_t PanelFilterAlignmentParameter::PageHdl(SV::TabControl* tabs)
{
    if (!tabs) return 1;
    EndAlignmentEditor();
    // A cancelled circle editor leaves its field showing the circle's
    // rounding: the fields show the stored values again, so that the next
    // change of another control does not store it.
    UpdatePanel();
    ShowPage(tabs->GetCurPageId() == PAGE_PARAMETER ? PAGE_PARAMETER : PAGE_PROCESS);
    return 1;
}

// Moves the threshold one way only. From 500, a spot with mean 650 raises it to 650 and one with
// mean 420 leaves it when raising; when lowering, 420 is taken and 650 changes nothing. A spot
// without integrated values in channel 0 is ignored.
void PanelFilterAlignmentParameter::Pick(GridDot* dot, bool raise)
{
    if (!dot || !GetData() || !GetTable() || dot->GetChannels() < 1 || !dot->IsIntegrated(0))
        return;
    NumericField2& field = *m_process->absolute->threshold;
    const double mean = dot->GetValues(0).GetMean();
    const double now = GdiUtil::GetDoubleValue(field);
    // Keeps the field's modify handler from storing the value a first time with merge mode 2. The
    // flag has to be cleared again before Apply, which would otherwise return without storing.
    m_filling = true;
    GdiUtil::SetDoubleValue(field, raise ? std::max(now, mean) : std::min(now, mean));
    m_filling = false;
    Apply(ChangeFilterAlignmentParameterCommand::KIND_THRESHOLD, 1);
}

// Returns no change bits to the click editor, since the threshold is stored by the command in
// Apply and the handler marks nothing on the spot.
int32_t PanelFilterAlignmentParameter::PickHdl(GridDot* dot)
{
    Pick(dot, true);
    return 0;
}

int32_t PanelFilterAlignmentParameter::PickDownHdl(GridDot* dot)
{
    Pick(dot, false);
    return 0;
}

// ---------------------------------------------------------------- the panel built

PanelFilterAlignmentProcess::PanelFilterAlignmentProcess(XControl& control)
    : PanelFilterAlignmentParameter(control, RID)
{
    m_caption = Controls().Add<SV::FixedText>(2);
    m_align = Controls().Add<SV::PushButton>(BUTTON_ALIGN);
    m_reset = Controls().Add<SV::PushButton>(BUTTON_RESET);
    m_calculate = Controls().Add<SV::PushButton>(BUTTON_CALCULATE);
    // Closes the record that the base class constructor left open.
    Controls().EndRecord();
    m_align->ChangeClickHdl(LINK(this, PanelFilterAlignmentProcess, AlignHdl));
    m_reset->ChangeClickHdl(LINK(this, PanelFilterAlignmentProcess, ResetHdl));
    m_calculate->ChangeClickHdl(LINK(this, PanelFilterAlignmentProcess, CalculateHdl));
}

PanelFilterAlignmentProcess::~PanelFilterAlignmentProcess() = default;

// Sets the three buttons from the grid and leaves the pages to the base class. Each command
// handler below calls it at the end, so the buttons follow the result.
void PanelFilterAlignmentProcess::UpdatePanel()
{
    const GridDocData* table = GetTable();
    const GridData* grid = table ? &table->GetArrayData() : nullptr;
    // Is false without a grid, so the tests of the buttons below reach the grid pointer only when
    // there is one.
    const bool spots = grid && grid->HasLevel(3, true);
    m_align->Enable(spots);
    m_reset->Enable(spots && grid->SelCount(1) > 0);
    // Available while at least one spot is not calculated: with 96 spots and 95 calculated it is
    // enabled, with 96 it is not.
    m_calculate->Enable(spots && grid->GetEntryCount(3, 0) !=
                                     grid->CountDotsWithProperty(&GridDot::IsCalculated));
    PanelFilterAlignmentParameter::UpdatePanel();
}

// Aligns with the values the controls show at this moment, read as in Apply, so the run does not
// depend on their having been stored before.
int32_t PanelFilterAlignmentProcess::AlignHdl(SV::PushButton*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!data || !table) return 1;
    ArrayFilterAlignmentCommand command(
        *data, table, ReadParameter(table->GetArrayData().GetFilterAlignmentParameter()));
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Takes nothing from the pages, unlike aligning; the fields are refilled from the stored parameter
// afterwards.
int32_t PanelFilterAlignmentProcess::ResetHdl(SV::PushButton*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!data || !table) return 1;
    ArrayResetCommand command(*data, table, false);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Works on the grid as it is stored. The closing UpdatePanel disables the button once no
// uncalculated spot is left.
int32_t PanelFilterAlignmentProcess::CalculateHdl(SV::PushButton*)
{
    XData* data = GetData();
    GridDocData* table = GetTable();
    if (!data || !table) return 1;
    ArrayCalculateAllCommand command(*data, table, false);
    (void)command.Do();
    UpdatePanel();
    return 1;
}
