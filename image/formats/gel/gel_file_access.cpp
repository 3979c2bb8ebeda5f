/*
 * Reads and writes grey TIFF scans through libtiff, working on the file handle that the base class
 * opens. Open runs the base Open, wraps the handle in a TIFF stream and goes on to readHeader or
 * writeHeader, which set the line size that readLine and writeLine rely on. The private tags
 * bypass libtiff on reading, where the raw directories are walked, and the scale is patched into
 * the file after libtiff has finished writing it. Lines can be read in any order but are written
 * from top to bottom, and Close counts them before it accepts the file.
 */
#include "image/formats/gel/gel_file_access.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "base/version.h"
#include "image/display/activity_look_up.h"
#include "image/formats/gel/gel_description.h"
#include "image/formats/gel/gel_transfer_function.h"
#include "image/formats/tiffio/tiff_stream.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The position here is also the index into m_texts, and other methods use the bare numbers: 0 is
// the date filled in by Open, 2 the operator, 3 and 4 the parts of the device name, 5 the
// description. A changed order has to be followed there and in ParseGelDescription.
constexpr uint32_t kTextTags[6] = {TIFFTAG_DATETIME, TIFFTAG_SOFTWARE, TIFFTAG_ARTIST,
                                   TIFFTAG_MODEL,    TIFFTAG_MAKE,     TIFFTAG_IMAGEDESCRIPTION};
constexpr uint16_t kFormatTag = 33445, kScaleTag = 33446, kColorTag = 33447, kSampleTag = 33449,
                   kPrepTag = 33450, kUnitsTag = 33452;
// Longest private text read from a file.
constexpr uint32_t kMaxText = 32767;
// Most colour-table entries read from a file.
constexpr uint32_t kMaxColors = 65536;

// The private tags this plug-in writes, registered on each writing handle
// (never globally): libtiff then stores them in the image's directory where
// every reader finds them.
TIFFFieldInfo kGelFields[] = {
    {kFormatTag, 1, 1, TIFF_LONG, FIELD_CUSTOM, 1, 0, const_cast<char*>("MDFileTag")},
    {kScaleTag, 1, 1, TIFF_RATIONAL, FIELD_CUSTOM, 1, 0, const_cast<char*>("MDScalePixel")},
    {kUnitsTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
     const_cast<char*>("MDFileUnits")},
};

void ShowBox(const char* title, const SV::String& text)
{
    SV::MessBox box(SV::Application::GetAppWindow(), SV::WB_OK, title, text);
    box.Execute();
}

// v is promoted to int, so the shifted high byte survives until the cast drops it: 0x1234 gives
// 0x123412 and then 0x3412.
uint16_t Swap16(uint16_t v)
{
    return uint16_t(v << 8 | v >> 8);
}

// Reverses the four bytes, 0x11223344 becoming 0x44332211; the masks keep the two middle bytes
// from carrying their neighbours along.
uint32_t Swap32(uint32_t v)
{
    return (v << 24) | ((v << 8) & 0xFF0000u) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

// Joins with a comma only when both parts are known. If both are empty the result is empty too,
// and AddProperties then leaves the device line out.
SV::String DeviceText(const SV::String& model, const SV::String& make)
{
    if (model.IsEmpty()) return make;
    if (make.IsEmpty()) return model;
    return model + ", " + make;
}

} // namespace

GelFileAccess::GelFileAccess()
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetFormatName("Gel Format");
    f.SetFlags(0x31);
    // readHeader replaces this by the file's units text when that is neither empty nor "Counts".
    f.SetUnit("cnts");
    f.SetPhotometric(1);
    f.SetPaletteIndex(1);
    // Index 1 names the writing software. readHeader overwrites it with the text of the file, so
    // writeHeader sets it again before the tags go out.
    m_texts[1] = XVersion::SoftwareTitle() + " " + XVersion::SoftwareVersionString();
}

// The virtual call resolves to this class's Close, as parts of a derived class are already gone.
// With discard false, a file whose lines are complete is still flushed and patched; after a failed
// Open or an earlier Close m_tiff is null and nothing is done.
GelFileAccess::~GelFileAccess()
{
    // An abandoned write is discarded (not every line written).
    if (m_tiff) (void)Close(false);
}

