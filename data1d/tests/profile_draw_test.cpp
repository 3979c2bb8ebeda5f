// Profiles, band lists and bands drawn on a virtual device through the
// profile's map, checked by pixels: the curve, band boundaries in their
// pens, filled areas with alternating hatches, extent marks, the baseline
// modes, a normalised (inverted) lane, and band labels.
#include "data1d/tests/data1d_test_util.h"

#include "graphtable/core/cell_value.h"
#include "graphtable/core/region_label_format.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_column.h"
#include "graphtable/core/x_report.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
namespace VEXA_UNITY_ID {

using d1test::StraightLane;
using Point = SV::T_POINT<short>;

// A lane flag the tests set and clear themselves: the profile draws its bands only while the lane
// carries it, the curve in either case.
constexpr int32_t SHOW_BANDS = 0x1000;
// Asks for the baseline under the curve. It takes effect only once the profile has base samples;
// until then the base view mode stays 0.
constexpr int32_t BASE_UNDER_CURVE = 0x10000;

// A white device of 200 x 120 pixels; the graph's view is (0, 0, 199, 100)
// over positions 0 to 99 and values 0 (bottom) to 100 (top).
struct Canvas
{
    // The device is 20 rows taller than the graph's view, so rows 101 to 119 stay outside the
    // graph.
    SV::VirtualDevice dev;
    // The data rectangle has 100 at its top and 0 at its bottom because view rows grow downwards.
    // One position is about two pixels wide (199 / 99) and one unit of value is one row, so
    // position 50 lies near column 100 and value 50 near row 50.
    XMap graph{SV::T_RECTANGLE<short>(0, 0, 199, 100), DRectangle(DPoint(0, 100), DPoint(99, 0)),
               0};
    // The index is the pen number the tests speak of: 0 for the curve and baseline, 1 for an
    // ordinary band, 2 for a selected one, 3 for a quantity standard. Four different colours let a
    // pixel tell which pen drew it.
    SV::Pen pens[4] = {SV::Pen(SV::Color(SV::COL_BLACK)), SV::Pen(SV::Color(SV::COL_BLUE)),
                       SV::Pen(SV::Color(SV::COL_RED)), SV::Pen(SV::Color(SV::COL_GREEN))};
    SV::Bitmap shot;
    Canvas()
    {
        SV::TestSupport::EnsureApplication();
        dev.SetOutputSizePixel(SV::T_SIZE<short>(200, 120));
        // Pen and brush are both white so that the rectangle covers its border as well as its
        // inside. The black pen and null brush set afterwards keep later shapes from being filled
        // white.
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        dev.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, 199, 119));
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        graph.MapInit();
        graph.ClipRect() = graph.ViewRect();
        SV::Font font("Liberation Sans", SV::T_SIZE<short>(0, 12));
        font.ChangeTransparent(true);
        dev.ChangeFont(font);
    }
    // The pixel checks read this snapshot, not the device, so it has to be taken after the drawing
    // and before the first check.
    void Grab() { shot = dev.GetBitmap(Point(0, 0), SV::T_SIZE<short>(200, 120)); }
    SV::Color At(int x, int y) const { return shot.GetPixelColor(short(x), short(y)); }
    bool Is(int x, int y, SV::ColorName c) const
    {
        // Only red, green and blue are compared; anything else a colour may carry does not make
        // two pixels differ.
        const SV::Color a = At(x, y), b = SV::Color(c);
        return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() &&
               a.GetBlue() == b.GetBlue();
    }
    bool White(int x, int y) const { return Is(x, y, SV::COL_WHITE); }
    // Pixels of a colour in a column between two rows.
    int Count(int x, int y1, int y2, SV::ColorName c) const
    {
        // Both end rows count, so rows 52 to 99 give at most 48. A range whose first row lies
        // below its last gives 0.
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            n += Is(x, y, c);
        return n;
    }
};

// A vertical lane of 100 samples of one value that shows its bands.
struct FlatLane
{
    StraightLane lane{{10, 0}, {10, 99}};
    explicit FlatLane(double value, std::vector<std::pair<int32_t, int32_t>> bands = {})
    {
        lane.Fill(std::vector<double>(100, value));
        lane.AddFlags(SHOW_BANDS);
        // The maximum is put at the integer midpoint: 20 to 30 gives 25, 60 to 99 gives 79. The
        // samples are filled in first, since the bands are positions within them.
        for (auto [start, end] : bands)
            P().AddPeak(Peak(start, end, (start + end) / 2), ADD_OVERLAP);
    }
    LineImgProfile& P() { return lane.P(); }
};

