// The array benchmarks measure the set-ups their names and goals say: a
// full evaluation with the ring background has ring pixels (the ring of a
// full evaluation, 1 pixel out and 4 wide, about 292 pixels around a spot
// of diameter 20 at a pitch of 25), the local backgrounds measure pixels,
// the background-spot modes have their background spots, the grids have
// the spots and value channels their benchmarks are named for, and the
// calculated grids of the file benchmarks (the pattern grid and the
// quantification's layout) hold calculated spots only.
#include "bench/array_setups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

TEST(BenchSetUpTest, QuantificationGridsHoldTheSpotsTheirNamesSay)
{
    struct Case
    {
        int64_t spots;
        short channels;
    };
    for (const Case c : {Case{30000, 1}, Case{30000, 2}, Case{15000, 1}}) {
        auto grid = VexaBench::QuantifyGrid(c.spots, c.channels);
        EXPECT_EQ(VexaBench::SpotCount(*grid), c.spots);
        EXPECT_EQ(VexaBench::ValueChannels(*grid), c.channels);
        EXPECT_EQ(VexaBench::SpotDiameter(*grid), 20);
    }
}

TEST(BenchSetUpTest, BackgroundsMeasureThePixelsTheirModesSay)
{
    struct Case
    {
        const char* bench;
        short mode;
        double lowest, highest; // background pixels a spot
    };
    // A ring of radii 10.5 and 14.5 holds pi (14.5^2 - 10.5^2) = 314 pixels;
    // the neighbours' inflated spots just touch it at the pitch of 25. A
    // block of 250 x 250 pixels holds 625 a spot.
    const Case cases[] = {
        {"full/single, full/multi2, localbkg/mode5", 5, 280, 314},
        {"localbkg/mode4", 4, 200, 625},
        {"background/mode7", 7, 1, 625},
        {"background/mode2", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bench);
        // One row of the benchmarks' blocks: the measure walks every spot's
        // area, which takes long here at the full size.
        auto grid = VexaBench::QuantifyGrid(1000);
        const BackgroundParameter p = VexaBench::LocalBackground(*grid, c.mode);
        EXPECT_EQ(p.GetMode(), c.mode);
        const double pixels = VexaBench::BackgroundPixelsPerSpot(*grid, p);
        EXPECT_GE(pixels, c.lowest);
        EXPECT_LE(pixels, c.highest);
        const std::string label = VexaBench::SetUp().Grid(*grid).Background(*grid, p).Text();
        EXPECT_NE(label.find("1000 spots"), std::string::npos) << label;
        if (c.mode == 5) {
            EXPECT_NE(label.find("ring px a spot"), std::string::npos) << label;
        }
        // Every block's first spot is a background spot.
        if (c.mode == 2) {
            EXPECT_NE(label.find("10 background spots"), std::string::npos) << label;
        }
    }
}

TEST(BenchSetUpTest, RingOfNoWidthHoldsNoPixels)
{
    // What a mode-5 evaluation measures without its ring set: nothing.
    auto grid = VexaBench::QuantifyGrid(1000);
    BackgroundParameter p = grid->GetBackgroundParameter();
    p.SetMode(BackgroundParameter::Mode(5));
    EXPECT_EQ(VexaBench::BackgroundPixelsPerSpot(*grid, p), 0.0);
}

TEST(BenchSetUpTest, TableAndFileGridsHoldTheirSpots)
{
    auto table = VexaBench::ResultTableGrid();
    EXPECT_EQ(VexaBench::SpotCount(*table), 60000);

    GridData marked;
    VexaBench::MarkedFilterGrid(marked);
    EXPECT_EQ(VexaBench::SpotCount(marked), 60000);
    EXPECT_EQ(marked.CountDotsWithProperty(&GridDot::IsSelected), 20000);
    EXPECT_EQ(marked.CountDotsWithProperty(&GridDot::IsBkg), 12000);
    EXPECT_EQ(marked.CountDotsWithProperty(&GridDot::IsRef), 8572);

    auto calculated = VexaBench::CalculatedGrid();
    EXPECT_EQ(VexaBench::SpotCount(*calculated), 60000);
    EXPECT_EQ(VexaBench::ValueChannels(*calculated), 2);
    EXPECT_EQ(calculated->CountDotsWithProperty(&GridDot::IsCalculated), 60000);
    EXPECT_GT(calculated->GetFeatureList()->GetCount(), 0);

    auto quantified = VexaBench::CalculatedQuantifyGrid();
    EXPECT_EQ(VexaBench::SpotCount(*quantified), 60000);
    EXPECT_EQ(VexaBench::ValueChannels(*quantified), 2);
    EXPECT_EQ(VexaBench::SpotDiameter(*quantified), 20);
    EXPECT_EQ(quantified->CountDotsWithProperty(&GridDot::IsCalculated), 60000);
}

} // namespace VEXA_UNITY_ID
} // namespace
