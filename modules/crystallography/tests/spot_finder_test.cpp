// The spot finder on a synthetic plate made by numpy (2,000², 16-bit:
// Gaussian spots at known places, an elliptical ring, noise, a saturated
// spot and a zero margin): every spot found within half a pixel, and the
// set of regions equal to numpy's: the [1 4 6 4 1]² / 256 smoothing with
// the edge pixels repeated, the maxima whose arms of reach 5 do not rise
// outwards outside the 5-pixel margin (each of them also a maximum of
// scipy's maximum_filter over the cross), one per 4-connected plateau at
// its first point. Besides: the parameter text, the merging of plateaus,
// a search beyond what a region list takes, a failed filter, the margin
// and two searches into one list.
#include "modules/crystallography/crystallo_region_finder.h"

#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "graphtable/core/x_report.h"
#include "modules/crystallography/tests/cry_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;
using Points = std::vector<LPoint>;

// Where a point region of the finder stands: its first edge is the point
// it was moved to.
LPoint PlaceOf(const OverlayPtr& region)
{
    return region->GetEdge(0);
}

std::set<std::pair<int32_t, int32_t>> AsSet(const Points& points)
{
    std::set<std::pair<int32_t, int32_t>> s;
    for (const LPoint& p : points)
        s.insert({p.X(), p.Y()});
    return s;
}

class SpotFinder : public CryTest
{
protected:
    // The regions a finder adds to a fresh list for the evaluation's image.
    Points Find(XData* data, XERROR* error = nullptr)
    {
        XReport report;
        RegionList list(report);
        CrystalloRegionFinder0900 finder(10.0, 1);
        const XERROR e =
            finder.FindRegions(list, Image(data), LRect(0, 0, LRect::EMPTY, LRect::EMPTY));
        if (error) *error = e;
        Points points;
        for (const OverlayPtr& o : list)
            points.push_back(PlaceOf(o));
        return points;
    }
};

TEST_F(SpotFinder, FindsTheSpotsOfASyntheticPlateAsNumpyDoes)
{
    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no Python with numpy";
    const std::string raw = dir / "plate.u16";
    const char* plate = R"(
import numpy as np, sys
from scipy import ndimage
W = H = 2000
rng = np.random.default_rng(5)
y, x = np.mgrid[0:H, 0:W].astype(float)
img = 800 + rng.normal(0, 15, (H, W))
cx, cy, a, b, t = 1003.4, 987.6, 610.0, 540.0, 0.35
u = (x - cx) * np.cos(t) + (y - cy) * np.sin(t)
v = -(x - cx) * np.sin(t) + (y - cy) * np.cos(t)
img += 2500 * np.exp(-((np.hypot(u / a, v / b) - 1) * 575) ** 2 / (2 * 3.0 ** 2))
spots = []
for i in range(40):
    r, w = 150 + 20 * i, 0.7 * i
    sx, sy = round(cx + r * np.cos(w)) + 0.2, round(cy + r * np.sin(w)) - 0.15
    spots.append((sx, sy))
    X, Y = int(sx), int(sy)
    py, px = y[Y - 15:Y + 16, X - 15:X + 16], x[Y - 15:Y + 16, X - 15:X + 16]
    img[Y - 15:Y + 16, X - 15:X + 16] += 20000 * np.exp(-((px - sx) ** 2 + (py - sy) ** 2) / 8.0)
img[((x - 400) ** 2 + (y - 1500) ** 2) < 36] = 70000
img = np.clip(np.round(img), 0, 65535)
m = 30
img[:m], img[-m:], img[:, :m], img[:, -m:] = 0, 0, 0, 0
img = img.astype(np.uint16)
img.tofile(sys.argv[1])
k = np.array([1, 4, 6, 4, 1])
s = (ndimage.correlate(img.astype(np.int64), np.outer(k, k), mode='nearest') + 128) // 256
R = 5
ok = np.ones(s.shape, bool)
for axis in (0, 1):
    for sign in (1, -1):
        for j in range(1, R + 1):
            ok &= np.roll(s, -sign * j, axis) <= np.roll(s, -sign * (j - 1), axis)
ok[:R], ok[-R:], ok[:, :R], ok[:, -R:] = False, False, False, False
cross = np.zeros((2 * R + 1, 2 * R + 1), bool)
cross[R], cross[:, R] = True, True
mf = s == ndimage.maximum_filter(s, footprint=cross, mode='nearest')
print('subset', int((ok & ~mf).sum() == 0), int(ok.sum()))
lab, n = ndimage.label(ok)
at = np.flatnonzero(ok)
first = np.sort(at[np.unique(lab.flat[at], return_index=True)[1]])
print(len(first))
for i in first:
    print(i % W, i // W)
for sx, sy in spots:
    print('spot', sx, sy)
)";
    std::istringstream out(RunPython(python, plate, {raw}));
    std::string word;
    int subset = 0, raw0 = 0;
    size_t n = 0;
    out >> word >> subset >> raw0 >> n;
    ASSERT_EQ(word, "subset");
    EXPECT_EQ(subset, 1) << "every maximum is one of scipy's maximum_filter";
    Points expected(n);
    for (LPoint& p : expected)
        out >> p.X() >> p.Y();
    std::vector<DPoint> spots;
    while (out >> word) {
        DPoint p;
        out >> p.X() >> p.Y();
        spots.push_back(p);
    }
    ASSERT_EQ(spots.size(), 40u);
    ASSERT_LT(n, size_t(raw0)) << "the margin and the saturated spot are plateaus";

    std::ifstream in(raw, std::ios::binary);
    std::vector<uint16_t> pixels(2000 * 2000);
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size() * 2));
    ASSERT_TRUE(in);
    XData* data = Open(2000, 2000, [&](int x, int y) { return pixels[size_t(y) * 2000 + x]; });
    const Points found = Find(data);
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_TRUE(AsSet(found) == AsSet(expected)) << "the same maxima as numpy";
    EXPECT_TRUE(found == expected) << "in the finder's row order";
    for (const DPoint& s : spots) {
        bool near = false;
        for (const LPoint& p : found)
            near = near || (std::fabs(p.X() - s.X()) <= 0.5 && std::fabs(p.Y() - s.Y()) <= 0.5);
        EXPECT_TRUE(near) << "spot at " << s.X() << ", " << s.Y();
    }
}

