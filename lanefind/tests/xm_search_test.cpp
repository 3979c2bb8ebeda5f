// The XM lane finder on synthetic gels: straight, slanted and smiling lanes
// of Gaussian bands on a noisy, uneven background, 8 and 16 bit, lanes
// along either axis and a view turned by a quarter; every lane found, the
// empty ones filled in, centres within 2 pixels, no extra lanes. Images
// without bands give no lanes and no error; what the search refuses.
#include "lanefind/params/xm_search_info.h"
#include "lanefind/tests/gel_fixture.h"
#include "lanefind/xm/lane_searcher_xm.h"

#include "base/progress.h"
#include "image/tests/raw_data_fixture.h"

#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;

struct Gel
{
    static Gel Make(int bits, bool transpose, double slope, double smile, int seed)
    {
        Gel g;
        g.bits = bits;
        g.transpose = transpose;
        g.slope = slope;
        g.smile = smile;
        g.seed = seed;
        return g;
    }

    int bits = 8;
    bool transpose = false;
    double slope = 0;
    double smile = 0;
    int seed = 1;
    double noise = 1.5;
    int width = 400, height = 300;
    // Lanes at 40, 80, ..., 360, 24 pixels wide; these indexes empty.
    std::vector<int> empty = {3, 8};

    std::string Json() const
    {
        const double scale = bits == 8 ? 1.0 : 200.0;
        std::ostringstream j;
        j << "{\"width\": " << width << ", \"height\": " << height << ", \"bits\": " << bits
          << ", \"seed\": " << seed << ", \"noise\": " << noise * scale << ", \"smile\": " << smile
          << ", \"transpose\": " << (transpose ? "true" : "false") << ", \"background\": ["
          << 30 * scale << ", " << 0.02 * scale << ", " << 0.03 * scale << ", " << 4 * scale
          << "], \"lanes\": [";
        for (int i = 0; i < 9; ++i) {
            j << (i ? ", " : "") << "{\"x\": " << 40 + 40 * i << ", \"slope\": " << slope
              << ", \"width\": 24, \"bands\": [";
            if (std::find(empty.begin(), empty.end(), i) == empty.end()) {
                // Two to four bands a lane, at rows that differ from lane to lane.
                const int n = 2 + (i * 7) % 3;
                for (int b = 0; b < n; ++b) {
                    const double row = 50 + ((i * 37 + b * 71) % 200);
                    const double height = (90 + (i * 13 + b * 29) % 80) * scale;
                    j << (b ? ", " : "") << "[" << row << ", " << 3 + b % 2 << ", " << height
                      << "]";
                }
            }
            j << "]}";
        }
        j << "]}";
        return j.str();
    }
};

class XMSearch : public findtest::GelTest
{
protected:
    // The lanes the finder places on the gel written to the file: their
    // centres across at the middle, in the order of the list.
    std::vector<double> Search(const Gel& gel, const std::string& file, int sensitivity,
                               short rotOp, bool viewHorizontal)
    {
        auto image = Load(file, rotOp);
        if (!image) return {};
        LaneSearchInfo_XM info;
        info.SetLaneWidthPixel(25);
        info.SetSensitivity(sensitivity);
        // Lanes along raw x; the user sees them as the view shows them.
        const bool horizontal = gel.transpose;
        if (viewHorizontal)
            info.SetMode((LANESEARCH_DEFAULT_FLAGS & ~LANESEARCH_VERTICAL) | LANESEARCH_HORIZONTAL);
        // The rectangle around the lanes, half a gap beyond the outer ones.
        LRect rect(20, 10, 379, gel.height - 11);
        if (horizontal) rect = LRect(10, 20, gel.height - 11, 379);
        LaneList lanes;
        result = info.SearchLanes(*image, rect, lanes);
        std::vector<double> centres;
        for (const auto& lane : lanes) {
            const LineLaneRegion& r = static_cast<const LineLane&>(*lane).GetLineLaneRegion();
            centres.push_back(findtest::AcrossAt(r, (gel.height - 1) / 2.0, horizontal));
        }
        return centres;
    }
    // Every lane of the gel has one found lane within 2 pixels, and no lane
    // was found elsewhere.
    void ExpectLanes(const std::vector<double>& found, const Truth& truth, const char* what)
    {
        EXPECT_EQ(result, XERR_NONE) << what;
        EXPECT_EQ(found.size(), truth.centres.size())
            << what << ": found " << ::testing::PrintToString(found);
        for (double c : truth.centres) {
            int near = 0;
            for (double f : found)
                near += std::fabs(f - c) <= 2.0;
            EXPECT_EQ(near, 1) << what << ": lane at " << c << ", found "
                               << ::testing::PrintToString(found);
        }
    }

