#pragma once
// Local and absolute extrema of a range of samples.

#include <cstdint>
#include <vector>

// Extremum kinds.
enum : int32_t
{
    EXTREMUM_ABSOLUTE = 0,
    EXTREMUM_MINIMUM = 4,
    EXTREMUM_MAXIMUM = 8,
    EXTREMUM_END_MINIMUM = 0x24,
    EXTREMUM_END_MAXIMUM = 0x28,
};

// Search flags.
enum : unsigned long
{
    EXTREMA_PLATEAUS = 1, // a sample equal to one neighbour counts
    EXTREMA_MINIMA = 4,
    EXTREMA_MAXIMA = 8,
    EXTREMA_ENDS = 0x20, // the range ends count
};

struct IndexDoublePoint
{
    long index = 0;
    double value = 0.0;
    long kind = 0;
};

// Appends the extrema of values[first .. last] (range normalised) in index
// order; returns the new length of out, or 0 without appending for a range
// of one sample.
int findExtrema(std::vector<IndexDoublePoint>& out, const double* values, long count,
                unsigned long flags, long first, long last);
// Appends the first smallest (flag 4) or largest (flag 8) value of the
// range; nothing for no samples. Returns the new length of out.
int findAbsoluteExtremum(std::vector<IndexDoublePoint>& out, const double* values, long count,
                         unsigned long flags, long first, long last);
