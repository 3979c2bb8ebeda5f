// Bands and band lists drawn through a profile's map.
#include "data1d/peak/peak.h"
#include "data1d/peak/peak_list.h"
#include "data1d/profile/pro_map.h"

#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Point = SV::T_POINT<short>;

// The lower of value 0 and the graph's lowest value, as a view y.
short BottomY(const ProMap& map)
{
    // Both ends of the data axis go into the minimum because either one can be the lower. An axis
    // from 5 to 100 gives 0, one from -20 to 100 gives -20.
    const double low = std::min({0.0, map.DataTop(), map.DataBottom()});
    return map.ToViewY(low, 1);
}

// Index along the samples of a reference position.
long SampleIndex(const ProMap& map, double reference)
{
    const double i = reference - map.DataOffset();
    // A double outside the range of the integer type has no defined conversion, so the value is
    // limited before the cast. The cast drops the fraction; callers still have to bound the index
    // to their sample count.
    return long(std::clamp(i, -2147483648.0, 2147483647.0));
}

// The view's left edge may have the larger x, so the test orders the edges first. Both edges count
// as inside.
bool Inside(const ProMap& map, short x)
{
    return x >= std::min(map.ViewLeft(), map.ViewRight()) &&
           x <= std::max(map.ViewLeft(), map.ViewRight());
}

void DrawPolygon(SV::OutputDevice* device, const std::vector<Point>& points)
{
    // Fewer than three points enclose no area.
    if (points.size() < 3) return;
    // The polygon takes its point count as 16 bits. Without the cap a longer outline would wrap to
    // a small count; with it the points past the limit are left off.
    const size_t n = std::min<size_t>(points.size(), 0xFFFD);
    device->DrawPolygon(SV::Polygon(uint16_t(n), points.data()));
}

} // namespace

// ------------------------------------------------------------------ Peak

bool Peak::ViewBounds(const ProMap& map, unsigned count, short& left, short& right) const
{
    const Data& d = *m_data;
    const bool inv = map.IsInverted();
    // The boundaries are chosen so that a band covers whole samples: 10 to 19 runs from the
    // reference of 10 to that of 20, ten samples wide. On an inverted map the pair is 19 and 9
    // instead.
    const double a = map.ProfileToReference(inv ? d.end : d.start);
    double b = map.ProfileToReference(inv ? double(d.start) - 1 : double(d.end) + 1);
    // The boundary after the last sample is drawn at the last sample.
    const double last = map.DataOffset() + double(count) - 1;
    // A count of 0 switches this cap off, which Fill relies on. With offset 0 and 100 samples, a
    // boundary at reference 100 is pulled back to 99.
    if (count > 0 && b > last) b = last;
    const double lo = std::min(map.DataLeft(), map.DataRight());
    const double hi = std::max(map.DataLeft(), map.DataRight());
    // A band that only touches an edge of the data range still counts as visible. On false, left
    // and right are not written, so callers must not use them.
    if (std::max(a, b) < lo || std::min(a, b) > hi) return false;
    // a and b are reference positions by now, and the qualified call picks XMap's own conversion
    // for them.
    left = map.XMap::ToViewX(a);
    right = map.XMap::ToViewX(b);
    return true;
}

