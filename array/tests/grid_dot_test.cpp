// Spots and their values: the derived values of a record, the setters'
// flags and quality marks, the spot's type texts and marks against its
// pattern, values shared copy on write between grid copies, the channel
// count (never below one), the data unit's texts and the dot filter of the
// result tables.
#include "array/grid/data_unit.h"
#include "array/grid/feature_value.h"
#include "array/grid/grid_filter.h"
#include "array/quantify/array_feature.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "base/geometry/format_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using namespace gridtest;

// The number the getters return when a value is not available. The tests compare it exactly, so a
// getter must return this very number and not the result of arithmetic on it.
constexpr double U = 1e100;

// The cast is unchecked: the entry at (r, c) must be a GridSpottingMatrix, and the cell must
// exist. The reference points into the array, so the caller has to keep the array alive while
// using it.
GridSpottingMatrix& SpottingAt(GridArray& array, short r, short c)
{
    return static_cast<GridSpottingMatrix&>(
        *array.GetFieldMatrix()->begin(SPair(r, c))->GetEntry());
}

TEST(GridDotValues, ANewRecordHasNoValues)
{
    const GridDotValues v;
    EXPECT_FALSE(v.HasMedian());
    EXPECT_FALSE(v.IsIntegrated());
    EXPECT_EQ(v.GetIntensity(), U);
    EXPECT_EQ(v.GetMean(), U);
    EXPECT_EQ(v.GetNormalized(), U);
    // Not every field starts as unavailable: the normalized background and the saturated count
    // begin at 0, so a reader can't tell an untouched record by testing those two against U.
    EXPECT_EQ(v.GetBkgNormalized(), 0);
    EXPECT_EQ(v.GetSaturated(), 0);
    EXPECT_FALSE(v.IsCalculated());
    EXPECT_FALSE(v.HasBadQuality());
}

TEST(GridDotValues, DerivedValues)
{
    // Integral 100, background 2 per pixel, area 10 (or 0), median 7,
    // deviation 4, 5 saturated pixels; not integrated, integrated, and
    // integrated with its background.
    struct Record
    {
        const char* what;
        bool integrated, background;
        int32_t area;
    };
    const Record records[] = {{"not integrated", false, false, 10},
                              {"integrated", true, false, 10},
                              {"with background", true, true, 10},
                              {"of area 0", true, true, 0}};
    // The column index of expected is the index of the record above, so a new record needs a new
    // column in every row.
    struct Value
    {
        const char* what;
        GridDotValuesGetter getter;
        double expected[4];
    };
    // Worked for area 10: the background is 2 * 10 = 20 and the integral without it 100 - 20 = 80,
    // in the first two columns too, as these two getters ignore the flags. The intensity, mean and
    // median getters subtract only when the background flag is set: 100 against 80, 10 against 8,
    // 7 against 5. With area 0 the mean is 0, and the deviation per mean becomes U instead of a
    // division by zero.
    const Value values[] = {
        {"IntegralBkg", &GridDotValues::GetIntegralBkg, {20, 20, 20, 0}},
        {"IntegralMinusBkg", &GridDotValues::GetIntegralMinusBkg, {80, 80, 80, 100}},
        {"IntegralPerAreaMinusBkg", &GridDotValues::GetIntegralPerAreaMinusBkg, {U, 10, 8, 0}},
        {"Intensity", &GridDotValues::GetIntensity, {U, 100, 100, 100}},
        {"IntensityMinusBkg", &GridDotValues::GetIntensityMinusBkg, {U, 100, 80, 100}},
        {"Mean", &GridDotValues::GetMean, {U, 10, 10, 0}},
        {"MeanMinusBkg", &GridDotValues::GetMeanMinusBkg, {U, 10, 8, 0}},
        {"MedianMinusBkg", &GridDotValues::GetMedianMinusBkg, {7, 7, 5, 5}},
        {"DeviationPerMean", &GridDotValues::GetDeviationPerMean, {U, 0.4, 0.5, U}},
        {"SaturatedPerArea", &GridDotValues::GetSaturatedPerArea, {0.5, 0.5, 0.5, 0}},
    };
    for (int r = 0; r < 4; ++r) {
        GridDotValues v;
        v.SetIntegral(100);
        // SetIntegral raises the INTEGRATED flag itself, so the flag has to be cleared after the
        // call. The number 100 stays in the record, which is why the integral minus background
        // still gives 80 here. The background flag below is handled the same way.
        if (!records[r].integrated) v.ClearFlags(GridDotValues::INTEGRATED);
        v.SetBackground(2);
        if (!records[r].background) v.ClearFlags(GridDotValues::BACKGROUND);
        v.SetArea(records[r].area);
        v.SetMedian(7);
        v.SetDeviation(4);
        v.SetSaturated(5);
        for (const Value& value : values)
            EXPECT_DOUBLE_EQ((v.*value.getter)(), value.expected[r])
                << value.what << ", " << records[r].what;
    }
    // A fresh record has area 0, so 100 / 0 yields infinity, unlike the mean, which gives 0 for
    // that area. With area 4 the same getter returns 100 / 4 = 25.
    GridDotValues v;
    v.SetIntegral(100);
    EXPECT_TRUE(std::isinf(v.GetIntegralPerArea())) << "divides without testing the area";
    v.SetArea(4);
    EXPECT_EQ(v.GetIntegralPerArea(), 25);
    EXPECT_EQ(v.GetMedianMinusBkg(), U) << "no median";
    // A negative count stands for no saturation data, so the ratio is U and not -1 / 4.
    v.SetSaturated(-1);
    EXPECT_EQ(v.GetSaturatedPerArea(), U);
    // The mean is 100 / 4 = 25, and this background leaves about 1e-11 of it. Without a tolerance
    // in the getter the deviation 1 would give a ratio of about 1e11.
    v.SetBackground(25 - 1e-11);
    v.SetDeviation(1);
    EXPECT_EQ(v.GetDeviationPerMean(), U) << "a corrected mean of 1e-11 counts as zero";
    struct Normalized
    {
        double value, percent, log;
    };
    // The logarithm is to base 2: 4 gives 2 and 0.25 gives -2. Zero has no logarithm and maps to
    // -1e100, the negative counterpart of U, while U itself passes through both getters unscaled.
    const Normalized normalized[] = {{4, 400, 2}, {0.25, 25, -2}, {0, 0, -1e100}, {U, U, U}};
    for (const Normalized& n : normalized) {
        v.SetNormalized(n.value);
        EXPECT_DOUBLE_EQ(v.GetNormalizedPercent(), n.percent) << n.value;
        EXPECT_DOUBLE_EQ(v.GetLogNormalized(), n.log) << n.value;
    }
}

