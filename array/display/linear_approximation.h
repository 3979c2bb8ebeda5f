#pragma once
// The least-squares fit of an affine transform to pairs of points: points
// (a, b) of one frame against their partners (c, d) in another. Only sums
// are kept, so pairs are added one by one and the fits read at any time.

#include "base/geometry/lin_x_form.h"

class LinearApproximation
{
public:
    LinearApproximation() = default;
    LinearApproximation(const LinearApproximation&) = default;
    LinearApproximation& operator=(const LinearApproximation&) = default;
    virtual ~LinearApproximation();

    // Every sum 0.
    void Reset();
    void AddApproxValue(double a, double b, double c, double d);
    int32_t GetCount() const { return int32_t(m_n); }

    // Each maps (a, b) to (c, d) as c' = m11·a + m12·b + tx and
    // d' = m21·a + m22·b + ty; the identity without pairs. Means are Σ / n,
    // variances and covariances Σxy / n - x̄·ȳ, and a variance or
    // determinant of at most 1e-10 counts as 0.
    // The full least-squares fit; with a singular system each row alone (a
    // to c, b to d), a row without spread a translation.
    LinXForm BuildLinearApproximation() const;
    // Scaling and translation along the axes, or with the axes exchanged
    // when the pairs correlate more that way.
    LinXForm BuildLinearScale() const;
    // The mean offset.
    LinXForm BuildLinearTranslation() const;

private:
    double Mean(double sum) const { return sum / m_n; }

    double m_n = 0;
    double m_a = 0, m_b = 0, m_c = 0, m_d = 0;
    double m_aa = 0, m_ab = 0, m_ac = 0, m_ad = 0;
    double m_bb = 0, m_bc = 0, m_bd = 0;
};
