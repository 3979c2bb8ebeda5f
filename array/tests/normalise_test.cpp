// The normalisation against R: reference means, trimmed data ranges and the
// VIVA-Zed curve (limma's MA.RG pairs, tricube smoothing in base R) from
// normalise_reference.R, the entries left unnormalised, and the
// variance-stabilising fit: objective and gradient against central
// differences, the fit against optim(method = "L-BFGS-B") on the same
// objective (vsn_reference.R) and against R's tight minimum on a dozen sets
// drawn from the model (vsn_minimum.R), recovery of known scales, the guards
// and a cancel. The references are the scripts' output stored in data/; when R is
// installed, the FixtureIsCurrent tests run the scripts and compare.
#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/quantify/normalisation.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/rstat/rstat.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using gridtest::Dots;
using LRect = SV::T_RECTANGLE<int32_t>;
using Table = std::vector<std::vector<std::string>>;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Table Fixture(const std::string& name)
{
    return Rows(ReadAll(DataPath(name)));
}

double Num(const std::string& s)
{
    return s == "NA" ? NAN : std::stod(s);
}

bool HasR()
{
    return std::system("Rscript --version > /dev/null 2>&1") == 0;
}

// The script's output equals the stored fixture.
void ExpectCurrent(const std::string& script, const std::string& fixture)
{
    if (!HasR()) GTEST_SKIP() << "R (Rscript) is not installed";
    EXPECT_EQ(RunScript(script), ReadAll(DataPath(fixture)))
        << "regenerate data/" << fixture << " with scripts/" << script;
}

std::unique_ptr<GridArray> TwoChannelGrid(short rows, short cols)
{
    auto grid = gridtest::OneLevel(
        gridtest::Fields(1, 1), [&](short, short) { return gridtest::Spotting(rows, cols, 2); },
        LRect(0, 0, 20 * cols, 20 * rows));
    grid->SetChannels(2);
    grid->InitGrid(15);
    return grid;
}

void SetValue(GridDot& dot, short channel, double integral)
{
    GridDotValues& v = dot.GetValues(channel);
    v.SetArea(1);
    v.SetIntegral(integral);
    v.SetMedian(integral);
    v.SetBackground(0);
}

// The normalisation of the grid's settings run; the calculator is kept
// for its slots.
std::unique_ptr<NormalizationCalculator> Normalise(GridArray& grid)
{
    std::unique_ptr<NormalizationCalculator> c(dynamic_cast<NormalizationCalculator*>(
        grid.GetNormalisationParameter().CreateCalculator(grid, nullptr)));
    EXPECT_TRUE(c);
    if (c) {
        EXPECT_EQ(c->Calculate(), 1);
    }
    return c;
}

void SetMethod(GridArray& grid, short method, short calcMode, short value = 0)
{
    NormalisationParameter p = grid.GetNormalisationParameter();
    p.SetMethod(method);
    p.SetElemental(value);
    auto r = p.GetReferenceDotsParameter();
    r.SetCalcMode(calcMode);
    r.SetExcludeBad(true);
    p.SetReferenceDotsParameter(r);
    grid.SetNormalisationParameter(p);
}

class Normalisation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_table = Fixture("normalise_reference.txt");
        m_grid = TwoChannelGrid(4, 6);
        m_dots = Dots(*m_grid);
        size_t k = 0;
        for (const auto& row : m_table) {
            if (row[0] != "D") continue;
            ASSERT_LT(k, m_dots.size());
            m_dots[k]->SetRef(row[2] == "1");
            SetValue(*m_dots[k], 0, Num(row[3]));
            SetValue(*m_dots[k], 1, Num(row[4]));
            ++k;
        }
        ASSERT_EQ(k, m_dots.size());
    }
    std::vector<double> Line(const std::string& tag) const
    {
        for (const auto& row : m_table)
            if (row[0] == tag) {
                std::vector<double> v;
                for (size_t i = 1; i < row.size(); ++i)
                    v.push_back(Num(row[i]));
                return v;
            }
        ADD_FAILURE() << "no line " << tag;
        return {};
    }

    Table m_table;
    std::unique_ptr<GridArray> m_grid;
    std::vector<GridDot*> m_dots;
};

