// The quality commands on one array evaluation: every command as a row of a
// table (whether it changes anything, its undo text, the change bits,
// undo and redo alternating), the manual marks per channel, the
// normalisation they invalidate, the snapshots of marks of spots selected
// one by one in several fields (also under a later command's undo), and
// the single-spot commands after a snapshot restore.
#include "array/grid/grid_visitors.h"
#include "modules/array-measurement/array_quality_commands.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include <cstring>
#include <functional>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// Every spot's quality words, one channel after another, and the rating
// settings, as one text.
std::string Quality(const GridDocData& table)
{
    // The text holds four settings: the homogeneity diameter and deviation, the repetition
    // deviation and the saturation percentage. A change to some other setting, such as an apply
    // switch or a signal threshold, leaves the text as it was, so a table row that edits one of
    // those would need it written here first.
    const GridData& grid = table.GetArrayData();
    std::ostringstream s;
    const QualityParameter q = grid.GetQualityParameter();
    s << "dev " << q.GetDotDeviationParameter().GetDiameter() << ' '
      << q.GetDotDeviationParameter().GetRelativeError() << " rep "
      << q.GetRepetitionParameter().GetRelativeError() << " sat "
      << q.GetSaturationParameter().GetPercentage() << " words" << std::hex;
    // std::hex stays set on the stream but acts on integers alone, so the quality words come out
    // in hex: a word of just code 5 reads 5, the OK mark with code 1 reads 9. The const_cast hands
    // the grid to gridtest::Dots; the loop itself reads and writes nothing back.
    for (const GridDot* d : gridtest::Dots(const_cast<GridData&>(grid)))
        for (short c = 0; c < d->GetChannels(); ++c)
            s << ' ' << d->GetValues(c).GetQuality();
    return s.str();
}

class QualityCommands : public ArrayTableTest
{
protected:
    // Set in the constructor, so the flag stands before a test body asks SpotData() for an
    // evaluation. The table of cases below casts the evaluation's table to RecordingTable and
    // compares the changes it noted.
    QualityCommands() { recordChanges = true; }

    static void Code(XData* data, size_t spot, short channel, uint16_t bits)
    {
        // Mask 0xF covers the four bits of the manual marks: the low three hold the bad code 0 to
        // 7, the bit of value 8 the OK mark, so 8 | 1 is an OK mark over code 1. Bits above, such
        // as those of the ratings, keep their state. The write goes past the commands and leaves
        // no undo step, which the counts of past steps in the cases rely on.
        Spots(data)[spot]->GetValues(channel).SetQualityFlagsInMask(0xF, bits);
    }
};

struct Case
{
    const char* name;
    // Runs before the first text of the state is taken, so whatever it selects or marks belongs to
    // the state that undo has to bring back.
    std::function<void(XData*)> prepare;
    // Returns a command made with new; the loop takes it into a unique_ptr. It runs after prepare,
    // so a spot looked up inside it is looked up in the prepared grid.
    std::function<XCommand*(XData&, GridDocData&)> make;
    bool changes;
    const char* text;
    // The change bits the table was told of during Do(), as hex with a space after the number.
    // Empty means that Do() told the table nothing: either nothing changed, or it is a single-spot
    // command, which leaves the telling to its caller.
    const char* doBits;
    // Compared for the first undo alone. The redo and the second undo are checked by the state
    // they leave, not by their bits.
    const char* undoBits;
    // What GetChangeFlags() of a single-spot command has to return after Do(), for its caller to
    // pass on to the table. The default 0 suits the single-spot rows that change nothing; for
    // other commands the field is not read.
    uint32_t issued = 0;
};

