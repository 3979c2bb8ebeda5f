// The schematic panel of the elemental control on real display data: the
// data list of the filter and the slide with their undo steps, the channel
// list steering the channel or the ratio's client, method and colour count
// with the windows they show, thresholds typed and limits dragged on the
// colour scale as one undo step each, ratio thresholds as fold changes,
// the standard-deviation labels against numpy, the empty state and the
// histogram strip.
#include "array/display/elemental_color.h"
#include "array/quantify/elemental_histogram.h"
#include "modules/array-analysis/elemental_histogram.h"
#include "gui/numeric_ctl.h"
#include "modules/array-analysis/tests/feature_table_fixture.h"
#include "modules/array-analysis/tests/schematic_fixture.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace schematictest;
using SPoint = SV::T_POINT<short>;

// Sixteen integrals of no pattern.
const std::vector<double> kValues = {812, 95,  433, 1270, 640, 51,  388, 977,
                                     150, 705, 1330, 262, 549, 901, 34,  1118};

// The helpers leave the control showing a fresh evaluation, so a test can go straight to PanelOf
// for the panel, Elemental for the display data and Steps for the undo count. User actions are
// played by setting a list or field and, for the lists, calling the panel's handler.
class SchematicPanelTest : public SchematicTest
{
protected:
    // Sets up the filter case: the control is built first and the evaluation handed to it with
    // ActivateData, which fills the panel.
    XData* Filter()
    {
        MakeControl();
        XData* data = Evaluation(kValues, 4, 4);
        control->ActivateData(data);
        return data;
    }
    // A two-channel slide evaluation (channel 1 the spots times `factors`)
    // shown in the slide study's panel.
    XData* Slide(const std::vector<double>& factors)
    {
        // The slide study has to be active before MakeControl, because the control chooses its
        // panel from the active study while it is being built.
        app.GetStudyList()->SetActiveStudy(slide);
        MakeControl();
        XData* data = Evaluation(kValues, 4, 4, factors);
        control->ActivateData(data);
        return data;
    }
    // Moves the selection; the tests then call the panel's handler themselves. A failing ASSERT in
    // here leaves Pick but not the calling test, which goes on with the wrong entry selected.
    static void Pick(SV::ListBox& list, uint16_t entry)
    {
        list.SelectEntryPos(entry);
        ASSERT_EQ(list.GetSelectEntryPos(), entry);
    }
    static SV::MouseEvent Mouse(short x, short y, uint16_t clicks = 1)
    {
        return SV::MouseEvent(SPoint(x, y), clicks, 0, SV::MOUSE_LEFT);
    }
};

// The kind of panel is settled when the control is built, so each case needs a control of its own:
// the old one is terminated and the pointer cleared before the surroundings change and MakeControl
// runs again.
TEST_F(SchematicPanelTest, TheControlBuildsThePanelOfTheArrayKind)
{
    MakeControl();
    EXPECT_NE(PanelOf<PanelFilterSchematic>(), nullptr);
    control->Terminate();
    control = nullptr;

    app.GetStudyList()->SetActiveStudy(slide);
    MakeControl();
    EXPECT_NE(PanelOf<PanelSlideSchematic>(), nullptr);
    control->Terminate();
    control = nullptr;

    // A loaded comparison document wins, also in the slide study.
    auto* compare = new probetabletest::ListeningDocument(71);
    // Appended before MakeControl while the slide study is still active, so the comparison panel
    // has to win over the slide panel that the same study gave just above.
    app.GetXDocList()->Append(compare);
    MakeControl();
    PanelCompareSchematic* comparison = PanelOf<PanelCompareSchematic>();
    ASSERT_NE(comparison, nullptr);
    // The comparison shows the operation and the kind as text.
    XData* data = Evaluation(kValues, 4, 4);
    control->ActivateData(data);
    EXPECT_EQ(comparison->GetDataText().GetText().StdString(), "Data of Integral");
    // The command runs on the data, not through the panel, so the new text proves that the panel
    // follows changes made elsewhere. Kind 4 gives "Normalized" and operation 4 gives "Ratio of".
    ASSERT_TRUE(ChangeElementalDataCommand(*data, Part(data), 4, 4).Do());
    EXPECT_EQ(comparison->GetDataText().GetText().StdString(), "Ratio of Normalized");
    control->ActivateData(nullptr);
    EXPECT_EQ(comparison->GetDataText().GetText().StdString(), "");
    EXPECT_FALSE(comparison->IsEnabled());
}

