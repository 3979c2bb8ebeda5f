#pragma once
// The colony table's rows and cells: segment by segment a separator row
// (before every segment but the first), the segment's own row and one row
// per colony, each row's data the weak-reference id of its region record.
// Whatever column the table is sorted by, a segment's rows stay together:
// separator, segment row, colonies, then rows of the flags 1, 2, 8, 0x14.

#include "graphtable/documents/table_data.h"

#include <cstdint>

class ColonyDocData;
class RegionData;

class ColonyReportInterface : public TableDataReportInterface
{
public:
    // Column ids.
    enum : unsigned short
    {
        COL_CAPTION = 0, // asked on segment rows for their caption
        COL_NUMBER = 3,
        COL_NAME = 5,
        COL_TYPE = 6,
        COL_POSITION = 7,
        COL_MAX_INTENSITY = 8,
        COL_AREA = 9,
        COL_INTEGRAL = 10,
        COL_PERIMETER = 14,
        COL_CIRCULARITY = 15,
    };
    // Row kinds.
    enum : short
    {
        ROW_SEGMENT = 1,
        ROW_COLONY = 2,
        ROW_SEPARATOR = 4,
    };
    // Unit modes: bit 1 the activity unit, bit 2 the length units.
    enum : int
    {
        UNITS_ACTIVITY = 1,
        UNITS_LENGTH = 2,
        UNITS_ALL = 15,
    };

    explicit ColonyReportInterface(ColonyDocData& data);
    ~ColonyReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn&) override {}
    // The nine columns when the list is empty, with their units.
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;

    // The default columns (also those of the automatic export).
    static void BuildColumns(ReportColumns& columns);
    // The units of the image data of the evaluation (none: pixels).
    void SetColumnUnits(ReportColumns& columns, int mode) const;
    // The record of a row's data, null when it is gone.
    static RegionData* Record(const RowData& row);

private:
    ColonyDocData& m_colonies;
};
