// Sample quantiles by R's default rule (type 7).
#include "platform/rstat/rstat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

extern "C" void R_quantile(double* out, const double* probs, int count, const double* values, int n,
                           int stride)
{
    if (!out || count < 1) return;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> sorted;
    bool valid = n >= 1 && stride >= 1 && values;
    if (valid) {
        sorted.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const double v = values[size_t(i) * size_t(stride)];
            if (std::isnan(v)) valid = false;
            sorted[size_t(i)] = v;
        }
    }
    if (valid) std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < count; ++k) {
        const double p = probs ? probs[k] : nan;
        if (!valid || !(p >= 0.0 && p <= 1.0)) {
            out[k] = nan;
            continue;
        }
        // R: index = 1 + (n - 1) p between the order statistics lo and hi,
        // interpolated as (1 - h) x[lo] + h x[hi] where they differ.
        const double index = double(n - 1) * p;
        const double lo = std::floor(index);
        const double hi = std::ceil(index);
        double q = sorted[size_t(lo)];
        const double upper = sorted[size_t(hi)];
        if (index > lo && upper != q) {
            const double h = index - lo;
            q = (1.0 - h) * q + h * upper;
        }
        out[k] = q;
    }
}