TEST(GridDotValues, SettersKeepFlagsAndMarks)
{
    // Each setter's value flags and quality word, from flags 0x000E and the
    // quality 0x00F9 (every mark, bad value 1, manually accepted).
    struct Case
    {
        const char* what;
        std::function<void(GridDotValues&)> change;
        uint16_t flags, quality;
    };
    // In the flags, 0x0004 goes with the integral, 0x0002 with the align integral and 0x0008 with
    // the background. Setting either integral drops the flag of the other: 0x000E becomes 0x000C
    // or 0x000A. In the quality word each setter removes the marks its new value makes stale: an
    // integral takes 0x00B0 away (0x00F9 to 0x0049), a deviation 0x0080, a saturated count 0x0040.
    // A bad value replaces the low three bits alone, so 1 becomes 5 and the acceptance bit 0x0008
    // stays.
    const Case cases[] = {
        {"integral", [](GridDotValues& v) { v.SetIntegral(1); }, 0x000C, 0x0049},
        {"align integral", [](GridDotValues& v) { v.SetAlignIntegral(1); }, 0x000A, 0x0009},
        {"background", [](GridDotValues& v) { v.SetBackground(1); }, 0x000E, 0x0049},
        {"deviation", [](GridDotValues& v) { v.SetDeviation(1); }, 0x000E, 0x0079},
        {"saturated", [](GridDotValues& v) { v.SetSaturated(1); }, 0x000E, 0x00B9},
        {"clear integral", [](GridDotValues& v) { v.ClearIntegral(); }, 0x000A, 0x00F9},
        {"clear background", [](GridDotValues& v) { v.ClearBackground(); }, 0x0006, 0x00F9},
        {"clear deviation", [](GridDotValues& v) { v.ClearDeviation(); }, 0x000E, 0x0079},
        {"clear saturated", [](GridDotValues& v) { v.ClearSaturated(); }, 0x000E, 0x00B9},
        {"clear calculated", [](GridDotValues& v) { v.ClearCalculated(); }, 0x0002, 0x0000},
        {"bad value 5", [](GridDotValues& v) { v.SetBadQualityValue(5); }, 0x000E, 0x00FD},
    };
    // Diameter and area are filled in beforehand to show that no case disturbs them, not even the
    // clearing of all calculated values. The median is set after the quality word, and cases such
    // as "clear integral" still end with 0x00F9, so SetMedian must leave the marks alone.
    for (const Case& c : cases) {
        GridDotValues v;
        v.AddFlags(0x000E);
        v.SetQuality(0x00F9);
        v.SetDiameter(9);
        v.SetArea(64);
        v.SetMedian(3);
        c.change(v);
        EXPECT_EQ(v.GetFlags(), c.flags) << c.what;
        EXPECT_EQ(v.GetQuality(), c.quality) << c.what;
        EXPECT_EQ(v.GetDiameter(), 9) << c.what;
        EXPECT_EQ(v.GetArea(), 64) << c.what;
    }
    GridDotValues v;
    v.SetMedian(3);
    v.SetNormalized(2);
    // Clearing also sets the saturated count to -1, no data, which differs from the 0 of a new
    // record.
    v.ClearCalculated();
    EXPECT_FALSE(v.HasMedian());
    EXPECT_FALSE(v.HasNormalized());
    EXPECT_EQ(v.GetSaturated(), -1);
    // Quality: only the low byte rates a spot, and a manual acceptance
    // overrides it.
    const std::pair<uint16_t, bool> qualities[] = {
        {0x0001, true}, {0x0009, false}, {0x0100, false}, {0x0080, true}, {0x0088, false}};
    // Bit 0x0008 is the manual acceptance: it turns both 0x0001 and 0x0080 from bad into good. A
    // mark such as 0x0080 is enough to rate a spot bad even with a bad value of 0, and 0x0100 lies
    // outside the low byte and has no effect.
    for (const auto& [word, bad] : qualities) {
        v.SetQuality(word);
        EXPECT_EQ(v.HasBadQuality(), bad) << word;
    }
}

