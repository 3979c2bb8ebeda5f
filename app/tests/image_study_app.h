#pragma once
// The program's application object, started as the program starts it, with
// three studies of the test: one without documents and two with the test
// image document (module xtestdoc510, files "*.tim"), signing keys of the
// test, every question answered Yes and every message and dialog recorded.

#include "app/vexa_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_module.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/files_test_util.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace imagestudy {

using namespace filestest;

constexpr short kImageXId = 10;
constexpr uint16_t kPlainStudy = 7001; // no image document
constexpr uint16_t kImageStudy = 7002; // the test image document
constexpr uint16_t kOtherStudy = 7003; // the test image document too

// Whether every module file of the study was built beside the program.
inline bool ModulesBuilt(const Study& study)
{
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    for (const auto* list : {&study.GetDocList(), &study.GetCtlList()})
        for (const XModule* module : *list) {
            std::string file = module->GetCodeDLL().StdString();
            if (file.empty()) continue;
            file = file.substr(0, file.size() - 4) + ".so";
            if (!std::filesystem::exists(bin + "/" + file)) return false;
        }
    return true;
}

class ImageStudyApp : public ::testing::Test
{
protected:
    ImageStudyApp() : resources("vexa510"), signing(keys.Path())
    {
        SV::TestSupport::EnsureApplication();
        InstallKeys(keys.Path(), TestKeys(0));
        previous = SV::Resource::SetResManager(&resources);
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return m.nStyle & SV::WB_YES_NO ? SV::RET_YES : SV::RET_OK;
        });
        answers.OnFileDialog([this](SV::FileDialog& d) {
            if (nextFile.empty()) {
                d.Cancel();
                return;
            }
            d.SelectFile(S(nextFile));
            nextFile.clear();
            d.Accept();
        });
        answers.OnDialog([this](SV::ModalDialog& d) {
            dialogs.push_back(d.GetText().StdString());
            if (onDialog) onDialog(d);
        });
        app.InitVersion();
        app.InitAppEnvironment(false);
        app.InitXApp(nullptr);
        AddStudy("Plain Study", kPlainStudy, {});
        AddStudy("Image Study", kImageStudy, {{"Test Image", "xtestdoc510.dll"}});
        AddStudy("Other Image Study", kOtherStudy, {{"Test Image", "xtestdoc510.dll"}});
        messages.clear();
    }
    ~ImageStudyApp() override
    {
        while (!app.GetXDataList().empty())
            delete app.GetXDataList().back();
        app.ShutDown();
        XPointer::Terminate();
        XPen::Terminate();
        XPalette::Terminate();
        DefaultParameter::Terminate();
        SV::Resource::SetResManager(previous);
    }

    void AddStudy(const char* name, uint16_t id,
                  std::vector<std::pair<const char*, const char*>> docs)
    {
        auto* study = new Study;
        study->SetName(SV::String(name));
        study->SetUniqueId(id);
        study->SetFamilyId(id);
        study->SetMenuId(uint16_t(id - 7000 + 3100));
        study->SetVersionLong(1);
        study->SetMenuText(SV::String(name));
        study->SetLoadTag(short(id));
        for (const auto& d : docs)
            study->GetDocList().push_back(new XModule(SV::String(d.first), SV::String(d.second)));
        app.GetStudyList()->AddEntry(study);
    }
    void ChangeTo(uint16_t id)
    {
        app.ChangeStudyByStudyId(id, id);
        ASSERT_TRUE(app.GetActiveStudy());
        ASSERT_EQ(app.GetActiveStudy()->GetUniqueId(), id);
    }
    SmartLoadableFromLibrary<OpenSaveXDataInterface> Iface() const
    {
        return app.GetOpenSaveXDataInterface();
    }
    // The one evaluation opened from `file`, active, with the study's master
    // control shown as the study's menu item shows it; null when the open
    // did not add exactly one.
    XData* Open(const std::string& file)
    {
        const size_t before = app.GetXDataList().size();
        if (!Iface() || !Iface()->OpenOneFile(S(file), SV::String(), 515)) return nullptr;
        if (app.GetXDataList().size() != before + 1) return nullptr;
        XData* data = app.GetXDataList().back();
        if (XControl* master = app.GetStudyMasterCtl()) app.AcquireXCtl(master->GetFirstMenuId());
        app.ActivateData(data);
        SV::TestSupport::ProcessEvents();
        return data;
    }
    XData* Only() const
    {
        return app.GetXDataList().size() == 1 ? app.GetXDataList().front() : nullptr;
    }
    Folder dir, keys;
    SV::ResMgr resources;
    SV::ResMgr* previous = nullptr;
    SigningFolder signing;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages, dialogs;
    std::string nextFile;
    std::function<void(SV::ModalDialog&)> onDialog;
    VexaApp app;
};

} // namespace imagestudy
