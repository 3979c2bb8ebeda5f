// Disjoining a colony along a drawn line: which colonies a line crosses,
// how the pixels fall to the two parts and the gap between them, and the
// outline of a part, whose polygon must cover exactly the part's pixels
// (shapes with holes, forks and merges included) and which refuses a part
// of several pieces.
#include "data2d/region/polygon_overlay.h"
#include "data2d/region/region_overlay.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "modules/colonies/colony_disjoin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using LPoint = SV::T_POINT<int32_t>;
using Pixels = std::set<std::pair<int32_t, int32_t>>; // (y, x)

// A region of given pixels, measured as an integration counts them.
class PixelRegion : public RegionOverlay
{
public:
    explicit PixelRegion(const Pixels& pixels, double area = -1)
        : RegionOverlay(OVRTYPE_REGION, 0), m_pixels(pixels)
    {
        for (const auto& [y, x] : pixels) {
            const LPoint p(x, y);
            if (m_rect.IsEmpty())
                m_rect = SV::T_RECTANGLE<int32_t>(p, p);
            else
                m_rect.Union(SV::T_RECTANGLE<int32_t>(p, p));
        }
        SetMeasured(0, 0, 0, area < 0 ? double(pixels.size()) : area, 0, DPair(0, 0));
    }
    void BuildLineList(ImageLineList& list) override
    {
        for (const ImageLineSegment& run : Runs(m_pixels))
            list.AddLine(run);
    }
    std::shared_ptr<XOverlayData> clone(bool) const override
    {
        return std::make_shared<PixelRegion>(*this);
    }
    XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
    {
        return nullptr;
    }
    void recalcBounds() override {}

    // The runs of a pixel set: sorted, one run per stretch of a line.
    static ImageLineList Runs(const Pixels& pixels)
    {
        ImageLineList list;
        bool open = false;
        int32_t y = 0, xs = 0, xe = 0;
        for (const auto& [py, px] : pixels) {
            if (open && py == y && px == xe + 1) {
                xe = px;
                continue;
            }
            if (open) list.AddLine(y, xs, xe);
            y = py;
            xs = xe = px;
            open = true;
        }
        if (open) list.AddLine(y, xs, xe);
        return list;
    }

private:
    Pixels m_pixels;
};

Pixels PixelsOf(const ImageLineList& runs)
{
    Pixels p;
    for (const ImageLineSegment& r : runs)
        for (int32_t x = r.GetXs(); x <= r.GetXe(); ++x)
            p.insert({r.GetY(), x});
    return p;
}

// Rows of a picture: '#' a pixel, anything else none; row i is line y0 + i.
Pixels Picture(const std::vector<std::string>& rows, int32_t x0 = 0, int32_t y0 = 0)
{
    Pixels p;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            if (rows[i][j] == '#') p.insert({y0 + int32_t(i), x0 + int32_t(j)});
    return p;
}

Pixels Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    Pixels p;
    for (int32_t y = t; y <= b; ++y)
        for (int32_t x = l; x <= r; ++x)
            p.insert({y, x});
    return p;
}

// The 4-connected pieces of a pixel set.
int Pieces(const Pixels& pixels)
{
    std::set<std::pair<int32_t, int32_t>> left = pixels;
    int pieces = 0;
    while (!left.empty()) {
        ++pieces;
        std::vector<std::pair<int32_t, int32_t>> stack{*left.begin()};
        left.erase(left.begin());
        while (!stack.empty()) {
            const auto [y, x] = stack.back();
            stack.pop_back();
            for (auto n : {std::make_pair(y - 1, x), std::make_pair(y + 1, x),
                           std::make_pair(y, x - 1), std::make_pair(y, x + 1)})
                if (left.erase(n)) stack.push_back(n);
        }
    }
    return pieces;
}

// What the polygon made from the runs fills.
Pixels Filled(const PolygonOverlay& polygon)
{
    ImageLineList list;
    const_cast<PolygonOverlay&>(polygon).BuildLineList(list);
    return PixelsOf(list);
}

