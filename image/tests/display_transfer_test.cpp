// Display curves, their gamma levels and copy-on-write handles; look-up
// tables filled from curves and copied onto output bytes.
#include "image/display/transfer_function.h"
#include "image/display/transfer_look_up.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the numbers that display curves and the look-up tables built from them give. A curve maps
// a value between low and high to 0..1; Rescale runs a curve over a table's entries to make output
// bytes, and Stretch then picks entries from a table into a byte buffer of another length. Curves
// and tables are both handles that share their contents until one is changed, so several tests
// copy first, change one side and then read both.
TEST(DisplayTransfer, EveryKindIsZeroAtLowAndOneAtHigh)
{
    // calc is 0 at and below low and 1 at and above high for every kind.
    const TransferFunction curves[] = {
        LinearTransferFunction(0), GammaTransferFunction(1, 2.0), Gamma2TransferFunction(3, 1.01),
        SigmoidalTransferFunction(2, 0.5), PslTransferFunction("PSL", 3, 4, 1024)};
    for (const TransferFunction& c : curves) {
        EXPECT_EQ(c.Calc(10, 10, 200), 0.0) << c.GetName().GetStr();
        EXPECT_EQ(c.Calc(0, 10, 200), 0.0) << c.GetName().GetStr();
        EXPECT_EQ(c.Calc(200, 10, 200), 1.0) << c.GetName().GetStr();
        EXPECT_EQ(c.Calc(300, 10, 200), 1.0) << c.GetName().GetStr();
        // 105 is the middle of 10..200. Only the open interval is checked, as each kind bends
        // differently there.
        const double mid = c.Calc(105, 10, 200);
        EXPECT_GT(mid, 0.0) << c.GetName().GetStr();
        EXPECT_LT(mid, 1.0) << c.GetName().GetStr();
    }
    EXPECT_DOUBLE_EQ(LinearTransferFunction(0).Calc(128, 0, 255), 0.5) << "128 / 256: note the +1";
    EXPECT_DOUBLE_EQ(GammaTransferFunction(1, 2.0).Calc(64, 0, 255), 0.5) << "(1/4)^(1/2)";
    // At gamma 1 the S curve gives the plain fraction here, 64 / 256.
    EXPECT_DOUBLE_EQ(SigmoidalTransferFunction(2, 1.0).Calc(64, 0, 255), 0.25);
    // The PSL curve spans high - low without the +1. With latitude 1, value 50 of 100 gives
    // (10^0.5 - 1) / 9, about 0.24.
    EXPECT_NEAR(PslTransferFunction("PSL", 3, 1, 100).Calc(50, 0, 100),
                (std::exp(50 * std::log(10.0) / 100) - 1) / (10 - 1), 1e-12);
}

TEST(DisplayTransfer, NamesAndGammaFlags)
{
    EXPECT_STREQ(LinearTransferFunction(0).GetName().GetStr(), "Quantum level");
    EXPECT_FALSE(LinearTransferFunction(0).HasGamma());
    EXPECT_STREQ(GammaTransferFunction(1, 1.5).GetName().GetStr(), "Gamma");
    EXPECT_STREQ(Gamma2TransferFunction(1, 1.0).GetName().GetStr(), "Gamma");
    EXPECT_STREQ(SigmoidalTransferFunction(2, 1.5).GetName().GetStr(), "S Curve");
    EXPECT_TRUE(SigmoidalTransferFunction(2, 1.5).HasGamma());
    PslTransferFunction psl("LAU", 4, 5, 65536);
    EXPECT_STREQ(psl.GetName().GetStr(), "LAU");
    // A PSL curve still answers 1.0 for its gamma, so HasGamma is what tells whether a gamma
    // applies.
    EXPECT_EQ(psl.GetGamma(), 1.0);
    EXPECT_FALSE(psl.HasGamma());
    EXPECT_EQ(psl.GetNumber(), 4);
    EXPECT_FALSE(TransferFunction());
}

TEST(DisplayTransfer, GammaLevelsOfTheBaseCurves)
{
    // Level 90 is gamma 1 and the step changes there: 0.01 below it (89 is 0.99), 0.1 above it (91
    // is 1.1). Levels past 180 stay at gamma 10.
    struct
    {
        short level;
        double gamma;
    } levels[] = {{90, 1.0}, {0, 0.1}, {89, 0.99}, {91, 1.1}, {180, 10.0}, {200, 10.0}};
    for (auto c : levels) {
        GammaTransferFunction g(1, 1.0);
        g.SetGammaLevel(c.level);
        EXPECT_NEAR(g.GetGamma(), c.gamma, 1e-12) << c.level;
    }
    GammaTransferFunction g(1, 0.5);
    // The way back uses the same two steps: (0.5 - 0.1) / 0.01 = 40, and for 2.5 below, 90 + 1.5 /
    // 0.1 = 105.
    EXPECT_EQ(g.GetGammaLevel(), 40);
    g.SetGamma(2.5);
    EXPECT_EQ(g.GetGammaLevel(), 105);
    g.SetGamma(1.0);
    EXPECT_EQ(g.GetGammaLevel(), 90);
    g.SetGamma(25.0);
    EXPECT_EQ(g.GetGamma(), 25.0) << "SetGamma stores without limits";
    EXPECT_EQ(g.GetLevelRange(), SV::T_RANGE<short>(0, 181));
    double lo = 0, hi = 0;
    EXPECT_EQ(g.GetGammaRange(lo, hi), 2);
    EXPECT_EQ(lo, 0.1);
    EXPECT_EQ(hi, 10.0);
}

