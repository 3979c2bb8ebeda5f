// The quantity calibration of the 1D bands: quantities of a gel of known
// bands calibrated linear, through the origin, weighted and by a monotone
// spline agree with numpy and R fitting the same standards; the table's
// recalculated values, differences and relative errors recomputed here;
// background flags and axis names; the announcements; the table mode; the
// table's columns holding the widest values.
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/tests/support/table_fit.h"
#include "modules/1d-evaluation/tests/quant_fixture.h"
#include "data1d/baseline/base_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using d1test::QuantTest;

// The standards of the tests: (lane, band, quantity).
struct Std
{
    // Both indices count from 0, so {1, 2, 5.0} gives the third band of the second lane a quantity
    // of 5.
    LaneIndex lane;
    PeakIndex band;
    double value;
};
// Kept in lane and band order, because TableRowsAndCellsRecomputed compares table row i with entry
// i. The values must stay above 0: the weighted numpy fit divides by them and so do the relative
// errors. Six of the gel's nine bands are listed; the other three serve as unknowns.
const std::vector<Std> kStds{{0, 0, 1.0}, {0, 2, 4.0}, {1, 1, 3.0},
                             {1, 2, 5.0}, {2, 0, 0.75}, {2, 2, 6.0}};

// Seventeen significant digits carry a double through text without loss, so the tolerances of 1e-9
// measure the fits and not the printing. {1, 2.5} becomes "1,2.5", and an empty vector gives an
// empty string.
std::string Join(const std::vector<double>& v)
{
    std::ostringstream out;
    out.precision(17);
    for (size_t i = 0; i < v.size(); ++i)
        out << (i ? "," : "") << v[i];
    return out.str();
}

// Reading stops at the first token that is not a number, so an error message in the output gives a
// short or empty vector. Callers compare the size with what they expect before they index the
// result.
std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    std::istringstream in(text);
    double v = 0;
    while (in >> v)
        out.push_back(v);
    return out;
}

// Rscript on the PATH, or empty.
std::string FindRscript()
{
    // Two fixed places are tried by opening them for reading, and the first that opens is taken.
    for (const char* candidate : {"/usr/bin/Rscript", "/usr/local/bin/Rscript"})
        if (FILE* f = std::fopen(candidate, "r")) {
            std::fclose(f);
            return candidate;
        }
    return {};
}

class QuantCalibration : public QuantTest
{
protected:
    // A failed ASSERT in here leaves this helper and not the test that called it. The two numeric
    // tests therefore assert six standards or six rows of their own before they compare results.
    void SetStandards()
    {
        for (const Std& s : kStds)
            ASSERT_TRUE(SetStd(s.lane, s.band, s.value)) << s.lane << "/" << s.band;
    }
    // Standards and measured values from the bands, and every band's signal.
    void Collect(std::vector<double>& x, std::vector<double>& y, std::vector<double>& all)
    {
        // Clearing first lets a caller pass vectors that were used before. x[i] and y[i] belong to
        // the same entry of kStds.
        x.clear();
        y.clear();
        all.clear();
        for (const Std& s : kStds) {
            x.push_back(s.value);
            y.push_back(BandAt(s.lane, s.band).GetIntegralMinusBkg());
        }
        // Lane by lane, so band b of lane l is at index 3 * l + b. Quantities uses the same order,
        // and the comparisons by index depend on that.
        for (LaneIndex l = 0; l < 3; ++l)
            for (PeakIndex b = 0; b < 3; ++b)
                all.push_back(BandAt(l, b).GetIntegralMinusBkg());
    }
    std::vector<double> Quantities()
    {
        std::vector<double> q;
        for (LaneIndex l = 0; l < 3; ++l)
            for (PeakIndex b = 0; b < 3; ++b) {
                // An uncalibrated band is reported but its quantity is still appended, so the
                // result keeps nine entries and the later ones do not shift.
                EXPECT_TRUE(BandAt(l, b).IsQCalibrated()) << l << "/" << b;
                q.push_back(BandAt(l, b).GetQuantity());
            }
        return q;
    }
    // numpy's least squares of y = a + b x (or b x), weighted by 1 / x,
    // inverted for the signals.
    std::vector<double> NumpyFit(const std::string& kind, const std::vector<double>& x,
                                 const std::vector<double>& y, const std::vector<double>& all)
    {
        // The signal is the dependent variable, so a quantity comes from turning the line round:
        // with a = 2 and b = 3 a signal of 11 gives (11 - 2) / 3 = 3. polyfit multiplies the
        // residuals by w before squaring them, hence the square root to get a weight of 1 / x on
        // the squares. Through the origin the least squares slope is sum(xy) / sum(xx). repr
        // prints enough digits to read the same double back.
        const std::string script = R"(
import sys
import numpy as np
kind = sys.argv[1]
x = np.array([float(v) for v in sys.argv[2].split(',')])
y = np.array([float(v) for v in sys.argv[3].split(',')])
s = np.array([float(v) for v in sys.argv[4].split(',')])
if kind == 'origin':
    b = np.sum(x * y) / np.sum(x * x); a = 0.0
elif kind == 'weighted':
    b, a = np.polyfit(x, y, 1, w=np.sqrt(1.0 / x))
else:
    b, a = np.polyfit(x, y, 1)
print(' '.join(repr(float(v)) for v in (s - a) / b))
)";
        // The order of the arguments is fixed by the script: kind, quantities, signals of the
        // standards, and the signals to convert.
        const auto r = d1test::Python(dir, script, {kind, Join(x), Join(y), Join(all)});
        EXPECT_TRUE(r.Succeeded()) << r.output;
        return Numbers(r.output);
    }
};

