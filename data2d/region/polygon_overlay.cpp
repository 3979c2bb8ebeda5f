/*
 * Keeps a polygon as two parallel lists: the model points in m_polyPoints, which are stored, and
 * the image outline in m_points, which is derived from them through the transform. Edits arrive as
 * image points, go through the inverse transform into the model, and end in recalcBounds, which
 * rebuilds the outline and the bounding rectangle. Index i means the same vertex in both lists,
 * and the editors rely on that. The freehand shape shares all of this and differs in its type, its
 * starting count and its editor.
 */
#include "data2d/region/polygon_overlay.h"

#include "base/geometry/rectangle_helpers.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/polygon_editor.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LPoint = T_POINT<int32_t>;

// ---------------------------------------------------------------- PolyPoints

int PolyPoints::Read(XLoader* loader)
{
    // Cleared first and filled only after both reads succeed, so a failure leaves no partial list.
    // A count of 0 is valid and returns 1.
    m_points.clear();
    unsigned short count = 0;
    if (!loader->ReadUShortItem(&count, 1)) return 0;
    std::vector<SV::T_PAIR<int32_t>> pairs(count);
    if (count > 0 && !loader->ReadLPairItem(pairs.data(), count)) return 0;
    m_points.reserve(count);
    for (const auto& p : pairs)
        m_points.emplace_back(p.A(), p.B());
    return 1;
}

int PolyPoints::Write(XLoader* loader) const
{
    // Tested before the cast: 65,536 points would otherwise be stored as a count of 0.
    if (m_points.size() > MaxPoints) return 0;
    const unsigned short count = (unsigned short)m_points.size();
    if (!loader->WriteWordItem(&count, 1)) return 0;
    std::vector<SV::T_PAIR<int32_t>> pairs;
    pairs.reserve(count);
    for (const LPoint& p : m_points)
        pairs.emplace_back(p.X(), p.Y());
    // An empty list is stored as its count alone, which Read accepts.
    return count == 0 ? 1 : loader->WriteLPairItem(pairs.data(), count);
}

// ------------------------------------------------------------ PolygonOverlay

PolygonOverlay::PolygonOverlay() : PolygonOverlay(OVRTYPE_REG_POLYGON, 2) {}

// Edge and model points start with the same count, so their indices match from the beginning. The
// model points start at (0,0).
PolygonOverlay::PolygonOverlay(OvrType type, uint32_t count)
    : RegionOverlay(type, count), m_polyPoints(count)
{
}

PolygonOverlay::PolygonOverlay(const PolygonOverlay& other)
    : RegionOverlay(other), m_polyPoints(other.m_polyPoints)
{
}

PolygonOverlay::~PolygonOverlay() = default;

bool PolygonOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_REG_POLYGON || type == OVRTYPE_REGION || RegionOverlay::IsA(type);
}

XOverlayData& PolygonOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    AssignRegion(other);
    // Model points come only from another polygon; assigning any other shape leaves the present
    // ones in place.
    if (auto* o = dynamic_cast<const PolygonOverlay*>(&other)) m_polyPoints = o->m_polyPoints;
    return *this;
}

void PolygonOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    // The region's own entries are registered first, so tag 201 comes after them.
    RegionOverlay::Registrate(list, mode, user);
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT)
        list->Registrate(
            201, XLoadList::LoaderLink([this](XLoader* l, void*) { m_polyPoints.Read(l); }));
    else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT)
        list->Registrate(
            201, XLoadList::LoaderLink([this](XLoader* l, void*) { m_polyPoints.Write(l); }));
}

void PolygonOverlay::recalcBounds()
{
    const std::vector<LPoint>& model = m_polyPoints.Points();
    // With fewer than two points the outline and rectangle stay as they were, so SetPoints and
    // RemoveDuplicates fill the outline themselves in that case.
    if (model.size() < 2) return;
    m_points.resize(model.size());
    for (size_t i = 0; i < model.size(); ++i)
        m_points[i] = m_xform.Translate(model[i]);
    // Starts from the first point, so the image origin does not slip into the bounds.
    T_RECTANGLE<int32_t> r(m_points.front(), m_points.front());
    for (const LPoint& p : m_points)
        UnionRectangle(r, p);
    m_rect = r;
}

void PolygonOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    std::vector<LPoint>& model = m_polyPoints.Points();
    // Model points are whole numbers, so the vertex can land beside the given point: at a scale of
    // 3, image 10 becomes model 3 and recalcBounds puts it at 9.
    const LPoint local = m_inverse.Translate(point);
    if (index < model.size()) {
        model[index] = local;
        if (index < m_points.size()) m_points[index] = point;
    } else if (index == model.size() && model.size() < PolyPoints::MaxPoints) {
        model.push_back(local);
        // Brings the outline to the model's former length, so the new point gets the same index in
        // both lists.
        m_points.resize(model.size() - 1);
        m_points.push_back(point);
    } else {
        return;
    }
    recalcBounds();
}

// An index equal to the count appends, which the editor uses for the closing side. An insertion
// beyond the end or at the point limit changes nothing, and the caller sees this only from the
// count.
void PolygonOverlay::InsertEdge(uint32_t index, const LPoint& point)
{
    std::vector<LPoint>& model = m_polyPoints.Points();
    if (index > model.size() || model.size() >= PolyPoints::MaxPoints) return;
    model.insert(model.begin() + index, m_inverse.Translate(point));
    if (index <= m_points.size()) m_points.insert(m_points.begin() + index, point);
    recalcBounds();
}

void PolygonOverlay::RemoveEdge(uint32_t index)
{
    std::vector<LPoint>& model = m_polyPoints.Points();
    // Refusing below four points keeps at least a triangle after every removal.
    if (model.size() < 4 || index >= model.size()) return;
    model.erase(model.begin() + index);
    if (index < m_points.size()) m_points.erase(m_points.begin() + index);
    recalcBounds();
}

bool PolygonOverlay::SetPoints(const std::vector<LPoint>& modelPoints)
{
    // Tested before anything is assigned, so a refused list leaves the shape unchanged.
    if (modelPoints.size() > PolyPoints::MaxPoints) return false;
    m_polyPoints.Points() = modelPoints;
    if (modelPoints.size() < 2) {
        m_points.clear();
        for (const LPoint& p : modelPoints)
            m_points.push_back(m_xform.Translate(p));
    }
    recalcBounds();
    return true;
}

void PolygonOverlay::RemoveDuplicates()
{
    std::vector<LPoint>& model = m_polyPoints.Points();
    // Drops an explicit closing point, since the last side returns to the first vertex anyway.
    // (0,0), (4,0), (4,0), (0,0) loses its last point here and one (4,0) in the next step. One
    // point always remains of a list that was not empty.
    while (model.size() > 1 && model.back() == model.front())
        model.pop_back();
    model.erase(std::unique(model.begin(), model.end()), model.end());
    // Rebuilt by hand because recalcBounds does nothing when a single point is left, and the
    // outline would keep its old length.
    m_points.clear();
    for (const LPoint& p : model)
        m_points.push_back(m_xform.Translate(p));
    recalcBounds();
}

std::shared_ptr<XOverlayData> PolygonOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<PolygonOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

XOverlayEditor* PolygonOverlay::CreateEditor(XOutput& output,
                                             const std::shared_ptr<XOverlayData>& self)
{
    return new PolygonEditor(output, self);
}

// ----------------------------------------------------------- FreeHandOverlay

FreeHandOverlay::FreeHandOverlay() : PolygonOverlay(OVRTYPE_REG_FREEHAND, 1) {}

FreeHandOverlay::FreeHandOverlay(const FreeHandOverlay& other) : PolygonOverlay(other) {}

FreeHandOverlay::~FreeHandOverlay() = default;

bool FreeHandOverlay::IsA(OvrType type) const
{
    // Also answers to the polygon type, so code that asks for polygons accepts freehand regions.
    return type == OVRTYPE_REGION || type == OVRTYPE_REG_POLYGON || type == OVRTYPE_REG_FREEHAND ||
           PolygonOverlay::IsA(type);
}

// Needed beside the polygon's version, which would build a PolygonOverlay and lose the freehand
// editor.
std::shared_ptr<XOverlayData> FreeHandOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<FreeHandOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

XOverlayEditor* FreeHandOverlay::CreateEditor(XOutput& output,
                                              const std::shared_ptr<XOverlayData>& self)
{
    return new FreeHandEditor(output, self);
}