// Checks the mapping between kinds and list entries in both directions: first from a stored kind
// to the entry shown, then from a chosen entry to the kind stored. The two are not exact inverses,
// because several kinds share an entry.
TEST_F(SchematicPanelTest, TheFilterDataListShowsAndSetsTheKind)
{
    XData* data = Filter();
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsEnabled());
    SV::ListBox& list = panel->GetDataList();
    ASSERT_EQ(list.GetEntryCount(), 8);
    const char* texts[8] = {"Integral",     "Background",        "Integral/Area", "Median",
                            "Integral-Bkg", "Integral/Area-Bkg", "Median-Bkg",    "Normalized"};
    for (uint16_t i = 0; i < 8; ++i)
        EXPECT_EQ(list.GetEntry(i).StdString(), texts[i]);

    struct Shown
    {
        short kind;
        uint16_t entry;
    };
    // Pairs of stored kind and entry shown. Kinds 4 and 5 share entry 7, and kinds 6 and 12 show
    // entry 0 just as kind 0 does.
    const Shown shown[] = {{0, 0}, {1, 4}, {2, 2}, {3, 5}, {4, 7}, {5, 7},
                           {6, 0}, {8, 3}, {9, 6}, {11, 1}, {12, 0}};
    ElementalData& e = Elemental(data);
    for (const Shown& s : shown) {
        // The parameter is a copy, so the change counts once it is set back. This way round goes
        // past the undo commands, which is why the panel is refreshed by hand with UpdatePanel.
        ElementalParameter p = e.GetElementalParameter();
        p.SetElemental(s.kind);
        e.SetElementalParameter(p);
        panel->UpdatePanel();
        EXPECT_EQ(list.GetSelectEntryPos(), s.entry) << "kind " << s.kind;
    }
    // Kind 5 shows "Normalized"; choosing it stores kind 4, one undo step.
    ASSERT_EQ(list.GetSelectEntryPos(), 0); // kind 12 shows entry 0
    ElementalParameter p = e.GetElementalParameter();
    p.SetElemental(5);
    e.SetElementalParameter(p);
    panel->UpdatePanel();
    const size_t before = Steps(data);
    // The refresh has already put the list on entry 7, so the handler runs without a Pick. It
    // answers 1 when there is display data to work on, and 0 without, as the test of the empty
    // panel shows.
    EXPECT_EQ(panel->DataHdl(&list), 1);
    EXPECT_EQ(e.GetElementalParameter().GetElemental(), 4);
    EXPECT_EQ(Steps(data), before + 1);
    EXPECT_EQ(UndoName(data), "Change schematic data");
    // Each entry stores its kind with operation 0.
    const short kinds[8] = {0, 11, 2, 8, 1, 3, 9, 4};
    // Entry by entry this leads back to the first table: entry 4 stores kind 1, which was shown as
    // entry 4. The handler's own refresh must leave the selection where the user put it.
    for (uint16_t i = 0; i < 8; ++i) {
        Pick(list, i);
        (void)panel->DataHdl(&list);
        EXPECT_EQ(e.GetElementalParameter().GetElemental(), kinds[i]) << "entry " << i;
        EXPECT_EQ(e.GetOperation(), 0);
        EXPECT_EQ(list.GetSelectEntryPos(), i) << "the refresh shows the entry chosen";
    }
    // The last two entries stored kinds 9 and 4, so one undo leads from 4 back to 9.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(e.GetElementalParameter().GetElemental(), 9);
}

