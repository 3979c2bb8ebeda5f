// Lane overlays on the image as the 1D document data answers their events:
// accepted lanes become lanes of the list with one profile per image
// channel (checked against numpy), changed overlays rebuild their lane,
// degenerate overlays are refused, copies and duplicates, selection,
// deletion of lanes and bands with the messages that tell the other parts,
// the audit-trail texts of the overlay commands and the names of the work
// modes.
#include "base/audit_trail_info.h"
#include "base/persist/file_io.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "image/access/image_file_access.h"
#include "image/display/multi_gray_scale_image.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/dir_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using d1test::S;
using P = SV::T_POINT<int32_t>;

// Sends numbered overlay events to the 1D document data's handler, as the overlay commands would,
// and checks what becomes of the lanes. Open makes the evaluation and has to come first; Drawn
// then makes an overlay and Accept runs it through the creation events. Changes collect in a
// pending message, which event 40 flushes to the extensions, where the recorders keep it. Profiles
// are compared with sums that numpy takes from the same image file, so the expected values do not
// come from the code under test.
class OverlayEvents : public d1test::D1Test
{
protected:
    OverlayEvents()
    {
        quantity = new d1test::Recorder(21);
        runlength = new d1test::Recorder(30);
        app.GetXExtList()->Append(quantity);
        app.GetXExtList()->Append(runlength);
    }

    void Open(const std::string& name = "gel.tif")
    {
        // The path is kept because ColumnSums later reads the same file again.
        tiff = WriteGel(name, d1test::StandardGel());
        data = NewData(tiff);
        lanes = Lanes(data);
        Send(4, 1); // free lane editing
    }
    int32_t Send(int type, intptr_t value = 0, const OverlayPtr& overlay = OverlayPtr(),
                 OverlayVector* list = nullptr)
    {
        // The event lives only for this call. Its value is wide enough for a pointer, and events
        // 5, 36 and 41 use it that way to name a record; the list is input for some events and is
        // filled by others, such as 5 to 8.
        OverlayEvent event(overlay, OverlayEventType(type), value);
        event.SetList(list);
        return lanes->GetOverlayHandler().Call(&event);
    }
    // A lane drawn as the editor hands it over: a two-node line.
    static std::shared_ptr<LineLaneOverlayData> Drawn(P from, P to, double half = 4)
    {
        // The half width counts on both sides of the centre line, so 4 gives 2 * 4 + 1 = 9 pixels.
        // The overlay starts without a lane, which is what lets event 20 make one.
        return std::make_shared<LineLaneOverlayData>(
            LineLaneRegion(from, to, half, 0, LANE_POLYGON), nullptr, "");
    }
    // Creation as the overlay commands announce it: 17, 20, then 40.
    int32_t Accept(const OverlayPtr& overlay)
    {
        // Event 17 gives the overlay its id and number and answers 0 for one it refuses; nothing
        // more is sent then, and the caller sees the 0.
        if (!Send(17, 0, overlay)) return 0;
        const int32_t r = Send(20, 1, overlay);
        (void)Send(40);
        // The answer is that of event 20; the flush after it is not reported.
        return r;
    }
    std::vector<double> Samples(LaneIndex lane, int channel = 0) const
    {
        return lanes->GetLanes().GetLaneAt(lane)->GetImgProfile(channel)->GetRawData().Y();
    }
    std::vector<double> ColumnSums(const std::string& file, int x, int y0, int y1, int half)
    {
        // Python slices leave out their end, hence y1 + 1 and x + w + 1: rows 10 to 190 give 181
        // sums, and a half width of 4 about column 30 sums columns 26 to 34.
        const VexaTest::ProgramResult r = d1test::Python(
            dir,
            "import sys, tifffile\n"
            "x, y0, y1, w = map(int, sys.argv[2:6])\n"
            "a = tifffile.imread(sys.argv[1]).astype('f8')\n"
            "print(' '.join(repr(v) for v in a[y0:y1 + 1, x - w:x + w + 1].sum(axis=1)))\n",
            {file, std::to_string(x), std::to_string(y0), std::to_string(y1),
             std::to_string(half)});
        // An ASSERT cannot be used in a function that returns a value, so after a failed run the
        // function goes on and returns whatever could be read.
        EXPECT_TRUE(r.Succeeded()) << r;
        std::istringstream in(r.output);
        std::vector<double> v;
        double d;
        while (in >> d)
            v.push_back(d);
        return v;
    }

