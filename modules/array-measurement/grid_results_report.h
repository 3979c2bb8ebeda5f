#pragma once
// The report interfaces of the array result tables: one row per spot of the
// array, the filter, slide or compare column set of the array library, the
// units of the value columns from the evaluation's image, the ratio cells
// of slides (a channel against the master channel) and of compare arrays
// (the master's spot against its compare spot), and the order of rows.
//
// Decisions kept in this file:
// - The value getter that the ratio cells use follows the normalisation's
//   "Value" (the signal: 1 mean, 2 median, 3 integral - bkg, 4 mean - bkg,
//   5 median - bkg, otherwise the integral).
// - A slide whose grid has no channel record for the master channel uses
//   an empty cut-off (nothing is cut off).
// - The rows hold 1, 2, 3 ... into the spot list that InitRows made
//   (GridDotReportInterface::SetDots); the table set-up is const in the
//   report interface, so the list and the ratio settings are kept in
//   mutable state of the interface.

#include "array/display/grid_report_interface.h"

#include <vector>

class GridArray;
class GridData;
class GridDocData;
class GridDot;
class ReportColumns;

class GridResultsReportInterface : public GridDotReportInterface
{
public:
    explicit GridResultsReportInterface(GridDocData& data);
    ~GridResultsReportInterface() override;

    // The column units from the image, then the widths anew.
    virtual void InitColumnUnits(ReportColumns& columns) const = 0;

    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    // Sorting by a value column computes each row's cell once (its key);
    // equal keys fall to the spots' serial indices as in DoCompareCell. A
    // number column's keys are the interface's own numbers (BeginSort).
    bool SortsByKeys() const override { return m_sortNumbers.empty(); }
    int DoCompareKeyedRows(const XColumn& column, const RowData& a, const CellValue& keyA,
                           const RowData& b, const CellValue& keyB, int direction) const override;
    // During a sort every spot's serial indices (and total logic index),
    // and a number column's value, are formed once, not in every
    // comparison.
    void BeginSort(const XColumn& column) const override;
    void EndSort() const override;
    // By the label, the two index columns and a number column, the order
    // from those keys by one index sort, without comparisons through the
    // table; not where a number is "not def." or no number (which compare
    // equal to every number) or a row has no spot.
    bool SortOrder(const XColumn& column, const std::vector<ReportRow>& rows, int direction,
                   std::vector<uint32_t>& order) const override;
    // Whether the rows keep their order through a change of the given
    // spots' marks or selection alone: the table is unsorted, or its rows
    // stand in the order the last sort by its column gave, and each spot's
    // key for that column is the one the sort took.
    bool SpotsKeepOrder(const std::vector<const GridDot*>& spots) const;
    // Whether SortOrder gives orders (true); off, every sort compares rows.
    void SetOwnSortOrder(bool on) { m_ownSortOrder = on; }
    // The number of a value column's cell of the row (double of the cell
    // GetCellValue forms), taken from the spot's values without forming the
    // cell; false where the cell is to be formed.
    virtual bool GetCellNumber(const XColumn& column, const RowData& row, double& number) const;
    void NotifySelectionWillChange() override {}
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn& column) override;
    int32_t InitRows(ReportRows& rows) const override;
    // Whether the rows are those InitRows would make now: one per spot of
    // the grid, of the spots in the order it walks them.
    bool RowsAreCurrent(const ReportRows& rows) const;

    GridDocData& GetResultData() const { return m_table; }
    GridData& GetGrid() const { return m_grid; }

protected:
    // The value getter from the normalisation's "Value".
    void InitValueGetter() const;
    // The spots in the order of the rows InitRows makes.
    void CollectDots(std::vector<GridDot*>& dots) const;
    // The variant's column set when the list is empty, starting at 1.
    void AddColumnSet(ReportColumns& columns, void (*set)(ReportColumns&, short&)) const;
    // The spots' serial indices on the levels 2, 1, 0 and -1 in turn.
    int CompareSerial(const GridDot& a, const GridDot& b) const;
    // The same for the spots of two rows, from the sort's keys while a sort
    // runs.
    int CompareSerialRows(const RowData& a, const GridDot& da, const RowData& b,
                          const GridDot& db) const;
    // Widths recomputed and the table window redrawn.
    void ColumnsChanged() const;
    // Widths recomputed on the table window, when there is one.
    void RecalcWidths() const;
    // "Index" holds the number of rows, "Label" and the other text columns
    // of the spots their longest text (by default a number column holds a
    // whole integral and a text column its header only).
    void FitIndexAndLabel(const std::vector<GridDot*>& dots) const;