TEST_F(SpotFinder, APlateauIsOneRegionAtItsFirstPoint)
{
    // Rows of points in row order: 4-connected runs go to their first
    // point, diagonal neighbours and isolated points stay.
    struct Case
    {
        const char* what;
        Points points;
        Points merged;
    } cases[] = {
        {"isolated", {{5, 5}, {9, 5}, {5, 9}}, {{5, 5}, {9, 5}, {5, 9}}},
        {"a row", {{5, 5}, {6, 5}, {7, 5}}, {{5, 5}}},
        {"a column", {{5, 5}, {5, 6}, {5, 7}}, {{5, 5}}},
        {"diagonal", {{5, 5}, {6, 6}, {7, 7}}, {{5, 5}, {6, 6}, {7, 7}}},
        // A U whose arms meet only in the last row: one plateau.
        {"a U", {{1, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}, {{1, 1}}},
        {"two blocks", {{1, 1}, {2, 1}, {8, 1}, {1, 2}, {2, 2}, {8, 2}}, {{1, 1}, {8, 1}}},
        {"a gap row", {{3, 1}, {3, 3}}, {{3, 1}, {3, 3}}},
    };
    for (Case& c : cases) {
        CrystalloRegionFinder0900::MergePlateaus(c.points);
        EXPECT_TRUE(c.points == c.merged) << c.what;
    }
}

TEST_F(SpotFinder, AFlatImageIsOneRegionNotOnePerPixel)
{
    // A flat 300 x 200 image: every pixel inside the margin is a maximum, a
    // single plateau.
    XData* data = Open(300, 200, [](int, int) { return 0; });
    const Points found = Find(data);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], LPoint(5, 5)) << "its first point inside the margin";
}

