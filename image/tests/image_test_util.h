#pragma once
// Helpers of the image library's tests: outside programs (Python with
// Pillow, openssl) run on files the tests write, repeatable noise, and the
// path texts of SV.

#include "base/persist/tests/persist_test_util.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace imagetest {

inline SV::String S(const std::string& text)
{
    return SV::String(std::string_view(text));
}

// The command's standard output and error.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    pclose(p);
    return out;
}

// Runs a Python script (Debian's interpreter, which has Pillow) written to
// the folder, with the arguments.
inline std::string Python(const TempDir& dir, const std::string& script, const std::string& args)
{
    const std::string file = dir / "check.py";
    WriteBytes(file, script);
    return RunCommand("/usr/bin/python3 " + file + " " + args);
}

// Repeatable bytes (xorshift), no dependence on rand().
inline std::vector<uint8_t> Noise(size_t n, uint32_t seed = 2463534242u)
{
    std::vector<uint8_t> v(n);
    uint32_t x = seed ? seed : 1u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = uint8_t(x >> 24);
    }
    return v;
}

} // namespace imagetest
