// The panel bases of the array controls in a control window: the notices
// reach array panels only, a panel going ends the pick editors of every
// evaluation, the edit panel's OK and Cancel, the selection panel with the
// grid's levels and select-mode bits, the settings page chooser and the
// mobility field.
#include "modules/array-measurement/arr_ctl_panel.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "framework/app/x_tool_box.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/window/click_editor.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "platform/sv/button.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// A control of the module's resources that builds nothing itself: the test
// adds the panels.
class PanelHost : public XControl
{
public:
    PanelHost() : XControl(DynamicLibrary(), "dezev510test", "Panel Host", 0) {}
    void CreateControl() override {}
};

// An array panel that records its notices, with a field of its own that a
// click handler writes into.
class RecordingPanel : public ArrCtlPanelWindow
{
public:
    // The test panel borrows PanelEdit's resource id for its base. The field is made before
    // EndRecord closes the record, so it belongs to the panel like any other control.
    explicit RecordingPanel(XControl& control) : ArrCtlPanelWindow(control, PanelEdit::RID)
    {
        field = Controls().Make<SV::NumericField>(this);
        Controls().EndRecord();
    }
    // Both overrides only record their argument and don't call the base, so the vectors hold the
    // notices in the order they came, null editors included.
    void InitVariant(int variant) override { variants.push_back(variant); }
    void EditorChanged(XEditor* editor) override { editors.push_back(editor); }
    // Counts clicks in the field: each call adds 1, so the value tells how many clicks reached
    // this panel. It goes through the field pointer, so it must not run once the panel is deleted.
    int32_t ClickHdl(XMouse*)
    {
        field->SetValue(field->GetValue() + 1);
        return 1;
    }

    SV::NumericField* field = nullptr;
    std::vector<int> variants;
    std::vector<XEditor*> editors;
};

// An editor of any id that says how it was ended.
class StandInEditor : public XEditor
{
public:
    // The vector is borrowed and must outlive the editor.
    explicit StandInEditor(uint16_t id, std::vector<bool>* ends) : m_id(id), m_ends(ends) {}
    uint16_t Id() const override { return m_id; }
    // Records the keep flag and reports success, but tells no panel that the editor is over. A
    // test has to send EditorChanged(nullptr) itself.
    bool End(bool keep) override
    {
        m_ends->push_back(keep);
        return true;
    }

private:
    uint16_t m_id;
    std::vector<bool>* m_ends;
};

class PanelTest : public ArrayTableTest
{
protected:
    // The base fixture comes first because app and its window are used here. The control is in the
    // list and has acquired the window before a test asks it for GetWindow or GetMenuWindow.
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        host = new PanelHost();
        app.GetXCtlList()->Append(host);
        host->Acquire(app.window);
    }
    // The reverse of SetUp: the control is terminated while the application and window of the base
    // fixture still exist.
    void TearDown() override
    {
        host->Terminate();
        ArrayTableTest::TearDown();
    }
    // A panel the control owns, placed in its window.
    template <class P> P* Add(P* panel)
    {
        host->AppendCtlPanel(panel);
        return panel;
    }
    static bool IsItem(const CtlMenuWindow& menu, const SV::Window* window)
    {
        // Compares addresses, so only the very same window counts, not another one with equal text
        // or id.
        for (const auto& item : menu.GetItems())
            if (item.window == window) return true;
        return false;
    }

    PanelHost* host = nullptr;
};

