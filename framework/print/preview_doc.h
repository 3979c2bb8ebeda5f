#pragma once
// The built-in print preview: the document "Preview" (extension id 50). It
// keeps every evaluation's page settings (its part is a PreviewDocData),
// owns the program-wide default page settings, offers the page-setup panels
// and shows the collected pages of an evaluation in a preview window that
// replaces the document windows while it is open: one or two pages, fitted
// to the window or zoomed to 150 dots per inch.

#include "framework/extension/x_document.h"
#include "framework/print/page_layout.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>

class DlgPanelWindow;
class PreviewToolBox;
class PreviewWindow;
class XApp;
class XData;

namespace SV {
class Printer;
class PushButton;
class ScrollBar;
class ToolBox;
} // namespace SV

// Name and id of the preview document.
constexpr const char* PREVIEW_DOC_NAME = "Preview";
constexpr uint32_t PREVIEW_DOC_FLAG = 0x80000;

class PreviewDoc : public XDocument, public PageKeyStore
{
public:
    PreviewDoc();
    ~PreviewDoc() override;

    short XId() const override { return PREVIEW_XID; }

    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void InitData(PreviewDocData* data, short configId);
    void LoadConfig(XData& data, short configId) override;
    void SaveConfig(const XData& data, short configId) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short ownerId,
                                      unsigned short panelId) override;
    // Read and write the program-wide page settings (prefix "Doc").
    void CreateXDocument() override;
    void DestroyXDocument() override;
    XParam ReceiveMessage(short from, int message, XParam parameter, XData* data) override;
    // The preview's own part contributes no pages.
    bool CollectPages(XPrintList*, XData&, COLLECT_PAGES) override { return true; }
    // Closes the preview window and brings the document windows back.
    virtual void CloseDoc();

    // Collects the evaluation's pages and opens the preview window; false
    // when there is nothing to show.
    bool OpenPreview(XData* data, COLLECT_PAGES collect);
    // Prepares the job of the page data and collects the pages into it.
    bool BuildPages(PreviewDocData* pageData, XData& data, COLLECT_PAGES collect);
    // Installs the selection and close handlers on the main window's
    // preview tool box.
    void SetPreviewBoxHdl(PreviewToolBox* box);

    PreviewDocData* GetPageInfo() { return &defaults_; }
    PreviewWindow* GetPreviewWindow() const { return previewWindow_; }
    COLLECT_PAGES GetCollect() const { return collect_; }
    // The page data of the open preview, or null.
    PreviewDocData* GetPreviewPageData() const;

    // A page data of an evaluation is destroyed: a preview of that
    // evaluation or on that data closes.
    void ForgetPageData(const PreviewDocData* pageData);

    // Settings keys in the document's preferences group.
    SV::String ReadPageKey(const SV::String& key, const SV::String& def) const override;
    void WritePageKey(const SV::String& key, const SV::String& value) override;

    // The preview tool box's handlers.
    int32_t ToolBoxSelectHdl(SV::ToolBox* box);
    int32_t CloseHdl(SV::PushButton* button);
    // Executes one preview tool-box item (1604..1608); false when ignored.
    bool PreviewCommand(uint16_t item);

private:
    PreviewDocData defaults_;
    PreviewWindow* previewWindow_ = nullptr;
    XDocWin* lastActive_ = nullptr;
    bool lastActiveMaximized_ = false;
    XData* previewData_ = nullptr;
    COLLECT_PAGES collect_ = COLLECT_PRINT;
    PreviewToolBox* toolBox_ = nullptr;
};

// The factory through which the application links the name "Preview".
XAppExtension* CreatePreviewDoc();

// One rendered sheet inside the preview window.
class PageWindow : public SV::Window
{
public:
    explicit PageWindow(SV::Window* parent);

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    void MouseButtonDown(const SV::MouseEvent& event) override;

    // Returns the previous handler.
    SV::Link ChangeClickHdl(const SV::Link& link);
    const SV::T_POINT<short>& GetClickPos() const { return clickPos_; }
    // 1 left, 2 middle, 4 right (also a left click with Shift).
    uint16_t GetClickKind() const { return clickKind_; }
    SV::Bitmap& GetBitmap() { return bitmap_; }
    void SetBitmap(const SV::Bitmap& bitmap) { bitmap_ = bitmap; }

private:
    SV::Bitmap bitmap_;
    SV::T_POINT<short> clickPos_;
    uint16_t clickKind_ = 0;
    SV::Link clickHdl_;
};

class PreviewWindow : public SV::Window, public SV::LinkHdl
{
public:
    PreviewWindow(XApp* app, PreviewDoc* doc, PreviewDocData* pageData, SV::Printer* printer);
    ~PreviewWindow() override;

    short XId() const { return PREVIEW_XID; }

    void GotoPage(uint16_t page);
    void ZoomFull();
    void ZoomIn(const SV::T_POINT<short>& point);
    void SetState(SV::ToolBox* box);
    void ChangePageSize(SV::Printer* printer);
    uint16_t GetPageCount() const;
    bool IsJobActive() const;

    // Marks the window ready and shows page 0.
    void Activate();
    void Resize() override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    uint16_t GetCurrentPage() const { return currentPage_; }
    bool IsTwoPages() const { return twoPages_; }
    void SetTwoPages(bool two) { twoPages_ = two; }
    bool IsFullView() const { return fullView_; }
    PageWindow* GetPage1() const { return page1_; }
    PageWindow* GetPage2() const { return page2_; }
    SV::ScrollBar* GetHScroll() const { return hScroll_; }
    SV::ScrollBar* GetVScroll() const { return vScroll_; }
    SV::Window* GetCorner() const { return corner_; }
    PreviewDocData* GetPageData() const { return pageData_; }
    PreviewDoc* GetDoc() const { return doc_; }
    const SV::String& GetPrinterName() const { return printerName_; }
    uint16_t GetScrollX() const { return scrollX_; }
    uint16_t GetScrollY() const { return scrollY_; }

private:
    int32_t ClickHdl(PageWindow* page);
    int32_t ScrollHdl(SV::ScrollBar* bar);
    // Renders the page into the page window's bitmap at the window's size.
    void BuildBitmap(PageWindow* window, uint16_t page, const SV::T_SIZE<short>& sheet,
                     const SV::T_POINT<short>& offset);
    // The shown size of a sheet at 150 dots per inch.
    SV::T_SIZE<short> ZoomedSize(const SV::T_SIZE<short>& sheet) const;
    void PlaceZoomed();

    SV::ScrollBar* vScroll_ = nullptr;
    SV::ScrollBar* hScroll_ = nullptr;
    SV::Window* corner_ = nullptr;
    uint16_t scrollX_ = 0;
    uint16_t scrollY_ = 0;
    PageWindow* page1_ = nullptr;
    PageWindow* page2_ = nullptr;
    bool twoPages_ = false;
    bool fullView_ = true;
    bool zoomOnSecond_ = false;
    uint16_t currentPage_ = 0;
    SV::T_SIZE<short> pageSize1_, pageSize2_;
    SV::T_POINT<short> pageOffset1_, pageOffset2_;
    SV::T_SIZE<short> portraitSize_, landscapeSize_;
    SV::T_POINT<short> portraitOffset_, landscapeOffset_;
    SV::T_SIZE<short> printerDpi_;
    SV::String printerName_;
    bool ready_ = false;
    PreviewDoc* doc_;
    XApp* app_;
    PreviewDocData* pageData_;
};
