/*
 * Lays print items out on pages and sends a range of those pages to a printer. The list owns its
 * items and tracks the space left on the current page; page marks among the items open new pages,
 * and each item carries the zero-based number by which drawing later selects it. The job needs its
 * page areas before items are added, since the layout is measured against them. Printing takes one
 * page at a time and stops at the first recorded error, then puts the printer's settings back.
 */
#include "gui/print_job.h"

#include "base/geometry/d_rectangle.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/printer.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>

// ---- XPrintList ----

XPrintList::XPrintList(XPrintJob* owner) : m_owner(owner) {}

XPrintList::~XPrintList()
{
    Clear();
}

// Deletes the items, so pointers to them held elsewhere become invalid. The remaining space and
// the orientation stay as they are; InitJob resets those.
void XPrintList::Clear()
{
    for (XPrintItem* item : m_items)
        delete item;
    m_items.clear();
    m_pageCount = 0;
}

SV::OutputDevice* XPrintList::GetOutput() const
{
    return m_owner ? m_owner->GetOutput() : nullptr;
}

SV::Printer* XPrintList::GetPrinterA() const
{
    return m_owner ? m_owner->GetPrinterA() : nullptr;
}

XPrinter* XPrintList::GetXPrinter() const
{
    return m_owner ? m_owner->GetXPrinter() : nullptr;
}

// Takes ownership of the item and may delete it at once, so the caller must not use the pointer
// afterwards. Items are placed in the order they are added, each below the space used so far.
void XPrintList::AddItem(XPrintItem* item)
{
    if (!item) return;
    const bool itemLandscape = item->IsLandscape();
    if (item->GetType() == XPrintItem::NEWPAGE) {
        m_remainder = GetPageSpace(itemLandscape);
        // Counted before the number is assigned below, so the mark belongs to the page it opens:
        // the first mark gets page 0.
        ++m_pageCount;
    } else {
        // The first item brings its own page mark, so that every page starts with one and takes
        // that item's orientation.
        if (m_items.empty()) {
            m_landscape = itemLandscape;
            m_remainder = GetPageSpace(itemLandscape);
            AddItem(new NewPagePrintItem(itemLandscape));
        }
        SV::T_RECTANGLE<short> used = item->GetUsedSpace();
        // Only heights are compared, not widths. A change of orientation needs a new page even
        // when the item would fit.
        if (itemLandscape != m_landscape || PrintRectHeight(used) > PrintRectHeight(m_remainder)) {
            XPrintItem* last = GetLastItem();
            // A mark at the end means the page is still empty, so it is turned instead of being
            // followed by another. An item taller than a whole page therefore stays on this page
            // and does not cause endless new ones.
            if (last && last->GetType() == XPrintItem::NEWPAGE) {
                last->SetLandscape(itemLandscape);
                m_remainder = GetPageSpace(itemLandscape);
            } else {
                // The new page takes the orientation of the item that opens it.
                AddItem(new NewPagePrintItem(itemLandscape));
                // A gap that would open a page is dropped, since the page break already separates
                // the content; the new page mark stays.
                if (item->GetType() == XPrintItem::SEPARATOR) {
                    delete item;
                    return;
                }
            }
        }
        // Items only move down. With 200 as the next free row, an item at 0 to 49 moves to 200 to
        // 249, while one that already starts lower keeps its place.
        if (used.Top() < m_remainder.Top()) {
            const short dy = static_cast<short>(m_remainder.Top() - used.Top());
            used.Top() = m_remainder.Top();
            if (used.Bottom() != SV::T_RECTANGLE<short>::EMPTY)
                used.Bottom() = static_cast<short>(used.Bottom() + dy);
            item->SetUsedSpace(used);
        }
        // An item without a bottom edge uses up no space on the page.
        if (used.Bottom() != SV::T_RECTANGLE<short>::EMPTY) m_remainder.Top() = used.Bottom();
    }
    item->SetPageNo(static_cast<short>(m_pageCount - 1));
    m_landscape = itemLandscape;
    m_items.push_back(item);
}

