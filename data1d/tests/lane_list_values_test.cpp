// The lane list's values over its profiles: calibration records handed out
// and taken back lane after lane, standards, the 1D band table's cells and
// its order, the bounds of the profile graph over the shown profiles,
// band counts and flags, baselines, and the copy of lanes between lists.
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/tests/data1d_test_util.h"

#include "calcurves/cali_value_info.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// Builds small lane lists from constant profiles, so that the expected numbers can be worked out
// by hand, and compares the list's answers with them. `Lanes` fills a `LaneList` once in its
// constructor; a test then changes single lanes, profiles or bands through `P` and `B` and asks
// the list again. Both accessors hand out references into the list, so a change made through them
// shows in the next query. Lane, band and channel arguments count from 0, while lane numbers start
// at 1. Spare array elements holding a marker value show that a call writes no further than the
// count it returns.
LineLaneRegion Vertical(int32_t x)
{
    LineLaneRegion r(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, 99), 2, 255,
                     LANE_VERTICAL);
    r.InitLength(nullptr);
    return r;
}

// A list of lanes numbered 1, 2, ... with `channels` profiles of 100 samples
// of `level + lane` and the bands given (the same in every channel).
struct Lanes
{
    LaneList list;
    // The first lane holds samples of `level` itself, the next of `level + 1`. By default lane
    // number 1 has 10 and lane number 2 has 11, so a band of ten samples sums to 100 and 110.
    Lanes(int lanes, int channels, std::vector<std::pair<int32_t, int32_t>> bands,
          double level = 10)
    {
        list.SetChannelCount(channels);
        list.SetApply(LANE_IS_ANY);
        for (int i = 0; i < lanes; ++i) {
            auto lane = std::make_shared<LineLane>(Vertical(10 + 20 * i), "", channels);
            lane->SetNumber(short(i + 1));
            lane->SetId(list.NewId());
            // The samples go in before the bands, so each band is added to a profile that already
            // has the values it measures.
            for (int c = 0; c < channels; ++c) {
                ImgProfile& p = *lane->GetImgProfile(c);
                p.SetData(std::vector<double>(100, level + i));
                // The third band argument is the integer midpoint, 14 for a band from 10 to 19.
                for (auto [s, e] : bands)
                    p.AddPeak(Peak(s, e, (s + e) / 2), ADD_OVERLAP);
            }
            list.AddLane(lane);
        }
    }
    // Dereferences without a check, so the lane and the channel must exist. A test that needs a
    // missing channel has to ask the list instead.
    ImgProfile& P(LaneIndex lane, int channel = 0)
    {
        return *list.GetLaneAt(lane)->GetImgProfile(channel);
    }
    Peak& B(LaneIndex lane, PeakIndex band, int channel = 0)
    {
        return *P(lane, channel).PeakAt(band);
    }
};

// Just the id differs between the columns used here; the remaining arguments are the same for
// every call.
XColumn Column(unsigned short id)
{
    return XColumn(id, CellValue::TYPE_DOUBLE, SV::String("c"), 3, 0, 10, 0);
}

TEST(LaneListValues, CalibrationRecordsLaneAfterLane)
{
    // Three lanes of one channel with 2, 2 and 0 bands and a lane with no
    // such channel: 2 + 3, 2 + 3 and 0 + 3 records, in list order.
    Lanes l(3, 1, {{10, 19}, {50, 59}});
    // Emptying the third lane's bands leaves it with its three fixed records, which shows that
    // these do not depend on bands.
    l.P(2).SetPeakList(PeakList());
    l.list.AddLane(std::make_shared<LineLane>(Vertical(90), "", 0));
    ASSERT_EQ(l.list.GetIntensityCount(0), 13);
    EXPECT_EQ(l.list.GetDensityCount(0), 13);
    EXPECT_EQ(l.list.GetIntensityCount(3), 0) << "no lane has channel 3";

    // One record more than the 13 expected, filled with -7, so that a write past the end would
    // show in the last one.
    std::vector<CaliValueInfo> records(14, CaliValueInfo{-7, -7, -7});
    ASSERT_EQ(l.list.GetIntensities(records.data(), 0), 13);
    EXPECT_EQ(records[13].measured, -7) << "nothing written past the count";
    // Lane 1's first band (record 5 + 3) measures 10 samples of 11.
    EXPECT_DOUBLE_EQ(records[8].measured, 110.0);
    // Within a lane the three fixed records come before the bands, so lane 1 uses records 0 to 4
    // with its bands at 3 and 4, and lane 2 uses 5 to 9 with its bands at 8 and 9.
    EXPECT_DOUBLE_EQ(records[3].measured, 100.0);

    // Writes each record's own index as its quantity and keeps the measured value. A band's
    // quantity afterwards names the record it was read from.
    for (size_t i = 0; i < 13; ++i)
        records[i] = CaliValueInfo{double(i), records[i].measured, 0};
    ASSERT_EQ(l.list.SetQuantities(records.data(), 0), 13);
    // Three fixed records and then the second band: index 3 + 1 = 4.
    EXPECT_DOUBLE_EQ(l.B(0, 1).GetQuantity(), 4.0);
    EXPECT_DOUBLE_EQ(l.B(1, 0).GetQuantity(), 8.0) << "the second lane reads on from record 5";
    EXPECT_DOUBLE_EQ(l.B(1, 1).GetQuantity(), 9.0);

    // The same 13 records serve concentrations and densities; these calls are checked by their
    // counts alone.
    ASSERT_EQ(l.list.SetConcentrations(records.data(), 0), 13);
    ASSERT_EQ(l.list.GetDensities(records.data(), 0), 13);
}

