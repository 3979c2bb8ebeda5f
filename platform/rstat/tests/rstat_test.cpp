// The statistics layer against R: quantiles equal R's quantile() (type 7),
// the minimiser reaches optim(method = "L-BFGS-B")'s results on bounded
// test functions with the same bounds, scales and tolerances, and the
// random values are normal and repeatable. The reference is
// r_reference.R's output, stored as data/r_reference.txt; when R is
// installed FixtureIsCurrent runs the script and checks the fixture.
#include "platform/rstat/rstat.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Checks the exported functions against stored results from R and against properties that need no
// reference. The fixture text is parsed once into quantile and optimiser cases; an optimiser test
// turns a case into a Problem, which owns the arrays its record points at, and hands that record
// to r_optim. Several tests take the optimiser case at index 3, so the order of the fixture's
// lines matters. The recording callbacks reach their log through a global pointer, which is set
// just for the one run that uses them.
const std::string kTestDir = VexaTest::SourceDir() + "/platform/rstat/tests";

// A "q" line of the fixture. The values are held without gaps, and the stride only tells the test
// how far apart to spread them; expected[k] belongs to probs[k].
struct QuantileCase
{
    int stride = 1;
    std::vector<double> values, probs, expected;
};

// An "o" line of the fixture: the inputs of a run, then R's end point, objective and code in par,
// value and fail. The vectors all have the length n given on the line.
struct OptimCase
{
    std::string function;
    std::vector<double> x0, lower, upper, parscale, par;
    double fnscale = 1, factr = 1e7, pgtol = 0, value = 0;
    int lmm = 5, maxit = 100, fail = 0;
};

struct Reference
{
    std::vector<QuantileCase> quantiles;
    std::vector<OptimCase> optims;
};

// Matches the infinities as words, because extracting a double from a stream does not accept
// "Inf". On a line that ends too early the word stays empty and std::stod throws, so a truncated
// case cannot pass as zeros.
double ReadNumber(std::istream& in)
{
    std::string word;
    in >> word;
    if (word == "Inf") return std::numeric_limits<double>::infinity();
    if (word == "-Inf") return -std::numeric_limits<double>::infinity();
    return std::stod(word);
}

std::vector<double> ReadNumbers(std::istream& in, size_t n)
{
    std::vector<double> v(n);
    for (double& d : v)
        d = ReadNumber(in);
    return v;
}

// The first word of a line selects the case type, and the rest is read in a fixed order that the
// script's output has to match. For example, "q 2 3 5 6 7 1 0.5 6" gives stride 2, the three
// values 5, 6 and 7, one probability 0.5 and the expected quantile 6.
Reference Parse(const std::string& text)
{
    Reference ref;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind;
        // A blank line yields no word and is passed over without a failure.
        if (!(ls >> kind)) continue;
        if (kind == "q") {
            QuantileCase c;
            size_t n = 0, k = 0;
            ls >> c.stride >> n;
            c.values = ReadNumbers(ls, n);
            // One count serves both lists that follow, the probabilities and their expected
            // quantiles.
            ls >> k;
            c.probs = ReadNumbers(ls, k);
            c.expected = ReadNumbers(ls, k);
            ref.quantiles.push_back(c);
        } else if (kind == "o") {
            OptimCase c;
            size_t n = 0;
            ls >> c.function >> n;
            c.x0 = ReadNumbers(ls, n);
            c.lower = ReadNumbers(ls, n);
            c.upper = ReadNumbers(ls, n);
            c.parscale = ReadNumbers(ls, n);
            c.fnscale = ReadNumber(ls);
            c.factr = ReadNumber(ls);
            c.pgtol = ReadNumber(ls);
            ls >> c.lmm >> c.maxit;
            c.par = ReadNumbers(ls, n);
            c.value = ReadNumber(ls);
            ls >> c.fail;
            ref.optims.push_back(c);
        } else {
            // This records a failure but does not stop the parsing. It is charged to whichever
            // test calls Stored() first, since the fixture is parsed at that moment.
            ADD_FAILURE() << "unknown fixture line: " << line;
        }
    }
    return ref;
}

