/*
 * Searches real temporary folders by Windows patterns and compares what comes back with exact
 * expectations. MatchesPattern is tried on single names without touching the disk, while
 * FindFirstFileA, FindNextFileA and FindClose are tried on files that TempFolder creates. List
 * wraps a complete search, so a test can compare names and their order in one step.
 */
#include "platform/win/find_file.h"

#include "platform/win/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace Win;

namespace {

// Returns the names in the order the search gives them. A search that cannot start yields an empty
// vector, so an empty result does not tell a missing folder from a pattern without matches.
std::vector<std::string> List(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    const HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled data with the first entry, so the name is stored before
    // the next one is asked for.
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // FindNextFileA also returns false on a real failure; this code marks a listing that reached
    // its end. It is read before FindClose can change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST(FindFile, PatternRules)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The pattern has to cover the whole name, so "*.tif" refuses "gel.tif.bak", and '?' takes
    // exactly one character. Two rows follow Windows habits: "*.*" accepts a name without a dot,
    // and "*." accepts nothing else.
    const Case cases[] = {
        {"*.*", "README", true},        {"*", ".hidden", true},
        {"*.tif", "GEL.TIF", true},     {"*.TIF", "gel.tif", true},
        {"*.tif", "gel.tiff", false},   {"*.tif", "gel.tif.bak", false},
        {"gel?.tif", "gel1.tif", true}, {"gel?.tif", "gel.tif", false},
        {"*\xE4*", "\xC4RGER", true}, // umlaut matched without case
        {"a*b*c", "axxbyyc", true},     {"a*b*c", "axxbyy", false},
        {"*.", "noext", true},          {"*.", "with.ext", false},
        {"~~x*", "~~x1A2B.tmp", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(FindFile, ListsMatchingEntriesWithoutCase)
{
    TempFolder dir;
    for (const char* name : {"Gel1.TIF", "gel2.tif", "notes.txt", "GEL3.Tif.bak"})
        TempFolder::Write(dir / name, "abc");
    std::filesystem::create_directory(dir / "Sub.tif");
    TempFolder::Write(dir / "\xC3\x84rger.tif", "x"); // UTF-8 on disk

    const auto tifs = List(dir.Path() + "\\*.tif");
    // The order is by byte value: 'G' (0x47), 'S' (0x53), 'g' (0x67), then 0xC4, the single
    // Windows-1252 byte for the two UTF-8 bytes on disk. The folder Sub.tif is listed like a file.
    EXPECT_EQ(tifs, (std::vector<std::string>{"Gel1.TIF", "Sub.tif", "gel2.tif", "\xC4rger.tif"}));
    EXPECT_EQ(List(dir.Path() + "/*.*").size(), 6u) << "without . and ..";

    WIN32_FIND_DATAA data;
    const HANDLE h = FindFirstFileA((dir.Path() + "/NOTES.TXT").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "notes.txt");
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FindClose(h);
    const HANDLE d = FindFirstFileA((dir.Path() + "/sub.TIF").c_str(), &data);
    ASSERT_NE(d, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(d);
}

TEST(FindFile, Errors)
{
    TempFolder dir;
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA((dir.Path() + "/*.vdx").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir.Path() + "/missing/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindNextFileA(12345678, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(12345678));
}

} // namespace
