#pragma once
// What the grey image module's tests share: an application with its main
// window, the image document made in the test program (its resources
// embedded under their own name), a format list of the TIFF and GEL
// plug-ins, the test raw formats and the built-in QRL format, a settings
// file for the document's keys, message boxes answered and recorded, and
// image files written by the test.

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
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "modules/grey-image/image_doc_win.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace greyimagetest {

using imagetest::S;
using moduletest::Level;
using moduletest::Read;
using moduletest::Save;

class GreyImageTest : public ::testing::Test
{
protected:
    GreyImageTest() : config(S(dir / "prefs.ini"))
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\ngel=vmgel510.dll\nraw=vmtst510.dll\n"
                                            "rwq=vmtst510\nqrl=builtin\n");
        study = app.AddStudy("Grey Study", 1000, 1000, 3001, 0, {});
        study->SetLoadTag(1000);
        doc = new ImageDoc(DynamicLibrary(), "vximg510test", "Single Grayscale Image");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
    }
    ~GreyImageTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
        moduletest::TerminateFormats();
    }

    // A new evaluation of the test study (deleted with the application).
    XData* NewData(uint16_t studyFlags = 0)
    {
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        study->SetFlags(studyFlags);
        data->ApplyStudy(study);
        return data;
    }

    static ImageDocData* Part(XData* data) { return ImageDoc::GetImageDocData(data); }

    // The image opened as a new evaluation (into `data`) and its window
    // shown in the select mode; null when it does not open.
    ImageDocWin* OpenWindow(const std::string& file, XData*& data)
    {
        data = NewData();
        if (!doc->LoadDoc(*data, S(file), SV::String())) return nullptr;
        app.InitData(*data, INITDATA_NEW);
        auto* window = dynamic_cast<ImageDocWin*>(doc->NewDocWin(data));
        if (window) {
            window->Show();
            window->Update();
            doc->ChangeMouse(1901, window);
        }
        return window;
    }

    // A grey TIFF of Level(x, y) values (16 bits, or the low byte for 8).
    std::string WriteTiff(const std::string& name, uint32_t width, uint32_t height, int bits = 16)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, bits, Level)) << file;
        return file;
    }

    // A GEL file made by tifffile: 16-bit values x + 10 y, 4 x 3 pixels,
    // square-root encoded (no private tags).
    std::string WriteGel(const std::string& name)
    {
        const std::string file = dir / name;
        const std::string out = imagetest::Python(
            dir,
            "import sys, numpy, tifffile\n"
            "a = (numpy.arange(4)[None, :] + 10 * numpy.arange(3)[:, None]).astype('u2')\n"
            "tifffile.imwrite(sys.argv[1], a, photometric='minisblack', metadata=None)\n"
            "print('ok')\n",
            file);
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return file;
    }

    // A QRL pair of the test raw format, 4 x 3 pixels of 16 bits; the
    // header may be adjusted first.
    std::string WriteQrl(const std::string& name, const ImageFormatInfo& header)
    {
        const std::string file = dir / name;
        XERROR error = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(S(file), "Test Raw+QRL", &error, true));
        EXPECT_TRUE(access) << error;
        if (!access) return file;
        access->SetFormatInfo(header);
        XERROR e = access->Open(SV::DirEntry(S(file)), XFILE_WRITE, false);
        std::vector<uint8_t> line(header.GetLineSize(), 3);
        for (int32_t y = 0; y < header.GetHeight() && !e; ++y)
            e = access->WriteLine(line.data());
        const XERROR c = access->Close(false);
        EXPECT_EQ(e, XERR_NONE);
        EXPECT_EQ(c, XERR_NONE);
        return file;
    }

    static ImageFormatInfo GreyHeader(int32_t width, int32_t height, int bits = 16)
    {
        ImageFormatInfo f;
        f.SetWidth(width);
        f.SetHeight(height);
        f.SetBitsPerPixel(short(bits));
        f.SetSamplesPerPixel(1);
        f.SetBitsPerSample(short(bits));
        f.SetPhotometric(1);
        return f;
    }

    // The keys of the document's settings group (named after the document).
    std::vector<std::string> Keys() { return moduletest::Keys(config, doc->GetName()); }
    void SetKey(const char* key, const char* value)
    {
        config.SetGroup(doc->GetName());
        config.WriteKey(SV::String(key), SV::String(value));
    }

    TempDir dir;
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    DocumentsApp app;
    Study* study = nullptr;
    ImageDoc* doc = nullptr;
};

} // namespace greyimagetest
