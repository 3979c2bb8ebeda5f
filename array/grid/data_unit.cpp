/*
 * Turns stored numbers into display text with the unit, and registers the unit's persistent fields
 * under fixed tags.
 */
#include "array/grid/data_unit.h"

#include "base/geometry/format_util.h"
#include "base/persist/load_list.h"

#include <algorithm>

DataUnit::~DataUnit() = default;

SV::String DataUnit::GetUnitString(bool bracket) const
{
    return bracket ? SV::String("[") + m_unit + "]" : m_unit;
}

SV::String DataUnit::GetValueString(double v, bool withUnit, bool space) const
{
    // Both limits are tested on the raw v, before the factor: with factor 0.001, 1e100 would scale
    // to 1e97 and print as an ordinary number.
    if (v <= -1e100) return SV::String("not def.");
    SV::String text =
        v >= 1e100
            ? SV::String("--")
            : FormatUtil::FloatToString(m_factor * v, int(std::max<short>(m_digits, 0)), true);
    if (withUnit) {
        if (space) text += ' ';
        text += m_unit;
    }
    return text;
}

void DataUnit::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_unit);
    list->Registrate(2, &m_digits);
    list->Registrate(3, &m_maximum);
    list->Registrate(4, &m_minimum);
}
