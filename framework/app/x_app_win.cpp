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
    const SV::ResMgr* mgr = SV::ResId(id).GetManager();
    return mgr && mgr->IsAvailable(type, id);
}

} // namespace

XAppWin::XAppWin() : SV::WorkWindow(nullptr, APPWIN_STYLE), app_(XApp::Get())
{
    // The strip of tool boxes in the 3D face colour; the document area is
    // the MDI workspace from the start.
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
    ImplGetMdiArea();
    statusBar_ = new SV::StatusBar(this);
    mainBox_ = new XToolBox(this, SV::ResId(RID_MAIN_BOX));
    mouseBox_ = new XToolBox(this, SV::ResId(RID_MOUSE_BOX));
    previewBox_ = new PreviewToolBox(this, SV::ResId(RID_PREVIEW_BOX));
    evaluationBox_ = new EvaluationToolBox(this, SV::ResId(RID_EVALUATION_BOX));
    hiddenBox_ = new XToolBox(this, SV::ResId(RID_MOUSE_ITEMS));
    hiddenBox_->Hide();
    if (IsAvailable(SV::RSC_ICON, RID_ICON)) {
        icon_ = SV::Bitmap(SV::ResId(RID_ICON, SV::RSC_ICON, nullptr));
        SetIcon(icon_);
    }
    SetText(XVersion::SoftwareTitle());
    SetMinOutputSizePixel(SV::T_SIZE<short>(400, 200));
    // Until a stored place is restored: most of the work area, so that the
    // tool boxes, a document and the control column fit side by side.
    const SV::T_RECTANGLE<short> desk = GetDesktopRectPixel();
    if (desk.GetWidth() > 0 && desk.GetHeight() > 0) {
        const short w = std::max<short>(400, short(desk.GetWidth() * 9 / 10));
        const short h = std::max<short>(300, short(desk.GetHeight() * 9 / 10));
        SetPosSizePixel(SV::T_POINT<short>(short(desk.Left() + (desk.GetWidth() - w) / 2),
                                           short(desk.Top() + (desk.GetHeight() - h) / 2)),
                        SV::T_SIZE<short>(w, h));
    }
    if (app_) app_->SetStatus(statusBar_);
    statusBar_->Show();

    if (app_) {
        app_->SetBoxHdl(mainBox_);
        mainBox_->ChangeSelectHdl(LINK(app_, XApp, AppSelectHdl));
    }
    mainBox_->Show();

    if (app_) {
        mouseBox_->ChangeSelectHdl(LINK(app_, XApp, MouseSelectHdl));
        mouseBox_->ChangeOptionHdl(LINK(app_, XApp, MouseOptionHdl));
        app_->SetBoxHdl(mouseBox_);
    }
    mouseBox_->CopyItems(*hiddenBox_);
    mouseBox_->Disable();
    mouseBox_->Show();

    if (IsAvailable(SV::RSC_TOOLBOX, RID_DISPLAY_BOX)) {
        displayBox_ = new XToolBox(this, SV::ResId(RID_DISPLAY_BOX));
        if (app_) {
            app_->SetBoxHdl(displayBox_);
            displayBox_->ChangeSelectHdl(LINK(app_, XApp, DisplayToolSelectHdl));
        }
        SV::T_SIZE<short> size = displayBox_->CalcWindowSizePixel();
        size.Width() = static_cast<short>(size.Width() + 10);
        displayBox_->SetSizePixel(size);
        displayBox_->Show();
    }

    if (XToolBox* box = evaluationBox_->GetToolBox(); box && app_) {
        app_->SetBoxHdl(box);
        box->ChangeSelectHdl(LINK(app_, XApp, CtlSelectHdl));
        box->ChangeOptionHdl(LINK(app_, XApp, CtlOptionHdl));
    }
    if (SV::PushButton* button = evaluationBox_->GetPushButton(); button && app_)
        button->ChangeClickHdl(LINK(app_, XApp, ClickStudyHdl));
    evaluationBox_->Show();
    previewBox_->Hide();

    boxHeight_ = mainBox_->CalcWindowSizePixel().Height();
    barHeight_ = statusBar_->CalcWindowSizePixel().Height();
    EnableDrop(true);
    if (app_) {
        app_->SetAppWin(this);
        app_->SetToolBoxes(mainBox_, mouseBox_, hiddenBox_, evaluationBox_->GetToolBox());
    }
    Resize();
}