// Without force, nothing is added to an empty list or right after another mark, which avoids blank
// pages.
void XPrintList::AddNewPage(bool force)
{
    if (!force &&
        (m_items.empty() || !m_items.back() || m_items.back()->GetType() == XPrintItem::NEWPAGE))
        return;
    XPrintItem* item = new NewPagePrintItem(m_landscape);
    // With -1 the mark matches no real page until BuildPages numbers it.
    item->SetPageNo(-1);
    m_items.push_back(item);
    ++m_pageCount;
    m_remainder = GetPageSpace(m_landscape);
}

// Takes ownership but skips the layout: the item gets the current page and orientation, is not
// checked for fit, and leaves the remaining space unchanged.
void XPrintList::AddItemDirect(XPrintItem* item)
{
    if (!item) return;
    item->SetPageNo(static_cast<short>(m_pageCount - 1));
    item->SetLandscape(m_landscape);
    m_items.push_back(item);
}

void XPrintList::AddTitle(const SV::String& title, bool flag, int lines)
{
    SV::OutputDevice* device = GetOutput();
    SV::T_RECTANGLE<short> area = m_remainder;
    const SV::Font font = device ? device->GetFont() : SV::Font();
    const int h = device ? device->GetTextSize("X").Height() : 0;
    // Keeps a title together with the lines that follow it: with a character height of 20 and 3
    // lines, 100 pixels must be free, or a new page starts. The title itself then gets two line
    // heights.
    if (area.Top() + (lines + 2) * h > area.Bottom()) {
        AddNewPage(flag);
        area = m_remainder;
    }
    area.Bottom() = static_cast<short>(area.Top() + 2 * h);
    AddItem(new TextPrintItem(title, font, area, flag));
}

void XPrintList::SetOrientation(bool landscape)
{
    if (m_landscape == landscape) return;
    // An empty list needs no mark yet, because its first item adds one. Otherwise an unused last
    // page is turned, and a used one is followed by a new page.
    if (!m_items.empty()) {
        XPrintItem* last = GetLastItem();
        if (last && last->GetType() == XPrintItem::NEWPAGE)
            last->SetLandscape(landscape);
        else
            AddItem(new NewPagePrintItem(landscape));
    }
    m_remainder = GetPageSpace(landscape);
    m_landscape = landscape;
}

// Numbers all items afresh from the marks alone: mark, text, mark, text become pages 0, 0, 1, 1,
// and the result is 2.
unsigned short XPrintList::BuildPages()
{
    m_pageCount = 0;
    for (XPrintItem* item : m_items) {
        if (!item) continue;
        if (item->GetType() == XPrintItem::NEWPAGE) ++m_pageCount;
        item->SetPageNo(static_cast<short>(m_pageCount - 1));
    }
    return m_pageCount;
}

bool XPrintList::BuildPage(unsigned short page, bool preview)
{
    XPrinter* printer = GetXPrinter();
    SV::OutputDevice* device = GetOutput();
    if (device) {
        device->Push();
        // Lifts any clipping left from before, so that it cannot cut this page; Pop restores it.
        device->ChangeClipRegion();
    }
    bool ok = true;
    for (XPrintItem* item : m_items)
        if (item && item->GetPageNo() == static_cast<short>(page) &&
            !item->Build(printer, preview)) {
            // The first item that fails ends the page, and the later ones are not drawn.
            ok = false;
            break;
        }
    if (device) device->Pop();
    return ok;
}

short XPrintList::GetPageOrientation(unsigned short page) const
{
    // The first item numbered with the page decides. A page without items takes the printer's
    // current orientation.
    for (const XPrintItem* item : m_items)
        if (item && item->GetPageNo() == static_cast<short>(page))
            return item->IsLandscape() ? 1 : 0;
    const SV::Printer* printer = GetPrinterA();
    return printer ? static_cast<short>(printer->GetOrientation()) : 0;
}

// ---- XPrintJob ----

XPrintJob::XPrintJob() : m_list(this) {}

XPrintJob::XPrintJob(SV::Printer* printer, bool preview)
    : m_printer(printer), m_list(this), m_preview(preview)
{
}

