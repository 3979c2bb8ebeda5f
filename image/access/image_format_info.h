#pragma once
// The format header of an image: size, pixel layout, resolution, levels,
// orientation, descriptive texts, creation time, the format's flags and the
// check flags of the electronic record. A handle on shared data: copies
// share, every setter first makes the data its own.

#include "base/time_stamp.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class DSize;
class ResUnit;

class ImageFormatInfo
{
public:
    // Format flag bits read by the file access base.
    enum : short
    {
        FORMAT_CALIBRATED = 0x0001, // values calibrated by the format itself
        FORMAT_INVERTED = 0x0002,   // the inverted interpretation is offered
        FORMAT_DENSITY = 0x0004,    // the optical-density interpretation is offered
        FORMAT_MULTIIMAGE = 0x0100, // the file holds two images or more
    };
    // Check flag bits.
    enum : short
    {
        CHECK_QRL = 0x0001,
        CHECK_HASCRC = 0x0002,
        CHECK_PROOFEDCRC = 0x0004,
        CHECK_SIGNED = 0x0010,
        CHECK_VERIFIED = 0x0020,
    };

    // A new header: samples per pixel 1, image count 1, photometric -1,
    // palette index -1, created now in the local zone, everything else 0
    // or empty.
    ImageFormatInfo();

    int32_t GetXPosition() const { return d->xPosition; }
    void SetXPosition(int32_t v) { uniquedata()->xPosition = v; }
    int32_t GetYPosition() const { return d->yPosition; }
    void SetYPosition(int32_t v) { uniquedata()->yPosition = v; }
    int32_t GetWidth() const { return d->width; }
    void SetWidth(int32_t v) { uniquedata()->width = v; }
    int32_t GetHeight() const { return d->height; }
    void SetHeight(int32_t v) { uniquedata()->height = v; }
    short GetBitsPerPixel() const { return d->bitsPerPixel; }
    void SetBitsPerPixel(short v) { uniquedata()->bitsPerPixel = v; }
    short GetSamplesPerPixel() const { return d->samplesPerPixel; }
    void SetSamplesPerPixel(short v) { uniquedata()->samplesPerPixel = v; }
    short GetBitsPerSample() const { return d->bitsPerSample; }
    void SetBitsPerSample(short v) { uniquedata()->bitsPerSample = v; }
    // Pixel width and height in the resolution unit (2 inch, 3 mm, 4 cm,
    // 5 micrometre, 0 unknown).
    double GetXResolution() const { return d->xResolution; }
    void SetXResolution(double v) { uniquedata()->xResolution = v; }
    double GetYResolution() const { return d->yResolution; }
    void SetYResolution(double v) { uniquedata()->yResolution = v; }
    short GetResolutionUnit() const { return d->resolutionUnit; }
    void SetResolutionUnit(short v) { uniquedata()->resolutionUnit = v; }
    const SV::String& GetImageTitle() const { return d->imageTitle; }
    void SetImageTitle(const SV::String& v) { uniquedata()->imageTitle = v; }
    short GetImageIndex() const { return d->imageIndex; }
    void SetImageIndex(short v) { uniquedata()->imageIndex = v; }
    short GetImageCount() const { return d->imageCount; }
    void SetImageCount(short v) { uniquedata()->imageCount = v; }
    // 0 grey (smallest black), 1 grey (smallest white), 2 RGB, 8 floating
    // point; other values are carried unchanged.
    short GetPhotometric() const { return d->photometric; }
    void SetPhotometric(short v) { uniquedata()->photometric = v; }
    short GetRotOp() const { return d->rotOp; }
    void SetRotOp(short v) { uniquedata()->rotOp = v; }

    short GetFlags() const { return d->formatFlags; }
    void SetFlags(short v) { uniquedata()->formatFlags = v; }
    void AddFlags(short v) { uniquedata()->formatFlags |= v; }
    void ClearFlags(short v) { uniquedata()->formatFlags &= short(~v); }
    bool HasAllFlags(short v) const { return (d->formatFlags & v) == v; }
    bool HasSomeFlags(short v) const { return (d->formatFlags & v) != 0; }

    const SV::String& GetUnit() const { return d->unit; }
    void SetUnit(const SV::String& v) { uniquedata()->unit = v; }
    short GetExcitation() const { return d->excitation; }
    void SetExcitation(short v) { uniquedata()->excitation = v; }
    const SV::String& GetEmission() const { return d->emission; }
    void SetEmission(const SV::String& v) { uniquedata()->emission = v; }
    const SV::String& GetComment() const { return d->comment; }
    void SetComment(const SV::String& v) { uniquedata()->comment = v; }
    const TimeStamp& GetCreationTimeStamp() const { return d->creation; }
    void SetCreationTimeStamp(const TimeStamp& v) { uniquedata()->creation = v; }

