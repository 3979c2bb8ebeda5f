// The region list: report rows (once per record, none for hidden
// standards), the report update, labels from the report's columns,
// selections, the data lists, grouping, the page total, and the 16-bit
// bound of 32,767 regions on adding and on loading.
#include "data2d/list/region_list.h"
#include "data2d/region/file_bounds.h"
#include "data2d/tests/region_test_util.h"
#include "graphtable/core/x_column.h"
#include "graphtable/core/x_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace regiontest;

// Built from pointer and length, so the copy does not depend on a terminating NUL.
std::string Str(const SV::String& s)
{
    return std::string(s.GetStr(), s.Len());
}

// The number and the group are set before the append, so the list sees the finished region. The
// returned pointer keeps the region alive for the test, which hands the list's methods the raw
// pointer.
std::shared_ptr<RectangleOverlay> Region(RegionList& list, int16_t number, uint16_t group = 0)
{
    auto r = std::make_shared<RectangleOverlay>(false);
    r->SetRegionNumber(number);
    r->SetGroupNumber(group);
    EXPECT_TRUE(list.AppendRegion(r));
    return r;
}

// Column 1 shows a record's number, column 3 its group.
class NumberInterface : public ReportInterface
{
public:
    // The text is a letter and a number: region 4 of group 0 gives "R4" in column 1 and "G0" in
    // column 3. A column id other than 1 counts as the group column.
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override
    {
        const RegionData* r = RegionList::GetRecordAtRow(row);
        // A row that stands for no record leaves its cell as it came.
        if (!r) return;
        cell.SetValue(SV::String(column.Id() == 1 ? "R" : "G") +
                      SV::String(short(column.Id() == 1 ? r->GetRegionNumber()
                                                        : int16_t(r->GetGroupNumber()))));
    }
};

// A report with two columns and a region list working on it. The list is built from the report, so
// the report must be declared first: members are built in the order of declaration and destroyed
// in reverse.
struct ReportedList : ::testing::Test
{
    ReportedList() : report(std::make_shared<NumberInterface>()), list(report)
    {
        // The second column has id 3, so its id and its place in the report differ. The label test
        // relies on this: mode 2 shows the column with id 3.
        for (unsigned short id : {1, 3})
            report.GetColumns().Add(
                std::make_shared<XColumn>(id, CellValue::TYPE_STRING, SV::String("c"), 0, id, 8, 0),
                true);
    }
    XReport report;
    RegionList list;
};

TEST_F(ReportedList, RowsOncePerRecordAndNoneForHiddenStandards)
{
    // The Sum row of group 0 is there before any region is, so the first region's row is at index
    // 1.
    ASSERT_EQ(report.GetRowCount(), 1) << "group 0's Sum row";
    auto a = Region(list, 1);
    list.AddRegion(a.get(), 0);
    // The second call must find the row of the first: the count stays at 2, the Sum row and the
    // one region.
    list.AddRegion(a.get(), 0);
    EXPECT_EQ(report.GetRowCount(), 2);
    EXPECT_EQ(report.GetRowAtIndex(1).GetType(), RegionList::ROW_REGION);
    EXPECT_EQ(RegionList::GetRecordAtRow(report.GetRowDataAtIndex(1)), a.get());

    auto s = Region(list, 2);
    s->SetStd(1);
    // ShowStds tells whether the setting changed, so the same call gives true first and false
    // after.
    EXPECT_TRUE(list.ShowStds(false));
    EXPECT_FALSE(list.ShowStds(false)) << "already hidden";
    list.AddRegion(s.get(), 0);
    EXPECT_EQ(report.GetRowCount(), 2);
    EXPECT_EQ(s->GetOwner(), &list) << "owned all the same";
    // A hidden standard cannot be shown one by one either; the list's setting wins.
    EXPECT_FALSE(list.ShowRegion(s.get()));

    // A region whose group does not exist makes it.
    auto c = Region(list, 3, 7);
    list.AddRegion(c.get(), 7);
    ASSERT_NE(list.GetGroups().GetGroup(int16_t(7)), nullptr);
    // The group made by AddRegion has its Sum row in the report at once, without a report update.
    EXPECT_TRUE(list.HasRegion(&list.GetGroups().GetGroup(int16_t(7))->GetSumRow()));
}

