// Baselines: nodes kept in order, the samples built between them in work
// values, thinning, hit tests in data and view units, view points, the
// lower hull under the data and the stored form.
#include "data1d/baseline/base_line.h"
#include "data1d/baseline/base_searcher.h"
#include "data1d/profile/pro_map.h"
#include "data1d/profile/raw_transformation.h"
#include "data1d/tests/data1d_test_util.h"
#include "testing/xorshift.h"

#include "base/geometry/d_rectangle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

BaseLine Line(std::initializer_list<DNode> nodes)
{
    BaseLine b;
    for (const DNode& n : nodes)
        b.GetNodeList().AddNode(n);
    return b;
}

std::vector<DNode> Nodes(const BaseLine& b)
{
    return b.GetNodeList().Nodes();
}

// A map of view (0, 0) - (100, 100) over positions 0 .. 100 and values 100 (top) .. 0.
ProMap Map()
{
    ProMap map;
    map.SetMapRectangle(SV::T_RECTANGLE<short>(0, 0, 100, 100),
                        DRectangle(DPoint(0, 100), DPoint(100, 0)));
    map.ClipRect() = SV::T_RECTANGLE<short>(0, 0, 100, 100);
    map.MapInit();
    return map;
}

TEST(BaseLine, SamplesBetweenNodesAreLinear)
{
    // Linear between nodes, at whole positions, untouched outside them.
    std::vector<double> s(101, -1.0);
    Line({DNode(0, 10), DNode(100, 20)}).BuildBase(s, RawTransformation());
    EXPECT_DOUBLE_EQ(s[50], 15.0);
    EXPECT_DOUBLE_EQ(s[100], 20.0);
    std::vector<double> t(12, -1.0);
    Line({DNode(3.7, 3), DNode(8.2, 8)}).BuildBase(t, RawTransformation());
    EXPECT_EQ(t[2], -1.0);
    EXPECT_DOUBLE_EQ(t[3], 3.0);
    EXPECT_DOUBLE_EQ(t[5], 5.0);
    EXPECT_DOUBLE_EQ(t[8], 8.0);
    EXPECT_EQ(t[9], -1.0);
    std::vector<double> none;
    Line({DNode(0, 1), DNode(5, 1)}).BuildBase(none, RawTransformation());
    EXPECT_TRUE(none.empty());
    std::vector<double> u(5, -1.0);
    Line({DNode(0, 1), DNode(4, 5)}).BuildBase(u, RawTransformation(nullptr));
    EXPECT_EQ(u[2], -1.0) << "no transformation: nothing is built";
}

TEST(BaseLine, regressionNodesAtOneWholePositionTakeTheLaterValue)
{
    // Two nodes truncating to one position would divide by zero: the later
    // node's value is taken and every sample stays finite.
    std::vector<double> s(12, 0.0);
    Line({DNode(2, 0), DNode(5.2, 4), DNode(5.7, 9), DNode(10, 19)})
        .BuildBase(s, RawTransformation());
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_TRUE(std::isfinite(s[i])) << i;
    EXPECT_DOUBLE_EQ(s[5], 9.0);
    EXPECT_DOUBLE_EQ(s[10], 19.0);
}

TEST(BaseLine, NodesOutsideTheSamplesAddNothingThere)
{
    // Nodes beyond either end write only the samples that exist (ASan watches).
    std::vector<double> s(10, -1.0);
    Line({DNode(-20, 0), DNode(40, 60)}).BuildBase(s, RawTransformation());
    EXPECT_DOUBLE_EQ(s[0], 20.0);
    EXPECT_DOUBLE_EQ(s[9], 29.0);
    Line({DNode(1e12, 0), DNode(2e12, 60)}).BuildBase(s, RawTransformation());
    EXPECT_DOUBLE_EQ(s[9], 29.0);
}

TEST(BaseLine, InterpolatesInWorkValues)
{
    // Raw node values go through the transformation; the line is straight
    // in the transformed values.
    using RT = RawTransformation;
    const RT od(std::make_shared<RT::RawToOpticalDensity>(255));
    std::vector<double> s(11);
    Line({DNode(0, 0), DNode(10, 200)}).BuildBase(s, od);
    EXPECT_DOUBLE_EQ(s[10], od(200));
    EXPECT_DOUBLE_EQ(s[5], od(200) / 2);
    BaseLine mapped = Line({DNode(0, 100), DNode(10, 200)});
    mapped.MapBase(od);
    EXPECT_DOUBLE_EQ(mapped.GetNodeList().NodeY(1), od(200));
    mapped.MapBase(RT(nullptr));
    EXPECT_DOUBLE_EQ(mapped.GetNodeList().NodeY(1), od(200));
}

