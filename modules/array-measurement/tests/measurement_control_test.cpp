// The array measurement control in a control window: its column in the
// filter and slide studies (the hosted panels where a maker is registered),
// "Fixed Templates" opened and closed, the column while a grid editor runs,
// the framework's and the array data's messages, the template list command,
// the overlay clients of the image windows, and the module file offering it
// under both names.
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_template_list.h"
#include "modules/array-measurement/filter_alignment_panel.h"
#include "modules/array-measurement/slide_alignment_panels.h"
#include "modules/array-measurement/template_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "framework/app/x_tool_box.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/tests/support/test_app.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "overlay/core/img_overlay_manager.h"
#include "platform/sv/button.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// A panel of another part of the module: records what it is told.
class HostedPanel : public ArrCtlPanelWindow
{
public:
    HostedPanel(XControl& control, ArrMeaPanel place)
        : ArrCtlPanelWindow(control, PanelMeaCalculate::RID), place(place)
    {
        Controls().EndRecord();
    }
    // The calls are kept in a list and not as a last value, so a test that compares with a
    // one-element vector also proves that the panel was told exactly once.
    void InitVariant(int variant) override { variants.push_back(variant); }
    void EditorChanged(XEditor* editor) override { editors.push_back(editor); }
    void UpdatePanel() override { ++updates; }

    ArrMeaPanel place;
    std::vector<int> variants;
    std::vector<XEditor*> editors;
    int updates = 0;
};

// A maker is handed only the control, so the place it is registered for has to come in as a
// template argument: one function for each place.
template <ArrMeaPanel place> ArrCtlPanelWindow* MakeHosted(ArrayMeasurementControl& control)
{
    return new HostedPanel(control, place);
}

// The makers of both studies are registered together. A column that picked the panels of the wrong
// study would then still be filled, and the recorded place would give it away.
void RegisterAll()
{
    RegisterArrMeaPanel(ArrMeaPanel::FILTER_ALIGNMENT, &MakeHosted<ArrMeaPanel::FILTER_ALIGNMENT>);
    RegisterArrMeaPanel(ArrMeaPanel::FILTER_RATING, &MakeHosted<ArrMeaPanel::FILTER_RATING>);
    RegisterArrMeaPanel(ArrMeaPanel::SLIDE_ALIGNMENT, &MakeHosted<ArrMeaPanel::SLIDE_ALIGNMENT>);
    RegisterArrMeaPanel(ArrMeaPanel::SLIDE_RATING, &MakeHosted<ArrMeaPanel::SLIDE_RATING>);
}

// An editor of any id.
class StandInEditor : public XEditor
{
public:
    // Carries an id and nothing else, so code that gets it as an XEditor can go by Id() but finds
    // no data of a real grid editor behind it.
    explicit StandInEditor(uint16_t id) : m_id(id) {}
    uint16_t Id() const override { return m_id; }

private:
    uint16_t m_id;
};

