// The angle between the lattice-plane normals of two spots: against numpy
// computing the angle between (θ cos α, θ sin α, 1) vectors on random
// pairs, the closed forms of the same ray, opposite spots and the
// perpendicular pair at D = 100, a spot on the origin, the plate distance
// in mm over points in pixels, the pixel size mattering only with pixels,
// and no angle at a plate distance of 0 or below.
#include "modules/crystallography/crystallo_util.h"

#include "base/phys_quantity.h"
#include "base/x_unit.h"
#include "modules/crystallography/tests/cry_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

constexpr double kPi = 3.141592653589793;

// A quantity has no pixels: a distance in pixels is held in mm by the
// pixel size.
RPhysicalQuantity Quantity(double value, short unit, double pixelSize)
{
    RPhysicalQuantity q;
    PhysQuanXUnit::ToPhysQuan(q, value, unit, pixelSize);
    return q;
}

double Angle(const DPoint& p1, const DPoint& p2, const DPoint& origin, double distance,
             short distanceUnit = XUNIT_PIXEL, short unit = XUNIT_PIXEL, double pixelSize = 0.1)
{
    return CrystalloUtil::GetVelmarNormalAngle(
        p1, p2, origin, unit, Quantity(distance, distanceUnit, pixelSize), pixelSize);
}

TEST(NormalAngle, AgreesWithNumpyOnRandomPairs)
{
    // The geometric reading: the angle between (θi cos αi, θi sin αi, 1),
    // folded into 0 to π/2, with θi = atan2(ri, D) / 2.
    const std::string python = crytest::NumericPython();
    if (python.empty()) GTEST_SKIP() << "no Python with numpy";
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coordinate(-900, 900), distance(20, 2000);
    std::vector<std::string> args;
    std::vector<double> ours;
    const DPoint origin(512.5, 487.25);
    for (int i = 0; i < 200; ++i) {
        const DPoint p1 = origin + DPoint(coordinate(random), coordinate(random));
        const DPoint p2 = origin + DPoint(coordinate(random), coordinate(random));
        const double d = distance(random);
        for (double v : {p1.X(), p1.Y(), p2.X(), p2.Y(), d})
            args.push_back(crytest::Exact(v));
        ours.push_back(Angle(p1, p2, origin, d));
    }
    const char* reference = R"(
import numpy as np, sys
v = np.array([float(a) for a in sys.argv[1:]]).reshape(-1, 5)
o = np.array([512.5, 487.25])
for x1, y1, x2, y2, d in v:
    n = []
    for p in (np.array([x1, y1]) - o, np.array([x2, y2]) - o):
        t = 0.5 * np.arctan2(np.hypot(*p), d)
        a = np.arctan2(p[1], p[0])
        n.append(np.array([t * np.cos(a), t * np.sin(a), 1.0]))
    c = abs(n[0] @ n[1]) / (np.linalg.norm(n[0]) * np.linalg.norm(n[1]))
    print(repr(float(np.arccos(min(c, 1.0)))))
)";
    std::istringstream out(crytest::RunPython(python, reference, args));
    for (size_t i = 0; i < ours.size(); ++i) {
        double expected = -1;
        out >> expected;
        EXPECT_NEAR(ours[i], expected, 1e-12) << "pair " << i;
    }
}

TEST(NormalAngle, ClosedForms)
{
    const DPoint o(0, 0);
    const double t = 0.5 * std::atan2(100.0, 250.0);
    struct Case
    {
        const char* what;
        DPoint p1, p2;
        double distance;
        double angle;
    } cases[] = {
        {"one ray, one radius", DPoint(60, 80), DPoint(60, 80), 250, 0},
        {"opposite sides", DPoint(100, 0), DPoint(-100, 0), 250,
         std::acos(std::fabs(1 - t * t) / (1 + t * t))},
        {"perpendicular at D = r", DPoint(100, 0), DPoint(0, 100), 100,
         std::acos(1 / (1 + kPi * kPi / 64))},
        // A spot on the origin: cos φ = 0, θ = 0, k = 1.
        {"a spot on the origin", DPoint(0, 0), DPoint(0, 100), 100,
         std::acos(1 / std::sqrt(1 + kPi * kPi / 64))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Angle(c.p1, c.p2, o, c.distance), c.angle, 1e-12) << c.what;
    EXPECT_NEAR(Angle(DPoint(100, 0), DPoint(0, 100), o, 100), 0.5229, 5e-5);
    EXPECT_TRUE(std::isfinite(Angle(o, o, o, 100)));
}

TEST(NormalAngle, ThePlateDistanceIsConvertedIntoThePointsUnit)
{
    // 80 mm over points in pixels of 0.1 mm is 800 pixels; with neither
    // unit a pixel the pixel size has no say.
    EXPECT_NEAR(
        Angle(DPoint(810, 20), DPoint(10, 820), DPoint(10, 20), 80, XUNIT_MM, XUNIT_PIXEL, 0.1),
        std::acos(1 / (1 + kPi * kPi / 64)), 1e-12)
        << "spots 800 pixels from the origin at 800 pixels (80 mm)";
    const DPoint o(10, 20), p1(310, 20), p2(10, 520);
    const double inPixels = Angle(p1, p2, o, 800);
    EXPECT_NEAR(Angle(p1, p2, o, 80, XUNIT_MM, XUNIT_PIXEL, 0.1), inPixels, 1e-12);
    EXPECT_NEAR(Angle(p1, p2, o, 8, XUNIT_CM, XUNIT_PIXEL, 0.1), inPixels, 1e-12);
    const double mm = Angle(p1, p2, o, 80, XUNIT_M, XUNIT_MM, 0.1);
    EXPECT_NEAR(Angle(p1, p2, o, 80, XUNIT_M, XUNIT_MM, 7.5), mm, 1e-15);
    EXPECT_NEAR(mm, Angle(p1, p2, o, 80000, XUNIT_MM, XUNIT_MM, 3), 1e-12);
}

TEST(NormalAngle, NoAngleWithoutAPlateDistance)
{
    // The plate distance starts at 0 m: instead of π/4 for every spot there
    // is no angle, nor for a negative distance or a pixel conversion
    // without pixel size.
    const DPoint o(0, 0), p1(100, 0), p2(0, 100);
    RPhysicalQuantity zero;
    zero.SetValExp(0, 0, PQ_METRE, 1);
    EXPECT_EQ(CrystalloUtil::GetVelmarNormalAngle(p1, p2, o, XUNIT_PIXEL, zero, 0.1),
              CrystalloUtil::NOT_DEFINED);
    EXPECT_EQ(Angle(p1, p2, o, -5, XUNIT_MM), CrystalloUtil::NOT_DEFINED);
    EXPECT_EQ(Angle(p1, p2, o, 80, XUNIT_MM, XUNIT_PIXEL, 0), CrystalloUtil::NOT_DEFINED);
}

} // namespace VEXA_UNITY_ID
} // namespace
