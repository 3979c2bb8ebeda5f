#pragma once
// SV::Fraction: a ratio of two 32-bit integers, kept reduced with a positive
// denominator. A denominator of 0 makes the fraction invalid; it then
// converts to 0, and every comparison with it is false.

#include <cstdint>

namespace SV {

class Fraction
{
public:
    Fraction() = default; // 0 / 1
    Fraction(int32_t numerator, int32_t denominator = 1);

    int32_t GetNumerator() const { return m_num; }
    int32_t GetDenominator() const { return m_den; }
    bool IsValid() const { return m_den > 0; }

    // numerator / denominator truncated toward zero; 0 when not valid.
    int32_t ToLong() const { return m_den > 0 ? m_num / m_den : 0; }
    explicit operator int32_t() const { return ToLong(); }
    // 0.0 when not valid.
    double ToDouble() const { return m_den > 0 ? double(m_num) / double(m_den) : 0.0; }

    // Results that do not fit 32 bits keep their ratio as closely as the
    // nearest smaller terms allow. Any invalid operand gives an invalid result,
    // so does division by 0.
    Fraction& operator*=(const Fraction& f);
    Fraction& operator/=(const Fraction& f);
    Fraction& operator+=(const Fraction& f);
    Fraction& operator-=(const Fraction& f);
    friend Fraction operator*(Fraction a, const Fraction& b) { return a *= b; }
    friend Fraction operator/(Fraction a, const Fraction& b) { return a /= b; }
    friend Fraction operator+(Fraction a, const Fraction& b) { return a += b; }
    friend Fraction operator-(Fraction a, const Fraction& b) { return a -= b; }

    friend bool operator==(const Fraction& a, const Fraction& b);
    friend bool operator!=(const Fraction& a, const Fraction& b);
    friend bool operator<(const Fraction& a, const Fraction& b);
    friend bool operator>(const Fraction& a, const Fraction& b);
    friend bool operator<=(const Fraction& a, const Fraction& b);
    friend bool operator>=(const Fraction& a, const Fraction& b);

private:
    void Set(int64_t num, int64_t den);

    int32_t m_num = 0;
    int32_t m_den = 1;
};

} // namespace SV
