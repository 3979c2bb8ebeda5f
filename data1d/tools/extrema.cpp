/*
 * Finds local or absolute extrema in a range of samples and appends them to the caller's vector,
 * which is not cleared first. Both searches first pass their bounds through NormalRange, which
 * brings them into 32-bit range for Normalize, and then scan upwards, so new entries follow index
 * order. The flags decide which kinds count.
 */
#include "data1d/tools/extrema.h"

#include "base/geometry/interpolation.h"

#include <algorithm>

namespace {

bool NormalRange(long count, long& first, long& last)
{
    if (count <= 0 || count > INT32_MAX) return false;
    // Any negative bound reaches Normalize as -1, and large ones are capped so that the narrowing
    // cast keeps its value. When the count is refused, first and last stay unchanged.
    int32_t f = int32_t(std::clamp<long>(first, -1, INT32_MAX));
    int32_t l = int32_t(std::clamp<long>(last, -1, INT32_MAX));
    Normalize(int32_t(count), f, l);
    first = f;
    last = l;
    return true;
}

} // namespace

int findExtrema(std::vector<IndexDoublePoint>& out, const double* values, long count,
                unsigned long flags, long first, long last)
{
    if (!values || !NormalRange(count, first, last)) return 0;
    if (first == last || first < 0) return 0;
    const bool plateaus = flags & EXTREMA_PLATEAUS;
    const bool minima = flags & EXTREMA_MINIMA;
    const bool maxima = flags & EXTREMA_MAXIMA;
    const bool ends = flags & EXTREMA_ENDS;
    auto add = [&](long i, long kind) { out.push_back({i, values[i], kind}); };
    // An end has one neighbour, taken from inside the range, and must differ from it strictly. The
    // ends flag adds nothing unless minima or maxima are also requested.
    auto end = [&](long i, long neighbour) {
        if (!ends) return;
        if (minima && values[i] < values[neighbour])
            add(i, EXTREMUM_END_MINIMUM);
        else if (maxima && values[i] > values[neighbour])
            add(i, EXTREMUM_END_MAXIMUM);
    };
    end(first, first + 1);
    for (long i = first + 1; i < last; ++i) {
        const double a = values[i - 1];
        const double v = values[i];
        const double b = values[i + 1];
        // With plateaus, 3, 1, 1, 3 reports both ones as minima, while the inner sample of a
        // longer flat run is skipped. A step in a slope counts too: 3, 2, 2, 1 gives a minimum and
        // then a maximum.
        if (minima && ((a > v && v < b) || (plateaus && ((a > v && v == b) || (a == v && v < b)))))
            add(i, EXTREMUM_MINIMUM);
        else if (maxima &&
                 ((a < v && v > b) || (plateaus && ((a < v && v == b) || (a == v && v > b)))))
            add(i, EXTREMUM_MAXIMUM);
    }
    end(last, last - 1);
    return int(out.size());
}

int findAbsoluteExtremum(std::vector<IndexDoublePoint>& out, const double* values, long count,
                         unsigned long flags, long first, long last)
{
    if (!values || !NormalRange(count, first, last)) return int(out.size());
    long best = first;
    if (flags & (EXTREMA_MINIMA | EXTREMA_MAXIMA)) {
        for (long i = first + 1; i <= last; ++i) {
            // The minimum flag takes precedence when both are set; with neither, the first sample
            // of the range is reported. The strict comparison keeps the earliest of equal values,
            // so the maximum of 2, 5, 5 is at index 1.
            if (flags & EXTREMA_MINIMA) {
                if (values[i] < values[best]) best = i;
            } else if (values[i] > values[best]) {
                best = i;
            }
        }
    }
    out.push_back({best, values[best], EXTREMUM_ABSOLUTE});
    return int(out.size());
}
