// The region calibration: the standards taken from the marked regions (and
// dropped with a deleted region), the background flags and axis names, a
// failed calibration, the standards table, and the calibrated quantities and
// concentrations of synthetic regions against R's lm and predict on the
// same standards, with and without the origin and the weights.
#include "graphtable/core/report_columns.h"
#include "modules/2d-densitometry/tests/region_command_fixture.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <fstream>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace regioncmdtest;

// Regions with given integrals and areas are marked as standards, recalibrated through their
// table, and the calibration's standards, axis names and report rows are compared with expected
// values. Marks live on the regions: a recalibration collects them into the curve, fits it and
// writes calibrated values back, so a changed mark shows in the curve only after the next
// recalibration. The last test sends the same measures to R and compares its inverse predictions
// with the regions' values. Two tests need no table and check the measure function and the report
// columns directly.
class RegionCalibrationTest : public RegionCommandTest
{
};

TEST_F(RegionCalibrationTest, StandardsAreTheMarkedRegionsOfTheMoment)
{
    D2CaliDocData& cali = MakeCalibration();
    auto a = Add(1, 0, 100, 10);
    auto b = Add(2, 0, 200, 10);
    auto c = Add(3, 0, 400, 10);
    a->SetStd(1);
    b->SetStd(2);
    c->SetStd(4);
    RecalibrateRegionTable(table, true, nullptr);
    ASSERT_EQ(cali.GetCalibration(0)->GetStdCount(), 3);
    EXPECT_EQ(cali.GetRowCount(), 3);
    // The three points lie on y = 100x, so the integral 100 reads back as its own standard value
    // 1.
    EXPECT_NEAR(a->GetCalibrated(), 1, 1e-9);

    // The region of a standard deleted: gone from the curve and the table at
    // the next recalibration, and nothing is written into its record.
    b->Select(true);
    EXPECT_EQ(table.list.DeleteSelected(), 1);
    // The test's own shared pointer has to go as well; while it is held, the region outlives its
    // deletion from the table and the next check would still find it alive.
    b.reset();
    // Checked before any recalibration, so the drop from three to two comes from the deletion
    // alone.
    EXPECT_EQ(cali.GetStdRegions().size(), 2u) << "the gone region reads as none at once";
    // Clearing before any recalibration writes into no freed record.
    cali.ClearCalibration();
    EXPECT_FALSE(a->IsStd());
    // Clearing took the standard marks off the surviving regions, so both are marked again before
    // the curve can be rebuilt.
    a->SetStd(1);
    c->SetStd(4);
    RecalibrateRegionTable(table, true, nullptr);
    EXPECT_EQ(cali.GetCalibration(0)->GetStdCount(), 2);
    EXPECT_EQ(cali.GetRowCount(), 2);
    for (int32_t i = 0; i < cali.GetRowCount(); ++i) {
        CellValue number;
        // Column 102 gives the region number as text; a row showing "2" would belong to the
        // deleted region.
        XColumn column(102, 1, SV::String("No"), 3, 0, 4, 0x10);
        cali.GetReportInterface()->GetCellValue(column, cali.RowDataAtIndex(i), number);
        EXPECT_NE(number.GetText().StdString(), "2") << "row " << i;
    }
    cali.ClearCalibration();
    EXPECT_FALSE(a->IsStd());
    EXPECT_FALSE(c->IsStd());

    // No standard left: the calibration has none either, unless imported.
    a->SetStd(1);
    // A single standard is still taken into the calibration and counted, although it cannot
    // determine a line.
    RecalibrateRegionTable(table, true, nullptr);
    EXPECT_EQ(cali.GetCalibration(0)->GetStdCount(), 1);
    a->SetFlag(REGFLAG_STD, false);
    // The flag must be set before the recalibration: with no marked region left, the count would
    // otherwise fall to 0, as it does once the flag is cleared below.
    cali.GetCalibration(0)->AddFlags(CALI_FLAG_IMPORTED);
    RecalibrateRegionTable(table, true, nullptr);
    EXPECT_EQ(cali.GetCalibration(0)->GetStdCount(), 1) << "an imported calibration keeps its own";
    cali.GetCalibration(0)->ClearFlags(CALI_FLAG_IMPORTED);
    RecalibrateRegionTable(table, true, nullptr);
    EXPECT_EQ(cali.GetCalibration(0)->GetStdCount(), 0);
}

