#pragma once
// LaneData: what every 1D evaluation module shares: the lane list with its
// profiles and bands, the parameter sets of the lane, band and baseline
// finders, the background mode and the length unit with the image's pixel
// size. It is stored in the evaluation file with the finders' parameter
// texts (and still reads the older form of the finder settings); the owner
// calls LanesInit after reading, with its finder kinds created before.

#include "data1d/kvd1_510.h"
#include "data1d/lane/lane_list.h"

#include "base/x_unit.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class BaseSearchInfo;
class LaneSearchInfo;
class PeakSearchInfo;
class ProMap;
class XLoader;
class XLoadList;

// Background method of an evaluation; baselines belong to one.
using BKGMODE = short;

// The length unit of 1D data: a unit type (XUNIT_*) and the pixel size in
// millimetres.
struct D1LengthUnit
{
    short unit = XUNIT_PIXEL;
    double pixelSize = 1.0;
};

// Tags of the stored form.
enum : short
{
    LANEDATA_TAG_LANES = 701,
    LANEDATA_TAG_FLAGS = 702,
    LANEDATA_TAG_UNIT = 710,
    LANEDATA_TAG_UNIT2 = 711,
    LANEDATA_TAG_TEXT = 713,
    LANEDATA_TAG_FINDER = 715,
    LANEDATA_TAG_BKGMODE = 716,
    LANEDATA_TAG_PEAK_FINDER = 717,
    LANEDATA_TAG_BASE_FINDER = 718,
    LANEDATA_TAG_LANE_FINDER = 719,
};

class LaneData : public SV::LinkHdl
{
public:
    LaneData();
    ~LaneData() override;

    // A new mode deletes every profile's baseline.
    virtual void SetBkgMode(BKGMODE mode);
    BKGMODE GetBkgMode() const { return m_bkgMode; }

    LaneList& GetLanes() { return m_lanes; }
    const LaneList& GetLanes() const { return m_lanes; }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t bits, bool on) { m_flags = on ? m_flags | bits : m_flags & ~bits; }
    const SV::String& GetText() const { return m_text; }
    void SetText(const SV::String& text) { m_text = text; }

    // The work mode handed to every lane again (after reading).
    void LanesInit();
    void SetRawSize(const SV::T_SIZE<short>& size, const DEllipse& ellipse);
    // An empty lane for an index outside the list.
    const LaneList::LanePtr& GetLaneAt(LaneIndex index) const { return m_lanes.GetLaneAt(index); }
    bool IsSelected(int channel, LaneIndex index) const;
    // The profile's map; null for a lane or channel that does not exist.
    const ProMap* GetDataMapAt(LaneIndex index, int channel) const;
    const ProMap* GetDataMapAtId(int32_t id, int channel) const;
    // The first lane whose region is over the region / holds the point.
    LaneList::LanePtr LaneOver(const LineLaneRegion& region) const;
    LaneList::LanePtr LaneOver(const SV::T_POINT<short>& point) const;
    // All channels of the lane of that id; unselecting takes its bands too.
    void SelectAtId(int32_t id, bool select);
    // The one selected band; none unless exactly one is selected.
    MultipleIndex FindSelectedPeak() const;
    // Quantity standards over all lanes and channels (with all false only
    // the selected ones, in channels where their lane is selected).
    long CountStds(bool all) const;

    const std::shared_ptr<LaneSearchInfo>& GetLaneSearchInfo() const { return m_laneFinder; }
    const std::shared_ptr<PeakSearchInfo>& GetPeakSearchInfo() const { return m_peakFinder; }
    const std::shared_ptr<BaseSearchInfo>& GetBaseSearchInfo() const { return m_baseFinder; }
    void SetLaneSearchInfo(std::shared_ptr<LaneSearchInfo> info) { m_laneFinder = std::move(info); }
    void SetPeakSearchInfo(std::shared_ptr<PeakSearchInfo> info) { m_peakFinder = std::move(info); }
    void SetBaseSearchInfo(std::shared_ptr<BaseSearchInfo> info) { m_baseFinder = std::move(info); }

    // The lane finder's half lane width; 0 and no effect without one.
    double GetHalfLaneWidthPixel() const;
    void SetHalfLaneWidthPixel(double half);
    // The full lane width (2 * half + 1 pixels, whole) in the length unit.
    double GetLaneWidth() const;
    // The larger raw image extent in the length unit.
    double GetMaxLength() const;
    // One pixel in the length unit.
    double GetMinWidth() const;
    // A new pixel size (ignored when equal or below 1e-10); the lane
    // finder's width keeps its physical length in whole pixels.
    void SetResolution(double pixelSize);
    // The pixel size of the image the lane data is bound to (ignored below
    // 1e-10), the lane finder's width kept in pixels: what a file gives and
    // a new evaluation starts from is measured in that image's pixels.
    void TakeResolution(double pixelSize);
    ResUnit GetResUnit() const;
    const D1LengthUnit& GetLengthUnit() const { return m_unit; }
    void SetLengthUnit(short unit) { m_unit.unit = unit; }

    // The lane list's apply mode and study; each returns the previous one.
    short ChangeApply(short mode) { return m_lanes.SetApply(mode); }
    short ChangeStudy(short study) { return m_lanes.SetStudy(study); }

    // The other's flags, background mode, finders (shared), length unit and
    // the lane list's settings; the lanes stay.
    void ImportData(const LaneData& other);

    // Access 1 and 2 write, 0 and 3 read.
    void Registrate(XLoadList* list, short access, void* user);

protected:
    // A finder parameter text (715) for the finders that know it.
    void LoadFinder(XLoader* loader, void* user);
    // The older finder settings (703 to 709), by the entry's tag.
    void LoadOldFinder(XLoader* loader, void* user);

    int32_t m_flags = 0x50000;
    LaneList m_lanes;
    std::shared_ptr<PeakSearchInfo> m_peakFinder;
    std::shared_ptr<BaseSearchInfo> m_baseFinder;
    std::shared_ptr<LaneSearchInfo> m_laneFinder;
    BKGMODE m_bkgMode = 1;
    SV::String m_text;
    D1LengthUnit m_unit;
    // Kept for the derived data; not stored here.
    SV::String m_derivedText;
    SV::String m_derivedText2;
    short m_derivedValue = 0;
};
