#pragma once
// What the display tests share: an application with its main window, an
// evaluation whose part 10 holds a grey image read from a TIFF written by
// the test, the TIFF plug-in in the format list, and a receiver that
// records the framework messages sent to all extensions.

#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/documents_fixture.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/display/histogram.h"
#include "image/tests/grey_tiff.h"
#include "image/tests/image_test_util.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace displaytest {

using imagetest::S;

// The grey value of the test images at (x, y).
inline uint16_t Level(int x, int y)
{
    return uint16_t((x * 37 + y * 1013) & 0xFFFF);
}

// The evaluation's part 10: a grey image, as the grey image document's part
// hands it out.
class ImagePart : public XDocData
{
public:
    ImagePart(XAppExtension* extension, XData* data) : XDocData(extension, 10, data) {}
    void* GetData() override { return &image; }
    bool HasData() const override { return image.isValid(); }
    GrayScaleImage image;
};

// A document with id 10 that records the messages it receives.
class RecordingDoc : public XDocument
{
public:
    RecordingDoc() : XDocument(DynamicLibrary(), nullptr, "Recording Document", 0) {}
    short XId() const override { return 10; }
    XDocWin* NewWindow(XData&) override { return nullptr; }
    XDocData* NewDocData(short, XData*) override { return nullptr; }
    XParam ReceiveMessage(short sender, int msg, XParam, XData*) override
    {
        messages.emplace_back(sender, msg);
        return 0;
    }
    std::vector<std::pair<short, int>> messages;
};

class DisplayTest : public ::testing::Test
{
protected:
    DisplayTest() : config(S(dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        recorder = new RecordingDoc;
        app.GetXDocList()->Append(recorder);
    }
    ~DisplayTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        XAppExtension::SetPreferences(nullptr);
        moduletest::TerminateFormats();
    }

    // A grey TIFF of Level(x, y) values, 16 bits (or their low byte).
    std::string WriteTiff(const std::string& name, uint32_t width, uint32_t height, int bits = 16,
                          uint16_t photometric = PHOTOMETRIC_MINISBLACK)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, bits, Level, photometric))
            << file;
        return file;
    }

    // A new evaluation whose part 10 holds the image of the file (deleted
    // with the application).
    XData* NewImageData(const std::string& file)
    {
        auto* data = new XData(&app, 1, false);
        auto* part = new ImagePart(recorder, data);
        data->AddDocData(part, true);
        const XERROR e = part->image.LoadImage(S(file), SV::String(), false);
        EXPECT_EQ(e, XERR_NONE);
        return data;
    }
    static GrayScaleImage& Image(XData* data)
    {
        return *static_cast<GrayScaleImage*>(data->GetData(10));
    }
    // How often message msg came from sender since the last call.
    int Messages(short sender, int msg)
    {
        int n = 0;
        for (const auto& m : recorder->messages)
            if (m.first == sender && m.second == msg) ++n;
        recorder->messages.clear();
        return n;
    }

    TempDir dir;
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    DocumentsApp app;
    RecordingDoc* recorder = nullptr;
};

} // namespace displaytest
