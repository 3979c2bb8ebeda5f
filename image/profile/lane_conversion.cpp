/*
 * Moves a line lane between raw and display coordinates in place. Both directions first turn the
 * half-width into a whole band size, let the output scale it as a square, and derive the new
 * half-width and type from the result. The type turns the same way in both directions, so a
 * quarter turn there and back restores it. Node mapping comes after the width.
 */
#include "image/profile/lane_conversion.h"

#include "base/geometry/rounding.h"
#include "gui/x_output.h"
#include "overlay/lanes/line_lane_region.h"

#include <cstdint>

namespace {

// The half-width and type of the lane from the converted band size (cx, cy).
void SetWidthAndType(const XOutput& output, LineLaneRegion& lane, double cx, double cy)
{
    const short rotation = output.GetRotation();
    const bool turned = rotation == 90 || rotation == 270;
    switch (lane.GetType()) {
    case LANE_VERTICAL:
        // Inverse of the band size 2 W + 1: a converted size of 9 gives a half-width of 4.
        lane.SetWidth((cx - 1.0) / 2.0);
        if (turned) lane.SetType(LANE_HORIZONTAL);
        break;
    case LANE_HORIZONTAL:
        lane.SetWidth((cy - 1.0) / 2.0);
        if (turned) lane.SetType(LANE_VERTICAL);
        break;
    case LANE_VERTICAL_POLY:
        // Polygonal lanes have no single cross direction, so the mean of both sizes counts: 9 and
        // 11 give (20 - 2) / 4 = 4.5.
        lane.SetWidth((cx + cy - 2.0) / 4.0);
        if (turned) lane.SetType(LANE_HORIZONTAL_POLY);
        break;
    case LANE_HORIZONTAL_POLY:
        lane.SetWidth((cx + cy - 2.0) / 4.0);
        if (turned) lane.SetType(LANE_VERTICAL_POLY);
        break;
    default:
        lane.SetWidth((cx + cy - 2.0) / 4.0);
        break;
    }
}

int32_t BandWidth(const LineLaneRegion& lane)
{
    return GeometryRounding::RoundHalfAway(2.0 * lane.GetWidth() + 1.0);
}

} // namespace

void LineLaneRegionToVirtual(const XOutput& output, LineLaneRegion& lane, bool convertNodes)
{
    // Must be read before SetWidthAndType overwrites the half-width it is derived from.
    const int32_t w = BandWidth(lane);
    const SV::T_SIZE<short> c = output.toDevice(SV::T_SIZE<int32_t>(w, w));
    SetWidthAndType(output, lane, c.Width(), c.Height());
    auto toDevice = [&](const SV::T_POINT<int32_t>& p) {
        const SV::T_POINT<short> d = output.toDevice(p);
        return SV::T_POINT<int32_t>(d.X(), d.Y());
    };
    if (convertNodes)
        for (size_t i = 0; i < lane.size(); ++i)
            lane.Pt(i) = toDevice(lane.Pt(i));
    const LineLaneRegion::Node& start = lane.GetStartNode();
    const LineLaneRegion::Node& end = lane.GetEndNode();
    // Only the points are mapped; the positions along the lane are carried over unchanged. Both
    // nodes are built before either is set, since start and end may refer into the lane.
    const LineLaneRegion::Node newStart(toDevice(start.Pt()), start.Pos());
    const LineLaneRegion::Node newEnd(toDevice(end.Pt()), end.Pos());
    lane.SetStartNode(newStart);
    lane.SetEndNode(newEnd);
}

void LineLaneRegionToRaw(const XOutput& output, LineLaneRegion& lane, bool convertNodes)
{
    const int32_t w = BandWidth(lane);
    const SV::T_SIZE<int32_t> c = output.toRaw(SV::T_SIZE<short>(short(w), short(w)));
    SetWidthAndType(output, lane, c.Width(), c.Height());
    if (convertNodes)
        for (size_t i = 0; i < lane.size(); ++i)
            lane.Pt(i) = output.toRaw(lane.Pt(i));
    lane.SetExtent(output.GetFullDataRect(), nullptr);
}