TEST_F(QuantCalibration, QuantitiesAgreeWithNumpyAndR)
{
    // The gel has to be open before the standards are set, since OpenGel creates the evaluation,
    // the lanes and the bands that SetStd looks up.
    OpenGel();
    SetStandards();
    std::vector<double> x, y, all;
    Collect(x, y, all);
    ASSERT_EQ(First().GetStdCount(), 6) << "the six band standards";

    struct Case
    {
        // kind picks the branch of the numpy script, while equation and flags set up the program's
        // own calibration. The two sides of a case must describe the same model, or the comparison
        // means nothing.
        const char* kind;
        short equation;
        int32_t flags;
    };
    for (const Case& c : {Case{"linear", 2, 0}, Case{"origin", 2, EQUATION_FORCE_ZERO},
                          Case{"weighted", 2, EQUATION_WEIGHTED}}) {
        // The 1 / x weight is passed in all three cases, but only the last sets EQUATION_WEIGHTED.
        // The first two are compared with unweighted fits, so they also require that the weight is
        // ignored without its flag. SetEquation sends its message before it returns, and the
        // quantities are read after that.
        SetEquation(c.equation, c.flags, EQUATION_WEIGHT_1_X);
        const std::vector<double> want = NumpyFit(c.kind, x, y, all);
        const std::vector<double> got = Quantities();
        ASSERT_EQ(got.size(), want.size()) << c.kind;
        // Relative tolerance with a small absolute part, so that a quantity close to 0 is not
        // required to match exactly. For a quantity of 4 it is about 4e-9.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9 * std::fabs(want[i]) + 1e-12)
                << c.kind << " band " << i;
    }

    // The monotone spline against R's splinefun (Fritsch and Carlson),
    // solved for every signal inside the standards' range.
    const std::string rscript = FindRscript();
    // Placed after the three straight-line cases, so those are compared even on a machine without
    // R.
    if (rscript.empty()) GTEST_SKIP() << "Rscript is not installed";
    SetEquation(9);
    // The standards are sorted by quantity, 0.75 to 6, and their signals move along with them.
    // uniroot looks for the quantity where the curve meets a signal and needs a change of sign
    // between the ends of the range, so a signal outside the standards' signals ends the script
    // with an error. The gel avoids that: the bands without a standard have heights of 6500, 8500
    // and 9000, between 3200 for 0.75 and 22000 for 6.
    const std::string script = R"(
a <- commandArgs(TRUE)
x <- as.numeric(strsplit(a[1], ',')[[1]])
y <- as.numeric(strsplit(a[2], ',')[[1]])
s <- as.numeric(strsplit(a[3], ',')[[1]])
o <- order(x)
f <- splinefun(x[o], y[o], method = 'monoH.FC')
r <- sapply(s, function(v) uniroot(function(q) f(q) - v, range(x), tol = 1e-13)$root)
cat(sprintf('%.17g', r), '\n')
)";
    const std::string file = dir / "spline.R";
    WriteBytes(file, script);
    const auto r = VexaTest::RunProgram({rscript, file, Join(x), Join(y), Join(all)});
    ASSERT_TRUE(r.Succeeded()) << r.output;
    const std::vector<double> want = Numbers(r.output);
    const std::vector<double> got = Quantities();
    ASSERT_EQ(got.size(), want.size()) << r.output;
    // The reference comes from an iterative root search and not from a closed formula, so the
    // tolerance is 1e-7 relative instead of 1e-9.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-7 * std::fabs(want[i])) << "spline band " << i;
    // This check does not depend on R: a curve that interpolates its points must return a
    // standard's quantity for that standard's own signal.
    for (const Std& s : kStds)
        EXPECT_NEAR(BandAt(s.lane, s.band).GetQuantity(), s.value, 1e-9)
            << "the spline passes through its standards";
}

