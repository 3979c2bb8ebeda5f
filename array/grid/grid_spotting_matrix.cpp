/*
 * Holds the dots of one spotting matrix as a row-major array and answers for their indices,
 * positions, labels, selection and neighbours. Resize has to come first, since it allocates the
 * array for a shared description; InitGrid then ties the dots to the matrix, counts the selected
 * ones and caches where the matrix starts within the larger grid. Questions that reach beyond the
 * matrix go to the container, together with the owner as the entry to ask about. Selection lives
 * in the dot flags, a count and the matrix's own flag, and Select keeps these and the container in
 * step. The label cache near the end joins the same parts as GetLabel but forms a cell's text once
 * for matrices that share a description.
 */
#include "array/grid/grid_spotting_matrix.h"

#include "array/display/edge_form.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/array_feature.h"
#include "base/geometry/d_point.h"
#include "base/geometry/rectangle_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Stands in when the owner is not a field, so that GetEdges can hand out four points instead of
// null.
const GridEntry::Point kNoEdges[4];

} // namespace

GridSpottingMatrix::GridSpottingMatrix(GridRefEntry* owner, GridRefEntry* container)
    : m_container(container), m_owner(owner)
{
}

GridSpottingMatrix::~GridSpottingMatrix()
{
    // The partner's link is cleared only while it still points here, otherwise a pairing it has
    // since made would be cut. A matrix linked to itself needs no clearing.
    if (m_compare && m_compare != this && m_compare->m_compare == this)
        m_compare->m_compare = nullptr;
}

GridRefEntry& GridSpottingMatrix::operator=(const GridRefEntry& other)
{
    // The type tag is what makes the cast valid; an entry of another type leaves this matrix
    // unchanged.
    if (other.GetType() == SPOTTING_MATRIX)
        return *this = static_cast<const GridSpottingMatrix&>(other);
    return *this;
}

GridSpottingMatrix& GridSpottingMatrix::operator=(const GridSpottingMatrix& other)
{
    // Dots are taken over only between matrices that hold the very same description object and
    // size. In other cases the assignment silently does nothing, so a caller that needs a full
    // copy has to use Clone.
    if (&other == this || !m_info || m_info != other.m_info || GetSize() != other.GetSize())
        return *this;
    std::copy(other.begin(), other.end(), begin());
    // The copied dots are brought under this matrix again: each gets this matrix as owner, the
    // selection is recounted, and mask 31 contains 0x10, which detaches the features.
    InitGrid(31, 0, m_owner, m_container);
    return *this;
}

std::shared_ptr<GridRefEntry> GridSpottingMatrix::Clone(GridRefEntry* owner,
                                                        GridRefEntry* container, bool) const
{
    auto matrix = std::make_shared<GridSpottingMatrix>(owner, container);
    // Resize gives 0 without a description, for one with no rows or columns, and when the
    // allocation fails; the clone is then null.
    if (matrix->Resize(m_info) == 0) return nullptr;
    std::copy(begin(), end(), matrix->begin());
    matrix->InitGrid(31, 0, owner, container);
    // InitGrid recounts the selected dots but leaves the matrix's own flag alone, so the flag is
    // carried over separately.
    matrix->SetFlags(SELECTED, IsSelected());
    return matrix;
}

std::shared_ptr<GridMatrixInfo> GridSpottingMatrix::GetMatrixInfo(short kind, int32_t id) const
{
    // The kind is relative to the level asked, so it grows by one with the step up to the
    // container.
    return m_container ? m_container->GetMatrixInfo(short(kind + 1), id) : nullptr;
}

int32_t GridSpottingMatrix::IndexOf(const GridEntry* entry) const
{
    return GridUtil::IndexOf(entry, m_dots.get(), GetSize());
}

// The level is relative: 0 asks for the dot, a positive one climbs that many steps through the
// containers, and a negative one asks for the sub-index of the dot's pattern entry. An entry that
// is not in this matrix gives -1.
int32_t GridSpottingMatrix::GetSerialIndex(const GridEntry* entry, short level, bool logic) const
{
    if (level > 0) {
        if (!m_owner || !m_container) return -1;
        return m_container->GetSerialIndex(m_owner, short(level - 1), logic);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0) return -1;
    const PatternEntry* pattern = m_info ? m_info->GetRepeatPatternEntry(i) : nullptr;
    // A numbered cell reports its entry's sub-index, which is -1 when the entry has no letter; a
    // cell without a number above 0 reports 0.
    if (level < 0) return pattern && pattern->GetNumber() > 0 ? pattern->GetSubIndex() : 0;
    if (!logic || !m_info) return i;
    // A pattern number takes precedence over the position, so repeats with the same number share
    // one logical index. Without a number the orientation decides: in a 3 × 4 matrix with
    // transposed orientation, i = 6 is cell (1, 2), logically (2, 1), and with 3 logical columns
    // the result is 2·3 + 1 = 7.
    if (pattern && pattern->GetNumber() > 0) return pattern->GetNumber();
    return m_info->GetLogicIndex(short(i / m_cols), short(i % m_cols));
}

