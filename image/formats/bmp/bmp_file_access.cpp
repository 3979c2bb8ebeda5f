/*
 * Turns bitmap files into rows of pixels and back, one row per call. Open hands the file to the
 * base class, then readHeader or writeHeader works out m_dataOffset and m_rowLength and allocates
 * m_row, on which readLine and writeLine depend. Both line methods seek to a position counted from
 * the bottom row, since the callers number rows from the top. Reading may take rows in any order,
 * whereas writing goes by m_nextLine, which Close compares with the height. WriteDIB stands apart:
 * it opens, fills and closes a file in one call without using the row state.
 */
#include "image/formats/bmp/bmp_file_access.h"

#include "base/geometry/d_point.h"
#include "base/persist/file_io.h"
#include "base/persist/file_problem.h"
#include "base/time_util.h"
#include "image/access/declared_size.h"
#include "image/bitmap/packed_dib.h"
#include "platform/sv/color.h"
#include "platform/sv/dir_entry.h"

#include <cstring>
#include <new>

namespace {

// Together the two headers take 54 bytes, which is where the pixels start in a written file
// without a colour table.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Limit for width and for height when reading; readHeader answers XERR_MEMORY above it.
constexpr int32_t kMaxSize = 32767;

// The low byte comes first in the file whatever the host's order: bytes 0x36 0x04 give 0x0436,
// which is 1078.
uint16_t Get16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Get32(const unsigned char* p)
{
    // Each byte is widened before its shift; as an int, a top byte of 128 or more would be shifted
    // into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put16(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(unsigned char* p, uint32_t v)
{
    // Put16 stores just the low 16 bits of its argument, so v can be passed whole.
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// Pixels per metre of a pixel size in millimetres, rounded half away from
// zero; 0 without a positive size.
uint32_t PerMetre(double millimetres)
{
    // Written as a negation so that NaN also ends here.
    if (!(millimetres > 0)) return 0;
    // A pixel of 0.3 mm gives 3333.33 + 0.5, cut to 3333. A result too large for the 32-bit field
    // becomes 0, the same as an unknown size.
    const double v = 1000.0 / millimetres + 0.5;
    return v < 4294967295.0 ? uint32_t(v) : 0;
}

uint32_t RowLength(uint64_t bytes)
{
    // Adding 3 and clearing the two low bits gives the next multiple of four: 10 becomes 12, while
    // 12 stays 12.
    return uint32_t((bytes + 3) & ~uint64_t(3));
}

// File header and 40-byte info header of a bitmap.
void MakeHeaders(unsigned char* h, uint32_t fileSize, uint32_t dataOffset, int32_t width,
                 int32_t height, uint16_t bits, uint32_t xPerMetre, uint32_t yPerMetre)
{
    // Fields not set below rely on this zero, among them compression (0 is uncompressed) and the
    // number of colours used (0 is the full 256 for an 8-bit file).
    std::memset(h, 0, kFileHeaderSize + kInfoHeaderSize);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, fileSize);
    Put32(h + 10, dataOffset);
    unsigned char* i = h + kFileHeaderSize;
    Put32(i, kInfoHeaderSize);
    Put32(i + 4, uint32_t(width));
    // A positive height declares the rows as stored bottom-up, which is the order all writers here
    // use.
    Put32(i + 8, uint32_t(height));
    Put16(i + 12, 1);
    Put16(i + 14, bits);
    Put32(i + 24, xPerMetre);
    Put32(i + 28, yPerMetre);
}

} // namespace

BmpFileAccess::BmpFileAccess()
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetFormatName("Windows Bitmap");
    f.SetUnit("QL");
    f.SetResolutionUnit(3);
    f.SetFlags(0x32);
}

// During destruction the call reaches this class's own Close, so a file still being written gets
// its row check. After an earlier Close m_writing is false and the check is not repeated.
BmpFileAccess::~BmpFileAccess()
{
    (void)Close(false);
}