XAppWin::~XAppWin()
{
    if (app_) {
        app_->SetToolBoxes(nullptr, nullptr, nullptr, nullptr);
        if (app_->GetStatusBar() == statusBar_) app_->SetStatus(nullptr);
        if (app_->GetAppWin() == this) app_->SetAppWin(nullptr);
    }
    delete displayBox_;
    delete hiddenBox_;
    delete evaluationBox_;
    delete previewBox_;
    delete mouseBox_;
    delete mainBox_;
    delete statusBar_;
}

bool XAppWin::IsStatusVisible() const
{
    return statusBar_ && statusBar_->IsVisible();
}

SV::T_SIZE<short> XAppWin::GetMaxChildSize() const
{
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    short height = static_cast<short>(out.Height() - boxHeight_);
    if (IsStatusVisible()) height = static_cast<short>(height - barHeight_);
    const short controlWidth = control_ ? control_->GetWidth() : NO_CONTROL_WIDTH;
    return SV::T_SIZE<short>(static_cast<short>(out.Width() - controlWidth), height);
}

SV::T_RECTANGLE<short> XAppWin::GetMDIRect() const
{
    const SV::T_SIZE<short> size = GetMaxChildSize();
    return SV::T_RECTANGLE<short>(0, 0, static_cast<short>(size.Width() - 1),
                                  static_cast<short>(size.Height() - 1));
}

void XAppWin::SetControl(XControl* control)
{
    control_ = control;
    controlWidth_ = control ? DEFAULT_CONTROL_WIDTH : 0;
}

void XAppWin::ShowControl(XControl* control, bool show)
{
    if (control) {
        control_ = control;
        if (show) {
            controlWidth_ = control->GetWidth();
            SetControlPos(control, IsStatusVisible());
            control->Show();
        } else {
            control->Hide();
            controlWidth_ = 0;
        }
    } else {
        control_ = nullptr;
        controlWidth_ = 0;
    }
    Resize();
}

void XAppWin::SetControlPos(XControl* control, bool statusVisible)
{
    if (!control) return;
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    short height = static_cast<short>(out.Height() + 1 - boxHeight_);
    if (statusVisible) height = static_cast<short>(height - barHeight_);
    control->SetPosSizePixel(
        SV::T_POINT<short>(static_cast<short>(out.Width() - controlWidth_), boxHeight_),
        SV::T_SIZE<short>(controlWidth_, height));
}

void XAppWin::SetPreviewWindow(SV::Window* window)
{
    previewWindow_ = window;
    Resize();
}

