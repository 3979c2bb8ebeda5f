// Snapping to intensity maxima on a 16-bit image of Gaussian spots made by
// numpy: a point placed within the search box lands on the pixel that
// numpy finds as the first maximum of the finder's smoothed window (3 x 3
// binomial, edges repeated), at 1:1 and at 1:2 zoom, where the 23 device
// pixels cover twice the image pixels; a search that fails leaves the
// point; the snapping modes give new lines their snapper.
#include "modules/crystallography/tests/cry_test_util.h"

#include "modules/crystallography/max_snapper.h"

#include <cstring>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

constexpr int kWidth = 240, kHeight = 160;

const char* kSpots = R"(
import sys, numpy as np
w, h = 240, 160
rng = np.random.default_rng(95)
y, x = np.mgrid[0:h, 0:w]
img = 800.0 + rng.normal(0, 40, (h, w))
for cx, cy, s, a in [(40.3, 30.7, 3.0, 20000), (120.8, 80.2, 4.5, 30000), (200.5, 40.5, 2.0, 9000),
                     (60.0, 130.0, 6.0, 15000), (180.2, 120.9, 3.5, 25000), (3.0, 2.0, 2.5, 12000)]:
    img += a * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * s * s))
img = np.clip(np.rint(img), 0, 65535).astype('<u2')
img.tofile(sys.argv[1])
)";

// The expected snaps: for each "x y box" the first maximum, in row order,
// of the 3 x 3 binomial mean (rounded half up, edges repeated) over the box
// clipped to the image.
const char* kExpected = R"(
import sys, numpy as np
img = np.fromfile(sys.argv[1], dtype='<u2').reshape(160, 240).astype(np.int64)
p = np.pad(img, 1, mode='edge')
k = np.array([[1, 2, 1], [2, 4, 2], [1, 2, 1]])
s = sum(k[j, i] * p[j:j + 160, i:i + 240] for j in range(3) for i in range(3))
smooth = (s + 8) // 16
out = []
for press in sys.argv[2].split(';'):
    x, y, box = map(int, press.split())
    l, t = x - (box - 1) // 2, y - (box - 1) // 2
    r, b = l + box - 1, t + box - 1
    l, t, r, b = max(l, 0), max(t, 0), min(r, 239), min(b, 159)
    win = smooth[t:b + 1, l:r + 1]
    j, i = np.unravel_index(np.argmax(win), win.shape)
    out.append('%d %d' % (l + i, t + j))
print(';'.join(out))
)";

class Snapping : public CryTest
{
protected:
    Snapping()
    {
        if (python.empty()) return;
        raw = dir / "spots.u16";
        RunPython(python, kSpots, {raw});
        bytes = ReadBytes(raw);
    }
    XData* OpenSpots()
    {
        if (bytes.size() != size_t(kWidth * kHeight * 2)) return nullptr;
        return Open(kWidth, kHeight, [this](int x, int y) {
            uint16_t v;
            std::memcpy(&v, bytes.data() + 2 * (size_t(y) * kWidth + size_t(x)), 2);
            return v;
        });
    }
    // Our snaps and numpy's for the presses at one zoom.
    void Check(XData* data, const std::vector<LPoint>& presses)
    {
        MaxSnapper snapper(Image(data), SV::T_SIZE<short>(23, 23));
        std::ostringstream asked;
        std::vector<LPoint> ours;
        for (const LPoint& p : presses) {
            const LRect box = snapper.SearchRect(p);
            if (!asked.str().empty()) asked << ';';
            asked << p.X() << ' ' << p.Y() << ' ' << box.GetWidth();
            LPoint q = p;
            EXPECT_EQ(snapper.Snap(q), XERR_NONE) << p.X() << "," << p.Y();
            ours.push_back(q);
        }
        std::istringstream numpy(RunPython(python, kExpected, {raw, asked.str()}));
        std::string item;
        for (size_t i = 0; std::getline(numpy, item, ';'); ++i) {
            ASSERT_LT(i, ours.size());
            int x = 0, y = 0;
            std::istringstream(item) >> x >> y;
            EXPECT_EQ(ours[i], LPoint(x, y)) << "press " << presses[i].X() << "," << presses[i].Y();
        }
    }