TEST_F(QualityCommands, EachCommandChangesUndoesAndRedoes)
{
    const auto none = [](XData*) {};
    // Looks the spot up by its index when the row's command is made, since the rows are built
    // before there is an evaluation to point into.
    const auto dot = [](XData* data, size_t i) {
        return gridtest::Dots(Table(data).GetArrayData())[i];
    };
    // In the commands' arguments -1 stands for all channels. The commands on a selection end with
    // a switch, true to set and false to clear; the single-spot bad command has none, so code 0 is
    // its way to clear, with an undo text of its own.
    const std::vector<Case> cases = {
        {"bad of selection",
         [](XData* data) {
             Select(data, {0, 7, 12});
         },
         [](XData& d, GridDocData& t) { return new SetBadQualityCommand(d, &t, -1, 5, true); },
         true, "Set bad attribiute", "10680 ", "1410 "},
        {"bad of no selection", none,
         [](XData& d, GridDocData& t) { return new SetBadQualityCommand(d, &t, -1, 5, true); },
         false, "", "", ""},
        {"bad already",
         [](XData* data) {
             Select(data, {3});
             // Spot 3 has code 5 in channel 0 already and the command sets 5 there again: nothing
             // differs, so Do() returns false and no undo step may appear.
             Code(data, 3, 0, 5);
         },
         [](XData& d, GridDocData& t) { return new SetBadQualityCommand(d, &t, 0, 5, true); },
         false, "", "", ""},
        {"clear bad",
         [](XData* data) {
             Select(data, {3, 4});
             // Two spots are selected but just spot 3 has a code. One spot that changes is enough
             // for the whole command to count as a change; the next row, with spot 3 selected and
             // no code on it, is the counterpart.
             Code(data, 3, 0, 2);
         },
         [](XData& d, GridDocData& t) { return new SetBadQualityCommand(d, &t, -1, 0, false); },
         true, "Clear bad attribute", "10680 ", "1410 "},
        {"clear bad of good", [](XData* data) { Select(data, {3}); },
         [](XData& d, GridDocData& t) { return new SetBadQualityCommand(d, &t, -1, 0, false); },
         false, "", "", ""},
        {"ok of selection",
         [](XData* data) {
             // No code is set on these spots beforehand, yet the row expects a change: the OK mark
             // by selection also goes to spots without a rating, unlike the single-spot OK command
             // further down.
             Select(data, {5, 6});
         },
         [](XData& d, GridDocData& t) { return new SetOkQualityCommand(d, &t, -1, true); }, true,
         "Set OK attribiute", "10680 ", "1410 "},
        {"clear ok",
         [](XData* data) {
             Select(data, {5});
             Code(data, 5, 0, 8);
         },
         [](XData& d, GridDocData& t) { return new SetOkQualityCommand(d, &t, -1, false); }, true,
         "Clear OK attribute", "10680 ", "1410 "},
        {"bad dot", none,
         [dot](XData& d, GridDocData& t) { return new SetBadDotCommand(d, &t, dot(&d, 9), -1, 5); },
         true, "Set bad attibute", "", "10610 ", 0x10610},
        {"bad dot code 0", [](XData* data) { Code(data, 9, 0, 5); },
         [dot](XData& d, GridDocData& t) { return new SetBadDotCommand(d, &t, dot(&d, 9), -1, 0); },
         true, "Clear bad attibute", "", "10610 ", 0x10610},
        {"bad dot same code", [](XData* data) { Code(data, 9, 0, 5); },
         [dot](XData& d, GridDocData& t) { return new SetBadDotCommand(d, &t, dot(&d, 9), -1, 5); },
         false, "", "", ""},
        {"bad dot channel it lacks", none,
         [dot](XData& d, GridDocData& t) { return new SetBadDotCommand(d, &t, dot(&d, 9), 3, 5); },
         false, "", "", ""},
        {"ok dot without rating", none,
         [dot](XData& d, GridDocData& t) {
             // Spot 11 has neither a code nor a rating here, so there is nothing for an OK mark to
             // overrule and Do() returns false. The next row puts code 3 on the same spot, and the
             // mark is then taken.
             return new SetOkDotCommand(d, &t, dot(&d, 11), -1, true);
         },
         false, "", "", ""},
        {"ok dot rated", [](XData* data) { Code(data, 11, 0, 3); },
         [dot](XData& d, GridDocData& t) {
             return new SetOkDotCommand(d, &t, dot(&d, 11), 0, true);
         },
         true, "Set OK attribute", "", "10610 ", 0x10610},
        {"ok dot clear", [](XData* data) { Code(data, 11, 0, 8 | 1); },
         [dot](XData& d, GridDocData& t) {
             // The spot starts with 8 | 1, the OK mark over code 1, so taking the mark away is a
             // change. Without the mark, as in the next row, the same command does nothing.
             return new SetOkDotCommand(d, &t, dot(&d, 11), -1, false);
         },
         true, "Clear OK attribute", "", "10610 ", 0x10610},
        {"ok dot clear unmarked", none,
         [dot](XData& d, GridDocData& t) {
             return new SetOkDotCommand(d, &t, dot(&d, 11), -1, false);
         },
         false, "", "", ""},
        {"repetition", none,
         [](XData& d, GridDocData& t) {
             // auto makes a copy, so the edit below stays outside the grid until the command's
             // Do() stores it. Editing the grid's own parameter here would leave the command
             // nothing to change.
             auto p = t.GetArrayData().GetQualityParameter().GetRepetitionParameter();
             p.SetRelativeError(0.5);
             return new ChangeRepetitionQualityParameterCommand(d, &t, p);
         },
         true, "Change repetition rating", "10680 ", "10680 "},
        {"homogeneity", none,
         [](XData& d, GridDocData& t) {
             auto p = t.GetArrayData().GetQualityParameter().GetDotDeviationParameter();
             p.SetRelativeError(0.4);
             return new ChangeDotDeviationQualityParameterCommand(d, &t, p);
         },
         true, "Change homogeneity rating", "10680 ", "10680 "},
        {"saturation", none,
         [](XData& d, GridDocData& t) {
             auto p = t.GetArrayData().GetQualityParameter().GetSaturationParameter();
             p.SetPercentage(0.1);
             return new ChangeSaturationQualityParameterCommand(d, &t, p);
         },
         true, "Change saturation rating", "10680 ", "10680 "},
        {"saturation unedited", none,
         [](XData& d, GridDocData& t) {
             // Hands the stored settings back unedited, which must neither return true nor leave
             // an undo step.
             return new ChangeSaturationQualityParameterCommand(
                 d, &t, t.GetArrayData().GetQualityParameter().GetSaturationParameter());
         },
         false, "", "", ""},
        {"deviation diameter",
         [](XData* data) { (void)ArrayCalculateAllCommand(*data, &Table(data), false).Do(); },
         [](XData& d, GridDocData& t) {
             // This row calculates the array first, so there are measured deviations for the new
             // diameter to discard. Its undo bits are 1410 like those of the marks by selection,
             // where the plain settings rows have 10680 both ways.
             auto p = t.GetArrayData().GetQualityParameter().GetDotDeviationParameter();
             p.SetDiameter(0.6);
             return new SetDotDeviationDiameterCommand(d, &t, p);
         },
         true, "Change homogeneity rating", "10680 ", "1410 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XData* data = SpotData();
        // Casting to a reference means that a table of another type throws std::bad_cast at once,
        // rather than leaving a null pointer for the checks below.
        auto& table = *dynamic_cast<RecordingTable*>(GetGridDocData(data));
        c.prepare(data);
        const std::string before = Quality(table);
        std::unique_ptr<XCommand> command(c.make(*data, table));
        // Cleared after prepare and make have run, so the bits compared next come from Do() alone.
        // The calculation in the last row's prepare would otherwise be counted in.
        table.changes.clear();
        EXPECT_EQ(command->Do(), c.changes);
        EXPECT_EQ(Hex(table.changes), c.doBits);
        // Tells the two single-spot commands from the rest by their type, as the table holds them
        // by the base class. For them the bits are asked of the command, since Do() did not pass
        // them to the table.
        if (auto* bad = dynamic_cast<SetBadDotCommand*>(command.get())) {
            EXPECT_EQ(bad->GetChangeFlags(), c.issued);
        }
        if (auto* ok = dynamic_cast<SetOkDotCommand*>(command.get())) {
            EXPECT_EQ(ok->GetChangeFlags(), c.issued);
        }
        const std::string after = Quality(table);
        UndoBuffer& undo = data->GetUndoBuffer();
        if (!c.changes) {
            // No past step at all: this also holds prepare to leaving none behind, so a row that
            // prepares with an undoable command would fail here.
            EXPECT_EQ(undo.PastSize(), 0u);
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_NE(after, before);
        ASSERT_EQ(undo.PastSize(), 1u);
        EXPECT_EQ(undo.GetUndoGUIName().StdString(), c.text);
        table.changes.clear();
        // Undo, redo and undo again: the second undo shows that the step still has the old state
        // to give back after it was redone.
        undo.Undo();
        EXPECT_EQ(Hex(table.changes), c.undoBits);
        EXPECT_EQ(Quality(table), before);
        undo.Redo();
        EXPECT_EQ(Quality(table), after);
        undo.Undo();
        EXPECT_EQ(Quality(table), before);
    }
}

TEST_F(QualityCommands, SingleSpotMarksWorkPerChannel)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    table.GetArrayData().SetChannels(2);
    // InitGrid() follows SetChannels() so that the spots get values for two channels, which the
    // assertion below checks before channel 1 is used. The spot is looked up after both.
    table.GetArrayData().InitGrid(15);
    GridDot* spot = Spots(data)[6];
    ASSERT_EQ(spot->GetChannels(), 2);
    // Channel 1 is the second one, counted from 0. Code 3 must land there while channel 0 stays at
    // 0.
    SetBadDotCommand one(*data, &table, spot, 1, 3);
    ASSERT_TRUE(one.Do());
    EXPECT_EQ(spot->GetValues(0).GetBadQualityValue(), 0);
    EXPECT_EQ(spot->GetValues(1).GetBadQualityValue(), 3);
    // The OK mark on all channels goes only where a rating or code is.
    SetOkDotCommand ok(*data, &table, spot, -1, true);
    ASSERT_TRUE(ok.Do());
    EXPECT_FALSE(spot->GetValues(0).HasManualOkQuality());
    EXPECT_TRUE(spot->GetValues(1).HasManualOkQuality());
    // The marks' undo copies the marks' bits only: a value measured since
    // stays.
    spot->GetValues(1).SetIntegral(1234);
    // The first undo takes back the OK mark, the second the bad code 3, which leaves the quality
    // word of channel 1 at 0.
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(spot->GetValues(1).GetQuality(), 0);
    EXPECT_EQ(spot->GetValues(1).GetIntegral(), 1234);
    // One redo brings back the first of the two commands: code 3 is there again, the OK mark is
    // not.
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(spot->GetValues(1).GetBadQualityValue(), 3);
    EXPECT_FALSE(spot->GetValues(1).HasManualOkQuality());
}

TEST_F(QualityCommands, AManualMarkOfOneSpotRatesNoSpotAgain)
{
    // The rating reads values and settings, no manual mark: a bad or OK
    // mark of one spot (done, undone, redone) leaves every spot's rating
    // as it stands, here a saturation mark that a new rating would take
    // away; any other change of the rating's inputs rates again.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    table.GetArrayData().InitGrid(15);
    // Lets the rating run once before the stale mark is planted, so a mark that disappears later
    // was taken away by a further rating and not by this first one.
    table.UpdateChanges(GridDocData::CHG_PARAMETER);
    GridDot* stale = Spots(data)[3];
    stale->GetValues(0).SetQualityFlagsInMask(GridDotValues::QUALITY_SATURATION,
                                              GridDotValues::QUALITY_SATURATION);
    // Reads through std::as_const, which picks the const GetValues(), so looking at the mark goes
    // no other way than reading. It is a lambda because the same question is asked after four
    // different steps.
    auto staleMark = [&] {
        return std::as_const(*stale).GetValues(0).HasAllQualityFlagsInMask(
            GridDotValues::QUALITY_SATURATION, GridDotValues::QUALITY_SATURATION);
    };
    SetBadDotCommand bad(*data, &table, Spots(data)[9], -1, 5);
    ASSERT_TRUE(bad.Do());
    // The test does the caller's part here: Do() of a single-spot command tells the table nothing,
    // so its flags are passed on by hand. Without this line the check below would hold whatever
    // the flags are.
    table.UpdateChanges(bad.GetChangeFlags());
    EXPECT_TRUE(staleMark()) << "the bad mark rated again";
    UndoBuffer& undo = data->GetUndoBuffer();
    undo.Undo();
    // One check serves for both steps: a mark lost in the undo would still be missing after the
    // redo, as the command holds no saturation mark to bring back.
    undo.Redo();
    EXPECT_TRUE(staleMark()) << "its undo or redo rated again";
    // Gives spot 11 a code, because an OK mark on a spot without a code or rating would be refused
    // and Do() would return false.
    Code(data, 11, 0, 3);
    SetOkDotCommand ok(*data, &table, Spots(data)[11], -1, true);
    ASSERT_TRUE(ok.Do());
    table.UpdateChanges(ok.GetChangeFlags());
    EXPECT_TRUE(staleMark()) << "the OK mark rated again";
    // The counterpart: with the bits of a settings change the planted mark does disappear. This
    // proves that the checks above could have failed.
    table.UpdateChanges(GridDocData::CHG_PARAMETER);
    EXPECT_FALSE(staleMark()) << "a change of settings rates every spot";
}

TEST_F(QualityCommands, AMarkClearsTheNormalisedValuesWhenTheNormalisationExcludesBadSpots)
{
    struct Row
    {
        short method;
        bool excludeBad;
        // Whether one new bad mark is expected to take away the normalised values of the whole
        // grid. Method 0 keeps them even with the exclusion set; methods 1 to 3 follow the switch.
        bool cleared;
    };
    for (const Row& r :
         {Row{0, true, false}, Row{1, true, true}, Row{1, false, false}, Row{2, true, true},
          Row{2, false, false}, Row{3, true, true}, Row{3, false, false}}) {
        SCOPED_TRACE(std::to_string(r.method) + (r.excludeBad ? " exclude" : " keep"));
        NormalisationParameter p;
        p.SetMethod(r.method);
        // The exclusion switch exists three times, in the reference, data range and third
        // parameter sets. All three get the row's value, so the outcome depends on the method
        // alone and not on which set it happens to read.
        auto ref = p.GetReferenceDotsParameter();
        ref.SetExcludeBad(r.excludeBad);
        p.SetReferenceDotsParameter(ref);
        auto range = p.GetDataRangeParameter();
        range.SetExcludeBad(r.excludeBad);
        p.SetDataRangeParameter(range);
        auto viva = p.GetVivaZedParameter();
        viva.SetExcludeBad(r.excludeBad);
        p.SetVivaZedParameter(viva);
        EXPECT_EQ(NormalisationExcludesBad(p), r.cleared);
        if (r.method == 3) continue; // not calculated here
        XData* data = SpotData();
        GridDocData& table = Table(data);
        table.GetArrayData().SetNormalisationParameter(p);
        for (size_t i : {0, 5, 17})
            Spots(data)[i]->SetRef(true);
        ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
        // All 24 spots have a normalised value before the mark, also under method 0, so a count of
        // 0 afterwards can come from the mark alone.
        ASSERT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::HasNormalized), 24);
        // Spot 2 is none of the reference spots 0, 5 and 17. A mark on it still clears all 24
        // values where bad spots are left out, since the decision goes by the settings and not by
        // the marked spot's part in them.
        Select(data, {2});
        ASSERT_TRUE(SetBadQualityCommand(*data, &table, -1, 1, true).Do());
        EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::HasNormalized),
                  r.cleared ? 0 : 24);
    }
}