TEST(NormalisationFixtures, FixtureIsCurrent)
{
    ExpectCurrent("normalise_reference.R", "normalise_reference.txt");
    ExpectCurrent("vsn_reference.R", "vsn_reference.txt");
    ExpectCurrent("vsn_minimum.R", "vsn_minimum.txt");
}

TEST_F(Normalisation, ReferenceMeansAgainstR)
{
    // The arithmetic mean takes every reference value (0 too), the
    // geometric mean those not below 1e-10; each value is divided by its
    // channel's reference.
    for (short mode : {0, 1}) {
        SetMethod(*m_grid, 1, mode);
        Normalise(*m_grid);
        const std::vector<double> r = Line(mode == 0 ? "AM" : "GM");
        for (GridDot* d : m_dots)
            for (short c = 0; c < 2; ++c) {
                const GridDotValues& v = d->GetValues(c);
                EXPECT_NEAR(v.GetReference(), r[size_t(c)], 1e-12 * r[size_t(c)]) << mode;
                EXPECT_NEAR(v.GetNormalized(), v.GetIntegral() / r[size_t(c)],
                            1e-12 * std::max(1.0, v.GetNormalized()));
                EXPECT_EQ(v.GetBkgNormalized(), 0) << "background 0 over the reference";
            }
    }
}

TEST_F(Normalisation, DataRangesAgainstR)
{
    // Trims counted with rounding half away from zero; an empty range (the
    // levels adding up to 1 or more) leaves the channels unnormalised.
    int cases = 0;
    for (const auto& row : m_table) {
        if (row[0] != "DR") continue;
        ++cases;
        NormalisationParameter p = m_grid->GetNormalisationParameter();
        p.SetMethod(2);
        p.SetElemental(0);
        auto range = p.GetDataRangeParameter();
        range.SetUpperLevel(Num(row[1]));
        range.SetLowerLevel(Num(row[2]));
        range.SetCalcMode(short(std::stoi(row[3])));
        p.SetDataRangeParameter(range);
        m_grid->SetNormalisationParameter(p);
        Normalise(*m_grid);
        for (short c = 0; c < 2; ++c) {
            const double r = Num(row[size_t(4 + c)]);
            const GridDotValues& v = m_dots[3]->GetValues(c);
            const std::string what = row[1] + " " + row[2] + " mode " + row[3];
            if (std::isnan(r)) {
                EXPECT_EQ(v.GetReference(), 1e100) << what;
                EXPECT_EQ(v.GetNormalized(), 1e100) << what;
            } else {
                EXPECT_NEAR(v.GetReference(), r, 1e-12 * r) << what;
            }
        }
    }
    EXPECT_EQ(cases, 10);

    // Levels outside 0 ... 1 are clamped: -0.5 drops nothing, 2 everything.
    NormalisationParameter p = m_grid->GetNormalisationParameter();
    auto range = p.GetDataRangeParameter();
    range.SetUpperLevel(-0.5);
    range.SetLowerLevel(-3);
    range.SetCalcMode(0);
    p.SetDataRangeParameter(range);
    m_grid->SetNormalisationParameter(p);
    Normalise(*m_grid);
    const std::vector<double> all = Line("DR");
    double sum = 0;
    for (GridDot* d : m_dots)
        sum += d->GetValues(0).GetIntegral();
    EXPECT_NEAR(m_dots[0]->GetValues(0).GetReference(), sum / 24, 1e-9);
    range.SetUpperLevel(2);
    p.SetDataRangeParameter(range);
    m_grid->SetNormalisationParameter(p);
    Normalise(*m_grid);
    EXPECT_EQ(m_dots[0]->GetValues(0).GetReference(), 1e100);
}

