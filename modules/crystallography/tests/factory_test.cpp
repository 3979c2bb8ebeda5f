// The names the crystallography module's factory compares: ASCII case
// folding only (the factory itself is tried, module file loaded, in
// control_test.cpp).
#include "modules/measurement-common/measurement_variant.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

TEST(CryNames, ComparedWithAsciiCaseFolding)
{
    // What must hold: ASCII letters fold, nothing else does.
    struct Case
    {
        const char* name;
        bool equal;
    } cases[] = {
        {"Cry Distance Measurement Control", true},
        {"cry distance measurement control", true},
        {"CRY DISTANCE measurement CoNtRoL", true},
        {"", false},
        {" Cry Distance Measurement Control", false},
        {"Cry Distance Measurement Control ", false},
        {"Distance Measurement Control", false},
        {"Cry Distance Measurement Contro\xCC", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeaNameEquals(c.name, "Cry Distance Measurement Control"), c.equal) << c.name;
    EXPECT_FALSE(MeaNameEquals(nullptr, "x"));
    EXPECT_FALSE(MeaNameEquals("\xE9", "\xC9")) << "no folding beyond ASCII";
}

} // namespace VEXA_UNITY_ID
} // namespace
