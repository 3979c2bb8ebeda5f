#include "data2d/list/region_group.h"

#include "base/persist/loader.h"
#include "data2d/list/region_list.h"

#include <algorithm>

namespace {

bool IsComputed(const RegionData* record)
{
    return record && record->HasSomeFlags(REGMASK_COMPUTED);
}

// Whether stamp a is older than b: by date, then by the time in UTC.
bool StampIsOlder(const TimeStamp& a, const TimeStamp& b)
{
    if (a.GetDate() != b.GetDate()) return a.GetDate() < b.GetDate();
    return a.ConvertToUTC() < b.ConvertToUTC();
}

void TakeStamp(PseudoRegion& row, const RegionData& record)
{
    if (row.HasTimeStamp() && !StampIsOlder(row.GetTimeStamp(), record.GetTimeStamp())) return;
    row.SetTimeStamp(record.GetStampUser(), record.GetStampComment(), record.GetTimeStamp());
}

} // namespace

// --------------------------------------------------------------- RegionGroup

RegionGroup::RegionGroup(int16_t number, uint16_t flags) : m_flags(flags)
{
    SetNumber(number);
    SetRef(&m_sum);
}

RegionGroup::RegionGroup(const RegionGroup& other)
    : m_number(other.m_number), m_name(other.m_name), m_info(other.m_info),
      m_header1(other.m_header1), m_header2(other.m_header2), m_remainder(other.m_remainder),
      m_flags(other.m_flags)
{
    // The copied rows are new records: no report row yet.
    for (PseudoRegion* row : {&m_header1, &m_header2, &m_remainder})
        row->SetFlag(REGFLAG_PERCENT_REF, false);
    SetNumber(m_number);
    SetRef(&m_sum);
}

RegionGroup::~RegionGroup() = default;

void RegionGroup::SetOwner(RegionList* list)
{
    for (PseudoRegion* row : {&m_header1, &m_header2, &m_sum, &m_remainder})
        row->SetOwner(list);
}

void RegionGroup::SetNumber(int16_t number)
{
    m_number = number;
    for (PseudoRegion* row : {&m_header1, &m_header2, &m_sum, &m_remainder})
        row->SetGroupNumber(uint16_t(number));
    if (RegionData* total = GetTotal()) total->SetGroupNumber(uint16_t(number));
    if (number != 0 && m_name.Len() == 0) {
        m_name = "Group ";
        m_name += SV::String(short(number));
    }
}

void RegionGroup::SetTotal(RegionData* record)
{
    RegionData* old = GetTotal();
    if (old && !IsComputed(old)) old->SetFlag(REGFLAG_TOTAL_REGION, false);
    m_totalId = record ? record->GetId() : 0;
    if (record) record->AddFlags(REGFLAG_TOTAL_REGION);
}

void RegionGroup::SetRef(RegionData* record)
{
    m_refId = record->GetId();
    record->AddFlags(REGFLAG_PERCENT_REF);
}

RegionData* RegionGroup::GetRefRegion() const
{
    RegionData* ref = RegionData::FindById(m_refId);
    return ref ? ref : const_cast<PseudoRegion*>(&m_sum);
}

void RegionGroup::SetRefRegion(RegionData* record)
{
    if (RegionData* old = RegionData::FindById(m_refId)) old->SetFlag(REGFLAG_PERCENT_REF, false);
    SetRef(record ? record : &m_sum);
}

void RegionGroup::RemoveRegion(RegionData* record)
{
    if (!record) return;
    if (record->HasAllFlags(REGFLAG_PERCENT_REF)) SetRefRegion(nullptr);
    if (!IsComputed(record)) --m_count;
}

uint16_t RegionGroup::FlagsOfKinds(uint32_t kinds)
{
    static const std::pair<uint32_t, uint16_t> map[] = {
        {REGFLAG_SUM, GRPFLAG_SUM},         {REGFLAG_REMAINDER, GRPFLAG_REMAINDER},
        {REGFLAG_TOTAL, GRPFLAG_TOTAL},     {REGFLAG_HEADER2, GRPFLAG_HEADER2},
        {REGFLAG_HEADER1, GRPFLAG_HEADER1},
    };
    uint16_t flags = 0;
    for (const auto& [kind, flag] : map)
        if (kinds & kind) flags |= flag;
    return flags;
}

void RegionGroup::ShowRegion(uint32_t kinds, bool on)
{
    SetFlag(FlagsOfKinds(kinds), on);
}