TEST_F(ReportedList, TheReportUpdateRemovesHiddenStandardsOnce)
{
    auto a = Region(list, 1);
    auto s = Region(list, 2);
    s->SetStd(1);
    // UpdateReport gives true when it changed the rows. Here it adds both regions to the Sum row,
    // which makes 3; after the hiding it takes one away, and the third call finds nothing to do.
    EXPECT_TRUE(list.UpdateReport());
    EXPECT_EQ(report.GetRowCount(), 3);
    list.ShowStds(false);
    EXPECT_TRUE(list.UpdateReport());
    EXPECT_EQ(report.GetRowCount(), 2);
    EXPECT_FALSE(list.UpdateReport());
    // The standard is the one region without a row, so it alone is selected here. SelectNonStd
    // then adds the other region and keeps this selection, and of the two selected regions one is
    // a standard.
    EXPECT_EQ(list.SelectHidden(true), 1);
    EXPECT_EQ(list.SelectNonStd(true), 1);
    EXPECT_EQ(list.StdSelCount(), 1);
}

TEST_F(ReportedList, LabelsComeFromTheChosenColumns)
{
    auto a = Region(list, 4, 0);
    list.InitData(1);
    // Modes 1 and 2 each take one of the report's two columns, and mode 0 empties the text. The
    // label is read after UpdateLabels, which writes the text for the mode in force.
    list.SetRegionLabelMode(1);
    list.UpdateLabels();
    EXPECT_EQ(Str(a->GetOvrLabel().GetText()), "R4");
    list.SetRegionLabelMode(2);
    list.UpdateLabels();
    EXPECT_EQ(Str(a->GetOvrLabel().GetText()), "G0");
    list.SetRegionLabelMode(0);
    list.UpdateLabels();
    EXPECT_EQ(Str(a->GetOvrLabel().GetText()), "");

    RegionLabelFormat free;
    // The free format lists column 3 before column 1, an order that must survive the way through
    // the list, as the comparison in mode 3 covers the whole format.
    free.SetColumnSelection({3, 1});
    free.SetLabelFlags(RegionLabelFormat::LABEL_VALUE);
    free.SetFont(SV::Font(SV::String("Liberation Serif"), SV::T_SIZE<short>(0, 90)));
    list.SetFreeRegionLabelFormat(free);
    EXPECT_FALSE(list.GetRegionLabelFormat().HasLabel()) << "mode 0 keeps its columns";
    list.SetRegionLabelMode(3);
    EXPECT_EQ(list.GetRegionLabelFormat(), free);
    // In mode 3 the format in force is the free one, so a changed flag must show in both getters.
    list.SetRegionLabelFlags(RegionLabelFormat::LABEL_NAME, true);
    EXPECT_TRUE(list.GetRegionLabelFormat().HasLabelFlags(RegionLabelFormat::LABEL_NAME));
    EXPECT_TRUE(list.GetFreeRegionLabelFormat().HasLabelFlags(RegionLabelFormat::LABEL_NAME));
}

TEST_F(ReportedList, DataListsExtendAndGoGroupByGroup)
{
    auto a = Region(list, 1);
    auto b = Region(list, 2, 1);
    b->Select(true);
    list.InitData(1);
    auto avg = std::make_shared<AverageRegion>();
    avg->AddRegion(a.get());
    avg->AddRegion(b.get());
    list.GetAverages().push_back(avg);
    list.AddRegion(avg.get(), 0);
    list.UpdateGroups(true);

    std::vector<RegionData*> records;
    // The result is the length of the list after the call, not the number of records added. The
    // first call gives the 2 drawn regions; the second gives 2 already there + 2 drawn + 8 group
    // rows + 1 average = 13.
    EXPECT_EQ(list.GetRegionDataList(records, true, 0), 2u);
    EXPECT_EQ(list.GetRegionDataList(records, true, REGMASK_COMPUTED), 2u + 2u + 8u + 1u);
    // Drawn regions, group 0's Sum, Remainder and header rows (no total),
    // group 1's four rows, then the average.
    EXPECT_EQ(records[2], a.get()) << "extended, not replaced";
    EXPECT_EQ(records[4], &list.GetGroups()[0]->GetSumRow());
    EXPECT_EQ(records[5], &list.GetGroups()[0]->GetRemainderRow());
    EXPECT_EQ(records[6], &list.GetGroups()[0]->GetHeaderRow2());
    EXPECT_EQ(records[7], &list.GetGroups()[0]->GetHeaderRow1());
    EXPECT_EQ(records[8], &list.GetGroups()[1]->GetSumRow());
    EXPECT_EQ(records.back(), avg.get());

    // With a page total set from region a, a list that asks for totals ends with the page total's
    // record.
    list.SetPageTotal(a.get());
    std::vector<const RegionData*> more;
    list.GetRegionDataList(more, true, REGFLAG_TOTAL);
    EXPECT_EQ(more.back(), &list.GetPageTotal()) << "group 0's total";
    EXPECT_EQ(list.GetPageTotal().GetDeviation(), REG_UNDEFINED);

    std::vector<RegionData*> selected;
    // With false the selection counts: b is the one selected region, so one record comes back.
    EXPECT_EQ(list.GetRegionDataList(selected, false, 0), 1u);
    RegionListInfo info;
    // The average in the list is not counted here: the 2 are the drawn rectangles.
    EXPECT_EQ(list.GetListInfo(info, true), 2);
    EXPECT_EQ(info.canSetLocalBkg, 2) << "rectangles take a local background";
    EXPECT_EQ(info.regular, 2);
}