void Peak::Draw(SV::OutputDevice* device, const ProMap& map, const double* values,
                const double* base, unsigned count, int32_t flags) const
{
    if (!device || !values || count == 0 || IsEmpty()) return;
    short xa = 0, xb = 0;
    if (!ViewBounds(map, count, xa, xb)) return;
    // The view may run in either direction on both axes, so the edges are put in order once and
    // the code below can compare against them directly.
    const short vl = std::min(map.ViewLeft(), map.ViewRight());
    const short vr = std::max(map.ViewLeft(), map.ViewRight());
    const short top = std::min(map.ViewTop(), map.ViewBottom());
    const short bottom = std::max(map.ViewTop(), map.ViewBottom());
    if (std::max(xa, xb) < vl || std::min(xa, xb) > vr) return;
    // Direction from the first boundary to the second, used to turn the bracket ticks inward. With
    // xa 100 and xb 50 it is -1: the tick at 100 goes left and the one at 50 goes right.
    const int dir = xb >= xa ? 1 : -1;

    if (flags & D1DRAW_BRACKETS) {
        const short tick = short(device->GetTextWidth(SV::String("a")) / 2);
        for (int side = 0; side < 2; ++side) {
            const short x = side == 0 ? xa : xb;
            // A bracket is drawn only at a boundary that is really in view, so a band cut by the
            // view's edge shows an open side there.
            if (!Inside(map, x)) continue;
            const short t = short(x + (side == 0 ? dir : -dir) * tick);
            device->DrawLine(Point(x, top), Point(x, bottom));
            device->DrawLine(Point(x, top), Point(t, top));
            device->DrawLine(Point(x, bottom), Point(t, bottom));
        }
    }
    if (flags & D1DRAW_EXTENT) {
        const short tick = short(device->GetTextHeight() / 2);
        // Unlike the brackets, the extent line is cut to the view, so a band that sticks out still
        // gets a line and end ticks at the view's edge.
        const short x1 = std::max(vl, std::min(xa, xb));
        const short x2 = std::min(vr, std::max(xa, xb));
        for (int edge = 0; edge < 2; ++edge) {
            const short y = edge == 0 ? top : bottom;
            const short t = short(edge == 0 ? y + tick : y - tick);
            device->DrawLine(Point(x1, y), Point(x2, y));
            device->DrawLine(Point(x1, y), Point(x1, t));
            device->DrawLine(Point(x2, y), Point(x2, t));
        }
    }
    const bool withBase = base && !IsBkg();
    const short low = BottomY(map);
    const Data& d = *m_data;
    const bool inv = map.IsInverted();
    // The same two boundaries as in ViewBounds and in the same order, so refs[side] belongs to
    // xs[side]. They are taken again without the cap because here they serve to find the sample to
    // read.
    const double refs[2] = {map.ProfileToReference(inv ? d.end : d.start),
                            map.ProfileToReference(inv ? double(d.start) - 1 : double(d.end) + 1)};
    const short xs[2] = {xa, xb};
    for (int side = 0; side < 2; ++side) {
        // The boundary one past the end may have no sample. With offset 0, 100 samples and a
        // reference of 100, the index 100 becomes 99, the place where ViewBounds put the line too.
        const long i = std::clamp<long>(SampleIndex(map, refs[side]), 0, long(count) - 1);
        const short y1 = map.ToViewY(values[i], 1);
        const short y2 = withBase ? map.ToViewY(base[i], 1) : low;
        device->DrawLine(Point(xs[side], y1), Point(xs[side], y2));
    }
}

int Peak::Fill(SV::OutputDevice* device, const ProMap& map, const Point* curve, const Point* base,
               int count) const
{
    if (!device || !curve || count <= 0 || IsEmpty()) return 0;
    // The whole sample range: the points carry the view x of the samples.
    short xa = 0, xb = 0;
    if (!ViewBounds(map, 0, xa, xb)) return 0;
    const short x1 = std::min(xa, xb), x2 = std::max(xa, xb);
    std::vector<Point> poly;
    // Points are picked by view x, both boundaries included, so curve must hold x values made with
    // the same map.
    for (int i = 0; i < count; ++i)
        if (curve[i].X() >= x1 && curve[i].X() <= x2) poly.push_back(curve[i]);
    if (poly.empty()) return 0;
    // Copies, not references: the pushes below may move the vector's storage.
    const Point first = poly.front(), last = poly.back();
    if (base && !IsBkg()) {
        // The base is walked backwards so that the outline returns from right to left under the
        // curve and closes without crossing itself.
        for (int i = count; i-- > 0;)
            if (base[i].X() >= x1 && base[i].X() <= x2) poly.push_back(base[i]);
    } else {
        const short low = BottomY(map);
        // The bottom line is two corners, first below the last curve point and then below the
        // first, which keeps the outline in one direction.
        poly.emplace_back(last.X(), low);
        poly.emplace_back(first.X(), low);
    }
    DrawPolygon(device, poly);
    return int(poly.size());
}

// -------------------------------------------------------------- PeakList

int PeakList::PenIndex(const Peak& peak, int32_t flags)
{
    // The result is 1, 2 or 3, so a pens array needs at least four entries. Selection chooses the
    // pen only without D1DRAW_BY_STANDARD; with it only the standards count.
    if (!(flags & D1DRAW_BY_STANDARD)) return peak.IsSelected() ? 2 : 1;
    if ((flags & D1DRAW_QSTD_PEN) && peak.IsQStd()) return 3;
    if ((flags & D1DRAW_RSTD_PEN) && peak.IsRStd()) return 3;
    return 1;
}