RegionData* RegionGroup::GetRegion(uint32_t kind) const
{
    auto* self = const_cast<RegionGroup*>(this);
    if (kind & REGFLAG_SUM) return &self->m_sum;
    if (kind & REGFLAG_REMAINDER) return &self->m_remainder;
    if (kind & REGFLAG_TOTAL) return GetTotal();
    if (kind & REGFLAG_PERCENT_REF) return GetRefRegion();
    if (kind & REGFLAG_HEADER2) return &self->m_header2;
    if (kind & REGFLAG_HEADER1) return &self->m_header1;
    return nullptr;
}

void RegionGroup::GetPseudoRegion(std::vector<RegionData*>& list, bool all, uint32_t kind) const
{
    RegionData* row = GetRegion(kind);
    if (row && (all || row->IsSelected())) list.push_back(row);
}

void RegionGroup::GetPseudoRegions(std::vector<RegionData*>& list, bool all, uint32_t kinds) const
{
    for (uint32_t kind :
         {REGFLAG_SUM, REGFLAG_REMAINDER, REGFLAG_TOTAL, REGFLAG_HEADER2, REGFLAG_HEADER1})
        if (kinds & kind) GetPseudoRegion(list, all, kind);
}

void RegionGroup::Reset(bool)
{
    m_sum.Reset();
    m_sum.SetValues(0, 0, 0, 0, 0);
    m_remainder.Reset();
    m_bkg = m_bkgArea = m_localBkgSum = m_plainArea = 0;
    m_count = 0;
    if (m_number != 0) m_totalId = 0;
}

void RegionGroup::AddValues(RegionData* record)
{
    if (!record || IsComputed(record)) return;
    if (StdsAreGrouped() && record->IsStd()) {
        record->SetGroupNumber(0);
        return;
    }
    ++m_count;
    if (record->IsBkg()) {
        m_bkg += record->GetIntegral();
        m_bkgArea += record->GetArea();
    } else if (m_number != 0 && record->HasAllFlags(REGFLAG_TOTAL_REGION)) {
        SetTotal(record);
    } else {
        m_sum.SetValues(m_sum.GetIntegral() + record->GetIntegral(), m_sum.GetMinActivity(),
                        m_sum.GetMaxActivity(), m_sum.GetArea() + record->GetArea(),
                        m_sum.GetDeviation() + record->GetDeviation());
        if (record->HasLocalBkg())
            m_localBkgSum += record->GetBkg() * record->GetArea();
        else
            m_plainArea += record->GetArea();
        m_sum.AddFlags(record->GetRegionFlags() & (REGFLAG_CALI_NOT_OK | REGFLAG_EXTRAPOLATED));
    }
    if (record->HasTimeStamp()) {
        TakeStamp(m_sum, *record);
        TakeStamp(m_remainder, *record);
    }
}

void RegionGroup::Update(RegionList& list)
{
    if (m_bkgArea != 0) m_bkg /= m_bkgArea;
    const double area = m_sum.GetArea();
    m_sum.SetOwnBkg(area != 0 ? (m_plainArea * m_bkg + m_localBkgSum) / area : m_bkg);

    auto show = [&](RegionData* row, bool on) {
        if (on)
            list.AddRegion(row, m_number);
        else
            list.RemoveRegion(row);
    };
    show(&m_sum, SumIsVisible());
    RegionData* total = GetTotal();
    show(&m_remainder, total && HasAllFlags(GRPFLAG_REMAINDER));
    if (total) show(total, HasAllFlags(GRPFLAG_TOTAL));
    // A reference that is gone or left the report falls back to the Sum row.
    RegionData* ref = RegionData::FindById(m_refId);
    if (!ref || (ref != &m_sum && !list.HasRegion(ref))) SetRefRegion(nullptr);
    if (total) {
        m_remainder.SetValues(total->GetIntegral() - m_sum.GetIntegral(),
                              m_remainder.GetMinActivity(), m_remainder.GetMaxActivity(),
                              total->GetArea() - area, m_remainder.GetDeviation());
        m_remainder.SetBkgValue(m_bkg);
    }
    show(&m_header2, HasAllFlags(GRPFLAG_HEADER2));
    show(&m_header1, HasAllFlags(GRPFLAG_HEADER1));
}

