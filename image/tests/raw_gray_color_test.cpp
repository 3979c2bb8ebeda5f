// Grey-scale and colour raw data: kinds by header, levels of colour pixels,
// line stretching, area walks, level runs, interpretations, bounded levels,
// channel histograms and channels read as grey data.
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imagetest;

namespace {

class RawGray : public RawDataTest
{
};

// Sums activities and counts the pixels of an area, pixel by pixel.
struct PixelSum : GrayScaleImageRawData::ActivityCalcArea
{
    using ActivityCalcArea::ActivityCalcArea;
    double sum = 0;
    int64_t pixels = 0;
    // Columns in the order the walk hands them over, counted in the area's own frame: an area of
    // columns 0 and 1 moved by 8 still records 0 and 1, not 8 and 9.
    std::vector<int32_t> columns;
    void ProcessPixel(int32_t column, int32_t, double activity, int32_t) override
    {
        sum += activity;
        ++pixels;
        columns.push_back(column);
    }
};

// The same through whole runs.
struct RunSum : GrayScaleImageRawData::ActivityCalcArea
{
    using ActivityCalcArea::ActivityCalcArea;
    double sum = 0;
    int64_t pixels = 0;
    // Adding nothing here is what proves the path: a walk that came pixel by pixel would leave
    // both totals at 0, and the comparison with PixelSum would fail.
    void ProcessPixel(int32_t, int32_t, double, int32_t) override {}
    void ProcessRun(const PixelRun& run) override
    {
        // The level is used directly as an index into the activity table, so ForEachLevel has to
        // hand out levels already bounded to that table, also when the stored pixel value is
        // larger.
        run.ForEachLevel([&](int32_t level) {
            sum += run.activity[level];
            ++pixels;
        });
    }
};

// Whole runs summed by the library's own run sum.
struct FastSum : GrayScaleImageRawData::ActivityCalcArea
{
    using ActivityCalcArea::ActivityCalcArea;
    double sum = 0;
    // Empty for the same reason as in RunSum: the total can only come from SumActivities.
    void ProcessPixel(int32_t, int32_t, double, int32_t) override {}
    void ProcessRun(const PixelRun& run) override { sum += run.SumActivities(); }
};

// Takes levels instead of activities, so it also works on data that has no activity table yet,
// where the walk refuses an activity area.
struct LevelCount : GrayScaleImageRawData::LevelCalcArea
{
    using LevelCalcArea::LevelCalcArea;
    std::vector<int32_t> levels;
    void ProcessPixel(int32_t, int32_t, int32_t level) override { levels.push_back(level); }
};

// Exposes the protected per-pixel reads of the template for one kind.
template <class Base> struct Peer : Base
{
    using Base::GetCalcLine;
    using Base::GetLevelPoints;
};

// The access is given a format but is never opened, so both Create calls have to choose the class
// from the header values alone.
TEST_F(RawGray, KindsByHeader)
{
    struct Case
    {
        short photometric;
        int bits;
        int samples;
        const char* kind; // null: none
    } cases[] = {{0, 8, 1, "8"},      {1, 16, 1, "16"},   {2, 24, 3, "24"},    {2, 48, 3, "48"},
                 {0, 32, 1, nullptr}, {3, 8, 1, nullptr}, {8, 32, 1, nullptr}, {-1, 8, 1, nullptr}};
    for (const Case& c : cases) {
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(S(Path("k.raw")), "", &e, true));
        ImageFormatInfo f = Header(2, 2, c.bits);
        f.SetPhotometric(c.photometric);
        f.SetSamplesPerPixel(short(c.samples));
        // Bits per sample follow from the pixel size, 48 / 3 = 16 or 24 / 3 = 8, so that the
        // header agrees with itself.
        f.SetBitsPerSample(short(c.bits / c.samples));
        a->SetFormatInfo(f);
        auto g = GrayScaleImageRawData::Create(a.get());
        auto k = ColorImageRawData::Create(a.get());
        if (!c.kind) {
            EXPECT_FALSE(g) << c.photometric << "/" << c.bits;
            EXPECT_FALSE(k) << c.photometric << "/" << c.bits;
            continue;
        }
        // A std::string must not be built from a null pointer, so the rows without a kind have to
        // leave the loop before this line.
        const std::string kind = c.kind;
        // Each comparison works both ways: the expected class must match and the others must not.
        // A null result casts to null, so a failed Create shows up as a failed expectation and not
        // as a crash.
        EXPECT_EQ(bool(dynamic_cast<GrayScaleImageRawData8*>(g.get())), kind == "8");
        EXPECT_EQ(bool(dynamic_cast<GrayScaleImageRawData16*>(g.get())), kind == "16");
        EXPECT_EQ(bool(dynamic_cast<GrayScaleImageRawData24*>(g.get())), kind == "24");
        EXPECT_EQ(bool(dynamic_cast<GrayScaleImageRawData48*>(g.get())), kind == "48");
        EXPECT_EQ(bool(dynamic_cast<RGBImageRawData8*>(k.get())), kind == "8");
        EXPECT_EQ(bool(dynamic_cast<RGBImageRawData48*>(k.get())), kind == "48");
    }
}

