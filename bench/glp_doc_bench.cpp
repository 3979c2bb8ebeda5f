// The audit trail of an evaluation against the same work without it:
// - saving an evaluation with its trail of 10,000 entries (staged beside
//   the file, put in place after it) and opening it (copied and checked
//   against the stored digest), against the same evaluation without the
//   audit-trail block;
// - a recorded change (the settings' filter, the append, the refresh) on a
//   trail of 10,000 entries against one of 10 (goal: the same);
// - dragging the trail window's thumb over all 10,000 entries (each entry
//   made the top one and the window drawn) against one read of the file.
#include "bench/bench_util.h"

#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/data/x_data.h"
#include "framework/files/signing_keys.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_info_types.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string f =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/glp_doc_bench." + std::to_string(getpid());
        (void)createDirectory(SV::String(f.c_str()));
        return f;
    }();
    return folder;
}

// Every evaluation is signed as a save signs it: an evaluation holding a
// trail digest without a signature does not open.
const MessageSigner& Signer()
{
    static const std::unique_ptr<MessageSigner> signer = [] {
        const SigningKeys keys(SV::String((Folder() + "/keys").c_str()));
        const XERROR e = keys.EnsureKeyPair();
        SV::String problem;
        std::unique_ptr<MessageSigner> made = keys.CreateSigner(&problem);
        if (e != XERR_NONE || !made) {
            std::fprintf(stderr, "no signing key in %s (%d): %s\n", keys.GetFolder().GetStr(),
                         int(e), problem.GetStr());
            std::abort();
        }
        return made;
    }();
    return *signer;
}

AuditTrailInfo Change(int n)
{
    AuditTrailInfo info(200);
    info.SetUserName(SV::String("Laboratory User"));
    info.SetUserId(SV::String("labuser"));
    info.SetReason(SV::String("Typing error"));
    info.AddChange(0xFFFF,
                   SV::String("Region ") + SV::String(int32_t(n)) +
                       SV::String(" name 'Liver' changed to 'Kidney'"),
                   false);
    return info;
}

// An evaluation with a description of some size, and optionally its
// audit-trail data with a trail of the given number of entries.
struct Evaluation
{
    explicit Evaluation(int entries)
    {
        SV::TestSupport::EnsureApplication();
        std::string text(20000, 'a');
        data.ChangeDescription(SV::String(std::string_view(text)));
        if (entries == 0) return;
        settings.SetFlag(GlpInfo::GLP_APPLIED, true);
        part = std::make_unique<GlpDocData>(nullptr, GlpDocData::XID, &data, &settings);
        for (int n = 1; n < entries; ++n)
            if (part->GetTrail().Append(Change(n)) != XERR_NONE) std::abort();
    }

    XERROR Write(const std::string& file)
    {
        XERROR e = XERR_NONE;
        {
            XLoader writer(file.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr,
                           XLOADER_BACKUP | XLOADER_SIGNABLE);
            e = writer.Write(XLoadList::RegisterLink([this](XLoadList* l, short a, void* u) {
                                 data.Registrate(l, a, u);
                                 if (part) l->Registrate(GlpDocData::XID, part.get());
                             }),
                             nullptr);
            if (e == XERR_NONE && part) e = part->ContentWritten(writer);
            if (e == XERR_NONE) e = XERROR(writer.Sign(SV::String("Vexa"), Signer()));
            const XERROR closed = XERROR(writer.Close());
            if (e == XERR_NONE) e = closed;
        }
        if (part) part->FileWritten(SV::String(file.c_str()), e);
        return e;
    }
    XERROR Read(const std::string& file)
    {
        XLoader reader(file.c_str(), XLOAD_LOAD);
        return reader.Read(XLoadList::RegisterLink([this](XLoadList* l, short a, void* u) {
                               data.Registrate(l, a, u);
                               if (part) l->Registrate(GlpDocData::XID, part.get());
                           }),
                           nullptr);
    }

    XData data;
    D2DensitometryGlpInfo settings;
    std::unique_ptr<GlpDocData> part;
};

