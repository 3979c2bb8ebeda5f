// Defining a grid as the user does it over a membrane of 50 um pixels: the
// edit panels take the control's column while an editor runs, "Define
// Blocks" waits for a selected field, spacings and the diameter are shown
// and typed in micrometres, the easy control offers its two items. With
// VEXA_DEFINITION_TRIAL set to a folder the control and image windows are
// grabbed there at each step.
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/grid_definition_panels.h"
#include "modules/array-measurement/spot_patterns.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/display/grid_editors.h"
#include "base/x_unit.h"
#include "framework/app/x_tool_box.h"
#include "gui/numeric_ctl.h"
#include "gui/x_mouse.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

class DefinitionTrial : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            kept.push_back(GetArrDefPanelMaker(ArrDefPanel(i)));
        const char* out = std::getenv("VEXA_DEFINITION_TRIAL");
        shots = out && *out ? std::string(out) : std::string(m_dir.Path());
    }
    void TearDown() override
    {
        if (control) control->Terminate();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }
    // The evaluation has a grid over its spots unless blank (an image
    // without a grid, as a new one starts).
    void Start(const char* name, bool blank = false)
    {
        control = new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", name);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        data = blank ? NewData(std::vector<uint16_t>(size_t(W) * H, 100)) : SpotData();
        // 50 um pixels, as the TIFF resolution tag of such a scan gives them.
        ImageOf(data)->SetViewResolution(ResUnit(XUNIT_UM, 0.05, 0.05));
        window = ShowImage(data);
        app.ActivateData(data);
        control->ActivateData(data);
    }
    XToolBox* Tools() const { return control->GetDefinitionPanel()->GetTools(); }
    template <class P> P* Edit() const
    {
        for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
            if (auto* p = dynamic_cast<P*>(control->GetEditPanels().GetPanel(i))) return p;
        return nullptr;
    }
    void Shot(const std::string& name)
    {
        SV::TestSupport::ProcessEvents();
        if (SV::Window* w = control->GetWindow()) {
            EXPECT_TRUE(
                SV::TestSupport::GrabToPng(*w, (shots + "/" + name + "-control.png").c_str()));
        }
    }
    static void Enter(NumericField2* field, const char* text)
    {
        field->SetText(S(text));
        field->Modify();
    }
    // The text typed into the field as a user does, then the key that
    // leaves it (Tab), both through the window system.
    void TypeAndLeave(NumericField2* field, const char* text, uint16_t key = SV::KEY_TAB)
    {
        app.window->ToTop();
        ASSERT_TRUE(
            SV::TestSupport::ProcessEventsUntil([&] { return app.window->IsActive(); }, 3000));
        field->GrabFocus();
        ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return field->HasFocus(); }, 3000));
        field->SetSelection(SV::Selection(0, 32767));
        ASSERT_TRUE(SV::TestSupport::TypeText(text));
        ASSERT_TRUE(SV::TestSupport::TypeKey(key));
        SV::TestSupport::ProcessEvents();
    }
    const GridEntryEditor* Editor() const
    {
        return dynamic_cast<const GridEntryEditor*>(window->GetXEditor());
    }

    std::vector<ArrDefPanelMaker> kept;
    std::string shots;
    ArrayDefinitionControl* control = nullptr;
    XData* data = nullptr;
    XDocWin* window = nullptr;
};

