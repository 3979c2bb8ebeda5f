// The first evaluation with the settings a new evaluation starts from: a
// lane search over the whole gel, then "Search Baseline" and "Search Peaks",
// as the README's first steps take them. On a made gel whose lanes begin at
// bright wells, or have them a little below the top, every band measures
// what the gel was made of; on the example gel no band has a negative net
// area and the dilution series doubles.
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/tests/lane_fixture.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;

class BandDefaults : public LaneTest
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        control = AddControl(LaneControl::KIND_1D);
    }
    // The lanes found in the rectangle, their baselines and bands.
    XData* Evaluate(const std::string& image, const SV::T_RECTANGLE<int32_t>& around)
    {
        XData* data = NewLaneData(*control, image);
        std::unique_ptr<SearchLaneCommand> lanes{CreateSearchLaneCommand(*data, around)};
        EXPECT_TRUE(lanes && lanes->Do());
        BaseSearchCommand base(*data);
        EXPECT_TRUE(base.Do());
        std::unique_ptr<PeakSearchCommand> bands(PeakSearchCommand::Create(*data));
        EXPECT_TRUE(bands && bands->Do());
        return data;
    }
    LaneControl* control = nullptr;
};

// A repeatable normal deviate per pixel.
double Noise(int x, int y)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ 0x9e3779b9u;
    auto next = [&] {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return (double(h) + 0.5) / 4294967296.0;
    };
    const double u = next(), v = next();
    return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
}

TEST_F(BandDefaults, regressionBrightWellsLeaveEveryBandItsVolume)
{
    // Eight lanes 32 pixels wide over a background of 2500, each with a well
    // of 8 rows at 9500 above it and three Gaussian bands (sigma 3.5 rows):
    // one that grows from lane to lane, one of the same height in every lane
    // and a third. The lane search takes 25 columns of each lane, so a band
    // of height h holds h * 3.5 * sqrt(2 pi) * 25. Smoothing spread the wells
    // over their dark neighbours, and the baseline, laid on the smoothed
    // profile, climbed above the samples beside them: bands of negative net
    // area, the well's volume lost.
    const double sigma = 3.5, root2pi = 2.5066282746310002;
    struct Row
    {
        double centre;
        double height(int lane) const
        {
            return centre < 100 ? 750.0 * (lane + 1) : centre < 200 ? 3000.0 : 800.0 + 300 * lane;
        }
    };
    const Row rows[] = {{70}, {140}, {210}};
    for (int top : {0, 10}) {
        SCOPED_TRACE(top == 0 ? "lanes begin at the wells" : "wells ten rows below the top");
        const std::string image =
            WriteTiff("wells" + std::to_string(top) + ".tif", 480, 300, [&](int x, int y) {
                const int lane = x / 60;
                const double d = std::fabs(x - (30.0 + 60 * lane));
                const double across = std::clamp(1 - std::max(d - 16, 0.0) / 3, 0.0, 1.0);
                double v = (y >= top && y < top + 8) ? 9500 : 0;
                for (const Row& r : rows)
                    v += r.height(lane) * std::exp(-0.5 * std::pow((y - r.centre) / sigma, 2));
                return int(std::lround(2500 + across * v + 30 * Noise(x, y)));
            });
        XData* data = Evaluate(image, SV::T_RECTANGLE<int32_t>(0, 0, 479, 299));
        LaneList& list = List(data);
        ASSERT_EQ(list.GetCount(), 8);
        for (LaneIndex l = 0; l < 8; ++l) {
            const PeakList& bands = list.GetLaneAt(l)->GetImgProfile(0)->GetPeakList();
            const std::string lane = "lane " + std::to_string(l + 1);
            for (const Peak& b : bands)
                EXPECT_GT(b.GetIntegralMinusBkg(), 0) << lane << ", band at " << b.GetStart();
            const auto over = [&](double from, double to) {
                std::vector<const Peak*> out;
                for (const Peak& b : bands)
                    if (b.GetEnd() >= from && b.GetStart() <= to) out.push_back(&b);
                return out;
            };
            for (const Row& r : rows) {
                const std::vector<const Peak*> found = over(r.centre - sigma, r.centre + sigma);
                ASSERT_EQ(found.size(), 1u) << lane << ", row " << r.centre;
                const double truth = r.height(l) * sigma * root2pi * 25;
                EXPECT_NEAR(found[0]->GetIntegralMinusBkg(), truth, 0.015 * truth)
                    << lane << ", row " << r.centre;
            }
            const std::vector<const Peak*> well = over(top, top + 7);
            ASSERT_EQ(well.size(), 1u) << lane << ": the well is one band";
            if (top > 0) {
                EXPECT_NEAR(well[0]->GetIntegralMinusBkg(), 8 * 9500 * 25, 0.01 * 8 * 9500 * 25)
                    << lane;
            }
        }
    }
}

TEST_F(BandDefaults, regressionTheExampleGelHasNoNegativeBand)
{
    // The README's first evaluation: a rectangle over the whole image. Lane
    // 8 had a fourth band at 2.03 cm of Integral-Bkg -27,540.1 between its
    // bands at 1.87 and 2.40 cm, lane 6 one of -2914 beside its well. The
    // dilution series of lanes 2 to 5 (25 to 200 ng) doubles.
    XData* data = Evaluate(VexaTest::SourceDir() + "/examples/gel-1d.tif",
                           SV::T_RECTANGLE<int32_t>(0, 0, 559, 419));
    LaneList& list = List(data);
    ASSERT_EQ(list.GetCount(), 8);
    for (LaneIndex l = 0; l < 8; ++l)
        for (const Peak& b : list.GetLaneAt(l)->GetImgProfile(0)->GetPeakList())
            EXPECT_GT(b.GetIntegralMinusBkg(), 0)
                << "lane " << l + 1 << ", band at " << b.GetStart();
    const PeakList& eighth = list.GetLaneAt(7)->GetImgProfile(0)->GetPeakList();
    EXPECT_EQ(eighth.size(), 3u) << "the well and the bands at 1.87 and 2.40 cm";
    double previous = 0;
    for (LaneIndex l = 1; l <= 4; ++l) {
        const PeakList& bands = list.GetLaneAt(l)->GetImgProfile(0)->GetPeakList();
        ASSERT_EQ(bands.size(), 2u) << "lane " << l + 1 << ": the well and the band";
        const double net = bands.GetPeakAt(1).GetIntegralMinusBkg();
        if (previous > 0) {
            EXPECT_NEAR(net / previous, 2.0, 0.05) << "lane " << l + 1;
        }
        previous = net;
    }
}

