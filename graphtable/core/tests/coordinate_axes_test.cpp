// Coordinate axes fit their range to scale steps, lay out their plot areas
// and map data to the device and back, linear and logarithmic.
#include "report_test_util.h"

#include "graphtable/core/coordinate_axes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gttest::Canvas;
using Rect = CoordinateAxes::Rect;
using Point = CoordinateAxes::Point;

constexpr int32_t kPlain = CoordinateAxes::X_LINEAR | CoordinateAxes::Y_LINEAR;

TEST(CoordinateAxes, ScaleDelta)
{
    // The step is a tenth of the range's decade, or the minimum's decade
    // when the minimum exceeds the range.
    const struct
    {
        double low, high, minimum, step;
    } cases[] = {
        {0, 37, 0, 1},
        {0.3, 9.7, 0.5, 0.5},
        {0, 0.2, 0.5, 0.1},
        {0, 0.5, 0, 0.01},
        {std::log10(3.0), std::log10(4000.0), -100, 0.1},
        {5, 5 + 1e-13, 0, 0},
        {5, 5 + 5e-11, 0, 1e-11},
        {-200, 800, 0, 100},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CoordinateAxes::CalcScaleDelta(c.low, c.high, c.minimum), c.step,
                    c.step * 1e-12)
            << c.low << " to " << c.high << " minimum " << c.minimum;
    // Regression: a step of 100.00000000000007 on 0..1000 made the label
    // loop stop below its last label. Ten steps from 0 land on the top.
    for (double high : {10.0, 100.0, 1000.0, 1e4, 1e6}) {
        const double step = CoordinateAxes::CalcScaleDelta(0, high, 0);
        double t = 0;
        for (int n = 0; n < 10; ++n)
            t += step;
        EXPECT_EQ(t, high) << "0 to " << high << " in steps of " << step;
    }
}

TEST(CoordinateAxes, ConstructionAndTexts)
{
    // The owner bits are cleared; titles join label and unit.
    CoordinateAxes axes(0xFFFFFFFFL);
    EXPECT_FALSE(axes.HasAllFlags(CoordinateAxes::X_OWNER));
    EXPECT_FALSE(axes.HasAllFlags(CoordinateAxes::Y_OWNER));
    EXPECT_EQ(CoordinateAxes().GetAllFlags(), 0x25552555 & ~0x04000400);
    axes.AddFlags(CoordinateAxes::X_OWNER);
    axes.SetXAxis("Rf", "mm", 2, 0.1);
    EXPECT_FALSE(axes.HasAllFlags(CoordinateAxes::X_OWNER)) << "setting the axis clears it";
    EXPECT_EQ(axes.GetXLabel(), SV::String("Rf [mm]"));
    axes.SetXAxis("Rf", "", 2, 1.0);
    EXPECT_EQ(axes.GetXLabel(), SV::String("Rf"));
    axes.SetYAxis("", "cnts", 0, 1.0);
    EXPECT_EQ(axes.GetYLabel(), SV::String("cnts"));
    EXPECT_EQ(axes.GetXDigits(), 2);
}

TEST(CoordinateAxes, ModesAndDrawModes)
{
    // Draw modes replace the five mode bits; a new coordinate mode unzooms.
    CoordinateAxes axes;
    axes.AddMapFlags(0x110);
    for (short mode : {0, 1, 2}) {
        axes.SetDrawMode(mode);
        EXPECT_EQ(axes.GetDrawMode(), mode);
        EXPECT_EQ(axes.GetMapFlags() & 0x1F0, mode == 0 ? 0x40 : mode == 1 ? 0x20 : 0x80);
    }
    axes.SetDrawMode(7);
    EXPECT_EQ(axes.GetDrawMode(), 2) << "other values change nothing";
    axes.ScaleX(1.0, 5.0);
    EXPECT_TRUE(axes.IsZoomed());
    axes.SetCoordMode(CoordinateAxes::MODE_TILE);
    EXPECT_FALSE(axes.IsZoomed());
    EXPECT_EQ(axes.GetCoordMode(), CoordinateAxes::MODE_TILE);
}

