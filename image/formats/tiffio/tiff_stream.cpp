/*
 * Lets libtiff work through callbacks on a file handle that the caller keeps. Open makes one
 * Client per libtiff handle and passes it both as client data and as the error handler's user
 * data, so callbacks and handlers meet in the same state, which Failed and LastError read back.
 * CloseProc frees that state when the libtiff handle is closed. ReadHeader and NextDirectory go
 * past libtiff: they parse header and directory links straight from the bytes through ReadAt, and
 * a Header filled by the first must be given to the second.
 */
#include "image/formats/tiffio/tiff_stream.h"

#include "base/persist/file_io.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace TiffStream {

namespace {

struct Client
{
    int handle = -1;
    // Kept here and not taken from the file handle, because other users of the same handle move
    // its file pointer.
    uint64_t position = 0;
    // Sticky: once set it stays set for the life of the handle.
    bool failed = false;
    // Set while TIFFClientOpenExt runs (see CloseProc).
    bool opening = true;
    std::string lastError;
};

Client* ClientOf(TIFF* tif)
{
    return tif ? static_cast<Client*>(TIFFClientdata(tif)) : nullptr;
}

// 64-bit positions throughout: image files of plates pass 2 GiB, and
// BigTIFF files 4 GiB.
bool Seek(int handle, uint64_t offset)
{
    // The range is tested before the cast, since a larger offset would turn negative as int64_t.
    return offset <= uint64_t(INT64_MAX) && SeekOK64(handle, int64_t(offset));
}

uint64_t SizeOf(int handle)
{
    const uint64_t size = sizeOfFile64(handle);
    return size == XFILE_IOERROR64 ? 0 : size;
}

// A read that fails reads nothing (0, not -1): libtiff takes the result of
// a short read as a count, and -1 made it clear the byte before its buffer.
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size)
{
    auto* c = static_cast<Client*>(h);
    // readFile takes a 32-bit count, so larger requests are refused, not truncated. The seek comes
    // before every read because the file pointer may have been moved since the last one.
    if (size < 0 || uint64_t(size) > UINT32_MAX || !Seek(c->handle, c->position)) {
        c->failed = true;
        return 0;
    }
    const uint32_t n = readFile(c->handle, buffer, uint32_t(size));
    if (n == XFILE_IOERROR) {
        c->failed = true;
        return 0;
    }
    // A short read at the end of the file advances by the bytes really read and is not marked as
    // failed here.
    c->position += n;
    return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size)
{
    auto* c = static_cast<Client*>(h);
    // The sum cannot wrap: SeekProc keeps position within INT64_MAX and size is at most UINT32_MAX
    // by then.
    if (size < 0 || uint64_t(size) > UINT32_MAX ||
        c->position + uint64_t(size) > uint64_t(INT64_MAX) || !Seek(c->handle, c->position)) {
        c->failed = true;
        return -1;
    }
    const uint32_t n = writeFile(c->handle, buffer, uint32_t(size));
    // Unlike a read, a short write counts as a failure, and position stays where it was.
    if (n == XFILE_IOERROR || n != uint32_t(size)) {
        c->failed = true;
        return -1;
    }
    c->position += n;
    return tmsize_t(n);
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    auto* c = static_cast<Client*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = c->position;
    else if (whence == SEEK_END)
        base = SizeOf(c->handle);
    // A negative offset arrives as a huge unsigned number and the sum wraps back: position 100
    // with offset -20 gives 80. With -120 the result lies far above INT64_MAX, so the next test
    // refuses it and position is unchanged.
    const uint64_t target = base + offset;
    if (target > uint64_t(INT64_MAX)) return toff_t(-1);
    c->position = target;
    return target;
}

int CloseProc(thandle_t h)
{
    // The file handle belongs to the caller. While the open runs, Open()
    // owns the client: libtiff closes some failed opens and not others.
    auto* c = static_cast<Client*>(h);
    if (c->opening) return 0;
    delete c;
    return 0;
}

toff_t SizeProc(thandle_t h)
{
    return SizeOf(static_cast<Client*>(h)->handle);
}

int MapProc(thandle_t, void**, toff_t*)
{
    // 0 tells libtiff that the file is not mapped, so it reads through ReadProc.
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* user, const char*, const char* fmt, va_list ap)
{
    auto* c = static_cast<Client*>(user);
    char text[512];
    // Messages longer than 511 characters are cut; a later error replaces the earlier text.
    std::vsnprintf(text, sizeof text, fmt, ap);
    c->lastError = text;
    c->failed = true;
    return 1; // handled: nothing reaches libtiff's global handlers
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    // Warnings count as handled and do not set failed.
    return 1;
}

} // namespace

