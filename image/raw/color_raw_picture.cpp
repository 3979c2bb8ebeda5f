// Colour pictures of colour raw data: every pixel of a new 24-bit bitmap
// mapped onto a quadrilateral of the data (TransformRGBDIB), or a rectangle
// of the data stretched in one of eight orientations (StretchRGBDIB), each
// sample shown through the red, green and blue tables. Grey pixels index
// all three tables with their value, colour pixels each table with their
// own component.
#include "image/display/transfer_look_up.h"
#include "image/raw/color_raw_data.h"
#include "image/raw/gray_scale_stretch.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/quadrilateral_mapping.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// The values of a pixel type: one for grey pixels, three for colour ones.
template <class P> struct Values
{
    // The count becomes the N of Tables::Colour, where 1 means that one value drives all three
    // outputs. The component argument of Get is ignored here.
    static constexpr int kCount = 1;
    static int32_t Get(const P& p, int) { return int32_t(p); }
};
template <> struct Values<BYTE_RGB>
{
    // Component numbers follow the order of the tables: 0 red, 1 green, and anything else blue.
    static constexpr int kCount = 3;
    static int32_t Get(const BYTE_RGB& p, int c)
    {
        return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
};
template <> struct Values<USHORT_RGB>
{
    // Components up to 65535 fit into int32_t, so both colour types share the code that follows.
    static constexpr int kCount = 3;
    static int32_t Get(const USHORT_RGB& p, int c)
    {
        return c == 0 ? p.red : c == 1 ? p.green : p.blue;
    }
};

// The three tables, each index bounded by its table's last entry so that a
// table shorter than the pixels' range is never read past its end.
struct Tables
{
    // These point into the look-up's own tables, so a Tables object must not outlive the look-up
    // it was built from.
    const unsigned char* t[3];
    int32_t top[3];

    explicit Tables(const RGBTransferLookUp& l)
    {
        const TransferLookUp* all[3] = {&l.GetRed(), &l.GetGreen(), &l.GetBlue()};
        for (int c = 0; c < 3; ++c) {
            t[c] = *all[c];
            // Out needs at least one entry per table, as a top of -1 would lie below the lower
            // bound of the clamp. Both callers test IsValid() before building this.
            top[c] = all[c]->GetSize() - 1;
        }
    }
    // With 256 entries top is 255, so a value of 300 shows the output of entry 255 and a negative
    // value that of entry 0.
    unsigned char Out(int c, int32_t v) const { return t[c][std::clamp(v, 0, top[c])]; }

    // Red, green, blue output of the sample values (one value: all three).
    template <int N> void Colour(const int32_t* v, unsigned char* rgb) const
    {
        for (int c = 0; c < 3; ++c)
            rgb[c] = Out(c, v[N == 1 ? 0 : c]);
    }
};

// The sample values of the raw point (x, y) inside the data.
template <class P>
void Sample(const ImageRawAccess& access, double x, double y, bool interpolate, int32_t* v)
{
    using V = Values<P>;
    if (!interpolate) {
        // Adding 0.5 and truncating rounds to the nearest pixel: 2.4 gives 2 and 2.5 gives 3. As x
        // is at most width - 1, the result stays inside the line.
        const int32_t c = int32_t(x + 0.5), l = int32_t(y + 0.5);
        const P* line = static_cast<const P*>(access.getLine(l));
        for (int k = 0; k < V::kCount; ++k)
            v[k] = line ? V::Get(line[c], k) : 0;
        return;
    }
    // Truncation equals rounding down only because the caller admits no negative coordinates; the
    // fractions then lie from 0 up to, but not including, 1.
    const int32_t px = int32_t(x), py = int32_t(y);
    const double fx = x - px, fy = y - py;
    // A fraction below this counts as lying on the pixel. On the last column fx is 0, so the pixel
    // at px + 1 is not read.
    constexpr double kTiny = 1e-10;
    const P* l0 = static_cast<const P*>(access.getLine(py));
    if (!l0) {
        for (int k = 0; k < V::kCount; ++k)
            v[k] = 0;
        return;
    }
    // Only rows and columns with a non-zero fraction beyond them are read.
    const P* l1 = fy < kTiny ? l0 : static_cast<const P*>(access.getLine(py + 1));
    // When the next line cannot be delivered, the first one stands in for it, so the point is
    // interpolated along that line alone.
    if (!l1) l1 = l0;
    for (int k = 0; k < V::kCount; ++k) {
        const double p00 = V::Get(l0[px], k);
        double r;
        // Between pixels the square is split along its diagonal, and only the three corners of the
        // triangle holding the point are weighted. With fx 0.25 and fy 0.5 the weights are 0.5 for
        // the pixel itself, 0.25 for the one below and 0.25 for the diagonal one: 100, 120 and 140
        // give 115. On the diagonal the middle weight is 0, so both formulas agree there.
        if (fx < kTiny && fy < kTiny)
            r = p00;
        else if (fx < kTiny)
            r = (1 - fy) * p00 + fy * V::Get(l1[px], k);
        else if (fy < kTiny)
            r = (1 - fx) * p00 + fx * V::Get(l0[px + 1], k);
        else if (fx < fy)
            r = (1 - fy) * p00 + (fy - fx) * V::Get(l1[px], k) + fx * V::Get(l1[px + 1], k);
        else
            r = (1 - fx) * p00 + (fx - fy) * V::Get(l0[px + 1], k) + fy * V::Get(l1[px + 1], k);
        // The fraction is cut off, not rounded. The weights are not negative and add up to 1, so
        // the value stays within the range of the pixels used.
        v[k] = int32_t(r);
    }
}

template <class P>
PackedDIB* Transform(const ImageRawAccess* access, int32_t width, int32_t height,
                     QuadrilateralMapping& m, const SV::T_RECTANGLE<short>& target,
                     const RGBTransferLookUp& lookUp, bool interpolate)
{
    const int32_t w = target.GetWidth(), h = target.GetHeight();
    PackedDIB* dib =
        new (std::nothrow) PackedDIB(SV::T_SIZE<short>(short(w), short(h)), PackedDIB::DIB_RGB24);
    // A failed bitmap goes back as it is, so the caller may receive null or an invalid one.
    if (!dib || !dib->isValid()) return dib;
    // Here the caller gets a valid but unfilled bitmap, and the mapping has not been advanced.
    if (!lookUp.IsValid() || !access || w <= 0 || h <= 0) return dib;
    const Tables tables(lookUp);
    constexpr int N = Values<P>::kCount;
    std::vector<unsigned char> buf(size_t(w) * 3);
    int32_t zero[3] = {0, 0, 0};
    unsigned char background[3];
    // Level 0 goes through each of the three tables, so the background need not be black.
    tables.Colour<1>(zero, background);
    // The last permitted coordinates are those of the last pixel, for example 511 for a width of
    // 512.
    const double maxX = width - 1, maxY = height - 1;
    for (int32_t i = 0; i < h; ++i) {
        const double lx = m.leftX.value, ly = m.leftY.value;
        const double rx = m.rightX.value, ry = m.rightY.value;
        // The share of the edge-to-edge distance that lies before the first column drawn. With
        // edges at 10 and 110, a width of 200 and first column 50, f is 0.25 and x starts at 35. A
        // zero width starts at the left edge instead of dividing by zero.
        const double f = m.width != 0 ? double(m.firstColumn) / double(m.width) : 0.0;
        QuadrilateralMapping::EdgeStepper sx{lx + f * (rx - lx), rx - lx, m.width, 0.0};
        QuadrilateralMapping::EdgeStepper sy{ly + f * (ry - ly), ry - ly, m.width, 0.0};
        unsigned char* out = buf.data();
        for (int32_t j = 0; j < w; ++j, out += 3) {
            const double x = sx.value, y = sy.value;
            unsigned char rgb[3];
            // This test is what keeps Sample inside the data. A coordinate that is not a number
            // fails it too and shows the background.
            if (x >= 0 && x <= maxX && y >= 0 && y <= maxY) {
                int32_t v[3] = {0, 0, 0};
                Sample<P>(*access, x, y, interpolate, v);
                tables.Colour<N>(v, rgb);
            } else {
                std::copy(background, background + 3, rgb);
            }
            // A 24-bit bitmap stores blue first, so the components are swapped on the way out.
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            // Both steppers advance for points outside the data as well, otherwise later columns
            // would show the wrong place.
            sx.Step();
            sy.Step();
        }
        dib->SetLine(i, buf.data(), 1);
        // Moves the edge points that the next pass reads at its top. The caller's mapping is
        // changed: it ends h lines further on.
        m.NextLine();
    }
    return dib;
}

template <class P>
PackedDIB* Stretch(const ImageRawAccess* access, int32_t width, int32_t height,
                   const SV::T_RECTANGLE<int32_t>& source, const SV::T_RECTANGLE<short>& target,
                   const RGBTransferLookUp& lookUp, short code)
{
    const int32_t w = target.GetWidth(), h = target.GetHeight();
    PackedDIB* dib =
        new (std::nothrow) PackedDIB(SV::T_SIZE<short>(short(w), short(h)), PackedDIB::DIB_RGB24);
    if (!dib || !dib->isValid()) return dib;
    const GrayStretch::Orientation orient(code);
    if (!orient.valid || !access || !lookUp.IsValid() || w <= 0 || h <= 0 || source.IsEmpty())
        return dib;
    const int32_t left = source.Left(), top = source.Top();
    const int32_t sw = source.GetWidth(), sh = source.GetHeight();
    // The sums are formed in 64 bits, so a large left or top cannot overflow and slip past the
    // bounds test.
    if (left < 0 || top < 0 || sw <= 0 || sh <= 0 || int64_t(left) + sw > width ||
        int64_t(top) + sh > height)
        return dib;
    // When the orientation swaps the axes, a source row becomes a target column. A target 300 wide
    // and 200 high then takes 300 lines of 200 pixels.
    const int32_t n = orient.columns ? h : w; // line length
    const int32_t lines = orient.columns ? w : h;
    // Gives for each position along the target line an offset from the left edge of the source
    // rectangle; it is the same for every row, so it is calculated once.
    const std::vector<int32_t> idx = GrayStretch::SampleIndexes(sw, n);
    const Tables tables(lookUp);
    constexpr int N = Values<P>::kCount;
    std::vector<unsigned char> buf(size_t(std::max(w, h)) * 3);
    PackedDIB::SetRGB tool;
    int32_t lastRow = -1;
    bool have = false;
    for (int32_t i = 0; i < lines; ++i) {
        // Shrinking takes the last source row that each target line covers: 10 rows on 4 lines
        // give 2, 4, 7 and 9. Enlarging repeats rows: 2 rows on 5 lines give 0, 0, 0, 1 and 1.
        // Both stay below sh, and the products are formed in 64 bits.
        const int32_t row = sh >= lines ? int32_t(((int64_t(i) + 1) * sh + lines - 1) / lines - 1)
                                        : int32_t(int64_t(i) * sh / lines);
        // Repeated rows reuse the colours already in the buffer. The start value of -1 makes the
        // first row always load.
        if (row != lastRow) {
            lastRow = row;
            const P* line = static_cast<const P*>(access->getLine(top + row));
            // Kept beyond this block, so that repeats of a missing row are skipped too.
            have = line != nullptr;
            if (have)
                for (int32_t k = 0; k < n; ++k) {
                    int32_t v[3] = {0, 0, 0};
                    const P& p = line[left + idx[size_t(k)]];
                    for (int c = 0; c < N; ++c)
                        v[c] = Values<P>::Get(p, c);
                    // Mirrors along the line: with n 200, sample 0 is written at position 199.
                    const int32_t at = orient.reversed ? n - 1 - k : k;
                    // The buffer holds red, green, blue here, for the SetRGB tool, unlike the
                    // blue-first lines that Transform passes to SetLine.
                    tables.Colour<N>(v, buf.data() + 3 * size_t(at));
                }
        }
        // A line the access cannot deliver is left as it is.
        if (!have) continue;
        // The input ends after n pixels, although the buffer is sized for the longer side of the
        // target.
        tool.SetInput(buf.data(), buf.data() + 3 * size_t(n));
        // Mirrors across the lines: the first source rows land on the last row or column of the
        // bitmap.
        const int32_t pos = orient.fromEnd ? lines - 1 - i : i;
        if (orient.columns)
            dib->ProcessPixelColumn(pos, 0, tool);
        else
            dib->ProcessPixelLine(0, pos, tool);
    }
    return dib;
}

} // namespace

