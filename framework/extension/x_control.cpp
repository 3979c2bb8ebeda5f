/*
 * Runs a control extension from loading to shutdown and hosts its panels. The constructor takes
 * the name from the extension's resources; Acquire builds the menu window, lets CreateControl fill
 * it and reads the stored auto-restore setting, and Terminate undoes this and writes the setting
 * back. In between, panels go both into the panel list, which passes on activation and deletion of
 * evaluations, and into the menu window, which displays them. The popup menu code trims a menu to
 * the control's state, remembers the evaluation while the menu runs and turns the chosen item into
 * a call on the application or on the control itself.
 */
#include "framework/extension/x_control.h"

#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_ctl_data.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/panels/ctl_panel_window.h"
#include "framework/x_ids.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tool_box.h"

namespace {

// A string resource of the extension, or empty.
SV::String ExtString(const XResMgr& res, unsigned short id)
{
    // Checked first so that a missing string gives an empty text, which callers use to choose a
    // fallback. IsResAvailable takes the relative id, while GetString needs the absolute one: with
    // an offset of 100, id 4000 is read as 4100.
    if (!res.IsResAvailable(SV::RSC_STRING, id)) return SV::String();
    const SV::ResMgr* mgr = res.GetResManager();
    return SV::String(std::string_view(mgr->GetString(uint16_t(id + res.GetIdOffset()))));
}

} // namespace

XControl::XControl(const DynamicLibrary& library, const char* moduleName, const char* libraryName,
                   unsigned short idOffset)
    : XAppExtension(library, moduleName, libraryName)
{
    // The offset has to be set before the name lookup below, which adds it to RID_NAME.
    SetIdOffset(idOffset);
    // 0x100040 is FLAG_MOUSE (0x100000) plus FLAG_CONFIG_MENU (0x40), so the configuration items
    // are on offer unless a derived control clears the second flag.
    SetFlags(0x100040, true);
    if (GetResManager() && IsResAvailable(SV::RSC_STRING, RID_NAME))
        SetName(ExtString(*this, RID_NAME));
}

XControl::~XControl()
{
    delete m_menuWindow;
    // The mouse box is deleted only here. Terminate leaves it in place, and a later Acquire uses
    // it again.
    delete m_mouseBox;
}

void XControl::Acquire(SV::Window* parent)
{
    // Makes the extension's own resources current while windows and panels are built; the previous
    // manager is put back below, once the mouse box has been loaded.
    SV::ResMgr* previous = SetResManager();
    // Must exist before CreateControl: a panel appended without a menu window gets into the panel
    // list but into no window.
    if (!m_menuWindow) m_menuWindow = new CtlMenuWindow(parent, this);
    CreateControl();
    m_menuWindow->InitSection();
    if (!m_mouseBox && IsResAvailable(SV::RSC_TOOLBOX, RID_NAME)) {
        m_mouseBox = new XToolBox(parent, MakeResId(RID_NAME));
        m_mouseBox->Hide();
    }
    SV::Resource::SetResManager(previous);
    // A missing key reads as "0", so auto-restore starts switched off. Terminate writes the same
    // key as "1" or "0".
    SetFlags(FLAG_AUTO_RESTORE, ReadKey(SV::String("AutoRestore"), SV::String("0")).ToLong() != 0);
    SetFlags(FLAG_ACQUIRED, true);
}

void XControl::Terminate()
{
    // A control that was not acquired skips this block, so it cannot overwrite the stored
    // AutoRestore value with a flag it never read. The base Terminate runs either way.
    if (IsAcquired()) {
        if (m_menuWindow && m_menuWindow->GetInnerWindow()) m_menuWindow->GetInnerWindow()->Hide();
        // Empties the panel list while the menu window still exists; the window is deleted only
        // afterwards.
        DestroyControl();
        delete m_menuWindow;
        // With the pointer cleared, GetWindow returns null, GetWidth returns 0 and Show and Hide
        // do nothing until the next Acquire creates a new window.
        m_menuWindow = nullptr;
        WriteKey(SV::String("AutoRestore"), SV::String(HasAllFlags(FLAG_AUTO_RESTORE) ? "1" : "0"));
        SetFlags(FLAG_ACQUIRED, false);
    }
    XAppExtension::Terminate();
}

// XId is virtual, so a derived control enters its own id here, while the base passes -1.
void XControl::InitDocDataXIds()
{
    // Runs once after linking, on an empty list.
    AddUniqueXID(XId());
}

void XControl::InsertMenuItems(SV::Menu* menu, APPMENUTYPE, unsigned short position)
{
    if (!menu) return;
    // The same id is handed to AcquireXCtl by CtlMenuHdl, so it identifies the control as well as
    // its menu item.
    const unsigned short id = GetFirstMenuId();
    SV::String text = ExtString(*this, RID_CAPTION);
    if (text.IsEmpty()) text = GetName();
    menu->InsertItem(id, text, SV::MIB_CHECKABLE, position);
    const SV::String help = ExtString(*this, RID_HELP);
    if (!help.IsEmpty()) menu->SetHelpText(id, help);
}

