/*
 * Hooks the preview document into the application and runs its preview window. Opening a preview
 * picks a page data, collects the evaluation's pages into its print list, hides the document
 * windows and shows the preview; closing takes the window down and brings the document windows
 * back. Tool-box commands and clicks on a sheet end in the preview window, which chooses page
 * index and sheet sizes, draws pages into bitmaps and places the sheets. Document and window share
 * the page data: the window draws from it and clears its job when destroyed, so the page data must
 * outlive the window.
 */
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

// Null when there is no application, no printer wrapper or no printer in it; callers have to cope
// with a null printer.
SV::Printer* AppPrinter(XApp* app)
{
    XPrinter* printer = app ? app->GetPrinterA() : nullptr;
    return printer ? printer->GetPrinterA() : nullptr;
}

// Null when the evaluation has no preview part or the part has another type, so each caller tests
// the result.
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

// Rounds to the nearest integer by adding half the divisor before dividing: 7/2 becomes (14 + 2) /
// 4 = 4. This holds for a non-negative num and a positive den; a zero den gives 0 instead of a
// division fault. The 64-bit operands leave room for products of two pixel sizes.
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
    // The application's manager is current only between the swap above and the restore below, so
    // its name has to be asked for in between. Leaving out the restore would make later resource
    // lookups by other code use the wrong manager.
    SV::ResMgr* appMgr = SV::Resource::GetResManager();
    SV::Resource::SetResManager(previous);
    if (appMgr) doc->ChangeResManager(appMgr->GetName().c_str());
    return doc;
}

// Only closes the preview window; the document object itself is not deleted here. An extension of
// another type is ignored by the cast.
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

// Without a running application there is no resource manager to take over, so the document is
// created with the resources it was constructed with.
XAppExtension* CreatePreviewDoc()
{
    XApp* app = XApp::Get();
    return app ? CreateForApp(*app) : new PreviewDoc;
}

// ---- PreviewDoc ----

PreviewDoc::PreviewDoc()
    : XDocument(DynamicLibrary(), nullptr, PREVIEW_DOC_NAME, 0),
      m_defaults(this, PREVIEW_XID, nullptr, nullptr)
{
    (void)kHooksInstalled;
    SetName(SV::String(PREVIEW_DOC_NAME));
    SetFlags(PREVIEW_DOC_FLAG, true);
}

// The window must go while m_defaults is still alive, because its destructor clears the job of the
// page data it shows, and that may be m_defaults. Members are destroyed only after this body. A
// virtual call made here runs PreviewDoc's own CloseDoc, not an override.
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
    // Only this document's own part id is served; null tells the caller that nothing was created.
    if (xid != PREVIEW_XID) return nullptr;
    return new PreviewDocData(this, PREVIEW_XID, data, AppPrinter(XApp::Get()));
}

void PreviewDoc::CreateXDocument()
{
    m_defaults.ReadSettings(*this, SV::String("Doc"));
}

void PreviewDoc::DestroyXDocument()
{
    m_defaults.WriteSettings(*this, SV::String("Doc"));
}

void PreviewDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    PreviewDocData* part = PagePart(data);
    if (!part) return;
    // Stored settings are read only for a new evaluation. For any other access the part keeps the
    // settings it has, and only the names below are refreshed.
    if (access == INITDATA_NEW) part->ReadSettings(*this, SV::String());
    part->SetDocName(EvaluationName(data));
    if (XApp* app = XApp::Get()) part->SetStudyName(app->GetStudyName(true));
}

void PreviewDoc::InitData(PreviewDocData* data, short configId)
{
    // Config id -1 stands for all settings, so it matches here as well as the page id itself.
    if (data && (configId == -1 || configId == kPageConfigId))
        data->ReadSettings(*this, SV::String());
}

void PreviewDoc::LoadConfig(XData& data, short configId)
{
    // The program-wide defaults take part only when everything is loaded (-1). With kPageConfigId
    // alone just the evaluation's part is read, and any other id does nothing.
    if (configId == -1) m_defaults.ReadSettings(*this, SV::String("Doc"));
    if (configId == -1 || configId == kPageConfigId)
        if (PreviewDocData* part = PagePart(data)) part->ReadSettings(*this, SV::String());
}

