// The main function of every test executable (vexa_add_test links it): a
// sandbox of folders per test (see test_environment.h), the environment put
// back after each test, the layers' test-end hooks, child entries, and the
// sanitizers' settings, so that a test program behaves the same under ctest
// and when run by hand.

#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/test_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

extern char** environ;

// Sanitizer findings fail the test program, leaks included; the system
// libraries' leaks of testing/lsan.supp are left out. Freed memory is
// overwritten, so that a use after free inside an uninstrumented library
// (the toolkit's handler of an event whose widget the handler deleted)
// reads garbage and fails instead of running on with stale contents.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:abort_on_error=0:max_free_fill_size=4096";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VEXA_SOURCE_DIR "/testing/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace VexaTest {

namespace {

struct Hook
{
    const char* name;
    HookFunction function;
};

std::vector<Hook>& Hooks()
{
    static std::vector<Hook> hooks;
    return hooks;
}

std::vector<Hook>& StartHooks()
{
    static std::vector<Hook> hooks;
    return hooks;
}

void RunStartHooks()
{
    for (const Hook& hook : StartHooks())
        hook.function();
}

std::map<std::string, ChildFunction>& Children()
{
    static std::map<std::string, ChildFunction> children;
    return children;
}

std::string& CurrentFolder()
{
    static std::string folder;
    return folder;
}

const char* const kFolderVariables[][2] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_RUNTIME_DIR", "run"},
    {"XDG_DOCUMENTS_DIR", "docs"},
    {"VEXA_SHARED_DIR", "shared"},
    {"TMPDIR", "tmp"},
};

// Makes the folders under `folder` and points the variables at them.
bool EnterFolders(const std::string& folder)
{
    for (const auto& [variable, name] : kFolderVariables) {
        const std::string path = folder + "/" + name;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "test main: cannot make %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        ::setenv(variable, path.c_str(), 1);
    }
    return true;
}

std::map<std::string, std::string> Environment()
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env.emplace(std::string(*e, size_t(eq - *e)), std::string(eq + 1));
    }
    return env;
}

// Changes only what differs, so that values code keeps from getenv stay
// valid where the test did not touch them.
void RestoreEnvironment(const std::map<std::string, std::string>& saved)
{
    const std::map<std::string, std::string> now = Environment();
    for (const auto& [name, value] : now)
        if (!saved.count(name)) ::unsetenv(name.c_str());
    for (const auto& [name, value] : saved) {
        const auto it = now.find(name);
        if (it == now.end() || it->second != value) ::setenv(name.c_str(), value.c_str(), 1);
    }
}

class SandboxListener : public ::testing::EmptyTestEventListener
{
public:
    explicit SandboxListener(std::string root) : m_root(std::move(root)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_saved = Environment();
        const std::string folder = m_root + "/" + std::to_string(++m_count);
        if (::mkdir(folder.c_str(), 0700) != 0 || !EnterFolders(folder)) {
            std::fprintf(stderr, "test main: cannot make the test's folders under %s\n",
                         m_root.c_str());
            std::_Exit(2);
        }
        CurrentFolder() = folder;
        RunStartHooks();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const std::vector<Hook>& hooks = Hooks();
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
            it->function();
        RestoreEnvironment(m_saved);
        RemoveTree(CurrentFolder());
        CurrentFolder() = m_root + "/process";
    }

private:
    std::string m_root;
    std::map<std::string, std::string> m_saved;
    int m_count = 0;
};

// The process's own folders: under TMPDIR as found, with a process folder
// for what runs before the first and after the last test.
std::string MakeRoot()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/vexa-test.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::fprintf(stderr, "test main: cannot make %s: %s\n", templ.c_str(),
                     std::strerror(errno));
        std::_Exit(2);
    }
    const std::string root = buf.data();
    const std::string process = root + "/process";
    if (::mkdir(process.c_str(), 0700) != 0 || !EnterFolders(process)) std::_Exit(2);
    // SANE reads its configuration folder once per process and finds no
    // scanner unless a test names its test backend there: one folder for
    // the whole process, kept from test to test.
    const std::string sane = process + "/sane";
    if (::mkdir(sane.c_str(), 0700) != 0) std::_Exit(2);
    ::setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
    CurrentFolder() = process;
    return root;
}

} // namespace

const std::string& TestFolder()
{
    return CurrentFolder();
}

TestStartHook::TestStartHook(const char* name, HookFunction function)
{
    StartHooks().push_back({name, function});
}

TestEndHook::TestEndHook(const char* name, HookFunction function)
{
    Hooks().push_back({name, function});
}

ChildEntry::ChildEntry(const char* name, ChildFunction function)
{
    Children()[name] = function;
}

std::vector<std::string> ChildCommand(const char* name)
{
    return {SelfPath(), std::string("--vexa-child=") + name};
}

} // namespace VexaTest

int main(int argc, char** argv)
{
    static const char kChild[] = "--vexa-child=";
    if (argc >= 2 && std::strncmp(argv[1], kChild, sizeof kChild - 1) == 0) {
        const auto& children = VexaTest::Children();
        const auto it = children.find(argv[1] + sizeof kChild - 1);
        if (it == children.end()) {
            std::fprintf(stderr, "no child entry %s\n", argv[1] + sizeof kChild - 1);
            return 2;
        }
        VexaTest::RunStartHooks();
        return it->second();
    }

    ::testing::InitGoogleMock(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    // Qt's head-less platform unless a test run asks for another (a real
    // display).
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string root = VexaTest::MakeRoot();
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new VexaTest::SandboxListener(root));
    const int rc = RUN_ALL_TESTS();
    VexaTest::RemoveTree(root);
    return rc;
}