TEST_F(Normalisation, VivaZedCurveAgainstLimmaAndR)
{
    // The curve of channel 1 against the master channel 0 over the
    // reference spots with a compare spot: limma's pairs, smoothed with
    // mirrored ends and tricube weights, within 1e-12; the normalised value
    // is x / e^M(A). The master's own curve is zero.
    auto compare = TwoChannelGrid(4, 6);
    for (GridDot* d : Dots(*compare)) {
        SetValue(*d, 0, 5);
        SetValue(*d, 1, 5);
    }
    auto* mine =
        static_cast<GridSpottingMatrix*>(m_grid->GetFieldMatrix()->begin(0)->GetEntry().get());
    auto* other =
        static_cast<GridSpottingMatrix*>(compare->GetFieldMatrix()->begin(0)->GetEntry().get());
    NormalisationParameter p = m_grid->GetNormalisationParameter();
    p.SetMethod(3);
    p.SetElemental(0);
    m_grid->SetNormalisationParameter(p);
    Normalise(*m_grid);
    EXPECT_EQ(m_dots[0]->GetValues(1).GetNormalized(), 1e100) << "no compare grid";
    mine->SetCompareGrid(other);
    auto c = Normalise(*m_grid);
    auto slot =
        std::dynamic_pointer_cast<VivaZedNormalizer>(c->GetNormalizator()->GetNormalizer()[1]);
    ASSERT_TRUE(slot);
    std::vector<std::pair<double, double>> want;
    for (const auto& row : m_table)
        if (row[0] == "VC") want.emplace_back(Num(row[1]), Num(row[2]));
    ASSERT_EQ(slot->GetCurve().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(slot->GetCurve()[i].first, want[i].first, 1e-12 * std::fabs(want[i].first));
        EXPECT_NEAR(slot->GetCurve()[i].second, want[i].second, 1e-12) << i;
    }
    for (GridDot* d : m_dots) {
        const double x = d->GetValues(1).GetIntegral(), y = d->GetValues(0).GetIntegral();
        if (y < 1e-10) {
            EXPECT_EQ(d->GetValues(1).GetNormalized(), -1e100);
            continue;
        }
        const double m = slot->GetM((std::log(x) + std::log(y)) / 2);
        EXPECT_NEAR(d->GetValues(1).GetNormalized(), x / std::exp(m), 1e-9 * x);
        EXPECT_NEAR(d->GetValues(1).GetReference(), std::exp(m), 1e-12 * std::exp(m));
        EXPECT_NEAR(d->GetValues(0).GetNormalized(), y, 1e-9 * y) << "the master's curve is 0";
    }
    // Outside the curve the end points' M.
    EXPECT_EQ(slot->GetM(-100), slot->GetCurve().front().second);
    EXPECT_EQ(slot->GetM(100), slot->GetCurve().back().second);
}

TEST(VivaZedSmoothing, FewPairsAndWindowsOfOneA)
{
    // Fewer than four pairs: the raw pairs, sorted; a window whose points
    // share one A: equal weights.
    const VivaZedNormalizer::Curve raw = {{3, 1}, {1, 2}, {2, 4}};
    const auto curve = VivaZedNormalizator::Smooth(raw);
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_EQ(curve[0], std::make_pair(1.0, 2.0));
    EXPECT_EQ(curve[2], std::make_pair(3.0, 1.0));
    const auto flat = VivaZedNormalizator::Smooth({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}});
    ASSERT_EQ(flat.size(), 5u);
    for (const auto& p : flat)
        EXPECT_TRUE(std::isfinite(p.second));
}

