// The calibration curves against R: every equation id with each option it
// can apply, on a few standard sets, must give R's curve values (lm with
// weights, approx, splinefun, nls) and coefficients of determination. The
// reference is r_reference.R's output, stored as data/r_reference.txt; when R
// is installed, FixtureIsCurrent runs the script and checks the fixture
// against it.
//
// Tolerance: |kvcal - R| <= 1e-9 * max(1, |R|) for every curve but the
// three-parameter hyperbola (id 6). Its nonlinear fit must reach a weighted
// residual sum of squares no larger than R's (times 1 + 1e-10) and values
// within 1e-5 * max(1, |R|): R's PORT fit stops a few 1e-6 short of the
// optimum on these strongly correlated parameters.
#include "calcurves/calibration.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct StdSet
{
    std::vector<double> x, y;
};

struct RCase
{
    std::string set;
    short id = 0;
    int flags = 0;
    short weight = 0;
    int fail = -1; // expected error, -1 when the curve must fit
    bool skip = false;
    std::vector<std::pair<double, double>> values;
    bool hasR2 = false;
    double r2 = 0.0;
    bool hasDev = false;
    double dev = 0.0;

    std::string Name() const
    {
        return set + " id " + std::to_string(id) + " flags " + std::to_string(flags) + " weight " +
               std::to_string(weight);
    }
};

struct RReference
{
    std::map<std::string, StdSet> sets;
    std::vector<RCase> cases;
};

bool Parse(const std::string& text, RReference& ref, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    RCase* open = nullptr;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word)) continue;
        if (word == "set") {
            std::string name;
            size_t n = 0;
            ls >> name >> n;
            StdSet s;
            s.x.resize(n);
            s.y.resize(n);
            for (double& v : s.x)
                ls >> v;
            for (double& v : s.y)
                ls >> v;
            if (!ls) return error = "bad set line: " + line, false;
            ref.sets[name] = s;
        } else if (word == "case" || word == "fail" || word == "skip") {
            RCase c;
            ls >> c.set >> c.id >> c.flags >> c.weight;
            if (word == "fail") ls >> c.fail;
            c.skip = word == "skip";
            if (!ls) return error = "bad case line: " + line, false;
            ref.cases.push_back(c);
            open = word == "case" ? &ref.cases.back() : nullptr;
        } else if (word == "value" && open) {
            double x, y;
            if (!(ls >> x >> y)) return error = "bad value line: " + line, false;
            open->values.emplace_back(x, y);
        } else if (word == "r2" && open) {
            if (!(ls >> open->r2)) return error = "bad r2 line: " + line, false;
            open->hasR2 = true;
        } else if (word == "dev" && open) {
            if (!(ls >> open->dev)) return error = "bad dev line: " + line, false;
            open->hasDev = true;
        } else if (word == "end") {
            open = nullptr;
        } else {
            return error = "unknown line: " + line, false;
        }
    }
    return true;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rscript on the PATH, or empty.
std::string FindRscript()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/usr/local/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/Rscript";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

const std::string kTestDir = VexaTest::SourceDir() + "/calcurves/tests";

// The script's output, or empty when R is not installed.
std::string RunR()
{
    const std::string rscript = FindRscript();
    if (rscript.empty()) return std::string();
    const std::string cmd =
        "'" + rscript + "' --vanilla '" + kTestDir + "/r_reference.R' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::string();
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (pclose(p) != 0) return std::string();
    return out;
}

const RReference& Stored()
{
    static const RReference ref = [] {
        RReference r;
        std::string error;
        if (!Parse(ReadFile(kTestDir + "/data/r_reference.txt"), r, error)) ADD_FAILURE() << error;
        return r;
    }();
    return ref;
}

double Tolerance(short id, double reference)
{
    return (id == 6 ? 1e-5 : 1e-9) * std::max(1.0, std::fabs(reference));
}

Calibration Make(const StdSet& s, const RCase& c)
{
    Calibration cal;
    cal.SetEquationParam(EquationParam(c.id, c.flags, c.weight));
    cal.SetStd(s.x.data(), s.y.data(), int(s.x.size()), false);
    return cal;
}

} // namespace

TEST(RReference, FixtureIsCurrent)
{
    // The stored fixture must be what the script gives with the installed R.
    const std::string text = RunR();
    if (text.empty()) GTEST_SKIP() << "R is not installed; the stored fixture is the reference";
    RReference fresh;
    std::string error;
    ASSERT_TRUE(Parse(text, fresh, error)) << error;
    const RReference& stored = Stored();
    ASSERT_EQ(stored.cases.size(), fresh.cases.size()) << "rerun r_reference.R into the fixture";
    for (size_t i = 0; i < fresh.cases.size(); ++i) {
        const RCase& a = fresh.cases[i];
        const RCase& b = stored.cases[i];
        ASSERT_EQ(a.Name(), b.Name());
        ASSERT_EQ(a.fail, b.fail) << a.Name();
        ASSERT_EQ(a.values.size(), b.values.size()) << a.Name();
        for (size_t k = 0; k < a.values.size(); ++k)
            EXPECT_NEAR(a.values[k].second, b.values[k].second, Tolerance(a.id, a.values[k].second))
                << a.Name() << " at x = " << a.values[k].first;
    }
}