// A file that cannot be opened gives an empty string, which parses to no cases at all; the
// assertions that the case lists are not empty catch that.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parsed on the first call and then shared by the tests as a constant, so a test that wants other
// settings has to copy a case first.
const Reference& Stored()
{
    static const Reference ref = Parse(ReadFile(kTestDir + "/data/r_reference.txt"));
    return ref;
}

// The test functions of the script, with their gradients.
const double kQuadCentre[] = {1.5, -2, 3, 0.25};

// The terms are independent, so within a box each coordinate's minimum is its centre clamped to
// its own interval: centre 1.5 with an upper bound of 1 ends at 1. The centre array has four
// entries, so n may be at most 4.
double Quad(int n, const double* x, optim_param*)
{
    double f = 0;
    for (int i = 0; i < n; ++i)
        f += (x[i] - kQuadCentre[i]) * (x[i] - kQuadCentre[i]);
    return f;
}
void QuadGr(int n, const double* x, double* g, optim_param*)
{
    for (int i = 0; i < n; ++i)
        g[i] = 2 * (x[i] - kQuadCentre[i]);
}
// Reads two coordinates whatever n is. The minimum is 0 at (1, 1), at the end of a curved valley
// along x[1] = x[0] squared.
double Rosen(int, const double* x, optim_param*)
{
    const double a = x[1] - x[0] * x[0], b = 1 - x[0];
    return 100 * a * a + b * b;
}
void RosenGr(int, const double* x, double* g, optim_param*)
{
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
}
// Each coordinate is compared with the square of the one before it, so the terms are coupled; the
// first is compared with 1 and has weight 1 instead of 4. At (3, 3) the sum is 4 + 4 * 36 = 148,
// and at all ones it is 0.
double Flb(int n, const double* x, optim_param*)
{
    double f = 0;
    for (int i = 0; i < n; ++i) {
        const double prev = i == 0 ? 1.0 : x[i - 1];
        const double d = x[i] - prev * prev;
        f += (i == 0 ? 1.0 : 4.0) * d * d;
    }
    return f;
}
void FlbGr(int n, const double* x, double* g, optim_param*)
{
    for (int i = 0; i < n; ++i) {
        const double prev = i == 0 ? 1.0 : x[i - 1];
        g[i] = 2 * (i == 0 ? 1.0 : 4.0) * (x[i] - prev * prev);
        // x[i] also enters the next term through its square, which the chain rule adds here; the
        // last coordinate has no next term. At (3, 3), g[0] = 4 + 16 * 6 * 3 = 292 and g[1] = -48.
        if (i + 1 < n) g[i] -= 4 * 4.0 * (x[i + 1] - x[i] * x[i]) * x[i];
    }
}

// A record set up as R's optim does for the given bounds.
struct Problem
{
    // Holds raw pointers into the vectors below. They must keep their size and outlive the run,
    // and a copied Problem would still point at the arrays of the first.
    optim_param p;
    // x is the working point that r_optim overwrites with its result, while x0 keeps the start.
    std::vector<double> x0, lower, upper, parscale, ndeps, x;
    std::vector<int32_t> nbd;

    explicit Problem(const OptimCase& c)
        : x0(c.x0), lower(c.lower), upper(c.upper), parscale(c.parscale), ndeps(c.x0.size(), 1e-3),
          x(c.x0), nbd(c.x0.size())
    {
        for (size_t i = 0; i < nbd.size(); ++i) {
            const bool lo = std::isfinite(lower[i]), hi = std::isfinite(upper[i]);
            // An infinite bound counts as absent: lower 0 with upper Inf gives kind 1, and two
            // infinite bounds give 0.
            nbd[i] = lo && hi ? 2 : lo ? 1 : hi ? 3 : 0;
        }
        p.n = int32_t(x0.size());
        p.x0 = x0.data();
        // A function name that matches none of these three leaves both callbacks null, and r_optim
        // then answers 52.
        if (c.function == "quad") p.fn = Quad, p.gr = QuadGr;
        if (c.function == "rosen") p.fn = Rosen, p.gr = RosenGr;
        if (c.function == "flb") p.fn = Flb, p.gr = FlbGr;
        p.ndeps = ndeps.data();
        p.fnscale = c.fnscale;
        p.parscale = parscale.data();
        p.lower = lower.data();
        p.upper = upper.data();
        p.nbd = nbd.data();
        p.maxit = c.maxit;
        p.lmm = c.lmm;
        p.factr = c.factr;
        p.pgtol = c.pgtol;
    }
};

