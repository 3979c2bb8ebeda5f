// Band values as table cells, the one-line description of a band, and the
// exchange of intensities, quantities and run lengths with a calibration.
#include "data1d/profile/d1_units.h"
#include "data1d/tests/data1d_test_util.h"

#include "calcurves/cali_value_info.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using d1test::StraightLane;

// A column of doubles for one value id; the factor is what the cell's number gets multiplied by.
XColumn Column(unsigned short id, double factor = 1.0)
{
    XColumn c(id, CellValue::TYPE_DOUBLE, SV::String("c"), 3, 0, 10, 0);
    c.SetFactor(factor);
    return c;
}

// A profile of 100 samples of 10 with two bands on it.
struct Bands
{
    // The lane runs from (10, 0) to (10, 99), which makes 100 samples.
    StraightLane lane{{10, 0}, {10, 99}};
    Bands()
    {
        lane.Fill(std::vector<double>(100, 10.0));
        // Both ends belong to a band: 10-19 is 10 samples with integral 100, and 50-89 is 40
        // samples with integral 400. That leaves 50 samples, or 500, outside the bands. The
        // expected numbers in the tests below come from these sums.
        P().AddPeak(Peak(10, 19, 15), ADD_OVERLAP);
        P().AddPeak(Peak(50, 89, 70), ADD_OVERLAP);
    }
    ImgProfile& P() { return lane.P(); }
    const Peak& B(PeakIndex i) { return P().GetPeakList().GetPeakAt(i); }
    // Asks the profile for one cell as a table would; band may be a real band, a pseudo band or
    // null.
    CellValue Cell(unsigned short id, const Peak* band, double factor = 1.0)
    {
        const XColumn c = Column(id, factor);
        CellValue cell;
        P().GetCellValue(&c, band, cell);
        return cell;
    }
    std::string Text(unsigned short id, const Peak* band)
    {
        return Cell(id, band).GetText().GetStr();
    }
};

// Checks which columns have a value for a real band, for the sum band, for the header and for no
// band, and where factor and resolution enter.
TEST(BandValues, CellsOfBandsAndPseudoBands)
{
    Bands b;
    ImgProfile& p = b.P();
    EXPECT_EQ(long(b.Cell(2, &b.B(1))), 2) << "band number: index + 1";
    EXPECT_EQ(b.Text(2, p.PeakAt(PEAK_SUM)), "Sum");
    EXPECT_EQ(b.Text(2, p.PeakAt(PEAK_TOTAL)), "Ttl");
    EXPECT_EQ(b.Text(2, p.PeakAt(PEAK_REMAINDER)), "Rem");
    // 40 samples of 10.
    EXPECT_DOUBLE_EQ(double(b.Cell(11, &b.B(1))), 400.0);
    EXPECT_DOUBLE_EQ(double(b.Cell(11, &b.B(1), 0.5)), 200.0) << "the column's factor";
    // 89 - 50 + 1 = 40 samples at the default resolution.
    EXPECT_DOUBLE_EQ(double(b.Cell(10, &b.B(1))), 40.0);
    p.SetResolution(0.1);
    // 40 x 2.0 x 0.1 = 8.
    EXPECT_DOUBLE_EQ(double(b.Cell(10, &b.B(1), 2.0)), 8.0) << "width x factor x resolution";
    // The band's start scaled by the resolution: 50 x 0.1 = 5.
    EXPECT_DOUBLE_EQ(double(b.Cell(23, &b.B(1))), 5.0);
    const double pos = b.B(0).GetPeakPosition(PEAK_POS_MAXIMUM);
    // GetPeakPosition answers in samples, so the test applies the resolution itself to compare
    // with the cell.
    EXPECT_DOUBLE_EQ(double(b.Cell(7, &b.B(0))), pos * 0.1);
    EXPECT_DOUBLE_EQ(double(b.Cell(6, &b.B(0))), pos * 0.1) << "absolute = relative on this lane";
    // Back to 1, so that the checks below see unscaled numbers.
    p.SetResolution(1.0);
    EXPECT_DOUBLE_EQ(double(b.Cell(9, &b.B(0))), 10.0) << "height over no baseline";
    EXPECT_DOUBLE_EQ(double(b.Cell(28, &b.B(1))), 10.0);
    EXPECT_EQ(b.Text(31, &b.B(0)), "");

    // The sum band: integral and background, no positions, width or height.
    const Peak* sum = p.PeakAt(PEAK_SUM);
    // 100 + 400 from the two bands.
    EXPECT_DOUBLE_EQ(double(b.Cell(11, sum)), 500.0);
    EXPECT_TRUE(b.Cell(13, sum).HasValue());
    // Position and height columns show dashes for the sum band, while the columns in the next loop
    // are only checked for having no value.
    for (unsigned short id : {6, 7, 9})
        EXPECT_EQ(b.Text(id, sum), "--") << id;
    for (unsigned short id : {10, 23, 24, 25, 26, 27, 28})
        EXPECT_FALSE(b.Cell(id, sum).HasValue()) << id;
    EXPECT_EQ(b.Text(2, nullptr), "--") << "no band";
    // The header pseudo band yields a cell that carries an attribute but no number.
    CellValue header = b.Cell(11, p.PeakAt(PEAK_HEADER));
    EXPECT_TRUE(header.HasAttribute(512));
    EXPECT_FALSE(header.HasValue());
}

