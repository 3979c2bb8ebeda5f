// The XM lane finder's bands and lanes in working coordinates: the band
// record and its alignment tests, the assembly of bands into lanes and
// rows with the gaps filled from the pattern, the merging of overlapping
// lanes, the placeholders of empty lanes, and the line lanes handed out.
#include "lanefind/xm/lane_band.h"
#include "lanefind/xm/lane_builder.h"
#include "lanefind/xm/lane_completion.h"
#include "lanefind/xm/lane_searcher_xm.h"
#include "lanefind/xm/ls_image.h"

#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "gui/x_output.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

// A band of a lane: across from left, width w, rows top to top + h - 1.
LaneBand Band(int32_t left, int32_t top, int32_t w, int32_t h, int32_t laneWidth = 20)
{
    LaneBand b(left, top, w, h, 1.0);
    b.SetBandShape(laneWidth);
    return b;
}

TEST(XMLaneBand, ConstructorsAndShape)
{
    const LaneBand none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Width(), 0);
    EXPECT_FALSE(none.IsBandShaped());
    for (const LaneBand& zero : {LaneBand(3, 4, 0, 5, 1), LaneBand(3, 4, 5, 0, 1)}) {
        EXPECT_TRUE(zero.IsEmpty());
        EXPECT_EQ(zero.Width(), 0);
        EXPECT_EQ(zero.Height(), 0);
    }
    const LaneBand b(10, 20, 6, 4, 7.5);
    EXPECT_EQ(b.GetRect(), LRect(10, 20, 15, 23));
    EXPECT_EQ(b.GetPeakPoint(), LPoint(0, 0));
    EXPECT_TRUE(b.IsBandShaped()) << "2 x 6 > 4";
    EXPECT_FALSE(LaneBand(0, 0, 2, 4, 0).IsBandShaped()) << "2 x 2 is not above 4";
    EXPECT_DOUBLE_EQ(b.GetCentreX(), 13);
    EXPECT_DOUBLE_EQ(b.GetCentreY(), 22);
    EXPECT_EQ(LaneBand(5, 5, -3, 4, 0).Width(), -3) << "a negative size stays negative";
    const LaneBand square(LPoint(7, 9), 5);
    EXPECT_EQ(square.GetRect(), LRect(2, 4, 12, 14));
    EXPECT_EQ(square.GetPeakPoint(), LPoint(7, 9));
    EXPECT_FALSE(square.IsBandShaped());

    // (width, height, lane width, band-shaped)
    const struct
    {
        int32_t w, h, lw;
        bool shaped;
    } shapes[] = {{10, 30, 10, true}, {10, 31, 10, false}, {3, 5, 12, false},
                  {4, 5, 12, true},   {23, 5, 12, true},   {24, 5, 12, false}};
    for (const auto& c : shapes) {
        LaneBand s(0, 0, c.w, c.h, 0);
        s.SetBandShape(c.lw);
        EXPECT_EQ(s.IsBandShaped(), c.shaped) << c.w << " x " << c.h << " at " << c.lw;
    }
}

TEST(XMLaneBand, Alignment)
{
    // Widths 10 and 14 overlapping by 10: one lies within the other.
    EXPECT_TRUE(Band(10, 0, 10, 5).AlignsWith(Band(8, 30, 14, 5)));
    // Widths 10 and 20 overlapping by 8: 20 / 8 is beyond 1.4.
    EXPECT_FALSE(Band(0, 0, 10, 5).AlignsWith(Band(2, 30, 20, 5)));
    EXPECT_TRUE(Band(0, 0, 10, 5).AlignsWith(Band(2, 30, 10, 5))) << "10 / 8 twice";
    EXPECT_FALSE(Band(0, 0, 10, 5).AlignsWith(Band(10, 30, 10, 5))) << "no overlap";
    EXPECT_TRUE(Band(0, 0, 10, 5).AlignsWith(Band(9, 30, 1, 5))) << "one column, within";
    // Rows: touching in one row is no overlap without the + 1.
    EXPECT_FALSE(Band(0, 0, 10, 5).AlignsVertically(Band(30, 4, 10, 5)));
    EXPECT_TRUE(Band(0, 0, 10, 5).AlignsVertically(Band(30, 0, 10, 5))) << "5 / 4 twice";
    EXPECT_FALSE(Band(0, 0, 10, 5).AlignsVertically(Band(30, 1, 10, 5))) << "5 / 3";
    EXPECT_FALSE(Band(0, 0, 10, 5).AlignsVertically(Band(30, 0, 10, 9))) << "9 / 5";
    EXPECT_FALSE(Band(0, 0, 10, 5).AlignsVertically(Band(30, 8, 10, 5)));
}