std::string Describe(const OptimCase& c)
{
    std::ostringstream s;
    s << c.function << " n " << c.x0.size() << " maxit " << c.maxit << " factr " << c.factr
      << " lmm " << c.lmm << " fnscale " << c.fnscale;
    return s.str();
}

TEST(RStatRecord, KeepsTheFieldsInTheirOrder)
{
    // The normalisation fills the record by field; they must stand in the
    // order both sides agree on, each after the one before.
    const size_t offsets[] = {offsetof(optim_param, n),           offsetof(optim_param, x0),
                              offsetof(optim_param, fn),          offsetof(optim_param, gr),
                              offsetof(optim_param, ndeps),       offsetof(optim_param, fnscale),
                              offsetof(optim_param, parscale),    offsetof(optim_param, usebounds),
                              offsetof(optim_param, lower),       offsetof(optim_param, upper),
                              offsetof(optim_param, nbd),         offsetof(optim_param, maxit),
                              offsetof(optim_param, trace),       offsetof(optim_param, fail),
                              offsetof(optim_param, value),       offsetof(optim_param, fncount),
                              offsetof(optim_param, grcount),     offsetof(optim_param, msg),
                              offsetof(optim_param, report),      offsetof(optim_param, reserved0),
                              offsetof(optim_param, lmm),         offsetof(optim_param, reserved1),
                              offsetof(optim_param, factr),       offsetof(optim_param, pgtol),
                              offsetof(optim_param, data),        offsetof(optim_param, dots),
                              offsetof(optim_param, channels),    offsetof(optim_param, work_h),
                              offsetof(optim_param, work_z),      offsetof(optim_param, work_r),
                              offsetof(optim_param, sum_squares), offsetof(optim_param, progress)};
    // Rising offsets reveal fields that changed places, yet leave the padding between them free to
    // differ between platforms.
    for (size_t i = 1; i < std::size(offsets); ++i)
        EXPECT_LT(offsets[i - 1], offsets[i]) << "field " << i << " out of order";
    // The operand of sizeof is not evaluated, so no record is built. The size limits a stored
    // message to 55 characters and its terminator.
    EXPECT_EQ(sizeof(optim_param{}.msg), 56u);
}

TEST(RStatQuantile, EqualsRsQuantileOfType7)
{
    // Every case of the fixture, with the values spread at the case's
    // stride and NaN between them (which must not be read).
    ASSERT_FALSE(Stored().quantiles.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QuantileCase& c : Stored().quantiles) {
        // Three values at stride 2 give v0, NaN, v1, NaN, v2, NaN. A read at the wrong step meets
        // a NaN, which turns all the quantiles of the call into NaN.
        std::vector<double> spread(c.values.size() * size_t(c.stride), nan);
        for (size_t i = 0; i < c.values.size(); ++i)
            spread[i * size_t(c.stride)] = c.values[i];
        const std::vector<double> before = spread;
        std::vector<double> out(c.probs.size(), -7.0);
        R_quantile(out.data(), c.probs.data(), int(c.probs.size()), spread.data(),
                   int(c.values.size()), c.stride);
        for (size_t k = 0; k < out.size(); ++k)
            EXPECT_DOUBLE_EQ(out[k], c.expected[k])
                << "n " << c.values.size() << " stride " << c.stride << " p " << c.probs[k];
        // Compares the value slots alone, because the NaN in the gaps is unequal even to itself.
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(spread[i * size_t(c.stride)], before[i * size_t(c.stride)])
                << "the values keep their order";
    }
}