// TIFFClose writes out what libtiff still holds, and the null pointer makes a second call
// harmless. patchScale goes on using the file handle after this, so closing the TIFF stream must
// leave that handle open.
void GelFileAccess::closeHandle()
{
    if (m_tiff) TIFFClose(m_tiff);
    m_tiff = nullptr;
}

// Takes over the settings that describe the scan, not the state of an open file: the TIFF handle,
// the write position and the strip data stay those of this object.
void GelFileAccess::Copy(const ImageFileAccess& other)
{
    ImageFileAccess::Copy(other);
    if (const auto* gel = dynamic_cast<const GelFileAccess*>(&other)) {
        m_photometric = gel->m_photometric;
        m_compression = gel->m_compression;
        m_dataFormat = gel->m_dataFormat;
        m_scaleNumerator = gel->m_scaleNumerator;
        m_scaleDenominator = gel->m_scaleDenominator;
        m_colorTable = gel->m_colorTable;
        m_sampleText = gel->m_sampleText;
        m_preparationDate = gel->m_preparationDate;
        m_fileUnits = gel->m_fileUnits;
        // Index 1 is left out because the software text has to name this program, not the one that
        // wrote the source.
        for (int i : {0, 2, 3, 4, 5})
            m_texts[i] = gel->m_texts[i];
    } else {
        // Another format has no GEL texts, so the description is put together from its comment and
        // the property text: comment "A" and properties "B" give "A", a newline and "B". The
        // property list is this object's own, read after the base Copy has run.
        const SV::String& comment = other.GetFormatInfo().GetComment();
        m_texts[5] = comment;
        const SV::String text = GetPropertyList().GetString();
        if (!comment.IsEmpty() && !text.IsEmpty()) m_texts[5] += "\n" + text;
    }
}

// After a failed header the base may still hold an open file, so the TIFF handle is tested as
// well.
bool GelFileAccess::IsValid() const
{
    return ImageFileAccess::IsValid() && m_tiff != nullptr;
}

XERROR GelFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    const SV::String full = SV::DirEntry(file).GetFull();
    ImageFileInfo& info = GetFileInfo();
    // Header and pixels are in one file, so both names are the same and only HAS_IMAGE_FILE is
    // set.
    info.SetImageFileName(full);
    info.SetParameterFileName(full);
    info.SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) {
        SetLastError(e);
        return e;
    }
    info.SetActiveFileName(full);
    // The handle can be asked for only now, after the base Open has succeeded.
    const int handle = info.GetImageFileHandle();
    m_writing = (mode & XFILE_WRITE) != 0;
    m_tiff = TiffStream::Open(handle, m_writing ? "w" : "r", full.GetStr());
    if (!m_tiff)
        e = XERR_OPEN;
    else
        e = m_writing ? writeHeader() : readHeader();
    if (e) {
        // With the handle gone IsValid is false, readLine and writeLine refuse to work, and Close
        // skips its finishing steps for a file whose header failed.
        closeHandle();
    } else if (!m_writing && GetFormatInfo().GetCreationTimeStamp().GetDate() == 0) {
        // Date 0 means the header gave no usable time, so the time of the file stands in for it.
        // The DateTime text is filled in only when empty; a text that was present but gave no date
        // is kept as it was.
        GetFormatInfo().SetCreationTimeStamp(info.GetImageTimeStamp());
        if (m_texts[0].IsEmpty())
            m_texts[0] = TimeUtil::ConvertToTIFFDateTime(info.GetImageTimeStamp());
    }
    SetLastError(e);
    return e;
}

