#include "framework/print/preview_doc.h"

#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/print/preview_tool_box.h"
#include "framework/print/print_dialogs.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_palette.h"
#include "gui/x_pointer.h"
#include "gui/x_printer.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <cstdint>

namespace {

// The title of the preview window starts with this string resource.
constexpr uint16_t kPreviewTitleString = 1003;
// Config id that stands for the page settings of an evaluation.
constexpr short kPageConfigId = 150;
// Zoomed pages are shown at this resolution.
constexpr int32_t kZoomDpi = 150;

SV::Printer* AppPrinter(XApp* app)
{
    XPrinter* printer = app ? app->GetPrinterA() : nullptr;
    return printer ? printer->GetPrinterA() : nullptr;
}

PreviewDocData* PagePart(const XData& data)
{
    return dynamic_cast<PreviewDocData*>(data.GetDocData(PREVIEW_XID));
}

SV::String EvaluationName(const XData& data)
{
    return data.GetFullName().IsEmpty() ? data.GetName() : data.GetFullName();
}

PreviewToolBox* AppPreviewBox(XApp* app)
{
    XAppWin* win = app ? app->GetAppWin() : nullptr;
    return win ? win->GetPreviewBox() : nullptr;
}

int32_t RoundDiv(int64_t num, int64_t den)
{
    if (den == 0) return 0;
    return static_cast<int32_t>((2 * num + den) / (2 * den));
}

XAppExtension* CreateForApp(XApp& app)
{
    auto* doc = new PreviewDoc;
    // The preview's resources are the program's own.
    SV::ResMgr* previous = app.SetResManager();
    SV::ResMgr* appMgr = SV::Resource::GetResManager();
    SV::Resource::SetResManager(previous);
    if (appMgr) doc->ChangeResManager(appMgr->GetName().c_str());
    return doc;
}

void CloseForApp(XAppExtension* extension)
{
    if (auto* doc = dynamic_cast<PreviewDoc*>(extension)) doc->CloseDoc();
}

// The application links the name "Preview" through these hooks.
const bool kHooksInstalled = [] {
    XApp::SetPreviewHooks(&CreateForApp, &CloseForApp);
    return true;
}();

} // namespace

XAppExtension* CreatePreviewDoc()
{
    XApp* app = XApp::Get();
    return app ? CreateForApp(*app) : new PreviewDoc;
}

// ---- PreviewDoc ----

PreviewDoc::PreviewDoc()
    : XDocument(DynamicLibrary(), nullptr, PREVIEW_DOC_NAME, 0),
      defaults_(this, PREVIEW_XID, nullptr, nullptr)
{
    (void)kHooksInstalled;
    SetName(SV::String(PREVIEW_DOC_NAME));
    SetFlags(PREVIEW_DOC_FLAG, true);
}

PreviewDoc::~PreviewDoc()
{
    CloseDoc();
}

SV::String PreviewDoc::ReadPageKey(const SV::String& key, const SV::String& def) const
{
    return ReadKey(key, def);
}

void PreviewDoc::WritePageKey(const SV::String& key, const SV::String& value)
{
    WriteKey(key, value);
}

XDocData* PreviewDoc::NewDocData(short xid, XData* data)
{
    if (xid != PREVIEW_XID) return nullptr;
    return new PreviewDocData(this, PREVIEW_XID, data, AppPrinter(XApp::Get()));
}

void PreviewDoc::CreateXDocument()
{
    defaults_.ReadSettings(*this, SV::String("Doc"));
}

void PreviewDoc::DestroyXDocument()
{
    defaults_.WriteSettings(*this, SV::String("Doc"));
}

void PreviewDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    PreviewDocData* part = PagePart(data);
    if (!part) return;
    if (access == INITDATA_NEW) part->ReadSettings(*this, SV::String());
    part->SetDocName(EvaluationName(data));
    if (XApp* app = XApp::Get()) part->SetStudyName(app->GetStudyName(true));
}

void PreviewDoc::InitData(PreviewDocData* data, short configId)
{
    if (data && (configId == -1 || configId == kPageConfigId))
        data->ReadSettings(*this, SV::String());
}

void PreviewDoc::LoadConfig(XData& data, short configId)
{
    if (configId == -1) defaults_.ReadSettings(*this, SV::String("Doc"));
    if (configId == -1 || configId == kPageConfigId)
        if (PreviewDocData* part = PagePart(data)) part->ReadSettings(*this, SV::String());
}