TEST_F(RawGray, ColourPixelsReadAsTheirGreyValue)
{
    auto data = Grey("rgb.raw", Header(3, 1, 24), {10, 20, 30, 255, 255, 255, 0, 0, 0});
    ASSERT_TRUE(data->IsValid());
    // The plain mean of 10, 20, 30 would be 20; 18 shows that the channels are weighted. White
    // stays 255, and the histogram counts these same grey values rather than the channel bytes.
    EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(0, 0)), 18);
    EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(1, 0)), 255);
    EXPECT_EQ(data->GetHistogram()[18], 1);
    EXPECT_EQ(data->GetHistogram()[255], 1);
    auto grey = Grey("g.raw", Header(1, 1, 8), {200});
    EXPECT_EQ(grey->GetPixelLevel(SV::T_POINT<int32_t>(0, 0)), 200);
}

TEST_F(RawGray, StretchingAndMixingLines)
{
    // No image is loaded: the stretching and mixing calls work only on the buffers and widths
    // passed to them, output width before input width.
    GrayScaleImageRawData8 g8;
    uint8_t out[8] = {};
    const uint8_t ab[2] = {1, 2};
    g8.ExpandRawLine(out, ab, 4, 2);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 1, 2, 2})) << "a multiple";
    const uint8_t three[3] = {10, 21, 40};
    g8.ExpandRawLine(out, three, 5, 3);
    // First and last pixel keep their place, so the step is (3 - 1) / (5 - 1) = 0.5 source pixels:
    // 10, 15.5, 21, 30.5, 40, with the halves rounded up to 16 and 31.
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{10, 16, 21, 31, 40}));
    g8.ExpandRawLine(out, ab, 3, 2);
    EXPECT_EQ(out[1], 2) << "1.5 rounds up";
    const uint8_t lo[2] = {100, 7}, hi[2] = {101, 9};
    // The last argument is the share of the second line: 0.0 returns the first line unchanged, 0.5
    // gives 100.5, rounded to 101, and (7 + 9) / 2 = 8.
    g8.InterpolateRawLine(out, lo, hi, 2, 0.0);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 7);
    g8.InterpolateRawLine(out, lo, hi, 2, 0.5);
    EXPECT_EQ(out[0], 101);
    EXPECT_EQ(out[1], 8);
    GrayScaleImageRawData24 g24;
    BYTE_RGB px[3];
    const BYTE_RGB two[2] = {{0, 100, 200}, {10, 110, 210}};
    g24.ExpandRawLine(px, two, 3, 2);
    EXPECT_EQ(px[1], (BYTE_RGB{5, 105, 205})) << "every channel separately";
}

