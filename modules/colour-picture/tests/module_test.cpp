// The module file as the framework loads it: the extensions it offers by
// name in any letter case.
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ModuleFile()
{
    return TestXApp::BinFolder() + "/vxrgb510.so";
}

TEST(ColourPictureModule, OffersTheDocumentByNameInAnyCase)
{
    TestXApp app;
    struct Case
    {
        const char* name;
        unsigned short code;
    };
    const Case cases[] = {
        {"Color Image", XLINK_OK},         {"color image", XLINK_OK},
        {"COLOR IMAGE", XLINK_OK},         {"Color Images", XLINK_NOEXTENSION},
        {"Color Imag", XLINK_NOEXTENSION}, {"", XLINK_NOEXTENSION},
    };
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext), c.code)
            << c.name;
        if (c.code == XLINK_OK) {
            ASSERT_NE(ext, nullptr) << c.name;
            EXPECT_EQ(ext->XId(), 10);
            EXPECT_EQ(ext->GetUniqueXIds(), std::vector<short>{10});
            EXPECT_FALSE(ext->HasSomeFlags(0x40000)) << "no import path kept";
            EXPECT_TRUE(ext->HasAllFlags(0x1020 | 0x100002));
        } else {
            EXPECT_EQ(ext, nullptr) << c.name;
        }
        DeleteExtension(ext);
    }
}

} // namespace
