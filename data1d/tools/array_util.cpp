/*
 * Turns sample vectors into smoothed, differentiated, rescaled and background curves and reports
 * trouble through return codes. The routines that derive a curve from one input work from a
 * private copy or a temporary, so out may be the same vector as the input. Results are sized
 * through TrySize or TryCopy, which turn a failed resize into false. MakeHalfCircle yields a
 * profile that fits the disk argument of RollingDiskBkg, and LocalStdDeviation hands its squared
 * differences to SmoothTools.
 */
#include "data1d/tools/array_util.h"

#include "data1d/tools/smooth_tools.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The two outer values on each side extrapolated linearly from the two
// nearest computed ones (out[2 .. n-3]; n >= 4, below 6 the copies of the
// input stand in for what was not computed).
void ExtrapolateEdges(std::vector<double>& out)
{
    // The two inner values set the line: out[2] = 5 and out[3] = 7 give out[1] = 3 and out[0] = 1.
    // The right side mirrors this from out[n - 3] and out[n - 4].
    const size_t n = out.size();
    out[1] = 2 * out[2] - out[3];
    out[0] = 3 * out[2] - 2 * out[3];
    out[n - 2] = 2 * out[n - 3] - out[n - 4];
    out[n - 1] = 3 * out[n - 3] - 2 * out[n - 4];
}

} // namespace

