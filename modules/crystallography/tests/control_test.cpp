// The measurement control with its three panels: the panels in their
// order, the mouse modes with their pointers and handlers (a press in a
// snapping mode gives the new line a snapper), the point-region modes left
// to the region control, the messages and commands it answers, the
// distance-unit list with and without a pixel size, the edit panels shown
// for the edited measurement with their units, "not def." and "overflow",
// and both modules loaded side by side into one process, each running its
// own code.
#include "modules/crystallography/tests/cry_test_util.h"

#include "base/persist/dynamic_library.h"
#include "base/phys_quantity.h"
#include "base/x_unit.h"
#include "framework/app/x_tool_box.h"
#include "framework/extension/x_app_ext_factory.h"
#include "framework/extension/x_ctl_list.h"
#include "gui/numeric_ctl.h"
#include "modules/measurement-common/measurement_panels.h"
#include "platform/sv/button.h"
#include "platform/sv/events.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <typeinfo>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

class MeaControl : public CryTest
{
protected:
    MeaControl()
    {
        parent = std::make_unique<SV::Window>(nullptr);
        // The application's list owns the control from now on.
        app.GetXCtlList()->Append(control);
        control->Acquire(parent.get());
    }
    ~MeaControl() override
    {
        control->ActivateData(nullptr);
        control->Terminate();
        for (XData* data : evaluations)
            delete data;
        evaluations.clear();
        control = nullptr;
    }
    template <class Panel> Panel* Get(int i) const
    {
        return dynamic_cast<Panel*>(control->GetPanelList().GetPanel(i));
    }
    GeneralMeasureSection* General() const { return Get<GeneralMeasureSection>(1); }
    XData* Active(XData* data)
    {
        app.ActivateData(data);
        control->ActivateData(data);
        control->GetPanelList().UpdateAll();
        return data;
    }
    // A left press and release at a raw point of the image window, on the
    // mouse's layers as the window hands them on.
    static void Press(XData* data, LPoint at, LPoint to)
    {
        XDocWin* window = data->GetDocWindow(10);
        const SV::T_POINT<short> a = Output(data).toDevice(at), b = Output(data).toDevice(to);
        (void)window->GetMouse().Down(
            window, SV::MouseEvent(a, 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT), data);
        (void)window->GetMouse().Move(
            window, SV::MouseEvent(b, 1, SV::MOUSE_SIMPLEMOVE, SV::MOUSE_LEFT), data);
        (void)window->GetMouse().Up(
            window, SV::MouseEvent(b, 1, SV::MOUSE_SIMPLECLICK, SV::MOUSE_LEFT), data);
    }

    std::unique_ptr<SV::Window> parent;
};

TEST_F(MeaControl, ThreePanelsInTheirOrder)
{
    // What must hold: image plate, general and spot panel, the general one
    // at index 1, each with the tools of its resource; the data ids are
    // 1002 then 160.
    ASSERT_TRUE(Get<ImagePlateMeasureSection>(0));
    ASSERT_TRUE(General());
    ASSERT_TRUE(Get<CrystSpotSetterSection>(2));
    EXPECT_EQ(control->GetUniqueXIds(), (std::vector<short>{1002, 160}));
    SV::ToolBox* tools = General()->GetToolBox();
    std::vector<uint16_t> ids;
    for (uint16_t i = 0; i < tools->GetItemCount(); ++i)
        ids.push_back(tools->GetItemId(i));
    EXPECT_EQ(ids, (std::vector<uint16_t>{2017, 2033, 0, 2018}));
    SV::ToolBox* points = Get<CrystSpotSetterSection>(2)->GetPointTools();
    ids.clear();
    for (uint16_t i = 0; i < points->GetItemCount(); ++i)
        ids.push_back(points->GetItemId(i));
    EXPECT_EQ(ids, (std::vector<uint16_t>{1912, 1913, 1914, 1915, 1911}));
    // The image plate panel's two pairs of origin tools share their names;
    // their tooltips tell them apart.
    SV::ToolBox* plate = Get<ImagePlateMeasureSection>(0)->GetToolBox();
    for (auto [a, b] : {std::pair{2022, 2023}, std::pair{2019, 2021}}) {
        EXPECT_EQ(plate->GetItemText(uint16_t(a)), plate->GetItemText(uint16_t(b)));
        EXPECT_NE(plate->GetHelpText(uint16_t(a)), plate->GetHelpText(uint16_t(b))) << a;
    }
    EXPECT_EQ(General()->GetDegrees()->GetText().StdString(), "Degrees");
    EXPECT_EQ(General()->GetAnglePanel()->GetTitle()->GetText().StdString(),
              "Edit Angle Measurement");
    EXPECT_FALSE(General()->GetAnglePanel()->IsVisible()) << "no angle is edited";
}