TEST(ColonyDisjoin, SegmentsCrossWhenTheEndsOfEachLieOnBothSidesOfTheOther)
{
    // An end on the other line counts as a side of its own, so touching
    // crosses unless both segments lie on one line.
    struct Case
    {
        LPoint a1, a2, b1, b2;
        bool cross;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},  // an X
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},     // T: an end on the line
        {{0, 0}, {10, 0}, {20, -5}, {20, 5}, false}, // beside the end
        {{0, 0}, {10, 0}, {2, 0}, {8, 0}, false},    // on one line
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},   // parallel
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColonyDisjoin::SegmentsCross(c.a1, c.a2, c.b1, c.b2), c.cross)
            << c.a1.X() << "," << c.a1.Y() << " - " << c.b1.X() << "," << c.b1.Y();
}

TEST(ColonyDisjoin, ALineCrossesAColonyOnlyWhenItGoesInAndOut)
{
    // The colony's outline is a square polygon from (10, 10) to (30, 30).
    PolygonOverlay square;
    ASSERT_TRUE(square.SetPoints({{10, 10}, {30, 10}, {30, 30}, {10, 30}}));
    const std::vector<LPoint> across{{0, 20}, {40, 20}};
    const std::vector<LPoint> intoOnly{{0, 20}, {20, 20}};
    const std::vector<LPoint> bent{{0, 15}, {20, 15}, {20, 40}};
    const std::vector<LPoint> outside{{0, 0}, {40, 0}};
    const std::vector<LPoint> single{{20, 20}};
    EXPECT_TRUE(ColonyDisjoin::Crosses(across, square));
    EXPECT_FALSE(ColonyDisjoin::Crosses(intoOnly, square)) << "a line ending inside crosses once";
    EXPECT_TRUE(ColonyDisjoin::Crosses(bent, square));
    EXPECT_FALSE(ColonyDisjoin::Crosses(outside, square));
    EXPECT_FALSE(ColonyDisjoin::Crosses(single, square));
}

TEST(ColonyDisjoin, TheSignedDistanceIsThatOfTheNearestSegmentWithASide)
{
    // A horizontal line at y = 10: pixels above have the side +1.
    const std::vector<LPoint> line{{0, 10}, {100, 10}};
    EXPECT_DOUBLE_EQ(ColonyDisjoin::SignedDistance(line, 50, 7, 1000), 3.0);
    EXPECT_DOUBLE_EQ(ColonyDisjoin::SignedDistance(line, 50, 14, 1000), -4.0);
    EXPECT_DOUBLE_EQ(ColonyDisjoin::SignedDistance(line, 50, 10, 1000), 0.0);
    // Beyond the end the distance is that to the end point.
    EXPECT_DOUBLE_EQ(ColonyDisjoin::SignedDistance(line, 103, 6, 1000), 5.0);
    // On the line's extension there is no side: the start stays.
    EXPECT_DOUBLE_EQ(ColonyDisjoin::SignedDistance(line, 120, 10, 1000), 1000.0);
    // A segment of no length (a handle dragged onto its neighbour) is passed
    // over instead of dividing by zero.
    const std::vector<LPoint> repeated{{0, 10}, {50, 10}, {50, 10}, {100, 10}};
    EXPECT_DOUBLE_EQ(ColonyDisjoin::SignedDistance(repeated, 50, 7, 1000), 3.0);
    EXPECT_DOUBLE_EQ(ColonyDisjoin::SignedDistance(repeated, 50, 13, 1000), -3.0);
}

TEST(ColonyDisjoin, TheGapDropsThePixelsBetweenItsBounds)
{
    // A square of lines 0 to 20 split by a horizontal line at y = 10, where
    // s = 10 - y: gap 0 keeps every line (s >= 0 above), gap 1 drops the
    // line 10 (0 <= s < 1), gap 3 drops the lines 9 to 11 (-1 <= s < 2).
    struct Case
    {
        int32_t gap;
        int32_t lastAbove, firstBelow;
    };
    const Case cases[] = {{0, 10, 11}, {1, 9, 11}, {2, 9, 12}, {3, 8, 12}, {4, 8, 13}};
    const std::vector<LPoint> line{{-10, 10}, {40, 10}};
    for (const Case& c : cases) {
        PixelRegion square(Rectangle(0, 0, 20, 20));
        ImageLineList one, two;
        ASSERT_TRUE(ColonyDisjoin::SplitPixels(square, line, c.gap, one, two)) << c.gap;
        EXPECT_EQ(PixelsOf(one), Rectangle(0, 0, 20, c.lastAbove)) << "gap " << c.gap;
        EXPECT_EQ(PixelsOf(two), Rectangle(0, c.firstBelow, 20, 20)) << "gap " << c.gap;
        const int32_t gapPixels = 21 * (c.firstBelow - c.lastAbove - 1);
        EXPECT_EQ(one.GetArea() + two.GetArea() + gapPixels, 21 * 21) << "gap " << c.gap;
    }
}

