// The array grid's kernels against plain references in the same run:
// InitGrid(15) with the features of replicate blocks and spots over 10,000,
// 20,000 and 40,000 dots (and one block of 150 x 150) against one walk over
// the same dots; a deep clone of a 40,000-dot grid, alone and assigned to
// the grid in one step, against copying its dots' bytes; and selecting by
// rectangle and by point, and finding the dot at a point, over 40,000 dots
// against one walk; a 40,000-dot grid of two channels written to and read
// from an evaluation file against writing and reading its bytes plainly,
// and a calculated grid of 60,000 spots of two channels (in the pattern
// grid's layout and in the quantification's) read from and written to an
// evaluation file, each against reading or writing as many bytes plainly:
// every file baseline, and the loader beside it, reads a file that the page
// cache holds (warm, as reads in a loop find it), and the 60,000-spot read
// is also timed from the disk (cold, the file dropped from the cache before
// each read); the reads take the grid's memory from a heap that kept the
// last grid's (reused) or from the system, a page fault a page (fresh, the
// heap trimmed after each read); each prints which.
#include "bench/array_setups.h"
#include "bench/bench_files.h"
#include "bench/bench_util.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/array_feature.h"
#include "base/persist/load_list.h"

#include <cstring>
#include <malloc.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

std::unique_ptr<GridArray> MakeGrid(int64_t dots)
{
    return VexaBench::PatternGrid(dots);
}

void Label(benchmark::State& state, const GridArray& grid)
{
    state.SetLabel(VexaBench::SetUp().Grid(grid).Text());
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
    Label(state, *array);
}

void InitGridWithFeatures(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state) {
        array->InitGrid(15);
        benchmark::DoNotOptimize(array->GetFeatureList().get());
    }
    state.SetLabel(VexaBench::SetUp()
                       .Grid(*array)
                       .Count(array->GetFeatureList()->GetCount(), "features")
                       .Text());
}

// ------------------------------------------------------------------ clones

void CopyBaseline(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    const size_t bytes = size_t(array->TotalCount(3)) * sizeof(GridDot);
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    state.SetLabel(VexaBench::SetUp().Grid(*array).Count(int64_t(bytes), "bytes").Text());
}

void DeepClone(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state) {
        std::shared_ptr<GridRefEntry> clone = array->Clone(nullptr, nullptr, true);
        benchmark::DoNotOptimize(clone.get());
    }
    Label(state, *array);
}

void DeepCloneAndAssign(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    for (auto _ : state) {
        std::shared_ptr<GridRefEntry> clone = array->Clone(nullptr, nullptr, true);
        static_cast<GridRefEntry&>(*array) = *clone;
        benchmark::DoNotOptimize(array->GetField().GetEntry().get());
    }
    Label(state, *array);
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
    Label(state, *array);
}

void SelectAtPoint(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    const LPoint at = array->GetDotAt(LPoint(5000, 5000), LSize(250, 250), true)->GetPosition();
    for (auto _ : state)
        benchmark::DoNotOptimize(array->SelectAt(3, at, LSize(0, 0), 0x2000));
    Label(state, *array);
}

void DotAtPoint(benchmark::State& state)
{
    auto array = MakeGrid(state.range(0));
    array->SelectAll();
    // The last dot: every field before it is looked at.
    const LPoint at(9990, 9990);
    for (auto _ : state)
        benchmark::DoNotOptimize(array->GetDotAt(at, LSize(30, 30), false));
    Label(state, *array);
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

using VexaBench::FileGrid;

// The grid, its values (calculated or not) and the file's bytes.
void FileLabel(benchmark::State& state, const GridArray& grid, const VexaBench::StoredFile& file,
               const char* cache = "warm: the file in the page cache", const char* heap = nullptr)
{
    const int64_t calculated = grid.CountDotsWithProperty(&GridDot::IsCalculated);
    VexaBench::SetUp setUp;
    setUp.Grid(grid).Count(calculated, "calculated").Count(int64_t(file.bytes), "bytes").Add(cache);
    if (heap) setUp.Add(heap);
    state.SetLabel(setUp.Text());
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
    FileLabel(state, *array, file);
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
    FileLabel(state, *array, file);
}

BENCHMARK(FileBaseline)->Name("file/baseline")->Apply(Largest);
BENCHMARK(FileWriteRead)->Name("file/writeread")->Apply(Largest);

namespace {

using VexaBench::CalculatedGrid;

// What the reads of a round find: the file in the page cache (read again
// each round, warm) or on the disk (dropped from the cache before each
// round, not timed: cold).
const char* CacheState(bool cold)
{
    return cold ? "cold: the file dropped from the page cache before each read"
                : "warm: the file in the page cache, read again each round";
}

// Reading: the evaluation file opened and the grid read, against reading
// the file's bytes plainly.
using MakeCalculated = std::unique_ptr<GridArray> (*)();

void ReadBaseline(benchmark::State& state, bool cold, MakeCalculated make)
{
    auto array = make();
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    std::vector<uint8_t> bytes(file.bytes);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            if (!VexaBench::DropFromCache(file.path))
                state.SkipWithError("the cache kept the file");
            state.ResumeTiming();
        }
        VexaBench::ReadRaw(file.path, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    FileLabel(state, *array, file, CacheState(cold));
}

// Where the read grid's memory comes from: the heap keeps what the last
// read grid gave back and the next read takes it again (reused, as after
// the allocator has grown once), or the heap gives everything back to the
// system after each read (not timed), so that each read touches new pages
// and takes a page fault for each (fresh, as in a new process).
enum class Heap
{
    kReused,
    kFresh,
};

const char* HeapState(Heap heap)
{
    return heap == Heap::kFresh ? "grid memory new from the system, a page fault a page (heap "
                                  "trimmed after each read)"
                                : "grid memory reused from the last read (heap not trimmed)";
}

// The heap kept from giving memory back while a benchmark runs.
class HeapKept
{
public:
    HeapKept() { mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024); }
    ~HeapKept() { mallopt(M_TRIM_THRESHOLD, 128 * 1024); }
    HeapKept(const HeapKept&) = delete;
    HeapKept& operator=(const HeapKept&) = delete;
};

void ReadGrid(benchmark::State& state, bool cold, MakeCalculated make, Heap heap)
{
    auto array = make();
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    std::optional<HeapKept> kept;
    if (heap == Heap::kReused) kept.emplace();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            if (!VexaBench::DropFromCache(file.path))
                state.SkipWithError("the cache kept the file");
            state.ResumeTiming();
        }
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
        if (heap == Heap::kFresh) malloc_trim(0);
        state.ResumeTiming();
    }
    FileLabel(state, *array, file, CacheState(cold), HeapState(heap));
}

