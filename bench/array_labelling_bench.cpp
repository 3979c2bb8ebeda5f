// The array labelling at 60,000 spots against one plain visit of the same
// grid in the same run: ChangeLabelingCommand switching between hierarchic
// labels and global sequential labels (every matrix relabelled, the result
// rows rebuilt and sorted by "Label" again), one switch per iteration.
#include "bench/bench_grid.h"
#include "bench/bench_util.h"

#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "modules/array-measurement/array_labelling.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"

#include <memory>

namespace {

// 10 x 10 blocks of 20 x 30 spots.
struct Table
{
    XData data;
    ArrayResultsDocData table{nullptr, XID_ARRAY_RESULTS, &data};
    std::unique_ptr<GridData> grid;

    Table()
    {
        grid = VexaBench::ResultTableGrid();
        table.GetArrayData() = *grid;
        table.GetArrayData().InitGrid(15);
        table.InitTable(nullptr, 1);
        table.ChangeEditLevel(3);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        // The rows sorted by "Label", as the table shows them.
        (void)table.SortBy(2, 0, 1);
    }
};

void Baseline(benchmark::State& state)
{
    Table t;
    VexaBench::VisitEveryDot(state, t.table.GetArrayData());
    state.SetLabel(VexaBench::SetUp().Grid(t.table.GetArrayData()).Text());
}

void Relabel(benchmark::State& state)
{
    Table t;
    ChangeLabelingCommand command(t.data, t.table, nullptr);
    command.TakeFromGrid();
    command.SetNew(NumerationInfo(0x0113), true);
    const SV::String first = t.table.GetRowDot(0)->GetLabel();
    if (!command.ApplyNew() || t.table.GetRowCount() != 60000 ||
        t.table.GetRowDot(0)->GetLabel() == first) {
        state.SkipWithError("the labelling did not change");
        return;
    }
    bool global = true;
    for (auto _ : state) {
        global ? command.Undo() : command.Redo();
        global = !global;
    }
    state.SetLabel(VexaBench::SetUp()
                       .Grid(t.table.GetArrayData())
                       .Count(t.table.GetRowCount(), "rows sorted by Label")
                       .Add("hierarchic and global sequential labels in turn")
                       .Text());
}

} // namespace

BENCHMARK(Baseline)->Name("array_labelling/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Relabel)
    ->Name("array_labelling/change_labeling_command")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
