// Region groups and averages: the group examples computed by hand (the
// backgrounds, the Remainder, the reference falling back to the Sum row,
// standards grouped), the average names and values, the stored groups and
// averages, and deletes of a member, a total and a reference against every
// holder, which under ASan shows that nothing keeps a freed record.
#include "data2d/list/region_list.h"
#include "data2d/tests/region_test_util.h"
#include "graphtable/core/x_report.h"

#include <gtest/gtest.h>

namespace {

using namespace regiontest;

// A rectangle region with measured values set by the test.
class Measured : public RectangleOverlay
{
public:
    // The region has its number, group and values before it is handed to a list, so the list can
    // sort it in at once.
    Measured(int16_t number, uint16_t group, double integral, double area) : RectangleOverlay(false)
    {
        SetRegionNumber(number);
        SetGroupNumber(group);
        SetValues(integral, area);
    }
    void SetValues(double integral, double area)
    {
        // Integral and area are what the sums, backgrounds and averages below are worked out from;
        // the remaining measured values stay 0.
        SetMeasured(integral, 0, 0, area, 0, DPair(0, 0));
    }
};

// Puts a region into the list in two steps: AppendRegion gives the list shared ownership, then
// AddRegion enters the record in its group and the report. The returned pointer is a second owner,
// so a test that wants the region destroyed must drop it first.
std::shared_ptr<Measured> Add(RegionList& list, int16_t number, uint16_t group, double integral,
                              double area)
{
    auto r = std::make_shared<Measured>(number, group, integral, area);
    EXPECT_TRUE(list.AppendRegion(r));
    list.AddRegion(r.get(), int16_t(group));
    return r;
}

std::string Text(const SV::String& s)
{
    return std::string(s.GetStr(), s.Len());
}

TEST(RegionGroups, ANewListHasGroupZeroAndItsSumRowAndNewGroupsAreNamed)
{
    RegionList list;
    // Group 0 exists from the start, and its Sum row is both the only report row and the group's
    // percent reference.
    ASSERT_EQ(list.GetGroups().GetCount(), 1u);
    RegionGroup* g0 = list.GetGroups().GetGroup(int16_t(0));
    ASSERT_NE(g0, nullptr);
    EXPECT_EQ(Text(g0->GetName()), "");
    ASSERT_EQ(list.GetReport().GetRowCount(), 1);
    EXPECT_EQ(list.GetReport().GetRowAtIndex(0).GetType(), RegionList::ROW_COMPUTED);
    // The row's data leads back to the very record the group holds, not to a copy, hence the
    // comparison of addresses.
    EXPECT_EQ(RegionList::GetRecordAtRow(list.GetReport().GetRowDataAtIndex(0)), &g0->GetSumRow());
    EXPECT_EQ(g0->GetRefRegion(), &g0->GetSumRow());
    EXPECT_TRUE(g0->GetSumRow().HasAllFlags(REGFLAG_PERCENT_REF));

    EXPECT_EQ(list.GetGroups().NewGroup(list), 1);
    EXPECT_EQ(Text(list.GetGroups().GetGroup(int16_t(1))->GetName()), "Group 1");
}

TEST(RegionGroups, RenumberingKeepsTheNames)
{
    RegionList list;
    RegionGroups& groups = list.GetGroups();
    groups.AddGroup(list, 2);
    groups.AddGroup(list, 5);
    // Groups 2 and 5 move up to 1 and 2, closing the gaps behind group 0. The name "Group 2" then
    // belongs to number 1, so a default name must not be taken for the current number.
    groups.RenumberGroups();
    EXPECT_EQ(groups[1]->GetNumber(), 1);
    EXPECT_EQ(groups[2]->GetNumber(), 2);
    EXPECT_EQ(Text(groups[1]->GetName()), "Group 2");
    EXPECT_EQ(Text(groups[2]->GetName()), "Group 5");
    EXPECT_EQ(groups.NextGroupNumber(), 3);
}

TEST(RegionGroups, BackgroundsSumsAndRemainderByHand)
{
    RegionList list;
    list.GetGroups().AddGroup(list, 1);
    list.GetGroups().AddGroup(list, 2);
    // Group 0: a background region of integral 40 over 20 pixels: 2 per pixel.
    auto bkg0 = Add(list, 1, 0, 40, 20);
    // Flags and own backgrounds are set after the regions were added, so nothing below holds until
    // UpdateGroups has worked the groups out again.
    bkg0->AddFlags(REGFLAG_BKG);
    // Group 1: no background regions; two local-background members of areas
    // 10 and 30 with own backgrounds 1 and 3, and one plain member.
    auto a = Add(list, 2, 1, 100, 10);
    auto b = Add(list, 3, 1, 100, 30);
    for (auto& [r, own] : {std::pair{a, 1.0}, std::pair{b, 3.0}}) {
        r->AddFlags(REGFLAG_LOCAL_BKG);
        r->SetOwnBkg(own);
    }
    // Group 2: a total of area 100 and integral 500, members of area 60 and
    // integral 200.
    auto total = Add(list, 4, 2, 500, 100);
    total->AddFlags(REGFLAG_TOTAL_REGION);
    Add(list, 5, 2, 120, 40);
    Add(list, 6, 2, 80, 20);
    // One update computes the group backgrounds first needed by others, the Sum rows, the totals
    // and the remainders checked below.
    list.UpdateGroups(true);

    RegionGroup* g0 = list.GetGroups().GetGroup(int16_t(0));
    RegionGroup* g1 = list.GetGroups().GetGroup(int16_t(1));
    RegionGroup* g2 = list.GetGroups().GetGroup(int16_t(2));
    EXPECT_EQ(g0->GetBkg(), 2.0);
    EXPECT_EQ(g1->GetBkg(), 2.0) << "group 0's background stands in";
    EXPECT_EQ(g1->GetSumRow().GetBkg(), 2.5) << "(10 * 1 + 30 * 3) / 40";
    EXPECT_EQ(g1->GetSumRow().GetIntegral(), 200.0);
    EXPECT_EQ(g1->GetRegionCount(), 2);
    EXPECT_EQ(g2->GetTotal(), total.get());
    // The total is left out of the sum: 40 + 20 = 60 in area and 120 + 80 = 200 in integral. The
    // Remainder is the total less that sum, 100 - 60 = 40 and 500 - 200 = 300.
    EXPECT_EQ(g2->GetSumRow().GetArea(), 60.0);
    EXPECT_EQ(g2->GetRemainderRow().GetArea(), 40.0);
    EXPECT_EQ(g2->GetRemainderRow().GetIntegral(), 300.0);

    // A plain member counts with the group's background: areas 10, 30 with
    // own 1 and 3, and 40 at 2 per pixel give (10 + 90 + 80) / 80.
    Add(list, 7, 1, 50, 40);
    list.UpdateGroups(true);
    EXPECT_EQ(g1->GetSumRow().GetBkg(), 180.0 / 80.0);
    EXPECT_EQ(a->GetBkg(), 1.0) << "a local background is the region's own";

    // Without any background region the background is 0.
    list.GetRegionAt(0)->Select(true);
    // Region 1 was the only background region, and group 1 was borrowing its value, so both groups
    // fall to 0. DeleteSelected brings the groups up to date itself. The record is still alive
    // through bkg0, so the change comes from the list letting go of it.
    list.DeleteSelected();
    EXPECT_EQ(list.GetGroups().GetGroup(int16_t(0))->GetBkg(), 0.0);
    EXPECT_EQ(list.GetGroups().GetGroup(int16_t(1))->GetBkg(), 0.0);
}

TEST(RegionGroups, TheSumRowIsTheReferenceAgainWhenTheReferenceLeaves)
{
    RegionList list;
    list.GetGroups().AddGroup(list, 1);
    auto a = Add(list, 1, 1, 10, 1);
    auto b = Add(list, 2, 1, 10, 1);
    RegionGroup* g = list.GetGroups().GetGroup(int16_t(1));
    // A group has one percent reference at a time: naming a region takes REGFLAG_PERCENT_REF off
    // the Sum row.
    g->SetRefRegion(a.get());
    EXPECT_EQ(g->GetRefRegion(), a.get());
    EXPECT_FALSE(g->GetSumRow().HasAllFlags(REGFLAG_PERCENT_REF));
    // The region leaves the report but is not destroyed, since the list and this test still own
    // it. That is why its flags can be read afterwards: the reference flag is gone and
    // REGFLAG_LEFT_REPORT is set.
    list.RemoveRegion(a.get());
    EXPECT_EQ(g->GetRefRegion(), &g->GetSumRow());
    EXPECT_FALSE(a->HasAllFlags(REGFLAG_PERCENT_REF));
    EXPECT_TRUE(a->HasAllFlags(REGFLAG_LEFT_REPORT));
    EXPECT_TRUE(g->GetSumRow().HasAllFlags(REGFLAG_PERCENT_REF));
}

TEST(RegionGroups, GroupedStandardsMoveToGroupZeroAndCountNowhere)
{
    RegionList list;
    list.GetGroups().AddGroup(list, 3);
    // The standard's integral of 70 is unlike the other region's 30, so it would be visible in
    // either group's sum if it were counted.
    auto std3 = Add(list, 1, 3, 70, 7);
    std3->SetStd(5);
    Add(list, 2, 3, 30, 3);
    // The move updates the Sum rows as well; no UpdateGroups call stands between it and the sums
    // checked below.
    EXPECT_TRUE(list.GroupStds());
    EXPECT_EQ(std3->GetGroupNumber(), 0u);
    EXPECT_EQ(list.GetGroups().GetGroup(int16_t(3))->GetSumRow().GetIntegral(), 30.0);
    EXPECT_EQ(list.GetGroups().GetGroup(int16_t(0))->GetSumRow().GetIntegral(), 0.0)
        << "not counted in group 0 either";
}

// An average over the regions of the given numbers, in that order.
std::shared_ptr<AverageRegion> Average(RegionList& list, const std::vector<int16_t>& numbers)
{
    // Members are added before the average enters the list. GetAverages keeps it alive, and
    // AddRegion gives its raw pointer a row in group 0, so both steps are needed.
    auto a = std::make_shared<AverageRegion>();
    for (int16_t n : numbers)
        a->AddRegion(list.GetRegionByNumber(n));
    list.GetAverages().push_back(a);
    list.AddRegion(a.get(), 0);
    return a;
}

TEST(RegionAverages, NamesRunsValuesAndMembersThatLeave)
{
    RegionList list;
    for (int16_t n : {1, 2, 3, 4, 5, 6, 7, 8})
        Add(list, n, 0, 10.0 * n, n);
    // The members are given out of order and are sorted for the name: 1, 2, 3, 5, 7, 8. Three or
    // more consecutive numbers become a range, "1-3", while a pair such as 7 and 8 is listed
    // singly.
    auto runs = Average(list, {8, 3, 1, 5, 7, 2});
    auto a = Average(list, {4, 5});
    auto b = Average(list, {6, 5, 4});
    list.UpdateGroups(true);
    EXPECT_EQ(Text(runs->GetName()), "Av(1-3;5;7;8)");
    EXPECT_EQ(Text(a->GetName()), "Av(4;5)");
    EXPECT_EQ(Text(b->GetName()), "Av(4-6)");
    // Integral and area are plain means over the members: (60 + 50 + 40) / 3 = 50 and (6 + 5 + 4)
    // / 3 = 5.
    EXPECT_EQ(b->GetIntegral(), 50.0);
    EXPECT_EQ(b->GetArea(), 5.0);
    EXPECT_EQ(Text(b->GetRegionType()), "Av(4-6)");

    // Region 5 belongs to all three averages. The update that follows drops it from each, renames
    // them, and erases an average left with a single member.
    list.RemoveRegion(list.GetRegionByNumber(5));
    list.UpdateGroups(true);
    EXPECT_EQ(Text(b->GetName()), "Av(4;6)");
    EXPECT_EQ(b->GetIntegral(), 50.0) << "(40 + 60) / 2";
    // a is left with region 4 alone: erased by the same update, its row gone.
    EXPECT_EQ(list.GetAverages().size(), 2u);
    // The local pointer still owns the erased average, so its address can be compared and looked
    // up safely after the list has dropped it.
    EXPECT_EQ(std::count(list.GetAverages().begin(), list.GetAverages().end(), a), 0);
    EXPECT_FALSE(list.HasRegion(a.get()));
}

TEST(RegionAverages, EqualNumbersKeepTheirOrderAndTheBackgroundIsAreaWeighted)
{
    RegionList list;
    auto x = Add(list, 3, 0, 10, 10);
    auto y = Add(list, 3, 0, 30, 30);
    auto z = Add(list, 1, 0, 20, 20);
    // The flag makes each region's own background count in the average; the value alone would not
    // mark it as a local background.
    for (auto& [r, own] : {std::pair{x, 1.0}, std::pair{y, 2.0}, std::pair{z, 4.0}}) {
        r->AddFlags(REGFLAG_LOCAL_BKG);
        r->SetOwnBkg(own);
    }
    // Number 3 is looked up and finds x, the first region with it. The second region numbered 3
    // can only be added through its pointer.
    auto a = Average(list, {3, 1});
    a->AddRegion(y.get()); // members x, z, y: numbers 3, 1, 3
    list.UpdateGroups(true);
    const std::vector<const RegionData*> members = a->GetMembers();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0], z.get());
    EXPECT_EQ(members[1], x.get()) << "equal numbers keep their order";
    EXPECT_EQ(members[2], y.get());
    EXPECT_EQ(Text(a->GetName()), "Av(1;3;3)");
    // The mean area is (10 + 30 + 20) / 3 = 20. The background below is weighted with the members'
    // summed area of 60, which is this mean times three.
    EXPECT_EQ(a->GetArea(), 20.0);
    // (10 * 1 + 30 * 2 + 20 * 4) / (20 * 3)
    EXPECT_EQ(a->GetBkg(), 150.0 / 60.0);
}

