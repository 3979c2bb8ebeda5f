// The ellipse fits: exact ring points found again (centre within 0.1 px,
// half-axes within 0.2 %), noisy ones within 1 px of numpy's least-squares
// conic; the fit from points already on the ellipse keeps it; the size
// penalty above 10; the start count's limits; collinear first points; a
// cancelled fit keeps its best; the fit with a given axis. The fits draw
// from the platform's 15-bit rand: each test seeds it first.
#include "modules/crystallography/ellipse_fit.h"

#include "base/geometry/geometric_functions.h"
#include "base/progress.h"
#include "modules/crystallography/tests/cry_test_util.h"
#include "platform/win/crt_rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

constexpr double kPi = 3.141592653589793;

// n points on the ellipse at parameter angles spread over the whole ring
// (not evenly, so that no symmetry helps), with Gaussian noise of sigma.
std::vector<DPoint> RingPoints(const DEllipse& e, int n, double sigma, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<DPoint> points;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * (i + 0.3 * std::sin(3.0 * i)) / n;
        DPoint p = e.GetPoint(XAngle(t));
        if (sigma > 0) p += DPoint(noise(random), noise(random));
        points.push_back(p);
    }
    return points;
}

double Fitness(const DEllipse& e, const std::vector<DPoint>& points)
{
    double s = 0;
    for (const DPoint& p : points)
        s += e.DistanceSquare(p);
    return s;
}

// The ring of the tests: centre (1012.5, 987.25), half-axes 400 at 20° and 310.
DEllipse Ring()
{
    const double a = 20 * kPi / 180;
    return DEllipse(DPoint(1012.5, 987.25), DPoint(400 * std::cos(a), 400 * std::sin(a)),
                    DPoint(-310 * std::sin(a), 310 * std::cos(a)));
}

TEST(EllipseFit, ExactRingPointsAreFoundAgain)
{
    // 8 to 20 points of one ring, fitted from a start far off it.
    const DEllipse ring = Ring();
    for (int n : {8, 12, 20}) {
        const std::vector<DPoint> points = RingPoints(ring, n, 0, 1);
        DEllipse e(DPoint(300, 200), DPoint(50, 0), DPoint(0, 50));
        Win::SRand(20 + n);
        EllipseFitUtil::FitMultiStart(e, points, 40, 800, nullptr, nullptr);
        EXPECT_NEAR(e.GetCenter().X(), 1012.5, 0.1) << n << " points";
        EXPECT_NEAR(e.GetCenter().Y(), 987.25, 0.1) << n << " points";
        double a = e.GetHalfAxe1().Length(), b = e.GetHalfAxe2().Length();
        if (a < b) std::swap(a, b);
        EXPECT_NEAR(a, 400, 400 * 0.002) << n << " points";
        EXPECT_NEAR(b, 310, 310 * 0.002) << n << " points";
    }
}

TEST(EllipseFit, NoisyPointsLieWithinAPixelOfTheLeastSquaresConic)
{
    // With 1 px of noise the radial fit and numpy's algebraic fit of the
    // general conic agree on the centre within a pixel.
    const std::string python = crytest::NumericPython();
    if (python.empty()) GTEST_SKIP() << "no Python with numpy";
    const char* conic = R"(
import numpy as np, sys
p = np.array([float(v) for v in sys.argv[1:]]).reshape(-1, 2)
x, y = p[:, 0], p[:, 1]
D = np.column_stack([x * x, x * y, y * y, x, y, np.ones_like(x)])
a, b, c, d, e, f = np.linalg.svd(D)[2][-1]
cx, cy = np.linalg.solve([[2 * a, b], [b, 2 * c]], [-d, -e])
print('%.6f %.6f' % (cx, cy))
)";
    const DEllipse ring = Ring();
    for (int n : {12, 16, 20}) {
        const std::vector<DPoint> points = RingPoints(ring, n, 1.0, unsigned(n));
        std::vector<std::string> args;
        for (const DPoint& p : points) {
            args.push_back(std::to_string(p.X()));
            args.push_back(std::to_string(p.Y()));
        }
        std::istringstream out(crytest::RunPython(python, conic, args));
        double cx = 0, cy = 0;
        out >> cx >> cy;
        DEllipse e(DPoint(300, 200), DPoint(50, 0), DPoint(0, 50));
        Win::SRand(7);
        EllipseFitUtil::FitMultiStart(e, points, 40, 800, nullptr, nullptr);
        EXPECT_NEAR(e.GetCenter().X(), cx, 1.0) << n << " points";
        EXPECT_NEAR(e.GetCenter().Y(), cy, 1.0) << n << " points";
        EXPECT_NEAR(e.GetCenter().X(), 1012.5, 2.0) << "near the true centre too";
    }
}

