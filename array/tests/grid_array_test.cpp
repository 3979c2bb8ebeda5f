// The grid array and the evaluation's grid data: construction, copies and
// clones, the initialisation after structural changes (descriptions,
// channels, background statistics and cut-offs), unit texts, resolution
// changes, deleting the selection; and the grid visitors: the default,
// oriented and companion walks, filters, and the visitors that set, count,
// collect and rate.
#include "array/grid/grid_data.h"
#include "array/grid/grid_filter.h"
#include "array/grid/grid_visitors.h"
#include "array/quantify/array_feature.h"
#include "array/tests/grid_test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace gridtest;

// Looks up the field at row r, column c of the top matrix and casts its entry without a check. The
// entry is dereferenced, so the field must still hold one. The result is a plain reference that
// keeps nothing alive: it must not be used after the block is deleted or the grid is reset.
GridSpottingMatrix& SpottingAt(GridArray& array, short r, short c)
{
    return static_cast<GridSpottingMatrix&>(
        *array.GetFieldMatrix()->begin(SPair(r, c))->GetEntry());
}

TEST(GridArray, NewArraysAndTheirCopies)
{
    GridArray array;
    EXPECT_EQ(array.GetType(), GridEntry::ARRAY);
    EXPECT_EQ(array.GetChannels(), 1);
    EXPECT_EQ(array.GetSelectMode(), 0);
    EXPECT_TRUE(array.IsEmptyRoot());
    EXPECT_EQ(array.TotalCount(3), 0);
    EXPECT_EQ(array.GetId(), 0);
    EXPECT_EQ(array.GetResUnit().GetUnit(), XUNIT_PIXEL);
    EXPECT_EQ(array.GetPixelSize(), 0);
    EXPECT_EQ(array.GetDataUnit().GetFactor(), 1);
    EXPECT_FALSE(array.GetFeatureList());
    // The loop below indexes this table up to URL_LINKS, so a further link slot in the array needs
    // a further default name here, or the loop reads past the end.
    const char* names[] = {"Label", "Name", "ID", "<not used>", "<not used>"};
    for (int i = 0; i < GridArray::URL_LINKS; ++i) {
        EXPECT_EQ(array.GetUrlLink(i).GetName().StdString(), names[i]);
        EXPECT_TRUE(array.GetUrlLink(i).GetLink().IsEmpty());
    }
    GridField root;
    // An array built from a root field starts in select mode 2, unlike the default-constructed one
    // above, which starts in 0.
    EXPECT_EQ(GridArray(root).GetSelectMode(), 2);

    auto grid = OneLevel(Fields(2, 2), [](short, short) { return Spotting(2, 2); });
    grid->SetId(17);
    grid->SetGridName("arrays");
    grid->SetUrlLink(2, UrlLink("ID", "http://x/%1"));
    RatioParameter ratio;
    ratio.SetMaxRatio(50);
    grid->SetRatioParameter(ratio);
    // The channel count comes before the name: a new array has one channel, so index 1 exists only
    // after the count is raised to two.
    grid->SetChannels(2);
    grid->GetChannelInfo(1).SetName("Cy5");
    // The copy takes over settings, names, links and channels but holds the same tree. A change to
    // a spot made through either array is therefore seen in both, and only the identifier starts
    // again at 0.
    GridArray copy(*grid);
    EXPECT_EQ(copy.GetId(), 0) << "the identifier is not copied";
    EXPECT_EQ(copy.GetGridName().StdString(), "arrays");
    EXPECT_EQ(copy.GetUrlLink(2).GetLink().StdString(), "http://x/%1");
    EXPECT_EQ(copy.GetRatioParameter().GetMaxRatio(), 50);
    EXPECT_EQ(copy.GetChannelInfo(1).GetName().StdString(), "Cy5");
    EXPECT_EQ(copy.GetField().GetEntry(), grid->GetField().GetEntry()) << "the tree is shared";
    EXPECT_EQ(copy.GetFeatureList(), grid->GetFeatureList());
    // Assigning through the entry interface copies arrays only.
    GridArray other;
    other.SetGridName("kept");
    // The cast to the base type selects the assignment that takes any entry. The source here is a
    // field matrix, so nothing is taken and the marker name "kept" must survive; the same call
    // with an array as source overwrites it.
    other = static_cast<const GridRefEntry&>(*grid->GetFieldMatrix());
    EXPECT_EQ(other.GetGridName().StdString(), "kept");
    other = static_cast<const GridRefEntry&>(*grid);
    EXPECT_EQ(other.GetGridName().StdString(), "arrays");
    // A clone copies the tree and has no features; without a tree it keeps
    // the copied feature list.
    auto clone = std::static_pointer_cast<GridArray>(grid->Clone(nullptr, nullptr, true));
    ASSERT_TRUE(clone);
    // Unequal entry pointers are the proof of a deep copy, where the copy constructor above gave
    // equal ones.
    EXPECT_NE(clone->GetField().GetEntry(), grid->GetField().GetEntry());
    EXPECT_FALSE(clone->GetFeatureList());
    GridArray bare;
    // The list is put in by hand because a bare array starts without one; the clone must then hold
    // the very same list object, not a second one.
    bare.SetFeatureList(std::make_shared<ArrayFeatureList>());
    auto bareClone = std::static_pointer_cast<GridArray>(bare.Clone(nullptr, nullptr, true));
    EXPECT_EQ(bareClone->GetFeatureList(), bare.GetFeatureList());
}

