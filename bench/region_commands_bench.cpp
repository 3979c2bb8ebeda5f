// The region table's recalibration of 10,000 regions with 20 standards
// (groups, standards, measures, the fit and the values back) against the
// calibration library's conversion of the same 10,000 measures alone, and
// a 100 x 100 matrix of copies grouped by lines (numbering, groups, the
// group update) against 10,000 regions entering the list alone.
#include "bench/bench_util.h"
#include "calcurves/calibration.h"
#include "data2d/list/region_list.h"
#include "data2d/names/name_table.h"
#include "data2d/names/work_name_table.h"
#include "data2d/region/local_bkg_region.h"
#include "framework/data/x_data.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "platform/sv/test_support.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A rectangle whose measures are given in the constructor rather than integrated, so the
// recalibration has input without any image. Integral and area are the values that differ between
// regions; the remaining measures are zero.
class Measured : public RectangleOverlay
{
public:
    Measured(int16_t number, uint16_t group, double integral, double area) : RectangleOverlay(false)
    {
        SetRegionNumber(number);
        SetGroupNumber(group);
        SetMeasured(integral, 0, 0, area, 0, DPair(0, 0));
    }
};

// A region table of its own: the list, the update, a region added as the
// table adds one.
class BenchTable : public RegionTableHost
{
public:
    RegionList& GetRegionList() override { return list; }
    // Bit 0x10 asks for the recalibration and takes precedence: Update(0x50) recalibrates and does
    // not enter the second branch, although 0x40 is set too. Either bit of 0x140 (0x100 or 0x40)
    // alone leads to the group update. Other bits do nothing here.
    void Update(uint32_t bits) override
    {
        if (bits & 0x10)
            RecalibrateRegionTable(*this, true, nullptr);
        else if (bits & 0x140)
            list.UpdateGroups(true);
    }
    D2CaliDocData* GetCalibration() const override { return calibration; }
    WorkNameTable& GetWorkNameTable() override { return names; }
    const LoadableUniqueDescriptor& GetMasterNameTableDescriptor() const override { return master; }
    void SetMasterNameTableDescriptor(const UniqueDescriptor& d) override
    {
        master = LoadableUniqueDescriptor(d);
    }
    std::shared_ptr<GrayScaleImageRawData> GetImageData() const override { return nullptr; }
    EventLink GetOverlayHandler() override { return EventLink(); }
    // Takes only overlays that are regions; null or another kind of overlay gives false before a
    // number is used up. The counter advances before the append, so a region the list refuses
    // still leaves a gap in the numbers.
    bool AddRegion(std::shared_ptr<XOverlayData> overlay) override
    {
        auto region = std::dynamic_pointer_cast<RegionOverlay>(overlay);
        if (!region) return false;
        region->SetRegionNumber(++next);
        region->Select(true);
        if (!list.AppendRegion(region)) return false;
        // Comes after the append, because this call gets only a bare pointer: the shared pointer
        // handed over above is what keeps the region alive. The group number must be set by then,
        // as it is read here.
        list.AddRegion(region.get(), int16_t(region->GetGroupNumber()));
        return true;
    }
    void SetNormalized(bool) override {}
    bool ShowsColumn(uint16_t) const override { return false; }
    // The four name getters share one string and the setters drop their argument, so a name set
    // through the host is not kept.
    const SV::String& GetIntensityName() const override { return name; }
    void SetIntensityName(const SV::String&) override {}
    const SV::String& GetDensityName() const override { return name; }
    void SetDensityName(const SV::String&) override {}
    const SV::String& GetConcentrationName() const override { return name; }
    void SetConcentrationName(const SV::String&) override {}
    const SV::String& GetQuantityName() const override { return name; }
    void SetQuantityName(const SV::String&) override {}

    RegionList list;
    // Not deleted by this class: FillCalibrated allocates it and hands it to the XData. Null until
    // then, so GetCalibration returns null for the table of the matrix benchmark.
    D2CaliDocData* calibration = nullptr;
    WorkNameTable names;
    LoadableUniqueDescriptor master;
    SV::String name{"Intensity"};
    // The last number given out. AddRegion increments it first, so numbering starts at 1; being 16
    // bits wide it ends at 32,767.
    int16_t next = 0;
};

// 10,000 regions in 10 groups, every 500th a standard.
void FillCalibrated(BenchTable& table, XData& data)
{
    for (int32_t i = 0; i < 10000; ++i) {
        // For i = 4321 this gives number 4322, group 1, integral 13,963 and area 12. The integral
        // rises strictly with i, so no two regions share a measure.
        auto r = std::make_shared<Measured>(int16_t(i + 1), uint16_t(i % 10), 1000.0 + 3 * i,
                                            10.0 + i % 7);
        // Hits i = 0, 500, ... 9500, which makes 20 standards with the values 1 to 20 for the
        // integrals 1000, 2500, ... 29,500: a straight line. These indices are multiples of 10 as
        // well, so the standards all lie in group 0.
        if (i % 500 == 0) r->SetStd(1.0 + i / 500);
        (void)table.list.AppendRegion(r);
        table.list.AddRegion(r.get(), int16_t(i % 10));
    }
    table.calibration = new D2CaliDocData(nullptr, 41, &data, 1);
    data.AddDocData(table.calibration);
    table.calibration->GetCalibration(0)->SetEquationParam(EquationParam(2, 0, 0));
    // The link is needed in both directions: the table finds the calibration through its pointer,
    // and the calibration is told here which table it belongs to.
    table.calibration->SetRegionTable(&table);
}