class MeasurementControlTest : public ArrayTableTest
{
protected:
    // The registry of makers outlives a single test. Its entries are kept by place number and then
    // cleared, so each test starts with no hosted panels and registers what it needs. The base has
    // to be set up first, because the config folder lies in its directory.
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        for (int i = 0; i < int(ArrMeaPanel::COUNT); ++i) {
            kept.push_back(GetArrMeaPanelMaker(ArrMeaPanel(i)));
            RegisterArrMeaPanel(ArrMeaPanel(i), nullptr);
        }
        const std::string folder = m_dir / "config";
        std::filesystem::create_directories(folder);
        InitArrayConfigTables(S(folder));
        // The path is asked for after InitArrayConfigTables has been given the folder. The stream
        // is a temporary that closes at the end of the statement, so the file is complete before a
        // test reads it. The template panel's list is later expected to show these two names in
        // this order.
        std::ofstream(GetGridTablePath().StdString(), std::ios::binary)
            << "ArrayTemplates\n{\nTemplate\n{\nName=\"First\";\nIdentifier=\"T1\";\n}\n"
               "Template\n{\nName=\"Second\";\nIdentifier=\"T2\";\n}\n}\n";
    }
    // Ends the last control made, then puts every maker back in its place for the tests that
    // follow. The control is null when a test made none or has cleared the pointer after ending it
    // itself.
    void TearDown() override
    {
        if (control) control->Terminate();
        for (int i = 0; i < int(ArrMeaPanel::COUNT); ++i)
            RegisterArrMeaPanel(ArrMeaPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }
    // Makes a new control on each call and replaces the pointer. A test that calls it again has to
    // terminate the earlier control first, since TearDown knows only the latest one.
    ArrayMeasurementControl* Make(const char* name = ArrayMeasurementControl::NAME_FILTER)
    {
        control = new ArrayMeasurementControl(DynamicLibrary(), "dezev510test", name);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        return control;
    }
    CtlPanelWindow* Panel(int i) const { return control->GetMeasurementPanels().GetPanel(i); }
    int Count() const { return control->GetMeasurementPanels().GetCount(); }
    // Which measurement panels show ('v') or not ('-'), and which are
    // enabled ('e') or not ('d'), in list order.
    std::string Shown() const
    {
        std::string s;
        for (int i = 0; i < Count(); ++i)
            s += Panel(i)->IsVisible() ? 'v' : '-';
        return s;
    }
    std::string Enabled() const
    {
        std::string s;
        for (int i = 0; i < Count(); ++i)
            s += Panel(i)->IsEnabled() ? 'e' : 'd';
        return s;
    }
    // Whether every item of the control window from the template panel on
    // shows (1), none does (0), or some do (2).
    int ItemsShown() const
    {
        const auto& items = control->GetMenuWindow()->GetItems();
        int shown = 0, total = 0;
        for (const auto& item : items) {
            // Items without a window are left out, and so are those that start above pixel 2, the
            // top of the template panel. What lies higher does not take part in the showing and
            // hiding tested here.
            if (!item.window || item.window->GetPosPixel().Y() < 2) continue;
            ++total;
            shown += item.window->IsVisible() ? 1 : 0;
        }
        // The comparison with the total comes first, so a window with no counted items gives 1 and
        // not 0.
        return shown == total ? 1 : shown == 0 ? 0 : 2;
    }

    std::vector<ArrMeaPanelMaker> kept;
    ArrayMeasurementControl* control = nullptr;
};

TEST_F(MeasurementControlTest, TheFilterAndSlideColumnsHoldThePanelsThatExistInTheirOrder)
{
    // Without hosted panels: the template and the selection panel.
    Make();
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Panel(0), control->GetTemplatePanel());
    EXPECT_NE(dynamic_cast<PanelGridSelection*>(Panel(1)), nullptr);
    EXPECT_EQ(control->GetPanelList().GetCount(), 2) << "the framework's list holds them too";
    ASSERT_EQ(control->GetEditPanels().GetCount(), 1);
    EXPECT_EQ(control->GetEditPanels().GetPanel(0), control->GetEditPanel());
    EXPECT_FALSE(control->GetEditPanel()->IsVisible()) << "it waits for the template editor";
    ASSERT_NE(control->GetSelectionPanel(), nullptr);
    EXPECT_FALSE(control->GetSelectionPanel()->IsVisible());
    control->Terminate();

    // Filter: alignment and rating below, no final calculation.
    RegisterAll();
    Make();
    ASSERT_EQ(Count(), 4);
    for (int i = 2; i < 4; ++i) {
        auto* hosted = dynamic_cast<HostedPanel*>(Panel(i));
        ASSERT_NE(hosted, nullptr) << i;
        EXPECT_EQ(hosted->place,
                  i == 2 ? ArrMeaPanel::FILTER_ALIGNMENT : ArrMeaPanel::FILTER_RATING);
        // One element means that the panel was given its variant once, and that it was the variant
        // of the filter study.
        EXPECT_EQ(hosted->variants, std::vector<int>{ARR_PANEL_FILTER});
    }
    // Stacked top to bottom, a separator between each two, the template
    // panel two pixels below the top separator.
    EXPECT_EQ(Panel(0)->GetPosPixel().Y(), 2);
    // The top of each panel follows from the one above it: a template panel 50 pixels high at 2
    // would put the next one at 2 + 50 + 2 = 54.
    for (int i = 1; i < Count(); ++i) {
        EXPECT_EQ(Panel(i)->GetPosPixel().Y(),
                  Panel(i - 1)->GetPosPixel().Y() + Panel(i - 1)->GetSizePixel().Height() + 2)
            << i;
        EXPECT_EQ(Panel(i)->GetSizePixel().Width(), ArrayMeasurementControl::PANEL_WIDTH);
    }
    // The list starts one pixel higher than the panel it covers, inside the two-pixel gap of the
    // separator: at 53 if that panel starts at 54.
    EXPECT_EQ(control->GetSelectionPanel()->GetPosPixel().Y(),
              Panel(1)->GetPosPixel().Y() - 1)
        << "the template list takes the place of the panels below the template panel";
    control->Terminate();

    // Slide, whatever the name: five panels, the last the final calculation.
    UseStudy(STUDY_MICROARRAY);
    Make(ArrayMeasurementControl::NAME_FILTER);
    ASSERT_EQ(Count(), 5);
    auto* align = dynamic_cast<HostedPanel*>(Panel(2));
    auto* rating = dynamic_cast<HostedPanel*>(Panel(3));
    ASSERT_TRUE(align && rating);
    EXPECT_EQ(align->place, ArrMeaPanel::SLIDE_ALIGNMENT);
    EXPECT_EQ(rating->place, ArrMeaPanel::SLIDE_RATING);
    EXPECT_EQ(align->variants, std::vector<int>{ARR_PANEL_SLIDE});
    EXPECT_NE(dynamic_cast<PanelMeaCalculate*>(Panel(4)), nullptr);
    EXPECT_EQ(control->GetPanelList().GetCount(), 5);
}