void PreviewDoc::SaveConfig(const XData& data, short configId)
{
    if (configId == -1) defaults_.WriteSettings(*this, SV::String("Doc"));
    if (configId == -1 || configId == kPageConfigId)
        if (PreviewDocData* part = PagePart(data)) part->WriteSettings(*this, SV::String());
}

DlgPanelWindow* PreviewDoc::CreatePanelWindow(SV::Window* parent, short ownerId,
                                              unsigned short panelId)
{
    if (ownerId != PREVIEW_XID) return nullptr;
    switch (panelId) {
    case RID_PANEL_PAGE_SETUP:
        return new PagePrintSetup(parent, MakeResId(RID_PANEL_PAGE_SETUP), false);
    case RID_PANEL_PAGE_SETUP_FRAMED:
        return new PagePrintSetup(parent, MakeResId(RID_PANEL_PAGE_SETUP_FRAMED), true);
    case RID_PANEL_PAGE_REDUCED:
        return new PageReducedPrintSetup(parent, MakeResId(RID_PANEL_PAGE_REDUCED));
    default:
        return nullptr;
    }
}

XParam PreviewDoc::ReceiveMessage(short, int message, XParam, XData* data)
{
    if (message == 1001 && data) {
        if (PreviewDocData* part = PagePart(*data)) part->SetDocName(EvaluationName(*data));
        return 1;
    }
    if (message == 1000) {
        if (!previewWindow_) return 0;
        if (previewWindow_->GetPage1()) previewWindow_->GetPage1()->InvalidateForeground();
        if (previewWindow_->GetPage2()) previewWindow_->GetPage2()->InvalidateForeground();
        return 1;
    }
    return 0;
}

PreviewDocData* PreviewDoc::GetPreviewPageData() const
{
    return previewWindow_ ? previewWindow_->GetPageData() : nullptr;
}

bool PreviewDoc::BuildPages(PreviewDocData* pageData, XData& data, COLLECT_PAGES collect)
{
    XApp* app = XApp::Get();
    if (!pageData || !app) return false;
    if (!pageData->InitJob(data)) return false;
    return app->CollectPages(pageData->GetPrintList(), data, collect);
}

bool PreviewDoc::OpenPreview(XData* data, COLLECT_PAGES collect)
{
    XApp* app = XApp::Get();
    if (!data || !app) return false;
    if (previewWindow_) {
        app->ActivateXDoc(this, data);
        return true;
    }

    PreviewDocData* pageData = nullptr;
    if (collect == COLLECT_PROTOCOL_PRINT || collect == COLLECT_PROTOCOL_PREVIEW) {
        pageData = PagePart(*data);
        if (!pageData) return false;
    } else {
        pageData = &defaults_;
        defaults_.SetXData(data);
    }
    previewData_ = data;
    XDocWin* active = app->GetActiveDocWin();
    lastActive_ = active;
    lastActiveMaximized_ = active && active->IsMaximized();
    collect_ = collect;

    SV::Printer* printer = AppPrinter(app);
    pageData->SetDocName(EvaluationName(*data));
    pageData->SetStudyName(app->GetStudyName(true));
    pageData->SetPrinterA(printer);
    pageData->SetModified(data->IsDirty() && !data->IsNewData());

    app->SetStatusText(SV::String("Collecting print pages..."));
    SV::Application::Wait(true);
    const bool collected = BuildPages(pageData, *data, collect);
    SV::Application::Wait(false);
    if (!collected) {
        pageData->ClearJob();
        app->SetStatusText(SV::String("Collection print pages aborted"));
        return false;
    }
    app->SetStatusText(SV::String());

    previewWindow_ = new PreviewWindow(app, this, pageData, printer);
    SV::String title;
    if (SV::ResMgr* mgr = GetResManager()) title = SV::String(mgr->GetString(kPreviewTitleString));
    if (title.IsEmpty()) title = "Preview ";
    previewWindow_->SetText(title + ":" + EvaluationName(*data));

    app->RestoreAllDocWin(2);
    app->SaveDocWinPos();
    app->HideAllDocWin();
    app->SetPreviewMenu(true);
    // Shown first: the main window's title names a visible preview.
    previewWindow_->Show();
    app->SetPreviewWindow(previewWindow_);
    previewWindow_->Activate();
    if (PreviewToolBox* box = AppPreviewBox(app)) SetPreviewBoxHdl(box);

    app->ActivateXDoc(this, data);
    return true;
}

