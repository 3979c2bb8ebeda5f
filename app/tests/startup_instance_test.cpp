// One program per user and session: the hand-over block, the start
// switches, the configuration folder check and two real starts of the
// program, the second handing its files to the first.

#include "app/vexa_app.h"
#include "framework/app/single_instance_block.h"
#include "image/tests/grey_tiff.h"
#include "platform/win/file_mapping.h"
#include "testing/child_guard.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"
#include "testing/test_installation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Clock = std::chrono::steady_clock;

TEST(StartupBlock, ArgumentsAreCutAndCountedAsTheBlockHolds)
{
    std::vector<unsigned char> block(SingleInstanceBlock::kSize, 0xEE);
    std::vector<std::string> args;
    for (int i = 0; i < 300; ++i)
        args.push_back("file" + std::to_string(i) + ".vdx");
    args[1] = std::string(300, 'x');
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    SingleInstanceBlock::WriteArgs(block.data(), static_cast<int>(argv.size()), argv.data());

    const std::vector<std::string> got = SingleInstanceBlock::ReadArgs(block.data());
    ASSERT_EQ(got.size(), 256u) << "only the first 256 arguments are handed over";
    EXPECT_EQ(got[0], "file0.vdx");
    EXPECT_EQ(got[1], std::string(255, 'x')) << "an argument is cut to 255 characters";
    EXPECT_EQ(got[255], "file255.vdx");
    EXPECT_EQ(block[4 + 256 * 1 + 255], 0) << "the cut argument is terminated";
}

TEST(StartupBlock, ReadingIsBoundedWhateverTheBlockHolds)
{
    struct Case
    {
        int32_t count;
        size_t expected;
    } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {256, 256}, {257, 256}, {0x7FFFFFFF, 256}};
    for (const Case& c : cases) {
        // Every slot full to its last byte, without a terminating NUL.
        std::vector<unsigned char> block(SingleInstanceBlock::kSize, 'a');
        for (int b = 0; b < 4; ++b)
            block[SingleInstanceBlock::kCountOffset + b] =
                static_cast<unsigned char>(static_cast<uint32_t>(c.count) >> (8 * b));
        const std::vector<std::string> got = SingleInstanceBlock::ReadArgs(block.data());
        ASSERT_EQ(got.size(), c.expected) << "count " << c.count;
        for (const std::string& s : got)
            EXPECT_EQ(s.size(), 256u) << "a slot is read within its 256 bytes";
    }
}

TEST(StartupBlock, MainWindowIsLittleEndian)
{
    std::vector<unsigned char> block(SingleInstanceBlock::kSize, 0);
    SingleInstanceBlock::WriteMainWindow(block.data(), 0x01020304u);
    EXPECT_EQ(block[0], 0x04);
    EXPECT_EQ(block[3], 0x01);
    EXPECT_EQ(SingleInstanceBlock::ReadMainWindow(block.data()), 0x01020304u);
}

TEST(StartupSwitches, SecondCharacterDOfTheFirstArgumentSkipsTheSplash)
{
    struct Case
    {
        std::vector<const char*> argv;
        bool skips;
    } cases[] = {
        {{"vexa510", "-dde"}, true},
        {{"vexa510", "/d"}, true},
        {{"vexa510", "-d"}, true},
        {{"vexa510", "c:\\x.vdx"}, false},
        {{"vexa510", "/data/x.vdx"}, true}, // a path whose second letter is d
        {{"vexa510"}, false},
        {{"vexa510", ""}, false},
        {{"vexa510", "x.vdx", "-d"}, false},
    };
    for (Case& c : cases)
        EXPECT_EQ(VexaApp::SkipsSplash(static_cast<int>(c.argv.size()),
                                       const_cast<char**>(c.argv.data())),
                  c.skips)
            << (c.argv.size() > 1 ? c.argv[1] : "(none)");
}

TEST(StartupConfigFolder, UsableFolderIsAcceptedAndRightsAreNeverWidened)
{
    VexaTest::TempFolder scratch("config-check");
    ASSERT_TRUE(scratch.IsValid());
    const std::string base = scratch.Path();
    const std::string good = base + "/good";
    const std::string readOnly = base + "/readonly";
    const std::string file = base + "/file";
    mkdir(good.c_str(), 0700);
    mkdir(readOnly.c_str(), 0500);
    std::ofstream(file) << "x";
    struct Case
    {
        std::string path;
        bool usable;
    } cases[] = {{good, true},
                 {readOnly, geteuid() == 0},
                 {file, false},
                 {base + "/missing", false},
                 {"", false}};
    for (const Case& c : cases) {
        struct stat before
        {
        };
        const bool existed = stat(c.path.c_str(), &before) == 0;
        EXPECT_EQ(GrantConfigFolderAccess(SV::String(c.path.c_str())), c.usable) << c.path;
        struct stat after
        {
        };
        if (existed) {
            ASSERT_EQ(stat(c.path.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode) << "rights of " << c.path << " unchanged";
        }
    }
}

// --- Two real starts of the program ---------------------------------------

// The build's program in an installation of the test's own.
std::string ProgramPath()
{
    return VexaTest::InstalledProgram("vexa510");
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The first start's study: one without an image document, so that it has
// no open interface and reports the files handed to it (the image
// document installs the interface of image evaluations).
// The grey image study: the handed-over TIFFs open there without a question.
void StartInGreyImageStudy()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config && *config) << "the test runs with a settings folder of its own";
    const std::filesystem::path folder = std::filesystem::path(config) / "Kolvane" / "Vexa";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "vexa510.ini") << "[Application]\nCurrent=Annotation\n";
}

