// The study "dev. Crystallography" as the program runs it: the image
// document, the 1D profile and region table documents and the measurement,
// crystallography lane and region controls loaded from their module files,
// a grey image opened through the open interface. The tool ids 2017 and
// 2018 belong to all three controls: each binds them while it is the mouse
// control, so a distance is drawn only while the measurement control is,
// and its spot tools hand the point-region modes to the region control.
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/lane_list.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/region_data.h"
#include "framework/app/x_app_win.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/smart_loadable.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/x_report.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_control_base.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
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
                      {"Region Table", "vxd2_510.dll"},
                      {"Distance Measurement", "vxcry510.dll"}},
                     {{"Cry Distance Measurement Control", "vxcry510.dll"},
                      {"Separator", ""},
                      {"Crystallography Lane Control", "vxd1c510.dll"},
                      {"Separator", ""},
                      {"NI Region Control", "vxd2_510.dll"}},
                     {{"Coord Trafo Ext", "vxcry510.dll"}, {"Crystallo Ext", "vxcry510.dll"}})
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
        if (appWindow) {
            app.SetAppWindow(nullptr);
            delete appWindow;
        }
        moduletest::TerminateFormats();
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    XData* OpenImage()
    {
        return OpenImage(160, 120, [](int x, int y) {
            const double dx = x - 60, dy = y - 50;
            return int(600 + 20000 * std::exp(-(dx * dx + dy * dy) / 18.0));
        });
    }
    template <class Level>
    XData* OpenImage(uint32_t w, uint32_t h, const Level& level, double pixelSizeMm = 0)
    {
        const std::string file = dir / ("plate" + std::to_string(++opened) + ".tif");
        if (!imagetest::WriteGreyTiff(file, w, h, 16, level, PHOTOMETRIC_MINISBLACK, pixelSizeMm))
            return nullptr;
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
    // The program's main window around the documents, as the program runs
    // them: the keyboard focus, the status bar and the print dialog are its.
    void ShowAppWindow()
    {
        SV::ResMgr* previous = SV::Resource::SetResManager(&windowResources);
        appWindow = new XAppWin();
        SV::Resource::SetResManager(previous);
        app.SetAppWindow(appWindow);
        appWindow->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(1000, 760));
        appWindow->Show();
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
    SV::ResMgr windowResources{"xapptest"};
    TestXApp app;
    XAppWin* appWindow = nullptr;
    int opened = 0;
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

// A plate: a ring about (200.5, 150.25) with half-axes 120 and 90, and
// three spots on a sloping background (which has no maxima of its own).
int PlateLevel(int x, int y)
{
    const double u = (x - 200.5) / 120, v = (y - 150.25) / 90;
    const double ring = (std::sqrt(u * u + v * v) - 1) * 100;
    double level = 600 + 2 * x + 9000 * std::exp(-ring * ring / 8);
    for (const auto& s : {std::pair{80, 60}, std::pair{330, 90}, std::pair{250, 260}}) {
        const double dx = x - s.first, dy = y - s.second;
        level += 20000 * std::exp(-(dx * dx + dy * dy) / 8);
    }
    return int(std::min(level, 65535.0));
}

TEST_F(DevCrystallography, EveryExtensionOfTheStudyLoads)
{
    // The measurement control, the coordinate axes, the crystallography
    // extension and the distance report come from the module file with
    // their ids, and no extension fails to load.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    for (const std::string& m : messages)
        EXPECT_EQ(m.find("Loading extension"), std::string::npos) << m;
    EXPECT_TRUE(Control(160));
    EXPECT_TRUE(app.AnyAppExtAtXId(390));
    EXPECT_TRUE(app.AnyAppExtAtXId(392));
    EXPECT_TRUE(app.XDocAtXId(1003));
    for (short part : {90, 92, 1002, 1003})
        EXPECT_TRUE(data->GetDocData(part)) << "the evaluation has part " << part;
    EXPECT_TRUE(app.ShowDocData(1003, data)) << "the distance report opens";
    EXPECT_TRUE(data->GetDocWindow(1003));
}

TEST_F(DevCrystallography, TheRingLaneCentresOnTheFittedOriginEllipse)
{
    // Six clicks on the ring with "Set Origin in Ellipse" and Return fit
    // the origin ellipse; the coordinate origin moves to its centre, and
    // the crystallography lane control's radial lane (which asks 4006)
    // lies on that ellipse.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window);
    app.ActivateMouseCtl(Control(160));
    app.ChangeMouse(2031);
    using namespace SV::TestSupport;
    int clicks = 0;
    for (double t : {0.3, 1.3, 2.2, 3.4, 4.4, 5.3}) {
        const SV::T_POINT<int32_t> p(int32_t(std::lround(200.5 + 120 * std::cos(t))),
                                     int32_t(std::lround(150.25 + 90 * std::sin(t))));
        const SV::T_POINT<short> at = image->GetOutput().toDevice(p);
        PointerMove(*window, at);
        MouseDown(*window, at, SV::MOUSE_LEFT);
        MouseUp(*window, at, SV::MOUSE_LEFT);
        ++clicks;
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                XOverlayEditor* e = dynamic_cast<XOverlayEditor*>(window->GetXEditor());
                return e && e->GetWorkingCopy() &&
                       e->GetWorkingCopy()->GetEdgeCount() == uint32_t(clicks);
            },
            5000))
            << "point " << clicks << " placed";
    }
    KeyPress(*window, SV::KEY_RETURN);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !window->GetXEditor(); }, 20000));
    ASSERT_EQ(Distances(data), 1u) << "the origin ellipse is a measurement";
    DEllipse fitted;
    ASSERT_EQ(app.CmdToAny(4006, reinterpret_cast<XParam>(&fitted), data), 1);
    EXPECT_NEAR(fitted.GetCenter().X(), 200.5, 2.0);
    EXPECT_NEAR(fitted.GetCenter().Y(), 150.25, 2.0);
    DPoint origin(0, 0);
    ASSERT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&origin), data), 1);
    EXPECT_EQ(origin, fitted.GetCenter()) << "the axes' origin is the ellipse's centre";

    app.ActivateMouseCtl(Control(120));
    app.ChangeMouse(LaneIds::MOUSE_NEW_RADIAL);
    DrawWith(*window, image->GetOutput(), {200, 20}, {200, 100});
    auto* lanes = static_cast<LaneDocData*>(data->GetData(LaneIds::PROFILE));
    ASSERT_TRUE(lanes);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1) << "the radial lane stays";
    const auto* radial = dynamic_cast<const RadialLane*>(lanes->GetLanes().GetLaneAt(0).get());
    ASSERT_TRUE(radial) << "a radial lane";
    const DRingSegment& ring = radial->GetRadialLaneRegion().GetRing();
    EXPECT_NEAR(ring.GetCenter().X(), fitted.GetCenter().X(), 1e-6);
    EXPECT_NEAR(ring.GetCenter().Y(), fitted.GetCenter().Y(), 1e-6);
}