TEST(EllipseFit, PointsOnTheStartEllipseKeepIt)
{
    // No child is strictly better than fitness 0: the ellipse stays.
    const DEllipse ring = Ring();
    const std::vector<DPoint> points = RingPoints(ring, 10, 0, 3);
    DEllipse e = ring;
    Win::SRand(5);
    std::unique_ptr<EllipseFitGenom> best(EllipseFitUtil::FitFromEllipse(e, points));
    ASSERT_TRUE(best);
    EXPECT_LT(best->Fitness(), 1e-12);
    EXPECT_TRUE(e.IsEqual(ring, 1e-9));
}

TEST(EllipseFit, TheSizePenaltyStartsAboveTen)
{
    // The squared distances alone up to 10; above, 1e-5·(|A1| + |A2|)² more.
    const DEllipse circle(DPoint(0, 0), DPoint(100, 0), DPoint(0, 100));
    struct Case
    {
        double offset; // points at radius 100 + 1 and 100 + offset
        double fitness;
    } cases[] = {{2.0, 5.0}, {3.0, 10.0}, {4.0, 17.0 + 1e-5 * 200 * 200}};
    for (const Case& c : cases) {
        EllipseFitGenom genom(circle, {DPoint(101, 0), DPoint(0, -100 - c.offset)}, true);
        EXPECT_NEAR(genom.CalcFitness(), c.fitness, 1e-9) << c.offset;
        EXPECT_EQ(genom.Fitness(), genom.CalcFitness());
    }
}

TEST(EllipseFit, StartCountsBelowThreeAndAboveAThousand)
{
    // A count of 2 runs only the fit from the ellipse and the circle start
    // (each 50 rounds, no random start); a count above 1000 runs as 1000.
    const std::vector<DPoint> points = RingPoints(Ring(), 8, 0, 4);
    const DEllipse start(DPoint(900, 900), DPoint(300, 0), DPoint(0, 300));
    auto nextDrawAfter = [&](int count, int rounds, DEllipse& e) {
        e = start;
        Win::SRand(99);
        EllipseFitUtil::FitMultiStart(e, points, count, rounds, nullptr, nullptr);
        return Win::Rand();
    };
    DEllipse two, manual = start;
    const int afterTwo = nextDrawAfter(2, 800, two);
    Win::SRand(99);
    std::unique_ptr<EllipseFitGenom> first(EllipseFitUtil::FitFromEllipse(manual, points));
    DEllipse circle;
    DPoint c;
    double r = 0;
    ASSERT_GE(CalcCircleDouble(points[0], points[1], points[2], c, r), 0);
    circle.SetCenter(c);
    circle.ScaleTo(points[0]);
    std::unique_ptr<EllipseFitGenom> second(EllipseFitUtil::FitFromEllipse(circle, points));
    EXPECT_EQ(afterTwo, Win::Rand()) << "the same draws as the two fits by hand";
    EXPECT_TRUE(two.IsEqual(second->Fitness() < first->Fitness() ? circle : manual, 1e-12));

    DEllipse thousand, more;
    const int a = nextDrawAfter(1000, 1, thousand);
    const int b = nextDrawAfter(5000, 1, more);
    EXPECT_EQ(a, b) << "5000 starts are 1000";
    EXPECT_TRUE(thousand.IsEqual(more, 1e-15));
}

TEST(EllipseFit, CollinearFirstPointsStartFromTheDefaultEllipse)
{
    // Without a circle through the first three points the circle start is
    // the unit circle at (0, 0), fitted from there like any start.
    const std::vector<DPoint> points = {DPoint(10, 10), DPoint(20, 20), DPoint(30, 30),
                                        DPoint(15, 40)};
    DEllipse e(DPoint(1, 1), DPoint(2, 0), DPoint(0, 2));
    Win::SRand(3);
    EllipseFitUtil::FitMultiStart(e, points, 2, 10, nullptr, nullptr);
    DEllipse manual(DPoint(1, 1), DPoint(2, 0), DPoint(0, 2)), unit;
    Win::SRand(3);
    std::unique_ptr<EllipseFitGenom> first(EllipseFitUtil::FitFromEllipse(manual, points));
    std::unique_ptr<EllipseFitGenom> second(EllipseFitUtil::FitFromEllipse(unit, points));
    EXPECT_TRUE(e.IsEqual(second->Fitness() < first->Fitness() ? unit : manual, 1e-12));
}

