// The array labelling: the label control as the user clicks it, the
// dialog "Array Labeling" and the command that applies it, checked against
// an outside listing of the labels every orientation gives.
#include "modules/array-measurement/array_definition_control.h"
#include "modules/array-measurement/array_labelling.h"
#include "modules/array-measurement/grid_definition_panels.h"
#include "modules/array-measurement/label_edit_ctl.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include "array/display/grid_editors.h"
#include "framework/app/x_tool_box.h"
#include "platform/sv/events.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// Runs the labelling dialogs and menus without a user. SetUp installs a dialog handler and a menu
// handler, and a test sets onDialog and popupChoice before it triggers a dialog or menu. Start
// then builds the definition control, an evaluation with a grid over spots and its image window; a
// test that needs only static functions leaves it out. TearDown terminates the control before it
// restores the panel makers that SetUp replaced.
class LabellingTest : public ArrayTableTest
{
protected:
    void SetUp() override
    {
        ArrayTableTest::SetUp();
        // Saved before the next loop overwrites them, because the makers are registered through
        // free functions and outlive the test. Index i of kept belongs to panel i, which TearDown
        // relies on when it puts them back.
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            kept.push_back(GetArrDefPanelMaker(ArrDefPanel(i)));
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), nullptr);
        // The title is recorded before the dialog is answered. Without an onDialog the dialog is
        // cancelled, so one that a test did not expect changes nothing and does not wait for
        // input.
        answers.OnDialog([this](SV::ModalDialog& d) {
            titles.push_back(d.GetText().StdString());
            if (onDialog)
                onDialog(d);
            else
                d.EndDialog(SV::RET_CANCEL);
        });
        // Writes each item as its id, a "*" when checked, a space and the text, such as "1* Rows
        // by Columns"; entries with id 0 are left out. popupChoice is read when the menu opens, so
        // it must be set before the click, and it stays in force for later menus until a test
        // changes it.
        answers.OnPopupMenu([this](SV::PopupMenu& menu) -> uint16_t {
            std::vector<std::string> items;
            for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
                if (const uint16_t id = menu.GetItemId(i))
                    items.push_back(std::to_string(id) + (menu.IsItemChecked(id) ? "*" : "") +
                                    " " + menu.GetItemText(id).StdString());
            popups.push_back(items);
            return popupChoice;
        });
    }
    void TearDown() override
    {
        // Null when the test never called Start.
        if (control) control->Terminate();
        for (int i = 0; i < int(ArrDefPanel::COUNT); ++i)
            RegisterArrDefPanel(ArrDefPanel(i), kept[size_t(i)]);
        ArrayTableTest::TearDown();
    }
    void Start()
    {
        control = new ArrayDefinitionControl(DynamicLibrary(), "dezev510test",
                                             ArrayDefinitionControl::NAME);
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
        // The evaluation and its image window must exist before the activation below, since the
        // grid editors start on that window. The application and the control are each told of the
        // active evaluation.
        data = SpotData();
        window = ShowImage(data);
        app.ActivateData(data);
        control->ActivateData(data);
    }
    // "Label" of every row with the spot's centre, tab-separated lines.
    std::string LabelsWithPositions()
    {
        // Walks the rows in table order and pairs each label with its spot's position, so a reader
        // can check the label by where the spot lies, whatever the sorting.
        GridDocData& table = Table(data);
        std::ostringstream s;
        for (int32_t r = 0; r < table.GetRowCount(); ++r) {
            const GridDot* dot = table.GetRowDot(r);
            s << dot->GetPosition().X() << "\t" << dot->GetPosition().Y() << "\t"
              << Cell(table, 2, r) << "\n";
        }
        return s.str();
    }

    // The tests' handlers capture locals by reference, so a handler must be replaced before
    // another dialog opens once those locals are gone.
    std::function<void(SV::ModalDialog&)> onDialog;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> popups;
    // 0 serves to read a menu without choosing from it.
    uint16_t popupChoice = 0;
    std::vector<ArrDefPanelMaker> kept;
    ArrayDefinitionControl* control = nullptr;
    XData* data = nullptr;
    XDocWin* window = nullptr;
};

