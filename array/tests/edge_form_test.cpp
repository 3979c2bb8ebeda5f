// Four-corner outlines: the bilinear mapping against numpy on random
// convex quadrilaterals, the corner classification, normalising and growing
// corner sets, and the outline overlay base.
#include "array/display/edge_form.h"
#include "array/display/edge_overlay.h"
#include "array/tests/array_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

TEST(EdgeForm, MapsLikeTheBilinearFormulaOfNumpy)
{
    // On seeded random convex quadrilaterals (near rectangles, strongly
    // sheared parallelograms and narrow trapezoids) every point more than
    // a pixel inside the source maps onto numpy's target point of the same
    // bilinear parameters within 1e-6 pixel.
    const auto rows = Rows(RunScript("bilinear.py", "20240417 60"));
    // A script that fails to run yields too few rows, and the loop below would then pass without
    // having compared anything. With 60 shape rows expected, more than 600 rows means over 540
    // compared points, about nine for a shape.
    ASSERT_GT(rows.size(), 600u) << "python3 with numpy must be installed";
    EdgeForm form;
    int shapes = 0, points = 0;
    double worst = 0;
    for (const auto& row : rows) {
        // A "Q" row opens a shape: fields 1 to 8 hold x and y of the four source corners, fields 9
        // to 16 those of the target. Other rows hold a point in fields 1 and 2 and numpy's result
        // in 3 and 4, and belong to the last "Q" row read.
        if (row[0] == "Q") {
            ASSERT_EQ(row.size(), 17u);
            DPoint s[4], d[4];
            for (int i = 0; i < 4; ++i) {
                s[i] = DPoint(std::stod(row[1 + 2 * i]), std::stod(row[2 + 2 * i]));
                d[i] = DPoint(std::stod(row[9 + 2 * i]), std::stod(row[10 + 2 * i]));
            }
            // InitEdges sets the source corners, Edge then overwrites the target corners in place,
            // and InitForm follows once both sets are complete. The form is reused from shape to
            // shape, so the three steps are repeated for each "Q" row.
            form.InitEdges(s[0], s[1], s[2], s[3]);
            for (int i = 0; i < 4; ++i)
                form.Edge(i) = d[i];
            form.InitForm();
            ASSERT_TRUE(form.IsDeformed());
            ++shapes;
            continue;
        }
        const DPoint p(std::stod(row[1]), std::stod(row[2]));
        const DPoint want(std::stod(row[3]), std::stod(row[4]));
        const DPoint got = form.TranslateDouble(p);
        const double error = (got - want).Length();
        worst = std::max(worst, error);
        ASSERT_LT(error, 1e-6) << "shape " << shapes << " point " << row[1] << "," << row[2];
        ++points;
    }
    EXPECT_EQ(shapes, 60);
    // ASSERT_LT leaves the test at the first bad point, so the property is recorded only in a run
    // where all points stayed below 1e-6.
    RecordProperty("worst_error", std::to_string(worst));
}

