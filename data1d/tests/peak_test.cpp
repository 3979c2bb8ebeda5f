// Bands: shared data copied on write, the values built from the samples
// (integral, background, height, maximum, centroid, spread), positions,
// calibration values, type texts and the stored record.
#include "data1d/peak/peak.h"
#include "data1d/tests/data1d_test_util.h"

#include "calcurves/cali_value_info.h"
#include "overlay/lanes/line_lane_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

Peak Built(int32_t s, int32_t e, const std::vector<double>& v, const std::vector<double>* base,
           int32_t flags = 0)
{
    Peak p(s, e, s);
    p.SetFlags(flags);
    p.BuildPeak(PEAK_POS_MAXIMUM, v.data(), base ? base->data() : nullptr, unsigned(v.size()));
    return p;
}

TEST(Peak, EmptyAndMadeBandsHaveTheirDefaults)
{
    // An empty band has no position and unset calibration values; a band
    // from start, end and maximum takes the maximum as centroid and position.
    Peak empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetStart(), -1);
    EXPECT_EQ(empty.GetPos(), -1.0);
    EXPECT_EQ(empty.GetData()->qStd, INF);
    EXPECT_EQ(empty.GetData()->variance, INF);
    EXPECT_EQ(empty.GetQStd(), 0.0) << "unset standards read 0 while their flag is clear";
    Peak p(3, 9, 5);
    EXPECT_EQ(p.GetFlags(), 0);
    EXPECT_EQ(p.GetEPos(), 5.0);
    EXPECT_EQ(p.GetPos(), 5.0);
    EXPECT_EQ(p.GetWidth(), 7.0);
    EXPECT_EQ(p.GetData()->runlength, INF);
}

TEST(Peak, CopiesShareUntilOneChanges)
{
    // Changing one copy leaves the other; reading keeps the data shared.
    Peak a(1, 4, 2);
    Peak b(a);
    EXPECT_EQ(a.GetData(), b.GetData());
    (void)b.GetIntegral();
    EXPECT_EQ(a.GetData(), b.GetData());
    b.SetName("copy");
    b.Offset(10);
    EXPECT_NE(a.GetData(), b.GetData());
    EXPECT_EQ(a.GetStart(), 1);
    EXPECT_EQ(a.GetName().Len(), 0);
    EXPECT_EQ(b.GetStart(), 11);
    EXPECT_TRUE(a != b) << "bands compare by start and end";
    Peak c(1, 4, 3);
    c.SetIntegral(99);
    EXPECT_TRUE(a == c) << "only start and end take part";
}

TEST(Peak, ValuesOfABandOverABaseline)
{
    // Integral, background, net centroid, height and SD (m - 1) against a
    // computation by hand.
    const std::vector<double> v = {0, 2, 6, 10, 6, 2, 0};
    const std::vector<double> b = {1, 1, 1, 1, 1, 1, 1};
    Peak p = Built(1, 5, v, &b);
    EXPECT_DOUBLE_EQ(p.GetIntegral(), 26);
    EXPECT_DOUBLE_EQ(p.GetBackground(), 5);
    EXPECT_DOUBLE_EQ(p.GetIntegralMinusBkg(), 21);
    EXPECT_DOUBLE_EQ(p.GetHeight(), 9);
    EXPECT_EQ(p.GetMaxPos(), 3);
    EXPECT_DOUBLE_EQ(p.GetEPos(), 3.0) << "a symmetric band centres on its middle";
    // Net values 1, 5, 9, 5, 1: mean 4.2, SD with divisor m - 1.
    const double d[] = {1, 5, 9, 5, 1};
    double ss = 0;
    for (double x : d)
        ss += (x - 4.2) * (x - 4.2);
    EXPECT_DOUBLE_EQ(p.GetVariance(), std::sqrt(ss / 4));
    EXPECT_EQ(p.GetId(), -1);
}

