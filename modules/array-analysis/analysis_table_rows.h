#pragma once
// The rows and columns of the analysis table: one report interface per
// kind of array evaluation (filter array, slide, array compared with a
// second array), the visitor that makes the rows from the spots the row
// filter accepts, and the visitors of the manual marks ("inserted",
// "removed") of the selected spots. The columns and most cells are those
// of the array result table.
//
// A row's data is the spot's position in the grid's order plus 1; the
// interface keeps the spots of the last rebuild in that order, so a clause
// asks for the cell of any spot, also of one that is no row.
//
// Decisions kept in this file:
// - The sort: the cells of the sort column compared (the row keys
//   computed once per sort), ties broken by the spots' serial indexes on
//   the levels 2, 1, 0; the label column (2) sorts by the serial indexes
//   alone, the logical row and column columns (23, 24) by the logical
//   position. Number cells compare as the numbers the clauses test: "--"
//   (1e100) after every number, "not def." (-1e100) before every number,
//   so that, unlike a general cell comparison that takes "not def." as
//   equal to everything, every comparison is a strict weak order; a
//   descending sort
//   turns the whole comparison, ties included. The serial indexes and the
//   logical positions are computed once per rebuild or change of the array
//   and then looked up, not computed twice per comparison.
// - The row number (column 1) is the row's position in the table, looked up
//   in a table of positions made again when the order changed, so that
//   numbering every row stays linear.
// - InitRows makes the rows; the callers sort them (Update and InitData of
//   the table data both do), so a rebuild sorts once.

#include "array/display/grid_report_interface.h"
#include "array/grid/grid_visitor.h"
#include "modules/array-analysis/analysis_filter.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class AnalysisTableDocData;
class GridData;
class GridSpottingMatrix;
class ReportRows;

class AnalysisTableReportInterface : public GridDotReportInterface, public DotRowSource
{
public:
    explicit AnalysisTableReportInterface(AnalysisTableDocData& table);
    ~AnalysisTableReportInterface() override;

    // Column 1 the row number; every other column as in the array result
    // table. The kinds add their own columns.
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    bool SortsByKeys() const override { return true; }
    int DoCompareKeyedRows(const XColumn& column, const RowData& a, const CellValue& keyA,
                           const RowData& b, const CellValue& keyB, int direction) const override;
    void NotifySelectionWillChange() override;
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn& column) override;
    // With pending 0x2 or 0x4 of the table the rows are emptied first; empty
    // rows are made from the grid through the row filter.
    int32_t InitRows(ReportRows& rows) const override;
    // "Index" as wide as the row count and the spots' text columns as their
    // longest text or header, on the table window's font when it has one.
    void FitColumns() const;
    // The column units; then the widths anew, the pending 0x40 cleared and
    // the window repainted.
    virtual void InitColumnsUnit(ReportColumns& columns) const = 0;

    ReportInterface::RowData GetDotRowData(const GridDot& dot) const override;
    // The table's position of a row, -1 for none.
    int32_t GetRowPosition(const RowData& row) const;
    GridData* GetGrid() const { return m_grid; }
    AnalysisTableDocData& GetAnalysisTable() const { return m_table; }
    // The serial indexes and logical positions are computed anew at the
    // next sort.
    void InvalidateSortKeys() const { m_serialValid = m_logicValid = false; }

    // Used while the rows are made: the spots of a spotting matrix appended
    // to the spot list; their first row data.
    int32_t AppendMatrixDots(GridSpottingMatrix& matrix) const;

protected:
    // The evaluation's grid (data part 70) unless one is known.
    void TakeGrid() const;
    // The steps every kind ends its units with.
    void FinishColumnsUnit() const;
    // The grid's serial order of two spots: levels 2, 1, 0.
    int CompareSerial(const RowData& a, const RowData& b) const;
    int CompareLogic(const XColumn& column, const RowData& a, const RowData& b) const;

    mutable GridData* m_grid = nullptr;
    AnalysisTableDocData& m_table;

private:
    void ClearDots() const;
    const std::array<int32_t, 3>& SerialOf(const RowData& row) const;

    mutable std::unordered_map<const GridSpottingMatrix*, int32_t> m_matrixBase;
    mutable const GridSpottingMatrix* m_lastMatrix = nullptr;
    mutable int32_t m_lastBase = 0;
    mutable std::vector<int32_t> m_position;
    mutable std::vector<std::array<int32_t, 3>> m_serial;
    mutable std::vector<std::array<int32_t, 2>> m_logic;
    mutable bool m_serialValid = false;
    mutable bool m_logicValid = false;
};

class ArrayAnalysisReportInterface : public AnalysisTableReportInterface
{
public:
    using AnalysisTableReportInterface::AnalysisTableReportInterface;
    void InitColumns(ReportColumns& columns) const override;
    void InitColumnsUnit(ReportColumns& columns) const override;
};

class SlideAnalysisReportInterface : public AnalysisTableReportInterface
{
public:
    using AnalysisTableReportInterface::AnalysisTableReportInterface;
    // 57 ratio, 58 expression, 59 log ratio of the column's channel
    // against the master channel.
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    void InitColumns(ReportColumns& columns) const override;
    void InitColumnsUnit(ReportColumns& columns) const override;

    const GetSlideRatioValue& GetSlideRatio() const { return m_ratio; }

private:
    mutable GetSlideRatioValue m_ratio;
};

class CompareAnalysisReportInterface : public AnalysisTableReportInterface
{
public:
    using AnalysisTableReportInterface::AnalysisTableReportInterface;
    SV::String GetSubHeaderText(const XColumn& column) override;
    // 57 ratio, 59 log ratio, 0x7000 expression against the compare spot;
    // value columns: sub-column 1 the compare spot in the client channel,
    // any other the spot in the master channel.
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    void InitColumns(ReportColumns& columns) const override;
    void InitColumnsUnit(ReportColumns& columns) const override;

    short GetMasterChannel() const { return m_master; }
    short GetClientChannel() const { return m_client; }

private:
    mutable GetCompareRatioValue m_ratio;
    mutable short m_master = 0;
    mutable short m_client = 0;
};

// The rows of the spots the filter accepts, in the grid's order.
class AddReportRowsVisitor : public GridVisitor
{
public:
    AddReportRowsVisitor(const AnalysisTableReportInterface& report, ReportRows& rows,
                         const ArrayAnalysisFilter& filter);
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    const AnalysisTableReportInterface& m_report;
    ReportRows& m_rows;
    const ArrayAnalysisFilter& m_filter;
    int32_t m_next = 0;
};

// The manual marks of the selected spots; each visit answers 1 for a spot
// it changed.
class InsertSelectionToAnalysisVisitor : public GridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override;
};

class RemoveSelectionFromAnalysisVisitor : public GridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override;
};

class ClearSelectionFromAnalysisVisitor : public GridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override;
};