// The method decides which of two windows is visible, the threshold fields for method 0 or the
// standard-deviation labels for method 1, and the colour count decides how many rows the visible
// one lays out.
TEST_F(SchematicPanelTest, MethodAndColourCountChooseTheWindowsAndFields)
{
    XData* data = Filter();
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    ElementalData& e = Elemental(data);
    SV::ListBox& method = panel->GetMethodList();
    ASSERT_EQ(method.GetEntryCount(), 2);
    EXPECT_EQ(method.GetEntry(0).StdString(), "Data +[-] X");
    EXPECT_EQ(method.GetEntry(1).StdString(), "Mean +[-] SD");

    // The method shown chosen again: nothing to undo.
    Pick(method, 0);
    // The handler still answers 1 although it records no step: choosing what is already stored
    // counts as handled.
    EXPECT_EQ(panel->MethodHdl(&method), 1);
    EXPECT_EQ(Steps(data), 0u);
    EXPECT_TRUE(panel->GetThresholds().IsVisible());
    EXPECT_FALSE(panel->GetStatistic().IsVisible());

    Pick(method, 1);
    (void)panel->MethodHdl(&method);
    EXPECT_EQ(Steps(data), 1u);
    EXPECT_EQ(UndoName(data), "Change schematic method");
    EXPECT_EQ(e.GetElementalParameter().GetMethod(), 1);
    EXPECT_FALSE(panel->GetThresholds().IsVisible());
    EXPECT_TRUE(panel->GetStatistic().IsVisible());
    EXPECT_FALSE(panel->GetScale().IsDraggable()) << "standard-deviation limits do not move";
    // No UpdatePanel follows here, so the undo itself has to bring the list and the windows back.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(method.GetSelectEntryPos(), 0);
    EXPECT_TRUE(panel->GetThresholds().IsVisible());

    // 3, 5 and 7 colours, as the field steps; a typed even count takes the
    // odd one below.
    struct Count
    {
        int32_t typed;
        short colours;
    };
    // The order matters, as each row starts from the count the row before left. Typing 6 after 7
    // gives 5 and is a step; typing 4 after 3 gives 3 again and is none.
    const Count counts[] = {{5, 5}, {7, 7}, {6, 5}, {3, 3}, {4, 3}};
    for (const Count& c : counts) {
        // Count and steps are read before the field changes, since setting the value runs the
        // whole change at once, without a handler called by the test.
        const short before = e.GetColorCount();
        const size_t steps = Steps(data);
        panel->GetColorCount().SetValue(c.typed);
        EXPECT_EQ(e.GetColorCount(), c.colours) << c.typed;
        EXPECT_EQ(e.GetElementalParameter().GetNumColors(), c.colours) << c.typed;
        EXPECT_EQ(Steps(data), steps + (before != c.colours ? 1 : 0)) << c.typed;
        if (before != c.colours) {
            EXPECT_EQ(UndoName(data), "Change schematic color count");
        }
        EXPECT_EQ(panel->GetColorCount().GetValue(), c.colours);
        EXPECT_EQ(panel->GetThresholds().GetLaidOutCount(), c.colours);
        // Colours meet at limits, so n colours have n - 1 of them: five colours give four limit
        // rows and show the fields 0 to 3.
        EXPECT_EQ(panel->GetScale().GetLimitRows().size(), size_t(c.colours - 1));
        for (int i = 0; i < ThresholdInfoWindow::FIELDS; ++i)
            EXPECT_EQ(panel->GetThresholds().GetField(i).IsVisible(), i + 1 < c.colours)
                << c.colours << " colours, field " << i;
    }
}

// Both ways of changing a threshold end in the same stored form: the field's value divided by the
// unit factor. A drag passes through the field too, so what is stored is what the user read there.
TEST_F(SchematicPanelTest, ATypedThresholdAndADraggedLimitAreOneUndoStepEach)
{
    XData* data = Filter();
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    ElementalData& e = Elemental(data);
    ASSERT_TRUE(e.IsValid());
    // Thresholds are stored without the unit; the fields show them times this factor. Comparisons
    // with a field therefore allow half a unit of its last digit, 0.005 for two digits.
    const double u = e.GetUnitFactor();
    ThresholdInfoWindow& fields = panel->GetThresholds();
    // The fields show the stored thresholds.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(GdiUtil::GetDoubleValue(fields.GetField(i)), e.GetThreshold(short(i)) * u,
                    0.5 * std::pow(10.0, -fields.GetField(i).GetDecimalDigits()))
            << i;

    // Typed: the field's value divided by the unit factor.
    const double typed = std::round((e.GetThreshold(0) * u + 10) * 100) / 100;
    // The field may round what it is given to its own digits, so the stored threshold is checked
    // against the value read back from the field and not against the number typed.
    GdiUtil::SetDoubleValue(fields.GetField(0), typed);
    EXPECT_EQ(Steps(data), 1u);
    EXPECT_EQ(UndoName(data), "Change schematic threshold");
    EXPECT_DOUBLE_EQ(e.GetThreshold(0), GdiUtil::GetDoubleValue(fields.GetField(0)) / u);

    // Dragged: the upper limit 12 rows up, its field following.
    ColorDisplayWindow& scale = panel->GetScale();
    ASSERT_TRUE(scale.IsDraggable());
    // A copy on purpose: the rows before the drag are needed again after the undo. Rows count from
    // the top and larger values lie higher, so moving up 12 rows means subtracting 12 and must
    // raise the value.
    const std::vector<short> rows = scale.GetLimitRows();
    ASSERT_EQ(rows.size(), 2u);
    const double upper = e.GetThreshold(1);
    // Pressing on a limit's row inside the colour column takes hold of that limit; GetDragLimit
    // then gives its index, and -1 while none is held.
    scale.MouseButtonDown(Mouse(5, rows[1]));
    ASSERT_EQ(scale.GetDragLimit(), 1);
    const short target = short(rows[1] - 12);
    scale.MouseMove(Mouse(5, target));
    EXPECT_EQ(scale.GetLimitRows()[1], target);
    // The expected value is computed from the row the same way round as the scale does it, with
    // the window's height as the range of rows. It is a stored value, hence the factor u in the
    // comparison with the field.
    const double atRow =
        SchematicScale::ValueAtRow(*scale.GetColorInfo(), target, scale.GetOutputSizePixel().Height());
    EXPECT_GT(atRow, upper);
    EXPECT_NEAR(GdiUtil::GetDoubleValue(fields.GetField(1)), atRow * u,
                0.5 * std::pow(10.0, -fields.GetField(1).GetDecimalDigits()));
    EXPECT_EQ(Steps(data), 1u) << "nothing is stored while dragging";
    scale.MouseButtonUp(Mouse(5, target));
    EXPECT_EQ(scale.GetDragLimit(), -1);
    // Releasing the button stores the limit, so a drag is one step however many moves it had.
    EXPECT_EQ(Steps(data), 2u);
    EXPECT_EQ(UndoName(data), "Change schematic threshold");
    EXPECT_DOUBLE_EQ(e.GetThreshold(1), GdiUtil::GetDoubleValue(fields.GetField(1)) / u);
    // The stored value was rounded by the field, so its row, computed anew, may lie one beside the
    // row where the mouse was released.
    EXPECT_LE(std::abs(scale.GetLimitRows()[1] - target), 1) << "the scale shows the new limit";

    data->GetUndoBuffer().Undo();
    // Compared exactly: the undo has to put back the old value itself, not one recomputed from a
    // row or from a rounded field.
    EXPECT_EQ(e.GetThreshold(1), upper);
    EXPECT_EQ(scale.GetLimitRows()[1], rows[1]);

    // A press beside the limits or right of the column drags nothing.
    scale.MouseButtonDown(Mouse(30, rows[0]));
    EXPECT_EQ(scale.GetDragLimit(), -1);
    scale.MouseButtonDown(Mouse(5, short((rows[0] + rows[1]) / 2)));
    EXPECT_EQ(scale.GetDragLimit(), -1);
}

