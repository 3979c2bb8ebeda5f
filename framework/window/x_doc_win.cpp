/*
 * Ties a document window to its document, its data, its input helpers and one current editor. Keys
 * are split between the edit and key helpers, activation is passed on to the document, and closing
 * is left to the data. Editor changes meet in SetXEditor, which keeps the overlay handlers, the
 * double-click link, the status text and the mouse tool box in step with m_editor. An ending
 * editor can call back into the window, so SetXEditor and the destructor clear m_editor before
 * they call End.
 */
#include "framework/window/x_doc_win.h"

#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_editor.h"
#include "platform/sv/application.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>

namespace {

constexpr unsigned short RES_WINDOW_NAME = 3030;
constexpr unsigned short RES_ICON = 3000;

// Mouse tool box items: the plain mode and the two editor modes.
constexpr unsigned short MOUSE_PLAIN = 1901;
constexpr unsigned short MOUSE_EDITOR_A = 1904;
constexpr unsigned short MOUSE_EDITOR_B = 1905;

SV::WorkWindow* MainWindow()
{
    return SV::Application::GetAppWindow();
}

} // namespace

XDocWin::XDocWin(XDocument* document, XData& data)
    : SV::MDIWindow(MainWindow(), DOCWIN_STYLE), m_document(document), m_data(&data)
{
    InitWindow(SV::String(), true);
}

XDocWin::XDocWin(XDocument* document, XData& data, const SV::String& name)
    : SV::MDIWindow(MainWindow(), DOCWIN_STYLE), m_document(document), m_data(&data)
{
    InitWindow(name, true);
}

XDocWin::XDocWin(XDocument* document, XData& data, const SV::ResId&)
    : SV::MDIWindow(MainWindow(), DOCWIN_STYLE), m_document(document), m_data(&data)
{
    SetCaption();
}

void XDocWin::InitWindow(const SV::String& name, bool withIcon)
{
    m_name = name;
    // An empty name falls back to the document's string resource, numbered 3030 plus the
    // document's id offset: an offset of 200 reads string 3230.
    if (m_name.IsEmpty() && m_document &&
        m_document->IsResAvailable(SV::RSC_STRING, RES_WINDOW_NAME))
        m_name = SV::String(m_document->GetResManager()
                                ->GetString(uint16_t(RES_WINDOW_NAME + m_document->GetIdOffset()))
                                .c_str());
    SetCaption();
    if (withIcon && m_document && m_document->IsResAvailable(SV::RSC_ICON, RES_ICON)) {
        // The current resource manager is global state. The document's own is made current only
        // while the icon loads, then the previous one is put back so that later lookups elsewhere
        // are not redirected.
        SV::ResMgr* previous = m_document->SetResManager();
        SetIcon(SV::Bitmap(m_document->MakeResId(RES_ICON).SetRT(SV::RSC_ICON)));
        SV::Resource::SetResManager(previous);
    }
}

XDocWin::~XDocWin()
{
    if (m_editor) {
        XEditor* editor = m_editor;
        // Cleared first so that an editor which checks GetXEditor, as ClickEditor does, finds
        // itself already detached and does not call SetXEditor on a window being destroyed.
        m_editor = nullptr;
        editor->End(false);
    }
    Hide();
    if (m_document && m_document->GetActiveDocWin() == this)
        m_document->ActivateXDoc(nullptr, nullptr);
    if (XApp* app = XApp::Get()) app->CheckAppMenu();
}

void XDocWin::CloseDoc(XData*)
{
    // Ending the editor before the delete lets its calls into the window still reach overrides in
    // derived classes; inside this class's destructor they no longer would.
    EndOverlayEdit(false);
    delete this;
}

SV::String XDocWin::DefaultPosWindowString()
{
    if (IsMaster()) return SV::String();
    SV::T_SIZE<short> size(0, 0);
    if (XApp* app = XApp::Get())
        if (XAppWin* main = app->GetAppWin()) size = main->GetMaxChildSize();
    const int w = size.Width();
    const int h = size.Height();
    // For a child area of 1200 by 900 the four numbers are 0, 300, 1200 and 601. Without a main
    // window the size stays 0 by 0 and they become 0, 0, 0 and 1.
    XWindowPos position(0, int16_t(h / 3), int16_t(w), int16_t(2 * h / 3 + 1), true, false, false,
                        0);
    return position.GetString();
}

