#pragma once
// The data of the region calibration document (data id 41): one
// calibration whose standards are the standard regions of the evaluation's
// region table. The standards are always the complete set of regions that
// carry the standard mark at the moment of UpdateStds; Calibrate hands the
// measures of every region, average and group row to the calibration and
// writes the calibrated values back. Its table lists the standard regions
// with their numbers, names and stamps beside the calibration's columns.
//
// The standard regions are weak references (record ids): a region deleted
// from the table reads as gone, and nothing is ever written into it.

#include "calibration/cali_doc_data.h"
#include "calibration/calibration_report_interface.h"
#include "data2d/list/region_list.h"

#include <cstdint>
#include <vector>

class RegionData;
class RegionTableHost;

class D2CaliDocData : public CaliDocData
{
public:
    D2CaliDocData(GraphTableDoc* doc, short id, XData* data, int channels);
    ~D2CaliDocData() override;

    // The region table whose regions are the standards (null: unbound).
    void SetRegionTable(RegionTableHost* table) { m_table = table; }
    RegionTableHost* GetRegionTable() const { return m_table; }

    // 2 for the method named exactly "Concentration", else 0.
    REGCALI_TYPE GetRegCaliType() const;
    // The measure of a standard region for the type (0 for an empty one).
    static double StdMeasure(const RegionData& region, REGCALI_TYPE type, double pixelSize);
    // The axis names and y unit of the current method.
    void MethodInit(const SV::String& activityUnit, const SV::String& unit);
    // The standards taken from the list's marked regions; true.
    bool UpdateStds(RegionList& list);
    // Every value of the list calibrated; true.
    bool Calibrate(RegionList& list);
    // The calibration removed and the standard regions unmarked.
    void ClearCalibration() override;
    // The selected standards removed; true when any was.
    bool ClearStds();
    // The table rows' selection follows the regions'.
    void UpdateSelection();
    // One standard region selected, or all for -1.
    void SelectRegion(int index, bool select);

    // The living standard regions in list order, and one by index (null
    // when gone or out of range).
    std::vector<RegionData*> GetStdRegions() const;
    RegionData* GetStdRegion(size_t index) const;
    size_t GetStdRegionCount() const { return m_stds.size(); }
    bool IsImported() const;

private:
    void initData(GraphTableDoc* doc, int flags) override;

    RegionTableHost* m_table = nullptr;
    std::vector<int32_t> m_stds; // record ids of the standard regions
};

// The region standards table: the calibration's rows keyed (standard
// region << 16) | calibration point, with the regions' own columns.
class D2CalibrationReportInterface : public CalibrationReportInterface
{
public:
    explicit D2CalibrationReportInterface(D2CaliDocData& data);
    ~D2CalibrationReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    int DoCompareCell(const XColumn& column, const RowData& a, const RowData& b) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    void NotifySelectionChanged() override;
    // The standards table's columns when the list has no column 101, then
    // the headers from the axes.
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;
    // The columns of the region standards table for a study (the name-id,
    // user and date columns only in the studies 5210, 5200 and 5110).
    static void InitRegionStdColumns(ReportColumns& columns, unsigned short studyId);

private:
    bool Imported() const { return m_data.IsImported(); }
    RegionData* Region(const RowData& row) const;

    D2CaliDocData& m_data;
};

// What the recalibration of a region table needs of its bound image.
struct RegionImageUnits
{
    bool hasRawData = false;
    SV::String activityUnit; // of the raw data
    SV::String scaleUnit;    // the unit text of the image's scale
};

// The region table's recalibration: groups recomputed, the standards (when
// asked) and every calibrated value, and the calibration's y axis named for
// the method when an image is bound (image null: none).
void RecalibrateRegionTable(RegionTableHost& table, bool updateStds, const RegionImageUnits* image);
