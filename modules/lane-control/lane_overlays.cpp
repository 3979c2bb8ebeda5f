// The lanes of the 1D data over the image windows: each lane's outline and
// middle line, its label, and the bound and position lines and label of
// every band; on the screen and on a printer.

#include "modules/lane-control/lane_overlays.h"
#include "base/geometry/d_point.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "framework/data/x_data.h"
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "gui/x_printer.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_control_base.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Tells whether width and height trade places between raw and device coordinates. LabelFont then
// swaps the two measures, and VerticalBandLabels changes the direction of the text.
bool IsTurned(const XOutput& output)
{
    const short c = output.GetRotOp();
    return c == 2 || c == 3 || c == 6 || c == 7;
}

// Halves go away from zero on both sides, so 2.5 becomes 3 and -2.5 becomes -3. Adding 0.5 and
// cutting would give -2 for the latter and make offsets lopsided around zero.
int32_t RoundAway(double v)
{
    return int32_t(std::lround(v));
}

// Whether a lane's band labels are vertical: those of a horizontal lane,
// horizontal ones for a vertical lane, both the other way on an output
// turned by a quarter; a lane that is neither gets horizontal labels.
bool VerticalBandLabels(const XOutput& output, const LaneRegion& region)
{
    bool vertical = region.IsHorizontal(false);
    if (!region.IsHorizontal(false) && !region.IsVertical(false)) vertical = false;
    if (IsTurned(output) && (region.IsHorizontal(false) || region.IsVertical(false)))
        vertical = !vertical;
    return vertical;
}

// One band's label as it will be drawn: its text, anchor (raw), style and
// angle (tenths of a degree, raw).
struct BandLabel
{
    SV::String text;
    SV::T_POINT<int32_t> anchor;
    int32_t style = 0;
    short angle = 0;
};

// The label of a band at a label height (raw), or false when there is none
// to draw: no text, no label line, or no value in any of its columns (a
// label that only says "--" or "not def." tells nothing beside the band).
bool PlaceBandLabel(const XOutput& output, const RegionLabelFormat& format, const TableData& report,
                    const Lane& lane, LaneIndex index, short channel, PeakIndex bandIndex,
                    const Peak& band, int32_t height, bool vertical, BandLabel& out)
{
    const int32_t row = PeakRowData(index, channel, bandIndex);
    if (!format.HasValueIn(row, report.GetColumns(), report.GetReportInterface())) return false;
    // The text is already stored when a later test fails, so the contents of out are valid only if
    // the function returns true.
    out.text = format.GetLabelText(row, report.GetColumns(), report.GetReportInterface(), 0);
    if (out.text.IsEmpty()) return false;
    DPoint a, b;
    // The 4 asks for the same line that DrawImageLanes draws as the band's position; without such
    // a line there is no place for a label.
    if (!lane.GetPeakLineForLabelPosOnImg(&band, a, b, 4, false)) return false;
    // 0x30100 consists of 0x20100 and 0x10000, so in effect label flag 0x10 only takes away bit
    // 0x10000.
    int32_t style = format.GetDrawFlags() | 0x30100;
    if (format.GetLabelFlags() & 0x10) style = (style & ~0x30100) | 0x20100;
    using P = SV::T_POINT<int32_t>;
    // Which end is left, right, upper or lower must be judged as the viewer sees it, and the
    // output may be turned or flipped. The ends are therefore compared in device coordinates and
    // the result is converted back.
    const P da = output.toDevice(a);
    const P db = output.toDevice(b);
    // With neither alignment bit set the label sits at the middle of the line. Bit 4 or bit 1
    // moves it to one end, and bit 4 wins if both are set.
    P chosen((da.X() + db.X()) / 2, (da.Y() + db.Y()) / 2);
    P other = chosen;
    const bool low = (style & 4) != 0, high = (style & 1) != 0;
    if (vertical) {
        // Device Y grows downwards, so the larger value is the lower end. If both are equal the
        // two choices still name different ends, so the label still moves to one end of the line.
        const P& lower = da.Y() > db.Y() ? da : db;
        const P& upper = da.Y() > db.Y() ? db : da;
        if (low) {
            chosen = lower;
            other = upper;
        } else if (high) {
            chosen = upper;
            other = lower;
        }
    } else {
        const P& left = da.X() < db.X() ? da : db;
        const P& right = da.X() < db.X() ? db : da;
        if (low) {
            chosen = left;
            other = right;
        } else if (high) {
            chosen = right;
            other = left;
        }
    }
    SV::T_POINT<int32_t> anchor =
        output.toRaw(SV::T_POINT<short>(short(chosen.X()), short(chosen.Y())));
    // A label at an end of the line is pushed on outwards by 0.3 of the label height, away from
    // the other end. With height 20 and a line along raw X, that is 6 raw units. A line of no
    // length has no direction, so its anchor stays put.
    if (low || high) {
        const SV::T_POINT<int32_t> from =
            output.toRaw(SV::T_POINT<short>(short(other.X()), short(other.Y())));
        const double dx = anchor.X() - from.X(), dy = anchor.Y() - from.Y();
        const double length = std::hypot(dx, dy);
        if (length > 0)
            anchor = SV::T_POINT<int32_t>(anchor.X() + RoundAway(dx / length * 0.3 * height),
                                          anchor.Y() + RoundAway(dy / length * 0.3 * height));
    }
    out.anchor = anchor;
    out.style = style;
    // The angle is given in tenths of a degree as seen on the device, 900 being upright, and
    // converted because the drawing call expects raw angles.
    out.angle = output.AngleToRaw(vertical ? 900 : 0);
    return true;
}