TEST_F(RegionCalibrationTest, BackgroundFlagsAndAxisNames)
{
    D2CaliDocData& cali = MakeCalibration("Concentration");
    Calibration& first = *cali.GetCalibration(0);
    auto a = Add(1, 0, 100, 10);
    auto b = Add(2, 1, 300, 10);
    // Only the first region gets a local background, and the second sits in another group, so one
    // standard has a background and the other has none.
    a->AddFlags(REGFLAG_LOCAL_BKG);
    a->SetStd(1);
    b->SetStd(3);
    table.list.UpdateGroups(true);
    ASSERT_TRUE(table.list.HasBkg(a.get()));
    ASSERT_FALSE(table.list.HasBkg(b.get()));
    cali.UpdateStds(table.list);
    EXPECT_TRUE(first.HasAllFlags(CALI_FLAG_BKG_NOT_COMPLETED)) << "mixed";
    EXPECT_FALSE(first.HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED));
    cali.MethodInit(SV::String("cts"), SV::String("mm"));
    // The method name selects concentration, which divides the intensity by the area; the y unit
    // therefore joins both arguments as "cts/mm".
    EXPECT_EQ(cali.GetXName().StdString(), "Conc.");
    EXPECT_EQ(cali.GetYName().StdString(), "Intensity/Area-Bkg");
    EXPECT_EQ(cali.GetYUnit().StdString(), "cts/mm");

    a->SetFlag(REGFLAG_LOCAL_BKG, false);
    // The groups are brought up to date after the flag changes and before the standards are read,
    // the same order as in the first half.
    table.list.UpdateGroups(true);
    cali.UpdateStds(table.list);
    EXPECT_TRUE(first.HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED)) << "no standard has one";
    EXPECT_FALSE(first.HasAllFlags(CALI_FLAG_BKG_NOT_COMPLETED));
    // From here the names are made without a region table, in addition to no standard having a
    // background; the "-Bkg" ending is gone from the y name.
    cali.SetRegionTable(nullptr);
    cali.MethodInit(SV::String("cts"), SV::String("mm"));
    EXPECT_EQ(cali.GetXName().StdString(), "Concentration");
    EXPECT_EQ(cali.GetYName().StdString(), "Integral/Area");

    // The method name is compared exactly.
    StdParam p = first.GetStdParam();
    // Only the case of the first letter differs, yet the method no longer counts as concentration:
    // the type falls back to the integral, the x axis to "Quantity" and the y unit to plain "cts".
    p.SetMethodName(SV::String("concentration"));
    first.SetStdParam(p);
    EXPECT_EQ(cali.GetRegCaliType(), REGCALI_INTEGRAL);
    cali.MethodInit(SV::String("cts"), SV::String("mm"));
    EXPECT_EQ(cali.GetXName().StdString(), "Quantity");
    EXPECT_EQ(cali.GetYUnit().StdString(), "cts");
}

TEST_F(RegionCalibrationTest, AFailedCalibrationLeavesNoCalibratedValue)
{
    MakeCalibration();
    auto a = Add(1, 0, 100, 10);
    auto b = Add(2, 0, 200, 10);
    a->SetStd(1);
    b->SetStd(2);
    // This first fit has to succeed, so that there are calibrated values which the failed one must
    // remove.
    RecalibrateRegionTable(table, true, nullptr);
    ASSERT_TRUE(a->IsCalibrated());
    b->SetFlag(REGFLAG_STD, false); // one standard cannot carry a line
    RecalibrateRegionTable(table, true, nullptr);
    EXPECT_FALSE(a->IsCalibrated());
    EXPECT_FALSE(b->IsCalibrated());
    // The sum row of the group loses its calibrated value too, not just the regions.
    EXPECT_FALSE(table.list.GetGroups().GetGroup(int16_t(0))->GetSumRow().IsCalibrated());
    EXPECT_TRUE(a->IsStd()) << "the standards stay";
}