TEST_F(Normalisation, EntriesLeftUnnormalised)
{
    // Method 0: value and reference 1 whatever the range; no reference spot:
    // 1e100 and background 0; a reference value never measured (a median
    // not computed) counts as not integrated; a geometric mean without a
    // value above 1e-10; a reference of 0 gives -1e100 with the reference
    // kept; a channel not integrated: 1e100 with reference.
    NormalisationParameter p = m_grid->GetNormalisationParameter();
    p.SetMethod(0);
    p.SetRange(2);
    m_grid->SetNormalisationParameter(p);
    auto c = Normalise(*m_grid);
    EXPECT_EQ(c->GetLevel(), 0);
    EXPECT_EQ(m_dots[2]->GetValues(1).GetReference(), 1);
    EXPECT_EQ(m_dots[2]->GetValues(1).GetNormalized(), m_dots[2]->GetValues(1).GetIntegral());

    SetMethod(*m_grid, 1, 0);
    for (GridDot* d : m_dots)
        d->SetRef(false);
    Normalise(*m_grid);
    EXPECT_EQ(m_dots[2]->GetValues(0).GetNormalized(), 1e100);
    EXPECT_EQ(m_dots[2]->GetValues(0).GetReference(), 1e100);
    EXPECT_EQ(m_dots[2]->GetValues(0).GetBkgNormalized(), 0);

    m_dots[0]->SetRef(true);
    m_dots[1]->SetRef(true);
    SetMethod(*m_grid, 1, 0, 2);
    Normalise(*m_grid);
    EXPECT_NEAR(m_dots[5]->GetValues(0).GetReference(),
                (m_dots[0]->GetValues(0).GetMedian() + m_dots[1]->GetValues(0).GetMedian()) / 2,
                1e-9);
    m_dots[7]->GetValues(1).ClearMedian();
    Normalise(*m_grid);
    EXPECT_EQ(m_dots[5]->GetValues(0).GetReference(), 1e100)
        << "a median never computed is not averaged as 1e100";

    SetMethod(*m_grid, 1, 1);
    m_dots[7]->GetValues(1).SetMedian(1);
    SetValue(*m_dots[0], 0, 0);
    SetValue(*m_dots[1], 0, 1e-12);
    Normalise(*m_grid);
    EXPECT_EQ(m_dots[5]->GetValues(0).GetReference(), 1e100) << "no value for the logarithm";
    EXPECT_LT(m_dots[5]->GetValues(1).GetReference(), 1e100) << "the other channel still is";

    SetMethod(*m_grid, 1, 0);
    Normalise(*m_grid);
    EXPECT_NEAR(m_dots[5]->GetValues(0).GetReference(), 5e-13, 1e-20);
    EXPECT_EQ(m_dots[5]->GetValues(0).GetNormalized(), -1e100);

    SetValue(*m_dots[0], 0, 10);
    SetValue(*m_dots[1], 0, 30);
    m_dots[9]->GetValues(1).ClearIntegral();
    Normalise(*m_grid);
    EXPECT_EQ(m_dots[9]->GetValues(1).GetNormalized(), 1e100);
    EXPECT_EQ(m_dots[9]->GetValues(1).GetReference(), m_dots[3]->GetValues(1).GetReference());
}

TEST_F(Normalisation, LevelsAndTheSettingInitialise)
{
    // "Range" 1 without nested field matrices normalises per block; "Range"
    // 2 per block; InitGrid with "Initialise" runs the normalisation and
    // clears the setting.
    SetMethod(*m_grid, 1, 0);
    NormalisationParameter p = m_grid->GetNormalisationParameter();
    for (short range : {1, 2}) {
        p.SetRange(range);
        m_grid->SetNormalisationParameter(p);
        EXPECT_EQ(Normalise(*m_grid)->GetLevel(), 3) << range;
    }
    m_grid->ClearDotValues(&GridDot::ClearNormalized, true);
    p.SetInitialise(true);
    m_grid->SetNormalisationParameter(p);
    m_grid->InitGrid(15);
    EXPECT_FALSE(m_grid->GetNormalisationParameter().GetInitialise());
    EXPECT_TRUE(m_dots[0]->HasNormalized());
}

// ------------------------------------------------------------ variance stabilisation

struct VsnSet
{
    short C = 0;
    uint32_t N = 0;
    std::vector<double> y, truth, x, x10;
    double f = 0, f10 = 0;
    double own = 0; // where the fit from the own start ended
};

