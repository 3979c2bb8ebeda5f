// A lane drawn with the "New Lane" tool as the program draws it: the image
// document, the 1D profile document and the lane control loaded from their
// module files for the 1D study, the gel opened through the open interface
// (before or after the study is switched to the 1D study), the tool picked
// in the application, and the press, drag, release and Return given to the
// image window. The lane must stay in the evaluation with its profile, as
// one step of the undo history that undo and redo take back and bring
// again; a node of a bent lane dragged and the drag undone gives back the
// lane's baseline and bands too.
#include "base/x_unit.h"
#include "data1d/baseline/node_list.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/profile_data.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_control_base.h"
#include "modules/lane-control/lane_panels.h"
#include "modules/testing/module_test_support.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/events.h"
#include "platform/sv/test_support.h"

#include "base/persist/tests/persist_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

constexpr uint16_t kGreyStudy = 1000;
constexpr uint16_t k1DStudy = 3000;
constexpr uint16_t kCryStudy = 6100;

// Three vertical lanes at x 30, 60 and 90 of two bands each, 120 x 200.
int GelLevel(int x, int y)
{
    static const double bands[][3] = {{30, 50, 9000},   {30, 120, 16000}, {60, 80, 12000},
                                      {60, 150, 20000}, {90, 40, 6000},   {90, 170, 30000}};
    double v = 500;
    for (const auto& b : bands) {
        const double dx = (x - b[0]) / 5, dy = (y - b[1]) / 5;
        v += b[2] * std::exp(-0.5 * (dx * dx + dy * dy));
    }
    return int(std::lround(v));
}

// A stand-in of the crystallography module: answers command 4006 with the
// origin ellipse of the image plate and counts the questions.
class PlateEllipse : public XAppExtension
{
public:
    PlateEllipse() : XAppExtension(DynamicLibrary(), "", "Plate Ellipse") {}
    short XId() const override { return 90; }
    XParam ReceiveCommand(int command, XParam value, XData*) override
    {
        if (command != 4006 || !value) return 0;
        ++asked;
        *reinterpret_cast<DEllipse*>(value) = ellipse;
        return 1;
    }
    DEllipse ellipse{DPoint(60, 100), DPoint(50, 0), DPoint(0, 80)};
    int asked = 0;
};

class ProgramLane : public ::testing::TestWithParam<bool>
{
protected:
    ProgramLane()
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
        app.AddStudy("1D Evaluation", k1DStudy, k1DStudy, 3102, 0,
                     {{"Single Grayscale Image", "vximg510.dll"}, {"1D Profile", "vxd1_510.dll"}},
                     {{"1D Lane Control", "vxd1c510.dll"}})
            ->SetLoadTag(k1DStudy);
        app.AddStudy("Crystallography", kCryStudy, kCryStudy, 3103, 0,
                     {{"Single Grayscale Image", "vximg510.dll"}, {"1D Profile", "vxd1_510.dll"}},
                     {{"Crystallography Lane Control", "vxd1c510.dll"}})
            ->SetLoadTag(kCryStudy);
        app.GetStudyList()
            ->SearchByStudyId(k1DStudy, k1DStudy)
            ->SetMasterCtl(SV::String("1D Lane Control"));
        app.GetStudyList()
            ->SearchByStudyId(kCryStudy, kCryStudy)
            ->SetMasterCtl(SV::String("Crystallography Lane Control"));
    }
    ~ProgramLane() override
    {
        // The evaluations go before the modules that made their windows.
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        app.Stop();
        moduletest::TerminateFormats();
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    // The gel opened as File > Open opens it; its evaluation, activated.
    XData* OpenGel()
    {
        const std::string file = dir / "gel.tif";
        if (!imagetest::WriteGreyTiff(file, 120, 200, 16, GelLevel)) return nullptr;
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().empty()) return nullptr;
        XData* data = app.GetXDataList().back();
        app.ActivateData(data);
        return data;
    }

    // A press, a drag in ten steps and the release on the window.
    static bool Drag(XDocWin& window, XOutput& output, SV::T_POINT<int32_t> a,
                     SV::T_POINT<int32_t> b)
    {
        return moduletest::DragOnWindow(window, output, a, b);
    }

    // The study change of the program's Evaluation menu with the image
    // open: its windows closed but the master's and its parts reset, the
    // new study's modules linked, the evaluation initialised again for it,
    // the study's master control acquired and the evaluation active again.
    void SwitchStudy(uint16_t id)
    {
        XData* remembered = app.GetActiveData();
        const std::vector<XData*> open = app.GetXDataList();
        for (XData* data : open) {
            app.ActivateData(nullptr);
            data->CloseAllWindow(false);
        }
        app.ActivateData(nullptr);
        app.ChangeMouse(static_cast<unsigned short>(1901));
        for (XData* data : open) {
            data->CloseAll(false);
            data->ResetData();
        }
        app.ChangeStudyByStudyId(id, id);
        for (XData* data : open) {
            data->ApplyStudy(app.GetActiveStudy());
            app.InitData(*data, INITDATA_RESET);
        }
        XControl* master = app.GetStudyMasterCtl();
        app.AcquireXCtl(master ? master->GetFirstMenuId() : 0);
        if (remembered) app.ActivateData(remembered);
    }

    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    TestXApp app;
};

