// Region integration against numpy over the same pixels, the integration
// rules of small cases, perimeters, the shape factory, clones and the
// shapes through an evaluation file.
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"
#include "data2d/region/reg_overlay_list.h"
#include "data2d/tests/region_test_util.h"
#include "image/lines/line_list_util.h"
#include "image/tests/image_test_util.h"
#include "overlay/shapes/select_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using namespace regiontest;

// Python's values of the runs over the image: count, integral, min, max,
// deviation (the record's formula in exact integers), centroid x and y.
// Runs are clipped to the image as the image's walk clips them.
const char* kNumpyScript = R"(
import sys, numpy
w, h = int(sys.argv[2]), int(sys.argv[3])
img = numpy.fromfile(sys.argv[1], dtype='<u2').reshape(h, w)
act = numpy.fromfile(sys.argv[4], dtype='<f8')
low, high = int(sys.argv[6]), int(sys.argv[7])
mask = numpy.zeros((h, w), dtype=bool)
for line in open(sys.argv[5]):
    y, xs, xe = map(int, line.split())
    if y < 0 or y >= h: continue
    xs, xe = max(xs, 0), min(xe, w - 1)
    if xs <= xe: mask[y, xs:xe + 1] = True
levels = img[mask]
a = act[levels]
inside = (levels >= low) & (levels <= high)
ys, xs = numpy.nonzero(mask)
n = int(inside.sum())
s = float(a[inside].sum())
q = float((a[inside] ** 2).sum())
dev = 0.0
if n > 1:
    var = q - s * s / n
    if var > 0: dev = (var / (n - 1)) ** 0.5
cx = int(xs[inside].sum()) // n if n else 0
cy = int(ys[inside].sum()) // n if n else 0
mn = float(a.min()) if a.size else float('nan')
mx = float(a.max()) if a.size else float('nan')
print(n, repr(s), repr(mn), repr(mx), repr(dev), cx, cy)
)";

// Python's answer for one shape, in the order in which the script prints it. The later checks
// compare these numbers with the shape's own record.
struct Expected
{
    // An empty answer stores nothing, so n stays at -1. A real count is 0 or more, which lets
    // Check tell a run without output from a shape with no pixels in its window.
    int64_t n = -1;
    double sum = 0, min = 0, max = 0, dev = 0;
    int64_t cx = 0, cy = 0;
};

// Reads the seven numbers by position, so the order here must follow the script's print line: n,
// sum, min, max, deviation, then centroid x and y.
Expected Parse(const std::string& text)
{
    Expected e;
    std::istringstream s(text);
    s >> e.n >> e.sum >> e.min >> e.max >> e.dev >> e.cx >> e.cy;
    return e;
}

// The tolerance is relative plus a small absolute part: a wanted 1000000 may be off by about 1e-6,
// while a wanted 0 still has 1e-12 of room instead of demanding an exact match.
void ExpectClose(double got, double want, const char* what, const std::string& shape)
{
    EXPECT_NEAR(got, want, std::fabs(want) * 1e-12 + 1e-12) << what << " of " << shape;
}

