// The module's start-up check, the loading and binding of work name tables
// against the master table of region names, the shared texts, and the
// module file as the study table names it.
#include "base/persist/text_loader.h"
#include "calibration/cali_std_method.h"
#include "data2d/names/work_name_table.h"
#include "framework/data/study.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/support/test_app.h"
#include "modules/2d-densitometry/region_config.h"
#include "modules/2d-densitometry/region_texts.h"
#include "platform/sv/dialog_test_hook.h"
#include "testing/read_only.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Entry = NameTable::Entry;

std::string ReadText(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// An installation whose config folder holds the two files, and an
// application started from it; the module's path and master table are put
// back after each test.
class RegionConfig : public ::testing::Test
{
protected:
    RegionConfig()
    {
        ::mkdir((root + "/bin").c_str(), 0700);
        ::mkdir((root + "/config").c_str(), 0700);
        std::ofstream(root + "/config/d2-quant.std") << "installed standards";
        std::ofstream(root + "/config/d2-name.tbl") << "[VEXA Nametable file]\ntableCount=0\n";
        app.InitXApp((root + "/bin/vexa510").c_str());
        config = app.GetConfigPath().StdString();
    }
    ~RegionConfig() override
    {
        GetNameTableFilePath() = SV::String();
        RegionMasterNameTable::Instance() = MasterNameTable();
        app.ShutDown();
    }

    VexaTest::TempFolder folder{"install"};
    std::string root = folder.Path();
    TestXApp app;
    std::string config;
};

TEST_F(RegionConfig, StartUpCopiesMissingFilesAndRemembersTheNameTablePath)
{
    EXPECT_EQ(GetNameTableFilePath(), "") << "no path before the check";
    CheckRegionConfigFiles(app.GetConfigPath(), 5100);
    EXPECT_EQ(GetNameTableFilePath().StdString(), config + "/d2-name.tbl");
    EXPECT_EQ(ReadText(config + "/d2-quant.std"), "installed standards");
    EXPECT_EQ(ReadText(config + "/d2-name.tbl"), "[VEXA Nametable file]\ntableCount=0\n");

    // Files present already keep their contents.
    std::ofstream(config + "/d2-quant.std") << "local standards";
    std::ofstream(config + "/d2-name.tbl") << "[VEXA Nametable file]\ntableCount=1\nt001=Mine\n";
    CheckRegionConfigFiles(app.GetConfigPath(), 5100);
    EXPECT_EQ(ReadText(config + "/d2-quant.std"), "local standards");
    EXPECT_EQ(ReadText(config + "/d2-name.tbl"),
              "[VEXA Nametable file]\ntableCount=1\nt001=Mine\n");
}

TEST_F(RegionConfig, RegressionNothingReadsOrWritesANameTableFileBeforeTheCheck)
{
    // Before the check the path is empty: loading from the file fails and
    // leaves the table empty, rebinding writes nothing, and the file object
    // neither reads nor writes.
    WorkNameTable t;
    t.SetTitle("Old");
    t.GetEntries().push_back(Entry("x", ""));
    EXPECT_FALSE(LoadWorkNameTable("Spots", t, false));
    EXPECT_TRUE(t.GetEntries().empty());
    UpdateNameTableFile();
    WorkNameTable n;
    n.SetTitle("Spots");
    EXPECT_FALSE(GetNameTableFile().WriteTable(n));
    std::vector<SV::String> titles{"x"};
    GetNameTableFile().GetAllTitles(titles, SV::String());
    EXPECT_TRUE(titles.empty());
}

TEST_F(RegionConfig, LoadingBindingAndUnbinding)
{
    CheckRegionConfigFiles(app.GetConfigPath(), 5100);
    MasterNameTable& master = RegionMasterNameTable::Instance();
    master.SetName("Organs");
    master.push_back(Entry("Liver", "L7"));
    master.push_back(Entry("Heart", "H2"));
    std::vector<std::string> warnings;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        warnings.push_back(m.aText.StdString());
        return SV::RET_OK;
    });

    // From the master: its entries, bound, no warning.
    WorkNameTable t;
    ASSERT_TRUE(LoadWorkNameTable(SV::String(), t, true));
    EXPECT_EQ(t.GetEntries().size(), 2u);
    EXPECT_EQ(t.GetMasterDescriptor(), master.GetDescriptorAsString());
    EXPECT_TRUE(warnings.empty()) << "ids that match warn of nothing";

    // From the file, then bound: ids changed, warning 8 with the descriptor.
    WorkNameTable stored;
    stored.SetTitle("Spots");
    stored.GetEntries().push_back(Entry("Liver", "old"));
    stored.GetEntries().push_back(Entry("Bone", ""));
    ASSERT_TRUE(GetNameTableFile().WriteTable(stored));
    ASSERT_TRUE(LoadWorkNameTable("Spots", t, false));
    EXPECT_EQ(t.GetMasterDescriptor(), "") << "loaded from the file unbound";
    EXPECT_EQ(t.GetEntries()[0].GetId(), "old");
    AttachToMasterNameTable(t, true);
    EXPECT_EQ(t.GetEntries()[0].GetId(), "L7");
    EXPECT_EQ(t.GetEntries()[1].GetId(), "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "The name table is converted to master name table '" +
                               master.GetDescriptorAsString().StdString() + "'.");
    AttachToMasterNameTable(t, true);
    EXPECT_EQ(warnings.size(), 1u) << "bound again without a change: no warning";
    EXPECT_EQ(t.GetMasterDescriptor(), master.GetDescriptorAsString());

    // Unbinding empties the master descriptor, names and ids stay.
    AttachToMasterNameTable(t, false);
    EXPECT_EQ(t.GetMasterDescriptor(), "");
    EXPECT_EQ(t.GetEntries()[0].GetId(), "L7");

    // Rebinding the file: a table bound to another master moves to it.
    WorkNameTable bound = stored;
    bound.SetTitle("Bound");
    bound.SetMasterDescriptor("OTHER");
    ASSERT_TRUE(GetNameTableFile().WriteTable(bound));
    UpdateNameTableFile();
    EXPECT_TRUE(GetNameTableFile().HasTable("Bound", master.GetDescriptorAsString()));
    EXPECT_FALSE(GetNameTableFile().HasTable("Bound", "OTHER"));
}