// The memory any read of the grid makes at least, without a file: the
// spots of each of its spotting matrices and a block of values of two
// channels for each spot from the matrix's pool, as the reader makes them
// (600 matrices of 100 spots), in the heap state of the reads.
void SpotObjects(benchmark::State& state, Heap heap)
{
    std::optional<HeapKept> kept;
    if (heap == Heap::kReused) kept.emplace();
    constexpr int kMatrices = 600, kSpots = 100;
    for (auto _ : state) {
        std::vector<std::unique_ptr<GridDot[]>> matrices(kMatrices);
        for (auto& spots : matrices) {
            spots.reset(new GridDot[kSpots]);
            GridDotData::Pool pool{kSpots};
            for (int i = 0; i < kSpots; ++i)
                if (!spots[i].GetDotData().Reset(2, &pool)) state.SkipWithError("no memory");
        }
        benchmark::DoNotOptimize(matrices.data());
        state.PauseTiming();
        matrices.clear();
        if (heap == Heap::kFresh) malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetLabel(VexaBench::SetUp()
                       .Count(kMatrices * kSpots, "spots")
                       .Count(2, "channels")
                       .Add("spots and value blocks made as a read makes them, no file")
                       .Add(HeapState(heap))
                       .Text());
}

// Writing: the grid saved to an evaluation file, against writing the same
// number of bytes plainly. The save flushes the file to the disk before it
// closes it (a save that returns has its bytes on the disk): the plain
// write is timed into the page cache alone, and with the same flush.
void WriteBaseline(benchmark::State& state, MakeCalculated make, bool flushed)
{
    auto array = make();
    GridItem item(*array);
    VexaBench::StoredFile file("array_grid_bench", item);
    std::vector<uint8_t> bytes(file.bytes, 1);
    for (auto _ : state) {
        VexaBench::WriteRaw(file.raw, bytes, flushed);
        benchmark::DoNotOptimize(bytes.data());
    }
    FileLabel(state, *array, file,
              flushed ? "written and flushed to the disk (fsync) before the close"
                      : "into the page cache, not flushed");
}

void WriteGrid(benchmark::State& state, MakeCalculated make)
{
    auto array = make();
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
    FileLabel(state, *array, file, "saved: flushed to the disk (fsync) before the close");
}

void Calculated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK_CAPTURE(ReadBaseline, warm, false, CalculatedGrid)
    ->Name("file60k_read/baseline")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(ReadGrid, warm, false, CalculatedGrid, Heap::kReused)
    ->Name("file60k_read/loader")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(ReadGrid, fresh, false, CalculatedGrid, Heap::kFresh)
    ->Name("file60k_read/loader_fresh")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(SpotObjects, reused, Heap::kReused)
    ->Name("file60k_read/objects")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(SpotObjects, fresh, Heap::kFresh)
    ->Name("file60k_read/objects_fresh")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(ReadBaseline, quantify, false, VexaBench::CalculatedQuantifyGrid)
    ->Name("file60k_read_quantify/baseline")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(ReadGrid, quantify, false, VexaBench::CalculatedQuantifyGrid, Heap::kReused)
    ->Name("file60k_read_quantify/loader")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(ReadGrid, quantifyfresh, false, VexaBench::CalculatedQuantifyGrid, Heap::kFresh)
    ->Name("file60k_read_quantify/loader_fresh")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(ReadBaseline, cold, true, CalculatedGrid)
    ->Name("file60k_read_cold/baseline")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(ReadGrid, cold, true, CalculatedGrid, Heap::kReused)
    ->Name("file60k_read_cold/loader")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(WriteBaseline, pattern, CalculatedGrid, false)
    ->Name("file60k_write/baseline")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(WriteGrid, pattern, CalculatedGrid)
    ->Name("file60k_write/loader")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(WriteBaseline, flushed, CalculatedGrid, true)
    ->Name("file60k_write_flushed/baseline")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(WriteGrid, flushed, CalculatedGrid)
    ->Name("file60k_write_flushed/loader")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(WriteBaseline, quantify, VexaBench::CalculatedQuantifyGrid, true)
    ->Name("file60k_write_quantify/baseline")
    ->Apply(Calculated);
BENCHMARK_CAPTURE(WriteGrid, quantify, VexaBench::CalculatedQuantifyGrid)
    ->Name("file60k_write_quantify/loader")
    ->Apply(Calculated);
