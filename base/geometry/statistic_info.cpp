/*
 * Keeps running sums and extremes as values arrive and derives means, deviations, correlation and
 * regression lines from them on request; the values themselves are not stored. The sums live in
 * Data, but the count belongs to the owner and is passed in, so both series of a pair must take
 * the same number of values. _sxx, _syy and _mxy centre the sums, DR combines them, and the slope,
 * deviation and text methods build on that.
 */
#include "base/geometry/statistic_info.h"

#include "base/string_util.h"

#include <cmath>

namespace {

constexpr double kMissing = 1e100;

} // namespace

void StatisticInfo::Data::AddValue(double x, bool first)
{
    if (first) {
        maximum = minimum = x;
        minAbove = x > 0 ? x : kMissing;
        sum = x;
        sumSquares = x * x;
        return;
    }
    if (x < minimum)
        minimum = x;
    else if (x > maximum)
        maximum = x;
    if (x > 0 && x < minAbove) minAbove = x;
    sum += x;
    sumSquares += x * x;
}

double StatisticInfo::Data::Mean(int32_t n) const
{
    return n == 0 ? 0.0 : sum / n;
}

double StatisticInfo::Data::SqrSig(int32_t n) const
{
    if (n <= 0) return 0.0;
    // Gives the sum of squared deviations without a second pass: 1, 2, 3 gives 14 - 36 / 3 = 2.
    // Rounding can push the difference just below 0, hence the clamp.
    const double v = sumSquares - sum * sum / n;
    return v > 0 ? v : 0.0;
}

double StatisticInfo::Data::StdDev(int32_t n) const
{
    if (n <= 1) return 0.0;
    const double v = sumSquares - sum * sum / n;
    return v > 0 ? std::sqrt(v / (n - 1)) : 0.0;
}

void StatisticInfo::Data::Normalize(double f)
{
    if (!(f > 1e-10)) return;
    maximum /= f;
    minimum /= f;
    sum /= f;
    sumSquares /= f * f;
}

void SimpleStatisticInfo::AddDataValue(double x)
{
    // The count must be tested before the increment: the first value sets the extremes instead of
    // being compared with the initial zeros.
    m_data.AddValue(x, m_count == 0);
    ++m_count;
}

void SimpleStatisticInfo::Reset()
{
    m_count = 0;
    m_data.Init();
}

void CorrelationStatisticInfo::AddDataValue(double x, double y)
{
    // Written as a negated range test so that NaN, which fails these comparisons, is skipped too.
    // A pair is dropped whole, which keeps both series on one count.
    if (!(x > -kMissing && x < kMissing && y > -kMissing && y < kMissing)) return;
    const bool first = m_count == 0;
    m_x.AddValue(x, first);
    m_y.AddValue(y, first);
    ++m_count;
    m_sumProducts += x * y;
}

void CorrelationStatisticInfo::Reset()
{
    m_count = 0;
    m_x.Init();
    m_y.Init();
    // Needs clearing here because AddDataValue only adds to it; no first value overwrites it as in
    // Data.
    m_sumProducts = 0.0;
}

double CorrelationStatisticInfo::_sxx() const
{
    return m_x.SqrSig(m_count);
}

double CorrelationStatisticInfo::_syy() const
{
    return m_y.SqrSig(m_count);
}

double CorrelationStatisticInfo::_mxy() const
{
    return m_count == 0 ? 0.0 : m_sumProducts - m_y.sum * m_x.sum / m_count;
}

void CorrelationStatisticInfo::DR(double& d, double& r) const
{
    const double sxy = _mxy();
    d = _syy() - _sxx();
    // R is at least |D|, so D + R is not negative and the slope takes the sign of Sxy. For the
    // pairs (1, 2), (2, 4), (3, 6): Sxx = 2, Syy = 8, Sxy = 4, D = 6, R = 10, slope 16 / 8 = 2.
    r = std::sqrt(d * d + 4 * sxy * sxy);
}

double CorrelationStatisticInfo::GetCorrelationCoefficient() const
{
    const double q = std::sqrt(_sxx() * _syy());
    // Without spread in x or y there is no correlation to speak of: the value
    // is undefined, not a perfect 1.
    if (!(q > 0)) return kMissing;
    return _mxy() / q;
}

double CorrelationStatisticInfo::GetRegressionXY() const
{
    const double sxy = _mxy();
    if (!(std::fabs(2 * sxy) > 1e-10)) return 0.0;
    double d, r;
    DR(d, r);
    return (d + r) / (2 * sxy);
}

double CorrelationStatisticInfo::GetLinearXY(double x) const
{
    const double sxy = _mxy();
    if (2 * sxy == 0.0) return x;
    double d, r;
    DR(d, r);
    return (x - _ex()) * (d + r) / (2 * sxy) + _ey();
}

double CorrelationStatisticInfo::GetLinearY(double x) const
{
    const double sxx = _sxx();
    if (m_count <= 0 || !(sxx > 0)) return 0.0;
    return (x - _ex()) * _mxy() / sxx + _ey();
}