TEST(LaneListValues, StandardsOneAfterTheOther)
{
    // The lanes hold 10, 11 and 12. The middle lane gets no standard, so the results have to skip
    // over it without leaving a gap.
    Lanes l(3, 1, {{10, 19}, {50, 59}});
    l.B(0, 1).SetQStd(5);
    l.B(2, 0).SetQStd(7);
    l.B(2, 1).SetRStd(30);
    // Four places for two standards; those left at -1 show where writing stopped.
    double x[4] = {-1, -1, -1, -1}, y[4] = {-1, -1, -1, -1};
    long ids[4] = {-1, -1, -1, -1};
    ASSERT_EQ(l.list.GetQStds(x, y, ids, 0), 2);
    EXPECT_DOUBLE_EQ(x[0], 5);
    EXPECT_DOUBLE_EQ(x[1], 7);
    // A handle is the lane index shifted left by 16 bits, with the band index in the low bits.
    // Lane 0, band 1 gives 1, and lane 2, band 0 gives 131072.
    EXPECT_EQ(ids[0], (0L << 16) | 1);
    EXPECT_EQ(ids[1], (2L << 16) | 0) << "the handle names lane index and band";
    // Ten samples of 12 in the third lane's first band.
    EXPECT_DOUBLE_EQ(y[1], 120.0);
    EXPECT_DOUBLE_EQ(x[2], -1) << "nothing past the count";
    // The results start again at element 0, so the 30 replaces the 5 from the call before.
    ASSERT_EQ(l.list.GetRStds(x, y, 0), 1);
    EXPECT_DOUBLE_EQ(x[0], 30);
    // Two are found although neither setter called above is named for this kind of standard; the
    // count is the same as for `GetQStds`.
    EXPECT_EQ(l.list.GetCStds(x, y, ids, 0), 2);
}

TEST(LaneListValues, BandTableCells)
{
    Lanes l(1, 2, {{10, 19}});
    l.list.GetLaneAt(0)->SetNumber(3);
    l.list.SetNameAt(0, "Sample");
    l.list.SetChannelInfo(1, {SV::String("Red")});
    // Returns the text together with the cell, because some checks need the cell's attributes or
    // whether it has a value at all. The band is passed as a pointer so that null can be tried
    // too.
    const auto text = [&](unsigned short id, const Peak* band) {
        CellValue cell;
        l.list.GetCellValue(Column(id), band, cell);
        return std::make_pair(std::string(cell.GetText().GetStr()), cell);
    };
    // The band comes from channel 1, and the list gets from it both the lane and the channel whose
    // name "Red" ends the text.
    auto [profile, cell1] = text(1, &l.B(0, 0, 1));
    EXPECT_EQ(profile, "3: Sample, Red");
    EXPECT_TRUE(cell1.HasAttribute(256));
    // Lowers the list's channel count alone. The lane still has its second profile, since the next
    // line fetches a band from it.
    l.list.SetChannelCount(1);
    EXPECT_EQ(text(1, &l.B(0, 0, 1)).first, "3: Sample") << "one channel: no channel name";
    EXPECT_EQ(text(29, &l.B(0, 0)).first, "3");
    // Column 0 names the lane on header rows only.
    auto [header, cell0] = text(0, l.P(0).PeakAt(PEAK_HEADER));
    // `PEAK_HEADER` is passed in place of a band index and yields the entry that stands for the
    // header row.
    EXPECT_EQ(header, "Sample");
    EXPECT_TRUE(cell0.HasAttribute(257));
    EXPECT_FALSE(text(0, &l.B(0, 0)).second.HasValue());
    // Other columns are the profile's.
    EXPECT_DOUBLE_EQ(double(text(11, &l.B(0, 0)).second), 100.0);
    EXPECT_FALSE(text(11, nullptr).second.HasValue()) << "nothing without a band";
}

