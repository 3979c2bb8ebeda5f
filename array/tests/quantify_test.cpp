// The quantification of spots over an image: integration and medians
// against numpy on the same pixels (grey and multi-channel images), the
// full evaluation's steps, the twelve background modes on a constant
// background with spots, the weighted modes by hand, the pixel sets of the
// local modes against numpy masks, and the dot deviation of a ramp.
#include "array/display/bkg_overlay.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/quantify/array_calculator.h"
#include "array/quantify/background_calculator.h"
#include "array/quantify/dot_deviation.h"
#include "array/quantify/normalisation.h"
#include "array/tests/array_test_util.h"
#include "array/tests/channels_fixture.h"
#include "array/tests/grid_test_util.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/lines/line_list_util.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using gridtest::Dots;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

std::unique_ptr<GridArray> Blocks(short fieldRows, short fieldCols, short rows, short cols,
                                  double radius, const LRect& outline)
{
    return gridtest::OneLevel(
        gridtest::Fields(fieldRows, fieldCols),
        [&](short, short) { return gridtest::Spotting(rows, cols, radius); }, outline);
}

void AppendRuns(std::ostringstream& out, const std::string& group, const ImageLineList& list)
{
    for (const ImageLineSegment& s : list)
        out << group << ' ' << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
}

ImageLineList CircleAt(short diameter, const LPoint& at)
{
    CircleLineListHashTable circles;
    ImageLineList list = circles.GetCircle(diameter);
    list.MoveBy(at.X(), at.Y());
    return list;
}

