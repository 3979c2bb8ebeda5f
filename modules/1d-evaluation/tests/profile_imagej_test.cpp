// Lane profiles and band areas against ImageJ on the same TIFF files, as a
// user would check them: a straight lane's profile is ImageJ's profile of
// the lane's rectangle (the means across it, times its width), and a
// band's area above a fixed baseline is ImageJ's raw integrated density of
// the band's rectangle less the baseline over its samples, for 8- and
// 16-bit gels and lanes along either axis.
#include "data1d/baseline/base_line.h"
#include "data1d/lane/line_lane.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "modules/1d-evaluation/img_profile_calculator.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "testing/imagej.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using P = SV::T_POINT<int32_t>;

// argv: the image, then per lane "v x y0 y1 w" (vertical, x from x - w to
// x + w) or "h y x0 x1 w", then per band "b lane first last": prints each
// lane's profile (the rectangle's means, times its width) and each band's
// raw integrated density over the lane's width.
const char* const kMacro = R"(
args = split(getArgument(), "\n");
open(args[0]);
lanes = newArray(0);
for (k = 1; k < args.length; k++) {
    f = split(args[k], " ");
    if (f[0] == "v") {
        x = parseInt(f[1]); y0 = parseInt(f[2]); y1 = parseInt(f[3]); w = parseInt(f[4]);
        makeRectangle(x - w, y0, 2 * w + 1, y1 - y0 + 1);
        setKeyDown("alt");
        p = getProfile();
        setKeyDown("none");
        s = "";
        for (i = 0; i < p.length; i++) s = s + " " + d2s(p[i] * (2 * w + 1), 9);
        print("ij profile" + s);
    }
    if (f[0] == "h") {
        y = parseInt(f[1]); x0 = parseInt(f[2]); x1 = parseInt(f[3]); w = parseInt(f[4]);
        makeRectangle(x0, y - w, x1 - x0 + 1, 2 * w + 1);
        p = getProfile();
        s = "";
        for (i = 0; i < p.length; i++) s = s + " " + d2s(p[i] * (2 * w + 1), 9);
        print("ij profile" + s);
    }
    if (f[0] == "b") {
        makeRectangle(parseInt(f[1]), parseInt(f[2]), parseInt(f[3]), parseInt(f[4]));
        List.setMeasurements;
        print("ij band " + d2s(List.getValue("RawIntDen"), 3));
    }
}
)";

struct Lane
{
    bool vertical;
    int32_t at, from, to, half;
    // Bands as sample ranges along the lane.
    std::vector<std::pair<int32_t, int32_t>> bands;
};

