/*
 * Lays out and searches a grid of fields kept row by row in one shared array, so that index i is
 * the cell (i / m_cols, i % m_cols). Resize creates the array from a description, InitGrid then
 * links it to its owner and container, and Rearange places the fields inside an outline. Work on
 * the content goes down into the fields. Questions about the matrix's surroundings (indices,
 * labels, neighbours) go up to the container, with the owner named as the entry asked about. The
 * count of selected entries at level 3 is cached, so the selection methods here have to refresh
 * it.
 */
#include "array/grid/grid_field_matrix.h"

#include "array/display/edge_form.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_visitor.h"
#include "base/geometry/d_point.h"
#include "base/geometry/rectangle_helpers.h"

#include <algorithm>
#include <new>

namespace {

// The unit vector of v; a vector of length 1e-10 or less stands for itself.
DPoint Unit(const DPoint& v)
{
    // The threshold keeps a collapsed edge from causing a division by zero. Such an edge comes
    // back practically as the zero vector, so gaps measured along it add next to nothing.
    const double length = v.Length();
    return length > 1e-10 ? v / length : v;
}

GridEntry::Point Rounded(const DPoint& p)
{
    return GridEntry::Point(GridUtil::Round(p.X()), GridUtil::Round(p.Y()));
}

} // namespace

GridFieldMatrix::GridFieldMatrix(GridRefEntry* owner, GridRefEntry* container)
    : m_container(container), m_owner(owner)
{
}

GridFieldMatrix::~GridFieldMatrix() = default;

GridRefEntry& GridFieldMatrix::operator=(const GridRefEntry& other)
{
    if (other.GetType() == FIELD_MATRIX) return *this = static_cast<const GridFieldMatrix&>(other);
    return GridRefEntry::operator=(other);
}

// Flags and level are taken over in any case, the fields only when both matrices use the very same
// description object and have the same size. Owner, container and description of this matrix stay
// as they are.
GridFieldMatrix& GridFieldMatrix::operator=(const GridFieldMatrix& other)
{
    if (&other == this) return *this;
    m_flags = other.m_flags;
    m_level = other.m_level;
    if (m_info && m_info == other.m_info && GetSize() == other.GetSize())
        for (int32_t i = 0; i < GetSize(); ++i)
            m_fields[i] = other.m_fields[i];
    return *this;
}

// Builds a matrix of the same size under the new owner and container. The result is null when
// there is no usable description to size it by, or when cloning one child fails; a partly filled
// copy is never handed out.
std::shared_ptr<GridRefEntry> GridFieldMatrix::Clone(GridRefEntry* owner, GridRefEntry* container,
                                                     bool all) const
{
    auto matrix = std::make_shared<GridFieldMatrix>(owner, container);
    if (matrix->Resize(m_info) == 0) return nullptr;
    matrix->m_flags = m_flags;
    matrix->m_level = m_level;
    for (int32_t i = 0; i < GetSize(); ++i) {
        GridField& field = matrix->m_fields[i];
        // The assignment shares the child with the source field. Only the next step gives the copy
        // a child of its own, and with all false an unselected field goes on sharing the
        // original's child.
        field = m_fields[i];
        const std::shared_ptr<GridRefEntry>& child = m_fields[i].GetEntry();
        if (child && (all || m_fields[i].IsSelected())) {
            // The cloned child is tied to the new field and the new matrix, not to those it was
            // copied from, so its way up stays inside the copy.
            field.SetEntry(child->Clone(&field, matrix.get(), all));
            if (!field.GetEntry()) return nullptr;
        }
    }
    matrix->m_selCount = m_selCount;
    matrix->SetFlags(SELECTED, IsSelected());
    return matrix;
}

// The kind grows by one with each matrix passed on the way up, so the container can tell from how
// far below the request comes.
std::shared_ptr<GridMatrixInfo> GridFieldMatrix::GetMatrixInfo(short kind, int32_t id) const
{
    return m_container ? m_container->GetMatrixInfo(short(kind + 1), id) : nullptr;
}

int32_t GridFieldMatrix::IndexOf(const GridEntry* entry) const
{
    return GridUtil::IndexOf(entry, m_fields.get(), GetSize());
}