class Quantify : public ChannelsTest
{
protected:
    // A w x h 16-bit image of the values, loaded as grey data; the values
    // and the activity table are kept for numpy under the prefix.
    void Load(GrayScaleData& image, int32_t w, int32_t h, const std::vector<uint16_t>& values,
              const std::string& prefix = "img")
    {
        m_w = w;
        m_h = h;
        SmartImageFileAccess a = Image(prefix + ".raw", Header(w, h, 16), imagetest::Words(values));
        ASSERT_EQ(image.LoadRawData(a), XERR_NONE);
        std::string bytes(reinterpret_cast<const char*>(values.data()), values.size() * 2);
        WriteBytes(Path(prefix + ".u2"), bytes);
        const auto raw = image.GetImageRawData();
        std::string act;
        for (int32_t l = 0; l <= raw->GetMaxLevel(); ++l) {
            const double v = raw->GetLevelActivity(l);
            act.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        WriteBytes(Path(prefix + ".act"), act);
    }

    static std::vector<uint16_t> Seeded(int32_t w, int32_t h, uint32_t seed)
    {
        Random random(seed);
        std::vector<uint16_t> v(size_t(w) * size_t(h));
        for (uint16_t& x : v)
            x = uint16_t(random.Next() >> 20);
        // A few saturated pixels.
        for (int i = 0; i < 400; ++i)
            v[size_t(random.Below(w * h))] = 65535;
        return v;
    }

    // numpy's statistics of the runs by group: count, sum, sd, median,
    // saturated.
    std::vector<std::vector<std::string>> Stats(const std::string& runs, double saturation,
                                                const std::string& prefix = "img")
    {
        WriteBytes(Path("runs.txt"), runs);
        std::ostringstream args;
        args.precision(17);
        args << Path(prefix + ".u2") << ' ' << m_w << ' ' << m_h << ' ' << Path(prefix + ".act")
             << ' ' << Path("runs.txt") << ' ' << saturation;
        return Rows(RunScript("pixel_stats.py", args.str()));
    }

    // ours against numpy's pixel set of the instructions.
    void SameSet(const std::string& instructions, const ImageLineList& ours,
                 const std::string& what)
    {
        std::ostringstream text;
        text << instructions;
        for (const ImageLineSegment& s : ours)
            text << "= run " << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
        WriteBytes(Path("set.txt"), text.str());
        const auto rows = Rows(RunScript("pixel_sets.py", Path("set.txt")));
        ASSERT_EQ(rows.size(), 1u) << what;
        EXPECT_GT(std::stol(rows[0][0]), 0) << what;
        EXPECT_EQ(rows[0][0], rows[0][1]) << what;
        EXPECT_EQ(rows[0][2], "0") << "pixels in only one set, or twice in ours: " << what;
    }

    int32_t m_w = 0, m_h = 0;
};

void ExpectStats(const GridDotValues& v, const std::vector<std::string>& row,
                 const std::string& what)
{
    ASSERT_EQ(row.size(), 6u) << what;
    EXPECT_EQ(v.GetArea(), std::stol(row[1])) << what;
    EXPECT_EQ(v.GetIntegral(), std::stod(row[2])) << "sums of whole levels are exact, " << what;
    const double sd = std::stod(row[3]), median = std::stod(row[4]);
    EXPECT_NEAR(v.GetFGDeviation(), sd, 1e-12 * std::max(1.0, sd)) << what;
    EXPECT_NEAR(v.GetMedian(), median, 1e-12 * std::max(1.0, median)) << what;
    EXPECT_EQ(v.GetSaturated(), std::stol(row[5])) << what;
    EXPECT_EQ(v.HasBadPixelSaturationQuality(), std::stol(row[5]) > 0) << what;
    EXPECT_TRUE(v.IsIntegrated()) << what;
}

TEST_F(Quantify, SpotsIntegratedAgainstNumpyOnTheSamePixels)
{
    // Every spot's circle (diameters 1 to 20, some reaching out of the
    // image) summed by numpy: area, integral and saturated pixels exact,
    // FG deviation and median within 1e-12.
    GrayScaleData image;
    Load(image, 233, 171, Seeded(233, 171, 77));
    auto grid = Blocks(1, 2, 4, 5, 3, LRect(-5, -8, 250, 160));
    const short diameters[] = {1, 2, 3, 4, 5, 8, 9, 11, 14, 20};
    std::ostringstream runs;
    int i = 0;
    const std::vector<GridDot*> dots = Dots(*grid);
    for (GridDot* d : dots) {
        d->GetValues(0).SetDiameter(diameters[i % 10]);
        AppendRuns(runs, "d" + std::to_string(i), CircleAt(diameters[i % 10], d->GetPosition()));
        ++i;
    }
    const double saturation = image.GetImageRawData()->GetMaxActivity();
    EXPECT_EQ(SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate(),
              int32_t(dots.size()));
    for (GridDot* d : dots)
        d->GetValues(0).ClearMedian();
    EXPECT_EQ(SingleImageMedianCalculator(image, *grid, nullptr, true).Calculate(),
              int32_t(dots.size()));
    const auto rows = Stats(runs.str(), saturation);
    ASSERT_EQ(rows.size(), dots.size());
    int saturated = 0, clipped = 0;
    for (size_t k = 0; k < dots.size(); ++k) {
        ExpectStats(dots[k]->GetValues(0), rows[k], "spot " + std::to_string(k));
        saturated += dots[k]->GetValues(0).GetSaturated() > 0;
        const LPoint p = dots[k]->GetPosition();
        clipped += p.X() < 10 || p.Y() < 10 || p.X() > 223 || p.Y() > 161;
    }
    EXPECT_GT(saturated, 0) << "the fixture must hold saturated spots";
    EXPECT_GT(clipped, 0) << "the fixture must hold spots at the border";

    // IntegrateDot gives the same for one spot.
    GridDot& one = *dots[7];
    const GridDotValues before = one.GetValues(0);
    one.GetValues(0).ClearIntegral();
    EXPECT_TRUE(IntegrateDot(one, *image.GetImageRawData(), 0));
    EXPECT_EQ(one.GetValues(0).GetIntegral(), before.GetIntegral());
    EXPECT_EQ(one.GetValues(0).GetMedian(), before.GetMedian());
}

TEST_F(Quantify, MultiChannelSpotsEachOnTheirChannel)
{
    // Two channels of different pixels: each spot channel is integrated on
    // its own channel, against numpy.
    SV::TestSupport::EnsureApplication();
    GrayScaleData first, second;
    Load(first, 120, 90, Seeded(120, 90, 5), "c0");
    Load(second, 120, 90, Seeded(120, 90, 6), "c1");
    MultiGrayScaleImage image;
    ASSERT_NO_FATAL_FAILURE(LoadChannels(image, {"c0.raw", "c1.raw"}));
    auto grid = Blocks(1, 1, 3, 4, 4, LRect(5, 5, 115, 85));
    grid->SetChannels(2);
    grid->InitGrid(15);
    const std::vector<GridDot*> dots = Dots(*grid);
    ASSERT_EQ(dots[0]->GetChannels(), 2);
    std::ostringstream runs;
    for (size_t k = 0; k < dots.size(); ++k)
        AppendRuns(runs, "d" + std::to_string(k),
                   CircleAt(dots[k]->GetValues(0).GetDiameter(), dots[k]->GetPosition()));
    EXPECT_EQ(MultiImageIntegrateCalculator(image, *grid, nullptr, true).Calculate(), 12);
    for (short c = 0; c < 2; ++c) {
        const auto rows =
            Stats(runs.str(), first.GetImageRawData()->GetMaxActivity(), "c" + std::to_string(c));
        ASSERT_EQ(rows.size(), dots.size());
        for (size_t k = 0; k < dots.size(); ++k)
            ExpectStats(dots[k]->GetValues(c), rows[k],
                        "channel " + std::to_string(c) + " spot " + std::to_string(k));
    }
    EXPECT_NE(dots[3]->GetValues(0).GetIntegral(), dots[3]->GetValues(1).GetIntegral());
}

TEST_F(Quantify, SmallAndEmptyCirclesAndTheSelection)
{
    // No pixel in the image: all zero; one pixel: deviation 0; two equal
    // values: 0; an even count: the mean of the two middle values; a pixel
    // at the saturation level counts. Without all-dots only selected spots
    // are integrated, and the count is that of the spots visited.
    GrayScaleData image;
    std::vector<uint16_t> v(8 * 4, 7);
    v[0] = 3;
    v[1] = 9;
    v[8] = 65535;
    Load(image, 8, 4, v);
    auto grid = Blocks(1, 1, 1, 4, 0.5, LRect(0, 0, 7, 3));
    const std::vector<GridDot*> dots = Dots(*grid);
    ASSERT_EQ(dots.size(), 4u);
    struct Case
    {
        LPoint at;
        short diameter;
        int32_t area;
        double integral, deviation, median;
        int32_t saturated;
    };
    const double top = image.GetImageRawData()->GetMaxActivity();
    const Case cases[] = {
        {LPoint(-50, -50), 5, 0, 0, 0, 0, 0},
        {LPoint(3, 3), 1, 1, 7, 0, 7, 0},
        {LPoint(6, 3), 2, 4, 28, 0, 7, 0}, // 2 x 2 block of 7
        {LPoint(1, 1), 2, 4, 3 + 9 + top + 7, 0, 8, 1},
    };
    for (size_t k = 0; k < 4; ++k) {
        dots[k]->SetPosition(cases[k].at);
        dots[k]->GetValues(0).SetDiameter(cases[k].diameter);
    }
    EXPECT_EQ(SingleImageIntegrateCalculator(image, *grid, nullptr, false).Calculate(), 4);
    for (GridDot* d : dots)
        EXPECT_FALSE(d->IsIntegrated()) << "nothing selected, nothing integrated";
    dots[1]->SetSelected(true);
    SingleImageIntegrateCalculator(image, *grid, nullptr, false).Calculate();
    EXPECT_TRUE(dots[1]->IsIntegrated());
    EXPECT_FALSE(dots[2]->IsIntegrated());
    SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
    for (size_t k = 0; k < 4; ++k) {
        const GridDotValues& r = dots[k]->GetValues(0);
        const Case& c = cases[k];
        EXPECT_EQ(r.GetArea(), c.area) << k;
        EXPECT_EQ(r.GetIntegral(), c.integral) << k;
        EXPECT_EQ(r.GetMedian(), c.median) << k;
        EXPECT_EQ(r.GetSaturated(), c.saturated) << k;
        if (k < 3) {
            EXPECT_EQ(r.GetFGDeviation(), c.deviation) << k;
        }
    }
    // A value present is never overwritten.
    dots[2]->GetValues(0).SetIntegral(-5);
    SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
    EXPECT_EQ(dots[2]->GetValues(0).GetIntegral(), -5);
}

TEST_F(Quantify, SaturationMarkFollowsTheRating)
{
    // A spot with one saturated pixel of four: the integration marks it as
    // the grid's rating says ("Apply", "Percentage" of the area), the same
    // mark the rating itself gives; integrated alone without a grid, the
    // spot is not marked until its grid is rated.
    GrayScaleData image;
    std::vector<uint16_t> v(8 * 4, 7);
    v[8] = 65535;
    Load(image, 8, 4, v);
    auto grid = Blocks(1, 1, 1, 1, 0.5, LRect(0, 0, 7, 3));
    GridDot* dot = Dots(*grid)[0];
    dot->SetPosition(LPoint(1, 1));
    dot->GetValues(0).SetDiameter(2);
    struct Case
    {
        bool apply;
        double fraction;
        bool bad;
    };
    const Case cases[] = {
        {false, 0.0, false}, {true, 0.0, true},  {true, 0.2, true},
        {true, 0.25, false}, {true, 0.5, false},
    };
    const auto raw = image.GetImageRawData();
    for (const Case& c : cases) {
        const std::string what =
            "apply " + std::to_string(c.apply) + " fraction " + std::to_string(c.fraction);
        QualityParameter q = grid->GetQualityParameter();
        auto saturation = q.GetSaturationParameter();
        saturation.SetApply(c.apply);
        saturation.SetPercentage(c.fraction);
        q.SetSaturationParameter(saturation);
        grid->SetQualityParameter(q);
        dot->ClearCalculated();
        SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
        const GridDotValues& values = dot->GetValues(0);
        ASSERT_EQ(values.GetSaturated(), 1) << what;
        ASSERT_EQ(values.GetArea(), 4) << what;
        EXPECT_EQ(values.HasBadPixelSaturationQuality(), c.bad) << what;
        grid->InitQualityRating();
        EXPECT_EQ(values.HasBadPixelSaturationQuality(), c.bad) << "the rating agrees, " << what;
        dot->ClearCalculated();
        IntegrateDot(*dot, *raw, 0, grid.get());
        EXPECT_EQ(values.HasBadPixelSaturationQuality(), c.bad) << "one spot, " << what;
        dot->ClearCalculated();
        IntegrateDot(*dot, *raw, 0);
        EXPECT_FALSE(values.HasBadPixelSaturationQuality()) << "one spot, no grid, " << what;
        EXPECT_EQ(values.GetSaturated(), 1) << what;
    }
}

TEST_F(Quantify, FullEvaluationRunsOnlyWhatIsMissing)
{
    // A first run computes every value of every spot (the default
    // background mode 0 gives background 0, normalisation: value / 1); a
    // second run without recalculation keeps a changed value, one with
    // recalculation computes it anew.
    GrayScaleData image;
    Load(image, 90, 70, Seeded(90, 70, 11));
    auto grid = Blocks(1, 1, 3, 3, 3, LRect(10, 10, 80, 60));
    EXPECT_EQ(SingleImageAllCalculator(image, *grid, nullptr, false).Calculate(), 1);
    const std::vector<GridDot*> dots = Dots(*grid);
    for (GridDot* d : dots) {
        EXPECT_TRUE(d->IsCalculated());
        const GridDotValues& v = d->GetValues(0);
        EXPECT_EQ(v.GetBackground(), 0);
        EXPECT_EQ(v.GetReference(), 1);
        EXPECT_EQ(v.GetNormalized(), v.GetMeanMinusBkg()) << "the default value is Mean-Bkg";
    }
    const double integral = dots[4]->GetValues(0).GetIntegral();
    dots[4]->GetValues(0).SetIntegral(1);
    EXPECT_EQ(SingleImageAllCalculator(image, *grid, nullptr, false).Calculate(), 1);
    EXPECT_EQ(dots[4]->GetValues(0).GetIntegral(), 1);
    EXPECT_EQ(SingleImageAllCalculator(image, *grid, nullptr, true).Calculate(), 1);
    EXPECT_EQ(dots[4]->GetValues(0).GetIntegral(), integral);
    EXPECT_EQ(dots[4]->GetValues(0).GetNormalized(), dots[4]->GetValues(0).GetMeanMinusBkg());
}

TEST_F(Quantify, FullEvaluationOfAMultiChannelImage)
{
    // The multi-image evaluation fills both channels of every spot.
    SV::TestSupport::EnsureApplication();
    GrayScaleData c0;
    Load(c0, 60, 40, Seeded(60, 40, 8), "m0");
    Load(c0, 60, 40, Seeded(60, 40, 9), "m1");
    MultiGrayScaleImage image;
    ASSERT_NO_FATAL_FAILURE(LoadChannels(image, {"m0.raw", "m1.raw"}));
    auto grid = Blocks(1, 1, 2, 3, 3, LRect(5, 5, 55, 35));
    grid->SetChannels(2);
    grid->InitGrid(15);
    EXPECT_EQ(MultiImageAllCalculator(image, *grid, nullptr, false).Calculate(), 1);
    for (GridDot* d : Dots(*grid))
        for (short c = 0; c < 2; ++c) {
            EXPECT_TRUE(d->GetValues(c).IsCalculated()) << c;
            EXPECT_GT(d->GetValues(c).GetArea(), 0) << c;
        }
}

// ------------------------------------------------------------ background

class Background : public Quantify
{
protected:
    static constexpr uint16_t B = 1000;