void RegionGroup::Copy(const RegionGroup& other, RegionList& list)
{
    if (&other == this) return;
    m_number = other.m_number;
    m_name = other.m_name;
    const auto copyRow = [](PseudoRegion& to, const PseudoRegion& from) {
        const bool ref = to.HasAllFlags(REGFLAG_PERCENT_REF);
        to = from;
        to.SetFlag(REGFLAG_PERCENT_REF, ref);
    };
    copyRow(m_header1, other.m_header1);
    copyRow(m_header2, other.m_header2);
    copyRow(m_remainder, other.m_remainder);
    m_bkg = other.m_bkg;
    m_bkgArea = other.m_bkgArea;
    m_localBkgSum = other.m_localBkgSum;
    m_plainArea = other.m_plainArea;
    m_count = other.m_count;
    m_flags = other.m_flags;
    SetOwner(&list);
    for (PseudoRegion* row : {&m_header1, &m_header2, &m_sum, &m_remainder})
        row->SetGroupNumber(uint16_t(m_number));

    const RegionData* otherTotal = other.GetTotal();
    RegionData* total =
        otherTotal ? const_cast<RegionData*>(list.RegionSimilar(*otherTotal)) : nullptr;
    SetTotal(total);

    const RegionData* otherRef = other.GetRefRegion();
    RegionData* ref = nullptr;
    if (otherRef && otherRef != &other.m_sum)
        ref = const_cast<RegionData*>(list.RegionSimilar(*otherRef));
    SetRefRegion(ref);
}

// -------------------------------------------------------------- RegionGroups

RegionGroups::~RegionGroups() = default;

RegionGroup* RegionGroups::GetGroup(int16_t number) const
{
    // Look-ups come in runs of the same group: try the last one first.
    if (m_lastFound < m_groups.size() && m_groups[m_lastFound]->GetNumber() == number)
        return m_groups[m_lastFound].get();
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i]->GetNumber() == number) {
            m_lastFound = i;
            return m_groups[i].get();
        }
    return nullptr;
}

RegionGroup* RegionGroups::GetGroup(const SV::String& name) const
{
    for (const auto& g : m_groups)
        if (g->GetName() == name) return g.get();
    return nullptr;
}

void RegionGroups::AddGroup(RegionGroup* group)
{
    if (group) m_groups.emplace_back(group);
}

bool RegionGroups::AddGroup(RegionList& list, int16_t number)
{
    m_list = &list;
    auto* group = new RegionGroup(number, GetShortDefFlags());
    group->SetOwner(&list);
    m_groups.emplace_back(group);
    m_last = std::max(m_last, number);
    if (group->SumIsVisible()) list.AddRegion(&group->GetSumRow(), number);
    return true;
}

int16_t RegionGroups::NewGroup(RegionList& list)
{
    // Numbers are 16-bit: past the largest there is no new group.
    if (m_last == INT16_MAX) return -1;
    if (!AddGroup(list, int16_t(m_last + 1))) return -1;
    return m_last;
}

void RegionGroups::RemoveGroup(RegionGroup* group, RegionList& list)
{
    if (!group || group->GetNumber() == 0 || group->GetRegionCount() != 0) return;
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [&](const auto& g) { return g.get() == group; });
    if (it == m_groups.end()) return;
    for (RegionData* row : {static_cast<RegionData*>(&group->GetSumRow()),
                            static_cast<RegionData*>(&group->GetRemainderRow()),
                            static_cast<RegionData*>(&group->GetHeaderRow2()),
                            static_cast<RegionData*>(&group->GetHeaderRow1())})
        list.RemoveRegion(row);
    m_groups.erase(it);
    m_lastFound = 0;
    while (m_last >= 0 && !GetGroup(m_last))
        --m_last;
}

void RegionGroups::RemoveAllGroups(RegionList& list)
{
    for (size_t i = m_groups.size(); i-- > 0;) {
        RegionGroup* g = m_groups[i].get();
        if (g->GetNumber() != 0 && g->GetRegionCount() == 0) RemoveGroup(g, list);
    }
}

void RegionGroups::SortByName()
{
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const auto& a, const auto& b) {
        return a->GetName().Compare(b->GetName()) == SV::COMPARE_LESS;
    });
    m_lastFound = 0;
}

void RegionGroups::RenumberGroups()
{
    m_last = 0;
    for (const auto& g : m_groups)
        if (g->GetNumber() != 0) g->SetNumber(++m_last);
}

void RegionGroups::SetDefFlags(uint32_t flags)
{
    m_defFlags = flags;
    for (const auto& g : m_groups)
        g->SetFlags(uint16_t(flags));
}

void RegionGroups::ShowRegion(uint32_t kinds, bool on)
{
    SetDefFlags(RegionGroup::FlagsOfKinds(kinds), on);
    if (kinds & REGFLAG_STD) SetDefFlags(GRPFLAG_STDS_GROUPED, !on);
}

