#pragma once
// A field matrix: rows x columns fields (blocks) of an array grid, stored by
// value row by row in one array that the matrix owns from Resize until
// Clear, described by a shared field description (rows, columns,
// numbering, labelling and the row and column tabs that lay the fields
// out). Its container is the node whose field holds it (a field matrix, or
// the array for the top matrix) and its owner that field; InitGrid keeps
// both back pointers current.
//
// Decision kept in this file: the file items of a field matrix (Registrate,
// Read, Write) come with the grid's evaluation-file items.

#include "array/grid/grid_entry.h"
#include "array/grid/grid_field.h"

#include <memory>

class XLoadList;
class XLoader;
class FieldMatrixInfo;
class SpottingMatrixInfo;

class GridFieldMatrix : public GridRefEntry
{
public:
    // Level 0, no description, no fields, count 0.
    GridFieldMatrix(GridRefEntry* owner, GridRefEntry* container);
    GridFieldMatrix(const GridFieldMatrix&) = delete;
    ~GridFieldMatrix() override;

    Type GetType() const override { return FIELD_MATRIX; }
    // Flags and level; field by field only when both share one description
    // object.
    GridRefEntry& operator=(const GridRefEntry& other) override;
    GridFieldMatrix& operator=(const GridFieldMatrix& other);
    std::shared_ptr<GridRefEntry> Clone(GridRefEntry* owner, GridRefEntry* container,
                                        bool all) const override;
    std::shared_ptr<GridMatrixInfo> GetMatrixInfo(short kind, int32_t id) const override;
    int32_t GetSerialIndex(const GridEntry* entry, short level, bool logic) const override;
    LPair GetPairIndex(const GridEntry* entry, short level, bool logic) const override;
    LPair GetTotalIndex(const GridEntry* entry, short level, PairStack& positions) const override;
    int32_t GetTotalRows(short level, PairStack& positions) const override;
    int32_t GetTotalCols(short level, PairStack& positions) const override;
    void InitGrid(int mask, short level, GridRefEntry* owner, GridRefEntry* container) override;
    void InitLevel(short level) override;
    short GetLevel() const override { return m_level; }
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
    // Lays the fields out in the outline with the row and column tabs.
    void Rearange(const Point corners[4], bool all) override;
    void MoveBy(const Point& offset) override;
    void Transform(short level, const EdgeForm& form) override;
    Rect GetBoundRect(short level, const EdgeForm& form, bool all) const override;
    bool GetSelBound(short level, Point corners[4], bool first, bool all) const override;
    SV::String GetLabel(const GridRefEntry* entry) const override;
    SV::String GetLabelAtLevel(short level, const GridEntry* entry) const override;
    SV::String GetRowLabelAtLevel(short level, const GridEntry* entry) const override;
    SV::String GetColLabelAtLevel(short level, const GridEntry* entry) const override;
    // The owner's position; (0, 0) without owner.
    Point GetPosition() const override;
    const Point* GetTopLeft(short level, bool diagram) const override;
    bool SelectIn(short level, const Rect& rect, uint16_t mode) override;
    bool SelectAt(short level, const Point& point, const Size& size, uint16_t mode) override;
    int32_t SelCount(short level) const override;
    void SelectAll() override;
    void UnselectAll() override;

    // Sizing: a description of the same rows and columns keeps the fields
    // and gives 2 when the tabs are equal, else 1; any other one replaces
    // the fields by new ones (1), or leaves the matrix empty (0) when it has
    // no field or they cannot be made.
    int Resize(const std::shared_ptr<FieldMatrixInfo>& info);
    // Deletes the fields and drops the description.
    void Clear();
    // The description applied to every selected field in storage order;
    // false at the first field that fails.
    bool SetSpotting(const std::shared_ptr<SpottingMatrixInfo>& info);
    // The field assigned to the one at the storage index (sharing its child);
    // false for an index outside the fields.
    bool SetField(int32_t index, const GridField& field);

    const std::shared_ptr<FieldMatrixInfo>& GetInfo() const { return m_info; }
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

    // Fields by storage index, by (row, column), one past the last.
    GridField* begin(int32_t index = 0) const { return m_fields.get() + index; }
    GridField* begin(const SPair& cell) const { return begin(index(cell)); }
    GridField* end() const { return m_fields.get() + GetSize(); }
    int32_t index(const SPair& cell) const { return int32_t(cell.A()) * m_cols + cell.B(); }
    SPair index(const GridField* field) const;
    // The field at a storage index, null outside.
    GridField* FieldAt(int32_t index) const;
    // The field at the logic position of the numbering, or at the index that
    // another description gives for the same logical cell; null outside.
    GridField* LogicFieldAt(short row, short col) const;
    GridField* CorrespondingField(int32_t index, const FieldMatrixInfo& other) const;
    // The storage index of an entry of this matrix, -1 for any other.
    int32_t IndexOf(const GridEntry* entry) const;

    // Label texts beside a field: the global labelling of its total index
    // when the description has one, else the description's own.
    SV::String GetTopLabelText(short row, short col, const GridField* field) const;
    SV::String GetBottomLabelText(short row, short col, const GridField* field) const;
    SV::String GetLeftLabelText(short row, short col, const GridField* field) const;
    SV::String GetRightLabelText(short row, short col, const GridField* field) const;
    // With a global labelling the first dot position of the field, else null.
    const Point* GetLabelPosition(const GridField* field, bool diagram) const;

    // The file items (array/grid/grid_file_items.cpp): the flags and a
    // payload of the description identifier and one item list per field.
    void Registrate(XLoadList* list, short access);
    bool Write(XLoader* loader) const;
    bool Read(XLoader* loader);
    // 1 for a matrix in a root field, 2 for one nested in a field of such
    // a matrix, and so on.
    int NestingDepth() const;

private:
    // The total index of a field for the global label texts.
    SV::T_PAIR<short> GlobalCell(const GridField* field, short row, short col) const;
    // Recounts the selected dots and sets the selected bit from them.
    void UpdateSelCount();

    short m_level = 0;
    std::shared_ptr<FieldMatrixInfo> m_info;
    std::shared_ptr<GridField[]> m_fields;
    short m_rows = 0;
    short m_cols = 0;
    GridRefEntry* m_container = nullptr;
    GridRefEntry* m_owner = nullptr;
    int32_t m_selCount = 0;
};