// The level counts steps upward: 0 asks for the entry's place here, while 2 reaches the container
// as 1, asked about this matrix's owner. An entry that is not in the array gives -1.
int32_t GridFieldMatrix::GetSerialIndex(const GridEntry* entry, short level, bool logic) const
{
    if (level > 0) {
        if (!m_owner || !m_container) return -1;
        return m_container->GetSerialIndex(m_owner, short(level - 1), logic);
    }
    if (level < 0) return -1;
    const int32_t i = IndexOf(entry);
    if (i < 0 || !logic || !m_info) return i;
    // A positive number in the label pattern takes precedence over the index computed from the
    // cell.
    const PatternEntry* pattern = m_info->GetLabelPatternEntry(i);
    if (pattern && pattern->GetNumber() > 0) return pattern->GetNumber();
    return m_info->GetLogicIndex(short(i / m_cols), short(i % m_cols));
}

GridEntry::LPair GridFieldMatrix::GetPairIndex(const GridEntry* entry, short level,
                                               bool logic) const
{
    if (level > 0) {
        if (!m_owner || !m_container) return LPair(-1, -1);
        return m_container->GetPairIndex(m_owner, short(level - 1), logic);
    }
    const int32_t i = level == 0 ? IndexOf(entry) : -1;
    if (i < 0) return LPair(-1, -1);
    LPair cell(i / m_cols, i % m_cols);
    if (logic && m_info) m_info->MatrixToLogic(cell);
    return cell;
}

// Finds the row and column where the entry starts, counted over the whole grid in units of the
// given level. It adds the start of this matrix, obtained from the container, to the extents of
// the fields above and to the left.
GridEntry::LPair GridFieldMatrix::GetTotalIndex(const GridEntry* entry, short level,
                                                PairStack& positions) const
{
    const int32_t i = IndexOf(entry);
    if (i < 0) return LPair(-1, -1);
    const short r = short(i / m_cols), c = short(i % m_cols);
    int32_t row = 0, col = 0;
    // The own cell is on the stack only during the call upward, where it tells the container which
    // row or column to measure along. It has to be popped again before the fields below are
    // measured with the caller's positions.
    if (m_owner && m_container && positions.Push(SPair(r, c))) {
        const LPair above = m_container->GetTotalIndex(m_owner, level, positions);
        positions.Pop();
        row += above.A();
        col += above.B();
    }
    if (level == m_level) return LPair(row + r, col + c);
    // Only fields in the same column count for the rows, and only those in the same row for the
    // columns. With fields of 10 rows and 4 columns, the field in cell (2, 1) starts 20 rows down
    // and 4 columns across.
    for (short k = 0; k < r; ++k)
        row += m_fields[int32_t(k) * m_cols + c].GetTotalRows(level, positions);
    for (short k = 0; k < c; ++k)
        col += m_fields[int32_t(r) * m_cols + k].GetTotalCols(level, positions);
    return LPair(row, col);
}

// Adds up the rows along one column of fields, as fields may differ in size. The top position
// chooses the column; it is taken off so that the fields see the next one, and put back so that
// the caller finds its stack unchanged.
int32_t GridFieldMatrix::GetTotalRows(short level, PairStack& positions) const
{
    if (level == m_level) return m_rows;
    if (GetSize() == 0) return 0;
    const bool had = !positions.IsEmpty();
    const SPair top = positions.Pop();
    // The position may stem from a matrix of another shape. With 2 columns, a position in column 7
    // is measured along column 1. The clamp needs at least one column, hence the size test before
    // it.
    const short c = std::clamp<short>(top.B(), 0, short(m_cols - 1));
    int32_t sum = 0;
    for (short r = 0; r < m_rows; ++r)
        sum += m_fields[int32_t(r) * m_cols + c].GetTotalRows(level, positions);
    if (had) positions.Push(top);
    return sum;
}

// The counterpart of GetTotalRows: the row of the top position, clamped to the matrix, chooses the
// fields whose columns are added.
int32_t GridFieldMatrix::GetTotalCols(short level, PairStack& positions) const
{
    if (level == m_level) return m_cols;
    if (GetSize() == 0) return 0;
    const bool had = !positions.IsEmpty();
    const SPair top = positions.Pop();
    const short r = std::clamp<short>(top.A(), 0, short(m_rows - 1));
    int32_t sum = 0;
    for (short c = 0; c < m_cols; ++c)
        sum += m_fields[int32_t(r) * m_cols + c].GetTotalCols(level, positions);
    if (had) positions.Push(top);
    return sum;
}

