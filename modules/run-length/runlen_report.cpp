// The run-length table: its columns, rows and selection, the table rows
// selected as the lanes and bands are, and the print pages of graph and
// table (one group per standard lane).
#include "modules/run-length/runlen_report_interface.h"

#include "calcurves/calibration.h"
#include "data1d/kvd1_510.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/graph_print.h"
#include "graphtable/documents/table_print.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_doc_data.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"

#include <algorithm>

// Builds the table over the lanes' own bands: a row stores just lane, profile and band index, and
// cell values, comparison and selection look the band up again through the lane list each time.
// Rows therefore have to be rebuilt when lanes or bands change their indexes. Selecting a row
// writes the band's flag, and a pending message code gathers what changed until the notification
// sends it. Printing walks the standard lanes, refilling the rows of a separate report for each,
// and uses an estimated table height to decide on page breaks. The column ids set here are the
// keys by which later code finds, renames and edits the columns.
void MakeRunlenColumns(ReportColumns& columns, short offset)
{
    columns.Resize(0);
    const auto text = [&](unsigned short id, const char* name, short index, int width, bool shown) {
        columns.Add(
            std::make_shared<StringColumn>(id, SV::String(name), short(offset + index), width, 0),
            shown);
    };
    const auto real = [&](unsigned short id, const char* name, const char* alias, short precision,
                          short index, bool shown) {
        auto c = std::make_shared<DoubleColumn>(id, SV::String(name), precision,
                                                short(offset + index), 24, 0);
        // Column 21 passes a null alias, and SV::String must not be built from it.
        if (alias) c->SetAlias(SV::String(alias), -1);
        columns.Add(c, shown);
    };
    text(1, "Profile", 0, 8, true);
    columns.Add(std::make_shared<IntegerColumn>(2, SV::String("Peak"), 3, short(offset + 1), 4, 0),
                true);
    text(4, "Name", 2, 4, false);
    real(6, "Abs. Position", "Value", 1, 3, true);
    real(17, "Std. Runlength", "Standard", 1, 4, true);
    real(18, "Recalc. Runlength", "Recalculate", 2, 5, true);
    real(21, "Difference", nullptr, 1, 6, false);
    real(22, "Rel. Error", "Relative Error", 4, 7, false);
}

// The document is passed for both base arguments and also kept as a reference, so it has to
// outlive this interface.
RunlenReportInterface::RunlenReportInterface(RunlenDocData& data)
    : TableDataReportInterface(data, data), m_data(data)
{
}

RunlenReportInterface::~RunlenReportInterface() = default;

namespace {

Peak* BandOf(const RunlenDocData& data, const ReportInterface::RowData& row)
{
    // Null when there is no lane list or the row's indexes lead to no band; the selection queries
    // count such a row as not selected.
    const LaneList* lanes = data.GetLaneList();
    return lanes ? lanes->PeakAt(RowDataToMultipleIndex(row)) : nullptr;
}

} // namespace

void RunlenReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                         CellValue& cell) const
{
    const LaneList* lanes = m_data.GetLaneList();
    // Without a band the cell is left exactly as the caller passed it in.
    if (const Peak* band = lanes ? lanes->PeakAt(RowDataToMultipleIndex(row)) : nullptr)
        lanes->GetCellValue(column, band, cell);
}

// The column plays no part: selection belongs to the band, so all cells of a row are selected
// together.
bool RunlenReportInterface::IsCellSelected(const XColumn&, const RowData& row, const int32_t&) const
{
    const Peak* band = BandOf(m_data, row);
    return band && band->HasSomeFlags(RunlenIds::BAND_SELECTED);
}

bool RunlenReportInterface::IsRowSelected(const RowData& row, const int32_t&) const
{
    const Peak* band = BandOf(m_data, row);
    return band && band->HasSomeFlags(RunlenIds::BAND_SELECTED);
}

int RunlenReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                         const RowData& b) const
{
    const LaneList* lanes = m_data.GetLaneList();
    // Without lanes all rows compare equal.
    if (!lanes) return 0;
    return lanes->CompareCell(&column, BandOf(m_data, a), BandOf(m_data, b));
}

