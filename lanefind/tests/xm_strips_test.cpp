// The XM lane finder's image strips: positions every step across the
// lanes, never closer than the step to the image's edge; each strip's
// profile the mean over the pixels around its position at every row along
// the lanes, as numpy sums them from the same file, for lanes along either
// axis and for rectangles cut by the image's edge; the slope of a profile.
#include "lanefind/tests/gel_fixture.h"
#include "lanefind/xm/ls_image.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;

// argv[1]: the TIFF to write (random 16-bit levels, seed 5); then cases of
// "left top right bottom step horizontal". Prints per case "case", then per
// strip "strip <position> <profile values>": the strips' sums over the
// pixels of the image inside the rectangle, divided by 2 step + 1.
const char* const kStrips = R"(
import sys, numpy, tifffile
rng = numpy.random.default_rng(5)
img = rng.integers(0, 65536, size=(37, 53), dtype=numpy.uint16)
tifffile.imwrite(sys.argv[1], img)
a = sys.argv[2:]
for c in range(0, len(a), 6):
    l, t, r, b, step, horizontal = (int(v) for v in a[c:c + 6])
    l, r, t, b = min(l, r), max(l, r), min(t, b), max(t, b)
    print('case')
    data = img.astype(float)
    h, w = data.shape
    if horizontal:
        # Strips are rows: positions along y, profiles along x.
        data, (l, t, r, b), w, h = data.T, (t, l, b, r), h, w
    first, last = max(l, step), min(w - step - 1, r)
    positions = list(range(first, last + 1, step))
    for k, p in enumerate(positions):
        if horizontal:
            lo, hi = p - step, p + step
        else:
            # Columns from the strip before to the strip after it.
            lo = positions[k - 1] if k > 0 else l
            hi = positions[k + 1] if k + 1 < len(positions) else r
        lo, hi = max(lo, l, 0), min(hi, r, w - 1)
        profile = []
        for y in range(t, b + 1):
            inside = 0 <= y < h
            profile.append(data[y, lo:hi + 1].sum() / (2 * step + 1) if inside else 0.0)
        print('strip', p, ' '.join(repr(v) for v in profile))
)";

class XMStrips : public findtest::GelTest
{
};

TEST_F(XMStrips, ProfilesAreTheMeansNumpyTakes)
{
    const std::string file = dir / "random.tif";
    // (rectangle, step, lanes along x)
    const struct
    {
        LRect rect;
        int step;
        bool horizontal;
    } cases[] = {
        {LRect(0, 0, 52, 36), 2, false},  // the whole image
        {LRect(40, -3, 5, 30), 3, false}, // reversed, above the top edge
        {LRect(10, 4, 60, 20), 4, false}, // beyond the right edge
        {LRect(0, 0, 52, 36), 3, true},   // lanes along x
        {LRect(-5, 30, 40, 2), 2, true},  // reversed, beyond the left edge
        {LRect(3, 33, 20, 36), 2, false}, // a few rows
    };
    std::vector<std::string> args = {file};
    for (const auto& c : cases)
        for (int v : {c.rect.Left(), c.rect.Top(), c.rect.Right(), c.rect.Bottom(), c.step,
                      int(c.horizontal)})
            args.push_back(std::to_string(v));
    std::istringstream out(Python(kStrips, args));
    auto image = Load(file);
    ASSERT_TRUE(image);
    const XOutput output;
    std::string line;
    std::getline(out, line);
    for (const auto& c : cases) {
        ASSERT_EQ(line, "case");
        const LsImage ls(image.get(), &output, c.horizontal ? 1 : 0, c.rect);
        const std::vector<LsStripPtr> strips = ls.CreateStrips(c.step);
        size_t k = 0;
        while (std::getline(out, line) && line.rfind("strip", 0) == 0) {
            std::istringstream s(line.substr(6));
            int position = 0;
            s >> position;
            ASSERT_LT(k, strips.size());
            const LsStrip& strip = *strips[k++];
            EXPECT_EQ(strip.GetPosition(), position);
            EXPECT_EQ(strip.GetWorkRect(), ls.GetWorkRect());
            double v = 0;
            size_t row = 0;
            while (s >> v) {
                ASSERT_LT(row, strip.Profile().size());
                EXPECT_NEAR(strip.Profile()[row], v, 1e-9 * (1 + v))
                    << "strip " << position << " row " << row;
                ++row;
            }
            EXPECT_EQ(row, strip.Profile().size());
            EXPECT_EQ(int(row), strip.GetLength());
        }
        EXPECT_EQ(k, strips.size());
    }
}

TEST_F(XMStrips, NoStripWithinTheStepOfTheEdgeAndTheSlope)
{
    const std::string file = dir / "ramp.tif";
    MakeGel(R"({"width": 30, "height": 12, "bits": 8, "background": [10, 2, 1, 0], "lanes": []})",
            file);
    auto image = Load(file);
    ASSERT_TRUE(image);
    const XOutput output;
    // Narrower than 2 step + 1 around the border: none.
    EXPECT_TRUE(LsImage(image.get(), &output, 0, LRect(0, 0, 4, 11)).CreateStrips(5).empty());
    EXPECT_TRUE(LsImage(image.get(), &output, 0, LRect(25, 0, 29, 11)).CreateStrips(5).empty());
    EXPECT_TRUE(LsImage(image.get(), &output, 1, LRect(0, 0, 29, 2)).CreateStrips(3).empty());
    EXPECT_TRUE(LsImage(image.get(), &output, 0, LRect()).CreateStrips(3).empty());
    const std::vector<LsStripPtr> strips =
        LsImage(image.get(), &output, 0, LRect(0, 0, 29, 11)).CreateStrips(5);
    ASSERT_EQ(strips.size(), 4u);
    EXPECT_EQ(strips.front()->GetPosition(), 5);
    EXPECT_EQ(strips.back()->GetPosition(), 20) << "at most width - step - 1 = 24";
    // The rows' values rise by 1: the slope is 1 (one-sided at the ends),
    // times the share of the window inside the sums.
    const LsStrip& s = *strips[1];
    const std::vector<double>& p = s.Profile();
    for (size_t i = 0; i < p.size(); ++i) {
        const double slope = i == 0              ? p[1] - p[0]
                             : i + 1 == p.size() ? p[i] - p[i - 1]
                                                 : (p[i + 1] - p[i - 1]) / 2;
        EXPECT_DOUBLE_EQ(s.Slope()[i], slope);
        EXPECT_EQ(s.Mask()[i], 0);
    }
    EXPECT_NEAR(s.Slope()[5], 1.0, 1e-9);

    // One row: the profile is divided, the slope stays 0.
    const std::vector<LsStripPtr> one =
        LsImage(image.get(), &output, 0, LRect(0, 4, 29, 4)).CreateStrips(2);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one[0]->GetLength(), 1);
    EXPECT_EQ(one[0]->Slope()[0], 0.0);
    EXPECT_EQ(one[0]->GetTopIndex(), -1);
}

} // namespace VEXA_UNITY_ID
} // namespace
