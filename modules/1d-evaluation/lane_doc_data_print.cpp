// Printing of the 1D profile document: the band table as one table or one
// per profile, the profile graphs one per lane, graph and table of each
// profile together, and the estimate of a table's printed height.
#include "modules/1d-evaluation/lane_doc_data.h"

#include "data1d/profile/img_profile.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_print.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "gui/x_printer.h"
#include "modules/1d-evaluation/lane_report_interface.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <cstdint>

namespace {

// Takes both edges of the remaining rectangle as part of it, hence the + 1: top 100 and bottom 299
// give 200. An empty rectangle gives 0, so a table with a positive estimate does not fit and its
// caller breaks the page.
int RemainingHeight(const XPrintList* list)
{
    const SV::T_RECTANGLE<short>& rest = list->GetRemainderSpace();
    if (rest.IsEmpty()) return 0;
    return rest.Bottom() - rest.Top() + 1;
}

// Adds the break only if the list does not already end in one, since a second break in a row would
// leave a blank page.
void NewPageUnlessThere(XPrintList* list, bool landscape)
{
    if (list->LastType() != XPrintItem::NEWPAGE) list->AddItem(new NewPagePrintItem(landscape));
}

SV::String ProfileTitle(const Lane& lane)
{
    return SV::String("Profile: ") + lane.GetName();
}

} // namespace

// Estimates from text height and row count, without laying the table out. The index in info picks
// what is counted: -1 for the bands of the whole lane list, otherwise the one lane and channel
// packed into it. A result of 0 (table not printed, no list, no device) makes the callers' fit
// checks pass without a break.
short LaneDocData::GetPrintTableHeight(XPrintList* list, const TablePrintInfo& info)
{
    if (!info.GetPrint() || !list) return 0;
    SV::OutputDevice* device = list->GetOutput();
    if (!device) return 0;
    // Measured before the table's font is set, so the title allowance below follows the font the
    // device already had.
    const int d = device->GetTextSize(SV::String("x")).Height();
    SV::Font font = info.GetFont();
    const short size =
        device->LogicToPixel(SV::T_SIZE<short>(0, info.GetFontSize()), uint16_t(SV::MAP_POINT))
            .Height();
    (void)font.ChangeSize(SV::T_SIZE<short>(0, size));
    // The device is shared with the rest of the print job, so the table's font is in place just
    // for this measurement and the previous one is put back.
    const SV::Font previous = device->ChangeFont(font);
    const int h = device->GetTextSize(SV::String("x")).Height();
    (void)device->ChangeFont(previous);
    // A row is one and a half text heights in whole pixels: a height of 21 gives 21 + 10 = 31.
    const int64_t row = h + h / 2;

    int64_t bands = 0;
    if (info.GetIndex() == -1) {
        bands = m_lanes.GetPeakCount(0, info.GetAll(), true);
    } else {
        // The index may name a lane or channel without a profile; the null checks then count 0
        // bands.
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(PrintIndexLane(info.GetIndex()));
        const std::shared_ptr<ImgProfile>& profile =
            lane ? lane->GetImgProfile(PrintIndexChannel(info.GetIndex())) : nullptr;
        bands = profile ? profile->GetPeakCount() : 0;
    }
    // Four rows are added to the bands, then one for each flag set: 10 bands with total and header
    // shown make 16 rows. At 30 pixels a row that is 480, and a title with d = 20 brings it to
    // 520.
    int64_t rows = bands + 4;
    for (int32_t flag : {LaneReportInterface::SHOW_TOTAL, LaneReportInterface::SHOW_SUM,
                         LaneReportInterface::SHOW_REMAINDER, LaneReportInterface::SHOW_HEADER})
        if (m_lanes.HasAllFlags(flag)) ++rows;
    // Counted wide: thousands of rows of a printer's line height exceed 16
    // bits; the answer is kept at the largest the estimate can carry.
    int64_t height = rows * row;
    if (!info.GetTitle().IsEmpty()) height += 2 * d;
    return short(std::min<int64_t>(height, INT16_MAX));
}

