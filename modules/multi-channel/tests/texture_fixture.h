#pragma once
// Seeded synthetic textures for the channel alignment tests: smooth blobs
// over a base level with a little noise, so that the correlation of two
// views of one texture falls off gently with their displacement (a search
// with halving steps climbs to its peak). A channel is a window of the
// texture seen from a known displacement, with noise of its own, written as
// a 16-bit grey TIFF and read back through the TIFF plug-in.

#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "image/tests/grey_tiff.h"
#include "image/tests/image_test_util.h"
#include "platform/sv/dir_entry.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace texturetest {

class Texture
{
public:
    // A texture over [-margin, width + margin) x [-margin, height + margin).
    Texture(int32_t width, int32_t height, uint32_t seed, int32_t margin = 40)
        : m_w(width + 2 * margin), m_h(height + 2 * margin), m_margin(margin), m_state(seed | 1u),
          m_values(size_t(m_w) * size_t(m_h), 0.0)
    {
        const int blobs = std::max(8, int(int64_t(m_w) * m_h / 900));
        for (int b = 0; b < blobs; ++b) {
            const double cx = Next() % uint32_t(m_w), cy = Next() % uint32_t(m_h);
            const double sigma = 5.0 + Next() % 6;
            const double amp = 4000.0 + Next() % 12000;
            const int32_t reach = int32_t(3 * sigma);
            for (int32_t y = std::max(0, int32_t(cy) - reach);
                 y < std::min(m_h, int32_t(cy) + reach + 1); ++y)
                for (int32_t x = std::max(0, int32_t(cx) - reach);
                     x < std::min(m_w, int32_t(cx) + reach + 1); ++x) {
                    const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    m_values[size_t(y) * size_t(m_w) + size_t(x)] +=
                        amp * std::exp(-r2 / (2 * sigma * sigma));
                }
        }
    }

    // The texture at (x, y) of its inner area (margins allowed).
    double At(int32_t x, int32_t y) const
    {
        return m_values[size_t(y + m_margin) * size_t(m_w) + size_t(x + m_margin)];
    }

    // Level of a channel that sees the texture displaced by (sx, sy): its
    // pixel (x, y) is the texture at (x + sx, y + sy), with noise of the
    // given seed; 16 bits.
    std::vector<uint16_t> Channel(int32_t width, int32_t height, int32_t sx, int32_t sy,
                                  uint32_t noiseSeed, int noise = 300) const
    {
        std::vector<uint16_t> out(size_t(width) * size_t(height));
        uint32_t s = noiseSeed | 1u;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                const double v = 2000.0 + At(x + sx, y + sy) + double(s % uint32_t(noise + 1));
                out[size_t(y) * size_t(width) + size_t(x)] = uint16_t(std::min(v, 65535.0));
            }
        return out;
    }

private:
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    int32_t m_w, m_h, m_margin;
    uint32_t m_state;
    std::vector<double> m_values;
};

// Writes the levels as a 16-bit grey TIFF.
inline bool WriteLevels(const std::string& file, int32_t width, int32_t height,
                        const std::vector<uint16_t>& levels, int bits = 16)
{
    return imagetest::WriteGreyTiff(
        file, uint32_t(width), uint32_t(height), bits,
        [&](int x, int y) { return levels[size_t(y) * size_t(width) + size_t(x)]; });
}

// The file's grey raw data, loaded through the format list (which must
// hold the TIFF plug-in); empty when it cannot be read.
inline std::shared_ptr<GrayScaleImageRawData> LoadRaw(const std::string& file)
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(imagetest::S(file), "", &error, false));
    if (!access) return {};
    if (access->Open(SV::DirEntry(imagetest::S(file)), XFILE_READ, false) != XERR_NONE) return {};
    std::shared_ptr<GrayScaleImageRawData> raw = GrayScaleImageRawData::Create(access.get());
    if (!raw || raw->LoadRawData(access) != XERR_NONE) return {};
    return raw;
}

// Debian's interpreter, which carries numpy, tifffile and scikit-image;
// empty when it lacks one of them.
inline std::string ScientificPython()
{
    const char* python = "/usr/bin/python3";
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {python, "-c", "import numpy, tifffile, skimage.registration"}, {"", false});
    return r.Succeeded() ? python : std::string();
}

} // namespace texturetest