// The labels are compared with figures computed outside the program from the same sixteen values,
// so an error shared by the program's statistic and its labels would still show.
TEST_F(SchematicPanelTest, StandardDeviationLabelsAreNumpysMeanMinusAndPlusThreeDeviations)
{
    XData* data = Filter();
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    ElementalData& e = Elemental(data);
    // The pitch is kept in tenths of a standard deviation: 30 stands for 3.0, and the field shows
    // it that way.
    ASSERT_EQ(e.GetElementalParameter().GetPitchSD(), 30);
    ASSERT_TRUE(ChangeElementalMethodCommand(*data, Part(data), 1).Do());
    StatisticInfoWindow& labels = panel->GetStatistic();
    ASSERT_TRUE(labels.IsVisible());
    EXPECT_EQ(labels.GetPitch().GetValue(), 30);
    EXPECT_EQ(labels.GetPitch().GetText().StdString(), "3.0");
    ASSERT_EQ(labels.GetLaidOutCount(), 3);

    std::ostringstream args;
    // Seventeen significant digits carry a double through text without loss, so the script works
    // on exactly the values the evaluation was made from.
    args.precision(17);
    for (double v : kValues)
        args << v << ' ';
    const std::string out = probetabletest::RunScript("schematic_sd_check.py", args.str());
    double mean = 0, lower = 0, upper = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf %lf", &mean, &lower, &upper), 3) << out;

    // The text: "-3.0: " or "+3.0: " and the value in the unit's digits.
    const double tolerance = 0.5 * std::pow(10.0, -std::max<short>(e.GetUnitDigits(), 0)) + 1e-9;
    // Searching backwards from position 0 can match at the start alone, so this checks the prefix;
    // the number behind it is then parsed.
    auto value = [](const std::string& text, const char* prefix) {
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        return std::stod(text.substr(std::string(prefix).size()));
    };
    EXPECT_NEAR(value(labels.GetLabel(0).GetText().StdString(), "-3.0: ") / e.GetUnitFactor(),
                lower, tolerance);
    EXPECT_NEAR(value(labels.GetLabel(1).GetText().StdString(), "+3.0: ") / e.GetUnitFactor(),
                upper, tolerance);
    EXPECT_NEAR(std::stod(labels.GetMean().GetText().StdString()) / e.GetUnitFactor(), mean,
                tolerance);
    // Three colours have two limits, so the third label has nothing to show.
    EXPECT_FALSE(labels.GetLabel(2).IsVisible());

    // The pitch field: one undo step, the labels follow (pitch 1.5).
    labels.GetPitch().SetValue(15);
    EXPECT_EQ(UndoName(data), "Change schematic SD pitch");
    EXPECT_EQ(e.GetElementalParameter().GetPitchSD(), 15);
    // With three colours the labels stand one pitch from the mean, and 15 tenths make that 1.5.
    EXPECT_EQ(labels.GetLabel(0).GetText().StdString().rfind("-1.5: ", 0), 0u);
    // Seven colours: six labels, three on each side of the mean.
    ASSERT_TRUE(ChangeElementalColorCountCommand(*data, Part(data), 7).Do());
    EXPECT_EQ(labels.GetLaidOutCount(), 7);
    // Labels run upwards from the lowest: -3, -2 and -1 pitches, then +1, +2 and +3. With a pitch
    // of 1.5 the outermost are 3 * 1.5 = 4.5 from the mean.
    const char* prefixes[6] = {"-4.5: ", "-3.0: ", "-1.5: ", "+1.5: ", "+3.0: ", "+4.5: "};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(labels.GetLabel(i).IsVisible()) << i;
        EXPECT_EQ(labels.GetLabel(i).GetText().StdString().rfind(prefixes[i], 0), 0u)
            << labels.GetLabel(i).GetText().StdString();
    }
    // Label 3 is +1.5 and label 2 is -1.5. Pixel rows grow downwards, so the larger value needs
    // the smaller Y.
    EXPECT_LT(labels.GetLabel(3).GetPosPixel().Y(), labels.GetLabel(2).GetPosPixel().Y());
}

