// The run-length calibration of one direction: which lanes are standard
// lanes by the equation, the combined standard table, the grid of each
// image size, refused directions, the valid range of a lane's grid, lanes
// far from every standard lane, lanes added later, the standard value list
// kept per direction, the equation and clearing, and the stored form with
// one calibration entry per calibration.
#include "data1d/tests/data1d_test_util.h"
#include "data1d/tests/runlen_test_util.h"

#include "base/persist/load_list.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using rltest::Band;
using rltest::Gel;

struct Stored : XLoadData
{
    rltest::Graph own;
    RunlenGraphData& graph;
    Stored() : graph(own) {}
    explicit Stored(RunlenGraphData& g) : graph(g) {}
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        graph.Registrate(list, mode, user);
    }
};

TEST(RunlenCalibration, GridOfTheImageSize)
{
    // The grid starts a quarter of the image before it and runs about a
    // quarter beyond it: height 500 has divisor 100, step 6 and 125 points
    // from -125; height 2000 divisor 200, step 11 and 272 points from -500.
    struct Case
    {
        int32_t height;
        short step;
        int count;
        int32_t divisor;
    };
    for (const Case& c : {Case{500, 6, 125, 100}, Case{2000, 11, 272, 200}}) {
        Gel gel(300, c.height);
        gel.AddLane(100, rltest::Standards({{50, 900}, {200, 400}, {400, 100}}));
        gel.AddLane(200, rltest::Standards({{50, 900}, {200, 400}, {400, 100}}));
        ASSERT_EQ(gel.Calibrate(1), XERR_NONE);
        RunlenGraphData& g = gel.graph;
        EXPECT_EQ(g.GetGridStep(RLEN_VERTICAL), c.step);
        EXPECT_EQ(g.GetGridDivisor(RLEN_VERTICAL), c.divisor);
        ASSERT_EQ(g.GridCount(RLEN_VERTICAL), c.count);
        const RLenLane& front = g.Front(RLEN_VERTICAL);
        EXPECT_EQ(front.GetSize(), c.height);
        EXPECT_EQ(front.GetStep(), c.step);
        // Grid value k is the calibrated value at k * step - height / 4.
        const std::vector<double>& values = g.GetGridValues(RLEN_VERTICAL);
        EXPECT_EQ(front.GetSize() / 4, c.height / 4);
        for (int k = 0; k < c.count; ++k) {
            const double x = k * c.step - c.height / 4;
            double back = 0;
            ASSERT_EQ(g.GetCali().Calculate(g.GetStd(RLEN_VERTICAL), values[size_t(k)], back), 0);
            EXPECT_NEAR(back, x, 1e-9) << k;
        }
        // The standards' grid range: the grid points next to the largest
        // and the smallest value on the grid's side of them (values fall
        // along this grid: Floor and Ceil find the points inside).
        const double first = g.GetStdFirst(RLEN_VERTICAL) * c.step - c.height / 4;
        const double last = g.GetStdLast(RLEN_VERTICAL) * c.step - c.height / 4;
        EXPECT_GE(first, 50);
        EXPECT_LT(first, 50 + c.step);
        EXPECT_LE(last, 400);
        EXPECT_GT(last, 400 - c.step);
    }
}

TEST(RunlenCalibration, EquationDecidesWhichLanesAreStandardLanes)
{
    // Three-parameter hyperbolas and parabolas need three standards, the
    // other equations two.
    struct Case
    {
        short equation;
        int standardLanes;
    };
    for (const Case& c : {Case{6, 1}, Case{5, 1}, Case{1, 2}, Case{2, 2}, Case{0, 2}}) {
        Gel gel(300, 500);
        gel.AddLane(100, rltest::Standards({{50, 900}, {400, 100}}));
        gel.AddLane(200, rltest::Standards({{50, 900}, {200, 400}, {400, 100}}));
        ASSERT_EQ(gel.Calibrate(c.equation), XERR_NONE) << c.equation;
        EXPECT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), c.standardLanes) << c.equation;
        EXPECT_EQ(gel.graph.EnoughStds(0, RLEN_VERTICAL), c.standardLanes == 2) << c.equation;
        // Without an equation nothing is calculated.
        EXPECT_EQ(gel.graph.IsCalibrated(RLEN_VERTICAL), c.equation ? c.standardLanes : 0);
        EXPECT_EQ(gel.graph.IsCalibrated(1, RLEN_VERTICAL), c.equation != 0) << c.equation;
    }
}

