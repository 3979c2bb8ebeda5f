// Numbers of files in the C locale whatever the process locale.
#include "base/c_number.h"
#include "base/tests/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

TEST(CNumberFiles, WritesAndReadsADecimalPointUnderACommaLocale)
{
    // Under a locale with a decimal comma, the C-locale forms still write and
    // read "0.50", while the plain C library follows the locale.
    ScopedCommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no comma locale can be made here";
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.2lf", 0.5);
    ASSERT_STREQ(plain, "0,50") << "the test locale must use a decimal comma";

    EXPECT_EQ(CNumber::Printf("%.*lf", 2, 0.5), "0.50") << "files get a decimal point";
    char buf[32];
    EXPECT_EQ(CNumber::Snprintf(buf, sizeof buf, "%.3f", -1.25), 6);
    EXPECT_STREQ(buf, "-1.250");
    char* end = nullptr;
    const char* text = "2.75,";
    EXPECT_DOUBLE_EQ(CNumber::StrToD(text, &end), 2.75) << "a decimal point is read";
    EXPECT_EQ(end, text + 4) << "the conversion stops at the comma after the number";
}

TEST(CNumberFiles, StrToDKeepsTheCLibraryRules)
{
    // Infinity, hexadecimal and a null text behave as strtod in "C" does.
    char* end = nullptr;
    EXPECT_TRUE(std::isinf(CNumber::StrToD("1e999", &end)));
    EXPECT_DOUBLE_EQ(CNumber::StrToD("0x10", &end), 16.0);
    EXPECT_EQ(CNumber::StrToD(nullptr, &end), 0.0);
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(CNumber::Printf("%s", "x"), "x");
    const std::string longText(20000, 'a');
    EXPECT_EQ(CNumber::Printf("%s", longText.c_str()).Len(), 20000) << "long texts are kept whole";
    EXPECT_EQ(CNumber::Printf("%s", longText.substr(0, 300).c_str()).Len(), 300);
}
