// Calibration document data: calibrations per channel in the evaluation
// file, the change questions and their audit-trail texts, standards, bounds
// and the printed header lines.
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "base/persist/tests/persist_test_util.h"
#include "calibration/calibration_report_interface.h"
#include "calibration/tests/cali_test_util.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

using namespace calitest;

namespace {

// Stands in for the user at the message boxes: it gives one fixed answer to each message and keeps
// the texts in order, so a test can check which questions came up as well as what the caller made
// of the answer.
struct Questions
{
    // The handler holds a pointer to this object, so a Questions must stay where it was built; a
    // copy would leave the texts going to the first one.
    Questions(short answer = SV::RET_YES)
    {
        answers.OnMessage([this, answer](const SV::MessageInfo& m) {
            asked.push_back(m.aText.StdString());
            return answer;
        });
    }
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> asked;
};

} // namespace

TEST(CaliDocData, CalibrationsPerChannelRoundTripThroughTheEvaluationFile)
{
    // Three channels' calibrations come back each into its own place, with
    // standards, equation, standard parameter and digits; none loads into
    // the first.
    SV::TestSupport::EnsureApplication();
    TempDir dir;
    CaliEvaluation out(0, 3);
    ASSERT_EQ(out.Data()->GetCount(), 3) << "one calibration per channel";
    for (int i = 0; i < 3; ++i) {
        Calibration& c = *out.Data()->GetCalibration(i);
        // Each channel gets its own line, so calibrations that changed places would show: y = 2x
        // for channel 0, y = 10 + 3x for channel 1 (16, 19, 28 at 2, 3, 6) and y = 20 + 4x for
        // channel 2.
        SetLine(c, {1.0 + i, 2.0 + i, 5.0 + i}, 10.0 * i, 2.0 + i, short(i == 1 ? 1 : 2));
        StdParam p;
        p.SetMethodName(SV::String("Quantity"));
        p.SetStdName(SV::String(("List " + std::to_string(i)).c_str()));
        p.SetUnit(SV::String("ng"));
        p.SetDigits(short(i));
        c.SetStdParam(p);
    }
    // The document's own digits, 3, differ from the 0, 1 and 2 of the standard parameters, so
    // mixing up the two settings would be noticed.
    out.Data()->SetDigits(3);
    const std::string file = dir / "cal.vdx";
    {
        // The block ends the writer's life before the same file is opened for reading.
        XLoader w(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out.eval.data), XERR_NONE);
    }
    // A second evaluation that has had no standards set: what it holds after reading can only have
    // come from the file.
    CaliEvaluation in(0, 3);
    {
        XLoader r(file.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&in.eval.data), XERR_NONE);
    }
    in.Data()->InitData(in.eval.data, INITDATA_LOADED);
    ASSERT_EQ(in.Data()->GetCount(), 3);
    EXPECT_EQ(in.Data()->GetDigits(), 3);
    for (int i = 0; i < 3; ++i) {
        const Calibration& a = *out.Data()->GetCalibration(i);
        const Calibration& b = *in.Data()->GetCalibration(i);
        EXPECT_TRUE(a.GetStd() == b.GetStd()) << "standards of channel " << i;
        EXPECT_TRUE(a.GetEquationParam() == b.GetEquationParam()) << i;
        EXPECT_EQ(b.GetStdParam().GetStdName().StdString(), "List " + std::to_string(i));
        EXPECT_EQ(b.GetCurveError(), 0) << i;
    }
    // Three channels with three standards each make 9 rows.
    EXPECT_EQ(in.Data()->GetRowCount(), 9) << "one row per standard point of every channel";
}

TEST(CaliDocData, InitDataFollowsTheChannelCount)
{
    // New and loaded evaluations get one calibration per channel; surplus
    // ones go from the end.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e(0, 2);
    SetLine(*e.Data()->GetCalibration(0), {1, 2}, 0, 1);
    e.eval.data.SetChannelCount(1);
    // Setting the channel count is followed by InitData, which brings the calibrations in line: of
    // two, index 1 goes and index 0 keeps its standards.
    e.Data()->InitData(e.eval.data, INITDATA_LOADED);
    EXPECT_EQ(e.Data()->GetCount(), 1);
    EXPECT_EQ(e.First().GetStdCount(), 2) << "the first stays";
    // Now there are more channels than calibrations, 3 against 1, so an access that did adapt the
    // count would show here.
    e.eval.data.SetChannelCount(3);
    e.Data()->InitData(e.eval.data, INITDATA_IMPORTED);
    EXPECT_EQ(e.Data()->GetCount(), 1) << "other accesses keep the count";
}

