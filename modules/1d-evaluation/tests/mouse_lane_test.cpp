// A lane drawn with the mouse on the image window as the lane tool draws
// it: a line lane overlay started at the mouse-down point in the overlay
// editor's creation mode, dragged out, let go and taken with Return. The
// editor's creation command announces it through the image's overlay
// manager, which hands it to the 1D document data: the lane exists with its
// profile (numpy's sum) and is one step of the undo history.
//
// With VEXA_D1_TRIAL naming a folder (and QT_QPA_PLATFORM=xcb on an X
// display), the window shows the gel on the screen and the same gesture
// comes from the window system instead of from the test: the test writes
// the screen position of the window's output area to window.txt there and
// waits for the user's (or xdotool's) press, drag, release and Return;
// tests/data/mouse_trial.sh drives it under Xvfb.
#include "data1d/lane/lane_list.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/events.h"
#include "platform/sv/link.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using P = SV::T_POINT<int32_t>;
using SP = SV::T_POINT<short>;

// The image window of the test: its mouse goes through its input object,
// which starts the lane tool on a left press. For a trial on the screen it
// also shows the image's levels and the lanes of the 1D data.
class ImageWindow : public XDocWin
{
public:
    ImageWindow(XData& data, GrayScaleImage* shown = nullptr, const LaneList* lanes = nullptr)
        : XDocWin(nullptr, data), m_shown(shown), m_lanes(lanes)
    {
        SetOutputSizePixel(SV::T_SIZE<short>(120, 200));
        Show();
    }
    void MouseButtonDown(const SV::MouseEvent& e) override { GetMouse().Down(this, e, nullptr); }
    void MouseButtonUp(const SV::MouseEvent& e) override { GetMouse().Up(this, e, nullptr); }
    void MouseMove(const SV::MouseEvent& e) override { GetMouse().Move(this, e, nullptr); }
    void Paint(const SV::T_RECTANGLE<short>& r) override
    {
        if (m_shown) PaintImage();
        if (XEditor* editor = GetXEditor()) editor->Draw(r);
    }

private:
    // The levels of the window's part of the image as grey (black at 32,768
    // and above), one point per pixel at zoom 1, then the lanes accepted so
    // far.
    void PaintImage()
    {
        const std::shared_ptr<GrayScaleImageRawData> raw = m_shown->GetImageRawData();
        if (!raw) return;
        XOutput& output = m_shown->GetOutput();
        const SV::T_RECTANGLE<int32_t> all = raw->GetDataRect();
        const int32_t right = std::min<int32_t>(all.Right(), 119);
        const int32_t bottom = std::min<int32_t>(all.Bottom(), 199);
        for (int32_t y = all.Top(); y <= bottom; ++y)
            for (int32_t x = all.Left(); x <= right; ++x) {
                const int32_t level = raw->GetPixelLevel(P(x, y));
                const auto grey = uint8_t(255 - std::min<int32_t>(level >> 7, 255));
                output.DrawPixel(P(x, y), SV::Color::FromRGB8(grey, grey, grey), false);
            }
        if (m_lanes) m_lanes->DrawRegions(&output, SV::Pen(SV::Color::FromRGB8(220, 0, 0)), 0);
    }

    GrayScaleImage* m_shown;
    const LaneList* m_lanes;
};

// What the lane control's lane tool does on a left press: a lane of two
// nodes at the point, edited from there in the creation mode.
class LaneTool : public SV::LinkHdl
{
public:
    LaneTool(GrayScaleImage& image, ImageWindow& window) : m_image(image), m_window(window) {}
    int32_t Down(XMouse* mouse)
    {
        const P at = m_image.GetOutput().toRaw(mouse->GetPoint());
        auto lane = std::make_shared<LineLaneOverlayData>(
            LineLaneRegion(at, at, 4, 0, LANE_POLYGON), nullptr, "");
        started = XOverlayData::Edit(lane, m_image.GetOutput(),
                                     m_image.GetOverlayManager().GetEventHandler(), mouse,
                                     OVREDIT_CREATE_DRAG, &m_window) != nullptr;
        return 1;
    }
    bool started = false;

private:
    GrayScaleImage& m_image;
    ImageWindow& m_window;
};

class MouseLane : public d1test::D1Test
{
};

