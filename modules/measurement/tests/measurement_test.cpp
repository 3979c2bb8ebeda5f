// The measurement module's variant of the measurement control: its one
// "Measure" panel with two tools, the two modes and no others, the list
// that keeps distances and angles only, the evaluation that holds part
// 1002 and no control part 160, the measurement part made while a file is
// read, "Duplicate" in the overlay menu, angle labels always transparent,
// and the overlay manager's families.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/measurement-common/angle_overlay.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "modules/measurement-common/measurement_panels.h"
#include "modules/testing/module_test_support.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/menu.h"
#include "platform/sv/tool_box.h"

#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using LPoint = SV::T_POINT<int32_t>;

// Lets a grey image stand as a part of an evaluation: it carries id 10, the id the tests pass to
// GetDocData to get the image back.
class MatImage : public GrayScaleImage, public XDocData
{
public:
    explicit MatImage(XData* data) : XDocData(nullptr, 10, data) {}
    // The cast picks the GrayScaleImage base before the type is lost in void*. The class has two
    // bases, so whoever takes the pointer must cast it back to exactly GrayScaleImage.
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return isValid(); }
};

class MatControl : public ::testing::Test
{
protected:
    MatControl()
    {
        // The preferences file lies in the temporary directory, so a run does not touch the
        // settings of the user.
        app.SetPreferencesName(SV::String((dir / "prefs.ini").c_str()));
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        control =
            new DistControl(DynamicLibrary(), "vxmat510test", "MatSci Distance Measurement Control",
                            MaterialScienceMeasurementVariant());
        control->InitDocDataXIds(); // as the framework does when it links the control
        parent = std::make_unique<SV::Window>(nullptr);
        app.GetXCtlList()->Append(control);
        control->Acquire(parent.get());
    }
    // The order matters: the control lets go of the active evaluation and terminates before the
    // evaluations are deleted, and the image formats go last, after the images that were loaded
    // through them.
    ~MatControl() override
    {
        control->ActivateData(nullptr);
        control->Terminate();
        for (XData* data : evaluations)
            delete data;
        moduletest::TerminateFormats();
    }
    // pixelSize: millimetres, 0 for an image without a pixel size.
    XData* Open(double pixelSize = 0)
    {
        // The count of evaluations opened so far makes the name unique, so a test that calls Open
        // twice gets image0.tif and image1.tif.
        const std::string file = dir / ("image" + std::to_string(evaluations.size()) + ".tif");
        EXPECT_TRUE(imagetest::WriteGreyTiff(
            file, 120, 80, 16, [](int, int) { return 900; }, PHOTOMETRIC_MINISBLACK, pixelSize));
        auto* data = new XData(&app, 1, false);
        evaluations.push_back(data);
        auto* image = new MatImage(data);
        EXPECT_EQ(image->LoadImage(SV::String(file.c_str()), SV::String(), false), XERR_NONE);
        data->AddDocData(image, true);
        // For this variant the loop adds nothing: the one id is 160, and NewDocData gives null for
        // it. The measurement part 1002 therefore has to come from the control calls that follow,
        // not from here.
        for (short xid : control->GetUniqueXIds())
            if (XDocData* part = control->NewDocData(xid, data)) data->AddDocData(part);
        control->InitData(*data, INITDATA_NEW);
        auto* window = new XDocWin(nullptr, *data);
        window->SetXId(10);
        (void)data->SetWindow(10, window, true);
        window->SetOutputSizePixel(SV::T_SIZE<short>(120, 80));
        // Image area and window area are the same 120 x 80 rectangle, so the mouse positions used
        // in the tests are image pixels without any conversion.
        image->GetOutput().SetupWorkArea(SV::T_RECTANGLE<int32_t>(0, 0, 119, 79),
                                         SV::T_RECTANGLE<short>(0, 0, 119, 79), 1, 0);
        image->GetOutput().SetOutputDevice(window);
        app.ActivateData(data);
        control->ActivateData(data);
        return data;
    }
    static MeasurementData* Mea(const XData* data) { return DistControl::GetMeasurement(data); }

