#pragma once
// The C runtime's rand as our callers expect it: a 15-bit generator
// (0..32767) of the classic linear congruential form, seedable, so that
// expressions such as rand() * 10000 / 32767 neither overflow nor change
// their step size as they would with glibc's 31-bit rand.

#include <cstdint>

namespace Win {

constexpr int RAND_MAX15 = 32767;

// Sets the generator's state, as srand does.
void SRand(uint32_t seed);

// Next value in 0..32767: state = state * 214013 + 2531011, high 15 bits.
int Rand();

// The next count values of Rand, in the order Rand would give them.
void RandFill(int* out, int32_t count);

} // namespace Win