    d1test::Recorder* quantity = nullptr;
    d1test::Recorder* runlength = nullptr;
    std::string tiff;
    XData* data = nullptr;
    LaneDocData* lanes = nullptr;
};

TEST_F(OverlayEvents, AnAcceptedLaneBecomesALaneWithTheImagesProfile)
{
    Open();
    const auto overlay = Drawn(P(30, 10), P(30, 190));
    ASSERT_EQ(Accept(overlay), 1);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1);
    const LaneList::LanePtr& lane = lanes->GetLanes().GetLaneAt(0);
    EXPECT_EQ(overlay->GetLane(), lane) << "the overlay carries the new lane";
    EXPECT_TRUE(lane->IsSelected(-1));
    // Ids count from 0 and numbers from 1, so the first lane is id 0, number 1.
    EXPECT_EQ(lane->GetId(), 0);
    EXPECT_EQ(lane->GetNumber(), 1);
    // Drawn makes the region as LANE_POLYGON; both nodes lie in column 30, so it ends up vertical.
    EXPECT_TRUE(lane->GetLaneRegion().Is(LANE_VERTICAL)) << "the type follows the geometry";
    EXPECT_EQ(Samples(0), ColumnSums(tiff, 30, 10, 190, 4)) << "numpy's sums across the lane";
    const auto added = recorder->Of(1000);
    ASSERT_EQ(added.size(), 1u) << "the flush tells every extension once";
    EXPECT_EQ(added[0].from, 20);
    // The flush inside Accept has sent the message and cleared it.
    EXPECT_EQ(lanes->GetPendingMessage(), 0u);
    EXPECT_TRUE(data->IsDirty());

    // A second lane gets the next id and number.
    ASSERT_EQ(Accept(Drawn(P(60, 5), P(60, 195), 3)), 1);
    EXPECT_EQ(lanes->GetLanes().GetLaneAt(1)->GetId(), 1);
    EXPECT_EQ(lanes->GetLanes().GetLaneAt(1)->GetNumber(), 2);
    EXPECT_EQ(Samples(1), ColumnSums(tiff, 60, 5, 195, 3));
}

TEST_F(OverlayEvents, AnOverlayThatCarriesALaneIsLeftAlone)
{
    Open();
    const auto overlay = Drawn(P(30, 10), P(30, 190));
    ASSERT_EQ(Accept(overlay), 1);
    const auto carried = overlay->GetLane();
    // The overlay still carries the lane from the first acceptance, so event 20 answers 1 again
    // but adds nothing.
    EXPECT_EQ(Send(20, 1, overlay), 1);
    EXPECT_EQ(lanes->GetLanes().GetCount(), 1);
    EXPECT_EQ(overlay->GetLane(), carried);
}

TEST_F(OverlayEvents, ALaneDrawnAsAPointIsRefused)
{
    Open();
    // Both have one point as start and end; the first is 9 pixels wide and the second 1, so width
    // does not save a lane without length.
    for (const auto& overlay : {Drawn(P(40, 40), P(40, 40)), Drawn(P(40, 40), P(40, 40), 0)}) {
        // The events are sent one by one because Accept would stop at the first refusal and leave
        // 20 and 21 untried.
        EXPECT_EQ(Send(17, 0, overlay), 0);
        EXPECT_EQ(Send(20, 1, overlay), 0);
        EXPECT_EQ(Send(21, 0, overlay), 0);
    }
    EXPECT_EQ(lanes->GetLanes().GetCount(), 0);
    // One pixel wide but long is a lane.
    EXPECT_EQ(Accept(Drawn(P(40, 10), P(40, 60), 0)), 1);
}