// Gives in one lookup what GetSerialIndex returns for levels 0 and -1. The two have to follow the
// same rules, so a change to one belongs in the other as well.
void GridSpottingMatrix::GetOwnSerialIndices(const GridEntry* entry, bool logic, int32_t& own,
                                             int32_t& sub) const
{
    const int32_t i = IndexOf(entry);
    if (i < 0) {
        own = sub = -1;
        return;
    }
    const PatternEntry* pattern = m_info ? m_info->GetRepeatPatternEntry(i) : nullptr;
    const bool numbered = pattern && pattern->GetNumber() > 0;
    sub = numbered ? pattern->GetSubIndex() : 0;
    if (!logic || !m_info)
        own = i;
    else if (numbered)
        own = pattern->GetNumber();
    else
        own = m_info->GetLogicIndex(short(i / m_cols), short(i % m_cols));
}

GridEntry::LPair GridSpottingMatrix::GetPairIndex(const GridEntry* entry, short level,
                                                  bool logic) const
{
    if (level > 0) {
        if (!m_owner || !m_container) return LPair(-1, -1);
        return m_container->GetPairIndex(m_owner, short(level - 1), logic);
    }
    // Level 0 is the dot itself; a pair has no counterpart to the sub-index, so negative levels
    // end as (-1, -1).
    const int32_t i = level == 0 ? IndexOf(entry) : -1;
    if (i < 0) return LPair(-1, -1);
    LPair cell(i / m_cols, i % m_cols);
    // The mapping works in place and keeps to the rule of the sequential scheme, where only the
    // direction flips apply and the axes are not exchanged.
    if (logic && m_info) m_info->MatrixToLogic(cell);
    return cell;
}

GridEntry::LPair GridSpottingMatrix::GetTotalIndex(const GridEntry* entry, short, PairStack&) const
{
    const int32_t i = IndexOf(entry);
    if (i < 0) return LPair(-1, -1);
    // Uses the start cell cached by InitGrid: with a start of (8, 10), the dot at (2, 3) lies at
    // (10, 13). After the matrix has moved within the grid, InitGrid must run again before this is
    // right.
    return LPair(i / m_cols + m_totalRow, i % m_cols + m_totalCol);
}

int32_t GridSpottingMatrix::GetTotalRows(short, PairStack&) const
{
    return m_rows;
}

int32_t GridSpottingMatrix::GetTotalCols(short, PairStack&) const
{
    return m_cols;
}

// Re-establishes everything that depends on the surroundings: owner, container, the dots' pattern
// entries, the selection count and the start cell. Only bit 0x10 of the mask matters here. The
// matrix's SELECTED flag is not adjusted; InitLevel does that.
void GridSpottingMatrix::InitGrid(int mask, short, GridRefEntry* owner, GridRefEntry* container)
{
    m_owner = owner;
    m_container = container;
    m_selCount = 0;
    const PatternInfo* pattern =
        m_info && m_info->HasRepeatPattern() ? &m_info->GetRepeatPattern() : nullptr;
    for (int32_t i = 0; i < GetSize(); ++i) {
        GridDot& dot = m_dots[size_t(i)];
        dot.SetOwner(this);
        // A dot whose index lies past the pattern's entries gets null, the same as in a matrix
        // without a pattern.
        dot.InitGrid(pattern ? pattern->At(i) : nullptr, m_info.get());
        if (dot.IsSelected()) ++m_selCount;
        if ((mask & 0x10) != 0) dot.SetFeature(nullptr);
    }
    // Without both an owner and a container there is nothing to ask, and the start cell keeps its
    // earlier value.
    if (owner && container) {
        PairStack positions(SPair(0, 0));
        const LPair total = container->GetTotalIndex(owner, 3, positions);
        m_totalRow = total.A();
        m_totalCol = total.B();
    }
}

void GridSpottingMatrix::InitLevel(short level)
{
    // Only level 3, the level of the dots, is handled. The count is rebuilt from the dot flags,
    // and the result is then passed on to the matrix's flag and the container, which brings all
    // three back in step after dot flags were changed directly.
    if (level != 3) return;
    m_selCount = 0;
    for (const GridDot* d = begin(); d != end(); ++d)
        if (d->IsSelected()) ++m_selCount;
    SetFlags(SELECTED, m_selCount > 0);
    if (m_container) m_container->Select(m_owner, m_selCount > 0);
}

bool GridSpottingMatrix::HasLevel(short level, bool any) const
{
    return level == 3 && (any || IsSelected());
}

int32_t GridSpottingMatrix::GetEntryCount(short level, uint16_t flags) const
{
    // At levels other than the dots' the matrix counts as a single entry, provided that it carries
    // all the flags asked for.
    if (level != 3) return flags == 0 || HasAllFlags(flags) ? 1 : 0;
    if (flags == 0) return GetSize();
    int32_t count = 0;
    for (const GridDot* d = begin(); d != end(); ++d)
        if (d->HasAllFlags(flags)) ++count;
    return count;
}

int32_t GridSpottingMatrix::HitTolerance() const
{
    // A hit may miss a dot by its radius plus one: radius 4 gives 5, and a matrix without a
    // description still allows 1.
    return GridUtil::Round((m_info ? m_info->GetSpotRadius() : 0.0) + 1);
}

