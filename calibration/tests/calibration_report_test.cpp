// The calibration table: rows per standard point of each calibration, the
// recalculated values and differences against a direct computation, the
// sort order and the columns and headers.
#include "calibration/calibration_report_interface.h"
#include "calibration/tests/cali_test_util.h"
#include "graphtable/core/column_kinds.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace calitest;

namespace {

struct Table
{
    explicit Table(int channels = 1) : e(0, channels)
    {
        SV::TestSupport::EnsureApplication();
        iface = e.Data()->GetCalibrationInterface();
        CalibrationReportInterface::InitCalibrationColumns(columns);
        // Column 108 belongs to the derived interfaces' sets.
        columns.Add(std::make_shared<DoubleColumn>(108, SV::String("Measured Diff."), 4, 8, 24, 0),
                    true);
    }
    CellValue Cell(unsigned short id, int32_t row) const
    {
        CellValue cell;
        iface->GetCellValue(*columns.ColumnById(id), row, cell);
        return cell;
    }
    double Value(unsigned short id, int32_t row) const { return double(Cell(id, row)); }
    std::string Text(unsigned short id, int32_t row) const
    {
        return Cell(id, row).GetText().StdString();
    }
    CaliEvaluation e;
    CalibrationReportInterface* iface = nullptr;
    ReportColumns columns;
};

} // namespace

TEST(CalibrationTable, RecalculatedValuesMatchADirectComputation)
{
    // A quadratic measured curve fitted by linear regression: every cell
    // equals what the regression's own inverse gives, computed here by hand.
    Table t;
    const std::vector<double> x{1, 2, 4, 8}, y{3.1, 4.8, 9.2, 17.5};
    t.e.First().SetEquationParam(EquationParam(2));
    t.e.First().SetStd(x.data(), y.data(), 4, false);
    // Least squares y = a + b x.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double n = double(x.size());
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx), a = (sy - b * sx) / n;
    for (int i = 0; i < 4; ++i) {
        const double r = (y[size_t(i)] - a) / b, xi = x[size_t(i)];
        EXPECT_DOUBLE_EQ(t.Value(103, i), y[size_t(i)]) << "measured " << i;
        EXPECT_DOUBLE_EQ(t.Value(104, i), xi) << "standard " << i;
        EXPECT_NEAR(t.Value(105, i), r, 1e-9) << "recalculated " << i;
        EXPECT_NEAR(t.Value(106, i), std::fabs(xi - r), 1e-9) << i;
        EXPECT_NEAR(t.Value(107, i), 100 * std::fabs(xi - r) / xi, 1e-7) << i;
        EXPECT_NEAR(t.Value(108, i), y[size_t(i)] - (a + b * xi), 1e-9) << i;
        EXPECT_NEAR(t.Value(109, i), r - xi, 1e-9) << i;
        EXPECT_NEAR(t.Value(110, i), 100 * (r - xi) / xi, 1e-7) << i;
    }
    EXPECT_EQ(t.Text(102, 0), "-") << "numbers are the module's";
    EXPECT_EQ(t.Text(104, 4), "-") << "a row beyond the points";
}

TEST(CalibrationTable, RelativeValuesAtAStandardOfZeroAndOfNegativeSign)
{
    // Standard 0 recalculated as 0 gives 0, recalculated otherwise "not
    // def."; standard -2 recalculated as -1 gives -50 in both relative
    // columns (the division keeps the standard's sign). A regression over
    // two standard values passes through the mean measured value of each.
    struct Case
    {
        short equation;
        std::vector<double> x, y;
        int row;
        bool defined;
        double relative;
    };
    const Case cases[] = {
        {1, {0, 1, 2}, {0, 1, 2}, 0, true, 0},     // back exactly to 0
        {2, {0, 0, 2}, {0, 1, 2}, 0, false, 0},    // y = 0.5 + 0.75 x: 0 gives -2/3
        {2, {-2, -2, 0}, {0, 2, 3}, 1, true, -50}, // y = 3 + x: 2 gives -1
    };
    for (const Case& c : cases) {
        Table t;
        t.e.First().SetEquationParam(EquationParam(c.equation));
        ASSERT_EQ(t.e.First().SetStd(c.x.data(), c.y.data(), int(c.x.size()), false), 0);
        if (c.defined) {
            EXPECT_NEAR(t.Value(107, c.row), c.relative, 1e-9) << "equation " << c.equation;
            EXPECT_NEAR(t.Value(110, c.row), c.relative, 1e-9) << "equation " << c.equation;
        } else {
            EXPECT_EQ(t.Text(107, c.row), "not def.");
            EXPECT_EQ(t.Text(110, c.row), "not def.");
        }
    }
}

