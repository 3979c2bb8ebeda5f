// The name-table import of 60,000 lines into a 60,000-spot grid (2 fields
// of 4 x 6 blocks of 25 x 50 spots) in each of the four modes, against the
// file parsed line by line with one hash look-up of the line's key in the
// same run: what an import that indexes the grid once cannot beat.
#include "bench/array_setups.h"
#include "bench/bench_util.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/tests/grid_test_util.h"
#include "base/persist/file_io.h"
#include "modules/array-measurement/name_table_import.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace {

// Builds 2 fields x 24 blocks x 1,250 spots = 60,000 spots. The tables are written from one such
// grid and imported into another, so both must have the same layout. A changed dimension also
// affects the divisors in the mode 3 key and the line count that BM_Import checks.
std::unique_ptr<GridArray> Grid()
{
    return gridtest::TwoLevel<GridArray>(
        gridtest::Fields(1, 2), [](short, short) { return gridtest::Fields(4, 6); },
        [](short, short, short, short) { return gridtest::Spotting(25, 50, 2); },
        gridtest::LRect(0, 0, 99999, 99999));
}

// One table per mode: every spot's key columns, a name and an identifier,
// tab-separated; the key of each line for the baseline's map.
struct Tables
{
    std::string paths[4];
    // Indexed by mode like paths; maps the key text of a line to the running number of its spot.
    std::unordered_map<std::string, int> keys[4];
    // Walks the grid once and writes all four files side by side, so line n names the same spot in
    // each of them.
    Tables()
    {
        const char* dir = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. The process id keeps runs at the same time
        // from writing to each other's files.
        const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/name_table_bench." +
                                 std::to_string(getpid());
        std::unique_ptr<GridArray> grid = Grid();
        // Local on purpose: the streams are flushed and closed when the constructor ends, before a
        // benchmark opens the files.
        std::ofstream out[4];
        for (int m = 0; m < 4; ++m) {
            paths[m] = base + "." + std::to_string(m) + ".txt";
            out[m].open(paths[m], std::ios::binary);
        }
        int n = 0;
        for (GridSpottingMatrix* s : gridtest::SpottingMatrices(*grid)) {
            // These casts rely on the two levels made by Grid: a spotting matrix lies in a block
            // matrix, which lies in a field matrix.
            auto* block = static_cast<GridFieldMatrix*>(s->GetContainer());
            auto* field = static_cast<GridFieldMatrix*>(block->GetContainer());
            const int32_t b = block->IndexOf(s->GetOwner());
            const int32_t f = field->IndexOf(block->GetOwner());
            const std::string fieldLabel = field->GetLabel(block->GetOwner()).StdString();
            const std::string blockLabel = block->GetLabel(s->GetOwner()).StdString();
            for (GridDot* d = s->begin(); d != s->end(); ++d, ++n) {
                const auto total = s->GetTotalLogicIndex(d);
                const std::string spot =
                    s->GetInfo()->GetLabelText(s->row(d), s->col(d), true, true).StdString();
                // One key per mode, with 1-based numbers. Mode 3 splits the running indices by 2
                // fields and 6 blocks a row: block 13 becomes column 13 % 6 + 1 = 2 and row 13 / 6
                // + 1 = 3. The order of the parts must match the columns table in BM_Import, and
                // their number kKeyColumns.
                const std::string lines[4] = {
                    s->GetLabel(d).StdString(),
                    std::to_string(total.B() + 1) + "\t" + std::to_string(total.A() + 1),
                    fieldLabel + "\t" + blockLabel + "\t" + spot,
                    std::to_string(f % 2 + 1) + "\t" + std::to_string(f / 2 + 1) + "\t" +
                        std::to_string(b % 6 + 1) + "\t" + std::to_string(b / 6 + 1) + "\t" +
                        std::to_string(s->col(d) + 1) + "\t" + std::to_string(s->row(d) + 1)};
                for (int m = 0; m < 4; ++m) {
                    // A repeated key would overwrite the earlier entry and lower the line count
                    // that Label takes from the map's size.
                    keys[m][lines[m]] = n;
                    // Spot 7 gets its key, then "gene 7" in quotes and ID7, separated by tabs. The
                    // files are opened as binary, so the line end is written exactly as given
                    // here.
                    out[m] << lines[m] << "\t\"gene " << n << "\"\tID" << n << "\r\n";
                }
            }
        }
    }
    ~Tables()
    {
        for (const std::string& p : paths)
            std::remove(p.c_str());
    }
};

const Tables& Files()
{
    // Written on first use and shared by all modes; the destructor removes the files at normal
    // program exit.
    static const Tables tables;
    return tables;
}

// The key columns of each mode before the name and the identifier.
constexpr int kKeyColumns[4] = {1, 2, 3, 6};

