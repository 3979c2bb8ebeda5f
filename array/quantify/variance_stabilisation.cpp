// The variance-stabilising fit of the reference spots: offsets a_c and
// scales b_c such that arsinh(a_c + b_c · y) has one spread over all
// channels, by bounded minimisation (the statistics layer's L-BFGS-B) of the
// profile likelihood
//   f = floor(C·N / 2) · ln S - sum_kc ln(b_c / sqrt(1 + h_kc²)),
// h_kc = a_c + b_c · y_kc, S the sum of squared residuals of arsinh(h)
// about each spot's mean over the channels.
#include "array/quantify/normalisation.h"

#include "base/progress.h"
#include "platform/rstat/rstat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int VSN_ROUNDS = 10;
constexpr int32_t VSN_ROUND_STEPS = 4000;
// The tolerance factor of the rounds after one that made no progress: they
// stop once a step lowers f by no more than eps relative.
constexpr double VSN_TIGHT_FACTR = 1.0;

// The likelihood's least rise, when every parameter is doubled or halved,
// at a point that counts as its minimum.
constexpr double VSN_RAY_RISE = 1e-3;

} // namespace

bool ReferenceDotsVarianceStabilisation::IsMinimumAlongItsRay(const std::vector<double>& x,
                                                              double f, optim_param* p)
{
    // With few reference spots the channels can be matched exactly: along
    // the ray x * t every transformed value arsinh(t h) tends to
    // ln(2 t |h|) (t -> infinity, the log transform) or to one value
    // (t -> 0), the residuals vanish or stay while the likelihood falls
    // without bound, and the minimiser stops somewhere on the ray with
    // its parameters run away (offsets of -1e8) and reports success. At a
    // minimum of the fit the likelihood rises both ways along the ray.
    for (const double t : {2.0, 0.5}) {
        std::vector<double> moved(x);
        for (double& v : moved)
            v *= t;
        const double g = Objective(int(moved.size()), moved.data(), p);
        if (!(g - f > VSN_RAY_RISE)) return false;
    }
    // The work arrays hold the point itself again.
    (void)Objective(int(x.size()), x.data(), p);
    return true;
}

double ReferenceDotsVarianceStabilisation::Objective(int n, const double* x, optim_param* p)
{
    const int C = p->channels;
    const uint32_t N = p->dots;
    if (n != 2 * C) return NAN;
    // Once the user cancelled, the round ends at once: the objective is no
    // longer a number.
    if (auto* progress = static_cast<XProgress*>(p->progress))
        if (!progress->IncrProgress(1)) return NAN;
    const double* a = x;
    const double* b = x + C;
    double S = 0, logs = 0;
    for (uint32_t k = 0; k < N; ++k) {
        const size_t row = size_t(k) * size_t(C);
        double mean = 0;
        for (int c = 0; c < C; ++c) {
            const double h = a[c] + b[c] * p->data[row + size_t(c)];
            const double z = std::asinh(h);
            p->work_h[row + size_t(c)] = h;
            p->work_z[row + size_t(c)] = z;
            mean += z;
            logs += std::log(b[c]) - 0.5 * std::log1p(h * h);
        }
        mean /= C;
        for (int c = 0; c < C; ++c) {
            const double r = p->work_z[row + size_t(c)] - mean;
            p->work_r[row + size_t(c)] = r;
            S += r * r;
        }
    }
    p->sum_squares = S;
    const double half = double((uint64_t(C) * N) / 2);
    return half * std::log(S) - logs;
}

void ReferenceDotsVarianceStabilisation::Gradient(int n, const double* x, double* g, optim_param* p)
{
    const int C = p->channels;
    const uint32_t N = p->dots;
    for (int i = 0; i < n; ++i)
        g[i] = 0;
    if (n != 2 * C) return;
    // The derivative of floor(C·N / 2) · ln S: twice the objective's
    // integer half over S.
    const double factor = 2.0 * double((uint64_t(C) * N) / 2) / p->sum_squares;
    for (uint32_t k = 0; k < N; ++k) {
        const size_t row = size_t(k) * size_t(C);
        for (int c = 0; c < C; ++c) {
            const double h = p->work_h[row + size_t(c)];
            const double q = 1 + h * h;
            const double t = factor * p->work_r[row + size_t(c)] / std::sqrt(q) + h / q;
            g[c] += t;
            g[C + c] += p->data[row + size_t(c)] * t;
        }
    }
    for (int c = 0; c < C; ++c)
        g[C + c] -= double(N) / x[C + c];
}

