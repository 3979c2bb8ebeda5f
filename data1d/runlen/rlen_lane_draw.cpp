// The run-length record's marks: the combined standard values at their
// positions on this lane in the calibration graph, and vertical standard
// lines with their values in a profile graph.
#include "data1d/runlen/rlen_lane.h"

#include "data1d/profile/pro_map.h"

#include "gui/draw_helpers.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/color.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"

#include <cmath>
#include <cstdio>

namespace {

// The strict comparison is false for a NaN as well, so neither a NaN nor a value at or beyond
// RLEN_UNKNOWN counts as known.
bool Known(double p)
{
    return std::fabs(p) < RLEN_UNKNOWN;
}

} // namespace

void RLenLane::DrawStdY(SV::OutputDevice* device, const std::vector<double>& values,
                        const SV::Pen& pen) const
{
    DrawStdY(device, m_map, values, pen);
}

void RLenLane::DrawStdY(SV::OutputDevice* device, const XMap& map,
                        const std::vector<double>& values, const SV::Pen& pen) const
{
    // Value i belongs to position i, so lists of different lengths draw nothing. The value goes
    // along the map's x axis and the position along its y axis.
    if (!device || values.empty() || values.size() != m_stdPositions.size()) return;
    // On a device with two colours or fewer the pen's own colour is replaced by colour name 0.
    const SV::Color color =
        device->GetColorCount() <= 2 ? SV::Color(SV::ColorName(0)) : pen.GetColor();
    device->Push();
    device->IntersectClipRegion(map.ViewRect());
    for (size_t i = 0; i < values.size(); ++i)
        if (Known(m_stdPositions[i]) && Known(values[i]))
            DrawMarker(*device, map.ToViewPoint(values[i], m_stdPositions[i]), color);
    device->Pop();
}

void RLenLane::DrawStdLines(SV::OutputDevice* device, const ProMap& map,
                            const std::vector<double>& values, int digits) const
{
    if (!device || !m_region || !*m_region || values.size() != m_stdPositions.size()) return;
    const SV::T_RECTANGLE<short>& view = map.ViewRect();
    device->Push();
    device->IntersectClipRegion(view);
    for (size_t i = 0; i < values.size(); ++i) {
        const double p = m_stdPositions[i];
        // The line depends on the position alone; the value is just its label and is not tested
        // here.
        if (!Known(p)) continue;
        // The stored position is absolute, while the map takes the profile's own coordinate, hence
        // AbsToRel first.
        const short x = map.DataToViewX(m_region->AbsToRel(p));
        device->DrawLine(SV::T_POINT<short>(x, view.Top()), SV::T_POINT<short>(x, view.Bottom()));
        char text[64];
        std::snprintf(text, sizeof text, "%.*lf", digits, values[i]);
        DrawAlignText(*device, SV::T_POINT<short>(x, view.Top()), SV::String(text), 0x4000);
    }
    // Undoes the narrowed clip region.
    device->Pop();
}
