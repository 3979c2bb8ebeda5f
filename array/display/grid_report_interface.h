#pragma once
// The cells of the array result tables: GridReportInterface computes the
// cell of any array column for a spot or for one channel's spot values;
// GridDotReportInterface is the interface of tables whose rows are spots,
// with row numbers, statistics over a probe's replicates and spot
// selection. GetSlideRatioValue and GetCompareRatioValue give the ratio,
// log-ratio and expression cells of slide tables (a channel against the
// master channel of the same spot) and compare tables (a spot against the
// matching spot of the compared array).
//
// A column id holds the value id in its low 12 bits and an operation
// between channels in the high 4; the column's sub id is the channel whose
// values a cell shows.
//
// Decisions kept in this file: the rows of a GridDotReportInterface are
// numbered from 1 into the spot list the derived interface sets (0 and
// numbers beyond the list are no row); a channel outside a spot's channels
// shows "--"; a spot without owner shows "--" in the index columns of its
// spotting matrix.

#include "array/grid/grid_dot_values.h"
#include "array/grid/grid_entry.h"
#include "array/grid/ratio_cut_off.h"
#include "graphtable/documents/table_data.h"

#include <vector>

class CellValue;
class GridData;
class GridDot;
class ReportColumns;
class TableDrawWindow;
class XColumn;

class GridReportInterface : public TableDataReportInterface
{
public:
    GridReportInterface(XDocData& data, TableData& table);
    ~GridReportInterface() override;

    // 0x1000 sum, 0x2000 difference, 0x3000 product, 0x4000 ratio, else 0.
    static unsigned short GetOperationColumn(short operation);
    // The value id of the column of a value kind (its low byte), 0 for none.
    static unsigned short GetElementalColumn(short elemental);

    static void GetDotCellValue(const XColumn& column, const GridDot& dot, CellValue& cell);
    // For the value columns (GetDotValuesCellValue's but the quality text),
    // the number GetDotCellValue's cell holds (double(cell)), worked out
    // without the cell; false for the other columns.
    static bool GetDotNumber(const XColumn& column, const GridDot& dot, double& number);
    // An id it does not handle leaves the cell as it is.
    static void GetDotValuesCellValue(const XColumn& column, const GridDotValues& values,
                                      CellValue& cell);
    // The quality text of a quality word (the cell's colour and attribute
    // follow when values are given).
    static SV::String GetQualityText(const GridDotValues& values, CellValue* cell);

    // The link columns 12, 13, 35, 36 named after the grid's URL links 1 to
    // 4 with their URLs; nothing without grid data.
    static void InitUrlColumnsHeader(ReportColumns& columns, const GridData* data);
    // Units of the array set's value columns; 5 and 9 per area unit.
    static void InitArrayColumnsUnit(ReportColumns& columns, const SV::String& unit,
                                     const SV::String& areaUnit, double areaFactor);
    static void InitSlideColumnsUnit(ReportColumns& columns, const SV::String& unit);
    // One sub-column per channel in the slide set's value columns.
    static void InitSlideColumnsChannelCount(ReportColumns& columns, short n);
};

class GridDotReportInterface : public GridReportInterface
{
public:
    // Slide ratios: a channel against the master channel of the same spot.
    class GetSlideRatioValue
    {
    public:
        GetSlideRatioValue() = default;
        GetSlideRatioValue(short master, double maximum, double lower, double upper,
                           const RatioCutOff& masterCutOff)
            : m_master(master), m_maximum(maximum), m_lower(lower), m_upper(upper),
              m_masterCutOff(masterCutOff)
        {
        }

        void GetRatio(CellValue& cell, const GridDot& dot, short channel,
                      const RatioCutOff& cutOff) const;
        void GetLogRatio(CellValue& cell, const GridDot& dot, short channel,
                         const RatioCutOff& cutOff) const;
        void GetExpression(CellValue& cell, const GridDot& dot, short channel,
                           const RatioCutOff& cutOff) const;

        short GetMasterChannel() const { return m_master; }
        double GetMaximumRatio() const { return m_maximum; }
        double GetLowerRatio() const { return m_lower; }
        double GetUpperRatio() const { return m_upper; }
        const RatioCutOff& GetMasterCutOff() const { return m_masterCutOff; }

