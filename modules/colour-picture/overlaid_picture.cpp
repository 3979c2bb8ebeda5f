// The pictures of the colour picture view as pure functions of the grey
// image, the picture, the view parameter and an output. The picture is
// resampled by nearest pixel: every target pixel is taken back to the grey
// pixel the grey image's own stretch shows there (with the pixel centres at
// whole numbers), then through the view parameter's transform into the
// picture. Mixing works line by line on the grey image's 8-bit display
// levels and a weighted copy of its palette.
#include "modules/colour-picture/overlaid_picture.h"

#include "gui/x_output.h"
#include "image/display/color_image.h"
#include "image/display/gray_scale_data.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/pixel_types.h"
#include "modules/colour-picture/dual_view_parameter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;
using LPoint = SV::T_POINT<int32_t>;

namespace {

int32_t HalfOf(const SV::Fraction& f)
{
    if (f.GetNumerator() <= 0 || f.GetDenominator() <= 0) return 0;
    return f.GetNumerator() / f.GetDenominator() / 2;
}

bool Empty(const LRect& r)
{
    return r.Right() == LRect::EMPTY || r.Bottom() == LRect::EMPTY || r.Right() < r.Left() ||
           r.Bottom() < r.Top();
}

// The affine map from a target pixel (column, line of a picture whose top
// left is the device point origin) to picture coordinates.
struct TargetMap
{
    double x0, xc, xl; // x = x0 + xc * column + xl * line
    double y0, yc, yl;
};

// One axis of the target as the grey image's stretch samples it: target
// pixel k of n (counted from the far end when the axis runs backwards)
// shows source pixel floor(k sw / n) when enlarging and the last of its
// group, ceil((k + 1) sw / n) - 1, when shrinking. The position returned
// is continuous (its whole part is that pixel): start + step i.
struct AxisMap
{
    bool sourceY = false; // the axis runs along the image's y
    double start = 0.0, step = 0.0;

    AxisMap(bool alongY, bool reversed, int32_t first, int32_t sw, int32_t n) : sourceY(alongY)
    {
        if (n <= 0 || sw <= 0) return;
        const double ratio = double(sw) / double(n);
        // The position of sample k, k = i or n - 1 - i.
        const double k0 = sw < n ? 0.0 : double(sw - 1) / double(n);
        if (!reversed) {
            start = first + k0;
            step = ratio;
        } else {
            start = first + k0 + double(n - 1) * ratio;
            step = -ratio;
        }
    }
};

// The map of the target (relative to its device rectangle) onto the grey
// pixels the output shows there, then through the transform. The axes and
// their directions are read from the output's own mapping at the target.
TargetMap MakeTargetMap(const XOutput& output, const LRect& pixels, const SRect& target,
                        const LinXForm& transform)
{
    double ax = target.Left() + 0.5 * target.GetWidth(),
           ay = target.Top() + 0.5 * target.GetHeight();
    double bx = ax + 1.0, by = ay;
    double cx = ax, cy = ay + 1.0;
    output.toRawPoint(ax, ay);
    output.toRawPoint(bx, by);
    output.toRawPoint(cx, cy);
    // Target columns run along the image's x unless the view is turned by
    // a quarter.
    const bool columnsAlongY = std::fabs(by - ay) > std::fabs(bx - ax);
    const double columnStep = columnsAlongY ? by - ay : bx - ax;
    const double lineStep = columnsAlongY ? cx - ax : cy - ay;
    const int32_t sw = pixels.GetWidth(), sh = pixels.GetHeight();
    const AxisMap columns(columnsAlongY, columnStep < 0,
                          columnsAlongY ? pixels.Top() : pixels.Left(), columnsAlongY ? sh : sw,
                          target.GetWidth());
    const AxisMap lines(!columnsAlongY, lineStep < 0, columnsAlongY ? pixels.Left() : pixels.Top(),
                        columnsAlongY ? sw : sh, target.GetHeight());
    // Grey position of target pixel (i, j), pixel g covering [g, g + 1) as
    // the transform takes it: at the identity every target pixel samples
    // the picture pixel of the grey pixel it shows, at every zoom, and a
    // placement of 2 puts grey pixel g over picture pixels 2g and 2g + 1. A
    // millionth of a pixel on keeps whole positions whole under the floor.
    constexpr double kBias = 1e-6;
    double gx0, gxi, gxj, gy0, gyi, gyj;
    if (!columnsAlongY) {
        gx0 = columns.start + kBias, gxi = columns.step, gxj = 0.0;
        gy0 = lines.start + kBias, gyi = 0.0, gyj = lines.step;
    } else {
        gx0 = lines.start + kBias, gxi = 0.0, gxj = lines.step;
        gy0 = columns.start + kBias, gyi = columns.step, gyj = 0.0;
    }
    const double* m = transform.GetMatrix();
    return TargetMap{m[0] * gx0 + m[1] * gy0 + m[2], m[0] * gxi + m[1] * gyi,
                     m[0] * gxj + m[1] * gyj,        m[3] * gx0 + m[4] * gy0 + m[5],
                     m[3] * gxi + m[4] * gyi,        m[3] * gxj + m[4] * gyj};
}

// One picture pixel through the three tables into blue, green, red.
struct PictureTables
{
    const unsigned char* t[3]; // red, green, blue
    int32_t top[3];
    unsigned char background[3]; // blue, green, red of level 0
    unsigned char byte[3][256];  // the tables of 8-bit samples, bounded once

