// The region command frame and the background, group and standard
// commands: what each changes and stamps, its audit-trail texts word for
// word, a cancelled reason that changes nothing, the update masks, and the
// regions' state through an evaluation file.
#include "modules/2d-densitometry/region_group_commands.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/tests/region_command_fixture.h"
#include "overlay/tests/overlay_test_util.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace regioncmdtest;

using Texts = std::vector<std::string>;

// --- background regions -----------------------------------------------------

TEST_F(RegionCommandTest, BackgroundRegionsWithoutTrailChangeOnlyPlainSelectedRegions)
{
    // Three regions that differ in one condition each: a qualifies, s is selected but a standard,
    // b is plain but not selected.
    auto a = Add(1, 0, 100, 10, true);
    auto s = Add(2, 0, 100, 10, true);
    s->SetStd(4);
    auto b = Add(3, 0, 100, 10, false);
    SetBackgroundRegionsCommand set(eval.data, &table, true);
    EXPECT_TRUE(set.Do());
    EXPECT_TRUE(a->IsBkg());
    EXPECT_TRUE(a->HasTimeStamp()) << "the changed region is stamped";
    EXPECT_FALSE(s->IsBkg()) << "a standard is no plain region";
    EXPECT_FALSE(s->HasTimeStamp());
    EXPECT_FALSE(b->IsBkg()) << "not selected";
    // One update covers the whole command. The mask holds 0x10, so the table's recalibration runs
    // here with no calibration bound.
    EXPECT_EQ(table.masks, (std::vector<uint32_t>{0x10052}));
    EXPECT_EQ(Trails(), 0u) << "no trail without GxP";
    EXPECT_EQ(eval.data.GetUndoBuffer().PastSize(), 0u) << "one-shot";

    // Already background: nothing to change again.
    EXPECT_FALSE(SetBackgroundRegionsCommand(eval.data, &table, true).Do());
    // A command that finds nothing to do asks for no update, so the count stays at the one from
    // the first Do().
    EXPECT_EQ(table.masks.size(), 1u);
    EXPECT_TRUE(SetBackgroundRegionsCommand(eval.data, &table, false).Do());
    EXPECT_FALSE(a->IsBkg());
}

TEST_F(TrailedRegionCommandTest, BackgroundTrailTextsAndCancelledReason)
{
    auto a = Add(1, 0, 100, 10, true);
    a->SetName(SV::String("Spot"), SV::String());
    Add(2, 0, 100, 10, false);
    // The description is taken before the command, because the trail text describes the region as
    // it was before the change.
    const std::string d = a->GetDescription().StdString();

    Refuse(true);
    EXPECT_FALSE(SetBackgroundRegionsCommand(eval.data, &table, true).Do());
    EXPECT_FALSE(a->IsBkg()) << "a cancelled reason changes nothing";
    EXPECT_FALSE(a->HasTimeStamp());
    EXPECT_TRUE(table.masks.empty());
    // The refused record is still there to read: the texts are handed over before the reason is
    // asked for, and the regions are changed only after it is given.
    EXPECT_EQ(Lines(), (Texts{"Set region '" + d + "' as background region"}));
    EXPECT_EQ(eval.Part()->trailTags.back(), 307);

    Refuse(false);
    EXPECT_TRUE(SetBackgroundRegionsCommand(eval.data, &table, true).Do());
    EXPECT_TRUE(a->IsBkg());
    // Read again now that the region is background, since the removal text is made from the
    // description at that moment.
    const std::string asBkg = a->GetDescription().StdString();
    EXPECT_TRUE(SetBackgroundRegionsCommand(eval.data, &table, false).Do());
    EXPECT_EQ(Lines(), (Texts{"Remove region '" + asBkg + "' from background regions"}));

    // Nothing qualifies: nothing recorded, false.
    const size_t before = Trails();
    // With a deselected and region 2 never selected, the command has no candidates and stops
    // before the trail step.
    a->Select(false);
    EXPECT_FALSE(SetBackgroundRegionsCommand(eval.data, &table, true).Do());
    EXPECT_EQ(Trails(), before);
}

// --- groups -------------------------------------------------------------------

