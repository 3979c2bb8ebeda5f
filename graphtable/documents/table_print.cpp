/*
 * Keeps a table's print settings and cuts a report into print items, one for each page or group of
 * columns. The collector measures the report in the print font, sorts the visible columns into
 * groups that fit the page width, then walks the row range and fills one item after another. Each
 * finished item goes to the print list, and its Build later prints it into the used space recorded
 * during collection. The settings are held by reference and change on the way: the title is
 * cleared once it has been printed, and a consent to oversize tables is remembered there.
 */
#include "graphtable/documents/table_print.h"

#include "base/persist/load_list.h"
#include "framework/extension/x_app_extension.h"
#include "graphtable/documents/print_keys.h"
#include "gui/print_job.h"
#include "gui/prop_list_print.h"
#include "gui/x_printer.h"
#include "platform/sv/application.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/output_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

using Rect = SV::T_RECTANGLE<short>;

// Positions are computed in int, so that products such as header rows times row height have room,
// and are narrowed here for the short rectangles. The result must lie within the range of a short.
short PrintS(int v)
{
    return static_cast<short>(v);
}

// Both edges belong to the rectangle, hence the + 1: left 0 and right 99 give 100. An empty
// rectangle counts as 0, so its edges are not used.
int Width(const Rect& r)
{
    return r.IsEmpty() ? 0 : r.Right() - r.Left() + 1;
}

int PrintHeight(const Rect& r)
{
    return r.IsEmpty() ? 0 : r.Bottom() - r.Top() + 1;
}

using printkeys::ReadBool;

} // namespace

// Settings.

TablePrintInfo::TablePrintInfo() : m_font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 0)) {}

TablePrintInfo::~TablePrintInfo() = default;

// The access mode and the user pointer are ignored, so the same members are registered in every
// case. Both TAG_PRINT entries point at the same member and so carry one value.
void TablePrintInfo::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_PRINT, &m_print);
    list->Registrate(TAG_LANDSCAPE, &m_landscape);
    // Stored twice since the first files; readers apply both.
    list->Registrate(TAG_PRINT, &m_print);
    list->Registrate(TAG_ALL, &m_all);
    list->Registrate(TAG_SEPARATE, &m_separate);
    list->Registrate(TAG_FONT, &m_font);
    list->Registrate(TAG_FONT_SIZE, &m_fontSize);
    list->Registrate(TAG_ALL_ROWS, &m_allRows);
    list->Registrate(TAG_START, &m_start);
    list->Registrate(TAG_END, &m_end);
    list->Registrate(TAG_SEPARATE_PAGE, &m_separatePage);
}

// The defaults passed here equal the member initialisers of a new object: print on, portrait, all
// rows, start 0, end -1. Keep the two in step. Without an extension the settings stay as they are.
void TablePrintInfo::ReadConfig(XAppExtension* ext, const SV::String& prefix)
{
    if (!ext) return;
    m_print = ReadBool(ext, prefix + "PrintTable", "1");
    m_landscape = ReadBool(ext, prefix + "PrintTableLandscape", "0");
    m_all = ReadBool(ext, prefix + "PrintTableAll", "1");
    m_separate = ReadBool(ext, prefix + "PrintTableSeparate", "0");
    m_separatePage = ReadBool(ext, prefix + "PrintTableSeparatePage", "0");
    m_allRows = ReadBool(ext, prefix + "PrintTableAllRows", "1");
    m_start = ext->ReadKey(prefix + "PrintTableStart", SV::String("0")).ToLong();
    m_end = ext->ReadKey(prefix + "PrintTableEnd", SV::String("-1")).ToLong();
}

// Flags are written as "1" or "0", the same form as the defaults ReadConfig passes. Start and end
// are zero-based row indices, with -1 for an open end.
void TablePrintInfo::WriteConfig(XAppExtension* ext, const SV::String& prefix) const
{
    if (!ext) return;
    auto flag = [](bool on) { return SV::String(on ? "1" : "0"); };
    ext->WriteKey(prefix + "PrintTable", flag(m_print));
    ext->WriteKey(prefix + "PrintTableLandscape", flag(m_landscape));
    ext->WriteKey(prefix + "PrintTableAll", flag(m_all));
    ext->WriteKey(prefix + "PrintTableSeparate", flag(m_separate));
    ext->WriteKey(prefix + "PrintTableSeparatePage", flag(m_separatePage));
    ext->WriteKey(prefix + "PrintTableFontSize", SV::String(int(m_fontSize)));
    ext->WriteKey(prefix + "PrintTableAllRows", flag(m_allRows));
    ext->WriteKey(prefix + "PrintTableStart", SV::String(long(m_start)));
    ext->WriteKey(prefix + "PrintTableEnd", SV::String(long(m_end)));
}