TEST(CoordinateAxes, DefaultRectangleFixesAxes)
{
    // Positive x extent and negative y extent fix the axes; equal limits
    // make them automatic and unzoom.
    CoordinateAxes axes;
    axes.SetDefaultRect(0, 10, 5, 0);
    EXPECT_TRUE(axes.HasAllFlags(CoordinateAxes::X_FIXED));
    EXPECT_TRUE(axes.HasAllFlags(CoordinateAxes::Y_FIXED));
    axes.SetDataRect(DRectangle(-1, 99, 7, -3));
    EXPECT_EQ(axes.GetDefaultRect(), DRectangle(0, 10, 5, 0)) << "fixed axes keep their range";
    axes.ScaleX(1.0, 2.0);
    axes.SetDefaultRect(0, 0, 0, 0);
    EXPECT_FALSE(axes.HasAllFlags(CoordinateAxes::X_FIXED));
    EXPECT_FALSE(axes.HasAllFlags(CoordinateAxes::Y_FIXED));
    EXPECT_FALSE(axes.IsZoomed());
    axes.SetDataRect(DRectangle(-1, 99, 7, -3));
    EXPECT_EQ(axes.GetDefaultRect(), DRectangle(-1, 99, 7, -3));
}

TEST(CoordinateAxes, RangesFitToScaleSteps)
{
    // MapInit rounds the shown range outward to whole scale steps.
    Canvas cv(600, 400);
    const struct
    {
        int32_t flags;
        DRectangle data;
        double xMin, yMin;
        DRectangle range;
        double xStep, yStep;
    } cases[] = {
        {kPlain, DRectangle(0, 37, 37, 0), 0, 0, DRectangle(0, 37, 37, 0), 1, 1},
        // Rounded with the step 0.5; the step of the rounded range 0 to 10 is 1.
        {kPlain, DRectangle(0.3, 9.7, 9.7, 0.3), 0.5, 0.5, DRectangle(0, 10, 10, 0), 1, 1},
        {kPlain, DRectangle(0, 0.2, 0.2, 0), 0.5, 0.5, DRectangle(0, 0.2, 0.2, 0), 0.1, 0.1},
        {kPlain, DRectangle(0.3, 0.7, 0.7, 0.3), 0, 0, DRectangle(0.3, 0.7, 0.7, 0.3), 0.01, 0.01},
        {kPlain, DRectangle(-13, 812, 812, -13), 0, 0, DRectangle(-20, 820, 820, -20), 10, 10},
        {CoordinateAxes::X_LINEAR | CoordinateAxes::Y_LOG, DRectangle(0, 4000, 10, 3), 0, 0,
         DRectangle(0, std::pow(10.0, 3.7), 10, std::pow(10.0, 0.4)), 1, 0.1},
        {CoordinateAxes::X_LOG | CoordinateAxes::Y_LINEAR, DRectangle(1, 1, 1000, 0), 0, 0,
         DRectangle(1, 1, 1000, 0), 0.1, 0.1},
    };
    for (const auto& c : cases) {
        CoordinateAxes axes(c.flags);
        axes.MapInit(&cv.dev, c.data, Rect(), c.xMin, c.yMin);
        const DRectangle& r = axes.DataRect();
        const double tol = 1e-9 * (1 + std::fabs(r.Top()));
        EXPECT_NEAR(r.Left(), c.range.Left(), tol) << "case x1 " << c.data.Left();
        EXPECT_NEAR(r.Right(), c.range.Right(), tol) << "case x2 " << c.data.Right();
        EXPECT_NEAR(r.Top(), c.range.Top(), tol) << "case y1 " << c.data.Top();
        EXPECT_NEAR(r.Bottom(), c.range.Bottom(), tol) << "case y2 " << c.data.Bottom();
        EXPECT_NEAR(axes.GetXScaleDelta(), c.xStep, 1e-9 * c.xStep) << "case x1 " << c.data.Left();
        EXPECT_NEAR(axes.GetYScaleDelta(), c.yStep, 1e-9 * c.yStep) << "case y1 " << c.data.Top();
    }
}

TEST(CoordinateAxes, UnitFactorsScaleTheSteps)
{
    // Steps are taken in unit values: data 0 to 3700 with factor 100 are
    // the units 0 to 37.
    Canvas cv(600, 400);
    CoordinateAxes axes(kPlain);
    axes.SetXAxis("x", "hm", 0, 100.0);
    axes.MapInit(&cv.dev, DRectangle(0, 1, 3650, 0), Rect(), 0, 0);
    EXPECT_DOUBLE_EQ(axes.GetXScaleDelta(), 1.0);
    EXPECT_DOUBLE_EQ(axes.DataRect().Right(), 3700.0);
    EXPECT_DOUBLE_EQ(axes.XDataToUnit(1250, 0), 12.5);
    EXPECT_DOUBLE_EQ(axes.XDataToUnit(1250, 1), 12.0);
    EXPECT_DOUBLE_EQ(axes.XDataToUnit(1250, 2), 13.0);
    EXPECT_DOUBLE_EQ(axes.XUnitToData(2.5), 250.0);
}

