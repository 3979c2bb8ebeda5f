/*
 * Converts image lines from one pixel format to another while they are exported. A PixelCodec
 * picks the read and write functions for a format, and each converter supplies the mapping of
 * values between them, by copy, shift, level range or table. ConverterAccess takes turned lines
 * from RotOpAccess and passes them through a converter into its one line buffer. Some converters
 * fill scratch tables or draws inside the const ConvertLine, so one object must not convert two
 * lines at the same time. The functions at the end turn activity limits into table indices.
 */
#include "image/output/export/raw_export_converter.h"

#include "image/access/image_format_info.h"
#include "platform/win/crt_rand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Needs a compiler that accepts a target attribute per function; whether the processor has AVX2 is
// asked at run time by HasAvx2.
#define VEXA_DITHER_AVX2 1
#endif

namespace {

// Copied bytewise because a line may start at an odd address; the bytes are taken in the machine's
// order.
uint16_t Load16(const unsigned char* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(unsigned char* p, uint32_t v)
{
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

// Reverses 0 .. levels - 1: with 256 levels 10 becomes 245. The 64-bit step keeps the subtraction
// from overflowing.
uint32_t Inverted(uint32_t v, int32_t levels)
{
    return uint32_t(int64_t(levels) - int64_t(v) - 1);
}

// Stands in for formats the codec does not handle: each pixel reads as 0, and WriteNothing leaves
// the target bytes as they were.
uint32_t ReadNothing(const unsigned char*)
{
    return 0;
}
void WriteNothing(unsigned char*, uint32_t, int32_t) {}

uint32_t ReadGray8(const unsigned char* p)
{
    return *p;
}
void WriteGray8(unsigned char* p, uint32_t v, int32_t)
{
    *p = uint8_t(v);
}
void WriteGray8Inv(unsigned char* p, uint32_t v, int32_t levels)
{
    *p = uint8_t(Inverted(v, levels));
}

uint32_t ReadGray16(const unsigned char* p)
{
    return Load16(p);
}
void WriteGray16(unsigned char* p, uint32_t v, int32_t)
{
    Store16(p, v);
}
void WriteGray16Inv(unsigned char* p, uint32_t v, int32_t levels)
{
    Store16(p, Inverted(v, levels));
}

// The weights add up to 1000, so a grey pixel with three equal samples keeps its value exactly;
// pure red of 255 gives 76.
uint32_t ReadRGB8(const unsigned char* p)
{
    return (uint32_t(p[0]) * 299 + uint32_t(p[1]) * 587 + uint32_t(p[2]) * 114) / 1000;
}
void WriteRGB8(unsigned char* p, uint32_t v, int32_t)
{
    p[0] = p[1] = p[2] = uint8_t(v);
}
void WriteRGB8Inv(unsigned char* p, uint32_t v, int32_t levels)
{
    WriteRGB8(p, Inverted(v, levels), levels);
}

// The largest sum, 65535 * 1000, still fits into 32 bits.
uint32_t ReadRGB16(const unsigned char* p)
{
    return (uint32_t(Load16(p)) * 299 + uint32_t(Load16(p + 2)) * 587 +
            uint32_t(Load16(p + 4)) * 114) /
           1000;
}
void WriteRGB16(unsigned char* p, uint32_t v, int32_t)
{
    Store16(p, v);
    Store16(p + 2, v);
    Store16(p + 4, v);
}
void WriteRGB16Inv(unsigned char* p, uint32_t v, int32_t levels)
{
    WriteRGB16(p, Inverted(v, levels), levels);
}

// The four bytes travel as a bit pattern without regard to their meaning, which lets
// CopyActivityConverter send floats this way.
uint32_t ReadWord(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteWord(unsigned char* p, uint32_t v, int32_t)
{
    std::memcpy(p, &v, 4);
}

// Every source pixel of a grey line through a table of output pixels.
template <class S, class T>
void ThroughTable(void* target, const void* source, int32_t count, const T* table)
{
    auto* t = static_cast<unsigned char*>(target);
    auto* s = static_cast<const unsigned char*>(source);
    for (int32_t i = 0; i < count; ++i) {
        S v;
        std::memcpy(&v, s + size_t(i) * sizeof(S), sizeof(S));
        // There is no range check: the table must have an entry for every value S can hold.
        const T w = table[v];
        std::memcpy(t + size_t(i) * sizeof(T), &w, sizeof(T));
    }
}

#ifdef VEXA_DITHER_AVX2
// The dither of 16-bit levels into 8-bit pixels eight at a time, as the
// line loop does it pixel by pixel: the level clamped to lo .. hi, its
// entry of the scaled table (lower output, first draw giving it), one plus
// that output for a draw below the first, written inverted when asked.
// Returns the pixels done; the caller does the rest.
__attribute__((target("avx2"))) int32_t
DitherGrey16To8Avx2(uint8_t* out, const unsigned char* in, const int* draws, int32_t count,
                    const uint32_t* scaled, int32_t lo, int32_t hi, bool inverted, int32_t levels)
{
    const __m256i low = _mm256_set1_epi32(lo), high = _mm256_set1_epi32(hi);
    const __m256i lowBits = _mm256_set1_epi32(0xFFFF), top = _mm256_set1_epi32(levels - 1);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i v16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(i) * 2));
        __m256i c = _mm256_cvtepu16_epi32(v16);
        // The index becomes relative to lo, as the scaled table starts with the lowest level of
        // the range.
        c = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(c, low), high), low);
        const __m256i e = _mm256_i32gather_epi32(reinterpret_cast<const int*>(scaled), c, 4);
        const __m256i draw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(draws + i));
        // Draws and first draws lie in 0 .. 32768: a signed comparison.
        const __m256i below = _mm256_cmpgt_epi32(_mm256_srli_epi32(e, 16), draw);
        // A true comparison is -1 in its lane, so subtracting it adds the one.
        __m256i o = _mm256_sub_epi32(_mm256_and_si256(e, lowBits), below);
        if (inverted) o = _mm256_sub_epi32(top, o);
        // Keeps the low byte as the cast of the scalar writer does; without it the packing below
        // would saturate instead.
        o = _mm256_and_si256(o, _mm256_set1_epi32(0xFF));
        const __m256i words = _mm256_packus_epi32(o, o);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        // The packing works within each 128-bit half, so the eight bytes end up in two groups of
        // four, at words 0 and 4.
        const uint32_t first4 = uint32_t(_mm256_extract_epi32(bytes, 0));
        const uint32_t last4 = uint32_t(_mm256_extract_epi32(bytes, 4));
        std::memcpy(out + i, &first4, 4);
        std::memcpy(out + i + 4, &last4, 4);
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