// Every stored word of every spot, values as their bit patterns, and the
// spot's own marks, as one text.
std::string Stored(const GridDocData& table)
{
    std::ostringstream s;
    s << std::hex;
    // Copies the bits of the double into an integer of the same size, so the comparison is exact:
    // no digits are lost to printing, and 0 and -0 give different texts.
    const auto bits = [&s](double v) {
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        s << ' ' << u;
    };
    for (const GridDot* d : gridtest::Dots(const_cast<GridData&>(table.GetArrayData()))) {
        // The selection bit is masked out: whether a spot is selected is not among the things
        // these tests ask undo to restore.
        s << "\n"
          << (d->GetFlags() & ~GridEntry::SELECTED) << ' ' << d->GetOverride() << ' '
          << d->GetManualAnalysis();
        for (short c = 0; c < d->GetChannels(); ++c) {
            const GridDotValues& v = d->GetValues(c);
            // Lists the measured values by hand. A value that is missing from this list, and from
            // the flags and sizes below, could come back wrong without a test noticing.
            for (double x : {v.GetIntegral(), v.GetBackground(), v.GetMedian(), v.GetFGDeviation(),
                             v.GetBGDeviation(), v.GetReference(), v.GetNormalized(),
                             v.GetBkgNormalized(), v.GetDeviation()})
                bits(x);
            s << ' ' << v.GetFlags() << ' ' << v.GetDiameter() << ' ' << v.GetArea() << ' '
              << v.GetSaturated() << ' ' << v.GetQuality();
        }
    }
    return s.str();
}

