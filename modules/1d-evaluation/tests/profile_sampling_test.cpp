// Profiles sampled from grey images along lanes, against outside readers of
// the same TIFF files: straight vertical and horizontal lanes equal numpy's
// row and column sums exactly; oblique and bent lanes agree with skimage's
// profile_line summed across the lane; 8- and 16-bit images, held in memory
// and read through the line cache. Also the channel offset, the progress
// display of cached images, the sample count and what the profile loses.
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "modules/1d-evaluation/img_profile_calculator.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"

#include "base/progress.h"
#include "bench/d1_sampling_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using d1test::S;
using P = SV::T_POINT<int32_t>;

class Sampling : public ::testing::Test
{
protected:
    Sampling() { moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n"); }
    ~Sampling() override { moduletest::TerminateFormats(); }

    std::string Tiff(const std::string& name, int w, int h, int bits,
                     const std::function<int(int, int)>& level)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, uint32_t(w), uint32_t(h), bits, level));
        return file;
    }

    // A straight or poly-line lane through the nodes.
    static std::shared_ptr<LineLane> MakeLane(const std::vector<P>& nodes, double half, short type)
    {
        LineLaneRegion region(nodes.front(), nodes.back(), half, 0, type);
        for (size_t i = 1; i + 1 < nodes.size(); ++i)
            region.AddPoint(nodes[i], unsigned(i));
        (void)region.InitLength(nullptr);
        return std::make_shared<LineLane>(region, "", 1);
    }

    // The lane's channel-0 samples after sampling the image.
    static std::vector<double> Sample(const std::shared_ptr<LineLane>& lane,
                                      const GrayScaleImage& image, int dx = 0, int dy = 0)
    {
        GetImageProfileDataCalculator calculator(lane, 0, dx, dy, image, image.GetOutput());
        EXPECT_EQ(calculator.Calculate(), XERR_NONE);
        return lane->GetImgProfile(0)->GetRawData().Y();
    }

    // Channel 0 of the lanes sampled in one pass.
    static XERROR SampleTogether(const std::vector<std::shared_ptr<LineLane>>& lanes,
                                 const GrayScaleImage& image, int dx = 0, int dy = 0)
    {
        const std::vector<std::shared_ptr<Lane>> all(lanes.begin(), lanes.end());
        return GetImageProfileDataCalculator::CalculateLanes(all, 0, dx, dy, image,
                                                             image.GetOutput());
    }

    // The reference of each lane, one vector per lane.
    std::vector<std::vector<double>> Reference(const std::string& tiff, const std::string& lanes)
    {
        const VexaTest::ProgramResult r = VexaTest::RunProgram(
            {"/usr/bin/python3",
             VexaTest::SourceDir() + "/modules/1d-evaluation/tests/data/profile_reference.py", tiff,
             lanes});
        EXPECT_TRUE(r.Succeeded()) << r;
        std::vector<std::vector<double>> out;
        std::istringstream lines(r.output);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream values(line);
            std::vector<double> v;
            double x;
            while (values >> x)
                v.push_back(x);
            out.push_back(v);
        }
        return out;
    }

    TempDir dir;
};

// Levels without structure, so that a row or column off by one shows.
int Scatter(int x, int y, int bits)
{
    const int v = (x * 7919 + y * 104729 + (x * y) % 977) & 0xFFFF;
    return bits == 8 ? v & 0xFF : v;
}

