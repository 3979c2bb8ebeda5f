#pragma once
// What the image documents share when an acquisition makes a new
// evaluation: how a packed bitmap of a native transfer is stored, the
// format information of a bitmap or of a TWAIN image description, the
// evaluation's names of its new raw data, the source's identity and the
// units of the acquisition details, and the report of a failed step of a
// memory transfer.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"
#include "platform/twain/twain.h"

#include <cstdint>

class ImageFileAccess;
class ImageFormatInfo;
class PackedDIB;
class TimeStamp;
class XData;

namespace ImageAcquisition {

// The names of the two kinds of transfer in their error messages.
constexpr const char* BITMAP_TRANSFER = "Bitmap Transfer";
constexpr const char* TWAIN_TRANSFER = "TWAIN Transfer";
// The format flags of an acquired image.
constexpr short ACQUIRED_FLAGS = 50;

// The samples of a bitmap as the image keeps them.
struct BitmapLayout
{
    int samples = 0;
    int bits = 0;
    int sampleBits = 0;
    short photometric = 0;
};

// The layout of a valid bitmap: grey of 8 bits (only when its colour table
// is the grey ramp: any other table would turn its indexes into wrong grey
// values) or 16 bits, RGB of 24 or 48 bits; false for any other, which the
// caller reports as XERR_COLORFORMAT.
bool LayoutOf(const PackedDIB& dib, BitmapLayout& layout);
// Reports a bitmap that PackedDIB refused: a bitmap header of a depth the
// image cannot hold is said so; anything else is no bitmap at all.
void ReportInvalidBitmap(const void* bitmap);

// An acquired image is a verified one: its files are written with a signed
// digest, which needs the installation's key pair. A new installation gets
// it with its first acquisition, as it does with its first saved
// evaluation; without it the image could never be written.
void EnsureSigningKeys();

// The size, samples, creation time and resolution (the bitmap's, in dots
// per millimetre, else 1 per pixel) of an image made from a bitmap.
void SetBitmapFormat(ImageFormatInfo& info, const PackedDIB& dib, const BitmapLayout& layout,
                     const TimeStamp& created);
// The same from the image description of a memory transfer (the
// description's resolution in dots per inch, else none).
void SetTwainFormat(ImageFormatInfo& info, const TW_IMAGEINFO& image, const TimeStamp& created);

// The evaluation's raw data is the new file of that name, made now by the
// document of masterId.
void NameRawData(XData& data, const SV::String& name, short masterId, const ImageFileAccess& access,
                 const TimeStamp& created);

// The operator of an acquisition: the user's name stamp.
SV::String OperatorStamp();
// A completed transfer: verified, with the source's manufacturer and
// product (when the identity is given) and the operator.
void SetSourceIdentity(ImageFormatInfo& info, const TW_IDENTITY* identity);
// The resolution of the acquisition details' unit (TWUN_*: inches,
// centimetres, picas, points, other) and the resolution unit it becomes.
void SetDetailsUnits(ImageFormatInfo& info, uint16_t units);

// One step of a memory transfer on the evaluation's image part: a missing
// part or record, or a step that fails, is reported as a failed transfer.
template <class Part, class Step> bool TransferStep(Part* part, void* record, Step step)
{
    const XERROR error = part && record ? step(*part) : XERR_OPERATION;
    if (error == XERR_NONE) return true;
    XErrorMessage(error, TWAIN_TRANSFER);
    return false;
}

} // namespace ImageAcquisition