    // Declared first and so destroyed last: the directory with the preferences and images is still
    // there while the members below are torn down.
    TempDir dir;
    TestXApp app;
    DistControl* control = nullptr;
    std::unique_ptr<SV::Window> parent;
    // Raw pointers that the fixture owns; the destructor deletes them once the control has
    // terminated.
    std::vector<XData*> evaluations;
};

TEST_F(MatControl, OneTitledPanelWithTwoTools)
{
    // What must hold: the control has one panel, "Measure", with "New
    // Distance" and "New Angle" and neither snapping nor report tools; its
    // data ids are its own id only.
    ASSERT_EQ(control->GetPanelList().GetCount(), 1);
    auto* panel = dynamic_cast<PanelMeasurement*>(control->GetPanelList().GetPanel(0));
    ASSERT_TRUE(panel);
    EXPECT_EQ(control->GetGeneralPanel(), panel);
    EXPECT_FALSE(panel->GetReportBox());
    SV::ToolBox* tools = panel->GetToolBox();
    ASSERT_EQ(tools->GetItemCount(), 2);
    EXPECT_EQ(tools->GetItemId(0), 2017);
    EXPECT_EQ(tools->GetItemId(1), 2018);
    // The id is claimed although no part is made for it, so callers of NewDocData must expect null
    // even for an id from this list.
    EXPECT_EQ(control->GetUniqueXIds(), (std::vector<short>{160}));
    EXPECT_FALSE(control->NewDocData(160, nullptr)) << "no control part";
}

TEST_F(MatControl, TheEvaluationHoldsOnlyTheMeasurementPart)
{
    // What must hold: a new evaluation has part 1002 and no part 160;
    // reading an evaluation file makes the part and registers it under
    // 1002; the list keeps distances and angles only.
    XData* data = Open();
    EXPECT_TRUE(data->GetDocData(1002));
    EXPECT_FALSE(data->GetDocData(160));
    // The distance is put in by an accept event, without mouse or editor; the handler's return of
    // 1 means it took the event, and the list then has one entry to save.
    auto line = std::make_shared<MeaDistanceOverlay>();
    line->SetEdge(1, LPoint(30, 40));
    OverlayEvent accept(line, OVREVT_ACCEPT, 0);
    ASSERT_EQ(Mea(data)->OverlayEventHandler(&accept), 1);
    const std::string path = dir / "mat.vdx";
    XData empty(&app, 1, false);
    {
        // Saving and loading both go through RegistrateData; the mode handed to the callback tells
        // them apart. The enclosing block ends the writers before the file is read back.
        ovrtest::Holder out([&](XLoadList* l, short m) { control->RegistrateData(l, data, m); });
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
        // Registers an evaluation without parts for saving. Creating the part is right while
        // reading, but here it would add an empty measurement part to an evaluation just because
        // it was saved.
        ovrtest::Holder none([&](XLoadList* l, short m) { control->RegistrateData(l, &empty, m); });
        XLoader w2((dir / "none.vdx").c_str(), XLOAD_SAVE);
        ASSERT_EQ(w2.Write(&none), XERR_NONE);
    }
    EXPECT_FALSE(empty.GetDocData(1002)) << "writing makes no part";
    XData reading(&app, 1, false);
    ovrtest::Holder in([&](XLoadList* l, short m) { control->RegistrateData(l, &reading, m); });
    XLoader r(path.c_str(), XLOAD_LOAD);
    ASSERT_EQ(r.Read(&in), XERR_NONE);
    ASSERT_TRUE(reading.GetDocData(1002)) << "made while the file is read";
    // One entry shows that the list's content came through the file, not merely that an empty part
    // was made.
    EXPECT_EQ(Mea(&reading)->GetList().size(), 1u);
    EXPECT_FALSE(reading.GetDocData(160));

    MeasurementList& items = Mea(data)->GetList();
    EXPECT_TRUE(dynamic_cast<MeaDistanceOverlay*>(items.CreateOverlay(1501).get()));
    auto angle = std::dynamic_pointer_cast<AngleOverlay>(items.CreateOverlay(1502));
    ASSERT_TRUE(angle);
    EXPECT_TRUE(angle->IsLabelAlwaysTransparent()) << "the module's labels are transparent";
    // The types this module leaves out give a null overlay, so code that creates overlays by id
    // has to check the result.
    EXPECT_FALSE(items.CreateOverlay(1504));
    EXPECT_FALSE(items.CreateOverlay(1505));
}