TEST(EdgeForm, CornersSidesAndTheAffinePart)
{
    // Corners map onto corners and side points onto sides; without
    // deformation a form is the affine part alone; the affine part comes
    // after the deformation; SetEdge goes back through it.
    EdgeForm form(DPoint(0, 0), DPoint(0, 100), DPoint(100, 100), DPoint(100, 0));
    EXPECT_TRUE(form.IsIdentity());
    EXPECT_EQ(form.Translate(LPoint(37, 58)), LPoint(37, 58));
    const DPoint target[4] = {{10, 5}, {0, 130}, {140, 120}, {120, -10}};
    for (int i = 0; i < 4; ++i)
        form.Edge(i) = target[i];
    form.InitForm();
    EXPECT_FALSE(form.IsIdentity());
    const DPoint corners[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    for (int i = 0; i < 4; ++i) {
        const DPoint m = form.TranslateDouble(corners[i]);
        EXPECT_NEAR(m.X(), target[i].X(), 1e-9) << i;
        EXPECT_NEAR(m.Y(), target[i].Y(), 1e-9) << i;
    }
    // (0, 50) is halfway between corners 0 and 1, whose targets are (10, 5) and (0, 130), so the
    // result is their mean (5, 67.5).
    const DPoint mid = form.TranslateDouble(DPoint(0, 50));
    EXPECT_NEAR(mid.X(), 5, 1e-9) << "the middle of side 0-1 maps to the middle of its target";
    EXPECT_NEAR(mid.Y(), 67.5, 1e-9);

    // The move goes into the affine part. GetEdge includes it, so corner 2 at (140, 120) reads
    // (1140, 2120), while Edge still gives the target corner without it.
    form.MoveBy(1000, 2000);
    EXPECT_EQ(form.GetEdge(2), LPoint(1140, 2120));
    // SetEdge takes moved coordinates and removes the offset before storing: (1150, 2125) less
    // (1000, 2000) gives (150, 125).
    form.SetEdge(2, LPoint(1150, 2125));
    EXPECT_EQ(form.Edge(2), DPoint(150, 125));
    form.SetEdge(4, LPoint(0, 0));
    EXPECT_EQ(form.Edge(0), DPoint(10, 5)) << "other indexes are ignored";
    // A rectangle translates to the bounds of its mapped corners (1010, 2005), (1000, 2130),
    // (1150, 2125) and (1120, 1990), so its left and top come from different corners.
    LRect r(0, 0, 100, 100);
    form.Translate(r);
    EXPECT_EQ(r, LRect(1000, 1990, 1150, 2130));

    // Normalising folds the offset into the corners: corner 0 changes from (10, 5) to (1010,
    // 2005), and a point inside then maps onto itself.
    form.Normalize();
    EXPECT_EQ(form.Edge(0), DPoint(1010, 2005));
    EXPECT_FALSE(form.IsDeformed()) << "normalising makes the target the source";
    EXPECT_EQ(form.Translate(LPoint(1012, 2100)), LPoint(1012, 2100));
}

TEST(EdgeForm, CornerOrientations)
{
    // The rotation operation of four corners, -1 for an irregular set; the
    // test looks at sums and orders only.
    const struct
    {
        LPoint p[4];
        short op;
    } cases[] = {
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0},  {{{0, 10}, {0, 0}, {10, 0}, {10, 10}}, 1},
        {{{10, 0}, {10, 10}, {0, 10}, {0, 0}}, 5},  {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 7},
        {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, -1}, {{{0, 0}, {10, 10}, {0, 10}, {10, 0}}, 0},
        {{{10, 10}, {10, 0}, {0, 0}, {0, 10}}, 4},  {{{10, 0}, {0, 0}, {0, 10}, {10, 10}}, 2},
        {{{10, 10}, {0, 10}, {0, 0}, {10, 0}}, 3},  {{{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetEdgesRotOp(c.p), c.op) << c.p[1].X() << "," << c.p[1].Y();
        if (c.op < 0) continue;
        // The four swapped operations are those where side 0-1 runs along x. In operation 7 it
        // goes from (0, 0) to (10, 0), in operation 0 from (0, 0) to (0, 10).
        EXPECT_EQ(IsSwappedEdges(c.p), c.op == 2 || c.op == 3 || c.op == 6 || c.op == 7);
        LPoint n[4] = {c.p[0], c.p[1], c.p[2], c.p[3]};
        NormalizeEdges(n);
        EXPECT_EQ(GetEdgesRotOp(n), 0) << "normalised from " << c.op;
        DPoint d[4] = {c.p[0], c.p[1], c.p[2], c.p[3]};
        NormalizeEdges(d);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d[i], DPoint(n[i])) << "both forms agree, " << c.op;
    }
    // These are the corners of the table's operation 5 case, so the form has to agree with the
    // free function.
    EdgeForm turned(DPoint(10, 0), DPoint(10, 10), DPoint(0, 10), DPoint(0, 0));
    EXPECT_EQ(turned.GetRotOp(), 5);
}

TEST(EdgeForm, GrowingCorners)
{
    // InflateEdges takes the outer of two corner sets in the orientation's
    // directions and leaves an irregular set alone; lengthening each side.
    LPoint p[4] = {{10, 10}, {10, 20}, {20, 20}, {20, 10}};
    // Corner 0 is the one with small x and y, so it takes the minimum of both: (10, 10) and (5,
    // 12) give (5, 10). Corner 2 takes the maximum of both, corner 1 the smaller x and larger y,
    // corner 3 the reverse.
    const LPoint q[4] = {{5, 12}, {12, 25}, {18, 30}, {30, 2}};
    InflateEdges(p, q);
    const LPoint grown[4] = {{5, 10}, {10, 25}, {20, 30}, {30, 2}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[i], grown[i]) << i;
    LPoint odd[4] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const LPoint before[4] = {odd[0], odd[1], odd[2], odd[3]};
    InflateEdges(odd, q);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(odd[i], before[i]) << "an irregular set is not grown";

    const LPoint source[4] = {{10, 10}, {10, 20}, {20, 20}, {20, 10}};
    LPoint out[4];
    // Sides grow by 2 at both ends, so 10 to 20 becomes 8 to 22.
    InflateEdges(out, source, 2);
    const LPoint longer[4] = {{8, 8}, {8, 22}, {22, 22}, {22, 8}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], longer[i]) << i;
    const LPoint point[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    InflateEdges(out, point, 5);
    EXPECT_EQ(out[2], LPoint(3, 3)) << "sides without length are not lengthened";
}

// The outline overlay base with a rect of its four corners as bounds.
class Outline : public EdgeOverlayData
{
public:
    Outline() : EdgeOverlayData(4501) {}
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<Outline>(*this);
    }
    void Draw(XOutput&) override {}
    XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
    {
        return nullptr;
    }
    void recalcBounds() override
    {
        // The bounds start as an empty rectangle at corner 0, which keeps the origin out of them
        // when the outline lies elsewhere.
        LRect r(GetEdge(0), GetEdge(0));
        for (uint32_t i = 1; i < 4; ++i)
            r.Union(LRect(GetEdge(i), GetEdge(i)));
        m_rect = r;
    }
};