// One channel list serves two stored numbers: the client index while a ratio is shown, the spot
// channel otherwise. Both changes carry the same undo name, so the test reads both numbers each
// time to tell which one moved.
TEST_F(SchematicPanelTest, SlideChannelsAndRatioClientsUndoUnderOneName)
{
    XData* data = Slide({2, 0.5, 1, 4});
    PanelSlideSchematic* panel = PanelOf<PanelSlideSchematic>();
    ASSERT_NE(panel, nullptr);
    ElementalData& e = Elemental(data);
    SV::ListBox& list = panel->GetDataList();
    SV::ListBox& channels = panel->GetChannelList();
    ASSERT_EQ(list.GetEntryCount(), 11);
    EXPECT_EQ(list.GetEntry(9).StdString(), "Ratio");
    EXPECT_EQ(list.GetEntry(10).StdString(), "Log Ratio");
    ASSERT_EQ(channels.GetEntryCount(), 2);
    EXPECT_EQ(channels.GetEntry(0).StdString(), "Cy3");
    EXPECT_EQ(channels.GetEntry(1).StdString(), "Cy5");

    // "Log Ratio": a channel chosen is the ratio's client.
    Pick(list, 10);
    (void)panel->DataHdl(&list);
    EXPECT_EQ(e.GetOperation(), 516);
    EXPECT_EQ(list.GetSelectEntryPos(), 10);
    // Both numbers are noted before any choice, for the checks that one stays while the other
    // changes and for the undo at the end.
    const short channel = e.GetElementalParameter().GetChannel();
    const short client = e.GetRatioParameter().GetClientIndex();
    // The other one of the two channels, so that the choice is a real change and leaves a step to
    // undo.
    const uint16_t other = client == 0 ? 1 : 0;
    Pick(channels, other);
    (void)panel->ChannelHdl(&channels);
    EXPECT_EQ(e.GetRatioParameter().GetClientIndex(), other);
    EXPECT_EQ(e.GetElementalParameter().GetChannel(), channel);
    EXPECT_EQ(UndoName(data), "Change schematic array channel");
    EXPECT_EQ(channels.GetSelectEntryPos(), other) << "the client is shown";

    // "Mean": the channel itself.
    Pick(list, 2);
    (void)panel->DataHdl(&list);
    EXPECT_EQ(e.GetElementalParameter().GetElemental(), 6);
    EXPECT_EQ(e.GetOperation(), 0);
    const uint16_t next = e.GetElementalParameter().GetChannel() == 0 ? 1 : 0;
    Pick(channels, next);
    (void)panel->ChannelHdl(&channels);
    EXPECT_EQ(e.GetElementalParameter().GetChannel(), next);
    EXPECT_EQ(e.GetRatioParameter().GetClientIndex(), other);
    EXPECT_EQ(UndoName(data), "Change schematic array channel");

    // Four steps lie on the buffer: the log ratio, the client, the mean and the channel. Undoing
    // three of them leaves the first, whose name is checked last.
    data->GetUndoBuffer().Undo(); // the channel
    EXPECT_EQ(e.GetElementalParameter().GetChannel(), channel);
    data->GetUndoBuffer().Undo(); // the kind
    data->GetUndoBuffer().Undo(); // the client
    EXPECT_EQ(e.GetRatioParameter().GetClientIndex(), client);
    EXPECT_EQ(UndoName(data), "Change schematic data");
}

