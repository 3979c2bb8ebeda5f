// The 1D profile document's additions to the profile graph: band labels
// along each profile on screen and on paper, and the cursor read-out.
#include "modules/1d-evaluation/lane_doc_data.h"

#include "base/geometry/x_map.h"
#include "base/string_util.h"
#include "data1d/profile/img_profile.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <cmath>

// Adds band labels to the lane graph's own drawing on screen and on paper, and builds the read-out
// text and cross lines for a pointer position. Both drawing methods let LaneGraphData draw first,
// then hand the profile a copy of the label format whose font is already sized for the device, so
// the stored format keeps its own height. A DeviceState in each of them puts the device's font and
// pen back at the end. XChangeFont converts a height in the given map mode to pixels and resizes
// the caller's own font object before selecting it.
SV::Font XChangeFont(SV::OutputDevice* device, SV::Font& font, int height, const SV::MapMode& mode)
{
    const SV::T_SIZE<short> size = device->LogicToPixel(SV::T_SIZE<short>(0, short(height)), mode);
    (void)font.ChangeSize(size);
    return device->ChangeFont(font);
}

namespace {

// The device's font and pen back when the scope ends.
class DeviceState
{
public:
    // Takes its copies at construction, so it must be created before the first font or pen change.
    // The device must not be null, which is why both callers test it first.
    explicit DeviceState(SV::OutputDevice* device)
        : m_device(device), m_font(device->GetFont()), m_pen(device->GetPen())
    {
    }
    ~DeviceState()
    {
        (void)m_device->ChangeFont(m_font);
        (void)m_device->ChangePen(m_pen);
    }
    // Copying is barred because a second object would put the old font and pen back again at the
    // end of its own scope.
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;

private:
    SV::OutputDevice* m_device;
    SV::Font m_font;
    SV::Pen m_pen;
};

} // namespace

void LaneDocData::DrawProfile(SV::OutputDevice* device, int index, const XMap& map)
{
    LaneGraphData::DrawProfile(device, index, map);
    if (!device) return;
    const std::shared_ptr<ImgProfile> profile = GetProfileByCoordIndex(index);
    if (!profile) return;
    DeviceState state(device);
    const RegionLabelFormat& format = GetLabel(LABEL_GRAPH_BANDS);
    SV::Font font = format.GetFont();
    SV::Pen pen = device->GetPen();
    // The pen takes the label font's colour, so that whatever is drawn with the device's pen
    // alongside the labels matches their text.
    pen.ChangeColor(font.GetColor());
    (void)device->ChangePen(pen);
    // The label font height is kept in tenths of a point.
    const SV::MapMode tenths(SV::MAP_POINT, SV::T_POINT<short>(0, 0), SV::Fraction(1, 10),
                             SV::Fraction(1, 10));
    (void)XChangeFont(device, font, format.GetFont().GetSize().Height(), tenths);
    // The profile writes its labels in the format's font: a copy carries the
    // font as selected, in device units.
    RegionLabelFormat scaled = format;
    scaled.SetFont(device->GetFont());
    (void)profile->DrawPeakLabels(device, &scaled, map, this,
                                  GetCoordEntries()[size_t(index)].lane);
}

void LaneDocData::PrintProfile(SV::OutputDevice* device, int index, const XMap& map, bool colour,
                               double scale)
{
    LaneGraphData::PrintProfile(device, index, map, colour, scale);
    if (!device) return;
    const std::shared_ptr<ImgProfile> profile = GetProfileByCoordIndex(index);
    if (!profile) return;
    DeviceState state(device);
    const RegionLabelFormat& format = GetLabel(LABEL_GRAPH_BANDS);
    SV::Font font = format.GetFont();
    (void)font.ChangeLineOrientation(900);
    (void)font.ChangeTransparent(true);
    SV::Pen pen = device->GetPen();
    pen.ChangeColor(font.GetColor());
    (void)device->ChangePen(pen);
    // Tenths of a point times scale, over 10, rounded to the nearest unit: height 100 at scale
    // 1.25 gives 12.5 + 0.5, so 13.
    const short height =
        short(std::trunc(format.GetFont().GetSize().Height() * scale / 10.0 + 0.5));
    (void)font.ChangeSize(SV::T_SIZE<short>(font.GetSize().Width(), height));
    (void)device->ChangeFont(font);
    RegionLabelFormat scaled = format;
    scaled.SetFont(font);
    (void)profile->DrawPeakLabels(device, &scaled, map, this,
                                  GetCoordEntries()[size_t(index)].lane);
}

SV::String LaneDocData::PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& pixel,
                                    long laneIndex)
{
    // The lane sits in the upper 16 bits and is read as signed: 0x00020000 is lane 2, while
    // 0xFFFF0000 gives -1, no lane. The lower bits are ignored.
    const LaneIndex lane = LaneIndex(int16_t(uint32_t(laneIndex) >> 16));
    if (lane == -1) return SV::String();
    const LaneList::LanePtr& owner = m_lanes.GetLaneAt(lane);
    if (!owner) return SV::String();
    const std::shared_ptr<ImgProfile>& profile = owner->GetImgProfile(0);
    if (!profile) return SV::String();
    const XMap& map = profile->GetMap();
    const std::vector<double>& samples = profile->GetSmoothData().Y();
    const double x = map.ToDataX(pixel.X()) - map.DataRect().Left();
    // Written as a negated comparison so that a NaN is refused too, before x is cast to an index.
    // The cast drops the fraction: 12.7 reads sample 12.
    if (!(x >= 0.0) || x >= double(samples.size())) return SV::String();
    const double value = samples[size_t(x)];
    const short y = map.ToViewY(value, 0);
    // Without a device the text is still returned. The horizontal line lies at the sample's value,
    // not at the pointer's height.
    if (device) {
        const SV::T_RECTANGLE<short>& view = map.ViewRect();
        device->DrawLine(SV::T_POINT<short>(pixel.X(), view.Top()),
                         SV::T_POINT<short>(pixel.X(), view.Bottom()));
        device->DrawLine(SV::T_POINT<short>(view.Right(), y), SV::T_POINT<short>(view.Left(), y));
    }
    // A unit factor of zero counts as 1, which avoids a division by zero.
    const double xr = x / (GetXUnitFactor() != 0.0 ? GetXUnitFactor() : 1.0);
    const double yr = value / (GetYUnitFactor() != 0.0 ? GetYUnitFactor() : 1.0);
    const int xd = PrecisionToKomma(std::fabs(xr), GetXDigits());
    const int yd = PrecisionToKomma(std::fabs(yr), GetYDigits());
    return StringUtil::StringPrintf("%.*lf %s   %.*lf %s", xd, xr, GetXUnit().GetStr(), yd, yr,
                                    GetYUnit().GetStr());
}