TEST(CoordinateAxes, EqualLimitsFallBackToTheDefaultRectangle)
{
    // An x range without extent takes the default rectangle's; with that
    // equal too the axis has no range and no step.
    Canvas cv(600, 400);
    CoordinateAxes axes(kPlain);
    axes.SetDefaultRect(2, 9, 8, 1);
    axes.MapInit(&cv.dev, DRectangle(5, 9, 5, 1), Rect(), 0, 0);
    EXPECT_EQ(axes.DataRect().Left(), 2);
    EXPECT_EQ(axes.DataRect().Right(), 8);

    CoordinateAxes flat(kPlain);
    flat.MapInit(&cv.dev, DRectangle(5, 9, 5, 1), Rect(), 0, 0);
    EXPECT_EQ(flat.DataRect().Left(), flat.DataRect().Right());
    EXPECT_EQ(flat.GetXScaleDelta(), 0.0);
    EXPECT_EQ(flat.Check(Point(300, 200), true), CoordDragParam(0, CoordinateAxes::npos))
        << "no hit test without an x range";
}

TEST(CoordinateAxes, MarginsForLabelsArrowsAndTitles)
{
    // The default axes reserve label width plus tics on the left, arrow room
    // on the right and the label rows below.
    Canvas cv(600, 400);
    CoordinateAxes axes;
    axes.MapInit(&cv.dev, DRectangle(0, 37, 37, 0), Rect(10, 20, 589, 379), 0, 0);
    const int w = axes.GetCharWidth(), h = axes.GetCharHeight();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const int n = 2 + 1 + 2; // "37" + 1, + 2
    const int bottom = 3 * h + h / 2;
    EXPECT_EQ(axes.GetMargins(), Rect(short(n * w + w), short(2 * h), short(3 * w), short(bottom)));
    EXPECT_EQ(axes.ViewRect(), Rect(short(10 + n * w + w), short(20 + 2 * h), short(589 - 3 * w),
                                    short(379 - bottom)));
    EXPECT_EQ(axes.GetMap().ClipRect().Right(), axes.ViewRect().Right() + w);

    CoordinateAxes logY((kPlain ^ CoordinateAxes::Y_LINEAR ^ CoordinateAxes::Y_LOG) |
                        CoordinateAxes::Y_LABELS_LEFT);
    logY.MapInit(&cv.dev, DRectangle(0, 37, 37, 1), Rect(10, 20, 589, 379), 0, 0);
    EXPECT_GT(logY.GetMargins().Left(), 0);

    CoordinateAxes bare(kPlain);
    bare.MapInit(&cv.dev, DRectangle(0, 37, 37, 0), Rect(), 0, 0);
    EXPECT_EQ(bare.ViewRect(), Rect(0, 0, 599, 399)) << "no margins, the whole device";
}

TEST(CoordinateAxes, MapsLinearAndLogarithmicScalesBothWays)
{
    // Data values land on the expected pixels and come back within a pixel.
    Canvas cv(600, 400);
    const struct
    {
        int32_t flags;
        DRectangle data;
        double x, y;
        double fx, fy; // expected fraction of the plot width and height from the left and bottom
    } cases[] = {
        {kPlain, DRectangle(0, 40, 40, 0), 10, 30, 0.25, 0.75},
        {kPlain, DRectangle(-20, 20, 20, -20), 0, -10, 0.5, 0.25},
        {CoordinateAxes::X_LOG | CoordinateAxes::Y_LOG, DRectangle(1, 1000, 1000, 1), 10, 100,
         1.0 / 3, 2.0 / 3},
        {CoordinateAxes::X_LOG | CoordinateAxes::Y_LINEAR, DRectangle(1, 10, 100, 0), 10, 5, 0.5,
         0.5},
    };
    for (const auto& c : cases) {
        CoordinateAxes axes(c.flags);
        axes.MapInit(&cv.dev, c.data, Rect(0, 0, 400, 300), 0, 0);
        const XMap& map = axes.GetMap();
        const Rect& plot = axes.ViewRect();
        const int W = plot.Right() - plot.Left(), H = plot.Bottom() - plot.Top();
        const int px = map.ToViewX(c.x), py = map.ToViewY(c.y, 0);
        EXPECT_NEAR(px, plot.Left() + c.fx * W, 1.0) << "x " << c.x;
        EXPECT_NEAR(py, plot.Bottom() - c.fy * H, 1.0) << "y " << c.y;
        EXPECT_EQ(map.ToViewX(map.DataLeft()), plot.Left());
        EXPECT_EQ(map.ToViewX(map.DataRight()), plot.Right());
        EXPECT_EQ(map.ToViewY(map.DataTop(), 0), plot.Top());
        EXPECT_EQ(map.ToViewY(map.DataBottom(), 0), plot.Bottom());
        // Back to data: the value of the pixel lies within one pixel of x.
        const double back = map.ToDataX(px);
        EXPECT_NEAR(map.ToViewX(back), px, 0) << "x " << c.x;
        EXPECT_LE(std::fabs(back - c.x), std::fabs(map.ToDataX(px + 1) - map.ToDataX(px)))
            << "x " << c.x;
        const double backY = map.ToDataY(py);
        EXPECT_LE(std::fabs(backY - c.y), std::fabs(map.ToDataY(py + 1) - map.ToDataY(py)))
            << "y " << c.y;
    }
}