// The dialog as the user runs it: "global labels", then the scheme and the
// orientation from the label control's menus.
struct Choice
{
    uint16_t scheme;      // scheme menu item
    uint16_t orientation; // orientation menu item, 0 for none
    bool global;
};

TEST_F(LabellingTest, EveryOrientationGivesTheLabelsAnOutsideListingExpects)
{
    // For the eight matrix and the eight sequential orientations the "Label"
    // column equals what Python lists from the menu texts' directions.
    Start();
    // All eight values of the orientation bits, 0x00 to 0x70. The evaluation is shared by all 16
    // rounds, so each round starts from the labelling the one before it stored.
    const uint16_t codes[] = {0x00, 0x10, 0x50, 0x40, 0x70, 0x60, 0x20, 0x30};
    std::ostringstream rows;
    for (const bool sequential : {false, true})
        for (const uint16_t code : codes) {
            // The same orientation code is looked up separately for matrix and sequential labels,
            // so the item has to match the scheme picked in the dialog.
            const uint16_t item = LabelCtl::OrientationItem(code, sequential);
            onDialog = [&](SV::ModalDialog& d) {
                auto& dialog = dynamic_cast<DlgLabel&>(d);
                dialog.GetGlobalButton().Check();
                dialog.GetGlobalButton().Click();
                EXPECT_TRUE(dialog.GetLabelCtl().IsEnabled());
                LabelCtl& label = dialog.GetLabelCtl();
                // The scheme goes first because choosing a scheme starts the numeration anew; an
                // orientation picked before it would not be certain to survive. popupChoice is set
                // again before the second click, as both menus draw on it.
                popupChoice = sequential ? 3 : 1;
                label.SchemeClick();
                popupChoice = item;
                label.OrientationClick();
                d.PressButton(SV::RSC_OKBUTTON, 1);
            };
            std::unique_ptr<ChangeLabelingCommand> command = ChangeLabelingCommand::Make(*data);
            ASSERT_NE(command, nullptr);
            (void)command->Do();
            // The stored numeration is what counts here, so the result of Do is not looked at.
            const NumerationInfo& n = Table(data).GetArrayData().GetNumerationInfo();
            ASSERT_EQ(n.GetOrientation(), code) << sequential;
            ASSERT_EQ(n.GetScheme(), sequential ? 3 : 1);
            ASSERT_TRUE(Table(data).GetArrayData().IsGlobalLabeling());
            // The rows are in the order of the new labels.
            GridDocData& table = Table(data);
            // Python finds spots by position and would not notice a wrong row order, so the order
            // is checked here. Each row is compared with the next, and equal labels pass. Writing
            // the bound as i + 1 keeps the loop from running on an empty table.
            const XColumn* label = table.GetColumns().ColumnById(2);
            for (int32_t i = 0; i + 1 < table.GetRowCount(); ++i)
                ASSERT_LE(table.GetReportInterface()->DoCompareCell(
                              *label, table.GetRowDataAtIndex(i), table.GetRowDataAtIndex(i + 1)),
                          0)
                    << "row " << i << " code " << code;
            std::istringstream lines(LabelsWithPositions());
            // The code is written in decimal, 0x50 as 80, which is how the script's int() reads it
            // back.
            for (std::string line; std::getline(lines, line);)
                rows << (sequential ? "s" : "m") << "\t" << code << "\t" << line << "\n";
        }
    // Rows and columns come from the distinct y and x positions, so the spots of a row must share
    // exactly one y, and those of a column one x; both blocks count as one matrix. For matrix code
    // 0x10 the bottom left spot has rr 0 and cc 0 and must read "A1". For sequential code 0x50 the
    // top right spot is 1 and its left neighbour 2, while for 0x20 the spot below the top right
    // one is 2.
    const std::string script = R"(
import sys
# The menu texts of the orientations. Matrix labels: the row letters count
# the matrix rows from the side the text starts them at, the column numbers
# the matrix columns (row and column signs belong to the matrix rows and
# columns whichever direction runs first). Sequential numbers run by rows or
# by columns from the start corner.
texts = {0x00: "left to right and top to bottom", 0x10: "left to right and bottom to top",
         0x50: "right to left and top to bottom", 0x40: "right to left and bottom to top",
         0x70: "top to bottom and left to right", 0x60: "bottom to top and left to right",
         0x20: "top to bottom and right to left", 0x30: "bottom to top and right to left"}
seq = {0x00: ('rows', 'LT'), 0x10: ('rows', 'LB'), 0x50: ('rows', 'RT'), 0x40: ('rows', 'RB'),
       0x70: ('cols', 'LT'), 0x60: ('cols', 'LB'), 0x20: ('cols', 'RT'), 0x30: ('cols', 'RB')}
cases = {}
for line in open(sys.argv[1]):
    kind, code, x, y, label = line.rstrip('\n').split('\t')
    cases.setdefault((kind, int(code)), []).append((int(x), int(y), label))
bad = 0
for (kind, code), spots in sorted(cases.items()):
    xs = sorted({s[0] for s in spots}); ys = sorted({s[1] for s in spots})
    C, R = len(xs), len(ys)
    for x, y, label in spots:
        r, c = ys.index(y), xs.index(x)
        if kind == 'm':
            t = texts[code]
            rr = R - 1 - r if 'bottom to top' in t else r
            cc = C - 1 - c if 'right to left' in t else c
            want = chr(ord('A') + rr) + str(cc + 1)
        else:
            order, corner = seq[code]
            rr = R - 1 - r if corner[1] == 'B' else r
            cc = C - 1 - c if corner[0] == 'R' else c
            want = str((rr * C + cc if order == 'rows' else cc * R + rr) + 1)
        if want != label:
            bad += 1
            print(kind, hex(code), x, y, 'got', label, 'want', want)
print('cases', len(cases), 'spots', sum(len(v) for v in cases.values()), 'bad', bad)
)";
    const std::string listing = m_dir / "labels.tsv";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(listing) << rows.str();
    // Two kinds times eight codes give 16 cases, and two blocks of 3 x 4 spots give 24 labels in
    // each, 384 in all. Comparing the counts too keeps an empty or short listing from passing with
    // "bad 0".
    EXPECT_EQ(Python(script, listing), "cases 16 spots 384 bad 0\n");
}

