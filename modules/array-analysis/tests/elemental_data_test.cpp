// The elemental display data over a stand-in result table: the diagram
// layout by its closed forms, the statistics of the shown values, the
// update pass with its pending word and announcements, and the selection.
#include "array/grid/grid_field_matrix.h"
#include "array/tests/grid_test_util.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/schematic_layout.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using analysistest::Spots;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// One field holding one spotting matrix, so its spots are the rows x cols spots of that matrix and
// expected sizes can be worked out by hand. The radius goes to the matrix unchanged;
// SingleMatrix(2, 3, 2) gives the six spots most tests here use.
std::unique_ptr<GridArray> SingleMatrix(short rows, short cols, double radius)
{
    return gridtest::OneLevel(gridtest::Fields(1, 1),
                              [&](short, short) { return gridtest::Spotting(rows, cols, radius); });
}

TEST(SchematicLayout, MeasuresSpottingMatricesAndEmptyFields)
{
    auto array = SingleMatrix(2, 3, 2);
    CalcDiagramSizeVisitor size;
    array->Accept(size);
    // Each of the 3 columns takes 5 units and each of the 4 gaps, the outer ones included, takes
    // 2: 15 + 8 = 23. The 2 rows give 10 + 6 = 16 in the same way, the numbers the layout test
    // below finds again as corner (23, 16).
    EXPECT_EQ(size.GetWidth(), 3 * 5 + 4 * 2);
    EXPECT_EQ(size.GetHeight(), 2 * 5 + 3 * 2);

    // A field without child keeps its outline's shorter sides.
    GridField field;
    // The corners run left top, left bottom, right bottom, right top. Opposite sides differ on
    // purpose, 30 against 35 across and 40 against 42 down, so that taking the longer side or a
    // mean would fail.
    const LPoint corners[4] = {LPoint(0, 0), LPoint(3, 40), LPoint(33, 44), LPoint(35, 2)};
    field.SetEdges(corners);
    CalcDiagramSizeVisitor empty;
    field.Accept(empty);
    EXPECT_EQ(empty.GetWidth(), 30);  // |3 - 33| against |0 - 35|
    EXPECT_EQ(empty.GetHeight(), 40); // |2 - 44| against |0 - 40|
}

TEST(SchematicLayout, FieldsTileTheDiagramWithoutGapsOrOverlaps)
{
    // The fixed seed repeats the same random sequence on each run, so a failing trial can be
    // reproduced. Plain remainders are used because the standard fixes the generator's output but
    // not that of its distributions.
    std::mt19937 random(7);
    for (int trial = 0; trial < 6; ++trial) {
        const short rows = short(1 + random() % 4);
        const short cols = short(1 + random() % 5);
        const short spotRows = short(1 + random() % 3);
        const short spotCols = short(1 + random() % 3);
        // The radius is drawn inside the callback, from 1 to 4, so neighbouring fields may need
        // different amounts of room and the layout has to even them out.
        auto array = gridtest::OneLevel(gridtest::Fields(rows, cols), [&](short, short) {
            return gridtest::Spotting(spotRows, spotCols, 1 + random() % 4);
        });
        XOutput output;
        LPoint corners[4];
        Schematic::LayoutDiagram(*array, output, corners);
        // Corners 0 and 2 are opposite ones, left top and right bottom, and so enough to span the
        // frame.
        const LRect frame(corners[0], corners[2]);
        // Every diagram unit of the frame (right and bottom edges shared
        // between neighbours) lies in exactly one field's half-open cell.
        GridFieldMatrix* top = array->GetFieldMatrix();
        // The sum of the cell areas must equal the area of the frame. That alone would accept an
        // overlap that makes up for a gap elsewhere, hence the edge checks in the loops below. The
        // products are taken in 64 bits so that they cannot overflow int32_t.
        int64_t area = 0;
        for (GridField* f = top->begin(); f != top->end(); ++f) {
            const LRect r = f->GetDiagramRect();
            EXPECT_LE(r.Left(), r.Right());
            EXPECT_LE(r.Top(), r.Bottom());
            area += int64_t(r.Right() - r.Left()) * (r.Bottom() - r.Top());
        }
        EXPECT_EQ(area, int64_t(frame.Right() - frame.Left()) * (frame.Bottom() - frame.Top()))
            << rows << "x" << cols;
        // Fields are stored row by row, so field (i, j) has index i * cols + j. Inner edges are
        // compared with the next field to the right and below, outer edges with the frame; the
        // bounds tests keep the index from running past the last row or column.
        for (short i = 0; i < rows; ++i)
            for (short j = 0; j < cols; ++j) {
                const LRect r = top->begin(int32_t(i) * cols + j)->GetDiagramRect();
                if (j + 1 < cols) {
                    EXPECT_EQ(r.Right(),
                              top->begin(int32_t(i) * cols + j + 1)->GetDiagramRect().Left());
                }
                if (i + 1 < rows) {
                    EXPECT_EQ(r.Bottom(),
                              top->begin(int32_t(i + 1) * cols + j)->GetDiagramRect().Top());
                }
                if (i == 0) {
                    EXPECT_EQ(r.Top(), frame.Top());
                }
                if (j == 0) {
                    EXPECT_EQ(r.Left(), frame.Left());
                }
                if (i + 1 == rows) {
                    EXPECT_EQ(r.Bottom(), frame.Bottom());
                }
                if (j + 1 == cols) {
                    EXPECT_EQ(r.Right(), frame.Right());
                }
            }
    }
}

