// Run-length coordinates and what is built on them: the reference
// coordinate found by bisection exactly where the walk from the middle of
// the valid range finds it, records that were never set up leaving
// positions alone, positions beyond the valid range, normal coordinates of
// lanes running either way, the resampling of profiles (each channel its
// own view), the fallbacks of the normalisation, single values, run lengths
// for lanes that cannot be mapped, and the outline of the invalid area.
#include "data1d/tests/runlen_test_util.h"

#include "base/geometry/interpolation.h"
#include "calcurves/equation_curve.h"
#include "data1d/lane/lane_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
namespace VEXA_UNITY_ID {

using rltest::Band;
using rltest::Gel;

// ToReference as the walk of Floor and Ceil from the middle of the valid
// range computes it, O(n) per position.
double WalkToReference(const RLenLane& r, double x)
{
    const std::vector<double>& g = r.GetGridPositions();
    const int32_t first = r.GetFirst(), last = r.GetLast();
    const unsigned hint = unsigned((first + last) / 2);
    const int32_t a = Floor(g, x, hint), b = Ceil(g, x, hint);
    const int64_t q = r.GetSize() / 4, step = r.GetStep();
    if (a < first || b < first) return double(first * step - q);
    if (a > last || b > last) return double(last * step - q);
    if (std::fabs(g[size_t(a)] - g[size_t(b)]) > 1e-10)
        return LinearDouble(g[size_t(a)], g[size_t(b)], double(a * step), double(b * step), x) -
               double(q);
    return double((int64_t(a) + b) * step / 2 - q);
}

RLenLane Record(std::vector<double> grid, int32_t first, int32_t last)
{
    RLenLane r;
    r.SetGridPositions(std::move(grid));
    r.SetRange(first, last);
    r.SetSizeStep(1000, 11);
    return r;
}

TEST(RunlenCoordinates, ReferenceBisectsToWhatTheWalkFinds)
{
    // Regression: the reference coordinate walked from the middle of the
    // valid range, O(n) for every sample. Bisection must give the same
    // result for every position, inside, at and beyond the range, for grids
    // rising or falling, with equal neighbours, and for ranges that are not
    // monotonic or too short to show their direction (searched as before).
    std::vector<RLenLane> records;
    std::vector<double> rising, falling, ties, wild, dip;
    for (int k = 0; k < 60; ++k)
        rising.push_back(3.0 * k - 20 + 0.5 * std::sin(k));
    records.push_back(Record(rising, 5, 50));
    records.push_back(Record(rising, 0, 59));
    for (int k = 0; k < 45; ++k)
        falling.push_back(100 - 2.5 * k);
    records.push_back(Record(falling, 3, 40));
    ties = {0, 1, 2, 3, 3, 3, 4, 5, 5, 6, 7, 8, 9, 9, 10};
    records.push_back(Record(ties, 0, 14));
    records.push_back(Record(ties, 2, 13));
    for (int k = 0; k < 40; ++k)
        wild.push_back(k < 10 ? 50.0 - k : k > 30 ? RLEN_UNKNOWN : 2.0 * k);
    records.push_back(Record(wild, 10, 30));
    records.push_back(Record(rising, 0, 1));
    records.push_back(Record(rising, 7, 7));
    dip = rising;
    dip[20] = dip[25];
    records.push_back(Record(dip, 5, 50));
    int compared = 0;
    for (const RLenLane& r : records) {
        ASSERT_TRUE(r.IsSetUp());
        std::vector<double> xs = {std::numeric_limits<double>::quiet_NaN(), -1e300, 1e300};
        for (double g : r.GetGridPositions())
            if (std::fabs(g) < RLEN_UNKNOWN) xs.insert(xs.end(), {g, g + 0.5, g - 1e-9});
        for (double x = -60; x <= 200; x += 0.37)
            xs.push_back(x);
        for (double x : xs) {
            const double want = WalkToReference(r, x);
            const double got = r.ToReference(x);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << x;
            } else {
                EXPECT_DOUBLE_EQ(got, want)
                    << "x = " << x << ", range " << r.GetFirst() << " .. " << r.GetLast();
            }
            ++compared;
        }
    }
    RecordProperty("compared", compared);
}

