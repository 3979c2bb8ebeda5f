// The addressing of array grids: serial, pair and total indexes, neighbours
// across field boundaries, levels and counts, labels at levels; the total
// indexes of seeded random one- and two-level grids against numpy's joined
// block matrix, and their entry and selection counts against an independent
// Python walk over an export of the tree.
#include "array/grid/grid_array.h"
#include "array/grid/grid_label_info.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "testing/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using namespace gridtest;

GridSpottingMatrix& SpottingAt(GridArray& array, short r, short c)
{
    return static_cast<GridSpottingMatrix&>(
        *array.GetFieldMatrix()->begin(SPair(r, c))->GetEntry());
}

TEST(GridIndex, WorkedExampleOfTheThreeIndexes)
{
    // 2 x 2 fields of 3 x 4 spots: the dot in row 1, column 2 of field (1, 0)
    // is number 6 in its spotting matrix, its field number 2, and it lies at
    // (4, 2) of the whole array, three rows of field (0, 0) above it.
    auto array = OneLevel(Fields(2, 2), [](short, short) { return Spotting(3, 4); });
    GridDot* dot = SpottingAt(*array, 1, 0).Dot(1, 2);
    EXPECT_EQ(dot->GetSerialIndex(1, false), 6);
    EXPECT_EQ(dot->GetSerialIndex(2, false), 2);
    EXPECT_EQ(dot->GetSerialIndex(3, false), -1) << "no field above the top matrix's fields";
    EXPECT_EQ(dot->GetSerialIndex(0, false), 0) << "no pattern: sub-index 0";
    EXPECT_EQ(dot->GetPairIndex(1, false), LPair(1, 2));
    EXPECT_EQ(dot->GetPairIndex(2, false), LPair(1, 0));
    EXPECT_EQ(dot->GetTotalMatrixIndex(), LPair(4, 2));
    GridRefEntry::PairStack positions;
    EXPECT_EQ(SpottingAt(*array, 1, 0).GetTotalIndex(dot, 0, positions), LPair(4, 2));
    EXPECT_EQ(SpottingAt(*array, 1, 1).GetTotalIndex(), LPair(3, 4));
    EXPECT_EQ(array->TotalCount(3), 48);
    EXPECT_EQ(array->TotalCount(1), 4);
    GridRefEntry::PairStack largest;
    largest.Push(SPair(3, 4));
    EXPECT_EQ(array->GetTotalRows(3, largest), 6);
    EXPECT_EQ(array->GetTotalCols(3, largest), 8);
    EXPECT_EQ(largest.GetTop(), 0) << "the walk leaves the stack as it found it";
}

TEST(GridIndex, LogicIndexesFollowPatternNumbersBeforeTheNumbering)
{
    // A positive repeat-pattern number is the dot's logic serial index even
    // where the numbering would count otherwise; a lettered entry gives its
    // letter as the level-0 sub-index; without a number the numbering's
    // logic index counts (turned here by orientation 4, 180 degrees).
    auto info = Spotting(2, 3);
    NumerationInfo numeration(0x1341);
    info->SetNumeration(numeration);
    info->InitRepeatPattern(true);
    info->SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_LETTERED, 12, 1), true);
    auto array = OneLevel(Fields(1, 1), [&](short, short) { return info; });
    GridSpottingMatrix& s = SpottingAt(*array, 0, 0);
    EXPECT_EQ(s.Dot(0, 1)->GetSerialIndex(1, true), 12);
    EXPECT_EQ(s.Dot(0, 1)->GetSerialIndex(0, false), 1) << "letter b";
    EXPECT_EQ(s.Dot(0, 1)->GetSerialIndex(1, false), 1);
    EXPECT_EQ(s.Dot(0, 0)->GetSerialIndex(1, true), info->GetLogicIndex(0, 0));
    EXPECT_EQ(info->GetLogicIndex(0, 0), 5) << "the first cell counts last when turned";
    EXPECT_EQ(s.Dot(1, 2)->GetPairIndex(1, true), LPair(0, 0));
    // The indices of levels 1 and below at once, as each level's own.
    info->SetRepeatPatternEntry(1, 2, PatternEntry(PatternEntry::TYPE_LETTERED, 3, 2), true);
    for (bool logic : {false, true})
        for (short r = 0; r < 2; ++r)
            for (short c = 0; c < 3; ++c) {
                int32_t own = -9, sub = -9;
                s.GetOwnSerialIndices(s.Dot(r, c), logic, own, sub);
                EXPECT_EQ(own, s.Dot(r, c)->GetSerialIndex(1, logic)) << r << c << logic;
                EXPECT_EQ(sub, s.Dot(r, c)->GetSerialIndex(0, logic)) << r << c << logic;
                EXPECT_EQ(sub, s.Dot(r, c)->GetSerialIndex(-1, logic)) << r << c << logic;
            }
    int32_t own = 0, sub = 0;
    s.GetOwnSerialIndices(nullptr, true, own, sub);
    EXPECT_EQ(own, -1);
    EXPECT_EQ(sub, -1);
}

