// The layer as the program loads it: libsvkit.so needs no library of the
// tests. It linked Qt's test library for the test support, so the release
// program would not start where Qt's test library is not installed.

#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

TEST(LibraryLinks, RegressionTheLayerNeedsNoTestLibrary)
{
    const VexaTest::ProgramResult r = VexaTest::RunProgram({"readelf", "-d", VEXA_SVKIT_LIBRARY});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::vector<std::string> needed;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("(NEEDED)") != std::string::npos) needed.push_back(line);
    bool widgets = false;
    for (const std::string& line : needed) {
        EXPECT_EQ(line.find("libQt6Test"), std::string::npos) << line;
        EXPECT_EQ(line.find("gtest"), std::string::npos) << line;
        widgets |= line.find("libQt6Widgets") != std::string::npos;
    }
    EXPECT_TRUE(widgets) << "the layer's own toolkit libraries are listed:\n" << r.output;
}

} // namespace VEXA_UNITY_ID
} // namespace
