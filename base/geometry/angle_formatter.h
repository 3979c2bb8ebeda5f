#pragma once
// Display of an angle in degrees or radians, with its settings as a parameter text.

#include "base/geometry/x_angle.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class AngleFormatter
{
public:
    // Format bits.
    enum FMT : uint16_t
    {
        FMT_UNIT = 0x01,   // a unit text other than the degree sign
        FMT_DEGREE = 0x02, // shown in degrees
        FMT_FULL = 0x08,   // shown in [0, 2π); otherwise in (-π, π]
        FMT_RADIAN = 0x10, // with FMT_UNIT: "rad"
    };

    AngleFormatter() = default;
    AngleFormatter(FMT format, short precision) : m_precision(precision), m_format(format) {}

    FMT GetFormat() const { return m_format; }
    void SetFormat(FMT f) { m_format = f; }
    short GetPrecision() const { return m_precision; }
    void SetPrecision(short p) { m_precision = p; }

    // The angle's value (its bias ignored) with the precision's decimals.
    SV::String GetFormattedValueString(const XAngle& a) const;
    SV::String GetUnitString() const;
    // Always the angle 0; the text is not read.
    XAngle GetAngle(const SV::String& text) const;

    bool operator==(const AngleFormatter& o) const
    {
        return m_precision == o.m_precision && m_format == o.m_format;
    }
    bool operator!=(const AngleFormatter& o) const { return !(*this == o); }

    static SV::String ClassName() { return "AngleFormatter"; }
    SV::String Name() const { return ClassName(); }
    // Name, precision and format separated by single blanks.
    SV::String GetParam() const;
    void SetParam(const SV::String& text);

private:
    short m_precision = 0;
    FMT m_format = FMT(FMT_DEGREE | FMT_FULL);
};
