// The lane list: membership, ids and numbers, copying between lists,
// settings handed to the lanes, the border lines of the raw size, band
// deletion, and its stored form with lanes of every kind, the older lane
// form and lanes stored with fewer profiles than channels.
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/ellipse_img_profiles.h"
#include "data1d/tests/data1d_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using d1test::File;

// Gives a line lane region at x from y 0 to y 49, fifty pixels long. InitLength runs before the
// region is returned, so callers can build a lane from it straight away.
LineLaneRegion Vertical(int32_t x)
{
    LineLaneRegion r(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, 49), 2, 255,
                     LANE_VERTICAL);
    r.InitLength(nullptr);
    return r;
}

// Builds a region from half a ring, pi to 2 pi, around (100, 100) with radius 100. It is the ring
// counterpart to Vertical, for tests that need a second kind of lane in the same list.
RadialLaneRegion Radial()
{
    DRingSegment ring(DEllipse(DPoint(100, 100), DPoint(100, 0), DPoint(0, 100)), 0.5);
    ring.SetStartAngle(XAngle(M_PI));
    ring.SetEndAngle(XAngle(2 * M_PI));
    RadialLaneRegion r(ring);
    r.InitLength(nullptr);
    return r;
}

// The x position follows from the number (lane 3 stands at x 30), so lanes with different numbers
// do not lie on top of one another. The id is set separately, which lets tests tell a lookup by id
// from one by number.
std::shared_ptr<LineLane> Numbered(short number, int32_t id, int channels = 1)
{
    auto l = std::make_shared<LineLane>(Vertical(10 * number), "", channels);
    l->SetNumber(number);
    l->SetId(id);
    return l;
}

// Every channel slot must hold a profile, because the pointer is dereferenced without a check. Use
// an n above 12, as the second band reaches to 12; the callers pass 30 and 40.
void Fill(Lane& lane, size_t n)
{
    for (int c = 0; c < lane.GetChannelCount(); ++c) {
        ImgProfile& p = *lane.GetImgProfile(c);
        // The samples repeat 0 to 6 and are raised by the channel index, so channel 1 differs from
        // channel 0 at each position and a mix-up of channels shows when profiles are compared.
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
            y[i] = double(i % 7) + c;
        p.SetData(y);
        // The two bands, 2 to 5 and 10 to 12, do not touch, so both stay in the list and tests can
        // count on two bands per channel.
        p.AddPeak(Peak(2, 5, 3), ADD_OVERLAP);
        p.AddPeak(Peak(10, 12, 11), ADD_OVERLAP);
    }
}

