#include "image/raw/image_raw_access.h"

#include "image/access/image_file_access.h"
#include "image/bitmap/packed_dib.h"
#include "image/raw/image_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool ImageRawAccess::ByteMemory::Allocate(size_t size)
{
    Free();
    m_bytes = ImageMemory::Allocate(size, m_size);
    return m_bytes != nullptr;
}

void ImageRawAccess::ByteMemory::Free()
{
    ImageMemory::Free(m_bytes, m_size);
    m_bytes = nullptr;
    m_size = 0;
}

ImageRawAccess::ImageRawAccess(int bytesPerPixel, int32_t width, int32_t height, bool inMemory,
                               ImageFileAccess* file)
    : m_bytesPerPixel(bytesPerPixel), m_width(width > 0 ? width : 0),
      m_height(height > 0 ? height : 0), m_inMemory(inMemory), m_fileAccess(file)
{
    const uint64_t size = uint64_t(m_width) * uint64_t(bytesPerPixel > 0 ? bytesPerPixel : 0);
    m_lineSize = size > 0xFFFFFFFFu ? 0 : uint32_t(size);
}

ImageRawAccess::~ImageRawAccess() = default;

void ImageRawAccess::SetFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    m_fileAccess = access;
}

bool ImageRawAccess::copyLine(int32_t y, void* buffer) const
{
    const void* line = getLine(y);
    if (!line) return false;
    std::memcpy(buffer, line, m_lineSize);
    return true;
}

bool ImageRawAccess::copyColumn(int32_t x, void* buffer) const
{
    if (x < 0 || x >= m_width) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    const size_t bpp = size_t(m_bytesPerPixel);
    for (int32_t y = 0; y < m_height; ++y) {
        const auto* line = static_cast<const unsigned char*>(getLine(y));
        if (!line) return false;
        std::memcpy(out + size_t(y) * bpp, line + size_t(x) * bpp, bpp);
    }
    return true;
}

bool ImageRawAccess::shiftRightData(short)
{
    return false;
}

bool ImageRawAccess::valid() const
{
    return true;
}

bool ImageRawAccess::rehash(int, int32_t, int32_t)
{
    return true;
}

int32_t ImageRawAccess::getFreeLines() const
{
    return 1;
}

const void* ImageRawAccess::peekLine(int32_t) const
{
    return nullptr;
}

unsigned char* ImageRawAccess::lineForWriting(int32_t)
{
    return nullptr;
}

namespace {

template <size_t N> void ReversePixels(unsigned char* buffer, uint32_t n)
{
    unsigned char* a = buffer;
    unsigned char* b = buffer + size_t(n - 1) * N;
    unsigned char tmp[N];
    for (; a < b; a += N, b -= N) {
        std::memcpy(tmp, a, N);
        std::memcpy(a, b, N);
        std::memcpy(b, tmp, N);
    }
}

} // namespace

void ImageRawAccess::reverseBuffer(unsigned char* buffer, uint32_t size) const
{
    const uint32_t bpp = uint32_t(m_bytesPerPixel);
    if (!buffer || bpp == 0) return;
    const uint32_t n = size / bpp;
    if (n < 2) return;
    switch (bpp) {
    case 1:
        std::reverse(buffer, buffer + n);
        return;
    case 2:
        ReversePixels<2>(buffer, n);
        return;
    case 3:
        ReversePixels<3>(buffer, n);
        return;
    case 6:
        ReversePixels<6>(buffer, n);
        return;
    default:
        break;
    }
    unsigned char* a = buffer;
    unsigned char* b = buffer + size_t(n - 1) * bpp;
    for (; a < b; a += bpp, b -= bpp)
        std::swap_ranges(a, a + bpp, b);
}

// ---------------------------------------------------------------- memory

MemoryAccess::MemoryAccess(int bytesPerPixel, int32_t width, int32_t height, ImageFileAccess* file)
    : ImageRawAccess(bytesPerPixel, width, height, true, file)
{
    const uint64_t size = uint64_t(m_lineSize) * uint64_t(m_height);
    if (m_lineSize > 0 && size > 0 && size <= SIZE_MAX) m_block.Allocate(size_t(size));
}