// A channel chosen stays chosen whatever value the data list shows next:
// the channel list shows it and the diagram that channel's values.
TEST_F(SchematicPanelTest, ChangingTheSlideDataKeepsTheChosenChannel)
{
    XData* data = Slide({2, 0.5, 1, 4});
    PanelSlideSchematic* panel = PanelOf<PanelSlideSchematic>();
    ASSERT_NE(panel, nullptr);
    ElementalData& e = Elemental(data);
    SV::ListBox& list = panel->GetDataList();
    SV::ListBox& channels = panel->GetChannelList();
    ASSERT_EQ(channels.GetEntryCount(), 2);
    Pick(channels, 1);
    (void)panel->ChannelHdl(&channels);
    ASSERT_EQ(e.GetElementalParameter().GetChannel(), 1);
    // These entries all come before 9 and 10, the two ratios, so the channel list has to show the
    // spot channel throughout.
    for (const uint16_t entry : {2, 4, 7, 0, 8}) {
        SCOPED_TRACE(list.GetEntry(entry).StdString());
        Pick(list, entry);
        (void)panel->DataHdl(&list);
        EXPECT_EQ(e.GetElementalParameter().GetChannel(), 1);
        EXPECT_EQ(channels.GetSelectEntryPos(), 1) << "the channel list shows the channel";
    }
    // A ratio shows its client channel, a value again the spot channel:
    // each is kept on its own.
    const short client = e.GetRatioParameter().GetClientIndex();
    Pick(list, 9);
    (void)panel->DataHdl(&list);
    EXPECT_EQ(channels.GetSelectEntryPos(), client);
    Pick(list, 3);
    (void)panel->DataHdl(&list);
    EXPECT_EQ(channels.GetSelectEntryPos(), 1);
    EXPECT_EQ(e.GetRatioParameter().GetClientIndex(), client);
}

// A ratio below 1 is shown as the negative of its reciprocal: 0.5 becomes -1 / 0.5 = -2. Typing
// works in both notations, but the stored threshold is the plain ratio divided by the unit factor.
TEST_F(SchematicPanelTest, RatioThresholdsAreShownAndTypedAsFoldChanges)
{
    XData* data = Slide({2, 0.5, 1, 4, 3, 0.25});
    PanelSlideSchematic* panel = PanelOf<PanelSlideSchematic>();
    ASSERT_NE(panel, nullptr);
    ElementalData& e = Elemental(data);
    // The client channel over the master, no cut-off by the background.
    ElementalRatioParameter r = e.GetRatioParameter();
    // Set directly and before "Ratio" is chosen, so that the switch below already works with
    // channel 1 as client.
    r.SetCutOffMethod(0);
    r.SetClientIndex(1);
    e.SetRatioParameter(r);
    Pick(panel->GetDataList(), 9);
    (void)panel->DataHdl(&panel->GetDataList());
    ASSERT_EQ(e.GetOperation(), 4);
    ASSERT_TRUE(e.IsValid());
    ASSERT_EQ(e.GetColorCount(), 3);
    const double u = e.GetUnitFactor();
    ThresholdInfoWindow& fields = panel->GetThresholds();

    // The stored ratio 0.5 shows as -2.
    if (e.GetThreshold(0) != 0.5 / u) {
        ASSERT_TRUE(ChangeElementalThresholdCommand(*data, Part(data), 0, 0.5 / u).Do());
    }
    EXPECT_DOUBLE_EQ(GdiUtil::GetDoubleValue(fields.GetField(0)), -2);
    EXPECT_LT(e.GetThreshold(1) * u, 100) << "room above";

    // -4 stores 0.25, -2 stores 0.5 again; each one undo step.
    struct Typed
    {
        double typed, stored;
    };
    // A negative entry is turned into its reciprocal, so -4 gives 1 / 4 = 0.25, while 0.8 is taken
    // as the ratio it is. Each value differs from the one stored before it, starting at 0.5, so
    // each must add one step.
    const Typed typed[] = {{-4, 0.25}, {-2, 0.5}, {0.8, 0.8}};
    for (const Typed& t : typed) {
        const size_t steps = Steps(data);
        GdiUtil::SetDoubleValue(fields.GetField(0), t.typed);
        EXPECT_EQ(Steps(data), steps + 1) << t.typed;
        EXPECT_DOUBLE_EQ(e.GetThreshold(0), t.stored / u) << t.typed;
        EXPECT_TRUE(std::isfinite(e.GetThreshold(0)));
    }
    // The ratio typed that is stored already: no step, the field shows
    // the stored ratio again.
    GdiUtil::SetDoubleValue(fields.GetField(0), -2);
    ASSERT_EQ(e.GetThreshold(0), 0.5 / u);
    // Counted after -2 has stored 0.5. Typing 0.5 then means the same ratio in the other notation,
    // so nothing changes in the data, yet the field has to be rewritten from 0.5 to -2.
    const size_t steps = Steps(data);
    GdiUtil::SetDoubleValue(fields.GetField(0), 0.5);
    EXPECT_EQ(Steps(data), steps);
    EXPECT_DOUBLE_EQ(GdiUtil::GetDoubleValue(fields.GetField(0)), -2);
    GdiUtil::SetDoubleValue(fields.GetField(0), 0.8);
    // The ratio 0.8 shows as its fold change.
    EXPECT_NEAR(GdiUtil::GetDoubleValue(fields.GetField(0)), -1.25,
                0.5 * std::pow(10.0, -fields.GetField(0).GetDecimalDigits()) + 1e-9);
}

