#pragma once
// The unit in which the values of an array are shown: its text, the
// decimals shown, a display factor and the range of the data.

#include "base/persist/load_data.h"
#include "platform/sv/sv_string.h"

class DataUnit : public XLoadData
{
public:
    DataUnit() = default;
    // Factor 1.
    DataUnit(const SV::String& unit, short digits, double maximum, double minimum)
        : m_unit(unit), m_digits(digits), m_maximum(maximum), m_minimum(minimum)
    {
    }
    DataUnit(const DataUnit&) = default;
    DataUnit& operator=(const DataUnit&) = default;
    ~DataUnit() override;

    const SV::String& GetUnitString() const { return m_unit; }
    // The text, between "[" and "]" with bracket.
    SV::String GetUnitString(bool bracket) const;
    void SetUnitString(const SV::String& unit) { m_unit = unit; }
    short GetDigits() const { return m_digits; }
    void SetDigits(short digits) { m_digits = digits; }
    double GetFactor() const { return m_factor; }
    void SetFactor(double factor) { m_factor = factor; }
    double GetMaxData() const { return m_maximum; }
    void SetMaxData(double v) { m_maximum = v; }
    double GetMinData() const { return m_minimum; }
    void SetMinData(double v) { m_minimum = v; }

    // "not def." for v <= -1e100 (never with the unit), "--" for v >= 1e100,
    // otherwise factor x v with max(digits, 0) decimals in the national
    // number form; with withUnit the unit text follows, after a blank when
    // space is set.
    SV::String GetValueString(double v, bool withUnit, bool space) const;

    // Tags 1 the unit text, 2 the digits, 3 the maximum, 4 the minimum; the
    // factor is not stored.
    void Registrate(XLoadList* list, short mode, void* user) override;

private:
    SV::String m_unit;
    short m_digits = 0;
    double m_factor = 1;
    double m_maximum = 0;
    double m_minimum = 0;
};