TEST_F(RegionConfig, RegressionRebindingANameTableFileThatCannotBeWrittenSaysWhichFile)
{
    // "Master Nametable..." on a read-only share froze the program in the
    // rebinding walk; it now stops with error 10 naming the file.
    CheckRegionConfigFiles(app.GetConfigPath(), 5100);
    RegionMasterNameTable::Instance().SetName("Organs");
    WorkNameTable bound;
    bound.SetTitle("Bound");
    bound.SetMasterDescriptor("OTHER");
    bound.GetEntries().push_back(Entry("Liver", ""));
    ASSERT_TRUE(GetNameTableFile().WriteTable(bound));
    const std::string before = ReadText(config + "/d2-name.tbl");
    const std::string expected = "Error writing file " + config + "/d2-name.tbl";
    EXPECT_EQ(VexaTest::RunWithoutWriteAccess(config, 20,
                                              [&] {
                                                  std::vector<std::string> shown;
                                                  SV::DialogTestHook::Answers answers;
                                                  answers.OnMessage([&](const SV::MessageInfo& m) {
                                                      shown.push_back(m.aText.StdString());
                                                      return SV::RET_OK;
                                                  });
                                                  UpdateNameTableFile();
                                                  return shown == std::vector{expected} ? 0 : 1;
                                              }),
              0)
        << "one error naming the file (-1: still walking after 20 s)";
    EXPECT_EQ(ReadText(config + "/d2-name.tbl"), before);
}

