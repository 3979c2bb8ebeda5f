/*
 * Builds the application's main window with its status bar and tool boxes, and keeps everything in
 * place around the MDI document area. The constructor creates the child windows, links their
 * handlers to the application object and registers them there; the destructor withdraws them
 * before deleting them. Showing a control or setting a preview window stores the new state and
 * then calls Resize, which works out the whole layout from the output size, the measured bar
 * heights and the control width. Closing is left to the application's consent, and dropped files
 * are passed on to its interface for opening.
 */
#include "framework/app/x_app_win.h"

#include "base/persist/xerror.h"
#include "base/version.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/print/preview_tool_box.h"
#include "framework/x_ids.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/exchange_format.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/status_bar.h"

#include <algorithm>

namespace {

// Style of the main window: an application window that can be sized,
// moved, minimised and maximised.
constexpr uint32_t APPWIN_STYLE = 1520;

// Status bar items cleared when the pointer moves over the window.

bool IsAvailable(uint16_t type, uint16_t id)
{
    // A missing resource manager counts like a missing resource, so the optional icon and display
    // box are simply left out.
    const SV::ResMgr* mgr = SV::ResId(id).GetManager();
    return mgr && mgr->IsAvailable(type, id);
}

} // namespace

// Handlers are connected only when there is an application object; without one the window is still
// built and laid out. The heights are measured after the boxes are filled, and the first layout
// comes last because it needs them.
XAppWin::XAppWin() : SV::WorkWindow(nullptr, APPWIN_STYLE), m_app(XApp::Get())
{
    // The strip of tool boxes in the 3D face colour; the document area is
    // the MDI workspace from the start.
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
    ImplGetMdiArea();
    m_statusBar = new SV::StatusBar(this);
    m_mainBox = new XToolBox(this, SV::ResId(RID_MAIN_BOX));
    m_mouseBox = new XToolBox(this, SV::ResId(RID_MOUSE_BOX));
    m_previewBox = new PreviewToolBox(this, SV::ResId(RID_PREVIEW_BOX));
    m_evaluationBox = new EvaluationToolBox(this, SV::ResId(RID_EVALUATION_BOX));
    // This box is never shown by this window. It supplies the items copied into the mouse box
    // below and is handed to the application as the template.
    m_hiddenBox = new XToolBox(this, SV::ResId(RID_MOUSE_ITEMS));
    m_hiddenBox->Hide();
    if (IsAvailable(SV::RSC_ICON, RID_ICON)) {
        m_icon = SV::Bitmap(SV::ResId(RID_ICON, SV::RSC_ICON, nullptr));
        SetIcon(m_icon);
    }
    SetText(XVersion::SoftwareTitle());
    SetMinOutputSizePixel(SV::T_SIZE<short>(400, 200));
    // Until a stored place is restored: most of the work area, so that the
    // tool boxes, a document and the control column fit side by side.
    const SV::T_RECTANGLE<short> desk = GetDesktopRectPixel();
    // Takes nine tenths of the work area and centres it: a width of 1920 gives 1728 with 96 left
    // at each side. The window does not start smaller than 400 by 300, and an empty desktop
    // rectangle leaves size and place alone.
    if (desk.GetWidth() > 0 && desk.GetHeight() > 0) {
        const short w = std::max<short>(400, short(desk.GetWidth() * 9 / 10));
        const short h = std::max<short>(300, short(desk.GetHeight() * 9 / 10));
        SetPosSizePixel(SV::T_POINT<short>(short(desk.Left() + (desk.GetWidth() - w) / 2),
                                           short(desk.Top() + (desk.GetHeight() - h) / 2)),
                        SV::T_SIZE<short>(w, h));
    }
    if (m_app) m_app->SetStatus(m_statusBar);
    m_statusBar->Show();

    if (m_app) {
        m_app->SetBoxHdl(m_mainBox);
        m_mainBox->ChangeSelectHdl(LINK(m_app, XApp, AppSelectHdl));
    }
    m_mainBox->Show();

    if (m_app) {
        m_mouseBox->ChangeSelectHdl(LINK(m_app, XApp, MouseSelectHdl));
        m_mouseBox->ChangeOptionHdl(LINK(m_app, XApp, MouseOptionHdl));
        m_app->SetBoxHdl(m_mouseBox);
    }
    m_mouseBox->CopyItems(*m_hiddenBox);
    m_mouseBox->Disable();
    m_mouseBox->Show();

    // The display box is optional. Without its resource none is created, and Resize then gives its
    // share of the row to the mouse box.
    if (IsAvailable(SV::RSC_TOOLBOX, RID_DISPLAY_BOX)) {
        m_displayBox = new XToolBox(this, SV::ResId(RID_DISPLAY_BOX));
        if (m_app) {
            m_app->SetBoxHdl(m_displayBox);
            m_displayBox->ChangeSelectHdl(LINK(m_app, XApp, DisplayToolSelectHdl));
        }
        SV::T_SIZE<short> size = m_displayBox->CalcWindowSizePixel();
        size.Width() = static_cast<short>(size.Width() + 10);
        m_displayBox->SetSizePixel(size);
        m_displayBox->Show();
    }

    // The evaluation box is made of an inner tool box and a study button. Each is tested by
    // itself, as either may be absent.
    if (XToolBox* box = m_evaluationBox->GetToolBox(); box && m_app) {
        m_app->SetBoxHdl(box);
        box->ChangeSelectHdl(LINK(m_app, XApp, CtlSelectHdl));
        box->ChangeOptionHdl(LINK(m_app, XApp, CtlOptionHdl));
    }
    if (SV::PushButton* button = m_evaluationBox->GetPushButton(); button && m_app)
        button->ChangeClickHdl(LINK(m_app, XApp, ClickStudyHdl));
    m_evaluationBox->Show();
    m_previewBox->Hide();

    // Measured once and used by all later layout, so a tool box or status bar whose height changes
    // afterwards would need these values renewed.
    m_boxHeight = m_mainBox->CalcWindowSizePixel().Height();
    m_barHeight = m_statusBar->CalcWindowSizePixel().Height();
    EnableDrop(true);
    // The boxes are handed over only now that all of them exist, because the application may use
    // them from this point on.
    if (m_app) {
        m_app->SetAppWin(this);
        m_app->SetToolBoxes(m_mainBox, m_mouseBox, m_hiddenBox, m_evaluationBox->GetToolBox());
    }
    Resize();
}

