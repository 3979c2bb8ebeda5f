// Features (probes) of array grids against an independent Python grouping
// of seeded random patterns, the misfit warning, the feature values and
// ratio cut-offs, the position ratings against numpy's weighted least
// squares, and a grid whose tree is replaced by a deep clone, walked and
// selected by probe under the sanitizers.
#include "array/grid/feature_value.h"
#include "array/grid/ratio_cut_off.h"
#include "array/quantify/array_feature.h"
#include "array/quantify/array_rating.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using namespace gridtest;

// Stands for an undefined result in the feature-value cases, for example the mean of a feature
// without spots. Its negative, -U, marks a value that cannot be formed and is expected to come
// back as -U.
constexpr double U = 1e100;
const char* const kMisfit = "Found repeated block(s) which do not fit in size.";

// Fetches the entry at a row and column of the top field matrix. The cast is unchecked, so the
// grid must be built by OneLevel: in a TwoLevel grid the entries one level down are described by
// field matrices, not spotting matrices.
GridSpottingMatrix& SpottingAt(GridArray& array, short r, short c)
{
    return static_cast<GridSpottingMatrix&>(
        *array.GetFieldMatrix()->begin(SPair(r, c))->GetEntry());
}

// Counts the misfit warnings that the builds show, and answers them.
class Warnings
{
public:
    // The handler captures this, so the object must stay where it was built for as long as
    // m_answers lives. A message of another kind or text fails the running test but is still
    // counted and answered with OK.
    Warnings()
    {
        m_answers.OnMessage([this](const SV::MessageInfo& m) {
            EXPECT_EQ(m.eKind, SV::MessBoxKind::Warning);
            EXPECT_EQ(m.aText.StdString(), kMisfit);
            ++count;
            return SV::RET_OK;
        });
    }
    int count = 0;

private:
    // Declared after count, so it is destroyed before the counter that its handler increments.
    SV::DialogTestHook::Answers m_answers;
};

// Builds a field matrix whose blocks carry the given numbers, read row by row: for 2 x 2, {1, 2,
// 1, 2} gives each row the blocks 1 and 2. A number of -1 leaves a block unnumbered. The vector
// must hold rows * cols numbers, as the index r * cols + c is not checked.
std::shared_ptr<FieldMatrixInfo> NumberedFields(short rows, short cols,
                                                const std::vector<int32_t>& numbers)
{
    auto info = Fields(rows, cols);
    info->InitRepeatPattern(true);
    for (short r = 0; r < rows; ++r)
        for (short c = 0; c < cols; ++c)
            info->SetRepeatPatternEntry(r, c, PatternEntry(0, numbers[size_t(r * cols + c)], -1),
                                        true);
    return info;
}