TEST_F(QuantCalibration, TableRowsAndCellsRecomputed)
{
    OpenGel();
    SetStandards();
    SetEquation(2);
    std::vector<double> x, y, all;
    Collect(x, y, all);
    // The standards' own signals are converted here, not those of all nine bands, so z[i] is the
    // recalculated value of standard i.
    const std::vector<double> z = NumpyFit("linear", x, y, y);
    ASSERT_EQ(z.size(), x.size());

    D1CaliDocData* d = Cali();
    ASSERT_EQ(d->GetRowCount(), 6) << "one row per band with a standard";
    ReportInterface* iface = d->GetReportInterface();
    // Finds the column by its id and asks the report interface for the value at that row's data.
    // An unknown id records a failure and yields a default cell, so the test goes on. The row is
    // not checked here; callers keep it below GetRowCount.
    auto cell = [&](unsigned short id, int32_t row) {
        CellValue value;
        const XColumn* column = d->GetColumns().ColumnById(id);
        EXPECT_NE(column, nullptr) << id;
        if (column) iface->GetCellValue(*column, d->GetRowList()[row].GetData(), value);
        return value;
    };
    // Rows in lane and band order.
    for (int32_t row = 0; row < 6; ++row) {
        const MultipleIndex at = RowDataToMultipleIndex(d->GetRowList()[row].GetData());
        EXPECT_EQ(at.lane, kStds[size_t(row)].lane);
        EXPECT_EQ(at.peak, kStds[size_t(row)].band);
        // s is the standard as typed and zr the value that the fitted line gives back for the same
        // band.
        const double s = x[size_t(row)], zr = z[size_t(row)];
        const double tol = 1e-9 * std::fabs(s) + 1e-12;
        EXPECT_NEAR(double(cell(103, row)), y[size_t(row)], 1e-9 * y[size_t(row)]);
        // No tolerance at all: the typed number must reach the cell unchanged.
        EXPECT_NEAR(double(cell(104, row)), s, 0);
        EXPECT_NEAR(double(cell(105, row)), zr, tol);
        // Columns 106 and 107 take the size of the difference, 109 and 110 keep its sign, and 107
        // and 110 are percentages of the standard. With s = 4 and zr = 3.8 they are 0.2, 5, -0.2
        // and -5.
        EXPECT_NEAR(double(cell(106, row)), std::fabs(s - zr), tol);
        EXPECT_NEAR(double(cell(107, row)), std::fabs(s - zr) * 100 / s, 1e-7);
        EXPECT_NEAR(double(cell(109, row)), zr - s, tol);
        EXPECT_NEAR(double(cell(110, row)), (zr - s) * 100 / s, 1e-7);
    }
    // Row 0 is band index 0, and the column counts from 1.
    EXPECT_EQ(cell(2, 0).GetText().StdString(), "1") << "the band number from the band table";

    // A standard of 0 with a difference: "not def."; a negative standard: a
    // negative relative error.
    ASSERT_TRUE(SetStd(0, 1, 0.0));
    // Neither of these two bands had a standard, so the table grows from six rows to eight. The
    // fit changes with them, so z no longer applies and only texts and signs are checked below.
    ASSERT_TRUE(SetStd(2, 1, -2.0));
    ASSERT_EQ(d->GetRowCount(), 8);
    // The new rows are found by lane and band, so the check makes no assumption about where they
    // were inserted.
    for (int32_t row = 0; row < d->GetRowCount(); ++row) {
        const MultipleIndex at = RowDataToMultipleIndex(d->GetRowList()[row].GetData());
        if (at.lane == 0 && at.peak == 1) {
            EXPECT_EQ(cell(107, row).GetText().StdString(), "not def.");
            EXPECT_EQ(cell(110, row).GetText().StdString(), "not def.");
        }
        if (at.lane == 2 && at.peak == 1) {
            // The difference is made positive but the divisor keeps its sign: a difference of 1 at
            // a standard of -2 gives 1 * 100 / -2 = -50.
            EXPECT_LT(double(cell(107, row)), 0);
        }
    }

    // A band without a standard never becomes a row, even when selected.
    BandAt(1, 0).SetSelected(true);
    (void)iface->InitRows(d->GetRowList());
    // Band 0 of lane 1 is neither in kStds nor among the two standards added above. The rows were
    // built again after it was selected, so a selection that counted would show up here.
    for (const ReportRow& r : d->GetRowList()) {
        const MultipleIndex at = RowDataToMultipleIndex(r.GetData());
        EXPECT_FALSE(at.lane == 1 && at.peak == 0);
    }
}

