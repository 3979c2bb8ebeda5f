#pragma once
// The Fuji tests' byte builders: INF and TEM headers from their line
// tables, big-endian raw IMG data, and QRL parameter files.

#include "image/formats/tests/formats_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formatstest {

// The lines joined, each ended by the given line end.
inline std::string Lines(const std::vector<std::string>& lines, const char* end = "\n")
{
    std::string out;
    for (const std::string& l : lines)
        out += l + end;
    return out;
}

// Lines 1 to 15 of a BAS header: first word, image name, plate, pixel size
// (µm), bits, width, height, S, L, date, Unix time, unused, model, comment.
struct BasLines
{
    std::string word = "BAS_IMAGE_FILE";
    std::string name = "20110401_plate_A";
    std::string plate = "BAS-IP MS 2025";
    std::string xsize = "100", ysize = "100";
    std::string bits = "16";
    std::string width = "4", height = "3";
    std::string s = "4000", l = "5";
    std::string date = "Fri Apr  1 10:20:30 2011";
    std::string unix = "1301653230";
    std::string model = "BAS2500";
    std::string comment = "first plate";

    std::vector<std::string> Get() const
    {
        return {word, name, plate, xsize, ysize, bits,  width,  height,
                s,    l,    date,  unix,  "0",   model, comment};
    }
};

// Samples stored as the IMG file holds them: one byte, or two with the
// most significant first.
inline std::string RawImg(const std::vector<uint16_t>& values, int bits)
{
    std::string out;
    for (uint16_t v : values) {
        if (bits <= 8) {
            out += char(v);
        } else {
            out += char(v >> 8);
            out += char(v & 0xFF);
        }
    }
    return out;
}

// Values q = 1000 * y + 10 * x + 1 of a width x height image (masked to
// the depth).
inline std::vector<uint16_t> Ramp(int width, int height, int bits)
{
    std::vector<uint16_t> v;
    const unsigned mask = bits >= 16 ? 0xFFFFu : (1u << bits) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v.push_back(uint16_t((1000 * y + 10 * x + 1) & mask));
    return v;
}

// The values as the image library holds them in a line buffer.
inline std::vector<uint8_t> Memory(const std::vector<uint16_t>& values, int bits)
{
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        if (bits <= 8) {
            out.push_back(uint8_t(v));
        } else {
            uint8_t b[2];
            std::memcpy(b, &v, 2);
            out.push_back(b[0]);
            out.push_back(b[1]);
        }
    }
    return out;
}

} // namespace formatstest
