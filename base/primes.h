#pragma once
// Prime numbers from one process-wide cache, ascending, that starts as {2, 3}
// and only grows. Used from the GUI thread only.

#include <cstdint>
#include <vector>

class Primes
{
public:
    // Extends the cache to hold every prime up to n and returns all of it
    // (it may go beyond n).
    static const std::vector<int32_t>& GetAllTo(int32_t n);
    // No cached prime up to the square root of n divides n (so true for 0, 1
    // and negative numbers).
    static bool IsPrime(int32_t n);
    // Appends the prime factors of |n| in ascending order, each as often as it
    // divides; nothing for 0, 1 and -1. Trial division up to the square root,
    // so a large n from a file costs at most ~46341 cached primes.
    static void GetFactors(std::vector<int32_t>& out, int32_t n);
};