TEST(LaneList, NumbersAndIds)
{
    LaneList list;
    // NewId uses up the id it returns, so two calls give 0 and then 1 even though no lane has been
    // added.
    EXPECT_EQ(list.NewId(), 0);
    EXPECT_EQ(list.NewId(), 1);
    // The highest number is in the middle on purpose: a rule of last number plus one, or of count
    // plus one, would give 4 instead of 8.
    for (short n : {2, 7, 3})
        list.AddLane(Numbered(n, n));
    // Unlike NewId, NewNumber reserves nothing. It answers one above the highest number present,
    // so asking twice without adding a lane gives 8 both times, and an emptied list starts at 1
    // again.
    EXPECT_EQ(list.NewNumber(), 8);
    EXPECT_EQ(list.NewNumber(), 8);
    while (list.GetCount() > 0)
        list.RemoveLaneAt(0);
    EXPECT_EQ(list.NewNumber(), 1);

    list.AddLane(Numbered(1, 5));
    EXPECT_EQ(list.GetIndexById(5), 0);
    EXPECT_EQ(list.GetIndexById(6), -1);
    EXPECT_EQ(list.GetLaneByNumber(1), list.GetLaneAt(0));
    auto stranger = Numbered(9, 9);
    // ReplaceLaneAtId hands back the lane that is not in the list afterwards: the one passed in if
    // the id is unknown, as here with 77, or the one displaced if the id is found, as below with
    // 5.
    EXPECT_EQ(list.ReplaceLaneAtId(77, stranger), stranger);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_NE(list.GetLaneAt(0), stranger);
    // Held by value, so the old lane stays alive and can still be compared after the list has let
    // go of it.
    const auto old = list.GetLaneAt(0);
    EXPECT_EQ(list.ReplaceLaneAtId(5, stranger), old);
    EXPECT_EQ(list.GetLaneAt(0), stranger);
    // The change is read back through the test's own pointer, which shows that the list holds the
    // lane it was given and not a clone, and that the id reaches the region.
    list.SetIdAt(0, 12);
    EXPECT_EQ(stranger->GetLaneRegion().GetId(), 12);
    list.SetNameAt(0, "S");
    EXPECT_EQ(list.GetNameAt(0, true), SV::String("9: S"));
    // Indices outside the list answer none.
    EXPECT_EQ(list.GetLaneAt(4), nullptr);
    EXPECT_EQ(list.GetNameAt(-1, true), SV::String());
    EXPECT_EQ(list.PeakAt(MultipleIndex(0, 3, 0)), nullptr);
    EXPECT_EQ(list.PeakAt(MultipleIndex(8, 0, 0)), nullptr);
    // No channel count was set on this list, so channel 2 does not exist: the name is refused, and
    // the read after it finds an empty one.
    EXPECT_FALSE(list.SetChannelInfo(2, {SV::String("x")}));
    EXPECT_EQ(list.GetChannelInfo(2).name, SV::String());
}

TEST(LaneList, CopyTakesSettingsAndContinuesIdsAboveTheCopies)
{
    LaneList source;
    source.SetChannelCount(1);
    // Ids are ten times the numbers, so an id of 30 in the copy cannot be confused with a number
    // or an index.
    for (short n : {1, 2, 3})
        source.AddLane(Numbered(n, 10 * n));
    source.GetLaneAt(0)->SetSelected(-1, true);
    source.GetLaneAt(2)->SetSelected(-1, true);
    source.SetPeakMode(PEAK_POS_CENTROID);
    LaneList copy;
    // Lanes 1 and 3 are selected, so the copy holds ids 10 and 30, and its next id is 30 + 1 = 31.
    copy.Copy(source, LANE_COPY_SELECTED);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetLaneAt(1)->GetId(), 30);
    EXPECT_NE(copy.GetLaneAt(1), source.GetLaneAt(2)) << "clones";
    EXPECT_EQ(copy.GetPeakMode(), PEAK_POS_CENTROID);
    // The copies keep their ids; a new one must not repeat them.
    EXPECT_EQ(copy.NewId(), 31);
    LaneList all;
    all.Copy(source, LANE_COPY_ALL_TOO);
    EXPECT_EQ(all.GetCount(), 3);
    LaneList none;
    // With nothing copied there is no id to stay above, so numbering starts at 0.
    none.Copy(source, LANE_COPY_NONE);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.NewId(), 0);
}

TEST(LaneList, FlagsStudyAndBaseView)
{
    LaneList list;
    list.SetChannelCount(1);
    for (short n : {1, 2}) {
        auto l = Numbered(n, n);
        Fill(*l, 30);
        list.AddLane(l);
    }
    EXPECT_TRUE(list.GetLaneAt(0)->HasAllFlags(LANELIST_DEFAULT_FLAGS)) << "list flags taken in";
    // Two studies in a row show that setting one takes back the flag of the one before: the lanes
    // end with 0x200 for study 2 and without 0x100.
    list.SetStudy(1);
    list.SetStudy(2);
    for (const auto& l : list) {
        EXPECT_TRUE(l->HasSomeFlags(0x200));
        EXPECT_FALSE(l->HasSomeFlags(0x100));
    }
    // The setter returns the previous study, 2. Study 3 leaves both bits of 0x300 clear, so the
    // value is not stored there as a two-bit number.
    EXPECT_EQ(list.SetStudy(3), 2);
    EXPECT_FALSE(list.GetLaneAt(1)->HasSomeFlags(0x300));
    // The mode sits in the two bits of 0x30000: mode 2 gives 0x20000 and mode 1 gives 0x10000.
    // Going from 2 to 1 catches a setter that adds bits without clearing the old ones, which would
    // leave 0x30000.
    list.SetBaseViewMode(2, false);
    EXPECT_EQ(list.GetLaneAt(0)->GetFlags() & 0x30000, 0x20000);
    EXPECT_EQ(list.SetBaseViewMode(1, false), 2);
    EXPECT_EQ(list.GetLaneAt(0)->GetFlags() & 0x30000, 0x10000);
    EXPECT_EQ(list.SetSmoothWidth(0, false), XERR_NOTPROCESSED);
    EXPECT_EQ(list.SetSmoothWidth(3, false), XERR_NONE);
    EXPECT_DOUBLE_EQ(list.GetLaneAt(1)->GetImgProfile(0)->GetSmoothWidth(), 3);
}

