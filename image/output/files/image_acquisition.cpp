/*
 * Describes a newly acquired image: its format information, the names in its evaluation and the
 * device and operator it came from. A bitmap goes through LayoutOf, which accepts or refuses it,
 * and the resulting layout feeds SetBitmapFormat; a memory transfer fills the same fields from the
 * TWAIN description in SetTwainFormat. SetDetailsUnits rescales the resolution already stored, so
 * it has to follow the step that sets it.
 */
#include "image/output/files/image_acquisition.h"

#include "base/time_stamp.h"
#include "base/time_util.h"
#include "base/version.h"
#include "framework/data/x_data.h"
#include "framework/files/signing_keys.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_info.h"
#include "image/bitmap/packed_dib.h"

#include <cstring>

namespace {

double FromFix32(TW_FIX32 value)
{
    // The fraction counts 65536ths and is always added, also to a negative whole part: 300 and
    // 32768 give 300.5, -1 and 32768 give -0.5.
    return double(value.Whole) + double(value.Frac) / 65536.0;
}

bool HasGreyTable(const PackedDIB& dib)
{
    const SV::Palette table = dib.GetColorTable();
    // A shorter table is refused even if its entries are grey.
    if (table.GetEntryCount() != 256) return false;
    for (uint16_t i = 0; i < 256; ++i) {
        const SV::Color c = table.GetColor(i);
        // Colour components are compared by their high byte, so entry 128 needs 0x80 there in red,
        // green and blue.
        if (c.GetRed() >> 8 != i || c.GetGreen() >> 8 != i || c.GetBlue() >> 8 != i) return false;
    }
    return true;
}

// A text of a fixed TWAIN string field, up to its first NUL.
template <size_t N> SV::String FieldText(const char (&field)[N])
{
    // A field filled to its last character has no NUL, so the search is bounded by the array's
    // size.
    return SV::String(field, uint16_t(strnlen(field, N)));
}

} // namespace

bool ImageAcquisition::LayoutOf(const PackedDIB& dib, BitmapLayout& layout)
{
    // Cleared first, so a refused bitmap leaves zeros and not the layout of an earlier one.
    layout = BitmapLayout();
    switch (dib.GetDIBType()) {
    case PackedDIB::DIB_PAL8:
        if (!HasGreyTable(dib)) return false;
        layout = {1, 8, 8, 0};
        return true;
    case PackedDIB::DIB_GRAY16:
        layout = {1, 16, 16, 0};
        return true;
    case PackedDIB::DIB_RGB24:
        layout = {3, 24, 8, 2};
        return true;
    case PackedDIB::DIB_RGB48:
        layout = {3, 48, 16, 2};
        return true;
    default:
        return false;
    }
}

void ImageAcquisition::ReportInvalidBitmap(const void* bitmap)
{
    uint32_t header = 0;
    // A packed bitmap starts with the size of its header, 40 for a BITMAPINFOHEADER. The copy
    // needs no alignment but does need four readable bytes; a null pointer leaves 0 and reports
    // nothing.
    if (bitmap) std::memcpy(&header, bitmap, 4);
    if (header == 40) XErrorMessage(XERR_COLORFORMAT, BITMAP_TRANSFER);
}

void ImageAcquisition::EnsureSigningKeys()
{
    (void)SigningKeys().EnsureKeyPair();
}

void ImageAcquisition::SetBitmapFormat(ImageFormatInfo& info, const PackedDIB& dib,
                                       const BitmapLayout& layout, const TimeStamp& created)
{
    info.SetWidth(dib.Width());
    info.SetHeight(dib.Height());
    info.SetBitsPerPixel(short(layout.bits));
    info.SetSamplesPerPixel(short(layout.samples));
    info.SetBitsPerSample(short(layout.sampleBits));
    info.SetPhotometric(layout.photometric);
    info.SetCreationTimeStamp(created);
    const double millimetres = dib.XResolution();
    if (millimetres > 0) {
        info.SetResolutionUnit(2);
        info.SetXResolution(millimetres / 25.4);
        info.SetYResolution(millimetres / 25.4);
    } else {
        // Without a usable resolution the values are 1.0, unlike SetTwainFormat, which stores 0.0.
        info.SetResolutionUnit(0);
        info.SetXResolution(1.0);
        info.SetYResolution(1.0);
    }
    info.SetUnit(SV::String("QL"));
}

