#pragma once
// The report interfaces of the probe table: one row per probe of the
// array's feature list, cells computed from the probe's good spots in the
// channel of the column's sub-column. The filter variant shows means and
// standard deviations of the spot values; the slide variant normalised
// values per channel and the ratios of each channel against the master
// channel; the compare variant the master probe (sub-column 0) beside its
// counterpart in the compared array (sub-column 1) and their ratios.
//
// A row's data is the probe's position in the feature list plus 1; the list
// in use is kept (shared) so that a row never points into a list that has
// gone.
//
// Decisions kept in this file:
// - The selection of the table is that of the probes: a row is selected
//   when its probe is. Before the table changes the selection the spots
//   selected elsewhere are unselected, but the probes selected in the table
//   keep theirs: a row toggled with Ctrl adds to the selection instead of
//   replacing it.
// - Mean values that are not finite (a spot of area 0 divides by 0) show
//   "--" like missing values.
// - The per-area columns (5, 9, 79, 80) are shown in the column's area unit
//   (times its factor), as in the array result table.

#include "array/display/grid_report_interface.h"
#include "modules/array-analysis/probe_ratio_value.h"

#include <memory>
#include <unordered_map>
#include <vector>

class ArrayFeature;
class ArrayFeatureList;
class FeatureTableDocData;
class GridData;

class FeatureTableReportInterface : public GridReportInterface
{
public:
    // The compare ratio settings: the master probe in the master channel
    // against its compare probe in the client channel.
    class GetCompareRatioValue
    {
    public:
        GetCompareRatioValue() = default;
        GetCompareRatioValue(double maximum, double lower, double upper, short master, short client,
                             const RatioCutOff& masterCutOff, const RatioCutOff& clientCutOff)
            : m_rule(maximum, lower, upper), m_master(master), m_client(client),
              m_masterCutOff(masterCutOff), m_clientCutOff(clientCutOff)
        {
        }

        void GetMeanNormalizedRatio(CellValue& cell, const ArrayFeature& probe) const;
        void GetDeltaLogNormalized(CellValue& cell, const ArrayFeature& probe) const;
        void GetLogRatioMean(CellValue& cell, const ArrayFeature& probe) const;
        void GetLogRatioDeviation(CellValue& cell, const ArrayFeature& probe) const;
        void GetExpression(CellValue& cell, const ArrayFeature& probe) const;

        const ProbeRatioValue& GetRule() const { return m_rule; }
        short GetMasterChannel() const { return m_master; }
        short GetClientChannel() const { return m_client; }

    private:
        ProbeRatioSide Master(const ArrayFeature& probe) const;
        ProbeRatioSide Client(const ArrayFeature& probe) const;

        ProbeRatioValue m_rule;
        short m_master = 0;
        short m_client = 0;
        RatioCutOff m_masterCutOff;
        RatioCutOff m_clientCutOff;
    };

    explicit FeatureTableReportInterface(FeatureTableDocData& table);
    ~FeatureTableReportInterface() override;

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override;
    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;
    void NotifySelectionWillChange() override;
    void NotifySelectionChanged() override;
    void NotifyColumnChanged(const XColumn& column) override;
    void InitColumns(ReportColumns& columns) const override;
    int32_t InitRows(ReportRows& rows) const override;
    // A sort computes each probe's cell once: a cell walks the probe's
    // spots, which a comparison of cells would do again for every pair.
    bool SortsByKeys() const override { return true; }
    int DoCompareKeyedRows(const XColumn& column, const RowData& a, const CellValue& keyA,
                           const RowData& b, const CellValue& keyB, int direction) const override;
    // The units of the value columns from the evaluation's image.
    virtual void InitColumnUnits(ReportColumns& columns) const = 0;
    // The units, then the column widths anew and the window repainted.
    void UpdateColumnUnits(ReportColumns& columns) const;

    // The value of a probe in a column, in the channel of the column's
    // sub-column (ids as the probe table has them; any other id "--").
    static void GetFeatureCellValue(const XColumn& column, const ArrayFeature& probe,
                                    CellValue& cell);