TEST(ColonyDisjoin, ASplitNeedsThreeRunsAPixelWithASideTheWholeAreaAndTwoParts)
{
    const std::vector<LPoint> line{{-10, 1}, {40, 1}};
    ImageLineList one, two;
    PixelRegion twoLines(Rectangle(0, 0, 20, 1));
    EXPECT_FALSE(ColonyDisjoin::SplitPixels(twoLines, line, 0, one, two))
        << "two runs are never split";
    PixelRegion square(Rectangle(0, 0, 20, 20));
    const std::vector<LPoint> beside{{-10, 30}, {40, 30}};
    EXPECT_FALSE(ColonyDisjoin::SplitPixels(square, beside, 0, one, two))
        << "every pixel on one side: no second part";
    PixelRegion measuredOtherwise(Rectangle(0, 0, 20, 20), 400);
    const std::vector<LPoint> across{{-10, 10}, {40, 10}};
    EXPECT_FALSE(ColonyDisjoin::SplitPixels(measuredOtherwise, across, 0, one, two))
        << "the pixels visited must be the colony's area";
    const std::vector<LPoint> alongItsOwnLine{{30, 10}, {40, 10}};
    PixelRegion thin(Rectangle(0, 10, 20, 12));
    EXPECT_FALSE(ColonyDisjoin::SplitPixels(thin, alongItsOwnLine, 0, one, two))
        << "pixels on the line's extension have no side";
}

TEST(ColonyDisjoin, OutlinesRebuildTheirRunsExactly)
{
    // Shapes with forks, merges, holes, one-pixel spikes and steps: the
    // polygon of each covers exactly its pixels.
    const std::vector<std::vector<std::string>> shapes = {
        {"#"},
        {"#####"},
        {"#", "#", "#"},
        {"####", "####"},
        {"#####", "#...#", "#####"}, // a hole
        {"#######", "#..#..#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"},
        {"#######", "##...##", "#.....#"}, // a fork below
        {"#.#.#", "#####"},                // merges
        {"#####", "#.#.#", "#.#.#"},       // forks
        {"..#..", ".###.", "#####", ".###.", "..#.."},
        {"#....", "##...", ".##..", "..##.", "...##"},
        {"###.###", "#.#.#.#", "#######", "...#...", ".#####.", ".#...#.", ".#####."},
        {"##..##", "######", "##..##", "######", "##..##"},
        {"#.#.#.#", "#######", "#.#.#.#", "#######"},
    };
    for (const auto& rows : shapes) {
        const Pixels pixels = Picture(rows, 5, 7);
        ASSERT_EQ(Pieces(pixels), 1);
        const ImageLineList runs = PixelRegion::Runs(pixels);
        std::vector<LPoint> outline;
        ASSERT_TRUE(ColonyDisjoin::TraceOutline(runs, outline)) << rows[0];
        PolygonOverlay polygon;
        ASSERT_TRUE(polygon.SetPoints(outline));
        EXPECT_EQ(Filled(polygon), pixels) << rows[0] << " / " << rows.back();
        const auto made = ColonyDisjoin::MakePolygon(runs);
        ASSERT_TRUE(made) << rows[0] << " / " << rows.back();
        EXPECT_EQ(Filled(*made), pixels);
    }
}

TEST(ColonyDisjoin, APartOfSeveralPiecesIsRefused)
{
    // Pieces touching only at a corner are two pieces; so are pieces apart.
    for (const auto& rows : std::vector<std::vector<std::string>>{
             {"##..", "##..", "..##", "..##"}, {"###...###", "###...###"}, {"###", "...", "###"}}) {
        const ImageLineList runs = PixelRegion::Runs(Picture(rows));
        std::vector<LPoint> outline;
        EXPECT_FALSE(ColonyDisjoin::TraceOutline(runs, outline)) << rows[0];
        EXPECT_FALSE(ColonyDisjoin::MakePolygon(runs)) << rows[0];
    }
}

