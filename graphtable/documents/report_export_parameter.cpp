/*
 * Turns report rows into lines of separated text and keeps the settings for this in numbered
 * parameter slots. A row index is checked for range and row kind: a title row becomes a single
 * cell, an empty row an empty string, and other rows are gathered cell by cell and joined by
 * JoinCells. One variant picks its columns from the live report; the other walks its own stored
 * columns and finds the live partner by id, because the live column supplies the cell text.
 * Sub-columns are read by moving the live column's current sub id, so building a line changes that
 * state.
 */
#include "graphtable/documents/report_export_parameter.h"

#include "base/param/typed_parameter.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/time_util.h"
#include "graphtable/core/x_load_column.h"
#include "graphtable/core/x_report.h"

#include <memory>

namespace {

constexpr char VISIBLE_NAME[] = "TableExport";

// Masking with both flags and comparing with one tests two conditions at once: visible is set and
// disabled is clear.
bool ShownByOwnFlags(const XColumn& column)
{
    return (column.GetFlags() & (XColumn::COL_VISIBLE | XColumn::COL_DISABLED)) ==
           XColumn::COL_VISIBLE;
}

// The cells of one column for one row, sub-column by sub-column.
void AppendColumnCells(const XColumn& live, short type, int precision, bool setSub,
                       const ReportInterface::RowData& row, const ReportInterface* iface,
                       std::vector<ReportExportParameter::Cell>& cells)
{
    const int n = live.GetSubCount();
    // Reads whichever sub-column is selected on the live column at that moment. The number mark is
    // taken from the cell after the read, not from the type passed in.
    auto one = [&] {
        CellValue cell(type, precision, 0);
        live.GetCellValue(row, iface, cell);
        cells.push_back({cell.GetText(), cell.GetCellType() == CellValue::TYPE_DOUBLE});
    };
    // Without setSub a simple column gives one cell and its current sub id is left alone. With
    // setSub a single sub-column goes through the loop instead, which selects sub 0 before
    // reading.
    if (!setSub) {
        if (n < 2) {
            one();
            return;
        }
    }
    // Three sub-columns give three cells in the order 0, 1, 2, the same order in which
    // AppendHeaderCells names them.
    for (int i = 0; i < n; ++i) {
        live.SetSubId(short(i));
        one();
    }
}

// Sub-columns are numbered from 1 in the text although their ids start at 0: a header "Area" with
// three of them gives "Area 1", "Area 2" and "Area 3". The sub id is set before the header is
// read, so a header that depends on it follows.
void AppendHeaderCells(const XColumn& live, bool resetSub,
                       std::vector<ReportExportParameter::Cell>& cells)
{
    const int n = live.GetSubCount();
    if (n < 2) {
        if (resetSub) live.SetSubId(0);
        cells.push_back({live.GetHeader(), false});
        return;
    }
    for (int i = 0; i < n; ++i) {
        live.SetSubId(short(i));
        cells.push_back({live.GetHeader() + " " + SV::String(i + 1), false});
    }
}

} // namespace

// ---- ReportExportParameter ----

ReportExportParameter::ReportExportData::ReportExportData(int count)
    : CollectionData(SV::String(), -1, count)
{
    FillReportMembers();
}

ReportExportParameter::ReportExportData::ReportExportData(const SV::String& name, short id,
                                                          int count)
    : CollectionData(name, id, count)
{
    FillReportMembers();
}

// Grows the slots to at least five and never shrinks them, so a larger count asked for by a
// derived class keeps its extra slots. Position and stored id are independent numbers: the
// properties flag sits at position 3 with id 10, the header flag at position 4 with id 4.
void ReportExportParameter::ReportExportData::FillReportMembers()
{
    if (m_parameters.size() < 5) m_parameters.resize(5);
    m_parameters[POS_ASCII] = AsciiExportParameter(1);
    m_parameters[POS_NULL_STRING] = BoolParameter("WithNullString", 2, false);
    m_parameters[POS_PARAMETER] = BoolParameter("WithParameter", 3, false);
    // The stored id of this member is 10.
    m_parameters[POS_PROPERTIES] = BoolParameter("WithProperties", 10, true);
    m_parameters[POS_HEADER] = BoolParameter("WithHeader", 4, true);
}

// Each data class overrides this with its own type, so that a copy made through a base pointer
// does not lose the derived part.
Parameter::Data* ReportExportParameter::ReportExportData::Clone() const
{
    return new ReportExportData(*this);
}

