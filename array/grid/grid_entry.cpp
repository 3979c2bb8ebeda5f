/*
 * Supplies the selection step of a single entry, the bounded stack of row/column pairs handed
 * between the levels of the tree, and the neutral answers of a node whose class overrides nothing.
 * Selecting reports its effect as +1, 0 or -1, so results can be summed into a change of count.
 * The stack never fails loudly: a full one refuses the push and an empty one yields (0, 0). The
 * default operations ignore their arguments and answer null, zero, false, -1 or empty, which ends
 * a walk that reaches them; only the assignment has an effect, on the flags.
 */
#include "array/grid/grid_entry.h"

#include "base/geometry/rounding.h"

GridEntry::~GridEntry() = default;

short GridEntry::SetSelected(bool on, uint16_t mode)
{
    // Strips the low bits, so that MODE_DIAGRAM or MODE_FEATURE does not spoil the comparison:
    // 0x2001 becomes 0x2000, which is MODE_TOGGLE.
    const uint16_t kind = uint16_t(mode & MODE_KIND);
    if (on) {
        if (!IsSelected()) {
            AddFlags(SELECTED);
            return 1;
        }
        if (kind == MODE_TOGGLE) {
            ClearFlags(SELECTED);
            return -1;
        }
        return 0;
    }
    // An entry that was not hit keeps its selection in add and toggle mode; only replace drops it.
    if (IsSelected() && kind == MODE_REPLACE) {
        ClearFlags(SELECTED);
        return -1;
    }
    return 0;
}

bool GridRefEntry::PairStack::Push(const SPair& pair)
{
    // m_top is the index of the last used slot: from -1, three pushes bring it to 2, and then 2 +
    // 1 >= 3 refuses the fourth.
    if (m_top + 1 >= CAPACITY) return false;
    m_pairs[++m_top] = pair;
    return true;
}

GridEntry::SPair GridRefEntry::PairStack::Pop()
{
    // (0, 0) can also be a pair that was pushed, so a caller who must tell the two apart asks
    // IsEmpty first.
    if (m_top < 0) return SPair(0, 0);
    return m_pairs[m_top--];
}

GridEntry::SPair GridRefEntry::PairStack::Top() const
{
    if (m_top < 0) return SPair(0, 0);
    return m_pairs[m_top];
}

GridRefEntry::~GridRefEntry() = default;

GridEntry::Type GridRefEntry::GetType() const
{
    return NONE;
}

GridRefEntry& GridRefEntry::operator=(const GridRefEntry& other)
{
    m_flags = other.m_flags;
    return *this;
}

std::shared_ptr<GridRefEntry> GridRefEntry::Clone(GridRefEntry*, GridRefEntry*, bool) const
{
    return nullptr;
}

std::shared_ptr<GridMatrixInfo> GridRefEntry::GetMatrixInfo(short, int32_t) const
{
    return nullptr;
}

int32_t GridRefEntry::GetSerialIndex(const GridEntry*, short, bool) const
{
    // Zero would not do as the neutral answer, since it is the index of a first entry.
    return -1;
}

GridEntry::LPair GridRefEntry::GetPairIndex(const GridEntry*, short, bool) const
{
    return LPair(-1, -1);
}

GridEntry::LPair GridRefEntry::GetTotalIndex(const GridEntry*, short, PairStack&) const
{
    return LPair(-1, -1);
}

int32_t GridRefEntry::GetTotalRows(short, PairStack&) const
{
    return 0;
}

int32_t GridRefEntry::GetTotalCols(short, PairStack&) const
{
    return 0;
}

void GridRefEntry::InitGrid(int, short, GridRefEntry*, GridRefEntry*) {}

void GridRefEntry::InitLevel(short) {}

short GridRefEntry::GetLevel() const
{
    return 0;
}

bool GridRefEntry::HasLevel(short, bool) const
{
    return false;
}

int32_t GridRefEntry::GetEntryCount(short, uint16_t) const
{
    return 0;
}

GridDot* GridRefEntry::GetDotAt(const Point&, const Size&, bool) const
{
    return nullptr;
}

GridDot* GridRefEntry::GetDiagramDotAt(const Point&) const
{
    return nullptr;
}

GridEntry* GridRefEntry::GetNeighbour(const GridEntry*, Type, PairStack&, PairStack&) const
{
    return nullptr;
}

void GridRefEntry::Rearange(const Point[4], bool) {}

void GridRefEntry::MoveBy(const Point&) {}

void GridRefEntry::Transform(short, const EdgeForm&) {}

GridEntry::Rect GridRefEntry::GetBoundRect(short, const EdgeForm&, bool) const
{
    return EmptyRect();
}

bool GridRefEntry::GetSelBound(short, Point[4], bool, bool) const
{
    return false;
}

SV::String GridRefEntry::GetLabel(const GridRefEntry*) const
{
    return SV::String();
}

SV::String GridRefEntry::GetLabelAtLevel(short, const GridEntry*) const
{
    return SV::String();
}

SV::String GridRefEntry::GetRowLabelAtLevel(short, const GridEntry*) const
{
    return SV::String();
}

SV::String GridRefEntry::GetColLabelAtLevel(short, const GridEntry*) const
{
    return SV::String();
}

GridEntry::Point GridRefEntry::GetPosition() const
{
    return Point(0, 0);
}

const GridEntry::Point* GridRefEntry::GetTopLeft(short, bool) const
{
    return nullptr;
}

bool GridRefEntry::SelectIn(short, const Rect&, uint16_t)
{
    return false;
}

bool GridRefEntry::SelectAt(short, const Point&, const Size&, uint16_t)
{
    return false;
}

int32_t GridRefEntry::SelCount(short) const
{
    return 0;
}

void GridRefEntry::SelectAll() {}

void GridRefEntry::UnselectAll() {}

bool GridRefEntry::Select(GridEntry*, bool)
{
    return false;
}

int32_t GridUtil::Round(double x)
{
    // Halves go outwards on both sides of zero: 2.5 gives 3 and -2.5 gives -3.
    return GeometryRounding::RoundHalfAway(x);
}