std::vector<VsnSet> VsnSets(const std::string& fixture = "vsn_reference.txt")
{
    std::vector<VsnSet> sets;
    for (const auto& row : Fixture(fixture)) {
        std::vector<double> v;
        for (size_t i = 1; i < row.size(); ++i)
            v.push_back(Num(row[i]));
        if (row[0] == "S") {
            sets.emplace_back();
            sets.back().C = short(v[0]);
            sets.back().N = uint32_t(v[1]);
        } else if (row[0] == "Y") {
            sets.back().y = v;
        } else if (row[0] == "T") {
            sets.back().truth = v;
        } else if (row[0] == "F") {
            sets.back().f = v[0];
            if (v.size() > 1) {
                EXPECT_EQ(v[1], 0) << "the reference data never reach code 52";
            }
        } else if (row[0] == "X") {
            sets.back().x = v;
        } else if (row[0] == "F10") {
            sets.back().f10 = v[0];
        } else if (row[0] == "X10") {
            sets.back().x10 = v;
        } else if (row[0] == "P") {
            sets.back().own = v[0];
        }
    }
    return sets;
}

// A record over the values with its work arrays.
struct VsnRecord
{
    explicit VsnRecord(const VsnSet& s) : y(s.y), h(y.size()), z(y.size()), r(y.size())
    {
        p.data = y.data();
        p.dots = s.N;
        p.channels = s.C;
        p.work_h = h.data();
        p.work_z = z.data();
        p.work_r = r.data();
    }
    double F(const std::vector<double>& x)
    {
        return ReferenceDotsVarianceStabilisation::Objective(int(x.size()), x.data(), &p);
    }
    std::vector<double> G(const std::vector<double>& x)
    {
        std::vector<double> g(x.size(), 99);
        F(x);
        ReferenceDotsVarianceStabilisation::Gradient(int(x.size()), x.data(), g.data(), &p);
        return g;
    }
    std::vector<double> y, h, z, r;
    optim_param p;
};

TEST(VarianceStabilisation, GradientAgainstCentralDifferences)
{
    // At the generating values (away from the minimum), for C·N even (80)
    // and odd (75): every component within 1e-6 relative of the central
    // difference; for the odd set the factor C·N instead of 2 floor(C·N/2)
    // would be off by more than that.
    for (const VsnSet& s : VsnSets()) {
        VsnRecord rec(s);
        const std::vector<double> x = s.truth;
        const std::vector<double> g = rec.G(x);
        for (size_t i = 0; i < x.size(); ++i) {
            const double step = 1e-5 * std::fabs(x[i]);
            std::vector<double> lo = x, hi = x;
            lo[i] -= step;
            hi[i] += step;
            const double fd = (rec.F(hi) - rec.F(lo)) / (2 * step);
            EXPECT_NEAR(g[i], fd, 1e-6 * std::max(std::fabs(fd), 1.0))
                << "C " << s.C << " N " << s.N << " component " << i;
        }
        if ((s.C * s.N) % 2 == 1) {
            rec.F(x);
            double wrong = 0;
            for (uint32_t k = 0; k < s.N; ++k)
                wrong += rec.r[k * size_t(s.C)] /
                         std::sqrt(1 + rec.h[k * size_t(s.C)] * rec.h[k * size_t(s.C)]);
            EXPECT_GT(std::fabs(wrong / rec.p.sum_squares), 1e-6 * std::max(std::fabs(g[0]), 1.0))
                << "the odd set tells the two factors apart";
        }
    }
}

