#pragma once
// Print lists and print jobs: items laid out top to bottom on pages of two
// orientations, printed as a page range or built page by page for the
// preview.

#include "gui/print_item.h"
#include "gui/x_printer.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class DRectangle;
class XPrintJob;

class XPrintList
{
public:
    explicit XPrintList(XPrintJob* owner);
    ~XPrintList();

    void SetPrintJob(XPrintJob* owner) { m_owner = owner; }
    // Places the item below the previous one (a new page when it does not
    // fit or needs another orientation) and takes it over.
    void AddItem(XPrintItem* item);
    void AddNewPage(bool force);
    void AddItemDirect(XPrintItem* item);
    void AddTitle(const SV::String& title, bool flag, int lines);
    void SetOrientation(bool landscape);
    unsigned short BuildPages();
    bool BuildPage(unsigned short page, bool preview);
    short GetPageOrientation(unsigned short page) const;
    void Clear();

    bool GetLandscape() const { return m_landscape; }
    XPrintItem* GetLastItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    XPrintItem::TYPE LastType() const
    {
        return m_items.empty() || !m_items.back() ? XPrintItem::PLAIN : m_items.back()->GetType();
    }
    SV::T_RECTANGLE<short> GetPageSpace(bool landscape) const
    {
        return landscape ? m_landscapeSpace : m_portraitSpace;
    }
    SV::T_RECTANGLE<short>& PageSpace(bool landscape)
    {
        return landscape ? m_landscapeSpace : m_portraitSpace;
    }
    const SV::T_RECTANGLE<short>& GetRemainderSpace() const { return m_remainder; }
    void SetRemainderSpace(const SV::T_RECTANGLE<short>& r) { m_remainder = r; }
    unsigned short GetPageCount() const { return m_pageCount; }
    void SetPageCount(unsigned short n) { m_pageCount = n; }
    void SetLandscape(bool landscape) { m_landscape = landscape; }
    const std::vector<XPrintItem*>& GetItems() const { return m_items; }
    SV::OutputDevice* GetOutput() const;
    SV::Printer* GetPrinterA() const;
    XPrinter* GetXPrinter() const;
    // Whether a table wider than the page is printed, asked once for all
    // the tables of the list's pages: 0 not asked yet, 1 yes, -1 no.
    int GetOversizeAnswer() const { return m_oversizeAnswer; }
    void SetOversizeAnswer(int answer) { m_oversizeAnswer = answer; }

private:
    XPrintList(const XPrintList&) : XPrintList(nullptr) {}
    XPrintList& operator=(const XPrintList&) { return *this; }

    std::vector<XPrintItem*> m_items;
    unsigned short m_pageCount = 0;
    XPrintJob* m_owner;
    SV::T_RECTANGLE<short> m_landscapeSpace;
    SV::T_RECTANGLE<short> m_portraitSpace;
    SV::T_RECTANGLE<short> m_remainder;
    bool m_landscape = false;
    int m_oversizeAnswer = 0;
};

class XPrintJob : public SV::LinkHdl
{
public:
    XPrintJob();
    XPrintJob(SV::Printer* printer, bool preview);
    XPrintJob(const XPrintJob& other);
    XPrintJob& operator=(const XPrintJob& other);
    ~XPrintJob() override;

    bool InitJob(const SV::T_RECTANGLE<short>& portrait, const SV::T_RECTANGLE<short>& landscape);
    // The page rectangle for margins in centimetres, in the printer's
    // current orientation.
    SV::T_RECTANGLE<short> AdjustEdges(const DRectangle& margins);
    // Prints pages from..to (1-based; 0 and beyond the count as described);
    // returns the last error: 0, 2 cancelled by the user, 38..44.
    int Print(SV::Printer* printer, unsigned short from, unsigned short to);
    bool BuildPage(unsigned short page);
    SV::String GetStatusText() const { return SV::String("Printing '") + m_name + "'"; }
    int32_t ErrorHdl(void* printer);
    void ClearJob();

    void SetName(const SV::String& name) { m_name = name; }
    const SV::String& GetName() const { return m_name; }
    void SetPrinterA(SV::OutputDevice* device) { m_printer.SetPrinterA(device); }
    void SetProgress(XProgress* progress) { m_progress = progress; }
    XProgress* GetProgress() const { return m_progress; }
    void SetStartPageHdl(const SV::Link& link) { m_startPageHdl = link; }
    void SetEndPageHdl(const SV::Link& link) { m_endPageHdl = link; }
    unsigned short GetLastError() const { return m_lastError; }
    unsigned short GetPageCount() const { return m_list.GetPageCount(); }
    short GetPageOrientation(unsigned short page) const { return m_list.GetPageOrientation(page); }
    SV::T_RECTANGLE<short>& GetPageSpace(bool landscape) { return m_list.PageSpace(landscape); }
    XPrintList& GetPrintList() { return m_list; }
    XPrinter* GetXPrinter() { return &m_printer; }
    SV::Printer* GetPrinterA() const { return m_printer.GetPrinterA(); }
    SV::OutputDevice* GetOutput() const { return m_printer.GetOutputDevice(); }
    bool IsPreview() const { return m_preview; }
    // The page being printed (0-based) and the range.
    unsigned short GetCurrentPage() const { return m_currentPage; }
    unsigned short GetFirstPage() const { return m_firstPage; }
    unsigned short GetLastPage() const { return m_lastPage; }
    const SV::T_RECTANGLE<short>& GetPaperRect() const { return m_paperRect; }
    const SV::T_RECTANGLE<short>& GetPageRect() const { return m_pageRect; }

private:
    unsigned short StartJob(SV::Printer* printer, unsigned short from, unsigned short to);
    bool ProgressJob(unsigned short value);
    bool StartPage(SV::Printer* printer);
    bool EndPage(SV::Printer* printer);

    unsigned short m_firstPage = 1;
    unsigned short m_lastPage = 1;
    unsigned short m_currentPage = 0;
    SV::T_RECTANGLE<short> m_paperRect;
    SV::T_RECTANGLE<short> m_pageRect;
    SV::String m_name;
    XPrinter m_printer;
    XPrintList m_list;
    unsigned short m_lastError = 0;
    bool m_preview = false;
    XProgress* m_progress = nullptr;
    SV::Link m_startPageHdl;
    SV::Link m_endPageHdl;
};
