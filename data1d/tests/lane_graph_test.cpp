// The profile graph: one coordinate system per profile in lane and channel
// order, the data rectangle over the shown profiles, the systems' labels,
// the graph drawn and printed on a virtual device (checked by pixels, with
// hit tests through the systems' maps), its maps by index, the label
// formats with their stored form and the older label settings.
#include "data1d/document/lane_graph_data.h"
#include "data1d/lane/line_lane.h"
#include "data1d/tests/data1d_test_util.h"

#include "graphtable/documents/graph_print.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using d1test::File;
using SPoint = SV::T_POINT<short>;

class Graph : public LaneGraphData
{
public:
    XCommand* CreateGraphCommand(unsigned short) override { return nullptr; }
};

struct Stored : XLoadData
{
    Graph graph;
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        graph.Registrate(list, mode, user);
    }
};

// Lanes numbered 1, 2, ... of `channels` flat profiles of 100 samples at
// level 10 (lane + 1) + 5 channel, each with a band at 40 to 59.
void AddLanes(LaneGraphData& g, int lanes, int channels)
{
    LaneList& list = g.GetLanes();
    list.SetChannelCount(channels);
    list.SetApply(LANE_IS_ANY);
    for (int i = 0; i < lanes; ++i) {
        auto lane = std::make_shared<LineLane>(d1test::VerticalRegion(10 + 20 * i), "", channels);
        lane->SetNumber(short(i + 1));
        for (int c = 0; c < channels; ++c) {
            ImgProfile& p = *lane->GetImgProfile(c);
            p.SetData(std::vector<double>(100, 10.0 * (i + 1) + 5.0 * c));
            p.AddPeak(Peak(40, 59, 50), ADD_OVERLAP);
        }
        list.AddLane(lane);
    }
}

TEST(LaneGraph, OneCoordinateSystemPerProfile)
{
    Graph g;
    AddLanes(g, 2, 2);
    g.GetLanes().GetLaneAt(1)->SetSelected(0, true);
    g.CoordInit();
    ASSERT_EQ(g.GetCoordCount(), 4);
    const std::vector<std::pair<int, int>> order = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(g.GetCoordEntries()[size_t(n)].lane, order[size_t(n)].first);
        EXPECT_EQ(g.GetCoordEntries()[size_t(n)].channel, order[size_t(n)].second);
        EXPECT_EQ(g.GetMap(n).IsSelected(), n == 2) << n;
    }
    EXPECT_EQ(g.GetCoordIndexByProfileInfo(1, 1), 3);
    EXPECT_EQ(g.GetCoordIndexByProfileInfo(1, 2), -1) << "no such channel";
    EXPECT_EQ(g.GetCoordIndexByProfileInfo(-1, 0), -1);
    EXPECT_EQ(g.GetMultipleIndexByCoordIndex(2), MultipleIndex(1, 0, PEAK_NONE));
    EXPECT_EQ(g.GetMultipleIndexByCoordIndex(-1), MultipleIndex());
    EXPECT_EQ(g.GetMultipleIndexByCoordIndex(4), MultipleIndex());
    EXPECT_EQ(g.GetLaneByCoordIndex(3), g.GetLanes().GetLaneAt(1));
    EXPECT_EQ(g.GetProfileByCoordIndex(1), g.GetLanes().GetLaneAt(0)->GetImgProfile(1));
    EXPECT_EQ(g.GetProfileByCoordIndex(9), nullptr);
    // Maps by index.
    EXPECT_EQ(g.GetCoordMap(1), &g.GetMap(1));
    EXPECT_EQ(g.GetCoordMap(4), nullptr);
    EXPECT_EQ(g.GetCoordMap(-1), &g.GetMap());
    EXPECT_EQ(g.GetCoordMap(CoordinateAxes::top_index), &g.GetBottom());
    EXPECT_EQ(g.GetCoordMap(CoordinateAxes::bottom_index), &g.GetTop());
    EXPECT_EQ(g.GetCoordMap(-7), &g.GetMap());
    EXPECT_EQ(g.GetXName(), SV::String("Position"));
    EXPECT_EQ(g.GetXUnit(), SV::String("pixel"));
    EXPECT_EQ(g.GetYName(), SV::String("Intensity"));
    EXPECT_EQ(g.GetMapFlags() & CoordinateAxes::MAP_DRAW_MASK, CoordinateAxes::MAP_DRAW_MODE_0);
    EXPECT_FALSE(g.GetDragPeak().IsValid());
    EXPECT_EQ(g.ChangeWorkMode(WORKMODE_INVERS), WORKMODE_PROFILE);
    EXPECT_EQ(g.GetWorkMode(), WORKMODE_INVERS);
}