const void* MemoryAccess::getLine(int32_t y) const
{
    if (y < 0 || y >= m_height || !m_block.get()) return nullptr;
    return m_block.get() + size_t(y) * m_lineSize;
}

unsigned char* MemoryAccess::lineForWriting(int32_t y)
{
    if (y < 0 || y >= m_height || !m_block.get()) return nullptr;
    return m_block.get() + size_t(y) * m_lineSize;
}

void MemoryAccess::setLine(int32_t y, const void* line)
{
    if (y < 0 || y >= m_height || !m_block.get() || !line) return;
    std::memcpy(m_block.get() + size_t(y) * m_lineSize, line, m_lineSize);
}

bool MemoryAccess::shiftRightData(short bits)
{
    if (!m_block.get() || bits < 0) return false;
    const size_t size = size_t(m_lineSize) * size_t(m_height);
    if (m_bytesPerPixel == 1) {
        unsigned char* p = m_block.get();
        for (size_t i = 0; i < size; ++i)
            p[i] = bits >= 8 ? 0 : uint8_t(p[i] >> bits);
        return true;
    }
    if (m_bytesPerPixel == 2) {
        auto* p = reinterpret_cast<uint16_t*>(m_block.get());
        for (size_t i = 0; i < size / 2; ++i)
            p[i] = bits >= 16 ? 0 : uint16_t(p[i] >> bits);
        return true;
    }
    return false;
}

bool MemoryAccess::valid() const
{
    return m_block.get() != nullptr;
}

// ---------------------------------------------------------------- bitmap

DIBAccess::DIBAccess(PackedDIB& dib, ImageFileAccess* file)
    : ImageRawAccess((dib.BitsPerPixel() + 7) / 8, dib.Width(), dib.Height(), true, file),
      m_dib(new (std::nothrow) PackedDIB(dib))
{
}

DIBAccess::~DIBAccess() = default;

const void* DIBAccess::getLine(int32_t y) const
{
    if (!valid() || y < 0 || y >= m_height) return nullptr;
    return m_dib->getLine(y);
}

unsigned char* DIBAccess::lineForWriting(int32_t y)
{
    if (!valid() || y < 0 || y >= m_height) return nullptr;
    return m_dib->getLine(y);
}

void DIBAccess::setLine(int32_t y, const void* line)
{
    if (!valid() || y < 0 || y >= m_height || !line) return;
    std::memcpy(m_dib->getLine(y), line, m_lineSize);
}

bool DIBAccess::shiftRightData(short bits)
{
    return valid() && m_dib->shiftRightData(bits);
}

bool DIBAccess::valid() const
{
    return m_dib && m_dib->isValid();
}

// ---------------------------------------------------------------- area

namespace {

SV::T_RECTANGLE<int32_t> ClipToSource(const ImageRawAccess& source,
                                      const SV::T_RECTANGLE<int32_t>& rect)
{
    SV::T_RECTANGLE<int32_t> all(SV::T_POINT<int32_t>(0, 0), source.getSize());
    return all.GetIntersection(rect);
}

} // namespace

AreaAccess::AreaAccess(ImageRawAccess& source, const SV::T_RECTANGLE<int32_t>& rect)
    : ImageRawAccess(source.getBytesPerPixel(), ClipToSource(source, rect).GetWidth(),
                     ClipToSource(source, rect).GetHeight(), source.inMemory(), nullptr),
      m_source(&source)
{
    m_fileAccess = source.GetFileAccess();
    const SV::T_RECTANGLE<int32_t> r = ClipToSource(source, rect);
    if (!r.IsEmpty()) {
        m_xOffset = uint32_t(r.Left()) * uint32_t(m_bytesPerPixel);
        m_yOffset = r.Top();
    }
    m_buffer.Allocate(source.getLineSize());
}

const void* AreaAccess::getLine(int32_t y) const
{
    if (y < 0 || y >= m_height) return nullptr;
    const auto* line = static_cast<const unsigned char*>(m_source->getLine(y + m_yOffset));
    return line ? line + m_xOffset : nullptr;
}

void AreaAccess::setLine(int32_t y, const void* line)
{
    if (y < 0 || y >= m_height || !line || !m_buffer.get()) return;
    if (!m_source->copyLine(y + m_yOffset, m_buffer.get())) return;
    std::memcpy(m_buffer.get() + m_xOffset, line, m_lineSize);
    m_source->setLine(y + m_yOffset, m_buffer.get());
}