// The fields get the same level and the same owner as the matrix, but the matrix itself as their
// container. This is the link their upward calls follow.
void GridFieldMatrix::InitGrid(int mask, short level, GridRefEntry* owner, GridRefEntry* container)
{
    m_owner = owner;
    m_container = container;
    m_level = level;
    for (GridField* f = begin(); f != end(); ++f)
        f->InitGrid(mask, level, owner, this);
}

// The cached count is rebuilt afterwards, since it depends on what the fields report at level 3.
void GridFieldMatrix::InitLevel(short level)
{
    for (GridField* f = begin(); f != end(); ++f)
        f->InitLevel(level);
    m_selCount = 0;
    for (const GridField* f = begin(); f != end(); ++f)
        m_selCount += f->SelCount(3);
}

bool GridFieldMatrix::HasLevel(short level, bool any) const
{
    if ((any || IsSelected()) && level == m_level) return true;
    // The field's own selection has been tested by then, so its content is asked with any set to
    // true.
    for (const GridField* f = begin(); f != end(); ++f)
        if ((any || f->IsSelected()) && f->HasLevel(level, true)) return true;
    return false;
}

int32_t GridFieldMatrix::GetEntryCount(short level, uint16_t flags) const
{
    int32_t count = 0;
    if (level == m_level) {
        if (flags == 0) return GetSize();
        for (const GridField* f = begin(); f != end(); ++f)
            if (f->HasAllFlags(flags)) ++count;
        return count;
    }
    for (const GridField* f = begin(); f != end(); ++f)
        count += f->GetEntryCount(level, flags);
    return count;
}

// The first field whose bound, widened by the tolerance, holds the point decides the answer, even
// if it finds no dot. Unless any is set, unselected fields are passed over.
GridDot* GridFieldMatrix::GetDotAt(const Point& point, const Size& size, bool any) const
{
    for (const GridField* f = begin(); f != end(); ++f) {
        if (!any && !f->IsSelected()) continue;
        Rect bound = f->GetBound();
        InflateRectangle(bound, size.Width(), size.Height());
        if (bound.IsInside(point)) return f->GetDotAt(point, size, any);
    }
    return nullptr;
}

GridDot* GridFieldMatrix::GetDiagramDotAt(const Point& point) const
{
    for (const GridField* f = begin(); f != end(); ++f) {
        Rect bound = f->GetDiagramRect();
        InflateRectangle(bound, 1, 1);
        if (bound.IsInside(point)) return f->GetDiagramDotAt(point);
    }
    return nullptr;
}

// Walks one step from a field, or enters the matrix from outside when entry is null. Each matrix
// that is left pushes a direction and a position, and each one entered on the way down pops a
// pair, so both stacks must stay in step.
GridEntry* GridFieldMatrix::GetNeighbour(const GridEntry* entry, Type type, PairStack& directions,
                                         PairStack& positions) const
{
    if (GetSize() == 0) return nullptr;
    const short lastRow = short(m_rows - 1), lastCol = short(m_cols - 1);
    if (!entry) {
        // Entering from a neighbouring field: the step's direction decides
        // the side, the position the row or column along it.
        const SPair step = directions.Pop();
        const SPair at = positions.Pop();
        // A step downward enters at the first row, a step upward at the last. Without a vertical
        // step the row is kept, limited to the rows that exist here; columns work the same way.
        const short r = step.A() < 0 ? lastRow : step.A() > 0 ? 0 : std::min(at.A(), lastRow);
        const short c = step.B() < 0 ? lastCol : step.B() > 0 ? 0 : std::min(at.B(), lastCol);
        return begin(SPair(std::max<short>(r, 0), std::max<short>(c, 0)))
            ->GetNeighbour(nullptr, type, directions, positions);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0) return nullptr;
    // The step is only read here, not popped, because the field entered next still needs it to
    // choose the side of its own content.
    const SPair step = directions.Top();
    int32_t r = i / m_cols + step.A(), c = i % m_cols + step.B();
    // What sticks out becomes a step of one for the container. In a matrix of 2 columns, a step
    // (0, 1) from cell (0, 1) gives column 2: overCol is 1 and the column is clamped back to 1.
    // The container moves one field to the right, whose matrix is then entered at cell (0, 0).
    const short overRow = short(r < 0 ? -1 : (r > lastRow ? 1 : 0));
    const short overCol = short(c < 0 ? -1 : (c > lastCol ? 1 : 0));
    r = std::clamp<int32_t>(r, 0, lastRow);
    c = std::clamp<int32_t>(c, 0, lastCol);
    if (overRow == 0 && overCol == 0)
        return begin(SPair(short(r), short(c)))->GetNeighbour(nullptr, type, directions, positions);
    // Without a container the step leads off the grid, so there is no neighbour.
    if (!m_owner || !m_container) return nullptr;
    if (!directions.Push(SPair(overRow, overCol)) || !positions.Push(SPair(short(r), short(c))))
        return nullptr;
    return m_container->GetNeighbour(m_owner, type, directions, positions);
}