TEST_F(LabellingTest, TheShownTurnIsUndoneWhenTheOrientationIsStored)
{
    // With the image shown turned by operation 2 the orientation picked on
    // the screen is stored turned by 6; the dialog shows the stored one
    // turned by 2.
    Start();
    ImageOf(data)->GetOutput().SetRotOp(2);
    ASSERT_EQ(ImageOf(data)->GetRotOp(), 2);
    NumerationInfo shown;
    onDialog = [&](SV::ModalDialog& d) {
        auto& dialog = dynamic_cast<DlgLabel&>(d);
        // Taken before the click below changes the numeration, so it holds what the dialog opened
        // with.
        shown = dialog.GetLabelCtl().GetNumeration();
        dialog.SetGlobal(true);
        popupChoice = LabelCtl::OrientationItem(0x10, false);
        dialog.GetLabelCtl().OrientationClick();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    const NumerationInfo before = Table(data).GetArrayData().GetNumerationInfo();
    std::unique_ptr<ChangeLabelingCommand> command = ChangeLabelingCommand::Make(*data);
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->GetDisplayRotOp(), 2);
    ASSERT_TRUE(command->Do());
    NumerationInfo turned = before;
    turned.OpRot(2);
    EXPECT_EQ(shown, turned) << "shown as the screen shows it";
    // Replaces only the orientation bits and keeps scheme and styles: 0x1301 would become 0x1311.
    // The turn by 6 then undoes the display's turn by 2.
    NumerationInfo expected(uint16_t((before.GetLabelCode() & ~0xF0) | 0x10), before.GetPrefix(),
                            before.GetPostfix());
    expected.OpRot(6);
    EXPECT_EQ(Table(data).GetArrayData().GetNumerationInfo(), expected);
    // Makes sure the turn matters for this orientation; otherwise storing the picked one unturned
    // would pass as well.
    EXPECT_NE(expected.GetOrientation(), 0x10);
}