// The application must let go of the boxes before they are deleted, or it would keep pointers to
// freed windows. The status bar and the window are withdrawn only if they are still the registered
// ones, so a successor's registration is kept.
XAppWin::~XAppWin()
{
    if (m_app) {
        m_app->SetToolBoxes(nullptr, nullptr, nullptr, nullptr);
        if (m_app->GetStatusBar() == m_statusBar) m_app->SetStatus(nullptr);
        if (m_app->GetAppWin() == this) m_app->SetAppWin(nullptr);
    }
    delete m_displayBox;
    delete m_hiddenBox;
    delete m_evaluationBox;
    delete m_previewBox;
    delete m_mouseBox;
    delete m_mainBox;
    delete m_statusBar;
}

bool XAppWin::IsStatusVisible() const
{
    return m_statusBar && m_statusBar->IsVisible();
}

// Room for a document window beside the control and between the bars. With an output height of
// 800, a tool box height of 40 and a visible status bar of 20, 740 remain. Without a control,
// NO_CONTROL_WIDTH is still taken off the width.
SV::T_SIZE<short> XAppWin::GetMaxChildSize() const
{
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    short height = static_cast<short>(out.Height() - m_boxHeight);
    if (IsStatusVisible()) height = static_cast<short>(height - m_barHeight);
    const short controlWidth = m_control ? m_control->GetWidth() : NO_CONTROL_WIDTH;
    return SV::T_SIZE<short>(static_cast<short>(out.Width() - controlWidth), height);
}

SV::T_RECTANGLE<short> XAppWin::GetMDIRect() const
{
    const SV::T_SIZE<short> size = GetMaxChildSize();
    // The corners are inclusive, hence the minus one: a size of 1000 by 700 gives 0, 0 to 999,
    // 699.
    return SV::T_RECTANGLE<short>(0, 0, static_cast<short>(size.Width() - 1),
                                  static_cast<short>(size.Height() - 1));
}

// Only stores the control and its width; nothing is moved or shown until the next layout. Null
// sets the width to 0.
void XAppWin::SetControl(XControl* control)
{
    m_control = control;
    // A control whose panels are wider than the default keeps its width.
    m_controlWidth = control ? std::max(DEFAULT_CONTROL_WIDTH, control->GetWidth()) : 0;
}

