// The module file as the framework loads it: the two extensions by name in
// any letter case, and the colony counting study with the grey image
// module, whose evaluations get the colony part.
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/tests/support/test_app.h"
#include "graphtable/documents/table_doc.h"
#include "image/tests/grey_tiff.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog_test_hook.h"

#include "base/persist/tests/persist_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace VEXA_UNITY_ID {

std::string ModuleFile()
{
    return TestXApp::BinFolder() + "/vxcol510.so";
}

TEST(ColonyModule, OffersTheControlAndTheTableByNameInAnyCase)
{
    // Both names in any letter case give their extension; other names none.
    TestXApp app;
    struct Case
    {
        const char* name;
        unsigned short code;
        short xid;
        const char* shown;
    };
    const Case cases[] = {
        {"Colony Table", XLINK_OK, 44, "Colony Table"},
        {"colony table", XLINK_OK, 44, "Colony Table"},
        {"COLONY TABLE", XLINK_OK, 44, "Colony Table"},
        {"Colony Counting Control", XLINK_OK, 144, "Colony Determination"},
        {"colony counting CONTROL", XLINK_OK, 144, "Colony Determination"},
        {"Colony", XLINK_NOEXTENSION, 0, ""},
        {"", XLINK_NOEXTENSION, 0, ""},
    };
    for (const Case& c : cases) {
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(ModuleFile().c_str(), c.name, nullptr, ext), c.code)
            << c.name;
        if (c.code == XLINK_OK) {
            ASSERT_NE(ext, nullptr) << c.name;
            EXPECT_EQ(ext->XId(), c.xid) << c.name;
            EXPECT_STREQ(ext->GetName().GetStr(), c.shown) << "the name from the resources";
            EXPECT_EQ(ext->GetMajorVersion(), 1);
            EXPECT_EQ(ext->GetMinorVersion(), 5);
        } else {
            EXPECT_EQ(ext, nullptr) << c.name;
        }
        DeleteExtension(ext);
    }
}

TEST(ColonyModule, TheColonyStudyLoadsItAndItsEvaluationsGetTheColonyPart)
{
    // The study of the main program's table, started without a message:
    // the control and the table are linked from the module file, and an
    // image opened in it has the colony part beside the image.
    std::vector<std::string> messages;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_OK;
    });
    TempDir dir;
    moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
    TestXApp app;
    app.AddStudy("Colony Counting", 5400, 5400, 5400, 0,
                 {{"Preview", ""},
                  {"Single Grayscale Image", "vximg510.dll"},
                  {"Colony Table", "vxcol510.dll"}},
                 {{"Colony Counting Control", "vxcol510.dll"}})
        ->SetLoadTag(5400);
    app.SetDefaultStudyId(5400);
    app.Start();
    EXPECT_TRUE(messages.empty()) << messages.front();
    XDocument* table = app.XDocAtXId(44);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(dynamic_cast<TableDoc*>(table), nullptr) << "the colony table is a table document";
    EXPECT_NE(app.XCtlAtXId(144), nullptr);

    const std::string file = dir / "plate.tif";
    ASSERT_TRUE(imagetest::WriteGreyTiff(file, 40, 30, 16, [](int x, int y) { return x + y; }));
    XDocument* image = app.XDocAtXId(10);
    ASSERT_NE(image, nullptr);
    auto* data = new XData(&app, 1, false);
    data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    ASSERT_TRUE(image->LoadDoc(*data, SV::String(file.c_str()), SV::String()));
    app.InitData(*data, INITDATA_NEW);
    XDocData* colonies = data->GetDocData(44);
    ASSERT_NE(colonies, nullptr) << "the colony part is made with the evaluation";
    EXPECT_FALSE(colonies->HasData()) << "no search area yet";
    EXPECT_NE(colonies->GetData(), nullptr);
    delete data;
    app.Stop();
    moduletest::TerminateFormats();
}

} // namespace VEXA_UNITY_ID
} // namespace