    short GetCheckFlags() const { return d->checkFlags; }
    bool GetIsQRL() const { return d->checkFlags & CHECK_QRL; }
    void SetIsQRL(bool on) { setCheck(CHECK_QRL, on); }
    bool GetHasCRC() const { return d->checkFlags & CHECK_HASCRC; }
    void SetHasCRC(bool on) { setCheck(CHECK_HASCRC, on); }
    bool GetProofedCRC() const { return d->checkFlags & CHECK_PROOFEDCRC; }
    void SetProofedCRC(bool on) { setCheck(CHECK_PROOFEDCRC, on); }
    bool GetIsSigned() const { return d->checkFlags & CHECK_SIGNED; }
    void SetIsSigned(bool on) { setCheck(CHECK_SIGNED, on); }
    bool GetIsVerified() const { return d->checkFlags & CHECK_VERIFIED; }
    void SetIsVerified(bool on) { setCheck(CHECK_VERIFIED, on); }

    const SV::String& GetFormatName() const { return d->formatName; }
    void SetFormatName(const SV::String& v) { uniquedata()->formatName = v; }
    const SV::String& GetDevice() const { return d->device; }
    void SetDevice(const SV::String& v) { uniquedata()->device = v; }
    const SV::String& GetManufactor() const { return d->manufacturer; }
    void SetManufactor(const SV::String& v) { uniquedata()->manufacturer = v; }
    const SV::String& GetSoftware() const { return d->software; }
    void SetSoftware(const SV::String& v) { uniquedata()->software = v; }
    const SV::String& GetOperator() const { return d->operatorName; }
    void SetOperator(const SV::String& v) { uniquedata()->operatorName = v; }
    const SV::String& GetImageDigest() const { return d->imageDigest; }
    void SetImageDigest(const SV::String& v) { uniquedata()->imageDigest = v; }
    short GetRotation() const { return d->rotation; }
    void SetRotation(short v) { uniquedata()->rotation = v; }
    bool GetFlipped() const { return d->flipped; }
    void SetFlipped(bool v) { uniquedata()->flipped = v; }
    short GetPaletteIndex() const { return d->paletteIndex; }
    void SetPaletteIndex(short v) { uniquedata()->paletteIndex = v; }
    int32_t GetLowerLevel() const { return d->lowerLevel; }
    void SetLowerLevel(int32_t v) { uniquedata()->lowerLevel = v; }
    int32_t GetUpperLevel() const { return d->upperLevel; }
    void SetUpperLevel(int32_t v) { uniquedata()->upperLevel = v; }

    // The pixel size in millimetres (0 x 0 for an unknown unit).
    DSize GetPixelSize() const;
    ResUnit GetResolution() const;
    // x / y when the pixels are clearly not square, else 1.
    double GetPixelProportion() const;
    // 1 << (bits per sample modulo 32), as a 32-bit value.
    int32_t GetLevels() const;
    int GetBytesPerPixel() const;
    int GetBytesPerSample() const;
    // width x bytes per pixel (0 for a negative width).
    uint32_t GetLineSize() const;

    bool Shares(const ImageFormatInfo& other) const { return d == other.d; }

private:
    struct Data
    {
        int32_t xPosition = 0;
        int32_t yPosition = 0;
        int32_t width = 0;
        int32_t height = 0;
        short bitsPerPixel = 0;
        short samplesPerPixel = 1;
        short bitsPerSample = 0;
        double xResolution = 0;
        double yResolution = 0;
        short resolutionUnit = 0;
        SV::String imageTitle;
        short imageIndex = 0;
        short imageCount = 1;
        short photometric = -1;
        short rotOp = 0;
        short formatFlags = 0;
        SV::String unit;
        short excitation = 0;
        SV::String emission;
        SV::String comment;
        TimeStamp creation;
        short checkFlags = 0;
        SV::String formatName;
        SV::String device;
        SV::String manufacturer;
        SV::String software;
        SV::String operatorName;
        SV::String imageDigest;
        short rotation = 0;
        bool flipped = false;
        short paletteIndex = -1;
        int32_t lowerLevel = 0;
        int32_t upperLevel = 0;
    };
    Data* uniquedata();
    void setCheck(short bit, bool on);

    std::shared_ptr<Data> d;
};
