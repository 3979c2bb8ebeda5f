#pragma once
// ImgProfile: the intensity profile of one channel of one lane. It keeps the
// samples in five stages (raw as the lane read them, work by the work mode,
// base under them, view as the graph shows them, smoothed), owns the
// baseline and the band list with the total, sum and remainder bands,
// converts positions through its lane's region and stores itself in the
// evaluation file. The straight, radial and angle lanes have their own kinds.

#include "data1d/baseline/base_line.h"
#include "data1d/kvd1_510.h"
#include "data1d/peak/drag_peak.h"
#include "data1d/peak/peak.h"
#include "data1d/peak/peak_list.h"
#include "data1d/profile/pro_map.h"
#include "data1d/profile/profile_data.h"
#include "data1d/profile/raw_transformation.h"

#include "base/persist/load_data.h"
#include "base/persist/xerror.h"
#include "platform/sv/link.h"

#include <memory>
#include <vector>

class Lane;
class LaneRegion;
class XLoader;

// How raw samples become work samples (the lane document keeps one mode).
enum : short
{
    WORKMODE_PROFILE = 0,
    WORKMODE_INVERS = 1,
    WORKMODE_TRANSMISSION = 2,
    WORKMODE_ABSORBATION = 3,
    WORKMODE_OPTICALDENSITY = 4,
    WORKMODE_ABSOLUT = 5,
    WORKMODE_RELATIV = 6,    // raw / (2w + 1), w the region's half width
    WORKMODE_OD = 7,         // optical density against the region's maximum value
    WORKMODE_NORMALIZED = 8, // raw / the region's maximum value
    WORKMODE_OWN = 9,        // the profile's current mode (getMaxValue only)
};

// Add modes of AddPeak and UpdatePeak.
enum : short
{
    ADD_OVERLAP = 0, // overlaps allowed
    ADD_AVOID = 2,   // the band wins against overlapping neighbours
    ADD_ASK = 3,     // the module asks first; the profile treats it as ADD_OVERLAP
    ADD_UNIQUE = 4,  // refused at an occupied maximum; neighbours make room; merged
};

class ImgProfile : public SV::LinkHdl,
                   public XLoadData,
                   public std::enable_shared_from_this<ImgProfile>
{
public:
    ~ImgProfile() override;

    // A new profile of the same kind for the lane.
    virtual std::shared_ptr<ImgProfile> Clone(Lane* lane) const = 0;
    virtual XERROR Normalize() = 0;
    virtual void MovePeaksDuringUpdate(const LaneRegion& to, PeakList* list) = 0;

    // --- stages ---------------------------------------------------------
    const ProfileData& GetRawData() const { return m_raw; }
    const ProfileData& GetWorkData() const { return m_work; }
    const ProfileData& GetBaseData() const { return m_base; }
    const ProfileData& GetViewData() const { return m_view; }
    const ProfileData& GetSmoothData() const { return m_smooth; }
    double XMinView() const { return m_smooth.GetXMin(); }
    double XMaxView() const { return m_smooth.GetXMax(); }
    double YMinView() const { return m_smooth.GetYMin(); }
    double YMaxView() const { return m_smooth.GetYMax(); }
    double YGapView() const { return m_smooth.GetYGap(); }
    // The smallest view sample above y; y when there is none.
    double YMinViewAbove(double y) const;

    // Replaces the samples: bands and baseline go, the stages are rebuilt.
    void SetData(const std::vector<double>& samples, long unused = 0);
    // Empties the samples (the bands stay); the new raw count.
    long Clear();
    // The profile read backwards; the lane turns its region (once for all channels).
    void ReverseData();
    short GetWorkMode() const { return m_workMode; }
    void SetWorkMode(short mode);
    double GetSmoothWidth() const { return m_smoothWidth; }
    XERROR SetSmoothWidth(double width);
    unsigned GetMaxSmoothWidth() const;
    double GetResolution() const { return m_resolution; }
    void SetResolution(double r) { m_resolution = r; }

    // The maximum value a sample can take in a work mode (9: the current one).
    double getMaxValue(short mode) const;
    double GetCaliFactor(short mode) const;
    RawTransformation GetRawToWorkTransformation() const;
    RawTransformation GetWorkToRawTransformation() const;

    // --- baseline -------------------------------------------------------
    const BaseLine& GetBaseLine() const { return m_baseLine; }
    bool HasBaseNodes() const { return m_baseLine.HasNodes(); }
    // Takes the line's nodes; true when they changed. Callers rebuild with BuildBase.
    bool SetBaseLine(const BaseLine& line);
    void BuildBase();
    bool DeleteBase();
    // mode 1: node values from work to raw values, 0: from raw to work.
    void MapBase(BaseLine* line, short mode) const;

    // --- lane -----------------------------------------------------------
    Lane* GetParent() const { return m_parent; }
    int32_t GetFlags() const;
    bool HasAllFlags(int32_t f) const { return (GetFlags() & f) == f; }
    bool HasSomeFlags(int32_t f) const { return (GetFlags() & f) != 0; }
    int32_t GetId() const;
    SV::String GetName() const;
    short GetNumber() const;
    int GetChannelIndex() const;
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool s) { m_selected = s; }
    short GetPeakPositionMode() const;

    // --- positions ------------------------------------------------------
    // Through the lane region, rounded to whole positions (halves away from zero).
    double ProfileToReference(double x) const;
    double ReferenceToProfile(double x) const;
    double ProfileToNormal(double x) const;
    double NormalToProfile(double x) const;
    double ProfileToInvers(double x) const;
    double InversToProfile(double x) const { return ProfileToInvers(x); }
    bool PtToReference(const DPoint& point, double& x) const;
    double GetPeakPosition(PeakIndex index) const;
    double GetPeakPosition(const Peak* peak) const;
    const ProMap& GetMap() const { return m_map; }
    ProMap& GetMap() { return m_map; }
    void SetMap(const std::shared_ptr<SV::LinkHdl>& owner, ProMap::Conversion profileToReference,
                ProMap::Conversion referenceToProfile, ProMap::Conversion profileToNormal,
                ProMap::Conversion normalToProfile, bool inverted)
    {
        m_map.SetMap(owner, profileToReference, referenceToProfile, profileToNormal,
                     normalToProfile, inverted);
    }

    // --- bands ----------------------------------------------------------
    const PeakList& GetPeakList() const { return m_peaks; }
    long GetPeakCount() const { return long(m_peaks.size()); }
    int32_t GetPeakFlags(bool all) const { return m_peaks.GetPeakFlags(all); }
    PeakIndex GetPercentReference() const { return m_percentReference; }
    PeakIndex GetDefaultReference() const { return m_defaultReference; }
    // The band or pseudo band of an index; null for -4, -99 and others.
    Peak* PeakAt(PeakIndex index);
    const Peak* PeakAt(PeakIndex index) const;
    PeakIndex GetPeakIndex(const Peak& peak) const;
    void SetPeakList(const PeakList& list);
    bool BuildPeak(Peak& peak) const;
    void BuildPeaks();
    void BuildPeakSum();
    PeakIndex AddPeak(const Peak& peak, short mode);
    PeakIndex UpdatePeak(PeakIndex index, const Peak& peak, short mode);
    bool PeakOverlaps(PeakIndex index, const Peak& peak) const;
    long DeletePeaks(bool all);
    long ClearPeakFlags(int32_t flags, bool all);
    void PeakSelect(PeakIndex index, bool select, bool unselectOthers);
    long PeakSelectAll(int32_t flags);
    long PeakUnselect(int32_t flags);
    bool SetPercentReference(PeakIndex index, PeakIndex defaultIndex);
    double GetPeakHeight(PeakIndex index, short mode) const;
    double GetPeakHeight(const Peak* peak, short mode) const;
    // Selects the bands under a graph rectangle that spans the whole value
    // range (all others unselected); unselects all otherwise.
    long SelectPeaksIn(const SV::T_RECTANGLE<short>& rect);
    // By the bands' positions inside an image rectangle (mode 0x2000 toggles,
    // 0 also unselects those outside).
    int SelectBandsIn(const SV::T_RECTANGLE<int32_t>& rect, int mode);

    // Hit tests in the profile graph through the profile's map.
    bool HitTestMapRect(const SV::T_POINT<short>& point) const;
    PeakIndex PeakAt(const SV::T_POINT<short>& point) const;
    bool HitTestPeakList(const SV::T_POINT<short>& point) const;
    bool HitTestBaseLine(const SV::T_POINT<short>& point) const;

    void Registrate(XLoadList* list, short mode, void* user) override;