// How far (device pixels) a label may reach from its anchor along the
// direction its text runs (sign +1 or -1) before it meets another lane or
// leaves the image.
double FreeLength(const SV::T_POINT<short>& at, bool alongX, int sign,
                  const std::vector<SV::T_RECTANGLE<short>>& lanes, size_t own,
                  const SV::T_RECTANGLE<short>& image)
{
    // From here on a is the anchor's coordinate along the text and cross the one at right angles
    // to it, so one set of formulas serves both text directions.
    const double a = alongX ? at.X() : at.Y(), cross = alongX ? at.Y() : at.X();
    // The image's edge sets the first limit. With the anchor at x = 40, an image ending at 200 and
    // a lane starting at 90, the limit of 160 is reduced to 50 in the loop.
    double free = sign > 0 ? (alongX ? image.Right() : image.Bottom()) - a
                           : a - (alongX ? image.Left() : image.Top());
    for (size_t k = 0; k < lanes.size(); ++k) {
        const SV::T_RECTANGLE<short>& r = lanes[k];
        // A label may run over its own lane. Empty rectangles stand for lanes that are missing or
        // not straight; they only hold their place so that the index still matches the lane.
        if (k == own || r.IsEmpty()) continue;
        const double lo = alongX ? r.Top() : r.Left(), hi = alongX ? r.Bottom() : r.Right();
        // A lane that does not lie at the height of the anchor cannot be hit by the text.
        if (cross < lo || cross > hi) continue;
        const double near =
            sign > 0 ? (alongX ? r.Left() : r.Top()) - a : a - (alongX ? r.Right() : r.Bottom());
        // A negative distance means that the lane begins before the anchor, so it does not limit
        // the text in this direction.
        if (near >= 0) free = std::min(free, near);
    }
    // An anchor outside the image would give a negative length, which becomes 0.
    return std::max(0.0, free);
}

} // namespace

// ------------------------------------------------------------ label drawers

LaneRegionLabelDrawer::LaneRegionLabelDrawer(LaneDocData& data)
    : m_data(data), m_format(data.GetLabel(LaneGraphData::LABEL_IMAGE_LANES))
{
}

LaneRegionLabelDrawer::~LaneRegionLabelDrawer() = default;

// Chooses the drawer by the actual type of the region. Any other kind gives null, and
// DrawImageLanes then draws that lane without a label of its own.
std::unique_ptr<LaneRegionLabelDrawer> LaneRegionLabelDrawer::For(LaneDocData& data,
                                                                  const LaneRegion& region)
{
    if (dynamic_cast<const LineLaneRegion*>(&region))
        return std::make_unique<LineLaneRegionLabelDrawer>(data);
    if (dynamic_cast<const EllipseLaneRegion*>(&region))
        return std::make_unique<EllipseLabelDrawer>(data);
    return nullptr;
}

