// The calibration table's rows, cells, comparisons and columns.
#include "calibration/calibration_report_interface.h"

#include "calibration/cali_doc_data.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/documents/table_draw_window.h"

#include <cmath>

namespace {

// Turns the points of the loaded calibrations into table rows, and computes, sorts and labels
// their cells. InitRows packs a calibration and a point index into each row's data; GetCellValue
// and DoCompareCell unpack it through Point and compute from the calibration on each call, so no
// cell value is cached here. InitColumns settles the column set and hands it to InitHeader for
// names and units. To keep a selection over a rebuild, call LockTmpSelection with the old rows,
// then InitRows, then FreeTmpSelection; FlatIndex gives both sides the same numbering.
constexpr double kZero = 1e-10;

// Reduces a difference to -1, 0 or 1 for the sort; NaN fails both tests and gives 0.
int Sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

// Only a reference to data is kept, so data must outlive this object.
CalibrationReportInterface::CalibrationReportInterface(CaliDocData& data)
    : TableDataReportInterface(data, data), m_caliData(data)
{
}

CalibrationReportInterface::~CalibrationReportInterface() = default;

const Calibration* CalibrationReportInterface::Point(int32_t row, int& point) const
{
    const auto c = m_caliData.GetCalibration(RowCalibration(row));
    point = RowPoint(row);
    // Only the upper bound needs a test: RowPoint masks with 0xFFFF and so cannot be negative. The
    // point is written to the caller's variable even when null is returned.
    if (!c || point >= c->GetStdCount()) return nullptr;
    return c.get();
}

// Adds up the point counts of the calibrations before this one. With 3 points in calibration 0,
// row (1, 2) gives 3 + 2 = 5. The calibration is checked but the point is not, so callers test the
// result against their buffer size.
int CalibrationReportInterface::FlatIndex(int32_t row) const
{
    const int k = RowCalibration(row);
    if (k >= m_caliData.GetCount()) return -1;
    int offset = 0;
    for (int i = 0; i < k; ++i)
        offset += m_caliData.GetCalibration(i)->GetStdCount();
    return offset + RowPoint(row);
}

void CalibrationReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                              CellValue& cell) const
{
    int i = 0;
    const Calibration* c = Point(row, i);
    if (!c) {
        cell.SetValue(CellValue::INVALID_NOT_APPLICABLE);
        return;
    }
    const double x = c->GetStdValue(i), y = c->GetStdSignal(i);
    double r = 0.0;
    // Calibrate goes from the signal back to a standard value and returns 0 on success. A failure
    // matters only to the columns that use r, so measured and standard values are still shown.
    const bool recalculated = c->Calibrate(y, r) == 0;
    switch (column.Id()) {
    case COL_MEASURED:
        cell.SetValue(y);
        return;
    case COL_STANDARD:
        cell.SetValue(x);
        return;
    case COL_RECALCULATED:
    case COL_DIFFERENCE:
    case COL_DEVIATION:
    case COL_REL_ERROR:
    case COL_REL_DEVIATION: {
        if (!recalculated) break;
        // The error columns take the absolute distance and the deviation columns keep the sign.
        // For x = 10 and r = 9.5 the difference is 0.5, the deviation -0.5, the relative error 5
        // and the relative deviation -5 percent.
        const double e = column.Id() == COL_REL_ERROR || column.Id() == COL_DIFFERENCE
                             ? std::fabs(x - r)
                             : r - x;
        if (column.Id() == COL_RECALCULATED) {
            cell.SetValue(r);
        } else if (column.Id() == COL_DIFFERENCE || column.Id() == COL_DEVIATION) {
            cell.SetValue(e);
        } else if (std::fabs(x) > kZero) {
            // Reached only when the standard is further than kZero from 0, which keeps the
            // division from blowing up.
            cell.SetValue(100.0 * e / x);
        } else if (e == 0.0) {
            cell.SetValue(0.0);
        } else {
            // Leaves the outer switch, so the cell ends as not defined: a nonzero error has no
            // percentage of a standard of about 0.
            break;
        }
        return;
    }
    case COL_MEASURED_DIFFERENCE: {
        double m = 0.0;
        // This column compares on the signal axis: Calculate gives the curve's signal for the
        // standard, and the cell shows measured minus calculated.
        if (c->Calculate(x, m) != 0) break;
        cell.SetValue(y - m);
        return;
    }
    default:
        cell.SetValue(CellValue::INVALID_NOT_APPLICABLE);
        return;
    }
    // Reached by the breaks above, where the column applies to the row but its value could not be
    // computed. Unknown columns and rows without a point return earlier as not applicable.
    cell.SetValue(CellValue::INVALID_NOT_DEFINED);
}

int CalibrationReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                              const RowData& b) const
{
    int i = 0, k = 0;
    const Calibration* ca = Point(a, i);
    const Calibration* cb = Point(b, k);
    // Converting to double before subtracting avoids integer overflow: 2147483647 minus -1 does
    // not fit in 32 bits. The result orders by calibration first and point second, as the
    // calibration sits in the high bits.
    const int byRow = Sign(double(int32_t(a)) - double(int32_t(b)));
    if (!ca || !cb) return byRow;
    const double xi = ca->GetStdValue(i), xk = cb->GetStdValue(k);
    switch (column.Id()) {
    case COL_MEASURED:
        return Sign(ca->GetStdSignal(i) - cb->GetStdSignal(k));
    case COL_STANDARD:
        return Sign(xi - xk);
    case COL_RECALCULATED:
    case COL_DIFFERENCE:
    case COL_DEVIATION:
    case COL_REL_ERROR:
    case COL_REL_DEVIATION: {
        double ri = 0.0, rk = 0.0;
        if (ca->Calibrate(ca->GetStdSignal(i), ri) != 0 ||
            cb->Calibrate(cb->GetStdSignal(k), rk) != 0)
            return 0;
        switch (column.Id()) {
        case COL_RECALCULATED:
            return Sign(ri - rk);
        case COL_DIFFERENCE:
            return Sign(std::fabs(xi - ri) - std::fabs(xk - rk));
        case COL_DEVIATION:
            return Sign((ri - xi) - (rk - xk));
        default: {
            const bool absolute = column.Id() == COL_REL_ERROR;
            const double ei = absolute ? std::fabs(xi - ri) : ri - xi;
            const double ek = absolute ? std::fabs(xk - rk) : rk - xk;
            // Rows without a relative value (standard about 0) come after
            // the others and are equal among themselves, so that the order
            // is a strict weak one.
            const bool zi = std::fabs(xi) <= kZero, zk = std::fabs(xk) <= kZero;
            if (zi && zk) return 0;
            if (zi) return 1;
            if (zk) return -1;
            // The factor 100 of the displayed value is left out because it does not change the
            // order. Deviations of -0.5 at 10 and 1 at 20 compare as -0.05 against 0.05 and give
            // -1.
            return Sign(ei / xi - ek / xk);
        }
        }
    }
    default:
        return byRow;
    }
}

void CalibrationReportInterface::InitCalibrationColumns(ReportColumns& columns)
{
    columns.Resize(0);
    auto number = std::make_shared<IntegerColumn>(COL_NUMBER, SV::String("No"), 3, 0, 4, 0);
    columns.Add(number, true);
    struct Def
    {
        unsigned short id;
        const char* name;
        short index;
        bool shown;
        const char* alias;
        const char* unit;
    };
    // The measured difference column is not among the defaults, though GetCellValue and InitHeader
    // handle it in a list that has it.
    static const Def defs[] = {
        {COL_MEASURED, "Measured", 1, true, "Value", nullptr},
        {COL_STANDARD, "Standard", 2, true, "Standard", nullptr},
        {COL_RECALCULATED, "Recalculated", 3, true, "Recalculate", nullptr},
        {COL_DIFFERENCE, "Difference", 4, false, nullptr, nullptr},
        {COL_REL_ERROR, "Rel. Error", 5, false, "Relative Error", "%"},
        {COL_DEVIATION, "Deviation", 6, false, nullptr, nullptr},
        {COL_REL_DEVIATION, "Rel. Deviation", 7, false, nullptr, "%"},
    };
    for (const Def& d : defs) {
        auto c = std::make_shared<DoubleColumn>(d.id, SV::String(d.name), 4, d.index, 24, 0);
        if (d.alias) c->SetAlias(SV::String(d.alias), -1);
        if (d.unit) c->SetUnit(SV::String(d.unit), 1.0);
        columns.Add(c, d.shown);
    }
}

