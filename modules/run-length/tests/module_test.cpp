// The module file loads and its factory makes the control and the document
// by name in any letter case, and nothing for any other name.
#include "framework/extension/x_app_extension.h"
#include "modules/run-length/runlen_control.h"
#include "modules/run-length/runlen_doc.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RunlenModule, FactoryNamesWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        short xid;
    };
    for (const Case& c :
         {Case{"Runlength Calibration Control", 130}, Case{"runlength calibration control", 130},
          Case{"Runlength Calibration", 30}, Case{"RUNLENGTH CALIBRATION", 30},
          Case{"Runlength", -2}, Case{"", -2}}) {
        std::unique_ptr<XAppExtension> e(
            CreateRunlenExtension(DynamicLibrary(), "vxrln510test", c.name));
        if (c.xid == -2) {
            EXPECT_EQ(e, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->XId(), c.xid) << c.name;
    }
}

#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/support/test_app.h"

#include <dlfcn.h>

namespace {
namespace VEXA_UNITY_ID {

std::string ModuleFile()
{
    return TestXApp::BinFolder() + "/vxrln510.so";
}

TEST(RunlenModuleFile, LinksBothExtensionsWithTheirResources)
{
    // The module file as the framework loads it: every symbol resolves, the
    // two names give the extensions with their names from the module's
    // strings, other names nothing.
    void* module = dlopen(ModuleFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "XCreateAppExt"), nullptr);
    dlclose(module);
    TestXApp app;
    struct Case
    {
        const char* name;
        unsigned short code;
        short xid;
        const char* shown;
    };
    for (const Case& c :
         {Case{"Runlength Calibration Control", XLINK_OK, 130, "Runlength Calibration"},
          Case{"RUNLENGTH CALIBRATION", XLINK_OK, 30, "Runlength Calibration"},
          Case{"Runlength Calibrations", XLINK_NOEXTENSION, 0, ""}}) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext), c.code)
            << c.name;
        if (c.code == XLINK_OK) {
            ASSERT_NE(ext, nullptr) << c.name;
            EXPECT_EQ(ext->XId(), c.xid);
            EXPECT_STREQ(ext->GetName().GetStr(), c.shown);
            if (c.xid == 30) {
                EXPECT_FALSE(ext->HasSomeFlags(0x40000)) << "the document clears the flag";
                EXPECT_EQ(ext->GetUniqueXIds(), (std::vector<short>{30, 31}));
            }
        } else {
            EXPECT_EQ(ext, nullptr);
        }
        DeleteExtension(ext);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
