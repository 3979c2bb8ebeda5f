/*
 * Builds the side panels and connects their controls to the grid of the current evaluation. A
 * panel's constructor opens its resource record, the deriving constructor reads its controls from
 * it and links their handlers, and the owning list later passes on variant and editor changes.
 * Handlers act on the running grid editor, the application's mouse mode or the grid's select mode,
 * or run a command on the evaluation. Table and evaluation are fetched anew at each use and may be
 * null, so the handlers check them first.
 */
#include "modules/array-measurement/arr_ctl_panel.h"

#include "array/grid/grid_data.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_control.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <vector>

namespace {

// Item flags of a panel's controls in the control window: not owned, at
// the panel's place.
constexpr unsigned short PANEL_ITEM_FLAGS =
    CtlMenuWindow::ITEM_NOT_OWNED | CtlMenuWindow::ITEM_Y_RELATIVE;

// Does nothing without a menu or a window, so callers may pass controls that were never made. The
// item takes the panel's own Y, which means the panel must be in its place before its items are
// added.
void AddItem(CtlMenuWindow* menu, const CtlPanelWindow* panel, SV::Window* window)
{
    if (menu && window)
        menu->AddItem(window, SV::T_POINT<short>(0, panel->GetPosPixel().Y()),
                      SV::T_SIZE<short>(0, 0), PANEL_ITEM_FLAGS);
}

void RemoveItem(CtlMenuWindow* menu, SV::Window* window)
{
    if (menu && window) menu->RemoveItem(window);
}

} // namespace

void EndClickEditor()
{
    XApp* app = XApp::Get();
    if (!app) return;
    // Copies: ending an editor tells every extension, which may change what
    // the lists hold.
    const std::vector<XData*> evaluations = app->GetXDataList();
    for (XData* data : evaluations) {
        const std::vector<XDocWin*> windows = data->GetWindowList();
        for (XDocWin* window : windows) {
            // The list may hold null windows, and a window need not have an editor. Both ends of
            // the id range count: 4004 and 4017 are ended, 4018 is left running.
            XEditor* editor = window ? window->GetXEditor() : nullptr;
            if (editor && editor->Id() >= ARR_PICK_EDITOR_FIRST &&
                editor->Id() <= ARR_PICK_EDITOR_LAST)
                (void)editor->End(false);
        }
    }
}

// ----------------------------------------------------------- ArrCtlPanelWindow

ArrCtlPanelWindow::ArrCtlPanelWindow(XControl& control, uint16_t resource)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(resource, control.GetResManager())),
      m_control(control)
{
    // The record is still open when this constructor returns, because the deriving constructor
    // reads its controls from it in turn. The grid selection and the page chooser close it
    // themselves; PanelEdit leaves it open for a panel derived from it.
    Controls().OpenRecord(control.GetWindow(), SV::ResId(resource, control.GetResManager()));
}

ArrCtlPanelWindow::~ArrCtlPanelWindow()
{
    // Runs after the deriving panel's destructor, when that panel's own members are gone. The
    // sweep is not limited to editors this panel started: destroying one array panel ends the pick
    // editors of all the others too.
    EndClickEditor();
}

void ArrCtlPanelWindow::InitVariant(int) {}

void ArrCtlPanelWindow::EditorChanged(XEditor*) {}

void ArrCtlPanelWindow::RefreshFromEditor() {}

GridDocData* ArrCtlPanelWindow::GetTable() const
{
    return GetGridDocData(GetData());
}

void InitPanelVariant(CtlPanelList& list, int variant)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (auto* panel = dynamic_cast<ArrCtlPanelWindow*>(list.GetPanel(i)))
            panel->InitVariant(variant);
}

void NotifyPanelEditor(CtlPanelList& list, XEditor* editor)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (auto* panel = dynamic_cast<ArrCtlPanelWindow*>(list.GetPanel(i)))
            panel->EditorChanged(editor);
}

// ------------------------------------------------------------ MenuCtlSubWindow

MenuCtlSubWindow::MenuCtlSubWindow(SV::Window* parent, uint32_t style) : SV::Window(parent, style)
{
}

MenuCtlSubWindow::MenuCtlSubWindow(SV::Window* parent, const SV::ResId& resId)
    : SV::Window(parent, resId)
{
}

MenuCtlSubWindow::~MenuCtlSubWindow() = default;

void MenuCtlSubWindow::Paint(const SV::T_RECTANGLE<short>&) {}