void CalibrationReportInterface::InitColumns(ReportColumns& columns) const
{
    // A list with column 102 and without 101 keeps its columns and order. The default set meets
    // that condition itself, so a second call does not replace it again.
    if (columns.ColumnById(COL_NUMBER_OWN) || !columns.ColumnById(COL_NUMBER))
        InitCalibrationColumns(columns);
    InitHeader(columns);
}

void CalibrationReportInterface::InitHeader(ReportColumns& columns) const
{
    const SV::String xLabel = m_caliData.GetXName();
    const SV::String& xUnit = m_caliData.GetXUnit();
    const SV::String& yUnit = m_caliData.GetYUnit();
    // An axis name "Conc" gives "Std. Conc"; without a name the label is plain "Std.", with no
    // trailing space.
    auto named = [&](const char* prefix, const char* alone) {
        return xLabel.IsEmpty() ? SV::String(alone) : SV::String(prefix) + xLabel;
    };
    for (const auto& c : columns) {
        if (!c) continue;
        switch (c->Id()) {
        case COL_MEASURED:
            c->SetName(m_caliData.GetYName());
            c->SetUnit(yUnit, 1.0);
            break;
        case COL_STANDARD:
            c->SetName(named("Std. ", "Std."));
            c->SetUnit(xUnit, 1.0);
            break;
        case COL_RECALCULATED:
            c->SetName(named("Recalc. ", "Recalc."));
            // The recalculated value is on the standard's axis, so it takes the x unit and not
            // that of the signal it was computed from.
            c->SetUnit(xUnit, 1.0);
            break;
        case COL_DIFFERENCE:
        case COL_DEVIATION:
            c->SetUnit(xUnit, 1.0);
            break;
        case COL_MEASURED_DIFFERENCE:
            c->SetUnit(yUnit, 1.0);
            break;
        case COL_REL_ERROR:
        case COL_REL_DEVIATION:
            c->SetUnit(SV::String("%"), 1.0);
            break;
        default:
            break;
        }
    }
    // Comes last because the names and units set above affect the widths; without a table window
    // there is nothing to lay out.
    if (TableDrawWindow* window = m_caliData.GetTableWindow())
        m_caliData.RecalcColumnsWidth(window, true);
}

int32_t CalibrationReportInterface::InitRows(ReportRows& rows) const
{
    rows.Clear();
    for (int k = 0; k < m_caliData.GetCount(); ++k) {
        const auto c = m_caliData.GetCalibration(k);
        // The point index has only 16 bits in the row data. Point 65536 of calibration 0 would
        // turn into 0x10000, which reads back as calibration 1, point 0.
        for (int j = 0; j < c->GetStdCount() && j <= 0xFFFF; ++j) {
            const int32_t data = MakeRowData(k, j);
            const int flat = FlatIndex(data);
            // Rows start unselected unless LockTmpSelection left a buffer. The match is by
            // position, so it holds only while the points before a row keep their number.
            const bool selected =
                m_tmpSelection && flat >= 0 && flat < m_tmpSize && m_tmpSelection[flat] == 1;
            rows.AddRow(ReportRow(ROW_KIND_STANDARD, data, selected));
        }
    }
    return rows.GetCount();
}

char* CalibrationReportInterface::LockTmpSelection(const ReportRows& rows)
{
    FreeTmpSelection();
    // The extra entry keeps the buffer from having length zero when there are no rows.
    m_tmpSize = rows.GetCount() + 1;
    // make_unique sets the array to zero, so positions that no row claims count as not selected.
    // The buffer stays owned by this object; the returned pointer is valid until the next Lock or
    // Free.
    m_tmpSelection = std::make_unique<char[]>(size_t(m_tmpSize));
    for (const ReportRow& row : rows) {
        const int flat = FlatIndex(row.GetData());
        if (flat >= 0 && flat < m_tmpSize) m_tmpSelection[flat] = row.IsSelected() ? 1 : 0;
    }
    return m_tmpSelection.get();
}

void CalibrationReportInterface::FreeTmpSelection()
{
    // Buffer and size are reset together, since InitRows uses the size as the bound for reading
    // the buffer.
    m_tmpSelection.reset();
    m_tmpSize = 0;
}