TEST(BaseLine, SamplesMadeInOrderEqualTheSamplesWrittenIntoZeros)
{
    // Seeded node sets (nodes before, inside and beyond the samples, at
    // fractional and shared whole positions, one node, many) through every
    // kind of transformation: the array made from first to last sample
    // equals BuildBase over zeros bit for bit. Nodes out of order are left
    // to BuildBase.
    using RT = RawTransformation;
    const RT kinds[] = {RT(), RT(std::make_shared<RT::RawToOpticalDensity>(255)),
                        RT(std::make_shared<RT::RawToTransmission>(9))};
    uint32_t seed = 88172645u;
    const auto next = [&seed] { return vexatest::XorShift(seed); };
    for (size_t n : {size_t(1), size_t(7), size_t(300), size_t(1500)})
        for (int round = 0; round < 60; ++round) {
            BaseLine line;
            const int nodes = 1 + int(next() % 8);
            for (int k = 0; k < nodes; ++k) {
                const double span = double(n) + 100.0;
                double x = double(next() % uint32_t(span * 4)) / 4.0 - 50.0;
                if (k > 0 && next() % 4 == 0) x = std::trunc(Nodes(line).back().X()) + 0.5;
                line.GetNodeList().AddNode(DNode(x, double(next() % 2000) / 8.0 - 20.0));
            }
            for (const RT& t : kinds) {
                std::vector<double> zeros(n, 0.0), ordered;
                line.BuildBase(zeros, t);
                ASSERT_TRUE(line.BuildBaseInOrder(n, t, ordered));
                ASSERT_EQ(ordered.size(), n);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(std::bit_cast<uint64_t>(ordered[i]),
                              std::bit_cast<uint64_t>(zeros[i]))
                        << "sample " << i << " of " << n << ", round " << round;
            }
        }
    // 2 .. 20, then 12 .. 16 written over it.
    BaseLine back = Line({DNode(2, 1), DNode(8, 4), DNode(12, 6), DNode(16, 2)});
    back.GetNodeList().NodeX(1) = 20; // out of order
    std::vector<double> out;
    EXPECT_FALSE(back.BuildBaseInOrder(30, RT(), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(back.BuildBaseInOrder(0, RT(), out));
    EXPECT_FALSE(back.BuildBaseInOrder(30, RT(nullptr), out));
}

TEST(NodeList, OrderThinningAndDoublettes)
{
    // Nodes stay in position order; thinning drops nodes near the chord of
    // their neighbours; of equal positions the first stays.
    NodeList list;
    list.AddNode(DNode(10, 1));
    list.AddNode(DNode(0, 0));
    list.AddNode(DNode(5, 7));
    list.AddNode(list.GetNode(1));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.NodeX(0), 0);
    EXPECT_EQ(list.NodeX(3), 10);
    list.AddNode(DNode(5, 9));
    list.RemoveXDoublettes();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.NodeY(1), 7.0) << "the first of equal positions stays";

    NodeList line;
    for (int i = 0; i <= 4; ++i)
        line.AddNode(DNode(10.0 * i, 2.0 * i));
    NodeList keep = line;
    keep.RemoveNodes(0);
    EXPECT_EQ(keep.GetCount(), 5) << "tolerance 0 removes nothing";
    line.RemoveNodes(0.5);
    EXPECT_EQ(line.GetCount(), 2) << "collinear inner nodes go";
    NodeList bend;
    for (DNode n : {DNode(0, 0), DNode(10, 5), DNode(20, 0)})
        bend.AddNode(n);
    bend.RemoveNodes(0.5);
    EXPECT_EQ(bend.GetCount(), 3) << "a node far from the chord stays";
    NodeList reversed = bend;
    reversed.AddNode(DNode(2, 1));
    reversed.ReverseData(20);
    EXPECT_EQ(reversed.NodeX(0), 0);
    EXPECT_EQ(reversed.NodeX(2), 18);
}