GridDot* GridSpottingMatrix::GetDotAt(const Point& point, const Size& size, bool any) const
{
    // Unless any is set, an unselected matrix yields no dot, however close the point is.
    if (!any && !IsSelected()) return nullptr;
    const int32_t t = HitTolerance();
    // Each direction takes the larger of the caller's size and the matrix's own tolerance, so a
    // small size cannot make a spot harder to hit than its radius suggests. Where tolerances
    // overlap, the first dot in row-major order is returned.
    const Size tolerance(std::max(size.Width(), t), std::max(size.Height(), t));
    for (GridDot* d = begin(); d != end(); ++d)
        if (d->IsHit(point, tolerance, false)) return d;
    return nullptr;
}

GridDot* GridSpottingMatrix::GetDiagramDotAt(const Point& point) const
{
    const Size tolerance(HitTolerance(), HitTolerance());
    for (GridDot* d = begin(); d != end(); ++d)
        if (d->IsHit(point, tolerance, true)) return d;
    return nullptr;
}

// Works in two roles. With an entry it steps from that dot and, on leaving the matrix, pushes the
// overrun and the exit cell and asks the container. Without one the matrix is being entered from
// outside and pops such a pair to choose the dot. In a 4 × 5 matrix, step (1, 1) from (1, 4) gives
// (2, 5): direction (0, 1) and cell (2, 4) are pushed, and a matrix entered with them answers with
// its dot (2, 0).
GridEntry* GridSpottingMatrix::GetNeighbour(const GridEntry* entry, Type type,
                                            PairStack& directions, PairStack& positions) const
{
    if (!entry) {
        // Returned before the stacks are touched, so a search for a matrix may pass an empty
        // position stack, as Neighbour does.
        if (type == SPOTTING_MATRIX) return const_cast<GridSpottingMatrix*>(this);
        if (type != DOT || GetSize() == 0) return nullptr;
        const short lastRow = short(m_rows - 1), lastCol = short(m_cols - 1);
        const SPair step = directions.Pop();
        const SPair at = positions.Pop();
        // Moving backwards enters at the far end, moving forwards at the first row. Without
        // movement along this axis the row is kept, limited to the last one because the entered
        // matrix may have fewer rows.
        const short r = step.A() < 0 ? lastRow : step.A() > 0 ? 0 : std::min(at.A(), lastRow);
        const short c = step.B() < 0 ? lastCol : step.B() > 0 ? 0 : std::min(at.B(), lastCol);
        return Dot(std::max<short>(r, 0), std::max<short>(c, 0));
    }
    const int32_t i = IndexOf(entry);
    if (i < 0) return nullptr;
    // The step is read, not popped: it stays on the stack beneath the overrun that may be pushed
    // below.
    const SPair step = directions.Top();
    int32_t r = i / m_cols + step.A(), c = i % m_cols + step.B();
    const int32_t lastRow = m_rows - 1, lastCol = m_cols - 1;
    const short overRow = short(r < 0 ? -1 : (r > lastRow ? 1 : 0));
    const short overCol = short(c < 0 ? -1 : (c > lastCol ? 1 : 0));
    // An entry was found, so there is at least one row and column and the clamp bounds are in
    // order. The overrun had to be taken beforehand, as clamping erases it.
    r = std::clamp<int32_t>(r, 0, lastRow);
    c = std::clamp<int32_t>(c, 0, lastCol);
    if (overRow == 0 && overCol == 0) return Dot(short(r), short(c));
    if (!m_owner || !m_container) return nullptr;
    // A stack that refuses a pair ends the search with no neighbour.
    if (!directions.Push(SPair(overRow, overCol)) || !positions.Push(SPair(short(r), short(c))))
        return nullptr;
    return m_container->GetNeighbour(m_owner, type, directions, positions);
}

int32_t GridSpottingMatrix::Accept(ConstCompanionVisitor& visitor,
                                   const GridRefEntry* companion) const
{
    // A companion of another type reaches the visitor as null, so visitors have to cope with a
    // missing companion.
    const GridSpottingMatrix* other = companion && companion->GetType() == SPOTTING_MATRIX
                                          ? static_cast<const GridSpottingMatrix*>(companion)
                                          : nullptr;
    return visitor.VisitSpottingMatrix(*this, other);
}

int32_t GridSpottingMatrix::Accept(CompanionVisitor& visitor, GridRefEntry* companion)
{
    GridSpottingMatrix* other = companion && companion->GetType() == SPOTTING_MATRIX
                                    ? static_cast<GridSpottingMatrix*>(companion)
                                    : nullptr;
    return visitor.VisitSpottingMatrix(*this, other);
}

int32_t GridSpottingMatrix::Accept(ConstGridVisitor& visitor) const
{
    return visitor.VisitSpottingMatrix(*this);
}

int32_t GridSpottingMatrix::Accept(GridVisitor& visitor)
{
    return visitor.VisitSpottingMatrix(*this);
}