TEST(ArrayFeatures, GroupsOfTheEdgeCases)
{
    // Set up ahead of the first build, so that a misfit message from any grid in this test is
    // answered and counted. The later checks on the count are therefore running totals: 0, then 1,
    // then 2.
    Warnings warnings;
    // Without patterns: one probe per dot, numbered by position within each
    // spotting matrix.
    auto plain = OneLevel(Fields(1, 2), [](short, short) { return Spotting(1, 3); });
    const auto& list = *plain->GetFeatureList();
    ASSERT_EQ(list.GetCount(), 6);
    // The numbering restarts at -1 in the second block, and as the blocks are unnumbered, equal
    // numbers do not merge: the six dots give six features. That is why FindFeature(-2) has two
    // candidates, at indexes 1 and 4.
    const int32_t numbers[] = {-1, -2, -3, -1, -2, -3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.GetFeature(i)->GetNumber(), numbers[i]);
        EXPECT_TRUE(list.GetFeature(i)->IsProbe());
        EXPECT_EQ(list.GetFeature(i)->GetRepeatCount(), 1);
    }
    EXPECT_EQ(list.GetFeature(3)->GetType().StdString(), "-1");
    EXPECT_EQ(list.FindFeature(-2), list.GetFeature(1)) << "the first with the number";
    EXPECT_EQ(list.FindFeature(7), nullptr);
    // Clearing the features of the selected fields only, then of all.
    GridSpottingMatrix& left = SpottingAt(*plain, 0, 0);
    GridSpottingMatrix& right = SpottingAt(*plain, 0, 1);
    // A zero-size selection at the middle dot of the left block picks that block's field. The
    // assertion guards the next step, as the visitor's count of 3 depends on which fields are
    // selected.
    plain->SelectAt(1, left.Dot(0, 1)->GetPosition(), LSize(0, 0), 0);
    ASSERT_TRUE(plain->GetFieldMatrix()->begin(0)->IsSelected());
    ClearArrayFeatureVisitor selected(false);
    EXPECT_EQ(plain->Accept(selected), 3);
    for (short c = 0; c < 3; ++c) {
        EXPECT_EQ(left.Dot(0, c)->GetFeature(), nullptr);
        EXPECT_NE(right.Dot(0, c)->GetFeature(), nullptr);
    }
    // The left block's three dots have already lost their features, yet the visitor again returns
    // 6: the result counts the dots it went over, not the features it took away.
    ClearArrayFeatureVisitor all(true);
    EXPECT_EQ(plain->Accept(all), 6);
    EXPECT_EQ(right.Dot(0, 2)->GetFeature(), nullptr);
    // 15 contains bit 4, which builds the features, so the dots get theirs back. The list is
    // fetched again afterwards because a build can replace it, and the reference taken above may
    // then refer to a list that is gone. Feature 5 is the right block's third dot: 3 + 2.
    plain->InitGrid(15);
    EXPECT_EQ(right.Dot(0, 2)->GetFeature(), plain->GetFeatureList()->GetFeature(5));
    // Two blocks of one number and size share their features.
    auto replicate =
        OneLevel(NumberedFields(1, 2, {5, 5}), [](short, short) { return Spotting(1, 3); });
    ASSERT_EQ(replicate->GetFeatureList()->GetCount(), 3);
    const ArrayFeature& first = *replicate->GetFeatureList()->GetFeature(0);
    EXPECT_EQ(first.GetRepeatCount(), 2);
    // The repeat dots stand in block order, so index 0 is the dot of the left block and index 1
    // the dot at the same place in the right one.
    EXPECT_EQ(first.GetRepeatDot(1), SpottingAt(*replicate, 0, 1).Dot(0, 0));
    EXPECT_EQ(SpottingAt(*replicate, 0, 1).Dot(0, 0)->GetFeature().get(), &first);
    // Both blocks lie in one row, so just X is averaged and Y is taken from the left dot. The
    // integer division matches the truncation that AveragePositionTruncates checks.
    EXPECT_EQ(first.GetAveragePosition(),
              LPoint((SpottingAt(*replicate, 0, 0).Dot(0, 0)->GetPosition().X() +
                      SpottingAt(*replicate, 0, 1).Dot(0, 0)->GetPosition().X()) /
                         2,
                     SpottingAt(*replicate, 0, 0).Dot(0, 0)->GetPosition().Y()));
    EXPECT_EQ(warnings.count, 0);
    // One of another size gets features of its own, with one warning.
    auto misfit = OneLevel(NumberedFields(1, 3, {5, 5, 5}),
                           [](short, short c) { return Spotting(1, c == 1 ? 2 : 3); });
    EXPECT_EQ(warnings.count, 1);
    EXPECT_EQ(misfit->GetFeatureList()->GetCount(), 5);
    // The third block still joins the first although the one between them did not fit, so a misfit
    // does not end the group.
    EXPECT_EQ(SpottingAt(*misfit, 0, 2).Dot(0, 0)->GetFeature(),
              SpottingAt(*misfit, 0, 0).Dot(0, 0)->GetFeature());
    EXPECT_EQ(SpottingAt(*misfit, 0, 1).Dot(0, 0)->GetRepeatCount(), 1);
    misfit->InitGrid(15);
    EXPECT_EQ(warnings.count, 2) << "once per build";
    // 11 is 15 without bit 4, so the features are left as they are and the misfit is not reported
    // again.
    misfit->InitGrid(11);
    EXPECT_EQ(warnings.count, 2) << "without bit 4 no build";
    // Empty and guide dots stand alone; controls share by number; texts.
    auto info = Spotting(1, 5);
    info->InitRepeatPattern(true);
    info->SetRepeatPatternEntry(0, 0, PatternEntry(PatternEntry::TYPE_EMPTY, -1, -1), true);
    info->SetRepeatPatternEntry(0, 1, PatternEntry(PatternEntry::TYPE_EMPTY, -1, -1), true);
    info->SetRepeatPatternEntry(0, 2, PatternEntry(PatternEntry::TYPE_GUIDE, -1, -1), true);
    info->SetRepeatPatternEntry(0, 3, PatternEntry(PatternEntry::TYPE_CONTROL, 3, -1), true);
    info->SetRepeatPatternEntry(0, 4, PatternEntry(0, 9, -1), true);
    // Both blocks use the same spotting info, and the blocks themselves are unnumbered. This
    // separates the two sharing rules: probe 9 stays separate per block, while control 3 is shared
    // across them.
    auto kinds = OneLevel(Fields(1, 2), [&](short, short) { return info; });
    const GridSpottingMatrix& a = SpottingAt(*kinds, 0, 0);
    const GridSpottingMatrix& b = SpottingAt(*kinds, 0, 1);
    // Ten dots give a list of three features. The four empty and two guide dots do have features,
    // but these are reached through the dots and are not in the list.
    ASSERT_EQ(kinds->GetFeatureList()->GetCount(), 3) << "probe 9 twice, then control 3";
    EXPECT_EQ(kinds->GetFeatureList()->GetFeature(0)->GetNumber(), 9);
    EXPECT_EQ(kinds->GetFeatureList()->GetFeature(1)->GetNumber(), 9);
    const ArrayFeature& control = *kinds->GetFeatureList()->GetFeature(2);
    EXPECT_TRUE(control.IsControl());
    EXPECT_EQ(control.GetType().StdString(), "Control 3");
    EXPECT_EQ(control.GetRepeatCount(), 2) << "one control per number in the whole grid";
    // Two empty spots with identical pattern entries in one block still get separate feature
    // objects, each with a single dot.
    EXPECT_NE(a.Dot(0, 0)->GetFeature(), a.Dot(0, 1)->GetFeature());
    EXPECT_EQ(a.Dot(0, 0)->GetFeature()->GetType().StdString(), "Empty");
    EXPECT_EQ(a.Dot(0, 0)->GetFeature()->GetRepeatCount(), 1);
    EXPECT_EQ(b.Dot(0, 2)->GetFeature()->GetType().StdString(), "Guide");
    EXPECT_EQ(b.Dot(0, 4)->GetFeature()->GetType().StdString(), "9");
    // The name is set on the dot and read back through its feature, so a feature takes its name
    // from its dots and needs no rebuild to show a change.
    b.Dot(0, 4)->SetName("p53");
    EXPECT_EQ(b.Dot(0, 4)->GetFeature()->GetName().StdString(), "p53");
    // A feature without dots must answer too: an empty name and the origin, with no division by a
    // dot count of zero.
    EXPECT_TRUE(ArrayFeature().GetName().IsEmpty());
    EXPECT_EQ(ArrayFeature().GetAveragePosition(), LPoint(0, 0));
}