// Checks the layout first, then fills the format info, and leaves the private tags and the
// description to the end because they build on the values found before. An error return can leave
// the format info partly filled; Open then drops the TIFF handle.
XERROR GelFileAccess::readHeader()
{
    TIFF* tif = m_tiff;
    ImageFormatInfo& f = GetFormatInfo();
    uint16_t bits = 0;
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits)) {
        ShowBox("TIFF Error", "Could not read TIFF tag <BitsPerSample>\n");
        return XERR_BADFORMAT;
    }
    // TIFFGetField leaves its argument untouched when a tag is absent, so the values preset here
    // and below act as the defaults.
    uint16_t samples = 1;
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (samples != 1 || bits < 8 || bits > 16) {
        ShowBox("GEL Error",
                "Invalid image format: Only grayscale images with max. 16 bit per pixel are "
                "supported!\n");
        return XERR_BADFORMAT;
    }
    // Of the TIFF photometric values only 0 (white is zero) and 1 (black is zero) are plain grey;
    // larger ones mean colour, palettes and the like.
    uint16_t photometric = 1;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (photometric > 1) {
        ShowBox("GEL Error", "Invalid image format: Only grayscale images are supported!\n");
        return XERR_BADFORMAT;
    }
    // The file's own value is kept for writeHeader, while the format info is given 1 below in
    // either case.
    m_photometric = photometric;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width)) {
        ShowBox("TIFF Error", "Could not read TIFF tag <Image width>\n");
        return XERR_BADFORMAT;
    }
    if (!TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) {
        ShowBox("TIFF Error", "Could not read TIFF tag <Image length>\n");
        return XERR_BADFORMAT;
    }
    // The width limit keeps the line size within int32_t at two bytes per pixel: 0x3FFFFFFF * 2 is
    // 0x7FFFFFFE. The height only has to fit into int32_t itself.
    if (width == 0 || height == 0 || width > 0x3FFFFFFFu || height > uint32_t(INT32_MAX))
        return XERR_BADFORMAT;
    f.SetWidth(int32_t(width));
    f.SetHeight(int32_t(height));
    // Samples of 9 to 16 bits take two bytes.
    m_lineSize = int32_t(width) * (bits > 8 ? 2 : 1);
    uint16_t maxValue = 65535;
    TIFFGetField(tif, TIFFTAG_MAXSAMPLEVALUE, &maxValue);
    // A maximum beyond what the sample can hold is cut down, for 12 bits to 4095.
    maxValue = uint16_t(std::min<uint32_t>(maxValue, (1u << bits) - 1));
    // Finds the smallest number of bits that holds maxValue: for 1023 the loop stops at 10, since
    // 1 << 10 is 1024.
    int g = 1;
    while (g < 16 && (1u << g) <= maxValue)
        ++g;
    int bpp = bits;
    // A 16-bit file with maximum 1023 becomes a 10-bit image. The lower limit of 9 keeps two bytes
    // per pixel: maximum 255 gives g = 8, and a depth of 8 would no longer match m_lineSize. With
    // g = 1 the maximum says too little and the depth of the file is kept.
    if (bits > 8 && g != 1) bpp = std::max(g, 9);
    f.SetBitsPerPixel(short(bpp));
    f.SetBitsPerSample(short(bpp));
    f.SetSamplesPerPixel(1);
    f.SetPhotometric(1);
    f.SetPaletteIndex(1);
    // Lines must be what the header promises (packed 9 to 15 bits, tiles
    // and separate planes are not).
    if (TIFFIsTiled(tif) || uint64_t(TIFFScanlineSize64(tif)) != uint64_t(m_lineSize) ||
        uint64_t(f.GetLineSize()) != uint64_t(m_lineSize)) {
        ShowBox("GEL Error",
                "Invalid image format: Only grayscale images with max. 16 bit per pixel are "
                "supported!\n");
        return XERR_BADFORMAT;
    }
    float xr = 0, yr = 0;
    uint16_t unit = RESUNIT_NONE;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr);
    // A missing vertical resolution is taken to equal the horizontal one.
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr)) yr = xr;
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Written as a negation so that NaN is caught along with zero and negative values. Dropping
    // the unit as well steers such files into the else branch below, where zero is tested before
    // dividing.
    if (!(xr > 0)) {
        xr = 0;
        unit = RESUNIT_NONE;
    }
    if (!(yr > 0)) {
        yr = xr;
        unit = RESUNIT_NONE;
    }
    // TIFF stores pixels per unit, the format info the size of a pixel: 200 per centimetre becomes
    // 0.005 with unit 4. Both values are above zero here, because the two tests before would
    // otherwise have reset the unit.
    if (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER) {
        f.SetXResolution(1.0 / xr);
        f.SetYResolution(1.0 / yr);
        f.SetResolutionUnit(unit == RESUNIT_INCH ? 2 : 4);
    } else {
        f.SetXResolution(xr > 0 ? 1.0 / xr : 0);
        f.SetYResolution(yr > 0 ? 1.0 / yr : 0);
        f.SetResolutionUnit(0);
    }
    char* dateTime = nullptr;
    if (TIFFGetField(tif, TIFFTAG_DATETIME, &dateTime) && dateTime)
        f.SetCreationTimeStamp(TimeUtil::CreateFromString(dateTime));
    else
        f.SetCreationTimeStamp(TimeStamp(SV::Date(0), SV::Time(0), TimeZone::getLocal()));
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    m_compression = compression;
    // A missing tag clears its text, which also removes the program title that the constructor put
    // at index 1.
    for (int i = 0; i < 6; ++i) {
        char* text = nullptr;
        m_texts[i] =
            TIFFGetField(tif, kTextTags[i], &text) && text ? SV::String(text) : SV::String();
    }
    TiffStream::Header header;
    if (TiffStream::ReadHeader(GetFileInfo().GetImageFileHandle(), header)) {
        // Has to be set before readPrivateTags, which decodes the directories with it; readLine
        // needs it later for direct reads.
        m_swapped = header.swapped;
        // BigTIFF directories have wider counts, entries and offsets, so the 12-byte walk would
        // misread them. For such a file the scale, format and units keep the values they had.
        if (!header.big) readPrivateTags();
    }
    if (!m_fileUnits.IsEmpty() && !m_fileUnits.IEquals("Counts")) f.SetUnit(m_fileUnits);
    // Device, manufacturer, software and operator come from the
    // description where it names them, else from the TIFF texts.
    ParseGelDescription(GetPropertyList(), f, m_texts);
    // One uncompressed strip: lines are read straight from the file,
    // within the strip's byte count.
    m_direct = false;
    // In a single uncompressed strip the lines follow each other without gaps, so the place of a
    // line is plain arithmetic. If either array is missing m_direct stays false and readLine goes
    // through libtiff.
    if (TIFFNumberOfStrips(tif) == 1 && compression == COMPRESSION_NONE) {
        uint64_t* offsets = nullptr;
        uint64_t* counts = nullptr;
        if (TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) && offsets &&
            TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts) {
            m_direct = true;
            // The arrays belong to libtiff, so the two numbers are copied out of them instead of
            // keeping the pointers.
            m_stripOffset = offsets[0];
            m_stripBytes = counts[0];
        }
    }
    return XERR_NONE;
}