TEST(GridArray, CopiesNeverPointIntoAnArrayThatIsGone)
{
    // The copy that ran InitGrid last gave the shared descriptions its
    // global descriptions; when it goes they let go of them, and the source
    // labels again by its own after its InitGrid.
    auto grid = OneLevel(Fields(1, 2), [](short, short) { return Spotting(2, 2); });
    // After this call the description that the blocks use points to the global label description
    // of this grid. The rest of the test follows that one back pointer as arrays come and go.
    grid->SetNumerationInfo(NumerationInfo(0x1301), true, true);
    const GridSpottingMatrix& s = SpottingAt(*grid, 0, 1);
    EXPECT_EQ(s.GetInfo()->GetGlobalLabeling(), &grid->GetGlobalLabel());
    {
        // The inner scope ends the life of the copy at a known place, so that the lines after it
        // can look at what the shared description still refers to.
        GridArray copy(*grid);
        EXPECT_TRUE(copy.IsGlobalLabeling());
        EXPECT_EQ(&copy.GetGlobalLabel(), copy.GetGlobalLabel().GetGlobalLabeling())
            << "a copied global description labels by itself";
        // Tree and descriptions are shared, so initialising the copy redirects the description
        // that the source grid uses as well. The last array to run InitGrid wins.
        copy.InitGrid(15);
        EXPECT_EQ(s.GetInfo()->GetGlobalLabeling(), &copy.GetGlobalLabel());
    }
    // The back pointer is cleared when the copy is destroyed, instead of being left on freed
    // memory. The source does not get it back by itself; that takes the InitGrid further down.
    EXPECT_EQ(s.GetInfo()->GetGlobalLabeling(), nullptr);
    EXPECT_FALSE(s.Dot(0, 0)->GetLabel().IsEmpty()) << "the walk up ends where the copy was";
    grid->InitGrid(15);
    EXPECT_EQ(s.GetInfo()->GetGlobalLabeling(), &grid->GetGlobalLabel());
    // The global position is block position times block size plus the place in the block: block
    // (0, 1) of 2 x 2 spots and Dot(1, 1) give row 0 * 2 + 1 = 1 and column 1 * 2 + 1 = 3.
    EXPECT_EQ(s.Dot(1, 1)->GetLabel().StdString(),
              grid->GetGlobalLabel().GetLabelText(1, 3, true, true).StdString());
}

TEST(GridArray, FirstInitGridCollectsTheNestedDescriptions)
{
    // Already at the first InitGrid after the grid is built (its nested
    // field matrices learn their level there): the frame follows the top
    // matrix; the nested field descriptions and the spotting descriptions
    // in use are listed, numbered and owned.
    auto shared = Spotting(2, 2);
    auto other = Spotting(3, 1);
    auto sub = Fields(1, 2);
    // Two top fields with two nested fields each give four blocks. Only the last one (c = 1, sc =
    // 1) gets the 3 x 1 description, the other three share the 2 x 2 one, which makes it the most
    // used and so the default of the list.
    auto grid = TwoLevel(
        Fields(1, 2), [&](short, short) { return sub; },
        [&](short, short c, short, short sc) { return c == 1 && sc == 1 ? other : shared; });
    EXPECT_EQ(grid->GetFrameInfoPtr(), grid->GetFieldMatrix()->GetInfo());
    // Both top fields were given the same nested description, and the list holds it once, however
    // many matrices use it.
    EXPECT_EQ(grid->GetFieldMatrixList().GetCount(), 1);
    EXPECT_EQ(grid->GetFieldMatrixList()[0], sub);
    ASSERT_EQ(grid->GetSpottingList().GetCount(), 2);
    EXPECT_EQ(grid->GetSpottingList().GetDefault(), shared) << "the most used one";
    EXPECT_EQ(shared->GetOwner(), &grid->GetSpottingList());
    EXPECT_EQ(grid->GetMatrixInfo(3, shared->GetId()), shared);
    EXPECT_EQ(grid->GetMatrixInfo(2, sub->GetId()), sub);
    // No description has the number 999 here; the lookup at level 1 still answers with the frame
    // description.
    EXPECT_EQ(grid->GetMatrixInfo(1, 999), grid->GetFrameInfoPtr());
    EXPECT_EQ(SpottingAt(*grid, 0, 0).GetMatrixInfo(3, other->GetId()), other)
        << "through the containers up to the array";
    // A description no matrix uses any more leaves the list and its
    // ownership, also when something else keeps it.
    auto* matrix =
        static_cast<GridFieldMatrix*>(grid->GetFieldMatrix()->begin(1)->GetEntry().get());
    // SetSpotting works on the selected fields, so the one field that uses the 3 x 1 description
    // is selected first. After the change no matrix refers to that description.
    matrix->begin(1)->SetSelected(true);
    ASSERT_TRUE(matrix->SetSpotting(shared));
    // The lists are brought up to date by InitGrid, not by SetSpotting: it drops the unused
    // description and clears its owner, although the local pointer still keeps the object alive.
    grid->InitGrid(15);
    EXPECT_EQ(grid->GetSpottingList().GetCount(), 1);
    EXPECT_EQ(other->GetOwner(), nullptr);
    grid.reset();
    // Asked after the grid is destroyed, on a description that survives through the local pointer.
    // With its owner cleared it has to answer 0 by itself and must not reach into the list that is
    // gone.
    EXPECT_EQ(other->GetMaxPatternNumber(), 0);
    EXPECT_EQ(shared->GetOwner(), nullptr) << "the list that goes lets its entries go";
}