bool AreaAccess::copyLine(int32_t y, void* buffer) const
{
    if (y < 0 || y >= m_height || !m_buffer.get()) return false;
    if (!m_source->copyLine(y + m_yOffset, m_buffer.get())) return false;
    std::memcpy(buffer, m_buffer.get() + m_xOffset, m_lineSize);
    return true;
}

bool AreaAccess::valid() const
{
    return m_source->valid() && m_buffer.get();
}

// ---------------------------------------------------------------- rotation

namespace {

bool SwapsAxes(short operation)
{
    return operation >= 0 && operation <= 7 && (operation & 2);
}

// Bytes of band memory when the source is in memory: enough turned lines
// that each source row gives about a kilobyte to a band (rows far apart are
// read well only in runs of several cache lines), and few enough that the
// band stays in the processor's last cache. The cache's bands are larger,
// so that few passes read the file.
constexpr size_t kMemoryBand = size_t(8) << 20;
constexpr size_t kCachedBand = size_t(64) << 20;
// Turned lines a pass of a copy into memory writes at once: 1,024 bytes of
// each source row.
constexpr size_t kCopyRowBytes = 4096;

// Where the pixels of one chunk of source rows go: result line k (of
// lines) is source column column0 + k, or column0 - k from the right; row j
// of the chunk goes to position first + j of each line, or first - j when
// the columns are read from the bottom up.
struct TurnTiles
{
    const unsigned char* const* rows; // the chunk's rows
    int32_t count;                    // rows in the chunk
    unsigned char* const* lines;      // the result lines
    int32_t lineCount;
    int32_t column0;
    bool fromRight;
    size_t position; // of the chunk's first row
    bool reversed;   // rows go to descending positions

    size_t Column(int32_t k) const { return size_t(fromRight ? column0 - k : column0 + k); }
    size_t Position(int32_t j) const
    {
        return reversed ? position - size_t(j) : position + size_t(j);
    }
};

// Any pixel size, pixel by pixel over a tile.
template <size_t N> void TilesOf(const TurnTiles& t, int32_t k0, int32_t k1, int32_t j0, int32_t j1)
{
    for (int32_t k = k0; k < k1; ++k) {
        unsigned char* out = t.lines[k];
        const size_t offset = t.Column(k) * N;
        for (int32_t j = j0; j < j1; ++j)
            std::memcpy(out + t.Position(j) * N, t.rows[j] + offset, N);
    }
}

// Tiles row by row of tiles: eight rows are read from left to right, as
// eight streams the processor fetches ahead; the result lines' few bytes of
// those rows stay in its cache meanwhile.
template <size_t N> void Tiled(const TurnTiles& t)
{
    for (int32_t j0 = 0; j0 < t.count; j0 += 8)
        for (int32_t k0 = 0; k0 < t.lineCount; k0 += 8)
            TilesOf<N>(t, k0, std::min(k0 + 8, t.lineCount), j0, std::min(j0 + 8, t.count));
}

#if defined(__SSE2__)

// The eight 16-bit values in reverse order.
inline __m128i Reversed16(__m128i v)
{
    v = _mm_shufflelo_epi16(v, 0x1B);
    v = _mm_shufflehi_epi16(v, 0x1B);
    return _mm_shuffle_epi32(v, 0x4E);
}

// 8 x 8 tiles of 16-bit pixels turned in registers: eight loads of eight
// pixels, eight stores.
void Tiled2(const TurnTiles& t)
{
    const int32_t whole = t.lineCount & ~7; // result lines in whole tiles
    int32_t j0 = 0;
    for (; j0 + 8 <= t.count; j0 += 8) {
        const size_t at = 2 * (t.reversed ? t.Position(j0 + 7) : t.Position(j0));
        // The next eight rows are asked for a cache line ahead of their use.
        const bool ahead = j0 + 16 <= t.count;
        for (int32_t k0 = 0; k0 < whole; k0 += 8) {
            // The tile's leftmost source column.
            const size_t left = t.fromRight ? t.Column(k0 + 7) : t.Column(k0);
            if (ahead && (k0 & 31) == 0)
                for (int i = 8; i < 16; ++i)
                    __builtin_prefetch(t.rows[j0 + i] + 2 * left, 0, 3);
            __m128i r[8];
            for (int i = 0; i < 8; ++i)
                r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.rows[j0 + i] + 2 * left));
            const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]);
            const __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]);
            const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]);
            const __m128i a3 = _mm_unpackhi_epi16(r[2], r[3]);
            const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]);
            const __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]);
            const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]);
            const __m128i a7 = _mm_unpackhi_epi16(r[6], r[7]);
            const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
            const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
            const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
            const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
            // Column left + m: rows j0 .. j0 + 7.
            const __m128i c[8] = {_mm_unpacklo_epi64(b0, b4), _mm_unpackhi_epi64(b0, b4),
                                  _mm_unpacklo_epi64(b1, b5), _mm_unpackhi_epi64(b1, b5),
                                  _mm_unpacklo_epi64(b2, b6), _mm_unpackhi_epi64(b2, b6),
                                  _mm_unpacklo_epi64(b3, b7), _mm_unpackhi_epi64(b3, b7)};
            for (int m = 0; m < 8; ++m) {
                const int32_t k = t.fromRight ? k0 + 7 - m : k0 + m;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(t.lines[k] + at),
                                 t.reversed ? Reversed16(c[m]) : c[m]);
            }
        }
        if (whole < t.lineCount) TilesOf<2>(t, whole, t.lineCount, j0, j0 + 8);
    }
    if (j0 < t.count) TilesOf<2>(t, 0, t.lineCount, j0, t.count);
}