// One field of 1 x 4 spots whose pattern says: 12b (background and
// reference), 12a, control 3, empty.
std::shared_ptr<SpottingMatrixInfo> TypedSpots()
{
    // The third argument of a lettered entry is a letter index counted from 0, so (12, 1) reads as
    // 12b and (12, 0) as 12a. Entries without a letter or number pass -1. The bit 0x2000 is the
    // reference mark.
    auto info = Spotting(1, 4);
    info->InitRepeatPattern(true);
    info->SetRepeatPatternEntry(
        0, 0, PatternEntry(PatternEntry::TYPE_LETTERED | PatternEntry::FLAG_BKG | 0x2000, 12, 1),
        true);
    info->SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_LETTERED, 12, 0), true);
    info->SetRepeatPatternEntry(0, 2, PatternEntry(PatternEntry::TYPE_CONTROL, 3, -1), true);
    info->SetRepeatPatternEntry(0, 3, PatternEntry(PatternEntry::TYPE_EMPTY, -1, -1), true);
    return info;
}

TEST(GridDot, TypeTextsAndMarks)
{
    auto array = OneLevel(Fields(1, 1), [](short, short) { return TypedSpots(); });
    GridSpottingMatrix& s = SpottingAt(*array, 0, 0);
    EXPECT_EQ(s.Dot(0, 0)->GetType().StdString(), "12b (Bkg, Ref)");
    EXPECT_EQ(s.Dot(0, 1)->GetType().StdString(), "12a");
    EXPECT_EQ(s.Dot(0, 2)->GetType().StdString(), "Control 3");
    EXPECT_EQ(s.Dot(0, 3)->GetType().StdString(), "Empty");
    EXPECT_TRUE(s.Dot(0, 0)->IsBkg() && s.Dot(0, 0)->IsRef()) << "marks from the pattern";
    EXPECT_TRUE(s.Dot(0, 2)->IsControl());
    EXPECT_TRUE(s.Dot(0, 1)->IsProbe());
    // The pattern uses the number 12 twice, for 12b and 12a, and the letters do not make them
    // different probes for this count.
    EXPECT_EQ(s.Dot(0, 0)->GetRepeatCount(), 2);
    // Marks set by hand against the pattern stay through a new merge; marks
    // equal to the pattern's are no override.
    GridDot* plain = s.Dot(0, 1);
    plain->SetRef(true);
    EXPECT_EQ(plain->GetOverride(), GridEntry::REF);
    // The spot pointers are used again after this call, so the test also relies on InitGrid
    // updating the existing spots rather than replacing them.
    array->InitGrid(15);
    EXPECT_TRUE(plain->IsRef());
    EXPECT_EQ(plain->GetType().StdString(), "12a (Ref)");
    plain->SetRef(false);
    EXPECT_EQ(plain->GetOverride(), 0);
    GridDot* marked = s.Dot(0, 0);
    // The override word tells which marks differ from the pattern, not whether they are set. Here
    // BKG is off on the spot but on in the pattern, so the BKG bit appears in the override. That
    // is how the next merge knows to keep the mark off while REF still comes from the pattern.
    marked->SetBkg(false);
    EXPECT_EQ(marked->GetOverride(), GridEntry::BKG);
    array->InitGrid(15);
    EXPECT_FALSE(marked->IsBkg()) << "the user took the pattern's mark away";
    EXPECT_TRUE(marked->IsRef());
    // With the override empty the spot has no say of its own any more, so the next InitGrid copies
    // both pattern marks back.
    marked->ClearMask();
    EXPECT_EQ(marked->GetOverride(), 0);
    array->InitGrid(15);
    EXPECT_TRUE(marked->IsBkg()) << "the pattern's marks again";
    // Without a pattern the override word follows the spot's own marks.
    auto free = OneLevel(Fields(1, 1), [](short, short) { return Spotting(1, 2); });
    GridDot* d = SpottingAt(*free, 0, 0).Dot(0, 0);
    // AddFlags writes the mark directly, and the override is checked after InitGrid has run. As
    // the spot has no type text, its description is just the marks with their leading blank, "
    // (Bkg)".
    d->AddFlags(GridEntry::BKG);
    free->InitGrid(15);
    EXPECT_EQ(d->GetOverride(), GridEntry::BKG);
    EXPECT_EQ(d->GetType().StdString(), " (Bkg)");
    EXPECT_TRUE(SpottingAt(*free, 0, 0).Dot(0, 1)->GetType().IsEmpty());
    // The manual analysis marks exclude each other.
    d->SetManualInAnalysisResult(true);
    d->SetManualNotInAnalysisResult(true);
    EXPECT_FALSE(d->IsManualInAnalysisResult());
    EXPECT_TRUE(d->IsManualNotInAnalysisResult());
    d->SetManualInAnalysisResult(true);
    EXPECT_EQ(d->GetManualAnalysis(), GridDot::MANUAL_IN_RESULT);
    d->ClearManualAnalysisResult();
    EXPECT_EQ(d->GetManualAnalysis(), 0);
}