TEST(DisplayTransfer, Gamma2LevelsAndItsLinearCase)
{
    Gamma2TransferFunction g(1, 1.01);
    g.SetGammaLevel(200);
    // The general formula (g^x - 1) / (g^span - 1) would be 0 / 0 at gamma 1, so the level has to
    // give exactly 1.0 and not a value near it.
    EXPECT_EQ(g.GetGamma(), 1.0) << "level 200 is gamma 1 exactly, treated as linear";
    EXPECT_DOUBLE_EQ(g.Calc(128, 0, 255), 0.5);
    g.SetGammaLevel(0);
    // Levels 0 to 400 cover 0.98 to 1.02 in steps of 0.0001; 500 is held at 400.
    EXPECT_DOUBLE_EQ(g.GetGamma(), 0.98);
    g.SetGammaLevel(500);
    EXPECT_DOUBLE_EQ(g.GetGamma(), 1.02);
    EXPECT_EQ(g.GetGammaLevel(), 400);
    EXPECT_EQ(g.GetLevelRange(), SV::T_RANGE<short>(0, 400));
    double lo = 0, hi = 0;
    EXPECT_EQ(g.GetGammaRange(lo, hi), 4);
    g.SetGamma(1.02);
    const double expected = (std::pow(1.02, 100) - 1) / (std::pow(1.02, 255) - 1);
    EXPECT_NEAR(g.Calc(100, 0, 255), expected, 1e-12) << "span high - low, no +1";
}

TEST(DisplayTransfer, CopiesAreIndependentAfterAChange)
{
    // A copy shares until it changes; the changed copy keeps its kind.
    GammaTransferFunction a(1, 2.0);
    // The copy goes into a plain TransferFunction, yet the kind survives, because it belongs to
    // the shared contents and not to the handle's type.
    TransferFunction b = a;
    EXPECT_TRUE(b.Shares(a));
    b.SetGamma(3.0);
    EXPECT_FALSE(b.Shares(a));
    EXPECT_EQ(a.GetGamma(), 2.0);
    EXPECT_EQ(b.GetGamma(), 3.0);
    // A copy that had lost its kind and become linear would give 0.25 here instead of about 0.63.
    EXPECT_DOUBLE_EQ(b.Calc(64, 0, 255), std::pow(0.25, 1 / 3.0)) << "still a gamma curve";

    PslTransferFunction p("PSL", 3, 4, 1024);
    PslTransferFunction q = p;
    q.SetLatitude(5);
    EXPECT_EQ(p.GetLatitude(), 4);
    EXPECT_EQ(q.GetLatitude(), 5);
    EXPECT_NEAR(q.Calc(512, 0, 1024), (std::pow(10.0, 2.5) - 1) / (std::pow(10.0, 5) - 1), 1e-12)
        << "still a PSL curve with the new latitude";
    TransferFunction c = p.Clone();
    // Clone separates at once, without waiting for a change; cloning an empty handle gives an
    // empty handle.
    EXPECT_FALSE(c.Shares(p));
    EXPECT_EQ(c.Calc(512, 0, 1024), p.Calc(512, 0, 1024));
    EXPECT_FALSE(TransferFunction().Clone());
}

TEST(DisplayLookUp, RescaleSpansTheTableAndKeepsTheEnds)
{
    LinearTransferFunction lin(0);
    TransferLookUp t(256);
    t.Rescale(0, 0, lin, 0);
    EXPECT_EQ(t[int32_t(0)], 0);
    EXPECT_EQ(t[int32_t(255)], 255) << "high 0 is the last entry";
    // 128 / 256 * 255 + 0.5 is 128 after truncation.
    EXPECT_EQ(t[int32_t(128)], 128);

    TransferLookUp u(256);
    u.Rescale(300, 200, lin, 0);
    EXPECT_EQ(u[int32_t(198)], 0) << "low above high becomes high - 1 = 199";
    EXPECT_EQ(u[int32_t(199)], 0);
    EXPECT_EQ(u[int32_t(200)], 255);

    TransferLookUp v(256);
    // With both flags, 0 and 255 are left to the table's two end entries. Entries 1 to 9 lie below
    // low and 101 to 254 lie above high, where the curve gives 0 and 1, yet they must stay within
    // 1..254.
    v.Rescale(10, 100, lin, TransferLookUp::SHOW_OVEREXPOSED | TransferLookUp::SHOW_UNDEREXPOSED);
    EXPECT_EQ(v[int32_t(0)], 0);
    EXPECT_EQ(v[int32_t(255)], 255);
    for (int i = 1; i < 255; ++i) {
        EXPECT_GE(v[int32_t(i)], 1) << i;
        EXPECT_LE(v[int32_t(i)], 254) << i;
    }

    TransferLookUp w(16);
    w.Rescale(-5, 40, lin, 0);
    EXPECT_EQ(w.GetSize(), 16) << "a range beyond the table writes only the table";
}

