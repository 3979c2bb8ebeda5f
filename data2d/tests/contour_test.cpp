// Chain codes: the logger's limits, the stored payload, and the iso-level
// contour checked by its invariants decoded in Python (closed codes, steps
// equal to the mask's crack edges, shoelace area equal to the pixel count,
// one outer contour per 4-connected component as scipy labels them).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/contour_buffer.h"
#include "data2d/region/contour_region.h"
#include "data2d/region/polygon_overlay.h"
#include "data2d/region/reg_overlay_list.h"
#include "data2d/tests/region_test_util.h"
#include "image/lines/line_list_util.h"
#include "image/tests/image_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace regiontest;

std::vector<int> Dirs(const ContourBuffer& c)
{
    std::vector<int> d;
    for (int32_t k = 0; k < c.GetStepCount(); ++k)
        d.push_back(c.GetDir(k));
    return d;
}

TEST(ContourLogger, StepLimitAndValidity)
{
    ContourLogger log;
    log.Start(LPoint(3, 4));
    EXPECT_FALSE(log.IsValid()) << "no step";
    for (int32_t k = 0; k < ContourBuffer::MaxSteps; ++k)
        ASSERT_TRUE(log.AddDir(ContourBuffer::DirType(k % 4))) << k;
    EXPECT_TRUE(log.IsValid());
    EXPECT_TRUE(log.AddDir(ContourBuffer::DIR_UP));
    EXPECT_TRUE(log.AddDir(ContourBuffer::DIR_UP));
    EXPECT_TRUE(log.AddDir(ContourBuffer::DIR_UP));
    EXPECT_FALSE(log.AddDir(ContourBuffer::DIR_UP)) << "the byte of step 262,084 is refused";
    EXPECT_FALSE(log.IsValid());

    ContourLogger five;
    five.Start(LPoint(1, 1));
    for (int d : {1, 2, 3, 0, 1})
        five.AddDir(ContourBuffer::DirType(d));
    ContourBuffer b;
    five.End(b);
    EXPECT_EQ(b.GetCodes().size(), 2u);
    EXPECT_EQ(Dirs(b), (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(b.GetCodes()[0], uint8_t(1 | 2 << 2 | 3 << 4 | 0 << 6));
}

TEST(ContourBufferStorage, PayloadRoundTripAndRefusedCounts)
{
    TempDir dir;
    ContourBuffer code;
    code.SetData(LPoint(-4, 9), 5, {0x39, 0x01});
    PolyContour out;
    out.Append(code);
    out.Append(ContourBuffer());
    PolyContour in;
    ovrtest::Holder a([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::LoaderLink([&](XLoader* w, void*) { out.Write(w); }));
    });
    int result = -1;
    ovrtest::Holder b([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::LoaderLink([&](XLoader* r, void*) { result = in.Read(r); }));
    });
    ASSERT_EQ(ovrtest::RoundTrip(dir / "c", a, b), XERR_NONE);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(in.Count(), 2u);
    EXPECT_TRUE(in[0] == code);
    EXPECT_EQ(in[1].GetStepCount(), 0) << "a stored count of 0 is an empty, successful code";

    // Counts outside 0 .. 262,080 are refused before anything is read;
    // the codes read before stay.
    for (int32_t steps : {-1, ContourBuffer::MaxSteps + 1, INT32_MAX}) {
        int32_t header[2] = {2, 5};
        SV::T_PAIR<int32_t> start(0, 0);
        uint8_t codes[2] = {0x39, 0x01};
        ovrtest::Holder bad([&](XLoadList* l, short) {
            l->Registrate(1, XLoadList::LoaderLink([&](XLoader* w, void*) {
                              w->WriteLongItem(header, 2);
                              w->WriteLPairItem(&start, 1);
                              w->WriteByteItem(codes, 2);
                              w->WriteLongItem(&steps, 1);
                              w->WriteLPairItem(&start, 1);
                          }));
        });
        result = -1;
        ASSERT_EQ(ovrtest::RoundTrip(dir / "bad", bad, b), XERR_NONE);
        EXPECT_EQ(result, 0) << steps;
        EXPECT_EQ(in.Count(), 1u) << steps;
    }
}

