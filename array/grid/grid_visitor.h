#pragma once
// The walks over an array grid. Every calculation, drawing and export is a
// visitor: a walk starts with Accept on the array (or any node), Accept
// calls the visit operation of the node's class, and the visit operation
// decides whether and how to descend. A concrete visitor overrides what it
// needs and calls the base operation to descend.
//
// Every visit returns a count: an inner node's default visit sums its
// children's, the default VisitDot gives 0, and concrete visitors give 1 for
// each node they handled, so a walk answers the number of nodes handled. A
// walk never stops early.
//
// Default order: the root field, each field's child, a matrix's entries in
// storage order (row by row). The oriented visitors walk a matrix in the
// order of its numbering instead. The companion visitors walk a second grid
// of the same layout in step (an entry's counterpart is the entry of the
// same storage index, null where the companion has none); the oriented
// companion visitor pairs by numbering. A companion visitor may hold a
// filter (grid_filter.h) that decides which arrays, fields and dots it
// enters.

#include <cstdint>
#include <memory>

class GridArray;
class GridDot;
class GridField;
class GridFieldMatrix;
class GridFilter;
class GridSpottingMatrix;

class GridVisitor
{
public:
    GridVisitor() = default;
    GridVisitor(const GridVisitor&) = delete;
    GridVisitor& operator=(const GridVisitor&) = delete;
    virtual ~GridVisitor();

    virtual int32_t VisitArray(GridArray& array);
    virtual int32_t VisitField(GridField& field);
    virtual int32_t VisitFieldMatrix(GridFieldMatrix& matrix);
    virtual int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix);
    virtual int32_t VisitDot(GridDot& dot);
};

class ConstGridVisitor
{
public:
    ConstGridVisitor() = default;
    ConstGridVisitor(const ConstGridVisitor&) = delete;
    ConstGridVisitor& operator=(const ConstGridVisitor&) = delete;
    virtual ~ConstGridVisitor();

    virtual int32_t VisitArray(const GridArray& array);
    virtual int32_t VisitField(const GridField& field);
    virtual int32_t VisitFieldMatrix(const GridFieldMatrix& matrix);
    virtual int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix);
    virtual int32_t VisitDot(const GridDot& dot);
};

// Matrices in the order of their numbering: logic row by logic row.
class OrientedGridVisitor : public GridVisitor
{
public:
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
};

class CompanionVisitor
{
public:
    CompanionVisitor() = default;
    CompanionVisitor(const CompanionVisitor&) = delete;
    CompanionVisitor& operator=(const CompanionVisitor&) = delete;
    virtual ~CompanionVisitor();

    virtual int32_t VisitArray(GridArray& array, GridArray* companion);
    virtual int32_t VisitField(GridField& field, GridField* companion);
    virtual int32_t VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion);
    virtual int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion);
    virtual int32_t VisitDot(GridDot& dot, GridDot* companion);

    void SetGridFilter(std::shared_ptr<GridFilter> filter) { m_filter = std::move(filter); }
    const std::shared_ptr<GridFilter>& GetGridFilter() const { return m_filter; }

protected:
    // True without filter, otherwise what the filter says of the node.
    bool Include(const GridArray& array) const;
    bool Include(const GridField& field) const;
    bool Include(const GridFieldMatrix& matrix) const;
    bool Include(const GridSpottingMatrix& matrix) const;
    bool Include(const GridDot& dot) const;

private:
    std::shared_ptr<GridFilter> m_filter;
};

class ConstCompanionVisitor
{
public:
    ConstCompanionVisitor() = default;
    ConstCompanionVisitor(const ConstCompanionVisitor&) = delete;
    ConstCompanionVisitor& operator=(const ConstCompanionVisitor&) = delete;
    virtual ~ConstCompanionVisitor();

    virtual int32_t VisitArray(const GridArray& array, const GridArray* companion);
    virtual int32_t VisitField(const GridField& field, const GridField* companion);
    virtual int32_t VisitFieldMatrix(const GridFieldMatrix& matrix,
                                     const GridFieldMatrix* companion);
    virtual int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix,
                                        const GridSpottingMatrix* companion);
    virtual int32_t VisitDot(const GridDot& dot, const GridDot* companion);

    void SetGridFilter(std::shared_ptr<GridFilter> filter) { m_filter = std::move(filter); }
    const std::shared_ptr<GridFilter>& GetGridFilter() const { return m_filter; }

protected:
    bool Include(const GridArray& array) const;
    bool Include(const GridField& field) const;
    bool Include(const GridFieldMatrix& matrix) const;
    bool Include(const GridSpottingMatrix& matrix) const;
    bool Include(const GridDot& dot) const;

private:
    std::shared_ptr<GridFilter> m_filter;
};

// Companions paired by numbering: the entry at logic position (i, j) of
// each matrix, wherever each stores it. The matrix walks do not consult the
// filter.
class OrientedCompanionVisitor : public CompanionVisitor
{
public:
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion) override;
};