TEST_F(QualityCommands, MarksOnACalculatedArrayAreUndoneAndRedoneWordForWord)
{
    // The marks keep the states of the spots they change rather than a copy
    // of the grid: every value and mark comes back exactly, also where the
    // normalisation leaves bad spots out and a mark clears every spot's
    // normalised value.
    struct Row
    {
        const char* name;
        bool excludeBad;
        std::function<XCommand*(XData&, GridDocData&)> make;
    };
    const std::vector<Row> rows = {
        {"bad", false,
         [](XData& d, GridDocData& t) { return new SetBadQualityCommand(d, &t, -1, 3, true); }},
        {"bad, bad ones left out", true,
         [](XData& d, GridDocData& t) { return new SetBadQualityCommand(d, &t, -1, 3, true); }},
        {"ok, bad ones left out", true,
         [](XData& d, GridDocData& t) { return new SetOkQualityCommand(d, &t, -1, true); }},
        {"deviation diameter", false,
         [](XData& d, GridDocData& t) {
             auto p = t.GetArrayData().GetQualityParameter().GetDotDeviationParameter();
             p.SetDiameter(0.7);
             return new SetDotDeviationDiameterCommand(d, &t, p);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        XData* data = SpotData();
        GridDocData& table = Table(data);
        NormalisationParameter p;
        p.SetMethod(1);
        auto ref = p.GetReferenceDotsParameter();
        ref.SetExcludeBad(r.excludeBad);
        p.SetReferenceDotsParameter(ref);
        table.GetArrayData().SetNormalisationParameter(p);
        for (size_t i : {0, 5, 17})
            Spots(data)[i]->SetRef(true);
        ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
        // Set after the calculation and before the first text is taken. The command in the first
        // two rows overwrites this code 2 with 3, so undo has to return spot 4 to 2, not to 0 as
        // spots 2 and 11.
        Code(data, 4, 0, 2);
        Select(data, {2, 4, 11});
        const std::string before = Stored(table);
        std::unique_ptr<XCommand> command(r.make(*data, table));
        ASSERT_TRUE(command->Do());
        const std::string after = Stored(table);
        ASSERT_NE(after, before);
        if (r.excludeBad) {
            EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::HasNormalized), 0);
        }
        UndoBuffer& undo = data->GetUndoBuffer();
        // The second round checks that the step still holds the right states after a full undo and
        // redo, not just the first time.
        for (int round = 0; round < 2; ++round) {
            undo.Undo();
            EXPECT_EQ(Stored(table), before);
            undo.Redo();
            EXPECT_EQ(Stored(table), after);
        }
    }
}