TEST(RunlenCalibration, CombinedTableCountsEveryStandardLaneOnceNotOncePerEntry)
{
    // A value that some standard lanes lack is placed on them by their own
    // curves; the table holds each value once with the mean of one
    // position per standard lane. A departure that mends: placing a lacking
    // lane's position once per table entry of the value would count the
    // second lane twice for 200 (held by the first and the third), giving
    // (300 + 310 + 2 * 355) / 4 instead.
    Gel gel(400, 500);
    gel.AddLane(100, rltest::Standards({{100, 1000}, {200, 500}, {300, 200}}));
    gel.AddLane(200, rltest::Standards({{120, 1000}, {220, 500}, {400, 100}}));
    gel.AddLane(300, rltest::Standards({{110, 1000}, {210, 500}, {310, 200}}));
    ASSERT_EQ(gel.Calibrate(1), XERR_NONE);
    const XYArray& t = gel.graph.GetStd(RLEN_VERTICAL);
    ASSERT_EQ(t.GetCount(), 4u);
    EXPECT_EQ(t.GetX(), (std::vector<double>{1000, 500, 200, 100}));
    // Straight lines between standards, the end pieces continued: the
    // second lane has 200 at 220 + 180 * 300 / 400 = 355; the first has 100
    // at 300 + 100 / 3, the third at 310 + 100 / 3.
    EXPECT_NEAR(t.Y(0), 110, 1e-9);
    EXPECT_NEAR(t.Y(1), 210, 1e-9);
    EXPECT_NEAR(t.Y(2), (300 + 310 + 355) / 3.0, 1e-9);
    EXPECT_NEAR(t.Y(3), (400 + 300 + 100 / 3.0 + 310 + 100 / 3.0) / 3.0, 1e-9);
    EXPECT_EQ(gel.graph.StdPeakCount(RLEN_VERTICAL), 4);
    EXPECT_EQ(gel.graph.StdCount(RLEN_VERTICAL), 9);
    // Each standard lane knows where every combined value lies on it.
    const RLenLane& second = *gel.graph.GetRLaneByRIndex(1);
    ASSERT_EQ(second.GetStdPositions().size(), 4u);
    EXPECT_NEAR(second.GetStdPositions()[2], 355, 1e-9);
}

TEST(RunlenCalibration, StandardLanesRunningOppositeWaysAreRefused)
{
    // Error 8, and nothing of the direction is calculated; the standard
    // flags show the standards read again.
    Gel gel(400, 500);
    const auto down = gel.AddLane(100, rltest::Standards({{100, 1000}, {300, 200}}));
    const auto up = gel.AddLane(200, rltest::Standards({{100, 1000}, {300, 200}}), true);
    const auto plain = gel.AddLane(300, {Band{150}});
    ASSERT_EQ(gel.Calibrate(2), RUNLEN_ERR_DIRECTION);
    EXPECT_EQ(gel.graph.IsCalibrated(RLEN_VERTICAL), 0);
    for (const auto& lane : {down, up, plain})
        EXPECT_FALSE(gel.Record(lane->GetId()).HasSomeFlags(RLEN_FLAG_CALCULATED));
    EXPECT_TRUE(gel.Record(up->GetId()).HasSomeFlags(RLEN_FLAG_STANDARD));
    EXPECT_EQ(gel.graph.Normalize(RLEN_VERTICAL, true), XERR_NOTPROCESSED);
}

