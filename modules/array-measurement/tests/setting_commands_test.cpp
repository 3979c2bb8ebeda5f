// The setting commands on one array evaluation: every command as a row of a
// table (whether it changes anything, its undo text, the change bits it
// applies, undo and redo alternating), the background change that brings
// values back exactly on a calculated array and clears them on a partly
// calculated one, the merging and identity rules of the alignment
// parameters, the ratio master with the elemental display's client, the
// single-spot commands after another command swapped the grid, and the
// settings saved with the evaluation.
#include "array/display/elemental_data.h"
#include "array/grid/grid_field.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/tests/array_fixture.h"

#include <functional>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

// The elemental display's part (72) as the analysis module keeps it: its
// payload is the display's ElementalData.
class ElementalPart : public XDocData
{
public:
    // The part has no owner besides the document it is built for. The ratio master test adds it
    // with AddDocData and keeps the raw pointer to look at the payload afterwards.
    explicit ElementalPart(XData* data) : XDocData(nullptr, XID_ARRAY_ELEMENTAL, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    // Hands out the address of the member itself, so a change made through this pointer shows up
    // at once in `elemental`, which is where the tests read it.
    void* GetData() override { return &elemental; }
    bool HasData() const override { return true; }
    ElementalData elemental;
};

// What the setting commands change, as one text: the settings and each
// spot's marks.
std::string State(const GridDocData& table)
{
    // Two states compare equal only as far as the printed fields go. A command row whose command
    // changes a setting that is not printed here would fail the "after differs from before" check,
    // so a new row needs either a printed field or an addition to this text.
    const GridData& grid = table.GetArrayData();
    std::ostringstream s;
    const BackgroundParameter bkg = grid.GetBackgroundParameter();
    s << "bkg " << bkg.GetMode() << ' ' << bkg.GetBkgByLocalParameter().GetInflate() << ' '
      << bkg.GetBkgByRegionsParameter().GetValueMode() << " norm "
      << grid.GetNormalisationParameter().GetMethod() << " filter "
      << grid.GetFilterAlignmentParameter().GetDiameter() << " slide "
      << grid.GetSlideAlignmentParameter().GetSpotDiameter() << " ratio "
      << grid.GetRatioParameter().GetMasterIndex() << ' ' << grid.GetRatioParameter().GetMaxRatio()
      << " dots ";
    // The cast serves only the helper's parameter type; the loop just reads. Each spot adds two
    // characters, so an array whose third spot alone is a background spot begins with "....B.".
    for (const GridDot* d : gridtest::Dots(const_cast<GridData&>(grid)))
        s << (d->IsBkg() ? 'B' : '.') << (d->IsRef() ? 'R' : '.');
    return s.str();
}

// Adds an exact reading of the spot values to the array fixture and turns on the recording of
// change bits that the command table compares.
class SettingCommands : public ArrayTableTest
{
protected:
    // Set in the constructor, so it holds before a test body makes its first array.
    SettingCommands() { recordChanges = true; }