void ImageAcquisition::SetTwainFormat(ImageFormatInfo& info, const TW_IMAGEINFO& image,
                                      const TimeStamp& created)
{
    const bool grey = image.PixelType == TWPT_GRAY;
    info.SetFlags(ACQUIRED_FLAGS);
    info.SetWidth(image.ImageWidth);
    info.SetHeight(image.ImageLength);
    info.SetBitsPerPixel(image.BitsPerPixel);
    info.SetSamplesPerPixel(image.SamplesPerPixel);
    // A grey pixel is a single sample, so its depth is that of the pixel; for colour the first
    // sample's depth stands for all of them.
    info.SetBitsPerSample(grey ? image.BitsPerPixel : image.BitsPerSample[0]);
    info.SetPhotometric(grey ? 0 : 2);
    info.SetPaletteIndex(0);
    info.SetCreationTimeStamp(created);
    // Only the whole part decides, so anything from 0 to below 1 dot per inch counts as no
    // resolution. The stored value is the reciprocal, inches per pixel: 300 becomes about 0.00333.
    if (image.XResolution.Whole != 0) {
        const double x = FromFix32(image.XResolution);
        info.SetResolutionUnit(2);
        info.SetXResolution(x > 0 ? 1.0 / x : 0.0);
        info.SetYResolution(x > 0 ? 1.0 / x : 0.0);
    } else {
        info.SetResolutionUnit(0);
        info.SetXResolution(0.0);
        info.SetYResolution(0.0);
    }
    info.SetUnit(SV::String("QL"));
}

void ImageAcquisition::NameRawData(XData& data, const SV::String& name, short masterId,
                                   const ImageFileAccess& access, const TimeStamp& created)
{
    data.SetRawDataName(name, true);
    data.SetMasterId(masterId);
    // The save dialogs look up the image's file extension by this format name.
    data.SetRawDataFormat(access.GetFormatDescription().GetName());
    data.SetDataName(name);
    data.SetRawDataTimeStamp(created);
}

SV::String ImageAcquisition::OperatorStamp()
{
    return NameUtil::FormatNameStamp(XVersion::SoftwareUserName(), XVersion::SoftwareUserId());
}

void ImageAcquisition::SetSourceIdentity(ImageFormatInfo& info, const TW_IDENTITY* identity)
{
    // Set even without an identity; manufacturer and device then keep their previous values.
    info.SetIsVerified(true);
    if (identity) {
        info.SetManufactor(FieldText(identity->Manufacturer));
        info.SetDevice(FieldText(identity->ProductName));
    }
    info.SetOperator(OperatorStamp());
}

void ImageAcquisition::SetDetailsUnits(ImageFormatInfo& info, uint16_t units)
{
    // The values are replaced by their rescaled form, so a second call would scale them again.
    double x = info.GetXResolution(), y = info.GetYResolution();
    short unit = 0;
    switch (units) {
    case 0:
        unit = 2;
        break;
    case 1:
        unit = 4;
        break;
    case 2:
        // An inch has 6 picas or, in the next case, 72 points: 0.06 picas per pixel and 0.72
        // points per pixel both become 0.01 inch.
        x /= 6.0;
        y /= 6.0;
        unit = 2;
        break;
    case 3:
        x /= 72.0;
        y /= 72.0;
        unit = 2;
        break;
    default:
        x *= 50.0;
        y *= 50.0;
        unit = 0;
        break;
    }
    info.SetXResolution(x);
    info.SetYResolution(y);
    info.SetResolutionUnit(unit);
}
