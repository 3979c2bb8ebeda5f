#pragma once
// The entries of an array grid. The grid is a tree of a fixed shape:
//
//   array (GridArray)            one root field, the frame of the array
//   field (GridField)            at most one child: a field matrix or a
//                                spotting matrix
//   field matrix                 rows x columns fields, stored row by row
//   spotting matrix              rows x columns dots, stored row by row
//   dot (GridDot)                no children
//
// A one-level grid has a root field holding a field matrix whose fields
// hold spotting matrices; a two-level grid has one more level of field
// matrices (sub-blocks) between them. Nothing deeper is built.
//
// Levels number the depth of selection and addressing: 0 the root field, 1
// the top field matrix and its fields, 2 a nested field matrix and its
// fields, 3 the dots (a spotting matrix is always level 3). Levels, back
// pointers, pattern flags, selection counts and total offsets are valid only
// after the array's InitGrid (grid_array.h), which every structural change
// must be followed by.
//
// GridEntry holds the flags word every node and every dot carries;
// GridRefEntry is the common interface of the nodes that hold others. Its
// virtual operations keep the slot order below; the nodes' own members are
// in grid_field.h, grid_field_matrix.h and grid_spotting_matrix.h.
//
// Decisions kept in this file:
// - Points, sizes, rectangles and pairs of the grid are the 32-bit ones of
//   the window layer; a rectangle is empty when its right or bottom holds
//   INT32_MIN.
// - A PairStack refuses a fourth push instead of writing past its three
//   slots, and a pop of an empty stack gives (0, 0): trees read from a
//   damaged file may be deeper than the walks expect, and the walks then end
//   with their neutral answer instead of overrunning the stack.
// - Entries are located in their matrix by address, never by a downcast of
//   the entry pointer: a pointer that is not one of the matrix's entries
//   counts as no entry (the neutral answer).

#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ConstCompanionVisitor;
class CompanionVisitor;
class ConstGridVisitor;
class GridVisitor;
class GridDot;
class GridMatrixInfo;
class EdgeForm;

class GridEntry : public SV::LinkHdl
{
public:
    using Point = SV::T_POINT<int32_t>;
    using Size = SV::T_SIZE<int32_t>;
    using Rect = SV::T_RECTANGLE<int32_t>;
    using LPair = SV::T_PAIR<int32_t>;
    using SPair = SV::T_PAIR<short>;

    // The kind of a node as GetType returns it; ANY stands for every kind
    // where an operation filters by kind.
    enum Type : uint16_t
    {
        NONE = 0,
        DOT = 1,
        FIELD = 2,
        FIELD_MATRIX = 3,
        SPOTTING_MATRIX = 4,
        ARRAY = 5,
        ANY = 0xFFFF
    };

    // Bits of the flags word.
    enum : uint16_t
    {
        SELECTED = 0x0001,
        CALC_STATE = 0x000E, // a dot's calculation state (grid_dot.h)
        ALIGNED = 0x0010,
        SET = 0x0020,
        ALIGN_STATE = 0x0030, // cleared by every change of geometry
        UNALIGN = 0x0080,     // excluded from alignment
        EMPTY = 0x0100,       // an empty field has no bounds
        GUIDE = 0x0200,
        LETTERED = 0x0400, // from the repeat pattern; on a feature: probe
        CONTROL = 0x0800,
        BKG = 0x1000,
        REF = 0x2000,
        PATTERN_TYPES = 0x0F00,
    };

    // Selection modes: the bits 0xF000 choose how hit entries change.
    enum : uint16_t
    {
        MODE_DIAGRAM = 0x0001, // diagram positions instead of the image
        MODE_FEATURE = 0x0002, // whole features count as hit
        MODE_REPLACE = 0x0000,
        MODE_ADD = 0x1000,
        MODE_TOGGLE = 0x2000,
        MODE_SINGLE = 0x3000, // the hit dot alone (spotting matrices)
        MODE_KIND = 0xFFF0,   // what compares with the four kinds

    };

    // How a master and a client value combine in the elemental values
    // (array/display/elemental_value.h): the low byte the operation, the
    // high byte 0x100 its decimal and 0x200 its binary logarithm.
    enum Operation : short
    {
        OP_DATA = 0,
        OP_SUM = 1,
        OP_DIFFERENCE = 2,
        OP_PRODUCT = 3,
        OP_RATIO = 4,
        OP_MASTER = 5,
        OP_CLIENT = 6,
        OP_LOG10 = 0x100,
        OP_LOG2 = 0x200,
    };