namespace {

// A report of its own over the document's interface, sorted as the
// document's table and with a copy of all its columns.
class PrintReport : public XReport
{
public:
    // The band table's "Profile" column: lane number and name.
    static constexpr unsigned short COLUMN_PROFILE = 1;

    explicit PrintReport(const XReport& table) : XReport(table.GetReportInterfaceShared())
    {
        // The columns come first because the sort refers to one of them by its ids. As they are
        // copies, showing the profile column for a print leaves the document's table as it is.
        GetColumns().Copy(table.GetColumns(), true);
        (void)SortBy(table.GetSortColumnId(), table.GetSortColSubId(), table.GetSortDirection());
    }
};

} // namespace

// Prints one joint table, or one per profile if info asks for separate tables or a separate page.
// The title and index in info are overwritten on the way. A missing list counts as success; a
// failing collector ends the run with false.
bool LaneDocData::CollectTablePages(XPrintList* list, TablePrintInfo& info)
{
    if (!list) return true;
    PrintReport report(*this);
    const bool all = info.GetAll();
    if (!info.GetSeparate() && !info.GetSeparatePage()) {
        info.SetTitle(SV::String());
        info.SetIndex(-1);
        // Cleared once here, because the calls in the loop omit D1ROWS_CLEAR so that the profiles'
        // rows add up.
        report.GetRowList().Clear();
        for (int c = 0; c < m_lanes.GetChannelCount(); ++c)
            for (const LaneList::LanePtr& lane : m_lanes) {
                if (!lane) continue;
                const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
                if (!profile || profile->GetPeakCount() == 0) continue;
                if (all || lane->IsSelected(c))
                    AddProfileRows(report.GetRowList(), m_lanes, profile, D1ROWS_UNSELECTED);
            }
        const long concerned = all ? long(m_lanes.GetCount()) : m_lanes.GetSelectedLanesCount();
        if (concerned == 1)
            for (const LaneList::LanePtr& lane : m_lanes)
                if (lane && (all || lane->IsSelected(-1))) info.SetTitle(ProfileTitle(*lane));
        // The bands of several profiles in one table: band numbers start
        // again in each profile, so the table names the profile of each
        // row.
        if (concerned > 1 || m_lanes.GetChannelCount() > 1)
            if (XColumn* profile = report.GetColumns().ColumnById(PrintReport::COLUMN_PROFILE))
                profile->SetVisible(true);
        // Rows were appended channel by channel, so they must be sorted before the collector reads
        // them.
        report.Resort();
        TablePageCollector collector(report, info);
        return collector.CollectPages(list);
    }
    if (info.GetSeparatePage()) NewPageUnlessThere(list, info.GetLandscape());
    for (int c = 0; c < m_lanes.GetChannelCount(); ++c)
        for (auto it = m_lanes.begin(); it != m_lanes.end(); ++it) {
            const LaneList::LanePtr& lane = *it;
            if (!lane || !(all || lane->IsSelected(c))) continue;
            const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
            if (!profile) continue;
            // Set just for the height estimate, which then counts this profile's bands alone; it
            // goes back to -1 before the pages are collected.
            info.SetIndex(PrintIndex(m_lanes.indexOf(it), c));
            // With 300 pixels left and an estimate of 480 the table starts on a new page. Right
            // after a break the check is skipped, as a table taller than a page would otherwise
            // add a blank one.
            if (list->LastType() != XPrintItem::NEWPAGE && info.GetPrint() &&
                RemainingHeight(list) < GetPrintTableHeight(list, info))
                list->AddItem(new NewPagePrintItem(info.GetLandscape()));
            info.SetIndex(-1);
            // The report is reused for each profile, so the previous one's rows are dropped first.
            AddProfileRows(report.GetRowList(), m_lanes, profile, D1ROWS_CLEAR | D1ROWS_UNSELECTED);
            report.Resort();
            info.SetTitle(ProfileTitle(*lane));
            TablePageCollector collector(report, info);
            if (!collector.CollectPages(list)) return false;
        }
    return true;
}