// QueryChange answers "must the change be dropped?": true refuses, false lets it go on. Its first
// argument is the kind of change: 1 method, 2 standard list, 3 equation, 5 import from a file, 6
// paste from the clipboard, 8 a standard value, 9 its deletion. It only asks or records; carrying
// out the change is left to the caller.
TEST(CaliDocData, QueryChangeOutsideGxpAsksOnlyBeforeThrowingAwayStandards)
{
    // Without standards nothing is asked; with them the question comes and
    // No refuses. Equal names (any case) need nothing; codes 4 and 7 pass.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    StdParam p;
    p.SetMethodName(SV::String("Quantity"));
    p.SetStdName(SV::String("Std A"));
    e.First().SetStdParam(p);
    {
        Questions q;
        EXPECT_FALSE(e.Data()->QueryChange(1, SV::String("Concentration"), 0));
        EXPECT_FALSE(e.Data()->QueryChange(5, SV::String("a.cal"), 0));
        EXPECT_FALSE(e.Data()->QueryChange(3, SV::String("Linear Regression"), 0));
        EXPECT_FALSE(e.Data()->QueryChange(4, SV::String(), 0));
        EXPECT_TRUE(q.asked.empty());
    }
    // From here on there is something to lose, so calls that passed silently above now lead to a
    // question.
    SetLine(e.First(), {1, 2, 3}, 0, 2);
    {
        Questions no(SV::RET_NO);
        EXPECT_FALSE(e.Data()->QueryChange(1, SV::String("QUANTITY"), 0)) << "same method";
        EXPECT_TRUE(e.Data()->QueryChange(5, SV::String("a.cal"), 0));
        EXPECT_TRUE(e.Data()->QueryChange(1, SV::String("Concentration"), 0));
        // The same code and name as the call before, but with 1 as the last argument the question
        // is about going to user defined mode instead of resetting.
        EXPECT_TRUE(e.Data()->QueryChange(1, SV::String("Concentration"), 1));
        EXPECT_TRUE(e.Data()->QueryChange(2, SV::String("Std B"), 0));
        // Five calls but four texts, in call order: the call with the same method name returned
        // before asking.
        EXPECT_EQ(no.asked, (std::vector<std::string>{
                                "Overwrite existing calibration? ",
                                "Changing the method will reset the current calibration.\n"
                                "Reset existing calibration? ",
                                "A specific standard list is selected for the current "
                                "calibration.\nSet calibration to user defined mode? ",
                                "Changing the standard will reset the current calibration.\n"
                                "Reset existing calibration? "}));
    }
    // The handler that says No went with its block, so this one answers the remaining calls.
    Questions yes;
    EXPECT_FALSE(e.Data()->QueryChange(6, SV::String(), 0)) << "Yes allows";
    EXPECT_FALSE(e.Data()->QueryChange(7, SV::String(), 0));
}

