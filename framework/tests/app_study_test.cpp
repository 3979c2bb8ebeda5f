// Study switching through real modules: which extensions are loaded,
// kept, reloaded and unloaded, in which order, with which messages, and
// which preferences file each study uses.

#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/tests/module/module_log.h"
#include "framework/tests/support/test_app.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

constexpr const char* kMod = "xtestmod510.dll";
constexpr const char* kAlt = "xtestalt510.dll";

std::vector<std::string> Names(const XAppExtList* list)
{
    std::vector<std::string> names;
    for (XAppExtension* e : *list)
        names.push_back(e->IsSeparator() ? "-" : e->GetIdentifier().StdString());
    return names;
}

// Message boxes shown meanwhile, as kind and text.
struct Boxes
{
    Boxes()
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            shown.push_back(std::string(m.eKind == SV::MessBoxKind::Warning ? "warning: "
                                        : m.eKind == SV::MessBoxKind::Error ? "error: "
                                                                            : "other: ") +
                            m.aText.StdString());
            return SV::RET_OK;
        });
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> r;
        r.swap(shown);
        return r;
    }
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> shown;
};

class StudySwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        one = app.AddStudy("Study One", 1000, 1000, 3001, 0, {{"Log Document", kMod}},
                           {{"Log Control", kMod}},
                           {{"Histogram", kMod},
                            {"Separator", nullptr},
                            {"Log Reload", kMod},
                            {"Log Extension", kMod}});
        two = app.AddStudy(
            "Study Two", 1010, 1010, 3002, 0, {{"Log Document", kMod}}, {},
            {{"Histogram", kAlt}, {"Log Reload", kMod}, {"Missing", kMod}, {"Old Minor", kMod}});
        three = app.AddStudy("Study Three", 1020, 1020, 3003, 0, {}, {}, {{"Alt Extension", kAlt}});
        app.SetDefaultStudyId(1000);
        // Every test starts without remembered studies and files.
        std::remove(app.GetUserAppIniPath().GetStr());
    }

    ModuleLog log;
    Boxes boxes;
    TestXApp app;
    Study* one = nullptr;
    Study* two = nullptr;
    Study* three = nullptr;
};

TEST_F(StudySwitchTest, ModulesFollowTheStudyInOrderWithTheirMessages)
{
    app.Start();
    EXPECT_EQ(app.GetActiveStudy(), one);
    EXPECT_EQ(Names(app.GetXDocList()), std::vector<std::string>{"Log Document"});
    EXPECT_EQ(Names(app.GetXCtlList()), std::vector<std::string>{"Log Control"});
    EXPECT_EQ(Names(app.GetXExtList()),
              (std::vector<std::string>{"Histogram", "-", "Log Reload", "Log Extension"}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "ctor Log Document@xtestmod510",
                              "ctor Log Control@xtestmod510",
                              "ctor Histogram@xtestmod510",
                              "ctor Log Reload@xtestmod510",
                              "ctor Log Extension@xtestmod510",
                              // documents and extensions are acquired, controls are not
                              "acquire Log Document@xtestmod510",
                              "acquire Histogram@xtestmod510",
                              "acquire Log Reload@xtestmod510",
                              "acquire Log Extension@xtestmod510",
                          }));
    EXPECT_TRUE(boxes.Take().empty());

    app.ChangeStudyByMenuId(3002);
    EXPECT_EQ(app.GetActiveStudy(), two);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "terminate Log Document@xtestmod510",
                              "terminate Histogram@xtestmod510",
                              "terminate Log Reload@xtestmod510",
                              "terminate Log Extension@xtestmod510",
                              "terminate Log Control@xtestmod510",
                              "dtor Log Control@xtestmod510",
                              // kept: the new study lists it by name and file
                              "terminate Log Document@xtestmod510",
                              "terminate Histogram@xtestmod510",
                              // same name, other module file
                              "dtor Histogram@xtestmod510",
                              "terminate Log Reload@xtestmod510",
                              // always reloaded
                              "dtor Log Reload@xtestmod510",
                              "terminate Log Extension@xtestmod510",
                              "dtor Log Extension@xtestmod510",
                              "ctor Histogram@xtestalt510",
                              "ctor Log Reload@xtestmod510",
                              "acquire Log Document@xtestmod510",
                              "acquire Histogram@xtestalt510",
                              "acquire Log Reload@xtestmod510",
                          }));
    EXPECT_EQ(Names(app.GetXDocList()), std::vector<std::string>{"Log Document"});
    EXPECT_TRUE(Names(app.GetXCtlList()).empty());
    EXPECT_EQ(Names(app.GetXExtList()),
              (std::vector<std::string>{"Histogram", "Log Reload", "Old Minor"}));
    EXPECT_EQ(app.GetXExtList()->XExtAtIdentifier(SV::String("Histogram"))->XId(), 31);
    // The missing extension is reported and left out; the old minor version
    // only warns and stays. Both are said in one box, an error box as one
    // of them is an error.
    EXPECT_EQ(boxes.Take(), (std::vector<std::string>{
                                "error: The evaluation \"Study Two\" is not fully available: "
                                "some of its modules could not be loaded.\n\n"
                                "Error (4): Loading extension 'Missing' failed.\n"
                                "Warning: Extension 'Old Minor' has wrong "
                                "minor version."}));

    // Nothing of the first module is left: it goes after its last
    // extension's destructor; the second module goes with its only
    // extension and comes back for the next one.
    app.ChangeStudyByMenuId(3003);
    std::vector<std::string> lines = log.Take();
    auto at = [&lines](const std::string& s) {
        return std::find(lines.begin(), lines.end(), s) - lines.begin();
    };
    ASSERT_LT(at("unload xtestmod510"), long(lines.size()));
    EXPECT_LT(at("dtor Log Document@xtestmod510"), at("unload xtestmod510"));
    EXPECT_LT(at("dtor Log Reload@xtestmod510"), at("unload xtestmod510"));
    EXPECT_LT(at("dtor Histogram@xtestalt510"), at("unload xtestalt510"));
    EXPECT_LT(at("unload xtestalt510"), at("ctor Alt Extension@xtestalt510"));
    EXPECT_EQ(lines.back(), "acquire Alt Extension@xtestalt510");
    EXPECT_EQ(Names(app.GetXExtList()), std::vector<std::string>{"Alt Extension"});
    EXPECT_TRUE(app.GetXDocList()->size() == 0);

    app.Stop();
    lines = log.Take();
    // Shut-down: the last message, no study (which acquires what is left
    // once more), then everything is unlinked.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "message 1010 Alt Extension@xtestalt510",
                         "acquire Alt Extension@xtestalt510", "terminate Alt Extension@xtestalt510",
                         "dtor Alt Extension@xtestalt510", "unload xtestalt510"}));
}

