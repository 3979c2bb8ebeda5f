// The calculation commands on one array evaluation: alignment with undo and
// redo through the grid snapshot (run by a stand-in of the library's
// calculator), a failed or cancelled alignment that changes nothing, an
// alignment that moves no spot and leaves no undo entry, reset
// of the selected spots, calculate-all and the dot deviation with the change
// bits they report.
#include "array/grid/alignment_parameter.h"
#include "array/grid/grid_field.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/template_panels.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "platform/sv/test_support.h"

#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// The positions of every spot, as one text.
std::string Positions(GridArray& grid)
{
    std::ostringstream s;
    for (const GridDot* d : gridtest::Dots(grid))
        s << d->GetPosition().X() << ',' << d->GetPosition().Y() << ' ';
    return s.str();
}

class Commands : public ArrayTableTest
{
protected:
    // The library's calculator again for the tests that follow.
    ~Commands() override
    {
        ArrayFilterAlignmentCommand::SetCalculator(
            LibraryAlignCalculator(static_cast<const FilterAlignRun*>(nullptr)));
    }

    // A calculator that keeps the grid's copy, moves the grid by the step,
    // raises the threshold by one and answers the result.
    static void Calculator(int32_t result, GridEntry::Point step)
    {
        ArrayFilterAlignmentCommand::SetCalculator(
            [result, step](GridArray& grid, XProgress*, const GrayScaleData&,
                           FilterAlignmentParameter& parameter,
                           std::shared_ptr<GridRefEntry>& before) {
                before = grid.GetField().GetEntry()->Clone(nullptr, nullptr, true);
                grid.MoveBy(step);
                parameter.SetIntensity(parameter.GetIntensity() + 1);
                return result;
            });
    }
    std::string Heard()
    {
        std::ostringstream s;
        for (const auto& h : listener->heard)
            if (h.from == 70 && h.msg == 8) s << std::hex << h.param << ' ';
        listener->heard.clear();
        return s.str();
    }
};

TEST_F(Commands, AlignTwiceUndoTwiceRedoAlternates)
{
    XData* data = SpotData();
    GridData& grid = Table(data).GetArrayData();
    const std::string p0 = Positions(grid);
    Calculator(1, GridEntry::Point(3, 2));
    ArrayFilterAlignmentCommand first(*data, &Table(data), grid.GetFilterAlignmentParameter());
    ASSERT_TRUE(first.Do());
    const std::string p1 = Positions(grid);
    EXPECT_NE(p1, p0);
    EXPECT_EQ(grid.GetFilterAlignmentParameter().GetIntensity(), 1) << "the calculator's parameter";
    ArrayFilterAlignmentCommand second(*data, &Table(data), grid.GetFilterAlignmentParameter());
    ASSERT_TRUE(second.Do());
    const std::string p2 = Positions(grid);
    EXPECT_EQ(grid.GetFilterAlignmentParameter().GetIntensity(), 2);

    XCommand* top = second.GetCurrentUndoCommand();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetGUIName().StdString(), "Array alignment");
    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(Positions(grid), p1);
    EXPECT_EQ(grid.GetFilterAlignmentParameter().GetIntensity(), 1);
    ASSERT_TRUE(top->Redo());
    EXPECT_EQ(Positions(grid), p2) << "redo puts the second alignment back";
    EXPECT_EQ(grid.GetFilterAlignmentParameter().GetIntensity(), 2);
    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(Positions(grid), p1);
    EXPECT_EQ(Table(data).GetRowCount(), 24) << "the rows follow the restored grid";
}