TEST(VarianceStabilisation, FitAgainstROptim)
{
    // The fit reaches R's minimum with factr 10 within 1e-7 |f| and the
    // transformed values' channel differences within 1e-4 per spot (R's
    // fit with factr 4e8 stops short of it by up to 1e-6 |f|); its rounds
    // end after a tight one that no longer lowers f, before the tenth. With
    // factr 10 the offsets and scales are within 1e-4 relative of R's; the
    // scales' ratios follow the generating ones.
    for (const VsnSet& s : VsnSets()) {
        const std::string what = "C " + std::to_string(s.C) + " N " + std::to_string(s.N);
        std::vector<double> a, b;
        int32_t code = -5, rounds = 0;
        ASSERT_TRUE(ReferenceDotsVarianceStabilisation::Fit(s.y.data(), s.N, s.C, nullptr, a, b,
                                                            &code, &rounds))
            << what;
        EXPECT_EQ(code, 0);
        EXPECT_GE(rounds, 3) << "a round without progress is followed by a tight one, " << what;
        EXPECT_LT(rounds, 10) << "a tight round without progress ends the fit, " << what;
        std::vector<double> x(a);
        x.insert(x.end(), b.begin(), b.end());
        VsnRecord rec(s);
        EXPECT_NEAR(rec.F(x), s.f10, 1e-7 * std::fabs(s.f10)) << what;
        EXPECT_LE(rec.F(x), s.f + 1e-9 * std::fabs(s.f))
            << "at or below the loose minimum, " << what;
        for (uint32_t k = 0; k < s.N; ++k)
            for (short c = 1; c < s.C; ++c) {
                auto z = [&](const std::vector<double>& p, short ch) {
                    return std::asinh(p[size_t(ch)] + p[size_t(s.C + ch)] * s.y[k * s.C + ch]);
                };
                EXPECT_NEAR(z(x, c) - z(x, 0), z(s.x10, c) - z(s.x10, 0), 1e-4) << what << " " << k;
            }
        ASSERT_TRUE(ReferenceDotsVarianceStabilisation::Fit(s.y.data(), s.N, s.C, nullptr, a, b,
                                                            &code, &rounds, 10))
            << what;
        for (short c = 0; c < s.C; ++c) {
            EXPECT_NEAR(a[size_t(c)], s.x10[size_t(c)], 1e-4 * std::fabs(s.x10[size_t(c)])) << what;
            EXPECT_NEAR(b[size_t(c)], s.x10[size_t(s.C + c)],
                        1e-4 * std::fabs(s.x10[size_t(s.C + c)]))
                << what;
            const double ratio = s.truth[size_t(s.C + c)] / s.truth[size_t(s.C)];
            EXPECT_NEAR(b[size_t(c)] / b[0], ratio, 0.05 * ratio) << "recovered scales, " << what;
        }
    }
}

TEST(VarianceStabilisation, FitReachesTheTightMinimum)
{
    // On a dozen sets drawn from the model (vsn_minimum.R: 2 to 4 channels,
    // 24 to 160 spots, additive to multiplicative intensities) the fit ends
    // on R's tight minimum: f within 1e-6 relative, every transformed value
    // arsinh(a_c + b_c y) within 1e-4. A fit that stops where its first
    // round's tolerance let it stop lies short of it on most of them.
    const std::vector<VsnSet> sets = VsnSets("vsn_minimum.txt");
    ASSERT_EQ(sets.size(), 12u);
    for (size_t i = 0; i < sets.size(); ++i) {
        const VsnSet& s = sets[i];
        const std::string what = "set " + std::to_string(i + 1) + ", C " + std::to_string(s.C) +
                                 " N " + std::to_string(s.N);
        std::vector<double> a, b;
        int32_t code = -5;
        ASSERT_TRUE(
            ReferenceDotsVarianceStabilisation::Fit(s.y.data(), s.N, s.C, nullptr, a, b, &code))
            << what;
        EXPECT_EQ(code, 0) << what;
        std::vector<double> x(a);
        x.insert(x.end(), b.begin(), b.end());
        VsnRecord rec(s);
        EXPECT_NEAR(rec.F(x), s.f, 1e-6 * std::fabs(s.f)) << what;
        double worst = 0;
        for (uint32_t k = 0; k < s.N; ++k)
            for (short c = 0; c < s.C; ++c) {
                const double y = s.y[k * size_t(s.C) + size_t(c)];
                const double ours = std::asinh(a[size_t(c)] + b[size_t(c)] * y);
                const double theirs = std::asinh(s.x[size_t(c)] + s.x[size_t(s.C + c)] * y);
                worst = std::max(worst, std::fabs(ours - theirs));
            }
        EXPECT_LE(worst, 1e-4) << "transformed values, " << what;
    }
}

