// The spotting and field pattern dialogs driven as a user would, through
// the definition control's edit panels over the real grid editors: a
// pattern drawn cell by cell, stored in "arr-spot.tbl" (read back by an
// outside reader of the labelled text format) and applied to the grid;
// the list maintenance and its messages word for word; the tool modes on
// single cells; tables that cannot be read or written.
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/grid_definition_panels.h"
#include "modules/array-measurement/spot_patterns.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/display/grid_editors.h"
#include "framework/app/x_tool_box.h"
#include "platform/sv/events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// Drives the pattern selection and edit dialogs through their own buttons, tools and cells, then
// checks what reaches the list box, the messages, the table on disk and the grid's editor. A test
// stores one handler per dialog title in onDialog, and the hook set in SetUp passes each modal
// dialog to its handler, so a button pressed in one handler can open a dialog that another handler
// answers. Start comes before StartSpots or StartFields, as it makes the control, data and window
// that they and the panel helpers use. Tables are read and written in a folder under the test's
// own directory.
std::string FileText(const std::string& path)
{
    // Binary mode keeps the bytes as stored, so two calls can be compared for an unchanged table.
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds the state that the handlers and the test body share. Handlers capture locals of the test
// by reference, so one may only run while those locals are alive.
class PatternDialogsTest : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        // The registered makers are saved by panel number before the next loop sets them to null;
        // TearDown puts them back, so tests run later in the same process find the registry as it
        // was.
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            kept.push_back(GetArrDefPanelMaker(ArrDefPanel(i)));
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), nullptr);
        tables = m_dir / "tables";
        std::filesystem::create_directories(tables);
        // From here on the pattern tables belong to this folder, so WriteSpots works even before
        // Start.
        InitArrayConfigTables(S(tables));
        // The title is recorded before any handler is looked up, so titles also holds dialogs that
        // no handler expected. An exact title wins over a prefix.
        answers.OnDialog([this](SV::ModalDialog& d) {
            const std::string title = d.GetText().StdString();
            titles.push_back(title);
            auto it = onDialog.find(title);
            if (it != onDialog.end()) {
                it->second(d);
                return;
            }
            // Keys also match as the start of a longer title; with several matches the first in
            // map order answers. The empty key is skipped because it would match every title.
            for (auto& [prefix, answer] : onDialog)
                if (!prefix.empty() && title.rfind(prefix, 0) == 0) return answer(d);
            // A dialog that no handler claims ends as cancelled, and its title stays in titles for
            // the test to check.
            d.EndDialog(SV::RET_CANCEL);
        });
    }
    void TearDown() override
    {
        // The control is still null if the test ended before Start. It is terminated while the
        // emptied panel registry is in place, and the makers return after that.
        if (control) control->Terminate();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }

    void Start()
    {
        // The control is made, listed and acquired before the data is shown, so that it is there
        // to take the ActivateData call that ends this method.
        control = new ArrayDefinitionControl(DynamicLibrary(), "dezev510test",
                                             ArrayDefinitionControl::NAME);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        // Replaces any data a test had set before, so pointers and references taken from the
        // earlier data do not describe what the editors work on after Start.
        data = SpotData();
        window = ShowImage(data);
        app.ActivateData(data);
        control->ActivateData(data);
    }
    // The spotting editor started as "Define Spots" does.
    void StartSpots()
    {
        // Edit level and selection are set before UpdatePanels, so the panels are brought up to
        // date with them when the tool is clicked.
        Table(data).ChangeEditLevel(1);
        Table(data).GetArrayData().SelectAll();
        control->UpdatePanels();
        // A fatal assertion in a helper returns from the helper only; the calling test goes on and
        // has to check what it depends on.
        ASSERT_TRUE(control->GetDefinitionPanel()->GetTools()->ClickItem(1253));
        ASSERT_NE(SpotInfo(), nullptr);
    }
    void StartFields()
    {
        ASSERT_TRUE(control->GetDefinitionPanel()->GetTools()->ClickItem(1251));
    }
    // Finds the panel by its type, not by a fixed position, and gives null when the control has
    // none.
    PanelEditSpotting* SpotPanel() const
    {
        for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
            if (auto* p = dynamic_cast<PanelEditSpotting*>(control->GetEditPanels().GetPanel(i)))
                return p;
        return nullptr;
    }
    // Gives null when the window has no editor or one of another type, so it also tells whether
    // the spotting editor is running. It asks the window anew on each call, because a dialog ended
    // with OK changes the matrix.
    const SpottingMatrixInfo* SpotInfo() const
    {
        auto* editor = dynamic_cast<GridSpottingEditor*>(window->GetXEditor());
        return editor ? static_cast<const SpottingMatrixInfo*>(editor->GetData()) : nullptr;
    }
    // The pattern tool of the spotting sub-panel: the selection dialog.
    bool RunSpottingTool()
    {
        // Needs StartSpots first, as the panel and its sub-panel are used without a null check.
        // The click returns after the dialog has been answered, so results can be checked right
        // away.
        return SpotPanel()->GetSubPanel()->GetTools()->ClickItem(1254);
    }
    // The command itself: whether the dialog ended with OK.
    bool RunSpotting() { return SelectSpottingPatternCommand(*data).Do(); }
    static std::vector<std::string> Names(SV::ListBox& list)
    {
        // Keeps the order of the list box, so comparisons check the sequence as well as the names.
        std::vector<std::string> out;
        for (uint16_t i = 0; i < list.GetEntryCount(); ++i)
            out.push_back(list.GetEntry(i).StdString());
        return out;
    }
    // A click on a cell of the view as the mouse gives it.
    static void ClickCell(PatternView& view, short row, short col, bool left = true)
    {
        // Aims at the middle of the cell, away from borders shared with its neighbours. The sum is
        // taken as int before the cast back to short: edges 20 and 39 give 29.
        const SV::T_RECTANGLE<short> r = view.CellRect(row, col);
        const SV::T_POINT<short> at(short((r.Left() + r.Right()) / 2),
                                    short((r.Top() + r.Bottom()) / 2));
        view.MouseButtonDown(
            SV::MouseEvent(at, 1, 0, left ? SV::MOUSE_LEFT : SV::MOUSE_RIGHT));
    }
    static std::vector<std::string> CellTexts(const GridMatrixInfo& info)
    {
        // Goes row by row, with the text before the bar and the marks after it: "e|" is text
        // alone, "|(Bkg, Ref)" marks alone and "|" an empty cell.
        std::vector<std::string> out;
        for (short r = 0; r < info.GetRows(); ++r)
            for (short c = 0; c < info.GetCols(); ++c)
                out.push_back(info.GetRepeatPatternText(r, c).StdString() + "|" +
                              info.GetFlagsText(r, c).StdString());
        return out;
    }
    void WriteSpots(std::initializer_list<std::shared_ptr<SpottingMatrixInfo>> entries)
    {
        // The list is built from nothing, so the table is written with these entries alone.
        SpottingMatrixInfoList list;
        for (const auto& e : entries)
            list.AddEntry(e);
        ASSERT_EQ(WriteSpottingPatterns(list), XERR_NONE);
    }
    static std::shared_ptr<SpottingMatrixInfo> Pattern(const char* name, short rows, short cols)
    {
        // The repeat pattern is set up here, so a caller can set single cells afterwards, as the
        // naming test does with its guide cell.
        auto info = std::make_shared<SpottingMatrixInfo>(rows, cols);
        info->SetName(S(name));
        info->InitRepeatPattern(true);
        return info;
    }

    // Keyed by the full dialog title or its beginning. Assigning to a key replaces the handler,
    // which lets one test answer the same dialog differently in turn.
    std::map<std::string, std::function<void(SV::ModalDialog&)>> onDialog;
    // The titles in the order the dialogs opened; an empty list proves that none was built.
    std::vector<std::string> titles;
    // Indexed by the number of the ArrDefPanel value, in the order SetUp pushed them.
    std::vector<ArrDefPanelMaker> kept;
    std::string tables;
    ArrayDefinitionControl* control = nullptr;
    XData* data = nullptr;
    XDocWin* window = nullptr;
};

