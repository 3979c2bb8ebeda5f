/*
 * Places several grey images as channels in one common coordinate system and mixes them into a
 * colour picture, or gives a picture per channel. Loading grows the channels and their parameters
 * in step, and UpdateChanges then turns a set of bits into a new area, palettes, tiles or an
 * invalidated picture; the parameter and display setters end there as well. To draw, each
 * channel's output is derived from the view's through its offset, Compose works out the colour
 * weights, and ComposeRows mixes whole lines in floats. Where ComposeRows declines, the integer
 * pixel tools do the same mix.
 */
#include "image/display/multi_gray_scale_image.h"

#include "base/geometry/d_point.h"
#include "base/persist/property_list.h"
#include "image/access/image_format_description.h"
#include "image/access/image_format_info.h"
#include "image/display/multi_compose.h"
#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"

#include <algorithm>
#include <cmath>
#include <new>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

namespace {

const SV::Color kOverflow(65535, 0, 65535);
const SV::Color kUnderflow(0, 32768, 0);

// Rectangles here include their right and bottom edges, so an image of 100 x 50 pixels gives 0, 0
// to 99, 49. Without a width or height the default rectangle is returned.
LRect ImageRect(const GrayScaleImageRawData& raw)
{
    const int32_t w = raw.GetDataWidth(), h = raw.GetDataHeight();
    if (w <= 0 || h <= 0) return LRect();
    return LRect(0, 0, w - 1, h - 1);
}

LRect Moved(LRect r, int32_t dx, int32_t dy)
{
    // An empty rectangle is returned unmoved, so that the unions and intersections of the callers
    // still see it as empty.
    if (r.IsEmpty()) return r;
    r.Move(dx, dy);
    return r;
}

// Compares the full 16-bit components. A colour whose components differ in the low byte alone
// therefore counts as coloured, although the mix later uses just the high bytes.
bool IsGrey(const SV::Color& c)
{
    return c.GetRed() == c.GetGreen() && c.GetGreen() == c.GetBlue();
}

// The integer part of half the larger device-per-raw ratio of an output.
int32_t HalfZoom(const XOutput& output)
{
    const double z = std::max(output.GetDeviceWidthToRawRatio().ToDouble(),
                              output.GetDeviceHeightToRawRatio().ToDouble());
    // A zoom of 5 gives 2. Below 2 the result is 0, and SetupChannelOutput then leaves the device
    // rectangle as it is.
    return z > 0 ? int32_t(z / 2) : 0;
}

// Collects the activities (or levels) of one run of an area into a line.
class RowActivities : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    RowActivities(const ImageLineList& list, int32_t left, std::vector<double>& values,
                  std::vector<char>& valid)
        : ActivityCalcArea(list), m_left(left), m_values(values), m_valid(valid)
    {
    }
    void ProcessPixel(int32_t column, int32_t, double activity, int32_t) override
    {
        // The difference is taken in 64 bits, so a column far from the left edge cannot wrap into
        // the line. Columns that are not visited keep their flag at 0, which tells a missing value
        // from an activity of 0.
        const int64_t i = int64_t(column) - m_left;
        if (i < 0 || i >= int64_t(m_values.size())) return;
        m_values[size_t(i)] = activity;
        m_valid[size_t(i)] = 1;
    }

private:
    int32_t m_left;
    std::vector<double>& m_values;
    std::vector<char>& m_valid;
};

class RowLevels : public GrayScaleImageRawData::LevelCalcArea
{
public:
    RowLevels(const ImageLineList& list, int32_t left, std::vector<double>& values,
              std::vector<char>& valid)
        : LevelCalcArea(list), m_left(left), m_values(values), m_valid(valid)
    {
    }
    void ProcessPixel(int32_t column, int32_t, int32_t level) override
    {
        const int64_t i = int64_t(column) - m_left;
        if (i < 0 || i >= int64_t(m_values.size())) return;
        // Levels share the buffer type of the activities. The different scale does no harm in
        // CalcCorrelation, as a correlation does not depend on the scale of either series.
        m_values[size_t(i)] = double(level);
        m_valid[size_t(i)] = 1;
    }

private:
    int32_t m_left;
    std::vector<double>& m_values;
    std::vector<char>& m_valid;
};

// One row of a channel over the columns of the segment, the channel's pixel
// being the common point plus the offset; activities, or levels where the
// data has no activity table.
void ReadRow(const GrayScaleImageRawData& raw, const ImageLineSegment& segment,
             const LPoint& offset, std::vector<double>& values, std::vector<char>& valid)
{
    // The collectors set flags but do not clear them, so without this a column that is not visited
    // would keep the flag, and with it the value, of the row before.
    std::fill(valid.begin(), valid.end(), char(0));
    ImageLineList list;
    list.AddLine(segment);
    RowActivities activities(list, segment.GetXs(), values, valid);
    if (raw.ProcessCalcArea(activities, offset)) return;
    RowLevels levels(list, segment.GetXs(), values, valid);
    raw.ProcessCalcArea(levels, offset);
}

} // namespace

// ---------------------------------------------------------------- pixel tools

AddRGBColor::AddRGBColor(const int color[3], const int before[3], const int including[3])
{
    for (int k = 0; k < 3; ++k) {
        // Picture component k (blue, green, red) is colour component 2 - k.
        const int64_t c = std::clamp(color[2 - k], 0, 255);
        // At least 1, which keeps d from being a zero divisor.
        const int64_t p = std::max(before[2 - k], 1);
        const int64_t d = std::max(including[2 - k], 1);
        // With c = 0 and p = d the formula gives back the old value, so the component can be
        // skipped altogether.
        m_identity[k] = c == 0 && p == d;
        // Each product is split into quotient and remainder by d; the value
        // table carries 65536 - d in its low half, so that adding the two
        // entries carries into the quotient exactly when the remainders
        // reach d. Quotients are capped where the result clips anyway.
        m_weights[k][0] = int32_t(c);
        m_weights[k][1] = int32_t(p);
        m_weights[k][2] = int32_t(d);
        // From here on 65536 - d is no longer positive and the carry would fail, so Process and
        // ProcessRun turn to Divide. 258 channels of 255 reach d = 65790.
        if (d >= 65536) m_exact = false;
        for (int64_t x = 0; x < 256; ++x) {
            const int64_t a = x * p, b = x * c + d / 2;
            // Two quotients of at most 4095 and a carry make at most 8191, so the sum of two
            // entries stays within 32 bits.
            m_old[k][x] = uint32_t(std::min<int64_t>(a / d, 4095) << 16 | (a % d));
            // Example with p = c = 255 and d = 510: old 101 gives 25755, quotient 50 and remainder
            // 255; value 200 gives 51255, quotient 100 and remainder 255, stored as 255 + 65026 =
            // 65281. The low halves add up to 65536 and carry, so the result is 151, equal to
            // 77010 / 510.
            m_value[k][x] =
                uint32_t((std::min<int64_t>(b / d, 4095) << 16) + (b % d) + (65536 - d));
        }
    }
}