bool ReferenceDotsVarianceStabilisation::Fit(const double* data, uint32_t dots, short channels,
                                             XProgress* progress, std::vector<double>& offsets,
                                             std::vector<double>& scales, int32_t* code,
                                             int32_t* rounds, double factr)
{
    offsets.clear();
    scales.clear();
    if (code) *code = 52;
    if (rounds) *rounds = 0;
    // One channel has no spread between channels (S = 0); two spots fit
    // exactly (the objective falls without bound).
    if (channels < 2 || dots < 3 || !data) return false;
    const int C = channels;
    const int n = 2 * C;
    const size_t values = size_t(dots) * size_t(C);
    std::vector<double> x0(size_t(n), 0.0), ndeps(size_t(n), 0.001), parscale(size_t(n), 1.0);
    std::vector<double> lower(size_t(n), -1e100), upper(size_t(n), 1e100);
    std::vector<int32_t> nbd(size_t(n), 0);
    std::vector<double> y(data, data + values), h(values), z(values), r(values);
    for (int c = 0; c < C; ++c) {
        const double probs[2] = {0.25, 0.75};
        double q[2] = {0, 0};
        R_quantile(q, probs, 2, y.data() + c, int(dots), C);
        const double b0 = 1 / (q[1] - q[0]);
        if (!std::isfinite(b0) || b0 <= 0) return false;
        x0[size_t(C + c)] = b0;
        parscale[size_t(C + c)] = b0;
        lower[size_t(C + c)] = b0 / 1e8;
        nbd[size_t(C + c)] = 1;
    }
    optim_param param;
    param.n = n;
    param.x0 = x0.data();
    param.fn = &Objective;
    param.gr = &Gradient;
    param.ndeps = ndeps.data();
    param.fnscale = 1.0;
    param.parscale = parscale.data();
    param.usebounds = 1;
    param.lower = lower.data();
    param.upper = upper.data();
    param.nbd = nbd.data();
    param.maxit = 4000;
    param.trace = 0;
    param.fail = 0;
    param.report = 10;
    param.lmm = 5;
    param.factr = factr;
    param.pgtol = 0.0;
    param.data = y.data();
    param.dots = dots;
    param.channels = channels;
    param.work_h = h.data();
    param.work_z = z.data();
    param.work_r = r.data();
    param.sum_squares = 0;
    std::vector<double> x(x0);
    if (progress) {
        progress->SetMaximum(VSN_ROUND_STEPS * VSN_ROUNDS);
        progress->SetValue(0);
        param.progress = progress;
    }
    // A round that ends on its tolerance may still lie far short of the
    // minimum: along a long flat valley one step lowers f by less than
    // factr · eps relative while the floor is still far, and a later round
    // from the same point, with a fresh memory, stops there again. So once a
    // round lowers f by no more than that tolerance, the later rounds search
    // with a tight one, and the fit is done when a tight round no longer
    // lowers f by more than the first tolerance. A tight round that fails
    // (an abnormal line search where rounding hides any further descent)
    // ends the fit on the minimiser's last good point, or on the point the
    // round started from when that is better.
    const double tolerance = factr * std::numeric_limits<double>::epsilon();
    double before = std::numeric_limits<double>::infinity();
    bool tight = false;
    std::vector<double> start(x);
    for (int round = 1; round <= VSN_ROUNDS; ++round) {
        if (rounds) *rounds = round;
        start = x;
        r_optim(n, x.data(), &param, "L-BFGS-B");
        if (progress && !progress->Progress(VSN_ROUND_STEPS * round)) {
            param.fail = -1;
            break;
        }
        if (tight && param.fail != 0 && param.fail != 1) {
            const bool kept =
                std::isfinite(param.value) && param.value <= before &&
                std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
            if (!kept) x = start;
            param.fail = 0;
            break;
        }
        if (param.fail == 0) {
            const double after = param.value;
            const bool progressed =
                !std::isfinite(before) ||
                before - after > tolerance * std::max({std::fabs(before), std::fabs(after), 1.0});
            before = std::min(before, after);
            if (progressed) continue;
            if (tight) break;
            tight = true;
            param.factr = std::min(factr, VSN_TIGHT_FACTR);
            continue;
        }
        if (param.fail == 1) {
            param.maxit *= 2;
            before = param.value;
            continue;
        }
        if (param.fail != 52) break;
        // Restart near the start vector.
        const double mean = 0.0, sd = 0.01;
        r_random_2(&mean, 1, &sd, 1, x.data(), n, 10);
        for (int i = 0; i < n; ++i)
            x[size_t(i)] = x0[size_t(i)] + parscale[size_t(i)] * x[size_t(i)];
        before = std::numeric_limits<double>::infinity();
    }
    if (code) *code = param.fail;
    if (param.fail != 0) return false;
    for (int c = 0; c < C; ++c) {
        const double a = x[size_t(c)], b = x[size_t(C + c)];
        if (!std::isfinite(a) || !std::isfinite(b) || b <= 0) return false;
    }
    param.progress = nullptr;
    const double f = Objective(n, x.data(), &param);
    if (!std::isfinite(f)) return false;
    if (!IsMinimumAlongItsRay(x, f, &param)) {
        if (code) *code = VSN_RUNAWAY;
        return false;
    }
    offsets.assign(x.begin(), x.begin() + C);
    scales.assign(x.begin() + C, x.end());
    return true;
}

void ReferenceDotsVarianceStabilisation::CalcEntry(GridRefEntry&, XProgress* progress)
{
    m_normalizer.ClearSlots();
    if (!m_valid || m_dots.empty()) return;
    const short C = m_channels;
    std::vector<double> data(m_dots.size() * size_t(std::max<short>(C, 0)));
    for (size_t k = 0; k < m_dots.size(); ++k)
        for (short c = 0; c < C; ++c)
            data[k * size_t(C) + size_t(c)] = ValueOf(*m_dots[k], c);
    std::vector<double> a, b;
    if (!Fit(data.data(), uint32_t(m_dots.size()), C, progress, a, b)) return;
    for (short c = 0; c < C; ++c)
        m_normalizer.SetSlot(
            c, std::make_shared<VarianceStabilisationNormalizer>(b[size_t(c)], a[size_t(c)]));
}