TEST_F(MeaControl, ModesGivePointersAndHandlers)
{
    // What must hold: the pointer of each mode by the table; a press in
    // "Distance Snapping" starts a line whose editor snaps, in "New
    // Distance" one without; the point modes without the region control
    // change nothing.
    struct Case
    {
        unsigned short mode;
        int pointer;
    } cases[] = {{2017, 2},   {2033, 25}, {2018, 2},   {2022, 2},   {2019, 24},
                 {2023, 2},   {2021, 24}, {2030, 258}, {2031, 258}, {2032, 258},
                 {2034, 257}, {1914, 0},  {2040, 0},   {9999, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DistControl::PointerIdOf(c.mode), c.pointer) << c.mode;

    XData* data = Active(Open(240, 160));
    XDocWin* window = data->GetDocWindow(10);
    for (unsigned short mode : {2033, 2017}) {
        control->ChangeMouse(mode, window);
        app.ChangeMouse(mode);
        Press(data, LPoint(20, 20), LPoint(80, 50));
        auto* editor = dynamic_cast<MeaDistanceOverlayEditor*>(window->GetXEditor());
        ASSERT_TRUE(editor) << mode;
        EXPECT_EQ(bool(editor->GetPointSnapper()), mode == 2033) << mode;
        const auto* line = dynamic_cast<const DistanceOverlay*>(editor->GetEditedOverlay().get());
        ASSERT_TRUE(line);
        EXPECT_FALSE(line->GetPointSnapper()) << "the snapper went to the editor";
        window->EndOverlayEdit(true);
    }
    EXPECT_EQ(Mea(data)->GetList().size(), 2u) << "both lines were accepted";

    const size_t before = Mea(data)->GetList().size();
    control->ChangeMouse(1914, window);
    Press(data, LPoint(30, 30), LPoint(90, 60));
    EXPECT_FALSE(window->GetXEditor() &&
                 dynamic_cast<MeaDistanceOverlayEditor*>(window->GetXEditor()) &&
                 Mea(data)->GetList().size() != before);
}

TEST_F(MeaControl, AnAngleIsDrawnInThreePoints)
{
    // What must hold: in "New Angle" a press at the vertex dragged to the
    // first leg's end and released lets the second leg follow the pointer
    // without the button; the next click places it and ends the creation
    // with the legs as drawn; Return accepts the angle with the angle unit.
    XData* data = Active(Open(240, 160));
    XDocWin* window = data->GetDocWindow(10);
    control->ChangeMouse(2018, window);
    app.ChangeMouse(2018);
    XMouse& mouse = window->GetMouse();
    auto at = [&](LPoint p) { return Output(data).toDevice(p); };
    auto event = [&](LPoint p, bool move) {
        return SV::MouseEvent(at(p), 1, move ? SV::MOUSE_SIMPLEMOVE : SV::MOUSE_SIMPLECLICK,
                              SV::MOUSE_LEFT);
    };
    (void)mouse.Down(window, event(LPoint(50, 100), false), data);
    (void)mouse.Move(window, event(LPoint(100, 100), true), data);
    (void)mouse.Move(window, event(LPoint(150, 100), true), data);
    (void)mouse.Up(window, event(LPoint(150, 100), false), data);
    auto* editor = dynamic_cast<AngleOverlayEditor*>(window->GetXEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetEditMode(), AngleOverlayEditor::EDIT_NEXT_LEG);
    EXPECT_EQ(editor->GetEdge(1), LPoint(150, 100));
    // The second leg follows the pointer without the button.
    (void)mouse.Move(window, SV::MouseEvent(at(LPoint(50, 40)), 1, SV::MOUSE_SIMPLEMOVE, 0), data);
    EXPECT_EQ(editor->GetEdge(2), LPoint(50, 40));
    (void)mouse.Down(window, event(LPoint(50, 40), false), data);
    (void)mouse.Up(window, event(LPoint(50, 40), false), data);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    EXPECT_EQ(editor->GetEdge(1), LPoint(150, 100)) << "the legs keep their places";
    EXPECT_EQ(editor->GetEdge(2), LPoint(50, 40));
    EXPECT_NEAR(editor->GetAngleValue(), 90.0, 1e-9);
    EXPECT_TRUE(General()->GetAnglePanel()->IsVisible());
    window->EndOverlayEdit(true);
    ASSERT_EQ(Mea(data)->GetList().size(), 1u);
    const auto* angle = dynamic_cast<const AngleOverlay*>(Mea(data)->GetList()[0].get());
    ASSERT_TRUE(angle);
    EXPECT_EQ(angle->GetUnit(), XUNIT_DEGREE);
    EXPECT_NEAR(angle->GetAngle(), 90.0, 1e-9);
}

TEST_F(MeaControl, MessagesAndCommands)
{
    // What must hold: without an evaluation "Search Regions" does nothing
    // and answers 1; message (10, 11) unites a rectangle with the
    // measurements' bounds and answers 1 also for a null rectangle; an
    // import leaves the evaluation without a new part.
    EXPECT_EQ(control->Command(2040), 1);
    XData* data = Active(Open());
    auto line = std::make_shared<MeaDistanceOverlay>();
    line->SetEdge(0, LPoint(10, 10));
    line->SetEdge(1, LPoint(60, 40));
    OverlayEvent accept(line, OVREVT_ACCEPT, 0);
    ASSERT_EQ(Mea(data)->OverlayEventHandler(&accept), 1);
    LRect rect(50, 20, 100, 30);
    EXPECT_EQ(control->ReceiveMessage(10, 11, reinterpret_cast<XParam>(&rect), data), 1);
    EXPECT_EQ(rect, LRect(10, 10, 100, 40));
    EXPECT_EQ(control->ReceiveMessage(10, 11, 0, data), 1);
    EXPECT_EQ(control->ReceiveMessage(0, 1002, 0, data), 1);
    EXPECT_EQ(control->ReceiveMessage(0, 77, 0, data), 0);
    EXPECT_EQ(control->ReceiveMessage(10, 11, 0, nullptr), 0);

    XData imported(&app, 1, false);
    control->InitData(imported, INITDATA_IMPORTED);
    EXPECT_FALSE(imported.GetDocData(1002));
}

TEST_F(MeaControl, UnitListFollowsThePixelSize)
{
    // What must hold: without a pixel size only "pixel"; with one the
    // seven length units; choosing mm makes every drawn distance show mm.
    XData* plain = Active(Open());
    EXPECT_EQ(General()->GetUnitList()->GetEntryCount(), 1);
    EXPECT_EQ(General()->GetUnitList()->GetEntry(0).StdString(), "pixel");
    // The measurement data's unit (mm by default) cannot be shown there:
    // the box shows what the lengths are given in.
    EXPECT_EQ(Mea(plain)->GetDistanceUnit(), XUNIT_MM);
    EXPECT_EQ(General()->GetUnitList()->GetSelectEntryPos(), 0)
        << "the box is not blank until opened";

    XData* data = Active(Open(240, 160, 0.05));
    SV::ListBox* units = General()->GetUnitList();
    ASSERT_EQ(units->GetEntryCount(), 7);
    EXPECT_EQ(units->GetEntry(4).StdString(), "\xB5m");
    EXPECT_EQ(units->GetEntry(6).StdString(), "\xC5");
    auto line = std::make_shared<MeaDistanceOverlay>();
    line->SetEdge(0, LPoint(10, 10));
    line->SetEdge(1, LPoint(209, 10));
    Mea(data)->SetDistanceUnit(XUNIT_PIXEL);
    OverlayEvent accept(line, OVREVT_ACCEPT, 0);
    ASSERT_EQ(Mea(data)->OverlayEventHandler(&accept), 1);
    EXPECT_EQ(line->GetText(Output(data), line->GetDistance()).StdString(), "200 pixel");
    units->SelectEntryPos(2);
    EXPECT_EQ(General()->UnitSelectHdl(units), 1);
    EXPECT_EQ(Mea(data)->GetDistanceUnit(), XUNIT_MM);
    EXPECT_EQ(line->GetText(Output(data), line->GetDistance()).StdString(), "10 mm");
    (void)plain;
}

TEST_F(MeaControl, EditPanelsFollowTheEditedMeasurement)
{
    // What must hold: an edited angle without its second leg shows "not
    // def."; "Radians" turns the label to "Angle [radian]:"; a distance
    // edited shows its length, "overflow" past what the field holds, and
    // "Distance [pixel]:" with 1 decimal without a pixel size even in mm.
    XData* data = Active(Open());
    Mea(data)->SetDistanceUnit(XUNIT_MM);
    XDocWin* window = data->GetDocWindow(10);
    auto angle = std::make_shared<AngleOverlay>();
    angle->SetEdge(0, LPoint(50, 50));
    angle->SetEdge(1, LPoint(90, 50));
    XOverlayEditor* editor = XOverlayData::Edit(angle, Output(data), Mea(data)->GetOverlayHandler(),
                                                nullptr, OVREDIT_EDGES, window);
    ASSERT_TRUE(editor);
    General()->AttachEditPanels();
    AngleEditPanel* anglePanel = General()->GetAnglePanel();
    EXPECT_TRUE(anglePanel->IsVisible());
    EXPECT_FALSE(General()->GetDistPanel()->IsVisible());
    EXPECT_EQ(anglePanel->GetField()->GetText().StdString(), "not def.");
    EXPECT_EQ(anglePanel->GetLabel()->GetText().StdString(), "Angle [degree]:");
    General()->GetRadians()->Check(true);
    EXPECT_EQ(General()->ButtonHdl(General()->GetRadians()), 1);
    EXPECT_EQ(anglePanel->GetLabel()->GetText().StdString(), "Angle [radian]:");
    EXPECT_EQ(Mea(data)->GetAngleUnit(), XUNIT_RADIAN);
    window->EndOverlayEdit(false);
    EXPECT_FALSE(anglePanel->GetEditor()) << "the ending editor left the panel";

    auto line = std::make_shared<MeaDistanceOverlay>();
    line->SetUnit(XUNIT_MM);
    line->SetEdge(0, LPoint(10, 10));
    line->SetEdge(1, LPoint(19, 10));
    editor = XOverlayData::Edit(line, Output(data), Mea(data)->GetOverlayHandler(), nullptr,
                                OVREDIT_EDGES, window);
    ASSERT_TRUE(editor);
    General()->AttachEditPanels();
    DistEditPanel* distPanel = General()->GetDistPanel();
    EXPECT_TRUE(distPanel->IsVisible());
    EXPECT_FALSE(anglePanel->IsVisible());
    EXPECT_EQ(distPanel->GetLabel()->GetText().StdString(), "Distance [pixel]:");
    EXPECT_EQ(distPanel->GetField()->GetDecimalDigits(), 1);
    EXPECT_EQ(distPanel->GetField()->GetText().StdString(), "10.0");
    distPanel->ShowDistance(3e9);
    EXPECT_EQ(distPanel->GetField()->GetText().StdString(), "overflow");
    distPanel->ShowDistance(2e8);
    EXPECT_NE(distPanel->GetField()->GetText().StdString(), "overflow");
    window->EndOverlayEdit(false);
}

TEST(BothModules, LoadSideBySideWithClassesOfTheirOwn)
{
    // What must hold: both module files load into one process; each
    // factory serves its own control name (in any case) and null for the
    // other's; the two controls are different classes of the same name.
    TestXApp app;
    const std::string bin = TestXApp::BinFolder();
    DynamicLibrary cry((bin + "/vxcry510.so").c_str());
    DynamicLibrary mat((bin + "/vxmat510.so").c_str());
    ASSERT_TRUE(cry.IsValid());
    ASSERT_TRUE(mat.IsValid());
    auto cryMake = reinterpret_cast<XCreateAppExtProc>(cry.GetProcAddress("XCreateAppExt"));
    auto matMake = reinterpret_cast<XCreateAppExtProc>(mat.GetProcAddress("XCreateAppExt"));
    ASSERT_TRUE(cryMake && matMake);
    EXPECT_NE(reinterpret_cast<void*>(cryMake), reinterpret_cast<void*>(matMake));
    // The extension id each name makes, 0 for none.
    struct Case
    {
        XCreateAppExtProc make;
        const char* name;
        short xid;
    } cases[] = {
        {cryMake, "Cry Distance Measurement Control", 160},
        {cryMake, "cry distance measurement control", 160},
        {cryMake, "MatSci Distance Measurement Control", 0},
        {cryMake, "Coord Trafo Ext", 390},
        {cryMake, "coord trafo ext", 390},
        {cryMake, "Crystallo Ext", 392},
        {cryMake, "Distance Measurement", 1003},
        {cryMake, " Distance Measurement", 0},
        {cryMake, "Crystallo Ext ", 0},
        {cryMake, "", 0},
        {cryMake, "Distance Measurement Control", 0},
        {matMake, "matsci distance measurement control", 160},
        {matMake, "Cry Distance Measurement Control", 0},
        {matMake, "Distance Measurement", 0},
        {matMake, "Crystallo Ext", 0},
    };
    XAppExtension* made[2] = {nullptr, nullptr};
    for (const Case& c : cases) {
        XAppExtension* e = c.make(&(c.make == cryMake ? cry : mat), "module", c.name);
        EXPECT_EQ(e ? e->XId() : short(0), c.xid) << c.name;
        if (!e) continue;
        if (e->XId() != 160) {
            delete e;
            continue;
        }
        XAppExtension*& slot = made[c.make == cryMake ? 0 : 1];
        delete slot;
        slot = e;
    }
    ASSERT_TRUE(made[0] && made[1]);
    // Each runs its own module's code: the crystallography control keeps
    // parts 1002 and 160, the measurement control its own id only. (The
    // C++ runtime still calls the two classes one type by their equal
    // names, so no module relies on a cast to tell them apart.)
    made[0]->InitDocDataXIds();
    made[1]->InitDocDataXIds();
    EXPECT_EQ(made[0]->GetUniqueXIds(), (std::vector<short>{1002, 160}));
    EXPECT_EQ(made[1]->GetUniqueXIds(), (std::vector<short>{160}));
    EXPECT_STREQ(typeid(*made[0]).name(), typeid(*made[1]).name());
    delete made[0];
    delete made[1];
}

// The control beside the crystallography extension: its image plate panel
// on the evaluation's plate distance and wavelength.
class PlatePanel : public CryPlateTest
{
protected:
    PlatePanel()
    {
        parent = std::make_unique<SV::Window>(nullptr);
        app.GetXCtlList()->Append(control); // the list owns it from now on
        control->Acquire(parent.get());
    }
    ~PlatePanel() override
    {
        control->ActivateData(nullptr);
        control->Terminate();
        control = nullptr;
    }
    ImagePlateMeasureSection* Plate(XData* data)
    {
        control->ActivateData(data);
        control->GetPanelList().UpdateAll();
        return dynamic_cast<ImagePlateMeasureSection*>(control->GetPanelList().GetPanel(0));
    }
    double Quantity(XData* data, int command)
    {
        RPhysicalQuantity q;
        EXPECT_EQ(app.CmdToAny(command, reinterpret_cast<XParam>(&q), data), 1);
        return q.GetValTimesExp();
    }

    std::unique_ptr<SV::Window> parent;
};

TEST_F(PlatePanel, TheFieldsShowWhatTheAnglesUse)
{
    // "Distance to IP" in mm and "Wavelength" in Angstrom show the
    // evaluation's values, never a start value the angles do not use; a
    // value typed goes to the evaluation in the field's unit.
    XData* data = OpenPlate();
    ImagePlateMeasureSection* plate = Plate(data);
    ASSERT_TRUE(plate);
    NumericCtl* distance = plate->GetPlateDistance();
    NumericCtl* wave = plate->GetWaveLength();
    EXPECT_EQ(distance->GetLength().GetUnit(), XUNIT_MM);
    EXPECT_EQ(wave->GetLength().GetUnit(), XUNIT_ANGSTROM);
    EXPECT_EQ(Quantity(data, 4008), 0.0) << "a new evaluation has no plate distance";
    EXPECT_EQ(distance->GetDoubleValue(), 0.0);
    EXPECT_EQ(wave->GetDoubleValue(), 0.0);

    Crystallo(data)->SetDistance(150.0, XUNIT_MM);
    Crystallo(data)->SetWaveLength(1.5406, XUNIT_ANGSTROM);
    plate = Plate(data);
    EXPECT_DOUBLE_EQ(distance->GetDoubleValue(), 150.0);
    EXPECT_DOUBLE_EQ(wave->GetDoubleValue(), 1.5406);
    EXPECT_NE(distance->GetText().StdString().find("mm"), std::string::npos)
        << distance->GetText().StdString();

    distance->SetText(SV::String("120.5 mm"));
    EXPECT_NEAR(Quantity(data, 4008), 0.1205, 1e-12);
    wave->SetText(SV::String("1.5418"));
    EXPECT_NEAR(Quantity(data, 4009), 1.5418e-10, 1e-20);
    EXPECT_DOUBLE_EQ(Plate(data)->GetPlateDistance()->GetDoubleValue(), 120.5);
}

} // namespace VEXA_UNITY_ID
} // namespace