TEST(GridArray, ChannelsStatisticsAndCutOffs)
{
    // A master channel that is no channel is reset to 0: at or above the
    // count, and a negative one (as a file may hold).
    for (short master : {short(3), short(-1), short(1)}) {
        auto grid = OneLevel(Fields(1, 1), [](short, short) { return Spotting(1, 3); });
        grid->SetChannels(2);
        RatioParameter ratio;
        ratio.SetMasterIndex(master);
        grid->SetRatioParameter(ratio);
        grid->InitGrid(15);
        EXPECT_EQ(grid->GetRatioParameter().GetMasterIndex(), master == 1 ? 1 : 0) << master;
        // InitGrid also brings each spot to the channel count of the array; the grid was built
        // before the count was set to two.
        for (GridDot* d : Dots(*grid))
            EXPECT_EQ(d->GetChannels(), 2);
    }
    // The background statistic of the background-normalised values (those
    // defined), and the cut-off of the ratio settings' method. The value
    // kind 0 (the integral) keeps the background's mean.
    auto grid = OneLevel(Fields(1, 1), [](short, short) { return Spotting(1, 3); });
    NormalisationParameter integral;
    integral.SetElemental(0);
    grid->SetNormalisationParameter(integral);
    GridSpottingMatrix& s = SpottingAt(*grid, 0, 0);
    s.Dot(0, 0)->GetValues(0).SetBkgNormalized(5);
    // Values of 1e100 in either sign count as undefined and are left out. Only the 5 of the first
    // spot is collected, hence a mean of 5 and a deviation of 0.
    s.Dot(0, 1)->GetValues(0).SetBkgNormalized(1e100);
    s.Dot(0, 2)->GetValues(0).SetBkgNormalized(-1e100);
    grid->InitGrid(15);
    // Held as a reference, so the results of the later InitGrid and InitRatioCutOff calls are read
    // through it without fetching it again.
    const GridArray::ChannelInfo& info = grid->GetChannelInfo(0);
    EXPECT_EQ(info.GetBkgStatistic().GetMean(), 5) << "one value collected";
    EXPECT_EQ(info.GetBkgStatistic().GetDeviation(), 0);
    // The spots get 2, 4 and 6. The mean is 4 and the deviation is that of a sample, divided by n
    // - 1: the square root of (4 + 0 + 4) / 2, which is 2.
    for (short i = 0; i < 3; ++i)
        s.Dot(0, i)->GetValues(0).SetBkgNormalized(2 + 2 * i);
    grid->InitGrid(15);
    EXPECT_EQ(info.GetBkgStatistic().GetMean(), 4);
    EXPECT_EQ(info.GetBkgStatistic().GetDeviation(), 2);
    EXPECT_EQ(info.GetRatioCutOff().GetCutOff(), 3 * 2 + 4) << "method 1, factor 3";
    NormalisationParameter normalisation;
    normalisation.SetElemental(3);
    grid->SetNormalisationParameter(normalisation);
    grid->InitGrid(15);
    EXPECT_EQ(info.GetBkgStatistic().GetMean(), 0) << "a background is subtracted already";
    // The deviation stays 2 while the mean is now 0, so method 1 gives 3 * 2 + 0 = 6 instead of
    // the 10 before.
    EXPECT_EQ(info.GetRatioCutOff().GetCutOff(), 6);
    // InitRatioCutOff by method; an unknown method leaves the cut-off.
    RatioParameter ratio;
    ratio.SetBkgThreshold(7);
    // Method 0 takes the threshold of 7 as it stands, method 2 gives -1e100, below any real ratio,
    // and method 1 computes 6 from the statistic. Method 1 runs last, so 6 is the value that the
    // unknown method afterwards must leave in place.
    const std::pair<short, double> methods[] = {{0, 7}, {2, -1e100}, {1, 6}};
    for (const auto& [method, cutOff] : methods) {
        ratio.SetCutOffMethod(method);
        grid->SetRatioParameter(ratio);
        grid->InitRatioCutOff();
        EXPECT_EQ(info.GetRatioCutOff().GetCutOff(), cutOff) << method;
    }
    // The whole data of the cut-off is kept for comparison, not just the number, so a change to
    // another part of it by the unknown method would show too.
    const auto before = info.GetRatioCutOff().GetData();
    ratio.SetCutOffMethod(5);
    grid->SetRatioParameter(ratio);
    grid->InitRatioCutOff();
    EXPECT_EQ(info.GetRatioCutOff().GetData(), before);
    grid->InitGrid(15);
    EXPECT_EQ(info.GetRatioCutOff().GetData(), before);
}

