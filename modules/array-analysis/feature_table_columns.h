#pragma once
// The columns of the probe table and its default column sets. The link
// columns show a probe's name, identifier and links as text and open their
// link pattern; the row index column numbers the rows as shown; the count
// and value columns are filled by the report interface. A column read back
// from stored settings is of a plain kind: the report interface answers
// every id itself, so such a column shows the same cells.

#include "graphtable/core/column_kinds.h"

class ReportColumns;

class RowIndexColumn : public IntegerColumn
{
public:
    using IntegerColumn::IntegerColumn;
    std::unique_ptr<XColumn> Clone() const override;
    // The row's position in the report plus 1; invalid without a table.
    void GetCellValue(const int32_t& row, const ReportInterface* iface,
                      CellValue& cell) const override;
};

// A link column of a probe's text: name (id 12), identifier (13), third
// (35) or fourth (36) link; the report interface gives the text.
class FeatureTextColumn : public URLColumn
{
public:
    using URLColumn::URLColumn;
    std::unique_ptr<XColumn> Clone() const override;
};

class FeatureNameColumn : public FeatureTextColumn
{
public:
    using FeatureTextColumn::FeatureTextColumn;
    std::unique_ptr<XColumn> Clone() const override;
};

class FeatureIdentifierColumn : public FeatureTextColumn
{
public:
    using FeatureTextColumn::FeatureTextColumn;
    std::unique_ptr<XColumn> Clone() const override;
};

class FeatureLink3Column : public FeatureTextColumn
{
public:
    using FeatureTextColumn::FeatureTextColumn;
    std::unique_ptr<XColumn> Clone() const override;
};

class FeatureLink4Column : public FeatureTextColumn
{
public:
    using FeatureTextColumn::FeatureTextColumn;
    std::unique_ptr<XColumn> Clone() const override;
};

class FeatureCountColumn : public IntegerColumn
{
public:
    using IntegerColumn::IntegerColumn;
    std::unique_ptr<XColumn> Clone() const override;
};

class FeatureValueColumn : public DoubleColumn
{
public:
    using DoubleColumn::DoubleColumn;
    std::unique_ptr<XColumn> Clone() const override;
};

namespace FeatureTableColumns {

// Column ids of the probe table.
enum : unsigned short
{
    COL_INDEX = 1,
    COL_TYPE = 3,
    COL_NAME = 12,
    COL_IDENTIFIER = 13,
    COL_LINK3 = 35,
    COL_LINK4 = 36,
    COL_QUALITY = 39,
    COL_REPEATED = 48,
    COL_GOOD = 49,
    COL_RATIO = 57,
    COL_EXPRESSION = 58,
    COL_NORMALIZED_MEAN = 67,
    COL_NORMALIZED_SD = 68,
    COL_LOG_NORMALIZED_MEAN = 69,
    COL_LOG_NORMALIZED_SD = 70,
    COL_DELTA_LOG_NORMALIZED = 71,
    COL_LOG_RATIO_MEAN = 72,
    COL_LOG_RATIO_SD = 73,
    COL_COMPARE_EXPRESSION = 0x7000,
};

// The default sets, appended with the running index from 1: the head
// (index, links, counts), then the variant's value columns. The compare
// set gives the columns 39, 49 and 67 to 70 two sub-columns (master and
// client).
void AddFilterColumns(ReportColumns& columns);
void AddSlideColumns(ReportColumns& columns);
void AddCompareColumns(ReportColumns& columns);

} // namespace FeatureTableColumns