    // The probe of a row, null for none and while the array holds another
    // feature list than the rows were built from.
    ArrayFeature* GetRowFeature(const RowData& row) const;
    // The row's position in the report, -1 for none. The positions are
    // kept and made anew only when the report's order has changed, so that
    // numbering every row is linear, not a search per row.
    int32_t GetRowPosition(const RowData& row) const;
    // The row data of a probe of the list in use, 0 for none.
    int32_t GetFeatureRowData(const ArrayFeature* probe) const;
    GridData* GetArray() const { return m_array; }
    FeatureTableDocData& GetFeatureTable() const { return m_table; }

protected:
    // The variant's own cells; false leaves the cell to the shared ones.
    virtual bool GetVariantCellValue(const XColumn& column, const ArrayFeature& probe,
                                     const RowData& row, CellValue& cell) const;
    virtual void AddDefaultColumns(ReportColumns& columns) const = 0;
    // The variant's settings from the array or the elemental data, before
    // the default set is added.
    virtual void InitVariantColumns(ReportColumns& columns) const;
    // The channel sub-columns, after the default set is added.
    virtual void InitColumnChannels(ReportColumns& columns) const;
    // The array's feature list becomes the list in use; the rows are
    // emptied when it is a new one, or when the table asks for new rows.
    void TakeFeatureList(ReportRows* rows) const;
    // The text columns (name, identifier, the two further links) as wide as
    // their longest text or their header, measured on the table window when
    // there is one.
    void InitWidestTexts(ReportColumns& columns) const;
    // Of a new default set, the columns of the two further links start
    // hidden when the array does not use the link and no probe has its text.
    void HideUnusedLinkColumns(ReportColumns& columns) const;

    FeatureTableDocData& m_table;
    mutable GridData* m_array = nullptr;
    // A default set whose link columns wait for the array.
    mutable bool m_linksUnchecked = false;

private:
    mutable std::shared_ptr<ArrayFeatureList> m_features;
    mutable std::unordered_map<const ArrayFeature*, int32_t> m_rowOf;
    mutable std::vector<int32_t> m_position;
};

class ArrayFeatureReportInterface : public FeatureTableReportInterface
{
public:
    using FeatureTableReportInterface::FeatureTableReportInterface;
    void InitColumnUnits(ReportColumns& columns) const override;

protected:
    void AddDefaultColumns(ReportColumns& columns) const override;
};

class SlideFeatureReportInterface : public FeatureTableReportInterface
{
public:
    using FeatureTableReportInterface::FeatureTableReportInterface;
    void InitColumnUnits(ReportColumns& columns) const override;

    const GridDotReportInterface::GetSlideRatioValue& GetSlideRatio() const { return m_ratio; }

protected:
    bool GetVariantCellValue(const XColumn& column, const ArrayFeature& probe, const RowData& row,
                             CellValue& cell) const override;
    void AddDefaultColumns(ReportColumns& columns) const override;
    void InitVariantColumns(ReportColumns& columns) const override;
    void InitColumnChannels(ReportColumns& columns) const override;

private:
    mutable GridDotReportInterface::GetSlideRatioValue m_ratio;
};

class CompareFeatureReportInterface : public FeatureTableReportInterface
{
public:
    using FeatureTableReportInterface::FeatureTableReportInterface;
    SV::String GetSubHeaderText(const XColumn& column) override;
    void InitColumnUnits(ReportColumns& columns) const override;

    const GetCompareRatioValue& GetCompareRatio() const { return m_ratio; }
    short GetMasterChannel() const { return m_master; }
    short GetClientChannel() const { return m_client; }

protected:
    bool GetVariantCellValue(const XColumn& column, const ArrayFeature& probe, const RowData& row,
                             CellValue& cell) const override;
    void AddDefaultColumns(ReportColumns& columns) const override;
    void InitVariantColumns(ReportColumns& columns) const override;

private:
    mutable GetCompareRatioValue m_ratio;
    mutable short m_master = 0;
    mutable short m_client = 0;
};
