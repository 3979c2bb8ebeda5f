// Benchmarks compare a kernel with a baseline measured in the same run
// (usually copying the same bytes), so that a ratio says more than a time
// that depends on the machine.
//
// Name benchmarks "<group>/<kernel>" and the baseline of a group
// "<group>/baseline" (with any arguments after the name, as Google Benchmark
// appends them: "<group>/<kernel>/4000"). After the run, bench_main prints
// one line per kernel: its real time divided by the baseline's of the same
// group and the same arguments.
//
// Each benchmark names the set-up it measured through its label (Setup
// below: lanes, samples, bytes, image size ...), which bench_main prints
// beside its ratio, so that a figure can be checked against what its goal
// names.
#pragma once

#include "bench/bench_noise.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace VexaBench {

// The copy baseline: bytes moved from one buffer into another, as a kernel
// that touches every byte once at best would.
inline void CopyBytes(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& from)
{
    std::memcpy(to.data(), from.data(), from.size() < to.size() ? from.size() : to.size());
    benchmark::ClobberMemory();
}

// The set-up a benchmark measured, as "name value" pairs joined by commas
// ("lanes 50, samples 5000, image 2000x5000"), handed to its label:
//     VexaBench::Setup().Add("lanes", 50).Add("image", w, h).Report(state);
class Setup
{
public:
    Setup& Add(const char* name, long long value) { return Text(name, std::to_string(value)); }
    Setup& Add(const char* name, int value) { return Add(name, static_cast<long long>(value)); }
    Setup& Add(const char* name, long value) { return Add(name, static_cast<long long>(value)); }
    Setup& Add(const char* name, unsigned value)
    {
        return Add(name, static_cast<long long>(value));
    }
    Setup& Add(const char* name, unsigned long value)
    {
        return Add(name, static_cast<long long>(value));
    }
    Setup& Add(const char* name, unsigned long long value)
    {
        return Text(name, std::to_string(value));
    }
    // A fraction, with up to four significant digits.
    Setup& Add(const char* name, double value)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%.4g", value);
        return Text(name, b);
    }
    // A size: "2000x5000".
    Setup& Add(const char* name, long long width, long long height)
    {
        return Text(name, std::to_string(width) + "x" + std::to_string(height));
    }
    Setup& Add(const char* name, const char* value) { return Text(name, value); }
    Setup& Add(const char* name, const std::string& value) { return Text(name, value); }
    // A byte count as bytes, KB or MB (of 1,000, one decimal).
    Setup& Bytes(const char* name, unsigned long long n)
    {
        char b[32];
        if (n >= 1000000ull)
            std::snprintf(b, sizeof b, "%.1f MB", double(n) / 1e6);
        else if (n >= 1000ull)
            std::snprintf(b, sizeof b, "%.1f KB", double(n) / 1e3);
        else
            std::snprintf(b, sizeof b, "%llu B", n);
        return Text(name, b);
    }

    const std::string& Str() const { return m_text; }
    void Report(benchmark::State& state) const { state.SetLabel(m_text); }

private:
    Setup& Text(const char* name, const std::string& value)
    {
        if (!m_text.empty()) m_text += ", ";
        m_text += name;
        m_text += ' ';
        m_text += value;
        return *this;
    }
    std::string m_text;
};

} // namespace VexaBench