TEST_F(RegionCommandTest, GroupingChoosesTheOneGroupOrANewOne)
{
    auto a = Add(1, 0, 100, 10, true);
    auto b = Add(2, 0, 100, 10, true);
    auto c = Add(3, 3, 100, 10, false);
    // The groups are brought up to date first, so that the highest number, 3 from region c, is
    // known when the new group is chosen.
    table.list.UpdateGroups(true);
    // All in group 0: a new group of the highest number plus one.
    GroupRegionsCommand first(eval.data, &table);
    EXPECT_TRUE(first.Do());
    EXPECT_EQ(first.GetTargetGroup(), 4);
    EXPECT_EQ(a->GetGroupNumber(), 4);
    EXPECT_EQ(b->GetGroupNumber(), 4);
    EXPECT_EQ(table.masks.back(), 0x10010u);

    // Some in group 3, the other in group 0: all into 3.
    b->SetGroupNumber(0);
    a->Select(false);
    b->Select(true);
    c->Select(true);
    EXPECT_TRUE(GroupRegionsCommand(eval.data, &table).Do());
    EXPECT_EQ(b->GetGroupNumber(), 3);

    // Two different groups: nothing.
    a->Select(true);
    // The selection now spans group 4, where a stayed from the first step, and group 3 with b and
    // c. Two groups other than 0 leave no single target, so neither the regions nor the masks may
    // change.
    const size_t updates = table.masks.size();
    EXPECT_FALSE(GroupRegionsCommand(eval.data, &table).Do());
    EXPECT_EQ(a->GetGroupNumber(), 4);
    EXPECT_EQ(table.masks.size(), updates);
}

TEST_F(RegionCommandTest, GroupedStandardsStayOutOfGrouping)
{
    auto a = Add(1, 0, 100, 10, true);
    auto s = Add(2, 0, 100, 10, true);
    s->SetStd(2);
    // The grouping is a state of the table's groups, not of the selected regions. It decides below
    // whether s takes part in GroupRegionsCommand although it is selected.
    EXPECT_TRUE(GroupStdsCommand(eval.data, &table).Do());
    EXPECT_EQ(table.masks.back(), 0x10210u);
    EXPECT_FALSE(GroupStdsCommand(eval.data, &table).Do()) << "already grouped";
    EXPECT_TRUE(GroupRegionsCommand(eval.data, &table).Do());
    // No region had a group other than 0, so the new number is 0 + 1.
    EXPECT_EQ(a->GetGroupNumber(), 1);
    EXPECT_EQ(s->GetGroupNumber(), 0) << "the standard keeps its group";
    EXPECT_TRUE(UngroupStdsCommand(eval.data, &table).Do());
    // Differs from the grouping mask 0x10210 by the extra bit 0x800; both hold 0x10 and make the
    // table recalibrate.
    EXPECT_EQ(table.masks.back(), 0x10A10u);
    EXPECT_FALSE(UngroupStdsCommand(eval.data, &table).Do());
}

TEST_F(TrailedRegionCommandTest, UngroupingRecordsNoGroupedStandardButMovesIt)
{
    // As the command is made: while standards are grouped its trail step
    // leaves them out, its action moves them to group 0 too.
    auto a = Add(1, 2, 100, 10, true);
    auto s = Add(2, 2, 100, 10, true);
    s->SetStd(2);
    // The grouped state is set on the groups directly, not by GroupStdsCommand, which would have
    // left a trail record of its own.
    table.list.GetGroups().SetDefFlags(GRPFLAG_SUM | GRPFLAG_STDS_GROUPED);
    table.list.UpdateGroups(true);
    RegionGroup* g = table.list.GetGroups().GetGroup(int16_t(2));
    ASSERT_TRUE(g);
    // A total is marked on both sides, by the flag on the region and by the group's pointer to it.
    // The test sets both, so that ungrouping starts from a consistent total.
    a->AddFlags(REGFLAG_TOTAL_REGION);
    g->SetTotal(a.get());
    // Read after the flag is set and before the command, so it matches the state the trail text is
    // made from.
    const std::string d = a->GetDescription().StdString();
    EXPECT_TRUE(UngroupRegionsCommand(eval.data, &table).Do());
    // A single line although two regions move: s is missing from the trail, yet ends in group 0
    // below.
    EXPECT_EQ(Lines(), (Texts{"Region '" + d + "' moved to group 0"}));
    EXPECT_EQ(eval.Part()->trailTags.back(), 304);
    EXPECT_EQ(a->GetGroupNumber(), 0);
    EXPECT_EQ(s->GetGroupNumber(), 0);
    EXPECT_FALSE(a->HasSomeFlags(REGFLAG_TOTAL_REGION)) << "a total region loses its mark";

    // Only the grouped standard left in a group: nothing to record, stop.
    s->SetGroupNumber(2);
    // Region s is still selected from Add, so it is now the whole selection and the trail step has
    // nothing to list. The command stops there, and s stays in group 2 instead of being moved as
    // before.
    a->Select(false);
    EXPECT_FALSE(UngroupRegionsCommand(eval.data, &table).Do());
    EXPECT_EQ(s->GetGroupNumber(), 2);
}

