#pragma once
// Page settings of printed and previewed pages (edges, edge unit, what the
// header and the footnote show) and the preview document's part of an
// evaluation: those settings plus the print job that collects and builds
// the evaluation's pages, with the header and footnote drawn around every
// page body.

#include "base/geometry/d_rectangle.h"
#include "framework/data/x_doc_data.h"
#include "framework/x_ids.h"
#include "gui/print_job.h"
#include "platform/sv/date_time.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XAppExtension;
class XData;
class XPrinter;

namespace SV {
class OutputDevice;
class Printer;
} // namespace SV

// Bits of PageData::GetFlags.
enum : uint16_t
{
    PAGE_PRINT_NAME = 0x0001,
    PAGE_PRINT_DATE = 0x0002,
    PAGE_PRINT_PAGENO = 0x0004,
    PAGE_PRINT_STUDYNAME = 0x0010,
    PAGE_PRINT_COMMENT = 0x0080,
    PAGE_PRINT_SOFTWARE = 0x0100,
    PAGE_PRINT_LASTCHANGED = 0x0200,
    PAGE_PRINT_AUTHOR = 0x0400,
    // The evaluation has an author (only to enable the dialogs' Author box).
    PAGE_HAS_AUTHOR = 0x0800,
};

// Edge units (the window library's field-unit numbers).
constexpr uint16_t PAGE_UNIT_CM = 2;
constexpr uint16_t PAGE_UNIT_INCH = 8;

class PageData : public SV::LinkHdl
{
public:
    PageData();
    PageData(const PageData& other);
    PageData& operator=(const PageData& other);
    ~PageData() override;

    const SV::String& GetDocName() const { return m_docName; }
    void SetDocName(const SV::String& name) { m_docName = name; }
    const SV::String& GetStudyName() const { return studyName_; }
    void SetStudyName(const SV::String& name) { studyName_ = name; }
    const DRectangle& GetEdges() const { return m_edges; }
    void SetEdges(const DRectangle& edges) { m_edges = edges; }
    uint16_t GetEdgeUnit() const { return m_edgeUnit; }
    void SetEdgeUnit(uint16_t unit) { m_edgeUnit = unit; }
    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    // True when any of the bits is set.
    bool HasFlag(uint16_t bits) const { return (m_flags & bits) != 0; }
    void SetFlag(uint16_t bits, bool on)
    {
        m_flags = static_cast<uint16_t>(on ? (m_flags | bits) : (m_flags & ~bits));
    }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    const SV::Font& GetFont() const { return m_font; }
    uint16_t GetFontSize() const { return m_fontSize; }

protected:
    // Copies the settings (flags, font size, font, edges, unit); names,
    // modified mark and the reserved strings stay those of this object.
    void Copy(const PageData& other);

    SV::Font m_font;
    uint16_t m_fontSize = 10;
    uint16_t m_flags = 0x0017;
    bool m_modified = false;
    SV::String m_docName;
    SV::String studyName_;
    DRectangle m_edges;
    uint16_t m_edgeUnit = PAGE_UNIT_CM;
    SV::String m_reserved1;
    SV::String m_reserved2;
};

// The reading and writing of settings keys that page settings use; the
// preview document passes itself (keys in its preferences group).
class PageKeyStore
{
public:
    virtual ~PageKeyStore() = default;
    virtual SV::String ReadPageKey(const SV::String& key, const SV::String& def) const = 0;
    virtual void WritePageKey(const SV::String& key, const SV::String& value) = 0;
};

class PreviewDocData : public PageData, public XDocData
{
public:
    // doc is the preview document (its part id is 50); the job is made on
    // the printer in preview mode.
    PreviewDocData(XAppExtension* doc, short dataId, XData* data, SV::Printer* printer);
    PreviewDocData(const PreviewDocData&) = delete;
    PreviewDocData& operator=(const PreviewDocData&) = delete;
    ~PreviewDocData() override;

    // Takes the page settings of another object (names stay).
    PreviewDocData& operator=(const PageData& other)
    {
        Copy(other);
        return *this;
    }

    void Registrate(XLoadList* list, short mode, void* user) override;
    void* GetData() override;
    bool HasData() const override { return true; }

