// Transform-placed overlays: line lane overlays, polygon overlays, selection
// and rectangle areas, and axes.
#include "base/geometry/transformation.h"
#include "framework/tests/test_app.h"
#include "overlay/lanes/line_overlay.h"
#include "overlay/shapes/axes_overlay.h"
#include "overlay/shapes/select_area.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace ovrtest;

LineLaneRegion LaneOf(short type, std::initializer_list<LPoint> points, double width = 2)
{
    LineLaneRegion lane;
    lane.SetType(type);
    unsigned i = 0;
    for (const LPoint& p : points)
        lane.AddPoint(p, i++);
    lane.SetWidth(width);
    lane.SetExtent(D1OV_SE_NODES, LRect(0, 0, kEmpty, kEmpty));
    return lane;
}

TEST(LineOverlay, MovingChangesOnlyTheTranslation)
{
    // MoveBy adds to tx and ty; the inverse maps the new image points back
    // onto the unchanged local lane.
    LineOverlayData o(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{10, 10}, {20, 40}}), "lane");
    EXPECT_TRUE(o.IsNameSet());
    EXPECT_EQ(o.GetName(), "lane");
    EXPECT_EQ(o.GetFlags(), 0x2F);
    o.MoveBy(LPoint(5, -3));
    const double* m = o.GetTransformator().GetMatrix();
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(m[2], 5);
    EXPECT_EQ(m[4], 1);
    EXPECT_EQ(m[5], -3);
    EXPECT_EQ(o.GetEdge(1), LPoint(25, 37));
    EXPECT_EQ(o.GetInverseTransformator().Translate(o.GetEdge(1)), LPoint(20, 40));
    EXPECT_EQ(o.GetLocalLineLaneRegion().Pt(1), LPoint(20, 40));
    EXPECT_EQ(o.GetBounds(false), o.GetLineLaneRegion().UnionRect());
    o.MoveTo(LPoint(0, 0));
    EXPECT_EQ(o.GetEdge(0), LPoint(0, 0)) << "MoveTo puts the first lane point there";
}

TEST(LineOverlay, FamilyKindsAndDescription)
{
    // 2001 and 2000 are its kinds; "1D Calibration" its family.
    LineOverlayData o(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{0, 0}, {5, 5}}), nullptr);
    EXPECT_FALSE(o.IsNameSet());
    EXPECT_TRUE(o.IsA(2001));
    EXPECT_TRUE(o.IsA(2000));
    EXPECT_FALSE(o.IsA(1000));
    EXPECT_EQ(o.GetFamily(), 2000);
    EXPECT_EQ(o.GetFamilyString(), "1D Calibration");
    EXPECT_EQ(o.GetDescription(), "1D LineOverlayData");
}

TEST(LineOverlay, EdgeMovesFollowTheLanesRules)
{
    // Monotonic lanes stop one unit short of a neighbour; straight
    // horizontal lanes keep the y of their points.
    const struct
    {
        int32_t dx;
        int32_t wantX;
    } cases[] = {{15, 29}, {-15, 11}, {5, 25}};
    for (const auto& c : cases) {
        LineOverlayData o(OVRTYPE_LINE_LANE,
                          LaneOf(LANE_HORIZONTAL_POLY, {{10, 5}, {20, 6}, {30, 5}}), nullptr);
        o.MoveEdgeBy(1, LPoint(c.dx, 0));
        EXPECT_EQ(o.GetEdge(1).X(), c.wantX) << "dx " << c.dx;
        EXPECT_EQ(o.GetLocalLineLaneRegion().Pt(1), o.GetEdge(1)) << "the local lane follows";
    }
    LineOverlayData straight(OVRTYPE_LINE_LANE, LaneOf(LANE_HORIZONTAL, {{10, 5}, {40, 5}}),
                             nullptr);
    straight.MoveEdgeBy(1, LPoint(4, 9));
    EXPECT_EQ(straight.GetEdge(1), LPoint(44, 5));
    straight.SetEdge(0, LPoint(0, 30));
    EXPECT_EQ(straight.GetEdge(0), LPoint(0, 5)) << "SetEdge keeps the y too";
    straight.RemoveEdge(0);
    EXPECT_EQ(straight.GetEdgeCount(), 2u) << "never below two points";
    straight.InsertEdge(1, LPoint(20, 5));
    EXPECT_EQ(straight.GetEdgeCount(), 2u) << "a straight lane takes no further point";
    LineOverlayData poly(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{0, 0}, {10, 10}}), nullptr);
    poly.InsertEdge(1, LPoint(5, 8));
    ASSERT_EQ(poly.GetEdgeCount(), 3u);
    EXPECT_EQ(poly.GetEdge(1), LPoint(5, 8));
    EXPECT_EQ(poly.GetEdge(5), LPoint(0, 0)) << "out of range";
    poly.RemoveEdge(1);
    EXPECT_EQ(poly.GetEdgeCount(), 2u);
}

