/*
 * Makes uniquely named folders with mkdtemp and deletes the whole tree when the owning object
 * goes. The stored path doubles as the state: it is empty when the folder could not be made, and
 * the destructor then removes nothing. Failing to make a folder or write a file is recorded as a
 * test failure, while listing, reading and removing report no error to the test.
 */
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace VexaTest {

namespace {

std::string MakeFolder(const std::string& parent, const std::string& prefix)
{
    std::string templ = parent + "/" + prefix + ".XXXXXX";
    // mkdtemp replaces the X's in place, so it gets a writable, NUL-terminated copy; templ stays
    // intact for the message.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        // Saved first, because building the message may itself change errno.
        const int error = errno;
        ADD_FAILURE() << "cannot make a temporary folder " << templ << ": " << std::strerror(error);
        return std::string();
    }
    return buf.data();
}

std::string TempBase()
{
    const char* base = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return base && *base ? base : "/tmp";
}

} // namespace

TempFolder::TempFolder(const std::string& prefix) : m_path(MakeFolder(TempBase(), prefix)) {}

TempFolder::TempFolder(const std::string& parent, const std::string& prefix)
    : m_path(MakeFolder(parent, prefix))
{
}

TempFolder::~TempFolder()
{
    if (!m_path.empty()) RemoveTree(m_path);
}

std::vector<std::string> TempFolder::Files() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_path, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a write error that appears only then is still caught by the
    // check below.
    out.close();
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
        return false;
    }
    return true;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void RemoveTree(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Sub-folders a test made unreadable or unwritable get their owner's
    // rights back first, so that nothing stays behind.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links, so links are excluded; otherwise a folder outside the tree
        // would have its rights changed. Rights are added while the iterator stands on a folder,
        // before increment descends into it.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
}

} // namespace VexaTest
