#pragma once
// Array tools on sample vectors: moving average, derivatives, the rolling
// disk background, normalising, stretching and the local deviation from a
// reference. Each writes a result vector and leaves its input alone.

#include "base/persist/xerror.h"

#include <vector>

namespace ArrayUtil {

// Sizes v to n values; false when memory runs out.
bool TrySize(std::vector<double>& v, size_t n);
// out becomes a copy of in (nothing to do when they are one vector); false
// when memory runs out.
bool TryCopy(std::vector<double>& out, const std::vector<double>& in);

// Mean over in[i - half .. i + half], the window shrinking at the ends.
XERROR AverageSmooth(std::vector<double>& out, const std::vector<double>& in, int half);
// Central differences, the two outer values on each side extrapolated.
XERROR FirstDerivate(std::vector<double>& out, const std::vector<double>& in);
XERROR SecondDerivate(std::vector<double>& out, const std::vector<double>& in);
// The 2r heights sqrt(i (2r - i)) of a half circle.
XERROR MakeHalfCircle(std::vector<double>& out, long radius);
// The upper envelope of the disk pushed up against the data from below.
// An empty disk leaves out a copy of the input.
XERROR RollingDiskBkg(std::vector<double>& out, const std::vector<double>& in,
                      const std::vector<double>& disk);
// Scaled onto [0, 1]; 54 when the values span less than 1e-100.
XERROR DoubleArrayNormalize(std::vector<double>& out, const std::vector<double>& in);
// in * (high - low) + low; 54 when high and low lie within 1e-100.
XERROR DoubleArrayStretch(std::vector<double>& out, const std::vector<double>& in, double low,
                          double high);
// The square root of the binomially smoothed squared difference from the
// reference; 1 when the smoothing succeeded, 0 otherwise.
int LocalStdDeviation(std::vector<double>& out, const std::vector<double>& data,
                      const std::vector<double>& reference, double fwhm);

} // namespace ArrayUtil