double CorrelationStatisticInfo::GetLinearX(double y) const
{
    const double syy = _syy();
    if (m_count <= 0 || !(syy > 0)) return 0.0;
    return (y - _ey()) * _mxy() / syy + _ex();
}

int CorrelationStatisticInfo::CalcLinearXY(double d, const double* xs, double* ys, int count) const
{
    const double k = GetRegressionXY();
    if (std::fabs(k) < 1e-10) return 0;
    double cx = _ex(), cy = _ey();
    if (std::fabs(d) > 1e-10) {
        // The centre moves by d along the unit normal (-k, 1) / s, so a positive d raises the
        // line: k = 0.75 and d = 1 give s = 1.25, cy + 0.8 and cx - 0.6.
        const double s = std::sqrt(k * k + 1);
        cy += d / s;
        cx -= k * d / s;
    }
    for (int i = 0; i < count; ++i)
        ys[i] = (xs[i] - cx) * k + cy;
    return 1;
}

int CorrelationStatisticInfo::CalcLinearXY_2(double dk, const double* xs, double* ys,
                                             int count) const
{
    const double k = GetRegressionXY();
    // Tests the slope before dk is added, so k + dk itself may be 0.
    if (std::fabs(k) < 1e-10) return 0;
    const double mx = _ex(), my = _ey();
    for (int i = 0; i < count; ++i)
        ys[i] = (xs[i] - mx) * (k + dk) + my;
    return 1;
}

double CorrelationStatisticInfo::GetDeviationXY() const
{
    if (m_count <= 1) return 0.0;
    const double sxy = _mxy(), sxx = _sxx(), syy = _syy();
    double d, r;
    DR(d, r);
    const double g = d + r;
    // The line runs along (2 Sxy, g) and den is that vector's squared length; the quotient below
    // is the sum of squared perpendicular distances. The pairs from DR have g = 16: (512 - 1024 +
    // 512) / 320 = 0, as they lie on one line.
    const double den = g * g + 4 * sxy * sxy;
    // Sxy = 0 with Syy <= Sxx: the orthogonal line is horizontal and the
    // scatter is that of y (the formula would divide 0 by 0).
    double sum = den > 0 ? (4 * sxy * sxy * syy - 4 * sxy * sxy * g + g * g * sxx) / den : syy;
    if (sum < 0) sum = 0;
    return std::sqrt(sum / (m_count - 1));
}

namespace {

char BracketSign(double mean)
{
    // The texts print the mean's magnitude after this sign, so a mean of -3 reads as x + 3.
    return mean < 0 ? '+' : '-';
}

int Decimals(double v, int minimum = 4)
{
    return ::PrecisionToKomma(std::fabs(v), minimum);
}

} // namespace

SV::String CorrelationStatisticInfo::GetLinearXYText() const
{
    const double sxy = _mxy(), mx = _ex(), my = _ey();
    // A slope would need a division by nearly 0, so the equation keeps a factor on both sides.
    if (std::fabs(2 * sxy) < 1e-10) {
        double d, r;
        DR(d, r);
        return StringUtil::StringPrintf("%.*lf * (y %c %.*lf) = %.*lf * (x %c %.*lf)",
                                        Decimals(2 * sxy), 2 * sxy, BracketSign(my), Decimals(my),
                                        std::fabs(my), Decimals(d + r), d + r, BracketSign(mx),
                                        Decimals(mx), std::fabs(mx));
    }
    const double k = GetRegressionXY();
    return StringUtil::StringPrintf("(y %c %.*lf) = %.*lf * (x %c %.*lf)", BracketSign(my),
                                    Decimals(my), std::fabs(my), Decimals(k), k, BracketSign(mx),
                                    Decimals(mx), std::fabs(mx));
}

SV::String CorrelationStatisticInfo::GetLinearXYText2() const
{
    const double sxy = _mxy();
    if (std::fabs(2 * sxy) < 1e-10) return GetLinearXYText();
    const double k = GetRegressionXY();
    const double b = _ey() - k * _ex();
    return StringUtil::StringPrintf("y  = %.*lf * x %c %.*lf", Decimals(k), k, b < 0 ? '-' : '+',
                                    Decimals(b), std::fabs(b));
}

SV::String CorrelationStatisticInfo::GetCorrelationCoefficientText() const
{
    const double r = GetCorrelationCoefficient();
    // The exact comparison holds because the constant is returned unchanged, not calculated.
    if (r == kMissing) return SV::String("r\xB2 = -");
    return StringUtil::StringPrintf("r\xB2 = %.*lf", Decimals(r * r, 6), r * r);
}

SV::String CorrelationStatisticInfo::GetDeviationXYText() const
{
    const double d = GetDeviationXY();
    return StringUtil::StringPrintf("Deviation = %.*lf", Decimals(d), d);
}