// A record with these grid and standard positions, its range searched from
// first and last.
std::pair<int32_t, int32_t> Monoton(std::vector<double> grid, std::vector<double> standards,
                                    int32_t first, int32_t last)
{
    RLenLane r;
    r.SetGridPositions(std::move(grid));
    r.SetStdPositions(std::move(standards));
    r.GetMonoton(first, last);
    return {r.GetFirst(), r.GetLast()};
}

TEST(RunlenCalibration, ValidRangeOfAGrid)
{
    // The range over which a lane's grid positions run as its standards do:
    // stopped before a turn, without unknown positions at the ends, lowest
    // index first; fewer than three points give the whole grid.
    constexpr double U = RLEN_UNKNOWN;
    using Range = std::pair<int32_t, int32_t>;
    EXPECT_EQ(Monoton({0, 10, 20, 30, 40, 50, 60, 55, 50}, {0, 60}, 1, 7), Range(0, 6))
        << "turns back after 60";
    EXPECT_EQ(Monoton({U, U, 10, 20, 30, 40, 50, U, U}, {10, 50}, 2, 6), Range(2, 6))
        << "unknown ends";
    EXPECT_EQ(Monoton({0, 10, 20, 30, 40, 50, 60, 70, 80}, {60, 0}, 7, 1), Range(0, 8))
        << "values rising along the grid";
    EXPECT_EQ(Monoton({0, 10, 20, 30, 40, 50, 60, 70, 80}, {0, 60}, 3, 3), Range(3, 3));
    EXPECT_EQ(Monoton({5, 7}, {0, 60}, 4, 9), Range(0, 1)) << "two points";
    EXPECT_EQ(Monoton({5}, {0, 60}, 4, 9), Range(0, 0)) << "one point";
    EXPECT_EQ(Monoton({}, {0, 60}, 5, 2), Range(2, 5)) << "no grid";
    EXPECT_EQ(Monoton({0, 10, 20, 30, 40}, {}, 3, 1), Range(1, 3)) << "no standards";
}

TEST(RunlenCalibration, LaneFarFromEveryStandardLane)
{
    // With more than three standard lanes a lane farther than 32766 pixels
    // from all of them is carried by the first three; it then gets no run
    // lengths, having no standard lane near enough.
    Gel gel(40000, 300);
    const auto ladder = [](int32_t d) {
        return rltest::Standards({{40 + d, 900}, {120 + d, 400}, {220 + d, 100}});
    };
    const auto first = gel.AddLane(100, ladder(0));
    gel.AddLane(200, ladder(0));
    gel.AddLane(300, ladder(0));
    gel.AddLane(400, ladder(30));
    const auto far = gel.AddLane(39000, {Band{60}, Band{150}});
    ASSERT_EQ(gel.Calibrate(10), XERR_NONE);
    ASSERT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), 4);
    const RLenLane& r = gel.Record(far->GetId());
    const RLenLane& s = gel.Record(first->GetId());
    ASSERT_TRUE(r.HasSomeFlags(RLEN_FLAG_CALCULATED));
    ASSERT_EQ(r.GetGridPositions().size(), s.GetGridPositions().size());
    // The first three lie on one straight line: the far lane repeats them.
    for (int32_t k = s.GetFirst(); k <= s.GetLast(); ++k)
        EXPECT_NEAR(r.GetGridPositions()[size_t(k)], s.GetGridPositions()[size_t(k)], 1e-6) << k;
    far->GetImgProfile(0)->PeakListRef().GetPeakAt(0).SetRunlength(5);
    ASSERT_EQ(gel.graph.CalibratePeaks(0), XERR_NONE);
    EXPECT_EQ(gel.graph.StdCloseTo(r.GetRegion(), 0), nullptr);
    EXPECT_EQ(far->GetImgProfile(0)->GetPeakList().PeakCount(PEAK_FLAG_RCALIBRATED, true), 0);
    EXPECT_TRUE(first->GetImgProfile(0)->GetPeakList().GetPeakAt(0).IsRCalibrated());
}