TEST_F(LabellingTest, EveryTurnComposedWithItsInverseKeepsTheOrientation)
{
    // Screen and back, for every grid turn and display turn, every
    // orientation and scheme: the numeration comes back as it was.
    for (short o = 0; o < 8; ++o)
        for (uint16_t scheme : {1, 2, 3})
            for (short edges = 0; edges < 8; ++edges)
                for (short display = 0; display < 8; ++display) {
                    // The orientation goes into bits 4 to 7 and the scheme into the lowest ones:
                    // orientation 5 with scheme 2 gives 0x1352.
                    const NumerationInfo n(uint16_t(0x1300 | (o << 4) | scheme), S("R;C"));
                    const NumerationInfo back = ChangeLabelingCommand::FromScreen(
                        ChangeLabelingCommand::ToScreen(n, edges, display), edges, display);
                    EXPECT_EQ(back, n) << "o " << o << " scheme " << scheme << " edges " << edges
                                       << " display " << display;
                }
    // Operations 2 and 6 undo each other; the other six are their own inverses.
    const short inverse[] = {0, 1, 6, 3, 4, 5, 2, 7};
    for (short op = 0; op < 8; ++op)
        EXPECT_EQ(ChangeLabelingCommand::InverseRotOp(op), inverse[op]);
}

TEST_F(LabellingTest, HierarchicAndGlobalIsOneUndoStepAndNoChangeIsNone)
{
    // Only the radio buttons changed: one step "Change array labelling",
    // undone and redone; OK without a change, and Cancel, add nothing.
    Start();
    UndoBuffer& undo = data->GetUndoBuffer();
    const size_t before = undo.PastSize();
    ASSERT_FALSE(Table(data).GetArrayData().IsGlobalLabeling());
    // OK without a change, Cancel after a change, then OK after a change. The applying case must
    // come last, because each dialog is expected to open as hierarchic; this also shows that the
    // cancelled change left nothing behind.
    const struct
    {
        bool global;
        bool ok;
        bool done;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        onDialog = [&](SV::ModalDialog& d) {
            auto& dialog = dynamic_cast<DlgLabel&>(d);
            EXPECT_FALSE(dialog.IsGlobal());
            EXPECT_FALSE(dialog.GetLabelCtl().IsEnabled()) << "hierarchic: no global numeration";
            if (c.global) {
                dialog.GetGlobalButton().Check();
                dialog.GetGlobalButton().Click();
            }
            d.PressButton(c.ok ? SV::RSC_OKBUTTON : SV::RSC_CANCELBUTTON, 1);
        };
        // The command object is gone after this statement, so the undo and redo below work from
        // what the undo buffer holds.
        EXPECT_EQ(ChangeLabelingCommand::Make(*data)->Do(), c.done);
    }
    ASSERT_EQ(undo.PastSize(), before + 1);
    EXPECT_EQ(undo.GetUndoGUIName().StdString(), "Change array labelling");
    EXPECT_TRUE(Table(data).GetArrayData().IsGlobalLabeling());
    undo.Undo();
    EXPECT_FALSE(Table(data).GetArrayData().IsGlobalLabeling());
    undo.Redo();
    EXPECT_TRUE(Table(data).GetArrayData().IsGlobalLabeling());

    // The definition panel's "Edit Label" runs the same command.
    control->UpdatePanels();
    bool asked = false;
    // Recognises the dialog by its title and cancels it, so the labelling stays as the redo left
    // it.
    onDialog = [&](SV::ModalDialog& d) {
        asked = d.GetText().StdString() == "Array Labeling";
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    };
    ASSERT_TRUE(control->GetDefinitionPanel()->GetTools()->ClickItem(PanelDefinition::TOOL_LABEL));
    EXPECT_TRUE(asked);
}

