#pragma once
// The settings of every table export, kept as parameter collections so that
// they persist like any setting (ini groups, parameter sets, the evaluation
// file), and the text of a table's header line and rows that follows from
// them. ReportExportParameter holds the common members (separators, which
// blocks a text export writes); TableVisibleExportParameter exports the
// table as the user sees it (rows and columns chosen by selection);
// TableConfiguredExportParameter has its own list of columns and an
// identity stamp (the export on save).
//
// A row's text is made cell by cell: numbers get the chosen decimal
// separator, and a cell that holds the list separator or a double quote is
// enclosed in double quotes (inner quotes doubled), as CSV readers expect;
// line ends inside a cell become blanks, so that every row stays one line.

#include "base/param/parameter_collection.h"
#include "framework/data/ascii_export_parameter.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/report_interface.h"
#include "platform/sv/sv_string.h"

#include <memory>
#include <vector>

class XLoader;
class XLoadList;
class XReport;

class ReportExportParameter : public ParameterCollection
{
public:
    // Member positions.
    enum : int
    {
        POS_ASCII = 0,
        POS_NULL_STRING = 1,
        POS_PARAMETER = 2,
        POS_PROPERTIES = 3,
        POS_HEADER = 4,
    };

    class ReportExportData : public ParameterCollection::CollectionData
    {
    public:
        explicit ReportExportData(int count = 5);
        ReportExportData(const SV::String& name, short id, int count);
        ReportExportData(const ReportExportData& other) = default;
        ReportExportData& operator=(const ReportExportData& other) = default;
        Parameter::Data* Clone() const override;

    protected:
        // Members 0 to 4 with their defaults.
        void FillReportMembers();
    };

    ReportExportParameter(const SV::String& name, short id, int count);
    ReportExportParameter(const Parameter& other) : ParameterCollection(other) {}
    explicit ReportExportParameter(std::shared_ptr<ReportExportData> data);
    ReportExportParameter(const ReportExportParameter& other) = default;
    ReportExportParameter(ReportExportParameter&& other) noexcept = default;
    ReportExportParameter& operator=(const ReportExportParameter& other) = default;
    ReportExportParameter& operator=(ReportExportParameter&& other) noexcept = default;
    ~ReportExportParameter() override;

    AsciiExportParameter GetAsciiExportParameter() const;
    void SetAsciiExportParameter(const AsciiExportParameter& ascii);
    // Stored and carried; the exports do not consult it.
    bool GetNotNiceAsEmpty() const { return getBoolParameterValue(POS_NULL_STRING, false); }
    void SetNotNiceAsEmpty(bool on) { setBoolParameterValue(POS_NULL_STRING, on); }
    // The "# " information block of a text file.
    bool GetWithParameter() const { return getBoolParameterValue(POS_PARAMETER, false); }
    void SetWithParameter(bool on) { setBoolParameterValue(POS_PARAMETER, on); }
    // The exported document's own properties.
    bool GetWithProperties() const { return getBoolParameterValue(POS_PROPERTIES, false); }
    void SetWithProperties(bool on) { setBoolParameterValue(POS_PROPERTIES, on); }
    bool GetWithTableHeader() const { return getBoolParameterValue(POS_HEADER, false); }
    void SetWithTableHeader(bool on) { setBoolParameterValue(POS_HEADER, on); }

    // The header line, a row's cells and the line of a row index; empty in
    // this base class.
    virtual SV::String GetTableHeaderText(const XReport& report) const;
    virtual SV::String GetTableRowDataText(const ReportInterface::RowData& row,
                                           const XReport& report) const;
    virtual SV::String GetTableRowIndexText(long row, const XReport& report) const;
    virtual SV::String GetUniqueDescriptorAsString() const;

    // One line of cells: double cells (by the flag) take the decimal
    // separator, each cell is made safe for the list separator, and the
    // cells are joined by it.
    struct Cell
    {
        SV::String text;
        bool number = false;
    };
    SV::String JoinCells(const std::vector<Cell>& cells) const;
    // The cell as it is written between list separators.
    static SV::String QuoteCell(const SV::String& text, char separator);

protected:
    // The title of a title row: what a plain column gets for it.
    static SV::String TitleRowText(const ReportRow& row, const XReport& report);
};

