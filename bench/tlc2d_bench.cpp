// The 2D TLC part giving 5,000 regions their Rf pairs through a turned
// plate's start/front rectangle against the 5,000 positions transformed
// alone by the same inverse transform; and a selection click over the
// 5,000 regions (one region selected, the others not, the Rf pairs
// recalculated as the control does on the region table's change message,
// regions and plate repainted into a 1,600 x 1,000 window) against the
// recalculation alone (goal: under 50 ms).
#include "bench/bench_util.h"

#include "data2d/list/region_list.h"
#include "data2d/region/polygon_overlay.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kRegions = 5000;

// Stands in for a region found on a plate image: a polygon of four corners together with the
// measured position from which the Rf pair is calculated.
class MeasuredRegion : public PolygonOverlay
{
public:
    // A 9 x 9 square about the position, measured there.
    MeasuredRegion(double x, double y)
    {
        const int32_t cx = int32_t(x), cy = int32_t(y);
        (void)SetPoints({{cx - 4, cy - 4}, {cx + 4, cy - 4}, {cx + 4, cy + 4}, {cx - 4, cy + 4}});
        SetMeasured(1, 0, 1, 1, 0, DPair(x, y));
    }
};

struct Plate
{
    RegionList regions;
    std::vector<DPoint> positions;
    D2TlcDocData tlc{nullptr, D2TlcDocData::XID, nullptr};

    Plate()
    {
        // The plate is a 4000 by 3000 rectangle turned by 0.3 radians and offset by 500, 200, so
        // its inverse transform needs all coefficients rather than a plain scale.
        const double c = std::cos(0.3), s = std::sin(0.3);
        const auto& plate = tlc.GetPlateParam();
        plate->Transform(LinXForm(4000 * c, -3000 * s, 500, 4000 * s, 3000 * c, 200));
        // The accept event hands the transformed plate to the document and has to come before the
        // first Recalculate.
        OverlayEvent accept(plate, OVREVT_ACCEPT, 0);
        (void)tlc.OverlayPlateEventHandler(&accept);
        const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(size_t(kRegions) * 2, 11);
        for (int i = 0; i < kRegions; ++i) {
            // Region i takes bytes 2i and 2i+1. A byte of 0 to 255 gives x from 500 to 4325 and y
            // from 200 to 3260, always whole numbers, so the int32_t casts in MeasuredRegion lose
            // nothing.
            const DPoint p(500 + noise[size_t(i) * 2] * 15.0,
                           200 + noise[size_t(i) * 2 + 1] * 12.0);
            positions.push_back(p);
            regions.push_back(std::make_shared<MeasuredRegion>(p.X(), p.Y()));
        }
        // A region left without its Rf pair would make the timings cover less work than they
        // report, so the run stops here.
        if (tlc.Recalculate(regions) != kRegions) std::abort();
    }
};

Plate& ThePlate()
{
    // Built on the first call and shared by the benchmarks below. Each fetches it before its
    // timing loop, so the setup is not measured.
    static Plate p;
    return p;
}

void TransformOnly(benchmark::State& state)
{
    Plate& p = ThePlate();
    const LinXForm& inverse = p.tlc.GetPlateOverlay()->SF()->GetInverseTransformator();
    std::vector<DPoint> out(p.positions.size());
    for (auto _ : state) {
        for (size_t i = 0; i < p.positions.size(); ++i)
            out[i] = inverse.TranslateDouble(p.positions[i]);
        // The results are not used otherwise; these two calls keep the compiler from removing the
        // transform loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup().Add("positions transformed", p.positions.size()).Report(state);
}

void Recalculate(benchmark::State& state)
{
    Plate& p = ThePlate();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.tlc.Recalculate(p.regions));
    VexaBench::Setup().Add("regions", p.regions.size()).Add("work", "their Rf pairs").Report(state);
}

void SelectionClick(benchmark::State& state)
{
    Plate& p = ThePlate();
    SV::TestSupport::EnsureApplication();
    // The benchmark library may call this function several times while it settles the iteration
    // count, so the pens are set up only if that has not happened yet.
    if (!XPen::IsInitialised()) XPen::Init();
    SV::VirtualDevice device;
    device.SetOutputSizePixel(SV::T_SIZE<short>(1600, 1000));
    XOutput output(SV::T_RECTANGLE<int32_t>(0, 0, 4999, 3999),
                   SV::T_RECTANGLE<short>(0, 0, 1599, 999), 0);
    output.SetOutputDevice(&device);
    size_t clicked = 0;
    // Each pass selects the next region, wrapping from 4999 to 0, so the cost is not that of one
    // favoured region.
    for (auto _ : state) {
        (void)p.regions.UnselectAll();
        p.regions[clicked]->SetSelected(true);
        clicked = (clicked + 1) % p.regions.size();
        benchmark::DoNotOptimize(p.tlc.Recalculate(p.regions));
        p.regions.PaintOverlays(output);
        p.tlc.DrawImageOverlays(output);
        benchmark::ClobberMemory();
    }
    VexaBench::Setup()
        .Add("regions", p.regions.size())
        .Add("window", 1600, 1000)
        .Add("work", "one selected, Rf pairs, regions and plate repainted")
        .Report(state);
}

} // namespace

// Recalculate is registered twice, here in milliseconds as the baseline of the click and below in
// microseconds as the measured side of the transform comparison.
BENCHMARK(Recalculate)->Name("tlc2dclick/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SelectionClick)
    ->Name("tlc2dclick/selection_click")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(TransformOnly)->Name("tlc2d/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Recalculate)->Name("tlc2d/recalculate")->Unit(benchmark::kMicrosecond)->UseRealTime();
