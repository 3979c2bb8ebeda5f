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
#include "gui/x_pen.h"
#include "platform/sv/link.h"

#include <memory>
#include <vector>

class BaseSearchInfo;
class RegionLabelFormat;
class XReport;
class CellValue;
class XColumn;
struct CaliValueInfo;
struct D1Units;

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV
class Lane;
class LaneRegion;
class PeakSearchInfo;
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

    // A new profile of the same kind for the lane; its map follows the copy.
    virtual std::shared_ptr<ImgProfile> Clone(Lane* lane) const = 0;
    // The same for this profile's lane.
    std::shared_ptr<ImgProfile> Clone() const { return Clone(m_parent); }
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
    // The same taking the samples' array over.
    void SetData(std::vector<double>&& samples, long unused = 0);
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
    // A baseline found on the work samples, kept in raw values; the
    // finder's error as it is (the baseline may have changed then).
    XERROR SearchBase(const BaseSearchInfo& info);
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
    // The whole reference positions of the lane's first and last sample,
    // a <= b; inverted when the lane runs against the reference axis.
    void ReferenceRange(double& a, double& b, bool& inverted) const;
    // The map converts through the lane region (the inverse positions when
    // inverted); identity when the profile is not shared.
    void InstallReferenceMap(bool inverted);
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
    // The band list itself, for changes of selection and flags that leave
    // the band values as they are; other changes go through SetPeakList.
    PeakList& PeakListRef() { return m_peaks; }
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
    // Replaces all but the background bands by those the finder finds in
    // [from, to] (to -1: to the end) and selects them: all with to -1,
    // else those overlapping the range. The finder's error as it is.
    XERROR SearchPeaks(const PeakSearchInfo& info, long from, long to);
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

    // --- table values and calibration exchange -------------------------
    // The band's value of a result-table column; "--" without band.
    virtual void GetCellValue(const XColumn* column, const Peak* band, CellValue& cell) const;
    SV::String GetLabelText(const XColumn* column) const;
    // One line naming the band and its values for change texts.
    SV::String GetPeakDescription(const Peak& band, const D1Units& units) const;
    // Calibration records: entries 0 to 2 the total, sum and remainder
    // bands, then one per list band; each returns the band count + 3.
    long GetIntensityCount() const { return long(m_peaks.size()) + 3; }
    long GetIntensities(CaliValueInfo* it) const;
    long GetDensityCount() const { return long(m_peaks.size()) + 3; }
    long GetDensities(CaliValueInfo* it) const;
    long SetQuantities(const CaliValueInfo* it);
    long SetConcentrations(const CaliValueInfo* it);
    // One record per list band: position in, run length out.
    long GetPositions(CaliValueInfo* it) const;
    long SetRunlengthes(const CaliValueInfo* it);
    // Per band with a standard: the standard, the measured value and (for
    // quantity standards) a handle, (lane << 16) | band index, that
    // identifies the band to the caller. Each returns how many it wrote;
    // the arrays hold a value per band.
    long GetQStds(double* stds, double* values, long* handles, LaneIndex lane) const;
    long GetCStds(double* stds, double* values, long* handles, LaneIndex lane) const;
    long GetRStds(double* stds, double* positions) const;
    // (standard or 0, measured value); (0, 0) for an index that names no band.
    DPoint GetQStdPoint(PeakIndex index) const;
    DPoint GetRStdPoint(PeakIndex index) const;

    // --- drawing ----------------------------------------------------------
    // Fills a profile map for a graph map: the graph's map with the
    // visible samples of the smooth data and its clip rectangle.
    virtual void MapInit(const XMap& graph, ProMap* map) const;
    // The same into the profile's own map.
    void MapInit(const XMap& graph) { MapInit(graph, &m_map); }
    // 0 none, 1 baseline under the curve, 2 zero line.
    short GetBaseViewMode() const;
    // The curve with pens[index], its baseline and bands, clipped to the
    // map (unless D1DRAW_PREPARED); the lane's display flags join flags.
    void Draw(SV::OutputDevice* device, const SV::Pen* pens, XPEN index, int32_t flags) const;
    void Draw(SV::OutputDevice* device, const XMap& graph, const SV::Pen* pens, XPEN index,
              int32_t flags) const;
    void DrawView(SV::OutputDevice* device, const ProMap& map, const SV::Pen* pens, XPEN index,
                  int32_t flags) const;
    // The bands with the profile's map over the smooth data (and the base
    // data in base view mode 1).
    void DrawPeaks(SV::OutputDevice* device, const SV::Pen* pens, int32_t flags) const;
    void DrawPeakAt(PeakIndex index, SV::OutputDevice* device, const SV::Pen* pens) const;
    void DrawPeakSelection(const int* selection, SV::OutputDevice* device,
                           const SV::Pen* pens) const;
    // One band with the device's pen.
    void DrawPeak(SV::OutputDevice* device, const Peak* band, int32_t flags) const;
    // Labels of the bands from the format and the report (rows by
    // PeakRowData of the lane index and the channel); the band count.
    long DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                        const ProMap& map, const XReport* report, LaneIndex lane) const;
    long DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                        const XMap& graph, const XReport* report, LaneIndex lane) const;
    long DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                        const XReport* report, LaneIndex lane) const;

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
    const LaneRegion* GetRegion() const { return Region(); }
    // A copy of the kind for the lane whose map converts through the copy.
    template <class Kind> static std::shared_ptr<ImgProfile> CloneKind(Lane* lane, const Kind& kind)
    {
        auto copy = std::make_shared<Kind>(lane, kind);
        copy->GetMap().RePoint(&kind, copy);
        return copy;
    }
    // The stored resolution field of the kinds' records.
    double* ResolutionField() { return &m_resolution; }
    ProfileData& WorkData() { return m_work; }
    ProfileData& RawData() { return m_raw; }
    void CopyRawToStages();

private:
    // The lane rebuilds its channels' views.
    friend class Lane;

    void Init();
    // The base samples when they lie beside the smooth samples one to one.
    const double* BaseBesideSmooth() const;
    void DrawOn(SV::OutputDevice* device, const ProMap& map, const SV::Pen* pens, XPEN index,
                int32_t flags) const;
    // The draw flags with the lane's display flags.
    int32_t DrawFlags(int32_t flags) const;
    // The density factor of the work mode (1 / (2w + 1) for mode 5, else 1).
    double DensityFactor() const { return GetCaliFactor(m_workMode); }
    // The resolution for table values (1 when it is not above 0).
    double TableResolution() const { return m_resolution > 0 ? m_resolution : 1.0; }
    const LaneRegion* Region() const;
    double RegionWidth() const;
    double RegionMaxValue() const;
    void ReparentBands();
    // BuildBase's samples for a profile without base samples yet, made in
    // one pass; false where the baseline cannot make them so.
    bool BuildFreshBase(const RawTransformation& toWork);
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
