// The analysis table control: its panels in their order, the manual
// buttons following the selection and their commands with undo and redo
// (spots selected one by one in several blocks), the exclusion command,
// the filter text and its "Edit...", the view button and the messages the
// control answers.
#include "modules/array-analysis/analysis_table_control.h"
#include "modules/array-analysis/dlg_alternatives.h"
#include "modules/array-analysis/tests/analysis_table_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace analysistabletest;

// Base for the tests of the control. They reach its panels by type through PanelOf, change marks
// or filters on the spots or by command, and then read buttons, texts, rows and the undo buffer.
// The class keeps only the control; the evaluation belongs to the single test.
class AnalysisControlTest : public AnalysisTableTest
{
protected:
    AnalysisControlTest()
    {
        control =
            new AnalysisTableControl(DynamicLibrary(), "zidi2510test", AnalysisTableControl::NAME);
        // The control enters the application's list before it acquires the window, so it is
        // already registered when Acquire runs.
        control->InitDocDataXIds();
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
    }
    // Terminates the control without deleting it. This body runs before the base class destructor,
    // so whatever the base fixture owns is still there.
    ~AnalysisControlTest() override { control->Terminate(); }

    // A filter array of three blocks of 4 x 4 spots, shown by the control.
    XData* Evaluation()
    {
        // 3 x 4 x 4 gives 48 spots. The tests address them by their position in Dots(), where 5,
        // 20 and 40 lie in three different blocks.
        XData* data = NewData(NamedValueGrid(3, 4, 4));
        control->ActivateData(data);
        return data;
    }
    template <class Panel> Panel* PanelOf() const
    {
        // Searches by type, so a test does not depend on a panel's position; the first match wins,
        // and null means no panel of that type. PanelsInTheirOrder is the test that pins the
        // positions.
        for (int i = 0; i < control->GetPanelList().GetCount(); ++i)
            if (auto* p = dynamic_cast<Panel*>(control->GetPanelList().GetPanel(i))) return p;
        return nullptr;
    }
    // The enabled state of the three manual buttons.
    std::string Buttons() const
    {
        // Updates the panel before reading it, so the result fits the current marks and selection
        // even when no message was sent. For the same reason it can't show whether a message
        // caused an update.
        PanelAnalysisTableManual* manual = PanelOf<PanelAnalysisTableManual>();
        manual->UpdatePanel();
        std::string s;
        // Button ids start at 1 and become string positions 0 to 2: insert, remove, clear the
        // mark. "011" therefore means nothing to insert, but something to remove and to clear.
        for (int id = 1; id <= 3; ++id)
            s += manual->GetButton(id).IsEnabled() ? '1' : '0';
        return s;
    }
    // Each spot's manual marks: '+' inserted, '-' removed, '.' neither.
    static std::string Marks(XData* data)
    {
        // One character per spot in Dots() order, so position 5 of the string is spot 5. A spot
        // carrying both marks would show as '+', because the inserted mark is tested first.
        std::string s;
        for (const GridDot* d : gridtest::Dots(Grid(data)))
            s += d->IsManualInAnalysisResult() ? '+' : d->IsManualNotInAnalysisResult() ? '-' : '.';
        return s;
    }
    // The spots selected; the array tells everyone (70, 1) unless quiet.
    void Select(XData* data, const std::vector<int>& spots, bool quiet = false)
    {
        std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
        // Everything is deselected first, so the list given is the whole selection and not an
        // addition to the previous one. The indexes are not range-checked.
        for (GridDot* d : dots)
            d->Select(false);
        for (int i : spots)
            dots[size_t(i)]->Select(true);
        if (!quiet) (void)control->ReceiveMessage(70, 1, 0, data);
    }
    // A failed assertion leaves only this helper: the click is skipped, but the calling test goes
    // on. The button's state is the one from the last panel update, as nothing is updated here.
    static void Press(SV::PushButton& button)
    {
        ASSERT_TRUE(button.IsEnabled());
        button.Click();
    }

    AnalysisTableControl* control = nullptr;
};

