// The neighbourhood windows of the alignment (filling, shifting, the three
// rankings) and the area measures over an image: the probe integral, the
// circular deviation, the integral above a threshold and the Manhattan
// difference, each against sums formed here from the image's levels.

#include "array/grid/alignment_parameter.h"
#include "array/quantify/align_area.h"
#include "array/quantify/align_search.h"
#include "array/tests/align_test_util.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "image/display/gray_scale_data.h"
#include "image/lines/line_list_util.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;

double Field(int32_t x, int32_t y)
{
    return 10.0 * x + y;
}

TEST(NeighbourWindow, FillMeasuresOnceAndShiftKeepsWhatIsValid)
{
    // Filling measures the nine cells at their offsets once; a shift keeps
    // the cells still within a pixel of the new centre under their new
    // index, so a straight move costs three integrals and a diagonal five.
    EXPECT_EQ(NeighbourWindow::MaskBit(0), 0x1);
    EXPECT_EQ(NeighbourWindow::MaskBit(4), 0x20);
    EXPECT_EQ(NeighbourWindow::MaskBit(8), 0x400);
    int calls = 0;
    const NeighbourWindow::Integral probe = [&](int32_t x, int32_t y) {
        ++calls;
        return Field(x, y);
    };
    struct Case
    {
        int direction;
        int measured;
    };
    for (const Case& c : {Case{5, 3}, Case{1, 3}, Case{0, 5}, Case{8, 5}, Case{4, 0}}) {
        SCOPED_TRACE(c.direction);
        NeighbourWindow w;
        w.Reset(20, 30);
        EXPECT_EQ(w.Fill(probe), 9);
        EXPECT_EQ(w.Fill(probe), 0) << "cells with their bit are not measured again";
        w.Shift(c.direction);
        calls = 0;
        EXPECT_EQ(w.Fill(probe), c.measured);
        EXPECT_EQ(calls, c.measured);
        int32_t mx, my;
        NeighbourWindow::NeighbourOffset(c.direction, mx, my);
        EXPECT_EQ(w.x, 20 + mx);
        EXPECT_EQ(w.y, 30 + my);
        for (int i = 0; i < 9; ++i) {
            int32_t dx, dy;
            NeighbourWindow::NeighbourOffset(i, dx, dy);
            EXPECT_EQ(w.values[i], Field(w.x + dx, w.y + dy)) << "cell " << i;
        }
        EXPECT_EQ(w.mask, 0x777);
    }
}