ReportExportParameter::ReportExportParameter(const SV::String& name, short id, int count)
    : ParameterCollection(std::make_shared<ReportExportData>(name, id, count))
{
}

ReportExportParameter::ReportExportParameter(std::shared_ptr<ReportExportData> data)
    : ParameterCollection(Parameter(std::shared_ptr<Parameter::Data>(std::move(data))))
{
}

ReportExportParameter::~ReportExportParameter() = default;

// A slot without data gives the same default that FillReportMembers puts there, so callers need no
// check of their own.
AsciiExportParameter ReportExportParameter::GetAsciiExportParameter() const
{
    const Parameter& slot = getParameterAtIndex(POS_ASCII);
    if (!slot.HasData()) return AsciiExportParameter(1);
    return AsciiExportParameter(slot);
}

void ReportExportParameter::SetAsciiExportParameter(const AsciiExportParameter& ascii)
{
    setParameterAtIndex(POS_ASCII, ascii);
}

SV::String ReportExportParameter::GetTableHeaderText(const XReport&) const
{
    return SV::String();
}

SV::String ReportExportParameter::GetTableRowDataText(const ReportInterface::RowData&,
                                                      const XReport&) const
{
    return SV::String();
}

SV::String ReportExportParameter::GetTableRowIndexText(long, const XReport&) const
{
    return SV::String();
}

SV::String ReportExportParameter::GetUniqueDescriptorAsString() const
{
    return SV::String();
}

// Line ends are replaced before the need for quotes is judged, so a line end alone does not cause
// quoting. With ';' as separator, a;b becomes "a;b" and 5" becomes "5""".
SV::String ReportExportParameter::QuoteCell(const SV::String& text, char separator)
{
    // Line ends inside a cell become one blank each, as the one-line form
    // of the information block does: a row never spans two lines.
    std::string s;
    const std::string& in = text.StdString();
    s.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            // A carriage return with its line feed counts as one line end and gives one blank, not
            // two.
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
            s += ' ';
        } else if (in[i] == '\n') {
            s += ' ';
        } else {
            s += in[i];
        }
    }
    // A separator of 0 stands for none, and then only a double quote in the text leads to quoting.
    const bool quote = s.find('"') != std::string::npos ||
                       (separator != 0 && s.find(separator) != std::string::npos);
    if (!quote) return SV::String(std::string_view(s));
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    q += '"';
    return SV::String(std::string_view(q));
}

SV::String ReportExportParameter::JoinCells(const std::vector<Cell>& cells) const
{
    const AsciiExportParameter ascii = GetAsciiExportParameter();
    const char separator = ascii.GetListSeparator();
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        SV::String text = cells[i].text;
        // The decimal conversion must come before the quoting because it can bring in the list
        // separator: with a comma for both, 1.5 turns into 1,5 and has to be written as "1,5" to
        // stay one cell.
        if (cells[i].number) ascii.ConvertText(text, AsciiExportParameter::CONVERT_DECIMAL);
        if (i > 0 && separator != 0) line += separator;
        line += QuoteCell(text, separator).StdString();
    }
    return SV::String(std::string_view(line));
}

SV::String ReportExportParameter::TitleRowText(const ReportRow& row, const XReport& report)
{
    const XColumn title;
    CellValue cell = title.InitialCellValue();
    title.GetCellValue(row.GetData(), report.GetReportInterface(), cell);
    return cell.GetText();
}

// ---- TableVisibleExportParameter ----

TableVisibleExportParameter::TableVisibleExportData::TableVisibleExportData(int count)
    : ReportExportData(SV::String(), -1, count)
{
}

TableVisibleExportParameter::TableVisibleExportData::TableVisibleExportData(const SV::String& name,
                                                                            short id, int count)
    : ReportExportData(name, id, count)
{
}

Parameter::Data* TableVisibleExportParameter::TableVisibleExportData::Clone() const
{
    return new TableVisibleExportData(*this);
}

// Asks for eight slots, of which the base data fills 0 to 4 and this body 5 to 7. Data made
// directly from the data class does not get the last three here, and the getters for rows and
// columns pass false as their fallback, not the true that is the default here.
TableVisibleExportParameter::TableVisibleExportParameter(bool allRows, bool allCols)
    : ReportExportParameter(
          std::make_shared<TableVisibleExportData>(SV::String(VISIBLE_NAME), short(-1), 8))
{
    setParameterAtIndex(POS_USER_OPTION, ShortParameter("UserOption", 5, 0));
    setParameterAtIndex(POS_ALL_ROWS, BoolParameter("AllRows", 6, allRows));
    setParameterAtIndex(POS_ALL_COLS, BoolParameter("AllCols", 7, allCols));
}