TEST_F(SpotFinder, MaximaNearTheBorderAndTwoSearchesIntoOneList)
{
    // Spots 3 and 12 pixels from the left edge: only the second is found;
    // a second search appends to the same list.
    XData* data = Open(100, 60, [](int x, int y) {
        auto spot = [&](double sx, double sy) {
            return 20000 * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / 8.0);
        };
        // A sloping background has no maxima of its own.
        return int(500 + 2 * x + spot(3, 30) + spot(12, 30) + spot(60, 30));
    });
    XReport report;
    RegionList list(report);
    CrystalloRegionFinder0900 finder;
    const LRect all(0, 0, LRect::EMPTY, LRect::EMPTY);
    ASSERT_EQ(finder.FindRegions(list, Image(data), all), XERR_NONE);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(PlaceOf(list[0]), LPoint(12, 30));
    EXPECT_EQ(PlaceOf(list[1]), LPoint(60, 30));
    ASSERT_EQ(finder.FindRegions(list, Image(data), all), XERR_NONE);
    EXPECT_EQ(list.size(), 4u) << "the list is not cleared";
    // A part of the image: its maxima in image coordinates.
    RegionList part(report);
    ASSERT_EQ(finder.FindRegions(part, Image(data), LRect(40, 10, 90, 50)), XERR_NONE);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(PlaceOf(part[0]), LPoint(60, 30));
}

TEST_F(SpotFinder, MoreRegionsThanTheListTakesAddsNone)
{
    // A list that holds all but three of MaxRegions regions takes no search
    // of four spots; the finder still says how many it found.
    XData* data = Open(200, 40, [](int x, int y) {
        double v = 400 + 2 * x;
        for (int i = 0; i < 4; ++i) {
            const double dx = x - (30 + 40 * i), dy = y - 20;
            v += 15000 * std::exp(-(dx * dx + dy * dy) / 8.0);
        }
        return int(v);
    });
    XReport report;
    RegionList list(report);
    for (size_t i = 0; i + 3 < RegionList::MaxRegions; ++i)
        ASSERT_TRUE(list.AppendRegion(std::make_shared<PointRegionOverlay>()));
    const size_t before = list.size();
    CrystalloRegionFinder0900 finder;
    EXPECT_EQ(finder.FindRegions(list, Image(data), LRect(0, 0, LRect::EMPTY, LRect::EMPTY)),
              XERR_INPUTLARGE);
    EXPECT_EQ(list.size(), before) << "none added";
    EXPECT_EQ(finder.GetFoundCount(), 4u);
}

TEST_F(SpotFinder, AFilterErrorLeavesTheListAsItWas)
{
    XReport report;
    RegionList list(report);
    (void)list.AppendRegion(std::make_shared<PointRegionOverlay>());
    CrystalloRegionFinder0900 finder;
    GrayScaleImage empty;
    EXPECT_NE(finder.FindRegions(list, &empty, LRect(0, 0, LRect::EMPTY, LRect::EMPTY)), XERR_NONE);
    EXPECT_NE(finder.FindRegions(list, nullptr, LRect(0, 0, LRect::EMPTY, LRect::EMPTY)),
              XERR_NONE);
    EXPECT_EQ(list.size(), 1u);
}

TEST(CrystalloFinderParam, TheTextOfThePointRegionFinder)
{
    // The same name as the region library's finder, six numbers "%.12g ";
    // a new finder has 1.0 for all six.
    CrystalloRegionFinder0900 finder;
    EXPECT_EQ(finder.Name().StdString(), "PointRegionFinder0900");
    EXPECT_EQ(finder.GetParam().StdString(), "PointRegionFinder0900 1 1 1 1 1 1 ");
    EXPECT_EQ(finder.GetValue(), 10.0);
    EXPECT_EQ(finder.GetMode(), 1);
    finder.SetParam(SV::String("pointregionfinder0900 1e-10  3 2  2 0.001 1 99"));
    EXPECT_EQ(finder.GetParam().StdString(), "PointRegionFinder0900 1e-10 3 2 2 0.001 1 ");
    const SV::String kept = finder.GetParam();
    for (const char* refused : {"PointRegionFinder0900 5 5 5 5 5", "OtherFinder 1 2 3 4 5 6", ""}) {
        finder.SetParam(SV::String(refused));
        EXPECT_EQ(finder.GetParam(), kept) << refused;
    }
    std::unique_ptr<RegionFinder> copy(finder.Clone());
    EXPECT_TRUE(dynamic_cast<CrystalloRegionFinder0900*>(copy.get()));
    EXPECT_EQ(copy->GetParam(), kept);
}

} // namespace VEXA_UNITY_ID
} // namespace