    // Two blocks of 4 x 4 spots of radius 4; the spots of row 0 and column
    // 0 of each block are background spots on unspotted places, the others
    // carry seeded signal above B over their circle.
    void SetUp() override
    {
        Quantify::SetUp();
        m_grid = Blocks(1, 2, 4, 4, 4, LRect(60, 50, 339, 249));
        std::vector<uint16_t> v(size_t(400) * 300, B);
        Random random(3);
        for (GridDot* d : Dots(*m_grid)) {
            const auto* m = d->GetOwner();
            const bool bkg = m->row(d) == 0 || m->col(d) == 0;
            d->SetBkg(bkg);
            if (bkg) continue;
            for (const ImageLineSegment& s : CircleAt(d->GetDiameter(), d->GetPosition()))
                for (int32_t x = s.GetXs(); x <= s.GetXe(); ++x)
                    v[size_t(s.GetY()) * 400 + size_t(x)] = uint16_t(3000 + random.Below(5000));
        }
        Load(m_image, 400, 300, v);
        SingleImageIntegrateCalculator(m_image, *m_grid, nullptr, true).Calculate();
    }

    void Run(short mode, short valueMode, const std::string& what, short lowestDots = 7)
    {
        BackgroundParameter p = m_grid->GetBackgroundParameter();
        p.SetMode(BackgroundParameter::Mode(mode));
        auto dots = p.GetBkgByDotsParameter();
        dots.SetValueMode(valueMode);
        p.SetBkgByDotsParameter(dots);
        auto local = p.GetBkgByLocalParameter();
        local.SetValueMode(valueMode);
        local.SetInflate(1);
        local.SetWidth(5);
        p.SetBkgByLocalParameter(local);
        auto lowest = p.GetBkgByLowestParameter();
        lowest.SetValueMode(valueMode);
        lowest.SetLowestDots(lowestDots);
        lowest.SetRange(2);
        p.SetBkgByLowestParameter(lowest);
        auto regions = p.GetBkgByRegionsParameter();
        regions.SetValueMode(valueMode);
        regions.GetRegionList().clear();
        regions.GetRegionList().push_back(std::make_shared<BkgOverlay>(LRect(5, 5, 40, 30)));
        regions.GetRegionList().push_back(std::make_shared<BkgOverlay>(LRect(350, 260, 395, 290)));
        p.SetBkgByRegionsParameter(regions);
        auto constant = p.GetConstBkgValueParameter();
        constant.SetValue(1234.5);
        p.SetConstBkgValueParameter(constant);
        m_grid->SetBackgroundParameter(p);
        m_grid->ClearDotValues(&GridDot::ClearBackground, true);
        std::unique_ptr<ArrayCalculator> c(p.CreateCalculator(m_image, *m_grid, nullptr));
        ASSERT_TRUE(c) << what;
        EXPECT_GT(c->Calculate(), 0) << what;
    }