// Decodes the codes and checks them against the mask of the pixels inside
// the rectangle whose level lies in the window: each code closes; the steps
// are the mask's crack edges; every code turns the same way (a hole's top
// edge is walked like an outline's, so holes do not turn the other way);
// the codes filled even-odd give the mask, so the shoelace areas of outlines
// less those of holes are the pixel count; and there is one code per
// 4-connected component and per hole of the mask (the background counted
// 8-connected) as scipy labels them. Prints "ok" or the failures.
const char* kInvariantScript = R"(
import sys, numpy
from scipy import ndimage
w, h = int(sys.argv[2]), int(sys.argv[3])
img = numpy.fromfile(sys.argv[1], dtype='<u2').reshape(h, w)
l, t, r, b, low, high = map(int, sys.argv[5:11])
mask = numpy.zeros((h, w), dtype=bool)
sub = img[t:b + 1, l:r + 1]
mask[t:b + 1, l:r + 1] = (sub >= low) & (sub <= high)
dx = {0: 0, 1: 1, 2: 0, 3: -1}; dy = {0: -1, 1: 0, 2: 1, 3: 0}
from skimage.draw import polygon
steps = 0; signs = set(); count = 0; problems = []
fill = numpy.zeros((h + 2, w + 2), dtype=bool)
for line in open(sys.argv[4]):
    f = line.split()
    x, y = int(f[0]), int(f[1]); ds = [int(c) for c in f[2]]
    x0, y0 = x, y; a = 0; xs = [x]; ys = [y]
    for d in ds:
        nx, ny = x + dx[d], y + dy[d]
        a += x * ny - nx * y
        x, y = nx, ny
        xs.append(x); ys.append(y)
    if (x, y) != (x0, y0): problems.append('open code at %d %d' % (x0, y0))
    steps += len(ds); signs.add(a > 0); count += 1
    rr, cc = polygon(numpy.array(ys) - 0.5 + 1, numpy.array(xs) - 0.5 + 1, fill.shape)
    one = numpy.zeros_like(fill); one[rr, cc] = True
    fill ^= one
pad = numpy.pad(mask, 1)
cracks = int((pad[1:, :] != pad[:-1, :]).sum() + (pad[:, 1:] != pad[:, :-1]).sum())
if steps != cracks: problems.append('steps %d cracks %d' % (steps, cracks))
if len(signs) > 1: problems.append('codes turn both ways')
if (fill != pad).any(): problems.append('even-odd fill differs in %d pixels' % (fill != pad).sum())
fg = ndimage.label(mask)[1]
holes = ndimage.label(~pad, numpy.ones((3, 3)))[1] - 1
fg8 = ndimage.label(mask, numpy.ones((3, 3)))[1]
holes4 = ndimage.label(~pad)[1] - 1
# Where pixels touch only at corners, whether two pieces share a code
# depends on the order of the boundary values: the count is checked where
# the mask has no such contact.
if fg == fg8 and holes == holes4 and count != fg + holes:
    problems.append('codes %d components %d holes %d' % (count, fg, holes))
if (fg == fg8 and holes == holes4) != (sys.argv[11] == '1'):
    problems.append('corner contacts %s, expected %s' % (fg != fg8 or holes != holes4, sys.argv[11] == '0'))
print('ok' if not problems else '; '.join(problems[:4]))
)";

