// The type, report, header, matrix and label commands: roles of regions
// with their trail texts (two changes for a standard background region),
// references, averages, deletions, the rows shown, the measure names from
// the report-header dialog, matrices of copies with numbering, alternation,
// grouping and the 16-bit limit, the matrix dialog, and the label mode,
// format and font with their undo.
#include "graphtable/core/x_report.h"
#include "gui/numeric_ctl.h"
#include "modules/2d-densitometry/region_label_commands.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/region_type_commands.h"
#include "modules/2d-densitometry/report_header_dialogs.h"
#include "modules/2d-densitometry/tests/region_command_fixture.h"
#include "overlay/text/font_dialog.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace regioncmdtest;

using Texts = std::vector<std::string>;

// Each test selects rows, builds a command and runs Do. It then checks the return value, the trail
// text from Lines and the last update mask the table recorded, since a refused command is expected
// to return false and leave the trail as it was.
class RegionReportCommands : public TrailedRegionCommandTest
{
protected:
    // Only the record's row selected in the table.
    void SelectRow(RegionData* record)
    {
        // Clearing first keeps rows selected by an earlier step out of the command's reach.
        table.list.ReportUnselectAll();
        record->Select(true);
    }
};

TEST_F(RegionReportCommands, ANormalTypeClearsStandardAndBackgroundWithTwoChanges)
{
    // The last argument of Add leaves the region selected, so one command sees both regions. The
    // first has two roles to lose and the second has none.
    auto a = Add(1, 0, 100, 10, true);
    a->SetStd(2);
    a->AddFlags(REGFLAG_BKG);
    auto b = Add(2, 0, 100, 10, true);
    const std::string d = a->GetDescription().StdString();
    EXPECT_TRUE(ChangeRegionTypeCommand(eval.data, &table, 0).Do());
    EXPECT_EQ(Lines(), (Texts{"Region Calibration: standard value removed from region '" + d + "'",
                              "Remove region '" + d + "' from background regions"}));
    // Both changes sit in one trail entry, the standard first and the background second, so the
    // indices here depend on the order in which the command records them. The entry itself carries
    // a third tag, 309.
    EXPECT_EQ(eval.Part()->trails.back().GetChange(0).tag, 9);
    EXPECT_EQ(eval.Part()->trails.back().GetChange(1).tag, 307);
    EXPECT_EQ(eval.Part()->trailTags.back(), 309);
    EXPECT_FALSE(a->IsStd());
    EXPECT_FALSE(a->IsBkg());
    EXPECT_TRUE(b->HasTimeStamp()) << "as made: later regions are stamped, changed or not";
    EXPECT_EQ(table.masks.back(), 0x10212u);
    EXPECT_FALSE(ChangeRegionTypeCommand(eval.data, &table, 0).Do()) << "nothing left to change";

    // Total reference of a group.
    auto c = Add(3, 1, 100, 10, true);
    table.list.UpdateGroups(true);
    // The first two regions are still selected from the step above. Left so, they would be given
    // type 4 as well, and the single expected line for group 1 would no longer hold.
    a->Select(false);
    b->Select(false);
    const std::string dc = c->GetDescription().StdString();
    EXPECT_TRUE(ChangeRegionTypeCommand(eval.data, &table, 4).Do());
    EXPECT_EQ(Lines(), (Texts{"Total reference in group 1 changed to '" + dc + "'"}));
    EXPECT_TRUE(c->IsTotal());
}

TEST_F(RegionReportCommands, PercentAndTotalReferencesOfTheSelectedRow)
{
    auto a = Add(1, 1, 100, 10);
    // This region stays out of the selection. It gives group 1 a second member, so the reference
    // has to be chosen by the selected row.
    Add(2, 1, 300, 10);
    table.list.UpdateGroups(true);
    SelectRow(a.get());
    const std::string d = a->GetDescription().StdString();
    EXPECT_TRUE(Set100PercentCommand(eval.data, &table).Do());
    EXPECT_EQ(Lines(), (Texts{"Percent reference in group 1 changed to '" + d + "'"}));
    EXPECT_EQ(table.list.GetRefRegion(a.get()), a.get());
    EXPECT_EQ(table.masks.back(), 0x10200u);
    // The count is taken after the successful change, so the comparison below covers the refused
    // repeat alone.
    const size_t trails = Trails();
    EXPECT_FALSE(Set100PercentCommand(eval.data, &table).Do()) << "already the reference";
    EXPECT_EQ(Trails(), trails) << "nothing recorded";

    // The same region can be percent and total reference at once, so this succeeds although the
    // percent command was just refused. Its mask differs from the percent one by 0x10.
    EXPECT_TRUE(SetTotalCommand(eval.data, &table).Do());
    EXPECT_EQ(Lines(), (Texts{"Total reference in group 1 changed to '" + d + "'"}));
    EXPECT_EQ(table.list.GetGroups().GetGroup(int16_t(1))->GetTotal(), a.get());
    EXPECT_EQ(table.masks.back(), 0x10210u);

    table.list.ReportUnselectAll();
    EXPECT_FALSE(SetTotalCommand(eval.data, &table).Do()) << "no selected row";
    EXPECT_FALSE(ShowReportPseudoRegionCommand(eval.data, &table, 2, false).Do());
}