TEST(CoordinateAxes, ThreeDPoint)
{
    // The perspective point is kept in per mille of the plot area.
    Canvas cv(600, 400);
    CoordinateAxes axes(kPlain);
    axes.MapInit(&cv.dev, DRectangle(0, 1, 1, 0), Rect(0, 0, 1000, 500), 0, 0);
    const Rect& plot = axes.ViewRect();
    EXPECT_EQ(axes.Get3DPointRel(), Point(250, 500));
    EXPECT_EQ(axes.Get3DPoint(), Point(short(plot.Left() + 250), short(plot.Bottom() - 251)))
        << "250.25 and 250.5 pixels, halves away from zero";
    axes.Set3DPoint(Point(short(plot.Left() + 100), short(plot.Bottom() - 50)));
    EXPECT_EQ(axes.Get3DPointRel(), Point(99, 99)) << "100 of 1001 and 50 of 501 pixels";
    axes.Set3DPoint(Point(short(plot.Left() - 30), short(plot.Bottom() + 40)));
    EXPECT_EQ(axes.Get3DPointRel(), Point(0, 0)) << "left of and below the plot: 0";
    axes.Set3DView(SV::T_SIZE<short>(300, 200));
    EXPECT_EQ(axes.Get3DView(), SV::T_SIZE<short>(300, 200));
}

// Axes with three data sets on a canvas.
struct SetsFixture
{
    Canvas cv{600, 400};
    CoordinateAxes axes{kPlain | CoordinateAxes::X_TICS_BOTTOM | CoordinateAxes::Y_TICS_LEFT};
    explicit SetsFixture(short mode, std::vector<bool> shown = {true, false, true, true})
    {
        axes.CoordInit(shown);
        axes.SetCoordMode(mode);
        axes.MapInit(&cv.dev, DRectangle(0, 40, 40, 0), Rect(0, 0, 599, 399), 0, 0);
    }
};

TEST(CoordinateAxes, DataSets)
{
    // The list keeps one map per set and its shown flag.
    SetsFixture f(CoordinateAxes::MODE_MULTIPLE);
    EXPECT_EQ(f.axes.GetCoordCount(), 4);
    EXPECT_EQ(f.axes.GetSelCount(), 3);
    EXPECT_EQ(f.axes.FirstSelectedIndex(), 0);
    EXPECT_EQ(f.axes.ViewRect(2), f.axes.ViewRect()) << "multiple: every set on the plot area";
    EXPECT_EQ(f.axes.DataRect(2), f.axes.DataRect());
    EXPECT_EQ(f.axes.UnselectAll(), 3);
    EXPECT_EQ(f.axes.FirstSelectedItem(), nullptr);
    EXPECT_EQ(f.axes.SelectAll(), 4);
}

