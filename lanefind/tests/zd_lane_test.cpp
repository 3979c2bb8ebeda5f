// The ZD lane finder: the window-sum peak climbed to from the middle, and
// one lane placed on a stripe image at the stripe's centre through the
// bands of the line along it, in display pixels at zoom 1 and in image
// pixels when zoomed out; rectangles too short, images without bands.
#include "lanefind/params/zd_search_info.h"
#include "lanefind/tests/gel_fixture.h"
#include "lanefind/zd/lane_searcher_zd.h"

#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;

TEST(LocateWindowMaximum, ClimbsToAClearPeak)
{
    // A symmetric hump at 20 of 41 sums with low flanks.
    std::vector<double> hump(41, 1.0);
    for (int k = 14; k <= 26; ++k)
        hump[size_t(k)] = 10.0 - std::abs(k - 20);
    EXPECT_EQ(LocateWindowMaximum(hump, 5), 20);
    EXPECT_EQ(LocateWindowMaximum(hump, 1), 20);
    // Off the middle: climbed to from the middle.
    std::vector<double> right(41, 1.0);
    for (int k = 22; k <= 34; ++k)
        right[size_t(k)] = 10.0 - std::abs(k - 28);
    EXPECT_EQ(LocateWindowMaximum(right, 5), 28);
    // Equal sums: the climb runs to the end.
    EXPECT_EQ(LocateWindowMaximum(std::vector<double>(41, 3.0), 5), -1);
    // The first low on one side within a tenth of the range from the top.
    std::vector<double> shoulder = hump;
    for (int k = 14; k < 20; ++k)
        shoulder[size_t(k)] = 9.5;
    shoulder[13] = 9.5;
    shoulder[12] = 9.9;
    EXPECT_EQ(LocateWindowMaximum(shoulder, 1), -1);
    // A peak against either end of the sums: the climb meets the end.
    std::vector<double> edge(41, 1.0);
    for (int k = 34; k <= 40; ++k)
        edge[size_t(k)] = double(k);
    EXPECT_EQ(LocateWindowMaximum(edge, 5), -1);
    std::vector<double> left(41);
    for (int k = 0; k < 41; ++k)
        left[size_t(k)] = 100.0 - k;
    EXPECT_EQ(LocateWindowMaximum(left, 3), -1) << "rising to the first sum";
    EXPECT_EQ(LocateWindowMaximum({}, 3), -1);
    EXPECT_EQ(LocateWindowMaximum({1, 2, 1}, 5), -1) << "no window fits";
}

class ZDLane : public findtest::GelTest
{
};

TEST_F(ZDLane, OneLaneAtTheStripesCentre)
{
    // A stripe at columns 45 to 55 (centre 50) with bands at rows 30 and 70.
    const std::string stripe = dir / "stripe.tif", flat = dir / "flat.tif";
    MakeGels(
        {{R"({"width": 120, "height": 100, "bits": 16, "background": [1000, 0, 0, 0],
        "lanes": [{"x": 50, "width": 11, "bands": [[30, 3, 20000], [70, 3, 15000]]},
                  {"x": 50, "width": 11, "bands": [[50, 40, 3000]]}]})",
          stripe},
         {R"({"width": 120, "height": 100, "bits": 8, "background": [40, 0, 0, 0], "lanes": []})",
          flat}});
    // (zoom: display pixels at 1/1, image pixels above it)
    for (const SV::Fraction zoom : {SV::Fraction(1), SV::Fraction(2)}) {
        auto image = Load(stripe);
        ASSERT_TRUE(image);
        image->SetZoomScale(zoom);
        // The rectangle's middle (48) lies 2 left of the stripe's centre:
        // the window sums from column 48 - 11 climb to the window at 50,
        // whose centre is column 48 - 11 + 13 (not one left of it).
        const LaneSearchInfo_ZD info(5, LANESEARCH_DEFAULT_FLAGS, 2, 0);
        LaneList lanes;
        ASSERT_EQ(info.SearchLanes(*image, LRect(23, 5, 73, 94), lanes), XERR_NONE);
        ASSERT_EQ(lanes.GetCount(), 1);
        const LineLaneRegion& r =
            static_cast<const LineLane&>(*lanes.GetLaneAt(0)).GetLineLaneRegion();
        ASSERT_GE(r.size(), 2u);
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(r.X(i), 50) << "node " << i << " at zoom " << zoom.GetNumerator();
        EXPECT_EQ(r.Y(0), 94) << "from the line's first end, the rectangle's bottom";
        EXPECT_EQ(r.Y(r.size() - 1), 5);
        EXPECT_DOUBLE_EQ(r.GetWidth(), 5);
        EXPECT_TRUE(r.IsVertical(false));
        EXPECT_EQ(info.SearchLanesML(*image, image->GetOutput(), LRect(23, 5, 73, 94), lanes),
                  XERR_NOTPROCESSED);
        EXPECT_EQ(lanes.GetCount(), 1);
    }

    auto image = Load(stripe);
    ASSERT_TRUE(image);
    LaneList lanes;
    const LaneSearchInfo_ZD info(5, LANESEARCH_DEFAULT_FLAGS, 2, 0);
    EXPECT_EQ(info.SearchLanes(*image, LRect(23, 5, 73, 14), lanes), XERR_NONE)
        << "ten samples along the line";
    EXPECT_EQ(info.SearchLanes(*image, LRect(300, 5, 400, 94), lanes), XERR_NONE)
        << "a rectangle off the image";
    EXPECT_EQ(lanes.GetCount(), 0);
    // A width or smoothing width the finder cannot work with.
    EXPECT_EQ(LaneSearchInfo_ZD(-3, LANESEARCH_DEFAULT_FLAGS, 2, 0)
                  .SearchLanes(*image, LRect(23, 5, 73, 94), lanes),
              XERR_NOTPROCESSED);
    EXPECT_EQ(LaneSearchInfo_ZD(5, LANESEARCH_DEFAULT_FLAGS, -1, 0)
                  .SearchLanes(*image, LRect(23, 5, 73, 94), lanes),
              XERR_NOTPROCESSED);
    // No band on the line: 1, nothing added.
    auto blank = Load(flat);
    ASSERT_TRUE(blank);
    EXPECT_EQ(info.SearchLanes(*blank, LRect(23, 5, 73, 94), lanes), XERR_FAILED);
    EXPECT_EQ(lanes.GetCount(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
