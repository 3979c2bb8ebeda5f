#pragma once
// The data source of the calibration table: one row per standard point of
// each calibration with the measured value, the standard value, the value
// the curve gives back for the measured value, and their differences,
// absolute and relative. A row's data is the calibration index in the high
// 16 bits and the standard point's index in the low 16 bits, so every row
// reads the cells of its own calibration.

#include "graphtable/documents/table_data.h"

#include <memory>
#include <vector>

class CaliDocData;
class Calibration;

class CalibrationReportInterface : public TableDataReportInterface
{
public:
    // Column ids.
    enum : unsigned short
    {
        COL_NUMBER_OWN = 101, // filled by derived interfaces
        COL_NUMBER = 102,
        COL_MEASURED = 103,
        COL_STANDARD = 104,
        COL_RECALCULATED = 105,
        COL_DIFFERENCE = 106,
        COL_REL_ERROR = 107,
        COL_MEASURED_DIFFERENCE = 108,
        COL_DEVIATION = 109,
        COL_REL_DEVIATION = 110,
    };
    static constexpr short ROW_KIND_STANDARD = 2;

    explicit CalibrationReportInterface(CaliDocData& data);
    ~CalibrationReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    // Replaces a list holding column 101 or lacking column 102 by the
    // default columns, then sets the headers.
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;
    // Names and units from the data's axes.
    virtual void InitHeader(ReportColumns& columns) const;

    // The default column set (also the automatic export's).
    static void InitCalibrationColumns(ReportColumns& columns);

    // Keeps the rows' selection across a rebuild of the rows (entry k is 1
    // when the k-th standard point in calibration order was selected).
    char* LockTmpSelection(const ReportRows& rows);
    void FreeTmpSelection();
    void SetStdIds(const std::vector<long>& ids) { m_stdIds = ids; }
    const std::vector<long>& GetStdIds() const { return m_stdIds; }

    static int32_t MakeRowData(int calibration, int point) { return (calibration << 16) | point; }
    static int RowCalibration(int32_t row) { return int(uint32_t(row) >> 16); }
    static int RowPoint(int32_t row) { return int(row & 0xFFFF); }

private:
    // The calibration and point of a row, or null when the row names none.
    const Calibration* Point(int32_t row, int& point) const;
    // Position of a row's point in calibration order (-1 for none).
    int FlatIndex(int32_t row) const;

    CaliDocData& m_caliData;
    std::vector<long> m_stdIds;
    std::unique_ptr<char[]> m_tmpSelection;
    int m_tmpSize = 0;
};
