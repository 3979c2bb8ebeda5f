#pragma once
// A PNG file as an outside reader sees it: decoded by Pillow (the system's
// /usr/bin/python3 with python3-pil), so that a test of a screenshot checks
// what the picture shows with a reader that is not our own code.
//
//     VexaTest::PngImage shot;
//     ASSERT_TRUE(shot.Load(path)) << shot.Error();
//     EXPECT_GT(shot.CountPixels(0, 0, 200, 20, VexaTest::PngImage::IsDark), 20);

#include <cstdint>
#include <string>
#include <vector>

namespace VexaTest {

class PngImage
{
public:
    struct Rgb
    {
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    };

    // True when Pillow is there to read the files (else tests skip).
    static bool ReaderAvailable();
    // False with Error() when the file is no picture Pillow reads.
    bool Load(const std::string& path);
    const std::string& Error() const { return m_error; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The colour at a point (black outside the picture).
    Rgb Pixel(int x, int y) const;
    // The number of pixels of the rectangle [left, right) x [top, bottom),
    // clipped to the picture, for which the test holds.
    int CountPixels(int left, int top, int right, int bottom, bool (*test)(const Rgb&)) const;
    // The number of pixels of the rectangle whose colour is not the given.
    int CountOther(int left, int top, int right, int bottom, const Rgb& colour) const;

    // Text and lines drawn in black or dark grey.
    static bool IsDark(const Rgb& c) { return c.r + c.g + c.b < 3 * 96; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgb;
    std::string m_error;
};

} // namespace VexaTest