TEST_F(AnalysisControlTest, PanelsInTheirOrder)
{
    EXPECT_EQ(control->XId(), 176);
    EXPECT_EQ(control->GetName().StdString(), "Array Analysis Table");
    CtlPanelList& panels = control->GetPanelList();
    // Fatal, because the lines below index the panels 0 to 3.
    ASSERT_EQ(panels.GetCount(), 4);
    EXPECT_NE(dynamic_cast<PanelAnalysisTableManual*>(panels.GetPanel(0)), nullptr);
    auto* exclude = dynamic_cast<PanelAnalysisTableExcludeDots*>(panels.GetPanel(1));
    ASSERT_NE(exclude, nullptr);
    EXPECT_EQ(exclude->GetTitle().GetText().StdString(), "Exclude from Analysis Table");
    EXPECT_NE(dynamic_cast<PanelAnalysisTableAlternatives*>(panels.GetPanel(2)), nullptr);
    EXPECT_NE(dynamic_cast<PanelAnalysisTableView*>(panels.GetPanel(3)), nullptr);
    // Takes the evaluation away, so the checks below see the panels without data.
    control->ActivateData(nullptr);
    EXPECT_EQ(Buttons(), "000") << "no evaluation";
    EXPECT_FALSE(PanelOf<PanelAnalysisTableAlternatives>()->GetEditButton().IsEnabled());
    for (int box = 1; box <= 5; ++box) {
        EXPECT_FALSE(exclude->GetBox(box).IsEnabled()) << box;
        EXPECT_FALSE(exclude->GetBox(box).IsChecked()) << box;
    }
}

TEST_F(AnalysisControlTest, ManualButtonsFollowTheSelection)
{
    XData* data = Evaluation();
    std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    // The marks are set on the spots directly, without a command. Spot 0 stays unmarked, 1 is
    // inserted and 2 is removed: the three states the cases combine.
    dots[1]->SetManualInAnalysisResult(true);
    dots[2]->SetManualNotInAnalysisResult(true);
    struct Case
    {
        std::vector<int> selected;
        const char* buttons;
    };
    // Insert is on if a selected spot is not inserted yet, remove if one is not removed yet, clear
    // if one has a mark. Spots {0, 1}: 0 can be inserted, both can be removed and 1 can be
    // cleared, hence "111".
    const Case cases[] = {
        {{}, "000"},     {{0}, "110"},    {{1}, "011"},         {{2}, "101"},
        {{1, 2}, "111"}, {{0, 1}, "111"}, {{3, 20, 40}, "110"},
    };
    for (const Case& c : cases) {
        Select(data, c.selected);
        EXPECT_EQ(Buttons(), c.buttons) << c.selected.size();
    }
    // The marks are counted over the whole grid: spots 1 and 2 count although the last case left
    // only 3, 20 and 40 selected. Those three make up the selected count below, so it depends on
    // the order of the cases.
    CountManualAnalysisResultDots count;
    (void)Grid(data).Accept(count);
    EXPECT_EQ(count.all, 48);
    EXPECT_EQ(count.inserted, 1);
    EXPECT_EQ(count.removed, 1);
    EXPECT_EQ(count.selected, 3);
}

