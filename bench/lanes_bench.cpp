// A lane evaluation of 100 straight lanes with 3 channels of 10,000
// samples, a baseline and 50 bands per profile: written to an evaluation
// file and read back through the lane document data, against writing and
// reading the same number of bytes raw; and its profile graph (all 300
// profiles shown, with their bands, and with the curves alone) drawn on a
// 1600 x 1000 device, against drawing the same 300 curves as polylines of
// every sample through the same maps.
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
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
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

// Bands of 120 samples every 200 samples over a noisy ramp with humps.
void Fill(Stored& s)
{
    LaneList& list = s.graph.GetLanes();
    list.SetChannelCount(kChannels);
    list.SetApply(LANE_IS_ANY);
    list.SetRawSize(SV::T_SIZE<int32_t>(2 * kLanes * 20, int32_t(kSamples)), DEllipse());
    const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(kSamples * kChannels, 11);
    for (int l = 0; l < kLanes; ++l) {
        const int32_t x = 10 + 20 * l;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, kSamples - 1), 4,
                              65535, LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", kChannels);
        lane->SetId(list.NewId());
        lane->SetNumber(short(l + 1));
        for (int c = 0; c < kChannels; ++c) {
            std::vector<double> y(kSamples);
            for (size_t i = 0; i < kSamples; ++i)
                y[i] = 200 + 0.02 * double(i) + 900 * std::pow(std::sin(double(i) / 64.0), 8) +
                       noise[c * kSamples + i] / 4.0 + 10 * (l % 7);
            ImgProfile& p = *lane->GetImgProfile(c);
            p.SetData(y);
            (void)BaselineFromLevel(&p, 150);
            PeakList bands;
            for (int b = 0; b < kBands; ++b)
                bands.AddPeak(Peak(b * 200 + 20, b * 200 + 139, b * 200 + 80));
            p.SetPeakList(bands);
        }
        list.AddLane(lane);
    }
    list.SelectAll();
}

struct Evaluation
{
    Stored doc;
    std::string path, raw;
    size_t bytes = 0;
    Evaluation()
    {
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        Fill(doc);
        const char* dir = std::getenv("TMPDIR");
        const std::string base =
            std::string(dir && *dir ? dir : "/tmp") + "/lanes_bench." + std::to_string(getpid());
        path = base + ".vdx";
        raw = base + ".raw";
        XLoader w(path.c_str(), XLOAD_SAVE);
        (void)w.Write(&doc);
        w.Close();
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f) {
            std::fseek(f, 0, SEEK_END);
            bytes = size_t(std::ftell(f));
            std::fclose(f);
        }
    }
    ~Evaluation()
    {
        std::remove(path.c_str());
        std::remove(raw.c_str());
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
    Evaluation& e = TheEvaluation();
    const std::vector<std::uint8_t> data = VexaBench::NoiseBytes(e.bytes);
    for (auto _ : state) {
        const int fd = ::open(e.raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (size_t at = 0; at < data.size(); at += 65536)
            if (::write(fd, data.data() + at, std::min<size_t>(65536, data.size() - at)) < 0) break;
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.bytes));
}

void Write(benchmark::State& state)
{
    Evaluation& e = TheEvaluation();
    for (auto _ : state) {
        XLoader w(e.raw.c_str(), XLOAD_SAVE);
        if (w.Write(&e.doc) != XERR_NONE) state.SkipWithError("write failed");
        w.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.bytes));
}

void ReadBaseline(benchmark::State& state)
{
    Evaluation& e = TheEvaluation();
    std::vector<std::uint8_t> data(e.bytes);
    for (auto _ : state) {
        const int fd = ::open(e.path.c_str(), O_RDONLY);
        for (size_t at = 0; at < data.size(); at += 65536)
            if (::read(fd, data.data() + at, std::min<size_t>(65536, data.size() - at)) < 0) break;
        ::close(fd);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.bytes));
}

void Read(benchmark::State& state)
{
    Evaluation& e = TheEvaluation();
    for (auto _ : state) {
        Stored read;
        {
            XLoader r(e.path.c_str(), XLOAD_LOAD);
            if (r.Read(&read) != XERR_NONE) state.SkipWithError("read failed");
        }
        read.graph.LanesInit();
        benchmark::DoNotOptimize(read.graph.GetLanes().GetCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.bytes));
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

void GraphDraw(benchmark::State& state, bool bands)
{
    Evaluation& e = TheEvaluation();
    Graph& g = e.doc.graph;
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

void GraphWithBands(benchmark::State& state)
{
    GraphDraw(state, true);
}

void GraphCurves(benchmark::State& state)
{
    GraphDraw(state, false);
}

} // namespace

BENCHMARK(WriteBaseline)->Name("evalwrite/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Write)->Name("evalwrite/loader")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBaseline)->Name("evalread/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Read)->Name("evalread/loader")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GraphBaseline)->Name("graph/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GraphCurves)->Name("graph/curves")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GraphWithBands)->Name("graph/bands")->Unit(benchmark::kMillisecond)->UseRealTime();
