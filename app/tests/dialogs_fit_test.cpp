// Every dialog and panel of the program, as its resource lays it out, shows
// its texts, lists and fields whole: each is built offscreen control by
// control and every control's text is measured against its size. ctest runs
// these tests once more under QT_SCALE_FACTOR=1.5 (app/CMakeLists.txt).

#include "platform/sv/bitmap.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// The program's resource files, as the build lists them (joined by '|').
std::vector<std::string> ResourceFiles()
{
    std::vector<std::string> files;
    std::istringstream list(VEXA_PROGRAM_RESOURCE_FILES);
    for (std::string file; std::getline(list, file, '|');)
        if (!file.empty()) files.push_back(file);
    return files;
}

std::string Scale()
{
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    return scale && *scale ? scale : "1";
}

TEST(DialogsFit, EveryDialogAndPanelShowsItsTextsWhole)
{
    const std::vector<std::string> files = ResourceFiles();
    ASSERT_GT(files.size(), 10u) << "the build lists the program's resource files";
    int built = 0;
    for (const std::string& file : files) {
        SV::ResMgr mgr(file.c_str());
        ASSERT_TRUE(mgr.IsValid()) << file << ": " << mgr.GetError();
        for (uint16_t type : {SV::RSC_MODALDIALOG, SV::RSC_MODELESSDIALOG, SV::RSC_DIALOG,
                              SV::RSC_WINDOW, SV::RSC_CONTROL})
            for (uint16_t id : mgr.GetIds(type)) {
                std::unique_ptr<SV::Window> window = SV::TestSupport::BuildResource(mgr, type, id);
                ASSERT_NE(window, nullptr) << file << " " << SV::ResTypeName(type) << " " << id;
                ++built;
                if (const char* shots = std::getenv("VEXA_FIT_SHOTS"))
                    SV::TestSupport::GrabToPng(
                        *window, (std::string(shots) + "/" + file.substr(file.rfind('/') + 1) +
                                  "-" + SV::ResTypeName(type) + "-" + std::to_string(id) + ".png")
                                     .c_str());
                for (const std::string& finding : SV::TestSupport::FindUnreadable(*window))
                    ADD_FAILURE() << file.substr(file.rfind('/') + 1) << " "
                                  << SV::ResTypeName(type) << " " << id << " at scale " << Scale()
                                  << ": " << finding;
            }
    }
    EXPECT_GT(built, 80) << "the dialogs and panels of every resource file were built";
}

TEST(DialogsFit, RegressionThePanelDialogsShowTheirDocumentTabsWhole)
{
    // The automatic export dialogs get one tab a document in their empty
    // tool box when they open. Given the longest names the documents put
    // there, every tab shows whole: the horizontal box, 64 wide, showed a
    // piece of one tab and hid the others behind its overflow arrow.
    const char* const tabs[] = {"2D Region Report", "Region Calibration", "Quantity Calibration",
                                "Runlength Calibration"};
    int boxes = 0;
    for (const std::string& file : ResourceFiles()) {
        if (file.find("auto_export.res") == std::string::npos) continue;
        SV::ResMgr mgr(file.c_str());
        ASSERT_TRUE(mgr.IsValid()) << file;
        for (uint16_t id : {uint16_t(2125), uint16_t(2127)}) {
            std::unique_ptr<SV::Window> window =
                SV::TestSupport::BuildResource(mgr, SV::RSC_MODALDIALOG, id);
            ASSERT_NE(window, nullptr) << id;
            for (uint16_t i = 0; i < window->GetChildCount(); ++i) {
                auto* box = dynamic_cast<SV::ToolBox*>(window->GetChild(i));
                if (!box) continue;
                ++boxes;
                uint16_t item = 3010;
                for (const char* tab : tabs)
                    box->InsertItem(item++, SV::Bitmap(), SV::String(tab));
            }
            window->Show();
            SV::TestSupport::ProcessEvents();
            for (const std::string& finding : SV::TestSupport::FindUnreadable(*window))
                ADD_FAILURE() << "dialog " << id << " at scale " << Scale() << ": " << finding;
            // The box is as wide as its tabs ask: a narrower one cuts their texts.
            for (uint16_t i = 0; i < window->GetChildCount(); ++i) {
                auto* box = dynamic_cast<SV::ToolBox*>(window->GetChild(i));
                if (!box) continue;
                EXPECT_LE(box->CalcWindowSizePixel().Width(), box->GetSizePixel().Width())
                    << "dialog " << id << " at scale " << Scale() << ": tabs cut";
            }
        }
    }
    EXPECT_EQ(boxes, 2) << "both dialogs have their tool box";
}

} // namespace VEXA_UNITY_ID
} // namespace