    // Every spot's background and normalised value of channel 0.
    static std::vector<std::pair<double, double>> Values(XData* data)
    {
        // A spot without background is entered as -1, which keeps it apart from one whose
        // background is 0. The normalised value is read without asking whether there is one; tests
        // that need to know count HasNormalized themselves.
        std::vector<std::pair<double, double>> v;
        for (const GridDot* d : Spots(data))
            v.emplace_back(d->GetValues(0).HasBackground() ? d->GetValues(0).GetBackground() : -1.0,
                           d->GetValues(0).GetNormalized());
        return v;
    }
};

// One row of the command table. The loop in EachCommandChangesUndoesAndRedoes gives each row an
// array of its own, so rows do not depend on their order.
struct Case
{
    const char* name;
    // Runs before the starting state is noted and writes to the data directly, so selections and
    // marks made here are part of "before" and leave no undo entry.
    std::function<void(XData*)> prepare;
    // Called after prepare, so it can copy parameters and look up spots as prepare left them. The
    // loop takes ownership of the command returned.
    std::function<XCommand*(XData&, GridDocData&)> make;
    // Expected result of Do(). It also decides how the row goes on: false means no undo entry and
    // an unchanged state, true leads on to the undo and redo steps.
    bool changes;
    // Name of the undo entry, compared only in rows that change something.
    const char* text;
    // The recorded updates in hex, each followed by a blank and in the order they came: "1410 610
    // " is two updates, "" is none. The blank belongs to the comparison.
    const char* doBits;
    // Same notation, for the first undo only. The updates of a redo are not compared.
    const char* undoBits;
    // The bits a single-spot command leaves for its issuer.
    uint32_t issued = 0;
};

TEST_F(SettingCommands, EachCommandChangesUndoesAndRedoes)
{
    const auto none = [](XData*) {};
    // Looks the spot up at the time of the call, so the pointer belongs to the array of the row
    // being run and not to that of an earlier row.
    const auto dot = [](XData* data, size_t i) {
        return gridtest::Dots(Table(data).GetArrayData())[i];
    };
    const std::vector<Case> cases = {
        {"mode", none, [](XData& d, GridDocData& t) { return new ChangeBkgModeCommand(d, &t, 1); },
         true, "Change background setting", "400600 ", "400000 "},
        {"same mode", none,
         [](XData& d, GridDocData& t) {
             // The local dot ring is the mode a new array starts with, so asking for it again
             // changes nothing.
             return new ChangeBkgModeCommand(d, &t, BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
         },
         false, "", "", ""},
        {"ring inflate", none,
         [](XData& d, GridDocData& t) {
             // The inflate value sits two levels down: the local parameter is taken out, edited
             // and put back into the background parameter, and only then does the command get the
             // whole. Without the put-back, the command would be given the old setting.
             BackgroundParameter p = t.GetArrayData().GetBackgroundParameter();
             auto local = p.GetBkgByLocalParameter();
             local.SetInflate(2);
             p.SetBkgByLocalParameter(local);
             return new ChangeBackgroundParameterCommand(d, &t, p);
         },
         true, "Change background setting", "400600 ", "400000 "},
        {"unchanged copy", none,
         [](XData& d, GridDocData& t) {
             return new ChangeBackgroundParameterCommand(d, &t,
                                                         t.GetArrayData().GetBackgroundParameter());
         },
         false, "", "", ""},
        // The library's comparison leaves the region value mode out; the
        // median chosen for image regions is stored all the same.
        {"region median",
         [](XData* data) {
             // The mode is switched to regions on the grid itself, without a command, so the
             // single undo entry the loop expects is the one for the value mode.
             BackgroundParameter p = Table(data).GetArrayData().GetBackgroundParameter();
             p.SetMode(BackgroundParameter::BKGMODE_GLOBAL_REGIONS);
             Table(data).GetArrayData().SetBackgroundParameter(p);
         },
         [](XData& d, GridDocData& t) {
             BackgroundParameter p = t.GetArrayData().GetBackgroundParameter();
             auto regions = p.GetBkgByRegionsParameter();
             regions.SetValueMode(1);
             p.SetBkgByRegionsParameter(regions);
             return new ChangeBackgroundParameterCommand(d, &t, p);
         },
         true, "Change background setting", "400600 ", "400000 "},
        {"bkg of no selection", none,
         [](XData& d, GridDocData& t) { return new SetBkgAttributeCommand(d, &t, true); }, false,
         "", "", ""},
        {"bkg of selection",
         [](XData* data) {
             // Three spots are marked by one command, and the row expects one update and one undo
             // entry for all of them together.
             Select(data, {0, 13, 23});
         },
         [](XData& d, GridDocData& t) { return new SetBkgAttributeCommand(d, &t, true); }, true,
         "Set 'Bkg' attribute", "400600 ", "1410 "},
        {"ref of selection",
         [](XData* data) {
             Select(data, {1, 14});
         },
         [](XData& d, GridDocData& t) { return new SetRefAttributeCommand(d, &t, true); }, true,
         "Set 'Ref' attribute", "610 ", "1410 610 "},
        {"clear ref of unmarked", [](XData* data) { Select(data, {1}); },
         [](XData& d, GridDocData& t) { return new SetRefAttributeCommand(d, &t, false); }, false,
         "", "", ""},
        {"clear ref",
         [](XData* data) {
             // Only spot 2 of the two selected carries the mark. One marked spot is enough for a
             // change, and the undo has to give the mark back to spot 2 alone: setting it on the
             // whole selection would turn spot 1 from ".." into ".R" and fail the comparison with
             // the state before.
             Select(data, {1, 2});
             Spots(data)[2]->SetRef(true);
         },
         [](XData& d, GridDocData& t) { return new SetRefAttributeCommand(d, &t, false); }, true,
         "Clear 'Ref' attribute", "610 ", "1410 610 "},
        {"bkg of marked",
         [](XData* data) {
             // The only selected spot has the mark already, so the command has nothing to do even
             // though the selection is not empty.
             Select(data, {4});
             Spots(data)[4]->SetBkg(true);
         },
         [](XData& d, GridDocData& t) { return new SetBkgAttributeCommand(d, &t, true); }, false,
         "", "", ""},
        {"bkg dot", none,
         [dot](XData& d, GridDocData& t) { return new SetBkgDotCommand(d, &t, dot(&d, 5), true); },
         true, "Set background dot attribute", "", "400600 ", 0x400600},
        {"bkg dot already", [dot](XData* data) { dot(data, 5)->SetBkg(true); },
         [dot](XData& d, GridDocData& t) { return new SetBkgDotCommand(d, &t, dot(&d, 5), true); },
         false, "", "", ""},
        {"ref dot", none,
         [dot](XData& d, GridDocData& t) { return new SetRefDotCommand(d, &t, dot(&d, 17), true); },
         true, "Set reference dot attribute", "", "1410 610 ", 0x610},
        {"clear ref dot", [dot](XData* data) { dot(data, 17)->SetRef(true); },
         [dot](XData& d, GridDocData& t) {
             // The single-spot commands record no update in Do(); they leave the bits in
             // GetChangeFlags() for the caller to apply. Undo has no such caller and applies its
             // updates itself, hence the empty text beside "1410 610 ".
             return new SetRefDotCommand(d, &t, dot(&d, 17), false);
         },
         true, "Clear reference dot attribute", "", "1410 610 ", 0x610},
        {"normalisation", none,
         [](XData& d, GridDocData& t) {
             NormalisationParameter p = t.GetArrayData().GetNormalisationParameter();
             p.SetMethod(2);
             return new ChangeNormalisationParameterCommand(d, &t, p);
         },
         true, "Change normalisation setting", "600600 ", "600600 "},
        {"same normalisation", none,
         [](XData& d, GridDocData& t) {
             return new ChangeNormalisationParameterCommand(
                 d, &t, t.GetArrayData().GetNormalisationParameter());
         },
         false, "", "", ""},
        {"filter diameter", none,
         [](XData& d, GridDocData& t) {
             // Do() of this command records no update, while its undo records "10 ". The last two
             // arguments are the kind of change, here 0, and the merge mode, here 1, which makes
             // an entry for each command.
             FilterAlignmentParameter p = t.GetArrayData().GetFilterAlignmentParameter();
             p.SetDiameter(0.8);
             return new ChangeFilterAlignmentParameterCommand(d, &t, p, 0, 1);
         },
         true, "Change alignment diameter", "", "10 "},
        {"filter mobility", none,
         [](XData& d, GridDocData& t) {
             // The kind passed, here 1, picks the undo text; it need not match the entry that was
             // edited. The diameter is written in this and the following filter rows because
             // State() prints the diameter and not the mobility, threshold or pattern.
             FilterAlignmentParameter p = t.GetArrayData().GetFilterAlignmentParameter();
             p.SetDiameter(0.5);
             return new ChangeFilterAlignmentParameterCommand(d, &t, p, 1, 1);
         },
         true, "Change alignment mobility", "", "10 "},
        {"filter threshold", none,
         [](XData& d, GridDocData& t) {
             FilterAlignmentParameter p = t.GetArrayData().GetFilterAlignmentParameter();
             p.SetDiameter(0.6);
             return new ChangeFilterAlignmentParameterCommand(d, &t, p, 2, 1);
         },
         true, "Change alignment threshold", "", "10 "},
        {"filter pattern", none,
         [](XData& d, GridDocData& t) {
             FilterAlignmentParameter p = t.GetArrayData().GetFilterAlignmentParameter();
             p.SetDiameter(0.7);
             return new ChangeFilterAlignmentParameterCommand(d, &t, p, 3, 1);
         },
         true, "Change alignment 'use pattern'", "", "10 "},
        {"filter other", none,
         [](XData& d, GridDocData& t) {
             // Kind 7 has no wording of its own and gets the general text, the same one the slide
             // command uses.
             FilterAlignmentParameter p = t.GetArrayData().GetFilterAlignmentParameter();
             p.SetDiameter(0.4);
             return new ChangeFilterAlignmentParameterCommand(d, &t, p, 7, 1);
         },
         true, "Change alignment parameter", "", "10 "},
        {"slide", none,
         [](XData& d, GridDocData& t) {
             // Unlike the filter command, the slide command applies its bits in Do() as well as in
             // the undo.
             SlideAlignmentParameter p = t.GetArrayData().GetSlideAlignmentParameter();
             p.SetSpotDiameter(150);
             return new ChangeSlideAlignmentParameterCommand(d, &t, p);
         },
         true, "Change alignment parameter", "400000 ", "400000 "},
        {"ratio", none,
         [](XData& d, GridDocData& t) {
             RatioParameter p = t.GetArrayData().GetRatioParameter();
             p.SetMaxRatio(50);
             return new ChangeRatioParameterCommand(d, &t, p);
         },
         true, "Change Ratio Settings", "200000 ", "200000 "},
        // A copy written nowhere still shares its data: nothing was edited.
        {"ratio unedited", none,
         [](XData& d, GridDocData& t) {
             return new ChangeRatioParameterCommand(d, &t, t.GetArrayData().GetRatioParameter());
         },
         false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new array also brings a new undo history, which is why the sizes 0 and 1 below can be
        // checked as absolute numbers.
        XData* data = SpotData();
        RecordingTable& table = Recorded(data);
        c.prepare(data);
        // Has to come after prepare: taken earlier, it would lack the marks prepare sets, and the
        // undo would seem to restore too much.
        const std::string before = State(table);
        std::unique_ptr<XCommand> command(c.make(*data, table));
        // Emptied after the command is built, so updates from prepare or from building the command
        // do not count towards those of Do().
        table.changes.clear();
        EXPECT_EQ(command->Do(), c.changes);
        EXPECT_EQ(Hex(table.changes), c.doBits);
        // Only the two single-spot classes are asked for bits; for other commands the cast gives
        // null. A single-spot command that changes nothing must report 0, as in the row "bkg dot
        // already".
        if (auto* bkg = dynamic_cast<SetBkgDotCommand*>(command.get())) {
            EXPECT_EQ(bkg->GetChangeFlags(), c.issued);
        }
        if (auto* ref = dynamic_cast<SetRefDotCommand*>(command.get())) {
            EXPECT_EQ(ref->GetChangeFlags(), c.issued);
        }
        const std::string after = State(table);
        UndoBuffer& undo = data->GetUndoBuffer();
        // A command that changed nothing must not stand in the history, where it would cost the
        // user an undo step without effect. There is nothing to undo, so the row ends here.
        if (!c.changes) {
            EXPECT_EQ(undo.PastSize(), 0u) << "no undo entry";
            EXPECT_EQ(after, before);
            continue;
        }
        // Guards the checks below: were both states equal, the comparisons after undo and redo
        // would hold even if neither did anything.
        EXPECT_NE(after, before);
        // Must stop the test on failure, since the next line reads the name of the newest entry.
        ASSERT_EQ(undo.PastSize(), 1u);
        EXPECT_EQ(undo.GetUndoGUIName().StdString(), c.text);
        table.changes.clear();
        undo.Undo();
        EXPECT_EQ(Hex(table.changes), c.undoBits);
        EXPECT_EQ(State(table), before);
        // Undo and redo run twice because the first pass could use up what the entry keeps; the
        // second shows that each step leaves what the other needs.
        undo.Redo();
        EXPECT_EQ(State(table), after);
        undo.Undo();
        EXPECT_EQ(State(table), before);
        undo.Redo();
        EXPECT_EQ(State(table), after);
    }
}

TEST_F(SettingCommands, ABackgroundChangeOnACalculatedArrayIsUndoneExactly)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    GridData& grid = table.GetArrayData();
    ASSERT_EQ(grid.CountDotsWithProperty(&GridDot::HasBackground), 24);
    ASSERT_EQ(grid.CountDotsWithProperty(&GridDot::HasNormalized), 24);
    // Replaces the calculated backgrounds by made-up ones: spots 0, 1, 2 and 3 get 0, 350, 150 and
    // 500, and the series repeats after 11 spots. They are out of spot order, so sorting moves
    // rows, and an undo that recalculated instead of restoring would hardly hit them.
    int k = 0;
    for (GridDot* dot : Spots(data))
        dot->GetValues(0).SetBackground(double((k++ * 7) % 11) * 50);
    // Taken after the overwriting, so the comparison in the loop is with the made-up backgrounds.
    const auto calculated = Values(data);
    // The rows sorted by "Integral-Bkg": the values restored, the rows
    // (kept, not made anew) stand in the order of the values again.
    (void)table.SortBy(8, 0, 1);
    auto rows = [&]() {
        std::vector<int32_t> r;
        for (int32_t i = 0; i < table.GetRowCount(); ++i)
            r.push_back(table.GetRowDataAtIndex(i));
        return r;
    };
    // The order to expect after each undo; rows() lists the row data in the order the table shows
    // them.
    const std::vector<int32_t> byBackground = rows();

    // The command is a temporary and gone by the end of this line, so the undo entry cannot rely
    // on this object still being there.
    ASSERT_TRUE(ChangeBkgModeCommand(*data, &table, BackgroundParameter::BKGMODE_NON_SPOT).Do());
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasBackground), 0);
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasNormalized), 0);
    // After Do() the test sorts again by hand. In the loop below it does not, so undo and redo
    // have to bring the rows into order themselves.
    table.Resort();
    const std::vector<int32_t> withoutBackground = rows();
    // If clearing the values left the order as it was, the row checks in the loop would prove
    // nothing.
    ASSERT_NE(withoutBackground, byBackground);
    UndoBuffer& undo = data->GetUndoBuffer();
    for (int round = 0; round < 2; ++round) {
        undo.Undo();
        EXPECT_EQ(grid.GetBackgroundParameter().GetMode(),
                  BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
        // Compares doubles for equality on purpose: the old values must be put back, not computed
        // to nearly the same.
        EXPECT_EQ(Values(data), calculated) << "every value back, bit for bit";
        EXPECT_EQ(rows(), byBackground);
        undo.Redo();
        EXPECT_EQ(grid.GetBackgroundParameter().GetMode(), BackgroundParameter::BKGMODE_NON_SPOT);
        EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasBackground), 0);
        EXPECT_EQ(rows(), withoutBackground);
    }
    EXPECT_EQ(table.GetRowCount(), 24);
}