TEST(VarianceStabilisation, ARunawayFromItsOwnStartIsFittedAgainFromTheData)
{
    // Regression: on sets whose objective has an interior minimum, L-BFGS-B
    // from the fit's own start (offsets 0, scales 1 / IQR) ran away along
    // the ray t · (a, b) and the entry was refused with VSN_RUNAWAY. On five
    // such sets (vsn_restart.R: 3 and 4 channels, 64 to 250 spots, normal,
    // t3 and outlier errors; R's own-start fit ends at P, above the
    // minimum) the fit tries again from each channel's robust scale and
    // offset and ends on the minimum R reaches from that start: f within
    // 1e-6 relative, every transformed value arsinh(a_c + b_c y) within
    // 1e-4.
    const std::vector<VsnSet> sets = VsnSets("vsn_restart.txt");
    ASSERT_EQ(sets.size(), 5u);
    for (size_t i = 0; i < sets.size(); ++i) {
        const VsnSet& s = sets[i];
        const std::string what = "set " + std::to_string(i + 1) + ", C " + std::to_string(s.C) +
                                 " N " + std::to_string(s.N);
        std::vector<double> a, b;
        int32_t code = -5;
        ASSERT_TRUE(
            ReferenceDotsVarianceStabilisation::Fit(s.y.data(), s.N, s.C, nullptr, a, b, &code))
            << what << ", code " << code;
        EXPECT_EQ(code, 0) << what;
        std::vector<double> x(a);
        x.insert(x.end(), b.begin(), b.end());
        VsnRecord rec(s);
        const double f = rec.F(x);
        EXPECT_NEAR(f, s.f, 1e-6 * std::fabs(s.f)) << what;
        EXPECT_LT(f, s.own) << "below where the own start ran away, " << what;
        double worst = 0;
        for (uint32_t k = 0; k < s.N; ++k)
            for (short c = 0; c < s.C; ++c) {
                const double y = s.y[k * size_t(s.C) + size_t(c)];
                const double ours = std::asinh(a[size_t(c)] + b[size_t(c)] * y);
                const double theirs = std::asinh(s.x[size_t(c)] + s.x[size_t(s.C + c)] * y);
                worst = std::max(worst, std::fabs(ours - theirs));
            }
        EXPECT_LE(worst, 1e-4) << "transformed values, " << what;
    }
}

TEST(VarianceStabilisation, GuardsAndCancel)
{
    // One channel, fewer than three spots and a channel of equal values
    // (q75 = q25) leave the entry unnormalised; a cancel ends the rounds
    // with code -1.
    const std::vector<double> y = {1, 2, 3, 5, 8, 13, 21, 34};
    std::vector<double> a, b;
    int32_t code = 0;
    EXPECT_FALSE(ReferenceDotsVarianceStabilisation::Fit(y.data(), 8, 1, nullptr, a, b, &code));
    EXPECT_FALSE(ReferenceDotsVarianceStabilisation::Fit(y.data(), 2, 2, nullptr, a, b, &code));
    const std::vector<double> flat = {1, 4, 1, 5, 1, 6, 1, 7};
    EXPECT_FALSE(ReferenceDotsVarianceStabilisation::Fit(flat.data(), 4, 2, nullptr, a, b, &code));
    EXPECT_TRUE(a.empty() && b.empty());

    std::vector<std::string> status;
    XProgress::SetFactory(new imagetest::CancellingFactory(50, &status));
    XProgress* progress = XProgress::BeginProgress(SV::String("fit"), 100, 1);
    ASSERT_TRUE(progress);
    const VsnSet s = VsnSets()[0];
    int32_t rounds = 0;
    EXPECT_FALSE(ReferenceDotsVarianceStabilisation::Fit(s.y.data(), s.N, s.C, progress, a, b,
                                                         &code, &rounds));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(rounds, 1) << "the cancel ends the first round and the rounds";
    XProgress::EndProgress(progress);
    XProgress::SetFactory(nullptr);
}