TEST_F(RegionCommandTest, RenumberingFollowsTheNamesAndTheRegionsFollowTheirGroups)
{
    auto a = Add(1, 1);
    auto b = Add(2, 2);
    table.list.UpdateGroups(true);
    // The names run against the numbers, so both groups have to change: Alpha goes from 2 to 1 and
    // Zeta from 1 to 2. Region a, in Zeta, therefore ends in 2 and b in 1.
    table.list.GetGroups().GetGroup(int16_t(1))->SetName(SV::String("Zeta"));
    table.list.GetGroups().GetGroup(int16_t(2))->SetName(SV::String("Alpha"));
    EXPECT_TRUE(RenumberGroupsCommand(eval.data, &table).Do());
    EXPECT_EQ(a->GetGroupNumber(), 2);
    EXPECT_EQ(b->GetGroupNumber(), 1);
    EXPECT_EQ(table.list.GetGroups().GetGroup(int16_t(1))->GetName().StdString(), "Alpha");
    // The mask holds neither 0x10 nor 0x100, so the table does nothing on this update and the
    // numbers checked above are the command's own work.
    EXPECT_EQ(table.masks.back(), 0x10A00u);
}

TEST_F(RegionCommandTest, GroupNamesIgnoreLetterCaseAndGroupingByName)
{
    auto a = Add(1, 1);
    auto b = Add(2, 0);
    b->SetName(SV::String("Liver"), SV::String());
    table.list.UpdateGroups(true);
    table.list.GetGroups().GetGroup(int16_t(1))->SetName(SV::String("Kidney"));
    // The name differs from Kidney in letter case alone, which counts as unchanged; Heart is a
    // real change.
    EXPECT_FALSE(
        SetGroupNameCommand(eval.data, &table, a.get(), SV::String("KIDNEY"), nullptr).Do());
    EXPECT_TRUE(SetGroupNameCommand(eval.data, &table, a.get(), SV::String("Heart"), nullptr).Do());
    EXPECT_EQ(table.masks.back(), 0x10004u);
    // Showing this column adds 0x200 to the mask of a name change: 0x10004 becomes 0x10204.
    table.columns.insert(21);
    EXPECT_TRUE(SetGroupNameCommand(eval.data, &table, a.get(), SV::String("Lung"), nullptr).Do());
    EXPECT_EQ(table.masks.back(), 0x10204u);

    // A named region of group 0 without a group of its name: a new group
    // of the next number and that name. The unnamed region of group 1 goes
    // to group 0.
    a->SetName(SV::String(), SV::String());
    EXPECT_TRUE(GroupRegionsByNameCommand(eval.data, &table).Do());
    EXPECT_EQ(b->GetGroupNumber(), 2);
    EXPECT_EQ(table.list.GetGroupName(b.get()).StdString(), "Liver");
    EXPECT_EQ(a->GetGroupNumber(), 0);
    // Region b already sits in the group of its name and the unnamed a in group 0, so a second run
    // finds both in place.
    EXPECT_FALSE(GroupRegionsByNameCommand(eval.data, &table).Do()) << "nothing left to move";
}

