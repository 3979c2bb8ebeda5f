// The schematic panel's conversions and positions on their own: threshold
// numbers shown and entered (ratios as fold changes), the rows of the
// colour limits, their connectors, the limit a press picks and the rows a
// dragged limit may take, and the places and texts of fields and labels.
#include "array/display/elemental_color.h"
#include "modules/array-analysis/schematic_panels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace SchematicScale;
using SPoint = SV::T_POINT<short>;

TEST(SchematicScale, ThresholdsShownAndEntered)
{
    struct Case
    {
        double stored, factor;
        short operation;
        double shown;
    };
    const Case shown[] = {
        {12.5, 1, 0, 12.5},   {12.5, 1000, 0, 12500}, {0.5, 1, 0, 0.5},
        {0.5, 1, 4, -2},      {0.25, 1, 4, -4},       {2, 1, 4, 2},
        {1, 1, 4, 1},         {1e-12, 1, 4, -1000000}, {0, 1, 4, -1000000},
        {-3, 1, 0, -3},
    };
    for (const Case& c : shown)
        EXPECT_DOUBLE_EQ(ShownThreshold(c.stored, c.factor, c.operation), c.shown)
            << c.stored << " " << c.operation;

    struct Entered
    {
        double typed, factor;
        short operation;
        double stored;
    };
    const Entered entered[] = {
        // A fold change of -2 is the ratio 0.5; ratios are taken as typed.
        {-2, 1, 4, 0.5},
        {-4, 1, 4, 0.25},
        {-1, 1, 4, 1},
        {0.5, 1, 4, 0.5},
        {2, 1, 4, 2},
        // No ratio at all: 1, never a division by zero.
        {0, 1, 4, 1},
        {-0.5, 1, 4, 1},
        // Other values only lose the unit factor.
        {0.5, 1, 0, 0.5},
        {12500, 1000, 0, 12.5},
        {-3, 1, 0, -3},
        {7, 0, 0, 7},
    };
    for (const Entered& c : entered) {
        const double v = EnteredThreshold(c.typed, c.factor, c.operation);
        EXPECT_TRUE(std::isfinite(v)) << c.typed;
        EXPECT_DOUBLE_EQ(v, c.stored) << c.typed << " " << c.operation;
    }
    // Shown and entered again give the stored ratio back.
    for (double r : {0.5, 0.125, 2.0, 8.0})
        EXPECT_DOUBLE_EQ(EnteredThreshold(ShownThreshold(r, 1, 4), 1, 4), r);
}

TEST(SchematicScale, EvenlySpacedLimitsWithoutStatistics)
{
    const uint16_t colours[7] = {1, 2, 3, 4, 5, 6, 7};
    const double thresholds[7] = {1, 2, 3, 4, 5, 6, 7};
    const short h = 200;
    for (int n : {3, 5, 7}) {
        // Minimum above maximum: no statistic, the limits are spread evenly.
        ElementalDataColorInfo info(colours, n, 1e100, 0, 0, thresholds);
        ASSERT_FALSE(info.IsValid());
        const std::vector<short> rows = LimitRows(&info, h);
        ASSERT_EQ(rows.size(), size_t(n - 1));
        for (int i = 0; i + 1 < n; ++i)
            EXPECT_EQ(rows[size_t(i)], short(std::floor(1 + (n - 1 - i) * (h - 3.0) / n + 0.5)))
                << n << " " << i;
    }
    EXPECT_TRUE(LimitRows(nullptr, h).empty());
}

TEST(SchematicScale, LimitsOfAValidScaleSitAtTheirValues)
{
    const uint16_t colours[5] = {1, 2, 3, 4, 5};
    const double thresholds[5] = {20, 40, 60, 80, 100};
    const short h = 103; // 100 pixel steps from row 1 to row 101
    ElementalDataColorInfo data(colours, 5, 0, 100, 50, thresholds);
    EXPECT_EQ(LimitRows(&data, h), (std::vector<short>{81, 61, 41, 21}));
    // Mean and deviation steps: the middle index (the mean) is skipped.
    ElementalSDColorInfo sd(colours, 5, 0, 100, 50, 10);
    EXPECT_EQ(LimitRows(&sd, h), (std::vector<short>{71, 61, 41, 31}));
    EXPECT_EQ(LimitIndex(0, 5), 0);
    EXPECT_EQ(LimitIndex(1, 5), 1);
    EXPECT_EQ(LimitIndex(2, 5), 3);
    EXPECT_EQ(LimitIndex(3, 5), 4);
    // The value at a row inverts the rows.
    for (short row : {1, 21, 50, 101})
        EXPECT_NEAR(ValueAtRow(data, row, h), 100 - (row - 1), 1e-12) << row;
    // A ratio scale runs on the logarithm: 1 ... 100 over 100 rows.
    ElementalRatioDataColorInfo ratio(colours, 5, 1, 100, 0, thresholds);
    EXPECT_NEAR(ValueAtRow(ratio, 51, h), 10, 1e-9);
    EXPECT_EQ(LimitRows(&ratio, h)[0], short(std::floor(1 + (2 - std::log10(20.0)) * 50 + 0.5)));
}

