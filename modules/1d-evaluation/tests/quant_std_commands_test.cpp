// The standard commands of the quantity calibration: a band's standard set,
// changed, cleared and refused with their audit-trail texts; the selected
// standards deleted after the query; the standard list switched and back;
// each undone and redone to the same stored bytes; the entry dialog with
// its texts; picking bands in the graph; the bounds of the prompt.
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "modules/1d-evaluation/tests/quant_fixture.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using d1test::QuantTest;

// A prompt command whose action only takes the evaluation's parts, so that
// the test calls PromptForStd itself.
class Prompt : public PromptStdCommand
{
public:
    explicit Prompt(XData& data) : PromptStdCommand(data, nullptr) {}
    XCommand* clone() const override { return new Prompt(*this); }
    // Only collects the evaluation's parts and opens no dialog. A test must run it, and see it
    // succeed, before calling PromptForStd.
    bool DoAction() override { return Fill(); }
};

// Compares whole stored snapshots before and after each command, so a leftover in a part of the
// evaluation that no getter is asked about still shows up.
class QuantStdCommands : public QuantTest
{
protected:
    QuantStdCommands() { SV::TestSupport::EnsureApplication(); }
    // Every change text of every trail record, in order.
    std::vector<std::string> Lines() const
    {
        // Flattened across records: a line's index equals its record's index only while each
        // record holds a single change.
        std::vector<std::string> out;
        for (const auto& record : trail->Texts())
            out.insert(out.end(), record.begin(), record.end());
        return out;
    }
    static bool Starts(const std::string& text, const std::string& head)
    {
        // A text shorter than the head compares as different, so it gives false and needs no
        // length check of its own.
        return text.compare(0, head.size(), head) == 0;
    }
};

TEST_F(QuantStdCommands, SetStdValueTrailUndoAndRedo)
{
    // The argument sets the study's flags before the evaluation is created. The test needs them in
    // place from the start, since it reads the trail from the first command on.
    OpenGel(true);
    // Three states are kept: no standards, three standards, and one of them changed. The undo
    // steps below walk back through them and the redo steps forward again.
    const std::string empty = Snapshot();
    ASSERT_TRUE(SetStd(0, 0, 1.0));
    ASSERT_TRUE(SetStd(0, 2, 4.0));
    ASSERT_TRUE(SetStd(1, 1, 3.0));
    const std::string three = Snapshot();
    // The band already has 1.0, so this is a change and not a new standard: the count stays at 3,
    // and the trail gets another text and another tag.
    ASSERT_TRUE(SetStd(0, 0, 1.5));
    const std::string changed = Snapshot();
    EXPECT_EQ(First().GetStdCount(), 3);
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Set Quantity Std");

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The compared text ends after the number and a space, so the unit that follows is left open.
    EXPECT_TRUE(Starts(lines[0], "Quantity Calibration: standard value '1 ")) << lines[0];
    EXPECT_NE(lines[0].find("' applied to peak "), std::string::npos) << lines[0];
    EXPECT_TRUE(Starts(lines[3], "Quantity Calibration: standard value for peak '")) << lines[3];
    EXPECT_NE(lines[3].find(" changed to '1.5 "), std::string::npos) << lines[3];
    EXPECT_EQ(trail->trails[0].GetTag(), 7);
    EXPECT_EQ(trail->trails[3].GetTag(), 8);

    // The same value again changes nothing and enters nothing.
    const size_t past = Undo().PastSize();
    // Do must report false, and the length of the history is compared as well, so that an entry
    // without effect would be noticed.
    EXPECT_FALSE(SetStd(0, 0, 1.5));
    EXPECT_EQ(Undo().PastSize(), past);

    // One step takes back only the last command, from 1.5 to 1.0, which is the state stored in
    // three.
    Undo().Undo();
    EXPECT_EQ(Difference(Snapshot(), three), "") << "undone: the evaluation as before, byte for byte";
    for (int i = 0; i < 3; ++i)
        Undo().Undo();
    EXPECT_EQ(Difference(Snapshot(), empty), "");
    EXPECT_EQ(First().GetStdCount(), 0);
    for (int i = 0; i < 3; ++i)
        Undo().Redo();
    EXPECT_EQ(Difference(Snapshot(), three), "");
    // The fourth redo repeats the change from 1.0 to 1.5.
    Undo().Redo();
    EXPECT_EQ(Difference(Snapshot(), changed), "");

    // A refused reason changes nothing.
    trail->refuse = true;
    // The band has no standard and 6.0 would be a new value, so the refusal is the only thing here
    // that stops the command.
    EXPECT_FALSE(SetStd(2, 2, 6.0));
    EXPECT_EQ(Difference(Snapshot(), changed), "");
    EXPECT_FALSE(BandAt(2, 2).IsQStd());
}

