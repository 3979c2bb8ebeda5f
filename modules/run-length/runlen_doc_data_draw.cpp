// The run-length calibration drawn where the lanes are: on the image the
// standard points of equal index joined across the standard lanes (by a
// circular arc through exactly three) and labelled with their values; on
// the lane profiles the standard lines of each lane.
#include "modules/run-length/runlen_doc_data.h"

#include "base/geometry/d_rectangle.h"
#include "base/geometry/geometric_functions.h"
#include "base/geometry/rounding.h"
#include "calcurves/calibration.h"
#include "data1d/document/lane_graph_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/pro_map.h"
#include "graphtable/core/coordinate_axes.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/run-length/runlen_access.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The line between the standard points i of two records, when both have one.
void JoinAt(XOutput& output, const RLenLane* a, const RLenLane* b, int i)
{
    DPoint p, q;
    if (a && b && a->StdPt(i, p) && b->StdPt(i, q)) output.DrawLine(p, q, true);
}

} // namespace

void RunlenDocData::DrawCalibrationOnImage(XOutput& output, bool keepClip)
{
    const short mode = GetApply();
    if (!GetCali().HasAllFlags(RUNLEN_DRAW_ON_IMAGE) ||
        (mode != RLEN_VERTICAL && mode != RLEN_HORIZONTAL) || IsCalibrated(0) == 0)
        return;
    const int n = StdLaneCount(0);
    if (n == 0) return;
    SV::OutputDevice* device = output.GetOutputDevice();
    if (!device) return;
    const SV::Pen previousPen = device->ChangePen(
        XPen::IsInitialised() ? XPen::GetPen(GetPen()) : SV::Pen(SV::Color(SV::COL_BLUE)));
    const SV::Region previousClip = device->GetClipRegion();
    if (!keepClip) device->IntersectClipRegion(output.GetOutputDeviceRect());
    const int m = StdPeakCount(0);
    const RLenLane* front = Before();
    const RLenLane* back = Behind();
    const auto lines = [&](int i) {
        const RLenLane* previous = front;
        for (const RecordPtr& r : GetRecords()) {
            if (!IsCalibrated(r, 0)) continue;
            JoinAt(output, previous, r.get(), i);
            previous = r.get();
        }
        JoinAt(output, previous, back, i);
    };
    if (n == 3) {
        const RecordVector lanes = GetStdLanes(0);
        for (int i = 0; i < m; ++i) {
            DPoint p0, p1, p2;
            if (lanes.size() != 3 || !lanes[0]->StdPt(i, p0) || !lanes[1]->StdPt(i, p1) ||
                !lanes[2]->StdPt(i, p2))
                continue;
            DPoint centre;
            double radius = 0.0;
            const int turn = CalcCircleDouble(p0, p1, p2, centre, radius);
            const DRectangle square(centre.X() - radius, centre.Y() - radius, centre.X() + radius,
                                    centre.Y() + radius);
            bool drawn = false;
            if (turn == 2) drawn = output.DrawArc(square, p0, p2, true);
            if (turn == 1) drawn = output.DrawArc(square, p2, p0, true);
            if (drawn) {
                JoinAt(output, front, lanes[0].get(), i);
                JoinAt(output, lanes[2].get(), back, i);
            } else {
                lines(i);
            }
        }
    } else {
        for (int i = 0; i < m; ++i)
            lines(i);
    }
    // Labels at the front boundary's points, as high as the label font in
    // logical units of the image.
    SV::Font font = m_fonts[0];
    const double points = font.GetSize().Height();
    const SV::T_SIZE<int32_t> raw =
        output.LogicToRaw(DSize(font.GetSize().Width(), points), uint16_t(SV::MAP_POINT));
    SV::T_SIZE<int32_t> size(raw.Width(), raw.Height());
    const short rotation = output.GetRotation();
    if (rotation == 90 || rotation == 270) size = SV::T_SIZE<int32_t>(size.Height(), size.Width());
    SV::T_SIZE<short> labelSize = output.toDevice(size);
    // At the image's scale a label of 6 points is many pixels high on a
    // small image or one shown large, and the labels of close standards
    // lie over each other: on the screen no taller than the other labels
    // over an image, and no taller than the least distance between two
    // labels one below the other (or, side by side, no wider), but not
    // below 5 points on the device.
    std::vector<SV::T_POINT<int32_t>> at;
    std::vector<SV::String> texts;
    for (int i = 0; i < m && front; ++i) {
        DPoint p;
        if (!front->StdPt(i, p)) continue;
        at.emplace_back(GeometryRounding::RoundHalfAway(p.X()),
                        GeometryRounding::RoundHalfAway(p.Y()));
        texts.push_back(GetStdLabel(i));
    }
    double height = std::abs(output.LabelDeviceHeight(labelSize.Height(), points));
    if (height > 0 && at.size() > 1) {
        SV::Font sized(font);
        (void)sized.ChangeSize(SV::T_SIZE<short>(labelSize.Width(), short(height)));
        const SV::Font measured = device->ChangeFont(sized);
        double widest = 0;
        for (const SV::String& t : texts)
            widest = std::max(widest, double(device->GetTextWidth(t)));
        (void)device->ChangeFont(measured);
        double fit = height;
        for (size_t a = 0; a < at.size(); ++a)
            for (size_t b = a + 1; b < at.size(); ++b) {
                const SV::T_POINT<short> pa = output.toDevice(at[a]), pb = output.toDevice(at[b]);
                const double dx = std::abs(pa.X() - pb.X()), dy = std::abs(pa.Y() - pb.Y());
                if (dy >= dx) {
                    if (dy > 0) fit = std::min(fit, dy);
                } else if (widest > 0) {
                    fit = std::min(fit, height * dx / widest);
                }
            }
        const double least =
            device->LogicToPixel(SV::T_SIZE<short>(0, 5), SV::MapMode(SV::MAP_POINT)).Height();
        height = std::min(height, std::max(least, std::floor(fit)));
    }
    labelSize = SV::T_SIZE<short>(
        labelSize.Height() != 0
            ? short(std::lround(labelSize.Width() * height / std::abs(labelSize.Height())))
            : labelSize.Width(),
        short(labelSize.Height() < 0 ? -height : height));
    (void)font.ChangeSize(labelSize);
    for (size_t k = 0; k < at.size(); ++k)
        output.DrawText(at[k], texts[k], font, 0x21111, 0, nullptr);
    (void)device->ChangeClipRegion(previousClip);
    (void)device->ChangePen(previousPen);
}