// Starts from method 1, because the empty panel goes back to method 0: had the panel been left at
// its first state, the checks below would pass without any reset.
TEST_F(SchematicPanelTest, WithoutDisplayDataThePanelIsEmptyAndDoesNothing)
{
    XData* data = Filter();
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    Pick(panel->GetMethodList(), 1);
    (void)panel->MethodHdl(&panel->GetMethodList());
    ASSERT_EQ(Steps(data), 1u);

    control->ActivateData(nullptr);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_EQ(panel->GetMethodList().GetSelectEntryPos(), 0);
    EXPECT_EQ(panel->GetDataList().GetSelectEntryPos(), 0);
    EXPECT_EQ(panel->GetColorCount().GetValue(), 3);
    EXPECT_EQ(panel->GetScale().GetColorInfo(), nullptr);
    EXPECT_TRUE(panel->GetScale().GetLimitRows().empty());
    EXPECT_TRUE(panel->GetThresholds().IsVisible());
    EXPECT_FALSE(panel->GetThresholds().IsEnabled());
    EXPECT_EQ(panel->GetThresholds().GetLaidOutCount(), 3);
    EXPECT_FALSE(panel->GetStatistic().IsVisible());
    // Entry 1 would be a change of method if there were data, so the 0 returned and the unchanged
    // step count show that the handler stops for lack of data.
    Pick(panel->GetMethodList(), 1);
    EXPECT_EQ(panel->MethodHdl(&panel->GetMethodList()), 0);
    EXPECT_EQ(panel->DataHdl(&panel->GetDataList()), 0);
    EXPECT_EQ(Steps(data), 1u);
    // Without colour information there are no limit rows, so a press in the column finds nothing
    // to hold.
    panel->GetScale().MouseButtonDown(Mouse(5, 100));
    EXPECT_EQ(panel->GetScale().GetDragLimit(), -1);
}