TEST_F(AnalysisControlTest, MarksOfTheSelectionUndoneAndRedone)
{
    // Spots selected one by one in all three blocks: insert turns removed
    // spots into inserted ones, a second insert changes nothing and leaves
    // no undo step; undo brings back every spot's marks and the rows, also
    // undoing the older of two commands after the newer; redo applies them
    // again; the array is told to take the restored grid (1004).
    XData* data = Evaluation();
    AnalysisTableDocData* table = Table(data);
    const XColumn& integral = Column(data, 4);
    // The filter is filled directly, not by command, so the table has to be told through Update
    // and the undo buffer stays empty. With a threshold no spot reaches, only spots inserted by
    // hand can get a row, and the row names below mirror the '+' marks.
    table->GetFilter().GetAlternatives().GetItems() = {[&] {
        auto clauses = std::make_shared<AndDotConditionCollection>();
        clauses->GetItems() = {std::make_shared<DotCellValueAboveCondition>(integral, 1e9)};
        return clauses;
    }()};
    table->Update(AnalysisTableDocData::UPDATE_FILTER);
    ASSERT_EQ(table->GetRowCount(), 0) << "no spot passes the clause";
    std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    // Two of the three spots inserted next start as removed and spot 20 starts unmarked, so undo
    // has to bring back different marks and not just clear them.
    dots[5]->SetManualNotInAnalysisResult(true);
    dots[40]->SetManualNotInAnalysisResult(true);
    const std::string start = Marks(data);
    PanelAnalysisTableManual* manual = PanelOf<PanelAnalysisTableManual>();

    Select(data, {5, 20, 40});
    Press(manual->GetButton(1));
    const std::string inserted = Marks(data);
    EXPECT_EQ(inserted.substr(5, 1) + inserted.substr(20, 1) + inserted.substr(40, 1), "+++");
    EXPECT_EQ(RowNames(data), (std::vector<std::string>{"S5", "S20", "S40"}));
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Insert selection into analysis table");
    // Runs on the selection still in place, whose three spots are already inserted. Do() reports
    // false, and the count of 1 below is the step of the button press alone.
    EXPECT_FALSE(InsertSelectionIntoAnalysisTableCommand(*data, table).Do()) << "nothing new";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u);

    // One inserted and one unmarked spot: a single command turns both to '-'. Only S20 leaves the
    // rows, as spot 33 had none.
    Select(data, {20, 33});
    Press(manual->GetButton(2));
    const std::string removed = Marks(data);
    EXPECT_EQ(removed.substr(20, 1) + removed.substr(33, 1), "--");
    EXPECT_EQ(RowNames(data), (std::vector<std::string>{"S5", "S40"}));

    // Drops what the earlier commands recorded, so the list compared below holds only what this
    // undo sent.
    Array(data)->commands.clear();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Marks(data), inserted);
    EXPECT_EQ(Array(data)->commands, (std::vector<int>{1004}));
    // Back to '-' on 5 and 40 and no mark on 20. The clause rejects all other spots, so no row is
    // left.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Marks(data), start);
    EXPECT_TRUE(RowNames(data).empty());
    // The last Select named {20, 33}, yet redoing the first command has to mark 5, 20 and 40
    // again.
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(Marks(data), inserted);
    EXPECT_EQ(RowNames(data), (std::vector<std::string>{"S5", "S20", "S40"}));
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(Marks(data), removed);

    // Spot 5 is still inserted from the first command, so clearing its mark is possible and
    // inserting it is not. Once cleared, the buttons turn from "011" to "110".
    Select(data, {5});
    EXPECT_EQ(Buttons(), "011");
    Press(manual->GetButton(3));
    EXPECT_EQ(Marks(data)[5], '.');
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Remove analysis attribute from selected dots");
    EXPECT_EQ(Buttons(), "110");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Marks(data), removed);
}

TEST_F(AnalysisControlTest, ExcludingKindsIsAnUndoableCommand)
{
    XData* data = Evaluation();
    AnalysisTableDocData* table = Table(data);
    std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    // One spot for each kind of exclusion: a guide, an empty spot and one of bad quality. None of
    // them is excluded yet, so the table still has 48 rows after the update.
    dots[0]->SetFlags(GridEntry::GUIDE, true);
    dots[1]->SetFlags(GridEntry::EMPTY, true);
    dots[2]->GetValues(0).SetQuality(1);
    table->Update(AnalysisTableDocData::UPDATE_FILTER);
    ASSERT_EQ(table->GetRowCount(), 48);
    EXPECT_FALSE(ChangeAnalysisTableFilterCommand(*data, table, GridDotFilter(0, 0)).Do())
        << "unchanged: no command";
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
    // Both type bits and the quality mask catch one spot each: 48 - 3 = 45.
    ASSERT_TRUE(ChangeAnalysisTableFilterCommand(*data, table, GridDotFilter(0x0300, 0xFF)).Do());
    EXPECT_EQ(table->GetRowCount(), 45);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Change analysis table dot filtering");
    // A new filter replaces the old one instead of adding to it. Only the guide stays excluded,
    // the empty and the bad spot return: 48 - 1 = 47.
    ASSERT_TRUE(ChangeAnalysisTableFilterCommand(*data, table, GridDotFilter(0x0200, 0)).Do());
    EXPECT_EQ(table->GetRowCount(), 47);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(table->GetRowCount(), 45);
    EXPECT_EQ(table->GetFilter().GetExcludeDotTypes(), 0x0300);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(table->GetRowCount(), 48);
    // Redoes the first of the two commands only. The quality 0xFF tells it from the second, which
    // had 0.
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(table->GetFilter().GetExcludeDotQuality(), 0xFF);
    EXPECT_EQ(table->GetRowCount(), 45);
}