    GrayScaleData m_image;
    std::unique_ptr<GridArray> m_grid;
};

TEST_F(Background, ConstantBackgroundFoundByEveryMode)
{
    // A constant background B with spots on it: every mode that measures
    // background finds B exactly, by mean and by median; mode 6 and unknown
    // modes give 0, mode 12 its constant.
    struct Case
    {
        short mode;
        double expected;
    };
    const Case cases[] = {{1, B}, {2, B},  {3, B},  {4, B},       {5, B}, {7, B}, {8, B},
                          {9, B}, {10, B}, {11, B}, {12, 1234.5}, {6, 0}, {0, 0}, {13, 0}};
    for (const Case& c : cases)
        for (short valueMode : {0, 1}) {
            const std::string what =
                "mode " + std::to_string(c.mode) + " value mode " + std::to_string(valueMode);
            Run(c.mode, valueMode, what);
            for (GridDot* d : Dots(*m_grid)) {
                const GridDotValues& v = d->GetValues(0);
                ASSERT_TRUE(v.HasBackground()) << what;
                if (c.mode == 2 || c.mode == 8)
                    ASSERT_NEAR(v.GetBackground(), c.expected, 1e-12 * B)
                        << "a weighted mean of equal values, " << what;
                else
                    ASSERT_EQ(v.GetBackground(), c.expected) << what;
                ASSERT_EQ(v.GetBGDeviation(), 0) << what;
            }
        }
    EXPECT_EQ(m_grid->GetBackgroundParameter().GetBkgByDotsParameter().GetRange(), 2)
        << "modes 1 and 10 fix the range on a copy, not in the grid's settings (default 2)";
    BackgroundParameter p = m_grid->GetBackgroundParameter();
    auto dots = p.GetBkgByDotsParameter();
    dots.SetRange(1);
    p.SetBkgByDotsParameter(dots);
    p.SetMode(BackgroundParameter::Mode(1));
    m_grid->SetBackgroundParameter(p);
    std::unique_ptr<ArrayCalculator>(p.CreateCalculator(m_image, *m_grid, nullptr))->Calculate();
    EXPECT_EQ(m_grid->GetBackgroundParameter().GetBkgByDotsParameter().GetRange(), 1);
}

TEST_F(Background, GroupsWithoutBackgroundSpotsAndEmptyRegionLists)
{
    // Mode 1 over a block without background spots clears it (0, 1e100,
    // flag off); a spot not integrated clears its group; mode 3 and 8 with
    // no region return 0 and change nothing; regions without pixels clear
    // the background.
    auto blocks = m_grid->GetFieldMatrix();
    auto* second = static_cast<GridSpottingMatrix*>(blocks->begin(1)->GetEntry().get());
    for (GridDot* d = second->begin(); d != second->end(); ++d)
        d->SetBkg(false);
    BackgroundParameter p = m_grid->GetBackgroundParameter();
    p.SetMode(BackgroundParameter::Mode(10));
    m_grid->SetBackgroundParameter(p);
    std::unique_ptr<ArrayCalculator>(p.CreateCalculator(m_image, *m_grid, nullptr))->Calculate();
    for (GridDot* d = second->begin(); d != second->end(); ++d) {
        EXPECT_FALSE(d->GetValues(0).HasBackground());
        EXPECT_EQ(d->GetValues(0).GetBGDeviation(), 1e100);
    }
    GridDot* first = Dots(*m_grid)[0];
    EXPECT_EQ(first->GetValues(0).GetBackground(), B);
    first->GetValues(0).ClearIntegral();
    std::unique_ptr<ArrayCalculator>(p.CreateCalculator(m_image, *m_grid, nullptr))->Calculate();
    EXPECT_FALSE(Dots(*m_grid)[5]->GetValues(0).HasBackground())
        << "a background spot not integrated clears its group";

    for (short mode : {3, 8}) {
        p.SetMode(BackgroundParameter::Mode(mode));
        auto regions = p.GetBkgByRegionsParameter();
        regions.GetRegionList().clear();
        p.SetBkgByRegionsParameter(regions);
        m_grid->SetBackgroundParameter(p);
        Dots(*m_grid)[5]->GetValues(0).SetBackground(77);
        EXPECT_EQ(std::unique_ptr<ArrayCalculator>(p.CreateCalculator(m_image, *m_grid, nullptr))
                      ->Calculate(),
                  0);
        EXPECT_EQ(Dots(*m_grid)[5]->GetValues(0).GetBackground(), 77) << mode;
    }
    p.SetMode(BackgroundParameter::Mode(3));
    auto regions = p.GetBkgByRegionsParameter();
    regions.GetRegionList().push_back(std::make_shared<BkgOverlay>(LRect(-90, -90, -80, -80)));
    p.SetBkgByRegionsParameter(regions);
    m_grid->SetBackgroundParameter(p);
    std::unique_ptr<ArrayCalculator>(p.CreateCalculator(m_image, *m_grid, nullptr))->Calculate();
    EXPECT_FALSE(Dots(*m_grid)[5]->GetValues(0).HasBackground())
        << "regions without pixels clear the background";
    EXPECT_EQ(Dots(*m_grid)[5]->GetValues(0).GetBGDeviation(), 1e100);
}

TEST_F(Background, SpotsOfDiameterZeroTakeNoPart)
{
    // A background spot of block 0 and a signal spot of block 1 of diameter
    // 0 are integrated as empty (area, integral, FG deviation, median and
    // saturated count 0), so every spot counts as integrated and a full
    // calculation does not integrate them again. Every mode that takes the
    // background from spots then finds B for every spot, as without them
    // (the empty spots left unintegrated made mode 1 clear the background
    // of the whole array; mode 9 with one lowest spot took an empty one
    // and gave 0; mode 2 gave the empty background spot 0). The reference
    // of a normalisation leaves the empty spot out; its own normalised value
    // cannot be formed.
    auto block = [&](int32_t i) {
        return static_cast<GridSpottingMatrix*>(
            m_grid->GetFieldMatrix()->begin(i)->GetEntry().get());
    };
    GridDot* bkg = block(0)->begin(1);
    GridDot* signal = block(1)->begin(5);
    ASSERT_TRUE(bkg->IsBkg());
    ASSERT_FALSE(signal->IsBkg());
    for (GridDot* d : {bkg, signal}) {
        d->ClearCalculated();
        d->GetValues(0).SetDiameter(0);
    }
    SingleImageIntegrateCalculator(m_image, *m_grid, nullptr, true).Calculate();
    for (GridDot* d : {bkg, signal}) {
        const GridDotValues& v = d->GetValues(0);
        EXPECT_TRUE(v.IsIntegrated());
        EXPECT_TRUE(v.HasNoPixels());
        EXPECT_EQ(v.GetArea(), 0);
        EXPECT_EQ(v.GetIntegral(), 0);
        EXPECT_EQ(v.GetFGDeviation(), 0);
        EXPECT_EQ(v.GetMedian(), 0);
        EXPECT_EQ(v.GetSaturated(), 0);
    }
    const int32_t n = m_grid->GetEntryCount(3, 0);
    EXPECT_EQ(m_grid->CountDotsWithProperty(&GridDot::IsIntegrated), n);
    EXPECT_EQ(m_grid->CountDotsWithProperty(&GridDot::HasFGDeviation), n);
    EXPECT_EQ(m_grid->CountDotsWithProperty(&GridDot::HasMedian), n);

    for (short mode : {1, 2, 9, 10, 11})
        for (short valueMode : {0, 1}) {
            const std::string what =
                "mode " + std::to_string(mode) + " value mode " + std::to_string(valueMode);
            Run(mode, valueMode, what, 1);
            for (GridDot* d : Dots(*m_grid)) {
                const GridDotValues& v = d->GetValues(0);
                ASSERT_TRUE(v.HasBackground()) << what;
                if (mode == 2)
                    ASSERT_NEAR(v.GetBackground(), B, 1e-12 * B) << what;
                else
                    ASSERT_EQ(v.GetBackground(), B) << what;
            }
        }

    // Reference spots: the empty one and three signal spots of block 1; the
    // reference is the mean integral of the three.
    std::vector<GridDot*> refs = {signal, block(1)->begin(6), block(1)->begin(10),
                                  block(1)->begin(15)};
    for (GridDot* d : refs)
        d->SetRef(true);
    NormalisationParameter np = m_grid->GetNormalisationParameter();
    np.SetMethod(NormalisationParameter::METHOD_REFERENCE_DOTS);
    np.SetRange(0);
    np.SetElemental(0);
    auto reference = np.GetReferenceDotsParameter();
    reference.SetCalcMode(0);
    np.SetReferenceDotsParameter(reference);
    m_grid->SetNormalisationParameter(np);
    std::unique_ptr<ArrayCalculator>(np.CreateCalculator(*m_grid, nullptr))->Calculate();
    const double mean = (refs[1]->GetValues(0).GetIntegral() + refs[2]->GetValues(0).GetIntegral() +
                         refs[3]->GetValues(0).GetIntegral()) /
                        3;
    for (GridDot* d : Dots(*m_grid)) {
        const GridDotValues& v = d->GetValues(0);
        ASSERT_EQ(v.GetReference(), mean);
        if (d == bkg || d == signal)
            EXPECT_EQ(v.GetNormalized(), GridDotValues::NOT_FORMED);
        else
            ASSERT_NEAR(v.GetNormalized(), v.GetIntegral() / mean, 1e-15 * v.GetIntegral() / mean);
    }
    EXPECT_EQ(m_grid->CountDotsWithProperty(&GridDot::HasNormalized), n)
        << "the empty spots do not ask for another normalisation";
}

TEST_F(Background, LowestSpotsMoreThanTheBlockHas)
{
    // "LowestDots" above a block's count takes every spot of the block:
    // the area-weighted mean of all its spots' means and FG deviations.
    BackgroundParameter p = m_grid->GetBackgroundParameter();
    p.SetMode(BackgroundParameter::Mode(9));
    auto lowest = p.GetBkgByLowestParameter();
    lowest.SetLowestDots(500);
    lowest.SetRange(2);
    lowest.SetValueMode(0);
    p.SetBkgByLowestParameter(lowest);
    m_grid->SetBackgroundParameter(p);
    std::unique_ptr<ArrayCalculator>(p.CreateCalculator(m_image, *m_grid, nullptr))->Calculate();
    auto* block =
        static_cast<GridSpottingMatrix*>(m_grid->GetFieldMatrix()->begin(1)->GetEntry().get());
    double value = 0, deviation = 0, area = 0;
    for (GridDot* d = block->begin(); d != block->end(); ++d) {
        const GridDotValues& v = d->GetValues(0);
        value += v.GetMean() * v.GetArea();
        deviation += v.GetFGDeviation() * v.GetArea();
        area += v.GetArea();
    }
    EXPECT_NEAR(block->begin()->GetValues(0).GetBackground(), value / area, 1e-9 * value / area);
    EXPECT_NEAR(block->begin(5)->GetValues(0).GetBGDeviation(), deviation / area,
                1e-9 * deviation / area);
    EXPECT_GT(value / area, 1.5 * B) << "the spots' signal is in it";
}

TEST(BackgroundByHand, WeightedSpotsOnThreePoints)
{
    // Mode 2: a spot at (0, 0) between background spots at (3, 0) (area 2,
    // mean 10, FG deviation 1) and (0, 4) (area 1, mean 40, deviation 3):
    // weights 2/9 and 1/16. The background spot itself yields its own value.
    auto grid = Blocks(1, 1, 1, 3, 1, LRect(0, 0, 30, 10));
    const std::vector<GridDot*> dots = Dots(*grid);
    const LPoint at[3] = {LPoint(0, 0), LPoint(3, 0), LPoint(0, 4)};
    const double area[3] = {5, 2, 1}, mean[3] = {99, 10, 40}, dev[3] = {9, 1, 3};
    for (int k = 0; k < 3; ++k) {
        dots[size_t(k)]->SetPosition(at[k]);
        GridDotValues& v = dots[size_t(k)]->GetValues(0);
        v.SetArea(int32_t(area[k]));
        v.SetIntegral(mean[k] * area[k]);
        v.SetFGDeviation(dev[k]);
        dots[size_t(k)]->SetBkg(k > 0);
    }
    BackgroundParameter p;
    p.SetMode(BackgroundParameter::Mode(2));
    WeightedBkgDotsCalculator(p.GetBkgByDotsParameter(), *grid, nullptr).Calculate();
    const double w1 = 2.0 / 9, w2 = 1.0 / 16;
    EXPECT_DOUBLE_EQ(dots[0]->GetValues(0).GetBackground(), (10 * w1 + 40 * w2) / (w1 + w2));
    EXPECT_DOUBLE_EQ(dots[0]->GetValues(0).GetBGDeviation(), (1 * w1 + 3 * w2) / (w1 + w2));
    EXPECT_EQ(dots[1]->GetValues(0).GetBackground(), 10);
    EXPECT_EQ(dots[2]->GetValues(0).GetBGDeviation(), 3);
}

TEST_F(Quantify, WeightedRegionsByHand)
{
    // Mode 8: a spot at (10, 10), a region of 20 centred at (13, 10) and one
    // of rows 49, 50, 51 centred at (10, 14): weights 1/9 and 1/16, the
    // deviation from the regions' deviations (0 and sqrt(0.75)); a spot at
    // a region's centre takes that region alone.
    std::vector<uint16_t> v(size_t(30) * 30, 7);
    for (int32_t y = 9; y <= 11; ++y)
        for (int32_t x = 12; x <= 14; ++x)
            v[size_t(y) * 30 + size_t(x)] = 20;
    for (int32_t y = 13; y <= 15; ++y)
        for (int32_t x = 9; x <= 11; ++x)
            v[size_t(y) * 30 + size_t(x)] = uint16_t(36 + y);
    GrayScaleData image;
    Load(image, 30, 30, v);
    auto grid = Blocks(1, 1, 1, 2, 1, LRect(0, 0, 29, 29));
    const std::vector<GridDot*> dots = Dots(*grid);
    dots[0]->SetPosition(LPoint(10, 10));
    dots[1]->SetPosition(LPoint(13, 10));
    BackgroundParameter p;
    p.SetMode(BackgroundParameter::Mode(8));
    auto regions = p.GetBkgByRegionsParameter();
    regions.GetRegionList().push_back(std::make_shared<BkgOverlay>(LRect(12, 9, 14, 11)));
    regions.GetRegionList().push_back(std::make_shared<BkgOverlay>(LRect(9, 13, 11, 15)));
    for (short mode : {0, 1}) {
        regions.SetValueMode(mode);
        p.SetBkgByRegionsParameter(regions);
        std::unique_ptr<ArrayCalculator> c(p.CreateCalculator(image, *grid, nullptr));
        EXPECT_EQ(c->Calculate(), 2);
        const double w1 = 1.0 / 9, w2 = 1.0 / 16;
        EXPECT_DOUBLE_EQ(dots[0]->GetValues(0).GetBackground(), (20 * w1 + 50 * w2) / (w1 + w2));
        EXPECT_DOUBLE_EQ(dots[0]->GetValues(0).GetBGDeviation(), std::sqrt(0.75) * w2 / (w1 + w2));
        EXPECT_EQ(dots[1]->GetValues(0).GetBackground(), 20);
        EXPECT_EQ(dots[1]->GetValues(0).GetBGDeviation(), 0);
    }
}

TEST_F(Background, LocalPixelSetsAgainstNumpyMasks)
{
    // Mode 4: the block's rectangle without the inflated spots; mode 5: the
    // outer circle without the inflated spots of the 3 x 3 neighbourhood.
    m_grid->GetSpottingList().InitInflatedDot(1);
    auto* block =
        static_cast<GridSpottingMatrix*>(m_grid->GetFieldMatrix()->begin(0)->GetEntry().get());
    const GridEntry::Point* e = block->GetEdges();
    std::ostringstream outside;
    int32_t x0 = e[0].X(), x1 = e[0].X(), y0 = e[0].Y(), y1 = e[0].Y();
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, e[i].X());
        x1 = std::max(x1, e[i].X());
        y0 = std::min(y0, e[i].Y());
        y1 = std::max(y1, e[i].Y());
    }
    ASSERT_TRUE(e[0].X() == e[1].X() && e[0].Y() == e[3].Y()) << "an upright block";
    outside << "+ rect " << x0 << ' ' << y0 << ' ' << x1 << ' ' << y1 << '\n';
    const ImageLineList& inflated = block->GetInfo()->GetInflatedShape();
    for (GridDot* d = block->begin(); d != block->end(); ++d) {
        ImageLineList l = inflated;
        l.MoveBy(d->GetPosition().X(), d->GetPosition().Y());
        for (const ImageLineSegment& s : l)
            outside << "- run " << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
    }
    SameSet(outside.str(), NoneSpotArea(*block), "outside the spots");

    m_grid->GetSpottingList().InitLocalDotBkg(1, 5);
    for (int k : {0, 5, 15}) {
        GridDot& dot = *block->begin(k);
        std::ostringstream ring;
        ImageLineList outer = block->GetInfo()->GetOuterShape();
        outer.MoveBy(dot.GetPosition().X(), dot.GetPosition().Y());
        for (const ImageLineSegment& s : outer)
            ring << "+ run " << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
        for (GridDot* d = block->begin(); d != block->end(); ++d) {
            if (std::abs(block->row(d) - block->row(&dot)) > 1 ||
                std::abs(block->col(d) - block->col(&dot)) > 1)
                continue;
            ImageLineList l = block->GetInfo()->GetInflatedShape();
            l.MoveBy(d->GetPosition().X(), d->GetPosition().Y());
            for (const ImageLineSegment& s : l)
                ring << "- run " << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
        }
        SameSet(ring.str(), DotRingArea(dot), "ring of spot " + std::to_string(k));
    }
}