TEST(RStatQuantile, AnswersNaNWhereNoQuantileExists)
{
    const double values[] = {3, 1, 2};
    const double probs[] = {0.5, -0.1, 1.5};
    double out[3] = {7, 7, 7};
    // The count of 0 decides here, although the array does hold values.
    R_quantile(out, probs, 3, values, 0, 1);
    for (double v : out)
        EXPECT_TRUE(std::isnan(v)) << "no values: NaN";
    // The sorted copy is 1, 2, 3 and probability 0.5 falls on index (3 - 1) * 0.5 = 1, so no
    // interpolation takes place and the result can be compared exactly. A bad probability affects
    // its own output slot alone.
    R_quantile(out, probs, 3, values, 3, 1);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_TRUE(std::isnan(out[1])) << "a probability below 0";
    EXPECT_TRUE(std::isnan(out[2])) << "a probability above 1";
    const double withNan[] = {1, std::numeric_limits<double>::quiet_NaN(), 3};
    R_quantile(out, probs, 1, withNan, 3, 1);
    EXPECT_TRUE(std::isnan(out[0])) << "a value that is not a number";
}

TEST(RStatOptim, ReachesRsResultsOnBoundedFunctions)
{
    // Every run must end where R's ends (the same L-BFGS-B steps), with
    // R's code: converged, or stopped by the iteration limit.
    ASSERT_FALSE(Stored().optims.empty());
    for (const OptimCase& c : Stored().optims) {
        // Built anew for each case, since a run overwrites both the working point and the result
        // fields.
        Problem pr(c);
        const int code = r_optim(pr.p.n, pr.x.data(), &pr.p, "L-BFGS-B");
        EXPECT_EQ(code, c.fail) << Describe(c) << ": " << pr.p.msg;
        EXPECT_EQ(pr.p.fail, code) << "the record carries the code";
        EXPECT_GT(pr.p.fncount, 0);
        EXPECT_EQ(pr.p.fncount, pr.p.grcount);
        // The tolerance is relative for magnitudes above 1 and absolute below: 250 allows 2.5e-7,
        // while 0 allows 1e-9.
        EXPECT_NEAR(pr.p.value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << Describe(c);
        // The null record is acceptable because the three test functions ignore that argument. A
        // small tolerance remains since the reported value was divided by fnscale and multiplied
        // back.
        EXPECT_NEAR(pr.p.value, pr.p.fn(pr.p.n, pr.x.data(), nullptr),
                    1e-12 * std::max(1.0, std::fabs(c.value)))
            << "the value is the objective at the end point";
        for (size_t i = 0; i < c.par.size(); ++i) {
            EXPECT_NEAR(pr.x[i], c.par[i], 1e-9 * std::max(1.0, std::fabs(c.par[i])))
                << Describe(c) << " parameter " << i;
            // The bound checks have no tolerance: an end point outside by a single rounding step
            // fails.
            if (std::isfinite(c.lower[i])) {
                EXPECT_GE(pr.x[i], c.lower[i]) << "within its bounds";
            }
            if (std::isfinite(c.upper[i])) {
                EXPECT_LE(pr.x[i], c.upper[i]) << "within its bounds";
            }
        }
        EXPECT_STRNE(pr.p.msg, "") << "the optimiser's message is kept";
    }
}

TEST(RStatOptim, ConvergesOntoActiveBoundsExactly)
{
    // The quadratic's minimum outside the box lies on its faces: the end
    // point is the clamped centre, not merely near it.
    for (const OptimCase& c : Stored().optims) {
        // The other functions couple their coordinates, so clamping the free minimum need not give
        // their constrained one.
        if (c.function != "quad") continue;
        Problem pr(c);
        ASSERT_EQ(r_optim(pr.p.n, pr.x.data(), &pr.p, "L-BFGS-B"), 0) << pr.p.msg;
        for (size_t i = 0; i < c.par.size(); ++i)
            EXPECT_NEAR(pr.x[i], c.par[i], 1e-8) << Describe(c) << " parameter " << i;
    }
}

// The points each callback received, in call order. The flag is raised when a gradient is
// requested at a point other than that of the latest objective call.
struct Recorder
{
    std::vector<std::vector<double>> fnPoints, grPoints;
    bool gradientBeforeObjective = false;
};
// The callbacks are plain function pointers and cannot capture a local, so they find their log
// here. It must point at a live Recorder while they run.
Recorder* gRecorder = nullptr;

// Copies the point, because r_optim reuses the same buffer for the next evaluation.
double RecordedRosen(int n, const double* x, optim_param* p)
{
    gRecorder->fnPoints.emplace_back(x, x + n);
    return Rosen(n, x, p);
}
void RecordedRosenGr(int n, const double* x, double* g, optim_param* p)
{
    // Exact equality is right here: r_optim unscales a point once and passes that buffer to both
    // callbacks. The empty test must come first, as back() needs an element.
    if (gRecorder->fnPoints.empty() || !std::equal(x, x + n, gRecorder->fnPoints.back().begin()))
        gRecorder->gradientBeforeObjective = true;
    gRecorder->grPoints.emplace_back(x, x + n);
    RosenGr(n, x, g, p);
}

TEST(RStatOptim, AsksForTheObjectiveBeforeTheGradientAtEveryPoint)
{
    // The normalisation's gradient reuses what its objective stored for the
    // same point, so the gradient must never come first.
    Recorder recorder;
    gRecorder = &recorder;
    // Taken by position; the assertion below stops the test if a reordered fixture puts another
    // function here, since the recorders evaluate this one.
    OptimCase c = Stored().optims.at(3);
    ASSERT_EQ(c.function, "rosen");
    Problem pr(c);
    pr.p.fn = RecordedRosen;
    pr.p.gr = RecordedRosenGr;
    pr.p.parscale[0] = 4; // unscaled points must reach the callbacks
    EXPECT_EQ(r_optim(pr.p.n, pr.x.data(), &pr.p, "L-BFGS-B"), 0) << pr.p.msg;
    // Cleared once the run is over, so that the pointer does not outlast the local recorder.
    gRecorder = nullptr;
    EXPECT_FALSE(recorder.gradientBeforeObjective);
    ASSERT_FALSE(recorder.fnPoints.empty());
    // Equality can hold because dividing by 4 and multiplying back is exact in binary floating
    // point. The start also has to lie within its bounds, as L-BFGS-B first projects it onto them.
    EXPECT_EQ(recorder.fnPoints.front(), c.x0) << "the first point is the start, unscaled";
    // r_optim takes its count from the library's isave array, so this compares that number with
    // the calls really made.
    EXPECT_EQ(int(recorder.fnPoints.size()), pr.p.fncount);
    // The altered parscale leads along another path than the stored run, so the check uses the
    // known minimum at 1 with a wide tolerance.
    EXPECT_NEAR(pr.x[0], 1.0, 1e-3);
}

// Ends the run at its first evaluation, before any gradient is requested.
double Infinite(int, const double*, optim_param*)
{
    return std::numeric_limits<double>::infinity();
}

TEST(RStatOptim, RefusesWhatItCannotMinimise)
{
    OptimCase c = Stored().optims.at(3);
    {
        // Each block builds its own Problem, so one broken setting does not carry over into the
        // next check.
        Problem pr(c);
        EXPECT_EQ(r_optim(pr.p.n, pr.x.data(), &pr.p, "Nelder-Mead"), 52) << "another method";
        EXPECT_EQ(pr.p.fail, 52);
        // The method name is checked before x is read or written.
        EXPECT_EQ(pr.x, c.x0) << "nothing moved";
    }
    {
        Problem pr(c);
        pr.p.fn = Infinite;
        EXPECT_EQ(r_optim(pr.p.n, pr.x.data(), &pr.p, "L-BFGS-B"), 52) << "objective not finite";
        EXPECT_NE(std::string(pr.p.msg).find("finite"), std::string::npos) << pr.p.msg;
    }
    {
        Problem pr(c);
        pr.p.gr = nullptr;
        EXPECT_EQ(r_optim(pr.p.n, pr.x.data(), &pr.p, "L-BFGS-B"), 52) << "no gradient";
    }
    {
        Problem pr(c);
        // The record's nbd points at this vector, so the change reaches r_optim.
        pr.nbd[0] = 7;
        EXPECT_EQ(r_optim(pr.p.n, pr.x.data(), &pr.p, "L-BFGS-B"), 52) << "unknown bound kind";
    }
    // Without a record the return value alone can carry the code.
    EXPECT_EQ(r_optim(2, nullptr, nullptr, "L-BFGS-B"), 52);
}

TEST(RStatOptim, CountsOneIterationPerNewPoint)
{
    // With an iteration limit of k the run stops with code 1; each further
    // allowed iteration lowers (or keeps) the objective.
    OptimCase c = Stored().optims.at(3);
    // Lets the comparison of the first run hold for any finite objective.
    double last = std::numeric_limits<double>::infinity();
    // The run stops when the count of new points exceeds maxit, so limit 1 stops at the second
    // one. The case must therefore reach at least seven new points, or the run with limit 6 would
    // converge with code 0.
    for (int limit = 1; limit <= 6; ++limit) {
        c.maxit = limit;
        Problem pr(c);
        EXPECT_EQ(r_optim(pr.p.n, pr.x.data(), &pr.p, "L-BFGS-B"), 1) << "limit " << limit;
        // Runs from the same start repeat the same steps, so a higher limit extends the previous
        // run, and the line search accepts points that lower the objective.
        EXPECT_LE(pr.p.value, last) << "limit " << limit;
        last = pr.p.value;
    }
}

TEST(RStatRandom, GivesSeededNormalValues)
{
    // Kind 10: normal values of the given mean and standard deviation; the
    // same seed gives the same sequence.
    const double mean[] = {3.0}, sd[] = {0.01};
    const int n = 200000;
    std::vector<double> a(n), b(n);
    r_set_seed(42);
    ASSERT_TRUE(r_random_2(mean, 1, sd, 1, a.data(), n, 10));
    r_set_seed(42);
    ASSERT_TRUE(r_random_2(mean, 1, sd, 1, b.data(), n, 10));
    EXPECT_EQ(a, b) << "repeatable after seeding";
    const double m = std::accumulate(a.begin(), a.end(), 0.0) / n;
    double ss = 0;
    for (double v : a)
        ss += (v - m) * (v - m);
    const double s = std::sqrt(ss / (n - 1));
    // Five standard errors of the mean, about 1.1e-4 for these 200000 values; the next line allows
    // five standard errors of the deviation, about 7.9e-5. With the seed fixed, the outcome does
    // not vary from run to run.
    EXPECT_NEAR(m, 3.0, 5 * 0.01 / std::sqrt(double(n)));
    EXPECT_NEAR(s, 0.01, 0.01 * 5 / std::sqrt(2.0 * n));
    // The share within one and two deviations is the normal distribution's.
    const double within1 =
        double(std::count_if(a.begin(), a.end(),
                             [&](double v) { return std::fabs(v - 3.0) < 0.01; })) /
        n;
    const double within2 =
        double(std::count_if(a.begin(), a.end(),
                             [&](double v) { return std::fabs(v - 3.0) < 0.02; })) /
        n;
    // erf(k / sqrt(2)) is the share of a normal distribution within k deviations: about 0.683 for
    // one and 0.954 for two.
    EXPECT_NEAR(within1, std::erf(1 / std::sqrt(2.0)), 0.005);
    EXPECT_NEAR(within2, std::erf(2 / std::sqrt(2.0)), 0.003);
}

TEST(RStatRandom, OtherKindsWriteNothing)
{
    const double mean[] = {0.0}, sd[] = {1.0}, negative[] = {-1.0};
    double out[4] = {7, 7, 7, 7};
    EXPECT_FALSE(r_random_2(mean, 1, sd, 1, out, 4, 3));
    EXPECT_FALSE(r_random_2(mean, 0, sd, 1, out, 4, 10)) << "no mean";
    EXPECT_FALSE(r_random_2(mean, 1, negative, 1, out, 4, 10)) << "a negative deviation";
    // Each refusal happens before the first draw, so the fill value must survive all three calls.
    for (double v : out)
        EXPECT_EQ(v, 7.0) << "nothing written";
}

TEST(RStatReference, FixtureIsCurrent)
{
    // The stored fixture must be what the script gives with the installed R.
    if (VexaTest::FindProgram("Rscript").empty())
        GTEST_SKIP() << "R is not installed; the stored fixture is the reference";
    // With --vanilla, R ignores startup files and saved workspaces, so personal settings cannot
    // alter the output.
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {"Rscript", "--vanilla", kTestDir + "/r_reference.R"}, {.keepErrors = false});
    ASSERT_TRUE(r.Succeeded()) << r;
    // Compared as text, so a change in how numbers are printed fails just as a changed value does.
    EXPECT_EQ(r.output, ReadFile(kTestDir + "/data/r_reference.txt"))
        << "rerun r_reference.R into data/r_reference.txt";
}

} // namespace VEXA_UNITY_ID
} // namespace