// Hiding keeps the control in m_control but sets the width to 0, so that the documents get its
// space; passing null forgets it altogether. Either way the closing Resize moves the document
// border.
void XAppWin::ShowControl(XControl* control, bool show)
{
    if (control) {
        m_control = control;
        if (show) {
            // Must be set before SetControlPos, which works out both the position and the size
            // from it.
            m_controlWidth = control->GetWidth();
            SetControlPos(control, IsStatusVisible());
            control->Show();
        } else {
            control->Hide();
            m_controlWidth = 0;
        }
    } else {
        m_control = nullptr;
        m_controlWidth = 0;
    }
    Resize();
}

// Aligns the control with the right edge: at an output width of 1200 and a control width of 200 it
// starts at 1000, just below the tool boxes.
void XAppWin::SetControlPos(XControl* control, bool statusVisible)
{
    if (!control) return;
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    short height = static_cast<short>(out.Height() + 1 - m_boxHeight);
    if (statusVisible) height = static_cast<short>(height - m_barHeight);
    control->SetPosSizePixel(
        SV::T_POINT<short>(static_cast<short>(out.Width() - m_controlWidth), m_boxHeight),
        SV::T_SIZE<short>(m_controlWidth, height));
}

// Null ends the preview, and Resize then brings the normal tool boxes back. The window is not
// owned here, so it must be withdrawn before it is destroyed.
void XAppWin::SetPreviewWindow(SV::Window* window)
{
    m_previewWindow = window;
    Resize();
}

// The one place where the layout is decided. It runs on each change of size, control or preview,
// and so sets the visibility of the boxes as well as their places.
void XAppWin::Resize()
{
    if (!m_mainBox || !m_statusBar) return; // during construction
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    const short w = out.Width();
    const short h = out.Height();
    // The main box gets 22 pixels more than it asks for; c is also where the next box in the row
    // begins.
    const short c = static_cast<short>(m_mainBox->CalcWindowSizePixel().Width() + 22);
    const bool status = IsStatusVisible();
    // A hidden status bar counts as 0, which gives its strip to the control and the documents.
    const short statusHeight = status ? m_barHeight : 0;

    // 1. The control area at the right edge.
    const bool controlShown = m_control && m_control->IsVisible();
    if (controlShown)
        m_control->SetPosSizePixel(
            SV::T_POINT<short>(static_cast<short>(w - m_controlWidth), m_boxHeight),
            SV::T_SIZE<short>(m_controlWidth, static_cast<short>(h - m_boxHeight - statusHeight)));

    // 2. Main tool box and status bar.
    m_mainBox->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(c, m_boxHeight));
    m_statusBar->SetPosSizePixel(SV::T_POINT<short>(0, static_cast<short>(h - m_barHeight)),
                                 SV::T_SIZE<short>(w, m_barHeight));

    if (m_previewWindow) {
        // 3. The preview replaces the tool boxes and fills the document area.
        m_evaluationBox->Hide();
        m_mouseBox->Hide();
        if (m_displayBox) m_displayBox->Hide();
        // The preview tool box keeps a width of at least 200, even if it then reaches beyond the
        // window's right edge.
        m_previewBox->SetPosSizePixel(SV::T_POINT<short>(c, 0),
                                      SV::T_SIZE<short>(std::max<short>(200, w - c), m_boxHeight));
        m_previewBox->Show();
        // One pixel is left free under the tool boxes, and the height is one less to match. With h
        // 800, a box height of 40 and a status bar of 20, the window starts at 41, is 739 high and
        // ends at 780, where the bar begins.
        m_previewWindow->SetPosSizePixel(
            SV::T_POINT<short>(0, static_cast<short>(m_boxHeight + 1)),
            SV::T_SIZE<short>(static_cast<short>(w - m_controlWidth),
                              static_cast<short>(h - m_boxHeight - statusHeight - 1)));
    } else {
        // 4. Mouse, display and evaluation tool boxes beside the main box.
        SV::PushButton* studyButton = m_evaluationBox->GetPushButton();
        // The evaluation box also widens to the controls of the study, as
        // far as the row leaves room, so that none of them is cut off at
        // the right edge; never narrower than its own width.
        const short base = studyButton && studyButton->IsVisible() ? 286 : 186;
        // With w 1000, c 400 and a base of 186, at most 400 are on offer, as 200 are left for the
        // other boxes. A needed width of 300 is granted, 500 is cut to 400, and 100 is raised to
        // 186.
        const short e = std::max<short>(
            base, std::min<short>(m_evaluationBox->GetNeededWidth(),
                                  static_cast<short>(std::max(int(base), w - c - 200))));
        // Without a display box the mouse box takes all the rest of the row; with one it takes its
        // own width plus 20.
        const short f = m_displayBox
                            ? static_cast<short>(m_mouseBox->CalcWindowSizePixel().Width() + 20)
                            : static_cast<short>(w - e - c);
        // Limited to what is left: with w 1000, c 400 and e 300, a mouse box of 150 gets 170, and
        // the remaining 130 go to the display box.
        const short mouseWidth = std::min<short>(static_cast<short>(w - e - c), f);
        m_previewBox->Hide();
        bool mouseShown = false;
        // The mouse box is hidden only if there is no display box and the main and evaluation
        // boxes already need more than the whole row.
        if (m_displayBox || w - c - e >= 0) {
            m_mouseBox->SetPosSizePixel(SV::T_POINT<short>(c, 0),
                                        SV::T_SIZE<short>(mouseWidth, m_boxHeight));
            m_mouseBox->Show();
            mouseShown = true;
        } else {
            m_mouseBox->Hide();
        }
        if (m_displayBox) {
            const short x =
                mouseShown ? static_cast<short>(c + m_mouseBox->GetSizePixel().Width()) : c;
            m_displayBox->SetPosSizePixel(
                SV::T_POINT<short>(x, 0),
                SV::T_SIZE<short>(static_cast<short>(w - mouseWidth - e - c), m_boxHeight));
            m_displayBox->Show();
        }
        // Normally flush with the right edge, at 700 for w 1000 and e 300. In a narrow window the
        // box does not start left of 200.
        m_evaluationBox->SetPosSizePixel(SV::T_POINT<short>(std::max<short>(200, w - e), 0),
                                         SV::T_SIZE<short>(e, m_boxHeight));
        m_evaluationBox->Show();
    }
    // 5.
    m_mainBox->Show();

    // The document windows live between the tool boxes, the status bar
    // and the control area.
    SetMDIBorderPixel(0, m_boxHeight, controlShown ? m_controlWidth : 0, statusHeight);
}