TEST_F(BandDefaults, regressionNoBaselineAboveItsSamplesOnMadeGels)
{
    // numpy draws gels of eight lanes (30 pixels wide, 60 apart) over an
    // uneven background: wells, bands of 2,000 to 90,000 above it that
    // saturate at 65535, smears below some of them and close neighbours
    // that leave valleys narrower than the smoothing width. With noise of 30
    // a pixel (none on the last gel), every lane's baseline lies on or below
    // its samples to within 5 sigma of the profile's noise (the lane's
    // columns summed) at any two neighbouring samples and 8 sigma at a
    // single one, and no band has a negative net area. Smoothing filled the
    // narrow valleys, and the line ran up to 600,000 above them (4,000
    // sigma).
    const char* script = R"(
import numpy, sys, tifffile
def gel(seed, noise, file):
    rng = numpy.random.default_rng(seed)
    w, h = 480, 400
    y, x = numpy.mgrid[0:h, 0:w].astype(float)
    img = rng.uniform(800, 3000) + rng.uniform(-2, 2) * x + rng.uniform(-2, 2) * y
    for lane in range(8):
        cx = 30 + 60 * lane
        across = 1.0 / (1.0 + numpy.exp((numpy.abs(x - cx) - 14) / 1.2))
        along = numpy.zeros_like(img)
        if rng.uniform() < 0.6:
            t = int(rng.integers(0, 12))
            along += numpy.where((y >= t) & (y < t + 8), rng.uniform(5000, 40000), 0)
        for r in sorted(rng.uniform(40, 370, int(rng.integers(4, 8)))):
            s = rng.uniform(2, 6)
            height = rng.uniform(2000, 90000)
            along += height * numpy.exp(-0.5 * ((y - r) / s) ** 2)
            if rng.uniform() < 0.3:
                along += numpy.where(y > r, height * 0.15 * numpy.exp(-(y - r) / rng.uniform(15, 50)), 0)
            if rng.uniform() < 0.4:
                r2 = r + rng.uniform(2.5, 4.5) * s + 6
                along += rng.uniform(2000, 60000) * numpy.exp(-0.5 * ((y - r2) / s) ** 2)
        img += across * along
    img += rng.normal(0, noise, img.shape)
    tifffile.imwrite(file, numpy.clip(numpy.rint(img), 0, 65535).astype(numpy.uint16))
for k, (seed, noise) in enumerate([(100, 30), (104, 30), (105, 30), (105, 0)]):
    gel(seed, noise, sys.argv[1] + '/gel%d.tif' % k)
)";
    const VexaTest::ProgramResult made = d1test::Python(dir, script, {dir.Path()});
    ASSERT_TRUE(made.Succeeded()) << made;
    const double noises[] = {30, 30, 30, 0};
    int above = 0;
    for (int g = 0; g < 4; ++g) {
        XData* data = Evaluate(dir / ("gel" + std::to_string(g) + ".tif"),
                               SV::T_RECTANGLE<int32_t>(0, 0, 479, 399));
        LaneList& list = List(data);
        ASSERT_EQ(list.GetCount(), 8) << "gel " << g;
        for (LaneIndex l = 0; l < 8; ++l) {
            const LaneList::LanePtr& lane = list.GetLaneAt(l);
            const ImgProfile& p = *lane->GetImgProfile(0);
            const std::string at = "gel " + std::to_string(g) + ", lane " + std::to_string(l + 1);
            // The profile sums the lane's columns; rounding to whole counts
            // is noise too.
            const double columns = 2 * lane->GetLaneRegion().GetWidth() + 1;
            const double sigma = std::sqrt(noises[g] * noises[g] + 1.0 / 12) * std::sqrt(columns);
            const std::vector<double>& work = p.GetWorkData().Y();
            const std::vector<double>& base = p.GetBaseData().Y();
            ASSERT_EQ(base.size(), work.size()) << at;
            double worst = 0, worstPair = 0;
            size_t where = 0, wherePair = 0;
            for (size_t k = 0; k < work.size(); ++k) {
                if (base[k] - work[k] > worst) worst = base[k] - work[k], where = k;
                const double pair = k + 1 < work.size()
                                        ? std::min(base[k] - work[k], base[k + 1] - work[k + 1])
                                        : 0.0;
                if (pair > worstPair) worstPair = pair, wherePair = k;
            }
            EXPECT_LE(worstPair, 5 * sigma) << at << ": the line above samples " << wherePair;
            EXPECT_LE(worst, 8 * sigma) << at << ": the line above sample " << where;
            above += worstPair > 5 * sigma || worst > 8 * sigma;
            for (const Peak& b : p.GetPeakList())
                EXPECT_GT(b.GetIntegralMinusBkg(), 0) << at << ", band at " << b.GetStart();
        }
    }
    EXPECT_EQ(above, 0) << "lanes whose baseline lies above their samples";
}

} // namespace VEXA_UNITY_ID
} // namespace