TEST(RunlenCoordinates, RecordsNeverSetUpLeavePositionsAlone)
{
    // Regression: To, ToReference, FromReference and Normalize divided by
    // the step and indexed the grid of records that were never set up
    // (step 0, no grid) or that a file gave a range outside their grid.
    Gel gel(300, 200);
    const auto lane = gel.AddLane(100, {Band{50}});
    std::vector<RLenLane> records;
    records.emplace_back(lane);
    records.push_back(Record({1, 2, 3}, 0, 2));
    records.back().SetSizeStep(200, 0);
    records.push_back(Record({1, 2, 3}, 1, 5));
    records.push_back(Record({1, 2, 3}, 2, 1));
    records.push_back(Record({1, 2, 3}, -1, 1));
    const std::vector<double> target = {10, 20, 30};
    ImgProfile& p = *lane->GetImgProfile(0);
    const ProfileData view = p.GetViewData();
    for (RLenLane& r : records) {
        EXPECT_FALSE(r.IsSetUp());
        for (double x : {-5.0, 1.5, 77.0}) {
            EXPECT_EQ(r.ToReference(x), x);
            EXPECT_EQ(r.FromReference(x), x);
        }
        r.SetRegion(&lane->GetLineLaneRegion());
        EXPECT_EQ(r.Normalize(&p, r), XERR_NOTPROCESSED);
        EXPECT_EQ(p.GetViewData(), view) << "the profile is left as it was";
        EXPECT_FALSE(p.GetMap().HasOwner());
    }
    // To also needs a step and a grid the size of the target's.
    EXPECT_EQ(records[0].To(target, 2.5), 2.5);
    EXPECT_EQ(records[1].To(target, 2.5), 2.5);
    RLenLane sized = Record({1, 2, 3, 4}, 0, 3);
    EXPECT_EQ(sized.To(target, 2.5), 2.5) << "grids of different sizes";
    RLenLane usable = Record({1, 2, 3}, 0, 2);
    EXPECT_NEAR(usable.To(target, 1.5), 15, 1e-9);
    EXPECT_EQ(usable.To(usable.GetGridPositions(), 1e9), 1e9) << "own grid: unchanged";
    EXPECT_EQ(Record({}, 0, 0).To({}, 4.0), 4.0);
}

TEST(RunlenCoordinates, PositionsBeyondTheValidRange)
{
    // A position before the valid range goes to first * step - size / 4,
    // one after it to last * step - size / 4; coming back, every reference
    // coordinate outside the range gives the position at its nearer end.
    std::vector<double> grid;
    for (int k = 0; k < 30; ++k)
        grid.push_back(4.0 * k - 7);
    RLenLane r = Record(grid, 6, 20);
    r.SetSizeStep(1001, 5);
    EXPECT_EQ(r.ToReference(-100), 6 * 5 - 250);
    EXPECT_EQ(r.ToReference(grid[5]), 6 * 5 - 250);
    EXPECT_EQ(r.ToReference(500), 20 * 5 - 250);
    EXPECT_NEAR(r.ToReference(grid[10] + 1), 10 * 5 + 5 * 0.25 - 250, 1e-12);
    EXPECT_EQ(r.FromReference(-1e6), grid[6]);
    EXPECT_EQ(r.FromReference(6 * 5 - 250 - 0.5), grid[6]);
    EXPECT_EQ(r.FromReference(1e6), grid[20]);
    EXPECT_EQ(r.FromReference(15 * 5 - 250), grid[15]);
    EXPECT_NEAR(r.FromReference(15 * 5 - 250 + 2), grid[15] + 4 * 0.4, 1e-12);
}

