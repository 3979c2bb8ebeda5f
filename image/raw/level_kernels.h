#pragma once
// The inner loops of level histograms and level sums over a run of grey
// pixels (8 or 16 bits, one after the other), written once for every caller:
// the histogram that loading counts line by line, and the counts and sums
// of area processors over their runs. Values above top count and sum as
// top, as levels above an image's highest level do everywhere.
//
// Counting keeps several tables where a run is long enough to pay for
// merging them, so that equal neighbours do not wait for each other's
// stores; sums add several partial sums of whole vectors. The results are
// exact integers: the order of the work does not show in them.

#include <cstdint>

namespace LevelKernels {

// counts[min(p[i], top)] += 1 for i = 0 .. n - 1; counts must hold
// min(top, 255) + 1 (65535 + 1 for 16 bits) entries.
void CountLevels(const uint8_t* p, int32_t n, uint32_t top, uint32_t* counts);
void CountLevels(const uint16_t* p, int32_t n, uint32_t top, uint32_t* counts);

// The sum of min(p[i], top) for i = 0 .. n - 1.
uint64_t SumLevels(const uint8_t* p, int32_t n, uint32_t top);
uint64_t SumLevels(const uint16_t* p, int32_t n, uint32_t top);

// What one pass over a run gathers of its levels min(p[i], top): their
// sum, the sum of their squares, the smallest and the largest (min above
// max for an empty run). A run of n < 2^31 pixels of at most 65,535 keeps
// every sum within 64 bits.
struct Moments
{
    uint64_t sum = 0;
    uint64_t squares = 0;
    uint32_t min = UINT32_MAX;
    uint32_t max = 0;
};
Moments MomentsOf(const uint8_t* p, int32_t n, uint32_t top);
Moments MomentsOf(const uint16_t* p, int32_t n, uint32_t top);

} // namespace LevelKernels