TEST_F(PatternDialogsTest, ADrawnPatternIsStoredReadBackOutsideAndApplied)
{
    // Drawn cell by cell in "Add", kept in arr-spot.tbl as the labelled
    // text format writes it (an outside reader finds each cell's text),
    // and handed to the spotting editor on OK.
    Start();
    StartSpots();
    // The strokes below reach column 3 and the expected texts list 12 cells, so the test stops
    // here if the grid is not 3 by 4.
    const short rows = SpotInfo()->GetRows(), cols = SpotInfo()->GetCols();
    ASSERT_EQ(rows, 3);
    ASSERT_EQ(cols, 4);
    std::vector<std::string> fieldTexts;
    onDialog["Add Spotting Pattern"] = [&](SV::ModalDialog& d) {
        auto& edit = dynamic_cast<DlgEditSpottingPattern&>(d);
        edit.GetNameField().SetText(S("Membrane"));
        PatternView& view = edit.GetView();
        // Each stroke is one tool choice and one click. Mode 1 gives "e", mode 2 "g", mode 4 with
        // control 3 "c3", and mode 3 a replicate: index 5 of 1 gives "5", index 10 of 3 gives
        // "3b". Modes 5 and 6 hit the same cell, so both marks must add up there.
        const struct
        {
            short mode, row, col, repeated, index, control;
        } strokes[] = {
            {1, 0, 0, 1, 1, 1}, {2, 0, 1, 1, 1, 1},  {4, 0, 2, 1, 1, 3},
            {3, 0, 3, 1, 5, 1}, {3, 1, 0, 3, 10, 1}, {5, 1, 1, 1, 1, 1},
            {6, 1, 1, 1, 1, 1},
        };
        for (const auto& s : strokes) {
            // The repeat count is set and announced through Modify before the index, because the
            // index field's text depends on it.
            edit.GetRepeatedField().SetValue(s.repeated);
            edit.GetRepeatedField().Modify();
            edit.GetIndexField().SetIndex(s.index);
            edit.GetControlField().SetValue(s.control);
            ASSERT_TRUE(edit.GetTools().ClickItem(uint16_t(s.mode)));
            EXPECT_EQ(view.GetEditMode(), s.mode);
            EXPECT_TRUE(edit.GetTools().IsItemChecked(uint16_t(s.mode)));
            ClickCell(view, s.row, s.col);
            // Read after the click, since drawing a replicate moves the index on; this records the
            // value offered for the next cell.
            fieldTexts.push_back(edit.GetIndexField().GetText().StdString());
        }
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
        // The press runs the whole "Add" dialog, answered by the handler above, before it returns.
        // The list can therefore be checked on the next lines.
        d.PressButton(SV::RSC_PUSHBUTTON, 1); // "Add"
        auto& select = dynamic_cast<DlgSelectSpottingPattern&>(d);
        EXPECT_EQ(Names(select.GetListBox()), std::vector<std::string>{"Membrane"});
        EXPECT_EQ(select.GetListBox().GetSelectEntry().StdString(), "Membrane");
        EXPECT_TRUE(select.GetModifyButton().IsEnabled());
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    ASSERT_TRUE(RunSpottingTool());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The replicate field counted on: " 6 " after 5; " 4c " (v 11 of 3) after
    // the "3b" cell (v 10).
    ASSERT_EQ(fieldTexts.size(), 7u);
    EXPECT_EQ(fieldTexts[3], " 6 ");
    EXPECT_EQ(fieldTexts[4], " 4c ");

    const std::vector<std::string> drawn = {"e|",    "g|", "c3|", "5|", "3b|", "|(Bkg, Ref)",
                                            "|",     "|",  "|",   "|",  "|",   "|"};
    ASSERT_NE(SpotInfo(), nullptr);
    EXPECT_EQ(SpotInfo()->GetName().StdString(), "Membrane");
    EXPECT_EQ(CellTexts(*SpotInfo()), drawn) << "applied to the grid";
    // Index 10 with 3 repeats divides into number 3 and remainder 1; the remainder is the
    // sub-index, shown as the letter b.
    const PatternEntry* letter = SpotInfo()->GetRepeatPatternEntry(1, 0);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->GetFlags(), 0x400);
    EXPECT_EQ(letter->GetNumber(), 3);
    EXPECT_EQ(letter->GetSubIndex(), 1);

    // The file, read without our reader.
    const std::string path = GetSpotTablePath().StdString();
    // The script keeps a stack of block labels, pushing the line before each "{", so it knows when
    // it is inside PATTERN. Since each cell ends with "|", splitting "e|g|c3|5|" gives five
    // pieces, and the empty last one is dropped to leave the four cells.
    const std::string reader = R"(
import sys
# The labelled text format: LABEL { KEY=VALUE; ... } with nested blocks;
# a PATTERN block holds one line per row, each cell's text and marks
# followed by "|".
lines = open(sys.argv[1], encoding='cp1252').read().splitlines()
stack, groups, rows = [], [], None
last = None
for raw in lines:
    s = raw.strip()
    if s == '{':
        stack.append(last)
        if last == 'SPOTTING': groups.append({'rows': []})
        continue
    if s == '}':
        stack.pop()
        continue
    if stack and stack[-1] == 'PATTERN':
        if s: groups[-1]['rows'].append(s.split('|')[:-1])
        continue
    if '=' in s and stack and stack[-1] == 'SPOTTING':
        k, v = s.rstrip(';').split('=', 1)
        groups[-1][k] = v.strip('"')
    last = s
for g in groups:
    print(g['NAME'], g['ROWS'], g['COLUMNS'])
    print(';'.join('/'.join(r) for r in g['rows']))
)";
    const std::string out = Python(reader, path);
    // Adds the table's full text to a failure of the check below.
    SCOPED_TRACE(FileText(path));
    // Cells are joined by "/" and rows by ";", so empty cells stay countable: the second row ends
    // in "//" for its two empty cells, and the third is "///" for four.
    EXPECT_EQ(out, "Membrane 3 4\ne/g/c3/5;3b/(Bkg, Ref)//;///\n");
}


