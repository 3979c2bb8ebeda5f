// The 1D profile document's band table and profile text export, each
// against a plain reference in the same run: the table of 100 profiles of
// 100 bands (10,000 rows) made and sorted by "Integral" and by its percent
// column, against std::stable_sort of the same 10,000 integrals; and the
// text export of 100 profiles of 10,000 samples against writing the same
// bytes to a file.
#include "bench/bench_util.h"

#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "gui/x_pen.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "platform/sv/test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Lanes times the 100 bands that Table() asks for make the 10,000 rows SortTable insists on, so a
// change here must be matched there.
constexpr int kLanes = 100;
constexpr size_t kSamples = 10000;

// 100 straight lanes of 10,000 samples over a noisy ramp with humps, each
// profile with `bands` bands of 80 samples.
std::unique_ptr<LaneDocData> Document(int bands)
{
    SV::TestSupport::EnsureApplication();
    if (!XPen::IsInitialised()) XPen::Init();
    auto doc = std::make_unique<LaneDocData>(nullptr, D1XID_PROFILE, nullptr);
    doc->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(10.0));
    LaneList& list = doc->GetLanes();
    list.SetChannelCount(1);
    // The image is 20 * 100 + 20 = 2020 columns wide. Lane centres run from 10 to 1990 in steps of
    // 20, and with a half width of 4 the last lane ends at column 1994, still inside.
    list.SetRawSize(SV::T_SIZE<int32_t>(20 * kLanes + 20, int32_t(kSamples)), DEllipse());
    // One noise byte for each sample of each lane, a million in all. The index l * kSamples + i
    // gives every lane its own stretch, so no two lanes share bytes.
    const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(kSamples * kLanes, 7);
    for (int l = 0; l < kLanes; ++l) {
        const int32_t x = 10 + 20 * l;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0),
                              SV::T_POINT<int32_t>(x, int32_t(kSamples) - 1), 4, 65535,
                              LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", 1);
        lane->SetId(list.NewId());
        lane->SetNumber(short(l + 1));
        std::vector<double> y(kSamples);
        for (size_t i = 0; i < kSamples; ++i)
            y[i] = 200 + 0.02 * double(i) + 900 * std::pow(std::sin(double(i) / 50.0), 8) +
                   noise[size_t(l) * kSamples + i] / 4.0;
        ImgProfile& p = *lane->GetImgProfile(0);
        p.SetData(y);
        PeakList list_;
        // Band b covers samples b * 100 + 10 to b * 100 + 89, which leaves 20 free samples before
        // the next one. With 100 bands the last ends at 9989, inside the 10,000 samples; more than
        // 100 would run past the end. With 0 bands the list stays empty, as the text export uses
        // it.
        for (int b = 0; b < bands; ++b)
            list_.AddPeak(Peak(b * 100 + 10, b * 100 + 89, b * 100 + 50));
        p.SetPeakList(list_);
        list.AddLane(lane);
    }
    list.SelectAll();
    return doc;
}

LaneDocData& Table()
{
    // Built on the first call and then shared by the three sort benchmarks. They fetch it before
    // their timed loops, so building is not measured, but the sort column one of them sets stays
    // in the document for the next.
    static std::unique_ptr<LaneDocData> doc = [] {
        auto d = Document(100);
        d->GetLanes().SetFlagsInPattern(0xF0, 0);
        d->InitColumns();
        (void)d->InitReport();
        return d;
    }();
    return *doc;
}

void SortBaseline(benchmark::State& state)
{
    // The keys are read from the table's own bands, lane by lane, so the reference sorts the same
    // 10,000 integrals as the document.
    LaneDocData& table = Table();
    std::vector<double> keys;
    for (const LaneList::LanePtr& lane : table.GetLanes())
        for (const Peak& band : lane->GetImgProfile(0)->GetPeakList())
            keys.push_back(band.GetIntegral());
    for (auto _ : state) {
        // The sort works in place, so each iteration needs a fresh unsorted copy; otherwise every
        // pass after the first would time sorting sorted keys. The copy is part of the measured
        // time.
        std::vector<double> k = keys;
        std::stable_sort(k.begin(), k.end(), std::greater<double>());
        benchmark::DoNotOptimize(k.data());
    }
    VexaBench::Setup().Add("keys", keys.size()).Add("sorted by", "integral").Report(state);
}