// A companion of another type is passed on as null, so the visitor gets either a field matrix or
// nothing to compare with.
int32_t GridFieldMatrix::Accept(ConstCompanionVisitor& visitor, const GridRefEntry* companion) const
{
    const GridFieldMatrix* other = companion && companion->GetType() == FIELD_MATRIX
                                       ? static_cast<const GridFieldMatrix*>(companion)
                                       : nullptr;
    return visitor.VisitFieldMatrix(*this, other);
}

int32_t GridFieldMatrix::Accept(CompanionVisitor& visitor, GridRefEntry* companion)
{
    GridFieldMatrix* other = companion && companion->GetType() == FIELD_MATRIX
                                 ? static_cast<GridFieldMatrix*>(companion)
                                 : nullptr;
    return visitor.VisitFieldMatrix(*this, other);
}

int32_t GridFieldMatrix::Accept(ConstGridVisitor& visitor) const
{
    return visitor.VisitFieldMatrix(*this);
}

int32_t GridFieldMatrix::Accept(GridVisitor& visitor)
{
    return visitor.VisitFieldMatrix(*this);
}

// Divides the outline into row bands along its left and right edges, then each band into fields
// along its top and bottom edges. Gaps keep their absolute length, while the fields share what
// remains in proportion, so a skewed quadrilateral gives skewed fields.
void GridFieldMatrix::Rearange(const Point corners[4], bool all)
{
    if (GetSize() == 0 || !m_info) return;
    const FieldMatrixInfo::FieldTips& rowTips = m_info->GetRowTips();
    const FieldMatrixInfo::FieldTips& colTips = m_info->GetColTips();
    const DPoint p0(corners[0]), p1(corners[1]), p2(corners[2]), p3(corners[3]);
    // The left and right edges, shortened by the gaps between the rows.
    const DPoint left = p1 - p0, right = p2 - p3;
    const DPoint uL = Unit(left), uR = Unit(right);
    const double rowGaps = rowTips.SpacingSum(rowTips.GetCount() - 1);
    const double colGaps = colTips.SpacingSum(colTips.GetCount() - 1);
    // Example: an edge of length 100 with two rows, a gap of 10 and end positions 0.5 and 1 leaves
    // 90 usable. The first row runs from 0 to 45, the second from 55 to 100.
    const DPoint usableL = left - rowGaps * uL, usableR = right - rowGaps * uR;
    DPoint leftEnd, rightEnd;
    for (short k = 0; k < m_rows; ++k) {
        const DPoint leftStart = k == 0 ? p0 : leftEnd + rowTips.SpacingAt(k) * uL;
        const DPoint rightStart = k == 0 ? p3 : rightEnd + rowTips.SpacingAt(k) * uR;
        leftEnd = p0 + rowTips.PositionAt(k) * usableL + rowTips.SpacingSum(k) * uL;
        rightEnd = p3 + rowTips.PositionAt(k) * usableR + rowTips.SpacingSum(k) * uR;
        // The row band's top and bottom edges, shortened by the column gaps.
        const DPoint top = rightStart - leftStart, bottom = rightEnd - leftEnd;
        const DPoint uT = Unit(top), uB = Unit(bottom);
        const DPoint usableT = top - colGaps * uT, usableB = bottom - colGaps * uB;
        DPoint topRight, bottomRight;
        for (short j = 0; j < m_cols; ++j) {
            const DPoint topLeft = j == 0 ? leftStart : topRight + colTips.SpacingAt(j) * uT;
            const DPoint bottomLeft = j == 0 ? leftEnd : bottomRight + colTips.SpacingAt(j) * uB;
            topRight = leftStart + colTips.PositionAt(j) * usableT + colTips.SpacingSum(j) * uT;
            bottomRight = leftEnd + colTips.PositionAt(j) * usableB + colTips.SpacingSum(j) * uB;
            GridField& field = m_fields[int32_t(k) * m_cols + j];
            // The skip comes after the corners are computed, because the next column starts from
            // this one's right edge.
            if (!all && !field.IsSelected()) continue;
            // Laying out also selects: with all set, fields that were not selected come out
            // selected, together with their children.
            field.SetSelected(true);
            // Rounding happens only here. The running corners stay in floating point, so rounding
            // errors do not add up across the grid.
            const Point outline[4] = {Rounded(topLeft), Rounded(bottomLeft), Rounded(bottomRight),
                                      Rounded(topRight)};
            field.Rearange(outline, all);
        }
    }
}