TEST(SchematicLayout, SpotsSitAtTheFormulaPositionsAndTheMarginFollowsTheFont)
{
    auto array = SingleMatrix(2, 3, 2);
    XOutput output;
    LPoint corners[4];
    // A label font of height 0: no margin, the diagram fills the data area.
    DrawLabelParameter label = array->GetDrawLabelParameter();
    label.SetFontSize(SV::T_SIZE<short>(0, 0));
    // The parameter was fetched into a local copy, so the changed font has to be set back, and
    // before LayoutDiagram, which derives the margin from it.
    array->SetDrawLabelParameter(label);
    Schematic::LayoutDiagram(*array, output, corners);
    EXPECT_EQ(corners[0], LPoint(0, 0));
    // Corner 2 lies one past the last unit while the data rectangle names the last unit itself:
    // columns 0 to 22 are the 23 units of the width, rows 0 to 15 the 16 of the height.
    EXPECT_EQ(corners[2], LPoint(23, 16));
    EXPECT_EQ(output.GetFullDataRect(), LRect(0, 0, 22, 15));
    // Row fraction (2i + 1) / 4, column fraction (2j + 1) / 6 between
    // x = 2 and x = 21, y = 2 + (16 - 4)·c.
    const std::vector<GridDot*> dots = Spots(*array);
    // A fatal check, because the loop below indexes six entries and would read past the end of a
    // shorter vector.
    ASSERT_EQ(dots.size(), 6u);
    // The middle column lands exactly on a half, 2 + 19 * 3/6 = 11.5, and is expected at 12, so
    // this row of numbers depends on the rounding rule checked at the end of the test.
    const int32_t xs[3] = {5, 12, 18}; // nint(2 + 19/6), nint(11.5), nint(17.83)
    const int32_t ys[2] = {5, 11};     // 2 + 12/4, 2 + 36/4
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(dots[size_t(i * 3 + j)]->GetDiagramPos(), LPoint(xs[j], ys[i])) << i << j;
    // Halves are rounded away from zero on both sides. Adding 0.5 and taking the floor would give
    // -2 for -2.5 and so break the symmetry.
    EXPECT_EQ(Schematic::Nint(-2.5), -3);
    EXPECT_EQ(Schematic::Nint(2.5), 3);
}

// ------------------------------------------------------------- display data

// Six spots with integrals 1 ... 6 in one 2 x 3 matrix.
std::unique_ptr<GridArray> Integrals()
{
    // Spots lists the matrix row by row, so the spot at index k holds the integral k + 1. The
    // expected statistics below rely on this order.
    auto array = SingleMatrix(2, 3, 2);
    double v = 1;
    for (GridDot* dot : Spots(*array))
        dot->GetValues(0).SetIntegral(v++);
    return array;
}

// Gives null when the evaluation has no elemental data or data of another kind, which is why the
// tests assert the result before they use it.
ArrayElementalDocData* Filter(XData* data)
{
    return dynamic_cast<ArrayElementalDocData*>(ElementalDoc::GetElementalData(data));
}

