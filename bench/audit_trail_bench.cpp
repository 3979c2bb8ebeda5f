// The audit-trail module's files against plain work on the same bytes:
// - the digest of a 10,000-entry trail against SHA-256 of the file's bytes
//   read whole (goal: at most 3 times);
// - appending to a trail of 10,000 entries against appending to one of 10
//   (the same: nothing walks the trail);
// - going to 1,000 random entries of 10,000 against one read of the file;
// - reading 10,000 master names once against reading 1,000 ten times (the
//   same: the reader is linear);
// - collecting the print pages of a 10,000-entry trail against one read of
//   the file, and those of 1,000 entries ten times (at most 11 times: the
//   pages are laid out entry by entry);
// - the differences of two tables of 10,000 names against those of 1,000
//   ten times (the same: both tables are indexed by name and id).
#include "bench/bench_util.h"

#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "data2d/names/name_table.h"
#include "gui/print_job.h"
#include "modules/audit-trail/audit_trail_file.h"
#include "modules/audit-trail/audit_trail_print.h"
#include "modules/audit-trail/master_table_compare.h"
#include "modules/audit-trail/master_table_text.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// The folder is made on the first call and its path kept in a static, so every trail, name list
// and working copy of this process lands in the same place. The process id in the name keeps two
// runs at the same time apart.
std::string Folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or an empty TMPDIR both fall back to /tmp; process 42 then gets
        // /tmp/audit_trail_bench.42.
        std::string f = std::string(tmp && *tmp ? tmp : "/tmp") + "/audit_trail_bench." +
                        std::to_string(getpid());
        (void)createDirectory(SV::String(f.c_str()));
        return f;
    }();
    return folder;
}

// Makes one entry with a user, a reason and two changes. Only the region number in the first
// change depends on n, so entries differ in text but hardly in size.
AuditTrailInfo Change(int n)
{
    AuditTrailInfo info(1002);
    info.SetUserName(SV::String("Laboratory User"));
    info.SetUserId(SV::String("labuser"));
    info.SetReason(SV::String("Typing error"));
    info.AddChange(3000,
                   SV::String("Region ") + SV::String(int32_t(n)) +
                       SV::String(" name 'Liver' changed to 'Kidney'"),
                   true);
    info.AddChange(3000, SV::String("Region volume recalculated"), true);
    return info;
}

// A trail file of the given number of entries, made once per size.
std::string TrailOf(int entries)
{
    const std::string path = Folder() + "/trail" + std::to_string(entries) + ".vl~";
    // The file itself marks the work as done: a second call for the same size returns at once. The
    // entry count in the name keeps the sizes apart.
    if (access(path.c_str(), F_OK) == 0) return path;
    AuditTrailFile trail;
    // Create takes change 0, which is why the loop below starts at 1: for 10 entries, Create is
    // followed by nine appends with changes 1 to 9. A failure ends the program, so that no
    // benchmark measures a shorter trail.
    if (trail.Create(SV::String(path.c_str()), Change(0)) != XERR_NONE) std::abort();
    for (int n = 1; n < entries; ++n)
        if (trail.Append(Change(n)) != XERR_NONE) std::abort();
    return path;
}

// A working copy of the trail, opened.
std::unique_ptr<AuditTrailFile> Open(int entries, const char* name)
{
    // The shared file from TrailOf serves only as the source of the copy. Benchmarks that append
    // therefore change their own file, and the next user of TrailOf still finds the stated number
    // of entries.
    auto trail = std::make_unique<AuditTrailFile>();
    const SV::String work((Folder() + "/" + name).c_str());
    if (trail->Create(work, AuditTrailInfo()) != XERR_NONE) std::abort();
    // TrailOf may have to build the source here, entry by entry. Callers open the trail before
    // their timed loop to keep that cost out of the result.
    if (trail->CopyFrom(SV::String(TrailOf(entries).c_str())) != XERR_NONE) std::abort();
    return trail;
}

std::vector<uint8_t> Contents(const std::string& path)
{
    const int h = openFile(SV::String(path.c_str()), XFILE_READ);
    // The buffer gets its full size first because ReadOK fills it in place; a failed read aborts
    // rather than hand back partly filled bytes.
    std::vector<uint8_t> bytes(sizeOfFile(h));
    if (!ReadOK(h, bytes.data(), uint32_t(bytes.size()))) std::abort();
    (void)closeFile(h);
    return bytes;
}