TEST(ProfileDraw, CurveAndBandBoundariesInTheirPens)
{
    Canvas cv;
    FlatLane f(50, {{20, 30}, {60, 99}});
    StraightLane& lane = f.lane;
    LineImgProfile& p = f.P();
    p.PeakAt(1)->SetSelected(true);
    // This gives the profile's own map the graph's scale. Every view position below is read from
    // that map, so it must come before them.
    p.MapInit(cv.graph);
    const ProMap& map = p.GetMap();
    p.Draw(&cv.dev, cv.pens, XPEN_DEFAULT_0, 0);
    cv.Grab();
    // The curve is flat, so this one row holds for every column. The counts start two rows below
    // it and end one row above value 0, which leaves about 48 rows; asking for more than 40 allows
    // for small gaps but not for a short line.
    const int y50 = map.ToViewY(50, 0);
    EXPECT_TRUE(cv.Is(100, y50, SV::COL_BLACK)) << "the curve";
    const int x20 = map.DataToViewX(20), x31 = map.DataToViewX(31);
    // Boundaries from the curve down to value 0 (no baseline).
    EXPECT_GT(cv.Count(x20, y50 + 2, map.ToViewY(0, 0) - 1, SV::COL_BLUE), 40) << "pen 1";
    EXPECT_GT(cv.Count(x31, y50 + 2, map.ToViewY(0, 0) - 1, SV::COL_BLUE), 40)
        << "one sample past the end";
    EXPECT_TRUE(cv.White(map.DataToViewX(25), y50 + 10)) << "nothing inside without fill";
    // The band ends at 99, the last sample, so one sample past the end would be position 100,
    // outside the lane.
    const int x60 = map.DataToViewX(60), x99 = map.DataToViewX(99);
    EXPECT_GT(cv.Count(x60, y50 + 2, map.ToViewY(0, 0) - 1, SV::COL_RED), 40) << "selected: pen 2";
    EXPECT_GT(cv.Count(x99, y50 + 2, map.ToViewY(0, 0) - 1, SV::COL_RED), 40)
        << "a band ending on the last sample: its right boundary there";

    // By standard: a quantity standard takes pen 3 with 0x400 and 0x100.
    Canvas std;
    // The band stays selected from the first drawing, so green also shows that the standard's pen
    // wins over the selection. The map needs no new MapInit, as each Canvas has the same graph.
    p.PeakAt(1)->SetQStd(2);
    p.Draw(&std.dev, std.pens, XPEN_DEFAULT_0, D1DRAW_BY_STANDARD | D1DRAW_QSTD_PEN);
    std.Grab();
    EXPECT_GT(std.Count(x60, y50 + 2, map.ToViewY(0, 0) - 1, SV::COL_GREEN), 40);
    EXPECT_GT(std.Count(x20, y50 + 2, map.ToViewY(0, 0) - 1, SV::COL_BLUE), 40);
    // The same selected standard gets pen 1 when D1DRAW_BY_STANDARD comes without D1DRAW_QSTD_PEN,
    // and pen 2 without flags: drawing by standard sets the selection aside.
    EXPECT_EQ(PeakList::PenIndex(p.GetPeakList().GetPeakAt(1), D1DRAW_BY_STANDARD), 1);
    EXPECT_EQ(PeakList::PenIndex(p.GetPeakList().GetPeakAt(1), 0), 2);

    // Lane without the bands flag: the curve only.
    Canvas bare;
    // The bands stay in the list; only the lane's flag keeps them from being drawn.
    lane.ClearFlags(SHOW_BANDS);
    p.Draw(&bare.dev, bare.pens, XPEN_DEFAULT_0, 0);
    bare.Grab();
    EXPECT_EQ(bare.Count(x20, y50 + 2, map.ToViewY(0, 0) - 1, SV::COL_BLUE), 0);
}

TEST(ProfileDraw, FilledAreasAlternateTheirHatches)
{
    Canvas cv;
    FlatLane f(80, {{10, 40}, {50, 80}});
    LineImgProfile& p = f.P();
    p.MapInit(cv.graph);
    p.Draw(&cv.dev, cv.pens, XPEN_DEFAULT_0, D1DRAW_FILL);
    cv.Grab();
    const ProMap& map = p.GetMap();
    // Along each hatch line the next pixel is up-right (one style) or
    // down-right (the other); count both in each band's area.
    auto diagonals = [&](double from, double to, int& up, int& down) {
        // The two pixels left out on each side keep the vertical boundaries out of the counts, and
        // the rows for values 70 to 10 stay clear of the curve at 80 and of the bottom edge.
        up = down = 0;
        for (int x = map.DataToViewX(from) + 2; x < map.DataToViewX(to) - 2; ++x)
            for (int y = map.ToViewY(70, 0); y < map.ToViewY(10, 0); ++y) {
                if (!cv.Is(x, y, SV::COL_BLUE)) continue;
                up += cv.Is(x + 1, y - 1, SV::COL_BLUE);
                down += cv.Is(x + 1, y + 1, SV::COL_BLUE);
            }
    };
    int up1, down1, up2, down2;
    diagonals(10, 41, up1, down1);
    diagonals(50, 81, up2, down2);
    // Both areas must be shown to have hatches first: an empty one gives 0 > 0, which is false,
    // and would pass below as the opposite of an up-right neighbour.
    EXPECT_GT(up1 + down1, 20) << "the first area is hatched";
    EXPECT_GT(up2 + down2, 20) << "the second area is hatched";
    EXPECT_NE(up1 > down1, up2 > down2) << "neighbouring bands hatch the other way";
    EXPECT_TRUE(cv.White(map.DataToViewX(45), map.ToViewY(40, 0))) << "between the bands";
}

