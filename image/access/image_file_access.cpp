/*
 * Ties an image's files (m_fileInfo), header data (m_formatInfo) and property list together from
 * Open to Close, and derives activity tables, unit texts, property rows and a preview from them.
 * An error kept in m_lastError makes both Close and the destructor discard the files. The
 * signature, check sum and digest states live in m_formatInfo, where IsVerified and
 * Add21CFRPart11Properties read them. CreatePreviewDIB fetches its pixels through readLine, one
 * source row at a time.
 */
#include "image/access/image_file_access.h"

#include "base/geometry/format_util.h"
#include "base/geometry/rounding.h"
#include "base/time_util.h"
#include "image/bitmap/packed_dib.h"
#include "image/bitmap/pixel_tools.h"
#include "image/display/activity_look_up.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

ImageFileAccess::ImageFileAccess() = default;

ImageFileAccess::ImageFileAccess(const ImageFileAccess& other)
    : LoadableFromLibrary(other.GetLibrary()), m_formatInfo(other.m_formatInfo),
      m_properties(other.m_properties), m_fileInfo(other.m_fileInfo), m_lastError(other.m_lastError)
{
}

// The result of closing is dropped here, so a caller that must know whether a save succeeded has
// to call Close first.
ImageFileAccess::~ImageFileAccess()
{
    // A pair shared with another access is closed by that one.
    (void)m_fileInfo.Close(m_lastError != XERR_NONE);
}

XERROR ImageFileAccess::readQRLData(int)
{
    return m_lastError;
}

// Takes over the format and the properties but not the files: m_fileInfo is started anew.
void ImageFileAccess::Copy(const ImageFileAccess& other)
{
    if (&other == this) return;
    m_formatInfo = other.m_formatInfo;
    m_properties = other.m_properties;
    // This object's own description decides, not the source's. Without a LUT the image counts as
    // uncalibrated and inverted, which makes type 1 of BuildActivityTable available.
    if (!m_description.HasLUT()) {
        m_formatInfo.ClearFlags(ImageFormatInfo::FORMAT_CALIBRATED);
        m_formatInfo.AddFlags(ImageFormatInfo::FORMAT_INVERTED);
    }
    m_fileInfo.InitNew("dummy");
}

bool ImageFileAccess::IsValid() const
{
    return m_fileInfo.IsValid();
}

// Ignores the directory entry and the last argument; the files opened are those m_fileInfo already
// names.
XERROR ImageFileAccess::Open(const SV::DirEntry&, uint16_t mode, bool)
{
    const XERROR e = m_fileInfo.Open(mode);
    if (e == XERR_NONE) {
        // The QRL flag follows the extension of the parameter file, not of the image file, and
        // decides how IsVerified judges the image. A failed open leaves the flag unchanged.
        const SV::String ext = SV::DirEntry(m_fileInfo.GetParameterFileName()).GetExtension();
        m_formatInfo.SetIsQRL(ext.IEquals("QRL"));
    }
    return e;
}

XERROR ImageFileAccess::Close(bool discard)
{
    // A write that failed (its parameter file could not be signed, say) is
    // discarded, and its error is the result: the save must not be reported.
    const bool failedWrite = !discard && m_lastError != XERR_NONE && HasFileAccessMode(2);
    // An earlier error forces a discard even when the caller asked to keep the files. Only a
    // failed write reports that error; after a failed read, or when the caller discards, the
    // result is that of closing.
    const XERROR closed = m_fileInfo.Close(discard || m_lastError != XERR_NONE);
    return failedWrite ? m_lastError : closed;
}

// Refuses without touching the files or m_lastError.
XERROR ImageFileAccess::WriteDIB(const SV::String&, const PackedDIB&)
{
    return XERR_FAILED;
}

// A single image counts as a list of one whose element is the object itself, whatever the index.
// AddProperties also relies on the count: above 1 it leaves out the resolution and size rows.
short ImageFileAccess::GetImageFileAccessCount() const
{
    return 1;
}

const ImageFileAccess* ImageFileAccess::GetImageFileAccess(short) const
{
    return this;
}

ImageFileAccess* ImageFileAccess::GetImageFileAccess(short)
{
    return this;
}

// Records the digest m_fileInfo holds at this moment, so it must have been computed before.
// Add21CFRPart11Properties later compares the two and shows "violated" if they differ.
void ImageFileAccess::Sign()
{
    m_formatInfo.SetImageDigest(m_fileInfo.GetImageDigest());
}

