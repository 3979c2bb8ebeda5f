#pragma once
// What the multi-channel document's tests share: an application with its
// main window, the multi-channel document made in the test program (its
// resources embedded under their own name), a format list with the TIFF
// plug-in, a settings file for the document's keys, message boxes answered
// and recorded, and grey TIFF channels written by the test.

#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/documents_fixture.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/tests/grey_tiff.h"
#include "image/tests/image_test_util.h"
#include "modules/multi-channel/dlg_multi_channel.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "modules/multi-channel/multi_image_open_save.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace multichanneltest {

using imagetest::S;
using moduletest::Save;

// The grey value of channel c of the test images at (x, y).
inline uint16_t Level(int c, int x, int y)
{
    return uint16_t((x * (7 + c) + y * (131 + 17 * c) + 1000 * c) & 0xFFFF);
}

class MultiChannelTest : public ::testing::Test
{
protected:
    MultiChannelTest() : config(S(dir / "prefs.ini"))
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return messageAnswer;
        });
        answers.OnDialog([this](SV::ModalDialog& d) {
            dialogs.push_back(d.GetText().StdString());
            if (onDialog)
                onDialog(d);
            else
                d.EndDialog(0);
        });
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        study = app.AddStudy("Multi Study", 1500, 1500, 3001, 0, {});
        study->SetLoadTag(1500);
        app.SetActiveStudy(study);
        doc = new MultiGrayScaleImageDoc(DynamicLibrary(), "vxim_510test",
                                         "Multiple Grayscale Image");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
    }
    ~MultiChannelTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
        moduletest::TerminateFormats();
    }

    static MultiGrayScaleImageDocData* Part(XData* data)
    {
        return MultiGrayScaleImageDoc::GetMultiDocData(data);
    }
    MultiImageOpenSaveInterface* Interface() const
    {
        return dynamic_cast<MultiImageOpenSaveInterface*>(app.GetOpenSaveXDataInterface().get());
    }

    // A grey TIFF of channel c's levels (16 bits), with a pixel size in
    // dots per centimetre when given and the wavelength in nm as the TIFF's
    // page name is not: the excitation is not stored in TIFF.
    std::string WriteChannel(const std::string& name, int c, uint32_t width, uint32_t height,
                             float pixelsPerCm = 0.0f)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, 16, [c](int x, int y) {
            return Level(c, x, y);
        })) << file;
        if (pixelsPerCm > 0) {
            TIFF* tif = TIFFOpen(file.c_str(), "r+");
            EXPECT_NE(tif, nullptr);
            if (tif) {
                TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
                TIFFSetField(tif, TIFFTAG_XRESOLUTION, pixelsPerCm);
                TIFFSetField(tif, TIFFTAG_YRESOLUTION, pixelsPerCm);
                TIFFRewriteDirectory(tif);
                TIFFClose(tif);
            }
        }
        return file;
    }

    // A grey TIFF of the given levels (16 bits).
    std::string WriteLevels(const std::string& name, uint32_t width, uint32_t height,
                            const std::function<int(int, int)>& level)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, 16, level)) << file;
        return file;
    }

    // Three channels of 40 x 30 pixels.
    std::vector<std::string> WriteThree()
    {
        return {WriteChannel("c0.tif", 0, 40, 30), WriteChannel("c1.tif", 1, 40, 30),
                WriteChannel("c2.tif", 2, 40, 30)};
    }

    // The open accesses of image files.
    static MultiImageOpenSaveInterface::Accesses Open(const std::vector<std::string>& files)
    {
        MultiImageOpenSaveInterface::Accesses accesses;
        for (const std::string& f : files) {
            XERROR error = XERR_NONE;
            MultiImageOpenSaveInterface::Access a(
                ImageFileAccess::Make(S(f), SV::String(), &error, false));
            EXPECT_TRUE(a) << f << " " << error;
            if (!a) continue;
            EXPECT_EQ(a->Open(SV::DirEntry(S(f)), 513, false), XERR_NONE) << f;
            accesses.push_back(a);
        }
        return accesses;
    }

    // Composes the files into a new evaluation through the composition
    // dialog, the dialog answered by pressing "Open" (after `adjust`).
    XData* Compose(const std::vector<std::string>& files,
                   std::function<void(DlgComposeMultiChannelDataSet&)> adjust = nullptr)
    {
        onDialog = [adjust](SV::ModalDialog& d) {
            auto* compose = dynamic_cast<DlgComposeMultiChannelDataSet*>(&d);
            if (!compose) {
                d.EndDialog(0);
                return;
            }
            if (adjust) adjust(*compose);
            d.PressButton(SV::RSC_OKBUTTON, 1);
        };
        const size_t before = app.GetXDataList().size();
        const XERROR e = Interface()->ComposeDataSet(Open(files));
        onDialog = nullptr;
        EXPECT_EQ(e, XERR_NONE);
        if (e != XERR_NONE || app.GetXDataList().size() != before + 1) return nullptr;
        return app.GetXDataList().back();
    }

    // The keys of the document's settings group (named after the document).
    void SetKey(const char* key, const char* value)
    {
        config.SetGroup(doc->GetName());
        config.WriteKey(SV::String(key), SV::String(value));
    }
    std::string Key(const char* key)
    {
        config.SetGroup(doc->GetName());
        return config.ReadKey(SV::String(key)).StdString();
    }

    TempDir dir;
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    std::vector<std::string> dialogs;
    short messageAnswer = SV::RET_OK;
    std::function<void(SV::ModalDialog&)> onDialog;
    DocumentsApp app;
    Study* study = nullptr;
    MultiGrayScaleImageDoc* doc = nullptr;
};

} // namespace multichanneltest
