// The lane grid of the QRV lane finders on strips made by hand: the
// expected lane count, the penalty of lane distances and the fitness, the
// grid scan of a flat profile; the repair of the lane counts: close lanes
// merged, gaps filled, lanes copied from a neighbouring strip, the weakest
// and the edge lanes removed; smoothed lanes where some lane lacks points.
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/qrv/lane_searcher_qrv.h"
#include "lanefind/qrv/quer_profile.h"
#include "lanefind/tests/finder_test_util.h"

#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "image/display/gray_scale_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

// A strip whose cross line runs along row y from x 0 to n - 1, with lanes
// (centre, mean height) of width w on the grid constant g.
QuerProfilePtr Strip(int32_t n, int32_t y, double w, double g,
                     const std::vector<std::pair<double, double>>& lanes,
                     const LaneSearcher_QRV* searcher)
{
    const LineLaneRegion region(LPoint(0, y), LPoint(n - 1, y), 4, 255, LANE_HORIZONTAL_POLY);
    auto s =
        std::make_shared<QuerProfile>(region, nullptr, std::vector<double>(size_t(n), 0.0), false);
    s->LaneWidth = w;
    s->GridConstant = g;
    s->Searcher = searcher;
    s->LaneDirection = DDirection(DIRECTION(12));
    s->Reference = s->Profile;
    for (const auto& [c, h] : lanes)
        s->AddLane(std::make_shared<PeakEx>(c, h, w));
    return s;
}

std::vector<double> Centres(const QuerProfile& s)
{
    std::vector<double> c;
    for (size_t i = 0; i < s.size(); ++i)
        c.push_back(s.Centre(i));
    return c;
}

// A set on an image without data, to take hand-made strips: the strips
// need no pixels, the lanes handed out no image to bound them.
struct EmptySet
{
    explicit EmptySet(const LaneSearcher_QRV* searcher)
        : set(image, LRect(0, 0, 199, 119), searcher, 5)
    {
    }
    GrayScaleImage image;
    QuerProfileSet set;
};

TEST(QRVGrid, ExpectedLanesPenaltyAndFitness)
{
    const LaneSearcher_QRV2 searcher(0, 10, 1, LaneSearchInfo_QRV2::DefaultValues());
    // Lane width 21, grid constant 25.2: q = (n - 21) / 25.2 + 1.
    for (const auto& [n, expected] :
         std::vector<std::pair<int32_t, int>>{{200, 8}, {210, 8}, {218, 9}}) {
        const QuerProfilePtr s = Strip(n, 0, 21, 25.2, {}, &searcher);
        EXPECT_EQ(s->ExpectedLanes(), expected) << n << " samples";
    }
    // The penalty curve: 5 h at 0, 0 at 0.9 w, -4 h at g, 2 h at 1.5 g,
    // -1.5 h at 2 g; beyond, the pattern again divided by the grid steps.
    QuerProfilePtr s = Strip(300, 0, 10, 40, {}, &searcher);
    s->HalfMaximum = 2;
    s->SetPenaltyCurve();
    EXPECT_DOUBLE_EQ(s->Penalty(0), 10);
    EXPECT_DOUBLE_EQ(s->Penalty(9), 0);
    EXPECT_DOUBLE_EQ(s->Penalty(40), -8);
    EXPECT_DOUBLE_EQ(s->Penalty(60), 4);
    EXPECT_DOUBLE_EQ(s->Penalty(80), -3);
    EXPECT_DOUBLE_EQ(s->Penalty(120), -8.0 / 3) << "3 g: the penalty of g over 3";
    EXPECT_DOUBLE_EQ(s->Penalty(100), 4.0 / 2) << "2.5 g: the penalty of 1.5 g over 2";
    // The fitness counts every neighbour pair twice; a fixed number adds
    // 12 h for every lane more or less.
    for (double c : {50.0, 90.0, 130.0})
        s->AddLane(std::make_shared<PeakEx>(c, 1, 10));
    EXPECT_DOUBLE_EQ(s->ComputeFitness(), 4 * -8);
    LaneSearcher_QRV2 fixed(0, 10, 1, LaneSearchInfo_QRV2::DefaultValues());
    fixed.SetFlags(LaneSearcher_QRV::NumberFixed);
    s->Searcher = &fixed;
    EXPECT_DOUBLE_EQ(s->ComputeFitness(), 4 * -8 + 12 * 2 * 2);
    // Without a grid constant no penalty can be taken.
    s->GridConstant = 0;
    s->SetPenaltyCurve();
    EXPECT_EQ(s->Penalty(33), 0.0);
}