class LevelContour : public RegionRawTest
{
protected:
    struct Case
    {
        LRect r;
        int32_t low, high;
        bool plain; // no pixels touching only at corners
    };
    template <size_t N>
    void CheckInvariants(const GreyValues& g, const GrayScaleImageRawData& raw,
                         const Case (&cases)[N])
    {
        std::string bytes(reinterpret_cast<const char*>(g.v.data()), g.v.size() * 2);
        WriteBytes(m_dir / "img.u2", bytes);
        for (const Case& c : cases) {
            ContourError e = CONTOUR_READ;
            PolyContour contour = TraceRaw(raw, c.r, c.low, c.high, &e);
            ASSERT_EQ(e, CONTOUR_OK);
            std::ostringstream codes;
            for (size_t i = 0; i < contour.Count(); ++i) {
                codes << contour[i].GetStart().X() << ' ' << contour[i].GetStart().Y() << ' ';
                for (int d : Dirs(contour[i]))
                    codes << d;
                codes << '\n';
            }
            WriteBytes(m_dir / "codes.txt", codes.str());
            const LRect clip(std::max(c.r.Left(), 0), std::max(c.r.Top(), 0),
                             std::min(c.r.Right(), g.w - 1), std::min(c.r.Bottom(), g.h - 1));
            std::ostringstream args;
            args << (m_dir / "img.u2") << " " << g.w << ' ' << g.h << ' ' << (m_dir / "codes.txt")
                 << ' ' << clip.Left() << ' ' << clip.Top() << ' ' << clip.Right() << ' '
                 << clip.Bottom() << ' ' << c.low << ' ' << c.high << ' ' << (c.plain ? 1 : 0);
            EXPECT_EQ(imagetest::Python(m_dir, kInvariantScript, args.str()), "ok\n")
                << c.low << ".." << c.high << " with " << contour.Count() << " contours";
        }
    }
    PolyContour TraceRaw(const GrayScaleImageRawData& raw, const LRect& r, int32_t low,
                         int32_t high, ContourError* error = nullptr)
    {
        RectangleOverlay shape;
        Place(shape, r);
        ImageLineList list;
        shape.BuildLineList(list);
        PolyContour c;
        const ContourError e = c.GetContourByLevels(raw, list, low, high, nullptr);
        if (error) *error = e;
        return c;
    }
    PolyContour Trace(const std::shared_ptr<GrayScaleImageRawData>& raw, const LRect& r,
                      int32_t low, int32_t high, ContourError* error = nullptr)
    {
        RectangleOverlay shape;
        Place(shape, r);
        ImageLineList list;
        shape.BuildLineList(list);
        PolyContour c;
        const ContourError e = c.GetContourByLevels(*raw, list, low, high, nullptr);
        if (error) *error = e;
        return c;
    }
};

TEST_F(LevelContour, SinglePixelEmptyWindowAndWholeRectangle)
{
    GreyValues g = ConstantImage(10, 10, 5);
    g.at(4, 6) = 50;
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    ContourError e = CONTOUR_READ;
    PolyContour one = Trace(raw, LRect(0, 0, 9, 9), 40, 60, &e);
    EXPECT_EQ(e, CONTOUR_OK);
    ASSERT_EQ(one.Count(), 1u);
    EXPECT_EQ(one[0].GetStart(), LPoint(5, 6));
    EXPECT_EQ(Dirs(one[0]), (std::vector<int>{3, 2, 1, 0})) << "left, down, right, up";

    PolyContour none = Trace(raw, LRect(0, 0, 9, 9), 100, 200, &e);
    EXPECT_EQ(e, CONTOUR_OK);
    EXPECT_EQ(none.Count(), 0u);

    PolyContour all = Trace(raw, LRect(2, 1, 6, 8), 0, 65535, &e);
    ASSERT_EQ(all.Count(), 1u);
    EXPECT_EQ(all[0].GetStepCount(), 2 * (5 + 8));
}

TEST_F(LevelContour, InvariantsOnRandomBlobsAgainstScipy)
{
    // Smoothed noise thresholded at several windows gives blobs with holes
    // and pixels touching at corners; every code closes and together they
    // trace exactly the mask's boundary.
    GreyValues noise = RandomImage(80, 70, 4242);
    GreyValues g = ConstantImage(80, 70, 0);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x) {
            uint32_t s = 0;
            int n = 0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i)
                    if (x + i >= 0 && x + i < 80 && y + j >= 0 && y + j < 70) {
                        s += noise.at(x + i, y + j);
                        ++n;
                    }
            g.at(x, y) = uint16_t(s / uint32_t(n));
        }
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    const Case cases[] = {
        {LRect(0, 0, 79, 69), 33000, 65535, false},   {LRect(3, 5, 70, 60), 0, 31000, false},
        {LRect(10, 2, 50, 66), 31500, 34000, false},  {LRect(0, 0, 79, 69), 0, 65535, true},
        {LRect(-5, -5, 90, 80), 32800, 65535, false},
    };
    CheckInvariants(g, *raw, cases);
}

TEST_F(LevelContour, RingsWithIslandsCountOneCodePerComponentAndHole)
{
    // Frames with holes, an island inside a hole, and separate blocks: no
    // pixels touch only at corners, so the codes count the 4-connected
    // components and the holes exactly.
    GreyValues g = ConstantImage(60, 50, 0);
    auto fill = [&](int l, int t, int r, int b, uint16_t v) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                g.at(x, y) = v;
    };
    fill(2, 2, 30, 30, 900);
    fill(6, 6, 26, 26, 0);
    fill(12, 12, 18, 18, 900);
    fill(40, 5, 55, 20, 900);
    fill(44, 9, 47, 12, 0);
    fill(50, 9, 52, 16, 0);
    fill(35, 35, 58, 47, 900);
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    const Case cases[] = {
        {LRect(0, 0, 59, 49), 500, 1000, true},
        {LRect(0, 0, 59, 49), 0, 10, true},
        {LRect(8, 0, 59, 40), 500, 1000, true},
    };
    CheckInvariants(g, *raw, cases);
}