bool ImageFileAccess::IsCompatibleFormat(const ImageFormatDescription& description) const
{
    return description.GetName() == m_description.GetName();
}

// A description without a LUT is accepted whatever its name; one with a LUT must have the same
// name.
bool ImageFileAccess::IsConvertableFormat(const ImageFormatDescription& description) const
{
    return IsCompatibleFormat(description) || !description.HasLUT();
}

// Fills the table for one type and returns that type, or -1 if the image's flags do not allow it.
// The table may already have been resized when -1 comes back. Values are rounded to float
// precision before they are stored as double.
short ImageFileAccess::BuildActivityTable(SmartActivityLookUp& table, short type)
{
    const int32_t levels = m_formatInfo.GetLevels();
    if (levels > 0 && table.GetCount() != levels) table.Resize(levels);
    const int32_t n = table.GetCount();
    // An empty table also has to stop here because n is the divisor below.
    if (n < 1) return -1;
    const bool calibrated = m_formatInfo.HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED);
    const bool inverted = m_formatInfo.HasSomeFlags(ImageFormatInfo::FORMAT_INVERTED);
    const bool density = m_formatInfo.HasSomeFlags(ImageFormatInfo::FORMAT_DENSITY);
    double* e = table.data();
    const double dn = double(n);
    switch (type) {
    case 0:
        if (calibrated) return -1;
        // With n = 256 the values run from 0 to 255/256, so 1 is not reached; type 1 is the same
        // ramp reversed.
        for (int32_t i = 0; i < n; ++i)
            e[i] = float(i / dn);
        return 0;
    case 1:
        if (calibrated || !inverted) return -1;
        for (int32_t i = 0; i < n; ++i)
            e[i] = float((n - 1 - i) / dn);
        return 1;
    case 2:
        if (calibrated) return -1;
        for (int32_t i = 0; i < n; ++i)
            e[i] = float(i);
        return 2;
    case 3:
        if (calibrated) return -1;
        for (int32_t i = 0; i < n; ++i)
            e[i] = float(n - 1 - i);
        return 3;
    case 5:
        if (calibrated || !density) return -1;
        // Uses n - i, not n - 1 - i as the reversed ramps do: with n = 256 the values fall from 9
        // at i = 0 to about 0.009 at i = 255 and do not reach 0.
        for (int32_t i = 0; i < n; ++i)
            e[i] = float(std::pow(10.0, (n - i) / dn) - 1.0);
        return 5;
    default:
        return -1;
    }
}

// The flag tests for types 0 to 3 and 5 repeat those of BuildActivityTable and must change
// together with them. Type 4 has a unit here although BuildActivityTable returns -1 for it.
SV::String ImageFileAccess::GetActivityUnit(short type) const
{
    const bool calibrated = m_formatInfo.HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED);
    const bool inverted = m_formatInfo.HasSomeFlags(ImageFormatInfo::FORMAT_INVERTED);
    const bool density = m_formatInfo.HasSomeFlags(ImageFormatInfo::FORMAT_DENSITY);
    switch (type) {
    case 0:
        return calibrated ? SV::String() : SV::String("a.u.");
    case 1:
        return !calibrated && inverted ? SV::String("a.u.") : SV::String();
    case 2:
    case 3:
        return calibrated ? SV::String() : m_formatInfo.GetUnit();
    case 4:
        return m_formatInfo.GetUnit();
    case 5:
        return !calibrated && density ? SV::String("OD") : SV::String();
    default:
        return SV::String();
    }
}

TransferFunction ImageFileAccess::GetSpecialCurve(int) const
{
    return TransferFunction();
}

void ImageFileAccess::AddComment(const SV::String& text)
{
    m_properties.AddComment(text, PropertyList::ADD_APPEND);
    // Runs after the comment is added; an identification that is already set is kept.
    if (m_properties.GetCount() == 0 && m_properties.GetIdentification().IsEmpty())
        m_properties.SetIdentification("Parameter");
}

bool ImageFileAccess::IsVerified() const
{
    // A signature outranks the check sum. With neither, a QRL image counts as not verified, while
    // an image of another kind passes because it has nothing to verify.
    if (m_formatInfo.GetIsQRL()) {
        if (m_formatInfo.GetIsSigned()) return m_formatInfo.GetIsVerified();
        if (m_formatInfo.GetHasCRC()) return m_formatInfo.GetProofedCRC();
        return false;
    }
    if (m_formatInfo.GetIsSigned()) return m_formatInfo.GetIsVerified();
    return true;
}

