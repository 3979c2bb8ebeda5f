#pragma once
// The band table of the 1D profile document: one row per band of every
// selected profile, grouped by profile (lane by lane, channel by channel),
// with the heading, separator, total, sum and remainder rows the lane list's
// flags ask for. A row's data is the band's PeakRowData (lane, channel,
// band index, pseudo indices included); the cells come from the lane list.
// Whatever column the table is sorted by, a profile's rows stay together
// and its special rows keep their places; row selection is the bands'
// selection flag.

#include "graphtable/documents/table_data.h"

#include <cstdint>
#include <memory>

class ImgProfile;
class LaneDocData;
class LaneList;
class Peak;
class ReportColumns;
class ReportRows;

// The band table's column set, positions from `first` on; the list is
// emptied first. Which columns exist depends on the documents loaded and the
// active study at the moment of the call.
void AddBandColumns(ReportColumns& columns, unsigned short first);

// Flags of AddProfileRows.
enum : int32_t
{
    D1ROWS_CLEAR = 0x1,      // empty the row list first
    D1ROWS_UNSELECTED = 0x2, // also for a profile that is not selected
};
// Appends the rows of one profile (nothing for a profile of no lane).
void AddProfileRows(ReportRows& rows, const LaneList& lanes,
                    const std::shared_ptr<ImgProfile>& profile, int32_t flags);

class LaneReportInterface : public TableDataReportInterface
{
public:
    // Row kinds.
    enum : short
    {
        ROW_HEADING = 1,
        ROW_BAND = 2,
        ROW_SEPARATOR = 4,
    };
    // Lane-list flags of the extra rows.
    enum : int32_t
    {
        SHOW_TOTAL = 0x10,
        SHOW_SUM = 0x20,
        SHOW_REMAINDER = 0x40,
        SHOW_HEADER = 0x80,
    };

    explicit LaneReportInterface(LaneDocData& data);
    ~LaneReportInterface() override;

    // The band of a row's data; null when it names none.
    const Peak* Band(const RowData& row) const;
    Peak* Band(const RowData& row);

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    void NotifySelectionWillChange() override {}
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn& column) override;
    bool DoEditSelection(const XColumn& column, const RowData& row) override;
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;

private:
    LaneDocData& m_data;
    LaneList& m_lanes;
};
