/*
 * Reads and writes TIFF files through libtiff, on a file handle that the base class opens. Opening
 * for reading walks the chain of directories into one page object per image and then takes header,
 * texts and properties from the first page, which also answers line and activity requests for the
 * whole file. Opening for writing sets the structural tags first, then takes lines strictly in
 * order. Close adds the text tags and the signature last, and only after every line has arrived
 * without error. The last error is the shared switch: once it is set, Close no longer completes
 * the file. WriteDIB is a separate path that opens, writes and closes a bitmap in one call with
 * its own libtiff handle.
 */
#include "image/formats/tiff/tiff_file_access.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "base/version.h"
#include "framework/files/signing_keys.h"
#include "image/bitmap/packed_dib.h"
#include "image/formats/tiff/tiff_text.h"
#include "image/formats/tiffio/tiff_stream.h"
#include "platform/sv/color.h"
#include "platform/sv/dir_entry.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

namespace {

using tifftext::kScalePixelTag;

// Registered on each handle that writes the tag; libtiff keeps a pointer to
// the name, which lives as long as the plug-in, and the handle never
// outlives the access object that keeps the plug-in loaded.
TIFFFieldInfo kScalePixelField = {kScalePixelTag, 1, 1, TIFF_RATIONAL,
                                  FIELD_CUSTOM,   1, 0, const_cast<char*>("ScalePixel")};

using tifftext::StartsWith;

using tifftext::DeviceText;

// Shared by Close and WriteDIB, so both ways of saving name the operator in the same form.
SV::String OperatorStamp()
{
    return NameUtil::FormatNameStamp(XVersion::SoftwareUserName(), XVersion::SoftwareUserId());
}

} // namespace

TIFFFileAccess::TIFFFileAccess()
{
    // libtiff's messages are silenced per handle (see TiffStream), never by
    // replacing its process-wide handlers.
    GetFormatInfo().SetFormatName("TIFF");
    GetFormatInfo().SetFlags(50);
    GetFormatInfo().SetUnit("QL");
}

// If all lines were written but nobody called Close, this call still completes the file; only its
// result is lost.
TIFFFileAccess::~TIFFFileAccess()
{
    // An abandoned write is discarded by Close (not every line written).
    if (m_tiff || !m_images.empty()) (void)Close(false);
}

// Pages are made from this object and read through its libtiff handle, so Close calls this before
// it closes that handle. The entries are closed first and the list cleared afterwards, which makes
// a second call harmless.
void TIFFFileAccess::releaseImages()
{
    for (auto& image : m_images)
        if (image) (void)image->Close(false);
    m_images.clear();
}

// The cast gives null when the source is another format; then only the base part is copied. Of the
// texts, index 1 is left out and keeps the value this object already had.
void TIFFFileAccess::Copy(const ImageFileAccess& other)
{
    ImageFileAccess::Copy(other);
    if (const auto* tiff = dynamic_cast<const TIFFFileAccess*>(&other)) {
        for (int i : {0, 2, 3, 4, 5})
            m_texts[i] = tiff->m_texts[i];
    }
}

// Image and parameter file get the same name because the properties live in the TIFF tags. The
// result is stored as last error as well as returned, since Close finishes a written file only
// while that error is XERR_NONE.
XERROR TIFFFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    SV::DirEntry entry(file);
    // A "qrl" name is redirected to the TIFF beside it: scan.qrl opens scan.tif.
    if (entry.GetExtension().IEquals("qrl")) entry.ChangeExtension("tif");
    const SV::String full = entry.GetFull();
    ImageFileInfo& info = GetFileInfo();
    info.SetImageFileName(full);
    info.SetParameterFileName(full);
    info.SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
    XERROR e = ImageFileAccess::Open(entry, mode, flag);
    if (e) {
        SetLastError(e);
        return e;
    }
    info.SetActiveFileName(full);
    // The write bit decides alone: a mode with both read and write set prepares a new image and
    // reads no pages.
    e = (mode & XFILE_WRITE) ? openWrite() : readImages();
    SetLastError(e);
    return e;
}

