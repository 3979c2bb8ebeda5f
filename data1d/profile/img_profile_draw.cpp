// The profile drawn in the profile graph: curve, baseline, bands, labels.
#include "data1d/lane/lane.h"
#include "data1d/profile/img_profile.h"

#include "graphtable/core/region_label_format.h"
#include "graphtable/core/x_report.h"
#include "gui/draw_helpers.h"
#include "platform/sv/font.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>

namespace {

// The map flag that fills the area under the curve.
constexpr int32_t PROMAP_FILL = 0x10;
// Lane flags of the graph.
constexpr int32_t LANE_SHOW_BANDS = 0x1000;
constexpr int32_t LANE_BASE_UNDER_CURVE = 0x10000;
constexpr int32_t LANE_ZERO_LINE = 0x20000;
constexpr int32_t LANE_BASE_HIDDEN = 0x40000;
constexpr int32_t LANE_NAME_IN_GRAPH = 0x200000;

// Truncates a computed position to an index in 0..hi. The negated test sends NaN to 0 along with
// zero and negative values, and the bound is checked before the cast so that a huge value cannot
// overflow int32_t. With hi 99, 7.9 gives 7 and 250 gives 99.
int32_t ClampIndex(double v, int32_t hi)
{
    if (!(v > 0)) return 0;
    return v >= double(hi) ? hi : int32_t(v);
}

} // namespace

void ImgProfile::MapInit(const XMap& graph, ProMap* map) const
{
    if (!map) return;
    // Only the XMap part is overwritten, so the position conversions already set in the map
    // survive.
    static_cast<XMap&>(*map) = graph;
    const double xmin = m_smooth.GetXMin();
    const double xmax = m_smooth.GetXMax();
    // The count is capped before the cast to keep it within int32_t. Without samples last becomes
    // -1.
    const int32_t last = int32_t(std::min<size_t>(m_smooth.GetCount(), INT32_MAX)) - 1;
    const double span = xmax - xmin;
    // Linear from axis position to sample index: with xmin 0, xmax 100 and last 100, x 25.5 gives
    // 25. A zero span returns 0 instead of dividing by it.
    auto index = [&](double x) {
        return span > 0 ? ClampIndex((x - xmin) / span * double(last), std::max(last, 0)) : 0;
    };
    // When the graph begins inside the samples, drawing starts at the graph's edge with the sample
    // found there. Otherwise it starts with sample 0, wherever that falls in the view. The right
    // end below works the same way.
    if (graph.DataLeft() > xmin) {
        map->DataStart() = index(graph.DataLeft());
        map->ViewStart() = graph.ViewLeft();
    } else {
        map->DataStart() = 0;
        map->ViewStart() = map->XMap::ToViewX(xmin);
    }
    if (graph.DataRight() < xmax) {
        map->DataEnd() = index(graph.DataRight());
        map->ViewEnd() = graph.ViewRight();
    } else {
        // For empty samples this is -1, which lies before the start index 0 and leaves no samples
        // in the range.
        map->DataEnd() = last;
        map->ViewEnd() = map->XMap::ToViewX(xmax);
    }
    // Sample i lies at position XMin + i of the graph's axis.
    map->DataOffset() = m_smooth.HasValues() ? xmin : 0.0;
    // DrawOn clips to this rectangle, so it must follow the view just copied from the graph.
    map->ClipRect() = map->ViewRect();
}

// The order of the tests sets the precedence: hidden beats both other flags, and the baseline
// under the curve beats the zero line. Flags 0x30000 thus give 1 and 0x70000 give 0. Without base
// samples even the zero line is off.
short ImgProfile::GetBaseViewMode() const
{
    if (!m_base.HasValues() || HasSomeFlags(LANE_BASE_HIDDEN)) return 0;
    if (HasSomeFlags(LANE_BASE_UNDER_CURVE)) return 1;
    if (HasSomeFlags(LANE_ZERO_LINE)) return 2;
    return 0;
}

// Equal counts let callers use one index for both arrays. The pointer refers to m_base's own
// samples and must not outlive a change to them.
const double* ImgProfile::BaseBesideSmooth() const
{
    return m_base.HasValues() && m_base.GetCount() == m_smooth.GetCount() ? m_base.YValues()
                                                                          : nullptr;
}