void PreviewDoc::CloseDoc()
{
    if (!previewWindow_) return;
    XApp* app = XApp::Get();
    PreviewWindow* window = previewWindow_;
    previewWindow_ = nullptr;
    // The main window forgets the preview window before it goes: its layout
    // must not reach a destroyed window.
    if (app) {
        app->SetPreviewWindow(nullptr);
        app->SetPreviewMenu(false);
    }
    delete window;
    defaults_.SetXData(nullptr);
    previewData_ = nullptr;
    if (!app) return;
    app->ShowAllDocWin();
    app->RestoreDocWinPos();
    XDocWin* last = lastActive_;
    lastActive_ = nullptr;
    if (last && app->XDocWinIsValid(last)) {
        if (lastActiveMaximized_) {
            last->Maximize();
            last->Resize();
        } else {
            last->ToTop();
        }
        app->ActivateXDoc(last->GetXDoc(), last->GetXData());
    }
}

void PreviewDoc::ForgetPageData(const PreviewDocData* pageData)
{
    if (!pageData || pageData == &defaults_ || !previewWindow_) return;
    if (previewWindow_->GetPageData() == pageData ||
        (previewData_ && previewData_ == pageData->GetXData()))
        CloseDoc();
}

void PreviewDoc::SetPreviewBoxHdl(PreviewToolBox* box)
{
    toolBox_ = box;
    if (!box) return;
    if (box->GetToolBox())
        box->GetToolBox()->ChangeSelectHdl(LINK(this, PreviewDoc, ToolBoxSelectHdl));
    if (box->GetPushButton())
        box->GetPushButton()->ChangeClickHdl(LINK(this, PreviewDoc, CloseHdl));
    if (previewWindow_ && box->GetToolBox()) previewWindow_->SetState(box->GetToolBox());
}

int32_t PreviewDoc::ToolBoxSelectHdl(SV::ToolBox* box)
{
    return box && PreviewCommand(box->GetCurItemId()) ? 1 : 0;
}

int32_t PreviewDoc::CloseHdl(SV::PushButton*)
{
    CloseDoc();
    return 0;
}

bool PreviewDoc::PreviewCommand(uint16_t item)
{
    PreviewWindow* win = previewWindow_;
    if (!win || win->IsJobActive()) return false;
    switch (item) {
    case PREVIEW_ITEM_PREVIOUS:
        if (win->GetCurrentPage() == 0) return false;
        win->GotoPage(static_cast<uint16_t>(win->GetCurrentPage() - 1));
        break;
    case PREVIEW_ITEM_NEXT:
        win->GotoPage(static_cast<uint16_t>(win->GetCurrentPage() + 1));
        break;
    case PREVIEW_ITEM_TWOPAGES:
    case PREVIEW_ITEM_ONEPAGE: {
        const bool two = item == PREVIEW_ITEM_TWOPAGES;
        if (win->IsTwoPages() == two) return false;
        win->SetTwoPages(two);
        win->ZoomFull();
        win->GotoPage(win->GetCurrentPage());
        break;
    }
    case PREVIEW_ITEM_CLOSE:
        CloseDoc();
        return true;
    default:
        return false;
    }
    if (toolBox_ && toolBox_->GetToolBox()) win->SetState(toolBox_->GetToolBox());
    return true;
}

// ---- PageWindow ----

PageWindow::PageWindow(SV::Window* parent) : SV::Window(parent)
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    SetPointer(XPointer::GetPointer(XPOINTER_ZOOM));
}

void PageWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    XPalette::SelectPalette(*this, false);
    DrawBitmap(SV::T_POINT<short>(0, 0), bitmap_);
}

void PageWindow::Resize()
{
    Invalidate();
}

void PageWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    if (event.GetClicks() != 1 || !(event.IsLeft() || event.IsRight())) return;
    clickPos_ = event.GetPosPixel();
    clickKind_ = (event.IsRight() || event.IsShift()) ? 4 : 1;
    clickHdl_.Call(this);
}