// ------------------------------------------------------------------- PanelEdit

PanelEdit::PanelEdit(XControl& control, uint16_t resource, XEditor* editor)
    : ArrCtlPanelWindow(control, resource), m_editor(editor)
{
    // Both buttons carry id 1, so an id has to be unique only among controls of the same kind.
    m_ok = Controls().Add<SV::OKButton>(1);
    m_cancel = Controls().Add<SV::CancelButton>(1);
    m_ok->ChangeClickHdl(LINK(this, PanelEdit, OKHdl));
    m_cancel->ChangeClickHdl(LINK(this, PanelEdit, CancelHdl));
}

PanelEdit::~PanelEdit() = default;

void PanelEdit::EditorChanged(XEditor* editor)
{
    // The former editor is only replaced here, not ended; ending it is left to OKHdl and
    // CancelHdl.
    m_editor = editor;
    Enable(editor != nullptr);
}

void PanelEdit::AddItems(CtlMenuWindow* menu)
{
    AddItem(menu, this, m_ok);
    AddItem(menu, this, m_cancel);
}

void PanelEdit::RemoveItems(CtlMenuWindow* menu)
{
    RemoveItem(menu, m_ok);
    RemoveItem(menu, m_cancel);
}

int32_t PanelEdit::OKHdl(SV::PushButton*)
{
    // The editor tells the control when it has ended, which may hand this
    // panel another one: it is forgotten before it ends.
    if (XEditor* editor = m_editor) {
        m_editor = nullptr;
        (void)editor->End(true);
    }
    return 1;
}

int32_t PanelEdit::CancelHdl(SV::PushButton*)
{
    // Same order as in OKHdl. End may come back through EditorChanged with a new editor, and
    // clearing the member after End would lose that one.
    if (XEditor* editor = m_editor) {
        m_editor = nullptr;
        (void)editor->End(false);
    }
    return 1;
}

// Example: a sub-window at Y 40 with height 100 puts the buttons at 40 + 100 + 6 = 146. With
// buttons 24 high the bottom is 170 and the panel becomes 174 high. The buttons keep their X and
// the panel its width; the taller button decides the height.
void PanelEdit::PlaceButtonsBelow(const SV::Window& sub)
{
    const short top = short(sub.GetPosPixel().Y() + sub.GetSizePixel().Height() + 6);
    short bottom = top;
    for (SV::PushButton* button : {m_ok, m_cancel}) {
        if (!button) continue;
        button->SetPosPixel(SV::T_POINT<short>(button->GetPosPixel().X(), top));
        bottom = std::max<short>(bottom, short(top + button->GetSizePixel().Height()));
    }
    SetSizePixel(SV::T_SIZE<short>(GetSizePixel().Width(), short(bottom + 4)));
}

// ---------------------------------------------------------- PanelGridSelection

PanelGridSelection::PanelGridSelection(XControl& control) : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_tools = PanelUtil::AddTools(Controls(), control, 1);
    m_repetitions = Controls().Add<SV::CheckBox>(1);
    m_hide = Controls().Add<SV::CheckBox>(2);
    Controls().EndRecord();
    // The framework shows the items' help; the choices are the panel's.
    m_tools->ChangeSelectHdl(LINK(this, PanelGridSelection, ToolHdl));
    m_repetitions->ChangeClickHdl(LINK(this, PanelGridSelection, RepetitionsHdl));
    m_hide->ChangeClickHdl(LINK(this, PanelGridSelection, HideHdl));
}

PanelGridSelection::~PanelGridSelection() = default;

// Reads the state back from the application and the grid, so the panel keeps no copy of its own.
// The mark item stands apart from the levels because it depends on the mouse mode and not on a
// table.
void PanelGridSelection::UpdatePanel()
{
    XApp* app = XApp::Get();
    m_tools->CheckItem(TOOL_MARK, app && app->GetMouseMode() == ARRAY_MOUSE_SELECT);
    // Ordered by level: index 0 is level 1 (fields), then blocks, then spots. ToolHdl relies on
    // the same order.
    const uint16_t levels[] = {TOOL_FIELDS, TOOL_BLOCKS, TOOL_SPOTS};
    if (const GridDocData* table = GetTable()) {
        const GridData& grid = table->GetArrayData();
        for (short level = 1; level <= 3; ++level) {
            const uint16_t id = levels[level - 1];
            m_tools->CheckItem(id, table->GetEditLevel() == level);
            m_tools->EnableItem(id, grid.HasLevel(level, true));
        }
        m_repetitions->Check(grid.HasSelectMode(SELECT_REPETITIONS));
        m_hide->Check(grid.HasSelectMode(HIDE_OVERLAY));
    } else {
        // Without a table the items are switched off and the boxes cleared, so nothing from the
        // evaluation shown before stays visible.
        for (const uint16_t id : levels) {
            m_tools->CheckItem(id, false);
            m_tools->EnableItem(id, false);
        }
        m_repetitions->Check(false);
        m_hide->Check(false);
    }
}