void GelFileAccess::readPrivateTags()
{
    // libtiff does not know these tags in a file it reads: they are taken
    // from the raw directories, every offset and count checked against the
    // file size.
    const int handle = GetFileInfo().GetImageFileHandle();
    const uint64_t size = sizeOfFile(handle);
    const bool swap = m_swapped;
    auto get16 = [swap](uint16_t v) { return swap ? Swap16(v) : v; };
    auto get32 = [swap](uint32_t v) { return swap ? Swap32(v) : v; };
    // Reads one directory: a 2-byte count, that many 12-byte entries and a 4-byte link to the next
    // one. The link comes back in next, which stays 0 if the directory cannot be read. An entry of
    // the wrong type or count is passed over and the member keeps its value.
    auto walk = [&](uint64_t directory, bool& hadScale, uint32_t& next) {
        next = 0;
        uint16_t count = 0;
        if (directory + 2 > size || !TiffStream::ReadAt(handle, directory, &count, 2)) return;
        count = get16(count);
        // The sum is formed in 64 bits, so an offset close to 4 GB cannot wrap round and pass the
        // test.
        if (directory + 2 + uint64_t(count) * 12 + 4 > size) return;
        // The extra 4 bytes are the link. With the largest count of 65535 the buffer takes 786424
        // bytes, so it needs no limit of its own.
        std::vector<unsigned char> entries(size_t(count) * 12 + 4);
        if (!TiffStream::ReadAt(handle, directory + 2, entries.data(), uint32_t(entries.size())))
            return;
        for (uint16_t i = 0; i < count; ++i) {
            const unsigned char* e = entries.data() + size_t(i) * 12;
            uint16_t tag, type;
            uint32_t n, value;
            // Copied byte by byte because the entries lie at 12-byte steps in a raw buffer and a
            // cast pointer could be misaligned.
            std::memcpy(&tag, e, 2);
            std::memcpy(&type, e + 2, 2);
            std::memcpy(&n, e + 4, 4);
            std::memcpy(&value, e + 8, 4);
            tag = get16(tag);
            type = get16(type);
            n = get32(n);
            // For data of more than 4 bytes this is a file offset; a single LONG, as in the format
            // tag, is stored here directly.
            const uint32_t offset = get32(value);
            switch (tag) {
            case kFormatTag:
                if (type == TIFF_LONG && n == 1) m_dataFormat = int32_t(offset);
                break;
            case kScaleTag:
                // A rational is two 32-bit numbers, 8 bytes, so it lies outside the entry. Each
                // half is swapped on its own.
                if (type == TIFF_RATIONAL && n == 1) {
                    uint32_t pair[2];
                    if (uint64_t(offset) + 8 <= size &&
                        TiffStream::ReadAt(handle, offset, pair, 8)) {
                        m_scaleNumerator = get32(pair[0]);
                        m_scaleDenominator = get32(pair[1]);
                        // Set only when the pair was really read, so that a damaged scale entry
                        // still lets the next directory be tried.
                        hadScale = true;
                    }
                }
                break;
            case kColorTag:
                if (type == TIFF_SHORT && n >= 1 && n <= kMaxColors) {
                    std::vector<uint16_t> table(n);
                    bool ok = true;
                    // One or two 16-bit values fit into the entry itself. They are taken from the
                    // raw bytes, since value swapped as one 32-bit number would exchange the two;
                    // the swap per value follows below.
                    if (n <= 2) {
                        std::memcpy(table.data(), e + 8, size_t(n) * 2);
                    } else {
                        ok = uint64_t(offset) + uint64_t(n) * 2 <= size &&
                             TiffStream::ReadAt(handle, offset, table.data(), n * 2);
                    }
                    // The member is replaced only by a complete table, so a failed read keeps the
                    // earlier one.
                    if (ok) {
                        for (uint16_t& v : table)
                            v = get16(v);
                        m_colorTable = std::move(table);
                    }
                }
                break;
            case kSampleTag:
            case kPrepTag:
            case kUnitsTag: {
                if (type != TIFF_ASCII || n == 0) break;
                // Longer texts are cut to the limit, but n itself decides where the data lies: up
                // to 4 characters are in the entry, more at the offset.
                const uint32_t length = std::min(n, kMaxText);
                std::string text(length, '\0');
                if (n <= 4)
                    std::memcpy(text.data(), e + 8, length);
                else if (uint64_t(offset) + length > size ||
                         !TiffStream::ReadAt(handle, offset, text.data(), length))
                    break;
                // The count includes the closing zero: "Counts" is stored with n = 7 and ends up
                // with 6 characters. A text without a zero is still bounded, because std::string
                // keeps a terminator behind its data.
                text.resize(std::strlen(text.c_str()));
                const SV::String s{std::string_view(text)};
                (tag == kSampleTag ? m_sampleText
                 : tag == kPrepTag ? m_preparationDate
                                   : m_fileUnits) = s;
                break;
            }
            default:
                break;
            }
        }
        uint32_t link;
        std::memcpy(&link, entries.data() + size_t(count) * 12, 4);
        next = get32(link);
    };
    // In a classic TIFF the offset of the first directory is at byte 4, after the byte order mark
    // and the version number.
    uint32_t first = 0;
    if (!TiffStream::ReadAt(handle, 4, &first, 4)) return;
    first = get32(first);
    bool hadScale = false;
    uint32_t next = 0;
    walk(first, hadScale, next);
    // The second directory is read only if the first had no scale; its other private tags then
    // replace those already found. The test against first stops a directory that links to itself.
    // walk takes the directory by value, so clearing next inside it does not lose the position.
    if (!hadScale && next != 0 && next != first) walk(next, hadScale, next);
}