// With nothing open the column's buttons cannot be pressed, in both
// studies (they came enabled from the resources until an evaluation was
// activated).
TEST_F(MeasurementControlTest, WithNothingOpenNoButtonCanBePressed)
{
    for (int i = 0; i < int(ArrMeaPanel::COUNT); ++i)
        RegisterArrMeaPanel(ArrMeaPanel(i), kept[size_t(i)]);
    // A button that is enabled itself still cannot be pressed when a window around it is disabled,
    // so the whole chain of parents is asked. An enabled button in a disabled panel gives false.
    const auto pressable = [](const SV::Window& window) {
        for (const SV::Window* w = &window; w; w = w->GetParent())
            if (!w->IsEnabled()) return false;
        return true;
    };
    // The filter study has to come first: UseStudy switches to the slide study and the loop does
    // not switch back.
    for (const bool slide : {false, true}) {
        SCOPED_TRACE(slide ? "slide" : "filter");
        if (slide) UseStudy(STUDY_MICROARRAY);
        Make(slide ? ArrayMeasurementControl::NAME_SLIDE : ArrayMeasurementControl::NAME_FILTER);
        // Stops the test before Panel(2) and Panel(4) are taken from a column that is too short.
        ASSERT_EQ(Count(), slide ? 5 : 4);
        std::vector<SV::PushButton*> buttons = {control->GetTemplatePanel()->GetAlignCalcButton()};
        if (slide) {
            auto* align = dynamic_cast<PanelSlideAlignmentProcess*>(Panel(2));
            auto* final = dynamic_cast<PanelMeaCalculate*>(Panel(4));
            ASSERT_TRUE(align && final);
            buttons.insert(buttons.end(),
                           {align->GetAlignButton(), align->GetResetButton(), final->GetButton()});
        } else {
            auto* align = dynamic_cast<PanelFilterAlignmentProcess*>(Panel(2));
            ASSERT_NE(align, nullptr);
            buttons.insert(buttons.end(), {align->GetAlignButton(), align->GetResetButton(),
                                           align->GetCalculateButton()});
        }
        for (SV::PushButton* button : buttons)
            EXPECT_FALSE(pressable(*button)) << button->GetText().StdString();
        control->Terminate();
        // The control has just been terminated; with the pointer cleared, TearDown does not end it
        // a second time.
        control = nullptr;
    }
}

TEST_F(MeasurementControlTest, FixedTemplatesTwiceGivesBackTheColumnWithItsPanelsActive)
{
    RegisterAll();
    Make();
    // Without data the call reports 0 and must not open the list, which the next line checks.
    EXPECT_EQ(control->ToggleTemplateSelection(nullptr), 0) << "no evaluation";
    EXPECT_FALSE(control->GetSelectionPanel()->IsVisible());

    XData* data = SpotData();
    app.ActivateData(data);
    control->ActivateData(data);
    ASSERT_EQ(Shown(), "vvvv");
    ASSERT_EQ(Enabled(), "eeee");

    EXPECT_EQ(control->ToggleTemplateSelection(data), 1);
    PanelSelectTemplate* select = control->GetSelectionPanel();
    EXPECT_TRUE(select->IsVisible());
    // The template panel has to stay, since its tool is what closes the list again. The panels
    // under the list are disabled as well as hidden, as the next check shows.
    EXPECT_EQ(Shown(), "v---") << "only the template panel above the list";
    EXPECT_EQ(Enabled(), "eddd");
    ASSERT_EQ(select->GetList()->GetEntryCount(), 2);
    EXPECT_EQ(select->GetList()->GetEntry(0).StdString(), "First");
    EXPECT_EQ(select->GetList()->GetEntry(1).StdString(), "Second");

    // Through the tool, as the user opens it: the column comes back.
    auto* hosted = dynamic_cast<HostedPanel*>(Panel(3));
    // Taken after the list was opened, so refreshes caused by the activation or the opening do not
    // count. Only a refresh that comes with closing the list makes the number grow.
    const int updates = hosted->updates;
    ASSERT_TRUE(control->GetTemplatePanel()->GetTools()->ClickItem(
        PanelMeaTemplate::TOOL_FIXED_TEMPLATES));
    EXPECT_FALSE(select->IsVisible());
    EXPECT_EQ(Shown(), "vvvv");
    EXPECT_EQ(Enabled(), "eeee") << "activated again";
    // Looks at more than the four panels: an item outside the panel list that stayed hidden would
    // give 2 here, although Shown() reads the same.
    EXPECT_EQ(ItemsShown(), 1);
    EXPECT_GT(hosted->updates, updates);
}

