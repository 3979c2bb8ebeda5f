#pragma once
// A spotting matrix: rows x columns dots of an array grid, stored by value
// row by row in one array that the matrix owns from Resize until it is
// destroyed, described by a shared spotting description (rows, columns,
// numbering, labelling, the repeat pattern, the spot radius, the maximum
// radius and the spot shape). Its owner is the field that holds it, its
// container the field matrix that holds the owner; a compare link may pair
// it with the spotting matrix of another grid of the same layout. It keeps
// the total index of its first dot and the count of its selected dots.
//
// Decisions kept in this file:
// - The rows and columns of the dot array are those of the description the
//   matrix was sized to; a description changed in place later never makes
//   the matrix read past its dots (an index outside them is no dot).
// - The file items of a spotting matrix (Registrate, Read_10 to Read_17,
//   Write_17, AfterOldRead) come with the grid's evaluation-file items.

#include "array/grid/grid_dot.h"
#include "array/grid/grid_entry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class XLoadList;
class XLoader;
class GridField;
class PatternEntry;
class SpottingMatrixInfo;

class GridSpottingMatrix : public GridRefEntry
{
public:
    // No description, no dots, no compare link, offsets and count 0.
    GridSpottingMatrix(GridRefEntry* owner, GridRefEntry* container);
    GridSpottingMatrix(const GridSpottingMatrix&) = delete;
    ~GridSpottingMatrix() override;

    Type GetType() const override { return SPOTTING_MATRIX; }
    // From a spotting matrix that shares the description object: every
    // dot, then InitGrid(31); nothing otherwise.
    GridRefEntry& operator=(const GridRefEntry& other) override;
    GridSpottingMatrix& operator=(const GridSpottingMatrix& other);
    // Always copies all dots.
    std::shared_ptr<GridRefEntry> Clone(GridRefEntry* owner, GridRefEntry* container,
                                        bool all) const override;
    std::shared_ptr<GridMatrixInfo> GetMatrixInfo(short kind, int32_t id) const override;
    int32_t GetSerialIndex(const GridEntry* entry, short level, bool logic) const override;
    // GetSerialIndex of the entry on level 0 (own) and on the levels below
    // (sub), with one look-up of its place.
    void GetOwnSerialIndices(const GridEntry* entry, bool logic, int32_t& own, int32_t& sub) const;
    LPair GetPairIndex(const GridEntry* entry, short level, bool logic) const override;
    // (dot row + total row offset, dot column + total column offset).
    LPair GetTotalIndex(const GridEntry* entry, short level, PairStack& positions) const override;
    int32_t GetTotalRows(short level, PairStack& positions) const override;
    int32_t GetTotalCols(short level, PairStack& positions) const override;
    void InitGrid(int mask, short level, GridRefEntry* owner, GridRefEntry* container) override;
    void InitLevel(short level) override;
    short GetLevel() const override { return 3; }
    bool HasLevel(short level, bool any) const override;
    int32_t GetEntryCount(short level, uint16_t flags) const override;
    GridDot* GetDotAt(const Point& point, const Size& size, bool any) const override;
    GridDot* GetDiagramDotAt(const Point& point) const override;
    GridEntry* GetNeighbour(const GridEntry* entry, Type type, PairStack& directions,
                            PairStack& positions) const override;
    int32_t Accept(ConstCompanionVisitor& visitor, const GridRefEntry* companion) const override;
    int32_t Accept(CompanionVisitor& visitor, GridRefEntry* companion) override;
    int32_t Accept(ConstGridVisitor& visitor) const override;
    int32_t Accept(GridVisitor& visitor) override;
    // The dots at the cell centres of a rows x columns subdivision of the
    // outline.
    void Rearange(const Point corners[4], bool all) override;
    void MoveBy(const Point& offset) override;
    void Transform(short level, const EdgeForm& form) override;
    Rect GetBoundRect(short level, const EdgeForm& form, bool all) const override;
    bool GetSelBound(short level, Point corners[4], bool first, bool all) const override;
    // The label of the field that holds the dots.
    SV::String GetLabel(const GridRefEntry* entry) const override;
    SV::String GetLabelAtLevel(short level, const GridEntry* entry) const override;
    SV::String GetRowLabelAtLevel(short level, const GridEntry* entry) const override;
    SV::String GetColLabelAtLevel(short level, const GridEntry* entry) const override;
    Point GetPosition() const override;
    const Point* GetTopLeft(short level, bool diagram) const override;
    bool SelectIn(short level, const Rect& rect, uint16_t mode) override;
    bool SelectAt(short level, const Point& point, const Size& size, uint16_t mode) override;
    int32_t SelCount(short level) const override;
    void SelectAll() override;
    void UnselectAll() override;
    // Selects or unselects one of its dots, keeping the count, its own
    // selected bit and the dot's feature up to date; false when nothing
    // changed.
    bool Select(GridEntry* entry, bool on) override;