TEST(ArrayFeatures, AveragePositionTruncates)
{
    GridDot one, two;
    // The sums are 3 and -3, and halving gives 1.5 and -1.5. Rounding towards zero makes (1, -1),
    // where rounding down would give (1, -2), so the negative coordinate is what tells the two
    // apart.
    one.SetPosition(LPoint(1, -1));
    two.SetPosition(LPoint(2, -2));
    // The feature keeps pointers to the dots and does not own them. The dots are declared first
    // and so outlive it.
    ArrayFeature f(ArrayFeature::PROBE, 1);
    f.AddRepeatDot(&one);
    f.AddRepeatDot(&two);
    EXPECT_EQ(f.GetAveragePosition(), LPoint(1, -1));
    // Quality bit 0x01 marks the second spot as bad, which leaves one good spot in channel 0. The
    // spot remains a repeat dot of the feature.
    two.GetValues(0).SetQuality(0x01);
    EXPECT_EQ(f.GetGoodCount(0), 1);
    // Two dots have the indexes 0 and 1; an index past the end gives null.
    EXPECT_EQ(f.GetRepeatDot(2), nullptr);
}

// ---------------------------------------------------------- against Python

struct RandomPattern
{
    // Shared with the test that owns it, so blocks, sizes and spots are drawn from one sequence.
    // An added, removed or reordered draw changes every later pattern of the run.
    Random& random;

    // Draws one spot out of twenty cases: one empty, one guide, two controls numbered 1 to 3, four
    // probes without a number and twelve probes numbered 1 to 4. The small number ranges make
    // repeats within a block likely, and the unnumbered probes fall back to numbering by position.
    PatternEntry Spot()
    {
        const int k = random.Below(20);
        if (k == 0) return PatternEntry(PatternEntry::TYPE_EMPTY, -1, -1);
        if (k == 1) return PatternEntry(PatternEntry::TYPE_GUIDE, -1, -1);
        if (k <= 3) return PatternEntry(PatternEntry::TYPE_CONTROL, 1 + random.Below(3), -1);
        if (k <= 7) return PatternEntry(0, -1, -1);
        return PatternEntry(0, 1 + random.Below(4), -1);
    }

    std::shared_ptr<SpottingMatrixInfo> Spotting(short rows, short cols)
    {
        // Qualified because the member function of the same name hides the helper. About one
        // matrix in four is returned without a pattern, so the numbering by position is also tried
        // on whole blocks.
        auto info = gridtest::Spotting(rows, cols);
        if (random.Below(4) == 0) return info; // no pattern
        info->InitRepeatPattern(true);
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c)
                info->SetRepeatPatternEntry(r, c, Spot(), true);
        return info;
    }

    std::shared_ptr<FieldMatrixInfo> Fields(short rows, short cols)
    {
        std::vector<int32_t> numbers;
        // About a third of the blocks stay unnumbered; the others get 1 or 2. With just two
        // numbers, replicate blocks turn up even in small grids.
        for (int i = 0; i < rows * cols; ++i)
            numbers.push_back(random.Below(3) == 0 ? -1 : 1 + random.Below(2));
        return NumberedFields(rows, cols, numbers);
    }

    // Mostly 2 x 3, now and then 3 x 3: replicate blocks that do not fit.
    std::pair<short, short> Size()
    {
        return random.Below(5) == 0 ? std::pair<short, short>(3, 3) : std::pair<short, short>(2, 3);
    }
};

// What the script expects of one grid. Dots are named by their index in the order in which Dots
// walks the grid, so the export has to list them in that same order.
struct Grouping
{
    std::vector<std::pair<char, std::vector<std::string>>> features; // P or K, number and ids
    std::vector<std::pair<char, int>> alone;
    // Stays -1 until a W row has been read. CheckGroups expects a warning for values above 0.
    int misfits = -1;
};

// Writes each grid to a text file, passes all files to one run of the script and parses its rows.
// An N row opens the next grid's group, P and K rows add a probe or control with its number and
// dot ids, E and G rows add a dot that stands alone, and W gives the number of misfits.
std::vector<Grouping> PythonGroups(const std::vector<std::unique_ptr<GridArray>>& arrays)
{
    // Must outlive the RunScript call below, which reads the files written here.
    VexaTest::TempFolder folder("features");
    std::string args = "features";
    for (size_t i = 0; i < arrays.size(); ++i) {
        const std::string path = folder / ("grid" + std::to_string(i) + ".txt");
        EXPECT_TRUE(VexaTest::WriteFile(path, Export(*arrays[i])));
        args += " '" + path + "'";
    }
    std::vector<Grouping> groups;
    for (const auto& row : Rows(RunScript("grid_walk.py", args))) {
        if (row[0] == "N") {
            groups.emplace_back();
        } else if (groups.empty()) {
            // Rows ahead of the first N belong to no grid. Skipping them keeps the back() calls
            // below from running on an empty vector.
            continue;
        } else if (row[0] == "P" || row[0] == "K") {
            groups.back().features.push_back(
                {row[0][0], std::vector<std::string>(row.begin() + 1, row.end())});
        } else if (row[0] == "E" || row[0] == "G") {
            groups.back().alone.push_back({row[0][0], std::stoi(row[1])});
        } else if (row[0] == "W") {
            groups.back().misfits = std::stoi(row[1]);
        }
    }
    // An EXPECT and not an ASSERT, as the latter cannot return from a function with a result. The
    // resize after it pads a short answer with empty groups, so that the caller can still index
    // one group per grid.
    EXPECT_EQ(groups.size(), arrays.size()) << "python3 must be installed";
    groups.resize(arrays.size());
    return groups;
}