// Spreads the dots evenly over the quadrilateral of the corners, which run from 0 down the left
// side to 1, across to 2 and up the right side to 3. The points are placed at cell centres, not on
// the edges. Without all, only selected dots move.
void GridSpottingMatrix::Rearange(const Point corners[4], bool all)
{
    const short diameter = m_info ? m_info->GetSpotDiameter() : 0;
    const int32_t area = m_info ? m_info->GetDotArea() : 0;
    const DPoint p0(corners[0]), p1(corners[1]), p2(corners[2]), p3(corners[3]);
    for (short i = 0; i < m_rows; ++i) {
        // Row centres as a fraction of the height: two rows lie at 1/4 and 3/4. With corners (0,
        // 0), (0, 40), (100, 40), (100, 0) and 2 × 5 dots, row 0 runs from (0, 10) to (100, 10),
        // and its first dot, at t = 1/10, lands on (10, 10).
        const double d = (2.0 * i + 1) / (2.0 * m_rows);
        const DPoint left = p0 + (p1 - p0) * d, right = p3 + (p2 - p3) * d;
        for (short j = 0; j < m_cols; ++j) {
            GridDot& dot = m_dots[size_t(int32_t(i) * m_cols + j)];
            if (!all && !dot.IsSelected()) continue;
            const double t = (2.0 * j + 1) / (2.0 * m_cols);
            const DPoint at = left + (right - left) * t;
            dot.SetPosition(Point(GridUtil::Round(at.X()), GridUtil::Round(at.Y())));
            dot.SetDiameter(diameter);
            dot.SetArea(area);
            dot.SetOwner(this);
            // Calculated values and the alignment state belong to the old position and must not
            // survive a move; MoveBy and Transform do the same.
            dot.ClearCalculated();
            dot.ClearFlags(ALIGN_STATE);
        }
    }
    ClearFlags(ALIGN_STATE);
}

// Shifts all dots whether selected or not, unlike Transform.
void GridSpottingMatrix::MoveBy(const Point& offset)
{
    for (GridDot* d = begin(); d != end(); ++d) {
        d->SetPosition(d->GetPosition() + offset);
        d->ClearCalculated();
        d->ClearFlags(ALIGN_STATE);
    }
    ClearFlags(ALIGN_STATE);
}

void GridSpottingMatrix::Transform(short level, const EdgeForm& form)
{
    if (!IsSelected()) return;
    for (GridDot* d = begin(); d != end(); ++d) {
        // At level 3 the dots are selected one by one; at other levels a selected matrix is
        // transformed as a whole.
        if (level == 3 && !d->IsSelected()) continue;
        d->SetPosition(form.Translate(d->GetPosition()));
        d->ClearCalculated();
        d->ClearFlags(ALIGN_STATE);
    }
    ClearFlags(ALIGN_STATE);
}

GridEntry::Rect GridSpottingMatrix::GetBoundRect(short level, const EdgeForm& form, bool all) const
{
    Rect bound = m_owner ? m_owner->GetBoundRect(short(level - 1), form, all) : EmptyRect();
    if (!m_info || GetSize() == 0) return bound;
    const int32_t r = GridUtil::Round(m_info->GetMaxRadius());
    // Only the owner's rectangle is widened by the maximum radius. The corner dots join afterwards
    // with their bare positions, so they extend the result only where they lie outside the widened
    // rectangle.
    InflateRectangle(bound, r, r);
    Rect dots;
    UnionRectangle(dots, Dot(0, 0)->GetPosition());
    UnionRectangle(dots, Dot(0, short(m_cols - 1))->GetPosition());
    UnionRectangle(dots, Dot(short(m_rows - 1), 0)->GetPosition());
    UnionRectangle(dots, Dot(short(m_rows - 1), short(m_cols - 1))->GetPosition());
    return bound.Union(dots);
}

bool GridSpottingMatrix::GetSelBound(short level, Point corners[4], bool first, bool all) const
{
    return m_owner && m_owner->GetSelBound(short(level - 1), corners, first, all);
}

SV::String GridSpottingMatrix::GetLabel(const GridRefEntry*) const
{
    if (!m_owner || !m_container) return SV::String();
    return m_container->GetLabel(m_owner);
}

SV::String GridSpottingMatrix::GetLabelAtLevel(short level, const GridEntry* entry) const
{
    // Here the level is absolute, 3 being the dots, so it goes to the container unchanged rather
    // than reduced by one as in GetSerialIndex. The row and column variants below work alike.
    if (level != 3) {
        if (!m_owner || !m_container) return SV::String();
        return m_container->GetLabelAtLevel(level, m_owner);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0 || !m_info) return SV::String();
    return m_info->GetLabelText(short(i / m_cols), short(i % m_cols), true, true);
}

SV::String GridSpottingMatrix::GetRowLabelAtLevel(short level, const GridEntry* entry) const
{
    if (level != 3) {
        if (!m_owner || !m_container) return SV::String();
        return m_container->GetRowLabelAtLevel(level, m_owner);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0 || !m_info) return SV::String();
    return m_info->GetRowLabelText(short(i / m_cols), short(i % m_cols), false);
}

SV::String GridSpottingMatrix::GetColLabelAtLevel(short level, const GridEntry* entry) const
{
    if (level != 3) {
        if (!m_owner || !m_container) return SV::String();
        return m_container->GetColLabelAtLevel(level, m_owner);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0 || !m_info) return SV::String();
    return m_info->GetColLabelText(short(i / m_cols), short(i % m_cols), false);
}

