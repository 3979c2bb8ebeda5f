// The ZD baseline finder: nodes at the flat valley bottoms of the smoothed
// profile between the borders, the raw end samples at both ends, the line
// lowered where it would cut the data, the valley bottoms of a known
// polyline background under Gaussian bands, none on flat tops or beside
// bright wells, and every turn at level 100 with slopes of any fraction.
#include "lanefind/params/zd_search_info.h"
#include "lanefind/tests/finder_test_util.h"
#include "lanefind/zd/base_searcher_zd.h"

#include "base/geometry/interpolation.h"
#include "data1d/baseline/base_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using findtest::Gauss;

XERROR Search(const std::vector<double>& samples, BaseLine& line, int32_t W, short level)
{
    BaseSearcher_ZD s(W, level);
    return s.SearchBaseLine(samples, SV::T_RANGE<int32_t>(0, -1), line);
}

std::vector<double> Xs(const BaseLine& line)
{
    std::vector<double> x;
    for (const DNode& n : line.GetNodeList().Nodes())
        x.push_back(n.X());
    return x;
}

TEST(BaseSearcherZD, RefusalsLeaveNoNodes)
{
    BaseLine line(DPoint(0, 1), DPoint(5, 1), 2, 77);
    EXPECT_EQ(Search({1, 2, 3}, line, 0, 10), XERR_NOTPROCESSED);
    EXPECT_EQ(line.GetNodeList().GetCount(), 0);
    EXPECT_EQ(line.GetId(), 77) << "the line keeps its lane";
    EXPECT_EQ(line.GetChannel(), 2);
    line.GetNodeList().AddNode(DNode(0, 1));
    EXPECT_EQ(Search(std::vector<double>(50, 1.0), line, -2, 10), XERR_NOTPROCESSED)
        << "a negative smoothing width is refused";
    EXPECT_EQ(line.GetNodeList().GetCount(), 0);
    BaseSearchInfo_ZD info;
    info.SetParameter(SV::String("BaseFinder1099 -3, 1"), true);
    EXPECT_EQ(info.SearchBaseLine(std::vector<double>(50, 1.0), SV::T_RANGE<int32_t>(0, -1), line),
              XERR_NOTPROCESSED);
}

TEST(BaseSearcherZD, EndNodesCarryTheRawEndSamples)
{
    // A straight slope has no valley: the two end nodes alone.
    std::vector<double> ramp(100);
    for (int i = 0; i < 100; ++i)
        ramp[size_t(i)] = 5 + 0.5 * i;
    BaseLine line;
    ASSERT_EQ(Search(ramp, line, 0, 50), XERR_NONE);
    EXPECT_EQ(Xs(line), (std::vector<double>{0, 99}));
    EXPECT_EQ(line.GetNodeList().NodeY(0), 5);
    EXPECT_EQ(line.GetNodeList().NodeY(1), 5 + 0.5 * 99);
    // A profile of at most 2 W samples: the end nodes alone.
    const std::vector<double> bumpy =
        findtest::Profile(20, {{10, 2, 50}}, [](double) { return 1.0; });
    ASSERT_EQ(Search(bumpy, line, 10, 100), XERR_NONE);
    EXPECT_EQ(Xs(line), (std::vector<double>{0, 19}));
}

TEST(BaseSearcherZD, SearchLevelDecidesWhichValleysGetANode)
{
    // Three triangles of slope 2 on a flat 10: whole numbers, so that no
    // chord between nodes cuts the data and the line keeps the nodes the
    // valley rule sets. At the foot of each rise the slope is 1, half the
    // steepest.
    std::vector<double> p(240);
    for (int i = 0; i < 240; ++i) {
        double y = 10;
        for (int c : {60, 120, 180})
            y += std::max(0, 20 - 2 * std::abs(i - c));
        p[size_t(i)] = y;
    }
    // (level in per cent, the nodes)
    const struct
    {
        short level;
        std::vector<double> nodes;
    } cases[] = {
        {0, {0, 239}}, {40, {0, 239}}, {50, {0, 50, 110, 170, 239}}, {100, {0, 50, 110, 170, 239}}};
    for (const auto& c : cases) {
        BaseLine line;
        ASSERT_EQ(Search(p, line, 0, c.level), XERR_NONE);
        EXPECT_EQ(Xs(line), c.nodes) << "level " << c.level;
        for (const DNode& n : line.GetNodeList().Nodes())
            EXPECT_EQ(n.Y(), 10);
    }
}

