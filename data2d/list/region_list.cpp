#include "data2d/list/region_list.h"

RegionList::RegionList() = default;

RegionList::~RegionList() = default;

SV::String RegionList::GetConcentrationUnit() const
{
    SV::String s(m_activityUnit);
    if (m_areaUnit.Len() > 0) {
        s += "/";
        s += m_areaUnit;
    }
    return s;
}
