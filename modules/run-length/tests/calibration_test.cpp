// Migration calibration as a user works it, with known answers: a marker
// lane of a ladder whose position is offset + k / size, its bands made
// standards through the module's undoable commands, and sample lanes whose
// bands lie where sizes known to the test put them, on straight lanes, with
// a linear smile between two marker lanes and a curved one over three. The
// fitted curve is checked against R's lm on the same standards.
#include "modules/run-length/tests/runlen_fixture.h"

#include "platform/sv/virtual_device.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace rltest;

class Calibration_ : public RunlenTest
{
protected:
    // Each band's run length within the tolerance of its known size.
    void ExpectSizes(XData* data, LaneIndex lane, const std::vector<double>& sizes,
                     double tolerance)
    {
        for (size_t k = 0; k < sizes.size(); ++k) {
            const Peak& band = BandAt(data, lane, PeakIndex(k));
            ASSERT_TRUE(band.IsRCalibrated()) << "lane " << lane << " band " << k;
            EXPECT_NEAR(band.GetRunlength(), sizes[k], sizes[k] * tolerance)
                << "lane " << lane << " band " << k;
        }
    }
    static std::vector<double> Positions(const std::vector<double>& sizes, double shift)
    {
        std::vector<double> out;
        for (double s : sizes)
            out.push_back(PositionOf(s, shift));
        return out;
    }
};

const std::vector<double> kSamples{9000, 6500, 3500, 1200, 800, 600};

TEST_F(Calibration_, StraightLanesGiveTheKnownSizesAndAgreeWithR)
{
    // One marker lane, the hyperbolic regression the fragment size method
    // offers by default: every sample band is sized within 1.5 % (the bands
    // lie on whole rows), and each value equals R's lm(y ~ I(1/x)) inverted.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 30);
    const LaneIndex a = AddLane(data, 100, Positions(kSamples, 0));
    const LaneIndex b = AddLane(data, 170, Positions({7000, 2500}, 0));
    UseEquation(data, 4);
    SetLadderStandards(data, marker);
    ASSERT_GT(Runlen(data)->IsCalibrated(0), 0);
    ExpectSizes(data, a, kSamples, 0.015);
    ExpectSizes(data, b, {7000, 2500}, 0.015);

    const std::string script = dir / "fit.R";
    {
        std::ofstream out(script);
        out << "x <- c(";
        for (size_t k = 0; k < Ladder().size(); ++k)
            out << (k ? "," : "") << Ladder()[k];
        out << ")\ny <- c(";
        for (size_t k = 0; k < Ladder().size(); ++k)
            out << (k ? "," : "")
                << Runlen(data)->GetPeakPosition(&BandAt(data, marker, PeakIndex(k)), 0);
        out << ")\np <- c(";
        for (size_t k = 0; k < kSamples.size(); ++k)
            out << (k ? "," : "")
                << Runlen(data)->GetPeakPosition(&BandAt(data, a, PeakIndex(k)), 0);
        out << ")\nf <- lm(y ~ I(1/x))\nc <- coef(f)\n"
               "cat(sprintf('%.12g', c[2] / (p - c[1])), sep='\\n')\n";
    }
    if (VexaTest::FindProgram("Rscript").empty()) GTEST_SKIP() << "R is not installed";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({"Rscript", "--vanilla", script}, {.keepErrors = false});
    ASSERT_TRUE(r.Succeeded()) << r.output;
    std::istringstream lines(r.output);
    for (size_t k = 0; k < kSamples.size(); ++k) {
        double v = 0;
        ASSERT_TRUE(lines >> v) << r.output;
        EXPECT_NEAR(BandAt(data, a, PeakIndex(k)).GetRunlength(), v, std::fabs(v) * 1e-7) << k;
    }
}

