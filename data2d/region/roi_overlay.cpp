/*
 * Keeps a rectangle region's corners in double precision and lets child overlays follow the
 * rectangle. A transformation passes CanBeTransformed first, then goes to the rectangle and to
 * each child, and ends in recalcBounds, which renews corners, bounds and extension. Moving and
 * scaling take the same path without the check. Bounds therefore have to be recalculated after the
 * children have changed, not before.
 */
#include "data2d/region/roi_overlay.h"

#include "base/geometry/d_line.h"
#include "data2d/region/region_editors.h"

#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LRect = T_RECTANGLE<int32_t>;

// --------------------------------------------------------- DRectangleOverlay

DRectangleOverlay::DRectangleOverlay(OvrType type) : RectangleOverlay(type, false) {}

DRectangleOverlay::DRectangleOverlay(const DRectangleOverlay& other)
    : RectangleOverlay(other), m_corners(other.m_corners)
{
}

DRectangleOverlay::~DRectangleOverlay() = default;

// Derives the corners from the transform by mapping the unit square, so they carry no rounding to
// pixels. Neighbours in the list share a side, as do the last and the first.
void DRectangleOverlay::recalcBounds()
{
    RectangleOverlay::recalcBounds();
    m_corners = {m_xform.TranslateDouble(DPoint(0, 0)), m_xform.TranslateDouble(DPoint(0, 1)),
                 m_xform.TranslateDouble(DPoint(1, 1)), m_xform.TranslateDouble(DPoint(1, 0))};
}

// The corners come along only from another DRectangleOverlay; from other overlays the present ones
// are kept.
XOverlayData& DRectangleOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LocalBkgRegion::operator=(other);
    if (auto* o = dynamic_cast<const DRectangleOverlay*>(&other)) m_corners = o->m_corners;
    return *this;
}

void DRectangleOverlay::NearestCorner(DPoint& result, const DPoint& p) const
{
    double best = 0;
    bool found = false;
    for (const DPoint& c : m_corners) {
        const double d = (c - p).Length();
        if (!found || d < best) {
            best = d;
            result = c;
            found = true;
        }
    }
}

void DRectangleOverlay::PointOnSideButNotEqualToP(DPoint& result, const DLine& line,
                                                  const DPoint& p) const
{
    // Starting below zero lets a corner at right angles to the line, with a value of 0, still be
    // chosen when there is no better one.
    double best = -1;
    for (const DPoint& c : m_corners) {
        DPoint v = c - p;
        const double length = v.Length();
        if (length <= 1e-10) continue;
        // Unit length makes direction alone count: for p = (0,0) and a line along (1,0), the
        // corner (4,0) scores 1 and beats (0,9), which scores 0.
        if (length > 1e-9) v = v / length;
        const double along = std::fabs(line.rx() * v.X() + line.ry() * v.Y());
        if (along > best) {
            best = along;
            result = c;
        }
    }
}

// ---------------------------------------------------------------- RoiOverlay

RoiOverlay::RoiOverlay(OvrType type) : DRectangleOverlay(type)
{
    XOverlayData::m_flags = uint16_t((XOverlayData::m_flags & ~OVRFLAG_LABEL) | OVRFLAG_ROTATE);
    m_children.ParentSet(this);
}

RoiOverlay::RoiOverlay(const RoiOverlay& other)
    : DRectangleOverlay(other), m_extension(other.m_extension),
      m_checkTransforms(other.m_checkTransforms)
{
    // The list is the copy's own, so its parent is set to this ROI and not to the one copied from.
    m_children.CopyList(other.m_children);
    m_children.ParentSet(this);
}

RoiOverlay::~RoiOverlay() = default;