TEST(LineOverlay, ClipMoveKeepsTheLaneInsideTheBounds)
{
    // A delta that would push the lane's rectangle past the bounds is cut.
    LineOverlayData o(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{10, 10}, {20, 20}}, 1), nullptr);
    const LRect r = o.GetLineLaneRegion().UnionRect();
    const LRect bounds(0, 0, 50, 50);
    LPoint delta(100, -100);
    o.ClipMove(XOverlayData::EdgeNone, delta, bounds);
    EXPECT_EQ(delta, LPoint(bounds.Right() - r.Right(), bounds.Top() - r.Top()));
    LineOverlayData h(OVRTYPE_LINE_LANE, LaneOf(LANE_HORIZONTAL_POLY, {{10, 5}, {20, 6}, {30, 5}}),
                      nullptr);
    LPoint step(-30, 2);
    h.ClipMove(1, step, bounds);
    EXPECT_EQ(step.X(), -9) << "stops one unit right of the previous point";
}

TEST(LineOverlay, NextEdgeByKeyDirection)
{
    // On a free lane only a step of one raw unit towards a neighbour matches.
    LineOverlayData o(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{0, 0}, {10, 2}, {20, 3}}), nullptr);
    EXPECT_EQ(o.NextEdge(1, LPoint(1, 0)), 2u);
    EXPECT_EQ(o.NextEdge(1, LPoint(-1, 0)), 0u);
    EXPECT_EQ(o.NextEdge(1, LPoint(3, 0)), 1u);
    LineOverlayData v(OVRTYPE_LINE_LANE, LaneOf(LANE_VERTICAL_POLY, {{0, 0}, {1, 10}, {0, 20}}),
                      nullptr);
    EXPECT_EQ(v.NextEdge(1, LPoint(0, 1)), 2u);
    EXPECT_EQ(v.NextEdge(1, LPoint(0, -4)), 0u);
    EXPECT_EQ(v.NextEdge(0, LPoint(0, -1)), 0u) << "no point above the first";
}

TEST(LineOverlay, StorageKeepsRectLabelsAndTransformButNotTheLane)
{
    // The overlay stores its base fields and transform; its lane is the module's.
    TempDir dir;
    LineOverlayData out(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{10, 10}, {20, 40}}), nullptr);
    out.MoveBy(LPoint(3, 4));
    out.SetLabelText(SV::String("L1"), 0);
    LineOverlayData in(OVRTYPE_LINE_LANE, LineLaneRegion(), nullptr);
    Holder a = OverlayBlock(out), b = OverlayBlock(in);
    ASSERT_EQ(RoundTrip(dir / "line", a, b), XERR_NONE);
    in.SetupAfterLoad();
    EXPECT_EQ(in.GetBounds(false), out.GetBounds(false));
    EXPECT_EQ(in.GetOvrLabel().GetText(), "L1");
    EXPECT_TRUE(in.GetTransformator() == out.GetTransformator());
    EXPECT_EQ(in.GetEdgeCount(), 0u) << "no lane";
}

