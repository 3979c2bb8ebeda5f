// The alignment of slide grids over several channels: the noise model of
// every channel, the positioning of the matrices, the fixed and the
// adapted segmentation, on synthetic slides from the seeded generator
// beside the tests (make_slide.py, numpy) with a known disc per spot; and
// the diameters in micrometres against the array's pixel size.

#include "array/grid/alignment_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/multi_image_align.h"
#include "array/tests/align_test_util.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "base/x_unit.h"
#include "image/display/multi_gray_scale_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace {
namespace VEXA_UNITY_ID {

using namespace gridtest;

struct Spot
{
    int32_t x, y, d;
};

class MultiAlign : public aligntest::AlignImageTest
{
protected:
    // A 2 x 2 frame of 4 x 4 spotting matrices, 20 px between dots, over
    // a 180 x 180 slide of the channels; every dot selected.
    std::unique_ptr<GridArray> Grid(short channels)
    {
        auto g = OneLevel(
            Fields(2, 2), [](short, short) { return Spotting(4, 4, 4); }, LRect(10, 10, 169, 169));
        g->SetChannels(channels);
        g->InitGrid(15);
        g->SelectAll();
        return g;
    }

    // The generator's slide under the grid as laid, loaded channel by
    // channel; the truth per dot in the order of the walk.
    std::vector<Spot> Slide(GridArray& grid, short channels, uint32_t seed,
                            MultiGrayScaleImage& slide)
    {
        const std::string dir = Path("slide" + std::to_string(seed));
        imagetest::RunCommand("mkdir -p '" + dir + "'");
        {
            std::ofstream layout(dir + "/layout.txt");
            layout << "180 180\n";
            const std::vector<GridDot*> dots = Dots(grid);
            for (size_t k = 0; k < dots.size(); ++k)
                layout << dots[k]->GetPosition().X() << ' ' << dots[k]->GetPosition().Y() << ' '
                       << k / 16 << '\n';
        }
        arraytest::RunScript("make_slide.py", std::to_string(seed) + " " +
                                                  std::to_string(channels) + " '" + dir +
                                                  "/layout.txt' '" + dir + "'");
        SV::TestSupport::EnsureApplication();
        for (short c = 0; c < channels; ++c) {
            std::ifstream raw(dir + "/channel" + std::to_string(c) + ".raw", std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(raw),
                                             std::istreambuf_iterator<char>()};
            EXPECT_EQ(bytes.size(), size_t(180 * 180 * 2));
            SmartImageFileAccess a =
                Image("s" + std::to_string(seed) + "c" + std::to_string(c) + ".raw",
                      Header(180, 180, 16), bytes);
            EXPECT_EQ(slide.LoadChannel(a, MultiGrayScaleImage::ChannelParameter(), false),
                      XERR_NONE);
        }
        std::vector<Spot> truth;
        std::ifstream in(dir + "/truth.txt");
        Spot s;
        while (in >> s.x >> s.y >> s.d)
            truth.push_back(s);
        return truth;
    }