TEST_F(QuantStdCommands, DeleteStdsAsksAndUndoes)
{
    OpenGel();
    ASSERT_TRUE(SetStd(0, 0, 1.0));
    ASSERT_TRUE(SetStd(1, 1, 3.0));
    ASSERT_TRUE(SetStd(2, 2, 6.0));
    // Clears any selection left from opening the gel, so that the first command finds nothing to
    // delete.
    List().PeakUnselectAll(0, true);
    const std::string before = Snapshot();

    // Nothing selected: no question, nothing done.
    messages.clear();
    {
        DeleteStdCommand command(*data, Cali());
        EXPECT_FALSE(command.Do());
    }
    EXPECT_TRUE(messages.empty());

    BandAt(0, 0).SetSelected(true);
    BandAt(2, 2).SetSelected(true);
    BandAt(2, 1).SetSelected(true); // no standard: untouched
    // Taken after the selection was made, because this is the state just before the command and so
    // the one that undo must restore.
    const std::string selected = Snapshot();
    // Declined: nothing changes.
    answers.OnMessage([this](const SV::MessageInfo& m) {
        // Keeps the text of the question, so that both its wording and the number of questions can
        // be checked.
        messages.push_back(m.aText.StdString());
        return SV::RET_CANCEL;
    });
    {
        DeleteStdCommand command(*data, Cali());
        EXPECT_FALSE(command.Do());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Ok to clear all selected standards?");
    EXPECT_EQ(Difference(Snapshot(), selected), "");

    // Replaces the declining answer, so the same command on the same selection now goes ahead.
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });
    {
        DeleteStdCommand command(*data, Cali());
        ASSERT_TRUE(command.Do());
        // Three bands are selected but one has no standard, which leaves two changes. The first is
        // band 0 of lane 0 with its value of 1.
        ASSERT_EQ(command.GetTrail().Changes().size(), 2u);
        EXPECT_TRUE(Starts(command.GetTrail().GetChange(0).text.StdString(), "Std Value '1 "));
        EXPECT_NE(command.GetTrail().GetChange(0).text.StdString().find("' removed from "),
                  std::string::npos);
    }
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Delete Stds");
    EXPECT_FALSE(BandAt(0, 0).IsQStd());
    EXPECT_TRUE(BandAt(1, 1).IsQStd()) << "not selected: kept";
    EXPECT_EQ(First().GetStdCount(), 1);
    const std::string deleted = Snapshot();
    Undo().Undo();
    EXPECT_EQ(Difference(Snapshot(), selected), "");
    // The snapshot covers the stored parts; the count shows that the calibration in use has its
    // three standards back too.
    EXPECT_EQ(First().GetStdCount(), 3);
    Undo().Redo();
    EXPECT_EQ(Difference(Snapshot(), deleted), "");
    (void)before;
}

