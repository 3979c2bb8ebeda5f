/*
 * Gives the length of each map unit as an exact fraction of an inch, and swaps single fields of a
 * map mode, each time handing back the value it replaced so that a caller can put it back later.
 */
#include "platform/sv/map_mode.h"

namespace SV {

Fraction InchesPerUnit(MapUnit unit)
{
    // An inch is 254 tenths of a millimetre: a millimetre is 10 of them (10/254), a centimetre 100
    // (100/254).
    switch (unit) {
    case MAP_100TH_MM:
        return Fraction(1, 2540);
    case MAP_10TH_MM:
        return Fraction(1, 254);
    case MAP_MM:
        return Fraction(10, 254);
    case MAP_CM:
        return Fraction(100, 254);
    case MAP_1000TH_INCH:
        return Fraction(1, 1000);
    case MAP_100TH_INCH:
        return Fraction(1, 100);
    case MAP_10TH_INCH:
        return Fraction(1, 10);
    case MAP_INCH:
        return Fraction(1, 1);
    case MAP_POINT:
        return Fraction(1, 72);
    case MAP_TWIP:
        return Fraction(1, 1440);
    default:
        return Fraction(0, 1);
    }
}

MapUnit MapMode::ChangeMapUnit(MapUnit unit)
{
    MapUnit old = m_unit;
    m_unit = unit;
    return old;
}

T_POINT<short> MapMode::ChangeOrigin(const T_POINT<short>& origin)
{
    T_POINT<short> old = m_origin;
    m_origin = origin;
    return old;
}

Fraction MapMode::ChangeScaleX(const Fraction& scale)
{
    Fraction old = m_scaleX;
    m_scaleX = scale;
    return old;
}

Fraction MapMode::ChangeScaleY(const Fraction& scale)
{
    Fraction old = m_scaleY;
    m_scaleY = scale;
    return old;
}

} // namespace SV