void GridFieldMatrix::MoveBy(const Point& offset)
{
    for (GridField* f = begin(); f != end(); ++f)
        f->MoveBy(offset);
}

void GridFieldMatrix::Transform(short level, const EdgeForm& form)
{
    if (!IsSelected()) return;
    for (GridField* f = begin(); f != end(); ++f)
        if (f->IsSelected()) f->Transform(level, form);
}

GridEntry::Rect GridFieldMatrix::GetBoundRect(short level, const EdgeForm& form, bool all) const
{
    Rect bound = EmptyRect();
    for (const GridField* f = begin(); f != end(); ++f)
        if (all || f->IsSelected()) bound.Union(f->GetBoundRect(level, form, all));
    return bound;
}

// Writes the outline of the selected fields into corners when first is set, and otherwise widens
// the outline already there. The result tells whether corners holds a usable outline, which is why
// finding nothing still gives true when first is false.
bool GridFieldMatrix::GetSelBound(short level, Point corners[4], bool first, bool all) const
{
    if (level <= m_level) {
        short minRow = m_rows, maxRow = -1, minCol = m_cols, maxCol = -1;
        for (short r = 0; r < m_rows; ++r)
            for (short c = 0; c < m_cols; ++c) {
                const GridField& f = m_fields[int32_t(r) * m_cols + c];
                if (!all && !f.IsSelected()) continue;
                minRow = std::min(minRow, r);
                maxRow = std::max(maxRow, r);
                minCol = std::min(minCol, c);
                maxCol = std::max(maxCol, c);
            }
        if (maxRow < 0) return !first;
        // The outline comes from the four outermost cells of the selected range, whether or not
        // those are selected. With (0, 1) and (2, 0) selected, the corners are those of cells (0,
        // 0), (2, 0), (2, 1) and (0, 1).
        const Point outline[4] = {
            begin(SPair(minRow, minCol))->Edge(0), begin(SPair(maxRow, minCol))->Edge(1),
            begin(SPair(maxRow, maxCol))->Edge(2), begin(SPair(minRow, maxCol))->Edge(3)};
        if (first)
            std::copy(outline, outline + 4, corners);
        else
            InflateEdges(corners, outline);
        return true;
    }
    bool found = false;
    for (const GridField* f = begin(); f != end(); ++f) {
        if (!all && !f->IsSelected()) continue;
        // Only the first field that finds something may overwrite corners; from then on the others
        // widen it.
        if (f->GetSelBound(level, corners, first && !found, all)) found = true;
    }
    return found || !first;
}

// The container's label for the owner goes in front, so a nested field's label reads from the
// outermost matrix inward.
SV::String GridFieldMatrix::GetLabel(const GridRefEntry* entry) const
{
    const int32_t i = IndexOf(entry);
    if (i < 0 || !m_info) return SV::String();
    SV::String label;
    if (m_owner && m_container) label = m_container->GetLabel(m_owner);
    return label + m_info->GetLabelText(short(i / m_cols), short(i % m_cols), true, true);
}

// A level other than the matrix's own is sought upward only, with the owner as the entry. When the
// top is reached without a match, the label is empty.
SV::String GridFieldMatrix::GetLabelAtLevel(short level, const GridEntry* entry) const
{
    if (level != m_level) {
        if (!m_owner || !m_container) return SV::String();
        return m_container->GetLabelAtLevel(level, m_owner);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0 || !m_info) return SV::String();
    return m_info->GetLabelText(short(i / m_cols), short(i % m_cols), true, false);
}

