// The distance and angle measurements against numpy: the length rule of a
// distance line for every kind of slope, the length a line gets from two
// points and from a typed value, lengths in physical units, the angle of
// two legs, the angle typed into an editor, the label texts byte for byte,
// and the hit tests of an angle.
#include "modules/crystallography/tests/cry_test_util.h"

#include "base/x_unit.h"
#include "overlay/editors/key_action.h"

#include <cmath>
#include <random>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    std::istringstream in(text);
    double v;
    while (in >> v)
        out.push_back(v);
    return out;
}

std::string Join(const std::vector<double>& values)
{
    std::ostringstream out;
    out.precision(17);
    for (double v : values)
        out << v << ' ';
    return out.str();
}

// A distance line between two raw points on an untransformed overlay.
MeaDistanceOverlay Line(LPoint a, LPoint b)
{
    MeaDistanceOverlay line;
    line.SetEdge(0, a);
    line.SetEdge(1, b);
    return line;
}

AngleOverlay Angle(LPoint vertex, LPoint first, LPoint second)
{
    AngleOverlay angle;
    angle.SetEdge(0, vertex);
    angle.SetEdge(1, first);
    angle.SetEdge(2, second);
    return angle;
}

class MeasurementNumbers : public CryTest
{
protected:
    std::string python = NumericPython();
};

TEST_F(MeasurementNumbers, LengthRuleEqualsNumpysForEverySlope)
{
    // What must hold: GetDistance is the whole-pixel rule for dx > dy,
    // dx < dy, dx = dy and a single point, as numpy computes it.
    if (python.empty()) GTEST_SKIP() << "no numpy";
    std::mt19937 random(95);
    std::uniform_int_distribution<int> coord(-500, 500);
    std::vector<double> points;
    std::vector<double> ours;
    auto add = [&](LPoint a, LPoint b) {
        points.insert(points.end(), {double(a.X()), double(a.Y()), double(b.X()), double(b.Y())});
        ours.push_back(Line(a, b).GetDistance());
    };
    for (int i = 0; i < 200; ++i)
        add(LPoint(coord(random), coord(random)), LPoint(coord(random), coord(random)));
    for (int d : {1, 7, 250}) {
        add(LPoint(10, 10), LPoint(10 + d, 10 + d)); // dx = dy
        add(LPoint(10, 10), LPoint(10 - d, 10));     // horizontal
        add(LPoint(10, 10), LPoint(10, 10 + d));     // vertical
    }
    add(LPoint(3, 4), LPoint(3, 4)); // one point
    const std::string script = R"(
import sys, numpy as np
p = np.array(sys.argv[1].split(), dtype=float).reshape(-1, 4)
dx = np.abs(p[:, 2] - p[:, 0]); dy = np.abs(p[:, 3] - p[:, 1])
with np.errstate(divide='ignore', invalid='ignore'):
    a = np.sqrt((dy / dx + dy) ** 2 + (dx + 1) ** 2)
    b = np.sqrt((dy + 1) ** 2 + (dx / dy + dx) ** 2)
c = np.sqrt((dx + 1) ** 2 + (dy + 1) ** 2)
r = np.where(dx > dy, a, np.where(dx < dy, b, np.where(dx > 0, c, 1.0)))
print(' '.join(repr(float(v)) for v in r))
)";
    const std::vector<double> numpy = Numbers(RunPython(python, script, {Join(points)}));
    ASSERT_EQ(numpy.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], numpy[i], 1e-9 * numpy[i]) << "line " << i;
}

TEST_F(MeasurementNumbers, SetDistanceGivesTheLengthBetweenThePoints)
{
    // What must hold: after SetDistance(p, q) the line measures |p - q| as
    // far as whole-pixel ends allow (1 pixel), in numpy's hypot.
    if (python.empty()) GTEST_SKIP() << "no numpy";
    std::mt19937 random(4005);
    std::uniform_real_distribution<double> coord(0, 1000);
    std::vector<double> points, ours;
    for (int i = 0; i < 200; ++i) {
        const DPoint p(coord(random), coord(random)), q(coord(random), coord(random));
        MeaDistanceOverlay line;
        line.SetDistance(p, q);
        points.insert(points.end(), {p.X(), p.Y(), q.X(), q.Y()});
        ours.push_back(line.GetDistance());
    }
    const std::string script = R"(
import sys, numpy as np
p = np.array(sys.argv[1].split(), dtype=float).reshape(-1, 4)
print(' '.join(repr(float(v)) for v in np.hypot(p[:, 2] - p[:, 0], p[:, 3] - p[:, 1])))
)";
    const std::vector<double> numpy = Numbers(RunPython(python, script, {Join(points)}));
    ASSERT_EQ(numpy.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], numpy[i], 1.0) << "line " << i;
}

