// The Help commands of the program's application object over the studies and
// manuals of the program's own study table: each opens its page of the user
// guide in the desktop's viewer (a launcher of the test stands in for it).

#include "app/study_table.h"
#include "app/tests/image_study_app.h"
#include "framework/x_ids.h"
#include "platform/win/shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace {
namespace VEXA_UNITY_ID {

using imagestudy::ImageStudyApp;

// The guide's pages, each with its name as its only text, in a folder of the
// test that $VEXA_GUIDE_DIR names; what the launcher is given is recorded.
class HelpGuide : public ImageStudyApp
{
protected:
    HelpGuide()
    {
        guide = dir.Path() + "/guide";
        seen = dir.Path() + "/seen.txt";
        std::filesystem::create_directories(guide);
        for (const char* page : {"index", "images", "1d-evaluation", "2d-densitometry", "tlc",
                                 "colonies", "arrays", "measurement", "gxp", "files"})
            std::ofstream(guide + "/" + page + ".html") << page;
        const std::string launcher = dir.Path() + "/launcher.sh";
        std::ofstream(launcher) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen << "'\n";
        ::chmod(launcher.c_str(), 0700);
        Win::SetShellLauncher(launcher);
        ::setenv("VEXA_GUIDE_DIR", guide.c_str(), 1);
    }
    ~HelpGuide() override
    {
        ::unsetenv("VEXA_GUIDE_DIR");
        Win::SetShellLauncher(std::string());
    }
    // The page the launcher was given (its file's name without ".html")
    // after what is done; "(nothing)" when it was given none.
    template <typename F> std::string Opened(F&& what)
    {
        std::remove(seen.c_str());
        what();
        if (!SV::TestSupport::ProcessEventsUntil(
                [&] { return std::ifstream(seen).good() && std::ifstream(seen).peek() != EOF; },
                5000))
            return "(nothing)";
        const std::string file = filestest::Bytes(seen);
        const std::string folder = guide + "/";
        if (file.rfind(folder, 0) != 0 || !file.ends_with(".html")) return file;
        return file.substr(folder.size(), file.size() - folder.size() - 5);
    }
    std::string guide, seen;
};

// "Help > Contents" opens the page of the evaluation kind in use for every
// study of the program, "Help > Index" the guide's start page.
TEST_F(HelpGuide, EveryStudyOpensThePageOfItsEvaluationKind)
{
    const std::map<uint16_t, std::string> pages = {
        {1000, "images"},
        {1500, "images"},
        {2100, "1d-evaluation"},
        {2110, "1d-evaluation"},
        {2200, "1d-evaluation"},
        {2210, "1d-evaluation"},
        {2300, "tlc"},
        {2500, "1d-evaluation"},
        {3000, "1d-evaluation"},
        {3010, "1d-evaluation"},
        {4000, "arrays"},
        {4010, "arrays"},
        {4200, "arrays"},
        {5100, "2d-densitometry"},
        {5110, "2d-densitometry"},
        {5200, "2d-densitometry"},
        {5210, "2d-densitometry"},
        {5300, "tlc"},
        {5400, "colonies"},
        {5500, "2d-densitometry"},
        {6000, "measurement"},
        {6100, "measurement"},
        {6110, "measurement"},
    };
    StudyList table;
    FillStudyList(table);
    ASSERT_EQ(table.size(), pages.size());
    StudyList* list = app.GetStudyList();
    for (Study* row : table) {
        // The program's row in the application's list, as the study change
        // makes it the active one (in GxP mode its name says so).
        auto* study = new Study;
        study->SetName(row->GetName());
        study->SetMenuText(row->GetMenuText());
        study->SetUniqueId(row->GetUniqueId());
        study->SetFamilyId(row->GetFamilyId());
        list->AddEntry(study);
        for (bool gxp : {false, true}) {
            if (gxp) study->SetName(row->GetName() + SV::String(" (GxP)"));
            list->SetActiveStudy(study);
            EXPECT_EQ(Opened([&] { EXPECT_TRUE(app.AppCommand(ID_HELP_CONTENTS)); }),
                      pages.at(row->GetUniqueId()))
                << row->GetName().StdString() << (gxp ? " (GxP)" : "");
        }
    }
    EXPECT_EQ(Opened([&] { EXPECT_TRUE(app.AppCommand(ID_HELP_INDEX)); }), "index");
    list->SetActiveStudy(nullptr);
    EXPECT_EQ(Opened([&] { EXPECT_TRUE(app.AppCommand(ID_HELP_CONTENTS)); }), "index");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Every manual of the program's studies, none of which is installed as its
// own file, opens the guide's page of its subject.
TEST_F(HelpGuide, EveryManualOfTheProgramOpensThePageOfItsSubject)
{
    const std::map<std::string, std::string> pages = {
        {"Vexa ~Basic", "images"},
        {"Vexa ~Image Processing", "images"},
        {"Vexa ~Array", "arrays"},
        {"Vexa ~Microarray", "arrays"},
        {"Vexa ~1D TLC", "tlc"},
        {"Vexa ~2D TLC", "tlc"},
        {"Vexa ~1D Evaluation", "1d-evaluation"},
        {"Vexa ~1D Evaluation+", "1d-evaluation"},
        {"Vexa ~Multi Labeling", "1d-evaluation"},
        {"Vexa ~2D Densitometry", "2d-densitometry"},
        {"Vexa ~WBA", "2d-densitometry"},
        {"Vexa ~Colony Counting", "colonies"},
    };
    StudyList table;
    FillStudyList(table);
    std::map<std::string, std::string> opened;
    for (const Study* study : table)
        for (const XModule* manual : study->GetManualList())
            opened[manual->GetIdentifier().StdString()] = Opened(
                [&] { EXPECT_TRUE(app.OpenGuide(manual->GetIdentifier(), manual->GetCodeDLL())); });
    EXPECT_EQ(opened, pages);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// With no browser on the system (xdg-open finds no method and fails), Help
// says which page it could not open and where that page lies, instead of the
// bare "no application associated".
TEST_F(HelpGuide, WithoutABrowserHelpNamesThePageAndWhereItIs)
{
    const std::string launcher = dir.Path() + "/no-browser.sh";
    std::ofstream(launcher) << "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n";
    ::chmod(launcher.c_str(), 0700);
    Win::SetShellLauncher(launcher);
    messages.clear();
    EXPECT_FALSE(app.OpenGuide(SV::String("Vexa ~2D TLC"), SV::String()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"Vexa 2D TLC\""), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("no web browser"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(guide + "/tlc.html"), std::string::npos) << messages[0];
}

} // namespace VEXA_UNITY_ID
} // namespace