TEST(BaseSearcherZD, TheLowerOfTwoSamplesAroundTheBottom)
{
    // A valley of straight flanks (no chord cuts them) whose rise starts
    // at 31 above the lower sample 30.
    std::vector<double> p(60);
    for (int i = 0; i < 60; ++i)
        p[size_t(i)] = 2.0 * std::abs(i - 30);
    BaseLine line;
    ASSERT_EQ(Search(p, line, 0, 100), XERR_NONE);
    const std::vector<double> x = Xs(line);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_EQ(x[1], 30) << "s[30] < s[31]: the node lies at 30, where the rise starts at 31";
    EXPECT_DOUBLE_EQ(line.GetNodeList().NodeY(1), p[30]);
}

TEST(BaseSearcherZD, NodesAtTheValleyBottomsOfAKnownBackground)
{
    // A polyline background with bands between its nodes; the baseline
    // must follow the background through the valleys between the bands.
    const std::vector<DPoint> corners = {{0, 100}, {250, 60}, {520, 95}, {800, 40}, {999, 55}};
    const auto background = [&](double x) {
        for (size_t i = 0; i + 1 < corners.size(); ++i)
            if (x <= corners[i + 1].X()) return LinearDPoint(corners[i], corners[i + 1], x);
        return corners.back().Y();
    };
    const std::vector<Gauss> bands = {
        {120, 5, 1200}, {370, 6, 2000}, {450, 4, 900}, {650, 5, 1500}, {900, 6, 1800}};
    for (uint32_t seed : {11u, 12u, 13u}) {
        const std::vector<double> p = findtest::Profile(1000, bands, background, 0.3, seed);
        BaseLine line;
        ASSERT_EQ(Search(p, line, 3, 10), XERR_NONE);
        const NodeList& nodes = line.GetNodeList();
        ASSERT_GE(nodes.GetCount(), 2);
        EXPECT_EQ(nodes.NodeY(0), p.front());
        EXPECT_EQ(nodes.NodeY(nodes.GetCount() - 1), p.back());
        // Every valley between two bands holds a node on the background.
        for (size_t b = 0; b + 1 < bands.size(); ++b) {
            const double from = bands[b].centre + 4 * bands[b].sigma;
            const double to = bands[b + 1].centre - 4 * bands[b + 1].sigma;
            int inside = 0;
            for (const DNode& n : nodes.Nodes())
                if (n.X() >= from && n.X() <= to) {
                    ++inside;
                    EXPECT_NEAR(n.Y(), background(n.X()), 1.0) << "seed " << seed << " x " << n.X();
                }
            EXPECT_GT(inside, 0) << "seed " << seed << " between bands " << b << " and " << b + 1;
        }
        // No node sits on a band.
        for (const DNode& n : nodes.Nodes())
            for (const Gauss& g : bands)
                EXPECT_GT(std::fabs(n.X() - g.centre), 2 * g.sigma) << "seed " << seed;
    }
}

TEST(BaseSearcherZD, regressionLevel100PutsANodeAtEveryTurnOfAnySlope)
{
    // Steps of 2 a down and up, two samples apart: every slope is a or -a,
    // the steepest too, so at level 100 every bottom (4 k + 2) is flat
    // enough. For some a the bound 100 a / 100 rounds one step below a.
    const double slopes[] = {0.1, 1.0 / 3, 3.3897955625868761, 5.192902280810405,
                             7.281513281358313};
    EXPECT_LT(100 * slopes[2] / 100, slopes[2]) << "a bound below the steepest slope";
    for (double a : slopes) {
        std::vector<double> p(80);
        for (size_t k = 0; k < p.size(); ++k)
            p[k] = (k % 4 == 1 || k % 4 == 2) ? 0.0 : 2 * a;
        BaseLine line;
        ASSERT_EQ(Search(p, line, 0, 100), XERR_NONE);
        const std::vector<double> x = Xs(line);
        for (size_t k = 6; k + 4 < p.size(); k += 4)
            EXPECT_NE(std::find(x.begin(), x.end(), double(k)), x.end())
                << "slope " << a << ": no node at the bottom " << k;
    }
}