TEST(LineOverlay, IniKeepsTheTransformUnderKeyDot2)
{
    // The base keys and the transform's text under key.2.
    TempDir dir;
    TestXApp app;
    app.SetPreferencesName(SV::String((dir / "prefs.ini").c_str()));
    LineOverlayData out(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{10, 10}, {20, 40}}), nullptr);
    out.Transform(LinXForm(0, -1, 50, 1, 0, 0));
    out.WriteToIniFile(&app, SV::String("G"), SV::String("Line"));
    LineOverlayData in(OVRTYPE_LINE_LANE, LaneOf(LANE_POLYGON, {{10, 10}, {20, 40}}), nullptr);
    app.SetGroup(SV::String("G"));
    in.ReadFromIniFile(&app, SV::String("G"), SV::String("Line"));
    EXPECT_TRUE(in.GetTransformator() == out.GetTransformator());
    EXPECT_EQ(in.GetEdge(1), out.GetEdge(1));
}

TEST(LineOverlay, DrawsItsBandAtTwoZoomsAndOrientations)
{
    // The band edges and the centre line land where the output maps them;
    // corner labels only with draw flag 0x2000.
    for (short code : {short(0), short(1)}) {
        for (short zoom : {short(1), short(3)}) {
            Canvas cv(short(60 * zoom), 60, code);
            cv.dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), T_SIZE<short>(0, 10)));
            LineOverlayData o(OVRTYPE_LINE_LANE, LaneOf(LANE_VERTICAL, {{30, 10}, {30, 50}}, 4),
                              nullptr);
            cv.out.ChangePen(SV::Pen(Black()));
            o.Draw(cv.out);
            for (const LPoint& p :
                 {LPoint(30, 30), LPoint(26, 30), LPoint(34, 30), LPoint(28, 10)}) {
                const Pixel d = cv.Dev(p.X(), p.Y());
                EXPECT_TRUE(cv.IsMarked(d.first, d.second))
                    << "code " << code << " zoom " << zoom << " raw " << p.X() << "," << p.Y();
            }
            const Pixel in = cv.Dev(28, 30);
            EXPECT_FALSE(cv.IsMarked(in.first, in.second)) << "hollow band";
            const size_t bare = cv.Marked().size();
            o.CornerLabels().Setup(&o, SV::String("A"), 0, 0, 2, LPoint(0, 0));
            cv.Clear();
            o.Draw(cv.out);
            EXPECT_EQ(cv.Marked().size(), bare) << "no labels without draw flag 0x2000";
            o.DrawFlagSet(OVRDRAW_CORNER_LABELS, true);
            cv.Clear();
            o.Draw(cv.out);
            EXPECT_GT(cv.Marked().size(), bare) << "code " << code << " zoom " << zoom;
        }
    }
}

struct Points5000 : PolyBaseOverlay
{
    explicit Points5000(size_t n) : PolyBaseOverlay(3001, uint32_t(n))
    {
        // A snake of rows four units apart, 100 points per row.
        for (size_t i = 0; i < n; ++i) {
            const int32_t row = int32_t(i / 100), col = int32_t(i % 100);
            m_points[i] = LPoint(row % 2 ? 199 - 2 * col : 2 * col, 4 * row);
        }
        m_rect = LRect(0, 0, 199, 4 * int32_t((n - 1) / 100));
    }
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<Points5000>(*this);
    }
    XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
    {
        return nullptr;
    }
    void recalcBounds() override {}
};

TEST(PolyBaseOverlay, LongOpenPolylinesDrawInPiecesWithoutGap)
{
    // 5000 points are drawn as 4096 and 905 points, the second piece starting
    // at point 4095: the segment 4095-4096 is drawn, no closing segment.
    EnsureDrawing();
    Points5000 o(5000);
    o.DrawFlagSet(OVRDRAW_OPEN, true);
    Canvas cv(200, 200, 0);
    o.Draw(cv.out);
    // Row 40 runs left to right: point 4095 is its 96th.
    EXPECT_EQ(o.GetEdge(4095), LPoint(190, 160));
    EXPECT_EQ(o.GetEdge(4096), LPoint(192, 160));
    EXPECT_TRUE(cv.IsMarked(191, 160)) << "the segment across the pieces";
    EXPECT_TRUE(cv.IsMarked(100, 196)) << "the last row";
    EXPECT_FALSE(cv.IsMarked(50, 98)) << "no closing segment from the last point to the first";
}