TEST(RunlenCoordinates, NormalCoordinatesCountFromWhereTheLaneBegins)
{
    // A lane whose start node lies after its end node (drawn upwards)
    // measures normal coordinates from the profile's end; one drawn
    // downwards from its beginning. Both give a band the same normal
    // coordinate.
    Gel gel(400, 500);
    const auto standard = gel.AddLane(100, rltest::Standards({{100, 1000}, {300, 200}}));
    const auto down = gel.AddLane(200, {Band{150}});
    const auto up = gel.AddLane(300, {Band{150}}, true);
    ASSERT_EQ(gel.Calibrate(1), XERR_NONE);
    const RLenLane& d = gel.Record(down->GetId());
    const RLenLane& u = gel.Record(up->GetId());
    const LineLaneRegion& ur = up->GetLineLaneRegion();
    ASSERT_GT(ur.GetStartNode().Pos(), ur.GetEndNode().Pos());
    EXPECT_EQ(d.ProfileToNormal(0), 0);
    EXPECT_EQ(u.ProfileToNormal(ur.RelLength() - 1), 0) << "counted from the profile's end";
    EXPECT_EQ(u.ProfileToNormal(499 - 150), d.ProfileToNormal(150));
    EXPECT_EQ(u.NormalToProfile(d.ProfileToNormal(150)), 499 - 150);
    EXPECT_EQ(d.ReferenceToProfile(d.ProfileToReference(150)), 150);
    EXPECT_EQ(u.ProfileToReference(499 - 150), d.ProfileToReference(150));
    EXPECT_EQ(RLenLane().ProfileToReference(5), 0) << "no region";
    (void)standard;
}

TEST(RunlenCoordinates, NormalisedProfilesLineUp)
{
    // Resampled onto the reference coordinate, the bands of one value lie
    // at one index on every lane of a linear smile; each profile rebuilds
    // only its own channel's view.
    Gel gel(2000, 700, 2);
    const auto ladder = [](int32_t d, bool standards) {
        std::vector<Band> bands;
        for (const auto& [p, v] : std::vector<std::pair<int32_t, double>>{
                 {100, 5000}, {200, 2000}, {300, 1000}, {420, 300}})
            bands.push_back(Band{p + d, standards ? v : 0});
        return bands;
    };
    const auto a = gel.AddLane(200, ladder(20, true));
    const auto b = gel.AddLane(1800, ladder(180, true));
    const auto c = gel.AddLane(1000, ladder(100, false));
    ASSERT_EQ(gel.Calibrate(9), XERR_NONE);

    // One channel of a alone: the other channel's view stays.
    ImgProfile& a0 = *a->GetImgProfile(0);
    ImgProfile& a1 = *a->GetImgProfile(1);
    const ProfileData other = a1.GetViewData();
    ASSERT_EQ(gel.Record(a->GetId()).Normalize(&a0, gel.graph.Front(RLEN_VERTICAL)), XERR_NONE);
    EXPECT_EQ(a1.GetViewData(), other) << "the other channel's view is its own";
    EXPECT_EQ(a0.GetViewData().GetXMin(), 80) << "row 0 of a lies where the mean lane has 80";
    EXPECT_TRUE(a0.GetMap().HasOwner());
    const RLenLane& rc = gel.Record(c->GetId());

    ASSERT_EQ(gel.graph.Normalize(RLEN_VERTICAL, true), XERR_NONE);
    for (size_t k = 0; k < 4; ++k) {
        std::vector<double> reference;
        for (const auto& lane : {a, b, c}) {
            const ImgProfile& p = *lane->GetImgProfile(1);
            const double pos = p.GetPeakList().GetPeakAt(PeakIndex(k)).GetPeakPosition(0);
            reference.push_back(p.GetMap().ProfileToReference(pos));
            // The view's sample i lies at reference coordinate XMin + i: the
            // band's summit is where the view has it.
            const double n = p.GetMap().ProfileToNormal(pos);
            EXPECT_EQ(p.GetViewData().GetXMin() + n, reference.back());
            const std::vector<double>& y = p.GetViewData().Y();
            ASSERT_GT(y.size(), size_t(n + 1));
            EXPECT_EQ(std::max({y[size_t(n) - 1], y[size_t(n)], y[size_t(n) + 1]}),
                      p.GetWorkData().Y(size_t(pos)));
        }
        EXPECT_LE(std::fabs(reference[0] - reference[2]), 1) << k;
        EXPECT_LE(std::fabs(reference[1] - reference[2]), 1) << k;
    }
    // A lane cloned after normalising keeps converting through its record.
    const std::shared_ptr<Lane> clone = c->Clone();
    for (double x : {0.0, 123.0, 699.0})
        EXPECT_EQ(clone->GetImgProfile(0)->GetMap().ProfileToReference(x),
                  rc.ProfileToReference(x));
}

