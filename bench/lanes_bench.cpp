// A lane evaluation of 100 straight lanes with 3 channels of 10,000
// samples, a baseline and 50 bands per profile: written to an evaluation
// file and read back through the lane document data, against writing and
// reading the same number of bytes raw; and its profile graph (all 300
// profiles shown, with their bands, and with the curves alone) drawn on a
// 1600 x 1000 device, against drawing the same 300 curves as polylines of
// every sample through the same maps; and a graph of 20 lanes with 10
// bands each drawn with its bands against its curves alone.
#include "bench/bench_files.h"
#include "bench/bench_util.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/document/lane_graph_data.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "gui/x_pen.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLanes = 100;
constexpr int kChannels = 3;
constexpr size_t kSamples = 10000;
constexpr int kBands = 50;

class Graph : public LaneGraphData
{
public:
    Graph()
    {
        SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(10.0));
        SetPeakSearchInfo(std::make_shared<PeakSearchInfo>());
        SetBaseSearchInfo(std::make_shared<BaseSearchInfo>());
    }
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

// Bands of 120 samples every 200 samples (every 10,000 / bands samples,
// 60 % of them, with fewer bands) over a noisy ramp with humps.
void Fill(Stored& s, int lanes = kLanes, int channels = kChannels, int bandCount = kBands)
{
    LaneList& list = s.graph.GetLanes();
    list.SetChannelCount(channels);
    list.SetApply(LANE_IS_ANY);
    list.SetRawSize(SV::T_SIZE<int32_t>(2 * lanes * 20, int32_t(kSamples)), DEllipse());
    const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(kSamples * size_t(channels), 11);
    const int32_t step = int32_t(kSamples) / bandCount;
    for (int l = 0; l < lanes; ++l) {
        const int32_t x = 10 + 20 * l;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, kSamples - 1), 4,
                              65535, LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", channels);
        lane->SetId(list.NewId());
        lane->SetNumber(short(l + 1));
        for (int c = 0; c < channels; ++c) {
            std::vector<double> y(kSamples);
            for (size_t i = 0; i < kSamples; ++i)
                y[i] = 200 + 0.02 * double(i) + 900 * std::pow(std::sin(double(i) / 64.0), 8) +
                       noise[size_t(c) * kSamples + i] / 4.0 + 10 * (l % 7);
            ImgProfile& p = *lane->GetImgProfile(c);
            p.SetData(y);
            (void)BaselineFromLevel(&p, 150);
            PeakList bands;
            for (int b = 0; b < bandCount; ++b)
                bands.AddPeak(Peak(b * step + step / 10, b * step + step * 7 / 10 - 1,
                                   b * step + step * 4 / 10));
            p.SetPeakList(bands);
        }
        list.AddLane(lane);
    }
    list.SelectAll();
}

struct Evaluation
{
    Stored doc;
    std::unique_ptr<VexaBench::StoredFile> file;
    Evaluation()
    {
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        Fill(doc);
        file = std::make_unique<VexaBench::StoredFile>("lanes_bench", doc);
    }
};

Evaluation& TheEvaluation()
{
    static Evaluation e;
    return e;
}

// ------------------------------------------------------------ the file

// The file's bytes written raw in 64 KB blocks.
void WriteBaseline(benchmark::State& state)
{
    const VexaBench::StoredFile& f = *TheEvaluation().file;
    const std::vector<std::uint8_t> data = VexaBench::NoiseBytes(f.bytes);
    for (auto _ : state)
        VexaBench::WriteRaw(f.raw, data);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}

void Write(benchmark::State& state)
{
    Evaluation& e = TheEvaluation();
    for (auto _ : state) {
        XLoader w(e.file->raw.c_str(), XLOAD_SAVE);
        if (w.Write(&e.doc) != XERR_NONE) state.SkipWithError("write failed");
        w.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.file->bytes));
}

