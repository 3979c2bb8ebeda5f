// Coordinate axes draw their lines, tics, labels and grid onto a device
// and tell which part of the graph a point hits.
#include "report_test_util.h"

#include "graphtable/core/coordinate_axes.h"
#include "platform/sv/pen_brush.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gttest::Canvas;
using gttest::IsDark;
using Rect = CoordinateAxes::Rect;
using Point = CoordinateAxes::Point;
using A = CoordinateAxes;

// Linear axes with bottom and left axis lines, tics and labels only, so
// that the plot area is the view minus the label rows below and the
// label columns on the left.
constexpr int32_t kAxes = A::X_LINEAR | A::Y_LINEAR | A::X_AXIS_BOTTOM | A::X_TICS_BOTTOM |
                          A::X_LABELS_BOTTOM | A::Y_AXIS_LEFT | A::Y_TICS_LEFT;

struct AxesFixture
{
    Canvas cv{700, 400};
    CoordinateAxes axes;
    SV::Pen pens[2] = {SV::Pen(SV::Color(SV::COL_BLACK)), SV::Pen(SV::Color(SV::COL_BLACK))};
    // A plot area plotWidth pixels wide: the x axis has no margins.
    AxesFixture(int32_t flags, const DRectangle& data, int plotWidth) : axes(flags)
    {
        axes.MapInit(&cv.dev, data, Rect(20, 20, short(20 + plotWidth - 1), 360), 0, 0);
    }
    void Draw()
    {
        cv.Clear();
        axes.Draw(&cv.dev, pens);
    }
    // Dark pixels of a row between x1 and x2.
    std::vector<int> DarkXs(int y, int x1, int x2) const
    {
        const SV::Bitmap b = cv.Grab();
        std::vector<int> xs;
        for (int x = x1; x <= x2; ++x)
            if (IsDark(b.GetPixelColor(short(x), short(y)))) xs.push_back(x);
        return xs;
    }
    bool Dark(int x, int y) const { return IsDark(cv.Grab().GetPixelColor(short(x), short(y))); }
};

std::vector<int> Positions(const XMap& map, std::vector<double> values)
{
    std::vector<int> xs;
    for (double v : values)
        xs.push_back(map.ToViewX(v));
    return xs;
}

TEST(CoordinateAxesDraw, LinearTicsWithAllMinorsWhenWide)
{
    // 0 to 37 over 500 pixels: every unit gets a tic, majors at 0, 10, 20,
    // 30 are longest and labelled, the fifth minor is longer than the others.
    AxesFixture f(kAxes, DRectangle(0, 1, 37, 0), 500);
    const int w = f.axes.GetCharWidth(), h = f.axes.GetCharHeight();
    ASSERT_LT(w, 67) << "a major interval of 135 pixels needs all minors";
    f.Draw();
    const XMap& map = f.axes.GetMap();
    const int B = map.ViewBottom();
    std::vector<double> all;
    for (int u = 0; u <= 37; ++u)
        all.push_back(u);
    EXPECT_EQ(f.DarkXs(B + 1, map.ViewLeft(), map.ViewRight()), Positions(map, all))
        << "one tic per unit just below the axis";
    for (int u = 0; u <= 37; ++u) {
        const int x = map.ToViewX(u);
        const int len = u % 10 == 0 ? 2 * h / 3 : u % 5 == 0 ? h / 2 : h / 3;
        EXPECT_TRUE(f.Dark(x, B + len)) << "tic at " << u << " reaches its length";
        if (u % 10 != 0) {
            EXPECT_FALSE(f.Dark(x, B + len + 1)) << "and no further at " << u;
        }
    }
    // Labels below the majors: dark pixels around x(10) below the tic.
    const int x10 = map.ToViewX(10);
    bool label = false;
    for (int y = B + 2 * h / 3 + 1; y < B + 2 * h / 3 + h && !label; ++y)
        label = !f.DarkXs(y, x10 - w, x10 + w).empty();
    EXPECT_TRUE(label) << "the major at 10 carries its label";
}