TEST(PolyBaseOverlay, ThinPolygonsDrawAsRectanglesAndExtendByOne)
{
    // A polygon one device pixel high is drawn as a rect; the extension of
    // a one-unit-high rect is one unit larger on every side.
    struct Flat : PolyBaseOverlay
    {
        Flat() : PolyBaseOverlay(3002, 3)
        {
            m_points = {LPoint(2, 5), LPoint(8, 5), LPoint(5, 5)};
            m_rect = LRect(2, 5, 8, 5);
        }
        std::shared_ptr<XOverlayData> clone(bool) const override
        {
            return std::make_shared<Flat>(*this);
        }
        XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
        {
            return nullptr;
        }
        void recalcBounds() override {}
    } flat;
    EXPECT_EQ(flat.GetExtension(), LRect(1, 4, 9, 6));
    EXPECT_TRUE(flat.IsA(3));
    EXPECT_TRUE(flat.IsA(2));
    EXPECT_EQ(flat.GetFlags(), 0x2F);
    Canvas cv(80, 10, 0);
    flat.Draw(cv.out);
    const LRect b = BoundsOf(cv.Marked());
    EXPECT_GT(b.GetHeight(), 1) << "at zoom 8 the rect of one raw row is wider than a line";
}

TEST(SelectArea, ConstructionCloneAndSizes)
{
    // An area at a point has type 4003 and the point as rect; a clone has an
    // empty rect and the identity; sizes count as the window library does.
    SelectArea at(LPoint(10, 10), OVRSELECT_SHIFT);
    EXPECT_EQ(at.GetType(), OVRTYPE_SELECT_AREA);
    EXPECT_EQ(at.GetModifier(), OVRSELECT_SHIFT);
    EXPECT_EQ(at.GetFlags(), 0);
    EXPECT_EQ(at.GetSelSize(), LSize(1, 1));
    EXPECT_EQ(at.GetSelPoint(), LPoint(10, 10));
    EXPECT_TRUE(at.IsA(4000));
    SelectArea made(4010, 77);
    EXPECT_EQ(made.GetLParam(), 77);
    EXPECT_EQ(made.GetFlags(), 0x20);
    made.MoveBy(LPoint(5, 6));
    auto c = std::dynamic_pointer_cast<SelectArea>(made.clone(true));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetBounds(false), LRect(0, 0, 0, 0));
    EXPECT_TRUE(c->GetTransformator() == LinXForm());
    EXPECT_EQ(c->GetLParam(), 77);
    c->SetRectangle(LRect(0, 0, kEmpty, kEmpty));
    EXPECT_EQ(c->GetSelSize(), LSize(0, 0));
}

TEST(SelectArea, TransformSpansTheRubberBand)
{
    // Moving to the start point, collapsing onto it and scaling as a drag
    // does spans the band from the start to the drag point.
    SelectArea a(4003, 0);
    a.MoveBy(LPoint(10, 20));
    EXPECT_EQ(a.GetSelRect(true), LRect(10, 20, 11, 21));
    a.ScaleBy(1, 1, true, true);
    EXPECT_EQ(a.GetSelRect(true), LRect(10, 20, 10, 20)) << "collapsed onto its origin";
    a.MoveBy(LPoint(-10, -20));
    a.ScaleBy(15, 8, false, false);
    a.MoveBy(LPoint(10, 20));
    EXPECT_EQ(a.GetSelRect(true), LRect(10, 20, 25, 28));
    EXPECT_EQ(a.GetBounds(false), LRect(10, 20, 25, 28));
    a.Transform(LinXForm(-1, 0, 0, 0, 1, 0));
    EXPECT_EQ(a.GetSelRect(true), LRect(-25, 20, -10, 28));
    EXPECT_EQ(a.GetSelRect(false).Left(), -10) << "unjustified: the image of (0, 0) first";
}