TEST(ElementalDocData, TheFilterKindCountsTheDefinedValuesOfTheSpotsItKeeps)
{
    AnalysisApp app;
    XData* data = app.NewEvaluation(Integrals());
    ArrayElementalDocData* part = Filter(data);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->HasData());
    // A new evaluation has already been through its first update: there is data and nothing is
    // left pending.
    EXPECT_EQ(part->GetPendingFlags(), 0u);
    // The parameter is a copy; the new setting counts only once SetElementalParameter has put it
    // back.
    ElementalParameter p = part->GetElementalData().GetElementalParameter();
    p.SetElemental(0); // the integral
    part->GetElementalData().SetElementalParameter(p);

    // Spot 2 is a guide spot and left out; spot 5 has no value (+1e100).
    std::vector<GridDot*> dots = Spots(part->GetCompareMaster());
    // The spots are counted from 1 in the comment above but from 0 here: index 1 holds the
    // integral 2 and index 4 held the integral 5.
    dots[1]->SetFlags(GridEntry::GUIDE, true);
    dots[4]->GetValues(0).SetIntegral(1e100);
    part->GetElementalData().SetExcludeDots(GridDotFilter(GridEntry::GUIDE, 0));
    // The flag, the missing value and the filter are all set before this pass, which takes the
    // statistics anew. Reading them earlier would not show the changes.
    part->UpdateData(ElementalDocData::UPDATE_STATISTIC);

    // What remains is 1, 3, 4 and 6 with a mean of 14 / 4 = 3.5. The squares of the distances add
    // up to 6.25 + 0.25 + 0.25 + 6.25 = 13.
    const std::vector<double> kept = {1, 3, 4, 6};
    const double mean = std::accumulate(kept.begin(), kept.end(), 0.0) / 4;
    double ss = 0;
    for (double v : kept)
        ss += (v - mean) * (v - mean);
    const ElementalStatisticData& s = part->GetElementalData().GetElementalStatistic();
    EXPECT_DOUBLE_EQ(s.GetMean(), mean);
    // The deviation is that of a sample, divided by n - 1 = 3 and not by 4: the root of 13 / 3,
    // about 2.08.
    EXPECT_DOUBLE_EQ(s.GetDeviation(), std::sqrt(ss / 3));
    EXPECT_DOUBLE_EQ(s.GetMin(), 1);
    EXPECT_DOUBLE_EQ(s.GetMax(), 6);
    // No kept value is zero or negative, so the smallest positive value is the same as the
    // minimum.
    EXPECT_DOUBLE_EQ(s.GetMinAboveNull(), 1);
}

TEST(ElementalDocData, UpdatesAnnounceInOrderAndLeaveNothingPending)
{
    AnalysisApp app;
    XData* data = app.NewEvaluation(Integrals());
    ArrayElementalDocData* part = Filter(data);
    ASSERT_NE(part, nullptr);
    // Building the evaluation may have left it dirty and messages recorded. Both are cleared so
    // that the checks below see the effect of the next calls alone.
    part->ClearDirty();
    app.recorder->messages.clear();

    // Nothing but the unit: no broadcast, nothing dirty.
    part->UpdateData(0);
    EXPECT_TRUE(app.recorder->messages.empty());
    EXPECT_FALSE(part->IsDirty());

    // The content: dirty, one message 8 from 72 with the pending flags.
    part->UpdateData(ElementalDocData::UPDATE_CONTENT);
    ASSERT_EQ(app.recorder->messages.size(), 1u);
    EXPECT_EQ(app.recorder->messages[0].from, 72);
    EXPECT_EQ(app.recorder->messages[0].msg, 8);
    // The parameter of the message carries the flags the caller passed in, although the pending
    // word is empty again once UpdateData has returned.
    EXPECT_EQ(app.recorder->messages[0].param, XParam(ElementalDocData::UPDATE_CONTENT));
    EXPECT_TRUE(part->IsDirty());
    EXPECT_EQ(part->GetPendingFlags(), 0u);

    // 0x200 keeps the evaluation clean.
    part->ClearDirty();
    // The pass before set the dirty mark, so it is cleared first; otherwise this check could not
    // tell a mark that was kept from one newly set.
    part->UpdateData(ElementalDocData::UPDATE_CONTENT | ElementalDocData::UPDATE_NOT_DIRTY);
    EXPECT_FALSE(part->IsDirty());

    // A selection: the result table is told (1001) and message 1 goes out.
    app.recorder->messages.clear();
    // Announcements go two ways, as messages to the recorder and as commands to the result table.
    // Both records are emptied before the selection pass.
    AnalysisApp::Part(data)->commands.clear();
    part->UpdateData(ElementalDocData::UPDATE_SELECTION);
    ASSERT_EQ(AnalysisApp::Part(data)->commands.size(), 1u);
    // The first member of a recorded command is its number.
    EXPECT_EQ(AnalysisApp::Part(data)->commands[0].first, 1001);
    ASSERT_EQ(app.recorder->messages.size(), 1u);
    EXPECT_EQ(app.recorder->messages[0].msg, 1);
}