    XERROR result = XERR_FAILED;
};

TEST_F(XMSearch, FindsTheLanesOfSyntheticGels)
{
    Gel along = Gel::Make(16, true, 0.02, 0, 7);
    Gel turned = Gel::Make(8, true, 0, 0, 9);
    // At medium sensitivity the noise peaks of this gel would give bands of
    // their own once the real ones are taken; low sensitivity leaves them.
    Gel noisy = Gel::Make(8, false, 0, 0, 12);
    noisy.noise = 4;
    const struct
    {
        const char* what;
        Gel gel;
        int sensitivity;
        short rotOp;
        bool viewHorizontal;
    } cases[] = {
        {"straight, 8 bit", Gel::Make(8, false, 0, 0, 1), 1, 0, false},
        {"straight, 16 bit", Gel::Make(16, false, 0, 0, 2), 1, 0, false},
        {"slanted, 8 bit", Gel::Make(8, false, 0.02, 0, 3), 1, 0, false},
        {"slanted, 16 bit", Gel::Make(16, false, -0.02, 0, 4), 1, 0, false},
        {"smiling, 8 bit", Gel::Make(8, false, 0, 0.25, 5), 1, 0, false},
        {"smiling, 16 bit", Gel::Make(16, false, 0, -0.25, 6), 1, 0, false},
        {"lanes along x", along, 1, 0, true},
        // Lanes along raw x in a view turned by a quarter look upright.
        {"a turned view", turned, 1, 2, false},
        {"noisy, low sensitivity", noisy, 0, 0, false},
    };
    std::vector<std::pair<std::string, std::string>> gels;
    for (size_t i = 0; i < std::size(cases); ++i)
        gels.emplace_back(cases[i].gel.Json(), dir / ("gel" + std::to_string(i) + ".tif"));
    const std::vector<Truth> truths = MakeGels(gels);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        ExpectLanes(Search(c.gel, gels[i].second, c.sensitivity, c.rotOp, c.viewHorizontal),
                    truths[i], c.what);
    }
}

TEST_F(XMSearch, ImagesWithoutBandsGiveNoLanesAndRefusals)
{
    const std::string zero = dir / "zero.tif", flat = dir / "flat.tif";
    MakeGels(
        {{R"({"width": 120, "height": 90, "bits": 8, "background": [0, 0, 0, 0], "lanes": []})",
          zero},
         {R"({"width": 120, "height": 90, "bits": 16, "background": [3000, 0, 0, 0], "lanes": []})",
          flat}});
    for (const std::string& file : {zero, flat}) {
        auto image = Load(file);
        ASSERT_TRUE(image);
        LaneSearchInfo_XM info;
        info.SetLaneWidthPixel(15);
        LaneList lanes;
        EXPECT_EQ(info.SearchLanes(*image, LRect(0, 0, 119, 89), lanes), XERR_NONE) << file;
        EXPECT_EQ(lanes.GetCount(), 0) << file;
    }

    auto image = Load(flat);
    ASSERT_TRUE(image);
    LaneList lanes;
    for (double half : {-3.0, -0.5, std::nan("")}) {
        LaneSearchInfo_XM info;
        info.SetHalfLaneWidthPixel(half);
        EXPECT_EQ(info.SearchLanes(*image, LRect(0, 0, 119, 89), lanes), XERR_NOTPROCESSED)
            << "half lane width " << half;
    }
    // No strip fits: the rectangle lies within the strip step of the border.
    LaneSearchInfo_XM info;
    info.SetLaneWidthPixel(25);
    EXPECT_EQ(info.SearchLanes(*image, LRect(0, 0, 5, 89), lanes), XERR_NOTPROCESSED);
    EXPECT_EQ(info.SearchLanes(*image, LRect(114, 0, 119, 89), lanes), XERR_NOTPROCESSED);
    EXPECT_EQ(info.SearchLanes(*image, LRect(), lanes), XERR_NOTPROCESSED);
    EXPECT_EQ(lanes.GetCount(), 0);
}