TEST(CaliDocData, QueryChangeInGxpWritesTheAuditTrailTexts)
{
    // In GxP mode each change goes to the trail under its code (10 with a
    // question, passed as the warning); the texts begin with the
    // document's name. A refusal of the trail refuses the change.
    SV::TestSupport::EnsureApplication();
    // The argument 0x7 gives an evaluation in GxP mode. The check below guards the whole test,
    // because outside that mode QueryChange asks the user and the expected trail would stay empty.
    CaliEvaluation e(0x7);
    ASSERT_TRUE(e.eval.data.IsGlp());
    StdParam p;
    p.SetMethodName(SV::String("Quantity"));
    p.SetStdName(SV::String("Std A"));
    p.SetUnit(SV::String("ng"));
    p.SetDigits(2);
    e.First().SetStdParam(p);
    // For codes 8 and 9 the last argument is an index into this list: 1 picks 1.0, which the trail
    // shows as '1.00 ng' with the two digits and the unit set above.
    StdValueList values;
    values.Add(0.5);
    values.Add(1.0);
    e.First().SetStdInfoList(values);
    e.First().SetEquationParam(EquationParam(2));

    EXPECT_FALSE(e.Data()->QueryChange(3, SV::String("Linear Interpolation"), 0));
    EXPECT_FALSE(e.Data()->QueryChange(2, SV::String("Std B"), 0));
    EXPECT_FALSE(e.Data()->QueryChange(8, SV::String("0.70"), 1));
    EXPECT_FALSE(e.Data()->QueryChange(9, SV::String(), 0));
    // Regression: the unit line took the value's first characters as the
    // new unit ("unit 'ng' changed to '0.80'").
    EXPECT_FALSE(e.Data()->QueryChange(8, SV::String("0.80\nmg"), 0));
    // The text is the new value, a line break and the new unit. Here the value is empty, so the
    // trail gets a deletion and a unit line. The old unit is still 'ng' although the call before
    // named 'mg', since QueryChange itself changes nothing.
    EXPECT_FALSE(e.Data()->QueryChange(9, SV::String("\npg"), 1));
    EXPECT_FALSE(e.Data()->QueryChange(5, SV::String("/data/a.cal"), 0));
    EXPECT_TRUE(e.Data()->QueryChange(4, SV::String(), 0)) << "other codes refuse in GxP";
    // Standards turn the next change into one with a question. No message handler is installed in
    // this test: in GxP mode the question travels as the trail's warning.
    SetLine(e.First(), {1, 2, 3}, 0, 2);
    // Choosing the list already set is not skipped once there are standards; it is recorded as
    // 'reset' instead of 'changed to'.
    EXPECT_FALSE(e.Data()->QueryChange(2, SV::String("Std A"), 0));
    EXPECT_FALSE(e.Data()->QueryChange(6, SV::String(), 0));

    const std::string n = "1D Quantity Calibration";
    EXPECT_EQ(e.TrailLines(),
              (std::vector<std::string>{
                  n + ": equation 'Linear Regression' changed to 'Linear Interpolation'",
                  n + ": standard  'Std A' changed to 'Std B'",
                  n + ": standard value '1.00 ng' changed to '0.70'",
                  n + ": standard value '0.50 ng' deleted",
                  n + ": standard value '0.50 ng' changed to '0.80'",
                  n + ": unit 'ng' changed to 'mg'",
                  n + ": standard value '1.00 ng' deleted",
                  n + ": unit 'ng' changed to 'pg'",
                  n + " imported from calibration file",
                  "/data/a.cal",
                  n + ": standard  'Std A' reset",
                  n + " replaced by imported calibration from clipboard",
              }));
    const auto& trails = e.eval.Part()->trails;
    // Nine entries hold the twelve lines: the two calls with a new unit and the file import wrote
    // two lines each, and the refused code 4 wrote none.
    ASSERT_EQ(trails.size(), 9u);
    EXPECT_EQ(trails[0].GetTag(), 3);
    // Index 7 is the reset of 'Std A', the first call made after the standards were set.
    EXPECT_EQ(trails[7].GetTag(), 10) << "a change with a question";
    EXPECT_EQ(trails[7].GetWarning().StdString(),
              "Changing the standard will reset the current calibration.\n"
              "Reset existing calibration? ");
    // Set last, because the calls above need a trail that accepts.
    e.eval.Part()->refuse = true;
    EXPECT_TRUE(e.Data()->QueryChange(3, SV::String("Spline Interpolation Monotone"), 0))
        << "the trail refused";
}

TEST(CaliDocData, ChangeStdsAndIdsSortsByDecreasingStandardAndChecksTheIndex)
{
    // x = (1, 3, 2) is stored 3, 2, 1 with its y values and ids; an index
    // without a calibration changes nothing.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    e.First().SetEquationParam(EquationParam(2));
    std::vector<double> x{1, 3, 2}, y{10, 30, 20};
    std::vector<long> ids{7, 9, 8};
    EXPECT_EQ(e.Data()->ChangeStdsAndIds(0, x, y, ids), 0);
    EXPECT_EQ(e.First().GetStdValue(0), 3);
    EXPECT_EQ(e.First().GetStdSignal(0), 30);
    EXPECT_EQ(e.First().GetStdValue(2), 1);
    // The ids move with their standards: 3 had id 9, 2 had 8 and 1 had 7.
    EXPECT_EQ(e.Data()->GetCalibrationInterface()->GetStdIds(), (std::vector<long>{9, 8, 7}));
    std::vector<double> x2{5}, y2{6};
    std::vector<long> ids2{1};
    // With one calibration only index 0 is valid; 1 and -1 try both sides of the range. The result
    // is 1 for a bad index and 0 for success.
    EXPECT_EQ(e.Data()->ChangeStdsAndIds(1, x2, y2, ids2), 1) << "no calibration 1";
    EXPECT_EQ(e.Data()->ChangeStdsAndIds(-1, x2, y2, ids2), 1);
    EXPECT_EQ(e.First().GetStdCount(), 3);
}

