// Image tools: descriptors, the global maximum and the local extremum
// finder, the latter compared with a direct reading of its rule on noise.
#include "image/raw/image_raw_access.h"
#include "image/raw/image_tools.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace imagetest;

namespace {

using Point = SV::T_POINT<int32_t>;
using Rect = SV::T_RECTANGLE<int32_t>;

class RawTools : public RawDataTest
{
protected:
    std::vector<Point> Local(GrayScaleImageRawData& data, int type, int reach,
                             const Rect& rect = Rect())
    {
        ImageLocalMaxFinderDesc desc(ImageLocalMaxFinderDesc::Type(type), reach);
        data.ApplyTool(data, desc, rect);
        return desc.GetResultPoints();
    }
    Point Global(GrayScaleImageRawData& data, int type, const Rect& rect = Rect())
    {
        ImageGlobalMaxFinderDesc desc(type);
        data.ApplyTool(data, desc, rect);
        EXPECT_EQ(desc.GetResultPoints().size(), 1u);
        return desc.GetResultPoints().empty() ? Point(-99, -99) : desc.GetResultPoints()[0];
    }
};

// The rule of the local finder read literally: for k from r down to 1 the
// arms must not rise outwards.
std::vector<Point> Reference(const std::vector<int>& v, int w, int h, int r, bool minima)
{
    auto at = [&](int x, int y) { return minima ? -v[size_t(y * w + x)] : v[size_t(y * w + x)]; };
    std::vector<Point> out;
    for (int y = r; y < h - r; ++y)
        for (int x = r; x < w - r; ++x) {
            const int c = at(x, y);
            bool ok = true;
            for (int k = r; k >= 1 && ok; --k) {
                ok = at(x - k, y) <= c && at(x + k, y) <= c && at(x + k, y) <= at(x + k - 1, y) &&
                     at(x - k, y) <= at(x - k + 1, y) && at(x, y - k) <= at(x, y - k + 1) &&
                     at(x, y + k) <= at(x, y + k - 1);
            }
            if (ok) out.push_back(Point(x, y));
        }
    return out;
}

TEST_F(RawTools, LocalFinderFollowsItsRuleOnNoise)
{
    // Coarse noise (few levels, so that ties and flat tops occur) on 8 and
    // 16 bits, maxima and minima, reaches 0 to 5, in memory and cached.
    const int w = 61, h = 47;
    const std::vector<uint8_t> noise = Noise(size_t(w * h), 99);
    std::vector<int> values(noise.size());
    for (size_t i = 0; i < noise.size(); ++i)
        values[i] = noise[i] % 7;
    for (int bits : {8, 16}) {
        for (bool cached : {false, true}) {
            CachedAccess::SetCacheMaxMemSize(cached ? 16 : 1u << 30);
            std::vector<uint8_t> bytes;
            if (bits == 8) {
                bytes.assign(values.begin(), values.end());
            } else {
                std::vector<uint16_t> words(values.begin(), values.end());
                for (uint16_t& x : words)
                    x = uint16_t(x * 9000);
                bytes = Words(words);
            }
            auto data = Grey("n" + std::to_string(bits) + std::to_string(cached) + ".raw",
                             Header(w, h, bits), bytes);
            ASSERT_TRUE(data->IsValid());
            ASSERT_EQ(data->IsInMemory(), !cached);
            for (int r : {0, 1, 2, 5})
                for (bool minima : {false, true}) {
                    const auto found = Local(*data, minima ? 4 : 1, r);
                    EXPECT_EQ(found, Reference(values, w, h, r, minima))
                        << bits << " bits, reach " << r << (minima ? " minima" : " maxima")
                        << (cached ? " cached" : "");
                }
        }
    }
}

TEST_F(RawTools, ConstantNarrowAndMissedImages)
{
    auto flat = Grey("flat.raw", Header(12, 12, 8), std::vector<uint8_t>(144, 9));
    EXPECT_EQ(Global(*flat, 1), Point(0, 0)) << "the first of equals";
    EXPECT_EQ(Global(*flat, 1, Rect(3, 4, 8, 9)), Point(3, 4));
    EXPECT_EQ(Local(*flat, 1, 5).size(), 4u) << "shrunk to 2 x 2, every pixel";
    EXPECT_EQ(Local(*flat, 4, 5).size(), 4u) << "and as minima";
    EXPECT_EQ(Local(*flat, 1, 0, Rect(0, 0, 2, 1)).size(), 6u) << "reach 0: the whole rectangle";
    EXPECT_TRUE(Local(*flat, 1, 6).empty()) << "narrower than 2 r + 1";
    EXPECT_EQ(Global(*flat, 1, Rect(20, 20, 30, 30)), Point(-1, -1));
    EXPECT_TRUE(Local(*flat, 1, 1, Rect(20, 20, 30, 30)).empty());
    EXPECT_TRUE(Local(*flat, 1, -2).empty()) << "a negative reach reads nothing";

    // Results are appended: a descriptor used twice holds both runs.
    ImageGlobalMaxFinderDesc twice(1);
    flat->ApplyTool(*flat, twice, Rect());
    flat->ApplyTool(*flat, twice, Rect(5, 5, 6, 6));
    ASSERT_EQ(twice.GetResultPoints().size(), 2u);
    EXPECT_EQ(twice.GetResultPoints()[1], Point(5, 5));
}

TEST_F(RawTools, GlobalMaximumByLevelOrActivity)
{
    std::vector<uint16_t> v(5 * 3, 100);
    v[7] = 900;  // (2, 1)
    v[13] = 900; // (3, 2)
    v[4] = 50;   // (4, 0)
    auto data = Grey("m.raw", Header(5, 3, 16), Words(v));
    EXPECT_EQ(Global(*data, 1), Point(2, 1)) << "the upper of two equal maxima";
    ASSERT_TRUE(data->SetDataInterpretation(3)); // activity falls with the level
    EXPECT_EQ(Global(*data, 1 | 2), Point(4, 0)) << "the highest activity is the lowest level";
    EXPECT_EQ(Global(*data, 1), Point(2, 1)) << "without bit 2 levels count";
    // A table that is not monotone: every pixel's activity is compared.
    SmartActivityLookUp shared = data->GetActivityLookUp();
    shared.begin()[100] = 1e9;
    EXPECT_EQ(Global(*data, 1 | 2), Point(0, 0)) << "level 100 now has the highest activity";

    // Bit 8 with a falling table looks for minima of level.
    std::vector<uint16_t> pit(7 * 7, 500);
    pit[3 * 7 + 3] = 10;
    auto low = Grey("pit.raw", Header(7, 7, 16), Words(pit));
    ASSERT_TRUE(low->SetDataInterpretation(3));
    EXPECT_EQ(Local(*low, 1 | 8, 3), (std::vector<Point>{Point(3, 3)}));
    ASSERT_TRUE(low->SetDataInterpretation(2));
    EXPECT_EQ(Local(*low, 1 | 8, 3).size(), 0u) << "a rising table: maxima; the flat ring is not";
}

TEST_F(RawTools, DescriptorsOfFiltersAndOtherRawData)
{
    ImageStdFilter b3(ImageStdFilter::Binomial3x3, true);
    std::vector<int32_t> k;
    b3.GetCoefficients(k);
    EXPECT_EQ(k, (std::vector<int32_t>{1, 2, 1, 2, 4, 2, 1, 2, 1}));
    EXPECT_TRUE(b3.GetLookUp());
    ImageStdFilter b5(ImageStdFilter::Binomial5x5, false);
    b5.GetCoefficients(k);
    int sum = 0;
    for (int32_t c : k)
        sum += c;
    EXPECT_EQ(sum, 256);
    EXPECT_EQ(b5.GetWidth(), 5);
    for (int t : {5, 7, -1}) {
        ImageStdFilter none(ImageStdFilter::Type(t), false);
        none.GetCoefficients(k);
        EXPECT_EQ(none.GetWidth(), 0);
        EXPECT_TRUE(k.empty());
    }
    ImageStdFilter box(ImageStdFilter::Box3x1, false);
    EXPECT_EQ(box.GetHeight(), 1);

    // A filter descriptor smooths the image in place, edge pixels
    // repeated beyond the edges (see MaskFilterSmoothsWithRepeatedEdges);
    // finders on a colour channel or a source of another pixel type add
    // nothing.
    auto data = Grey("d.raw", Header(4, 4, 8), Noise(16, 3));
    auto other = Grey("o.raw", Header(4, 4, 16), std::vector<uint8_t>(32, 1));
    ImageGlobalMaxFinderDesc global(1);
    data->ApplyTool(*other, global, Rect());
    EXPECT_TRUE(global.GetResultPoints().empty());

    SmartImageFileAccess access = Image("rgb.raw", Header(4, 4, 24), Noise(48, 4));
    auto colour = ColorImageRawData::Create(access.get());
    ASSERT_EQ(colour->LoadRawData(access), XERR_NONE);
    auto channel = ColorChannelImageRawData::Create(*colour, 1);
    channel->ApplyTool(*channel, global, Rect());
    EXPECT_TRUE(global.GetResultPoints().empty());
    auto rgb = Grey(access);
    ImageGlobalMaxFinderDesc onRgb(1);
    rgb->ApplyTool(*rgb, onRgb, Rect());
    ASSERT_EQ(onRgb.GetResultPoints().size(), 1u) << "RGB data compares grey values";
}

TEST_F(RawTools, MaskFilterSmoothsWithRepeatedEdges)
{
    // What must hold: every pixel of the rectangle becomes the kernel's
    // weighted mean of the original levels around it, rounded half up,
    // with the edge pixels repeated outside, in place as into a cut; for a
    // kernel that is a product of a column and a row (run in two passes)
    // as for one that is not.
    struct Kernel
    {
        int k[3][3];
        int total;
    } kernels[] = {{{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}, 16},
                   {{{0, 0, 0}, {3, 6, 3}, {6, 12, 6}}, 36},
                   {{{1, 2, 1}, {2, 1, 2}, {1, 2, 1}}, 13}};
    for (const Kernel& kernel : kernels) {
        const std::vector<uint8_t> levels = Noise(7 * 5, 11);
        auto at = [&](int x, int y) {
            x = std::clamp(x, 0, 6);
            y = std::clamp(y, 0, 4);
            return int(levels[size_t(y * 7 + x)]);
        };
        auto expected = [&](int x, int y) {
            int sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    sum += kernel.k[j][i] * at(x + i - 1, y + j - 1);
            return (sum + kernel.total / 2) / kernel.total;
        };
        auto data = Grey("k" + std::to_string(kernel.total) + ".raw", Header(7, 5, 8), levels);
        ImageMaskFilterDesc filter(3, 3, &kernel.k[0][0], false);
        data->ApplyTool(*data, filter, Rect(0, 0, 6, 4));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(int(static_cast<const uint8_t*>(data->getRawLine(y))[x]), expected(x, y))
                    << x << "," << y << " kernel total " << kernel.total;
    }
    const std::vector<uint8_t> levels = Noise(7 * 5, 11);
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, 6);
        y = std::clamp(y, 0, 4);
        return int(levels[size_t(y * 7 + x)]);
    };
    const int k[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    auto expected = [&](int x, int y) {
        int sum = 0;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                sum += k[j][i] * at(x + i - 1, y + j - 1);
        return (sum + 8) / 16;
    };
    auto data = Grey("m.raw", Header(7, 5, 8), levels);
    ImageStdFilter b3(ImageStdFilter::Binomial3x3, false);
    data->ApplyTool(*data, b3, Rect(0, 0, 6, 4));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(int(static_cast<const uint8_t*>(data->getRawLine(y))[x]), expected(x, y))
                << x << "," << y;

    // Into a cut of the rectangle's size, the source unchanged.
    auto source = Grey("s.raw", Header(7, 5, 8), levels);
    auto cut = Grey("c.raw", Header(3, 3, 8), std::vector<uint8_t>(9, 0));
    cut->ApplyTool(*source, b3, Rect(2, 1, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(int(static_cast<const uint8_t*>(cut->getRawLine(y))[x]),
                      expected(x + 2, y + 1))
                << x << "," << y;
    EXPECT_EQ(int(static_cast<const uint8_t*>(source->getRawLine(2))[3]), int(levels[2 * 7 + 3]));
}

} // namespace

namespace {

TEST_F(RawTools, DescriptorsMadeInAnotherLibraryAreRecognised)
{
    // The global finder's descriptor is header-only: one built inside the
    // test plug-in (hidden visibility) must still be found by its type.
    DynamicLibrary library("vmtst510.dll");
    using Make = ImageToolDescriptor* (*)();
    auto make = reinterpret_cast<Make>(library.GetProcAddress("MakeGlobalMaxFinderDescriptor"));
    ASSERT_NE(make, nullptr);
    std::unique_ptr<ImageToolDescriptor> desc(make());
    std::vector<uint8_t> v(9, 1);
    v[5] = 7;
    auto data = Grey("x.raw", Header(3, 3, 8), v);
    data->ApplyTool(*data, *desc, Rect());
    auto* points = dynamic_cast<ImagePointsFinderDesc*>(desc.get());
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->GetResultPoints().size(), 1u);
    EXPECT_EQ(points->GetResultPoints()[0], Point(2, 1));
}

} // namespace