template <class T>
PackedDIB* RGBGrayImageRawData<T>::TransformRGBDIB(QuadrilateralMapping& mapping,
                                                   const SV::T_RECTANGLE<short>& target,
                                                   const RGBTransferLookUp& lookUp,
                                                   bool interpolate) const
{
    // The raw access may be null, which Transform tests before it reads any line.
    return Transform<T>(m_rawAccess.get(), m_width, m_height, mapping, target, lookUp, interpolate);
}

template <class T>
PackedDIB* RGBGrayImageRawData<T>::StretchRGBDIB(const SV::T_RECTANGLE<int32_t>& source,
                                                 const SV::T_RECTANGLE<short>& target,
                                                 const RGBTransferLookUp& lookUp,
                                                 short orientation) const
{
    return Stretch<T>(m_rawAccess.get(), m_width, m_height, source, target, lookUp, orientation);
}

template <class RGB>
PackedDIB* RGBImageRawData<RGB>::TransformRGBDIB(QuadrilateralMapping& mapping,
                                                 const SV::T_RECTANGLE<short>& target,
                                                 const RGBTransferLookUp& lookUp,
                                                 bool interpolate) const
{
    return Transform<RGB>(m_rawAccess.get(), m_width, m_height, mapping, target, lookUp,
                          interpolate);
}