// Uses the same formula and rounding as the tables, with 64-bit products. It leaves m_current
// alone; the callers move it on.
void AddRGBColor::Divide(unsigned char* first, int32_t n, std::ptrdiff_t step,
                         const unsigned char* v) const
{
    // Sums beyond 16 bits (hundreds of channels): the remainders do not fit
    // the tables, so each component is divided.
    for (int k = 0; k < 3; ++k) {
        if (m_identity[k]) continue;
        const int64_t c = m_weights[k][0], p = m_weights[k][1], d = m_weights[k][2];
        unsigned char* px = first + k;
        for (int32_t i = 0; i < n; ++i, px += step)
            *px = uint8_t(std::min<int64_t>(255, (*px * p + v[i] * c + d / 2) / d));
    }
}

// Returns whether a further value is left, so the last pixel is still changed although false comes
// back. A call with no value left changes nothing.
bool AddRGBColor::Process(unsigned char* pixel)
{
    if (m_current >= m_end) return false;
    if (!m_exact) {
        Divide(pixel, 1, 3, m_current++);
        return m_current < m_end;
    }
    const unsigned v = *m_current++;
    for (int k = 0; k < 3; ++k) {
        if (m_identity[k]) continue;
        // The low halves have already carried into the quotient, so the shift drops nothing but
        // the remainder.
        const uint32_t q = (m_old[k][pixel[k]] + m_value[k][v]) >> 16;
        pixel[k] = uint8_t(q > 255 ? 255 : q);
    }
    return m_current < m_end;
}

namespace {

// One component of a pixel through its two tables.
inline void Mix(unsigned char& out, const uint32_t* to, const uint32_t* tv, unsigned v)
{
    const uint32_t q = (to[out] + tv[v]) >> 16;
    out = uint8_t(q > 255 ? 255 : q);
}

// The components that change (blue, green, red), pixel after pixel along a
// line of packed pixels.
template <bool B, bool G, bool R>
void MixLine(unsigned char* p, const unsigned char* v, int32_t n, const uint32_t (*to)[256],
             const uint32_t (*tv)[256])
{
    // The flags are template constants, so each instance can do without the tests for unchanged
    // components inside its loop.
    for (int32_t i = 0; i < n; ++i, p += 3) {
        const unsigned x = v[i];
        if (B) Mix(p[0], to[0], tv[0], x);
        if (G) Mix(p[1], to[1], tv[1], x);
        if (R) Mix(p[2], to[2], tv[2], x);
    }
}

} // namespace

int32_t AddRGBColor::ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step)
{
    // A run longer than the values left is cut; the return value tells how many pixels were
    // handled.
    const int32_t n = int32_t(std::min<int64_t>(count, m_end - m_current));
    if (n <= 0) return 0;
    const unsigned char* v = m_current;
    // Moved on before the branches, so that the division, the line and the column way all consume
    // the same n values; they read through v.
    m_current += n;
    if (!m_exact) {
        Divide(first, n, step, v);
        return n;
    }
    if (step == 3) {
        // A line: each pixel is read and written once.
        using Line = void (*)(unsigned char*, const unsigned char*, int32_t, const uint32_t(*)[256],
                              const uint32_t(*)[256]);
        static constexpr Line kLines[8] = {
            MixLine<false, false, false>, MixLine<true, false, false>, MixLine<false, true, false>,
            MixLine<true, true, false>,   MixLine<false, false, true>, MixLine<true, false, true>,
            MixLine<false, true, true>,   MixLine<true, true, true>,
        };
        // Bit 0 stands for blue, bit 1 for green and bit 2 for red, in the order of kLines. When
        // red alone changes the mask is 4, which picks MixLine<false, false, true>.
        const int mask =
            (m_identity[0] ? 0 : 1) | (m_identity[1] ? 0 : 2) | (m_identity[2] ? 0 : 4);
        kLines[mask](first, v, n, m_old, m_value);
        return n;
    }
    // A column: component by component.
    for (int k = 0; k < 3; ++k) {
        if (m_identity[k]) continue;
        unsigned char* p = first + k;
        for (int32_t i = 0; i < n; ++i, p += step)
            Mix(*p, m_old[k], m_value[k], v[i]);
    }
    return n;
}

// Scales the display values by the channel's grey: with grey 128, value 255 becomes 128 and value
// 100 becomes 12800 / 255 = 50.
SetMaxValue::SetMaxValue(int grey)
{
    const int g = std::clamp(grey, 0, 255);
    for (int v = 0; v < 256; ++v)
        m_table[v] = uint8_t(v * g / 255);
}

// Raises each component to the scaled value and leaves brighter ones alone, so the order of the
// grey channels among themselves does not matter. The return value tells, as in AddRGBColor,
// whether a further value is left.
bool SetMaxValue::Process(unsigned char* pixel)
{
    if (m_current >= m_end) return false;
    const unsigned char t = m_table[*m_current++];
    for (int k = 0; k < 3; ++k)
        pixel[k] = std::max(pixel[k], t);
    return m_current < m_end;
}

// Has the effect of Process on up to count pixels that lie step bytes apart, and returns how many
// were handled.
int32_t SetMaxValue::ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step)
{
    const int32_t n = int32_t(std::min<int64_t>(count, m_end - m_current));
    if (n <= 0) return 0;
    const unsigned char* v = m_current;
    unsigned char* p = first;
    for (int32_t i = 0; i < n; ++i, p += step) {
        const unsigned char t = m_table[v[i]];
        p[0] = std::max(p[0], t);
        p[1] = std::max(p[1], t);
        p[2] = std::max(p[2], t);
    }
    m_current += n;
    return n;
}

// The line loops run in the wider vector registers where the processor
// has them.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VEXA_LINE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VEXA_LINE_LOOP
#endif

namespace {

// Three lines of components (blue, green, red) into a line of 24-bit pixels.
VEXA_LINE_LOOP void PackLine(unsigned char* out, const float* a, int32_t w)
{
    // The accumulator holds w blue values, then w green, then w red ones. They need no cap here:
    // MixLine stops at 255 and the grey values come from a byte table.
    const float* b = a;
    const float* g = a + w;
    const float* r = a + 2 * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
        out[3 * x] = uint8_t(int32_t(b[x]));
        out[3 * x + 1] = uint8_t(int32_t(g[x]));
        out[3 * x + 2] = uint8_t(int32_t(r[x]));
    }
}

// Each component at least the grey channel's value.
VEXA_LINE_LOOP void MaxLine(float* a, const float* v, int32_t n)
{
    for (int32_t x = 0; x < n; ++x)
        a[x] = a[x] < v[x] ? v[x] : a[x];
}

} // namespace

// Takes the same weights as AddRGBColor for one component and returns false when the float way
// could differ from the integer division. Below 2^21 the numerator is held exactly, including its
// half, with bits to spare for the rounded reciprocal. With 32 channels of 255 in a component the
// test value is 2,084,881 and passes; with 33, where d = 8415, it is above 2,097,152 and the mix
// is refused.
bool FloatMix::Set(int color, int before, int including)
{
    const int64_t c = std::clamp(color, 0, 255);
    const int64_t p = std::max(before, 1);
    const int64_t d = std::max(including, 1);
    identity = c == 0 && p == d;
    if (255 * (p + c) + d / 2 + 1 >= (int64_t(1) << 21)) return false;
    m_p = float(p);
    m_c = float(c);
    // The integer d / 2 rounds as in AddRGBColor. The further 0.5 lifts the numerator off whole
    // multiples of d, so that the rounded reciprocal cannot push an exact quotient below its
    // integer: 77010 / 510 is computed as 77010.5 / 510, a little above 151, and is cut to 151.
    m_h = float(d / 2) + 0.5f;
    m_r = 1.0f / float(d);
    return true;
}