    explicit PictureTables(const RGBTransferLookUp& l)
    {
        const TransferLookUp* all[3] = {&l.GetRed(), &l.GetGreen(), &l.GetBlue()};
        for (int c = 0; c < 3; ++c) {
            t[c] = *all[c];
            top[c] = all[c]->GetSize() - 1;
        }
        background[0] = Out(2, 0);
        background[1] = Out(1, 0);
        background[2] = Out(0, 0);
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                byte[c][v] = Out(c, v);
    }
    unsigned char Out(int c, int32_t v) const
    {
        return top[c] >= 0 ? t[c][std::clamp(v, 0, top[c])] : 0;
    }
    void Put(unsigned char* bgr, const unsigned char& v) const
    {
        bgr[0] = byte[2][v];
        bgr[1] = byte[1][v];
        bgr[2] = byte[0][v];
    }
    void Put(unsigned char* bgr, const uint16_t& v) const
    {
        bgr[0] = Out(2, v);
        bgr[1] = Out(1, v);
        bgr[2] = Out(0, v);
    }
    void Put(unsigned char* bgr, const BYTE_RGB& p) const
    {
        bgr[0] = byte[2][p.blue];
        bgr[1] = byte[1][p.green];
        bgr[2] = byte[0][p.red];
    }
    void Put(unsigned char* bgr, const USHORT_RGB& p) const
    {
        bgr[0] = Out(2, p.blue);
        bgr[1] = Out(1, p.green);
        bgr[2] = Out(0, p.red);
    }
};

// Resamples count target pixels of one line into bgr (3 bytes each). The
// picture's line is fetched once per run of pixels on the same line, so a
// picture that is not turned costs one line fetch per target line.
template <class P>
void ResampleLine(const ImageRawAccess& access, int32_t width, int32_t height,
                  const PictureTables& tables, const TargetMap& m, int32_t line, int32_t first,
                  int32_t count, unsigned char* bgr)
{
    // Inside when the position lies on one of the picture's pixels, pixel p
    // covering [p, p + 1).
    const double maxX = double(width), maxY = double(height);
    const double bx = m.x0 + m.xl * line, by = m.y0 + m.yl * line;
    auto fill = [&](unsigned char* to, int32_t n) {
        for (int32_t i = 0; i < n; ++i, to += 3) {
            to[0] = tables.background[0];
            to[1] = tables.background[1];
            to[2] = tables.background[2];
        }
    };
    if (m.yc == 0.0) {
        // The picture is not turned against the view: the whole target
        // line samples one picture line.
        const P* row =
            by >= 0.0 && by < maxY ? static_cast<const P*>(access.getLine(int32_t(by))) : nullptr;
        if (!row) {
            fill(bgr, count);
            return;
        }
        for (int32_t i = 0; i < count; ++i, bgr += 3) {
            const double x = bx + m.xc * double(first + i);
            if (!(x >= 0.0 && x < maxX)) {
                fill(bgr, 1);
                continue;
            }
            tables.Put(bgr, row[int32_t(x)]);
        }
        return;
    }
    int32_t current = -1;
    const P* pixels = nullptr;
    for (int32_t i = 0; i < count; ++i, bgr += 3) {
        const double c = double(first + i);
        const double x = bx + m.xc * c, y = by + m.yc * c;
        // A point outside the picture shows level 0.
        if (!(x >= 0.0 && x < maxX && y >= 0.0 && y < maxY)) {
            bgr[0] = tables.background[0];
            bgr[1] = tables.background[1];
            bgr[2] = tables.background[2];
            continue;
        }
        const int32_t ix = int32_t(x), iy = int32_t(y);
        if (iy != current) {
            current = iy;
            pixels = static_cast<const P*>(access.getLine(iy));
        }
        if (!pixels) {
            bgr[0] = tables.background[0];
            bgr[1] = tables.background[1];
            bgr[2] = tables.background[2];
            continue;
        }
        tables.Put(bgr, pixels[ix]);
    }
}

using LineResampler = void (*)(const ImageRawAccess&, int32_t, int32_t, const PictureTables&,
                               const TargetMap&, int32_t, int32_t, int32_t, unsigned char*);

// The resampler for the picture's pixel layout (by its bytes per pixel),
// null for any other.
LineResampler ResamplerOf(const ImageRawAccess& access, int32_t width)
{
    if (width <= 0) return nullptr;
    switch (access.getLineSize() / uint32_t(width)) {
    case 1:
        return &ResampleLine<unsigned char>;
    case 2:
        return &ResampleLine<uint16_t>;
    case 3:
        return &ResampleLine<BYTE_RGB>;
    case 6:
        return &ResampleLine<USHORT_RGB>;
    default:
        return nullptr;
    }
}

// The pixels under the device rectangle (within the image) and the part of
// a picture of the device rectangle they cover, relative to its top left.
bool TargetOf(const XOutput& output, const SRect& device, const LRect& image, LRect& pixels,
              SRect& target)
{
    if (device.IsEmpty() || Empty(image)) return false;
    LRect r = output.toRaw(device);
    if (Empty(r)) return false;
    r = LRect(std::max(r.Left(), image.Left()), std::max(r.Top(), image.Top()),
              std::min(r.Right(), image.Right()), std::min(r.Bottom(), image.Bottom()));
    if (r.Right() < r.Left() || r.Bottom() < r.Top()) return false;
    pixels = r;
    const int32_t cx = HalfOf(output.GetDeviceWidthToRawRatio());
    const int32_t cy = HalfOf(output.GetDeviceHeightToRawRatio());
    const SRect d = output.toDevice(r);
    SRect t(short(d.Left() - cx), short(d.Top() - cy), short(d.Right() + (cx ? cx - 1 : 0)),
            short(d.Bottom() + (cy ? cy - 1 : 0)));
    t = SRect(std::max(t.Left(), device.Left()), std::max(t.Top(), device.Top()),
              std::min(t.Right(), device.Right()), std::min(t.Bottom(), device.Bottom()));
    if (t.Right() < t.Left() || t.Bottom() < t.Top()) return false;
    target = SRect(short(t.Left() - device.Left()), short(t.Top() - device.Top()),
                   short(t.Right() - device.Left()), short(t.Bottom() - device.Top()));
    return true;
}

LRect GreyImageRect(const GrayScaleData& grey)
{
    const std::shared_ptr<GrayScaleImageRawData> raw = grey.GetImageRawData();
    if (!raw || raw->GetDataWidth() <= 0 || raw->GetDataHeight() <= 0) return LRect();
    return LRect(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1);
}

PackedDIB* NewRGB(const SRect& device)
{
    if (device.IsEmpty() || device.GetWidth() <= 0 || device.GetHeight() <= 0) return nullptr;
    auto* dib = new (std::nothrow)
        PackedDIB(SSize(device.GetWidth(), device.GetHeight()), PackedDIB::DIB_RGB24);
    if (dib && !dib->isValid()) {
        delete dib;
        return nullptr;
    }
    return dib;
}

} // namespace