TEST_F(DefinitionTrial, FieldsBlocksAndSpotsAreDefinedInMicrometres)
{
    Start(ArrayDefinitionControl::NAME);
    if (SV::Window* w = control->GetWindow()) w->Show();
    const std::string um = XUnit::GetUnitString(XUNIT_UM).StdString();
    Shot("1-start");
    EXPECT_TRUE(control->GetDefinitionPanel()->IsVisible());
    EXPECT_FALSE(Tools()->IsItemEnabled(PanelDefinition::TOOL_BLOCKS)) << "no field selected";

    // "Define Fields": the frame editor runs, its panel takes the column.
    ASSERT_TRUE(Tools()->ClickItem(PanelDefinition::TOOL_FIELDS));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Id(), GRID_EDITOR_FRAME);
    PanelEditFields* fields = Edit<PanelEditFields>();
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(fields->IsVisible());
    // The edit panel takes the column below the definition panel: every
    // other main panel is hidden.
    EXPECT_TRUE(control->GetDefinitionPanel()->IsVisible());
    for (int i = 0; i < control->GetMainPanels().GetCount(); ++i) {
        CtlPanelWindow* panel = control->GetMainPanels().GetPanel(i);
        if (panel && panel != control->GetDefinitionPanel()) {
            EXPECT_FALSE(panel->IsVisible()) << "main panel " << i;
        }
    }
    SubPanelFields* sub = fields->GetSubPanel();
    EXPECT_EQ(sub->GetXUnitText()->GetText().StdString(), um);
    // Each field stands beside its caption (they were missing on screen).
    std::vector<std::string> captions;
    for (uint16_t i = 0; i < sub->GetChildCount(); ++i)
        if (auto* text = dynamic_cast<SV::FixedText*>(sub->GetChild(i)))
            if (text->IsVisible()) captions.push_back(text->GetText().StdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Rows", "Columns", "X Spacing", um, "Y Spacing",
                                                  um}));
    // The spacing typed in micrometres reaches the frame in pixels, and
    // reads back in micrometres to the unit's decimals.
    Enter(sub->GetXSpacingField(), "500");
    const auto* frame = static_cast<const FieldMatrixInfo*>(
        const_cast<GridEntryEditor*>(Editor())->GetData());
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(frame->GetColSpacing(), 10.0, 1e-9) << "500 um of 50 um pixels";
    EXPECT_EQ(sub->GetXSpacingField()->GetText().StdString(), "500") << "no decimals for um";
    Enter(sub->GetColsField(), "2");
    Enter(sub->GetRowsField(), "1");
    Shot("2-fields");
    fields->GetOKButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_TRUE(control->GetMainPanels().GetPanel(1)->IsVisible()) << "back when it ends";

    // "Define Blocks" once a field is selected.
    Table(data).ChangeEditLevel(1);
    Table(data).GetArrayData().UnselectAll();
    control->UpdatePanels();
    EXPECT_FALSE(Tools()->IsItemEnabled(PanelDefinition::TOOL_BLOCKS));
    Table(data).GetArrayData().SelectAll();
    control->UpdatePanels();
    EXPECT_TRUE(Tools()->IsItemEnabled(PanelDefinition::TOOL_BLOCKS));

    // "Define Spots": the diameter in micrometres (13 pixels: 650 um).
    ASSERT_TRUE(Tools()->ClickItem(PanelDefinition::TOOL_SPOTS));
    PanelEditSpotting* spots = Edit<PanelEditSpotting>();
    ASSERT_NE(spots, nullptr);
    EXPECT_TRUE(spots->IsVisible());
    EXPECT_EQ(spots->GetSubPanel()->GetDiameterField()->GetText().StdString(), "650");
    Enter(spots->GetSubPanel()->GetRowsField(), "4");
    Enter(spots->GetSubPanel()->GetDiameterField(), "450");
    const auto* spotting = static_cast<const SpottingMatrixInfo*>(
        const_cast<GridEntryEditor*>(Editor())->GetData());
    ASSERT_NE(spotting, nullptr);
    EXPECT_EQ(spotting->GetRows(), 4);
    EXPECT_EQ(spotting->GetSpotDiameter(), 9) << "450 um";
    Shot("3-spots");

    // The spotting pattern editor over this matrix, a few cells drawn.
    bool drawn = false;
    answers.OnDialog([&](SV::ModalDialog& d) {
        if (auto* edit = dynamic_cast<DlgEditSpottingPattern*>(&d)) {
            edit->GetNameField().SetText(S("Trial"));
            const short modes[] = {1, 2, 4, 3, 5, 6};
            for (short i = 0; i < 6; ++i) {
                edit->ChooseMode(modes[i]);
                edit->ApplyToCell(short(i / 4), short(i % 4), true);
            }
            edit->ApplyToCell(1, 1, true);
            edit->GetView().Invalidate();
            SV::TestSupport::ProcessEvents();
            drawn = SV::TestSupport::GrabToPng(d, (shots + "/5-pattern.png").c_str());
            d.PressButton(SV::RSC_CANCELBUTTON, 1);
            return;
        }
        d.PressButton(SV::RSC_PUSHBUTTON, 1);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(SelectSpottingPatternCommand(*data).Do());
    EXPECT_TRUE(drawn);
    spots->GetOKButton()->Click();
}

TEST_F(DefinitionTrial, TheEasyControlOffersItsTwoItems)
{
    Start(ArrayDefinitionControl::NAME_EASY);
    std::vector<uint16_t> items;
    for (uint16_t i = 0; i < Tools()->GetItemCount(); ++i)
        if (const uint16_t id = Tools()->GetItemId(i)) items.push_back(id);
    EXPECT_EQ(items, (std::vector<uint16_t>{1251, 1255}));
    EXPECT_EQ(Tools()->GetItemText(1251).StdString(), "Spot Diamter");
    Shot("4-easy");
}

// A value typed into an edit panel's field reaches the running editor when
// the user leaves the field with Tab, as it does with Return, and the focus
// moves on to the next field (Tab once went nowhere: the typed rows stayed
// in the field until Return).
TEST_F(DefinitionTrial, TabLeavesAnEditPanelsFieldAndHandsItsValueToTheEditor)
{
    Start(ArrayDefinitionControl::NAME);
    if (SV::Window* w = control->GetWindow()) w->Show();
    ASSERT_TRUE(Tools()->ClickItem(PanelDefinition::TOOL_FIELDS));
    SubPanelFields* fields = Edit<PanelEditFields>()->GetSubPanel();
    const auto frame = [&] {
        return static_cast<const FieldMatrixInfo*>(
            const_cast<GridEntryEditor*>(Editor())->GetData());
    };
    TypeAndLeave(fields->GetRowsField(), "2");
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->GetRows(), 2) << "the rows reached the frame editor";
    EXPECT_TRUE(fields->GetColsField()->HasFocus()) << "Tab went on to Columns";
    TypeAndLeave(fields->GetColsField(), "3");
    EXPECT_EQ(frame()->GetCols(), 3);
    EXPECT_TRUE(fields->GetXSpacingField()->HasFocus());
    // Shift+Tab goes back and hands over as well.
    TypeAndLeave(fields->GetXSpacingField(), "500", uint16_t(SV::KEY_TAB | SV::KEY_SHIFT));
    EXPECT_NEAR(frame()->GetColSpacing(), 10.0, 1e-9) << "500 um of 50 um pixels";
    EXPECT_TRUE(fields->GetColsField()->HasFocus());
    Edit<PanelEditFields>()->GetOKButton()->Click();

    Table(data).ChangeEditLevel(1);
    Table(data).GetArrayData().SelectAll();
    control->UpdatePanels();
    ASSERT_TRUE(Tools()->ClickItem(PanelDefinition::TOOL_SPOTS));
    SubPanelSpotting* spots = Edit<PanelEditSpotting>()->GetSubPanel();
    const auto spotting = [&] {
        return static_cast<const SpottingMatrixInfo*>(
            const_cast<GridEntryEditor*>(Editor())->GetData());
    };
    TypeAndLeave(spots->GetRowsField(), "4");
    ASSERT_NE(spotting(), nullptr);
    EXPECT_EQ(spotting()->GetRows(), 4) << "the rows reached the spotting editor";
    EXPECT_TRUE(spots->GetColsField()->HasFocus());
    TypeAndLeave(spots->GetDiameterField(), "450");
    EXPECT_EQ(spotting()->GetSpotDiameter(), 9) << "450 um";
    Edit<PanelEditSpotting>()->GetOKButton()->Click();
}