TEST_F(Sampling, StraightLanesEqualNumpyRowAndColumnSums)
{
    for (int bits : {8, 16}) {
        const std::string tiff = Tiff("scatter" + std::to_string(bits) + ".tif", 90, 80, bits,
                                      [bits](int x, int y) { return Scatter(x, y, bits); });
        const auto reference =
            Reference(tiff, R"([{"kind": "column", "nodes": [[20, 5], [20, 70]], "half": 3},)"
                            R"( {"kind": "row", "nodes": [[4, 30], [60, 30]], "half": 2}])");
        ASSERT_EQ(reference.size(), 2u);
        for (bool cached : {false, true}) {
            d1test::ImageFile image(tiff, cached);
            ASSERT_EQ(image.error, XERR_NONE);
            ASSERT_EQ(image.image.GetImageRawData()->IsInMemory(), !cached);
            const auto vertical = MakeLane({P(20, 5), P(20, 70)}, 3, LANE_VERTICAL);
            const auto horizontal = MakeLane({P(4, 30), P(60, 30)}, 2, LANE_HORIZONTAL);
            const std::string what =
                std::to_string(bits) + " bits, " + (cached ? "cached" : "in memory");
            EXPECT_EQ(Sample(vertical, image.image), reference[0]) << what;
            EXPECT_EQ(Sample(horizontal, image.image), reference[1]) << what;
            // Sampled together in one pass over the lines: the same sums.
            const auto vertical2 = MakeLane({P(20, 5), P(20, 70)}, 3, LANE_VERTICAL);
            const auto horizontal2 = MakeLane({P(4, 30), P(60, 30)}, 2, LANE_HORIZONTAL);
            EXPECT_EQ(SampleTogether({vertical2, horizontal2}, image.image), XERR_NONE);
            EXPECT_EQ(vertical2->GetImgProfile(0)->GetRawData().Y(), reference[0]) << what;
            EXPECT_EQ(horizontal2->GetImgProfile(0)->GetRawData().Y(), reference[1]) << what;
        }
    }
}

TEST_F(Sampling, ObliqueAndBentLanesAgreeWithSkimageProfiles)
{
    // A gel of smooth bands. The image library sums pixel walks across the
    // lane at every pixel step along it and resamples them; skimage
    // interpolates bilinearly on lines at unit spacing. Stated tolerance:
    // each sample lies within the reference's values one sample before and
    // after, widened by 5 % of the profile's height, and the totals meet
    // within 1 %.
    const std::vector<d1test::Band> bands = d1test::StandardGel();
    for (int bits : {8, 16}) {
        const double scale = bits == 8 ? 255.0 / 31000.0 : 1.0;
        const std::string tiff =
            Tiff("gel" + std::to_string(bits) + ".tif", 120, 200, bits, [&](int x, int y) {
                return int(std::lround(d1test::GelLevel(bands, 300.0, x, y) * scale));
            });
        struct Lane
        {
            std::vector<P> nodes;
            double half;
        };
        const Lane lanes[] = {
            {{P(22, 15), P(40, 185)}, 4},
            {{P(25, 10), P(33, 100), P(85, 190)}, 3},
            {{P(10, 20), P(110, 60)}, 5},
        };
        std::string json = "[";
        for (const Lane& l : lanes) {
            json += json.size() > 1 ? ", " : "";
            json +=
                R"({"kind": "line", "half": )" + std::to_string(int(l.half)) + R"(, "nodes": [)";
            for (size_t i = 0; i < l.nodes.size(); ++i)
                json += (i ? ", [" : "[") + std::to_string(l.nodes[i].X()) + ", " +
                        std::to_string(l.nodes[i].Y()) + "]";
            json += "]}";
        }
        json += "]";
        const auto reference = Reference(tiff, json);
        ASSERT_EQ(reference.size(), std::size(lanes));
        for (bool cached : {false, true}) {
            d1test::ImageFile image(tiff, cached);
            ASSERT_EQ(image.error, XERR_NONE);
            for (size_t k = 0; k < std::size(lanes); ++k) {
                const auto lane = MakeLane(lanes[k].nodes, lanes[k].half, LANE_POLYGON);
                const std::vector<double> ours = Sample(lane, image.image);
                const std::vector<double>& ref = reference[k];
                ASSERT_EQ(ours.size(), ref.size()) << "lane " << k;
                double top = 0, sumOurs = 0, sumRef = 0, worst = 0;
                for (size_t i = 0; i < ref.size(); ++i) {
                    top = std::max(top, ref[i]);
                    sumOurs += ours[i];
                    sumRef += ref[i];
                }
                for (size_t i = 0; i < ref.size(); ++i) {
                    const size_t a = i > 0 ? i - 1 : 0, b = std::min(i + 1, ref.size() - 1);
                    const double lo = std::min({ref[a], ref[i], ref[b]});
                    const double hi = std::max({ref[a], ref[i], ref[b]});
                    worst = std::max(worst, std::max({0.0, lo - ours[i], ours[i] - hi}) / top);
                }
                const std::string what = "lane " + std::to_string(k) + ", " + std::to_string(bits) +
                                         " bits" + (cached ? ", cached" : "");
                EXPECT_LT(worst, 0.05) << what;
                EXPECT_NEAR(sumOurs / sumRef, 1.0, 0.01) << what;
            }
        }
    }
}

