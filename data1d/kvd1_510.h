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
// - A band's row in the band tables is PeakRowData(lane, channel, band);
//   the standards a profile hands to a calibration graph carry the handle
//   (lane << 16) | band index.
// - Drawing addresses the curve and base samples along the map's data axis:
//   sample i lies at reference position XMin + i of the smooth data (the
//   map's data offset), and a band's boundaries are its positions through
//   the map's profile-to-reference conversion. The right boundary of a band
//   that ends on the last sample is drawn at that sample.
// - Normalising a straight profile sets only its own channel's view; the
//   radial kind's resolution and distance, both under tag 503, are told
//   apart by their order in the record.
//
// Stored integers are fixed-width: int32_t where the file format holds a 32-bit long.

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

// Draw flags of profiles and bands: the caller's, with the lane's display
// flags under D1DRAW_LANE_MASK.
enum : int32_t
{
    D1DRAW_QSTD_PEN = 0x100,    // with D1DRAW_BY_STANDARD: quantity standards use pen 3
    D1DRAW_RSTD_PEN = 0x200,    // with D1DRAW_BY_STANDARD: run-length standards use pen 3
    D1DRAW_BY_STANDARD = 0x400, // pens by standard instead of by selection
    D1DRAW_BRACKETS = 0x1000,   // bracket marks at band boundaries
    D1DRAW_FILL = 0x2000,       // filled band areas
    D1DRAW_EXTENT = 0x8000,     // band extents along the view's top and bottom
    D1DRAW_PREPARED = 0x800000, // the device is saved and clipped already
    D1DRAW_LANE_MASK = 0xef00,  // lane flags that take part
};

// Row data of a band in the band tables: lane, channel (4 bits) and band
// index (16 bits, pseudo indices included).
constexpr int32_t PeakRowData(LaneIndex lane, short channel, PeakIndex peak)
{
    return (int32_t(lane) << 20) | (int32_t(channel & 0xF) << 16) | int32_t(uint16_t(peak));
}
inline MultipleIndex RowDataToMultipleIndex(int32_t row)
{
    return MultipleIndex(LaneIndex(row >> 20), short((row >> 16) & 0xF), PeakIndex(int16_t(row)));
}
