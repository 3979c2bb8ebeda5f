// Regions drawn with the region tools on the image window of the grey
// image module, loaded from its file as the study loads it, with the
// window events the program gets from the window system: presses that the
// window holds back until the pointer moves or a short delay ends, moves
// with and without the button, double clicks and the Return key. A polygon
// gets its points by clicks; a shape drawn after another keeps the one
// before; a press on the shape being edited goes to its editor.
#include "modules/2d-densitometry/integration_dialogs.h"
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_integration_commands.h"
#include "modules/2d-densitometry/tests/region_table_fixture.h"

#include "data2d/region/polygon_overlay.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/window/x_doc_win.h"
#include "gui/numeric_ctl.h"
#include "gui/x_mouse.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/bitmap_rows.h"
#include "platform/sv/button.h"
#include "platform/sv/events.h"
#include "platform/sv/field.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontabletest;
using LPoint = SV::T_POINT<int32_t>;
using DP = SV::T_POINT<short>;

class RegionDrawingTest : public RegionTableTest
{
protected:
    // After the test's image formats are read: the image document would read
    // the program's own list first.
    void SetUp() override
    {
        RegionTableTest::SetUp();
        const SV::String file =
            ResolveModuleFile("vximg510.dll", SV::String(TestXApp::BinFolder()));
        XAppExtension* ext = nullptr;
        EXPECT_EQ(LinkExtensionModule(file.GetStr(), "Single Grayscale Image", nullptr, ext),
                  XLINK_OK);
        images = dynamic_cast<XDocument*>(ext);
        if (images) {
            app.GetXDocList()->Append(images);
            images->InitDocDataXIds();
            images->CreateXDocument();
        }
        control = new RegionControl2D(DynamicLibrary(), "vxd2_510test", "2D Region Control");
        app.GetXCtlList()->Append(control);
    }
    ~RegionDrawingTest() override
    {
        (void)app.ActivateMouseCtl(nullptr);
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        if (images) images->DestroyXDocument();
    }

    // An evaluation of a 200 x 150 image opened by the image document, its
    // window shown, active, and the region control the control of the
    // mouse tools.
    XDocWin* Open(const GreyValues& g = regiontest::ConstantImage(200, 150, 100))
    {
        if (!images) {
            ADD_FAILURE() << "no image document";
            return nullptr;
        }
        if (!Image("plate.raw", Header(g.w, g.h, 16), imagetest::Words(g.v))) return nullptr;
        const std::string name = Path("plate.raw");
        data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        if (!images->LoadDoc(*data, S(name), SV::String())) {
            ADD_FAILURE() << "the image does not open: "
                          << (messages.empty() ? "" : messages.front());
            return nullptr;
        }
        app.InitData(*data, INITDATA_NEW);
        window = images->NewDocWin(data);
        if (!window) {
            ADD_FAILURE() << "the image document makes no window";
            return nullptr;
        }
        window->Show();
        window->Update();
        app.ActivateData(data);
        (void)app.ActivateMouseCtl(control);
        control->ActivateData(data);
        control->ActivateControl(window, true);
        return window;
    }

    // The window point of an image pixel.
    DP At(int32_t x, int32_t y) const
    {
        auto* image = dynamic_cast<GrayScaleImage*>(data->GetDocData(XID_IMAGE));
        return image ? image->GetOutput().toDevice(LPoint(x, y)) : DP();
    }
    // Until the window has handed on the press it held back.
    static void Settle()
    {
        SV::TestSupport::ProcessEventsUntil([] { return XMouse::GetDelayState() % 2 == 0; }, 2000);
        SV::TestSupport::ProcessEvents();
    }
    void Move(int32_t x, int32_t y, uint16_t buttons = 0)
    {
        SV::TestSupport::MouseMove(*window, At(x, y), buttons);
    }
    void Click(int32_t x, int32_t y)
    {
        Move(x, y);
        SV::TestSupport::MouseDown(*window, At(x, y), SV::MOUSE_LEFT);
        SV::TestSupport::MouseUp(*window, At(x, y), SV::MOUSE_LEFT);
        Settle();
    }
    // Press, release, press of the second click, release, as the window
    // system reports a double click.
    void DoubleClick(int32_t x, int32_t y)
    {
        Move(x, y);
        SV::TestSupport::MouseDown(*window, At(x, y), SV::MOUSE_LEFT);
        SV::TestSupport::MouseUp(*window, At(x, y), SV::MOUSE_LEFT);
        SV::TestSupport::MouseDown(*window, At(x, y), SV::MOUSE_LEFT, true);
        SV::TestSupport::MouseUp(*window, At(x, y), SV::MOUSE_LEFT);
        Settle();
    }
    // Pressed at the first point, dragged through the others, released at
    // the last.
    void Drag(const std::vector<LPoint>& track)
    {
        Move(track.front().X(), track.front().Y());
        SV::TestSupport::MouseDown(*window, At(track.front().X(), track.front().Y()),
                                   SV::MOUSE_LEFT);
        for (size_t i = 1; i < track.size(); ++i)
            Move(track[i].X(), track[i].Y(), SV::MOUSE_LEFT);
        SV::TestSupport::MouseUp(*window, At(track.back().X(), track.back().Y()), SV::MOUSE_LEFT);
        Settle();
    }
    // A straight drag in steps of about 4 pixels.
    void DragLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        std::vector<LPoint> track;
        for (int i = 0; i <= 10; ++i)
            track.emplace_back(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
        Drag(track);
    }
    void Return()
    {
        SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
        SV::TestSupport::ProcessEvents();
    }
    RegionList& Regions() { return Table(data)->GetRegionList(); }