namespace {

VEXA_LINE_LOOP void MixLine(float* a, const unsigned char* v, int32_t n, float p, float c, float h,
                            float r)
{
    for (int32_t x = 0; x < n; ++x) {
        // The conversion cuts off the fraction: old 100 and value 200 with p = c = 255 and d = 510
        // give 76755.5 / 510 = 150.5, so 150, as the integer tables do.
        const int32_t q = int32_t((a[x] * p + float(v[x]) * c + h) * r);
        // A whole number goes back into the line, on which the exactness for the next channel
        // relies.
        a[x] = float(q < 255 ? q : 255);
    }
}

// The grey channel's values of its display values.
void GreyValues(float* v, const unsigned char* line, int32_t n, const unsigned char* table)
{
    for (int32_t x = 0; x < n; ++x)
        v[x] = float(table[line[x]]);
}

} // namespace

void FloatMix::Line(float* a, const unsigned char* v, int32_t n) const
{
    MixLine(a, v, n, m_p, m_c, m_h, m_r);
}

// ---------------------------------------------------------------- image

MultiGrayScaleImage::MultiGrayScaleImage()
{
    // The image is passed twice, as the view and as the source of the channels. The interface
    // holds a plain pointer to it and must not be used once the image is gone.
    m_interface = std::make_shared<MultiGrayScaleImageInterface>(*this, *this);
}

MultiGrayScaleImage::~MultiGrayScaleImage() = default;

SmartLoadableFromLibrary<ImageFileAccess>
MultiGrayScaleImage::GetChannelFileAccess(uint32_t index) const
{
    const Channel* ch = GetChannel(index);
    return ch ? ch->GetFileAccess() : SmartLoadableFromLibrary<ImageFileAccess>();
}

const ImageDisplayData& MultiGrayScaleImage::GetChannelDisplayData(uint32_t index) const
{
    if (const Channel* ch = GetChannel(index)) return ch->GetDisplayData();
    // Static, so that the reference returned for an unknown channel stays valid after the call.
    static const ImageDisplayData none;
    return none;
}

// The channel's output is derived anew from the view's on each call. Where SetupChannelOutput
// returns false, the stored output comes back unchanged; an index without parameters gives the
// view's own output.
XOutput& MultiGrayScaleImage::GetChannelOutput(uint32_t index)
{
    if (index >= m_channelParameters.GetCount()) return m_output;
    XOutput& out = m_channelParameters[index].GetOutput();
    SetupChannelOutput(index, m_output, out);
    return out;
}

void MultiGrayScaleImage::SetChannelOutput(uint32_t index, const XOutput& output)
{
    if (index < m_channelParameters.GetCount()) m_channelParameters[index].SetOutput(output);
}

// Derives a channel's output from one that works in common coordinates. Adding the data offset
// leads from a common point to a channel pixel, subtracting it leads back. If the channel is
// invalid or has no pixel in the source's raw area, false is returned and target is left
// untouched.
bool MultiGrayScaleImage::SetupChannelOutput(uint32_t index, const XOutput& source,
                                             XOutput& target) const
{
    const Channel* ch = GetChannel(index);
    if (!ch || !ch->isValid() || index >= m_channelParameters.GetCount()) return false;
    const LPoint off = m_channelParameters[index].GetDataOffset();
    const LRect image = ImageRect(*ch->GetImageRawData());
    // With offset 10 and a visible common range of 0 to 99, an image of 100 columns gives 10 to
    // 109 cut to 10 to 99.
    const LRect visible = Moved(source.GetRawDataRect(), off.X(), off.Y()).GetIntersection(image);
    if (visible.IsEmpty()) return false;
    const LRect full = Moved(source.GetFullDataRect(), off.X(), off.Y()).GetIntersection(image);
    // The source knows common coordinates only, so the cut area is moved back first: 10 to 99
    // becomes 0 to 89 again.
    SRect device = source.toDevice(Moved(visible, -off.X(), -off.Y()));
    const int32_t r = HalfZoom(source);
    // At zoom 4, r is 2 and a single device point x grows to x - 2 up to x + 1, which is four
    // points wide. The far sides take r - 1 because the edges are inclusive.
    if (r > 0)
        device = SRect(short(device.Left() - r), short(device.Top() - r),
                       short(device.Right() + r - 1), short(device.Bottom() + r - 1));
    target.SetFullAreas(full, full);
    target.SetRotOp(source.GetRotOp());
    target.SetPixelSize(source.GetPixelSize());
    target.SetupWorkArea(visible, device, 1, short(r));
    return true;
}

void MultiGrayScaleImage::SetChannelParameter(uint32_t index, const ChannelParameter& parameter)
{
    if (index >= m_channelParameters.GetCount()) return;
    // A reference to the stored parameters, so the comparisons have to come before the assignment.
    // Visibility, colour and offset are compared; a change in another field is stored without
    // setting a bit.
    ChannelParameter& now = m_channelParameters[index];
    uint32_t bits = 0;
    if (now.IsVisible() != parameter.IsVisible()) bits |= UPDATE_LAYOUT | UPDATE_PICTURE;
    if (!(now.GetColor() == parameter.GetColor())) bits |= UPDATE_PALETTE | UPDATE_PICTURE;
    if (now.GetDataOffset() != parameter.GetDataOffset()) bits |= UPDATE_PICTURE | UPDATE_PLACE;
    // Stored before UpdateChanges runs, as that reads the new colour, offset and visibility from
    // the collection.
    now = parameter;
    UpdateChanges(bits, int32_t(index));
}

void MultiGrayScaleImage::SetChannelDisplayData(uint32_t index, const ImageDisplayData& data)
{
    Channel* ch = GetChannel(index);
    if (!ch || index >= m_channelParameters.GetCount()) return;
    const unsigned long changed = ch->SetDisplayData(data);
    ChannelParameter& p = m_channelParameters[index];
    // The copy is read back from the channel, so that the parameters hold the settings in force
    // there rather than those asked for.
    p.SetDisplayData(ch->GetDisplayData());
    // The channel leaves its palette to the image, which builds it in the
    // channel's colour; a changed palette shows in the channel's own picture.
    if (changed & ImageDisplayData::CHANGE_PALETTE) {
        ch->SetPalette(m_commonParameter.IsGrayscaleDisplay()
                           ? ch->GetDisplayData().BuildPalette(true, kOverflow, kUnderflow)
                           : ch->GetDisplayData().BuildColorPalette(p.GetColor(), true, kOverflow,
                                                                    kUnderflow));
    }
    // The picture bit is enough here: area and tiles do not depend on the display settings, and
    // the palette was built above.
    if (changed & (ImageDisplayData::CHANGE_LOOKUP | ImageDisplayData::CHANGE_BITMAP |
                   ImageDisplayData::CHANGE_PALETTE))
        UpdateChanges(UPDATE_PICTURE, int32_t(index));
}