TEST_P(ProgramLane, ALaneDrawnWithTheNewLaneToolStaysWithItsProfile)
{
    const bool openedBeforeTheSwitch = GetParam();
    // The program starts in its default study; the user switches to the
    // 1D study and opens the gel, or opens it first and switches then.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    XData* data = nullptr;
    if (openedBeforeTheSwitch) {
        ASSERT_NE(OpenGel(), nullptr) << (messages.empty() ? "" : messages.front());
        SwitchStudy(k1DStudy);
        ASSERT_EQ(app.GetXDataList().size(), 1u);
        data = app.GetXDataList().front();
    } else {
        SwitchStudy(k1DStudy);
        data = OpenGel();
        ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    }
    ASSERT_EQ(app.GetActiveStudy()->GetUniqueId(), k1DStudy);
    ASSERT_NE(app.ActiveXCtl(), nullptr) << "the study's lane control is shown";
    EXPECT_EQ(app.ActiveXCtl()->XId(), LaneControlBase::XID);
    LaneData* lanes = LaneAccess::GetLaneData(data);
    ASSERT_NE(lanes, nullptr) << "the evaluation has the 1D part";
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    ASSERT_NE(image, nullptr);
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_NE(window, nullptr) << "the image window";

    app.ChangeMouse(LaneIds::MOUSE_NEW_LANE);
    ASSERT_EQ(app.GetMouseMode(), LaneIds::MOUSE_NEW_LANE);
    ASSERT_TRUE(Drag(*window, image->GetOutput(), SV::T_POINT<int32_t>(30, 10),
                     SV::T_POINT<int32_t>(30, 190)))
        << "the lane is being edited after the drag";
    EXPECT_EQ(lanes->GetLanes().GetCount(), 0) << "no lane before Return";
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "Return ended the editing";

    ASSERT_EQ(lanes->GetLanes().GetCount(), 1) << "the drawn lane stays";
    const LaneList::LanePtr& lane = lanes->GetLanes().GetLaneAt(0);
    ASSERT_NE(lane, nullptr);
    const Lane::ProfilePtr& profile = lane->GetImgProfile(0);
    ASSERT_NE(profile, nullptr) << "the lane has its profile";
    // The profile runs down lane 1 from y 10 to 190: its highest point is
    // the brighter band at y 120, 110 of 180 samples along.
    const ProfileData& raw = profile->GetRawData();
    ASSERT_GT(raw.GetCount(), 150u);
    size_t top = 0;
    for (size_t i = 0; i < raw.GetCount(); ++i)
        if (raw.Y(i) > raw.Y(top)) top = i;
    const double along = double(top) / double(raw.GetCount() - 1);
    EXPECT_NEAR(along, 110.0 / 180.0, 0.05) << top << " of " << raw.GetCount();
    EXPECT_GT(raw.Y(top), 3 * raw.Y(0)) << "a band over the background";

    UndoBuffer& undo = data->GetUndoBuffer();
    ASSERT_TRUE(undo.CanUndo());
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Create Lane");
    undo.Undo();
    EXPECT_EQ(lanes->GetLanes().GetCount(), 0) << "undo takes the lane away";
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    EXPECT_EQ(lanes->GetLanes().GetCount(), 1) << "redo brings it back";

    // The lane width measured with the mouse: a distance of 12 pixels
    // across, from x 20 to 31, is a lane of half width 5.5, wherever the
    // drag starts.
    app.ChangeMouse(LaneIds::MOUSE_EDIT_LANE_WIDTH);
    ASSERT_TRUE(Drag(*window, image->GetOutput(), SV::T_POINT<int32_t>(20, 100),
                     SV::T_POINT<int32_t>(31, 100)));
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    EXPECT_DOUBLE_EQ(lanes->GetHalfLaneWidthPixel(), 5.5);
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change Lane Width");
}