TEST_F(DevCrystallography, SearchRegionsPutsTheSpotsIntoTheRegionTable)
{
    // "Search Regions" on the spot panel: every spot becomes a point region
    // of the region table, positioned in axes coordinates: its centroid
    // less the origin set by an origin line.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    app.ActivateMouseCtl(Control(160));
    app.ChangeMouse(2022);
    DrawWith(*window, image->GetOutput(), {180, 140}, {221, 161});
    DPoint origin(0, 0);
    ASSERT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&origin), data), 1);
    ASSERT_NE(origin, DPoint(0, 0)) << "the origin line moved the origin";
    const size_t before = Regions(data);
    EXPECT_EQ(Control(160)->Command(2040), 1);
    (void)SV::TestSupport::ProcessEventsUntil([&] { return Regions(data) > before; }, 3000);
    const auto* regions = static_cast<const RegionList*>(data->GetData(40));
    ASSERT_TRUE(regions);
    EXPECT_GE(regions->size(), before + 3) << "the three spots at least";
    std::vector<const RegionData*> records;
    (void)regions->GetRegionDataList(records, true, 0);
    int spots = 0;
    for (const RegionData* r : records) {
        const DPoint centroid(r->GetPosition().A(), r->GetPosition().B());
        const DPoint expected = centroid - origin;
        EXPECT_NEAR(r->GetTransformedPosition().X(), expected.X(), 1e-9);
        EXPECT_NEAR(r->GetTransformedPosition().Y(), expected.Y(), 1e-9);
        for (const auto& s : {std::pair{80, 60}, std::pair{330, 90}, std::pair{250, 260}})
            spots +=
                std::fabs(centroid.X() - s.first) < 1.5 && std::fabs(centroid.Y() - s.second) < 1.5;
    }
    EXPECT_EQ(spots, 3) << "each spot once";

    // A new origin moves every region's position with it.
    DrawWith(*window, image->GetOutput(), {100, 100}, {140, 120});
    DrawWith(*window, image->GetOutput(), {0, 0}, {1, 1});
    DPoint moved(0, 0);
    ASSERT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&moved), data), 1);
    ASSERT_NE(moved, origin);
    records.clear();
    (void)regions->GetRegionDataList(records, true, 0);
    for (const RegionData* r : records) {
        const DPoint expected = DPoint(r->GetPosition().A(), r->GetPosition().B()) - moved;
        EXPECT_NEAR(r->GetTransformedPosition().X(), expected.X(), 1e-9);
        EXPECT_NEAR(r->GetTransformedPosition().Y(), expected.Y(), 1e-9);
    }
}

