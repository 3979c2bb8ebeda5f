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

} // namespace LevelKernels