TableVisibleExportParameter::TableVisibleExportParameter(
    std::shared_ptr<TableVisibleExportData> data)
    : ReportExportParameter(Parameter(std::shared_ptr<Parameter::Data>(std::move(data))))
{
}

// Visibility is required in either case; the all-columns flag only lifts the need for the export
// mark. A hidden column therefore stays out even with that flag on.
bool TableVisibleExportParameter::TakesColumn(const XColumn& column) const
{
    return column.IsVisible() && (GetAllCols() || column.IsForExport());
}

// Uses the same column filter and order as GetTableRowDataText, which keeps header and data cells
// lined up; change both together. The header flag is not consulted here, unlike in the configured
// export.
SV::String TableVisibleExportParameter::GetTableHeaderText(const XReport& report) const
{
    std::vector<Cell> cells;
    for (const auto& c : report.GetColumns())
        if (c && TakesColumn(*c)) AppendHeaderCells(*c, true, cells);
    return JoinCells(cells);
}

// Cell type and precision are those of the live column, so the text follows the table's current
// settings.
SV::String TableVisibleExportParameter::GetTableRowDataText(const ReportInterface::RowData& row,
                                                            const XReport& report) const
{
    std::vector<Cell> cells;
    const ReportInterface* iface = report.GetReportInterface();
    for (const auto& c : report.GetColumns())
        if (c && TakesColumn(*c))
            AppendColumnCells(*c, c->GetCellType(), c->GetPrecision(), true, row, iface, cells);
    return JoinCells(cells);
}

SV::String TableVisibleExportParameter::GetTableRowIndexText(long index,
                                                             const XReport& report) const
{
    // The range is checked while the index is still a long, before it is narrowed to int32_t for
    // the lookup.
    if (index < 0 || index >= report.GetRowCount()) return SV::String();
    const ReportRow& row = report.GetRowAtIndex(int32_t(index));
    // Without an interface no row can be shown to be selected, so each one gives an empty string.
    // The test stands before the title check, so titles that are not selected are dropped too.
    if (!GetAllRows()) {
        const ReportInterface* iface = report.GetReportInterface();
        if (!iface || !iface->IsRowSelected(row.GetData(), int32_t(index))) return SV::String();
    }
    if (row.GetType() == ReportRow::KIND_TITLE)
        return QuoteCell(TitleRowText(row, report), GetAsciiExportParameter().GetListSeparator());
    if (row.GetType() == ReportRow::KIND_EMPTY) return SV::String();
    return GetTableRowDataText(row.GetData(), report);
}

// ---- TableConfiguredExportParameter ----

TableConfiguredExportParameter::TableConfiguredExportData::TableConfiguredExportData(int count)
    : ReportExportData(SV::String(), -1, count)
{
    FillConfiguredMembers();
}

TableConfiguredExportParameter::TableConfiguredExportData::TableConfiguredExportData(
    const SV::String& name, short id, int count)
    : ReportExportData(name, id, count)
{
    FillConfiguredMembers();
}

TableConfiguredExportParameter::TableConfiguredExportData::TableConfiguredExportData(
    const TableConfiguredExportData& other)
    : ReportExportData(other)
{
    // The base part copies only the parameter slots. The columns live beside them and need this
    // step, or the copy would start with an empty list.
    m_columns.Copy(other.m_columns, true);
}

TableConfiguredExportParameter::TableConfiguredExportData&
TableConfiguredExportParameter::TableConfiguredExportData::operator=(
    const TableConfiguredExportData& other)
{
    // The list is emptied before it is refilled from the other object, so without this check a
    // self-assignment would lose all columns.
    if (this == &other) return *this;
    ReportExportData::operator=(other);
    m_columns = ReportColumns();
    m_columns.Copy(other.m_columns, true);
    return *this;
}

// Runs when data is constructed by count or by name, which gives it a new stamp. The copy
// constructor does not come here, so a clone keeps the stamp of its source.
void TableConfiguredExportParameter::TableConfiguredExportData::FillConfiguredMembers()
{
    if (m_parameters.size() < 7) m_parameters.resize(7);
    m_parameters[POS_EXPORT_SETTING] = ShortParameter("ExportSetting", 5, 0);
    // A fresh stamp: now, the local zone and a random number 0..10000.
    m_parameters[POS_DESCRIPTOR] = UniqueDescriptorParameter(
        "Descriptor", 6, UniqueDescriptor(SV::String(), SV::String(), UniqueStamp()), false);
}

