#include "base/primes.h"

#include <cmath>
#include <limits>

namespace {

std::vector<int32_t>& Cache()
{
    static std::vector<int32_t> cache{2, 3};
    return cache;
}

int64_t IntSqrt(int64_t n)
{
    if (n <= 0) return 0;
    int64_t r = int64_t(std::sqrt(double(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// No cached prime up to r divides i; the cache must reach r.
bool NoDivisor(const std::vector<int32_t>& cache, int64_t i, int64_t r)
{
    for (int32_t p : cache) {
        if (p > r) break;
        if (i % p == 0) return false;
    }
    return true;
}

} // namespace

const std::vector<int32_t>& Primes::GetAllTo(int32_t n)
{
    std::vector<int32_t>& cache = Cache();
    if (cache.back() >= n) return cache;
    // Candidates are odd numbers after the last prime; the divisors needed for
    // a candidate i (up to its square root) are always cached already.
    for (int64_t i = int64_t(cache.back()) + 2; i <= std::numeric_limits<int32_t>::max(); i += 2) {
        if (NoDivisor(cache, i, IntSqrt(i))) {
            cache.push_back(int32_t(i));
            if (i >= n) break;
        }
    }
    return cache;
}

bool Primes::IsPrime(int32_t n)
{
    int64_t r = IntSqrt(n);
    GetAllTo(int32_t(r));
    return NoDivisor(Cache(), n, r);
}

void Primes::GetFactors(std::vector<int32_t>& out, int32_t n)
{
    int64_t m = n < 0 ? -int64_t(n) : int64_t(n);
    if (m <= 1) return;
    GetAllTo(int32_t(IntSqrt(m)));
    for (int32_t p : Cache()) {
        if (int64_t(p) * p > m) break;
        while (m % p == 0) {
            out.push_back(p);
            m /= p;
        }
    }
    if (m > 1) out.push_back(int32_t(m));
}