TEST(RReference, EveryEquationMatchesR)
{
    // Each case fits (or fails with R's reason) and gives R's values.
    const RReference& ref = Stored();
    ASSERT_GT(ref.cases.size(), 150u) << "the reference lost its cases";
    int compared = 0;
    std::map<short, int> perId;
    for (const RCase& c : ref.cases) {
        if (c.skip) continue;
        auto set = ref.sets.find(c.set);
        ASSERT_NE(set, ref.sets.end()) << c.Name();
        const Calibration cal = Make(set->second, c);
        if (c.fail >= 0) {
            EXPECT_EQ(cal.GetCurveError(), c.fail) << c.Name() << " must fail as R's rule says";
            continue;
        }
        ASSERT_EQ(cal.GetCurveError(), CALI_OK) << c.Name();
        for (const auto& [x, y] : c.values) {
            double v = 0.0;
            ASSERT_EQ(cal.Calculate(x, v), CALI_OK) << c.Name() << " at x = " << x;
            EXPECT_NEAR(v, y, Tolerance(c.id, y)) << c.Name() << " at x = " << x;
        }
        if (c.hasR2) {
            EXPECT_NEAR(cal.GetCorrelation(), c.r2, Tolerance(c.id, 1.0))
                << c.Name() << ": coefficient of determination";
        } else {
            EXPECT_EQ(cal.GetCorrelation(), 0.0) << c.Name() << ": interpolations have no r2";
        }
        if (c.hasDev) {
            const StdSet& s = set->second;
            double dev = 0.0;
            for (size_t i = 0; i < s.x.size(); ++i) {
                double f = 0.0;
                ASSERT_EQ(cal.Calculate(s.x[i], f), CALI_OK);
                const double w = !(c.flags & EQUATION_WEIGHTED) ? 1.0
                                 : c.weight == 1                ? 1.0 / (s.x[i] * s.x[i])
                                                                : 1.0 / s.x[i];
                dev += w * (s.y[i] - f) * (s.y[i] - f);
            }
            EXPECT_LE(dev, c.dev * (1.0 + 1e-10)) << c.Name() << ": a fit no worse than R's";
        }
        ++compared;
        ++perId[c.id];
    }
    for (short id = 1; id <= 11; ++id)
        EXPECT_GT(perId[id], 0) << "equation " << id << " was never compared with R";
    RecordProperty("compared", compared);
}

TEST(RReference, InverseRoundTripsInsideTheStandards)
{
    // Calibrating the curve's own value at a point inside the standards gives
    // that point back (monotone curves) or a point of the same value, never
    // marked as extrapolated.
    const RReference& ref = Stored();
    for (const RCase& c : ref.cases) {
        if (c.skip || c.fail >= 0) continue;
        const Calibration cal = Make(ref.sets.at(c.set), c);
        ASSERT_EQ(cal.GetCurveError(), CALI_OK) << c.Name();
        const EquationCurve* curve = cal.GetCurve();
        const double range = curve->GetXMax() - curve->GetXMin();
        std::vector<CaliValueInfo> infos;
        for (const auto& value : c.values) {
            const double x = value.first;
            double y = 0.0, back = 0.0;
            ASSERT_EQ(cal.Calculate(x, y), CALI_OK);
            ASSERT_EQ(cal.Calibrate(y, back), CALI_OK) << c.Name() << " y = " << y;
            double again = 0.0;
            ASSERT_EQ(cal.Calculate(back, again), CALI_OK);
            EXPECT_NEAR(again, y, 1e-9 * std::max(1.0, std::fabs(y)))
                << c.Name() << ": Calculate(Calibrate(y)) must give y back";
            if (curve->IsMonotone()) {
                EXPECT_NEAR(back, x, 1e-7 * std::max(1.0, range))
                    << c.Name() << ": a monotone curve has one solution";
            }
            CaliValueInfo info;
            info.measured = y;
            infos.push_back(info);
        }
        ASSERT_EQ(cal.Calibrate(infos), CALI_OK);
        for (const CaliValueInfo& info : infos) {
            EXPECT_TRUE(info.IsValid()) << c.Name();
            EXPECT_FALSE(info.IsExtrapolated()) << c.Name() << " measured " << info.measured;
        }
    }
}
