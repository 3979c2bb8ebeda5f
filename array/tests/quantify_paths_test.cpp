// The quicker ways of the quantification give the same bits as the plain
// ones on seeded cases: the line buffer's sums as level integers and its
// median among levels (against the buffer that sums each run through the
// table and selects among activities), the level selection against a
// sort, the dot deviation's sector stretches, the integration of spots,
// and the local backgrounds (rings shared by spots laid out alike, areas
// without medians where the value mode takes the mean) on regular and
// jittered grids over tables of every kind.
#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/quality_parameter.h"
#include "array/quantify/array_calculator.h"
#include "array/quantify/background_calculator.h"
#include "array/quantify/dot_deviation.h"
#include "array/tests/array_test_util.h"
#include "array/tests/channels_fixture.h"
#include "array/tests/grid_test_util.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using gridtest::Dots;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// The same bits (so that 0 and -0, or two NaNs, are told apart as a file
// would).
::testing::AssertionResult SameBits(double a, double b)
{
    if (std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " against " << b;
}

// The plain line buffer: activities through the table, each run summed on
// its own and added, every activity kept and selected.
using PlainBuffer = ImageCalcLineBuffer;

// The walk pixel by pixel through ProcessPixel.
class PixelByPixelBuffer : public ImageCalcLineBuffer
{
public:
    using ImageCalcLineBuffer::ImageCalcLineBuffer;
    void ProcessRun(const PixelRun& run) override
    {
        GrayScaleImageRawData::ActivityCalcArea::ProcessRun(run);
    }
};

class PixelByPixelSectors : public ImageCalcDotDeviation
{
public:
    using ImageCalcDotDeviation::ImageCalcDotDeviation;
    void ProcessRun(const PixelRun& run) override
    {
        GrayScaleImageRawData::ActivityCalcArea::ProcessRun(run);
    }
};

// Runs of 16-bit levels laid out by hand, as the raw data hands them.
struct Runs
{
    ImageLineList list;
    std::vector<std::vector<uint16_t>> levels;
};

Runs SeededRuns(Random& random, int32_t top)
{
    Runs r;
    const int n = 1 + random.Below(60);
    for (int i = 0; i < n; ++i) {
        const int32_t y = random.Below(40), x = random.Below(300);
        const int32_t length = 1 + random.Below(i % 7 == 0 ? 200 : 30);
        r.list.AddLine(y, x, x + length - 1);
        std::vector<uint16_t> v(static_cast<size_t>(length));
        // Levels around a spot's level with some spread, a few above the
        // top (they read as the top).
        const int32_t centre = random.Below(top + 1);
        for (uint16_t& l : v) {
            const int32_t d = random.Below(2001) - 1000;
            l = uint16_t(std::clamp(centre + d, 0, 65535));
            if (random.Below(50) == 0) l = 65535;
        }
        r.levels.push_back(std::move(v));
    }
    return r;
}

// The walk of the runs through an area, as ProcessCalcArea does it.
template <class Area> void Walk(Area& area, const Runs& runs, const SmartActivityLookUp& table)
{
    ImageLineSegment s;
    if (!area.GetFirst(s)) return;
    size_t k = 0;
    do {
        PixelRun run;
        run.line = s.GetY();
        run.column = s.GetXs();
        run.count = s.GetLength();
        run.first = runs.levels[k].data();
        run.kind = PixelRun::GREY16;
        run.channel = 0;
        run.maxLevel = table.GetCount() - 1;
        run.activity = table.data();
        area.ProcessRun(run);
        ++k;
    } while (area.GetNext(s));
}

SmartActivityLookUp Table(int32_t levels, double (*f)(int32_t, uint32_t), uint32_t seed = 0)
{
    SmartActivityLookUp t;
    t.Resize(levels);
    for (int32_t i = 0; i < levels; ++i)
        t.data()[i] = f(i, seed);
    return t;
}

bool Monotone(const SmartActivityLookUp& t)
{
    bool rising = true, falling = true;
    for (int32_t i = 1; i < t.GetCount(); ++i) {
        rising = rising && t[i - 1] <= t[i];
        falling = falling && t[i - 1] >= t[i];
    }
    return rising || falling;
}

TEST(QuantifyPaths, LineBufferSumsAndMediansAsThePlainWalk)
{
    // Over tables of every kind (whole-number lines rising and falling, a
    // line whose sums pass the bound, fractions, a curve, a table that
    // rises and falls) and seeded runs: count, sums, deviation and median
    // of every way of the line buffer equal the plain buffer's bit for bit
    // (and for whole numbers the walk pixel by pixel); without a median the
    // sums stay and the median is 0.
    struct Kind
    {
        const char* what;
        int32_t levels;
        double (*f)(int32_t, uint32_t);
    };
    const Kind kinds[] = {
        {"identity", 65536, [](int32_t i, uint32_t) { return double(i); }},
        {"offset line", 4096, [](int32_t i, uint32_t) { return 7.0 + 3.0 * i; }},
        {"falling line", 65536, [](int32_t i, uint32_t) { return 65535.0 - i; }},
        {"line past the bound", 65536,
         [](int32_t i, uint32_t) { return 67108864.0 + 65536.0 * i; }},
        {"fractions", 65536, [](int32_t i, uint32_t) { return double(float(i / 65536.0)); }},
        {"curve", 65536,
         [](int32_t i, uint32_t) { return std::pow(10.0, (65536 - i) / 65536.0) - 1; }},
        {"rises and falls", 65536,
         [](int32_t i, uint32_t) { return double((uint32_t(i) * 2654435761u) >> 12) / 7.0; }},
    };
    for (const Kind& kind : kinds) {
        const SmartActivityLookUp table = Table(kind.levels, kind.f);
        const ActivityLine line = ActivityLine::Of(table, table.GetCount() - 1);
        const bool monotone = Monotone(table);
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            Random random(seed * 7919u);
            const Runs runs = SeededRuns(random, table.GetCount() - 1);
            PlainBuffer plain(runs.list);
            Walk(plain, runs, table);
            if (line.integer) {
                // Whole numbers add exactly in any order: as pixel by pixel.
                PixelByPixelBuffer pixels(runs.list);
                Walk(pixels, runs, table);
                ASSERT_TRUE(SameBits(plain.GetSum(), pixels.GetSum())) << kind.what;
                ASSERT_TRUE(SameBits(plain.GetSumOfSquares(), pixels.GetSumOfSquares()))
                    << kind.what;
            }
            for (int way = 0; way < 8; ++way) {
                const bool useMonotone = (way & 1) && monotone, useLine = way & 2,
                           median = !(way & 4);
                const std::string what = std::string(kind.what) + " seed " + std::to_string(seed) +
                                         " way " + std::to_string(way);
                ImageCalcLineBuffer area(runs.list, useMonotone);
                if (useLine) area.SetActivityLine(line);
                area.SetMedianWanted(median);
                Walk(area, runs, table);
                ASSERT_EQ(area.GetCount(), plain.GetCount()) << what;
                ASSERT_TRUE(SameBits(area.GetSum(), plain.GetSum())) << what;
                ASSERT_TRUE(SameBits(area.GetSumOfSquares(), plain.GetSumOfSquares())) << what;
                ASSERT_TRUE(SameBits(area.GetDeviation(), plain.GetDeviation())) << what;
                ASSERT_TRUE(SameBits(area.GetMedian(), median ? plain.GetMedian() : 0.0)) << what;
            }
        }
    }
}

