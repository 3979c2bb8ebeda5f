// The array grid's kernels against plain references in the same run:
// InitGrid(15) with the features of replicate blocks and spots over 10,000,
// 20,000 and 40,000 dots (and one block of 150 x 150) against one walk over
// the same dots; a deep clone of a 40,000-dot grid, alone and assigned to
// the grid in one step, against copying its dots' bytes; and selecting by
// rectangle and by point, and finding the dot at a point, over 40,000 dots
// against one walk; a 40,000-dot grid of two channels written to and read
// from an evaluation file against writing and reading its bytes plainly,
// and a calculated grid of 60,000 spots of two channels read from and
// written to an evaluation file, each against reading or writing as many
// bytes plainly.
#include "bench/bench_files.h"
#include "bench/bench_util.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/array_feature.h"
#include "base/persist/load_list.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

// The shape of a grid of n dots: blocks of 10 x 10 spots, or (22,500) one
// block of 150 x 150.
struct Shape
{
    short fieldRows, fieldCols, rows, cols;
};

Shape ShapeOf(int64_t dots)
{
    switch (dots) {
    case 10000:
        return {10, 10, 10, 10};
    case 20000:
        return {10, 20, 10, 10};
    case 22500:
        return {1, 1, 150, 150};
    case 60000:
        return {20, 30, 10, 10};
    default:
        return {20, 20, 10, 10};
    }
}

// A one-level grid over a 10,000 pixel square: block pattern numbers 1 to 4
// (replicate blocks), spot pattern numbers 1 to 25 (replicate spots).
std::unique_ptr<GridArray> MakeGrid(int64_t dots)
{
    const Shape s = ShapeOf(dots);
    auto frame = std::make_shared<FieldMatrixInfo>(s.fieldRows, s.fieldCols);
    frame->InitRepeatPattern(true);
    for (short r = 0; r < s.fieldRows; ++r)
        for (short c = 0; c < s.fieldCols; ++c)
            frame->SetRepeatPatternEntry(r, c, PatternEntry(0, 1 + (r * s.fieldCols + c) % 4, -1),
                                         true);
    auto spotting = std::make_shared<SpottingMatrixInfo>(s.rows, s.cols);
    spotting->SetSpotRadius(8);
    spotting->SetMaxRadius(10);
    spotting->InitRepeatPattern(true);
    for (short r = 0; r < s.rows; ++r)
        for (short c = 0; c < s.cols; ++c)
            spotting->SetRepeatPatternEntry(r, c, PatternEntry(0, 1 + (r * s.cols + c) % 25, -1),
                                            true);
    spotting->InitInfo();
    auto array = std::make_unique<GridArray>();
    GridField& root = array->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    const LPoint corners[4] = {{0, 0}, {0, 9999}, {9999, 9999}, {9999, 0}};
    root.SetEdges(corners);
    root.SetFieldMatrix(frame, array.get());
    GridFieldMatrix* top = array->GetFieldMatrix();
    for (GridField* f = top->begin(); f != top->end(); ++f)
        f->SetSpotting(spotting, top);
    array->InitGrid(15);
    array->UnselectAll();
    return array;
}

// One walk over every dot, reading its position: what any pass over the
// grid costs at least.
class PositionWalk : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override
    {
        sum += dot.GetPosition().X();
        return 1;
    }
    int64_t sum = 0;
};

void WalkBaseline(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state) {
        PositionWalk walk;
        benchmark::DoNotOptimize(array->Accept(walk));
        benchmark::DoNotOptimize(walk.sum);
    }
}

void InitGridWithFeatures(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state) {
        array->InitGrid(15);
        benchmark::DoNotOptimize(array->GetFeatureList().get());
    }
    state.counters["features"] = double(array->GetFeatureList()->GetCount());
}

// ------------------------------------------------------------------ clones

void CopyBaseline(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    const size_t bytes = size_t(array->TotalCount(3)) * sizeof(GridDot);
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
}

void DeepClone(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state) {
        std::shared_ptr<GridRefEntry> clone = array->Clone(nullptr, nullptr, true);
        benchmark::DoNotOptimize(clone.get());
    }
}

void DeepCloneAndAssign(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state) {
        std::shared_ptr<GridRefEntry> clone = array->Clone(nullptr, nullptr, true);
        static_cast<GridRefEntry&>(*array) = *clone;
        benchmark::DoNotOptimize(array->GetField().GetEntry().get());
    }
}

// --------------------------------------------------------------- selection

void SelectionBaseline(benchmark::State& state)
{
    WalkBaseline(state);
}

void SelectInRectangle(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(array->SelectIn(3, LRect(2000, 2000, 7000, 7000), 0));
}

void SelectAtPoint(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    const LPoint at = array->GetDotAt(LPoint(5000, 5000), LSize(250, 250), true)->GetPosition();
    for (auto _ : state)
        benchmark::DoNotOptimize(array->SelectAt(3, at, LSize(0, 0), 0x2000));
}

void DotAtPoint(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    array->SelectAll();
    // The last dot: every field before it is looked at.
    const LPoint at(9990, 9990);
    for (auto _ : state)
        benchmark::DoNotOptimize(array->GetDotAt(at, LSize(30, 30), false));
}

