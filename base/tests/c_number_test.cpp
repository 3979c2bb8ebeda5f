// Numbers as text in the C locale: any length, a decimal point always.
#include "base/c_number.h"

#include "base/tests/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(CNumber, PrintfAndScan)
{
    // printf forms come out whole; the scan reads the leading number.
    EXPECT_EQ(CNumber::Printf("%.*lf", 2, 1.5), SV::String("1.50"));
    EXPECT_EQ(CNumber::Printf("%12g", 0.125), SV::String("       0.125"));
    EXPECT_EQ(CNumber::Printf("%.2lf", 9e99).Len(), 103) << "longer than the small buffer";
    EXPECT_EQ(CNumber::Printf(nullptr), SV::String());
    const struct
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"2.5", true, 2.5}, {"  -3e2x", true, -300}, {"12abc", true, 12},
                 {"abc", false, 0},  {"", false, 0},          {"+.5", true, 0.5}};
    for (const auto& c : cases) {
        double v = 99;
        EXPECT_EQ(CNumber::ScanDouble(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(CNumber::ToDouble(c.text), c.value) << c.text;
    }
    double v = 1;
    EXPECT_FALSE(CNumber::ScanDouble(nullptr, v));
}

TEST(CNumber, DecimalPointInAnyLocale)
{
    // A locale with a decimal comma changes nothing.
    ScopedCommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(CNumber::Printf("%.1f", 2.5), SV::String("2.5"));
    EXPECT_EQ(CNumber::ToDouble("2.5"), 2.5);
}

} // namespace