// While a new frame is drawn the status line says where its corners go
// for the drag that is due (once it only said how the editing ends), and
// after the second drag what the drags of the finished frame move.
TEST_F(DefinitionTrial, TheStatusLineSaysWhereTheFramesCornersGoWhileItIsDrawn)
{
    Start(ArrayDefinitionControl::NAME, true);
    SV::StatusBar* bar = app.GetStatusBar();
    ASSERT_NE(bar, nullptr);
    const auto status = [&] { return bar->GetText().StdString(); };
    const auto says = [&](const char* what) { return status().find(what) != std::string::npos; };
    const char* ending = "Return or a double click ends the editing, Escape cancels it.";
    ASSERT_TRUE(Tools()->ClickItem(PanelDefinition::TOOL_FIELDS));
    ASSERT_NE(Editor(), nullptr);
    ASSERT_EQ(Editor()->Id(), GRID_EDITOR_FRAME);
    const std::string first = Editor()->GetHint().StdString();
    EXPECT_NE(first.find("from the top-left to the bottom-left corner"), std::string::npos)
        << first;
    EXPECT_NE(first.find("outer cell boundary, half a spacing outside the centres of the "
                         "outermost spots"),
              std::string::npos)
        << first;

    // A drag as the user gives it; the status line is read as the button
    // goes down, and after it is let go. (Here the pointer the press puts
    // on the dragged corner passes the main window's tools, whose help
    // then shows: so the press is read before the events that follow.)
    std::string pressed;
    // Until the window has handed on a press it held back.
    const auto settle = [] {
        SV::TestSupport::ProcessEventsUntil([] { return XMouse::GetDelayState() % 2 == 0; }, 2000);
        SV::TestSupport::ProcessEvents();
    };
    const auto drag = [&](SV::T_POINT<short> from, SV::T_POINT<short> to) {
        SV::TestSupport::MouseMove(*window, from, 0);
        SV::TestSupport::MouseDown(*window, from, SV::MOUSE_LEFT);
        pressed = status();
        // The pointer the press puts on the dragged corner arrives first.
        SV::TestSupport::ProcessEvents();
        for (int i = 1; i <= 10; ++i)
            SV::TestSupport::MouseMove(
                *window,
                SV::T_POINT<short>(short(from.X() + (to.X() - from.X()) * i / 10),
                                   short(from.Y() + (to.Y() - from.Y()) * i / 10)),
                SV::MOUSE_LEFT);
        settle();
        SV::TestSupport::MouseUp(*window, to, SV::MOUSE_LEFT);
        settle();
    };
    // The left side, top-left to bottom-left.
    drag(SV::T_POINT<short>(20, 20), SV::T_POINT<short>(20, 100));
    EXPECT_EQ(pressed, first) << "the first press";
    EXPECT_NE(pressed.find(ending), std::string::npos) << pressed;
    ASSERT_EQ(Editor(), window->GetXEditor());
    EXPECT_TRUE(says("to the bottom-right corner of the frame")) << status();
    EXPECT_FALSE(says("from the top-left")) << status();
    EXPECT_TRUE(says(ending)) << status();

    // The bottom-right corner: the frame is complete, its drags move it.
    drag(SV::T_POINT<short>(20, 100), SV::T_POINT<short>(140, 100));
    EXPECT_NE(pressed.find("to the bottom-right corner of the frame"), std::string::npos)
        << pressed;
    ASSERT_NE(Editor(), nullptr);
    const auto* frame = dynamic_cast<const GridFrameEditor*>(Editor());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetEdge(0), (SV::T_POINT<int32_t>(20, 20)));
    EXPECT_EQ(frame->GetEdge(1), (SV::T_POINT<int32_t>(20, 100)));
    EXPECT_EQ(frame->GetEdge(2), (SV::T_POINT<int32_t>(140, 100)));
    EXPECT_TRUE(says("Drag inside the frame to move the whole grid")) << status();
    EXPECT_FALSE(says("bottom-right corner")) << status();
    Edit<PanelEditFields>()->GetOKButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