Parameter::Data* TableConfiguredExportParameter::TableConfiguredExportData::Clone() const
{
    return new TableConfiguredExportData(*this);
}

// Puts only a callback under the tag; slots and columns are registered when it is called, in the
// list it is given. The callback holds a bare this, as does the one for writing, so the data
// object must outlive its use by the list.
void TableConfiguredExportParameter::TableConfiguredExportData::RegistrateRead(int tag,
                                                                               XLoadList* list)
{
    list->Registrate(tag, XLoadList::RegisterLink(
                              [this](XLoadList* l, short, void*) { RegistrateReadData(l); }));
}

void TableConfiguredExportParameter::TableConfiguredExportData::RegistrateWrite(
    int tag, XLoadList* list) const
{
    list->Registrate(tag, XLoadList::RegisterLink(
                              [this](XLoadList* l, short, void*) { RegistrateWriteData(l); }));
}

void TableConfiguredExportParameter::TableConfiguredExportData::RegistrateReadData(XLoadList* list)
{
    registrateSlots(list, true);
    // All columns are written under this one tag, so a single handler takes the records and
    // assigns them by id, not by position.
    list->Registrate(TAG_COLUMN,
                     XLoadList::LoaderLink(this, &TableConfiguredExportData::LoadColumn));
}

void TableConfiguredExportParameter::TableConfiguredExportData::RegistrateWriteData(
    XLoadList* list) const
{
    registrateSlots(list, false);
    // Empty entries use up no number, so the indexes have no gaps: if the second of three entries
    // is null, the other two get 0 and 1.
    short index = 0;
    for (const auto& c : m_columns) {
        if (!c) continue;
        c->SetIndex(index++);
        // The export mark is derived anew from the column's own flags at each write, whatever it
        // was before. Like the index, it is set on the column object itself although this method
        // is const.
        c->SetForExport(ShownByOwnFlags(*c));
        list->Registrate(TAG_COLUMN, c.get());
    }
}

void TableConfiguredExportParameter::TableConfiguredExportData::LoadColumn(XLoader* loader, void*)
{
    XLoadColumn stored;
    if (loader->Read(&stored) != XERR_NONE) return;
    // The stored id is tried first and the alias id second. The sign check must come before the
    // cast, since -1 as an unsigned short is 65535 and could pass for a real id.
    int i = m_columns.IndexOfId(stored.Id());
    if (i == ReportColumns::npos && stored.GetAliasId() >= 0)
        i = m_columns.IndexOfId(static_cast<unsigned short>(stored.GetAliasId()));
    // Stored columns never add columns: without a partner the record goes.
    if (i == ReportColumns::npos) return;
    XColumn& own = *m_columns.GetEntry(i);
    own.Paste(stored);
    // Either flag in the record turns on both marks, so a column stored with the export flag alone
    // also becomes visible. This follows Paste so that it has the last word on the two marks.
    const bool on = stored.HasSomeFlags(XColumn::COL_VISIBLE | XColumn::COL_EXPORT);
    own.SetVisible(on);
    own.SetForExport(on);
}

// The base data starts with the information block off, and it is turned on here for new settings.
// Wrapping an existing Parameter uses the other constructor and leaves the flag as stored.
TableConfiguredExportParameter::TableConfiguredExportParameter(const SV::String& name, short id,
                                                               long count)
    : ReportExportParameter(Parameter(std::shared_ptr<Parameter::Data>(
          std::make_shared<TableConfiguredExportData>(name, id, int(count)))))
{
    SetWithParameter(true);
}

// Gives null both when there is no data and when the data is of another class, so callers handle
// the two cases alike.
const TableConfiguredExportParameter::TableConfiguredExportData*
TableConfiguredExportParameter::ConfiguredData() const
{
    return dynamic_cast<const TableConfiguredExportData*>(static_cast<Parameter::Data*>(*this));
}