TEST(LaneList, RawSizeGivesTheBorderLines)
{
    LaneList list;
    list.SetRawSize(SV::T_SIZE<int32_t>(640, 480), DEllipse());
    EXPECT_EQ(list.Left().GetFirstNode().Pt(), SV::T_POINT<int32_t>(0, 0));
    EXPECT_EQ(list.Left().GetFirstNode().Pos(), 0);
    EXPECT_EQ(list.Left().GetLastNode().Pt(), SV::T_POINT<int32_t>(0, 479));
    // Pos at the end counts pixels, not the difference of coordinates: y runs from 0 to 479, yet
    // the position is 480. The bottom line likewise ends at x 639 with position 640.
    EXPECT_EQ(list.Left().GetLastNode().Pos(), 480);
    EXPECT_EQ(list.Right().GetStartNode().Pt(), SV::T_POINT<int32_t>(639, 0));
    EXPECT_EQ(list.Bottom().GetEndNode().Pt(), SV::T_POINT<int32_t>(639, 479));
    EXPECT_EQ(list.Bottom().GetEndNode().Pos(), 640);
    EXPECT_EQ(list.Left().GetType(), LANE_VERTICAL_POLY);
    EXPECT_EQ(list.Top().GetType(), LANE_HORIZONTAL_POLY);
}

TEST(LaneList, LanesFarOutsideTheImageAreBroughtBackOrRemoved)
{
    // On a 240 x 450 image: a lane within one image size of the edges stays
    // as it is; one reaching to 2^30, to -2^31 or of a width of 2^24 is
    // moved to that bound, its length then a few image sizes at most; a
    // ring lane far outside is removed. The numbers say which.
    LaneList list;
    list.SetRawSize(SV::T_SIZE<int32_t>(240, 450), DEllipse());
    // The region comes in by value, so InitLength works on the lambda's own copy, and it has to
    // run before the lane is built from that copy.
    const auto add = [&](short number, LineLaneRegion region) {
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", 1);
        lane->SetNumber(number);
        lane->SetId(number);
        list.AddLane(lane);
    };
    using P = SV::T_POINT<int32_t>;
    add(1, LineLaneRegion(P(100, -200), P(100, 800), 5, 255, LANE_VERTICAL));
    add(2, LineLaneRegion(P(100, 0), P(100, 1 << 30), 5, 255, LANE_VERTICAL));
    // The span from -2^31 to 200 does not fit into 32 bits, so this lane also tests that bringing
    // it back does not depend on a plain 32-bit difference.
    add(3, LineLaneRegion(P(INT32_MIN, 10), P(200, 10), 5, 255, LANE_HORIZONTAL));
    // Both ends lie inside the image, so the width alone is what has to be reduced.
    add(4, LineLaneRegion(P(50, 0), P(50, 449), double(1 << 24), 255, LANE_VERTICAL));
    DRingSegment far(DEllipse(DPoint(1e7, 100), DPoint(100, 0), DPoint(0, 100)), 0.5);
    auto ring = std::make_shared<RadialLane>(RadialLaneRegion(far), "", 1);
    ring->SetNumber(5);
    list.AddLane(ring);
    auto near = std::make_shared<RadialLane>(Radial(), "", 1);
    near->SetNumber(6);
    list.AddLane(near);

    std::vector<short> moved, removed;
    list.KeepNearImage(moved, removed);
    EXPECT_EQ(moved, (std::vector<short>{2, 3, 4}));
    EXPECT_EQ(removed, (std::vector<short>{5}));
    ASSERT_EQ(list.GetCount(), 5);
    // The cast to a reference throws if the lane is no line lane, so use it for indices 0 to 3;
    // index 4 is the ring that was kept.
    const auto line = [&](LaneIndex i) -> const LineLaneRegion& {
        return dynamic_cast<const LineLane&>(*list.GetLaneAt(i)).GetLineLaneRegion();
    };
    EXPECT_EQ(line(0).Pt(1), P(100, 800)) << "within one image size: left alone";
    // The lower bound of the image is one height below its last row: 449 + 450 = 899. From y 0
    // that makes 900 pixels, the length checked next. To the left the bound is one width, hence
    // -240.
    EXPECT_EQ(line(1).Pt(1), P(100, 899));
    EXPECT_EQ(line(1).RelLength(), 900);
    EXPECT_EQ(line(2).Pt(0), P(-240, 10));
    EXPECT_LE(line(3).GetWidth(), 450.0);
    // From one height above the image to one below it, -450 to 899, there are 1350 pixels, which
    // is 3 * 450.
    for (LaneIndex i = 0; i < 4; ++i)
        EXPECT_LE(line(i).RelLength(), 3 * 450) << i;

    std::vector<short> again, gone;
    list.KeepNearImage(again, gone);
    EXPECT_TRUE(again.empty() && gone.empty()) << "nothing left to bring back";
}

