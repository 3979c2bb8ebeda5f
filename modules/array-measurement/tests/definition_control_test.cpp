// The array definition control in a control window: its panels in the
// filter and slide studies (the hosted ones where a maker is registered),
// the settings page that survives the window, the edit panels swapped in
// for each grid editor, the editors' events and the framework's and the
// array data's messages, the mouse modes and the overlay clients, and the
// module file offering it under both names.
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/bkg_definition_panel.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/grid_definition_panels.h"
#include "modules/array-measurement/norm_definition_panel.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "framework/app/x_tool_box.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/click_editor.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "overlay/core/img_overlay_manager.h"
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

// A page of another part of the module: records what it is told.
class HostedPage : public ArrCtlPanelWindow
{
public:
    // The base class gets the control and a resource id, while the place is only stored, so a test
    // can tell which maker built the page it finds at a given position.
    explicit HostedPage(XControl& control, ArrDefPanel place)
        : ArrCtlPanelWindow(control, PanelParameter::RID), place(place)
    {
        // No control is read from the resource here, so the record is closed straight away.
        Controls().EndRecord();
    }
    // Each call is appended rather than overwriting the last one. Comparing the list with a
    // one-element vector therefore checks the variant and also that it was told exactly once.
    void InitVariant(int variant) override { variants.push_back(variant); }
    // A null pointer is recorded like any other, since it is how a page hears that no editor runs.
    void EditorChanged(XEditor* editor) override { editors.push_back(editor); }
    void RefreshFromEditor() override { ++refreshes; }
    void UpdatePanel() override { ++updates; }

    ArrDefPanel place;
    std::vector<int> variants;
    std::vector<XEditor*> editors;
    int refreshes = 0;
    int updates = 0;
};

// A maker is handed nothing but the control, so the place has to be a template argument: each
// instantiation is a separate function that can be registered for its own place.
template <ArrDefPanel place> ArrCtlPanelWindow* MakeHosted(ArrayDefinitionControl& control)
{
    return new HostedPage(control, place);
}

// Has to run before the control acquires its window, because that is when the makers are asked for
// panels. The list covers both studies; the control takes from it only what the current study
// shows.
void RegisterAll()
{
    RegisterArrDefPanel(ArrDefPanel::EDIT_TEMPLATE, &MakeHosted<ArrDefPanel::EDIT_TEMPLATE>);
    RegisterArrDefPanel(ArrDefPanel::BACKGROUND, &MakeHosted<ArrDefPanel::BACKGROUND>);
    RegisterArrDefPanel(ArrDefPanel::NORMALISATION, &MakeHosted<ArrDefPanel::NORMALISATION>);
    RegisterArrDefPanel(ArrDefPanel::SLIDE_ALIGNMENT, &MakeHosted<ArrDefPanel::SLIDE_ALIGNMENT>);
    RegisterArrDefPanel(ArrDefPanel::SLIDE_RATING, &MakeHosted<ArrDefPanel::SLIDE_RATING>);
    RegisterArrDefPanel(ArrDefPanel::SLIDE_RATIO, &MakeHosted<ArrDefPanel::SLIDE_RATIO>);
}

// An editor of any id that records how it ends.
class StandInEditor : public XEditor
{
public:
    // Carries nothing but an id. It is not started in a window; the tests pass its address
    // straight to the control, which picks its panels by Id().
    explicit StandInEditor(uint16_t id) : m_id(id) {}
    uint16_t Id() const override { return m_id; }

private:
    uint16_t m_id;
};