TEST(QRVGrid, AFlatProfileKeepsTheFirstGridConstant)
{
    // Half maximum 0: every distance costs 0, the scan keeps trunc(w) and
    // the refinement its first value, half a step below.
    const LaneSearcher_QRV2 searcher(0, 10, 1, LaneSearchInfo_QRV2::DefaultValues());
    EmptySet empty(&searcher);
    QuerProfileSet& set = empty.set;
    set.Strips().push_back(Strip(150, 10, 21.4, 25, {{30, 1}, {60, 1}}, &searcher));
    set.ScanGridConstant();
    EXPECT_EQ(set.GridConstant, 21);
    set.RefineGridConstant();
    EXPECT_EQ(set.GridConstant, 20.5);
}

TEST(QRVGrid, AStretchOfNoiseBesideTheLanesDoesNotEndTheirSearch)
{
    // Two lanes on the left, a stretch of faint noise on the right: its
    // maxima are doubtful candidates, and taken from the right the third
    // of them ended the search before either lane was reached. The
    // highest maxima come first, so both lanes are placed.
    const LaneSearcher_QRV2 searcher(0, 5, 1, LaneSearchInfo_QRV2::DefaultValues());
    QuerProfilePtr s = Strip(300, 0, 11, 13.2, {}, &searcher);
    findtest::Normal noise(7);
    for (size_t k = 0; k < s->Profile.size(); ++k) {
        const double x = double(k);
        s->Profile[k] = 10 +
                        100 * (std::exp(-0.5 * std::pow((x - 40) / 4, 2)) +
                               std::exp(-0.5 * std::pow((x - 100) / 4, 2))) +
                        (k >= 160 ? 0.5 * noise() : 0.0);
    }
    s->Prepare(&searcher, 12);
    ASSERT_EQ(s->size(), 2u) << ::testing::PrintToString(Centres(*s));
    EXPECT_NEAR(s->Centre(0), 40, 1);
    EXPECT_NEAR(s->Centre(1), 100, 1);
}

TEST(QRVGrid, StripsOfOneLaneFitNoGrid)
{
    // No strip holds two lanes: every grid constant costs the same, so
    // none is a distance between lanes. The strips keep the one lane (the
    // strip without one gets its neighbour's), instead of being filled
    // with a lane every lane width.
    for (const bool fixed : {false, true}) {
        LaneSearcher_QRV2 searcher(0, 4.5, 4, LaneSearchInfo_QRV2::DefaultValues());
        if (fixed) searcher.SetFlags(LaneSearcher_QRV::NumberFixed);
        EmptySet empty(&searcher);
        QuerProfileSet& set = empty.set;
        for (int32_t y : {0, 40, 80, 120, 160})
            set.Strips().push_back(Strip(190, y, 10, 12,
                                         y == 80 ? std::vector<std::pair<double, double>>{}
                                                 : std::vector<std::pair<double, double>>{{100, 1}},
                                         &searcher));
        set.ScanGridConstant();
        EXPECT_FALSE(set.HasGrid);
        set.RefineGridConstant();
        EXPECT_EQ(set.ExpectedLanes(), 1);
        set.NumberOfLanesOptimize2();
        for (size_t k = 0; k < set.Strips().size(); ++k) {
            ASSERT_EQ(set.Strips()[k]->size(), 1u) << "strip " << k << (fixed ? ", fixed" : "");
            EXPECT_NEAR(set.Strips()[k]->Centre(0), 100, 1) << "strip " << k;
        }
    }
    // One strip of two lanes is a grid.
    const LaneSearcher_QRV2 searcher(0, 4.5, 1, LaneSearchInfo_QRV2::DefaultValues());
    EmptySet empty(&searcher);
    empty.set.Strips().push_back(Strip(190, 0, 10, 12, {{60, 1}, {100, 1}}, &searcher));
    empty.set.Strips().back()->HalfMaximum = 1;
    empty.set.ScanGridConstant();
    EXPECT_TRUE(empty.set.HasGrid);
    EXPECT_EQ(empty.set.GridConstant, 40);
}

