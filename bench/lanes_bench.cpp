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
#include "bench/lanes_setup.h"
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

using LanesSetup::Graph;
using LanesSetup::Stored;

const LanesSetup::Setup kSetup;
constexpr size_t kSamples = 10000;
static_assert(kSamples == LanesSetup::Setup().samples);

struct Evaluation
{
    Stored doc;
    std::unique_ptr<VexaBench::StoredFile> file;
    Evaluation()
    {
        SV::TestSupport::EnsureApplication();
        if (!XPen::IsInitialised()) XPen::Init();
        LanesSetup::Fill(doc, kSetup);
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
// The evaluation and its file, as the label shows them.
std::string EvaluationLabel()
{
    Evaluation& e = TheEvaluation();
    return LanesSetup::Describe(e.doc) + ", " +
           VexaBench::Setup().Bytes("file", e.file->bytes).Str();
}

void WriteBaseline(benchmark::State& state)
{
    const VexaBench::StoredFile& f = *TheEvaluation().file;
    const std::vector<std::uint8_t> data = VexaBench::NoiseBytes(f.bytes);
    for (auto _ : state)
        VexaBench::WriteRaw(f.raw, data);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
    VexaBench::Setup().Bytes("raw", f.bytes).Add("blocks", "64 KB").Report(state);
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
    state.SetLabel(EvaluationLabel());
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
    VexaBench::Setup().Bytes("raw", f.bytes).Add("blocks", "64 KB").Report(state);
}

// The file read and the lanes set up, as an open of the 1D module does.
void Read(benchmark::State& state)
{
    Evaluation& e = TheEvaluation();
    std::string read;
    for (auto _ : state) {
        Stored back;
        if (LanesSetup::Read(e.file->path, back) != XERR_NONE) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(back.graph.GetLanes().GetCount());
        if (read.empty()) read = LanesSetup::Describe(back);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.file->bytes));
    state.SetLabel("read back: " + read + ", " +
                   VexaBench::Setup().Bytes("file", e.file->bytes).Str());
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
    VexaBench::Setup()
        .Add("curves", g.GetCoordCount())
        .Add("samples a curve", kSamples)
        .Add("as", "polylines")
        .Add("device", 1600, 1000)
        .Report(state);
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
    const std::shared_ptr<ImgProfile> first =
        g.GetCoordCount() > 0 ? g.GetProfileByCoordIndex(0) : nullptr;
    VexaBench::Setup()
        .Add("curves", g.GetCoordCount())
        .Add("samples a curve", first ? first->GetRawData().GetCount() : 0)
        .Add("bands a curve", bands && first ? first->GetPeakCount() : 0)
        .Add("bands", bands ? "filled" : "not shown")
        .Add("device", 1600, 1000)
        .Report(state);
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
        LanesSetup::Setup small;
        small.lanes = 20;
        small.channels = 1;
        small.bands = 10;
        LanesSetup::Fill(*s, small);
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