void XAppWin::Resize()
{
    if (!mainBox_ || !statusBar_) return; // during construction
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    const short w = out.Width();
    const short h = out.Height();
    const short c = static_cast<short>(mainBox_->CalcWindowSizePixel().Width() + 22);
    const bool status = IsStatusVisible();
    const short statusHeight = status ? barHeight_ : 0;

    // 1. The control area at the right edge.
    const bool controlShown = control_ && control_->IsVisible();
    if (controlShown)
        control_->SetPosSizePixel(
            SV::T_POINT<short>(static_cast<short>(w - controlWidth_), boxHeight_),
            SV::T_SIZE<short>(controlWidth_, static_cast<short>(h - boxHeight_ - statusHeight)));

    // 2. Main tool box and status bar.
    mainBox_->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(c, boxHeight_));
    statusBar_->SetPosSizePixel(SV::T_POINT<short>(0, static_cast<short>(h - barHeight_)),
                                SV::T_SIZE<short>(w, barHeight_));

    if (previewWindow_) {
        // 3. The preview replaces the tool boxes and fills the document area.
        evaluationBox_->Hide();
        mouseBox_->Hide();
        if (displayBox_) displayBox_->Hide();
        previewBox_->SetPosSizePixel(SV::T_POINT<short>(c, 0),
                                     SV::T_SIZE<short>(std::max<short>(200, w - c), boxHeight_));
        previewBox_->Show();
        previewWindow_->SetPosSizePixel(
            SV::T_POINT<short>(0, static_cast<short>(boxHeight_ + 1)),
            SV::T_SIZE<short>(static_cast<short>(w - controlWidth_),
                              static_cast<short>(h - boxHeight_ - statusHeight - 1)));
    } else {
        // 4. Mouse, display and evaluation tool boxes beside the main box.
        SV::PushButton* studyButton = evaluationBox_->GetPushButton();
        const short e = studyButton && studyButton->IsVisible() ? 286 : 186;
        const short f = displayBox_
                            ? static_cast<short>(mouseBox_->CalcWindowSizePixel().Width() + 20)
                            : static_cast<short>(w - e - c);
        const short mouseWidth = std::min<short>(static_cast<short>(w - e - c), f);
        previewBox_->Hide();
        bool mouseShown = false;
        if (displayBox_ || w - c - e >= 0) {
            mouseBox_->SetPosSizePixel(SV::T_POINT<short>(c, 0),
                                       SV::T_SIZE<short>(mouseWidth, boxHeight_));
            mouseBox_->Show();
            mouseShown = true;
        } else {
            mouseBox_->Hide();
        }
        if (displayBox_) {
            const short x =
                mouseShown ? static_cast<short>(c + mouseBox_->GetSizePixel().Width()) : c;
            displayBox_->SetPosSizePixel(
                SV::T_POINT<short>(x, 0),
                SV::T_SIZE<short>(static_cast<short>(w - mouseWidth - e - c), boxHeight_));
            displayBox_->Show();
        }
        evaluationBox_->SetPosSizePixel(SV::T_POINT<short>(std::max<short>(200, w - e), 0),
                                        SV::T_SIZE<short>(e, boxHeight_));
        evaluationBox_->Show();
    }
    // 5.
    mainBox_->Show();

    // The document windows live between the tool boxes, the status bar
    // and the control area.
    SetMDIBorderPixel(0, boxHeight_, controlShown ? controlWidth_ : 0, statusHeight);
}

bool XAppWin::Close()
{
    if (app_ && !app_->CloseAll()) return false;
    if (app_) app_->AcquireXCtl(0);
    return SV::WorkWindow::Close();
}

bool XAppWin::QueryDrop(const SV::DropEvent& event)
{
    return event.HasFormat(SV::FORMAT_FILE);
}

bool XAppWin::Drop(const SV::DropEvent& event)
{
    if (!app_) return false;
    bool handedOver = false;
    for (uint16_t i = 0; i < event.GetItemCount(); ++i) {
        if (!event.HasItemFormat(i, SV::FORMAT_FILE)) continue;
        const SV::String file = event.GetFile(i);
        // The interface is held for the call: a module may be unloaded while
        // the file opens.
        SmartLoadableFromLibrary<OpenSaveXDataInterface> iface = app_->GetOpenSaveXDataInterface();
        if (!iface) {
            // "Not processed": the error texts show nothing for it.
            XErrorMessage(XERR_NOTPROCESSED, file.GetStr());
            break;
        }
        iface->OpenOneFile(file, SV::String(), 515);
        handedOver = true;
    }
    app_->CheckAppMenu();
    return handedOver;
}

void XAppWin::MouseMove(const SV::MouseEvent&)
{
    if (!app_) return;
    app_->SetStatusItemText(STATUS_ITEM_POSITION, SV::String());
    app_->SetStatusItemText(STATUS_ITEM_VALUE, SV::String());
}
