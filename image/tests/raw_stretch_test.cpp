// Stretching raw data into bitmaps: the sample and row choice when
// enlarging and shrinking, the eight orientations against turning and
// mirroring the picture, binning by mean activity, drawing into 24-bit
// bitmaps through a pixel tool, colour channels and bad arguments.
#include "image/display/transfer_look_up.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/sv/color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

using namespace imagetest;

namespace {

class RawStretch : public RawDataTest
{
};

using Rect32 = SV::T_RECTANGLE<int32_t>;
using Rect16 = SV::T_RECTANGLE<short>;

// Level i shows as palette index i (levels above 255 wrap).
TransferLookUp Identity(int32_t size)
{
    TransferLookUp t(size);
    unsigned char* p = t.begin();
    for (int32_t i = 0; i < size; ++i)
        p[i] = uint8_t(i);
    return t;
}

Rect16 StretchTarget(int w, int h)
{
    return Rect16(0, 0, short(w - 1), short(h - 1));
}

// The pixels of an 8-bit bitmap, rows from the top.
std::vector<std::vector<int>> Pixels(const PackedDIB& dib)
{
    std::vector<std::vector<int>> out(size_t(dib.Height()));
    for (int32_t y = 0; y < dib.Height(); ++y)
        for (int32_t x = 0; x < dib.Width(); ++x)
            out[size_t(y)].push_back(dib.getLine(y)[x]);
    return out;
}

// The source index of target sample k of n from sw sources.
int32_t Pick(int32_t k, int32_t sw, int32_t n)
{
    return sw >= n ? int32_t(std::ceil(double(k + 1) * sw / n)) - 1 : k * sw / n;
}

// Turns a picture (rows of values) by the output's rotation code: code / 2
// clockwise quarter turns, then mirrored top to bottom when odd.
std::vector<std::vector<int>> Turn(std::vector<std::vector<int>> p, int code)
{
    for (int t = 0; t < code / 2; ++t) {
        const size_t h = p.size(), w = p[0].size();
        std::vector<std::vector<int>> q(w, std::vector<int>(h));
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                q[x][h - 1 - y] = p[y][x];
        p = q;
    }
    if (code % 2) std::reverse(p.begin(), p.end());
    return p;
}

// Bytes of an image of width x height 8-bit pixels from a formula.
std::vector<uint8_t> Image8(int w, int h, int (*f)(int, int))
{
    std::vector<uint8_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(uint8_t(f(x, y)));
    return v;
}

// Writes the value into the green byte of each 24-bit pixel.
struct GreenTool : PackedDIB::BytePixelTool
{
    bool Process(unsigned char* pixel) override
    {
        if (m_current >= m_end) return false;
        pixel[1] = *m_current++;
        return true;
    }
};

} // namespace

TEST_F(RawStretch, EnlargingAndShrinkingPickSamples)
{
    // Enlarging repeats source pixels evenly; shrinking keeps the last of each group.
    auto four = Grey("four.raw", Header(4, 1, 8), {0, 1, 2, 3});
    const TransferLookUp id = Identity(256);
    SV::Palette pal(256);
    for (int i = 0; i < 256; ++i)
        pal.ChangeColor(uint16_t(i), SV::Color::FromRGB8(uint8_t(i), 0, uint8_t(255 - i)));
    std::unique_ptr<PackedDIB> d(
        four->StretchDIB(Rect32(0, 0, 3, 0), StretchTarget(10, 1), pal, id, 0));
    ASSERT_TRUE(d && d->isValid());
    EXPECT_EQ(Pixels(*d)[0], (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2, 3, 3}));
    EXPECT_EQ(d->GetColorTable(), pal) << "the bitmap carries the palette";

    auto five = Grey("five.raw", Header(5, 1, 8), {10, 20, 60, 100, 102});
    d.reset(five->StretchDIB(Rect32(0, 0, 4, 0), StretchTarget(2, 1), pal, id, 0));
    EXPECT_EQ(Pixels(*d)[0], (std::vector<int>{60, 102}));
    d.reset(five->StretchBinningDIB(Rect32(0, 0, 4, 0), StretchTarget(2, 1), pal, id, 0));
    EXPECT_EQ(Pixels(*d)[0], (std::vector<int>{30, 101})) << "means 30 and 101";
    // Equal sizes copy one to one through the look-up.
    TransferLookUp half(256);
    for (int i = 0; i < 256; ++i)
        half.begin()[i] = uint8_t(i / 2);
    d.reset(five->StretchDIB(Rect32(1, 0, 3, 0), StretchTarget(3, 1), pal, half, 0));
    EXPECT_EQ(Pixels(*d)[0], (std::vector<int>{10, 30, 50}));
}