    explicit GridEntry(uint16_t flags = 0) : m_flags(flags) {}
    GridEntry(const GridEntry&) = default;
    GridEntry& operator=(const GridEntry&) = default;
    ~GridEntry() override;

    uint16_t GetFlags() const { return m_flags; }
    void AddFlags(uint16_t mask) { m_flags = uint16_t(m_flags | mask); }
    void ClearFlags(uint16_t mask) { m_flags = uint16_t(m_flags & ~mask); }
    void SetFlags(uint16_t mask, bool on) { on ? AddFlags(mask) : ClearFlags(mask); }
    // The bits of the mask replaced by those of the values.
    void SetFlagsInMask(uint16_t mask, uint16_t values)
    {
        m_flags = uint16_t((m_flags & ~mask) | (values & mask));
    }
    bool HasAllFlags(uint16_t mask) const { return (m_flags & mask) == mask; }
    bool HasAllFlagsInMask(uint16_t mask, uint16_t values) const
    {
        return (m_flags & mask) == (values & mask);
    }
    bool HasSomeFlags(uint16_t mask) const { return (m_flags & mask) != 0; }

    bool IsSelected() const { return HasAllFlags(SELECTED); }
    bool IsAligned() const { return HasAllFlags(ALIGNED); }
    bool IsSet() const { return HasAllFlags(SET); }
    bool UnAlign() const { return HasAllFlags(UNALIGN); }
    void SetUnaligned() { ClearFlags(ALIGN_STATE); }
    void SetSelected(bool on) { SetFlags(SELECTED, on); }
    // +1 when it selected the entry, -1 when it unselected it, 0 when nothing
    // changed: on selects an unselected entry and unselects a selected one
    // only in toggle mode; off unselects only in replace mode (0).
    short SetSelected(bool on, uint16_t mode);

protected:
    uint16_t m_flags = 0;
};

class GridRefEntry : public GridEntry
{
public:
    // Row/column pairs carried between the levels of the tree: three slots
    // (the tree has at most three levels of matrices) and the top index, -1
    // when empty.
    class PairStack
    {
    public:
        static constexpr int CAPACITY = 3;

        PairStack() = default;
        explicit PairStack(const SPair& pair) { Push(pair); }

        bool IsEmpty() const { return m_top < 0; }
        short GetTop() const { return m_top; }
        // False (and nothing written) when all three slots are in use.
        bool Push(const SPair& pair);
        // The top pair, removed; (0, 0) from an empty stack.
        SPair Pop();
        // The top pair, kept; (0, 0) from an empty stack.
        SPair Top() const;

    private:
        SPair m_pairs[CAPACITY];
        short m_top = -1;
    };

    ~GridRefEntry() override;

    // Slot 1: the node's kind, NONE here.
    virtual Type GetType() const;
    // Slot 2: copies the flags word here; the nodes say what they copy.
    virtual GridRefEntry& operator=(const GridRefEntry& other);
    // Slot 3: a new node of the same class with the given owner and
    // container; all deep-copies every child, otherwise only the children
    // of selected entries (the others are shared). Empty here.
    virtual std::shared_ptr<GridRefEntry> Clone(GridRefEntry* owner, GridRefEntry* container,
                                                bool all) const;
    // Slot 4: the description a stored matrix names by its id; kind 1 or
    // less the frame, 2 a field-matrix description, 3 and more a spotting
    // description (answered by the array).
    virtual std::shared_ptr<GridMatrixInfo> GetMatrixInfo(short kind, int32_t id) const;

    // Slots 5 to 9: the index systems. Level 0 is the entry's own matrix,
    // each level above asks the container for the owner's index; logic asks
    // for the numbers the user sees. -1 and (-1, -1) when the chain ends.
    virtual int32_t GetSerialIndex(const GridEntry* entry, short level, bool logic) const;
    virtual LPair GetPairIndex(const GridEntry* entry, short level, bool logic) const;
    // The place of an entry in the one imaginary matrix that joins all
    // spotting matrices; the positions stack names the column (row) that
    // counts where fields hold matrices of different sizes.
    virtual LPair GetTotalIndex(const GridEntry* entry, short level, PairStack& positions) const;
    virtual int32_t GetTotalRows(short level, PairStack& positions) const;
    virtual int32_t GetTotalCols(short level, PairStack& positions) const;