TEST_P(ProgramLane, ALaneEditEndedWithoutAChangeLeavesNoUndoStep)
{
    // The lane is clicked with the selection tool, Return opens its editor
    // and Return ends it: nothing changed, so no "Change Lane" enters the
    // undo history. A cursor key before the second Return moves the lane,
    // which is one step.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(k1DStudy);
    XData* data = OpenGel();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    LaneData* lanes = LaneAccess::GetLaneData(data);
    ASSERT_NE(lanes, nullptr);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(image && window);
    XOutput& output = image->GetOutput();
    app.ChangeMouse(LaneIds::MOUSE_NEW_LANE);
    ASSERT_TRUE(Drag(*window, output, SV::T_POINT<int32_t>(30, 10), SV::T_POINT<int32_t>(30, 190)));
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1);
    UndoBuffer& undo = data->GetUndoBuffer();
    const size_t steps = undo.PastSize();
    ASSERT_EQ(undo.GetUndoGUIName().StdString(), "Create Lane");
    const LaneList::LanePtr& lane = lanes->GetLanes().GetLaneAt(0);
    const auto* region = dynamic_cast<const LineLaneRegion*>(&lane->GetLaneRegion());
    ASSERT_NE(region, nullptr);
    const SV::T_POINT<int32_t> start = region->Pt(0);

    app.ChangeMouse(static_cast<unsigned short>(1901));
    const SV::T_POINT<short> on = output.toDevice(SV::T_POINT<int32_t>(30, 100));
    SV::TestSupport::PointerClick(*window, on);
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 400); // the click's delay
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_NE(window->GetXEditor(), nullptr) << "Return edits the selected lane";
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(undo.PastSize(), steps) << undo.GetUndoGUIName().StdString();
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Create Lane");

    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_NE(window->GetXEditor(), nullptr);
    SV::TestSupport::KeyPress(*window, SV::KEY_RIGHT);
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(undo.PastSize(), steps + 1);
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change Lane");
    const auto* moved =
        dynamic_cast<const LineLaneRegion*>(&lanes->GetLanes().GetLaneAt(0)->GetLaneRegion());
    ASSERT_NE(moved, nullptr);
    EXPECT_GT(moved->Pt(0).X(), start.X()) << "the lane moved right";

    // Undo puts the evaluation's lane back where it was, with the profile
    // read there; redo moves it again.
    const auto rawAt = [&] {
        return lanes->GetLanes().GetLaneAt(0)->GetImgProfile(0)->GetRawData();
    };
    const auto startOf = [&] {
        return dynamic_cast<const LineLaneRegion&>(lanes->GetLanes().GetLaneAt(0)->GetLaneRegion())
            .Pt(0);
    };
    const ProfileData movedRaw = rawAt();
    undo.Undo();
    EXPECT_EQ(startOf(), start) << "the lane is back at its place";
    EXPECT_FALSE(rawAt() == movedRaw) << "its profile is read at its place again";
    const ProfileData backRaw = rawAt();
    undo.Redo();
    EXPECT_GT(startOf().X(), start.X()) << "redo moves it again";
    EXPECT_TRUE(rawAt() == movedRaw);
    undo.Undo();
    EXPECT_TRUE(rawAt() == backRaw);
}

