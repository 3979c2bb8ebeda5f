// The array library's kernels against plain references in the same run:
// the four-corner outline mapping of 10^6 points against the affine mapping
// of the same points alone; every label of a 150 x 150 description in each
// labelling scheme against as many snprintf numbers; reading a 150 x 150
// pattern in the labelled text and the binary format (file included)
// against copying the file's bytes.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/display/edge_form.h"
#include "array/grid/grid_label_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ------------------------------------------------------------------ outline

constexpr size_t kPoints = 1000000;

std::vector<DPoint> Points()
{
    // Four bytes a point, two for each coordinate. They form a fraction from 0 to just below 1:
    // bytes 128 and 0 give 32768 / 65536 = 0.5 and so 20 + 4980 = 5000. All points thus lie
    // between 20 and 9980, inside the undeformed square.
    const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(kPoints * 4, 99);
    std::vector<DPoint> p(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        const double x = (noise[4 * i] * 256 + noise[4 * i + 1]) / 65536.0;
        const double y = (noise[4 * i + 2] * 256 + noise[4 * i + 3]) / 65536.0;
        p[i] = DPoint(20 + 9960 * x, 20 + 9960 * y);
    }
    return p;
}

EdgeForm Deformed()
{
    EdgeForm form(DPoint(0, 0), DPoint(0, 10000), DPoint(10000, 10000), DPoint(10000, 0));
    // Three corners of the square are moved and corner 0 stays. Opposite corners now add up to
    // (10230, 9890) and (9800, 9980); an affine mapping of the square would keep these sums equal,
    // so it cannot reach all four corners and the outline mapping has real work to do. InitForm
    // comes after the corners are set.
    form.Edge(1) = DPoint(-150, 10100);
    form.Edge(2) = DPoint(10230, 9890);
    form.Edge(3) = DPoint(9950, -120);
    form.InitForm();
    form.RotateBy(0.01);
    return form;
}