TEST(VarianceStabilisation, SpotsNormalisedByTheFit)
{
    // Method 1 with mode 2: every spot's normalised value is
    // exp(arsinh(a + b y)) of its channel's fit, the reference b.
    const VsnSet s = VsnSets()[0];
    auto grid = TwoChannelGrid(5, 8);
    const std::vector<GridDot*> dots = Dots(*grid);
    ASSERT_EQ(dots.size(), s.N);
    for (uint32_t k = 0; k < s.N; ++k) {
        dots[k]->SetRef(true);
        for (short c = 0; c < 2; ++c)
            SetValue(*dots[k], c, s.y[k * 2 + size_t(c)]);
    }
    SetMethod(*grid, 1, 2);
    Normalise(*grid);
    std::vector<double> a, b;
    ASSERT_TRUE(ReferenceDotsVarianceStabilisation::Fit(s.y.data(), s.N, 2, nullptr, a, b));
    for (uint32_t k = 0; k < s.N; ++k)
        for (short c = 0; c < 2; ++c) {
            const GridDotValues& v = dots[k]->GetValues(c);
            EXPECT_NEAR(std::log(v.GetNormalized()),
                        std::asinh(a[size_t(c)] + b[size_t(c)] * v.GetIntegral()), 1e-9);
            EXPECT_EQ(v.GetReference(), b[size_t(c)]);
        }
}

// What the process writes to its standard output while the object lives.
class CapturedOutput
{
public:
    CapturedOutput() : m_file(std::tmpfile())
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        if (m_file) ::dup2(::fileno(m_file), STDOUT_FILENO);
    }
    ~CapturedOutput()
    {
        Restore();
        if (m_file) std::fclose(m_file);
    }
    std::string Text()
    {
        Restore();
        std::string text;
        if (!m_file) return text;
        std::rewind(m_file);
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    void Restore()
    {
        if (m_saved < 0) return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    std::FILE* m_file;
    int m_saved = -1;
};

// Regression: three reference spots (drawn from the model, 2 channels) were
// fitted "successfully" with offsets run away to -6e4, -1.6e7 or collapsed
// onto one value (a = 6514 in both channels, scales near their bound), and
// L-BFGS-B printed "ascent direction in projection gd = ..." on standard
// output. Such a fit is no fit: the entry stays unnormalised, as with two
// spots, and nothing reaches the terminal.
TEST(VarianceStabilisation, ThreeSpotsRunAwayAndTheEntryStaysUnnormalised)
{
    const std::vector<std::vector<double>> sets = {
        {79.112193732265141, 7.6002558721029372, 17528.278435742599, 8220.5046630772649,
         474.18893413010596, 191.14452317858235},
        {7155.8946397379768, 3341.2376811194781, 243.54464201198627, 89.479831482008294,
         186.21274260725829, 97.91942007601898},
        {3207.7139296710798, 1680.2753946402629, 1743.3827092716645, 648.15486996452967,
         7395.7225802209905, 3768.773476780686},
    };
    for (const std::vector<double>& y : sets) {
        SCOPED_TRACE(y[0]);
        std::vector<double> a, b;
        int32_t code = 0;
        CapturedOutput output;
        EXPECT_FALSE(ReferenceDotsVarianceStabilisation::Fit(y.data(), 3, 2, nullptr, a, b, &code));
        EXPECT_EQ(output.Text(), "") << "nothing of the minimiser on standard output";
        EXPECT_EQ(code, ReferenceDotsVarianceStabilisation::VSN_RUNAWAY);
        EXPECT_TRUE(a.empty() && b.empty());

        // In the grid: the three reference spots' entry is not normalised.
        auto grid = TwoChannelGrid(1, 3);
        const std::vector<GridDot*> dots = Dots(*grid);
        ASSERT_EQ(dots.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            dots[k]->SetRef(true);
            for (short c = 0; c < 2; ++c)
                SetValue(*dots[k], c, y[k * 2 + size_t(c)]);
        }
        SetMethod(*grid, 1, 2);
        Normalise(*grid);
        for (const GridDot* d : dots)
            for (short c = 0; c < 2; ++c)
                EXPECT_EQ(d->GetValues(c).GetNormalized(), GridDotValues::UNDEFINED);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