TEST(NeighbourWindow, Rankings)
{
    // z-ranking in half deviations, order rankings with equal values in
    // cell order, and the group ranking scoring cells like the group's.
    NeighbourWindow w;
    const double v[9] = {1, 2, 3, 4, 9, 4, 3, 2, 1};
    std::copy(v, v + 9, w.values);
    const double mean = 29.0 / 9;
    double sq = 0;
    for (double x : v)
        sq += x * x;
    const double sd = std::sqrt(sq / 9 - mean * mean);
    w.ZRanking(0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w.scores[i], std::floor((v[i] - mean) * 2 / sd + 0.5)) << i;
    w.ZRanking(mean + 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w.scores[i], 0) << "a mean below the minimum scores nothing";

    w.OrderRanking(true);
    const int16_t ascending[9] = {0, 8, 1, 7, 2, 6, 3, 5, 4};
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(w.sort[j], ascending[j]) << "equal values keep cell order";
    EXPECT_EQ(w.scores[4], 4) << "the brightest cell";
    EXPECT_EQ(w.scores[0], -4);
    w.OrderRanking(false);
    EXPECT_EQ(w.scores[0], 4) << "the darkest cell";
    EXPECT_EQ(w.scores[4], -4);

    // Two windows like this one and one unlike it: the cells where this
    // window agrees with the group score above those where it differs.
    NeighbourWindow a = w, b = w, odd = w;
    odd.values[4] = 1;
    odd.values[0] = 9;
    NeighbourWindow copy = odd;
    copy.GroupRanking({&odd, &a, &b}, 0);
    EXPECT_LT(copy.scores[4], copy.scores[1]);
    EXPECT_LT(copy.scores[0], copy.scores[1]);
    NeighbourWindow alone = w;
    alone.GroupRanking({&alone}, 0);
    NeighbourWindow z = w;
    z.ZRanking(0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(alone.scores[i], z.scores[i]) << "a group of one falls back to the z-ranking";
}

class AlignArea : public aligntest::AlignImageTest
{
};

uint8_t Rings(int32_t x, int32_t y)
{
    // Levels by ring around (20, 20) plus a ripple by angle on ring 3.
    const double r = std::sqrt(double((x - 20) * (x - 20) + (y - 20) * (y - 20)));
    const int ring = int(std::floor(r + 0.5));
    return uint8_t(200 - 20 * ring + (ring == 3 ? (x & 1) * 6 : 0));
}

TEST_F(AlignArea, MeasuresOverAShape)
{
    // The probe integral, the integral above a threshold, the Manhattan
    // difference and the circular deviation equal the sums formed over the
    // shape's pixels here.
    const auto raw = Make(40, 40, Rings);
    ASSERT_TRUE(raw);
    CircleLineListHashTable circles;
    const ImageLineList shape = circles.GetCircle(9);
    auto act = [&](int32_t x, int32_t y) { return raw->GetLevelActivity(Rings(x, y)); };

    ImageCalcSpotting spotting(*raw, shape);
    for (const auto& [cx, cy] : std::vector<std::pair<int, int>>{{20, 20}, {17, 22}}) {
        double sum = 0, above = 0, manhattan = 0;
        int32_t count = 0;
        for (const ImageLineSegment& s : shape)
            for (int32_t x = s.GetXs(); x <= s.GetXe(); ++x) {
                const double a = act(x + cx, s.GetY() + cy);
                sum += a;
                manhattan += std::fabs(a - 130);
                if (a >= 150) {
                    ++count;
                    above += a;
                }
            }
        EXPECT_NEAR(spotting.IntegralAt(cx, cy), sum, 1e-9);
        ImageLineList moved = shape;
        moved.MoveBy(cx, cy);
        ImageCalcIntegralAbove calcAbove(moved, 150);
        raw->ProcessCalcArea(calcAbove);
        EXPECT_NEAR(calcAbove.GetSum(), above, 1e-9);
        EXPECT_EQ(calcAbove.GetCount(), count);
        ImageCalcManhattanDifference diff(moved, 130);
        raw->ProcessCalcArea(diff);
        EXPECT_NEAR(diff.GetSum(), manhattan, 1e-9);
    }

    // Rings of the centred circle: only ring 3 varies.
    std::map<int, std::vector<double>> rings;
    for (const ImageLineSegment& s : shape)
        for (int32_t x = s.GetXs(); x <= s.GetXe(); ++x) {
            const double r = std::sqrt(double(x * x + s.GetY() * s.GetY()));
            rings[int(std::floor(r + 0.5))].push_back(act(x + 20, s.GetY() + 20));
        }
    auto sd = [](const std::vector<double>& v) {
        double s = 0, q = 0;
        for (double x : v) {
            s += x;
            q += x * x;
        }
        return v.size() < 2 ? 0.0 : std::sqrt(std::max(0.0, q - s * s / v.size()) / (v.size() - 1));
    };
    const int outer = rings.rbegin()->first;
    double circular = 0;
    for (int r = outer; r >= 2; --r)
        circular += r * sd(rings[r]);
    ImageCalcCircularDeviation dev(20, 20, shape);
    raw->ProcessCalcArea(dev);
    EXPECT_NEAR(dev.GetOuterDeviation(), sd(rings[outer]), 1e-9);
    EXPECT_NEAR(dev.GetCircularDeviation(), circular, 1e-9);
    EXPECT_GT(dev.GetCircularDeviation(), 0);

    ImageCalcCircularDeviation small(20, 20, circles.GetCircle(3));
    raw->ProcessCalcArea(small);
    EXPECT_EQ(small.GetCircularDeviation(), 0) << "a shape of radius below 2";
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

// Gaussian spots of peak 200 on a background of 10 at the truth positions.
uint8_t Membrane(int32_t x, int32_t y)
{
    double v = 10;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const double dx = x - (30 + 40 * c + (r == 1 ? 1 : 0)), dy = y - (30 + 40 * r);
            v += 190 * std::exp(-(dx * dx + dy * dy) / (2 * 3.0 * 3.0));
        }
    return uint8_t(std::min(255.0, v));
}

TEST_F(AlignArea, DotsMoveOntoTheirSpots)
{
    // Dots placed 2 px off their spots climb to them (within a pixel); a
    // mobility of 1 stops them; a threshold above every spot leaves all.
    const auto raw = Make(100, 100, Membrane);
    ASSERT_TRUE(raw);
    struct Case
    {
        double mobility, threshold;
        bool aligned;
    };
    for (const Case& c : {Case{0, 20, true}, Case{1, 20, false}, Case{0, 500, false}}) {
        SCOPED_TRACE(c.mobility);
        auto make = [] {
            auto g = gridtest::OneLevel(
                gridtest::Fields(1, 1), [](short, short) { return gridtest::Spotting(2, 2, 3); },
                gridtest::LRect(0, 0, 99, 99));
            g->GetSpottingList().InitAlignInfo(1.0);
            return g;
        };
        auto work = make(), compare = make();
        auto* wm =
            static_cast<GridSpottingMatrix*>(work->GetFieldMatrix()->begin(0)->GetEntry().get());
        auto* cm =
            static_cast<GridSpottingMatrix*>(compare->GetFieldMatrix()->begin(0)->GetEntry().get());
        wm->GetInfo()->InitAlignInfo(1.0);
        for (int k = 0; k < 4; ++k) {
            const GridDot::Point start(30 + 40 * (k % 2) + 2, 30 + 40 * (k / 2) - 2);
            wm->begin(k)->SetPosition(start);
            cm->begin(k)->SetPosition(start);
        }
        FilterAlignmentParameter p;
        p.SetMobility(c.mobility);
        p.SetIntensity(c.threshold);
        p.SetNeighbourThreshold(0);
        p.SetNeighbourVariance(10);
        ImageAlignDots align(*cm, *wm, *raw);
        EXPECT_EQ(align.Align(p), c.aligned);
        for (int k = 0; k < 4; ++k) {
            const GridDot& d = *wm->begin(k);
            const int32_t tx = 30 + 40 * (k % 2) + (k / 2 == 1 ? 1 : 0), ty = 30 + 40 * (k / 2);
            if (c.aligned) {
                EXPECT_TRUE(d.IsAligned()) << k;
                EXPECT_LE(std::abs(d.GetPosition().X() - tx), 1) << k;
                EXPECT_LE(std::abs(d.GetPosition().Y() - ty), 1) << k;
            } else {
                EXPECT_FALSE(d.IsAligned()) << k;
                EXPECT_EQ(d.GetPosition(), cm->begin(k)->GetPosition()) << "left in place";
            }
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