TEST_F(LabellingTest, TheLabelControlFollowsTheUsersClicks)
{
    // Scheme, style, orientation and prefix as the user sets them, each
    // reported to the change handler.
    Start();
    // The label controls load from resources of the control's module, so its manager is in place
    // while they are built and the previous one is put back straight after.
    SV::ResMgr* previous = control->SetResManager();
    LabelCtl label(app.window, SV::ResId(1), false);
    LabelCtl replicates(app.window, SV::ResId(1), true);
    SV::Resource::SetResManager(previous);
    // The size settles where the two parts lie: x 20 falls in the left one and split + 2 in the
    // right one.
    label.SetSizePixel(SV::T_SIZE<short>(171, 44));
    struct Counter : SV::LinkHdl
    {
        int32_t Hdl(LabelCtl*)
        {
            ++n;
            return 1;
        }
        int n = 0;
    } changes;
    label.SetChangeHdl(LINK(&changes, Counter, Hdl));
    label.SetNumeration(NumerationInfo(), false);
    EXPECT_EQ(label.GetPictureId(), RID_BMP_MATRIX_ORIENTATION);

    // A new numeration: "Rows by Columns" checked, no "Label Pattern".
    popupChoice = 0;
    label.SchemeClick();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], (std::vector<std::string>{"256 no label", "1* Rows by Columns",
                                                   "2 Columns by Rows", "3 Sequential",
                                                   "4 Repeat Pattern"}));
    // The row style (left part) and the column style (right part).
    const short split = label.GetSplit();
    // The second case builds on the first. The numeration starts at 0x1301; row style 0x200
    // replaces the 3 and gives 0x1201, then column style 0x400 lands four bits higher and gives
    // 0x4201. Both parts use the same menu ids, so only the clicked part decides which digit
    // changes.
    const struct
    {
        short x;
        uint16_t style;
        const char* checked;
        uint16_t code;
    } styles[] = {{20, 0x200, "768* A,B,C...", 0x1201}, {short(split + 2), 0x400, "256* 1,2,3...", 0x4201}};
    for (const auto& c : styles) {
        popups.clear();
        popupChoice = c.style;
        label.PartClick(c.x);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_NE(std::find(popups[0].begin(), popups[0].end(), c.checked), popups[0].end())
            << c.checked;
        EXPECT_EQ(label.GetNumeration().GetLabelCode(), c.code);
    }
    // A row prefix typed in the line over the left part.
    popupChoice = LabelCtl::STYLE_SET_PREFIX;
    label.PartClick(20);
    // Choosing "Set Prefix" opens an edit line instead of changing the numeration; the typed text
    // is taken over when the edit ends with true.
    auto* line = dynamic_cast<LabelEditCtl*>(EditCtl::GetOpenEdit());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPart(), LabelEditCtl::Part::ROW);
    line->SetText(S("Row "));
    EXPECT_TRUE(EditCtl::EndAnyEdit(true));
    EXPECT_EQ(label.GetNumeration().GetRowPrefix().StdString(), "Row ");
    // To "Sequential" and back: styles and prefixes start anew.
    label.ChooseScheme(3);
    EXPECT_EQ(label.GetNumeration().GetLabelCode(), 0x0103);
    EXPECT_EQ(label.GetPictureId(), RID_BMP_SEQUENTIAL_ORIENTATION);
    label.ChooseScheme(1);
    EXPECT_EQ(label.GetNumeration().GetLabelCode(), 0x1301);
    EXPECT_EQ(label.GetNumeration().GetPrefix().StdString(), "");
    // An orientation; "Repeat Pattern" clears it.
    label.ChooseOrientation(LabelCtl::OrientationItem(0x50, false));
    EXPECT_EQ(label.GetNumeration().GetOrientation(), 0x50);
    // The picture follows the orientation bits: 0x50 shifted down by four is 5.
    EXPECT_EQ(label.GetPictureId(), RID_BMP_MATRIX_ORIENTATION + 5);
    label.ChooseScheme(4);
    EXPECT_EQ(label.GetNumeration().GetLabelCode(), 0x0104);
    EXPECT_EQ(label.GetPictureId(), RID_BMP_NO_LABEL);
    // Two styles, one prefix, two schemes, one orientation and the switch to "Repeat Pattern" make
    // 7. Neither SetNumeration nor the menu closed without a choice counts as a change.
    const int expectedChanges = 2 + 1 + 2 + 1 + 1;
    EXPECT_EQ(changes.n, expectedChanges);
    // The same scheme again changes nothing.
    label.ChooseScheme(4);
    EXPECT_EQ(changes.n, expectedChanges);

    // The pattern schemes' prefix menu: replicate items only when offered.
    for (LabelCtl* ctl : {&label, &replicates}) {
        // Both controls start from the same code, so their menus differ only by the replicate
        // items. Picking the zero extended number adds 0x0200 to 0x0104, which gives 0x0304.
        ctl->SetNumeration(NumerationInfo(0x0104), false);
        popups.clear();
        popupChoice = ctl->HasReplicateItems() ? LabelCtl::REPLICATE_ZERO : 0;
        ctl->PartClick(20);
        ASSERT_EQ(popups.size(), 1u);
        if (ctl->HasReplicateItems()) {
            EXPECT_EQ(popups[0], (std::vector<std::string>{"256* Replicate Number for Label Prefix",
                                                           "512 Zero Extended Replicate Number",
                                                           "1 Set Prefix"}));
            EXPECT_EQ(ctl->GetNumeration().GetLabelCode(), 0x0304);
        } else {
            EXPECT_EQ(popups[0], std::vector<std::string>{"1 Set Prefix"});
        }
    }
    // An undetermined numeration shows "--" until the user changes it.
    label.SetNumeration(NumerationInfo(NumerationInfo::MIXED_CODE), true);
    EXPECT_TRUE(label.IsUndetermined());
    // Choosing a scheme replaces the mixed code with a definite one and clears the undetermined
    // state.
    label.ChooseScheme(5);
    EXPECT_FALSE(label.IsUndetermined());
    EXPECT_EQ(label.GetNumeration().GetLabelCode(), 0x0205);
}