// Starts each test with no hosted panel registered, so that panel counts and positions depend only
// on what the test registers itself. The helpers look panels up by type and give null where the
// type or the place does not fit.
class DefinitionControlTest : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        // The makers of the other parts, as registered in the module, are
        // kept and put back afterwards.
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            kept.push_back(GetArrDefPanelMaker(ArrDefPanel(i)));
        // A null maker means that nobody offers a panel for that place.
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), nullptr);
    }
    // The control's window goes first, while the application of the base fixture still exists;
    // then the makers are put back for other tests in the same process, and the base cleans up
    // last.
    void TearDown() override
    {
        // Null when the test ended before it called Make().
        if (control) control->Terminate();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }
    // Creates the control, enters it in the application's list and opens it in the test window.
    // The study and the makers must be set up before the call. Only the newest control is
    // remembered for TearDown, so a test that calls this twice terminates the first control
    // itself.
    ArrayDefinitionControl* Make(const char* name = ArrayDefinitionControl::NAME)
    {
        control = new ArrayDefinitionControl(DynamicLibrary(), "dezev510test", name);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        return control;
    }
    // Null for a panel of another type, so one check against null covers both the position and the
    // kind of panel in the main column.
    template <class P> P* Main(int i) const
    {
        return dynamic_cast<P*>(control->GetMainPanels().GetPanel(i));
    }
    // Takes the position among the slide study's pages, not the index in the main column. Null if
    // the place is empty or holds one of the module's real panels.
    HostedPage* Page(int position) const
    {
        return dynamic_cast<HostedPage*>(control->GetPage(position));
    }
    // Positions of the pages now showing, in ascending order. A place without a maker has a null
    // page and has to be skipped before its visibility is asked for.
    std::vector<int> VisiblePages() const
    {
        std::vector<int> shown;
        for (int i = 0; i < ArrayDefinitionControl::PAGE_COUNT; ++i)
            if (control->GetPage(i) && control->GetPage(i)->IsVisible()) shown.push_back(i);
        return shown;
    }
    // Searched by type, because the index is not fixed: a registered template edit panel takes
    // index 0 and moves this one down.
    PanelEditFields* FieldsEdit() const
    {
        for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
            if (auto* p = dynamic_cast<PanelEditFields*>(control->GetEditPanels().GetPanel(i)))
                return p;
        return nullptr;
    }
    PanelEditSpotting* SpottingEdit() const
    {
        for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
            if (auto* p = dynamic_cast<PanelEditSpotting*>(control->GetEditPanels().GetPanel(i)))
                return p;
        return nullptr;
    }

    // Indexed by the ArrDefPanel value: SetUp appends one entry for each value in order, null
    // included.
    std::vector<ArrDefPanelMaker> kept;
    ArrayDefinitionControl* control = nullptr;
};

// Builds the control twice in the filter study, first with no makers and then with all six
// registered, and compares which panels exist and in what order.
TEST_F(DefinitionControlTest, TheFilterColumnHoldsThePanelsThatExistInTheirOrder)
{
    // Without hosted panels: definition and selection, and the two grid
    // edit panels.
    Make();
    ASSERT_EQ(control->GetMainPanels().GetCount(), 2);
    EXPECT_NE(Main<PanelDefinition>(0), nullptr);
    EXPECT_NE(Main<PanelGridSelection>(1), nullptr);
    EXPECT_EQ(control->GetPanelList().GetCount(), 2) << "the framework's list holds them too";
    ASSERT_EQ(control->GetEditPanels().GetCount(), 2);
    EXPECT_NE(FieldsEdit(), nullptr);
    EXPECT_NE(SpottingEdit(), nullptr);
    EXPECT_FALSE(FieldsEdit()->IsVisible()) << "edit panels wait for their editor";
    EXPECT_EQ(control->GetSettingsList(), nullptr) << "no settings list in a filter study";
    EXPECT_EQ(Main<PanelDefinition>(0)->GetTools()->GetItemCount(), 6);
    // Closes the first control before Make() replaces the pointer; TearDown would no longer reach
    // it.
    control->Terminate();

    // With them: background and normalisation below, told the filter variant.
    RegisterAll();
    Make();
    // Six makers are registered but only background and normalisation join the two fixed panels
    // here. The template panel goes to the edit panels, and the three slide pages are not used in
    // this study.
    ASSERT_EQ(control->GetMainPanels().GetCount(), 4);
    auto* bkg = Main<HostedPage>(2);
    auto* norm = Main<HostedPage>(3);
    ASSERT_TRUE(bkg && norm);
    EXPECT_EQ(bkg->place, ArrDefPanel::BACKGROUND);
    EXPECT_EQ(norm->place, ArrDefPanel::NORMALISATION);
    EXPECT_EQ(bkg->variants, std::vector<int>{ARR_PANEL_FILTER});
    EXPECT_EQ(norm->variants, std::vector<int>{ARR_PANEL_FILTER});
    ASSERT_EQ(control->GetEditPanels().GetCount(), 3);
    EXPECT_NE(dynamic_cast<HostedPage*>(control->GetEditPanels().GetPanel(0)), nullptr)
        << "the template edit panel first";
    // Stacked top to bottom with a separator between each two.
    for (int i = 1; i < 4; ++i) {
        const CtlPanelWindow* above = control->GetMainPanels().GetPanel(i - 1);
        const CtlPanelWindow* panel = control->GetMainPanels().GetPanel(i);
        // The separator takes 2 pixels: a panel at y 10 with a height of 100 puts the next one at
        // y 112.
        EXPECT_EQ(panel->GetPosPixel().Y(),
                  above->GetPosPixel().Y() + above->GetSizePixel().Height() + 2)
            << i;
        EXPECT_EQ(panel->GetSizePixel().Width(), ArrayDefinitionControl::PANEL_WIDTH);
    }
}

