// The QRV lane finders on synthetic plates: equally spaced stripes give
// their pitch as the grid constant and one lane each, along either axis;
// bent lanes come out smoothed along their parabola; the spots of a TLC
// plate give its lanes, and the width of one lane is measured; a single
// lane, rectangles the finder refuses, no strip and a lane narrower than a
// display pixel.
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/qrv/lane_searcher_qrv.h"
#include "lanefind/qrv/quer_profile.h"
#include "lanefind/tests/gel_fixture.h"

#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;

// A plate of width x height (lanes along y; transposed along x) with
// lanes at the centres, each of the width, with spots at the rows.
std::string Plate(int width, int height, const std::vector<double>& centres, double laneWidth,
                  const std::vector<double>& rows, double bend = 0, bool transpose = false,
                  int bits = 8, double edge = 1.2)
{
    const double scale = bits == 8 ? 1 : 200;
    std::ostringstream j;
    j << "{\"width\": " << width << ", \"height\": " << height << ", \"bits\": " << bits
      << ", \"seed\": 3, \"noise\": " << 1.5 * scale
      << ", \"transpose\": " << (transpose ? "true" : "false") << ", \"background\": ["
      << 25 * scale << ", " << 0.03 * scale << ", 0, " << 2 * scale << "], \"lanes\": [";
    for (size_t i = 0; i < centres.size(); ++i) {
        j << (i ? ", " : "") << "{\"x\": " << centres[i] << ", \"width\": " << laneWidth
          << ", \"bend\": " << bend << ", \"edge\": " << edge << ", \"bands\": [";
        for (size_t r = 0; r < rows.size(); ++r)
            j << (r ? ", " : "") << "[" << rows[r] << ", " << (rows.size() == 1 ? 60 : 8) << ", "
              << (90 + 10 * ((i + r) % 4)) * scale << "]";
        j << "]}";
    }
    j << "]}";
    return j.str();
}

std::vector<double> Pitched(int count, double first, double pitch)
{
    std::vector<double> c;
    for (int i = 0; i < count; ++i)
        c.push_back(first + pitch * i);
    return c;
}

class QRVLanes : public findtest::GelTest
{
protected:
    // The lanes' centres across at the middle along them.
    static std::vector<double> Centres(const LaneList& lanes, double middle, bool horizontal)
    {
        std::vector<double> c;
        for (const auto& lane : lanes)
            c.push_back(findtest::AcrossAt(static_cast<const LineLane&>(*lane).GetLineLaneRegion(),
                                           middle, horizontal));
        return c;
    }
    static void ExpectNear(const std::vector<double>& found, const std::vector<double>& want,
                           double within, const char* what)
    {
        ASSERT_EQ(found.size(), want.size()) << what << ": " << ::testing::PrintToString(found);
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(found[i], want[i], within) << what << ", lane " << i;
    }
};