// Builds m_images from the directory chain. One unreadable directory fails the whole open: the
// pages read so far are released, while m_tiff stays open until Close.
XERROR TIFFFileAccess::readImages()
{
    m_writing = false;
    const int handle = GetFileInfo().GetImageFileHandle();
    TiffStream::Header header;
    if (!TiffStream::ReadHeader(handle, header)) return XERR_OPEN;
    // With "h" libtiff reads only the header and loads no directory, so the loop below decides
    // which directories are read, by offset.
    m_tiff = TiffStream::Open(handle, "rh", GetFileInfo().GetImageFileName().GetStr());
    if (!m_tiff) return XERR_OPEN;
    // The chain ends at offset 0, at a directory met before (a loop) or at
    // the image cap.
    std::set<uint64_t> visited;
    uint64_t offset = header.firstDirectory;
    XERROR e = XERR_NONE;
    // insert().second is false for an offset already in the set. A chain 8, 500, 8 therefore
    // yields two pages and stops, without an error.
    while (offset != 0 && int(m_images.size()) < kMaxImages && visited.insert(offset).second) {
        auto* made = new (std::nothrow) TIFFImageAccess(*this);
        if (!made) {
            e = XERR_MEMORY;
            break;
        }
        // The smart pointer takes the new page before the checks below, so that leaving the loop
        // early does not leak it.
        SmartLoadableFromLibrary<TIFFImageAccess> image(made);
        image->SetFormatDescription(GetFormatDescription());
        if (!image->IsValid()) {
            e = XERR_OPEN;
            break;
        }
        uint64_t next = 0;
        e = image->ReadDirectory(offset, next);
        if (e) break;
        // A page without its own date takes the time stamp of the file. AddProperties compares
        // against that same stamp to avoid showing it as a scan date.
        if (image->GetFormatInfo().GetCreationTimeStamp().GetDate() == 0)
            image->GetFormatInfo().SetCreationTimeStamp(GetFileInfo().GetImageTimeStamp());
        m_images.push_back(image);
        offset = next;
    }
    // A first offset of 0 never enters the loop; a file without any image is an error, not an
    // empty success.
    if (!e && m_images.empty()) e = XERR_BADFORMAT;
    if (e) {
        releaseImages();
        return e;
    }
    // The count is kept in a short here and in GetImageFileAccessCount, so kMaxImages must not
    // exceed 32767. m_images[0] exists from here on because the empty case has returned.
    const short count = short(m_images.size());
    m_images[0]->SetMultiImageChannel(0, count);
    // Later pages take over the text tags of the first page, replacing what they had.
    for (short i = 1; i < count; ++i) {
        m_images[size_t(i)]->SetTiffProperties(m_images[0]->GetTiffProperties());
        m_images[size_t(i)]->SetMultiImageChannel(i, count);
    }
    const TIFFImageAccess& first = *m_images[0];
    // Only empty texts are filled, so a text set before the open wins over the one in the file.
    for (int i = 0; i < TIFFImageAccess::TEXT_COUNT; ++i)
        if (m_texts[i].IsEmpty()) m_texts[i] = first.GetTiffProperties()[i];
    GetPropertyList() = first.GetFormatProperties();
    // The scale is offered as a property only for a single-image file. It is formatted with %lg,
    // the form writeTextTags parses when it writes the tag again.
    if (count == 1 && first.GetPixelScale() != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%lg", first.GetPixelScale());
        GetPropertyList().AddProperty("Pixel Scaling", text, 0, PropertyList::ADD_REPLACE);
    }
    // From here the file object presents the header of its first page as its own, including the
    // time stamp filled in above.
    SetFormatInfo(first.GetFormatInfo());
    return XERR_NONE;
}