TEST_P(ProgramLane, UndoOfANodeDragBringsBackTheLanesBandsAndBaseline)
{
    // A bent lane with its baseline and bands searched; one node dragged
    // sideways in the lane's editor and Return: undo puts back the lane's
    // shape, its samples, its baseline and its bands; redo the dragged lane.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(k1DStudy);
    XData* data = OpenGel();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    LaneData* lanes = LaneAccess::GetLaneData(data);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(lanes && image && window);
    XOutput& output = image->GetOutput();
    using P = SV::T_POINT<int32_t>;
    // The lane as the lane search hands a bent lane over.
    {
        LineLaneRegion bent;
        bent.SetType(LANE_VERTICAL_POLY);
        unsigned k = 0;
        for (const P& p : {P(30, 10), P(32, 100), P(30, 190)})
            bent.AddPoint(p, k++);
        bent.SetWidth(4);
        bent.InitLength(nullptr);
        bent.SetExtent(SV::T_RECTANGLE<int32_t>(0, 0, 119, 199), nullptr);
        auto lane = std::make_shared<LineLane>(bent, "", 1);
        lane->SetId(lanes->GetLanes().NewId());
        lane->SetNumber(lanes->GetLanes().NewNumber());
        lane->SetSelected(-1, true);
        lanes->GetLanes().AddLane(lane);
    }
    // Its width set as the lane panel sets it, which samples it (a width
    // other than the evaluation's own: the same one changes nothing).
    double half = 4;
    ASSERT_NE(app.CmdToXId(20, 1014, reinterpret_cast<XParam>(&half), data), 0);
    XControl* control = app.ActiveXCtl();
    ASSERT_NE(control, nullptr);
    (void)control->Command(3154);
    (void)control->Command(3156);
    const auto lane = [&] { return lanes->GetLanes().GetLaneAt(0); };
    const auto region = [&]() -> const LineLaneRegion& {
        return dynamic_cast<const LineLaneRegion&>(lane()->GetLaneRegion());
    };
    // What the lane's profile holds: samples, baseline nodes and bands.
    struct Held
    {
        ProfileData raw;
        NodeList base;
        std::vector<std::tuple<int32_t, int32_t, double>> bands;
    };
    const auto held = [&] {
        const ImgProfile& p = *lane()->GetImgProfile(0);
        Held h{p.GetRawData(), p.GetBaseLine().GetNodeList(), {}};
        for (const Peak& b : p.GetPeakList())
            h.bands.emplace_back(b.GetStart(), b.GetEnd(), b.GetIntegralMinusBkg());
        return h;
    };
    const Held before = held();
    ASSERT_GT(before.base.GetCount(), 0) << "a baseline";
    ASSERT_EQ(before.bands.size(), 2u) << "the two bands of the lane";

    app.ChangeMouse(static_cast<unsigned short>(1901));
    SV::TestSupport::PointerClick(*window, output.toDevice(P(31, 60)));
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 400);
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_NE(window->GetXEditor(), nullptr);
    (void)Drag(*window, output, P(32, 100), P(42, 100));
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_EQ(window->GetXEditor(), nullptr);
    ASSERT_EQ(region().Pt(1).X(), 42) << "the node dragged";
    EXPECT_EQ(region().Pt(0), P(30, 10)) << "the other nodes stay";
    EXPECT_EQ(region().Pt(2), P(30, 190));
    const Held dragged = held();

    UndoBuffer& undo = data->GetUndoBuffer();
    ASSERT_EQ(undo.GetUndoGUIName().StdString(), "Change Lane");
    undo.Undo();
    EXPECT_EQ(region().Pt(1), P(32, 100));
    const Held back = held();
    EXPECT_TRUE(back.raw == before.raw) << "the samples where it lies";
    EXPECT_TRUE(back.base == before.base) << "its baseline";
    EXPECT_EQ(back.bands, before.bands) << "its bands";
    undo.Redo();
    EXPECT_EQ(region().Pt(1).X(), 42);
    const Held again = held();
    EXPECT_TRUE(again.raw == dragged.raw);
    EXPECT_EQ(again.bands, dragged.bands);
}