// Compares a built grid with the script's grouping in both directions: from each listed feature to
// its dots, and from those dots back to the feature. Dots that stand alone are looked up by their
// index, since the list does not hold their features.
void CheckGroups(GridArray& array, const Grouping& expected, int warnings, const std::string& what)
{
    const std::vector<GridDot*> dots = Dots(array);
    std::map<const GridDot*, int> id;
    for (size_t i = 0; i < dots.size(); ++i)
        id[dots[i]] = int(i);
    const ArrayFeatureList& list = *array.GetFeatureList();
    // Has to stop this check on a mismatch, because the loop below uses the list's index in
    // expected.features.
    ASSERT_EQ(size_t(list.GetCount()), expected.features.size()) << what;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const ArrayFeature& f = *list.GetFeature(i);
        const auto& [kind, words] = expected.features[size_t(i)];
        EXPECT_EQ(f.IsControl(), kind == 'K') << what << ": feature " << i;
        EXPECT_EQ(f.IsProbe(), kind == 'P') << what << ": feature " << i;
        EXPECT_EQ(std::to_string(f.GetNumber()), words[0]) << what << ": feature " << i;
        std::vector<std::string> ids;
        for (const GridDot* d : f.GetRepeatDots()) {
            // at() throws for a dot that is not part of this grid, so a feature that holds a
            // foreign or outdated dot cannot pass unnoticed.
            ids.push_back(std::to_string(id.at(d)));
            EXPECT_EQ(d->GetFeature().get(), &f) << what;
        }
        // Compares whole sequences, so the order of the replicates has to agree as well as their
        // membership.
        EXPECT_EQ(ids, std::vector<std::string>(words.begin() + 1, words.end()))
            << what << ": feature " << i;
    }
    for (const auto& [kind, i] : expected.alone) {
        const ArrayFeature& f = *dots[size_t(i)]->GetFeature();
        EXPECT_EQ(f.GetRepeatCount(), 1) << what << ": dot " << i;
        EXPECT_EQ(f.IsEmpty(), kind == 'E') << what << ": dot " << i;
        EXPECT_EQ(f.IsGuide(), kind == 'G') << what << ": dot " << i;
    }
    // The script counts every misfit, while the grid warns once per build: three misfits still
    // mean one warning.
    EXPECT_EQ(warnings, expected.misfits > 0 ? 1 : 0) << what << ": one warning per build";
}

TEST(ArrayFeatures, RandomPatternsAgainstAPythonGrouping)
{
    // Seeded random one- and two-level grids with numbered and unnumbered
    // blocks, spots of every kind and replicate blocks of differing sizes:
    // the features, their order and their dots equal an independent
    // grouping of the exported tree by block number, spot number or
    // position; controls are shared by number, empty and guide spots stand
    // alone, and a build with misfits warns once.
    Random random(31337);
    RandomPattern pattern{random};
    std::vector<std::unique_ptr<GridArray>> arrays;
    std::vector<int> warnings;
    int misfitTrials = 0;
    for (int trial = 0; trial < 16; ++trial) {
        // A new counter for each trial, destroyed at the end of the loop body. The count therefore
        // covers the build of this one grid and has to be saved before the body ends.
        Warnings counted;
        // Even trials build one-level grids and odd ones two-level grids, eight of each.
        const bool two = trial % 2 == 1;
        const short fr = short(1 + random.Below(3)), fc = short(1 + random.Below(3));
        if (!two) {
            auto array = OneLevel(pattern.Fields(fr, fc), [&](short, short) {
                // The size is drawn for every block on its own, so blocks with the same number can
                // differ in size and produce the misfits this test needs.
                const auto size = pattern.Size();
                return pattern.Spotting(size.first, size.second);
            });
            arrays.push_back(std::move(array));
        } else {
            auto array = TwoLevel(
                pattern.Fields(fr, fc),
                [&](short, short) {
                    return pattern.Fields(short(1 + random.Below(2)), short(1 + random.Below(2)));
                },
                [&](short, short, short, short) {
                    const auto size = pattern.Size();
                    return pattern.Spotting(size.first, size.second);
                });
            arrays.push_back(std::move(array));
        }
        warnings.push_back(counted.count);
        misfitTrials += counted.count;
    }
    // The script runs once, after all grids exist, which saves starting Python sixteen times.
    // Results are matched to grids by index.
    const std::vector<Grouping> groups = PythonGroups(arrays);
    for (size_t i = 0; i < arrays.size(); ++i)
        CheckGroups(*arrays[i], groups[i], warnings[i], "trial " + std::to_string(i));
    // These two bounds guard the test itself. If a changed draw order left no trial with a misfit,
    // or one in every trial, one side of the warning rule would go untested.
    EXPECT_GT(misfitTrials, 0) << "some trials must have replicate blocks that do not fit";
    EXPECT_LT(misfitTrials, int(arrays.size()));
}

// ---------------------------------------------------------- feature values

// A feature of standalone spots with integral values, integrated with
// background unless said.
struct Replicates
{
    // Sized once in the constructor and not grown afterwards, because the feature keeps pointers
    // to the elements. A copied Replicates would have a feature that still points into the
    // original's dots.
    std::vector<GridDot> dots;
    ArrayFeature feature{ArrayFeature::PROBE, 1};

    explicit Replicates(const std::vector<double>& values, uint16_t flags = 0x000C,
                        std::vector<uint16_t> quality = {})
        : dots(values.size())
    {
        for (size_t i = 0; i < values.size(); ++i) {
            GridDotValues& v = dots[i].GetValues(0);
            v.SetIntegral(values[i]);
            v.SetBackground(0);
            // Clears those of the two bits that the caller left out: flags of 0x04 give 0x0C &
            // ~0x04 = 0x08 to clear. It follows the setters for integral and background, so the
            // state the caller asked for is the one that remains.
            v.ClearFlags(uint16_t(0x000C & ~flags));
            v.SetNormalized(values[i]);
            // Half the normalised value, so the ratio of the two means is 2 whatever values are
            // given. The background-multiple cut-offs rely on this.
            v.SetBkgNormalized(values[i] / 2);
            // The quality list may be shorter than the values; spots beyond its end keep the
            // quality of a new record.
            if (i < quality.size()) v.SetQuality(quality[i]);
            feature.AddRepeatDot(&dots[i]);
        }
    }
};