TEST_F(RegionConfig, TextsAndTheQuantityOfTheStudy)
{
    struct Case
    {
        const char* (*get)();
        const char* text;
    } cases[] = {
        {GetIntensityText, "Intensity"},
        {GetDensityText, "Intensity/Area"},
        {GetConcShortText, "Conc."},
        {GetConcentrationText, "Concentration"},
        {GetNoText, "No"},
        {GetNameText, "Name"},
        {GetDescriptionText, "Description"},
        {GetNameIdText, "Name ID"},
        {GetDateTimeText, "Date and Time"},
        {GetGrpText, "Grp"},
        {GetGrpNameText, "Grp Name"},
        {GetUserNameText, "User Name"},
        {GetUserIdText, "User ID"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.get(), c.text);
    for (uint16_t id : {5100, 5110, 5200, 5210, 5300}) {
        Study* s = app.AddStudy("S", id, id, 3000, 0, {});
        app.GetStudyList()->SetActiveStudy(s);
        EXPECT_STREQ(GetQuantityText(), id == 5200 || id == 5210 ? "Activity" : "Quantity") << id;
    }
}

TEST(RegionModule, TheStudyTablesFileNameLoadsTheModule)
{
    // "vxd2_510.dll" of the study table is this build's vxd2_510.so: it
    // loads and its factory offers the region table and the region
    // calibration's document and control in any case, each named from its
    // resources (the calibration's at offset 1); other names give nothing.
    TestXApp app;
    const SV::String file = ResolveModuleFile("vxd2_510.dll", SV::String(TestXApp::BinFolder()));
    struct Case
    {
        const char* name;
        short xid;
        const char* title;
    };
    for (const Case& c : {Case{"Region Table", 40, "2D Region Report"},
                          Case{"region calibration", 41, "Region Calibration"},
                          Case{"REGION CALIBRATION CONTROL", 141, "Region Calibration"}}) {
        XAppExtension* ext = nullptr;
        ASSERT_EQ(LinkExtensionModule(file.GetStr(), c.name, nullptr, ext), XLINK_OK) << c.name;
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(ext->XId(), c.xid) << c.name;
        EXPECT_EQ(ext->GetName(), c.title) << c.name;
        DeleteExtension(ext);
    }
    XAppExtension* ext = nullptr;
    for (const char* name : {"", "Region", "Region Tables", "Region Calibration Ctl"}) {
        EXPECT_EQ(LinkExtensionModule(file.GetStr(), name, nullptr, ext), XLINK_NOEXTENSION)
            << name;
        EXPECT_EQ(ext, nullptr);
    }
}

TEST(RegionModule, ExportsItsFactoryAndAddRegionOnly)
{
    // The crystallography module links AddRegion; everything else of the
    // module stays hidden.
    TestXApp app;
    const SV::String file = ResolveModuleFile("vxd2_510.dll", SV::String(TestXApp::BinFolder()));
    void* module = dlopen(file.GetStr(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "XCreateAppExt"), nullptr);
    EXPECT_NE(dlsym(module, "_ZN13RegionDocData9AddRegionESt10shared_ptrI12XOverlayDataE"),
              nullptr);
    EXPECT_EQ(dlsym(module, "_ZN13RegionDocData6UpdateEj"), nullptr);
    EXPECT_EQ(dlsym(module, "_ZN13RegionDocDataC1EP9RegionDocsP5XData"), nullptr);
    dlclose(module);
}

TEST(RegionStandards, TheShippedFileGivesTheQuantityMethodItsDilutionSeries)
{
    // The installation's "d2-quant.std" read as the region calibration
    // control reads it: "Quantity" gets a standard list that "Assign
    // Standard" can hand out; "Concentration" is there with no list of its
    // own until the user makes one.
    CaliStdMethodList methods;
    for (const char* name : {"Quantity", "Concentration"}) {
        CaliStdMethod method{SV::String(name), SV::String(name)};
        method.SetFlags(5);
        methods.AddEntry(method);
    }
    const std::string file = VexaTest::SourceDir() + "/app/config/d2-quant.std";
    TLoader reader(file.c_str(), TLOADER_READ);
    ASSERT_EQ(reader.Read(&methods), XERR_NONE);
    ASSERT_EQ(methods.GetCount(), 2);
    ASSERT_EQ(methods[0].GetCount(), 1);
    const CaliStdValueList& list = methods[0].GetEntry(0);
    EXPECT_EQ(list.GetName().StdString(), "Dilution Series");
    EXPECT_EQ(list.GetUnit().StdString(), "ng");
    EXPECT_EQ(list.GetValues(), (std::vector<double>{12.5, 25.0, 50.0, 100.0, 200.0}));
    EXPECT_EQ(methods[1].GetCount(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