TEST_F(StudySwitchTest, ChoosingTheActiveStudyChangesNothing)
{
    app.Start();
    log.Take();
    app.ChangeStudyByStudyId(1000, 1000);
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
    // A menu id no study has does nothing either.
    app.ChangeStudyByMenuId(4711);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(app.GetActiveStudy(), one);
    app.Stop();
}

TEST_F(StudySwitchTest, AModuleThatFailsLeavesItsPlaceToTheNext)
{
    app.AddStudy("Study Four", 1030, 1030, 3004, 0, {}, {},
                 {{"Any", "nothere510.dll"}, {"Separator", nullptr}, {"Log Extension", kMod}});
    app.Start();
    app.ChangeStudyByMenuId(3004);
    EXPECT_EQ(Names(app.GetXExtList()), (std::vector<std::string>{"-", "Log Extension"}));
    // The module is named as the study table writes it, without ".dll".
    EXPECT_EQ(boxes.Take(), std::vector<std::string>{
                                "error: The evaluation \"Study Four\" is not fully available: "
                                "some of its modules could not be loaded.\n\n"
                                "Error (2): Loading extension library 'nothere510' "
                                "failed."});
    app.Stop();
}

// A study whose modules are missing says so in one box that names the
// evaluation that is not available (the raw library lines alone left the
// user guessing), then each missing library once, however many of the
// study's entries it offers.
TEST_F(StudySwitchTest, MissingModulesAreNamedInOneBox)
{
    app.AddStudy("Study Five", 1040, 1040, 3005, 0, {{"Lanes", "vxnone510.dll"}},
                 {{"Lane Control", "vxnone510.dll"}, {"Region Control", "vxnot510.dll"}},
                 {{"Regions", "vxnot510.dll"},
                  {"Region Table", "vxnot510.dll"},
                  {"Log Extension", kMod},
                  {"Missing", kMod}});
    app.Start();
    boxes.Take();
    app.ChangeStudyByMenuId(3005);
    EXPECT_EQ(Names(app.GetXExtList()), std::vector<std::string>{"Log Extension"});
    EXPECT_EQ(
        boxes.Take(),
        std::vector<std::string>{"error: The evaluation \"Study Five\" is not fully available: "
                                 "some of its modules could not be loaded.\n\n"
                                 "Error (2): Loading extension library 'vxnone510' "
                                 "failed.\n"
                                 "Error (2): Loading extension library 'vxnot510' failed.\n"
                                 "Error (4): Loading extension 'Missing' failed."})
        << "one box for the whole change, each library once";
    // Back to a study whose modules all load: no box.
    app.ChangeStudyByMenuId(3001);
    EXPECT_TRUE(boxes.Take().empty());
    app.Stop();
}

TEST_F(StudySwitchTest, TheStudyButtonAsksForTheEvaluationMode)
{
    EXPECT_EQ(app.ClickStudyHdl(nullptr), 0);
    EXPECT_EQ(app.commands, std::vector<int>{1300});
    EXPECT_EQ(app.SelectStudyHdl(nullptr), 1);
}