TEST(LaneGraph, LabelsOfTheSystems)
{
    Graph g;
    AddLanes(g, 1, 2);
    LaneList& list = g.GetLanes();
    list.GetLaneAt(0)->SetNumber(3);
    g.CoordInit();
    EXPECT_EQ(g.GetCoordLabel(0, false), SV::String("3"));
    list.SetChannelInfo(1, {SV::String("Red")});
    list.SetNameAt(0, "Sample");
    EXPECT_EQ(g.GetCoordLabel(1, false), SV::String("3, Red: Sample"));
    EXPECT_EQ(g.GetCoordLabel(0, false), SV::String("3: Sample"));
    EXPECT_EQ(g.GetCoordLabel(1, true), SV::String("Sample")) << "in print the name alone";
    EXPECT_EQ(g.GetCoordLabel(5, false), SV::String());
}

TEST(LaneGraph, DataRectangleOfTheShownProfiles)
{
    Graph g;
    AddLanes(g, 3, 1);
    LaneList& list = g.GetLanes();
    std::vector<double> y(60);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = 20 + 30.0 * double(i) / 59;
    list.GetLaneAt(1)->GetImgProfile(0)->SetData(y);
    list.GetLaneAt(2)->GetImgProfile(0)->SetData(std::vector<double>(80, 0.0));
    const auto rect = [&](std::initializer_list<LaneIndex> shown) {
        for (LaneIndex i = 0; i < 3; ++i)
            list.GetLaneAt(i)->SetSelected(-1, false);
        for (LaneIndex i : shown)
            list.GetLaneAt(i)->SetSelected(-1, true);
        g.CoordInit();
        return g.GetDataRect(&g);
    };
    // 20 to 50 gives 0 to 50: a view minimum never lies above 0.
    EXPECT_EQ(rect({1}), DRectangle(0, 50, 60, 0));
    EXPECT_EQ(rect({0, 1}), DRectangle(0, 50, 100, 0)) << "widened; right one past the last";
    EXPECT_EQ(rect({2}), DRectangle(0, 0.1, 80, -0.1)) << "all zero";
    EXPECT_EQ(rect({}), DRectangle(0, 0.1, 1, -0.1)) << "none shown";
    g.AddFlags(CoordinateAxes::Y_LOG);
    const DRectangle log = rect({2});
    EXPECT_DOUBLE_EQ(log.Top(), 1);
    EXPECT_DOUBLE_EQ(log.Bottom(), g.GetLogBound().Bottom()) << "the axes' lowest log value";
    g.ClearFlags(CoordinateAxes::Y_LOG);
    // A flat profile below 0 reaches up to 0 (a view maximum never lies
    // below 0).
    list.GetLaneAt(2)->GetImgProfile(0)->SetData(std::vector<double>(80, -20.0));
    EXPECT_EQ(rect({2}), DRectangle(0, 0, 80, -20));
}

// The graph drawn on a white device of 400 x 300 pixels.
struct Drawn
{
    ovrtest::Canvas cv{400, 400, 0};
    explicit Drawn(Graph& g) { g.DrawGraph(&cv.dev, CoordinateAxes::Rect()); }
    // The pen of the pixel at the view point of (x, y) in system n.
    bool InPen(const XMap& map, double x, double y, XPEN pen) const
    {
        const SV::Color a = cv.At(map.ToViewX(x), short(map.ToViewY(y, 0)));
        const SV::Color b = XPen::GetColor(pen);
        return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() &&
               a.GetBlue() == b.GetBlue();
    }
};