// One page's share of a table.

TablePrintItem::TablePrintItem(const XReport& report)
    : XReport(report.GetReportInterfaceShared()), XPrintItem(false)
{
    // Only the shared interface and the header height come from the report here. CollectPages
    // fills in the columns, the size unit and the rows before it hands the item to the print list.
    m_type = static_cast<XPrintItem::TYPE>(TYPE_TABLE);
    SetHeaderHeight(report.GetHeaderHeight());
}

TablePrintItem::~TablePrintItem() = default;

// Prints through the XReport half into the used space kept by the XPrintItem half. The device gets
// its previous font back, so that the next item does not inherit this one. Without a printer or
// device nothing is drawn, and the result is still true.
bool TablePrintItem::Build(XPrinter* printer, bool)
{
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) return true;
    const SV::Font previous = device->ChangeFont(m_font);
    Print(device, GetUsedSpace());
    device->ChangeFont(previous);
    return true;
}

// Cutting a table into pages.

TablePageCollector::TablePageCollector(const XReport& report, TablePrintInfo& info)
    : m_info(info), m_report(report)
{
}

// The title, when there is one, is put in quotes into the first sentence. Any answer but Yes
// counts as a refusal. CollectPages stores the answer in the print list, so this is called only
// while the list has none.
bool TablePageCollector::QueryAllowOversize()
{
    SV::String text("The report table ");
    if (!m_info.GetTitle().IsEmpty()) text += SV::String("'") + m_info.GetTitle() + "' ";
    text += "is too wide to fit on the page: the columns that do not fit continue on the "
            "following pages.\nYou should reduce the number of columns\nor adjust columns "
            "widths.\n\nDo you want to continue?";
    SV::QueryBox box(SV::Application::GetAppWindow(), SV::WB_YES_NO, text);
    return box.Execute() == SV::RET_YES;
}