// ---------------------------------------------------------------- MergeRGB

MergeRGB::MergeRGB(short mixture, const SV::Palette& palette)
    : m_pictureWeight(std::clamp<int32_t>(mixture, 0, 256)), m_greyWeight(256 - m_pictureWeight),
      m_palette(palette)
{
    for (int g = 0; g < 256; ++g) {
        const SV::Color c = m_palette.GetColor(uint16_t(g));
        m_weighted[0][g] = m_greyWeight * int32_t(c.GetBlue() >> 8);
        m_weighted[1][g] = m_greyWeight * int32_t(c.GetGreen() >> 8);
        m_weighted[2][g] = m_greyWeight * int32_t(c.GetRed() >> 8);
    }
}

MergeRGB::~MergeRGB() = default;

void MergeRGB::Start() {}

bool MergeRGB::Process(unsigned char* pixel)
{
    if (!m_current || m_current >= m_end) return false;
    const unsigned char g = *m_current++;
    for (int k = 0; k < 3; ++k)
        pixel[k] = (unsigned char)((m_pictureWeight * int32_t(pixel[k]) + m_weighted[k][g]) >> 8);
    return m_current < m_end;
}

int32_t MergeRGB::ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step)
{
    if (!m_current || count <= 0) return 0;
    const int32_t n = int32_t(std::min<std::ptrdiff_t>(count, m_end - m_current));
    if (n <= 0) return 0;
    if (step == 3) {
        MergeLine(first, m_current, n);
    } else {
        unsigned char* p = first;
        for (int32_t i = 0; i < n; ++i, p += step) {
            const unsigned char g = m_current[i];
            for (int k = 0; k < 3; ++k)
                p[k] = (unsigned char)((m_pictureWeight * int32_t(p[k]) + m_weighted[k][g]) >> 8);
        }
    }
    m_current += n;
    return n;
}