TEST_F(DevCrystallography, ASearchTheRegionTableCannotTakeAddsNoneAndSaysSo)
{
    // A region table with room for three more regions: "Search Regions" on
    // a plate of more spots adds none of them and says why.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* regions = static_cast<RegionList*>(data->GetData(40));
    ASSERT_TRUE(regions);
    std::vector<OverlayPtr> filler;
    for (size_t i = regions->GetRegionCount(); i + 3 < RegionList::MaxRegions; ++i) {
        filler.push_back(std::make_shared<PointRegionOverlay>());
        ASSERT_TRUE(regions->AppendRegion(filler.back()));
    }
    const size_t before = Regions(data);
    messages.clear();
    app.ActivateMouseCtl(Control(160));
    EXPECT_EQ(Control(160)->Command(2040), 1);
    SV::TestSupport::ProcessEvents();
    EXPECT_EQ(Regions(data), before) << "no region added";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("The search found ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("regions and takes at most 32767: no region was added."),
              std::string::npos)
        << messages[0];
}

TEST_F(DevCrystallography, KeysReachTheEditorsAfterASnapOrAFit)
{
    // Snapping and the ellipse fit show a progress; when it closes, the
    // keyboard focus goes back to the image window, so that Return ends the
    // snapped distance and, after a fitted origin ellipse, the next
    // distance's editor still hears Escape.
    ShowAppWindow();
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window);
    using namespace SV::TestSupport;
    app.ActivateMouseCtl(Control(160));
    window->GrabFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->HasFocus(); }, 2000));

    app.ChangeMouse(2033);
    ASSERT_TRUE(moduletest::DragOnWindow(*window, image->GetOutput(), {78, 58}, {331, 92}));
    EXPECT_TRUE(ProcessEventsUntil([&] { return window->HasFocus(); }, 2000))
        << "the image window keeps the focus";
    ASSERT_TRUE(TypeKey(SV::KEY_RETURN));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !window->GetXEditor(); }, 3000))
        << "Return reached the editor";
    ASSERT_EQ(Distances(data), 1u);
    const auto* list = static_cast<const ImgOverlayList*>(data->GetData(1002));
    EXPECT_EQ(list->front()->GetEdge(0), SV::T_POINT<int32_t>(80, 60)) << "snapped";
    EXPECT_EQ(list->front()->GetEdge(1), SV::T_POINT<int32_t>(330, 90)) << "snapped";

    // Six clicks on the ring and Return fit the origin ellipse.
    app.ChangeMouse(2031);
    for (double t : {0.3, 1.3, 2.2, 3.4, 4.4, 5.3}) {
        const SV::T_POINT<int32_t> p(int32_t(std::lround(200.5 + 120 * std::cos(t))),
                                     int32_t(std::lround(150.25 + 90 * std::sin(t))));
        const SV::T_POINT<short> at = image->GetOutput().toDevice(p);
        PointerMove(*window, at);
        MouseDown(*window, at, SV::MOUSE_LEFT);
        MouseUp(*window, at, SV::MOUSE_LEFT);
        ProcessEvents();
    }
    ASSERT_TRUE(window->GetXEditor());
    ASSERT_TRUE(TypeKey(SV::KEY_RETURN));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !window->GetXEditor(); }, 20000));
    ASSERT_EQ(Distances(data), 2u) << "the origin ellipse";
    EXPECT_TRUE(ProcessEventsUntil([&] { return window->HasFocus(); }, 2000))
        << "the fit's progress gave the focus back";
    app.ChangeMouse(2017);
    ASSERT_TRUE(moduletest::DragOnWindow(*window, image->GetOutput(), {20, 250}, {120, 280}));
    ASSERT_TRUE(TypeKey(SV::KEY_ESCAPE));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !window->GetXEditor(); }, 3000))
        << "Escape reached the editor";
    EXPECT_EQ(Distances(data), 2u) << "Escape made nothing";
}

