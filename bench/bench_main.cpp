// Main of every benchmark program: runs the benchmarks with the console
// reporter and then prints each kernel's time as a multiple of its group's
// baseline (bench_util.h explains the names), with the set-up the kernel
// reported through its label (state.SetLabel: spots, ring pixels a spot,
// lanes, bytes ...), so that each ratio stands beside what it measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Splits "<group>/<kernel>[/args...]" into the group and the rest with the
// kernel name taken out, so that kernel and baseline of the same arguments
// share a key.
bool SplitName(const std::string& name, std::string& key, std::string& kernel)
{
    const size_t first = name.find('/');
    if (first == std::string::npos) return false;
    const size_t second = name.find('/', first + 1);
    kernel = name.substr(first + 1,
                         second == std::string::npos ? std::string::npos : second - first - 1);
    key = name.substr(0, first) + (second == std::string::npos ? "" : name.substr(second));
    return true;
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string key, kernel;
            if (!SplitName(run.benchmark_name(), key, kernel)) continue;
            const double t = run.GetAdjustedRealTime();
            if (kernel == "baseline")
                baselines_[key] = {t, run.report_label};
            else
                kernels_.push_back({run.benchmark_name(), key, t, run.report_label});
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (kernels_.empty()) return;
        std::printf("\nRatio to the baseline of the same group (lower is better):\n");
        for (const Entry& e : kernels_) {
            auto it = baselines_.find(e.key);
            if (it == baselines_.end() || it->second.time <= 0)
                std::printf("  %-60s (no baseline)", e.name.c_str());
            else
                std::printf("  %-60s %8.2f", e.name.c_str(), e.time / it->second.time);
            // A kernel without a label of its own measured its baseline's set-up.
            const std::string& setup =
                !e.setup.empty() || it == baselines_.end() ? e.setup : it->second.setup;
            if (!setup.empty()) std::printf("  [%s]", setup.c_str());
            std::printf("\n");
        }
    }

private:
    struct Entry
    {
        std::string name, key;
        double time;
        std::string setup;
    };
    struct Baseline
    {
        double time;
        std::string setup;
    };
    std::map<std::string, Baseline> baselines_;
    std::vector<Entry> kernels_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