bool IsGrey(PixelCodec::Kind k)
{
    return k == PixelCodec::KIND_GRAY8 || k == PixelCodec::KIND_GRAY16;
}

// The number of values a grey source pixel can hold.
size_t ValuesOf(PixelCodec::Kind k)
{
    return k == PixelCodec::KIND_GRAY8 ? 256 : 65536;
}

} // namespace

// ---------------------------------------------------------------- codec

PixelCodec::PixelCodec(const ImageFormatInfo& format, bool inverted)
    : m_read(&ReadNothing), m_write(&WriteNothing), m_inverted(inverted)
{
    const int bytesPerPixel = format.GetBytesPerPixel();
    const int bytesPerSample = format.GetBytesPerSample();
    const short bits = format.GetBitsPerSample();
    // 2^bits as a level count; 32-bit samples have no count that fits.
    const int32_t levels = bits > 0 && bits < 31 ? int32_t(1) << bits : 0;
    // A format that matches no case keeps ReadNothing and WriteNothing from the initialisers.
    switch (format.GetPhotometric()) {
    case 0:
    case 1:
        if (bytesPerPixel == 1) {
            m_read = &ReadGray8;
            m_write = inverted ? &WriteGray8Inv : &WriteGray8;
            m_step = 1;
            // One-byte grey has 256 levels whatever its bit count says; two-byte grey follows the
            // bits, so 12 bits give 4096.
            m_levels = 256;
            m_kind = KIND_GRAY8;
        } else if (bytesPerPixel == 2) {
            m_read = &ReadGray16;
            m_write = inverted ? &WriteGray16Inv : &WriteGray16;
            m_step = 2;
            m_levels = levels;
            m_kind = KIND_GRAY16;
        }
        break;
    case 2:
        if (bytesPerSample == 1) {
            m_read = &ReadRGB8;
            m_write = inverted ? &WriteRGB8Inv : &WriteRGB8;
            m_step = 3;
            m_levels = levels;
        } else if (bytesPerSample == 2) {
            m_read = &ReadRGB16;
            m_write = inverted ? &WriteRGB16Inv : &WriteRGB16;
            m_step = 6;
            m_levels = levels;
        }
        break;
    case 8:
        m_read = &ReadWord;
        m_write = &WriteWord;
        m_step = 4;
        m_levels = levels;
        m_kind = KIND_WORD;
        // WriteWord cannot invert, so the flag is dropped to keep IsInverted in step with what is
        // written.
        m_inverted = false;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- converters

ImageDataConverter::ImageDataConverter(const PixelCodec& source, const PixelCodec& target)
    : m_source(source), m_target(target)
{
}

ImageDataConverter::~ImageDataConverter() = default;

// The value stays, but the pixel size and an inversion of the target codec still take effect.
void CopyConverter::ConvertLine(void* target, const void* source, int32_t count) const
{
    Run(target, source, count, [](uint32_t v) { return v; });
}

ShiftRightConverter::ShiftRightConverter(const PixelCodec& source, const PixelCodec& target,
                                         int shift)
    : ImageDataConverter(source, target), m_shift(std::clamp(shift, 0, 31))
{
}

void ShiftRightConverter::ConvertLine(void* target, const void* source, int32_t count) const
{
    const int s = m_shift;
    // The constructor limits the shift to 0 .. 31, as a shift by the full width of the type is
    // undefined. From 12 to 8 bits, a shift of 4 takes 4095 to 255.
    Run(target, source, count, [s](uint32_t v) { return v >> s; });
}

ShiftLeftConverter::ShiftLeftConverter(const PixelCodec& source, const PixelCodec& target,
                                       int shift)
    : ImageDataConverter(source, target), m_shift(std::clamp(shift, 0, 31))
{
}

void ShiftLeftConverter::ConvertLine(void* target, const void* source, int32_t count) const
{
    const int s = m_shift;
    const uint32_t top = uint32_t(int64_t(m_source.GetLevels()) - 1);
    const uint32_t targetTop = uint32_t(int64_t(m_target.GetLevels()) - 1);
    // The top source level goes to the top target level, since the shift alone would miss it: from
    // 8 to 16 bits 254 gives 65024, and 255 gives 65535 instead of 65280.
    Run(target, source, count, [=](uint32_t v) { return v < top ? v << s : targetTop; });
}

LevelRangeReducer::LevelRangeReducer(const PixelCodec& source, const PixelCodec& target,
                                     int32_t lower, int32_t upper)
    : ImageDataConverter(source, target), m_lower(std::min(lower, upper)),
      m_upper(std::max(lower, upper))
{
    const int64_t n = source.GetLevels(), l = target.GetLevels();
    // A range no wider than the target is only moved, to a place in the target in proportion to
    // its place in the source. With 4096 source and 256 target levels, 1000 .. 1099 has width 100
    // and offset 156 * 1000 / 3996 = 39, so it lands on 39 .. 138.
    m_width = int64_t(m_upper) - m_lower + 1;
    // A range that spans every source level (N - d = 0) needs no lift.
    m_offset = m_width <= l && n != m_width ? (l - m_width) * m_lower / (n - m_width) : 0;
    constexpr int64_t kMostTabled = int64_t(1) << 20;
    // The output must fit the low 16 bits of an entry, hence the limit on l; wider ranges are left
    // to Map to bound the table's memory.
    if (m_width > l && l > 0 && l <= 65536 && m_width <= kMostTabled) {
        // Map gives o + 1 when b = (c + 1) L - (o + 1) d exceeds the
        // dither floor(r L / R), that is when r L < b R: for the draws r
        // below ceil(b R / L) (none when b <= 0, all when that is past R).
        const int64_t R = Win::RAND_MAX15;
        m_scaled.resize(size_t(m_width));
        for (int64_t c = 0; c < m_width; ++c) {
            const int64_t o = l * c / m_width;
            const int64_t b = (c + 1) * l - (o + 1) * m_width;
            const int64_t first = b <= 0 ? 0 : std::min<int64_t>((b * R + l - 1) / l, R + 1);
            // For 256 target levels and a width of 1000, c = 3 gives o = 0 and b = 1024 - 1000 =
            // 24. With R = 32767 the first draw that keeps 0 is 3072, so about 9.4 percent of such
            // pixels become 1.
            m_scaled[size_t(c)] = uint32_t(first) << 16 | uint32_t(o);
        }
    }
}

// Takes one random draw per call when the range is wider than the target and none otherwise, so
// the number of calls decides where the random sequence stands.
uint32_t LevelRangeReducer::Map(uint32_t v) const
{
    const int64_t c = std::clamp<int64_t>(v, m_lower, m_upper) - m_lower;
    const int64_t l = m_target.GetLevels();
    if (m_width <= l) return uint32_t(c + m_offset);
    const int64_t o = l * c / m_width;
    const int64_t dither = int64_t(Win::Rand()) * l / Win::RAND_MAX15;
    // At the last output o = l - 1 the left side is at most 0 and the dither is never negative, so
    // the result cannot pass the top level.
    return uint32_t((c + 1) * l - (o + 1) * m_width > dither ? o + 1 : o);
}

void LevelRangeReducer::ConvertLine(void* target, const void* source, int32_t count) const
{
    if (m_width <= m_target.GetLevels()) {
        const int64_t lo = m_lower, hi = m_upper, offset = m_offset;
        Run(target, source, count,
            [=](uint32_t v) { return uint32_t(std::clamp<int64_t>(v, lo, hi) - lo + offset); });
        return;
    }
    // Without a table every pixel goes through Map, which gives the same results more slowly.
    if (m_scaled.empty() || count <= 0) {
        Run(target, source, count, [this](uint32_t v) { return Map(v); });
        return;
    }
    // One draw per pixel in pixel order, as Map draws them, taken for the
    // whole line at once.
    m_draws.resize(size_t(count));
    Win::RandFill(m_draws.data(), count);
    const int* draw = m_draws.data();
    const uint32_t* scaled = m_scaled.data();
    const int64_t lo = m_lower, hi = m_upper;
    int32_t i = 0;
#ifdef VEXA_DITHER_AVX2
    if (m_source.GetKind() == PixelCodec::KIND_GRAY16 &&
        m_target.GetKind() == PixelCodec::KIND_GRAY8 && HasAvx2()) {
        i = DitherGrey16To8Avx2(static_cast<uint8_t*>(target),
                                static_cast<const unsigned char*>(source), draw, count, scaled,
                                m_lower, m_upper, m_target.IsInverted(), m_target.GetLevels());
        // The vector loop leaves up to seven pixels. The pointers and draws move past the finished
        // ones, and i restarts at 0 because it counts from the moved draw pointer.
        if (i == count) return;
        target = static_cast<uint8_t*>(target) + i;
        source = static_cast<const uint8_t*>(source) + size_t(i) * 2;
        count -= i;
        draw += i;
        i = 0;
    }
#endif
    // The draw index advances with each call, so Run has to call this once per pixel in order.
    Run(target, source, count, [&i, draw, scaled, lo, hi](uint32_t v) {
        const uint32_t e = scaled[size_t(std::clamp<int64_t>(v, lo, hi) - lo)];
        const uint32_t o = e & 0xFFFFu;
        return uint32_t(draw[i++]) < (e >> 16) ? o + 1 : o;
    });
}

LookUpTableConverter::LookUpTableConverter(const PixelCodec& source, const PixelCodec& target)
    : ImageDataConverter(source, target)
{
    // Until it is filled, the table maps every level to 0.
    m_table.assign(size_t(std::max<int32_t>(source.GetLevels(), 0)), 0u);
}

void LookUpTableConverter::FillFromActivities(const SmartActivityLookUp& activities, int32_t lower,
                                              int32_t upper)
{
    // The typed tables are derived from m_table and have to be rebuilt by the next ConvertLine.
    m_typedStale = true;
    const int32_t n = std::min<int32_t>(activities.GetCount(), int32_t(m_table.size()));
    if (n < 1) return;
    lower = std::clamp(lower, 0, n - 1);
    upper = std::clamp(upper, 0, n - 1);
    const int64_t l = m_target.GetLevels();
    // Above 256 levels the upper limit lands one below the top level, which stays for activities
    // beyond it and for the last entry. With 65536 levels and limits 0 and 100, 50 gives 32767 and
    // 100 gives 65534.
    const double m = double(l > 256 ? l - 2 : l - 1);
    const double a0 = activities[lower], a1 = activities[upper];
    // Negative for a falling table; the quotient below still runs from 0 at lower to 1 at upper.
    const double span = a1 - a0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        double x;
        if (span != 0.0 && std::isfinite(span))
            x = (activities[i] - a0) / span * m;
        else
            // One activity at both ends: a step from the bottom to the top
            // at that activity, in the direction of the table.
            x = activities[i] > a0 ? m : 0.0;
        if (!std::isfinite(x)) x = 0.0;
        const double r = x < 0 ? x - 0.5 : x + 0.5;
        // The limits are tested as double, because casting a value outside the range of int64_t is
        // undefined.
        int64_t c = r >= double(l) ? l : r <= -1.0 ? -1 : int64_t(r);
        if (c >= l - 1) c = l - 1;
        if (c < 1) c = 0;
        m_table[size_t(i)] = uint32_t(c);
    }
    // The last entry gets the top level whatever its activity is, even when the table falls.
    m_table[size_t(n - 1)] = uint32_t(l - 1);
}

void LookUpTableConverter::ConvertLine(void* target, const void* source, int32_t count) const
{
    const uint32_t* table = m_table.data();
    const uint32_t size = uint32_t(m_table.size());
    auto f = [=](uint32_t v) { return v < size ? table[v] : 0u; };
    const PixelCodec::Kind sk = m_source.GetKind(), tk = m_target.GetKind();
    // Colour and word pixels have no typed table and take the general loop.
    if (!IsGrey(sk) || !IsGrey(tk)) {
        Run(target, source, count, f);
        return;
    }
    if (m_typedStale) {
        // The pixels the loop of Run writes for every source value.
        const size_t n = ValuesOf(sk);
        const int64_t levels = m_target.GetLevels();
        const bool inverted = m_target.IsInverted();
        auto pixel = [&](uint32_t v) {
            const uint32_t out = f(v);
            // The inversion is already in the table, as ThroughTable bypasses the target's write
            // function.
            return inverted ? uint32_t(levels - int64_t(out) - 1) : out;
        };
        m_typed8.clear();
        m_typed16.clear();
        if (tk == PixelCodec::KIND_GRAY8) {
            m_typed8.resize(n);
            for (size_t v = 0; v < n; ++v)
                m_typed8[v] = uint8_t(pixel(uint32_t(v)));
        } else {
            m_typed16.resize(n);
            for (size_t v = 0; v < n; ++v)
                m_typed16[v] = uint16_t(pixel(uint32_t(v)));
        }
        m_typedStale = false;
    }
    if (sk == PixelCodec::KIND_GRAY8) {
        if (tk == PixelCodec::KIND_GRAY8)
            ThroughTable<uint8_t>(target, source, count, m_typed8.data());
        else
            ThroughTable<uint8_t>(target, source, count, m_typed16.data());
    } else {
        if (tk == PixelCodec::KIND_GRAY8)
            ThroughTable<uint16_t>(target, source, count, m_typed8.data());
        else
            ThroughTable<uint16_t>(target, source, count, m_typed16.data());
    }
}

CopyActivityConverter::CopyActivityConverter(const PixelCodec& source, const PixelCodec& target,
                                             const SmartActivityLookUp& activities)
    : ImageDataConverter(source, target), m_activities(activities)
{
    // Each activity is narrowed to a 32-bit float once here, and its bits are kept as a word for
    // the target to write.
    m_bits.resize(size_t(std::max<int32_t>(activities.GetCount(), 0)));
    for (size_t i = 0; i < m_bits.size(); ++i) {
        const float f = float(activities[int32_t(i)]);
        std::memcpy(&m_bits[i], &f, 4);
    }
}

void CopyActivityConverter::ConvertLine(void* target, const void* source, int32_t count) const
{
    const uint32_t* bits = m_bits.data();
    const uint32_t size = uint32_t(m_bits.size());
    // A value without an entry gives zero bits, which read as the float 0.0.
    Run(target, source, count, [=](uint32_t v) { return v < size ? bits[v] : 0u; });
}

// ---------------------------------------------------------------- access

ConverterAccess::ConverterAccess(const ImageRawAccess& source, int targetBytesPerPixel,
                                 short operation, ImageDataConverter* converter)
    : RotOpAccess(source.getBytesPerPixel(), source, operation), m_converter(converter)
{
    const uint64_t size =
        uint64_t(std::max(m_width, 0)) * uint64_t(std::max(targetBytesPerPixel, 0));
    // A line too large for 32 bits gets size 0 and so no buffer, and valid() then reports false.
    m_targetLineSize = size > 0xFFFFFFFFu ? 0 : uint32_t(size);
    if (m_converter && m_targetLineSize > 0) m_line.Allocate(m_targetLineSize);
}

ConverterAccess::~ConverterAccess() = default;

bool ConverterAccess::valid() const
{
    return RotOpAccess::valid() && (!m_converter || m_line.get());
}

// With a converter, every call overwrites the same buffer, so a returned line is valid only until
// the next call. Without one, the line of RotOpAccess is passed on as it is.
const void* ConverterAccess::getLine(int32_t y) const
{
    const void* line = RotOpAccess::getLine(y);
    if (!line || !m_converter) return line;
    unsigned char* buffer = m_line.get();
    if (!buffer) return nullptr;
    m_converter->ConvertLine(buffer, line, m_width);
    return buffer;
}

bool ConverterAccess::copyLine(int32_t y, void* buffer) const
{
    const void* line = getLine(y);
    if (!line || !buffer) return false;
    // The caller's buffer must hold a converted line when there is a converter, else a turned
    // source line.
    std::memcpy(buffer, line, m_converter ? m_targetLineSize : m_lineSize);
    return true;
}

// ---------------------------------------------------------------- indices

namespace RawExportUtil {

// Finds the entry with the smallest activity not below the given one. For 15, the rising table 0,
// 10, 20, 30 gives 2 and the falling 30, 20, 10, 0 gives 1. When all entries are lower, the result
// is n or -1, just outside the table, so it must be limited before use as an index.
int32_t LowerActivityIndex(const SmartActivityLookUp& table, double activity)
{
    const int32_t n = table.GetCount();
    switch (table.GetMonotony()) {
    case SmartActivityLookUp::RISING:
        for (int32_t i = 0; i < n; ++i)
            if (table[i] >= activity) return i;
        return n;
    case SmartActivityLookUp::FALLING:
        for (int32_t i = n - 1; i >= 0; --i)
            if (table[i] >= activity) return i;
        return -1;
    default:
        return 0;
    }
}

// The counterpart finds the largest activity not above the given one: 15 gives 1 in that rising
// table and 2 in the falling one. When all entries are higher, the result is -1 or n; a table that
// is not monotone gives 0.
int32_t UpperActivityIndex(const SmartActivityLookUp& table, double activity)
{
    const int32_t n = table.GetCount();
    switch (table.GetMonotony()) {
    case SmartActivityLookUp::RISING:
        for (int32_t i = n - 1; i >= 0; --i)
            if (table[i] <= activity) return i;
        return -1;
    case SmartActivityLookUp::FALLING:
        for (int32_t i = 0; i < n; ++i)
            if (table[i] <= activity) return i;
        return n;
    default:
        return 0;
    }
}

} // namespace RawExportUtil