TEST_F(RawGray, AreaWalksClipToTheImageAndRunsMatchPixels)
{
    // A segment beyond both ends visits exactly the image's columns; the
    // run path sums what the pixel path sums; an offset moves the area.
    std::vector<uint8_t> v(10 * 4);
    // The largest value is 3 x 39 = 117, so nothing wraps in a byte and every pixel differs; a
    // walk shifted by a column or a line changes the sum.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(3 * i);
    auto data = Grey("a.raw", Header(10, 4, 8), v);
    ImageLineList list;
    list.AddLine(1, -3, 12);
    list.AddLine(-1, 0, 5); // outside: skipped
    list.AddLine(3, 2, 4);
    PixelSum pixels(list);
    ASSERT_TRUE(data->ProcessCalcArea(pixels));
    ASSERT_EQ(pixels.pixels, 13);
    EXPECT_EQ(pixels.columns.front(), 0);
    EXPECT_EQ(pixels.columns[9], 9);
    RunSum runs(list);
    ASSERT_TRUE(data->ProcessCalcArea(runs));
    EXPECT_EQ(runs.pixels, 13);
    EXPECT_EQ(runs.sum, pixels.sum);
    FastSum fast(list);
    ASSERT_TRUE(data->ProcessCalcArea(fast));
    EXPECT_EQ(fast.sum, pixels.sum) << "small integers add exactly in any order";
    double expected = 0;
    for (int x = 0; x < 10; ++x)
        expected += v[size_t(10 + x)];
    for (int x = 2; x <= 4; ++x)
        expected += v[size_t(30 + x)];
    EXPECT_EQ(pixels.sum, expected) << "raw levels are the activities";

    ImageLineList one;
    one.AddLine(0, 0, 1);
    PixelSum moved(one);
    ASSERT_TRUE(data->ProcessCalcArea(moved, SV::T_POINT<int32_t>(8, 2)));
    EXPECT_EQ(moved.sum, double(v[28] + v[29]));
    EXPECT_EQ(moved.columns, (std::vector<int32_t>{0, 1})) << "the area's own columns";
    LevelCount levels(one);
    // Moved by 9, column 0 falls on the last image column (3 x 9 = 27) and column 1 beyond it.
    ASSERT_TRUE(data->ProcessCalcArea(levels, SV::T_POINT<int32_t>(9, 0)));
    EXPECT_EQ(levels.levels, (std::vector<int32_t>{27})) << "clipped at the right edge";
}

