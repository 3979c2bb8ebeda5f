/*
 * Defines how the probe table's columns copy themselves, how the row number is found, and which
 * columns each table variant starts with. The column sets share one path: a common head is
 * appended first, then a static list of value columns is turned into column objects, with a single
 * running index through both. Apart from the row number, cell contents are not computed here; the
 * report interface supplies them by column id.
 */
#include "modules/array-analysis/feature_table_columns.h"

#include "graphtable/core/report_columns.h"
#include "graphtable/documents/table_data.h"
#include "modules/array-analysis/feature_table_report.h"

#include <memory>

// Copies the column as its own class. Each column class needs such an override, because an
// inherited Clone would return the base class and lose the derived type.
std::unique_ptr<XColumn> RowIndexColumn::Clone() const
{
    return std::make_unique<RowIndexColumn>(*this);
}

void RowIndexColumn::GetCellValue(const int32_t& row, const ReportInterface* iface,
                                  CellValue& cell) const
{
    // The probe table keeps the positions of its rows.
    if (const auto* probes = dynamic_cast<const FeatureTableReportInterface*>(iface)) {
        // Set to invalid first, so a row for which the probe interface sets no value shows as not
        // measured.
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        probes->GetCellValue(*this, row, cell);
        return;
    }
    const auto* table = dynamic_cast<const TableDataReportInterface*>(iface);
    // Other tables are asked for the row's present position, so the numbers follow the sorting.
    // Position 0 shows as 1; no table, or a row that is not found, gives an invalid cell.
    const int32_t i = table ? table->GetTableData().GetRowIndexAtData(row) : -1;
    if (i < 0)
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
    else
        cell.SetValue(long(i + 1));
}

std::unique_ptr<XColumn> FeatureTextColumn::Clone() const
{
    return std::make_unique<FeatureTextColumn>(*this);
}

// Without this override a copied name column would come back as a plain FeatureTextColumn.
std::unique_ptr<XColumn> FeatureNameColumn::Clone() const
{
    return std::make_unique<FeatureNameColumn>(*this);
}

std::unique_ptr<XColumn> FeatureIdentifierColumn::Clone() const
{
    return std::make_unique<FeatureIdentifierColumn>(*this);
}

std::unique_ptr<XColumn> FeatureLink3Column::Clone() const
{
    return std::make_unique<FeatureLink3Column>(*this);
}

std::unique_ptr<XColumn> FeatureLink4Column::Clone() const
{
    return std::make_unique<FeatureLink4Column>(*this);
}

std::unique_ptr<XColumn> FeatureCountColumn::Clone() const
{
    return std::make_unique<FeatureCountColumn>(*this);
}

std::unique_ptr<XColumn> FeatureValueColumn::Clone() const
{
    return std::make_unique<FeatureValueColumn>(*this);
}