// The items are not copied: the new job starts with an empty list tied to itself, since two lists
// owning the same items would delete them twice. The progress pointer is shared.
XPrintJob::XPrintJob(const XPrintJob& o)
    : SV::LinkHdl(o), m_firstPage(o.m_firstPage), m_lastPage(o.m_lastPage),
      m_paperRect(o.m_paperRect), m_pageRect(o.m_pageRect), m_name(o.m_name),
      m_printer(o.m_printer), m_list(this), m_lastError(o.m_lastError), m_preview(o.m_preview),
      m_progress(o.m_progress), m_startPageHdl(o.m_startPageHdl), m_endPageHdl(o.m_endPageHdl)
{
}

// Leaves this job's own list, with its items and page areas, untouched.
XPrintJob& XPrintJob::operator=(const XPrintJob& o)
{
    if (this == &o) return *this;
    m_firstPage = o.m_firstPage;
    m_lastPage = o.m_lastPage;
    m_paperRect = o.m_paperRect;
    m_pageRect = o.m_pageRect;
    m_name = o.m_name;
    m_printer = o.m_printer;
    m_lastError = o.m_lastError;
    m_preview = o.m_preview;
    m_progress = o.m_progress;
    m_startPageHdl = o.m_startPageHdl;
    m_endPageHdl = o.m_endPageHdl;
    return *this;
}

XPrintJob::~XPrintJob() = default;

// Deletes earlier items and starts over in portrait. Must run before items are added, because the
// two areas decide where pages break.
bool XPrintJob::InitJob(const SV::T_RECTANGLE<short>& portrait,
                        const SV::T_RECTANGLE<short>& landscape)
{
    m_list.Clear();
    m_list.PageSpace(false) = portrait;
    m_list.PageSpace(true) = landscape;
    m_list.SetRemainderSpace(portrait);
    m_list.SetLandscape(false);
    return true;
}

void XPrintJob::ClearJob()
{
    m_list.Clear();
}

SV::T_RECTANGLE<short> XPrintJob::AdjustEdges(const DRectangle& margins)
{
    SV::Printer* printer = GetPrinterA();
    if (!printer) return SV::T_RECTANGLE<short>();
    const SV::T_SIZE<short> paper = printer->GetPaperSizePixel();
    m_paperRect = SV::T_RECTANGLE<short>(0, 0, static_cast<short>(paper.Width() - 1),
                                         static_cast<short>(paper.Height() - 1));
    const SV::T_POINT<short> offset = printer->GetPageOffsetPixel();
    const SV::T_SIZE<short> out = printer->GetOutputSizePixel();
    const SV::T_SIZE<short> inch = printer->LogicToPixel(SV::T_SIZE<short>(1, 1), SV::MAP_INCH);
    // The margins are in centimetres and measured from the paper's edge, while the result counts
    // from the printable area, hence the offset. At 300 pixels per inch, a 2 cm left margin is 236
    // pixels; with an offset of 50, left becomes 186.
    const double cmX = inch.Width() / 2.54, cmY = inch.Height() / 2.54;
    int left = static_cast<int>(std::trunc(margins.Left() * cmX)) - offset.X();
    int top = static_cast<int>(std::trunc(margins.Top() * cmY)) - offset.Y();
    left = std::max(left, 0);
    top = std::max(top, 0);
    int right = paper.Width() - static_cast<int>(std::trunc(margins.Right() * cmX)) - offset.X();
    int bottom = paper.Height() - static_cast<int>(std::trunc(margins.Bottom() * cmY)) - offset.Y();
    right = std::min(right, out.Width() - 1);
    bottom = std::min(bottom, out.Height() - 1);
    // Margins that leave no room are ignored, and the rectangle is built from the printer's output
    // size.
    if (left > right || top > bottom)
        m_pageRect = SV::T_RECTANGLE<short>(offset.X(), offset.Y(),
                                            static_cast<short>(offset.X() + out.Width() - 1),
                                            static_cast<short>(offset.Y() + out.Height() - 1));
    else
        m_pageRect = SV::T_RECTANGLE<short>(static_cast<short>(left), static_cast<short>(top),
                                            static_cast<short>(right), static_cast<short>(bottom));
    return m_pageRect;
}