TEST_F(QRVLanes, EquallySpacedStripesGiveTheirPitch)
{
    // (stripes, pitch, lanes along x, bits)
    const struct
    {
        int count;
        double pitch;
        bool transpose;
        int bits;
    } cases[] = {{8, 30, false, 8}, {6, 42, true, 16}, {10, 24, false, 16}};
    std::vector<std::pair<std::string, std::string>> gels;
    for (size_t i = 0; i < std::size(cases); ++i)
        gels.emplace_back(Plate(320, 200, Pitched(cases[i].count, 40, cases[i].pitch), 12, {100}, 0,
                                cases[i].transpose, cases[i].bits),
                          dir / ("stripes" + std::to_string(i) + ".tif"));
    MakeGels(gels);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto image = Load(gels[i].second);
        ASSERT_TRUE(image);
        // The rectangle from half a pitch before the first stripe to half a
        // pitch after the last.
        const int32_t from = int32_t(40 - c.pitch / 2);
        const int32_t to = int32_t(40 + c.pitch * (c.count - 1) + c.pitch / 2);
        const LRect rect = c.transpose ? LRect(0, from, 199, to) : LRect(from, 0, to, 199);
        LaneSearchInfo_QRV2 info(6, short(c.count),
                                 c.transpose ? LANESEARCH_HORIZONTAL | 0x18
                                             : LANESEARCH_DEFAULT_FLAGS);
        const auto searcher =
            std::dynamic_pointer_cast<LaneSearcher_QRV>(info.CreateLaneSearcher());
        QuerProfileSet set(*image, rect, searcher.get(), 5);
        ASSERT_EQ(set.Strips().size(), 5u);
        for (const QuerProfilePtr& s : set.Strips())
            s->Prepare(searcher.get(), c.transpose ? 3 : 12);
        set.ScanGridConstant();
        set.RefineGridConstant();
        EXPECT_NEAR(set.GridConstant, c.pitch, 0.1) << "case " << i;

        LaneList lanes;
        ASSERT_EQ(info.SearchLanes(*image, rect, lanes), XERR_NONE);
        ExpectNear(Centres(lanes, 99.5, c.transpose), Pitched(c.count, 40, c.pitch), 1.5,
                   c.transpose ? "along x" : "along y");
        for (const auto& lane : lanes)
            EXPECT_DOUBLE_EQ(static_cast<const LineLane&>(*lane).GetLineLaneRegion().GetWidth(), 6);
    }
}

TEST_F(QRVLanes, BentLanesComeOutAlongTheirParabola)
{
    // Lanes bent by 0.001 per row squared from the middle row: 10 pixels at
    // the top and the bottom. The strips average over 40 rows each; the
    // nodes at their cross lines lie on the parabola, the ends extended.
    const std::string file = dir / "bent.tif";
    const double bend = 0.001;
    MakeGel(Plate(320, 200, Pitched(7, 60, 33), 12, {100}, bend), file);
    auto image = Load(file);
    ASSERT_TRUE(image);
    LaneSearchInfo_QRV2 info(6, 7, LANESEARCH_DEFAULT_FLAGS);
    LaneList lanes;
    ASSERT_EQ(info.SearchLanes(*image, LRect(43, 0, 274, 199), lanes), XERR_NONE);
    ASSERT_EQ(lanes.GetCount(), 7);
    for (LaneIndex k = 0; k < lanes.GetCount(); ++k) {
        const LineLaneRegion& r =
            static_cast<const LineLane&>(*lanes.GetLaneAt(k)).GetLineLaneRegion();
        EXPECT_GE(r.size(), 3u) << "a bent polyline";
        // A lane of 13 + 1 samples has its centre between two of them, and
        // its point is taken at the centre truncated: half a pixel left.
        const double x0 = 60 + 33 * k - 0.5;
        for (size_t i = 1; i + 1 < r.size(); ++i) {
            const double dy = r.Y(i) - 99.5;
            EXPECT_NEAR(r.X(i), x0 + bend * dy * dy, 1.0) << "lane " << k << " node " << i;
        }
    }
}

TEST_F(QRVLanes, ASpotPlateAndTheWidthOfOneLane)
{
    // A TLC plate: five lanes 16 wide every 40 pixels, four spots each.
    const std::string file = dir / "plate.tif";
    MakeGel(Plate(300, 240, Pitched(5, 70, 40), 16, {50, 100, 150, 200}, 0, false, 16, 0.4), file);
    auto image = Load(file);
    ASSERT_TRUE(image);
    LaneSearchInfo_QRV2 info(8, 5, LANESEARCH_DEFAULT_FLAGS);
    LaneList lanes;
    ASSERT_EQ(info.SearchLanes(*image, LRect(50, 10, 249, 229), lanes), XERR_NONE);
    ExpectNear(Centres(lanes, 119.5, false), Pitched(5, 70, 40), 1.5, "plate");
    // The width of the middle lane, measured at a tenth of its height:
    // 16 wide with sides of 0.4 pixels, 16 + 2 (0.4 ln 9) at a tenth.
    const double tenth = 16 + 2 * 0.4 * std::log(9.0);
    EXPECT_NEAR(info.SearchLaneWidth(*image, LRect(132, 10, 168, 229)), tenth / 2, 1.0);
    // A rising edge with no maximum above both ends: the set's own.
    EXPECT_EQ(info.SearchLaneWidth(*image, LRect(0, 10, 45, 229)), 8);
    EXPECT_EQ(info.SearchLaneWidth(*image, LRect(0, 10, 5, 229)), 8) << "no strip";

    // One lane fixed: the penalty keeps a single lane on one stripe.
    LaneList single;
    ASSERT_EQ(info.SearchSingleLane(*image, LRect(130, 10, 170, 229), single), XERR_NONE);
    ASSERT_EQ(single.GetCount(), 1);
    EXPECT_NEAR(Centres(single, 119.5, false)[0], 150, 1.5);
}