TEST_F(QualityCommands, KeptSpotStatesSwapBackAlsoAcrossAChannelCountChange)
{
    // The states of the picked spots change places with the spots' own,
    // records in place while the channel count is the same and whole
    // blocks where it changed; twice gives the present states back.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    GridData& grid = table.GetArrayData();
    // One spot for each way of swapping: spot 1 will have another channel count than its kept
    // state, spot 3 the same one.
    Select(data, {1, 3});
    const std::vector<GridDot*> spots = Spots(data);
    const double integral = spots[1]->GetValues(0).GetIntegral();
    ArrayDotStates states;
    states.Take(grid, [](const GridDot& d) { return d.IsSelected(); });
    ASSERT_EQ(states.GetCount(), 2u);

    grid.SetChannels(2);
    InitChannelCountVisitor channels(1);
    grid.Accept(channels);
    // Brings spot 3 back to one channel, the count it had when its state was taken, so that its
    // records can be swapped in place. Spot 1 keeps the changed count.
    spots[3]->ResizeValues(1);
    // Gives all spots values and a reference mark that the kept states lack. After the swap, spots
    // 1 and 3 must have lost them, and spot 2, which was not picked, must still show them.
    for (GridDot* d : spots) {
        d->GetValues(0).SetIntegral(1.5);
        d->SetRef(true);
    }
    const std::string present = Stored(table);
    ASSERT_TRUE(states.Swap(grid));
    EXPECT_EQ(spots[1]->GetChannels(), 1) << "the kept block";
    EXPECT_EQ(spots[1]->GetValues(0).GetIntegral(), integral);
    EXPECT_FALSE(spots[1]->IsRef());
    EXPECT_EQ(spots[3]->GetChannels(), 1) << "in place";
    EXPECT_NE(spots[3]->GetValues(0).GetIntegral(), 1.5);
    EXPECT_EQ(spots[2]->GetValues(0).GetIntegral(), 1.5) << "not picked";
    EXPECT_TRUE(spots[2]->IsRef());
    // Swap() left the former present states in the container, so a second call puts them back.
    // This is what lets one container serve for undo and redo alike.
    ASSERT_TRUE(states.Swap(grid));
    EXPECT_EQ(Stored(table), present);

    // The states of a grid of other spots change nothing.
    auto other = gridtest::OneLevel(gridtest::Fields(1, 1),
                                    [](short, short) { return gridtest::Spotting(1, 2); });
    // Take() without a condition picks up all spots, here the 1 x 2 of the single field. None of
    // them is in the evaluation's grid, so Swap() returns false and writes nothing.
    ArrayDotStates all;
    all.Take(*other);
    EXPECT_EQ(all.GetCount(), 2u);
    EXPECT_FALSE(all.Swap(grid));
    EXPECT_EQ(Stored(table), present);
}