TEST(ProfileDraw, ExtentMarksAlongTheViewEdges)
{
    Canvas cv;
    FlatLane f(50, {{20, 30}});
    LineImgProfile& p = f.P();
    p.MapInit(cv.graph);
    p.Draw(&cv.dev, cv.pens, XPEN_DEFAULT_0, D1DRAW_EXTENT);
    cv.Grab();
    const ProMap& map = p.GetMap();
    const int top = map.ViewTop(), bottom = map.ViewBottom();
    for (int x = map.DataToViewX(20); x <= map.DataToViewX(31); ++x) {
        EXPECT_TRUE(cv.Is(x, top, SV::COL_BLUE)) << x;
        EXPECT_TRUE(cv.Is(x, bottom, SV::COL_BLUE)) << x;
    }
    EXPECT_TRUE(cv.White(map.DataToViewX(40), top));
    // Checked at the top edge because a band's boundary runs from the curve down to value 0 and
    // cannot colour a pixel up here.
    EXPECT_TRUE(cv.Is(map.DataToViewX(20), top + 2, SV::COL_BLUE)) << "tick into the view";
}

TEST(ProfileDraw, BaselineModes)
{
    FlatLane f(50);
    StraightLane& lane = f.lane;
    LineImgProfile& p = f.P();
    lane.ClearFlags(SHOW_BANDS);
    lane.AddFlags(BASE_UNDER_CURVE);
    EXPECT_EQ(p.GetBaseViewMode(), 0) << "no base samples";
    ASSERT_TRUE(BaselineFromLevel(&p, 20));
    EXPECT_EQ(p.GetBaseViewMode(), 1);
    // The under-curve flag is still set and base samples exist, so the 0 shows that 0x40000
    // overrides it.
    lane.AddFlags(0x40000);
    EXPECT_EQ(p.GetBaseViewMode(), 0) << "baseline hidden";
    lane.ClearFlags(0x40000 | BASE_UNDER_CURVE);
    lane.AddFlags(0x20000);
    EXPECT_EQ(p.GetBaseViewMode(), 2);

    // Mode 1: the baseline under the curve, the boundaries end on it.
    lane.ClearFlags(0x20000);
    lane.AddFlags(BASE_UNDER_CURVE | SHOW_BANDS);
    p.AddPeak(Peak(20, 30, 25), ADD_OVERLAP);
    Canvas cv;
    p.MapInit(cv.graph);
    const ProMap& map = p.GetMap();
    p.Draw(&cv.dev, cv.pens, XPEN_DEFAULT_0, 0);
    cv.Grab();
    // The band's left boundary. With the curve at 50 and the baseline at 20, value 35 lies on the
    // line and value 10 below its end. Column 80 is near position 40, outside the band, so the
    // black pixel there belongs to the baseline.
    const int x = map.DataToViewX(20);
    EXPECT_TRUE(cv.Is(80, map.ToViewY(20, 0), SV::COL_BLACK)) << "the baseline";
    EXPECT_TRUE(cv.Is(x, map.ToViewY(35, 0), SV::COL_BLUE));
    EXPECT_TRUE(cv.White(x, map.ToViewY(10, 0))) << "the boundary stops at the baseline";

    // Mode 2: a zero line.
    lane.ClearFlags(BASE_UNDER_CURVE);
    lane.AddFlags(0x20000);
    Canvas zero;
    p.Draw(&zero.dev, zero.pens, XPEN_DEFAULT_0, 0);
    zero.Grab();
    EXPECT_TRUE(zero.Is(80, map.ToViewY(0, 0), SV::COL_BLACK));
    // The base samples at 20 are still there; this mode draws its line at 0 in place of them.
    EXPECT_TRUE(zero.White(80, map.ToViewY(20, 0)));
}

