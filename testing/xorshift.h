#pragma once
// Marsaglia's 32-bit xorshift: the seeded, platform-independent sequence
// the tests draw their random cases from, so a failing case can be named by
// its seed.

#include <cstdint>

namespace vexatest {

inline uint32_t XorShift(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace vexatest