TEST_F(PatternDialogsTest, ListMaintenanceSpeaksWordForWord)
{
    // Each refusal names the pattern and leaves the dialog open; "Remove"
    // asks first and, for the last entry, leaves a new 1 x 1 matrix with
    // "Modify" and "Remove" disabled.
    WriteSpots({Pattern("Quad", 3, 4), Pattern("Pair", 1, 2)});
    Start();
    StartSpots();
    const std::string taken = "Spotting pattern with name 'Pair' is already in the list.\n\n";
    // Adding under the taken name asks first: No leaves the edit dialog open, Yes closes it.
    // Changing "Quad" to the name of another entry is refused without a choice, and an empty name
    // is refused before any name is compared.
    const struct
    {
        const char* name;   // typed in the edit dialog
        bool modify;        // "Modify" of "Quad" instead of "Add"
        short reply;        // to the query
        const char* message;
        bool closes;        // the edit dialog ends with OK
    } cases[] = {
        {"", false, SV::RET_OK, "A name is required for the spotting pattern.", false},
        {"Pair", false, SV::RET_NO, "Overwrite the existing spotting pattern?", false},
        {"Pair", true, SV::RET_OK, "Cannot update current pattern.", false},
        {"Pair", false, SV::RET_YES, "Overwrite the existing spotting pattern?", true},
    };
    // Each round cancels the selection dialog, so even the accepted overwrite does not reach the
    // table and the next case starts again from "Quad" and "Pair".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.modify ? " modify" : " add"));
        messages.clear();
        reply = c.reply;
        bool closed = false;
        onDialog[c.modify ? "Modify Spotting Pattern: Quad" : "Add Spotting Pattern"] =
            [&](SV::ModalDialog& d) {
                dynamic_cast<DlgEditSpottingPattern&>(d).GetNameField().SetText(S(c.name));
                d.PressButton(SV::RSC_OKBUTTON, 1);
                // The edit dialog counts as closed when it no longer runs or already has the OK
                // result. One that is still open is cancelled on the next line, so that the button
                // press in the selection handler can return.
                closed = !d.IsInExecute() || d.GetResult() == SV::RET_OK;
                if (d.IsInExecute()) d.PressButton(SV::RSC_CANCELBUTTON, 1);
            };
        onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
            auto& select = dynamic_cast<DlgSelectSpottingPattern&>(d);
            // SelectEntry marks the entry and Select then reports the choice as a user's click
            // would, before the button acts on it.
            select.GetListBox().SelectEntry(S("Quad"));
            select.GetListBox().Select();
            // The push buttons are numbered from 1: "Add", "Modify" and, further down, "Remove" as
            // 3.
            d.PressButton(SV::RSC_PUSHBUTTON, c.modify ? 2 : 1);
            d.PressButton(SV::RSC_CANCELBUTTON, 1);
        };
        ASSERT_FALSE(RunSpotting()) << "cancelled";
        ASSERT_EQ(messages.size(), 1u);
        const std::string& m = messages.front();
        if (std::string(c.name) == "Pair")
            EXPECT_EQ(m, taken + c.message);
        else
            EXPECT_EQ(m, c.message);
        EXPECT_EQ(closed, c.closes);
        // The handlers refer to this round's closed flag, which ends with the round, so they are
        // dropped before the next one.
        onDialog.clear();
    }

    // Remove: No keeps, Yes removes; the last one leaves a 1 x 1 matrix.
    std::vector<std::string> left;
    // These start at the opposite of what is expected, so the checks fail if the handler does not
    // run.
    bool modifyOn = true, removeOn = true;
    short shownRows = 0;
    onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
        auto& select = dynamic_cast<DlgSelectSpottingPattern&>(d);
        // Each name is removed twice, first answered No and then Yes. The second press needs the
        // entry that the No has kept.
        for (const char* name : {"Quad", "Pair"}) {
            select.GetListBox().SelectEntry(S(name));
            select.GetListBox().Select();
            reply = SV::RET_NO;
            d.PressButton(SV::RSC_PUSHBUTTON, 3);
            reply = SV::RET_YES;
            d.PressButton(SV::RSC_PUSHBUTTON, 3);
        }
        left = Names(select.GetListBox());
        modifyOn = select.GetModifyButton().IsEnabled();
        removeOn = select.GetRemoveButton().IsEnabled();
        // The spotting editor is open here, so the matrix left after the last removal has the
        // grid's three rows.
        shownRows = select.GetShown().GetRows();
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    };
    messages.clear();
    ASSERT_FALSE(RunSpotting());
    EXPECT_TRUE(left.empty());
    EXPECT_FALSE(modifyOn);
    EXPECT_FALSE(removeOn);
    EXPECT_EQ(shownRows, 3) << "the grid's matrix, with empty cells";
    // Two patterns with two queries each make four: the first two are for "Quad", the last two for
    // "Pair".
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "This operation cannot be undone.\nDo you want remove spotting pattern "
                           "'Quad' from the list?");
    EXPECT_EQ(messages[3], "This operation cannot be undone.\nDo you want remove spotting pattern "
                           "'Pair' from the list?");
    // Cancel: the table keeps both.
    SpottingMatrixInfoList stored;
    ASSERT_EQ(ReadSpottingPatterns(stored), XERR_NONE);
    EXPECT_EQ(stored.GetCount(), 2);
}