// Uses the makers the module itself registered instead of the recording pages, and checks that the
// real panels land at the same positions in both studies.
TEST_F(DefinitionControlTest, TheModulesBackgroundAndNormalisationPanelsTakeTheirPlaces)
{
    // Undoes the clearing done in SetUp, and must come before Make().
    for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
        RegisterArrDefPanel(ArrDefPanel(i), kept[size_t(i)]);
    Make();
    // A lower bound is enough: it makes sure that indexes 2 and 3 exist before they are looked at.
    ASSERT_GE(control->GetMainPanels().GetCount(), 4);
    EXPECT_NE(Main<PanelDefBackground>(2), nullptr);
    EXPECT_NE(Main<PanelNormalisation>(3), nullptr);
    // The study is changed between two controls, not under a running one, so the second control
    // builds its panels for the slide study from the start.
    control->Terminate();
    UseStudy(STUDY_MICROARRAY);
    Make();
    EXPECT_NE(dynamic_cast<PanelDefBackground*>(control->GetPage(1)), nullptr);
    EXPECT_NE(dynamic_cast<PanelNormalisation*>(control->GetPage(3)), nullptr);
}

// The reduced control is the same class; the name given to the constructor selects it. The tool
// box then lacks the items 1252 and 1256 altogether, they are not merely disabled.
TEST_F(DefinitionControlTest, TheEasyControlOffersTheSpotLevelAndTheLabelsOnly)
{
    Make("zeviv ozir control");
    EXPECT_TRUE(control->IsEasy());
    XToolBox* tools = control->GetDefinitionPanel()->GetTools();
    ASSERT_EQ(tools->GetItemCount(), 3) << "two items and a separator";
    EXPECT_EQ(tools->GetItemText(1251).StdString(), "Spot Diamter");
    EXPECT_EQ(tools->GetHelpText(1251).StdString(), "Spot Diameter");
    EXPECT_EQ(tools->GetItemText(1255).StdString(), "Edit Label");
    EXPECT_EQ(tools->GetItemPos(1252), SV::TOOLBOX_ITEM_NOTFOUND);
    EXPECT_EQ(tools->GetItemPos(1256), SV::TOOLBOX_ITEM_NOTFOUND);
}