TEST_F(MeasurementNumbers, LengthsInUnitsAreNumpysLengthTimesPixelSizeAndFactor)
{
    // What must hold: the editor's length in mm, µm, inch and Å is the
    // pixel length times the pixel size times the unit's factor, and 200
    // pixels at 0.05 mm read 10 mm with two decimals in the edit panel.
    if (python.empty()) GTEST_SKIP() << "no numpy";
    XData* data = Open(400, 300, 0.05);
    ASSERT_NEAR(Output(data).GetPixelSize(), 0.05, 1e-9) << "the TIFF's resolution is read";
    auto line = std::make_shared<MeaDistanceOverlay>(Line(LPoint(10, 20), LPoint(209, 20)));
    ASSERT_DOUBLE_EQ(line->GetDistance(), 200.0);
    MeaDistanceOverlayEditor editor(Output(data), line);
    const short units[] = {XUNIT_MM, XUNIT_UM, XUNIT_INCH, XUNIT_ANGSTROM};
    std::vector<double> ours;
    for (short unit : units) {
        editor.SetUnit(unit);
        ours.push_back(editor.GetDistanceValue());
    }
    const std::string script = R"(
import numpy as np
length = np.hypot(199.0, 0.0) + 1.0
factors = np.array([1.0, 1000.0, 1 / 25.4, 1e7])
print(' '.join(repr(float(v)) for v in length * 0.05 * factors))
)";
    const std::vector<double> numpy = Numbers(RunPython(python, script));
    ASSERT_EQ(numpy.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], numpy[i], 1e-9 * numpy[i]) << "unit " << units[i];
    line->SetUnit(XUNIT_MM);
    EXPECT_EQ(line->GetText(Output(data), line->GetDistance()).StdString(), "10 mm");
}

TEST_F(MeasurementNumbers, TypedLengthKeepsMidpointAndDirectionWithinOneKeyAction)
{
    // What must hold: a typed length keeps the line's midpoint and
    // direction; values typed within one 250 ms key action share them; a
    // line of one point becomes horizontal (vertical on a swapped output).
    XData* data = Open(400, 300);
    auto line = std::make_shared<MeaDistanceOverlay>(Line(LPoint(100, 100), LPoint(160, 180)));
    MeaDistanceOverlayEditor editor(Output(data), line);
    const auto* work = dynamic_cast<const MeaDistanceOverlay*>(editor.GetWorkingCopy().get());
    ASSERT_TRUE(work);
    ASSERT_EQ(editor.SetDistanceValue(5), 1);
    ASSERT_TRUE(editor.GetCurrentKeyAction()) << "a key action runs";
    EXPECT_DOUBLE_EQ(editor.GetMidpoint().X(), 130);
    EXPECT_DOUBLE_EQ(editor.GetMidpoint().Y(), 140);
    EXPECT_NEAR(editor.GetDirection().Length(), 0.5, 1e-12);
    ASSERT_EQ(editor.SetDistanceValue(61), 1);
    EXPECT_DOUBLE_EQ(editor.GetMidpoint().X(), 130) << "the second value keeps the midpoint";
    EXPECT_NEAR(work->GetDistance(), 61, 1.0);
    const DPoint mid = (DPoint(work->GetEdge(0)) + DPoint(work->GetEdge(1))) / 2.0;
    EXPECT_NEAR(mid.X(), 130, 1.0);
    EXPECT_NEAR(mid.Y(), 140, 1.0);
    const DPoint d = DPoint(work->GetEdge(1)) - DPoint(work->GetEdge(0));
    EXPECT_NEAR(std::atan2(d.Y(), d.X()), std::atan2(80.0, 60.0), 0.03);

    auto dot = std::make_shared<MeaDistanceOverlay>(Line(LPoint(50, 60), LPoint(50, 60)));
    MeaDistanceOverlayEditor dotEditor(Output(data), dot);
    ASSERT_EQ(dotEditor.SetDistanceValue(10), 1);
    const auto* made = dynamic_cast<const MeaDistanceOverlay*>(dotEditor.GetWorkingCopy().get());
    EXPECT_EQ(made->GetEdge(0).Y(), made->GetEdge(1).Y()) << "horizontal";
    EXPECT_NEAR(made->GetDistance(), 10, 1e-9);
    EXPECT_NEAR((DPoint(made->GetEdge(0)) + DPoint(made->GetEdge(1))).X() / 2, 50, 1.0);
}

