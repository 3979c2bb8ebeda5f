// The module file as the framework loads it: the result table under both of
// its names, in any case, and nothing for other names.
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

TEST(ArrayModule, TheStudyTablesFileNameLoadsTheModule)
{
    TestXApp app;
    const SV::String file = ResolveModuleFile("dezev510.dll", SV::String(TestXApp::BinFolder()));
    for (const char* name : {"Array Result Table", "slide result table", "ARRAY RESULT TABLE"}) {
        XAppExtension* ext = nullptr;
        ASSERT_EQ(LinkExtensionModule(file.GetStr(), name, nullptr, ext), XLINK_OK) << name;
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(ext->XId(), 70) << name;
        EXPECT_EQ(ext->GetName(), "Array Result Table") << name;
        DeleteExtension(ext);
    }
    XAppExtension* ext = nullptr;
    for (const char* name : {"", "Array Result Table ", "Array Result", "Region Table"}) {
        EXPECT_EQ(LinkExtensionModule(file.GetStr(), name, nullptr, ext), XLINK_NOEXTENSION)
            << name;
        EXPECT_EQ(ext, nullptr);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