    // Slots 10 to 14: initialisation, levels and counts.
    virtual void InitGrid(int mask, short level, GridRefEntry* owner, GridRefEntry* container);
    // Makes the selection below a level follow the selection at it.
    virtual void InitLevel(short level);
    virtual short GetLevel() const;
    // Whether there is an entry (any) or a selected one at the level.
    virtual bool HasLevel(short level, bool any) const;
    // The entries at the level that have all the flags (0: every entry).
    virtual int32_t GetEntryCount(short level, uint16_t flags) const;

    // Slots 15 to 17: finding entries.
    virtual GridDot* GetDotAt(const Point& point, const Size& size, bool any) const;
    virtual GridDot* GetDiagramDotAt(const Point& point) const;
    // The entry next to another one, across field boundaries (the steps
    // are on the directions stack); null beyond the array's edge.
    virtual GridEntry* GetNeighbour(const GridEntry* entry, Type type, PairStack& directions,
                                    PairStack& positions) const;

    // Slots 18 to 21: the visitors (grid_visitor.h); each calls the visit
    // operation of the node's class.
    virtual int32_t Accept(ConstCompanionVisitor& visitor, const GridRefEntry* companion) const = 0;
    virtual int32_t Accept(CompanionVisitor& visitor, GridRefEntry* companion) = 0;
    virtual int32_t Accept(ConstGridVisitor& visitor) const = 0;
    virtual int32_t Accept(GridVisitor& visitor) = 0;

    // Slots 22 to 26: geometry (layout in an outline of four corners
    // top-left, bottom-left, bottom-right, top-right; moving; transforming
    // by an edge form; bounds).
    virtual void Rearange(const Point corners[4], bool all);
    virtual void MoveBy(const Point& offset);
    virtual void Transform(short level, const EdgeForm& form);
    virtual Rect GetBoundRect(short level, const EdgeForm& form, bool all) const;
    virtual bool GetSelBound(short level, Point corners[4], bool first, bool all) const;

    // Slots 27 to 30: labels of an entry held by this node, assembled from
    // the positions of all its ancestors.
    virtual SV::String GetLabel(const GridRefEntry* entry) const;
    virtual SV::String GetLabelAtLevel(short level, const GridEntry* entry) const;
    virtual SV::String GetRowLabelAtLevel(short level, const GridEntry* entry) const;
    virtual SV::String GetColLabelAtLevel(short level, const GridEntry* entry) const;

    // Slots 31 and 32: positions.
    virtual Point GetPosition() const;
    virtual const Point* GetTopLeft(short level, bool diagram) const;

    // Slots 33 to 38: selection; true when any selection state changed.
    virtual bool SelectIn(short level, const Rect& rect, uint16_t mode);
    virtual bool SelectAt(short level, const Point& point, const Size& size, uint16_t mode);
    virtual int32_t SelCount(short level) const;
    virtual void SelectAll();
    virtual void UnselectAll();
    virtual bool Select(GridEntry* entry, bool on);

    // The empty rectangle (0, 0, empty, empty).
    static Rect EmptyRect() { return Rect(); }

protected:
    explicit GridRefEntry(uint16_t flags = 0) : GridEntry(flags) {}
    GridRefEntry(const GridRefEntry& other) : GridEntry(other) {}
};

namespace GridUtil {

// x rounded half away from zero to a 32-bit whole number.
int32_t Round(double x);
// The storage index of an entry in an array of n entries of type T that
// begins at first: the entry's address decides, so no downcast of a pointer
// of another kind happens; -1 for a pointer that is none of them.
template <class T> int32_t IndexOf(const GridEntry* entry, const T* first, int32_t n)
{
    if (!entry || !first || n <= 0) return -1;
    const auto base = reinterpret_cast<uintptr_t>(static_cast<const GridEntry*>(first));
    const auto at = reinterpret_cast<uintptr_t>(entry);
    if (at < base) return -1;
    const uintptr_t offset = at - base;
    if (offset % sizeof(T) != 0) return -1;
    const uintptr_t i = offset / sizeof(T);
    return i < uintptr_t(n) ? int32_t(i) : -1;
}

} // namespace GridUtil