// Regression: an area of no pixels gave a background of 0 on every spot
// without a word: mode 5 with spots of radius 40 laid 20 pixels apart on a
// 110 x 80 image (the neighbours' circles cover every ring, and what is left
// of it lies off the image) or of the largest radius, 16383; modes 4 and 7
// there alike. A background measured over no pixel is no value: marked
// (background and deviation 1e100), the values corrected by it not
// defined, a signal corrected by it not normalised (its value "cannot be
// formed", as an empty spot's), an uncorrected one normalised; and the spot
// counts as calculated, so that a full calculation does not measure it
// again.
TEST_F(Quantify, ABackgroundOverNoPixelIsNoValue)
{
    GrayScaleData image;
    Load(image, 110, 80, std::vector<uint16_t>(size_t(110) * 80, 500));
    const struct
    {
        const char* what;
        double radius;
        short mode, rows, cols;
    } cases[] = {
        {"ring, radius 40", 40, 5, 3, 3},
        {"ring, radius 16383", 16383, 5, 1, 2},
        {"outside the spots, radius 40", 40, 4, 3, 3},
        {"block ring, radius 40", 40, 7, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto grid = Blocks(1, 1, c.rows, c.cols, c.radius, LRect(25, 10, 84, 69));
        BackgroundParameter p = grid->GetBackgroundParameter();
        p.SetMode(BackgroundParameter::Mode(c.mode));
        auto local = p.GetBkgByLocalParameter();
        local.SetInflate(0);
        local.SetWidth(3);
        p.SetBkgByLocalParameter(local);
        grid->SetBackgroundParameter(p);
        NormalisationParameter np = grid->GetNormalisationParameter();
        np.SetMethod(NormalisationParameter::METHOD_NONE);
        grid->SetNormalisationParameter(np);
        ASSERT_EQ(SingleImageAllCalculator(image, *grid, nullptr, false).Calculate(), 1);
        const int32_t n = grid->GetEntryCount(3, 0);
        ASSERT_EQ(n, c.rows * c.cols);
        for (GridDot* d : Dots(*grid)) {
            const GridDotValues& v = d->GetValues(0);
            ASSERT_TRUE(v.HasBackground());
            EXPECT_TRUE(v.HasNoBkgPixels()) << "background " << v.GetBackground();
            EXPECT_EQ(v.GetBackground(), GridDotValues::UNDEFINED);
            EXPECT_EQ(v.GetBGDeviation(), GridDotValues::UNDEFINED);
            EXPECT_TRUE(v.HasBGDeviation()) << "complete as it is";
            EXPECT_GT(v.GetArea(), 0) << "the spot itself has pixels";
            for (double corrected :
                 {v.GetMeanMinusBkg(), v.GetIntegralMinusBkg(), v.GetIntegralPerAreaMinusBkg(),
                  v.GetIntensityMinusBkg(), v.GetMedianMinusBkg(), v.GetIntegralBkg()})
                EXPECT_EQ(corrected, GridDotValues::UNDEFINED);
            EXPECT_EQ(v.GetNormalized(), GridDotValues::NOT_FORMED) << "Mean-Bkg, no value";
            EXPECT_EQ(v.GetMean(), 500);
            EXPECT_TRUE(d->HasNoBkgPixels());
        }
        EXPECT_EQ(grid->CountDotsWithProperty(&GridDot::IsCalculated), n);
        EXPECT_EQ(grid->CountDotsWithProperty(&GridDot::HasNoBkgPixels), n);

        // The signal "Mean" does not use the background: normalised.
        np.SetElemental(1);
        grid->SetNormalisationParameter(np);
        grid->ClearDotValues(&GridDot::ClearNormalized, true);
        ASSERT_EQ(SingleImageAllCalculator(image, *grid, nullptr, false).Calculate(), 1);
        for (GridDot* d : Dots(*grid))
            EXPECT_EQ(d->GetValues(0).GetNormalized(), 500);
    }
}

// ------------------------------------------------------------ dot deviation

TEST_F(Quantify, DotDeviationOfARampAndTheHomogeneityMark)
{
    // v = 1000 + 10 x over a spot centred on x = 30: the top and bottom
    // sectors average the centre value, right and left the centre ± m with
    // m the mean distance in the right sector, so the deviation is
    // m sqrt(2/3) (numpy gives m over the same pixels). A flat spot has
    // deviation 0; "Apply" off or a signal below the threshold never marks.
    std::vector<uint16_t> v(size_t(60) * 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x)
            v[size_t(y) * 60 + size_t(x)] = uint16_t(x < 45 ? 1000 + 10 * x : 500);
    GrayScaleData image;
    Load(image, 60, 40, v);
    auto grid = Blocks(1, 1, 1, 2, 6, LRect(0, 0, 59, 39));
    const std::vector<GridDot*> dots = Dots(*grid);
    dots[0]->SetPosition(LPoint(30, 20));
    dots[1]->SetPosition(LPoint(52, 20));
    QualityParameter q = grid->GetQualityParameter();
    auto dd = q.GetDotDeviationParameter();
    dd.SetApply(true);
    dd.SetDiameter(1.0);
    dd.SetRelativeError(0.01);
    dd.SetBkgThreshold(1.0);
    q.SetDotDeviationParameter(dd);
    grid->SetQualityParameter(q);
    SingleImageIntegrateCalculator(image, *grid, nullptr, true).Calculate();
    EXPECT_EQ(SingleImageDotDeviationCalculator(image, *grid, nullptr).Calculate(), 2);

    const ImageLineList& shape = dots[0]->GetAlignList();
    ASSERT_EQ(shape.GetCount() % 2, 1) << "an odd circle centred on its pixel";
    double sum = 0, n = 0;
    for (const ImageLineSegment& s : shape)
        for (int32_t x = s.GetXs(); x <= s.GetXe(); ++x)
            if (x >= std::abs(s.GetY())) {
                sum += 10.0 * x;
                n += 1;
            }
    const double m = sum / n;
    EXPECT_NEAR(dots[0]->GetValues(0).GetDeviation(), m * std::sqrt(2.0 / 3), 1e-9);
    EXPECT_EQ(dots[1]->GetValues(0).GetDeviation(), 0) << "a flat spot";
    EXPECT_FALSE(dots[1]->GetValues(0).HasBadHomogenityQuality());

    // Background 0: the ramp's deviation is above 1 % of its mean.
    dots[0]->GetValues(0).SetBackground(0);
    dots[0]->GetValues(0).ClearDeviation();
    SingleImageDotDeviationCalculator(image, *grid, nullptr).Calculate();
    EXPECT_TRUE(dots[0]->GetValues(0).HasBadHomogenityQuality());
    struct Case
    {
        bool apply;
        double background;
        bool marked;
    };
    const Case cases[] = {{false, 0, false}, {true, 2000, false}, {true, 100, true}};
    for (const Case& c : cases) {
        dd.SetApply(c.apply);
        q.SetDotDeviationParameter(dd);
        grid->SetQualityParameter(q);
        dots[0]->GetValues(0).SetBackground(c.background);
        SingleImageDotDeviationCalculator(image, *grid, nullptr).Calculate();
        EXPECT_EQ(dots[0]->GetValues(0).HasBadHomogenityQuality(), c.marked)
            << c.apply << ' ' << c.background;
    }
}

TEST_F(Quantify, LevelHistogramOverAPolygon)
{
    // One count per level over the polygon through four corners: the
    // pixels of the rectangle 2..5 x 1..3 of an image whose level is its
    // column; a table shorter than the levels clamps to its last entry.
    std::vector<uint16_t> v(size_t(8) * 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            v[size_t(y) * 8 + size_t(x)] = uint16_t(x);
    GrayScaleData image;
    Load(image, 8, 6, v);
    const LPoint corners[4] = {LPoint(2, 1), LPoint(2, 3), LPoint(5, 3), LPoint(5, 1)};
    ImageCalcHistogram histogram;
    EXPECT_FALSE(histogram.Init(0, corners));
    ASSERT_TRUE(histogram.Init(65536, corners));
    ASSERT_TRUE(image.ProcessCalcArea(histogram));
    for (int32_t l = 0; l < 8; ++l)
        EXPECT_EQ(histogram.GetCounts()[l], l >= 2 && l <= 5 ? 3 : 0) << l;
    ImageCalcHistogram small;
    ASSERT_TRUE(small.Init(4, corners));
    ASSERT_TRUE(image.ProcessCalcArea(small));
    EXPECT_EQ(small.GetCounts()[2], 3);
    EXPECT_EQ(small.GetCounts()[3], 9) << "levels 3, 4 and 5 in the last count";
}

TEST(DotDeviationSectors, DiagonalsCountTwiceAndTheCentreFourTimes)
{
    // A 3 x 3 area around the doubled centre (2, 2): the centre in every
    // sector, the corners on the diagonals in two.
    ImageLineList list;
    for (int y = 0; y < 3; ++y)
        list.AddLine(y, 0, 2);
    ImageCalcDotDeviation area(list, 2, 2);
    ImageLineSegment s;
    ASSERT_TRUE(area.GetFirst(s));
    do {
        for (int32_t x = s.GetXs(); x <= s.GetXe(); ++x)
            area.ProcessPixel(x, s.GetY(), 1.0 + x + 3 * s.GetY(), 0);
    } while (area.GetNext(s));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(area.GetCount(i), 4) << "sector " << i;
    EXPECT_EQ(area.GetSum(0), 5 + 3 + 6 + 9) << "right: centre, both right corners, middle";
    EXPECT_EQ(area.GetSum(3), 5 + 1 + 7 + 4);
}

} // namespace VEXA_UNITY_ID
} // namespace