    XDocument* images = nullptr;
    RegionControl2D* control = nullptr;
    XData* data = nullptr;
    XDocWin* window = nullptr;
};

TEST_F(RegionDrawingTest, APolygonTakesAPointAtEveryClickAndEndsAtTheDoubleClick)
{
    ASSERT_NE(Open(), nullptr);
    app.ChangeMouse(RegionMouse::NEW_POLYGON);
    ASSERT_EQ(window->GetMouseId(), RegionMouse::NEW_POLYGON);
    Click(30, 30);
    Move(70, 30);
    Click(100, 30);
    Click(100, 90);
    Move(50, 90);
    DoubleClick(30, 90);
    ASSERT_NE(window->GetXEditor(), nullptr) << "the polygon is still being edited";
    EXPECT_EQ(Regions().GetRegionCount(), 0u) << "not yet handed over";
    Return();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    ASSERT_EQ(Regions().GetRegionCount(), 1u);
    auto* polygon = dynamic_cast<PolygonOverlay*>(Regions().GetRegionAt(0));
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->Points(), (std::vector<LPoint>{{30, 30}, {100, 30}, {100, 90}, {30, 90}}));
    // The rectangle of 71 x 61 pixels that the four points outline.
    EXPECT_DOUBLE_EQ(polygon->GetArea(), 71.0 * 61.0);
    EXPECT_DOUBLE_EQ(polygon->GetIntegral(), 71.0 * 61.0 * 100);
}

TEST_F(RegionDrawingTest, AShapeDrawnAfterAnotherKeepsTheOneBefore)
{
    ASSERT_NE(Open(), nullptr);
    struct Case
    {
        unsigned short mode;
        OvrType type; // squares and circles are rectangles and ellipses of equal sides
        bool equalSides;
    };
    const Case cases[] = {{RegionMouse::NEW_RECTANGLE, OVRTYPE_REG_RECTANGLE, false},
                          {RegionMouse::NEW_ELLIPSE, OVRTYPE_REG_ELLIPSE, false},
                          {RegionMouse::NEW_SQUARE, OVRTYPE_REG_RECTANGLE, true},
                          {RegionMouse::NEW_CIRCLE, OVRTYPE_REG_ELLIPSE, true},
                          {RegionMouse::NEW_FREEHAND, OVRTYPE_REG_FREEHAND, false}};
    size_t count = 0;
    for (const Case& c : cases) {
        app.ChangeMouse(c.mode);
        if (c.mode == RegionMouse::NEW_FREEHAND) {
            Drag({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {40, 20}, {40, 30}, {25, 20}});
            Drag({{110, 100}, {120, 100}, {140, 100}, {140, 110}, {140, 120}, {125, 110}});
        } else {
            DragLine(10, 10, 50, 40);
            DragLine(110, 100, 150, 130);
        }
        Return();
        ASSERT_EQ(Regions().GetRegionCount(), count + 2) << c.mode;
        for (size_t i = count; i < count + 2; ++i) {
            const RegionOverlay* r = Regions().GetRegionAt(i);
            EXPECT_TRUE(r->IsA(c.type)) << c.mode;
            const LRect b = r->GetBounds(false);
            EXPECT_EQ(b.GetWidth() == b.GetHeight(), c.equalSides) << c.mode;
        }
        const LRect first = Regions().GetRegionAt(count)->GetBounds(false);
        const LRect second = Regions().GetRegionAt(count + 1)->GetBounds(false);
        EXPECT_EQ(first.Left(), 10) << c.mode;
        EXPECT_EQ(first.Top(), 10) << c.mode;
        EXPECT_EQ(second.Left(), 110) << c.mode;
        EXPECT_EQ(second.Top(), 100) << c.mode;
        count += 2;
    }
}