void PreviewDoc::SaveConfig(const XData& data, short configId)
{
    // Mirrors LoadConfig: the same ids must select the same settings in both, or saved values
    // would not be read back under the same request.
    if (configId == -1) m_defaults.WriteSettings(*this, SV::String("Doc"));
    if (configId == -1 || configId == kPageConfigId)
        if (PreviewDocData* part = PagePart(data)) part->WriteSettings(*this, SV::String());
}

DlgPanelWindow* PreviewDoc::CreatePanelWindow(SV::Window* parent, short ownerId,
                                              unsigned short panelId)
{
    if (ownerId != PREVIEW_XID) return nullptr;
    // Both page-setup ids create the same class and differ in the last argument and the resource.
    // An unknown panel id yields null, as does a foreign owner id above.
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
    // Refreshes the document name after a change of the evaluation. The answer is 1 even if the
    // evaluation has no preview part; without data the message falls through to 0.
    if (message == 1001 && data) {
        if (PreviewDocData* part = PagePart(*data)) part->SetDocName(EvaluationName(*data));
        return 1;
    }
    if (message == 1000) {
        // Nothing to repaint without an open preview, and the 0 reports that the message had no
        // effect.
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

// The job must be initialised before pages are collected, since collection fills the print list of
// that same page data. False comes back for a missing page data or application, a failed InitJob
// or a failed collection; clearing the job afterwards is left to the caller.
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
    // Only one preview exists at a time. A second request brings the open one forward and reports
    // success without collecting pages again.
    if (previewWindow_) {
        app->ActivateXDoc(this, data);
        return true;
    }

    PreviewDocData* pageData = nullptr;
    // Protocol output uses the page settings kept with the evaluation and fails if it has none.
    // Everything else uses the program-wide defaults, which are tied to the evaluation for the
    // time of the preview; CloseDoc unties them again.
    if (collect == COLLECT_PROTOCOL_PRINT || collect == COLLECT_PROTOCOL_PREVIEW) {
        pageData = PagePart(*data);
        if (!pageData) return false;
    } else {
        pageData = &m_defaults;
        m_defaults.SetXData(data);
    }
    m_previewData = data;
    XDocWin* active = app->GetActiveDocWin();
    // Remembered as a plain pointer, so the window may be gone by the time the preview closes.
    // CloseDoc asks the application whether it is still valid before using it.
    m_lastActive = active;
    m_lastActiveMaximized = active && active->IsMaximized();
    m_collect = collect;

    SV::Printer* printer = AppPrinter(app);
    pageData->SetDocName(EvaluationName(*data));
    pageData->SetStudyName(app->GetStudyName(true));
    pageData->SetPrinterA(printer);
    // A new evaluation is not marked as modified even when it is dirty; both conditions must hold.
    pageData->SetModified(data->IsDirty() && !data->IsNewData());

    app->SetStatusText(SV::String("Collecting print pages..."));
    SV::Application::Wait(true);
    // The job is built before any window is touched, so a failed collection can return with the
    // document windows still in place and only the job to clear.
    const bool collected = BuildPages(pageData, *data, collect);
    SV::Application::Wait(false);
    if (!collected) {
        pageData->ClearJob();
        app->SetStatusText(SV::String("Collection print pages aborted"));
        return false;
    }
    app->SetStatusText(SV::String());

    // The member must be set before the tool box is connected further down, because
    // SetPreviewBoxHdl updates the buttons only if a preview window exists.
    previewWindow_ = new PreviewWindow(app, this, pageData, printer);
    SV::String title;
    if (SV::ResMgr* mgr = GetResManager()) title = SV::String(mgr->GetString(kPreviewTitleString));
    // Fallback when there is no resource manager or the string came back empty.
    if (title.IsEmpty()) title = "Preview ";
    previewWindow_->SetText(title + ":" + EvaluationName(*data));

    // The order matters: positions are saved while the document windows are still shown and only
    // then are they hidden. CloseDoc runs the opposite way, showing them first and then restoring
    // the positions.
    app->RestoreAllDocWin(2);
    app->SaveDocWinPos();
    app->HideAllDocWin();
    app->SetPreviewMenu(true);
    // Shown first: the main window's title names a visible preview.
    previewWindow_->Show();
    app->SetPreviewWindow(previewWindow_);
    // Activation goes to page 0 and makes the window ready for layout, so the tool box connected
    // next reads a settled page index.
    previewWindow_->Activate();
    if (PreviewToolBox* box = AppPreviewBox(app)) SetPreviewBoxHdl(box);

    app->ActivateXDoc(this, data);
    return true;
}

// Does nothing when no preview is open, so it may be called repeatedly, as the destructor and
// ForgetPageData do.
void PreviewDoc::CloseDoc()
{
    if (!previewWindow_) return;
    XApp* app = XApp::Get();
    PreviewWindow* window = previewWindow_;
    // Cleared before anything else happens, so a nested CloseDoc during the teardown returns at
    // once and the window is deleted only once.
    previewWindow_ = nullptr;
    // The main window forgets the preview window before it goes: its layout
    // must not reach a destroyed window.
    if (app) {
        app->SetPreviewWindow(nullptr);
        app->SetPreviewMenu(false);
    }
    delete window;
    m_defaults.SetXData(nullptr);
    m_previewData = nullptr;
    if (!app) return;
    app->ShowAllDocWin();
    app->RestoreDocWinPos();
    XDocWin* last = m_lastActive;
    m_lastActive = nullptr;
    // The remembered window is used only after the application confirms that it still exists;
    // otherwise no document window is singled out.
    if (last && app->XDocWinIsValid(last)) {
        if (m_lastActiveMaximized) {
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
    // The defaults belong to this document and are not evaluation data, so their going away never
    // closes a preview from here.
    if (!pageData || pageData == &m_defaults || !previewWindow_) return;
    // The second test is needed when the preview runs on the defaults: the page data then differs,
    // but the evaluation whose part is being destroyed may still be the one on show.
    if (previewWindow_->GetPageData() == pageData ||
        (m_previewData && m_previewData == pageData->GetXData()))
        CloseDoc();
}

void PreviewDoc::SetPreviewBoxHdl(PreviewToolBox* box)
{
    // Stored even when null, which detaches the box: PreviewCommand then skips the button update.
    m_toolBox = box;
    if (!box) return;
    if (box->GetToolBox())
        box->GetToolBox()->ChangeSelectHdl(LINK(this, PreviewDoc, ToolBoxSelectHdl));
    if (box->GetPushButton())
        box->GetPushButton()->ChangeClickHdl(LINK(this, PreviewDoc, CloseHdl));
    if (previewWindow_ && box->GetToolBox()) previewWindow_->SetState(box->GetToolBox());
}

int32_t PreviewDoc::ToolBoxSelectHdl(SV::ToolBox* box)
{
    // The conditional applies to the whole && expression, so a null box gives 0 without running a
    // command.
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
    // Commands are refused while a print job is active, and that includes the close item. CloseHdl
    // does not pass through this check.
    if (!win || win->IsJobActive()) return false;
    switch (item) {
    case PREVIEW_ITEM_PREVIOUS:
        if (win->GetCurrentPage() == 0) return false;
        win->GotoPage(static_cast<uint16_t>(win->GetCurrentPage() - 1));
        break;
    case PREVIEW_ITEM_NEXT:
        // No upper check is needed here because GotoPage limits the index. On the last page the
        // command therefore changes nothing but still returns true.
        win->GotoPage(static_cast<uint16_t>(win->GetCurrentPage() + 1));
        break;
    case PREVIEW_ITEM_TWOPAGES:
    case PREVIEW_ITEM_ONEPAGE: {
        const bool two = item == PREVIEW_ITEM_TWOPAGES;
        if (win->IsTwoPages() == two) return false;
        win->SetTwoPages(two);
        // Switches to the fitted view first, so that GotoPage, through Resize, fits the sheets
        // again. GotoPage is needed after the mode change to limit the page index and load the
        // second sheet's size: with 5 pages and index 4 on show, two-page mode moves the index to
        // 3, so the last two pages appear.
        win->ZoomFull();
        win->GotoPage(win->GetCurrentPage());
        break;
    }
    case PREVIEW_ITEM_CLOSE:
        CloseDoc();
        // Returns directly because the window behind win has been deleted; the button update after
        // the switch would use it.
        return true;
    default:
        return false;
    }
    if (m_toolBox && m_toolBox->GetToolBox()) win->SetState(m_toolBox->GetToolBox());
    return true;
}

// ---- PageWindow ----

PageWindow::PageWindow(SV::Window* parent) : SV::Window(parent)
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    SetPointer(XPointer::GetPointer(XPOINTER_ZOOM));
}

// Only copies the finished bitmap. Pages are drawn in PreviewWindow::BuildBitmap, so uncovering a
// sheet does not run the page output again.
void PageWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    XPalette::SelectPalette(*this, false);
    DrawBitmap(SV::T_POINT<short>(0, 0), m_bitmap);
}

void PageWindow::Resize()
{
    Invalidate();
}

void PageWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    // Double clicks and the middle button are dropped, so one click leads to at most one zoom
    // change.
    if (event.GetClicks() != 1 || !(event.IsLeft() || event.IsRight())) return;
    // Position and kind are stored before the call because the handler gets only the window and
    // reads them back from it.
    m_clickPos = event.GetPosPixel();
    m_clickKind = (event.IsRight() || event.IsShift()) ? 4 : 1;
    m_clickHdl.Call(this);
}

