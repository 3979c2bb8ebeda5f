// Band and baseline searches of a profile through the finder interfaces:
// the base classes find nothing, found baselines are kept in raw values,
// found bands replace all but the background bands and are selected.
#include "data1d/baseline/base_searcher.h"
#include "data1d/search/search_info.h"
#include "data1d/tests/data1d_test_util.h"

#include "base/persist/load_list.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using d1test::StraightLane;

// Puts a straight line (work values) from the first to the last sample.
class LineSearcher : public BaseSearcher
{
public:
    double left = 0, right = 0;
    XERROR SearchBaseLine(const std::vector<double>& samples, const SV::T_RANGE<int32_t>& range,
                          BaseLine& line) override
    {
        EXPECT_EQ(range, SV::T_RANGE<int32_t>(0, -1)) << "the whole profile";
        line.GetNodeList().Clear();
        line.GetNodeList().AddNode(DNode(0, left));
        line.GetNodeList().AddNode(DNode(double(samples.size() - 1), right));
        return XERR_NONE;
    }
};

class LineInfo : public BaseSearchInfo
{
public:
    double left = 0, right = 0;
    std::shared_ptr<BaseSearcher> CreateBaseSearcher() const override
    {
        auto s = std::make_shared<LineSearcher>();
        s->left = left;
        s->right = right;
        return s;
    }
};

// Puts the given nodes (work values).
class NodesSearcher : public BaseSearcher
{
public:
    std::vector<DNode> nodes;
    XERROR SearchBaseLine(const std::vector<double>&, const SV::T_RANGE<int32_t>&,
                          BaseLine& line) override
    {
        line.GetNodeList().Clear();
        for (const DNode& n : nodes)
            line.GetNodeList().AddNode(n);
        return XERR_NONE;
    }
};

class NodesInfo : public BaseSearchInfo
{
public:
    std::vector<DNode> nodes;
    std::shared_ptr<BaseSearcher> CreateBaseSearcher() const override
    {
        auto s = std::make_shared<NodesSearcher>();
        s->nodes = nodes;
        return s;
    }
};

// Finds fixed bands (start, end) that lie inside the searched range.
class FixedSearcher : public PeakSearcher
{
public:
    std::vector<std::pair<int32_t, int32_t>> bands;
    XERROR error = XERR_NONE;
    XERROR SearchPeaks(const std::vector<double>& samples, const std::vector<double>*,
                       const SV::T_RANGE<int32_t>& range, PeakList& list) override
    {
        const int32_t to = range.Max() == -1 ? int32_t(samples.size()) - 1 : range.Max();
        for (auto [s, e] : bands)
            if (s >= range.Min() && e <= to) list.AddPeakCheckingOverlap(s, e, 0.5);
        return error;
    }
};

class FixedInfo : public PeakSearchInfo
{
public:
    std::vector<std::pair<int32_t, int32_t>> bands;
    XERROR error = XERR_NONE;
    short width = 10;
    std::shared_ptr<PeakSearcher> CreatePeakSearcher() const override
    {
        auto s = std::make_shared<FixedSearcher>();
        s->bands = bands;
        s->error = error;
        return s;
    }
    short GetSearchWidthPixel() const override { return width; }
};

std::vector<double> Hump(size_t n)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 20 + 100 * std::exp(-0.5 * std::pow((double(i) - 50) / 6, 2));
    return v;
}

TEST(SearchInfo, BaseClassesFindNothing)
{
    StraightLane lane({10, 0}, {10, 99});
    lane.Fill(Hump(100));
    ImgProfile& p = lane.P();
    BaselineFromLevel(&p, 5);
    const BaseLine before = p.GetBaseLine();
    EXPECT_EQ(p.SearchBase(BaseSearchInfo()), XERR_NOTPROCESSED);
    EXPECT_TRUE(p.GetBaseLine() == before) << "the baseline stays";
    p.AddPeak(Peak(40, 60, 50), ADD_OVERLAP);
    EXPECT_EQ(p.SearchPeaks(PeakSearchInfo(), 0, -1), XERR_NOTPROCESSED);
    EXPECT_EQ(PeakSearchInfo().GetSearchWidthPixel(), 1);
    EXPECT_TRUE(BaseSearchInfo().HasParameter(SV::String("")));
    EXPECT_FALSE(BaseSearchInfo().HasParameter(SV::String("ZD 1 2")));
    EXPECT_EQ(PeakSearchInfo().Clone()->GetManualMode(), 0);
}