void DigestBaseline(benchmark::State& state)
{
    const std::string path = TrailOf(10000);
    for (auto _ : state) {
        // The read belongs to the timed work, so the baseline is file access plus hashing and not
        // hashing alone.
        const std::vector<uint8_t> bytes = Contents(path);
        // A digest object gathers state with each Update, so each run starts with a new one.
        std::unique_ptr<MessageDigest> d(MessageDigest::CreateSHA256());
        d->Update(bytes.data(), uint32_t(bytes.size()));
        benchmark::DoNotOptimize(d->GetDigest());
    }
    VexaBench::Setup()
        .Add("trail entries", 10000)
        .Bytes("file read whole and digested", Contents(path).size())
        .Report(state);
}

void ComputeDigest(benchmark::State& state)
{
    // Opened once: the timed loop repeats the digest on the same open trail and leaves out the
    // copying.
    const auto trail = Open(10000, "digest.vl~");
    for (auto _ : state)
        benchmark::DoNotOptimize(trail->ComputeDigest());
    VexaBench::Setup().Add("trail entries", 10000).Add("work", "the trail's digest").Report(state);
}

// The trails grow by the appended entries; a limited number of iterations
// keeps them near their sizes.
void AppendTo(benchmark::State& state, int entries, const char* name)
{
    const auto trail = Open(entries, name);
    // Built once before the loop, so that putting the entry's strings together is not counted as
    // appending.
    const AuditTrailInfo info = Change(1);
    for (auto _ : state)
        if (trail->Append(info) != XERR_NONE) std::abort();
    VexaBench::Setup()
        .Add("trail entries", entries)
        .Add("appended", "one entry a run")
        .Report(state);
}

void AppendSmall(benchmark::State& state)
{
    AppendTo(state, 10, "small.vl~");
}

void AppendLarge(benchmark::State& state)
{
    AppendTo(state, 10000, "large.vl~");
}

void ReadOnce(benchmark::State& state)
{
    // Getting the path first builds the trail if needed, outside the timing. The function is
    // registered twice, as the baseline of the page group and of the random access group.
    const std::string path = TrailOf(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(Contents(path));
    VexaBench::Setup()
        .Add("trail entries", 10000)
        .Bytes("file read whole", Contents(path).size())
        .Report(state);
}

void GoToRandomEntries(benchmark::State& state)
{
    const auto trail = Open(10000, "goto.vl~");
    // The fixed seed gives the same sequence of entries in every run, which keeps results
    // comparable.
    std::mt19937 random(7);
    std::vector<long> numbers(1000);
    // Entry numbers start at 1: a remainder of 0 becomes entry 1 and 9999 becomes entry 10000.
    // Numbers may repeat.
    for (long& n : numbers)
        n = long(random() % 10000) + 1;
    for (auto _ : state)
        for (long n : numbers)
            benchmark::DoNotOptimize(trail->GoToEntry(n));
    VexaBench::Setup()
        .Add("trail entries", 10000)
        .Add("entries gone to", numbers.size())
        .Add("order", "random")
        .Report(state);
}

std::string NamesOf(int count)
{
    const std::string path = Folder() + "/names" + std::to_string(count) + ".txt";
    // As with the trails, an existing file of this size is used again.
    if (access(path.c_str(), F_OK) == 0) return path;
    MasterNameTable table;
    table.SetName(SV::String("Organs"));
    table.SetId(SV::String("ORG"));
    // The running number makes each name and each id unique, such as "Organ region 7" with "R7".
    for (int n = 0; n < count; ++n)
        table.push_back(NameTable::Entry(SV::String("Organ region ") + SV::String(int32_t(n)),
                                         SV::String("R") + SV::String(int32_t(n))));
    if (WriteMasterTableText(SV::String(path.c_str()), table) != XERR_NONE) std::abort();
    return path;
}

void ReadThousandTenTimes(benchmark::State& state)
{
    const SV::String path(NamesOf(1000).c_str());
    for (auto _ : state)
        for (int k = 0; k < 10; ++k) {
            // A new table for each pass, so that none starts with the names of the one before. Ten
            // passes read 10,000 names in total, as many as the single large read.
            MasterNameTable table;
            if (ReadMasterTableText(path, table) != XERR_NONE) std::abort();
        }
    VexaBench::Setup().Add("names", 1000).Add("times", 10).Report(state);
}

void ReadTenThousand(benchmark::State& state)
{
    const SV::String path(NamesOf(10000).c_str());
    for (auto _ : state) {
        MasterNameTable table;
        if (ReadMasterTableText(path, table) != XERR_NONE) std::abort();
    }
    VexaBench::Setup().Add("names", 10000).Add("times", 1).Report(state);
}

// The pages of the trail's entries on the PDF printer, collected `times`
// times.
void CollectPages(benchmark::State& state, int entries, int times)
{
    SV::TestSupport::EnsureApplication();
    SV::Printer printer(SV::String(SV::Printer::PDF_PRINTER_NAME));
    // Each of the two sizes in use has its own working file. Any size other than 1000 would take
    // the second name.
    const auto trail = Open(entries, entries == 1000 ? "print1000.vl~" : "print10000.vl~");
    const AuditTrailPrintInfo info;
    for (auto _ : state)
        for (int k = 0; k < times; ++k) {
            // A new job each time starts with its own print list, so the items of earlier passes
            // do not pile up.
            XPrintJob job(&printer, false);
            job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799),
                        SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
            job.GetPrintList().AddItem(new NewPagePrintItem(false));
            if (!trail->PrintEntries(job.GetPrintList(), info)) std::abort();
            benchmark::DoNotOptimize(job.GetPrintList().GetItems().size());
        }
    VexaBench::Setup()
        .Add("trail entries", entries)
        .Add("times", times)
        .Add("printer", "PDF")
        .Report(state);
}