// Follows the chosen page through a list selection, through closing and reopening the window, and
// through a page that has no maker.
TEST_F(DefinitionControlTest, TheSlideShowsOnePageAtATimeAndTheLastChosenOneAgain)
{
    UseStudy(STUDY_MICROARRAY);
    RegisterAll();
    Make();
    ASSERT_NE(control->GetSettingsList(), nullptr);
    // Five pages and three panels before them. The page at position 0 therefore has index 3 in the
    // column and the page at position 3 has index 6, which is what GetPageIndex() gives below.
    ASSERT_EQ(control->GetMainPanels().GetCount(), 8);
    // All five pages are created at once and share one position on screen; switching only changes
    // which of them is visible.
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(Page(i), nullptr) << i;
        EXPECT_EQ(Page(i)->variants, std::vector<int>{ARR_PANEL_SLIDE}) << i;
        EXPECT_EQ(Page(i)->GetPosPixel(), Page(0)->GetPosPixel()) << "one place for all";
    }
    EXPECT_EQ(Page(1)->place, ArrDefPanel::BACKGROUND);
    EXPECT_EQ(Page(3)->place, ArrDefPanel::NORMALISATION);
    EXPECT_EQ(VisiblePages(), std::vector<int>{0}) << "the first creation shows Alignment";
    EXPECT_EQ(control->GetSettingsPanel(), Page(0));
    EXPECT_EQ(control->GetPageIndex(), 3);

    SV::ListBox* list = control->GetSettingsList()->GetList();
    list->SelectEntryPos(3);
    // SelectEntryPos() only marks the entry; Select() then raises the list's event, as a user's
    // click would, and that is what switches the page.
    list->Select();
    EXPECT_EQ(VisiblePages(), std::vector<int>{3});
    EXPECT_EQ(control->GetPageIndex(), 6);
    // At least one update is required; further refreshes are allowed.
    EXPECT_GE(Page(3)->updates, 1) << "the page shown is refreshed";

    // The page outlives the control's window.
    control->Terminate();
    control->Acquire(app.window);
    EXPECT_EQ(VisiblePages(), std::vector<int>{3});
    // The list is asked for again, since the pointer taken earlier belongs to the window that was
    // closed.
    EXPECT_EQ(control->GetSettingsList()->GetList()->GetSelectEntryPos(), 3);

    // A page nobody registered leaves its place empty.
    control->Terminate();
    RegisterArrDefPanel(ArrDefPanel::SLIDE_RATING, nullptr);
    control->Acquire(app.window);
    // One panel fewer in the column, but the positions do not close up: position 2 is null while 3
    // and 4 keep their pages.
    EXPECT_EQ(control->GetMainPanels().GetCount(), 7);
    EXPECT_EQ(control->GetPage(2), nullptr);
    // SelectPage() counts from 1, unlike the list's entry positions: 3 means position 2, the empty
    // place, and 5 further down means position 4.
    control->GetSettingsList()->SelectPage(3);
    EXPECT_TRUE(VisiblePages().empty()) << "Rating shows nothing";
    EXPECT_EQ(control->GetSettingsPanel(), nullptr);
    control->GetSettingsList()->SelectPage(5);
    EXPECT_EQ(VisiblePages(), std::vector<int>{4});
}