    // Sizing: a description of the same rows and columns keeps the dots and
    // gives 2 when the spot radii agree (within 1e-10), else 1; any other
    // one replaces the dots by new ones (1), or leaves the matrix without
    // dots (0) when it has none or they cannot be made.
    int Resize(const std::shared_ptr<SpottingMatrixInfo>& info);
    bool IsValid() const { return m_dots != nullptr; }

    const std::shared_ptr<SpottingMatrixInfo>& GetInfo() const { return m_info; }
    short GetRows() const { return m_rows; }
    short GetCols() const { return m_cols; }
    int32_t GetSize() const { return int32_t(m_rows) * m_cols; }
    GridRefEntry* GetOwner() const { return m_owner; }
    GridRefEntry* GetContainer() const { return m_container; }
    // Owner and container cleared when the owner is the field that goes.
    void Unlink(const GridRefEntry* owner)
    {
        if (m_owner != owner) return;
        m_owner = nullptr;
        m_container = nullptr;
    }

    // Dots by (row, column), storage index, one past the last; null outside.
    GridDot* Dot(short row, short col) const;
    GridDot* begin(int32_t index = 0) const { return m_dots.get() + index; }
    GridDot* begin(const SPair& cell) const { return begin(int32_t(cell.A()) * m_cols + cell.B()); }
    GridDot* end() const { return m_dots.get() + GetSize(); }
    GridDot* DotAt(int32_t index) const;
    // Row, column, storage index and (row, column) of one of its dots; the
    // index is -1 for a dot of another matrix.
    short row(const GridDot* dot) const { return short(serial(dot) / std::max<short>(m_cols, 1)); }
    short col(const GridDot* dot) const { return short(serial(dot) % std::max<short>(m_cols, 1)); }
    int32_t serial(const GridDot* dot) const { return IndexOf(dot); }
    SPair pair(const GridDot* dot) const { return SPair(row(dot), col(dot)); }
    LPair lpair(const GridDot* dot) const { return LPair(row(dot), col(dot)); }
    // The dot at the logic position of the numbering, or at the index that
    // another description gives for the same logical cell; null outside.
    GridDot* LogicDotAt(short row, short col) const;
    GridDot* CorrespondingDotAt(int32_t index, const SpottingMatrixInfo& other) const;
    // The storage index of an entry of this matrix, -1 for any other.
    int32_t IndexOf(const GridEntry* entry) const;

    // The total index of the first dot, of a dot, and of a dot in the
    // logical orientation of the whole array.
    LPair GetTotalIndex() const { return LPair(m_totalRow, m_totalCol); }
    LPair GetTotalMatrixIndex(const GridDot* dot) const;
    LPair GetTotalLogicIndex(const GridDot* dot) const;

    // The dot's entry of the repeat pattern, null without one.
    const PatternEntry* GetPatternEntry(const GridDot* dot) const;
    const PatternEntry* GetDotPattern(const GridDot* dot) const { return GetPatternEntry(dot); }
    uint16_t GetPatternFlags(const GridDot* dot) const;
    int32_t GetPatternIndex(const GridDot* dot) const;
    bool HasPatternFlags(short row, short col, uint16_t mask) const;

    // The compare grid: both matrices linked with each other when other is a
    // spotting matrix, this one's link cleared otherwise.
    void SetCompareGrid(GridRefEntry* other);
    GridSpottingMatrix* GetCompare() const { return m_compare; }
    // The linked matrix's dot at the same logical place, null without link.
    GridDot* GetCompareDot(const GridDot* dot) const;