TEST_F(Sampling, LanesSampledTogetherEqualEachLaneSampledAlone)
{
    // Straight lanes down, up and across the image, oblique and bent ones,
    // lanes that cross one another, share lines and reach out of the image,
    // a lane of one node: every sample of the pass over the lines equals the
    // lane's own walk, bit for bit, with whole-number activities (summed as
    // levels) and with a table of fractions (summed as activities).
    struct LaneCase
    {
        std::vector<P> nodes;
        double half;
        short type;
    };
    const LaneCase lanes[] = {
        {{P(20, 5), P(20, 150)}, 3, LANE_VERTICAL},
        {{P(21, 150), P(21, 5)}, 4, LANE_VERTICAL},
        {{P(3, 40), P(3, 120)}, 6, LANE_VERTICAL},
        {{P(115, -20), P(115, 190)}, 5, LANE_VERTICAL},
        {{P(4, 30), P(100, 30)}, 2, LANE_HORIZONTAL},
        {{P(22, 15), P(40, 155)}, 4, LANE_POLYGON},
        {{P(25, 10), P(33, 100), P(85, 150)}, 3, LANE_POLYGON},
        {{P(60, 5), P(50, 60), P(90, 70), P(70, 158)}, 2, LANE_POLYGON},
        {{P(10, 20), P(110, 60)}, 5, LANE_POLYGON},
        {{P(-10, -10), P(130, 170)}, 7, LANE_POLYGON},
        {{P(40, 40)}, 2, LANE_POLYGON},
    };
    for (int bits : {8, 16}) {
        const std::string tiff = Tiff("together" + std::to_string(bits) + ".tif", 120, 160, bits,
                                      [bits](int x, int y) { return Scatter(x, y, bits); });
        for (bool cached : {false, true})
            for (bool fractions : {false, true})
                for (const P offset : {P(0, 0), P(3, -2)}) {
                    d1test::ImageFile image(tiff, cached);
                    ASSERT_EQ(image.error, XERR_NONE);
                    if (fractions) {
                        ASSERT_TRUE(image.image.SetDataInterpretation(0));
                    }
                    std::vector<std::shared_ptr<LineLane>> alone, together;
                    for (const LaneCase& l : lanes) {
                        alone.push_back(MakeLane(l.nodes, l.half, l.type));
                        together.push_back(MakeLane(l.nodes, l.half, l.type));
                    }
                    ASSERT_EQ(SampleTogether(together, image.image, offset.X(), offset.Y()),
                              XERR_NONE);
                    for (size_t k = 0; k < alone.size(); ++k) {
                        const std::string what =
                            "lane " + std::to_string(k) + ", " + std::to_string(bits) + " bits" +
                            (cached ? ", cached" : "") + (fractions ? ", fractions" : "") +
                            (offset.X() ? ", offset" : "");
                        const std::vector<double> own =
                            Sample(alone[k], image.image, offset.X(), offset.Y());
                        EXPECT_EQ(together[k]->GetImgProfile(0)->GetRawData().Y(), own) << what;
                        EXPECT_EQ(together[k]->GetLaneRegion().GetMaxPixelValue(),
                                  alone[k]->GetLaneRegion().GetMaxPixelValue())
                            << what;
                    }
                }
    }
}