TEST(XMSearchSteps, SplitAroundAKeptBand)
{
    // a from (0, 0) to (59, 39) around e from (20, 10) to (39, 19): eight
    // pieces, each sharing a row or column with e.
    const LaneBand a(0, 0, 60, 40, 3.0), e(20, 10, 20, 10, 1.0);
    const std::vector<LaneBand> p = LaneSearcher_XM::SplitAround(a, e, 25);
    const std::vector<LRect> want = {
        LRect(0, 0, 20, 10),   LRect(0, 10, 20, 19), LRect(0, 19, 20, 39),  LRect(20, 0, 39, 10),
        LRect(20, 19, 39, 39), LRect(39, 0, 59, 10), LRect(39, 10, 59, 19), LRect(39, 19, 59, 39)};
    ASSERT_EQ(p.size(), want.size());
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].GetRect(), want[i]) << "piece " << i;
        EXPECT_DOUBLE_EQ(p[i].GetLevel(), 3.0);
    }
    EXPECT_TRUE(p[0].IsBandShaped()) << "21 wide, 11 high at a lane width of 25";
    // Pieces of 5 pixels across or 2 along are left out: e reaches to a's
    // right edge and a's top.
    const std::vector<LaneBand> q =
        LaneSearcher_XM::SplitAround(LaneBand(0, 0, 30, 20, 0), LaneBand(4, 1, 26, 10, 0), 25);
    for (const LaneBand& b : q) {
        EXPECT_GT(b.Width(), 5);
        EXPECT_GT(b.Height(), 2);
    }
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].GetRect(), LRect(4, 10, 29, 19)) << "the bottom middle alone";
}