TEST_F(MeasurementNumbers, TypesOfTheDistanceOverlays)
{
    // What must hold: the families and types each line answers, and the
    // origin line's suppressed text.
    const MeaDistanceOverlay distance;
    const OriginSetterDistanceOverlay origin;
    EXPECT_TRUE(distance.IsA(1501));
    EXPECT_TRUE(distance.IsA(1500));
    EXPECT_FALSE(distance.IsA(1504));
    EXPECT_TRUE(origin.IsA(1504));
    EXPECT_TRUE(origin.IsA(1501));
    EXPECT_TRUE(origin.IsA(1500));
    EXPECT_EQ(origin.GetType(), 1504);
    EXPECT_TRUE(origin.GetDistanceOptions() & 0x40000);
    EXPECT_FALSE(distance.GetDistanceOptions() & 0x40000);
    EXPECT_TRUE(std::dynamic_pointer_cast<OriginSetterDistanceOverlay>(origin.clone(false)));
    EXPECT_EQ(distance.GetNumber(), -32000);
    EXPECT_EQ(distance.GetUnit(), 1);
}

TEST_F(MeasurementNumbers, AnglesEqualNumpysAtan2Difference)
{
    // What must hold: the angle of random legs is numpy's atan2 difference
    // folded into [0, 2 pi), in degrees and in radians.
    if (python.empty()) GTEST_SKIP() << "no numpy";
    std::mt19937 random(1502);
    std::uniform_int_distribution<int> coord(-300, 300);
    std::vector<double> points, degrees, radians;
    for (int i = 0; i < 200; ++i) {
        const LPoint v(coord(random), coord(random)), a(coord(random), coord(random)),
            b(coord(random), coord(random));
        if (a == v || b == v) continue;
        AngleOverlay angle = Angle(v, a, b);
        degrees.push_back(angle.GetAngle());
        angle.SetUnit(XUNIT_RADIAN);
        radians.push_back(angle.GetAngle());
        points.insert(points.end(), {double(v.X()), double(v.Y()), double(a.X()), double(a.Y()),
                                     double(b.X()), double(b.Y())});
    }
    const std::string script = R"(
import sys, numpy as np
p = np.array(sys.argv[1].split(), dtype=float).reshape(-1, 6)
a = np.arctan2(p[:, 3] - p[:, 1], p[:, 2] - p[:, 0]) - np.arctan2(p[:, 5] - p[:, 1], p[:, 4] - p[:, 0])
a = np.where(a < 0, a + 2 * np.pi, a)
print(' '.join(repr(float(v)) for v in a))
)";
    const std::vector<double> numpy = Numbers(RunPython(python, script, {Join(points)}));
    ASSERT_EQ(numpy.size(), radians.size());
    for (size_t i = 0; i < numpy.size(); ++i) {
        EXPECT_NEAR(radians[i], numpy[i], 1e-12) << "angle " << i;
        EXPECT_NEAR(degrees[i], numpy[i] * 180 / M_PI, 1e-10) << "angle " << i;
        EXPECT_GE(radians[i], 0);
        EXPECT_LT(radians[i], 2 * M_PI);
    }
}

TEST_F(MeasurementNumbers, RightAnglesTextsAndTheUndefinedAngle)
{
    // What must hold: legs (10, 0) and (0, -10) make 90.00 degrees and
    // 1.5708 radians, the exchanged legs 270.00 degrees; the label bytes
    // hold the degree sign 0xB0; without a second leg the angle is not
    // defined; only units 8 and 9 are taken.
    AngleOverlay angle = Angle(LPoint(50, 50), LPoint(60, 50), LPoint(50, 40));
    EXPECT_DOUBLE_EQ(angle.GetAngle(), 90.0);
    EXPECT_EQ(angle.GetText(angle.GetAngle() * M_PI / 180).StdString(), "90.00 \xB0");
    angle.SetUnit(XUNIT_RADIAN);
    EXPECT_EQ(angle.GetText(angle.GetAngle()).StdString(), "1.5708");
    angle.SetUnit(XUNIT_ANGSTROM);
    EXPECT_EQ(angle.GetUnit(), XUNIT_RADIAN) << "unit 7 is not an angle unit";
    AngleOverlay exchanged = Angle(LPoint(50, 50), LPoint(50, 40), LPoint(60, 50));
    EXPECT_DOUBLE_EQ(exchanged.GetAngle(), 270.0);
    EXPECT_EQ(exchanged.GetText(exchanged.GetAngle() * M_PI / 180).StdString(), "270.00 \xB0");

    AngleOverlay open;
    open.SetEdge(0, LPoint(10, 10));
    open.SetEdge(1, LPoint(30, 10));
    EXPECT_FALSE(open.IsSecondLegSet());
    EXPECT_EQ(open.GetAngle(), AngleOverlay::NOT_DEFINED);
    EXPECT_EQ(open.GetEdge(2), LPoint(10, 10)) << "the second leg's end lies on the vertex";
}