// Follows one band through its states: a standard alone, a calibrated quantity, a failed
// calibration and a standard of 0. Dashes mean there is nothing to show yet, "not def." that a
// result could not be formed.
TEST(BandValues, StandardsAndCalibratedQuantities)
{
    Bands b;
    ImgProfile& p = b.P();
    // A reference to the profile's own band, so each value set on it shows in the next cell read.
    Peak& band = p.GetPeakList().size() ? *p.PeakAt(0) : *p.PeakAt(PEAK_TOTAL);
    band.SetQStd(50);
    EXPECT_DOUBLE_EQ(double(b.Cell(15, &band)), 50.0);
    for (unsigned short id : {16, 19, 20})
        EXPECT_EQ(b.Text(id, &band), "--") << "standard without quantity: " << id;
    // The fields are result 40, measured value 100 and state 1.
    band.SetQuantity(CaliValueInfo{40, 100, 1});
    EXPECT_DOUBLE_EQ(double(b.Cell(16, &band)), 40.0);
    EXPECT_TRUE(b.Cell(16, &band).HasAttribute(4)) << "the calibration's mark";
    // The deviation from the standard: 50 - 40 = 10, and in the next check 10 of 50, or 20
    // percent.
    EXPECT_DOUBLE_EQ(double(b.Cell(19, &band)), 10.0);
    EXPECT_DOUBLE_EQ(double(b.Cell(20, &band)), 20.0);
    band.SetQuantity(CaliValueInfo{0, 100, CALI_STATE_NO_SOLUTION});
    for (unsigned short id : {16, 19, 20})
        EXPECT_EQ(b.Text(id, &band), "not def.") << "failed: " << id;
    band.SetQStd(0);
    band.SetQuantity(CaliValueInfo{3, 100, 0});
    // A deviation in percent would have to be divided by the standard, here 0.
    EXPECT_EQ(b.Text(20, &band), "not def.") << "a standard of 0";
    EXPECT_EQ(b.Text(17, &band), "--");
    EXPECT_EQ(b.Text(18, &band), "--");
}