public:
    // The same for the rows there are, measured on the table window.
    void FitColumns() const;

protected:
    GridResultsReportInterface& Mutable() const
    {
        return const_cast<GridResultsReportInterface&>(*this);
    }

    GridDocData& m_table;
    GridData& m_grid;

private:
    // A spot's order keys: serial indices on the levels 2, 1, 0, -1 and the
    // total logic index.
    struct SortKey
    {
        int32_t serial[4];
        int32_t totalRow;
        int32_t totalCol;
    };
    // The key of a row while a sort runs; null otherwise.
    const SortKey* KeyOf(const RowData& row) const;
    // A row's comparison in SortOrder, and its place among the rows.
    struct SortItem
    {
        double number;
        int32_t key[5];
        uint32_t place;
    };
    static bool SameTuple(const SortItem& a, const SortItem& b);
    // The tuple of a spot's keys: a number column's number x (numbers) and
    // the serial indices; false where the number gives no order.
    static bool Tuple(unsigned short id, const SortKey& k, bool numbers, double x, SortItem& item);

    // The last order SortOrder gave: by the column, its channel and direction, every
    // spot's tuple by spot, and the spots in their sorted order.
    struct SortMemo
    {
        unsigned short id = 0;
        short sub = -1;
        int direction = 0;
        std::vector<SortItem> keys;
        std::vector<uint32_t> sorted;
    };
    // The spots' keys, kept across sorts while the spots and their places
    // stay (the spots' list, the text revision, which moves with the
    // grid, and the orientation), with or without the total logic
    // indices; they count as the sort's keys while a sort runs. The spots
    // in the order of their serial indices, when no two spots share them.
    mutable std::vector<SortKey> m_sortKeys;
    mutable std::vector<const GridDot*> m_keyedDots;
    mutable uint64_t m_keyedRevision = 0;
    mutable bool m_keyedOriented = false;
    mutable bool m_keyedTotals = false;
    mutable bool m_sorting = false;
    mutable std::vector<uint32_t> m_bySerial;
    mutable std::vector<double> m_sortNumbers;
    mutable SortMemo m_sortMemo;
    // The text columns' last fit on the table window.
    mutable SpotTextFit m_textFit;
    bool m_ownSortOrder = true;
};

class ArrayResultsReportInterface : public GridResultsReportInterface
{
public:
    using GridResultsReportInterface::GridResultsReportInterface;
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool GetCellNumber(const XColumn& column, const RowData& row, double& number) const override;
    void InitColumns(ReportColumns& columns) const override;
    void InitColumnUnits(ReportColumns& columns) const override;
};

class SlideResultsReportInterface : public GridResultsReportInterface
{
public:
    using GridResultsReportInterface::GridResultsReportInterface;
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    // Not for the ratio columns.
    bool GetCellNumber(const XColumn& column, const RowData& row, double& number) const override;
    void InitColumns(ReportColumns& columns) const override;
    // The units from the image and the ratio columns' headers.
    void InitColumnUnits(ReportColumns& columns) const override;
    // "Ratio" and "Log Ratio" name the normalisation whose values they
    // compare ("Ratio (Data Range)"); true when a header changed.
    bool InitRatioHeaders(ReportColumns& columns) const;
    // The same on the table's columns, the table redrawn when one changed.
    void RefreshRatioHeaders() const;

    // The cut-off of a channel (empty without a channel record).
    RatioCutOff GetCutOff(short channel) const;

private:
    GetSlideRatioValue m_ratio;
};

class CompareResultsReportInterface : public GridResultsReportInterface
{
public:
    explicit CompareResultsReportInterface(GridDocData& data);
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    SV::String GetSubHeaderText(const XColumn& column) override;
    void InitColumns(ReportColumns& columns) const override;
    void InitColumnUnits(ReportColumns& columns) const override;

    short GetMasterChannel() const { return m_masterChannel; }
    short GetClientChannel() const { return m_clientChannel; }

private:
    GridArray& m_compareArray;
    GetCompareRatioValue m_ratio;
    short m_masterChannel = 0;
    short m_clientChannel = 0;
};