TEST_F(LabellingTest, TheSpottingSubPanelsLabelsReachTheEditor)
{
    // The label control of the spotting sub-panel shows the editor's
    // numeration and hands a change back with the matrix.
    Start();
    // SpotData leaves the edit level at 3. The level and the selection are changed before
    // UpdatePanels, so that the panels are brought up to date with them before the tool is
    // clicked.
    Table(data).ChangeEditLevel(1);
    Table(data).GetArrayData().SelectAll();
    control->UpdatePanels();
    ASSERT_TRUE(control->GetDefinitionPanel()->GetTools()->ClickItem(1253));
    PanelEditSpotting* panel = nullptr;
    // The panel is found by its type rather than by a fixed position, and stays null when none
    // matches.
    for (int i = 0; i < control->GetEditPanels().GetCount(); ++i)
        if (auto* p = dynamic_cast<PanelEditSpotting*>(control->GetEditPanels().GetPanel(i)))
            panel = p;
    ASSERT_NE(panel, nullptr);
    LabelCtl* label = panel->GetSubPanel()->GetLabelCtl();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->HasReplicateItems());
    auto* editor = dynamic_cast<GridEntryEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(label->GetNumeration(),
              static_cast<const SpottingMatrixInfo*>(editor->GetData())->GetNumeration());
    // The new scheme must show in the editor's data at once, with no further confirmation.
    label->ChooseScheme(3);
    EXPECT_EQ(static_cast<const SpottingMatrixInfo*>(editor->GetData())->GetNumeration().GetLabelCode(),
              0x0103);
}

} // namespace VEXA_UNITY_ID
} // namespace
