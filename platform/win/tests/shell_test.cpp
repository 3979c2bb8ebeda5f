#include "platform/win/shell.h"

#include "platform/win/tests/temp_folder.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace Win;

namespace {

// A launcher that records its arguments, one per line in brackets, and
// exits with $FAKE_LAUNCHER_EXIT.
class FakeLauncher
{
public:
    FakeLauncher()
    {
        m_script = m_dir / "launcher";
        TempFolder::Write(m_script,
                          "#!/bin/sh\n"
                          "out=\"$(dirname \"$0\")/args\"\n"
                          "echo \"$#\" > \"$out\"\n"
                          "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\n"
                          "exit ${FAKE_LAUNCHER_EXIT:-0}\n");
        chmod(m_script.c_str(), 0755);
        SetShellLauncher(m_script);
    }
    ~FakeLauncher() { SetShellLauncher(""); }
    // The launcher's exit code (none: 0) while the object lives.
    void ExitWith(const char* code) { m_exit.Set("FAKE_LAUNCHER_EXIT", code); }
    std::string Args() const { return TempFolder::Read(m_dir / "args"); }
    bool Ran() const { return TempFolder::Exists(m_dir / "args"); }
    const TempFolder& Dir() const { return m_dir; }

private:
    TempFolder m_dir;
    std::string m_script;
    VexaTest::ScopedEnv m_exit{"FAKE_LAUNCHER_EXIT", nullptr};
};

intptr_t Open(const std::string& target, const char* verb = "open")
{
    return ShellExecuteA(nullptr, verb, target.c_str(), "", "", SW_RESTORE);
}

TEST(ShellExecute, TargetIsOneArgumentAndNeverACommand)
{
    FakeLauncher launcher;
    TempFolder docs;
    // Blanks, quotes and shell syntax stay part of the one argument; the
    // Windows-1252 name reaches the launcher in UTF-8.
    const std::string name = "report; touch pwned $(id) 'x' \xE9t\xE9.pdf";
    const std::string onDisk = "report; touch pwned $(id) 'x' \xC3\xA9t\xC3\xA9.pdf";
    TempFolder::Write(docs / onDisk, "%PDF");
    EXPECT_GT(Open(docs / name), 32);
    EXPECT_EQ(launcher.Args(), "1\n[" + (docs / onDisk) + "]\n");
    EXPECT_FALSE(TempFolder::Exists(docs / "pwned"));

    // An address goes unchanged; a relative name is made absolute, so a
    // leading '-' never reads as an option.
    EXPECT_GT(Open("https://example.org/a?b=1&c=2"), 32);
    EXPECT_EQ(launcher.Args(), "1\n[https://example.org/a?b=1&c=2]\n");
    const std::string previous = std::filesystem::current_path();
    ASSERT_EQ(chdir(docs.Path().c_str()), 0);
    TempFolder::Write(docs / "-n", "x");
    EXPECT_GT(Open("-n"), 32);
    EXPECT_EQ(launcher.Args(), "1\n[" + docs.Path() + "/-n]\n");
    ASSERT_EQ(chdir(previous.c_str()), 0);
}

TEST(ShellExecute, FailureCodes)
{
    FakeLauncher launcher;
    TempFolder docs;
    EXPECT_EQ(Open(docs / "missing.pdf"), SE_ERR_FNF);
    EXPECT_EQ(Open(docs / "no/missing.pdf"), SE_ERR_PNF);
    EXPECT_FALSE(launcher.Ran()) << "nothing is started for a missing file";
    EXPECT_EQ(Open(""), SE_ERR_FNF);

    TempFolder::Write(docs / "a.xyz", "x");
    struct Case
    {
        const char* exitCode;
        intptr_t result;
    };
    // xdg-open: 3 no tool for the type, 4 the action failed, 2 no such file.
    const Case cases[] = {{"3", SE_ERR_NOASSOC}, {"4", SE_ERR_NOASSOC}, {"2", SE_ERR_FNF}};
    for (const Case& c : cases) {
        launcher.ExitWith(c.exitCode);
        EXPECT_EQ(Open(docs / "a.xyz"), c.result) << "exit " << c.exitCode;
    }
    launcher.ExitWith(nullptr);
    EXPECT_EQ(Open(docs / "a.xyz", "print"), SE_ERR_NOASSOC);
    EXPECT_GT(ShellExecuteA(nullptr, nullptr, (docs / "a.xyz").c_str(), nullptr, nullptr, 1), 32);

    SetShellLauncher(launcher.Dir() / "no-such-launcher");
    EXPECT_EQ(Open(docs / "a.xyz"), SE_ERR_NOASSOC);
}

} // namespace