TEST_F(MatControl, OnlyTheTwoModesTakeTheMouse)
{
    // What must hold: 2017 and 2018 start their measurement at a press;
    // the crystallography module's 2033 and 2031 change nothing.
    XData* data = Open();
    XDocWin* window = data->GetDocWindow(10);
    // Plays a whole drag: left button down at a, move to b, release at b. It does not end the
    // edit, so an editor opened by the press can still be examined afterwards.
    auto press = [&](LPoint a, LPoint b) {
        (void)window->GetMouse().Down(window,
                                      SV::MouseEvent(SV::T_POINT<short>(short(a.X()), short(a.Y())),
                                                     1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT),
                                      data);
        (void)window->GetMouse().Move(window,
                                      SV::MouseEvent(SV::T_POINT<short>(short(b.X()), short(b.Y())),
                                                     1, SV::MOUSE_SIMPLEMOVE, SV::MOUSE_LEFT),
                                      data);
        (void)window->GetMouse().Up(window,
                                    SV::MouseEvent(SV::T_POINT<short>(short(b.X()), short(b.Y())),
                                                   1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT),
                                    data);
    };
    for (unsigned short mode : {2033, 2031}) {
        control->ChangeMouse(mode, window);
        press(LPoint(10, 10), LPoint(40, 30));
        EXPECT_FALSE(window->GetXEditor()) << mode;
    }
    control->ChangeMouse(2017, window);
    app.ChangeMouse(2017);
    press(LPoint(10, 10), LPoint(40, 30));
    // The editor stays open after the button is released; EndOverlayEdit(true) below closes it and
    // leaves the finished distance in the list.
    auto* editor = dynamic_cast<MeaDistanceOverlayEditor*>(window->GetXEditor());
    ASSERT_TRUE(editor);
    // Follows from the variant, whose makeSnapper is null: the editor must work without a snapper.
    EXPECT_FALSE(editor->GetPointSnapper()) << "the module never snaps";
    window->EndOverlayEdit(true);
    EXPECT_EQ(Mea(data)->GetList().size(), 1u);
}

