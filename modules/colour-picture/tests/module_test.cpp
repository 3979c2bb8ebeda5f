// The module file as the framework loads it: the extensions it offers by
// name in any letter case.
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Links the built module library by extension name and checks what comes back: a link code and, on
// success, an extension with the expected id and flags. Both tests start a TestXApp first, then
// ask for one name at a time, inspect the extension returned through the reference argument and
// pass it to DeleteExtension before the next name. A refused name must leave that pointer null.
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
    // The name must match as a whole: one letter too many, one too few or an empty name gives
    // XLINK_NOEXTENSION.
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
            // The two masks combine to 0x101022; its 0x100000 bit is the one the two controls must
            // not have.
            EXPECT_TRUE(ext->HasAllFlags(0x1020 | 0x100002));
        } else {
            EXPECT_EQ(ext, nullptr) << c.name;
        }
        DeleteExtension(ext);
    }
}

TEST(ColourPictureModule, OffersItsTwoControls)
{
    TestXApp app;
    struct Case
    {
        const char* name;
        short xid;
    };
    for (const Case& c : {Case{"Color Display Control", 110}, Case{"color display control", 110},
                          Case{"Picture Control", 111}, Case{"PICTURE CONTROL", 111}}) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext), XLINK_OK)
            << c.name;
        ASSERT_NE(ext, nullptr) << c.name;
        EXPECT_EQ(ext->XId(), c.xid) << c.name;
        EXPECT_FALSE(ext->HasSomeFlags(0x100000)) << "no mouse tool box";
        DeleteExtension(ext);
    }
    for (const char* name : {"Picture Controls", "Color Display"}) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), name, nullptr, ext), XLINK_NOEXTENSION);
        EXPECT_EQ(ext, nullptr);
    }
}

} // namespace