class ProfileImageJ : public ::testing::Test
{
protected:
    ProfileImageJ() { moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n"); }
    ~ProfileImageJ() override { moduletest::TerminateFormats(); }

    static std::shared_ptr<LineLane> MakeLane(const Lane& l)
    {
        const P a = l.vertical ? P(l.at, l.from) : P(l.from, l.at);
        const P b = l.vertical ? P(l.at, l.to) : P(l.to, l.at);
        LineLaneRegion region(a, b, l.half, 0, l.vertical ? LANE_VERTICAL : LANE_HORIZONTAL);
        (void)region.InitLength(nullptr);
        return std::make_shared<LineLane>(region, "", 1);
    }

    TempDir dir;
};

TEST_F(ProfileImageJ, StraightLaneProfilesAndFixedBaselineBandAreasEqualImageJs)
{
    if (!VexaTest::HaveImageJ()) GTEST_SKIP() << "no ImageJ (imagej, default-jre, xvfb)";
    const std::vector<d1test::Band> gel = d1test::StandardGel();
    const std::vector<Lane> lanes = {
        {true, 30, 10, 190, 4, {{30, 50}, {100, 125}}},
        {true, 60, 5, 195, 3, {{60, 90}, {130, 160}}},
        {false, 120, 2, 117, 2, {{20, 40}, {80, 100}}},
    };
    for (int bits : {8, 16}) {
        const double scale = bits == 8 ? 255.0 / 31000.0 : 1.0;
        const std::string tiff = dir / ("gel" + std::to_string(bits) + ".tif");
        ASSERT_TRUE(imagetest::WriteGreyTiff(tiff, 120, 200, bits, [&](int x, int y) {
            return int(std::lround(d1test::GelLevel(gel, 300.0, x, y) * scale));
        }));
        std::vector<std::string> args = {tiff};
        for (const Lane& l : lanes) {
            args.push_back(std::string(l.vertical ? "v " : "h ") + std::to_string(l.at) + " " +
                           std::to_string(l.from) + " " + std::to_string(l.to) + " " +
                           std::to_string(l.half));
        }
        for (const Lane& l : lanes)
            for (const auto& [first, last] : l.bands) {
                // The band's rectangle: the lane's width across, its samples along.
                const int32_t across = l.at - l.half, along = l.from + first;
                const int32_t width = 2 * l.half + 1, length = last - first + 1;
                args.push_back("b " + std::to_string(l.vertical ? across : along) + " " +
                               std::to_string(l.vertical ? along : across) + " " +
                               std::to_string(l.vertical ? width : length) + " " +
                               std::to_string(l.vertical ? length : width));
            }
        const VexaTest::ProgramResult r = VexaTest::RunImageJ(dir.Path(), kMacro, args);
        ASSERT_TRUE(r.Succeeded()) << r;
        const std::vector<std::string> profiles =
            VexaTest::LinesStartingWith(r.output, "ij profile");
        const std::vector<std::string> areas = VexaTest::LinesStartingWith(r.output, "ij band ");
        ASSERT_EQ(profiles.size(), lanes.size()) << r.output;

        d1test::ImageFile image(tiff, false);
        ASSERT_EQ(image.error, XERR_NONE);
        size_t band = 0;
        for (size_t k = 0; k < lanes.size(); ++k) {
            const Lane& l = lanes[k];
            const auto lane = MakeLane(l);
            GetImageProfileDataCalculator calculator(lane, 0, 0, 0, image.image,
                                                     image.image.GetOutput());
            ASSERT_EQ(calculator.Calculate(), XERR_NONE);
            ImgProfile& profile = *lane->GetImgProfile(0);
            const std::vector<double> ours = profile.GetRawData().Y();
            std::istringstream in(profiles[k]);
            std::vector<double> theirs;
            for (double v; in >> v;)
                theirs.push_back(v);
            const std::string what =
                "lane " + std::to_string(k) + ", " + std::to_string(bits) + " bits";
            ASSERT_EQ(ours.size(), theirs.size()) << what;
            for (size_t i = 0; i < ours.size(); ++i)
                EXPECT_NEAR(ours[i], theirs[i], 1e-6 + 1e-10 * std::fabs(theirs[i]))
                    << what << ", sample " << i;

            // Bands above a fixed baseline, a level below the whole profile.
            const double n = double(ours.size() - 1);
            const double baseline = std::floor(0.8 * *std::min_element(ours.begin(), ours.end()));
            ASSERT_TRUE(profile.SetBaseLine(
                BaseLine(DPoint(0, baseline), DPoint(n, baseline), 0, lane->GetId())));
            profile.BuildBase();
            for (const auto& [first, last] : l.bands)
                (void)profile.AddPeak(Peak(first, last, (first + last) / 2), ADD_OVERLAP);
            ASSERT_EQ(size_t(profile.GetPeakCount()), l.bands.size()) << what;
            for (size_t i = 0; i < l.bands.size(); ++i, ++band) {
                ASSERT_LT(band, areas.size()) << r.output;
                const Peak& peak = profile.GetPeakList().GetPeakAt(PeakIndex(i));
                const double samples = double(l.bands[i].second - l.bands[i].first + 1);
                const double expected = std::stod(areas[band]) - baseline * samples;
                EXPECT_NEAR(peak.GetIntegralMinusBkg(), expected,
                            1e-3 + 1e-10 * std::fabs(expected))
                    << what << ", band " << i;
                EXPECT_GT(expected, 0) << what << ", band " << i << " stands above the baseline";
            }
        }
        EXPECT_EQ(band, areas.size());
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
