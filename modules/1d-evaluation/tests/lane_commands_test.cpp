// The lane commands of the 1D profile document: flipping, expanding to the
// image edges (the bands stay on their places of the image, shown on a
// stripe image), a new lane width with its trail texts, and deleting
// baselines; undo puts the earlier lane objects back.
#include "data1d/baseline/base_line.h"
#include "gui/numeric_ctl.h"
#include "modules/1d-evaluation/lane_commands.h"
#include "modules/1d-evaluation/lane_region_commands.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Runs the lane commands on selected lanes and follows each from Do through the changed profiles
// to Undo. Expected samples are copied from the profile beforehand, so flipping and expanding are
// checked against real image values. Where a trail is read, its texts must name the lanes that
// were changed, with the lane's name in quotes if it has one. Undo has to restore the samples,
// bands, width or baseline that the command replaced.
class LaneCommands : public d1test::ScreenTest
{
protected:
    LaneCommands() { SV::TestSupport::EnsureApplication(); }
    // A 120 x 200 image with a bright stripe across rows 70 to 80.
    void OpenStripe()
    {
        // Both limits belong to the stripe, so it is 11 rows high, with 5000 against a background
        // of 100.
        tiff = WriteTiff("stripe.tif", 120, 200,
                         [](int, int y) { return y >= 70 && y <= 80 ? 5000 : 100; });
        data = NewData(tiff);
        lanes = Lanes(data);
        trail = new d1test::TrailPart(data);
        data->AddDocData(trail);
        Send(4, 1);
    }
    // Gives the first and last sample of a band, counted along the profile and not in image rows.
    // The band must exist.
    std::pair<int, int> Band(LaneIndex lane, PeakIndex band = 0)
    {
        const Peak& b = Profile(lane).GetPeakList().GetPeakAt(band);
        return {b.GetStart(), b.GetEnd()};
    }
};

TEST_F(LaneCommands, ExpandingKeepsTheBandsOnTheImage)
{
    OpenStripe();
    // The lane runs down from row 50 to row 150, both included, which gives 101 samples. Sample s
    // lies on row 50 + s, so stripe rows 70 to 80 are samples 20 to 30.
    ASSERT_TRUE(Draw(P(60, 50), P(60, 150), 3));
    LaneAt(0)->SetSelected(-1, true);
    const std::vector<double> before = Profile(0).GetRawData().Y();
    ASSERT_EQ(before.size(), 101u);
    EXPECT_GT(before[25], 10 * before[5]) << "the stripe at samples 20 to 30";
    AddBand(0, 20, 30);
    // Holding the old lane keeps it alive while the command replaces it, so the comparison after
    // the undo is about the same object and not a reused address.
    const std::shared_ptr<Lane> old = LaneAt(0);

    ExpandLanesToEdgeCommand expand(*data, lanes);
    ASSERT_TRUE(expand.Do());
    const std::vector<double>& after = Profile(0).GetRawData().Y();
    ASSERT_EQ(after.size(), 200u) << "from the top to the bottom edge";
    // The lane now starts at row 0, so 50 samples come before the old first one and the band moves
    // from 20-30 to 70-80, where sample and row numbers agree.
    EXPECT_EQ(Band(0), (std::pair<int, int>{70, 80})) << "moved with the samples put before";
    // Sample 60 lies on a dark row of the expanded lane and serves as the background value.
    for (int s = 70; s <= 80; ++s)
        EXPECT_GT(after[size_t(s)], 10 * after[60]) << "the band still covers the stripe: " << s;
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Expand To Edge");
    Undo().Undo();
    EXPECT_EQ(LaneAt(0), old) << "the earlier lane object back";
    EXPECT_EQ(Band(0), (std::pair<int, int>{20, 30}));
    // The latest message is the one sent by the undo, since the list is read after it.
    EXPECT_EQ(recorder->Of(D1MSG_LANES_CHANGED).back().value, 3);
}