// A TLC plate of 480 x 360 (16 bits, background 1500): lanes 10 wide at
// the centres, each with its own spots (sigma 3.5 along, 24000 high) at
// rows between the origin at 50 and the front at 300, so that most strips
// cross spots of some lanes only; noise of the sigma, and a faint track
// along every lane when asked.
std::string SpotPlate(const std::vector<double>& centres, double noise, bool tracks)
{
    static const std::vector<std::vector<double>> rf = {{0.20, 0.55},       {0.35, 0.70},
                                                        {0.25, 0.50, 0.80}, {0.40, 0.65},
                                                        {0.30, 0.60, 0.90}, {0.45, 0.75}};
    std::ostringstream j;
    j << "{\"width\": 480, \"height\": 360, \"bits\": 16, \"seed\": 5, \"noise\": " << noise
      << ", \"background\": [1500, 0, 0, 0], \"lanes\": [";
    for (size_t i = 0; i < centres.size(); ++i) {
        j << (i ? ", " : "") << "{\"x\": " << centres[i]
          << ", \"width\": 10, \"edge\": 2, \"bands\": [";
        if (tracks) j << "[175, 60, 800], ";
        const std::vector<double>& spots = rf[i % rf.size()];
        for (size_t r = 0; r < spots.size(); ++r)
            j << (r ? ", " : "") << "[" << 50 + 250 * spots[r] << ", 3.5, 24000]";
        j << "]}";
    }
    j << "]}";
    return j.str();
}

TEST_F(QRVLanes, IsolatedSpotsOfAPlateGiveTheirLanes)
{
    // Regression: the noise beside the spots gave doubtful lane candidates
    // that ended each strip's search after one lane, the grid then fitted
    // nothing and a lane was laid every lane width (37 lanes for 5, or 5
    // adjacent ones with the number fixed); a single lane got 36.
    const struct
    {
        std::vector<double> centres;
        double noise;
        bool tracks;
        short fixed; // the fixed number of lanes, 0 for none
    } cases[] = {
        {Pitched(5, 80, 80), 1, false, 0},    {Pitched(5, 80, 80), 1, false, 5},
        {Pitched(4, 100, 100), 40, false, 0}, {Pitched(5, 80, 80), 40, true, 0},
        {Pitched(6, 60, 70), 1, false, 0},    {{240}, 1, false, 0},
    };
    std::vector<std::pair<std::string, std::string>> plates;
    for (size_t i = 0; i < std::size(cases); ++i)
        plates.emplace_back(SpotPlate(cases[i].centres, cases[i].noise, cases[i].tracks),
                            dir / ("spots" + std::to_string(i) + ".tif"));
    MakeGels(plates);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto image = Load(plates[i].second);
        ASSERT_TRUE(image);
        LaneSearchInfo_QRV2 info(5, c.fixed ? c.fixed : 1,
                                 LANESEARCH_DEFAULT_FLAGS | (c.fixed ? 0x10000 : 0));
        LaneList lanes;
        ASSERT_EQ(info.SearchLanes(*image, LRect(45, 30, 435, 330), lanes), XERR_NONE);
        ExpectNear(Centres(lanes, 180, false), c.centres, 3,
                   ("plate " + std::to_string(i)).c_str());
    }
}