// Fixture whose Check measures a shape twice: once through Integrate, once in Python from files
// holding the same pixels, runs and activities. The files keep the same names in m_dir, so each
// call overwrites those of the call before.
class RegionIntegrate : public RegionRawTest
{
protected:
    // Integrates the shape and compares it with numpy on the shape's runs.
    void Check(RegionOverlay& shape, const std::string& name, const GreyValues& g,
               const GrayScaleImageRawData& raw)
    {
        ImageLineList list;
        shape.BuildLineList(list);
        // Guards against a comparison that would pass on nothing: a shape without runs has an
        // empty mask in the script as well.
        ASSERT_GT(list.GetArea(), 0) << name;
        shape.Integrate(raw);
        EXPECT_TRUE(shape.HasAllFlags(REGFLAG_MEASURED)) << name;
        WriteBytes(m_dir / "runs.txt", RunsText(list));
        // The table holds one 8-byte double per level, and the script looks activities up as
        // act[level]. The loop therefore includes the maximum level itself; without that entry a
        // pixel at the top level would index past the table's end.
        std::string act;
        for (int32_t l = 0; l <= raw.GetMaxLevel(); ++l) {
            const double a = raw.GetLevelActivity(l);
            act.append(reinterpret_cast<const char*>(&a), sizeof a);
        }
        WriteBytes(m_dir / "act.f8", act);
        // Two bytes per grey value in the host's byte order. The script reads them as '<u2', so
        // this relies on a little-endian host.
        std::string bytes(reinterpret_cast<const char*>(g.v.data()), g.v.size() * 2);
        WriteBytes(m_dir / "img.u2", bytes);
        // A shape without limits counts every level, so the script gets the full range as its
        // window and needs no case of its own. Both ends of the window belong to it.
        const SV::T_RANGE<int32_t> window =
            shape.HasLimits() ? shape.GetLimits() : SV::T_RANGE<int32_t>(0, raw.GetMaxLevel());
        // The script takes its arguments by position: image, width, height, activity table, runs,
        // lowest level, highest level. A change of order here needs the same change in its
        // sys.argv indices.
        std::ostringstream args;
        args << (m_dir / "img.u2") << ' ' << g.w << ' ' << g.h << ' ' << (m_dir / "act.f8") << ' '
             << (m_dir / "runs.txt") << ' ' << window.Min() << ' ' << window.Max();
        const std::string out = imagetest::Python(m_dir, kNumpyScript, args.str());
        const Expected e = Parse(out);
        ASSERT_GE(e.n, 0) << "numpy answered: " << out;
        // The area is a pixel count, so it is compared exactly. With limits it counts only the
        // pixels whose level lies in the window, not the shape's whole outline.
        EXPECT_EQ(shape.GetArea(), double(e.n)) << "area of " << name;
        ExpectClose(shape.GetIntegral(), e.sum, "integral", name);
        ExpectClose(shape.GetMinActivity(), e.min, "min", name);
        ExpectClose(shape.GetMaxActivity(), e.max, "max", name);
        ExpectClose(shape.GetDeviation(), e.dev, "deviation", name);
        // The centroid is exact too, because both sides work in whole pixels: the script divides
        // the coordinate sums by n with integer division.
        EXPECT_EQ(shape.GetPosition(), DPair(double(e.cx), double(e.cy))) << "centroid of " << name;
        // The background is a value per pixel, so the corrected integral drops by 1234.5 times the
        // area. The integral per area is checked after it is set and must still be the uncorrected
        // mean. Both need a shape with at least one pixel in its window.
        shape.SetBkgValue(1234.5);
        ExpectClose(shape.GetIntegralMinusBkg(), e.sum - 1234.5 * double(e.n), "minus bkg", name);
        ExpectClose(shape.GetIntegralPerArea(), e.sum / double(e.n), "per area", name);
    }
};

TEST_F(RegionIntegrate, ShapesAgainstNumpyOnARandom16BitImage)
{
    // Area, integral, min, max, deviation, centroid and the background
    // subtraction equal numpy's on the same pixels, for each shape, also
    // partly outside the image and with a level window.
    const GreyValues g = RandomImage(97, 61, 12345);
    auto raw = Load(g);
    ASSERT_TRUE(raw);

    RectangleOverlay rect;
    Place(rect, LRect(5, 7, 60, 40));
    Check(rect, "rectangle", g, *raw);

    // The rectangle sticks out on the left, right and bottom. Clipped to the 97 x 61 image it
    // keeps columns 0 to 96 and rows 50 to 60, that is 97 * 11 = 1067 pixels.
    RectangleOverlay outside;
    Place(outside, LRect(-10, 50, 120, 80));
    Check(outside, "rectangle partly outside", g, *raw);

    EllipseOverlay ellipse;
    Place(ellipse, LRect(10, 3, 80, 58));
    Check(ellipse, "ellipse", g, *raw);

    EllipseOverlay limited;
    Place(limited, LRect(20, 10, 70, 50));
    // Count, integral, deviation and centroid now use only levels 10000 to 40000, while min and
    // max still come from every pixel of the ellipse, as in the script's a.min() and a.max().
    limited.SetLimits(SV::T_RANGE<int32_t>(10000, 40000), raw->GetMaxLevel());
    ASSERT_TRUE(limited.HasLimits());
    Check(limited, "ellipse with limits", g, *raw);

    PointRegionOverlay point;
    Place(point, LRect(30, 30, 33, 34));
    Check(point, "point region", g, *raw);
}

