#pragma once
// The 1D data library: profiles of lanes with their samples, baselines and
// bands, the band lists, the profile map and raw-value transformation, and
// the smoothing and array tools the finders use.
//
// Rules that hold across the library:
// - AddPeakCheckingOverlap(start, end, value) stores value as the band's
//   threshold; the band's position is (start + end) / 2. Band finders follow
//   this.
// - "No band" is PEAK_NONE (-99) wherever a band index is given, in a
//   MultipleIndex too; -1 is the total band.
// - Sorts whose order callers rely on (the band list's order, DeleteDup's
//   merging of equal positions, the order of stored records) are stable.
// - Calibration values travel as the calibration library's CaliValueInfo
//   (platform/kvcal/cali_value_info.h); the library declares no record of
//   its own.
// - QuadratApprox-style local fits work on x centred in their window: on
//   absolute indices the normal equations are ill-conditioned for long
//   profiles. Only the last digits of the results differ.
// - LocalStdDeviation returns 1 when the smoothing succeeded and 0
//   otherwise; the square roots are taken in both cases.
//
// Stored integers are fixed-width (int32_t for the system's long fields).

#include <cstdint>

// Index of a band in a band list or profile (a short).
using PeakIndex = short;
// Position of a lane in a lane list.
using LaneIndex = short;

constexpr PeakIndex PEAK_NONE = -99;
// Pseudo bands of a profile.
constexpr PeakIndex PEAK_TOTAL = -1;
constexpr PeakIndex PEAK_SUM = -2;
constexpr PeakIndex PEAK_REMAINDER = -3;
constexpr PeakIndex PEAK_NOREFERENCE = -4;
constexpr PeakIndex PEAK_HEADER = -5;
constexpr PeakIndex PEAK_SEPARATOR = -6;

// A band of a profile of a lane: lane, channel and band; (-1, -1, -99) none.
struct MultipleIndex
{
    LaneIndex lane = -1;
    short channel = -1;
    PeakIndex peak = PEAK_NONE;

    MultipleIndex() = default;
    MultipleIndex(LaneIndex l, short c, PeakIndex p) : lane(l), channel(c), peak(p) {}
    bool operator==(const MultipleIndex& o) const
    {
        return lane == o.lane && channel == o.channel && peak == o.peak;
    }
    bool operator!=(const MultipleIndex& o) const { return !(*this == o); }
};