TEST_F(Calibration_, LinearSmileBetweenTwoMarkerLanes)
{
    // The gel runs 40 rows further on the right: a sample lane midway has
    // its bands 20 rows down and still gets the known sizes.
    XData* data = NewGel();
    const LaneIndex left = AddLadder(data, 30, 0);
    const LaneIndex right = AddLadder(data, 170, 40);
    const LaneIndex middle = AddLane(data, 100, Positions(kSamples, 20));
    UseEquation(data, 4);
    SetLadderStandards(data, left);
    SetLadderStandards(data, right);
    ASSERT_EQ(Runlen(data)->StdLaneCount(0), 2);
    ExpectSizes(data, middle, kSamples, 0.015);
}

TEST_F(Calibration_, CurvedSmileOverThreeMarkerLanes)
{
    // Three marker lanes, the edges 30 rows behind the centre: the lanes
    // between them lie on the circle through the three, at the offset the
    // circle gives (the centre on x = 100, radius k).
    const double edge = 30.0;
    const double k = (70.0 * 70.0 + edge * edge) / (2 * edge);
    const double at35 = k - std::sqrt(k * k - 35.0 * 35.0);
    XData* data = NewGel();
    const LaneIndex m1 = AddLadder(data, 30, edge);
    const LaneIndex m2 = AddLadder(data, 100, 0);
    const LaneIndex m3 = AddLadder(data, 170, edge);
    const LaneIndex s1 = AddLane(data, 65, Positions(kSamples, at35));
    const LaneIndex s2 = AddLane(data, 135, Positions(kSamples, at35));
    UseEquation(data, 4);
    for (LaneIndex m : {m1, m2, m3})
        SetLadderStandards(data, m);
    ASSERT_EQ(Runlen(data)->StdLaneCount(0), 3);
    ExpectSizes(data, s1, kSamples, 0.015);
    ExpectSizes(data, s2, kSamples, 0.015);
}

TEST_F(Calibration_, ValueCommandsUndoRedoAndTrail)
{
    // A value set is one undo step with its trail line; the same value again
    // changes nothing and leaves no step; undo takes the standard away and
    // redo puts it back.
    XData* data = NewGel();
    TrailPart* trail = TrailOn(data);
    const LaneIndex marker = AddLadder(data, 30);
    const size_t before = data->GetUndoBuffer().PastSize();
    SetRStdValueCommand set(*data, Runlen(data), control, marker, 0, 0, 10000, SV::String("bp"),
                            nullptr);
    ASSERT_TRUE(set.Do());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), before + 1);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Set Runlength Std Value");
    ASSERT_EQ(trail->Lines().size(), 1u);
    EXPECT_EQ(trail->Lines()[0].rfind("Runlength Calibration: standard value '10000 ", 0), 0u)
        << trail->Lines()[0];
    EXPECT_TRUE(BandAt(data, marker, 0).IsRStd());

    SetRStdValueCommand again(*data, Runlen(data), control, marker, 0, 0, 10000, SV::String("bp"),
                              nullptr);
    EXPECT_FALSE(again.Do()) << "the same value is no change";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), before + 1);

    SetRStdValueCommand other(*data, Runlen(data), control, marker, 0, 0, 9000, SV::String("bp"),
                              nullptr);
    ASSERT_TRUE(other.Do());
    EXPECT_NE(trail->Lines().back().find("changed to '9000"), std::string::npos)
        << trail->Lines().back();

    data->GetUndoBuffer().Undo();
    EXPECT_DOUBLE_EQ(BandAt(data, marker, 0).GetRStd(), 10000);
    data->GetUndoBuffer().Undo();
    EXPECT_FALSE(BandAt(data, marker, 0).IsRStd());
    data->GetUndoBuffer().Redo();
    EXPECT_DOUBLE_EQ(BandAt(data, marker, 0).GetRStd(), 10000);

    trail->refuse = true;
    SetRStdValueCommand refused(*data, Runlen(data), control, marker, 0, 1, 8000, SV::String("bp"),
                                nullptr);
    EXPECT_FALSE(refused.Do());
    EXPECT_FALSE(BandAt(data, marker, 1).IsRStd()) << "a refused trail changes nothing";

    // Once the run-length part is gone its steps cannot be undone, and
    // trying does not reach it.
    data->DeleteData(30);
    EXPECT_FALSE(set.IsTargetAlive());
    const size_t past = data->GetUndoBuffer().PastSize();
    const size_t future = data->GetUndoBuffer().FutureSize();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), past - 1);
    EXPECT_EQ(data->GetUndoBuffer().FutureSize(), future) << "dropped, not kept for redo";
}