TEST(GridArray, UnitTextsOfTheValueKinds)
{
    GridArray array;
    array.SetDataUnit(DataUnit("cpm", 2, 0, 0));
    array.SetResUnit(ResUnit(XUNIT_MM, 0.1, 0.1));
    // The expected text is fetched from the unit class so that the table follows it; the check
    // after the loop pins the text itself once, with the superscript two as the single Latin-1
    // byte B2.
    const std::string squareMm = XUnit::GetUnitString(XUNIT_MM, true).StdString();
    struct Case
    {
        GridDot::Elemental kind;
        std::string text;
    };
    // Amounts carry the data unit, amounts per area divide it by the squared length unit, and
    // ratios, logarithms and the pixel count of the background have none. A kind outside the named
    // ones gives an empty text rather than failing.
    const Case cases[] = {
        {GridDot::INTEGRAL, "cpm"},
        {GridDot::INTEGRAL_MINUS_BKG, "cpm"},
        {GridDot::INTEGRAL_PER_AREA, "cpm/" + squareMm},
        {GridDot::INTEGRAL_PER_AREA_MINUS_BKG, "cpm/" + squareMm},
        {GridDot::NORMALIZED, ""},
        {GridDot::NORMALIZED_PERCENT, "%"},
        {GridDot::MEAN, "cpm"},
        {GridDot::MEAN_MINUS_BKG, "cpm"},
        {GridDot::MEDIAN, "cpm"},
        {GridDot::MEDIAN_MINUS_BKG, "cpm"},
        {GridDot::BACKGROUND, "cpm"},
        {GridDot::BACKGROUND_AREA, ""},
        {GridDot::LOG_NORMALIZED, ""},
        {GridDot::Elemental(20), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(array.GetElementalUnitString(c.kind).StdString(), c.text) << c.kind;
    EXPECT_EQ(squareMm, "mm\xB2");
    array.SetResUnit(ResUnit(XUNIT_PIXEL, 1, 1));
    // With pixels as unit the divisor is the plain word, without a square sign.
    EXPECT_EQ(array.GetElementalUnitString(GridDot::INTEGRAL_PER_AREA).StdString(), "cpm/pixel");
}

TEST(GridData, NewDataAndItsResolution)
{
    GridData data;
    EXPECT_EQ(data.GetDrawFlags(), 0x0011);
    EXPECT_EQ(data.GetRotOp(), 0);
    EXPECT_FALSE(data.IsActive());
    ASSERT_TRUE(data.GetFrameInfo());
    ASSERT_TRUE(data.GetLatticeInfo());
    ASSERT_TRUE(data.GetSpottingInfo());
    EXPECT_EQ(data.GetFirstSelectedDot(), nullptr);
    // The flag adds bit 0x0040 to the default 0x0011, which makes the 0x0051 expected of the copy.
    data.SetDrawFlag(GridData::DRAW_REF_MARKS, true);
    data.Activate(true);
    data.SetRotOp(4);
    // The copy constructor takes the drawing and activity state along with the array, while the
    // assignment tested below leaves that state of its target as it was.
    GridData copy(data);
    EXPECT_EQ(copy.GetDrawFlags(), 0x0051);
    EXPECT_TRUE(copy.IsActive());
    EXPECT_EQ(copy.GetSpottingInfo(), data.GetSpottingInfo()) << "the descriptions are shared";
    GridData assigned;
    assigned = data;
    EXPECT_EQ(assigned.GetDrawFlags(), 0x0011) << "assignment copies the array part only";
    EXPECT_EQ(assigned.GetRotOp(), 0);
    // The spots keep their physical size when the resolution changes.
    data.GetSpottingInfo()->SetResolution(XUNIT_MM, 0.1, 0.1);
    data.GetSpottingInfo()->SetSpotRadius(4);
    data.GetSpottingInfo()->SetMaxRadius(6);
    // Kept only to compare addresses. The description may be freed once the data has replaced it,
    // so this pointer must not be dereferenced later.
    SpottingMatrixInfo* before = data.GetSpottingInfo();
    data.SetResUnit(ResUnit(XUNIT_MM, 0.05, 0.05));
    EXPECT_NE(data.GetSpottingInfo(), before) << "a copy replaces the description";
    EXPECT_DOUBLE_EQ(data.GetSpottingInfo()->GetSpotRadius(), 8);
    EXPECT_DOUBLE_EQ(data.GetSpottingInfo()->GetMaxRadius(), 12);
    EXPECT_EQ(data.GetSpottingInfo()->GetResUnit().GetWidth(), 0.05);
    // The diameter counts the centre pixel: 2 * 8 + 1 = 17.
    EXPECT_EQ(data.GetDotDiameter(), 17);
    EXPECT_EQ(data.GetPixelSize(), 0.05);
    GridData fresh;
    // A pixel width of 0 would make the scale factor meaningless, so the radius is taken over as
    // it is and only the resolution is set.
    fresh.GetSpottingInfo()->SetResolution(XUNIT_PIXEL, 0, 0);
    fresh.GetSpottingInfo()->SetSpotRadius(4);
    fresh.SetResUnit(ResUnit(XUNIT_MM, 0.05, 0.05));
    EXPECT_DOUBLE_EQ(fresh.GetSpottingInfo()->GetSpotRadius(), 4) << "no old resolution";
}

TEST(GridData, TemplatesAndDeletingTheSelection)
{
    auto data = OneLevel<GridData>(Fields(2, 2), [](short, short) { return Spotting(2, 2); });
    data->InitTemplate("template");
    EXPECT_EQ(data->GetGridName().StdString(), "template");
    // A new template comes with everything selected: four blocks of four spots.
    EXPECT_EQ(data->SelCount(3), 16);
    EXPECT_EQ(data->GetSpottingInfoPtr(), data->GetSpottingList().GetDefault());
    // Level 3 removes the spotting matrices of the selected blocks.
    data->UnselectAll();
    // One spot is picked by its position; its block, the last of the four, counts as selected with
    // it. The fourth argument 0 replaces a selection, while the 0x1000 used in later tests adds to
    // it.
    data->SelectAt(3, SpottingAt(*data, 1, 1).Dot(0, 0)->GetPosition(), LSize(0, 0), 0);
    short level = 3;
    // The level goes in by reference, because a deletion can change which level is left to work
    // on. Here it stays 3; when the whole grid goes, further down, it comes back as 0.
    EXPECT_EQ(data->DeleteSelected(level), 1);
    // Storage index 3 is block (1, 1): row 1 times 2 columns plus column 1. The field itself stays
    // and only loses its entry, which leaves 16 - 4 = 12 spots.
    EXPECT_FALSE(data->GetFieldMatrix()->begin(3)->GetEntry());
    EXPECT_EQ(level, 3);
    EXPECT_EQ(data->TotalCount(3), 12);
    EXPECT_EQ(data->DeleteSelected(level), 0) << "nothing selected any more";
    // Removing the last top-level entry empties the grid.
    data->SelectAll();
    level = 1;
    EXPECT_EQ(data->DeleteSelected(level), 1);
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(data->IsEmptyRoot());
    // A grid emptied by deletion has no child under its root, yet does not carry the EMPTY flag;
    // the two conditions are separate and must not be used for one another.
    EXPECT_FALSE(data->HasAllFlags(GridEntry::EMPTY));
    EXPECT_TRUE(data->GetGridName().IsEmpty());
    EXPECT_EQ(data->TotalCount(3), 0);
    EXPECT_EQ(data->SelCount(3), 0);
}

// ------------------------------------------------------------------- walks

// Records the order and the pairing of a walk.
class Recorder : public CompanionVisitor
{
public:
    int32_t VisitDot(GridDot& dot, GridDot* companion) override
    {
        visited.push_back(&dot);
        partners.push_back(companion);
        // Accept adds up what the visit methods return, so returning 1 for each spot makes the
        // result of a walk the number of spots visited.
        return 1;
    }
    std::vector<GridDot*> visited, partners;
};

// Records the same as the class above, but its base walks both trees by logical position, so that
// partners are found through the numeration and not through the storage index.
class OrientedRecorder : public OrientedCompanionVisitor
{
public:
    int32_t VisitDot(GridDot& dot, GridDot* companion) override
    {
        visited.push_back(&dot);
        partners.push_back(companion);
        return 1;
    }
    std::vector<GridDot*> visited, partners;
};

class OrientedDots : public OrientedGridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override
    {
        visited.push_back(&dot);
        return 1;
    }
    std::vector<GridDot*> visited;
};

TEST(GridVisitors, DefaultOrientedAndCompanionWalks)
{
    // A walk must cope with a root that has no child: it visits nothing and returns 0.
    GridArray empty;
    Recorder none;
    EXPECT_EQ(empty.Accept(none, nullptr), 0) << "a root without child";
    auto turned = [](short, short) {
        auto info = Spotting(2, 3);
        info->SetNumeration(NumerationInfo(0x1341)); // 180 degrees
        return info;
    };
    auto a = OneLevel(Fields(1, 2), [](short, short) { return Spotting(2, 3); });
    auto b = OneLevel(Fields(1, 2), turned);
    // With an empty companion every entry is visited once, unpaired.
    Recorder alone;
    EXPECT_EQ(a->Accept(alone, nullptr), 12);
    // Dots lists the spots in storage order, so equality shows that the plain walk keeps that
    // order: two blocks of six spots, block by block.
    EXPECT_EQ(alone.visited, Dots(*a));
    for (GridDot* p : alone.partners)
        EXPECT_EQ(p, nullptr);
    // In step with a companion: by storage index, or by logical place.
    Recorder paired;
    a->Accept(paired, b.get());
    // The numeration of the second grid is ignored here; spot i meets spot i although the blocks
    // are turned.
    EXPECT_EQ(paired.partners, Dots(*b));
    OrientedRecorder oriented;
    a->Accept(oriented, b.get());
    EXPECT_EQ(oriented.visited, Dots(*a));
    // In a 2 x 3 block turned by 180 degrees the logical place (r, c) is stored at (1 - r, 2 - c).
    // Logical (0, 0) is thus Dot(1, 2), and the sixth spot, logical (1, 2), is Dot(0, 0).
    EXPECT_EQ(oriented.partners[0], SpottingAt(*b, 0, 0).Dot(1, 2));
    // An oriented walk starts at logical (0, 0), wherever it is stored.
    OrientedDots order;
    EXPECT_EQ(b->Accept(order), 12);
    EXPECT_EQ(order.visited[0], SpottingAt(*b, 0, 0).Dot(1, 2));
    EXPECT_EQ(order.visited[5], SpottingAt(*b, 0, 0).Dot(0, 0));
    // A selection filter enters the selected fields and their selected dots.
    a->SelectAt(3, SpottingAt(*a, 0, 1).Dot(1, 1)->GetPosition(), LSize(0, 0), 0);
    a->SelectAt(3, SpottingAt(*a, 0, 1).Dot(0, 2)->GetPosition(), LSize(0, 0), 0x1000);
    // The flag is set on the spot alone, without selecting its field. The filter does not enter
    // the unselected field, so this spot must stay out of the count of 2.
    SpottingAt(*a, 0, 0).Dot(0, 0)->AddFlags(GridEntry::SELECTED);
    Recorder selected;
    selected.SetGridFilter(std::make_shared<GridSelectionFilter>());
    EXPECT_EQ(a->Accept(selected, nullptr), 2);
    // Storage order decides, not the order of selecting: Dot(0, 2) has index 2 and comes before
    // Dot(1, 1) with index 4, although it was selected second.
    EXPECT_EQ(selected.visited[0], SpottingAt(*a, 0, 1).Dot(0, 2));
    EXPECT_EQ(selected.visited[1], SpottingAt(*a, 0, 1).Dot(1, 1));
}

TEST(GridVisitors, SettingCountingAndCollecting)
{
    auto grid = OneLevel(Fields(2, 2), [](short, short) { return Spotting(2, 2); });
    // A selection at level 1 takes the whole block (0, 1) with its four spots; the second call
    // adds a single spot of block (1, 0), which makes five.
    grid->SelectAt(1, SpottingAt(*grid, 0, 1).Dot(0, 0)->GetPosition(), LSize(0, 0), 0);
    grid->SelectAt(3, SpottingAt(*grid, 1, 0).Dot(1, 1)->GetPosition(), LSize(0, 0), 0x1000);
    ASSERT_EQ(grid->SelCount(3), 5);
    // Every selected dot becomes a background dot.
    SetFlagsVisitor mark(GridEntry::DOT, GridEntry::SELECTED, GridEntry::BKG, true);
    EXPECT_EQ(grid->Accept(mark), 5);
    EXPECT_EQ(grid->GetEntryCount(3, GridEntry::BKG), 5);
    EXPECT_EQ(grid->CountDotsWithProperty(&GridDot::IsBkg), 5);
    SetFlagsVisitor clearAll(GridEntry::ANY, 0, GridEntry::BKG, false);
    // The sum goes down the tree: the array, its root field, the top matrix, four fields, four
    // spotting matrices and sixteen spots.
    EXPECT_EQ(grid->Accept(clearAll), 1 + 1 + 1 + 4 + 4 + 16) << "every node";
    EXPECT_EQ(grid->CountDotsWithProperty(&GridDot::IsBkg), 0);
    // Clearing values of the selected dots, or of all.
    for (GridDot* d : Dots(*grid))
        d->GetValues(0).SetIntegral(1);
    // False limits the clearing to the five selected spots, so 16 - 5 = 11 still hold an integral.
    EXPECT_EQ(grid->ClearDotValues(&GridDot::ClearCalculated, false), 5);
    EXPECT_EQ(grid->CountDotsWithProperty(&GridDot::IsIntegrated), 11);
    // The result counts the spots treated, not those that still had a value: five were cleared
    // already, and it is 16 all the same.
    EXPECT_EQ(grid->ClearDotValues(&GridDot::ClearCalculated, true), 16);
    // Fields holding spotting matrices and field matrices, as shared
    // pointers that keep them alive.
    GridFieldList spottings, matrices;
    AddSpottingMatrixVisitor withSpots(spottings);
    EXPECT_EQ(grid->Accept(withSpots), 4);
    AddFieldMatrixVisitor withFields(matrices);
    EXPECT_EQ(grid->Accept(withFields), 1);
    // The list refers to the root field inside the array itself, not to a copy of it. This is what
    // makes the check after the reset meaningful.
    EXPECT_EQ(matrices[0].get(), &grid->GetField());
    EXPECT_EQ(spottings[3].get(), grid->GetFieldMatrix()->begin(3));
    // The four fields are 0, 1, 2 and 3. Removing the second leaves 0, 2, 3, and erasing the first
    // leaves 2, 3, so the list now starts with field 2 and ends with field 3.
    spottings.RemoveEntry(spottings[1].get());
    EXPECT_EQ(spottings.GetCount(), 3);
    spottings.Erase(0);
    EXPECT_EQ(spottings[0].get(), grid->GetFieldMatrix()->begin(2));
    grid->GetField().Clear();
    EXPECT_EQ(spottings[1]->GetEntry()->GetType(), GridEntry::SPOTTING_MATRIX)
        << "the list keeps the fields it holds";
    grid.reset();
    EXPECT_EQ(matrices[0]->GetType(), GridEntry::FIELD) << "and the array's root";
}

TEST(GridVisitors, ShapesAndQualityMarks)
{
    auto info = Spotting(1, 3, 3);
    info->InitRepeatPattern(true);
    // The three spots get the same pattern entry and so form one feature of three replicates; the
    // single spot of the other block has no partner to be compared with.
    for (short c = 0; c < 3; ++c)
        info->SetRepeatPatternEntry(0, c, PatternEntry(0, 1, -1), true);
    auto grid =
        OneLevel(Fields(1, 2), [&](short, short c) { return c == 0 ? info : Spotting(1, 1); });
    GridSpottingMatrix& s = SpottingAt(*grid, 0, 0);
    // The diameter and area of the description into every channel.
    for (GridDot* d : Dots(*grid)) {
        d->SetDiameter(0);
        d->SetArea(0);
    }
    InitDotShapeVisitor shapes(true);
    EXPECT_EQ(grid->Accept(shapes), 4);
    EXPECT_EQ(s.Dot(0, 1)->GetDiameter(), 7);
    EXPECT_EQ(s.Dot(0, 1)->GetValues(0).GetArea(), info->GetDotArea());
    // Integral, background 1 per pixel, area 10: means less background of
    // 9, 9 and 15 in one feature of three replicates.
    const double integrals[3] = {100, 100, 160};
    for (short c = 0; c < 3; ++c) {
        GridDotValues& v = s.Dot(0, c)->GetValues(0);
        v.SetArea(10);
        v.SetIntegral(integrals[c]);
        v.SetBackground(1);
        v.SetSaturated(c == 2 ? 1 : 0);
        v.SetDeviation(c == 0 ? 30 : 1);
    }
    GridDot* single = SpottingAt(*grid, 0, 1).begin();
    // Old repetition marks are planted on the single spot: a rating has to clear them even where
    // there is nothing to compare.
    single->GetValues(0).SetQuality(0x30);
    grid->InitQualityRating();
    EXPECT_TRUE(s.Dot(0, 2)->GetValues(0).HasBadRepetitionAboveQuality())
        << "15 against the median 9, beyond a quarter";
    EXPECT_FALSE(s.Dot(0, 0)->GetValues(0).HasSomeQualityFlags(0x30));
    EXPECT_FALSE(single->GetValues(0).HasSomeQualityFlags(0x30)) << "no repeats, no marks";
    EXPECT_TRUE(s.Dot(0, 0)->GetValues(0).HasBadHomogenityQuality()) << "30 > 0.25 x 9";
    EXPECT_FALSE(s.Dot(0, 1)->GetValues(0).HasBadHomogenityQuality());
    EXPECT_TRUE(s.Dot(0, 2)->GetValues(0).HasBadPixelSaturationQuality());
    EXPECT_FALSE(s.Dot(0, 1)->GetValues(0).HasBadPixelSaturationQuality());
    // Below the average is only marked when asked for.
    QualityParameter quality;
    QualityParameter::RepetitionParameter repetition = quality.GetRepetitionParameter();
    repetition.SetApplyBelowAverage(true);
    repetition.SetMeanMode(0);
    repetition.SetRelativeError(0.1);
    quality.SetRepetitionParameter(repetition);
    grid->SetQualityParameter(quality);
    grid->InitQualityRating();
    EXPECT_TRUE(s.Dot(0, 0)->GetValues(0).HasBadRepetitionBelowQuality()) << "9 against 11";
    EXPECT_TRUE(s.Dot(0, 2)->GetValues(0).HasBadRepetitionAboveQuality()) << "15 against 11";
    QualityParameter::DotDeviationParameter deviation = quality.GetDotDeviationParameter();
    // The deviation of 30 is still stored. With the check switched off the next rating must take
    // back the mark it set before, not merely stop adding new ones.
    deviation.SetApply(false);
    quality.SetDotDeviationParameter(deviation);
    grid->SetQualityParameter(quality);
    grid->InitQualityRating();
    EXPECT_FALSE(s.Dot(0, 0)->GetValues(0).HasBadHomogenityQuality());
}

TEST(GridVisitors, QualityMarksInOneWalkAsInThreeWalks)
{
    // The rating marks are set in one walk; on seeded values of two
    // channels, features of three replicates and several settings the
    // marks equal those of the homogeneity, repetition and saturation
    // visitors walked one after another over the same grid made again.
    auto info = Spotting(3, 6, 3);
    // The pattern number is 1 + r * 2 + c / 3, so each row of six holds two features of three
    // neighbours: numbers 1 and 2 in the first row, up to 6 in the third.
    info->InitRepeatPattern(true);
    for (short r = 0; r < 3; ++r)
        for (short c = 0; c < 6; ++c)
            info->SetRepeatPatternEntry(r, c, PatternEntry(0, 1 + r * 2 + c / 3, -1), true);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Builds the grid afresh from the round number alone. Both calls seed the generator alike
        // and draw in the same order, so the two grids start with identical values and a
        // difference in marks can only come from the rating.
        const auto make = [&info, round] {
            auto grid = OneLevel(Fields(2, 2),
                                 [&](short, short c) { return c == 0 ? info : Spotting(2, 3); });
            grid->SetChannels(2);
            grid->InitQualityRating();
            std::mt19937 random(106 + unsigned(round));
            std::uniform_real_distribution<double> unit(0, 1);
            for (GridDot* d : Dots(*grid))
                for (short ch = 0; ch < 2; ++ch) {
                    GridDotValues& v = d->GetValues(ch);
                    v.SetArea(20);
                    // About one value in ten is left unset, so that the comparison also covers
                    // spots without an integral, background or median, and further down without a
                    // deviation.
                    if (unit(random) < 0.9) v.SetIntegral(100 + 400 * unit(random));
                    if (unit(random) < 0.9) v.SetBackground(1 + 5 * unit(random));
                    if (unit(random) < 0.9) v.SetMedian(5 + 20 * unit(random));
                    v.SetSaturated(int32_t(4 * unit(random)));
                    if (unit(random) < 0.8) v.SetDeviation(60 * unit(random));
                    // Random old marks in all sixteen bits: both ways must clear the same stale
                    // bits and leave the same foreign ones alone.
                    v.SetQuality(uint16_t(random() & 0xFFFF));
                }
            QualityParameter quality;
            auto repetition = quality.GetRepetitionParameter();
            // Rounds 1 and 4 check only above the average, rounds 2 and 5 only below it, and
            // rounds 0 and 3 check both. The other settings change with the round as well, so that
            // each combination meets new tolerances.
            repetition.SetApplyBelowAverage(round % 3 != 1);
            repetition.SetApplyAboveAverage(round % 3 != 2);
            repetition.SetMeanMode(short(round % 2));
            repetition.SetRelativeError(0.05 + 0.05 * round);
            repetition.SetBkgThreshold(round < 3 ? 0.5 : 0.01);
            quality.SetRepetitionParameter(repetition);
            auto deviation = quality.GetDotDeviationParameter();
            deviation.SetApply(round != 4);
            deviation.SetRelativeError(0.1 * (round + 1));
            quality.SetDotDeviationParameter(deviation);
            auto saturation = quality.GetSaturationParameter();
            saturation.SetApply(round != 5);
            saturation.SetPercentage(0.02 * round);
            quality.SetSaturationParameter(saturation);
            grid->SetQualityParameter(quality);
            NormalisationParameter normalisation;
            normalisation.SetElemental(short(round));
            grid->SetNormalisationParameter(normalisation);
            return grid;
        };
        auto grid = make();
        auto plain = make();
        InitChannelCountVisitor channels(1);
        plain->Accept(channels);
        InitDotDeviationVisitor homogeneity;
        plain->Accept(homogeneity);
        InitRepetitionDeviationVisitor repeats;
        plain->Accept(repeats);
        InitSaturationDeviationVisitor saturated;
        plain->Accept(saturated);
        grid->InitQualityRating();

        // Both lists are in storage order, so index i names the same spot in either grid.
        const std::vector<GridDot*> fast = Dots(*grid), slow = Dots(*plain);
        ASSERT_EQ(fast.size(), slow.size());
        int marked = 0;
        for (size_t i = 0; i < fast.size(); ++i)
            for (short ch = 0; ch < 2; ++ch) {
                EXPECT_EQ(fast[i]->GetValues(ch).GetQuality(), slow[i]->GetValues(ch).GetQuality())
                    << "spot " << i << " channel " << ch;
                marked += fast[i]->GetValues(ch).HasSomeQualityFlags(0x10 | 0x20) ? 1 : 0;
            }
        // Guards the comparison above: two ratings that set no marks would also agree with each
        // other.
        EXPECT_GT(marked, 0) << "repetition marks set";
    }
}