TEST_F(Commands, AFailedOrCancelledAlignmentChangesNothing)
{
    XData* data = SpotData();
    GridData& grid = Table(data).GetArrayData();
    const std::string p0 = Positions(grid);
    // The calculator moved the grid before it was cancelled: the grid is
    // put back from its copy, the parameter stays, no undo entry is left.
    Calculator(0, GridEntry::Point(5, 5));
    listener->heard.clear();
    ArrayFilterAlignmentCommand command(*data, &Table(data), grid.GetFilterAlignmentParameter());
    EXPECT_FALSE(command.Do());
    EXPECT_EQ(Positions(grid), p0);
    EXPECT_EQ(grid.GetFilterAlignmentParameter().GetIntensity(), 0);
    EXPECT_EQ(command.GetCurrentUndoCommand(), nullptr);
    EXPECT_EQ(Heard(), "") << "0x600 changes no data";

    // Without an image part: the same, with no calculator run.
    XData* bare = new XData(&app, 1, false);
    bare->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    bare->ApplyStudy(filter);
    ASSERT_EQ(doc->CreateMissingDocData(*bare), 0);
    bool ran = false;
    ArrayFilterAlignmentCommand::SetCalculator([&](GridArray&, XProgress*, const GrayScaleData&,
                                                   FilterAlignmentParameter&,
                                                   std::shared_ptr<GridRefEntry>&) {
        ran = true;
        return 1;
    });
    ArrayFilterAlignmentCommand none(*bare, &Table(bare), FilterAlignmentParameter());
    EXPECT_FALSE(none.Do());
    EXPECT_FALSE(ran);
}

TEST_F(Commands, TheLibrarysAlignmentUndoesAndRedoesWithTheTableWindowOpen)
{
    // The spots lie 3 to the right and 2 down of the grid the evaluation
    // holds; the library's alignment moves the grid onto them.
    SV::TestSupport::EnsureApplication();
    std::unique_ptr<GridData> shifted = Grid();
    shifted->MoveBy(GridEntry::Point(3, 2));
    const std::vector<uint16_t> values = GaussSpots(*shifted, W, H, 100, 1000, 3);
    XData* data = SpotData();
    GridDocData& table = Table(data);
    ASSERT_NE(ImageOf(data), nullptr);
    SmartImageFileAccess access = Image("shifted.raw", Header(W, H, 16), imagetest::Words(values));
    ASSERT_EQ(ImageOf(data)->LoadImage(access, false), XERR_NONE);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    XDocWin* window = doc->NewWindow(*data);
    ASSERT_NE(window, nullptr);
    data->SetWindow(XID_ARRAY_RESULTS, window, true);
    window->Show();

    GridData& grid = table.GetArrayData();
    const std::string p0 = Positions(grid);
    const std::vector<std::string> t0 = TableTexts(table);
    ArrayFilterAlignmentCommand align(*data, &table, grid.GetFilterAlignmentParameter());
    ASSERT_TRUE(align.Do()) << "the library aligns the grid to the spots";
    const std::string p1 = Positions(grid);
    EXPECT_EQ(p1, Positions(*shifted)) << "every spot on its Gaussian";
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    const std::vector<std::string> t1 = TableTexts(table);
    EXPECT_NE(t1, t0) << "the spots' values follow the aligned grid";

    XCommand* top = align.GetCurrentUndoCommand();
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(Positions(grid), p0);
    EXPECT_EQ(TableTexts(table), t0) << "the rows as before the alignment";
    ASSERT_TRUE(top->Redo());
    EXPECT_EQ(Positions(grid), p1);
    EXPECT_EQ(TableTexts(table), t1) << "the rows as after the alignment";
    ASSERT_TRUE(top->Undo());
    EXPECT_EQ(Positions(grid), p0);
    EXPECT_EQ(TableTexts(table), t0);
}