unsigned short XDocWin::EditCodeOfKey(const SV::KeyCode& code)
{
    // The full code includes the modifiers, so Delete alone gives 6 but Shift+Delete gives 3. Keys
    // not matched here are tried by their function below, which is the only way to reach undo.
    switch (code.GetFullCode()) {
    case SV::KEY_DELETE:
        return 6;
    case SV::KEY_SHIFT | SV::KEY_INSERT:
        return 5;
    case SV::KEY_SHIFT | SV::KEY_DELETE:
        return 3;
    case SV::KEY_MOD1 | SV::KEY_A:
        return 7;
    case SV::KEY_MOD1 | SV::KEY_INSERT:
        return 4;
    default:
        break;
    }
    switch (code.GetFunction()) {
    case SV::KEYFUNC_CUT:
        return 3;
    case SV::KEYFUNC_COPY:
        return 4;
    case SV::KEYFUNC_PASTE:
        return 5;
    case SV::KEYFUNC_UNDO:
        return 1;
    case SV::KEYFUNC_DELETE:
        return 6;
    default:
        return 0;
    }
}

void XDocWin::KeyInput(const SV::KeyEvent& event)
{
    m_keyCode = event.GetKeyCode();
    if (unsigned short code = EditCodeOfKey(m_keyCode))
        m_edit.EditCmd(this, code, m_data);
    else
        m_key.KeyInput(this, event, m_data);
    // The base class gets the event in both cases, even after an edit command was recognised.
    SV::MDIWindow::KeyInput(event);
}

void XDocWin::Resize()
{
    SV::MDIWindow::Resize();
    SetCaption();
}

void XDocWin::Activate()
{
    // Activations that are not MDI ones leave the flag, the document's active window and the tool
    // box as they are.
    if (!IsMDIActivate()) return;
    m_active = true;
    if (m_document) m_document->ActivateXDoc(this, m_data);
    UpdateEditorToolItems();
}

void XDocWin::Deactivate()
{
    if (!IsMDIActivate()) return;
    m_active = false;
    if (m_document) m_document->ActivateXDoc(nullptr, nullptr);
}

bool XDocWin::Close()
{
    return m_data && m_data->Close(this);
}

void XDocWin::SetCaption()
{
    SV::String caption;
    // Estimates how many characters of the file name fit. With a width of 690, a name 100 pixels
    // wide and an X of 10 pixels, 500 pixels remain, so 50 characters. The lower limits of 1
    // prevent a division by zero and a negative count in narrow windows.
    int available = GetSizePixel().Width() - 90;
    if (!IsMaster() && !IsMinimized() && !m_name.IsEmpty()) {
        uint16_t colon = m_name.Search(':');
        // Only the part before the first colon is shown: "Plot:2" becomes "Plot: " in front of the
        // file name.
        caption = colon == SV::STRING_NOTFOUND ? m_name : m_name.Copy(0, colon);
        caption += ": ";
        available -= GetTextWidth(m_name);
    }
    int charWidth = std::max<int>(1, GetTextWidth(SV::String("X")));
    int chars = std::max(1, available / charWidth);
    if (m_data)
        caption += SV::DirEntry(m_data->GetFullName())
                       .GetFull(SV::FSYS_STYLE_HOST, false, uint16_t(std::min(chars, 0xFFFF)));
    SetText(caption);
}

void XDocWin::ChangeName(const SV::String& name)
{
    m_name = name;
    SetCaption();
}

bool XDocWin::IsMaster() const
{
    return m_data && m_data->GetMasterId() == m_xid;
}

