// The document commands of the 1D profile document: display modes that
// change nothing are not recorded, the smoothing width asked again after an
// out-of-range entry, renamings of lanes and bands with their audit-trail
// texts and undo, the percent reference, the extra table rows and the band
// matrix.
#include "gui/numeric_ctl.h"
#include "modules/1d-evaluation/lane_commands.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Texts = std::vector<std::vector<std::string>>;

// Scripts the answers to modal dialogs so that a command's Do() can run without a user.
// AnswerNames installs a handler that walks through a list, and asked is the position in that
// list. Since asked belongs to the fixture and not to the handler, a test that installs a second
// list must set it back to 0 first.
class Commands : public d1test::ScreenTest
{
protected:
    Commands() { SV::TestSupport::EnsureApplication(); }
    // Answers name dialogs with the texts in turn, Cancel when they run out.
    void AnswerNames(std::vector<std::string> names)
    {
        // The list is captured by value, so it outlives this call; asked is reached through this,
        // so the tests can read and reset it.
        answers.OnDialog([this, names](SV::ModalDialog& d) {
            // A cancelled dialog is counted too, so asked is the number of dialogs shown, not of
            // names used.
            if (asked >= names.size()) {
                ++asked;
                d.PressButton(SV::RSC_CANCELBUTTON, 1);
                return;
            }
            d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->SetText(SV::String(names[asked++].c_str()));
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
    }
    size_t asked = 0;
};

TEST_F(Commands, BaseModeThatChangesNothingIsNotRecorded)
{
    Open();
    DrawThree();
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_EQ(List().GetBaseViewMode(), 1);
    // Asks for the mode that is already set, so Do() returns false and leaves the undo list empty.
    ChangeBaseModeCommand show(*data, lanes, 1);
    EXPECT_FALSE(show.Do()) << "the baseline is shown already";
    EXPECT_EQ(Undo().PastSize(), 0u);
    ChangeBaseModeCommand hide(*data, lanes, 0);
    EXPECT_TRUE(hide.Do());
    EXPECT_EQ(List().GetBaseViewMode(), 0);
    ASSERT_EQ(Undo().PastSize(), 1u);
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Change Base View");
    Undo().Undo();
    EXPECT_EQ(List().GetBaseViewMode(), 1);

    // Undo has restored mode 1, so asking for mode 2 would be a real change; the false below comes
    // from the closed windows alone.
    data->CloseAllWindow(true);
    ChangeBaseModeCommand without(*data, lanes, 2);
    EXPECT_FALSE(without.Do()) << "no document window";
}

TEST_F(Commands, SmoothWidthOutOfRangeIsAskedAgain)
{
    Open();
    DrawThree();
    ASSERT_NE(OpenWindow(), nullptr);
    std::vector<double> shown;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* field = d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 5);
        // Read before the field is overwritten, so shown keeps what the command itself offered in
        // each dialog.
        shown.push_back(GdiUtil::GetDoubleValue(*field));
        field->SetDecimalDigits(1);
        SV::NumericFormatter& f = *field;
        // Raises the field's own limit, so that 1330.5 gets past the field and is turned down by
        // the command.
        f.SetMax(100000);
        // The value was pushed above, so size 1 means the first dialog: it enters 1330.5, the
        // repeated one 9.0.
        GdiUtil::SetDoubleValue(f, shown.size() == 1 ? 1330.5 : 9.0);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    PromptLaneSmoothWidthCommand command(*data, lanes, doc);
    ASSERT_TRUE(command.Do());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], shown[0]) << "the current width again after the error";
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Input value too large."), std::string::npos) << messages.back();
    EXPECT_DOUBLE_EQ(List().GetSmoothWidth(), 9.0);
    Undo().Undo();
    EXPECT_DOUBLE_EQ(List().GetSmoothWidth(), 0.0);
    Undo().Redo();
    EXPECT_DOUBLE_EQ(List().GetSmoothWidth(), 9.0);
}