namespace FeatureTableColumns {

namespace {

// One line of a default set, turned into a column by AddSet.
struct ValueColumn
{
    unsigned short id;
    const char* name;
    short precision;
    // A column that is not visible is still added to the list, just hidden.
    bool visible;
};

constexpr unsigned short kNotSortable = 0x2;
constexpr unsigned short kNoSettings = 0x10;

// Index, the four link columns (named later from the array's links) and
// the two counts.
void AddHead(ReportColumns& columns, short& index)
{
    // The link columns start without a name.
    const SV::String none;
    // The index is taken by reference and moves on with each column: the seven head columns get 1
    // to 7, so the first value column gets 8. The flags here combine to 0x12.
    columns.Add(std::make_shared<RowIndexColumn>(COL_INDEX, SV::String("Index"), 1, index++, 8,
                                                 kNotSortable | kNoSettings),
                true);
    columns.Add(std::make_shared<FeatureNameColumn>(COL_NAME, none, none, index++, 14, 0), true);
    columns.Add(
        std::make_shared<FeatureIdentifierColumn>(COL_IDENTIFIER, none, none, index++, 14, 0),
        true);
    columns.Add(std::make_shared<FeatureLink3Column>(COL_LINK3, none, none, index++, 14, 0), true);
    columns.Add(std::make_shared<FeatureLink4Column>(COL_LINK4, none, none, index++, 14, 0), true);
    columns.Add(std::make_shared<FeatureCountColumn>(COL_REPEATED, SV::String("Repeated"), 1,
                                                     index++, 8, kNoSettings),
                true);
    columns.Add(std::make_shared<FeatureCountColumn>(COL_GOOD, SV::String("Good"), 1, index++, 8,
                                                     kNoSettings),
                true);
}

// The head, then value columns of the kind, width 14, no flags.
template <class Column, size_t N>
void AddSet(ReportColumns& columns, const ValueColumn (&values)[N])
{
    // The caller picks the column class, while the array's length N is deduced, so a line added to
    // a set needs no other change. Columns are appended; whatever the list held before stays in
    // front.
    short index = 1;
    AddHead(columns, index);
    for (const ValueColumn& v : values)
        columns.Add(std::make_shared<Column>(v.id, SV::String(v.name), v.precision, index++, 14, 0),
                    v.visible);
}

} // namespace

// Fourteen value columns, at positions 8 to 21, of which the two logarithmic ones start hidden.
// This is the one set built from FeatureValueColumn; the others use DoubleColumn.
void AddFilterColumns(ReportColumns& columns)
{
    static const ValueColumn values[] = {
        {4, "Integral Mean", 1, true},
        {76, "Integral SD", 1, true},
        {6, "Bkg Mean", 1, true},
        {77, "Bkg SD", 1, true},
        {8, "Integral-Bkg Mean", 1, true},
        {78, "Integral-Bkg SD", 1, true},
        {5, "Integral/Area Mean", 1, true},
        {79, "Integral/Area SD", 1, true},
        {9, "Integral/Area-Bkg Mean", 1, true},
        {80, "Integral/Area-Bkg SD", 1, true},
        {COL_NORMALIZED_MEAN, "Normalized Mean", 1, true},
        {COL_NORMALIZED_SD, "Normalized SD", 1, true},
        {COL_LOG_NORMALIZED_MEAN, "Log Normalized Mean", 1, false},
        {COL_LOG_NORMALIZED_SD, "Log Normalized SD", 1, false},
    };
    AddSet<FeatureValueColumn>(columns, values);
}

// Nine value columns, at positions 8 to 16; the first four are visible, while ratios, delta and
// expression start hidden.
void AddSlideColumns(ReportColumns& columns)
{
    static const ValueColumn values[] = {
        {COL_NORMALIZED_MEAN, "Normalized Mean", 4, true},
        {COL_NORMALIZED_SD, "Normalized SD", 4, true},
        {COL_LOG_NORMALIZED_MEAN, "Log Normalized Mean", 4, true},
        {COL_LOG_NORMALIZED_SD, "Log Normalized SD", 4, true},
        {COL_RATIO, "Ratio of Normalized Mean", 4, false},
        {COL_LOG_RATIO_MEAN, "Log Ratio Mean", 4, false},
        {COL_LOG_RATIO_SD, "Log Ratio SD", 4, false},
        {COL_DELTA_LOG_NORMALIZED, "Delta Log Normalized", 4, false},
        {COL_EXPRESSION, "Expression", 2, false},
    };
    AddSet<DoubleColumn>(columns, values);
}

// Eight value columns, at positions 8 to 15, all visible. The expression has an id of its own
// here, 0x7000 instead of the slide set's 58.
void AddCompareColumns(ReportColumns& columns)
{
    static const ValueColumn values[] = {
        {COL_NORMALIZED_MEAN, "Normalized Mean", 1, true},
        {COL_NORMALIZED_SD, "Normalized SD", 4, true},
        {COL_LOG_NORMALIZED_MEAN, "Log Normalized Mean", 4, true},
        {COL_LOG_NORMALIZED_SD, "Log Normalized SD", 4, true},
        {COL_RATIO, "Ratio of Normalized Mean", 2, true},
        {COL_LOG_RATIO_MEAN, "Log Ratio Mean", 4, true},
        {COL_LOG_RATIO_SD, "Log Ratio SD", 4, true},
        {COL_COMPARE_EXPRESSION, "Expression", 1, true},
    };
    // Must run before the loop below, which looks for the finished columns by id. Null entries and
    // ids without a column in the list are passed over.
    AddSet<DoubleColumn>(columns, values);
    // Master and client side by side.
    for (const unsigned short id : {COL_QUALITY, COL_GOOD, COL_NORMALIZED_MEAN, COL_NORMALIZED_SD,
                                    COL_LOG_NORMALIZED_MEAN, COL_LOG_NORMALIZED_SD})
        for (const auto& c : columns)
            if (c && c->Id() == id) c->SetSubCount(2);
}

} // namespace FeatureTableColumns
