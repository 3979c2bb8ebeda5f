#pragma once
// Region groups: the regions of a 2D evaluation gathered in numbered
// groups. A group sums its members into computed rows (Sum, Remainder),
// takes its background per pixel from its background regions, may have one
// region that stands for its total, and has a percent reference (its own
// Sum row unless another is chosen). Group 0 holds every region that
// belongs to no other group and has the page total as its total.
// RegionGroups holds the groups of one region list with the default flags
// that new groups receive, and stores numbers, flags and names.
//
// The total and the reference are weak references by record id: a record
// that is gone reads as none (the reference then falls back to the Sum
// row), so deleting a region never leaves a group pointing at freed memory.

#include "data2d/region/region_data.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class RegionList;
class XLoader;

// Group flags (also the default flags of RegionGroups).
enum : uint32_t
{
    GRPFLAG_SUM = 0x1,           // Sum row shown
    GRPFLAG_REMAINDER = 0x2,     // Remainder row shown (with a total)
    GRPFLAG_TOTAL = 0x4,         // total shown (with a total)
    GRPFLAG_STDS_GROUPED = 0x10, // standards count in no group
    GRPFLAG_STDS_HIDDEN = 0x20,  // standards have no report row
    GRPFLAG_HEADER2 = 0x40,      // header row 0x10000 shown
    GRPFLAG_HEADER1 = 0x80,      // header row 0x8000 shown
};

class RegionGroup
{
public:
    RegionGroup(int16_t number, uint16_t flags);
    // Number, name, info, flags, the header and remainder rows; a new Sum
    // row as the reference, no total, no sums.
    RegionGroup(const RegionGroup& other);
    RegionGroup& operator=(const RegionGroup&) = delete;
    ~RegionGroup();

    // The four rows and the total take the number; a group other than 0
    // without a name is named "Group <n>".
    void SetNumber(int16_t number);
    int16_t GetNumber() const { return m_number; }
    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& name) { m_name = name; }
    const SV::String& GetInfo() const { return m_info; }
    void SetInfo(const SV::String& info) { m_info = info; }

    // The old total loses flag 0x4 unless it is a computed row; the new one gets it.
    void SetTotal(RegionData* record);
    // The old reference loses flag 0x100; null makes the Sum row the reference.
    void SetRefRegion(RegionData* record);
    // A record leaving the group: the reference falls back to the Sum row
    // when it was the reference; a region that is no computed row lowers
    // the member count.
    void RemoveRegion(RegionData* record);

    void SetFlag(uint16_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    uint16_t GetFlags() const { return m_flags; }
    bool HasAllFlags(uint16_t bits) const { return (m_flags & bits) == bits; }
    bool SumIsVisible() const { return HasAllFlags(GRPFLAG_SUM); }
    bool TotalIsVisible() const { return HasAllFlags(GRPFLAG_TOTAL) && HasTotal(); }
    bool RemainderIsVisible() const { return HasAllFlags(GRPFLAG_REMAINDER) && HasTotal(); }
    bool StdsAreGrouped() const { return HasAllFlags(GRPFLAG_STDS_GROUPED); }
    bool StdsAreHiden() const { return HasAllFlags(GRPFLAG_STDS_HIDDEN); }
    double GetBkg() const { return m_bkg; }
    void SetBkg(double bkg) { m_bkg = bkg; }
    bool HasBkg() const { return m_bkgArea != 0; }
    bool HasTotal() const { return GetTotal() != nullptr; }
    RegionData* GetTotal() const { return RegionData::FindById(m_totalId); }
    // Never null: the Sum row when no other living record is the reference.
    RegionData* GetRefRegion() const;
    int32_t GetRegionCount() const { return m_count; }

    // Sets or clears the group flag of each kind: 0x2 Sum, 0x8 Remainder,
    // 0x10 total, 0x10000 and 0x8000 the header rows.
    void ShowRegion(uint32_t kinds, bool on);
    static uint16_t FlagsOfKinds(uint32_t kinds);
    // The first of: 0x2 Sum row, 0x8 Remainder row, 0x10 total, 0x100
    // reference, 0x10000 and 0x8000 header rows; else null.
    RegionData* GetRegion(uint32_t kind) const;
    void GetPseudoRegion(std::vector<RegionData*>& list, bool all, uint32_t kind) const;
    // Sum, Remainder, total and the header rows chosen by kinds, in that
    // order (never the reference); all, or only the selected ones.
    void GetPseudoRegions(std::vector<RegionData*>& list, bool all, uint32_t kinds) const;

    // Sums cleared before an update (the flag has no effect); a group other
    // than 0 loses its total.
    void Reset(bool flag = false);
    // One region counted into the group.
    void AddValues(RegionData* record);
    // Background per pixel, Sum background, the rows shown or hidden in the
    // list's report, the Remainder from the total.
    void Update(RegionList& list);
    // Another list's group copied into this one: the total and the
    // reference become their counterparts in list.
    void Copy(const RegionGroup& other, RegionList& list);

    PseudoRegion& GetSumRow() { return m_sum; }
    PseudoRegion& GetRemainderRow() { return m_remainder; }
    PseudoRegion& GetHeaderRow1() { return m_header1; }
    PseudoRegion& GetHeaderRow2() { return m_header2; }
    void SetOwner(RegionList* list);

private:
    void SetRef(RegionData* record);

    int16_t m_number = 0;
    SV::String m_name;
    SV::String m_info;
    PseudoRegion m_header1{REGFLAG_HEADER1};
    PseudoRegion m_header2{REGFLAG_HEADER2};
    PseudoRegion m_sum{REGFLAG_SUM};
    PseudoRegion m_remainder{REGFLAG_REMAINDER};
    int32_t m_totalId = 0;
    int32_t m_refId = 0;
    double m_bkg = 0;
    double m_bkgArea = 0;
    double m_localBkgSum = 0;
    double m_plainArea = 0;
    int32_t m_count = 0;
    uint16_t m_flags = 0;
};