TEST_F(OverlayEvents, CreatingSeveralLanesNumbersThemInTurn)
{
    Open();
    ASSERT_EQ(Accept(Drawn(P(10, 10), P(10, 100))), 1);
    OverlayVector list{Drawn(P(30, 10), P(30, 100)), Drawn(P(50, 10), P(50, 100))};
    // With a list the answer is the number of overlays prepared. One lane exists already with id 0
    // and number 1, so the two get ids 1 and 2 and numbers 2 and 3.
    EXPECT_EQ(Send(17, 0, OverlayPtr(), &list), 2);
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& region = static_cast<LineLaneOverlayData&>(*list[i]).GetLineLaneRegion();
        EXPECT_EQ(region.GetId(), int32_t(i + 1));
        EXPECT_EQ(region.GetNumber(), short(i + 2));
    }
    // The lane accepted above was left selected, so a count of 0 means that event 17 unselected
    // it.
    EXPECT_EQ(lanes->GetLanes().GetSelectedLanesCount(), 0) << "creation unselects first";
}

TEST_F(OverlayEvents, LanesAcceptedAndMovedAsAListAreSampledWhereTheyLie)
{
    // A list of lanes is sampled in one pass over the image lines: each
    // lane's samples are numpy's sums across it, as when accepted alone.
    Open();
    struct Column
    {
        int x, y0, y1, half;
    };
    // The second and third lanes overlap, covering columns 42 to 48 and 45 to 49, so some pixels
    // must count for both. The rows differ too: lanes begin and end at different lines of the
    // pass, and the last one runs from row 0 to 199.
    const Column columns[] = {{20, 10, 190, 4}, {45, 5, 195, 3}, {47, 30, 120, 2}, {90, 0, 199, 5}};
    OverlayVector list;
    for (const Column& c : columns)
        list.push_back(Drawn(P(c.x, c.y0), P(c.x, c.y1), c.half));
    ASSERT_EQ(Send(17, 0, OverlayPtr(), &list), int32_t(std::size(columns)));
    // Unlike event 17, event 20 answers 1 for the whole list and not the number of lanes.
    EXPECT_EQ(Send(20, 1, OverlayPtr(), &list), 1);
    (void)Send(40);
    ASSERT_EQ(lanes->GetLanes().GetCount(), LaneIndex(std::size(columns)));
    for (size_t i = 0; i < std::size(columns); ++i) {
        const Column& c = columns[i];
        // List order is kept: overlay i carries the lane at index i, which the comparison of
        // samples relies on.
        EXPECT_EQ(static_cast<LineLaneOverlayData&>(*list[i]).GetLane(),
                  lanes->GetLanes().GetLaneAt(LaneIndex(i)));
        EXPECT_EQ(Samples(LaneIndex(i)), ColumnSums(tiff, c.x, c.y0, c.y1, c.half)) << i;
    }

    // The list moved 7 pixels right: every lane sampled at its new place.
    OverlayVector moved;
    for (const OverlayPtr& o : list) {
        auto copy = std::static_pointer_cast<LineLaneOverlayData>(o->clone(false));
        // The carried lane tells event 21 which lane of the document to rebuild, so the copy is
        // given it explicitly before it is moved.
        copy->SetLane(static_cast<LineLaneOverlayData&>(*o).GetLane());
        copy->MoveBy(P(7, 0));
        moved.push_back(copy);
    }
    EXPECT_EQ(Send(21, 0, OverlayPtr(), &moved), 2);
    ASSERT_EQ(lanes->GetLanes().GetCount(), LaneIndex(std::size(columns)));
    for (size_t i = 0; i < std::size(columns); ++i) {
        const Column& c = columns[i];
        EXPECT_EQ(Samples(LaneIndex(i)), ColumnSums(tiff, c.x + 7, c.y0, c.y1, c.half)) << i;
    }
}

TEST_F(OverlayEvents, AChangedOverlayRebuildsItsLane)
{
    Open();
    const auto overlay = Drawn(P(30, 10), P(30, 190));
    ASSERT_EQ(Accept(overlay), 1);
    // A copy of the pointer, not a reference: it keeps the old lane alive, so the later comparison
    // with its replacement cannot be fooled by a reused address.
    LaneList::LanePtr before = lanes->GetLanes().GetLaneAt(0);
    (void)before->GetImgProfile(0)->AddPeak(Peak(30, 50, 40), ADD_OVERLAP);

    // The same region: the document's lane stays and keeps the bands the
    // overlay's lane carries.
    recorder->messages.clear();
    EXPECT_EQ(Send(21, 0, overlay), 2);
    EXPECT_EQ(lanes->GetLanes().GetLaneAt(0), before);
    // The change is only pending here; the recorder gets it with event 40.
    EXPECT_EQ(lanes->GetPendingMessage(), 1002u);

    // Moved: a new lane at the new place, sampled there.
    const auto moved = std::static_pointer_cast<LineLaneOverlayData>(overlay->clone(false));
    moved->SetLane(overlay->GetLane());
    moved->MoveBy(P(30, 0));
    EXPECT_EQ(Send(21, 0, moved), 2);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1);
    EXPECT_NE(lanes->GetLanes().GetLaneAt(0), before);
    EXPECT_EQ(Samples(0), ColumnSums(tiff, 60, 10, 190, 4));
    (void)Send(40);
    // Two change events were sent since the recorder was cleared, yet the flush tells of them in
    // one message.
    EXPECT_EQ(recorder->Of(1002).size(), 1u);
}

