/*
 * Turns a scanned image into a bitmap in global memory, copied rows, or a TIFF or bitmap file.
 * Both bitmap outputs share FillHeader and ToBitmapLine and store their lines bottom row first,
 * while CopyRows and WriteTiff keep the image's own row and sample order. Both file writers write
 * into a TempFile and report success only after its Commit has renamed it over the target; on any
 * earlier return its destructor removes the temporary file.
 */
#include "platform/twain/image_output.h"

#include "platform/win/global_memory.h"

#include <tiffio.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ImageOutput {

namespace {

constexpr size_t kHeaderBytes = 40;
constexpr size_t kPaletteBytes = 256 * 4;

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Pixels per metre for dots per inch, 0 when not known.
int32_t PelsPerMeter(double dpi)
{
    // Adding 0.5 rounds to the nearest whole number: 300 dpi gives 11811.02, stored as 11811.
    return dpi > 0 ? int32_t(dpi / 0.0254 + 0.5) : 0;
}

size_t PaletteBytes(const ScannedImage& image)
{
    // Only 8-bit grey has a colour table. The pixels start right after it, so the header and the
    // pixel offset must both rely on this size.
    return image.channels == 1 && image.bitsPerSample == 8 ? kPaletteBytes : 0;
}

// The bitmap header and colour table.
void FillHeader(const ScannedImage& image, uint8_t* block)
{
    Put32(block, uint32_t(kHeaderBytes));
    Put32(block + 4, uint32_t(image.width));
    // A positive height marks the lines as bottom-up, so both callers must store the last image
    // row first.
    Put32(block + 8, uint32_t(image.height));
    Put16(block + 12, 1);
    Put16(block + 14, uint16_t(image.channels * image.bitsPerSample));
    Put32(block + 16, 0); // no compression
    Put32(block + 20, uint32_t(BitmapStride(image) * size_t(image.height)));
    Put32(block + 24, uint32_t(PelsPerMeter(image.xDpi)));
    Put32(block + 28, uint32_t(PelsPerMeter(image.yDpi)));
    Put32(block + 32, PaletteBytes(image) ? 256 : 0);
    Put32(block + 36, 0);
    if (PaletteBytes(image))
        for (int i = 0; i < 256; ++i) {
            uint8_t* e = block + kHeaderBytes + size_t(i) * 4;
            // A grey ramp: index i stands for equal blue, green and red of i, so the pixel bytes
            // can be copied unchanged.
            e[0] = e[1] = e[2] = uint8_t(i);
            e[3] = 0;
        }
}

// One image row as a bitmap line: colour pixels become blue, green, red.
void ToBitmapLine(const ScannedImage& image, int32_t y, uint8_t* out)
{
    // Writes just the pixels and leaves the padding at the end of the line alone, so the caller's
    // buffer has to be zeroed beforehand.
    const uint8_t* src = image.Row(y);
    if (image.channels == 1) {
        std::memcpy(out, src, image.RowBytes());
        return;
    }
    // Whole samples are swapped, not single bytes: at 8 bits a sample is 1 byte and a pixel 3, at
    // 16 bits they are 2 and 6.
    const size_t sample = size_t(image.bitsPerSample / 8);
    const size_t pixel = 3 * sample;
    for (int32_t x = 0; x < image.width; ++x) {
        const uint8_t* s = src + size_t(x) * pixel;
        uint8_t* d = out + size_t(x) * pixel;
        std::memcpy(d, s + 2 * sample, sample);
        std::memcpy(d + sample, s + sample, sample);
        std::memcpy(d + 2 * sample, s, sample);
    }
}

std::string Folder(const std::string& path)
{
    // Keeps the slash, so "a/b.tif" gives "a/" and a bare "b.tif" gives "./". The temporary file
    // has to share the target's folder because rename cannot cross file systems.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// A temporary file beside the target, open for writing.
struct TempFile
{
    std::string name;
    int fd = -1;
    explicit TempFile(const std::string& target)
    {
        std::string pattern = Folder(target) + ".twain-XXXXXX";
        // mkstemp replaces the X's in place, so it needs a writable, zero-terminated copy.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        fd = mkstemp(buf.data());
        if (fd < 0) return;
        name = buf.data();
        // mkstemp makes the file for its owner alone; the image gets the
        // rights of any new file.
        const mode_t mask = umask(0);
        // umask tells the old mask only by setting a new one, so the old one is put back at once.
        // A mask of 022 then gives the file 0644.
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    ~TempFile()
    {
        if (fd >= 0) close(fd);
        // A name that is still set means the file was not moved into place, which covers each
        // failure after its creation.
        if (!name.empty()) unlink(name.c_str());
    }
    // Moves the finished file into place; false leaves the target alone.
    bool Commit(const std::string& target)
    {
        // The data goes to disk before the rename, so the target's name never passes to contents
        // that are still unwritten. close is checked too, as it can report a late write error.
        if (fd >= 0 && (fsync(fd) != 0 || close(fd) != 0)) {
            fd = -1;
            return false;
        }
        fd = -1;
        if (rename(name.c_str(), target.c_str()) != 0) return false;
        // The temporary name is gone after the rename; clearing it keeps the destructor from
        // unlinking it.
        name.clear();
        return true;
    }
};

std::string SystemError(const char* what)
{
    // Reads errno, so call it straight after the failure, before another call can change it.
    return std::string(what) + ": " + std::strerror(errno) + ".";
}

void IgnoreTiffMessage(const char*, const char*, va_list) {}

} // namespace

size_t BitmapStride(const ScannedImage& image)
{
    // Rounds up to a multiple of 4: five 8-bit colour pixels take 15 bytes and give 16, while 16
    // stays 16.
    return (image.RowBytes() + 3) & ~size_t(3);
}

void* MakeNativeBitmap(const ScannedImage& image)
{
    const size_t head = kHeaderBytes + PaletteBytes(image);
    const size_t stride = BitmapStride(image);
    // GHND gives zeroed memory, which leaves the line padding zero. The block is returned unlocked
    // and belongs to the caller.
    Win::HGLOBAL handle = Win::GlobalAlloc(Win::GHND, head + stride * size_t(image.height));
    if (!handle) return nullptr;
    auto* block = static_cast<uint8_t*>(Win::GlobalLock(handle));
    FillHeader(image, block);
    uint8_t* pixels = block + head;
    for (int32_t y = 0; y < image.height; ++y)
        ToBitmapLine(image, y, pixels + size_t(image.height - 1 - y) * stride);
    Win::GlobalUnlock(handle);
    return handle;
}

void CopyRows(const ScannedImage& image, int32_t first, int32_t count, uint8_t* out,
              size_t rowBytes)
{
    // The range is not checked here, so first + count must stay within the image. With a larger
    // rowBytes the bytes between rows keep their old contents.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + size_t(i) * rowBytes, image.Row(first + i), image.RowBytes());
}

std::string WriteTiff(const ScannedImage& image, const std::string& path, bool lzw)
{
    TempFile temp(path);
    if (temp.fd < 0) return SystemError("The image file cannot be written");
    // libtiff reports through its handlers; the result says enough here.
    TIFFErrorHandler oldError = TIFFSetErrorHandler(IgnoreTiffMessage);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(IgnoreTiffMessage);
    TIFF* tif = TIFFFdOpen(temp.fd, temp.name.c_str(), "w");
    bool ok = tif != nullptr;
    if (ok) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(image.channels));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(image.bitsPerSample));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     image.channels == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
        // The default strip size is worked out from the scanline size, so width, samples and depth
        // must be set before it.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        // Without both resolutions the tags are left out rather than written as zero.
        if (image.xDpi > 0 && image.yDpi > 0) {
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(image.xDpi));
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(image.yDpi));
        }
        std::vector<uint8_t> row(image.RowBytes());
        for (int32_t y = 0; ok && y < image.height; ++y) {
            // TIFFWriteScanline takes a non-const buffer and may change it, so it gets a copy and
            // the image stays intact.
            std::memcpy(row.data(), image.Row(y), row.size());
            ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
        }
        // Writes out the pending strip and the directory. It runs after a failed row as well, and
        // its result is kept because TIFFCleanup returns none.
        ok = TIFFFlush(tif) == 1 && ok;
        TIFFCleanup(tif); // leaves the descriptor to the temporary file
    }
    // The handlers are global to libtiff, so they are restored before either return below.
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    if (!ok) return "The TIFF file could not be written.";
    if (!temp.Commit(path)) return SystemError("The image file cannot be written");
    return std::string();
}