TEST(LaneGraph, ShownProfilesDrawnLastToFirst)
{
    // Two lanes of two channels; (0, 0), (1, 0) and (1, 1) shown. Lane 0
    // channel 0 and lane 1 channel 1 lie at 10 and 25; lane 1 channel 0 at
    // 20. The first system is drawn last, so where two curves meet its pen
    // shows.
    ovrtest::EnsureDrawing();
    Graph g;
    AddLanes(g, 2, 2);
    LaneList& list = g.GetLanes();
    list.GetLaneAt(0)->SetSelected(0, true);
    list.GetLaneAt(1)->SetSelected(-1, true);
    list.GetLaneAt(1)->GetImgProfile(0)->SetData(std::vector<double>(100, 10.0));
    g.CoordInit();
    Drawn d(g);
    // Two selected lanes: the position colours 13 and 14 in list order.
    EXPECT_TRUE(d.InPen(g.GetMap(0), 30, 10, XPEN_GREEN_13)) << "over lane 1 channel 0";
    EXPECT_TRUE(d.InPen(g.GetMap(3), 30, 25, XPEN_RED_14));
    EXPECT_FALSE(d.cv.IsMarked(g.GetMap(0).ToViewX(30), g.GetMap(0).ToViewY(15, 0)))
        << "lane 0 channel 1 (15) is not shown";
    // The shown profiles took their systems' maps: a band hit in the graph.
    const XMap& m = *g.GetCoordMap(3);
    EXPECT_EQ(list.PeakAt(SPoint(m.ToViewX(50), short(m.ToViewY(5, 0)))), MultipleIndex(0, 0, 0))
        << "the first shown profile with a band there";
    list.GetLaneAt(0)->SetSelected(0, false);
    EXPECT_EQ(list.PeakAt(SPoint(m.ToViewX(50), short(m.ToViewY(5, 0)))), MultipleIndex(1, 1, 0))
        << "lane 1 channel 0 lost its band with its new samples";
    EXPECT_EQ(list.PeakAt(SPoint(m.ToViewX(20), short(m.ToViewY(5, 0)))), MultipleIndex());

    // A system hidden in the graph leaves its profile not shown.
    list.GetLaneAt(0)->SetSelected(0, true);
    g.CoordInit();
    g.GetMap(0).SetSelected(false);
    Drawn hidden(g);
    EXPECT_FALSE(list.GetLaneAt(0)->IsSelected(0));
    EXPECT_TRUE(hidden.InPen(g.GetMap(2), 30, 10, XPEN_MAGENTA_11)) << "one selected lane";
}

TEST(LaneGraph, TilesWithTheirLabels)
{
    // In tile mode every shown system gets its own strip and its label; the
    // lanes keep the selection pen (no position colours).
    ovrtest::EnsureDrawing();
    Graph g;
    AddLanes(g, 2, 1);
    g.GetLanes().GetLaneAt(0)->SetSelected(-1, true);
    g.GetLanes().GetLaneAt(1)->SetSelected(-1, true);
    g.SetCoordMode(CoordinateAxes::MODE_TILE);
    g.CoordInit();
    Drawn d(g);
    EXPECT_FALSE(g.GetLanes().GetViewColor());
    const XMap& a = g.GetMap(0);
    const XMap& b = g.GetMap(1);
    EXPECT_LT(a.ViewRect().Bottom(), b.ViewRect().Top()) << "one strip each";
    EXPECT_TRUE(d.InPen(a, 30, 10, XPEN_MAGENTA_11));
    EXPECT_TRUE(d.InPen(b, 30, 20, XPEN_MAGENTA_11));
    // Each strip's label above it at the left: a lane name lengthens it.
    const auto inked = [&](const ovrtest::Canvas& cv) {
        const ovrtest::PixelSet marked = cv.Marked();
        int n = 0;
        for (int x = a.ViewLeft() + 20; x < a.ViewLeft() + 200; ++x)
            for (int y = a.ViewTop() - 20; y < a.ViewTop(); ++y)
                n += int(marked.count({x, y}));
        return n;
    };
    g.GetLanes().SetNameAt(0, "Marker lane");
    Drawn named(g);
    EXPECT_GT(inked(named.cv), inked(d.cv) + 20);
}

TEST(LaneGraph, PrintedInBlackOrInColour)
{
    ovrtest::EnsureDrawing();
    Graph g;
    AddLanes(g, 2, 1);
    g.GetLanes().GetLaneAt(0)->SetSelected(-1, true);
    g.CoordInit();
    for (bool colour : {false, true}) {
        GraphPrintInfo info;
        info.SetColor(colour);
        GraphPrintData data(g, info);
        ovrtest::Canvas cv(400, 400, 0);
        g.PrintGraph(&cv.dev, CoordinateAxes::Rect(0, 0, 399, 399), &data, 1.0);
        const XMap& m = data.GetMap(0);
        const SV::Color c = cv.At(m.ToViewX(30), short(m.ToViewY(10, 0)));
        const SV::Color want = colour ? XPen::GetColor(XPEN_MAGENTA_11) : SV::Color(SV::COL_BLACK);
        EXPECT_EQ(c.GetRed(), want.GetRed()) << colour;
        EXPECT_EQ(c.GetGreen(), want.GetGreen()) << colour;
        EXPECT_EQ(c.GetBlue(), want.GetBlue()) << colour;
    }
}

