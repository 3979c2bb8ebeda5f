// The 1D data library's kernels on profiles of 10,000 samples, each against
// a plain reference computing the same result in the same run: binomial
// smoothing at FWHM 20 and 1330 and the running median of 201 against a
// direct evaluation per sample, the rolling disk of radius 200 against its
// definition with every index tested, the band values of 100 lanes x 3
// channels x 50 bands against one plain sum over the same samples, and the
// lower hull of a dish-shaped profile (every sample a hull node) against a
// monotone chain.
#include "bench/bench_util.h"

#include "data1d/baseline/base_line.h"
#include "data1d/baseline/base_searcher.h"
#include "data1d/peak/peak_list.h"
#include "data1d/profile/raw_transformation.h"
#include "data1d/tools/array_util.h"
#include "data1d/tools/smooth_tools.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr size_t kSamples = 10000;

// A ramp from 100 to about 200 with two Gaussian humps, one of height 800 and sigma 40 at sample
// 3000, one of height 500 and sigma 120 at 7000, plus noise of 0 to 31.875. No value falls below
// 100. A reference and its kernel both take the default seed, so they work on the same input.
std::vector<double> Profile(size_t n = kSamples, std::uint32_t seed = 7)
{
    const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(n, seed);
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = double(i);
        v[i] = 100 + 0.01 * x + 800 * std::exp(-0.5 * std::pow((x - 3000) / 40, 2)) +
               500 * std::exp(-0.5 * std::pow((x - 7000) / 120, 2)) + noise[i] / 8.0;
    }
    return v;
}

// ------------------------------------------------------------- smoothing

// The binomial mask applied sample by sample, every tap mirrored by index tests.
void NaiveBinomial(benchmark::State& state)
{
    const std::vector<double> in = Profile();
    const double fwhm = double(state.range(0));
    // The number of taps grows with the FWHM and is forced odd so that the mask has a middle tap.
    // FWHM 20 gives 2 + 15 = 17 taps; 1330 gives 2 + 997 = 999, the fraction of 997.5 being cut
    // off.
    long w = 2 + long(0.75 * fwhm);
    if (w % 2 == 0) ++w;
    std::vector<double> mask;
    SmoothTools::PascalschesDreieckReiheMake(mask, unsigned(w));
    // Dividing by the sum of the taps keeps a constant profile at its level, whatever scale the
    // mask comes in.
    double sum = 0;
    for (double m : mask)
        sum += m;
    const long n = long(in.size());
    const long h = w / 2;
    std::vector<double> out(in.size());
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) {
            double acc = 0;
            for (long k = 0; k < w; ++k) {
                long j = i - h + k;
                // Mirrors with the end sample repeated: index -1 reads sample 0, -2 reads 1, and n
                // reads n - 1. One reflection is enough because half the mask, at most 499, is far
                // shorter than the profile.
                if (j < 0) j = -j - 1;
                if (j >= n) j = 2 * n - 1 - j;
                acc += mask[size_t(k)] * in[size_t(j)];
            }
            out[size_t(i)] = acc / sum;
        }
        benchmark::DoNotOptimize(out.data());
    }
    VexaBench::Setup()
        .Add("samples", in.size())
        .Add("FWHM", double(state.range(0)))
        .Add("taps", int64_t(w))
        .Report(state);
}

void Binomial(benchmark::State& state)
{
    const std::vector<double> in = Profile();
    std::vector<double> out;
    for (auto _ : state) {
        // Takes the FWHM itself, whereas the reference works out its taps beforehand, outside the
        // timed loop.
        SmoothTools::SmoothForPeaksOfFWHM(out, in, double(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
    VexaBench::Setup().Add("samples", in.size()).Add("FWHM", double(state.range(0))).Report(state);
}

// The median of each window copied and partially sorted anew.
void NaiveMedian(benchmark::State& state)
{
    const std::vector<double> in = Profile();
    const long n = long(in.size());
    // Half the window: 2 * 100 + 1 = 201 samples, which must agree with the 201 passed to
    // MedianFilter in Median.
    const long h = 100;
    std::vector<double> window(size_t(2 * h + 1)), out(in.size());
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) {
            // Past the ends the end sample is repeated. At i = 0 the window holds 101 copies of
            // the first sample among 201 values, so the median there is that sample itself.
            for (long k = -h; k <= h; ++k)
                window[size_t(k + h)] = in[size_t(std::clamp(i + k, 0L, n - 1))];
            // Only the middle element has to be in its sorted place, so a full sort is not needed.
            // The call shuffles the window, which is why it is filled from the input again for
            // each sample.
            std::nth_element(window.begin(), window.begin() + h, window.end());
            out[size_t(i)] = window[size_t(h)];
        }
        benchmark::DoNotOptimize(out.data());
    }
    VexaBench::Setup().Add("samples", in.size()).Add("window", 2 * h + 1).Report(state);
}

void Median(benchmark::State& state)
{
    const std::vector<double> in = Profile();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        SmoothTools::MedianFilter(out.data(), in.data(), long(in.size()), 0, -1, 201);
        benchmark::DoNotOptimize(out.data());
    }
    VexaBench::Setup().Add("samples", in.size()).Add("window", 201).Report(state);
}