TEST(RectangleArea, DrawsHollowAndIsPlacedOntoItsLoadedRect)
{
    // The rect is drawn hollow; after loading it moves as a whole.
    EnsureDrawing();
    RectangleArea r;
    EXPECT_EQ(r.GetType(), OVRTYPE_RECTANGLE_AREA);
    EXPECT_EQ(r.GetFlags(), 0x27);
    r.MoveBy(LPoint(10, 10));
    r.ScaleBy(20, 30, false, false);
    EXPECT_EQ(r.GetBounds(false), LRect(200, 300, 220, 330));
    RectangleArea small;
    small.MoveBy(LPoint(2, 3));
    small.ScaleBy(1, 1, true, true);
    small.MoveBy(LPoint(-2, -3));
    small.ScaleBy(4, 5, false, false);
    small.MoveBy(LPoint(2, 3));
    Canvas cv(40, 10, 0);
    small.Draw(cv.out);
    const Pixel tl = cv.Dev(2, 3), inner = cv.Dev(4, 5);
    EXPECT_TRUE(cv.IsMarked(tl.first, tl.second));
    EXPECT_FALSE(cv.IsMarked(inner.first, inner.second)) << "hollow";
    TempDir dir;
    RectangleArea in;
    Holder a = OverlayBlock(small), b = OverlayBlock(in);
    ASSERT_EQ(RoundTrip(dir / "area", a, b), XERR_NONE);
    in.SetupAfterLoad();
    EXPECT_EQ(in.GetBounds(false), small.GetBounds(false));
    in.MoveBy(LPoint(5, 5));
    EXPECT_EQ(in.GetBounds(false), LRect(7, 8, 11, 13)) << "moved, not collapsed";
}

struct CountingAxes : AxesOverlay
{
    using AxesOverlay::AxesOverlay;
    void Reshape() override { ++reshapes; }
    int reshapes = 0;
};

TEST(AxesOverlay, PointsKindsAndReshape)
{
    // Three points from the rectangle's corners through the transform; both
    // transforms reshape.
    CountingAxes a(DRectangle(0, 0, 10, 20), SV::String("X"), SV::String("Y"), true);
    EXPECT_EQ(a.GetEdgeCount(), 3u);
    EXPECT_EQ(a.GetEdge(0), LPoint(10, 0));
    EXPECT_EQ(a.GetEdge(1), LPoint(0, 0));
    EXPECT_EQ(a.GetEdge(2), LPoint(0, 20));
    EXPECT_EQ(a.GetBounds(false), LRect(0, 0, 10, 20));
    EXPECT_TRUE(a.HasFixedRatio());
    EXPECT_TRUE(a.HasAllDrawFlags(OVRDRAW_OPEN));
    for (OvrType t : {1100, 1000, 3, 2})
        EXPECT_TRUE(a.IsA(t)) << t;
    EXPECT_FALSE(a.IsA(1002));
    EXPECT_EQ(a.GetFamilyString(), "Annotation");
    EXPECT_EQ(a.GetTypeString(), "Axes");
    EXPECT_EQ(a.GetDescription(), "");
    a.Transform(LinXForm(1, 0, 5, 0, 1, 5));
    EXPECT_EQ(a.reshapes, 1);
    EXPECT_EQ(a.GetEdge(1), LPoint(5, 5));
    a.Transform(RLinXFormTrafo(LinXForm(2, 0, 0, 0, 2, 0)));
    EXPECT_EQ(a.reshapes, 2);
    EXPECT_EQ(a.GetEdge(2), LPoint(10, 50));
    Canvas cv(20, 10, 0);
    EXPECT_EQ(a.CreateEditor(cv.out, nullptr), nullptr) << "axes are not edited";
}

TEST(AxesOverlay, DrawsLinesTipsAndTextsUnlessDragged)
{
    // Lines and tips at two zooms and orientations; the texts beyond the tips
    // are left out from state 0x80000 on.
    for (short code : {short(0), short(2)}) {
        for (short zoom : {short(2), short(4)}) {
            Canvas cv(short(60 * zoom), 60, code);
            cv.dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), T_SIZE<short>(0, 12)));
            AxesOverlay a(DRectangle(10, 10, 40, 40), SV::String("X"), SV::String("Y"), false);
            a.StateSet(OVRSTATE_ACTIVE, true);
            a.Draw(cv.out);
            for (const LPoint& p : {LPoint(25, 10), LPoint(10, 25), LPoint(10, 10)}) {
                const Pixel d = cv.Dev(p.X(), p.Y());
                EXPECT_TRUE(cv.IsMarked(d.first, d.second))
                    << "code " << code << " zoom " << zoom << " raw " << p.X() << "," << p.Y();
            }
            const size_t withTexts = cv.Marked().size();
            AxesOverlay dragged(a);
            dragged.StateSet(OVRSTATE_DRAGGED, true);
            cv.Clear();
            dragged.Draw(cv.out);
            EXPECT_LT(cv.Marked().size(), withTexts) << "no texts while dragged";
            EXPECT_EQ(cv.out.GetPen(), SV::Pen(Black())) << "the output's pen is restored";
        }
    }
}