TEST(RunlenCoordinates, NormalisationFallsBackToTheLaneList)
{
    // Before the direction is calculated the run-length normalisation is
    // refused (3, profiles unchanged) and Renormalize falls back to the
    // lane list's own normalisation, unless the list shows no lane view.
    Gel gel(400, 300);
    const auto lane = gel.AddLane(100, {Band{50}});
    gel.Attach();
    const ProfileData view = lane->GetImgProfile(0)->GetViewData();
    EXPECT_EQ(gel.graph.Normalize(RLEN_VERTICAL, false), XERR_NOTPROCESSED);
    EXPECT_EQ(lane->GetImgProfile(0)->GetViewData(), view);
    EXPECT_EQ(gel.graph.Renormalize(RLEN_VERTICAL, true), 0) << "lane view mode 0";
    gel.data.GetLanes().SetLaneViewMode(1);
    EXPECT_EQ(gel.graph.Renormalize(RLEN_VERTICAL, true), 1) << "the lane list normalised";

    // Calculated now; mode 0 as given takes no lane (no region answers Is(0)).
    Gel calibrated(400, 300);
    const auto s = calibrated.AddLane(100, rltest::Standards({{50, 900}, {200, 100}}));
    ASSERT_EQ(calibrated.Calibrate(1), XERR_NONE);
    const ProfileData before = s->GetImgProfile(0)->GetViewData();
    EXPECT_EQ(calibrated.graph.Normalize(0, true), XERR_NONE);
    EXPECT_EQ(s->GetImgProfile(0)->GetViewData(), before);
    calibrated.data.GetLanes().SetLaneViewMode(1);
    EXPECT_EQ(calibrated.graph.Renormalize(0, true), 1);
    EXPECT_EQ(calibrated.graph.Normalize(s->GetId()), XERR_NONE);
    EXPECT_TRUE(s->GetImgProfile(0)->GetMap().HasOwner());
    EXPECT_EQ(calibrated.graph.Normalize(int32_t(12345)), XERR_NONE) << "no such lane";
}

