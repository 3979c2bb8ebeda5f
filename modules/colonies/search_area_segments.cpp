// The segments of the search area, made anew from the search-area overlay
// whenever it changes: one per well of a plate, per cell of a rectangular
// dish's grid, or per sector of a circular dish (the whole dish without
// dividers); then every segment gets its number, name and label.
#include "base/geometry/rounding.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"
#include "data2d/region/region_geometry.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/search_area_overlays.h"

#include <cmath>
#include <string>
#include <vector>

using SV::T_POINT;
using LPoint = T_POINT<int32_t>;
using RegionGeometry::Dist;

namespace {

constexpr const char* kCircular = "Circular Petri Dish";
constexpr const char* kPlate24 = "Micro Titer 24";
constexpr const char* kPlate96 = "Micro Titer 96";
// A half of a divided dish: centre, rim end, 36 outline points, other rim end.
constexpr size_t kHalfPoints = 38;

std::shared_ptr<PolygonOverlay> Polygon(const std::vector<LPoint>& points)
{
    auto polygon = std::make_shared<PolygonOverlay>();
    if (!polygon->SetPoints(points)) return nullptr;
    polygon->StateSet(OVRSTATE_SELECTED, true);
    return polygon;
}

// The index of the outline point nearest to p among those nearer than
// limit, moved one on when the point after it is nearer to p than the one
// before it (the ends of the closed outline are neighbours); -1 for none.
int32_t NearestPoint(const std::vector<LPoint>& outline, const LPoint& p, double limit)
{
    double best = limit;
    int32_t found = -1;
    for (size_t i = 0; i < outline.size(); ++i) {
        const double d = Dist(outline[i], p);
        if (d < best) {
            best = d;
            found = int32_t(i);
        }
    }
    if (found < 0) return found;
    const size_t n = outline.size();
    const size_t next = (size_t(found) + 1) % n, prev = (size_t(found) + n - 1) % n;
    if (Dist(outline[next], p) < Dist(outline[prev], p)) found = int32_t(next);
    return found;
}

} // namespace

void ColonyDocData::RebuildSegments(const OverlayPtr& overlay)
{
    SegmentList& segments = m_searchArea.GetSegments();
    const size_t before = segments.size();
    XOverlayData* o = overlay.get();
    if (auto* plate = dynamic_cast<MicrotiterOverlay*>(o)) {
        const auto& wells = plate->GetWells();
        if (!segments.empty()) {
            // The same segments on the moved wells; their colonies go.
            for (size_t i = 0; i < segments.size() && i < wells.size(); ++i) {
                Segment& s = segments.At(i);
                s.SetArea(wells[i]);
                if (wells[i]) wells[i]->SetRegionNumber(s.GetNumber());
                s.GetColoniesForWrite().clear();
            }
        } else {
            for (const auto& well : wells) {
                if (!well) continue;
                Segment s(well);
                s.SetName(well->GetName());
                segments.Add(s);
            }
        }
    } else if (auto* dish = dynamic_cast<CircularSearchAreaOverlay*>(o)) {
        segments.Clear();
        if (!dish->GetDividers().empty()) {
            for (double angle : dish->GetDividers())
                DivideDish(*dish, angle);
            // Splits append their halves: the numbers follow the list again.
            for (size_t i = 0; i < segments.size(); ++i)
                segments.At(i).SetNumber(int16_t(i + 1));
        } else if (auto area = std::dynamic_pointer_cast<RegionOverlay>(overlay)) {
            segments.Add(Segment(area));
        }
    } else if (auto* rect = dynamic_cast<RectangularSearchAreaOverlay*>(o)) {
        GridSegments(*rect);
    } else {
        return;
    }
    SetAllActive(true);
    NameSegments(before);
}

void ColonyDocData::NameSegments(size_t before)
{
    SegmentList& segments = m_searchArea.GetSegments();
    const SV::String shape = m_shapeParam.GetShape();
    const bool circular = shape == SV::String(kCircular);
    const bool plate = shape == SV::String(kPlate96) || shape == SV::String(kPlate24);
    const size_t n = segments.size();
    const int32_t columns = n == 96 ? 12 : n == 24 ? 6 : 1;
    for (size_t i = 0; i < n; ++i) {
        Segment& s = segments.At(i);
        const std::shared_ptr<RegionOverlay>& area = s.GetArea();
        if (!area) continue;
        OvrLabel& label = area->GetOvrLabel();
        if (circular && (n != before || label.GetOffset() == LPoint(0, 0)) &&
            area->Points().size() >= 2) {
            // The outline's first side, turned by about 2.7 degrees and
            // lengthened by about 5 %.
            const LPoint e = area->Points()[1] - area->Points()[0];
            const int32_t dx = e.X(), dy = e.Y();
            label.SetOffset(LPoint(dx + (dx - dy) / 20, dy + (dx + dy) / 20));
        }
        const int32_t k = s.GetNumber();
        const SV::String text = plate ? MicrotiterOverlay::WellName(k - 1, columns)
                                      : SV::String(std::to_string(k).c_str());
        if (s.GetName().IsEmpty()) s.SetName(text);
        SetSegmentLabel(s);
    }
}