TEST(GridDot, ShapeAndRingsFromTheDescription)
{
    // Spot radius 2 (diameter 5) and maximum radius 3: the inflated circle
    // adds the inflate width to the maximum radius, the local one also the
    // background width; a ring is drawn only with a background width.
    struct Case
    {
        const char* what;
        std::function<void(SpottingMatrixInfo&)> init;
        short inflated, local;
        bool localRing, inflatedRing;
    };
    // A diameter is twice the radius plus one. Inflate 1 gives 2 * (3 + 1) + 1 = 9, and background
    // 3 gives 2 * (3 + 1 + 3) + 1 = 15. Fractions are added before the conversion to a whole
    // number: 2 * 3.3 + 1 = 7.6 becomes 8, and 2 * 3.5 + 1 is 8 as well. Both rings are still
    // reported then, so equal diameters of the two circles do not suppress a ring.
    const Case cases[] = {
        {"inflate 1, background 3", [](SpottingMatrixInfo& i) { i.InitLocalDotBkg(1, 3); }, 9, 15,
         true, true},
        {"inflate 0.3, background 0.2", [](SpottingMatrixInfo& i) { i.InitLocalDotBkg(0.3, 0.2); },
         8, 8, true, true},
        {"inflate only", [](SpottingMatrixInfo& i) { i.InitInflatedDot(2); }, 11, 9, false, false},
        {"ring of the spotting", [](SpottingMatrixInfo& i) { i.InitLocalSpottingBkg(1, 4); }, 9, 7,
         false, false},
    };
    for (const Case& c : cases) {
        auto info = Spotting(1, 2, 2);
        info->SetMaxRadius(3);
        info->InitInfo();
        c.init(*info);
        auto array = OneLevel(Fields(1, 1), [&](short, short) { return info; });
        const GridDot& dot = *SpottingAt(*array, 0, 0).Dot(0, 1);
        EXPECT_EQ(dot.GetDiameter(), 5) << c.what;
        EXPECT_EQ(dot.GetInflatedDiameter(), c.inflated) << c.what;
        EXPECT_EQ(dot.GetLocalDiameter(), c.local) << c.what;
        EXPECT_EQ(dot.HasLocalRing(), c.localRing) << c.what;
        EXPECT_EQ(dot.HasInflatedRing(), c.inflatedRing) << c.what;
        // The addresses are compared, not the contents: a spot hands out the line lists of its
        // matrix's description instead of copies. This holds only while the array keeps the very
        // info object returned by the lambda.
        EXPECT_EQ(&dot.GetLineList(), &info->GetShape()) << c.what;
        EXPECT_EQ(&dot.GetAlignList(), &info->GetAlignShape()) << c.what;
        EXPECT_EQ(dot.GetValues(0).GetArea(), info->GetDotArea()) << c.what;
    }
    // Radius 2 with an inflated maximum of 2: the inflated circle is the
    // spot itself and no inflated ring is drawn.
    auto same = Spotting(1, 1, 2);
    same->InitLocalDotBkg(0, 2);
    auto array = OneLevel(Fields(1, 1), [&](short, short) { return same; });
    const GridDot& dot = *SpottingAt(*array, 0, 0).Dot(0, 0);
    EXPECT_TRUE(dot.HasLocalRing());
    EXPECT_FALSE(dot.HasInflatedRing());
    // The line list is returned by reference, so even a spot without a matrix has to refer to a
    // valid, empty list.
    const GridDot loose;
    EXPECT_EQ(loose.GetInflatedDiameter(), 0) << "a spot of no matrix";
    EXPECT_FALSE(loose.HasLocalRing());
    EXPECT_EQ(loose.GetLineList().GetCount(), 0);
}

