/*
 * Checks the shared pool of default parameter sets, which is reached through static functions of
 * DefaultParameter. Init or InitStudy creates the pool and fixes the set names, after which
 * parameters are put into sets, changed by callbacks, or loaded from setting files that an ini
 * file names. The tests use a small collection with id 7 as content and read it back out of the
 * sets, where -1 stands for a missing value. Since the pool outlives a single test, the fixture
 * terminates it after each one.
 */
#include "base/param/parameter_collection.h"
#include "base/param/parameter_set.h"
#include "base/param/parameter_set_file.h"
#include "base/param/typed_parameter.h"
#include "framework/data/default_parameter.h"
#include "platform/sv/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

std::string Home()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* home = std::getenv("HOME");
    return home ? home : "/tmp";
}

// A collection of one short, as modules define their own.
struct DigitsParameter : ParameterCollection
{
    // Sets hand out plain Parameter objects. This conversion turns one back into a collection
    // whose number can be read and set.
    DigitsParameter(const Parameter& p) : ParameterCollection(p) {}
    DigitsParameter(short value) : ParameterCollection(SV::String("Digits"), 7, 0)
    {
        addParameter(ShortParameter(SV::String("Count"), 1, value));
    }
    // The -1 comes back when there is no number at index 0, which is how the tests recognise a set
    // without this parameter.
    short Get() const { return getShortParameterValue(0, -1); }
    void Set(short v) { setParameterAtIndex(0, ShortParameter(SV::String("Count"), 1, v)); }
};

ParameterCollection Digits(short value)
{
    // Returning the base type cuts the object down to a ParameterCollection. Nothing is lost,
    // because DigitsParameter adds no fields of its own.
    return DigitsParameter(value);
}

short DigitsIn(const ParameterSet& set)
{
    return DigitsParameter(set.GetParameterForId(7)).Get();
}

struct Pool : ::testing::Test
{
    // Without this the names and sets of one test would reach the next, and the test that expects
    // no instance before Init would depend on the order of the tests.
    void TearDown() override { DefaultParameter::Terminate(); }
};

TEST_F(Pool, SetNamesFollowTheStudy)
{
    SV::Config before(SV::String((Home() + "/before.ini").c_str()));
    DefaultParameter::LoadConfig(before); // nothing before Init
    DefaultParameter::SaveConfig(before);
    EXPECT_EQ(DefaultParameter::Instance(), nullptr);

    DefaultParameter::Init();
    EXPECT_STREQ(DefaultParameter::AutoExportName(), "Automatic Export");
    EXPECT_STREQ(DefaultParameter::PrintName(), "Print");
    // The study name and a space go in front of each set name. A later InitStudy replaces the
    // earlier study instead of adding to it, as the last check shows.
    DefaultParameter::InitStudy(SV::String("Colony Counting"));
    EXPECT_STREQ(DefaultParameter::PrintName(), "Colony Counting Print");
    EXPECT_STREQ(DefaultParameter::ExportName(), "Colony Counting Export");
    EXPECT_STREQ(DefaultParameter::ProtocolPrintName(), "Colony Counting Protocol Print");
    EXPECT_STREQ(DefaultParameter::AutoExportName(), "Colony Counting Automatic Export");
    ParameterSet autoSet =
        DefaultParameter::Instance()->GetParameter(SV::String("Colony Counting Automatic Export"));
    ASSERT_TRUE(autoSet.HasData());
    EXPECT_EQ(autoSet.GetId(), 4);
    DefaultParameter::InitStudy(SV::String("1D Evaluation+ (GxP)"));
    EXPECT_STREQ(DefaultParameter::AutoExportName(), "1D Evaluation+ (GxP) Automatic Export");
}

TEST_F(Pool, InitParameterChangesOnlyWhenAsked)
{
    DefaultParameter::InitStudy(SV::String("S"));
    SV::String set("S Automatic Export");
    DefaultParameter::SetParameterInSet(set, Digits(3));
    // Builds a callback that writes v into the parameter and returns result, which tells
    // InitParameter whether to keep the change.
    auto setTo = [](short v, int result) {
        return [v, result](Parameter& p) {
            // The work is done on a converted copy, so it has to be assigned back to p to have an
            // effect.
            DigitsParameter c(p);
            c.Set(v);
            p = c;
            return result;
        };
    };
    DefaultParameter::InitParameter(SV::String("No Such Set"), 7, setTo(9, 1));
    // The callback does write 8 into its parameter, but returns 0, so the set must still hold 3.
    // The 9 meant for an unknown set must not turn up here either.
    DefaultParameter::InitParameter(set, 7, setTo(8, 0));
    EXPECT_EQ(DigitsIn(DefaultParameter::Instance()->GetParameter(set)), 3);
    DefaultParameter::InitParameter(set, 7, setTo(5, 1));
    EXPECT_EQ(DigitsIn(DefaultParameter::Instance()->GetParameter(set)), 5);
    DefaultParameter::RemoveParameter(7);
    EXPECT_EQ(DigitsIn(DefaultParameter::Instance()->GetParameter(set)), -1)
        << "the parameters of that id leave every set";
}

// The chosen setting is remembered under the set's name; reading it brings
// the values of that setting's file back.
TEST_F(Pool, SettingsThroughIniAndSetFiles)
{
    DefaultParameter::SetConfigPath(SV::String(Home().c_str()));
    DefaultParameter::InitStudy(SV::String("Colony Counting"));
    SV::String name("Colony Counting Automatic Export");
    ParameterSet stored(name, 4);
    stored.SetParameter(Digits(42));
    // The file goes into the folder given to SetConfigPath, under the set's name and the setting
    // name "Mine". Write returns 0 on success.
    ASSERT_EQ(ParameterSetFile(SV::String(Home().c_str()), name).Write(SV::String("Mine"), stored),
              0);

    SV::Config ini(SV::String((Home() + "/prefs.ini").c_str()));
    ini.SetGroup(SV::String("Setting"));
    ini.WriteKey(name, SV::String("Mine"));
    // The pool gets a 1 first, so that the 42 below can come from nowhere but the file.
    DefaultParameter::SetParameterInSet(name, Digits(1));
    DefaultParameter::LoadConfig(ini);
    ParameterSet loaded = DefaultParameter::Instance()->GetParameter(name);
    EXPECT_EQ(DigitsIn(loaded), 42);

    ini.WriteKey(name, SV::String("Missing"));
    DefaultParameter::LoadConfig(ini);
    EXPECT_EQ(DigitsIn(DefaultParameter::Instance()->GetParameter(name)), 42)
        << "a setting without file keeps the set";

    SV::Config out(SV::String((Home() + "/out.ini").c_str()));
    out.SetGroup(SV::String("Setting"));
    DefaultParameter::SaveConfig(out);
    // The expected name is taken from the set as loaded before "Missing" was tried. The failed
    // load must therefore leave the set's descriptor alone too, not just its values.
    EXPECT_EQ(out.ReadKey(name, SV::String("<none>")),
              loaded.GetUniqueDescriptor().GetDescriptorName());
}

} // namespace VEXA_UNITY_ID
} // namespace