TEST_F(PanelTest, VariantAndEditorNoticesReachOnlyTheArrayPanels)
{
    ArrCtlPanelList list(true);
    // The plain panel sits between the two array panels, so a notice loop that stopped at the
    // first panel of another type would miss the second.
    auto* first = new RecordingPanel(*host);
    auto* plain = new CtlPanelWindow(host->GetWindow());
    auto* second = new RecordingPanel(*host);
    // The braced list needs one element type. Without the casts it would mix RecordingPanel and
    // CtlPanelWindow pointers and not compile.
    for (CtlPanelWindow* p :
         {static_cast<CtlPanelWindow*>(first), plain, static_cast<CtlPanelWindow*>(second)})
        list.AddPanel(p);
    InitPanelVariant(list, ARR_PANEL_SLIDE);
    std::vector<bool> ends;
    StandInEditor editor(GRID_EDITOR_SPOTTING, &ends);
    // A null editor is a notice of its own and must be passed on, not skipped: the expected record
    // is the editor, then null.
    NotifyPanelEditor(list, &editor);
    NotifyPanelEditor(list, nullptr);
    for (RecordingPanel* p : {first, second}) {
        EXPECT_EQ(p->variants, std::vector<int>{ARR_PANEL_SLIDE});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(p->editors, (std::vector<XEditor*>{&editor, nullptr}));
    }
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(PanelTest, APanelGoingEndsThePickEditorsInTheWindowsOfEveryEvaluation)
{
    // Four evaluations with their image windows; the first is active. Pick
    // editors 4004 and 4010 run in the first two, editors 4018 and 4003,
    // which no panel starts, in the others.
    const uint16_t ids[] = {4004, 4010, 4018, 4003};
    std::vector<XData*> evaluations;
    std::vector<XDocWin*> windows;
    for (size_t i = 0; i < 4; ++i) {
        evaluations.push_back(NewData(std::vector<uint16_t>(size_t(W) * H, 100)));
        windows.push_back(ShowImage(evaluations.back()));
    }
    // Activation follows the loop, so the first evaluation is the active one whichever window was
    // shown last.
    app.ActivateData(evaluations[0]);
    // Not handed to Add, because the test deletes this panel itself.
    auto* panel = new RecordingPanel(*host);
    for (size_t i = 0; i < 4; ++i) {
        auto* editor = new ClickEditor(ids[i]);
        // All four editors get a link to the same panel. The two that survive its deletion must
        // therefore not be clicked afterwards, and they are ended at the close of the test.
        ASSERT_TRUE(editor->Start(windows[i], LINK(panel, RecordingPanel, ClickHdl)));
    }
    // A click in the second evaluation's window reaches the panel's field.
    SV::TestSupport::MouseDown(*windows[1], SV::T_POINT<short>(20, 20), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*windows[1], SV::T_POINT<short>(20, 20), SV::MOUSE_LEFT);
    SV::TestSupport::ProcessEvents();
    // One press and release must give exactly one call, 0 + 1 = 1. This proves the link worked
    // before the deletion, so the later click is a meaningful check.
    ASSERT_EQ(panel->field->GetValue(), 1);

    delete panel;
    EXPECT_EQ(windows[0]->GetXEditor(), nullptr) << "the active evaluation's pick editor";
    EXPECT_EQ(windows[1]->GetXEditor(), nullptr) << "another evaluation's pick editor";
    ASSERT_NE(windows[2]->GetXEditor(), nullptr) << "4018 is no pick editor";
    EXPECT_EQ(windows[2]->GetXEditor()->Id(), 4018);
    ASSERT_NE(windows[3]->GetXEditor(), nullptr) << "4003 is no pick editor";
    // A click in the second window no longer reaches the panel that went
    // (under ASan a write into the gone field would stop the test).
    SV::TestSupport::MouseDown(*windows[1], SV::T_POINT<short>(20, 20), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*windows[1], SV::T_POINT<short>(20, 20), SV::MOUSE_LEFT);
    SV::TestSupport::ProcessEvents();
    windows[2]->GetXEditor()->End(false);
    windows[3]->GetXEditor()->End(false);
}

TEST_F(PanelTest, TheEditPanelsButtonsEndItsEditorKeepingOrDroppingTheChanges)
{
    auto* panel = Add(new PanelEdit(*host));
    const CtlMenuWindow& menu = *host->GetMenuWindow();
    EXPECT_TRUE(IsItem(menu, panel->GetOKButton())) << "the buttons are items of the window";
    EXPECT_TRUE(IsItem(menu, panel->GetCancelButton()));

    std::vector<bool> ends;
    panel->GetOKButton()->Click();
    panel->GetCancelButton()->Click();
    EXPECT_TRUE(ends.empty()) << "without an editor nothing happens";
    panel->EditorChanged(nullptr);
    EXPECT_FALSE(panel->IsEnabled());

    // OK must end the editor with keep true, Cancel with keep false.
    const struct
    {
        bool ok;
        bool kept;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        ends.clear();
        StandInEditor editor(GRID_EDITOR_LATTICE, &ends);
        panel->EditorChanged(&editor);
        EXPECT_TRUE(panel->IsEnabled());
        EXPECT_EQ(panel->GetEditor(), &editor);
        (c.ok ? panel->GetOKButton() : panel->GetCancelButton())->Click();
        // The braces build a vector of one element, also for false, so the check demands exactly
        // one End call for each click.
        EXPECT_EQ(ends, std::vector<bool>{c.kept}) << (c.ok ? "OK" : "Cancel");
        // The editor lives on the stack of this pass. The panel has to let go of it before the
        // scope closes, or it would keep a dangling pointer.
        panel->EditorChanged(nullptr);
    }
    panel->RemoveItems(host->GetMenuWindow());
    EXPECT_FALSE(IsItem(menu, panel->GetOKButton()));
}

TEST_F(PanelTest, TheSelectionPanelFollowsTheGridsLevelsAndSetsItsSelectMode)
{
    auto* panel = Add(new PanelGridSelection(*host));
    XToolBox& tools = *panel->GetTools();
    EXPECT_EQ(tools.GetItemCount(), 5) << "four items and a separator";
    EXPECT_TRUE(IsItem(*host->GetMenuWindow(), &tools));

    // Without an evaluation: the levels released and disabled.
    panel->ActivateData(nullptr);
    for (uint16_t id : {1260, 1261, 1262}) {
        EXPECT_FALSE(tools.IsItemEnabled(id)) << id;
        EXPECT_FALSE(tools.IsItemChecked(id)) << id;
    }
    EXPECT_FALSE(tools.ClickItem(1260)) << "nothing to click without an evaluation";

    // A grid of fields and spots, edited at the spot level.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    // Starts from a mouse mode other than the one the items set, so the later switch to
    // ARRAY_MOUSE_SELECT is a real change.
    app.ChangeMouse(1902);
    panel->ActivateData(data);
    EXPECT_FALSE(tools.IsItemChecked(1901));
    for (short level = 1; level <= 3; ++level) {
        // Levels 1, 2 and 3 map to items 1260, 1261 and 1262. Enabling follows the levels the grid
        // has, while the check mark sits on the edited level alone, here 3.
        const uint16_t id = uint16_t(1259 + level);
        EXPECT_EQ(tools.IsItemEnabled(id), table.HasLevel(level)) << id;
        EXPECT_EQ(tools.IsItemChecked(id), level == 3) << id;
    }
    // One click does two things: it sets the edit level and switches the mouse to selecting.
    // Neither leaves an undo step, and the check marks are read after UpdatePanel.
    ASSERT_TRUE(tools.ClickItem(1260));
    EXPECT_EQ(table.GetEditLevel(), 1) << "Select Fields";
    EXPECT_EQ(app.GetMouseMode(), ARRAY_MOUSE_SELECT);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);
    panel->UpdatePanel();
    EXPECT_TRUE(tools.IsItemChecked(1260));
    EXPECT_TRUE(tools.IsItemChecked(1901));
    app.ChangeMouse(1902);
    ASSERT_TRUE(tools.ClickItem(1901));
    EXPECT_EQ(app.GetMouseMode(), ARRAY_MOUSE_SELECT) << "Mark";

    // The two switches are the grid's select-mode bits, without undo.
    const struct
    {
        SV::CheckBox* box;
        uint16_t bit;
    } boxes[] = {{panel->GetRepetitionsBox(), 2}, {panel->GetHideBox(), 4}};
    for (const auto& b : boxes) {
        // Check sets the state and Click runs the handler, which carries that state into the
        // grid's bit. Both directions are tried for each box.
        b.box->Check(true);
        b.box->Click();
        EXPECT_TRUE(table.GetArrayData().HasSelectMode(b.bit)) << b.bit;
        b.box->Check(false);
        b.box->Click();
        EXPECT_FALSE(table.GetArrayData().HasSelectMode(b.bit)) << b.bit;
    }
    // The opposite direction: 6 is 2 + 4, so one call sets both bits in the grid, and UpdatePanel
    // has to bring them into the boxes.
    table.GetArrayData().SetSelectMode(6, true);
    panel->UpdatePanel();
    EXPECT_TRUE(panel->GetRepetitionsBox()->IsChecked());
    EXPECT_TRUE(panel->GetHideBox()->IsChecked());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);

    // A frame without blocks and spots: only the field level is offered.
    XData* frameOnly = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    std::unique_ptr<GridData> frame =
        gridtest::Frame<GridData>(gridtest::Fields(1, 2), gridtest::LRect(10, 10, 90, 90));
    Table(frameOnly).GetArrayData() = *frame;
    panel->ActivateData(frameOnly);
    EXPECT_EQ(tools.IsItemEnabled(1260), Table(frameOnly).HasLevel(1));
    EXPECT_FALSE(tools.IsItemEnabled(1261)) << "no blocks";
    EXPECT_FALSE(tools.IsItemEnabled(1262)) << "no spots";
    // The grid before had both bits set, so an unchecked box shows that activation reads the new
    // grid's bits and keeps nothing of the old state.
    EXPECT_FALSE(panel->GetRepetitionsBox()->IsChecked());
    // Hands the source grid to the fixture's list, so it outlives this test body.
    grids.push_back(std::move(frame));
}