TEST_F(LevelContour, IntegrationTracesWithLimitsAndReportsLargeAreas)
{
    // A limited region keeps its level contour; 10,000 pixels trace
    // without a progress report, 10,001 with "Calculating contour...".
    GreyValues g = ConstantImage(120, 100, 10);
    for (int y = 30; y < 40; ++y)
        for (int x = 30; x < 45; ++x)
            g.at(x, y) = 500;
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    std::vector<std::string> status;
    struct Recorder : ProgressFactory
    {
        std::vector<std::string>* texts;
        XProgress* BeginProgress(const SV::String& text, int32_t, unsigned int) override
        {
            texts->push_back(text.StdString());
            return nullptr;
        }
    };
    auto* recorder = new Recorder;
    recorder->texts = &status;
    XProgress::SetFactory(recorder);

    RectangleOverlay small;
    Place(small, LRect(0, 0, 99, 99));
    small.SetLimits(SV::T_RANGE<int32_t>(400, 600), raw->GetMaxLevel());
    small.Integrate(*raw);
    EXPECT_EQ(small.GetLevelContour().Count(), 1u);
    EXPECT_TRUE(status.empty()) << "10,000 pixels: no progress";

    RectangleOverlay large;
    Place(large, LRect(0, 0, 100, 99));
    large.SetLimits(SV::T_RANGE<int32_t>(400, 600), raw->GetMaxLevel());
    large.Integrate(*raw);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "Calculating contour...");
    EXPECT_EQ(large.GetLevelContour().Count(), 1u);

    large.SetLimits(SV::T_RANGE<int32_t>(0, raw->GetMaxLevel()), raw->GetMaxLevel());
    large.Integrate(*raw);
    EXPECT_EQ(large.GetLevelContour().Count(), 0u) << "without limits the contour is cleared";
}

} // namespace

namespace {

using namespace regiontest;

// The code of the boundary of a block of pixels, traced from an image.
ContourData BlockData(const LRect& block)
{
    ContourLogger log;
    log.Start(LPoint(block.Right() + 1, block.Top()));
    const int32_t w = block.Right() - block.Left() + 1, h = block.Bottom() - block.Top() + 1;
    for (int32_t i = 0; i < w; ++i)
        log.AddDir(ContourBuffer::DIR_LEFT);
    for (int32_t i = 0; i < h; ++i)
        log.AddDir(ContourBuffer::DIR_DOWN);
    for (int32_t i = 0; i < w; ++i)
        log.AddDir(ContourBuffer::DIR_RIGHT);
    for (int32_t i = 0; i < h; ++i)
        log.AddDir(ContourBuffer::DIR_UP);
    ContourData d;
    log.End(d.contour);
    d.x = block.Left() + 1;
    d.y = block.Top() + 1;
    d.delta = 7;
    d.bounds = block;
    return d;
}

TEST(ContourRegion, LineListOfTracedCodesAndOfCodesThatDoNotClose)
{
    ContourRegion r;
    EXPECT_EQ(r.GetFlags(), 0x20);
    EXPECT_FALSE(r.IsContourValid());
    r.SetContourData(BlockData(LRect(3, 4, 7, 6)));
    EXPECT_TRUE(r.IsContourValid());
    EXPECT_EQ(r.GetDelta(), 7);
    EXPECT_EQ(r.GetEdge(0), LPoint(4, 5));
    EXPECT_EQ(r.GetBounds(false), LRect(3, 4, 7, 6));
    ImageLineList list;
    r.BuildLineList(list);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], ImageLineSegment(4, 3, 7));
    EXPECT_EQ(list[2], ImageLineSegment(6, 3, 7));
    EXPECT_EQ(list.GetArea(), 15);

    // A code that wanders off without closing encloses nothing.
    ContourData open;
    open.contour.SetData(LPoint(5, 5), 6, {uint8_t(2 | 2 << 2 | 1 << 4 | 1 << 6), uint8_t(0 | 0)});
    ContourRegion bad;
    bad.SetContourData(open);
    ImageLineList none;
    bad.BuildLineList(none);
    EXPECT_EQ(none.GetCount(), 0);
}