// Every holder of a record: an average member, a group total and a
// percent reference; each deleted in turn, by each way a region goes,
// then the groups are updated. Under ASan a holder that kept the freed
// record would be reported.
TEST(RegionReferences, DeletedMembersTotalsAndReferencesAreLetGo)
{
    enum Way
    {
        DeleteSelected,
        ReportDeleteSelected,
        ShapeDestroyed
    };
    for (Way way : {DeleteSelected, ReportDeleteSelected, ShapeDestroyed}) {
        SCOPED_TRACE(int(way));
        RegionList list;
        list.GetGroups().AddGroup(list, 1);
        RegionGroup* g1 = list.GetGroups().GetGroup(int16_t(1));
        // Both flags are switched on so that the group's total and remainder are in use while the
        // records they depend on go away.
        g1->SetFlag(GRPFLAG_TOTAL | GRPFLAG_REMAINDER, true);
        // Weak pointers watch the records without owning them. The strong ones live in the inner
        // scope only, so after it the list decides how long the regions last.
        std::weak_ptr<Measured> member, total, ref;
        {
            auto m = Add(list, 1, 1, 10, 1);
            auto t = Add(list, 2, 1, 100, 50);
            auto r = Add(list, 3, 1, 30, 3);
            Add(list, 4, 1, 40, 4);
            t->AddFlags(REGFLAG_TOTAL_REGION);
            g1->SetRefRegion(r.get());
            auto av = Average(list, {1, 4});
            member = m, total = t, ref = r;
        }
        list.UpdateGroups(true);
        // These checks make sure the total, the reference and the average really hold the records
        // before the delete; otherwise the test would pass without proving anything.
        ASSERT_EQ(g1->GetTotal(), total.lock().get());
        ASSERT_EQ(g1->GetRefRegion(), ref.lock().get());
        ASSERT_EQ(list.GetAverages().size(), 1u);

        // Each lock lasts for one statement, so no owner is left behind that would keep a record
        // alive through the delete.
        for (auto* w : {&member, &total, &ref})
            w->lock()->Select(true);
        if (way == DeleteSelected) {
            EXPECT_EQ(list.DeleteSelected(), 3);
        } else if (way == ReportDeleteSelected) {
            EXPECT_EQ(list.ReportDeleteSelected(), 3);
        } else {
            // The owner drops the shapes without telling the list.
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [](const OverlayPtr& o) { return o->IsSelected(); }),
                       list.end());
        }
        // All three records must be freed before the next update, so a pointer that a group or
        // average still held would now be followed into freed memory.
        EXPECT_TRUE(member.expired() && total.expired() && ref.expired());
        list.UpdateGroups(true);
        EXPECT_EQ(g1->GetTotal(), nullptr);
        EXPECT_EQ(g1->GetRefRegion(), &g1->GetSumRow());
        EXPECT_TRUE(g1->GetSumRow().HasAllFlags(REGFLAG_PERCENT_REF));
        EXPECT_TRUE(list.GetAverages().empty()) << "one member left";
        // Region 4 alone is left in the group, with its integral of 40. It is also the last member
        // of the average, which is therefore erased.
        EXPECT_EQ(g1->GetSumRow().GetIntegral(), 40.0);
        // No report row names a record that is gone.
        for (const ReportRow& row : list.GetReport().GetRowList())
            EXPECT_NE(RegionList::GetRecordAtRow(row.GetData()), nullptr);
    }
}