TEST_F(XMSearch, TakingBandsMasksTheStripsAndKeepsSome)
{
    // Four lanes of two bands; the searcher's state after Prepare.
    const std::string file = dir / "small.tif";
    MakeGel(R"({"width": 200, "height": 120, "bits": 16, "seed": 2, "noise": 100,
        "background": [2000, 0, 0, 0], "lanes": [
        {"x": 40, "width": 24, "bands": [[30, 3, 20000], [80, 3, 9000]]},
        {"x": 80, "width": 24, "bands": [[40, 3, 15000], [90, 3, 12000]]},
        {"x": 120, "width": 24, "bands": [[50, 3, 10000], [70, 3, 8000]]},
        {"x": 160, "width": 24, "bands": [[35, 3, 11000], [85, 3, 7000]]}]})",
            file);
    auto image = Load(file);
    ASSERT_TRUE(image);
    LaneSearcher_XM searcher(0, true, 1, 25);
    ASSERT_TRUE(searcher.Prepare(*image, image->GetOutput(), LRect(0, 0, 199, 119)));
    EXPECT_EQ(searcher.GetMinimumSeparation(), 6);
    EXPECT_EQ(searcher.Strips().front()->GetPosition(), 6);
    // The strongest band comes first.
    LsStrip* best = searcher.BestStrip();
    ASSERT_TRUE(best);
    EXPECT_NEAR(best->GetPosition(), 40, 6);
    EXPECT_NEAR(best->GetTopIndex(), 30, 1);

    // The threshold: the sensitivities' share of the largest height, or
    // three times the spread of the backgrounds when that is smaller.
    const double threshold = searcher.CalcThreshold();
    double maxH = 0;
    for (const LsStripPtr& st : searcher.Strips())
        maxH = std::max(maxH, st->GetHeight());
    EXPECT_GT(maxH, 15000);
    EXPECT_LE(threshold, maxH / 100);
    LaneSearcher_XM low(0, true, 0, 25), high(0, true, 7, 25);
    ASSERT_TRUE(low.Prepare(*image, image->GetOutput(), LRect(0, 0, 199, 119)));
    ASSERT_TRUE(high.Prepare(*image, image->GetOutput(), LRect(0, 0, 199, 119)));
    EXPECT_LE(high.CalcThreshold(), maxH / 1000) << "any other sensitivity is high";
    EXPECT_GE(low.CalcThreshold(), threshold);

    // Below the threshold: a square around the peak is masked, nothing kept.
    const auto masked = [&](int32_t x, int32_t row) {
        for (const LsStripPtr& st : searcher.Strips())
            if (st->GetPosition() == x) return st->Mask()[size_t(row)] != 0;
        return false;
    };
    searcher.TakeBand(LaneBand(LaneBand::Point(102, 100), 5), false);
    EXPECT_TRUE(searcher.KeptBands().empty());
    EXPECT_TRUE(masked(102, 100 - 6 - 5)) << "half size max(6, 25 / 10), widened by 5";
    EXPECT_FALSE(masked(102, 100 - 6 - 6));
    EXPECT_TRUE(masked(108, 100)) << "the strips within the square widened by 5";
    EXPECT_FALSE(masked(114, 100));
    // Wider than 1.8 lane widths: the square of half size 25 / 3 instead.
    LaneBand wide(10, 60, 50, 8, 1000);
    wide.SetPeakPoint(LaneBand::Point(30, 64));
    searcher.TakeBand(wide, true);
    EXPECT_TRUE(searcher.KeptBands().empty());
    EXPECT_TRUE(masked(30, 64 + 8 + 5));
    EXPECT_FALSE(masked(30, 64 + 8 + 6));
    // Narrower than a fifth of the lane width: masked, not kept.
    LaneBand thin(150, 10, 4, 5, 1000);
    thin.SetPeakPoint(LaneBand::Point(150, 12));
    searcher.TakeBand(thin, true);
    EXPECT_TRUE(searcher.KeptBands().empty());
    EXPECT_TRUE(masked(150, 10));
    // A band: kept and masked.
    LaneBand band(70, 36, 22, 9, 1000);
    band.SetPeakPoint(LaneBand::Point(80, 40));
    band.SetBandShape(25);
    searcher.TakeBand(band, true);
    ASSERT_EQ(searcher.KeptBands().size(), 1u);
    // A band that spans the kept one across: the piece beside it that holds
    // its peak is kept instead; one whose peak piece is too small goes.
    LaneBand span(66, 20, 30, 40, 500);
    span.SetPeakPoint(LaneBand::Point(80, 25));
    searcher.TakeBand(span, true);
    ASSERT_EQ(searcher.KeptBands().size(), 2u);
    EXPECT_EQ(searcher.KeptBands()[1].GetRect(), LRect(70, 20, 91, 36)) << "the top middle";
    EXPECT_EQ(searcher.KeptBands()[1].GetPeakPoint(), LaneBand::Point(80, 25));
    LaneBand tooSmall(68, 42, 26, 4, 500);
    tooSmall.SetPeakPoint(LaneBand::Point(69, 43));
    searcher.TakeBand(tooSmall, true);
    EXPECT_EQ(searcher.KeptBands().size(), 2u);
    EXPECT_TRUE(searcher.OverlappingBands().empty());

    // A cancel during the iterations: 3, the list unchanged. Strip
    // creation, whose display cancels too, goes on regardless.
    std::vector<std::string> status;
    XProgress::SetFactory(new imagetest::CancellingFactory(3, &status));
    LaneSearchInfo_XM info;
    info.SetLaneWidthPixel(25);
    LaneList lanes;
    EXPECT_EQ(info.SearchLanes(*image, LRect(0, 0, 199, 119), lanes), XERR_NOTPROCESSED);
    EXPECT_EQ(lanes.GetCount(), 0);
    XProgress::SetFactory(nullptr);
    EXPECT_EQ(info.SearchLanes(*image, LRect(0, 0, 199, 119), lanes), XERR_NONE);
    EXPECT_EQ(lanes.GetCount(), 4);
}

} // namespace VEXA_UNITY_ID
} // namespace