void MultiGrayScaleImage::SetCommonParameter(const CommonParameter& parameter)
{
    const CommonParameter& now = m_commonParameter;
    uint32_t bits = 0;
    if (now.IsGrayscaleDisplay() != parameter.IsGrayscaleDisplay() ||
        now.IsInvertedDisplay() != parameter.IsInvertedDisplay())
        bits |= UPDATE_PALETTE | UPDATE_PICTURE;
    if (now.GetViewMode() != parameter.GetViewMode()) bits |= UPDATE_LAYOUT | UPDATE_PICTURE;
    const ResUnit& a = now.GetDistanceUnit();
    const ResUnit& b = parameter.GetDistanceUnit();
    if (a.GetUnit() != b.GetUnit() || a.GetWidth() != b.GetWidth() ||
        a.GetHeight() != b.GetHeight())
        bits |= UPDATE_UNIT;
    m_commonParameter = parameter;
    // The value -1 stands for all channels, so a switch between grey and colour display rebuilds
    // each palette.
    UpdateChanges(bits, -1);
}

// Bits can be combined in one call. The steps run in a fixed order, with the picture invalidated
// last, after the areas, palettes and tiles have their new state. The channel number matters for
// the palette step alone, where a negative one means all channels.
bool MultiGrayScaleImage::UpdateChanges(uint32_t bits, int32_t channel)
{
    // A moved channel changes the common area too: without it the view
    // would keep the old scroll range and cut off the moved channel.
    if (bits & (UPDATE_AREA | UPDATE_PLACE)) {
        LRect all;
        for (const ChannelParameter& p : m_channelParameters) {
            const LPoint off = p.GetDataOffset();
            // Moves each channel's rectangle back into common coordinates: 100 columns with offset
            // -20 cover 20 to 119. Hidden channels count as well, so the area does not jump when
            // visibility changes.
            all.Union(Moved(p.GetDataRect(), -off.X(), -off.Y()));
        }
        m_commonParameter.SetDataRect(all);
        // Read before SetFullAreas changes the output, so that the scroller can be placed on the
        // former centre. An empty rectangle has no centre, and its corner is used.
        const LRect before = m_output.GetRawDataRect();
        const LPoint centre = before.IsEmpty() ? before.TopLeft() : before.Center();
        LRect scroll = all;
        if (!all.IsEmpty()) {
            // The scroll area gets a margin of a tenth of the longer side all round: 100 pixels
            // for a picture of 1000 x 500.
            const int32_t m = std::max(all.GetWidth() / 10, all.GetHeight() / 10);
            scroll = LRect(all.Left() - m, all.Top() - m, all.Right() + m, all.Bottom() + m);
        }
        m_output.SetFullAreas(all, scroll);
        m_output.SetPixelSize(m_commonParameter.GetDistanceUnit().GetWidth());
        if (m_interface) m_interface->resizeScroller(centre, LRect());
    }
    if (bits & UPDATE_UNIT) m_viewResolution = m_commonParameter.GetDistanceUnit();
    if (bits & UPDATE_PALETTE) {
        const uint32_t count = GetChannelCount();
        const bool all = channel < 0;
        // For a single channel the loop starts there and is left by the break at its end after one
        // pass.
        for (uint32_t i = all ? 0 : uint32_t(channel); i < count; ++i) {
            if (i >= m_channelParameters.GetCount()) break;
            Channel* ch = GetChannel(i);
            ChannelParameter& p = m_channelParameters[i];
            ImageDisplayData d = ch->GetDisplayData();
            const bool inverted = p.IsInvertedDisplay();
            d.SetPaletteInverted(inverted);
            // The palette index follows the photometric value only in a run over all channels. A
            // call for one channel, as from LoadChannel, keeps the index that its display settings
            // bring.
            if (all && ch->GetImageRawData()) {
                switch (ch->GetImageRawData()->GetPhotometric()) {
                case 1:
                case 2:
                    d.SetPaletteIndex(inverted ? 1 : 0);
                    break;
                case 0:
                case 3:
                    d.SetPaletteIndex(inverted ? 0 : 1);
                    break;
                default:
                    break;
                }
            }
            // The settings go to the channel first and are read back, since the palettes below are
            // built from what the channel then holds.
            ch->SetDisplayData(d);
            p.SetDisplayData(ch->GetDisplayData());
            ch->SetColor(p.GetColor());
            ch->SetPalette(m_commonParameter.IsGrayscaleDisplay()
                               ? ch->GetDisplayData().BuildPalette(true, kOverflow, kUnderflow)
                               : ch->GetDisplayData().BuildColorPalette(p.GetColor(), true,
                                                                        kOverflow, kUnderflow));
            if (!all) break;
        }
    }
    if (bits & UPDATE_LAYOUT) {
        int32_t n = 0;
        // Hidden channels take no tile.
        for (const ChannelParameter& p : m_channelParameters)
            if (p.IsVisible()) ++n;
        int32_t rows = 1, columns = 1;
        if (n >= 2) {
            // The loops correct a square root that was rounded across an integer, so rows is the
            // largest number whose square is not above n. Five channels give 2 rows and (5 + 1) /
            // 2 = 3 columns, seven give 2 rows and 4 columns.
            rows = int32_t(std::sqrt(double(n)));
            while ((rows + 1) * (rows + 1) <= n)
                ++rows;
            while (rows * rows > n)
                --rows;
            columns = (n + rows - 1) / rows;
        }
        const short mode = m_commonParameter.GetViewMode();
        // Mode 1 puts the longer side upright and mode 2 lays it flat: five channels make 3 rows
        // of 2 or 2 rows of 3. Other modes use a single tile, as the overlaid picture of mode 0
        // needs.
        if (mode == 1) {
            if (rows < columns) std::swap(rows, columns);
        } else if (mode == 2) {
            if (columns < rows) std::swap(rows, columns);
        } else {
            rows = columns = 1;
        }
        SetTile(SSize(short(columns), short(rows)));
    }
    if (bits & UPDATE_PICTURE) {
        if (MultiGrayScaleImageInterface* i = getOutputInterface()) i->InvalidateDIB();
    }
    return true;
}

// Needs a channel with raw data, as the pointer is not tested here; both loaders call it right
// after LoadRawData has succeeded.
void MultiGrayScaleImage::TakeRawData(const Channel& channel, ChannelParameter& copy)
{
    const std::shared_ptr<GrayScaleImageRawData> raw = channel.GetImageRawData();
    copy.SetDataRect(ImageRect(*raw));
    copy.SetActivityUnit(raw->GetActivityUnit());
    copy.SetMaxActivity(raw->GetActivityLookUp().GetMaxValue());
    copy.SetActivityDigits(short(raw->GetActivityDigits(0)));
}

// The first channel speaks for the whole image. Its copy must have gone through TakeRawData
// before, since unit, digits and maximum are taken from there.
void MultiGrayScaleImage::TakeCommonFromFirst(const ChannelParameter& copy,
                                              const ImageFileAccess& access)
{
    m_commonParameter.SetActivityUnit(copy.GetActivityUnit());
    m_commonParameter.SetActivityDigits(copy.GetActivityDigits());
    m_commonParameter.SetMaxActivity(copy.GetMaxActivity());
    m_commonParameter.SetPixelSize(access.GetFormatInfo().GetPixelSize());
}