SV::Link PageWindow::ChangeClickHdl(const SV::Link& link)
{
    SV::Link old = m_clickHdl;
    m_clickHdl = link;
    return old;
}

// ---- PreviewWindow ----

PreviewWindow::PreviewWindow(XApp* app, PreviewDoc* doc, PreviewDocData* pageData,
                             SV::Printer* printer)
    : SV::Window(app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr), m_doc(doc), app_(app),
      m_pageData(pageData)
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_DISPLAYBACKGROUND)));
    m_vScroll = new SV::ScrollBar(this, SV::WB_VERT | SV::WB_DRAG);
    m_hScroll = new SV::ScrollBar(this, SV::WB_HORZ | SV::WB_DRAG);
    m_vScroll->SetScrollHdl(LINK(this, PreviewWindow, ScrollHdl));
    m_hScroll->SetScrollHdl(LINK(this, PreviewWindow, ScrollHdl));
    // Bars and corner start hidden; only PlaceZoomed shows them, when the zoomed sheets do not
    // fit.
    m_vScroll->Hide();
    m_hScroll->Hide();
    m_corner = new SV::Window(this);
    m_corner->ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_GRAY)));
    m_corner->Hide();
    m_page1 = new PageWindow(this);
    m_page2 = new PageWindow(this);
    m_page1->ChangeClickHdl(LINK(this, PreviewWindow, ClickHdl));
    m_page2->ChangeClickHdl(LINK(this, PreviewWindow, ClickHdl));
    m_page2->Hide();
    ChangePageSize(printer);
}