TEST(LaneList, DeletingSelectedBandsAndLanes)
{
    LaneList list;
    list.SetChannelCount(1);
    for (short n : {1, 2, 3}) {
        auto l = Numbered(n, n);
        Fill(*l, 30);
        list.AddLane(l);
    }
    list.GetLaneAt(0)->SetSelected(-1, true);
    list.GetLaneAt(0)->GetImgProfile(0)->PeakSelect(0, true, true);
    list.GetLaneAt(1)->GetImgProfile(0)->PeakSelect(0, true, true); // lane not selected
    // The count takes in the selected band of lane 2 although that lane is not selected.
    // DeleteSelectedPeaks is stricter and removes a band only where its lane is selected too, so
    // lane 2 keeps both bands.
    EXPECT_EQ(list.GetSelectedPeaksCount(), 2);
    list.DeleteSelectedPeaks();
    EXPECT_EQ(list.GetLaneAt(0)->GetPeakCount(), 1);
    EXPECT_EQ(list.GetLaneAt(1)->GetPeakCount(), 2);
    // A selected lane without bands goes as a whole.
    list.GetLaneAt(2)->GetImgProfile(0)->SetPeakList(PeakList());
    list.GetLaneAt(2)->SetSelected(-1, true);
    // Lane 3 goes here. Lane 1 stays because its selected band is already deleted, and lane 2
    // because it is not selected itself. DeleteSelectedLanes then takes lane 1, which leaves
    // number 2.
    EXPECT_TRUE(list.DeleteLanesWithSelectedPeaks());
    EXPECT_EQ(list.GetCount(), 2);
    list.DeleteSelectedLanes();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetLaneAt(0)->GetNumber(), 2);
}