TEST(RunlenCalibration, LanesAddedLaterAreCalculatedFromTheStandardLanes)
{
    // CalibrateLanes calculates the records that are not calculated yet and
    // leaves the standard lanes and boundary records as they are.
    Gel gel(400, 500);
    const auto a = gel.AddLane(100, rltest::Standards({{100, 1000}, {300, 200}}));
    gel.AddLane(300, rltest::Standards({{140, 1000}, {340, 200}}));
    ASSERT_EQ(gel.Calibrate(1), XERR_NONE);
    const std::vector<double> front = gel.graph.Front(RLEN_VERTICAL).GetGridPositions();
    const auto later = gel.AddLane(200, {Band{220}});
    gel.graph.LaneInit();
    RLenLane& r = gel.Record(later->GetId());
    EXPECT_FALSE(r.HasSomeFlags(RLEN_FLAG_CALCULATED));
    EXPECT_EQ(gel.graph.GetIdAt(1), later->GetId()) << "sorted between the others";
    ASSERT_EQ(gel.graph.CalibrateLanes(0), XERR_NONE);
    EXPECT_TRUE(r.HasSomeFlags(RLEN_FLAG_CALCULATED));
    EXPECT_NEAR(r.To(gel.Record(a->GetId()).GetGridPositions(), 220), 200, 1e-6)
        << "half way between lanes shifted by 40";
    EXPECT_EQ(gel.graph.Front(RLEN_VERTICAL).GetGridPositions(), front);
}

TEST(RunlenCalibration, DirectionSwitchKeepsEachDirectionsStandardList)
{
    // The standard value list edited in one direction comes back when the
    // user returns to it; switching recalculates nothing.
    rltest::Graph g;
    StdValueList vertical, horizontal;
    vertical.Add(1000);
    vertical.Add(500);
    vertical.SetCurrentIndex(1);
    horizontal.Add(0.25);
    g.SetStdInfoList(vertical);
    EXPECT_EQ(g.ChangeApply(RLEN_HORIZONTAL), RLEN_VERTICAL);
    EXPECT_TRUE(g.GetCali().GetStdInfoList().IsEmpty());
    g.SetStdInfoList(horizontal);
    g.SetStdInfoListIndex(0);
    EXPECT_EQ(g.ChangeApply(RLEN_VERTICAL), RLEN_HORIZONTAL);
    EXPECT_EQ(g.GetCali().GetStdInfoList(), vertical);
    EXPECT_EQ(g.GetCali().GetStdInfoList().GetCurrentIndex(), 1);
    EXPECT_EQ(g.ChangeApply(RLEN_VERTICAL), RLEN_VERTICAL) << "no change";
    EXPECT_EQ(g.ChangeApply(RLEN_HORIZONTAL), RLEN_VERTICAL);
    EXPECT_EQ(g.GetCali().GetStdInfoList().GetValues(), std::vector<double>{0.25});
    EXPECT_EQ(g.GetCali().GetStdInfoList().GetCurrentIndex(), 0);
}