RegionData* RegionGroups::RegionSimilar(const RegionData& record) const
{
    for (const auto& g : m_groups) {
        if (g->GetNumber() != int16_t(record.GetGroupNumber())) continue;
        const uint32_t kind = record.GetRegionFlags();
        if (kind & REGFLAG_SUM) return &g->GetSumRow();
        if (kind & REGFLAG_REMAINDER) return &g->GetRemainderRow();
        if (kind & REGFLAG_TOTAL) return g->GetNumber() == 0 ? g->GetTotal() : nullptr;
        if (kind & REGFLAG_HEADER1) return &g->GetHeaderRow1();
        if (kind & REGFLAG_HEADER2) return &g->GetHeaderRow2();
        return nullptr;
    }
    return nullptr;
}

void RegionGroups::ImportData(const RegionGroups& other)
{
    for (const auto& o : other.m_groups) {
        if (RegionGroup* g = GetGroup(o->GetNumber())) {
            g->SetName(o->GetName());
            g->SetInfo(o->GetInfo());
            g->SetFlags(o->GetFlags());
        } else {
            auto* copy = new RegionGroup(*o);
            copy->SetOwner(m_list);
            m_groups.emplace_back(copy);
            m_last = std::max(m_last, o->GetNumber());
        }
    }
}

bool RegionGroups::Read(XLoader* loader)
{
    short count = 0;
    if (!loader->ReadShortItem(&count, 1)) return false;
    const size_t n = count > 0 ? size_t(count) : 0;
    std::vector<short> numbers(n);
    std::vector<unsigned short> flags(n);
    if (n > 0 && !loader->ReadShortItem(numbers.data(), int32_t(n))) return false;
    if (n > 0 && !loader->ReadUShortItem(flags.data(), int32_t(n))) return false;
    m_defFlags = 0;
    for (size_t i = 0; i < n; ++i) {
        if (RegionGroup* g = GetGroup(numbers[i])) {
            g->SetFlags(flags[i]);
        } else {
            auto* group = new RegionGroup(numbers[i], flags[i]);
            group->SetOwner(m_list);
            m_groups.emplace_back(group);
        }
        m_last = std::max(m_last, numbers[i]);
        m_defFlags |= flags[i];
    }
    return true;
}

bool RegionGroups::Write(XLoader* loader) const
{
    const short count = short(m_groups.size());
    std::vector<short> numbers, flags;
    for (const auto& g : m_groups) {
        numbers.push_back(g->GetNumber());
        flags.push_back(short(g->GetFlags()));
    }
    if (!loader->WriteShortItem(&count, 1)) return false;
    if (count == 0) return true;
    return loader->WriteShortItem(numbers.data(), count) &&
           loader->WriteShortItem(flags.data(), count);
}

bool RegionGroups::ReadEx(XLoader* loader)
{
    short version = 0;
    if (!loader->ReadShortItem(&version, 1)) return false;
    if (!Read(loader)) return false;
    if (version != 505 && version != 899) return true;
    for (const auto& g : m_groups) {
        SV::String name, info, sumName, sumInfo, remName, remInfo;
        if (!loader->ReadStringItem(&name)) return false;
        g->SetName(name);
        if (version == 505) {
            if (!loader->ReadStringItem(&info)) return false;
            g->SetInfo(info);
        }
        if (!loader->ReadStringItem(&sumName)) return false;
        g->GetSumRow().SetName(sumName, SV::String());
        if (version == 505) {
            if (!loader->ReadStringItem(&sumInfo)) return false;
            g->GetSumRow().SetRegionInfo(sumInfo);
        }
        if (!loader->ReadStringItem(&remName)) return false;
        g->GetRemainderRow().SetName(remName, SV::String());
        if (version == 505) {
            if (!loader->ReadStringItem(&remInfo)) return false;
            g->GetRemainderRow().SetRegionInfo(remInfo);
        }
    }
    return true;
}

bool RegionGroups::WriteEx(XLoader* loader) const
{
    const short version = StoredVersion;
    if (!loader->WriteShortItem(&version, 1) || !Write(loader)) return false;
    for (const auto& g : m_groups) {
        const SV::String texts[6] = {
            g->GetName(),
            g->GetInfo(),
            g->GetSumRow().GetName(),
            g->GetSumRow().GetRegionInfo(),
            g->GetRemainderRow().GetName(),
            g->GetRemainderRow().GetRegionInfo(),
        };
        for (const SV::String& text : texts)
            if (!loader->WriteStringItem(&text)) return false;
    }
    return true;
}