// The grid sizes of the InitGrid runs, and the size of the others.
void AllSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(20000)->Arg(40000)->Arg(22500)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void Largest(benchmark::internal::Benchmark* b)
{
    b->Arg(40000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

} // namespace

BENCHMARK(WalkBaseline)->Name("initgrid/baseline")->Apply(AllSizes);
BENCHMARK(InitGridWithFeatures)->Name("initgrid/features")->Apply(AllSizes);
BENCHMARK(CopyBaseline)->Name("clone/baseline")->Apply(Largest);
BENCHMARK(DeepClone)->Name("clone/deep")->Apply(Largest);
BENCHMARK(DeepCloneAndAssign)->Name("clone/deepassign")->Apply(Largest);
BENCHMARK(SelectionBaseline)->Name("select/baseline")->Apply(Largest);
BENCHMARK(SelectInRectangle)->Name("select/in")->Apply(Largest);
BENCHMARK(SelectAtPoint)->Name("select/at")->Apply(Largest);
BENCHMARK(DotAtPoint)->Name("select/dotat")->Apply(Largest);

// ------------------------------------------------------------------- files

// The grid as the one item of a file.
struct GridItem : XLoadData
{
    GridArray& array;
    explicit GridItem(GridArray& a) : array(a) {}
    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(700, XLoadList::RegisterLink([this](XLoadList* l, short a, void*) {
                             array.Registrate(l, a);
                         }));
    }
};

std::unique_ptr<GridArray> FileGrid(int64_t dots)
{
    auto array = MakeGrid(dots);
    array->SetChannels(2);
    array->InitGrid(15);
    array->GetSpottingList().Check();
    array->GetFieldMatrixList().Check();
    return array;
}

void FileBaseline(benchmark::State& state)
{
    auto array = FileGrid(state.range(0));
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    std::vector<uint8_t> bytes(file.bytes, 1);
    for (auto _ : state) {
        VexaBench::WriteRaw(file.raw, bytes);
        VexaBench::ReadRaw(file.raw, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(file.bytes);
}

void FileWriteRead(benchmark::State& state)
{
    auto array = FileGrid(state.range(0));
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    for (auto _ : state) {
        {
            XLoader w(file.raw.c_str(), XLOAD_SAVE);
            benchmark::DoNotOptimize(w.Write(&item));
            w.Close();
        }
        GridArray read;
        GridItem into(read);
        XLoader r(file.raw.c_str(), XLOAD_LOAD);
        benchmark::DoNotOptimize(r.Read(&into));
    }
}

BENCHMARK(FileBaseline)->Name("file/baseline")->Apply(Largest);
BENCHMARK(FileWriteRead)->Name("file/writeread")->Apply(Largest);

namespace {

// 60,000 spots of two channels with every value set, as a calculated
// evaluation holds them.
std::unique_ptr<GridArray> CalculatedGrid()
{
    auto array = FileGrid(60000);
    int n = 0;
    class Fill : public GridVisitor
    {
    public:
        explicit Fill(int& n) : m_n(n) {}
        int32_t VisitDot(GridDot& dot) override
        {
            for (short c = 0; c < dot.GetChannels(); ++c) {
                GridDotValues& v = dot.GetValues(c);
                const double k = double((m_n * 7919 + c * 31) % 60000);
                v.SetArea(201);
                v.SetIntegral(1000.0 + k);
                v.SetBackground(100.0 + k / 1000.0);
                v.SetMedian(200.0 + k / 100.0);
                v.SetFGDeviation(3.0 + k / 7.0);
                v.SetBGDeviation(1.0 + k / 11.0);
                v.SetDeviation(0.5 + k / 13.0);
                v.SetSaturated(m_n % 3);
                v.SetNormalized(0.25 + k / 60000.0);
            }
            ++m_n;
            return 1;
        }

    private:
        int& m_n;
    } fill(n);
    array->Accept(fill);
    return array;
}

// Reading: the evaluation file opened and the grid read, against reading
// the file's bytes plainly.
void ReadBaseline(benchmark::State& state)
{
    auto array = CalculatedGrid();
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    std::vector<uint8_t> bytes(file.bytes);
    for (auto _ : state) {
        VexaBench::ReadRaw(file.path, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(file.bytes);
}

void ReadGrid(benchmark::State& state)
{
    auto array = CalculatedGrid();
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    for (auto _ : state) {
        auto read = std::make_unique<GridArray>();
        GridItem into(*read);
        {
            XLoader r(file.path.c_str(), XLOAD_LOAD);
            if (r.Read(&into) != XERR_NONE || read->TotalCount(3) != 60000) {
                state.SkipWithError("the grid did not read back");
                return;
            }
        }
        // Letting the grid go is no part of opening it.
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
}

// Writing: the grid saved to an evaluation file, against writing the same
// number of bytes plainly.
void WriteBaseline(benchmark::State& state)
{
    auto array = CalculatedGrid();
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    std::vector<uint8_t> bytes(file.bytes, 1);
    for (auto _ : state) {
        VexaBench::WriteRaw(file.raw, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(file.bytes);
}

void WriteGrid(benchmark::State& state)
{
    auto array = CalculatedGrid();
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    for (auto _ : state) {
        XLoader w(file.raw.c_str(), XLOAD_SAVE);
        if (w.Write(&item) != XERR_NONE) {
            state.SkipWithError("the grid was not written");
            return;
        }
        w.Close();
    }
}

void Calculated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(ReadBaseline)->Name("file60k_read/baseline")->Apply(Calculated);
BENCHMARK(ReadGrid)->Name("file60k_read/loader")->Apply(Calculated);
BENCHMARK(WriteBaseline)->Name("file60k_write/baseline")->Apply(Calculated);
BENCHMARK(WriteGrid)->Name("file60k_write/loader")->Apply(Calculated);
