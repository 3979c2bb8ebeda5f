/*
 * Checks the transformation classes and DDirection in memory, without a loader. Objects are built
 * from text or directly, applied to points, rectangles and affine forms, and inverted, with
 * results given as worked numbers. The orientation codes are also compared with LinXForm, so the
 * two tables must be changed together.
 */
#include "base/geometry/d_direction.h"
#include "base/geometry/transformation.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using LPoint = SV::T_POINT<int32_t>;

TEST(RTransformation, FactoryFromText)
{
    std::unique_ptr<RTransformation> t(RTransformation::Create("ROffsetTrafo 10 -5"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetType(), RTransformation::OFFSET);
    EXPECT_EQ(static_cast<ROffsetTrafo&>(*t).GetOffset(), LPoint(10, -5));
    EXPECT_FALSE(RTransformation::Create("Nothing 1 2"));
    EXPECT_FALSE(RTransformation::Create(""));

    LinXForm scale;
    scale.ScaleBy(2, 2, false, false);
    const RLinXFormTrafo affine(scale);
    // The 16 is the type value, not a coefficient. SetParam skips it together with the class name
    // and hands the rest to LinXForm.
    EXPECT_STREQ(affine.GetParam().GetStr(), "RLinXFormTrafo 16 2 0 0 0 2 0 0 0 ");
    std::unique_ptr<RTransformation> back(RTransformation::Create(affine.GetParam()));
    ASSERT_TRUE(back);
    DPoint p(1, 1);
    back->Transform(p);
    EXPECT_EQ(p, DPoint(2, 2));
    back->TransformInvers(p);
    EXPECT_EQ(p, DPoint(1, 1));

    // Every kind rebuilds itself from its own text.
    const ROffsetTrafo off(LPoint(-3, 70000));
    const ROrientationTrafo orient(5);
    const RUnityTrafo unity;
    EXPECT_STREQ(off.GetParam().GetStr(), "ROffsetTrafo -3 70000 ");
    EXPECT_STREQ(orient.GetParam().GetStr(), "ROrientationTrafo 5");
    EXPECT_STREQ(unity.GetParam().GetStr(), "RUnityTrafo 32");
    for (const RTransformation* k :
         {static_cast<const RTransformation*>(&off), static_cast<const RTransformation*>(&orient),
          static_cast<const RTransformation*>(&unity),
          static_cast<const RTransformation*>(&affine)}) {
        std::unique_ptr<RTransformation> c(RTransformation::Create(k->GetParam()));
        ASSERT_TRUE(c) << k->Name().GetStr();
        EXPECT_EQ(c->GetType(), k->GetType());
        EXPECT_EQ(c->GetParam(), k->GetParam());
    }
}

TEST(RTransformation, SetParamChecksTheClassName)
{
    ROffsetTrafo off(LPoint(1, 2));
    // The first word must be the object's own class name. Without that check the 3 would be read
    // as part of an offset.
    off.SetParam("ROrientationTrafo 3");
    EXPECT_EQ(off.GetOffset(), LPoint(1, 2));
    ROrientationTrafo o(4);
    o.SetParam("ROffsetTrafo 1 1");
    EXPECT_EQ(o.GetRotOp(), 4);
    RUnityTrafo u;
    u.SetParam("RUnityTrafo 99");
    EXPECT_EQ(u.GetType(), RTransformation::UNITY);
}

TEST(RTransformation, OrientationMapsAndInverts)
{
    ROrientationTrafo t(2);
    LPoint p(3, 4);
    t.Transform(p);
    // Code 2 sets x to -y and y to the old x, so (3, 4) becomes (-4, 3). Code 6 takes it back,
    // which is why Invert turns 2 into 6.
    EXPECT_EQ(p, LPoint(-4, 3));
    t.TransformInvers(p);
    EXPECT_EQ(p, LPoint(3, 4));
    t.Invert();
    EXPECT_EQ(t.GetRotOp(), 6);

    // Each code against the affine orientation table; the inverse returns the point.
    for (short code = 0; code < 8; ++code) {
        const ROrientationTrafo o(code);
        const LinXForm l(code, DSize(1, 1)); // extent 1: no translation
        DPoint d(3, -7);
        o.Transform(d);
        EXPECT_EQ(d, l.TranslateDouble(DPoint(3, -7))) << code;
        o.TransformInvers(d);
        EXPECT_EQ(d, DPoint(3, -7)) << code;
    }
    // Code 3 exchanges the coordinates and negates both, which undoes itself: (x, y) to (-y, -x)
    // and back to (x, y).
    ROrientationTrafo three(3);
    three.Invert();
    EXPECT_EQ(three.GetRotOp(), 3);

    EXPECT_EQ(
        ROrientationTrafo::OffsetMakeFromSizeAndRotop(SV::T_SIZE<short>(100, 50), 4).GetOffset(),
        LPoint(-100, -50));
    // Code 1 negates y, so a box 50 high has to be moved by -50 beforehand to end up at positive
    // coordinates again.
    EXPECT_EQ(ROrientationTrafo(1).OffsetMakeFromSize(SV::T_SIZE<short>(100, 50)).GetOffset(),
              LPoint(0, -50));
    // A code outside the table moves nothing, in line with Orient, which leaves the point alone
    // for such a code.
    EXPECT_EQ(ROrientationTrafo(9).OffsetMakeFromSize(SV::T_SIZE<short>(100, 50)).GetOffset(),
              LPoint(0, 0));
}

TEST(RTransformation, RectanglesWrapTo16BitsAndStayUnjustified)
{
    SV::T_RECTANGLE<int32_t> r(0, 0, 10, 10);
    ROrientationTrafo(5).TransformR(r);
    // Code 5 negates x only. The corners are mapped one by one and not sorted afterwards, so right
    // ends up below left.
    EXPECT_EQ(r, SV::T_RECTANGLE<int32_t>(0, 0, -10, 10));
    SV::T_RECTANGLE<int32_t> big(0, 0, 40000, 5);
    ROffsetTrafo(LPoint(0, 0)).TransformR(big);
    // 40000 is beyond the signed 16-bit range and wraps to -25536, even though the offset is zero.
    EXPECT_EQ(big.Right(), 40000 - 65536);
    SV::T_RECTANGLE<int32_t> e(3, 4, SV::T_RECTANGLE<int32_t>::EMPTY, 9);
    ROffsetTrafo(LPoint(1, 1)).TransformInversR(e);
    // The empty right edge is replaced by the left one before mapping, so both become 3 - 1 = 2.
    // The bottom is set and simply goes from 9 to 8.
    EXPECT_EQ(e, SV::T_RECTANGLE<int32_t>(2, 3, 2, 8));
}

TEST(RTransformation, ComposeIntoAffineAndInvert)
{
    LinXForm f;
    ROffsetTrafo(LPoint(3, -2)).Transform(f);
    EXPECT_EQ(f.TranslateDouble(DPoint(1, 1)), DPoint(4, -1));
    LinXForm s;
    s.ScaleBy(2, 3, false, false);
    // The new map is applied after what f already does: (1, 1) is first shifted to (4, -1) and
    // then scaled to (8, -3). The other order would give (5, 1).
    RLinXFormTrafo(s).Transform(f);
    EXPECT_EQ(f.TranslateDouble(DPoint(1, 1)), DPoint(8, -3));

    ROffsetTrafo o(LPoint(5, 6));
    o.Invert();
    EXPECT_EQ(o.GetOffset(), LPoint(-5, -6));

    RLinXFormTrafo a(LinXForm(2, 0, 1, 0, 4, 0));
    // The form maps x to 2x + 1 and y to 4y, so its inverse takes (3, 8) to ((3 - 1) / 2, 8 / 4) =
    // (1, 2).
    a.Invert();
    DPoint p(3, 8);
    a.Transform(p);
    EXPECT_EQ(p, DPoint(1, 2));

    std::unique_ptr<RTransformation> c(a.Clone());
    EXPECT_TRUE(static_cast<RLinXFormTrafo&>(*c) == a);

    std::vector<DPoint> v = {{0, 0}, {1, 2}};
    Transform(v, ROffsetTrafo(LPoint(1, 1)));
    EXPECT_EQ(v[1], DPoint(2, 3));
    TransformInvers(v, ROffsetTrafo(LPoint(1, 1)));
    EXPECT_EQ(v[1], DPoint(1, 2));
}

TEST(DDirection, CodesFollowTheVector)
{
    EXPECT_EQ(DPoint(DDirection(DIR_VERTICAL)), DPoint(0, 1));
    // An axis code stays an axis code.
    DDirection v(DIR_VERTICAL);
    // A quarter turn takes (0, 1) to (-1, 0). The code becomes the horizontal axis and not
    // DIR_LEFT, although the vector points left.
    v.Perpendiculate();
    EXPECT_EQ(DIRECTION(v), DIR_HORIZONTAL);
    EXPECT_EQ(DPoint(v), DPoint(-1, 0));
    const DDirection n = -DDirection(DIR_VERTICAL);
    EXPECT_EQ(DIRECTION(n), DIR_DOWN) << "negation starts from code 0";
    EXPECT_TRUE(DDirection(DIR_LEFT).Is(DIR_HORIZONTAL));
    EXPECT_FALSE(DDirection(DIR_LEFT).Is(DIR_UP));
    EXPECT_EQ(DIRECTION(DDirection(DPoint(0, -3))), DIR_DOWN);
    // The product of two directions is the scalar product: 1 * 3 + 2 * 4 = 11.
    EXPECT_EQ(DDirection(DPoint(1, 2)) * DDirection(DPoint(3, 4)), 11);
    // A number outside the named directions is kept as the code, but its vector is zero.
    DDirection odd(DIRECTION(5));
    EXPECT_EQ(DIRECTION(odd), 5);
    EXPECT_EQ(DPoint(odd), DPoint(0, 0));

    DDirection t(DPoint(0.6, 0));
    ROrientationTrafo quarter(2);
    t.Transform(quarter);
    EXPECT_EQ(DPoint(t), DPoint(0, 1)) << "vector rounded to (1, 0), then turned";
    EXPECT_EQ(DIRECTION(t), DIR_UP);
    t.TransformInvers(quarter);
    EXPECT_EQ(DIRECTION(t), DIR_RIGHT);
}

} // namespace