TEST(BaseSearcherZD, regressionNoNodeOnAFlatTopNorALineAboveTheSamples)
{
    // A background of 1000 with noise of 5 under a noisy plateau, an 8-pixel
    // bright well beside or at the start of the profile, and two Gaussian
    // bands. Smoothing leaves noise turns on the plateau and makes a flat
    // top, or a terrace on its flank, of the narrow well: no node may lie
    // there, and the line may lie above no sample by more than the noise
    // (8 sigma). A profile that starts in the well starts at its raw value.
    // The valleys beside the bands keep their nodes on the background.
    struct Top
    {
        int from, to;
        double height;
    };
    struct Case
    {
        const char* what;
        int32_t W;
        short level;
        std::vector<Top> tops;
    };
    const Case cases[] = {
        {"plateau, smoothing 1, level 3", 1, 3, {{100, 140, 20000}}},
        {"plateau, smoothing 10, level 1", 10, 1, {{100, 160, 20000}}},
        {"well inside, smoothing 10, level 1", 10, 1, {{40, 48, 30000}}},
        {"well near the start, smoothing 10, level 1", 10, 1, {{4, 12, 30000}}},
        {"well at the start, smoothing 10, level 1", 10, 1, {{0, 8, 30000}}},
        {"well at the start, smoothing 3, level 1", 3, 1, {{0, 8, 30000}}},
    };
    const std::vector<Gauss> bands = {{220, 4, 40000}, {300, 5, 30000}};
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            std::vector<double> p = findtest::Profile(
                400, bands, [](double) { return 1000.0; }, 5.0, seed);
            for (const Top& t : c.tops)
                for (int k = t.from; k < t.to; ++k)
                    p[size_t(k)] += t.height;
            BaseLine line;
            ASSERT_EQ(Search(p, line, c.W, c.level), XERR_NONE);
            const NodeList& nodes = line.GetNodeList();
            const std::string at = std::string(c.what) + ", seed " + std::to_string(seed);
            for (long k = 1; k + 1 < nodes.GetCount(); ++k) {
                if (c.tops[0].from == 0 && nodes.NodeX(k) < c.tops[0].to) continue;
                EXPECT_LT(nodes.NodeY(k), 1000 + 40) << at << ": a node at " << nodes.NodeX(k);
            }
            for (long k = 0; k + 1 < nodes.GetCount(); ++k)
                for (int32_t x = nodes.NodeX(k); x < nodes.NodeX(k + 1); ++x) {
                    const double y = LinearDouble(nodes.NodeX(k), nodes.NodeX(k + 1),
                                                  nodes.NodeY(k), nodes.NodeY(k + 1), x);
                    EXPECT_LT(y - p[size_t(x)], 40) << at << ": the line above sample " << x;
                }
            for (double valley : {250.0, 350.0}) {
                const auto near =
                    std::find_if(nodes.Nodes().begin(), nodes.Nodes().end(),
                                 [&](const DNode& n) { return std::fabs(n.X() - valley) < 30; });
                EXPECT_NE(near, nodes.Nodes().end()) << at << ": no node near " << valley;
            }
        }
    }
}

