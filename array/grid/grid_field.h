#pragma once
// A field of an array grid: an outline of four corners on the image (top-
// left, bottom-left, bottom-right, top-right; any quadrilateral, the hit
// test assumes it convex), a rectangle in the schematic diagram of the
// array, at most one child (a field matrix or a spotting matrix) and its
// level. Fields live by value in the field array of a field matrix, or as
// the root field of an array.
//
// A field hands out shared pointers to itself (shared_from_this) for the
// field lists that editors and visitors collect. Fields held in a field
// matrix's array share the ownership of that array, the root field that of
// its array's root; a field made on its own by make_shared hands out
// pointers that own it. A field that none of these holds hands out none.
//
// Decisions kept in this file:
// - A field stays selected while its child holds selected entries of the
//   level asked for: a toggle below the field's own level (of some of its
//   dots) changes those entries only, and in feature mode a field that the
//   point misses takes its selected bit from its child. Otherwise a field
//   with selected dots could count as unselected, and what acts on the
//   selection (transforming, finding the dot at a point) would pass it by.
// - A field that goes while a copy of the grid still shares its child
//   clears that child's owner and container (see grid_array.h).
// - The file items of a field (Registrate, LoadFieldMatrix,
//   LoadSpottingMatrix) come with the grid's evaluation-file items.

#include "array/grid/grid_entry.h"

#include <memory>

class XLoadList;
class XLoader;
class FieldMatrixInfo;
class SpottingMatrixInfo;

class GridField : public GridRefEntry, public std::enable_shared_from_this<GridField>
{
public:
    // The flags; corners and diagram rectangle zero, no child, level 0.
    explicit GridField(uint16_t flags = 0);
    // Flags, corners, diagram rectangle and level; the child is shared.
    GridField(const GridField& other);
    GridField& operator=(const GridField& other);
    ~GridField() override;

    // A shared pointer to this field (see above); empty when nothing shares
    // its ownership.
    std::shared_ptr<GridField> shared_from_this();
    std::shared_ptr<const GridField> shared_from_this() const;

    Type GetType() const override { return FIELD; }
    // As operator=(const GridField&) when other is a field; flags only
    // otherwise.
    GridRefEntry& operator=(const GridRefEntry& other) override;
    std::shared_ptr<GridRefEntry> Clone(GridRefEntry* owner, GridRefEntry* container,
                                        bool all) const override;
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
    void Rearange(const Point corners[4], bool all) override;
    void MoveBy(const Point& offset) override;
    void Transform(short level, const EdgeForm& form) override;
    Rect GetBoundRect(short level, const EdgeForm& form, bool all) const override;
    bool GetSelBound(short level, Point corners[4], bool first, bool all) const override;
    // The mean of the four corners, truncated toward zero.
    Point GetPosition() const override;
    const Point* GetTopLeft(short level, bool diagram) const override;
    bool SelectIn(short level, const Rect& rect, uint16_t mode) override;
    bool SelectAt(short level, const Point& point, const Size& size, uint16_t mode) override;
    int32_t SelCount(short level) const override;
    void SelectAll() override;
    void UnselectAll() override;

    // Corners.
    const Point& Edge(int i) const { return m_corners[i & 3]; }
    Point& Edge(int i) { return m_corners[i & 3]; }
    const Point* GetEdges() const { return m_corners; }
    void SetEdges(const Point corners[4]);
    // Moves only the four corners.
    void Offset(const Point& offset);

    // The diagram rectangle; an empty right or bottom is stored as the left
    // or top, so the stored rectangle is never empty.
    Rect GetDiagramRect() const { return Rect(m_diagramTopLeft, m_diagramBottomRight); }
    void SetDiagramRect(const Rect& rect);
    // (left, top), (left, bottom), (right, bottom), (right, top).
    void GetDiagramEdges(Point corners[4]) const;

    // The child.
    const std::shared_ptr<GridRefEntry>& GetEntry() const { return m_child; }
    void SetEntry(const std::shared_ptr<GridRefEntry>& child) { m_child = child; }
    void Clear() { m_child.reset(); }

    // The selected bit of the field and of its child.
    void SetSelected(bool on);
    using GridEntry::SetSelected;

    // The field's content: a spotting matrix (or, when the child is a field
    // matrix, every selected field of it) laid out with the description;
    // false when the matrix cannot be sized (the field then loses its child).
    bool SetSpotting(const std::shared_ptr<SpottingMatrixInfo>& info, GridRefEntry* container);
    // A field matrix sized to the description, laid out in the corners when
    // new; false and no child when it cannot be sized.
    bool SetFieldMatrix(const std::shared_ptr<FieldMatrixInfo>& info, GridRefEntry* container);

    // Geometry: the smallest rectangle of the corners; whether the point is
    // inside the outline; hit tests against a rectangle (the diagram
    // rectangle or the bound), against a point with a tolerance, and
    // against a rectangle after the edge form.
    Rect GetBound() const;
    bool IsInside(const Point& point) const;
    bool IsHit(const Rect& rect, bool diagram) const;
    bool IsHit(const Point& point, const Size& size, bool diagram) const;
    bool IsHit(const Rect& rect, const EdgeForm& form) const;

    // The holders of fields set the pointer that shared_from_this hands out.
    void SetShared(const std::shared_ptr<GridField>& self) { m_self = self; }

    // The file items (array/grid/grid_file_items.cpp): flags, corners and
    // the child under 11 (field matrix) or 12 (spotting matrix); for
    // reading both children as loader links that make the child.
    void Registrate(XLoadList* list, short access, GridRefEntry* container);
    void LoadFieldMatrix(XLoader* loader, GridRefEntry* container);
    void LoadSpottingMatrix(XLoader* loader, GridRefEntry* container);

private:
    // The child is a spotting matrix, a field matrix.
    bool HasSpottingChild() const;
    bool HasFieldMatrixChild() const;
    // The child selected or unselected entirely, when there is one.
    void SelectChildAll(bool on);

    Point m_corners[4];
    Point m_diagramTopLeft;
    Point m_diagramBottomRight;
    std::shared_ptr<GridRefEntry> m_child;
    short m_level = 0;
    std::weak_ptr<GridField> m_self;
};