// Starts the program with its output in a file; the environment is this
// test's own (its runtime folder decides who is first). The guard kills it
// if the test ends early.
pid_t Start(VexaTest::ChildGuard& children, const std::string& program,
            const std::vector<std::string>& args, const std::string& output)
{
    std::vector<std::string> command{program};
    command.insert(command.end(), args.begin(), args.end());
    return children.Spawn(command, output, {"QT_QPA_PLATFORM=offscreen"});
}

template <class Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

TEST(StartupHandOver, SecondStartHandsItsFilesToTheFirstAndEnds)
{
    const std::string program = ProgramPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(runtime && *runtime) << "the test runs with a runtime folder of its own";
    const std::string socket = std::string(runtime) + "/Vexa.socket";
    VexaTest::TempFolder scratch("handover");
    ASSERT_TRUE(scratch.IsValid());
    const std::string dir = scratch.Path();
    VexaTest::ChildGuard children;
    const std::string firstOut = dir + "/first.log";
    const std::string secondOut = dir + "/second.log";

    // A socket left by an earlier test's killed program must not count as
    // ready (the program itself replaces it).
    std::filesystem::remove(socket);
    StartInGreyImageStudy();
    const pid_t first = Start(children, program, {"-d"}, firstOut);
    ASSERT_GT(first, 0);
    int status = 0;
    const bool ready =
        WaitFor([&] { return std::filesystem::exists(socket) || !children.Running(first); },
                std::chrono::seconds(60));
    ASSERT_TRUE(ready && std::filesystem::exists(socket))
        << "the first start listens for later ones; its output:\n"
        << ReadAll(firstOut);

    const std::string names[] = {dir + "/a.tif", dir + "/b.TIF", dir + "/c.tif"};
    for (const std::string& n : names)
        ASSERT_TRUE(imagetest::WriteGreyTiff(
            n, 8, 4, 16, [](uint32_t x, uint32_t y) { return uint16_t(100 * x + y); }));
    // The last is named relative to the second start's own working folder,
    // which is not the first one's: it arrives named from the root.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::string full = (std::filesystem::current_path() / "c.tif").string();
    const pid_t second = Start(children, program, {"-d", names[0], names[1], "c.tif"}, secondOut);
    std::filesystem::current_path(before);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(children.Wait(second, status, std::chrono::seconds(60)))
        << "the second start ends after the hand-over";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(secondOut);

    // The first instance logs each file it was asked to open, in order, and
    // opens it.
    const bool arrived = WaitFor([&] { return ReadAll(firstOut).find(full) != std::string::npos; },
                                 std::chrono::seconds(20));
    const std::string log = ReadAll(firstOut);
    EXPECT_TRUE(arrived) << log;
    const size_t a = log.find("open request: " + names[0]);
    const size_t b = log.find("open request: " + names[1]);
    const size_t c = log.find("open request: " + full);
    EXPECT_NE(a, std::string::npos) << log;
    EXPECT_TRUE(a < b && b < c) << "the files arrive in command-line order\n" << log;
    EXPECT_EQ(log.find("open request: -d"), std::string::npos) << "switches are no files";
    EXPECT_TRUE(children.Running(first)) << "the first start keeps running";
    children.Stop(first, SIGTERM);
}

