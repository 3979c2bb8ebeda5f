// The region tools of every 2D study of the program's table as a user
// drives them: the study's modules loaded from their files, an image opened
// through the open interface (a two-channel slide in 2D Multi Labeling),
// each region tool chosen and drawn with the mouse (drag, clicks, a click
// on a spot), and the region's right-click menu on the image. Every tool
// must leave a region measured on the image's grey data (the first channel
// of a slide), and the menu's region commands must act.
#include "app/study_table.h"
#include "app/tests/program_studies.h"
#include "base/persist/tests/persist_test_util.h"
#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "image/tests/grey_tiff.h"
#include "image/tests/image_test_util.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/events.h"
#include "platform/sv/menu.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using LPoint = SV::T_POINT<int32_t>;
using SPoint = SV::T_POINT<short>;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
// The first image (channel): 1,000 everywhere but a spot at (130, 90); the
// second channel of the slide 3,000 with its spot elsewhere.
constexpr int kFlat = 1000;
int FirstLevel(int x, int y)
{
    const double dx = x - 130, dy = y - 90;
    return int(std::lround(kFlat + 20000 * std::exp(-(dx * dx + dy * dy) / 18.0)));
}

const uint16_t kStudies[] = {5100, 5110, 5500, 5200, 5210};

enum : unsigned short
{
    SELECT = 1901,
    RECTANGLE = 2011,
    ELLIPSE = 2012,
    POLYGON = 2013,
    FREEHAND = 2014,
    CONTOUR = 2015,
    SQUARE = 2017,
    CIRCLE = 2018,
};
enum : uint16_t
{
    MID_DUPLICATE = 1211,
    MID_CHANGE_NAME = 3254,
    MID_SET_BACKGROUND = 3261,
};

class StudyRegions : public ::testing::TestWithParam<uint16_t>
{
protected:
    StudyRegions()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        // The slide's composition, a reason asked in a GxP study, the
        // name dialog: OK, with the name given when one is asked.
        answers.OnDialog([this](SV::ModalDialog& d) {
            if (auto* name = d.GetControl<SV::Edit>(SV::RSC_EDIT, 1); name && !nextName.empty())
                name->SetText(SV::String(nextName.c_str()));
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
        answers.OnPopupMenu([this](SV::PopupMenu& menu) -> uint16_t {
            shownItems.clear();
            for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
                shownItems.push_back(menu.GetItemId(i));
            ++menus;
            return nextItem;
        });
        programtest::StartStudies(app, dir.Path(), GetParam());
    }
    ~StudyRegions() override { programtest::EndStudies(app); }

    // The study's image: a slide of two pages (Multi Labeling) or the
    // first channel alone.
    std::string WriteImage()
    {
        const std::string first = dir / "first.tif";
        EXPECT_TRUE(imagetest::WriteGreyTiff(first, kWidth, kHeight, 16, FirstLevel));
        if (GetParam() != 5500) return first;
        const std::string slide = dir / "slide.tif";
        const std::string out = imagetest::Python(dir, R"(
import sys, numpy, tifffile
first = tifffile.imread(sys.argv[1])
y, x = numpy.mgrid[0:first.shape[0], 0:first.shape[1]]
second = (3000 + 9000 * numpy.exp(-((x - 30.0) ** 2 + (y - 100.0) ** 2) / 18.0)).round().astype('u2')
tifffile.imwrite(sys.argv[2], numpy.stack([first, second]), photometric='minisblack')
print('ok')
)",
                                                  first + " " + slide);
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return slide;
    }
    XData* Open(const std::string& file)
    {
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().empty()) return nullptr;
        XData* data = app.GetXDataList().back();
        app.ActivateData(data);
        return data;
    }
    static RegionList* Regions(XData* data)
    {
        return data ? static_cast<RegionList*>(data->GetData(40)) : nullptr;
    }
    SPoint At(LPoint p) const { return output->toDevice(p); }
    void Press(LPoint p, bool twice = false)
    {
        using namespace SV::TestSupport;
        PointerMove(*window, At(p));
        MouseDown(*window, At(p), SV::MOUSE_LEFT, twice);
        MouseUp(*window, At(p), SV::MOUSE_LEFT);
        (void)ProcessEventsUntil([] { return false; }, 30);
    }
    // Press, moves through the points, release.
    void Drag(const std::vector<LPoint>& path)
    {
        using namespace SV::TestSupport;
        PointerMove(*window, At(path.front()));
        MouseDown(*window, At(path.front()), SV::MOUSE_LEFT);
        (void)ProcessEventsUntil([&] { return window->GetXEditor() != nullptr; }, 3000);
        for (size_t i = 1; i < path.size(); ++i) {
            const LPoint a = path[i - 1], b = path[i];
            for (int k = 1; k <= 5; ++k) {
                const LPoint at(a.X() + (b.X() - a.X()) * k / 5, a.Y() + (b.Y() - a.Y()) * k / 5);
                PointerMove(*window, At(at));
                MouseMove(*window, At(at), SV::MOUSE_LEFT);
            }
        }
        MouseUp(*window, At(path.back()), SV::MOUSE_LEFT);
        (void)ProcessEventsUntil([] { return false; }, 30);
    }
    void EndEdit()
    {
        SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
        (void)SV::TestSupport::ProcessEventsUntil([] { return false; }, 30);
    }
    // The item chosen from the right-click menu at the image point.
    void RightClickChoose(LPoint p, uint16_t item)
    {
        using namespace SV::TestSupport;
        nextItem = item;
        const int before = menus;
        PointerMove(*window, At(p));
        MouseDown(*window, At(p), SV::MOUSE_RIGHT);
        MouseUp(*window, At(p), SV::MOUSE_RIGHT);
        (void)ProcessEventsUntil([&] { return menus > before; }, 3000);
        nextItem = 0;
    }

    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    std::vector<uint16_t> shownItems;
    int menus = 0;
    uint16_t nextItem = 0;
    std::string nextName;
    TestXApp app;
    XDocWin* window = nullptr;
    XOutput* output = nullptr;
};

