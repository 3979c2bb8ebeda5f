#pragma once
// Repeatable noise of the benchmarks and of the tests that check their
// set-ups (no benchmark library here).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VexaBench {

// Pseudo-random but repeatable pixel data (no dependence on rand()).
inline std::vector<std::uint8_t> NoiseBytes(std::size_t n, std::uint32_t seed = 12345u)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = seed ? seed : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return v;
}

} // namespace VexaBench