// Appends one channel at index n. Neither the collections nor the common parameters are touched
// before the last check has passed, so an error return leaves the image as it was.
XERROR MultiGrayScaleImage::LoadChannel(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                        const ChannelParameter& parameter, bool keep)
{
    std::shared_ptr<Channel> ch(new (std::nothrow) Channel);
    if (!ch) return XERR_MEMORY;
    const XERROR e = ch->LoadRawData(access);
    if (e != XERR_NONE) return e;
    ch->SetFormatResolution();
    ch->SetAutoContrast(1);
    ChannelParameter copy = parameter;
    TakeRawData(*ch, copy);
    const uint32_t n = GetChannelCount();
    const ImageFormatInfo& header = access->GetFormatInfo();
    // Parameters read from a file must hold an entry for the new channel;
    // without one the channel is added as a new one.
    const bool existing = keep && n < m_channelParameters.GetCount();
    if (!existing) {
        ch->SetFormatDisplay();
        copy.SetDisplayData(ch->GetDisplayData());
        // The position is negated because a common point is the channel pixel minus the offset: an
        // image at position 30 gets offset -30, and its column 0 lies at 30.
        copy.SetDataOffset(LPoint(-header.GetXPosition(), -header.GetYPosition()));
        if (n == 0) {
            m_commonParameter.SetDataSetFileName(SV::String());
            m_commonParameter.SetDataSetFileFormat(SV::String());
            m_commonParameter.SetRotOp(header.GetRotOp());
            m_commonParameter.SetDataRect(ch->GetImageRawData()->GetDataRect());
            TakeCommonFromFirst(copy, *access);
            m_commonParameter.SetDistanceUnitType(ch->GetDisplayData().GetDistanceUnit());
            m_viewResolution = m_commonParameter.GetDistanceUnit();
            m_output.SetRotOp(m_commonParameter.GetRotOp());
        }
        // A newly added channel becomes the current one; one that fills an existing entry leaves
        // the current channel alone.
        m_commonParameter.SetCurrentChannel(n);
    } else {
        ImageDisplayData d = copy.GetDisplayData();
        if (!d.HasActiveTransferFunction()) return XERR_BADDATA;
        // The gamma that was read is put in force only where the active transfer function has one.
        if (d.GetActiveTransferFunction().HasGamma()) d.SetGamma(d.GetLoadedGamma());
        copy.SetDisplayData(d);
        if (n == 0) {
            TakeCommonFromFirst(copy, *access);
            m_viewResolution = m_commonParameter.GetDistanceUnit();
            m_output.SetRotOp(m_commonParameter.GetRotOp());
        }
    }
    ch->BuildTransferLookUp();
    ch->SetDisplayData(copy.GetDisplayData());
    // Read back, so that the stored parameters agree with what the channel took over.
    copy.SetDisplayData(ch->GetDisplayData());
    if (existing)
        m_channelParameters[n] = copy;
    else
        m_channelParameters.AddChannel(copy);
    m_channels.AddChannel(ch);
    // Called after both collections hold the channel, because the palette step reads channel and
    // parameters at index n and the area step runs over the stored rectangles.
    UpdateChanges(UPDATE_AREA | UPDATE_LAYOUT | UPDATE_PALETTE, int32_t(n));
    return XERR_NONE;
}

// Replaces the image's channels by those that the parameters list, each read from the image file
// index of its entry. With keep the display settings and offsets of the entries are used,
// otherwise they come from the file's headers. An unusable access returns before anything has
// changed.
XERROR MultiGrayScaleImage::LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                                      const ChannelParameterCollection& parameters, bool keep)
{
    if (!access || !access->IsValid()) return XERR_BADFORMAT;
    m_commonAccess = access;
    m_commonParameter.SetDataSetFileName(access->GetFileName());
    m_commonParameter.SetDataSetFileFormat(access->GetFormatDescription().GetName());
    const ImageFormatInfo& header = access->GetFormatInfo();
    if (!keep) m_commonParameter.SetRotOp(header.GetRotOp());
    const int32_t w = header.GetWidth(), h = header.GetHeight();
    // Provisional values from the common header; the first channel that loads replaces the
    // rectangle and the pixel size.
    m_commonParameter.SetDataRect(w > 0 && h > 0 ? LRect(0, 0, w - 1, h - 1) : LRect());
    m_commonParameter.SetPixelSize(header.GetPixelSize());
    m_viewResolution = m_commonParameter.GetDistanceUnit();

    m_channels.RemoveAll();
    // The loop below reads the entries after this, so parameters must not be the image's own
    // collection.
    m_channelParameters.RemoveAll();
    XERROR result = XERR_NONE;
    for (const ChannelParameter& e : parameters) {
        SmartLoadableFromLibrary<ImageFileAccess> image(
            access->GetImageFileAccess(e.GetImageFileIndex()));
        std::shared_ptr<Channel> ch(new (std::nothrow) Channel);
        if (!ch) {
            result = XERR_MEMORY;
            break;
        }
        const XERROR err = image ? ch->LoadRawData(image) : XERR_BADFORMAT;
        if (err != XERR_NONE) {
            result = err;
            break;
        }
        ch->SetFormatResolution();
        ch->SetAutoContrast(1);
        ChannelParameter copy = e;
        TakeRawData(*ch, copy);
        const ImageFormatInfo& own = image->GetFormatInfo();
        if (keep) {
            ImageDisplayData d = copy.GetDisplayData();
            if (!d.HasActiveTransferFunction()) {
                result = XERR_BADDATA;
                // Leaving the loop adds the failing channel to neither collection; those before it
                // stay loaded.
                break;
            }
            if (d.GetActiveTransferFunction().HasGamma()) d.SetGamma(d.GetLoadedGamma());
            copy.SetDisplayData(d);
        } else {
            ch->SetFormatDisplay();
            copy.SetDisplayData(ch->GetDisplayData());
            copy.SetDataOffset(LPoint(-own.GetXPosition(), -own.GetYPosition()));
        }
        // The channel is appended at the end of the pass, so the count is still 0 for the first
        // one, which sets the common values.
        if (m_channels.GetCount() == 0) {
            m_commonParameter.SetRotOp(own.GetRotOp());
            m_commonParameter.SetDataRect(ImageRect(*ch->GetImageRawData()));
            TakeCommonFromFirst(copy, *image);
            m_commonParameter.SetDistanceUnitType(ch->GetDisplayData().GetDistanceUnit());
            m_viewResolution = m_commonParameter.GetDistanceUnit();
        }
        ch->BuildTransferLookUp();
        ch->SetDisplayData(copy.GetDisplayData());
        copy.SetDisplayData(ch->GetDisplayData());
        // Both collections grow together, so one index names a channel and its parameters
        // throughout.
        m_channelParameters.AddChannel(copy);
        m_channels.AddChannel(ch);
    }
    m_output.SetRotOp(m_commonParameter.GetRotOp());
    // The view follows the channels loaded so far, also after a failure.
    UpdateChanges(UPDATE_AREA | UPDATE_LAYOUT | UPDATE_PALETTE, -1);
    return result;
}