TEST_F(DevCrystallography, AClickWithADistanceToolMakesNothingAndSaysWhy)
{
    // A click (the pointer moving a pixel on the way, as a hand does) makes
    // no distance and no origin line; nor does a snapped drag whose two
    // ends snap onto one spot. The status bar says why.
    ShowAppWindow();
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window && app.GetStatusBar());
    using namespace SV::TestSupport;
    app.ActivateMouseCtl(Control(160));
    struct Case
    {
        unsigned short tool;
        SV::T_POINT<int32_t> from, to;
        const char* says;
    } cases[] = {
        {2017, {150, 200}, {151, 201}, "No distance was made: drag from one end to the other"},
        {2022, {150, 200}, {150, 201}, "No origin line was made: drag from one end to the other"},
        {2033, {76, 57}, {84, 63}, "No distance was made: both ends snapped to the same point"},
    };
    for (const Case& c : cases) {
        app.ChangeMouse(c.tool);
        app.SetStatusText(SV::String());
        const SV::T_POINT<short> a = image->GetOutput().toDevice(c.from);
        const SV::T_POINT<short> b = image->GetOutput().toDevice(c.to);
        PointerMove(*window, a);
        MouseDown(*window, a, SV::MOUSE_LEFT);
        ASSERT_TRUE(ProcessEventsUntil([&] { return window->GetXEditor() != nullptr; }, 5000));
        PointerMove(*window, b);
        MouseMove(*window, b, SV::MOUSE_LEFT);
        MouseUp(*window, b, SV::MOUSE_LEFT);
        EXPECT_TRUE(ProcessEventsUntil([&] { return !window->GetXEditor(); }, 3000)) << c.tool;
        EXPECT_EQ(Distances(data), 0u) << c.tool;
        EXPECT_EQ(app.GetStatusBar()->GetText().StdString(), c.says) << c.tool;
    }
    // A drag of a few pixels more is a distance.
    app.ChangeMouse(2017);
    DrawWith(*window, image->GetOutput(), {150, 200}, {154, 200});
    EXPECT_EQ(Distances(data), 1u);
}

TEST_F(DevCrystallography, TheReportFollowsEveryNewDistance)
{
    // An image opened before the study was switched gets the study's parts
    // afterwards; the open report still hears of every distance drawn.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    SwitchStudy(kCryStudy);
    app.ActivateData(data);
    // Writing the evaluation (a save, the recovery copy) gives it the new
    // study's parts while it is active.
    ASSERT_EQ(app.CreateMissingDocData(*data), XERR_NONE);
    ASSERT_TRUE(data->GetDocData(1002) && data->GetDocData(1003));
    ASSERT_TRUE(app.ShowDocData(1003, data));
    auto* rows = dynamic_cast<XReport*>(data->GetDocData(1003));
    ASSERT_TRUE(rows);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window);
    app.ActivateMouseCtl(Control(160));
    app.ChangeMouse(2017);
    for (int n = 1; n <= 2; ++n) {
        DrawWith(*window, image->GetOutput(), {20, 20 * n}, {120, 20 * n});
        EXPECT_EQ(rows->GetRowCount(), n) << "the report shows distance " << n;
    }
}

TEST_F(DevCrystallography, AnEvaluationReadBackIsNoChange)
{
    // Saved by one user with an origin line, opened by another: the axes
    // come back through the coordinate part's ordinary setter, and the
    // evaluation is still the first user's, unchanged.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    app.GetUserInfo().userName = SV::String("bob");
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    app.ActivateMouseCtl(Control(160));
    app.ChangeMouse(2022);
    DrawWith(*window, image->GetOutput(), {180, 140}, {221, 161});
    DPoint origin(0, 0);
    ASSERT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&origin), data), 1);
    ASSERT_NE(origin, DPoint(0, 0));
    const std::string file = dir / "origin.vdx";
    {
        XLoader writer(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(data), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    delete data;
    app.GetUserInfo().userName = SV::String("ada");
    OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
    ASSERT_TRUE(open && open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515));
    XData* back = app.GetXDataList().back();
    DPoint read(0, 0);
    ASSERT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&read), back), 1);
    EXPECT_EQ(read, origin);
    EXPECT_EQ(back->GetUserId(), SV::String("bob"));
    EXPECT_FALSE(back->IsDirty());
    EXPECT_FALSE(back->HasChangedSinceTemp());
    app.GetUserInfo().userName = SV::String();
}