SV::Link PageWindow::ChangeClickHdl(const SV::Link& link)
{
    SV::Link old = clickHdl_;
    clickHdl_ = link;
    return old;
}

// ---- PreviewWindow ----

PreviewWindow::PreviewWindow(XApp* app, PreviewDoc* doc, PreviewDocData* pageData,
                             SV::Printer* printer)
    : SV::Window(app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr), doc_(doc), app_(app),
      pageData_(pageData)
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_DISPLAYBACKGROUND)));
    vScroll_ = new SV::ScrollBar(this, SV::WB_VERT | SV::WB_DRAG);
    hScroll_ = new SV::ScrollBar(this, SV::WB_HORZ | SV::WB_DRAG);
    vScroll_->SetScrollHdl(LINK(this, PreviewWindow, ScrollHdl));
    hScroll_->SetScrollHdl(LINK(this, PreviewWindow, ScrollHdl));
    vScroll_->Hide();
    hScroll_->Hide();
    corner_ = new SV::Window(this);
    corner_->ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_GRAY)));
    corner_->Hide();
    page1_ = new PageWindow(this);
    page2_ = new PageWindow(this);
    page1_->ChangeClickHdl(LINK(this, PreviewWindow, ClickHdl));
    page2_->ChangeClickHdl(LINK(this, PreviewWindow, ClickHdl));
    page2_->Hide();
    ChangePageSize(printer);
}

PreviewWindow::~PreviewWindow()
{
    // The collected pages go with the window.
    if (pageData_) pageData_->ClearJob();
    delete page2_;
    delete page1_;
    delete corner_;
    delete hScroll_;
    delete vScroll_;
}

uint16_t PreviewWindow::GetPageCount() const
{
    return pageData_ ? pageData_->GetPageCount() : 0;
}

bool PreviewWindow::IsJobActive() const
{
    SV::Printer* printer = AppPrinter(app_);
    return printer && printer->IsJobActive();
}

void PreviewWindow::ChangePageSize(SV::Printer* printer)
{
    if (!printer) return;
    printerName_ = printer->GetName();
    printerDpi_ = printer->GetResolution();
    const uint16_t orientation = printer->GetOrientation();
    printer->SetOrientation(SV::ORIENTATION_PORTRAIT);
    portraitSize_ = printer->GetPaperSizePixel();
    portraitOffset_ = printer->GetPageOffsetPixel();
    printer->SetOrientation(SV::ORIENTATION_LANDSCAPE);
    landscapeSize_ = printer->GetPaperSizePixel();
    landscapeOffset_ = printer->GetPageOffsetPixel();
    printer->SetOrientation(orientation);
}

void PreviewWindow::Activate()
{
    ready_ = true;
    GotoPage(0);
}

void PreviewWindow::GotoPage(uint16_t page)
{
    const int count = GetPageCount();
    int last = twoPages_ ? count - 2 : count - 1;
    last = std::max(last, 0);
    currentPage_ = static_cast<uint16_t>(std::min<int>(page, last));
    const bool landscape1 = pageData_ && pageData_->GetPageOrientation(currentPage_);
    pageSize1_ = landscape1 ? landscapeSize_ : portraitSize_;
    pageOffset1_ = landscape1 ? landscapeOffset_ : portraitOffset_;
    if (twoPages_) {
        const bool landscape2 =
            pageData_ && pageData_->GetPageOrientation(static_cast<uint16_t>(currentPage_ + 1));
        pageSize2_ = landscape2 ? landscapeSize_ : portraitSize_;
        pageOffset2_ = landscape2 ? landscapeOffset_ : portraitOffset_;
    }
    page1_->Invalidate();
    page2_->Invalidate();
    Resize();
    Invalidate();
}