// With a common access the properties come from the image file that the channel's parameters name;
// otherwise they come from the channel's own file. An index without parameters adds nothing.
void MultiGrayScaleImage::AddChannelProperties(uint32_t index, PropertyList& list,
                                               ImageFileAccess::PROPERTY kind) const
{
    if (index >= m_channelParameters.GetCount()) return;
    const ChannelParameter& p = m_channelParameters[index];
    if (m_commonAccess) {
        if (const ImageFileAccess* image = static_cast<const ImageFileAccess*>(m_commonAccess.get())
                                               ->GetImageFileAccess(p.GetImageFileIndex()))
            image->AddProperties(list, kind);
    } else if (const Channel* ch = GetChannel(index)) {
        if (ch->GetFileAccess()) ch->GetFileAccess()->AddProperties(list, kind);
    }
    // These three are taken from the channel's parameters, so the summary has them even when no
    // file could be asked.
    if (kind == ImageFileAccess::PROPERTY_SUMMARY) {
        list.AddProperty("Excitation", SV::String(int(p.GetExcitation())) + "nm", 0,
                         PropertyList::ADD_APPEND);
        list.AddProperty("Emission", p.GetEmission(), 0, PropertyList::ADD_APPEND);
        list.AddProperty("Color", ColorName(p.GetColor()), 0, PropertyList::ADD_APPEND);
    }
}

// Estimates the linear correlation of two channels from randomly chosen rows of the area they
// share, with b shifted by the trial amount and nothing stored in its parameters. The result lies
// between -1 and 1. It is 1 as well where nothing can be computed: an invalid channel, no common
// area, no pair of values or a constant series.
double MultiGrayScaleImage::CalcCorrelation(uint32_t a, uint32_t b, int32_t dx, int32_t dy) const
{
    const Channel* ca = GetChannel(a);
    const Channel* cb = GetChannel(b);
    if (!ca || !cb || !ca->isValid() || !cb->isValid() || a >= m_channelParameters.GetCount() ||
        b >= m_channelParameters.GetCount())
        return 1.0;
    const ChannelParameter& pa = m_channelParameters[a];
    const ChannelParameter& pb = m_channelParameters[b];
    const LPoint oa = pa.GetDataOffset();
    // Channel b as if its offset were moved by (dx, dy).
    const LPoint ob(pb.GetDataOffset().X() + dx, pb.GetDataOffset().Y() + dy);
    const LRect area = m_commonParameter.GetDataRect()
                           .GetIntersection(Moved(pa.GetDataRect(), -oa.X(), -oa.Y()))
                           .GetIntersection(Moved(pb.GetDataRect(), -ob.X(), -ob.Y()));
    if (area.IsEmpty()) return 1.0;
    const int32_t height = area.GetHeight(), width = area.GetWidth();
    // One row in 50, but at least 5, and one more: a height of 1000 gives 21 rows and a height of
    // 100 gives 6. A row may be drawn more than once.
    const int32_t rows = std::max<int32_t>(5, height / 50) + 1;

    const size_t cols = static_cast<size_t>(width);
    std::vector<double> va(cols), vb(cols);
    std::vector<char> fa(cols), fb(cols);
    std::vector<double> xs, ys;
    xs.reserve(size_t(rows) * size_t(width));
    ys.reserve(size_t(rows) * size_t(width));
    for (int32_t k = 0; k < rows; ++k) {
        // xorshift32: repeatable from the seed.
        uint32_t& s = m_randomState;
        // The state lives on in the image, so the next call draws other rows. It must not be 0, as
        // these shifts would keep it at 0 and choose the top row each time.
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        const int32_t y = area.Top() + int32_t(s % uint32_t(height));
        const ImageLineSegment row(y, area.Left(), area.Right());
        ReadRow(*ca->GetImageRawData(), row, oa, va, fa);
        ReadRow(*cb->GetImageRawData(), row, ob, vb, fb);
        for (int32_t i = 0; i < width; ++i) {
            // A column counts only if both channels have a value there, which keeps xs and ys
            // paired.
            if (!fa[size_t(i)] || !fb[size_t(i)]) continue;
            xs.push_back(va[size_t(i)]);
            ys.push_back(vb[size_t(i)]);
        }
    }
    const size_t n = xs.size();
    if (n == 0) return 1.0;
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= double(n);
    my /= double(n);
    // Sums of deviations from the means: a constant series gives exactly 0.
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double u = xs[i] - mx, v = ys[i] - my;
        sxy += u * v;
        sxx += u * u;
        syy += v * v;
    }
    const double root = std::sqrt(sxx * syy);
    // Written as a negation so that a NaN is caught here along with the zero of a constant series.
    if (!(root > 0)) return 1.0;
    // Rounding can carry the quotient slightly past 1, hence the clamp.
    return std::clamp(sxy / root, -1.0, 1.0);
}

// The area is given in common coordinates and the channel's offset leads to its pixels. An unknown
// index or a channel without raw data gives false, and the area is then not processed.
bool MultiGrayScaleImage::ProcessCalcArea(uint32_t index,
                                          GrayScaleImageRawData::ActivityCalcArea& area) const
{
    const Channel* ch = GetChannel(index);
    if (!ch || !ch->GetImageRawData() || index >= m_channelParameters.GetCount()) return false;
    return ch->GetImageRawData()->ProcessCalcArea(area, m_channelParameters[index].GetDataOffset());
}

bool MultiGrayScaleImage::ProcessCalcArea(uint32_t index,
                                          GrayScaleImageRawData::LevelCalcArea& area) const
{
    const Channel* ch = GetChannel(index);
    if (!ch || !ch->GetImageRawData() || index >= m_channelParameters.GetCount()) return false;
    return ch->GetImageRawData()->ProcessCalcArea(area, m_channelParameters[index].GetDataOffset());
}

// Null if the interface is of another type, which UpdateChanges tests before it invalidates the
// picture.
MultiGrayScaleImageInterface* MultiGrayScaleImage::getOutputInterface() const
{
    return dynamic_cast<MultiGrayScaleImageInterface*>(m_interface.get());
}

// ---------------------------------------------------------------- output interface

MultiGrayScaleImageInterface::MultiGrayScaleImageInterface(OutputView& view,
                                                           MultiGrayScaleImage& image)
    : MultiDIBViewInterface(view), m_image(&image)
{
}

MultiGrayScaleImageInterface::~MultiGrayScaleImageInterface() = default;

XOutput& MultiGrayScaleImageInterface::GetChannelOutput(int32_t channel)
{
    // A negative number stands for the combined picture, which uses the view's own output.
    if (channel < 0) return *m_output;
    return m_image->GetChannelOutput(uint32_t(channel));
}

void MultiGrayScaleImageInterface::RebuildDIB()
{
    // The former state is put back at the end, so a rebuild inside another busy section does not
    // end that section early.
    const bool was = m_busy;
    m_busy = true;
    m_dibs.Clear();
    if (m_image->GetCommonParameter().GetViewMode() == 0) {
        m_dibs.AddOverlaidDIB(SmartDIB(BuildOverlaidDIB(m_output->GetDeviceDataRect())));
    } else {
        bool any = false;
        const uint32_t n = m_image->GetChannelCount();
        for (uint32_t i = 0; i < n; ++i) {
            const MultiGrayScaleImage::Channel* ch = m_image->GetChannel(i);
            if (!ch || !ch->isValid() || !m_image->GetChannelParameter(i).IsVisible()) {
                // A channel that is not shown gets an empty entry, so that the position in the
                // list stays the channel number.
                m_dibs.AddDIB(SmartDIB());
                continue;
            }
            any = true;
            XOutput& out = GetChannelOutput(int32_t(i));
            m_dibs.AddDIB(SmartDIB(BuildChannelDIB(int32_t(i), out.GetDeviceDataRect())));
        }
        // With no channel to show, the overlaid picture is made without one and is plain black
        // before any inversion.
        if (!any) m_dibs.AddOverlaidDIB(SmartDIB(BuildOverlaidDIB(m_output->GetDeviceDataRect())));
    }
    m_busy = was;
}