void RunlenReportInterface::DoSelectCell(const XColumn&, const RowData& row, bool select)
{
    const LaneList* lanes = m_data.GetLaneList();
    if (!lanes) return;
    const MultipleIndex index = RowDataToMultipleIndex(row);
    Peak* band = lanes->PeakAt(index);
    if (!band) return;
    // Selecting a band also selects its profile if it was not selected yet. Deselecting a band
    // leaves the profile selected, since other bands of it may still be.
    if (select) {
        const LaneList::LanePtr& lane = lanes->GetLaneAt(index.lane);
        if (lane && !lane->IsSelected(index.channel)) {
            lane->SetSelected(index.channel, true);
            // Stays set across further calls until NotifySelectionChanged: when one of several
            // selected rows turned a profile on, the lane message goes out for the whole change.
            m_pending = RunlenIds::MSG_LANE_SELECTION;
        }
    }
    band->SetFlag(RunlenIds::BAND_SELECTED, select);
}

void RunlenReportInterface::NotifySelectionChanged()
{
    (void)RunlenAccess::MsgToAll(RunlenIds::PROFILE, m_pending, 1, m_data.GetXData());
    // Back to the band message after sending, so the next change reports lanes only if
    // DoSelectCell selects a profile again.
    m_pending = RunlenIds::MSG_BAND_SELECTION;
}

// The row is ignored, because the commands act on the selection. Columns other than 4 and 17 send
// nothing, yet the answer is true for them too.
bool RunlenReportInterface::DoEditSelection(const XColumn& column, const RowData&)
{
    XData* data = m_data.GetXData();
    if (column.Id() == 4)
        (void)RunlenAccess::CmdToXId(RunlenIds::PROFILE, 1013, RunlenIds::BAND_STD, data);
    else if (column.Id() == 17)
        (void)RunlenAccess::CmdToXId(RunlenIds::DOCUMENT, 1103, RunlenIds::BAND_STD, data);
    return true;
}

void RunlenReportInterface::InitColumns(ReportColumns& columns) const
{
    // Column 1 serves as the sign that the list is already filled. MakeRunlenColumns empties the
    // list first, so calling it again would throw away the existing columns.
    if (!columns.ColumnById(1)) MakeRunlenColumns(columns, 0);
    UpdateColumns(columns);
}

void RunlenReportInterface::UpdateColumns(ReportColumns& columns) const
{
    if (XColumn* c = columns.ColumnById(6)) c->SetName(m_data.GetYName());
    m_data.UpdatePositionColumn(columns);
    const short d = m_data.GetCali().GetStdDigits();
    const SV::String& unit = m_data.GetXUnit();
    if (XColumn* c = columns.ColumnById(17)) {
        c->SetName(SV::String("Std. ") + m_data.GetXName());
        c->SetUnit(unit, 1.0);
    }
    if (XColumn* c = columns.ColumnById(18)) {
        c->SetName(SV::String("Recalc. ") + m_data.GetXName());
        c->SetUnit(unit, 1.0);
    }
    if (XColumn* c = columns.ColumnById(21)) c->SetUnit(unit, 1.0);
    // Values in run-length units share the digits of the standards, which replaces the precisions
    // given at creation: column 18 starts with 2 and shows none if the standards have 0 digits.
    // The relative error in column 22 is a percentage and keeps its 4.
    for (unsigned short id : {17, 18, 21})
        (void)columns.ChangePrecision(id, d);
    if (XColumn* c = columns.ColumnById(22)) c->SetUnit(SV::String("%"), 1.0);
}

int32_t RunlenReportInterface::InitRows(ReportRows& rows) const
{
    rows.Clear();
    rows.Reserve(100);
    // An index remembered from the old rows would point into a list that no longer exists.
    rows.SetLastSelIndex(-1);
    if (!m_data.GetLaneList()) return 0;
    for (int i = 0; i < m_data.GetRecords().GetCount(); ++i)
        m_data.AddRecordRows(rows, i);
    return rows.GetCount();
}

// ------------------------------------------------------------ RunlenDocData

void RunlenDocData::AddRecordRows(ReportRows& rows, int index) const
{
    const LaneList* lanes = GetLaneList();
    const RecordPtr r = GetRLaneByRIndex(index);
    // Records that do not apply, such as those of the other direction, add no rows. Rows are only
    // appended here, so a caller who wants one record alone clears the list first.
    if (!lanes || !r || !DoApply(r, 0)) return;
    // Record index and lane index are different numberings; the id links the two.
    const LaneIndex at = lanes->GetIndexById(r->GetId());
    const LaneList::LanePtr& lane = lanes->GetLaneAt(at);
    if (!lane) return;
    for (int p = 0; p < lane->GetChannelCount(); ++p) {
        const Lane::ProfilePtr& profile = lane->GetImgProfile(p);
        if (!profile) continue;
        const PeakList& bands = profile->GetPeakList();
        // k counts all bands of the profile, not just the standards: with bands 0, 1 and 2 of
        // which 1 is no standard, the rows carry 0 and 2. PeakAt needs this full index to find the
        // band again.
        for (PeakIndex k = 0; k < PeakIndex(bands.size()); ++k)
            if (bands.GetPeakAt(k).HasSomeFlags(RunlenIds::BAND_STD))
                rows.AddRow(ReportRow(RunlenReportInterface::ROW_BAND, PeakRowData(at, short(p), k),
                                      false));
    }
}

