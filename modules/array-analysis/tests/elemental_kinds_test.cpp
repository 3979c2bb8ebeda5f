// The slide and comparison kinds over the stand-in result table: the
// slide's copies of master and client, its scatter-plot announcement, the
// comparison's arrays from the comparison document's channels, and the
// document's settings and messages.
#include "array/quantify/array_channel.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/parameter_config.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/tests/grid_stand_in.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using analysistest::ChannelOf;
using analysistest::Spots;

// Two channels; channel 1 twice channel 0 on every spot.
std::unique_ptr<GridArray> TwoChannels()
{
    // Two fields of 2 x 2 spots make the 8 spots that the TotalCount checks expect. Channel 0 runs
    // from 10 to 80 and channel 1 from 20 to 160, so the ratio of the channels is the same on all
    // spots.
    auto grid = gridtest::OneLevel(gridtest::Fields(1, 2),
                                   [](short, short) { return gridtest::Spotting(2, 2, 2); });
    // The number of channels is set before the loop, which writes to GetValues(1) and so needs the
    // second channel to be there.
    grid->SetChannels(2);
    grid->InitGrid(15);
    double v = 10;
    for (GridDot* dot : Spots(*grid)) {
        dot->GetValues(0).SetIntegral(v);
        dot->GetValues(1).SetIntegral(2 * v);
        v += 10;
    }
    return grid;
}

TEST(SlideElementalDocData, CopiesMasterAndClientAndAnnouncesScatterPlotChanges)
{
    AnalysisApp app;
    XData* data = app.NewEvaluation(TwoChannels());
    // Built directly on the evaluation's data instead of being fetched with GetElementalData, so
    // the test itself chooses the kind. It is filled by the update pass that follows.
    SlideElementalDocData slide(app.elemental, 72, data);
    slide.UpdateData(ElementalDocData::UPDATE_COPY | ElementalDocData::UPDATE_LAYOUT);
    EXPECT_TRUE(slide.HasData());
    // 1 x 2 fields times 2 x 2 spots is 8, for the master as well as for the client.
    EXPECT_EQ(slide.GetCompareMaster().TotalCount(3), 8);
    EXPECT_EQ(slide.GetCompareClient().TotalCount(3), 8);
    EXPECT_EQ(slide.GetPendingFlags(), 0u);
    // The statistics are taken over pairs, on the log scale of the ratio.
    const ElementalStatisticData& s = slide.GetElementalData().GetElementalStatistic();
    // 1e100 stands for a missing value, so a minimum below it shows that at least one pair was
    // counted.
    EXPECT_LT(s.GetMin(), 1e100) << "values counted";

    app.recorder->messages.clear();
    slide.UpdateData(ElementalDocData::UPDATE_SCATTER);
    ASSERT_EQ(app.recorder->messages.size(), 1u);
    // The scatter-plot message has the sender 73, while the display's own messages come from 72.
    // With the scatter flag alone there is just this one message.
    EXPECT_EQ(app.recorder->messages[0].from, 73);
    EXPECT_EQ(app.recorder->messages[0].msg, 8);
    app.recorder->messages.clear();
    // Content and scatter are asked for together because each would send a message of its own; the
    // one flag has to hold back both.
    slide.UpdateData(ElementalDocData::UPDATE_SCATTER | ElementalDocData::UPDATE_CONTENT |
                     ElementalDocData::UPDATE_NO_BROADCAST);
    EXPECT_TRUE(app.recorder->messages.empty()) << "0x4000 keeps both quiet";
}

TEST(CompareElementalDocData, TakesItsArraysFromTheComparisonsChannels)
{
    AnalysisApp app;
    // The result table gets no grid, so any array found in the comparison can only have come from
    // the channels set below.
    XData* data = app.NewEvaluation(nullptr);
    CompareElementalDocData compare(app.elemental, 72, data);
    // Checked before any update or channel is set: both values are the starting state the
    // constructor gives this kind.
    EXPECT_EQ(compare.GetElementalData().GetOperation(), 4) << "ratio";
    EXPECT_EQ(compare.GetElementalData().GetElementalParameter().GetElemental(), 4) << "normalized";
    std::unique_ptr<GridArray> a = TwoChannels(), b = TwoChannels();
    // The master takes channel 1 and the client channel 0, so exchanged indices would be noticed.
    // Index 7 lies outside the two channels of the array.
    const auto masterChannel = ChannelOf(*a, 1), clientChannel = ChannelOf(*b, 0),
               outsideChannel = ChannelOf(*b, 7);
    const ArrayChannel &master = *masterChannel, &client = *clientChannel,
                       &outside = *outsideChannel;
    EXPECT_FALSE(compare.HasData());
    compare.SetCompareMaster(&master, false);
    EXPECT_FALSE(compare.HasData()) << "both arrays are needed";
    compare.SetCompareClient(&client, true);
    EXPECT_TRUE(compare.HasData());
    EXPECT_EQ(compare.GetElementalData().GetRatioParameter().GetMasterIndex(), 1);
    EXPECT_EQ(compare.GetElementalData().GetRatioParameter().GetClientIndex(), 0);
    // A channel outside the table keeps a default cut-off and no crash.
    compare.SetCompareClient(&outside, false);
    // The index is taken over as the channel gives it, even though the array has only the channels
    // 0 and 1.
    EXPECT_EQ(compare.GetElementalData().GetRatioParameter().GetClientIndex(), 7);
    // A null channel takes the master away again, and without it HasData is false although the
    // client is still set.
    compare.SetCompareMaster(nullptr, true);
    EXPECT_FALSE(compare.HasData());
    EXPECT_EQ(compare.GetPendingFlags(), 0u);
}