TEST_F(OverlayEvents, DuplicatesMoveByALaneWidthWithinTheImage)
{
    Open();
    // Duplicates are moved by the width of the lane search, 2 * 4 + 1 = 9, and not by the width of
    // the lanes themselves, which is 5 here.
    lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(4.0, 0)); // width 9
    ASSERT_EQ(Accept(Drawn(P(10, 195), P(110, 195), 2)), 1); // horizontal, near the bottom
    ASSERT_EQ(Accept(Drawn(P(20, 10), P(20, 100), 2)), 1);   // vertical
    // Accepting a lane unselects the ones before it, so both have to be selected again to be
    // duplicated.
    for (LaneIndex i = 0; i < 2; ++i)
        lanes->GetLanes().GetLaneAt(i)->SetSelected(-1, true);
    OverlayVector list;
    EXPECT_EQ(Send(7, 1, OverlayPtr(), &list), 1) << "the event answers 1";
    ASSERT_EQ(list.size(), 2u);
    const SV::T_RECTANGLE<int32_t> bottom =
        lanes->GetLanes().GetLaneAt(0)->GetLaneRegion().UnionRect();
    const auto& down = static_cast<LineLaneOverlayData&>(*list[0]).GetLineLaneRegion();
    EXPECT_EQ(down.Pt(0).X(), 10) << "a horizontal lane moves down only";
    EXPECT_EQ(down.UnionRect().Bottom(), 199) << "no further than the image's last row";
    // The step is cut to the room left: a lane about row 195 with half width 2 reaches row 197, so
    // it moves 199 - 197 = 2 rows instead of 9.
    EXPECT_EQ(down.Pt(0).Y(), 195 + 199 - bottom.Bottom());
    const auto& right = static_cast<LineLaneOverlayData&>(*list[1]).GetLineLaneRegion();
    // There is room to the right, so the full step is taken: 20 + 9 = 29, with the row unchanged.
    EXPECT_EQ(right.Pt(0), P(29, 10)) << "a vertical lane moves right by the width";
    for (const OverlayPtr& o : list)
        EXPECT_EQ(static_cast<LineLaneOverlayData&>(*o).GetLineLaneRegion().GetId(), -1);
}