TEST(FeatureValues, MeansDeviationsAndMedians)
{
    const GridDotValuesGetter integral = &GridDotValues::GetIntegral;
    struct Case
    {
        const char* what;
        std::vector<double> values;
        uint16_t flags;
        std::vector<uint16_t> quality;
        double mean, deviation, meanGood, deviationGood, median;
    };
    // The plain mean and deviation take in bad spots, the good ones leave them out, and the median
    // keeps them. For {1, 2, 9} the mean is 4 and the variance (9 + 4 + 25) / 2 = 19; without the
    // bad 9 they are 1.5 and 0.5. Quality 0x0009 adds bit 8 to the bad mark, and the spot counts
    // as good again. For a single spot the plain mean is undefined while the good mean is 7.
    const Case cases[] = {
        {"one spot", {7}, 0x0C, {}, U, 0, 7, 0, 7},
        {"two spots", {4, 6}, 0x0C, {}, 5, std::sqrt(2.0), 5, std::sqrt(2.0), 5},
        {"one, two, three", {1, 2, 3}, 0x0C, {}, 2, 1, 2, 1, 2},
        {"four values",
         {4, 1, 3, 2},
         0x0C,
         {},
         2.5,
         std::sqrt(5.0 / 3),
         2.5,
         std::sqrt(5.0 / 3),
         2.5},
        {"no background", {1, 2, 3}, 0x04, {}, U, 1, 2, 1, U},
        {"a bad spot", {1, 2, 9}, 0x0C, {0, 0, 0x0001}, 4, std::sqrt(19.0), 1.5, std::sqrt(0.5), 2},
        {"accepted by hand",
         {1, 2, 9},
         0x0C,
         {0, 0, 0x0009},
         4,
         std::sqrt(19.0),
         4,
         std::sqrt(19.0),
         2},
        {"all bad", {1, 2}, 0x0C, {1, 1}, 1.5, std::sqrt(0.5), U, U, 1.5},
        {"no spots", {}, 0x0C, {}, U, U, U, U, U},
        {"an undefined value", {1, U, 3}, 0x0C, {}, U, U, U, U, U},
        {"a value that cannot be formed", {1, -U, 3}, 0x0C, {}, -U, -U, -U, -U, -U},
    };
    for (const Case& c : cases) {
        const Replicates r(c.values, c.flags, c.quality);
        EXPECT_DOUBLE_EQ(GetFeatureMeanValue(integral, 0)(r.feature), c.mean) << c.what;
        EXPECT_DOUBLE_EQ(GetFeatureDeviationValue(integral, 0)(r.feature), c.deviation) << c.what;
        EXPECT_DOUBLE_EQ(GetFeatureMeanGoodValue(integral, 0)(r.feature), c.meanGood) << c.what;
        EXPECT_DOUBLE_EQ(GetFeatureDeviationGoodValue(integral, 0)(r.feature), c.deviationGood)
            << c.what;
        EXPECT_DOUBLE_EQ(GetFeatureMedianValue(integral, 0)(r.feature), c.median) << c.what;
    }
    // The records have just channel 0 filled in, so asking for channel 1 tests the lookup of a
    // missing channel. The result is 0 and not the undefined value.
    const Replicates r({1, 2});
    EXPECT_EQ(GetFeatureMeanGoodValue(integral, 1)(r.feature), 0)
        << "a channel the spots lack reads as empty records";
    // Quality 2 does not contain bit 0x01, so other bits also mark a spot as bad. The temporary
    // Replicates lives until the call has returned, which keeps the dot reference valid.
    EXPECT_TRUE(
        GetFeatureMeanGoodValue(integral, 0).HasBadQuality(Replicates({1}, 0x0C, {2}).dots[0]));
}

TEST(RatioCutOffs, EveryKindForSpotsAndFeatures)
{
    auto spot = [](double normalized, double bkgNormalized) {
        GridDot dot;
        dot.GetValues(0).SetNormalized(normalized);
        dot.GetValues(0).SetBkgNormalized(bkgNormalized);
        return dot;
    };
    const GridDotValuesGetter n = &GridDotValues::GetNormalized;
    const GridDotValuesGetter b = &GridDotValues::GetBkgNormalized;
    struct Case
    {
        const char* what;
        RatioCutOff cutOff;
        double normalized, bkgNormalized;
        bool cut;
        double limit;
    };
    // A spot exactly at the limit is cut, which the pairs at 5 and 5.1 and at 16 and 16.5 pin
    // down. The deviation limit is 10 + 2 * 3 = 16. The multiple kind compares two values of the
    // same spot, 3 against 2 * 2, so it has no fixed limit and reports -1e100. A missing channel
    // is not cut, although its value would lie below 5.
    const Case cases[] = {
        {"plain at 0", RatioCutOff(), 0, 0, true, 1e-10},
        {"plain at 1e-9", RatioCutOff(), 1e-9, 0, false, 1e-10},
        {"threshold at 5", RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(0, 5)), 5, 0,
         true, 5},
        {"threshold above", RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(0, 5)), 5.1, 0,
         false, 5},
        {"deviation at 16",
         RatioCutOff(std::make_shared<RatioCutOff::BkgDeviationData>(0, 10, 2, 3)), 16, 0, true,
         16},
        {"deviation at 16.5",
         RatioCutOff(std::make_shared<RatioCutOff::BkgDeviationData>(0, 10, 2, 3)), 16.5, 0, false,
         16},
        {"multiple: 3 below 2 x 2",
         RatioCutOff(std::make_shared<RatioCutOff::BkgMultipleData>(0, n, b, 2)), 3, 2, true,
         -1e100},
        {"multiple: 5 above 2 x 2",
         RatioCutOff(std::make_shared<RatioCutOff::BkgMultipleData>(0, n, b, 2)), 5, 2, false,
         -1e100},
        {"a channel the spot lacks",
         RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(3, 5)), 0, 0, false, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cutOff(spot(c.normalized, c.bkgNormalized)), c.cut) << c.what;
        EXPECT_EQ(c.cutOff.GetCutOff(), c.limit) << c.what;
    }
    // Features: the good spots' mean of the normalised values (here 2 and
    // 4; the bad 100 left out).
    const Replicates r({2, 4, 100}, 0x0C, {0, 0, 0x0001});
    // The good mean is (2 + 4) / 2 = 3, so a limit of 3 cuts and 2.9 does not. With the bad 100
    // included the mean would be above 35 and neither would cut.
    EXPECT_TRUE(RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(0, 3))(r.feature));
    EXPECT_FALSE(RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(0, 2.9))(r.feature));
    EXPECT_FALSE(RatioCutOff()(r.feature));
    // The limit is 1 + 1 * 2 = 3, equal to the good mean, and equality cuts.
    EXPECT_TRUE(
        RatioCutOff(std::make_shared<RatioCutOff::BkgDeviationData>(0, 1, 1, 2))(r.feature));
    // Multiple: good means 3 against 1.5 (the background-normalised halves).
    EXPECT_TRUE(
        RatioCutOff(std::make_shared<RatioCutOff::BkgMultipleData>(0, n, b, 2.1))(r.feature));
    EXPECT_FALSE(
        RatioCutOff(std::make_shared<RatioCutOff::BkgMultipleData>(0, n, b, 1.9))(r.feature));
    const Replicates allBad({2, 4}, 0x0C, {1, 1});
    EXPECT_FALSE(
        RatioCutOff(std::make_shared<RatioCutOff::BkgMultipleData>(0, n, b, 1e6))(allBad.feature))
        << "a feature of undefined mean is never cut off";
}