TEST(GridVisitors, DeletingByACompanion)
{
    // The grid loses the spotting matrices whose counterparts in the
    // companion are selected.
    auto grid = OneLevel(Fields(1, 3), [](short, short) { return Spotting(1, 2); });
    auto overlay = std::static_pointer_cast<GridArray>(grid->Clone(nullptr, nullptr, true));
    overlay->InitGrid(15);
    // The selection is made in the companion only. The grid has nothing selected itself, so what
    // it loses is decided by the counterpart at the same place.
    overlay->GetFieldMatrix()->begin(1)->SetSelected(true);
    DeleteEntriesCompanionVisitor remove(3, false);
    // Both sides start at their top matrix, because the two trees are walked in step and have to
    // begin at the same level. The call below starts both at the array instead.
    EXPECT_EQ(grid->GetFieldMatrix()->Accept(remove, overlay->GetFieldMatrix()), 1);
    EXPECT_TRUE(grid->GetFieldMatrix()->begin(0)->GetEntry());
    EXPECT_FALSE(grid->GetFieldMatrix()->begin(1)->GetEntry());
    DeleteEntriesCompanionVisitor all(3, true);
    // With true the selection no longer matters: the two blocks that are left go as well, although
    // their counterparts were never selected.
    EXPECT_EQ(grid->Accept(all, overlay.get()), 2);
    EXPECT_FALSE(grid->GetFieldMatrix()->begin(2)->GetEntry());
}

} // namespace VEXA_UNITY_ID
} // namespace
