/*
 * Loads small test libraries through the Windows calls and checks which file a name leads to.
 * Which asks a loaded module for its number, 1 for wintestlib and 2 for winlibtest, so the tests
 * recognise a library by its answer instead of its path. The other tests cover refused loads with
 * their error codes, and the paths reported for modules, addresses and the program itself.
 */
#include "platform/win/library.h"

#include "platform/win/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace Win;

namespace {

using WhichFn = int (*)();
using AddFn = int (*)(int, int);

// Returns -1 when the module lacks the function, a value neither test library gives, so a failed
// lookup cannot pass for a wrong library.
int Which(HMODULE module)
{
    auto fn = reinterpret_cast<WhichFn>(GetProcAddress(module, "which_library"));
    return fn ? fn() : -1;
}

TEST(Library, WindowsNamesResolveInTheProgramFolder)
{
    struct Case
    {
        const char* name;
        int which;
    };
    // Case, a missing extension and ".so" in place of ".dll" all lead to the same file. The rows
    // with 2 need the "lib" prefix added to find theirs.
    const Case cases[] = {
        {"wintestlib.dll", 1}, {"WinTestLib.DLL", 1}, {"wintestlib", 1},
        {"wintestlib.so", 1},  {"winlibtest.dll", 2}, {"winlibtest", 2},
    };
    for (const Case& c : cases) {
        HMODULE m = LoadLibraryA(c.name);
        ASSERT_NE(m, nullptr) << c.name << ": " << LastLibraryErrorText();
        EXPECT_EQ(Which(m), c.which) << c.name;
        EXPECT_TRUE(FreeLibrary(m));
    }
    const std::string full = ProgramFolder() + "/wintestlib.dll";
    HMODULE m = LoadLibraryA(full.c_str());
    ASSERT_NE(m, nullptr);
    auto add = reinterpret_cast<AddFn>(GetProcAddress(m, "add_numbers"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(40, 2), 42);
    EXPECT_EQ(GetProcAddress(m, "no_such_function"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    FreeLibrary(m);
}

TEST(Library, LoadsStayLocalToTheirLibrary)
{
    // Both modules stay loaded together, since a clash between their equally named functions could
    // not show with one at a time.
    HMODULE a = LoadLibraryA("wintestlib.dll");
    HMODULE b = LoadLibraryA("winlibtest.dll");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Which(a), 1);
    EXPECT_EQ(Which(b), 2) << "the same name in two libraries is two functions";
    FreeLibrary(a);
    FreeLibrary(b);
}

TEST(Library, NeverFromTheCurrentFolder)
{
    TempFolder dir;
    // The planted file is a copy of a library that loads, so a refusal comes from where it lies
    // and not from what it holds.
    std::filesystem::copy_file(ProgramFolder() + "/wintestlib.so", dir / "planted.so");
    const std::string previous = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    EXPECT_EQ(LoadLibraryA("planted.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA("planted"), nullptr);
    // The working folder belongs to the whole process, so it is set back for later tests and
    // before dir goes away.
    ASSERT_EQ(chdir(previous.c_str()), 0);
}

TEST(Library, BrokenAndMissingFiles)
{
    TempFolder dir;
    TempFolder::Write(dir / "broken.so", "not a library");
    // The file exists but is no library, which gives a different error from a name that is not
    // found. The path also mixes in a backslash as separator.
    EXPECT_EQ(LoadLibraryA((dir.Path() + "\\broken.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_FALSE(LastLibraryErrorText().empty());
    EXPECT_EQ(LoadLibraryA("no_such_module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "which_library"), nullptr);
}

TEST(Library, ModuleAndProgramNames)
{
    const std::string& program = ProgramPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.substr(0, ProgramFolder().size() + 1), ProgramFolder() + "/");
    // Which is compiled into the test program, so its address must lead to the program's own path.
    EXPECT_EQ(ModulePathOfAddress(reinterpret_cast<const void*>(&Which)), program);

    HMODULE m = LoadLibraryA("wintestlib.dll");
    ASSERT_NE(m, nullptr);
    char name[MAX_PATH];
    const DWORD n = GetModuleFileNameA(m, name, MAX_PATH);
    EXPECT_EQ(std::string(name, n), ProgramFolder() + "/wintestlib.so");
    const void* fn = reinterpret_cast<const void*>(GetProcAddress(m, "add_numbers"));
    EXPECT_EQ(ModulePathOfAddress(fn), ProgramFolder() + "/wintestlib.so");

    // Eight bytes hold seven characters and the terminator. A cut name returns the buffer size, 8,
    // whereas a name that fits returns its length without the terminator.
    char small[8];
    EXPECT_EQ(GetModuleFileNameA(m, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(name, 7)) << "cut and terminated";
    EXPECT_EQ(GetModuleFileNameA(nullptr, name, MAX_PATH), program.size());
    FreeLibrary(m);
}

} // namespace