TEST(CoordinateAxes, TileLayout)
{
    // Tiles are stacked from the top with gaps of two character heights.
    SetsFixture f(CoordinateAxes::MODE_TILE);
    const Rect& plot = f.axes.ViewRect();
    const int h = f.axes.GetCharHeight();
    const int H = plot.Bottom() - plot.Top() + 1;
    const int tile = (H - 2 * h * 2) / 3;
    const int sets[] = {0, 2, 3};
    for (int j = 0; j < 3; ++j) {
        const Rect& r = f.axes.ViewRect(sets[j]);
        EXPECT_EQ(r.Top(), plot.Top() + j * (tile + 2 * h)) << "tile " << j;
        EXPECT_EQ(r.Bottom() - r.Top() + 1, tile) << "tile " << j;
        EXPECT_EQ(r.Left(), plot.Left());
        EXPECT_EQ(r.Right(), plot.Right());
        EXPECT_EQ(f.axes.GetMap(sets[j]).ClipRect().Top(), r.Top() - h);
    }
    EXPECT_EQ(f.axes.GetTop().ViewRect(), f.axes.ViewRect(0)) << "top map: first tile";
    EXPECT_EQ(f.axes.GetBottom().ViewRect(), f.axes.ViewRect(3)) << "bottom map: last tile";
}

TEST(CoordinateAxes, ThreeDLayout)
{
    // Back and front planes are offset by the perspective point; the sets lie
    // between them, the first nearest the front.
    SetsFixture f(CoordinateAxes::MODE_3D);
    const Rect& plot = f.axes.ViewRect();
    const int W = plot.Right() - plot.Left() + 1, H = plot.Bottom() - plot.Top() + 1;
    const int dx = int(std::lround(W * 0.25)), dy = int(std::lround(H * 0.5));
    EXPECT_EQ(f.axes.GetTop().ViewRect(),
              Rect(short(plot.Left() + dx), plot.Top(), plot.Right(), short(plot.Bottom() - dy)));
    EXPECT_EQ(f.axes.GetBottom().ViewRect(),
              Rect(plot.Left(), short(plot.Top() + dy), short(plot.Right() - dx), plot.Bottom()));
    const Rect& back = f.axes.GetTop().ViewRect();
    const int order[] = {3, 2, 0}; // counted from the last selected set
    for (int j = 0; j < 3; ++j) {
        const int ox = int(std::lround((2 * j + 1) * dx / 6.0));
        const int oy = int(std::lround((2 * j + 1) * dy / 6.0));
        EXPECT_EQ(f.axes.ViewRect(order[j]).Left(), back.Left() - ox) << "set " << order[j];
        EXPECT_EQ(f.axes.ViewRect(order[j]).Top(), back.Top() + oy) << "set " << order[j];
    }
}

TEST(CoordinateAxes, ZoomWithDeviceAndDataValues)
{
    // Zoom ranges come from the reference map; an empty range beeps and
    // changes nothing.
    SetsFixture f(CoordinateAxes::MODE_MULTIPLE);
    const XMap& map = f.axes.GetTop();
    const int a = map.ToViewX(10), b = map.ToViewX(20);
    f.axes.ScaleX(a, b, CoordDragParam(6, CoordinateAxes::npos));
    EXPECT_TRUE(f.axes.HasMapFlags(MAP_ZOOMED_X));
    EXPECT_NEAR(f.axes.DataRect().Left(), 10, 0.1);
    EXPECT_NEAR(f.axes.DataRect().Right(), 20, 0.1);
    f.axes.MapInit(&f.cv.dev, DRectangle(0, 40, 40, 0), Rect(0, 0, 599, 399), 0, 0);
    EXPECT_NEAR(f.axes.DataRect().Left(), 10, 1) << "MapInit keeps a zoomed range";
    EXPECT_TRUE(f.axes.UnscaleX(0));
    EXPECT_FALSE(f.axes.UnscaleX(0));

    const DRectangle before = f.axes.DataRect();
    f.axes.ScaleY(200, 200, CoordDragParam(6, CoordinateAxes::npos));
    EXPECT_EQ(f.axes.DataRect(), before) << "no extent: nothing changes";
    f.axes.ScaleY(map.ToViewY(5, 0), map.ToViewY(15, 0),
                  CoordDragParam(6, CoordinateAxes::top_index));
    EXPECT_NEAR(f.axes.DataRect().Bottom(), 5, 0.2) << "top_index converts with the bottom map";
    EXPECT_NEAR(f.axes.DataRect().Top(), 15, 0.2);
    EXPECT_TRUE(f.axes.UnscaleY(-1));

    f.axes.MapInit(&f.cv.dev, DRectangle(0, 40, 40, 0), Rect(0, 0, 599, 399), 2.0, 0);
    f.axes.ScaleX(3.0, 3.5);
    EXPECT_EQ(f.axes.DataRect().Right(), 5.0) << "at least the minimum step wide";
    f.axes.ScaleY(2.0, 8.0);
    EXPECT_EQ(f.axes.DataRect().Bottom(), 2.0);
    EXPECT_EQ(f.axes.DataRect().Top(), 8.0);
    EXPECT_TRUE(f.axes.IsZoomed());
    f.axes.Unscale();
    EXPECT_FALSE(f.axes.IsZoomed());
}