PreviewWindow::~PreviewWindow()
{
    // The collected pages go with the window.
    if (m_pageData) m_pageData->ClearJob();
    // The child windows are deleted here, in the destructor body, while this parent window still
    // exists as their parent.
    delete m_page2;
    delete m_page1;
    delete m_corner;
    delete m_hScroll;
    delete m_vScroll;
}

uint16_t PreviewWindow::GetPageCount() const
{
    return m_pageData ? m_pageData->GetPageCount() : 0;
}

bool PreviewWindow::IsJobActive() const
{
    SV::Printer* printer = AppPrinter(app_);
    return printer && printer->IsJobActive();
}

// Measures the sheet in both orientations by switching the printer over and back, so that GotoPage
// can later choose per page without touching the printer. The original orientation must be
// restored, since this is the application's shared printer. Without a printer the sizes stay as
// they are.
void PreviewWindow::ChangePageSize(SV::Printer* printer)
{
    if (!printer) return;
    m_printerName = printer->GetName();
    m_printerDpi = printer->GetResolution();
    const uint16_t orientation = printer->GetOrientation();
    printer->SetOrientation(SV::ORIENTATION_PORTRAIT);
    m_portraitSize = printer->GetPaperSizePixel();
    m_portraitOffset = printer->GetPageOffsetPixel();
    printer->SetOrientation(SV::ORIENTATION_LANDSCAPE);
    m_landscapeSize = printer->GetPaperSizePixel();
    m_landscapeOffset = printer->GetPageOffsetPixel();
    printer->SetOrientation(orientation);
}

void PreviewWindow::Activate()
{
    // Until this flag is set, Resize and Paint return early, so it has to be set before GotoPage,
    // which relies on Resize for the layout.
    m_ready = true;
    GotoPage(0);
}

