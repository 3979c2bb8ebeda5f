#pragma once
// The 1D data library: profiles of lanes with their samples, baselines and
// bands, the band lists, the profile map and raw-value transformation, the
// smoothing and array tools the finders use, lanes and the lane list with
// its selection, hit tests and drawing, the finder interfaces, the lane
// document data, the profile graph and the run-length calibration of the
// lanes with its graph.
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
//   (calcurves/cali_value_info.h); the library declares no record of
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
// - Positions along a lane convert through LaneRegion::RelToAbs and
//   AbsToRel as the overlay library defines them (the distance from the
//   lane's start position); the 1D code composes them and never inverts them.
// - Lanes stored under all three current tags (611, 612, 613) are read
//   alike: selection restored, a missing number given, and the list's flags
//   and modes handed over as AddLane does.
// - A band range picked in the graph runs from the earlier lane's band to
//   the later lane's band whichever way it was picked, over the band lists
//   of the channel picked; within one lane the two bands may come in either
//   order. Band operations answer 1 (not a count) when only bands changed.
// - A right click on a band on the image leaves that band as the band anchor.
// - The profile graph's map -2 is the bottom map and -3 the top map, as the
//   axes' hit tests name them; in tile mode the lanes lose their position
//   colours (the view colour is off).
// - Indices outside the lanes, channels or bands answer none (null, false,
//   -1, nothing done) in every accessor: nothing throws.
// - The lane finder's half width is stored in pixels, and the pixel size is
//   not stored: a lane data bound to its image takes the image's pixel size
//   as it is (TakeResolution); only a later change of the resolution keeps
//   the width's physical length (SetResolution). Rescaling from the 1 mm of
//   a freshly made lane data made a reopened evaluation's lanes about twelve
//   times wider at 300 dpi.
//
// Run-length calibration (data1d/runlen):
// - RunlenData derives from the calibration documents library's
//   CaliGraphData (calibration/, vlcal510), which this library links; its
//   stored form has one tag-101 entry per calibration (the k-th to the k-th
//   calibration, entries beyond them making further ones) and no digits
//   entry of its own.
// - The record list is sorted by a merge sort on D1Compare: stable, and
//   safe although crossing lanes compare as neither before nor after.
// - ToReference bisects the valid range and gives what the walk of Floor
//   and Ceil from the middle of the range gives; a range that is not
//   monotonic (as a file may hold) or too short to show its direction is
//   walked. A valid range is kept lowest index first on every path of the
//   search, and fewer than three grid points give the whole grid.
// - A record that is not set up (no step, no grid, a range outside its
//   grid) maps every position to itself and normalises nothing
//   (XERR_NOTPROCESSED); CalibratePeaks takes the run lengths from the
//   bands of a lane it cannot map onto its standard lane and answers
//   XERR_NOTPROCESSED. A resampled profile longer than 16 times its lane
//   plus 1024 samples is refused (XERR_MEMORY), a grid of more than 2^24
//   points too (error 5).
// - The combined standard table counts every standard lane once for each
//   value, also for values a lane lacks and gets from its own curve. This
//   departs on purpose from placing a lane's missing value once for every
//   table entry of that value: a value that two standard lanes hold would
//   then count a third lane that lacks it twice in the mean position (the
//   test CombinedTableCountsEveryStandardLaneOnceNotOncePerEntry pins it).
// - A band gets no run length (band flag 0x80, shown as not defined) when
//   it lies outside its lane's valid range, when an interpolating curve
//   would continue beyond its end standards, or when the value would have
//   the other sign than all standards: a standard lane's own bands beyond
//   its curve are treated so, and every other lane's bands are too. A valid
//   range search that ends on unknown grid positions (a standard beyond a
//   hyperbola's pole) takes the longest run of known positions that keeps
//   one direction.
// - Normal coordinates of a lane drawn against its start and end nodes
//   count from its last sample (RelLength - 1), where its resampled
//   profile begins; each normalised profile rebuilds only its own
//   channel's view. A copied profile keeps a record's conversions in its
//   map (ProMap::RePoint re-points only its own).
// - CalibrateLanes leaves standard lanes to Calibrate. The boundary records
//   point to the run-length list's own copies of the lane list's edges.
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