// Lane flags can only add bits, and only those inside the mask; a flag set by the caller is never
// cleared.
int32_t ImgProfile::DrawFlags(int32_t flags) const
{
    return flags | (GetFlags() & D1DRAW_LANE_MASK);
}

void ImgProfile::Draw(SV::OutputDevice* device, const SV::Pen* pens, XPEN index,
                      int32_t flags) const
{
    DrawOn(device, m_map, pens, index, flags);
}

void ImgProfile::Draw(SV::OutputDevice* device, const XMap& graph, const SV::Pen* pens, XPEN index,
                      int32_t flags) const
{
    // A copy with the profile's position conversions, filled for the graph.
    ProMap map = m_map;
    // Filling the local copy leaves m_map, which the drawing methods without a graph rely on,
    // unchanged.
    MapInit(graph, &map);
    DrawOn(device, map, pens, index, flags);
}

void ImgProfile::DrawOn(SV::OutputDevice* device, const ProMap& map, const SV::Pen* pens,
                        XPEN index, int32_t flags) const
{
    if (!device || !pens || map.ViewWidth() == 0 || map.ViewHeight() == 0) return;
    // A caller passing D1DRAW_PREPARED has set the clip region itself, so neither Push nor Pop
    // happens here. Any exit added between the two must still reach the Pop.
    const bool clip = !(flags & D1DRAW_PREPARED);
    if (clip) {
        device->Push();
        device->IntersectClipRegion(map.ClipRect());
    }
    if (HasSomeFlags(LANE_NAME_IN_GRAPH) && GetName().Len() > 0) {
        const SV::String name = GetName();
        const short w = short(device->GetTextWidth(name));
        // View axes may run either way, hence max and min. With the right edge at 500 and a text
        // width of 60, the name starts at 438.
        const short right = std::max(map.ViewLeft(), map.ViewRight());
        const short top = std::min(map.ViewTop(), map.ViewBottom());
        device->DrawText(SV::T_POINT<short>(short(right - w - 2), short(top + 2)), name);
    }
    DrawView(device, map, pens, index, flags | D1DRAW_PREPARED);
    if (clip) device->Pop();
}

// Later steps paint over earlier ones: fill, curve, zero line, bands, then baseline. No clipping
// happens here; DrawOn sets it up beforehand.
void ImgProfile::DrawView(SV::OutputDevice* device, const ProMap& map, const SV::Pen* pens,
                          XPEN index, int32_t flags) const
{
    if (!device || !pens || !m_smooth.HasValues()) return;
    flags = DrawFlags(flags);
    const double* curve = m_smooth.YValues();
    const unsigned count = unsigned(m_smooth.GetCount());
    // The area under the curve with the device's brush.
    if (map.HasAllFlags(PROMAP_FILL)) map.DrawArray(device, curve, SV::Pen(SV::PEN_NULL), true);
    map.DrawArray(device, curve, pens[index], false);
    const short mode = GetBaseViewMode();
    const double* base = BaseBesideSmooth();
    if (mode == 2) map.DrawHLine(device, 0.0, pens[index]);
    if (HasSomeFlags(LANE_SHOW_BANDS) && m_peaks)
        m_peaks.DrawPeaks(device, map, curve, mode == 1 ? base : nullptr, count, pens, flags);
    if (mode == 1) {
        // BaseLine::Draw receives no pen, so the device must hold the right one; the old pen is
        // put back afterwards.
        const SV::Pen old = device->ChangePen(pens[index]);
        // Base samples are drawn as an array unless they don't match the smooth ones, or the map
        // interpolates without a logarithmic y axis. In those cases the baseline draws itself, its
        // raw node values converted to work values.
        if (base && (!map.HasAllFlags(MAP_INTERPOLATE) || map.HasAllFlags(MAP_LOG_Y)))
            map.DrawArray(device, base, pens[index], false);
        else
            m_baseLine.Draw(device, map, GetRawToWorkTransformation());
        device->ChangePen(old);
    }
}