// A receiver that calls back into the display data while it broadcasts.
class NestedCaller : public XDocument
{
public:
    NestedCaller() : XDocument(DynamicLibrary(), nullptr, "Nested", 0) {}
    short XId() const override { return 998; }
    XParam ReceiveMessage(short from, int msg, XParam, XData* data) override
    {
        // Reacts to the first content message alone. The mark is set before the nested call, so a
        // broadcast made by that call cannot start another one.
        if (from == 72 && msg == 8 && !called) {
            called = true;
            if (auto* part = ElementalDoc::GetElementalData(data)) {
                // Read before the nested UpdateData, because that call works off the pending word
                // and would leave nothing to see.
                seen = part->GetPendingFlags();
                part->UpdateData(ElementalDocData::UPDATE_SELECTION);
            }
        }
        return 0;
    }
    bool called = false;
    uint32_t seen = 0;
};

TEST(ElementalDocData, ANestedUpdateWorksThroughThePendingWordOnce)
{
    AnalysisApp app;
    auto* nested = new NestedCaller();
    // Appended before the evaluation is made, so the receiver also hears whatever is announced
    // while the evaluation is set up. That is why its mark and the commands are reset before the
    // update under test.
    app.GetXDocList()->Append(nested);
    XData* data = app.NewEvaluation(Integrals());
    ArrayElementalDocData* part = Filter(data);
    ASSERT_NE(part, nullptr);
    AnalysisApp::Part(data)->commands.clear();
    nested->called = false;
    part->UpdateData(ElementalDocData::UPDATE_CONTENT);
    EXPECT_TRUE(nested->called);
    // The content bits must still be pending while the broadcast runs. The mask leaves room for
    // other bits in the same word.
    EXPECT_EQ(nested->seen & ElementalDocData::UPDATE_CONTENT, ElementalDocData::UPDATE_CONTENT);
    // The nested pass announced the selection once; the outer found nothing.
    EXPECT_EQ(AnalysisApp::Part(data)->commands.size(), 1u);
    EXPECT_EQ(part->GetPendingFlags(), 0u);
}

TEST(ElementalDocData, SelectionIsTheResultTablesAndAnnouncedOnlyOnChange)
{
    AnalysisApp app;
    XData* data = app.NewEvaluation(Integrals());
    ArrayElementalDocData* part = Filter(data);
    ASSERT_NE(part, nullptr);
    // The master copy shares the spots of the result table's grid.
    std::vector<GridDot*> spots = Spots(AnalysisApp::Part(data)->grid);
    part->EditSelect(nullptr);
    // The selection was made through the display data but is read from the spots of the result
    // table, which shows that there is one shared selection and no second one to keep in step.
    for (GridDot* dot : spots)
        EXPECT_TRUE(dot->IsSelected());

    SV::Menu menu;
    // The items have to exist before EditActivate can set their state; their text plays no part in
    // the checks.
    for (uint16_t id = 1203; id <= 1209; ++id)
        menu.InsertItem(id, SV::String("x"));
    part->EditActivate(&menu);
    // 1207 is off with all spots selected and on with none selected; 1208 is the other way round.
    EXPECT_FALSE(menu.IsItemEnabled(1207)) << "all selected";
    EXPECT_TRUE(menu.IsItemEnabled(1208));
    EXPECT_TRUE(menu.IsItemEnabled(1209));
    EXPECT_FALSE(menu.IsItemEnabled(1204));
    part->EditUnselect(nullptr);
    // The menu does not follow the selection by itself, so EditActivate is run again after the
    // change.
    part->EditActivate(&menu);
    EXPECT_TRUE(menu.IsItemEnabled(1207));
    EXPECT_FALSE(menu.IsItemEnabled(1208));

    // A click beside every spot changes nothing and announces nothing.
    AnalysisApp::Part(data)->commands.clear();
    OverlayEvent event(std::make_shared<SelectArea>(LPoint(-500, -500), 0), OVREVT_SELECT_AT_POINT,
                       0);
    // The answer 1 means that the event was handled, not that the selection changed.
    EXPECT_EQ(part->SelectEventHdl(&event), 1);
    EXPECT_TRUE(AnalysisApp::Part(data)->commands.empty());
}