TEST(GridDot, ValuesAreSharedUntilChanged)
{
    // A deep clone shares every value block with the source; changing one
    // spot of the clone unshares that block alone and leaves the source as
    // it was. Reading through const access and the feature values unshares
    // nothing.
    auto array = OneLevel(Fields(2, 2), [](short, short) { return Spotting(3, 3); });
    // The integrals are written before the clone is made; writing them afterwards would separate
    // the blocks that the test expects to be shared.
    for (GridDot* d : Dots(*array))
        d->GetValues(0).SetIntegral(7);
    auto clone = std::static_pointer_cast<GridArray>(array->Clone(nullptr, nullptr, true));
    ASSERT_TRUE(clone);
    // The merge on the clone must not write unchanged values back through mutable access, or the
    // sharing checked in the loop below would be lost.
    clone->InitGrid(15);
    const std::vector<GridDot*> source = Dots(*array), copy = Dots(*clone);
    ASSERT_EQ(source.size(), copy.size());
    for (size_t i = 0; i < source.size(); ++i) {
        ASSERT_NE(source[i], copy[i]);
        EXPECT_TRUE(copy[i]->GetDotData().SharesWith(source[i]->GetDotData())) << i;
    }
    // The const reference picks the const overload of GetValues. The other overload returns a
    // plain reference through which the caller may write at any time, so it has to unshare the
    // block within the call itself.
    const GridDot& constDot = *copy[5];
    EXPECT_EQ(constDot.GetValues(0).GetIntegral(), 7);
    const GetFeatureMeanGoodValue mean(&GridDotValues::GetIntegral, 0);
    EXPECT_EQ(mean(*copy[5]->GetFeature()), 7);
    EXPECT_TRUE(copy[5]->GetDotData().SharesWith(source[5]->GetDotData()));
    copy[5]->GetValues(0).SetIntegral(99);
    EXPECT_EQ(source[5]->GetValues(0).GetIntegral(), 7);
    EXPECT_EQ(copy[5]->GetValues(0).GetIntegral(), 99);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(copy[i]->GetDotData().SharesWith(source[i]->GetDotData()), i != 5) << i;
    // The changed spot holds a new block by itself; a higher count would mean that a later change
    // could reach another holder.
    EXPECT_EQ(copy[5]->GetDotData().UseCount(), 1);
    // The diameter and area set as they are is no change; another value is.
    copy[6]->SetDiameter(source[6]->GetDiameter());
    // The const view matters on the source as well: asking for mutable values there could unshare
    // the block from the source's side and spoil the next check.
    copy[6]->SetArea(std::as_const(*source[6]).GetValues(0).GetArea());
    EXPECT_TRUE(copy[6]->GetDotData().SharesWith(source[6]->GetDotData()));
    copy[6]->SetDiameter(short(source[6]->GetDiameter() + 2));
    EXPECT_FALSE(copy[6]->GetDotData().SharesWith(source[6]->GetDotData()));
    EXPECT_EQ(source[6]->GetDiameter() + 2, copy[6]->GetDiameter());
}