TEST_F(QualityCommands, MarksOfSpotsSelectedOneByOneInSeveralFieldsAreUndone)
{
    // Spots selected at the spot level, one by one, in both fields: their
    // fields are not selected, and the snapshot must still hold them.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    const std::string clean = Quality(table);
    GridData& grid = table.GetArrayData();
    std::vector<GridDot*> dots = Spots(data);
    ASSERT_TRUE(
        grid.SelectAt(3, dots[1]->GetPosition(), GridEntry::Size(1, 1), GridEntry::MODE_ADD));
    // Marks the spots directly, one by one, where the first was added through the grid's own
    // selection at level 3, the level of the spots. No field becomes selected by this.
    dots[14]->Select(true);
    dots[22]->Select(true);
    // The command is a temporary that is gone at the end of this line, so the undo step used below
    // has to hold the spots' states by itself.
    ASSERT_TRUE(SetBadQualityCommand(*data, &table, -1, 4, true).Do());
    const std::string marked = Quality(table);
    ASSERT_NE(marked, clean);
    UndoBuffer& undo = data->GetUndoBuffer();
    undo.Undo();
    EXPECT_EQ(Quality(table), clean);
    undo.Redo();
    EXPECT_EQ(Quality(table), marked);
    undo.Undo();

    // An earlier command's snapshot does not take a later one's marks back
    // in: reference marks in the first field, then bad marks in the second
    // field, both undone, leave both fields as they were.
    grid.UnselectAll();
    dots = Spots(data);
    dots[0]->Select(true);
    ASSERT_TRUE(SetRefAttributeCommand(*data, &table, true).Do());
    grid.UnselectAll();
    dots = Spots(data);
    dots[20]->Select(true);
    ASSERT_TRUE(SetBadQualityCommand(*data, &table, -1, 6, true).Do());
    // Undone in reverse: first code 6 of spot 20, then the reference mark of spot 0. If the older
    // step held the second field's state too, the two could disturb each other.
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(Quality(table), clean);
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::IsRef), 0);
}