TEST(DisplayLookUp, ColoursInvertAndLuminance)
{
    TransferLookUp t(256);
    t.SetNumColors(1000);
    EXPECT_EQ(t.GetNumColors(), 256);
    unsigned char* e = t.begin();
    for (int i = 0; i < 256; ++i)
        e[i] = uint8_t(i);
    // The copy is taken after the entries are filled: e is a raw pointer, and writes through it
    // after sharing would not separate the two tables.
    TransferLookUp shared = t;
    t.Invert();
    EXPECT_EQ(t[int32_t(0)], 255);
    EXPECT_EQ(t[int32_t(200)], 55);
    EXPECT_EQ(shared[int32_t(200)], 200) << "the copy keeps its entries";
    // A colour index is reduced to a weighted luminance first; the plain mean of 10, 20 and 30
    // would be 20.
    EXPECT_EQ(shared[(BYTE_RGB{10, 20, 30})], 18) << "luminance index 18";

    RGBTransferLookUp rgb(256);
    rgb.Rescale(0, 255, LinearTransferFunction(0), 0);
    EXPECT_EQ(rgb.GetRed()[int32_t(200)], 199) << "trunc(200 / 256 * 255 + 0.5)";
    // GetBlue hands out the table itself, so the inversion reaches later colour look-ups while red
    // and green keep theirs.
    rgb.GetBlue().Invert();
    BYTE_RGB out = rgb[BYTE_RGB{10, 20, 30}];
    EXPECT_EQ(out.red, 10);
    EXPECT_EQ(out.green, 20);
    EXPECT_EQ(out.blue, 255 - 30);
    EXPECT_TRUE(rgb.IsValid());
    EXPECT_FALSE(RGBTransferLookUp().IsValid());
}

std::vector<int> Stretched(int32_t size, int32_t count, int32_t low, int32_t high, bool reverse)
{
    TransferLookUp t(size);
    // Entry i holds i modulo 256, so that the picked entries can be read.
    unsigned char* e = t.begin();
    for (int32_t i = 0; i < size; ++i)
        e[i] = uint8_t(i);
    // The buffer starts as 0xAA (170), which no entry of a 100-entry table holds, so a byte left
    // unwritten shows up in the comparisons.
    std::vector<unsigned char> out(size_t(count), 0xAA);
    t.Stretch(out.data(), count, low, high, reverse);
    return std::vector<int>(out.begin(), out.end());
}

TEST(DisplayLookUp, StretchPicksEntriesByTheErrorTerm)
{
    // Both ends are hit exactly; in between, the checked outputs k take entry 2k + 1, such as 254
    // from 509. Values are compared modulo 256, as the table stores them.
    std::vector<int> s = Stretched(512, 256, 0, 511, false);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 3);
    EXPECT_EQ(s[2], 5);
    EXPECT_EQ(s[3], 7);
    EXPECT_EQ(s[254], 509 & 0xFF);
    EXPECT_EQ(s[255], 511 & 0xFF);

    // 65536 entries onto 256: every 257th (0, 257, ..., 65535).
    TransferLookUp big(65536);
    // Entry i holds i / 257, so a pick even one entry before k * 257 reads k - 1 and fails.
    unsigned char* e = big.begin();
    for (int32_t i = 0; i < 65536; ++i)
        e[i] = uint8_t(i / 257);
    std::vector<unsigned char> out(256);
    // A high of -1 stands for the last entry, 65535, and 65535 / 255 steps is exactly 257.
    big.Stretch(out.data(), 256, 0, -1, false);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(out[size_t(k)], k) << "entry " << k * 257;

    // With more outputs than entries each entry is repeated, here three times.
    std::vector<int> x = Stretched(100, 300, 0, 99, false);
    for (int k = 0; k < 300; ++k)
        EXPECT_EQ(x[size_t(k)], k / 3) << k;
    std::vector<int> r = Stretched(100, 300, 0, 99, true);
    EXPECT_EQ(r[299], 0);
    EXPECT_EQ(r[0], 99) << "reverse writes from the last byte";
}

} // namespace