TEST_F(Sampling, TheSamplingBenchmarksKernelsDoWhatTheirNamesSay)
{
    // The sampling benchmark's set-up (bench/d1_sampling_setup.h) on a small
    // image: its lanes cover w columns each side by side; lane by lane and
    // together they build every lane's profile (raw, work, view and
    // smoothed stages of one sample per line, the total band their sum),
    // each sample the sum of the lane's columns on its line; the pass alone
    // fills its arrays with the same sums and builds no profile.
    D1Sampling::Setup setup;
    setup.height = 120;
    setup.lanes = 5;
    const std::string tiff = Tiff("bench.tif", setup.Width(), setup.height, 16,
                                  [](int x, int y) { return Scatter(x, y, 16); });
    std::vector<std::vector<double>> sums(size_t(setup.lanes),
                                          std::vector<double>(size_t(setup.height)));
    for (int32_t k = 0; k < setup.lanes; ++k)
        for (int32_t y = 0; y < setup.height; ++y)
            for (int32_t x = setup.First(k); x < setup.First(k) + setup.laneWidth; ++x)
                sums[size_t(k)][size_t(y)] += Scatter(x, y, 16);
    for (bool cached : {false, true}) {
        d1test::ImageFile image(tiff, cached);
        ASSERT_EQ(image.error, XERR_NONE);
        const XOutput output = D1Sampling::OutputOf(image.image);
        for (int kernel = 0; kernel < 3; ++kernel) {
            const auto lanes = D1Sampling::Lanes(setup);
            ASSERT_EQ(lanes.size(), size_t(setup.lanes));
            std::vector<std::vector<double>> got;
            if (kernel == 2) {
                D1Sampling::Pass pass(lanes);
                ASSERT_TRUE(pass.Run(*image.image.GetImageRawData()));
                got = pass.values;
                EXPECT_EQ(D1Sampling::Built(lanes, image.image).rfind("0 profiles built", 0), 0u);
            } else {
                ASSERT_EQ(kernel == 0 ? D1Sampling::SampleEach(lanes, image.image, output)
                                      : D1Sampling::SampleTogether(lanes, image.image, output),
                          XERR_NONE);
                for (const auto& lane : lanes) {
                    const ImgProfile& p = *lane->GetImgProfile(0);
                    ASSERT_EQ(p.GetRawData().GetCount(), size_t(setup.height));
                    EXPECT_TRUE(p.GetWorkData().SharesSamples(p.GetRawData()));
                    EXPECT_TRUE(p.GetViewData().SharesSamples(p.GetRawData()));
                    EXPECT_TRUE(p.GetSmoothData().SharesSamples(p.GetRawData()));
                    double total = 0;
                    for (double v : p.GetRawData().Y())
                        total += v;
                    EXPECT_EQ(p.PeakAt(PEAK_TOTAL)->GetIntegral(), total);
                    got.push_back(p.GetRawData().Y());
                }
                EXPECT_EQ(D1Sampling::Built(lanes, image.image),
                          "5 profiles built of 120 samples, image 240x120 " +
                              std::string(cached ? "behind the line cache" : "in memory"));
            }
            EXPECT_EQ(got, sums) << "kernel " << kernel << (cached ? ", cached" : "");
        }
    }
}

TEST_F(Sampling, AChannelOffsetMovesTheSamplesNotTheLane)
{
    // Offset (3, -2): the lane is read 3 pixels right of and 2 above where it
    // is drawn, and its own nodes stay.
    const std::string tiff =
        Tiff("offset.tif", 60, 60, 16, [](int x, int y) { return Scatter(x, y, 16); });
    d1test::ImageFile image(tiff, false);
    ASSERT_EQ(image.error, XERR_NONE);
    const auto drawn = MakeLane({P(20, 10), P(20, 50)}, 2, LANE_VERTICAL);
    const auto moved = MakeLane({P(23, 8), P(23, 48)}, 2, LANE_VERTICAL);
    EXPECT_EQ(Sample(drawn, image.image, 3, -2), Sample(moved, image.image));
    EXPECT_EQ(drawn->GetLineLaneRegion().Pt(0), P(20, 10));
    EXPECT_EQ(drawn->GetLineLaneRegion().Pt(1), P(20, 50));
}