// --------------------------------------------------------------- ratings

using Point = ArrayRating::Point;

TEST(ArrayRatings, KindsAndTolerances)
{
    ArrayRating::CalcRatingLinearSD sums;
    EXPECT_FALSE(sums.CreateRateInfo(8, 1, 1.0)) << "no pairs";
    sums.Add(Point(0, 0), Point(2, 1), 1);
    EXPECT_FALSE(sums.CreateRateInfo(8, 1, 1.0)) << "one pair";
    sums.Add(Point(10, 0), Point(12, 3), 1);
    // Two pairs are enough for a mean shift but fall short of the 8 asked for before a linear
    // rating is made. The shifts are (2, 1) and (2, 3), so the mean is (2, 2) and the variance (0,
    // 1), the squares being divided by the number of pairs and not by one less.
    ArrayRating::Rating constant = sums.CreateRateInfo(8, 1, 1.0);
    ASSERT_TRUE(constant);
    EXPECT_FALSE(constant->IsLinear());
    EXPECT_NE(dynamic_cast<ArrayRating::RateConstSD*>(constant.get()), nullptr);
    EXPECT_EQ(constant->GetMean(), DPoint(2, 2)) << "the mean shift";
    EXPECT_EQ(constant->GetVariance(), DPoint(0, 1));
    EXPECT_EQ(constant->Apply(Point(5, 5)), Point(7, 7));
    // The prediction for (4, 4) is (6, 6). The squared distance on each axis is compared with the
    // factor times that axis's variance, limit included: 1 against 1 passes, 4 against 3 does not.
    // X has variance 0, so there an exact hit is needed whatever the factor.
    EXPECT_TRUE(constant->IsInside(Point(4, 4), Point(6, 7), 1)) << "dy 1 within variance 1";
    EXPECT_FALSE(constant->IsInside(Point(4, 4), Point(6, 8), 3)) << "dy 2: 4 > 3";
    EXPECT_FALSE(constant->IsInside(Point(4, 4), Point(6, 7), 0));
    EXPECT_TRUE(constant->IsInside(Point(4, 4), Point(6, 6), 0)) << "factor 0: exact only";
    // Brings the count to nine, past the minimum of 8. The seven new points lie on one line, but
    // (0, 0) and (10, 0) lie off it, so a general transformation can be solved.
    for (int i = 0; i < 7; ++i)
        sums.Add(Point(3 * i, 7 - 2 * i), Point(3 * i + 2, 7 - 2 * i + 2), 1);
    ArrayRating::Rating linear = sums.CreateRateInfo(8, 1, 1.0);
    ASSERT_TRUE(linear);
    EXPECT_TRUE(linear->IsLinear());
    EXPECT_NE(dynamic_cast<ArrayRating::RateLinearSD*>(linear.get()), nullptr);
    EXPECT_TRUE(linear->IsValid(0.5));
    // A linear rating of the positions themselves: x and y swapped is as
    // skewed as a transformation gets.
    const ArrayRating::RateLinear swap(LinXForm(0, 1, 0, 1, 0, 0), LinXForm(0, 1, 0, 1, 0, 0),
                                       DPoint(0, 0), DPoint(1, 1));
    EXPECT_EQ(swap.Predict(Point(3, 8)), Point(8, 3));
    EXPECT_DOUBLE_EQ(ArrayRating::RateLinear::Skew(LinXForm(0, 0, 0, 0, 0, 0)), 0);
    EXPECT_DOUBLE_EQ(ArrayRating::RateLinear::Skew(LinXForm(-1, 0, 0, 0, -1, 0)), 1)
        << "degenerate";
    EXPECT_FALSE(
        ArrayRating::RateLinear(LinXForm(0, 0.9, 0, 0.9, 0, 0), LinXForm(), {}, {}).IsValid(0.5));
    // The variance of measured positions about a rating's prediction.
    ArrayRating::CalcRatingVarianceSD spread(constant.get());
    spread.Add(Point(0, 0), Point(2, 4), 1);
    spread.Add(Point(0, 0), Point(4, 2), 3);
    EXPECT_EQ(spread.GetMean(), DPoint(3, 1));
    EXPECT_EQ(constant->GetVariance(), DPoint(3, 1)) << "written into the rating";
}