// 8 x 8 tiles of bytes: eight loads of eight bytes, two columns a register.
void Tiled1(const TurnTiles& t)
{
    const int32_t whole = t.lineCount & ~7;
    int32_t j0 = 0;
    for (; j0 + 8 <= t.count; j0 += 8) {
        const size_t at = t.reversed ? t.Position(j0 + 7) : t.Position(j0);
        for (int32_t k0 = 0; k0 < whole; k0 += 8) {
            const size_t left = t.fromRight ? t.Column(k0 + 7) : t.Column(k0);
            __m128i r[8];
            for (int i = 0; i < 8; ++i)
                r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.rows[j0 + i] + left));
            const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]);
            const __m128i a1 = _mm_unpacklo_epi8(r[2], r[3]);
            const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]);
            const __m128i a3 = _mm_unpacklo_epi8(r[6], r[7]);
            const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
            const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
            // Columns left + 2i and left + 2i + 1, rows j0 .. j0 + 7 each.
            const __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2),
                                  _mm_unpacklo_epi32(b1, b3), _mm_unpackhi_epi32(b1, b3)};
            for (int m = 0; m < 8; ++m) {
                const __m128i pair = m & 1 ? _mm_unpackhi_epi64(c[m / 2], c[m / 2]) : c[m / 2];
                uint64_t v = uint64_t(_mm_cvtsi128_si64(pair));
                if (t.reversed) v = __builtin_bswap64(v);
                const int32_t k = t.fromRight ? k0 + 7 - m : k0 + m;
                std::memcpy(t.lines[k] + at, &v, 8);
            }
        }
        if (whole < t.lineCount) TilesOf<1>(t, whole, t.lineCount, j0, j0 + 8);
    }
    if (j0 < t.count) TilesOf<1>(t, 0, t.lineCount, j0, t.count);
}

#else

void Tiled2(const TurnTiles& t)
{
    Tiled<2>(t);
}
void Tiled1(const TurnTiles& t)
{
    Tiled<1>(t);
}

#endif

// n pixels of N bytes from in into out in reverse order (out[i] =
// in[n - 1 - i]); the buffers do not overlap.
template <size_t N> void ReverseCopy(unsigned char* out, const unsigned char* in, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (N == 2) {
        for (; i + 8 <= n; i += 8) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * (n - i - 8)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), Reversed16(v));
        }
    }
    if constexpr (N == 1) {
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, in + (n - i - 8), 8);
            v = __builtin_bswap64(v);
            std::memcpy(out + i, &v, 8);
        }
    }
#endif
    for (; i < n; ++i)
        std::memcpy(out + N * i, in + N * (n - 1 - i), N);
}