TEST_F(LaneCommands, FlipReversesTheProfilesWithTrail)
{
    Open(true);
    DrawThree();
    LaneAt(1)->SetName(SV::String("Marker"));
    (void)List().UnselectAll();
    // Two of the three lanes are selected, so the trail must hold exactly two lines.
    LaneAt(0)->SetSelected(-1, true);
    LaneAt(1)->SetSelected(-1, true);
    // A copy is needed here, because the profile is reversed by the command and compared again
    // after the undo.
    const std::vector<double> before = Profile(0).GetRawData().Y();
    ReverseProfilesCommand flip(*data, lanes);
    ASSERT_TRUE(flip.Do());
    std::vector<double> reversed(before.rbegin(), before.rend());
    // The vectors are compared for exact equality: flipping may only reorder the samples, not
    // compute them anew.
    EXPECT_EQ(Profile(0).GetRawData().Y(), reversed);
    const std::string n0 = std::to_string(LaneAt(0)->GetNumber());
    const std::string n1 = std::to_string(LaneAt(1)->GetNumber());
    EXPECT_EQ(trail->Texts().back(),
              (std::vector<std::string>{"Lane " + n0 + " reversed",
                                        "Lane " + n1 + " 'Marker' reversed"}));
    EXPECT_EQ(trail->trails.back().GetTag(), 401);
    Undo().Undo();
    EXPECT_EQ(Profile(0).GetRawData().Y(), before);
}

TEST_F(LaneCommands, WidthFromTheDialogAndItsTrail)
{
    Open(true);
    DrawThree();
    (void)List().UnselectAll();
    LaneAt(1)->SetSelected(-1, true);
    // A flat baseline at 300 from x = 0 to 100, tied to the lane by its id.
    BaseLine base(DPoint(0, 300.0), DPoint(100, 300.0), 0, LaneAt(1)->GetId());
    ASSERT_TRUE(List().SetBaseAt(1, &base, 0));
    ASSERT_TRUE(Profile(1).HasBaseNodes());
    AddBand(1, 65, 95);
    // The answer is registered before Do, which opens the dialog and returns only once it is
    // closed. The handler types 11 into the width field and presses OK.
    answers.OnDialog([](SV::ModalDialog& d) {
        GdiUtil::SetDoubleValue(*d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 1), 11.0);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    LaneWidthDialogCommand dialog(*data, lanes, doc);
    ASSERT_TRUE(dialog.Do());
    // The region keeps the width on each side of the centre line: 11 pixels are (11 - 1) / 2 = 5,
    // and the earlier 9 pixels are 4, as the undo shows.
    EXPECT_DOUBLE_EQ(LaneAt(1)->GetLaneRegion().GetWidth(), 5.0);
    EXPECT_FALSE(Profile(1).HasBaseNodes()) << "sampled again, the baseline went";
    EXPECT_EQ(Band(1), (std::pair<int, int>{65, 95})) << "the bands stay";
    const std::string n = std::to_string(LaneAt(1)->GetNumber());
    // The lost baseline gets a trail line of its own after the one for the width, so the record
    // shows this side effect too.
    EXPECT_EQ(trail->Texts().back(),
              (std::vector<std::string>{"Width of lane " + n + " changed from 9 pixel to 11 pixel",
                                        "Base line of lane " + n + " deleted"}));
    ASSERT_EQ(Undo().PastSize(), 1u) << "only the width command itself";
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Change Lane Width");
    Undo().Undo();
    EXPECT_DOUBLE_EQ(LaneAt(1)->GetLaneRegion().GetWidth(), 4.0);
}

TEST_F(LaneCommands, DeletingBaselines)
{
    Open(true);
    DrawThree();
    (void)List().UnselectAll();
    LaneAt(1)->SetName(SV::String("A"));
    LaneAt(1)->SetSelected(-1, true);
    BaseLine base(DPoint(0, 300.0), DPoint(100, 300.0), 0, LaneAt(1)->GetId());
    // The baseline is set on the list directly and not through a command.
    ASSERT_TRUE(List().SetBaseAt(1, &base, 0));
    DeleteBaseCommand remove(*data, lanes);
    ASSERT_TRUE(remove.Do());
    EXPECT_FALSE(Profile(1).HasBaseNodes());
    EXPECT_EQ(trail->Texts().back(),
              (std::vector<std::string>{"Base of Lane " + std::to_string(LaneAt(1)->GetNumber()) +
                                        " 'A' deleted"}));
    // The recorder is not cleared in this test, so the count of one covers the whole run up to
    // here, including the setting of the baseline.
    EXPECT_EQ(recorder->Of(D1MSG_BASELINE).size(), 1u);
    EXPECT_EQ(Undo().GetUndoGUIName().StdString(), "Delete Baselines") << "named as its menu item";
    Undo().Undo();
    EXPECT_TRUE(Profile(1).HasBaseNodes());
}

} // namespace VEXA_UNITY_ID
} // namespace
