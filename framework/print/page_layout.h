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

    const SV::String& GetDocName() const { return docName_; }
    void SetDocName(const SV::String& name) { docName_ = name; }
    const SV::String& GetStudyName() const { return studyName_; }
    void SetStudyName(const SV::String& name) { studyName_ = name; }
    const DRectangle& GetEdges() const { return edges_; }
    void SetEdges(const DRectangle& edges) { edges_ = edges; }
    uint16_t GetEdgeUnit() const { return edgeUnit_; }
    void SetEdgeUnit(uint16_t unit) { edgeUnit_ = unit; }
    uint16_t GetFlags() const { return flags_; }
    void SetFlags(uint16_t flags) { flags_ = flags; }
    // True when any of the bits is set.
    bool HasFlag(uint16_t bits) const { return (flags_ & bits) != 0; }
    void SetFlag(uint16_t bits, bool on)
    {
        flags_ = static_cast<uint16_t>(on ? (flags_ | bits) : (flags_ & ~bits));
    }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    const SV::Font& GetFont() const { return font_; }
    uint16_t GetFontSize() const { return fontSize_; }

protected:
    // Copies the settings (flags, font size, font, edges, unit); names,
    // modified mark and the reserved strings stay those of this object.
    void Copy(const PageData& other);

    SV::Font font_;
    uint16_t fontSize_ = 10;
    uint16_t flags_ = 0x0017;
    bool modified_ = false;
    SV::String docName_;
    SV::String studyName_;
    DRectangle edges_;
    uint16_t edgeUnit_ = PAGE_UNIT_CM;
    SV::String reserved1_;
    SV::String reserved2_;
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
    bool InitJob(XData& data) { return InitJob(&job_, data); }
    // Draws page page (header, body, footnote) on the job's current device.
    bool BuildPage(uint16_t page);
    // The job's start-page handler while printing for real: header and
    // footnote of the page about to be printed; 0.
    int32_t StartPage(XPrintJob* job);

    SV::T_SIZE<short> GetHeaderSize(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& area);
    SV::T_SIZE<short> GetFootnoteSize(const SV::T_RECTANGLE<short>& area);
    short DrawHeader(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area);
    short DrawFootnote(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area);

    XPrintJob* GetJobA() { return &job_; }
    XPrintList* GetPrintList() { return &job_.GetPrintList(); }
    XPrinter* GetXPrinter() { return job_.GetXPrinter(); }
    SV::Printer* GetPrinterA() const { return job_.GetPrinterA(); }
    SV::OutputDevice* GetOutput() const { return job_.GetOutput(); }
    // Lets the job draw on another device (the preview's page bitmaps).
    void SetPrinterA(SV::OutputDevice* device) { job_.SetPrinterA(device); }
    uint16_t GetPageCount() const { return job_.GetPageCount(); }
    // True for a landscape page.
    bool GetPageOrientation(uint16_t page) const { return job_.GetPageOrientation(page) != 0; }
    void ClearJob() { job_.ClearJob(); }

    uint16_t GetPageNo() const { return pageNo_; }
    void SetPageNo(uint16_t page) { pageNo_ = page; }
    uint16_t GetPageCountOfPage() const { return pageCount_; }
    void SetPageCountOfPage(uint16_t count) { pageCount_ = count; }
    uint16_t GetLineHeight() const { return lineHeight_; }
    void SetLineHeight(uint16_t lh) { lineHeight_ = lh; }
    const SV::String& GetComment() const { return comment_; }
    void SetComment(const SV::String& comment) { comment_ = comment; }
    const SV::String& GetAuthor() const { return author_; }
    void SetAuthor(const SV::String& author) { author_ = author; }
    void SetPrintDate(const SV::DateTime& when) { printDate_ = when; }
    const SV::DateTime& GetPrintDate() const { return printDate_; }
    int32_t GetPrintZone() const { return printZone_; }
    // The footnote's last change text and software text (taken from the
    // evaluation by InitJob).
    void SetLastChanged(const SV::String& text) { lastChanged_ = text; }
    void SetSoftwareText(const SV::String& text) { softwareText_ = text; }
    const SV::T_RECTANGLE<short>& GetPortraitArea() const { return portraitArea_; }
    const SV::T_RECTANGLE<short>& GetLandscapeArea() const { return landscapeArea_; }

    // The header's name text with the path shortened to fit a width (never
    // below 11 characters).
    SV::String FitName(const SV::OutputDevice& device, int32_t width) const;

private:
    // font_ at fontSize_ points in the device's pixels, selected on it.
    void SetFontOn(SV::OutputDevice& device);
    void DrawSeparator(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& area, short y);
    bool HasAuthorLine() const;
    SV::String PageText(uint16_t page, uint16_t count) const;

    uint16_t pageNo_ = 0;
    uint16_t pageCount_ = 0;
    uint16_t lineHeight_ = 0;
    SV::T_RECTANGLE<short> portraitArea_;
    SV::T_RECTANGLE<short> landscapeArea_;
    SV::String comment_;
    SV::String author_;
    SV::String lastChanged_;
    SV::String softwareText_;
    SV::DateTime printDate_;
    int32_t printZone_ = 0;
    // The separator line's width (0.2 mm) in printer pixels.
    uint16_t separatorWidth_ = 1;
    XPrintJob job_;
};
