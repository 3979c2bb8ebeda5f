// A report table filled from a report interface sorts, selects, copies and
// stores its settings in the evaluation file.
#include "report_test_util.h"

#include "base/progress.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_report.h"

#include "platform/sv/pointer.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

namespace {

using gttest::Band;
using gttest::BandReport;
using gttest::ReportFixture;
using gttest::ReportHolder;

// The calls qualified with ReportInterface:: run the base comparison even on a BandReport, while
// the cells it needs still come from BandReport::GetCellValue. That is how cellCalls can show
// whether a cell was asked for.
TEST(ReportInterface, BaseBehaviour)
{
    // Equal row data compare equal without asking for cells; the base gives
    // sub-header numbers, no selection and no similar rows.
    BandReport iface(gttest::SampleBands());
    // The column is built by hand and belongs to no table. BandReport looks only at its id, so
    // this is enough to fetch volumes.
    XColumn volume(gttest::COL_VOLUME, CellValue::TYPE_DOUBLE, "Volume", 2, 0, 8, 0);
    iface.cellCalls = 0;
    EXPECT_EQ(iface.ReportInterface::DoCompareCell(volume, 1, 1), 0);
    EXPECT_EQ(iface.cellCalls, 0) << "no cell asked for the same row";
    // Arguments are row data, so 1 is band "b" with 12.5 and 4 is band "c" with 7.25. The result
    // is 1 because the first is larger.
    EXPECT_EQ(iface.ReportInterface::DoCompareCell(volume, 1, 4), 1) << "12.5 after 7.25";
    // Row data 2 is band "d", whose volume 1e100 stands for "--". It ranks below 12.5 although the
    // raw number is far larger.
    EXPECT_EQ(iface.ReportInterface::DoCompareCell(volume, 2, 1), -1) << "-- first";

    ReportInterface base;
    // Sub ids count from 0 and the header text from 1, so sub id 2 gives "3".
    volume.SetSubId(2);
    EXPECT_EQ(base.GetSubHeaderText(volume), SV::String("3"));
    EXPECT_FALSE(base.IsRowSelected(1, 0));
    EXPECT_EQ(int32_t(base.GetSimilarRowData(5, &iface)), 0);
    EXPECT_EQ(int32_t(base.GetReferenceRowData(volume, 5)), 0);
    ReportRows rows;
    EXPECT_EQ(base.InitRows(rows), 0);
}

// Covers the row list on its own, without a report or an interface: selection marks, the anchor,
// removal, capacity and the draw flags of a row.
TEST(ReportRows, SelectionMarksAndDrawFlags)
{
    // The last selected index follows selections as the table's anchor.
    ReportRows rows;
    // The row at index i carries data i + 1, which keeps index and row data apart in the checks
    // below.
    for (int i = 0; i < 10; ++i)
        rows.AddRow(ReportRow(0, i + 1, false));
    rows.Select(5, true);
    rows.Select(8, true);
    EXPECT_EQ(rows.GetLastSelIndex(), 8);
    // Index 5 is not the anchor, so taking its mark away leaves the anchor at 8. Only unselecting
    // row 8 itself resets it to -1; it does not go back to an earlier selection.
    rows.Select(5, false);
    EXPECT_EQ(rows.GetLastSelIndex(), 8);
    rows.Select(8, false);
    EXPECT_EQ(rows.GetLastSelIndex(), -1);
    // Removing index 0 moves the others up by one, so the row with data 2 is now first.
    rows.RemoveAt(0);
    EXPECT_EQ(rows.GetCount(), 9);
    EXPECT_EQ(int32_t(rows[0].GetData()), 2);

    ReportRows small;
    // Clear leaves room for at least 100 rows even when fewer were reserved before.
    small.Reserve(20);
    small.Clear();
    EXPECT_GE(small.GetCapacity(), 100u);

    // Only the first argument, the row's kind, differs between these four rows, so the flags
    // depend on it: kinds 0 and 7 give 3, kind 1 gives 2 and kind 4 gives 0.
    EXPECT_EQ(ReportRow(0, 1, false).GetDrawFlags(), 3);
    EXPECT_EQ(ReportRow(1, 1, false).GetDrawFlags(), 2);
    EXPECT_EQ(ReportRow(4, 1, false).GetDrawFlags(), 0);
    EXPECT_EQ(ReportRow(7, 1, false).GetDrawFlags(), 3);
}

TEST(ReportColumns, HeaderNamesAndUnitsThroughAliasIds)
{
    // A source column found through its alias id gives name, unit and factor.
    ReportColumns dst, src;
    dst.AddEntry(std::make_shared<XColumn>(5, 2, "Old", 2, 0, 8, 0));
    auto s = std::make_shared<XColumn>(40, 2, "New", 2, 0, 8, 0);
    // The source id 40 does not match the target's id 5, so alias id 5 is the only link between
    // the two columns.
    s->SetAlias("", 5);
    s->SetUnit("mm", 0.5);
    src.AddEntry(s);
    SetColumnHeaderNamesUndUnit(dst, src);
    EXPECT_EQ(dst.GetEntry(0)->GetName(), SV::String("New"));
    EXPECT_EQ(dst.GetEntry(0)->GetUnitWithoutBrackets(), SV::String("mm"));
    EXPECT_EQ(dst.GetEntry(0)->GetFactor(), 0.5);
    // SetName and SetUnit raise this flag, and XColumn::RecalcWidth clears it after measuring the
    // new header.
    EXPECT_TRUE(dst.GetEntry(0)->HasAllFlags(XColumn::COL_HEADER_CHANGED));
}

TEST(XReport, SortsByEveryColumnKind)
{
    // Ascending and descending order by text, integer and floating point;
    // "--" comes first, "not def." compares equal to everything.
    const struct
    {
        // Each order string lists the band names from top to bottom. By count the sample bands are
        // d 10, a 20, b 30 and c 40, which gives "dabc" for direction 1. Text runs the other way
        // round: direction 1 puts "d" first and -1 puts "a" first.
        unsigned short id;
        short direction;
        const char* order;
    } cases[] = {
        {gttest::COL_COUNT, 1, "dabc"}, {gttest::COL_COUNT, -1, "cbad"},
        {gttest::COL_AREA, 1, "cdba"},  {gttest::COL_AREA, -1, "abdc"},
        {gttest::COL_NAME, 1, "dcba"},  {gttest::COL_NAME, -1, "abcd"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case starts without a sort key, so SortBy has a changed key to
        // report and the rows start in the interface's order.
        ReportFixture f;
        EXPECT_TRUE(f.report.SortBy(c.id, 0, c.direction)) << c.order;
        EXPECT_EQ(f.Order(), c.order) << "column " << c.id << " direction " << c.direction;
        EXPECT_EQ(f.report.GetSortColumnId(), c.id);
    }
    // Without "not def." the floating-point order is total.
    ReportFixture f({{"x", 0, 3.0, 0}, {"y", 0, 1e100, 0}, {"z", 0, -2.0, 0}, {"w", 0, 9.0, 0}});
    // Band "y" holds 1e100 and leads as "--". After it come z with -2, x with 3 and w with 9.
    f.report.SortBy(gttest::COL_VOLUME, 0, 1);
    EXPECT_EQ(f.Order(), "yzxw") << "-- before every number";
}

TEST(XReport, SortKeyRules)
{
    // The key is stored as given, reset for missing or unsortable columns,
    // and the rows are sorted only when it changed.
    ReportFixture f;
    EXPECT_TRUE(f.report.SortBy(gttest::COL_COUNT, 0, 1));
    // Setting the count back to zero here leaves out the cells fetched by the first sort, so the
    // check sees only the second call.
    f.iface->cellCalls = 0;
    EXPECT_FALSE(f.report.SortBy(gttest::COL_COUNT, 0, 1)) << "same key";
    EXPECT_EQ(f.iface->cellCalls, 0) << "not sorted again";
    EXPECT_TRUE(f.report.SortBy(gttest::COL_COUNT, 0, -1)) << "new direction";
    EXPECT_EQ(f.Order(), "cbad");

    // With two sub-columns the valid sub ids are 0 and 1, so the 2 passed next is the first one
    // out of range.
    f.report.GetColumns().ColumnById(gttest::COL_COUNT)->SetSubCount(2);
    f.report.SortBy(gttest::COL_COUNT, 2, 1);
    EXPECT_EQ(f.report.GetSortColSubId(), 0) << "a sub id not below the count becomes 0";

    // The flag is added while the table is sorted by another column, so the refused call must also
    // drop a key that was valid until then.
    f.report.GetColumns().ColumnById(gttest::COL_AREA)->AddFlags(XColumn::COL_NOT_SORTABLE);
    EXPECT_FALSE(f.report.SortBy(gttest::COL_AREA, 0, -1));
    EXPECT_EQ(f.report.GetSortColumnId(), 0);
    // The refused call asked for -1, yet the direction goes back to 1 together with the column id.
    EXPECT_EQ(f.report.GetSortDirection(), 1);
    EXPECT_FALSE(f.report.SortBy(99, 0, 1)) << "no such column";

    // A single row has nothing to reorder, so the return value can only reflect the change of the
    // key.
    ReportFixture one({{"a", 1, 1, 1}});
    EXPECT_TRUE(one.report.SortBy(gttest::COL_COUNT, 0, 1)) << "the key changed even for one row";
}

TEST(XReport, SortsAreStableInBothDirections)
{
    // Rows of equal keys keep the order they had, in either direction and
    // across the merge passes of a table of more rows than one sorted run.
    std::vector<gttest::Band> bands;
    // The counts repeat 0, 1, 2, giving 100 rows for each key. The comma after each number keeps
    // names such as "1" and "11" apart in the joined order.
    for (int i = 0; i < 300; ++i)
        bands.push_back({std::to_string(i) + ",", i % 3, double(i), 0});
    for (short direction : {1, -1}) {
        ReportFixture f(bands);
        ASSERT_TRUE(f.report.SortBy(gttest::COL_COUNT, 0, direction));
        std::string want;
        // Builds the expected order key by key. For direction 1 it starts "0,3,6," and for -1 it
        // starts "2,5,8,". The inner loop goes upwards in both cases, because equal keys must not
        // be reversed in a descending sort.
        for (int k = 0; k < 3; ++k) {
            const int key = direction > 0 ? k : 2 - k;
            for (int i = key; i < 300; i += 3)
                want += std::to_string(i) + ",";
        }
        EXPECT_EQ(f.Order(), want) << "direction " << direction;
    }
}

TEST(XReport, KeyedSortsComputeEachCellOnceAndAgree)
{
    // An interface that sorts by keys gets one cell per row; the order is
    // the one of the comparisons that compute cells, stable as well.
    std::vector<gttest::Band> bands;
    // The counts run 0, 2, 4, 1, 3 and repeat, so each of the five keys has 60 rows. The many ties
    // make a difference in stability visible in the order.
    for (int i = 0; i < 300; ++i)
        bands.push_back({std::to_string(i) + ",", (i * 7) % 5, double(i), 0});
    for (short direction : {1, -1}) {
        ReportFixture plain(bands), keyed(bands);
        // The switch has to be set before SortBy, since the interface is asked through SortsByKeys
        // whether it wants keys.
        keyed.iface->keyed = true;
        keyed.iface->cellCalls = 0;
        ASSERT_TRUE(plain.report.SortBy(gttest::COL_COUNT, 0, direction));
        ASSERT_TRUE(keyed.report.SortBy(gttest::COL_COUNT, 0, direction));
        // 300 rows give 300 cells. A comparison that fetched its own cells would ask for the same
        // row several times.
        EXPECT_EQ(keyed.iface->cellCalls, 300);
        // Both fixtures hold the same bands, so any difference in order comes from the way of
        // sorting.
        EXPECT_EQ(keyed.Order(), plain.Order()) << "direction " << direction;
    }
}

TEST(XReport, InitReportResorts)
{
    // Rows filled again by the interface come back in the stored order.
    ReportFixture f;
    // This key is stored in the report and is still in force when InitReport fills the rows again.
    f.report.SortBy(gttest::COL_COUNT, 0, 1);
    // Changing the bands does not touch the report's rows; they follow only with InitReport. The
    // new count 5 is the smallest, so "e" moves from last place in the interface to first in the
    // table.
    f.iface->bands.push_back({"e", 5, 0, 0});
    EXPECT_EQ(f.report.InitReport(), 5);
    EXPECT_EQ(f.Order(), "edabc");
}

// Progress display whose Cancel is pressed after a number of steps.
class CancellingLevels : public ProgressLevels
{
public:
    // A negative value switches cancelling off, and steps are then not counted either.
    int cancelAfter = -1;
    int steps = 0;
    void PressCancel() { CancelHdl(); }

protected:
    bool AnyInput() override { return false; }
    void ShowBarPos(int, uint16_t) override
    {
        // With cancelAfter 3 the first two positions pass and the third presses Cancel. Later
        // positions press it again, because steps keeps growing.
        if (cancelAfter >= 0 && ++steps >= cancelAfter) PressCancel();
    }
};

// Records what the sort asks of the progress display and passes the work on to the given levels.
// It keeps a plain pointer, so the levels must outlive its use.
class RecordingFactory : public ProgressFactory
{
public:
    explicit RecordingFactory(CancellingLevels* l) : levels(l) {}
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags) override
    {
        texts.push_back(text);
        lastFlags = flags;
        return levels->PushProgress(text, maximum, short(flags));
    }
    // Counting the ends lets a test check that a cancelled sort closes its progress just like a
    // finished one.
    bool EndProgress(XProgress* p) override
    {
        levels->PopProgress(p);
        ++ended;
        return true;
    }
    CancellingLevels* levels;
    std::vector<SV::String> texts;
    unsigned lastFlags = 0;
    int ended = 0;
};

// Installs a recording factory for the lifetime of the scope. The destructor body runs before
// levels is destroyed, so the factory is taken out while the object it points to still exists.
struct ProgressScope
{
    CancellingLevels levels;
    RecordingFactory* factory = new RecordingFactory(&levels);
    ProgressScope() { XProgress::SetFactory(factory); }
    ~ProgressScope() { XProgress::SetFactory(nullptr); }
};

// Makes n bands with scattered counts: 0, 7919, 5831 and so on. 10007 is prime, so the counts are
// distinct up to 10007 bands and a sort by count has no ties.
std::vector<Band> ManyBands(int n)
{
    std::vector<Band> b;
    for (int i = 0; i < n; ++i)
        b.push_back({"r" + std::to_string(i), int32_t((i * 7919) % 10007), double(i), 0.0});
    return b;
}

TEST(XReport, LargeSortsShowProgressAndCanBeCancelled)
{
    // Above 5000 rows the sort shows "Sorting report table"; a cancelled
    // sort leaves the table unsorted.
    {
        // The scope is declared before the fixture, so the factory is in place for the sort and is
        // removed only after the report is gone.
        ProgressScope scope;
        // 5000 is the largest row count that still sorts without a display.
        ReportFixture small(ManyBands(5000));
        small.report.SortBy(gttest::COL_COUNT, 0, 1);
        EXPECT_TRUE(scope.factory->texts.empty()) << "5000 rows sort without progress";
    }
    {
        ProgressScope scope;
        ReportFixture f(ManyBands(6000));
        EXPECT_TRUE(f.report.SortBy(gttest::COL_COUNT, 0, 1));
        ASSERT_EQ(scope.factory->texts.size(), 1u);
        EXPECT_EQ(scope.factory->texts[0], SV::String("Sorting report table"));
        EXPECT_EQ(scope.factory->lastFlags, 7u);
        EXPECT_EQ(scope.factory->ended, 1);
        EXPECT_EQ(f.report.GetSortColumnId(), gttest::COL_COUNT);
        // Compares neighbours through the row data, which still leads to the right band after the
        // rows have moved.
        for (int32_t i = 1; i < f.report.GetRowCount(); ++i)
            ASSERT_LE(f.iface->At(f.report.RowDataAtIndex(i - 1))->count,
                      f.iface->At(f.report.RowDataAtIndex(i))->count)
                << "sorted at row " << i;
    }
    {
        ProgressScope scope;
        // The third bar position cancels, while the sort of 6000 rows is still under way.
        scope.levels.cancelAfter = 3;
        ReportFixture f(ManyBands(6000));
        f.report.SortBy(gttest::COL_COUNT, 0, 1);
        // SortBy was given COL_COUNT, but an interrupted order must not be passed off as sorted,
        // so the key goes back to 0.
        EXPECT_EQ(f.report.GetSortColumnId(), 0) << "cancelled: unsorted";
        EXPECT_EQ(scope.factory->ended, 1);
        EXPECT_EQ(f.report.GetRowCount(), 6000) << "no row is lost";
    }
}

TEST(XReport, SelectionGestures)
{
    // Single click, shift-click ranges from the anchor and control-click
    // toggles go through the interface and the table's own marks.
    ReportFixture f(ManyBands(10));
    // Draws the selection as one character per row, "x" for selected, as IsRowSelected reports it.
    // The table's own marks are compared separately further down.
    auto selected = [&] {
        std::string s;
        for (int32_t i = 0; i < f.report.GetRowCount(); ++i)
            s += f.report.IsRowSelected(i) ? 'x' : '.';
        return s;
    };
    const XReport::Rect area(0, 0, 100, 100);
    f.report.ExtendedRowSelection(nullptr, area, 0, 3, 0);
    EXPECT_EQ(selected(), "...x......");
    EXPECT_EQ(f.report.GetRowList().GetLastSelIndex(), 3);
    // The range runs from anchor 3 to the clicked row 7, both included.
    f.report.ExtendedRowSelection(nullptr, area, 0, 7, XReport::SELECT_RANGE);
    EXPECT_EQ(selected(), "...xxxxx..");
    EXPECT_EQ(f.report.GetRowList().GetLastSelIndex(), 3) << "the anchor stays";
    // The same anchor now serves a range upwards, from 1 to 3. Rows 4 to 7 lose their selection,
    // because a new range replaces the old one.
    f.report.ExtendedRowSelection(nullptr, area, 0, 1, XReport::SELECT_RANGE);
    EXPECT_EQ(selected(), ".xxx......");
    f.report.ExtendedRowSelection(nullptr, area, 0, 8, XReport::SELECT_TOGGLE);
    EXPECT_EQ(selected(), ".xxx....x.");
    // Row 2 was selected, so the toggle takes it out and leaves rows 1, 3 and 8. The count and the
    // first and last index below follow from these.
    f.report.ExtendedRowSelection(nullptr, area, 0, 2, XReport::SELECT_TOGGLE);
    EXPECT_EQ(selected(), ".x.x....x.");
    EXPECT_EQ(f.report.GetRowSelCount(), 3);
    EXPECT_EQ(f.report.GetFirstSelectedRowIndex(), 1);
    EXPECT_EQ(f.report.GetLastSelectedRowIndex(), 8);
    for (int32_t i = 0; i < f.report.GetRowCount(); ++i)
        EXPECT_EQ(f.report.GetRowAtIndex(i).IsSelected(), f.report.IsRowSelected(i))
            << "marks follow the interface at row " << i;

    // Of the ten rows three are already selected, so seven calls are expected. Clearing the list
    // first drops the calls made by the gestures above.
    f.iface->selectCalls.clear();
    EXPECT_EQ(f.report.SelectAllRows(), 7);
    EXPECT_EQ(f.iface->selectCalls.size(), 7u) << "only rows that change are told";
    // The return value counts the rows that changed, and by now all ten are selected.
    EXPECT_EQ(f.report.UnselectAllRows(), 10);
    EXPECT_EQ(f.report.GetRowSelCount(), 0);
    EXPECT_EQ(f.report.GetFirstSelectedRowIndex(), -1);

    f.report.ExtendedRowSelection(nullptr, area, 0, 99, 0);
    EXPECT_EQ(f.report.GetRowSelCount(), 0) << "a row outside the table selects nothing";

    // A new fixture is needed here, because f has been through gestures that set an anchor.
    ReportFixture g(ManyBands(5));
    g.report.ExtendedRowSelection(nullptr, area, 0, 2, XReport::SELECT_RANGE);
    EXPECT_EQ(g.report.GetRowSelCount(), 1) << "without an anchor the clicked row alone";
}

TEST(XReport, SelectRowMarksWithoutTellingTheInterface)
{
    // SelectRow sets the table's own mark only.
    ReportFixture f;
    // The argument is row data, not a row index. Data 3 is band "a", and GetRowIndexAtData finds
    // its place in the table.
    f.report.SelectRow(nullptr, 3, true);
    EXPECT_TRUE(f.report.GetRowAtIndex(f.report.GetRowIndexAtData(3)).IsSelected());
    EXPECT_TRUE(f.iface->selectCalls.empty());
    // IsRowSelected follows the interface, whose set of selected rows is still empty, so it
    // disagrees with the row's own mark here.
    EXPECT_FALSE(f.report.IsRowSelected(f.report.GetRowIndexAtData(3)));
    f.report.SelectRow(nullptr, 77, true); // no such row: nothing
    EXPECT_EQ(f.report.GetRowIndexAtData(77), XReport::NoRowPos);
}

TEST(XReport, CopyImportAndCells)
{
    // Copies share or clone the columns; ImportData takes the stored settings.
    ReportFixture f;
    f.report.SortBy(gttest::COL_AREA, 0, -1);
    f.report.SetHeaderHeight(2);
    // The copy constructor shares the column objects, so a change to a column through one report
    // shows in the other.
    XReport shared(f.report);
    EXPECT_EQ(shared.GetColumns().GetEntry(0).get(), f.report.GetColumns().GetEntry(0).get());
    EXPECT_EQ(shared.GetRowCount(), 4);

    XReport cloned;
    // With true the columns are cloned, which makes the two reports independent in their column
    // settings. The rows and the sort key come along as well.
    cloned.Copy(f.report, true);
    EXPECT_NE(cloned.GetColumns().GetEntry(0).get(), f.report.GetColumns().GetEntry(0).get());
    EXPECT_EQ(cloned.GetRowCount(), 4);
    EXPECT_EQ(cloned.GetSortDirection(), -1);
    XReport settings;
    // With false and no columns in the target, the settings such as the header height arrive but
    // no columns are added.
    settings.Copy(f.report, false);
    EXPECT_EQ(settings.GetColumns().GetCount(), 0);
    EXPECT_EQ(settings.GetHeaderHeight(), 2);

    // Index 9 is larger than the other columns' indexes, so the name column must end up last, at
    // entry 3, after the import.
    f.report.GetColumns().ColumnById(gttest::COL_NAME)->SetIndex(9);
    f.report.GetColumns().ColumnById(gttest::COL_AREA)->ChangePrecision(0);
    ReportFixture other;
    // No InitColumns call is made on this report, so the columns it has afterwards can only stem
    // from ImportData.
    XReport fresh(other.iface);
    fresh.ImportData(f.report);
    EXPECT_EQ(fresh.GetColumns().GetCount(), 4) << "the interface made the columns";
    EXPECT_EQ(fresh.GetColumns().GetEntry(3)->Id(), gttest::COL_NAME) << "sorted by index";
    EXPECT_EQ(fresh.GetSortColumnId(), gttest::COL_AREA);
    EXPECT_EQ(fresh.GetHeaderHeight(), 2);
    EXPECT_TRUE(fresh.IsColumnVisible(gttest::COL_COUNT));
    EXPECT_FALSE(fresh.IsColumnVisible(99));
}

TEST(XReport, RoundTripThroughTheEvaluationFile)
{
    // Sort key, header rows and every column's settings are stored and read
    // back into a table whose interface made its own columns.
    TempDir dir;
    const std::string path = dir / "table.vdx";
    ReportFixture saved;
    ReportColumns& cols = saved.report.GetColumns();
    // Code 5 means visible and for export, followed by width 14, precision 4 and index 0. The
    // checks after reading look for these values.
    cols.ColumnById(gttest::COL_VOLUME)->FromColString("5;14;4;0;");
    cols.ColumnById(gttest::COL_COUNT)->SetVisible(false);
    cols.ColumnById(gttest::COL_NAME)->SetIndex(3);
    cols.ColumnById(gttest::COL_AREA)->SetIndex(1);
    cols.Sort();
    saved.report.SortBy(gttest::COL_VOLUME, 0, -1);
    saved.report.SetHeaderHeight(2);
    ReportHolder out(saved.report);
    ASSERT_EQ(gttest::WriteObject(path, out), XERR_NONE);

    ReportFixture read;
    // A height that differs from the stored 2 shows that reading replaced it.
    read.report.SetHeaderHeight(5);
    ReportHolder in(read.report);
    ASSERT_EQ(gttest::ReadObject(path, in), XERR_NONE);
    // Puts the columns in the order of the indexes just read, as was done with the saved ones, so
    // that entries can be compared by position.
    read.report.GetColumns().Sort();
    EXPECT_EQ(read.report.GetSortColumnId(), gttest::COL_VOLUME);
    EXPECT_EQ(read.report.GetSortDirection(), -1);
    EXPECT_EQ(read.report.GetHeaderHeight(), 2);
    const ReportColumns& r = read.report.GetColumns();
    for (int i = 0; i < r.GetCount(); ++i)
        EXPECT_EQ(r.GetEntry(i)->Id(), cols.GetEntry(i)->Id()) << "order at " << i;
    const XColumn* volume = r.ColumnById(gttest::COL_VOLUME);
    EXPECT_EQ(volume->GetPrecision(), 4);
    EXPECT_EQ(volume->GetFullWidth(), 14);
    EXPECT_TRUE(volume->IsForExport());
    EXPECT_TRUE(volume->HasAllFlags(XColumn::COL_FIXED_WIDTH));
    EXPECT_FALSE(r.ColumnById(gttest::COL_COUNT)->IsVisible());
    EXPECT_TRUE(r.ColumnById(gttest::COL_NAME)->IsVisible());
    EXPECT_EQ(r.ColumnById(gttest::COL_VOLUME)->GetCellType(), CellValue::TYPE_DOUBLE);
    EXPECT_EQ(read.report.GetRowCount(), 4) << "rows are the interface's, not stored";
}

TEST(XReport, StoredColumnsFindTheirPartners)
{
    // Stored columns find own columns by id or alias id; the others are
    // dropped; an own angle column takes the stored format.
    TempDir dir;
    const std::string path = dir / "alias.vdx";
    ReportFixture saved;
    saved.report.GetColumns().ColumnById(gttest::COL_AREA)->SetAlias("area", 44);
    // The reading table has no column with id 90, so this one must not turn up there.
    saved.report.GetColumns().AddEntry(std::make_shared<XColumn>(90, 2, "Gone", 2, 9, 9, 0x4));
    auto angle = std::make_shared<AngleColumn>(50, "Angle", 3, 5, 8, 0x4);
    angle->SetFormatter(AngleFormatter(AngleFormatter::FMT(10), 3));
    saved.report.GetColumns().AddEntry(angle);
    saved.report.GetColumns().ColumnById(gttest::COL_AREA)->SetFullWidth(17);
    ReportHolder out(saved.report);
    ASSERT_EQ(gttest::WriteObject(path, out), XERR_NONE);

    ReportFixture read;
    auto ownArea = read.report.GetColumns().ColumnById(gttest::COL_AREA);
    // 44 is the alias id given to the stored area column above. The stored id COL_AREA no longer
    // matches an own column.
    ownArea->SetId(44); // the own area column is now known by the stored alias id only
    // Precision 0 and flags 0 differ from the stored 3 and 0x4, so the precision checked below
    // must come from the file.
    auto ownAngle = std::make_shared<AngleColumn>(50, "Angle", 0, 5, 8, 0);
    read.report.GetColumns().AddEntry(ownAngle);
    ReportHolder in(read.report);
    ASSERT_EQ(gttest::ReadObject(path, in), XERR_NONE);
    EXPECT_EQ(ownArea->GetFullWidth(), 17) << "found through the stored alias id";
    EXPECT_EQ(read.report.GetColumns().ColumnById(90), nullptr) << "no partner: dropped";
    // The four band columns and the own angle column make five.
    EXPECT_EQ(read.report.GetColumns().GetCount(), 5);
    EXPECT_EQ(ownAngle->GetFormatter().GetFormat(), AngleFormatter::FMT(10));
    EXPECT_EQ(ownAngle->GetPrecision(), 3);
    EXPECT_TRUE(ownAngle->IsVisible());
}

TEST(XReport, TableWithoutHeaderRowsTagReadsOneRow)
{
    // A stored table without tag 15 has one header row.
    TempDir dir;
    const std::string path = dir / "old.vdx";
    // Writes only the two sort tags under the same numbers as a report, which gives a table
    // without header rows or columns.
    struct SortOnly : XLoadData
    {
        unsigned short id = gttest::COL_COUNT;
        short dir = -1;
        void Registrate(XLoadList* list, short, void*) override
        {
            list->Registrate(XReport::TAG_SORT_ID, &id);
            list->Registrate(XReport::TAG_SORT_DIRECTION, &dir);
        }
    } old;
    ASSERT_EQ(gttest::WriteObject(path, old), XERR_NONE);
    ReportFixture read;
    // If reading left a missing tag alone, the height would stay 3. The 1 below shows that it is
    // set in that case too.
    read.report.SetHeaderHeight(3);
    ReportHolder in(read.report);
    ASSERT_EQ(gttest::ReadObject(path, in), XERR_NONE);
    EXPECT_EQ(read.report.GetHeaderHeight(), 1);
    EXPECT_EQ(read.report.GetSortColumnId(), gttest::COL_COUNT);
    EXPECT_EQ(read.report.GetSortDirection(), -1);
}

TEST(XReport, DamagedTableFileIsRefused)
{
    // Every cut of a stored table is refused with an error, never a crash.
    TempDir dir;
    ReportFixture saved;
    ReportHolder out(saved.report);
    ASSERT_EQ(gttest::WriteObject(dir / "t.vdx", out), XERR_NONE);
    const std::string bytes = ReadBytes(dir / "t.vdx");
    // The lengths tried are 12, 19, 26 and so on, as long as they are shorter than the whole file.
    for (size_t n = 12; n < bytes.size(); n += 7) {
        WriteBytes(dir / "cut.vdx", bytes.substr(0, n));
        // A new table for each cut keeps the result of one failed read from affecting the next.
        ReportFixture read;
        ReportHolder in(read.report);
        EXPECT_NE(gttest::ReadObject(dir / "cut.vdx", in), XERR_NONE) << "cut at " << n;
        EXPECT_EQ(read.report.GetColumns().GetCount(), 4) << "own columns stay at " << n;
    }
}

TEST(XReport, ClickAndPointerOutsideTheTable)
{
    // Indexes outside the lists do nothing and fall back to the arrow.
    SV::TestSupport::EnsureApplication();
    // The application must exist before the window is created, hence the call above.
    ReportFixture f;
    SV::WorkWindow win(nullptr);
    // Starting from a cross makes the change visible; otherwise the default pointer could simply
    // have been there from the start.
    win.SetPointer(SV::Pointer(SV::POINTER_CROSS));
    EXPECT_FALSE(f.report.SetCellPointer(&win, 0, 99));
    EXPECT_EQ(win.GetPointer(), SV::Pointer());
    // These two calls have no result to check. The test is that they return.
    f.report.ClickCell(-1, 0);
    f.report.ClickCell(0, 99);
    EXPECT_FALSE(f.report.DoEditSelection(nullptr, 1));
}

} // namespace
