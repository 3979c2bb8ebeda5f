/*
 * Keeps a ratio of two 32-bit terms and does its arithmetic in 64 bits. The constructor and the
 * operators pass their raw terms to Set, which brings them to one form: lowest terms, a positive
 * denominator, and zero as 0/1. A denominator of 0 marks a result without a value.
 */
#include "platform/sv/fraction.h"

#include <numeric>

namespace SV {

namespace {
int64_t Abs(int64_t v)
{
    return v < 0 ? -v : v;
}
} // namespace

Fraction::Fraction(int32_t numerator, int32_t denominator)
{
    Set(numerator, denominator);
}

// Reduces, moves the sign to the numerator and, when the terms still exceed
// 32 bits, halves both until they fit (the ratio stays as close as it can).
void Fraction::Set(int64_t num, int64_t den)
{
    if (den == 0) {
        // Only the sign of the numerator survives, as -1, 0 or 1.
        m_num = num == 0 ? 0 : (num < 0 ? -1 : 1);
        m_den = 0;
        return;
    }
    // 6/-4 becomes -6/4 here and -3/2 after the reduction.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    int64_t g = std::gcd(Abs(num), den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    // 3000000001/1000000000 halves to 1500000000/500000000, which reduces to 3/1. The lower bound
    // leaves out INT32_MIN, so a stored numerator can be negated.
    while (num > INT32_MAX || num < -INT32_MAX || den > INT32_MAX) {
        num /= 2;
        den /= 2;
        if (den == 0) den = 1;
        g = std::gcd(Abs(num), den);
        if (g > 1) {
            num /= g;
            den /= g;
        }
    }
    if (num == 0) den = 1;
    m_num = static_cast<int32_t>(num);
    m_den = static_cast<int32_t>(den);
}

Fraction& Fraction::operator*=(const Fraction& f)
{
    if (!IsValid() || !f.IsValid()) {
        Set(0, 0);
        return *this;
    }
    Set(int64_t(m_num) * f.m_num, int64_t(m_den) * f.m_den);
    return *this;
}

Fraction& Fraction::operator/=(const Fraction& f)
{
    if (!IsValid() || !f.IsValid() || f.m_num == 0) {
        // Dividing by zero keeps the sign: -3/4 by 0 gives -1/0.
        Set(m_num, 0);
        return *this;
    }
    // A negative divisor puts its sign below, and Set moves it up: 1/2 by -3/4 gives 4/-6, then
    // -2/3.
    Set(int64_t(m_num) * f.m_den, int64_t(m_den) * f.m_num);
    return *this;
}

Fraction& Fraction::operator+=(const Fraction& f)
{
    if (!IsValid() || !f.IsValid()) {
        Set(0, 0);
        return *this;
    }
    // 1/2 + 1/3 gives (3 + 2)/6. Each product stays below 2^62, so the sum fits.
    Set(int64_t(m_num) * f.m_den + int64_t(f.m_num) * m_den, int64_t(m_den) * f.m_den);
    return *this;
}

Fraction& Fraction::operator-=(const Fraction& f)
{
    if (!IsValid() || !f.IsValid()) {
        Set(0, 0);
        return *this;
    }
    Set(int64_t(m_num) * f.m_den - int64_t(f.m_num) * m_den, int64_t(m_den) * f.m_den);
    return *this;
}

namespace {
// Sign of a - b for two valid fractions; the cross products fit 64 bits.
int CompareValid(const Fraction& a, const Fraction& b)
{
    // Cross multiplying keeps the order because valid denominators are positive: 1/2 and 2/3
    // compare as 3 and 4.
    int64_t l = int64_t(a.GetNumerator()) * b.GetDenominator();
    int64_t r = int64_t(b.GetNumerator()) * a.GetDenominator();
    return l < r ? -1 : l > r ? 1 : 0;
}
bool BothValid(const Fraction& a, const Fraction& b)
{
    return a.IsValid() && b.IsValid();
}
} // namespace

bool operator==(const Fraction& a, const Fraction& b)
{
    return BothValid(a, b) && CompareValid(a, b) == 0;
}
bool operator!=(const Fraction& a, const Fraction& b)
{
    // With an invalid operand this is false, just as == is, so neither can stand for the negation
    // of the other.
    return BothValid(a, b) && CompareValid(a, b) != 0;
}
bool operator<(const Fraction& a, const Fraction& b)
{
    return BothValid(a, b) && CompareValid(a, b) < 0;
}
bool operator>(const Fraction& a, const Fraction& b)
{
    return BothValid(a, b) && CompareValid(a, b) > 0;
}
bool operator<=(const Fraction& a, const Fraction& b)
{
    return BothValid(a, b) && CompareValid(a, b) <= 0;
}
bool operator>=(const Fraction& a, const Fraction& b)
{
    return BothValid(a, b) && CompareValid(a, b) >= 0;
}

} // namespace SV