TEST(ProfileDraw, AnInvertedLaneDrawsItsBandsMirrored)
{
    // A lane drawn against the reference axis: after normalising, profile
    // position x shows at reference 99 - x, the band's start on the right.
    Canvas cv;
    StraightLane lane({10, 99}, {10, 0});
    lane.SetReference(99, 0);
    std::vector<double> ramp(100);
    for (size_t i = 0; i < 100; ++i)
        ramp[i] = double(i);
    lane.Fill(ramp);
    lane.AddFlags(SHOW_BANDS);
    LineImgProfile& p = lane.P();
    // Normalising installs the mirrored conversions in the map. The later MapInit sets the view's
    // scale and leaves them in place, which the comparison of positions 20 and 79 relies on.
    ASSERT_EQ(p.Normalize(), XERR_NONE);
    ASSERT_TRUE(p.GetMap().IsInverted());
    p.AddPeak(Peak(10, 20, 15), ADD_OVERLAP);
    p.MapInit(cv.graph);
    p.Draw(&cv.dev, cv.pens, XPEN_DEFAULT_0, 0);
    cv.Grab();
    const ProMap& map = p.GetMap();
    EXPECT_EQ(map.DataToViewX(20), map.XMap::ToViewX(79));
    // The curve at reference r is the sample 99 - r: high on the left.
    EXPECT_TRUE(cv.Is(map.XMap::ToViewX(10), map.ToViewY(89, 0), SV::COL_BLACK));
    // Positions 10 to 20 mirror to references 89 to 79. The extra sample past the end is added on
    // the right of the view, giving 90, not at the mirrored end. The ramp is 20 high at reference
    // 79 and 9 at 90, so values 10 and 5 lie under the curve on the boundaries.
    const int left = map.XMap::ToViewX(79), right = map.XMap::ToViewX(90);
    EXPECT_TRUE(cv.Is(left, map.ToViewY(10, 0), SV::COL_BLUE));
    EXPECT_TRUE(cv.Is(right, map.ToViewY(5, 0), SV::COL_BLUE));
    EXPECT_TRUE(cv.White(map.XMap::ToViewX(15), map.ToViewY(5, 0)));
}

// Every band's label is "B".
class Labels : public ReportInterface
{
public:
    void GetCellValue(const XColumn&, const RowData&, CellValue& cell) const override
    {
        cell = SV::String("B");
    }
};

TEST(ProfileDraw, LabelsAboveTheCurveInsideTheView)
{
    Canvas cv;
    // A low curve leaves about 70 rows above it for the label.
    FlatLane f(30, {{40, 60}});
    LineImgProfile& p = f.P();
    Peak edge(0, 0, 0);
    edge.SetEPos(0);
    p.AddPeak(edge, ADD_OVERLAP);
    XReport report(std::make_shared<Labels>());
    report.GetColumns().Add(
        std::make_shared<XColumn>(7, CellValue::TYPE_STRING, SV::String("n"), 0, 0, 10, 0), true);
    RegionLabelFormat format;
    // The selection names the column by its id, so it must match the 7 given to the column above.
    format.SetColumnSelection({7});
    format.SetLabelFlags(RegionLabelFormat::LABEL_VALUE | RegionLabelFormat::LABEL_PLAIN |
                         RegionLabelFormat::LABEL_TRIM);
    SV::Font font("Liberation Sans", SV::T_SIZE<short>(0, 14));
    font.ChangeTransparent(true);
    format.SetFont(font);
    // Centred on the band, standing on the point above the curve.
    format.SetDrawFlags(0x1000 | 0x2 | 0x40);
    EXPECT_EQ(p.DrawPeakLabels(&cv.dev, &format, cv.graph, &report, 0), 2);
    cv.Grab();
    // The labels were drawn from the graph itself; the map is set up here only to find the pixels
    // to check.
    const ProMap& map = [&]() -> const ProMap& {
        p.MapInit(cv.graph);
        return p.GetMap();
    }();
    const int y = map.ToViewY(30, 0);
    // The curve is not drawn in this test, so any pixel that is not white comes from a label,
    // including the paler edges of its letters.
    auto dark = [&](int x1, int x2, int y1, int y2) {
        int n = 0;
        for (int x = x1; x <= x2; ++x)
            for (int yy = y1; yy <= y2; ++yy)
                n += !cv.White(x, yy);
        return n;
    };
    // The edge band was added last but starts at 0, so it comes first in the list and the band
    // from 40 to 60 has index 1.
    const int xc = map.DataToViewX(p.GetPeakList().GetPeakAt(1).GetEPos());
    EXPECT_GT(dark(xc - 12, xc + 12, y - 30, y - 1), 5) << "the label above the curve";
    EXPECT_EQ(dark(xc - 12, xc + 12, y + 2, y + 30), 0) << "nothing below it";
    EXPECT_EQ(dark(0, 10, 0, 110), 0) << "a centroid on the view's left edge draws nothing";
}

} // namespace VEXA_UNITY_ID
} // namespace