// Refreshes the outputs stored in the channel parameters from the view's and composes through
// them. A channel that does not meet the view keeps a null pointer, which Compose takes as not
// being part of the picture.
PackedDIB* MultiGrayScaleImageInterface::BuildOverlaidDIB(const SRect& deviceRect)
{
    const uint32_t n = m_image->GetChannelCount();
    std::vector<const XOutput*> outputs(n, nullptr);
    for (uint32_t i = 0; i < n && i < m_image->GetChannelParameterCollection().GetCount(); ++i) {
        XOutput& out = m_image->GetChannelParameterCollection()[i].GetOutput();
        if (m_image->SetupChannelOutput(i, *m_output, out)) outputs[i] = &out;
    }
    // Bands of a scroll are made once; the whole picture is made again.
    MultiComposeKept* kept = nullptr;
    // Each channel has one kept entry, so a band passed through it would push out the values of
    // the whole picture.
    if (deviceRect == m_output->GetDeviceDataRect()) {
        if (!m_kept) m_kept.reset(new (std::nothrow) MultiComposeKept);
        // Stays null when memory is short; the picture is then made from fresh rows.
        kept = m_kept.get();
        if (kept) kept->Trim(n);
    }
    return Compose(outputs, deviceRect, kept);
}

// Composes for another output than the view's, such as the view map. It works on copies, so the
// outputs stored with the channels are left alone, and it keeps no values.
PackedDIB* MultiGrayScaleImageInterface::BuildOverlaidDIB(const XOutput& output,
                                                          const SRect& deviceRect)
{
    const uint32_t n = m_image->GetChannelCount();
    std::vector<XOutput> copies;
    // The pointers in outputs refer to elements of copies. The loop adds at most n, so the
    // reserved vector does not reallocate and they stay valid.
    copies.reserve(n);
    std::vector<const XOutput*> outputs(n, nullptr);
    for (uint32_t i = 0; i < n && i < m_image->GetChannelParameterCollection().GetCount(); ++i) {
        copies.push_back(m_image->GetChannelParameter(i).GetOutput());
        if (m_image->SetupChannelOutput(i, output, copies.back())) outputs[i] = &copies.back();
    }
    return Compose(outputs, deviceRect, nullptr);
}

// Returns a new picture that belongs to the caller, or null for an empty rectangle or when the
// bitmap cannot be made.
PackedDIB* MultiGrayScaleImageInterface::Compose(const std::vector<const XOutput*>& outputs,
                                                 const SRect& deviceRect, MultiComposeKept* kept)
{
    if (deviceRect.IsEmpty() || deviceRect.GetWidth() <= 0 || deviceRect.GetHeight() <= 0)
        return nullptr;
    PackedDIB* dib = new (std::nothrow)
        PackedDIB(SSize(deviceRect.GetWidth(), deviceRect.GetHeight()), PackedDIB::DIB_RGB24);
    if (!dib) return nullptr;
    if (!dib->isValid()) {
        delete dib;
        return nullptr;
    }
    const MultiGrayScaleImage::ChannelParameterCollection& params =
        m_image->GetChannelParameterCollection();
    const size_t n = std::min<size_t>(outputs.size(), params.GetCount());
    std::vector<char> part(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const MultiGrayScaleImage::Channel* ch = m_image->GetChannel(uint32_t(i));
        part[i] = ch && ch->isValid() && params[i].IsVisible() && outputs[i];
    }
    // The colour sums of the coloured channels before 'end'. Channels whose
    // colour has two equal components tie those sums together, so that the
    // mix keeps their hue.
    auto sums = [&](size_t end, int out[3]) {
        int s[3] = {0, 0, 0};
        bool rg = false, gb = false, rb = false;
        for (size_t j = 0; j < end; ++j) {
            if (!part[j]) continue;
            const SV::Color& c = params[j].GetColor();
            if (IsGrey(c)) continue;
            const int full[3] = {c.GetRed(), c.GetGreen(), c.GetBlue()};
            // The mix works with 8 bits, so a component below 256 has no weight; the tests for 256
            // leave it out of the sums and the ties.
            const int b8[3] = {full[0] >> 8, full[1] >> 8, full[2] >> 8};
            for (int k = 0; k < 3; ++k)
                if (full[k] >= 256) s[k] += b8[k];
            if (b8[0] == b8[1] && full[0] >= 256) rg = true;
            if (b8[1] == b8[2] && full[1] >= 256) gb = true;
            if (b8[0] == b8[2] && full[2] >= 256) rb = true;
        }
        // Red followed by yellow shows the need: the sums are 510, 255, 0, and without the tie
        // yellow would be divided by different numbers in red and green. Tied to 510 both, a full
        // yellow value over black gives 65280 / 510 = 128 in each.
        auto tie = [&](int x, int y) { s[x] = s[y] = std::max(s[x], s[y]); };
        // The first ties run again at the end so that the maximum gets through a chain. With 10,
        // 20, 30 and ties rg and gb the steps give 20, 20, 30, then 20, 30, 30, then 30, 30, 30.
        if (rg) tie(0, 1);
        if (rb) tie(0, 2);
        if (gb) tie(1, 2);
        if (rb) tie(0, 2);
        if (rg) tie(0, 1);
        for (int k = 0; k < 3; ++k)
            out[k] = s[k] == 0 ? 1 : s[k];
    };
    // The mixes in the order they apply: the coloured channels, then the
    // grey ones.
    std::vector<ChannelMix> mixes;
    // Grey channels raise the result to a minimum. A coloured mix after them would scale that
    // minimum down again, so they come last.
    for (int grey = 0; grey < 2; ++grey) {
        for (size_t i = 0; i < n; ++i) {
            if (!part[i]) continue;
            const SV::Color& c = params[i].GetColor();
            if (IsGrey(c) != (grey == 1)) continue;
            ChannelMix m;
            m.channel = i;
            m.grey = grey == 1;
            if (m.grey) {
                m.color[0] = c.GetRed() >> 8;
            } else {
                m.color[0] = c.GetRed() >> 8;
                m.color[1] = c.GetGreen() >> 8;
                m.color[2] = c.GetBlue() >> 8;
                // The weights fit this channel's place in the order: before covers the coloured
                // channels with a lower index, and including adds the channel itself.
                sums(i, m.before);
                sums(i + 1, m.including);
            }
            mixes.push_back(m);
        }
    }
    // ComposeRows declines before it writes a line, so the pixel tools start on the new bitmap.
    // They are built from the same weights and applied in the same order.
    if (!ComposeRows(*dib, deviceRect, outputs, mixes, kept)) {
        for (const ChannelMix& m : mixes) {
            const MultiGrayScaleImage::Channel* ch = m_image->GetChannel(uint32_t(m.channel));
            if (m.grey) {
                SetMaxValue tool(m.color[0]);
                ch->AddToDIB(dib, deviceRect, *outputs[m.channel], tool);
            } else {
                AddRGBColor tool(m.color, m.before, m.including);
                ch->AddToDIB(dib, deviceRect, *outputs[m.channel], tool);
            }
        }
    }
    // Inverts the finished mix; inverting single channels would alter how they add up.
    if (m_image->GetCommonParameter().IsInvertedDisplay()) dib->Invert();
    return dib;
}