TEST_F(QualityCommands, ASingleSpotMarkFindsItsSpotAfterASnapshotRestore)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    ASSERT_TRUE(SetBadDotCommand(*data, &table, Spots(data)[8], -1, 2).Do());
    Select(data, {8, 9});
    ASSERT_TRUE(SetOkQualityCommand(*data, &table, -1, true).Do());
    UndoBuffer& undo = data->GetUndoBuffer();
    // Takes back the OK marks of spots 8 and 9. Code 2 on spot 8 was there before that command, so
    // it must come through the restore.
    undo.Undo();
    EXPECT_FALSE(Spots(data)[8]->GetValues(0).HasManualOkQuality());
    EXPECT_EQ(Spots(data)[8]->GetValues(0).GetBadQualityValue(), 2);
    // Now the single-spot command has to find spot 8 in a grid whose states were just restored.
    // The spots are looked up anew for each check, so the checks do not lean on pointers from
    // before the restore.
    undo.Undo();
    EXPECT_EQ(Spots(data)[8]->GetValues(0).GetBadQualityValue(), 0);
    undo.Redo();
    EXPECT_EQ(Spots(data)[8]->GetValues(0).GetBadQualityValue(), 2);
}

TEST_F(QualityCommands, TheDeviationDiameterOfAGridWithoutSpotsChangesNothing)
{
    // An even image of value 100 with no grid put on it, so there is no spot whose deviation could
    // be discarded.
    XData* data = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    GridDocData& table = Table(data);
    auto p = table.GetArrayData().GetQualityParameter().GetDotDeviationParameter();
    p.SetDiameter(0.5);
    // Do() returns false although a diameter was passed in: without spots the command counts as no
    // change, and no undo step is left.
    EXPECT_FALSE(SetDotDeviationDiameterCommand(*data, &table, p).Do());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);
}

} // namespace VEXA_UNITY_ID
} // namespace