TEST(ColonyDisjoin, RandomShapesOfOnePieceRebuildExactlyAndOthersAreRefused)
{
    // Seeded random unions of discs and bars on a 30 x 30 field.
    std::mt19937 random(20240511);
    int single = 0, several = 0;
    for (int shape = 0; shape < 300; ++shape) {
        Pixels pixels;
        const int parts = 1 + int(random() % 5);
        for (int k = 0; k < parts; ++k) {
            const int32_t cx = int32_t(random() % 30), cy = int32_t(random() % 30);
            if (random() % 2) {
                const int32_t r = 1 + int32_t(random() % 6);
                for (int32_t y = cy - r; y <= cy + r; ++y)
                    for (int32_t x = cx - r; x <= cx + r; ++x)
                        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                            pixels.insert({y, x});
            } else {
                const int32_t w = 1 + int32_t(random() % 12), h = 1 + int32_t(random() % 3);
                const bool upright = random() % 2;
                for (int32_t y = 0; y < (upright ? w : h); ++y)
                    for (int32_t x = 0; x < (upright ? h : w); ++x)
                        pixels.insert({cy + y, cx + x});
            }
        }
        const ImageLineList runs = PixelRegion::Runs(pixels);
        const auto polygon = ColonyDisjoin::MakePolygon(runs);
        if (Pieces(pixels) == 1) {
            ++single;
            ASSERT_TRUE(polygon) << "shape " << shape;
            EXPECT_EQ(Filled(*polygon), pixels) << "shape " << shape;
        } else if (Pieces(pixels) > 1) {
            ++several;
            EXPECT_FALSE(polygon) << "shape " << shape;
        }
    }
    EXPECT_GT(single, 50);
    EXPECT_GT(several, 50);
}

TEST(ColonyDisjoin, PartsAndGapMakeUpTheColonyAndEachPartRebuildsItsRuns)
{
    // A disc of radius 20 cut by bent lines with gaps 0 to 3: the parts
    // and the gap band make up the disc, and each part's polygon fills
    // exactly its runs.
    ImageLineList disc;
    ASSERT_TRUE(LineListUtil::BuildCircle(disc, 20.0));
    disc.MoveBy(50, 50);
    const Pixels pixels = PixelsOf(disc);
    const std::vector<std::vector<LPoint>> lines = {{{20, 50}, {80, 50}},
                                                    {{20, 20}, {80, 80}},
                                                    {{50, 20}, {45, 50}, {55, 80}},
                                                    {{20, 40}, {40, 55}, {60, 45}, {85, 60}}};
    for (const auto& line : lines)
        for (int32_t gap = 0; gap <= 3; ++gap) {
            PixelRegion colony(pixels);
            ImageLineList one, two;
            ASSERT_TRUE(ColonyDisjoin::SplitPixels(colony, line, gap, one, two));
            const Pixels a = PixelsOf(one), b = PixelsOf(two);
            int32_t gapPixels = 0;
            for (const auto& [y, x] : pixels) {
                const double s = ColonyDisjoin::SignedDistance(line, x, y, 1e9);
                if (s < gap - gap / 2 && s >= -(gap / 2)) ++gapPixels;
                if (a.count({y, x}) && b.count({y, x})) ADD_FAILURE() << "pixel in both parts";
            }
            EXPECT_EQ(int32_t(a.size() + b.size()) + gapPixels, int32_t(pixels.size()))
                << "gap " << gap;
            EXPECT_EQ(gap == 0, gapPixels == 0) << "gap " << gap;
            for (const ImageLineList* part : {&one, &two}) {
                const auto polygon = ColonyDisjoin::MakePolygon(*part);
                ASSERT_TRUE(polygon) << "gap " << gap;
                EXPECT_EQ(Filled(*polygon), PixelsOf(*part));
            }
        }
}

} // namespace VEXA_UNITY_ID
} // namespace