TEST(EllipseFit, TheLinkHearsEveryImprovementOfTheEllipse)
{
    // 0 before and 1 after each change of the ellipse by a better start; a
    // link that stops the caller sees the best so far.
    class Listener : public SV::LinkHdl
    {
    public:
        int32_t Step(void* step)
        {
            calls.push_back(step ? 1 : 0);
            return 1;
        }
        std::vector<int> calls;
    } listener;
    SV::Link link = LINK(&listener, Listener, Step);
    const std::vector<DPoint> points = RingPoints(Ring(), 10, 0, 5);
    DEllipse e(DPoint(10, 10), DPoint(5, 0), DPoint(0, 5));
    Win::SRand(11);
    EllipseFitUtil::FitMultiStart(e, points, 30, 200, nullptr, &link);
    ASSERT_FALSE(listener.calls.empty());
    ASSERT_EQ(listener.calls.size() % 2, 0u);
    for (size_t i = 0; i < listener.calls.size(); ++i)
        EXPECT_EQ(listener.calls[i], int(i % 2)) << i;
    EXPECT_LT(Fitness(e, points),
              Fitness(DEllipse(DPoint(10, 10), DPoint(5, 0), DPoint(0, 5)), points));
}

TEST(EllipseFit, ACancelledFitStopsAfterTheCurrentStart)
{
    // Cancelled before it begins: the fit from the ellipse, the circle start
    // and one random start run (as many draws as those by hand), then it
    // stops with the best ellipse of the three.
    const std::vector<DPoint> points = RingPoints(Ring(), 9, 0, 6);
    const DEllipse start(DPoint(700, 700), DPoint(200, 0), DPoint(0, 200));
    ProgressLevels levels;
    XProgress* progress = levels.PushProgress(SV::String("Fitting Ellipse"), 500, 0);
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(levels.Cancel());
    DEllipse e = start;
    Win::SRand(21);
    EllipseFitUtil::FitMultiStart(e, points, 500, 50, progress, nullptr);
    const int next = Win::Rand();
    levels.PopProgress(progress);

    Win::SRand(21);
    DEllipse manual = start;
    std::unique_ptr<EllipseFitGenom> best(EllipseFitUtil::FitFromEllipse(manual, points));
    DEllipse circle;
    DPoint c;
    double r = 0;
    ASSERT_GE(CalcCircleDouble(points[0], points[1], points[2], c, r), 0);
    circle.SetCenter(c);
    circle.ScaleTo(points[0]);
    std::unique_ptr<EllipseFitGenom> second(EllipseFitUtil::FitFromEllipse(circle, points));
    std::unique_ptr<EllipseFitGenom> third(EllipseFitUtil::FitFromRandomStart(points, 50));
    EXPECT_EQ(next, Win::Rand()) << "one random start ran";
    const EllipseFitGenom* winner = best.get();
    for (const EllipseFitGenom* g : {second.get(), third.get()})
        if (g->Fitness() < winner->Fitness()) winner = g;
    EXPECT_TRUE(e.IsEqual(winner->GetEllipse(), 1e-12)) << "the best of the three";
}

TEST(EllipseFit, TheAxisPointsFixTheFirstHalfAxis)
{
    // Points 0 to 2 on a ring, points 3 and 4 its centre and 0.9 of its first
    // half-axis: the fitted ellipse keeps that axis and passes the points.
    const DEllipse ring(DPoint(200, 150), DPoint(80, 0), DPoint(0, 50));
    std::vector<DPoint> points = {ring.GetPoint(XAngle(0.3)), ring.GetPoint(XAngle(2.0)),
                                  ring.GetPoint(XAngle(4.1)), DPoint(200, 150),
                                  DPoint(200 + 72, 150)};
    DEllipse e(DPoint(190, 140), DPoint(60, 0), DPoint(0, 40));
    Win::SRand(13);
    EllipseFitUtil::FitWithAxisPoints(e, points);
    EXPECT_NEAR(e.GetHalfAxe1().Length(), 80, 1e-9) << "the axis length is |v| / 0.9";
    EXPECT_NEAR(std::atan2(e.GetHalfAxe1().Y(), e.GetHalfAxe1().X()), 0, 1e-9);
    EXPECT_LT(Fitness(e, {points[0], points[1], points[2]}), 3.0);
    EXPECT_NEAR(e.GetCenter().X(), 200, 2.0);
    EXPECT_NEAR(e.GetCenter().Y(), 150, 2.0);
    std::vector<DPoint> few(points.begin(), points.begin() + 4);
    const DEllipse before = e;
    EllipseFitUtil::FitWithAxisPoints(e, few);
    EXPECT_TRUE(e.IsEqual(before, 1e-15)) << "four points are too few: nothing happens";
}

} // namespace VEXA_UNITY_ID
} // namespace