TEST_F(OverlayEvents, CopiesTakeTheActiveModesSelectedLanes)
{
    Open();
    ASSERT_EQ(Accept(Drawn(P(20, 10), P(20, 100))), 1);
    ASSERT_EQ(Accept(Drawn(P(50, 10), P(50, 100))), 1);
    // Accepting left the second lane selected; the two are swapped so that the copy cannot succeed
    // by taking the lane made last.
    lanes->GetLanes().GetLaneAt(0)->SetSelected(-1, true);
    lanes->GetLanes().GetLaneAt(1)->SetSelected(-1, false);
    (void)lanes->GetLanes().GetLaneAt(0)->GetImgProfile(0)->AddPeak(Peak(5, 9, 7), ADD_OVERLAP);
    OverlayVector list;
    OverlayDeleteRecord found;
    // The handler fills both outputs: the list with the copied overlays, and the record, whose
    // address travels in the value, with what the bands of those lanes are.
    EXPECT_EQ(Send(5, reinterpret_cast<intptr_t>(&found), OverlayPtr(), &list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(found.a, 1) << "the lane holds a band";
    EXPECT_EQ(found.b, 0) << "none selected";
    // A copy differs from a duplicate here, which gets the id -1.
    EXPECT_EQ(static_cast<LineLaneOverlayData&>(*list[0]).GetLane()->GetId(), 0) << "its id kept";

    // In an edit mode that no lane has, nothing is copied.
    (void)Send(4, (LANE_HORIZONTAL << 16) | 1);
    // Event 4 takes the edit mode from the upper 16 bits of its value. Open sends plain 1, which
    // leaves the mode at 0, and there both vertical lanes can be copied.
    EXPECT_EQ(lanes->GetActiveEditMode(), LANE_HORIZONTAL);
    list.clear();
    EXPECT_EQ(lanes->EventCopySelected(&list, 0), 0);
    EXPECT_TRUE(list.empty());

    list.clear();
    EXPECT_EQ(Send(6, 0, OverlayPtr(), &list), 1);
    EXPECT_EQ(list.size(), 2u) << "all lanes, whatever their mode";
    (void)Send(4, 0);
    EXPECT_EQ(lanes->GetActiveEditMode(), 0);
}

TEST_F(OverlayEvents, SelectionEventsSetThePendingMessage)
{
    Open();
    const auto a = Drawn(P(20, 10), P(20, 100));
    const auto b = Drawn(P(50, 10), P(50, 100));
    ASSERT_EQ(Accept(a), 1);
    ASSERT_EQ(Accept(b), 1);
    // Event 1 answers the number of selected lanes and event 2 the number of all lanes.
    EXPECT_EQ(Send(1), 1) << "the lane made last is the selected one";
    EXPECT_EQ(Send(2), 2);
    OverlayVector both{a, b};
    // One of the two was already selected, so a mixed list still counts as a change and sets the
    // message.
    EXPECT_EQ(Send(31, 0, OverlayPtr(), &both), 1);
    EXPECT_EQ(lanes->GetPendingMessage(), 1012u);
    EXPECT_EQ(Send(1), 2);
    EXPECT_EQ(Send(31, 0, OverlayPtr(), &both), 0) << "already selected";
    PasteOverlaysCommand::CountRecord counts;
    // The record's address travels in the value and the handler writes the counts there; with both
    // lanes selected, entries 0 to 4 each hold 2.
    EXPECT_EQ(Send(41, reinterpret_cast<intptr_t>(&counts)), 1);
    EXPECT_EQ(counts.counts[0], 2);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(counts.counts[i], 2) << i;
    OverlayVector one{a};
    EXPECT_EQ(Send(32, 0, OverlayPtr(), &one), 1);
    EXPECT_EQ(Send(1), 1);
    // The answer tells the direction of the last change: -1 after unselecting.
    EXPECT_EQ(Send(30), -1) << "lanes were unselected";
    EXPECT_EQ(lanes->GetPendingMessage(), 1012u);
    EXPECT_EQ(Send(24), 1);
    EXPECT_EQ(lanes->GetPendingMessage(), 0u) << "a selection begins afresh";

    // The lane under a point: an overlay for it, selected as the lane is.
    auto area = std::make_shared<SelectArea>(P(50, 40), 0);
    OverlayVector hit;
    // The lanes cover columns 16 to 24 and 46 to 54 in rows 10 to 100, so the point (50, 40) meets
    // the second lane, id 1, and (100, 40) meets neither.
    EXPECT_EQ(Send(8, 0, area, &hit), 1);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(static_cast<LineLaneOverlayData&>(*hit[0]).GetLane()->GetId(), 1);
    EXPECT_EQ(Send(8, 0, std::make_shared<SelectArea>(P(100, 40), 0), &hit), 0) << "no lane";
    // The common type: a line lane stays, anything else is cleared.
    EXPECT_EQ(Send(3, 0, area), 1);
    EXPECT_EQ(Send(3, 0, a), 0);
}

TEST_F(OverlayEvents, DeletingSelectedBandsRebuildsTheBaselineAndTellsTheCalibrations)
{
    Open();
    // Set before bands are added, so that the baseline is one made from the bands flagged as
    // background.
    lanes->SetBkgMode(LaneDocData::BKG_REGIONS);
    const auto overlay = Drawn(P(30, 10), P(30, 190));
    ASSERT_EQ(Accept(overlay), 1);
    ImgProfile& profile = *lanes->GetLanes().GetLaneAt(0)->GetImgProfile(0);
    (void)profile.AddPeak(Peak(10, 20, 15), ADD_OVERLAP);
    (void)profile.AddPeak(Peak(60, 80, 70), ADD_OVERLAP);
    (void)profile.AddPeak(Peak(150, 170, 160), ADD_OVERLAP);
    profile.PeakListRef().GetPeakAt(0).AddFlags(PEAK_FLAG_BKG);
    profile.PeakListRef().GetPeakAt(2).AddFlags(PEAK_FLAG_BKG);
    // The baseline has to exist before the deletion. It rests on the two outer bands, 10 to 20 and
    // 150 to 170.
    ASSERT_TRUE(BaselineFromRegions(&profile));
    // The middle band is the only one selected and is not a background region, so both supports of
    // the baseline survive.
    profile.PeakSelect(1, true, true);
    // Accepting the lane has already sent messages; they are dropped so that the counts below
    // belong to the deletion alone.
    quantity->messages.clear();
    runlength->messages.clear();
    recorder->messages.clear();
    OverlayVector list{overlay};
    // The value chooses what goes: 2 removes the selected bands of the listed lanes, 1 the lanes
    // themselves.
    EXPECT_EQ(Send(37, 2, OverlayPtr(), &list), 1);
    EXPECT_EQ(lanes->GetPendingMessage(), 1004u);
    EXPECT_EQ(lanes->GetPendingMessageValue(), 0x8000u);
    EXPECT_EQ(profile.GetPeakCount(), 2) << "only the selected band went";
    EXPECT_TRUE(profile.HasBaseNodes()) << "the baseline from the remaining regions";
    (void)Send(40);
    const auto removed = recorder->Of(1004);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].value, 0x8000);
    EXPECT_EQ(quantity->Of(101).size(), 1u) << "the quantity calibration re-reads its standards";
    EXPECT_EQ(runlength->Of(101).size(), 1u) << "so does the run-length calibration";
    // The flush clears the value along with the message, so it cannot leak into the next one.
    EXPECT_EQ(lanes->GetPendingMessageValue(), 0u);
}