TEST(CaliDocData, DeleteStdPasteAndImportedState)
{
    // DeleteStd(false) needs every row selected; clearing removes the
    // imported state that a paste set. A null paste changes nothing.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    SetLine(e.First(), {1, 2, 3}, 0, 2);
    e.Data()->InitData(e.eval.data, INITDATA_IMPORTED);
    e.Data()->PasteData(nullptr, 0);
    EXPECT_FALSE(e.Data()->IsImportedCalibration());
    // The pasted calibration is a copy of the present one, so the evaluation still has three
    // standards for the deletions below.
    auto copy = std::make_shared<Calibration>(e.First());
    std::vector<std::shared_ptr<Calibration>> list{copy};
    e.Data()->PasteData(&list, 2);
    EXPECT_TRUE(e.Data()->IsImportedCalibration());
    // The rows are read after a fresh InitData, so that they belong to the pasted calibration.
    e.Data()->InitData(e.eval.data, INITDATA_IMPORTED);
    ASSERT_EQ(e.Data()->GetRowCount(), 3);
    e.Data()->GetRowList()[0].SetSelected(true);
    EXPECT_EQ(e.Data()->DeleteStd(false), 0) << "two rows unselected";
    EXPECT_EQ(e.First().GetStdCount(), 3);
    // With true the selection does not matter: one of three rows is selected, yet all three
    // standards go, and their number is returned.
    EXPECT_EQ(e.Data()->DeleteStd(true), 3);
    EXPECT_EQ(e.First().GetStdCount(), 0);
    EXPECT_FALSE(e.Data()->IsImportedCalibration());
}

TEST(CaliDocData, LogBoundFromThePositiveExtremes)
{
    // Standards (0, 2, 10) measured (0, 5, 40): left 1.8, bottom 4.5, right
    // 11, top 44.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    // A copy, taken before there are standards; the last check needs the untouched bound.
    const DRectangle before = e.Data()->GetLogBound();
    const double x[] = {0, 2, 10}, y[] = {0, 5, 40};
    e.First().SetEquationParam(EquationParam(1));
    e.First().SetStd(x, y, 3, false);
    const DRectangle& r = e.Data()->GetLogBound();
    // The smallest positive value is lowered by a tenth and the largest raised by a tenth: 2 * 0.9
    // = 1.8, 5 * 0.9 = 4.5, 10 * 1.1 = 11, 40 * 1.1 = 44. The point (0, 0) is left out, as a
    // logarithmic axis has no place for zero.
    EXPECT_DOUBLE_EQ(r.Left(), 1.8);
    EXPECT_DOUBLE_EQ(r.Bottom(), 4.5);
    EXPECT_DOUBLE_EQ(r.Right(), 11);
    EXPECT_DOUBLE_EQ(r.Top(), 44);
    CaliEvaluation empty;
    EXPECT_TRUE(empty.Data()->GetLogBound() == before) << "unchanged without standards";
}

TEST(CaliDocData, ImportTakesOverCalibrationsOnlyOfTheSameCount)
{
    // Each calibration takes over the other's index by index; different
    // counts import none.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation a(0, 2), b(0, 2), c(0, 3);
    // Only index 1 is filled, so the three standards must arrive at that same index.
    SetLine(*b.Data()->GetCalibration(1), {1, 2, 4}, 1, 3);
    a.Data()->ImportData(b.eval.data);
    EXPECT_EQ(a.Data()->GetCalibration(1)->GetStdCount(), 3);
    // Filled so that a partial import would show: index 0 would then have 2 standards instead of
    // none.
    SetLine(*c.Data()->GetCalibration(0), {1, 2}, 1, 3);
    a.Data()->ImportData(c.eval.data);
    EXPECT_EQ(a.Data()->GetCalibration(0)->GetStdCount(), 0);
}

TEST(CaliDocData, PropertiesListTheCurves)
{
    // Kind 8 lists the usable curves; other kinds nothing.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e;
    SetLine(e.First(), {1, 2, 3}, 1, 2);
    PropertyList none, list;
    e.Data()->AddProperties(none, XData::PROP_SUMMARY);
    e.Data()->AddProperties(list, XData::PROP_CALIBRATION);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_GT(list.GetCount(), 0);
}

TEST(CaliDocData, TellsWhichCalibrationsTheGraphShows)
{
    // The count and the first index of the calibrations shown, as the 1D
    // module asks the calibration graph of its channels.
    SV::TestSupport::EnsureApplication();
    CaliEvaluation e(0, 3);
    // The document data is used here through its graph data type, so selecting a calibration acts
    // on the evaluation's own calibrations.
    CaliGraphData& graph = *e.Data();
    // Calibrations start out selected, without any call to Select.
    EXPECT_EQ(graph.GetSelectedCalibrationsCount(), 3);
    EXPECT_EQ(graph.GetFirstSelected(), 0);
    graph.GetCalibration(0)->Select(false);
    EXPECT_EQ(graph.GetSelectedCalibrationsCount(), 2);
    EXPECT_EQ(graph.GetFirstSelected(), 1);
    for (int i = 1; i < 3; ++i)
        graph.GetCalibration(i)->Select(false);
    EXPECT_EQ(graph.GetSelectedCalibrationsCount(), 0);
    // With none selected the result is -1, so a caller has to check it before using it as an
    // index.
    EXPECT_EQ(graph.GetFirstSelected(), -1);
}