TEST_F(PanelTest, TheSettingsListChoosesAPageThroughItsHandler)
{
    struct Chooser : SV::LinkHdl
    {
        int32_t Hdl(SV::ListBox* list)
        {
            pages.push_back(list->GetSelectEntryPos());
            return 1;
        }
        std::vector<uint16_t> pages;
    } chooser;
    auto* panel = Add(new PanelParameter(*host, LINK(&chooser, Chooser, Hdl)));
    SV::ListBox& list = *panel->GetList();
    ASSERT_EQ(list.GetEntryCount(), 5);
    const char* pages[] = {"Alignment", "Background", "Rating", "Normalisation",
                           "Ratio Comparison"};
    for (uint16_t i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetEntry(i).StdString(), pages[i]);
    EXPECT_EQ(list.GetSelectEntryPos(), 0) << "the first page at construction";
    EXPECT_TRUE(chooser.pages.empty()) << "the creator shows its first page itself";
    // Pages count from 1 and list entries from 0. Page 4 selects entry 3 and calls the handler
    // once; 0 and 6 lie outside 1 to 5 and change neither the selection nor the record.
    panel->SelectPage(4);
    panel->SelectPage(0);
    panel->SelectPage(6);
    EXPECT_EQ(chooser.pages, std::vector<uint16_t>{3}) << "page 4 is list entry 3";
    EXPECT_EQ(list.GetSelectEntryPos(), 3);
}

