// The region table's bookkeeping, each against a plain reference in the
// same run: 10,000 regions added one by one to the table (numbered,
// selected, reported and labelled) and one Update that rebuilds the rows,
// sorts them and refreshes the labels, against 10,000 bare appends to the
// region list with their report records; the report's rows made anew and
// sorted by area (10,000 regions in 20 groups with their computed rows)
// against std::stable_sort of the same 10,000 keys; and RecalcAllRegions of
// 1,000 regions tiling a 64 MB image against one integration of the whole
// image, the one pass over the pixels the regions cover together.
#include "bench/bench_images.h"

#include "base/geometry/lin_x_form.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_report_interface.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Must stay within 32,767, because the baseline counts its region numbers in an int16_t.
constexpr int kRegions = 10000;

// Turns two corners into a transformation: the extents become the scale and the left top corner
// the offset. Corners (12, 0) and (17, 5) give scale 5 by 5 and offset (12, 0). The bounds follow
// from the transformation, so they are recalculated last.
void Place(LinXOverlayData& shape, int32_t l, int32_t t, int32_t r, int32_t b)
{
    shape.SetTransformator(LinXForm(double(r - l), 0, double(l), 0, double(b - t), double(t)));
    shape.recalcBounds();
}

// Lays the shapes out 100 to a row on a 12 pixel pitch. For i = 1234 the corners are (408, 144)
// and (414, 152) and the group is 14. The extents run from 4 to 10 across and 4 to 8 down, below
// the pitch, so neighbours do not overlap. They allow just 35 different sizes, so many shapes are
// equally large.
std::vector<std::shared_ptr<RectangleOverlay>> Shapes(int n)
{
    std::vector<std::shared_ptr<RectangleOverlay>> shapes;
    shapes.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<RectangleOverlay>(false);
        const int32_t x = (i % 100) * 12, y = (i / 100) * 12;
        Place(*r, x, y, x + 4 + i % 7, y + 4 + i % 5);
        r->SetGroupNumber(uint16_t(i % 20));
        shapes.push_back(r);
    }
    return shapes;
}

// Does by hand the least that adding needs: number, append, report record. The list is taken from
// a real table, so both kernels fill the same kind of list, but the table's own AddRegion and
// Update are left out.
void AddBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        // Table and shapes are made anew in each pass because the timed loop changes both; the
        // clock stands still meanwhile.
        state.PauseTiming();
        auto table = std::make_unique<RegionDocData>(nullptr, XID_REGION_TABLE, nullptr);
        auto shapes = Shapes(kRegions);
        state.ResumeTiming();
        RegionList& list = table->GetRegionList();
        int16_t number = 0;
        for (const auto& s : shapes) {
            s->SetRegionNumber(++number);
            (void)list.AppendRegion(s);
            list.AddRegion(s.get(), int16_t(s->GetGroupNumber()));
        }
        benchmark::DoNotOptimize(list.size());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    VexaBench::Setup().Add("regions appended", kRegions).Add("groups", 20).Report(state);
}