void XControl::InsertToolBoxItem(SV::ToolBox* box, unsigned short position)
{
    if (!box) return;
    const unsigned short id = GetFirstMenuId();
    // The bitmaps are loaded through the current resource manager, so the extension's must be in
    // force until both are read. ExtString asks the extension's manager directly and can run after
    // the restore.
    SV::ResMgr* previous = SetResManager();
    if (IsResAvailable(SV::RSC_BITMAP, RID_NAME)) {
        box->InsertItem(id, SV::Bitmap(MakeResId(RID_NAME)), GetName(), SV::TIB_CHECKABLE,
                        position);
        if (IsResAvailable(SV::RSC_BITMAP, RID_HELP))
            box->SetItemDisabledBitmap(id, SV::Bitmap(MakeResId(RID_HELP)));
    } else {
        // Without a picture the item shows the name as text, and the disabled picture is not
        // looked for.
        box->InsertItem(id, GetName(), SV::TIB_CHECKABLE, position);
    }
    SV::Resource::SetResManager(previous);
    const SV::String help = ExtString(*this, RID_HELP);
    box->SetHelpText(id, help.IsEmpty() ? GetName() : help);
}

XDocData* XControl::NewDocData(short, XData* data)
{
    if (XId() == -1) return nullptr;
    XApp* app = GetApp();
    // The number of loaded documents, or 0 when there is no application or no document list yet.
    const unsigned count = app && app->GetXDocList() ? unsigned(app->GetXDocList()->size()) : 0;
    return new XCtlData(this, XId(), data, count);
}

void XControl::ReceiveDeleteMessage(XData* data)
{
    XAppExtension::ReceiveDeleteMessage(data);
    m_panels.ForgetAll(data);
}

void XControl::ActivateData(XData* data)
{
    XAppExtension::ActivateData(data);
    m_panels.ActivateAll(data);
    // Enable and Disable are virtual, and this check keeps overrides from running before the
    // control has been built. The choice follows GetXData, read after the base class has handled
    // the activation, not the argument.
    if (IsAcquired()) {
        if (GetXData())
            Enable();
        else
            Disable();
    }
}

short XControl::XId() const
{
    return -1;
}

void XControl::CreateControl() {}

void XControl::DestroyControl()
{
    m_panels.RemoveAll();
}

void XControl::ActivateControl(XDocWin*, bool) {}

// The panels follow the evaluation; the bitmap and caption stay live so that
// the control menu (and closing the control) works without an evaluation.
void XControl::Enable()
{
    if (m_menuWindow && m_menuWindow->GetInnerWindow())
        m_menuWindow->GetInnerWindow()->Enable(true);
}

void XControl::Disable()
{
    if (m_menuWindow && m_menuWindow->GetInnerWindow())
        m_menuWindow->GetInnerWindow()->Enable(false);
}

void XControl::CtlLoadConfig(XData& data)
{
    LoadConfig(data, XId());
    if (XApp* app = GetApp())
        app->SetStatusText(GetName() + " configuration from " + app->GetPreferencesName() +
                           " loaded to " + data.GetName());
    // Sent after loading, so that receivers find the new configuration already in the evaluation.
    // Saving changes nothing in the evaluation and sends no message.
    MsgToAll(0, MSG_CONFIG_LOADED, 0, &data);
}

void XControl::CtlSaveConfig(const XData& data)
{
    SaveConfig(data, XId());
    if (XApp* app = GetApp())
        app->SetStatusText(GetName() + " configuration form " + data.GetName() + " saved in " +
                           app->GetPreferencesName());
}

void XControl::NewDoc() {}

// Call this once the menu window exists, for example from CreateControl; before that the panel
// only joins the list. It passes position (0, 0), where AddCtlPanelAtPos passes the caller's
// point.
void XControl::AppendCtlPanel(CtlPanelWindow* panel)
{
    if (!panel) return;
    m_panels.AddPanel(panel);
    if (m_menuWindow) m_menuWindow->AddCtlPanel(panel, SV::T_POINT<short>(0, 0), 0x191);
}

void XControl::AddCtlPanelAtPos(CtlPanelWindow* panel, const SV::T_POINT<short>& pos)
{
    if (!panel) return;
    m_panels.AddPanel(panel);
    if (m_menuWindow) m_menuWindow->AddCtlPanel(panel, pos, 0xB1);
}

void XControl::AddSeparator(const CtlPanelWindow* panel)
{
    if (m_menuWindow) m_menuWindow->AddSeparator(panel, 0);
}

void XControl::UpdatePanels()
{
    m_panels.UpdateAll();
}

SV::Window* XControl::GetWindow() const
{
    return m_menuWindow ? m_menuWindow->GetInnerWindow() : nullptr;
}

