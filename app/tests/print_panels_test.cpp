// The print panels of every study of the program's study table whose
// modules are built, made from the modules' own resources: each document's
// page of the print preview (panel 1000) and its options in the print
// dialog (1010) ask for no resource that is not there, and every document
// line of the print dialog has its print box, shown and named, in the
// dialog's column, also the audit trail's of an administrator in a GxP
// study.

#include "app/study_table.h"
#include "app/tests/image_study_app.h"
#include "framework/app/x_app_win.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_document.h"
#include "framework/panels/dlg_panel_window.h"
#include "framework/print/print_dialogs.h"
#include "image/tests/grey_tiff.h"
#include "platform/sv/button.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using filestest::S;
using imagestudy::ModulesBuilt;

// What the resource layer reports missing while this object lives.
struct MissingResources
{
    MissingResources()
        : previous(SV::ResMgr::SetMissingWatcher(
              [this](const std::string& what) { reports.push_back(where + what); }))
    {
    }
    ~MissingResources() { SV::ResMgr::SetMissingWatcher(previous); }
    MissingResources(const MissingResources&) = delete;
    MissingResources& operator=(const MissingResources&) = delete;

    std::string where;
    std::vector<std::string> reports;
    SV::ResMgr::MissingWatcher previous;
};

bool IsArrayModule(const XModule& module)
{
    // The study's entry names the file, a loaded extension its path.
    const std::string file =
        module.GetCodeDLL().StdString() + " " + module.GetLibraryPath().StdString();
    return file.find("zidi2510") != std::string::npos || file.find("dezev510") != std::string::npos;
}

bool LinksArrayModules(const Study& study)
{
    for (const XModule* module : study.GetDocList())
        if (IsArrayModule(*module)) return true;
    return false;
}

using PrintPanels = imagestudy::ImageStudyApp;

