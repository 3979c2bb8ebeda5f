/*
 * Keeps the page settings of an evaluation and lays out and draws the header and footnote around
 * each page body. InitJob collects the texts, fixes font and line height in printer pixels, and
 * hands the job the body areas left between header and footnote for both orientations. After that
 * BuildPage draws whole pages on the job's current device, while StartPage adds only header and
 * footnote during printing. GetHeaderSize and GetFootnoteSize reserve the space that DrawHeader
 * and DrawFootnote fill, so a change to one of a pair must be made in the other. Names, flags and
 * edges have to be set before InitJob, because the reserved heights depend on them.
 */
#include "framework/print/page_layout.h"

#include "framework/app/x_app.h"

#include "base/persist/load_list.h"
#include "base/persist/property_list.h"
#include "base/time_util.h"
#include "base/time_zone.h"
#include "base/version.h"
#include "framework/data/x_data.h"
#include "framework/print/preview_doc.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/printer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kModifiedText = " (modified)";
// A shortened path never gets shorter than this.
constexpr uint16_t kMinNameLength = 11;

// The parts of a text between line feeds.
std::vector<SV::String> SplitLines(const SV::String& text)
{
    std::vector<SV::String> lines;
    const char* p = text.GetStr();
    const char* start = p;
    const char* end = p + text.Len();
    for (; p != end; ++p)
        if (*p == '\n') {
            lines.emplace_back(start, static_cast<uint16_t>(p - start));
            start = p + 1;
        }
    // The rest after the last line feed is added even when empty, so the result has at least one
    // line and callers may subtract 1 from its size. "a\n" gives "a" and an empty line.
    lines.emplace_back(start, static_cast<uint16_t>(end - start));
    return lines;
}

short AreaWidth(const SV::T_RECTANGLE<short>& area)
{
    if (area.Right() == SV::T_RECTANGLE<short>::EMPTY) return 0;
    // Both edges belong to the area, so left 10 and right 19 make a width of 10.
    return static_cast<short>(area.Right() - area.Left() + 1);
}

// Ties a settings key to its flag bit and default. Reading and writing both go through the table
// of these, so the key spellings must stay as they are for stored settings to be found again.
struct FlagKey
{
    const char* key;
    uint16_t bit;
    bool on;
};

// The flag keys with their defaults when read.
constexpr FlagKey kFlagKeys[] = {
    {"PrintName", PAGE_PRINT_NAME, true},
    {"PrintData", PAGE_PRINT_DATE, true},
    {"PrintPageNo", PAGE_PRINT_PAGENO, true},
    {"PrintStudyName", PAGE_PRINT_STUDYNAME, true},
    {"PrintHeaderComment", PAGE_PRINT_COMMENT, false},
    {"PrintSoftware", PAGE_PRINT_SOFTWARE, true},
    {"PrintLastChanged", PAGE_PRINT_LASTCHANGED, true},
    {"PrintAuthor", PAGE_PRINT_AUTHOR, true},
};

double ReadDouble(const PageKeyStore& store, const SV::String& key, double def)
{
    const SV::String text = store.ReadPageKey(key, SV::String());
    if (text.IsEmpty()) return def;
    char* end = nullptr;
    const double value = std::strtod(text.GetStr(), &end);
    // Text that does not start with a number, or that gives an infinity or NaN, falls back to the
    // default; text after a valid number is ignored, so "2.5 x" reads as 2.5.
    if (end == text.GetStr() || !std::isfinite(value)) return def;
    return value;
}

// The application's double form of a key ("%1.12f").
SV::String DoubleText(double value)
{
    return XApp::KeyText(value);
}

} // namespace

// ---- PageData ----

PageData::PageData()
    : m_font(SV::String("Arial"), SV::T_SIZE<short>(0, 0)), m_edges(2.0, 2.0, 2.0, 2.0)
{
    // The drawing code passes the top of a line as the text position, which fits only a font
    // aligned at its top. The size stays 0 until SetFontOn works it out for a device.
    m_font.ChangeAlign(SV::ALIGN_TOP);
}

// What Copy leaves out starts at its defaults here, so a copied object has no names and is not
// marked as modified.
PageData::PageData(const PageData& other) : SV::LinkHdl(other)
{
    Copy(other);
}

PageData& PageData::operator=(const PageData& other)
{
    if (this != &other) Copy(other);
    return *this;
}

PageData::~PageData() = default;

void PageData::Copy(const PageData& other)
{
    m_flags = other.m_flags;
    m_fontSize = other.m_fontSize;
    m_font = other.m_font;
    m_edges = other.m_edges;
    m_edgeUnit = other.m_edgeUnit;
}