TEST_F(Commands, ACancelOfTheLibrarysAlignmentLeavesGridParameterAndUndoAsTheyWere)
{
    // The library's calculator counts the matrices it reached also when the
    // user cancels, and leaves the grid half aligned: the cancel is no
    // alignment.
    std::unique_ptr<GridData> shifted = Grid();
    shifted->MoveBy(GridEntry::Point(3, 2));
    XData* data = SpotData();
    GridDocData& table = Table(data);
    SmartImageFileAccess access = Image("shifted.raw", Header(W, H, 16),
                                        imagetest::Words(GaussSpots(*shifted, W, H, 100, 1000, 3)));
    ASSERT_EQ(ImageOf(data)->LoadImage(access, false), XERR_NONE);
    GridData& grid = table.GetArrayData();
    const std::string p0 = Positions(grid);
    FilterAlignmentParameter parameter = grid.GetFilterAlignmentParameter();
    parameter.SetIntensity(250);
    const auto library = LibraryAlignCalculator(static_cast<const FilterAlignRun*>(nullptr));
    int32_t counted = 0;
    ArrayFilterAlignmentCommand::SetCalculator(
        [&](GridArray& g, XProgress* progress, const GrayScaleData& image,
            FilterAlignmentParameter& p, std::shared_ptr<GridRefEntry>& before) {
            // The user presses Cancel as the alignment begins.
            if (progress && progress->GetDialog()) progress->GetDialog()->Cancel();
            counted = library(g, progress, image, p, before);
            return counted;
        });
    listener->heard.clear();
    ArrayFilterAlignmentCommand align(*data, &table, parameter);
    EXPECT_FALSE(align.Do()) << "a cancelled alignment is no success";
    EXPECT_GT(counted, 0) << "the library still counted what it reached";
    EXPECT_EQ(Positions(grid), p0) << "the grid as it was";
    EXPECT_EQ(grid.GetFilterAlignmentParameter().GetIntensity(), 0) << "the parameter as it was";
    EXPECT_EQ(align.GetCurrentUndoCommand(), nullptr) << "no undo entry";
    EXPECT_EQ(Heard(), "");
    // The rows of the table hold the spots put back, not those the
    // calculator left (which are gone).
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::IsCalculated), 24);
}

TEST_F(Commands, AnAlignmentThatMovesNoSpotIsNoSuccess)
{
    // The calculator ran to its end and answered what it visited, but every
    // spot is where it was: no success, no undo entry, no stored parameter,
    // no data change. A calculator that changed one spot's diameter only
    // did align.
    XData* data = SpotData();
    GridData& grid = Table(data).GetArrayData();
    const std::string p0 = Positions(grid);
    Calculator(4, GridEntry::Point(0, 0));
    listener->heard.clear();
    ArrayFilterAlignmentCommand still(*data, &Table(data), grid.GetFilterAlignmentParameter());
    EXPECT_FALSE(still.Do());
    EXPECT_TRUE(still.MovedNoSpot());
    EXPECT_EQ(Positions(grid), p0);
    EXPECT_EQ(grid.GetFilterAlignmentParameter().GetIntensity(), 0);
    EXPECT_EQ(still.GetCurrentUndoCommand(), nullptr);
    EXPECT_EQ(Heard(), "");

    ArrayFilterAlignmentCommand::SetCalculator([](GridArray& g, XProgress*, const GrayScaleData&,
                                                  FilterAlignmentParameter&,
                                                  std::shared_ptr<GridRefEntry>& before) {
        before = g.GetField().GetEntry()->Clone(nullptr, nullptr, true);
        GridDotValues& v = gridtest::Dots(g)[7]->GetValues(0);
        v.SetDiameter(short(v.GetDiameter() + 2));
        return 1;
    });
    ArrayFilterAlignmentCommand sized(*data, &Table(data), grid.GetFilterAlignmentParameter());
    EXPECT_TRUE(sized.Do());
    EXPECT_FALSE(sized.MovedNoSpot());
    ASSERT_NE(sized.GetCurrentUndoCommand(), nullptr);

    // A cancel is no alignment, not an alignment that moved nothing.
    Calculator(0, GridEntry::Point(0, 0));
    ArrayFilterAlignmentCommand failed(*data, &Table(data), grid.GetFilterAlignmentParameter());
    EXPECT_FALSE(failed.Do());
    EXPECT_FALSE(failed.MovedNoSpot());
}