TEST_F(SettingCommands, OnAPartlyCalculatedArrayUndoClearsBothAndRedoTheBackground)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    GridData& grid = table.GetArrayData();
    std::vector<GridDot*> dots = Spots(data);
    // Four of the 24 spots lose their values, which makes the array partly calculated, the case in
    // which undo cannot bring the old values back.
    for (size_t i = 0; i < 4; ++i)
        dots[i]->ClearBkgAndNormalized();
    ASSERT_TRUE(ChangeBkgModeCommand(*data, &table, BackgroundParameter::BKGMODE_CONST_VALUE).Do());
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasBackground), 0);
    // Values come in before each step (a calculation of some spots): the
    // step that cannot bring the other setting's values back clears them.
    const auto calculateSome = [&] {
        // Writes to three spots directly, past the commands and the undo history. Without these
        // values the grid would be empty already and a step that forgot to clear would go
        // unnoticed.
        for (size_t i = 10; i < 13; ++i) {
            GridDotValues& v = Spots(data)[i]->GetValues(0);
            v.SetBackground(7);
            v.SetNormalized(9);
        }
    };
    UndoBuffer& undo = data->GetUndoBuffer();
    calculateSome();
    undo.Undo();
    EXPECT_EQ(grid.GetBackgroundParameter().GetMode(), BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasBackground), 0);
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasNormalized), 0) << "undo clears both";
    // Needed again because the undo has just cleared the first set.
    calculateSome();
    undo.Redo();
    EXPECT_EQ(grid.GetBackgroundParameter().GetMode(), BackgroundParameter::BKGMODE_CONST_VALUE);
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasBackground), 0);
    // The three are spots 10 to 12 from calculateSome: redo took their background and left their
    // normalised value.
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasNormalized), 3) << "redo the background only";
}