ReportColumns& TableConfiguredExportParameter::GetColumnList()
{
    if (!ConfiguredData()) {
        // Data of another kind (a plain stored collection): keep its members
        // and give it a column list.
        auto data = std::make_shared<TableConfiguredExportData>(GetName(), GetId(), 7);
        // Only slots that hold data are carried over, up to the shorter of the two lists. The
        // others keep their new defaults, so a collection without a descriptor ends up with a
        // newly stamped one.
        if (const CollectionData* old = _data())
            for (size_t i = 0; i < old->m_parameters.size() && i < data->m_parameters.size(); ++i)
                if (old->m_parameters[i].HasData()) data->m_parameters[i] = old->m_parameters[i];
        *static_cast<Parameter*>(this) = Parameter(std::shared_ptr<Parameter::Data>(data));
    }
    // The cast relies on Clone returning the same class, so that a separated copy is still
    // configured data. The returned reference points into that data.
    auto* d = dynamic_cast<TableConfiguredExportData*>(_uniquedata());
    return d->m_columns;
}

// Reading does not convert data of another kind, as the changing form does; it gives an empty list
// instead. That list is static so that the reference stays valid after the return.
const ReportColumns& TableConfiguredExportParameter::GetColumnList() const
{
    if (const TableConfiguredExportData* d = ConfiguredData()) return d->m_columns;
    static const ReportColumns none;
    return none;
}

UniqueDescriptor TableConfiguredExportParameter::GetUniqueDescriptor() const
{
    const Parameter& slot = getParameterAtIndex(POS_DESCRIPTOR);
    if (!slot.HasData()) return UniqueDescriptor();
    return UniqueDescriptor(UniqueDescriptorParameter(slot));
}

void TableConfiguredExportParameter::SetUniqueDescriptor(const UniqueDescriptor& descriptor)
{
    const Parameter& slot = getParameterAtIndex(POS_DESCRIPTOR);
    if (!slot.HasData()) return;
    // Starts from the existing slot and not from a new parameter, so that whatever is not set
    // below is kept.
    UniqueDescriptorParameter member(slot);
    member.SetDescriptorName(descriptor.name);
    member.SetDescriptorId(descriptor.id);
    member.SetDescriptorStamp(descriptor.stamp);
    setParameterAtIndex(POS_DESCRIPTOR, member);
}

SV::String TableConfiguredExportParameter::GetUniqueDescriptorAsString() const
{
    // Without this check a missing descriptor would be written as the text of a default one
    // instead of an empty string.
    if (!getParameterAtIndex(POS_DESCRIPTOR).HasData()) return SV::String();
    return TimeUtil::ConvertToString(GetUniqueDescriptor());
}

SV::String TableConfiguredExportParameter::GetTableHeaderText(const XReport& report) const
{
    if (!GetWithTableHeader()) return SV::String();
    std::vector<Cell> cells;
    for (const auto& c : GetColumnList()) {
        if (!c || !ShownByOwnFlags(*c)) continue;
        // The stored column decides whether and where a cell appears, the live column with the
        // same id gives its text. An id the report does not have is skipped here and in the row
        // text alike, which keeps both lines in step.
        const XColumn* live = report.GetColumns().ColumnById(c->Id());
        if (live) AppendHeaderCells(*live, false, cells);
    }
    return JoinCells(cells);
}

// The cell type also comes from the stored column, while the value is read through the live one: a
// column with precision 2 in the table can be exported with 4.
SV::String TableConfiguredExportParameter::GetTableRowDataText(const ReportInterface::RowData& row,
                                                               const XReport& report) const
{
    std::vector<Cell> cells;
    const ReportInterface* iface = report.GetReportInterface();
    for (const auto& c : GetColumnList()) {
        if (!c || !ShownByOwnFlags(*c)) continue;
        const XColumn* live = report.GetColumns().ColumnById(c->Id());
        // The precision chosen for the export applies.
        if (live)
            AppendColumnCells(*live, c->GetCellType(), c->GetPrecision(), false, row, iface, cells);
    }
    return JoinCells(cells);
}

// There is no selection test here, so the user's row selection has no influence on this export.
SV::String TableConfiguredExportParameter::GetTableRowIndexText(long index,
                                                                const XReport& report) const
{
    if (index < 0 || index >= report.GetRowCount()) return SV::String();
    const ReportRow& row = report.GetRowAtIndex(int32_t(index));
    // A title is one cell however many columns are configured, so it is quoted directly and does
    // not pass through JoinCells.
    if (row.GetType() == ReportRow::KIND_TITLE)
        return QuoteCell(TitleRowText(row, report), GetAsciiExportParameter().GetListSeparator());
    if (row.GetType() == ReportRow::KIND_EMPTY) return SV::String();
    return GetTableRowDataText(row.GetData(), report);
}