void PanelGridSelection::AddItems(CtlMenuWindow* menu)
{
    AddItem(menu, this, m_title);
    AddItem(menu, this, m_tools);
}

void PanelGridSelection::RemoveItems(CtlMenuWindow* menu)
{
    RemoveItem(menu, m_title);
    RemoveItem(menu, m_tools);
}

int32_t PanelGridSelection::ToolHdl(SV::ToolBox* box)
{
    // A missing box gives id 0, which matches no item, so nothing happens.
    const uint16_t id = box ? box->GetCurItemId() : 0;
    if (id == TOOL_MARK) {
        if (XApp* app = XApp::Get()) app->ChangeMouse(ARRAY_MOUSE_SELECT);
    } else if (id == TOOL_FIELDS || id == TOOL_BLOCKS || id == TOOL_SPOTS) {
        // The level comes from the distance to the first id: TOOL_BLOCKS gives 1261 - 1260 + 1 =
        // 2. The three ids must therefore stay consecutive and in level order.
        if (XData* data = GetData())
            (void)DoAndDelete(new ArraySelectModeCommand(*data, short(id - TOOL_FIELDS + 1)));
    }
    return 1;
}

int32_t PanelGridSelection::RepetitionsHdl(SV::CheckBox* box)
{
    // A null box counts as unchecked, here and in HideHdl.
    if (GridDocData* table = GetTable())
        table->GetArrayData().SetSelectMode(SELECT_REPETITIONS, box && box->IsChecked());
    return 1;
}

int32_t PanelGridSelection::HideHdl(SV::CheckBox* box)
{
    GridDocData* table = GetTable();
    if (!table) return 1;
    table->GetArrayData().SetSelectMode(HIDE_OVERLAY, box && box->IsChecked());
    // Hiding changes what is painted, so the master window is drawn again; the repetitions switch
    // needs no such step.
    if (XData* data = GetData()) data->InvalidateWindow(data->GetMasterId());
    return 1;
}

// -------------------------------------------------------------- PanelParameter

PanelParameter::PanelParameter(XControl& control, const SV::Link& select)
    : ArrCtlPanelWindow(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_list = Controls().Add<SV::ListBox>(1);
    Controls().EndRecord();
    m_list->ChangeSelectHdl(select);
    // An empty list is left without a selection. Only the position is set here, while SelectPage
    // also calls Select.
    if (m_list->GetEntryCount() > 0) m_list->SelectEntryPos(0);
}

PanelParameter::~PanelParameter() = default;

void PanelParameter::SelectPage(uint16_t page)
{
    // Pages count from 1 and list positions from 0. Page 0 has to be turned away before the
    // subtraction, which would otherwise wrap to position 65535.
    if (page < 1 || page > m_list->GetEntryCount()) return;
    m_list->SelectEntryPos(uint16_t(page - 1));
    m_list->Select();
}

// ----------------------------------------------------------------- MobilityCtl

MobilityCtl::MobilityCtl(SV::Window* parent, const SV::ResId& resId)
    : SV::NumericField(parent, resId)
{
    // Passes the value read from the resource through this class's SetValue, so that a 0 from the
    // resource shows the word from the start.
    SetValue(GetValue());
}

MobilityCtl::MobilityCtl(SV::Window* parent, uint32_t style) : SV::NumericField(parent, style)
{
    SetValue(0);
}

MobilityCtl::~MobilityCtl() = default;

void MobilityCtl::SetValue(int32_t value)
{
    SV::NumericField::SetValue(value);
    // The value is asked back from the formatter, so the stored number decides and not the
    // argument. The text has to be set after the base call, which would otherwise write the number
    // over it.
    if (SV::NumericFormatter::GetValue() == 0) SetText(SV::String(" unrestricted "));
}
