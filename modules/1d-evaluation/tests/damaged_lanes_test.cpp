// Evaluations whose lanes a damaged file puts far outside the image (a node
// at 2^30, -2^31 or 2^31 - 1 in a 120 x 200 image, a width of 2^24): opened,
// the lanes come back into the image's surroundings with profiles sampled
// anew, the user is told once, and a lane width change afterwards samples
// a few image heights, not gigabytes. The sanitizer build checks that no
// coordinate overflows on the way.
#include "modules/1d-evaluation/lane_region_commands.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "modules/testing/module_test_support.h"
#include "overlay/lanes/line_lane_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

class DamagedLanes : public d1test::ScreenTest
{
};

TEST_F(DamagedLanes, LanesFarOutsideTheImageComeBackAndTheUserIsTold)
{
    using P = SV::T_POINT<int32_t>;
    struct Case
    {
        P end;
        double width;
    };
    const Case cases[] = {
        {P(60, 1 << 30), 4}, {P(60, INT32_MIN), 4}, {P(INT32_MAX, 150), 4}, {P(60, 180), 1 << 24}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.end.X()) + "," + std::to_string(c.end.Y()) + " width " +
                     std::to_string(c.width));
        Open(false, "gel" + std::to_string(++n) + ".tif");
        DrawThree();
        // The middle lane as the damaged file holds it.
        LineLaneRegion& region = dynamic_cast<LineLane&>(*LaneAt(1)).GetLineLaneRegion();
        region.Pt(region.size() - 1) = c.end;
        region.SetWidth(c.width);
        const std::string file = dir / ("damaged" + std::to_string(n) + ".vdx");
        ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);

        messages.clear();
        XData* read = NewData(tiff);
        ASSERT_EQ(moduletest::Read(*read, *study, file), XERR_NONE);
        app.InitData(*read, INITDATA_LOADED);
        ASSERT_EQ(messages.size(), 1u) << "told once";
        EXPECT_NE(messages[0].find("far outside its image"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("Lanes 2 "), std::string::npos) << messages[0];
        LaneDocData* back = Lanes(read);
        ASSERT_EQ(back->GetLanes().GetCount(), 3);
        const auto& lane = dynamic_cast<const LineLane&>(*back->GetLanes().GetLaneAt(1));
        const LineLaneRegion& kept = lane.GetLineLaneRegion();
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_GE(kept.Pt(k).X(), -120);
            EXPECT_LE(kept.Pt(k).X(), 239);
            EXPECT_GE(kept.Pt(k).Y(), -200);
            EXPECT_LE(kept.Pt(k).Y(), 399);
        }
        EXPECT_LE(kept.GetWidth(), 200.0);
        const size_t samples = lane.GetImgProfile(0)->GetRawData().GetCount();
        EXPECT_LE(samples, 3u * 200u) << "sampled anew along the lane as it is now";
        EXPECT_EQ(samples, size_t(kept.RelLength()));

        // The next width change samples the lanes as they are now.
        for (const LaneList::LanePtr& l : back->GetLanes())
            l->SetSelected(-1, true);
        SetLaneWidthCommand width(*read, back, 6.0);
        ASSERT_TRUE(width.Do());
        for (const LaneList::LanePtr& l : back->GetLanes())
            EXPECT_LE(l->GetImgProfile(0)->GetRawData().GetCount(), 3u * 200u);
        // Read once more it holds nothing far outside: no second word.
        messages.clear();
        ASSERT_EQ(moduletest::Save(*read, *study, file), XERR_NONE);
        XData* again = NewData(tiff);
        ASSERT_EQ(moduletest::Read(*again, *study, file), XERR_NONE);
        app.InitData(*again, INITDATA_LOADED);
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
