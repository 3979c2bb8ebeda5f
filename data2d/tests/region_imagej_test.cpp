// Region measurements against ImageJ on the same pixels, as a user would
// check them: a rectangle region's area, mean, minimum, maximum and
// standard deviation are ImageJ's Measure values of the rectangle that
// holds the region's pixels, on a synthetic image of spots on a noisy
// background (16 bits, read by ImageJ as raw little-endian words).
#include "data2d/tests/region_test_util.h"
#include "testing/imagej.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontest;

// argv: the raw image, its width and height, then one rectangle a line
// ("x y w h"): prints "ij area mean min max sd" for each.
const char* const kMacro = R"(
args = split(getArgument(), "\n");
run("Raw...", "open=[" + args[0] + "] image=[16-bit Unsigned] width=" + args[1] +
    " height=" + args[2] + " number=1 little-endian");
for (k = 3; k < args.length; k++) {
    f = split(args[k], " ");
    makeRectangle(parseInt(f[0]), parseInt(f[1]), parseInt(f[2]), parseInt(f[3]));
    List.setMeasurements;
    print("ij " + d2s(List.getValue("Area"), 0) + " " + d2s(List.getValue("Mean"), 9) + " " +
          d2s(List.getValue("Min"), 0) + " " + d2s(List.getValue("Max"), 0) + " " +
          d2s(List.getValue("StdDev"), 9));
}
)";

class RegionImageJ : public RegionRawTest
{
};

TEST_F(RegionImageJ, RectangleMeasurementsEqualImageJsMeasure)
{
    if (!VexaTest::HaveImageJ()) GTEST_SKIP() << "no ImageJ (imagej, default-jre, xvfb)";
    // Spots of several heights and widths on a sloping, noisy background.
    GreyValues g = RandomImage(160, 120, 29);
    for (int32_t y = 0; y < g.h; ++y)
        for (int32_t x = 0; x < g.w; ++x) {
            double v = 1000 + 8 * x + 3 * y + (g.at(x, y) % 200);
            for (const auto& [cx, cy, s, h] : std::vector<std::array<double, 4>>{
                     {40, 30, 5, 20000}, {110, 40, 8, 35000}, {70, 90, 3, 50000}})
                v += h * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * s * s));
            g.at(x, y) = uint16_t(std::min(65535.0, std::round(v)));
        }
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    for (int32_t level : {0, 1000, 65535})
        ASSERT_EQ(raw->GetLevelActivity(level), double(level)) << "activities are the levels";
    const std::string file = m_dir / "spots.u2";
    WriteBytes(file, std::string(reinterpret_cast<const char*>(g.v.data()), g.v.size() * 2));

    const LRect rects[] = {LRect(30, 20, 50, 40), LRect(95, 25, 125, 55), LRect(66, 86, 74, 94),
                           LRect(0, 0, 159, 119), LRect(5, 100, 25, 115), LRect(140, 3, 141, 4)};
    std::vector<std::string> args = {file, std::to_string(g.w), std::to_string(g.h)};
    std::vector<std::shared_ptr<RectangleOverlay>> regions;
    for (const LRect& r : rects) {
        auto region = std::make_shared<RectangleOverlay>(false);
        Place(*region, r);
        ImageLineList runs;
        region->BuildLineList(runs);
        ASSERT_GT(runs.GetCount(), 0);
        // ImageJ's rectangle: the one the region's runs fill.
        const LRect box = runs.CalcBoundRectangle();
        ASSERT_EQ(runs.GetArea(), (box.Right() - box.Left() + 1) * (box.Bottom() - box.Top() + 1))
            << "the region's pixels are a rectangle";
        args.push_back(std::to_string(box.Left()) + " " + std::to_string(box.Top()) + " " +
                       std::to_string(box.Right() - box.Left() + 1) + " " +
                       std::to_string(box.Bottom() - box.Top() + 1));
        region->Integrate(*raw);
        regions.push_back(region);
    }
    const VexaTest::ProgramResult r = VexaTest::RunImageJ(m_dir.Path(), kMacro, args);
    ASSERT_TRUE(r.Succeeded()) << r;
    const std::vector<std::string> lines = VexaTest::LinesStartingWith(r.output, "ij ");
    ASSERT_EQ(lines.size(), regions.size()) << r.output;
    for (size_t i = 0; i < regions.size(); ++i) {
        std::istringstream in(lines[i]);
        double area = 0, mean = 0, min = 0, max = 0, sd = 0;
        ASSERT_TRUE(in >> area >> mean >> min >> max >> sd) << lines[i];
        const RectangleOverlay& region = *regions[i];
        const std::string what = "rectangle " + std::to_string(i);
        EXPECT_EQ(region.GetArea(), area) << what;
        EXPECT_NEAR(region.GetIntegral() / region.GetArea(), mean, 1e-8 + 1e-12 * mean) << what;
        EXPECT_EQ(region.GetMinActivity(), min) << what;
        EXPECT_EQ(region.GetMaxActivity(), max) << what;
        EXPECT_NEAR(region.GetDeviation(), sd, 1e-8 + 1e-10 * sd) << what;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
