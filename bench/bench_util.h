// Benchmarks compare a kernel with a baseline measured in the same run
// (usually copying the same bytes), so that a ratio says more than a time
// that depends on the machine.
//
// Name benchmarks "<group>/<kernel>" and the baseline of a group
// "<group>/baseline" (with any arguments after the name, as Google Benchmark
// appends them: "<group>/<kernel>/4000"). After the run, bench_main prints
// one line per kernel: its real time divided by the baseline's of the same
// group and the same arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace VexaBench {

// The copy baseline: bytes moved from one buffer into another, as a kernel
// that touches every byte once at best would.
inline void CopyBytes(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& from)
{
    std::memcpy(to.data(), from.data(), from.size() < to.size() ? from.size() : to.size());
    benchmark::ClobberMemory();
}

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