TEST_F(DevCrystallography, MeasurementsAreUndoneAndRedone)
{
    // Each new measurement is one step of the evaluation's undo: undoing an
    // origin line puts the origin where the lines left make it, redoing it
    // brings the line and its origin back; the report follows.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(app.ShowDocData(1003, data));
    auto* rows = dynamic_cast<XReport*>(data->GetDocData(1003));
    ASSERT_TRUE(rows);
    app.ActivateMouseCtl(Control(160));
    app.ChangeMouse(2017);
    DrawWith(*window, image->GetOutput(), {20, 250}, {120, 280});
    app.ChangeMouse(2022);
    DrawWith(*window, image->GetOutput(), {100, 100}, {200, 100});
    app.ChangeMouse(2023);
    DrawWith(*window, image->GetOutput(), {120, 50}, {120, 150});
    ASSERT_EQ(Distances(data), 3u);
    auto origin = [&] {
        DPoint p(0, 0);
        EXPECT_EQ(app.CmdToAny(4002, reinterpret_cast<XParam>(&p), data), 1);
        return p;
    };
    EXPECT_EQ(origin(), DPoint(120, 100)) << "where the two lines cross";

    UndoBuffer& undo = data->GetUndoBuffer();
    ASSERT_TRUE(undo.CanUndo());
    EXPECT_EQ(undo.GetUndoGUIName().StdString().rfind("Create ", 0), 0u)
        << undo.GetUndoGUIName().StdString();
    undo.Undo();
    EXPECT_EQ(Distances(data), 2u);
    EXPECT_EQ(origin(), DPoint(150, 100)) << "the midpoint of the line left";
    EXPECT_EQ(rows->GetRowCount(), 2);
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    EXPECT_EQ(Distances(data), 3u);
    EXPECT_EQ(origin(), DPoint(120, 100));
    EXPECT_EQ(rows->GetRowCount(), 3);
    undo.Undo();
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(Distances(data), 0u);
    EXPECT_EQ(rows->GetRowCount(), 0);
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(DevCrystallography, LabelsOnAMillimetreImageStayReadable)
{
    // A distance on the dark part of a plate of 0.1 mm pixels, below the
    // ring, unselected (drawn in the list's blue), grabbed from the image
    // window and read by Pillow: its label is at most one and a half times
    // the label font's screen height (10 points at 1:1 print are 35 image
    // pixels there), and its colour has a contrast of at least 4.5 to the
    // image below it.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kCryStudy);
    XData* data = OpenImage(400, 300, PlateLevel, 0.1);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window);
    window->SetOutputSizePixel(SV::T_SIZE<short>(400, 300));
    app.ActivateMouseCtl(Control(160));
    app.ChangeMouse(2017);
    DrawWith(*window, image->GetOutput(), {20, 270}, {150, 270});
    ASSERT_EQ(Distances(data), 1u);
    static_cast<ImgOverlayList*>(data->GetData(1002))->UnselectAll();
    window->Invalidate();
    SV::TestSupport::ProcessEvents();
    const std::string png = dir / "labels.png";
    ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(*window, png.c_str()));
    const SV::T_POINT<short> a = image->GetOutput().toDevice(SV::T_POINT<int32_t>(20, 270));
    const SV::T_POINT<short> b = image->GetOutput().toDevice(SV::T_POINT<int32_t>(150, 270));
    const double perPoint =
        window->LogicToPixel(SV::T_SIZE<short>(0, 720), uint16_t(8)).Height() / 720.0;
    const char* script = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
x0, x1, y = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def lum(p):
    def lin(v):
        v = v / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2])
# The label stands above the line's middle; the line itself is left out.
rows = []
ground = []
for yy in range(max(0, y - 80), y - 3):
    for xx in range(x0, x1 + 1):
        p = im.getpixel((xx, yy))
        if max(p) - min(p) > 40:
            rows.append(yy)
        else:
            ground.append(lum(p))
