// The band area around a strip peak: the 4-connected pixels of at least the
// level, grown from the peak within the window, with their bounding box and
// centroid, as skimage.measure.label and regionprops find them in the same
// file, for lanes along either axis; the peak pixel below the level, runs
// too short to keep, diagonal neighbours and the image's edge.
#include "lanefind/tests/gel_fixture.h"
#include "lanefind/xm/ls_image.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;

// argv[1]: the TIFF to write, argv[2]: the level, argv[3]: the half window
// across the lanes, argv[4]: along them. A smoothed random field gives
// components of every shape, with holes and arms. Prints "seed x y left top
// right bottom cx cy" for seeds whose component fits into the window of
// lanes along y and the window of lanes along x.
const char* const kComponents = R"(
import sys, numpy, tifffile, scipy.ndimage, skimage.measure
rng = numpy.random.default_rng(17)
field = scipy.ndimage.gaussian_filter(rng.normal(size=(150, 220)), 3.0)
img = numpy.clip((field - field.min()) / (field.max() - field.min()) * 255, 0, 255)
img = img.astype(numpy.uint8)
tifffile.imwrite(sys.argv[1], img)
level, across, along = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
labels = skimage.measure.label(img >= level, connectivity=1)
props = {p.label: p for p in skimage.measure.regionprops(labels)}
count = 0
for y, x in zip(*numpy.nonzero(labels)):
    if (x * 7 + y * 13) % 11:
        continue
    p = props[labels[y, x]]
    top, left, bottom, right = p.bbox
    fits = (x - across <= left and right - 1 <= x + across and
            y - across <= top and bottom - 1 <= y + across)
    if fits and count < 40:
        count += 1
        cy, cx = p.centroid
        print('seed', x, y, left, top, right - 1, bottom - 1, repr(cx), repr(cy))
)";

class XMBandArea : public findtest::GelTest
{
};

TEST_F(XMBandArea, TheComponentSkimageFinds)
{
    const std::string file = dir / "field.tif";
    const int level = 170, laneWidth = 40;
    // Half windows of 2 lane widths and 1 lane width; the script keeps
    // seeds whose component fits into a square of the smaller, so that
    // both orientations hold it whole.
    std::istringstream out(
        Python(kComponents, {file, std::to_string(level), std::to_string(laneWidth),
                             std::to_string(laneWidth)}));
    auto image = Load(file);
    ASSERT_TRUE(image);
    const XOutput output;
    const LsImage vertical(image.get(), &output, 0, LRect(0, 0, 219, 149));
    const LsImage horizontal(image.get(), &output, 1, LRect(0, 0, 219, 149));
    std::string word;
    int seeds = 0;
    while (out >> word) {
        ASSERT_EQ(word, "seed");
        int x, y, l, t, r, b;
        double cx, cy;
        out >> x >> y >> l >> t >> r >> b >> cx >> cy;
        ++seeds;
        // Lanes along y: working coordinates are raw ones.
        const LaneBand v = vertical.FindBandArea(x, y, laneWidth, level, 0);
        EXPECT_EQ(v.GetRect(), LRect(l, t, r, b)) << "seed " << x << " " << y;
        EXPECT_NEAR(v.GetCentreX(), cx, 1e-9);
        EXPECT_NEAR(v.GetCentreY(), cy, 1e-9);
        EXPECT_EQ(v.GetPeakPoint(), LaneBand::Point(x, y));
        EXPECT_DOUBLE_EQ(v.GetLevel(), level);
        // Lanes along x: the strip's position is raw y, its rows raw x.
        const LaneBand h = horizontal.FindBandArea(y, x, laneWidth, level, 0);
        EXPECT_EQ(h.GetRect(), LRect(t, l, b, r)) << "seed " << x << " " << y;
        EXPECT_NEAR(h.GetCentreX(), cy, 1e-9);
        EXPECT_NEAR(h.GetCentreY(), cx, 1e-9);
    }
    EXPECT_GT(seeds, 10) << "the field has components to check";
}

TEST_F(XMBandArea, PeakBelowTheLevelShortRunsDiagonalsAndTheEdge)
{
    // Rows of 8-bit levels: 200 marks a band pixel.
    const char* const kPicture = R"(
import sys, numpy, tifffile
rows = [
    '........................##',
    '..###.....................',
    '..###...##................',
    '.....#..##.........#####..',
    '......##...........#......',
    '........####..............',
    '###.....####..............',
]
img = numpy.array([[200 if c == '#' else 10 for c in r] for r in rows], dtype=numpy.uint8)
tifffile.imwrite(sys.argv[1], img)
)";
    const std::string file = dir / "picture.tif";
    Python(kPicture, {file});
    auto image = Load(file);
    ASSERT_TRUE(image);
    const XOutput output;
    const LsImage ls(image.get(), &output, 0, LRect(0, 0, 25, 6));

    // Diagonal neighbours do not connect: the block at the top left alone.
    LaneBand b = ls.FindBandArea(3, 1, 10, 100, 0);
    EXPECT_EQ(b.GetRect(), LRect(2, 1, 4, 2));
    // The peak pixel below the level: itself and the runs above and below
    // that cover its column.
    b = ls.FindBandArea(9, 4, 10, 100, 0);
    EXPECT_EQ(b.GetRect(), LRect(8, 2, 11, 6)) << "rows 3 above and 5 below, and on";
    b = ls.FindBandArea(15, 2, 10, 100, 0);
    EXPECT_EQ(b.GetRect(), LRect(15, 2, 15, 2)) << "alone: a 1 by 1 band";
    EXPECT_EQ(b.Width(), 1);
    // Runs of at most the minimum run that end inside the row are dropped:
    // the run of 2 at row 4 with a minimum run of 2, not with 1.
    b = ls.FindBandArea(6, 4, 10, 100, 2);
    EXPECT_EQ(b.GetRect(), LRect(6, 4, 6, 4)) << "the peak pixel alone";
    b = ls.FindBandArea(6, 4, 10, 100, 1);
    EXPECT_EQ(b.GetRect(), LRect(6, 4, 7, 4));
    // The same length at the window's last column (here the image's right
    // edge) is kept.
    b = ls.FindBandArea(24, 0, 1, 100, 2);
    EXPECT_EQ(b.GetRect(), LRect(24, 0, 25, 0));
    // A window cut by the image's edge: the band at the left edge.
    b = ls.FindBandArea(0, 6, 10, 100, 0);
    EXPECT_EQ(b.GetRect(), LRect(0, 6, 2, 6));
    // The window reaches two lane widths across and one along the lanes:
    // from (20, 3) with a lane width of 1 columns 18 to 22 and rows 2 to 4,
    // so the run of row 3 is cut at column 22.
    b = ls.FindBandArea(20, 3, 1, 100, 0);
    EXPECT_EQ(b.GetRect(), LRect(19, 3, 22, 4));
}

} // namespace VEXA_UNITY_ID
} // namespace