TEST(CalibrationTable, SortByRelativeErrorPutsZeroStandardsLastAndIsAntisymmetric)
{
    // Rows whose standard is about 0 come after every row with a relative
    // error and compare equal among themselves in both directions.
    Table t(2);
    const double x[] = {0, 1, 2, 4}, y[] = {0.3, 1.1, 2.4, 3.9};
    t.e.First().SetEquationParam(EquationParam(2));
    t.e.First().SetStd(x, y, 4, false);
    const double x1[] = {0, 5}, y1[] = {1, 6};
    auto second = t.e.Data()->GetCalibration(1);
    second->SetEquationParam(EquationParam(2));
    second->SetStd(x1, y1, 2, false);
    const XColumn& rel = *t.columns.ColumnById(107);
    const int32_t zeroA = CalibrationReportInterface::MakeRowData(0, 0);
    const int32_t zeroB = CalibrationReportInterface::MakeRowData(1, 0);
    EXPECT_EQ(t.iface->DoCompareCell(rel, zeroA, zeroB), 0);
    EXPECT_EQ(t.iface->DoCompareCell(rel, zeroB, zeroA), 0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(t.iface->DoCompareCell(rel, zeroA, i), 1) << i;
        EXPECT_EQ(t.iface->DoCompareCell(rel, i, zeroA), -1) << i;
    }
    std::vector<int32_t> rows{zeroA, 1, zeroB, 2, 3, CalibrationReportInterface::MakeRowData(1, 1)};
    std::sort(rows.begin(), rows.end(),
              [&](int32_t a, int32_t b) { return t.iface->DoCompareCell(rel, a, b) < 0; });
    EXPECT_TRUE((rows[4] == zeroA || rows[4] == zeroB) && (rows[5] == zeroA || rows[5] == zeroB));
}

TEST(CalibrationTable, RowsOfEveryCalibrationReadTheirOwnCells)
{
    // Two channels: the rows of the second calibration show its own
    // standards, not the first one's.
    Table t(2);
    SetLine(t.e.First(), {1, 2}, 0, 1);
    SetLine(*t.e.Data()->GetCalibration(1), {10, 20, 30}, 0, 2);
    ReportRows rows;
    EXPECT_EQ(t.iface->InitRows(rows), 5);
    EXPECT_EQ(rows[2].GetType(), CalibrationReportInterface::ROW_KIND_STANDARD);
    EXPECT_DOUBLE_EQ(t.Value(104, rows[2].GetData()), 10);
    EXPECT_DOUBLE_EQ(t.Value(103, rows[4].GetData()), 60);
    // The selection survives a rebuild.
    rows[3].SetSelected(true);
    t.iface->LockTmpSelection(rows);
    ReportRows again;
    t.iface->InitRows(again);
    t.iface->FreeTmpSelection();
    EXPECT_TRUE(again[3].IsSelected());
    EXPECT_FALSE(again[1].IsSelected());
    CaliEvaluation none;
    EXPECT_EQ(none.Data()->GetCalibrationInterface()->InitRows(rows), 0) << "no standards";
}

TEST(CalibrationTable, ColumnsAndHeadersFollowTheAxes)
{
    // A foreign list (with a column 101) becomes the eight default columns;
    // headers take the axes' labels and units, "Std." without a label.
    Table t;
    ReportColumns list;
    list.Add(std::make_shared<IntegerColumn>(101, SV::String("Lane"), 0, 0, 4, 0), true);
    t.iface->InitColumns(list);
    ASSERT_EQ(list.GetCount(), 8);
    std::vector<unsigned short> ids;
    for (const auto& c : list)
        ids.push_back(c->Id());
    EXPECT_EQ(ids, (std::vector<unsigned short>{102, 103, 104, 105, 106, 107, 109, 110}));
    EXPECT_EQ(list.ColumnById(104)->GetName().StdString(), "Std. Quantity");
    EXPECT_EQ(list.ColumnById(104)->GetUnitWithoutBrackets().StdString(), "ng");
    EXPECT_EQ(list.ColumnById(103)->GetName().StdString(), "Intensity");
    EXPECT_EQ(list.ColumnById(103)->GetUnitWithoutBrackets().StdString(), "counts");
    EXPECT_EQ(list.ColumnById(107)->GetUnitWithoutBrackets().StdString(), "%");
    EXPECT_FALSE(list.ColumnById(106)->IsVisible()) << "hidden by default";
    t.e.Data()->SetXAxis(SV::String(), SV::String("mg"), 0, 1);
    t.iface->InitHeader(list);
    EXPECT_EQ(list.ColumnById(104)->GetName().StdString(), "Std.");
    EXPECT_EQ(list.ColumnById(105)->GetName().StdString(), "Recalc.");
    t.e.Data()->SetXUnit(SV::String("µg"), 0, 1);
    EXPECT_EQ(t.e.Data()->GetColumns().ColumnById(104)->GetUnitWithoutBrackets().StdString(), "µg")
        << "the data's own columns follow the unit";
}