    // The owner field's corners (four zero points without owner).
    const Point* GetEdges() const;
    bool IsInside(const Point& point) const;
    // The point lies closer than the spot radius to one of the eight
    // storage neighbours of the dot.
    bool IsClose(const Point& point, const GridDot* dot) const;
    // The spotting matrix of the adjacent field in the direction on the
    // stack.
    GridSpottingMatrix* Neighbour(PairStack& directions) const;

    // The full label of a dot, and the label texts beside it.
    SV::String GetLabel(const GridDot* dot) const;
    // The label of this matrix's place in the fields, that a dot's label
    // begins with (without a global labelling).
    SV::String GetPlaceLabel() const;
    SV::String GetTopLabelText(short row, short col, const GridDot* dot) const;
    SV::String GetBottomLabelText(short row, short col, const GridDot* dot) const;
    SV::String GetLeftLabelText(short row, short col, const GridDot* dot) const;
    SV::String GetRightLabelText(short row, short col, const GridDot* dot) const;

    // The file items (array/grid/grid_file_items.cpp): the flags and a
    // payload of the description identifier and the dot records, written
    // in version 17 (item 17), read in the version of the item's tag.
    void Registrate(XLoadList* list, short access);
    bool Write(XLoader* loader) const;
    bool Read(XLoader* loader, short version);
    // Completes the dots of a record version below 15.
    void AfterOldRead();

private:
    // The rounded spot radius plus one, the tolerance of point hits.
    int32_t HitTolerance() const;
    // Whether a dot is hit by the rectangle or the point, alone or (feature
    // mode) through any dot of its feature.
    bool IsDotHit(const GridDot& dot, const Rect& rect, uint16_t mode) const;
    bool IsDotHit(const GridDot& dot, const Point& point, const Size& tolerance,
                  uint16_t mode) const;
    // The selection change of one hit or missed dot in a mode.
    bool ApplyMode(GridDot& dot, bool hit, uint16_t mode);
    // The global label cell of a dot's row and column.
    SV::T_PAIR<short> GlobalCell(short row, short col) const;
    // The owner as a field, null without one.
    const GridField* OwnerField() const;

    std::shared_ptr<SpottingMatrixInfo> m_info;
    std::unique_ptr<GridDot[]> m_dots;
    short m_rows = 0;
    short m_cols = 0;
    GridRefEntry* m_container = nullptr;
    GridRefEntry* m_owner = nullptr;
    GridSpottingMatrix* m_compare = nullptr;
    int32_t m_totalRow = 0;
    int32_t m_totalCol = 0;
    int32_t m_selCount = 0;
};

// The labels of many dots one after another, as GridDot::GetLabel forms
// them: the place label of their spotting matrix formed once while the dots
// keep to one matrix, and the text of a cell once per description. The
// labels of the grid must not change while one is in use.
class GridDotLabels
{
public:
    SV::String Get(const GridDot& dot);
    // The label into text where it is longer than length characters (true);
    // a label no longer is not formed (false, text left alone).
    bool GetLonger(const GridDot& dot, uint16_t length, SV::String& text);

private:
    // The matrix's place label and the texts of its cells (m_matrix, m_place
    // and m_cells then hold them); false where the labels are the matrix's
    // own (global labelling, no description).
    bool Enter(const GridSpottingMatrix& matrix, const GridDot& dot, int32_t& cell);
    // The text of the cell, and its length (known without the text), of
    // the matrix entered last.
    const SV::String& CellText(const GridSpottingMatrix& matrix, int32_t cell);
    int32_t CellLength(const GridSpottingMatrix& matrix, int32_t cell);
    struct Own
    {
        std::vector<bool> formed;
        std::vector<SV::String> texts;
        std::vector<int32_t> lengths; // -1: not known yet
        int32_t longest = -1;         // the longest cell text, -1: not known yet
    };
    const GridSpottingMatrix* m_matrix = nullptr;
    SV::String m_place;
    uint16_t m_longest = 0; // the longest label of m_matrix
    Own* m_cells = nullptr; // the texts of m_matrix's description
    std::map<std::pair<const SpottingMatrixInfo*, short>, Own> m_own;
};