TEST_F(RegionIntegrate, SmallCasesByHand)
{
    // Fewer than 3 points measure nothing; one pixel has deviation 0; two
    // pixels 1 and 3 give sqrt(2); the centroid of x 0 and 1 is 0; limits
    // count only their window but min and max see every pixel.
    GreyValues g = ConstantImage(4, 3, 5);
    // Together with the constant 5 this leaves twelve pixels: one 1, one 3, one 30 and nine of 5.
    // The expected numbers below follow from these.
    g.at(0, 0) = 1;
    g.at(1, 0) = 3;
    g.at(3, 2) = 30;
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->GetLevelActivity(3), 3.0) << "activities of this image are its levels";

    // This rectangle is never placed; only its bounds are recalculated, so it keeps the outline of
    // its default transformation.
    RectangleOverlay few;
    few.recalcBounds();
    few.Integrate(*raw);
    EXPECT_GT(few.GetArea(), 0) << "the identity rectangle is one pixel";

    // Cuts the outline to two points just before the runs are built. Integrate builds its runs
    // through this virtual method, so it meets an outline too short to enclose anything.
    struct Degenerate : RectangleOverlay
    {
        void BuildLineList(ImageLineList& list) override
        {
            m_points.resize(2);
            RegionOverlay::BuildLineList(list);
        }
    } two;
    Place(two, LRect(0, 0, 3, 2));
    two.Integrate(*raw);
    EXPECT_EQ(two.GetArea(), 0);
    EXPECT_EQ(two.GetIntegral(), 0);
    // With no pixel seen, min and max keep their starting values: min starts at the image's
    // highest activity so that the first pixel can lower it, and max starts at 0.
    EXPECT_EQ(two.GetMinActivity(), raw->GetMaxActivity());
    EXPECT_EQ(two.GetMaxActivity(), 0);

    RectangleOverlay pair;
    Place(pair, LRect(0, 0, 1, 0));
    pair.Integrate(*raw);
    EXPECT_EQ(pair.GetArea(), 2);
    // Levels 1 and 3 have sum 4 and square sum 10. The variance term is 10 - 4 * 4 / 2 = 2,
    // divided by n - 1 = 1, which gives sqrt(2).
    EXPECT_DOUBLE_EQ(pair.GetDeviation(), std::sqrt(2.0));
    // The x coordinates 0 and 1 add up to 1, and 1 / 2 in integers is 0, so the centroid falls on
    // the left pixel and not between the two.
    EXPECT_EQ(pair.GetPosition(), DPair(0, 0));

    RectangleOverlay one;
    Place(one, LRect(3, 2, 3, 2));
    one.Integrate(*raw);
    EXPECT_EQ(one.GetArea(), 1);
    EXPECT_EQ(one.GetDeviation(), 0);
    EXPECT_EQ(one.GetPosition(), DPair(3, 2));

    RectangleOverlay window;
    Place(window, LRect(0, 0, 3, 2));
    window.SetLimits(SV::T_RANGE<int32_t>(2, 20), raw->GetMaxLevel());
    window.Integrate(*raw);
    // Of the twelve pixels the 1 and the 30 drop out, leaving one 3 and nine of 5: area 10 and
    // integral 48. Min and max below still report 1 and 30.
    EXPECT_EQ(window.GetArea(), 10) << "levels 1 and 30 lie outside the window";
    EXPECT_EQ(window.GetIntegral(), 3 + 9 * 5);
    EXPECT_EQ(window.GetMinActivity(), 1);
    EXPECT_EQ(window.GetMaxActivity(), 30);
}

// The integration pixel by pixel, as every pixel reached ProcessPixel
// before the runs were summed as levels: the activity of a level is the
// image's table entry, or a + b level.
class PerPixelArea : public RegionCalcArea
{
public:
    // The line is kept in this class's own member and not handed to the base through
    // SetActivityLine, since ProcessRun here works out each activity itself.
    PerPixelArea(double initialMin, int32_t low, int32_t high, const ActivityLine& line)
        : RegionCalcArea(initialMin, low, high), m_pixelLine(line)
    {
    }
    // Replaces the base class's handling of a whole run, which is the part under test, and feeds
    // ProcessPixel one pixel at a time. The rest, such as FinishCalculate, stays the base's, so a
    // difference in results points to the run sums.
    void ProcessRun(const PixelRun& run) override
    {
        // ForEachLevel hands over levels only, so the column is counted along here. This relies on
        // the levels coming from left to right without gaps; otherwise the centroid would be
        // wrong.
        int32_t x = run.column;
        run.ForEachLevel([&](int32_t level) {
            // An integer line is evaluated in 64 bits and turned into a double only at the end, so
            // a falling line may go below zero: 7 - 3 * 10 gives -23.
            const double a = m_pixelLine.integer
                                 ? double(m_pixelLine.a + m_pixelLine.b * int64_t(level))
                                 : run.activity[level];
            ProcessPixel(x++, run.line, a, level);
        });
    }

private:
    ActivityLine m_pixelLine;
};