XERROR GelFileAccess::writeHeader()
{
    TIFF* tif = m_tiff;
    const ImageFormatInfo& f = GetFormatInfo();
    if (f.GetWidth() <= 0 || f.GetHeight() <= 0) return XERR_BADFORMAT;
    m_nextLine = 0;
    // Must come before the private tags are set, as libtiff refuses tags it does not know.
    TIFFMergeFieldInfo(tif, kGelFields, 3);
    // TIFFSetField takes variable arguments and cannot convert them, so the casts here and below
    // must match the type libtiff expects for the tag.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(f.GetWidth()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(f.GetHeight()));
    // Samples are stored unpacked. With 4096 levels the file has 16-bit samples and a maximum of
    // 4095, from which readHeader works out 12 bits again.
    const uint16_t bits = f.GetBitsPerPixel() <= 8 ? 8 : 16;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_MINSAMPLEVALUE, uint16_t(0));
    TIFFSetField(tif, TIFFTAG_MAXSAMPLEVALUE,
                 uint16_t(std::clamp<int32_t>(f.GetLevels() - 1, 1, 65535)));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(m_compression));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, m_photometric);
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
    TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, GetFileInfo().GetImageFileName().GetStr());
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    const double xs = f.GetXResolution(), ys = f.GetYResolution();
    // The inverse of the conversion in readHeader, with the metric units brought to pixels per
    // centimetre: a pixel of 0.05 in unit 3 gives 10 / 0.05 = 200, and 50 in unit 5 gives 10000 /
    // 50 = 200. An unknown unit is written as the plain reciprocal without a unit.
    if (xs > 0 && ys > 0) {
        uint16_t unit = RESUNIT_CENTIMETER;
        double factor = 1;
        switch (f.GetResolutionUnit()) {
        case 2:
            unit = RESUNIT_INCH;
            break;
        case 3:
            factor = 10;
            break;
        case 4:
            break;
        case 5:
            factor = 10000;
            break;
        default:
            unit = RESUNIT_NONE;
            break;
        }
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, unit);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(factor / xs));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(factor / ys));
    } else {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_NONE));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 0.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 0.0f);
    }
    m_texts[1] = XVersion::SoftwareTitle() + " " + XVersion::SoftwareVersionString();
    // An empty text gets no tag, and readHeader turns the missing tag back into an empty text.
    for (int i = 0; i < 6; ++i)
        if (!m_texts[i].IsEmpty()) TIFFSetField(tif, kTextTags[i], m_texts[i].GetStr());
    TIFFSetField(tif, kFormatTag, uint32_t(m_dataFormat));
    // Written as a double here; the exact numerator and denominator are put
    // in place once the file is complete (patchScale).
    TIFFSetField(tif, kScaleTag,
                 m_scaleDenominator ? double(m_scaleNumerator) / m_scaleDenominator : 0.0);
    TIFFSetField(tif, kUnitsTag, m_fileUnits.GetStr());
    m_lineSize = f.GetWidth() * (bits > 8 ? 2 : 1);
    // writeLine hands over m_lineSize bytes per line, so libtiff has to expect the same number.
    if (uint64_t(TIFFScanlineSize64(tif)) != uint64_t(m_lineSize)) return XERR_BADFORMAT;
    try {
        m_line.resize(size_t(m_lineSize));
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    // The results of the single TIFFSetField calls are not looked at; the stream is asked once,
    // here.
    return TiffStream::Failed(tif) ? XERR_WRITE : XERR_NONE;
}

