#pragma once
// Helpers of the finders' tests: repeatable Gaussian noise, profiles of
// Gaussian bands over a background, and the bands a band list holds.

#include "data1d/peak/peak_list.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace findtest {

// Repeatable normal deviates (xorshift and Box-Muller); no rand().
class Normal
{
public:
    explicit Normal(uint32_t seed) : m_x(seed ? seed : 1u) {}
    double Uniform()
    {
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return (double(m_x) + 0.5) / 4294967296.0;
    }
    double operator()()
    {
        const double u = Uniform(), v = Uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    uint32_t m_x;
};

struct Gauss
{
    double centre, sigma, area;
    double At(double x) const
    {
        const double d = (x - centre) / sigma;
        return area / (sigma * 2.5066282746310002) * std::exp(-0.5 * d * d);
    }
};

// n samples of the bands over background(x) with noise of sigma noise.
template <class Background>
std::vector<double> Profile(int n, const std::vector<Gauss>& bands, Background background,
                            double noise = 0, uint32_t seed = 1)
{
    Normal normal(seed);
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double y = background(double(i));
        for (const Gauss& g : bands)
            y += g.At(i);
        v[size_t(i)] = y + (noise > 0 ? noise * normal() : 0.0);
    }
    return v;
}

struct Band
{
    int32_t start, end;
    double threshold;
};

inline std::vector<Band> Bands(const PeakList& list)
{
    std::vector<Band> out;
    for (const Peak& p : list)
        out.push_back(Band{p.GetStart(), p.GetEnd(), p.GetThreshold()});
    return out;
}

} // namespace findtest