bool ArrayUtil::TrySize(std::vector<double>& v, size_t n)
{
    try {
        // A failed resize leaves v as it was, and a successful one keeps the leading values, so
        // callers still have to overwrite what was there.
        v.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool ArrayUtil::TryCopy(std::vector<double>& out, const std::vector<double>& in)
{
    if (&out == &in) return true;
    if (!TrySize(out, in.size())) return false;
    std::copy(in.begin(), in.end(), out.begin());
    return true;
}

namespace ArrayUtil {

XERROR AverageSmooth(std::vector<double>& out, const std::vector<double>& in, int half)
{
    if (in.empty()) return XERR_NOTPROCESSED;
    // The window still subtracts samples whose places in out have already been overwritten, so an
    // in-place call needs this copy.
    const std::vector<double> src = in;
    if (!ArrayUtil::TryCopy(out, src)) return XERR_MEMORY;
    if (half <= 0) return XERR_NONE;
    const long n = long(src.size());
    const long h = half;
    // A running sum over the window, which shrinks at both ends.
    double sum = 0.0;
    long lo = 0;
    // The window starts empty (lo = 0, hi = -1), and the first pass fills it with samples 0 .. h.
    long hi = -1;
    for (long i = 0; i < n; ++i) {
        const long wantLo = std::max<long>(0, i - h);
        const long wantHi = std::min<long>(n - 1, i + h);
        while (hi < wantHi)
            sum += src[size_t(++hi)];
        // Both bounds move only forward, so a sample enters and leaves the sum at most once and
        // the cost does not grow with half.
        while (lo < wantLo)
            sum -= src[size_t(lo++)];
        // The divisor is the real window length: with 5 samples and half = 1, the mean at i = 0
        // divides by 2 and the one at i = 2 by 3.
        out[size_t(i)] = sum / double(hi - lo + 1);
    }
    return XERR_NONE;
}

XERROR FirstDerivate(std::vector<double>& out, const std::vector<double>& in)
{
    // Four is the least that ExtrapolateEdges can index, since it reads out[3] and out[n - 4].
    if (in.size() < 4) return XERR_NOTPROCESSED;
    const std::vector<double> src = in;
    if (!ArrayUtil::TryCopy(out, src)) return XERR_MEMORY;
    const size_t n = src.size();
    // For 0, 1, 4, 9, 16, 25 this computes out[2] = 4 and out[3] = 6; the extrapolation then adds
    // 2 and 0 on the left, 8 and 10 on the right.
    for (size_t i = 2; i + 2 < n; ++i)
        out[i] = (src[i + 1] - src[i - 1]) / 2;
    ExtrapolateEdges(out);
    return XERR_NONE;
}

XERROR SecondDerivate(std::vector<double>& out, const std::vector<double>& in)
{
    if (in.size() < 4) return XERR_NOTPROCESSED;
    const std::vector<double> src = in;
    if (!ArrayUtil::TryCopy(out, src)) return XERR_MEMORY;
    const size_t n = src.size();
    // Uses two neighbours on each side, which is why i stays within 2 .. n - 3. The centre sample
    // has no weight, and a constant or straight run gives 0.
    for (size_t i = 2; i + 2 < n; ++i)
        out[i] = (src[i + 2] - src[i + 1] - src[i - 1] + src[i - 2]) / 4;
    ExtrapolateEdges(out);
    return XERR_NONE;
}

XERROR MakeHalfCircle(std::vector<double>& out, long radius)
{
    if (radius <= 0) return XERR_NOTPROCESSED;
    // The limit is tested first, so 2 * radius is formed only for values where it fits even a
    // 32-bit long.
    if (radius > (1L << 28) || !ArrayUtil::TrySize(out, size_t(2 * radius))) return XERR_MEMORY;
    const double r2 = double(2 * radius);
    // i stays below 2 * radius, so the root's argument is not negative. Radius 2 gives 0, sqrt(3),
    // 2, sqrt(3): the top lies at index radius, and the closing zero is not stored.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = std::sqrt(double(i) * (r2 - double(i)));
    return XERR_NONE;
}

XERROR RollingDiskBkg(std::vector<double>& out, const std::vector<double>& in,
                      const std::vector<double>& disk)
{
    const std::vector<double> src = in;
    const long n = long(src.size());
    const long L = long(disk.size());
    if (L == 0) {
        // No disk to push: the background is the data itself.
        if (!ArrayUtil::TryCopy(out, src)) return XERR_MEMORY;
        return XERR_NONE;
    }
    if (!ArrayUtil::TrySize(out, src.size())) return XERR_MEMORY;
    // A starting value far below ordinary samples lets the first disk that covers a position win
    // the max. Each position is covered by at least one shift, so the filler does not survive for
    // such data.
    std::fill(out.begin(), out.end(), -1e100);
    // For every shift s the disk's lowest contact with the data, then its
    // upper edge at that height; positions outside the samples are skipped.
    for (long s = -L; s < n; ++s) {
        // l0 .. l1 - 1 are the disk indices that fall on samples, so the disk may hang over either
        // end. At s = -L nothing overlaps and the shift is skipped.
        const long l0 = std::max<long>(0, -s);
        const long l1 = std::min<long>(L, n - s);
        if (l0 >= l1) continue;
        const double* data = src.data() + (s + l0);
        const double* d = disk.data() + l0;
        const long len = l1 - l0;
        // a is the greatest lift that keeps the disk at or under the data at each overlapping
        // position, so the envelope does not rise above the data beyond rounding. A flat disk 0, 0
        // under 1, 5, 1 gives 1, 1, 1: the single peak is too narrow for it.
        double a = data[0] - d[0];
        for (long k = 1; k < len; ++k)
            a = std::min(a, data[k] - d[k]);
        double* o = out.data() + (s + l0);
        for (long k = 0; k < len; ++k)
            o[k] = std::max(o[k], d[k] + a);
    }
    return XERR_NONE;
}

XERROR DoubleArrayNormalize(std::vector<double>& out, const std::vector<double>& in)
{
    if (in.empty()) return XERR_INPUTSMALL;
    const auto [lo, hi] = std::minmax_element(in.begin(), in.end());
    // The extremes are taken as values, because the iterators point into in, which the loop
    // overwrites when out is the same vector.
    const double mn = *lo;
    const double mx = *hi;
    // Written as a negated >= so that a NaN span is refused as well; out is still untouched at
    // this point. For accepted input, 2, 4, 6 becomes 0, 0.5, 1.
    if (!(std::fabs(mx - mn) >= 1e-100)) return XERR_INPUTSMALL;
    const std::vector<double> src = in;
    if (!ArrayUtil::TrySize(out, src.size())) return XERR_MEMORY;
    for (size_t i = 0; i < src.size(); ++i)
        out[i] = (src[i] - mn) / (mx - mn);
    return XERR_NONE;
}

XERROR DoubleArrayStretch(std::vector<double>& out, const std::vector<double>& in, double low,
                          double high)
{
    // Only the distance counts, so low may exceed high, which flips the curve. With low = 10 and
    // high = 20, an input of 0.5 becomes 15.
    if (!(std::fabs(high - low) >= 1e-100)) return XERR_INPUTSMALL;
    const std::vector<double> src = in;
    if (!ArrayUtil::TrySize(out, src.size())) return XERR_MEMORY;
    for (size_t i = 0; i < src.size(); ++i)
        out[i] = src[i] * (high - low) + low;
    return XERR_NONE;
}

int LocalStdDeviation(std::vector<double>& out, const std::vector<double>& data,
                      const std::vector<double>& reference, double fwhm)
{
    // Only the common leading part is compared when the lengths differ, and out gets that shorter
    // length.
    const size_t n = std::min(data.size(), reference.size());
    std::vector<double> tmp;
    if (!ArrayUtil::TrySize(tmp, n)) return 0;
    for (size_t i = 0; i < n; ++i)
        tmp[i] = (data[i] - reference[i]) * (data[i] - reference[i]);
    const bool ok = SmoothTools::SmoothForPeaksOfFWHM(out, tmp, fwhm) == SmoothTools::ST_OK;
    // The smoother can return without having sized out, for instance on empty input; the raw
    // squares then take its place. On its other failures out already holds the squares, smoothed
    // at most in part, so the root below gives mainly the plain absolute difference along with the
    // result 0.
    if (out.size() != n) ArrayUtil::TryCopy(out, tmp);
    for (double& v : out)
        v = std::sqrt(v);
    return ok ? 1 : 0;
}

} // namespace ArrayUtil
