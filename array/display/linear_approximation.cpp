/*
 * Gathers sums of coordinates and of their products pair by pair, then solves for a transform from
 * those sums alone. AddApproxValue feeds them and the three Build methods only read them, so a fit
 * can be taken, more pairs added and another fit taken. Reset starts a new set of pairs.
 */
#include "array/display/linear_approximation.h"

#include <cmath>

LinearApproximation::~LinearApproximation() = default;

void LinearApproximation::Reset()
{
    *this = LinearApproximation();
}

void LinearApproximation::AddApproxValue(double a, double b, double c, double d)
{
    m_n += 1;
    m_a += a;
    m_b += b;
    m_c += c;
    m_d += d;
    // Products are kept only where an input coordinate a or b takes part: c·c, c·d and d·d do not
    // enter the fits, so the residual error cannot be worked out from these sums.
    m_aa += a * a;
    m_ab += a * b;
    m_ac += a * c;
    m_ad += a * d;
    m_bb += b * b;
    m_bc += b * c;
    m_bd += b * d;
}

namespace {

constexpr double kZero = 1e-10;

// One row fitted alone: factor cov / var and the offset of the means; a
// translation of the means without spread.
void FitRow(double cov, double var, double meanIn, double meanOut, double& factor, double& offset)
{
    if (std::fabs(var) > kZero) {
        factor = cov / var;
        offset = meanOut - factor * meanIn;
    } else {
        factor = 1;
        offset = meanOut - meanIn;
    }
}

} // namespace

LinXForm LinearApproximation::BuildLinearApproximation() const
{
    if (m_n <= 0) return LinXForm();
    const double ma = Mean(m_a), mb = Mean(m_b), mc = Mean(m_c), md = Mean(m_d);
    const double va = Mean(m_aa) - ma * ma, vb = Mean(m_bb) - mb * mb;
    const double cab = Mean(m_ab) - ma * mb;
    const double cac = Mean(m_ac) - ma * mc, cbc = Mean(m_bc) - mb * mc;
    const double cad = Mean(m_ad) - ma * md, cbd = Mean(m_bd) - mb * md;
    const double g = vb * va - cab * cab;
    double m11 = 1, m12 = 0, tx, m21 = 0, m22 = 1, ty;
    // g is the determinant of the 2×2 normal equations that both rows share. It vanishes when the
    // input points coincide or lie on one line, as one or two pairs always do.
    if (std::fabs(g) > kZero) {
        m12 = (cbc * va - cac * cab) / g;
        m11 = (cac * vb - cbc * cab) / g;
        tx = mc - m11 * ma - m12 * mb;
        m22 = (cbd * va - cad * cab) / g;
        m21 = (cad * vb - cbd * cab) / g;
        ty = md - m21 * ma - m22 * mb;
    } else {
        // With (0, 0) to (1, 1) and (2, 0) to (5, 1), va is 1 and cac is 2, so m11 = 2 and tx = 3
        // - 2·1 = 1; b has no spread, so m22 = 1 and ty = 1 - 0 = 1.
        FitRow(cac, va, ma, mc, m11, tx);
        FitRow(cbd, vb, mb, md, m22, ty);
    }
    return LinXForm(m11, m12, tx, m21, m22, ty);
}

LinXForm LinearApproximation::BuildLinearScale() const
{
    if (m_n <= 0) return LinXForm();
    const double ma = Mean(m_a), mb = Mean(m_b), mc = Mean(m_c), md = Mean(m_d);
    const double va = Mean(m_aa) - ma * ma, vb = Mean(m_bb) - mb * mb;
    const double cac = Mean(m_ac) - ma * mc, cbc = Mean(m_bc) - mb * mc;
    const double cad = Mean(m_ad) - ma * md, cbd = Mean(m_bd) - mb * md;
    double m11 = 1, m12 = 0, tx, m21 = 0, m22 = 1, ty;
    if (std::fabs(cbd * cac) > std::fabs(cad * cbc)) {
        // a to c and b to d.
        FitRow(cac, va, ma, mc, m11, tx);
        FitRow(cbd, vb, mb, md, m22, ty);
    } else {
        // The axes exchanged: b to c and a to d.
        m11 = 0;
        m22 = 0;
        FitRow(cbc, vb, mb, mc, m12, tx);
        // The rule of FitRow written out for a to d: without spread in a the factor is 1 and ty
        // becomes md - ma.
        m21 = std::fabs(va) > kZero ? cad / va : 1;
        ty = md - m21 * ma;
    }
    return LinXForm(m11, m12, tx, m21, m22, ty);
}

LinXForm LinearApproximation::BuildLinearTranslation() const
{
    if (m_n <= 0) return LinXForm();
    return LinXForm(1, 0, (m_c - m_a) / m_n, 0, 1, (m_d - m_b) / m_n);
}