TEST_F(Commands, RenamingLanesWithTrailAndUndo)
{
    Open(true);
    DrawThree();
    ASSERT_TRUE(Draw(P(110, 5), P(110, 195), 4));
    ASSERT_NE(OpenWindow(), nullptr);
    (void)List().UnselectAll();
    // The only lane selected, so a single name is asked for.
    LaneAt(3)->SetSelected(-1, true);
    AnswerNames({"A"});
    PromptLanesNameCommand rename(*data, lanes, doc);
    ASSERT_TRUE(rename.Do());
    // The trail text names the lane by its number, which is read from the lane because it need not
    // equal the index 3.
    const std::string number = std::to_string(LaneAt(3)->GetNumber());
    EXPECT_EQ(trail->Texts().back(),
              (std::vector<std::string>{"Lane name of lane " + number + " set to 'A'"}));
    EXPECT_EQ(trail->trails.back().GetTag(), 402);
    EXPECT_EQ(LaneAt(3)->GetName().StdString(), "A");
    EXPECT_EQ(recorder->Of(D1MSG_LANES_CHANGED).back().value, 1);

    // Two lanes, the second dialog cancelled: the first renaming stays and
    // is one undo step.
    LaneAt(0)->SetSelected(-1, true);
    // The first renaming left asked at 1. Without the reset, 1 >= 1 would cancel the very first
    // dialog and "first" would never be entered.
    asked = 0;
    AnswerNames({"first"});
    PromptLanesNameCommand two(*data, lanes, doc);
    ASSERT_TRUE(two.Do());
    // One dialog answered with "first" and one cancelled.
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(LaneAt(0)->GetName().StdString(), "first");
    EXPECT_EQ(LaneAt(3)->GetName().StdString(), "A");
    Undo().Undo();
    EXPECT_EQ(LaneAt(0)->GetName().StdString(), "");

    // A cancelled reason changes nothing.
    trail->refuse = true;
    // With asked still at 2 the dialog would be cancelled, and Do() could fail for that instead of
    // for the refused reason.
    asked = 0;
    AnswerNames({"refused"});
    PromptLanesNameCommand refused(*data, lanes, doc);
    EXPECT_FALSE(refused.Do());
    EXPECT_EQ(LaneAt(0)->GetName().StdString(), "");
}

TEST_F(Commands, PeakNamesAskForEverySelectedBandInLaneOrder)
{
    Open(true);
    DrawThree();
    ASSERT_NE(OpenWindow(), nullptr);
    // Lane 1 gets no bands: it must bring up no dialog, yet still has its heading line in the
    // trail.
    for (LaneIndex l : {0, 2}) {
        AddBand(l, 40, 60);
        AddBand(l, 110, 130);
    }
    // A named lane appears in the trail as 'Marker' instead of by its number.
    LaneAt(2)->SetName(SV::String("Marker"));
    for (LaneIndex l : {0, 2})
        for (PeakIndex b : {0, 1})
            Profile(l).PeakListRef().GetPeakAt(b).AddFlags(PEAK_FLAG_SELECTED);
    // An existing name switches the trail wording from "set to" to "changed from 'old' to".
    Profile(0).PeakListRef().GetPeakAt(1).SetName(SV::String("old"));
    // Used up lane by lane: "a" and "b" go to lane 0, "c" and "d" to lane 2.
    AnswerNames({"a", "b", "c", "d"});
    PromptPeakNameCommand names(*data, lanes, 0);
    ASSERT_TRUE(names.Do());
    EXPECT_EQ(asked, 4u);
    EXPECT_EQ(Profile(2).GetPeakList().GetPeakAt(1).GetName().StdString(), "d");
    const std::string n0 = std::to_string(LaneAt(0)->GetNumber());
    const std::string n1 = std::to_string(LaneAt(1)->GetNumber()); // selected, no bands
    EXPECT_EQ(
        trail->Texts().back(),
        (std::vector<std::string>{"Name of following peaks in lane " + n0 + " are changed",
                                  "Name of 1. peak in lane " + n0 + "  set to 'a'",
                                  "Name of 2. peak in lane " + n0 + "  changed from 'old' to 'b'",
                                  "Name of following peaks in lane " + n1 + " are changed",
                                  "Name of following peaks in 'Marker' are changed",
                                  "Name of 1. peak in 'Marker'  set to 'c'",
                                  "Name of 2. peak in 'Marker'  set to 'd'"}));
    Undo().Undo();
    EXPECT_EQ(Profile(0).GetPeakList().GetPeakAt(1).GetName().StdString(), "old");
}