TEST(QuantifyPaths, LevelSelectionAsASort)
{
    // The k-th and (k+1)-th smallest of seeded levels (equal, two values,
    // narrow and wide spreads, one to 5,000 of them) as std::sort finds
    // them.
    Random random(12);
    for (int c = 0; c < 400; ++c) {
        const size_t n = 2 + size_t(random.Below(c % 10 == 0 ? 5000 : 400));
        const int spread = std::array<int, 5>{1, 2, 30, 4000, 65536}[size_t(c % 5)];
        const int base = random.Below(65536 - spread + 1);
        std::vector<uint16_t> v(n);
        for (uint16_t& l : v)
            l = uint16_t(base + random.Below(spread));
        std::vector<uint16_t> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        for (size_t k :
             {size_t(0), (n - 1) / 2, n / 2 - 1, n - 2, size_t(random.Below(int(n - 1)))}) {
            uint16_t first = 1, second = 1;
            ImageCalcLineBuffer::SelectLevels(v.data(), n, k, first, second);
            ASSERT_EQ(first, sorted[k]) << "case " << c << " n " << n << " k " << k;
            ASSERT_EQ(second, sorted[k + 1]) << "case " << c << " n " << n << " k " << k;
        }
    }
}

TEST(QuantifyPaths, DotDeviationSectorsAsThePlainWalk)
{
    // The sector sums and counts of seeded runs around seeded centres, by
    // stretches and as level sums, equal those of the walk pixel by pixel.
    const SmartActivityLookUp tables[] = {
        Table(65536, [](int32_t i, uint32_t) { return double(i); }),
        Table(65536, [](int32_t i, uint32_t) { return 100.0 - 2.0 * i; }),
        Table(65536, [](int32_t i, uint32_t) { return double(float(i / 65536.0)); }),
    };
    for (const SmartActivityLookUp& table : tables) {
        const ActivityLine line = ActivityLine::Of(table, table.GetCount() - 1);
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            Random random(seed);
            const Runs runs = SeededRuns(random, 65535);
            const int32_t cx = random.Below(700) - 50, cy = random.Below(100) - 10;
            PixelByPixelSectors plain(runs.list, cx, cy);
            Walk(plain, runs, table);
            ImageCalcDotDeviation quick(runs.list, cx, cy);
            quick.SetActivityLine(line);
            Walk(quick, runs, table);
            ImageCalcDotDeviation stretches(runs.list, cx, cy);
            Walk(stretches, runs, table);
            for (const ImageCalcDotDeviation* area : {&quick, &stretches}) {
                for (int i = 0; i < 4; ++i) {
                    ASSERT_TRUE(SameBits(area->GetSum(i), plain.GetSum(i))) << seed << ' ' << i;
                    ASSERT_EQ(area->GetCount(i), plain.GetCount(i)) << seed << ' ' << i;
                }
                ASSERT_TRUE(SameBits(area->GetResult(), plain.GetResult())) << seed;
            }
        }
    }
}