    // Settings keys behind a prefix ("Doc" for the program-wide settings,
    // empty for an evaluation's); missing keys give the defaults.
    void ReadSettings(const PageKeyStore& store, const SV::String& prefix);
    void WriteSettings(PageKeyStore& store, const SV::String& prefix) const;

    // Prepares a job for the evaluation: header font and line height,
    // printable and body areas of both orientations, the print date, the
    // job's start-page handler. False when the job has no printer.
    bool InitJob(XPrintJob* job, XData& data);
    bool InitJob(XData& data) { return InitJob(&m_job, data); }
    // Draws page page (header, body, footnote) on the job's current device.
    bool BuildPage(uint16_t page);
    // The job's start-page handler while printing for real: header and
    // footnote of the page about to be printed; 0.
    int32_t StartPage(XPrintJob* job);

    SV::T_SIZE<short> GetHeaderSize(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& area);
    SV::T_SIZE<short> GetFootnoteSize(const SV::T_RECTANGLE<short>& area);
    short DrawHeader(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area);
    short DrawFootnote(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area);

    XPrintJob* GetJobA() { return &m_job; }
    XPrintList* GetPrintList() { return &m_job.GetPrintList(); }
    XPrinter* GetXPrinter() { return m_job.GetXPrinter(); }
    SV::Printer* GetPrinterA() const { return m_job.GetPrinterA(); }
    SV::OutputDevice* GetOutput() const { return m_job.GetOutput(); }
    // Lets the job draw on another device (the preview's page bitmaps).
    void SetPrinterA(SV::OutputDevice* device) { m_job.SetPrinterA(device); }
    uint16_t GetPageCount() const { return m_job.GetPageCount(); }
    // True for a landscape page.
    bool GetPageOrientation(uint16_t page) const { return m_job.GetPageOrientation(page) != 0; }
    void ClearJob() { m_job.ClearJob(); }

    uint16_t GetPageNo() const { return m_pageNo; }
    void SetPageNo(uint16_t page) { m_pageNo = page; }
    uint16_t GetPageCountOfPage() const { return m_pageCount; }
    void SetPageCountOfPage(uint16_t count) { m_pageCount = count; }
    uint16_t GetLineHeight() const { return m_lineHeight; }
    void SetLineHeight(uint16_t lh) { m_lineHeight = lh; }
    const SV::String& GetComment() const { return m_comment; }
    void SetComment(const SV::String& comment) { m_comment = comment; }
    const SV::String& GetAuthor() const { return m_author; }
    void SetAuthor(const SV::String& author) { m_author = author; }
    void SetPrintDate(const SV::DateTime& when) { m_printDate = when; }
    const SV::DateTime& GetPrintDate() const { return m_printDate; }
    int32_t GetPrintZone() const { return m_printZone; }
    // The footnote's last change text and software text (taken from the
    // evaluation by InitJob).
    void SetLastChanged(const SV::String& text) { m_lastChanged = text; }
    void SetSoftwareText(const SV::String& text) { m_softwareText = text; }
    const SV::T_RECTANGLE<short>& GetPortraitArea() const { return m_portraitArea; }
    const SV::T_RECTANGLE<short>& GetLandscapeArea() const { return m_landscapeArea; }

    // The header's name text with the path shortened to fit a width (never
    // below 11 characters).
    SV::String FitName(const SV::OutputDevice& device, int32_t width) const;

private:
    // m_font at m_fontSize points in the device's pixels, selected on it.
    void SetFontOn(SV::OutputDevice& device);
    void DrawSeparator(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& area, short y);
    bool HasAuthorLine() const;
    SV::String PageText(uint16_t page, uint16_t count) const;

    uint16_t m_pageNo = 0;
    uint16_t m_pageCount = 0;
    uint16_t m_lineHeight = 0;
    SV::T_RECTANGLE<short> m_portraitArea;
    SV::T_RECTANGLE<short> m_landscapeArea;
    SV::String m_comment;
    SV::String m_author;
    SV::String m_lastChanged;
    SV::String m_softwareText;
    SV::DateTime m_printDate;
    int32_t m_printZone = 0;
    // The separator line's width (0.2 mm) in printer pixels.
    uint16_t m_separatorWidth = 1;
    XPrintJob m_job;
};