TEST_F(MouseLane, ALaneDrawnWithTheMouseBecomesALaneWithItsProfile)
{
    SV::TestSupport::EnsureApplication();
    // A trial may take an image of its own (VEXA_D1_TRIAL_IMAGE, a grey TIFF
    // of at least 120 x 200 pixels) in place of the test's gel.
    const char* trial = std::getenv("VEXA_D1_TRIAL");
    const char* trialImage = trial ? std::getenv("VEXA_D1_TRIAL_IMAGE") : nullptr;
    const std::string tiff =
        trialImage ? std::string(trialImage) : WriteGel("gel.tif", d1test::StandardGel());
    XData* data = NewData(tiff);
    LaneDocData* lanes = Lanes(data);
    GrayScaleImage* image = Image(data);
    (void)lanes->GetOverlayHandler(); // registered by the document for type 2000
    // The lane overlays active for free editing, as the lane control makes them.
    (void)image->GetOverlayManager().Activate(2000, true, 1);

    auto window = trial ? std::make_unique<ImageWindow>(*data, image, &lanes->GetLanes())
                        : std::make_unique<ImageWindow>(*data);
    image->GetOutput().SetOutputDevice(window.get());
    LaneTool tool(*image, *window);
    window->ChangeFirstMouse(XMouseAction(LINK(&tool, LaneTool, Down), SV::Link(), SV::Link()));

    using namespace SV::TestSupport;
    if (!trial) {
        MouseDown(*window, SP(30, 12), SV::MOUSE_LEFT);
        ASSERT_TRUE(tool.started) << "the editor took the press";
        for (short y = 20; y <= 180; y += 40)
            MouseMove(*window, SP(30, y), SV::MOUSE_LEFT);
        MouseMove(*window, SP(30, 188), SV::MOUSE_LEFT);
        MouseUp(*window, SP(30, 188), SV::MOUSE_LEFT);
        ASSERT_NE(window->GetXEditor(), nullptr) << "the lane stays in edit until it is taken";
        KeyPress(*window, 1280); // Return
    } else {
        // The window on the screen, its output area's place told; then the
        // gesture from the window system, taken when the editor has ended.
        window->SetPosPixel(SP(100, 100));
        window->ToTop();
        window->GrabFocus();
        ProcessEventsUntil([] { return false; }, 500);
        const SP origin = window->OutputToScreenPixel(SP(0, 0));
        const std::filesystem::path folder(trial);
        {
            std::ofstream(folder / "window.part") << origin.X() << ' ' << origin.Y() << '\n';
        }
        std::filesystem::rename(folder / "window.part", folder / "window.txt");
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return lanes->GetLanes().GetCount() == 1 && window->GetXEditor() == nullptr; },
            120000))
            << "no lane drawn and taken on the screen within two minutes";
        window->Invalidate();
        EXPECT_TRUE(GrabToPng(*window, (folder / "lane.png").c_str()));
    }

    ASSERT_EQ(lanes->GetLanes().GetCount(), 1) << "the lane let go reached the document";
    const LaneList::LanePtr& lane = lanes->GetLanes().GetLaneAt(0);
    const LineLaneRegion& region = dynamic_cast<const LineLane&>(*lane).GetLineLaneRegion();
    ASSERT_GE(region.size(), 2u);
    const P from = region.Pt(0), to = region.Pt(region.size() - 1);
    EXPECT_EQ(from, P(30, 12));
    EXPECT_EQ(to, P(30, 188));
    const std::vector<double>& samples = lane->GetImgProfile(0)->GetRawData().Y();
    EXPECT_EQ(samples.size(), 177u) << "one sample per pixel from row 12 to row 188";
    const VexaTest::ProgramResult r =
        d1test::Python(dir,
                       "import sys, tifffile\n"
                       "a = tifffile.imread(sys.argv[1]).astype('f8')\n"
                       "print(repr(a[12:189, 26:35].sum()))\n",
                       {tiff});
    ASSERT_TRUE(r.Succeeded()) << r;
    double total = 0;
    for (double v : samples)
        total += v;
    EXPECT_EQ(total, std::stod(r.output)) << "the sum of the lane's pixels, numpy's";
    EXPECT_EQ(recorder->Of(1000).size(), 1u) << "the other extensions were told";
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the editor ended";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u) << "drawing the lane is one undo step";
    image->GetOutput().SetOutputDevice(nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
