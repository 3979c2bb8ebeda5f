#pragma once
// Normal densities, Gaussian elimination and the least-squares fit of the
// areas of Gauss curves with known centres and widths.

#include <cstdint>

namespace GaussUtil {

// The normal density at x: exp(-t²/2) / (deviation·√(2π)), t = (x - mean) / deviation.
double GaussFunc(double mean, double deviation, double x);

// Solves the n×n system held as n row pointers, each row n coefficients and
// the right-hand side. Works in place and may exchange the row pointers.
// 0 on success, -1 when a pivot or diagonal entry is below 1e-10 in magnitude.
int GaussAlg(double** rows, int n, double* result);

// The same elimination; only result[n - 1] is computed.
int GaussAlgOnlyLast(double** rows, int n, double* result);

// Least-squares areas of n Gauss curves fitted to values[0 .. count-1]
// sampled at the positions 0, 1, ..., count - 1. Returns GaussAlg's result.
int GaussApprox(double* values, uint32_t count, double* means, double* deviations, int n,
                double* areas);

} // namespace GaussUtil

// One Gauss curve with an area.
class GaussDistribution
{
public:
    GaussDistribution() = default;
    GaussDistribution(double area, double mean, double deviation)
        : m_area(area), m_mean(mean), m_deviation(deviation)
    {
    }

    bool operator==(const GaussDistribution& o) const
    {
        return m_area == o.m_area && m_mean == o.m_mean && m_deviation == o.m_deviation;
    }

    double GetArea() const { return m_area; }
    void SetArea(double a) { m_area = a; }
    double GetMean() const { return m_mean; }
    void SetMean(double m) { m_mean = m; }
    double GetDeviation() const { return m_deviation; }
    void SetDeviation(double d) { m_deviation = d; }

    double CalcValue(double x) const
    {
        return m_area * GaussUtil::GaussFunc(m_mean, m_deviation, x);
    }

private:
    double m_area = 1.0;
    double m_mean = 0.0;
    double m_deviation = 1.0;
};