// Every value of two finished areas, bit for bit.
void ExpectSameBits(const RegionCalcArea& got, const RegionCalcArea& want, const std::string& what)
{
    // Comparing the bytes is stricter than ==, which takes 0.0 and -0.0 as equal, and it also lets
    // two identical NaN values match. The memcpy reads the bits without breaking the aliasing
    // rules.
    const auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    EXPECT_EQ(got.GetCount(), want.GetCount()) << "count of " << what;
    EXPECT_EQ(bits(got.GetSum()), bits(want.GetSum()))
        << "sum of " << what << ": " << got.GetSum() << " against " << want.GetSum();
    EXPECT_EQ(bits(got.GetMin()), bits(want.GetMin())) << "min of " << what;
    EXPECT_EQ(bits(got.GetMax()), bits(want.GetMax())) << "max of " << what;
    EXPECT_EQ(bits(got.GetDeviation()), bits(want.GetDeviation()))
        << "deviation of " << what << ": " << got.GetDeviation() << " against "
        << want.GetDeviation();
    EXPECT_EQ(got.GetSumX(), want.GetSumX()) << "centroid x of " << what;
    EXPECT_EQ(got.GetSumY(), want.GetSumY()) << "centroid y of " << what;
}

// Adds a fixed set of shapes and a comparison of the run sums with PerPixelArea. No Python is
// involved, so the results can be held to bit equality instead of a tolerance.
class RegionRunSums : public RegionIntegrate
{
protected:
    // Shapes over a w x h image: rectangles inside, partly and wholly
    // outside, ellipses, a point region and random polygons (crossing
    // themselves too).
    static std::vector<std::shared_ptr<RegionOverlay>> Shapes(int32_t w, int32_t h, uint32_t seed)
    {
        std::vector<std::shared_ptr<RegionOverlay>> shapes;
        // For an image of w x h these are the full image, one inside, one crossing the left, right
        // and bottom edges, one wholly to the right of the image, and a single pixel. Each is used
        // as a rectangle and as an ellipse.
        const LRect rects[] = {LRect(0, 0, w - 1, h - 1), LRect(5, 7, w - 9, h - 4),
                               LRect(-10, h / 2, w + 20, h + 8), LRect(w + 3, 0, w + 40, h),
                               LRect(3, 3, 3, 3)};
        for (const LRect& r : rects) {
            auto rect = std::make_shared<RectangleOverlay>();
            Place(*rect, r);
            shapes.push_back(rect);
            auto ellipse = std::make_shared<EllipseOverlay>();
            Place(*ellipse, r);
            shapes.push_back(ellipse);
        }
        auto point = std::make_shared<PointRegionOverlay>();
        Place(*point, LRect(w / 3, h / 3, w / 3 + 4, h / 3 + 5));
        shapes.push_back(point);
        uint32_t x = seed;
        // A small generator with a fixed seed, so a failing shape index can be reproduced. The
        // state wraps at 32 bits, and the low 8 bits are dropped because they repeat with short
        // periods in such a generator. Both lo and hi can come out: next(3, 12) takes the
        // remainder by 10 and adds 3.
        const auto next = [&x](int32_t lo, int32_t hi) {
            x = x * 1664525u + 1013904223u;
            return lo + int32_t((x >> 8) % uint32_t(hi - lo + 1));
        };
        for (int k = 0; k < 6; ++k) {
            auto polygon = std::make_shared<PolygonOverlay>();
            // The identity transformation makes the polygon's points pixel coordinates directly.
            polygon->SetTransformator(LinXForm(1, 0, 0, 0, 1, 0));
            std::vector<LPoint> points;
            const int n = next(3, 12);
            for (int i = 0; i < n; ++i)
                points.push_back(LPoint(next(-5, w + 5), next(-5, h + 5)));
            // An EXPECT and not an ASSERT, because ASSERT returns without a value and this
            // function has to return the shapes.
            EXPECT_TRUE(polygon->SetPoints(points)) << "polygon " << k;
            shapes.push_back(polygon);
        }
        return shapes;
    }

    // Every shape in every window, through the runs and pixel by pixel.
    void Compare(const GrayScaleImageRawData& raw, const std::vector<SV::T_RANGE<int32_t>>& windows,
                 const ActivityLine& line, const std::string& image)
    {
        int32_t shapeIndex = 0;
        // The constant seed gives the same shapes for every image of the same size, so calls with
        // other lines or cache settings measure the same regions.
        for (const auto& shape : Shapes(raw.GetDataWidth(), raw.GetDataHeight(), 77u)) {
            ImageLineList list;
            // One line list serves both areas in every window, so the two paths can't differ in
            // which pixels they visit.
            shape->BuildLineList(list);
            for (const SV::T_RANGE<int32_t>& window : windows) {
                const std::string what = image + ", shape " + std::to_string(shapeIndex) + " (" +
                                         shape->GetTypeString().StdString() + "), window " +
                                         std::to_string(window.Min()) + ".." +
                                         std::to_string(window.Max());
                // Both areas start their minimum at the image's highest activity, also when the
                // line under test gives other values. The starting point has to be the same on
                // both sides for the minima to be comparable.
                RegionCalcArea runs(raw.GetMaxActivity(), window.Min(), window.Max());
                runs.SetActivityLine(line);
                runs.SetLineList(list);
                PerPixelArea pixels(raw.GetMaxActivity(), window.Min(), window.Max(), line);
                pixels.SetLineList(list);
                // The order is fixed: line list first, then the walk over the image, then
                // FinishCalculate, and only then are deviation and centroid read.
                ASSERT_TRUE(raw.ProcessCalcArea(runs)) << what;
                ASSERT_TRUE(raw.ProcessCalcArea(pixels)) << what;
                runs.FinishCalculate();
                pixels.FinishCalculate();
                ExpectSameBits(runs, pixels, what);
            }
            ++shapeIndex;
        }
    }
};