TEST(LaneListStorage, RoundTripKeepsLanesAndSettings)
{
    LaneList list;
    list.SetChannelCount(2);
    list.SetChannelInfo(0, {SV::String("red")});
    list.SetRawSize(SV::T_SIZE<int32_t>(200, 50), DEllipse());
    list.SetPeakMode(PEAK_POS_CENTROID);
    list.SetStudy(1);
    auto line = Numbered(4, list.NewId(), 2);
    Fill(*line, 40);
    list.AddLane(line);
    auto radial = std::make_shared<RadialLane>(Radial(), "R", 2);
    Fill(*radial, 40);
    radial->SetId(list.NewId());
    radial->SetNumber(5);
    list.AddLane(radial);
    // Selected in channel 1 alone, so that finding channel 0 selected after reading proves that
    // the stored form does not keep the selection per channel.
    line->SetSelected(1, true);
    // A lane whose second slot is empty reads back padded.
    auto sparse = Numbered(6, list.NewId(), 2);
    Fill(*sparse, 40);
    list.AddLane(sparse);
    // Emptied last, since Fill needs a profile in both slots.
    sparse->GetImgProfile(1).reset();

    LaneList read;
    ASSERT_EQ(d1test::RoundTrip(list, read), XERR_NONE);
    ASSERT_EQ(read.GetCount(), 3);
    EXPECT_EQ(read.GetFlags(), list.GetFlags());
    EXPECT_EQ(read.GetPeakMode(), PEAK_POS_CENTROID);
    // Three ids, 0 to 2, were handed out above, and the counter itself is expected back.
    EXPECT_EQ(read.GetNextId(), 3);
    EXPECT_EQ(read.GetRawSize().A(), 200);
    EXPECT_EQ(read.Left().GetLastNode().Pos(), 50);
    EXPECT_EQ(read.GetChannelCount(), 0) << "channel names are not stored";
    EXPECT_EQ(read.GetStudy(), 0);
    ASSERT_NE(dynamic_cast<RadialLane*>(read.GetLaneAt(1).get()), nullptr);
    EXPECT_EQ(read.GetLaneAt(1)->GetLaneRegion().GetNumber(), 5);
    EXPECT_TRUE(read.GetLaneAt(0)->IsSelected(0)) << "selection restored in all channels";
    EXPECT_FALSE(read.GetLaneAt(1)->IsSelected(-1));
    for (const auto& l : read) {
        // The lanes bring their own channel count, so it is 2 here although the list that was read
        // reports 0.
        ASSERT_EQ(l->GetChannelCount(), 2);
        for (const auto& p : *l)
            ASSERT_NE(p, nullptr);
    }
    EXPECT_FALSE(read.GetLaneAt(2)->GetImgProfile(1)->GetRawData().HasValues());
    EXPECT_EQ(read.GetLaneAt(0)->GetImgProfile(1)->GetRawData().Y(),
              line->GetImgProfile(1)->GetRawData().Y());
    EXPECT_EQ(read.GetLaneAt(1)->GetImgProfile(0)->GetPeakCount(), 2);
    EXPECT_EQ(read.GetSelectedLanesCount(), 1);
}

// A list of one selected lane of the older line form (tag 601) of 20
// samples, without a number, its id given; the list's next id before it
// unless that is negative.
std::string OldLaneFile(uint32_t id, int64_t nextId = -1)
{
    ByteBuilder region;
    region.U16(2).U32(10).U32(0).U32(0).U32(10).U32(19).U32(19);
    region.F64(2).U16(LANE_VERTICAL).F64(255).U32(3);
    for (int i = 0; i < 2; ++i)
        region.U32(10).U32(0).U32(0).U32(10).U32(19).U32(19);
    ByteBuilder samples;
    samples.U32(2).F64(19).F64(0).F64(1).F64(19).F64(0).F64(1).U32(20);
    for (int i = 0; i < 20; ++i)
        samples.F64(i);
    ByteBuilder e;
    // Tag 104 is used twice: at list level for the next id and inside the lane object for the
    // lane's id. The nesting keeps them apart, so this entry must be written before the lane is
    // opened.
    if (nextId >= 0) e.Entry(104, XLT_LONG, ByteBuilder().U32(uint32_t(nextId)));
    e.Open(601, XLT_OBJECT)
        .Entry(101, XLT_LONG, ByteBuilder().U32(0x8))
        .Entry(104, XLT_LONG, ByteBuilder().U32(id))
        .Entry(102, XLT_LOADER, samples)
        .Entry(501, XLT_LOADER, region)
        .End()
        .Close();
    return File(e).Bytes();
}