TEST_F(MatControl, ADistanceCountsBothEndPixelsAsTheGuideSays)
{
    // What must hold: a New Distance dragged over 100 pixels on an image of
    // 50 um pixels measures 101 pixels and its label reads 5.05 mm, as the
    // measurement guide says; a slanting one is lengthened by one pixel
    // along its longer side.
    XData* data = Open(0.05);
    // Fixes the unit, so the expected label texts do not depend on a default.
    Mea(data)->SetDistanceUnit(XUNIT_MM);
    XDocWin* window = data->GetDocWindow(10);
    auto drag = [&](LPoint a, LPoint b) {
        const auto at = [](LPoint p) { return SV::T_POINT<short>(short(p.X()), short(p.Y())); };
        (void)window->GetMouse().Down(
            window, SV::MouseEvent(at(a), 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT), data);
        (void)window->GetMouse().Move(
            window, SV::MouseEvent(at(b), 1, SV::MOUSE_SIMPLEMOVE, SV::MOUSE_LEFT), data);
        (void)window->GetMouse().Up(
            window, SV::MouseEvent(at(b), 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT), data);
        window->EndOverlayEdit(true);
    };
    // The first two lines run along an axis and gain one pixel: 100 + 1 = 101, times 0.05 mm is
    // 5.05 mm; 60 + 1 = 61 gives 3.05 mm. The third spans 80 by 60 pixels, length 100; its longer
    // side grows from 80 to 81, so 100 x 81/80 = 101.25 pixels, or 5.0625 mm, shown as 5.06.
    const struct
    {
        LPoint a, b;
        double pixels;
        const char* label;
    } cases[] = {
        {{10, 40}, {110, 40}, 101, "5.05 mm"},
        {{10, 10}, {10, 70}, 61, "3.05 mm"},
        {{10, 10}, {90, 70}, 101.25, "5.06 mm"}, // 100 x 81/80
    };
    control->ChangeMouse(2017, window);
    app.ChangeMouse(2017);
    for (const auto& c : cases) {
        // The distances pile up in one evaluation, so each case checks for growth by one and then
        // takes the last entry as its own.
        const size_t before = Mea(data)->GetList().size();
        drag(c.a, c.b);
        ASSERT_EQ(Mea(data)->GetList().size(), before + 1);
        auto* line = dynamic_cast<MeaDistanceOverlay*>(Mea(data)->GetList().back().get());
        ASSERT_TRUE(line);
        EXPECT_DOUBLE_EQ(line->GetDistance(), c.pixels);
        // The label is made from the image's output, the same one the window shows.
        auto* image = dynamic_cast<GrayScaleImage*>(data->GetDocData(10));
        ASSERT_TRUE(image);
        EXPECT_EQ(line->GetText(image->GetOutput(), line->GetDistance()).StdString(), c.label);
    }
    std::ifstream guide(VexaTest::SourceDir() + "/docs/guide/measurement.md");
    // If the guide cannot be opened, the page stays empty and the search below fails the test, so
    // a missing guide does not pass unnoticed.
    const std::string page((std::istreambuf_iterator<char>(guide)), {});
    // Runs of blanks and newlines become a single blank, so the sentence is found wherever the
    // guide breaks its lines.
    std::string flat;
    for (char ch : page)
        if (ch == '\n' || ch == ' ') {
            if (!flat.empty() && flat.back() != ' ') flat += ' ';
        } else {
            flat += ch;
        }
    // The micro sign is written as its two UTF-8 bytes, which keeps the match independent of this
    // source's encoding. The guide has to use that same character, not the Greek letter mu;
    // changing the sentence there means changing it here.
    EXPECT_NE(flat.find("a line whose ends lie 100 pixels apart measures 101 pixels, 5.05 mm at a "
                        "pixel size of 50 \xC2\xB5m"),
              std::string::npos)
        << "the guide says what the program measures";
}

TEST_F(MatControl, TheOverlayMenuOffersDuplicate)
{
    // What must hold: menu 5001 of the module holds "Duplicate" (1211)
    // between two separators.
    XData* data = Open();
    SV::PopupMenu menu;
    // The menu's address travels in the event's integer argument, and the handler fills the menu
    // in place. No overlay goes with the event.
    OverlayEvent build(OverlayPtr(), OverlayEventType(11), reinterpret_cast<intptr_t>(&menu));
    ASSERT_EQ(Mea(data)->OverlayEventHandler(&build), 1);
    std::vector<uint16_t> ids;
    for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
        ids.push_back(menu.GetItemId(i));
    // The whole list is compared, so order counts as well; the zeros are the separators around
    // 1211.
    EXPECT_EQ(ids, (std::vector<uint16_t>{1203, 1204, 1205, 1206, 0, 1211, 0, 1207}));
    EXPECT_EQ(menu.GetItemText(1211).StdString(), "Duplicate");
}

} // namespace VEXA_UNITY_ID
} // namespace
