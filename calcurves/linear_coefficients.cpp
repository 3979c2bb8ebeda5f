/*
 * Fits the line in two passes, first the means with a check for finite input, then the centred
 * sums, and assigns the results after the last check.
 */
#include "calcurves/linear_coefficients.h"

#include <cmath>

int LinearCoefficients(const std::vector<double>& x, const std::vector<double>& y, double& slope,
                       double& offset)
{
    const size_t n = x.size();
    if (n < 2 || y.size() != n) return 1;
    // Centred sums: no cancellation for values far from 0.
    double mx = 0.0, my = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return 1;
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxx = 0.0, sxy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    if (!(sxx > 0.0)) return 2;
    const double b = sxy / sxx;
    if (!std::isfinite(b)) return 1;
    slope = b;
    // The line passes through the mean point: x 0, 1, 2 with y 1, 3, 5 gives b = 4 / 2 = 2 and
    // offset 3 - 2 * 1 = 1.
    offset = my - b * mx;
    return 0;
}