TEST(GridIndex, TotalIndexCountsTheRowsOfTheFieldsAboveInTheSameColumn)
{
    // Fields hold spotting matrices of 5 x 2, 2 x 7, 3 x 2 and 4 x 7 spots:
    // a dot in field (1, 0) lies below the 5 rows of field (0, 0), whatever
    // field (0, 1) holds; one in field (1, 1) below the 2 rows of (0, 1) and
    // right of the 2 columns of (1, 0).
    const short rows[2][2] = {{5, 2}, {3, 4}};
    const short cols[2][2] = {{2, 7}, {2, 7}};
    auto array =
        OneLevel(Fields(2, 2), [&](short r, short c) { return Spotting(rows[r][c], cols[r][c]); });
    EXPECT_EQ(SpottingAt(*array, 1, 0).Dot(0, 0)->GetTotalMatrixIndex(), LPair(5, 0));
    EXPECT_EQ(SpottingAt(*array, 1, 1).Dot(2, 3)->GetTotalMatrixIndex(), LPair(4, 5));
    EXPECT_EQ(SpottingAt(*array, 0, 1).Dot(1, 6)->GetTotalMatrixIndex(), LPair(1, 8));
}

TEST(GridIndex, NeighboursAcrossFieldBoundaries)
{
    // Field (0, 0) holds 5 x 4 spots, (0, 1) 3 x 4, (1, 0) 2 x 3, (1, 1) 2 x 2.
    const short rows[2][2] = {{5, 3}, {2, 2}};
    const short cols[2][2] = {{4, 4}, {3, 2}};
    auto array =
        OneLevel(Fields(2, 2), [&](short r, short c) { return Spotting(rows[r][c], cols[r][c]); });
    struct Case
    {
        const char* what;
        short field[2], dot[2], step[2];
        bool found;
        short toField[2], toDot[2];
    };
    const Case cases[] = {
        {"inside a field", {0, 0}, {2, 1}, {1, 1}, true, {0, 0}, {3, 2}},
        {"right from the last column", {0, 0}, {1, 3}, {0, 1}, true, {0, 1}, {1, 0}},
        {"right from row 4 into a field of 3 rows", {0, 0}, {4, 3}, {0, 1}, true, {0, 1}, {2, 0}},
        {"left from the first column", {0, 1}, {2, 0}, {0, -1}, true, {0, 0}, {2, 3}},
        {"left in the leftmost field", {0, 0}, {2, 0}, {0, -1}, false, {}, {}},
        {"down from the last row", {0, 0}, {4, 2}, {1, 0}, true, {1, 0}, {0, 2}},
        {"down into fewer columns", {0, 0}, {4, 3}, {1, 0}, true, {1, 0}, {0, 2}},
        {"down into fewer columns, right field", {0, 1}, {2, 3}, {1, 0}, true, {1, 1}, {0, 1}},
        {"up from the first row", {1, 1}, {0, 1}, {-1, 0}, true, {0, 1}, {2, 1}},
        {"diagonally down across the boundary", {0, 0}, {4, 1}, {1, 1}, true, {1, 0}, {0, 2}},
        {"diagonally into the corner field", {0, 0}, {4, 3}, {1, 1}, true, {1, 1}, {0, 0}},
        {"beyond the bottom edge", {1, 0}, {1, 1}, {1, 0}, false, {}, {}},
        {"beyond the right edge", {0, 1}, {0, 3}, {0, 1}, false, {}, {}},
    };
    for (const Case& c : cases) {
        GridDot* from = SpottingAt(*array, c.field[0], c.field[1]).Dot(c.dot[0], c.dot[1]);
        GridDot* to = from->GetNeighbour(SPair(c.step[0], c.step[1]));
        if (!c.found) {
            EXPECT_EQ(to, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(to, SpottingAt(*array, c.toField[0], c.toField[1]).Dot(c.toDot[0], c.toDot[1]))
            << c.what;
    }
    // The matrix of the adjacent field, and none beyond the edge.
    GridRefEntry::PairStack right(SPair(0, 1));
    EXPECT_EQ(SpottingAt(*array, 0, 0).Neighbour(right), &SpottingAt(*array, 0, 1));
    GridRefEntry::PairStack up(SPair(-1, 0));
    EXPECT_EQ(SpottingAt(*array, 0, 0).Neighbour(up), nullptr);
    // Eight neighbours around an inner spot, three at the array's corner,
    // and those across the field boundary count for a border spot.
    GridSpottingMatrix& first = SpottingAt(*array, 0, 0);
    for (GridDot* d = first.begin(); d != first.end(); ++d)
        d->GetValues(0).SetIntegral(double(first.serial(d)));
    SpottingAt(*array, 0, 1).Dot(0, 0)->GetValues(0).SetIntegral(100);
    SpottingAt(*array, 0, 1).Dot(1, 0)->GetValues(0).SetIntegral(200);
    EXPECT_DOUBLE_EQ(first.Dot(0, 0)->GetMeanNeighbourhood(), (1 + 4 + 5) / 3.0);
    EXPECT_DOUBLE_EQ(first.Dot(2, 1)->GetMeanNeighbourhood(),
                     (4 + 5 + 6 + 8 + 10 + 12 + 13 + 14) / 8.0);
    EXPECT_DOUBLE_EQ(first.Dot(0, 3)->GetMeanNeighbourhood(), (2 + 6 + 7 + 100 + 200) / 5.0);
}

TEST(GridIndex, LevelsAndCounts)
{
    // Levels 0 to 3 of a one-level grid (none at 2) and of a two-level grid;
    // counts by level and flags.
    auto one = OneLevel(Fields(2, 3), [](short, short) { return Spotting(2, 2); });
    EXPECT_TRUE(one->HasLevel(1, true));
    EXPECT_FALSE(one->HasLevel(2, true)) << "a one-level grid has no level 2";
    EXPECT_FALSE(one->HasLevel(2, false));
    EXPECT_TRUE(one->HasLevel(3, true));
    EXPECT_FALSE(one->HasLevel(3, false)) << "nothing selected";
    GridFieldMatrix* top = one->GetFieldMatrix();
    EXPECT_EQ(top->GetLevel(), 1);
    EXPECT_EQ(top->begin()->GetLevel(), 1);
    EXPECT_EQ(top->GetEntryCount(1, 0), 6);
    EXPECT_EQ(one->GetEntryCount(2, 0), 6) << "each spotting matrix counts once above level 3";
    one->SelectAt(3, SpottingAt(*one, 0, 1).Dot(1, 1)->GetPosition(), LSize(0, 0), 0);
    EXPECT_EQ(top->GetEntryCount(3, GridEntry::SELECTED), 1);
    EXPECT_EQ(one->SelCount(3), 1);
    EXPECT_TRUE(one->HasLevel(3, false));

    auto two = TwoLevel(
        Fields(2, 2), [](short, short) { return Fields(2, 3); },
        [](short, short, short, short) { return Spotting(3, 3); });
    EXPECT_TRUE(two->HasLevel(2, true));
    const auto* sub =
        static_cast<const GridFieldMatrix*>(two->GetFieldMatrix()->begin()->GetEntry().get());
    EXPECT_EQ(sub->GetLevel(), 2);
    EXPECT_EQ(sub->begin()->GetLevel(), 2);
    EXPECT_EQ(two->TotalCount(1), 4);
    EXPECT_EQ(two->TotalCount(2), 24);
    EXPECT_EQ(two->TotalCount(3), 216);
    GridArray empty;
    EXPECT_EQ(empty.TotalCount(3), 0);
    EXPECT_EQ(empty.GetChannels(), 1);
    EXPECT_EQ(empty.GetSelectMode(), 0);
}

TEST(GridIndex, LabelsAtEveryLevel)
{
    // Default numeration (rows A, B..., columns 1, 2...): a dot's label
    // joins the labels of its field and its own; each level answers its own
    // part.
    auto array = OneLevel(Fields(2, 3), [](short, short) { return Spotting(2, 4); });
    GridDot* dot = SpottingAt(*array, 1, 2).Dot(1, 3);
    const FieldMatrixInfo& frame = *array->GetFieldMatrix()->GetInfo();
    const SpottingMatrixInfo& spot = *SpottingAt(*array, 1, 2).GetInfo();
    EXPECT_EQ(dot->GetLabelAtLevel(1).StdString(),
              frame.GetLabelText(1, 2, true, false).StdString());
    EXPECT_EQ(dot->GetLabelAtLevel(3).StdString(), spot.GetLabelText(1, 3, true, true).StdString());
    EXPECT_EQ(dot->GetRowLabelAtLevel(1).StdString(),
              frame.GetRowLabelText(1, 2, false).StdString());
    EXPECT_EQ(dot->GetColLabelAtLevel(3).StdString(),
              spot.GetColLabelText(1, 3, false).StdString());
    EXPECT_EQ(dot->GetLabelAtLevel(2).StdString(), "") << "no level 2 in a one-level grid";
    EXPECT_EQ(dot->GetLabel().StdString(),
              (frame.GetLabelText(1, 2, true, true) + spot.GetPreLabelText(1, 3, true) +
               spot.GetPostLabelText(1, 3, true))
                  .StdString());
    EXPECT_FALSE(dot->GetLabel().IsEmpty());
    // Global labelling: the whole array's numeration over the total index.
    NumerationInfo global(0x1301);
    EXPECT_TRUE(array->SetNumerationInfo(global, true, false));
    EXPECT_TRUE(array->IsGlobalLabeling());
    EXPECT_EQ(array->GetGlobalLabel().GetRows(), 4);
    EXPECT_EQ(array->GetGlobalLabel().GetCols(), 12);
    EXPECT_EQ(dot->GetLabel().StdString(),
              array->GetGlobalLabel().GetLabelText(3, 11, true, true).StdString());
    EXPECT_FALSE(array->SetNumerationInfo(global, true, false)) << "nothing changed";
    EXPECT_TRUE(array->SetNumerationInfo(global, true, true)) << "forced";
    EXPECT_TRUE(array->SetNumerationInfo(global, false, false));
    EXPECT_FALSE(array->IsGlobalLabeling());
    EXPECT_EQ(dot->GetLabel().StdString(),
              (frame.GetLabelText(1, 2, true, true) + spot.GetPreLabelText(1, 3, true) +
               spot.GetPostLabelText(1, 3, true))
                  .StdString());
}

TEST(GridIndex, LabelsOfManyDotsAsEachDotsOwn)
{
    // The labels formed one after another with the place label kept while
    // the dots stay in one matrix equal each dot's own label: in the order
    // of the walk, back and forth between matrices, in one- and two-level
    // grids, with a prefix numeration and with a global labelling.
    auto one = OneLevel(Fields(2, 3), [](short r, short c) {
        auto info = Spotting(short(2 + r), short(3 + c));
        if (c == 1) info->SetNumeration(NumerationInfo(0x1301, "s"));
        return info;
    });
    auto two = TwoLevel(
        Fields(2, 2), [](short, short) { return Fields(2, 3); },
        [](short, short, short, short) { return Spotting(3, 4); });
    // One description shared by every matrix: the cells' texts are formed
    // once for all of them.
    const std::shared_ptr<SpottingMatrixInfo> common = Spotting(3, 5);
    common->SetNumeration(NumerationInfo(0x1301, "p"));
    auto shared = OneLevel(Fields(3, 2), [&common](short, short) { return common; });
    for (GridArray* array : {one.get(), two.get(), shared.get()}) {
        for (bool global : {false, true}) {
            SCOPED_TRACE(std::string(array == one.get()   ? "one level"
                                     : array == two.get() ? "two levels"
                                                          : "one description") +
                         (global ? ", global" : ""));
            if (global) {
                ASSERT_TRUE(array->SetNumerationInfo(NumerationInfo(0x1301), true, false));
            }
            std::vector<GridDot*> dots = Dots(*array);
            ASSERT_GT(dots.size(), 20u);
            std::vector<GridDot*> order = dots;
            for (size_t i = 0; i + 7 < dots.size(); i += 7)
                order.push_back(dots[dots.size() - 1 - i]);
            GridDotLabels labels;
            for (const GridDot* dot : order)
                EXPECT_EQ(labels.Get(*dot).StdString(), dot->GetLabel().StdString());
            // Asked only for labels longer than a length, each label longer
            // is formed as it is, and no other.
            GridDotLabels longer;
            for (const GridDot* dot : order) {
                const SV::String label = dot->GetLabel();
                for (int shorter : {-1, 0, 1}) {
                    const int length = std::max(0, int(label.Len()) + shorter);
                    SV::String text("kept");
                    const bool formed = longer.GetLonger(*dot, uint16_t(length), text);
                    EXPECT_EQ(formed, label.Len() > length) << label.GetStr() << " " << length;
                    EXPECT_EQ(text.StdString(), formed ? label.StdString() : "kept");
                }
            }
        }
    }
}

TEST(GridIndex, LabelTextsAroundMatrices)
{
    // Beside a matrix each row and column gets its description's text; with
    // a global labelling the texts of the whole array's row and column of
    // the entry's total index, where the spots of fields above and to the
    // left count.
    auto array = OneLevel(Fields(2, 3),
                          [](short r, short c) { return Spotting(short(2 + r), short(3 + c)); });
    GridFieldMatrix& top = *array->GetFieldMatrix();
    GridSpottingMatrix& s = SpottingAt(*array, 1, 2);
    const SpottingMatrixInfo& spot = *s.GetInfo();
    GridDot* dot = s.Dot(2, 4);
    const GridField* field = top.begin(SPair(1, 2));
    struct Case
    {
        const char* what;
        SV::String got, local;
    };
    const Case local[] = {
        {"spot top", s.GetTopLabelText(2, 4, dot), spot.GetTopLabelText(4)},
        {"spot bottom", s.GetBottomLabelText(2, 4, dot), spot.GetBottomLabelText(4)},
        {"spot left", s.GetLeftLabelText(2, 4, dot), spot.GetLeftLabelText(2)},
        {"spot right", s.GetRightLabelText(2, 4, dot), spot.GetRightLabelText(2)},
        {"field top", top.GetTopLabelText(1, 2, field), top.GetInfo()->GetTopLabelText(2)},
        {"field left", top.GetLeftLabelText(1, 2, field), top.GetInfo()->GetLeftLabelText(1)},
    };
    for (const Case& c : local) {
        EXPECT_EQ(c.got.StdString(), c.local.StdString()) << c.what;
        EXPECT_FALSE(c.got.IsEmpty()) << c.what;
    }
    EXPECT_EQ(top.GetLabelPosition(field, false), nullptr) << "only with a global labelling";

    ASSERT_TRUE(array->SetNumerationInfo(NumerationInfo(0x1301), true, false));
    const GridMatrixInfo& whole = array->GetGlobalLabel();
    ASSERT_EQ(whole.GetRows(), 2 + 3);
    ASSERT_EQ(whole.GetCols(), 3 + 4 + 5);
    // The spot (2, 4) of field (1, 2): 2 rows of field (0, 2) above, 3 + 4
    // columns of fields (1, 0) and (1, 1) to the left.
    EXPECT_EQ(s.GetTotalMatrixIndex(dot), LPair(4, 11));
    EXPECT_EQ(s.GetTopLabelText(2, 4, dot).StdString(),
              whole.GetColLabelText(0, 11, true).StdString());
    EXPECT_EQ(s.GetBottomLabelText(2, 4, dot).StdString(),
              whole.GetColLabelText(4, 11, true).StdString());
    EXPECT_EQ(s.GetLeftLabelText(2, 4, dot).StdString(),
              whole.GetRowLabelText(4, 0, true).StdString());
    EXPECT_EQ(s.GetRightLabelText(2, 4, dot).StdString(),
              whole.GetRowLabelText(4, 11, true).StdString());
    EXPECT_EQ(dot->GetLabel().StdString(), whole.GetLabelText(4, 11, true, true).StdString());
    EXPECT_NE(s.GetLeftLabelText(2, 4, dot).StdString(),
              s.GetLeftLabelText(0, 4, s.Dot(0, 4)).StdString());
    // The frame is in no list and keeps its own texts; the nested field
    // matrices of a two-level grid take the global ones of their fields'
    // total index and show them at the field's first spot.
    EXPECT_EQ(top.GetTopLabelText(1, 2, field).StdString(),
              top.GetInfo()->GetTopLabelText(2).StdString());
    auto two = TwoLevel(
        Fields(1, 2), [](short, short) { return Fields(2, 2); },
        [](short, short, short, short) { return Spotting(2, 3); });
    ASSERT_TRUE(two->SetNumerationInfo(NumerationInfo(0x1301), true, false));
    const GridMatrixInfo& all = two->GetGlobalLabel();
    ASSERT_EQ(all.GetRows(), 4);
    ASSERT_EQ(all.GetCols(), 12);
    auto* nested = static_cast<GridFieldMatrix*>(two->GetFieldMatrix()->begin(1)->GetEntry().get());
    ASSERT_TRUE(nested->GetInfo()->IsGlobalLabeling());
    const GridField* sub = nested->begin(SPair(1, 1));
    // Field (1, 1) of top field (0, 1): 2 spot rows above, 3 + 3 + 3 columns
    // to the left.
    EXPECT_EQ(nested->GetTopLabelText(1, 1, sub).StdString(),
              all.GetColLabelText(0, 9, true).StdString());
    EXPECT_EQ(nested->GetBottomLabelText(1, 1, sub).StdString(),
              all.GetColLabelText(3, 9, true).StdString());
    EXPECT_EQ(nested->GetLeftLabelText(1, 1, sub).StdString(),
              all.GetRowLabelText(2, 0, true).StdString());
    EXPECT_EQ(nested->GetRightLabelText(1, 1, sub).StdString(),
              all.GetRowLabelText(2, 11, true).StdString());
    const auto& spots = static_cast<const GridSpottingMatrix&>(*sub->GetEntry());
    ASSERT_NE(nested->GetLabelPosition(sub, false), nullptr);
    EXPECT_EQ(*nested->GetLabelPosition(sub, false), spots.Dot(0, 0)->GetPosition());
    EXPECT_EQ(spots.GetTotalMatrixIndex(spots.Dot(0, 0)), LPair(2, 9));
}

TEST(GridIndex, LogicAndCorrespondingEntries)
{
    // A matrix numbered from the bottom right: logic (0, 0) is the last
    // stored entry; the entry of another description at the same logical
    // place is found through its index.
    auto turned = Spotting(2, 3);
    turned->SetNumeration(NumerationInfo(0x1341));
    auto array =
        OneLevel(Fields(1, 2), [&](short, short c) { return c == 0 ? turned : Spotting(2, 3); });
    GridSpottingMatrix& a = SpottingAt(*array, 0, 0);
    GridSpottingMatrix& b = SpottingAt(*array, 0, 1);
    struct Case
    {
        short row, col;
        GridDot *logic, *plain;
    };
    const Case cases[] = {
        {0, 0, a.Dot(1, 2), b.Dot(0, 0)},
        {0, 2, a.Dot(1, 0), b.Dot(0, 2)},
        {1, 0, a.Dot(0, 2), b.Dot(1, 0)},
        {1, 2, a.Dot(0, 0), b.Dot(1, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.LogicDotAt(c.row, c.col), c.logic) << c.row << ',' << c.col;
        EXPECT_EQ(b.LogicDotAt(c.row, c.col), c.plain) << c.row << ',' << c.col;
        // The dot of a at the logical place of b's dot at its storage index.
        EXPECT_EQ(a.CorrespondingDotAt(b.serial(c.plain), *b.GetInfo()), c.logic);
        EXPECT_EQ(b.CorrespondingDotAt(a.serial(c.logic), *a.GetInfo()), c.plain);
    }
    EXPECT_EQ(a.LogicDotAt(2, 0), nullptr) << "outside the matrix";
    EXPECT_EQ(a.LogicDotAt(-1, 0), nullptr);

    auto fields = Fields(2, 2);
    fields->SetNumeration(NumerationInfo(0x1341));
    GridFieldMatrix m(nullptr, nullptr);
    ASSERT_EQ(m.Resize(fields), 1);
    EXPECT_EQ(m.LogicFieldAt(0, 0), m.begin(3));
    EXPECT_EQ(m.LogicFieldAt(1, 0), m.begin(1));
    EXPECT_EQ(m.CorrespondingField(0, *Fields(2, 2)), m.begin(3));
    EXPECT_EQ(m.LogicFieldAt(2, 2), nullptr);
    GridFieldMatrix bare(nullptr, nullptr);
    EXPECT_EQ(bare.LogicFieldAt(0, 0), nullptr) << "no description";

    // The total logic index follows the global orientation; identity here.
    EXPECT_EQ(b.Dot(1, 2)->GetTotalLogicIndex(), b.Dot(1, 2)->GetTotalMatrixIndex());
    EXPECT_EQ(b.Dot(1, 2)->GetTotalMatrixIndex(), LPair(1, 5));
}

// ------------------------------------------------------- random against numpy

struct Reference
{
    bool joins = false;
    std::map<int, LPair> totals;
    std::map<std::pair<int, int>, int> counts; // (level, flags)
    std::map<int, int> selected;               // level
};

// The Python walk of every grid, in one run of the script.
std::vector<Reference> Walk(const std::vector<std::unique_ptr<GridArray>>& arrays)
{
    VexaTest::TempFolder folder("grid");
    std::string args = "layout";
    for (size_t i = 0; i < arrays.size(); ++i) {
        const std::string path = folder / ("grid" + std::to_string(i) + ".txt");
        EXPECT_TRUE(VexaTest::WriteFile(path, Export(*arrays[i])));
        args += " '" + path + "'";
    }
    std::vector<Reference> refs;
    for (const auto& row : Rows(RunScript("grid_walk.py", args))) {
        if (row[0] == "N") {
            refs.emplace_back();
            continue;
        }
        if (refs.empty()) continue;
        Reference& ref = refs.back();
        if (row[0] == "T" && row.size() == 4) {
            ref.joins = true;
            ref.totals[std::stoi(row[1])] = LPair(std::stoi(row[2]), std::stoi(row[3]));
        } else if (row[0] == "C") {
            ref.counts[{std::stoi(row[1]), std::stoi(row[2])}] = std::stoi(row[3]);
        } else if (row[0] == "S") {
            ref.selected[std::stoi(row[1])] = std::stoi(row[2]);
        }
    }
    EXPECT_EQ(refs.size(), arrays.size()) << "python3 with numpy must be installed";
    refs.resize(arrays.size());
    return refs;
}

// Random selections of dots and fields in every mode.
void SelectAtRandom(GridArray& array, Random& random)
{
    const std::vector<GridDot*> dots = Dots(array);
    const uint16_t modes[] = {GridEntry::MODE_REPLACE, GridEntry::MODE_ADD, GridEntry::MODE_TOGGLE,
                              GridEntry::MODE_SINGLE};
    for (int k = 0; k < 12; ++k) {
        const GridDot* d = dots[size_t(random.Below(int(dots.size())))];
        const uint16_t mode = modes[random.Below(4)];
        const short level = random.Below(3) == 0 ? short(1) : short(3);
        if (random.Below(2) == 0) {
            array.SelectAt(level, d->GetPosition(), LSize(0, 0), mode);
        } else {
            const LPoint p = d->GetPosition();
            const int w = 5 + random.Below(200), h = 5 + random.Below(200);
            array.SelectIn(level, LRect(p.X(), p.Y(), p.X() + w, p.Y() + h),
                           mode == GridEntry::MODE_SINGLE ? uint16_t(GridEntry::MODE_ADD) : mode);
        }
    }
}

void CheckAgainstPython(GridArray& array, const Reference& ref, const std::string& what)
{
    const std::vector<GridDot*> dots = Dots(array);
    ASSERT_TRUE(ref.joins) << what << ": the blocks join by rows and columns";
    ASSERT_EQ(ref.totals.size(), dots.size()) << what;
    std::set<std::pair<int32_t, int32_t>> seen;
    std::map<std::pair<int32_t, int32_t>, const GridDot*> at;
    for (size_t i = 0; i < dots.size(); ++i) {
        const LPair total = dots[i]->GetTotalMatrixIndex();
        EXPECT_TRUE(seen.insert({total.A(), total.B()}).second) << what << ": dot " << i;
        at[{total.A(), total.B()}] = dots[i];
        EXPECT_EQ(total, ref.totals.at(int(i))) << what << ": dot " << i << " against numpy";
    }
    // A step right then left returns to the dot, and lands on the dot right
    // of it in the joined matrix, except at the array's edge.
    for (const GridDot* d : dots) {
        const LPair t = d->GetTotalMatrixIndex();
        const GridDot* below = d->GetNeighbour(SPair(1, 0));
        const auto under = at.find({t.A() + 1, t.B()});
        EXPECT_EQ(below, under == at.end() ? nullptr : under->second) << what;
        const GridDot* right = d->GetNeighbour(SPair(0, 1));
        const auto beside = at.find({t.A(), t.B() + 1});
        if (beside == at.end()) {
            EXPECT_EQ(right, nullptr) << what << ": at the right edge";
            continue;
        }
        ASSERT_EQ(right, beside->second) << what << ": right of " << t.A() << "," << t.B();
        EXPECT_EQ(right->GetNeighbour(SPair(0, -1)), d) << what;
    }
    for (short level = 0; level <= 3; ++level) {
        for (uint16_t flags : {uint16_t(0), uint16_t(1), uint16_t(0x1000), uint16_t(0x0100)})
            EXPECT_EQ(array.GetEntryCount(level, flags), ref.counts.at({level, flags}))
                << what << ": level " << level << " flags " << flags;
        EXPECT_EQ(array.SelCount(level), ref.selected.at(level)) << what << ": level " << level;
    }
}

TEST(GridIndex, RandomOneLevelGridsAgainstNumpyAndAPythonWalk)
{
    // Seeded random one-level grids whose block rows vary by field row and
    // block columns by field column: every dot's total index is its place in
    // numpy's np.block of the matrices, all distinct; steps right, left and
    // down follow the joined matrix; after random selections in every mode
    // the counts equal those of an independent walk over the export.
    Random random(20240611);
    std::vector<std::unique_ptr<GridArray>> arrays;
    for (int trial = 0; trial < 8; ++trial) {
        const short fr = short(1 + random.Below(4)), fc = short(1 + random.Below(4));
        std::vector<short> rows(static_cast<size_t>(fr)), cols(static_cast<size_t>(fc));
        for (short& r : rows)
            r = short(1 + random.Below(6));
        for (short& c : cols)
            c = short(1 + random.Below(6));
        auto array = OneLevel(Fields(fr, fc), [&](short r, short c) {
            return Spotting(rows[size_t(r)], cols[size_t(c)]);
        });
        for (GridDot* d : Dots(*array))
            if (random.Below(5) == 0) d->SetBkg(true);
        SelectAtRandom(*array, random);
        arrays.push_back(std::move(array));
    }
    const std::vector<Reference> refs = Walk(arrays);
    int32_t selected = 0;
    for (size_t i = 0; i < arrays.size(); ++i) {
        CheckAgainstPython(*arrays[i], refs[i], "one-level trial " + std::to_string(i));
        selected += arrays[i]->SelCount(3);
    }
    EXPECT_GT(selected, 0) << "the random selections must leave dots selected";
}

TEST(GridIndex, RandomTwoLevelGridsAgainstNumpyAndAPythonWalk)
{
    // The same for two-level grids: sub-block counts vary by top row and
    // column, spot rows by top row and sub-row, spot columns by top column
    // and sub-column.
    Random random(77031);
    std::vector<std::unique_ptr<GridArray>> arrays;
    for (int trial = 0; trial < 6; ++trial) {
        const short fr = short(1 + random.Below(3)), fc = short(1 + random.Below(3));
        std::vector<short> subRows(static_cast<size_t>(fr)), subCols(static_cast<size_t>(fc));
        for (short& r : subRows)
            r = short(1 + random.Below(3));
        for (short& c : subCols)
            c = short(1 + random.Below(3));
        std::map<std::pair<int, int>, short> rows, cols;
        for (short r = 0; r < fr; ++r)
            for (short sr = 0; sr < subRows[size_t(r)]; ++sr)
                rows[{r, sr}] = short(1 + random.Below(5));
        for (short c = 0; c < fc; ++c)
            for (short sc = 0; sc < subCols[size_t(c)]; ++sc)
                cols[{c, sc}] = short(1 + random.Below(5));
        auto array = TwoLevel(
            Fields(fr, fc),
            [&](short r, short c) { return Fields(subRows[size_t(r)], subCols[size_t(c)]); },
            [&](short r, short c, short sr, short sc) {
                return Spotting(rows.at({r, sr}), cols.at({c, sc}));
            });
        SelectAtRandom(*array, random);
        arrays.push_back(std::move(array));
    }
    const std::vector<Reference> refs = Walk(arrays);
    int32_t selected = 0;
    for (size_t i = 0; i < arrays.size(); ++i) {
        CheckAgainstPython(*arrays[i], refs[i], "two-level trial " + std::to_string(i));
        selected += arrays[i]->SelCount(3);
    }
    EXPECT_GT(selected, 0) << "the random selections must leave dots selected";
}

} // namespace VEXA_UNITY_ID
} // namespace