TEST(ImgProfile, SearchBaseKeepsRawNodesAndBuildsWorkSamples)
{
    // Normalised work values (raw / 255): the finder's work-value nodes
    // are stored as raw values and the base samples come back in work
    // values, linear between them.
    StraightLane lane({10, 0}, {10, 99}, 1, 2, 255);
    lane.Fill(Hump(100));
    ImgProfile& p = lane.P();
    p.SetWorkMode(WORKMODE_NORMALIZED);
    const double m = lane.GetLaneRegion().GetMaxValue();
    LineInfo info;
    info.left = 0.1;
    info.right = 0.3;
    ASSERT_EQ(p.SearchBase(info), XERR_NONE);
    const NodeList& nodes = p.GetBaseLine().GetNodeList();
    ASSERT_EQ(nodes.GetCount(), 2);
    EXPECT_NEAR(nodes.NodeY(0), 0.1 * m, 1e-9);
    EXPECT_NEAR(nodes.NodeY(1), 0.3 * m, 1e-9);
    ASSERT_EQ(p.GetBaseData().GetCount(), 100u);
    EXPECT_NEAR(p.GetBaseData().Y(0), 0.1, 1e-12);
    EXPECT_NEAR(p.GetBaseData().Y(99), 0.3, 1e-12);
    EXPECT_NEAR(p.GetBaseData().Y(33), 0.1 + 0.2 * 33 / 99, 1e-12);
    EXPECT_EQ(p.GetBaseLine().GetId(), lane.GetId());
    EXPECT_EQ(p.GetBaseLine().GetChannel(), 0);
}

TEST(ImgProfile, regressionTotalBackgroundIsTheSumOfTheBuiltBaseline)
{
    // The total band's background is the sum of the base samples as the
    // baseline fills them, numpy's sum of the linear interpolation between
    // the nodes: after a first search (the base stage made anew), a second
    // one over samples of the same count, and a baseline set by hand; the
    // remainder's background is the total's less the bands'.
    const std::string python = VexaTest::Python3();
    if (python.empty()) GTEST_SKIP() << "no python3";
    StraightLane lane({10, 0}, {10, 99});
    std::vector<double> samples = Hump(100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] += 0.35 * double(i);
    lane.Fill(samples);
    ImgProfile& p = lane.P();
    ASSERT_GE(p.AddPeak(Peak(40, 60, 50), ADD_OVERLAP), 0);
    ASSERT_GE(p.AddPeak(Peak(70, 85, 77), ADD_OVERLAP), 0);

    struct Case
    {
        const char* how;
        std::vector<DNode> nodes;
    };
    const Case cases[] = {
        {"first search", {DNode(0, 20), DNode(37, 45.5), DNode(99, 28)}},
        {"second search", {DNode(0, 12), DNode(60, 50), DNode(99, 61.25)}},
        {"set by hand", {DNode(0, 30), DNode(25, 18), DNode(80, 40), DNode(99, 35)}},
    };
    for (const Case& c : cases) {
        if (std::string(c.how) == "set by hand") {
            BaseLine line;
            for (const DNode& n : c.nodes)
                line.GetNodeList().AddNode(n);
            ASSERT_TRUE(p.SetBaseLine(line)) << c.how;
            p.BuildBase();
        } else {
            NodesInfo info;
            info.nodes = c.nodes;
            ASSERT_EQ(p.SearchBase(info), XERR_NONE) << c.how;
        }
        std::ostringstream xs, ys;
        for (const DNode& n : c.nodes) {
            xs << (xs.tellp() > 0 ? "," : "") << n.X();
            ys << (ys.tellp() > 0 ? "," : "") << n.Y();
        }
        const VexaTest::ProgramResult r = VexaTest::RunProgram(
            {python, "-c",
             "import sys\n"
             "import numpy as np\n"
             "x = [float(v) for v in sys.argv[1].split(',')]\n"
             "y = [float(v) for v in sys.argv[2].split(',')]\n"
             "b = np.interp(np.arange(100), x, y)\n"
             "print(repr(b.sum()), repr(b[40:61].sum()), repr(b[70:86].sum()))\n",
             xs.str(), ys.str()});
        if (r.output.find("No module named") != std::string::npos) GTEST_SKIP() << "no numpy";
        ASSERT_TRUE(r.Succeeded()) << r;
        std::istringstream in(r.output);
        double total = 0, first = 0, second = 0;
        ASSERT_TRUE(in >> total >> first >> second) << r;
        EXPECT_NEAR(p.PeakAt(PEAK_TOTAL)->GetBackground(), total, 1e-9 * total) << c.how;
        EXPECT_NEAR(p.GetBaseData().GetYSum(), total, 1e-9 * total) << c.how;
        EXPECT_NEAR(p.PeakAt(0)->GetBackground(), first, 1e-9 * first) << c.how;
        EXPECT_NEAR(p.PeakAt(1)->GetBackground(), second, 1e-9 * second) << c.how;
        EXPECT_NEAR(p.PeakAt(PEAK_REMAINDER)->GetBackground(), total - first - second, 1e-9 * total)
            << c.how;
    }
}