void RunlenDocData::DrawCalibrationOnLanes(SV::OutputDevice* device, CoordinateAxes* axes,
                                           double scale)
{
    if (!device || !axes || !GetCali().HasAllFlags(RUNLEN_DRAW_ON_LANES) || IsCalibrated(0) == 0)
        return;
    const uint16_t previousRop = device->ChangeRasterOp(0);
    const SV::Pen pen =
        device->GetColorCount() > 2 && XPen::IsInitialised() ? XPen::GetPen(GetPen()) : SV::Pen();
    const SV::Pen previousPen = device->ChangePen(pen);
    SV::Font font = m_fonts[1];
    (void)font.ChangeColor(pen.GetColor());
    (void)font.ChangeLineOrientation(899);
    (void)font.ChangeSize(SV::T_SIZE<short>(0, short(GetFontHeight(1) * scale + 0.5)));
    const SV::Font previousFont = device->ChangeFont(font);
    const LaneList* lanes = GetLaneList();
    if (lanes && lanes->GetLaneViewMode() == 4) {
        DrawStdLines(device, axes);
    } else if (XData* data = GetXData()) {
        const LaneDocData* laneData = RunlenAccess::GetLaneDocData(data);
        for (int j = 0; laneData && j < axes->GetCoordCount(); ++j) {
            if (!axes->GetMap(j).IsSelected()) continue;
            const std::shared_ptr<ImgProfile> profile = laneData->GetProfileByCoordIndex(j);
            const Lane* lane = profile ? profile->GetParent() : nullptr;
            if (!lane) continue;
            ProMap map = profile->GetMap();
            profile->MapInit(axes->GetMap(j), &map);
            DrawStdLines(GetRIndexById(lane->GetId()), device, map);
        }
    }
    (void)device->ChangeFont(previousFont);
    (void)device->ChangePen(previousPen);
    (void)device->ChangeRasterOp(previousRop);
}
