#pragma once
// The region report: the report interface of the region table and of the
// normalised table. RegionListReportInterface computes every cell from the
// records of a region list (one row per region and per computed row:
// group headers, sums, remainders, totals, averages, the page total),
// orders the rows so that computed rows stay with their group, and keeps
// the selection in the regions themselves. RegionReportInterface adds
// what the region table's report does besides: its column set, the
// column titles after the table's four names, the column units, the
// commands behind double clicks and the selection feedback.
//
// Lengths are shown in the unit of the image: f is the size of one pixel
// in that unit, so areas are pixels times f squared and values per area
// are divided by f squared. Sorting turns only the cell comparison by the
// direction: whatever the direction, standards (while grouped) come last,
// groups keep their order, and within a group header rows come first and
// sums, remainders and totals last.

#include "graphtable/documents/table_data.h"

#include <cstdint>

class RegionData;
class RegionDocData;
class RegionList;
class ReportColumns;
class TableDocData;
class XReport;

// Column ids of the region report; a column's percent twin has the id
// with RCOL_PERCENT added.
enum : unsigned short
{
    RCOL_TITLE = 0,
    RCOL_NUMBER = 1,
    RCOL_GROUP = 2,
    RCOL_NAME = 3,
    RCOL_TYPE = 4,
    RCOL_AREA = 5,
    RCOL_POSITION = 6,
    RCOL_INTEGRAL = 7,
    RCOL_INTEGRAL_BKG = 8,
    RCOL_DENSITY = 9,
    RCOL_DENSITY_BKG = 10,
    RCOL_STD = 11,
    RCOL_RECALC = 12,
    RCOL_LIMITS = 13,
    RCOL_DEVIATION = 14,
    RCOL_NORM = 16,
    RCOL_NORM_BKG = 17,
    RCOL_CHANNEL2 = 18,
    RCOL_CHANNEL2_BKG = 19,
    RCOL_GROUP_NAME = 21,
    RCOL_RF1 = 22,
    RCOL_RF2 = 23,
    RCOL_POLAR = 24,
    RCOL_RADIAL = 25,
    RCOL_ANGULAR = 26,
    RCOL_POS_X = 27,
    RCOL_POS_Y = 28,
    RCOL_DATE = 29,
    RCOL_NAME_ID = 30,
    RCOL_USER_NAME = 31,
    RCOL_USER_ID = 32,
    RCOL_DESCRIPTION = 33,
    RCOL_RECALC_AREA = 35,
    RCOL_PERCENT = 0x4000,
};

// Unit kinds of UpdateColumnUnits.
enum : unsigned
{
    UNITS_ACTIVITY = 1,
    UNITS_DISTANCE = 2,
    UNITS_CALIBRATION = 4,
};

class RegionListReportInterface : public TableDataReportInterface
{
public:
    RegionListReportInterface(TableDocData& table, RegionList& list);
    ~RegionListReportInterface() override;

    // The cell of the row's record; "--" for a row without one.
    void GetRegionCellValue(const XColumn& column, const RowData& row, CellValue& cell) const;

    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    // The row order of an ascending sort.
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    int DoCompareRows(const XColumn& column, const RowData& a, const RowData& b,
                      int direction) const override;
    // Sorts compute each row's cell once: the key that the cell step of the
    // row order compares.
    bool SortsByKeys() const override { return true; }
    int DoCompareKeyedRows(const XColumn& column, const RowData& a, const CellValue& keyA,
                           const RowData& b, const CellValue& keyB, int direction) const override;

    // The columns of a new report in the study, without the channel
    // columns and the polar columns; the next free index.
    static short CreateRegionColumns(ReportColumns& columns, unsigned short study);
    // The two polar columns of the crystallography study, indices from next on.
    static void AddPolarColumns(ReportColumns& columns, short next);

    RegionList& GetRegionList() const { return m_list; }
    TableDocData& GetTable() const { return m_table; }

protected:
    // The row order; the cells of the column from the keys when given,
    // else computed.
    int CompareRows(const XColumn& column, const RowData& a, const RowData& b, int direction,
                    const CellValue* keyA, const CellValue* keyB) const;
    TableDocData& m_table;
    RegionList& m_list;
};

class RegionReportInterface : public RegionListReportInterface
{
public:
    explicit RegionReportInterface(RegionDocData& table);
    ~RegionReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    // Hidden standards are unselected and the table gets Update(0x1000).
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn& column) override;
    // Double clicks on the name, standard, group name and description cells.
    bool DoEditSelection(const XColumn& column, const RowData& row) override;
    RowData GetSimilarRowData(const RowData& row, const ReportInterface* other) override;
    RowData GetReferenceRowData(const XColumn& column, const RowData& row) override;
    // A list that holds columns is only ordered; an empty one gets the
    // column set, the channel columns (multi labelling, with a normalised
    // table) and the polar columns (crystallography), and the report is
    // sorted by number.
    void InitColumns(ReportColumns& columns) const override;
    // Row marks from the regions; the number of rows.
    int32_t InitRows(ReportRows& rows) const override;

    // The quantity columns named after the table's four names.
    void InitHeaderNames(ReportColumns& columns) const;
    void UpdateColumnUnits(ReportColumns& columns, unsigned kinds) const;
    // The channel columns over the normalised table's report (which must
    // exist), indices from next on; the next free index.
    short AddChannelColumns(ReportColumns& columns, short next) const;

    // The calibrated quantity's name: the quantity name for calibration
    // type 0, the concentration name for type 2, else empty.
    SV::String QuantityName() const;
    // The area unit without a trailing "²".
    SV::String LengthUnit() const;
    // The recalculated quantity per area gets the decimals that the
    // quantity's own last decimal needs spread over the largest calibrated
    // region (never fewer than it has): per pixel the values are small.
    void FitPerAreaPrecision(ReportColumns& columns) const;

private:
    RegionDocData& m_data;
};