TEST_F(MeasurementControlTest, TheColumnFollowsTheGridEditors)
{
    RegisterAll();
    Make();
    XData* data = SpotData();
    control->ActivateData(data);
    // There are three outcomes: the template editor hides the column, the field matrix editor and
    // no editor leave it usable, and the other editors leave it visible but disabled.
    const struct
    {
        uint16_t id;
        const char* shown;
        const char* enabled; // of the shown ones, "" when none shows
    } cases[] = {
        {GRID_EDITOR_TEMPLATE, "----", ""},   {GRID_EDITOR_FRAME, "vvvv", "dddd"},
        {GRID_EDITOR_LATTICE, "vvvv", "dddd"}, {GRID_EDITOR_SPOTTING, "vvvv", "dddd"},
        {GRID_EDITOR_FRAME_2, "vvvv", "dddd"}, {GRID_EDITOR_ALIGN, "vvvv", "dddd"},
        {GRID_EDITOR_FIELD_MATRIX, "vvvv", "eeee"}, {0, "vvvv", "eeee"},
    };
    for (const auto& c : cases) {
        // Each from the template editor's column, through the array data's
        // message.
        StandInEditor placement(GRID_EDITOR_TEMPLATE);
        // Starting from the hidden column makes each case prove that its own editor brings the
        // panels back, not that they were still visible from the case before.
        control->EditorChanged(&placement);
        StandInEditor editor(c.id);
        // Id 0 stands for no editor at all, which is passed as a null pointer and not as an editor
        // with that id.
        XEditor* given = c.id ? &editor : nullptr;
        EXPECT_EQ(control->ReceiveMessage(XID_ARRAY_RESULTS, 1000, reinterpret_cast<XParam>(given),
                                          data),
                  1);
        EXPECT_EQ(Shown(), c.shown) << c.id;
        // With the column hidden, the enabled state has no effect for the user, so the empty text
        // skips that comparison.
        if (*c.enabled) {
            EXPECT_EQ(Enabled(), c.enabled) << c.id;
        }
        EXPECT_EQ(ItemsShown(), c.id == GRID_EDITOR_TEMPLATE ? 0 : 1) << c.id;
        auto* hosted = dynamic_cast<HostedPanel*>(Panel(2));
        EXPECT_TRUE(hosted->editors.empty()) << "the measurement panels hear of no editor";
    }
    // The template editor: the edit panel alone, told the editor; a stand-in
    // without placement data is no template editor to it.
    StandInEditor placement(GRID_EDITOR_TEMPLATE);
    // The last case above ended with the column shown, so hiding it here is again the work of this
    // call.
    control->EditorChanged(&placement);
    EXPECT_FALSE(control->GetTemplatePanel()->IsVisible()) << "not even the template panel";
    EXPECT_EQ(control->GetEditPanel()->GetEditor(), nullptr);
}