TEST_F(RegionReportCommands, AveragesListTheNumbersAndDeletionsNameTheRegions)
{
    // Numbering starts at 3 so that the trail text can tell region numbers from list positions:
    // positions would read 0, 1, 2 or 1, 2, 3.
    Add(3, 0, 100, 10, true);
    Add(4, 0, 200, 10, true);
    Add(5, 0, 300, 10, true);
    EXPECT_TRUE(AverageRegionsCommand(eval.data, &table).Do());
    // Every number is followed by a comma and a space, the last one too, so the closing quote
    // comes after "5, ".
    EXPECT_EQ(Lines(), (Texts{"Average region created from regions '3, 4, 5, '"}));
    ASSERT_EQ(table.list.GetAverages().size(), 1u);
    EXPECT_EQ(table.normalized, (std::vector<bool>{false}));
    EXPECT_EQ(table.masks.back(), 0x10200u);

    // Only pseudo rows selected: nothing recorded, nothing deleted.
    table.list.ReportUnselectAll();
    table.list.UpdateGroups(true);
    // The group's sum row is a computed row without a region of its own to delete, so a selection
    // made of it alone has to count as empty.
    table.list.GetGroups().GetGroup(int16_t(0))->GetSumRow().Select(true);
    const size_t trails = Trails();
    EXPECT_FALSE(DeleteReportSelectionCommand(eval.data, &table).Do());
    EXPECT_EQ(Trails(), trails);
    // The average made above is kept in GetAverages and does not enter this count, which stays at
    // the three regions added.
    EXPECT_EQ(table.list.GetRegionCount(), 3u);

    RegionOverlay* four = table.list.GetRegionByNumber(4);
    table.list.ReportUnselectAll();
    four->Select(true);
    // The text has to be read before the command runs: the pointer is a plain one, and the command
    // takes its region out of the list.
    const std::string d = four->GetDescription().StdString();
    EXPECT_TRUE(DeleteReportSelectionCommand(eval.data, &table).Do());
    EXPECT_EQ(Lines(), (Texts{"Region '" + d + "' is deleted"}));
    EXPECT_EQ(table.list.GetRegionCount(), 2u);
    EXPECT_EQ(table.masks.back(), 0xF011u);
}

TEST_F(RegionReportCommands, RowsShownAndStandards)
{
    auto a = Add(1, 1, 100, 10);
    table.list.UpdateGroups(true);
    SelectRow(a.get());
    // The group comes from the selected row. Region 1 lies in group 1, so the value 2 with false
    // hides that group's sum row; with no row selected the same call is refused, as the percent
    // and total test shows.
    EXPECT_TRUE(ShowReportPseudoRegionCommand(eval.data, &table, 2, false).Do());
    EXPECT_FALSE(table.list.GetGroups().GetGroup(int16_t(1))->SumIsVisible());
    EXPECT_EQ(table.masks.back(), 0x10800u);
    EXPECT_TRUE(ShowReportGroupHeaderCommand(eval.data, &table, true).Do());
    EXPECT_EQ(table.masks.back(), 0x10200u);
    // No region was made a standard here, so the success reported is that of the setting itself.
    // Repeating the same value is then no change.
    EXPECT_TRUE(ShowReportStdRegionsCommand(eval.data, &table, false).Do());
    EXPECT_TRUE(table.list.StdsAreHidden());
    EXPECT_FALSE(ShowReportStdRegionsCommand(eval.data, &table, false).Do()) << "no change";
}

