// The polygon form of chain codes: its vertices lie on the outer pixels of
// the traced area, so that the polygon region covers exactly the pixels the
// code encloses, for the codes the level contour traces around areas of
// any shape, single pixels and thin diagonals included.
#include "data2d/region/contour_polygon.h"
#include "data2d/region/contour_region.h"
#include "data2d/region/polygon_overlay.h"
#include "data2d/tests/region_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {
namespace VEXA_UNITY_ID {

using namespace regiontest;

std::set<std::pair<int32_t, int32_t>> Pixels(const ImageLineList& list)
{
    std::set<std::pair<int32_t, int32_t>> s;
    for (const ImageLineSegment& r : list)
        for (int32_t x = r.GetXs(); x <= r.GetXe(); ++x)
            s.insert({x, r.GetY()});
    return s;
}

ContourBuffer Code(const LPoint& start, const std::vector<int>& steps)
{
    ContourLogger logger;
    logger.Start(start);
    for (int d : steps)
        logger.AddDir(ContourBuffer::DirType(d));
    ContourBuffer code;
    logger.End(code);
    return code;
}

TEST(ContourPolygon, VerticesLieOnTheOuterPixels)
{
    // A pixel at (5, 7): from (6, 7) left, down, right, up; a 2 x 2 block at
    // (0, 0) from (2, 0).
    EXPECT_EQ(ContourPolygon::BuildPolyPoints(Code(LPoint(6, 7), {3, 2, 1, 0}), LinXForm()),
              (std::vector<LPoint>{LPoint(5, 7), LPoint(5, 7), LPoint(5, 7)}));
    EXPECT_EQ(
        ContourPolygon::BuildPolyPoints(Code(LPoint(2, 0), {3, 3, 2, 2, 1, 1, 0, 0}), LinXForm()),
        (std::vector<LPoint>{LPoint(1, 0), LPoint(0, 0), LPoint(0, 1), LPoint(1, 1),
                             LPoint(1, 0)}));
    EXPECT_TRUE(ContourPolygon::BuildPolyPoints(ContourBuffer(), LinXForm()).empty());
}

TEST(ContourPolygon, AnOutlineBeyondHalfTheCoordinatesGivesNoPolygon)
{
    // Only a damaged file puts an outline there: its vertices, a pixel
    // beside its corners, could lie beyond the 32-bit coordinates.
    EXPECT_TRUE(ContourPolygon::BuildPolyPoints(Code(LPoint(INT32_MIN, 0), {3, 2, 1, 0}),
                                                LinXForm())
                    .empty());
    EXPECT_TRUE(ContourPolygon::BuildPolyPoints(Code(LPoint(0, INT32_MAX), {0, 3, 2, 1}),
                                                LinXForm())
                    .empty());
    EXPECT_TRUE(ContourPolygon::BuildPolyPoints(Code(LPoint((1 << 30) + 1, 7), {3, 2, 1, 0}),
                                                LinXForm())
                    .empty());
    // Within them a pixel is the pixel as anywhere else.
    const int32_t far = -(1 << 30) + 1;
    EXPECT_EQ(ContourPolygon::BuildPolyPoints(Code(LPoint(far, 7), {3, 2, 1, 0}), LinXForm()),
              (std::vector<LPoint>{LPoint(far - 1, 7), LPoint(far - 1, 7), LPoint(far - 1, 7)}));
}

class ContourPolygonTest : public RegionRawTest
{
};

TEST_F(ContourPolygonTest, ThePolygonOfATracedOutlineCoversExactlyItsPixels)
{
    // Blobs of every shape: the thresholded noise of a smoothed random image.
    // The tracer joins pixels that touch at a corner; the polygon passes
    // such a pinch along the diagonal between them, and fills exactly the
    // traced pixels: no pixel beside a pinch, and a single pixel too.
    GreyValues noise = RandomImage(96, 80, 97);
    GreyValues g = ConstantImage(96, 80, 0);
    for (int32_t y = 0; y < g.h; ++y)
        for (int32_t x = 0; x < g.w; ++x) {
            uint32_t sum = 0;
            for (int32_t dy = -2; dy <= 2; ++dy)
                for (int32_t dx = -2; dx <= 2; ++dx)
                    sum += noise.at(std::clamp(x + dx, 0, g.w - 1), std::clamp(y + dy, 0, g.h - 1));
            g.at(x, y) = uint16_t(sum / 25);
        }
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    int pinched = 0, single = 0, outlines = 0;
    for (int32_t low : {30000, 32768, 35000}) {
        RectangleOverlay all;
        Place(all, LRect(0, 0, g.w - 1, g.h - 1));
        all.SetLimits(SV::T_RANGE<int32_t>(low, raw->GetMaxLevel()), raw->GetMaxLevel());
        all.SetFlag(REGFLAG_LIMITS, true);
        all.Integrate(*raw);
        const PolyContour& contour = all.GetLevelContour();
        ASSERT_GT(contour.Count(), 3u);
        for (size_t i = 0; i < contour.Count(); ++i) {
            ContourData data;
            data.x = contour[i].GetStart().X();
            data.y = contour[i].GetStart().Y();
            data.contour = contour[i];
            ContourRegion region;
            region.SetContourData(data);
            std::shared_ptr<PolygonOverlay> polygon = ContourPolygon::CreatePolygonOverlay(region);
            ASSERT_TRUE(polygon);
            EXPECT_EQ(polygon->GetType(), OVRTYPE_REG_POLYGON);
            EXPECT_TRUE(polygon->HasAllOvrFlags(0x207));
            ImageLineList byCode, byPolygon;
            region.BuildLineList(byCode);
            polygon->BuildLineList(byPolygon);
            const auto traced = Pixels(byCode), filled = Pixels(byPolygon);
            EXPECT_EQ(filled, traced) << "outline " << i << " at " << low;
            ++outlines;
            if (traced.size() == 1) ++single;
            for (const auto& p : traced) {
                const auto in = [&](int dx, int dy) {
                    return traced.count({p.first + dx, p.second + dy}) > 0;
                };
                if (in(1, 1) && !in(1, 0) && !in(0, 1)) ++pinched;
            }
        }
    }
    EXPECT_GT(outlines, 20);
    EXPECT_GT(pinched, 0) << "the image has pinches";
    EXPECT_GT(single, 0) << "and single pixels";
}

TEST_F(ContourPolygonTest, regressionThinAndSinglePixelCodesFillExactlyTheirPixels)
{
    // A single pixel is no polygon of two equal vertices (which fills
    // nothing) and thin diagonal shapes gain no pixels beside them: the
    // polygon fills the pixels its code encloses, each case drawn here as
    // pixel rows ('#' a pixel of the shape) and traced into its code.
    const std::vector<std::vector<std::string>> shapes = {
        {"#"},
        {"##"},
        {"#", "#"},
        {"#.", ".#"},
        {".#", "#."},
        {"#...", ".#..", "..#.", "...#"},
        {"...#", "..#.", ".#..", "#..."},
        {"##..", ".##.", "..##"},
        {"#...#", ".#.#.", "..#.."},
        {"#..", ".#.", "..#", ".#.", "#.."},
        {"#..", "#..", "###"},
        {"#.#", ".#.", "#.#"},
    };
    int index = 0;
    for (const std::vector<std::string>& rows : shapes) {
        std::string name;
        for (const std::string& r : rows)
            name += r + "/";
        GreyValues g = ConstantImage(int32_t(rows[0].size()) + 4, int32_t(rows.size()) + 4, 0);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                if (rows[y][x] == '#') g.at(int32_t(x) + 2, int32_t(y) + 2) = 1000;
        auto raw = Load(g, "shape" + std::to_string(index++));
        ASSERT_TRUE(raw) << name;
        RectangleOverlay all;
        Place(all, LRect(0, 0, g.w - 1, g.h - 1));
        all.SetLimits(SV::T_RANGE<int32_t>(500, raw->GetMaxLevel()), raw->GetMaxLevel());
        all.SetFlag(REGFLAG_LIMITS, true);
        all.Integrate(*raw);
        const PolyContour& contour = all.GetLevelContour();
        ASSERT_GE(contour.Count(), 1u) << name;
        std::set<std::pair<int32_t, int32_t>> want, traced;
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                if (rows[y][x] == '#') want.insert({int32_t(x) + 2, int32_t(y) + 2});
        for (size_t i = 0; i < contour.Count(); ++i) {
            ContourData data;
            data.x = contour[i].GetStart().X();
            data.y = contour[i].GetStart().Y();
            data.contour = contour[i];
            ContourRegion region;
            region.SetContourData(data);
            std::shared_ptr<PolygonOverlay> polygon = ContourPolygon::CreatePolygonOverlay(region);
            ASSERT_TRUE(polygon) << name;
            const std::vector<LPoint> points = ContourPolygon::BuildPolyPoints(
                region.GetContourBuffer(), region.GetTransformator());
            EXPECT_NE(points.size(), 2u) << name << ": no polygon of two equal vertices";
            ImageLineList byCode, byPolygon;
            region.BuildLineList(byCode);
            polygon->BuildLineList(byPolygon);
            const auto code = Pixels(byCode);
            EXPECT_EQ(Pixels(byPolygon), code) << name << ": the polygon fills its code's pixels";
            polygon->Integrate(*raw);
            EXPECT_EQ(polygon->GetArea(), double(code.size())) << name;
            traced.insert(code.begin(), code.end());
        }
        EXPECT_EQ(traced, want) << name << ": the outlines hold the shape";
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
