#pragma once
// A TLC study as the program runs it, for the tests of both TLC modules:
// the modules loaded from their files, the TIFF plug-in's format list, a
// synthetic plate of make_tlc_plates.py opened through the open interface
// with the study's master control shown, and the plate's truth. A test
// fixture adds its study with `app.AddStudy` and hands it to `UseStudy`.

#include "base/persist/tests/persist_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "image/access/image_format_list.h"
#include "modules/testing/module_test_support.h"
#include "modules/tlc-1d/tests/tlc_plates.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tlcworld {

class TlcStudyBase : public ::testing::Test
{
protected:
    TlcStudyBase()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        app.SetPreferencesName(SV::String(std::string_view(dir / "prefs.ini")));
    }
    ~TlcStudyBase() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        app.Stop();
        moduletest::TerminateFormats();
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    // The study added by the fixture: loaded at start, with its master
    // control, and the one the program starts in.
    void UseStudy(Study* study, uint16_t id, const char* master)
    {
        study->SetLoadTag(id);
        app.GetStudyList()->SearchByStudyId(id, id)->SetMasterCtl(SV::String(master));
        app.SetDefaultStudyId(id);
    }

    // The plates made, the program started, the plate `name` ("plate1d" or
    // "plate2d") opened and active; null when one step fails.
    XData* OpenPlate(const std::string& name)
    {
        const VexaTest::ProgramResult made =
            VexaTest::RunProgram({kPython, PlateScript(), dir.Path()}, {"", true});
        EXPECT_TRUE(made.Succeeded()) << made.output;
        if (!made.Succeeded()) return nullptr;
        truth = ReadTruth(dir / (name + ".txt"));
        app.Start();
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        const std::string file = dir / (name + ".tif");
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().empty()) return nullptr;
        XData* data = app.GetXDataList().back();
        // The study's master control shown, as the study's menu item does.
        XControl* master = app.GetStudyMasterCtl();
        EXPECT_NE(master, nullptr);
        if (master) app.AcquireXCtl(master->GetFirstMenuId());
        app.ActivateData(data);
        return data;
    }

    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    TestXApp app;
    Truth truth;
};

} // namespace tlcworld