TEST_F(RegionDrawingTest, APressOnTheShapeBeingEditedMovesItInsteadOfDrawingANewOne)
{
    ASSERT_NE(Open(), nullptr);
    app.ChangeMouse(RegionMouse::NEW_RECTANGLE);
    DragLine(20, 20, 60, 50);
    ASSERT_NE(window->GetXEditor(), nullptr);
    DragLine(40, 35, 80, 75);
    Return();
    ASSERT_EQ(Regions().GetRegionCount(), 1u);
    const LRect r = Regions().GetRegionAt(0)->GetBounds(false);
    EXPECT_EQ(r.Left(), 60) << "moved by the drag";
    EXPECT_EQ(r.Top(), 60);
}

TEST_F(RegionDrawingTest, TheLimitsDialogMarksTheRegionsPixelsInsideOrOutsideTheLimitsOnTheImage)
{
    // While the integration limits are chosen, the region's pixels inside
    // them are shown green on the image (outside them red, when the other
    // area is coloured); the marking goes with the dialog.
    GreyValues g{200, 150, std::vector<uint16_t>(200 * 150)};
    for (int32_t y = 0; y < g.h; ++y)
        for (int32_t x = 0; x < g.w; ++x)
            g.at(x, y) = uint16_t(x + y);
    ASSERT_NE(Open(g), nullptr);
    app.ChangeMouse(RegionMouse::NEW_RECTANGLE);
    DragLine(20, 20, 60, 50);
    Return();
    ASSERT_EQ(Regions().GetRegionCount(), 1u);
    const LRect box = Regions().GetRegionAt(0)->GetBounds(false);
    // The runs of the pixels whose level x + y lies in [lower, upper], or
    // outside it.
    auto expected = [&](long lower, long upper, bool inside) {
        std::vector<std::string> runs;
        for (int32_t y = box.Top(); y <= box.Bottom(); ++y) {
            int32_t start = -1;
            for (int32_t x = box.Left(); x <= box.Right() + 1; ++x) {
                const bool in = x <= box.Right() && (x + y >= lower && x + y <= upper) == inside;
                if (in && start < 0) start = x;
                if (!in && start >= 0) {
                    runs.push_back(std::to_string(y) + ":" + std::to_string(start) + "-" +
                                   std::to_string(x - 1));
                    start = -1;
                }
            }
        }
        return runs;
    };
    auto shown = [](const IntLimitsDialog& dlg) {
        std::vector<std::string> runs;
        for (const ImageLineSegment& r : dlg.GetPreviewRuns())
            runs.push_back(std::to_string(r.GetY()) + ":" + std::to_string(r.GetXs()) + "-" +
                           std::to_string(r.GetXe()));
        return runs;
    };
    const std::string shot = m_dir / "preview.png";
    bool green = false, opened = false;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* dlg = dynamic_cast<IntLimitsDialog*>(&d);
        if (!dlg) return;
        opened = true;
        dlg->GetLowerField()->SetValue(60);
        dlg->GetLowerField()->Modify();
        dlg->GetUpperField()->SetValue(80);
        dlg->GetUpperField()->Modify();
        EXPECT_EQ(shown(*dlg), expected(60, 80, true));
        window->Update();
        if (SV::TestSupport::GrabOutputToPng(*window, shot.c_str())) {
            VexaTest::PngImage png;
            if (png.Load(shot)) {
                // A pixel of level 70 inside the region: (40, 30).
                const DP at = At(40, 30);
                const VexaTest::PngImage::Rgb c = png.Pixel(at.X(), at.Y());
                green = c.r == 0 && c.g >= 0x70 && c.b == 0;
            }
        }
        // The other area: the region's pixels outside the limits.
        (void)dlg->ColorClicked(nullptr);
        EXPECT_FALSE(IntLimitsDialog::ColorsIntegrated());
        EXPECT_EQ(shown(*dlg), expected(60, 80, false));
        (void)dlg->ColorClicked(dlg->GetIntegratedButton());
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    std::unique_ptr<EditIntegrationLimitsCommand> edit(
        EditIntegrationLimitsCommand::Create(*data, Table(data)));
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->Do()) << "cancelled";
    EXPECT_TRUE(opened);
    if (VexaTest::PngImage::ReaderAvailable()) {
        EXPECT_TRUE(green) << "the marking on the image";
    }
}