TEST(BaseSearcherZD, regressionNoLineAboveAValleyNarrowerThanTheSmoothing)
{
    // Bands that leave valleys or dips narrower than the smoothing width (21
    // samples at the defaults, 10/1). Smoothing fills them from both sides,
    // and the line laid on the smoothed profile ran up to 541,214 above the
    // samples there. Without noise the line lies on or below every sample;
    // with noise of sigma it may pass through the noise, as a line on the
    // smoothed profile does, but never more than 4 sigma above two
    // neighbouring samples, nor 8 sigma above one. On a flat background
    // before the bands it keeps to the background's level (the mean of the
    // line there within half a sigma of it), not to the lowest noise.
    struct Case
    {
        const char* what;
        std::vector<Gauss> bands;
        double level, slope; // the background: level + slope * x
        double top;          // saturation
        double smear;        // a smear's height from the first band on, decaying over 12
        int dipFrom, dipTo;  // samples pulled down by 1500
    };
    const std::vector<Gauss> saturated = {{233, 6, 3.0e7}, {257, 5, 2.5e7}, {283, 5, 2.5e7}};
    const std::vector<Gauss> two = {{160, 4, 4.0e5}, {184, 4, 4.0e5}};
    const Case cases[] = {
        {"saturated bands on a smear", saturated, 55000, 0, 1.6e6, 200000, 0, 0},
        {"saturated bands on a slope",
         {{150, 5, 2.0e6}, {175, 5, 2.0e6}, {199, 5, 2.0e6}},
         2000,
         30,
         60000,
         0,
         0,
         0},
        {"a dark dip between two bands", two, 2000, 0, 1e300, 0, 170, 176},
        {"a dark dip between two bands on a slope", two, 2000, 25, 1e300, 0, 170, 176},
        {"a smear into a saturated band on a slope",
         {{150, 3, 3.0e5}, {172, 4, 2.0e6}},
         2000,
         10,
         60000,
         15000,
         0,
         0},
    };
    for (const Case& c : cases) {
        for (double noise : {0.0, 5.0, 40.0}) {
            for (uint32_t seed : {1u, 2u, 3u}) {
                if (noise == 0 && seed > 1) continue;
                const auto background = [&](double x) { return c.level + c.slope * x; };
                std::vector<double> p = findtest::Profile(400, c.bands, background, noise, seed);
                for (int k = c.dipFrom; k < c.dipTo; ++k)
                    p[size_t(k)] -= 1500;
                const double from = c.bands[0].centre;
                for (int k = int(from); k < 400 && c.smear > 0; ++k)
                    p[size_t(k)] += c.smear * std::exp(-(k - from) / 12.0);
                for (double& v : p)
                    v = std::min(v, c.top);
                BaseLine line;
                ASSERT_EQ(Search(p, line, 10, 1), XERR_NONE);
                const NodeList& nodes = line.GetNodeList();
                const std::string at = std::string(c.what) + ", noise " +
                                       std::to_string(int(noise)) + ", seed " +
                                       std::to_string(seed);
                const double pair = noise > 0 ? 4 * noise : 1e-9;
                const double single = noise > 0 ? 8 * noise : 1e-9;
                double offset = 0;
                std::vector<double> above(p.size(), 0.0);
                for (long k = 0; k + 1 < nodes.GetCount(); ++k)
                    for (int32_t x = nodes.NodeX(k); x <= nodes.NodeX(k + 1); ++x) {
                        const double y = LinearDouble(nodes.NodeX(k), nodes.NodeX(k + 1),
                                                      nodes.NodeY(k), nodes.NodeY(k + 1), x);
                        above[size_t(x)] = y - p[size_t(x)];
                        if (x >= 10 && x < 100 && x < nodes.NodeX(k + 1))
                            offset += (y - background(x)) / 90;
                    }
                for (size_t x = 0; x < p.size(); ++x) {
                    EXPECT_LE(above[x], single) << at << ": the line above sample " << x;
                    if (x + 1 < p.size()) {
                        EXPECT_LE(std::min(above[x], above[x + 1]), pair)
                            << at << ": the line above samples " << x << " and " << x + 1;
                    }
                }
                if (c.slope == 0 && noise > 0) {
                    EXPECT_NEAR(offset, 0, 0.5 * noise) << at;
                }
            }
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