// Limits the index to the last page that may stand first: with 5 pages that is 4 in one-page mode
// and 3 in two-page mode, so the pair is always 3 and 4 at the end. With no pages the limit would
// be negative and is raised to 0. Each sheet then gets the size and offset of its own page's
// orientation.
void PreviewWindow::GotoPage(uint16_t page)
{
    const int count = GetPageCount();
    int last = m_twoPages ? count - 2 : count - 1;
    last = std::max(last, 0);
    m_currentPage = static_cast<uint16_t>(std::min<int>(page, last));
    const bool landscape1 = m_pageData && m_pageData->GetPageOrientation(m_currentPage);
    m_pageSize1 = landscape1 ? m_landscapeSize : m_portraitSize;
    m_pageOffset1 = landscape1 ? m_landscapeOffset : m_portraitOffset;
    if (m_twoPages) {
        const bool landscape2 =
            m_pageData && m_pageData->GetPageOrientation(static_cast<uint16_t>(m_currentPage + 1));
        m_pageSize2 = landscape2 ? m_landscapeSize : m_portraitSize;
        m_pageOffset2 = landscape2 ? m_landscapeOffset : m_portraitOffset;
    }
    m_page1->Invalidate();
    m_page2->Invalidate();
    Resize();
    Invalidate();
}

void PreviewWindow::BuildBitmap(PageWindow* window, uint16_t page, const SV::T_SIZE<short>& sheet,
                                const SV::T_POINT<short>& offset)
{
    const SV::T_SIZE<short> size = window->GetOutputSizePixel();
    // A missing page or an empty size gives an empty bitmap instead of an old one. It also keeps
    // zero out of the denominators of the map mode's fractions below.
    if (!m_pageData || page >= GetPageCount() || size.Width() <= 0 || size.Height() <= 0 ||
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
    SV::OutputDevice* printerDevice = m_pageData->GetOutput();
    // The page data is pointed at the virtual device only while the page is built. The previous
    // output must be put back, or the page data would keep a pointer to a device that ends with
    // this function.
    m_pageData->SetPrinterA(&device);
    m_pageData->BuildPage(page);
    m_pageData->SetPrinterA(printerDevice);
    // Back to plain pixels, because the bitmap is fetched by the window's pixel size; under the
    // scaled mode the same numbers would cover another area.
    device.ChangeMapMode(SV::MapMode(SV::MAP_PIXEL));
    window->SetBitmap(device.GetBitmap(SV::T_POINT<short>(0, 0), size));
    window->Invalidate();
}

// Converts printer pixels to the zoom resolution: 4960 pixels at 600 dots per inch become 4960 *
// 150 / 600 = 1240. A resolution below 1 is raised to 1 to avoid dividing by zero.
SV::T_SIZE<short> PreviewWindow::ZoomedSize(const SV::T_SIZE<short>& sheet) const
{
    const int32_t dpiX = std::max<int32_t>(1, m_printerDpi.Width());
    const int32_t dpiY = std::max<int32_t>(1, m_printerDpi.Height());
    return SV::T_SIZE<short>(
        static_cast<short>(RoundDiv(int64_t(sheet.Width()) * kZoomDpi, dpiX)),
        static_cast<short>(RoundDiv(int64_t(sheet.Height()) * kZoomDpi, dpiY)));
}

// Fits the sheet or the pair into the window. For a sheet of 2480 x 3508 in a window of 820 x 630,
// the free area is 800 x 600; the height ratio 3508/600 is the larger, so the sheet becomes 424 x
// 600 at x = (820 - 424) / 2 = 198 and y = 15 + 5 = 20.
void PreviewWindow::ZoomFull()
{
    m_fullView = true;
    m_vScroll->Hide();
    m_hScroll->Hide();
    m_corner->Hide();
    // The fitted view has no offset; a leftover one would belong to bars that are now hidden.
    m_scrollX = m_scrollY = 0;
    m_page1->Show();
    m_page2->Show(m_twoPages);
    m_page1->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMIN));
    m_page2->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMIN));

    const SV::T_SIZE<short> out = GetOutputSizePixel();
    const int32_t availW = out.Width() - (m_twoPages ? 30 : 20);
    const int32_t availH = out.Height() - 30;
    if (availW <= 0 || availH <= 0) return;
    int32_t extW = m_pageSize1.Width();
    int32_t extH = m_pageSize1.Height();
    // Side by side, widths add up while the taller sheet decides the height. Both sheets share one
    // scale, so a portrait and a landscape page keep their true proportions.
    if (m_twoPages) {
        extW += m_pageSize2.Width();
        extH = std::max<int32_t>(extH, m_pageSize2.Height());
    }
    if (extW <= 0 || extH <= 0) return;
    // scale = num / den, the larger of both ratios, kept exact.
    int64_t num = extW, den = availW;
    // Compares extH/availH with extW/availW by cross-multiplying, which avoids rounding. Dividing
    // by the larger ratio makes the sheets fit in both directions.
    if (int64_t(extH) * availW > int64_t(extW) * availH) {
        num = extH;
        den = availH;
    }
    auto shown = [&](const SV::T_SIZE<short>& s) {
        return SV::T_SIZE<short>(static_cast<short>(RoundDiv(int64_t(s.Width()) * den, num)),
                                 static_cast<short>(RoundDiv(int64_t(s.Height()) * den, num)));
    };
    const SV::T_SIZE<short> s1 = shown(m_pageSize1);
    const short x1 = static_cast<short>((out.Width() - RoundDiv(int64_t(extW) * den, num)) / 2);
    // The extra 5 pixels move the sheet down, leaving more room above it for the page label that
    // Paint draws there.
    const short y1 = static_cast<short>((out.Height() - s1.Height()) / 2 + 5);
    m_page1->SetPosSizePixel(SV::T_POINT<short>(x1, y1), s1);
    BuildBitmap(m_page1, m_currentPage, m_pageSize1, m_pageOffset1);
    if (m_twoPages) {
        const SV::T_SIZE<short> s2 = shown(m_pageSize2);
        const short x2 = static_cast<short>(x1 + s1.Width() + 10);
        const short y2 = static_cast<short>((out.Height() - s2.Height()) / 2 + 5);
        m_page2->SetPosSizePixel(SV::T_POINT<short>(x2, y2), s2);
        BuildBitmap(m_page2, static_cast<uint16_t>(m_currentPage + 1), m_pageSize2, m_pageOffset2);
    }
    Invalidate();
}