// Sets the tags that define the layout, which libtiff needs before the first scanline. The format
// info must be complete before the open, as the tags are taken from it here. Text tags wait for
// Close, when their final values are known.
XERROR TIFFFileAccess::openWrite()
{
    m_writing = true;
    m_nextLine = 0;
    const ImageFormatInfo& f = GetFormatInfo();
    if (f.GetWidth() <= 0 || f.GetHeight() <= 0) return XERR_BADFORMAT;
    const int handle = GetFileInfo().GetImageFileHandle();
    // Classic TIFF offsets end at 4 GiB: larger images are written as
    // BigTIFF, smaller ones stay classic for every reader.
    const uint64_t bytes = uint64_t(f.GetLineSize()) * uint64_t(f.GetHeight());
    // The limit compares uncompressed size: 0xF0000000 is 4026531840 bytes, which leaves 256 MiB
    // below 4 GiB for directories and strip tables. An 8-bit image of 60000 by 70000 pixels has
    // 4200000000 bytes and becomes BigTIFF.
    const char* mode = bytes > uint64_t(0xF0000000u) ? "w8" : "w";
    m_tiff = TiffStream::Open(handle, mode, GetFileInfo().GetImageFileName().GetStr());
    if (!m_tiff) return XERR_OPEN;
    TIFF* tif = m_tiff;
    // libtiff rejects a tag it does not know, so the field is registered on the handle before
    // writeTextTags can set it.
    TIFFMergeFieldInfo(tif, &kScalePixelField, 1);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(f.GetWidth()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(f.GetHeight()));
    // Samples are stored in whole bytes, so a 12-bit image uses 16 bits. The real range survives
    // in the maximum sample value below.
    const uint16_t bits = f.GetBitsPerSample() <= 8 ? 8 : 16;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    // 4096 levels give 4095. The cap at 65535 keeps the cast to 16 bits from wrapping.
    const uint16_t maxValue = uint16_t(std::min<int32_t>(f.GetLevels() - 1, 65535));
    uint16_t samples = 1;
    switch (f.GetPhotometric()) {
    case 0:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(tif, TIFFTAG_MINSAMPLEVALUE, uint16_t(0));
        TIFFSetField(tif, TIFFTAG_MAXSAMPLEVALUE, maxValue);
        break;
    case 1:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
        TIFFSetField(tif, TIFFTAG_MINSAMPLEVALUE, uint16_t(0));
        TIFFSetField(tif, TIFFTAG_MAXSAMPLEVALUE, maxValue);
        break;
    case 2:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        samples = 3;
        break;
    case 4:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
        // Lines as the image library holds them: one Y, Cb, Cr per pixel.
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
        samples = 3;
        break;
    case 7:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
        break;
    // Floating-point samples replace the 8 or 16 bits set above by 32, so this case must come
    // after that call.
    case 8:
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(32));
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        break;
    default:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
        break;
    }
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_COMPRESSION,
                 uint16_t(f.HasSomeFlags(0x80) ? COMPRESSION_LZW : COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
    TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, GetFileInfo().GetImageFileName().GetStr());
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    const int64_t perRow = int64_t(samples) * f.GetBytesPerPixel() * f.GetWidth();
    // Strips aim at about 8 KiB: a row of 2000 bytes gives 4 rows per strip, a row of 10000 bytes
    // gives 0, which the clamp raises to 1. The height was checked to be positive above, so the
    // clamp's upper bound is never below its lower one.
    int64_t rows = perRow > 0 ? 8192 / perRow : 1;
    rows = std::clamp<int64_t>(rows, 1, f.GetHeight());
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rows));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // The header holds the size of a pixel, TIFF wants pixels per unit, hence the reciprocal. The
    // factor converts to centimetres: 0.05 with unit 3 gives 10 / 0.05 = 200 per cm, and 25 with
    // unit 5 gives 10000 / 25 = 400 per cm.
    const double xs = f.GetXResolution(), ys = f.GetYResolution();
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
        // Without two positive sizes, equal values with no unit tell a reader only that the pixels
        // are square.
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_NONE));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 100.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 100.0f);
    }
    // libtiff derives this size from width, bits, samples and planar layout, so it is asked after
    // those tags are set. It must equal the header's line size, because writeLine copies exactly
    // this many bytes from the caller's buffer.
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0 || uint64_t(lineSize) != uint64_t(f.GetLineSize())) return XERR_BADFORMAT;
    try {
        m_line.resize(size_t(lineSize));
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    return TiffStream::Failed(tif) ? XERR_WRITE : XERR_NONE;
}

