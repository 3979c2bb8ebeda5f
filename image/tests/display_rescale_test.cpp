// Filling a look-up table from a curve a block at a time gives every entry
// the value of the curve at its level scaled, rounded and bounded one level
// at a time: for every kind of curve and none, ranges inside, across and
// outside the table, ranges in the wrong order and the exposure marks; and
// the curves' values for a run of levels equal their values one by one.
#include "image/display/transfer_function.h"
#include "image/display/transfer_look_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The table one level at a time.
std::vector<unsigned char> Reference(int32_t size, int colors, int32_t low, int32_t high,
                                     const TransferFunction& curve, short flags)
{
    std::vector<unsigned char> t(size_t(size), 0);
    // An upper level of 0 stands for the last level, so the range 0..0 covers the whole table.
    // This comes before the order check; the other way round, 5..0 would become -1..0 first and
    // then stretch over everything.
    if (high == 0) high = size - 1;
    // A range in the wrong order shrinks to one level below the upper one: 300..299 becomes
    // 298..299.
    if (low > high) low = high - 1;
    // Marking overflow reserves the last colour, so the ramp ends one below it: 254 of 256
    // colours, or 62 of 64.
    const unsigned char top =
        uint8_t((flags & TransferLookUp::SHOW_OVEREXPOSED) ? colors - 2 : colors - 1);
    const unsigned char bottom = (flags & TransferLookUp::SHOW_UNDEREXPOSED) ? 1 : 0;
    const double span = double(top) - double(bottom);
    for (int32_t i = 0; i < size; ++i) {
        if (i < low) {
            t[size_t(i)] = bottom;
            continue;
        }
        // The upper level itself already gets the top value, so the curve is asked only for levels
        // from low to high - 1. If high lies beyond the table, no entry takes this branch.
        if (i >= high) {
            t[size_t(i)] = top;
            continue;
        }
        // Without a curve the divisor is the number of levels including both ends: for 0..255,
        // level 128 gives 128 / 256 = 0.5, then 0.5 * 255 + 0.5 = 128. Working in double keeps the
        // width from overflowing.
        const double f = curve ? curve.Calc(i, low, high)
                               : (i <= low ? 0.0 : double(i - low) / (double(high) - low + 1.0));
        const double v = std::trunc(f * span + bottom + 0.5);
        // The comparisons come before the cast because converting a double outside 0..255 is
        // undefined. NaN fails both and gives 0. The bound is 255 even for 64 colours.
        t[size_t(i)] = v >= 255.0 ? 255 : (v > 0.0 ? uint8_t(v) : 0);
    }
    if (flags & TransferLookUp::SHOW_UNDEREXPOSED) t.front() = 0;
    // The marks overwrite whatever the range gave, and the order counts for a table of one entry:
    // with both flags the overflow colour remains.
    if (flags & TransferLookUp::SHOW_OVEREXPOSED) t.back() = uint8_t(colors - 1);
    return t;
}

TEST(DisplayRescale, BlocksEqualTheTableLevelByLevel)
{
    // The default-constructed function is the case without a curve; it tests false, which the
    // reference and the failure message both rely on.
    const TransferFunction curves[] = {TransferFunction(),
                                       LinearTransferFunction(0),
                                       GammaTransferFunction(1, 0.37),
                                       GammaTransferFunction(1, 2.2),
                                       Gamma2TransferFunction(3, 1.013),
                                       SigmoidalTransferFunction(2, 0.5),
                                       PslTransferFunction("PSL", 3, 4, 65536)};
    struct Range
    {
        // The table size changes with the range, so that ranges can end past the last level
        // (4000..5000 of 4096), enclose the table (-500..70000), or meet a table of a single
        // entry.
        int32_t size, low, high;
    } ranges[] = {{65536, 0, 65535},     {65536, 1000, 50000}, {65536, 0, 0},
                  {65536, 40000, 40001}, {65536, 300, 299},    {65536, -500, 70000},
                  {65536, 1023, 2049},   {256, 0, 255},        {256, 17, 200},
                  {4096, 4000, 5000},    {3000, 2999, 1},      {1, 0, 0},
                  {65536, 65534, 65535}};
    const short flagSets[] = {
        0, TransferLookUp::SHOW_OVEREXPOSED, TransferLookUp::SHOW_UNDEREXPOSED,
        short(TransferLookUp::SHOW_OVEREXPOSED | TransferLookUp::SHOW_UNDEREXPOSED)};
    for (int colors : {256, 64})
        for (const TransferFunction& c : curves)
            for (const Range& r : ranges)
                for (short flags : flagSets) {
                    TransferLookUp t(r.size);
                    // The number of colours has to be set before the table is filled, because it
                    // fixes the top value.
                    t.SetNumColors(colors);
                    t.Rescale(r.low, r.high, c, flags);
                    const std::vector<unsigned char> got(t.begin(), t.end());
                    // Whole tables are compared for exact equality, so a rounding difference of
                    // one in a single entry fails.
                    EXPECT_EQ(got, Reference(r.size, colors, r.low, r.high, c, flags))
                        << (c ? c.GetName().GetStr() : "no curve") << " size " << r.size
                        << " range " << r.low << ".." << r.high << " flags " << flags << " colours "
                        << colors;
                }
}

