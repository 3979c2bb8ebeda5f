#pragma once
// Values with a decimal exponent and a dimension made of prime-numbered base
// units (m = 2, s = 3, g = 5, A = 7, rad = 11, l = 31, degree = 37; m/s is
// 2/3), shown with SI prefixes; the display choice for such values; and the
// conversion to and from the unit table of XUnit.

#include "base/persist/load_data.h"
#include "platform/sv/fraction.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

enum PQ_UNIT : int32_t
{
    PQ_NONE = 1,
    PQ_METRE = 2,
    PQ_SECOND = 3,
    PQ_GRAM = 5,
    PQ_AMPERE = 7,
    PQ_RADIAN = 11,
    PQ_LITRE = 31,
    PQ_DEGREE = 37
};

class RPhysicalQuantity : public XLoadData
{
public:
    RPhysicalQuantity() = default;
    RPhysicalQuantity(double value, short exponent, int32_t numerator, int32_t denominator);
    RPhysicalQuantity(const RPhysicalQuantity& other);
    RPhysicalQuantity& operator=(const RPhysicalQuantity& other);
    ~RPhysicalQuantity() override;

    // Tag 1 value, 2 exponent, 3 numerator, 4 denominator.
    void Registrate(XLoadList* list, short mode, void* user) override;

    void SetValExp(double value, short exponent, int32_t numerator, int32_t denominator);
    void GetValExp(double& value, short& exponent) const;
    double GetValTimesExp() const;
    short GetExponent() const { return m_exponent; }
    SV::Fraction GetDimension() const { return SV::Fraction(m_numerator, m_denominator); }

    void ConvertToExp(short exponent);
    // Value in (0.1, 1000) and the exponent a multiple of three.
    void Normalize();
    bool IsNormalized() const;

    RPhysicalQuantity& operator*=(const RPhysicalQuantity& o);
    RPhysicalQuantity& operator/=(const RPhysicalQuantity& o);
    // The left value is brought to the right operand's exponent; the result
    // keeps the left dimension.
    RPhysicalQuantity& operator+=(const RPhysicalQuantity& o);
    RPhysicalQuantity& operator-=(const RPhysicalQuantity& o);
    friend RPhysicalQuantity operator*(RPhysicalQuantity a, const RPhysicalQuantity& b)
    {
        return a *= b;
    }
    friend RPhysicalQuantity operator/(RPhysicalQuantity a, const RPhysicalQuantity& b)
    {
        return a /= b;
    }
    friend RPhysicalQuantity operator+(RPhysicalQuantity a, const RPhysicalQuantity& b)
    {
        return a += b;
    }
    friend RPhysicalQuantity operator-(RPhysicalQuantity a, const RPhysicalQuantity& b)
    {
        return a -= b;
    }

    bool IsEqual(const RPhysicalQuantity& o) const;
    bool operator==(const RPhysicalQuantity& o) const { return IsEqual(o); }
    bool operator!=(const RPhysicalQuantity& o) const { return !IsEqual(o); }
    bool HasSameDimension(const RPhysicalQuantity& o) const;

    // Prefix and unit text ("km/s"), normalising first; held in the quantity.
    const char* GetUnitAsChars();
    const char* GetUnitAsCharsWithSpaceAndBrackets(); // " [km/s]"
    const char* GetUnitAsCharsWithBrackets();         // "[km/s]"
    const char* GetExpChars();                        // "k"

    static const char* ClassName() { return "RPhysicalQuantity"; }
    const char* Name() const { return ClassName(); }
    SV::String GetParam() const;
    void SetParam(const SV::String& text);

    // "k" for 3, "µ" for -6, "?" for an exponent without prefix.
    static const char* GetPrefix(int exponent);
    // The unit text of a dimension ("m²/s"), "1" when nothing else is shown.
    static SV::String GetDimensionText(int32_t numerator, int32_t denominator, const char* prefix);

private:
    double GetVal() const { return m_value; }
    void setVal(double value) { m_value = value; }
    double GetExp() const { return m_exponent; }

    double m_value = 0.0;
    short m_exponent = 0;
    int32_t m_numerator = 1;
    int32_t m_denominator = 1;
    char m_unit[40] = {};
    char m_bracketed[40] = {};
};

class PhysQuanFormatter : public XLoadData
{
public:
    PhysQuanFormatter(short exponent = 0, int32_t numerator = 1, int32_t denominator = 1,
                      short precision = 0);
    explicit PhysQuanFormatter(const RPhysicalQuantity& q);
    PhysQuanFormatter(const PhysQuanFormatter&) = default;
    PhysQuanFormatter& operator=(const PhysQuanFormatter&) = default;
    ~PhysQuanFormatter() override;

    // Tag 1 dimension, 2 precision, 3 exponent.
    void Registrate(XLoadList* list, short mode, void* user) override;

    void SetDimension(const SV::Fraction& d) { m_dimension = d; }
    const SV::Fraction& GetDimension() const { return m_dimension; }
    void SetExponent(short e) { m_exponent = e; }
    short GetExponent() const { return m_exponent; }
    void SetPrecision(short p) { m_precision = p; }
    short GetPrecision() const { return m_precision; }

    SV::String GetFormattedValueString(const RPhysicalQuantity& q) const;
    SV::String GetUnitString() const;
    // The unit strings of this dimension for every offered exponent.
    void AddAllowedUnitStrings(std::vector<SV::String>& list) const;
    bool HasSameDimension(const RPhysicalQuantity& q) const;
    bool HasSameDimension(const PhysQuanFormatter& f) const;
    bool HasSameDimension(const SV::String& unitText) const;

    bool operator==(const PhysQuanFormatter& o) const;
    bool operator!=(const PhysQuanFormatter& o) const { return !(*this == o); }

    static const char* ClassName() { return "PhysQuanFormatter"; }
    const char* Name() const { return ClassName(); }
    SV::String GetParam() const;
    void SetParam(const SV::String& text);
    bool IsValid() const { return true; }
    // Parsing a value with its unit is not defined: the quantity 0 of 1/1.
    RPhysicalQuantity GetPhysQuan(const SV::String& text) const;

    // The exponents offered for a dimension, in order.
    static const std::vector<short>& OfferedExponents();

private:
    SV::Fraction m_dimension{1, 1};
    short m_exponent = 0;
    short m_precision = 0;
};

class PhysQuanXUnit
{
public:
    static void ToPhysQuan(RPhysicalQuantity& q, double value, short type, double pixelSize = 1.0);
    static void ToXUnit(double& value, short& type, const RPhysicalQuantity& q);
    static void AddAllowedUnitStrings(const PhysQuanFormatter& f, std::vector<SV::String>& list);
    static bool HasSameDimension(const PhysQuanFormatter& f, short type);
    static bool HasSameDimension(const PhysQuanFormatter& f, const SV::String& unitText);
};