TEST_F(QuantCalibration, ColumnsKeepTheUsersSettings)
{
    OpenGel();
    D1CaliDocData* d = Cali();
    std::vector<unsigned short> ids;
    // The ids are collected in the order of the list, so the comparison covers the order of the
    // columns as well as which ones exist.
    for (const auto& c : d->GetColumns())
        ids.push_back(c->Id());
    EXPECT_EQ(ids, (std::vector<unsigned short>{1, 2, 4, 103, 104, 105, 106, 107, 109, 110}));
    // The lookup by an alias returns the real column, whose own id is 104 and not the 15 that was
    // asked for.
    EXPECT_EQ(d->GetColumns().ColumnById(15)->Id(), 104) << "alias id 15 is the standard";
    EXPECT_EQ(d->GetColumns().ColumnById(16)->Id(), 105);
    XColumn* name = d->GetColumns().ColumnById(4);
    name->SetVisible(true);
    // A second initialisation on a list that is already filled must leave the visibility as it was
    // set. The column is looked up again afterwards, so the check sees what the list holds now.
    d->GetReportInterface()->InitColumns(d->GetColumns());
    EXPECT_TRUE(d->GetColumns().ColumnById(4)->IsVisible()) << "column 1 exists: kept";
}

TEST_F(QuantCalibration, BackgroundFlagsAndAxisNames)
{
    OpenGel();
    SetStandards();
    D1CaliDocData* d = Cali();
    EXPECT_TRUE(First().HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED)) << "no baseline anywhere";
    EXPECT_EQ(d->GetYName().StdString(), "Integral");
    // The column header already mentions the background while the axis name, checked just above,
    // does not; the axis name changes only once a baseline exists.
    EXPECT_EQ(d->GetColumns().ColumnById(103)->GetName().StdString(), "Integral-Bkg")
        << "the column names what it shows";

    const LaneList::LanePtr& lane = LaneAt(1);
    // A flat baseline at level 50 from 0 to 190, made for the lane whose id it is given. The flags
    // are read only after D1MSG_BASELINE has been sent.
    BaseLine base(DPoint(0, 50), DPoint(190, 50), 0, lane->GetId());
    ASSERT_TRUE(List().SetBaseAt(1, &base, 0));
    (void)app.MsgToAll(LaneDoc::XID, D1MSG_BASELINE, 0, data);
    EXPECT_FALSE(First().HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED));
    EXPECT_TRUE(First().HasAllFlags(CALI_FLAG_BKG_NOT_COMPLETED)) << "one lane of three";
    EXPECT_EQ(d->GetYName().StdString(), "Integral-Bkg");
    // Together with lane 1 above, these two complete the three lanes.
    for (LaneIndex l : {0, 2}) {
        BaseLine other(DPoint(0, 50), DPoint(190, 50), 0, LaneAt(l)->GetId());
        ASSERT_TRUE(List().SetBaseAt(l, &other, 0));
    }
    (void)app.MsgToAll(LaneDoc::XID, D1MSG_BASELINE, 0, data);
    EXPECT_FALSE(First().HasAnyFlags(CALI_FLAG_BKG_NOT_COMPLETED)) << "every lane has one";
    // The standards' signals are taken without the background now.
    EXPECT_NEAR(First().GetStdSignal(0),
                BandAt(2, 2).GetIntegral() - BandAt(2, 2).GetBackground(), 1e-9);
}

TEST_F(QuantCalibration, AnnouncementsAndPixelSize)
{
    OpenGel();
    SetStandards();
    // Opening the gel and setting standards may send messages too, so the record is emptied to
    // leave only what message 1003 causes.
    recorder->messages.clear();
    (void)app.MsgToAll(LaneDoc::XID, 1003, 0, data);
    // Asserted and not merely expected, because back() on an empty list is undefined.
    ASSERT_FALSE(recorder->Of(100).empty());
    EXPECT_EQ(recorder->Of(100).back().from, D1CaliDoc::XID) << "a recalculation ends with 100";

    recorder->messages.clear();
    (void)app.MsgToAll(LaneDoc::XID, D1MSG_BANDS_REMOVED, D1REMOVED_QSTD, data);
    ASSERT_FALSE(recorder->Of(101).empty()) << "standards removed: 101";

    // The pixel size changes nothing in quantity mode.
    const std::vector<double> before{BandAt(0, 1).GetQuantity(), BandAt(1, 0).GetQuantity()};
    recorder->messages.clear();
    (void)app.MsgToAll(10, 2, 0, data);
    EXPECT_TRUE(recorder->Of(100).empty()) << "no recalculation in quantity mode";
    // Compared exactly, since a value that nobody recalculates has no rounding to allow for.
    EXPECT_EQ(BandAt(0, 1).GetQuantity(), before[0]);
}