    std::string python = NumericPython();
    std::string raw;
    std::string bytes;
};

const std::vector<LPoint> kPresses = {{45, 28},  {35, 35},  {118, 85}, {130, 75},
                                      {205, 45}, {55, 125}, {66, 136}, {185, 118},
                                      {2, 3},    {10, 10},  {100, 20}, {238, 158}};

TEST_F(Snapping, PointsLandOnNumpysMaximumAtOneToOne)
{
    if (python.empty()) GTEST_SKIP() << "no numpy";
    XData* data = OpenSpots();
    ASSERT_TRUE(data);
    MaxSnapper snapper(Image(data), SV::T_SIZE<short>(23, 23));
    EXPECT_EQ(snapper.SearchRect(LPoint(100, 50)), LRect(89, 39, 111, 61))
        << "23 x 23 pixels centred on the point";
    Check(data, kPresses);
}

TEST_F(Snapping, AtOneToTwoTheBoxCoversTwiceThePixels)
{
    if (python.empty()) GTEST_SKIP() << "no numpy";
    XData* data = OpenSpots();
    ASSERT_TRUE(data);
    ShowImage(data, 2);
    MaxSnapper snapper(Image(data), SV::T_SIZE<short>(23, 23));
    const LRect box = snapper.SearchRect(LPoint(100, 50));
    EXPECT_EQ(box.GetWidth(), 46);
    EXPECT_EQ(box.GetHeight(), 46);
    Check(data, kPresses);
}

TEST_F(Snapping, AFailedSearchLeavesThePoint)
{
    // What must hold: a box wholly outside the image finds nothing and the
    // point stays; a snapper without image answers its error.
    XData* data = Open();
    MaxSnapper snapper(Image(data), SV::T_SIZE<short>(23, 23));
    LPoint outside(-500, -500);
    EXPECT_NE(snapper.Snap(outside), XERR_NONE);
    EXPECT_EQ(outside, LPoint(-500, -500));
    MaxSnapper none(nullptr, SV::T_SIZE<short>(23, 23));
    LPoint p(10, 10);
    EXPECT_EQ(none.Snap(p), XERR_NOIMAGE);
    EXPECT_EQ(p, LPoint(10, 10));
    std::unique_ptr<PointSnapper> copy(snapper.Clone());
    auto* max = dynamic_cast<MaxSnapper*>(copy.get());
    ASSERT_TRUE(max);
    EXPECT_EQ(max->GetSearchSize(), SV::T_SIZE<short>(23, 23));
    EXPECT_EQ(max->GetImage(), Image(data));
}

TEST_F(Snapping, ABoxBelowOnePixelIsThePointsOwnPixel)
{
    // What must hold: zoomed in so far that 23 device pixels are less than
    // one image pixel, the search box is the point's pixel: the point stays
    // where it was put instead of jumping to the image's global maximum.
    XData* data = Open(20, 20, [](int x, int y) { return x == 15 && y == 15 ? 60000 : 100; });
    GrayScaleImage* image = Image(data);
    const LRect full = image->GetImageRawData()->GetDataRect();
    image->GetOutput().SetupWorkArea(LRect(0, 0, 0, 0), SV::T_RECTANGLE<short>(0, 0, 99, 99), 1, 0);
    (void)full;
    ASSERT_EQ(image->GetOutput().toRaw(SV::T_SIZE<short>(23, 23)).Width(), 0)
        << "the fixture: 23 device pixels are no image pixel";
    MaxSnapper snapper(image, SV::T_SIZE<short>(23, 23));
    const LRect box = snapper.SearchRect(LPoint(3, 4));
    EXPECT_EQ(box, LRect(3, 4, 3, 4));
    LPoint p(3, 4);
    EXPECT_EQ(snapper.Snap(p), XERR_NONE);
    EXPECT_EQ(p, LPoint(3, 4));
}

} // namespace VEXA_UNITY_ID
} // namespace