void RunlenDocData::SelectStandardRows(int index)
{
    if (!GetRunlenInterface()) return;
    const LaneList* lanes = GetLaneList();
    if (!lanes) return;
    SV::OutputDevice* device = GetTableWindow();
    const int first = index < 0 ? 0 : index;
    // A negative index means all records, and both ends are inclusive. With no records last
    // becomes -1 and the loop does not run.
    const int last = index < 0 ? GetRecords().GetCount() - 1 : index;
    for (int i = first; i <= last; ++i) {
        const RecordPtr r = GetRLaneByRIndex(i);
        if (!r || !DoApply(r, 0)) continue;
        const LaneIndex at = lanes->GetIndexById(r->GetId());
        const LaneList::LanePtr& lane = lanes->GetLaneAt(at);
        if (!lane) continue;
        for (int p = 0; p < lane->GetChannelCount(); ++p) {
            const Lane::ProfilePtr& profile = lane->GetImgProfile(p);
            if (!profile) continue;
            const PeakList& bands = profile->GetPeakList();
            for (PeakIndex k = 0; k < PeakIndex(bands.size()); ++k) {
                const Peak& band = bands.GetPeakAt(k);
                if (!band.HasSomeFlags(RunlenIds::BAND_STD)) continue;
                // A row is selected only if both the record and the band are; a flagged band in an
                // unselected record has its row deselected.
                const bool s = r->IsSelected() && band.HasSomeFlags(RunlenIds::BAND_SELECTED);
                SelectRow(device, ReportInterface::RowData(PeakRowData(at, short(p), k)), s);
            }
            // Only the pass over all records draws the standard bands in the graph; a call for a
            // single record touches just the table rows.
            if (index < 0 && IsStd(r, 0))
                if (SV::Window* graph = GetGraphWindow()) DrawStdPeaks(i, graph, r->GetMap());
        }
    }
}

// ------------------------------------------------------------------ printing

namespace {

// A report of its own over the document's interface, sorted as the table
// and with a copy of all its columns.
class PrintReport : public XReport
{
public:
    // The interface is shared, but rows and columns are the report's own, so refilling the rows
    // for each printed lane leaves the table on screen alone.
    explicit PrintReport(const XReport& table) : XReport(table.GetReportInterfaceShared())
    {
        GetColumns().Copy(table.GetColumns(), true);
        (void)SortBy(table.GetSortColumnId(), table.GetSortColSubId(), table.GetSortDirection());
    }
};

// Both edges belong to the rectangle, hence the + 1: top 100 and bottom 299 leave 200. An empty
// rectangle gives 0, which is less than any positive height needed and so leads to a new page.
int RemainingHeight(const XPrintList* list)
{
    const SV::T_RECTANGLE<short>& rest = list->GetRemainderSpace();
    if (rest.IsEmpty()) return 0;
    return rest.Bottom() - rest.Top() + 1;
}

SV::String LaneTitle(const RunlenDocData& data, int index)
{
    return SV::String("Profile: ") + data.GetNameAt(index);
}

} // namespace

bool RunlenDocData::CollectGraphTablePages(XPrintList* list, GraphTablePrintInfo& info)
{
    // Having nothing to print counts as success.
    if (!list || GetRecords().GetCount() == 0) return true;
    PrintReport report(*this);
    GraphPrintInfo& graph = info.GetGraph();
    TablePrintInfo& table = info.GetTable();
    bool ok = true;
    for (int i = 0; i < GetRecords().GetCount() && ok; ++i) {
        if (!IsStd(i, 0)) continue;
        graph.SetTitle(LaneTitle(*this, i));
        graph.SetIndex(i);
        // GetPrintTableHeight counts the rows of the lane set here, so the index must be in place
        // before the height test below.
        table.SetIndex(i);
        // Graph and table of a lane are kept together: with 500 left, a table of 200 and a graph
        // of 350 start a new page. If the last item is already a page break no second one is
        // added, which would give an empty page.
        if (list->LastType() != XPrintItem::NEWPAGE && graph.GetPrint() && table.GetPrint() &&
            RemainingHeight(list) <
                GetPrintTableHeight(list, table) + GetPrintGraphHeight(list, graph))
            list->AddItem(new NewPagePrintItem(info.GetLandscape()));
        if (!CollectGraphPages(list, graph)) {
            ok = false;
            break;
        }
        report.GetRowList().Clear();
        AddRecordRows(report.GetRowList(), i);
        // The rows were appended in record order; this brings them into the sort order taken over
        // from the table.
        report.Resort();
        table.SetTitle(LaneTitle(*this, i));
        TablePageCollector collector(report, table);
        ok = collector.CollectPages(list);
    }
    // Reached after a failure as well, so the infos never keep a single lane's index; -1 stands
    // for all lanes.
    graph.SetIndex(-1);
    table.SetIndex(-1);
    return ok;
}