// ---- PreviewDocData ----

PreviewDocData::PreviewDocData(XAppExtension* doc, short dataId, XData* data, SV::Printer* printer)
    : XDocData(doc, data, dataId), m_job(printer, true)
{
}

// The body runs before m_job and the other members are destroyed, so they still exist while the
// document drops its preview. The cast gives null for a missing extension or one of another type,
// and then nothing is done.
PreviewDocData::~PreviewDocData()
{
    // An evaluation going away takes its preview with it: the shown pages
    // may refer to its data.
    if (auto* doc = dynamic_cast<PreviewDoc*>(GetExtension())) doc->ForgetPageData(this);
}

void* PreviewDocData::GetData()
{
    // The pointer loses its type here and must be cast back to PreviewDocData, not to one of the
    // two base classes, whose parts may lie at other addresses.
    return this;
}

void PreviewDocData::Registrate(XLoadList* list, short, void*)
{
    // The numbers 1 to 5 identify the values in the list and must stay with their members. Font,
    // names and header texts are not registered.
    if (!list) return;
    list->Registrate(1, &m_edges, 1);
    // The unit is stored as a signed short; both have the same bytes.
    list->Registrate(2, reinterpret_cast<short*>(&m_edgeUnit), 1);
    list->Registrate(3, &m_reserved1);
    list->Registrate(4, &m_reserved2);
    list->Registrate(5, &m_flags, 1);
}

void PreviewDocData::ReadSettings(const PageKeyStore& store, const SV::String& prefix)
{
    m_edges.Left() = ReadDouble(store, prefix + "EdgeLeft", 2.0);
    m_edges.Top() = ReadDouble(store, prefix + "EdgeTop", 2.0);
    m_edges.Right() = ReadDouble(store, prefix + "EdgeRight", 2.0);
    m_edges.Bottom() = ReadDouble(store, prefix + "EdgeBottom", 2.0);
    const SV::String unit = store.ReadPageKey(prefix + "EdgeUnit", SV::String("cm"));
    // Any unit text that does not match "inch" counts as cm.
    m_edgeUnit = unit.IEquals(SV::String("inch")) ? PAGE_UNIT_INCH : PAGE_UNIT_CM;
    uint16_t flags = 0;
    for (const FlagKey& f : kFlagKeys) {
        const SV::String text = store.ReadPageKey(prefix + f.key, SV::String(f.on ? "1" : "0"));
        // A missing key takes the table's default, but a text without a number counts as 0 and
        // turns the flag off.
        if (std::atoi(text.GetStr()) != 0) flags = static_cast<uint16_t>(flags | f.bit);
    }
    // The whole set is replaced, so PAGE_HAS_AUTHOR, which has no key, is cleared. With all keys
    // missing the result is 0x0717.
    m_flags = flags;
}

void PreviewDocData::WriteSettings(PageKeyStore& store, const SV::String& prefix) const
{
    store.WritePageKey(prefix + "EdgeLeft", DoubleText(m_edges.Left()));
    store.WritePageKey(prefix + "EdgeTop", DoubleText(m_edges.Top()));
    store.WritePageKey(prefix + "EdgeRight", DoubleText(m_edges.Right()));
    store.WritePageKey(prefix + "EdgeBottom", DoubleText(m_edges.Bottom()));
    store.WritePageKey(prefix + "EdgeUnit",
                       SV::String(m_edgeUnit == PAGE_UNIT_INCH ? "inch" : "cm"));
    // Each flag is written as 1 or 0 even where it equals its default, so a later change of the
    // defaults does not alter stored settings.
    for (const FlagKey& f : kFlagKeys)
        store.WritePageKey(prefix + f.key, SV::String(HasFlag(f.bit) ? "1" : "0"));
}

// Turns the point size into the device's pixels and then into its logical units: 10 points at 600
// dots per inch are about 83 pixels. The size stays in m_font, and BuildPage selects that font
// again without recomputing it, so InitJob must have run first.
void PreviewDocData::SetFontOn(SV::OutputDevice& device)
{
    const SV::T_SIZE<short> size =
        device.LogicToPixel(SV::T_SIZE<short>(0, static_cast<short>(m_fontSize)), SV::MAP_POINT);
    // In the device's own units (printer pixels on the printer and on the
    // preview's scaled page bitmaps).
    const SV::T_SIZE<short> logical = device.PixelToLogic(size);
    m_font.ChangeSize(SV::T_SIZE<short>(0, logical.Height()));
    device.ChangeFont(m_font);
}

