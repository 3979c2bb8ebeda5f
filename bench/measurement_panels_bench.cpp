// The filter panels of the array measurement control refreshed over 60,000
// spots as the control refreshes them (UpdateAll of its panel list, on every
// change message of the array data), against one plain visit of the same
// grid in the same run: the template panel (the spot count), the selection
// panel (the grid's levels) and the alignment and rating panels that the
// module registers for the filter study.
#include "bench/bench_grid.h"
#include "bench/bench_util.h"

#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "framework/panels/ctl_panel_list.h"
#include "modules/array-measurement/array_measurement_control.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/template_panels.h"
#include "platform/sv/test_support.h"

#include <memory>
#include <string>

namespace {

// 10 x 10 blocks of 20 x 30 spots; every third spot selected, every fifth
// a background spot, every seventh a reference spot.
struct Table
{
    XData data;
    ArrayResultsDocData* table = nullptr;
    ArrayMeasurementControl host{DynamicLibrary(), "dezev510bench",
                                 ArrayMeasurementControl::NAME_FILTER};
    CtlPanelList panels{true};

    Table()
    {
        SV::TestSupport::EnsureApplication();
        table = new ArrayResultsDocData(nullptr, XID_ARRAY_RESULTS, &data);
        data.AddDocData(table);
        VexaBench::MarkedFilterGrid(table->GetArrayData());
    }
    // The grid and its marks.
    std::string Label() const { return VexaBench::SetUp().Marks(table->GetArrayData()).Text(); }
    ~Table() { panels.RemoveAll(); }

    // The column of the filter study, each panel shown; the number built.
    int BuildFilterColumn()
    {
        panels.AddPanel(new PanelMeaTemplate(host));
        panels.AddPanel(new PanelGridSelection(host));
        for (ArrMeaPanel place : {ArrMeaPanel::FILTER_ALIGNMENT, ArrMeaPanel::FILTER_RATING})
            if (ArrMeaPanelMaker make = GetArrMeaPanelMaker(place)) panels.AddPanel(make(host));
        InitPanelVariant(panels, ARR_PANEL_FILTER);
        panels.ActivateAll(&data);
        for (int i = 0; i < panels.GetCount(); ++i)
            panels.ShowPanel(i);
        return panels.GetCount();
    }
};

void Baseline(benchmark::State& state)
{
    Table t;
    VexaBench::VisitEveryDot(state, t.table->GetArrayData());
    state.SetLabel(t.Label());
}

void FilterPanels(benchmark::State& state)
{
    Table t;
    const int built = t.BuildFilterColumn();
    for (int i = 0; i < built; ++i)
        if (!t.panels.GetPanel(i)->IsVisible()) {
            state.SkipWithError("a panel is not shown: UpdateAll would pass it over");
            return;
        }
    for (auto _ : state)
        t.panels.UpdateAll();
    state.SetLabel(t.Label() + ", " + std::to_string(built) + " panels");
}

} // namespace

BENCHMARK(Baseline)
    ->Name("array_measurement_panels/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FilterPanels)
    ->Name("array_measurement_panels/filter_update_all")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
