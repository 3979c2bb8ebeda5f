// The run-length control's methods and standards file, its tool box state
// and messages, and the calibration drawn over the image: lines across the
// standard lanes at the standards' positions, nothing with the switch off.
#include "modules/run-length/tests/runlen_fixture.h"

#include "calibration/cali_std_value_list.h"
#include "gui/x_output.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace rltest;

class Control : public RunlenTest
{
};

TEST_F(Control, FourMethodsAndTheStandardsFile)
{
    // The built-in methods in their order with their value names, flags and
    // equations; a standards file gives lists to the editable methods, but
    // "RF Value" keeps exactly its own list of 0 and 1.
    const std::string folder = dir / "config";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/runlngth.std")
        << "METHOD\n{\nNAME=\"RF Value\";\nALIAS=\"\";\nFLAGS=2;\nINDEX=0;\nSTANDARD\n{\n"
           "NAME=\"Other\";\nUNIT=\"\";\nDIGITS=1;\nINDEX=0;\nVALUES\n{\n0.5,\n\n}\n}\n}\n"
           "METHOD\n{\nNAME=\"Fragment Size\";\nALIAS=\"Fragment Size\";\nFLAGS=7;\nINDEX=0;\n"
           "STANDARD\n{\nNAME=\"Ladder\";\nUNIT=\"bp\";\nDIGITS=0;\nINDEX=0;\nVALUES\n{\n"
           "1000.0,\n500.0,\n\n}\n}\n}\n";
    struct Fresh : RunlenControl
    {
        explicit Fresh(const std::string& folder)
            : RunlenControl(DynamicLibrary(), "vxrln510test", RunlenControl::NAME)
        {
            SetConfigFolder(SV::String(folder.c_str()));
            LoadMethodList();
        }
    } fresh(folder);
    const CaliStdMethodList& methods = fresh.GetMethodList();
    ASSERT_EQ(methods.GetCount(), 4);
    struct Case
    {
        const char* name;
        const char* value;
        unsigned short flags;
        short equation;
    };
    const Case cases[] = {{"RF Value", "RF Value", 2, 1},
                          {"Fragment Size", "Fragment Size", 7, 4},
                          {"Molecular Weight", "Molecular Weigth", 7, 4},
                          {"pI Value", "pI Value", 7, 1}};
    for (short i = 0; i < 4; ++i) {
        EXPECT_EQ(methods[i].GetName().StdString(), cases[i].name);
        EXPECT_EQ(methods[i].GetStdAxis().StdString(), cases[i].value);
        EXPECT_EQ(methods[i].GetFlags(), cases[i].flags);
        EXPECT_EQ(methods[i].GetEquationId(), cases[i].equation);
    }
    EXPECT_TRUE(methods[3].HasEquation(8));
    EXPECT_FALSE(methods[3].HasEquation(4));
    ASSERT_EQ(methods[0].GetCount(), 1);
    EXPECT_EQ(methods[0][0].GetName().StdString(), "RF Value");
    ASSERT_EQ(methods[0][0].GetCount(), 2);
    EXPECT_DOUBLE_EQ(methods[0][0][1].value, 1.0);
    ASSERT_GE(methods[1].GetCount(), 1);
    EXPECT_EQ(methods[1][0].GetName().StdString(), "Ladder");
}

TEST_F(Control, MethodChangeAsksOnlyWithStandardsAndListChangeIsNamedSo)
{
    // A method change over standards asks first and clears them; a list
    // change of the same method is "Change Std List" with only the standard
    // line in the trail.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 30);
    std::vector<std::string> asked;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        asked.push_back(m.aText.StdString());
        return SV::RET_YES;
    });
    CaliStdValueList a(SV::String("A"), SV::String("bp"), 0),
        b(SV::String("B"), SV::String("bp"), 0);
    a.Add(100.0);
    b.Add(200.0);
    SelectRunlenMethodCommand first(*data, Runlen(data), 30, SV::String("Fragment Size"),
                                    SV::String("Fragment Size"), &a);
    ASSERT_TRUE(first.Do());
    EXPECT_TRUE(asked.empty()) << "no standards yet: no question";
    SetLadderStandards(data, marker);
    TrailPart* trail = TrailOn(data);
    SelectRunlenMethodCommand list(*data, Runlen(data), 30, SV::String(), SV::String(), &b);
    ASSERT_TRUE(list.Do());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Std List");
    ASSERT_EQ(trail->Lines().size(), 1u);
    EXPECT_EQ(trail->Lines()[0], "Runlength Calibration: standard 'A' changed to 'B'");
    EXPECT_EQ(Runlen(data)->PeakCount(PEAK_FLAG_RSTD, true, true), 0) << "the calibration reset";
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Runlen(data)->PeakCount(PEAK_FLAG_RSTD, true, true), long(Ladder().size()));
    EXPECT_EQ(Runlen(data)->GetCali().GetStdListName().StdString(), "A");
}