TEST(RegionGroupsStorage, NumbersFlagsNamesAndInfosRoundTrip)
{
    TempDir dir;
    RegionList out;
    out.GetGroups().AddGroup(out, 4);
    RegionGroup* g4 = out.GetGroups().GetGroup(int16_t(4));
    g4->SetName(SV::String("Spots"));
    g4->SetInfo(SV::String("left half"));
    g4->SetFlags(0x83);
    g4->GetSumRow().SetName(SV::String("All spots"), SV::String());
    g4->GetSumRow().SetRegionInfo(SV::String("sum info"));
    g4->GetRemainderRow().SetName(SV::String("Rest"), SV::String());

    // Builds a holder whose tag 102 calls WriteEx when saving and ReadEx when loading, and puts
    // the outcome into ok. Groups and flag are captured by address, so both must outlive the
    // holder.
    auto block = [](RegionGroups& groups, bool* ok) {
        return ovrtest::Holder([&groups, ok](XLoadList* l, short mode) {
            l->Registrate(102, XLoadList::LoaderLink([&groups, ok, mode](XLoader* x, void*) {
                              *ok = mode == XLOAD_SAVE ? groups.WriteEx(x) : groups.ReadEx(x);
                          }));
        });
    };
    RegionList in;
    bool wrote = false, read = false;
    ovrtest::Holder a = block(out.GetGroups(), &wrote), b = block(in.GetGroups(), &read);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "groups", a, b), XERR_NONE);
    EXPECT_TRUE(wrote && read);
    // The reading list already has its own group 0; the stored one is read into it rather than
    // added, so there are two groups and not three.
    ASSERT_EQ(in.GetGroups().GetCount(), 2u);
    RegionGroup* r4 = in.GetGroups().GetGroup(int16_t(4));
    ASSERT_NE(r4, nullptr);
    EXPECT_EQ(Text(r4->GetName()), "Spots");
    EXPECT_EQ(Text(r4->GetInfo()), "left half");
    EXPECT_EQ(r4->GetFlags(), 0x83);
    EXPECT_EQ(Text(r4->GetSumRow().GetName()), "All spots");
    EXPECT_EQ(Text(r4->GetSumRow().GetRegionInfo()), "sum info");
    EXPECT_EQ(Text(r4->GetRemainderRow().GetName()), "Rest");
    EXPECT_EQ(in.GetGroups().GetLastNumber(), 4);
    // Bit 0x1 is already part of 0x83, so the result is 0x83.
    EXPECT_EQ(in.GetGroups().GetDefFlags(), 0x83u | 0x1u) << "every group's flags or-ed";

    // Version 899: names only.
    ovrtest::Holder old([&](XLoadList* l, short) {
        l->Registrate(102, XLoadList::LoaderLink([&](XLoader* x, void*) {
                          // The block is written by hand in the order ReadEx expects: version,
                          // number of groups, then for each group its number, its flags and the
                          // names of the group, its Sum row and its Remainder row. A changed order
                          // would shift every later item.
                          const short v = 899, n = 1, number = 0, flags = 1;
                          x->WriteShortItem(&v, 1);
                          x->WriteShortItem(&n, 1);
                          x->WriteShortItem(&number, 1);
                          x->WriteShortItem(&flags, 1);
                          for (const char* t : {"G0", "S0", "R0"}) {
                              const SV::String s(t);
                              x->WriteStringItem(&s);
                          }
                      }));
    });
    RegionList v899;
    // An info set before loading shows that reading the older version leaves this field alone
    // instead of emptying it.
    v899.GetGroups()[0]->SetInfo(SV::String("kept"));
    ovrtest::Holder c = block(v899.GetGroups(), &read);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "old", old, c), XERR_NONE);
    EXPECT_TRUE(read);
    RegionGroup* g0 = v899.GetGroups()[0];
    EXPECT_EQ(Text(g0->GetName()), "G0");
    EXPECT_EQ(Text(g0->GetSumRow().GetName()), "S0");
    EXPECT_EQ(Text(g0->GetRemainderRow().GetName()), "R0");
    EXPECT_EQ(Text(g0->GetInfo()), "kept") << "no infos in version 899";
}