TEST_F(RegionRunSums, LevelSumsEqualThePixelByPixelPath)
{
    // Runs summed as levels in integers give bit for bit what the pixel by
    // pixel path gives, on random 8- and 16-bit images held in memory and
    // read through the line cache, for the image's own table and for other
    // lines a + b level (falling ones too), in full, partial, single-level
    // and empty windows.
    const GreyValues g16 = RandomImage(211, 67, 4242);
    std::vector<uint8_t> bytes8(size_t(173) * 59);
    // Scatters the bytes over the grey range without a random source, so every run sees the same
    // image. For i = 1 the product shifted by 13 is 324027, whose low byte is 187.
    for (size_t i = 0; i < bytes8.size(); ++i)
        bytes8[i] = uint8_t((i * 2654435761u) >> 13);
    for (bool cached : {false, true}) {
        // The limit is set before the images are opened. The pixels take 211 * 67 * 2 = 28274 and
        // 173 * 59 = 10207 bytes, so neither image fits under 4000. The IsInMemory checks below
        // confirm that each pass really takes the path it is named after.
        CachedAccess::SetCacheMaxMemSize(cached ? 4000u : 0xFFFFFFFFu);
        const std::string where = cached ? " behind the cache" : " in memory";
        auto raw16 =
            Grey(cached ? "c16.raw" : "m16.raw", Header(g16.w, g16.h, 16), imagetest::Words(g16.v));
        auto raw8 = Grey(cached ? "c8.raw" : "m8.raw", Header(173, 59, 8), bytes8);
        ASSERT_TRUE(raw16 && raw16->IsValid() && raw8 && raw8->IsValid());
        EXPECT_EQ(raw16->IsInMemory(), !cached);
        EXPECT_EQ(raw8->IsInMemory(), !cached);
        const ActivityLine own16 = raw16->GetActivityLine();
        ASSERT_TRUE(own16.integer && own16.a == 0 && own16.b == 1)
            << "the raw levels are the activities";
        // In order: the full range, a window wider than the levels, a part, only the lowest level,
        // only the highest level, and an empty window whose low end lies above its high end. The
        // 8-bit list follows the same idea.
        const std::vector<SV::T_RANGE<int32_t>> windows16 = {
            {0, 65535}, {-5, 70000}, {10000, 40000}, {0, 0}, {65535, 65535}, {300, 200}};
        const std::vector<SV::T_RANGE<int32_t>> windows8 = {{0, 255}, {-1, 300},  {20, 90},
                                                            {17, 17}, {255, 255}, {9, 3}};
        // Besides the image's own line: one that falls below zero from level 3 on (7 - 9 = -2),
        // one that inverts the 16-bit range, and one that changes sign between level 455 (-1) and
        // level 456 (8).
        const ActivityLine lines[] = {own16, {true, 7, -3}, {true, 65535, -1}, {true, -4096, 9}};
        for (const ActivityLine& line : lines) {
            const std::string l = " line " + std::to_string(line.a) + " + " +
                                  std::to_string(line.b) + " level" + where;
            Compare(*raw16, windows16, line, "16 bits" + l);
            Compare(*raw8, windows8, line, "8 bits" + l);
        }
    }
}

