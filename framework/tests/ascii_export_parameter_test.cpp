/*
 * Tests how an export parameter turns its decimal and list codes into separator characters,
 * converts text with them, formats numbers and keeps the codes in an ini file. The first three
 * tests need only the parameter itself. The ini test also installs a static preferences pointer,
 * writes through one parameter, reads back through another, and has to clear the pointer before
 * its local ini goes away.
 */
#include "framework/data/ascii_export_parameter.h"
#include "framework/extension/x_app_extension.h"
#include "platform/sv/config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// The name set in the constructor, not the "Ext" handed to the base, is the ini group in which
// IniCodes finds the keys.
struct Ext : XAppExtension
{
    Ext() : XAppExtension(DynamicLibrary(), "", "Ext") { SetName(SV::String("Table")); }
    short XId() const override { return 5; }
};

TEST(AsciiExportParameter, CodesAndCopyOnWrite)
{
    AsciiExportParameter p;
    EXPECT_EQ(p.GetName(), "ASCII Export Parameter");
    EXPECT_EQ(p.GetListCode(), 0);
    EXPECT_EQ(p.GetDecimalDigits(), 6);
    p.SetDecimalCode(1);
    EXPECT_EQ(p.GetDecimalSeparator(), ',');
    EXPECT_EQ(p.GetThousandSeparator(), '.');
    // The copy may share its data with p until a setter runs. Each setter must detach first, or p
    // would also change to codes 0 and 2.
    AsciiExportParameter copy = p;
    copy.SetDecimalCode(0);
    copy.SetListCode(2);
    EXPECT_EQ(copy.GetDecimalCode(), 0);
    EXPECT_EQ(copy.GetListSeparator(), ';');
    EXPECT_EQ(p.GetDecimalCode(), 1) << "the shared data was copied first";
    EXPECT_EQ(p.GetListCode(), 0);
    p.SetDecimalCode(7);
    p.SetListCode(-1);
    EXPECT_EQ(p.GetDecimalCode(), 1) << "unknown codes change nothing";
    EXPECT_EQ(p.GetListCode(), 0);
}

// Each character is replaced once, so the two separators do not swap twice.
TEST(AsciiExportParameter, ConvertText)
{
    AsciiExportParameter p;
    p.SetDecimalCode(1);
    p.SetListCode(2);
    // Flag 1 turns '.' into ',', flag 2 turns ',' into '.', and flag 4 turns '|' into ';'. Flag 1
    // alone leaves the old comma in place, so "1,234.5" becomes "1,234,5".
    struct Case
    {
        const char* in;
        unsigned flags;
        const char* out;
    } cases[] = {
        {"1,234.5", 1 | 2, "1.234,5"},
        {"1,234.5", 1, "1,234,5"},
        {"a|1.5|b", 4, "a;1.5;b"},
        {"a|1.5|b", 1 | 4, "a;1,5;b"},
        {"", 7, ""},
    };
    for (const Case& c : cases) {
        SV::String t(c.in);
        p.ConvertText(t, c.flags);
        EXPECT_EQ(t, c.out) << c.in << " / " << c.flags;
    }
}

TEST(AsciiExportParameter, FormatValue)
{
    AsciiExportParameter p;
    // 0.000123456789 is rounded to nine places, while 1e-12 takes the exponent form instead of
    // shrinking to zero.
    struct Case
    {
        double v;
        const char* text;
    } cases[] = {
        {1234.5678, "1234.5678"}, {0.000123456789, "0.000123457"}, {0, "0"},
        {1e-12, "1E-12"},         {-98765.4321, "-98765.4321"},    {HUGE_VAL, "INF"},
        {-HUGE_VAL, "-INF"},      {std::nan(""), "NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.FormatValue(c.v), c.text) << c.v;
}

// Only the two codes reach the ini; -1 is stored and read back without
// changing the separators.
TEST(AsciiExportParameter, IniCodes)
{
    const char* home = std::getenv("HOME");
    SV::Config ini(SV::String((std::string(home ? home : "/tmp") + "/ascii.ini").c_str()));
    XAppExtension::SetPreferences(&ini);
    Ext ext;
    AsciiExportParameter out;
    out.SetDecimalCode(1);
    out.SetListCode(1);
    // Differs from the default 6, so the reader's 6 further down proves that the digits were not
    // stored.
    out.SetDecimalDigits(3);
    out.WriteConfig(&ext, SV::String("Export"));
    ini.SetGroup(SV::String("Table"));
    EXPECT_EQ(ini.ReadKey(SV::String("ExportNumerical")), "1");
    EXPECT_EQ(ini.ReadKey(SV::String("ExportDelimiter")), "1");
    EXPECT_EQ(ini.GetKeyCount(), 2) << "elements themselves are not written";

    AsciiExportParameter in;
    // Starts from the other code, so the 1 expected after reading can only come from the ini.
    in.SetDecimalCode(0);
    in.ReadConfig(&ext, SV::String("Export"));
    EXPECT_EQ(in.GetDecimalCode(), 1);
    EXPECT_EQ(in.GetListSeparator(), ',');
    EXPECT_EQ(in.GetDecimalDigits(), 6);

    ini.WriteKey(SV::String("ExportNumerical"), SV::String("-1"));
    in.ReadConfig(&ext, SV::String("Export"));
    EXPECT_EQ(in.GetDecimalSeparator(), ',') << "-1 leaves the separators";
    // The static pointer would otherwise outlive the local ini it points to.
    XAppExtension::SetPreferences(nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