// A code traced around the pixels of a mask (rows of '#' and '.'), from the
// top-right corner of its first pixel, as the tracer and the level contour
// give it: left along the top, the inside on the left.
ContourData MaskData(const std::vector<std::string>& rows, const LPoint& at)
{
    const auto in = [&](int32_t x, int32_t y) {
        return y >= 0 && y < int32_t(rows.size()) && x >= 0 &&
               x < int32_t(rows[size_t(y)].size()) && rows[size_t(y)][size_t(x)] == '#';
    };
    LPoint first(-1, -1);
    for (int32_t y = 0; y < int32_t(rows.size()) && first.X() < 0; ++y)
        for (int32_t x = 0; x < int32_t(rows[size_t(y)].size()); ++x)
            if (in(x, y)) {
                first = LPoint(x, y);
                break;
            }
    // Corner walk with the inside on the left: ahead-left and ahead-right
    // pixels decide the turn, as the tracer does.
    static const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    const auto aheadLeft = [&](const LPoint& c, int d) {
        static const int lx[4] = {-1, 0, 0, -1}, ly[4] = {-1, -1, 0, 0};
        return in(c.X() + lx[d], c.Y() + ly[d]);
    };
    const auto aheadRight = [&](const LPoint& c, int d) {
        static const int rx[4] = {0, 0, -1, -1}, ry[4] = {-1, 0, 0, -1};
        return in(c.X() + rx[d], c.Y() + ry[d]);
    };
    const LPoint start(first.X() + 1, first.Y());
    LPoint c = start;
    int d = ContourBuffer::DIR_LEFT;
    ContourLogger log;
    log.Start(start + at);
    do {
        log.AddDir(ContourBuffer::DirType(d));
        c = LPoint(c.X() + dx[d], c.Y() + dy[d]);
        if (!aheadLeft(c, d))
            d = (d + 3) % 4;
        else if (aheadRight(c, d))
            d = (d + 1) % 4;
    } while (c != start || d != ContourBuffer::DIR_LEFT);
    ContourData data;
    log.End(data.contour);
    data.x = first.X() + at.X();
    data.y = first.Y() + at.Y();
    return data;
}

std::set<std::pair<int32_t, int32_t>> PixelSet(RegionOverlay& region)
{
    ImageLineList list;
    region.BuildLineList(list);
    std::set<std::pair<int32_t, int32_t>> s;
    for (const ImageLineSegment& r : list)
        for (int32_t x = r.GetXs(); x <= r.GetXe(); ++x)
            s.insert({x, r.GetY()});
    return s;
}

