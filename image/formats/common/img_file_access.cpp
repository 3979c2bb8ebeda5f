/*
 * Reads lines in any order by computed offset, but writes them one after the other at the handle's
 * position, turning 16-bit samples between the file's byte order and the machine's. The count of
 * written lines ties writing to closing: writeLine raises it, and Close compares it with the image
 * height before the base class closes the files.
 */
#include "image/formats/common/img_file_access.h"

#include "base/persist/file_io.h"

#include <cstring>
#include <new>

IMGFileAccess::~IMGFileAccess()
{
    // Released while open: an incomplete write is discarded.
    checkComplete(false);
    (void)ImageFileAccess::Close(false);
}

int64_t IMGFileAccess::GetDataOffset() const
{
    return 0;
}

void IMGFileAccess::checkComplete(bool discard)
{
    // An error already set is kept, and a read-only or unopened access passes. With a height of
    // 100 and 99 lines written, the error is set here.
    if (!discard && GetLastError() == XERR_NONE && GetFileInfo().HasFileAccessMode(XFILE_WRITE) &&
        GetFileInfo().GetImageFileHandle() != -1 && m_linesWritten != GetFormatInfo().GetHeight())
        SetLastError(XERR_WRITE);
}

// The completeness check must run before the base class closes, while the file handle still tells
// that a write is open. The last error outranks the base class's result, and the count restarts at
// 0 for the next write.
XERROR IMGFileAccess::Close(bool discard)
{
    checkComplete(discard);
    const XERROR e = ImageFileAccess::Close(discard);
    m_linesWritten = 0;
    return GetLastError() ? GetLastError() : e;
}

XERROR IMGFileAccess::readLine(int32_t line, void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    const int bits = f.GetBitsPerPixel();
    const int64_t width = f.GetWidth();
    const int bytes = bits <= 8 ? 1 : 2;
    const int handle = GetFileInfo().GetImageFileHandle();
    XERROR e = XERR_NONE;
    const int64_t size = width * bytes;
    // The byte count passed to the read is 32 bits wide, so a longer line is refused instead of
    // being cut.
    if (handle == -1 || line < 0 || width <= 0 || size > int64_t(UINT32_MAX) ||
        !SeekOK64(handle, GetDataOffset() + int64_t(line) * size)) {
        e = XERR_READ;
    } else {
        e = err_readFile(handle, buffer, uint32_t(size));
        // At 12 bits the mask is (1 << 4) - 1 = 0x0F, so the bytes F1 23 become 0x0123.
        if (e == XERR_NONE && bytes == 2) {
            // File order high byte first; bits above the depth are dropped.
            const unsigned high = bits >= 16 ? 0xFFu : (1u << (bits - 8)) - 1;
            auto* p = static_cast<unsigned char*>(buffer);
            for (int64_t x = 0; x < width; ++x, p += 2) {
                const unsigned char hi = p[0] & high, lo = p[1];
                const uint16_t v = uint16_t(hi << 8 | lo);
                std::memcpy(p, &v, 2);
            }
        }
    }
    SetLastError(e);
    return e;
}

XERROR IMGFileAccess::writeLine(const void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    const int64_t width = f.GetWidth();
    const int bytes = f.GetBitsPerPixel() <= 8 ? 1 : 2;
    const int handle = GetFileInfo().GetImageFileHandle();
    const int64_t size = width * bytes;
    XERROR e = XERR_NONE;
    if (handle == -1 || width <= 0 || size > int64_t(UINT32_MAX) ||
        m_linesWritten >= f.GetHeight()) {
        e = XERR_WRITE;
    } else {
        const void* out = buffer;
        if (bytes == 2) {
            // Swapped into a line of our own: the caller's line (a const
            // buffer, maybe a cached line of another image) stays as it was.
            try {
                m_swapped.resize(size_t(size));
            } catch (const std::bad_alloc&) {
                SetLastError(XERR_MEMORY);
                return XERR_MEMORY;
            }
            const auto* p = static_cast<const unsigned char*>(buffer);
            unsigned char* q = m_swapped.data();
            for (int64_t x = 0; x < width; ++x, p += 2, q += 2) {
                uint16_t v;
                std::memcpy(&v, p, 2);
                q[0] = uint8_t(v >> 8);
                q[1] = uint8_t(v);
            }
            out = m_swapped.data();
        }
        e = err_writeFile(handle, out, uint32_t(size));
        // A failed line is not counted, so the image stays incomplete for Close.
        if (e == XERR_NONE) ++m_linesWritten;
    }
    SetLastError(e);
    return e;
}
