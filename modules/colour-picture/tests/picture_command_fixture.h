#pragma once
// What the tests of the colour picture module's commands share: an
// application with its main window, the colour picture document made in the
// test program (its resources embedded under their own name), a format list
// of the TIFF plug-in, message boxes answered and recorded, a grey TIFF and
// an RGB TIFF written by the test, and an evaluation that shows both.

#include "base/persist/file_io.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/documents_fixture.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/tests/grey_tiff.h"
#include "image/tests/image_test_util.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_doc_win.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace picturetest {

using imagetest::S;
using moduletest::Level;

class PictureCommandTest : public ::testing::Test
{
protected:
    PictureCommandTest() : config(S(dir / "prefs.ini"))
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        study = app.AddStudy("Color Study", 1000, 1000, 3001, 0, {});
        study->SetLoadTag(1000);
        doc = new DualImageDoc(DynamicLibrary(), "vxrgb510test", "Color Image");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
    }
    ~PictureCommandTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
        moduletest::TerminateFormats();
    }

    // studyFlags 0x7 runs the evaluation under GxP rules.
    XData* NewData(uint16_t studyFlags = 0)
    {
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        study->SetFlags(studyFlags);
        data->ApplyStudy(study);
        return data;
    }

    static DualImageDocData* Part(XData* data) { return DualImageDoc::GetDualImageDocData(data); }

    // A grey TIFF of Level(x, y) values (16 bits, or the low byte for 8).
    std::string WriteTiff(const std::string& name, uint32_t width, uint32_t height, int bits = 16)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, bits, Level)) << file;
        return file;
    }

    // An 8-bit RGB TIFF written by tifffile: red = x, green = y, blue =
    // (x + y) & 255, with a resolution when dpi is positive.
    std::string WriteRgbTiff(const std::string& name, int width, int height, double dpi = 0)
    {
        const std::string file = dir / name;
        const std::string out = imagetest::Python(
            dir,
            "import sys, numpy, tifffile\n"
            "w, h, dpi = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])\n"
            "y, x = numpy.mgrid[0:h, 0:w]\n"
            "a = numpy.dstack([x & 255, y & 255, (x + y) & 255]).astype('u1')\n"
            "kw = dict(resolution=(dpi, dpi), resolutionunit='INCH') if dpi > 0 else {}\n"
            "tifffile.imwrite(sys.argv[1], a, photometric='rgb', metadata=None, **kw)\n"
            "print('ok')\n",
            file + " " + std::to_string(width) + " " + std::to_string(height) + " " +
                std::to_string(dpi));
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return file;
    }

    // An evaluation with the grey image, initialised and shown in its window.
    XData* OpenGrey(const std::string& file, uint16_t studyFlags = 0)
    {
        XData* data = NewData(studyFlags);
        if (!doc->LoadDoc(*data, S(file), SV::String())) return nullptr;
        app.InitData(*data, INITDATA_NEW);
        auto* window = dynamic_cast<DualImageDocWin*>(doc->NewDocWin(data));
        if (!window) return nullptr;
        window->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(400, 300));
        window->Show();
        return data;
    }

    // The picture file opened for reading, as the browse command opens it.
    SmartLoadableFromLibrary<ImageFileAccess> OpenPicture(const std::string& file)
    {
        XERROR error = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(S(file), SV::String(), &error, false));
        EXPECT_TRUE(access) << error;
        if (access) {
            EXPECT_EQ(access->Open(SV::DirEntry(S(file)), 0x201, false), XERR_NONE);
        }
        return access;
    }

    TempDir dir;
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    DocumentsApp app;
    Study* study = nullptr;
    DualImageDoc* doc = nullptr;
};

} // namespace picturetest