void PreviewWindow::BuildBitmap(PageWindow* window, uint16_t page, const SV::T_SIZE<short>& sheet,
                                const SV::T_POINT<short>& offset)
{
    const SV::T_SIZE<short> size = window->GetOutputSizePixel();
    if (!pageData_ || page >= GetPageCount() || size.Width() <= 0 || size.Height() <= 0 ||
        sheet.Width() <= 0 || sheet.Height() <= 0) {
        window->SetBitmap(SV::Bitmap());
        return;
    }
    SV::VirtualDevice device(*window);
    device.ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    if (!device.SetOutputSizePixel(size)) {
        window->SetBitmap(SV::Bitmap());
        return;
    }
    device.Erase();
    // Logical units are printer pixels of the printable area.
    device.ChangeMapMode(SV::MapMode(SV::MAP_PIXEL, offset,
                                     SV::Fraction(size.Width(), sheet.Width()),
                                     SV::Fraction(size.Height(), sheet.Height())));
    SV::OutputDevice* printerDevice = pageData_->GetOutput();
    pageData_->SetPrinterA(&device);
    pageData_->BuildPage(page);
    pageData_->SetPrinterA(printerDevice);
    device.ChangeMapMode(SV::MapMode(SV::MAP_PIXEL));
    window->SetBitmap(device.GetBitmap(SV::T_POINT<short>(0, 0), size));
    window->Invalidate();
}

SV::T_SIZE<short> PreviewWindow::ZoomedSize(const SV::T_SIZE<short>& sheet) const
{
    const int32_t dpiX = std::max<int32_t>(1, printerDpi_.Width());
    const int32_t dpiY = std::max<int32_t>(1, printerDpi_.Height());
    return SV::T_SIZE<short>(
        static_cast<short>(RoundDiv(int64_t(sheet.Width()) * kZoomDpi, dpiX)),
        static_cast<short>(RoundDiv(int64_t(sheet.Height()) * kZoomDpi, dpiY)));
}

void PreviewWindow::ZoomFull()
{
    fullView_ = true;
    vScroll_->Hide();
    hScroll_->Hide();
    corner_->Hide();
    scrollX_ = scrollY_ = 0;
    page1_->Show();
    page2_->Show(twoPages_);
    page1_->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMIN));
    page2_->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMIN));

    const SV::T_SIZE<short> out = GetOutputSizePixel();
    const int32_t availW = out.Width() - (twoPages_ ? 30 : 20);
    const int32_t availH = out.Height() - 30;
    if (availW <= 0 || availH <= 0) return;
    int32_t extW = pageSize1_.Width();
    int32_t extH = pageSize1_.Height();
    if (twoPages_) {
        extW += pageSize2_.Width();
        extH = std::max<int32_t>(extH, pageSize2_.Height());
    }
    if (extW <= 0 || extH <= 0) return;
    // scale = num / den, the larger of both ratios, kept exact.
    int64_t num = extW, den = availW;
    if (int64_t(extH) * availW > int64_t(extW) * availH) {
        num = extH;
        den = availH;
    }
    auto shown = [&](const SV::T_SIZE<short>& s) {
        return SV::T_SIZE<short>(static_cast<short>(RoundDiv(int64_t(s.Width()) * den, num)),
                                 static_cast<short>(RoundDiv(int64_t(s.Height()) * den, num)));
    };
    const SV::T_SIZE<short> s1 = shown(pageSize1_);
    const short x1 = static_cast<short>((out.Width() - RoundDiv(int64_t(extW) * den, num)) / 2);
    const short y1 = static_cast<short>((out.Height() - s1.Height()) / 2 + 5);
    page1_->SetPosSizePixel(SV::T_POINT<short>(x1, y1), s1);
    BuildBitmap(page1_, currentPage_, pageSize1_, pageOffset1_);
    if (twoPages_) {
        const SV::T_SIZE<short> s2 = shown(pageSize2_);
        const short x2 = static_cast<short>(x1 + s1.Width() + 10);
        const short y2 = static_cast<short>((out.Height() - s2.Height()) / 2 + 5);
        page2_->SetPosSizePixel(SV::T_POINT<short>(x2, y2), s2);
        BuildBitmap(page2_, static_cast<uint16_t>(currentPage_ + 1), pageSize2_, pageOffset2_);
    }
    Invalidate();
}