// --- standards ---------------------------------------------------------------

TEST_F(RegionCommandTest, StandardValuesAppliedChangedAndKept)
{
    D2CaliDocData& cali = MakeCalibration();
    auto a = Add(1, 0, 100, 10);
    // The mouse mode: no window, the calibration's unit kept.
    EXPECT_TRUE(
        SetRegionStdCommand(eval.data, &table, &cali, a.get(), 2, SV::String("pg"), nullptr).Do());
    EXPECT_TRUE(a->IsStd());
    EXPECT_EQ(a->GetStd(), 2);
    EXPECT_EQ(cali.GetCalibration(0)->GetStdUnit().StdString(), "ng");
    EXPECT_EQ(table.masks.back(), 0x10012u);
    // The command itself sets the value. The count comes from the table, whose Update recalibrates
    // on the 0x10 in 0x10012.
    EXPECT_EQ(cali.GetStdRegionCount(), 1u) << "the update recalibrated with the new standard";
    // The same value: nothing.
    EXPECT_FALSE(
        SetRegionStdCommand(eval.data, &table, &cali, a.get(), 2, SV::String(), nullptr).Do());
    // No calibration: nothing.
    D2CaliDocData* none = nullptr;
    EXPECT_FALSE(
        SetRegionStdCommand(eval.data, &table, none, a.get(), 3, SV::String(), nullptr).Do());
    // The value from the first command is still there; without a calibration, 3 was not applied.
    EXPECT_EQ(a->GetStd(), 2);
}

TEST_F(TrailedRegionCommandTest, StandardTrailTexts)
{
    D2CaliDocData& cali = MakeCalibration();
    auto a = Add(1, 0, 100, 10);
    // Taken while the region is still plain, as the first text describes it before it becomes a
    // standard.
    const std::string d = a->GetDescription().StdString();
    EXPECT_TRUE(
        SetRegionStdCommand(eval.data, &table, &cali, a.get(), 2.5, SV::String(), nullptr).Do());
    EXPECT_EQ(Lines(),
              (Texts{"Region Calibration: standard value '2.5 ng' applied to region '" + d + "'"}));
    EXPECT_EQ(eval.Part()->trailTags.back(), 7);
    // Read again because the region is a standard now, and the text of the change is built from
    // that description.
    const std::string asStd = a->GetDescription().StdString();
    EXPECT_TRUE(
        SetRegionStdCommand(eval.data, &table, &cali, a.get(), 4, SV::String(), nullptr).Do());
    EXPECT_EQ(Lines(), (Texts{"Region Calibration: standard value for region '" + asStd +
                              "' changed to '4 ng'"}));
    // A first value is tagged 7 and a change of an existing one 8. The value is written without
    // trailing zeros, 4 as '4 ng' and 2.5 as '2.5 ng'.
    EXPECT_EQ(eval.Part()->trailTags.back(), 8);

    // A cancelled reason: nothing.
    Refuse(true);
    EXPECT_FALSE(
        SetRegionStdCommand(eval.data, &table, &cali, a.get(), 5, SV::String(), nullptr).Do());
    EXPECT_EQ(a->GetStd(), 4);
}

TEST_F(RegionCommandTest, DeletingSelectedStandardsAsksAndClears)
{
    D2CaliDocData& cali = MakeCalibration();
    auto a = Add(1, 0, 100, 10, true);
    auto b = Add(2, 0, 300, 10, false);
    a->SetStd(1);
    b->SetStd(3);
    // SetStd on a region bypasses the commands, so no update has run yet. This one recalibrates
    // and gives the calibration its two standards and their rows.
    table.Update(0x10);
    ASSERT_EQ(cali.GetStdRegionCount(), 2u);
    ASSERT_EQ(cali.GetRowCount(), 2);
    EXPECT_EQ(cali.GetRowSelCount(), 1) << "the rows follow the regions' selection";

    // The answer is read at the moment of the question, so the first run is cancelled and the
    // second, after the switch to RET_OK, goes through.
    answer = SV::RET_CANCEL;
    EXPECT_FALSE(DeleteSelectedStdsCommand(eval.data, &table, &cali, SV::String("Cal")).Do());
    EXPECT_EQ(asked, (Texts{"Ok to clear all selected standards?"}));
    EXPECT_TRUE(a->IsStd());
    answer = SV::RET_OK;
    EXPECT_TRUE(DeleteSelectedStdsCommand(eval.data, &table, &cali, SV::String("Cal")).Do());
    EXPECT_FALSE(a->IsStd());
    EXPECT_TRUE(b->IsStd());
    // The 0x10 in the mask recalibrates the table, which takes the count below from two standards
    // to one.
    EXPECT_EQ(table.masks.back(), 0x10050u);
    EXPECT_EQ(cali.GetCalibration(0)->GetStdCount(), 1) << "recalibrated without it";
}