TEST(ImgProfile, SearchPeaksKeepsBackgroundAndSelectsWhatItFinds)
{
    StraightLane lane({10, 0}, {10, 99});
    lane.Fill(Hump(100));
    ImgProfile& p = lane.P();
    Peak bkg(2, 8, 5);
    bkg.AddFlags(PEAK_FLAG_BKG);
    ASSERT_GE(p.AddPeak(bkg, ADD_OVERLAP), 0);
    ASSERT_GE(p.AddPeak(Peak(70, 80, 75), ADD_OVERLAP), 0);
    FixedInfo info;
    info.bands = {{20, 30}, {40, 60}, {85, 95}};

    ASSERT_EQ(p.SearchPeaks(info, 0, -1), XERR_NONE);
    ASSERT_EQ(p.GetPeakCount(), 4) << "the background band and three found, the old band gone";
    for (const Peak& b : p.GetPeakList())
        EXPECT_TRUE(b.IsSelected()) << "to -1 selects every band";
    EXPECT_TRUE(p.GetPeakList().GetPeakAt(0).IsBkg());
    const Peak& middle = p.GetPeakList().GetPeakAt(2);
    EXPECT_EQ(middle.GetStart(), 40);
    EXPECT_EQ(middle.GetMaxPos(), 50) << "the found bands' values are built";
    EXPECT_GT(middle.GetIntegral(), 0);
    EXPECT_EQ(middle.GetParent(), &p);
    EXPECT_NEAR(p.PeakAt(PEAK_SUM)->GetIntegral(), p.GetPeakList().SumIntegral(), 1e-9);

    // A range: only the bands overlapping it are selected.
    ASSERT_EQ(p.SearchPeaks(info, 35, 65), XERR_NONE);
    ASSERT_EQ(p.GetPeakCount(), 2);
    EXPECT_FALSE(p.GetPeakList().GetPeakAt(0).IsSelected()) << "background outside the range";
    EXPECT_TRUE(p.GetPeakList().GetPeakAt(1).IsSelected());

    // The finder's error is passed on as it is.
    info.error = XERR_BADDATA;
    EXPECT_EQ(p.SearchPeaks(info, 0, -1), XERR_BADDATA);
}

TEST(PeakSearchInfo, SearchPeakAtPosTakesTheNearestBand)
{
    // Bands at exact positions 10 and 30 around 18: 10 is nearer (8 against 12).
    FixedInfo info;
    info.bands = {{5, 15}, {25, 35}};
    info.width = 20;
    std::vector<double> samples(60, 0.0);
    for (int i = 0; i < 60; ++i)
        samples[size_t(i)] = i % 20 == 10 ? 10 : 1;
    // The found bands' exact positions are their centres (10 and 30).
    PeakList list;
    ASSERT_EQ(info.SearchPeakAtPos(samples, nullptr, 18, list), XERR_NONE);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.GetPeakAt(0).GetStart(), 5);

    // The finder's own answer is not passed on; the band joins the list in order.
    info.error = XERR_BADDATA;
    PeakList sorted;
    sorted.AddPeak(Peak(40, 50, 45));
    ASSERT_EQ(info.SearchPeakAtPos(samples, nullptr, 18, sorted), XERR_NONE);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted.GetPeakAt(0).GetStart(), 5);

    FixedInfo none;
    PeakList empty;
    EXPECT_EQ(none.SearchPeakAtPos(samples, nullptr, 18, empty), XERR_NONE);
    EXPECT_EQ(empty.size(), 0u) << "nothing found, nothing added";
}

} // namespace VEXA_UNITY_ID
} // namespace