TEST_P(StudyRegions, EveryToolMakesAMeasuredRegionAndTheMenuActs)
{
    const std::string image = WriteImage();
    app.Start();
    ASSERT_NE(app.GetActiveStudy(), nullptr);
    ASSERT_EQ(app.GetActiveStudy()->GetUniqueId(), GetParam());
    XData* data = Open(image);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.back());
    RegionList* regions = Regions(data);
    ASSERT_NE(regions, nullptr) << "the study's region table";
    window = data->GetDocWindow(data->GetMasterId());
    ASSERT_NE(window, nullptr);
    OverlayOutputView* view = d1image::MasterView(data);
    ASSERT_NE(view, nullptr);
    output = &view->GetOutput();
    if (XControl* master = app.GetStudyMasterCtl()) app.AcquireXCtl(master->GetFirstMenuId());

    struct Tool
    {
        unsigned short mode;
        uint16_t type;
        std::function<void()> draw;
        bool flat; // drawn where the first image is flat
    };
    const std::vector<Tool> tools = {
        {RECTANGLE, OVRTYPE_REG_RECTANGLE,
         [&] {
             Drag({LPoint(20, 20), LPoint(50, 40)});
             EndEdit();
         },
         true},
        {SQUARE, 3006,
         [&] {
             Drag({LPoint(60, 20), LPoint(80, 40)});
             EndEdit();
         },
         true},
        {ELLIPSE, 3002,
         [&] {
             Drag({LPoint(20, 50), LPoint(50, 75)});
             EndEdit();
         },
         true},
        {CIRCLE, 3007,
         [&] {
             Drag({LPoint(60, 50), LPoint(80, 70)});
             EndEdit();
         },
         true},
        {POLYGON, 3003,
         [&] {
             Press(LPoint(90, 20));
             Press(LPoint(108, 22));
             Press(LPoint(106, 42));
             Press(LPoint(92, 40), true);
             EndEdit();
         },
         true},
        {FREEHAND, 3004,
         [&] {
             Drag({LPoint(90, 52), LPoint(108, 52), LPoint(108, 75), LPoint(90, 75),
                   LPoint(90, 53)});
             EndEdit();
         },
         true},
        {CONTOUR, OVRTYPE_REG_CONTOUR,
         [&] {
             // The window holds a press back for the double-click time.
             const size_t before = regions->GetRegionCount();
             Press(LPoint(130, 90));
             (void)SV::TestSupport::ProcessEventsUntil(
                 [&] { return regions->GetRegionCount() > before; }, 3000);
         },
         false},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE("tool " + std::to_string(tool.mode));
        app.ChangeMouse(tool.mode);
        const size_t before = regions->GetRegionCount();
        tool.draw();
        ASSERT_EQ(regions->GetRegionCount(), before + 1) << "the tool leaves one region";
        const RegionOverlay* region = regions->GetRegionAt(before);
        ASSERT_NE(region, nullptr);
        // A square or a circle is the rectangle or ellipse with equal sides.
        const uint16_t plain = tool.type == 3006 ? 3001 : tool.type == 3007 ? 3002 : tool.type;
        EXPECT_TRUE(region->GetType() == tool.type || region->GetType() == plain)
            << region->GetType();
        if (plain != tool.type) {
            const auto b = region->GetBounds(false);
            EXPECT_EQ(b.Right() - b.Left(), b.Bottom() - b.Top()) << "equal sides";
        }
        ASSERT_GT(region->GetArea(), 0.0);
        const double level = region->GetIntegral() / region->GetArea();
        if (tool.flat)
            EXPECT_NEAR(level, kFlat, 1e-6) << "measured on the (first) image";
        else
            EXPECT_GT(level, 2 * kFlat) << "the spot's contour";
    }
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);

    // The region's own commands from its right-click menu on the image.
    app.ChangeMouse(SELECT);
    const LPoint inside(35, 30);
    RegionOverlay* first = regions->GetRegionAt(0);
    ASSERT_FALSE(first->IsBkg());
    RightClickChoose(inside, MID_SET_BACKGROUND);
    ASSERT_FALSE(shownItems.empty()) << "the region's menu";
    EXPECT_TRUE(first->IsBkg()) << "Set as Background";
    nextName = "Liver";
    RightClickChoose(inside, MID_CHANGE_NAME);
    nextName.clear();
    EXPECT_EQ(first->GetName().StdString(), "Liver") << "Change Name";
    const size_t count = regions->GetRegionCount();
    RightClickChoose(inside, MID_DUPLICATE);
    // The copy follows the pointer until a click or Return puts it down.
    EXPECT_NE(window->GetXEditor(), nullptr) << "Duplicate places a copy";
    EndEdit();
    (void)SV::TestSupport::ProcessEventsUntil([&] { return regions->GetRegionCount() > count; },
                                              3000);
    EXPECT_EQ(regions->GetRegionCount(), count + 1)
        << "Duplicate, a command of the document " << ::testing::PrintToString(shownItems)
        << ::testing::PrintToString(messages);
}

INSTANTIATE_TEST_SUITE_P(StudiesOfTheTable, StudyRegions, ::testing::ValuesIn(kStudies),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                             return "Study" + std::to_string(info.param);
                         });

} // namespace VEXA_UNITY_ID
} // namespace