TEST_F(SettingCommands, FilterAlignmentChangesMergeAndCountByIdentity)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    GridData& grid = table.GetArrayData();
    UndoBuffer& undo = data->GetUndoBuffer();
    // Three values typed one after another with merge mode 2: one entry.
    for (const double d : {0.9, 0.8, 0.7}) {
        FilterAlignmentParameter p = grid.GetFilterAlignmentParameter();
        p.SetDiameter(d);
        // An exact comparison is fine here, as d holds the very literal it is compared with.
        const bool first = d == 0.9;
        // Do() tells whether an undo entry was made, not whether the value was applied: 0.8 and
        // 0.7 return false and are set all the same, as the next check shows.
        EXPECT_EQ(ChangeFilterAlignmentParameterCommand(*data, &table, p, 0, 2).Do(), first) << d;
        EXPECT_DOUBLE_EQ(grid.GetFilterAlignmentParameter().GetDiameter(), d);
    }
    EXPECT_EQ(undo.PastSize(), 1u);
    // One step goes back past all three values to the 1.0 from before the first, so merging must
    // keep the oldest "before" and replace only the "after".
    undo.Undo();
    EXPECT_DOUBLE_EQ(grid.GetFilterAlignmentParameter().GetDiameter(), 1.0);
    undo.Redo();
    EXPECT_DOUBLE_EQ(grid.GetFilterAlignmentParameter().GetDiameter(), 0.7) << "the last value";
    // Another kind makes an entry of its own; mode 0 applies without one.
    FilterAlignmentParameter mobility = grid.GetFilterAlignmentParameter();
    mobility.SetMobility(4);
    // The merge mode is still 2, but kind 1 does not match the diameter entry of kind 0, so
    // nothing is merged.
    EXPECT_TRUE(ChangeFilterAlignmentParameterCommand(*data, &table, mobility, 1, 2).Do());
    EXPECT_EQ(undo.PastSize(), 2u);
    FilterAlignmentParameter silent = grid.GetFilterAlignmentParameter();
    silent.SetNeighbourVariance(0.25);
    // Cleared first, so that the dirty mark checked below can only come from the change without an
    // undo entry.
    table.ClearDirty();
    EXPECT_FALSE(ChangeFilterAlignmentParameterCommand(*data, &table, silent, 7, 0).Do());
    EXPECT_DOUBLE_EQ(grid.GetFilterAlignmentParameter().GetNeighbourVariance(), 0.25);
    EXPECT_EQ(undo.PastSize(), 2u);
    EXPECT_TRUE(table.IsDirty()) << "the change is saved on close";

    // The entries by identity: only "AlignAll", "ApplyGrids" or "ApplyDots"
    // written is no change; any other entry rewritten unchanged is one.
    struct Write
    {
        const char* name;
        // Edits a copy of the grid's parameter. Writing an entry, even with the value it had,
        // separates the copy's data from the grid's, and this is what the command goes by.
        std::function<void(FilterAlignmentParameter&)> write;
        // Whether the command takes the copy over, and so also whether it makes an entry.
        bool stored;
    };
    const std::vector<Write> writes = {
        {"AlignAll", [](FilterAlignmentParameter& p) { p.SetAlignAll(p.GetAlignAll()); }, false},
        {"ApplyGrids", [](FilterAlignmentParameter& p) { p.SetAlignSpotting(false); }, false},
        {"ApplyDots", [](FilterAlignmentParameter& p) { p.SetAlignDots(false); }, false},
        {"Diameter", [](FilterAlignmentParameter& p) { p.SetDiameter(p.GetDiameter()); }, true},
        {"UseBkgThres", [](FilterAlignmentParameter& p) { p.SetUseBkgThres(p.GetUseBkgThres()); },
         true},
    };
    for (const Write& w : writes) {
        // Counted anew for each write. The last two writes both pass kind 7 with merge mode 1 and
        // still add an entry each, so mode 1 does not merge.
        const size_t entries = undo.PastSize();
        FilterAlignmentParameter p = grid.GetFilterAlignmentParameter();
        w.write(p);
        EXPECT_EQ(ChangeFilterAlignmentParameterCommand(*data, &table, p, 7, 1).Do(), w.stored)
            << w.name;
        EXPECT_EQ(undo.PastSize(), entries + (w.stored ? 1 : 0)) << w.name;
        // A stored parameter shares its data with the copy handed in; after a refused one the grid
        // still holds its old data, apart from the copy.
        EXPECT_EQ(grid.GetFilterAlignmentParameter().SharedData() == p.SharedData(), w.stored)
            << w.name;
    }
    // The slide parameter likewise, without its first three entries.
    const std::vector<std::pair<std::function<void(SlideAlignmentParameter&)>, bool>> slide = {
        {[](SlideAlignmentParameter& p) { p.SetDoAlignAll(false); }, false},
        {[](SlideAlignmentParameter& p) { p.SetDoPositioning(false); }, false},
        {[](SlideAlignmentParameter& p) { p.SetDoSegmentation(false); }, false},
        {[](SlideAlignmentParameter& p) { p.SetMobility(p.GetMobility()); }, true},
    };
    // Each round starts from a fresh copy, so one write cannot make the next look changed. Only
    // the result of Do() is checked here.
    for (size_t i = 0; i < slide.size(); ++i) {
        SlideAlignmentParameter p = grid.GetSlideAlignmentParameter();
        slide[i].first(p);
        EXPECT_EQ(ChangeSlideAlignmentParameterCommand(*data, &table, p).Do(), slide[i].second)
            << i;
    }
}