class TableVisibleExportParameter : public ReportExportParameter
{
public:
    enum : int
    {
        POS_USER_OPTION = 5,
        POS_ALL_ROWS = 6,
        POS_ALL_COLS = 7,
    };

    class TableVisibleExportData : public ReportExportParameter::ReportExportData
    {
    public:
        explicit TableVisibleExportData(int count = 8);
        TableVisibleExportData(const SV::String& name, short id, int count);
        TableVisibleExportData(const TableVisibleExportData& other) = default;
        Parameter::Data* Clone() const override;
    };

    // "TableExport", id -1, 8 members.
    explicit TableVisibleExportParameter(bool allRows = true, bool allCols = true);
    TableVisibleExportParameter(const Parameter& other) : ReportExportParameter(other) {}
    explicit TableVisibleExportParameter(std::shared_ptr<TableVisibleExportData> data);
    TableVisibleExportParameter(const TableVisibleExportParameter& other) = default;
    TableVisibleExportParameter& operator=(const TableVisibleExportParameter& other) = default;

    bool GetAllRows() const { return getBoolParameterValue(POS_ALL_ROWS, false); }
    void SetAllRows(bool on) { setBoolParameterValue(POS_ALL_ROWS, on); }
    bool GetAllCols() const { return getBoolParameterValue(POS_ALL_COLS, false); }
    void SetAllCols(bool on) { setBoolParameterValue(POS_ALL_COLS, on); }

    SV::String GetTableHeaderText(const XReport& report) const override;
    SV::String GetTableRowDataText(const ReportInterface::RowData& row,
                                   const XReport& report) const override;
    SV::String GetTableRowIndexText(long row, const XReport& report) const override;

private:
    bool TakesColumn(const XColumn& column) const;
};

class TableConfiguredExportParameter : public ReportExportParameter
{
public:
    enum : int
    {
        POS_EXPORT_SETTING = 5,
        POS_DESCRIPTOR = 6,
        // Tag of each configured column in the evaluation file.
        TAG_COLUMN = 100,
    };
    // "ExportSetting" values.
    enum : short
    {
        EXPORT_NONE = 0,
        EXPORT_AUTOMATIC = 1,
        EXPORT_PROMPT = 2,
    };

    class TableConfiguredExportData : public ReportExportParameter::ReportExportData
    {
    public:
        explicit TableConfiguredExportData(int count = 7);
        TableConfiguredExportData(const SV::String& name, short id, int count);
        // The columns are cloned: copies never share a column.
        TableConfiguredExportData(const TableConfiguredExportData& other);
        TableConfiguredExportData& operator=(const TableConfiguredExportData& other);
        Parameter::Data* Clone() const override;
        void RegistrateRead(int tag, XLoadList* list) override;
        void RegistrateWrite(int tag, XLoadList* list) const override;

        ReportColumns m_columns;

    private:
        void FillConfiguredMembers();
        void RegistrateReadData(XLoadList* list);
        void RegistrateWriteData(XLoadList* list) const;
        void LoadColumn(XLoader* loader, void*);
    };

    TableConfiguredExportParameter(const SV::String& name, short id, long count);
    TableConfiguredExportParameter(const Parameter& other) : ReportExportParameter(other) {}
    TableConfiguredExportParameter(const TableConfiguredExportParameter& other) = default;
    TableConfiguredExportParameter&
    operator=(const TableConfiguredExportParameter& other) = default;

    short GetAutoExportSetting() const { return getShortParameterValue(POS_EXPORT_SETTING, 0); }
    void SetAutoExportSetting(short setting)
    {
        setShortParameterValue(POS_EXPORT_SETTING, setting);
    }
    UniqueDescriptor GetUniqueDescriptor() const;
    // Name, id and stamp; the GxP flag keeps its value.
    void SetUniqueDescriptor(const UniqueDescriptor& descriptor);
    SV::String GetUniqueDescriptorAsString() const override;
    // The configured columns; the changing form makes the data private first.
    ReportColumns& GetColumnList();
    const ReportColumns& GetColumnList() const;

    SV::String GetTableHeaderText(const XReport& report) const override;
    SV::String GetTableRowDataText(const ReportInterface::RowData& row,
                                   const XReport& report) const override;
    SV::String GetTableRowIndexText(long row, const XReport& report) const override;

private:
    const TableConfiguredExportData* ConfiguredData() const;
};