protected:
    explicit ImgProfile(Lane* lane);
    ImgProfile(Lane* lane, const std::vector<double>& samples);
    // A copy for another lane: the new profile owns its bands.
    ImgProfile(Lane* lane, const ImgProfile& other);
    ImgProfile(const ImgProfile& other);
    ImgProfile& operator=(const ImgProfile& other);

    // The pseudo bands' flags after loading.
    void RepairAfterLoad();
    PeakIndex AvoidPeakOverlap(PeakIndex index);
    // Installs the lane for a profile made without one.
    void SetParent(Lane* lane) { m_parent = lane; }

private:
    void Init();
    const LaneRegion* Region() const;
    double RegionWidth() const;
    double RegionMaxValue() const;
    void ReparentBands();
    void LoadRaw(XLoader* loader, void* user);
    void SaveRaw(XLoader* loader, void* user);
    void LoadBase(XLoader* loader, void* user);
    void AfterLoad(XLoadList* list, short mode, void* user);

    ProfileData m_raw;
    ProfileData m_work;
    ProfileData m_base;
    ProfileData m_view;
    ProfileData m_smooth;
    BaseLine m_baseLine;
    PeakList m_peaks;
    Lane* m_parent = nullptr;
    bool m_selected = false;
    ProMap m_map;
    double m_smoothWidth = 0.0;
    double m_resolution = 1.0;
    Peak m_total;
    Peak m_sum;
    Peak m_remainder;
    Peak m_separator;
    Peak m_header;
    PeakIndex m_percentReference = PEAK_NOREFERENCE;
    PeakIndex m_defaultReference = PEAK_NOREFERENCE;
    short m_workMode = WORKMODE_PROFILE;
};

// The dragged form of a band in graph units and back.
DragPeak PeakToDragPeak(const Peak& peak, const ImgProfile& profile);
Peak DragPeakToPeak(const DragPeak& drag, const ImgProfile& profile);

// A baseline through the mean values of the profile's background bands,
// flat to both ends; true when the profile's baseline changed.
bool BaselineFromRegions(ImgProfile* profile);
// A flat baseline at a level; true when the profile's baseline changed.
bool BaselineFromLevel(ImgProfile* profile, double level);