TEST_F(QuantCalibration, TableModeKeepsItsStandardsUntilBandsHaveSome)
{
    OpenGel();
    D1CaliDocData* d = Cali();
    // The three points lie on a line through the origin with 1e5 of signal per unit of quantity.
    const double xs[] = {1, 2, 4}, ys[] = {1e5, 2e5, 4e5};
    ASSERT_EQ(First().SetStd(xs, ys, 3, false), 0);
    // The flag is set before the rows are built and before the bands' message 1003 goes out, so
    // both already meet a calibration marked as imported.
    First().AddFlags(CALI_FLAG_IMPORTED);
    (void)d->GetReportInterface()->InitRows(d->GetRowList());
    (void)app.MsgToAll(LaneDoc::XID, 1003, 0, data);
    // No band carries a standard here, so a calibration collected again from the bands would have
    // 0 and not 3.
    EXPECT_EQ(First().GetStdCount(), 3) << "band changes leave the table alone";
    EXPECT_TRUE(d->IsTableMode());
    EXPECT_EQ(d->GetRowCount(), 3) << "the rows of the standard table";
    EXPECT_TRUE(BandAt(0, 0).IsQCalibrated()) << "the bands calibrated by the table";
    double q = 0;
    // The expected quantity is obtained by putting the band's signal through the calibration
    // directly, so the test needs no fixed number for it.
    ASSERT_EQ(First().Calibrate(BandAt(0, 0).GetIntegralMinusBkg(), q), 0);
    EXPECT_DOUBLE_EQ(BandAt(0, 0).GetQuantity(), q);

    // 101 with a value returns to band mode: the bands' standards (none).
    (void)app.MsgToAll(D1CaliDoc::XID, 101, 1, data);
    EXPECT_FALSE(d->IsTableMode());
    EXPECT_EQ(First().GetStdCount(), 0);
    EXPECT_FALSE(BandAt(0, 0).IsQCalibrated()) << "too few standards: no quantities";
}

TEST_F(QuantCalibration, RegressionWidestValuesFitTheirColumns)
{
    // The calibration's table sizes its columns by their headers as the
    // band table does: standards of 13 digits (6,000,000,000,000 ng and
    // down), the quantities recalculated from them, their differences and
    // errors show every digit; so does the signal of a band whose background
    // exceeds its integral by a whole 16-bit integral.
    OpenGel();
    // Scaling turns the largest standard, 6, into 6000000000000, which has 13 digits.
    for (const Std& s : kStds)
        ASSERT_TRUE(SetStd(s.lane, s.band, s.value * 1e12)) << s.lane << "/" << s.band;
    SetEquation(2);
    D1CaliDocData* d = Cali();
    ASSERT_EQ(d->GetRowCount(), 6);
    // Marking a standard measures the band anew.
    ASSERT_TRUE(SetStd(0, 1, 1e12));
    // An integral of 0 less this background gives a signal of -6553500000000: 13 digits and a
    // minus sign. Both are set after SetStd, which would otherwise replace them.
    BandAt(0, 1).SetIntegral(0);
    BandAt(0, 1).SetBackground(6553500000000.0);
    (void)d->GetReportInterface()->InitRows(d->GetRowList());
    ASSERT_EQ(d->GetRowCount(), 7);
    TableDrawWindow window(nullptr, d);
    // The widths are set with the same window that CutCells measures in afterwards.
    d->RecalcColumnsWidth(&window, true);
    const XColumn* standard = d->GetColumns().ColumnById(104);
    ASSERT_NE(standard, nullptr);
    CellValue largest;
    // Row 6 and not 5: the standard added to band 1 of lane 0 comes in near the top and moves the
    // later rows down by one. The check makes sure that the widest standard really is in the table
    // being measured.
    d->GetReportInterface()->GetCellValue(*standard, d->GetRowList()[6].GetData(), largest);
    EXPECT_EQ(double(largest), 6e12) << "the last row, lane 3's band 3";
    const std::vector<std::string> cut =
        tablefit::CutCells(*d, window, static_cast<XReport&>(*d).GetCharWidth());
    // One failure for each cut cell, so a single run names them all.
    for (const std::string& c : cut)
        ADD_FAILURE() << c;
}

} // namespace VEXA_UNITY_ID
} // namespace