TEST_F(PatternDialogsTest, TheGridsPatternIsNamedFreshlyWhenTheListDisagrees)
{
    // An unnamed pattern of the grid gets the first free "(n)"; a named one
    // whose name the list holds with other cells gets "(n)" appended; when
    // every "(n)" is taken the pattern has no name and is missing from the
    // list, which the dialog says.
    auto other = Pattern("Quad", 3, 4);
    (void)other->SetRepeatPatternEntry(0, 0, PatternEntry(PatternEntry::TYPE_GUIDE, 0, -1), true);
    // The list holds "Quad" with a guide cell and "(0)". An unnamed pattern therefore gets "(1)",
    // and "Quad" with other cells gets "Quad(0)", which is still free. With "(0)" to "(999)" all
    // present no number is left and the name stays empty.
    const struct
    {
        const char* gridName;
        bool fillAll; // "(0)" to "(999)" all in the list
        const char* shown;
        const char* message;
    } cases[] = {
        {"", false, "(1)", ""},
        {"Quad", false, "Quad(0)", ""},
        {"", true, "", "Defined pattern is missing in the list."},
    };
    Start();
    StartSpots();
    int32_t mark = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gridName);
        SpottingMatrixInfoList list;
        list.AddEntry(other);
        list.AddEntry(Pattern("(0)", 1, 1));
        if (c.fillAll)
            for (int n = 1; n <= 999; ++n)
                list.AddEntry(Pattern(("(" + std::to_string(n) + ")").c_str(), 1, 1));
        // Written before the command runs, because the dialog reads the table when it opens.
        ASSERT_EQ(WriteSpottingPatterns(list), XERR_NONE);
        // Works on a copy, so the editor's own matrix changes only through SetData.
        SpottingMatrixInfo mine(*SpotInfo());
        mine.SetName(S(c.gridName));
        mine.InitRepeatPattern(true);
        // Cells of their own each time: the editor takes only a change.
        (void)mine.SetRepeatPatternEntry(2, 3, PatternEntry(0, ++mark, -1), true);
        auto* editor = dynamic_cast<GridSpottingEditor*>(window->GetXEditor());
        // SetData must report a change; if it refused, the dialog would show the pattern of the
        // previous case.
        ASSERT_TRUE(editor->SetData(&mine));
        std::string shown, selected;
        int count = 0;
        onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
            auto& select = dynamic_cast<DlgSelectSpottingPattern&>(d);
            shown = select.GetShown().GetName().StdString();
            selected = select.GetListBox().GetSelectEntry().StdString();
            count = select.GetList().GetCount();
            d.PressButton(SV::RSC_CANCELBUTTON, 1);
        };
        messages.clear();
        ASSERT_FALSE(RunSpotting());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(selected, c.shown);
        // The grid's pattern joins the list; the unnamed one is added again
        // when the dialog finds it missing.
        EXPECT_EQ(count, list.GetCount() + (c.fillAll ? 2 : 1));
        // An empty message text means the dialog has to stay silent.
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
        } else {
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
    }
}