// Runs through the grid editors one by one, with an update without editor after each, so every
// round starts from the full column.
TEST_F(DefinitionControlTest, EachGridEditorSwapsInItsEditPanelAndLocksTheDefinition)
{
    RegisterAll();
    Make();
    XData* data = SpotData();
    control->ActivateData(data);
    auto* definition = control->GetDefinitionPanel();
    auto* selection = Main<PanelGridSelection>(1);
    auto* templateEdit = dynamic_cast<HostedPage*>(control->GetEditPanels().GetPanel(0));
    ASSERT_TRUE(definition && selection && templateEdit);
    // One row for each editor id. The definition panel has its own columns because it behaves
    // differently from the rest of the main column: GRID_EDITOR_ALIGN, for example, leaves all
    // panels visible but disables all except the definition.
    const struct
    {
        uint16_t id;
        // othersEnabled is compared only in rows where othersShown is true; for hidden panels its
        // value has no effect.
        bool definitionShown, othersShown, definitionEnabled, othersEnabled;
        bool fields, spotting; // which edit panel shows
    } cases[] = {
        {GRID_EDITOR_FRAME, true, false, true, false, true, false},
        {GRID_EDITOR_LATTICE, true, false, true, false, true, false},
        {GRID_EDITOR_SPOTTING, true, false, true, false, false, true},
        {GRID_EDITOR_FRAME_2, true, false, true, false, false, false},
        {GRID_EDITOR_ALIGN, true, true, true, false, false, false},
        {GRID_EDITOR_TEMPLATE, false, false, true, true, false, false},
        {GRID_EDITOR_FIELD_MATRIX, true, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        // Lives for one round only. The update with a null editor further down has to take its
        // address out of the panels before it is destroyed.
        StandInEditor editor(c.id);
        // The null from the previous round is recorded too; without clearing, the comparison with
        // a single entry would fail.
        templateEdit->editors.clear();
        control->UpdateEditPanels(&editor);
        EXPECT_EQ(definition->IsVisible(), c.definitionShown) << c.id;
        EXPECT_EQ(definition->IsEnabled(), c.definitionEnabled) << c.id;
        // Starts at 1 because index 0 is the definition panel, checked above with its own columns.
        for (int i = 1; i < control->GetMainPanels().GetCount(); ++i) {
            EXPECT_EQ(control->GetMainPanels().GetPanel(i)->IsVisible(), c.othersShown)
                << c.id << " panel " << i;
            if (c.othersShown) {
                EXPECT_EQ(control->GetMainPanels().GetPanel(i)->IsEnabled(), c.othersEnabled)
                    << c.id << " panel " << i;
            }
        }
        EXPECT_EQ(selection->GetTools()->IsVisible(), c.othersShown) << "its items too: " << c.id;
        EXPECT_EQ(FieldsEdit()->IsVisible(), c.fields) << c.id;
        EXPECT_EQ(SpottingEdit()->IsVisible(), c.spotting) << c.id;
        EXPECT_EQ(FieldsEdit()->GetEditor(), c.fields ? &editor : nullptr) << c.id;
        EXPECT_EQ(SpottingEdit()->GetEditor(), c.spotting ? &editor : nullptr) << c.id;
        // Relies on the numeric order of the ids: those from GRID_EDITOR_FRAME upwards count as
        // edit mode, with the align editor as the one exception.
        const bool editMode = c.id >= GRID_EDITOR_FRAME && c.id != GRID_EDITOR_ALIGN;
        // Out of edit mode the edit panels hear that no editor runs.
        EXPECT_EQ(templateEdit->editors, std::vector<XEditor*>{editMode ? &editor : nullptr})
            << c.id;
        // The tool item is tied to the frame editor alone. The lattice editor shows the same
        // fields panel but leaves the item unchecked.
        EXPECT_EQ(definition->GetTools()->IsItemChecked(1251), c.id == GRID_EDITOR_FRAME);

        // No editor: everything back, every edit panel without its editor.
        control->UpdateEditPanels(nullptr);
        // From 0 this time: without an editor the definition panel follows the same rule as the
        // others.
        for (int i = 0; i < control->GetMainPanels().GetCount(); ++i) {
            EXPECT_TRUE(control->GetMainPanels().GetPanel(i)->IsVisible()) << c.id << " " << i;
            EXPECT_TRUE(control->GetMainPanels().GetPanel(i)->IsEnabled()) << c.id << " " << i;
        }
        EXPECT_TRUE(selection->GetTools()->IsVisible());
        EXPECT_FALSE(FieldsEdit()->IsVisible());
        EXPECT_EQ(FieldsEdit()->GetEditor(), nullptr);
        EXPECT_EQ(SpottingEdit()->GetEditor(), nullptr);
    }
}

TEST_F(DefinitionControlTest, DefiningFieldsThenSpotsWithTheToolsAndEndingWithOK)
{
    Make();
    XData* data = SpotData();
    XDocWin* window = ShowImage(data);
    app.ActivateData(data);
    control->ActivateData(data);
    GridDocData& table = Table(data);
    XToolBox* tools = control->GetDefinitionPanel()->GetTools();

    // Define Blocks waits for a selected field at the field level.
    table.ChangeEditLevel(3);
    // The tools' enabled state is brought up to date by this call after a change of level or
    // selection, so it precedes each group of checks.
    control->UpdatePanels();
    EXPECT_TRUE(tools->IsItemEnabled(1251));
    EXPECT_FALSE(tools->IsItemEnabled(1252));
    EXPECT_TRUE(tools->IsItemEnabled(1255)) << "the grid has spots";
    table.ChangeEditLevel(1);
    // Selects after the change to level 1, so that what gets selected are the fields that item
    // 1252 waits for.
    table.GetArrayData().SelectAll();
    control->UpdatePanels();
    EXPECT_TRUE(tools->IsItemEnabled(1252));
    EXPECT_TRUE(tools->IsItemEnabled(1253));

    // Define Fields: the frame editor runs, its edit panel replaces the
    // column.
    ASSERT_TRUE(tools->ClickItem(1251));
    ASSERT_NE(window->GetXEditor(), nullptr);
    EXPECT_EQ(window->GetXEditor()->Id(), GRID_EDITOR_FRAME);
    EXPECT_TRUE(FieldsEdit()->IsVisible());
    EXPECT_EQ(FieldsEdit()->GetEditor(), window->GetXEditor());
    EXPECT_FALSE(Main<PanelGridSelection>(1)->IsVisible());
    EXPECT_TRUE(tools->IsItemChecked(1251));

    // Define Spots while it runs: the frame editor ends keeping its changes,
    // the spotting editor and its panel take over.
    ASSERT_TRUE(tools->ClickItem(1253));
    // The window holds one editor at a time, so the new id also shows that the frame editor has
    // ended.
    ASSERT_NE(window->GetXEditor(), nullptr);
    EXPECT_EQ(window->GetXEditor()->Id(), GRID_EDITOR_SPOTTING);
    EXPECT_FALSE(FieldsEdit()->IsVisible());
    EXPECT_TRUE(SpottingEdit()->IsVisible());
    EXPECT_TRUE(tools->IsItemChecked(1253));
    EXPECT_FALSE(tools->IsItemChecked(1251));

    // OK ends it: the column comes back in the plain pointer mode.
    app.ChangeMouse(1902);
    // Mode 1902 was set just before, so finding the select mode afterwards proves that the OK
    // button switched it.
    SpottingEdit()->GetOKButton()->Click();
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_FALSE(SpottingEdit()->IsVisible());
    EXPECT_TRUE(Main<PanelGridSelection>(1)->IsVisible());
    EXPECT_EQ(app.GetMouseMode(), ARRAY_MOUSE_SELECT);
    EXPECT_FALSE(tools->IsItemChecked(1253));
}

// Which messages and commands the control takes as its own: a result of 1 means handled, 0 means
// left to others.
TEST_F(DefinitionControlTest, MessagesAndCommandsByTheirSender)
{
    RegisterAll();
    Make();
    XData* data = SpotData();
    control->ActivateData(data);
    auto* templateEdit = dynamic_cast<HostedPage*>(control->GetEditPanels().GetPanel(0));
    ASSERT_NE(templateEdit, nullptr);
    const struct
    {
        // Sender and message count together: from sender 10 message 2 is handled and 7 is not, and
        // message 1 is handled from 70 and 72 but not from 74, 71 or 5.
        short sender;
        int message;
        XParam result;
    } cases[] = {
        {0, 1002, 1}, {0, 5, 0},     {10, 2, 1}, {16, 1002, 1}, {10, 7, 0}, {70, 1, 1}, {70, 8, 1},
        {70, 5, 1},   {70, 1005, 1}, {72, 1, 1}, {80, 9, 1},    {74, 1, 0}, {71, 1, 0}, {5, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control->ReceiveMessage(c.sender, c.message, 0, data), c.result)
            << c.sender << " " << c.message;
    EXPECT_EQ(templateEdit->refreshes, 0) << "1005 reaches the template panel only when shown";
    StandInEditor editor(GRID_EDITOR_TEMPLATE);
    // Message 1000 carries the running editor as a pointer in its parameter. Zero, as sent at the
    // end of this block, means that no editor runs and brings the column back.
    EXPECT_EQ(control->ReceiveMessage(70, 1000, reinterpret_cast<XParam>(&editor), data), 1);
    EXPECT_TRUE(templateEdit->IsVisible() || !templateEdit->editors.empty());
    // Shown by hand so that the next 1005 has a visible panel to reach; the counter then goes from
    // 0 to exactly 1.
    templateEdit->Show();
    EXPECT_EQ(control->ReceiveMessage(70, 1005, 0, data), 1);
    EXPECT_EQ(templateEdit->refreshes, 1);
    EXPECT_EQ(control->ReceiveMessage(70, 1000, 0, data), 1);
    EXPECT_TRUE(control->GetDefinitionPanel()->IsVisible());

    for (int mode : {1901, 2012, 2013, 2014, 2018}) {
        // Set to a mode outside the list before each command, so that the comparison below can
        // only succeed if the command itself changed the mode.
        app.ChangeMouse(1902);
        EXPECT_EQ(control->Command(mode), 1) << mode;
        EXPECT_EQ(app.GetMouseMode(), mode);
    }
    // Modes that are not the control's are refused with 0, even though 2015 lies between two that
    // it takes.
    EXPECT_EQ(control->Command(1902), 0);
    EXPECT_EQ(control->Command(2015), 0);
}

// Covers two effects of a mouse mode on the image window: which running editors it ends, and the
// region drawing that mode 2018 starts.
TEST_F(DefinitionControlTest, AMouseModeEndsADotClickEditorAndTheRegionModeDrawsARegion)
{
    Make();
    XData* data = SpotData();
    XDocWin* window = ShowImage(data);
    app.ActivateData(data);
    const struct
    {
        // The kind of editor decides, not its id: 2030 appears in both forms, and only the array
        // module's own editor is ended.
        bool spotClicks; // the array module's spot click editor
        uint16_t id;
        bool ended;
    } cases[] = {{true, 2030, true},
                 {true, 2038, true},
                 {true, 4006, true},
                 {false, 2030, false},
                 {false, 77, false}};
    for (const auto& c : cases) {
        if (c.spotClicks) {
            auto* editor = new ArrayDotClickEditor(c.id, ImageOf(data)->GetOutput(), &Table(data));
            ASSERT_TRUE(editor->StartDotClickEditor(window));
        } else {
            auto* editor = new ClickEditor(c.id);
            ASSERT_TRUE(editor->Start(window, SV::Link()));
        }
        control->ChangeMouse(1901, window);
        EXPECT_EQ(window->GetXEditor() == nullptr, c.ended) << c.id;
        // An editor that outlived the mode change is ended here, so that the next round can start
        // its own in the same window.
        if (window->GetXEditor()) window->GetXEditor()->End(false);
    }
    // Other windows are not the control's.
    XDocWin other(nullptr, *data);
    // Shows the same data as the image window but has another id, so the control must leave its
    // mouse mode at the 1 set here.
    other.SetXId(50);
    other.SetMouseId(1);
    control->ChangeMouse(2018, &other);
    EXPECT_EQ(other.GetMouseId(), 1);

    // Mode 2018: a press on the image starts drawing a background region.
    control->ChangeMouse(2018, window);
    EXPECT_EQ(window->GetMouseId(), 2018);
    // A full drag from (30, 30) to (60, 50), sent to the window as a user's mouse would. The
    // editor checked afterwards is started by this drag, not by the mode change.
    SV::TestSupport::MouseDown(*window, SV::T_POINT<short>(30, 30), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(*window, SV::T_POINT<short>(60, 50), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, SV::T_POINT<short>(60, 50), SV::MOUSE_LEFT);
    ASSERT_NE(window->GetXEditor(), nullptr) << "the region's editor runs";
    window->GetXEditor()->End(false);
}

// Checks which overlay clients are active while the control is active on the image window, and
// after it is deactivated.
TEST_F(DefinitionControlTest, ActivatingTheImageWindowShowsTheGridAndTheBackgroundRegions)
{
    Make();
    XData* data = SpotData();
    XDocWin* window = ShowImage(data);
    ImgOverlayManager& manager = ImageOf(data)->GetOverlayManager();
    manager.AddClient(3000, EventLink());
    // Gives false both for an inactive client and for a type that is not registered, so only the
    // checks for true prove that a client exists.
    auto active = [&](uint16_t type) {
        for (const auto& c : manager.GetClients())
            if (c.GetType() == type) return c.IsActive();
        return false;
    };
    control->ActivateControl(window, true);
    EXPECT_TRUE(active(4499));
    EXPECT_TRUE(active(510));
    EXPECT_FALSE(active(3000)) << "another module's overlays";
    // Deactivating is not the exact reverse: 4499 stays on, while 510 goes off and the foreign
    // client 3000 comes back.
    control->ActivateControl(window, false);
    EXPECT_TRUE(active(4499));
    EXPECT_FALSE(active(510));
    EXPECT_TRUE(active(3000));
    XDocWin other(nullptr, *data);
    other.SetXId(50);
    // Had this window counted as an image window, client 3000 would have been switched off, as it
    // was by the first activation.
    control->ActivateControl(&other, true);
    EXPECT_TRUE(active(3000)) << "only the image windows";
}

// Goes through the module file as the application would, by extension name, instead of
// constructing the control directly; hence no fixture.
TEST(ArrayDefinitionModule, TheModuleFileOffersTheControlUnderBothNames)
{
    TestXApp app;
    const SV::String file = ResolveModuleFile("dezev510.dll", SV::String(TestXApp::BinFolder()));
    // The second name is all in capitals although the control is made as "zeviv ozir control"
    // above: the lookup ignores case.
    for (const char* name : {"Ridov Ovezurozizuz Control", "ZEVIV OZIR CONTROL"}) {
        XAppExtension* ext = nullptr;
        ASSERT_EQ(LinkExtensionModule(file.GetStr(), name, nullptr, ext), XLINK_OK) << name;
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(ext->XId(), 170) << name;
        EXPECT_EQ(ext->GetName(), "Array Definition") << name;
        // Each successful link gives the caller an extension to delete, so it is released before
        // the next name is tried.
        DeleteExtension(ext);
    }
    XAppExtension* ext = nullptr;
    // Case is ignored but blanks are not: the trailing space makes this a different name. The link
    // then fails and leaves the pointer null.
    EXPECT_EQ(LinkExtensionModule(file.GetStr(), "Zeviv Ozir Control ", nullptr, ext),
              XLINK_NOEXTENSION);
    EXPECT_EQ(ext, nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