TEST(QRVGrid, CloseLanesMergeAndGapsFill)
{
    const LaneSearcher_QRV2 searcher(0, 3, 1, LaneSearchInfo_QRV2::DefaultValues());
    // Centres 10 and 14 with w = 7: 4 is below 5.6, one lane made at 12 of
    // the mean height (made at a position, 8 samples, it centres half a
    // sample right); 40 and 46 stay (6 apart).
    QuerProfilePtr s = Strip(100, 0, 7, 20, {}, &searcher);
    for (const auto& [from, to, h] : std::vector<std::tuple<long, long, double>>{
             {7, 13, 2}, {11, 17, 4}, {37, 43, 1}, {43, 49, 1}}) {
        IndexDoublePoint a, b;
        a.index = from;
        b.index = to;
        auto lane = std::make_shared<PeakEx>(a, b);
        lane->HeightOffset = h;
        s->AddLane(lane);
    }
    ASSERT_EQ(Centres(*s), (std::vector<double>{10, 14, 40, 46}));
    s->DeleteDoubleTops();
    EXPECT_EQ(Centres(*s), (std::vector<double>{12.5, 40, 46})) << "made at 12";
    EXPECT_DOUBLE_EQ(s->MeanHeight(0), 3);
    // A gap from 20 to 80 with g = 20, w = 9: two lanes at 40 and 60 with
    // a quarter of the summed mean heights.
    QuerProfilePtr gap = Strip(200, 0, 9, 20, {{20, 4}, {80, 8}}, &searcher);
    ASSERT_EQ(Centres(*gap), (std::vector<double>{20.5, 80.5}));
    EXPECT_EQ(gap->FillLaneGaps(), 2);
    EXPECT_EQ(Centres(*gap), (std::vector<double>{20.5, 40.5, 60.5, 80.5}))
        << "made at 40.5 and 60.5, 20 apart";
    EXPECT_DOUBLE_EQ(gap->MeanHeight(1), 3);
    EXPECT_EQ(gap->FillLaneGaps(), 0) << "nothing left to fill";
}

TEST(QRVGrid, ALaneFromTheNeighbouringStrip)
{
    // Three strips of 4, 5 and 5 lanes at rows 0, 40 and 80 (lanes run
    // along y), N = 5; strip 0's gaps are too narrow to fill.
    const LaneSearcher_QRV2 searcher(0, 4.5, 5, LaneSearchInfo_QRV2::DefaultValues());
    EmptySet empty(&searcher);
    QuerProfileSet& set = empty.set;
    const std::vector<std::pair<double, double>> full = {
        {20, 1}, {55, 2}, {95, 5}, {135, 3}, {170, 1}};
    set.Strips().push_back(Strip(190, 0, 10, 40, {{20, 1}, {55, 2}, {93, 1}, {150, 1}}, &searcher));
    set.Strips().push_back(Strip(190, 40, 10, 40, full, &searcher));
    set.Strips().push_back(Strip(190, 80, 10, 40, full, &searcher));
    set.GridConstant = 40;
    ASSERT_EQ(set.Strips()[0]->ExpectedLanes(), 5);
    EXPECT_EQ(set.Strips()[0]->FillLaneGaps(), 0);
    // The strongest lane of strip 1 (95) crosses strip 0 at 95, which its
    // lane at 93 covers; the next strongest (135) is copied there (centred
    // with its 11 samples), its height offset minus half its mean height.
    EXPECT_EQ(set.TransferFromNeighbours(0), 1);
    EXPECT_EQ(Centres(*set.Strips()[0]), (std::vector<double>{20, 55, 93, 134.5, 150}));
    EXPECT_DOUBLE_EQ(set.Strips()[0]->MeanHeight(3), -1.5);
    EXPECT_TRUE((*set.Strips()[1])[2]->State & PeakEx::CopiedToPrevious);
    EXPECT_TRUE((*set.Strips()[1])[3]->State & PeakEx::CopiedToPrevious);
    EXPECT_FALSE((*set.Strips()[1])[4]->State & PeakEx::CopiedToPrevious);
    // The whole repair: every strip has its five lanes.
    EmptySet emptyAgain(&searcher);
    QuerProfileSet& again = emptyAgain.set;
    again.Strips().push_back(
        Strip(190, 0, 10, 40, {{20, 1}, {55, 2}, {135, 1}, {170, 1}}, &searcher));
    again.Strips().push_back(Strip(190, 40, 10, 40, full, &searcher));
    again.Strips().push_back(Strip(190, 80, 10, 40, full, &searcher));
    again.SetGridConstant(40);
    again.NumberOfLanesOptimize2();
    EXPECT_TRUE(again.CountsEqual());
    EXPECT_EQ(again.TotalLanes(), 15);
}