TEST(RunlenCoordinates, LanesThatCannotBeMappedLoseTheirRunLengths)
{
    // Regression: CalibratePeaks mapped the bands of a lane whose record was
    // never set up through its empty grid. Such a lane's bands lose their
    // run lengths and the call says the work was not done (3); the other
    // lanes get theirs.
    Gel gel(400, 500);
    const auto standard = gel.AddLane(100, rltest::Standards({{100, 1000}, {300, 200}}));
    ASSERT_EQ(gel.Calibrate(1), XERR_NONE);
    const auto later = gel.AddLane(200, {Band{150}, Band{250}});
    later->GetImgProfile(0)->PeakListRef().GetPeakAt(0).SetRunlength(77);
    gel.graph.LaneInit();
    EXPECT_EQ(gel.graph.CalibratePeaks(0), XERR_NOTPROCESSED);
    EXPECT_EQ(later->GetImgProfile(0)->GetPeakList().PeakCount(PEAK_FLAG_RCALIBRATED, true), 0);
    EXPECT_NEAR(standard->GetImgProfile(0)->GetPeakList().GetPeakAt(1).GetRunlength(), 200, 1e-9);
    // Once calculated, the lane gets its values.
    ASSERT_EQ(gel.graph.CalibrateLanes(0), XERR_NONE);
    EXPECT_EQ(gel.graph.CalibratePeaks(0), XERR_NONE);
    EXPECT_NEAR(later->GetImgProfile(0)->GetPeakList().GetPeakAt(0).GetRunlength(), 800, 1e-9);
    EXPECT_FALSE(gel.graph.GetCali().HasAllFlags(RUNLEN_PEAKS_VERTICAL));
    // Single values by a record's own standards.
    double value = 0;
    EXPECT_EQ(gel.graph.Calibrate(0, 200.0, value), 0);
    EXPECT_NEAR(value, 600, 1e-9);
    EXPECT_NE(gel.graph.Calibrate(9, 200.0, value), 0) << "no such record";
}

TEST(RunlenCoordinates, OutlineOfTheInvalidArea)
{
    // The outline runs from the front boundary record over each lane's end
    // of its valid range to the back boundary record: at most the records
    // plus four points, only points that exist.
    Gel gel(400, 500);
    const auto a = gel.AddLane(100, rltest::Standards({{100, 1000}, {300, 200}}));
    const auto b = gel.AddLane(300, rltest::Standards({{120, 1000}, {330, 200}}));
    ASSERT_EQ(gel.Calibrate(2), XERR_NONE);
    const RLenLane& front = gel.graph.Front(RLEN_VERTICAL);
    const RLenLane& back = gel.graph.Back(RLEN_VERTICAL);
    for (short side : {1, 0}) {
        // The points that exist of: the front record's outer grid end and
        // range end, each lane's range end, the back record's range end
        // and outer grid end.
        auto exists = [](const RLenLane& r, int64_t i) {
            DPoint p;
            return r.GridPt(int(i), p) ? 1 : 0;
        };
        auto outer = [&](const RLenLane& r) {
            return side ? 0 : int64_t(r.GetGridPositions().size()) - 1;
        };
        auto end = [&](const RLenLane& r) { return side ? r.GetFirst() : r.GetLast(); };
        const int want = exists(front, outer(front)) + exists(front, end(front)) + 2 +
                         exists(back, end(back)) + exists(back, outer(back));
        SV::T_POINT<int32_t> points[6];
        const int n = gel.graph.GetInvalid(points, side);
        ASSERT_EQ(n, want) << side;
        ASSERT_GE(n, 2) << side;
        // The lanes' points are where their valid ranges end.
        for (const auto& lane : {a, b}) {
            const RLenLane& r = gel.Record(lane->GetId());
            DPoint p;
            ASSERT_TRUE(r.GridPt(side ? r.GetFirst() : r.GetLast(), p));
            const SV::T_POINT<int32_t> want(int32_t(std::lround(p.X())),
                                            int32_t(std::lround(p.Y())));
            EXPECT_NE(std::find(points, points + n, want), points + n) << side;
        }
    }
    // Without records only the boundary records' points remain.
    gel.data.GetLanes().Clear();
    gel.graph.LaneInit();
    EXPECT_EQ(gel.graph.GetRecords().GetCount(), 0);
    SV::T_POINT<int32_t> points[4];
    EXPECT_LE(gel.graph.GetInvalid(points, 1), 4);
    gel.graph.SetApply(4);
    EXPECT_EQ(gel.graph.GetInvalid(points, 1), 0) << "no boundary records in that mode";
}

} // namespace VEXA_UNITY_ID
} // namespace