void ColonyDocData::DivideDish(const CircularSearchAreaOverlay& dish, double angle)
{
    const LinXForm& t = dish.GetTransformator();
    const double c = std::cos(angle), sn = std::sin(angle);
    const LPoint a = t.Translate(DPoint(0.5 + 0.5 * c, 0.5 + 0.5 * sn));
    const LPoint b = t.Translate(DPoint(0.5 - 0.5 * c, 0.5 - 0.5 * sn));
    const LPoint centre = t.Translate(DPoint(0.5, 0.5));
    SegmentList& segments = m_searchArea.GetSegments();
    if (segments.size() >= 2) {
        SplitAlongRadius(a, centre);
        SplitAlongRadius(b, centre);
        return;
    }
    const std::vector<LPoint>& outline = dish.Points();
    if (outline.empty()) return;
    int32_t found = NearestPoint(outline, a, Dist(a, b));
    if (found < 0) found = 0;
    std::vector<LPoint> p{centre, a}, q{centre, b};
    size_t k = size_t(found);
    while (p.size() < kHalfPoints)
        p.push_back(outline[k++ % outline.size()]);
    p.push_back(b);
    while (q.size() < kHalfPoints)
        q.push_back(outline[k++ % outline.size()]);
    q.push_back(a);
    auto first = Polygon(p), second = Polygon(q);
    if (!first || !second) return;
    segments.Clear();
    segments.Add(Segment(first));
    segments.Add(Segment(second));
}

void ColonyDocData::SplitAlongRadius(const LPoint& rim, const LPoint& centre)
{
    SegmentList& segments = m_searchArea.GetSegments();
    const double limit = Dist(rim, centre);
    double best = limit;
    int32_t which = -1;
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto& area = segments[i].GetArea();
        if (!area) continue;
        for (const LPoint& p : area->Points()) {
            const double d = Dist(p, rim);
            if (d < best) {
                best = d;
                which = int32_t(i);
            }
        }
    }
    if (which < 0) return;
    const std::vector<LPoint> old = segments[size_t(which)].GetArea()->Points();
    const int32_t i = NearestPoint(old, rim, limit);
    if (i < 0) return;
    // The part from the new radius on, and the part up to it: the old
    // outline runs centre, rim end, rim points, other rim end.
    std::vector<LPoint> first{centre, rim};
    first.insert(first.end(), old.begin() + i, old.end());
    std::vector<LPoint> second{centre};
    if (i > 1) second.insert(second.end(), old.begin() + 1, old.begin() + i);
    second.push_back(rim);
    auto a = Polygon(first), b = Polygon(second);
    if (!a || !b) return;
    segments.Remove(size_t(which));
    segments.Add(Segment(a));
    segments.Add(Segment(b));
}

void ColonyDocData::GridSegments(const RectangularSearchAreaOverlay& dish)
{
    SegmentList& segments = m_searchArea.GetSegments();
    segments.Clear();
    const LinXForm& t = dish.GetTransformator();
    const std::vector<double>& rows = dish.GetRows();
    const std::vector<double>& columns = dish.GetColumns();
    for (size_t y = 0; y + 1 < rows.size(); ++y)
        for (size_t x = 0; x + 1 < columns.size(); ++x) {
            const LPoint p00 = t.Translate(DPoint(columns[x], rows[y]));
            const LPoint p10 = t.Translate(DPoint(columns[x + 1], rows[y]));
            const LPoint p01 = t.Translate(DPoint(columns[x], rows[y + 1]));
            const LinXForm cell = LinXForm::CreateFrom6LPoints(LPoint(0, 0), p00, LPoint(1, 0), p10,
                                                               LPoint(0, 1), p01);
            auto rect = std::make_shared<RectangleOverlay>(false);
            rect->Transform(cell);
            rect->StateSet(OVRSTATE_SELECTED, true);
            Segment s(rect);
            s.SetActive(true);
            segments.Add(s);
        }
}