void AffineBaseline(benchmark::State& state)
{
    const std::vector<DPoint> in = Points();
    // The cast copies just the LinXForm part into an object of its own, so TranslateDouble below
    // is the affine one even if the method is virtual.
    const LinXForm form = static_cast<const LinXForm&>(Deformed());
    std::vector<DPoint> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = form.TranslateDouble(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(VexaBench::SetUp().Count(int64_t(in.size()), "points").Text());
}

void OutlineMapping(benchmark::State& state)
{
    const std::vector<DPoint> in = Points();
    // Kept as a full EdgeForm, in contrast to the baseline; points and loop are otherwise the
    // same, so the difference in time is that of the corner correction.
    const EdgeForm form = Deformed();
    std::vector<DPoint> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = form.TranslateDouble(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(VexaBench::SetUp().Count(int64_t(in.size()), "points").Text());
}

// ------------------------------------------------------------------- labels

constexpr short kSide = 150;

PatternInfo NumberedPattern()
{
    PatternInfo p;
    p.Size(kSide * kSide);
    // Every seventh entry is lettered, the others are plain numbers with -1 in place of a letter.
    // Entry 7 gets number 7 / 3 + 1 = 3 and letter 7, entry 8 gets number 9. The letter index
    // stays within 0 to 25.
    for (int32_t i = 0; i < kSide * kSide; ++i)
        p.data()[i] = i % 7 == 0 ? PatternEntry(PatternEntry::TYPE_LETTERED, i / 3 + 1, i % 26)
                                 : PatternEntry(0, i + 1, -1);
    return p;
}

// The scheme argument is not read here. The baseline is registered with the same arguments only so
// that each scheme has a partner of the same number to compare with.
void LabelsBaseline(benchmark::State& state)
{
    char buf[32];
    size_t total = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kSide * kSide; ++i) {
            const int n = std::snprintf(buf, sizeof buf, "%d", i + 1);
            total += size_t(n);
            // A string object is made for each number because GetLabelText returns one for each
            // label; without it the baseline would leave out that cost.
            const SV::String text(buf);
            benchmark::DoNotOptimize(text.GetStr());
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetLabel(VexaBench::SetUp().Count(int64_t(kSide) * kSide, "numbers").Text());
}

void Labels(benchmark::State& state)
{
    SpottingMatrixInfo info(kSide, kSide);
    info.SetRepeatPattern(NumberedPattern());
    info.SetLabelPattern(NumberedPattern());
    // The scheme comes from the benchmark's argument, and this is the only thing that differs
    // between the runs. The description is finished before the loop, so only the making of the
    // 22,500 label texts is timed.
    info.SetNumeration(NumerationInfo(uint16_t(state.range(0)), "R;C"));
    for (auto _ : state) {
        for (short r = 0; r < kSide; ++r)
            for (short c = 0; c < kSide; ++c) {
                const SV::String text = info.GetLabelText(r, c, true, true);
                benchmark::DoNotOptimize(text.GetStr());
            }
    }
    char scheme[32];
    std::snprintf(scheme, sizeof scheme, "scheme 0x%04x", unsigned(state.range(0)));
    state.SetLabel(VexaBench::SetUp().Count(int64_t(kSide) * kSide, "labels").Add(scheme).Text());
}

// ----------------------------------------------------------------- patterns

std::string File(const char* name)
{
    // An unset and an empty TMPDIR both fall back to /tmp. The process id in the name keeps two
    // runs at the same time from writing over each other's files.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/array_bench." + std::to_string(getpid()) +
           "." + name;
}

std::vector<std::uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads to the end of the file; a file that cannot be opened gives an empty vector, not an
    // error.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A 150 x 150 description with its pattern, written once in both formats.
struct Stored
{
    // Both paths are set before the constructor's body runs, which already needs them for writing.
    std::string text = File("txt");
    std::string binary = File("bin");
    Stored()
    {
        SpottingMatrixInfo info(kSide, kSide);
        info.SetRepeatPattern(NumberedPattern());
        TLoader t(text.c_str(), TLOADER_WRITE);
        (void)t.Write(TLoadList::RegisterLink(
                          [&](TLoadList* l, int a, void*) { info.TRegistrate(l, a, nullptr); }),
                      nullptr);
        XLoader x(binary.c_str(), XLOAD_SAVE);
        (void)x.Write(XLoadList::RegisterLink(
                          [&](XLoadList* l, short a, void*) { info.XRegistrate(l, a, nullptr); }),
                      nullptr);
        (void)x.Close();
    }
    // The only object of this type is the static one in Files, so the files are removed when the
    // program ends normally.
    ~Stored()
    {
        std::remove(text.c_str());
        std::remove(binary.c_str());
    }
};

const Stored& Files()
{
    // Written on the first call, so a run that picks none of the pattern benchmarks writes no
    // files. Later calls return the same object, and the files stay unchanged for all readers.
    static const Stored stored;
    return stored;
}

std::string PatternLabel(size_t bytes)
{
    return VexaBench::SetUp()
        .Add(std::to_string(kSide) + " x " + std::to_string(kSide) + " pattern")
        .Count(int64_t(bytes), "bytes")
        .Text();
}

void CopyBaseline(benchmark::State& state, const std::string& path)
{
    // The file is read once before the loop, so the baseline measures copying in memory and no
    // file access.
    const std::vector<std::uint8_t> from = Bytes(path);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
    state.SetLabel(PatternLabel(from.size()));
}

void TextBaseline(benchmark::State& state)
{
    CopyBaseline(state, Files().text);
}

void BinaryBaseline(benchmark::State& state)
{
    CopyBaseline(state, Files().binary);
}

void ReadText(benchmark::State& state)
{
    const std::string& path = Files().text;
    for (auto _ : state) {
        // A new description for each pass, so nothing read earlier is left in it. Opening the file
        // belongs to the timed work here, unlike in CopyBaseline.
        GridMatrixInfo info;
        TLoader t(path.c_str(), TLOADER_READ);
        (void)t.Read(TLoadList::RegisterLink(
                         [&](TLoadList* l, int a, void*) { info.TRegistrate(l, a, nullptr); }),
                     nullptr);
        benchmark::DoNotOptimize(info.GetRepeatPattern().data());
    }
    // The file is read again only for its size, after the loop and so outside the measured time.
    state.SetLabel(PatternLabel(Bytes(path).size()));
}

void ReadBinary(benchmark::State& state)
{
    const std::string& path = Files().binary;
    for (auto _ : state) {
        GridMatrixInfo info;
        // Opened anew in each pass, as in ReadText, which keeps the two formats comparable with
        // each other.
        XLoader x(path.c_str(), XLOAD_LOAD);
        (void)x.Read(XLoadList::RegisterLink(
                         [&](XLoadList* l, short a, void*) { info.XRegistrate(l, a, nullptr); }),
                     nullptr);
        benchmark::DoNotOptimize(info.GetRepeatPattern().data());
    }
    state.SetLabel(PatternLabel(Bytes(path).size()));
}

} // namespace

BENCHMARK(AffineBaseline)->Name("outline1M/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OutlineMapping)->Name("outline1M/edgeform")->Unit(benchmark::kMillisecond)->UseRealTime();

// Matrix schemes (letters and numbers, padded numbers, a turned one),
// sequential numbers and letters, and pattern labels (plain, split).
#define VEXA_LABEL_SCHEMES(B)                                                                      \
    B->Arg(0x1301)->Arg(0x4471)->Arg(0x0403)->Arg(0x0303)->Arg(0x0204)->Arg(0x0105)
// The macro adds the same six schemes to both registrations, so the two lists cannot drift apart.
// It expands to a plain call chain, which is why Unit and UseRealTime can follow it.
VEXA_LABEL_SCHEMES(BENCHMARK(LabelsBaseline)->Name("labels150x150/baseline"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
VEXA_LABEL_SCHEMES(BENCHMARK(Labels)->Name("labels150x150/scheme"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#undef VEXA_LABEL_SCHEMES

// Wall-clock time is used because reading a file may spend time waiting, which processor time
// would not show; the copy is measured the same way to stay comparable.
BENCHMARK(TextBaseline)->Name("pattern150x150text/baseline")->UseRealTime();
BENCHMARK(ReadText)->Name("pattern150x150text/read")->UseRealTime();
BENCHMARK(BinaryBaseline)->Name("pattern150x150binary/baseline")->UseRealTime();
BENCHMARK(ReadBinary)->Name("pattern150x150binary/read")->UseRealTime();
