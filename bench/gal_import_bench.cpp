// The GenePix array list import of a list of 60,000 spots (12 x 4 blocks
// of 25 x 50 spots, one line per spot), against md5sum of the same file
// run as a program in the same run: the template pass (header records,
// blocks, field matrices), the name pass (every line digested, each spot
// line found in the placed template and its texts written), and the lines
// alone as the reader takes them (read through the line reader, each
// digested with its line end).
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_template_data.h"
#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "modules/array-measurement/gal_import.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The list in the temporary folder while the benchmarks run.
struct ListFile
{
    std::string path;
    ListFile()
    {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/gal_import_bench." +
               std::to_string(getpid()) + ".gal";
        std::ofstream out(path, std::ios::binary);
        out << "ATF\t1.0\r\n" << (3 + 48) << "\t5\r\n";
        out << "\"Type=GenePix ArrayList V1.0\"\r\n\"BlockCount=48\"\r\n\"BlockType=0\"\r\n";
        int block = 0;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 4; ++c)
                out << "\"Block" << ++block << "=" << 1500 + c * (50 * 50 + 250) << ", "
                    << 1500 + r * (25 * 50 + 250) << ", 40, 50, 50, 25, 50\"\r\n";
        out << "\"Block\"\t\"Column\"\t\"Row\"\t\"Name\"\t\"ID\"\r\n";
        int spot = 0;
        for (int b = 1; b <= 48; ++b)
            for (int row = 1; row <= 25; ++row)
                for (int col = 1; col <= 50; ++col)
                    out << b << "\t" << col << "\t" << row << "\t\"gene " << b << "-" << row << "-"
                        << col << "\"\tID" << ++spot << "\r\n";
    }
    ~ListFile() { std::remove(path.c_str()); }
    // The list's spot lines, blocks and bytes.
    std::string Label() const
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        return VexaBench::SetUp()
            .Count(60000, "spot lines")
            .Count(48, "blocks")
            .Count(int64_t(in.tellg()), "bytes")
            .Text();
    }
};

const ListFile& List()
{
    static const ListFile file;
    return file;
}

// md5sum of the file, its output dropped.
bool Md5sum(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>("md5sum"), const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "md5sum", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Md5sum(benchmark::State& state)
{
    const std::string& path = List().path;
    for (auto _ : state)
        if (!Md5sum(path)) state.SkipWithError("md5sum failed");
    state.SetLabel(List().Label());
}
BENCHMARK(BM_Md5sum)->Name("gal_template/baseline")->Unit(benchmark::kMillisecond);

void BM_Template(benchmark::State& state)
{
    const SV::String path(List().path.c_str());
    int64_t spots = 0;
    for (auto _ : state) {
        GridTemplateData data;
        GenePixArrayListReader reader;
        if (reader.ReadTemplate(path, data) != XERR_NONE) state.SkipWithError("not read");
        spots = data.GetArrayData().GetEntryCount(3, 0);
        benchmark::DoNotOptimize(spots);
    }
    state.SetLabel(List().Label() + ", " + std::to_string(spots) + " spots made");
}
BENCHMARK(BM_Template)->Name("gal_template/build")->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Md5sum)->Name("gal_names/baseline")->Unit(benchmark::kMillisecond);

void BM_Names(benchmark::State& state)
{
    const SV::String path(List().path.c_str());
    GridTemplateData data;
    {
        GenePixArrayListReader reader;
        if (reader.ReadTemplate(path, data) != XERR_NONE) {
            state.SkipWithError("not read");
            return;
        }
    }
    // The array the template editor places: a deep copy of the record.
    const GridArray record(data.GetArrayData());
    auto placed = std::static_pointer_cast<GridArray>(record.Clone(nullptr, nullptr, true));
    for (auto _ : state) {
        GenePixArrayListReader reader;
        XERROR e = reader.Open(path, true);
        if (e == XERR_NONE) e = reader.ReadNames(*placed);
        (void)reader.Close(true);
        if (e != XERR_NONE) state.SkipWithError("names not read");
    }
    struct Named : ConstGridVisitor
    {
        int32_t VisitDot(const GridDot& dot) override
        {
            count += dot.GetName().IsEmpty() ? 0 : 1;
            return 1;
        }
        int64_t count = 0;
    } named;
    placed->Accept(named);
    state.SetLabel(List().Label() + ", " + std::to_string(named.count) + " spots named");
}
BENCHMARK(BM_Names)->Name("gal_names/pass")->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Md5sum)->Name("gal_lines/baseline")->Unit(benchmark::kMillisecond);

void BM_Lines(benchmark::State& state)
{
    const SV::String path(List().path.c_str());
    static const char* const ends[] = {"\r", "\n", "\r\n"};
    std::string line;
    for (auto _ : state) {
        const int handle = openFile(path, XFILE_READ);
        const std::unique_ptr<MessageDigest> digest(MessageDigest::CreateMD5());
        FileLineReader lines(handle);
        int64_t count = 0;
        for (;;) {
            const unsigned short end = lines.Next(line);
            if (end == 0xFFFF && line.empty()) break;
            digest->Update(line.data(), uint32_t(line.size()));
            if (end <= 2) digest->Update(ends[end], end == 2 ? 2 : 1);
            ++count;
            if (end == 0xFFFF) break;
        }
        const SV::String sum = digest->GetDigest();
        benchmark::DoNotOptimize(sum.GetStr());
        (void)closeFile(handle);
        if (count < 60000) state.SkipWithError("lines missing");
    }
    state.SetLabel(List().Label());
}
BENCHMARK(BM_Lines)->Name("gal_lines/read")->Unit(benchmark::kMillisecond);

} // namespace