bool PreviewDocData::InitJob(XPrintJob* job, XData& data)
{
    if (!job) return false;
    SV::Printer* printer = job->GetPrinterA();
    if (!printer) return false;

    PropertyList properties;
    data.AddProperties(properties, XData::PROPERTY(0));
    m_comment = properties.GetComment();
    // An evaluation without a comment shows its description in the header instead.
    if (m_comment.IsEmpty()) m_comment = data.GetDescription();
    m_author = properties.GetProperty("Evaluation operator");
    const TimeStamp& changed = data.GetLastChanged();
    m_lastChanged =
        changed.IsSet() ? TimeUtil::MakeDateString(SV::DateTime(changed)) : SV::String();
    m_softwareText = XVersion::SoftwareTitleWithVersion();
    SetXData(&data);
    job->SetName(data.GetName());
    job->SetStartPageHdl(LINK(this, PreviewDocData, StartPage));

    // Must come before the measuring below, so that font size, line height and areas are all in
    // pixels.
    printer->ChangeMapMode(SV::MapMode(SV::MAP_PIXEL));
    SetFontOn(*printer);
    // A line is a quarter higher than the text: a text height of 80 gives 100.
    m_lineHeight = static_cast<uint16_t>(5 * printer->GetTextSize(SV::String("X")).Height() / 4);
    const SV::T_SIZE<short> inch = printer->LogicToPixel(SV::T_SIZE<short>(1, 1), SV::MAP_INCH);
    // 600 pixels per inch give 4.7, rounded to 5; the lower bound of 1 keeps the line from getting
    // width 0 at coarse resolutions.
    m_separatorWidth = static_cast<uint16_t>(std::max(1L, std::lround(inch.Width() * 0.2 / 25.4)));

    // The loop switches the printer's orientation to measure both page forms, so the current one
    // is saved here and put back afterwards.
    const uint16_t orientation = printer->GetOrientation();
    SV::T_RECTANGLE<short> bodies[2];
    for (int landscape = 0; landscape < 2; ++landscape) {
        printer->SetOrientation(landscape ? SV::ORIENTATION_LANDSCAPE : SV::ORIENTATION_PORTRAIT);
        SV::T_RECTANGLE<short> area = job->AdjustEdges(m_edges);
        (landscape ? m_landscapeArea : m_portraitArea) = area;
        // With a line height of 100, three header items and a two-line footnote take 250 each, so
        // an area from 0 to 6999 leaves a body from 250 to 6749.
        SV::T_RECTANGLE<short> body = area;
        body.Top() = static_cast<short>(body.Top() + GetHeaderSize(*printer, area).Height());
        body.Bottom() = static_cast<short>(body.Bottom() - GetFootnoteSize(area).Height());
        bodies[landscape] = body;
    }
    printer->SetOrientation(orientation);

    // Stored once per job, so the headers of all its pages show the same date.
    m_printDate = SV::DateTime();
    m_printZone = TimeZone().GetTimeZone();
    job->SetPrinterA(printer);
    return job->InitJob(bodies[0], bodies[1]);
}

bool PreviewDocData::BuildPage(uint16_t page)
{
    const SV::T_RECTANGLE<short>& area =
        GetPageOrientation(page) ? m_landscapeArea : m_portraitArea;
    m_pageCount = GetPageCount();
    m_pageNo = page;
    SV::OutputDevice* device = GetOutput();
    // Without a device nothing is drawn and the call still succeeds; page number and count are
    // already stored by then.
    if (!device) return true;
    device->ChangeFont(m_font);
    DrawHeader(device, area);
    m_job.BuildPage(page);
    // Building the body may have left another font selected, so the header font is chosen again
    // for the footnote.
    device->ChangeFont(m_font);
    DrawFootnote(device, area);
    return true;
}

int32_t PreviewDocData::StartPage(XPrintJob* job)
{
    if (!job) return 0;
    SV::Printer* printer = job->GetPrinterA();
    if (!printer) return 0;
    // The area is worked out anew from the job passed in, not taken from the areas that InitJob
    // stored.
    const SV::T_RECTANGLE<short> area = job->AdjustEdges(m_edges);
    m_pageNo = job->GetCurrentPage();
    m_pageCount = job->GetPageCount();
    SetFontOn(*printer);
    DrawHeader(printer, area);
    printer->ChangeFont(m_font);
    DrawFootnote(printer, area);
    return 0;
}

SV::String PreviewDocData::PageText(uint16_t page, uint16_t count) const
{
    return SV::String("Page ") + SV::String(static_cast<unsigned>(page)) + " of " +
           SV::String(static_cast<unsigned>(count));
}

