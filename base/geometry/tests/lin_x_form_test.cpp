/*
 * Checks an affine map with x' = m0·x + m1·y + m2 and y' = m3·x + m4·y + m5, plus one flag per
 * axis that reduces the axis to its translation. The tests build maps from numbers, text, points
 * and orientation codes, change them by scaling, rotating, moving and composing, and then look at
 * where points land. The order of such changes matters, since each one acts on the result of the
 * map so far. Integer targets add rounding and saturation on top.
 */
#include "base/geometry/lin_x_form.h"

#include "base/geometry/tests/geometry_test_util.h"
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

using geomtest::ExpectNear;

TEST(LinXForm, TextFormRoundTrip)
{
    // The text holds the six matrix values and then the x and y flags, each followed by a space.
    EXPECT_STREQ(LinXForm().GetParam().GetStr(), "1 0 0 0 1 0 0 0 ");
    // All six values differ from the identity, so any value that SetParam left alone would break
    // the comparison.
    LinXForm l(2, 3, 4, 5, 6, 7);
    l.SetParam(LinXForm().GetParam());
    EXPECT_EQ(l, LinXForm());
    l.SetParam("2 0 5");
    EXPECT_EQ(l, LinXForm(2, 0, 5, 0, 0, 0)) << "missing tokens read as 0";
    LinXForm s(1.0 / 3, -2e-9, 1e12, 0, 7, -0.25);
    s.ScaleBy(1, 2, true, false);
    LinXForm back;
    back.SetParam(s.GetParam());
    EXPECT_TRUE(back.BXZero());
    EXPECT_FALSE(back.BYZero());
    // The tolerance follows the size of each value, because the matrix holds both 1e12 and -2e-9.
    // For a value of 0 the tolerance is 0 too, so it must come back exactly.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(back.GetMatrix()[i], s.GetMatrix()[i], std::fabs(s.GetMatrix()[i]) * 1e-11);
}

TEST(LinXForm, IntegerMappingRoundsHalfAwayFromZero)
{
    const LinXForm t(DPoint(2.5, -2.5));
    EXPECT_EQ(t.Translate(SV::T_POINT<int32_t>(0, 0)), SV::T_POINT<int32_t>(3, -3));
    EXPECT_EQ(LinXForm(DPoint(-0.4, 0.4)).Translate(DPoint(0, 0)), SV::T_POINT<int32_t>(0, 0));
    SV::T_POINT<int32_t> p(1, 1);
    // Rounding applies to the mapped coordinate, not to the offset: 1 + 0.5 = 1.5 gives 2 and 1 -
    // 1.5 = -0.5 gives -1.
    LinXForm(DPoint(0.5, -1.5)).TranslateInPlace(p);
    EXPECT_EQ(p, SV::T_POINT<int32_t>(2, -1));
    EXPECT_EQ(LinXForm(1e20, 0, 0, 0, -1e20, 0).Translate(DPoint(1, 1)),
              SV::T_POINT<int32_t>(INT32_MAX, INT32_MIN))
        << "results beyond 32 bits saturate";
}

TEST(LinXForm, ZeroFlagsCollapseAnAxis)
{
    LinXForm l(2, 3, 7, 1, 1, 1);
    // Factors of 1 leave the matrix alone, so this call only sets the x flag. From then on x' is
    // m2 = 7 for any point, while y' is still 100 - 5 + 1 = 96.
    l.ScaleBy(1, 1, true, false);
    EXPECT_TRUE(l.BXZero());
    EXPECT_EQ(l.TranslateDouble(DPoint(100, -5)).X(), 7);
    EXPECT_EQ(l.TranslateDouble(DPoint(100, -5)).Y(), 96);
    l.ScaleBy(1, 2, false, false);
    EXPECT_TRUE(l.BXZero()) << "an x factor of 1 keeps the x flag";
    LinXForm m;
    m.ScaleBy(1, 1, false, true);
    m.ScaleBy(1, 2, false, false);
    EXPECT_FALSE(m.BYZero()) << "a y factor other than 1 takes the given y flag";

    LinXForm a(1, 0, 0, 0, 1, 0), b(1, 0, 0, 0, 1, 0);
    a.ScaleBy(1, 1, true, false);
    b.ScaleBy(1, 1, true, false);
    EXPECT_EQ(a, b);
}