TEST_F(RawStretch, EveryOrientationTurnsThePicture)
{
    // For every code and size the bitmap is the resampled picture turned and mirrored.
    const int w = 7, h = 5;
    auto data =
        Grey("o.raw", Header(w, h, 8), Image8(w, h, [](int x, int y) { return y * 16 + x; }));
    const TransferLookUp id = Identity(256);
    const Rect32 src(1, 1, 6, 4); // 6 x 4
    struct Size
    {
        int n, m; // line length and lines of the unturned picture
    } sizes[] = {{6, 4}, {3, 2}, {13, 9}, {4, 7}};
    for (const Size& s : sizes)
        for (short code = 0; code < 8; ++code) {
            std::vector<std::vector<int>> want(size_t(s.m), std::vector<int>(size_t(s.n)));
            for (int i = 0; i < s.m; ++i)
                for (int k = 0; k < s.n; ++k)
                    want[size_t(i)][size_t(k)] = (1 + Pick(i, 4, s.m)) * 16 + 1 + Pick(k, 6, s.n);
            want = Turn(want, code);
            const bool swap = (code & 2) != 0;
            const Rect16 t = swap ? StretchTarget(s.m, s.n) : StretchTarget(s.n, s.m);
            std::unique_ptr<PackedDIB> d(data->StretchDIB(src, t, SV::Palette(256), id, code));
            ASSERT_TRUE(d && d->isValid());
            EXPECT_EQ(Pixels(*d), want) << "code " << code << " size " << s.n << "x" << s.m;
        }
    // The corners named for the turns.
    auto corner = [&](short code, int x, int y) {
        const Rect16 t = (code & 2) ? StretchTarget(5, 7) : StretchTarget(7, 5);
        std::unique_ptr<PackedDIB> d(
            data->StretchDIB(Rect32(0, 0, 6, 4), t, SV::Palette(256), id, code));
        return int(d->getLine(y)[x]);
    };
    EXPECT_EQ(corner(2, 4, 0), 0) << "90 degrees: top-left to top-right";
    EXPECT_EQ(corner(6, 0, 6), 0) << "270 degrees: bottom-left";
    EXPECT_EQ(corner(4, 6, 4), 0) << "180 degrees: bottom-right";
    EXPECT_EQ(corner(7, 0, 0), 0) << "270 mirrored: top-left";
    EXPECT_EQ(corner(7, 1, 0), 16) << "270 mirrored: rows and columns exchanged";
}

TEST_F(RawStretch, BinningAveragesActivities)
{
    // Each binned sample is the level nearest to the mean activity of its pixels.
    const int w = 37, h = 23;
    auto data = Grey("b.raw", Header(w, h, 8),
                     Image8(w, h, [](int x, int y) { return (x * 37 + y * 101 + x * y) % 256; }));
    ASSERT_TRUE(data->SetDataInterpretation(3)) << "activity falls with the level";
    for (bool curved : {false, true}) {
        if (curved) {
            // A table that is no straight line takes the general path.
            SmartActivityLookUp shared = data->GetActivityLookUp();
            for (int i = 0; i < shared.GetCount(); ++i)
                shared.data()[i] = 1000.0 - 0.01 * i * i;
        }
        const SmartActivityLookUp& act = data->GetActivityLookUp();
        const TransferLookUp id = Identity(256);
        struct Size
        {
            int w, h;
        } sizes[] = {{5, 4}, {37, 23}, {50, 40}, {1, 1}};
        for (const Size& s : sizes)
            for (short code : {0, 3}) {
                std::vector<std::vector<int>> want(size_t(s.h), std::vector<int>(size_t(s.w)));
                for (int i = 0; i < s.h; ++i)
                    for (int k = 0; k < s.w; ++k) {
                        // Rows and columns of bin (i, k), by the rule of each direction.
                        auto range = [](int j, int src, int n, int& a, int& b) {
                            if (src >= n) {
                                a = int((int64_t(j) * src + n - 1) / n);
                                b = int((int64_t(j + 1) * src + n - 1) / n) - 1;
                            } else {
                                a = b = j * src / n;
                            }
                        };
                        int x0, x1, y0, y1;
                        range(k, w, s.w, x0, x1);
                        range(i, h, s.h, y0, y1);
                        double sum = 0;
                        int count = 0;
                        for (int y = y0; y <= y1; ++y)
                            for (int x = x0; x <= x1; ++x) {
                                sum += act[data->GetPixelLevel(SV::T_POINT<int32_t>(x, y))];
                                ++count;
                            }
                        want[size_t(i)][size_t(k)] = act.GetIndex(sum / count);
                    }
                if (code == 3) want = Turn(want, 3);
                const Rect16 t = code == 3 ? StretchTarget(s.h, s.w) : StretchTarget(s.w, s.h);
                std::unique_ptr<PackedDIB> d(
                    data->StretchBinningDIB(data->GetDataRect(), t, SV::Palette(256), id, code));
                ASSERT_TRUE(d && d->isValid());
                EXPECT_EQ(Pixels(*d), want)
                    << s.w << "x" << s.h << " code " << code << (curved ? " curved" : "");
            }
    }
}