TEST_F(QuantStdCommands, DeleteInTableModeIsUndone)
{
    OpenGel();
    // These standards exist in the calibration only and no band carries one, so undo cannot
    // collect them again from the bands.
    const double xs[] = {1, 2, 4}, ys[] = {1e5, 2e5, 4e5};
    ASSERT_EQ(First().SetStd(xs, ys, 3, false), 0);
    // The order matters: the flag marks the calibration as imported, then the rows are built from
    // it, and only then are there rows to select for the deletion.
    First().AddFlags(CALI_FLAG_IMPORTED);
    (void)Cali()->GetReportInterface()->InitRows(Cali()->GetRowList());
    (void)Cali()->SelectAllRows();
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });
    {
        DeleteStdCommand command(*data, Cali());
        ASSERT_TRUE(command.Do());
    }
    EXPECT_EQ(First().GetStdCount(), 0);
    Undo().Undo();
    EXPECT_EQ(First().GetStdCount(), 3) << "the table's standards come back";
    EXPECT_TRUE(Cali()->IsTableMode());
    // The signals are added up so that the check does not depend on the order in which they come
    // back: 1e5 + 2e5 + 4e5 = 7e5.
    EXPECT_DOUBLE_EQ(First().GetStdSignal(0) + First().GetStdSignal(1) + First().GetStdSignal(2),
                     7e5);
}

TEST_F(QuantStdCommands, StandardListSwitchedAndBack)
{
    OpenGel();
    D1CaliDocData* d = Cali();
    CaliStdValueList a(SV::String("Std A"), SV::String("ng"), 2);
    for (double v : {0.5, 1.0, 2.0})
        a.Add(v);
    a.SetCurrentIndex(0);
    // "user defined" while the list has no name: nothing.
    {
        // A null list stands for "user defined", which is already the state of a new evaluation.
        SelectStdListCommand command(*data, d, D1CaliDoc::XID, nullptr);
        EXPECT_FALSE(command.Do());
    }
    ASSERT_TRUE(SetStd(0, 0, 1.0));
    ASSERT_TRUE(SetStd(1, 1, 3.0));
    // Includes two bands with standards, so that undoing the switch has more to restore than the
    // name of the list.
    const std::string before = Snapshot();
    {
        SelectStdListCommand command(*data, d, D1CaliDoc::XID, &a);
        ASSERT_TRUE(command.Do());
    }
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Change Sandard List");
    EXPECT_EQ(First().GetStdListName().StdString(), "Std A");
    EXPECT_EQ(First().GetStdUnit().StdString(), "ng");
    EXPECT_EQ(First().GetStdCount(), 0) << "the calibration was reset";
    EXPECT_FALSE(BandAt(0, 0).IsQStd()) << "and the bands' standards";
    // Starts at 0, which is not in the list, so the 0.5 read below must have been written by the
    // call.
    double current = 0;
    EXPECT_TRUE(First().GetStdInfoList().GetCurrentValue(current));
    EXPECT_EQ(current, 0.5);
    // The same list again: nothing.
    {
        SelectStdListCommand command(*data, d, D1CaliDoc::XID, &a);
        EXPECT_FALSE(command.Do());
    }
    const std::string switched = Snapshot();
    Undo().Undo();
    // A single undo brings back the old list and the standards that the switch had removed.
    EXPECT_EQ(Difference(Snapshot(), before), "");
    EXPECT_TRUE(BandAt(0, 0).IsQStd());
    Undo().Redo();
    EXPECT_EQ(Difference(Snapshot(), switched), "");
}

TEST_F(QuantStdCommands, TypedStandardUndoRestoresTheNamedList)
{
    OpenGel();
    D1CaliDocData* d = Cali();
    CaliStdValueList a(SV::String("Std A"), SV::String("ng"), 2);
    a.Add(0.5);
    a.SetCurrentIndex(0);
    {
        SelectStdListCommand command(*data, d, D1CaliDoc::XID, &a);
        ASSERT_TRUE(command.Do());
    }
    // Typed through the dialog (any window marks it typed): user defined.
    SV::Window parent(nullptr);
    {
        // Lane 0, channel 0, band 0 and the value 2. The window passed last is what differs from
        // the fixture's SetStd, which passes null there.
        SetStdValueCommand command(*data, lanes, d, 0, 0, 0, 2.0, SV::String("ng"), &parent);
        ASSERT_TRUE(command.Do());
    }
    EXPECT_TRUE(First().GetStdListName().IsEmpty());
    // Only the typed standard is undone. The switch to the list was a command of its own and stays
    // in effect.
    Undo().Undo();
    EXPECT_EQ(First().GetStdListName().StdString(), "Std A");
}