TEST(GridDot, PooledValuesAreEachSpotsOwn)
{
    // Blocks taken from one pool behave as blocks of their own: a change
    // stays with its holder, a copy shares until it changes, and the pool's
    // memory outlives the pool while a block lives (the sanitizer build
    // sees any use after it is gone). A block of another count, or one past
    // the pool's end, is a block of its own.
    std::vector<GridDotData> held;
    {
        // The pool has room for three blocks and the loop takes four of 2 channels, so the last
        // one has to come from elsewhere. Reset must succeed in either case. The closing brace
        // destroys the pool while all blocks are still held.
        GridDotData::Pool pool(3);
        for (int i = 0; i < 4; ++i) {
            held.emplace_back();
            ASSERT_TRUE(held.back().Reset(2, &pool));
        }
        held.emplace_back();
        ASSERT_TRUE(held.back().Reset(3, &pool)) << "another count";
    }
    // All of this runs after the pool is gone. Channel 1 of block i receives i + 1, and channel 0
    // has to stay at 0, which shows that Modify reaches a single record.
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].UseCount(), 1) << i;
        EXPECT_EQ(held[i][0].GetMedian(), U) << "default records";
        held[i].Modify(1).SetIntegral(double(i + 1));
    }
    EXPECT_EQ(held[4].GetChannels(), 3);
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i][1].GetIntegral(), double(i + 1)) << i;
        EXPECT_EQ(held[i][0].GetIntegral(), 0) << i;
    }
    // The count rises to 2 with the copy, and Modify then gives the copy a block of its own before
    // 99 is written. Block 1 therefore keeps 1 + 1 = 2.
    GridDotData copy = held[1];
    EXPECT_TRUE(copy.SharesWith(held[1]));
    EXPECT_EQ(held[1].UseCount(), 2);
    copy.Modify(1).SetIntegral(99);
    EXPECT_FALSE(copy.SharesWith(held[1]));
    EXPECT_EQ(held[1][1].GetIntegral(), 2) << "the pooled block keeps its value";
    EXPECT_EQ(copy[1].GetIntegral(), 99);
    // Given back in any order.
    held.erase(held.begin() + 1);
    // Blocks 0 and 1 are now released, out of the order they were taken in. The last element is
    // still the three-channel block, index 4, so the value moved out and read at the end is 4 + 1
    // = 5. It has to survive the clearing of the vector.
    held.erase(held.begin());
    GridDotData moved = std::move(held.back());
    held.clear();
    EXPECT_EQ(moved[1].GetIntegral(), 5);
}

TEST(GridDot, ChannelCountNeverBelowOne)
{
    // A value block of 0 channels (as a stored dot record may give) holds
    // one default record, so the diameter and the first channel's values
    // can always be read.
    GridDotData none(0);
    EXPECT_EQ(none.GetChannels(), 1);
    EXPECT_EQ(none[0].GetMedian(), U);
    auto array = OneLevel(Fields(1, 1), [](short, short) { return Spotting(2, 2, 3); });
    GridDot* dot = SpottingAt(*array, 0, 0).Dot(0, 0);
    dot->GetValues(0).SetIntegral(12);
    dot->ResizeValues(1);
    EXPECT_EQ(dot->GetValues(0).GetIntegral(), 12) << "the same count keeps the values";
    // The count 0 is raised to 1 before it is compared with the present count, so this is no
    // change and the 12 survives.
    dot->ResizeValues(0);
    EXPECT_EQ(dot->GetChannels(), 1);
    EXPECT_EQ(dot->GetValues(0).GetIntegral(), 12);
    // New records lose the measured values but not the geometry: every channel gets the diameter 2
    // * 3 + 1 = 7 and the area from the matrix's description, so the spot is usable without
    // another InitGrid.
    dot->ResizeValues(3);
    EXPECT_EQ(dot->GetChannels(), 3);
    EXPECT_EQ(dot->GetValues(0).GetIntegral(), 0) << "another count: new records";
    EXPECT_EQ(dot->GetValues(2).GetDiameter(), 7);
    EXPECT_EQ(dot->GetValues(2).GetArea(), SpottingAt(*array, 0, 0).GetInfo()->GetDotArea());
    EXPECT_EQ(dot->GetDiameter(), 7);
    // The array's channels follow its channel descriptions, never fewer than
    // one.
    array->SetChannels(2);
    // The new count is checked on the spots after InitGrid, which brings them in line with the
    // array. The array's own count is already raised from 0 to 1 by SetChannels.
    array->InitGrid(15);
    EXPECT_EQ(dot->GetChannels(), 2);
    array->SetChannels(0);
    EXPECT_EQ(array->GetChannels(), 1);
    array->InitGrid(15);
    EXPECT_EQ(dot->GetChannels(), 1);
}