TEST_F(RawStretch, DrawsIntoColourBitmapsThroughTheTool)
{
    // The tool gets each target line at its place; pixels outside stay.
    auto data = Grey("t.raw", Header(3, 2, 8), {1, 2, 3, 4, 5, 6});
    const TransferLookUp id = Identity(256);
    PackedDIB rgb(SV::T_SIZE<int32_t>(6, 5), PackedDIB::DIB_RGB24);
    GreenTool tool;
    ASSERT_TRUE(data->StretchToRGB(&rgb, data->GetDataRect(), Rect16(2, 1, 4, 2), id, 0, tool));
    auto green = [&](int x, int y) { return int(rgb.getLine(y)[3 * x + 1]); };
    EXPECT_EQ(green(2, 1), 1);
    EXPECT_EQ(green(4, 1), 3);
    EXPECT_EQ(green(3, 2), 5);
    EXPECT_EQ(green(1, 1), 0) << "left of the target";
    EXPECT_EQ(green(5, 2), 0) << "right of the target";
    EXPECT_EQ(green(2, 3), 0) << "below the target";
    // Turned by 90 degrees into a 2 x 3 rectangle at (0, 2).
    ASSERT_TRUE(data->StretchToRGB(&rgb, data->GetDataRect(), Rect16(0, 2, 1, 4), id, 2, tool));
    EXPECT_EQ(green(1, 2), 1) << "top-left to top-right";
    EXPECT_EQ(green(0, 2), 4);
    EXPECT_EQ(green(1, 4), 3);

    EXPECT_FALSE(data->StretchToRGB(&rgb, data->GetDataRect(), Rect16(0, 0, -1, 2), id, 0, tool))
        << "width 0";
    EXPECT_FALSE(data->StretchToRGB(&rgb, data->GetDataRect(), Rect16(0, 0, 1, 1), id, 8, tool))
        << "code 8";
}

TEST_F(RawStretch, BadArgumentsLeaveTheBitmapUnfilled)
{
    // A bad code, a source outside the data or an empty table draw nothing.
    auto data = Grey("u.raw", Header(3, 2, 8), {9, 9, 9, 9, 9, 9});
    const TransferLookUp id = Identity(256);
    const std::vector<std::vector<int>> zeros(2, std::vector<int>(3, 0));
    struct Case
    {
        const char* what;
        Rect32 source;
        short code;
        TransferLookUp table;
    } cases[] = {
        {"code 8", Rect32(0, 0, 2, 1), 8, id},
        {"outside", Rect32(1, 0, 3, 1), 0, id},
        {"negative", Rect32(-1, 0, 1, 1), 0, id},
        {"empty source", Rect32(0, 0, Rect32::EMPTY, 1), 0, id},
        {"no table", Rect32(0, 0, 2, 1), 0, TransferLookUp()},
    };
    for (const Case& c : cases)
        for (bool binning : {false, true}) {
            std::unique_ptr<PackedDIB> d(
                binning ? data->StretchBinningDIB(c.source, StretchTarget(3, 2), SV::Palette(256),
                                                  c.table, c.code)
                        : data->StretchDIB(c.source, StretchTarget(3, 2), SV::Palette(256), c.table,
                                           c.code));
            ASSERT_TRUE(d && d->isValid()) << c.what;
            EXPECT_EQ(Pixels(*d), zeros) << c.what << (binning ? " binned" : "");
        }
    std::unique_ptr<PackedDIB> none(
        data->StretchDIB(data->GetDataRect(), StretchTarget(0, 2), SV::Palette(256), id, 0));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isValid()) << "what the constructor makes of width 0";
}

TEST_F(RawStretch, ChannelsAndWideLevels)
{
    // A colour channel stretches its component; stored values past the table read as its end.
    SmartImageFileAccess access = Image("c.raw", Header(2, 1, 24), {10, 20, 30, 40, 50, 60});
    auto colour = ColorImageRawData::Create(access.get());
    ASSERT_EQ(colour->LoadRawData(access), XERR_NONE);
    auto blue = ColorChannelImageRawData::Create(*colour, 2);
    const TransferLookUp id = Identity(256);
    std::unique_ptr<PackedDIB> d(
        blue->StretchDIB(blue->GetDataRect(), StretchTarget(4, 1), SV::Palette(256), id, 5));
    EXPECT_EQ(Pixels(*d)[0], (std::vector<int>{60, 60, 30, 30})) << "code 5 reverses";
    ASSERT_TRUE(blue->SetDataInterpretation(2));
    d.reset(
        blue->StretchBinningDIB(blue->GetDataRect(), StretchTarget(1, 1), SV::Palette(256), id, 0));
    EXPECT_EQ(Pixels(*d)[0], (std::vector<int>{45}));

    auto wide = Grey("w.raw", Header(3, 1, 16), Words({5, 300, 1000}));
    d.reset(wide->StretchDIB(wide->GetDataRect(), StretchTarget(3, 1), SV::Palette(256),
                             Identity(256), 0));
    EXPECT_EQ(Pixels(*d)[0], (std::vector<int>{5, 255, 255})) << "bounded by a short table";
}
