#include "image/raw/image_raw_access.h"

#include "image/access/image_file_access.h"
#include "image/bitmap/packed_dib.h"

#include "platform/win/virtual_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

constexpr size_t kSystemBlock = size_t(1) << 20;

} // namespace

bool ImageRawAccess::ByteMemory::Allocate(size_t size)
{
    Free();
    if (size >= kSystemBlock) {
        m_bytes = static_cast<unsigned char*>(Win::VirtualAlloc(
            nullptr, size, Win::MEM_COMMIT | Win::MEM_RESERVE, Win::PAGE_READWRITE));
        m_system = m_bytes != nullptr;
    } else {
        m_bytes = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
    }
    return m_bytes != nullptr;
}

void ImageRawAccess::ByteMemory::Free()
{
    if (m_system)
        Win::VirtualFree(m_bytes, 0, Win::MEM_RELEASE);
    else
        std::free(m_bytes);
    m_bytes = nullptr;
    m_system = false;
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

// Bytes of band memory: small enough for the processor's caches when the
// source is in memory; larger for the cache, so that few passes read the
// file.
constexpr size_t kMemoryBand = size_t(2) << 20;
constexpr size_t kCachedBand = size_t(64) << 20;

// Source rows r0 .. r0 + rows - 1 (pointers given) into the band: pixel
// column + k * step of each row goes to band line k at the row's position.
// Band lines are written in runs of positions, the rows' few pixels stay in
// the processor's cache meanwhile.
// Source rows r0 .. r0 + rows - 1 (pointers given) into the band: pixel
// column + k * step of each row goes to band line k at the row's position
// (first position, then one up or down per row). Band lines are written in
// runs, the rows' few pixels stay in the processor's cache meanwhile.
template <size_t N>
void Gather(const unsigned char* const* src, int32_t rows, unsigned char* band, size_t column,
            size_t lines, size_t lineBytes, size_t position, bool reversed, int32_t step)
{
    for (size_t k = 0; k < lines; ++k) {
        unsigned char* out = band + k * lineBytes + position * N;
        const size_t offset = (column + size_t(int32_t(k) * step)) * N;
        if constexpr (N == 1 || N == 2) {
            using P = std::conditional_t<N == 1, uint8_t, uint16_t>;
            P* o = reinterpret_cast<P*>(out);
            const ptrdiff_t d = reversed ? -1 : 1;
            for (int32_t j = 0; j < rows; ++j, o += d)
                std::memcpy(o, src[j] + offset, N);
        } else {
            const ptrdiff_t d = reversed ? -ptrdiff_t(N) : ptrdiff_t(N);
            for (int32_t j = 0; j < rows; ++j, out += d)
                std::memcpy(out, src[j] + offset, N);
        }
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
    if (SwapsAxes(operation) && m_lineSize > 0) {
        const size_t budget = source.inMemory() ? kMemoryBand : kCachedBand;
        m_bandLines = int32_t(std::clamp<size_t>(budget / m_lineSize, 1, size_t(m_height)));
        if (!m_band.Allocate(size_t(m_bandLines) * m_lineSize)) {
            m_bandLines = 1;
            m_band.Allocate(m_lineSize);
        }
    }
}

bool RotOpAccess::buildBand(int32_t first) const
{
    // Result lines first .. first + n - 1 are source columns c(y): y for
    // operations 2 and 7, W - 1 - y for 3 and 6; operations 2 and 3 read
    // each column from the bottom up.
    const int32_t W = m_source->getWidth();
    const int32_t H = m_source->getHeight();
    const int32_t n = std::min(m_bandLines, m_height - first);
    const bool fromRight = m_operation == 3 || m_operation == 6;
    const bool reversed = m_operation == 2 || m_operation == 3;
    const size_t column = size_t(fromRight ? W - 1 - first : first);
    const int32_t step = fromRight ? -1 : 1;
    const size_t bpp = size_t(m_bytesPerPixel);
    unsigned char* band = m_band.get();
    // Rows in chunks whose line pointers are all held at once: only a source
    // in memory keeps every line valid; the cache gets one row at a time.
    constexpr int32_t kChunk = 64;
    const int32_t chunk = m_source->inMemory() ? kChunk : 1;
    const unsigned char* rows[kChunk];
    for (int32_t r0 = 0; r0 < H; r0 += chunk) {
        const int32_t count = std::min(chunk, H - r0);
        for (int32_t j = 0; j < count; ++j) {
            rows[j] = static_cast<const unsigned char*>(m_source->getLine(r0 + j));
            if (!rows[j]) {
                m_bandFirst = -1;
                return false;
            }
        }
        const size_t position = size_t(reversed ? H - 1 - r0 : r0);
        switch (bpp) {
        case 1:
            Gather<1>(rows, count, band, column, size_t(n), m_lineSize, position, reversed, step);
            break;
        case 2:
            Gather<2>(rows, count, band, column, size_t(n), m_lineSize, position, reversed, step);
            break;
        case 3:
            Gather<3>(rows, count, band, column, size_t(n), m_lineSize, position, reversed, step);
            break;
        case 6:
            Gather<6>(rows, count, band, column, size_t(n), m_lineSize, position, reversed, step);
            break;
        default:
            for (int32_t k = 0; k < n; ++k)
                for (int32_t j = 0; j < count; ++j) {
                    const size_t at = reversed ? position - size_t(j) : position + size_t(j);
                    std::memcpy(band + size_t(k) * m_lineSize + at * bpp,
                                rows[j] + (column + size_t(k * step)) * bpp, bpp);
                }
        }
    }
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
        const int32_t line = m_operation == 4 ? H - 1 - y : y;
        auto* buffer = const_cast<unsigned char*>(m_buffer.get());
        if (!m_source->copyLine(line, buffer)) return nullptr;
        reverseBuffer(buffer, m_lineSize);
        return buffer;
    }
    case 2:
    case 3:
    case 6:
    case 7:
        if (!m_band.get()) return nullptr;
        if (m_bandFirst < 0 || y < m_bandFirst || y >= m_bandFirst + m_bandLines) {
            // Bands start at multiples of their size, so a pass in either
            // direction builds each band once.
            if (!buildBand(y - y % m_bandLines)) return nullptr;
        }
        return m_band.get() + size_t(y - m_bandFirst) * m_lineSize;
    default:
        return nullptr;
    }
}

void RotOpAccess::setLine(int32_t, const void*) {}

bool RotOpAccess::valid() const
{
    return m_source->valid() && m_buffer.get() && (!SwapsAxes(m_operation) || m_band.get());
}