TEST(GridDot, ClearingValuesInEveryChannel)
{
    struct Case
    {
        const char* what;
        GridDotClear clear;
        bool integrated, background, median, deviation, normalized;
    };
    // The columns tell what survives. The integral is lost only with ClearCalculated, which takes
    // all five values; the other calls remove just what they name.
    const Case cases[] = {
        {"calculated", &GridDot::ClearCalculated, false, false, false, false, false},
        {"background", &GridDot::ClearBackground, true, false, true, true, true},
        {"background and normalized", &GridDot::ClearBkgAndNormalized, true, false, true, true,
         false},
        {"median", &GridDot::ClearMedian, true, true, false, true, true},
        {"deviation", &GridDot::ClearDeviation, true, true, true, false, true},
        {"deviation and normalized", &GridDot::ClearDevAndNormalized, true, true, true, false,
         false},
        {"normalized", &GridDot::ClearNormalized, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        GridDot dot;
        dot.ResizeValues(2);
        for (short ch = 0; ch < 2; ++ch) {
            GridDotValues& v = dot.GetValues(ch);
            v.SetIntegral(1);
            v.SetBackground(1);
            v.SetMedian(1);
            v.SetDeviation(1);
            v.SetNormalized(1);
            v.SetAlignIntegral(1);
            // The integral is set a second time because SetAlignIntegral drops the integral's
            // flag. Without this line IsIntegrated would be false before any clearing, and the
            // rows expecting true would fail.
            v.SetIntegral(1);
        }
        // The spot has a flag word of its own beside those of its channel records. The last check
        // expects its bit 0x0008 to disappear exactly when the background does, so the two levels
        // stay in agreement.
        dot.AddFlags(0x000C);
        (dot.*c.clear)();
        EXPECT_EQ(dot.IsIntegrated(), c.integrated) << c.what;
        EXPECT_EQ(dot.HasBackground(), c.background) << c.what;
        EXPECT_EQ(dot.HasMedian(), c.median) << c.what;
        EXPECT_EQ(dot.HasDeviation(), c.deviation) << c.what;
        EXPECT_EQ(dot.HasNormalized(), c.normalized) << c.what;
        EXPECT_EQ(dot.HasSomeFlags(0x0008), c.background) << c.what;
    }
}

TEST(DataUnit, ValueTextsAndStorage)
{
    // After the name come the digits, the maximum and the minimum, with the maximum first; the
    // checks after reading back show this order.
    DataUnit unit("cpm", 1, 5000, 10);
    unit.SetFactor(10);
    // The second argument adds the unit, the third a blank before it, which has no effect without
    // the unit. Anything from 1e100 up prints as "--", and -1e100, the logarithm of a normalized
    // value of 0, prints as "not def." without a unit even when one is asked for. Other values are
    // multiplied by the factor first: 1.25 * 10 = 12.5.
    EXPECT_EQ(unit.GetValueString(1e100, true, true).StdString(), "-- cpm");
    EXPECT_EQ(unit.GetValueString(1e101, false, true).StdString(), "--");
    EXPECT_EQ(unit.GetValueString(-1e100, true, true).StdString(), "not def.");
    EXPECT_EQ(unit.GetValueString(1.25, true, false).StdString(),
              (FormatUtil::FloatToString(12.5, 1, true) + "cpm").StdString());
    EXPECT_EQ(unit.GetValueString(0.125, false, false).StdString(),
              FormatUtil::FloatToString(1.25, 1, true).StdString());
    unit.SetDigits(-2);
    EXPECT_EQ(unit.GetValueString(3.14, false, false).StdString(),
              FormatUtil::FloatToString(31.4, 0, true).StdString())
        << "negative digits show none";
    EXPECT_EQ(unit.GetUnitString(true).StdString(), "[cpm]");
    TempDir dir;
    // Object number 1 has to be the same for writing and reading. The digits come back as -2, so
    // the negative number is stored as it is and treated as 0 only when a text is made.
    ASSERT_EQ(WriteBinary(dir / "u.bin", [&](XLoadList* l, short) { l->Registrate(1, &unit); }),
              XERR_NONE);
    DataUnit back;
    ASSERT_EQ(ReadBinary(dir / "u.bin", [&](XLoadList* l, short) { l->Registrate(1, &back); }),
              XERR_NONE);
    EXPECT_EQ(back.GetUnitString().StdString(), "cpm");
    EXPECT_EQ(back.GetDigits(), -2);
    EXPECT_EQ(back.GetMaxData(), 5000);
    EXPECT_EQ(back.GetMinData(), 10);
    EXPECT_EQ(back.GetFactor(), 1) << "the factor is not stored";
}

TEST(GridDotFilter, TypesAndQuality)
{
    GridDot empty, guide, bkg, bad, accepted, plain;
    empty.AddFlags(GridEntry::EMPTY);
    guide.AddFlags(GridEntry::GUIDE);
    bkg.AddFlags(GridEntry::BKG);
    bad.GetValues(0).SetQuality(0x0001);
    accepted.GetValues(0).SetQuality(0x0009);
    struct Case
    {
        const char* what;
        GridDotFilter filter;
        bool empty, guide, bkg, bad, accepted, plain;
    };
    // The high byte selects types: 0x0100 empty, 0x0200 guide, 0x1000 background, which makes
    // 0x1300 all three. In the last row the low byte 0xFF of the types adds nothing, and the
    // quality argument excludes the bad spot by its bad value 1. The accepted spot has the same
    // bad value but passes each of these filters because of its bit 0x0008.
    const Case cases[] = {
        {"bad quality only (0x0004)", GridDotFilter(0x0004), false, false, false, true, false,
         false},
        {"empty only (0x0100)", GridDotFilter(0x0100), true, false, false, false, false, false},
        {"empty, guide, bkg", GridDotFilter(0x1300), true, true, true, false, false, false},
        {"types and quality", GridDotFilter(uint16_t(0x02FF), short(0x7F01)), false, true, false,
         true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter.ExcludeDot(empty), c.empty) << c.what;
        EXPECT_EQ(c.filter.ExcludeDot(guide), c.guide) << c.what;
        EXPECT_EQ(c.filter.ExcludeDot(bkg), c.bkg) << c.what;
        EXPECT_EQ(c.filter.ExcludeDot(bad), c.bad) << c.what;
        EXPECT_EQ(c.filter.ExcludeDot(accepted), c.accepted) << c.what;
        EXPECT_EQ(c.filter.ExcludeDot(plain), c.plain) << c.what;
    }
    // The one-argument form turns 0x0004 into a whole quality word: the marks 0x80, 0x20 and 0x10
    // together with the bad value 1.
    EXPECT_EQ(GridDotFilter(0x0004).GetExcludeDotQuality(), 0xB1);
    GridDotFilter f;
    f.SetExcludeDotTypes(0x00FF);
    EXPECT_EQ(f.GetExcludeDotTypes(), 0) << "only high-byte bits are types";
    f.SetExcludeEmpty(true);
    f.SetExcludeRef(true);
    EXPECT_TRUE(f.HasExcludeDotTypes(0x2100));
    // Only the named bit is removed, so from 0x2100 the reference bit 0x2000 remains.
    f.SetExcludeDotType(0x0100, false);
    EXPECT_FALSE(f.HasExcludeEmpty());
    EXPECT_TRUE(f.HasExcludeRef());
    EXPECT_TRUE(f.HasIncludeManualOk());
    // Bit 0x08 in the filter has the inverse sense: it is set when manually accepted spots are not
    // let through. With the bad value 6 and the 0x20 of the high duplicate mark the word is 0x20 +
    // 0x08 + 0x06 = 0x2E.
    f.SetIncludeManualOk(false);
    f.SetExcludeBadValue(6);
    f.SetExcludeBadDuplHigh(true);
    EXPECT_EQ(f.GetExcludeDotQuality(), 0x2E);
    EXPECT_TRUE(f.HasExcludeBadRepetitionAbove());
    EXPECT_FALSE(f.HasExcludeBadRepetitionBelow());
    // Only the bits under the mask 0x0F are replaced, so 0x2E becomes 0x21. That changes the bad
    // value to 1 and also clears 0x08, which lets accepted spots through again.
    f.SetExcludeDotQualityInMask(0x0F, 0x01);
    EXPECT_EQ(f.GetExcludeBadValue(), 1);
    EXPECT_TRUE(f.HasIncludeManualOk());
    TempDir dir;
    ASSERT_EQ(WriteBinary(dir / "f.bin", [&](XLoadList* l, short) { l->Registrate(3, &f); }),
              XERR_NONE);
    GridDotFilter back;
    ASSERT_EQ(ReadBinary(dir / "f.bin", [&](XLoadList* l, short) { l->Registrate(3, &back); }),
              XERR_NONE);
    // At this point the filter holds the type 0x2000 and the quality 0x21, so both words have to
    // be stored for the two filters to compare equal.
    EXPECT_EQ(back, f);
}

} // namespace VEXA_UNITY_ID
} // namespace