TEST_F(Commands, PercentReferenceRowsAndBandMatrix)
{
    Open(true);
    DrawThree();
    ASSERT_NE(OpenWindow(), nullptr);
    for (int s : {20, 60, 100, 140})
        AddBand(0, s, s + 20);
    // Clears the bits under 0xF0, the same mask that is read back as 240 after the row dialog.
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    Profile(0).PeakListRef().GetPeakAt(2).AddFlags(PEAK_FLAG_SELECTED); // the third band
    SetPercentReferenceCommand percent(*data, lanes);
    ASSERT_TRUE(percent.Do());
    EXPECT_EQ(trail->Texts().back(), (std::vector<std::string>{"Reference peak set to peak 3"}));
    // The stored reference counts from 0, the trail text from 1: index 2 is "peak 3".
    EXPECT_EQ(Profile(0).GetPercentReference(), 2);
    Undo().Undo();
    EXPECT_NE(Profile(0).GetPercentReference(), 2);

    answers.OnDialog([](SV::ModalDialog& d) {
        // Every box is set explicitly, so the result does not depend on what the dialog had ticked
        // at the start.
        for (uint16_t id : {1, 3, 4})
            d.GetControl<SV::CheckBox>(SV::RSC_CHECKBOX, id)->Check(false);
        d.GetControl<SV::CheckBox>(SV::RSC_CHECKBOX, 2)->Check(true);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    PromptSelectRowsCommand rows(*data, lanes);
    ASSERT_TRUE(rows.Do());
    // Box 2 alone gives 32, the second lowest bit of the mask 240 (16, 32, 64, 128).
    EXPECT_EQ(List().GetFlagsInPattern(240), 32);

    PeakMatrixInfo matrix;
    answers.OnDialog([](SV::ModalDialog& d) {
        const auto set = [&](uint16_t id, double v) {
            GdiUtil::SetDoubleValue(*d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, id), v);
        };
        set(4, 10);
        set(1, 5);
        set(3, 2);
        set(2, 3);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    // Removes the four bands added to lane 0 above; otherwise its count could not show that the
    // matrix left it alone.
    for (LaneIndex l : {0, 1, 2})
        Profile(l).SetPeakList(PeakList());
    (void)List().UnselectAll();
    LaneAt(1)->SetSelected(-1, true);
    CreatePeakMatrixCommand create(*data, lanes, &matrix);
    ASSERT_TRUE(create.Do());
    std::vector<std::pair<int, int>> bands;
    for (const Peak& b : Profile(1).GetPeakList())
        bands.emplace_back(b.GetStart(), b.GetEnd());
    // From the entries 10, 5, 2 and 3: the first band starts at 10, each covers 5 samples with
    // both ends included (10 to 14), 2 samples stay free between bands, so the next starts at 10 +
    // 5 + 2 = 17, and there are 3 bands.
    EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{10, 14}, {17, 21}, {24, 28}}))
        << "five samples from each start, as the document data builds them";
    EXPECT_EQ(Profile(0).GetPeakCount(), 0) << "only the selected profiles";
    EXPECT_EQ(recorder->Of(D1MSG_BANDS_CHANGED).back().value, 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