TEST(XMLaneBuilder, BandsAboveEachOtherMakeLanes)
{
    const LRect area(0, 0, 199, 299);
    // A lane of three bands and one of two; a band in a row with the first
    // lane's top band, aligned with no other, becomes a lane of its own.
    const std::vector<LaneBand> kept = {Band(20, 40, 20, 6),  Band(21, 100, 19, 6),
                                        Band(60, 70, 20, 6),  Band(19, 160, 21, 6),
                                        Band(61, 150, 20, 6), Band(100, 40, 20, 6)};
    std::vector<LaneCandidate> lanes = LaneBuilder::Build(kept, {}, area, 20);
    SortLanesByLeft(lanes);
    ASSERT_EQ(lanes.size(), 3u);
    EXPECT_EQ(lanes[0].bands.size(), 3u);
    EXPECT_EQ(lanes[0].laneRect, LRect(19, 0, 39, 299));
    for (size_t i = 1; i < lanes[0].bands.size(); ++i)
        EXPECT_LT(lanes[0].bands[i - 1].Top(), lanes[0].bands[i].Top()) << "sorted by top";
    EXPECT_EQ(lanes[1].bands.size(), 2u);
    EXPECT_EQ(lanes[2].bands.size(), 1u);
    EXPECT_EQ(lanes[2].Left(), 100);

    // Bands 2 lane widths wide or wider, or narrower than a quarter, are spare.
    LaneBuilder builder(area, 20);
    builder.SetBands({Band(0, 0, 40, 5), Band(0, 10, 5, 5), Band(0, 20, 6, 5), Band(0, 30, 39, 5)},
                     {Band(50, 0, 20, 5)});
    EXPECT_EQ(builder.Bands().size(), 2u);
    ASSERT_EQ(builder.SpareBands().size(), 3u);
    EXPECT_EQ(builder.SpareBands()[0], Band(50, 0, 20, 5)) << "the overlapping bands first";
}

TEST(XMLaneBuilder, OneBandAndTheSecondLaneBesideIt)
{
    const LRect area(0, 0, 199, 99);
    // One band: a lane of its own; nothing fills the gaps without a second.
    std::vector<LaneCandidate> one = LaneBuilder::Build({Band(50, 40, 20, 6)}, {}, area, 20);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Left(), 50);

    // With one lane the second is looked for right of it (right edge + a
    // quarter lane width) and then at its left + a lane width, in front.
    LaneBuilder builder(area, 20);
    builder.Lanes().push_back(LaneCandidate(area));
    builder.Lanes()[0].bands = {Band(50, 40, 20, 6)};
    builder.Lanes()[0].Update();
    // A band that overlaps the lane's rectangle blocks both tries.
    std::vector<LaneBand> blocked = {Band(67, 70, 18, 6)};
    builder.FillGaps(blocked);
    EXPECT_EQ(builder.Lanes().size(), 1u);
    std::vector<LaneBand> free = {Band(72, 70, 18, 6)};
    builder.FillGaps(free);
    ASSERT_EQ(builder.Lanes().size(), 2u);
    EXPECT_EQ(builder.Lanes()[0].Left(), 50) << "74 lies within 72 - 5 and 72 + 20";
    EXPECT_EQ(builder.Lanes()[1].Left(), 72);
    EXPECT_TRUE(free.empty());
}