    static SlideAlignmentParameter Adapted()
    {
        SlideAlignmentParameter p;
        p.SetSegmentation(2);
        p.SetSpotDiameter(9);
        p.SetMinDiameter(3);
        p.SetMaxDiameter(15);
        return p;
    }
};

TEST_F(MultiAlign, AdaptedSegmentationFindsEveryDisc)
{
    // Two and three channels: after positioning and the adapted
    // segmentation every spot's diameter is within 1 of its disc and the
    // centre of its circle within a pixel of the disc's; the noise model of
    // each channel is the generator's.
    for (short channels : {short(2), short(3)}) {
        SCOPED_TRACE(channels);
        MultiGrayScaleImage slide;
        auto grid = Grid(channels);
        const std::vector<Spot> truth = Slide(*grid, channels, 100 + uint32_t(channels), slide);
        ASSERT_EQ(truth.size(), size_t(64));
        MultiImageAlignCalculator align(slide, *grid, nullptr, Adapted());
        ASSERT_EQ(align.Calculate(), 1);
        EXPECT_TRUE(align.GetAlignmentParameter().GetSkipAligned()) << "after the second run";
        for (short c = 0; c < channels; ++c) {
            const GridArray::ChannelInfo& info = grid->GetChannelInfo(c);
            EXPECT_TRUE(info.GetFlags() & GridArray::ChannelInfo::NOISE_ESTIMATED);
            EXPECT_NEAR(info.GetNoise(1), 500 + 300 * c, 5) << "background level " << c;
            EXPECT_NEAR(info.GetNoise(2), 30, 3) << "background deviation " << c;
        }
        const std::vector<GridDot*> dots = Dots(*grid);
        ASSERT_EQ(dots.size(), truth.size());
        for (size_t k = 0; k < dots.size(); ++k) {
            const GridDot& d = *dots[k];
            // A circle of even diameter is centred on the corner above and
            // left of the dot's pixel.
            const double half = d.GetValues(0).GetDiameter() % 2 == 0 ? 0.5 : 0.0;
            const double off = std::hypot(d.GetPosition().X() - half - truth[k].x,
                                          d.GetPosition().Y() - half - truth[k].y);
            EXPECT_LE(off, 1.0) << "dot " << k << " at " << d.GetPosition().X() << ","
                                << d.GetPosition().Y();
            for (short c = 0; c < channels; ++c)
                EXPECT_LE(std::abs(d.GetValues(c).GetDiameter() - truth[k].d), 1)
                    << "dot " << k << " channel " << c;
            EXPECT_TRUE(d.IsAligned()) << k;
        }
    }
}

TEST_F(MultiAlign, FixedSegmentationAndTheChainsSwitches)
{
    // The fixed segmentation gives every dot the spot diameter; without
    // segmentation the positioning is followed by the adjustment and the
    // diameters stay; a channel already estimated keeps its model.
    auto grid = Grid(2);
    MultiGrayScaleImage slide;
    const std::vector<Spot> truth = Slide(*grid, 2, 7, slide);
    GridArray::ChannelInfo& known = grid->GetChannelInfo(1);
    known.SetFlags(GridArray::ChannelInfo::NOISE_ESTIMATED);
    known.SetNoise(1, 777);
    known.SetNoise(2, 33);
    SlideAlignmentParameter p = Adapted();
    p.SetSegmentation(1);
    MultiImageAlignCalculator fixed(slide, *grid, nullptr, p);
    ASSERT_EQ(fixed.Calculate(), 1);
    EXPECT_EQ(grid->GetChannelInfo(1).GetNoise(1), 777) << "not fitted again";
    EXPECT_NEAR(grid->GetChannelInfo(0).GetNoise(1), 500, 5);
    const std::vector<GridDot*> dots = Dots(*grid);
    int near = 0;
    for (size_t k = 0; k < dots.size(); ++k) {
        EXPECT_EQ(dots[k]->GetValues(0).GetDiameter(), 9) << k;
        EXPECT_EQ(dots[k]->GetValues(1).GetDiameter(), 9) << k;
        near += std::abs(dots[k]->GetPosition().X() - truth[k].x) <= 2 &&
                        std::abs(dots[k]->GetPosition().Y() - truth[k].y) <= 2
                    ? 1
                    : 0;
    }
    EXPECT_GE(near, 56) << "the matrices moved onto their spots as wholes";
    ASSERT_TRUE(fixed.GetEntry());
    EXPECT_EQ(Dots(*fixed.GetEntry()).size(), dots.size());

    // Positioning off, segmentation off: the chain estimates only.
    auto still = Grid(2);
    const LPoint laid = Dots(*still)[0]->GetPosition();
    p.SetDoSegmentation(false);
    p.SetLocalPositioning(false);
    ASSERT_EQ(MultiImageAlignCalculator(slide, *still, nullptr, p).Calculate(), 1);
    EXPECT_EQ(Dots(*still)[0]->GetPosition(), laid);
    EXPECT_TRUE(still->GetChannelInfo(0).GetFlags() & GridArray::ChannelInfo::NOISE_ESTIMATED);

    GridArray empty;
    EXPECT_EQ(MultiImageAlignCalculator(slide, empty, nullptr, p).Calculate(), 0);
}

TEST(SlideDiameters, MicrometresByThePixelSizeInItsUnit)
{
    // The pixel size is kept in millimetres whatever unit it is shown in
    // (as an image's resolution holds it), pixels too; no unit, angles and
    // the pixel unit's 1 x 1 (an image without a resolution) count as no
    // pixel size.
    struct Case
    {
        short unit;
        double size;
        int32_t um;
        short pixels;
    };
    for (const Case& c : {Case{XUNIT_UM, 0.01, 200, 20}, Case{XUNIT_MM, 0.01, 200, 20},
                          Case{XUNIT_CM, 0.01, 300, 30}, Case{XUNIT_INCH, 0.0254, 254, 10},
                          Case{XUNIT_UM, 0, 200, 200}, Case{XUNIT_PIXEL, 0.005, 200, 40},
                          Case{XUNIT_PIXEL, 1, 200, 200}, Case{XUNIT_PIXEL, 0, 200, 200},
                          Case{XUNIT_NONE, 5, 200, 200}, Case{XUNIT_DEGREE, 5, 200, 200},
                          Case{XUNIT_UM, 0.007, 50, 7}}) {
        GridArray grid;
        grid.SetResUnit(ResUnit(c.unit, c.size, c.size));
        EXPECT_EQ(SlideDiameterInPixels(grid, c.um), c.pixels) << c.unit << " " << c.size;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