void SortTable(benchmark::State& state, unsigned short column)
{
    LaneDocData& table = Table();
    // Any other row count would make the comparison with the 10,000 keys of the baseline
    // meaningless, so the run is reported as an error instead.
    if (table.GetRowCount() != 10000) {
        state.SkipWithError("not 10,000 rows");
        return;
    }
    (void)table.SortBy(column, 0, -1);
    // The column is chosen once, before timing. Each iteration then measures a whole InitReport,
    // not a sort alone.
    for (auto _ : state) {
        (void)table.InitReport();
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    VexaBench::Setup()
        .Add("rows", int64_t(table.GetRowCount()))
        .Add("profiles", int64_t(table.GetLanes().GetCount()))
        .Add("sorted by column", int(column))
        .Report(state);
}

void SortIntegral(benchmark::State& state)
{
    SortTable(state, 11);
}

void SortPercent(benchmark::State& state)
{
    // 0x400B is 0x4000 + 11: the column number of SortIntegral with a higher bit added.
    SortTable(state, 0x400B);
}

// Runs the export once and reads the file back, so that the baseline can write exactly the bytes
// the export produced. An empty `bytes` is the sign of failure that both export benchmarks test
// before timing.
struct Export
{
    std::unique_ptr<LaneDocData> doc = Document(0);
    std::string path, copy;
    std::vector<char> bytes;
    Export()
    {
        // An unset or empty TMPDIR falls back to /tmp. The process id in the name keeps runs going
        // on at the same time from overwriting each other's files.
        const char* dir = std::getenv("TMPDIR");
        const std::string base =
            std::string(dir && *dir ? dir : "/tmp") + "/d1_table_bench." + std::to_string(getpid());
        path = base + ".txt";
        copy = base + ".raw";
        if (!doc->Export(SV::String(path.c_str()), ProfileExportInfo())) return;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            bytes.resize(size_t(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            // A short read drops everything, so a truncated text never serves as the reference.
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
            std::fclose(f);
        }
    }
    ~Export()
    {
        std::remove(path.c_str());
        std::remove(copy.c_str());
    }
};

Export& TheExport()
{
    // Made on first use, so a run of the sort benchmarks alone writes no files. Being static, it
    // is destroyed at normal program exit, which removes both files.
    static Export e;
    return e;
}

void ExportBaseline(benchmark::State& state)
{
    Export& e = TheExport();
    if (e.bytes.empty()) {
        state.SkipWithError("no export");
        return;
    }
    for (auto _ : state) {
        // Mode "wb" empties the file first, so every iteration writes the full text anew. Closing
        // inside the loop counts the flush of the stdio buffer too.
        FILE* f = std::fopen(e.copy.c_str(), "wb");
        if (!f || std::fwrite(e.bytes.data(), 1, e.bytes.size(), f) != e.bytes.size())
            state.SkipWithError("write failed");
        if (f) std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.bytes.size()));
    VexaBench::Setup().Bytes("written", e.bytes.size()).Report(state);
}

void ExportProfiles(benchmark::State& state)
{
    Export& e = TheExport();
    if (e.bytes.empty()) {
        state.SkipWithError("no export");
        return;
    }
    // The same default settings as in the Export constructor, so the size of the text read back
    // there also holds for the throughput reported here.
    const ProfileExportInfo settings;
    for (auto _ : state)
        if (!e.doc->Export(SV::String(e.path.c_str()), settings))
            state.SkipWithError("export failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.bytes.size()));
    VexaBench::Setup()
        .Add("profiles", kLanes)
        .Add("samples a profile", kSamples)
        .Bytes("text", e.bytes.size())
        .Report(state);
}

} // namespace

// UseRealTime bases the results on wall clock time, which includes time spent waiting, such as on
// file writes, that CPU time would miss.
BENCHMARK(SortBaseline)
    ->Name("d1_table_sort/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SortIntegral)
    ->Name("d1_table_sort/initrows_resort_integral")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SortPercent)
    ->Name("d1_table_sort/initrows_resort_percent")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ExportBaseline)
    ->Name("d1_profile_export/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ExportProfiles)
    ->Name("d1_profile_export/100x10000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