TEST(MobilityField, ZeroReadsUnrestrictedAndOtherValuesShowInTheFieldsFormat)
{
    // This test has no fixture, so it must make sure of an application before it creates a window.
    SV::TestSupport::EnsureApplication();
    SV::Window parent(nullptr, 0);
    MobilityCtl field(&parent);
    EXPECT_EQ(field.GetText().StdString(), " unrestricted ") << "a new field holds 0";
    // The value is an integer scaled by the digits: 25 with one digit reads 2.5, 1000 with two
    // reads 10.00. Zero gives the word whatever the digits. One field serves all rows, so each
    // also checks that nothing of the row before remains.
    const struct
    {
        uint16_t digits;
        int32_t value;
        const char* text;
    } cases[] = {
        {0, 0, " unrestricted "}, {0, 5, "5"},        {1, 25, "2.5"},
        {1, 0, " unrestricted "}, {2, 1000, "10.00"},
    };
    for (const auto& c : cases) {
        field.SetDecimalDigits(c.digits);
        field.SetValue(c.value);
        EXPECT_EQ(field.GetText().StdString(), c.text) << c.value;
        EXPECT_EQ(field.GetValue(), c.value) << "the text reads back as the value";
        // Reformatting must leave the text alone, also when it is the word and not a number.
        field.Reformat();
        EXPECT_EQ(field.GetText().StdString(), c.text) << "reformatted " << c.value;
    }
    // Back to no decimals, so that a step of one unit reads 1. Stepping down to 0 must bring the
    // word back.
    field.SetDecimalDigits(0);
    field.SetValue(0);
    field.Up();
    EXPECT_EQ(field.GetText().StdString(), "1") << "a step up from unrestricted";
    field.Down();
    EXPECT_EQ(field.GetText().StdString(), " unrestricted ");
}

} // namespace VEXA_UNITY_ID
} // namespace