// The rolling disk by its definition, every disk position tested against the ends.
void NaiveDisk(benchmark::State& state)
{
    const std::vector<double> in = Profile();
    std::vector<double> disk, out(in.size());
    (void)ArrayUtil::MakeHalfCircle(disk, 200);
    const long n = long(in.size());
    const long L = long(disk.size());
    for (auto _ : state) {
        // The output gathers maxima, so it must start below any value a disk can reach, and again
        // for each iteration, or results of the previous pass would remain.
        std::fill(out.begin(), out.end(), -1e100);
        // Disks hanging over either end count too, with only their inside part tested. At s = -L
        // nothing lies inside, so `a` keeps its 1e300 and the second loop writes nothing.
        for (long s = -L; s < n; ++s) {
            double a = 1e300;
            // `a` is the highest offset at which the disk still stays at or below the data
            // everywhere. The second loop raises the output to the disk at that height, so the
            // result is the upper edge of all disks pushed up from below and never exceeds the
            // profile, apart from rounding.
            for (long l = 0; l < L; ++l)
                if (s + l >= 0 && s + l < n) a = std::min(a, in[size_t(s + l)] - disk[size_t(l)]);
            for (long l = 0; l < L; ++l)
                if (s + l >= 0 && s + l < n)
                    out[size_t(s + l)] = std::max(out[size_t(s + l)], disk[size_t(l)] + a);
        }
        benchmark::DoNotOptimize(out.data());
    }
    VexaBench::Setup().Add("samples", in.size()).Add("disk radius", 200).Report(state);
}

void Disk(benchmark::State& state)
{
    const std::vector<double> in = Profile();
    // The disk is made before the loop, as in the reference, so neither side's time includes it.
    std::vector<double> disk, out;
    (void)ArrayUtil::MakeHalfCircle(disk, 200);
    for (auto _ : state) {
        (void)ArrayUtil::RollingDiskBkg(out, in, disk);
        benchmark::DoNotOptimize(out.data());
    }
    VexaBench::Setup().Add("samples", in.size()).Add("disk radius", 200).Report(state);
}

// ------------------------------------------------------------ band values

constexpr int kProfiles = 100 * 3;
constexpr int kBands = 50;

// 300 profiles, each with its own noise seed, a flat baseline of 100 that no sample falls below,
// and a band list. The bands touch without gaps: each is 10,000 / 50 = 200 samples wide, so band 1
// covers 200 to 399 with its middle at 300. Together they cover every sample once, which makes the
// plain sum a fair yardstick.
struct Lanes
{
    std::vector<std::vector<double>> samples, bases;
    std::vector<PeakList> lists;
    Lanes()
    {
        for (int p = 0; p < kProfiles; ++p) {
            samples.push_back(Profile(kSamples, std::uint32_t(p + 1)));
            bases.emplace_back(kSamples, 100.0);
            PeakList list;
            const int32_t width = int32_t(kSamples / kBands);
            for (int b = 0; b < kBands; ++b)
                list.AddPeak(Peak(b * width, b * width + width - 1, b * width + width / 2));
            lists.push_back(list);
        }
    }
};

void SumBaseline(benchmark::State& state)
{
    // Only the samples are read here, 3,000,000 values an iteration; the baselines and band lists
    // stay untouched.
    const Lanes lanes;
    for (auto _ : state) {
        double total = 0;
        for (const auto& s : lanes.samples)
            for (double v : s)
                total += v;
        benchmark::DoNotOptimize(total);
    }
    VexaBench::Setup()
        .Add("profiles", lanes.samples.size())
        .Add("samples a profile", kSamples)
        .Add("summed", "once")
        .Report(state);
}