TEST(XMLaneBuilder, GapsFilledFromThePattern)
{
    const LRect area(0, 0, 299, 99);
    LaneBuilder builder(area, 20);
    const auto lane = [&](int32_t left) {
        LaneCandidate c(area);
        c.bands = {Band(left, 10, 20, 6)};
        c.Update();
        return c;
    };
    builder.Lanes() = {lane(20), lane(140)};
    // The step is the smallest gap of the lefts, 120: the outward search
    // from two steps on finds nothing, then the band at 75 fits the try at
    // 20 + 120 / 2 (70 < 80 < 95). A band 12 wide (0.6 lane widths) never.
    std::vector<LaneBand> pool = {Band(75, 50, 20, 6), Band(200, 50, 12, 6)};
    EXPECT_EQ(builder.FillAfterLane(0, pool, true), 0u) << "inserted after lane 0";
    ASSERT_EQ(builder.Lanes().size(), 3u);
    EXPECT_EQ(builder.Lanes()[1].Left(), 75);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(builder.FillAfterLane(1, pool, true), 2u) << "nothing more fits";

    // A band that overlaps an existing lane's rectangle blocks the whole try.
    LaneBuilder blocked(area, 20);
    blocked.Lanes() = {lane(20), lane(140)};
    std::vector<LaneBand> pool2 = {Band(30, 50, 20, 6), Band(33, 60, 20, 6)};
    EXPECT_FALSE(blocked.TryInsertLane(35, pool2, false, 1));
    EXPECT_EQ(pool2.size(), 2u);

    // Two lanes closer than 1.9 steps: the search runs outward from the
    // left one, first to the left to the area's edge.
    LaneBuilder close(area, 20);
    close.Lanes() = {lane(100), lane(125)};
    std::vector<LaneBand> pool3 = {Band(200, 50, 20, 6), Band(40, 50, 20, 6)};
    EXPECT_EQ(close.FillAfterLane(0, pool3, true), 0u);
    ASSERT_EQ(close.Lanes().size(), 3u);
    EXPECT_EQ(close.Lanes()[0].Left(), 40) << "inserted in front of lane 0";
    EXPECT_EQ(close.MinLeftGap(), 25);

    // Bands of 1.5 lane widths never pass.
    LaneBuilder wide(area, 20);
    wide.Lanes() = {lane(20)};
    std::vector<LaneBand> pool4 = {Band(60, 50, 30, 6)};
    EXPECT_FALSE(wide.TryInsertLane(62, pool4, false, 1));
}

TEST(XMLaneCompletion, OverlappingLanesMerge)
{
    const LRect area(0, 0, 299, 99);
    const auto lane = [&](std::vector<LaneBand> bands) {
        LaneCandidate c(area);
        c.bands = std::move(bands);
        c.Update();
        return c;
    };
    // Overlapping by less than a quarter of each: both stay.
    std::vector<LaneCandidate> a = {lane({Band(0, 10, 20, 6)}), lane({Band(16, 30, 20, 6)})};
    MergeOverlappingLanes(a, 20);
    EXPECT_EQ(a.size(), 2u);
    // Overlapping by more: the narrower goes into the wider.
    std::vector<LaneCandidate> b = {lane({Band(0, 10, 24, 6)}), lane({Band(10, 30, 20, 6)})};
    MergeOverlappingLanes(b, 20);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].bands.size(), 2u);
    EXPECT_EQ(b[0].laneRect, LRect(0, 0, 29, 99));
    // A lane enclosed across by its left neighbour: its band within a
    // wider band of the neighbour takes that band's extent, unless that
    // would be 1.4 lane widths or more.
    std::vector<LaneCandidate> c = {lane({Band(100, 10, 26, 6)}), lane({Band(105, 30, 15, 6)})};
    MergeOverlappingLanes(c, 20);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].bands.size(), 2u);
    EXPECT_EQ(c[0].bands[0].GetRect(), LRect(100, 10, 125, 15)) << "the bands are not re-sorted";
    EXPECT_EQ(c[0].bands[1].GetRect(), LRect(100, 30, 125, 35)) << "26 < 28 = 1.4 lane widths";
    std::vector<LaneCandidate> d = {lane({Band(99, 10, 28, 6)}), lane({Band(105, 30, 15, 6)})};
    MergeOverlappingLanes(d, 20);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].bands[1].GetRect(), LRect(105, 30, 119, 35)) << "28 is not below 28";
}

