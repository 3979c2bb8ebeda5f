#pragma once
// The export on save of the region report: its settings, a table export
// setting with six more entries that choose the kinds of rows written for
// each group (regions, a header line, sum, total, remainder, and whether
// group 0 is written at all), and the command that writes the rows group
// by group in the order header, regions and averages, sum, remainder, total.

#include "graphtable/documents/configured_export_commands.h"
#include "graphtable/documents/report_export_parameter.h"

class RegionDocData;

class RegionReportConfiguredExportParameter : public TableConfiguredExportParameter
{
public:
    // Entries 7 to 12, bool parameters whose id equals their index.
    enum : int
    {
        POS_REGION_ROWS = 7,
        POS_HEADER_ROWS = 8,
        POS_SUM_ROWS = 9,
        POS_TOTAL_ROWS = 10,
        POS_REMAINDER_ROWS = 11,
        POS_GROUP0 = 12,
        COUNT = 13,
    };

    class RegionReportExportData : public TableConfiguredExportData
    {
    public:
        RegionReportExportData(const SV::String& name, short id);
        RegionReportExportData(const RegionReportExportData& other) = default;
        Parameter::Data* Clone() const override;
    };

    RegionReportConfiguredExportParameter(const SV::String& name, short id);
    // Shares the data of another parameter.
    RegionReportConfiguredExportParameter(const Parameter& other)
        : TableConfiguredExportParameter(other)
    {
    }
    RegionReportConfiguredExportParameter(const RegionReportConfiguredExportParameter&) = default;
    RegionReportConfiguredExportParameter&
    operator=(const RegionReportConfiguredExportParameter&) = default;

    // A region export setting of all 13 entries with what the other holds:
    // its data when complete, else a new one (the other's name and id) that
    // takes the other's members and columns.
    static RegionReportConfiguredExportParameter Completed(const Parameter& other);

    bool GetExportRegionRows() const { return getBoolParameterValue(POS_REGION_ROWS, true); }
    void SetExportRegionRows(bool on) { setBoolParameterValue(POS_REGION_ROWS, on); }
    bool GetExportHeaderRows() const { return getBoolParameterValue(POS_HEADER_ROWS, false); }
    void SetExportHeaderRows(bool on) { setBoolParameterValue(POS_HEADER_ROWS, on); }
    bool GetExportSumRows() const { return getBoolParameterValue(POS_SUM_ROWS, true); }
    void SetExportSumRows(bool on) { setBoolParameterValue(POS_SUM_ROWS, on); }
    bool GetExportTotalRows() const { return getBoolParameterValue(POS_TOTAL_ROWS, false); }
    void SetExportTotalRows(bool on) { setBoolParameterValue(POS_TOTAL_ROWS, on); }
    bool GetExportRemainderRows() const { return getBoolParameterValue(POS_REMAINDER_ROWS, false); }
    void SetExportRemainderRows(bool on) { setBoolParameterValue(POS_REMAINDER_ROWS, on); }
    bool GetExportGroup0() const { return getBoolParameterValue(POS_GROUP0, true); }
    void SetExportGroup0(bool on) { setBoolParameterValue(POS_GROUP0, on); }

    // The entry of a row kind by its position.
    bool GetRowChoice(int position) const;
    void SetRowChoice(int position, bool on);
};

// The export on save of the region report: the automatic table export
// with the rows chosen group by group.
class AutoExportRegionReportCommand : public AutoExportTableCommand
{
public:
    AutoExportRegionReportCommand(XData& data, XDocument* document, RegionDocData* table,
                                  TableConfiguredExportParameter* parameter,
                                  const SV::String& dataFile, const SV::String& guiName);
    AutoExportRegionReportCommand(const AutoExportRegionReportCommand& other) = default;
    ~AutoExportRegionReportCommand() override;

    XCommand* clone() const override { return new AutoExportRegionReportCommand(*this); }
    bool WriteTable(TableData* table, int handle) override;

private:
    RegionDocData* m_regionTable;
    TableConfiguredExportParameter* m_parameter;
};