TEST(CoordinateAxesDraw, LinearTicsThinOutWhenNarrow)
{
    // The same axis 50 pixels wide keeps only majors and halves.
    AxesFixture f(kAxes, DRectangle(0, 1, 37, 0), 50);
    const int w = f.axes.GetCharWidth();
    const double interval = 10 * 49.0 / 37;
    ASSERT_GE(interval, w) << "the case needs w <= 13 pixels";
    ASSERT_LT(interval, 2 * w);
    std::vector<short> xs;
    f.axes.AddFlags(A::X_GRID);
    f.axes.GetXTics(xs, f.axes.GetMap());
    EXPECT_EQ(std::vector<int>(xs.begin(), xs.end()),
              Positions(f.axes.GetMap(), {0, 5, 10, 15, 20, 25, 30, 35}));
}

// Runs of columns with dark pixels in the rows y1..y2, merged across gaps
// narrower than minGap: the extents (first, last) of the drawn labels.
std::vector<std::pair<int, int>> InkRuns(const SV::Bitmap& b, int y1, int y2, int x1, int x2,
                                         int minGap)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = x1; x <= x2; ++x) {
        bool ink = false;
        for (int y = y1; y <= y2 && !ink; ++y)
            ink = IsDark(b.GetPixelColor(short(x), short(y)));
        if (!ink) continue;
        if (!runs.empty() && x - runs.back().second <= minGap)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

TEST(CoordinateAxesDraw, regressionLabelsOfANarrowRangeKeepApart)
{
    // 27,040 to 27,040.1 (and a short axis of 0 to 37): majors closer than
    // their labels are wide label every 2nd, 5th, ... one, on round values;
    // every label stands apart and is no wider than one label.
    struct Case
    {
        double low, high;
        int width;
        const char* widest;
    };
    for (const Case& c :
         {Case{27040, 27040.1, 300, "27040.01"}, Case{27040, 27040.1, 600, "27040.01"},
          Case{0, 37, 60, "30"}, Case{0, 1e6, 120, "1000000"}}) {
        SCOPED_TRACE(c.low);
        SCOPED_TRACE(c.width);
        AxesFixture f(kAxes, DRectangle(c.low, 1, c.high, 0), c.width);
        f.Draw();
        const XMap& map = f.axes.GetMap();
        const int w = f.axes.GetCharWidth(), h = f.axes.GetCharHeight();
        const int one = f.cv.dev.GetTextWidth(SV::String(c.widest));
        const int B = map.ViewBottom();
        const auto runs =
            InkRuns(f.cv.Grab(), B + 2 * h / 3 + 1, B + 2 * h / 3 + h, 0, f.cv.width - 1, w / 2);
        ASSERT_GE(runs.size(), 2u) << "at least two labels";
        for (const auto& r : runs)
            EXPECT_LE(r.second - r.first + 1, one + 2) << "a label alone at " << r.first;
        for (size_t i = 1; i < runs.size(); ++i)
            EXPECT_GT(runs[i].first - runs[i - 1].second, w / 2) << "labels apart";
    }
}

TEST(CoordinateAxesDraw, LogarithmicTics)
{
    // 1 to 1000 gets decades with their minors; 2 to 8 spans less than 0.7
    // decades and gets linear tics.
    AxesFixture wide((kAxes ^ A::X_LINEAR ^ A::X_LOG) | A::X_GRID, DRectangle(1, 1, 1000, 0), 500);
    std::vector<short> xs;
    wide.axes.GetXTics(xs, wide.axes.GetMap());
    std::vector<double> want;
    for (double decade : {1.0, 10.0, 100.0})
        for (int k = 1; k <= 9; ++k)
            want.push_back(k * decade);
    want.push_back(1000);
    EXPECT_EQ(std::vector<int>(xs.begin(), xs.end()), Positions(wide.axes.GetMap(), want));
    const XMap& map = wide.axes.GetMap();
    EXPECT_NEAR(map.ToViewX(10), map.ViewLeft() + (map.ViewRight() - map.ViewLeft()) / 3.0, 1);
    wide.Draw();
    const int h = wide.axes.GetCharHeight();
    EXPECT_TRUE(wide.Dark(map.ToViewX(100), map.ViewBottom() + 2 * h / 3)) << "decade tic";
    EXPECT_FALSE(wide.Dark(map.ToViewX(50), map.ViewBottom() + h / 3 + 1)) << "minor tic";

    AxesFixture narrow((kAxes ^ A::X_LINEAR ^ A::X_LOG) | A::X_GRID, DRectangle(2, 1, 8, 0), 500);
    narrow.axes.GetXTics(xs, narrow.axes.GetMap());
    EXPECT_EQ(xs.size(), 62u) << "tenths from 2.0 to 8.1";
    EXPECT_EQ(xs[30], narrow.axes.GetMap().ToViewX(5.0));
}

TEST(CoordinateAxesDraw, GridAtMajorTicsOnly)
{
    // With 0x1000 the vertical grid has lines at the majors and the borders.
    AxesFixture f(kAxes | A::X_GRID | A::X_GRID_MAJOR, DRectangle(0, 1, 37, 0), 500);
    std::vector<short> xs;
    f.axes.GetXTics(xs, f.axes.GetMap());
    EXPECT_EQ(std::vector<int>(xs.begin(), xs.end()), Positions(f.axes.GetMap(), {0, 10, 20, 30}));
    f.Draw();
    const XMap& map = f.axes.GetMap();
    std::vector<int> lines = Positions(map, {0, 10, 20, 30});
    lines.push_back(map.ViewRight());
    EXPECT_EQ(f.DarkXs((map.ViewTop() + map.ViewBottom()) / 2, map.ViewLeft(), map.ViewRight()),
              lines)
        << "grid lines half way up the plot";
}

TEST(CoordinateAxesDraw, YTicsAndHorizontalGrid)
{
    // The y axis draws its tics to the left and the grid across the plot.
    AxesFixture f(kAxes | A::Y_GRID | A::Y_GRID_MAJOR, DRectangle(0, 40, 10, 0), 500);
    f.Draw();
    const XMap& map = f.axes.GetMap();
    const int w = f.axes.GetCharWidth();
    for (double v : {0.0, 10.0, 20.0, 30.0, 40.0}) {
        const int y = map.ToViewY(v, 0);
        EXPECT_TRUE(f.Dark(map.ViewLeft() - w, y)) << "major tic at " << v;
        EXPECT_TRUE(f.Dark((map.ViewLeft() + map.ViewRight()) / 2, y)) << "grid line at " << v;
    }
    EXPECT_FALSE(f.Dark((map.ViewLeft() + map.ViewRight()) / 2, map.ToViewY(15, 0)))
        << "no grid at minors";
    EXPECT_TRUE(f.Dark(map.ViewLeft() - w / 2, map.ToViewY(15, 0))) << "minor tic";
}

TEST(CoordinateAxesDraw, AxisWithoutRangeHasNoTics)
{
    // Both x values equal: the x axis draws its line but no tics.
    AxesFixture f(kAxes, DRectangle(5, 1, 5, 0), 500);
    f.Draw();
    const XMap& map = f.axes.GetMap();
    EXPECT_TRUE(f.DarkXs(map.ViewBottom() + 2, map.ViewLeft(), map.ViewRight()).empty());
}

TEST(CoordinateAxesDraw, ArrowsAndTitles)
{
    // Arrow heads continue the axes; titles sit below and left of the plot.
    AxesFixture f(A::DEFAULT_FLAGS, DRectangle(0, 10, 10, 0), 500);
    f.axes.SetXAxis("Distance", "mm", 0, 1.0);
    f.axes.SetYAxis("Volume", "", 0, 1.0);
    f.axes.MapInit(&f.cv.dev, DRectangle(0, 10, 10, 0), Rect(20, 20, 600, 380), 0, 0);
    f.Draw();
    const XMap& map = f.axes.GetMap();
    const int h = f.axes.GetCharHeight();
    EXPECT_TRUE(f.Dark(map.ViewRight() + h / 3, map.ViewBottom())) << "x arrow shaft";
    EXPECT_TRUE(f.Dark(map.ViewRight() + h - 2, map.ViewBottom())) << "x arrow tip";
    EXPECT_TRUE(f.Dark(map.ViewLeft(), map.ViewTop() - h + 2)) << "y arrow tip";
    const int titleTop = map.ViewBottom() + f.axes.GetMargins().Bottom() - int(1.2 * h);
    bool title = false;
    for (int y = titleTop; y < titleTop + h && !title; ++y)
        title = !f.DarkXs(y, (map.ViewLeft() + map.ViewRight()) / 2 - 30,
                          (map.ViewLeft() + map.ViewRight()) / 2 + 30)
                     .empty();
    EXPECT_TRUE(title) << "x title centred below";
    const int x0 = map.ViewLeft() - f.axes.GetMargins().Left();
    const int mid = (map.ViewTop() + map.ViewBottom()) / 2;
    int yTitle = 0;
    for (int y = mid - 20; y <= mid + 20; ++y)
        yTitle += int(f.DarkXs(y, x0, x0 + h).size());
    EXPECT_GT(yTitle, 20) << "y title written upward at the left";
    EXPECT_TRUE(f.DarkXs(map.ViewTop() + 2, x0, x0 + h).empty()) << "centred, not at the top";
}

TEST(CoordinateAxesDraw, TileModeLabelsOnlyTheLowestTile)
{
    // Three tiles: x labels appear below the last tile only.
    AxesFixture f(kAxes | A::Y_LABELS_LEFT, DRectangle(0, 10, 37, 0), 500);
    f.axes.CoordInit({true, true, true});
    f.axes.SetCoordMode(A::MODE_TILE);
    f.axes.MapInit(&f.cv.dev, DRectangle(0, 10, 37, 0), Rect(20, 20, 600, 380), 0, 0);
    f.Draw();
    const int h = f.axes.GetCharHeight();
    auto labelsBelow = [&](const XMap& map) {
        for (int y = map.ViewBottom() + 2 * h / 3 + 1; y < map.ViewBottom() + 2 * h - 1; ++y)
            if (!f.DarkXs(y, map.ViewLeft() + 3, map.ViewRight()).empty()) return true;
        return false;
    };
    EXPECT_FALSE(labelsBelow(f.axes.GetMap(0)));
    EXPECT_FALSE(labelsBelow(f.axes.GetMap(1)));
    EXPECT_TRUE(labelsBelow(f.axes.GetMap(2)));
    EXPECT_EQ(f.axes.GetAllFlags(), kAxes | A::Y_LABELS_LEFT) << "flags restored";
}

TEST(CoordinateAxesDraw, ThreeDWithoutSetsDrawsLikeMultiple)
{
    // An empty coordinate list in 3D mode draws the multiple mode's picture.
    AxesFixture a(A::DEFAULT_FLAGS, DRectangle(0, 10, 10, 0), 500);
    a.Draw();
    AxesFixture b(A::DEFAULT_FLAGS, DRectangle(0, 10, 10, 0), 500);
    b.axes.SetCoordMode(A::MODE_3D);
    b.axes.MapInit(&b.cv.dev, DRectangle(0, 10, 10, 0), Rect(20, 20, 519, 360), 0, 0);
    b.Draw();
    const SV::Bitmap pa = a.cv.Grab(), pb = b.cv.Grab();
    int differ = 0;
    for (short y = 0; y < 400; ++y)
        for (short x = 0; x < 700; ++x)
            if (!(pa.GetPixelColor(x, y).GetRGB() == pb.GetPixelColor(x, y).GetRGB())) ++differ;
    EXPECT_EQ(differ, 0);
}

TEST(CoordinateAxesDraw, ThreeDPlanesAndHandle)
{
    // In 3D the back plane's grid, the joining lines and the handle square
    // at the perspective point are drawn.
    AxesFixture f(A::DEFAULT_FLAGS | A::X_GRID, DRectangle(0, 10, 10, 0), 500);
    f.axes.CoordInit({true, true});
    f.axes.SetCoordMode(A::MODE_3D);
    f.axes.MapInit(&f.cv.dev, DRectangle(0, 10, 10, 0), Rect(20, 20, 600, 380), 0, 0);
    f.Draw();
    const Point p = f.axes.Get3DPoint();
    const Rect& back = f.axes.GetTop().ViewRect();
    EXPECT_EQ(p, back.BottomLeft()) << "the handle sits at the back plane's lower-left corner";
    EXPECT_TRUE(f.Dark(p.X() - 2, p.Y() - 2)) << "handle square";
    EXPECT_TRUE(f.Dark(p.X() + 2, p.Y() + 2));
    const Rect& front = f.axes.GetBottom().ViewRect();
    const int mx = (front.Left() + back.Left()) / 2, my = (front.Top() + back.Top()) / 2;
    bool joined = false;
    for (int dy = -1; dy <= 1 && !joined; ++dy)
        joined = f.Dark(mx, my + dy);
    EXPECT_TRUE(joined) << "line joining the upper-left corners";
    EXPECT_EQ(f.axes.GetAllFlags(), (A::DEFAULT_FLAGS | A::X_GRID) & ~(A::X_OWNER | A::Y_OWNER))
        << "flags restored";
}

TEST(CoordinateAxesDraw, HitTests)
{
    // Tic bands, the plot area and the outside, as a table of points.
    AxesFixture f(kAxes | A::Y_TICS_RIGHT | A::X_TICS_TOP, DRectangle(0, 10, 10, 0), 500);
    const Rect& plot = f.axes.ViewRect();
    const int w = f.axes.GetCharWidth(), h = f.axes.GetCharHeight();
    const short L = plot.Left(), T = plot.Top(), R = plot.Right(), B = plot.Bottom();
    const short cx = short((L + R) / 2), cy = short((T + B) / 2);
    const struct
    {
        Point p;
        bool tics;
        short code;
        const char* what;
    } cases[] = {
        {Point(cx, short(B + 3)), true, 4, "3 pixels below"},
        {Point(cx, short(B + h - 1)), true, 4, "just within h below"},
        {Point(cx, short(B + h)), true, 0, "h below"},
        {Point(cx, short(B + 3)), false, 0, "below, without tics"},
        {Point(cx, short(T - 2)), true, 2, "above"},
        {Point(short(L - 2 * w + 1), cy), true, 1, "left within 2w"},
        {Point(short(L - 2 * w), cy), true, 0, "left at 2w"},
        {Point(short(R + 5), cy), true, 3, "right"},
        {Point(cx, cy), true, 6, "inside"},
        {Point(cx, cy), false, 6, "inside without tics"},
        {Point(L, T), true, 6, "corner"},
        {Point(short(L - 1), short(B + 1)), true, 0, "diagonally outside"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.axes.Check(c.p, c.tics), CoordDragParam(c.code, A::npos)) << c.what;

    AxesFixture bottomOnly(kAxes, DRectangle(0, 10, 10, 0), 500);
    EXPECT_EQ(bottomOnly.axes.Check(Point(cx, short(T - 2)), true).code, 0)
        << "no top tics, no top band";
}

TEST(CoordinateAxesDraw, HitTestsOfTilesAndPlanes)
{
    // Tiles answer with their set; in 3D the perspective point comes first.
    AxesFixture t(kAxes, DRectangle(0, 10, 10, 0), 500);
    t.axes.CoordInit({true, false, true});
    t.axes.SetCoordMode(A::MODE_TILE);
    t.axes.MapInit(&t.cv.dev, DRectangle(0, 10, 10, 0), Rect(20, 20, 519, 360), 0, 0);
    const Rect& lower = t.axes.ViewRect(2);
    EXPECT_EQ(t.axes.Check(lower.Center(), true), CoordDragParam(6, 2));
    EXPECT_EQ(t.axes.Check(Point(lower.Center().X(), short(lower.Bottom() + 2)), true),
              CoordDragParam(4, 2));
    EXPECT_EQ(t.axes.Check(t.axes.ViewRect(0).Center(), false), CoordDragParam(6, 0));

    AxesFixture d(kAxes, DRectangle(0, 10, 10, 0), 500);
    d.axes.CoordInit({true, true});
    d.axes.SetCoordMode(A::MODE_3D);
    d.axes.MapInit(&d.cv.dev, DRectangle(0, 10, 10, 0), Rect(20, 20, 519, 360), 0, 0);
    const Point p = d.axes.Get3DPoint();
    EXPECT_EQ(d.axes.Check(Point(short(p.X() + 4), short(p.Y() - 4)), true),
              CoordDragParam(5, A::npos))
        << "within 4 pixels of the perspective point";
    EXPECT_NE(d.axes.Check(Point(short(p.X() + 5), p.Y()), true).code, 5);
    const Rect& front = d.axes.GetBottom().ViewRect();
    EXPECT_EQ(d.axes.Check(Point(short(front.Left() + 2), short(front.Bottom() - 2)), true),
              CoordDragParam(6, A::top_index))
        << "the front plane is the bottom map";
    EXPECT_EQ(d.axes.Check(Point(short(front.Left() + 2), short(front.Bottom() + 2)), true),
              CoordDragParam(4, A::top_index));
    const Rect& back = d.axes.GetTop().ViewRect();
    EXPECT_EQ(d.axes.Check(Point(short(back.Right() - 1), short(back.Top() + 1)), false),
              CoordDragParam(6, A::bottom_index))
        << "the back plane is the top map";
}

TEST(CoordinateAxesDraw, VerticalMarkers)
{
    // A marker is drawn in every shown map or in one set's; it returns the
    // upper end of the last line.
    AxesFixture f(kAxes, DRectangle(0, 10, 100, 0), 500);
    f.cv.Clear();
    const XMap& map = f.axes.GetMap();
    const Point end = f.axes.DrawVerticalLine(&f.cv.dev, 40, -1);
    EXPECT_EQ(end, Point(map.ToViewX(40), map.ViewTop()));
    EXPECT_TRUE(f.Dark(map.ToViewX(40), (map.ViewTop() + map.ViewBottom()) / 2));
    EXPECT_EQ(f.axes.DrawVerticalLine(&f.cv.dev, 40, 3), Point(0, 0)) << "no such set";

    AxesFixture t(kAxes, DRectangle(0, 10, 100, 0), 500);
    t.axes.CoordInit({true, false, true});
    t.axes.SetCoordMode(A::MODE_TILE);
    t.axes.MapInit(&t.cv.dev, DRectangle(0, 10, 100, 0), Rect(20, 20, 519, 360), 0, 0);
    t.cv.Clear();
    EXPECT_EQ(t.axes.DrawVerticalLine(&t.cv.dev, 70, 1), Point(0, 0)) << "set 1 is not shown";
    const Point last = t.axes.DrawVerticalLine(&t.cv.dev, 70, -1);
    EXPECT_EQ(last.Y(), t.axes.ViewRect(2).Top());
    const int x = t.axes.GetMap(0).ToViewX(70);
    EXPECT_TRUE(t.Dark(x, t.axes.GetMap(0).ViewBottom() - 1)) << "in the first tile";
    EXPECT_FALSE(t.Dark(x, t.axes.GetMap(0).ViewBottom() + 2 * t.axes.GetCharHeight() / 2 + 1))
        << "not in the gap";
    t.axes.DrawVerticalLine(&t.cv.dev, 30, "Lane 3");
    EXPECT_TRUE(t.Dark(t.axes.GetMap(0).ToViewX(30), t.axes.GetMap(2).ViewBottom() - 1));
}

} // namespace
