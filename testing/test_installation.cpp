/*
 * Builds a small installation tree out of links to the build that the running test program belongs
 * to, plus real copies of its configuration files. The build is found from the program's own
 * location, so the program must lie in a folder directly below the build folder. Any file
 * operation that fails ends the process, so a caller that gets a path back has a finished tree.
 */
#include "testing/test_installation.h"

#include "testing/test_environment.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VexaTest {

namespace {

namespace fs = std::filesystem;

fs::path OwnFile()
{
    // readlink adds no terminating NUL, so the string is made from the returned length. A failure
    // gives an empty path.
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? fs::path(std::string(buf, size_t(n))) : fs::path();
}

// The names of the configuration files the build ships, as the build lists
// them (testing/CMakeLists.txt).
const std::vector<std::string>& ShippedConfig(const fs::path& build)
{
    // Read once per process: the build given at the first call decides the list for all later
    // ones. A list file that cannot be opened gives an empty list.
    static const std::vector<std::string> names = [&] {
        std::vector<std::string> list;
        std::ifstream in(build / "testing/shipped-config.txt");
        for (std::string name; std::getline(in, name);)
            if (!name.empty()) list.push_back(name);
        return list;
    }();
    return names;
}

[[noreturn]] void Fail(const fs::path& what, const std::error_code& ec)
{
    std::fprintf(stderr, "test installation: %s: %s\n", what.c_str(), ec.message().c_str());
    // Exits at once with code 2, running no destructors or exit handlers.
    std::_Exit(2);
}

} // namespace

std::string MakeInstallation(const std::string& rootName, const std::string& ownProgram)
{
    const fs::path exe = OwnFile();
    // For /b/bin/tests, bin is /b/bin and build is /b.
    const fs::path bin = exe.parent_path();
    const fs::path build = bin.parent_path();
    const fs::path root(rootName);
    std::error_code ec;
    fs::create_directories(root / "config", ec);
    if (ec) Fail(root / "config", ec);
    if (ownProgram.empty()) {
        fs::create_directory_symlink(bin, root / "bin", ec);
        if (ec) Fail(root / "bin", ec);
    } else {
        fs::create_directory(root / "bin", ec);
        if (ec) Fail(root / "bin", ec);
        for (const fs::directory_entry& entry : fs::directory_iterator(bin, ec)) {
            const fs::path target = root / "bin" / entry.path().filename();
            if (entry.path().filename() == ownProgram) {
                // The program finds its folder through its own file, which
                // a link would resolve to the build's.
                fs::create_hard_link(entry.path(), target, ec);
                // Hard links cannot cross file systems, for instance. The copy sets ec afresh, so
                // the check below judges the copy alone.
                if (ec) fs::copy_file(entry.path(), target, ec);
            } else {
                fs::create_symlink(entry.path(), target, ec);
            }
            if (ec) Fail(target, ec);
        }
        // Reached with an error when the folder could not be opened, since the loop body then
        // never runs.
        if (ec) Fail(bin, ec);
    }
    if (fs::is_directory(build / "share")) {
        fs::create_directory_symlink(build / "share", root / "share", ec);
        if (ec) Fail(root / "share", ec);
    }
    for (const std::string& name : ShippedConfig(build)) {
        // A listed file that the build does not have is skipped, not treated as an error.
        if (!fs::exists(build / "config" / name)) continue;
        fs::copy_file(build / "config" / name, root / "config" / name, ec);
        if (ec) Fail(root / "config" / name, ec);
    }
    return (root / "bin" / (ownProgram.empty() ? exe.filename() : fs::path(ownProgram))).string();
}

std::string InstalledProgram(const std::string& name)
{
    const fs::path root = fs::path(TestFolder()) / ("installed-" + name);
    const fs::path program = root / "bin" / name;
    // The program file serves as the mark of an installation already made; making it again would
    // fail on the existing links.
    if (fs::exists(program)) return program.string();
    return MakeInstallation(root.string(), name);
}

} // namespace VexaTest