GridEntry::Point GridSpottingMatrix::GetPosition() const
{
    return m_owner ? m_owner->GetPosition() : Point(0, 0);
}

const GridEntry::Point* GridSpottingMatrix::GetTopLeft(short, bool diagram) const
{
    if (GetSize() == 0) return nullptr;
    // The pointer leads into the dot array and is valid only until Resize replaces the dots.
    return diagram ? &m_dots[0].GetDiagramPos() : &m_dots[0].GetPosition();
}

bool GridSpottingMatrix::IsDotHit(const GridDot& dot, const Rect& rect, uint16_t mode) const
{
    const bool diagram = (mode & MODE_DIAGRAM) != 0;
    // In feature mode a repeated dot counts as hit as soon as one of its feature's repeat dots is
    // hit, so repeats are selected together even when they lie apart.
    if ((mode & MODE_FEATURE) != 0 && dot.GetFeature() && dot.IsRepeated()) {
        for (const GridDot* d : dot.GetFeature()->GetRepeatDots())
            if (d && d->IsHit(rect, diagram)) return true;
        return false;
    }
    return dot.IsHit(rect, diagram);
}

bool GridSpottingMatrix::IsDotHit(const GridDot& dot, const Point& point, const Size& tolerance,
                                  uint16_t mode) const
{
    const bool diagram = (mode & MODE_DIAGRAM) != 0;
    if ((mode & MODE_FEATURE) != 0 && dot.GetFeature() && dot.IsRepeated()) {
        for (const GridDot* d : dot.GetFeature()->GetRepeatDots())
            if (d && d->IsHit(point, tolerance, diagram)) return true;
        return false;
    }
    return dot.IsHit(point, tolerance, diagram);
}

// Turns a hit into a selection change and returns whether the dot really changed. Adding and
// toggling leave dots that were not hit alone; the default makes the selection equal to the hit,
// so such dots are unselected.
bool GridSpottingMatrix::ApplyMode(GridDot& dot, bool hit, uint16_t mode)
{
    switch (mode & MODE_KIND) {
    case MODE_ADD:
        return hit && !dot.IsSelected() && Select(&dot, true);
    case MODE_TOGGLE:
        return hit && Select(&dot, !dot.IsSelected());
    default:
        return Select(&dot, hit);
    }
}

bool GridSpottingMatrix::SelectIn(short, const Rect& rect, uint16_t mode)
{
    bool changed = false;
    for (GridDot* d = begin(); d != end(); ++d)
        if (ApplyMode(*d, IsDotHit(*d, rect, mode), mode)) changed = true;
    return changed;
}

bool GridSpottingMatrix::SelectAt(short, const Point& point, const Size& size, uint16_t mode)
{
    const int32_t t = HitTolerance();
    const Size tolerance(std::max(size.Width(), t), std::max(size.Height(), t));
    bool changed = false;
    // Single selection acts only on a hit dot that is not yet selected, so a click on a selected
    // dot alone keeps the present selection. The loop runs on after a hit, and a later hit
    // replaces an earlier one.
    if ((mode & MODE_KIND) == MODE_SINGLE) {
        for (GridDot* d = begin(); d != end(); ++d)
            if (!d->IsSelected() && IsDotHit(*d, point, tolerance, mode)) {
                // This sets the count to 0, so the Select that follows takes its first-dot branch
                // and marks the matrix and the container again.
                UnselectAll();
                Select(d, true);
                changed = true;
            }
        return changed;
    }
    for (GridDot* d = begin(); d != end(); ++d)
        if (ApplyMode(*d, IsDotHit(*d, point, tolerance, mode), mode)) changed = true;
    return changed;
}

int32_t GridSpottingMatrix::SelCount(short level) const
{
    if (level == 3) return m_selCount;
    return IsSelected() ? 1 : 0;
}

// Writes the flags of matrix, dots and features directly and sets the count to match. The
// container is not told, unlike in Select; the same holds for UnselectAll.
void GridSpottingMatrix::SelectAll()
{
    AddFlags(SELECTED);
    for (GridDot* d = begin(); d != end(); ++d) {
        d->AddFlags(SELECTED);
        if (d->GetFeature()) d->GetFeature()->AddFlags(SELECTED);
    }
    m_selCount = GetSize();
}

void GridSpottingMatrix::UnselectAll()
{
    ClearFlags(SELECTED);
    for (GridDot* d = begin(); d != end(); ++d) {
        d->ClearFlags(SELECTED);
        if (d->GetFeature()) d->GetFeature()->ClearFlags(SELECTED);
    }
    m_selCount = 0;
}