namespace {

SV::String Format(const char* format, double a, double b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return SV::String(text);
}

using GeometryRounding::RoundHalfAway;

} // namespace

void ImageFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    // A summary gets only this block, an image also the file rows below, and a record only the
    // signature and digest rows.
    if ((kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) && GetImageFileAccessCount() <= 1) {
        const ImageFormatInfo& f = m_formatInfo;
        list.AddProperty("Digital resolution",
                         SV::String(f.GetLevels()) + ", " + SV::String(int(f.GetBitsPerPixel())) +
                             " bit per pixel",
                         0, PropertyList::ADD_APPEND);
        SV::String size = SV::String(f.GetWidth()) + "*" + SV::String(f.GetHeight());
        // The resolution fields hold the size of one pixel in the unit, not pixels per unit: 2550
        // pixels of 1/300 inch make 8.50 inches. Unit 2 is inches, 3 millimetres and 4
        // centimetres.
        const double w = f.GetWidth() * f.GetXResolution();
        const double h = f.GetHeight() * f.GetYResolution();
        switch (f.GetResolutionUnit()) {
        case 2:
            size += Format(", %.2lf\"*%.2lf\"", w, h);
            break;
        case 3:
            size += Format(", %.2lfmm*%.2lfmm", w, h);
            break;
        case 4:
            size += Format(", %.2lfcm*%.2lfcm", w, h);
            break;
        default:
            break;
        }
        list.AddProperty("Image size", size, 0, PropertyList::ADD_APPEND);
        const double x = f.GetXResolution();
        const double y = f.GetYResolution();
        switch (f.GetResolutionUnit()) {
        case 2:
            // The dpi value is the reciprocal of the pixel size, so 0 must be kept out; 1/300 inch
            // gives 300dpi.
            if (x != 0 && y != 0) {
                char text[128];
                std::snprintf(text, sizeof text, "%ddpi*%ddpi", RoundHalfAway(1.0 / x),
                              RoundHalfAway(1.0 / y));
                list.AddProperty("Image resolution", text, 0, PropertyList::ADD_APPEND);
            }
            break;
        case 3:
            // Millimetres to micrometres: 0.05 becomes 50. "\xB5" is the micro sign of the 8-bit
            // texts, and the m after it ends the escape because it is no hex digit.
            list.AddProperty("Pixel size", Format("%lg\xB5m*%lg\xB5m", x * 1000, y * 1000), 0,
                             PropertyList::ADD_APPEND);
            break;
        case 4:
            list.AddProperty("Pixel size", Format("%lgmm*%lgmm", x * 10, y * 10), 0,
                             PropertyList::ADD_APPEND);
            break;
        default:
            break;
        }
    }
    if (kind == PROPERTY_IMAGE) {
        const uint32_t fileSize = m_fileInfo.GetImageFileSize();
        if (m_fileInfo.GetImageFileHandle() != -1 && fileSize != 0)
            list.AddProperty("Image file size", SV::String(fileSize) + " byte", 0,
                             PropertyList::ADD_APPEND);
        const TimeStamp& stamp = m_fileInfo.GetImageTimeStamp();
        if (stamp.GetDate() != 0)
            list.AddProperty("Image file date", TimeUtil::MakeDateString(SV::DateTime(stamp)), 0,
                             PropertyList::ADD_APPEND);
    }
    if (kind == PROPERTY_RECORD) Add21CFRPart11Properties(list, true);
}

void ImageFileAccess::Add21CFRPart11Properties(PropertyList& list, bool notPresent,
                                               const char* signatureName) const
{
    const ImageFormatInfo& f = m_formatInfo;
    list.AddProperty(signatureName,
                     !f.GetIsSigned()    ? "not present"
                     : f.GetIsVerified() ? "verified"
                                         : "violated",
                     0, PropertyList::ADD_APPEND);
    // A signed QRL image gets no check sum row, in line with IsVerified, which then ignores the
    // check sum.
    if (f.GetIsQRL() && !f.GetIsSigned()) {
        SV::String text;
        if (f.GetHasCRC())
            text = m_fileInfo.GetParameterDigest() + ", " +
                   (f.GetProofedCRC() ? "proofed" : "violated");
        if (!text.IsEmpty()) list.AddProperty("QRL check sum", text, 0, PropertyList::ADD_APPEND);
    }
    // A digest stored in the format is compared with the one in m_fileInfo. If only m_fileInfo has
    // one, there is nothing to compare and it is shown as generated.
    if (!f.GetImageDigest().IsEmpty()) {
        list.AddProperty(
            "Digest",
            FormatUtil::FormatDigest(f.GetImageDigest(), true) +
                (f.GetImageDigest() == m_fileInfo.GetImageDigest() ? "verified" : "violated"),
            4, PropertyList::ADD_APPEND);
    } else if (!m_fileInfo.GetImageDigest().IsEmpty()) {
        list.AddProperty("Digest",
                         FormatUtil::FormatDigest(m_fileInfo.GetImageDigest(), true) + "generated",
                         4, PropertyList::ADD_APPEND);
    } else if (notPresent) {
        list.AddProperty("Digest", "not present", 0, PropertyList::ADD_APPEND);
    }
}