TEST_F(ReportedList, GroupingSelectedRegions)
{
    list.GetGroups().AddGroup(list, 2);
    list.GetGroups().AddGroup(list, 3);
    auto in2 = Region(list, 1, 2);
    auto in3 = Region(list, 2, 3);
    auto in0 = Region(list, 3, 0);
    auto other0 = Region(list, 4, 0);
    list.InitData(1);

    // The selection spans groups 2 and 3, so there is no single group to join. The call must
    // refuse and leave the group numbers as they are.
    in2->Select(true);
    in3->Select(true);
    EXPECT_FALSE(list.GroupSelectedRegions()) << "two groups";
    EXPECT_EQ(in3->GetGroupNumber(), 3u);

    in3->Select(false);
    in0->Select(true);
    // One numbered group beside ungrouped regions is a clear target: in0 leaves group 0 and joins
    // in2 in group 2.
    EXPECT_TRUE(list.GroupSelectedRegions());
    EXPECT_EQ(in0->GetGroupNumber(), 2u);

    // Without this in2 and in0 would stay selected and other0 would join their group 2 instead of
    // getting a new one.
    list.ReportUnselectAll();
    other0->Select(true);
    EXPECT_TRUE(list.GroupSelectedRegions());
    // Groups 0, 2 and 3 exist, so the next number is 3 + 1 = 4; the unused 1 is not filled.
    EXPECT_EQ(other0->GetGroupNumber(), 4u) << "a new group with the next number";

    EXPECT_TRUE(list.UngroupSelectedRegions());
    EXPECT_EQ(other0->GetGroupNumber(), 0u);
    EXPECT_EQ(list.GetGroups().GetGroup(int16_t(4)), nullptr) << "the empty group went";
    // The highest region number in the list is 4; a list without regions gives 0.
    EXPECT_EQ(list.GetLastRegionNumber(), 4);
    EXPECT_EQ(RegionList().GetLastRegionNumber(), 0);
}

TEST_F(ReportedList, ShowingComputedRowsAndCopyingGroups)
{
    list.GetGroups().AddGroup(list, 1);
    auto a = Region(list, 1, 1);
    auto t = Region(list, 2, 1);
    // The flag is set before InitData, so that the group can take t as its total when the data are
    // set up.
    t->AddFlags(REGFLAG_TOTAL_REGION);
    list.InitData(1);
    RegionGroup* g1 = list.GetGroups().GetGroup(int16_t(1));
    // The region only names the group: it is the Remainder row of a's group that appears. The
    // choice also goes into the default flags of the groups.
    EXPECT_TRUE(list.ShowPseudo(a.get(), REGFLAG_REMAINDER, true));
    EXPECT_TRUE(list.HasRegion(&g1->GetRemainderRow()));
    EXPECT_TRUE(list.GetGroups().GetDefFlags() & GRPFLAG_REMAINDER);
    EXPECT_TRUE(list.ShowPseudo(a.get(), REGFLAG_SUM, false));
    EXPECT_FALSE(list.HasRegion(&g1->GetSumRow()));
    EXPECT_FALSE(list.ShowPseudo(nullptr, REGFLAG_SUM, true));

    // Another list with the same regions takes the groups: the total and
    // the reference are found again by their numbers.
    g1->SetRefRegion(a.get());
    RegionList copy;
    copy.GetGroups().AddGroup(copy, 9); // empty: removed first
    auto ca = Region(copy, 1, 1);
    auto ct = Region(copy, 2, 1);
    // The copy's regions are other objects with the same numbers 1 and 2. CopyGroups must
    // therefore point the new group at ct and ca, not at t and a, and must flag ct as the total,
    // which nothing here did before.
    copy.CopyGroups(list);
    // Group 0 and the copied group 1; the empty group 9 is gone.
    ASSERT_EQ(copy.GetGroups().GetCount(), 2u);
    RegionGroup* c1 = copy.GetGroups().GetGroup(int16_t(1));
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->GetTotal(), ct.get());
    EXPECT_EQ(c1->GetRefRegion(), ca.get());
    EXPECT_TRUE(ct->HasAllFlags(REGFLAG_TOTAL_REGION));
    EXPECT_EQ(Str(c1->GetName()), "Group 1");
}