template <class RGB>
PackedDIB* RGBImageRawData<RGB>::StretchRGBDIB(const SV::T_RECTANGLE<int32_t>& source,
                                               const SV::T_RECTANGLE<short>& target,
                                               const RGBTransferLookUp& lookUp,
                                               short orientation) const
{
    return Stretch<RGB>(m_rawAccess.get(), m_width, m_height, source, target, lookUp, orientation);
}

// The class instantiations in color_raw_data.cpp cannot see these bodies, so each picture function
// is instantiated here for each of the four pixel types. Without an entry, that type's virtual
// function would be missing when linking.
template PackedDIB* RGBGrayImageRawData<unsigned char>::TransformRGBDIB(
    QuadrilateralMapping&, const SV::T_RECTANGLE<short>&, const RGBTransferLookUp&, bool) const;
template PackedDIB*
RGBGrayImageRawData<unsigned char>::StretchRGBDIB(const SV::T_RECTANGLE<int32_t>&,
                                                  const SV::T_RECTANGLE<short>&,
                                                  const RGBTransferLookUp&, short) const;
template PackedDIB* RGBGrayImageRawData<unsigned short>::TransformRGBDIB(
    QuadrilateralMapping&, const SV::T_RECTANGLE<short>&, const RGBTransferLookUp&, bool) const;