TEST_F(QRVLanes, RefusalsAndSearchesWithoutLanes)
{
    const std::string file = dir / "three.tif";
    MakeGel(Plate(200, 160, Pitched(3, 50, 40), 12, {80}), file);
    auto image = Load(file);
    ASSERT_TRUE(image);
    LaneList lanes;
    // A rectangle 40 pixels wide: a half lane width of 41 is refused, 40 not.
    EXPECT_EQ(LaneSearchInfo_QRV2(41, 1, LANESEARCH_DEFAULT_FLAGS)
                  .SearchLanes(*image, LRect(30, 0, 69, 159), lanes),
              XERR_NOTPROCESSED);
    EXPECT_EQ(LaneSearchInfo_QRV2(40, 1, LANESEARCH_DEFAULT_FLAGS)
                  .SearchLanes(*image, LRect(30, 0, 69, 159), lanes),
              XERR_NONE);
    EXPECT_EQ(LaneSearchInfo_QRV2(-1, 1, LANESEARCH_DEFAULT_FLAGS)
                  .SearchLanes(*image, LRect(30, 0, 69, 159), lanes),
              XERR_NOTPROCESSED)
        << "a negative width";
    lanes.Clear();
    // Cross lines of 8 samples: no strip, no lanes, no error.
    EXPECT_EQ(LaneSearchInfo_QRV2(3, 1, LANESEARCH_DEFAULT_FLAGS)
                  .SearchLanes(*image, LRect(46, 0, 53, 159), lanes),
              XERR_NONE);
    EXPECT_EQ(lanes.GetCount(), 0);
    // Three lanes a strip: straight whatever the output mode, so the
    // smoothing mode (LF0800 value 9 = 1) hands out what the straight one
    // (0) does.
    LaneSearchInfo_QRV2 smoothed(6, 3, LANESEARCH_DEFAULT_FLAGS), straight = smoothed;
    straight.SetValue(8, 0);
    LaneList a, b;
    ASSERT_EQ(smoothed.SearchLanes(*image, LRect(30, 0, 169, 159), a), XERR_NONE);
    ASSERT_EQ(straight.SearchLanes(*image, LRect(30, 0, 169, 159), b), XERR_NONE);
    ExpectNear(Centres(a, 79.5, false), {50, 90, 130}, 2, "three lanes");
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (LaneIndex k = 0; k < a.GetCount(); ++k)
        EXPECT_TRUE(static_cast<const LineLane&>(*a.GetLaneAt(k)).GetLineLaneRegion() ==
                    static_cast<const LineLane&>(*b.GetLaneAt(k)).GetLineLaneRegion())
            << "lane " << k;
    // Shown at a quarter of its size, the plate is searched in display
    // pixels: its lanes, 12 pixels wide, are three there.
    auto small = Load(file);
    ASSERT_TRUE(small);
    small->GetOutput() = XOutput(LRect(0, 0, 199, 159), 0, SV::Fraction(1, 4));
    small->SetZoomScale(SV::Fraction(1, 4));
    LaneList quarter;
    EXPECT_EQ(LaneSearchInfo_QRV2(1, 3, LANESEARCH_DEFAULT_FLAGS)
                  .SearchLanes(*small, LRect(30, 0, 169, 159), quarter),
              XERR_NONE);
    ExpectNear(Centres(quarter, 79.5, false), {50, 90, 130}, 4, "a quarter");
}