// CloseAll may refuse, and then the window stays open with its control untouched. Only after it
// agrees is control 0 acquired and the window itself closed.
bool XAppWin::Close()
{
    if (m_app && !m_app->CloseAll()) return false;
    if (m_app) m_app->AcquireXCtl(0);
    return SV::WorkWindow::Close();
}

bool XAppWin::QueryDrop(const SV::DropEvent& event)
{
    return event.HasFormat(SV::FORMAT_FILE);
}

// Opens the dropped files one by one and skips items that are not files. The result is true once a
// file has been handed over, whether or not it could be opened.
bool XAppWin::Drop(const SV::DropEvent& event)
{
    if (!m_app) return false;
    bool handedOver = false;
    for (uint16_t i = 0; i < event.GetItemCount(); ++i) {
        if (!event.HasItemFormat(i, SV::FORMAT_FILE)) continue;
        const SV::String file = event.GetFile(i);
        // The interface is held for the call: a module may be unloaded while
        // the file opens.
        SmartLoadableFromLibrary<OpenSaveXDataInterface> iface = m_app->GetOpenSaveXDataInterface();
        if (!iface) {
            // "Not processed": the error texts show nothing for it.
            XErrorMessage(XERR_NOTPROCESSED, file.GetStr());
            // Ends the loop at the first file without an interface, so the error is raised once
            // and not again for each file left.
            break;
        }
        iface->OpenOneFile(file, SV::String(), 515);
        handedOver = true;
    }
    // Runs after a break as well, since files opened earlier in the loop may have changed what the
    // menus should offer.
    m_app->CheckAppMenu();
    return handedOver;
}

// Empties both items, as the last position and value would otherwise stay in the status bar while
// the pointer is over the main window itself.
void XAppWin::MouseMove(const SV::MouseEvent&)
{
    if (!m_app) return;
    m_app->SetStatusItemText(STATUS_ITEM_POSITION, SV::String());
    m_app->SetStatusItemText(STATUS_ITEM_VALUE, SV::String());
}
