// The line loops of the level converters write, pixel for pixel, what the
// converter's mapping of one level written through the target's codec
// gives: the dither with the same seeded draws, look-up tables into 8 and
// 16 bits (inverted too, and after the table was changed), and the
// floating-point activities; for 8- and 16-bit sources over every level.
#include "image/access/image_format_info.h"
#include "image/output/export/raw_export_converter.h"
#include "platform/win/crt_rand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

ImageFormatInfo Format(int bits, short photometric = 1)
{
    ImageFormatInfo f;
    f.SetWidth(1);
    f.SetHeight(1);
    f.SetSamplesPerPixel(1);
    f.SetBitsPerSample(short(bits));
    f.SetBitsPerPixel(short(bits));
    f.SetPhotometric(photometric);
    return f;
}

// Every level of the source's pixel size, then a pseudo-random run.
std::vector<uint8_t> SourceLine(const PixelCodec& source)
{
    const size_t values = source.GetStep() == 1 ? 256 : 65536;
    std::vector<uint8_t> line;
    uint32_t x = 12345;
    for (size_t i = 0; i < values + 3001; ++i) {
        uint32_t v = uint32_t(i);
        if (i >= values) {
            x = x * 1103515245u + 12345u;
            v = (x >> 8) % values;
        }
        for (int b = 0; b < source.GetStep(); ++b)
            line.push_back(uint8_t(v >> (8 * b)));
    }
    return line;
}

// The converter's line and the pixels written one by one through the codecs.
void ExpectLikePixels(const ImageDataConverter& c, const std::function<uint32_t(uint32_t)>& f,
                      const std::string& what)
{
    const PixelCodec& s = c.GetSourceCodec();
    const PixelCodec& t = c.GetTargetCodec();
    const std::vector<uint8_t> in = SourceLine(s);
    const int32_t count = int32_t(in.size() / size_t(s.GetStep()));
    std::vector<uint8_t> line(size_t(count) * size_t(t.GetStep()), 0xCD);
    std::vector<uint8_t> pixels(line.size(), 0xCD);
    Win::SRand(99);
    c.ConvertLine(line.data(), in.data(), count);
    Win::SRand(99);
    for (int32_t i = 0; i < count; ++i)
        t.Write(pixels.data() + size_t(i) * size_t(t.GetStep()),
                f(s.Read(in.data() + size_t(i) * size_t(s.GetStep()))));
    int wrong = 0;
    for (size_t k = 0; k < line.size(); ++k)
        wrong += line[k] != pixels[k];
    EXPECT_EQ(wrong, 0) << what;
}

SmartActivityLookUp Activities(int32_t n)
{
    SmartActivityLookUp a;
    a.Resize(n);
    for (int32_t i = 0; i < n; ++i)
        a.data()[i] = 0.37 * double(i) * double(i) - 12.5 * double(i) + 3.0;
    return a;
}

} // namespace

TEST(RawExportLines, DitherDrawsAsTheMappingOfEachLevel)
{
    struct Case
    {
        int sourceBits, targetBits;
        bool inverted;
        int32_t lower, upper;
    } cases[] = {
        {16, 8, false, 100, 60000}, {16, 8, true, 0, 65535},    {16, 8, false, 60000, 100},
        {16, 12, false, 3, 50003},  {16, 16, false, 0, 65535},  {8, 4, false, 10, 250},
        {8, 1, true, 0, 255},       {16, 8, false, 1000, 1255}, {16, 8, false, 5, 5},
    };
    for (const Case& k : cases) {
        const PixelCodec s(Format(k.sourceBits), false), t(Format(k.targetBits), k.inverted);
        LevelRangeReducer r(s, t, k.lower, k.upper);
        ExpectLikePixels(
            r, [&r](uint32_t v) { return r.Map(v); },
            std::to_string(k.sourceBits) + " to " + std::to_string(k.targetBits) + " range " +
                std::to_string(k.lower) + ".." + std::to_string(k.upper) +
                (k.inverted ? " inverted" : ""));
    }
}

TEST(RawExportLines, TablesAndActivitiesAsTheirEntries)
{
    for (int sourceBits : {8, 12, 16})
        for (int targetBits : {8, 16})
            for (bool inverted : {false, true}) {
                const PixelCodec s(Format(sourceBits), false), t(Format(targetBits), inverted);
                const std::string what = std::to_string(sourceBits) + " to " +
                                         std::to_string(targetBits) + (inverted ? " inverted" : "");
                LookUpTableConverter c(s, t);
                c.FillFromActivities(Activities(s.GetLevels()), 7, s.GetLevels() - 9);
                auto entry = [&c](uint32_t v) { return v < c.Table().size() ? c.Table()[v] : 0u; };
                ExpectLikePixels(c, entry, what);
                // A change of the table after a line is seen by the next one.
                for (size_t i = 0; i < c.Table().size(); i += 3)
                    c.Table()[i] = uint32_t(i * 7 % size_t(t.GetLevels()));
                ExpectLikePixels(c, entry, what + ", changed table");
            }
    for (int sourceBits : {8, 16}) {
        const PixelCodec s(Format(sourceBits), false), t(Format(32, 8), false);
        // A table shorter than the levels gives 0 beyond it.
        const SmartActivityLookUp a = Activities(s.GetLevels() / 2);
        CopyActivityConverter c(s, t, a);
        ExpectLikePixels(
            c,
            [&a](uint32_t v) {
                if (v >= uint32_t(a.GetCount())) return 0u;
                const float f = float(a[int32_t(v)]);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                return bits;
            },
            "float from " + std::to_string(sourceBits));
    }
}