TEST_F(TrailedRegionCommandTest, DeletedStandardTexts)
{
    D2CaliDocData& cali = MakeCalibration();
    auto a = Add(1, 0, 100, 10, true);
    auto b = Add(2, 0, 300, 10, false);
    a->SetStd(1.5);
    b->SetStd(3);
    // The standards were set directly on the regions, so the calibration has to be rebuilt before
    // the command can find them.
    table.Update(0x10);
    Refuse(true);
    EXPECT_FALSE(DeleteSelectedStdsCommand(eval.data, &table, &cali, SV::String("Cal")).Do());
    // The description can be read after the command because the refusal left the region as it was.
    // Here value and unit stand together, '1.5ng', unlike the '2.5 ng' of an applied standard.
    EXPECT_EQ(Lines(), (Texts{"Cal: standard value '1.5ng' removed from region '" +
                              a->GetDescription().StdString() + "'"}));
    // The question travels as a warning on the trail record, so the user confirms it together with
    // the reason.
    EXPECT_EQ(eval.Part()->trails.back().GetWarning().StdString(),
              "Ok to clear all selected standards?");
    EXPECT_TRUE(a->IsStd()) << "refused";
    EXPECT_TRUE(asked.empty()) << "the trail asks, not a query box";
}

// --- trail texts ------------------------------------------------------------

