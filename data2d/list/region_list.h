#pragma once
// RegionList: the regions of one 2D evaluation and the rows of its region
// report. It is the overlay list of the drawn region shapes and is bound
// to one report table whose rows are the records it shows: drawn regions,
// the groups' computed rows, the page total and the averages. It owns the
// groups and averages, the page-total row, the two region label formats,
// and the unit texts and scale that descriptions and report columns use.
// The list does not sort its report: rows are appended as records enter.
//
// A report row's data is the record's weak-reference id (RegionData::GetId);
// GetRecordAtRow turns it back into the record. Region numbers are 16-bit:
// the list holds at most 32,767 region shapes and refuses more, on adding
// and on loading. Deleting regions runs the group update, so no group total,
// percent reference or average member outlives its region.

#include "data2d/list/average_region.h"
#include "data2d/list/region_group.h"
#include "data2d/region/reg_overlay_list.h"
#include "graphtable/core/region_label_format.h"
#include "graphtable/core/report_interface.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class Histogram;
class LinXForm;
class XReport;
struct CaliValueInfo;

// The measure handed to the calibration: the integral minus background, or
// the integral per area minus background per pixel area (1) or per physical
// area (2). Groups hand their Remainder row's measure, per pixel area for 1.
enum REGCALI_TYPE : int16_t
{
    REGCALI_INTEGRAL = 0,
    REGCALI_PIXEL_AREA = 1,
    REGCALI_AREA = 2,
};

// Counters of GetListInfo.
struct RegionListInfo
{
    uint16_t regions = 0;
    uint16_t canSetBkg = 0;
    uint16_t bkg = 0;
    uint16_t canSetLocalBkg = 0;
    uint16_t localBkg = 0;
    uint16_t canSetLimits = 0;
    uint16_t limits = 0;
    uint16_t regular = 0;
    uint16_t stds = 0;
};

class RegionList : public RegOverlayList
{
public:
    static constexpr size_t MaxRegions = 32767;

    // Row types of the report.
    enum : short
    {
        ROW_HEADER2 = 1,  // group header rows of kind 0x10000
        ROW_REGION = 2,   // drawn regions
        ROW_COMPUTED = 3, // Sum, Remainder, page total, averages
        ROW_HEADER1 = 4,  // group header rows of kind 0x8000
    };

    // Bound to a report of its own.
    RegionList();
    explicit RegionList(XReport& report);
    RegionList(const RegionList&) = delete;
    RegionList& operator=(const RegionList&) = delete;
    ~RegionList() override;

    // Every selected drawn region loses its row and its shape; the groups
    // are updated when any went. The number deleted.
    int32_t DeleteSelected() override;
    // Both label formats and the overlay list's label font.
    virtual void SetLabelFont(const SV::Font& font);

    XReport& GetReport() const { return *m_report; }
    // The record of a report row's data; null when it is gone.
    static RegionData* GetRecordAtRow(ReportInterface::RowData row);

    // A region shape appended; false (nothing changes) when the list holds
    // MaxRegions shapes or the overlay is no region shape.
    bool AppendRegion(const OverlayPtr& shape);
    size_t GetRegionCount() const;

    // Report rows.
    bool HasRegion(const RegionData* record) const;
    // Owner set; unless it has a row or is a hidden standard, it joins the
    // group (made when missing) and a row is appended.
    void AddRegion(RegionData* record, int16_t group);
    void RemoveRegion(RegionData* record);
    bool ShowRegion(const RegionData* record) const;
    bool UpdateReport();
    bool UpdateGroups(bool removeEmpty);
    void InitData(int kind);
    // Drawn regions read from a file that lie outside the bound (see
    // FileBounds) are taken out before the list is set up; their numbers
    // (and names) as a text for the user, empty when none went.
    SV::String LeaveOutBeyond(const SV::T_RECTANGLE<int32_t>& bound);

    // Look-up.
    RegionOverlay* GetRegionAt(size_t index) const;
    RegionOverlay* GetRegionByNumber(int16_t number) const;
    RegionOverlay* GetRegionAtPos(const SV::T_POINT<int32_t>& point,
                                  const SV::T_SIZE<int32_t>& size) const;
    int16_t GetLastRegionNumber() const;
    const RegionData* RegionSimilar(const RegionData& record) const;
    RegionGroup* GetGroup(const RegionData* record) const;
    SV::String GetGroupName(const RegionData* record) const;
    RegionData* GetRefRegion(const RegionData* record) const;
    bool HasBkg(const RegionData* record) const;
    int32_t StdCount() const;
    int32_t StdSelCount() const;
    bool StdsAreGrouped() const { return m_groups.StdsAreGrouped(); }
    bool StdsAreHidden() const { return m_groups.StdsAreHidden(); }
    uint16_t GetListInfo(RegionListInfo& info, bool all) const;
    // Appends drawn regions, then the groups' computed rows of kinds, then
    // (kinds 0x800) the averages; the list's size.
    size_t GetRegionDataList(std::vector<RegionData*>& list, bool all, uint32_t kinds) const;
    size_t GetRegionDataList(std::vector<const RegionData*>& list, bool all, uint32_t kinds) const;
    int32_t GetRegionList(ImgOverlayList& target, bool all) const;
    void GetOverlayBounds(SV::T_RECTANGLE<int32_t>& rect, bool all) const;

    // Selection and deletion.
    int32_t ReportSelectAll();
    int32_t ReportUnselectAll();
    int32_t SelectHidden(bool on);
    int32_t SelectNonStd(bool on);
    int32_t ReportDeleteSelected();
    void Translate(const LinXForm& form);

