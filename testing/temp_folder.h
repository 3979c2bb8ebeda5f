#pragma once
// A fresh folder for one test, removed with everything in it when the
// object goes. A folder that cannot be made fails the test at once (with
// the reason), instead of leaving the test to write into "/name".

#include <string>
#include <vector>

namespace VexaTest {

class TempFolder
{
public:
    // Made under TMPDIR (the test's own, see test_main.cpp); the prefix
    // names the folder for whoever finds it left behind.
    explicit TempFolder(const std::string& prefix = "test");
    // Made under the given folder instead.
    TempFolder(const std::string& parent, const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made (the test has failed then).
    bool IsValid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Names of the entries of the folder, sorted.
    std::vector<std::string> Files() const;

private:
    std::string m_path;
};

// Whole-file reads and writes of test fixtures.
std::string ReadFile(const std::string& path);
// False (and a failed test) when the file cannot be written.
bool WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// Removes a folder and everything in it, also where a test took away the
// owner's rights on a sub-folder.
void RemoveTree(const std::string& path);

} // namespace VexaTest
