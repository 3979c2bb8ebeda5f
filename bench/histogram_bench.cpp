// The elemental histogram of a 60,000 spot array: the histogram built
// (InitHistogram: the array copied, every spot's value counted) and a
// range selected (SelectRange: every spot selected or not), against one
// visit of the spots that asks the same value getter once per spot.
#include "bench/bench_grid.h"
#include "bench/bench_util.h"

#include "array/display/elemental_data.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/tests/grid_test_util.h"
#include "base/geometry/statistic_info.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "modules/array-analysis/elemental_histogram.h"

#include <memory>

namespace {

// A xorshift generator whose whole state is x, which the caller keeps between calls. From a fixed
// start it gives the same sequence in every run. The state must not start at zero, as zero shifts
// and combines to zero for ever.
uint32_t NextValue(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// 200 x 300 spots with integrals; every 9th of bad quality.
std::unique_ptr<GridData> HistogramGrid()
{
    // The edges of the rectangle are inclusive: 300 columns of 20 end at 5,999 and 200 rows of 20
    // at 3,999.
    auto grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 1), [](short, short) { return gridtest::Spotting(200, 300); },
        gridtest::LRect(0, 0, 300 * 20 - 1, 200 * 20 - 1));
    grid->SetChannels(1);
    uint32_t x = 2463534242u;
    int i = 0;
    for (GridDot* dot : gridtest::Dots(*grid)) {
        // The value list is sized before channel 0 is taken by reference from it.
        dot->ResizeValues(1);
        GridDotValues& v = dot->GetValues(0);
        v.SetArea(30);
        // Gives integrals from 1,000 to 50,999.
        v.SetIntegral(1000 + NextValue(x) % 50000);
        v.SetBackground(0);
        // i is raised before the test, so the 9th, 18th and so on are marked, 6,666 of the 60,000
        // spots.
        if (++i % 9 == 0) v.SetQuality(1);
    }
    return grid;
}

class ValueVisit : public ConstGridVisitor
{
public:
    explicit ValueVisit(std::shared_ptr<GetElementalValue> value) : m_value(std::move(value)) {}
    int32_t VisitDot(const GridDot& dot) override
    {
        // A result of 0 from GetValue means that v was filled; spots without a value add nothing
        // to the sum.
        double v = 0;
        if (m_value->GetValue(v, &dot, dot.GetCompareDot()) == 0) sum += v;
        return 1;
    }
    double sum = 0;

private:
    std::shared_ptr<GetElementalValue> m_value;
};

struct HistogramFixture
{
    HistogramFixture() : data(nullptr, 1, true)
    {
        part = new VexaBench::ArrayPart(&data, HistogramGrid());
        data.AddDocData(part, false);
        // The integral of channel 0, as a filter shows it.
        ElementalParameter p = elemental.GetElementalParameter();
        // The parameter is a copy: it is changed, written back and followed by the filter before
        // InitElemental runs and the value getter is built.
        p.SetElemental(0);
        p.SetOperation(0);
        elemental.SetElementalParameter(p);
        elemental.SetExcludeDots(GridDotFilter(0x3300, 0xFF));
        elemental.InitElemental(DataUnit(), true);
        SimpleStatisticInfo statistic;
        const std::shared_ptr<GetElementalValue> value = elemental.BuildGetElementalValue(0);
        // The statistic takes in just the spots that yield a value, so its minimum and maximum,
        // from which the selected range is derived later, come from real values.
        for (GridDot* dot : gridtest::Dots(part->Grid())) {
            double v = 0;
            if (value->GetValue(v, dot, nullptr) == 0) statistic.AddDataValue(v);
        }
        elemental.SetDataStatisticInfo(statistic, true);
        elemental.InitColors();
        histogram = std::make_unique<FilterHistogramDocData>(nullptr, &data);
    }
    // The histogram was given a pointer to data, so it goes before data does.
    ~HistogramFixture() { histogram.reset(); }

    XData data;
    VexaBench::ArrayPart* part;
    ElementalData elemental;
    std::unique_ptr<FilterHistogramDocData> histogram;
};

void HistogramBaseline(benchmark::State& state)
{
    HistogramFixture f;
    ValueVisit visit(f.elemental.BuildGetElementalValue(0));
    for (auto _ : state) {
        // The visitor is reused, so its sum starts again at zero for each pass.
        visit.sum = 0;
        f.part->Grid().Accept(visit);
        benchmark::DoNotOptimize(visit.sum);
    }
    state.SetLabel(VexaBench::SetUp().Grid(f.part->Grid()).Text());
}

void HistogramInitAndSelect(benchmark::State& state)
{
    HistogramFixture f;
    const ElementalStatisticData& s = f.elemental.GetElementalStatistic();
    // Selects a band from 30% to 60% of the way between the extremes: with 1,000 and 50,999 it
    // runs from 15,999.7 to 30,999.4.
    const double low = s.GetMin() + 0.3 * (s.GetMax() - s.GetMin());
    const double high = s.GetMin() + 0.6 * (s.GetMax() - s.GetMin());
    for (auto _ : state) {
        // The histogram is rebuilt in every pass before the range is selected, so the time covers
        // both steps.
        f.histogram->InitHistogram(&f.elemental);
        f.histogram->SelectRange(low, high);
        benchmark::DoNotOptimize(f.histogram->GetHistogramInfo().GetMax());
    }
    state.SetLabel(VexaBench::SetUp()
                       .Grid(f.part->Grid())
                       .Count(int64_t(f.histogram->GetHistogramInfo().GetClassCount()), "classes")
                       .Text());
}

} // namespace

// The argument just shows up in the reported name. Neither kernel reads it, and changing it does
// not change the grid, whose size is fixed in HistogramGrid.
BENCHMARK(HistogramBaseline)
    ->Name("elemental_histogram/baseline")
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HistogramInitAndSelect)
    ->Name("elemental_histogram/init_and_select")
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