// Changes one dot and returns true only for a real change, so repeated calls cannot distort the
// count. The matrix's flag and the container are touched only when the first dot becomes selected
// or the last one ceases to be.
bool GridSpottingMatrix::Select(GridEntry* entry, bool on)
{
    const int32_t i = IndexOf(entry);
    if (i < 0) return false;
    GridDot& dot = m_dots[size_t(i)];
    if (on) {
        if (dot.IsSelected()) return false;
        dot.AddFlags(SELECTED);
        if (dot.GetFeature()) dot.GetFeature()->AddFlags(SELECTED);
        // The test sees the count before the increment. A count that was 0 or below is set to
        // exactly 1.
        if (m_selCount++ <= 0) {
            m_selCount = 1;
            AddFlags(SELECTED);
            if (m_container) m_container->Select(m_owner, true);
        }
        return true;
    }
    if (!dot.IsSelected()) return false;
    dot.ClearFlags(SELECTED);
    // A feature can have several repeat dots, so its mark is not simply cleared with this one but
    // left to UpdateSelect.
    if (dot.GetFeature()) dot.GetFeature()->UpdateSelect();
    if (--m_selCount <= 0) {
        m_selCount = 0;
        ClearFlags(SELECTED);
        if (m_container) m_container->Select(m_owner, false);
    }
    return true;
}

// Adopts a description and reports the effect: 2 when size and radius stay the same, 1 when the
// radius changed or new dots were made, 0 when the matrix ends up without dots. With 1 or 2 from
// an unchanged size the dots keep their positions and flags.
int GridSpottingMatrix::Resize(const std::shared_ptr<SpottingMatrixInfo>& info)
{
    if (m_info && info && m_dots && info->GetRows() == m_rows && info->GetCols() == m_cols) {
        // The radius is compared before the description is replaced. Passing the object already
        // held compares it with itself and gives 2.
        const bool sameRadius = std::fabs(info->GetSpotRadius() - m_info->GetSpotRadius()) < 1e-10;
        m_info = info;
        return sameRadius ? 2 : 1;
    }
    // From here on pointers to the old dots are invalid. Everything is emptied first, so each
    // failure below leaves a consistent matrix of size 0.
    m_dots.reset();
    m_info.reset();
    m_rows = 0;
    m_cols = 0;
    m_selCount = 0;
    if (!info || info->GetRows() < 1 || info->GetCols() < 1) return 0;
    GridDot* dots = new (std::nothrow) GridDot[size_t(info->GetSize())];
    if (!dots) return 0;
    m_dots.reset(dots);
    m_info = info;
    // The matrix keeps its own size because the array was allocated for it; a shared description
    // whose size is changed later cannot shift the index arithmetic until Resize runs again.
    m_rows = info->GetRows();
    m_cols = info->GetCols();
    for (GridDot* d = begin(); d != end(); ++d)
        d->SetOwner(this);
    return 1;
}

GridDot* GridSpottingMatrix::Dot(short row, short col) const
{
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols) return nullptr;
    return m_dots.get() + (int32_t(row) * m_cols + col);
}

GridDot* GridSpottingMatrix::DotAt(int32_t index) const
{
    return index >= 0 && index < GetSize() ? m_dots.get() + index : nullptr;
}

GridDot* GridSpottingMatrix::LogicDotAt(short row, short col) const
{
    return m_info ? DotAt(m_info->GetMatrixIndex(row, col)) : nullptr;
}

GridDot* GridSpottingMatrix::CorrespondingDotAt(int32_t index,
                                                const SpottingMatrixInfo& other) const
{
    // The index counts in the other description and is converted to the same logical cell here.
    // From a 2 × 3 matrix in identity orientation to a 3 × 2 transposed one, index 2 is cell (0,
    // 2), which is matrix cell (2, 0) here and so index 4.
    return m_info ? DotAt(other.ConvertIndex(index, *m_info)) : nullptr;
}

GridEntry::LPair GridSpottingMatrix::GetTotalMatrixIndex(const GridDot* dot) const
{
    const int32_t i = IndexOf(dot);
    if (i < 0) return LPair(-1, -1);
    return LPair(i / m_cols + m_totalRow, i % m_cols + m_totalCol);
}

GridEntry::LPair GridSpottingMatrix::GetTotalLogicIndex(const GridDot* dot) const
{
    LPair cell = GetTotalMatrixIndex(dot);
    // The global orientation applies to the position in the whole, not to the matrix cell. Without
    // a global description the pair stays in matrix order, and a failed lookup stays (-1, -1).
    if (m_info && cell.A() >= 0) m_info->GlobalOrientationMatrixToLogic(cell);
    return cell;
}

const PatternEntry* GridSpottingMatrix::GetPatternEntry(const GridDot* dot) const
{
    if (!m_info || !m_info->HasRepeatPattern()) return nullptr;
    const int32_t i = IndexOf(dot);
    return i < 0 ? nullptr : m_info->GetRepeatPatternEntry(i);
}

uint16_t GridSpottingMatrix::GetPatternFlags(const GridDot* dot) const
{
    const PatternEntry* entry = GetPatternEntry(dot);
    return entry ? entry->GetFlags() : 0;
}

int32_t GridSpottingMatrix::GetPatternIndex(const GridDot* dot) const
{
    const PatternEntry* entry = GetPatternEntry(dot);
    // No entry gives 0, whereas a default entry gives its number -1, so callers should test for a
    // number above 0.
    return entry ? entry->GetNumber() : 0;
}

bool GridSpottingMatrix::HasPatternFlags(short row, short col, uint16_t mask) const
{
    return m_info && m_info->HasRepeatPattern() && m_info->HasRepeatPatternFlags(row, col, mask);
}