// Page numbers here count from 1, and a last page of 0 means up to the end. With 5 pages, 0 to 9
// becomes 1 to 5, and 4 to 2 becomes just page 4. With no pages the range is 1 to 0, so the print
// loop does not run.
unsigned short XPrintJob::StartJob(SV::Printer* printer, unsigned short from, unsigned short to)
{
    if (!printer || printer->GetName().IsEmpty()) return XERR_NOPRINTER;
    if (printer->IsJobActive()) return XERR_PRINTBUSY;
    m_preview = false;
    if (!printer->StartJob(m_name)) return XERR_PRINTSTART;
    const unsigned short count = m_list.GetPageCount();
    m_firstPage = static_cast<unsigned short>(std::max<int>(1, std::min<int>(from, count)));
    m_lastPage = (to == 0 || to > count) ? count : std::max(m_firstPage, to);
    if (m_progress) m_progress->SetMaximum(m_lastPage - m_firstPage + 1);
    return 0;
}

bool XPrintJob::ProgressJob(unsigned short value)
{
    return !m_progress || m_progress->SetValue(value);
}

bool XPrintJob::StartPage(SV::Printer* printer)
{
    // The page is opened before the handler runs, so the handler can draw on it; a result other
    // than 0 refuses the page.
    return printer->StartPage() && m_startPageHdl.Call(this) == 0;
}

bool XPrintJob::EndPage(SV::Printer* printer)
{
    // Runs while the page is still open. If the handler refuses, the page is not closed here;
    // Print does that.
    const bool handlerOk = m_endPageHdl.Call(this) == 0;
    return handlerOk && printer->EndPage();
}

// The printer calls this through the link set in Print. The stored error ends the page loop.
int32_t XPrintJob::ErrorHdl(void* printer)
{
    if (printer)
        m_lastError = static_cast<unsigned short>(static_cast<SV::Printer*>(printer)->GetError());
    return 0;
}

int XPrintJob::Print(SV::Printer* printer, unsigned short from, unsigned short to)
{
    // Read before the job starts, because the loop changes the orientation for each page.
    const uint16_t orientation = printer ? printer->GetOrientation() : 0;
    const unsigned short started = StartJob(printer, from, to);
    if (started != 0) {
        m_lastError = started;
        return m_lastError;
    }
    const SV::Link savedHdl = printer->GetErrorHdl();
    printer->SetErrorHdl(LINK(this, XPrintJob, ErrorHdl));
    m_lastError = 0;
    // Items draw through m_printer, so it is pointed at the target printer for the length of the
    // job.
    SV::OutputDevice* savedDevice = m_printer.GetOutputDevice();
    if (savedDevice != printer) m_printer.SetOutputDevice(printer);
    // Zero-based here: pages 2 to 3 run as 1 and 2.
    for (unsigned i = m_firstPage - 1u; i < m_lastPage && m_lastError == 0; ++i) {
        printer->SetOrientation(
            static_cast<uint16_t>(m_list.GetPageOrientation(static_cast<unsigned short>(i))));
        m_currentPage = static_cast<unsigned short>(i);
        // The value counts finished pages: 0 at the first page and one below the maximum at the
        // last.
        if (!ProgressJob(static_cast<unsigned short>(i - m_firstPage + 1))) {
            // The user cancelled: an aborted operation, which shows no message.
            m_lastError = XERR_ABORTED;
            break;
        }
        // The steps run in this order, and the first failure skips the rest. The general print
        // error then replaces a code the error handler may have stored.
        if (!StartPage(printer) || !m_list.BuildPage(static_cast<unsigned short>(i), false) ||
            !EndPage(printer))
            m_lastError = XERR_PRINT;
    }
    if (savedDevice != printer) m_printer.SetOutputDevice(savedDevice);
    // A page that failed halfway is closed first: the orientation changes
    // only between pages. Then the orientation is restored before the job
    // ends or is aborted.
    if (m_lastError != 0 && printer->IsPrinting()) printer->EndPage();
    printer->SetOrientation(orientation);
    if (m_lastError != 0)
        printer->AbortJob();
    else if (!printer->EndJob())
        m_lastError = XERR_PRINTEND;
    // Put back only after the job has ended, so that errors raised while ending it still reach
    // this job.
    printer->SetErrorHdl(savedHdl);
    return m_lastError;
}

// Draws a zero-based page in preview mode on the job's own output device, without starting a
// printer job.
bool XPrintJob::BuildPage(unsigned short page)
{
    if (page >= m_list.GetPageCount()) return false;
    return m_list.BuildPage(page, true);
}
