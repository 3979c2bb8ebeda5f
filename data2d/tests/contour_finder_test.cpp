// The automatic contour finder: its small cases by hand (a single
// pixel, the border, diagonal neighbours, holes, the ring bound, level 0),
// the pinch at the start corner that must not end the trace, the step
// bound, the colour levels, the choice of the instance by format, and
// random blobs whose decoded outlines Python checks against scipy's
// 4-connected components and OpenCV's contours.
#include "data2d/region/contour_finder.h"
#include "data2d/tests/region_test_util.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/pixel_types.h"
#include "image/tests/image_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontest;

// An image of T pixels in memory, row by row.
template <class T> class Pixels
{
public:
    Pixels(int32_t w, int32_t h, T fill = T()) : w_(w), h_(h), v_(size_t(w) * size_t(h), fill) {}
    T& at(int32_t x, int32_t y) { return v_[size_t(y) * size_t(w_) + size_t(x)]; }
    // A memory access holding the pixels.
    std::unique_ptr<MemoryAccess> Access() const
    {
        auto a = std::make_unique<MemoryAccess>(int(sizeof(T)), w_, h_, nullptr);
        for (int32_t y = 0; y < h_; ++y)
            a->setLine(y, &v_[size_t(y) * size_t(w_)]);
        return a;
    }
    int32_t w_, h_;
    std::vector<T> v_;
};

// The traced request with its seed and tolerance.
template <class T> ContourData Trace(const Pixels<T>& p, int32_t x, int32_t y, int32_t delta)
{
    auto access = p.Access();
    ContourFinderImp<T> finder(access.get());
    ContourData d;
    d.x = x;
    d.y = y;
    d.delta = delta;
    const bool ok = finder.FindContour(d);
    EXPECT_EQ(ok, d.status == 0);
    return d;
}

// The steps as digits ("3210" for left, down, right, up).
std::string Steps(const ContourBuffer& code)
{
    std::string s;
    for (int32_t k = 0; k < code.GetStepCount(); ++k)
        s += char('0' + code.GetDir(k));
    return s;
}

// The area the code encloses: positive for an outline followed with the
// inside on its left (an outer outline), negative for a hole's border;
// 1e9 for a code that does not close.
double SignedArea(const ContourBuffer& code)
{
    static const int dx[4] = {0, 1, 0, -1};
    static const int dy[4] = {-1, 0, 1, 0};
    int64_t x = code.GetStart().X(), y = code.GetStart().Y(), twice = 0;
    for (int32_t k = 0; k < code.GetStepCount(); ++k) {
        const int d = code.GetDir(k);
        const int64_t nx = x + dx[d], ny = y + dy[d];
        twice += x * ny - nx * y;
        x = nx;
        y = ny;
    }
    if (x != code.GetStart().X() || y != code.GetStart().Y()) return 1e9;
    return -double(twice) / 2;
}

TEST(ContourFinder, SinglePixelBorderDiagonalsAndHoles)
{
    // A single inside pixel: from its top-right corner left, down, right, up.
    Pixels<uint8_t> one(9, 9, 10);
    one.at(4, 4) = 200;
    ContourData d = Trace(one, 4, 4, 50);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.contour.GetStart(), LPoint(5, 4));
    EXPECT_EQ(Steps(d.contour), "3210");
    EXPECT_EQ(d.bounds, LRect(4, 4, 6, 6)) << "least corners, greatest corners + 1";

    // An area reaching the border closes along the border: the block of
    // columns 0 to 2, rows 3 to 5, of a 9 x 9 image.
    Pixels<uint8_t> edge(9, 9, 10);
    for (int32_t y = 3; y <= 5; ++y)
        for (int32_t x = 0; x <= 2; ++x)
            edge.at(x, y) = 100;
    d = Trace(edge, 0, 4, 0);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(SignedArea(d.contour), 9);
    EXPECT_EQ(d.bounds.Left(), 0) << "the outline runs along column 0";

    // Two pixels touching only at a corner are separate areas.
    Pixels<uint8_t> diag(9, 9, 10);
    diag.at(3, 3) = diag.at(4, 4) = 200;
    d = Trace(diag, 3, 3, 0);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(SignedArea(d.contour), 1);

    // The first outside pixel lies in a hole: its border, the other way.
    Pixels<uint8_t> ring(12, 12, 10);
    for (int32_t y = 2; y <= 9; ++y)
        for (int32_t x = 2; x <= 9; ++x)
            ring.at(x, y) = 150;
    ring.at(6, 4) = 10; // a one-pixel hole just above the seed
    d = Trace(ring, 6, 5, 20);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(SignedArea(d.contour), -1) << "the hole's border";

    // With delta 0 the inside is every joined pixel at or above the seed.
    Pixels<uint16_t> steps(8, 3, 0);
    for (int32_t x = 0; x < 8; ++x)
        steps.at(x, 1) = uint16_t(1000 + (x < 4 ? 0 : 5) - (x == 7 ? 10 : 0));
    ContourData s = Trace(steps, 1, 1, 0);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(SignedArea(s.contour), 7) << "level 1005 joins, 995 stays out";
}