TEST(LaneGraph, LabelFormats)
{
    Graph g;
    const RegionLabelFormat& bands = g.GetLabel(LaneGraphData::LABEL_GRAPH_BANDS);
    EXPECT_EQ(bands.GetFont().GetSize().Height(), 60);
    EXPECT_EQ(bands.GetFont().GetLineOrientation(), 900);
    EXPECT_EQ(bands.GetDrawFlags(), 258);
    EXPECT_EQ(bands.GetLabelFlags(), 243);
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_GRAPH_LANES).GetLabelFlags(), 242);
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_IMAGE_BANDS).GetDrawFlags(), 4129);
    const RegionLabelFormat& lanes = g.GetLabel(LaneGraphData::LABEL_IMAGE_LANES);
    EXPECT_EQ(lanes.GetFont().GetSize().Height(), 100);
    EXPECT_EQ(lanes.GetFont().GetLineOrientation(), 450);
    EXPECT_EQ(lanes.GetDrawFlags(), 4114);

    RegionLabelFormat f;
    f.SetColumnSelection({11, 4});
    f.SetLabelFlags(0x6);
    f.SetDrawFlags(0x1004);
    g.SetLabel(LaneGraphData::LABEL_IMAGE_BANDS, f);
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_IMAGE_BANDS).GetColumnSelection(),
              (std::vector<unsigned short>{11, 4}));
    g.SetFromFormerLabelMode(LaneGraphData::LABEL_GRAPH_LANES, 29);
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_GRAPH_LANES).GetColumnSelection(),
              (std::vector<unsigned short>{29}));
    g.SetFromFormerLabelMode(LaneGraphData::LABEL_GRAPH_LANES, 0);
    EXPECT_TRUE(g.GetLabel(LaneGraphData::LABEL_GRAPH_LANES).GetColumnSelection().empty());

    // Stored with the lane document data and read back; imported too.
    Stored out;
    AddLanes(out.graph, 1, 1);
    out.graph.SetLabel(LaneGraphData::LABEL_IMAGE_BANDS, f);
    Stored in;
    ASSERT_EQ(d1test::RoundTrip(out, in), XERR_NONE);
    EXPECT_TRUE(in.graph.GetLabel(LaneGraphData::LABEL_IMAGE_BANDS) == f);
    EXPECT_TRUE(in.graph.GetLabel(LaneGraphData::LABEL_GRAPH_BANDS) == bands);
    EXPECT_EQ(in.graph.GetLanes().GetCount(), 1);
    Graph imported;
    imported.ImportData(in.graph);
    EXPECT_TRUE(imported.GetLabel(LaneGraphData::LABEL_IMAGE_BANDS) == f);
    EXPECT_EQ(imported.GetLanes().GetCount(), 0);
}

TEST(LaneGraph, OlderLabelSettings)
{
    // Four shorts per tag, one per label kind; a short payload changes nothing.
    const auto shorts = [](std::initializer_list<int> v) {
        ByteBuilder b;
        for (int x : v)
            b.U16(uint16_t(x));
        return b;
    };
    ByteBuilder e;
    e.Entry(801, XLT_SHORT, shorts({0, 29, 4, 11}))
        .Entry(802, XLT_SHORT, shorts({8, 8, 8, 10}))
        .Entry(803, XLT_SHORT, shorts({0, 900, 0, 450}))
        .Entry(804, XLT_SHORT, shorts({4096, 0, 2, 4114}));
    Stored s;
    ASSERT_EQ(d1test::ReadBytes(File(e).Bytes(), s), XERR_NONE);
    const Graph& g = s.graph;
    const int heights[] = {80, 80, 80, 100};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(g.GetLabel(LaneGraphData::LANELABEL(k)).GetFont().GetSize().Height(), heights[k]);
    EXPECT_TRUE(g.GetLabel(LaneGraphData::LABEL_GRAPH_BANDS).GetColumnSelection().empty());
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_GRAPH_LANES).GetColumnSelection(),
              (std::vector<unsigned short>{29}));
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_GRAPH_LANES).GetFont().GetLineOrientation(), 900);
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_IMAGE_BANDS).GetDrawFlags(), 2);
    EXPECT_EQ(g.GetLabel(LaneGraphData::LABEL_GRAPH_BANDS).GetDrawFlags(), 4096);

    ByteBuilder cut;
    cut.Entry(802, XLT_SHORT, shorts({30, 30}));
    Stored damaged;
    (void)d1test::ReadBytes(File(cut).Bytes(), damaged);
    EXPECT_EQ(damaged.graph.GetLabel(LaneGraphData::LABEL_GRAPH_BANDS).GetFont().GetSize().Height(),
              60);
}

} // namespace VEXA_UNITY_ID
} // namespace