TEST_F(OverlayEvents, DeletingALaneTellsWhatStandardsWentWithIt)
{
    Open();
    const auto overlay = Drawn(P(30, 10), P(30, 190));
    ASSERT_EQ(Accept(overlay), 1);
    ImgProfile& profile = *lanes->GetLanes().GetLaneAt(0)->GetImgProfile(0);
    (void)profile.AddPeak(Peak(10, 20, 15), ADD_OVERLAP);
    // A quantity standard on the band is what the removal message has to report once the lane is
    // gone.
    profile.PeakListRef().GetPeakAt(0).SetQStd(5.0);
    OverlayVector list{overlay};
    recorder->messages.clear();
    EXPECT_EQ(Send(37, 1, OverlayPtr(), &list), 1);
    EXPECT_EQ(lanes->GetLanes().GetCount(), 0);
    (void)Send(40);
    const auto removed = recorder->Of(1001);
    ASSERT_EQ(removed.size(), 1u);
    // The lane held a quantity standard and no other kind, and the value is exactly 0x1.
    EXPECT_EQ(removed[0].value, 0x1);
    EXPECT_TRUE(quantity->Of(101).empty()) << "only band removals ask the calibrations";
    // The overlay still names a lane that the document no longer has. The event answers 1 all the
    // same, but no message is left pending.
    EXPECT_EQ(Send(37, 1, OverlayPtr(), &list), 1) << "nothing left to remove";
    EXPECT_EQ(lanes->GetPendingMessage(), 0u);
}