void Save(benchmark::State& state, int entries, const char* name)
{
    Evaluation e(entries);
    const std::string file = Folder() + "/" + name;
    for (auto _ : state)
        if (e.Write(file) != XERR_NONE) std::abort();
    VexaBench::Setup()
        .Add("trail entries", entries)
        .Add("evaluation", entries ? "with its audit-trail block" : "without an audit-trail block")
        .Add("signed", "yes")
        .Report(state);
}

void SaveBaseline(benchmark::State& state)
{
    Save(state, 0, "plain.vdx");
}

void SaveWithTrail(benchmark::State& state)
{
    Save(state, 10000, "trailed.vdx");
}

void Open(benchmark::State& state, int entries, const char* name)
{
    Evaluation e(entries);
    const std::string file = Folder() + "/" + name;
    if (e.Write(file) != XERR_NONE) std::abort();
    for (auto _ : state)
        if (e.Read(file) != XERR_NONE) std::abort();
    VexaBench::Setup()
        .Add("trail entries", entries)
        .Add("evaluation", entries ? "with its audit-trail block" : "without an audit-trail block")
        .Report(state);
}

void OpenBaseline(benchmark::State& state)
{
    Open(state, 0, "plain-open.vdx");
}

void OpenWithTrail(benchmark::State& state)
{
    Open(state, 10000, "trailed-open.vdx");
}

// The trails grow by the changes recorded; a limited number of iterations
// keeps them near their sizes.
void Record(benchmark::State& state, int entries)
{
    Evaluation e(entries);
    AuditTrailInfo info = Change(0);
    for (auto _ : state) {
        AuditTrailInfo copy = info;
        if (e.part->TrailChanges(copy, nullptr)) std::abort();
    }
    VexaBench::Setup()
        .Add("trail entries", entries)
        .Add("recorded", "one change a run")
        .Report(state);
}

void RecordSmall(benchmark::State& state)
{
    Record(state, 10);
}

void RecordLarge(benchmark::State& state)
{
    Record(state, 10000);
}

void ReadTrailOnce(benchmark::State& state)
{
    Evaluation e(10000);
    const SV::String path = e.part->GetTrail().GetFileName();
    // Read with the C library: the working trail holds its file open
    // without sharing, and the file layer's open waits for it.
    for (auto _ : state) {
        FILE* f = std::fopen(path.GetStr(), "rb");
        if (!f) std::abort();
        std::vector<uint8_t> bytes(size_t(1) << 20);
        size_t total = 0;
        for (size_t n; (n = std::fread(bytes.data(), 1, bytes.size(), f)) > 0;)
            total += n;
        std::fclose(f);
        if (total == 0) std::abort();
        benchmark::DoNotOptimize(bytes.data());
    }
    VexaBench::Setup().Add("trail entries", 10000).Add("read", "the file once").Report(state);
}

void DragThumb(benchmark::State& state)
{
    Evaluation e(10000);
    AuditTrailFile& trail = e.part->GetTrail();
    SV::VirtualDevice window;
    if (!window.SetOutputSizePixel(SV::T_SIZE<short>(900, 160))) std::abort();
    for (auto _ : state)
        for (long n = 1; n <= trail.GetEntryCount(); ++n) {
            (void)trail.GoToEntry(n);
            trail.DrawEntries(window);
        }
    VexaBench::Setup()
        .Add("trail entries", 10000)
        .Add("drag", "every entry made the top one, the window drawn")
        .Report(state);
}

} // namespace

BENCHMARK(SaveBaseline)->Name("glp_save/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveWithTrail)
    ->Name("glp_save/trail_10000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenBaseline)->Name("glp_open/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenWithTrail)
    ->Name("glp_open/trail_10000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RecordSmall)
    ->Name("glp_change/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->UseRealTime();
BENCHMARK(RecordLarge)
    ->Name("glp_change/at_10000")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->UseRealTime();
BENCHMARK(ReadTrailOnce)->Name("glp_thumb/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DragThumb)->Name("glp_thumb/drag_10000")->Unit(benchmark::kMillisecond)->UseRealTime();