TEST(LaneListStorage, OldLaneFormInAList)
{
    // A lane of the older line form under tag 601 without a number gets
    // one; its selection is restored.
    LaneList list;
    ASSERT_EQ(d1test::ReadBytes(OldLaneFile(3), list), XERR_NONE);
    ASSERT_EQ(list.GetCount(), 1);
    const auto& lane = list.GetLaneAt(0);
    EXPECT_EQ(lane->GetChannelCount(), 1);
    // The number is the one NewNumber gives for an empty list, and it must reach both the lane and
    // its region.
    EXPECT_EQ(lane->GetNumber(), 1);
    EXPECT_EQ(lane->GetLaneRegion().GetNumber(), 1);
    EXPECT_EQ(lane->GetLaneRegion().GetId(), 3);
    EXPECT_TRUE(lane->IsSelected(0));
    // The samples are 0 to 19, and their sum is 19 * 20 / 2 = 190.
    EXPECT_DOUBLE_EQ(lane->GetImgProfile(0)->GetRawData().GetYSum(), 190);
}

TEST(LaneListStorage, IdsFromTheLastTheListHandsOutOnAreBadData)
{
    // Regression: a stored next id of 2^31 - 1 overflowed the first id
    // handed out. A lane's id or the next id from MAX_ID on is bad data;
    // the lane is refused and ids go on above the lanes kept.
    const int32_t max = LaneList::MAX_ID;
    // In the second case the lane's id is the highest allowed and no next id is stored, so reading
    // leaves the next id at 0. In the third the lane is kept but its next id is refused, so ids go
    // on at 3 + 1 = 4. In the last the lane is refused and the stored 7 is not used either.
    const struct
    {
        uint32_t lane;
        int64_t next;
        XERROR error;
        int lanes;
        int32_t nextRead;
    } cases[] = {
        {3, max - 1, XERR_NONE, 1, max - 1}, {uint32_t(max - 1), -1, XERR_NONE, 1, 0},
        {3, INT32_MAX, XERR_BADDATA, 1, 4},  {3, max, XERR_BADDATA, 1, 4},
        {INT32_MAX, -1, XERR_BADDATA, 0, 0}, {uint32_t(max), 7, XERR_BADDATA, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lane id " << c.lane << ", next id " << c.next);
        LaneList list;
        EXPECT_EQ(d1test::ReadBytes(OldLaneFile(c.lane, c.next), list), c.error);
        ASSERT_EQ(list.GetCount(), c.lanes);
        // GetNextId looks without advancing, so it has to be checked before NewId, which hands out
        // the same value and moves on.
        EXPECT_EQ(list.GetNextId(), c.nextRead);
        EXPECT_EQ(list.NewId(), c.nextRead);
        LaneList copy;
        copy.Copy(list, LANE_COPY_ALL);
        // A copy works out its next id from the lanes and not from the source's counter: lane 3
        // gives 4 even where the source stood at MAX_ID - 1.
        EXPECT_EQ(copy.NewId(), c.lanes ? int32_t(c.lane) + 1 : 0);
    }
}

TEST(LaneListStorage, DamagedLaneListsFailClearly)
{
    // Truncated lane entries and a lane count beyond the payload are errors.
    ByteBuilder e;
    // The entry is declared XLT_LONG but carries two bytes, where the valid file above writes
    // four.
    e.Open(611, XLT_OBJECT).Entry(101, XLT_LONG, ByteBuilder().U16(1)).Close();
    LaneList list;
    EXPECT_NE(d1test::ReadBytes(File(e).Bytes(), list), XERR_NONE);
    ByteBuilder region;
    // The payload ends right after the count, so not one of the 30000 announced lanes can be read.
    region.U16(30000);
    ByteBuilder f;
    f.Entry(603, XLT_LOADER, region);
    LaneList list2;
    EXPECT_NE(d1test::ReadBytes(File(f).Bytes(), list2), XERR_NONE);
}

} // namespace VEXA_UNITY_ID
} // namespace
