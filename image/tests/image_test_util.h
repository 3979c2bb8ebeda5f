#pragma once
// Helpers of the image library's tests: outside programs (Python with
// Pillow, openssl) run on files the tests write, repeatable noise, the path
// texts of SV and the image pixel an orientation puts under a picture point.

#include "base/persist/tests/persist_test_util.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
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

// The raw pixel under the picture point (u, v) of a w x h image shown in
// orientation op: code / 2 clockwise quarter turns, then a mirror top to
// bottom for odd codes.
inline SV::T_POINT<int32_t> Source(short op, int32_t w, int32_t h, int32_t u, int32_t v)
{
    const int turns = op / 2;
    int32_t pw = (turns % 2) ? h : w, ph = (turns % 2) ? w : h;
    if (op & 1) v = ph - 1 - v;
    for (int t = 0; t < turns; ++t) {
        // One clockwise turn back: a picture point (u, v) of the turned
        // picture came from (v, height - 1 - u) of the one before it.
        const int32_t beforeH = pw;
        const int32_t x = v, y = beforeH - 1 - u;
        u = x;
        v = y;
        std::swap(pw, ph);
    }
    return SV::T_POINT<int32_t>(u, v);
}

} // namespace imagetest
