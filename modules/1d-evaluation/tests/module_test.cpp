// The module file as the framework loads it: the 1D profile document by
// name in any letter case, nothing for other names, and only the members
// the lane control module links exported besides the factory.
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"
#include "calibration/cali_std_method.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
        {"1D Profile", XLINK_OK},         {"1d profile", XLINK_OK},
        {"1D PROFILE", XLINK_OK},         {"1D Profiles", XLINK_NOEXTENSION},
        {"1D Profil", XLINK_NOEXTENSION}, {"", XLINK_NOEXTENSION},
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

TEST(D1Module, ExportsTheFactoryAndWhatTheLaneControlLinks)
{
    // The lane control module links the document data's destructor and three
    // of its queries; the rest of the module stays hidden.
    void* module = dlopen(ModuleFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* exported :
         {"XCreateAppExt", "_ZN11LaneDocDataD1Ev", "_ZN11LaneDocDataD0Ev",
          "_ZNK11LaneDocData13HasBkgRegionsEv", "_ZNK11LaneDocData12HasBaseLinesEv",
          "_ZNK11LaneDocData11GetBkgLevelEv"})
        EXPECT_NE(dlsym(module, exported), nullptr) << exported;
    for (const char* hidden :
         {"_ZN11LaneDocData13UpdateLegendsEv", "_ZN7LaneDoc15CreateXDocumentEv",
          "_ZN29GetImageProfileDataCalculator9CalculateEv"})
        EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
    dlclose(module);
}

// The message boxes shown while the test runs.
struct Shown
{
    Shown()
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            texts.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
    }
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> texts;
};

TEST(D1Module, TheStudyLoadsItAndFindsItsStandardListInTheConfiguration)
{
    // Started in an empty configuration folder, the 1D evaluation study's
    // profile document loads without a message and the installation's
    // "d1-quant.std" is copied into the folder.
    Shown shown;
    TestXApp app;
    app.AddStudy("1D Evaluation", 3000, 3000, 3001, 0, {{"1D Profile", "vxd1_510.dll"}})
        ->SetLoadTag(3000);
    app.SetDefaultStudyId(3000);
    app.Start();
    EXPECT_TRUE(shown.texts.empty()) << shown.texts.front();
    ASSERT_NE(app.XDocAtXId(20), nullptr);
    SV::DirEntry copied(app.GetConfigPath());
    copied += SV::DirEntry(SV::String("d1-quant.std"));
    EXPECT_TRUE(copied.Exists()) << copied.GetFull().StdString();
    app.Stop();
}

TEST(D1Module, AMissingStandardListIsSaidNotFailedOn)
{
    // A configuration folder that cannot be made (its place is a file): the
    // standard list cannot be copied there. The document still loads, and
    // the user is told which file is missing where.
    TempDir dir;
    const std::string blocker = dir / "not-a-folder";
    WriteBytes(blocker, "x");
    const char* before = std::getenv("VEXA_SHARED_DIR");
    const std::string saved = before ? before : "";
    ::setenv("VEXA_SHARED_DIR", blocker.c_str(), 1);
    {
        Shown shown;
        TestXApp app;
        app.AddStudy("1D Evaluation", 3000, 3000, 3001, 0, {{"1D Profile", "vxd1_510.dll"}})
            ->SetLoadTag(3000);
        app.SetDefaultStudyId(3000);
        app.Start();
        EXPECT_NE(app.XDocAtXId(20), nullptr) << "loaded all the same";
        bool told = false;
        for (const std::string& t : shown.texts)
            told |= t.find("d1-quant.std") != std::string::npos &&
                    t.find("missing") != std::string::npos;
        EXPECT_TRUE(told) << (shown.texts.empty() ? std::string("no message") : shown.texts.back());
        app.Stop();
    }
    if (before)
        ::setenv("VEXA_SHARED_DIR", saved.c_str(), 1);
    else
        ::unsetenv("VEXA_SHARED_DIR");
}

TEST(D1Module, TheShippedStandardListReadsIntoTheQuantityMethod)
{
    // The file the program ships is read as the calibration control reads
    // it: the editable method "Quantity" gets its dilution series.
    CaliStdMethodList methods;
    CaliStdMethod quantity(SV::String("Quantity"), SV::String("Quantity"));
    quantity.SetFlags(5);
    methods.AddEntry(quantity);
    const std::string file = VexaTest::SourceDir() + "/app/config/d1-quant.std";
    TLoader reader(file.c_str(), TLOADER_READ);
    ASSERT_EQ(reader.Read(&methods), XERR_NONE);
    ASSERT_EQ(methods.GetCount(), 1);
    const CaliStdMethod& m = methods[0];
    ASSERT_EQ(m.GetCount(), 1);
    const CaliStdValueList& list = m.GetEntry(0);
    EXPECT_EQ(list.GetName().StdString(), "Dilution Series");
    EXPECT_EQ(list.GetUnit().StdString(), "ng");
    EXPECT_EQ(list.GetValues(), (std::vector<double>{12.5, 25.0, 50.0, 100.0, 200.0}));
}

} // namespace VEXA_UNITY_ID
} // namespace
