// The region list's exchange of measures and calibrated values with the
// calibration library.
#include "data2d/list/region_list.h"

#include "calcurves/cali_value_info.h"

namespace {

// A shape with any of these flags still takes its own result but adds nothing to its group's Sum
// row.
constexpr uint32_t kNoSumMember = REGFLAG_BKG | REGFLAG_TOTAL_REGION | REGFLAG_AVERAGE;

bool ValidType(int16_t type)
{
    return type >= REGCALI_INTEGRAL && type <= REGCALI_AREA;
}

// The measure of a record of that type; false when it is not defined (a
// per-area measure of an empty record).
bool Measure(const RegionData& record, int16_t type, bool groupRow, double areaFactor,
             double& value)
{
    if (type == REGCALI_INTEGRAL) {
        value = record.GetIntegralMinusBkg();
        return true;
    }
    value = record.GetIntegralPerAreaMinusBkg();
    // The undefined marker is caught before the division below; scaled by an area factor above 1
    // it would fall under the limit and pass for a real measure.
    if (value >= REG_UNDEFINED) {
        value = 0;
        return false;
    }
    // For type 2 a distance factor of 0.5 gives an area factor of 0.25, so 10 per pixel area
    // becomes 40 per physical area. A zero factor leaves the value unscaled instead of dividing by
    // zero.
    if ((!groupRow || type == REGCALI_AREA) && areaFactor != 0) value /= areaFactor;
    return true;
}

// The result of a record into a row, as the calibration states it.
void TakeResult(RegionData& row, const CaliValueInfo& r, bool defined)
{
    if (!defined) {
        row.SetCalibration(0, false, true);
        return;
    }
    // Bit 0 counts only below the invalid limit: state 1 is extrapolated, while 4097 is invalid
    // and not extrapolated.
    row.SetCalibration(r.result, r.state < CALI_STATE_INVALID && (r.state & 0x1) != 0,
                       r.state >= CALI_STATE_INVALID);
}

} // namespace

// Both exchange walks rely on this count, so its skip condition must stay the same as theirs;
// otherwise their record index leaves the caller's array or pairs results with the wrong regions.
size_t RegionList::GetCaliValueCount(int16_t type) const
{
    if (!ValidType(type)) return 0;
    size_t n = 0;
    for (size_t i = 0; i < size(); ++i)
        if (const RegionOverlay* r = GetRegionAt(i); r && !r->HasSomeFlags(REGFLAG_AVERAGE)) ++n;
    return n + m_averages.size() + m_groups.GetCount();
}

// The caller provides room for GetCaliValueCount(type) records, as no array size is passed or
// checked.
size_t RegionList::GetCaliValueInfo(CaliValueInfo* records, int16_t type) const
{
    const size_t count = GetCaliValueCount(type);
    if (count == 0 || !records) return 0;
    const double factor = GetAreaFactor();
    size_t k = 0;
    auto put = [&](const RegionData& record, bool groupRow) {
        CaliValueInfo& r = records[k++];
        r = CaliValueInfo();
        if (!Measure(record, type, groupRow, factor, r.measured)) r.state = CALI_STATE_INVALID;
    };
    for (size_t i = 0; i < size(); ++i)
        if (const RegionOverlay* r = GetRegionAt(i); r && !r->HasSomeFlags(REGFLAG_AVERAGE))
            put(*r, false);
    for (const auto& a : m_averages)
        put(*a, false);
    for (const auto& g : m_groups)
        put(g->GetRemainderRow(), true);
    return count;
}

size_t RegionList::SetCaliValueInfo(const CaliValueInfo* records, int16_t type)
{
    const size_t count = GetCaliValueCount(type);
    if (count == 0 || !records) return 0;
    const double factor = GetAreaFactor();
    // The Sum rows start from zero because the members' results are added to them one by one;
    // without this a second calibration would add to the first.
    for (const auto& g : m_groups)
        g->GetSumRow().SetCalibration(0, false, false);
    size_t k = 0;
    for (size_t i = 0; i < size(); ++i) {
        RegionOverlay* shape = GetRegionAt(i);
        if (!shape || shape->HasSomeFlags(REGFLAG_AVERAGE)) continue;
        // The index advances before the group checks, so a shape that is left out of a Sum still
        // uses up its record.
        const CaliValueInfo& r = records[k++];
        double measure = 0;
        // The measure is worked out again only to learn whether it was defined, so regions and
        // area factor must not change between handing out the measures and taking the results.
        const bool defined = Measure(*shape, type, false, factor, measure);
        TakeResult(*shape, r, defined);
        RegionGroup* group = GetGroup(shape);
        if (!group || shape->HasSomeFlags(kNoSumMember) ||
            (shape->IsStd() && group->StdsAreGrouped()))
            continue;
        const bool extrapolated = shape->IsExtrapolated();
        const bool invalid = shape->IsCaliNotOk();
        const double v = defined ? r.result : 0;
        // For type 2 results are weighted by area: areas 2 and 3 with results 10 and 20 add up to
        // 80, and a Sum area of 5 makes that 16 below. An undefined measure adds 0 but passes on
        // its invalid mark.
        group->GetSumRow().AddCalibration(type == REGCALI_AREA ? shape->GetArea() * v : v,
                                          extrapolated, invalid);
    }
    // The averages' own results are not read, the index just steps over them. This runs after the
    // shapes have their new values.
    for (const auto& a : m_averages) {
        a->UpdateAverage();
        ++k;
    }
    if (type == REGCALI_AREA)
        for (const auto& g : m_groups) {
            PseudoRegion& sum = g->GetSumRow();
            // A Sum without area keeps its undivided total.
            if (sum.GetArea() > 0)
                sum.SetCalibration(sum.GetCalibrated() / sum.GetArea(), sum.IsExtrapolated(),
                                   sum.IsCaliNotOk());
        }
    for (const auto& g : m_groups) {
        PseudoRegion& remainder = g->GetRemainderRow();
        double measure = 0;
        const bool defined = Measure(remainder, type, true, factor, measure);
        TakeResult(remainder, records[k++], defined);
    }
    return count;
}

// Unlike the record exchange, this also reaches shapes marked average.
void RegionList::ClearCalibration()
{
    for (size_t i = 0; i < size(); ++i)
        if (RegionOverlay* r = GetRegionAt(i)) r->ClearCalibration();
    for (const auto& a : m_averages)
        a->ClearCalibration();
    for (const auto& g : m_groups) {
        g->GetRemainderRow().ClearCalibration();
        g->GetSumRow().ClearCalibration();
    }
}

// The pointers refer to the list's own shapes, so they must not be used after a shape is deleted.
size_t RegionList::GetStds(std::vector<RegionData*>& stds) const
{
    stds.clear();
    for (size_t i = 0; i < size(); ++i)
        if (RegionOverlay* r = GetRegionAt(i); r && r->IsStd()) stds.push_back(r);
    return stds.size();
}