TEST(QRVGrid, SurplusLanesByOutputMode)
{
    // Two lanes a strip: only lane 0 can go, the last lane has no score.
    const LaneSearcher_QRV2 weakest(0, 4.5, 1, [] {
        LaneSearchInfo_QRV2::Values v = LaneSearchInfo_QRV2::DefaultValues();
        v[8] = 0;
        return v;
    }());
    EmptySet emptyTwo(&weakest);
    QuerProfileSet& two = emptyTwo.set;
    for (int32_t y : {0, 40})
        two.Strips().push_back(Strip(190, y, 10, 40, {{50, 1}, {90, 9}}, &weakest));
    two.RemoveWeakestLanes(0);
    for (const QuerProfilePtr& s : two.Strips())
        EXPECT_EQ(Centres(*s), (std::vector<double>{90}));
    EXPECT_EQ(two.TotalLanes(), 2) << "the removal ends with no score left";

    // The edge lanes: the weaker end goes until the target is met.
    const LaneSearcher_QRV2 edges(0, 4.5, 1, LaneSearchInfo_QRV2::DefaultValues());
    EmptySet emptyThree(&edges);
    QuerProfileSet& three = emptyThree.set;
    for (int32_t y : {0, 40})
        three.Strips().push_back(
            Strip(190, y, 10, 40, {{20, 5}, {60, 6}, {100, 7}, {140, 1}}, &edges));
    three.Strips()[1]->pop_back();
    three.RemoveEdgeLanes(4);
    for (const QuerProfilePtr& s : three.Strips())
        EXPECT_EQ(Centres(*s), (std::vector<double>{60, 100}))
            << "counts made equal (140 goes), then the weaker end (20)";

    // Output mode 0.5: nothing is removed; the edge lane is still tried.
    const LaneSearcher_QRV2 keep(0, 4.5, 1, [] {
        LaneSearchInfo_QRV2::Values v = LaneSearchInfo_QRV2::DefaultValues();
        v[8] = 0.5;
        return v;
    }());
    EmptySet emptyMany(&keep);
    QuerProfileSet& many = emptyMany.set;
    const std::vector<std::pair<double, double>> six = {{20, 1},  {50, 1},  {80, 1},
                                                        {110, 1}, {140, 1}, {170, 1}};
    for (int32_t y : {0, 40, 80})
        many.Strips().push_back(Strip(190, y, 10, 30, six, &keep));
    many.SetGridConstant(40);
    many.NumberOfLanesOptimize2();
    for (const QuerProfilePtr& s : many.Strips())
        for (const auto& [c, h] : six)
            EXPECT_NE(std::find(Centres(*s).begin(), Centres(*s).end(), c), Centres(*s).end())
                << "lane at " << c << " kept";
}

TEST(QRVGrid, SmoothedLanesWithALaneShortOfPoints)
{
    // Five strips of bent lanes; lane 4 only in strip 0, so it has no
    // parabola and goes out straight, the others smoothed.
    const LaneSearcher_QRV2 searcher(0, 4.5, 5, LaneSearchInfo_QRV2::DefaultValues());
    EmptySet empty(&searcher);
    QuerProfileSet& set = empty.set;
    for (int k = 0; k < 5; ++k) {
        const double dy = 20.0 * k + 10 - 50;
        std::vector<std::pair<double, double>> lanes;
        for (int i = 0; i < (k == 0 ? 5 : 4); ++i)
            lanes.emplace_back(30 + 35 * i + 0.004 * dy * dy, 1);
        set.Strips().push_back(Strip(200, 20 * k + 10, 10, 35, lanes, &searcher));
    }
    LaneList lanes;
    set.OutputSmoothedLanes(lanes);
    ASSERT_EQ(lanes.GetCount(), 5);
    const LineLaneRegion& last =
        static_cast<const LineLane&>(*lanes.GetLaneAt(4)).GetLineLaneRegion();
    for (size_t i = 0; i < last.size(); ++i)
        EXPECT_EQ(last.X(i), 30 + 35 * 4 + 6) << "the one point of strip 0, straight on";
    for (LaneIndex k = 0; k < 4; ++k) {
        const LineLaneRegion& r =
            static_cast<const LineLane&>(*lanes.GetLaneAt(k)).GetLineLaneRegion();
        for (size_t i = 1; i + 1 < r.size(); ++i) {
            const double dy = r.Y(i) - 50.0;
            EXPECT_NEAR(r.X(i), 30 + 35 * k + 0.004 * dy * dy, 1.0)
                << "lane " << k << " node " << i;
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