void BuildPeaks(benchmark::State& state)
{
    // Not const, because BuildPeaks works on the lists themselves. The same lists are built again
    // in every iteration.
    Lanes lanes;
    for (auto _ : state) {
        for (int p = 0; p < kProfiles; ++p)
            lanes.lists[size_t(p)].BuildPeaks(PEAK_POS_CENTROID, lanes.samples[size_t(p)].data(),
                                              lanes.bases[size_t(p)].data(), kSamples);
        benchmark::DoNotOptimize(lanes.lists.data());
    }
    VexaBench::Setup()
        .Add("profiles", lanes.lists.size())
        .Add("bands a profile", lanes.lists.front().size())
        .Add("samples a band", kSamples / kBands)
        .Add("with", "a baseline")
        .Report(state);
}

// ------------------------------------------------------------ lower hull

std::vector<double> Dish()
{
    // A parabola falling from 2500 at the first sample to 0 at sample 5000 and rising to about
    // 2499 at the last. It bends upwards everywhere, so no sample lies on or above the line
    // between its neighbours and none can be left out of the hull.
    std::vector<double> v(kSamples);
    for (size_t i = 0; i < kSamples; ++i) {
        const double x = double(i) - kSamples / 2.0;
        v[i] = 1e-4 * x * x;
    }
    return v;
}

void ChainBaseline(benchmark::State& state)
{
    const std::vector<double> v = Dish();
    std::vector<std::pair<double, double>> hull;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later iterations do not pay for growing it
        // again.
        hull.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            const std::pair<double, double> q(double(i), v[i]);
            while (hull.size() >= 2) {
                const auto& o = hull[hull.size() - 2];
                const auto& a = hull.back();
                // The cross product is positive when the path o, a, q turns left, which keeps a as
                // a corner of the lower hull. Otherwise a lies on or above the line from o to q
                // and is dropped: with o (0, 0), a (1, 1) and q (2, 1) it is 1 * 1 - 1 * 2 = -1.
                // On the dish nothing is ever dropped.
                if ((a.first - o.first) * (q.second - o.second) -
                        (a.second - o.second) * (q.first - o.first) >
                    0)
                    break;
                hull.pop_back();
            }
            hull.push_back(q);
        }
        benchmark::DoNotOptimize(hull.data());
    }
    VexaBench::Setup().Add("samples", v.size()).Add("hull nodes", hull.size()).Report(state);
}

// Deriving gives access to the inherited AvoidBaseAboveData. Inside the class the plain name means
// that member, not the benchmark function of the same name below.
class Hull : public BaseSearcher
{
public:
    static void Run(BaseLine& b, const std::vector<double>& v) { AvoidBaseAboveData(b, v); }
};

void AvoidBaseAboveData(benchmark::State& state)
{
    const std::vector<double> v = Dish();
    for (auto _ : state) {
        // The line starts 10 above the data at both ends and so lies above the whole dish. Run
        // changes the line it is given, so each iteration needs a new one, and making it is part
        // of the measured time.
        BaseLine b(DPoint(0, v.front() + 10), DPoint(double(kSamples - 1), v.back() + 10), 0, 0);
        Hull::Run(b, v);
        benchmark::DoNotOptimize(b.GetNodeList().GetCount());
    }
    // One more run outside the timing, since the line in the loop is gone by now and its node
    // count is wanted for the report.
    BaseLine b(DPoint(0, v.front() + 10), DPoint(double(kSamples - 1), v.back() + 10), 0, 0);
    Hull::Run(b, v);
    VexaBench::Setup()
        .Add("samples", v.size())
        .Add("hull nodes", int64_t(b.GetNodeList().GetCount()))
        .Report(state);
}

} // namespace

// Each Arg makes a separate run and reaches the function as state.range(0), here the FWHM. The
// reference and the kernel need the same values for their results to be compared.
BENCHMARK(NaiveBinomial)
    ->Name("binomial/baseline")
    ->Arg(20)
    ->Arg(1330)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(Binomial)
    ->Name("binomial/smooth")
    ->Arg(20)
    ->Arg(1330)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(NaiveMedian)->Name("median201/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Median)->Name("median201/filter")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(NaiveDisk)->Name("disk200/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Disk)->Name("disk200/rolling")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SumBaseline)->Name("bands/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildPeaks)->Name("bands/build")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChainBaseline)->Name("hull/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(AvoidBaseAboveData)->Name("hull/avoid")->Unit(benchmark::kMicrosecond)->UseRealTime();