// No histogram document is loaded here, so the strip begins with its background alone and the test
// hands it histograms of its own.
TEST_F(SchematicPanelTest, TheHistogramStripShowsTheClassesOrOnlyItsBackground)
{
    (void)Filter();
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    const SV::RGB8 fill = SV::Color::GetNamedRGB(SV::COL_HIGHLIGHT);
    // Counts the bar pixels in one row, which is the length of the bar there. The strip is fetched
    // on each call, so the count belongs to the histogram set last.
    auto filled = [&](short row) {
        const SV::Bitmap& strip = panel->GetHistogram().GetStrip();
        int n = 0;
        for (short x = 0; x < strip.GetSizePixel().Width(); ++x)
            n += strip.GetPixelColor(x, row).GetRGB() == fill ? 1 : 0;
        return n;
    };
    const SV::Bitmap& strip = panel->GetHistogram().GetStrip();
    ASSERT_FALSE(strip.IsEmpty());
    const short h = strip.GetSizePixel().Height();
    for (short y = 0; y < h; ++y)
        ASSERT_EQ(filled(y), 0) << "row " << y;

    // Values 0 ... 100: a tall class at the top, a short one at the bottom.
    ElementalHistogram histogram;
    // Ten classes of width 10: the forty values of 95 fall into the highest class and the single 5
    // into the lowest.
    histogram.Init(0, 100, 10);
    for (int i = 0; i < 40; ++i)
        histogram.AddValue(95);
    histogram.AddValue(5);
    panel->GetHistogram().SetHistogram(&histogram.GetHistogramInfo());
    ASSERT_EQ(strip.GetSizePixel().Height(), h);
    // Each of the ten classes takes about h / 10 rows, so h / 40 lies a quarter of the way into
    // the top class, clear of its edges; the other row is its mirror image at the bottom.
    const int top = filled(short(h / 40)), bottom = filled(short(h - 1 - h / 40));
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
    EXPECT_GT(top, bottom) << "more counts reach further left";
    EXPECT_LE(filled(short(h / 2)), 1) << "an empty class: the outline of the right column";
    // A hundred classes, two of them counted (more classes than the
    // strip has rows per class): the empty ones stay at the right column.
    ElementalHistogram sparse;
    sparse.Init(0, 100, 100);
    sparse.AddValue(10.5);
    sparse.AddValue(10.5);
    sparse.AddValue(70.5);
    panel->GetHistogram().SetHistogram(&sparse.GetHistogramInfo());
    // A value v lies at row h - 1 - v * h / 100. With a height of 200, for example, 10.5 would be
    // at row 199 - 21 = 178. The halves aim at the middle of a class of width 1.
    const double rowsPerValue = double(h) / 100;
    for (double v : {30.5, 50.5, 90.5})
        EXPECT_LE(filled(short(h - 1 - v * rowsPerValue)), 1) << "empty class at " << v;
    EXPECT_GT(filled(short(h - 1 - 10.5 * rowsPerValue)), 1);
    EXPECT_GT(filled(short(h - 1 - 70.5 * rowsPerValue)), 1);
    // Back to the first histogram, whose top class surely has a bar at row h / 40 for the check of
    // the rightmost pixel.
    panel->GetHistogram().SetHistogram(&histogram.GetHistogramInfo());
    // The counts grow leftwards from the right column.
    EXPECT_EQ(strip.GetPixelColor(short(strip.GetSizePixel().Width() - 1), short(h / 40)).GetRGB(),
              fill);
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

// Here the classes come from the histogram document. The strip drawn by the notifications is
// compared with one drawn on request from the same classes, so a strip left at the old kind would
// differ.
TEST_F(SchematicPanelTest, TheHistogramStripFollowsTheHistogramDocument)
{
    auto* histogramDoc = new FilterHistogramDoc(DynamicLibrary(), "zidi2510test",
                                                GridHistogramDoc::FILTER_NAME);
    app.GetXDocList()->Append(histogramDoc);
    MakeControl();
    XData* data = Evaluation(kValues, 4, 4);
    // The evaluation was made without going through this document, so its part is created first
    // and then initialised, both before the control shows the data.
    histogramDoc->CreateMissingDocData(*data);
    histogramDoc->InitData(*data, INITDATA_NEW);
    control->ActivateData(data);
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    // A new kind (the normalised values): the histogram document and the
    // panel both hear of it.
    ASSERT_TRUE(ChangeElementalDataCommand(*data, Part(data), 4, 0).Do());
    const GridHistogramDocData* histogram = GridHistogramDoc::GetHistogramData(data);
    ASSERT_NE(histogram, nullptr);
    ASSERT_TRUE(histogram->GetHistogramInfo().IsValid());
    // The strip drawn from the document's classes is the strip of a copy.
    HistogramWindow& strip = panel->GetHistogram();
    // This has to be a copy, because SetHistogram draws the strip anew; the reference taken
    // afterwards reads the new drawing.
    const SV::Bitmap shown = strip.GetStrip();
    strip.SetHistogram(&histogram->GetHistogramInfo());
    const SV::Bitmap& again = strip.GetStrip();
    ASSERT_EQ(shown.GetSizePixel(), again.GetSizePixel());
    const SV::RGB8 fill = SV::Color::GetNamedRGB(SV::COL_HIGHLIGHT);
    int filled = 0;
    for (short y = 0; y < shown.GetSizePixel().Height(); ++y)
        for (short x = 0; x < shown.GetSizePixel().Width(); ++x) {
            ASSERT_EQ(shown.GetPixelColor(x, y).GetRGB(), again.GetPixelColor(x, y).GetRGB());
            // Two empty strips would also be equal, so the bar pixels are counted to prove that
            // something was drawn.
            filled += shown.GetPixelColor(x, y).GetRGB() == fill ? 1 : 0;
        }
    EXPECT_GT(filled, 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