TEST_F(OverlayEvents, TrailTextsOfTheOverlayCommands)
{
    Open();
    const auto overlay = Drawn(P(30, 10), P(30, 190));
    ASSERT_EQ(Accept(overlay), 1);
    ImgProfile& profile = *lanes->GetLanes().GetLaneAt(0)->GetImgProfile(0);
    (void)profile.AddPeak(Peak(10, 20, 15), ADD_OVERLAP);
    profile.PeakListRef().GetPeakAt(0).AddFlags(PEAK_FLAG_BKG);
    (void)profile.AddPeak(Peak(60, 80, 70), ADD_OVERLAP);
    // Each query has its own trail, so texts of earlier ones cannot mix in. It returns the
    // handler's answer with the tag and text of each entry, in the order written.
    const auto query = [&](const OverlayPtr& o, int32_t kind, uint32_t param) {
        AuditTrailInfo trail(uint16_t(0));
        OverlayTrailQuery q;
        q.trail = &trail;
        q.kind = kind;
        q.deleteParam = param;
        const int32_t r = Send(36, reinterpret_cast<intptr_t>(&q), o);
        std::vector<std::pair<int, std::string>> out;
        for (const TrailChange& c : trail)
            out.emplace_back(int(c.tag), c.text.StdString());
        return std::make_pair(r, out);
    };
    // Nine pixels is 2 * 4 + 1 for the half width of 4, followed by the first and last node of the
    // line.
    const std::string lane = "No. 1, 9 pixel width  (30 , 10), (30 , 190)";
    // The band's text is taken from the profile itself, so the checks pin only the tags, the order
    // and the word that follows.
    const auto bandText = [&](int i) {
        return profile
            .GetPeakDescription(profile.GetPeakList().GetPeakAt(PeakIndex(i)), lanes->GetUnits())
            .StdString();
    };

    auto created = query(overlay, OverlayTrailQuery::CREATE, 0);
    EXPECT_EQ(created.first, 1);
    ASSERT_EQ(created.second.size(), 3u);
    EXPECT_EQ(created.second[0], std::make_pair(2000, "Lane '" + lane + " created"))
        << "no closing apostrophe";
    // The tag tells the kind of band: 2101 for the one flagged as background, 2100 for the other.
    EXPECT_EQ(created.second[1], std::make_pair(2101, bandText(0) + " created"));
    EXPECT_EQ(created.second[2], std::make_pair(2100, bandText(1) + " created"));

    const auto moved = std::static_pointer_cast<LineLaneOverlayData>(overlay->clone(false));
    moved->SetLane(overlay->GetLane());
    // The text before the change comes from the lane the overlay carries and the text after it
    // from the moved region, so column 30 becomes 35.
    moved->MoveBy(P(5, 0));
    auto changed = query(moved, OverlayTrailQuery::CHANGE, 0);
    EXPECT_EQ(changed.first, 1);
    ASSERT_EQ(changed.second.size(), 1u);
    EXPECT_EQ(changed.second[0].first, int(moved->GetFamily()));
    EXPECT_EQ(changed.second[0].second,
              "Lane '" + lane + "' changed to Lane 'No. 1, 9 pixel width  (35 , 10), (35 , 190)'");

    auto whole = query(overlay, OverlayTrailQuery::DELETE, 1);
    ASSERT_EQ(whole.second.size(), 3u);
    // Deletion lists the bands first and the lane last, the reverse of creation.
    EXPECT_EQ(whole.second[2],
              std::make_pair(int(overlay->GetFamily()), "Lane '" + lane + " deleted"));
    // With the parameter 0 the lane stays and only selected bands are named, so one has to be
    // selected first.
    profile.PeakSelect(1, true, true);
    auto bands = query(overlay, OverlayTrailQuery::DELETE, 0);
    ASSERT_EQ(bands.second.size(), 1u) << "the selected bands only";
    EXPECT_EQ(bands.second[0], std::make_pair(2100, bandText(1) + " deleted"));

    EXPECT_EQ(query(std::make_shared<SelectArea>(P(1, 1), 0), 0, 0).first, 0) << "no lane";
}

TEST_F(OverlayEvents, TheWorkModesByTheirNames)
{
    // The names are ini values, kept as they are spelt.
    Open();
    // The position in this table is the expected mode number, from 0 for "Profile Data" to 9 for
    // "Own".
    const char* names[] = {"Profile Data",    "Invers Data", "Transmission", "Absorbation",
                           "Optical Density", "Absolut",     "Relativ",      "OD",
                           "Normalized",      "Own"};
    for (short id = 0; id < short(std::size(names)); ++id) {
        (void)lanes->ChangeApply(SV::String(names[id]));
        // Each name is checked both ways: it must set the mode of its position, and that mode must
        // give back the same spelling.
        EXPECT_EQ(lanes->GetWorkMode(), id) << names[id];
        EXPECT_EQ(lanes->GetApply().StdString(), names[id]);
    }
    (void)lanes->ChangeApply(SV::String("Inverse Data"));
    // The loop ended in mode 9, so a 0 here shows that the unknown name reset the mode and did not
    // leave it as it was.
    EXPECT_EQ(lanes->GetWorkMode(), 0) << "a name not in the table";
    (void)lanes->ChangeWorkMode(12);
    // Mode 12 lies past the last entry, 9, and so has no name.
    EXPECT_TRUE(lanes->GetApply().IsEmpty());
}