void XDocWin::SetXEditor(XEditor* editor)
{
    // Whether the status bar shows the hint of the editor that goes. What
    // the editing said meanwhile (why a contour holds one pixel) stays
    // until the next action; only the hint beside it goes.
    const SV::String oldHint = m_editor && m_editor != editor ? m_editor->GetHint() : SV::String();
    const XApp* current = XApp::Get();
    // Worked out before the old editor ends, because End may destroy it; oldHint is a copy for the
    // same reason.
    const bool said =
        current && !current->GetStatusText().IsEmpty() && !current->GetStatusText().Equals(oldHint);
    const bool hinted = !oldHint.IsEmpty();
    if (m_editor && m_editor != editor) {
        XEditor* old = m_editor;
        m_editor = nullptr;
        old->End(false);
    }
    m_editor = editor;
    // A new editor does not get the handlers cleared for it, so it has to install its own, as
    // ClickEditor::Start does after this call.
    if (!m_editor) ClearOverlayHandler();
    m_doubleClickEnd.window = this;
    m_mouse.ChangeDoubleClick(m_editor && m_editor->EndsOnDoubleClick()
                                  ? LINK(&m_doubleClickEnd, DoubleClickEnd, Hdl)
                                  : SV::Link());
    // Nothing else on the screen says how the editing ends.
    if (XApp* app = XApp::Get()) {
        const SV::String hint = m_editor ? m_editor->GetHint() : SV::String();
        if (!hint.IsEmpty())
            app->SetStatusText(hint);
        else if (hinted)
            app->SetStatusText(said ? SV::String(app->GetStatusText()) : hint);
    }
    UpdateEditorToolItems();
}

int32_t XDocWin::DoubleClickEnd::Hdl(XMouse*)
{
    // The event counts as handled only if an editor was there and its End agreed.
    return window && window->m_editor && window->m_editor->End(true) ? 1 : 0;
}

void XDocWin::EndOverlayEdit(bool keep)
{
    // m_editor is not reset here; the editor's End has to unregister itself through
    // SetXEditor(nullptr).
    if (m_editor) m_editor->End(keep);
}

void XDocWin::ClearOverlayHandler()
{
    m_mouse.ChangeOverlayMouse(XMouseAction());
    m_edit.ChangeOverlayEdit(XEditAction(), SV::Link());
    m_key.ChangeOverlayKey(XKeyAction());
    m_mouse.UnlinkDraging();
}

void XDocWin::UpdateEditorToolItems()
{
    XApp* app = XApp::Get();
    XToolBox* box = app ? app->GetMouseToolBox() : nullptr;
    if (!box) return;
    const unsigned short mode = app->GetMouseMode();
    if (m_editor) {
        const unsigned short id = m_editor->GetMouseId();
        for (unsigned short item : {MOUSE_EDITOR_A, MOUSE_EDITOR_B})
            if (item != id) box->EnableItem(item, false);
        // The current mode belongs to the other editor item. With editor id 1904 and mode 1905,
        // item 1905 is disabled and unchecked and the plain item is checked instead; the return
        // keeps the last line from checking 1905 again.
        if ((mode == MOUSE_EDITOR_A || mode == MOUSE_EDITOR_B) && mode != id) {
            box->CheckItem(mode, false);
            box->CheckItem(MOUSE_PLAIN, true);
            return;
        }
        if (mode == id) box->CheckItem(MOUSE_PLAIN, false);
    } else {
        // Both items are unchecked before the last line checks the current mode, which may be one
        // of them.
        for (unsigned short item : {MOUSE_EDITOR_A, MOUSE_EDITOR_B}) {
            box->EnableItem(item, true);
            box->CheckItem(item, false);
        }
    }
    box->CheckItem(mode, true);
}

SV::ResMgr* XDocWin::SetResManager()
{
    // Without a document nothing is switched and the current manager is returned, so a caller can
    // restore the result either way.
    return m_document ? m_document->SetResManager() : SV::Resource::GetResManager();
}

bool XDocWin::IsResAvailable(short type, unsigned short id) const
{
    return m_document && m_document->IsResAvailable(type, id);
}

void XDocWin::SetKeyFocus()
{
    GrabFocus();
}