// libtiff turns the double into a fraction of its own choice, so numerator and denominator could
// come back as other numbers of nearly the same ratio. No bytes are swapped, as the file was just
// written in the order of this machine.
bool GelFileAccess::patchScale()
{
    // The file as libtiff wrote it (machine byte order): find the scale
    // entry of the first directory and store the exact pair.
    const int handle = GetFileInfo().GetImageFileHandle();
    const uint64_t size = sizeOfFile(handle);
    uint32_t first = 0;
    uint16_t count = 0;
    if (!TiffStream::ReadAt(handle, 4, &first, 4) || uint64_t(first) + 2 > size ||
        !TiffStream::ReadAt(handle, first, &count, 2))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        unsigned char e[12];
        const uint64_t at = uint64_t(first) + 2 + uint64_t(i) * 12;
        if (at + 12 > size || !TiffStream::ReadAt(handle, at, e, 12)) return false;
        uint16_t tag, type;
        uint32_t n, offset;
        std::memcpy(&tag, e, 2);
        std::memcpy(&type, e + 2, 2);
        std::memcpy(&n, e + 4, 4);
        std::memcpy(&offset, e + 8, 4);
        if (tag != kScaleTag) continue;
        // The 8 bytes at the offset were already laid out by libtiff, so overwriting them moves
        // nothing else in the file.
        if (type != TIFF_RATIONAL || n != 1 || uint64_t(offset) + 8 > size) return false;
        const uint32_t pair[2] = {m_scaleNumerator, m_scaleDenominator};
        return TiffStream::WriteAt(handle, offset, pair, 8);
    }
    return false;
}