TIFF* Open(int handle, const char* mode, const char* name)
{
    if (handle == -1) return nullptr;
    auto* client = new (std::nothrow) Client;
    if (!client) return nullptr;
    client->handle = handle;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        delete client;
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, client);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, client);
    TIFF* tif = TIFFClientOpenExt(name ? name : "", mode, client, ReadProc, WriteProc, SeekProc,
                                  CloseProc, SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    // Cleared only after the open has returned, so the client is still alive here even if libtiff
    // called CloseProc on a failed open. From now on a successful handle's CloseProc deletes it; a
    // failed one is deleted on the next line.
    client->opening = false;
    if (!tif) delete client;
    return tif;
}

bool Failed(TIFF* tif)
{
    Client* c = ClientOf(tif);
    // A null handle counts as failed.
    return !c || c->failed;
}

std::string LastError(TIFF* tif)
{
    Client* c = ClientOf(tif);
    return c ? c->lastError : std::string();
}

bool ReadAt(int handle, uint64_t offset, void* buffer, uint32_t size)
{
    if (size == 0) return true;
    // If offset + size wraps to a small number, offset itself is above INT64_MAX and Seek refuses
    // it.
    if (offset + size > uint64_t(INT64_MAX) || !Seek(handle, offset)) return false;
    return readFile(handle, buffer, size) == size;
}

bool WriteAt(int handle, uint64_t offset, const void* buffer, uint32_t size)
{
    if (size == 0) return true;
    if (offset + size > uint64_t(INT64_MAX) || !Seek(handle, offset)) return false;
    return writeFile(handle, buffer, size) == size;
}

namespace {

uint16_t Get16(const unsigned char* p, bool littleEndian)
{
    return littleEndian ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

uint64_t GetN(const unsigned char* p, int n, bool littleEndian)
{
    uint64_t v = 0;
    // Byte i of the value, lowest first, is taken from the front for little endian and from the
    // back for big endian: 00 00 00 08 read as big endian gives 8.
    for (int i = 0; i < n; ++i)
        v |= uint64_t(p[littleEndian ? i : n - 1 - i]) << (8 * i);
    return v;
}

bool IsLittle(const Header& h)
{
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    const bool machineLittle = first == 1;
    // Header keeps only whether the order differs from the machine's, so the file's own order is
    // worked out again from both.
    return h.swapped ? !machineLittle : machineLittle;
}

} // namespace

bool ReadHeader(int handle, Header& header)
{
    unsigned char b[16];
    if (!ReadAt(handle, 0, b, 8)) return false;
    bool little;
    if (b[0] == 'I' && b[1] == 'I')
        little = true;
    else if (b[0] == 'M' && b[1] == 'M')
        little = false;
    else
        return false;
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    header.swapped = little != (first == 1);
    const uint16_t version = Get16(b + 2, little);
    if (version == 42) {
        header.big = false;
        header.firstDirectory = GetN(b + 4, 4, little);
        return true;
    }
    if (version == 43) {
        // The BigTIFF header is 16 bytes long; the first read covered just 8.
        if (!ReadAt(handle, 0, b, 16)) return false;
        // The offset size field has to be 8, the width GetN reads below.
        if (Get16(b + 4, little) != 8) return false;
        header.big = true;
        header.firstDirectory = GetN(b + 8, 8, little);
        return true;
    }
    return false;
}

bool NextDirectory(int handle, const Header& header, uint64_t offset, uint64_t& next)
{
    const bool little = IsLittle(header);
    unsigned char b[8];
    const int countSize = header.big ? 8 : 2;
    const int entrySize = header.big ? 20 : 12;
    const int offsetSize = header.big ? 8 : 4;
    if (!ReadAt(handle, offset, b, uint32_t(countSize))) return false;
    const uint64_t count = GetN(b, countSize, little);
    // A BigTIFF count has 64 bits; the limit keeps the product below small enough not to overflow.
    if (count > 0xFFFF) return false;
    // The link follows the count and the entries: a classic directory at 8 with 3 entries has it
    // at 8 + 2 + 3 * 12 = 46.
    const uint64_t at = offset + uint64_t(countSize) + count * uint64_t(entrySize);
    if (!ReadAt(handle, at, b, uint32_t(offsetSize))) return false;
    next = GetN(b, offsetSize, little);
    return true;
}

} // namespace TiffStream