TEST(CoordinateAxes, ZoomOfOneTile)
{
    // In tile mode a y zoom belongs to its tile; UnscaleY(-1) clears only the
    // main map's bit.
    SetsFixture f(CoordinateAxes::MODE_TILE);
    const XMap& tile = f.axes.GetMap(2);
    f.axes.ScaleY(tile.ToViewY(10, 0), tile.ToViewY(30, 0), CoordDragParam(6, 2));
    EXPECT_TRUE(f.axes.GetMap(2).HasAllFlags(MAP_ZOOMED_Y));
    EXPECT_TRUE(f.axes.HasMapFlags(CoordinateAxes::MAP_TILE_ZOOMED_Y));
    EXPECT_TRUE(f.axes.IsZoomed());
    f.axes.MapInit(&f.cv.dev, DRectangle(0, 40, 40, 0), Rect(0, 0, 599, 399), 0, 0);
    EXPECT_NEAR(f.axes.DataRect(2).Top(), 30, 0.5) << "the tile keeps its zoom";
    EXPECT_DOUBLE_EQ(f.axes.DataRect(0).Top(), 40) << "the other tiles do not";
    f.axes.AddMapFlags(MAP_ZOOMED_Y);
    f.axes.UnscaleY(-1);
    EXPECT_FALSE(f.axes.HasMapFlags(MAP_ZOOMED_Y));
    EXPECT_TRUE(f.axes.GetMap(2).HasAllFlags(MAP_ZOOMED_Y)) << "only the main map's bit";
    EXPECT_TRUE(f.axes.UnscaleY(2));
    EXPECT_FALSE(f.axes.IsZoomed());
}

TEST(CoordinateAxes, ImportAndStorage)
{
    // Labels, units, factors, flags, mode, default rectangle and map flags
    // are stored; ImportData takes the same from another graph.
    struct Holder : XLoadData
    {
        CoordinateAxes& axes;
        explicit Holder(CoordinateAxes& a) : axes(a) {}
        void Registrate(XLoadList* list, short access, void* user) override
        {
            axes.RegistrateCoordinate(list, access, user);
        }
    };
    CoordinateAxes saved(0x12345);
    saved.SetXAxis("Distance", "mm", 1, 0.1);
    saved.SetYAxis("Volume", "cnts", 2, 1000);
    saved.SetCoordMode(CoordinateAxes::MODE_3D);
    saved.SetDefaultRect(1, 9, 4, 2);
    saved.SetDrawMode(2);
    saved.Set3DPointRel(Point(100, 200));
    TempDir dir;
    Holder out(saved);
    ASSERT_EQ(gttest::WriteObject(dir / "axes.vdx", out), XERR_NONE);
    CoordinateAxes read;
    Holder in(read);
    ASSERT_EQ(gttest::ReadObject(dir / "axes.vdx", in), XERR_NONE);
    EXPECT_EQ(read.GetXLabel(), SV::String("Distance [mm]"));
    EXPECT_EQ(read.GetYLabel(), SV::String("Volume [cnts]"));
    EXPECT_EQ(read.GetXUnitFactor(), 0.1);
    EXPECT_EQ(read.GetYUnitFactor(), 1000);
    EXPECT_EQ(read.GetAllFlags(), saved.GetAllFlags());
    EXPECT_EQ(read.GetCoordMode(), CoordinateAxes::MODE_3D);
    EXPECT_EQ(read.GetDefaultRect(), DRectangle(1, 9, 4, 2));
    EXPECT_EQ(read.GetDrawMode(), 2);
    EXPECT_EQ(read.Get3DPointRel(), Point(250, 500)) << "the 3D point is not stored";

    CoordinateAxes imported;
    imported.ImportData(saved);
    EXPECT_EQ(imported.GetXLabel(), saved.GetXLabel());
    EXPECT_EQ(imported.GetAllFlags(), saved.GetAllFlags());
    EXPECT_EQ(imported.GetMapFlags(), saved.GetMapFlags());
    EXPECT_EQ(imported.Get3DPointRel(), Point(250, 500)) << "nor imported";
    CoordinateAxes copy(saved);
    EXPECT_EQ(copy.Get3DPointRel(), Point(100, 200)) << "copies take everything";
}

} // namespace
