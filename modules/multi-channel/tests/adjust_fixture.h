#pragma once
// What the positioning, histogram, attribute and editing tests share: an
// application with its main window, the multi-channel document made in the
// test program, a TIFF format list, evaluations whose part 16 holds grey
// TIFF channels written by the test (optionally with their window), and a
// receiver with the display control's id that records the messages sent to
// all extensions and to it.

#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/tests/files_test_util.h"
#include "framework/tests/support/documents_fixture.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/tests/image_test_util.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "modules/multi-channel/tests/texture_fixture.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace adjusttest {

using imagetest::S;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// An extension with the display control's id (110) that records what it
// receives: (sender, message, value).
class Recorder : public XDocument
{
public:
    Recorder() : XDocument(DynamicLibrary(), nullptr, "Recorder", 0) {}
    short XId() const override { return 110; }
    XDocWin* NewWindow(XData&) override { return nullptr; }
    XDocData* NewDocData(short, XData*) override { return nullptr; }
    XParam ReceiveMessage(short sender, int msg, XParam value, XData*) override
    {
        messages.emplace_back(sender, msg, long(value));
        return 0;
    }
    // How often (sender, msg) came since the last call, and the last value.
    int Count(short sender, int msg, long* value = nullptr)
    {
        int n = 0;
        for (const auto& m : messages)
            if (std::get<0>(m) == sender && std::get<1>(m) == msg) {
                ++n;
                if (value) *value = std::get<2>(m);
            }
        messages.clear();
        return n;
    }
    std::vector<std::tuple<short, int, long>> messages;
};

class AdjustTest : public ::testing::Test
{
protected:
    AdjustTest() : config(S(dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        doc = new MultiGrayScaleImageDoc(DynamicLibrary(), "vxim_510test",
                                         "Multiple Grayscale Image");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
        recorder = new Recorder;
        app.GetXDocList()->Append(recorder);
    }
    ~AdjustTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
        moduletest::TerminateFormats();
    }

    // A 16-bit TIFF of the levels.
    std::string WriteChannel(const std::string& name, int32_t w, int32_t h,
                             const std::vector<uint16_t>& levels)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(texturetest::WriteLevels(file, w, h, levels)) << file;
        return file;
    }
    // Channels that see one seeded texture from the displacements (the
    // first usually (0, 0)).
    std::vector<std::string> WriteTextured(int32_t w, int32_t h, const std::vector<LPoint>& shifts,
                                           uint32_t seed = 5)
    {
        const texturetest::Texture texture(w, h, seed);
        std::vector<std::string> files;
        for (size_t i = 0; i < shifts.size(); ++i)
            files.push_back(
                WriteChannel("t" + std::to_string(m_files++) + ".tif", w, h,
                             texture.Channel(w, h, shifts[i].X(), shifts[i].Y(), uint32_t(i + 1))));
        return files;
    }

    // A new evaluation whose part 16 holds the files as channels (colours
    // red, green, blue, ...), with its multi-channel window when asked.
    XData* NewEvaluation(const std::vector<std::string>& files, bool window = true)
    {
        static const SV::Color colours[] = {SV::Color(65535, 0, 0),     SV::Color(0, 65535, 0),
                                            SV::Color(0, 0, 65535),     SV::Color(65535, 65535, 0),
                                            SV::Color(0, 65535, 65535), SV::Color(65535, 0, 65535)};
        auto* data = new XData(&app, 1, false);
        XDocData* part = doc->NewDocData(MultiGrayScaleImageDoc::XID, data);
        data->AddDocData(part, true);
        MultiGrayScaleImageDocData* multi = Part(data);
        EXPECT_NE(multi, nullptr);
        for (size_t i = 0; i < files.size() && multi; ++i) {
            XERROR error = XERR_NONE;
            SmartLoadableFromLibrary<ImageFileAccess> access(
                ImageFileAccess::Make(S(files[i]), SV::String(), &error, false));
            EXPECT_TRUE(access) << files[i];
            if (!access) continue;
            EXPECT_EQ(access->Open(SV::DirEntry(S(files[i])), 513, false), XERR_NONE);
            MultiGrayScaleImage::ChannelParameter p;
            p.SetColor(colours[i % 6]);
            p.MakeDescription(uint32_t(i));
            EXPECT_EQ(multi->LoadChannel(access, p, false), XERR_NONE) << files[i];
        }
        if (window) {
            XDocWin* w = doc->NewWindow(*data);
            data->SetWindow(MultiGrayScaleImageDoc::XID, w, true);
        }
        recorder->messages.clear();
        return data;
    }

    static MultiGrayScaleImageDocData* Part(XData* data)
    {
        return MultiGrayScaleImageDoc::GetMultiDocData(data);
    }
    static MultiGrayScaleImageDocWin* Window(XData* data)
    {
        return dynamic_cast<MultiGrayScaleImageDocWin*>(
            data->GetDocWindow(MultiGrayScaleImageDoc::XID));
    }
    // Channel i's offset minus channel 0's.
    static LPoint Relative(const MultiGrayScaleImage& image, uint32_t i)
    {
        const LPoint a = image.GetChannelParameter(0).GetDataOffset();
        const LPoint b = image.GetChannelParameter(i).GetDataOffset();
        return LPoint(b.X() - a.X(), b.Y() - a.Y());
    }

    TempDir dir;
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    DocumentsApp app;
    MultiGrayScaleImageDoc* doc = nullptr;
    Recorder* recorder = nullptr;

private:
    int m_files = 0;
};

} // namespace adjusttest