// The exclude panel shows the table's filter for the kinds the array has;
// a click runs the table's filter command, undone as one step.
TEST_F(AnalysisControlTest, ExcludePanelShowsAndChangesTheTablesFilter)
{
    XData* data = Evaluation();
    AnalysisTableDocData* table = Table(data);
    std::vector<GridDot*> dots = gridtest::Dots(Grid(data));
    dots[0]->SetFlags(GridEntry::GUIDE, true);
    dots[1]->SetFlags(GridEntry::EMPTY, true);
    dots[2]->GetValues(0).SetQuality(1);
    // Run as a command, this is an undo step of its own, so the undo further down takes back only
    // the click on the box.
    ASSERT_TRUE(ChangeAnalysisTableFilterCommand(*data, table, GridDotFilter(0x2200, 0)).Do());
    auto* panel = PanelOf<PanelAnalysisTableExcludeDots>();
    ASSERT_NE(panel, nullptr);
    panel->UpdatePanel();
    // Empty, guide, background, reference, bad quality: enabled and checked.
    std::string shown;
    // Two characters per box: 'e' or '-' for enabled, then 'x' or '.' for checked. "ex" in second
    // place is the guide box, enabled and checked because of 0x0200.
    for (int box = 1; box <= 5; ++box)
        shown += std::string(panel->GetBox(box).IsEnabled() ? "e" : "-") +
                 (panel->GetBox(box).IsChecked() ? "x" : ".");
    EXPECT_EQ(shown, "e.ex-.-.e.") << "no reference spots: its box off, though excluded";
    // The new filter follows the boxes, so 0x2200 becomes 0x0200: the reference box is off and its
    // bit 0x2000 is not carried over. Undo has to restore that bit as well as the quality.
    panel->GetBox(5).Check(true);
    panel->GetBox(5).Click();
    EXPECT_EQ(table->GetFilter().GetExcludeDotTypes(), 0x0200) << "the reference flag is gone";
    EXPECT_EQ(table->GetFilter().GetExcludeDotQuality(), 0xFF);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Change analysis table dot filtering");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(table->GetFilter().GetExcludeDotTypes(), 0x2200);
    EXPECT_EQ(table->GetFilter().GetExcludeDotQuality(), 0);
    (void)control->ReceiveMessage(77, 8, 0, data);
    // Read after the table's message (77, 8) just above, which makes the control update its
    // panels.
    EXPECT_FALSE(panel->GetBox(5).IsChecked()) << "the panel follows the undo";
}