bool RoiOverlay::CanBeTransformed(const LinXForm& form) const
{
    if (!m_checkTransforms) return true;
    const double* m = form.GetMatrix();
    for (int i = 0; i < 6; ++i) {
        const double a = std::fabs(m[i]);
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // too. The lower bound leaves room for rounding residue: the cosine of a quarter turn
        // comes out near 6e-17 and passes.
        if (!(a < 1e30) || (a != 0 && a < 1e-30)) return false;
    }
    if ((m[0] == 0 && m[3] == 0) || (m[1] == 0 && m[4] == 0)) return false;
    // Tried on a copy, so m_xform is unchanged whatever the answer. A side of 40 pixels scaled by
    // 0.1 would become 4 and is refused; by 0.2 it becomes 8 and is allowed.
    LinXForm composed = m_xform;
    composed ^= form;
    const double* c = composed.GetMatrix();
    // The images of the unit vectors without the translation.
    const double ux = std::hypot(c[0], c[3]);
    const double uy = std::hypot(c[1], c[4]);
    return ux > 5 && uy > 5;
}

// A refused form is dropped without notice and before anything has changed, so rectangle and
// children cannot drift apart.
void RoiOverlay::Transform(const LinXForm& form)
{
    if (!CanBeTransformed(form)) return;
    DRectangleOverlay::Transform(form);
    for (const OverlayPtr& child : m_children)
        if (child) child->Transform(form);
    recalcBounds();
}

void RoiOverlay::Transform(const RTransformation& trafo)
{
    LinXOverlayData::Transform(trafo);
}

void RoiOverlay::MoveBy(const T_POINT<int32_t>& delta)
{
    DRectangleOverlay::MoveBy(delta);
    for (const OverlayPtr& child : m_children)
        if (child) child->MoveBy(delta);
    recalcBounds();
}

void RoiOverlay::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    DRectangleOverlay::ScaleBy(x, y, xZero, yZero);
    for (const OverlayPtr& child : m_children)
        if (child) child->ScaleBy(x, y, xZero, yZero);
    recalcBounds();
}

void RoiOverlay::StateSet(uint32_t bits, bool on)
{
    DRectangleOverlay::StateSet(bits, on);
    m_children.StateSet(bits, on);
}

void RoiOverlay::SetLabelFont(const SV::Font& font)
{
    DRectangleOverlay::SetLabelFont(font);
    for (const OverlayPtr& child : m_children)
        if (child) child->SetLabelFont(font);
}

void RoiOverlay::SetupAfterLoad()
{
    DRectangleOverlay::SetupAfterLoad();
    m_children.SetupAfterLoad();
}

// Each child recalculates before its bounds are read, as the union would otherwise use its old
// position. The extension starts from the ROI's bounds after these have grown.
void RoiOverlay::recalcBounds()
{
    DRectangleOverlay::recalcBounds();
    for (const OverlayPtr& child : m_children)
        if (child) {
            child->recalcBounds();
            m_rect.Union(child->GetBounds(false));
        }
    LRect e = GetBounds(true);
    for (const OverlayPtr& child : m_children)
        if (child) e.Union(child->GetBounds(true));
    // Bounds from 0 to 100 become -10 to 110. An empty rectangle is left alone, since growing it
    // could make it look filled.
    if (!e.IsEmpty()) e = LRect(e.Left() - 10, e.Top() - 10, e.Right() + 10, e.Bottom() + 10);
    m_extension = e;
}

void RoiOverlay::Draw(XOutput& output)
{
    LocalBkgRegion::Draw(output);
    const bool active = HasState(OVRSTATE_ACTIVE);
    for (const OverlayPtr& child : m_children) {
        if (!child) continue;
        // Set again at each drawing, so a child added since the last state change also shows the
        // ROI's active state.
        child->StateSet(OVRSTATE_ACTIVE, active);
        child->Paint(output);
    }
    DrawExtensions(output);
}

// Children and extension are not assigned here; each ROI keeps its own list.
XOverlayData& RoiOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    if (auto* o = dynamic_cast<const RoiOverlay*>(&other)) m_checkTransforms = o->m_checkTransforms;
    DRectangleOverlay::operator=(other);
    return *this;
}

// The editor is returned as a plain pointer from new, and the ROI keeps no reference to it.
XOverlayEditor* RoiOverlay::CreateEditor(XOutput& output, const std::shared_ptr<XOverlayData>& self)
{
    return new RoiOverlayEditor(output, self);
}