void ReverseCopyPixels(unsigned char* out, const unsigned char* in, size_t n, size_t bpp)
{
    switch (bpp) {
    case 1:
        ReverseCopy<1>(out, in, n);
        return;
    case 2:
        ReverseCopy<2>(out, in, n);
        return;
    case 3:
        ReverseCopy<3>(out, in, n);
        return;
    case 6:
        ReverseCopy<6>(out, in, n);
        return;
    default:
        for (size_t i = 0; i < n; ++i)
            std::memcpy(out + bpp * i, in + bpp * (n - 1 - i), bpp);
    }
}

} // namespace

RotOpAccess::RotOpAccess(int bytesPerPixel, const ImageRawAccess& source, short operation)
    : ImageRawAccess(bytesPerPixel, SwapsAxes(operation) ? source.getHeight() : source.getWidth(),
                     SwapsAxes(operation) ? source.getWidth() : source.getHeight(), true, nullptr),
      m_source(&source), m_operation(operation)
{
    m_fileAccess = source.GetFileAccess();
    m_buffer.Allocate(m_lineSize);
}

bool RotOpAccess::makeBand() const
{
    if (m_band) return true;
    if (m_lineSize == 0) return false;
    const size_t budget = m_source->inMemory() ? kMemoryBand : kCachedBand;
    // Whole cache lines of each source row go into one band: a multiple of
    // 64 bytes of source pixels where the budget allows it.
    size_t lines = budget / m_lineSize;
    const size_t perCacheLine = std::max<size_t>(64 / size_t(std::max(m_bytesPerPixel, 1)), 1);
    if (lines >= perCacheLine) lines -= lines % perCacheLine;
    lines = std::clamp<size_t>(lines, 1, size_t(m_height));
    // From the heap and not cleared: every byte is written before it is
    // read, and a block freed by one view serves the next without new pages.
    for (;; lines = std::max<size_t>(lines / 2, 1)) {
        m_band.reset(new (std::nothrow) unsigned char[lines * m_lineSize]);
        if (m_band || lines == 1) break;
    }
    m_bandLines = m_band ? int32_t(lines) : 0;
    return m_band != nullptr;
}

bool RotOpAccess::turnLines(int32_t first, int32_t n, unsigned char* const* lines) const
{
    // Result lines first .. first + n - 1 are source columns c(y): y for
    // operations 2 and 7, W - 1 - y for 3 and 6; operations 2 and 3 read
    // each column from the bottom up.
    const int32_t W = m_source->getWidth();
    const int32_t H = m_source->getHeight();
    const bool fromRight = m_operation == 3 || m_operation == 6;
    const bool reversed = m_operation == 2 || m_operation == 3;
    const size_t bpp = size_t(m_bytesPerPixel);
    // Rows in chunks whose line pointers are all held at once: only a source
    // in memory keeps every line valid; the cache gets one row at a time,
    // from the top as the file holds them. From memory, columns read from
    // the bottom up take the rows from the bottom up, so that every result
    // line is written from its start.
    constexpr int32_t kChunk = 64;
    const int32_t chunk = m_source->inMemory() ? kChunk : 1;
    const bool upwards = reversed && chunk > 1;
    const unsigned char* rows[kChunk];
    TurnTiles tiles{
        rows, 0, lines, n, fromRight ? W - 1 - first : first, fromRight, 0, reversed && !upwards};
    for (int32_t r0 = 0; r0 < H; r0 += chunk) {
        const int32_t count = std::min(chunk, H - r0);
        for (int32_t j = 0; j < count; ++j) {
            rows[j] = static_cast<const unsigned char*>(
                m_source->getLine(upwards ? H - 1 - (r0 + j) : r0 + j));
            if (!rows[j]) return false;
        }
        tiles.count = count;
        tiles.position = size_t(reversed && !upwards ? H - 1 - r0 : r0);
        switch (bpp) {
        case 1:
            Tiled1(tiles);
            break;
        case 2:
            Tiled2(tiles);
            break;
        case 3:
            Tiled<3>(tiles);
            break;
        case 6:
            Tiled<6>(tiles);
            break;
        default:
            for (int32_t k = 0; k < n; ++k)
                for (int32_t j = 0; j < count; ++j)
                    std::memcpy(lines[k] + tiles.Position(j) * bpp, rows[j] + tiles.Column(k) * bpp,
                                bpp);
        }
    }
    return true;
}