TEST_F(QRVLanes, ThePlateOfSpotsGivesItsLanesAtEveryProfileWidth)
{
    // Regression: the grid was fitted with the profile width, so a width
    // that takes in whole spots (twice their width at half height) left
    // every lane candidate doubtful ("No Lanes could be found"), a narrow
    // one fitted half the lanes' distance, and a new plate's width (0)
    // searched nothing. A plain plate of four lanes of spots (sigma 5
    // across, 11.8 pixels at half height), each at its own rows, so that
    // the strips across the top and the bottom cross no spot.
    const std::string file = dir / "four.tif";
    std::ostringstream j;
    j << "{\"width\": 400, \"height\": 300, \"bits\": 16, \"seed\": 1, \"noise\": 20, "
         "\"background\": [1500, 0, 0, 0], \"lanes\": [";
    const std::vector<std::vector<double>> rows = {
        {216, 128}, {183, 106}, {205, 150, 84}, {172, 117}};
    for (size_t i = 0; i < rows.size(); ++i) {
        j << (i ? ", " : "") << "{\"x\": " << 80 + 80 * i << ", \"sigma\": 5, "
          << "\"bands\": [";
        for (size_t r = 0; r < rows[i].size(); ++r)
            j << (r ? ", " : "") << "[" << rows[i][r] << ", 3.5, 24000]";
        j << "]}";
    }
    MakeGel(j.str() + "]}", file);
    auto image = Load(file);
    ASSERT_TRUE(image);
    // The spots' width at a tenth of their height, 2 sqrt(2 ln 10) sigma.
    const double tenth = 2 * std::sqrt(2 * std::log(10.0)) * 5;
    // (half lane width set, the lanes' half width handed out)
    const struct
    {
        double half;
        double lane;
    } cases[] = {{0, std::floor(tenth) / 2},
                 {2, 2},
                 {4.5, 4.5},
                 {7, 7},
                 {10, 10},
                 {12, 12},
                 {15, 15},
                 {20, 20}};
    for (const auto& c : cases) {
        LaneList lanes;
        ASSERT_EQ(LaneSearchInfo_QRV2(c.half, 1, LANESEARCH_DEFAULT_FLAGS)
                      .SearchLanes(*image, LRect(40, 20, 360, 280), lanes),
                  XERR_NONE)
            << "half width " << c.half;
        ExpectNear(Centres(lanes, 150, false), Pitched(4, 80, 80), 1.5,
                   ("half width " + std::to_string(c.half)).c_str());
        for (const auto& lane : lanes)
            EXPECT_NEAR(static_cast<const LineLane&>(*lane).GetLineLaneRegion().GetWidth(), c.lane,
                        0.5)
                << "half width " << c.half;
    }
}