TEST(LaneListValues, BandTableOrder)
{
    // Two lanes of three bands; lane numbers 2 and 1 so that the tie-break
    // by lane number differs from list order.
    Lanes l(2, 1, {{10, 19}, {30, 49}, {60, 64}});
    // The lane at index 0 becomes number 2 and the lane at index 1 number 1. In the expected pairs
    // below, the first value is this number, not the index.
    l.list.GetLaneAt(0)->SetNumber(2);
    l.list.GetLaneAt(1)->SetNumber(1);
    std::vector<const Peak*> bands;
    for (LaneIndex i = 0; i < 2; ++i)
        for (PeakIndex b = 0; b < 3; ++b)
            bands.push_back(&l.B(i, b));
    // Sorts the bands by one column as the table would. `std::sort` does not keep equal elements
    // in their order, so the expected sequences are fixed only because `CompareCell` breaks ties
    // by lane number and then by band index.
    const auto sorted = [&](unsigned short id) {
        const XColumn c = Column(id);
        // Each call starts from the same unsorted copy, so one column's result cannot affect the
        // next.
        std::vector<const Peak*> v = bands;
        std::sort(v.begin(), v.end(),
                  [&](const Peak* a, const Peak* b) { return l.list.CompareCell(&c, a, b) < 0; });
        std::vector<std::pair<int, int>> out; // (lane number, band index)
        for (const Peak* p : v)
            out.push_back({p->GetParent()->GetNumber(), p->GetParent()->GetPeakIndex(*p)});
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    // Width: 5 samples, then 10, then 20; ties by lane number.
    EXPECT_EQ(sorted(10), (V{{1, 2}, {2, 2}, {1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    // Integral: lane 1 (values 11) above lane 2 (values 10) at equal widths.
    EXPECT_EQ(sorted(11), (V{{2, 2}, {1, 2}, {2, 0}, {1, 0}, {2, 1}, {1, 1}}));
    // 16395 is 16384 + 11, the column number of the integral with one higher bit added.
    EXPECT_EQ(sorted(16395), sorted(11)) << "the percent form";
    // An unknown column and the profile name (all empty): the tie-break alone.
    EXPECT_EQ(sorted(999), (V{{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(sorted(1), sorted(999));
    // Ordering by lane number gives what the tie-break gives by itself.
    EXPECT_EQ(sorted(29), sorted(999));

    // Recalculated quantity: bands without one first (by the tie-break),
    // then by quantity.
    l.B(0, 0).SetQuantity(CaliValueInfo{4.0, 0, 0});
    l.B(1, 2).SetQuantity(CaliValueInfo{1.0, 0, 0});
    l.B(1, 1).SetQuantity(CaliValueInfo{4.0, 0, 0});
    // The order below relies on the band counting as calibrated; if setting the quantity did not
    // bring that about, the test would stop here.
    ASSERT_TRUE(l.B(0, 0).IsQCalibrated());
    // Three bands have no quantity and lead in tie-break order: (1,0), (2,1), (2,2). Then comes
    // 1.0 at (1,2), and last the two bands with 4.0, where lane number 1 precedes 2.
    EXPECT_EQ(sorted(16), (V{{1, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {2, 0}}));
    // Names byte by byte.
    l.B(0, 1).SetName("b");
    l.B(1, 0).SetName("a");
    // The byte is 228 unsigned but negative as a signed char. A comparison of signed chars would
    // put it before "b" and fail the last check.
    l.B(1, 1).SetName("\xE4");
    const XColumn names = Column(4);
    EXPECT_LT(l.list.CompareCell(&names, &l.B(1, 0), &l.B(0, 1)), 0);
    EXPECT_GT(l.list.CompareCell(&names, &l.B(1, 1), &l.B(0, 1)), 0) << "bytes above 127 last";
}

TEST(LaneListValues, GraphBoundsOverTheShownProfiles)
{
    Lanes l(3, 1, {});
    // No profile is selected yet, and an empty set of shown profiles answers 0.
    EXPECT_EQ(l.list.XMaxView(), 0) << "none shown";
    EXPECT_EQ(l.list.YMaxView(), 0);
    l.P(1).SetSelected(true);
    l.P(2).SetSelected(true);
    // A shorter profile of 50 samples that climbs 20, 21, 22, 23, 24 and drops back to 20, so it
    // has steps of 1 and of 4.
    std::vector<double> y(50);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = 20 + double(i % 5);
    l.P(2).SetData(y);
    EXPECT_DOUBLE_EQ(l.list.XMinView(), 0);
    // The two limits come from different profiles: 99 is the last index of the flat lane's 100
    // samples, and 24 the top of the short one.
    EXPECT_DOUBLE_EQ(l.list.XMaxView(), 99);
    EXPECT_DOUBLE_EQ(l.list.YMaxView(), 24);
    EXPECT_DOUBLE_EQ(l.list.YMinView(), 0) << "a view minimum never lies above 0";
    EXPECT_DOUBLE_EQ(l.list.XMaxData(), 99);
    EXPECT_DOUBLE_EQ(l.list.YMaxData(), 24);
    EXPECT_DOUBLE_EQ(l.list.YGapView(), 0) << "the flat lane has no step";
    EXPECT_DOUBLE_EQ(l.list.XGapData(), 1);
    // The flat lane lies at 11, so nothing in it exceeds the limit and it answers with the limit
    // itself. That 20.5 is below the 21 of the other lane and wins the minimum.
    EXPECT_DOUBLE_EQ(l.list.YMinViewAbove(20.5), 20.5) << "the flat lane has none above";
    // With the flat lane hidden, the remaining answers come from the short profile alone.
    l.P(1).SetSelected(false);
    EXPECT_DOUBLE_EQ(l.list.YMinViewAbove(20.5), 21);
    // The smaller of its two step sizes, 1 and 4.
    EXPECT_DOUBLE_EQ(l.list.YGapView(), 1);
    EXPECT_DOUBLE_EQ(l.list.XMaxView(), 49);
}

TEST(LaneListValues, BandCountsAndFlags)
{
    // 2 lanes with 2 channels of 3 bands make 12 bands.
    Lanes l(2, 2, {{10, 19}, {30, 39}, {50, 59}});
    // One profile of the four is shown, and one band is selected in it. The other selected band
    // sits in a hidden profile, so the two conditions can be told apart.
    l.P(0, 1).SetSelected(true);
    l.P(0, 1).PeakSelect(0, true, false);
    l.P(1, 0).PeakSelect(2, true, false); // not shown
    EXPECT_EQ(l.list.GetPeakCount(0, true, true), 12);
    // The second argument true takes in hidden profiles, and the third true takes in unselected
    // bands. Here that leaves the three bands of the shown profile.
    EXPECT_EQ(l.list.GetPeakCount(0, false, true), 3);
    EXPECT_EQ(l.list.GetPeakCount(0, true, false), 2);
    EXPECT_EQ(l.list.GetChannelPeakCount(1, 0, true, false), 1);
    // Neither profile of channel 0 is shown.
    EXPECT_EQ(l.list.GetChannelPeakCount(0, 0, false, true), 0);
    EXPECT_FALSE(l.list.HasPeakWithFlags(PEAK_FLAG_RSTD));

    // The result counts the bands changed, which are the two selected ones, hidden profile
    // included.
    EXPECT_EQ(l.list.AddPeakFlags(PEAK_FLAG_RSTD, true, false), 2);
    EXPECT_EQ(l.list.AddPeakFlags(PEAK_FLAG_RSTD, true, false), 0) << "only bands lacking them";
    EXPECT_TRUE(l.list.HasPeakWithFlags(PEAK_FLAG_RSTD));
    EXPECT_EQ(l.list.GetPeakCount(PEAK_FLAG_RSTD, true, true), 2);
    EXPECT_EQ(l.list.AddPeakFlags(PEAK_FLAG_QSTD, false, true), 3) << "the shown profile";
    // Each band of the shown profile has at least one of the two flags. The selected one has both
    // and still counts once, which gives 3.
    EXPECT_EQ(l.list.ClearPeakFlags(PEAK_FLAG_QSTD | PEAK_FLAG_RSTD, false, true), 3);
    // What remains is the selected band in the hidden profile, which the call before did not
    // reach.
    EXPECT_EQ(l.list.GetPeakCount(PEAK_FLAG_RSTD, true, true), 1);
    EXPECT_EQ(l.list.ClearPeakFlags(PEAK_FLAG_RSTD, true, true), 1);
}

TEST(LaneListValues, Baselines)
{
    Lanes l(2, 1, {{10, 19}});
    BaseLine line;
    // Two nodes of height 4 at the first and last sample make a level baseline. Ten samples of a
    // band above it then give a background of 10 * 4 = 40.
    line.GetNodeList().AddNode(DNode(0, 4));
    line.GetNodeList().AddNode(DNode(99, 4));
    EXPECT_TRUE(l.list.SetBaseAt(1, &line, 0));
    EXPECT_FALSE(l.list.SetBaseAt(1, &line, 0)) << "the same nodes: not taken again";
    EXPECT_FALSE(l.list.SetBaseAt(1, &line, 3)) << "no such channel";
    // A lane index beyond the list is refused with false, like a missing channel.
    EXPECT_FALSE(l.list.SetBaseAt(7, &line, 0));
    EXPECT_DOUBLE_EQ(l.B(1, 0).GetBackground(), 40.0) << "the band rebuilt on the baseline";
    // With true the baseline counts even though its profile is not shown.
    EXPECT_EQ(l.list.BaseCount(true), 1);
    EXPECT_EQ(l.list.BaseSelCount(), 0);
    l.P(1).SetSelected(true);
    EXPECT_EQ(l.list.BaseCount(false), 1);
    EXPECT_TRUE(l.list.SetBaseAt(1, nullptr, 0)) << "null: an empty baseline";
    // An empty baseline is not counted as one.
    EXPECT_EQ(l.list.BaseCount(true), 0);
}

TEST(LanesCopy, ClonesWithTheirFlagsAndIds)
{
    Lanes source(3, 1, {{10, 19}});
    // Just the middle lane has the flag, so the copies show whether it was carried over or
    // cleared.
    source.list.GetLaneAt(1)->AddFlags(LANE_FLAG_VIEW_MINUS_BASE);
    LaneList target;
    target.SetChannelCount(1);
    long from[3] = {-1, -1, -1}, to[3] = {-1, -1, -1};
    char copied[3] = {9, 9, 9};
    // For each lane the three arrays receive the source id, the id of the clone in the target and
    // a mark of 1.
    LanesCopy(target, source.list, LANE_FLAG_KEEP_GIVEN, 0x40, from, to, copied);
    ASSERT_EQ(target.GetCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(copied[k], 1);
        EXPECT_EQ(from[k], source.list.GetIdAt(LaneIndex(k)));
        EXPECT_EQ(to[k], target.GetIdAt(LaneIndex(k)));
        const auto& clone = target.GetLaneAt(LaneIndex(k));
        EXPECT_NE(clone, source.list.GetLaneAt(LaneIndex(k)));
        EXPECT_TRUE(clone->HasAllFlags(LANE_FLAG_KEEP_GIVEN));
        EXPECT_FALSE(clone->HasSomeFlags(LANE_FLAG_VIEW_MINUS_BASE)) << "0x400000 clears 0x20000";
        EXPECT_EQ(clone->GetLaneRegion().GetFlags(), 0x40);
        EXPECT_EQ(source.list.GetLaneAt(LaneIndex(k))->GetLaneRegion().GetFlags(), 0)
            << "the clone's region was made its own";
        EXPECT_EQ(clone->GetPeakCount(), 1);
    }
    // Without all three arrays nothing is recorded; the copied flags are cleared.
    char only[3] = {9, 9, 9};
    // The target already holds three lanes, and the copies are appended behind them.
    LanesCopy(target, source.list, 0, 0, nullptr, to, only);
    EXPECT_EQ(target.GetCount(), 6);
    EXPECT_EQ(only[0], 0);
    // Index 4 is 3 + 1, the second copy of the middle source lane. Without `LANE_FLAG_KEEP_GIVEN`
    // its own flag comes along.
    EXPECT_TRUE(target.GetLaneAt(4)->HasSomeFlags(LANE_FLAG_VIEW_MINUS_BASE));
    // An empty source adds nothing.
    LanesCopy(target, LaneList(), 0, 0, from, to, copied);
    EXPECT_EQ(target.GetCount(), 6);
}

} // namespace VEXA_UNITY_ID
} // namespace
