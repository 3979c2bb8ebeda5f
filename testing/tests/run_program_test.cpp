// The test-support library: outside programs run without a shell, with
// their exit code and output, input, an output file and a time limit.

#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A child entry of this test program (no test of its own).
VEXA_TEST_CHILD(ExitWithSeven)
{
    std::printf("child says hello\n");
    return 7;
}

TEST(RunProgram, ReturnsExitCodeAndOutputOfBothStreams)
{
    // Exit code, standard output and standard error all reach the test.
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({"sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(r.exitCode, 3) << r;
    EXPECT_NE(r.output.find("out"), std::string::npos) << r;
    EXPECT_NE(r.output.find("err"), std::string::npos) << r;
    EXPECT_FALSE(r.Succeeded());
    std::ostringstream shown;
    shown << r;
    EXPECT_NE(shown.str().find("exit code 3"), std::string::npos) << "a failure shows the code";

    const VexaTest::ProgramResult quiet =
        VexaTest::RunProgram({"sh", "-c", "echo err >&2"}, {.keepErrors = false});
    EXPECT_EQ(quiet.output, "") << "standard error dropped when asked";
}

TEST(RunProgram, PassesArgumentsAsGivenWithoutAShell)
{
    // Spaces, quotes and shell characters reach the program unchanged.
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({"printf", "%s|", "a b", "'q'", "$HOME", "x;y"});
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(r.output, "a b|'q'|$HOME|x;y|");
}

TEST(RunProgram, FeedsInputAndWritesOutputFile)
{
    // Input larger than a pipe holds reaches the program whole; output can go
    // to a file.
    VexaTest::TempFolder dir;
    const std::string input(200000, 'z');
    VexaTest::RunOptions options;
    options.input = input;
    options.outputFile = dir / "out.txt";
    const VexaTest::ProgramResult r = VexaTest::RunProgram({"cat"}, options);
    ASSERT_EQ(r.exitCode, 0) << r;
    EXPECT_EQ(VexaTest::ReadFile(dir / "out.txt"), input);
    EXPECT_EQ(r.output, "");

    const VexaTest::ProgramResult early =
        VexaTest::RunProgram({"true"}, {.input = std::string(1 << 20, 'x')});
    EXPECT_EQ(early.exitCode, 0) << "a program that reads no input does not hang or kill us";
}

TEST(RunProgram, ReportsMissingProgramsSignalsAndTheTimeLimit)
{
    // A program that is not there, one ended by a signal and one that runs
    // too long each give a code of their own.
    EXPECT_EQ(VexaTest::RunProgram({"no-such-program-of-vexa"}).exitCode, 127);
    EXPECT_EQ(VexaTest::FindProgram("no-such-program-of-vexa"), "");
    EXPECT_NE(VexaTest::FindProgram("sh"), "");
    EXPECT_EQ(VexaTest::RunProgram({"sh", "-c", "kill -TERM $$"}).exitCode, 128 + 15);
    const VexaTest::ProgramResult slow =
        VexaTest::RunProgram({"sleep", "30"}, {.timeoutSeconds = 1});
    EXPECT_EQ(slow.exitCode, -1) << slow;
}

TEST(RunProgram, ChildEntriesRunByNameAndAreNoTests)
{
    // A child entry runs when the program is started for it, and the test
    // listing does not show it.
    const VexaTest::ProgramResult r = VexaTest::RunProgram(VexaTest::ChildCommand("ExitWithSeven"));
    EXPECT_EQ(r.exitCode, 7) << r;
    EXPECT_NE(r.output.find("child says hello"), std::string::npos) << r;
    const VexaTest::ProgramResult list =
        VexaTest::RunProgram({VexaTest::SelfPath(), "--gtest_list_tests"});
    ASSERT_EQ(list.exitCode, 0) << list;
    EXPECT_EQ(list.output.find("ExitWithSeven"), std::string::npos) << list;
    EXPECT_NE(list.output.find("ChildEntriesRunByNameAndAreNoTests"), std::string::npos) << list;
}

} // namespace