TEST_F(PatternDialogsTest, ToolModesActOnSingleCells)
{
    // The other button clears only cells of the mode's kind; "Clear
    // Attributes" clears the marks too; the replicate field shows v or
    // v / c + 1 with its letter and gives the cell v / c.
    Start();
    StartSpots();
    onDialog["Add Spotting Pattern"] = [&](SV::ModalDialog& d) {
        auto& edit = dynamic_cast<DlgEditSpottingPattern&>(d);
        PatternView& view = edit.GetView();
        GridMatrixInfo& info = edit.GetInfo();
        // Choosing the mode before each click keeps the strokes independent of the tool used last.
        // The left button draws and the right one clears.
        auto draw = [&](short mode, short r, short c, bool left = true) {
            edit.ChooseMode(mode);
            ClickCell(view, r, c, left);
        };
        draw(1, 0, 0);
        draw(2, 0, 1);
        // The index is set before the stroke because the cell takes the value that the field holds
        // at the click.
        edit.GetIndexField().SetIndex(5);
        draw(3, 0, 2);
        // Two marks on one cell, so that clearing one of them below can be told from clearing
        // both.
        draw(5, 0, 3);
        draw(6, 0, 3);
        // Right button in "Assign as Empty" over all four.
        for (short c = 0; c < 4; ++c)
            draw(1, 0, c, false);
        EXPECT_EQ(info.GetRepeatPatternText(0, 0).StdString(), "");
        EXPECT_EQ(info.GetRepeatPatternText(0, 1).StdString(), "g") << "a guide stays";
        EXPECT_EQ(info.GetRepeatPatternText(0, 2).StdString(), "5");
        EXPECT_EQ(info.GetFlagsText(0, 3).StdString(), "(Bkg, Ref)");
        // The right button in mode 5 takes away its own mark only; the one from mode 6 stays.
        draw(5, 0, 3, false);
        EXPECT_EQ(info.GetFlagsText(0, 3).StdString(), "(Ref)");
        // Puts a replicate on the cell that still has "(Ref)", so that mode 7 has both a text and
        // a mark to clear.
        draw(3, 0, 3);
        draw(7, 0, 3, false);
        EXPECT_EQ(info.GetRepeatPatternText(0, 3).StdString(), "");
        EXPECT_EQ(info.GetFlagsText(0, 3).StdString(), "") << "marks cleared as well";
        // The replicate index field.
        const struct
        {
            int32_t repeated, index;
            const char* text;
            PatternEntry entry;
        } cases[] = {
            {1, 5, " 5 ", PatternEntry(0, 5, -1)},
            {3, 7, " 3b ", PatternEntry(0x400, 2, 1)},
            {2, 1, " 1b ", PatternEntry(0x400, 0, 1)},
            {4, 1199, " 300d ", PatternEntry(0x400, 299, 3)},
        };
        for (const auto& c : cases) {
            edit.GetRepeatedField().SetValue(c.repeated);
            edit.GetRepeatedField().Modify();
            edit.GetIndexField().SetIndex(c.index);
            // The text is checked before the click, because a left click moves the index on.
            EXPECT_EQ(edit.GetIndexField().GetText().StdString(), c.text);
            edit.ChooseMode(3);
            ClickCell(view, 1, 0);
            EXPECT_EQ(*info.GetRepeatPatternEntry(1, 0), c.entry) << c.text;
            // The right click clears the cell and steps the index back. Index 1199 goes up to
            // 1200, the top of the range, and still returns.
            ClickCell(view, 1, 0, false);
            EXPECT_EQ(edit.GetIndexField().GetIndex(), c.index) << "up, then down again";
            EXPECT_EQ(info.GetRepeatPatternText(1, 0).StdString(), "") << "cleared";
        }
        edit.GetIndexField().Step(5000);
        EXPECT_EQ(edit.GetIndexField().GetIndex(), 1200) << "clamped to the range";
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    };
    onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
        d.PressButton(SV::RSC_PUSHBUTTON, 1);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    };
    ASSERT_FALSE(RunSpotting());
    // All the checks above sit in the "Add" handler, so this makes sure that the dialog opened at
    // all.
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Add Spotting Pattern"), titles.end());
}

