// The test-support library: temporary folders that fail the test when they
// cannot be made and leave nothing behind.

#include "testing/temp_folder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(TempFolder, IsMadeUnderTmpdirAndRemovedWithEverythingInIt)
{
    // What a test puts into its folder goes with the folder, also below a
    // sub-folder the test made unreadable and unwritable.
    std::string path;
    {
        VexaTest::TempFolder folder("removal");
        ASSERT_TRUE(folder.IsValid());
        path = folder.Path();
        EXPECT_EQ(path.rfind(std::getenv("TMPDIR"), 0), 0u) << "made under TMPDIR: " << path;
        EXPECT_TRUE(VexaTest::WriteFile(folder / "a.txt", "alpha"));
        std::filesystem::create_directories(folder / "locked/inner");
        EXPECT_TRUE(VexaTest::WriteFile(folder / "locked/inner/b.txt", "beta"));
        ::chmod((folder / "locked/inner").c_str(), 0);
        ::chmod((folder / "locked").c_str(), 0);
        EXPECT_EQ(VexaTest::ReadFile(folder / "a.txt"), "alpha");
        EXPECT_EQ(folder.Files(), (std::vector<std::string>{"a.txt", "locked"}));
    }
    EXPECT_FALSE(VexaTest::Exists(path)) << "the folder and its contents are gone";
}

TEST(TempFolder, ThatCannotBeMadeFailsTheTest)
{
    // A folder under a parent that does not exist is a failure of the test
    // with the reason, not an empty path to write beside.
    EXPECT_NONFATAL_FAILURE(
        {
            VexaTest::TempFolder folder("/nonexistent-parent-of-vexa-tests", "x");
            EXPECT_FALSE(folder.IsValid());
            EXPECT_TRUE(folder.Path().empty());
        },
        "cannot make a temporary folder");
}

TEST(TempFolder, WriteFileThatCannotBeWrittenFailsTheTest)
{
    // A fixture that is not written must not leave the test to read nothing.
    EXPECT_NONFATAL_FAILURE(VexaTest::WriteFile("/nonexistent-folder/x.bin", "x"), "cannot write");
}

} // namespace