TEST_F(Sampling, CrossLinesWhollyOutsideTheImageGiveZero)
{
    const std::string tiff = Tiff("edge.tif", 40, 40, 16, [](int, int) { return 100; });
    d1test::ImageFile image(tiff, false);
    // Rows 30 to 49 of a vertical lane: the last ten lie below the image.
    const auto lane = MakeLane({P(10, 30), P(10, 49)}, 1, LANE_VERTICAL);
    const std::vector<double> v = Sample(lane, image.image);
    ASSERT_EQ(v.size(), 20u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(v[i], 300.0) << i;
    for (size_t i = 10; i < 20; ++i)
        EXPECT_EQ(v[i], 0.0) << i;
}

TEST_F(Sampling, OneSamplePerPixelOfLaneLengthRoundedUpByAHalf)
{
    // (10, 10) to (17, 12) is 7.28 pixels long: 8 samples, the last node at 7.
    const std::string tiff = Tiff("short.tif", 30, 30, 16, [](int, int) { return 10; });
    d1test::ImageFile image(tiff, false);
    const auto lane = MakeLane({P(10, 10), P(17, 12)}, 1, LANE_POLYGON);
    EXPECT_EQ(Sample(lane, image.image).size(), 8u);
    EXPECT_EQ(lane->GetLineLaneRegion().Pos(1), 7);
}

TEST_F(Sampling, TheProfileLosesItsBaselineAndBandsAndTheRegionKnowsItsMaximum)
{
    const std::string tiff = Tiff("band.tif", 40, 40, 16, [](int x, int) { return 50 + x; });
    d1test::ImageFile image(tiff, false);
    const auto lane = MakeLane({P(20, 2), P(20, 37)}, 2, LANE_VERTICAL);
    ImgProfile& profile = *lane->GetImgProfile(0);
    profile.SetData(std::vector<double>(36, 1.0));
    (void)profile.AddPeak(Peak(5, 10, 7), ADD_OVERLAP);
    ASSERT_TRUE(profile.SetBaseLine(BaseLine(DPoint(0, 0), DPoint(35, 0), 0, lane->GetId())));
    Sample(lane, image.image);
    EXPECT_EQ(profile.GetPeakCount(), 0);
    EXPECT_FALSE(profile.HasBaseNodes());
    const double top = image.image.GetImageRawData()->GetActivityLookUp().GetMaxValue();
    EXPECT_EQ(lane->GetLaneRegion().GetMaxPixelValue(), top);
    EXPECT_EQ(lane->GetLaneRegion().GetMaxValue(), 5 * top) << "(2 w + 1) times the largest level";
}

TEST_F(Sampling, NothingIsSampledForAChannelTheLaneHasNot)
{
    const std::string tiff = Tiff("none.tif", 20, 20, 16, [](int, int) { return 7; });
    d1test::ImageFile image(tiff, false);
    const auto lane = MakeLane({P(5, 2), P(5, 17)}, 1, LANE_VERTICAL);
    lane->GetImgProfile(0)->SetData(std::vector<double>(3, 9.0));
    GetImageProfileDataCalculator calculator(lane, 2, 0, 0, image.image, image.image.GetOutput());
    EXPECT_EQ(calculator.Calculate(), XERR_NOTPROCESSED);
    EXPECT_EQ(lane->GetImgProfile(0)->GetRawData().Y(), std::vector<double>(3, 9.0));
}

// Records the progress displays asked for (and shows none).
class ProgressLog : public ProgressFactory
{
public:
    explicit ProgressLog(std::vector<std::string>* texts) : m_texts(texts) {}
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned flags) override
    {
        m_texts->push_back(text.StdString() + " " + std::to_string(maximum) + " " +
                           std::to_string(flags));
        return nullptr;
    }

private:
    std::vector<std::string>* m_texts;
};

TEST_F(Sampling, OnlyACachedImageShowsProgress)
{
    const std::string tiff = Tiff("progress.tif", 50, 50, 16, [](int x, int y) { return x + y; });
    std::vector<std::string> texts;
    XProgress::SetFactory(new ProgressLog(&texts));
    for (bool cached : {false, true}) {
        d1test::ImageFile image(tiff, cached);
        Sample(MakeLane({P(10, 1), P(10, 48)}, 2, LANE_VERTICAL), image.image);
    }
    XProgress::SetFactory(nullptr);
    std::vector<std::string> profiles;
    for (const std::string& t : texts)
        if (t.rfind("Build profile", 0) == 0) profiles.push_back(t);
    EXPECT_EQ(profiles, std::vector<std::string>{"Build profile... 0 7"})
        << "one display, for the cached image";
}

} // namespace VEXA_UNITY_ID
} // namespace