TEST_F(RegionCalibrationTest, AnEmptyStandardMeasuresZero)
{
    // An integral of 50 over an area of 0: the measure is defined as 0 in both modes, which avoids
    // a division by zero.
    Measured empty(1, 0, 50, 0);
    EXPECT_EQ(D2CaliDocData::StdMeasure(empty, REGCALI_AREA, 0.5), 0);
    EXPECT_EQ(D2CaliDocData::StdMeasure(empty, REGCALI_INTEGRAL, 0.5), 0);
    Measured full(2, 0, 50, 10);
    // The mean intensity is 50 / 10 = 5 and a pixel of size 0.5 covers 0.25, so the measure is 20.
    EXPECT_DOUBLE_EQ(D2CaliDocData::StdMeasure(full, REGCALI_AREA, 0.5), 5 / 0.25);
}

TEST(RegionStdColumns, StampColumnsOnlyInTheirStudies)
{
    for (unsigned short study : {5100, 5110, 5200, 5210}) {
        ReportColumns columns;
        D2CalibrationReportInterface::InitRegionStdColumns(columns, study);
        const bool stamped = study != 5100;
        for (unsigned short id : {29, 30, 31, 32})
            EXPECT_EQ(columns.ColumnById(id) != nullptr, stamped) << study << " column " << id;
        ASSERT_TRUE(columns.ColumnById(103));
        // The four stamp columns come before the standard value and move it from index 2 to 6.
        EXPECT_EQ(columns.ColumnById(103)->GetIndex(), stamped ? 6 : 2) << study;
        EXPECT_EQ(columns.ColumnById(104)->GetName().StdString(),
                  study >= 5200 ? "Std. Activity" : "Std. Quantity");
        EXPECT_EQ(columns.ColumnById(108), nullptr);
        // Column 110 stays six places after column 103 in each study: index 8 without stamps, 12
        // with them.
        EXPECT_EQ(columns.ColumnById(110)->GetIndex(), (stamped ? 6 : 2) + 6);
    }
}

// R's fit of measure on standard (weights 1/x, through the origin, when
// asked) and the inverse predictions of every region's measure, from the
// regions' integrals, areas, backgrounds and the pixel size: quantities
// and concentrations, each without and with origin and weights.
const char* kRScript = R"(
a <- commandArgs(trailingOnly = TRUE)
num <- function(s) as.numeric(strsplit(s, ",")[[1]])
integral <- num(a[1]); area <- num(a[2]); bkg <- num(a[3]); std <- num(a[4])
px <- as.numeric(a[5])
for (conc in c(FALSE, TRUE)) for (origin in c(FALSE, TRUE)) for (weighted in c(FALSE, TRUE)) {
  m <- if (conc) ifelse(area == 0, 0, (integral / area - bkg) / px^2) else
       ifelse(area == 0, 0, integral - bkg * area)
  s <- std > 0
  d <- data.frame(x = std[s], y = m[s])
  w <- if (weighted) 1 / d$x else rep(1, nrow(d))
  fit <- if (origin) lm(y ~ x + 0, data = d, weights = w) else lm(y ~ x, data = d, weights = w)
  cf <- coef(fit)
  b0 <- if (origin) 0 else cf[[1]]
  b1 <- if (origin) cf[[1]] else cf[[2]]
  stopifnot(abs(predict(fit, data.frame(x = 1)) - (b0 + b1)) < 1e-9 * abs(b0 + b1) + 1e-12)
  cat(sprintf("%.17g", (m - b0) / b1), sep = "\n")
}
)";

