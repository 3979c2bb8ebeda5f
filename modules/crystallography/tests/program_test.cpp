// The study "dev. Crystallography" as the program runs it: the image
// document, the 1D profile and region table documents and the measurement,
// crystallography lane and region controls loaded from their module files,
// a grey image opened through the open interface. The tool ids 2017 and
// 2018 belong to all three controls: each binds them while it is the mouse
// control, so a distance is drawn only while the measurement control is,
// and its spot tools hand the point-region modes to the region control.
#include "data2d/list/region_list.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"

#include "base/persist/tests/persist_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

constexpr uint16_t kGreyStudy = 1000;
constexpr uint16_t kCryStudy = 6110;

class DevCrystallography : public ::testing::Test
{
protected:
    DevCrystallography()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        app.AddStudy("Grey Study", kGreyStudy, kGreyStudy, 3101, 0,
                     {{"Single Grayscale Image", "vximg510.dll"}})
            ->SetLoadTag(kGreyStudy);
        app.AddStudy("dev. Crystallography", kCryStudy, kCryStudy, 3110, 0,
                     {{"Single Grayscale Image", "vximg510.dll"},
                      {"1D Profile", "vxd1_510.dll"},
                      {"Region Table", "vxd2_510.dll"}},
                     {{"Cry Distance Measurement Control", "vxcry510.dll"},
                      {"Separator", ""},
                      {"Crystallography Lane Control", "vxd1c510.dll"},
                      {"Separator", ""},
                      {"NI Region Control", "vxd2_510.dll"}})
            ->SetLoadTag(kCryStudy);
        app.GetStudyList()
            ->SearchByStudyId(kCryStudy, kCryStudy)
            ->SetMasterCtl(SV::String("Cry Distance Measurement Control"));
    }
    ~DevCrystallography() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        app.Stop();
        moduletest::TerminateFormats();
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    XData* OpenImage()
    {
        const std::string file = dir / "plate.tif";
        auto level = [](int x, int y) {
            const double dx = x - 60, dy = y - 50;
            return int(600 + 20000 * std::exp(-(dx * dx + dy * dy) / 18.0));
        };
        if (!imagetest::WriteGreyTiff(file, 160, 120, 16, level)) return nullptr;
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().empty()) return nullptr;
        XData* data = app.GetXDataList().back();
        app.ActivateData(data);
        return data;
    }

    void SwitchStudy(uint16_t id)
    {
        app.ActivateData(nullptr);
        app.ChangeMouse(static_cast<unsigned short>(1901));
        app.ChangeStudyByStudyId(id, id);
        XControl* master = app.GetStudyMasterCtl();
        app.AcquireXCtl(master ? master->GetFirstMenuId() : 0);
    }
    XControl* Control(short xid) const { return app.XCtlAtXId(xid); }
    static size_t Distances(const XData* data)
    {
        const auto* list = static_cast<const ImgOverlayList*>(data->GetData(1002));
        return list ? list->size() : 0;
    }
    static size_t Regions(const XData* data)
    {
        // The region table's part (40) answers its region list.
        const auto* regions = static_cast<const RegionList*>(data->GetData(40));
        return regions ? regions->size() : 0;
    }
    // A drag with a tool, then Return (which ends whatever editor it started).
    static void DrawWith(XDocWin& window, XOutput& output, SV::T_POINT<int32_t> a,
                         SV::T_POINT<int32_t> b)
    {
        (void)moduletest::DragOnWindow(window, output, a, b);
        SV::TestSupport::KeyPress(window, SV::KEY_RETURN);
        (void)SV::TestSupport::ProcessEventsUntil([&] { return !window.GetXEditor(); }, 2000);
    }

    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    TestXApp app;
};

TEST_F(DevCrystallography, TheSharedToolIdsFollowTheMouseControl)
{
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    XControl* measure = Control(160);
    XControl* lanes = Control(120); // the lane control module's control
    XControl* regions = Control(140);
    ASSERT_TRUE(measure && lanes && regions) << "the study's controls are loaded";
    ASSERT_TRUE(data->GetDocData(1002)) << "the evaluation has the measurement part";
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window);

    // The measurement control is the study's master: "New Distance" draws.
    app.ActivateMouseCtl(measure);
    app.ChangeMouse(2017);
    DrawWith(*window, image->GetOutput(), {20, 20}, {90, 60});
    EXPECT_EQ(Distances(data), 1u) << "a distance from the measurement control";

    // The other controls bind the same ids to their own tools.
    for (XControl* other : {lanes, regions}) {
        app.ActivateMouseCtl(other);
        app.ChangeMouse(2017);
        DrawWith(*window, image->GetOutput(), {30, 80}, {100, 100});
        EXPECT_EQ(Distances(data), 1u) << other->GetName().StdString() << " draws no distance";
    }

    // Back to the measurement control: distances again, and the spot tool
    // "Snap Point in Small Region" makes the region control set a point
    // region without a new measurement.
    app.ActivateMouseCtl(measure);
    app.ChangeMouse(2017);
    DrawWith(*window, image->GetOutput(), {10, 100}, {140, 100});
    EXPECT_EQ(Distances(data), 2u);
    const size_t before = Regions(data);
    app.ChangeMouse(1914);
    const SV::T_POINT<short> at = image->GetOutput().toDevice(SV::T_POINT<int32_t>(58, 52));
    SV::TestSupport::PointerMove(*window, at);
    SV::TestSupport::MouseDown(*window, at, SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, at, SV::MOUSE_LEFT);
    (void)SV::TestSupport::ProcessEventsUntil([&] { return Regions(data) > before; }, 3000);
    EXPECT_EQ(Regions(data), before + 1) << "a point region by the region control";
    EXPECT_EQ(Distances(data), 2u);
}

} // namespace VEXA_UNITY_ID
} // namespace