TEST(Peak, ValuesInTheCornerCases)
{
    // One sample, flat bands, equal maxima, a baseline above the samples and
    // a background band.
    struct Case
    {
        const char* what;
        std::vector<double> v;
        std::vector<double> base; // empty: none
        int32_t s, e, flags;
        int32_t maxPos;
        double ePos, height, variance, background;
    };
    const Case cases[] = {
        {"one positive sample", {0, 4, 0}, {}, 1, 1, 0, 1, 1.0, 4, 0, 0},
        {"one zero sample", {5, 0, 5}, {}, 1, 1, 0, 1, 1.0, 0, 0, 0},
        {"flat band: middle of the whole band", {3, 3, 3, 3, 3, 3}, {}, 0, 5, 0, 2, 2.5, 3, 0, 0},
        {"equal maxima: the first plateau wins", {1, 5, 5, 2, 5, 1}, {}, 0, 5, 0, 1, -1, 5, -1, 0},
        {"baseline above: centroid falls back, height 0",
         {1, 2, 1},
         {3, 3, 3},
         0,
         2,
         0,
         1,
         1.0,
         0,
         -1,
         9},
        {"background band: net of nothing",
         {1, 2, 1},
         {1, 1, 1},
         0,
         2,
         PEAK_FLAG_BKG,
         1,
         1.0,
         2,
         -1,
         4},
    };
    for (const Case& c : cases) {
        Peak p = Built(c.s, c.e, c.v, c.base.empty() ? nullptr : &c.base, c.flags);
        EXPECT_EQ(p.GetMaxPos(), c.maxPos) << c.what;
        if (c.ePos >= 0) {
            EXPECT_DOUBLE_EQ(p.GetEPos(), c.ePos) << c.what;
        }
        EXPECT_DOUBLE_EQ(p.GetHeight(), c.height) << c.what;
        if (c.variance >= 0) {
            EXPECT_DOUBLE_EQ(p.GetVariance(), c.variance) << c.what;
        }
        EXPECT_DOUBLE_EQ(p.GetBackground(), c.background) << c.what;
    }
    Peak bkg = Built(0, 2, {1, 2, 1}, nullptr, PEAK_FLAG_BKG);
    EXPECT_DOUBLE_EQ(bkg.GetIntegralMinusBkg(), 0) << "a background band is all background";
}

TEST(Peak, BuildingBoundsTheBandIntoTheSamples)
{
    // A band reaching past the samples is clamped before it is measured;
    // reading never goes beyond the vector (ASan watches).
    std::vector<double> v = {1, 2, 3};
    Peak p(-4, 10, 7);
    p.BuildPeak(PEAK_POS_MAXIMUM, v.data(), nullptr, unsigned(v.size()));
    EXPECT_EQ(p.GetStart(), 0);
    EXPECT_EQ(p.GetEnd(), 2);
    EXPECT_DOUBLE_EQ(p.GetIntegral(), 6);
    EXPECT_EQ(p.GetPos(), 2.0) << "position mode 0 takes the maximum";
    Peak reversed(2, 0, 1);
    reversed.BuildPeak(PEAK_POS_CENTROID, v.data(), nullptr, unsigned(v.size()));
    EXPECT_EQ(reversed.GetIntegral(), 0) << "a reversed band measures nothing";
    Peak none(0, 2, 1);
    none.BuildPeak(PEAK_POS_MAXIMUM, v.data(), nullptr, 0);
    EXPECT_EQ(none.GetEnd(), 2) << "no samples: nothing to build";
}

TEST(Peak, KnownAreasOfGaussBandsOverASlopedBackground)
{
    // Gauss bands of known area over a sloped line: the net integral of each
    // band over the line is its area within 0.1 %, the centroid its centre.
    const int n = 2000;
    struct G
    {
        double area, centre, sd;
    } bands[] = {{1500, 300, 12}, {400, 800, 6}, {9000, 1350, 30}};
    std::vector<double> v(n), base(n);
    for (int i = 0; i < n; ++i) {
        base[i] = 20 + 0.01 * i;
        v[i] = base[i];
        for (const G& g : bands)
            v[i] += g.area / (g.sd * std::sqrt(2 * M_PI)) *
                    std::exp(-0.5 * (i - g.centre) * (i - g.centre) / (g.sd * g.sd));
    }
    for (const G& g : bands) {
        Peak p(int32_t(g.centre - 6 * g.sd), int32_t(g.centre + 6 * g.sd), int32_t(g.centre));
        p.BuildPeak(PEAK_POS_CENTROID, v.data(), base.data(), n);
        EXPECT_NEAR(p.GetIntegralMinusBkg(), g.area, g.area * 1e-3) << "band at " << g.centre;
        EXPECT_NEAR(p.GetPos(), g.centre, 1e-6) << "centroid position";
        EXPECT_EQ(p.GetMaxPos(), int32_t(g.centre));
        EXPECT_NEAR(p.GetHeight(), g.area / (g.sd * std::sqrt(2 * M_PI)), 1e-9);
    }
}