TEST(ContourRegion, PolygonFormCoversTheContoursPixelsAndKeepsTheRecord)
{
    // The polygon region made of an auto-contour covers exactly the pixels
    // the code encloses (with vertices on the code's pixel corners it
    // would cover one more column and row: a 3 x 3 spot became 16 pixels),
    // keeps number, group and name and gets the clone's overlay flags; a
    // region without a code gives none.
    struct Case
    {
        const char* what;
        std::vector<std::string> mask;
    } cases[] = {
        {"a 3 x 3 spot", {"###", "###", "###"}},
        {"a 5 x 3 block", {"#####", "#####", "#####"}},
        {"a bar one row high", {"######"}},
        {"an L", {"#...", "#...", "####"}},
        {"a U", {"#...#", "#...#", "#####"}},
        {"a disc", {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
        {"a ragged edge", {".##.#", "#####", "####.", "##..."}},
    };
    for (const Case& c : cases) {
        ContourRegion r;
        r.SetContourData(MaskData(c.mask, LPoint(30, 40)));
        r.SetRegionNumber(12);
        r.SetGroupNumber(3);
        r.SetName(SV::String("Spot"), SV::String());
        const std::shared_ptr<PolygonOverlay> polygon = r.CreatePolygonOverlay();
        ASSERT_NE(polygon, nullptr) << c.what;
        EXPECT_TRUE(polygon->IsA(OVRTYPE_REG_POLYGON));
        EXPECT_FALSE(polygon->IsA(OVRTYPE_REG_CONTOUR));
        const auto traced = PixelSet(r);
        size_t inMask = 0;
        for (const std::string& row : c.mask)
            inMask += size_t(std::count(row.begin(), row.end(), '#'));
        EXPECT_EQ(traced.size(), inMask) << c.what << ": the code encloses the mask";
        EXPECT_EQ(PixelSet(*polygon), traced) << c.what;
        EXPECT_EQ(polygon->GetRegionNumber(), 12);
        EXPECT_EQ(polygon->GetGroupNumber(), 3);
        EXPECT_EQ(polygon->GetName(), "Spot");
        EXPECT_TRUE(polygon->HasAllOvrFlags(0x207));
    }

    // A moved region's polygon lies where the region was moved to.
    ContourRegion moved;
    moved.SetContourData(BlockData(LRect(3, 4, 7, 6)));
    moved.FlagSet(0x200, true);
    moved.MoveBy(LPoint(10, 20));
    const auto shifted = moved.CreatePolygonOverlay();
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(PixelSet(*shifted), PixelSet(moved));
    EXPECT_EQ(PixelSet(*shifted).begin()->second, 24);

    EXPECT_EQ(ContourRegion().CreatePolygonOverlay(), nullptr);
}

TEST(ContourRegion, ThePerimeterIsThatOfThePolygonForm)
{
    // Not the 4 of a one-point outline: the polygon form's perimeter, kept
    // in the record, for every shape of the table above.
    const std::vector<std::vector<std::string>> masks = {
        {"###", "###", "###"},
        {"######"},
        {"#...", "#...", "####"},
        {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}};
    for (const auto& mask : masks) {
        ContourRegion r;
        r.SetContourData(MaskData(mask, LPoint(5, 5)));
        const auto polygon = r.CreatePolygonOverlay();
        ASSERT_NE(polygon, nullptr);
        const double expected = polygon->CalcPerimeter();
        EXPECT_GT(expected, 4);
        EXPECT_DOUBLE_EQ(r.CalcPerimeter(), expected) << mask[0];
        EXPECT_DOUBLE_EQ(r.GetPerimeter(), expected);
    }
    // A 3 x 3 spot: the pixel outline through its outer pixel centres is
    // 2 x 2 on each side, one added at each of the four corners.
    ContourRegion spot;
    spot.SetContourData(BlockData(LRect(0, 0, 2, 2)));
    EXPECT_DOUBLE_EQ(spot.CalcPerimeter(), 12);
    EXPECT_DOUBLE_EQ(ContourRegion().CalcPerimeter(), 4) << "no code: the one edge point";
}

TEST(ContourRegion, MovesOnlyWhenMovableClonesAndStorage)
{
    ContourRegion r;
    r.SetContourData(BlockData(LRect(10, 10, 19, 14)));
    r.MoveBy(LPoint(5, 5));
    EXPECT_EQ(r.GetEdge(0), LPoint(11, 11)) << "not movable without flag 0x200";
    r.FlagSet(0x200, true);
    r.MoveBy(LPoint(5, 5));
    EXPECT_EQ(r.GetBounds(false), LRect(15, 15, 24, 19));
    EXPECT_EQ(r.GetEdge(0), LPoint(16, 16)) << "the edge point follows the moved start";
    ImageLineList moved;
    r.BuildLineList(moved);
    EXPECT_EQ(moved[0], ImageLineSegment(15, 15, 24));

    auto copy = std::dynamic_pointer_cast<ContourRegion>(r.clone(false));
    EXPECT_EQ(copy->GetFlags() & 0x207, 0x207);
    EXPECT_TRUE(copy->GetContourBuffer() == r.GetContourBuffer());

    TempDir dir;
    RegOverlayList out, in;
    auto stored = std::make_shared<ContourRegion>();
    stored->SetContourData(BlockData(LRect(2, 3, 9, 8)));
    stored->SetName(SV::String("auto"), SV::String());
    out.push_back(stored);
    ovrtest::Holder a = RegionBlock(out), b = RegionBlock(in);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "contour", a, b), XERR_NONE);
    ASSERT_EQ(in.size(), 1u);
    auto* back = dynamic_cast<ContourRegion*>(in[0].get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->GetContourBuffer() == stored->GetContourBuffer());
    EXPECT_EQ(back->GetDelta(), 7);
    EXPECT_EQ(back->GetEdge(0), stored->GetEdge(0));
    EXPECT_EQ(back->GetBounds(false), stored->GetBounds(false));
    EXPECT_EQ(back->GetName(), "auto");
    ImageLineList l1, l2;
    back->BuildLineList(l1);
    stored->BuildLineList(l2);
    EXPECT_EQ(l1.GetArea(), l2.GetArea());
}

} // namespace