bool RunlenDocData::CollectTilePages(XPrintList* list, GraphPrintInfo& info)
{
    for (int i = 0; i < GetRecords().GetCount(); ++i) {
        if (!IsStd(i, 0)) continue;
        info.SetTitle(LaneTitle(*this, i));
        info.SetIndex(i);
        if (!CollectGraphPages(list, info)) {
            // The early return has to reset the index itself.
            info.SetIndex(-1);
            return false;
        }
    }
    info.SetIndex(-1);
    return true;
}

bool RunlenDocData::CollectTablePages(XPrintList* list, TablePrintInfo& info)
{
    if (!list) return true;
    PrintReport report(*this);
    // Separate prints one titled table per standard lane; otherwise the rows of all standard lanes
    // go into one list and are sorted together.
    if (info.GetSeparate()) {
        for (int i = 0; i < GetRecords().GetCount(); ++i) {
            if (!IsStd(i, 0)) continue;
            report.GetRowList().Clear();
            AddRecordRows(report.GetRowList(), i);
            report.Resort();
            info.SetTitle(LaneTitle(*this, i));
            info.SetIndex(i);
            if (list->LastType() != XPrintItem::NEWPAGE && info.GetPrint() &&
                RemainingHeight(list) < GetPrintTableHeight(list, info))
                list->AddItem(new NewPagePrintItem(info.GetLandscape()));
            TablePageCollector collector(report, info);
            (void)collector.CollectPages(list);
        }
        return true;
    }
    info.SetIndex(-1);
    report.GetRowList().Clear();
    for (int i = 0; i < GetRecords().GetCount(); ++i)
        if (IsStd(i, 0)) AddRecordRows(report.GetRowList(), i);
    report.Resort();
    TablePageCollector collector(report, info);
    return collector.CollectPages(list);
}

// Estimates the height in device pixels without laying out the table; 0 if the table is not
// printed or there is no output device.
short RunlenDocData::GetPrintTableHeight(XPrintList* list, const TablePrintInfo& info)
{
    if (!info.GetPrint() || !list) return 0;
    SV::OutputDevice* device = list->GetOutput();
    if (!device) return 0;
    // Measured before the font changes, as the title's space is reckoned in the device's current
    // font.
    const int h0 = device->GetTextSize(SV::String("x")).Height();
    SV::Font font = info.GetFont();
    const short size =
        device->LogicToPixel(SV::T_SIZE<short>(0, info.GetFontSize()), uint16_t(SV::MAP_POINT))
            .Height();
    (void)font.ChangeSize(SV::T_SIZE<short>(0, size));
    // The table font is set only for measuring and then put back, so that the output device is
    // left as it was found.
    const SV::Font previous = device->ChangeFont(font);
    const int h = device->GetTextSize(SV::String("x")).Height();
    (void)device->ChangeFont(previous);
    // One and a half text heights per row in whole numbers: a height of 15 gives 15 + 7 = 22.
    const int64_t line = h + h / 2;
    int64_t rows = 0;
    // Index -1 counts the standard bands over all lanes, any other only those of that record's
    // lane. If no lane is found the rows stay 0.
    if (info.GetIndex() == -1) {
        rows = PeakCount(RunlenIds::BAND_STD, true, true);
    } else if (const std::shared_ptr<Lane> lane = GetLaneByRIndex(info.GetIndex())) {
        for (const Lane::ProfilePtr& p : *lane)
            if (p) rows += p->GetPeakList().PeakCount(RunlenIds::BAND_STD, true);
    }
    // Four lines are added to the rows: 10 rows of 22 give 14 * 22 = 308, and a title with a text
    // height of 16 adds 32 for 340.
    int64_t height = (rows + 4) * line;
    if (!info.GetTitle().IsEmpty()) height += 2 * h0;
    // Summed in 64 bits and capped before the cast: 2000 rows of 22 make 44088, which a short
    // cannot hold, so 32767 is returned and the table still counts as too high for the page.
    return short(std::min<int64_t>(height, INT16_MAX));
}
