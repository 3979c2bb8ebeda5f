/*
 * Writes a parameter collection to an ini file through ParameterWriteConfig, reads it back through
 * ParameterReadConfig and checks both the stored text and the values that return. Ext supplies the
 * ini group through its name, and Tree supplies one parameter of each tested kind. Writer and
 * reader are given no config: they depend on the one handed to XAppExtension::SetPreferences, so
 * that call must come before them. Each test resets the pointer at its end, because the config is
 * a local object.
 */
#include "base/param/parameter_collection.h"
#include "base/param/typed_parameter.h"
#include "framework/data/parameter_config.h"
#include "framework/extension/x_app_extension.h"
#include "platform/sv/color.h"
#include "platform/sv/config.h"
#include "platform/sv/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

struct Ext : XAppExtension
{
    // The name set here doubles as the ini group: the tests find the written keys under "Graph
    // Control".
    Ext() : XAppExtension(DynamicLibrary(), "", "Ext") { SetName(SV::String("Graph Control")); }
    short XId() const override { return 5; }
};

// A tree of every stored kind inside a nested collection.
struct Tree : ParameterCollection
{
    // Ids run from 1 to 9, while the getters below use the zero-based position in adding order:
    // "Unit" has id 6 and is read at index 5. Inserting a parameter in the middle shifts every
    // later getter.
    Tree(bool b, char c, short s, int32_t l, double d, const char* str, const SV::Color& col,
         const SV::Font& font)
        : ParameterCollection(SV::String("Axis"), 1, 0)
    {
        addParameter(BoolParameter(SV::String("Log"), 1, b));
        addParameter(CharParameter(SV::String("Sep"), 2, c));
        addParameter(ShortParameter(SV::String("Ticks"), 3, s));
        addParameter(LongParameter(SV::String("Max"), 4, l));
        addParameter(DoubleParameter(SV::String("Scale"), 5, d));
        addParameter(StringParameter(SV::String("Unit"), 6, SV::String(str)));
        addParameter(ColorParameter(SV::String("Pen"), 7, col));
        addParameter(FontParameter(SV::String("Font"), 8, font));
        addParameter(TimeStampParameter(SV::String("When"), 9, TimeStamp()));
    }
    bool B() const { return getBoolParameterValue(0, false); }
    char C() const { return getCharParameterValue(1, 'x'); }
    short S() const { return getShortParameterValue(2, 0); }
    int32_t L() const { return getLongParameterValue(3, 0); }
    double D() const { return getDoubleParameterValue(4, 0); }
    SV::String Str() const { return getStringParameterValue(5, SV::String()); }
    SV::Color Col() const { return getColorParameterValue(6, SV::Color()); }
    SV::Font Fnt() const { return getFontParameterValue(7, SV::Font()); }
};

std::string Ini()
{
    // Without HOME the file goes to /tmp. Both tests use the same file, and their prefixes "Graph"
    // and "E" keep the keys apart.
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/visitors.ini";
}

// Writing a tree and reading it into a fresh one gives back every stored
// value; keys carry the prefix and the collection's name.
TEST(ParameterConfig, RoundTripWithPrefixedKeys)
{
    SV::Config ini(SV::String(Ini().c_str()));
    XAppExtension::SetPreferences(&ini);
    Ext ext;
    Tree out(true, ';', -7, 1234567, 2.5, "mm", SV::Color(100, 200, 300),
             SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 12)));
    ParameterWriteConfig writer(&ext, SV::String("Graph"));
    out.Accept(writer);
    ini.SetGroup(SV::String("Graph Control"));
    // The key is the prefix, the collection's name, a dot and the parameter's name: "Graph" +
    // "Axis" + "." + "Unit".
    EXPECT_EQ(ini.ReadKey(SV::String("GraphAxis.Unit")), "mm");
    EXPECT_EQ(ini.ReadKey(SV::String("GraphAxis.Scale")), "2.500000000000");
    // A colour is stored as its colour code followed by red, green and blue.
    EXPECT_EQ(ini.ReadKey(SV::String("GraphAxis.Pen")), "29 100 200 300");
    EXPECT_EQ(ini.ReadKey(SV::String("GraphAxis.Font")).GetToken(0, ' '), "Liberation");
    EXPECT_EQ(ini.ReadKey(SV::String("GraphAxis.Font")).Copy(0, 20), "Liberation Sans 0 12")
        << "the ini keeps no trailing blank";
    // The second argument comes back when the key is missing, so this shows that the time stamp is
    // not written.
    EXPECT_EQ(ini.ReadKey(SV::String("GraphAxis.When"), SV::String("<none>")), "<none>");

    // The starting values differ from those in the written tree, so a value that was not read
    // would show up.
    Tree in(false, 'x', 0, 0, 0, "", SV::Color(), SV::Font());
    ParameterReadConfig reader(&ext, SV::String("Graph"));
    in.Accept(reader);
    EXPECT_TRUE(in.B());
    EXPECT_EQ(in.C(), ';');
    EXPECT_EQ(in.S(), -7);
    EXPECT_EQ(in.L(), 1234567);
    EXPECT_DOUBLE_EQ(in.D(), 2.5);
    EXPECT_EQ(in.Str(), "mm");
    EXPECT_EQ(in.Col().GetRed(), 100);
    EXPECT_EQ(in.Col().GetBlue(), 300);
    EXPECT_EQ(in.Fnt().GetName(), "Liberation") << "names are read up to the first blank";

    // A font name without blanks lets the width and height behind it be read back too, which the
    // two-word name above does not show.
    Tree plain(false, 'x', 0, 0, 0, "", SV::Color(),
               SV::Font(SV::String("Arial"), SV::T_SIZE<short>(3, 14)));
    plain.Accept(writer);
    Tree back(false, 'x', 0, 0, 0, "", SV::Color(), SV::Font());
    back.Accept(reader);
    EXPECT_EQ(back.Fnt().GetName(), "Arial");
    EXPECT_EQ(back.Fnt().GetSize().Width(), 3);
    EXPECT_EQ(back.Fnt().GetSize().Height(), 14);
    // The application keeps a pointer to the local config, which must not outlive this test.
    XAppExtension::SetPreferences(nullptr);
}

TEST(ParameterConfig, EmptyValuesAndMissingKeys)
{
    SV::Config ini(SV::String(Ini().c_str()));
    XAppExtension::SetPreferences(&ini);
    Ext ext;
    ini.SetGroup(SV::String("Graph Control"));
    ini.WriteKey(SV::String("EAxis.Sep"), SV::String(""));
    ini.WriteKey(SV::String("EAxis.Unit"), SV::String(""));
    ini.WriteKey(SV::String("EAxis.Scale"), SV::String(""));
    // The numbers after the code equal the tree's own colour 1, 2, 3, so the check has to look at
    // the colour code to see that the key was read.
    ini.WriteKey(SV::String("EAxis.Pen"), SV::String("3 1 2 3"));
    Tree t(true, ',', 4, 5, 6.5, "cm", SV::Color(1, 2, 3), SV::Font());
    ParameterReadConfig reader(&ext, SV::String("E"));
    t.Accept(reader);
    EXPECT_EQ(t.C(), 0) << "empty text gives character 0";
    EXPECT_EQ(t.Str(), "");
    EXPECT_DOUBLE_EQ(t.D(), 6.5) << "an empty double keeps its value";
    EXPECT_EQ(t.Col().GetColorName(), 3) << "a named colour comes back by its code";
    EXPECT_TRUE(t.B()) << "absent keys keep the value";
    EXPECT_EQ(t.S(), 4);
    XAppExtension::SetPreferences(nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