// Collects one graph per lane, for channel 0, and stops at the first failure.
bool LaneDocData::CollectTilePages(XPrintList* list, GraphPrintInfo& info)
{
    bool ok = true;
    for (auto it = m_lanes.begin(); it != m_lanes.end() && ok; ++it) {
        const LaneList::LanePtr& lane = *it;
        if (!lane || !(info.GetAll() || lane->IsSelected(0))) continue;
        info.SetTitle(SV::String("Profile: ") + m_lanes.GetName(it, false));
        info.SetIndex(PrintIndex(m_lanes.indexOf(it), 0));
        ok = GraphData::CollectGraphPages(list, info);
    }
    // Reached after a failure too, since the loop ends through ok instead of returning.
    info.SetIndex(-1);
    return ok;
}

bool LaneDocData::CollectGraphTablePages(XPrintList* list, GraphTablePrintInfo& info)
{
    if (!list) return true;
    GraphPrintInfo& graph = info.GetGraph();
    TablePrintInfo& table = info.GetTable();
    PrintReport report(*this);
    // Both indexes must be back at -1 on each way out from here, including the early returns.
    const auto reset = [&] {
        graph.SetIndex(-1);
        table.SetIndex(-1);
    };
    for (int c = 0; c < m_lanes.GetChannelCount(); ++c)
        for (auto it = m_lanes.begin(); it != m_lanes.end(); ++it) {
            const LaneList::LanePtr& lane = *it;
            if (!lane) continue;
            const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
            if (!profile || !(info.GetAll() || lane->IsSelected(c))) continue;
            SV::String title("Profile: ");
            // A lane without a name is titled by number and channel counted from 1: lane 3,
            // channel index 0 gives "Profile: 3, Channel 1".
            if (lane->GetName().IsEmpty())
                title += SV::String(long(lane->GetNumber())) + SV::String(", Channel ") +
                         SV::String(long(c + 1));
            else
                title += lane->GetName();
            graph.SetTitle(title);
            graph.SetIndex(PrintIndex(m_lanes.indexOf(it), c));
            table.SetIndex(-1);
            // Checked only when both parts print: 900 pixels left against 600 + 400 starts a new
            // page before the graph.
            if (list->LastType() != XPrintItem::NEWPAGE && graph.GetPrint() && table.GetPrint() &&
                RemainingHeight(list) < int(GraphData::GetPrintGraphHeight(list, graph)) +
                                            int(GetPrintTableHeight(list, table)))
                list->AddItem(new NewPagePrintItem(info.GetLandscape()));
            if (!GraphData::CollectGraphPages(list, graph)) {
                reset();
                return false;
            }
            // Follows the graph, so the table lands after it, under the same title.
            if (table.GetPrint()) {
                AddProfileRows(report.GetRowList(), m_lanes, profile,
                               D1ROWS_CLEAR | D1ROWS_UNSELECTED);
                report.Resort();
                table.SetTitle(graph.GetTitle());
                if (table.GetSeparatePage() && list->LastType() != XPrintItem::NEWPAGE)
                    list->AddItem(new NewPagePrintItem(table.GetLandscape()));
                TablePageCollector collector(report, table);
                if (!collector.CollectPages(list)) {
                    reset();
                    return false;
                }
            }
        }
    reset();
    return true;
}

void LaneDocData::PrintOverlays(XPrinter& printer, CoordinateAxes* axes)
{
    const CoordinateAxes& page = axes ? *axes : static_cast<const CoordinateAxes&>(*this);
    const std::vector<XMap> views = GetLaneViews(page);
    const std::vector<XMap>* before = printer.GetLaneViews();
    // The printer is handed a pointer to the local vector, so the earlier pointer has to be
    // restored before this method returns, or it would dangle.
    printer.SetLaneViews(&views);
    GraphTableDocData::PrintOverlays(printer, axes);
    printer.SetLaneViews(before);
}
