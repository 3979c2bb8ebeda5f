#pragma once
// Averages: a computed report row that averages two or more chosen regions
// (AverageRegion), the averages of one region list (AverageRegionList) and
// the lighter average row of the evaluation modules (PseudoAverageRegion).
// An average is named after its members' numbers, runs of consecutive
// numbers shortened: members 1, 2, 3, 5, 7 and 8 give "Av(1-3;5;7;8)".
//
// Members are weak references by record id: a member that is gone or has
// left the report is dropped by the next build, before anything of it is
// read, and an average left with fewer than two members is erased by the
// group update. The stored form holds the members' region numbers; they
// are bound to the regions after loading (InitLoad).

#include "base/persist/load_data.h"
#include "data2d/region/region_data.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class RegionList;
class XLoader;
class XLoadList;

class AverageRegion : public SV::LinkHdl, public PseudoRegion
{
public:
    // Tag of the members' numbers in the stored form.
    static constexpr int TAG_MEMBERS = 201;

    AverageRegion();
    AverageRegion(const AverageRegion& other);
    AverageRegion& operator=(const AverageRegion& other);
    // Clone(other, list).
    AverageRegion(const AverageRegion& other, const RegionList& list);
    ~AverageRegion() override;

    // Record tags and, when reading or saving, the members' numbers (tag 201).
    void Registrate(XLoadList* list, short mode, void* user) override;
    SV::String GetRegionType() const override { return m_name; }
    SV::String GetDescription() const override { return m_name; }

    bool IsOK() const { return m_members.size() >= 2; }
    void AddRegion(const RegionData* record);
    // The living members in member order.
    std::vector<const RegionData*> GetMembers() const;
    size_t GetMemberCount() const { return m_members.size(); }
    const SV::String& GetName() const { return m_name; }

    // Members that are gone or have no report row dropped, the rest sorted
    // by region number (stable), the name built and the values averaged;
    // false with fewer than two members left.
    bool BuildAverage(const RegionList& list);
    // Area-weighted background, mean calibrated value and deviation, and
    // the calibration state flags of the members; true.
    bool UpdateAverage();
    // After reading: the members are the regions of the stored numbers;
    // false for fewer than two numbers or a number without region.
    bool InitLoad(const RegionList& list);
    // The selected byte and the counterparts in list of other's members;
    // false when a member has none (it is left out).
    bool Clone(const AverageRegion& other, const RegionList& list);

private:
    bool ReadMembers(XLoader* loader);
    bool WriteMembers(XLoader* loader);

    int16_t m_storedCount = 0;
    std::vector<int32_t> m_storedNumbers;
    std::vector<int32_t> m_members; // record ids
    SV::String m_name;
};

class AverageRegionList : public SV::LinkHdl,
                          public std::vector<std::shared_ptr<AverageRegion>>,
                          public XLoadData
{
public:
    static constexpr int TAG_AVERAGE = 1;

    AverageRegionList();
    ~AverageRegionList() override;

    // Reading: each average under tag 1, appended when it reads; writing:
    // each as a nested object under tag 1.
    void Registrate(XLoadList* list, short mode, void* user) override;

    void BuildAverages(const RegionList& list);
    void UpdateAverages();
    // Kinds 1 and 6: averages whose members cannot be bound are erased.
    void InitData(const RegionList& list, int kind);
    void Clone(const AverageRegionList& other, const RegionList& list);
    // The first average with the record's description.
    AverageRegion* RegionSimilar(const RegionData& record) const;
};

class PseudoAverageRegion : public PseudoRegion
{
public:
    explicit PseudoAverageRegion(const SV::String& description = SV::String());
    PseudoAverageRegion(const PseudoAverageRegion& other) = default;
    PseudoAverageRegion& operator=(const PseudoAverageRegion& other) = default;
    ~PseudoAverageRegion() override;

    SV::String GetDescription() const override { return m_description; }

private:
    SV::String m_description;
};