bool RotOpAccess::buildBand(int32_t first) const
{
    m_bandFirst = -1;
    if (!makeBand()) return false;
    const int32_t n = std::min(m_bandLines, m_height - first);
    std::vector<unsigned char*> lines(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        lines[size_t(k)] = m_band.get() + size_t(k) * m_lineSize;
    if (!turnLines(first, n, lines.data())) return false;
    m_bandFirst = first;
    return true;
}

const void* RotOpAccess::getLine(int32_t y) const
{
    if (y < 0 || y >= m_height || !m_buffer.get()) return nullptr;
    const int32_t H = m_source->getHeight();
    switch (m_operation) {
    case 0:
        return m_source->getLine(y);
    case 1:
        return m_source->getLine(H - 1 - y);
    case 4:
    case 5: {
        const void* line = m_source->getLine(m_operation == 4 ? H - 1 - y : y);
        if (!line) return nullptr;
        auto* buffer = const_cast<unsigned char*>(m_buffer.get());
        ReverseCopyPixels(buffer, static_cast<const unsigned char*>(line), size_t(m_width),
                          size_t(m_bytesPerPixel));
        return buffer;
    }
    case 2:
    case 3:
    case 6:
    case 7:
        if (m_bandFirst < 0 || y < m_bandFirst || y >= m_bandFirst + m_bandLines) {
            if (!makeBand()) return nullptr;
            // Bands start at multiples of their size, so a pass in either
            // direction builds each band once.
            if (!buildBand(y - y % m_bandLines)) return nullptr;
        }
        return m_band.get() + size_t(y - m_bandFirst) * m_lineSize;
    default:
        return nullptr;
    }
}

bool RotOpAccess::copyTo(ImageRawAccess& target) const
{
    if (m_operation < 0 || m_operation > 7 || !m_source->valid() || !m_buffer.get()) return false;
    if (target.getWidth() != m_width || target.getHeight() != m_height ||
        target.getBytesPerPixel() != m_bytesPerPixel)
        return false;
    // A kind derived from the view makes its lines its own way: line by line.
    const bool inPlace = typeid(*this) == typeid(RotOpAccess) && target.lineForWriting(0);
    if (inPlace && SwapsAxes(m_operation)) {
        // Straight into the target's lines, a group of lines a pass.
        const size_t bpp = size_t(m_bytesPerPixel);
        const size_t perCacheLine = std::max<size_t>(64 / bpp, 1);
        size_t group = std::max<size_t>(kCopyRowBytes / bpp, perCacheLine);
        group = std::min<size_t>(group, size_t(m_height));
        std::vector<unsigned char*> lines(group);
        for (int32_t first = 0; first < m_height; first += int32_t(group)) {
            const int32_t n = std::min(int32_t(group), m_height - first);
            for (int32_t k = 0; k < n; ++k) {
                lines[size_t(k)] = target.lineForWriting(first + k);
                if (!lines[size_t(k)]) return false;
            }
            if (!turnLines(first, n, lines.data())) return false;
        }
        return true;
    }
    for (int32_t y = 0; y < m_height; ++y) {
        unsigned char* out = inPlace ? target.lineForWriting(y) : nullptr;
        if (inPlace && out && !SwapsAxes(m_operation)) {
            // One pass from the source line into the target's.
            const int32_t H = m_source->getHeight();
            const bool down = m_operation == 1 || m_operation == 4;
            const auto* in =
                static_cast<const unsigned char*>(m_source->getLine(down ? H - 1 - y : y));
            if (!in) return false;
            if (m_operation >= 4)
                ReverseCopyPixels(out, in, size_t(m_width), size_t(m_bytesPerPixel));
            else
                std::memcpy(out, in, m_lineSize);
            continue;
        }
        const void* line = getLine(y);
        if (!line) return false;
        target.setLine(y, line);
    }
    return true;
}

void RotOpAccess::setLine(int32_t, const void*) {}

bool RotOpAccess::valid() const
{
    return m_source->valid() && m_buffer.get() && (!SwapsAxes(m_operation) || makeBand());
}
