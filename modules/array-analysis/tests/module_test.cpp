// The module file as the framework loads it: its documents by name in any
// letter case, null for names it does not serve, and the variant rule.
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"
#include "modules/array-analysis/analysis_module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {
namespace VEXA_UNITY_ID {

std::string ModuleFile()
{
    return TestXApp::BinFolder() + "/zidi2510.so";
}

TEST(AnalysisModule, ServesItsNamesInAnyCaseAndNothingElse)
{
    TestXApp app;
    struct Case
    {
        const char* name;
        short xid; // 0: the factory answers null
    };
    const Case cases[] = {
        // Names of the measuring module and near misses are not served.
        {"", 0},
        {"Array Result Table", 0},
        {"Array Elemental Displays", 0},
        {"Array Elemental", 0},
        // The schematic display in any letter case.
        {"Array Elemental Display", 72},
        {"array elemental display", 72},
        {"ARRAY ELEMENTAL DISPLAY", 72},
        // The probe table under both its names.
        {"Array Probe Table", 78},
        {"slide probe table", 78},
        {"Array Analysis Table", 77},
        {"array analysis table", 77},
        {"Slide Result Comparison", 73},
        {"slide probe comparison", 79},
        {"Array Analysis Control", 176},
        {"array analysis control", 176},
        {"Array Elemental Control", 172},
        {"ARRAY ELEMENTAL CONTROL", 172},
        // The three histograms under one id.
        {"Filter Elemental Histogram", 75},
        {"slide elemental histogram", 75},
        {"COMPARE ELEMENTAL HISTOGRAM", 75},
        {"Elemental Histogram", 0},
        // Documents not built in this module yet answer null.
    };
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        const unsigned short code = LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext);
        if (c.xid == 0) {
            EXPECT_EQ(code, XLINK_NOEXTENSION) << c.name;
            EXPECT_EQ(ext, nullptr) << c.name;
        } else {
            EXPECT_EQ(code, XLINK_OK) << c.name;
            ASSERT_NE(ext, nullptr) << c.name;
            EXPECT_EQ(ext->XId(), c.xid) << c.name;
        }
        DeleteExtension(ext);
    }
}

TEST(AnalysisModule, ExportsOnlyTheFactory)
{
    void* module = dlopen(ModuleFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "XCreateAppExt"), nullptr);
    EXPECT_EQ(dlsym(module, "_ZN13ArrayAnalysis15CreateExtensionERK14DynamicLibraryPKcS4_"),
              nullptr);
    dlclose(module);
}

TEST(AnalysisModule, NullArgumentsAnswerNull)
{
    EXPECT_EQ(ArrayAnalysis::CreateExtension(DynamicLibrary(), "zidi2510test", nullptr), nullptr);
    EXPECT_EQ(ArrayAnalysis::CreateExtension(DynamicLibrary(), "zidi2510test", ""), nullptr);
}

TEST(AnalysisModule, VariantIsFilterOutsideTheSlideStudyWithoutCompareDocument)
{
    TestXApp app;
    EXPECT_EQ(ArrayAnalysis::GetVariant(), ArrayAnalysis::Variant::Filter);
}

} // namespace VEXA_UNITY_ID
} // namespace