SV::T_SIZE<short> PreviewDocData::GetHeaderSize(SV::OutputDevice& device,
                                                const SV::T_RECTANGLE<short>& area)
{
    // Counts the items under the same conditions as DrawHeader; one or two share a line, three or
    // four need two lines.
    int items = 0;
    if (HasFlag(PAGE_PRINT_STUDYNAME) && !studyName_.IsEmpty()) ++items;
    if (HasFlag(PAGE_PRINT_DATE)) ++items;
    if (HasFlag(PAGE_PRINT_NAME) && !m_docName.IsEmpty()) ++items;
    if (HasFlag(PAGE_PRINT_PAGENO)) ++items;
    int h = items == 0 ? 0 : (items <= 2 ? m_lineHeight : 2 * m_lineHeight);
    if (HasFlag(PAGE_PRINT_COMMENT) && !m_comment.IsEmpty()) {
        const int lines = static_cast<int>(SplitLines(m_comment).size());
        // Comment lines are spaced by the bare text height and only the last takes a full line
        // height: three lines at text height 80 and line height 100 make 260. The font must
        // already be selected on the device.
        h += device.GetTextSize(SV::String("X")).Height() * (lines - 1) + m_lineHeight;
    }
    if (h > 0) h += m_lineHeight / 2;
    return SV::T_SIZE<short>(AreaWidth(area), static_cast<short>(h));
}

bool PreviewDocData::HasAuthorLine() const
{
    return HasFlag(PAGE_PRINT_AUTHOR) && !m_author.IsEmpty();
}

// The software text stands at the right of the bottom line, so it needs a line of its own only
// when neither author nor last change is shown.
SV::T_SIZE<short> PreviewDocData::GetFootnoteSize(const SV::T_RECTANGLE<short>& area)
{
    int lines = 0;
    if (HasAuthorLine())
        lines = HasFlag(PAGE_PRINT_LASTCHANGED) ? 2 : 1;
    else if (HasFlag(PAGE_PRINT_LASTCHANGED) || HasFlag(PAGE_PRINT_SOFTWARE))
        lines = 1;
    int h = lines * m_lineHeight;
    if (h > 0) h += m_lineHeight / 2;
    return SV::T_SIZE<short>(AreaWidth(area), static_cast<short>(h));
}

SV::String PreviewDocData::FitName(const SV::OutputDevice& device, int32_t width) const
{
    const SV::DirEntry entry(m_docName);
    uint16_t length = m_docName.Len();
    SV::String text = m_docName;
    // Asks for a form one character shorter each time until the text fits. At the lower limit the
    // loop ends, so the result can still be wider than the given width.
    while (device.GetTextWidth(text) > width && length > kMinNameLength) {
        --length;
        text = entry.GetFull(SV::FSYS_STYLE_HOST, false, length);
    }
    return text;
}

void PreviewDocData::DrawSeparator(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& area,
                                   short y)
{
    // The old pen is put back because the same device goes on to draw the page body.
    const SV::Pen old = device.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK), m_separatorWidth));
    const short right = area.Right() == SV::T_RECTANGLE<short>::EMPTY ? area.Left() : area.Right();
    device.DrawLine(SV::T_POINT<short>(area.Left(), y), SV::T_POINT<short>(right, y));
    device.ChangePen(old);
}