TEST(ContourFinder, FailuresLeaveEverythingButTheStatus)
{
    // Level 0 at the seed fails whatever delta; so does a seed beyond the
    // image, and an area inside everywhere within 49 rings (though it ends
    // at 60); a finder without access does not even set the status.
    Pixels<uint16_t> p(140, 140, 500);
    for (int32_t y = 0; y < 140; ++y)
        for (int32_t x = 0; x < 140; ++x)
            if (std::abs(x - 70) + std::abs(y - 70) > 60) p.at(x, y) = 0;
    p.at(10, 10) = 0;
    struct Case
    {
        int32_t x, y, delta;
        const char* what;
    } cases[] = {
        {10, 10, 1000, "a seed of level 0"},     {10, 10, -5, "a seed of level 0, negative delta"},
        {-1, 3, 10, "a seed left of the image"}, {3, 140, 10, "a seed below the image"},
        {70, 70, 10, "inside within 49 rings"},
    };
    for (const Case& c : cases) {
        auto access = p.Access();
        ContourFinderImp<uint16_t> finder(access.get());
        ContourData d;
        d.x = c.x;
        d.y = c.y;
        d.delta = c.delta;
        d.contour.SetData(LPoint(1, 2), 1, {3});
        const ContourBuffer before = d.contour;
        EXPECT_FALSE(finder.FindContour(d)) << c.what;
        EXPECT_EQ(d.status, 1) << c.what;
        EXPECT_TRUE(d.contour == before) << c.what;
        EXPECT_TRUE(d.bounds.IsEmpty()) << c.what;
    }
    // Ten pixels nearer the edge the ring search reaches outside.
    EXPECT_EQ(Trace(p, 70, 20, 10).status, 0);
    ContourFinderImp<uint16_t> none(static_cast<const ImageRawAccess*>(nullptr));
    ContourData d;
    EXPECT_FALSE(none.FindContour(d));
    EXPECT_EQ(d.status, 4) << "an unanswered request keeps its preset";
}

TEST(ContourFinder, RegressionTraceDoesNotEndAtAPinchOfItsStartCorner)
{
    // The hole made of (5, 4) and (6, 5), which touch at the start corner
    // (6, 5): the border passes that corner twice. Ending at its first
    // return gave the 4 steps around (5, 4) alone; the whole border has 8.
    Pixels<uint8_t> p(11, 11, 10);
    for (int32_t y = 2; y <= 8; ++y)
        for (int32_t x = 2; x <= 8; ++x)
            p.at(x, y) = 100;
    p.at(5, 4) = p.at(6, 5) = 10;
    ContourData d = Trace(p, 5, 5, 0);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.contour.GetStart(), LPoint(6, 5));
    EXPECT_EQ(Steps(d.contour), "30121230");
    EXPECT_EQ(SignedArea(d.contour), -2);
}

TEST(ContourFinder, TracesLongerThanTheCodeFailWithTooManyPoints)
{
    // A serpentine of one-pixel paths over 700 x 700 pixels has a border
    // of about 490,000 steps.
    Pixels<uint8_t> p(700, 700, 0);
    for (int32_t y = 0; y < 700; y += 2)
        for (int32_t x = 0; x < 699; ++x)
            p.at(x, y) = 50;
    for (int32_t y = 1; y < 700; y += 2)
        p.at((y / 2) % 2 == 0 ? 698 : 0, y) = 50;
    ContourData d = Trace(p, 10, 0, 0);
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(d.contour.GetStepCount(), 0) << "nothing stored";
}