TEST(NodeList, HitTestsInDataUnits)
{
    // Nodes first (first, inner, last), then segments with strict tolerances.
    NodeList list;
    for (DNode n : {DNode(0, 10), DNode(50.6, 20), DNode(100, 10)})
        list.AddNode(n);
    struct
    {
        DPoint p;
        short kind, index;
    } cases[] = {
        {DPoint(1, 11), 1, 0},   {DPoint(49, 21), 2, 1},   {DPoint(51, 20), 2, 1},
        {DPoint(99, 9), 4, 2},   {DPoint(25, 15), 3, 1},   {DPoint(75, 15.5), 3, 2},
        {DPoint(25, 17), 0, -1}, {DPoint(1.5, 30), 0, -1},
    };
    for (const auto& c : cases) {
        const NodeDragParam hit = list.Check(c.p, DSize(1, 1));
        EXPECT_EQ(hit.kind, c.kind) << c.p.X() << ", " << c.p.Y();
        EXPECT_EQ(hit.index, c.index) << c.p.X() << ", " << c.p.Y();
    }
    NodeList one;
    one.AddNode(DNode(3, 3));
    EXPECT_EQ(one.Check(DPoint(3, 3), DSize(1, 1)).kind, 0) << "one node is no line";
    list.RemoveNode(DPoint(0, 10), DSize(1, 1));
    list.RemoveNode(DPoint(100, 10), DSize(1, 1));
    EXPECT_EQ(list.GetCount(), 3) << "first and last node stay";
    list.RemoveNode(DPoint(50, 20), DSize(1, 1));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(BaseLine, HitTestsInViewUnitsWidenTheViewByTwoPixels)
{
    // A point just left of the view still reaches the first node; three
    // pixels left is off the graph.
    const ProMap map = Map();
    const BaseLine line = Line({DNode(0, 50), DNode(100, 50)});
    EXPECT_EQ(line.Check(SV::T_POINT<short>(-1, 50), map).kind, NodeDragParam::FIRST);
    EXPECT_EQ(line.Check(SV::T_POINT<short>(-3, 50), map).kind, NodeDragParam::NONE);
    EXPECT_EQ(line.Check(SV::T_POINT<short>(50, 51), map).kind, NodeDragParam::SEGMENT);
    EXPECT_EQ(line.Check(SV::T_POINT<short>(50, 60), map).kind, NodeDragParam::NONE);
    EXPECT_EQ(line.Check(SV::T_POINT<short>(100, 48), map).kind, NodeDragParam::LAST);
}

TEST(BaseLine, ViewPointsClipAtTheVisibleValues)
{
    // The polyline's points in the view; a segment leaving the visible
    // values ends a margin beyond them.
    const ProMap map = Map();
    const BaseLine line = Line({DNode(0, 20), DNode(50, 40), DNode(100, 20)});
    std::vector<SV::T_POINT<short>> points(6);
    ASSERT_EQ(line.GetNodeList().StretchNodes(map, points), 3);
    EXPECT_EQ(points[0], SV::T_POINT<short>(map.ToViewX(0), map.ToViewY(20, 0)));
    EXPECT_EQ(points[1], SV::T_POINT<short>(map.ToViewX(50), map.ToViewY(40, 0)));
    EXPECT_EQ(points[2], SV::T_POINT<short>(map.ToViewX(100), map.ToViewY(20, 0)));
    const BaseLine steep = Line({DNode(0, 50), DNode(10, 250)});
    std::vector<SV::T_POINT<short>> clipped(4);
    ASSERT_EQ(steep.GetNodeList().StretchNodes(map, clipped), 2);
    EXPECT_LT(clipped[1].Y(), map.ToViewY(100, 0)) << "beyond the top";
    EXPECT_GE(clipped[1].Y(), map.ToViewY(100, 0) - 5) << "but only by the margin";
    EXPECT_EQ(Line({DNode(0, 200), DNode(100, 300)}).GetNodeList().StretchNodes(map, clipped), 0)
        << "a line above the view gives no points";
    ProMap flat = map;
    flat.ViewBottom() = flat.ViewTop();
    EXPECT_EQ(line.GetNodeList().StretchNodes(flat, points), 0);
}

// The baseline finders' rule taken word for word: for each segment the
// sample of smallest slope from its left node (later index on ties) becomes
// a node while some sample lies below the segment. Quadratic, for checking.
void LiteralAvoid(std::vector<DNode>& nodes, const std::vector<double>& s)
{
    for (size_t i = 0; i + 1 < nodes.size();) {
        const DNode a = nodes[i];
        const DNode b = nodes[i + 1];
        const double slope = (b.Y() - a.Y()) / (b.X() - a.X());
        long j = long(std::trunc(a.X())) + 1;
        while (j < b.X() && (s[size_t(j)] - a.Y()) / (j - a.X()) >= slope)
            ++j;
        if (j < b.X()) {
            long best = j;
            double least = (s[size_t(j)] - a.Y()) / (j - a.X());
            for (long k = j + 1; k < b.X(); ++k) {
                const double sl = (s[size_t(k)] - a.Y()) / (k - a.X());
                if (sl <= least) {
                    least = sl;
                    best = k;
                }
            }
            nodes.insert(nodes.begin() + ptrdiff_t(i) + 1, DNode(double(best), s[size_t(best)]));
        } else {
            ++i;
        }
    }
}

class HullProbe : public BaseSearcher
{
public:
    using BaseSearcher::AvoidBaseAboveData;
};

TEST(BaseSearcher, AvoidBaseAboveDataIsTheLowerHull)
{
    // A dip below a straight line gets a node at the sample of smallest
    // slope; data above the line adds nothing; on random profiles the
    // result equals the word-for-word rule.
    std::vector<double> s(21, 10.0);
    s[7] = 2;
    s[8] = 1;
    s[9] = 3;
    BaseLine dip = Line({DNode(0, 10), DNode(20, 10)});
    HullProbe::AvoidBaseAboveData(dip, s);
    // The smallest slope from (0, 10) is that of (7, 2); from there (8, 1)
    // lies below the rest of the segment.
    ASSERT_EQ(dip.GetNodeList().GetCount(), 4);
    EXPECT_EQ(dip.GetNodeList().NodeX(1), 7);
    EXPECT_EQ(dip.GetNodeList().NodeY(1), 2.0);
    EXPECT_EQ(dip.GetNodeList().NodeX(2), 8);
    BaseLine above = Line({DNode(0, 0), DNode(20, 0)});
    HullProbe::AvoidBaseAboveData(above, s);
    EXPECT_EQ(above.GetNodeList().GetCount(), 2);

    std::srand(7);
    for (int round = 0; round < 20; ++round) {
        const size_t n = 300;
        std::vector<double> v(n);
        double walk = 100;
        for (size_t i = 0; i < n; ++i) {
            walk += double(std::rand() % 21 - 10);
            v[i] = walk + double(std::rand() % 3);
        }
        std::vector<DNode> want = {DNode(0, v[0]), DNode(140.5, v[140] - 5), DNode(299, v[299])};
        BaseLine got = Line({want[0], want[1], want[2]});
        LiteralAvoid(want, v);
        HullProbe::AvoidBaseAboveData(got, v);
        ASSERT_EQ(Nodes(got).size(), want.size()) << "round " << round;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(Nodes(got)[k].X(), want[k].X()) << "round " << round << " node " << k;
            EXPECT_EQ(Nodes(got)[k].Y(), want[k].Y()) << "round " << round << " node " << k;
        }
        std::vector<double> line(n, 1e300);
        got.BuildBase(line, RawTransformation());
        for (size_t i = 0; i < n; ++i)
            ASSERT_LE(line[i], v[i] + 1e-9) << "the line stays under the data at " << i;
    }
}