TEST_F(RegionRunSums, IntegrationEqualsThePixelByPixelPath)
{
    // Integrate stores what the pixel by pixel path measures, with and
    // without limits, and a local background frame leaves the same
    // background as the frame's own pixel by pixel sum.
    const GreyValues g = RandomImage(150, 90, 99);
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    int32_t index = 0;
    for (const auto& shape : Shapes(g.w, g.h, 5u)) {
        for (bool limits : {false, true}) {
            // Limits stay on the shape once set, so the pass without them has to come first.
            if (limits) shape->SetLimits(SV::T_RANGE<int32_t>(1000, 50000), raw->GetMaxLevel());
            shape->Integrate(*raw);
            ImageLineList list;
            shape->BuildLineList(list);
            // The window is spelled out to match what Integrate should take from the shape: 1000
            // to 50000 with limits, otherwise all levels.
            PerPixelArea pixels(raw->GetMaxActivity(), limits ? 1000 : 0,
                                limits ? 50000 : raw->GetMaxLevel(), raw->GetActivityLine());
            pixels.SetLineList(list);
            ASSERT_TRUE(raw->ProcessCalcArea(pixels));
            pixels.FinishCalculate();
            const std::string what =
                "shape " + std::to_string(index) + (limits ? " with limits" : "");
            EXPECT_EQ(shape->GetIntegral(), pixels.GetSum()) << what;
            EXPECT_EQ(shape->GetArea(), double(pixels.GetCount())) << what;
            EXPECT_EQ(shape->GetMinActivity(), pixels.GetMin()) << what;
            EXPECT_EQ(shape->GetMaxActivity(), pixels.GetMax()) << what;
            EXPECT_EQ(shape->GetDeviation(), pixels.GetDeviation()) << what;
            // Once FinishCalculate has run, GetSumX and GetSumY give the centroid and no longer
            // the plain coordinate sums, so they can be compared with the position directly.
            EXPECT_EQ(shape->GetPosition(),
                      DPair(double(pixels.GetSumX()), double(pixels.GetSumY())))
                << what;
        }
        ++index;
    }

    RectangleOverlay rect;
    Place(rect, LRect(30, 20, 90, 60));
    // The flag, the frame and its width have to be in place before Integrate, which works out the
    // background in the same call.
    rect.AddFlags(REGFLAG_LOCAL_BKG);
    rect.SetBkgFrame(6, BKGSHAPE_RECTANGLE);
    rect.Integrate(*raw);
    RectangleOverlay frame;
    // The region 30..90 by 20..60 widened by 6 pixels on each side. With both ends counted that is
    // 73 x 53 = 3869 pixels.
    Place(frame, LRect(24, 14, 96, 66));
    PerPixelArea frameSum(raw->GetMaxActivity(), 0, raw->GetMaxLevel(), raw->GetActivityLine());
    ImageLineList frameList;
    frame.BuildLineList(frameList);
    frameSum.SetLineList(frameList);
    ASSERT_TRUE(raw->ProcessCalcArea(frameSum));
    frameSum.FinishCalculate();
    ASSERT_EQ(frameSum.GetCount(), 73 * 53);
    // The background is the mean of the ring alone: the frame's sum less the region's, over 3869 -
    // 61 * 41 = 1368 pixels. GetIntegral must be the sum without background correction for this to
    // hold.
    EXPECT_EQ(rect.GetBkg(), (frameSum.GetSum() - rect.GetIntegral()) /
                                 (double(frameSum.GetCount()) - rect.GetArea()));
}

TEST(RegionPerimeter, PointsLinesRectanglesAndEllipses)
{
    // Opens the protected outline so that point lists which no placed rectangle produces can be
    // tried.
    struct Line : RectangleOverlay
    {
        void Set(std::vector<LPoint> p) { m_points = std::move(p); }
    } s;
    s.Set({});
    // The 9 is a marker: CalcPerimeter returns 0 for an empty outline but must leave the stored
    // value alone.
    s.SetPerimeter(9);
    EXPECT_EQ(s.CalcPerimeter(), 0);
    EXPECT_EQ(s.GetPerimeter(), 9) << "an empty outline stores nothing";
    s.Set({LPoint(4, 4)});
    EXPECT_EQ(s.CalcPerimeter(), 4);
    s.Set({LPoint(0, 0), LPoint(3, 0)});
    EXPECT_EQ(s.CalcPerimeter(), 8);
    s.Set({LPoint(0, 0), LPoint(3, 0), LPoint(3, 0), LPoint(0, 0)});
    EXPECT_EQ(s.CalcPerimeter(), 8) << "closing and repeated points collapse to two";

    RectangleOverlay rect;
    Place(rect, LRect(0, 0, 9, 9));
    // Sides are counted in pixels, 4 * 10 = 40, and not as distances between corner points, which
    // would give 4 * 9 = 36.
    EXPECT_EQ(rect.CalcPerimeter(), 40) << "a 10 x 10 pixel square";
    EXPECT_EQ(rect.GetPerimeter(), 40);
    rect.CalcCircularity();
    EXPECT_EQ(rect.GetCircularity(), 0) << "no area before integration";

    EllipseOverlay ellipse;
    Place(ellipse, LRect(0, 0, 30, 20));
    const auto& p = ellipse.Points();
    double length = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const LPoint& a = p[i];
        // The index wraps to 0 after the last point, which adds the closing edge. Unlike the
        // rectangle, the ellipse is measured by plain distances between points.
        const LPoint& b = p[(i + 1) % p.size()];
        length += std::hypot(double(a.X() - b.X()), double(a.Y() - b.Y()));
    }
    EXPECT_DOUBLE_EQ(ellipse.CalcPerimeter(), length) << "the closed polygon's length";

    PointRegionOverlay point;
    Place(point, LRect(0, 0, 40, 40));
    point.SetPerimeter(2);
    // The result is 4 whatever the size of the placed bounds, the same as for a single point
    // above, and the stored 2 is left as it was.
    EXPECT_EQ(point.CalcPerimeter(), 4);
    EXPECT_EQ(point.GetPerimeter(), 2) << "a point region stores nothing";
}