TEST(BandValues, PercentColumnsAgainstTheReference)
{
    Bands b;
    ImgProfile& p = b.P();
    for (unsigned short id : {0x400A, 0x400B, 0x400D, 0x400E})
        EXPECT_FALSE(b.Cell(id, &b.B(0)).HasValue()) << "no reference: " << id;
    EXPECT_EQ(b.Text(0x400F, &b.B(0)), "--");
    EXPECT_EQ(b.Text(0x4010, &b.B(0)), "--");
    // Band 1 becomes the reference, so its 400 and its 40 samples count as 100 percent.
    ASSERT_TRUE(p.SetPercentReference(1, PEAK_SUM));
    EXPECT_DOUBLE_EQ(double(b.Cell(0x400B, &b.B(0))), 25.0) << "100 of 400";
    EXPECT_DOUBLE_EQ(double(b.Cell(0x400A, &b.B(0))), 25.0) << "10 of 40 samples";
    EXPECT_DOUBLE_EQ(double(b.Cell(0x400E, &b.B(0))), 25.0);
    // Both backgrounds are 0 here, and a percentage of 0 has no value.
    EXPECT_FALSE(b.Cell(0x400D, &b.B(0)).HasValue()) << "reference background 0";
    // Only band 0 is calibrated at first, to show that the reference needs a quantity as well.
    // Once band 1 has 20, the cell gives 5 of 20, or 25 percent.
    p.PeakAt(0)->SetQuantity(CaliValueInfo{5, 1, 0});
    EXPECT_EQ(b.Text(0x4010, &b.B(0)), "not def.") << "reference not calibrated";
    p.PeakAt(1)->SetQuantity(CaliValueInfo{20, 1, 0});
    EXPECT_DOUBLE_EQ(double(b.Cell(0x4010, &b.B(0))), 25.0);
    // 1 of 4 is again 25 percent, this time between the standards.
    p.PeakAt(0)->SetQStd(1);
    p.PeakAt(1)->SetQStd(4);
    EXPECT_DOUBLE_EQ(double(b.Cell(0x400F, &b.B(0))), 25.0);
}

TEST(BandValues, DescriptionOfABand)
{
    Bands b;
    D1Units units;
    units.intensity = SV::String("cpm");
    units.quantity = SV::String("ng");
    units.runlength = SV::String("mm");
    const std::string plain = b.P().GetPeakDescription(b.B(0), units).GetStr();
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(plain.rfind("'Peak (10-19) ", 0), 0u) << plain;
    EXPECT_NE(plain.find(" in profile -1 ("), std::string::npos) << plain;
    // The expected ending is exactly 10 characters long; another unit or value needs another count
    // here.
    EXPECT_EQ(plain.substr(plain.size() - 10), "(100 cpm)'") << plain;

    b.lane.SetName(SV::String("L1"));
    b.lane.SetNumber(3);
    // A copy, so the name, flag and standards do not reach the profile's list: the description is
    // built from the band handed in.
    Peak bkg = b.B(1);
    // The flag changes the leading word to "Bkg-region" and also adds "Bkg" at the end of the
    // values.
    bkg.AddFlags(PEAK_FLAG_BKG);
    bkg.SetName(SV::String("A"));
    bkg.SetQStd(2.5);
    bkg.SetRunlength(7);
    const std::string full = b.P().GetPeakDescription(bkg, units).GetStr();
    EXPECT_EQ(full.rfind("'Bkg-region (50-89) ", 0), 0u) << full;
    EXPECT_NE(full.find(" in profile 3 'L1' (A 400 cpm quantity std.  2.5 ng "
                        "recalc. runlength 7 mm  Bkg)'"),
              std::string::npos)
        << full;
}

TEST(BandValues, IntensitiesAndQuantitiesThroughTheCalibration)
{
    Bands b;
    ImgProfile& p = b.P();
    // Three pseudo bands and two real ones, in the order total, sum, remainder, band 0, band 1.
    // Arrays passed in or out must have room for all five.
    ASSERT_EQ(p.GetIntensityCount(), 5);
    std::vector<CaliValueInfo> info(5);
    ASSERT_EQ(p.GetIntensities(info.data()), 5);
    EXPECT_DOUBLE_EQ(info[0].measured, 1000.0) << "total";
    EXPECT_DOUBLE_EQ(info[1].measured, 500.0) << "sum";
    EXPECT_DOUBLE_EQ(info[2].measured, 500.0) << "remainder";
    EXPECT_DOUBLE_EQ(info[4].measured, 400.0);
    EXPECT_EQ(info[3].state, 2) << "no background";
    ASSERT_EQ(p.GetDensities(info.data()), 5);
    // 400 over 40 samples.
    EXPECT_DOUBLE_EQ(info[4].measured, 10.0) << "per sample";
    p.SetWorkMode(WORKMODE_ABSOLUT);
    p.GetDensities(info.data());
    // The 10 per sample is further divided by the 5 pixels across the lane.
    EXPECT_DOUBLE_EQ(info[4].measured, 2.0) << "1 / (2w + 1) with w = 2";

    // The calibration's results: the sum adds the bands, the total the sum
    // and the remainder.
    std::vector<CaliValueInfo> result = {{0, 0, 0}, {0, 0, 0}, {7, 0, 0}, {1, 0, 1}, {2, 0, 0}};
    ASSERT_EQ(p.SetQuantities(result.data()), 5);
    EXPECT_DOUBLE_EQ(p.PeakAt(PEAK_SUM)->GetQuantity(), 3.0);
    EXPECT_TRUE(p.PeakAt(PEAK_SUM)->HasSomeFlags(PEAK_FLAG_QMARKED));
    EXPECT_DOUBLE_EQ(p.PeakAt(PEAK_TOTAL)->GetQuantity(), 10.0);
    EXPECT_TRUE(p.PeakAt(PEAK_TOTAL)->HasSomeFlags(PEAK_FLAG_QMARKED));

    // One failed band: it carries 0x8, the sum and the total lose their quantity.
    result[4].state = CALI_STATE_NO_CURVE;
    p.SetQuantities(result.data());
    EXPECT_TRUE(b.B(1).HasSomeFlags(PEAK_FLAG_QINVALID));
    EXPECT_FALSE(p.PeakAt(PEAK_SUM)->IsQCalibrated());
    EXPECT_FALSE(p.PeakAt(PEAK_TOTAL)->IsQCalibrated());
}