// Regression: spots whose background area held no pixel got a background
// of 0 without a word. The calculation says how many there are in the
// status line (their background reads "--").
TEST_F(Commands, SpotsWithoutBackgroundPixelsAreToldInTheStatusLine)
{
    EXPECT_TRUE(ArrayCalculateAllCommand::NoBkgPixelsText(0).IsEmpty());
    EXPECT_EQ(ArrayCalculateAllCommand::NoBkgPixelsText(1).StdString(),
              "1 spot has no background pixel (under other spots or off the image): its "
              "background is not defined");
    EXPECT_LE(ArrayCalculateAllCommand::NoBkgPixelsText(12345).Len(), 110u)
        << "room for it in the status line";
    XData* data = SpotData();
    GridData& grid = Table(data).GetArrayData();
    BackgroundParameter p = grid.GetBackgroundParameter();
    p.SetMode(BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
    auto local = p.GetBkgByLocalParameter();
    local.SetWidth(3);
    local.SetInflate(1000); // every ring beyond the image
    p.SetBkgByLocalParameter(local);
    grid.SetBackgroundParameter(p);
    app.SetStatusText(S("before"));
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &Table(data), false).Do());
    const int32_t n = grid.GetEntryCount(3, 0);
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasNoBkgPixels), n);
    EXPECT_EQ(app.Status().StdString(), ArrayCalculateAllCommand::NoBkgPixelsText(n).StdString());
    EXPECT_NE(app.Status().StdString().find(std::to_string(n) + " spots have"), std::string::npos);
    // The table: "--" for the background and every value corrected by it,
    // the spot's own values as measured.
    GridDocData& table = Table(data);
    ASSERT_EQ(table.GetRowCount(), n);
    for (unsigned short id : {6, 8, 9, 50, 52, 56})
        EXPECT_EQ(Cell(table, id, 0), "--") << "column " << id;
    EXPECT_NE(Cell(table, 4, 0), "--") << "the integral";
    EXPECT_NE(Cell(table, 54, 0), "--") << "the mean";

    // Rings with pixels: nothing said.
    local.SetInflate(1);
    p.SetBkgByLocalParameter(local);
    grid.SetBackgroundParameter(p);
    grid.ClearDotValues(&GridDot::ClearBackground, true);
    app.SetStatusText(S("before"));
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &Table(data), false).Do());
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasNoBkgPixels), 0);
    EXPECT_EQ(app.Status().StdString().find("background pixel"), std::string::npos);
}

TEST_F(Commands, TheLibrarysAlignmentOfAnAlignedGridIsNoStep)
{
    // The spots lie where the grid is: the library's alignment finds every
    // spot in its place. The command leaves no undo entry; aligning and
    // calculating in one step still calculates the spots.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    GridData& grid = table.GetArrayData();
    const std::string p0 = Positions(grid);
    ArrayFilterAlignmentCommand align(*data, &table, grid.GetFilterAlignmentParameter());
    EXPECT_FALSE(align.Do());
    EXPECT_TRUE(align.MovedNoSpot());
    EXPECT_EQ(Positions(grid), p0);
    EXPECT_EQ(align.GetCurrentUndoCommand(), nullptr) << "nothing to undo";

    grid.ClearDotValues(&GridDot::ClearCalculated, true);
    ASSERT_EQ(grid.CountDotsWithProperty(&GridDot::IsCalculated), 0);
    EXPECT_TRUE(RunAlignmentAndCalculation(*data));
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::IsCalculated), 24);
    EXPECT_EQ(Positions(grid), p0);
}

TEST_F(Commands, ResetClearsOnlyTheSelectedSpotsValues)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    ArrayCalculateAllCommand calculate(*data, &table, false);
    ASSERT_TRUE(calculate.Do());
    EXPECT_EQ(calculate.GetCurrentUndoCommand(), nullptr) << "never undone";
    GridData& grid = table.GetArrayData();
    std::vector<GridDot*> dots = gridtest::Dots(grid);
    for (size_t i = 0; i < 5; ++i)
        dots[i]->GetOwner()->Select(dots[i], true);
    ArrayResetCommand reset(*data, &table, false);
    ASSERT_TRUE(reset.Do());
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::IsCalculated), 19);
    for (size_t i = 0; i < dots.size(); ++i)
        EXPECT_EQ(dots[i]->IsCalculated(), i >= 5) << i;
    XCommand* top = reset.GetCurrentUndoCommand();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetGUIName().StdString(), "Reset array selection");

    // Calculate all on a calculated array still reports its data change.
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    listener->heard.clear();
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    EXPECT_EQ(Heard(), "80010 ");
    // The dot deviation of calculated spots.
    CalcDotDeviationCommand deviation(*data, &table);
    EXPECT_TRUE(deviation.Do());
    ASSERT_NE(deviation.GetCurrentUndoCommand(), nullptr);
    EXPECT_EQ(deviation.GetCurrentUndoCommand()->GetGUIName().StdString(), "Reset array selection")
        << "the deviation leaves no entry of its own";
}

} // namespace VEXA_UNITY_ID
} // namespace