TEST_F(MeasurementNumbers, SetAngleTurnsTheSecondLeg)
{
    // What must hold: 45 degrees on a first leg (100, 0) put the second
    // leg's end at (+71, -71) from the vertex; a zero first leg takes the
    // second leg's direction or (1, 0).
    AngleOverlay angle = Angle(LPoint(200, 200), LPoint(300, 200), LPoint(200, 300));
    angle.SetAngle(45);
    EXPECT_EQ(angle.GetEdge(2), LPoint(271, 129));
    EXPECT_NEAR(angle.GetAngle(), 45.0, 0.5);
    angle.SetUnit(XUNIT_RADIAN);
    angle.SetAngle(M_PI / 2);
    EXPECT_EQ(angle.GetEdge(2), LPoint(200, 100));

    AngleOverlay zero = Angle(LPoint(0, 0), LPoint(0, 0), LPoint(0, 0));
    zero.SetAngle(90);
    EXPECT_EQ(zero.GetEdge(1), LPoint(1, 0));
    EXPECT_EQ(zero.GetEdge(2), LPoint(0, -1));
}

TEST_F(MeasurementNumbers, AngleHitTests)
{
    // What must hold: a point near either leg hits; a zero first leg is
    // tested only at its end; rectangles hit through the legs' segments.
    const AngleOverlay angle = Angle(LPoint(100, 100), LPoint(200, 100), LPoint(100, 0));
    const SV::T_SIZE<int32_t> tolerance(3, 3);
    struct Case
    {
        LPoint at;
        bool hit;
    } cases[] = {{{150, 101}, true},
                 {{101, 50}, true},
                 {{150, 110}, false},
                 {{150, 50}, false},
                 {{300, 100}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(angle.IsHit(c.at, tolerance), c.hit) << c.at.X() << "," << c.at.Y();
    EXPECT_TRUE(angle.IsHit(LRect(140, 95, 160, 105)));
    EXPECT_TRUE(angle.IsHit(LRect(95, 40, 105, 60)));
    EXPECT_FALSE(angle.IsHit(LRect(140, 40, 160, 60)));

    const AngleOverlay stub = Angle(LPoint(100, 100), LPoint(100, 100), LPoint(100, 0));
    EXPECT_TRUE(stub.IsHit(LPoint(101, 100), tolerance));
    EXPECT_FALSE(stub.IsHit(LPoint(101, 50), tolerance)) << "the second leg is not tested";
}

TEST_F(MeasurementNumbers, TypedAngleInTheEditor)
{
    // What must hold: an angle typed into the editor turns the working
    // copy's second leg within one key action, and the editor's unit
    // follows 8 and 9 only.
    XData* data = Open(400, 300);
    auto angle =
        std::make_shared<AngleOverlay>(Angle(LPoint(100, 150), LPoint(200, 150), LPoint(100, 50)));
    AngleOverlayEditor editor(Output(data), angle);
    ASSERT_EQ(editor.SetAngleValue(30), 1);
    EXPECT_TRUE(editor.GetCurrentKeyAction());
    EXPECT_NEAR(editor.GetAngleValue(), 30, 0.5);
    EXPECT_DOUBLE_EQ(angle->GetAngle(), 90) << "the list's overlay is not edited";
    editor.SetUnit(XUNIT_RADIAN);
    EXPECT_NEAR(editor.GetAngleValue(), M_PI / 6, 0.01);
    editor.SetUnit(XUNIT_MM);
    EXPECT_NEAR(editor.GetAngleValue(), M_PI / 6, 0.01) << "a length unit is refused";
}

} // namespace VEXA_UNITY_ID
} // namespace