TEST(ElementalDocData, ACommandOrMessageItDoesNotServeAnswersZero)
{
    AnalysisApp app;
    XData* data = app.NewEvaluation(Integrals());
    ArrayElementalDocData* part = Filter(data);
    ASSERT_NE(part, nullptr);
    // The answer is 1 for a command that is served and 0 for one that is not. 1006 lies between
    // two served numbers, so a test for a mere range would fail here.
    EXPECT_EQ(part->ReceiveCommand(1004, 0, data), 1);
    EXPECT_EQ(part->ReceiveCommand(1005, 0, data), 1) << "a null label parameter";
    EXPECT_EQ(part->ReceiveCommand(1007, 0, data), 1);
    EXPECT_EQ(part->ReceiveCommand(1006, 0, data), 0);
    // Message 8 of the result table with 0x60 and 0x10: only the first rule.
    EXPECT_EQ(app.elemental->ReceiveMessage(70, 8, 0x70, data), 1);
    EXPECT_EQ(app.elemental->ReceiveMessage(70, 8, 0x1, data), 1) << "handled, nothing done";
    EXPECT_EQ(app.elemental->ReceiveMessage(70, 5, 0, data), 0);
    EXPECT_EQ(app.elemental->ReceiveMessage(12, 1, 0, data), 0);
    // Message 1 is refused from sender 12 above and served from sender 75, so the sender decides
    // as well as the message number.
    EXPECT_EQ(app.elemental->ReceiveMessage(75, 1, 0, data), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

// The part under block 72 of a file, as the evaluation stores it.
struct Block : XLoadData
{
    // Keeps a reference, so the part has to outlive the block.
    explicit Block(ElementalDocData& p) : part(p) {}
    void Registrate(XLoadList* l, short, void*) override
    {
        // The link captures this block by its address, so the block must stay alive while the
        // loader reads or writes through the list. Both uses below keep it in the same scope as
        // the loader.
        l->Registrate(72, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          part.Registrate(p, m, u);
                      }));
    }
    ElementalDocData& part;
};

// Writes the settings of one part to a file, reads them into a fresh part and compares the two. A
// value that is not stored shows up as the default of the fresh part.
TEST(ElementalDocData, StoresSettingsCornersAndPrintSettings)
{
    AnalysisApp app;
    XData* data = app.NewEvaluation(Integrals());
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    ElementalData& e = part->GetElementalData();
    ElementalParameter p = e.GetElementalParameter();
    p.SetNumColors(5);
    p.SetPitchSD(15);
    e.SetElementalParameter(p);
    // The colours are set up after the number of colours has been stored, and before a threshold
    // is read and changed.
    e.InitColors();
    // The nearest double below the present threshold. It differs from the old value in the last
    // place only, so the exact comparison after reading fails if the file rounds the number.
    const double t0 = std::nextafter(e.GetThreshold(0), -1e300);
    ASSERT_TRUE(e.SetThreshold(0, t0));
    part->GetPrintParameter().SetLandscape(true);
    part->GetPrintParameter().SetPrint(false);
    // Copied as values before anything is written, so the comparison at the end has its own record
    // of the layout.
    const SV::T_POINT<int32_t> corners[4] = {
        part->GetDiagramCorners()[0], part->GetDiagramCorners()[1], part->GetDiagramCorners()[2],
        part->GetDiagramCorners()[3]};
    const std::string path = testing::TempDir() + "/elemental.vdx";
    {
        // The inner scope ends the writer before the reader opens the same path, so the reader
        // does not meet a file still in use.
        Block block(*part);
        XLoader writer(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&block), XERROR(0));
    }
    // Made without document and evaluation, so what it holds after reading can come only from the
    // file or from its own defaults.
    ArrayElementalDocData read(nullptr, 72, nullptr);
    {
        Block block(read);
        XLoader reader(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(reader.Read(&block), XERROR(0));
    }
    const ElementalData& r = read.GetElementalData();
    EXPECT_EQ(r.GetElementalParameter().GetNumColors(), 5);
    EXPECT_EQ(r.GetElementalParameter().GetPitchSD(), 15);
    EXPECT_EQ(r.GetColorCount(), 5);
    EXPECT_EQ(r.GetThreshold(0), t0);
    EXPECT_TRUE(read.GetPrintParameter().GetLandscape());
    EXPECT_FALSE(read.GetPrintParameter().GetPrint());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read.GetDiagramCorners()[i], corners[i]) << i;
    // Guards the comparison above: corners that all coincide would match those of a part that had
    // never been laid out.
    EXPECT_NE(corners[2], corners[0]) << "a laid-out diagram";
}

} // namespace VEXA_UNITY_ID
} // namespace