TEST(ArrayRatings, FitsAgainstNumpy)
{
    // Seeded random weighted pairs, near a similarity with noise: the
    // general and the similarity transformations equal numpy's weighted
    // least-squares solutions; collinear expected positions cannot give a
    // general fit and the similarity takes its place.
    VexaTest::TempFolder folder("rating");
    Random random(4242);
    std::vector<ArrayRating::CalcRatingLinear> trials(3);
    std::string args;
    for (size_t trial = 0; trial < trials.size(); ++trial) {
        std::string text;
        for (int i = 0; i < 40; ++i) {
            const Point e(random.Below(1000), random.Below(1000));
            // A slight turn and scaling plus a shift, with noise of 0 to 6 units per axis. The
            // cast drops the fraction before the pair is used, so the sums and the script work on
            // the same whole coordinates.
            const Point m(int32_t(0.98 * e.X() - 0.05 * e.Y() + 30 + random.Below(7)),
                          int32_t(0.05 * e.X() + 0.98 * e.Y() - 12 + random.Below(7)));
            const double w = 0.5 + random.Below(100) / 40.0;
            trials[trial].Add(e, m, w);
            char line[128];
            // 17 significant digits carry a double through text unchanged. With fewer, the script
            // would fit slightly different weights and the tight tolerances below could fail.
            std::snprintf(line, sizeof line, "%d %d %d %d %.17g\n", e.X(), e.Y(), m.X(), m.Y(), w);
            text += line;
        }
        const std::string path = folder / ("pairs" + std::to_string(trial) + ".txt");
        ASSERT_TRUE(VexaTest::WriteFile(path, text));
        args += " '" + path + "'";
    }
    std::vector<std::vector<double>> general, similarity;
    for (const auto& row : Rows(RunScript("rating_fit.py", args))) {
        if (row[0] == "N") {
            general.emplace_back();
            similarity.emplace_back();
            continue;
        }
        if (general.empty()) continue;
        // G rows carry the six coefficients of the general fit; other rows go to the similarity,
        // which has four.
        for (size_t k = 1; k < row.size(); ++k)
            (row[0] == "G" ? general : similarity).back().push_back(std::stod(row[k]));
    }
    ASSERT_EQ(general.size(), trials.size()) << "python3 with numpy must be installed";
    for (size_t trial = 0; trial < trials.size(); ++trial) {
        const ArrayRating::CalcRatingLinear& sums = trials[trial];
        const std::vector<double>& g6 = general[trial];
        const std::vector<double>& s4 = similarity[trial];
        ASSERT_EQ(g6.size(), 6u);
        ASSERT_EQ(s4.size(), 4u);
        LinXForm form;
        ASSERT_TRUE(sums.SolveGeneral(form));
        const double* g = form.GetMatrix();
        // The tolerance grows with the coefficient, because the shifts are far larger than the
        // entries of the matrix part, which stay around 1 or below.
        for (size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(g[k], g6[k], 1e-6 * (1 + std::fabs(g6[k])))
                << "trial " << trial << " coefficient " << k;
        // Kept in a named variable because GetMatrix returns a pointer into the form; taken from a
        // temporary, it would dangle in the lines below.
        const LinXForm fitted = sums.GetSimilarity();
        const double* s = fitted.GetMatrix();
        // The script gives a, b and the two shifts. The matrix holds them row by row as a, -b, x
        // shift and b, a, y shift, so indexes 0 and 4 must agree and 1 and 3 must be opposite.
        EXPECT_NEAR(s[0], s4[0], 1e-9);
        EXPECT_NEAR(s[4], s4[0], 1e-9);
        EXPECT_NEAR(s[3], s4[1], 1e-9);
        EXPECT_NEAR(s[1], -s4[1], 1e-9);
        EXPECT_NEAR(s[2], s4[2], 1e-6);
        EXPECT_NEAR(s[5], s4[3], 1e-6);
        ArrayRating::Rating rating = sums.GetLinearForm();
        ASSERT_TRUE(rating);
        EXPECT_EQ(static_cast<ArrayRating::RateLinear&>(*rating).GetForm(), form);
    }
    ArrayRating::CalcRatingLinear line;
    // The expected points all satisfy y = 2x, which leaves the general solution undetermined. The
    // measured ones are shifted by (5, 1), which a similarity can reproduce exactly, hence (3, 6)
    // to (8, 7) below.
    for (int i = 0; i < 10; ++i)
        line.Add(Point(i, 2 * i), Point(i + 5, 2 * i + 1), 1);
    LinXForm unused;
    EXPECT_FALSE(line.SolveGeneral(unused)) << "collinear";
    EXPECT_FALSE(line.GetLinearForm());
    // Ten pairs are above the minimum of 4, so it is the failed general fit, and not a lack of
    // pairs, that brings in the similarity.
    ArrayRating::Rating fallback = line.CreateRateInfo(4, 1, 10);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(static_cast<ArrayRating::RateLinear&>(*fallback).GetForm(), line.GetSimilarity());
    EXPECT_EQ(fallback->Predict(Point(3, 6)), Point(8, 7));
}

TEST(ArrayRatings, CornersFollowTheDots)
{
    // The dots of a matrix laid out in one outline and then turned, scaled
    // and moved: the interpolated rating carries the outline's corners
    // where the dots now say they are.
    GridSpottingMatrix s(nullptr, nullptr);
    ASSERT_EQ(s.Resize(Spotting(4, 5)), 1);
    const Point corners[4] = {{100, 100}, {100, 500}, {600, 500}, {600, 100}};
    s.Rearange(corners, true);
    // The two vectors are perpendicular and equally long, about 0.997, so this turns and scales
    // without skewing. A linear fit can therefore follow it up to the rounding of the positions.
    LinXForm turn(DPoint(0, 0), DPoint(0.99, 0.12), DPoint(-0.12, 0.99));
    turn.MoveBy(40, -25);
    for (GridDot* d = s.begin(); d != s.end(); ++d)
        d->SetPosition(turn.Translate(d->GetPosition()));
    ArrayRating::CalcAdjustEdges fit;
    // The matrix now holds the moved dots, and corners describes the outline they were laid out
    // in. Each of the 4 x 5 dots contributes one pair, which the count of 20 confirms.
    const ArrayRating::Rating rating = ArrayRating::InterpolateDotCentres(fit, s, corners);
    ASSERT_TRUE(rating);
    EXPECT_EQ(fit.GetCount(), 20);
    for (const Point& c : corners) {
        const Point moved = rating->Apply(c);
        const Point expected = turn.Translate(c);
        // Dots and corners have whole coordinates, so a difference of one unit from rounding is
        // allowed.
        EXPECT_LE(std::abs(moved.X() - expected.X()), 1) << c.X() << "," << c.Y();
        EXPECT_LE(std::abs(moved.Y() - expected.Y()), 1) << c.X() << "," << c.Y();
    }
    ArrayRating::CalcAdjustEdges single;
    GridSpottingMatrix one(nullptr, nullptr);
    one.Resize(Spotting(1, 1));
    one.Rearange(corners, true);
    one.begin()->SetPosition(one.begin()->GetPosition() + Point(3, 4));
    const ArrayRating::Rating shift = ArrayRating::InterpolateDotCentres(single, one, corners, 4);
    ASSERT_TRUE(shift);
    EXPECT_FALSE(shift->IsLinear()) << "one pair, minimum 4: the mean shift";
    EXPECT_EQ(shift->Apply(corners[0]), corners[0] + Point(3, 4));
}

// ------------------------------------------------------------ sanitizers

TEST(ArrayFeatures, TreeReplacedByADeepCloneThenProbesSelected)
{
    // A grid's tree replaced by assigning a deep clone (as an alignment
    // does), the clone let go, the grid initialised: the features are
    // rebuilt over the new dots, and walking them and selecting probes
    // touches only live dots. Run under the address sanitizer.
    Warnings warnings;
    auto grid = OneLevel<GridData>(NumberedFields(2, 2, {1, 2, 1, 2}), [](short, short) {
        auto info = Spotting(3, 3);
        info->InitRepeatPattern(true);
        // Nine spots over four numbers: number 1 occurs three times, the others twice. Over a pair
        // of replicate blocks that is 6 + 3 * 4 = 18 dots, and 36 over both pairs.
        for (short i = 0; i < 9; ++i)
            info->SetRepeatPatternEntry(short(i / 3), short(i % 3), PatternEntry(0, 1 + i % 4, -1),
                                        true);
        return info;
    });
    // Holding the old list keeps its address from being reused, so the later comparison with the
    // new list is reliable. It also allows the check at the end that nothing else still holds it.
    const std::shared_ptr<ArrayFeatureList> old = grid->GetFeatureList();
    ASSERT_TRUE(old);
    // A copy of the position, as the dot itself goes away with the old tree.
    const LPoint before = SpottingAt(*grid, 0, 0).Dot(0, 0)->GetPosition();
    {
        auto clone = std::static_pointer_cast<GridArray>(grid->Clone(nullptr, nullptr, true));
        ASSERT_TRUE(clone);
        clone->InitGrid(15);
        clone->MoveBy(LPoint(3, 3));
        // Selects the assignment of the base class GridRefEntry, which hands the clone's tree to
        // the grid. The clone is released at the end of this block, so what follows also shows
        // that the tree does not depend on it.
        static_cast<GridRefEntry&>(*grid) = *clone;
    }
    // The features have to be rebuilt here, before the list is used, so that they refer to the
    // dots of the new tree.
    grid->InitGrid(15);
    ASSERT_TRUE(grid->GetFeatureList());
    EXPECT_NE(grid->GetFeatureList(), old);
    const ArrayFeatureList& list = *grid->GetFeatureList();
    EXPECT_EQ(list.GetCount(), 8) << "4 spot numbers in 2 replicate block groups";
    int32_t dots = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const ArrayFeature& f = *list.GetFeature(i);
        for (const GridDot* d : f.GetRepeatDots()) {
            EXPECT_EQ(d->GetFeature().get(), &f);
            // Follows the owner links from the dot over its spotting matrix to the field. This
            // reads both owners, so a link left pointing into a released tree would show up under
            // the sanitizer.
            EXPECT_EQ(d->GetOwner()->GetOwner()->GetType(), GridEntry::FIELD);
            ++dots;
        }
        if (f.IsProbe() && i % 2 == 0) list.GetFeature(i)->Select(true);
    }
    EXPECT_EQ(dots, 36);
    grid->InitLevel(3);
    int32_t selected = 0;
    // The same even indexes as in the selection above, where every feature is a probe. Their
    // repeat counts add up to the selected dots, which is what SelCount returns for level 3.
    for (int32_t i = 0; i < list.GetCount(); i += 2)
        selected += list.GetFeature(i)->GetRepeatCount();
    EXPECT_EQ(grid->SelCount(3), selected);
    EXPECT_EQ(SpottingAt(*grid, 0, 0).Dot(0, 0)->GetPosition(), before + LPoint(3, 3))
        << "the grid holds the clone's tree";
    for (int32_t i = 0; i < list.GetCount(); ++i)
        list.GetFeature(i)->Select(false);
    EXPECT_EQ(grid->CountDotsWithProperty(&GridEntry::IsSelected), 0);
    EXPECT_EQ(warnings.count, 0);
    // The old list's dots are gone with the old tree; the old features no
    // longer belong to any dot.
    EXPECT_EQ(old.use_count(), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