void AddTable(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<RegionDocData>(nullptr, XID_REGION_TABLE, nullptr);
        // Set while the list is still empty, before the first region brings in a group.
        table->GetRegionList().GetGroups().SetDefFlags(GRPFLAG_SUM);
        auto shapes = Shapes(kRegions);
        state.ResumeTiming();
        for (const auto& s : shapes)
            (void)table->AddRegion(s);
        // One call after the loop, inside the timing: the rows are rebuilt once for the 10,000
        // regions and not once per region.
        table->Update(0);
        benchmark::DoNotOptimize(table->GetRowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    VexaBench::Setup()
        .Add("regions added to the table", kRegions)
        .Add("groups", 20)
        .Add("then", "one Update")
        .Report(state);
}

// A table of 10,000 regions in 20 groups with sums, reported.
std::unique_ptr<RegionDocData> Reported()
{
    auto table = std::make_unique<RegionDocData>(nullptr, XID_REGION_TABLE, nullptr);
    table->GetRegionList().GetGroups().SetDefFlags(GRPFLAG_SUM);
    // The temporary vector lives until the loop ends; after that the regions depend on the
    // references the table has taken.
    for (const auto& s : Shapes(kRegions))
        (void)table->AddRegion(s);
    table->Update(0);
    return table;
}

void SortBaseline(benchmark::State& state)
{
    const auto table = Reported();
    std::vector<double> keys;
    // The row count includes computed rows as well as regions. Rows that yield no region record
    // are passed over, so the keys are the regions' areas alone.
    for (int32_t i = 0; i < table->GetRowCount(); ++i)
        if (const RegionData* r = RegionList::GetRecordAtRow(table->GetRowDataAtIndex(i)))
            keys.push_back(r->GetArea());
    for (auto _ : state) {
        // Sorting works on a copy, otherwise the second pass would get keys already in order. The
        // copy is part of the measured time.
        std::vector<double> k = keys;
        std::stable_sort(k.begin(), k.end(), std::greater<double>());
        benchmark::DoNotOptimize(k.data());
    }
    VexaBench::Setup().Add("keys", keys.size()).Add("sorted by", "area").Report(state);
}

void SortTable(benchmark::State& state)
{
    // The sort column is chosen once, before the timing; Resort in the loop then works by this
    // setting.
    const auto table = Reported();
    (void)table->SortBy(RCOL_AREA, 0, -1);
    for (auto _ : state) {
        (void)table->InitReport();
        table->Resort();
        benchmark::DoNotOptimize(table->GetRowCount());
    }
    VexaBench::Setup()
        .Add("regions", table->GetRegionList().GetRegionCount())
        .Add("rows", table->GetRowCount())
        .Add("sorted by", "area")
        .Report(state);
}

// 4,096 x 8,192 16-bit pixels: 64 MB.
constexpr int32_t kWidth = 4096, kHeight = 8192;

// The static is loaded on the first call and then shared by both recalculation benchmarks. They
// call this before their loops, so loading is never timed. The size is 4096 x 8192 x 2 =
// 67,108,864 bytes.
std::shared_ptr<GrayScaleImageRawData> Image64()
{
    static std::shared_ptr<GrayScaleImageRawData> data = VexaBench::LoadInMemory(
        VexaBench::TheImageFiles().Image("table64.raw", kWidth, kHeight, 16));
    return data;
}

void RecalcBaseline(benchmark::State& state)
{
    const auto raw = Image64();
    RectangleOverlay whole(false);
    // The corners are the last column and row, 4095 and 8191, not the width and height.
    Place(whole, 0, 0, kWidth - 1, kHeight - 1);
    for (auto _ : state) {
        (void)whole.Integrate(*raw);
        benchmark::DoNotOptimize(whole.GetIntegral());
    }
    VexaBench::Setup().Add("image", kWidth, kHeight).Add("integrated", "whole, once").Report(state);
}

void RecalcTable(benchmark::State& state)
{
    const auto raw = Image64();
    RegionDocData table(nullptr, XID_REGION_TABLE, nullptr);
    // 25 x 40 tiles of 163 x 204 pixels.
    const int32_t w = kWidth / 25, h = kHeight / 40;
    // The integer divisions give tiles that meet without overlapping: i = 26 starts at (163, 204)
    // and ends at (325, 407). The last tile ends at (4074, 8159), so 21 columns at the right and
    // 32 rows at the bottom stay uncovered, and the tiles hold about 99 percent of the pixels.
    for (int32_t i = 0; i < 1000; ++i) {
        auto r = std::make_shared<RectangleOverlay>(false);
        const int32_t x = (i % 25) * w, y = (i / 25) * h;
        Place(*r, x, y, x + w - 1, y + h - 1);
        (void)table.AddRegion(r);
    }
    // Brings the report up to date after the adds, so that this work does not fall into the first
    // timed pass.
    table.Update(0);
    for (auto _ : state) {
        // Recalculates the same regions in place; their number and position do not change between
        // passes, so the passes are comparable.
        table.RecalcAllRegions(*raw);
        benchmark::DoNotOptimize(table.GetRegionList().GetRegionAt(0)->GetIntegral());
    }
    VexaBench::Setup()
        .Add("image", kWidth, kHeight)
        .Add("regions", table.GetRegionList().GetRegionCount())
        .Add("tile", w, h)
        .Report(state);
}

} // namespace

// Baseline and kernel share the name up to the slash, the unit and the wall clock, so their times
// can be set directly against each other.
BENCHMARK(AddBaseline)
    ->Name("region_table_add/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(AddTable)->Name("region_table_add/update")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SortBaseline)
    ->Name("region_table_sort/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SortTable)
    ->Name("region_table_sort/initrows_resort")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RecalcBaseline)
    ->Name("region_table_recalc/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RecalcTable)
    ->Name("region_table_recalc/1000_regions")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