TEST_F(PrintPanels, EveryStudysPrintPanelsAreBuiltWholeFromTheirResources)
{
    app.ChangePrinterA(SV::String(SV::Printer::PDF_PRINTER_NAME), SV::ORIENTATION_PORTRAIT);
    MissingResources missing;
    onDialog = [&](SV::ModalDialog& d) {
        auto* print = dynamic_cast<DlgPrint*>(&d);
        if (!print) {
            if (!d.PressButton(SV::RSC_OKBUTTON, 1)) d.EndDialog(0);
            return;
        }
        const std::vector<DlgPanelWindow*>& panels = print->GetPanels();
        std::vector<std::string> names;
        for (size_t i = 1; i < panels.size(); ++i)
            if (auto* reduced = dynamic_cast<ReducedPrintSetup*>(panels[i]))
                for (int n = 0; SV::CheckBox* box = reduced->GetCheckPrint(n); ++n) {
                    EXPECT_TRUE(box->IsVisible())
                        << missing.where << "print box " << n << " of panel " << i << " \""
                        << box->GetText().StdString() << "\"";
                    EXPECT_FALSE(box->GetText().IsEmpty())
                        << missing.where << "print box " << n << " of panel " << i;
                    names.push_back(box->GetText().StdString());
                }
        // Each document's line is its own: a panel taken from another
        // document's resource number would repeat that document's name.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << missing.where << ::testing::PrintToString(names);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    };
    int studies = 0;
    for (const Study* study : *app.GetStudyList()) {
        if (study->GetUniqueId() >= 7000 || !ModulesBuilt(*study)) continue;
        const std::string name = study->GetName().StdString();
        SCOPED_TRACE(name);
        for (XData* open : std::vector<XData*>(app.GetXDataList()))
            ASSERT_TRUE(open->Close(open->GetDocWindow(open->GetMasterId())));
        app.ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
        const std::string folder = dir / std::to_string(study->GetUniqueId());
        std::filesystem::create_directories(folder);
        const std::string image = folder + "/gel.tif";
        ASSERT_TRUE(imagetest::WriteGreyTiff(image, 96, 80, 16, [](uint32_t x, uint32_t y) {
            return uint16_t(((x / 8) % 5) * 9000 + y * 37);
        }));
        missing.where = name + ": opening: ";
        XData* data = Open(image);
        ASSERT_TRUE(data) << ::testing::PrintToString(messages);
        for (XAppExtension* ext : *app.GetXDocList()) {
            auto* doc = dynamic_cast<XDocument*>(ext);
            if (!doc) continue;
            for (unsigned short id : {1000, 1010}) {
                missing.where = name + ": " + doc->GetName().StdString() + " panel " +
                                std::to_string(id) + ": ";
                std::unique_ptr<DlgPanelWindow> panel(
                    doc->CreatePanelWindow(app.GetAppWin(), 50, id));
            }
        }
        missing.where = name + ": print dialog: ";
        EXPECT_FALSE(app.PrintData(COLLECT_PRINT, data)) << "cancelled";
        ++studies;
    }
    EXPECT_GE(studies, 10) << "the 1D, 2D, TLC and colony studies at least";
    std::string reports;
    for (const std::string& r : missing.reports)
        reports += r + "\n";
    EXPECT_EQ(reports, "");
}

TEST_F(PrintPanels, AGxpStudysPrintDialogOffersTheAuditTrailBesideEveryDocument)
{
    // An administrator in every GxP study: the audit-trail document joins
    // the evaluation's documents, and its print box stands in the column
    // with every other document's, shown and named.
    app.ChangePrinterA(SV::String(SV::Printer::PDF_PRINTER_NAME), SV::ORIENTATION_PORTRAIT);
    app.GetUserInfo().userName = SV::String("Administrator");
    app.GetUserInfo().fullName = SV::String("Administrator");
    app.GetUserInfo().level = 1;
    app.ApplyUserGlpMode();
    std::vector<std::string> shown, hidden;
    onDialog = [&](SV::ModalDialog& d) {
        auto* print = dynamic_cast<DlgPrint*>(&d);
        if (!print) {
            if (!d.PressButton(SV::RSC_OKBUTTON, 1)) d.EndDialog(0);
            return;
        }
        const std::vector<DlgPanelWindow*>& panels = print->GetPanels();
        const short areaHeight = print->GetPanelArea()->GetOutputSizePixel().Height();
        for (size_t i = 1; i < panels.size(); ++i)
            if (auto* reduced = dynamic_cast<ReducedPrintSetup*>(panels[i]))
                for (int n = 0; SV::CheckBox* box = reduced->GetCheckPrint(n); ++n) {
                    // Shown means inside the area too, not below its edge.
                    const bool inside =
                        box->GetPosPixel().Y() + box->GetSizePixel().Height() <= areaHeight;
                    (box->IsVisible() && inside ? shown : hidden)
                        .push_back(box->GetText().StdString());
                }
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    };
    int studies = 0;
    for (const Study* study : *app.GetStudyList()) {
        if (study->GetUniqueId() >= 7000 || !(study->GetFlags() & 0x0001) ||
            !ModulesBuilt(*study) || LinksArrayModules(*study))
            continue;
        const std::string name = study->GetName().StdString();
        SCOPED_TRACE(name);
        for (XData* open : std::vector<XData*>(app.GetXDataList()))
            ASSERT_TRUE(open->Close(open->GetDocWindow(open->GetMasterId())));
        app.ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
        const std::string folder = dir / ("glp" + std::to_string(study->GetUniqueId()));
        std::filesystem::create_directories(folder);
        const std::string image = folder + "/gel.tif";
        ASSERT_TRUE(imagetest::WriteGreyTiff(image, 96, 80, 16, [](uint32_t x, uint32_t y) {
            return uint16_t(((x / 8) % 5) * 9000 + y * 37);
        }));
        XData* data = Open(image);
        ASSERT_TRUE(data) << ::testing::PrintToString(messages);
        shown.clear();
        hidden.clear();
        EXPECT_FALSE(app.PrintData(COLLECT_PRINT, data)) << "cancelled";
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Audit Trail"), shown.end())
            << ::testing::PrintToString(shown);
        EXPECT_EQ(hidden, std::vector<std::string>());
        ++studies;
    }
    EXPECT_GE(studies, 4) << "the 1D and 2D GxP studies at least";
}

} // namespace VEXA_UNITY_ID
} // namespace