TEST(BandValues, RunLengthsAndStandards)
{
    Bands b;
    ImgProfile& p = b.P();
    // Run lengths are exchanged for the real bands only, so two entries are enough here, against
    // five for intensities.
    std::vector<CaliValueInfo> info(2);
    ASSERT_EQ(p.GetPositions(info.data()), 2);
    EXPECT_DOUBLE_EQ(info[1].measured, b.B(1).GetPeakPosition(PEAK_POS_MAXIMUM));
    EXPECT_DOUBLE_EQ(info[1].result, 0.0);
    info[0] = {3.5, 0, 0};
    // State 1 marks the sum band too, but a run length is not summed up: the sum stays without
    // one.
    info[1] = {6.5, 0, 1};
    ASSERT_EQ(p.SetRunlengthes(info.data()), 2);
    EXPECT_DOUBLE_EQ(b.B(1).GetRunlength(), 6.5);
    EXPECT_TRUE(p.PeakAt(PEAK_SUM)->HasSomeFlags(PEAK_FLAG_RMARKED));
    EXPECT_FALSE(p.PeakAt(PEAK_SUM)->IsRCalibrated());

    // Each kind of standard sits on a different band, so every getter below must skip the other
    // band and return 1.
    p.PeakAt(1)->SetQStd(9);
    p.PeakAt(0)->SetRStd(1.5);
    double stds[2], values[2];
    long handles[2];
    ASSERT_EQ(p.GetQStds(stds, values, handles, 4), 1);
    EXPECT_EQ(stds[0], 9.0);
    EXPECT_EQ(values[0], 400.0);
    // The 4 passed in goes into the upper 16 bits and the band's index 1 into the lower: 262144 +
    // 1 = 262145.
    EXPECT_EQ(handles[0], (4L << 16) | 1);
    ASSERT_EQ(p.GetCStds(stds, values, handles, 4), 1);
    // Here the measured value is per sample, 400 / 40, where GetQStds gave the integral.
    EXPECT_EQ(values[0], 10.0);
    ASSERT_EQ(p.GetRStds(stds, values), 1);
    EXPECT_EQ(stds[0], 1.5);
    const double pos = b.B(0).GetPeakPosition(PEAK_POS_MAXIMUM);
    EXPECT_EQ(values[0], pos);
    // The standard is x and the measured value y.
    EXPECT_EQ(p.GetQStdPoint(1), DPoint(9, 400));
    EXPECT_EQ(p.GetRStdPoint(0), DPoint(1.5, pos));
    // An index outside the two bands, below or above, answers (0, 0).
    EXPECT_EQ(p.GetQStdPoint(-1), DPoint(0, 0));
    EXPECT_EQ(p.GetQStdPoint(5), DPoint(0, 0));
}

} // namespace VEXA_UNITY_ID
} // namespace