// Gives the label font in device size and, through height, the label's height in raw units. The
// two differ on purpose: the raw height sets the distance between label and anchor, while the font
// may be limited for the screen.
SV::Font LaneRegionLabelDrawer::LabelFont(const XOutput& output, const RegionLabelFormat& format,
                                          int32_t& height)
{
    SV::Font font = format.GetFont();
    // The format keeps its font size in tenths of a point, so a stored 80 means 8 points.
    const double tenth = double(font.GetSize().Height()) / 10.0;
    SV::T_SIZE<int32_t> raw = output.LogicToRaw(DSize(tenth, tenth), SV::MAP_POINT);
    // On a turned output the raw axes are exchanged against the device's, so the measures are
    // swapped before they are converted to device size.
    if (IsTurned(output)) raw = SV::T_SIZE<int32_t>(raw.Height(), raw.Width());
    height = int32_t(std::floor(double(std::max(raw.Width(), raw.Height())) + 0.5));
    const SV::T_SIZE<short> device = output.toDevice(raw);
    // On the screen no taller than the other overlays' labels (one and a
    // half times the font's size there).
    font.ChangeSize(
        SV::T_SIZE<short>(output.LabelDeviceHeight(device.Width(), tenth),
                          std::max<short>(1, output.LabelDeviceHeight(device.Height(), tenth))));
    return font;
}

void LineLaneRegionLabelDrawer::Draw(XOutput& output, const Lane& lane, LaneIndex index,
                                     const SV::T_RECTANGLE<int32_t>& visible, int channel,
                                     bool verticalBandLabels)
{
    const auto* region = dynamic_cast<const LineLaneRegion*>(&lane.GetLaneRegion());
    if (!region) return;
    int32_t height = 0;
    const SV::Font font = LabelFont(output, m_format, height);
    // A negative channel means all channels; the label then takes its values from the first
    // profile.
    const int used = channel < 0 ? 0 : channel;
    if (used >= lane.GetChannelCount() || !lane.GetImgProfile(used)) return;
    const auto* report = static_cast<const TableData*>(&m_data);
    // Band index -1 addresses the report row of the lane itself instead of one of its bands.
    const SV::String text =
        m_format.GetLabelText(PeakRowData(index, short(used), PeakIndex(-1)), report->GetColumns(),
                              report->GetReportInterface(), 0);
    if (text.IsEmpty()) return;
    const DPoint start = DPoint(region->GetStartNode().Pt());
    const DPoint end = DPoint(region->GetEndNode().Pt());
    // An empty rectangle means that nothing is clipped, so every label is drawn. Otherwise the
    // lane's start point decides, not the extent of the text.
    if (!visible.IsEmpty() &&
        !visible.IsInside(SV::T_POINT<int32_t>(RoundAway(start.X()), RoundAway(start.Y()))))
        return;
    // The offset points from the lane's end to its start, so the label is placed beyond the start
    // and clear of the lane. For a lane of no length it remains zero.
    DPoint offset(start.X() - end.X(), start.Y() - end.Y());
    const double length = std::hypot(offset.X(), offset.Y());
    if (length > 0)
        offset = DPoint(offset.X() / length * 0.3 * height, offset.Y() / length * 0.3 * height);
    const SV::T_POINT<int32_t> step(RoundAway(offset.X()), RoundAway(offset.Y()));
    const SV::T_POINT<int32_t> anchor(RoundAway(start.X()) + step.X(),
                                      RoundAway(start.Y()) + step.Y());

    // Turns tenths of a degree into whole degrees within half a turn, so 2700 becomes 90. The next
    // line treats 135 like 45, which leaves fewer cases below.
    int angle = int(std::lround((m_format.GetFont().GetLineOrientation() % 1800) / 10.0));
    if (angle == 135) angle = 45;
    // Where the band labels run vertically the lane's label turns with them: 0 and 90 change
    // places, while 45 stays.
    if (verticalBandLabels) {
        if (angle == 90)
            angle = 0;
        else if (angle == 0)
            angle = 90;
    }
    int32_t flag = 0;
    // Level text gets flag 2. For slanted or upright text the flag depends on which way the anchor
    // lies from the lane's start, so that the text leads away from the lane. An angle or direction
    // not listed leaves 0.
    if (angle == 0) {
        flag = 2;
    } else if (angle == 45 || angle == 90) {
        // The direction is taken between device points, because turning or flipping the output
        // changes where the label lies relative to the lane.
        const SV::T_POINT<short> a = output.toDevice(anchor);
        const SV::T_POINT<short> s =
            output.toDevice(SV::T_POINT<int32_t>(RoundAway(start.X()), RoundAway(start.Y())));
        const DIRECTION code = Direction(DPoint(a.X() - s.X(), a.Y() - s.Y()), 1);
        if (code == 1 || code == 8)
            flag = 4;
        else if (code == 2 || code == 4)
            flag = 1;
    }
    // The low byte of the format's flags is dropped and rebuilt from flag and bit 0x20, so the
    // alignment worked out here replaces the one in the format.
    int32_t style = (m_format.GetDrawFlags() & ~0xFF) | flag | 0x30120;
    if (m_format.GetLabelFlags() & 0x10) style &= ~0x10000;
    SV::T_RECTANGLE<int32_t> drawn;
    output.DrawText(anchor, text, font, style, output.AngleToRaw(short(angle * 10)), &drawn);
    // Each drawn label enlarges the box stored in the data. GetImageOverlayRawBound reads it
    // later, since the size of a text is known only once it has been drawn.
    SV::T_RECTANGLE<int32_t> box = m_data.GetBoundsOfLabelsOnImage();
    box.Union(drawn);
    m_data.SetBoundsOfLabelsOnImage(box);
}