TEST(XMLaneCompletion, PlaceholdersFillTheEmptyLanes)
{
    const LRect area(0, 0, 399, 299);
    const auto lane = [&](int32_t left) {
        LaneCandidate c(area);
        c.bands = {Band(left, 100, 25, 8, 25)};
        c.Update();
        return c;
    };
    // Lanes every 40 pixels with one missing between 100 and 180, and room
    // beside the outer ones.
    std::vector<LaneCandidate> lanes = {lane(60), lane(100), lane(180), lane(220)};
    AddPlaceholderLanes(lanes, area, 25);
    std::vector<int32_t> lefts;
    for (const LaneCandidate& c : lanes)
        lefts.push_back(c.Left());
    // Gaps 16, 56, 16: mean gap 16, pitch 41; between 100 and 180 one lane
    // at 124 + 1 + (56 - 25) / 2; right of 220 from 244 + 16 every 41 while
    // a lane fits before 399; left of 60 at 60 - 16 - 25.
    EXPECT_EQ(lefts, (std::vector<int32_t>{19, 60, 100, 140, 180, 220, 260, 301, 342}));
    const LaneCandidate& ph = lanes[3];
    ASSERT_EQ(ph.bands.size(), 1u);
    EXPECT_EQ(ph.bands[0].GetRect(), LRect(140, 150, 164, 157)) << "a lane wide, a third high";
    EXPECT_TRUE(ph.bands[0].IsBandShaped());

    // Touching lanes: no positive gap, no placeholder anywhere.
    std::vector<LaneCandidate> touching = {lane(60), lane(84), lane(108)};
    AddPlaceholderLanes(touching, area, 25);
    EXPECT_EQ(touching.size(), 3u);
    // One lane: nothing.
    std::vector<LaneCandidate> single = {lane(60)};
    AddPlaceholderLanes(single, area, 25);
    EXPECT_EQ(single.size(), 1u);
}

TEST(XMLaneCompletion, LinesThroughTheBandCentres)
{
    const LRect area(0, 0, 199, 299);
    LaneCandidate bent(area);
    // Centres at (30, 50), (34, 150), (30, 250): a bend at the middle band;
    // a band too wide for the centre rule adds none.
    bent.bands = {Band(20, 45, 20, 11), Band(24, 145, 20, 11), Band(15, 200, 40, 6),
                  Band(20, 245, 20, 11)};
    bent.Update();
    LaneCandidate narrow(area);
    narrow.bands = {Band(100, 10, 6, 6), Band(90, 100, 50, 6)};
    narrow.Update();
    const XOutput output;
    LaneList list;
    LsImage(nullptr, &output, 0, LRect(0, 299, 199, 0)).MakeLanes({bent, narrow}, list, 20);
    ASSERT_EQ(list.GetCount(), 2);
    const LineLaneRegion& r = static_cast<const LineLane&>(*list.GetLaneAt(0)).GetLineLaneRegion();
    std::vector<LPoint> nodes;
    for (size_t i = 0; i < r.size(); ++i)
        nodes.push_back(r.Pt(i));
    EXPECT_EQ(nodes, (std::vector<LPoint>{{30, 0}, {30, 50}, {34, 150}, {30, 250}, {30, 299}}))
        << "from the rectangle's top to its bottom, doubled ends dropped";
    EXPECT_EQ(r.GetType(), LANE_VERTICAL_POLY);
    EXPECT_DOUBLE_EQ(r.GetWidth(), 9.5);
    EXPECT_EQ(list.GetLaneAt(0)->GetName(), SV::String(""));
    const LineLaneRegion& n = static_cast<const LineLane&>(*list.GetLaneAt(1)).GetLineLaneRegion();
    ASSERT_EQ(n.size(), 2u) << "no band fits: the centre of the first";
    EXPECT_EQ(n.Pt(0), LPoint(103, 0));
    EXPECT_EQ(n.Pt(1), LPoint(103, 299));

    // Lanes along x: the working points turned back into raw ones.
    LaneList across;
    LsImage(nullptr, &output, 1, LRect(0, 0, 299, 199)).MakeLanes({bent}, across, 20);
    ASSERT_EQ(across.GetCount(), 1);
    const LineLaneRegion& h =
        static_cast<const LineLane&>(*across.GetLaneAt(0)).GetLineLaneRegion();
    EXPECT_EQ(h.GetType(), LANE_HORIZONTAL_POLY);
    EXPECT_EQ(h.Pt(0), LPoint(0, 30));
    EXPECT_EQ(h.Pt(2), LPoint(150, 34));
    EXPECT_EQ(h.Pt(h.size() - 1), LPoint(299, 30));
}

} // namespace VEXA_UNITY_ID
} // namespace
