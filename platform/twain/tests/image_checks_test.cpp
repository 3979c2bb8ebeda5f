// What the receiver of a TWAIN image relies on: which images it takes
// (others give error 18), sizes in 64 bits, and memory strips handed out
// as full, zero-filled lines.

#include "platform/twain/twain_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TW_IMAGEINFO Info(TW_INT16 pixelType, TW_INT16 samples, TW_INT16 bitsPerPixel, TW_INT32 width,
                  TW_INT32 length)
{
    TW_IMAGEINFO info{};
    info.PixelType = pixelType;
    info.SamplesPerPixel = samples;
    info.BitsPerPixel = bitsPerPixel;
    for (int i = 0; i < samples && i < 8; ++i)
        info.BitsPerSample[i] = TW_INT16(bitsPerPixel / samples);
    info.ImageWidth = width;
    info.ImageLength = length;
    return info;
}

TEST(TwainImageChecks, OnlyGreyOf8Or16AndRgbOf24Or48BitsAreTaken)
{
    struct Row
    {
        TW_INT16 type, samples, bits;
        bool taken;
    };
    const Row rows[] = {
        {TWPT_GRAY, 1, 8, true},   {TWPT_GRAY, 1, 16, true},    {TWPT_GRAY, 1, 1, false},
        {TWPT_GRAY, 1, 4, false},  {TWPT_GRAY, 1, 12, false},   {TWPT_GRAY, 1, 32, false},
        {TWPT_GRAY, 3, 24, false}, {TWPT_RGB, 3, 24, true},     {TWPT_RGB, 3, 48, true},
        {TWPT_RGB, 1, 24, false},  {TWPT_RGB, 3, 30, false},    {TWPT_RGB, 3, 8, false},
        {TWPT_BW, 1, 1, false},    {TWPT_PALETTE, 1, 8, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TwainImage::IsSupported(Info(r.type, r.samples, r.bits, 10, 10)), r.taken)
            << "pixel type " << r.type << ", " << r.samples << " samples, " << r.bits << " bits";
    EXPECT_FALSE(TwainImage::IsSupported(Info(TWPT_GRAY, 1, 8, 0, 10))) << "no width";
    EXPECT_FALSE(TwainImage::IsSupported(Info(TWPT_GRAY, 1, 8, 10, -1))) << "unknown length";
}

TEST(TwainImageChecks, SizesAreComputedIn64Bits)
{
    // 48-bit colour of 40,000 by 40,000 pixels: 9.6 GB, far past 32 bits.
    EXPECT_EQ(TwainImage::ImageBytes(Info(TWPT_RGB, 3, 48, 40000, 40000)), 9600000000ull);
    EXPECT_EQ(TwainImage::LineBytes(Info(TWPT_RGB, 3, 48, 40000, 40000)), 240000ull);
    // 16-bit grey of 10,000 by 10,000: 200 MB.
    EXPECT_EQ(TwainImage::ImageBytes(Info(TWPT_GRAY, 1, 16, 10000, 10000)), 200000000ull);
    // Fewer than 8 bits per pixel still need bytes (whole bytes per line):
    // 1 bit by 9 pixels is 2 bytes, never 0.
    EXPECT_EQ(TwainImage::LineBytes(Info(TWPT_BW, 1, 1, 9, 1)), 2ull);
    EXPECT_EQ(TwainImage::ImageBytes(Info(TWPT_BW, 1, 1, 100000, 100000)), 1250000000ull);
    EXPECT_EQ(TwainImage::ImageBytes(Info(TWPT_GRAY, 1, 8, 100, -5)), 0ull);
}

TW_IMAGEMEMXFER Strip(std::vector<uint8_t>& memory, uint32_t bytesPerRow, uint32_t rows,
                      uint32_t yOffset)
{
    TW_IMAGEMEMXFER strip{};
    strip.BytesPerRow = bytesPerRow;
    strip.Rows = rows;
    strip.YOffset = yOffset;
    strip.BytesWritten = bytesPerRow * rows;
    strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    strip.Memory.Length = TW_UINT32(memory.size());
    strip.Memory.TheMem = memory.data();
    return strip;
}

TEST(TwainImageChecks, StripRowsAreFullLinesOfTheLargerSizeZeroFilled)
{
    // A source that sends rows shorter than an image line (BytesPerRow 6
    // for lines of 10 bytes): each row comes as a full line whose tail is
    // zero, never bytes of the next row or past the buffer.
    std::vector<uint8_t> memory(12);
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = uint8_t(i + 1);
    TW_IMAGEMEMXFER strip = Strip(memory, 6, 2, 7);
    TwainImage::StripRows rows(strip, 10);
    ASSERT_EQ(rows.Count(), 2u);
    EXPECT_EQ(rows.Size(), 10u) << "the larger of BytesPerRow and the line";
    EXPECT_EQ(rows.LineOf(1), 8u) << "lines follow YOffset";
    const uint8_t* second = rows.Row(1);
    ASSERT_NE(second, nullptr);
    const uint8_t expected[10] = {7, 8, 9, 10, 11, 12, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(second, expected, 10), 0) << "the row, then zeros";
    EXPECT_EQ(rows.Row(2), nullptr) << "no row past the strip";

    // Rows longer than the line (padded rows) keep the whole row.
    TW_IMAGEMEMXFER padded = Strip(memory, 12, 1, 0);
    TwainImage::StripRows wide(padded, 10);
    EXPECT_EQ(wide.Size(), 12u);
    EXPECT_EQ(wide.Row(0)[11], 12);
}

TEST(TwainImageChecks, StripRowsNeverReadPastTheStripsMemory)
{
    // A strip that claims more rows than its memory holds hands out only
    // the rows held whole.
    std::vector<uint8_t> memory(25, 0xAB);
    TW_IMAGEMEMXFER strip = Strip(memory, 10, 5, 0);
    TwainImage::StripRows rows(strip, 10);
    EXPECT_EQ(rows.Count(), 2u) << "25 bytes hold two rows of 10";
    strip.BytesWritten = 10;
    EXPECT_EQ(TwainImage::StripRows(strip, 10).Count(), 1u) << "only the bytes written count";
    strip.BytesPerRow = 0;
    EXPECT_EQ(TwainImage::StripRows(strip, 10).Count(), 0u);
}

} // namespace