// ------------------------------------------------------------ over images

class QuantifyPathsOnImages : public arraytest::ChannelsTest
{
protected:
    // A w x h 16-bit image of seeded spots on a seeded background, with the
    // activity table of the interpretation.
    void Load(GrayScaleData& image, const std::string& name, uint32_t seed, short interpretation)
    {
        Random random(seed);
        std::vector<uint16_t> v(size_t(kW) * kH);
        for (uint16_t& x : v)
            x = uint16_t(800 + random.Below(400));
        for (int i = 0; i < 300; ++i) {
            const int32_t cx = random.Below(kW), cy = random.Below(kH), r = 2 + random.Below(6);
            const int32_t level = 2000 + random.Below(60000);
            for (int32_t y = std::max(0, cy - r); y <= std::min(kH - 1, cy + r); ++y)
                for (int32_t x = std::max(0, cx - r); x <= std::min(kW - 1, cx + r); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        v[size_t(y) * kW + size_t(x)] =
                            uint16_t(std::min(65535, level + random.Below(3000)));
        }
        SmartImageFileAccess a = Image(name, Header(kW, kH, 16), imagetest::Words(v));
        ASSERT_EQ(image.LoadRawData(a), XERR_NONE);
        if (interpretation != 2) {
            ASSERT_TRUE(image.GetImageRawData()->SetDataInterpretation(interpretation));
        }
    }

    // Two channels of such images (prefix0.raw, prefix1.raw), the second
    // 2, 1 pixels off the first.
    void OffsetChannels(MultiGrayScaleImage& image, const std::string& prefix, uint32_t seed0,
                        short interpretation0, uint32_t seed1, short interpretation1)
    {
        GrayScaleData first, second;
        ASSERT_NO_FATAL_FAILURE(Load(first, prefix + "0.raw", seed0, interpretation0));
        ASSERT_NO_FATAL_FAILURE(Load(second, prefix + "1.raw", seed1, interpretation1));
        ASSERT_NO_FATAL_FAILURE(LoadChannels(image, {prefix + "0.raw", prefix + "1.raw"}));
        image.GetChannelParameterCollection()[1].SetDataOffset(LPoint(2, 1));
    }

    // Two blocks of 6 x 7 spots; jittered: every spot moved by up to 3
    // pixels, so that hardly two share a neighbourhood.
    static std::unique_ptr<GridArray> Grid(bool jittered, uint32_t seed, short channels = 1)
    {
        auto grid = gridtest::OneLevel(
            gridtest::Fields(1, 2), [](short, short) { return gridtest::Spotting(6, 7, 4); },
            LRect(20, 15, 380, 180));
        grid->SetChannels(channels);
        grid->InitGrid(15);
        Random random(seed);
        if (jittered)
            for (GridDot* d : Dots(*grid))
                d->SetPosition(LPoint(d->GetPosition().X() + random.Below(7) - 3,
                                      d->GetPosition().Y() + random.Below(7) - 3));
        return grid;
    }

    static constexpr int32_t kW = 400, kH = 200;
};

// The plain value and deviation of an area over a channel's raw data.
struct Plain
{
    double value, deviation;
};

Plain PlainArea(const GrayScaleImageRawData& raw, const ImageLineList& list, short valueMode,
                const LPoint& offset = LPoint(0, 0))
{
    PlainBuffer area(list);
    raw.ProcessCalcArea(area, offset);
    const double mean = area.GetCount() > 0 ? area.GetSum() / double(area.GetCount()) : 0.0;
    return {valueMode == 1 ? area.GetMedian() : mean, area.GetDeviation()};
}

TEST_F(QuantifyPathsOnImages, SpotsIntegratedAsThePlainWalk)
{
    // Every spot value of the integration (area, integral, FG deviation,
    // saturated pixels and mark, median) as the plain buffer over the spot's
    // circle gives it, for the identity, a falling whole-number
    // table and fractions.
    for (short interpretation : {2, 3, 0}) {
        GrayScaleData image;
        Load(image, "i" + std::to_string(interpretation) + ".raw", 31, interpretation);
        const auto raw = image.GetImageRawData();
        auto grid = Grid(true, 5);
        SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
        CircleLineListHashTable circles;
        for (GridDot* d : Dots(*grid)) {
            const GridDotValues& v = d->GetValues(0);
            ImageLineList circle = circles.GetCircle(v.GetDiameter());
            circle.MoveBy(d->GetPosition().X(), d->GetPosition().Y());
            PlainBuffer plain(circle);
            raw->ProcessCalcArea(plain);
            int32_t saturated = 0;
            for (const ImageLineSegment& s : circle)
                for (int32_t x = s.GetXs(); x <= s.GetXe(); ++x)
                    if (x >= 0 && x < kW && s.GetY() >= 0 && s.GetY() < kH)
                        saturated += raw->GetPixelActivity(LPoint(x, s.GetY())) >=
                                     raw->GetActivityLookUp().GetMaxValue();
            const std::string what = "table " + std::to_string(interpretation);
            ASSERT_EQ(v.GetArea(), plain.GetCount()) << what;
            ASSERT_TRUE(SameBits(v.GetIntegral(), plain.GetSum())) << what;
            ASSERT_TRUE(SameBits(v.GetFGDeviation(), plain.GetDeviation())) << what;
            ASSERT_TRUE(SameBits(v.GetMedian(), plain.GetMedian())) << what;
            ASSERT_EQ(v.GetSaturated(), saturated) << what;
            ASSERT_EQ(v.HasBadPixelSaturationQuality(), saturated > 0) << what;
        }
    }
}

TEST_F(QuantifyPathsOnImages, LocalBackgroundsAsThePlainWalk)
{
    // Modes 4, 5 and 7 by mean and by median, on a regular and a jittered
    // grid, over three kinds of table: every spot's background and
    // deviation as the plain buffer over the mode's pixel set gives them.
    for (short interpretation : {2, 3, 0}) {
        GrayScaleData image;
        Load(image, "b" + std::to_string(interpretation) + ".raw", 47, interpretation);
        const auto raw = image.GetImageRawData();
        for (bool jittered : {false, true})
            for (short mode : {4, 5, 7})
                for (short valueMode : {0, 1}) {
                    auto grid = Grid(jittered, 9);
                    BackgroundParameter p = grid->GetBackgroundParameter();
                    p.SetMode(BackgroundParameter::Mode(mode));
                    auto local = p.GetBkgByLocalParameter();
                    local.SetInflate(1);
                    local.SetWidth(3);
                    local.SetValueMode(valueMode);
                    p.SetBkgByLocalParameter(local);
                    grid->SetBackgroundParameter(p);
                    std::unique_ptr<ArrayCalculator> c(p.CreateCalculator(image, *grid, nullptr));
                    ASSERT_GT(c->Calculate(), 0);
                    const std::string what = "table " + std::to_string(interpretation) + " mode " +
                                             std::to_string(mode) + " value mode " +
                                             std::to_string(valueMode) +
                                             (jittered ? " jittered" : " regular");
                    int checked = 0;
                    for (GridDot* d : Dots(*grid)) {
                        const GridSpottingMatrix& m = *d->GetOwner();
                        const ImageLineList list = mode == 4   ? NoneSpotArea(m)
                                                   : mode == 5 ? DotRingArea(*d)
                                                               : BlockRingArea(m, 3);
                        const Plain plain = PlainArea(*raw, list, valueMode);
                        const GridDotValues& v = d->GetValues(0);
                        ASSERT_TRUE(v.HasBackground()) << what;
                        ASSERT_TRUE(SameBits(v.GetBackground(), plain.value)) << what;
                        ASSERT_TRUE(SameBits(v.GetBGDeviation(), plain.deviation)) << what;
                        ++checked;
                    }
                    EXPECT_EQ(checked, 84) << what;
                }
    }
}

TEST_F(QuantifyPathsOnImages, RingsOfTwoChannelsAsThePlainWalk)
{
    // Mode 5 over a two-channel image whose second channel lies 2, 1 pixels
    // off: each channel's rings as the plain buffer at the channel's offset.
    SV::TestSupport::EnsureApplication();
    MultiGrayScaleImage image;
    ASSERT_NO_FATAL_FAILURE(OffsetChannels(image, "m", 3, 2, 4, 2));
    ASSERT_EQ(image.GetChannelParameter(1).GetDataOffset(), LPoint(2, 1));
    for (short valueMode : {0, 1}) {
        auto grid = Grid(false, 2, 2);
        BackgroundParameter p = grid->GetBackgroundParameter();
        p.SetMode(BackgroundParameter::Mode(5));
        auto local = p.GetBkgByLocalParameter();
        local.SetInflate(2);
        local.SetWidth(4);
        local.SetValueMode(valueMode);
        p.SetBkgByLocalParameter(local);
        grid->SetBackgroundParameter(p);
        std::unique_ptr<ArrayCalculator> c(p.CreateCalculator(image, *grid, nullptr));
        ASSERT_GT(c->Calculate(), 0);
        for (GridDot* d : Dots(*grid))
            for (short ch = 0; ch < 2; ++ch) {
                const auto raw = image.GetChannel(uint32_t(ch))->GetImageRawData();
                const Plain plain =
                    PlainArea(*raw, DotRingArea(*d), valueMode,
                              image.GetChannelParameter(uint32_t(ch)).GetDataOffset());
                ASSERT_TRUE(SameBits(d->GetValues(ch).GetBackground(), plain.value))
                    << "channel " << ch << " value mode " << valueMode;
                ASSERT_TRUE(SameBits(d->GetValues(ch).GetBGDeviation(), plain.deviation))
                    << "channel " << ch << " value mode " << valueMode;
            }
    }
}

// ------------------------------------------------------- full evaluations

// Every value of every spot channel, bit for bit.
void ExpectSameValues(GridArray& quick, GridArray& plain, const std::string& what)
{
    const std::vector<GridDot*> a = Dots(quick), b = Dots(plain);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i]->GetChannels(), b[i]->GetChannels()) << what;
        for (short c = 0; c < a[i]->GetChannels(); ++c) {
            const GridDotValues& x = std::as_const(*a[i]).GetValues(c);
            const GridDotValues& y = std::as_const(*b[i]).GetValues(c);
            const std::string where =
                what + " spot " + std::to_string(i) + " channel " + std::to_string(c);
            for (auto get : {&GridDotValues::GetIntegral, &GridDotValues::GetBackground,
                             &GridDotValues::GetMedian, &GridDotValues::GetFGDeviation,
                             &GridDotValues::GetBGDeviation, &GridDotValues::GetReference,
                             &GridDotValues::GetNormalized, &GridDotValues::GetBkgNormalized,
                             &GridDotValues::GetDeviation})
                ASSERT_TRUE(SameBits((x.*get)(), (y.*get)())) << where;
            ASSERT_EQ(x.GetFlags(), y.GetFlags()) << where;
            ASSERT_EQ(x.GetQuality(), y.GetQuality()) << where;
            ASSERT_EQ(x.GetArea(), y.GetArea()) << where;
            ASSERT_EQ(x.GetSaturated(), y.GetSaturated()) << where;
            ASSERT_EQ(x.GetDiameter(), y.GetDiameter()) << where;
        }
    }
}

