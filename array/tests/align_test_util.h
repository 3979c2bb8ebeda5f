#pragma once
// Images for the alignment tests: grey images written through the test
// plug-in and loaded as the program loads them, from levels computed by a
// function or from the bytes of a generated membrane.

#include "image/display/gray_scale_data.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace aligntest {

class AlignImageTest : public imagetest::RawDataTest
{
protected:
    // A w x h image of the bit depth from its lines (16 bits little-endian).
    std::shared_ptr<GrayScaleImageRawData> Load(int32_t w, int32_t h, int bits,
                                                const std::vector<uint8_t>& bytes)
    {
        SV::TestSupport::EnsureApplication();
        const std::string name = "a" + std::to_string(m_images++) + ".raw";
        SmartImageFileAccess a = Image(name, Header(w, h, bits), bytes);
        EXPECT_EQ(m_image.LoadRawData(a), XERR_NONE);
        return m_image.GetImageRawData();
    }
    // A w x h 8-bit image whose level at (x, y) is the function's.
    std::shared_ptr<GrayScaleImageRawData> Make(int32_t w, int32_t h,
                                                const std::function<uint8_t(int32_t, int32_t)>& f)
    {
        std::vector<uint8_t> bytes(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                bytes[size_t(y) * size_t(w) + size_t(x)] = f(x, y);
        return Load(w, h, 8, bytes);
    }
    GrayScaleData m_image;

private:
    int m_images = 0;
};

} // namespace aligntest