TEST_P(ProgramLane, RedoOfADrawnLaneGivesBackWhatUndoTook)
{
    // A lane drawn with the "New Lane" tool and its baseline searched, by
    // the lane finder's follow-up search at the end of the drawing or by
    // the control's command after it: each undo takes one step back (the
    // baseline, then the lane) and each redo brings it again as it was, the
    // lane with its samples and, at the second redo, its baseline.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(k1DStudy);
    XData* data = OpenGel();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    LaneData* lanes = LaneAccess::GetLaneData(data);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(lanes && image && window && lanes->GetLaneSearchInfo());
    UndoBuffer& undo = data->GetUndoBuffer();
    const auto profile = [&]() -> const ImgProfile* {
        if (lanes->GetLanes().GetCount() != 1) return nullptr;
        return lanes->GetLanes().GetLaneAt(0)->GetImgProfile(0).get();
    };
    for (const bool followUp : {true, false}) {
        SCOPED_TRACE(followUp ? "the finder's follow-up search" : "the control's command");
        while (undo.CanUndo())
            undo.Undo();
        ASSERT_EQ(lanes->GetLanes().GetCount(), 0);
        lanes->GetLaneSearchInfo()->SetMode(followUp ? LANEFLAG_BASE_SEARCH : 0);
        app.ChangeMouse(LaneIds::MOUSE_NEW_LANE);
        ASSERT_TRUE(Drag(*window, image->GetOutput(), SV::T_POINT<int32_t>(30, 10),
                         SV::T_POINT<int32_t>(30, 190)));
        SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
        ASSERT_EQ(lanes->GetLanes().GetCount(), 1);
        if (!followUp) {
            (void)lanes->GetLanes().SelectAll();
            XControl* control = app.ActiveXCtl();
            ASSERT_NE(control, nullptr);
            (void)control->Command(3154);
        }
        ASSERT_NE(profile(), nullptr);
        ASSERT_TRUE(profile()->HasBaseNodes()) << "the baseline searched";
        const NodeList nodes = profile()->GetBaseLine().GetNodeList();
        const ProfileData raw = profile()->GetRawData();
        const double background = profile()->PeakAt(PEAK_TOTAL)->GetBackground();

        EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Search Baseline");
        undo.Undo();
        ASSERT_NE(profile(), nullptr) << "the first undo keeps the lane";
        EXPECT_FALSE(profile()->HasBaseNodes()) << "and takes its baseline";
        EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Create Lane");
        undo.Undo();
        EXPECT_EQ(lanes->GetLanes().GetCount(), 0) << "the second takes the lane";
        undo.Redo();
        ASSERT_NE(profile(), nullptr) << "redo brings the lane";
        EXPECT_TRUE(profile()->GetRawData() == raw) << "with its samples";
        EXPECT_FALSE(profile()->HasBaseNodes()) << "as it was drawn";
        undo.Redo();
        ASSERT_NE(profile(), nullptr);
        EXPECT_TRUE(profile()->GetBaseLine().GetNodeList() == nodes)
            << "the second redo its baseline";
        EXPECT_DOUBLE_EQ(profile()->PeakAt(PEAK_TOTAL)->GetBackground(), background);
        EXPECT_FALSE(undo.CanRedo());
    }
}