TEST(LinXForm, InverseAndComposition)
{
    LinXForm f(2, 1, 3, -1, 4, 5);
    f.RotateBy(0.3);
    const LinXForm inv = f.Invers();
    LinXForm both = f;
    // The map is followed by its inverse, so each point has to return to itself.
    both ^= inv;
    for (const DPoint& p : {DPoint(0, 0), DPoint(1.5, -7), DPoint(1e3, 2e3)})
        ExpectNear(both.TranslateDouble(p), p, 1e-9);
    LinXForm g = f;
    g.Invert();
    EXPECT_EQ(g, inv);

    LinXForm flagged(2, 0, 0, 0, 3, 0);
    flagged.ScaleBy(1, 1, true, false);
    LinXForm zeroed = flagged;
    // With a flag set the two inversions differ: Invert clears all six matrix values and keeps the
    // flag, whereas Invers computes the true inverse, 1/2 and 1/3, and keeps the flag as well.
    zeroed.Invert();
    EXPECT_EQ(zeroed.GetParam(), SV::String("0 0 0 0 0 0 1 0 "));
    const LinXForm real = flagged.Invers();
    EXPECT_DOUBLE_EQ(real.GetMatrix()[0], 0.5);
    EXPECT_DOUBLE_EQ(real.GetMatrix()[4], 1.0 / 3);
    EXPECT_TRUE(real.BXZero());
    // The determinant is 1 * 4 - 2 * 2 = 0; the result is the all-zero map, with no error
    // reported.
    const LinXForm singular = LinXForm(1, 2, 3, 2, 4, 6).Invers();
    EXPECT_EQ(singular, LinXForm(0, 0, 0, 0, 0, 0));

    // Translation by (1, 0) followed by scaling by 2.
    LinXForm a(DPoint(1, 0));
    LinXForm b;
    b.ScaleBy(2, 2, false, false);
    // The right operand acts second: (0, 0) moves to (1, 0) and is then scaled to (2, 0). The
    // other order would give (1, 0).
    a ^= b;
    ExpectNear(a.TranslateDouble(DPoint(0, 0)), DPoint(2, 0));

    LinXForm r;
    r.RotateBy(3.141592653589793 / 2);
    ExpectNear(r.TranslateDouble(DPoint(1, 0)), DPoint(0, 1));
    // The move is added after the rotation: (1, 0) turns to (0, 1) and moves to (1, 3).
    r.MoveBy(1, 2);
    ExpectNear(r.TranslateDouble(DPoint(1, 0)), DPoint(1, 3));
}

TEST(LinXForm, ThreePointAndSixPointConstruction)
{
    // The three arguments are the images of (0, 0), (1, 0) and (0, 1), in that order.
    const LinXForm t(DPoint(1, 2), DPoint(3, 2), DPoint(1, 5));
    ExpectNear(t.TranslateDouble(DPoint(0, 0)), DPoint(1, 2));
    ExpectNear(t.TranslateDouble(DPoint(1, 0)), DPoint(3, 2));
    ExpectNear(t.TranslateDouble(DPoint(0, 1)), DPoint(1, 5));

    const DPoint s1(0, 0), s2(10, 0), s3(0, 10);
    const LinXForm want(0.5, -2, 7, 1.5, 0.25, -3);
    // Arguments alternate between a source point and its image. The three source points must not
    // be collinear, or they would not determine the map.
    const LinXForm got = LinXForm::CreateFrom6DPoints(
        s1, want.TranslateDouble(s1), s2, want.TranslateDouble(s2), s3, want.TranslateDouble(s3));
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got.GetMatrix()[i], want.GetMatrix()[i], 1e-12) << i;
    // Every image is twice its source point, so the map is a scaling by 2.
    const LinXForm fromInt = LinXForm::CreateFrom6LPoints(
        SV::T_POINT<int32_t>(1, 1), SV::T_POINT<int32_t>(2, 2), SV::T_POINT<int32_t>(3, 1),
        SV::T_POINT<int32_t>(6, 2), SV::T_POINT<int32_t>(1, 4), SV::T_POINT<int32_t>(2, 8));
    ExpectNear(fromInt.TranslateDouble(DPoint(2, 2)), DPoint(4, 4));
}