TEST_F(SettingCommands, TheRatioMasterMovesTheElementalClientOffIt)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    GridData& grid = table.GetArrayData();
    // Three channels give the masters 0 to 2. The grid is initialised again after the number of
    // channels has changed.
    grid.SetChannels(3);
    grid.InitGrid(15);
    auto* elemental = new ElementalPart(data);
    data->AddDocData(elemental);
    ElementalRatioParameter shown = elemental->elemental.GetRatioParameter();
    // The client starts on channel 2, the very channel that becomes master below, so the two
    // collide.
    shown.SetClientIndex(2);
    elemental->elemental.SetRatioParameter(shown);

    // Below the range, the present master, and one past the last channel of three: each is refused
    // without an undo entry.
    for (const short refused : {short(-1), short(0), short(3)})
        EXPECT_FALSE(ChangeRatioMasterCommand(*data, &table, refused).Do()) << refused;
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);

    // Client 2 now equals the master and moves to the lowest channel that is not the master, 0.
    ASSERT_TRUE(ChangeRatioMasterCommand(*data, &table, 2).Do());
    EXPECT_EQ(grid.GetRatioParameter().GetMasterIndex(), 2);
    EXPECT_EQ(elemental->elemental.GetRatioParameter().GetClientIndex(), 0)
        << "the lowest other channel";
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Ratio Master");
    // The undo does not restore the client's old channel 2. It puts the master back to 0, finds
    // the client on 0 as well and moves it by the same rule, to 1.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(grid.GetRatioParameter().GetMasterIndex(), 0);
    EXPECT_EQ(elemental->elemental.GetRatioParameter().GetClientIndex(), 1)
        << "off the master of the undo in turn";
    // Master 2 and client 1 differ, so the client stays where it is instead of moving to the
    // lowest free channel 0.
    ASSERT_TRUE(ChangeRatioMasterCommand(*data, &table, 2).Do());
    EXPECT_EQ(elemental->elemental.GetRatioParameter().GetClientIndex(), 1) << "not the master";

    // Without the display only the array's setting changes.
    XData* other = SpotData();
    // With two channels, master 1 is the one valid choice besides the present 0.
    Table(other).GetArrayData().SetChannels(2);
    EXPECT_TRUE(ChangeRatioMasterCommand(*other, &Table(other), 1).Do());
    EXPECT_EQ(Table(other).GetArrayData().GetRatioParameter().GetMasterIndex(), 1);
}