TEST(ContourFinder, ColourLevelsAreTheWeightedSums)
{
    // The seed's level L is exact: neighbours of grey level L are inside
    // with delta 0 (no outside pixel within the image), of L - 1 outside.
    struct Case
    {
        uint16_t r, g, b;
        int32_t level;
    } cases[] = {
        {255, 0, 0, 76},      {0, 255, 0, 149}, {0, 0, 255, 29},
        {255, 255, 255, 255}, {10, 20, 30, 18}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        for (int32_t less = 0; less <= 1; ++less) {
            const uint8_t n = uint8_t(c.level - less);
            Pixels<BYTE_RGB> p(5, 5, BYTE_RGB{n, n, n});
            p.at(2, 2) = BYTE_RGB{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)};
            EXPECT_EQ(Trace(p, 2, 2, 0).status, less ? 0 : 1)
                << c.r << "," << c.g << "," << c.b << " against " << int(n);
        }
    }
    // 16-bit samples: (65535, 0, 0) has level 19594.
    for (int32_t less = 0; less <= 1; ++less) {
        const uint16_t n = uint16_t(19594 - less);
        Pixels<USHORT_RGB> p(5, 5, USHORT_RGB{n, n, n});
        p.at(2, 2) = USHORT_RGB{65535, 0, 0};
        EXPECT_EQ(Trace(p, 2, 2, 0).status, less ? 0 : 1) << n;
    }
}

class ContourFinderFormats : public RegionRawTest
{
};

TEST_F(ContourFinderFormats, TheInstanceFollowsTheImageFormat)
{
    // Grey 8 and 16 bits and RGB of 8 and 16 bits a sample each give a
    // finder that reads their pixels; an image without data gives none.
    for (int bits : {8, 16, 24, 48}) {
        const int32_t w = 7, h = 5;
        const ImageFormatInfo f = Header(w, h, bits);
        std::vector<uint8_t> bytes(size_t(f.GetLineSize()) * size_t(h), 0);
        // Pixel (3, 2) at full level, the rest 0.
        const size_t at = size_t(2) * f.GetLineSize() + size_t(3) * size_t(f.GetBytesPerPixel());
        std::memset(&bytes[at], 0xFF, size_t(f.GetBytesPerPixel()));
        SmartImageFileAccess access = Image("f" + std::to_string(bits) + ".raw", f, bytes);
        GrayScaleImage image;
        ASSERT_EQ(image.LoadImage(access, false), XERR_NONE) << bits;
        std::unique_ptr<ContourFinder> finder(ContourFinder::Create(image));
        ASSERT_TRUE(finder) << bits;
        ContourData d;
        d.x = 3;
        d.y = 2;
        ASSERT_TRUE(finder->FindContour(d)) << bits;
        EXPECT_EQ(Steps(d.contour), "3210") << bits;
    }
    GrayScaleImage empty;
    EXPECT_EQ(ContourFinder::Create(empty), nullptr);
}