    private:
        short m_master = 0;
        double m_maximum = 100.0;
        double m_lower = 0.5;
        double m_upper = 2.0;
        RatioCutOff m_masterCutOff;
    };

    // Compare ratios: the spot's value in its channel against the compare
    // spot's in the compare channel.
    class GetCompareRatioValue
    {
    public:
        GetCompareRatioValue() = default;
        GetCompareRatioValue(double maximum, double lower, double upper, short channel,
                             short compareChannel, const RatioCutOff& cutOff,
                             const RatioCutOff& compareCutOff)
            : m_maximum(maximum), m_lower(lower), m_upper(upper), m_channel(channel),
              m_compareChannel(compareChannel), m_cutOff(cutOff), m_compareCutOff(compareCutOff)
        {
        }

        void GetRatio(CellValue& cell, const GridDot& dot) const;
        void GetLogRatio(CellValue& cell, const GridDot& dot) const;
        void GetExpression(CellValue& cell, const GridDot& dot) const;

    private:
        double m_maximum = 100.0;
        double m_lower = 0.5;
        double m_upper = 2.0;
        short m_channel = 0;
        short m_compareChannel = 0;
        RatioCutOff m_cutOff;
        RatioCutOff m_compareCutOff;
    };

    GridDotReportInterface(XDocData& data, TableData& table);
    ~GridDotReportInterface() override;

    // The column sets, appended with indexes from the counter on: array
    // results (49 columns), compare results (31) and slide results (50).
    static void InitArrayColumns(ReportColumns& columns, short& counter);
    static void InitCompareColumns(ReportColumns& columns, short& counter);
    static void InitSlideColumns(ReportColumns& columns, short& counter);
    // Widths of the spot tables' columns that the defaults do not fit:
    // "Index" (1) holds the number of rows, the spots' text columns (label,
    // type, name, identifier and the two further links) the longest text of
    // the given spots or their header, measured on the table window when
    // there is one (by default a number column holds a whole integral and a
    // text column its header only).
    //
    // What a fit on a window measured, kept by the caller between updates:
    // while the spots, the window and its font and the revision of the
    // spots' texts (the caller's count of changes that may change a label,
    // name, identifier or link) stay, a fit measures nothing again but the
    // types (marks change them, and their few texts are measured once each).
    struct SpotTextFit
    {
        const TableDrawWindow* device = nullptr;
        short charWidth = 0, rowHeight = 0;
        uint64_t revision = 0;
        bool valid = false;
        std::vector<const GridDot*> dots;
        // The widest text of each column of ids 2, 12, 13, 35, 36 and its
        // width (empty: none).
        struct Widest
        {
            unsigned short id;
            SV::String text;
            int32_t width;
        };
        std::vector<Widest> widest;
        // The widths of the type texts measured on the device.
        std::vector<std::pair<SV::String, int32_t>> types;
    };
    static void FitSpotColumns(ReportColumns& columns, const std::vector<GridDot*>& dots,
                               size_t rows, const TableDrawWindow* device,
                               SpotTextFit* kept = nullptr, uint64_t revision = 0);

    bool IsCellSelected(const XColumn& column, const RowData& row,
                        const int32_t& index) const override;
    bool IsRowSelected(const RowData& row, const int32_t& index) const override;
    void DoSelectCell(const XColumn& column, const RowData& row, bool select) override;

    // The cells that need the table or the value getter; every other id
    // goes to GetDotCellValue. A row without spot leaves the cell alone.
    void GetArrayCellValue(const XColumn& column, const RowData& row, CellValue& cell) const;
    // The probe statistics cells (ids 14 to 19, 64 to 66) of a spot with
    // the value getter; false for another id.
    static bool GetProbeCellValue(const XColumn& column, const GridDot& dot,
                                  GridDotValuesGetter getter, CellValue& cell);

    GridDotValuesGetter GetValueGetter() const { return m_getter; }
    void SetValueGetter(GridDotValuesGetter getter) { m_getter = getter; }
    // The spots of the rows, row 1 first.
    void SetDots(std::vector<GridDot*> dots) { m_dots = std::move(dots); }
    const std::vector<GridDot*>& GetDots() const { return m_dots; }
    GridDot* GetRowDot(const RowData& row) const;

protected:
    GridDotValuesGetter m_getter = &GridDotValues::GetIntegralMinusBkg;
    std::vector<GridDot*> m_dots;
};