TEST_F(QuantStdCommands, EntryDialogForTheSelectedBands)
{
    OpenGel();
    // Leaves exactly one band selected, so exactly one dialog is expected.
    List().PeakUnselectAll(0, true);
    BandAt(1, 1).SetSelected(true);
    std::vector<std::string> texts;
    // Runs while the command is executing. Each dialog adds three texts, so a second one would
    // make the count below 6.
    answers.OnDialog([&](SV::ModalDialog& dialog) {
        texts.push_back(dialog.GetText().StdString());
        texts.push_back(dialog.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 34)->GetText().StdString());
        texts.push_back(dialog.GetControl<SV::FixedText>(SV::RSC_FIXEDTEXT, 35)->GetText().StdString());
        auto* value = dialog.GetControl<SV::Edit>(SV::RSC_EDIT, 36);
        ASSERT_NE(value, nullptr);
        value->SetText(SV::String("2.5"));
        EXPECT_TRUE(dialog.PressButton(SV::RSC_OKBUTTON, 1));
    });
    {
        ReportTablePromptStdCommand command(*data);
        ASSERT_TRUE(command.Do());
    }
    ASSERT_EQ(texts.size(), 3u) << "one dialog for the one selected band";
    EXPECT_TRUE(Starts(texts[0], "Quantity Calibration")) << texts[0] << ": the method's";
    // Band index 1 and lane index 1 both appear as 2, since the dialog counts from 1.
    EXPECT_EQ(texts[1], "Set standard of 2. peak");
    EXPECT_EQ(texts[2], "in 2. profile");
    EXPECT_TRUE(BandAt(1, 1).IsQStd());
    EXPECT_DOUBLE_EQ(BandAt(1, 1).GetQStd(), 2.5);

    // "Clear" removes the standard again.
    answers.OnDialog([](SV::ModalDialog& dialog) { dialog.PressButton(SV::RSC_PUSHBUTTON, 3); });
    {
        // Band 1 of lane 1 is still selected from above, so the dialog opens for the same band and
        // this time gets the new answer.
        ReportTablePromptStdCommand command(*data);
        ASSERT_TRUE(command.Do());
    }
    EXPECT_FALSE(BandAt(1, 1).IsQStd());
}

TEST_F(QuantStdCommands, PromptChecksEveryPartOfTheIndex)
{
    OpenGel();
    // Counted through a reference in the answer, which also cancels, so a dialog that opens by
    // mistake ends and is noticed.
    int dialogs = 0;
    answers.OnDialog([&](SV::ModalDialog& dialog) {
        ++dialogs;
        dialog.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    Prompt prompt(*data);
    ASSERT_TRUE(prompt.DoAction());
    // The parts are lane, channel and band. Valid are lanes 0 to 2, channel 0 and bands 0 to 2.
    // Each entry breaks a single part, either just past its end, far outside or negative, so no
    // other part can hide a missing check.
    const MultipleIndex outside[] = {
        {3, 0, 0}, {99, 0, 0}, {0, 1, 0}, {0, 9, 0}, {0, 0, 3}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -99}};
    for (const MultipleIndex& index : outside)
        prompt.PromptForStd(index);
    EXPECT_EQ(dialogs, 0) << "no dialog for an index outside the lanes, channels or bands";
    // The last band of the last lane is still inside. That it opens a dialog shows that the zero
    // above comes from the bounds and not from a prompt that cannot open at all.
    prompt.PromptForStd({2, 0, 2});
    EXPECT_EQ(dialogs, 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
