// The background and normalisation panels of the array definition control
// refreshed over 60,000 spots, each against one plain visit of the same
// grid in the same run: the background panel showing its spot tools (its
// counting visitor), the normalisation panel showing its reference tools
// and showing its data range (the guide and empty check boxes).
#include "bench/bench_grid.h"
#include "bench/bench_util.h"

#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/normalisation_parameter.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/bkg_definition_panel.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/norm_definition_panel.h"
#include "platform/sv/test_support.h"

#include <memory>
#include <string>

namespace {

class Host : public XControl
{
public:
    Host() : XControl(DynamicLibrary(), "dezev510bench", "Definition Panel Host", 0) {}
    void CreateControl() override {}
};

// 10 x 10 blocks of 20 x 30 spots; every third spot selected, every fifth
// a background spot, every seventh a reference spot.
struct Table
{
    XData data;
    ArrayResultsDocData* table = nullptr;
    Host host;

    Table()
    {
        SV::TestSupport::EnsureApplication();
        table = new ArrayResultsDocData(nullptr, XID_ARRAY_RESULTS, &data);
        data.AddDocData(table);
        VexaBench::MarkedFilterGrid(table->GetArrayData());
    }
    // The grid and its marks.
    std::string Label() const { return VexaBench::SetUp().Marks(table->GetArrayData()).Text(); }
    void UseNormalisation(short method)
    {
        NormalisationParameter p = table->GetArrayData().GetNormalisationParameter();
        p.SetMethod(method);
        table->GetArrayData().SetNormalisationParameter(p);
    }
};

void Baseline(benchmark::State& state)
{
    Table t;
    VexaBench::VisitEveryDot(state, t.table->GetArrayData());
    state.SetLabel(t.Label());
}

void BackgroundPanel(benchmark::State& state)
{
    Table t;
    BackgroundParameter p = t.table->GetArrayData().GetBackgroundParameter();
    p.SetMode(BackgroundParameter::BKGMODE_GLOBAL_DOTS);
    t.table->GetArrayData().SetBackgroundParameter(p);
    PanelDefBackground panel(t.host);
    panel.ActivateData(&t.data);
    if (&panel.GetDotParam() != panel.GetShownParam()) {
        state.SkipWithError("the spot tools are not shown");
        return;
    }
    for (auto _ : state)
        panel.UpdatePanel();
    state.SetLabel(t.Label());
}

void NormalisationPanel(benchmark::State& state, short method)
{
    Table t;
    t.UseNormalisation(method);
    PanelNormalisation panel(t.host);
    panel.InitVariant(ARR_PANEL_FILTER);
    panel.ActivateData(&t.data);
    if (!panel.GetShownParam()) {
        state.SkipWithError("no parameters shown");
        return;
    }
    for (auto _ : state)
        panel.UpdatePanel();
    state.SetLabel(t.Label());
}

void ReferenceDots(benchmark::State& state)
{
    NormalisationPanel(state, NormalisationParameter::METHOD_REFERENCE_DOTS);
}

void DataRange(benchmark::State& state)
{
    NormalisationPanel(state, NormalisationParameter::METHOD_DATA_RANGE);
}

} // namespace

BENCHMARK(Baseline)
    ->Name("array_definition_panels/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BackgroundPanel)
    ->Name("array_definition_panels/background_dots")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReferenceDots)
    ->Name("array_definition_panels/normalisation_reference_dots")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DataRange)
    ->Name("array_definition_panels/normalisation_data_range")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