TEST(RegionListBound, AtMost32767RegionsOnAddingAndOnLoading)
{
    // A list one short of the bound loads one of two stored regions.
    TempDir dir;
    RegOverlayList two;
    // The numbers 1 and 2 tell afterwards which of the stored regions was loaded.
    for (int16_t n : {1, 2}) {
        auto r = std::make_shared<RectangleOverlay>(false);
        r->SetRegionNumber(n);
        two.push_back(r);
    }
    RegionList loaded;
    // The loop runs MaxRegions - 1 times, which is 32,766 regions and leaves room for one more.
    for (size_t i = 0; i + 1 < RegionList::MaxRegions; ++i)
        loaded.push_back(std::make_shared<RectangleOverlay>(false));
    ovrtest::Holder a = RegionBlock(two), b = RegionBlock(loaded);
    // Loading adds to the regions the list already holds. A region refused for want of room is no
    // error of the file, so the result is still XERR_NONE.
    ASSERT_EQ(ovrtest::RoundTrip(dir / "two", a, b), XERR_NONE);
    EXPECT_EQ(loaded.size(), RegionList::MaxRegions) << "the second is refused";
    EXPECT_EQ(dynamic_cast<RegionOverlay*>(loaded.back().get())->GetRegionNumber(), 1);
    EXPECT_FALSE(loaded.AppendRegion(std::make_shared<RectangleOverlay>(false)));
    // Taking one region away makes room again: the bound is on the present length.
    loaded.pop_back();
    EXPECT_TRUE(loaded.AppendRegion(std::make_shared<RectangleOverlay>(false)));
    EXPECT_FALSE(loaded.AppendRegion(OverlayPtr())) << "only region shapes";
}

} // namespace

// Regression: a region whose stored centre (tag 107) was NaN or 1e300 was
// taken as it stood. A centre that is no place in reach of the image is
// damage: the region is left out as one lying far outside, and named.
TEST(RegionListBound, ARegionWhoseCentreIsNoPlaceIsLeftOut)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    // The image is 100 x 100. The last case marks how far the reach goes at least: x = -199 lies
    // 199 pixels left of the image and y = 299 lies 199 past its height, and the region is kept.
    const struct
    {
        double x, y;
        bool kept;
    } cases[] = {{nan, 40, false},    {40, nan, false}, {1e300, 40, false},
                 {40, -1e300, false}, {inf, 40, false}, {40, 1e7, false},
                 {40, 40, true},      {0, 0, true},     {-199, 299, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        RegionList list;
        // The centre as a file stores it (the region's measurement sets it).
        struct Stored : RectangleOverlay
        {
            Stored() : RectangleOverlay(false) {}
            using RegionData::SetMeasured;
        };
        auto r = std::make_shared<Stored>();
        // The shape itself lies well inside the image in each case, so the stored centre alone
        // decides.
        Place(*r, LRect(30, 30, 50, 50));
        r->SetRegionNumber(3);
        r->SetMeasured(1, 0, 1, 1, 0, DPair(c.x, c.y));
        ASSERT_TRUE(list.AppendRegion(r));
        // The returned text names what was left out and is empty when the region stays.
        const SV::String told = list.LeaveOutBeyond(FileBounds::AroundImage(100, 100));
        EXPECT_EQ(list.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(Str(told), c.kept ? "" : "region 3 lay far outside the image and was left out");
    }
}