void RecalibrateBaseline(benchmark::State& state)
{
    SV::TestSupport::EnsureApplication();
    XData data;
    BenchTable table;
    FillCalibrated(table, data);
    // Run once outside the timing so that the curve is fitted from the standards before the loop
    // converts with it.
    RecalibrateRegionTable(table, true, nullptr);
    const Calibration& cal = *table.calibration->GetCalibration(0);
    std::vector<CaliValueInfo> values(10000);
    for (int32_t i = 0; i < 10000; ++i)
        values[size_t(i)].measured = table.list.GetRegionAt(size_t(i))->GetIntegralMinusBkg();
    // Only the conversion is timed; the measures were copied out of the regions beforehand, so no
    // access to the list is counted.
    for (auto _ : state) {
        (void)cal.Calibrate(values);
        benchmark::DoNotOptimize(values.data());
    }
    VexaBench::Setup().Add("measures converted", values.size()).Add("standards", 20).Report(state);
}

void RecalibrateRegions(benchmark::State& state)
{
    SV::TestSupport::EnsureApplication();
    XData data;
    BenchTable table;
    FillCalibrated(table, data);
    // The table is filled once and recalibrated in place, so from the second pass on the regions
    // already carry the results of the pass before.
    for (auto _ : state) {
        RecalibrateRegionTable(table, true, nullptr);
        benchmark::DoNotOptimize(table.list.GetRegionAt(0));
    }
    VexaBench::Setup()
        .Add("regions", table.list.GetRegionCount())
        .Add("groups", 10)
        .Add("standards", 20)
        .Add("work", "groups, standards, measures, fit, values back")
        .Report(state);
}

// Scales by 4 in both directions and shifts to (left, top). The bounds are derived from the
// transformation and must be recalculated after it is set.
std::shared_ptr<RectangleOverlay> Shape(int32_t left, int32_t top)
{
    auto r = std::make_shared<RectangleOverlay>(false);
    r->SetTransformator(LinXForm(4, 0, left, 0, 4, top));
    r->recalcBounds();
    return r;
}

void MatrixBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh list and fresh shapes are needed in each pass, since the timed part fills the
        // one and numbers the other. Building them is kept off the clock.
        state.PauseTiming();
        auto list = std::make_unique<RegionList>();
        std::vector<std::shared_ptr<RectangleOverlay>> shapes;
        // The same 10 pixel pitch as the grid of the matrix benchmark: i = 1234 goes to left 340,
        // top 120. With a side of 4 the shapes do not overlap.
        for (int32_t i = 0; i < 10000; ++i)
            shapes.push_back(Shape((i % 100) * 10, (i / 100) * 10));
        state.ResumeTiming();
        for (int32_t i = 0; i < 10000; ++i) {
            shapes[size_t(i)]->SetRegionNumber(int16_t(i + 1));
            (void)list->AppendRegion(shapes[size_t(i)]);
            list->AddRegion(shapes[size_t(i)].get(), 0);
        }
        benchmark::DoNotOptimize(list.get());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    VexaBench::Setup().Add("regions entering the list", 10000).Report(state);
}

void MatrixGrouped(benchmark::State& state)
{
    SV::TestSupport::EnsureApplication();
    OverlayMatrixParameter grid;
    grid.SetRows(100);
    grid.SetColumns(100);
    grid.SetXDistance(10);
    grid.SetYDistance(10);
    grid.SetNumbering(1);
    grid.SetGrouping(1);
    for (auto _ : state) {
        state.PauseTiming();
        XData data;
        auto table = std::make_unique<BenchTable>();
        // The template that the command copies. It enters through the table's own AddRegion, which
        // numbers it 1 and selects it, and this happens before the clock runs.
        auto t = Shape(0, 0);
        (void)table->AddRegion(t);
        state.ResumeTiming();
        // Building the command and carrying it out are timed together. A new table per pass keeps
        // the copies of one pass from piling up in the next.
        CreateRegionMatrixCommand make(data, table.get(), {t}, grid);
        (void)make.Do();
        // Called directly rather than through Update, so that the group update is certain to be
        // part of the measured work.
        table->list.UpdateGroups(true);
        benchmark::DoNotOptimize(table->list.GetRegionCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    VexaBench::Setup()
        .Add("matrix", 100, 100)
        .Add("copies", 10000)
        .Add("grouped by", "lines, numbered, groups updated")
        .Report(state);
}

} // namespace

// The part of the name before the slash pairs a kernel with its baseline. Real time makes the wall
// clock, not the CPU time, decide the figures and the number of iterations.
BENCHMARK(RecalibrateBaseline)
    ->Name("recalibrate10000/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RecalibrateRegions)
    ->Name("recalibrate10000/regions")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(MatrixBaseline)
    ->Name("matrix100x100/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(MatrixGrouped)
    ->Name("matrix100x100/grouped")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
