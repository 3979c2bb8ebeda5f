#include "platform/win/crt_rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The generator must give the classic sequence for a seed, stay in 0..32767
// and repeat after re-seeding, so that tests of random-driven code are stable.
TEST(CrtRand, ClassicSequenceAndRange)
{
    Win::SRand(1);
    // First values of the classic generator after srand(1).
    EXPECT_EQ(Win::Rand(), 41);
    EXPECT_EQ(Win::Rand(), 18467);
    EXPECT_EQ(Win::Rand(), 6334);
    Win::SRand(12345);
    int first = Win::Rand();
    int maxSeen = 0;
    for (int i = 0; i < 100000; ++i) {
        int v = Win::Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, Win::RAND_MAX15);
        maxSeen = std::max(maxSeen, v);
        // rand() * 10000 must fit a 32-bit int
        ASSERT_LE(int64_t(v) * 10000, int64_t(INT32_MAX));
    }
    EXPECT_GT(maxSeen, 32000) << "the whole 15-bit range is used";
    Win::SRand(12345);
    EXPECT_EQ(Win::Rand(), first) << "re-seeding repeats the sequence";
}

TEST(CrtRand, FilledRunsContinueTheSequence)
{
    // Runs of values, mixed with single draws, give the sequence of single
    // draws from the same seed.
    Win::SRand(777);
    std::vector<int> single(2000);
    for (int& v : single)
        v = Win::Rand();
    Win::SRand(777);
    std::vector<int> mixed;
    for (int32_t run : {0, 1, 15, 16, 17, 37, 300, 2, 500, 64}) {
        std::vector<int> part(size_t(run) + 1, -1);
        Win::RandFill(part.data(), run);
        EXPECT_EQ(part.back(), -1) << "no value past the run";
        mixed.insert(mixed.end(), part.begin(), part.end() - 1);
        mixed.push_back(Win::Rand());
    }
    ASSERT_LE(mixed.size(), single.size());
    EXPECT_EQ(mixed, std::vector<int>(single.begin(), single.begin() + long(mixed.size())));
}
