// The replicate plot over 30,000 spots: its statistics formed from the
// schematic display's values and one repaint of the repetition view (the
// current spot inside the probe, so that its marks are drawn too), with one
// probe of 1,000 or 5,000 spots among duplicate pairs, against the same
// work on the same grid made only of duplicate pairs. A ratio that stays
// near 1 as the big probe grows shows that a probe's value is not formed
// again for every one of its spots.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "gui/x_pen.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/replicate_doc.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr short kRows = 150;
constexpr short kCols = 200;

// 150 x 200 spots; the first `big` of them one probe (none: 0), the others
// numbered in pairs; integrals from a fixed sequence.
std::unique_ptr<GridData> MakeGrid(int32_t big)
{
    auto grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 1),
        [big](short, short) {
            auto info = gridtest::Spotting(kRows, kCols, 2);
            info->InitRepeatPattern(true);
            int32_t next = 2;
            for (int32_t i = 0; i < int32_t(kRows) * kCols; ++i) {
                const int32_t number = i < big ? 1 : next + (i - big) / 2;
                info->SetRepeatPatternEntry(short(i / kCols), short(i % kCols),
                                            PatternEntry(0, number, -1), true);
            }
            return info;
        },
        gridtest::LRect(0, 0, 20 * kCols - 1, 20 * kRows - 1));
    grid->InitGrid(15);
    uint32_t x = 2463534242u;
    for (GridDot* dot : gridtest::Dots(*grid)) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        GridDotValues& v = dot->GetValues(0);
        v.SetArea(10);
        v.SetIntegral(1000 + x % 50000);
        v.SetBackground(0);
    }
    grid->SetFirstSelectedDot(gridtest::Dots(*grid)[2]);
    return grid;
}

class GridPart : public XDocData
{
public:
    GridPart(XData* data, std::unique_ptr<GridData> g)
        : XDocData(nullptr, 70, data), grid(std::move(g))
    {
    }
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return grid.get(); }
    bool HasData() const override { return true; }
    std::unique_ptr<GridData> grid;
};

class PaintWindow : public SV::WorkWindow
{
public:
    PaintWindow() : SV::WorkWindow(nullptr)
    {
        SetOutputSizePixel(SV::T_SIZE<short>(1000, 800));
        Show();
        SV::TestSupport::ProcessEvents();
    }
    void Paint(const SV::T_RECTANGLE<short>&) override
    {
        if (paint) paint();
    }
    void Repaint()
    {
        Invalidate();
        Update();
    }
    std::function<void()> paint;
};

struct Evaluation
{
    explicit Evaluation(int32_t big)
    {
        // The graph's axes draw with the shared pens.
        if (!XPen::IsInitialised()) XPen::Init();
        grid = new GridPart(&data, MakeGrid(big));
        data.AddDocData(grid);
        elemental = new ArrayElementalDocData(nullptr, 72, &data);
        data.AddDocData(elemental);
        ElementalParameter p = elemental->GetElementalData().GetElementalParameter();
        p.SetElemental(0);
        elemental->GetElementalData().SetElementalParameter(p);
        elemental->UpdateData(0x0110);
        replicates = new DuplicateCorrelationDocData(nullptr, &data);
        data.AddDocData(replicates);
        replicates->SetArray(*grid->grid);
        window.paint = [this]() {
            replicates->DrawGraph(&window, SV::T_RECTANGLE<short>(0, 0, 999, 799));
        };
    }
    // The statistics and one repaint.
    void Run()
    {
        replicates->SetElementalData(&elemental->GetElementalData());
        window.Repaint();
    }
    XData data{nullptr, 1, true};
    GridPart* grid = nullptr;
    ArrayElementalDocData* elemental = nullptr;
    DuplicateCorrelationDocData* replicates = nullptr;
    PaintWindow window;
    std::string Label(int32_t big) const
    {
        return VexaBench::SetUp()
            .Grid(*grid->grid)
            .Count(big, "spots in one probe")
            .Count(int64_t(replicates->GetDeviationStatistic().Count()), "points")
            .Text();
    }
};

void Baseline(benchmark::State& state)
{
    SV::TestSupport::EnsureApplication();
    Evaluation e(0);
    for (auto _ : state)
        e.Run();
    state.SetLabel(e.Label(0));
}

void BigProbe(benchmark::State& state)
{
    SV::TestSupport::EnsureApplication();
    Evaluation e(int32_t(state.range(0)));
    for (auto _ : state)
        e.Run();
    state.SetLabel(e.Label(int32_t(state.range(0))));
}

} // namespace

// The baseline has the argument of the kernel it is set beside.
BENCHMARK(Baseline)
    ->Name("replicates/baseline")
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BigProbe)
    ->Name("replicates/big_probe")
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
