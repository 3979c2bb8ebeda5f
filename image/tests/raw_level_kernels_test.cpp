// The level kernels (counts, sums and moments of runs of levels) against plain loops
// over the same values: every length around the kernels' block sizes,
// bounds below and at the type's top, values above the bound; the run
// kernels of every pixel kind; and the load's histogram of lines long enough
// for the kernels' tables.
#include "image/raw/level_kernels.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace imagetest;

namespace {
namespace VEXA_UNITY_ID {

// Repeatable values of the type, with runs of equal neighbours mixed in.
template <class T> std::vector<T> Values(size_t n, uint32_t seed)
{
    std::vector<T> v(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        v[i] = (x >> 28) < 4 && i > 0 ? v[i - 1] : T(x >> (32 - 8 * sizeof(T)));
    }
    return v;
}

// The moments of p[0 .. n - 1] bounded by top, pixel by pixel.
template <class T> LevelKernels::Moments PlainMoments(const T* p, int32_t n, uint32_t bound)
{
    LevelKernels::Moments m;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t v = std::min<uint32_t>(p[i], bound);
        m.sum += v;
        m.squares += uint64_t(v) * v;
        m.min = std::min(m.min, v);
        m.max = std::max(m.max, v);
    }
    return m;
}

void ExpectMoments(const LevelKernels::Moments& got, const LevelKernels::Moments& want,
                   const std::string& what)
{
    EXPECT_EQ(got.sum, want.sum) << "sum of " << what;
    EXPECT_EQ(got.squares, want.squares) << "squares of " << what;
    EXPECT_EQ(got.min, want.min) << "min of " << what;
    EXPECT_EQ(got.max, want.max) << "max of " << what;
}

template <class T> void CheckKernels(uint32_t top)
{
    const uint32_t typeTop = sizeof(T) == 1 ? 255 : 65535;
    // Lengths around the vector widths, the four tables' threshold and the
    // 16-bit sum's block of 131,072 values.
    const int32_t lengths[] = {
        0,     1,   2,   3,   15,   16,   17,     31,     32,     33,
        100,   511, 512, 513, 1000, 4099, 131071, 131072, 131073, 131072 + 16 * 3 + 5,
        300001};
    const std::vector<T> all = Values<T>(300001 + 7, 99u + top);
    for (int32_t n : lengths)
        for (size_t offset : {size_t(0), size_t(1), size_t(7)}) {
            const T* p = all.data() + offset;
            const uint32_t bound = std::min(top, typeTop);
            std::vector<uint32_t> expected(bound + 2, 0), counts(bound + 2, 0);
            // The entry after the last must stay as it was.
            expected[bound + 1] = counts[bound + 1] = 0xC0FFEEu;
            uint64_t sum = 0;
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t v = std::min<uint32_t>(p[i], bound);
                ++expected[v];
                sum += v;
            }
            LevelKernels::CountLevels(p, n, top, counts.data());
            EXPECT_EQ(counts, expected)
                << "counts of " << n << " values at " << offset << ", bound " << top;
            EXPECT_EQ(LevelKernels::SumLevels(p, n, top), sum)
                << "sum of " << n << " values at " << offset << ", bound " << top;
            ExpectMoments(LevelKernels::MomentsOf(p, n, top), PlainMoments(p, n, bound),
                          std::to_string(n) + " values at " + std::to_string(offset) + ", bound " +
                              std::to_string(top));
        }
}

TEST(LevelKernels, CountsAndSumsEqualPlainLoopsOverEightBitValues)
{
    for (uint32_t top : {0u, 1u, 100u, 254u, 255u, 4095u})
        CheckKernels<uint8_t>(top);
}

TEST(LevelKernels, CountsAndSumsEqualPlainLoopsOverSixteenBitValues)
{
    for (uint32_t top : {0u, 255u, 4095u, 65534u, 65535u, 70000u})
        CheckKernels<uint16_t>(top);
}

TEST(LevelKernels, MomentsOfLongRunsOfTheHighestLevelsStayExact)
{
    // The kernels' partial sums are widened before they can overflow: runs
    // of the largest values, longer than one block, sum exactly.
    for (int32_t n : {131072, 131073, 1 << 20}) {
        const std::vector<uint16_t> high(size_t(n), 65535);
        ExpectMoments(LevelKernels::MomentsOf(high.data(), n, 65535),
                      PlainMoments(high.data(), n, 65535), "65535 x " + std::to_string(n));
        const std::vector<uint8_t> top(size_t(n), 255);
        ExpectMoments(LevelKernels::MomentsOf(top.data(), n, 255), PlainMoments(top.data(), n, 255),
                      "255 x " + std::to_string(n));
    }
    const LevelKernels::Moments none =
        LevelKernels::MomentsOf(static_cast<uint16_t*>(nullptr), 0, 9);
    EXPECT_GT(none.min, none.max) << "an empty run has no extremes";
}