TEST_F(RegionDrawingTest, TheLimitsPreviewMarksThePicturesOwnPixelsAtEveryZoomAndOrientation)
{
    // The mark lies on the view's picture pixel for pixel: at every zoom and
    // in every orientation, exactly the window pixels that show a region
    // pixel inside the limits turn green (with the other area coloured,
    // exactly those that show a region pixel outside them turn red), and no
    // other pixel changes. The picture itself is the reference: inside a
    // diamond-shaped region the image holds a random pattern of two levels,
    // outside it a third one.
    const uint16_t kLow = 1000, kHigh = 40000, kOutside = 65535;
    GreyValues g{200, 150, std::vector<uint16_t>(200 * 150, kOutside)};
    ImageLineList lines;
    uint32_t state = 12345;
    int32_t inside = 0;
    for (int32_t y = 20; y <= 129; ++y) {
        const int32_t xs = 30 + std::abs(y - 75) / 2, xe = 170 - std::abs(y - 75) / 3;
        lines.AddLine(y, xs, xe);
        for (int32_t x = xs; x <= xe; ++x) {
            state = state * 1103515245u + 12345u;
            const bool high = (state >> 16) & 1;
            g.at(x, y) = high ? kHigh : kLow;
            inside += high ? 1 : 0;
        }
    }
    ASSERT_NE(Open(g), nullptr);
    auto* image = dynamic_cast<GrayScaleImage*>(data->GetDocData(XID_IMAGE));
    ASSERT_NE(image, nullptr);
    std::unique_ptr<SV::ResMgr> resources(SV::ResMgr::CreateResMgr("vxd2_510test"));
    SV::ResMgr* previous = SV::Resource::SetResManager(resources.get());
    auto dialog = std::make_unique<IntLimitsDialog>(window);
    SV::Resource::SetResManager(previous);
    const SV::T_SIZE<short> size = window->GetOutputSizePixel();
    auto grab = [&] {
        image->Invalidate();
        window->Update();
        const SV::Bitmap shot = window->GetBitmap(DP(0, 0), size);
        std::vector<uint8_t> rgb(size_t(size.Width()) * size.Height() * 3);
        for (short y = 0; y < size.Height(); ++y)
            EXPECT_TRUE(SV::GetRowRGB8(shot, y, rgb.data() + size_t(y) * size.Width() * 3));
        return rgb;
    };
    auto colour = [](const std::vector<uint8_t>& rgb, size_t i) {
        return (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    };
    // The picture's colours of the two levels inside the region, as shown
    // at 1 : 1.
    image->ZoomToScale(SV::Fraction(1, 1));
    const std::vector<uint8_t> plain = grab();
    auto shownAt = [&](int32_t x, int32_t y) {
        const DP at = At(x, y);
        return colour(plain, size_t(at.Y()) * size.Width() + size_t(at.X()));
    };
    uint32_t highColour = 0, lowColour = 0;
    for (int32_t x = 100; x < 110; ++x) {
        (g.at(x, 75) == kHigh ? highColour : lowColour) = shownAt(x, 75);
    }
    ASSERT_NE(highColour, lowColour);
    ASSERT_NE(shownAt(5, 5), highColour);
    ASSERT_NE(shownAt(5, 5), lowColour);

    const uint32_t green = 0x008000, red = 0xFF0000;
    const struct
    {
        SV::Fraction zoom;
        short rotOp;
    } views[] = {{SV::Fraction(1, 1), 0}, {SV::Fraction(2, 1), 0}, {SV::Fraction(4, 1), 0},
                 {SV::Fraction(1, 2), 0}, {SV::Fraction(1, 1), 1}, {SV::Fraction(1, 1), 4},
                 {SV::Fraction(2, 1), 3}, {SV::Fraction(1, 1), 6}, {SV::Fraction(1, 2), 5},
                 {SV::Fraction(2, 1), 7}, {SV::Fraction(1, 1), 2}};
    for (const auto& v : views) {
        image->ChangeRotOpView(v.rotOp);
        image->ZoomToScale(v.zoom);
        dialog->SetPreview(nullptr, ImageLineList());
        const std::vector<uint8_t> before = grab();
        dialog->SetPreview(image, lines);
        dialog->SetLowerLimit(30000);
        dialog->SetUpperLimit(50000);
        for (bool integrated : {true, false}) {
            if (IntLimitsDialog::ColorsIntegrated() != integrated)
                (void)dialog->ColorClicked(integrated ? dialog->GetIntegratedButton() : nullptr);
            ASSERT_EQ(IntLimitsDialog::ColorsIntegrated(), integrated);
            dialog->BuildPreview();
            const std::vector<uint8_t> after = grab();
            const uint32_t takes = integrated ? highColour : lowColour;
            const uint32_t mark = integrated ? green : red;
            size_t wrong = 0, marked = 0, first = 0;
            for (size_t i = 0; i < size_t(size.Width()) * size.Height(); ++i) {
                const uint32_t expected = colour(before, i) == takes ? mark : colour(before, i);
                if (colour(after, i) == mark) ++marked;
                if (colour(after, i) != expected && wrong++ == 0) first = i;
            }
            EXPECT_EQ(wrong, 0u) << "zoom " << v.zoom.GetNumerator() << "/"
                                 << v.zoom.GetDenominator() << ", orientation " << v.rotOp
                                 << (integrated ? ", integrated" : ", not integrated")
                                 << ": first wrong pixel (" << first % size.Width() << ", "
                                 << first / size.Width() << ")";
            EXPECT_GT(marked, 0u) << "something is marked";
            if (v.zoom == SV::Fraction(1, 1) && v.rotOp == 0 && integrated && size.Width() >= 200 &&
                size.Height() >= 150) {
                EXPECT_EQ(marked, size_t(inside)) << "one window pixel per marked image pixel";
            }
        }
    }
    (void)dialog->ColorClicked(dialog->GetIntegratedButton());
    image->ChangeRotOpView(0);
    image->ZoomToScale(SV::Fraction(1, 1));
    dialog.reset();
    const std::vector<uint8_t> gone = grab();
    size_t left = 0;
    for (size_t i = 0; i < size_t(size.Width()) * size.Height(); ++i)
        left += colour(gone, i) == green || colour(gone, i) == red ? 1 : 0;
    EXPECT_EQ(left, 0u) << "the mark goes with the dialog";
}

TEST_F(RegionDrawingTest, regressionTheFewPixelsHintOutlivesTheRelease)
{
    // A click on a spot's top with New Auto-contour Region outlines its top
    // pixel alone; the status line said where to click only while the
    // button was held: the ending editor cleared it on the release. A
    // dome of radius 8 at (40, 40) falling 1000 levels a pixel, clicked on
    // its top with a real press and release: the hint stays after the
    // release, until the next action.
    GreyValues g = regiontest::ConstantImage(200, 150, 2000);
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (const double d = std::hypot(x - 40, y - 40); d <= 8)
                g.at(x, y) = uint16_t(30000 - 1000 * d);
    ASSERT_NE(Open(g), nullptr);
    app.ChangeMouse(RegionMouse::NEW_CONTOUR);
    ASSERT_EQ(window->GetMouseId(), RegionMouse::NEW_CONTOUR);
    app.SetStatusText(SV::String());
    Click(40, 40);
    ASSERT_EQ(Regions().GetRegionCount(), 1u) << "the contour of one pixel is kept";
    EXPECT_EQ(Regions().GetRegionAt(0)->GetArea(), 1.0);
    const std::string hint = app.GetStatusText().StdString();
    EXPECT_NE(hint.find("The auto contour holds only 1 pixel"), std::string::npos) << hint;
    // Half a second later, as a user reads it, it is still there.
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 500);
    EXPECT_EQ(app.GetStatusText().StdString(), hint) << "the hint outlives the release";
    // The next action says its own: a click on the edge outlines the spot
    // and says nothing of few pixels.
    app.ChangeMouse(RegionMouse::NEW_CONTOUR);
    Click(48, 40);
    ASSERT_EQ(Regions().GetRegionCount(), 2u);
    EXPECT_GT(Regions().GetRegionAt(1)->GetArea(), 100.0);
    EXPECT_EQ(app.GetStatusText().StdString().find("holds only"), std::string::npos)
        << app.GetStatusText().StdString();
}

} // namespace VEXA_UNITY_ID
} // namespace