bool TablePageCollector::CollectPages(XPrintList* list)
{
    // Nothing to print is a success: a table switched off, without rows or without columns returns
    // true. False is kept for a refusal or a failed step.
    if (!list || !m_info.GetPrint()) return true;
    const int32_t rowCount = m_report.GetRowCount();
    if (rowCount == 0 || m_report.GetColumns().GetCount() == 0) return true;

    const bool landscape = m_info.GetLandscape();
    list->SetOrientation(landscape);
    SV::OutputDevice* device = list->GetOutput();
    // Measured in the font the device has on entry, before the table font is set. It serves only
    // to reserve room for the title.
    const int h0 = device ? device->GetTextSize(SV::String("x")).Height() : 0;

    SV::Font font = m_info.GetFont();
    font.ChangeTransparent(true);
    // The font size is in points and is converted to device pixels. Without a device the number is
    // used as it stands, and the character sizes below stay 0, so that columns and rows take no
    // room.
    const short pixels = device ? device
                                      ->LogicToPixel(SV::T_SIZE<short>(0, m_info.GetFontSize()),
                                                     uint16_t(SV::MAP_POINT))
                                      .Height()
                                : m_info.GetFontSize();
    font.ChangeSize(SV::T_SIZE<short>(0, pixels));
    font.ChangeCharSet(SV::CHARSET_ANSI);
    short cw = 0, ch = 0;
    if (device) {
        const SV::Font previous = device->ChangeFont(font);
        const SV::T_SIZE<short> x = device->GetTextSize(SV::String("x"));
        cw = x.Width();
        ch = x.Height();
        device->ChangeFont(previous);
    }
    // A row is one and a half characters high: a height of 10 gives 15, and 13 gives 19 after
    // integer division.
    const int r = (3 * ch) / 2;

    const int32_t start = m_info.GetStart();
    // A start outside the table falls back to the first row. The stored end is the last row
    // itself, while end is one past it: of 100 rows, 9 becomes 10, and -1 or 250 becomes 100.
    int32_t current = start < 0 || start >= rowCount ? 0 : start;
    const int32_t endRow = m_info.GetEnd();
    const int32_t end = endRow >= 0 && endRow < rowCount ? endRow + 1 : rowCount;

    // The parameter block takes the title with it, and the title is then cleared so that it does
    // not appear again above the table. The settings lose it too, so a caller must set it again
    // before another run.
    if (m_parameters.GetCount() > 0) {
        ParameterPageCollector parameters(m_parameters, m_info.GetTitle());
        if (!parameters.CollectPages(list)) return false;
        m_info.SetTitle(SV::String());
    }

    const ReportInterface* iface = m_report.GetReportInterface();
    const short headerRows = m_report.GetHeaderHeight();
    // The columns as the pages print them: fitted to their headers in the
    // table font and widened to the cells they print. The room the screen
    // keeps for the widest values to come is not needed on paper, where it
    // only widened the band table past a portrait page; columns of
    // sub-columns, which the cells do not widen, keep it.
    ReportColumns printed;
    printed.Copy(m_report.GetColumns(), true);
    if (device) {
        // The widths must be measured with the table font set, because cw belongs to that font.
        // The fitting gets the row range as well, so it has to follow the clamping of start and
        // end.
        const SV::Font previous = device->ChangeFont(font);
        for (const auto& c : printed) {
            if (!c) continue;
            if (c->GetSubCount() < 2) c->SetWidestValue(short(0));
            c->RecalcWidth(*device, cw, headerRows);
        }
        m_report.FitColumnsToCells(*device, printed, cw, current, end);
        device->ChangeFont(previous);
    }
    // The columns side by side on a page: all of them when they fit, else
    // groups that fit, the first shown column (which names the row) leading
    // each group where there is room for it; a column wider than the page
    // alone is cut at the page's edge.
    const int pageWidth = Width(list->GetPageSpace(landscape));
    std::vector<int> shown;
    int total = 0;
    for (int i = 0; i < printed.GetCount(); ++i)
        if (const auto& c = printed.GetEntry(i); c && c->IsVisible()) {
            shown.push_back(i);
            total += c->GetFullWidth() * cw;
        }
    const auto width = [&](int i) { return printed.GetEntry(i)->GetFullWidth() * cw; };
    std::vector<std::vector<int>> groups;
    // With no visible column this still adds one empty group, so that groups.front() below is
    // valid. A single column is never split, however wide it is.
    if (total <= pageWidth || shown.size() < 2) {
        groups.push_back(shown);
    } else {
        if (!m_info.GetAllowOversize()) {
            // The list's answer is 0 before the question, 1 for yes and -1 for no. A refusal
            // therefore also ends later tables of the same list that are too wide, without asking
            // again.
            if (list->GetOversizeAnswer() == 0)
                list->SetOversizeAnswer(QueryAllowOversize() ? 1 : -1);
            if (list->GetOversizeAnswer() < 0) return false;
            m_info.SetAllowOversize(true);
        }
        const int key = shown.front();
        size_t next = 1;
        std::vector<int> group{key};
        int used = width(key);
        // With a page of 100 and widths 30, 40, 50 and 60, the groups are {0,1}, {0,2} and {0,3},
        // using 70, 80 and 90. An empty group takes the next column whatever its width, which
        // keeps the loop moving.
        while (next < shown.size()) {
            const int w = width(shown[next]);
            if (used + w <= pageWidth || group.empty()) {
                group.push_back(shown[next++]);
                used += w;
                continue;
            }
            // A repeated first column that leaves no room for the next one
            // gives way to it.
            if (group.size() == 1 && group[0] == key && !groups.empty()) {
                group.clear();
                used = 0;
                continue;
            }
            groups.push_back(group);
            group.clear();
            used = 0;
            if (width(key) + w <= pageWidth) {
                group.push_back(key);
                used = width(key);
            }
        }
        if (!group.empty()) groups.push_back(group);
    }
    // A page's item of the rows with one group's columns.
    const auto makeItem = [&](const std::vector<int>& group) {
        std::unique_ptr<TablePrintItem> item(new (std::nothrow) TablePrintItem(m_report));
        if (!item) return item;
        item->SetLandscape(landscape);
        item->SetFont(font);
        item->SetSizeUnit(SV::T_SIZE<short>(cw, ch));
        item->GetColumns().Copy(printed, true);
        // Columns of other groups are hidden, not removed, so that the indices in the group still
        // match the positions in printed.
        for (int i = 0; i < item->GetColumns().GetCount(); ++i)
            if (const auto& c = item->GetColumns().GetEntry(i))
                if (std::find(group.begin(), group.end(), i) == group.end()) c->SetVisible(false);
        return item;
    };
    // Places the item at the top of the free space, centred when it fits.
    const auto place = [&](TablePrintItem& item, const Rect& free, int& left, int& right) {
        // A table 600 wide in a space of 1000 starting at 0 gets left 200 and right 800. One that
        // is too wide starts at the left edge and ends at the page's edge. The caller reuses left
        // and right for the used space.
        const int tw = item.GetScrollWidth(0, 2047) * cw;
        left = free.Left();
        right = free.IsEmpty() ? free.Left() : free.Right();
        if (Width(free) >= tw) {
            left += (Width(free) - tw) / 2;
            right = left + tw;
        } else {
            right += 1;
        }
        const int top = free.Top();
        const int bottom = free.IsEmpty() ? free.Top() : free.Bottom();
        // The rectangle starts below the header rows: with top 100, two header rows and r 15 it
        // begins at 130.
        item.SetTableRect(
            Rect(PrintS(left), PrintS(top + headerRows * r), PrintS(right), PrintS(bottom)));
    };
    for (;;) {
        std::unique_ptr<TablePrintItem> item = makeItem(groups.front());
        if (!item) return false;

        Rect free = list->GetRemainderSpace();
        // Asks for room for up to five rows plus four row heights, and for two text lines if a
        // title is due. With r 15 and many rows left that is 135. Less room starts a new page, so
        // that a table does not begin with a few rows at the bottom.
        const int n = std::min<int32_t>(end - current, 5);
        int need = (std::max(n, 0) + 4) * r;
        if (!m_info.GetTitle().IsEmpty()) need += 2 * h0;
        if (PrintHeight(free) < need) {
            list->AddNewPage(false);
            free = list->GetRemainderSpace();
        }
        if (!m_info.GetTitle().IsEmpty()) {
            list->AddTitle(m_info.GetTitle(), landscape, 2);
            m_info.SetTitle(SV::String());
            // The space is read again, because the title has just been added to the page.
            free = list->GetRemainderSpace();
        }

        int left = 0, right = 0;
        place(*item, free, left, right);
        const int top = free.Top();
        const int bottom = free.IsEmpty() ? free.Top() : free.Bottom();
        // y runs one and a half rows ahead of the rows placed, so a row is taken only if it and
        // half a row below it end above the bottom.
        int y = top + headerRows * r + (3 * r) / 2;
        const int32_t first = current;
        // A page too small for one row still takes one, so that the walk ends.
        while ((y < bottom || current == first) && current < end) {
            const ReportRow& row = m_report.GetRowAtIndex(current);
            // When only selected rows are wanted, a skipped row moves current but not y and so
            // leaves no gap. Without an interface no row counts as selected.
            const bool taken =
                m_info.GetAllRows() || (iface && iface->IsRowSelected(row.GetData(), current));
            if (taken) {
                item->GetRowList().AddRow(row);
                y += r;
            }
            ++current;
        }
        // Taking r off leaves half a row below the last one. With top 100, two header rows, r 15
        // and three rows, y is 197 and the used space ends at 182.
        item->SetUsedSpace(Rect(PrintS(left), PrintS(top), PrintS(right), PrintS(y - r)));
        // The rows are copied before the item is released to the list, because the other column
        // groups need the same ones.
        const ReportRows rows = item->GetRowList();
        list->AddItem(item.release());
        // The same rows with the columns that did not fit, each group on a
        // page of its own.
        for (size_t g = 1; g < groups.size(); ++g) {
            std::unique_ptr<TablePrintItem> more = makeItem(groups[g]);
            if (!more) return false;
            list->AddNewPage(false);
            const Rect page = list->GetRemainderSpace();
            place(*more, page, left, right);
            more->GetRowList() = rows;
            // The height of the first group's item is moved to the new page: from top 200 to 500
            // there, it runs from 50 to 350 on a page that starts at 50.
            more->SetUsedSpace(Rect(PrintS(left), PrintS(page.Top()), PrintS(right),
                                    PrintS(y - r - top + page.Top())));
            list->AddItem(more.release());
        }
        if (current >= end) return true;
        list->AddNewPage(false);
    }
}