TEST(EdgeOverlay, MovesScalesAndDeformsThroughTheOutline)
{
    Outline o;
    EXPECT_EQ(o.GetFlags(), 0x1F);
    EXPECT_TRUE(o.IsA(4) && o.IsA(4501) && !o.IsA(4502));
    EdgeForm form(DPoint(0, 0), DPoint(0, 40), DPoint(60, 40), DPoint(60, 0));
    o.SetEdgeForm(form);
    o.recalcBounds();
    // The top left of the bounds was at (0, 0), so corner 2 goes from (60, 40) to (160, 240).
    o.MoveTo(LPoint(100, 200));
    EXPECT_EQ(o.GetEdge(2), LPoint(160, 240));
    // Scaling is about the origin, so the position changes with the size: (160, 240) becomes (320,
    // 120).
    o.ScaleBy(2, 0.5, false, false);
    EXPECT_EQ(o.GetEdge(2), LPoint(320, 120));
    o.MoveEdgeBy(2, LPoint(10, 4));
    EXPECT_EQ(o.GetEdge(2), LPoint(330, 124));
    EXPECT_TRUE(o.GetEdgeForm().IsDeformed()) << "a corner moved deforms, the source stays";
    EXPECT_EQ(o.GetEdgeForm().SourceEdge(2), DPoint(60, 40));
    o.SetEdge(4, LPoint(0, 0));
    EXPECT_EQ(o.GetEdge(4), LPoint(0, 0));
    // The ignored SetEdge above must not pull the bounds to (0, 0). They follow the corners (200,
    // 100), (200, 120), (330, 124) and (320, 100) without an explicit recalcBounds.
    EXPECT_EQ(o.GetBounds(false), LRect(200, 100, 330, 124));

    Outline copy;
    copy = o;
    EXPECT_EQ(copy.GetEdge(2), LPoint(330, 124));
    // The transform subtracts (200, 100). After Normalize the shift is part of the target corners,
    // so Edge(2) reads (130, 24) directly.
    copy.Transform(LinXForm(1, 0, -200, 0, 1, -100));
    EXPECT_EQ(copy.GetEdge(0), LPoint(0, 0));
    copy.Normalize();
    EXPECT_EQ(copy.GetRotOp(), 0);
    EXPECT_EQ(copy.GetEdgeForm().Edge(2), DPoint(130, 24));
}

} // namespace VEXA_UNITY_ID
} // namespace