// Takes the next line from top to bottom; the caller gives no line number and must supply at least
// m_line.size() bytes. A failure is stored as last error, so that Close will not complete the
// file.
XERROR TIFFFileAccess::writeLine(const void* buffer)
{
    if (!m_tiff || !m_writing || m_nextLine >= GetFormatInfo().GetHeight()) {
        SetLastError(XERR_WRITE);
        return XERR_WRITE;
    }
    // libtiff may change the line it encodes: hand it a copy.
    std::memcpy(m_line.data(), buffer, m_line.size());
    if (TIFFWriteScanline(m_tiff, m_line.data(), uint32_t(m_nextLine), 0) < 0) {
        SetLastError(XERR_WRITE);
        return XERR_WRITE;
    }
    // Counted only after success: Close compares this number with the height to tell a complete
    // image from a partial one.
    ++m_nextLine;
    return XERR_NONE;
}

// Called by Close after the last line and before the flush that writes the directory. Close has by
// then put software, operator and digest into the header, and a non-empty digest selects the
// signed form. Failure is reported only through the last error.
void TIFFFileAccess::writeTextTags()
{
    TIFF* tif = m_tiff;
    ImageFormatInfo& f = GetFormatInfo();
    m_texts[TIFFImageAccess::TEXT_MODEL] = f.GetDevice();
    m_texts[TIFFImageAccess::TEXT_MAKE] = f.GetManufactor();
    m_texts[TIFFImageAccess::TEXT_SOFTWARE] = f.GetSoftware();
    m_texts[TIFFImageAccess::TEXT_ARTIST] = f.GetOperator();
    m_texts[TIFFImageAccess::TEXT_DATETIME] =
        TimeUtil::ConvertToTIFFDateTime(f.GetCreationTimeStamp());
    // Works on a copy, so the standard properties and the signature added below do not appear in
    // the object's own list.
    PropertyList list = GetPropertyList();
    // Kept aside because the description is replaced further down. In the signed case a free text
    // moves into the list's comment and so is not lost; a text starting with "Parameter" is not
    // carried over. The test for an empty list has to run before the standard properties are
    // added.
    const SV::String oldDescription = m_texts[TIFFImageAccess::TEXT_DESCRIPTION];
    bool writeDescription = true;
    if (!f.GetImageDigest().IsEmpty()) {
        if (list.GetIdentification().IsEmpty()) list.SetIdentification("Parameter");
        if (list.GetCount() == 0 && !StartsWith(oldDescription, "Parameter") &&
            list.GetComment().IsEmpty())
            list.SetComment(oldDescription);
        // Replacing instead of appending keeps values from an earlier file from standing beside
        // those of the current header.
        list.AddProperty("Device", f.GetDevice(), 0, PropertyList::ADD_REPLACE);
        list.AddProperty("Manufactor", f.GetManufactor(), 0, PropertyList::ADD_REPLACE);
        list.AddProperty("Software", f.GetSoftware(), 0, PropertyList::ADD_REPLACE);
        list.AddProperty("Scan Operator", f.GetOperator(), 0, PropertyList::ADD_REPLACE);
        list.AddProperty("Scan Date", TimeUtil::ConvertToISO8601String(f.GetCreationTimeStamp()), 0,
                         PropertyList::ADD_REPLACE);
        list.AddProperty("Image Digest", f.GetImageDigest(), 0, PropertyList::ADD_REPLACE);
        // A new installation gets its key pair on its first signed save.
        SigningKeys keys;
        (void)keys.EnsureKeyPair(); // a failure shows as no signer below
        SV::String problem;
        std::unique_ptr<MessageSigner> signer = keys.CreateSigner(&problem);
        if (!signer) {
            // No signature can be made: the save fails rather than write an
            // image that claims a digest nobody signed.
            ShowErrorMessage(("The image cannot be saved signed.\n" + problem).GetStr());
            SetLastError(XERR_WRITE);
            return;
        }
        // Sign the list as a reader parses it back (values trimmed), so
        // that the signature covers exactly what is read.
        PropertyList parsed(list.GetIdentification().GetStr());
        parsed.ParseString(list.GetString());
        // The parsed list is used only if no property was lost or split on the way; otherwise the
        // original list is signed.
        if (parsed.GetCount() == list.GetCount()) list = parsed;
        list.Sign(*signer);
    } else if (list.GetCount() == 0 && list.GetIdentification().IsEmpty()) {
        writeDescription = false;
    } else {
        // A digest or signature left in the list belongs to an earlier save and must not be
        // carried into an unsigned file.
        list.RemoveProperty("Image Digest");
        list.SetSignature(SV::String());
    }
    m_texts[TIFFImageAccess::TEXT_DESCRIPTION] = writeDescription ? list.GetString() : SV::String();
    for (int i = 0; i < TIFFImageAccess::TEXT_COUNT; ++i)
        if (!m_texts[i].IsEmpty())
            TIFFSetField(tif, TIFFImageAccess::kTextTags[i], m_texts[i].GetStr());
    double scale = 0;
    // The tag is written only for this exact, case-sensitive maker and a property that parses as a
    // number; "0.25" is stored as a rational of that value. The lines are already written at this
    // point, which is why the field is registered as changeable after writing has begun.
    if (std::strcmp(f.GetManufactor().GetStr(), "Tz4q") == 0 &&
        list.FindProperty("Pixel Scaling") != PropertyList::npos &&
        std::sscanf(list.GetProperty("Pixel Scaling").GetStr(), "%lg", &scale) == 1)
        TIFFSetField(tif, kScalePixelTag, scale);
}