void PreviewWindow::ZoomIn(const SV::T_POINT<short>& point)
{
    // The click position in the fitted view, as a share of the clicked page.
    PageWindow* clicked = m_zoomOnSecond && m_twoPages ? m_page2 : m_page1;
    // Taken before the sheet is resized below, because the click position refers to this fitted
    // size.
    const SV::T_SIZE<short> fitted = clicked->GetOutputSizePixel();
    m_fullView = false;
    m_page1->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMOUT));
    m_page2->SetPointer(XPointer::GetPointer(XPOINTER_ZOOMOUT));
    const SV::T_SIZE<short> z1 = ZoomedSize(m_pageSize1);
    const SV::T_SIZE<short> zc = clicked == m_page2 ? ZoomedSize(m_pageSize2) : z1;
    // The clicked spot is kept under the view's centre at the zoomed scale
    // (the fitted-view pixels alone would point elsewhere on the page).
    int32_t px = fitted.Width() > 0 ? RoundDiv(int64_t(point.X()) * zc.Width(), fitted.Width()) : 0;
    int32_t py =
        fitted.Height() > 0 ? RoundDiv(int64_t(point.Y()) * zc.Height(), fitted.Height()) : 0;
    // The second sheet starts after the first one and a gap of 10, the same gap PlaceZoomed uses.
    if (clicked == m_page2) px += z1.Width() + 10;
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    // The 10 and 15 are the sheet margins of PlaceZoomed. A click at x = 300 on a sheet 400 wide,
    // zoomed to 1240, gives px = 930; in a window 800 wide the offset is 930 + 10 - 400 = 540. The
    // sheet then starts at 10 - 540 = -530, which puts the spot at 400, the centre. Near the left
    // or top edge the offset stops at 0.
    m_scrollX = static_cast<uint16_t>(std::max<int32_t>(0, px + 10 - out.Width() / 2));
    m_scrollY = static_cast<uint16_t>(std::max<int32_t>(0, py + 15 - out.Height() / 2));
    m_page1->SetSizePixel(z1);
    BuildBitmap(m_page1, m_currentPage, m_pageSize1, m_pageOffset1);
    if (m_twoPages) {
        m_page2->SetSizePixel(ZoomedSize(m_pageSize2));
        BuildBitmap(m_page2, static_cast<uint16_t>(m_currentPage + 1), m_pageSize2, m_pageOffset2);
    }
    PlaceZoomed();
    Invalidate();
}