    // Groups and standards.
    bool GroupSelectedRegions();
    bool UngroupSelectedRegions();
    bool GroupStds();
    bool UngroupStds();
    bool ShowStds(bool on);
    bool ShowPseudo(const RegionData* record, uint32_t kinds, bool on);
    void CopyGroups(const RegionList& other);

    // Page total.
    void SetPageTotal(const Histogram& histogram);
    void SetPageTotal(const RegionData* record);
    PseudoRegion& GetPageTotal() { return m_pageTotal; }
    const PseudoRegion& GetPageTotal() const { return m_pageTotal; }

    // Labels.
    int16_t GetRegionLabelMode() const { return m_labelMode; }
    void SetRegionLabelMode(int16_t mode);
    // The mode as an evaluation file stores it beside both formats, which
    // are stored themselves: the formats stay as they are.
    void RestoreRegionLabelMode(int16_t mode) { m_labelMode = mode; }
    const RegionLabelFormat& GetRegionLabelFormat() const { return m_labelFormat; }
    const RegionLabelFormat& GetFreeRegionLabelFormat() const { return m_freeLabelFormat; }
    // The formats themselves, for the owner's storage and older files.
    RegionLabelFormat& GetRegionLabelFormat() { return m_labelFormat; }
    RegionLabelFormat& GetFreeRegionLabelFormat() { return m_freeLabelFormat; }
    void SetFreeRegionLabelFormat(const RegionLabelFormat& format);
    void SetRegionLabelFlags(int32_t bits, bool on);
    void UpdateLabel(RegionOverlay& shape) const;
    void UpdateLabels() const;

    void InitTimeStamps(const SV::String& user, const SV::String& comment, const TimeStamp& stamp);
    void ImportData(const RegionList& other);

    RegionGroups& GetGroups() { return m_groups; }
    const RegionGroups& GetGroups() const { return m_groups; }
    AverageRegionList& GetAverages() { return m_averages; }
    const AverageRegionList& GetAverages() const { return m_averages; }

    const SV::String& GetActivityUnit() const { return m_activityUnit; }
    void SetActivityUnit(const SV::String& unit) { m_activityUnit = unit; }
    const SV::String& GetCalibrationUnit() const { return m_calibrationUnit; }
    void SetCalibrationUnit(const SV::String& unit) { m_calibrationUnit = unit; }
    // The measure used for calibration (1 and 2 are per-area measures).
    int16_t GetCalibrationMode() const { return m_calibrationMode; }
    void SetCalibrationMode(int16_t mode) { m_calibrationMode = mode; }
    const SV::String& GetAreaUnit() const { return m_areaUnit; }
    void SetAreaUnit(const SV::String& unit) { m_areaUnit = unit; }
    const SV::String& GetDistUnit() const { return m_distUnit; }
    void SetDistUnit(const SV::String& unit) { m_distUnit = unit; }
    // The size of one pixel in the distance unit.
    double GetDistanceFactor() const { return m_distanceFactor; }
    void SetDistanceFactor(double factor) { m_distanceFactor = factor; }
    double GetAreaFactor() const { return m_distanceFactor * m_distanceFactor; }
    // The activity unit, then "/" and the area unit when there is one.
    SV::String GetConcentrationUnit() const;

    // Calibration values, one record each in this order: the region shapes
    // in list order, the averages, then one per group (its Remainder row)
    // in group order. A shape marked average (0x800) has no record, in every
    // member alike, so the records always pair up. Types other than 0 to 2
    // have no records.
    size_t GetCaliValueCount(int16_t type) const;
    // The measures into records (zeroed first); a per-area measure of an
    // empty region is not defined: measure 0 and state 4096, never the
    // undefined 1e100 handed to the curve. The count.
    size_t GetCaliValueInfo(CaliValueInfo* records, int16_t type) const;
    // The results back: shapes and Remainder rows take theirs (extrapolated
    // by state bit 0, not valid above 4095, and not valid for a measure that
    // was not defined), each group's Sum row the sum of its members' (area
    // times result for type 2, divided by the Sum's area), the averages are
    // updated. The count.
    size_t SetCaliValueInfo(const CaliValueInfo* records, int16_t type);
    // Every shape, average, and each group's Sum and Remainder row.
    void ClearCalibration();
    // The shapes that are standards (0x40), in list order; the count.
    size_t GetStds(std::vector<RegionData*>& stds) const;

protected:
    // Loading stops making shapes at MaxRegions.
    OverlayPtr CreateOverlay(OvrType type) override;

private:
    void Init();
    // The page total as group 0's total, in the report when group 0 shows it.
    void EnterPageTotal();
    // The groups as they are now (a walk may remove some).
    std::vector<RegionGroup*> GroupPointers() const;
    // Row type of a record.
    static short RowType(const RegionData& record);
    // The selected drawn regions taken out of the report and the list.
    int32_t RemoveSelectedShapes();
    // The rows whose record ids are in the set removed in one pass.
    void RemoveRows(const std::unordered_set<int32_t>& ids);
    bool HiddenStd(const RegionData& record) const { return record.IsStd() && StdsAreHidden(); }

    std::unique_ptr<XReport> m_ownReport;
    XReport* m_report = nullptr;
    std::unordered_set<int32_t> m_rowIds; // records that have a report row
    SV::String m_activityUnit;
    SV::String m_calibrationUnit;
    SV::String m_areaUnit;
    SV::String m_distUnit;
    double m_distanceFactor = 1.0;
    int16_t m_calibrationMode = 0;
    int16_t m_labelMode = 0;
    RegionLabelFormat m_labelFormat;
    RegionLabelFormat m_freeLabelFormat;
    PseudoRegion m_pageTotal{REGFLAG_TOTAL};
    RegionGroups m_groups{this};
    AverageRegionList m_averages;
};