// The caller owns the result. It is null when the object cannot be allocated, and may be invalid
// or only partly filled, since an unsupported layout or a failed read returns the bitmap as far as
// it got.
PackedDIB* ImageFileAccess::CreatePreviewDIB(const SV::T_PAIR<short>& size)
{
    const ImageFormatInfo& f = m_formatInfo;
    // The preview is never larger than the image.
    const int32_t w = std::min<int32_t>(size.A(), f.GetWidth());
    const int32_t h = std::min<int32_t>(size.B(), f.GetHeight());
    auto* dib = new (std::nothrow) PackedDIB(SV::T_SIZE<int32_t>(w, h), PackedDIB::DIB_RGB24);
    if (!dib || !dib->isValid()) return dib;
    std::unique_ptr<PackedDIB::BytePixelTool> tool;
    switch (f.GetPhotometric()) {
    case 0:
        if (f.GetBitsPerPixel() <= 8)
            tool = std::make_unique<StoreMinIsBlack_8>();
        else
            tool = std::make_unique<StoreMinIsBlack_16>(f.GetBitsPerPixel());
        break;
    case 1:
        if (f.GetBitsPerPixel() <= 8)
            tool = std::make_unique<StoreMinIsWhite_8>();
        else
            tool = std::make_unique<StoreMinIsWhite_16>(f.GetBitsPerPixel());
        break;
    case 2:
        if (f.GetBitsPerSample() <= 8)
            tool = std::make_unique<StoreRGB_24>();
        else
            tool = std::make_unique<StoreRGB_48>();
        break;
    default:
        return dib;
    }
    // Bytes the tool reads per pixel; a layout the tools do not read is not
    // shown.
    const int bpp = f.GetBytesPerPixel();
    // 16-bit grey needs 2 bytes and 48-bit RGB 6; RGB stored with a fourth byte per pixel does not
    // match 3 and returns here.
    const int needed = f.GetPhotometric() == 2 ? (f.GetBitsPerSample() <= 8 ? 3 : 6)
                                               : (f.GetBitsPerPixel() <= 8 ? 1 : 2);
    if (bpp != needed) return dib;
    std::vector<unsigned char> line;
    try {
        line.resize(f.GetLineSize());
    } catch (const std::bad_alloc&) {
        return dib;
    }
    for (int32_t i = 0; i < h; ++i) {
        // Scales the row in 64 bits, as 30,000 * 100,000 exceeds 32. With 1000 source rows and h =
        // 100, row 7 comes from source row 70.
        const int32_t source = int32_t(int64_t(i) * f.GetHeight() / h);
        if (readLine(source, line.data()) != XERR_NONE) break;
        int32_t picked = 0;
        // Spreads w picks evenly over the source width without dividing: for width 10 and w = 4,
        // acc reaches 0 or less at columns 2, 4, 7 and 9. If w equals the width, each column is
        // picked.
        int64_t acc = f.GetWidth();
        for (int32_t x = 0; x < f.GetWidth() && picked < w; ++x) {
            acc -= w;
            if (acc <= 0) {
                // Packs the picked pixels at the front of the same buffer. picked never exceeds x,
                // so no pixel still to be read is overwritten.
                std::copy_n(line.data() + size_t(x) * bpp, bpp, line.data() + size_t(picked) * bpp);
                ++picked;
                acc += f.GetWidth();
            }
        }
        if (picked == 0) continue;
        tool->SetInput(line.data(), line.data() + size_t(picked) * bpp);
        dib->ProcessPixelLine(0, i, *tool);
    }
    return dib;
}