void PreviewWindow::Resize()
{
    if (!m_ready) return;
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    // Too small a window is left as it is; the next larger size lays it out again.
    if (out.Width() < 50 || out.Height() < 50) return;
    if (m_fullView) {
        ZoomFull();
        return;
    }
    const SV::T_SIZE<short> z1 = ZoomedSize(m_pageSize1);
    if (m_page1->GetOutputSizePixel() != z1 || m_page1->GetBitmap().IsEmpty()) {
        m_page1->SetSizePixel(z1);
        BuildBitmap(m_page1, m_currentPage, m_pageSize1, m_pageOffset1);
    }
    if (m_twoPages) {
        const SV::T_SIZE<short> z2 = ZoomedSize(m_pageSize2);
        if (m_page2->GetOutputSizePixel() != z2 || m_page2->GetBitmap().IsEmpty()) {
            m_page2->SetSizePixel(z2);
            BuildBitmap(m_page2, static_cast<uint16_t>(m_currentPage + 1), m_pageSize2,
                        m_pageOffset2);
        }
    }
    PlaceZoomed();
    Invalidate();
}

// Places sheets that already have their zoomed size: it decides on the bars, settles the scroll
// offsets and then positions the sheets from them. It must run after the sheets are sized, as it
// measures the windows themselves.
void PreviewWindow::PlaceZoomed()
{
    const SV::T_SIZE<short> out = GetOutputSizePixel();
    const SV::T_SIZE<short> s1 = m_page1->GetOutputSizePixel();
    const SV::T_SIZE<short> s2 =
        m_twoPages ? m_page2->GetOutputSizePixel() : SV::T_SIZE<short>(0, 0);
    const int32_t needW = s1.Width() + 20 + (m_twoPages ? s2.Width() + 10 : 0);
    const int32_t needH = std::max(s1.Height(), s2.Height()) + 30;
    const short thick = SV::ScrollBar::GetDefaultThickness();

    int32_t w = out.Width(), h = out.Height();
    bool hBar = false, vBar = false;
    // One bar takes room from the other direction and can make the second bar necessary, hence the
    // loop. With 800 x 700 available, 790 x 720 needed and bars 16 thick, the vertical bar cuts
    // the width to 784, so the next pass adds the horizontal one. Each bar is added at most once,
    // so the loop ends.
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
        // Without a bar everything fits in that direction, and an old offset would leave the sheet
        // shifted with no means to bring it back.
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
        // The offset is read back from the bar, so the sheets follow the position the bar actually
        // holds, not the one requested.
        offset = static_cast<uint16_t>(std::max<int32_t>(0, bar->GetThumbPos()));
        bar->Show();
    };
    if (hBar)
        m_hScroll->SetPosSizePixel(SV::T_POINT<short>(0, static_cast<short>(h)),
                                   SV::T_SIZE<short>(static_cast<short>(w), thick));
    if (vBar)
        m_vScroll->SetPosSizePixel(SV::T_POINT<short>(static_cast<short>(w), 0),
                                   SV::T_SIZE<short>(thick, static_cast<short>(h)));
    setBar(m_hScroll, hBar, needW, w, m_scrollX);
    setBar(m_vScroll, vBar, needH, h, m_scrollY);
    // The bars stay above the page windows they scroll.
    m_hScroll->ToTop();
    m_vScroll->ToTop();
    // The corner covers the square between the two bars and is needed only when both are shown.
    if (hBar && vBar) {
        m_corner->ToTop();
        m_corner->SetPosSizePixel(SV::T_POINT<short>(static_cast<short>(w), static_cast<short>(h)),
                                  SV::T_SIZE<short>(thick, thick));
        m_corner->Show();
    } else {
        m_corner->Hide();
    }
    const short x1 = static_cast<short>(10 - m_scrollX);
    const short y = static_cast<short>(15 - m_scrollY);
    m_page1->SetPosPixel(SV::T_POINT<short>(x1, y));
    m_page1->Show();
    m_page2->Show(m_twoPages);
    if (m_twoPages)
        m_page2->SetPosPixel(SV::T_POINT<short>(static_cast<short>(x1 + s1.Width() + 10), y));
}