TEST(BaseLine, StoredNodesComeBackInOrder)
{
    // Three nodes round-trip in ascending order; lane id and channel are not stored.
    BaseLine line(DPoint(40, 4), DPoint(0, 1), 2, 17);
    line.GetNodeList().AddNode(DNode(20.5, 3));
    ASSERT_EQ(line.GetId(), 17);
    BaseLine back;
    struct Holder : XLoadData
    {
        BaseLine* line;
        void Registrate(XLoadList* list, short, void* user) override
        {
            list->Registrate(301, XLoadList::RegisterLink(line, &BaseLine::Registrate), user);
        }
    } out, in;
    out.line = &line;
    in.line = &back;
    ASSERT_EQ(d1test::RoundTrip(out, in), XERR_NONE);
    EXPECT_EQ(Nodes(back), Nodes(line));
    EXPECT_EQ(back.GetId(), -1);
    EXPECT_EQ(back.GetChannel(), -1);
    EXPECT_TRUE(back == line);

    // Nodes stored out of order are sorted on reading; a short pair is an error.
    ByteBuilder nodes;
    nodes.Entry(1, XLT_DPAIR, ByteBuilder().F64(9).F64(1));
    nodes.Entry(1, XLT_DPAIR, ByteBuilder().F64(2).F64(5));
    ByteBuilder e;
    e.Open(301, XLT_LIST).Open(3, XLT_LIST).Raw(nodes.Bytes()).End().Close().End().Close();
    BaseLine sorted;
    in.line = &sorted;
    ASSERT_EQ(d1test::ReadBytes(d1test::File(e).Bytes(), in), XERR_NONE);
    ASSERT_EQ(sorted.GetNodeList().GetCount(), 2);
    EXPECT_EQ(sorted.GetNodeList().NodeX(0), 2);
    ByteBuilder shortPair;
    shortPair.Entry(1, XLT_DPAIR, ByteBuilder().F64(9));
    ByteBuilder bad;
    bad.Open(301, XLT_LIST).Open(3, XLT_LIST).Raw(shortPair.Bytes()).End().Close().End().Close();
    BaseLine damaged;
    in.line = &damaged;
    EXPECT_NE(d1test::ReadBytes(d1test::File(bad).Bytes(), in), XERR_NONE);
}

} // namespace
