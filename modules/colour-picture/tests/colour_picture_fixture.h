#pragma once
// What the colour picture module's tests share: an application with its
// main window, the colour picture document made in the test program (its
// resources embedded under their own name), a format list of the TIFF
// plug-in, a settings file for the document's keys, message boxes answered
// and recorded, and grey and colour TIFF files written by the test.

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
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_doc_win.h"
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

namespace colourpicturetest {

using imagetest::S;
using moduletest::Level;
using moduletest::Read;
using moduletest::Save;

// The colour of the test pictures at (x, y): red, green, blue.
inline void Colour(int x, int y, uint8_t rgb[3])
{
    rgb[0] = uint8_t(x * 5 + y);
    rgb[1] = uint8_t(y * 3 + 17);
    rgb[2] = uint8_t((x ^ y) * 11);
}

// An 8-bit RGB TIFF of colour(x, y, rgb); a pixel size in mm (0: no
// resolution).
template <class ColourOf>
bool WriteColourTiff(const std::string& file, uint32_t width, uint32_t height, double pixelMm,
                     ColourOf colour)
{
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    if (pixelMm > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(10.0 / pixelMm));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(10.0 / pixelMm));
    }
    std::vector<uint8_t> row(size_t(width) * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            colour(int(x), int(y), &row[size_t(x) * 3]);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    return true;
}

// Adds a resolution to a TIFF written without one.
inline bool SetTiffPixelSize(const std::string& file, double pixelMm)
{
    TIFF* tif = TIFFOpen(file.c_str(), "r+");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(10.0 / pixelMm));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(10.0 / pixelMm));
    TIFFRewriteDirectory(tif);
    TIFFClose(tif);
    return true;
}

class ColourPictureTest : public ::testing::Test
{
protected:
    ColourPictureTest() : config(S(dir / "prefs.ini"))
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        study = app.AddStudy("Colour Study", 1100, 1100, 3002, 0, {});
        study->SetLoadTag(1100);
        doc = new DualImageDoc(DynamicLibrary(), "vxrgb510test", "Color Image");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
    }
    ~ColourPictureTest() override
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

    static DualImageDocData* Part(XData* data) { return DualImageDoc::GetDualImageDocData(data); }

    // A grey TIFF of Level(x, y) values (16 bits, or the low byte for 8).
    std::string WriteTiff(const std::string& name, uint32_t width, uint32_t height, int bits = 16,
                          double pixelMm = 0.0)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, bits, Level)) << file;
        if (pixelMm > 0) {
            EXPECT_TRUE(SetTiffPixelSize(file, pixelMm));
        }
        return file;
    }
    std::string WritePicture(const std::string& name, uint32_t width, uint32_t height,
                             double pixelMm = 0.0)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(WriteColourTiff(file, width, height, pixelMm, Colour)) << file;
        return file;
    }

    // A new evaluation with the grey image opened as the user opens it.
    XData* OpenImage(const std::string& file)
    {
        XData* data = NewData();
        EXPECT_TRUE(doc->LoadDoc(*data, S(file), SV::String())) << file;
        app.InitData(*data, INITDATA_NEW);
        return data;
    }

    // An opened access of a picture file, or an empty one.
    static SmartLoadableFromLibrary<ImageFileAccess> OpenPicture(const std::string& file)
    {
        XERROR error = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(S(file), SV::String(), &error, false));
        if (!access) return access;
        if (access->Open(SV::DirEntry(S(file)), XFILE_READ | XFILE_DENYWRITE, false) != XERR_NONE)
            return SmartLoadableFromLibrary<ImageFileAccess>();
        return access;
    }

    // The picture loaded into the evaluation with its placement, and its
    // file reference set as a chosen picture's is.
    XERROR LoadPicture(XData* data, const std::string& file)
    {
        SmartLoadableFromLibrary<ImageFileAccess> access = OpenPicture(file);
        EXPECT_TRUE(access) << file;
        DualImageDocData* part = Part(data);
        const XERROR e = part->LoadColorImage(access);
        if (e == XERR_NONE) {
            ColorImageData::Parameter reference;
            reference.m_parameterFile = access->GetFileName();
            reference.m_formatName = access->GetFormatDescription().GetName();
            reference.m_text = access->GetImageFileDigest();
            part->GetColorImageData().SetImageParameter(reference);
        }
        return e;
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
    DualImageDoc* doc = nullptr;
};

} // namespace colourpicturetest
