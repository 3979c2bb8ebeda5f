// The array result table at 60,000 spots, each against a baseline in the
// same run: UpdateChanges(0x40) (rows rebuilt from the grid, sorted by
// "Label" and by "Integral") against one plain visit of the grid, and the
// undo snapshot of the grid (SaveSnapshot plus RestoreSnapshot) with
// two channels of values per spot against a memcpy of those values.
#include "bench/bench_util.h"

#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/grid_doc_data.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// 10 x 10 blocks of 20 x 30 spots: 60,000 spots over 3,000 x 2,000 pixels.
constexpr int32_t kWidth = 3000;
constexpr int32_t kHeight = 2000;

struct Table
{
    XData data;
    ArrayResultsDocData table{nullptr, 70, &data};
    std::unique_ptr<GridData> grid;

    Table()
    {
        grid = gridtest::OneLevel<GridData>(
            gridtest::Fields(10, 10), [](short, short) { return gridtest::Spotting(20, 30, 3); },
            gridtest::LRect(0, 0, kWidth - 1, kHeight - 1));
        table.GetArrayData() = *grid;
        table.GetArrayData().InitGrid(15);
        int n = 0;
        for (GridDot* dot : gridtest::Dots(table.GetArrayData())) {
            dot->ResizeValues(2);
            for (short c = 0; c < 2; ++c) {
                GridDotValues& v = dot->GetValues(c);
                v.SetArea(29);
                v.SetDiameter(7);
                v.SetIntegral(1000.0 + (n * 7919) % 60000);
            }
            ++n;
        }
        table.InitTable(nullptr, 1);
        table.ChangeEditLevel(3);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
    }
};

class CountVisitor : public GridVisitor
{
public:
    int32_t VisitDot(GridDot& dot) override
    {
        benchmark::DoNotOptimize(&dot);
        return 1;
    }
};

void UpdateBaseline(benchmark::State& state)
{
    Table t;
    for (auto _ : state) {
        CountVisitor visitor;
        benchmark::DoNotOptimize(t.table.GetArrayData().Accept(visitor));
    }
}

void UpdateSorted(benchmark::State& state, unsigned short column)
{
    Table t;
    t.table.SortBy(column, 0, 1);
    for (auto _ : state) {
        t.table.UpdateChanges(GridDocData::CHG_OVERLAY);
        benchmark::DoNotOptimize(t.table.GetRowCount());
    }
}

void UpdateByLabel(benchmark::State& state)
{
    UpdateSorted(state, 2);
}

void UpdateByIntegral(benchmark::State& state)
{
    UpdateSorted(state, 4);
}

// The snapshot helpers of the modify commands.
class SnapshotCommand : public ArrayModifyCommand
{
public:
    using ArrayModifyCommand::ArrayModifyCommand;
    XCommand* clone() const override { return new SnapshotCommand(*this); }
    bool DoAction() override { return true; }
    void Save() { SaveSnapshot(); }
    void Restore() { RestoreSnapshot(); }
};

void SnapshotBaseline(benchmark::State& state)
{
    Table t;
    const size_t bytes = 60000 * 2 * sizeof(GridDotValues);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}

void SnapshotSaveRestore(benchmark::State& state)
{
    Table t;
    SnapshotCommand command(t.data, &t.table, true);
    for (auto _ : state) {
        command.Save();
        command.Restore();
        benchmark::DoNotOptimize(command.GetSnapshot().get());
    }
}

} // namespace

BENCHMARK(UpdateBaseline)
    ->Name("array_update/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(UpdateByLabel)
    ->Name("array_update/rows_sorted_by_label")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(UpdateByIntegral)
    ->Name("array_update/rows_sorted_by_integral")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SnapshotBaseline)
    ->Name("array_snapshot/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SnapshotSaveRestore)
    ->Name("array_snapshot/save_restore")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
