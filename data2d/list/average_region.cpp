#include "data2d/list/average_region.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/list/region_list.h"

#include <algorithm>

namespace {

// "a", "a;b" or "a-b" for the run of consecutive numbers from a to b.
void AppendRun(SV::String& name, int16_t a, int16_t b)
{
    name += SV::String(short(a));
    if (b == a) return;
    name += b == a + 1 ? ";" : "-";
    name += SV::String(short(b));
}

} // namespace

// ------------------------------------------------------------- AverageRegion

AverageRegion::AverageRegion() : PseudoRegion(REGFLAG_AVERAGE) {}

AverageRegion::AverageRegion(const AverageRegion& other)
    : SV::LinkHdl(), PseudoRegion(other), m_storedCount(other.m_storedCount),
      m_storedNumbers(other.m_storedNumbers), m_members(other.m_members), m_name(other.m_name)
{
}

AverageRegion& AverageRegion::operator=(const AverageRegion& other)
{
    if (this == &other) return *this;
    PseudoRegion::operator=(other);
    m_storedCount = other.m_storedCount;
    m_storedNumbers = other.m_storedNumbers;
    m_members = other.m_members;
    m_name = other.m_name;
    return *this;
}

AverageRegion::AverageRegion(const AverageRegion& other, const RegionList& list)
    : PseudoRegion(REGFLAG_AVERAGE)
{
    Clone(other, list);
}

AverageRegion::~AverageRegion() = default;

void AverageRegion::Registrate(XLoadList* list, short mode, void*)
{
    RegistrateData(list, mode);
    if (mode == XLOAD_LOAD)
        list->Registrate(TAG_MEMBERS,
                         XLoadList::LoaderLink([this](XLoader* l, void*) { ReadMembers(l); }));
    else if (mode == XLOAD_SAVE)
        list->Registrate(TAG_MEMBERS,
                         XLoadList::LoaderLink([this](XLoader* l, void*) { WriteMembers(l); }));
}

bool AverageRegion::ReadMembers(XLoader* loader)
{
    m_storedNumbers.clear();
    m_storedCount = 0;
    short count = 0;
    if (!loader->ReadShortItem(&count, 1) || count <= 0) return false;
    std::vector<int32_t> numbers(size_t(count), 0);
    if (!loader->ReadLongItem(numbers.data(), count)) return false;
    m_storedCount = count;
    m_storedNumbers = std::move(numbers);
    return true;
}

bool AverageRegion::WriteMembers(XLoader* loader)
{
    m_storedNumbers.clear();
    for (const RegionData* m : GetMembers())
        m_storedNumbers.push_back(m->GetRegionNumber());
    m_storedCount = int16_t(m_storedNumbers.size());
    bool ok = loader->WriteShortItem(&m_storedCount, 1) != 0;
    if (ok && m_storedCount > 0)
        ok = loader->WriteLongItem(m_storedNumbers.data(), m_storedCount) != 0;
    m_storedNumbers.clear();
    m_storedCount = 0;
    return ok;
}

void AverageRegion::AddRegion(const RegionData* record)
{
    if (record) m_members.push_back(record->GetId());
}

std::vector<const RegionData*> AverageRegion::GetMembers() const
{
    std::vector<const RegionData*> members;
    members.reserve(m_members.size());
    for (int32_t id : m_members)
        if (const RegionData* m = RegionData::FindById(id)) members.push_back(m);
    return members;
}

bool AverageRegion::BuildAverage(const RegionList& list)
{
    m_integral = m_minActivity = m_maxActivity = m_area = 0;
    m_background = m_ownBackground = 0;

    // Only members that still live and have a report row are read at all.
    std::vector<const RegionData*> members;
    members.reserve(m_members.size());
    for (int32_t id : m_members) {
        const RegionData* m = RegionData::FindById(id);
        if (m && list.HasRegion(m)) members.push_back(m);
    }
    std::stable_sort(members.begin(), members.end(), [](const RegionData* a, const RegionData* b) {
        return a->GetRegionNumber() < b->GetRegionNumber();
    });
    m_members.clear();
    m_name = "Av(";
    bool first = true;
    int16_t runStart = 0, runEnd = 0;
    for (const RegionData* m : members) {
        m_members.push_back(m->GetId());
        m_integral += m->GetIntegral();
        m_minActivity += m->GetMinActivity();
        m_maxActivity += m->GetMaxActivity();
        m_area += m->GetArea();
        const int16_t n = m->GetRegionNumber();
        if (first) {
            runStart = runEnd = n;
            first = false;
        } else if (int32_t(n) == int32_t(runEnd) + 1) {
            runEnd = n;
        } else {
            AppendRun(m_name, runStart, runEnd);
            m_name += ";";
            runStart = runEnd = n;
        }
    }
    if (!first) AppendRun(m_name, runStart, runEnd);
    m_name += ")";
    if (m_members.size() < 2) return false;
    const double n = double(m_members.size());
    m_integral /= n;
    m_minActivity /= n;
    m_maxActivity /= n;
    m_area /= n;
    return UpdateAverage();
}