TEST_F(QRVLanes, regressionNoLaneTurnsIntoItsNeighbour)
{
    // A rectangle over the spots' height only: most of the five strips
    // cross the spots of some lanes only, and the count repair gives a
    // strip copies of the lanes its neighbours hold. Lane i of one strip
    // was then another lane than lane i of the next, and the lane handed
    // out ran straight, then turned into its neighbour's spots (by 68 to
    // 139 pixels). Every lane found now lies on one lane of the plate from
    // end to end. Plates of three or five lanes of spots (sigma 4 to 6
    // across, 3.5 along), each lane with spots of its own.
    struct Lane
    {
        double x, sigma;
        std::vector<std::pair<double, double>> spots; // row, height
    };
    const struct
    {
        int width;
        LRect rect;
        std::vector<Lane> lanes;
    } cases[] = {
        {255,
         LRect(26, 100, 228, 249),
         {{60, 5.5, {{239, 20400}}},
          {127.6, 5.3, {{110.7, 24500}, {135.8, 8400}}},
          {195.2, 5.7, {{226.5, 16400}}}}},
        {248,
         LRect(27, 58, 221, 247),
         {{60, 4.9, {{120.5, 26900}, {207.6, 18400}, {237, 9400}}},
          {124.4, 4.3, {{160.6, 19000}}},
          {188.8, 5.1, {{68.7, 8100}}}}},
        {366,
         LRect(29, 105, 336, 237),
         {{60, 5.8, {{164.6, 22600}, {227.2, 18600}}},
          {121.5, 5.8, {{153.5, 21400}}},
          {183.1, 4.6, {{184.3, 27200}, {227.8, 17100}}},
          {244.6, 5.7, {{115.1, 22800}}},
          {306.1, 4.1, {{206.2, 22000}}}}},
        {245,
         LRect(28, 137, 217, 241),
         {{60, 5.2, {{147, 26900}, {185.8, 11000}, {231.1, 24500}}},
          {122.9, 4.6, {{165.4, 13100}}},
          {185.8, 5.7, {{156.8, 21100}, {180.8, 20900}, {200.3, 29600}}}}},
        {258,
         LRect(25, 61, 232, 163),
         {{60, 4.8, {{72, 28200}, {87.9, 25600}, {131.3, 24800}}},
          {129.1, 4.7, {{153.7, 25200}}},
          {198.2, 5.9, {{107.1, 8600}}}}},
    };
    std::vector<std::pair<std::string, std::string>> plates;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::ostringstream j;
        j << "{\"width\": " << cases[i].width << ", \"height\": 300, \"bits\": 16, \"seed\": " << i
          << ", \"noise\": 20, \"background\": [1500, 0, 0, 0], \"lanes\": [";
        for (size_t k = 0; k < cases[i].lanes.size(); ++k) {
            const Lane& lane = cases[i].lanes[k];
            j << (k ? ", " : "") << "{\"x\": " << lane.x << ", \"sigma\": " << lane.sigma
              << ", \"bands\": [";
            for (size_t r = 0; r < lane.spots.size(); ++r)
                j << (r ? ", " : "") << "[" << lane.spots[r].first << ", 3.5, "
                  << lane.spots[r].second << "]";
            j << "]}";
        }
        plates.emplace_back(j.str() + "]}", dir / ("turns" + std::to_string(i) + ".tif"));
    }
    MakeGels(plates);
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto image = Load(plates[i].second);
        ASSERT_TRUE(image);
        LaneList lanes;
        ASSERT_EQ(LaneSearchInfo_QRV2(0, 1, LANESEARCH_DEFAULT_FLAGS)
                      .SearchLanes(*image, cases[i].rect, lanes),
                  XERR_NONE);
        EXPECT_GT(lanes.GetCount(), 0) << "plate " << i;
        for (const auto& lane : lanes) {
            const LineLaneRegion& r = static_cast<const LineLane&>(*lane).GetLineLaneRegion();
            ASSERT_GT(r.size(), 0u);
            // The plate's lane nearest to the found lane's first node.
            double on = cases[i].lanes.front().x;
            for (const Lane& l : cases[i].lanes)
                if (std::fabs(l.x - r.X(0)) < std::fabs(on - r.X(0))) on = l.x;
            for (size_t k = 0; k < r.size(); ++k)
                EXPECT_NEAR(r.X(k), on, 3)
                    << "plate " << i << ", the lane at " << on << ", node " << k;
        }
    }
}

TEST(QRVLaneSearcher, TheFixedNumberOfTheModeReachesTheSearcher)
{
    for (const bool fixed : {false, true}) {
        const long flags = LANESEARCH_DEFAULT_FLAGS | (fixed ? 0x10000 : 0);
        LaneSearchInfo_QRV2 two(6, 4, flags);
        LaneSearchInfo_QRV1 one(6, 4, flags);
        for (const LaneSearchInfo* info :
             {static_cast<const LaneSearchInfo*>(&two), static_cast<const LaneSearchInfo*>(&one)}) {
            const auto searcher =
                std::dynamic_pointer_cast<LaneSearcher_QRV>(info->CreateLaneSearcher());
            ASSERT_TRUE(searcher);
            EXPECT_EQ(searcher->IsNumberFixed(), fixed);
            EXPECT_EQ(searcher->GetNumberOfLanes(), 4);
        }
    }
}

TEST(QRVLaneWidth, WidthAtTenPercent)
{
    EXPECT_EQ(LaneSearcher_QRV::WidthAtTenPercent({0, 0, 10, 10, 0, 0}), 3);
    EXPECT_EQ(LaneSearcher_QRV::WidthAtTenPercent({}), -1);
    EXPECT_EQ(LaneSearcher_QRV::WidthAtTenPercent({5}), -1);
    EXPECT_EQ(LaneSearcher_QRV::WidthAtTenPercent({0, 1, 2, 3, 4, 5}), -1)
        << "no top above both ends";
}

} // namespace VEXA_UNITY_ID
} // namespace