int32_t PreviewWindow::ScrollHdl(SV::ScrollBar* bar)
{
    // The sheets are moved by the bar's change and keep their bitmaps, so scrolling draws no page
    // again. The stored offset is changed along with them, since a later PlaceZoomed computes the
    // positions from it.
    const int32_t delta = bar->GetDelta();
    if (delta == 0) return 0;
    const bool horizontal = bar == m_hScroll;
    uint16_t& offset = horizontal ? m_scrollX : m_scrollY;
    offset = static_cast<uint16_t>(std::max<int32_t>(0, offset + delta));
    for (PageWindow* page : {m_page1, m_page2}) {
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
    // Drawing a page redirects the output of the page data for a moment, so zooming is refused
    // while a print job is active.
    if (IsJobActive()) return 0;
    if (m_fullView) {
        // Must be set before ZoomIn, which uses it to decide which sheet the click position
        // belongs to. Left and right clicks act alike here, as the click kind is not consulted.
        m_zoomOnSecond = page == m_page2;
        ZoomIn(page->GetClickPos());
    } else {
        ZoomFull();
    }
    return 0;
}

void PreviewWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    if (!m_ready) return;
    const uint16_t count = GetPageCount();
    SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 12));
    font.ChangeTransparent(true);
    const SV::Font oldFont = ChangeFont(font);
    const SV::Pen oldPen = GetPen();
    const SV::Brush oldBrush = GetFillInBrush();
    for (int i = 0; i < (m_twoPages ? 2 : 1); ++i) {
        PageWindow* page = i == 0 ? m_page1 : m_page2;
        const uint16_t index = static_cast<uint16_t>(m_currentPage + i);
        // Skips a second sheet beyond the last page. The count is taken as at least 1, so the
        // first sheet passes this test even for an empty job.
        if (!page->IsVisible() || index >= std::max<uint16_t>(count, 1)) continue;
        const SV::T_POINT<short> p = page->GetPosPixel();
        const SV::T_SIZE<short> s = page->GetSizePixel();
        ChangePen(SV::Pen(SV::PEN_NULL));
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_DARKGRAY)));
        // The shadow is drawn first, 5 pixels to the right and down, and the frame after it, so
        // the frame covers all but the lower right edge. Both are drawn on this window, around the
        // page window that shows the page itself.
        DrawRect(SV::T_RECTANGLE<short>(
            static_cast<short>(p.X() + 5), static_cast<short>(p.Y() + 5),
            static_cast<short>(p.X() + s.Width() + 5), static_cast<short>(p.Y() + s.Height() + 5)));
        ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        DrawRect(SV::T_RECTANGLE<short>(
            static_cast<short>(p.X() - 1), static_cast<short>(p.Y() - 1),
            static_cast<short>(p.X() + s.Width()), static_cast<short>(p.Y() + s.Height())));
        // The index counts from 0 and the label from 1. The label's own height is measured so that
        // it ends just above the frame.
        const SV::String text = SV::String("Page ") + SV::String(unsigned(index + 1)) + " of " +
                                SV::String(unsigned(count));
        const short th = GetTextSize(text).Height();
        DrawText(SV::T_POINT<short>(p.X(), static_cast<short>(p.Y() - 1 - th)), text);
    }
    // Pen, brush and font belong to the window, so the previous ones are put back for whoever
    // draws on it next.
    ChangeFillInBrush(oldBrush);
    ChangePen(oldPen);
    ChangeFont(oldFont);
}

void PreviewWindow::SetState(SV::ToolBox* box)
{
    if (!box) return;
    const uint16_t count = GetPageCount();
    box->EnableItem(PREVIEW_ITEM_PREVIOUS, m_currentPage > 0);
    box->EnableItem(PREVIEW_ITEM_TWOPAGES, count > 1);
    // The same limit as in GotoPage: with 5 pages in two-page mode the next button goes off at
    // index 3. If the two differed, the button could be enabled with no page left to go to.
    const int lastFirst = m_twoPages ? count - 2 : count - 1;
    box->EnableItem(PREVIEW_ITEM_NEXT, int(m_currentPage) < lastFirst);
    box->CheckItem(PREVIEW_ITEM_ONEPAGE, !m_twoPages);
    box->CheckItem(PREVIEW_ITEM_TWOPAGES, m_twoPages);
}