TEST(RegionAveragesStorage, MembersAreStoredByNumberAndBoundAfterLoading)
{
    TempDir dir;
    RegionList out;
    for (int16_t n : {1, 2, 3})
        Add(out, n, 0, 10.0 * n, n);
    // The returned pointer is dropped at once; the list's averages keep the object alive.
    Average(out, {1, 3});
    out.UpdateGroups(true);

    auto block = [](RegionList& list) {
        return ovrtest::Holder([&list](XLoadList* l, short) {
            // Regions go under tag 10 and averages under tag 101. An average stores only its
            // members' numbers, so the regions have to be loaded too before it can be bound.
            l->Registrate(10, XLoadList::RegisterLink(static_cast<RegOverlayList*>(&list),
                                                      &RegOverlayList::RegistrateList));
            l->Registrate(101, &list.GetAverages());
        });
    };
    RegionList in;
    ovrtest::Holder a = block(out), b = block(in);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "averages", a, b), XERR_NONE);
    ASSERT_EQ(in.size(), 3u);
    ASSERT_EQ(in.GetAverages().size(), 1u);
    // InitData looks the stored numbers up among the loaded regions and then works out the name
    // and the values: (10 + 30) / 2 = 20. It also gives the average its row in the report.
    in.InitData(1);
    ASSERT_EQ(in.GetAverages().size(), 1u);
    const auto& avg = *in.GetAverages().front();
    EXPECT_EQ(Text(avg.GetName()), "Av(1;3)");
    EXPECT_EQ(avg.GetIntegral(), 20.0);
    EXPECT_TRUE(in.HasRegion(&avg));

    // A stored average whose members are not all there is erased when the
    // list is initialised, and so is one read without member numbers.
    RegionList partial;
    ovrtest::Holder c = block(partial);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "averages", a, c), XERR_NONE);
    ASSERT_EQ(partial.GetAverages().size(), 1u);
    // Erasing before InitData leaves the stored average, with members 1 and 3, unable to find
    // region 3.
    partial.erase(partial.begin() + 2); // region 3
    partial.GetAverages().push_back(std::make_shared<AverageRegion>());
    partial.InitData(1);
    EXPECT_TRUE(partial.GetAverages().empty());
    EXPECT_EQ(partial.GetReport().GetRowCount(), 3) << "two regions and the Sum row";
}

} // namespace
