/*
 * Reads list-mode measurement files: a binary header becomes MetaData, and the event records after
 * it are binned into the caller's count areas. ReadHeader serves both GetFileInfo and
 * ScanDravonFile, and the header length it returns decides the field offsets, the record size and
 * whether y is flipped. The scan runs through the main file in chunks, then through the numbered
 * continuation files in order until a name is missing. Errors and a cancelled scan close the open
 * handle before returning.
 */
#include "base/persist/file_io.h"
#include "base/progress.h"
#include "image/formats/dravon/dravon_data.h"
#include "platform/sv/dir_entry.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Dravon {

namespace {

// The standard layout's last field ends at 1436 + 64 = 1500, so this minimum keeps every fixed
// offset inside the header buffer.
constexpr uint32_t kMinHeader = 1500;
constexpr uint32_t kMaxHeader = 10000;
constexpr uint32_t kHeader2032 = 2032;

uint32_t U32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot run
    // into a sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t I32(const unsigned char* p)
{
    return int32_t(U32(p));
}

uint16_t U16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

float F32(const unsigned char* p)
{
    // Goes through U32 and memcpy, so the result depends neither on alignment nor on the byte
    // order of the machine.
    const uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A text field: UTF-8 up to its first zero byte or its end, in the 8-bit
// code page of the system.
SV::String Text(const unsigned char* p, size_t length)
{
    size_t n = 0;
    while (n < length && p[n] != 0)
        ++n;
    return SV::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

// Byte offsets of the header fields, counted from the start of the file. integerNumber tells
// whether the 8-byte number is an unsigned integer or a double.
struct Layout
{
    uint32_t left, top, right, bottom, number, description, operatorName, date, device, serial,
        extra;
    bool integerNumber;
};

const Layout kStandard = {4, 8, 12, 16, 36, 44, 1068, 1342, 1354, 1418, 1436, false};
const Layout k2032 = {13, 17, 21, 25, 45, 53, 1077, 1871, 1883, 1947, 1965, true};

// The header of an open file: its length and metadata.
XERROR ReadHeader(int handle, uint32_t& length, MetaData& meta)
{
    unsigned char b[4];
    if (readFile(handle, b, 4) != 4) return XERR_BADDATA;
    length = U32(b);
    if (length < kMinHeader || length > kMaxHeader) return XERR_BADDATA;
    std::vector<unsigned char> h(length);
    // The length field is part of the header, so reading starts again at byte 0 to make the Layout
    // offsets index the buffer directly.
    if (seekFile(handle, 0, 0) != 0 || readFile(handle, h.data(), length) != length)
        return XERR_BADDATA;
    const Layout& l = length == kHeader2032 ? k2032 : kStandard;
    // Area values in units of 10 micrometres must fit the 16-bit rectangle.
    int32_t edges[4] = {I32(&h[l.left]), I32(&h[l.top]), I32(&h[l.right]), I32(&h[l.bottom])};
    short area[4];
    for (int i = 0; i < 4; ++i) {
        // Truncates micrometres to units of 10: 123456 becomes 12345.
        const int32_t v = edges[i] / 10;
        if (v < -32767 || v > 32767) return XERR_BADDATA;
        area[i] = short(v);
    }
    meta.area = SV::T_RECTANGLE<short>(area[0], area[1], area[2], area[3]);
    if (l.integerNumber) {
        uint64_t n = 0;
        for (int i = 7; i >= 0; --i)
            n = n << 8 | h[l.number + uint32_t(i)];
        meta.headerNumber = double(n);
    } else {
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | h[l.number + uint32_t(i)];
        std::memcpy(&meta.headerNumber, &bits, 8);
    }
    meta.description = Text(&h[l.description], 1024);
    meta.operatorName = Text(&h[l.operatorName], 128);
    const unsigned char* d = &h[l.date];
    // The file stores these words in the reverse of the constructor's argument order.
    meta.date = SV::Date(U16(d + 4), U16(d + 2), U16(d));
    meta.time = SV::Time(U16(d + 6), U16(d + 8), U16(d + 10));
    meta.deviceName = Text(&h[l.device], 64);
    // An empty serial field adds nothing, so the device name does not end in a bare " #".
    if (h[l.serial] != 0) meta.deviceName += " #" + Text(&h[l.serial], 18);
    meta.extraText = Text(&h[l.extra], 64);
    return XERR_NONE;
}

bool Exists(const SV::String& name)
{
    // A file that is there but cannot be read counts as present: opening
    // it then fails with 17 instead of ending the measurement early.
    return accessFile(name, XFILE_READ) != XERR_NOTFOUND;
}

} // namespace

PixelArea::PixelArea(int32_t l, int32_t t, uint32_t w, uint32_t h)
    : left(l), top(t), width(w), height(h)
{
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits, and other large sizes could
    // wrap to a small count that passes the cap.
    const uint64_t n = uint64_t(w) * uint64_t(h);
    if (n == 0 || n > kMaxPixels) {
        width = height = 0;
        return;
    }
    try {
        counts.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        width = height = 0;
    }
}

// Puts the number between base name and extension in the same folder: "scan.daf" with 2 gives
// "scan_2.daf", and "scan" gives "scan_2".
SV::String ContinuationName(const SV::String& fileName, int n)
{
    SV::DirEntry entry(fileName);
    const SV::String ext = entry.GetExtension();
    SV::DirEntry folder = entry.GetPath();
    SV::String base = entry.GetBase();
    SV::String name = base + "_" + SV::String(n);
    if (!ext.IsEmpty()) name += "." + ext;
    return (folder + SV::DirEntry(name)).GetFull();
}

XERROR GetFileInfo(const SV::String& fileName, MetaData& meta)
{
    const int handle = openFile(fileName, XFILE_READ);
    if (handle == -1) return XERR_OPEN;
    uint32_t length = 0;
    // The header is parsed into a copy, so on failure the caller's metadata stays unchanged.
    MetaData read = meta;
    const XERROR e = ReadHeader(handle, length, read);
    (void)closeFile(handle);
    if (e) return e;
    read.fileName = fileName;
    meta = read;
    return XERR_NONE;
}

XERROR ScanDravonFile(ProgressLevels& progress, const SV::String& fileName, int32_t binning,
                      std::vector<PixelArea*>& areas)
{
    progress.SetProgressPos(0, nullptr);
    if (binning <= 0) return XERR_BADDATA;
    int handle = openFile(fileName, XFILE_READ);
    if (handle == -1) return XERR_OPEN;
    uint32_t length = 0;
    MetaData meta;
    XERROR e = ReadHeader(handle, length, meta);
    if (e) {
        (void)closeFile(handle);
        return e;
    }
    const bool layout2032 = length == kHeader2032;
    const uint32_t record = layout2032 ? 22 : 18;
    // The expected number of records, used only for the progress. Continuation files have no
    // header, so their whole size counts as records.
    uint64_t estimate = 0;
    const uint32_t size = sizeOfFile(handle);
    if (size > length) estimate = (size - length) / record;
    if (layout2032) {
        for (int n = 1;; ++n) {
            const SV::String next = ContinuationName(fileName, n);
            const int h = Exists(next) ? openFile(next, XFILE_READ) : -1;
            if (h == -1) break;
            estimate += sizeOfFile(h) / record;
            (void)closeFile(h);
        }
    }
    // The area bottom as a float, in micrometres (2032-byte header).
    unsigned char bottomBytes[4] = {};
    float bottom = 0;
    // Offset 25 is k2032.bottom. It is read again because meta.area holds it only truncated to 10
    // micrometres; the flip of y needs the full value.
    if (layout2032 && seekFile(handle, 25, 0) == 25 && readFile(handle, bottomBytes, 4) == 4)
        bottom = float(I32(bottomBytes));
    const float bin = float(binning);
    // Reading the header and the bottom moved the file position, so the first record is sought
    // explicitly.
    if (seekFile(handle, int32_t(length), 0) != int32_t(length)) {
        (void)closeFile(handle);
        return XERR_BADDATA;
    }
    constexpr uint32_t kChunkRecords = 4096;
    // A whole number of records per chunk, so that no record is split between two full reads.
    std::vector<unsigned char> chunk(size_t(kChunkRecords) * record);
    uint64_t events = 0;
    int continuation = 0;
    for (;;) {
        const uint32_t got = readFile(handle, chunk.data(), uint32_t(chunk.size()));
        if (got == XFILE_IOERROR) {
            (void)closeFile(handle);
            return XERR_BADDATA;
        }
        const uint32_t whole = got / record;
        for (uint32_t i = 0; i < whole; ++i) {
            const unsigned char* r = chunk.data() + size_t(i) * record;
            const float x = F32(r);
            const float y = F32(r + 4);
            // Adding 0.5 before the truncation rounds non-negative positions to the nearest bin:
            // with binning 400, x = 900 gives 2.75 and column 2.
            const float c = x / bin + 0.5f;
            const float rw = (layout2032 ? bottom - y : y) / bin + 0.5f;
            ++events;
            if (events % 1000 == 0) {
                const int32_t pos =
                    estimate
                        ? int32_t(std::min<uint64_t>(events * 100 / estimate, uint64_t(INT32_MAX)))
                        : 100;
                progress.SetProgressPos(pos, nullptr);
                if (progress.IsCancelled()) {
                    (void)closeFile(handle);
                    return XERR_ABORTED;
                }
            }
            // Positions that are not numbers or lie beyond 32 bits count
            // nowhere.
            if (!(std::fabs(c) < 2147483520.0f) || !(std::fabs(rw) < 2147483520.0f)) continue;
            // The test above rejects NaN as well, since its comparison is false, and keeps the
            // values within the range where the conversion to int32_t is defined.
            const uint32_t column = uint32_t(int32_t(c));
            const uint32_t row = uint32_t(int32_t(rw));
            for (PixelArea* a : areas) {
                if (!a || !a->IsValid()) continue;
                // A column left of the area wraps to a huge unsigned value (5 - 10 gives
                // 4294967291), so one comparison checks both sides. Overlapping areas each count
                // the event.
                const uint32_t dx = column - uint32_t(a->left);
                const uint32_t dy = row - uint32_t(a->top);
                if (dx < a->width && dy < a->height) ++a->counts[size_t(dy) * a->width + dx];
            }
        }
        // Only a short read ends a file. If the size is an exact multiple of the chunk, the next
        // read returns 0 and ends it.
        if (got == chunk.size()) continue;
        // End of this file.
        (void)closeFile(handle);
        if (got % record != 0 && !layout2032) return XERR_BADDATA;
        const SV::String next = ContinuationName(fileName, ++continuation);
        if (!Exists(next)) return XERR_NONE;
        handle = openFile(next, XFILE_READ);
        if (handle == -1) return XERR_BADDATA;
    }
}

} // namespace Dravon