// The grey image of one channel of a multi-channel test evaluation.
class MultiPart : public XDocData
{
public:
    explicit MultiPart(XData* data) : XDocData(nullptr, 16, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    // The pointer leaves as void*, so whoever casts it back must use exactly this type; the cast
    // states it.
    void* GetData() override { return static_cast<MultiGrayScaleImage*>(&image); }
    // False until the first channel is loaded, which is why the test loads the channels before it
    // adds this part to the evaluation.
    bool HasData() const override { return image.GetChannelCount() > 0; }
    MultiGrayScaleImage image;
};

TEST_F(OverlayEvents, OnAMultiChannelImageEachChannelIsSampledWhereItLies)
{
    // Three channels; the second lies 3 pixels to the right of and 2 above
    // the common frame's grid: its profile is read there.
    const std::string files[] = {
        WriteGel("c0.tif", d1test::StandardGel()),
        WriteTiff("c1.tif", 120, 200, [](int x, int y) { return x * 3 + y; }),
        WriteTiff("c2.tif", 120, 200, [](int x, int) { return 9 * x; })};
    auto* evaluation = new XData(&app, 3, false);
    owned.push_back(evaluation);
    evaluation->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    evaluation->ApplyStudy(study);
    auto* multi = new MultiPart(evaluation);
    for (int i = 0; i < 3; ++i) {
        XERROR error = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(S(files[i]), SV::String("TIFF"), &error, false));
        ASSERT_TRUE(access) << error;
        ASSERT_EQ(access->Open(SV::DirEntry(S(files[i])), XFILE_READ, false), XERR_NONE);
        MultiGrayScaleImage::ChannelParameter p;
        ASSERT_EQ(multi->image.LoadChannel(access, p, false), XERR_NONE);
        // The parameters are read back after loading, changed and stored whole, so that whatever
        // loading set in them is kept.
        MultiGrayScaleImage::ChannelParameter loaded =
            multi->image.GetChannelParameter(uint32_t(i));
        loaded.SetDescription(SV::String("Ch ") + SV::String(i + 1));
        if (i == 1) loaded.SetDataOffset(P(3, -2));
        multi->image.SetChannelParameter(uint32_t(i), loaded);
    }
    evaluation->AddDocData(multi, true);
    // Comes after the image part is added: the lane list takes its channels and their names from
    // it.
    app.InitData(*evaluation, INITDATA_NEW);
    data = evaluation;
    lanes = Lanes(evaluation);
    ASSERT_NE(lanes, nullptr);
    ASSERT_EQ(lanes->GetLanes().GetChannelCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lanes->GetLanes().GetChannelInfo(i).name.StdString(),
                  "Ch " + std::to_string(i + 1));
    Send(4, 1);
    const auto overlay = Drawn(P(40, 20), P(40, 150), 2);
    ASSERT_EQ(Accept(overlay), 1);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1);
    ASSERT_EQ(lanes->GetLanes().GetLaneAt(0)->GetChannelCount(), 3);
    EXPECT_EQ(Samples(0, 0), ColumnSums(files[0], 40, 20, 150, 2));
    // The offset (3, -2) moves column 40 to 43 and rows 20 to 150 to 18 to 148. The test image
    // makes a miss visible: the first sum is 5 * (3 * 43 + 18) = 735 there, but 5 * (3 * 40 + 20)
    // = 700 without the offset.
    EXPECT_EQ(Samples(0, 1), ColumnSums(files[1], 43, 18, 148, 2));
    EXPECT_EQ(Samples(0, 2), ColumnSums(files[2], 40, 20, 150, 2));
    // Only the sampling is shifted per channel; the region keeps the coordinates of the common
    // frame.
    EXPECT_EQ(overlay->GetLineLaneRegion().Pt(0), P(40, 20)) << "the overlay stays";
}

} // namespace VEXA_UNITY_ID
} // namespace