TEST(DisplayRescale, RunFilledTablesEqualTheTableLevelByLevelForManyRanges)
{
    // Curves whose values never fall fill their tables run by run; every
    // entry must still be the level's own value, for ranges of every width
    // from one level to beyond the table. Curves that may fall or give NaN
    // (the exponential gamma overflows over wide ranges) must fill level by
    // level.
    uint32_t x = 88172645u;
    // A xorshift generator with a fixed start, so each run tests the same ranges and a failure can
    // be repeated. The start must not be 0, since the shifts would then yield 0 for ever.
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const TransferFunction curves[] = {TransferFunction(),
                                       LinearTransferFunction(0),
                                       GammaTransferFunction(1, 0.37),
                                       GammaTransferFunction(1, 2.2),
                                       GammaTransferFunction(1, 0.1),
                                       GammaTransferFunction(1, 10.0),
                                       SigmoidalTransferFunction(2, 0.5),
                                       SigmoidalTransferFunction(2, 3.0),
                                       GammaTransferFunction(1, -1.5),
                                       GammaTransferFunction(1, 5000.0),
                                       Gamma2TransferFunction(3, 1.013),
                                       Gamma2TransferFunction(3, 0.985),
                                       PslTransferFunction("PSL", 3, 4, 65536)};
    for (int k = 0; k < 120; ++k) {
        const int32_t size = k % 3 == 0 ? 4096 : 65536;
        // Odd rounds draw narrow ranges of 1 to 600 levels, even rounds widths up to the table
        // size plus 2000. The + 1 keeps high above low, so reversed ranges are left to the test
        // before.
        const int32_t width = int32_t(next() % uint32_t(k % 2 ? 600 : size + 2000)) + 1;
        // The lower level runs from -200 to size + 199, so some ranges start before the table and
        // some lie wholly behind it.
        const int32_t low = int32_t(next() % uint32_t(size + 400)) - 200;
        const int32_t high = low + width;
        const int colors = k % 5 == 0 ? 64 : 256;
        // One mark at a time: rounds with k % 4 of 1 or 2 set one, the others none. Both together
        // are covered by the fixed ranges.
        const short flags = short(k % 4 == 1   ? TransferLookUp::SHOW_OVEREXPOSED
                                  : k % 4 == 2 ? TransferLookUp::SHOW_UNDEREXPOSED
                                               : 0);
        for (const TransferFunction& c : curves) {
            TransferLookUp t(size);
            t.SetNumColors(colors);
            t.Rescale(low, high, c, flags);
            const std::vector<unsigned char> got(t.begin(), t.end());
            // Stops at the first difference, as one faulty curve could otherwise print thousands
            // of entries for many rounds.
            ASSERT_EQ(got, Reference(size, colors, low, high, c, flags))
                << (c ? c.GetName().GetStr() : "no curve") << " gamma " << (c ? c.GetGamma() : 0.0)
                << " size " << size << " range " << low << ".." << high << " flags " << flags
                << " colours " << colors;
        }
    }
}

TEST(DisplayRescale, RunsOfLevelsEqualSingleLevels)
{
    const TransferFunction curves[] = {LinearTransferFunction(0), GammaTransferFunction(1, 1.7),
                                       SigmoidalTransferFunction(2, 3.0),
                                       PslTransferFunction("PSL", 3, 5, 4096)};
    for (const TransferFunction& c : curves)
        for (int32_t first : {-20, 0, 95, 4000})
            for (int32_t count : {0, 1, 7, 300}) {
                // The ranges are chosen so that runs cross their ends: 7 levels from 95 pass the
                // lower end 100, and 300 levels from 4000 pass the upper end 4095. 250..120 is in
                // the wrong order.
                for (const auto& [low, high] : {std::pair{100, 300}, std::pair{0, 4095},
                                                std::pair{250, 120}, std::pair{-5, 2}}) {
                    // At least one element is allocated even for a count of 0, so that there is a
                    // -7.0 to find untouched afterwards.
                    std::vector<double> run(size_t(std::max(count, 1)), -7.0);
                    c.CalcLevels(first, count, low, high, run.data());
                    // Element i belongs to level first + i, counted from the start of the run and
                    // not from low. The doubles must be exactly equal, with no tolerance.
                    for (int32_t i = 0; i < count; ++i)
                        ASSERT_EQ(run[size_t(i)], c.Calc(first + i, low, high))
                            << c.GetName().GetStr() << " level " << first + i << " range " << low
                            << ".." << high;
                    if (count == 0) {
                        EXPECT_EQ(run[0], -7.0) << "nothing written";
                    }
                }
            }
}

} // namespace