template PackedDIB*
RGBGrayImageRawData<unsigned short>::StretchRGBDIB(const SV::T_RECTANGLE<int32_t>&,
                                                   const SV::T_RECTANGLE<short>&,
                                                   const RGBTransferLookUp&, short) const;
template PackedDIB* RGBImageRawData<BYTE_RGB>::TransformRGBDIB(QuadrilateralMapping&,
                                                               const SV::T_RECTANGLE<short>&,
                                                               const RGBTransferLookUp&,
                                                               bool) const;
template PackedDIB* RGBImageRawData<BYTE_RGB>::StretchRGBDIB(const SV::T_RECTANGLE<int32_t>&,
                                                             const SV::T_RECTANGLE<short>&,
                                                             const RGBTransferLookUp&, short) const;
template PackedDIB* RGBImageRawData<USHORT_RGB>::TransformRGBDIB(QuadrilateralMapping&,
                                                                 const SV::T_RECTANGLE<short>&,
                                                                 const RGBTransferLookUp&,
                                                                 bool) const;
template PackedDIB* RGBImageRawData<USHORT_RGB>::StretchRGBDIB(const SV::T_RECTANGLE<int32_t>&,
                                                               const SV::T_RECTANGLE<short>&,
                                                               const RGBTransferLookUp&,
                                                               short) const;
