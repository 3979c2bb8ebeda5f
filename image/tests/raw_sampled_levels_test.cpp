// The sampled levels of a stretch mapped through a table give the bitmap
// the stretch itself gives: 8 and 16 bits, every orientation, shrinking,
// enlarging and equal sizes, a part of the image, a table shorter than
// the levels, and tables of another size refused.
#include "image/display/transfer_look_up.h"
#include "image/raw/sampled_levels.h"
#include "image/tests/raw_data_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace imagetest;

namespace {

// Checks a two-step path, SampleLevels and then Map, against StretchDIB as the reference, so the
// tests hold no expected pixels of their own. SampleLevels takes area, target, orientation and a
// table once; Map then takes a palette and a table and can be repeated on the same SampledLevels.
// Palettes and tables come from small generators that make a wrong level or a stale argument show
// in the bitmap. The second test covers refusals, which return false from SampleLevels and null
// from Map.
class SampledLevelsTest : public RawDataTest
{
};

using Rect32 = SV::T_RECTANGLE<int32_t>;
using Rect16 = SV::T_RECTANGLE<short>;

// Entries that differ from level to level (a hash of the level).
TransferLookUp Scrambled(int32_t size, uint32_t seed)
{
    // The product wraps modulo 2^32 and its top byte becomes the entry. With seed 1, levels 0 and
    // 1 give 0 and 158, so a sample one level off shows; seed 0x5A5A5A5A turns level 0 into 90.
    TransferLookUp t(size);
    unsigned char* p = t.begin();
    for (int32_t i = 0; i < size; ++i)
        p[i] = uint8_t((uint32_t(i) * 2654435761u + seed) >> 24);
    return t;
}

bool SameBitmap(const PackedDIB& a, const PackedDIB& b)
{
    // Sizes must agree before the rows are read, as the loop takes its bounds from the first
    // bitmap alone. The row comparison covers one byte per pixel and leaves out any padding behind
    // the width.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    if (!(a.GetColorTable() == b.GetColorTable())) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.getLine(y), b.getLine(y), size_t(a.Width())) != 0) return false;
    return true;
}

// The shift changes red only and wraps at 256: with shift 9, entry 250 gets red 3. Two shifts thus
// give palettes that SameBitmap tells apart.
SV::Palette Ramp(int shift)
{
    SV::Palette pal(256);
    for (int i = 0; i < 256; ++i)
        pal.ChangeColor(uint16_t(i), SV::Color::FromRGB8(uint8_t(i + shift), 0, uint8_t(255 - i)));
    return pal;
}

} // namespace

TEST_F(SampledLevelsTest, MappedLevelsEqualTheStretch)
{
    const int w = 37, h = 23;
    std::vector<uint16_t> words;
    // The unmasked formula reaches 195046 at the last pixel, so the values wrap and many lie far
    // above the 1000 entries of the short table.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            words.push_back(uint16_t((x * 977 + y * 6151 + x * y * 31) & 0xFFFF));
    std::vector<uint8_t> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bytes.push_back(uint8_t(x * 7 + y * 11));
    struct Image
    {
        const char* what;
        std::shared_ptr<GrayScaleImageRawData> data;
        int32_t tableSize;
    } images[] = {
        {"16 bits", Grey("l16.raw", Header(w, h, 16), Words(words)), 65536},
        {"8 bits", Grey("l8.raw", Header(w, h, 8), bytes), 256},
        {"16 bits, short table", Grey("s16.raw", Header(w, h, 16), Words(words)), 1000},
    };
    struct Area
    {
        Rect32 source;
        int n, m; // size of the unturned picture
    } areas[] = {
        {Rect32(0, 0, w - 1, h - 1), w, h},        // equal
        {Rect32(0, 0, w - 1, h - 1), 10, 6},       // shrinking
        {Rect32(3, 2, 20, 15), 50, 41},            // enlarging a part
        {Rect32(5, 1, 30, 21), 13, 40},            // shrinking across, enlarging down
        {Rect32(w - 1, h - 1, w - 1, h - 1), 3, 2} // one pixel
    };
    for (const Image& im : images) {
        ASSERT_TRUE(im.data) << im.what;
        const TransferLookUp first = Scrambled(im.tableSize, 1);
        const TransferLookUp second = Scrambled(im.tableSize, 0x5A5A5A5A);
        for (const Area& a : areas)
            for (short code = 0; code < 8; ++code) {
                const bool swap = (code & 2) != 0;
                // Rectangles include their last row and column, hence the - 1. Codes 2, 3, 6 and 7
                // exchange the sides: 10 x 6 becomes a target 6 wide and 10 high.
                const Rect16 t(0, 0, short((swap ? a.m : a.n) - 1), short((swap ? a.n : a.m) - 1));
                SampledLevels levels;
                // Sampled once, with the first table only; mapping the second from the same levels
                // shows that just the table's size matters, not its entries.
                ASSERT_TRUE(im.data->SampleLevels(a.source, t, first, code, levels)) << im.what;
                for (const TransferLookUp* table : {&first, &second}) {
                    const SV::Palette pal = Ramp(table == &first ? 0 : 9);
                    std::unique_ptr<PackedDIB> mapped(levels.Map(pal, *table));
                    std::unique_ptr<PackedDIB> fresh(
                        im.data->StretchDIB(a.source, t, pal, *table, code));
                    ASSERT_TRUE(mapped && fresh);
                    EXPECT_TRUE(SameBitmap(*mapped, *fresh))
                        << im.what << " code " << code << " size " << a.n << "x" << a.m
                        << (table == &first ? "" : " second table");
                }
            }
    }
}

TEST_F(SampledLevelsTest, RefusesWhatItCannotMapExactly)
{
    auto data = Grey("r.raw", Header(4, 3, 8), std::vector<uint8_t>(12, 7));
    const TransferLookUp t256 = Scrambled(256, 3);
    SampledLevels levels;
    EXPECT_FALSE(data->SampleLevels(data->GetDataRect(), Rect16(0, 0, 3, 2), t256, 8, levels))
        << "code 8";
    // Columns run from 0 to 3, so a right edge of 4 is one too far.
    EXPECT_FALSE(data->SampleLevels(Rect32(1, 0, 4, 2), Rect16(0, 0, 3, 2), t256, 0, levels))
        << "outside the data";
    EXPECT_FALSE(
        data->SampleLevels(data->GetDataRect(), Rect16(0, 0, 3, 2), TransferLookUp(), 0, levels))
        << "no table";
    // Has to stand before the successful call below, which fills the same object.
    EXPECT_FALSE(levels.IsValid()) << "left untouched";
    // Valid levels are needed here so that the null results below are due to the tables.
    ASSERT_TRUE(data->SampleLevels(data->GetDataRect(), Rect16(0, 0, 3, 2), t256, 0, levels));
    EXPECT_EQ(std::unique_ptr<PackedDIB>(levels.Map(SV::Palette(256), Scrambled(300, 3))), nullptr)
        << "a table of another size bounds the levels differently";
    EXPECT_EQ(std::unique_ptr<PackedDIB>(levels.Map(SV::Palette(256), TransferLookUp())), nullptr);
}