TEST(AxesOverlay, TheAxisNamesStandOutFromTheImage)
{
    // On an image of the colour the axes are drawn in, the lines vanish but
    // the names are drawn in a colour of a contrast of at least 4.5 with it.
    // A label font over the image is transparent (XOutput::ChangeLabelFont).
    SV::Font font(SV::String("Liberation Sans"), T_SIZE<short>(0, 14));
    font.ChangeTransparent(true);
    Canvas white(120, 60, 0);
    white.dev.ChangeFont(font);
    AxesOverlay a(DRectangle(10, 10, 40, 40), SV::String("X"), SV::String("Y"), false);
    a.Draw(white.out);
    const Pixel corner = white.Dev(10, 10);
    const SV::Color lines = white.At(short(corner.first), short(corner.second));
    Canvas cv(120, 60, 0);
    cv.dev.ChangeFont(white.dev.GetFont());
    cv.Fill(lines);
    a.Draw(cv.out);
    AxesOverlay dragged(a);
    dragged.StateSet(OVRSTATE_DRAGGED, true);
    Canvas bare(120, 60, 0);
    bare.dev.ChangeFont(white.dev.GetFont());
    bare.Fill(lines);
    dragged.Draw(bare.out);
    EXPECT_LT(bare.MostContrast(lines), 1.5) << "the lines are not seen";
    EXPECT_GE(cv.MostContrast(lines), 4.5) << "the names are";
}

TEST(AxesOverlay, StorageAndIniKeepTipSizeAndTexts)
{
    // Tags 101 to 103 and the keys .AXESOVRTAG_TIPSIZE, _TEXTX and _TEXTY;
    // a missing key keeps the current value.
    TempDir dir;
    AxesOverlay out(DRectangle(0, 0, 10, 10), SV::String("a"), SV::String("b"), false);
    out.SetTipSize(7);
    AxesOverlay in(DRectangle(0, 0, 10, 10), SV::String(), SV::String(), false);
    Holder a = OverlayBlock(out), b = OverlayBlock(in);
    ASSERT_EQ(RoundTrip(dir / "axes", a, b), XERR_NONE);
    EXPECT_EQ(in.GetTipSize(), 7);
    EXPECT_EQ(in.GetFirstText(), "a");
    EXPECT_EQ(in.GetSecondText(), "b");
    TestXApp app;
    app.SetPreferencesName(SV::String((dir / "prefs.ini").c_str()));
    out.WriteToIniFile(&app, SV::String("G"), SV::String("Ax"));
    app.SetGroup(SV::String("G"));
    EXPECT_EQ(app.ReadKey(SV::String("Ax.AXESOVRTAG_TIPSIZE"), SV::String()), "7");
    AxesOverlay fromIni(DRectangle(0, 0, 10, 10), SV::String("keep"), SV::String("keep"), false);
    fromIni.ReadFromIniFile(&app, SV::String("G"), SV::String("Ax"));
    EXPECT_EQ(fromIni.GetTipSize(), 7);
    EXPECT_EQ(fromIni.GetFirstText(), "a");
    AxesOverlay missing(DRectangle(0, 0, 10, 10), SV::String("keep"), SV::String("keep"), false);
    missing.ReadFromIniFile(&app, SV::String("G"), SV::String("Nothing"));
    EXPECT_EQ(missing.GetFirstText(), "keep");
    EXPECT_EQ(missing.GetTipSize(), 10);
}

} // namespace