TEST_F(PatternDialogsTest, AnUnreadableTableIsNeverWrittenOverAndAFailedWriteIsShown)
{
    // The user's table that cannot be read stays as it is after OK, and
    // both cases name the table's path.
    Start();
    StartSpots();
    const std::string path = GetSpotTablePath().StdString();
    const std::string garbage = "SPOTTING\n{\nNAME=\"Kept\";\nROWS=3;\nLABELPREFIX=\"A;";
    // The temporary stream is closed at the end of this statement, so the table is complete on
    // disk before the dialog reads it.
    std::ofstream(path, std::ios::binary) << garbage;
    onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
        auto& select = dynamic_cast<DlgSelectSpottingPattern&>(d);
        EXPECT_TRUE(select.ReadFailed());
        d.PressButton(SV::RSC_PUSHBUTTON, 1);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    onDialog["Add Spotting Pattern"] = [&](SV::ModalDialog& d) {
        dynamic_cast<DlgEditSpottingPattern&>(d).GetNameField().SetText(S("New"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    messages.clear();
    // OK still counts as success: the list is not stored, but the chosen pattern is applied to the
    // grid.
    EXPECT_TRUE(RunSpotting());
    EXPECT_EQ(FileText(path), garbage) << "the table keeps its bytes";
    // The first message comes from reading the table, the second from OK declining to write over
    // it.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(path + ", line 5"), std::string::npos)
        << "the table and the line it is cut at: " << messages[0];
    EXPECT_EQ(messages[1], "The pattern table " + path + " could not be read; it is left unchanged.");
    EXPECT_EQ(SpotInfo()->GetName().StdString(), "New") << "the pattern still reaches the grid";

    // A table that cannot be written: its folder is a file.
    const std::string blocked = m_dir / "blocked";
    // With a plain file where the folder should be, no table can exist or be created below it.
    // Reading finds no table, which is not a read failure, and only the write on OK fails.
    std::ofstream(blocked) << "x";
    InitArrayConfigTables(S(blocked));
    messages.clear();
    onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
        EXPECT_FALSE(dynamic_cast<DlgSelectSpottingPattern&>(d).ReadFailed()) << "no table yet";
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    // The command reports success here too, although the list could not be written; the one
    // message is the only sign of it.
    EXPECT_TRUE(RunSpotting());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(GetSpotTablePath().StdString()), std::string::npos) << messages[0];
}

TEST_F(PatternDialogsTest, WithoutAnEditorTheFirstReadListAndANewMatrixShow)
{
    // No editor: the list as read and a 1 x 1 template; OK writes the list
    // and changes nothing on the grid. Without the definition control no
    // dialog is built.
    WriteSpots({Pattern("Quad", 3, 4)});
    // Must stay ahead of Start: the commands have data here but no definition control, and both
    // have to return false without opening a dialog.
    data = SpotData();
    EXPECT_FALSE(SelectSpottingPatternCommand(*data).Do()) << "no definition control";
    EXPECT_FALSE(SelectFieldPatternCommand(*data).Do());
    EXPECT_TRUE(titles.empty()) << titles.front();
    Start();
    const std::string before = FileText(GetSpotTablePath().StdString());
    // Starting values that differ from the expected ones, so a handler that does not run is
    // noticed.
    std::vector<std::string> names;
    short rows = 0;
    bool patterned = true;
    onDialog["Select Spotting Pattern"] = [&](SV::ModalDialog& d) {
        auto& select = dynamic_cast<DlgSelectSpottingPattern&>(d);
        names = Names(select.GetListBox());
        rows = select.GetTemplate().GetRows();
        patterned = select.GetShown().HasRepeatPattern();
        // Without an editor there is no grid pattern to look up in the list, so nothing is
        // selected.
        EXPECT_EQ(select.GetListBox().GetSelectEntryCount(), 0);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    // Taken as a copy before the command runs, to compare the grid's labels after OK.
    const NumerationInfo gridLabels = Table(data).GetArrayData().GetNumerationInfo();
    EXPECT_TRUE(SelectSpottingPatternCommand(*data).Do());
    EXPECT_EQ(names, std::vector<std::string>{"Quad"});
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(patterned);
    EXPECT_EQ(FileText(GetSpotTablePath().StdString()), before) << "written back as read";
    EXPECT_EQ(Table(data).GetArrayData().GetNumerationInfo(), gridLabels);
}

TEST_F(PatternDialogsTest, AFieldPatternReachesTheFrameAndItsTable)
{
    // The frame editor's pattern tool: the field editor offers the replicate
    // and the clear tool only; the pattern goes to arr-field.tbl and the
    // frame.
    Start();
    StartFields();
    PanelEditFields* panel = nullptr;
    // The spot helpers look for another panel type, so the field panel is searched for here.
    for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
        if (auto* p = dynamic_cast<PanelEditFields*>(control->GetEditPanels().GetPanel(i)))
            panel = p;
    ASSERT_NE(panel, nullptr);
    std::vector<uint16_t> items;
    onDialog["Add Field Pattern"] = [&](SV::ModalDialog& d) {
        auto& edit = dynamic_cast<DlgEditFieldPattern&>(d);
        for (uint16_t i = 0; i < edit.GetTools().GetItemCount(); ++i)
            if (const uint16_t id = edit.GetTools().GetItemId(i)) items.push_back(id);
        edit.GetNameField().SetText(S("Halves"));
        edit.ChooseMode(3);
        // One index for each click: the first cell takes 1, the field counts on and the second
        // takes 2.
        ClickCell(edit.GetView(), 0, 0);
        ClickCell(edit.GetView(), 0, 1);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    onDialog["Select Field Pattern"] = [&](SV::ModalDialog& d) {
        d.PressButton(SV::RSC_PUSHBUTTON, 1);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    ASSERT_TRUE(panel->GetSubPanel()->GetTools()->ClickItem(1257));
    EXPECT_EQ(items, (std::vector<uint16_t>{3, 7}));
    auto* editor = dynamic_cast<GridEntryEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    // The cast is unchecked and relies on StartFields having opened the editor whose data is the
    // field frame.
    const auto* frame = static_cast<const FieldMatrixInfo*>(editor->GetData());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName().StdString(), "Halves");
    EXPECT_EQ(frame->GetRepeatPatternText(0, 0).StdString(), "1");
    EXPECT_EQ(frame->GetRepeatPatternText(0, 1).StdString(), "2");
    FieldMatrixInfoList stored;
    // Reads the table from disk, so the pattern is proven to be stored and not just applied to the
    // frame.
    ASSERT_EQ(ReadFieldPatterns(stored), XERR_NONE);
    ASSERT_EQ(stored.GetCount(), 1);
    EXPECT_EQ(stored[0]->GetName().StdString(), "Halves");
    // The name is expected at position 1, behind one other entry in the panel's list.
    EXPECT_EQ(panel->GetSubPanel()->GetPatternList()->GetEntry(1).StdString(), "Halves")
        << "the panel read its list again";
}

} // namespace VEXA_UNITY_ID
} // namespace
