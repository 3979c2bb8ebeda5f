// The program's start up to its main window with the event loop running,
// with SANE and the backends of the system installed ("start/sane", SANE's
// own configuration) against a start with scanners switched off (a SANE
// configuration naming no backend). Each start is a process of its own
// with folders of its own (nothing remembered, no scanner either), timed
// from the fork to the child's word that its event loop runs.
#include "bench/bench_util.h"

#include "app/vexa_app.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/svmain.h"
#include "platform/sv/timer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fires every few milliseconds until the program's event loop runs, then
// tells the parent and ends the process.
class Watch : public SV::AutoTimer
{
public:
    Watch(VexaApp& app, int out) : m_app(app), m_out(out) { SetTimeout(2); }
    void Timeout() override
    {
        if (!m_app.IsInExecute()) return;
        const char up = 1;
        if (write(m_out, &up, 1) != 1) _exit(2);
        _exit(0);
    }

private:
    VexaApp& m_app;
    int m_out;
};

std::string MakeFolder(const std::string& base, const char* name)
{
    const std::string path = base + "/" + name;
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0700);
    return path;
}

// The child: folders of its own, then the program's start.
[[noreturn]] void Start(const std::string& base, bool sane, int out)
{
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                          "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR", "VEXA_SHARED_DIR", "TMPDIR"})
        setenv(v, MakeFolder(base, v).c_str(), 1);
    if (sane) {
        unsetenv("SANE_CONFIG_DIR");
    } else {
        const std::string off = MakeFolder(base, "sane-off");
        std::ofstream(off + "/dll.conf") << "# no backends\n";
        setenv("SANE_CONFIG_DIR", off.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vexa510";
    static char* args[] = {name, nullptr};
    SV::ImplCreateToolkitApplication(argc, args);
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([](const SV::MessageInfo&) { return SV::RET_OK; });
    answers.OnDialog([](SV::ModalDialog&) {});
    answers.OnUnanswered([](const std::string&) {});
    VexaApp app;
    Watch watch(app, out);
    watch.Start();
    char program[] = "vexa510";
    char noSplash[] = "-d";
    char* argv[] = {program, noSplash, nullptr};
    app.Main(2, argv);
    _exit(3); // the loop ended without the main window
}

void StartToWindow(benchmark::State& state, bool sane)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/start-bench-" +
                             std::to_string(getpid()) + (sane ? "-sane" : "-off");
    int run = 0;
    for (auto _ : state) {
        const std::string base = root + "/" + std::to_string(run++);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const auto begin = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            Start(base, sane, pipeFds[1]);
        }
        close(pipeFds[1]);
        char up = 0;
        const bool ok = child > 0 && read(pipeFds[0], &up, 1) == 1;
        const auto end = std::chrono::steady_clock::now();
        close(pipeFds[0]);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        if (!ok) {
            state.SkipWithError("the program did not come up");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    VexaBench::Setup()
        .Add("start", "fork to the event loop running")
        .Add("scanners", sane ? "SANE with the system's backends" : "switched off")
        .Report(state);
}

void StartScannersOff(benchmark::State& s)
{
    StartToWindow(s, false);
}
void StartWithSane(benchmark::State& s)
{
    StartToWindow(s, true);
}

BENCHMARK(StartScannersOff)
    ->Name("start/baseline")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartWithSane)
    ->Name("start/sane")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
