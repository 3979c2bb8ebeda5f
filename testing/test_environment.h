#pragma once
// What the shared test main (testing/test_main.cpp) gives every test, and
// the two ways a library's test support plugs into it.
//
// Every test runs with folders of its own, made before the test and removed
// after it: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR, XDG_DOCUMENTS_DIR, VEXA_SHARED_DIR and TMPDIR point into
// them (SANE_CONFIG_DIR into a folder of the process, which SANE reads only
// once); every other environment variable a test changed is put back after
// it. Tests never see the user's real HOME or runtime folder, also when a
// test program is run by hand.

#include <string>
#include <vector>

namespace VexaTest {

// The folder that holds the running test's HOME, XDG and temporary folders.
const std::string& TestFolder();

// Work done before every test, once its folders are made, in order of
// registration (and before a child entry runs): sets up what a layer gives
// each test, as the installation a test's program runs in.
//
//     const VexaTest::TestStartHook kInstall("installation", &EnterInstallation);
using HookFunction = void (*)();
struct TestStartHook
{
    TestStartHook(const char* name, HookFunction function);
};

// Work done after every test, in reverse order of registration: tears down
// what a layer keeps for the process (its application object, its shared
// pools), so that the next test starts as in a fresh process. Registered
// by a static object of a layer's test support:
//
//     const VexaTest::TestEndHook kResetPool("default parameters", &ResetPool);
struct TestEndHook
{
    TestEndHook(const char* name, HookFunction function);
};

// A child process's side of a test, run by its own name instead of as a
// test (the test program started with "--vexa-child=<name>"): it is no
// test itself, so it is neither listed nor registered nor counted as
// skipped. Its return value is the process's exit code.
//
//     VEXA_TEST_CHILD(SaveOverAndOver) { ...; return 0; }
//     children.Spawn(VexaTest::ChildCommand("SaveOverAndOver"));
using ChildFunction = int (*)();
struct ChildEntry
{
    ChildEntry(const char* name, ChildFunction function);
};
// The command line that runs a child entry of this test program.
std::vector<std::string> ChildCommand(const char* name);

} // namespace VexaTest

#define VEXA_TEST_CHILD(name)                                                                      \
    static int VexaTestChild_##name();                                                             \
    static const ::VexaTest::ChildEntry kVexaTestChildEntry_##name(#name, &VexaTestChild_##name);  \
    static int VexaTestChild_##name()
