#pragma once
// Map units and SV::MapMode: how logical coordinates of an output device
// become pixels. A logical value v in unit u shows as
//   pixels = (v + origin) * scale * dots per inch * InchesPerUnit(u),
// with MAP_PIXEL taking the value as pixels (times the scale).

#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"

#include <cstdint>

namespace SV {

enum MapUnit : uint16_t
{
    MAP_100TH_MM = 0,
    MAP_10TH_MM = 1,
    MAP_MM = 2,
    MAP_CM = 3,
    MAP_1000TH_INCH = 4,
    MAP_100TH_INCH = 5,
    MAP_10TH_INCH = 6,
    MAP_INCH = 7,
    MAP_POINT = 8,
    MAP_TWIP = 9,
    MAP_PIXEL = 10
};

// Inches per unit (1/2540 for MAP_100TH_MM, 1/72 for MAP_POINT); 0/1 for
// MAP_PIXEL and unknown units, which have no length of their own.
Fraction InchesPerUnit(MapUnit unit);

class MapMode
{
public:
    // Pixels, origin (0, 0), scale 1.
    MapMode() = default;
    MapMode(MapUnit unit) : m_unit(unit) {}
    MapMode(MapUnit unit, const T_POINT<short>& origin, const Fraction& scaleX,
            const Fraction& scaleY)
        : m_unit(unit), m_origin(origin), m_scaleX(scaleX), m_scaleY(scaleY)
    {
    }

    MapUnit GetMapUnit() const { return m_unit; }
    const T_POINT<short>& GetOrigin() const { return m_origin; }
    const Fraction& GetScaleX() const { return m_scaleX; }
    const Fraction& GetScaleY() const { return m_scaleY; }

    MapUnit ChangeMapUnit(MapUnit unit);
    T_POINT<short> ChangeOrigin(const T_POINT<short>& origin);
    Fraction ChangeScaleX(const Fraction& scale);
    Fraction ChangeScaleY(const Fraction& scale);

    bool IsPixel() const { return m_unit == MAP_PIXEL; }

    friend bool operator==(const MapMode& a, const MapMode& b)
    {
        return a.m_unit == b.m_unit && a.m_origin == b.m_origin &&
               a.m_scaleX.GetNumerator() == b.m_scaleX.GetNumerator() &&
               a.m_scaleX.GetDenominator() == b.m_scaleX.GetDenominator() &&
               a.m_scaleY.GetNumerator() == b.m_scaleY.GetNumerator() &&
               a.m_scaleY.GetDenominator() == b.m_scaleY.GetDenominator();
    }
    friend bool operator!=(const MapMode& a, const MapMode& b) { return !(a == b); }

private:
    MapUnit m_unit = MAP_PIXEL;
    T_POINT<short> m_origin;
    Fraction m_scaleX{1, 1};
    Fraction m_scaleY{1, 1};
};

} // namespace SV