TEST_F(RegionCalibrationTest, QuantitiesAndConcentrationsAgreeWithR)
{
    const std::string rscript = VexaTest::FindProgram("Rscript");
    if (rscript.empty()) GTEST_SKIP() << "Rscript is not installed";
    VexaTest::TempFolder dir("rcal");
    // This must equal the pixel size passed to R as its last argument, since concentrations are
    // divided by its square.
    table.list.SetDistanceFactor(0.5);
    // Five standards, three unknowns and a background region of group 0.
    const double integrals[9] = {1210, 2390, 4870, 9500, 19400, 3300, 800, 15000, 900};
    const double areas[9] = {10, 11, 12, 10, 13, 9, 10, 14, 30};
    const double stds[9] = {1, 2, 4, 8, 16, 0, 0, 0, 0};
    std::vector<std::shared_ptr<Measured>> regions;
    for (int i = 0; i < 9; ++i) {
        regions.push_back(Add(int16_t(i + 1), 0, integrals[i], areas[i]));
        // A value of 0 means an unknown: it gets no mark here, and the script leaves it out of its
        // fit by the same test, std > 0.
        if (stds[i] > 0) regions.back()->SetStd(stds[i]);
    }
    regions[8]->AddFlags(REGFLAG_BKG);
    D2CaliDocData& cali = MakeCalibration();
    // Filled with nine values per setting, 72 in all, with the weighting changing fastest, then
    // the origin, then the method. The script nests its loops alike, so both sequences can be
    // compared by position.
    std::vector<double> ours;
    for (const char* method : {"Quantity", "Concentration"})
        for (int origin = 0; origin <= 1; ++origin)
            for (int weighted = 0; weighted <= 1; ++weighted) {
                Calibration& first = *cali.GetCalibration(0);
                StdParam p = first.GetStdParam();
                p.SetMethodName(SV::String(method));
                first.SetStdParam(p);
                // The 1/x weight is passed every time, but the fit uses it only when the weighted
                // flag is set, to match the script's unit weights otherwise.
                first.SetEquationParam(EquationParam(
                    2, (origin ? EQUATION_FORCE_ZERO : 0) | (weighted ? EQUATION_WEIGHTED : 0),
                    EQUATION_WEIGHT_1_X));
                RecalibrateRegionTable(table, true, nullptr);
                for (const auto& r : regions)
                    ours.push_back(r->GetCalibrated());
            }
    // With a background of zero the subtraction in both measures would go untested.
    ASSERT_GT(regions[0]->GetBkg(), 0) << "the background region serves group 0";
    std::ostringstream in, ar, bk, st;
    for (int i = 0; i < 9; ++i) {
        const char* sep = i ? "," : "";
        in << sep << std::setprecision(17) << integrals[i];
        ar << sep << std::setprecision(17) << areas[i];
        // The background is taken from the regions after calibration, so R checks the measure and
        // the fit, not how the background itself was found.
        bk << sep << std::setprecision(17) << regions[size_t(i)]->GetBkg();
        st << sep << std::setprecision(17) << stds[i];
    }
    const std::string script = dir.Path() + "/fit.R";
    {
        // The inner scope closes the stream, so the script is completely written before R opens
        // it.
        std::ofstream f(script);
        f << kRScript;
    }
    VexaTest::RunOptions options;
    options.keepErrors = false;
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {rscript, "--vanilla", script, in.str(), ar.str(), bk.str(), st.str(), "0.5"}, options);
    ASSERT_EQ(r.exitCode, 0) << r;
    std::istringstream out(r.output);
    for (size_t i = 0; i < ours.size(); ++i) {
        double expected = 0;
        ASSERT_TRUE(out >> expected) << r;
        // The message recovers the setting from the position: i = 50 is past 36, so a
        // concentration; 50 / 18 = 2 is even, so no origin; 50 / 9 = 5 is odd, so weighted; 50 % 9
        // + 1 gives region 6. The absolute part of the tolerance covers expected values near zero.
        EXPECT_NEAR(ours[i], expected, std::fabs(expected) * 1e-9 + 1e-9)
            << (i < 36 ? "quantity" : "concentration") << " origin " << (i / 18) % 2 << " weighted "
            << (i / 9) % 2 << " region " << i % 9 + 1;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