TEST_F(SettingCommands, ASingleSpotCommandFindsItsSpotAfterASnapshotRestore)
{
    // The background spot is clicked on an array without values (no
    // snapshot); after a calculation the background method changes with a
    // snapshot, whose undo puts other spotting matrices in place. The
    // click's undo then works on the spot now at its place.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    GridData& grid = table.GetArrayData();
    // Good only until the undo of the mode change, which swaps the matrices; after that the spot
    // is looked up again through Spots().
    GridDot* clicked = Spots(data)[17];
    SetBkgDotCommand click(*data, &table, clicked, true);
    ASSERT_TRUE(click.Do());
    // The caller's half of a single-spot command: Do() only collects the bits, and whoever ran it
    // applies them.
    table.UpdateChanges(click.GetChangeFlags());
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    ASSERT_TRUE(ChangeBkgModeCommand(*data, &table, BackgroundParameter::BKGMODE_GRID_DOTS).Do());
    UndoBuffer& undo = data->GetUndoBuffer();
    // Three commands ran, but the calculation leaves no undo entry: the two are the click and the
    // mode change.
    ASSERT_EQ(undo.PastSize(), 2u);
    undo.Undo();
    EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::HasBackground), 24);
    // The snapshot was taken after the click, so the restored spot still has its mark, and the
    // undo of the click has something to take away.
    EXPECT_TRUE(Spots(data)[17]->IsBkg());
    // Asked before the undo, since the history runs an entry only while its target can be found.
    ASSERT_TRUE(undo.GetCurrentCommand()->IsTargetAlive());
    undo.Undo();
    EXPECT_EQ(undo.PastSize(), 0u);
    EXPECT_FALSE(Spots(data)[17]->IsBkg()) << "the spot at the place, not the address";
    undo.Redo();
    EXPECT_TRUE(Spots(data)[17]->IsBkg());

    // Once the grid has no spot at the place the command's target is gone:
    // the undo history drops it instead of running it.
    std::unique_ptr<GridData> small = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 1), [](short, short) { return gridtest::Spotting(2, 2, 6); },
        gridtest::LRect(10, 10, 60, 60));
    // The new grid has one field of 2 by 2, four spots in all, so the clicked spot, number 17
    // counted from 0, has no counterpart.
    grid = *small;
    grid.InitGrid(15);
    table.UpdateChanges(GridDocData::CHG_OVERLAY);
    undo.Undo();
    EXPECT_EQ(undo.PastSize(), 0u);
    // The dropped click does not move to the redo side; if it did, two entries would stand there.
    EXPECT_EQ(undo.FutureSize(), 1u) << "the mode change is still there to redo";
    // Passes the small grid to the fixture's list, so it outlives this test body.
    grids.push_back(std::move(small));
}