void GridSpottingMatrix::SetCompareGrid(GridRefEntry* other)
{
    GridSpottingMatrix* target = other && other->GetType() == SPOTTING_MATRIX
                                     ? static_cast<GridSpottingMatrix*>(other)
                                     : nullptr;
    // Links come in pairs: a matrix linked anew lets go of its old partner,
    // so that no partner is left pointing at a matrix that has moved on.
    if (m_compare && m_compare != target && m_compare->m_compare == this)
        m_compare->m_compare = nullptr;
    // Linking A of the pair A-B with D of the pair C-D first frees B, then points A to D, frees C
    // and points D to A. Null merely dissolves the present link.
    m_compare = target;
    if (!target) return;
    GridSpottingMatrix* old = target->m_compare;
    // When the target was already linked to this matrix, old is this, whose link has just been
    // set; without the test it would be cleared again.
    if (old && old != this && old->m_compare == target) old->m_compare = nullptr;
    target->m_compare = this;
}

GridDot* GridSpottingMatrix::GetCompareDot(const GridDot* dot) const
{
    if (!m_compare || !m_info || !m_compare->m_info) return nullptr;
    const int32_t i = IndexOf(dot);
    if (i < 0) return nullptr;
    // Partners may differ in orientation, so dots are matched by logical cell rather than by array
    // index. A cell the partner does not have gives null.
    return m_compare->DotAt(m_info->ConvertIndex(i, *m_compare->m_info));
}

const GridField* GridSpottingMatrix::OwnerField() const
{
    return m_owner && m_owner->GetType() == FIELD ? static_cast<const GridField*>(m_owner)
                                                  : nullptr;
}

const GridEntry::Point* GridSpottingMatrix::GetEdges() const
{
    const GridField* field = OwnerField();
    return field ? field->GetEdges() : kNoEdges;
}

bool GridSpottingMatrix::IsInside(const Point& point) const
{
    const GridField* field = OwnerField();
    return field && field->IsInside(point);
}

// Tells whether the point lies within the spot radius of a dot next to the given one in the array;
// the given dot itself is not tested. A distance equal to the radius does not count.
bool GridSpottingMatrix::IsClose(const Point& point, const GridDot* dot) const
{
    const int32_t i = IndexOf(dot);
    if (i < 0 || !m_info) return false;
    const double radius = m_info->GetSpotRadius();
    const int32_t c = m_cols;
    const int32_t around[8] = {i - c - 1, i - c,     i - c + 1, i - 1,
                               i + 1,     i + c - 1, i + c,     i + c + 1};
    for (int32_t k : around) {
        // Indices outside the array come back as null and are passed over.
        const GridDot* other = DotAt(k);
        if (!other) continue;
        const double dx = double(point.X()) - other->GetPosition().X();
        const double dy = double(point.Y()) - other->GetPosition().Y();
        if (std::sqrt(dx * dx + dy * dy) < radius) return true;
    }
    return false;
}

GridSpottingMatrix* GridSpottingMatrix::Neighbour(PairStack& directions) const
{
    if (!m_owner || !m_container) return nullptr;
    PairStack positions;
    GridEntry* found = m_container->GetNeighbour(m_owner, SPOTTING_MATRIX, directions, positions);
    // The cast relies on the container answering a request for this type with nothing but a
    // spotting matrix or null.
    return static_cast<GridSpottingMatrix*>(found);
}

SV::T_PAIR<short> GridSpottingMatrix::GlobalCell(short row, short col) const
{
    // The sum is formed in 32 bits and limited to the range of a short before narrowing; otherwise
    // a large start cell could wrap to a negative coordinate.
    return SPair(short(std::clamp<int32_t>(row + m_totalRow, 0, INT16_MAX)),
                 short(std::clamp<int32_t>(col + m_totalCol, 0, INT16_MAX)));
}

SV::String GridSpottingMatrix::GetLabel(const GridDot* dot) const
{
    const int32_t i = IndexOf(dot);
    if (i < 0 || !m_info) return SV::String();
    const short r = short(i / m_cols), c = short(i % m_cols);
    // A global label already describes the cell within the whole, so no place label is put in
    // front of it.
    if (m_info->IsGlobalLabeling()) return m_info->GetGlobalLabelText(GlobalCell(r, c));
    return GetPlaceLabel() + m_info->GetPreLabelText(r, c, true) +
           m_info->GetPostLabelText(r, c, true);
}

SV::String GridSpottingMatrix::GetPlaceLabel() const
{
    return m_owner && m_container ? m_container->GetLabel(m_owner) : SV::String();
}