// The full evaluation's settings: the ring background, the homogeneity
// rating over the alignment circle of the factor.
void FullSettings(GridArray& grid, double factor)
{
    BackgroundParameter p = grid.GetBackgroundParameter();
    p.SetMode(BackgroundParameter::Mode(5));
    auto local = p.GetBkgByLocalParameter();
    local.SetInflate(1);
    local.SetWidth(3);
    p.SetBkgByLocalParameter(local);
    grid.SetBackgroundParameter(p);
    QualityParameter q = grid.GetQualityParameter();
    auto d = q.GetDotDeviationParameter();
    d.SetApply(true);
    d.SetDiameter(factor);
    d.SetRelativeError(0.05);
    d.SetBkgThreshold(1.0);
    q.SetDotDeviationParameter(d);
    grid.SetQualityParameter(q);
}

// Every third spot integrated beforehand (the others are left to the
// evaluation, which integrates only those).
template <class Image, class Integrate> void IntegrateSome(const Image& image, GridArray& grid)
{
    int n = 0;
    for (GridDot* d : Dots(grid))
        d->Select(n++ % 3 == 0);
    Integrate(image, grid, nullptr, false).Calculate();
    grid.UnselectAll();
}

// The full evaluation step by step with the plain calculators, each its
// own walk over the image, in the order of the evaluation.
template <class Image, class Integrate, class Median, class Deviation>
void PlainSteps(const Image& image, GridArray& grid, bool multi)
{
    const int32_t n = grid.GetEntryCount(3, 0);
    auto lacks = [&](GridDotPredicate p) { return grid.CountDotsWithProperty(p) != n; };
    if (lacks(&GridDot::IsIntegrated) || lacks(&GridDot::HasFGDeviation)) {
        if (multi) grid.ClearDotValues(&GridDot::ClearBackground, true);
        Integrate(image, grid, nullptr, true).Calculate();
    }
    if (lacks(&GridDot::HasMedian)) {
        if (multi) grid.ClearDotValues(&GridDot::ClearBackground, true);
        Median(image, grid, nullptr, true).Calculate();
    }
    auto background = [&]() {
        if (!lacks(&GridDot::HasBackground) && !lacks(&GridDot::HasBGDeviation)) return;
        if (multi) grid.ClearDotValues(&GridDot::ClearNormalized, true);
        std::unique_ptr<ArrayCalculator>(
            grid.GetBackgroundParameter().CreateCalculator(image, grid, nullptr))
            ->Calculate();
    };
    if (multi) background();
    if (lacks(&GridDot::HasDeviation)) {
        if (multi) grid.ClearDotValues(&GridDot::ClearNormalized, true);
        Deviation(image, grid, nullptr).Calculate();
    }
    if (!multi) background();
    grid.InitQualityRating();
    if (lacks(&GridDot::HasNormalized))
        if (std::unique_ptr<ArrayCalculator> c(
                grid.GetNormalisationParameter().CreateCalculator(grid, nullptr));
            c)
            c->Calculate();
}