void PreviewWindow::ZoomIn(const SV::T_POINT<short>& point)
{
    // The click position in the fitted view, as a share of the clicked page.
    PageWindow* clicked = zoomOnSecond_ && twoPages_ ? page2_ : page1_;
    const SV::T_SIZE<short> fitted = clicked->GetOutputSizePixel();
    fullView_ = false;
    page1_->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMOUT));
    page2_->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMOUT));
    const SV::T_SIZE<short> z1 = ZoomedSize(pageSize1_);
    const SV::T_SIZE<short> zc = clicked == page2_ ? ZoomedSize(pageSize2_) : z1;
    // The clicked spot is kept under the view's centre at the zoomed scale
    // (the fitted-view pixels alone would point elsewhere on the page).
    int32_t px = fitted.Width() > 0 ? RoundDiv(int64_t(point.X()) * zc.Width(), fitted.Width()) : 0;
    int32_t py =
        fitted.Height() > 0 ? RoundDiv(int64_t(point.Y()) * zc.Height(), fitted.Height()) : 0;
    if (clicked == page2_) px += z1.Width() + 10;
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    scrollX_ = static_cast<uint16_t>(std::max<int32_t>(0, px + 10 - out.Width() / 2));
    scrollY_ = static_cast<uint16_t>(std::max<int32_t>(0, py + 15 - out.Height() / 2));
    page1_->SetSizePixel(z1);
    BuildBitmap(page1_, currentPage_, pageSize1_, pageOffset1_);
    if (twoPages_) {
        page2_->SetSizePixel(ZoomedSize(pageSize2_));
        BuildBitmap(page2_, static_cast<uint16_t>(currentPage_ + 1), pageSize2_, pageOffset2_);
    }
    PlaceZoomed();
    Invalidate();
}

void PreviewWindow::Resize()
{
    if (!ready_) return;
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    if (out.Width() < 50 || out.Height() < 50) return;
    if (fullView_) {
        ZoomFull();
        return;
    }
    const SV::T_SIZE<short> z1 = ZoomedSize(pageSize1_);
    if (page1_->GetOutputSizePixel() != z1 || page1_->GetBitmap().IsEmpty()) {
        page1_->SetSizePixel(z1);
        BuildBitmap(page1_, currentPage_, pageSize1_, pageOffset1_);
    }
    if (twoPages_) {
        const SV::T_SIZE<short> z2 = ZoomedSize(pageSize2_);
        if (page2_->GetOutputSizePixel() != z2 || page2_->GetBitmap().IsEmpty()) {
            page2_->SetSizePixel(z2);
            BuildBitmap(page2_, static_cast<uint16_t>(currentPage_ + 1), pageSize2_, pageOffset2_);
        }
    }
    PlaceZoomed();
    Invalidate();
}

void PreviewWindow::PlaceZoomed()
{
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    const SV::T_SIZE<short> s1 = page1_->GetOutputSizePixel();
    const SV::T_SIZE<short> s2 = twoPages_ ? page2_->GetOutputSizePixel() : SV::T_SIZE<short>(0, 0);
    const int32_t needW = s1.Width() + 20 + (twoPages_ ? s2.Width() + 10 : 0);
    const int32_t needH = std::max(s1.Height(), s2.Height()) + 30;
    const short thick = SV::ScrollBar::GetDefaultThickness();

    int32_t w = out.Width(), h = out.Height();
    bool hBar = false, vBar = false;
    for (bool changed = true; changed;) {
        changed = false;
        if (w < needW && !hBar) {
            hBar = true;
            h -= thick;
            changed = true;
        }
        if (h < needH && !vBar) {
            vBar = true;
            w -= thick;
            changed = true;
        }
    }
    auto setBar = [](SV::ScrollBar* bar, bool shown, int32_t need, int32_t visible,
                     uint16_t& offset) {
        if (!shown) {
            bar->Hide();
            offset = 0;
            return;
        }
        bar->SetRange(SV::T_RANGE<int32_t>(0, need));
        bar->SetPageSize(visible);
        bar->SetVisibleSize(visible);
        bar->SetLineSize(std::max<int32_t>(1, visible / 10));
        bar->SetThumbPos(offset);
        offset = static_cast<uint16_t>(std::max<int32_t>(0, bar->GetThumbPos()));
        bar->Show();
    };
    if (hBar)
        hScroll_->SetPosSizePixel(SV::T_POINT<short>(0, static_cast<short>(h)),
                                  SV::T_SIZE<short>(static_cast<short>(w), thick));
    if (vBar)
        vScroll_->SetPosSizePixel(SV::T_POINT<short>(static_cast<short>(w), 0),
                                  SV::T_SIZE<short>(thick, static_cast<short>(h)));
    setBar(hScroll_, hBar, needW, w, scrollX_);
    setBar(vScroll_, vBar, needH, h, scrollY_);
    // The bars stay above the page windows they scroll.
    hScroll_->ToTop();
    vScroll_->ToTop();
    if (hBar && vBar) {
        corner_->ToTop();
        corner_->SetPosSizePixel(SV::T_POINT<short>(static_cast<short>(w), static_cast<short>(h)),
                                 SV::T_SIZE<short>(thick, thick));
        corner_->Show();
    } else {
        corner_->Hide();
    }
    const short x1 = static_cast<short>(10 - scrollX_);
    const short y = static_cast<short>(15 - scrollY_);
    page1_->SetPosPixel(SV::T_POINT<short>(x1, y));
    page1_->Show();
    page2_->Show(twoPages_);
    if (twoPages_)
        page2_->SetPosPixel(SV::T_POINT<short>(static_cast<short>(x1 + s1.Width() + 10), y));
}