TEST(RegionShapes, FactoryClonesAndTexts)
{
    // The type asked for and the type made can differ: a square is a rectangle with a fixed ratio,
    // and a circle an ellipse with one.
    struct Made
    {
        OvrType asked, type;
        bool fixed;
        const char* text;
    };
    const Made made[] = {
        {OVRTYPE_REG_RECTANGLE, OVRTYPE_REG_RECTANGLE, false, "Rectangle"},
        {OVRTYPE_REG_ELLIPSE, OVRTYPE_REG_ELLIPSE, false, "Ellipse"},
        {OVRTYPE_REG_SQUARE, OVRTYPE_REG_RECTANGLE, true, "Rectangle"},
        {OVRTYPE_REG_CIRCLE, OVRTYPE_REG_ELLIPSE, true, "Ellipse"},
        {OVRTYPE_REG_POINT, OVRTYPE_REG_POINT, true, "PointRegionOverlay"},
    };
    for (const Made& m : made) {
        OverlayPtr o = RegOverlayList::CreateRegionOverlay(m.asked);
        ASSERT_TRUE(o) << m.asked;
        EXPECT_EQ(o->GetType(), m.type) << m.asked;
        EXPECT_EQ(o->HasFixedRatio(), m.fixed) << m.asked;
        EXPECT_EQ(o->GetTypeString(), m.text) << m.asked;
        EXPECT_EQ(o->GetFamilyString(), "Region");
        EXPECT_EQ(o->GetFamily(), OVRTYPE_REGION);
        EXPECT_TRUE(o->IsA(OVRTYPE_REGION) && o->IsA(OVRTYPE_REG_LOCALBKG)) << m.asked;
    }
    // The two family types and numbers without a shape give an empty pointer, so callers of the
    // factory must check the result.
    for (OvrType none :
         {OvrType(OVRTYPE_REGION), OvrType(OVRTYPE_REG_LOCALBKG), OvrType(3010), OvrType(4001)})
        EXPECT_FALSE(RegOverlayList::CreateRegionOverlay(none)) << none;
    EXPECT_EQ(PointRegionOverlay().GetFlags(), 0x401);

    RectangleOverlay r;
    Place(r, LRect(1, 2, 10, 12));
    // Sets the low 20 flag bits at once, so that the clone shows which flags survive and not just
    // which were set.
    r.AddFlags(0xFFFFFu);
    r.SetRegionNumber(9);
    r.SetName(SV::String("keep"), SV::String());
    r.SetTimeStamp(SV::String("u"), SV::String("c"), TimeStamp());
    RegionList owner;
    r.SetOwner(&owner);
    // clone(false) makes a new region of the same shape: it keeps the name, the bounds and four
    // flags, but drops number, owner and user stamp. clone(true) keeps all flags and points to the
    // same owner, which here lives on the stack and outlasts both clones.
    auto fresh = std::dynamic_pointer_cast<RectangleOverlay>(r.clone(false));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetRegionFlags(),
              REGFLAG_BKG | REGFLAG_LOCAL_BKG | REGFLAG_STD | REGFLAG_LIMITS);
    EXPECT_EQ(fresh->GetRegionNumber(), 0);
    EXPECT_EQ(fresh->GetOwner(), nullptr);
    EXPECT_EQ(fresh->GetStampUser(), "");
    EXPECT_EQ(fresh->GetName(), "keep");
    EXPECT_EQ(fresh->GetBounds(false), r.GetBounds(false));
    auto kept = std::dynamic_pointer_cast<RectangleOverlay>(r.clone(true));
    EXPECT_EQ(kept->GetRegionFlags(), r.GetRegionFlags());
    EXPECT_EQ(kept->GetOwner(), &owner);

    r.StateSet(OVRSTATE_SELECTED, true);
    // The same object seen as its record. Selection is one state behind both views: setting it on
    // the overlay shows in the record, and clearing it through the record clears it on the
    // overlay.
    RegionData& record = r;
    EXPECT_TRUE(record.IsSelected());
    record.Select(false);
    EXPECT_FALSE(r.HasState(OVRSTATE_SELECTED));
    r.UpdateLabel(SV::String("R1"));
    EXPECT_TRUE(r.HasLabel());
    r.UpdateLabel(SV::String());
    EXPECT_FALSE(r.HasLabel());
}