// The full evaluation of quick against the plain steps over plain, both
// grids set up alike (with some spots integrated first where asked).
template <class Image, class All, class Integrate, class Median, class Deviation>
void ExpectFullAsPlainSteps(const Image& image, GridArray& quick, GridArray& plain, double factor,
                            bool some, bool multi, const std::string& what)
{
    for (GridArray* g : {&quick, &plain}) {
        FullSettings(*g, factor);
        if (some) IntegrateSome<Image, Integrate>(image, *g);
    }
    All(image, quick, nullptr, false).Calculate();
    PlainSteps<Image, Integrate, Median, Deviation>(image, plain, multi);
    ExpectSameValues(quick, plain, what);
}

TEST_F(QuantifyPathsOnImages, FullEvaluationAsThePlainSteps)
{
    // The dot deviations that the integration's walk gathers (over its own
    // runs where the alignment circle is the spot's circle, factor 1; over
    // the alignment circle apart for factor 0.7) give every value of the
    // step-by-step evaluation, also where some spots were integrated
    // before, over three kinds of table, regular and jittered.
    for (short interpretation : {2, 3, 0}) {
        GrayScaleData image;
        Load(image, "f" + std::to_string(interpretation) + ".raw", 53, interpretation);
        for (bool jittered : {false, true})
            for (double factor : {1.0, 0.7})
                for (bool some : {false, true}) {
                    const std::string what = "table " + std::to_string(interpretation) +
                                             " factor " + std::to_string(factor) +
                                             (jittered ? " jittered" : " regular") +
                                             (some ? " some integrated" : "");
                    auto quick = Grid(jittered, 13), plain = Grid(jittered, 13);
                    ExpectFullAsPlainSteps<
                        GrayScaleData, SingleImageAllCalculator, SingleImageIntegrateCalculator,
                        SingleImageMedianCalculator, SingleImageDotDeviationCalculator>(
                        image, *quick, *plain, factor, some, false, what);
                    EXPECT_GT(quick->CountDotsWithProperty(&GridDot::HasDeviation), 0) << what;
                }
    }
}

TEST_F(QuantifyPathsOnImages, FullEvaluationOfTwoChannelsAsThePlainSteps)
{
    // The same over a two-channel image whose second channel lies 2, 1
    // pixels off.
    SV::TestSupport::EnsureApplication();
    MultiGrayScaleImage image;
    ASSERT_NO_FATAL_FAILURE(OffsetChannels(image, "n", 7, 2, 8, 3));
    for (double factor : {1.0, 0.7})
        for (bool some : {false, true}) {
            const std::string what =
                "factor " + std::to_string(factor) + (some ? " some integrated" : "");
            auto quick = Grid(true, 17, 2), plain = Grid(true, 17, 2);
            ExpectFullAsPlainSteps<MultiGrayScaleImage, MultiImageAllCalculator,
                                   MultiImageIntegrateCalculator, MultiImageMedianCalculator,
                                   MultiImageDotDeviationCalculator>(image, *quick, *plain, factor,
                                                                     some, true, what);
        }
}

} // namespace VEXA_UNITY_ID
} // namespace