TEST_F(StudySwitchTest, UnknownStudiesFallBackToTheDefaultOrToNone)
{
    app.Start();
    app.ChangeStudyByMenuId(3002);
    boxes.Take();
    // An unknown unique id selects the default study.
    app.ChangeStudyByStudyId(4711, 4711);
    EXPECT_EQ(app.GetActiveStudy(), one);
    // Unique id 0 matching nothing leaves no study and nothing loaded.
    log.Take();
    app.ChangeStudyByStudyId(0, 4711);
    EXPECT_EQ(app.GetActiveStudy(), nullptr);
    EXPECT_EQ(app.GetXDocList()->size() + app.GetXCtlList()->size() + app.GetXExtList()->size(),
              0u);
    EXPECT_EQ(app.GetStudyName(), "");
    EXPECT_EQ(app.GetUniqueStudyId(), 0xFFFF);
    app.Stop();
}

TEST_F(StudySwitchTest, EachStudyRemembersItsPreferencesFile)
{
    app.Start();
    SV::DirEntry first(app.GetPreferencesName());
    {
        SV::Config ini(app.GetUserAppIniPath());
        ini.SetGroup("Configuration");
        ini.WriteKey("Study Two", "two.ini");
    }
    app.ChangeStudyByMenuId(3002);
    boxes.Take();
    SV::DirEntry second(app.GetPreferencesName());
    EXPECT_EQ(second.GetName(), "two.ini");
    EXPECT_EQ(second.GetPath().GetFull(), first.GetPath().GetFull());
    {
        SV::Config ini(app.GetUserAppIniPath());
        ini.SetGroup("Configuration");
        EXPECT_EQ(ini.ReadKey("Study One", ""), first.GetName());
    }
    // The study without a key keeps the file in use; leaving it records it.
    app.ChangeStudyByMenuId(3003);
    EXPECT_EQ(SV::DirEntry(app.GetPreferencesName()).GetName(), "two.ini");
    app.ChangeStudyByMenuId(3001);
    EXPECT_EQ(SV::DirEntry(app.GetPreferencesName()).GetName(), first.GetName());
    {
        SV::Config ini(app.GetUserAppIniPath());
        ini.SetGroup("Configuration");
        EXPECT_EQ(ini.ReadKey("Study Two", ""), "two.ini");
        EXPECT_EQ(ini.ReadKey("Study Three", ""), "two.ini");
    }
    boxes.Take();
    app.Stop();
}

TEST_F(StudySwitchTest, TheStudyNameAndTheDefaultParametersFollowTheStudy)
{
    app.Start();
    // The default study has no name of its own in the title and keys.
    EXPECT_EQ(app.GetStudyName(), "");
    EXPECT_EQ(app.GetStudyName(true), "Study One");
    app.ChangeStudyByMenuId(3002);
    boxes.Take();
    EXPECT_EQ(app.GetStudyName(), "Study Two");
    EXPECT_EQ(app.GetUniqueStudyId(), 1010);
    ASSERT_NE(DefaultParameter::Instance(), nullptr);
    // Every open evaluation works with the new study's default parameters,
    // whatever it had before.
    XData data(&app, 1, true);
    data.GetParameterPool() = ParameterPool(SV::String("own"), 5);
    app.ChangeStudyByMenuId(3003);
    EXPECT_EQ(data.GetParameterPool().SharedData(), DefaultParameter::Instance()->SharedData());
    app.Stop();
    // The active study's name is what the next start-up returns to.
    SV::Config ini(app.GetUserAppIniPath());
    ini.SetGroup("Application");
    EXPECT_EQ(ini.ReadKey("Current", ""), "Study Three");
}

class GlpStudyTest : public ::testing::Test
{
protected:
    void TearDown() override { XAppExtension::SetUserLevel(-1); }
    ModuleLog log;
    Boxes boxes;
    TestXApp app;
};

TEST_F(GlpStudyTest, AFailedGxpPartRemovesTheSuffix)
{
    struct Case
    {
        short level;
        bool linked;
        const char* name;
    } cases[] = {
        {1, true, "Glp Study (GxP)"}, // administrator
        {2, true, "Glp Study (GxP)"}, // user in a fully GxP study
        {0, false, "Glp Study"},      // no user protection: no GxP part
        {-1, false, "Glp Study"},     // nobody logged in
    };
    Study* glp = app.AddStudy("Glp Study", 1000, 1000, 3001, 0x1, {}, {},
                              {{"Log Glp", kMod}, {"Log Extension", kMod}});
    app.SetDefaultStudyId(1000);
    app.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // As a login does: the user's level, full GxP mode, then the study
        // is entered again.
        app.GetUserInfo().level = c.level;
        app.SetStudyGlpMode(0x6, true);
        EXPECT_TRUE(app.IsStudyGlp());
        app.ChangeStudyByStudyId(1000, 1000);
        EXPECT_EQ(app.GetXExtList()->FindModule(SV::String("Log Glp")) >= 0, c.linked);
        EXPECT_EQ(glp->GetName(), c.name);
        EXPECT_EQ(app.IsStudyGlp(), c.linked);
        // The GxP extension is reloaded on every entry; the other one stays.
        std::vector<std::string> lines = log.Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "dtor Log Extension@xtestmod510"), 0);
    }
    EXPECT_TRUE(boxes.Take().empty()) << "a refused GxP part is not reported";
    app.Stop();
}

} // namespace VEXA_UNITY_ID
} // namespace