// ------------------------------------------------------------ the base's drawing

void LaneControlBase::PaintOverlays(short kind, XOutput& output, XData& data)
{
    // Lanes are drawn over the two image kinds only; for any other window kind nothing happens.
    if (kind != LaneIds::GREY_IMAGE && kind != LaneIds::MULTI_IMAGE) return;
    if (LaneDocData* lanes = LaneAccess::GetLaneDocData(&data)) OverlayImage(output, lanes);
}

void LaneControlBase::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (kind != LaneIds::GREY_IMAGE && kind != LaneIds::MULTI_IMAGE) return;
    LaneDocData* lanes = LaneAccess::GetLaneDocData(&data);
    if (!lanes) return;
    // Calls the lane drawing directly and not through OverlayImage, because that one uses the
    // screen pens.
    DrawImageLanes(printer, lanes, PEN_PRINT, nullptr);
    if (DataAnnotationList* list = lanes->GetAnnotationOverlays()) list->PaintOverlays(printer);
}

void LaneControlBase::OverlayImage(XOutput& output, LaneDocData* data)
{
    if (!data) return;
    DrawImageLanes(output, data, PEN_SCREEN, nullptr);
    // The annotations come after the lanes and so lie on top of them.
    if (DataAnnotationList* list = data->GetAnnotationOverlays()) list->PaintOverlays(output);
}

// Draws one lane with its labels and bands but without the annotations, which belong to the whole
// image.
void LaneControlBase::DrawImageLane(short lane, XOutput& output, LaneDocData* data)
{
    const std::vector<short> one{lane};
    DrawImageLanes(output, data, PEN_SCREEN, &one);
}

// Gives a half-open range: {3} yields 3 to 4, so lane 3 alone, and {2, 5} yields lanes 2, 3 and 4.
// A null pointer, an empty list or one with more than two entries means all lanes.
void LaneControlBase::LaneRange(const std::vector<short>* lanes, short count, short& first,
                                short& last)
{
    first = 0;
    last = count;
    if (lanes && lanes->size() == 1) {
        first = (*lanes)[0];
        last = short(first + 1);
    } else if (lanes && lanes->size() == 2) {
        first = (*lanes)[0];
        last = (*lanes)[1];
    }
    // An index list from outside the list's bounds draws only what exists.
    first = std::clamp<short>(first, 0, count);
    // Must come after first has been limited, because first is the lower bound here. A reversed
    // pair such as {5, 2} becomes an empty range and draws nothing.
    last = std::clamp<short>(last, first, count);
}