TEST_F(RegionReportCommands, ReportHeaderNames)
{
    // The handler has to be registered before Do, which opens the dialog and returns only once it
    // is answered. The cast to a reference throws if some other dialog appears, so the wrong
    // dialog fails the test.
    answers.OnDialog([](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgReportHeader&>(d);
        EXPECT_EQ(dlg.GetField(0)->GetText().StdString(), "Intensity");
        dlg.GetField(0)->SetText(SV::String("Counts"));
        dlg.GetField(1)->SetText(SV::String());
        dlg.GetField(2)->SetText(SV::String("Activity"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_TRUE(ReportHeaderNamesCommand(eval.data, &table).Do());
    EXPECT_EQ(table.intensity.StdString(), "Counts");
    // The empty name is replaced by the intensity name with "/Area" added, and by the new one:
    // "Counts" gives "Counts/Area", where the old name would have given "Intensity/Area".
    EXPECT_EQ(table.density.StdString(), "Counts/Area") << "an empty density name";
    EXPECT_EQ(table.quantity.StdString(), "Activity");
    EXPECT_EQ(table.concentration.StdString(), "Conc.");
    EXPECT_EQ(table.masks.back(), 0x30000u);
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    EXPECT_FALSE(ReportHeaderNamesCommand(eval.data, &table).Do());
}

// --- matrices ------------------------------------------------------------------------

class RegionMatrix : public RegionCommandTest
{
protected:
    // Makes a selected rectangle, numbered one above the last region, so the first one in an empty
    // list is 1. The bounds are recalculated after the transformation is set because Layout and
    // the position checks read them. The list and the caller share the region.
    std::shared_ptr<RectangleOverlay> Template(int32_t left, int32_t top)
    {
        auto r = std::make_shared<RectangleOverlay>(true);
        r->SetTransformator(LinXForm(4, 0, left, 0, 4, top));
        r->recalcBounds();
        r->SetRegionNumber(int16_t(table.list.GetLastRegionNumber() + 1));
        EXPECT_TRUE(table.list.AppendRegion(r));
        table.list.AddRegion(r.get(), 0);
        r->Select(true);
        return r;
    }
    // The distances differ on purpose: the cell in line l and column c starts at 10c, 20l, so
    // swapped axes show up in the positions. Numbering 1 goes by lines and 2 by columns, and
    // adding 0x10 alternates the direction; grouping 0 is none, 1 by lines and 2 by columns.
    static OverlayMatrixParameter Grid(short rows, short columns, short numbering, short grouping)
    {
        OverlayMatrixParameter p;
        p.SetRows(rows);
        p.SetColumns(columns);
        p.SetXDistance(10);
        p.SetYDistance(20);
        p.SetNumbering(numbering);
        p.SetGrouping(grouping);
        return p;
    }
    // Region numbers with their top-left corners, in list order.
    std::vector<std::string> Layout() const
    {
        // List order is kept rather than sorted by number, so a comparison checks the order of
        // insertion together with numbers and places.
        std::vector<std::string> out;
        for (size_t i = 0; i < table.list.size(); ++i)
            if (const RegionOverlay* r = table.list.GetRegionAt(i)) {
                const auto b = r->GetBounds(false);
                out.push_back(std::to_string(r->GetRegionNumber()) + "@" +
                              std::to_string(b.Left()) + "," + std::to_string(b.Top()));
            }
        return out;
    }
};

TEST_F(RegionMatrix, LineOrderAlternatingAndTheTrail)
{
    // This is the one matrix test that reads the trail, and the study flags are set before the
    // command that has to record it.
    SetStudyFlags(0x7);
    auto t = Template(0, 0);
    const std::string d = t->GetDescription().StdString();
    CreateRegionMatrixCommand make(eval.data, &table, {t}, Grid(2, 3, 0x11, 0));
    EXPECT_TRUE(make.Do());
    // Six cells less the template's own make five copies, numbered 2 to 6. The first line runs
    // over x 0, 10, 20 at y 0; the second starts at x 20 and runs back to 0 at y 20.
    EXPECT_EQ(Layout(), (Texts{"1@0,0", "2@10,0", "3@20,0", "4@20,20", "5@10,20", "6@0,20"}))
        << "the second line from its last column back";
    EXPECT_EQ(Lines(), (Texts{"2x3-matrix created from regions:\n" + d}));
    EXPECT_EQ(eval.Part()->trails.back().GetChange(0).tag, 3000);
    EXPECT_EQ(eval.Part()->trailTags.back(), 1001);
    EXPECT_EQ(table.masks.back(), 0x40u);

    // One line and one column: no copy, the text is still recorded.
    EXPECT_TRUE(CreateRegionMatrixCommand(eval.data, &table, {t}, Grid(1, 1, 1, 0)).Do());
    EXPECT_EQ(table.list.GetRegionCount(), 6u);
    EXPECT_EQ(Lines(), (Texts{"1x1-matrix created from regions:\n" + d}));
}

TEST_F(RegionMatrix, GroupingByLinesLeavesTheTemplateOut)
{
    auto t = Template(0, 0);
    EXPECT_TRUE(CreateRegionMatrixCommand(eval.data, &table, {t}, Grid(3, 2, 1, 1)).Do());
    EXPECT_EQ(t->GetGroupNumber(), 0);
    std::vector<std::string> groups;
    for (size_t i = 0; i < table.list.size(); ++i)
        if (const RegionOverlay* r = table.list.GetRegionAt(i))
            groups.push_back(std::to_string(r->GetRegionNumber()) + ":" +
                             std::to_string(r->GetGroupNumber()));
    // Two columns put regions 1 and 2 in the first line, 3 and 4 in the second, 5 and 6 in the
    // third. The copies take groups 1, 2 and 3 by line, while the template keeps group 0 although
    // its neighbour is in group 1.
    EXPECT_EQ(groups, (Texts{"1:0", "2:1", "3:2", "4:2", "5:3", "6:3"}));
}

TEST_F(RegionMatrix, A1536WellPlateIsNumberedInEveryOrder)
{
    // 32 lines and 48 columns from one template: 1,536 regions, region n at
    // the well that the numbering names (lines or columns first, every
    // second one backwards when alternating).
    struct Case
    {
        short numbering;
        bool byLines, alternating;
    };
    const Case cases[] = {
        {1, true, false}, {2, false, false}, {0x11, true, true}, {0x12, false, true}};
    constexpr int lines = 32, columns = 48;
    for (const Case& c : cases) {
        // Template numbers from the last region in the list, so the list is emptied for each case.
        // Otherwise the template would not be region 1 and the index computed from the number
        // would be off.
        table.list.clear();
        auto t = Template(0, 0);
        ASSERT_TRUE(
            CreateRegionMatrixCommand(eval.data, &table, {t}, Grid(lines, columns, c.numbering, 0))
                .Do());
        ASSERT_EQ(table.list.GetRegionCount(), size_t(lines * columns)) << c.numbering;
        // Misplaced regions are counted, so a wrong order gives one failure per case instead of up
        // to 1,536.
        int wrong = 0;
        for (size_t i = 0; i < table.list.size(); ++i) {
            const RegionOverlay* r = table.list.GetRegionAt(i);
            const int k = r->GetRegionNumber() - 1;
            const int inner = c.byLines ? columns : lines;
            const int outer = k / inner;
            int step = k % inner;
            if (c.alternating && outer % 2 == 1) step = inner - 1 - step;
            const int line = c.byLines ? outer : step, column = c.byLines ? step : outer;
            const auto b = r->GetBounds(false);
            if (b.Left() != 10 * column || b.Top() != 20 * line) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "numbering " << c.numbering;
        EXPECT_EQ(table.list.GetLastRegionNumber(), lines * columns);
    }
}

TEST_F(RegionMatrix, AMatrixBeyondTheRegionNumbersIsRefused)
{
    auto t = Template(0, 0);
    CreateRegionMatrixCommand make(eval.data, &table, {t}, Grid(200, 200, 1, 0));
    // 200 times 200 cells less the template. The count itself must not wrap at 16 bits, since
    // numbers up to 40,000 exceed the 32,767 a signed 16-bit region number can hold, and the
    // refusal has to come before the first copy is made.
    EXPECT_EQ(make.CopyCount(), 39999u);
    EXPECT_FALSE(make.Do());
    EXPECT_EQ(table.list.GetRegionCount(), 1u) << "nothing made";
    EXPECT_TRUE(table.masks.empty());
}

TEST_F(RegionMatrix, TheDialogFollowsNumberingAndGroupingAndClampsLines)
{
    BindImage(4, 4, std::vector<uint16_t>(16, 1));
    auto t = Template(0, 0);
    // The dialog starts from this stored grid, reached by reference. A single line leaves the
    // vertical distance nothing to act on, and 17 is 0x11: by lines, alternating.
    RegionMatrixParameter() = Grid(1, 5, 17, 0);
    // Starts as true so that the check after the dialog also fails if the handler never ran.
    bool verticalEnabled = true;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<DlgOverlayMatrix&>(d);
        verticalEnabled = dlg.GetVerticalField()->IsEnabled();
        EXPECT_TRUE(dlg.GetNumberingButton(0)->IsChecked()) << "17: by lines";
        EXPECT_TRUE(dlg.GetAlternating()->IsChecked());
        dlg.GetGroupingButton(2)->Check(true);
        // The handler is called directly in place of a click. The button indices are shifted:
        // lines are 0 for numbering but 1 for grouping, and columns 1 and 2.
        dlg.GroupingClicked(dlg.GetGroupingButton(2));
        EXPECT_TRUE(dlg.GetNumberingButton(1)->IsChecked()) << "grouping by columns numbers so";
        dlg.GetNumberingButton(0)->Check(true);
        dlg.NumberingClicked(dlg.GetNumberingButton(0));
        EXPECT_TRUE(dlg.GetGroupingButton(1)->IsChecked()) << "and back by lines";
        // The field's own maximum is raised so that it can hold 250. The limit of 100 tested below
        // then has to come from OK and not from the field.
        dlg.GetLinesField()->SetMax(1000);
        dlg.GetLinesField()->SetValue(250);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    // Create hands over a plain pointer that the caller owns.
    std::unique_ptr<XCommand> prompt(PromptRegionMatrixCommand::Create(eval.data, &table));
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->Do()) << "cancelled";
    EXPECT_FALSE(verticalEnabled) << "one line";
    EXPECT_EQ(RegionMatrixParameter().GetRows(), 1) << "cancel leaves the grid";

    // The dialog writes through this pointer when OK is called, so the grid is declared first and
    // outlives it. OK cuts the 250 lines down to 100.
    OverlayMatrixParameter grid = Grid(1, 1, 1, 0);
    DlgOverlayMatrix dialog(nullptr, &grid);
    dialog.GetLinesField()->SetMax(1000);
    dialog.GetLinesField()->SetValue(250);
    EXPECT_EQ(dialog.OK(), 1);
    EXPECT_EQ(grid.GetRows(), 100);
}

// --- labels --------------------------------------------------------------------------

TEST_F(RegionCommandTest, LabelModeAndFontUndo)
{
    Add(1, 0);
    SetRegionLabelModeCommand same(eval.data, &table, table.list.GetRegionLabelMode());
    EXPECT_FALSE(same.Do());
    EXPECT_EQ(eval.data.GetUndoBuffer().PastSize(), 0u);
    // The command is a temporary, gone at the end of this statement, so Undo and Redo below work
    // from what the undo buffer holds.
    EXPECT_TRUE(SetRegionLabelModeCommand(eval.data, &table, 2).Do());
    EXPECT_EQ(table.list.GetRegionLabelMode(), 2);
    EXPECT_EQ(table.masks.back(), 0x10404u);
    eval.data.GetUndoBuffer().Undo();
    EXPECT_EQ(table.list.GetRegionLabelMode(), 0);
    eval.data.GetUndoBuffer().Redo();
    EXPECT_EQ(table.list.GetRegionLabelMode(), 2);

    // The font dialog confirmed with the font it was given: no undo entry.
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    (void)PromptRegionLabelFontCommand(eval.data, &table, nullptr).Do(); // the dialog's form
    // The font and the undo count are read after the first confirmation, whose result is ignored
    // because it may still alter the font. The second run then gets back exactly what it was
    // given. The one registered handler answers both dialogs.
    const SV::Font font = table.list.GetLabelFont();
    const size_t past = eval.data.GetUndoBuffer().PastSize();
    EXPECT_FALSE(PromptRegionLabelFontCommand(eval.data, &table, nullptr).Do());
    EXPECT_EQ(eval.data.GetUndoBuffer().PastSize(), past);
    EXPECT_TRUE(table.list.GetLabelFont() == font);

    // Moving a label needs an image and exactly one selected region.
    EXPECT_FALSE(MoveLabelCommand(eval.data, &table).Do());
}

} // namespace VEXA_UNITY_ID
} // namespace