void ReadBaseline(benchmark::State& state)
{
    const VexaBench::StoredFile& f = *TheEvaluation().file;
    std::vector<std::uint8_t> data(f.bytes);
    for (auto _ : state) {
        VexaBench::ReadRaw(f.path, data);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}

void Read(benchmark::State& state)
{
    Evaluation& e = TheEvaluation();
    for (auto _ : state) {
        Stored read;
        {
            XLoader r(e.file->path.c_str(), XLOAD_LOAD);
            if (r.Read(&read) != XERR_NONE) state.SkipWithError("read failed");
        }
        read.graph.LanesInit();
        benchmark::DoNotOptimize(read.graph.GetLanes().GetCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.file->bytes));
}

// ----------------------------------------------------------- the graph

struct Device
{
    SV::VirtualDevice dev;
    Device()
    {
        TheEvaluation();
        dev.SetOutputSizePixel(SV::T_SIZE<short>(1600, 1000));
    }
};

// Every sample of every shown profile through its system's map, one
// polyline per profile in its lane's pen.
void GraphBaseline(benchmark::State& state)
{
    Evaluation& e = TheEvaluation();
    Graph& g = e.doc.graph;
    Device d;
    g.CoordInit();
    g.DrawInit(&d.dev, &g);
    std::vector<SV::T_POINT<short>> points(kSamples);
    for (auto _ : state) {
        for (int n = g.GetCoordCount() - 1; n >= 0; --n) {
            const XMap& map = g.GetMap(n);
            const ImgProfile& p = *g.GetProfileByCoordIndex(n);
            const double* y = p.GetSmoothData().YValues();
            for (size_t i = 0; i < kSamples; ++i)
                points[i] = SV::T_POINT<short>(map.ToViewX(double(i)), short(map.ToViewY(y[i], 0)));
            const SV::Pen old = d.dev.ChangePen(
                XPen::GetPen(g.GetLanes().GetXPen(g.GetMultipleIndexByCoordIndex(n).lane, -1, 11)));
            d.dev.DrawPolyLine(SV::Polygon(uint16_t(kSamples), points.data()));
            d.dev.ChangePen(old);
        }
    }
}

// The graph drawn with its bands filled, or its curves alone.
void DrawGraphOf(benchmark::State& state, Graph& g, bool bands)
{
    LaneList& list = g.GetLanes();
    const int32_t shown = LANE_FLAG_SHOW_BANDS | LANE_FLAG_FILL_BANDS;
    if (bands)
        list.AddFlags(shown);
    else
        list.ClearFlags(shown);
    Device d;
    g.CoordInit();
    for (auto _ : state)
        g.DrawGraph(&d.dev, CoordinateAxes::Rect());
    list.AddFlags(shown);
}

void GraphDraw(benchmark::State& state, bool bands)
{
    DrawGraphOf(state, TheEvaluation().doc.graph, bands);
}

void GraphWithBands(benchmark::State& state)
{
    GraphDraw(state, true);
}

void GraphCurves(benchmark::State& state)
{
    GraphDraw(state, false);
}

// A graph of 20 lanes of one channel with 10 bands each, as a user
// repaints it: with its bands filled against the curves alone.
void SmallGraph(benchmark::State& state, bool bands)
{
    TheEvaluation();
    static Stored* small = [] {
        auto* s = new Stored;
        Fill(*s, 20, 1, 10);
        return s;
    }();
    DrawGraphOf(state, small->graph, bands);
}

void SmallGraphCurves(benchmark::State& state)
{
    SmallGraph(state, false);
}

void SmallGraphBands(benchmark::State& state)
{
    SmallGraph(state, true);
}

} // namespace

BENCHMARK(WriteBaseline)->Name("evalwrite/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Write)->Name("evalwrite/loader")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBaseline)->Name("evalread/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Read)->Name("evalread/loader")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GraphBaseline)->Name("graph/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GraphCurves)->Name("graph/curves")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GraphWithBands)->Name("graph/bands")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallGraphCurves)->Name("graph20/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallGraphBands)->Name("graph20/bands")->Unit(benchmark::kMillisecond)->UseRealTime();