TEST(LinXForm, OrientationCodes)
{
    // Image of (x, y) without translation, per code.
    const int images[8][2][2] = {
        {{1, 0}, {0, 1}},   {{1, 0}, {0, -1}}, {{0, -1}, {1, 0}}, {{0, -1}, {-1, 0}},
        {{-1, 0}, {0, -1}}, {{-1, 0}, {0, 1}}, {{0, 1}, {-1, 0}}, {{0, 1}, {1, 0}},
    };
    // The size is that of the target. The largest coordinates are 99 and 49, one less than the
    // extent, as for pixel positions.
    const DSize size(100, 50);
    for (short code = 0; code < 8; ++code) {
        const LinXForm l(code, size);
        const double* m = l.GetMatrix();
        EXPECT_EQ(m[0], images[code][0][0]) << code;
        EXPECT_EQ(m[1], images[code][0][1]) << code;
        EXPECT_EQ(m[3], images[code][1][0]) << code;
        EXPECT_EQ(m[4], images[code][1][1]) << code;
        // The source corners map onto the corners of the 100 × 50 target.
        const bool exchanged = code == 2 || code == 3 || code == 6 || code == 7;
        // Codes that swap the axes need a source of 50 × 100 to fill the 100 × 50 target.
        const double sw = exchanged ? 50 : 100, sh = exchanged ? 100 : 50;
        // A set ignores which source corner lands where; the matrix checks above already settle
        // that. Two corners falling together would leave fewer than four entries.
        std::set<std::pair<double, double>> corners;
        for (const DPoint& c :
             {DPoint(0, 0), DPoint(sw - 1, 0), DPoint(0, sh - 1), DPoint(sw - 1, sh - 1)}) {
            const DPoint q = l.TranslateDouble(c);
            corners.insert({q.X(), q.Y()});
        }
        EXPECT_EQ(corners,
                  (std::set<std::pair<double, double>>{{0, 0}, {99, 0}, {0, 49}, {99, 49}}))
            << code;
        EXPECT_EQ(LinXForm().TranslateRotOp(code), code);
        // Code 1 is a mirroring, so combining it with another code reverses the sequence: 0 gives
        // 1, 1 gives 0 and 2 gives 7.
        EXPECT_EQ(LinXForm(1, size).TranslateRotOp(code), (9 - code) % 8);
    }
    const LinXForm q(2, size);
    ExpectNear(q.TranslateDouble(DPoint(0, 0)), DPoint(99, 0));
    // Code 2 maps x' = 99 - y and y' = x, so (10, 20) goes to (79, 10).
    ExpectNear(q.TranslateDouble(DPoint(10, 20)), DPoint(79, 10));
    EXPECT_EQ(LinXForm(9, size), LinXForm()) << "an unknown code gives the identity";
    EXPECT_EQ(LinXForm(-1, size), LinXForm());
}

TEST(LinXForm, RectanglesAndVectors)
{
    // With right and bottom EMPTY the rectangle is mapped as the single point (5, 6), and the
    // result is a rectangle with both corners at (6, 7).
    SV::T_RECTANGLE<int32_t> r(5, 6, SV::T_RECTANGLE<int32_t>::EMPTY,
                               SV::T_RECTANGLE<int32_t>::EMPTY);
    LinXForm(DPoint(1, 1)).Translate(r);
    EXPECT_EQ(r, SV::T_RECTANGLE<int32_t>(6, 7, 6, 7));
    SV::T_RECTANGLE<int32_t> s(0, 0, 10, 5);
    LinXForm mirror(-1, 0, 0, 0, 1, 0);
    // The edges 0 and 10 map to 0 and -10, which would leave left greater than right.
    mirror.Translate(s);
    EXPECT_EQ(s, SV::T_RECTANGLE<int32_t>(-10, 0, 0, 5)) << "justified after mapping";

    std::vector<DPoint> v = {{1, 1}, {2, 3}};
    LinXForm(DPoint(1, -1)).TranslateInPlace(v);
    EXPECT_EQ(v[1], DPoint(3, 2));
    std::vector<SV::T_POINT<int32_t>> w = {{1, 1}};
    LinXForm(0.5, 0, 0, 0, 0.5, 0).TranslateInPlace(w);
    EXPECT_EQ(w[0], SV::T_POINT<int32_t>(1, 1));
}

} // namespace