TEST_F(AnalysisControlTest, TheFilterTextAndItsEditButton)
{
    // Two alternatives of two clauses: indented clauses joined by an
    // unindented "and" line, the alternatives by an "or" line. "Edit..."
    // opens the alternatives dialog; after OK the table's message brings
    // the panel's text up to date.
    XData* data = Evaluation();
    AnalysisTableDocData* table = Table(data);
    const XColumn& integral = Column(data, 4);
    const XColumn& net = Column(data, 8);
    // Builds a fresh AND list on each call, so the two alternatives share no clauses.
    auto clauses = [](std::vector<DotConditionPtr> items) {
        auto list = std::make_shared<AndDotConditionCollection>();
        list->GetItems() = std::move(items);
        return list;
    };
    table->GetFilter().GetAlternatives().GetItems() = {
        clauses({std::make_shared<DotCellValueAboveCondition>(integral, 100),
                 std::make_shared<DotCellValueBelowCondition>(net, 900)}),
        clauses({std::make_shared<DotCellValueAboveCondition>(net, 1000),
                 std::make_shared<DotCellValueBelowCondition>(integral, 2000)})};
    PanelAnalysisTableAlternatives* panel = PanelOf<PanelAnalysisTableAlternatives>();
    // The filter was changed directly and no message went out, so the panel has to be updated by
    // hand here. After the dialog and after the undo the text must follow without such a call.
    panel->UpdatePanel();
    const std::string i = integral.GetHeader().StdString(), n = net.GetHeader().StdString();
    const std::string expected = "    " + i + " >= 100.0\nand\n    " + n + " <= 900.0\nor\n    " +
                                 n + " >= 1000.0\nand\n    " + i + " <= 2000.0";
    EXPECT_EQ(panel->GetText().GetText().StdString(), expected);
    ASSERT_TRUE(panel->GetEditButton().IsEnabled());

    // The handler is set before the click because the dialog is modal and has to be answered while
    // it runs. Other dialogs are left alone by the cast.
    answers.OnDialog([&](SV::ModalDialog& d) {
        if (auto* dialog = dynamic_cast<DlgAlternatives*>(&d)) {
            EXPECT_EQ(dialog->GetAlternativeList().GetEntryCount(), 2);
            EXPECT_TRUE(dialog->PressButton(SV::RSC_PUSHBUTTON, 2)); // delete the second
            d.PressButton(SV::RSC_OKBUTTON, 1);
        }
    });
    // Answers yes to message boxes raised on the way, so none of them waits for a user.
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_YES; });
    panel->GetEditButton().Click();
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Change analysis table alternatives");
    EXPECT_EQ(panel->GetText().GetText().StdString(),
              "    " + i + " >= 100.0\nand\n    " + n + " <= 900.0");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(panel->GetText().GetText().StdString(), expected);
}

TEST_F(AnalysisControlTest, TheViewButtonOpensTheTable)
{
    XData* data = Evaluation();
    // Makes sure no table window is open beforehand; otherwise the check after the click would
    // prove nothing.
    ASSERT_EQ(data->GetDocWindow(77), nullptr);
    PanelOf<PanelAnalysisTableView>()->GetViewButton().Click();
    EXPECT_NE(data->GetDocWindow(77), nullptr);
    // Closes the window while the evaluation and the application are still alive, before the
    // fixture is torn down.
    data->CloseAllWindow(true);
}

TEST_F(AnalysisControlTest, MessagesItAnswers)
{
    // Which senders and kinds update which panels: the array and the table
    // every panel, the schematic display and the plots the manual panel on
    // a selection; the display's change is acknowledged without update.
    XData* data = Evaluation();
    PanelAnalysisTableManual* manual = PanelOf<PanelAnalysisTableManual>();
    PanelAnalysisTableAlternatives* filter = PanelOf<PanelAnalysisTableAlternatives>();
    struct Case
    {
        short from;
        int msg;
        XParam answer;
        bool manualUpdated;
        bool filterUpdated;
    };
    // The answer and the updates are checked separately: 1 means the control took the message, 0
    // that it did not. The pair (72, 8) is answered with 1 although no panel changes.
    const Case cases[] = {
        {70, 1, 1, true, true},   {70, 8, 1, true, true},  {77, 8, 1, true, true},
        {77, 3, 0, false, false}, {72, 1, 1, true, false}, {72, 8, 1, false, false},
        {72, 2, 0, false, false}, {73, 1, 1, true, false}, {74, 1, 1, true, false},
        {76, 1, 1, true, false},  {79, 1, 1, true, false}, {79, 8, 0, false, false},
        {78, 1, 0, false, false}, {0, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        // Sets up a state that only an update can change: with nothing selected, insert is
        // switched off and the filter text is made stale. Spot 7 is then selected quietly, since
        // the usual message (70, 1) would itself update the panels.
        Select(data, {}, true);
        manual->UpdatePanel();
        filter->GetText().SetText(S("stale"));
        Select(data, {7}, true);
        EXPECT_EQ(control->ReceiveMessage(c.from, c.msg, 0, data), c.answer)
            << c.from << " " << c.msg;
        // Reads the button directly and not through Buttons(), which would update the panel first
        // and hide a missing update. Insert is on only if the message made the panel notice spot
        // 7.
        EXPECT_EQ(manual->GetButton(1).IsEnabled(), c.manualUpdated) << c.from << " " << c.msg;
        EXPECT_EQ(filter->GetText().GetText().StdString() != "stale", c.filterUpdated)
            << c.from << " " << c.msg;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