TEST(RunlenCalibration, EquationAndClearing)
{
    // The equation loses its force-zero option and makes the direction
    // uncalculated; clearing removes the standards of the lanes taking part.
    Gel gel(400, 500);
    const auto a = gel.AddLane(100, rltest::Standards({{100, 1000}, {300, 200}}));
    ASSERT_EQ(gel.Calibrate(2), XERR_NONE);
    ASSERT_EQ(gel.graph.IsCalibrated(0), 1);
    EXPECT_TRUE(gel.graph.GetCali().HasAllFlags(RUNLEN_DRAW_ON_IMAGE | RUNLEN_DRAW_ON_LANES));
    gel.graph.SetEquationParameter(EquationParam(2, EQUATION_FORCE_ZERO | EQUATION_WEIGHTED));
    EXPECT_EQ(gel.graph.GetCali().GetEquationParam().GetFlags(), EQUATION_WEIGHTED);
    EXPECT_EQ(gel.graph.IsCalibrated(0), 0);
    EXPECT_FALSE(gel.Record(a->GetId()).HasSomeFlags(RLEN_FLAG_CALCULATED));
    gel.graph.ClearCalibration();
    EXPECT_EQ(a->GetImgProfile(0)->GetPeakList().PeakCount(PEAK_FLAG_RSTD, true), 0);
    EXPECT_EQ(gel.graph.CountStds(true, 0), 0);
}

TEST(RunlenCalibration, StoredFormKeepsTheDirectionsAndEveryCalibration)
{
    // Raw size, grid, combined tables and ranges come back; the k-th
    // calibration entry goes to the k-th calibration, and entries beyond
    // them become further calibrations.
    Gel gel(400, 500);
    gel.AddLane(100, rltest::Standards({{100, 1000}, {300, 200}}));
    gel.AddLane(300, rltest::Standards({{120, 1000}, {330, 200}}));
    ASSERT_EQ(gel.Calibrate(2), XERR_NONE);
    RunlenGraphData& g = gel.graph;
    g.ResizeCalibrations(3);
    g.GetCalibration(1)->SetEquationParam(EquationParam(8));
    g.GetCalibration(2)->SetEquationParam(EquationParam(4));
    Stored written(g);
    Stored back;
    back.graph.ResizeCalibrations(1);
    ASSERT_EQ(d1test::RoundTrip(written, back), XERR_NONE);
    RunlenGraphData& b = back.graph;
    ASSERT_EQ(b.GetCount(), 3);
    EXPECT_EQ(b.GetCalibration(0)->GetEquationParam().GetEquationId(), 2);
    EXPECT_EQ(b.GetCalibration(1)->GetEquationParam().GetEquationId(), 8);
    EXPECT_EQ(b.GetCalibration(2)->GetEquationParam().GetEquationId(), 4);
    EXPECT_EQ(b.GetRawSize().Height(), 500);
    EXPECT_EQ(b.GetGridStep(RLEN_VERTICAL), g.GetGridStep(RLEN_VERTICAL));
    EXPECT_EQ(b.GetGridDivisor(RLEN_VERTICAL), 100);
    EXPECT_EQ(b.GetGridValues(RLEN_VERTICAL), g.GetGridValues(RLEN_VERTICAL));
    EXPECT_EQ(b.GetStd(RLEN_VERTICAL), g.GetStd(RLEN_VERTICAL));
    EXPECT_EQ(b.GetStdFirst(RLEN_VERTICAL), g.GetStdFirst(RLEN_VERTICAL));
    EXPECT_EQ(b.GetStdLast(RLEN_VERTICAL), g.GetStdLast(RLEN_VERTICAL));
    EXPECT_EQ(b.IsCalibrated(RLEN_VERTICAL), 0) << "no records on lanes yet";
    b.SetLanes(&gel.data, 0);
    EXPECT_EQ(b.IsCalibrated(RLEN_VERTICAL), 2);
    EXPECT_EQ(b.Front(RLEN_VERTICAL).GetGridPositions(), g.Front(RLEN_VERTICAL).GetGridPositions());
    // Pasting takes the mode and the first calibration.
    rltest::Graph pasted;
    b.SetApply(RLEN_HORIZONTAL);
    pasted.Paste(b);
    EXPECT_EQ(pasted.GetApply(), RLEN_HORIZONTAL);
    EXPECT_EQ(pasted.GetCali().GetEquationParam().GetEquationId(), 2);
}

} // namespace VEXA_UNITY_ID
} // namespace
