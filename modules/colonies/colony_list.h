#pragma once
// ColonyList: the colonies of one segment of a colony plate (or the
// background regions of the search area), with the unit texts and
// resolution the table shows them in, the counter of colony numbers handed
// out and the segment's sum row. Copies share the colony overlays: an undo
// command keeps a copy and gives the colonies back on undo.
//
// Storage: every region shape under the region list's tag of its type
// (3000 to 3005), a rectangular background under tag 4509 and an
// elliptical one under tag 4510, each read back as its own class, so that a
// background never comes back as a colony.

#include "base/x_unit.h"
#include "data2d/region/reg_overlay_list.h"
#include "data2d/region/region_data.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class RegionOverlay;

// Region flags of colonies: drawn by hand, and an example colony (whose
// outline sets the search settings).
enum : uint32_t
{
    COLONY_FLAG_HAND_DRAWN = 0x20000,
    COLONY_FLAG_EXAMPLE = 0x40000,
};

enum : unsigned short
{
    COLONY_TAG_BKG_RECTANGLE = 4509,
    COLONY_TAG_BKG_ELLIPSE = 4510,
};

class ColonyList : public RegOverlayList
{
public:
    ColonyList();
    ColonyList(const ColonyList& other);
    ColonyList(ColonyList&& other) noexcept;
    ColonyList& operator=(const ColonyList& other);
    ColonyList& operator=(ColonyList&& other) noexcept;
    ~ColonyList() override;

    // Does nothing in this class.
    virtual void AddColony(RegionOverlay* colony);

    int32_t StdCount() const;
    int32_t StdSelCount() const;
    const RegionOverlay* GetColonyByNumber(int16_t number) const;
    const RegionOverlay* GetColonyAtPos(const SV::T_POINT<int32_t>& point,
                                        const SV::T_SIZE<int32_t>& size) const;
    RegionOverlay* GetColonyByIterator(const_iterator it) const;
    // 1, 2, 3 ... in list order; overlays that are no regions keep theirs.
    // The counter stays.
    void RefreshNumbers();
    int16_t NewColonyNumber();
    void SetLastColonyNumber(int16_t number) { m_lastNumber = number; }
    int16_t GetLastColonyNumber() const { return m_lastNumber; }
    // Appends the other list's overlays themselves.
    void ImportData(const ColonyList& other);
    void InitData(int32_t) {}

    // The store by class (see above).
    void RegistrateList(XLoadList* list, short mode, void* user);

    const SV::String& GetActivityUnit() const { return m_activityUnit; }
    void SetActivityUnit(const SV::String& unit) { m_activityUnit = unit; }
    const SV::String& GetCalibrationUnit() const { return m_calibrationUnit; }
    void SetCalibrationUnit(const SV::String& unit) { m_calibrationUnit = unit; }
    const ResUnit& GetResUnit() const { return m_resUnit; }
    void SetResUnit(const ResUnit& unit) { m_resUnit = unit; }
    PseudoRegion& GetSum() { return m_sum; }
    const PseudoRegion& GetSum() const { return m_sum; }

protected:
    OverlayPtr CreateOverlay(OvrType type) override;

private:
    void LoadByTag(XLoader* loader, void* user);

    SV::String m_activityUnit;
    SV::String m_calibrationUnit;
    ResUnit m_resUnit{1, 0.0, 0.0};
    int16_t m_lastNumber = 0;
    PseudoRegion m_sum{REGFLAG_SUM};
};
