// The layer's random values: one xoshiro256** generator, seeded through
// splitmix64, with normal values by the polar method.
#include "platform/rstat/rstat.h"

#include <cmath>

namespace {

// A single process-wide generator feeds both exported functions: r_set_seed rewrites its state,
// while r_random_2 checks its arguments and then draws one standard normal per output, scaled and
// shifted. Accepted pairs of uniforms become pairs of normals, and the second of each pair waits
// as the spare for the next draw. That spare is part of the state, just like the four words.
struct Generator
{
    uint64_t s[4];
    bool hasSpare = false;
    double spare = 0.0;

    explicit Generator(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed)
    {
        for (uint64_t& w : s) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            w = z ^ (z >> 31);
        }
        // A spare left from the old sequence would come out first after reseeding, and equal seeds
        // would give different sequences.
        hasSpare = false;
    }

    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t Next()
    {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }

    // Uniform in [-1, 1) with 53 random bits.
    double Symmetric() { return double(Next() >> 11) * 0x1.0p-52 - 1.0; }

    double StandardNormal()
    {
        if (hasSpare) {
            hasSpare = false;
            return spare;
        }
        double u, v, q;
        // Keeps points inside the unit circle; the origin is rejected because log(q) / q has no
        // value there.
        do {
            u = Symmetric();
            v = Symmetric();
            q = u * u + v * v;
        } while (q >= 1.0 || q == 0.0);
        const double f = std::sqrt(-2.0 * std::log(q) / q);
        spare = v * f;
        hasSpare = true;
        return u * f;
    }
};

constexpr uint64_t kLoadSeed = 0x5EED0510ull;

Generator& TheGenerator()
{
    static Generator generator(kLoadSeed);
    return generator;
}

} // namespace

extern "C" void r_set_seed(uint64_t seed)
{
    TheGenerator().Seed(seed);
}

extern "C" bool r_random_2(const double* a, int na, const double* b, int nb, double* out, int n,
                           int kind)
{
    if (kind != 10 || !a || !b || na < 1 || nb < 1 || n < 0 || (n > 0 && !out)) return false;
    // The negated comparison also refuses a NaN deviation; zero passes and repeats the mean.
    if (!std::isfinite(a[0]) || !(b[0] >= 0.0) || !std::isfinite(b[0])) return false;
    Generator& g = TheGenerator();
    for (int i = 0; i < n; ++i)
        out[i] = a[0] + b[0] * g.StandardNormal();
    return true;
}