// Makes the dot's matrix the current one and provides its cache; CellText and CellLength may be
// called only after it returned true. It returns false for a dot outside its matrix, a missing
// description and global labelling, whose texts depend on the position in the whole and cannot be
// shared between matrices.
bool GridDotLabels::Enter(const GridSpottingMatrix& matrix, const GridDot& dot, int32_t& cell)
{
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    cell = matrix.serial(&dot);
    if (cell < 0 || !info || info->IsGlobalLabeling()) return false;
    const short cols = matrix.GetCols();
    if (&matrix != m_matrix) {
        m_matrix = &matrix;
        m_place = matrix.GetPlaceLabel();
        // Cached by description and column count: matrices that share a description share the
        // texts, and the columns belong to the key because they decide which cell an index means.
        m_cells = &m_own[{info, cols}];
        // A length below 0 means not yet measured, so the walk over the cells is made once per
        // cache entry.
        if (m_cells->longest < 0) m_cells->longest = info->GetMaxCellLabelLength();
        // No label of the matrix is longer than its place and its longest
        // cell text together.
        m_longest = uint16_t(
            std::min<int32_t>(int32_t(m_place.Len()) + m_cells->longest, SV::STRING_MAXLEN));
    }
    Own& own = *m_cells;
    if (size_t(cell) >= own.formed.size()) {
        // The new slots are marked as not formed and not measured. The texts are left to CellText,
        // so measuring alone allocates none.
        own.formed.resize(std::max(size_t(matrix.GetSize()), size_t(cell) + 1), false);
        own.lengths.resize(own.formed.size(), -1);
    }
    return true;
}

const SV::String& GridDotLabels::CellText(const GridSpottingMatrix& matrix, int32_t cell)
{
    // The dot's own part is the description's text of its cell: formed once
    // per description and cell.
    Own& own = *m_cells;
    if (own.texts.size() < own.formed.size()) own.texts.resize(own.formed.size());
    if (!own.formed[size_t(cell)]) {
        const short cols = matrix.GetCols();
        const short r = short(cell / cols), c = short(cell % cols);
        const SpottingMatrixInfo& info = *matrix.GetInfo();
        own.texts[size_t(cell)] =
            info.GetPreLabelText(r, c, true) + info.GetPostLabelText(r, c, true);
        own.formed[size_t(cell)] = true;
    }
    return own.texts[size_t(cell)];
}

// Measures once per cell and remembers the result, with -1 for not yet measured. It relies on
// GetCellLabelLength agreeing with the text that CellText forms.
int32_t GridDotLabels::CellLength(const GridSpottingMatrix& matrix, int32_t cell)
{
    Own& own = *m_cells;
    int32_t& length = own.lengths[size_t(cell)];
    if (length < 0) {
        const short cols = matrix.GetCols();
        length = matrix.GetInfo()->GetCellLabelLength(short(cell / cols), short(cell % cols));
    }
    return length;
}

SV::String GridDotLabels::Get(const GridDot& dot)
{
    const GridSpottingMatrix* matrix = dot.GetOwner();
    if (!matrix) return SV::String();
    int32_t i = -1;
    // Dots that the cache cannot serve get their label formed directly by the matrix.
    if (!Enter(*matrix, dot, i)) return matrix->GetLabel(&dot);
    return m_place + CellText(*matrix, i);
}

// Sets text and returns true only when the dot's label is longer than length, otherwise text is
// untouched. This suits a search for the longest label that passes the best length so far.
bool GridDotLabels::GetLonger(const GridDot& dot, uint16_t length, SV::String& text)
{
    const GridSpottingMatrix* matrix = dot.GetOwner();
    // A matrix whose labels are all at most as long is passed over spot by
    // spot at once.
    if (matrix && matrix == m_matrix && m_longest <= length) return false;
    int32_t i = -1;
    if (matrix && Enter(*matrix, dot, i)) {
        // The cell's text is measured without forming it; the joined text
        // keeps at most STRING_MAXLEN characters.
        if (m_longest <= length) return false;
        const size_t joined = std::min<size_t>(
            size_t(m_place.Len()) + size_t(CellLength(*matrix, i)), SV::STRING_MAXLEN);
        // With a place of 4 characters, a longest cell text of 5 and length 7, m_longest is 9 and
        // the cell is measured: 3 characters make 7 and are refused, 4 make 8 and the text is
        // formed.
        if (joined <= length) return false;
        text = m_place + CellText(*matrix, i);
        return true;
    }
    SV::String label = matrix ? matrix->GetLabel(&dot) : SV::String();
    if (label.Len() <= length) return false;
    text = std::move(label);
    return true;
}

// The row matters only for global labelling, where the cell is shifted by the matrix's start; the
// description's own top label depends on the column alone. Likewise the left and right labels need
// the column only in the global case.
SV::String GridSpottingMatrix::GetTopLabelText(short row, short col, const GridDot*) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling()) return m_info->GetGlobalTopLabelText(GlobalCell(row, col));
    return m_info->GetTopLabelText(col);
}

SV::String GridSpottingMatrix::GetBottomLabelText(short row, short col, const GridDot*) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling()) return m_info->GetGlobalBottomLabelText(GlobalCell(row, col));
    return m_info->GetBottomLabelText(col);
}

SV::String GridSpottingMatrix::GetLeftLabelText(short row, short col, const GridDot*) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling()) return m_info->GetGlobalLeftLabelText(GlobalCell(row, col));
    return m_info->GetLeftLabelText(row);
}

SV::String GridSpottingMatrix::GetRightLabelText(short row, short col, const GridDot*) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling()) return m_info->GetGlobalRightLabelText(GlobalCell(row, col));
    return m_info->GetRightLabelText(row);
}