TEST_F(TrailedRegionCommandTest, TrailTextsWordForWord)
{
    // Each case on a fresh table: the command, its change kind, and the
    // texts it hands to the trail ("%1" stands for region 1's description
    // at the time of the trail step, "%2" for region 2's).
    struct Case
    {
        const char* what;
        std::function<bool(TestRegionTable&, filestest::Evaluation&)> run;
        // Compared with the tag of the trail record at the end of the loop.
        uint16_t kind;
        Texts texts;
    };
    // Adds one selected region for each group number given, numbered from 1: {0, 1, 2} makes
    // region 1 in group 0, region 2 in group 1 and region 3 in group 2. The groups are updated
    // last, so a case can name them straight away.
    auto regions = [](TestRegionTable& t, std::initializer_list<uint16_t> groups) {
        int16_t n = 0;
        for (uint16_t g : groups) {
            ++n;
            auto r = std::make_shared<Measured>(n, g, 100.0 * n, 10);
            EXPECT_TRUE(t.list.AppendRegion(r));
            t.list.AddRegion(r.get(), int16_t(g));
            r->Select(true);
        }
        t.list.UpdateGroups(true);
    };
    const std::vector<Case> cases = {
        {"group",
         [&](TestRegionTable& t, filestest::Evaluation& e) {
             // Both regions are in group 0 and there is no other group, so the target is 1 and
             // each region gets a line.
             regions(t, {0, 0});
             return GroupRegionsCommand(e.data, &t).Do();
         },
         304,
         {"Region '%1' moved to group 1", "Region '%2' moved to group 1"}},
        {"standards grouped",
         [&](TestRegionTable& t, filestest::Evaluation& e) {
             // The region is no standard: the command switches a state of the groups, and its text
             // names no region.
             regions(t, {0});
             return GroupStdsCommand(e.data, &t).Do();
         },
         304,
         {"Std regions are grouped"}},
        {"group name",
         [&](TestRegionTable& t, filestest::Evaluation& e) {
             // Group 3 has no name of its own, so the text calls it 'group 3'.
             regions(t, {3});
             return SetGroupNameCommand(e.data, &t, t.list.GetRegionAt(0), SV::String("Liver"),
                                        nullptr)
                 .Do();
         },
         303,
         {"Group name of 'group 3' changed to 'Liver'"}},
        {"renumber",
         [&](TestRegionTable& t, filestest::Evaluation& e) {
             // Group 2 is named "a" and sorts first, so its line comes first. The region in group
             // 0 adds no line, as that group keeps its number.
             regions(t, {0, 1, 2});
             t.list.GetGroups().GetGroup(int16_t(1))->SetName(SV::String("b"));
             t.list.GetGroups().GetGroup(int16_t(2))->SetName(SV::String("a"));
             return RenumberGroupsCommand(e.data, &t).Do();
         },
         304,
         {"Group number '2' changed to '1'", "Group number '1' changed to '2'"}},
        {"unit only",
         [&](TestRegionTable& t, filestest::Evaluation& e) {
             regions(t, {0});
             // Built by hand because MakeCalibration works on the fixture's evaluation and table,
             // while each case has its own.
             auto* c = new D2CaliDocData(nullptr, 41, &e.data, 1);
             e.data.AddDocData(c);
             StdParam p = c->GetCalibration(0)->GetStdParam();
             p.SetUnit(SV::String("ng"));
             c->GetCalibration(0)->SetStdParam(p);
             // The same value the command is given below, so the unit is the one thing that
             // differs. With a value already set and unchanged, the text speaks of the unit alone.
             t.list.GetRegionAt(0)->SetStd(2);
             auto* window = reinterpret_cast<SV::Window*>(c); // a dialog's, only passed on
             return SetRegionStdCommand(e.data, &t, c, t.list.GetRegionAt(0), 2, SV::String("pg"),
                                        window)
                 .Do();
         },
         8,
         {"Region Calibration  unit 'ng' changed to 'pg'"}},
        {"matrix grouped",
         [&](TestRegionTable& t, filestest::Evaluation& e) {
             regions(t, {0});
             OverlayMatrixParameter grid;
             grid.SetRows(1);
             grid.SetColumns(1);
             // Grouping adds the second text to the record. Without regard to it, the first text
             // names the grid size and lists the region's description on a line of its own.
             grid.SetGrouping(1);
             return CreateRegionMatrixCommand(e.data, &t, {t.list[0]}, grid).Do();
         },
         1001,
         {"1x1-matrix created from regions:\n%1", "\nRegions in matrix are grouped"}},
    };
    for (const Case& c : cases) {
        // The reason refused: the texts are recorded and nothing changes,
        // so the descriptions afterwards are those the texts were made of.
        filestest::Evaluation e2(5100, 0x7);
        TestRegionTable t2;
        std::vector<std::string> d;
        auto part = e2.Part();
        e2.Part()->refuse = true;
        EXPECT_FALSE(c.run(t2, e2)) << c.what;
        // Two descriptions are enough, as the texts refer to %1 and %2 at most; the third region
        // of the renumber case is not looked up.
        for (size_t i = 0; i < t2.list.size() && i < 2; ++i)
            if (const RegionOverlay* r = t2.list.GetRegionAt(i))
                d.push_back(r->GetDescription().StdString());
        // Ends the whole test, later cases included, because back() below needs at least one
        // record.
        ASSERT_FALSE(part->trails.empty()) << c.what;
        Texts expected;
        // Works on a copy, since the cases are const and their placeholders must stay intact.
        for (std::string text : c.texts) {
            for (size_t k = 0; k < d.size(); ++k) {
                const std::string key = "%" + std::to_string(k + 1);
                // Replaces the first occurrence of each key; index k = 0 belongs to "%1". A text
                // without the key is left as it is.
                if (const size_t at = text.find(key); at != std::string::npos)
                    text.replace(at, key.size(), d[k]);
            }
            expected.push_back(text);
        }
        Texts got;
        for (const TrailChange& ch : part->trails.back())
            got.push_back(ch.text.StdString());
        EXPECT_EQ(got, expected) << c.what;
        EXPECT_EQ(part->trails.back().GetTag(), c.kind) << c.what;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