TEST_P(ProgramLane, UndoOfADeletedLaneGivesBackItsBaselineAndBands)
{
    // A drawn lane whose baseline and bands were searched afterwards,
    // deleted with "Delete Selected Profiles": undo gives the lane back with
    // that baseline and those bands, redo deletes it again, and undo once
    // more gives it back the same.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(k1DStudy);
    XData* data = OpenGel();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* lanes = dynamic_cast<LaneDocData*>(LaneAccess::GetLaneData(data));
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(lanes && image && window);
    app.ChangeMouse(LaneIds::MOUSE_NEW_LANE);
    ASSERT_TRUE(Drag(*window, image->GetOutput(), SV::T_POINT<int32_t>(30, 10),
                     SV::T_POINT<int32_t>(30, 190)));
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1);
    (void)lanes->GetLanes().SelectAll();
    XControl* control = app.ActiveXCtl();
    ASSERT_NE(control, nullptr);
    (void)control->Command(3154);
    (void)control->Command(3156);
    const auto profile = [&]() -> const ImgProfile* {
        if (lanes->GetLanes().GetCount() != 1) return nullptr;
        return lanes->GetLanes().GetLaneAt(0)->GetImgProfile(0).get();
    };
    ASSERT_NE(profile(), nullptr);
    ASSERT_TRUE(profile()->HasBaseNodes());
    ASSERT_EQ(profile()->GetPeakCount(), 2) << "the lane's two bands";
    const NodeList nodes = profile()->GetBaseLine().GetNodeList();
    const PeakList bands = profile()->GetPeakList();
    const double net = profile()->GetPeakList().GetPeakAt(0).GetIntegralMinusBkg();

    (void)lanes->GetLanes().SelectAll();
    DeleteOvrlistCommand remove(*data, lanes->GetOverlayHandler(), 1);
    remove.EnableUndo(SV::String("Delete Selected Profiles"), true, true);
    ASSERT_TRUE(remove.Do());
    ASSERT_EQ(lanes->GetLanes().GetCount(), 0);
    UndoBuffer& undo = data->GetUndoBuffer();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first undo" : "undo after a redo");
        ASSERT_EQ(undo.GetUndoGUIName().StdString(), "Delete Selected Profiles");
        undo.Undo();
        ASSERT_NE(profile(), nullptr) << "the lane is back";
        EXPECT_TRUE(profile()->GetBaseLine().GetNodeList() == nodes) << "with its baseline";
        EXPECT_TRUE(profile()->GetPeakList() == bands) << "and its bands";
        EXPECT_DOUBLE_EQ(profile()->GetPeakList().GetPeakAt(0).GetIntegralMinusBkg(), net);
        undo.Redo();
        EXPECT_EQ(lanes->GetLanes().GetCount(), 0) << "redo deletes it again";
    }
}

TEST_P(ProgramLane, TheLanePanelShowsTheStartingWidthOfTheEvaluationJustOpened)
{
    // The image opened as File > Open opens it and its window activated:
    // the lane panel's width field shows the lane width the new evaluation
    // starts with, a twentieth of the image across its lanes (the finder's
    // own default of one pixel finds no lane).
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(k1DStudy);
    const std::string file = dir / "gel.tif";
    ASSERT_TRUE(
        imagetest::WriteGreyTiff(file, 120, 200, 16, GelLevel, PHOTOMETRIC_MINISBLACK, 0, 300));
    OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
    ASSERT_TRUE(open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515));
    XData* data = app.GetXDataList().back();
    app.ActivateData(data);
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 100);
    LaneData* lanes = LaneAccess::GetLaneData(data);
    ASSERT_NE(lanes, nullptr);
    auto* control = dynamic_cast<LaneControlBase*>(app.ActiveXCtl());
    ASSERT_NE(control, nullptr);
    auto* panel = dynamic_cast<PnlLaneXM*>(control->GetLanePanel());
    ASSERT_NE(panel, nullptr) << "the 1D lane panel";
    const D1LengthUnit& unit = lanes->GetLengthUnit();
    const double shown = GdiUtil::GetDoubleValue(*panel->GetWidthField());
    EXPECT_EQ(lanes->GetHalfLaneWidthPixel(), 3.0) << "seven pixels of 120";
    EXPECT_NEAR(shown, lanes->GetLaneWidth(), XUnit::ToUnit(unit.unit, 0.5, unit.pixelSize))
        << "the panel shows the evaluation's width";
}