// The order matters: the line count is checked, libtiff is flushed while its errors can still be
// seen, the TIFF is closed, and only then is the scale patched. The base Close comes last because
// the patch needs the file handle. The first error recorded makes the later finishing steps drop
// out.
XERROR GelFileAccess::Close(bool discard)
{
    if (m_tiff) {
        if (m_writing) {
            // Only a file with every line is finished.
            if (!discard && GetLastError() == XERR_NONE &&
                m_nextLine != GetFormatInfo().GetHeight())
                SetLastError(XERR_WRITE);
            if (!discard && GetLastError() == XERR_NONE &&
                (!TIFFFlush(m_tiff) || TiffStream::Failed(m_tiff)))
                SetLastError(XERR_WRITE);
            closeHandle();
            if (!discard && GetLastError() == XERR_NONE && !patchScale()) SetLastError(XERR_WRITE);
        } else {
            closeHandle();
        }
    }
    m_writing = false;
    m_line.clear();
    const XERROR e = ImageFileAccess::Close(discard);
    // An error recorded in the object goes before the result of the base Close.
    return GetLastError() ? GetLastError() : e;
}

// The buffer must hold m_lineSize bytes; 16-bit values arrive in machine byte order on both paths.
XERROR GelFileAccess::readLine(int32_t line, void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    if (!m_tiff || m_writing || line < 0 || line >= f.GetHeight()) return XERR_READ;
    if (m_direct) {
        const uint64_t at = uint64_t(line) * uint64_t(m_lineSize);
        if (at + uint64_t(m_lineSize) > m_stripBytes ||
            !TiffStream::ReadAt(GetFileInfo().GetImageFileHandle(), m_stripOffset + at, buffer,
                                uint32_t(m_lineSize))) {
            SetLastError(XERR_READ);
            return XERR_READ;
        }
        // Bytes read straight from the file are still in its order, while TIFFReadScanline has
        // already swapped them.
        if (m_swapped && m_lineSize == 2 * f.GetWidth()) {
            auto* p = static_cast<uint16_t*>(buffer);
            for (int32_t x = 0; x < f.GetWidth(); ++x)
                p[x] = Swap16(p[x]);
        }
    } else if (TIFFReadScanline(m_tiff, buffer, uint32_t(line), 0) < 0) {
        SetLastError(XERR_READ);
        return XERR_READ;
    }
    // Values above the image's bits would index past a table of 2^bits
    // entries.
    if (m_lineSize == 2 * f.GetWidth() && f.GetBitsPerSample() < 16) {
        // For 12 bits the mask is 4095, so a stray 4100 becomes 4.
        const uint16_t mask = uint16_t((1u << f.GetBitsPerSample()) - 1);
        auto* p = static_cast<uint16_t*>(buffer);
        for (int32_t x = 0; x < f.GetWidth(); ++x)
            p[x] &= mask;
    }
    // A line read well clears the error left by an earlier one.
    SetLastError(XERR_NONE);
    return XERR_NONE;
}