TEST_F(SettingCommands, ASpotOfAnotherGridHasNoPlace)
{
    XData* data = SpotData();
    XData* other = SpotData();
    // The spot is a valid one, only not part of this table's grid. The command may be built with
    // it, but Do() must refuse and leave the other array's spot unmarked.
    SetBkgDotCommand foreign(*data, &Table(data), Spots(other)[3], true);
    EXPECT_FALSE(foreign.Do());
    EXPECT_FALSE(foreign.IsTargetAlive());
    EXPECT_FALSE(Spots(other)[3]->IsBkg());
    // A missing spot is treated like a foreign one: Do() returns false.
    SetBkgDotCommand none(*data, &Table(data), nullptr, true);
    EXPECT_FALSE(none.Do());
}

TEST_F(SettingCommands, TheSettingsAreSavedWithTheEvaluation)
{
    // Receives the values behind the array's image, from which the reopened document gets the same
    // image further down.
    std::vector<uint16_t> values;
    XData* data = SpotData(&values);
    GridDocData& table = Table(data);
    GridData& grid = table.GetArrayData();
    ASSERT_TRUE(
        ChangeBkgModeCommand(*data, &table, BackgroundParameter::BKGMODE_LOWEST_GRID_DOTS).Do());
    NormalisationParameter norm = grid.GetNormalisationParameter();
    norm.SetMethod(2);
    // The data range is nested in the normalisation parameter, so it too is taken out, edited and
    // put back before the command gets the whole.
    auto range = norm.GetDataRangeParameter();
    range.SetUpperLevel(0.1);
    norm.SetDataRangeParameter(range);
    ASSERT_TRUE(ChangeNormalisationParameterCommand(*data, &table, norm).Do());
    FilterAlignmentParameter align = grid.GetFilterAlignmentParameter();
    align.SetDiameter(0.75);
    ASSERT_TRUE(ChangeFilterAlignmentParameterCommand(*data, &table, align, 0, 1).Do());
    RatioParameter ratio = grid.GetRatioParameter();
    ratio.SetMaxRatio(40);
    ASSERT_TRUE(ChangeRatioParameterCommand(*data, &table, ratio).Do());
    ASSERT_TRUE(SetBkgDotCommand(*data, &table, Spots(data)[2], true).Do());
    Select(data, {20, 21});
    ASSERT_TRUE(SetRefAttributeCommand(*data, &table, true).Do());
    // Holds the changes made above: the background mode, method 2, diameter 0.75, largest ratio
    // 40, "B" on spot 2 and "R" on spots 20 and 21.
    const std::string before = State(table);

    const std::string file = m_dir / "settings.vdx";
    ASSERT_EQ(moduletest::Save(*data, *filter, file), XERR_NONE);
    // The second document is set up in order: extension lists and study, then the image part, then
    // the parts still missing, and only then is the file read and the loaded data initialised.
    auto* reopened = new XData(&app, 1, false);
    reopened->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    reopened->ApplyStudy(filter);
    reopened->AddDocData(ImagePartOf(reopened, values).release(), true);
    ASSERT_EQ(doc->CreateMissingDocData(*reopened), 0);
    ASSERT_EQ(moduletest::Read(*reopened, *filter, file), XERR_NONE);
    reopened->InitData(INITDATA_LOADED);
    EXPECT_EQ(State(Table(reopened)), before);
    // Checked on its own because State() prints only the method of the normalisation, not its data
    // range.
    EXPECT_DOUBLE_EQ(Table(reopened)
                         .GetArrayData()
                         .GetNormalisationParameter()
                         .GetDataRangeParameter()
                         .GetUpperLevel(),
                     0.1);
}

} // namespace VEXA_UNITY_ID
} // namespace