int32_t PreviewWindow::ScrollHdl(SV::ScrollBar* bar)
{
    const int32_t delta = bar->GetDelta();
    if (delta == 0) return 0;
    const bool horizontal = bar == hScroll_;
    uint16_t& offset = horizontal ? scrollX_ : scrollY_;
    offset = static_cast<uint16_t>(std::max<int32_t>(0, offset + delta));
    for (PageWindow* page : {page1_, page2_}) {
        const SV::T_POINT<short> pos = page->GetPosPixel();
        page->SetPosPixel(horizontal
                              ? SV::T_POINT<short>(static_cast<short>(pos.X() - delta), pos.Y())
                              : SV::T_POINT<short>(pos.X(), static_cast<short>(pos.Y() - delta)));
    }
    Invalidate();
    return 0;
}

int32_t PreviewWindow::ClickHdl(PageWindow* page)
{
    if (IsJobActive()) return 0;
    if (fullView_) {
        zoomOnSecond_ = page == page2_;
        ZoomIn(page->GetClickPos());
    } else {
        ZoomFull();
    }
    return 0;
}

void PreviewWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    if (!ready_) return;
    const uint16_t count = GetPageCount();
    SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 12));
    font.ChangeTransparent(true);
    const SV::Font oldFont = ChangeFont(font);
    const SV::Pen oldPen = GetPen();
    const SV::Brush oldBrush = GetFillInBrush();
    for (int i = 0; i < (twoPages_ ? 2 : 1); ++i) {
        PageWindow* page = i == 0 ? page1_ : page2_;
        const uint16_t index = static_cast<uint16_t>(currentPage_ + i);
        if (!page->IsVisible() || index >= std::max<uint16_t>(count, 1)) continue;
        const SV::T_POINT<short> p = page->GetPosPixel();
        const SV::T_SIZE<short> s = page->GetSizePixel();
        ChangePen(SV::Pen(SV::PEN_NULL));
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_DARKGRAY)));
        DrawRect(SV::T_RECTANGLE<short>(
            static_cast<short>(p.X() + 5), static_cast<short>(p.Y() + 5),
            static_cast<short>(p.X() + s.Width() + 5), static_cast<short>(p.Y() + s.Height() + 5)));
        ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        DrawRect(SV::T_RECTANGLE<short>(
            static_cast<short>(p.X() - 1), static_cast<short>(p.Y() - 1),
            static_cast<short>(p.X() + s.Width()), static_cast<short>(p.Y() + s.Height())));
        const SV::String text = SV::String("Page ") + SV::String(unsigned(index + 1)) + " of " +
                                SV::String(unsigned(count));
        const short th = GetTextSize(text).Height();
        DrawText(SV::T_POINT<short>(p.X(), static_cast<short>(p.Y() - 1 - th)), text);
    }
    ChangeFillInBrush(oldBrush);
    ChangePen(oldPen);
    ChangeFont(oldFont);
}

void PreviewWindow::SetState(SV::ToolBox* box)
{
    if (!box) return;
    const uint16_t count = GetPageCount();
    box->EnableItem(PREVIEW_ITEM_PREVIOUS, currentPage_ > 0);
    box->EnableItem(PREVIEW_ITEM_TWOPAGES, count > 1);
    const int lastFirst = twoPages_ ? count - 2 : count - 1;
    box->EnableItem(PREVIEW_ITEM_NEXT, int(currentPage_) < lastFirst);
    box->CheckItem(PREVIEW_ITEM_ONEPAGE, !twoPages_);
    box->CheckItem(PREVIEW_ITEM_TWOPAGES, twoPages_);
}