class RegionGroups : public SV::LinkHdl
{
public:
    using Groups = std::vector<std::unique_ptr<RegionGroup>>;

    // Version of the extended stored form.
    static constexpr short StoredVersion = 505;

    RegionGroups() = default;
    explicit RegionGroups(RegionList* list) : m_list(list) {}
    RegionGroups(const RegionGroups&) = delete;
    RegionGroups& operator=(const RegionGroups&) = delete;
    ~RegionGroups() override;

    RegionGroup* GetGroup(int16_t number) const;
    RegionGroup* GetGroup(const SV::String& name) const;
    RegionGroup* operator[](size_t index) const { return m_groups[index].get(); }
    Groups::const_iterator begin() const { return m_groups.begin(); }
    Groups::const_iterator end() const { return m_groups.end(); }
    uint16_t GetCount() const { return uint16_t(m_groups.size()); }
    int16_t NextGroupNumber() const { return int16_t(m_last + 1); }
    int16_t GetLastNumber() const { return m_last; }
    uint32_t GetDefFlags() const { return m_defFlags; }
    uint16_t GetShortDefFlags() const { return uint16_t(m_defFlags); }

    // Takes the group.
    void AddGroup(RegionGroup* group);
    void RaiseLastNumber(int16_t number) { m_last = std::max(m_last, number); }
    // A new group of that number with the default flags; its Sum row
    // enters the report when it is shown.
    bool AddGroup(RegionList& list, int16_t number);
    // The number of the new group, -1 when none could be made.
    int16_t NewGroup(RegionList& list);
    // Only a group other than 0 without members: its rows leave the report
    // and it is deleted.
    void RemoveGroup(RegionGroup* group, RegionList& list);
    void RemoveAllGroups(RegionList& list);
    // Groups other than 0 numbered 1, 2, ... in list order; names stay.
    void RenumberGroups();
    // The groups in ascending order of their names (case-sensitive, stable).
    void SortByName();
    // Default flags, and every group's flags the low 16 bits of them.
    void SetDefFlags(uint32_t flags);
    void SetDefFlags(uint32_t bits, bool on)
    {
        m_defFlags = on ? (m_defFlags | bits) : (m_defFlags & ~bits);
    }
    // The group kinds as RegionGroup::ShowRegion on the default flags; kind
    // 0x40 (standards) clears the default flag 0x10 when on, sets it when off.
    void ShowRegion(uint32_t kinds, bool on);
    bool StdsAreGrouped() const { return (m_defFlags & GRPFLAG_STDS_GROUPED) != 0; }
    bool StdsAreHidden() const { return (m_defFlags & GRPFLAG_STDS_HIDDEN) != 0; }
    // This list's row matching a computed row of another list.
    RegionData* RegionSimilar(const RegionData& record) const;
    // Names, infos and flags of the other list's groups; missing groups copied.
    void ImportData(const RegionGroups& other);

    // Stored form: count, numbers and flags (Read, Write); with version,
    // names and infos (ReadEx, WriteEx). False on a failing item.
    bool Read(XLoader* loader);
    bool Write(XLoader* loader) const;
    bool ReadEx(XLoader* loader);
    bool WriteEx(XLoader* loader) const;

private:
    RegionList* m_list = nullptr; // the owner of the groups' rows
    int16_t m_last = -1;
    Groups m_groups;
    uint32_t m_defFlags = GRPFLAG_SUM;
    mutable size_t m_lastFound = 0; // where the last look-up by number ended
};
