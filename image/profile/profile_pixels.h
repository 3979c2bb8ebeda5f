#pragma once
// The activities of grey-scale raw data read line by line for the profile
// kernels: the level reader of the data's pixel type, chosen once, and the
// activity table, so that the inner loops read a raw line and look a level
// up instead of asking the raw data pixel by pixel. Not a public header.

#include "image/raw/color_raw_data.h"
#include "image/raw/gray_scale_pixel_ops.h"
#include "image/raw/gray_scale_raw_data.h"

#include <algorithm>
#include <cstdint>

namespace ProfilePixels {

// What the kernels need of the data: size, lines, the highest level and the
// table (null when the data has none; every activity is 0 then, as
// GetPixelActivity gives).
struct Source
{
    const GrayScaleImageRawData* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t maxLevel = -1;
    const double* table = nullptr;

    explicit Source(const GrayScaleImageRawData& d) : data(&d)
    {
        if (!d.IsValid()) return;
        width = d.GetDataWidth();
        height = d.GetDataHeight();
        maxLevel = d.GetMaxLevel();
        const SmartActivityLookUp& t = d.GetActivityLookUp();
        if (maxLevel >= 0 && t.GetCount() > maxLevel) table = t.data();
    }
    const void* Line(int32_t y) const { return data->getRawLine(y); }
    // The line if it is at hand without being read (held by the cache).
    const void* Peek(int32_t y) const { return data->peekRawLine(y); }
};

// Calls f(reader) with the level reader of the data's pixel type (the
// readers of gray_scale_pixel_ops.h); false for a kind it does not know.
template <class F> bool WithReader(const GrayScaleImageRawData& d, F&& f)
{
    if (auto* c = dynamic_cast<const ColorChannelImageRawData*>(&d)) {
        if (dynamic_cast<const RGBChannelImageRawData8*>(c)) {
            GrayPixelOps::ChannelReader<uint8_t> r;
            r.channel = c->GetChannel();
            f(r);
            return true;
        }
        if (dynamic_cast<const RGBChannelImageRawData16*>(c)) {
            GrayPixelOps::ChannelReader<uint16_t> r;
            r.channel = c->GetChannel();
            f(r);
            return true;
        }
        return false;
    }
    if (dynamic_cast<const GrayScaleImageRawData2<unsigned char>*>(&d)) {
        f(GrayPixelOps::PixelReader<unsigned char>());
        return true;
    }
    if (dynamic_cast<const GrayScaleImageRawData2<unsigned short>*>(&d)) {
        f(GrayPixelOps::PixelReader<unsigned short>());
        return true;
    }
    if (dynamic_cast<const GrayScaleImageRawData2<BYTE_RGB>*>(&d)) {
        f(GrayPixelOps::PixelReader<BYTE_RGB>());
        return true;
    }
    if (dynamic_cast<const GrayScaleImageRawData2<USHORT_RGB>*>(&d)) {
        f(GrayPixelOps::PixelReader<USHORT_RGB>());
        return true;
    }
    return false;
}

// The activity of pixel x of a line (levels above the highest read as it).
template <class Reader>
inline double Activity(const Source& s, const Reader& r, const void* line, int32_t x)
{
    return s.table[std::min(r.Level(line, x), s.maxLevel)];
}

} // namespace ProfilePixels