void MergeRGB::MergeLine(unsigned char* bgr, const unsigned char* levels, int32_t count) const
{
    const int32_t m = m_pictureWeight;
    const int32_t* wb = m_weighted[0];
    const int32_t* wg = m_weighted[1];
    const int32_t* wr = m_weighted[2];
    for (int32_t i = 0; i < count; ++i, bgr += 3) {
        const unsigned char g = levels[i];
        bgr[0] = (unsigned char)((m * int32_t(bgr[0]) + wb[g]) >> 8);
        bgr[1] = (unsigned char)((m * int32_t(bgr[1]) + wg[g]) >> 8);
        bgr[2] = (unsigned char)((m * int32_t(bgr[2]) + wr[g]) >> 8);
    }
}

// ---------------------------------------------------------------- pictures

namespace OverlaidPicture {

bool PixelsOf(const XOutput& output, const SRect& deviceRect, const LRect& image, LRect& pixels,
              SRect& target)
{
    return TargetOf(output, deviceRect, image, pixels, target);
}

PackedDIB* Resample(const ColorImageData& picture, const DualViewParameter& parameter,
                    const XOutput& output, const LRect& pixels, const SRect& device)
{
    const std::shared_ptr<ColorImageRawData> raw = picture.GetImageRawData();
    if (!raw) return nullptr;
    PackedDIB* dib = NewRGB(device);
    if (!dib) return nullptr;
    const std::shared_ptr<ImageRawAccess> access = raw->GetRawAccess();
    const LineResampler resample = access ? ResamplerOf(*access, raw->GetDataWidth()) : nullptr;
    const RGBTransferLookUp& lookUp = picture.GetTransferLookUp();
    if (!resample || !lookUp.IsValid()) return dib;
    const PictureTables tables(lookUp);
    const TargetMap map = MakeTargetMap(output, pixels, device, parameter.GetTransformation());
    const int32_t w = dib->Width(), h = dib->Height();
    for (int32_t y = 0; y < h; ++y)
        resample(*access, raw->GetDataWidth(), raw->GetDataHeight(), tables, map, y, 0, w,
                 dib->getLine(y));
    return dib;
}

PackedDIB* Picture(const GrayScaleData& grey, const ColorImageData& picture,
                   const DualViewParameter& parameter, const XOutput& output,
                   const SRect& deviceRect)
{
    LRect pixels;
    SRect target;
    if (!picture.GetImageRawData() || !grey.GetImageRawData()) return nullptr;
    if (!TargetOf(output, deviceRect, GreyImageRect(grey), pixels, target)) return nullptr;
    // The picture follows the grey image: it covers the same device pixels.
    const SRect device(
        short(deviceRect.Left() + target.Left()), short(deviceRect.Top() + target.Top()),
        short(deviceRect.Left() + target.Right()), short(deviceRect.Top() + target.Bottom()));
    std::unique_ptr<PackedDIB> part(Resample(picture, parameter, output, pixels, device));
    if (!part) return nullptr;
    if (target.Left() == 0 && target.Top() == 0 && part->Width() == deviceRect.GetWidth() &&
        part->Height() == deviceRect.GetHeight())
        return part.release();
    PackedDIB* dib = NewRGB(deviceRect);
    if (!dib) return nullptr;
    dib->Copy(*part, SV::T_POINT<int32_t>(target.Left(), target.Top()), part->getRect());
    return dib;
}

PackedDIB* Overlaid(const GrayScaleData& grey, const ColorImageData& picture,
                    const DualViewParameter& parameter, const XOutput& output,
                    const SRect& deviceRect, const SV::Fraction& zoom)
{
    if (!grey.GetImageRawData()) return nullptr;
    const std::shared_ptr<ColorImageRawData> raw = picture.GetImageRawData();
    if (!raw) return grey.BuildDIB(deviceRect, output, zoom);

    // The grey pixels and the part of the picture they cover, as the grey
    // image's own stretch takes them.
    LRect pixels;
    SRect target;
    if (!TargetOf(output, deviceRect, GreyImageRect(grey), pixels, target)) return nullptr;
    SRect rowTarget;
    std::unique_ptr<GrayScaleImageRawData::RowStretch> rows;
    if (!grey.MakeRowStretch(deviceRect, output, rowTarget, rows)) return nullptr;
    if (!(rowTarget == target)) rows.reset();
    PackedDIB* dib = NewRGB(deviceRect);
    if (!dib) return nullptr;
    const int32_t tw = target.GetWidth(), th = target.GetHeight();
    const MergeRGB merge(parameter.GetMixture(), grey.GetPalette());

    const std::shared_ptr<ImageRawAccess> access = raw->GetRawAccess();
    const LineResampler resample = access ? ResamplerOf(*access, raw->GetDataWidth()) : nullptr;
    const RGBTransferLookUp& lookUp = picture.GetTransferLookUp();
    const bool canResample = resample && lookUp.IsValid();
    std::optional<PictureTables> tables;
    if (canResample) tables.emplace(lookUp);
    const SRect absolute(
        short(deviceRect.Left() + target.Left()), short(deviceRect.Top() + target.Top()),
        short(deviceRect.Left() + target.Right()), short(deviceRect.Top() + target.Bottom()));
    const TargetMap map = MakeTargetMap(output, pixels, absolute, parameter.GetTransformation());
    auto resampleRow = [&](int32_t j) {
        unsigned char* line = dib->getLine(target.Top() + j) + 3 * size_t(target.Left());
        if (canResample)
            resample(*access, raw->GetDataWidth(), raw->GetDataHeight(), *tables, map, j, 0, tw,
                     line);
    };
    if (rows) {
        std::vector<unsigned char> levels(size_t(std::max(tw, 1)));
        for (int32_t j = 0; j < th; ++j) {
            resampleRow(j);
            if (rows->Row(j, levels.data()))
                merge.MergeLine(dib->getLine(target.Top() + j) + 3 * size_t(target.Left()),
                                levels.data(), tw);
        }
        return dib;
    }
    // Orientations that lay the image's lines along the target's columns:
    // the grey levels come through the image's own walk.
    for (int32_t j = 0; j < th; ++j)
        resampleRow(j);
    MergeRGB tool(parameter.GetMixture(), grey.GetPalette());
    grey.AddToDIB(dib, deviceRect, output, tool);
    return dib;
}

} // namespace OverlaidPicture
