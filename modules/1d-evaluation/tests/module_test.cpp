// The module file as the framework loads it: the 1D profile document by
// name in any letter case, nothing for other names, and only the members
// the lane control module links exported besides the factory.
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {
namespace VEXA_UNITY_ID {

std::string ModuleFile()
{
    return TestXApp::BinFolder() + "/vxd1_510.so";
}

TEST(D1Module, OffersTheProfileDocumentByNameInAnyCase)
{
    TestXApp app;
    struct Case
    {
        const char* name;
        unsigned short code;
    };
    const Case cases[] = {
        {"1D Profile", XLINK_OK},
        {"1d profile", XLINK_OK},
        {"1D PROFILE", XLINK_OK},
        {"1D Profiles", XLINK_NOEXTENSION},
        {"1D Profil", XLINK_NOEXTENSION},
        {"", XLINK_NOEXTENSION},
    };
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext), c.code)
            << c.name;
        if (c.code == XLINK_OK) {
            ASSERT_NE(ext, nullptr) << c.name;
            EXPECT_EQ(ext->XId(), 20);
            EXPECT_STREQ(ext->GetName().GetStr(), "Profiles") << "string 3000 names the document";
            EXPECT_EQ(ext->GetMajorVersion(), 1);
            EXPECT_EQ(ext->GetMinorVersion(), 5);
            EXPECT_EQ(ext->GetUniqueXIds(), std::vector<short>{20});
            EXPECT_FALSE(ext->HasSomeFlags(0x40000)) << "no entries in the second menu";
            EXPECT_TRUE(ext->HasAllFlags(0x100000)) << "offered in the options menu";
        } else {
            EXPECT_EQ(ext, nullptr) << c.name;
        }
        DeleteExtension(ext);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
