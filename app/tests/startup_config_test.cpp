// The program's own keys in the group "XApplication" of the preferences
// file: defaults, the cut format text, and the database path that is read
// but never written.

#include "app/tests/toolkit_start.h"
#include "app/vexa_app.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/svmain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
namespace VEXA_UNITY_ID {

// Reads byte for byte, so line ends stay as they are in the file. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets a fresh VexaApp and its own preferences file. Load() writes the file and makes
// the app read it; the tests then check the getters, or the file again after SaveConfig().
class ProgramConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexaTest::StartProgramToolkit();
        XPointer::Init();
        XPen::Init();
        XPalette::Init();
        const char* home = std::getenv("HOME");
        // The process id keeps test processes running at the same time off each other's file.
        // Tests within one process reuse the name, so TearDown() removes it.
        path = std::string(home ? home : "/tmp") + "/prefs-" + std::to_string(getpid()) + ".ini";
        app = std::make_unique<VexaApp>();
        app->InitVersion();
    }
    void TearDown() override
    {
        // The app goes first, while the palette, pen and pointer tables still exist; these then
        // end in the reverse order of SetUp().
        app.reset();
        XPalette::Terminate();
        XPen::Terminate();
        XPointer::Terminate();
        std::remove(path.c_str());
    }
    void Load(const std::string& text)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadConfig() reads it. Opening it also drops any earlier content.
        std::ofstream(path, std::ios::binary) << text;
        app->SetPreferencesName(SV::String(path.c_str()));
        app->LoadConfig();
    }

    std::string path;
    // Held by pointer so that SetUp() can build it after the toolkit and TearDown() can destroy it
    // before the tables.
    std::unique_ptr<VexaApp> app;
};

TEST_F(ProgramConfig, MissingKeysKeepTheCurrentValuesButExitDefaultsToRelogin)
{
    // A value no default would give, so finding it after Load() shows that the missing DataPath
    // key left it alone.
    app->SetDataPath(SV::String("/before"));
    EXPECT_TRUE(app->IsExitProgram()) << "the value before any configuration";
    Load("[XApplication]\r\nRawDataFilter=*.gel\r\n");
    EXPECT_FALSE(app->IsExitProgram()) << "without AtExit, Exit asks for a new login";
    EXPECT_EQ(std::string(app->GetDataPath().GetStr()), "/before");
    EXPECT_EQ(std::string(app->GetRawDataFilter().GetStr()), "*.gel");
    EXPECT_FALSE(app->IsSubDirDataPath());
}

TEST_F(ProgramConfig, ValuesAreReadAsTheirKinds)
{
    // TwainFileFormat gets 40 characters, 9 more than the 31 that are kept.
    Load("[XApplication]\r\nRawDataPath=/img/*.tif\r\nDataPath=.;/img\r\nSubDirDataPath=1\r\n"
         "TwainTransfer=2\r\nTwainFileFormat=" +
         std::string(40, 'f') + "\r\nAtExit=1\r\nUser Registration=/elsewhere/users.pwd\r\n");
    EXPECT_EQ(std::string(app->GetRawDataPath().GetStr()), "/img/*.tif");
    EXPECT_EQ(std::string(app->GetDataPath().GetStr()), ".;/img");
    EXPECT_TRUE(app->IsSubDirDataPath());
    EXPECT_EQ(app->GetTwainTransfer(), 2);
    EXPECT_EQ(std::string(app->GetTwainFileFormat().GetStr()), std::string(31, 'f'))
        << "a longer format text keeps its first 31 characters";
    EXPECT_TRUE(app->IsExitProgram());
    EXPECT_EQ(std::string(app->GetUserDatabasePath().GetStr()), "/elsewhere/users.pwd")
        << "the login uses the database named by hand";
}

TEST_F(ProgramConfig, SavingWritesTheKeysButNeverTheDatabasePath)
{
    Load("[XApplication]\r\nUser Registration=/elsewhere/users.pwd\r\n");
    // Remove the hand-written key: saving must not bring it back.
    std::ofstream(path, std::ios::binary) << "[XApplication]\r\n";
    app->SetPreferencesName(SV::String(path.c_str()));
    app->SetDataPath(SV::String("/data"));
    app->SetSubDirDataPath(true);
    app->SetExitProgram(true);
    app->SaveConfig();
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("DataPath=/data"), std::string::npos) << text;
    EXPECT_NE(text.find("SubDirDataPath=1"), std::string::npos) << text;
    EXPECT_NE(text.find("AtExit=1"), std::string::npos) << text;
    // Only the key is looked for, since this test sets no format text.
    EXPECT_NE(text.find("TwainFileFormat="), std::string::npos) << text;
    EXPECT_EQ(text.find("User Registration"), std::string::npos) << text;
}

} // namespace VEXA_UNITY_ID
} // namespace
