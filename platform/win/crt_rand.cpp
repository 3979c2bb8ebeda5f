#include "platform/win/crt_rand.h"

#include <cstddef>

namespace Win {

namespace {
uint32_t g_state = 1; // as after srand(1), the C runtime's start state
}

void SRand(uint32_t seed)
{
    g_state = seed;
}

int Rand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void RandFill(int* out, int32_t count)
{
    constexpr uint32_t kA = 214013u, kC = 2531011u;
    // Eight interleaved runs: each steps eight states at once with the
    // generator raised to the eighth power, so no value waits for the
    // one before it; the values are those of eight single steps.
    constexpr int32_t kLanes = 8;
    constexpr uint32_t kA8 = [] {
        uint32_t a = 1;
        for (int32_t i = 0; i < kLanes; ++i)
            a *= kA;
        return a;
    }();
    constexpr uint32_t kC8 = [] {
        uint32_t c = 0;
        for (int32_t i = 0; i < kLanes; ++i)
            c = c * kA + kC;
        return c;
    }();
    uint32_t state = g_state;
    int32_t i = 0;
    if (count >= 2 * kLanes) {
        uint32_t lane[kLanes];
        for (int32_t j = 0; j < kLanes; ++j) {
            state = state * kA + kC;
            lane[j] = state;
        }
        const int32_t blocks = count / kLanes;
        for (int32_t b = 0; b < blocks; ++b) {
            int* o = out + size_t(b) * kLanes;
            for (int32_t j = 0; j < kLanes; ++j)
                o[j] = static_cast<int>((lane[j] >> 16) & 0x7FFF);
            if (b + 1 < blocks)
                for (int32_t j = 0; j < kLanes; ++j)
                    lane[j] = lane[j] * kA8 + kC8;
        }
        state = lane[kLanes - 1];
        i = blocks * kLanes;
    }
    for (; i < count; ++i) {
        state = state * kA + kC;
        out[i] = static_cast<int>((state >> 16) & 0x7FFF);
    }
    g_state = state;
}

} // namespace Win
