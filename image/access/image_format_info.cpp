/*
 * Derives sizes, levels and pixel shape from the raw header fields on each call, so nothing needs
 * refreshing after a setter. Header changes go through uniquedata, which first splits off shared
 * data.
 */
#include "image/access/image_format_info.h"

#include "base/geometry/d_point.h"
#include "base/x_unit.h"

#include <algorithm>
#include <cmath>

ImageFormatInfo::ImageFormatInfo() : d(std::make_shared<Data>()) {}

ImageFormatInfo::Data* ImageFormatInfo::uniquedata()
{
    if (d.use_count() > 1) d = std::make_shared<Data>(*d);
    return d.get();
}

// Changes one check bit and leaves the others as they are.
void ImageFormatInfo::setCheck(short bit, bool on)
{
    Data* data = uniquedata();
    if (on)
        data->checkFlags |= bit;
    else
        data->checkFlags &= short(~bit);
}

namespace {

// Millimetres per resolution unit, 0 for an unknown unit.
double MillimetresOf(short unit)
{
    switch (unit) {
    case 2:
        return 25.4;
    case 3:
        return 1.0;
    case 4:
        return 10.0;
    case 5:
        return 0.001;
    default:
        return 0.0;
    }
}

} // namespace

DSize ImageFormatInfo::GetPixelSize() const
{
    // A resolution of 0.01 in unit 2 gives 0.01 x 25.4 = 0.254 mm.
    const double f = MillimetresOf(d->resolutionUnit);
    return DSize(d->xResolution * f, d->yResolution * f);
}

ResUnit ImageFormatInfo::GetResolution() const
{
    const double f = MillimetresOf(d->resolutionUnit);
    if (f == 0.0) return ResUnit(0, 0.0, 0.0);
    return ResUnit(d->resolutionUnit, d->xResolution * f, d->yResolution * f);
}

double ImageFormatInfo::GetPixelProportion() const
{
    const double x = d->xResolution;
    const double y = d->yResolution;
    // The tests for positive values come first and keep the divisions away from zero. Sizes 0.1
    // and 0.1005 differ by about 0.5%, below the 1% limit, and count as square.
    if (x > 0 && y > 0 && std::fabs(x - y) / std::max(x, y) > 0.01 &&
        std::fabs(d->height * (x / y) - d->width) >= 1.0)
        return x / y;
    return 1.0;
}

int32_t ImageFormatInfo::GetLevels() const
{
    // The modulo keeps the shift defined: 16 bits give 65536, 32 bits give 1.
    return int32_t(1u << (uint32_t(uint16_t(d->bitsPerSample)) % 32u));
}

int ImageFormatInfo::GetBytesPerPixel() const
{
    // Rounds up to whole bytes: 12 bits take (12 + 7) / 8 = 2.
    return (d->bitsPerPixel + 7) / 8;
}

int ImageFormatInfo::GetBytesPerSample() const
{
    return (d->bitsPerSample + 7) / 8;
}

uint32_t ImageFormatInfo::GetLineSize() const
{
    if (d->width <= 0 || d->bitsPerPixel <= 0) return 0;
    // Multiplied in 64 bits and capped at the largest 32-bit value, so a huge width cannot wrap to
    // a small line size.
    const uint64_t size = uint64_t(d->width) * uint64_t(GetBytesPerPixel());
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
}