// Checks each traced outline against the pixels: decoded, closed, its
// rasterisation equal to the 4-connected component of the seed with its
// holes filled (or, for a hole's border, to that hole), its area that
// pixel count, and OpenCV's outer contour of the filled component filling
// the same count where no two pixels meet only at a corner.
const char* kBlobScript = R"(
import sys
import numpy as np
from scipy import ndimage
import cv2
w, h = int(sys.argv[2]), int(sys.argv[3])
img = np.fromfile(sys.argv[1], dtype='<u2').reshape(h, w).astype(np.int64)
cross = ndimage.generate_binary_structure(2, 1)
full = np.ones((3, 3), bool)
D = {'0': (0, -1), '1': (1, 0), '2': (0, 1), '3': (-1, 0)}
checked = cv_checked = 0
for line in open(sys.argv[4]):
    sx, sy, delta, x0, y0, steps = line.split()
    sx, sy, delta, x0, y0 = int(sx), int(sy), int(delta), int(x0), int(y0)
    L = img[sy, sx]
    inside = (L - img) <= delta
    x, y, twice = x0, y0, 0
    edges = {}
    for c in steps:
        dx, dy = D[c]
        nx, ny = x + dx, y + dy
        twice += x * ny - nx * y
        if c == '2':
            edges.setdefault(y, []).append(x)
        if c == '0':
            edges.setdefault(ny, []).append(x)
        x, y = nx, ny
    if (x, y) != (x0, y0):
        print('open code at', sx, sy); sys.exit()
    area = -twice // 2
    mask = np.zeros((h, w), bool)
    for row, xs in edges.items():
        xs.sort()
        if len(xs) % 2:
            print('odd row', row); sys.exit()
        for a, b in zip(xs[0::2], xs[1::2]):
            mask[row, a:b] = True
    lab, n = ndimage.label(inside, structure=cross)
    comp = lab == lab[sy, sx]
    if area > 0:
        expect = ndimage.binary_fill_holes(comp, structure=full)
    else:
        lab8, n8 = ndimage.label(~comp, structure=full)
        ids = set(lab8[mask].ravel()) - {0}
        if len(ids) != 1:
            print('hole not one background region', sx, sy); sys.exit()
        expect = ndimage.binary_fill_holes(lab8 == ids.pop(), structure=cross)
    if not np.array_equal(mask, expect):
        print('raster differs at', sx, sy, int(mask.sum()), int(expect.sum())); sys.exit()
    if abs(area) != int(expect.sum()):
        print('area', area, 'count', int(expect.sum())); sys.exit()
    checked += 1
    if area > 0:
        e = expect.astype(np.uint8)
        pinch = (e[:-1, :-1] & e[1:, 1:] & (1 - e[:-1, 1:]) & (1 - e[1:, :-1])) | \
                (e[:-1, 1:] & e[1:, :-1] & (1 - e[:-1, :-1]) & (1 - e[1:, 1:]))
        if not pinch.any():
            cs, _ = cv2.findContours(e, cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)
            drawn = np.zeros_like(e)
            cv2.drawContours(drawn, cs, -1, 1, thickness=-1)
            if len(cs) != 1 or int(drawn.sum()) != area:
                print('opencv', len(cs), int(drawn.sum()), area); sys.exit()
            cv_checked += 1
print('ok', checked, cv_checked)
)";

class ContourFinderBlobs : public RegionRawTest
{
};

TEST_F(ContourFinderBlobs, OutlinesAgreeWithScipyAndOpenCv)
{
    // Three smooth blobs with ragged edges (Gaussians plus noise) on a
    // 16-bit image; seeds at their peaks and on their flanks with several
    // tolerances.
    const int32_t w = 160, h = 120;
    GreyValues g = RandomImage(w, h, 77);
    const double blobs[3][4] = {{40, 40, 14, 20000}, {110, 50, 10, 30000}, {70, 90, 12, 25000}};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            double v = g.at(x, y) % 2000;
            for (const auto& b : blobs) {
                const double r2 = (x - b[0]) * (x - b[0]) + (y - b[1]) * (y - b[1]);
                v += b[3] * std::exp(-r2 / (2 * b[2] * b[2]));
            }
            g.at(x, y) = uint16_t(std::min(v, 65535.0));
        }
    Pixels<uint16_t> p(w, h);
    p.v_ = g.v;
    std::ostringstream cases;
    int traced = 0;
    for (const auto& b : blobs)
        for (int32_t off : {0, 5, -7})
            for (int32_t delta : {4000, 9000, 15000}) {
                const int32_t sx = int32_t(b[0]) + off, sy = int32_t(b[1]) - off / 2;
                ContourData d = Trace(p, sx, sy, delta);
                if (d.status != 0) continue;
                ++traced;
                cases << sx << ' ' << sy << ' ' << delta << ' ' << d.contour.GetStart().X() << ' '
                      << d.contour.GetStart().Y() << ' ' << Steps(d.contour) << '\n';
            }
    ASSERT_GE(traced, 20) << "most seeds trace";
    WriteBytes(m_dir / "blobs.u2",
               std::string(reinterpret_cast<const char*>(g.v.data()), g.v.size() * 2));
    WriteBytes(m_dir / "cases.txt", cases.str());
    std::ostringstream args;
    args << (m_dir / "blobs.u2") << ' ' << w << ' ' << h << ' ' << (m_dir / "cases.txt");
    const std::string out = imagetest::Python(m_dir, kBlobScript, args.str());
    std::istringstream s(out);
    std::string ok;
    int checked = 0, cvChecked = 0;
    s >> ok >> checked >> cvChecked;
    EXPECT_EQ(ok, "ok") << out;
    EXPECT_EQ(checked, traced) << out;
    EXPECT_GE(cvChecked, traced / 2) << "OpenCV compares most outlines: " << out;
}

} // namespace VEXA_UNITY_ID
} // namespace