short PreviewDocData::DrawHeader(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area)
{
    if (!device) return 0;
    const short lh = static_cast<short>(m_lineHeight);
    const short L = area.Left();
    const short R = area.Right() == SV::T_RECTANGLE<short>::EMPTY ? area.Left() : area.Right();
    const short T = area.Top();
    const short line1 = T;
    const short line2 = static_cast<short>(T + lh);
    auto rightX = [&](const SV::String& text) {
        return static_cast<short>(R - device->GetTextWidth(text));
    };

    const bool studyOn = HasFlag(PAGE_PRINT_STUDYNAME) && !studyName_.IsEmpty();
    const bool nameOn = HasFlag(PAGE_PRINT_NAME) && !m_docName.IsEmpty();
    const bool dateOn = HasFlag(PAGE_PRINT_DATE);
    const bool pageOn = HasFlag(PAGE_PRINT_PAGENO);
    const SV::String dateText = TimeUtil::MakeDateString(m_printDate);
    int drawn = 0;

    if (studyOn) {
        device->DrawText(SV::T_POINT<short>(L, line1), studyName_);
        ++drawn;
    }
    if (nameOn) {
        // Study and name alone share the first line, the study at the left and the name at the
        // right; otherwise the name stands at the left.
        if (studyOn && !dateOn && !pageOn) {
            SV::String text = m_docName;
            if (m_modified) text += kModifiedText;
            device->DrawText(SV::T_POINT<short>(rightX(text), line1), text);
        } else {
            const bool onLine2 = studyOn || (dateOn && pageOn);
            int32_t width = AreaWidth(area);
            if (dateOn)
                width -= device->GetTextWidth(dateText);
            else if (pageOn)
                width -= device->GetTextWidth(PageText(m_pageCount, m_pageCount));
            // The mark's width is taken off before shortening, so only the path is cut and the
            // mark stays whole.
            if (m_modified) width -= device->GetTextWidth(SV::String(kModifiedText));
            SV::String text = FitName(*device, width);
            if (m_modified) text += kModifiedText;
            device->DrawText(SV::T_POINT<short>(L, onLine2 ? line2 : line1), text);
        }
        ++drawn;
    }
    if (dateOn) {
        // The date moves to the left edge only when the page number is its sole companion, since
        // that takes the right edge of the same line.
        const short x = (!studyOn && !nameOn && pageOn) ? L : rightX(dateText);
        device->DrawText(SV::T_POINT<short>(x, line1), dateText);
        ++drawn;
    }
    if (pageOn) {
        // Page numbers count from 0 inside the job and from 1 in print, so page 0 reads "Page 1".
        const SV::String text = PageText(static_cast<uint16_t>(m_pageNo + 1), m_pageCount);
        // The page number drops to the second line when the date already holds the right edge
        // beside a study or name, or when study and name are both shown without a date.
        const bool onLine2 = (dateOn && (studyOn || nameOn)) || (!dateOn && studyOn && nameOn);
        device->DrawText(SV::T_POINT<short>(rightX(text), onLine2 ? line2 : line1), text);
        ++drawn;
    }

    const int itemLines = drawn == 0 ? 0 : (drawn <= 2 ? 1 : 2);
    int y = lh * itemLines;
    if (HasFlag(PAGE_PRINT_COMMENT) && !m_comment.IsEmpty()) {
        const short hX = device->GetTextSize(SV::String("X")).Height();
        const std::vector<SV::String> lines = SplitLines(m_comment);
        short ly = static_cast<short>(T + lh * itemLines);
        for (const SV::String& line : lines) {
            device->DrawText(SV::T_POINT<short>(L, ly), line);
            ly = static_cast<short>(ly + hX);
        }
        // Gives the same sum as GetHeaderSize: three lines at text height 80 and line height 100
        // are 240 + 100 - 80 = 260.
        y += static_cast<int>(lines.size()) * hX + lh - hX;
    }
    if (y == 0) return 0;
    DrawSeparator(*device, area, static_cast<short>(T + y));
    return static_cast<short>(y + lh / 2);
}

// Builds upwards from the bottom edge: last change on the lowest line, the author above it or in
// its place, the software text at the right of the lowest line.
short PreviewDocData::DrawFootnote(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area)
{
    if (!device) return 0;
    const short lh = static_cast<short>(m_lineHeight);
    const short L = area.Left();
    const short R = area.Right() == SV::T_RECTANGLE<short>::EMPTY ? area.Left() : area.Right();
    const short B = area.Bottom();
    int y = 0;
    bool lastDrawn = false;
    if (HasFlag(PAGE_PRINT_LASTCHANGED)) {
        device->DrawText(SV::T_POINT<short>(L, static_cast<short>(B - lh)),
                         SV::String("Last Changed: ") + m_lastChanged);
        lastDrawn = true;
        y += lh;
    }
    if (HasAuthorLine()) {
        const short ay = static_cast<short>(lastDrawn ? B - 2 * lh : B - lh);
        device->DrawText(SV::T_POINT<short>(L, ay), SV::String("Author: ") + m_author);
        y += lh;
    }
    if (HasFlag(PAGE_PRINT_SOFTWARE)) {
        const short x = static_cast<short>(R - device->GetTextWidth(m_softwareText));
        device->DrawText(SV::T_POINT<short>(x, static_cast<short>(B - lh)), m_softwareText);
        // The software text adds height only if no line has been counted yet, as in
        // GetFootnoteSize.
        if (y == 0) y = lh;
    }
    if (y == 0) return 0;
    // With bottom 7000, line height 100 and two lines, the texts start at 6800 and 6900 and the
    // separator lies at 6750, half a line above them.
    DrawSeparator(*device, area, static_cast<short>(B - y - lh / 2));
    return static_cast<short>(y + lh / 2);
}