TEST(Peak, PositionsInEveryMode)
{
    // Each position mode gives its field; an unknown mode -1 (false).
    Peak p(2, 9, 5);
    p.SetEPos(5.75);
    p.SetPos(6.5);
    const double want[] = {5, 5.75, 2, 9, 6.5};
    for (short m = 0; m < 5; ++m)
        EXPECT_EQ(p.GetPeakPosition(m), want[m]) << "mode " << m;
    double out = 0;
    EXPECT_FALSE(Peak::GetPeakPosition(&out, &p, 7));
    EXPECT_EQ(p.GetPeakPosition(7), -1.0);
    p.SetPeakPositionMode(PEAK_POS_CENTROID);
    EXPECT_EQ(p.GetPos(), 5.75);
    p.SetPeakPositionMode(PEAK_POS_END);
    EXPECT_EQ(p.GetPos(), 5.0) << "any other mode takes the maximum";
    p.AddFlags(PEAK_FLAG_POSFIXED);
    p.SetPeakPositionMode(PEAK_POS_CENTROID);
    EXPECT_EQ(p.GetPos(), 5.0) << "a fixed position stays";
}

TEST(Peak, ReverseOffsetMoveAndBound)
{
    // Mirroring, shifting and clamping carry every position field along.
    Peak p(2, 6, 4);
    p.SetEPos(4.5);
    p.Reverse(20);
    EXPECT_EQ(p.GetStart(), 14);
    EXPECT_EQ(p.GetEnd(), 18);
    EXPECT_EQ(p.GetMaxPos(), 16);
    EXPECT_EQ(p.GetEPos(), 15.5);
    EXPECT_EQ(p.GetPos(), 16.0);
    p.Offset(-10);
    EXPECT_EQ(p.GetStart(), 4);
    EXPECT_EQ(p.GetEPos(), 5.5);
    p.MoveTo(10);
    EXPECT_EQ(p.GetMaxPos(), 10);
    EXPECT_EQ(p.GetStart(), 8);
    EXPECT_EQ(p.GetEnd(), 12);
    EXPECT_EQ(p.GetEPos(), 9.5);
    p.SetPos(11.7);
    p.SetEPos(12.5);
    p.Bound(0, 10);
    EXPECT_EQ(p.GetEnd(), 10);
    EXPECT_EQ(p.GetPos(), 10.0) << "the position is truncated and clamped";
    EXPECT_EQ(p.GetEPos(), 12.5) << "the centroid is not clamped";
    p.SwapStartEnd();
    EXPECT_EQ(p.GetStart(), 10);
}

TEST(Peak, MoveBetweenLanesGoesThroughTheImagePoint)
{
    // A band follows its image point from one lane to another; a position
    // that does not convert leaves it unchanged.
    LineLaneRegion from(SV::T_POINT<int32_t>(10, 0), SV::T_POINT<int32_t>(10, 100), 2, 255,
                        LANE_VERTICAL);
    LineLaneRegion to(SV::T_POINT<int32_t>(12, 20), SV::T_POINT<int32_t>(12, 100), 2, 255,
                      LANE_VERTICAL);
    Peak p(40, 50, 45);
    ASSERT_TRUE(p.Move(from, to));
    EXPECT_EQ(p.GetStart(), 20);
    EXPECT_EQ(p.GetPos(), 25.0);
    Peak q(40, 50, 45);
    LineLaneRegion none;
    EXPECT_FALSE(q.Move(none, to));
    EXPECT_EQ(q.GetStart(), 40);
}