// The lines, the table's bytes and its key columns.
std::string Label(int mode)
{
    // Opened at its end, so that tellg gives the file size.
    std::ifstream in(Files().paths[mode], std::ios::binary | std::ios::ate);
    return VexaBench::SetUp()
        .Count(int64_t(Files().keys[mode].size()), "lines")
        .Count(int64_t(in.tellg()), "bytes")
        .Count(kKeyColumns[mode], "key columns")
        .Text();
}

void BM_Baseline(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const Tables& t = Files();
    const SV::String path(t.paths[mode].c_str());
    std::string line;
    for (auto _ : state) {
        // Opening and closing the file are part of the measured time, as the import also starts
        // from a path.
        const int handle = openFile(path, XFILE_READ);
        FileLineReader lines(handle);
        int64_t found = 0;
        for (;;) {
            const unsigned short end = lines.Next(line);
            // 0xFFFF marks the end of the file. With an empty line nothing is left; with text, a
            // last line without a line end is still looked up before the loop stops below.
            if (end == 0xFFFF && line.empty()) break;
            // The key: the line up to the tab before the name.
            size_t at = 0;
            // Finds the tab that ends the last key column, stepping over the previous tab from the
            // second search on. In mode 1, a line starting with 12, tab, 7, tab gives positions 2
            // and 4, so the key is the first 4 characters. With too few tabs the whole line
            // becomes the key.
            for (int k = 0; k < kKeyColumns[mode] && at != std::string::npos; ++k)
                at = line.find('\t', at + (k ? 1 : 0));
            const auto it = t.keys[mode].find(line.substr(0, at));
            if (it != t.keys[mode].end()) found += it->second;
            if (end == 0xFFFF) break;
        }
        (void)closeFile(handle);
        // Using the sum keeps the compiler from dropping the look-ups.
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(Label(mode));
}

void BM_Import(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const Tables& t = Files();
    std::unique_ptr<GridArray> grid = Grid();
    ImportNameTableInfo info;
    info.SetMode(short(mode));
    // Gives every column a known value first; the loop below sets only those that the mode uses.
    for (int c = 0; c < ImportNameTableInfo::COLUMN_COUNT; ++c)
        info.SetColumn(ImportNameTableInfo::Column(c), 0);
    // Shorter rows are filled up with zero values, which are not real entries, so read only the
    // first kKeyColumns[mode] of a row.
    const ImportNameTableInfo::Column columns[4][6] = {
        {ImportNameTableInfo::COL_LABEL},
        {ImportNameTableInfo::COL_COLUMN_INDEX, ImportNameTableInfo::COL_ROW_INDEX},
        {ImportNameTableInfo::COL_FIELD_LABEL, ImportNameTableInfo::COL_BLOCK_LABEL,
         ImportNameTableInfo::COL_SPOT_LABEL},
        {ImportNameTableInfo::COL_FIELD_COLUMN, ImportNameTableInfo::COL_FIELD_ROW,
         ImportNameTableInfo::COL_BLOCK_COLUMN, ImportNameTableInfo::COL_BLOCK_ROW,
         ImportNameTableInfo::COL_SPOT_COLUMN, ImportNameTableInfo::COL_SPOT_ROW}};
    for (int k = 0; k < kKeyColumns[mode]; ++k)
        info.SetColumn(columns[mode][k], short(k));
    // Columns count from 0, so the name comes right after the keys: in mode 3 the keys take 0 to
    // 5, the name 6 and the identifier 7.
    info.SetLink(ImportNameTableInfo::LINK_NAME,
                 {short(kKeyColumns[mode]), SV::String("Name"), {}});
    info.SetLink(ImportNameTableInfo::LINK_ID,
                 {short(kKeyColumns[mode] + 1), SV::String("ID"), {}});
    const SV::String path(t.paths[mode].c_str());
    std::array<UrlLink, 5> saved;
    for (auto _ : state) {
        // The importer is made anew in each pass, so whatever it prepares from the grid is timed
        // too. The grid itself is kept, so later passes import into spots that an earlier one has
        // already been through.
        const NameTableImportResult r =
            NameTableImporter(*grid, info).Run(path, saved, {}, nullptr);
        // An import that missed spots could look fast, so a count other than the grid's 60,000 is
        // reported as an error.
        if (r.lines != 60000) state.SkipWithError("not every line named its spot");
        benchmark::DoNotOptimize(r.lines);
    }
    state.SetLabel(VexaBench::SetUp().Grid(*grid).Text() + ", " + Label(mode));
}

// Runs modes 0 to 3 as separate benchmarks; the argument indexes every four-element array here.
BENCHMARK(BM_Baseline)
    ->Name("name_table/baseline")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Name("name_table/import")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