void LaneControlBase::DrawImageLanes(XOutput& output, LaneDocData* data, short penMode,
                                     const std::vector<short>* lanes)
{
    if (!data || !output.GetOutputDevice()) return;
    // XOR mode, pen and font are changed while drawing and put back at the end. A new early return
    // below this point would leave them changed for whatever is drawn next on this output.
    const bool oldXor = output.SetXORMode(false);
    const SV::Pen oldPen = output.GetPen();
    const SV::Font oldFont = output.GetFont();
    const SV::Region clip = output.GetClipRegion();
    // Stays empty when no clipping is active, which the label code takes as "draw everything".
    SV::T_RECTANGLE<int32_t> visible;
    if (!clip.IsEmpty() && output.GetOutputDevice()->IsClipRegion())
        visible = output.toRaw(clip.GetBoundRect());

    const int32_t flags = static_cast<const LaneData*>(data)->GetFlags();
    short outline = 0;
    if (flags & DRAW_LANE_BORDER) outline |= 1;
    if (flags & DRAW_LANE_MIDDLE) outline |= 2;
    const SV::T_SIZE<short> lineSize = output.GetOutputDevice()->LogicToPixel(
        SV::T_SIZE<short>(1, 1), SV::MapMode(SV::MAP_10TH_MM));
    // Lines are a tenth of a millimetre wide on the device but at least one pixel, so they keep
    // their look on a fine printer and do not vanish on a coarse screen.
    const short lineWidth = std::max<short>(1, lineSize.Width());

    const RegionLabelFormat& bandFormat = data->GetLabel(LaneGraphData::LABEL_IMAGE_BANDS);
    int32_t bandHeight = 0;
    SV::Font bandFont = LaneRegionLabelDrawer::LabelFont(output, bandFormat, bandHeight);
    const auto* report = static_cast<const TableData*>(data);
    const bool print = (penMode & 0x10) != 0;

    LaneList& list = data->GetLanes();
    short first = 0, last = 0;
    // Lanes are counted in a short here, so the count is limited to the largest value that fits.
    LaneRange(lanes, short(std::min<LaneIndex>(list.GetCount(), 0x7FFF)), first, last);
    const int channel = output.GetChannel();
    // Has to run before the first label, as it may reduce both bandFont and bandHeight. It
    // measures all lanes even if only one is to be drawn, so a lane redrawn alone gets the same
    // label size as in a full drawing.
    FitBandLabels(output, *data, bandFormat, channel, bandFont, bandHeight);
    for (short i = first; i < last; ++i) {
        const LaneList::LanePtr& lane = list.GetLaneAt(i);
        if (!lane) continue;
        SV::Pen pen = list.GetPen(i, channel, penMode);
        (void)pen.ChangeWidth(uint16_t(lineWidth));
        const LaneRegion& region = lane->GetLaneRegion();
        if (outline) region.Draw(output, pen, outline);
        (void)output.ChangePen(pen);

        const bool vertical = VerticalBandLabels(output, region);
        if (std::unique_ptr<LaneRegionLabelDrawer> drawer =
                LaneRegionLabelDrawer::For(*data, region))
            drawer->Draw(output, *lane, i, visible, channel, vertical);

        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            // A negative channel of the output draws the bands of every channel, otherwise only
            // those of the matching one.
            if (channel >= 0 && c != channel) continue;
            const auto& profile = lane->GetImgProfile(c);
            if (!profile) continue;
            const PeakList& bands = profile->GetPeakList();
            for (auto it = bands.begin(); it != bands.end(); ++it) {
                const Peak& band = *it;
                (void)output.ChangePen(XPen::GetPen(list.GetPeakPen(i, &band, print)));
                if (flags & DRAW_PEAK_BOUND) {
                    lane->DrawPeakLine(&band, output, 2, false);
                    lane->DrawPeakLine(&band, output, 3, true);
                }
                if (flags & DRAW_PEAK_POSITION) lane->DrawPeakLine(&band, output, 4, false);
                // The flags above switch only the lines. Whether a label appears is decided by the
                // label format and the band's values.
                DrawBandLabel(output, *data, bandFormat, *report, *lane, i, short(c),
                              bands.indexOf(it), band, bandFont, bandHeight, vertical, visible);
            }
        }
    }
    (void)output.ChangeFont(oldFont);
    (void)output.ChangePen(oldPen);
    (void)output.SetXORMode(oldXor);
}

