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

// The factor that makes the median absolute deviation estimate a normal
// distribution's deviation (R's mad).
constexpr double VSN_MAD_CONSTANT = 1.4826;

// One start of the fit: the start vector, the parameter scales and the
// bounds of the scales (the offsets are unbounded).
struct VsnStart
{
    std::vector<double> x0, parscale, lower;
    std::vector<int32_t> nbd;

    // n parameters at 0, unscaled and unbounded.
    void Reset(int n)
    {
        x0.assign(size_t(n), 0.0);
        parscale.assign(size_t(n), 1.0);
        lower.assign(size_t(n), -1e100);
        nbd.assign(size_t(n), 0);
    }
};

// Offsets 0 and scales 1 / IQR per channel, the normalisation's own start;
// false when a channel's values give no finite positive scale.
bool QuartileStart(const std::vector<double>& y, uint32_t dots, int C, VsnStart& start)
{
    start.Reset(2 * C);
    for (int c = 0; c < C; ++c) {
        const double probs[2] = {0.25, 0.75};
        double q[2] = {0, 0};
        R_quantile(q, probs, 2, y.data() + c, int(dots), C);
        const double b0 = 1 / (q[1] - q[0]);
        if (!std::isfinite(b0) || b0 <= 0) return false;
        start.x0[size_t(C + c)] = b0;
        start.parscale[size_t(C + c)] = b0;
        start.lower[size_t(C + c)] = b0 / 1e8;
        start.nbd[size_t(C + c)] = 1;
    }
    return true;
}

// Each channel's robust scale and offset, as R's mad and median give them:
// b = 1 / mad, a = -median / mad, so that the channels' bulk starts at the
// same place of the transform. False when a channel's mad is 0.
bool RobustStart(const std::vector<double>& y, uint32_t dots, int C, VsnStart& start)
{
    start.Reset(2 * C);
    std::vector<double> deviations(dots);
    for (int c = 0; c < C; ++c) {
        const double half = 0.5;
        double median = 0, mad = 0;
        R_quantile(&median, &half, 1, y.data() + c, int(dots), C);
        for (uint32_t k = 0; k < dots; ++k)
            deviations[k] = std::fabs(y[size_t(k) * size_t(C) + size_t(c)] - median);
        R_quantile(&mad, &half, 1, deviations.data(), int(dots), 1);
        const double b = 1 / (VSN_MAD_CONSTANT * mad);
        if (!std::isfinite(b) || b <= 0 || !std::isfinite(median)) return false;
        start.x0[size_t(c)] = -median * b;
        start.x0[size_t(C + c)] = b;
        start.parscale[size_t(C + c)] = b;
        start.lower[size_t(C + c)] = b / 1e8;
        start.nbd[size_t(C + c)] = 1;
    }
    return true;
}

// The rounds of the minimiser from a start, at most ten (as
// normalisation.h describes them); x ends on their last point. The final
// result code.
int32_t Rounds(optim_param& param, const VsnStart& start, std::vector<double>& x,
               XProgress* progress, int32_t* rounds, double factr)
{
    const int n = param.n;
    param.x0 = const_cast<double*>(start.x0.data());
    param.parscale = const_cast<double*>(start.parscale.data());
    param.lower = const_cast<double*>(start.lower.data());
    param.nbd = const_cast<int32_t*>(start.nbd.data());
    param.maxit = VSN_ROUND_STEPS;
    param.fail = 0;
    param.factr = factr;
    param.progress = nullptr;
    x = start.x0;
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
    std::vector<double> from(x);
    for (int round = 1; round <= VSN_ROUNDS; ++round) {
        if (rounds) *rounds = round;
        from = x;
        r_optim(n, x.data(), &param, "L-BFGS-B");
        if (progress && !progress->Progress(VSN_ROUND_STEPS * round)) {
            param.fail = -1;
            break;
        }
        if (tight && param.fail != 0 && param.fail != 1) {
            const bool kept =
                std::isfinite(param.value) && param.value <= before &&
                std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
            if (!kept) x = from;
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
            x[size_t(i)] = start.x0[size_t(i)] + start.parscale[size_t(i)] * x[size_t(i)];
        before = std::numeric_limits<double>::infinity();
    }
    param.progress = nullptr;
    return param.fail;
}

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
    std::vector<double> y(data, data + values), h(values), z(values), r(values);
    VsnStart own;
    if (!QuartileStart(y, dots, C, own)) return false;
    std::vector<double> ndeps(size_t(n), 0.001), upper(size_t(n), 1e100);
    optim_param param;
    param.n = n;
    param.fn = &Objective;
    param.gr = &Gradient;
    param.ndeps = ndeps.data();
    param.fnscale = 1.0;
    param.usebounds = 1;
    param.upper = upper.data();
    param.trace = 0;
    param.report = 10;
    param.lmm = 5;
    param.pgtol = 0.0;
    param.data = y.data();
    param.dots = dots;
    param.channels = channels;
    param.work_h = h.data();
    param.work_z = z.data();
    param.work_r = r.data();
    param.sum_squares = 0;

    // The fit's end: finite, positive scales, a finite objective (its value
    // in f), the work arrays holding the point.
    const auto finite = [&](const std::vector<double>& x, double& f) {
        for (int c = 0; c < C; ++c) {
            const double a = x[size_t(c)], b = x[size_t(C + c)];
            if (!std::isfinite(a) || !std::isfinite(b) || b <= 0) return false;
        }
        f = Objective(n, x.data(), &param);
        return std::isfinite(f);
    };
    std::vector<double> x;
    int32_t fail = Rounds(param, own, x, progress, rounds, factr);
    if (code) *code = fail;
    if (fail != 0) return false;
    double f = 0;
    if (!finite(x, f)) return false;
    if (!IsMinimumAlongItsRay(x, f, &param)) {
        // The own start ran away along the ray t · (a, b); the likelihood
        // may still have a minimum inside, which a start from the data's
        // own scale and offset reaches. Its fit counts when it is such a
        // minimum and lies below where the first run stopped.
        if (code) *code = VSN_RUNAWAY;
        VsnStart robust;
        if (!RobustStart(y, dots, C, robust)) return false;
        std::vector<double> again;
        fail = Rounds(param, robust, again, progress, rounds, factr);
        double g = 0;
        if (fail != 0) {
            if (code) *code = fail;
            return false;
        }
        if (!finite(again, g) || !(g < f) || !IsMinimumAlongItsRay(again, g, &param)) return false;
        if (code) *code = 0;
        x = std::move(again);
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