// The order matters: pages first, then header values, text tags, flush, libtiff handle and finally
// the base class. Closing a 4-line image after 2 lines returns XERR_WRITE. Without an open libtiff
// handle only the page list and the base class are dealt with.
XERROR TIFFFileAccess::Close(bool discard)
{
    releaseImages();
    if (m_tiff) {
        if (m_writing) {
            ImageFormatInfo& f = GetFormatInfo();
            // These go into the header before writeTextTags, which copies them from there. An
            // image that is not verified gets an empty digest and is therefore written unsigned.
            f.SetSoftware(XVersion::SoftwareTitleWithVersion());
            f.SetOperator(OperatorStamp());
            f.SetImageDigest(f.GetIsVerified() ? GetFileInfo().GetImageDigest() : SV::String());
            // Only a file with every line is finished; an abandoned one is
            // removed.
            if (!discard && GetLastError() == XERR_NONE && m_nextLine != f.GetHeight())
                SetLastError(XERR_WRITE);
            if (!discard && GetLastError() == XERR_NONE) writeTextTags();
            // The last error is tested again because writeTextTags may have set it. The flush is
            // explicit because TIFFClose returns nothing, so a failure during its own flush would
            // go unnoticed.
            if (!discard && GetLastError() == XERR_NONE &&
                (!TIFFFlush(m_tiff) || TiffStream::Failed(m_tiff)))
                SetLastError(XERR_WRITE);
        }
        // libtiff may still write through the file handle while closing, so the base class ends
        // the file only afterwards.
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
    m_writing = false;
    const XERROR e = ImageFileAccess::Close(discard);
    // An error recorded earlier wins over the result of the base class, so the caller sees the
    // first cause.
    return GetLastError() ? GetLastError() : e;
}

// Lines of the file object are those of the first image; other images are read through
// GetImageFileAccess. While writing there are no pages, so this returns XERR_READ.
XERROR TIFFFileAccess::readLine(int32_t line, void* buffer)
{
    if (m_images.empty()) return XERR_READ;
    return m_images[0]->ReadLine(line, buffer);
}

// Counts pages that were read; it is 0 while an image is being written.
short TIFFFileAccess::GetImageFileAccessCount() const
{
    return short(m_images.size());
}

// The list keeps its hold on the page, and Close drops it, so a plain pointer should not be used
// past Close. A negative or too large index gives null.
const ImageFileAccess* TIFFFileAccess::GetImageFileAccess(short index) const
{
    if (index < 0 || size_t(index) >= m_images.size()) return nullptr;
    return m_images[size_t(index)].get();
}

ImageFileAccess* TIFFFileAccess::GetImageFileAccess(short index)
{
    if (index < 0 || size_t(index) >= m_images.size()) return nullptr;
    return m_images[size_t(index)].get();
}

// The first page answers if there is one; otherwise, as during a write, the base class does.
// GetActivityUnit chooses in the same way, so table and unit come from the same source.
short TIFFFileAccess::BuildActivityTable(SmartActivityLookUp& table, short type)
{
    if (m_images.empty()) return ImageFileAccess::BuildActivityTable(table, type);
    return m_images[0]->BuildActivityTable(table, type);
}

SV::String TIFFFileAccess::GetActivityUnit(short type) const
{
    if (m_images.empty()) return ImageFileAccess::GetActivityUnit(type);
    return m_images[0]->GetActivityUnit(type);
}

// Adds the file's own entries first, then the property list, then those of the base class; this
// order is what the user sees. The summary takes both the image and the parameter block.
void TIFFFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    const ImageFileInfo& info = GetFileInfo();
    if (kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) {
        if (info.GetImageFileName().IsEmpty())
            list.AddProperty("Image file", "not saved", 0, PropertyList::ADD_APPEND);
        else
            list.AddProperty("Image file", GetDisplayImageName(), 7, PropertyList::ADD_APPEND);
        if (m_images.size() > 1)
            list.AddProperty("Image count", SV::String(int(m_images.size())) + " images in file", 0,
                             PropertyList::ADD_APPEND);
        if (kind == PROPERTY_SUMMARY) Add21CFRPart11Properties(list, false, SUMMARY_SIGNATURE);
    }
    if (kind == 2 || kind == PROPERTY_SUMMARY) {
        // Entries shown under their own label below are removed from this copy, so that they do
        // not appear twice. Operator and device are removed only when the header supplies them;
        // otherwise the values in the list still show.
        PropertyList copy = GetPropertyList();
        for (const char* name : {"Software", "Image Digest", "Scan Date"})
            copy.RemoveProperty(name);
        const TimeStamp& created = f.GetCreationTimeStamp();
        // A date equal to the file's time stamp may just be the substitute from readImages, so
        // only the summary shows it.
        if (created.GetDate() != 0 &&
            (kind == PROPERTY_SUMMARY || !(created == info.GetImageTimeStamp())))
            list.AddProperty("Scan date", TimeUtil::MakeDateString(SV::DateTime(created)), 0,
                             PropertyList::ADD_APPEND);
        if (!f.GetOperator().IsEmpty()) {
            list.AddProperty("Scan operator", f.GetOperator(), 0, PropertyList::ADD_APPEND);
            copy.RemoveProperty("Scan Operator");
        }
        const SV::String device = DeviceText(f.GetDevice(), f.GetManufactor());
        if (!device.IsEmpty()) {
            list.AddProperty("Device", device, 0, PropertyList::ADD_APPEND);
            copy.RemoveProperty("Manufactor");
            copy.RemoveProperty("Device");
        }
        // The raw description is shown as a comment only if no property and no identification is
        // left; otherwise its content would be repeated beside the parsed entries.
        if (copy.GetCount() > 0 || !copy.GetIdentification().IsEmpty()) {
            for (const Property& p : copy)
                list.AddProperty(p, PropertyList::ADD_IFEMPTY);
            if (!copy.GetComment().IsEmpty()) list.AddComment(copy.GetComment());
        } else if (!m_texts[TIFFImageAccess::TEXT_DESCRIPTION].IsEmpty()) {
            list.AddComment(m_texts[TIFFImageAccess::TEXT_DESCRIPTION]);
        }
        list.AddSeparator();
    }
    ImageFileAccess::AddProperties(list, kind);
    if (kind == PROPERTY_IMAGE) {
        // An image without a file name has not been saved, so the flag alone does not count as
        // compression.
        if (f.HasSomeFlags(0x80) && !info.GetImageFileName().IsEmpty())
            list.AddProperty("Compression", "LZW", 0, PropertyList::ADD_APPEND);
        if (!m_texts[TIFFImageAccess::TEXT_SOFTWARE].IsEmpty())
            list.AddProperty("Written by", m_texts[TIFFImageAccess::TEXT_SOFTWARE], 0,
                             PropertyList::ADD_APPEND);
    }
}