// Takes no line number: the lines have to arrive from the top, and one beyond the height is
// refused. The buffer must hold m_lineSize bytes.
XERROR GelFileAccess::writeLine(const void* buffer)
{
    if (!m_tiff || !m_writing || m_nextLine >= GetFormatInfo().GetHeight()) {
        SetLastError(XERR_WRITE);
        return XERR_WRITE;
    }
    // libtiff may change the buffer it is given, for example when swapping bytes, and the caller's
    // data is const.
    std::memcpy(m_line.data(), buffer, m_line.size());
    if (TIFFWriteScanline(m_tiff, m_line.data(), uint32_t(m_nextLine), 0) < 0) {
        SetLastError(XERR_WRITE);
        return XERR_WRITE;
    }
    // Counted only after success, so Close finds a file with a failed line incomplete.
    ++m_nextLine;
    return XERR_NONE;
}

// Fills the table with the activity of each stored value. With format 2 and denominator 21025,
// value 145 gives 1 and 290 gives 4; other formats are linear. Returns -1 if the table is empty or
// the denominator is zero, which would otherwise be divided by.
short GelFileAccess::BuildActivityTable(SmartActivityLookUp& table, short)
{
    const int32_t levels = GetFormatInfo().GetLevels();
    if (levels > 0) table.Resize(levels);
    const int32_t n = table.GetCount();
    if (n < 1 || m_scaleDenominator == 0) return -1;
    const double den = m_scaleDenominator;
    double* e = table.data();
    for (int32_t q = 0; q < n; ++q)
        e[q] = m_dataFormat == 2 ? double(q) * double(q) / den : double(q) / den;
    return 4;
}

// Index 0 gives the GEL curve under number 3; from index 1 on the result is a default-made
// TransferFunction.
TransferFunction GelFileAccess::GetSpecialCurve(int index) const
{
    if (index >= 1) return TransferFunction();
    return GelTransferFunction(index + 3);
}

void GelFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    const ImageFileInfo& info = GetFileInfo();
    if (kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) {
        if (info.GetImageFileName().IsEmpty())
            list.AddProperty("Image file", "not saved", 0, PropertyList::ADD_APPEND);
        else
            list.AddProperty("Image file", GetDisplayImageName(), 7, PropertyList::ADD_APPEND);
        if (kind == PROPERTY_SUMMARY) Add21CFRPart11Properties(list, false, SUMMARY_SIGNATURE);
    }
    const TimeStamp& created = f.GetCreationTimeStamp();
    // Open uses the file time when the header has no date. Kind 2 leaves out a scan date equal to
    // it; the summary shows the date in either case.
    if (kind == PROPERTY_SUMMARY || (kind == 2 && !(created == info.GetImageTimeStamp())))
        list.AddProperty("Scan date", TimeUtil::MakeDateString(SV::DateTime(created)), 0,
                         PropertyList::ADD_APPEND);
    if (kind == 2 || kind == PROPERTY_SUMMARY) {
        if (!m_texts[2].IsEmpty())
            list.AddProperty("Scan operator", m_texts[2], 0, PropertyList::ADD_APPEND);
        const SV::String device = DeviceText(m_texts[3], m_texts[4]);
        if (!device.IsEmpty()) list.AddProperty("Device", device, 0, PropertyList::ADD_APPEND);
        const PropertyList& own = GetPropertyList();
        // The list was filled from the description text, so the raw text is shown as a comment
        // only when the list is empty; otherwise the same facts would appear twice.
        if (own.GetCount() > 0) {
            for (const Property& p : own)
                list.AddProperty(p, PropertyList::ADD_IFEMPTY);
            if (!own.GetComment().IsEmpty()) list.AddComment(own.GetComment());
        } else if (!m_texts[5].IsEmpty()) {
            list.AddComment(m_texts[5]);
        }
        list.AddSeparator();
    }
    ImageFileAccess::AddProperties(list, kind);
    if (kind == PROPERTY_IMAGE) {
        if (m_compression == COMPRESSION_LZW)
            list.AddProperty("Compression", "LZW", 0, PropertyList::ADD_APPEND);
        if (!m_texts[1].IsEmpty())
            list.AddProperty("Written by", m_texts[1], 0, PropertyList::ADD_APPEND);
    }
}