TEST_F(MeasurementControlTest, MessagesAndCommandsByTheirSender)
{
    RegisterAll();
    Make();
    XData* data = SpotData();
    control->ActivateData(data);
    // The result and the refresh are separate answers. Sender 70 with message 5 is accepted with 1
    // but refreshes nothing, while the same sender with message 1 does both. Sender 10 shows that
    // one sender can have some messages accepted and others declined.
    const struct
    {
        short sender;
        int message;
        XParam result;
        bool updates; // the visible panels are refreshed
    } cases[] = {
        {0, 1002, 1, true},  {0, 5, 0, false},    {10, 2, 1, true},   {16, 1002, 1, true},
        {10, 7, 0, false},   {70, 1, 1, true},    {70, 6, 1, true},   {70, 7, 1, true},
        {70, 8, 1, true},    {70, 5, 1, false},   {70, 1005, 1, false}, {72, 1, 1, true},
        {73, 2, 1, false},   {80, 9, 1, false},   {75, 1, 1, true},   {74, 1, 0, false},
        {71, 1, 0, false},   {81, 1, 0, false},   {5, 1, 0, false},
    };
    auto* hosted = dynamic_cast<HostedPanel*>(Panel(3));
    for (const auto& c : cases) {
        // The counter of the panel runs on through all cases, so each one is measured from its own
        // start. Only growth is asked for: a message may refresh the panel more than once.
        const int before = hosted->updates;
        EXPECT_EQ(control->ReceiveMessage(c.sender, c.message, 0, data), c.result)
            << c.sender << " " << c.message;
        EXPECT_EQ(hosted->updates > before, c.updates) << c.sender << " " << c.message;
    }
    EXPECT_FALSE(control->GetEditPanel()->IsVisible()) << "1005 with the edit panel hidden";

    // The template list dialog runs for 1451.
    int dialogs = 0;
    // The handler ends each dialog with Cancel but counts only the template list, so another
    // dialog would not pass for it.
    answers.OnDialog([&](SV::ModalDialog& d) {
        if (dynamic_cast<DlgTemplateList*>(&d)) ++dialogs;
        d.EndDialog(SV::RET_CANCEL);
    });
    // The command returns 1 although the dialog was cancelled: the value says that the command was
    // handled, not that something was chosen. The neighbouring number 1450 is declined and opens
    // nothing.
    EXPECT_EQ(control->ReceiveCommand(ArrayMeasurementControl::CMD_TEMPLATE_LIST, 0, data), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(control->ReceiveCommand(1450, 0, data), 0);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(MeasurementControlTest, ActivatingTheImageWindowShowsOnlyTheGrid)
{
    Make();
    XData* data = SpotData();
    XDocWin* window = ShowImage(data);
    ImgOverlayManager& manager = ImageOf(data)->GetOverlayManager();
    // Both clients are added by hand with empty links. Client 4499 is not added here and still has
    // to be found active below.
    manager.AddClient(3000, EventLink());
    manager.AddClient(510, EventLink());
    // Gives false for a type that is not registered as well as for an inactive one. The checks for
    // false therefore rely on 510 and 3000 having been added above.
    auto active = [&](uint16_t type) {
        for (const auto& c : manager.GetClients())
            if (c.GetType() == type) return c.IsActive();
        return false;
    };
    control->ActivateControl(window, true);
    EXPECT_TRUE(active(4499));
    EXPECT_FALSE(active(510)) << "the background regions are the definition's";
    EXPECT_FALSE(active(3000));
    control->ActivateControl(window, false);
    EXPECT_TRUE(active(4499));
    EXPECT_TRUE(active(510));
    EXPECT_TRUE(active(3000));

    (void)manager.Activate(3000, false, 0);
    // Client 3000 has just been switched off and 4499 is still on. Had this window counted as an
    // image window, leaving it would have switched 3000 on again, as it did above.
    XDocWin other(nullptr, *data);
    other.SetXId(50);
    control->ActivateControl(&other, true);
    control->ActivateControl(&other, false);
    EXPECT_FALSE(active(3000)) << "other windows leave the clients as they are";
    EXPECT_TRUE(active(4499));
}

TEST(ArrayMeasurementModule, TheModuleFileOffersTheControlUnderBothNames)
{
    TestXApp app;
    const SV::String file = ResolveModuleFile("dezev510.dll", SV::String(TestXApp::BinFolder()));
    // The second name is written in lower case on purpose: the lookup ignores letter case. Both
    // names lead to the same extension, with the same id and the same name of its own.
    for (const char* name : {"Filter Measurement Control", "slide measurement control"}) {
        XAppExtension* ext = nullptr;
        ASSERT_EQ(LinkExtensionModule(file.GetStr(), name, nullptr, ext), XLINK_OK) << name;
        ASSERT_NE(ext, nullptr);
        EXPECT_EQ(ext->XId(), 175) << name;
        EXPECT_EQ(ext->GetName(), "Array Measurement") << name;
        // Each successful link hands out an extension that the caller has to delete before the
        // next one is asked for.
        DeleteExtension(ext);
    }
    XAppExtension* ext = nullptr;
    // This text is the tail of both names and still finds nothing, so the whole name has to match.
    EXPECT_EQ(LinkExtensionModule(file.GetStr(), "Measurement Control", nullptr, ext),
              XLINK_NOEXTENSION);
    EXPECT_EQ(ext, nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
