#pragma once
// The table of the run-length document: one row per standard band (band
// flag 0x10) of every run-length record of the current direction, profile
// by profile in record order, with profile, band number, name, position,
// standard value, recalculated value, difference and relative error. The
// column names and units follow the graph's axes and the calibration's
// digits; selecting a row selects the band (and its profile).

#include "graphtable/documents/table_data.h"

#include <cstdint>

class ReportColumns;
class ReportRows;
class RunlenDocData;
class XReport;

// The default column list from offset on (the list emptied first).
void MakeRunlenColumns(ReportColumns& columns, short offset);

class RunlenReportInterface : public TableDataReportInterface
{
public:
    static constexpr short ROW_BAND = 2;

    explicit RunlenReportInterface(RunlenDocData& data);
    ~RunlenReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    void NotifySelectionWillChange() override {}
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn&) override {}
    // Column 4 renames the band (command 1013 to the lane document), column
    // 17 enters the standard values of the selected standard bands.
    bool DoEditSelection(const XColumn& column, const RowData& row) override;
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;

    // Names, units and precisions from the axes and the standard digits.
    void UpdateColumns(ReportColumns& columns) const;
    short GetPendingMessage() const { return m_pending; }

private:
    RunlenDocData& m_data;
    short m_pending = 1013;
};