SV::String GridFieldMatrix::GetRowLabelAtLevel(short level, const GridEntry* entry) const
{
    if (level != m_level) {
        if (!m_owner || !m_container) return SV::String();
        return m_container->GetRowLabelAtLevel(level, m_owner);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0 || !m_info) return SV::String();
    return m_info->GetRowLabelText(short(i / m_cols), short(i % m_cols), false);
}

SV::String GridFieldMatrix::GetColLabelAtLevel(short level, const GridEntry* entry) const
{
    if (level != m_level) {
        if (!m_owner || !m_container) return SV::String();
        return m_container->GetColLabelAtLevel(level, m_owner);
    }
    const int32_t i = IndexOf(entry);
    if (i < 0 || !m_info) return SV::String();
    return m_info->GetColLabelText(short(i / m_cols), short(i % m_cols), false);
}

GridEntry::Point GridFieldMatrix::GetPosition() const
{
    return m_owner ? m_owner->GetPosition() : Point(0, 0);
}

const GridEntry::Point* GridFieldMatrix::GetTopLeft(short level, bool diagram) const
{
    return GetSize() > 0 ? m_fields[0].GetTopLeft(level, diagram) : nullptr;
}

// No field is left out once one has changed, since each keeps its own selection. The count and the
// matrix's selected bit are then derived anew.
bool GridFieldMatrix::SelectIn(short level, const Rect& rect, uint16_t mode)
{
    bool changed = false;
    for (GridField* f = begin(); f != end(); ++f)
        if (f->SelectIn(level, rect, mode)) changed = true;
    UpdateSelCount();
    return changed;
}

bool GridFieldMatrix::SelectAt(short level, const Point& point, const Size& size, uint16_t mode)
{
    bool changed = false;
    for (GridField* f = begin(); f != end(); ++f)
        if (f->SelectAt(level, point, size, mode)) changed = true;
    UpdateSelCount();
    return changed;
}

// At its own level or above, the matrix counts as a single entry. Level 3 is answered from the
// cache, the levels between by asking the fields.
int32_t GridFieldMatrix::SelCount(short level) const
{
    if (level <= m_level) return IsSelected() ? 1 : 0;
    if (level == 3) return m_selCount;
    int32_t count = 0;
    for (const GridField* f = begin(); f != end(); ++f)
        count += f->SelCount(level);
    return count;
}

void GridFieldMatrix::SelectAll()
{
    // The bit is set directly and not derived from the count, so the matrix is selected even if
    // the fields report nothing at level 3.
    AddFlags(SELECTED);
    for (GridField* f = begin(); f != end(); ++f)
        f->SelectAll();
    m_selCount = 0;
    for (const GridField* f = begin(); f != end(); ++f)
        m_selCount += f->SelCount(3);
}

void GridFieldMatrix::UnselectAll()
{
    ClearFlags(SELECTED);
    for (GridField* f = begin(); f != end(); ++f)
        f->UnselectAll();
    m_selCount = 0;
}

// Brings the cached count and the selected bit into agreement: the matrix is selected exactly when
// its fields report at least one selected entry at level 3.
void GridFieldMatrix::UpdateSelCount()
{
    m_selCount = 0;
    for (const GridField* f = begin(); f != end(); ++f)
        m_selCount += f->SelCount(3);
    SetFlags(SELECTED, m_selCount >= 1);
}

// Returns 0 when the matrix cannot be sized, 2 when the fields are kept and the tips are equal,
// and 1 when the tips differ or the fields are new. Fields that are kept retain their corners and
// children, so after a 1 their placement may not match the description.
int GridFieldMatrix::Resize(const std::shared_ptr<FieldMatrixInfo>& info)
{
    if (m_info && info && m_fields && info->GetRows() == m_rows && info->GetCols() == m_cols) {
        const bool sameTabs = info->GetRowTips() == m_info->GetRowTips() &&
                              info->GetColTips() == m_info->GetColTips();
        m_info = info;
        return sameTabs ? 2 : 1;
    }
    // The old fields go before the new description is checked, so a null or empty one leaves the
    // matrix without fields.
    Clear();
    if (!info || info->GetRows() < 1 || info->GetCols() < 1) return 0;
    const int32_t n = info->GetSize();
    GridField* fields = new (std::nothrow) GridField[size_t(n)];
    if (!fields) return 0;
    // The array needs its owner before the fields get their pointers, which share that ownership.
    // A field stores its pointer weakly, so the array does not keep itself alive, but a caller
    // holding one field keeps the whole array, even past Clear.
    m_fields = std::shared_ptr<GridField[]>(fields);
    // Each field shares the ownership of the array it lives in.
    for (int32_t i = 0; i < n; ++i)
        m_fields[i].SetShared(std::shared_ptr<GridField>(m_fields, &m_fields[i]));
    m_info = info;
    m_rows = info->GetRows();
    m_cols = info->GetCols();
    return 1;
}