short XControl::GetWidth() const
{
    return m_menuWindow ? m_menuWindow->GetOutputSizePixel().Width() : 0;
}

void XControl::Show()
{
    if (m_menuWindow) m_menuWindow->Show();
}

void XControl::Hide()
{
    if (m_menuWindow) m_menuWindow->Hide();
}

bool XControl::IsVisible() const
{
    return m_menuWindow && m_menuWindow->IsVisible();
}

bool XControl::IsEnabled() const
{
    return m_menuWindow && m_menuWindow->GetInnerWindow() &&
           m_menuWindow->GetInnerWindow()->IsEnabled();
}

void XControl::SetPosSizePixel(const SV::T_POINT<short>& pos, const SV::T_SIZE<short>& size)
{
    if (m_menuWindow) m_menuWindow->SetPosSizePixel(pos, size);
}

void XControl::GetFocus(SV::Control*) {}

void XControl::LoseFocus(SV::Control*) {}

int32_t XControl::KeyInputHdl(SV::KeyEvent*)
{
    return 0;
}

// The menu is modified in place: items are removed for good, so the caller has to supply a menu
// that still has its full set of items.
void XControl::ExecuteCtlMenu(SV::PopupMenu* menu, XData* data, const SV::T_POINT<short>& point)
{
    if (!menu) return;
    menu->ChangeSelectHdl(LINK(this, XControl, CtlMenuHdl));
    // RemoveItem works by position, so the id is looked up anew at each call, as earlier removals
    // shift the items. An id the menu does not contain is ignored.
    auto remove = [menu](unsigned short id) {
        const uint16_t pos = menu->GetItemPos(id);
        if (pos != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(pos);
    };
    remove(IsAcquired() ? CTLMENU_ACQUIRE : CTLMENU_CLOSE);
    if (HasAllFlags(FLAG_NO_WINDOW_POS)) {
        remove(CTLMENU_SAVE_POS);
        remove(CTLMENU_RESTORE_POS);
        remove(CTLMENU_AUTO_RESTORE);
    } else {
        // Without an evaluation these items stay visible but disabled; only FLAG_NO_WINDOW_POS
        // takes them out.
        menu->EnableItem(CTLMENU_SAVE_POS, data != nullptr);
        menu->EnableItem(CTLMENU_RESTORE_POS, data != nullptr);
        menu->CheckItem(CTLMENU_AUTO_RESTORE, HasAllFlags(FLAG_AUTO_RESTORE));
    }
    const bool config = HasAllFlags(FLAG_CONFIG_MENU) && data != nullptr;
    menu->EnableItem(CTLMENU_SAVE_CONFIG, config);
    menu->EnableItem(CTLMENU_LOAD_CONFIG, config);
    // Separators left at either end or doubled by the removals.
    for (uint16_t i = 0; i < menu->GetItemCount();) {
        const bool sep = menu->GetItemType(i) == SV::MENUITEM_SEPARATOR;
        const bool edge = i == 0 || i + 1 == menu->GetItemCount();
        const bool doubled = i > 0 && menu->GetItemType(uint16_t(i - 1)) == SV::MENUITEM_SEPARATOR;
        // The index stays put after a removal because the next item moves into the gap. For
        // separator, A, separator, separator, B the first and the third separator go, leaving A,
        // separator, B.
        if (sep && (edge || doubled))
            menu->RemoveItem(i);
        else
            ++i;
    }
    // CtlMenuHdl receives only the menu, so the evaluation reaches it through this member. It is
    // cleared after Execute so that no pointer outlives the menu run.
    m_menuData = data;
    menu->Execute(point);
    m_menuData = nullptr;
}

// Returns 1 for every item it knows, even if a missing evaluation meant nothing was done, and 0
// for other ids or without an application.
int32_t XControl::CtlMenuHdl(SV::Menu* menu)
{
    XApp* app = GetApp();
    if (!menu || !app) return 0;
    XData* data = m_menuData;
    switch (menu->GetCurItemId()) {
    case CTLMENU_ACQUIRE:
        app->AcquireXCtl(GetFirstMenuId());
        return 1;
    case CTLMENU_CLOSE:
        app->CloseXCtl(this);
        return 1;
    case CTLMENU_SAVE_POS:
        if (data) app->SaveDocWinPos(this, data);
        return 1;
    case CTLMENU_RESTORE_POS:
        if (data) app->RestoreDocWinPos(this, data, false);
        return 1;
    case CTLMENU_AUTO_RESTORE:
        // Only the flag changes here; it reaches the stored settings when Terminate runs.
        SetFlags(FLAG_AUTO_RESTORE, !HasAllFlags(FLAG_AUTO_RESTORE));
        return 1;
    case CTLMENU_SAVE_CONFIG:
        if (data) CtlSaveConfig(*data);
        return 1;
    case CTLMENU_LOAD_CONFIG:
        if (data) CtlLoadConfig(*data);
        return 1;
    default:
        return 0;
    }
}
