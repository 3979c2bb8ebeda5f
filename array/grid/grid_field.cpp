/*
 * Implements the tree node that has an outline of four corners, a diagram rectangle and at most
 * one child matrix. Operations with a level compare it with m_level, which InitGrid sets: a deeper
 * level goes to the child, the field's own is answered from its flags and corners. Selecting keeps
 * the bits of field and child together, and the field's bit follows what remains selected below.
 * Layout, moves and transforms pass down to the child and clear the alignment bits. SetSpotting
 * and SetFieldMatrix create or resize the child but assign no levels, so InitGrid has to follow
 * them.
 */
#include "array/grid/grid_field.h"

#include "array/display/edge_form.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/array_rating.h"
#include "base/geometry/rectangle_helpers.h"

#include <algorithm>

namespace {

// The sign of the cross product of (a - b) and (p - b), in doubles so that
// no coordinate overflows.
int Side(const GridEntry::Point& a, const GridEntry::Point& b, const GridEntry::Point& p)
{
    const double cross = (double(a.X()) - b.X()) * (double(p.Y()) - b.Y()) -
                         (double(a.Y()) - b.Y()) * (double(p.X()) - b.X());
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

} // namespace

GridField::GridField(uint16_t flags) : GridRefEntry(flags) {}

// The copy shares the child, whose back pointers still name the original until InitGrid runs on
// the copy. m_self is not taken over, and the enable_shared_from_this base starts afresh, so the
// copy never hands out the original's ownership.
GridField::GridField(const GridField& other)
    : GridRefEntry(other), std::enable_shared_from_this<GridField>(),
      m_diagramTopLeft(other.m_diagramTopLeft), m_diagramBottomRight(other.m_diagramBottomRight),
      m_child(other.m_child), m_level(other.m_level)
{
    std::copy(other.m_corners, other.m_corners + 4, m_corners);
}

GridField& GridField::operator=(const GridField& other)
{
    // Besides saving work, this keeps std::copy from being given the same array as source and
    // destination, which it does not allow.
    if (&other == this) return *this;
    m_flags = other.m_flags;
    std::copy(other.m_corners, other.m_corners + 4, m_corners);
    m_diagramTopLeft = other.m_diagramTopLeft;
    m_diagramBottomRight = other.m_diagramBottomRight;
    m_level = other.m_level;
    // Shares the child instead of copying it; the former child is destroyed here if this field was
    // its last holder.
    m_child = other.m_child;
    return *this;
}

// As sole holder the field takes the child down with it, so there is nothing to unlink.
GridField::~GridField()
{
    // A child that a copy of the grid shares still points at this field
    // (and at its holder); it lets go of both, so that no walk up from it
    // reaches a field that is gone. The next InitGrid of the grid that
    // keeps it links it again.
    if (!m_child || m_child.use_count() <= 1) return;
    if (HasFieldMatrixChild())
        static_cast<GridFieldMatrix&>(*m_child).Unlink(this);
    else if (HasSpottingChild())
        static_cast<GridSpottingMatrix&>(*m_child).Unlink(this);
}

// Tries m_self first, then the control block of a field allocated by itself, as Clone does with
// make_shared. When neither is alive the result is null, where the standard shared_from_this would
// throw.
std::shared_ptr<GridField> GridField::shared_from_this()
{
    if (auto self = m_self.lock()) return self;
    return weak_from_this().lock();
}

std::shared_ptr<const GridField> GridField::shared_from_this() const
{
    if (auto self = m_self.lock()) return self;
    return weak_from_this().lock();
}

// The kind is checked before the cast, so only a field passes on corners, levels and child; from
// any other node just the flags are taken.
GridRefEntry& GridField::operator=(const GridRefEntry& other)
{
    if (other.GetType() == FIELD) return *this = static_cast<const GridField&>(other);
    return GridRefEntry::operator=(other);
}

std::shared_ptr<GridRefEntry> GridField::Clone(GridRefEntry*, GridRefEntry* container,
                                               bool all) const
{
    auto field = std::make_shared<GridField>();
    *field = *this;
    // The assignment above has already shared the child. It is replaced by a deep copy when all is
    // set or this field is selected; otherwise both fields go on holding the same matrix, and
    // changing it through one shows in the other.
    if (m_child && (all || IsSelected())) {
        field->m_child = m_child->Clone(field.get(), container, all);
        // A child that cannot be copied fails the whole copy rather than
        // leaving a field without its content.
        if (!field->m_child) return nullptr;
    }
    return field;
}

int32_t GridField::GetTotalRows(short level, PairStack& positions) const
{
    return m_child ? m_child->GetTotalRows(level, positions) : 0;
}

int32_t GridField::GetTotalCols(short level, PairStack& positions) const
{
    return m_child ? m_child->GetTotalCols(level, positions) : 0;
}

void GridField::InitGrid(int mask, short level, GridRefEntry*, GridRefEntry* container)
{
    m_level = level;
    // The child gets this field as its owner, which also relinks a child that was shared with
    // another grid. The container passes through unchanged, because a field has no rows or columns
    // to index. A root field at level 0 hands down level 1.
    if (m_child) m_child->InitGrid(mask, short(level + 1), this, container);
}

void GridField::InitLevel(short level)
{
    if (!m_child) return;
    // At its own level the field's bit decides for everything below; a field above the level only
    // passes the call on, and one below it does nothing.
    if (m_level == level) {
        if (IsSelected())
            m_child->SelectAll();
        else
            m_child->UnselectAll();
    } else if (m_level < level) {
        m_child->InitLevel(level);
    }
}

bool GridField::HasLevel(short level, bool any) const
{
    if (m_child && m_level < level) return m_child->HasLevel(level, any);
    // A field without a child that is asked for a deeper level lands here too and answers false,
    // as the levels differ.
    return level == m_level && (any || IsSelected());
}

int32_t GridField::GetEntryCount(short level, uint16_t flags) const
{
    if (m_child && m_level < level) return m_child->GetEntryCount(level, flags);
    return level == m_level && HasAllFlags(flags) ? 1 : 0;
}

GridDot* GridField::GetDotAt(const Point& point, const Size& size, bool any) const
{
    return m_child ? m_child->GetDotAt(point, size, any) : nullptr;
}

GridDot* GridField::GetDiagramDotAt(const Point& point) const
{
    return m_child ? m_child->GetDiagramDotAt(point) : nullptr;
}

GridEntry* GridField::GetNeighbour(const GridEntry* entry, Type type, PairStack& directions,
                                   PairStack& positions) const
{
    // A field holds no entries of its own: it is only passed through.
    if (entry || !m_child) return nullptr;
    // With no positions left the walk ends at the child itself, which counts only if it is of the
    // wanted kind. Otherwise the child takes the next position from the stack.
    if (positions.IsEmpty()) return m_child->GetType() == type ? m_child.get() : nullptr;
    return m_child->GetNeighbour(nullptr, type, directions, positions);
}

int32_t GridField::Accept(ConstCompanionVisitor& visitor, const GridRefEntry* companion) const
{
    // A companion of another kind is passed as null, so the visitor has one case to test and never
    // sees a wrongly cast node.
    const GridField* other = companion && companion->GetType() == FIELD
                                 ? static_cast<const GridField*>(companion)
                                 : nullptr;
    return visitor.VisitField(*this, other);
}

int32_t GridField::Accept(CompanionVisitor& visitor, GridRefEntry* companion)
{
    GridField* other =
        companion && companion->GetType() == FIELD ? static_cast<GridField*>(companion) : nullptr;
    return visitor.VisitField(*this, other);
}

int32_t GridField::Accept(ConstGridVisitor& visitor) const
{
    return visitor.VisitField(*this);
}

int32_t GridField::Accept(GridVisitor& visitor)
{
    return visitor.VisitField(*this);
}

void GridField::Rearange(const Point corners[4], bool all)
{
    std::copy(corners, corners + 4, m_corners);
    // The child is laid out in the corners just stored, so the copy must come first. Without all,
    // the child's own selected bit decides, which is why SetSelected writes that bit as well.
    if (m_child && (all || m_child->IsSelected())) m_child->Rearange(m_corners, all);
    // ALIGN_STATE (0x0030) covers ALIGNED and SET; UNALIGN (0x0080) survives, so an excluded field
    // stays excluded.
    ClearFlags(ALIGN_STATE);
}

void GridField::MoveBy(const Point& offset)
{
    // Moves regardless of selection, and leaves the diagram corners where they are.
    Offset(offset);
    if (m_child) m_child->MoveBy(offset);
    ClearFlags(ALIGN_STATE);
}

void GridField::Transform(short level, const EdgeForm& form)
{
    // An unselected field stops the call for its whole subtree, so selected entries below it are
    // reached only while its own bit is set too.
    if (!IsSelected()) return;
    // Corners go through the form only when the level is the field's own or one above. For level 3
    // and a field at level 1 they stay put here, and are fitted to the moved dots afterwards.
    if (m_level >= level)
        for (Point& p : m_corners)
            p = form.Translate(p);
    if (m_child) {
        m_child->Transform(level, form);
        if (level > 1 && HasSpottingChild()) {
            // The corners follow the dots: the similarity that carries the
            // dots' cell centres in the present corners onto where the dots
            // now are.
            ArrayRating::CalcAdjustEdges fit;
            const ArrayRating::Rating rating = ArrayRating::InterpolateDotCentres(
                fit, static_cast<const GridSpottingMatrix&>(*m_child), m_corners);
            // Without a rating the corners stay as they are.
            if (rating)
                for (Point& p : m_corners)
                    p = rating->Apply(p);
        } else if (HasFieldMatrixChild()) {
            m_child->GetSelBound(1, m_corners, true, true);
        }
    }
    ClearFlags(ALIGN_STATE);
}

GridEntry::Rect GridField::GetBoundRect(short level, const EdgeForm& form, bool all) const
{
    if (m_child && m_level < level) return m_child->GetBoundRect(level, form, all);
    // EMPTY is tested only at the field's own level; for a deeper one the child has already
    // answered.
    if (HasAllFlags(EMPTY) || level != m_level) return EmptyRect();
    Rect bound;
    // Each corner is translated before it is united, so the box encloses the transformed outline.
    for (const Point& p : m_corners)
        UnionRectangle(bound, form.Translate(p));
    return bound;
}

bool GridField::GetSelBound(short level, Point corners[4], bool first, bool all) const
{
    if (m_child && m_level < level) return m_child->GetSelBound(level, corners, first, all);
    if (HasAllFlags(EMPTY) || level != m_level) return false;
    // The first contribution overwrites the caller's corners and later ones widen them. On false
    // they are untouched, so first must stay true until some entry has returned true.
    if (first)
        std::copy(m_corners, m_corners + 4, corners);
    else
        InflateEdges(corners, m_corners);
    return true;
}

GridEntry::Point GridField::GetPosition() const
{
    // Four 32-bit coordinates can exceed 32 bits when added, hence the 64-bit sums. The division
    // drops the fraction: 0, 0, 10 and 11 add up to 21 and give 5.
    int64_t x = 0, y = 0;
    for (const Point& p : m_corners) {
        x += p.X();
        y += p.Y();
    }
    return Point(int32_t(x / 4), int32_t(y / 4));
}

const GridEntry::Point* GridField::GetTopLeft(short level, bool diagram) const
{
    // The pointer leads into the field itself, so it is valid only as long as the field lives and
    // shows later changes of the corners.
    if (level == m_level) return diagram ? &m_diagramTopLeft : &m_corners[0];
    return m_child ? m_child->GetTopLeft(level, diagram) : nullptr;
}

bool GridField::SelectIn(short level, const Rect& rect, uint16_t mode)
{
    const uint16_t kind = uint16_t(mode & MODE_KIND);
    const bool deeper = m_child && m_level < level;
    if (IsHit(rect, (mode & MODE_DIAGRAM) != 0)) {
        bool changed = false;
        if (deeper) {
            changed = m_child->SelectIn(level, rect, mode);
            // The child is asked first because its result decides this field's bit: with nothing
            // selected at the level, field and child are both unselected, even though the outline
            // was hit.
            if (m_child->SelCount(level) == 0) {
                SetSelected(false);
                return changed;
            }
        }
        if (!IsSelected()) {
            SetSelected(true);
            // Selected at its own level, a field takes everything below it along; for a deeper
            // level the child has already chosen its entries.
            if (!deeper) SelectChildAll(true);
            return true;
        }
        // Toggling a field that stays selected through the entries below it
        // leaves it selected; only a toggle at its own level unselects it.
        if (kind == MODE_TOGGLE && !deeper) {
            SelectChildAll(false);
            SetSelected(false);
            return true;
        }
        if (!deeper) SelectChildAll(true);
        return changed;
    }
    bool changed = false;
    // In replace mode the old selection is cleared before the child is asked, so only new hits
    // remain. The result stays true even if the child selects the same entries again.
    if (kind == MODE_REPLACE && IsSelected()) {
        SelectChildAll(false);
        SetSelected(false);
        changed = true;
    }
    if (deeper) {
        // The call has to stand left of the ||: with changed already true, the short circuit would
        // otherwise skip the child's selection.
        changed = m_child->SelectIn(level, rect, mode) || changed;
        SetFlags(SELECTED, m_child->IsSelected());
    }
    return changed;
}

bool GridField::SelectAt(short level, const Point& point, const Size& size, uint16_t mode)
{
    const uint16_t kind = uint16_t(mode & MODE_KIND);
    const bool deeper = m_child && m_level < level;
    if (IsHit(point, size, (mode & MODE_DIAGRAM) != 0)) {
        bool changed = false;
        if (deeper) {
            changed = m_child->SelectAt(level, point, size, mode);
            if (m_child->SelCount(level) == 0) {
                SetSelected(false);
                return changed;
            }
        }
        if (!IsSelected()) {
            SetSelected(true);
            if (!deeper) SelectChildAll(true);
            return true;
        }
        if (kind == MODE_TOGGLE && !deeper) {
            SelectChildAll(false);
            SetSelected(false);
            return true;
        }
        if (!deeper) SelectChildAll(true);
        return changed;
    }
    // Outside feature mode a missed field does not ask its child, unlike in SelectIn. Mode 0x1002,
    // add with MODE_FEATURE, still passes the point down.
    if ((mode & MODE_FEATURE) != 0 && deeper) {
        // Dots of features hit elsewhere may lie in this field; its bit
        // follows what its child holds.
        const bool changed = m_child->SelectAt(level, point, size, mode);
        SetFlags(SELECTED, m_child->IsSelected());
        return changed;
    }
    if (kind == MODE_REPLACE && IsSelected()) {
        SelectChildAll(false);
        SetSelected(false);
        return true;
    }
    return false;
}

int32_t GridField::SelCount(short level) const
{
    if (m_child && level > m_level) return m_child->SelCount(level);
    return level == m_level && IsSelected() ? 1 : 0;
}

void GridField::SelectAll()
{
    AddFlags(SELECTED);
    if (m_child) {
        // Field, child and the entries below are set in turn, so no level is left with a bit that
        // contradicts the others.
        m_child->AddFlags(SELECTED);
        m_child->SelectAll();
    }
}

void GridField::UnselectAll()
{
    ClearFlags(SELECTED);
    if (m_child) {
        m_child->ClearFlags(SELECTED);
        m_child->UnselectAll();
    }
}

// Stores the corners alone: the child is not laid out again and the alignment bits stay, both of
// which Rearange takes care of.
void GridField::SetEdges(const Point corners[4])
{
    std::copy(corners, corners + 4, m_corners);
}

void GridField::Offset(const Point& offset)
{
    for (Point& p : m_corners)
        p += offset;
}

void GridField::SetDiagramRect(const Rect& rect)
{
    // A right or bottom holding the empty mark is replaced by left or top, so the mark never gets
    // into the corners as a coordinate. EmptyRect() thus gives (0, 0) for both.
    m_diagramTopLeft = Point(rect.Left(), rect.Top());
    m_diagramBottomRight = Point(rect.Right() == Rect::EMPTY ? rect.Left() : rect.Right(),
                                 rect.Bottom() == Rect::EMPTY ? rect.Top() : rect.Bottom());
}

void GridField::GetDiagramEdges(Point corners[4]) const
{
    // Same corner order as m_corners: (10, 20) and (50, 80) give (10, 20), (10, 80), (50, 80),
    // (50, 20).
    corners[0] = m_diagramTopLeft;
    corners[1] = Point(m_diagramTopLeft.X(), m_diagramBottomRight.Y());
    corners[2] = m_diagramBottomRight;
    corners[3] = Point(m_diagramBottomRight.X(), m_diagramTopLeft.Y());
}

void GridField::SetSelected(bool on)
{
    SetFlags(SELECTED, on);
    if (m_child) m_child->SetFlags(SELECTED, on);
}

bool GridField::SetSpotting(const std::shared_ptr<SpottingMatrixInfo>& info,
                            GridRefEntry* container)
{
    // A field divided into sub-fields keeps its matrix and lets that apply the description.
    if (HasFieldMatrixChild()) return static_cast<GridFieldMatrix&>(*m_child).SetSpotting(info);
    std::shared_ptr<GridSpottingMatrix> matrix;
    if (HasSpottingChild()) {
        matrix = std::static_pointer_cast<GridSpottingMatrix>(m_child);
    } else {
        matrix = std::make_shared<GridSpottingMatrix>(this, container);
        m_child = matrix;
    }
    // Resize steers the rest: 0 drops the child, even one that existed before, 1 has the matrix
    // laid out in the corners, and any other result keeps the present layout.
    const int sized = matrix->Resize(info);
    if (sized == 0) {
        m_child.reset();
        return false;
    }
    matrix->SetFlags(SELECTED, IsSelected());
    if (sized == 1) matrix->Rearange(m_corners, true);
    return true;
}

bool GridField::SetFieldMatrix(const std::shared_ptr<FieldMatrixInfo>& info,
                               GridRefEntry* container)
{
    std::shared_ptr<GridFieldMatrix> matrix;
    if (HasFieldMatrixChild()) {
        matrix = std::static_pointer_cast<GridFieldMatrix>(m_child);
    } else {
        matrix = std::make_shared<GridFieldMatrix>(this, container);
        // Takes the place of a spotting matrix the field may have held, which is released here.
        m_child = matrix;
    }
    const int sized = matrix->Resize(info);
    if (sized == 0) {
        m_child.reset();
        return false;
    }
    // The selection is carried into the whole matrix, so that new fields in a selected field start
    // out selected.
    if (IsSelected()) matrix->SelectAll();
    if (sized == 1) matrix->Rearange(m_corners, true);
    return true;
}

GridEntry::Rect GridField::GetBound() const
{
    Rect bound;
    for (const Point& p : m_corners)
        UnionRectangle(bound, p);
    return bound;
}

bool GridField::IsInside(const Point& point) const
{
    const Point* p = m_corners;
    // Inside means between both pairs of opposite edges. For a square from (0, 0) to (10, 10), the
    // point (5, 5) gives 1 for the left and -1 for the right edge; (15, 5) gives 1 for both and is
    // outside. The corners must be in their fixed order, or the pairs are not opposite.
    return Side(p[0], p[1], point) != Side(p[3], p[2], point) &&
           Side(p[0], p[3], point) != Side(p[1], p[2], point);
}

bool GridField::IsHit(const Rect& rect, bool diagram) const
{
    // Tests the upright box around the corners, so a tilted field is also hit in the box's corners
    // outside its outline; IsInside follows the outline itself.
    const Rect own = diagram ? GetDiagramRect() : GetBound();
    return own.IsOver(rect);
}

bool GridField::IsHit(const Point& point, const Size& size, bool diagram) const
{
    Rect own = diagram ? GetDiagramRect() : GetBound();
    // The size widens the box, so a point close to the field still hits it.
    InflateRectangle(own, size.Width(), size.Height());
    return own.IsInside(point);
}

bool GridField::IsHit(const Rect& rect, const EdgeForm& form) const
{
    Rect own = GetBound();
    form.Translate(own);
    return own.IsOver(rect);
}

bool GridField::HasSpottingChild() const
{
    // The casts to GridSpottingMatrix rely on this check; a missing child answers false.
    return m_child && m_child->GetType() == SPOTTING_MATRIX;
}

bool GridField::HasFieldMatrixChild() const
{
    return m_child && m_child->GetType() == FIELD_MATRIX;
}

// Does not set the child's own bit here, so the selection methods pair it with SetSelected.
void GridField::SelectChildAll(bool on)
{
    if (!m_child) return;
    if (on)
        m_child->SelectAll();
    else
        m_child->UnselectAll();
}
