#pragma once
// What the 1D module's tests share: grey TIFF images written by the test
// (known levels, or a gel of Gaussian bands), loaded through the TIFF
// plug-in in memory or behind the line cache; an application with the 1D
// profile document made in the test program (its resources embedded under
// their own name) and a study of unique id 3000; evaluations whose grey
// image part is the test's; an extension that records the framework
// messages and answers commands; and outside readers (Python: numpy,
// skimage, configparser, the tagged-format lister of the 1D data's tests).

#include "base/persist/tests/persist_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/support/documents_fixture.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/cached_access.h"
#include "image/tests/grey_tiff.h"
#include "image/tests/image_test_util.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace d1test {

using imagetest::S;

// A Gaussian band of a gel: centre, widths (standard deviations) and height.
struct Band
{
    double x, y, sx, sy, height;
};

// The level of a gel of bands over a flat background, rounded.
inline uint16_t GelLevel(const std::vector<Band>& bands, double background, int x, int y)
{
    double v = background;
    for (const Band& b : bands) {
        const double dx = (x - b.x) / b.sx, dy = (y - b.y) / b.sy;
        v += b.height * std::exp(-0.5 * (dx * dx + dy * dy));
    }
    return uint16_t(std::lround(std::min(v, 65535.0)));
}

// Three vertical lanes of bands, 120 x 200 pixels.
inline std::vector<Band> StandardGel()
{
    return {{30, 50, 5, 4, 9000},   {30, 120, 5, 6, 16000}, {60, 80, 5, 5, 12000},
            {60, 150, 5, 3, 20000}, {90, 40, 5, 8, 6000},   {90, 170, 5, 4, 30000}};
}

// Runs /usr/bin/python3 on a script with arguments; its output (errors joined).
inline VexaTest::ProgramResult Python(const TempDir& dir, const std::string& script,
                                      const std::vector<std::string>& args)
{
    const std::string file = dir / "check.py";
    WriteBytes(file, script);
    std::vector<std::string> command{"/usr/bin/python3", file};
    command.insert(command.end(), args.begin(), args.end());
    return VexaTest::RunProgram(command);
}

// The entries of a file of the binary tagged format by path (tag.occurrence
// per level) as the 1D data's independent lister gives them (rectangles
// decoded too).
inline std::map<std::string, std::string> TaggedEntries(const std::string& file,
                                                        std::string* error = nullptr)
{
    return VexaTest::TaggedEntries(
        file, error, VexaTest::SourceDir() + "/modules/1d-evaluation/tests/data/tagged_values.py");
}

// A grey image loaded from a TIFF through the plug-in, held in memory or
// read through the line cache.
class ImageFile
{
public:
    ImageFile(const std::string& file, bool cached)
    {
        const uint32_t limit = CachedAccess::GetCacheMaxMemSize();
        if (cached) CachedAccess::SetCacheMaxMemSize(64);
        error = image.LoadImage(S(file), SV::String("TIFF"), false);
        CachedAccess::SetCacheMaxMemSize(limit);
    }
    GrayScaleImage image;
    XERROR error = XERR_NONE;
};

// The grey image part of a test evaluation (part 10), the master.
class ImagePart : public XDocData
{
public:
    ImagePart(XData* data) : XDocData(nullptr, 10, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return static_cast<GrayScaleImage*>(&image); }
    bool HasData() const override { return image.isValid(); }
    GrayScaleImage image;
};

// An extension of the test program: records the messages it receives and
// answers the commands the test gives it.
class Recorder : public XAppExtension
{
public:
    struct Message
    {
        short from;
        int message;
        XParam value;
    };

    explicit Recorder(short xid) : XAppExtension(DynamicLibrary(), "", "Recorder"), m_xid(xid) {}
    short XId() const override { return m_xid; }
    XParam ReceiveMessage(short from, int message, XParam value, XData*) override
    {
        messages.push_back({from, message, value});
        return 0;
    }
    XParam ReceiveCommand(int command, XParam value, XData*) override
    {
        commands.push_back({0, command, value});
        return answer ? answer(command, value) : 0;
    }
    // The messages of one number.
    std::vector<Message> Of(int message) const
    {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (m.message == message) out.push_back(m);
        return out;
    }

    std::vector<Message> messages;
    std::vector<Message> commands;
    std::function<XParam(int, XParam)> answer;

private:
    short m_xid;
};

class D1Test : public ::testing::Test
{
protected:
    D1Test() : config(S(dir / "prefs.ini"))
    {
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        study = app.AddStudy("1D Evaluation", 3000, 3000, 3001, 0, {});
        study->SetLoadTag(3000);
        app.SetActiveStudy(study);
        doc = new LaneDoc(DynamicLibrary(), "vxd1_510test", "1D Profile");
        app.GetXDocList()->Append(doc);
        doc->InitMenuIds(500);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
        recorder = new Recorder(77);
        app.GetXExtList()->Append(recorder);
    }
    ~D1Test() override
    {
        std::set<XData*> all(owned.begin(), owned.end());
        all.insert(app.GetXDataList().begin(), app.GetXDataList().end());
        for (XData* data : all)
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
        moduletest::TerminateFormats();
    }

    // A grey TIFF of level(x, y), 16 bits or the low byte for 8.
    std::string WriteTiff(const std::string& name, uint32_t width, uint32_t height,
                          const std::function<int(int, int)>& level, int bits = 16)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, width, height, bits, level)) << file;
        return file;
    }
    std::string WriteGel(const std::string& name, const std::vector<Band>& bands,
                         uint32_t width = 120, uint32_t height = 200)
    {
        return WriteTiff(name, width, height,
                         [&](int x, int y) { return GelLevel(bands, 300.0, x, y); });
    }

    // A new evaluation of the 1D study with the image as its master part
    // (none for an empty file name), initialised as the framework does.
    XData* NewData(const std::string& image, INITDATA_ACCESS access = INITDATA_NEW,
                   bool cached = false)
    {
        auto* data = new XData(&app, 1, false);
        owned.push_back(data);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(study);
        if (!image.empty()) {
            auto* part = new ImagePart(data);
            const uint32_t limit = CachedAccess::GetCacheMaxMemSize();
            if (cached) CachedAccess::SetCacheMaxMemSize(64);
            EXPECT_EQ(part->image.LoadImage(S(image), SV::String("TIFF"), false), XERR_NONE);
            CachedAccess::SetCacheMaxMemSize(limit);
            ShowOneToOne(part->image);
            data->AddDocData(part, true);
        }
        app.InitData(*data, access);
        return data;
    }
    // The view's output as a window at zoom 1:1 sets it up.
    static void ShowOneToOne(GrayScaleImage& image)
    {
        if (!image.GetImageRawData()) return;
        const SV::T_RECTANGLE<int32_t> full = image.GetImageRawData()->GetDataRect();
        image.GetOutput().SetupWorkArea(
            full, SV::T_RECTANGLE<short>(0, 0, short(full.Right()), short(full.Bottom())), 1, 0);
    }
    static LaneDocData* Lanes(const XData* data) { return LaneDoc::GetLaneDocData(data); }
    static GrayScaleImage* Image(const XData* data)
    {
        return static_cast<GrayScaleImage*>(data->GetData(10));
    }

    TempDir dir;
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    DocumentsApp app;
    Study* study = nullptr;
    LaneDoc* doc = nullptr;
    Recorder* recorder = nullptr;
    std::vector<XData*> owned;
};

} // namespace d1test