TEST_F(Calibration_, DeleteSelectedStandardsAsksAndUndoes)
{
    // Deleting clears the standards of the selected bands after the
    // question; a "no" changes nothing, and undo brings them back.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 30);
    SetLadderStandards(data, marker);
    (void)List(data).AddPeakFlags(PEAK_FLAG_SELECTED, true, true);
    Runlen(data)->SyncLaneSelection(*Lanes(data));
    std::vector<std::string> asked;
    short answer = SV::RET_CANCEL;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        asked.push_back(m.aText.StdString());
        return answer;
    });
    EXPECT_FALSE(runlen->DeleteStandards(data));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Ok to clear all selected standards?");
    EXPECT_TRUE(BandAt(data, marker, 0).IsRStd());
    answer = SV::RET_OK;
    EXPECT_TRUE(runlen->DeleteStandards(data));
    EXPECT_EQ(Runlen(data)->PeakCount(PEAK_FLAG_RSTD, true, true), 0);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Runlen(data)->PeakCount(PEAK_FLAG_RSTD, true, true), long(Ladder().size()));
}

TEST_F(Calibration_, DirectionOnlyTakesTheTwoRunDirections)
{
    // The panel's entries map to the directions by the image's rotation;
    // any other entry gives mode 10, which the command refuses, so that the
    // data never loses its boundary records.
    struct Case
    {
        int entry;
        short rotation;
        short mode;
    };
    for (const Case& c : {Case{0, 0, 3}, Case{1, 0, 2}, Case{0, 90, 2}, Case{1, 90, 3},
                          Case{0, 180, 3}, Case{1, 270, 3}, Case{2, 0, 10}, Case{-1, 90, 10}}) {
        EXPECT_EQ(PanelRunlengthDirection::ModeOfEntry(c.entry, c.rotation), c.mode)
            << c.entry << " at " << c.rotation;
        if (c.mode != 10) {
            EXPECT_EQ(PanelRunlengthDirection::EntryOfMode(c.mode, c.rotation), c.entry);
        }
    }
    EXPECT_EQ(PanelRunlengthDirection::EntryOfMode(10, 0), -1);
    XData* data = NewGel();
    TrailPart* trail = TrailOn(data);
    ASSERT_EQ(Runlen(data)->GetApply(), 2);
    SelectRunlengthDirectionCommand bad(*data, Runlen(data), 10);
    EXPECT_FALSE(bad.Do());
    EXPECT_EQ(Runlen(data)->GetApply(), 2);
    SelectRunlengthDirectionCommand horizontal(*data, Runlen(data), 3);
    ASSERT_TRUE(horizontal.Do());
    EXPECT_EQ(Runlen(data)->GetApply(), 3);
    ASSERT_FALSE(trail->Lines().empty());
    EXPECT_EQ(trail->Lines().back(), "Runlength direction changed from vertical to horizontal");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Runlen(data)->GetApply(), 2);
}

TEST_F(Calibration_, PipetteIndexOutsideTheGraphReadsNothing)
{
    // The map index comes from the pointer's high word: one the graph does
    // not hold gives an empty text and draws nothing, never a read past the
    // records.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 30);
    UseEquation(data, 4);
    SetLadderStandards(data, marker);
    RunlenDocData* d = Runlen(data);
    SV::VirtualDevice device;
    ASSERT_TRUE(device.SetOutputSizePixel(SV::T_SIZE<short>(200, 200)));
    for (long code : {long(0x7FFF) << 16, long(40) << 16, long(-1)})
        EXPECT_TRUE(d->PipetteDraw(&device, SV::T_POINT<short>(10, 10), code).IsEmpty()) << code;
}

} // namespace VEXA_UNITY_ID
} // namespace