void CollectThousandTenTimes(benchmark::State& state)
{
    CollectPages(state, 1000, 10);
}

void CollectTenThousand(benchmark::State& state)
{
    CollectPages(state, 10000, 1);
}

// Two tables of n names: a third of the ids changed, a tenth of the names
// new.
std::pair<MasterNameTable, MasterNameTable> TablesOf(int n)
{
    MasterNameTable current, next;
    for (int k = 0; k < n; ++k) {
        const SV::String name = SV::String("Organ region ") + SV::String(int32_t(k));
        current.push_back(NameTable::Entry(name, SV::String("R") + SV::String(int32_t(k))));
        // The two changes overlap: entry 3 gets only a new id (S3), entry 10 only a new name, and
        // entries 0 and 30 both. Of 1,000 entries, 334 ids and 100 names differ, 34 of them in the
        // same entry.
        next.push_back(
            NameTable::Entry(k % 10 == 0 ? name + " new" : name,
                             SV::String(k % 3 == 0 ? "S" : "R") + SV::String(int32_t(k))));
    }
    return {current, next};
}

void CompareThousandTenTimes(benchmark::State& state)
{
    const auto tables = TablesOf(1000);
    // The changed table goes first and the current one second, here and in the large comparison,
    // so both do the same kind of work.
    for (auto _ : state)
        for (int k = 0; k < 10; ++k)
            benchmark::DoNotOptimize(MasterTableDifferences(tables.second, tables.first));
    VexaBench::Setup().Add("names a table", 1000).Add("times", 10).Report(state);
}

void CompareTenThousand(benchmark::State& state)
{
    const auto tables = TablesOf(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(MasterTableDifferences(tables.second, tables.first));
    VexaBench::Setup().Add("names a table", 10000).Add("times", 1).Report(state);
}

} // namespace

BENCHMARK(ReadOnce)->Name("trail_pages/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CollectThousandTenTimes)
    ->Name("trail_pages/collect_1000_x10")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CollectTenThousand)
    ->Name("trail_pages/collect_10000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CompareThousandTenTimes)
    ->Name("master_compare/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CompareTenThousand)
    ->Name("master_compare/compare_10000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Real time is reported because waiting for the disk would not show up in CPU time.
BENCHMARK(DigestBaseline)
    ->Name("trail_digest/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ComputeDigest)
    ->Name("trail_digest/compute")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// With the count fixed at 3,000, this trail grows from 10 to 3,010 entries and the large one from
// 10,000 to 13,000, so the two stay clearly apart in size.
BENCHMARK(AppendSmall)
    ->Name("trail_append/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->UseRealTime();
BENCHMARK(AppendLarge)
    ->Name("trail_append/at_10000")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->UseRealTime();
BENCHMARK(ReadOnce)->Name("trail_goto/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GoToRandomEntries)
    ->Name("trail_goto/random_1000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReadThousandTenTimes)
    ->Name("master_names/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReadTenThousand)
    ->Name("master_names/read_10000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