TEST_P(ProgramLane, AReturnInThePanelDuringALaneEditEndsTheEdit)
{
    // While a lane drawn with the "New Lane" tool is being edited, the
    // status bar says how the editing ends (a double click adds a point
    // here, it does not end it). The user goes to the lane panel's width
    // field and presses Return there without changing it: the Return ends
    // the lane edit as in the image window, and the lane stays.
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    SwitchStudy(k1DStudy);
    XData* data = OpenGel();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    LaneData* lanes = LaneAccess::GetLaneData(data);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_TRUE(lanes && image && window);
    auto* control = dynamic_cast<LaneControlBase*>(app.ActiveXCtl());
    ASSERT_NE(control, nullptr);
    auto* panel = dynamic_cast<PnlLaneXM*>(control->GetLanePanel());
    ASSERT_NE(panel, nullptr);
    app.ChangeMouse(LaneIds::MOUSE_NEW_LANE);
    ASSERT_TRUE(Drag(*window, image->GetOutput(), SV::T_POINT<int32_t>(30, 10),
                     SV::T_POINT<int32_t>(30, 190)));
    ASSERT_NE(window->GetXEditor(), nullptr);
    const std::string hint = window->GetXEditor()->GetHint().StdString();
    EXPECT_EQ(hint.find("a double click ends"), std::string::npos) << hint;
    EXPECT_NE(hint.find("Return ends the editing"), std::string::npos) << hint;

    NumericField2& field = *panel->GetWidthField();
    field.GrabFocus();
    SV::TestSupport::KeyPress(field, SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the Return in the panel ended the lane edit";
    EXPECT_EQ(lanes->GetLanes().GetCount(), 1) << "the lane drawn stays";
}

TEST_P(ProgramLane, ARadialLaneOfTheCrystallographyControlLiesOnThePlatesEllipse)
{
    // Command 4006 has its answer from the stand-in: the radial lane's ring
    // is the ellipse's, from the press towards its centre.
    const bool openedBeforeTheSwitch = GetParam();
    app.SetDefaultStudyId(kGreyStudy);
    app.Start();
    auto* plate = new PlateEllipse;
    XData* data = nullptr;
    if (openedBeforeTheSwitch) {
        ASSERT_NE(OpenGel(), nullptr);
        SwitchStudy(kCryStudy);
        app.GetXExtList()->Append(plate);
        data = app.GetXDataList().front();
        app.InitData(*data, INITDATA_RESET);
    } else {
        SwitchStudy(kCryStudy);
        app.GetXExtList()->Append(plate);
        data = OpenGel();
        ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    }
    ASSERT_NE(app.ActiveXCtl(), nullptr);
    LaneData* lanes = LaneAccess::GetLaneData(data);
    ASSERT_NE(lanes, nullptr);
    auto* image = static_cast<GrayScaleImage*>(data->GetData(10));
    XDocWin* window = data->GetDocWindow(10);
    ASSERT_NE(window, nullptr);

    app.ChangeMouse(LaneIds::MOUSE_NEW_RADIAL);
    const int before = plate->asked;
    ASSERT_TRUE(Drag(*window, image->GetOutput(), SV::T_POINT<int32_t>(60, 30),
                     SV::T_POINT<int32_t>(60, 80)))
        << "the radial lane is being edited";
    EXPECT_GT(plate->asked, before) << "the tool asked for the plate's ellipse";
    SV::TestSupport::KeyPress(*window, SV::KEY_RETURN);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1) << "the radial lane stays";
    const auto* radial = dynamic_cast<const RadialLane*>(lanes->GetLanes().GetLaneAt(0).get());
    ASSERT_NE(radial, nullptr) << "a radial lane";
    const DRingSegment& ring = radial->GetRadialLaneRegion().GetRing();
    EXPECT_NEAR(ring.GetCenter().X(), 60, 1e-6);
    EXPECT_NEAR(ring.GetCenter().Y(), 100, 1e-6);
    ASSERT_NE(radial->GetImgProfile(0), nullptr) << "with its profile";
    EXPECT_GT(radial->GetImgProfile(0)->GetRawData().GetCount(), 10u);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Create lane");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(lanes->GetLanes().GetCount(), 0) << "undo takes the lane away";
}

INSTANTIATE_TEST_SUITE_P(OpenedBeforeOrAfterTheStudySwitch, ProgramLane, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OpenedBefore" : "OpenedAfter";
                         });

} // namespace VEXA_UNITY_ID
} // namespace