// Fills the bands that accept(index, band) lets through. The samples are turned into view points
// once, and each band then cuts its own part out of them in Fill.
template <class Accept>
void PeakList::FillAreas(SV::OutputDevice* device, const ProMap& map, const double* values,
                         const double* base, unsigned count, const SV::Pen* pens, int32_t flags,
                         Accept accept) const
{
    if (!device || !values || !pens || size() == 0 || count == 0) return;
    std::vector<Point> curve, under;
    map.StretchPoint(values, curve);
    if (curve.empty()) return;
    if (base) map.StretchPoint(base, under);
    // Fill walks curve and base with one count, so a base with a different number of points is
    // dropped and the areas go down to the bottom line.
    const bool withBase = base && under.size() == curve.size();
    // The null pen keeps the polygons from getting an outline. Pen and brush are both put back
    // after the loop.
    const SV::Pen oldPen = device->ChangePen(SV::Pen(SV::PEN_NULL));
    const SV::Brush oldBrush = device->GetFillInBrush();
    for (size_t i = 0; i < size(); ++i) {
        const Peak& p = m_data->bands[i];
        short a = 0, b = 0;
        if (!accept(i, p) || !p.ViewBounds(map, count, a, b)) continue;
        // The hatch direction alternates with the index in the list, so adjacent bands can be told
        // apart even when they share a colour.
        SV::Brush brush(pens[PenIndex(p, flags)].GetColor(),
                        i % 2 == 0 ? SV::BRUSH_UPDIAG : SV::BRUSH_DOWNDIAG);
        brush.ChangeTransparent(true);
        device->ChangeFillInBrush(brush);
        p.Fill(device, map, curve.data(), withBase ? under.data() : nullptr, int(curve.size()));
    }
    device->ChangeFillInBrush(oldBrush);
    device->ChangePen(oldPen);
}

// Common path of the DrawPeaks, DrawPeak and DrawSelection calls: clip, fill if asked, then the
// boundary lines on top of the areas.
template <class Accept>
void PeakList::DrawBands(SV::OutputDevice* device, const ProMap& map, const double* values,
                         const double* base, unsigned count, const SV::Pen* pens, int32_t flags,
                         Accept accept) const
{
    if (!device || !values || !pens || size() == 0 || count == 0) return;
    if (map.ViewWidth() == 0 || map.ViewHeight() == 0) return;
    // With D1DRAW_PREPARED the device is used as it stands. Otherwise its state is pushed here and
    // popped at the end, so no return may be added in between.
    const bool clip = !(flags & D1DRAW_PREPARED);
    if (clip) {
        device->Push();
        device->IntersectClipRegion(map.ClipRect());
    }
    if (flags & D1DRAW_FILL) FillAreas(device, map, values, base, count, pens, flags, accept);
    if (map.DataRight() != map.DataLeft()) {
        const SV::Pen old = device->GetPen();
        for (size_t i = 0; i < size(); ++i) {
            const Peak& p = m_data->bands[i];
            if (!accept(i, p)) continue;
            device->ChangePen(pens[PenIndex(p, flags)]);
            p.Draw(device, map, values, base, count, flags);
        }
        device->ChangePen(old);
    }
    if (clip) device->Pop();
}

void PeakList::DrawPeaks(SV::OutputDevice* device, const ProMap& map, const double* values,
                         const double* base, unsigned count, const SV::Pen* pens,
                         int32_t flags) const
{
    DrawBands(device, map, values, base, count, pens, flags,
              [](size_t, const Peak&) { return true; });
}

void PeakList::DrawPeak(PeakIndex index, SV::OutputDevice* device, const ProMap& map,
                        const double* values, const double* base, unsigned count,
                        const SV::Pen* pens, int32_t flags) const
{
    // An index that matches no band simply draws nothing.
    DrawBands(device, map, values, base, count, pens, flags,
              [index](size_t i, const Peak&) { return long(i) == long(index); });
}

void PeakList::DrawSelection(const int* selection, SV::OutputDevice* device, const ProMap& map,
                             const double* values, const double* base, unsigned count,
                             const SV::Pen* pens, int32_t flags) const
{
    if (!selection) return;
    // Draws only the bands whose state differs from the given selection, such as an unselected
    // band with a nonzero entry. The array must hold one entry for each band.
    DrawBands(device, map, values, base, count, pens, flags, [selection](size_t i, const Peak& p) {
        return (selection[i] != 0) != p.IsSelected();
    });
}

void PeakList::DrawPeakAreas(SV::OutputDevice* device, const ProMap& map, const double* values,
                             const double* base, unsigned count, const SV::Pen* pens,
                             int32_t flags) const
{
    // Goes straight to FillAreas, so no clip region is set here as DrawBands would do.
    FillAreas(device, map, values, base, count, pens, flags,
              [](size_t, const Peak&) { return true; });
}

void PeakList::DrawPeakArea(PeakIndex index, SV::OutputDevice* device, const ProMap& map,
                            const double* values, const double* base, unsigned count,
                            const SV::Pen* pens, int32_t flags) const
{
    FillAreas(device, map, values, base, count, pens, flags,
              [index](size_t i, const Peak&) { return long(i) == long(index); });
}

void PeakList::DrawSelectionAreas(const int* selection, SV::OutputDevice* device, const ProMap& map,
                                  const double* values, const double* base, unsigned count,
                                  const SV::Pen* pens, int32_t flags) const
{
    if (!selection) return;
    FillAreas(device, map, values, base, count, pens, flags, [selection](size_t i, const Peak& p) {
        return (selection[i] != 0) != p.IsSelected();
    });
}