void LaneControlBase::DrawBandLabel(XOutput& output, LaneDocData& data,
                                    const RegionLabelFormat& format, const TableData& report,
                                    const Lane& lane, LaneIndex index, short channel,
                                    PeakIndex bandIndex, const Peak& band, const SV::Font& font,
                                    int32_t height, bool vertical,
                                    const SV::T_RECTANGLE<int32_t>& visible)
{
    BandLabel label;
    if (!PlaceBandLabel(output, format, report, lane, index, channel, bandIndex, band, height,
                        vertical, label))
        return;
    // Only the anchor is tested against the visible part, not the extent of the text.
    if (!visible.IsEmpty() && !visible.IsInside(label.anchor)) return;
    SV::T_RECTANGLE<int32_t> drawn;
    output.DrawText(label.anchor, label.text, font, label.style, label.angle, &drawn);
    SV::T_RECTANGLE<int32_t> box = data.GetBoundsOfLabelsOnImage();
    box.Union(drawn);
    data.SetBoundsOfLabelsOnImage(box);
}

void LaneControlBase::FitBandLabels(XOutput& output, LaneDocData& data,
                                    const RegionLabelFormat& format, int channel, SV::Font& font,
                                    int32_t& height)
{
    SV::OutputDevice* device = output.GetOutputDevice();
    // Also rules out a font height of zero, by which the spacing and the final scaling divide.
    if (!device || height <= 0 || font.GetSize().Height() <= 0) return;
    // The label font's size counts at the image's scale: on a small image
    // or one shown large, labels of a few points are many pixels high and
    // run into the next lane, over each other and past the image. The
    // labels are made smaller (one size for all) where the longest would
    // reach another lane or the image's edge, or be higher than the
    // distance between two bands' labels of a lane; no smaller than 5
    // points on the device, where they may overlap again.
    const LaneList& list = data.GetLanes();
    const auto* report = static_cast<const TableData*>(&data);
    std::vector<SV::T_RECTANGLE<short>> rects;
    // One entry is added for every lane, even a missing one, because FreeLength recognises the
    // label's own lane by its index in this list.
    for (LaneIndex i = 0; i < list.GetCount(); ++i) {
        const LaneList::LanePtr& lane = list.GetLaneAt(i);
        const bool straight =
            lane && dynamic_cast<const LineLaneRegion*>(&lane->GetLaneRegion()) != nullptr;
        rects.push_back(straight ? output.toDevice(lane->GetLaneRegion().UnionRect())
                                 : SV::T_RECTANGLE<short>());
    }
    SV::T_RECTANGLE<int32_t> raw = RawImageRect(data.GetXData());
    // Without a usable image rectangle, the area of the output takes its place as the limit.
    if (raw.IsEmpty()) raw = output.GetOutputRawRect();
    const SV::T_RECTANGLE<short> image = output.toDevice(raw);
    // Text widths are measured on the device itself, so it needs the label font for a while; the
    // previous one is put back after the loops.
    const SV::Font previous = device->ChangeFont(font);
    const double fontHeight = font.GetSize().Height();
    double scale = 1.0;
    for (LaneIndex i = 0; i < list.GetCount(); ++i) {
        const LaneList::LanePtr& lane = list.GetLaneAt(i);
        if (!lane) continue;
        const bool vertical = VerticalBandLabels(output, lane->GetLaneRegion());
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            if (channel >= 0 && c != channel) continue;
            const auto& profile = lane->GetImgProfile(c);
            if (!profile) continue;
            std::vector<double> along; // the labels' places along the lane (device)
            const PeakList& bands = profile->GetPeakList();
            for (auto it = bands.begin(); it != bands.end(); ++it) {
                BandLabel label;
                // The same placement as for drawing, so labels that will not be drawn do not make
                // the others smaller.
                if (!PlaceBandLabel(output, format, *report, *lane, i, short(c), bands.indexOf(it),
                                    *it, height, vertical, label))
                    continue;
                double width = 0;
                const std::string text = label.text.StdString();
                // The widest line of the text counts. For "ab\ncd" the passes start at 0 and 3,
                // and the next start, 6, lies beyond the size of 5 and ends the loop. If no break
                // is left, the limit to the text's size supplies the end.
                for (size_t from = 0; from <= text.size();) {
                    const size_t to = std::min(text.find('\n', from), text.size());
                    width = std::max(width, double(TextLineWidth(
                                                *device, SV::String(text.substr(from, to - from)),
                                                label.style)));
                    from = to + 1;
                }
                // A label without width cannot run into anything, and the division below needs a
                // width above zero.
                if (!(width > 0)) continue;
                // The direction the text runs on the device and its
                // alignment there, as the output draws it.
                const double turn = output.AngleToDevice(label.angle) * M_PI / 1800.0;
                // The text is treated as running along whichever axis it is closer to, so a
                // slanted label is checked in one direction only.
                const bool alongX = std::fabs(std::cos(turn)) >= std::fabs(std::sin(turn));
                // Device Y grows downwards, so text turned by 90 degrees runs towards smaller Y
                // and gets -1.
                const int forward =
                    alongX ? (std::cos(turn) > 0 ? 1 : -1) : (std::sin(turn) > 0 ? -1 : 1);
                int32_t h = label.style & 0xF;
                // XOR with 5 exchanges the alignments 1 and 4, as a flipped output does. Alignment
                // 2 is centred and needs no exchange; it would turn into 7.
                if (output.IsFlipped() && !(label.style & XTEXT_KEEP_HALIGN) && h != 2) h ^= 5;
                const SV::T_POINT<short> at = output.toDevice(label.anchor);
                const double ahead = FreeLength(at, alongX, forward, rects, size_t(i), image);
                const double behind = FreeLength(at, alongX, -forward, rects, size_t(i), image);
                // Alignment 1 lets the text run forward from the anchor. Centred text needs the
                // same room on both sides, so with 60 ahead and 25 behind only 50 count. A text 80
                // wide would then give a scale of 0.625.
                const double free = h == 1 ? ahead : h == 2 ? 2 * std::min(ahead, behind) : behind;
                scale = std::min(scale, free / width);
                // Collects the coordinate at right angles to the text, the one in which the labels
                // of neighbouring bands are stacked.
                along.push_back(alongX ? at.Y() : at.X());
            }
            // Bands need not come in device order, and only sorted places give the distances
            // between real neighbours.
            std::sort(along.begin(), along.end());
            // Labels 12 pixels apart with a font 16 high give a scale of 0.75. Labels at exactly
            // the same place are left out, since their distance of zero would shrink everything to
            // the minimum.
            for (size_t k = 1; k < along.size(); ++k)
                if (along[k] > along[k - 1])
                    scale = std::min(scale, (along[k] - along[k - 1]) / fontHeight);
        }
    }
    (void)device->ChangeFont(previous);
    if (!(scale < 1.0)) return;
    const double least =
        device->LogicToPixel(SV::T_SIZE<short>(0, 5), SV::MapMode(SV::MAP_POINT)).Height();
    // Cut to whole pixels so that the result does not exceed the room found: height 20 at scale
    // 0.625 gives 12.5 and so 12, unless five points on this device are more.
    const double fitted = std::max(least, std::floor(fontHeight * scale));
    // The lower limit can be larger than the present font. The labels then keep their size, so
    // this function never enlarges them.
    if (!(fitted < fontHeight)) return;
    // The raw height shrinks by the same ratio as the font, so a height of 100 with a font going
    // from 20 to 12 becomes 60 and the gap to the anchor stays in proportion.
    height = std::max<int32_t>(1, int32_t(std::lround(height * fitted / fontHeight)));
    (void)font.ChangeSize(SV::T_SIZE<short>(
        short(std::lround(font.GetSize().Width() * fitted / fontHeight)), short(fitted)));
}

// Extends the caller's rectangle and does not clear it first, so whatever it holds on entry stays
// included.
void LaneControlBase::GetImageOverlayRawBound(LaneDocData* data, SV::T_RECTANGLE<int32_t>* rect)
{
    if (!data || !rect) return;
    for (const LaneList::LanePtr& lane : data->GetLanes())
        if (lane) rect->Union(lane->GetLaneRegion().UnionRect());
    // This part comes from the drawing functions, so labels count only after they have been drawn
    // at least once.
    rect->Union(data->GetBoundsOfLabelsOnImage());
    if (DataAnnotationList* list = data->GetAnnotationOverlays())
        list->GetOverlayExtension(rect, true);
}