// Mixes the whole picture line by line from the channels' rows. It returns false, with the bitmap
// untouched, when a channel cannot give rows or a weight is too large for FloatMix; both are
// settled in the first loop.
bool MultiGrayScaleImageInterface::ComposeRows(PackedDIB& dib, const SRect& deviceRect,
                                               const std::vector<const XOutput*>& outputs,
                                               const std::vector<ChannelMix>& mixes,
                                               MultiComposeKept* kept)
{
    struct Row
    {
        std::unique_ptr<GrayScaleImageRawData::RowStretch> rows; // null: not met
        SRect target;
        FloatMix mix[3];
        unsigned char grey[256];
    };
    std::vector<Row> rows(mixes.size());
    for (size_t j = 0; j < mixes.size(); ++j) {
        const ChannelMix& m = mixes[j];
        Row& r = rows[j];
        const MultiGrayScaleImage::Channel* ch = m_image->GetChannel(uint32_t(m.channel));
        // True without rows means that the channel has a part in the picture but cannot give it
        // row by row. False without rows leaves the pointer null, and the channel is skipped on
        // each line.
        if (ch->MakeRowStretch(deviceRect, *outputs[m.channel], r.target, r.rows) && !r.rows)
            return false;
        if (kept && r.rows)
            r.rows = kept->Rows(m.channel, *ch, *outputs[m.channel], deviceRect, r.target,
                                std::move(r.rows));
        if (m.grey) {
            const int g = std::clamp(m.color[0], 0, 255);
            // The same scaling as in SetMaxValue, so both ways give equal grey values.
            for (int v = 0; v < 256; ++v)
                r.grey[v] = uint8_t(v * g / 255);
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Picture component k (blue, green, red) is colour component 2 - k.
            if (!r.mix[k].Set(m.color[2 - k], m.before[2 - k], m.including[2 - k])) return false;
        }
    }
    const int32_t w = dib.Width(), h = dib.Height();
    // The picture is made in bands of lines: each channel's rows of a band
    // are looked up together, which keeps much of its look-up table in the
    // first-level cache; then the band's lines are mixed one by one.
    constexpr int32_t kBand = 16;
    const size_t lineBytes = size_t(w);
    // One line for each channel and band row, slot j * 16 + row: three channels at width 1000 take
    // 48 lines, or 48,000 bytes.
    std::vector<unsigned char> band(mixes.size() * size_t(kBand) * lineBytes);
    std::vector<char> have(mixes.size() * size_t(kBand));
    // The line's components (blue, green, red) and one channel's values.
    std::vector<float> acc(3 * size_t(w));
    std::vector<float> values(static_cast<size_t>(w));
    float* const a = acc.data();
    float* const v = values.data();
    for (int32_t y0 = 0; y0 < h; y0 += kBand) {
        const int32_t y1 = std::min(h, y0 + kBand);
        for (size_t j = 0; j < mixes.size(); ++j) {
            Row& r = rows[j];
            for (int32_t y = y0; y < y1; ++y) {
                const size_t slot = j * size_t(kBand) + size_t(y - y0);
                // Rows count from the top of the channel's target. A line outside it, or one that
                // Row could not give, gets 0, so the bytes an earlier band left in the slot are
                // not mixed in.
                have[slot] = r.rows && y >= r.target.Top() && y <= r.target.Bottom() &&
                             r.rows->Row(y - r.target.Top(), band.data() + slot * lineBytes);
            }
        }
        for (int32_t y = y0; y < y1; ++y) {
            // Each line starts from black, as the first mix reads the old value too.
            std::fill(acc.begin(), acc.end(), 0.0f);
            // The order of mixes must be kept, because the weights of each channel assume that
            // those before it are already in the line.
            for (size_t j = 0; j < mixes.size(); ++j) {
                const size_t slot = j * size_t(kBand) + size_t(y - y0);
                if (!have[slot]) continue;
                const Row& r = rows[j];
                const unsigned char* line = band.data() + slot * lineBytes;
                // The channel covers count pixels from x0. The helpers below check no bounds, so
                // the target has to lie within the picture.
                const int32_t x0 = r.target.Left(), count = r.target.GetWidth();
                if (mixes[j].grey) {
                    GreyValues(v, line, count, r.grey);
                    for (int k = 0; k < 3; ++k)
                        MaxLine(a + size_t(k) * size_t(w) + x0, v, count);
                    continue;
                }
                for (int k = 0; k < 3; ++k)
                    if (!r.mix[k].identity)
                        r.mix[k].Line(a + size_t(k) * size_t(w) + x0, line, count);
            }
            // Writes the full width, so pixels that no channel covers turn black and the bitmap
            // needs no clearing beforehand.
            PackLine(dib.getLine(y), a, w);
        }
    }
    return true;
}

// Gives one channel's own picture, through the output stored with its parameters, which is
// refreshed from the view's first. Null comes back for a negative or unknown number, an invalid
// channel or one outside the view.
PackedDIB* MultiGrayScaleImageInterface::BuildChannelDIB(int32_t channel, const SRect& deviceRect)
{
    if (channel < 0) return nullptr;
    const MultiGrayScaleImage::Channel* ch = m_image->GetChannel(uint32_t(channel));
    if (!ch || !ch->isValid() ||
        uint32_t(channel) >= m_image->GetChannelParameterCollection().GetCount())
        return nullptr;
    XOutput& out = m_image->GetChannelParameterCollection()[uint32_t(channel)].GetOutput();
    if (!m_image->SetupChannelOutput(uint32_t(channel), *m_output, out)) return nullptr;
    return ch->BuildDIB(deviceRect, out, m_view->GetZoomScale());
}

PackedDIB* MultiGrayScaleImageInterface::BuildChannelDIB(int32_t channel, const XOutput& output,
                                                         const SRect& deviceRect)
{
    if (channel < 0) return nullptr;
    const MultiGrayScaleImage::Channel* ch = m_image->GetChannel(uint32_t(channel));
    if (!ch || !ch->isValid() ||
        uint32_t(channel) >= m_image->GetChannelParameterCollection().GetCount())
        return nullptr;
    // A copy, so that drawing for another output does not disturb the channel output that the view
    // uses.
    XOutput out = m_image->GetChannelParameter(uint32_t(channel)).GetOutput();
    if (!m_image->SetupChannelOutput(uint32_t(channel), output, out)) return nullptr;
    return ch->BuildDIB(deviceRect, out, m_view->GetZoomScale());
}

PackedDIB* MultiGrayScaleImageInterface::CreateViewMapDIB()
{
    const LRect full = m_output->GetFullDataRect();
    if (full.IsEmpty()) return nullptr;
    const SV::T_SIZE<int32_t> size = ViewMapThumbnailSize(full);
    int32_t dw = size.Width(), dh = size.Height();
    // Where the orientation has the bit of value 2 set, the sides change places: a map of 120 x 80
    // is made as 80 x 120.
    if (m_output->GetRotOp() & 2) std::swap(dw, dh);
    const SRect device(0, 0, short(dw - 1), short(dh - 1));
    // The map needs the whole data area on a small device rectangle, so a copy is set up and the
    // view's own output keeps its scroll position and zoom.
    XOutput map = *m_output;
    map.SetupWorkArea(full, device, 1, 0);
    return BuildOverlaidDIB(map, device);
}