std::string WriteBmp(const ScannedImage& image, const std::string& path)
{
    const size_t head = kHeaderBytes + PaletteBytes(image);
    const size_t stride = BitmapStride(image);
    // Counted in 64 bits because the size field in the file has only 32; an image that is too
    // large is refused before a file is made.
    const uint64_t total = 14 + uint64_t(head) + uint64_t(stride) * uint64_t(image.height);
    if (total > 0xFFFFFFFFu) return "The image is too large for a Windows bitmap file.";
    TempFile temp(path);
    if (temp.fd < 0) return SystemError("The image file cannot be written");
    std::vector<uint8_t> top(14 + head, 0);
    top[0] = 'B';
    top[1] = 'M';
    Put32(top.data() + 2, uint32_t(total));
    // Where the pixels start: 14 + 40 = 54 for colour, 14 + 40 + 1024 = 1078 for 8-bit grey.
    Put32(top.data() + 10, uint32_t(14 + head));
    FillHeader(image, top.data() + 14);
    auto writeAll = [&](const uint8_t* p, size_t n) {
        while (n > 0) {
            // write may take only part of the data, so the loop goes on with the rest. An
            // interrupted call is repeated, and a result of 0 counts as failure so that the loop
            // cannot spin.
            const ssize_t w = write(temp.fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            n -= size_t(w);
        }
        return true;
    };
    bool ok = writeAll(top.data(), top.size());
    std::vector<uint8_t> line(stride, 0);
    for (int32_t y = image.height - 1; ok && y >= 0; --y) {
        ToBitmapLine(image, y, line.data());
        ok = writeAll(line.data(), line.size());
    }
    if (!ok) return SystemError("The image file cannot be written");
    if (!temp.Commit(path)) return SystemError("The image file cannot be written");
    return std::string();
}

} // namespace ImageOutput