// The calibration drawn on a white picture of the image's size, 1:1.
SV::Bitmap DrawnOnWhite(RunlenDocData& d)
{
    SV::VirtualDevice device;
    EXPECT_TRUE(device.SetOutputSizePixel(SV::T_SIZE<short>(WIDTH, HEIGHT)));
    device.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    device.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
    device.DrawRect(SV::T_RECTANGLE<short>(0, 0, WIDTH - 1, HEIGHT - 1));
    XOutput output(&device);
    const SV::T_RECTANGLE<int32_t> raw(0, 0, WIDTH - 1, HEIGHT - 1);
    output.SetFullAreas(raw, raw);
    output.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, WIDTH - 1, HEIGHT - 1), 1, 0);
    d.DrawCalibrationOnImage(output, false);
    return device.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(WIDTH, HEIGHT));
}

TEST_F(Control, DrawnOnTheImageAcrossTheStandardLanes)
{
    // Two straight marker lanes: every standard index is a line across the
    // image at its row, also between the lanes; with the switch off nothing
    // is drawn.
    XData* data = NewGel();
    const LaneIndex left = AddLadder(data, 30);
    const LaneIndex right = AddLadder(data, 170);
    UseEquation(data, 4);
    SetLadderStandards(data, left);
    SetLadderStandards(data, right);
    RunlenDocData* d = Runlen(data);
    ASSERT_GT(d->IsCalibrated(0), 0);
    const auto draw = [&] { return DrawnOnWhite(*d); };
    const short row = short(std::lround(PositionOf(Ladder()[2])));
    const SV::Bitmap on = draw();
    const auto inked = [&](const SV::Bitmap& b, short x, short y) {
        for (short dy = -1; dy <= 1; ++dy)
            if (b.GetPixelColor(x, short(y + dy)).GetGreen() < 0x8000) return true;
        return false;
    };
    EXPECT_TRUE(inked(on, 100, row)) << "between the lanes";
    EXPECT_FALSE(inked(on, 100, short(row + 40))) << "between two standards";
    d->GetCali().ClearFlags(RUNLEN_DRAW_ON_IMAGE);
    EXPECT_FALSE(inked(draw(), 100, row));
}

TEST_F(Control, regressionTheStandardLabelsOnTheImageDoNotLieOverEachOther)
{
    // Labels of 20 points on an image without a pixel size are 20 pixels
    // high, and the standards 10000 and 8000 lie 12.5 rows apart: each
    // label ran into the next. They are now no higher than the standards'
    // distance, so the row just below the next standard's line (above its
    // own label's letters) stays blank beside the labels.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 100);
    UseEquation(data, 4);
    SetLadderStandards(data, marker);
    RunlenDocData* d = Runlen(data);
    ASSERT_GT(d->IsCalibrated(0), 0);
    d->SetFontHeight(0, 20, 2);
    const SV::Bitmap b = DrawnOnWhite(*d);
    const auto inkedRow = [&](short y) {
        for (short x = 0; x < 90; ++x)
            if (b.GetPixelColor(x, y).GetGreen() < 0x8000) return true;
        return false;
    };
    bool anyLabel = false;
    for (short y = 60; y < 80; ++y)
        anyLabel = anyLabel || inkedRow(y);
    EXPECT_TRUE(anyLabel) << "no label drawn";
    for (size_t k = 0; k + 1 < 4; ++k) {
        const short next = short(std::lround(PositionOf(Ladder()[k + 1])));
        EXPECT_FALSE(inkedRow(short(next + 1)))
            << "the label of " << Ladder()[k] << " reaches " << Ladder()[k + 1];
    }
}

TEST_F(Control, DocumentMessagesRecalibrateOnlyWhenAsked)
{
    // (20, 1002) with 1 only repaints; with 3 the records follow the lanes;
    // (20, 1001) without 0x10 re-selects rows only.
    XData* data = NewGel();
    const LaneIndex marker = AddLadder(data, 30);
    UseEquation(data, 4);
    SetLadderStandards(data, marker);
    RunlenDocData* d = Runlen(data);
    const int records = d->GetRecords().GetCount();
    std::vector<double> positions{PositionOf(3000)};
    LaneList& list = List(data);
    LineLaneRegion region(SV::T_POINT<int32_t>(120, 0), SV::T_POINT<int32_t>(120, HEIGHT - 1), 2,
                          255, LANE_VERTICAL);
    region.InitLength(nullptr);
    auto lane = std::make_shared<LineLane>(region, "", 1);
    lane->SetId(list.NewId());
    list.AddLane(lane);
    EXPECT_EQ(runlen->ReceiveMessage(20, 1002, 1, data), 1);
    EXPECT_EQ(d->GetRecords().GetCount(), records) << "a repaint only";
    EXPECT_EQ(runlen->ReceiveMessage(20, 1001, 0, data), 1);
    EXPECT_EQ(d->GetRecords().GetCount(), records + 1) << "the records follow the lanes";
    EXPECT_EQ(runlen->ReceiveMessage(20, 1002, 3, data), 1);
    EXPECT_EQ(runlen->ReceiveMessage(0, 1003, 0, data), 0) << "the pixel length, answered 0";
    EXPECT_EQ(runlen->ReceiveMessage(20, 1002, 3, nullptr), 0) << "no evaluation";
    EXPECT_EQ(runlen->ReceiveCommand(1104, 0, nullptr), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