TEST(LevelKernels, CountsAddToWhatIsThere)
{
    // A histogram of several runs is the sum of their counts.
    const std::vector<uint8_t> v = Values<uint8_t>(5000, 3);
    std::vector<uint32_t> counts(256, 7), expected(256, 7);
    for (uint8_t x : v)
        expected[x] += 2;
    LevelKernels::CountLevels(v.data(), int32_t(v.size()), 255, counts.data());
    LevelKernels::CountLevels(v.data(), int32_t(v.size()), 255, counts.data());
    EXPECT_EQ(counts, expected);
}

// A run over the given elements as the area walk hands it over.
PixelRun MakeRun(PixelRun::Kind kind, const void* first, int32_t count, int32_t maxLevel,
                 int channel = 0)
{
    PixelRun run{};
    run.line = 0;
    run.column = 0;
    run.count = count;
    run.first = first;
    run.kind = kind;
    run.channel = channel;
    run.maxLevel = maxLevel;
    run.activity = nullptr;
    return run;
}

void CheckRun(const PixelRun& run, const std::string& what)
{
    std::vector<int32_t> expected(size_t(run.maxLevel) + 2, 0), counts(expected);
    expected.back() = counts.back() = -5; // beyond the levels: untouched
    uint64_t sum = 0;
    LevelKernels::Moments moments;
    run.ForEachLevel([&](int32_t level) {
        ++expected[size_t(level)];
        sum += uint64_t(level);
        const uint32_t v = uint32_t(level);
        moments.sum += v;
        moments.squares += uint64_t(v) * v;
        moments.min = std::min(moments.min, v);
        moments.max = std::max(moments.max, v);
    });
    run.CountLevels(counts.data());
    EXPECT_EQ(counts, expected) << what;
    EXPECT_EQ(run.SumLevels(), sum) << what;
    ExpectMoments(run.LevelMoments(), moments, what);
}

TEST(LevelKernels, RunKernelsOfEveryKindEqualTheWalkOverTheRunsLevels)
{
    // Each kind's counts and sum equal the levels ForEachLevel hands out,
    // with bounds that clamp and bounds that do not.
    const int32_t n = 2051;
    const std::vector<uint8_t> bytes = Values<uint8_t>(size_t(n) * 6 + 6, 5);
    const std::vector<uint16_t> words = Values<uint16_t>(size_t(n) * 3 + 3, 6);
    for (int32_t count : {1, 5, 600, n})
        for (int32_t top8 : {9, 200, 255})
            for (int channel = 0; channel < 3; ++channel) {
                const std::string at = " count " + std::to_string(count) + " top " +
                                       std::to_string(top8) + " channel " + std::to_string(channel);
                const int32_t top16 = top8 == 255 ? 65535 : top8 * 200;
                CheckRun(MakeRun(PixelRun::GREY8, bytes.data() + 1, count, top8), "grey 8" + at);
                CheckRun(MakeRun(PixelRun::GREY16, words.data() + 1, count, top16), "grey 16" + at);
                CheckRun(MakeRun(PixelRun::RGB8, bytes.data(), count, top8), "rgb 8" + at);
                CheckRun(MakeRun(PixelRun::RGB16, words.data(), count, top16), "rgb 16" + at);
                CheckRun(MakeRun(PixelRun::CHANNEL8, bytes.data(), count, top8, channel),
                         "channel 8" + at);
                CheckRun(MakeRun(PixelRun::CHANNEL16, words.data(), count, top16, channel),
                         "channel 16" + at);
            }
}

class LoadHistogram : public RawDataTest
{
};

TEST_F(LoadHistogram, CountsEveryLevelOfLongLinesAsAPlainCount)
{
    // Lines of 1,500 pixels (the kernels' tables) of 8 and 16 bits, with 7
    // and 12 bits per sample so that stored values above the highest level
    // count as that level.
    const int32_t w = 1500, h = 9;
    for (int bits : {8, 16})
        for (int sampleBits : {bits, bits - 1, bits == 8 ? 7 : 12}) {
            ImageFormatInfo f = Header(w, h, bits);
            f.SetBitsPerSample(short(sampleBits));
            const int32_t levels = 1 << sampleBits;
            std::vector<int32_t> expected(size_t(levels), 0);
            std::vector<uint8_t> data;
            if (bits == 8) {
                data = Values<uint8_t>(size_t(w * h), uint32_t(sampleBits));
                for (uint8_t v : data)
                    ++expected[size_t(std::min<int32_t>(v, levels - 1))];
            } else {
                const std::vector<uint16_t> v =
                    Values<uint16_t>(size_t(w * h), uint32_t(sampleBits));
                for (uint16_t x : v)
                    ++expected[size_t(std::min<int32_t>(x, levels - 1))];
                data = Words(v);
            }
            const std::string name = "h" + std::to_string(bits) + "_" + std::to_string(sampleBits);
            XERROR e = XERR_FAILED;
            auto raw = Grey(name + ".raw", f, data, &e);
            ASSERT_EQ(e, XERR_NONE) << name;
            ASSERT_EQ(raw->GetHistogram().GetLevels(), levels) << name;
            std::vector<int32_t> counts(raw->GetHistogram().begin(), raw->GetHistogram().end());
            EXPECT_EQ(counts, expected) << name;
        }
}

} // namespace VEXA_UNITY_ID
} // namespace