TEST(ElementalDoc, SettingsGoToTheIniGroupAndTheProtocolReadsOnlyPrintSettings)
{
    AnalysisApp app;
    const std::string ini = testing::TempDir() + "/elemental-prefs.ini";
    // A file left by an earlier run could supply the expected keys by itself, so it is removed
    // before the preferences are pointed at it.
    std::remove(ini.c_str());
    app.SetPreferencesName(SV::String(ini.c_str()));
    XData* data = app.NewEvaluation(TwoChannels());
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    part->GetElementalData().SetExcludeDots(GridDotFilter(0x1100, 0xB1));
    part->GetPrintParameter().SetLandscape(true);
    app.elemental->SaveConfig(*data, ElementalDoc::CONFIG_ALL);
    // The default passed to ReadKey is 0, so the expected value proves that SaveConfig wrote the
    // key.
    EXPECT_EQ(app.elemental->ReadKey(SV::String("ExcludeDotTypes"), short(0)), short(0x1100));
    EXPECT_EQ(app.elemental->ReadKey(SV::String("ExcludeDotQuality"), short(0)), short(0xB1));
    // Reading back: the high byte types, the low byte quality.
    app.elemental->WriteKey(SV::String("ExcludeDotTypes"), short(0x20FF));
    // Both keys carry bits in the byte that has to be dropped: 0x20FF leaves the types 0x2000, and
    // 0x7F01 leaves the quality 0x01.
    app.elemental->WriteKey(SV::String("ExcludeDotQuality"), short(0x7F01));
    // Turned off in memory after saving, so the true found after loading must come from the file.
    part->GetPrintParameter().SetLandscape(false);
    app.elemental->LoadConfig(*data, ElementalDoc::CONFIG_PROTOCOL);
    EXPECT_TRUE(part->GetPrintParameter().GetLandscape()) << "the \"Protocol\" print settings";
    // The file already says 0x20FF at this point, so the old 0x1100 shows that the protocol's load
    // left the filter alone.
    EXPECT_EQ(part->GetElementalData().GetExcludeDots().GetExcludeDotTypes(), 0x1100)
        << "150 does not read the display settings";
    // Without flags the display settings are read, and the values written above now arrive with
    // the unused byte masked off.
    app.elemental->LoadConfig(*data, 0);
    EXPECT_EQ(part->GetElementalData().GetExcludeDots().GetExcludeDotTypes(), 0x2000);
    EXPECT_EQ(part->GetElementalData().GetExcludeDots().GetExcludeDotQuality(), 0x01);
}

TEST(ElementalDoc, TheComparisonsChannelMessagesReachTheDisplay)
{
    AnalysisApp app;
    XData* data = app.NewEvaluation(TwoChannels());
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    std::unique_ptr<GridArray> other = TwoChannels();
    const auto owned = ChannelOf(*other, 1);
    const ArrayChannel& channel = *owned;
    // The message carries the address of the channel as its parameter. 1004 sets the client, whose
    // index and 8 spots are checked next.
    EXPECT_EQ(app.elemental->ReceiveMessage(71, 1004, XParam(&channel), data), 1);
    EXPECT_EQ(part->GetElementalData().GetRatioParameter().GetClientIndex(), 1);
    EXPECT_EQ(part->GetCompareClient().TotalCount(3), 8);
    // 1003 is the master's counterpart. A parameter of 0 is a null channel, and the message still
    // counts as handled.
    EXPECT_EQ(app.elemental->ReceiveMessage(71, 1003, 0, data), 1);
    EXPECT_FALSE(part->HasData()) << "no channel: an empty master";
    // 1005 from the comparison is not served, unlike the command of the same number that the
    // display data accepts.
    EXPECT_EQ(app.elemental->ReceiveMessage(71, 1005, 0, data), 0);
    // Without elemental data the messages are still handled.
    XData bare;
    // The data has no part for the display to work on, so the answer 1 depends on the message
    // alone, and the missing part must not be used.
    EXPECT_EQ(app.elemental->ReceiveMessage(71, 1001, 0, &bare), 1);
    EXPECT_EQ(app.elemental->ReceiveMessage(10, 2, 0, &bare), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