// Owner, container, flags and level survive, so the matrix can be sized again in the same place.
void GridFieldMatrix::Clear()
{
    m_fields.reset();
    m_info.reset();
    m_rows = 0;
    m_cols = 0;
    m_selCount = 0;
}

// Stops at the first selected field that fails; fields handled before it keep their new content.
bool GridFieldMatrix::SetSpotting(const std::shared_ptr<SpottingMatrixInfo>& info)
{
    for (GridField* f = begin(); f != end(); ++f)
        if (f->IsSelected() && !f->SetSpotting(info, this)) return false;
    return true;
}

// Assigns into the existing slot, so pointers to that field stay valid. The child is shared with
// the field passed in.
bool GridFieldMatrix::SetField(int32_t index, const GridField& field)
{
    if (!m_info || index < 0 || index >= GetSize()) return false;
    m_fields[index] = field;
    return true;
}

GridEntry::SPair GridFieldMatrix::index(const GridField* field) const
{
    const int32_t i = IndexOf(field);
    if (i < 0) return SPair(-1, -1);
    return SPair(short(i / m_cols), short(i % m_cols));
}

// The range test here also serves the callers that convert an index first: a result outside the
// array becomes null.
GridField* GridFieldMatrix::FieldAt(int32_t index) const
{
    return index >= 0 && index < GetSize() ? m_fields.get() + index : nullptr;
}

GridField* GridFieldMatrix::LogicFieldAt(short row, short col) const
{
    return m_info ? FieldAt(m_info->GetMatrixIndex(row, col)) : nullptr;
}

// The index counts in the other description's layout and is converted to this matrix's own before
// the lookup.
GridField* GridFieldMatrix::CorrespondingField(int32_t index, const FieldMatrixInfo& other) const
{
    return m_info ? FieldAt(other.ConvertIndex(index, *m_info)) : nullptr;
}

// Limits the total index to what a short holds: 40000 becomes 32767, and the -1 of an unknown
// field becomes 0.
SV::T_PAIR<short> GridFieldMatrix::GlobalCell(const GridField* field, short row, short col) const
{
    PairStack positions(SPair(row, col));
    const LPair total = GetTotalIndex(field, 3, positions);
    return SPair(short(std::clamp<int32_t>(total.A(), 0, INT16_MAX)),
                 short(std::clamp<int32_t>(total.B(), 0, INT16_MAX)));
}

// Global labeling numbers across the whole grid and so needs the field; otherwise the column
// within the field is enough. The bottom label follows the same rule, the left and right ones use
// the row.
SV::String GridFieldMatrix::GetTopLabelText(short row, short col, const GridField* field) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling())
        return m_info->GetGlobalTopLabelText(GlobalCell(field, row, col));
    return m_info->GetTopLabelText(col);
}

SV::String GridFieldMatrix::GetBottomLabelText(short row, short col, const GridField* field) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling())
        return m_info->GetGlobalBottomLabelText(GlobalCell(field, row, col));
    return m_info->GetBottomLabelText(col);
}

SV::String GridFieldMatrix::GetLeftLabelText(short row, short col, const GridField* field) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling())
        return m_info->GetGlobalLeftLabelText(GlobalCell(field, row, col));
    return m_info->GetLeftLabelText(row);
}

SV::String GridFieldMatrix::GetRightLabelText(short row, short col, const GridField* field) const
{
    if (!m_info) return SV::String();
    if (m_info->IsGlobalLabeling())
        return m_info->GetGlobalRightLabelText(GlobalCell(field, row, col));
    return m_info->GetRightLabelText(row);
}

// Gives a position only under global labeling; null otherwise, or when no field is passed.
const GridEntry::Point* GridFieldMatrix::GetLabelPosition(const GridField* field,
                                                          bool diagram) const
{
    if (!m_info || !m_info->IsGlobalLabeling() || !field) return nullptr;
    return field->GetTopLeft(3, diagram);
}