TEST(SchematicScale, APressPicksTheNearestLimitAndTheLowerOnATie)
{
    const std::vector<short> rows = {150, 104, 100, 40};
    struct Case
    {
        short x, y;
        int limit;
    };
    const Case cases[] = {
        {5, 150, 0},  {5, 154, 0}, {5, 146, 0}, {5, 155, -1}, {5, 145, -1},
        // Exactly between two limits 4 pixels apart: the lower one.
        {5, 102, 1},  {5, 101, 2}, {5, 103, 1},
        {20, 40, 3},  {21, 40, -1}, {0, 36, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickLimit(rows, SPoint(c.x, c.y)), c.limit) << c.x << "," << c.y;
    EXPECT_TRUE(IsOnLimit(rows, SPoint(3, 44)));
    EXPECT_FALSE(IsOnLimit(rows, SPoint(3, 45)));
    EXPECT_FALSE(IsOnLimit(rows, SPoint(21, 40)));
}

TEST(SchematicScale, ADraggedLimitStaysBetweenItsNeighbours)
{
    const std::vector<short> rows = {150, 100, 40};
    const short h = 200;
    struct Case
    {
        int limit;
        short y, row;
    };
    const Case cases[] = {
        {1, 120, 120}, {1, 150, 149}, {1, 170, 149}, {1, 40, 41}, {1, 10, 41},
        {0, 199, 198}, {0, 250, 198}, {0, 90, 101},  {2, 0, 1},   {2, -20, 1},
        {2, 100, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragRow(rows, c.limit, c.y, h), c.row) << c.limit << " " << c.y;
    // Neighbours side by side leave the limit where it is.
    EXPECT_EQ(DragRow({51, 50, 49}, 1, 70, h), 50);
}

TEST(SchematicScale, FieldsLabelsAndConnectorsShareTheirRows)
{
    // Fields: the rows of the threshold window's layout, by integer division.
    EXPECT_EQ(ThresholdFieldTop(0, 3, 0, 251), short(251 - 251 / 3 - 11));
    EXPECT_EQ(ThresholdFieldTop(1, 3, 0, 251), short(251 - 502 / 3 - 11));
    for (int n : {3, 5, 7})
        for (int j = 0; j + 1 < n; ++j) {
            // The connector of a data limit ends beside the middle of its
            // field (scale rows 1 ... h-2, window rows 0 ... h-1).
            const short field = ThresholdFieldTop(j, n, 0, 251);
            const short label = LabelRow(true, n, j, 1, 250);
            EXPECT_LE(std::abs(field + 11 - label), 3) << n << " " << j;
            // The same for the statistic labels (16 rows high).
            const short top = StatisticLabelTop(j, n, 0, 251);
            const short connector = LabelRow(false, n, j, 1, 250);
            EXPECT_LE(std::abs(top + 8 - connector), 2) << n << " " << j;
        }
    // Below the mean the labels go down, above it up.
    EXPECT_GT(StatisticLabelTop(0, 7, 0, 251), StatisticLabelTop(1, 7, 0, 251));
    EXPECT_GT(StatisticLabelTop(2, 7, 0, 251), 125);
    EXPECT_LT(StatisticLabelTop(3, 7, 0, 251), 125);
    EXPECT_GT(StatisticLabelTop(3, 7, 0, 251), StatisticLabelTop(5, 7, 0, 251));
}

TEST(SchematicScale, StatisticLabelTexts)
{
    struct Case
    {
        int i, n;
        short pitch;
        const char* text;
    };
    const Case cases[] = {
        {0, 3, 30, "-3.0: v"}, {1, 3, 30, "+3.0: v"}, {0, 5, 30, "-6.0: v"},
        {1, 5, 30, "-3.0: v"}, {2, 5, 30, "+3.0: v"}, {3, 5, 30, "+6.0: v"},
        {0, 7, 5, "-1.5: v"},  {5, 7, 5, "+1.5: v"},  {3, 7, 1, "+0.1: v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatisticLabelText(c.i, c.n, c.pitch, SV::String("v")).StdString(), c.text)
            << c.i << " of " << c.n;
}

} // namespace VEXA_UNITY_ID
} // namespace