ground.sort()
g = ground[len(ground) // 2] if ground else 0.0
# The label's colour: its most frequent pixel (the rest are its edges).
colours = {}
for yy in set(rows):
    for xx in range(x0, x1 + 1):
        p = im.getpixel((xx, yy))
        if max(p) - min(p) > 40:
            colours[p] = colours.get(p, 0) + 1
own = lum(max(colours, key=colours.get)) if colours else g
print(len(set(rows)) and max(rows) - min(rows) + 1, round((max(own, g) + 0.05) / (min(own, g) + 0.05), 2))
)";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({"/usr/bin/python3", "-c", script, png, std::to_string(a.X() + 4),
                              std::to_string(b.X() - 4), std::to_string(a.Y())});
    if (r.exitCode != 0 && r.output.find("PIL") != std::string::npos)
        GTEST_SKIP() << "Pillow is installed by scripts/install-deps";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream out(r.output);
    int height = 0;
    double contrast = 0;
    out >> height >> contrast;
    EXPECT_GT(height, 0) << "the label is drawn";
    EXPECT_LE(height, 1.5 * 10 * perPoint) << "10 points on the screen, not 35 image pixels";
    EXPECT_GE(contrast, 4.5) << "the label stands out from the dark image";
}

TEST_F(DevCrystallography, OpeningSaysThatAnotherStudyHoldsMeasurements)
{
    // Two distances made in "Material Science" and saved. With another
    // image open, the evaluation opened in dev. Crystallography starts anew
    // there (the file holds no block of it): the program says once that it
    // holds two measurements of the other study. Opened in Material Science
    // it shows them and says nothing.
    constexpr uint16_t kMatStudy = 6000;
    app.AddStudy("Material Science", kMatStudy, kMatStudy, 3101, 0,
                 {{"Single Grayscale Image", "vximg510.dll"}},
                 {{"MatSci Distance Measurement Control", "vxmat510.dll"}})
        ->SetLoadTag(kMatStudy);
    app.GetStudyList()
        ->SearchByStudyId(kMatStudy, kMatStudy)
        ->SetMasterCtl(SV::String("MatSci Distance Measurement Control"));
    answers.OnMessage([this](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return SV::RET_YES; // "... has no ... data. Should Vexa load the underlying image ...?"
    });
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(kMatStudy);
    XData* data = OpenImage(400, 300, PlateLevel);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window);
    app.ActivateMouseCtl(Control(160));
    app.ChangeMouse(2017);
    DrawWith(*window, image->GetOutput(), {30, 240}, {170, 240});
    DrawWith(*window, image->GetOutput(), {40, 40}, {140, 90});
    ASSERT_EQ(Distances(data), 2u);
    const std::string file = dir / "material.vdx";
    {
        XLoader writer(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(data), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    delete data;
    const std::string told = "This evaluation also holds measurements made in the study "
                             "\"Material Science\" (2). They are shown when the evaluation is "
                             "opened in that study.";
    auto open = [&] {
        messages.clear();
        // Held while the study may change under the open.
        const SmartLoadableFromLibrary<OpenSaveXDataInterface> files =
            app.GetOpenSaveXDataInterface();
        EXPECT_TRUE(files && files->OpenOneFile(SV::String(file.c_str()), SV::String(), 515));
        // The file is written here without a signature, which its open
        // tells once.
        const std::string unsigned_ = "The evaluation\n" + file + "\nis not signed";
        EXPECT_EQ(std::erase_if(messages,
                                [&](const std::string& m) { return m.rfind(unsigned_, 0) == 0; }),
                  1u);
        return app.GetXDataList().empty() ? nullptr : app.GetXDataList().back();
    };

    SwitchStudy(kCryStudy);
    XData* other = OpenImage();
    ASSERT_NE(other, nullptr);
    XData* cry = open();
    ASSERT_TRUE(cry && cry != other);
    EXPECT_EQ(app.GetActiveStudy()->GetUniqueId(), kCryStudy);
    EXPECT_EQ(Distances(cry), 0u);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), told), 1)
        << ::testing::PrintToString(messages);
    delete cry;
    delete other;

    XData* mat = open();
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(app.GetActiveStudy()->GetUniqueId(), kMatStudy) << "the evaluation's own study";
    EXPECT_EQ(Distances(mat), 2u);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

} // namespace VEXA_UNITY_ID
} // namespace