// Regression: when the single-instance block could not be made the program
// ended at once with status 0, no window and no word, as after a hand-over.
// It says what could not be made and why, and fails.
TEST(StartupHandOver, WithoutItsBlockTheProgramSaysWhyAndFails)
{
    const std::string program = ProgramPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    VexaTest::TempFolder scratch("no-block");
    ASSERT_TRUE(scratch.IsValid());
    const std::string dir = scratch.Path();
    struct Case
    {
        const char* name;
        std::function<void(const std::string& runtime)> spoil;
        const char* what;
    };
    const Case cases[] = {
        // The lock's name is taken by a folder.
        {"lock",
         [](const std::string& runtime) {
             std::filesystem::create_directory(runtime + "/Vexa.lock");
         },
         "lock file"},
        // The block's name in shared memory is held by an object that
        // others may read (as a foreign or unwritable /dev/shm gives).
        {"block",
         [](const std::string& runtime) {
             VexaTest::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
             const int fd =
                 shm_open(Win::FileMappingSystemName("Vexa").c_str(), O_RDWR | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             fchmod(fd, 0644);
             close(fd);
         },
         "single-instance block /dev/shm/Vexa."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string runtime = dir + "/" + c.name;
        ASSERT_TRUE(std::filesystem::create_directory(runtime));
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        c.spoil(runtime);
        VexaTest::ChildGuard children;
        const std::string out = dir + "/" + c.name + ".log";
        const pid_t pid = children.Spawn(
            {program, "-d"}, out, {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime});
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(children.Wait(pid, status, std::chrono::seconds(60))) << ReadAll(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << ReadAll(out);
        const std::string log = ReadAll(out);
        EXPECT_NE(log.find(std::string("Vexa cannot start: the ") + c.what), std::string::npos)
            << log;
        if (std::string(c.name) == "block") {
            VexaTest::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
            shm_unlink(Win::FileMappingSystemName("Vexa").c_str());
        }
    }
}

// Regression: with the lock held but its /dev/shm block gone (a cleaner of
// shared memory took it), a later start waited 60 s without a window and
// then said that Vexa "does not answer". The running instance, asked over
// its socket, gets the files through a block made anew within seconds; one
// that does not answer (stopped) is said to at once.
TEST(StartupHandOver, RegressionAGoneBlockIsMadeAnewOrSaidAtOnce)
{
    const std::string program = ProgramPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/Vexa.socket";
    const std::string block = Win::FileMappingSystemName("Vexa");
    VexaTest::TempFolder scratch("handover-gone");
    ASSERT_TRUE(scratch.IsValid());
    const std::string dir = scratch.Path();
    VexaTest::ChildGuard children;
    const std::string firstOut = dir + "/first.log";
    std::filesystem::remove(socket);
    StartInGreyImageStudy();
    const pid_t first = Start(children, program, {"-d"}, firstOut);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(60)))
        << ReadAll(firstOut);
    // The socket listens once the block names the main window.
    const std::string image = dir + "/gone.tif";
    ASSERT_TRUE(imagetest::WriteGreyTiff(image, 4, 4, 16,
                                         [](uint32_t x, uint32_t y) { return uint16_t(x + y); }));

    ASSERT_EQ(shm_unlink(block.c_str()), 0) << "the first start's block is there to be taken";
    const auto started = Clock::now();
    const pid_t second = Start(children, program, {"-d", image}, dir + "/second.log");
    int status = 0;
    ASSERT_TRUE(children.Wait(second, status, std::chrono::seconds(90)));
    const auto took = Clock::now() - started;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir + "/second.log");
    EXPECT_LT(took, std::chrono::seconds(15)) << "handed over, not waited out";
    EXPECT_TRUE(WaitFor([&] { return ReadAll(firstOut).find("open request: " + image) !=
                                     std::string::npos; },
                        std::chrono::seconds(20)))
        << ReadAll(firstOut);

    // Stopped, with its block gone again: the later start says so at once.
    ASSERT_EQ(shm_unlink(block.c_str()), 0) << "the block made anew";
    ASSERT_EQ(kill(first, SIGSTOP), 0);
    const auto again = Clock::now();
    const std::string thirdOut = dir + "/third.log";
    const pid_t third = Start(children, program, {"-d", image}, thirdOut);
    const bool ended = children.Wait(third, status, std::chrono::seconds(90));
    kill(first, SIGCONT);
    ASSERT_TRUE(ended);
    EXPECT_LT(Clock::now() - again, std::chrono::seconds(15));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    const std::string said = ReadAll(thirdOut);
    EXPECT_NE(said.find("Vexa cannot start: Vexa is running already (it holds "), std::string::npos)
        << said;
    EXPECT_NE(said.find("has gone and it does not answer on " + socket), std::string::npos)
        << said;
    children.Stop(first, SIGTERM);
}

TEST(StartupHandOver, LaterStartsAtTheSameMomentHandOverOneAfterTheOther)
{
    const std::string program = ProgramPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/Vexa.socket";
    VexaTest::TempFolder scratch("handover-two");
    ASSERT_TRUE(scratch.IsValid());
    const std::string dir = scratch.Path();
    VexaTest::ChildGuard children;
    const std::string firstOut = dir + "/first.log";
    std::filesystem::remove(socket);
    StartInGreyImageStudy();
    const pid_t first = Start(children, program, {"-d"}, firstOut);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(60)))
        << ReadAll(firstOut);

    // Each later start writes the one block; the hand-over lock keeps one
    // from overwriting the other's files before they were read.
    std::vector<pid_t> later;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back(dir + "/later" + std::to_string(i) + ".tif");
        ASSERT_TRUE(imagetest::WriteGreyTiff(
            names.back(), 4, 4, 16, [](uint32_t x, uint32_t y) { return uint16_t(x + y); }));
        later.push_back(
            Start(children, program, {"-d", names.back()}, dir + "/later" + std::to_string(i)));
    }
    for (pid_t pid : later) {
        int status = 0;
        ASSERT_TRUE(children.Wait(pid, status, std::chrono::seconds(60)));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const bool all = WaitFor(
        [&] {
            const std::string log = ReadAll(firstOut);
            for (const std::string& n : names)
                if (log.find("open request: " + n) == std::string::npos) return false;
            return true;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(all) << ReadAll(firstOut);
    children.Stop(first, SIGTERM);
}

} // namespace VEXA_UNITY_ID
} // namespace