bool AverageRegion::UpdateAverage()
{
    const std::vector<const RegionData*> members = GetMembers();
    double bkg = 0, calibrated = 0, deviation = 0;
    bool extrapolated = false, invalid = false;
    for (const RegionData* m : members) {
        bkg += m->GetBkg() * m->GetArea();
        calibrated += m->GetCalibrated();
        deviation += m->GetDeviation();
        extrapolated = extrapolated || m->IsExtrapolated();
        invalid = invalid || m->IsCaliNotOk();
    }
    const double n = double(members.size());
    const double weight = m_area * n;
    m_ownBackground = weight != 0 ? bkg / weight : 0;
    if (n > 0) {
        m_calibrated = calibrated / n;
        m_deviation = deviation / n;
    }
    SetFlag(REGFLAG_EXTRAPOLATED, extrapolated);
    SetFlag(REGFLAG_CALI_NOT_OK, invalid);
    return true;
}

bool AverageRegion::InitLoad(const RegionList& list)
{
    if (m_storedCount <= 1 || m_storedNumbers.empty()) return false;
    std::vector<int32_t> members;
    for (int32_t number : m_storedNumbers) {
        if (number < INT16_MIN || number > INT16_MAX) return false;
        const RegionData* r = list.GetRegionByNumber(int16_t(number));
        if (!r) return false;
        members.push_back(r->GetId());
    }
    m_members = std::move(members);
    return true;
}

bool AverageRegion::Clone(const AverageRegion& other, const RegionList& list)
{
    Select(other.IsSelected());
    m_members.clear();
    bool ok = true;
    for (const RegionData* m : other.GetMembers()) {
        if (const RegionData* similar = list.RegionSimilar(*m))
            m_members.push_back(similar->GetId());
        else
            ok = false;
    }
    return ok;
}

// --------------------------------------------------------- AverageRegionList

AverageRegionList::AverageRegionList() = default;

AverageRegionList::~AverageRegionList() = default;

void AverageRegionList::Registrate(XLoadList* list, short mode, void*)
{
    if (mode == XLOAD_LOAD) {
        list->Registrate(TAG_AVERAGE, XLoadList::LoaderLink([this](XLoader* l, void*) {
                             auto average = std::make_shared<AverageRegion>();
                             if (l->Read(average.get()) == XERR_NONE) push_back(average);
                         }));
    } else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        for (const auto& a : *this)
            list->Registrate(TAG_AVERAGE, a.get());
    }
}

void AverageRegionList::BuildAverages(const RegionList& list)
{
    for (const auto& a : *this)
        a->BuildAverage(list);
}

void AverageRegionList::UpdateAverages()
{
    for (const auto& a : *this)
        a->UpdateAverage();
}

void AverageRegionList::InitData(const RegionList& list, int kind)
{
    if (kind != 1 && kind != 6) return;
    erase(std::remove_if(begin(), end(), [&](const auto& a) { return !a->InitLoad(list); }), end());
}

void AverageRegionList::Clone(const AverageRegionList& other, const RegionList& list)
{
    clear();
    for (const auto& a : other)
        push_back(std::make_shared<AverageRegion>(*a, list));
}

AverageRegion* AverageRegionList::RegionSimilar(const RegionData& record) const
{
    const SV::String description = record.GetDescription();
    for (const auto& a : *this)
        if (a->GetDescription() == description) return a.get();
    return nullptr;
}

// ------------------------------------------------------- PseudoAverageRegion

PseudoAverageRegion::PseudoAverageRegion(const SV::String& description)
    : PseudoRegion(REGFLAG_AVERAGE), m_description(description)
{
}

PseudoAverageRegion::~PseudoAverageRegion() = default;