// Uses m_map, so MapInit must have filled it for the current graph. Unlike DrawView, this draws
// the bands even when the lane's show flag is off.
void ImgProfile::DrawPeaks(SV::OutputDevice* device, const SV::Pen* pens, int32_t flags) const
{
    if (!m_peaks || !m_smooth.HasValues()) return;
    m_peaks.DrawPeaks(device, m_map, m_smooth.YValues(),
                      GetBaseViewMode() == 1 ? BaseBesideSmooth() : nullptr,
                      unsigned(m_smooth.GetCount()), pens, DrawFlags(flags));
}

void ImgProfile::DrawPeakAt(PeakIndex index, SV::OutputDevice* device, const SV::Pen* pens) const
{
    if (!m_peaks || !m_smooth.HasValues()) return;
    m_peaks.DrawPeak(index, device, m_map, m_smooth.YValues(),
                     GetBaseViewMode() == 1 ? BaseBesideSmooth() : nullptr,
                     unsigned(m_smooth.GetCount()), pens, DrawFlags(0));
}

void ImgProfile::DrawPeakSelection(const int* selection, SV::OutputDevice* device,
                                   const SV::Pen* pens) const
{
    if (!m_peaks || !m_smooth.HasValues()) return;
    m_peaks.DrawSelection(selection, device, m_map, m_smooth.YValues(),
                          GetBaseViewMode() == 1 ? BaseBesideSmooth() : nullptr,
                          unsigned(m_smooth.GetCount()), pens, DrawFlags(0));
}

// The band need not belong to m_peaks; only its own positions and this profile's samples and map
// are used.
void ImgProfile::DrawPeak(SV::OutputDevice* device, const Peak* band, int32_t flags) const
{
    if (!band || !m_smooth.HasValues()) return;
    band->Draw(device, m_map, m_smooth.YValues(),
               GetBaseViewMode() == 1 ? BaseBesideSmooth() : nullptr, unsigned(m_smooth.GetCount()),
               DrawFlags(flags));
}

// Returns the number of bands, including those whose label was skipped, or 0 when a precondition
// fails.
long ImgProfile::DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                                const ProMap& map, const XReport* report, LaneIndex lane) const
{
    if (!device || !format || !report || !m_peaks || !m_smooth.HasValues()) return 0;
    if (map.ViewWidth() == 0 || map.ViewHeight() == 0 || map.DataRight() == map.DataLeft())
        return 0;
    const SV::Font font = format->GetFont();
    const short left = std::min(map.ViewLeft(), map.ViewRight());
    const short right = std::max(map.ViewLeft(), map.ViewRight());
    const long count = long(m_smooth.GetCount());
    const short channel = short(GetChannelIndex());
    for (auto it = m_peaks.begin(); it != m_peaks.end(); ++it) {
        const SV::String text =
            format->GetLabelText(PeakRowData(lane, channel, m_peaks.indexOf(it)),
                                 report->GetColumns(), report->GetReportInterface(), 0);
        if (text.Len() == 0) continue;
        // The label's x comes from the band's EPos, but its height from the curve at MaxPos, so
        // the two may refer to different samples.
        const short x = map.DataToViewX(it->GetEPos());
        // Both edges are excluded: with a view from 50 to 500, a label at 50 is dropped.
        if (!(x > left && x < right)) continue;
        const double i = map.ProfileToNormal(it->GetMaxPos());
        // Written as a negated range so that NaN is rejected too, which keeps the cast to size_t
        // and the sample access in range.
        if (!(i >= 0 && i < double(count))) continue;
        const short y = short(map.ToViewY(m_smooth.Y(size_t(i)), 1) - 2);
        OutputDeviceDrawTextMultiLine(*device, SV::T_POINT<short>(x, y), text, font,
                                      format->GetDrawFlags(), nullptr);
    }
    return long(m_peaks.size());
}

long ImgProfile::DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                                const XMap& graph, const XReport* report, LaneIndex lane) const
{
    ProMap map = m_map;
    MapInit(graph, &map);
    DrawPeakLabels(device, format, map, report, lane);
    return long(m_peaks.size());
}

long ImgProfile::DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                                const XReport* report, LaneIndex lane) const
{
    return DrawPeakLabels(device, format, m_map, report, lane);
}
