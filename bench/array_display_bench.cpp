// The array display's kernels against plain references in the same run:
// the statistics of an elemental display (its statistic getter over every
// spot into the running statistics, then the default thresholds) and the
// colours of every spot, over 10,000 to 40,000 spots, against one pass
// reading the spots' values; and the cells of every shown column of the
// array result table over 30,000 rows against one plain loop over the same
// values.
#include "bench/bench_util.h"

#include "array/display/elemental_data.h"
#include "array/display/grid_report_interface.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "base/geometry/statistic_info.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"

#include <memory>
#include <vector>

namespace {

// n spots of two channels, integrated with background and normalised, in
// features of four replicates.
struct Spots
{
    std::vector<std::unique_ptr<GridDot>> dots;
    std::vector<std::shared_ptr<ArrayFeature>> features;
};

Spots MakeSpots(int64_t n)
{
    Spots s;
    uint32_t x = 12345u;
    for (int64_t i = 0; i < n; ++i) {
        if (i % 4 == 0) s.features.push_back(std::make_shared<ArrayFeature>(0x400, int32_t(i)));
        auto dot = std::make_unique<GridDot>();
        dot->ResizeValues(2);
        for (short c = 0; c < 2; ++c) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            GridDotValues& v = dot->GetValues(c);
            v.SetArea(80);
            v.SetIntegral(double(x % 100000));
            v.SetBackground(double(x % 97));
            v.SetMedian(double(x % 1000));
            v.SetNormalized(0.01 + double(x % 10000) / 1000);
            v.SetDeviation(3);
        }
        dot->SetFeature(s.features.back());
        s.features.back()->AddRepeatDot(dot.get());
        s.dots.push_back(std::move(dot));
    }
    return s;
}

ElementalData RatioDisplay()
{
    ElementalData d;
    ElementalParameter p = d.GetElementalParameter();
    p.SetElemental(4);
    p.SetNumColors(7);
    d.SetElementalParameter(p);
    ElementalRatioParameter r = d.GetRatioParameter();
    r.SetClientIndex(1);
    d.SetRatioParameter(r);
    d.InitColors();
    d.InitElemental(DataUnit(), true);
    return d;
}

void ValuesBaseline(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (const auto& d : s.dots)
            sum += d->GetValues(1).GetNormalized() / d->GetValues(0).GetNormalized();
        benchmark::DoNotOptimize(sum);
    }
}

void Statistics(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    ElementalData d = RatioDisplay();
    for (auto _ : state) {
        const auto getter = d.BuildGetStatisticValue(0);
        SimpleStatisticInfo info;
        for (const auto& dot : s.dots) {
            double v = 0;
            if (getter->GetValue(v, dot.get(), dot.get()) != 2) info.AddDataValue(v);
        }
        d.SetDataStatisticInfo(info, true);
        benchmark::DoNotOptimize(d.GetThreshold(0));
    }
}

void Colours(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    ElementalData d = RatioDisplay();
    SimpleStatisticInfo info;
    info.AddDataValue(0.5);
    info.AddDataValue(2);
    d.SetDataStatisticInfo(info, true);
    for (auto _ : state) {
        const auto color = d.BuildGetElementalColor(0);
        uint32_t sum = 0;
        for (const auto& dot : s.dots)
            sum += color->GetDotColor(dot.get(), dot.get());
        benchmark::DoNotOptimize(sum);
    }
}

void CellsBaseline(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (const auto& d : s.dots) {
            const GridDotValues& v = d->GetValues(0);
            sum += v.GetIntegral() + v.GetBackground() + v.GetIntegralMinusBkg() + v.GetMean() +
                   v.GetMeanMinusBkg() + v.GetMedian() + v.GetMedianMinusBkg() + v.GetNormalized() +
                   v.GetReference() + double(v.GetArea()) + v.GetDeviation() +
                   double(v.GetQuality());
        }
        benchmark::DoNotOptimize(sum);
    }
}

void TableCells(benchmark::State& state)
{
    const Spots s = MakeSpots(state.range(0));
    ReportColumns columns;
    short counter = 0;
    GridDotReportInterface::InitArrayColumns(columns, counter);
    std::vector<const XColumn*> shown;
    for (const auto& c : columns)
        if (c->IsVisible() && c->Id() != 1) shown.push_back(c.get());
    for (auto _ : state) {
        int64_t cells = 0;
        for (const auto& d : s.dots)
            for (const XColumn* c : shown) {
                CellValue cell = c->InitialCellValue();
                if (!GridDotReportInterface::GetProbeCellValue(
                        *c, *d, &GridDotValues::GetIntegralMinusBkg, cell))
                    GridReportInterface::GetDotCellValue(*c, *d, cell);
                cells += cell.HasValue();
            }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["columns"] = double(shown.size());
}

void Spotted(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void Rows(benchmark::internal::Benchmark* b)
{
    b->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(ValuesBaseline)->Name("elemental/baseline")->Apply(Spotted);
BENCHMARK(Statistics)->Name("elemental/statistics")->Apply(Spotted);
BENCHMARK(Colours)->Name("elemental/colours")->Apply(Spotted);
BENCHMARK(CellsBaseline)->Name("cells/baseline")->Apply(Rows);
BENCHMARK(TableCells)->Name("cells/array")->Apply(Rows);