TEST_F(RegionIntegrate, HistogramCountsEveryPixelInside)
{
    GreyValues g = ConstantImage(8, 8, 2);
    g.at(3, 3) = 7;
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    RectangleOverlay r;
    Place(r, LRect(2, 2, 5, 5));
    // One bin per grey level, as the histogram is indexed by level.
    HistogramCalcArea area(int32_t(raw->GetLevels()));
    ImageLineList list;
    r.BuildLineList(list);
    area.SetLineList(list);
    ASSERT_TRUE(raw->ProcessCalcArea(area));
    // The region covers 4 x 4 = 16 pixels; one of them is the 7, which leaves 15 at level 2.
    EXPECT_EQ((*area.GetHistogram())[2], 15);
    EXPECT_EQ((*area.GetHistogram())[7], 1);
}

TEST(RegionShapesStorage, EveryShapeThroughAnEvaluationFile)
{
    // Each shape comes back under its type with outline, record, frame and
    // level contour; an overlay of another class is not stored.
    TempDir dir;
    RegOverlayList out;
    auto rect = std::make_shared<RectangleOverlay>(true);
    Place(*rect, LRect(3, 4, 30, 20));
    rect->AddFlags(REGFLAG_LOCAL_BKG);
    rect->SetBkgFrame(4, BKGSHAPE_RECTANGLE);
    rect->SetOwnBkg(12.5);
    rect->SetName(SV::String("r"), SV::String("id"));
    ContourBuffer code;
    // Four 2-bit codes in one byte, the first in the lowest bits: 3 + 8 + 16 + 0 = 27. All four
    // values occur once, so a swap of bits or order on the way through the file would show.
    code.SetData(LPoint(5, 5), 4, {uint8_t(3 | (2 << 2) | (1 << 4) | (0 << 6))});
    rect->GetLevelContour().Append(code);
    auto ellipse = std::make_shared<EllipseOverlay>();
    Place(*ellipse, LRect(10, 10, 40, 30));
    ellipse->AddFlags(REGFLAG_LOCAL_BKG);
    ellipse->SetBkgFrame(3, BKGSHAPE_ELLIPSE);
    auto point = std::make_shared<PointRegionOverlay>();
    Place(*point, LRect(50, 50, 53, 53));
    point->SetRegionNumber(3);
    out.push_back(rect);
    out.push_back(ellipse);
    out.push_back(point);
    // Carries a region's type number but is not a region class, so storing must go by the class
    // and not by the number.
    out.push_back(std::make_shared<RectangleArea>(OVRTYPE_REG_RECTANGLE));

    RegOverlayList in;
    // One block wraps the filled list and the other the empty one; the round trip writes the first
    // and reads into the second.
    ovrtest::Holder a = RegionBlock(out), b = RegionBlock(in);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "shapes", a, b), XERR_NONE);
    ASSERT_EQ(in.size(), 3u) << "the area that reuses type 3001 is no region shape";
    for (size_t i = 0; i < 3; ++i) {
        // Point regions pass this cast as well, so all three shapes can be compared through the
        // same base. The order of the list must survive, since shapes are matched by index.
        auto* o = dynamic_cast<LocalBkgRegion*>(in[i].get());
        auto* w = dynamic_cast<LocalBkgRegion*>(out[i].get());
        ASSERT_TRUE(o && w) << i;
        EXPECT_EQ(o->GetType(), w->GetType()) << i;
        EXPECT_EQ(o->Points(), w->Points()) << i;
        EXPECT_EQ(o->GetBkgPoints(), w->GetBkgPoints()) << "frame rebuilt after loading " << i;
        EXPECT_EQ(o->GetBkgFrameWidth(), w->GetBkgFrameWidth()) << i;
        EXPECT_EQ(o->GetBkgFrameShape(), w->GetBkgFrameShape()) << i;
        EXPECT_EQ(o->GetOwnBkg(), w->GetOwnBkg()) << i;
        // The casts pick the record's own comparison, which leaves the overlay's outline and frame
        // to the separate checks around it.
        EXPECT_TRUE(static_cast<const RegionData&>(*o) == static_cast<const RegionData&>(*w)) << i;
        EXPECT_EQ(o->GetRegionFlags(), w->GetRegionFlags()) << i;
        EXPECT_EQ(o->GetFlags(), w->GetFlags()) << i;
    }
    ASSERT_EQ(in[0]->HasFixedRatio(), true);
    auto* back = dynamic_cast<RegionOverlay*>(in[0].get());
    // An ASSERT, because the next line reads element 0 and must not run on an empty contour.
    ASSERT_EQ(back->GetLevelContour().Count(), 1u);
    EXPECT_TRUE(back->GetLevelContour()[0] == code);
}

} // namespace