TEST_F(RawGray, LevelRunsAndCalcLines)
{
    auto data = Grey("l.raw", Header(5, 1, 8), {5, 9, 9, 3, 9});
    auto* peer = static_cast<Peer<GrayScaleImageRawData8>*>(
        static_cast<GrayScaleImageRawData8*>(data.get()));
    int32_t points[8] = {};
    // Runs of levels 8 to 10 come as pairs of first column and the column after the last: columns
    // 1 and 2 give 1, 3 and column 4 gives 4, 5. The result counts the numbers written, not the
    // runs.
    EXPECT_EQ(peer->GetLevelPoints(points, ImageLineSegment(0, 0, 4), 8, 10), 4);
    EXPECT_EQ(std::vector<int32_t>(points, points + 4), (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(peer->GetLevelPoints(points, ImageLineSegment(3, 0, 4), 8, 10), 0);
    EXPECT_EQ(peer->GetLevelPoints(nullptr, ImageLineSegment(0, 0, 4), 8, 10), -1);
    CalcLine::Entry entries[5] = {};
    CalcLine line;
    line.entries = entries;
    // Entries are counted from the segment's first column, here -1, so image column 0 lands in
    // entry 1 and column 2 in entry 3.
    ASSERT_TRUE(peer->GetCalcLine(0, line, ImageLineSegment(0, -1, 2)));
    EXPECT_EQ(entries[1].level, 5);
    EXPECT_EQ(entries[3].level, 9);
    EXPECT_EQ(entries[3].flags, 3);
}

TEST_F(RawGray, InterpretationsDigitsAndPhotometric)
{
    auto data = Grey("i.raw", Header(4, 1, 8), {0, 1, 2, 255});
    EXPECT_EQ(data->GetActivityDigits(2), 0) << "raw levels";
    EXPECT_STREQ(data->GetActivityUnit().GetStr(), "");
    EXPECT_FALSE(data->SetDataInterpretation(2)) << "the same type";
    EXPECT_FALSE(data->SetDataInterpretation(5)) << "no optical density for this format";
    EXPECT_EQ(data->GetDataInterpretation(), 2);
    EXPECT_EQ(data->GetLevelActivity(255), 255.0) << "the former table stays";
    ASSERT_TRUE(data->SetDataInterpretation(0));
    EXPECT_EQ(data->GetActivityDigits(2), 1) << "normalised: e = -2, max(1, 0)";
    // Normalising divides by the 256 levels, not by 255, so level 255 shows just below 1. The
    // pixels were not loaded again: the statistics follow the newly chosen table, and level 0 adds
    // nothing to the sum.
    EXPECT_DOUBLE_EQ(data->GetHistogram().GetStatistics().GetActivitySum(),
                     double(float(1 / 256.0)) + double(float(2 / 256.0)) +
                         double(float(255 / 256.0)));
    EXPECT_STREQ(data->GetActivityUnit().GetStr(), "a.u.");
    EXPECT_EQ(data->GetPhotometric(), 0);
    // The reported photometric changes with the interpretation, 0 before and 3 now, and under 3 a
    // higher level means a lower activity.
    ASSERT_TRUE(data->SetDataInterpretation(3));
    EXPECT_EQ(data->GetPhotometric(), 3);
    EXPECT_EQ(data->GetActivityLookUp().GetMonotony(), SmartActivityLookUp::FALLING);
}

TEST_F(RawGray, StoredValuesBeyondTheLevelsReadAsTheHighestLevel)
{
    // 16-bit pixels with 8 bits per sample: 256 levels; a stored 1000 must
    // not count or read past the tables.
    ImageFormatInfo f = Header(3, 1, 16);
    // The sample size sets the number of levels, 2^8 = 256, while each pixel still takes two bytes
    // in the file; 1000 and 65535 therefore both count as level 255.
    f.SetBitsPerSample(8);
    auto data = Grey("b.raw", f, Words({7, 1000, 65535}));
    ASSERT_TRUE(data->IsValid());
    ASSERT_EQ(data->GetHistogram().GetLevels(), 256);
    EXPECT_EQ(data->GetHistogram()[255], 2);
    EXPECT_EQ(data->GetPixelLevel(SV::T_POINT<int32_t>(1, 0)), 255);
    EXPECT_EQ(data->GetPixelActivity(SV::T_POINT<int32_t>(2, 0)), 255.0);
    ImageLineList all;
    all.AddLine(0, 0, 2);
    RunSum sum(all);
    ASSERT_TRUE(data->ProcessCalcArea(sum));
    EXPECT_EQ(sum.sum, 7.0 + 255 + 255);
    FastSum fast(all);
    ASSERT_TRUE(data->ProcessCalcArea(fast));
    EXPECT_EQ(fast.sum, 7.0 + 255 + 255) << "the run sum bounds levels too";
}

class RawColor : public RawDataTest
{
};

TEST_F(RawColor, ChannelHistogramsAndChannelsAsGreyData)
{
    SmartImageFileAccess access = Image("c.raw", Header(2, 1, 24), {10, 20, 30, 10, 25, 255});
    auto colour = ColorImageRawData::Create(access.get());
    ASSERT_EQ(colour->LoadRawData(access), XERR_NONE);
    // The first index is the channel, the second the level: both pixels have red 10, so that entry
    // holds 2.
    EXPECT_EQ(colour->GetHistogram()[0][10], 2);
    EXPECT_EQ(colour->GetHistogram()[1][20], 1);
    EXPECT_EQ(colour->GetHistogram()[2][30], 1);
    EXPECT_FALSE(access->GetImageFileDigest().IsEmpty());

    // The channel is never loaded itself; its pixels and counts come from the colour data, which
    // must be loaded first.
    auto green = ColorChannelImageRawData::Create(*colour, 1);
    ASSERT_TRUE(green);
    EXPECT_EQ(green->GetPixelLevel(SV::T_POINT<int32_t>(0, 0)), 20);
    EXPECT_EQ(green->GetPixelLevel(SV::T_POINT<int32_t>(1, 0)), 25);
    EXPECT_EQ(green->GetHistogram()[25], colour->GetHistogram()[1][25]);
    EXPECT_EQ(green->GetHistogram().GetStatistics().GetTotalCount(), 2);
    ImageLineList all;
    all.AddLine(0, 0, 1);
    PixelSum refused(all);
    EXPECT_FALSE(green->ProcessCalcArea(refused)) << "no activity table yet";
    LevelCount levels(all);
    ASSERT_TRUE(green->ProcessCalcArea(levels));
    EXPECT_EQ(levels.levels, (std::vector<int32_t>{20, 25}));
    // Activity walks need this call first; walks over levels, as just shown, do not. With raw
    // levels as activities the sum is 20 + 25 = 45.
    ASSERT_TRUE(green->SetDataInterpretation(2));
    PixelSum sum(all);
    ASSERT_TRUE(green->ProcessCalcArea(sum));
    EXPECT_EQ(sum.sum, 45.0);
    FastSum fast(all);
    ASSERT_TRUE(green->ProcessCalcArea(fast));
    EXPECT_EQ(fast.sum, 45.0) << "a channel's run sum reads its component";
    auto blue = ColorChannelImageRawData::Create(*colour, 2);
    EXPECT_EQ(blue->GetPixelLevel(SV::T_POINT<int32_t>(1, 0)), 255);
    EXPECT_FALSE(ColorChannelImageRawData::Create(*colour, 3)) << "a bad channel gives nothing";

    // Dropping the test's pointer to the colour data must not take the pixel lines away from
    // channels made from it.
    colour.reset();
    EXPECT_EQ(green->GetPixelLevel(SV::T_POINT<int32_t>(1, 0)), 25)
        << "a channel keeps its share of the lines";
}

TEST_F(RawColor, GreyPixelsCountInEveryChannel)
{
    SmartImageFileAccess access = Image("g.raw", Header(2, 1, 8), {7, 7});
    auto colour = ColorImageRawData::Create(access.get());
    ASSERT_EQ(colour->LoadRawData(access), XERR_NONE);
    // With a single sample per pixel, the same level is counted in all three histograms, yet no
    // channel can be split off and a colour area is refused.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(colour->GetHistogram()[c][7], 2) << c;
    EXPECT_FALSE(ColorChannelImageRawData::Create(*colour, 0)) << "not an RGB image";
    ColorImageRawData::ColorCalcArea area;
    EXPECT_FALSE(colour->ProcessCalcArea(area));

    // Values above 255 show that the 48-bit kind reads whole 16-bit samples, both when counting
    // and when a channel is read.
    SmartImageFileAccess wide = Image("w.raw", Header(1, 1, 48), Words({1000, 2000, 3000}));
    auto deep = ColorImageRawData::Create(wide.get());
    ASSERT_EQ(deep->LoadRawData(wide), XERR_NONE);
    EXPECT_EQ(deep->GetHistogram()[2][3000], 1);
    auto red = ColorChannelImageRawData::Create(*deep, 0);
    EXPECT_EQ(red->GetPixelLevel(SV::T_POINT<int32_t>(0, 0)), 1000);
}

} // namespace
