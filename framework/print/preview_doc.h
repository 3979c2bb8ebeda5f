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

    PreviewDocData* GetPageInfo() { return &m_defaults; }
    PreviewWindow* GetPreviewWindow() const { return previewWindow_; }
    COLLECT_PAGES GetCollect() const { return m_collect; }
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
    PreviewDocData m_defaults;
    PreviewWindow* previewWindow_ = nullptr;
    XDocWin* m_lastActive = nullptr;
    bool m_lastActiveMaximized = false;
    XData* m_previewData = nullptr;
    COLLECT_PAGES m_collect = COLLECT_PRINT;
    PreviewToolBox* m_toolBox = nullptr;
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
    const SV::T_POINT<short>& GetClickPos() const { return m_clickPos; }
    // 1 left, 2 middle, 4 right (also a left click with Shift).
    uint16_t GetClickKind() const { return m_clickKind; }
    SV::Bitmap& GetBitmap() { return m_bitmap; }
    void SetBitmap(const SV::Bitmap& bitmap) { m_bitmap = bitmap; }

private:
    SV::Bitmap m_bitmap;
    SV::T_POINT<short> m_clickPos;
    uint16_t m_clickKind = 0;
    SV::Link m_clickHdl;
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

    uint16_t GetCurrentPage() const { return m_currentPage; }
    bool IsTwoPages() const { return m_twoPages; }
    void SetTwoPages(bool two) { m_twoPages = two; }
    bool IsFullView() const { return m_fullView; }
    PageWindow* GetPage1() const { return m_page1; }
    PageWindow* GetPage2() const { return m_page2; }
    SV::ScrollBar* GetHScroll() const { return m_hScroll; }
    SV::ScrollBar* GetVScroll() const { return m_vScroll; }
    SV::Window* GetCorner() const { return m_corner; }
    PreviewDocData* GetPageData() const { return m_pageData; }
    PreviewDoc* GetDoc() const { return m_doc; }
    const SV::String& GetPrinterName() const { return m_printerName; }
    uint16_t GetScrollX() const { return m_scrollX; }
    uint16_t GetScrollY() const { return m_scrollY; }

private:
    int32_t ClickHdl(PageWindow* page);
    int32_t ScrollHdl(SV::ScrollBar* bar);
    // Renders the page into the page window's bitmap at the window's size.
    void BuildBitmap(PageWindow* window, uint16_t page, const SV::T_SIZE<short>& sheet,
                     const SV::T_POINT<short>& offset);
    // The shown size of a sheet at 150 dots per inch.
    SV::T_SIZE<short> ZoomedSize(const SV::T_SIZE<short>& sheet) const;
    void PlaceZoomed();

    SV::ScrollBar* m_vScroll = nullptr;
    SV::ScrollBar* m_hScroll = nullptr;
    SV::Window* m_corner = nullptr;
    uint16_t m_scrollX = 0;
    uint16_t m_scrollY = 0;
    PageWindow* m_page1 = nullptr;
    PageWindow* m_page2 = nullptr;
    bool m_twoPages = false;
    bool m_fullView = true;
    bool m_zoomOnSecond = false;
    uint16_t m_currentPage = 0;
    SV::T_SIZE<short> m_pageSize1, m_pageSize2;
    SV::T_POINT<short> m_pageOffset1, m_pageOffset2;
    SV::T_SIZE<short> m_portraitSize, m_landscapeSize;
    SV::T_POINT<short> m_portraitOffset, m_landscapeOffset;
    SV::T_SIZE<short> m_printerDpi;
    SV::String m_printerName;
    bool m_ready = false;
    PreviewDoc* m_doc;
    XApp* app_;
    PreviewDocData* m_pageData;
};