void BmpFileAccess::freeBuffers()
{
    // Assigning a new vector gives the memory back, which clear() need not do. The empty m_row
    // then makes readLine and writeLine refuse to work.
    m_row = std::vector<unsigned char>();
    m_lookUp = std::vector<unsigned char>();
}

XERROR BmpFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    SV::DirEntry entry(file);
    // A name ending in qrl, in upper or lower case, stands for the bitmap of the same name beside
    // it.
    if (entry.GetExtension().IEquals("qrl")) entry.ChangeExtension("bmp");
    const SV::String full = entry.GetFull();
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(full);
    info.SetImageFileName(full);
    info.SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
    XERROR e = ImageFileAccess::Open(entry, mode, flag);
    if (e) return e;
    info.SetActiveFileName(full);
    // The write bit alone decides the direction: a file opened for both reading and writing gets a
    // new header and refuses readLine.
    m_writing = (mode & XFILE_WRITE) != 0;
    e = m_writing ? writeHeader() : readHeader();
    SetLastError(e);
    return e;
}

// The caller must have set width, height and pixel format before opening for writing, because the
// header is made from them at once.
XERROR BmpFileAccess::writeHeader()
{
    const ImageFormatInfo& f = GetFormatInfo();
    const int bytes = f.GetBytesPerPixel();
    if (bytes != 1 && bytes != 2 && bytes != 3 && bytes != 6) return XERR_BADFORMAT;
    if (f.GetWidth() <= 0 || f.GetHeight() <= 0) return XERR_BADFORMAT;
    const uint64_t rowLength = RowLength(uint64_t(f.GetWidth()) * unsigned(bytes));
    // 1078 is 54 bytes of headers plus 256 colour entries of 4 bytes.
    const uint32_t dataOffset = bytes == 1 ? 1078 : 54;
    // For 101 x 50 pixels of 3 bytes, a row of 303 bytes is padded to 304 and the file takes 54 +
    // 50 * 304 = 15254 bytes. The header's size field holds 32 bits, hence the limit below.
    const uint64_t fileSize = dataOffset + uint64_t(f.GetHeight()) * rowLength;
    if (rowLength > UINT32_MAX || fileSize > UINT32_MAX) return XERR_BADFORMAT;
    m_rowLength = uint32_t(rowLength);
    m_dataOffset = dataOffset;
    try {
        m_row.assign(m_rowLength, 0);
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    double xs = 0, ys = 0;
    // Without both resolutions the sizes stay 0, and PerMetre turns that into 0 in the header.
    if (f.GetXResolution() > 0 && f.GetYResolution() > 0) {
        const DSize size = f.GetPixelSize();
        xs = size.Width();
        ys = size.Height();
    }
    unsigned char h[kFileHeaderSize + kInfoHeaderSize];
    MakeHeaders(h, uint32_t(fileSize), dataOffset, f.GetWidth(), f.GetHeight(), uint16_t(8 * bytes),
                PerMetre(xs), PerMetre(ys));
    const int handle = GetFileInfo().GetImageFileHandle();
    XERROR e = err_writeFile(handle, h, sizeof h);
    // The table is a grey ramp in which each index is its own grey value, so the weighted sum in
    // readHeader gives the same values back.
    if (!e && bytes == 1) {
        unsigned char table[1024];
        for (int i = 0; i < 256; ++i) {
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
            table[4 * i + 3] = 0;
        }
        e = err_writeFile(handle, table, sizeof table);
    }
    m_nextLine = 0;
    return e;
}

XERROR BmpFileAccess::readHeader()
{
    const int handle = GetFileInfo().GetImageFileHandle();
    unsigned char h[kFileHeaderSize + kInfoHeaderSize];
    XERROR e = err_readFile(handle, h, kFileHeaderSize);
    if (e) return e;
    if (h[0] != 'B' || h[1] != 'M') return XERR_BADFORMAT;
    // The offset is taken from the file, not computed, since the info header and colour table vary
    // in length.
    m_dataOffset = Get32(h + 10);
    e = err_readFile(handle, h + kFileHeaderSize, kInfoHeaderSize);
    if (e) return e;
    const unsigned char* i = h + kFileHeaderSize;
    const uint32_t headerSize = Get32(i);
    // Read as signed so that the negative height of a top-down bitmap fails the test below.
    const int32_t width = int32_t(Get32(i + 4));
    const int32_t height = int32_t(Get32(i + 8));
    const uint16_t planes = Get16(i + 12);
    const uint16_t bits = Get16(i + 14);
    const uint32_t compression = Get32(i + 16);
    const int32_t xPerMetre = int32_t(Get32(i + 24));
    const int32_t yPerMetre = int32_t(Get32(i + 28));
    const uint32_t colorsUsed = Get32(i + 32);
    // Older 12-byte core headers have another layout; top-down bitmaps
    // (negative height) and empty ones are not read.
    if (headerSize < kInfoHeaderSize || planes != 1 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 48) || compression != 0 || width <= 0 ||
        height <= 0)
        return XERR_BADFORMAT;
    // The format must be filled in before CheckFileSize, which judges the file by it.
    ImageFormatInfo& f = GetFormatInfo();
    const int bytes = bits / 8;
    f.SetWidth(width);
    f.SetHeight(height);
    f.SetBitsPerPixel(short(bits));
    // A header that declares more pixels than the file holds is damaged
    // (or hostile): it is refused with what it declares, before the size
    // limit, which is for files that hold their pixels.
    const SV::String refusal = DeclaredSize::CheckFileSize(f, sizeOfFile64(handle), 1);
    if (!refusal.IsEmpty()) {
        DeclaredSize::ShowRefusal(f.GetFormatName(), refusal);
        NoteFileProblemShown(GetFileInfo().GetImageFileName().GetStr());
        return XERR_BADFORMAT;
    }
    if (width > kMaxSize || height > kMaxSize) return XERR_MEMORY;
    // 16 bits count as one grey sample, not as packed colours; 24 and 48 bits are three samples of
    // 8 or 16 bits.
    f.SetPhotometric(bits == 8 || bits == 16 ? 0 : 2);
    f.SetBitsPerSample(bits == 8 || bits == 24 ? 8 : 16);
    f.SetSamplesPerPixel(bits == 8 || bits == 16 ? 1 : 3);
    f.SetPaletteIndex(0);
    // Both values must be positive, which also rules out a division by zero. 10000 pixels per
    // metre become 0.1 mm; otherwise the resolution is marked as unknown.
    if (xPerMetre > 0 && yPerMetre > 0) {
        f.SetXResolution(1000.0 / xPerMetre);
        f.SetYResolution(1000.0 / yPerMetre);
        f.SetResolutionUnit(3);
    } else {
        f.SetXResolution(0);
        f.SetYResolution(0);
        f.SetResolutionUnit(0);
    }
    m_rowLength = RowLength(uint64_t(width) * unsigned(bytes));
    try {
        m_row.assign(m_rowLength, 0);
        // With 256 entries, whatever byte a row contains is a valid index in readLine.
        if (bits == 8) m_lookUp.assign(256, 0);
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    if (bits == 8) {
        // The table follows the info header of the file's own size (40,
        // 108 or 124 bytes); at most 256 entries, entries the file does not
        // give stay black.
        const uint32_t n = colorsUsed == 0 || colorsUsed > 256 ? 256 : colorsUsed;
        unsigned char table[1024];
        if (!SeekOK64(handle, int64_t(uint64_t(kFileHeaderSize) + headerSize))) return XERR_READ;
        e = err_readFile(handle, table, 4 * n);
        if (e) return e;
        for (uint32_t k = 0; k < n; ++k) {
            // Entries are stored blue, green, red, unused. The weights add up to 1000, so greys
            // keep their value; pure red of 255 gives 76245 / 1000 = 76.
            const unsigned char* c = table + 4 * k;
            m_lookUp[k] = uint8_t((299 * c[2] + 587 * c[1] + 114 * c[0]) / 1000);
        }
    }
    if (f.GetCreationTimeStamp().GetDate() == 0)
        f.SetCreationTimeStamp(TimeUtil::CreateFromFileHandle(handle));
    m_nextLine = 0;
    return XERR_NONE;
}

XERROR BmpFileAccess::Close(bool discard)
{
    // Only a file with every row is complete; one left short is discarded
    // and reported.
    if (m_writing && !discard && GetLastError() == XERR_NONE &&
        m_nextLine != GetFormatInfo().GetHeight())
        SetLastError(XERR_WRITE);
    m_writing = false;
    freeBuffers();
    const XERROR e = ImageFileAccess::Close(discard);
    // An error recorded earlier takes precedence over the result of closing.
    return GetLastError() ? GetLastError() : e;
}

XERROR BmpFileAccess::readLine(int32_t line, void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    const int handle = GetFileInfo().GetImageFileHandle();
    XERROR e = XERR_NONE;
    if (m_writing || m_row.empty() || line < 0 || line >= f.GetHeight() ||
        !SeekOK64(handle, int64_t(m_dataOffset + uint64_t(f.GetHeight() - line - 1) * m_rowLength)))
        e = XERR_READ;
    if (!e) e = err_readFile(handle, m_row.data(), m_rowLength);
    if (!e) {
        const int32_t width = f.GetWidth();
        auto* out = static_cast<unsigned char*>(buffer);
        const unsigned char* in = m_row.data();
        switch (f.GetBitsPerPixel()) {
        case 8:
            for (int32_t x = 0; x < width; ++x)
                out[x] = m_lookUp[in[x]];
            break;
        case 24:
            for (int32_t x = 0; x < width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        default:
            // Rows of 16 and 48 bits go out in their stored order, without the exchange of red and
            // blue done for 24 bits.
            std::memcpy(out, in, f.GetLineSize());
            break;
        }
    }
    SetLastError(e);
    return e;
}

XERROR BmpFileAccess::writeLine(const void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    const int handle = GetFileInfo().GetImageFileHandle();
    XERROR e = XERR_NONE;
    // The first row written lands at the end of the file and later ones fill the space back
    // towards the header.
    if (!m_writing || m_row.empty() || m_nextLine >= f.GetHeight() ||
        !SeekOK64(handle,
                  int64_t(m_dataOffset + uint64_t(f.GetHeight() - m_nextLine - 1) * m_rowLength)))
        e = XERR_OPEN;
    if (!e) {
        // Counted before the write, so a row that fails still counts; Close learns of the failure
        // from the recorded error.
        ++m_nextLine;
        const uint32_t bytes = f.GetLineSize();
        const auto* in = static_cast<const unsigned char*>(buffer);
        if (f.GetBytesPerPixel() == 3) {
            for (int32_t x = 0; x < f.GetWidth(); ++x) {
                m_row[3 * x] = in[3 * x + 2];
                m_row[3 * x + 1] = in[3 * x + 1];
                m_row[3 * x + 2] = in[3 * x];
            }
        } else {
            std::memcpy(m_row.data(), in, bytes);
        }
        // Clears the padding. The line size must not exceed m_rowLength, as the difference is
        // unsigned.
        std::memset(m_row.data() + bytes, 0, m_rowLength - bytes);
        e = err_writeFile(handle, m_row.data(), m_rowLength);
    }
    // Recorded on failure only, so a later good row does not hide an earlier error from Close.
    if (e) SetLastError(e);
    return e;
}

XERROR BmpFileAccess::WriteDIB(const SV::String& file, const PackedDIB& dib)
{
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(file);
    info.SetImageFileName(file);
    info.SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
    // The base class is called directly, which keeps writeHeader out; m_writing is not set either,
    // so no row count is expected.
    XERROR e = ImageFileAccess::Open(SV::DirEntry(file), XFILE_READ | XFILE_WRITE, false);
    if (e) return e;
    const uint16_t bits = dib.BitsPerPixel();
    const int32_t width = dib.Width(), height = dib.Height();
    const bool palette = dib.GetDIBType() == PackedDIB::DIB_PAL8;
    // From here each step runs only while e is clear, and all paths meet at the closing call at
    // the end.
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 48) || width <= 0 || height <= 0)
        e = XERR_BADFORMAT;
    const uint32_t rowBytes = uint32_t(width) * (bits / 8u);
    const uint64_t rowLength = RowLength(rowBytes);
    const uint32_t dataOffset = palette ? 1078 : 54;
    const uint64_t fileSize = dataOffset + uint64_t(height) * rowLength;
    if (!e && fileSize > UINT32_MAX) e = XERR_BADFORMAT;
    const int handle = info.GetImageFileHandle();
    if (!e) {
        unsigned char h[kFileHeaderSize + kInfoHeaderSize];
        MakeHeaders(h, uint32_t(fileSize), dataOffset, width, height, bits,
                    PerMetre(dib.XResolution()), PerMetre(dib.YResolution()));
        e = err_writeFile(handle, h, sizeof h) ? XERR_WRITE : XERR_NONE;
    }
    if (!e && palette) {
        const SV::Palette colors = dib.GetColorTable();
        // Starts as zeros, so indexes beyond the palette's entries are black.
        unsigned char table[1024] = {};
        for (uint16_t i = 0; i < 256 && i < colors.GetEntryCount(); ++i) {
            const SV::Color c = colors.GetColor(i);
            // The high byte of each colour component is kept: 0xFFFF becomes 0xFF.
            table[4 * i] = uint8_t(c.GetBlue() >> 8);
            table[4 * i + 1] = uint8_t(c.GetGreen() >> 8);
            table[4 * i + 2] = uint8_t(c.GetRed() >> 8);
        }
        e = err_writeFile(handle, table, sizeof table) ? XERR_WRITE : XERR_NONE;
    }
    if (!e) {
        std::vector<unsigned char> row;
        try {
            row.assign(size_t(rowLength), 0);
        } catch (const std::bad_alloc&) {
            e = XERR_MEMORY;
        }
        // Running from the last row to the first gives the bottom-up order without seeking. Bytes
        // after rowBytes keep the zeros from assign and serve as padding.
        for (int32_t y = height - 1; y >= 0 && !e; --y) {
            std::memcpy(row.data(), dib.getLine(y), rowBytes);
            e = err_writeFile(handle, row.data(), uint32_t(rowLength)) ? XERR_WRITE : XERR_NONE;
        }
    }
    SetLastError(e);
    // After a failed step the file is closed with discard set, and the first error is the one
    // returned.
    const XERROR c = ImageFileAccess::Close(e != XERR_NONE);
    return e ? e : c;
}

void BmpFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    if (kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) {
        if (GetFileInfo().GetImageFileName().IsEmpty())
            list.AddProperty("Image file", "not saved", 0, PropertyList::ADD_APPEND);
        else
            list.AddProperty("Image file", GetDisplayImageName(), 7, PropertyList::ADD_APPEND);
        if (kind == PROPERTY_SUMMARY) {
            list.AddProperty(
                "Image file date",
                TimeUtil::MakeDateString(SV::DateTime(GetFormatInfo().GetCreationTimeStamp())), 0,
                PropertyList::ADD_APPEND);
            Add21CFRPart11Properties(list, false, SUMMARY_SIGNATURE);
            list.AddSeparator();
        }
    }
    // The base class adds its entries after these, for the other kinds too.
    ImageFileAccess::AddProperties(list, kind);
}