TEST(Peak, HitTestsOnEdgesAndInside)
{
    // Start first, then the (exclusive) end, then inside; an empty band is missed.
    Peak p(10, 20, 15);
    struct
    {
        int32_t pos, tol;
        bool exclusive;
        short want;
    } cases[] = {{11, 1, false, 1}, {21, 0, true, 2}, {21, 0, false, 0}, {19, 1, false, 2},
                 {15, 1, false, 4}, {5, 2, false, 0}, {8, 2, false, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(p.PtIsOn(c.pos, c.tol, c.exclusive), c.want) << "at " << c.pos;
    EXPECT_EQ(Peak().PtIsOn(-1, 5, false), 0);
}

TEST(Peak, CalibrationValuesAndTheirMarks)
{
    // A calibrated value sets its flag; state bit 0 marks it, states of 4096
    // and more flag it as not computed.
    Peak p(0, 1, 0);
    CaliValueInfo marked;
    marked.result = 12.5;
    marked.state = CALI_STATE_EXTRAPOLATED;
    p.SetQuantity(marked);
    EXPECT_EQ(p.GetQuantity(), 12.5);
    EXPECT_TRUE(p.HasAllFlags(PEAK_FLAG_QCALIBRATED | PEAK_FLAG_QMARKED));
    EXPECT_FALSE(p.HasSomeFlags(PEAK_FLAG_QINVALID));
    CaliValueInfo invalid;
    invalid.state = CALI_STATE_NO_SOLUTION;
    p.SetRunlength(invalid);
    EXPECT_TRUE(p.HasAllFlags(PEAK_FLAG_RCALIBRATED | PEAK_FLAG_RINVALID));
    EXPECT_FALSE(p.HasSomeFlags(PEAK_FLAG_RMARKED));
    p.SetQuantity(CaliValueInfo{});
    EXPECT_FALSE(p.HasSomeFlags(PEAK_FLAG_QMARKED)) << "a new value drops the old mark";
    p.ClearQuantity();
    EXPECT_FALSE(p.IsQCalibrated());
    EXPECT_EQ(p.GetQuantity(), 0.0);
    p.SetRStd(3.5);
    EXPECT_EQ(p.GetRStd(), 3.5);
    EXPECT_TRUE(p.IsRStd());
}

TEST(Peak, TypeTexts)
{
    // The texts of the set flags in their fixed order, joined by ", ".
    EXPECT_STREQ(Peak::TypeString(0x8001).GetStr(), "Bkg, QStd");
    EXPECT_STREQ(Peak::TypeString(0).GetStr(), "");
    EXPECT_STREQ(Peak::TypeString(0x700000 | 0x30011).GetStr(),
                 "QStd, RStd, QCtrl, RCtrl, Ttl, Sum, Rem");
    EXPECT_STREQ(Peak::TypeString(PEAK_FLAG_SELECTED | PEAK_FLAG_RCTRL).GetStr(), "RCtrl");
}

TEST(Peak, StoredRecordRoundTrip)
{
    // Every stored field comes back; the height is rebuilt, not stored.
    Peak p(5, 15, 9);
    p.SetName("IgG");
    p.SetEPos(9.25);
    p.SetId(7);
    p.SetIntegral(123.5);
    p.SetBackground(20.25);
    p.SetThreshold(3.5);
    p.SetVariance(2.75);
    p.SetQStd(1.5);
    p.SetRunlength(44.0);
    Peak back;
    ASSERT_EQ(d1test::RoundTrip(p, back), XERR_NONE);
    EXPECT_EQ(back.GetFlags(), PEAK_FLAG_QSTD | PEAK_FLAG_RCALIBRATED);
    EXPECT_STREQ(back.GetName().GetStr(), "IgG");
    EXPECT_EQ(back.GetStart(), 5);
    EXPECT_EQ(back.GetEnd(), 15);
    EXPECT_EQ(back.GetMaxPos(), 9);
    EXPECT_EQ(back.GetEPos(), 9.25);
    EXPECT_EQ(back.GetPos(), 9.0);
    EXPECT_EQ(back.GetId(), 7);
    EXPECT_EQ(back.GetIntegral(), 123.5);
    EXPECT_EQ(back.GetBackground(), 20.25);
    EXPECT_EQ(back.GetThreshold(), 3.5);
    EXPECT_EQ(back.GetVariance(), 2.75);
    EXPECT_EQ(back.GetQStd(), 1.5);
    EXPECT_EQ(back.GetRunlength(), 44.0);
    EXPECT_EQ(back.GetData()->quantity, INF) << "a value without flag is not written";
    EXPECT_EQ(back.GetData()->rStd, INF);
}

TEST(Peak, RecordWithoutCalibrationTagsKeepsInfinity)
{
    // A hand-made record of the fixed fields only: tags 11 to 14 stay unset.
    ByteBuilder e;
    e.Entry(1, XLT_LONG, ByteBuilder().U32(PEAK_FLAG_QSTD));
    e.Entry(3, XLT_LONG, ByteBuilder().U32(4));
    e.Entry(4, XLT_LONG, ByteBuilder().U32(8));
    e.Entry(9, XLT_DOUBLE, ByteBuilder().F64(17.0));
    Peak back;
    ASSERT_EQ(d1test::ReadBytes(d1test::File(e).Bytes(), back), XERR_NONE);
    EXPECT_EQ(back.GetStart(), 4);
    EXPECT_EQ(back.GetEnd(), 8);
    EXPECT_EQ(back.GetIntegral(), 17.0);
    EXPECT_EQ(back.GetData()->qStd, INF) << "flag without value keeps the default";
    EXPECT_EQ(back.GetQStd(), INF);
    EXPECT_EQ(back.GetData()->runlength, INF);
}

// The band values as four separate passes over the samples compute them:
// the values the one-pass build must give bit for bit.
struct PlainValues
{
    double integral = 0, background = 0, height = 0, variance = 0, ePos = 0;
    int32_t maxPos = 0;
};

PlainValues PlainBand(int32_t s, int32_t e, const double* v, const double* base, int32_t flags)
{
    PlainValues r;
    double sum = 0.0;
    for (int32_t i = s; i <= e; ++i)
        sum += v[i];
    r.integral = sum;
    const bool net = base && !(flags & PEAK_FLAG_BKG);
    double netSum = sum;
    if (net) {
        double b = 0.0;
        for (int32_t i = s; i <= e; ++i)
            b += base[i];
        r.background = b;
        netSum = sum - b;
    } else {
        r.background = (flags & PEAK_FLAG_BKG) ? sum : 0.0;
    }
    const double mean = netSum / (double(e) - double(s) + 1.0);
    double centroid = 0.0, var = 0.0, h = 0.0;
    for (int32_t i = s; i <= e; ++i) {
        const double d = net ? v[i] - base[i] : v[i];
        var += (d - mean) * (d - mean);
        centroid += double(i) * d;
        h = std::max(h, d);
    }
    r.height = h;
    double best = v[s];
    int32_t first = s, last = s;
    bool open = true;
    for (int32_t i = s + 1; i <= e; ++i) {
        if (v[i] > best) {
            best = v[i];
            first = last = i;
            open = true;
        } else if (v[i] < best) {
            open = false;
        } else if (open) {
            last = i;
        }
    }
    r.maxPos = (first + last) / 2;
    r.ePos = netSum > 1e-10 ? centroid / netSum : double(r.maxPos);
    if (r.ePos < s || r.ePos > e) r.ePos = r.maxPos;
    if (e > s) {
        var /= double(e - s);
        if (var > 0) var = std::sqrt(var);
    }
    r.variance = var;
    return r;
}

TEST(Peak, ValuesEqualSeparatePassesBitForBit)
{
    // Noisy samples with plateaus and flat tops (values on a coarse grid),
    // a sloped baseline; bands with and without the baseline, background
    // bands, one-sample bands and bands cut at the profile's end.
    std::vector<double> v(3000), base(3000);
    uint32_t seed = 12345;
    for (size_t i = 0; i < v.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        v[i] = std::floor(double(seed >> 24) / 16.0) * 0.1 + 1e6 * (i % 997 == 0) +
               100 * std::sin(double(i) / 40.0);
        base[i] = 3.0 + 0.001 * double(i) + double(seed & 7) * 1e-7;
    }
    struct Case
    {
        int32_t s, e, flags;
        bool withBase;
    };
    const Case cases[] = {{0, 2999, 0, true},   {10, 130, 0, true},
                          {10, 130, 0, false},  {500, 620, PEAK_FLAG_BKG, true},
                          {7, 7, 0, true},      {2950, 4000, 0, true},
                          {996, 998, 0, false}, {1200, 1201, 0, true}};
    for (const Case& c : cases) {
        const Peak p = Built(c.s, c.e, v, c.withBase ? &base : nullptr, c.flags);
        const int32_t e = std::min<int32_t>(c.e, int32_t(v.size()) - 1);
        const PlainValues r =
            PlainBand(c.s, e, v.data(), c.withBase ? base.data() : nullptr, c.flags);
        SCOPED_TRACE(::testing::Message() << c.s << ".." << c.e);
        EXPECT_EQ(p.GetIntegral(), r.integral);
        EXPECT_EQ(p.GetBackground(), r.background);
        EXPECT_EQ(p.GetHeight(), r.height);
        EXPECT_EQ(p.GetVariance(), r.variance);
        EXPECT_EQ(p.GetEPos(), r.ePos);
        EXPECT_EQ(p.GetMaxPos(), r.maxPos);
    }
}

} // namespace