// Independent of Open and writeLine: the libtiff handle is local and m_tiff stays untouched, so
// each return after it is opened must close both it and the base class. Depth and size are checked
// before the open, so an unsupported bitmap does not touch the target file.
XERROR TIFFFileAccess::WriteDIB(const SV::String& file, const PackedDIB& dib)
{
    const int32_t width = dib.Width(), height = dib.Height();
    const uint16_t depth = dib.BitsPerPixel();
    uint16_t photometric, bits, samples;
    switch (depth) {
    case 8:
        photometric = PHOTOMETRIC_PALETTE, bits = 8, samples = 1;
        break;
    case 16:
        photometric = PHOTOMETRIC_MINISBLACK, bits = 16, samples = 1;
        break;
    case 24:
        photometric = PHOTOMETRIC_RGB, bits = 8, samples = 3;
        break;
    case 48:
        photometric = PHOTOMETRIC_RGB, bits = 16, samples = 3;
        break;
    default:
        return XERR_BADFORMAT;
    }
    if (width <= 0 || height <= 0) return XERR_BADFORMAT;
    ImageFileInfo& info = GetFileInfo();
    info.SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
    info.SetImageFileName(file);
    info.SetParameterFileName(file);
    XERROR e = ImageFileAccess::Open(SV::DirEntry(file), XFILE_READ | XFILE_WRITE, false);
    if (e) return e;
    TIFF* tif = TiffStream::Open(info.GetImageFileHandle(), "w", file.GetStr());
    if (!tif) {
        (void)ImageFileAccess::Close(true);
        return XERR_OPEN;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (depth == 8) {
        const SV::Palette palette = dib.GetColorTable();
        // An 8-bit TIFF colour map has exactly 256 entries per channel and libtiff reads that many
        // from each array, so a table of another size is not passed on.
        if (palette.GetEntryCount() == 256) {
            std::vector<uint16_t> r(256), g(256), b(256);
            for (uint16_t i = 0; i < 256; ++i) {
                const SV::Color c = palette.GetColor(i);
                // Copies the high byte into the low one, so that full intensity reaches the TIFF
                // maximum: 0xFF00 becomes 0xFFFF and 0x8000 becomes 0x8080.
                auto wide = [](uint16_t v) { return uint16_t(v | (v >> 8)); };
                r[i] = wide(c.GetRed());
                g[i] = wide(c.GetGreen());
                b[i] = wide(c.GetBlue());
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
    }
    // Counts pixel bytes only, without the padding of bitmap rows: 3 pixels of 24 bits give 9
    // bytes, although such a row takes 12 in a bitmap.
    const uint32_t lineBytes = uint32_t(width) * samples * (bits / 8);
    const uint32_t rows =
        std::clamp<uint32_t>(8192 / std::max<uint32_t>(lineBytes, 1), 1, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, file.GetStr());
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
    TIFFSetField(tif, TIFFTAG_SOFTWARE, XVersion::SoftwareTitleWithVersion().GetStr());
    TIFFSetField(tif, TIFFTAG_ARTIST, OperatorStamp().GetStr());
    // The bitmap's pixel size is treated like unit 3 in openWrite: 0.1 gives 100 pixels per
    // centimetre.
    const double xs = dib.XResolution(), ys = dib.YResolution();
    if (xs > 0 && ys > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(10.0 / xs));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(10.0 / ys));
    } else {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_NONE));
    }
    std::vector<unsigned char> line;
    try {
        line.resize(lineBytes);
    } catch (const std::bad_alloc&) {
        TIFFClose(tif);
        (void)ImageFileAccess::Close(true);
        return XERR_MEMORY;
    }
    for (int32_t y = 0; y < height && !e; ++y) {
        const unsigned char* source = static_cast<const unsigned char*>(dib.getLine(y));
        if (!source) {
            e = XERR_WRITE;
            break;
        }
        // The swap below and libtiff's encoder may change the line, so they work on a copy and the
        // caller's bitmap stays as it was.
        std::memcpy(line.data(), source, lineBytes);
        if (samples == 3) {
            // Bitmap rows hold blue, green, red.
            const int step = bits / 8;
            // Exchanges the first and third sample whole, keeping the byte order inside each: with
            // 16-bit samples, bytes 0 and 1 trade places with 4 and 5. A pixel 10, 100, 200 is
            // written as 200, 100, 10.
            for (int32_t x = 0; x < width; ++x) {
                unsigned char* p = line.data() + size_t(x) * 3 * step;
                for (int k = 0; k < step; ++k)
                    std::swap(p[k], p[2 * step + k]);
            }
        }
        if (TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) < 0) e = XERR_WRITE;
    }
    if (!e && (!TIFFFlush(tif) || TiffStream::Failed(tif))) e = XERR_WRITE;
    TIFFClose(tif);
    // Any write error makes the base class discard the file, and that first error is returned
    // rather than the result of closing.
    const XERROR c = ImageFileAccess::Close(e != XERR_NONE);
    return e ? e : c;
}
