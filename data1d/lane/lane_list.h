#pragma once
// LaneList: the lanes of one evaluation with the settings that apply to
// all of them (channel names, flags, work and view modes, smoothing width,
// band position mode, the raw image size with its four border lines, the
// study kind, the apply mode, the percent reference band) and the counters
// for new ids and numbers. It hands band values to calibrations, fills the
// band table's cells, keeps the selection of lanes and bands with the
// user's modifiers, finds what lies under a point on the image and in the
// profile graph, and draws lanes, profiles, bands and labels. Its stored
// form is the unit of the lanes inside the lane document data.
//
// Lane and channel indices outside the list answer "none" (an empty lane,
// an empty name, nothing done) instead of failing.
//
// Selection modes of lanes and bands: SELECT_RANGE from the last pick,
// SELECT_TOGGLE, SELECT_RIGHT (keeps a selection that holds the item),
// SELECT_ADD, any other value exclusive. Band operations answer -1 when the
// selection of lanes or profiles changed too, 1 when only bands changed, 0
// when nothing changed. A profile is shown when it is selected.

#include "data1d/kvd1_510.h"
#include "data1d/lane/lane.h"

#include "base/geometry/d_ellipse.h"
#include "base/persist/xerror.h"
#include "gui/x_pen.h"
#include "overlay/lanes/line_lane_region.h"

#include <memory>
#include <vector>

class BaseLine;
class CellValue;
class ImgProfile;
class LinXForm;
class Peak;
class RegionLabelFormat;
class XColumn;
class XMap;
class XOutput;
class XReport;
struct CaliValueInfo;

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV

// Which lanes Copy takes: all (1, 4) or the selected ones (2, 3).
enum LANE_COPY : short
{
    LANE_COPY_NONE = 0,
    LANE_COPY_ALL = 1,
    LANE_COPY_SELECTED = 2,
    LANE_COPY_SELECTED_TOO = 3,
    LANE_COPY_ALL_TOO = 4,
};

// The list's default flags: the four table rows, bands shown and filled,
// the baseline under the curve and 0x100000.
constexpr int32_t LANELIST_DEFAULT_FLAGS = 0x1130F0;

// Selection modes of lanes and bands.
enum : int
{
    SELECT_EXCLUSIVE = 0,
    SELECT_RANGE = 0x1000,
    SELECT_TOGGLE = 0x2000,
    SELECT_RIGHT = 0x3000,
    SELECT_ADD = 0x4000,
};

// Flags of GetXPen.
enum : int32_t
{
    LANEPEN_APPLY = 0x1,        // lanes outside the apply mode get their own pen
    LANEPEN_BY_INDEX = 0x10,    // position colours by list index, unselected lanes too
    LANEPEN_BY_STANDARD = 0x40, // Draw: bands by standard (D1DRAW_BY_STANDARD)
};

// What a hit test in the profile graph found to drag.
enum LANE_DRAG : short
{
    LANE_DRAG_NONE = 0,
    LANE_DRAG_BASELINE = 2,
    LANE_DRAG_PEAKLIST = 3,
    LANE_DRAG_MAP = 4,
};

struct LaneDragParam
{
    short kind = LANE_DRAG_NONE;
    MultipleIndex index;

    LaneDragParam() = default;
    LaneDragParam(short k, const MultipleIndex& i) : kind(k), index(i) {}
};

class LaneList : public SV::LinkHdl, public XLoadData
{
public:
    using LanePtr = std::shared_ptr<Lane>;
    using iterator = std::vector<LanePtr>::const_iterator;

    struct ChannelInfo
    {
        SV::String name;
    };

    struct Data : SV::LinkHdl
    {
        std::vector<ChannelInfo> channels;
        std::vector<LanePtr> lanes;
        int32_t flags = LANELIST_DEFAULT_FLAGS;
        int32_t laneAnchor = -1;
        DEllipse ellipse;
        SV::T_PAIR<int32_t> rawSize{0, 0};
        LineLaneRegion left, right, top, bottom;
        double smoothWidth = 0.0;
        short workMode = 0;
        short laneViewMode = 0;
        short baseViewMode = 0;
        short peakMode = 0;
        int32_t nextId = 0;
        short numberCounter = 0;
        bool viewColor = true;
        short apply = 0;
        short study = 0;
        short percentReference = -1;
        MultipleIndex peakAnchor;
    };

    LaneList();
    ~LaneList() override;
    // Nothing to load from a name; 0.
    int Load(const SV::String& name, int mode);

    // --- membership ----------------------------------------------------
    // Prepared with the list's flags and modes, then appended.
    void AddLane(LanePtr lane);
    void RemoveLaneAt(LaneIndex index);
    // The old lane of that id replaced by the prepared new one; the given
    // lane back (nothing changed) when no lane has the id.
    LanePtr ReplaceLaneAtId(int32_t id, LanePtr lane);
    void SetLaneAt(LaneIndex index, LanePtr lane);
    void Clear() { m_d->lanes.clear(); }
    // An empty lane for an index outside the list.
    const LanePtr& GetLaneAt(LaneIndex index) const;
    LaneIndex GetCount() const { return LaneIndex(m_d->lanes.size()); }
    iterator begin() const { return m_d->lanes.begin(); }
    iterator end() const { return m_d->lanes.end(); }
    LaneIndex indexOf(iterator it) const { return LaneIndex(it - m_d->lanes.begin()); }
    void DeleteSelectedLanes();
    // The profile takes the samples without baseline and bands; 1.
    int ChangeData(const std::vector<double>& samples, LaneIndex index, int channel);

    // --- copying ---------------------------------------------------------
    // The other's settings and clones of its lanes (all or the selected);
    // the next id continues above the copies' ids (the clones keep theirs,
    // so that a new id never repeats one of them).
    LaneList& Copy(const LaneList& other, LANE_COPY mode);
    void ImportData(const LaneList& other);

    // --- identity and names -------------------------------------------
    // Ids are handed out from 0 on; a file's id from MAX_ID on is damage (no
    // evaluation makes that many, and ids handed out above it would run
    // past the end of the 32-bit range).
    static constexpr int32_t MAX_ID = 1 << 30;
    int32_t NewId() { return m_d->nextId++; }
    int32_t GetNextId() const { return m_d->nextId; }
    short NewNumber();
    void SetNumber(short counter) { m_d->numberCounter = counter; }
    LanePtr GetLaneById(int32_t id) const;
    LanePtr GetLaneByNumber(short number) const;
    LaneIndex GetIndexById(int32_t id) const;
    int32_t GetIdAt(LaneIndex index) const;
    void SetIdAt(LaneIndex index, int32_t id);
    void SetNameAt(LaneIndex index, const SV::String& name);
    void SetNameAtId(int32_t id, const SV::String& name);
    // Null for an index that names no band.
    Peak* PeakAt(const MultipleIndex& index) const;
    SV::String GetNameAt(LaneIndex index, bool withNumber) const;
    SV::String GetName(iterator it, bool withNumber) const;

    // --- flags, study and apply mode ----------------------------------
    int32_t GetFlags() const { return m_d->flags; }
    void SetFlags(int32_t f) { m_d->flags = f; }
    bool HasAllFlags(int32_t m) const { return (m_d->flags & m) == m; }
    bool HasSomeFlags(int32_t m) const { return (m_d->flags & m) != 0; }
    int32_t GetFlagsInPattern(int32_t m) const { return m_d->flags & m; }
    // On the list and on every lane.
    void AddFlags(int32_t bits);
    void ClearFlags(int32_t bits);
    void SetFlagsInPattern(int32_t mask, int32_t bits);
    void SelectByFlags(int32_t mask, bool select);
    short SetStudy(short study);
    short GetStudy() const { return m_d->study; }
    short SetApply(short apply);
    short GetApply() const { return m_d->apply; }
    bool Is(LaneIndex index, short direction) const;
    bool DoApply(LaneIndex index) const;

    // --- settings handed to the lanes ------------------------------------
    short SetWorkMode(short mode);
    // Every profile's stages built again from its samples in the list's
    // work mode: after reading, the only build of lanes read.
    void ProfileInit();
    short SetLaneViewMode(short mode);
    short SetBaseViewMode(short mode, bool force);
    short SetPeakMode(short mode);
    // XERR_NOTPROCESSED for an unchanged width unless forced.
    XERROR SetSmoothWidth(double width, bool force);
    PeakIndex SetPercentReference(PeakIndex reference);
    PeakIndex GetPercentReference() const { return m_d->percentReference; }
    void SetViewColor(bool on) { m_d->viewColor = on; }
    bool GetViewColor() const { return m_d->viewColor; }
    short GetWorkMode() const { return m_d->workMode; }
    short GetLaneViewMode() const { return m_d->laneViewMode; }
    short GetBaseViewMode() const { return m_d->baseViewMode; }
    short GetPeakMode() const { return m_d->peakMode; }
    double GetSmoothWidth() const { return m_d->smoothWidth; }

    // --- channels ------------------------------------------------------
    void SetChannelCount(int count);
    int GetChannelCount() const { return int(m_d->channels.size()); }
    // False (nothing done) and an empty name outside the channels.
    bool SetChannelInfo(int channel, const ChannelInfo& info);
    ChannelInfo GetChannelInfo(int channel) const;

    // --- raw size and borders ------------------------------------------
    void SetRawSize(const SV::T_SIZE<int32_t>& size, const DEllipse& ellipse);
    SV::T_PAIR<int32_t> GetRawSize() const { return m_d->rawSize; }
    const DEllipse& GetEllipse() const { return m_d->ellipse; }
    const LineLaneRegion& Left() const { return m_d->left; }
    const LineLaneRegion& Right() const { return m_d->right; }
    const LineLaneRegion& Top() const { return m_d->top; }
    const LineLaneRegion& Bottom() const { return m_d->bottom; }
    void Translate(const LinXForm& xform, bool all);
    // Lanes as a file gives them may lie anywhere: a lane that reaches
    // farther than one raw size beyond an edge, or is wider than the raw
    // size, has its nodes moved into that bound and its width cut to the
    // raw size (straight and bent lanes), or is removed (ring and sector
    // lanes), so that nothing is sized by a coordinate of a damaged file.
    // The numbers of the lanes moved and removed are added to the lists;
    // nothing happens without a raw size.
    void KeepNearImage(std::vector<short>& moved, std::vector<short>& removed);

    // --- profiles over the lanes -----------------------------------------
    XERROR Normalize(short direction, bool force);
    void ReverseData();
    // A copy of the baseline (an empty one for null) for that profile; when
    // the profile takes it, its bands are rebuilt on it and true returned.
    bool SetBaseAt(LaneIndex index, const BaseLine* baseline, int channel);
    bool DeleteBase(bool all);
    // Profiles (all or the shown ones; only the shown ones) with a baseline.
    long BaseCount(bool all) const;
    long BaseSelCount() const;

    // --- bounds for the profile graph (shown profiles; 0 without) --------
    // Of the raw data.
    double XMinData() const;
    double XMaxData() const;
    double YMinData() const;
    double YMaxData() const;
    double XGapData() const { return 1.0; }
    double YGapData() const;
    // Of the smooth data; YMaxView never below 0.
    double XMinView() const;
    double XMaxView() const;
    double YMinView() const;
    double YMaxView() const;
    double YGapView() const;
    double YMinViewAbove(double threshold) const;

    // --- counts ----------------------------------------------------------
    long GetSelectedLanesCount() const;
    // Channels of the first lane times the lanes.
    long GetProfilesCount() const;
    long GetSelectedProfilesCount() const;
    // Selected lanes before the index.
    long GetSelIndex(LaneIndex index) const;
    // Selected bands in the list's channels.
    long GetSelectedPeaksCount() const;
    // Bands of all (or the shown) profiles, all (or the selected) bands,
    // that carry all the flags (0: every band); the second in one channel.
    long GetPeakCount(int32_t flags, bool allProfiles, bool allBands) const;
    long GetChannelPeakCount(int channel, int32_t flags, bool allProfiles, bool allBands) const;
    bool HasPeakWithFlags(int32_t flags) const;

    // --- band flags over the lanes ---------------------------------------
    // Bands (all or the selected) of all (or the shown) profiles that lack
    // some of the flags get them; the number of bands changed.
    long AddPeakFlags(int32_t flags, bool allProfiles, bool allBands);
    // ImgProfile::ClearPeakFlags(flags, all) of every (shown) profile; the total.
    long ClearPeakFlags(int32_t flags, bool allProfiles, bool all);
    void DeleteSelectedPeaks();
    bool DeleteLanesWithSelectedPeaks();

    // --- calibration values (one record per band value) -----------------
    // Over the lanes in list order, each lane's profile of the channel
    // fills or reads its records and the position moves on by what it
    // used; lanes without that channel take no part. The caller provides
    // room for the counts.
    long GetDensityCount(int channel) const;
    long GetDensities(CaliValueInfo* it, int channel) const;
    long SetConcentrations(const CaliValueInfo* it, int channel);
    long GetIntensityCount(int channel) const;
    long GetIntensities(CaliValueInfo* it, int channel) const;
    long SetQuantities(const CaliValueInfo* it, int channel);
    // Standards one after the other; the total count. The arrays hold a
    // value per band of the channel.
    long GetQStds(double* x, double* y, long* ids, int channel) const;
    long GetCStds(double* x, double* y, long* ids, int channel) const;
    long GetRStds(double* x, double* y, int channel) const;

    // --- cells of the 1D band table -------------------------------------
    // Column 0 (header rows: the lane name), 1 (number, name and channel),
    // 29 (the lane number); any other column the band's profile's own.
    void GetCellValue(const XColumn& column, const Peak* band, CellValue& cell) const;
    // Negative, 0 or positive for a before, equal to or after b; ties by
    // lane number, then band index.
    int CompareCell(const XColumn* column, const Peak* a, const Peak* b) const;

    // --- lane selection ----------------------------------------------------
    // Lanes in [first, last) selected, all others unselected; lanes changed.
    long SelectRange(iterator first, iterator last);
    // Lanes in [first, last) unselected; how many were selected.
    long UnselectRange(iterator first, iterator last);
    long SelectAll() { return SelectRange(begin(), end()); }
    // Every band, then every lane unselected; lanes that were selected.
    long UnselectAll();
    long ExtentSelect(LaneIndex index, int mode);
    LaneIndex GetFirstSelected() const { return GetNextSelected(0); }
    LaneIndex GetNextSelected(LaneIndex from) const;

    // --- band selection in the graph (bands of shown profiles) ----------
    int PeakExtentSelect(const MultipleIndex& index, int mode);
    int PeakSelectRange(MultipleIndex from, MultipleIndex to);
    int PeakToggleSelect(const MultipleIndex& index);
    int PeakSelectRight(const MultipleIndex& index);
    int PeakSelect(const MultipleIndex& index, bool select);
    // Every band and pseudo band unselected, band anchor none; bands changed.
    long PeakUnselect();
    bool IsPeakSelected(const MultipleIndex& index) const;
    int PeakSelectAll(int32_t flags, bool take);
    long PeakUnselectAll(int32_t flags, bool allProfiles);
    const MultipleIndex& GetPeakAnchor() const { return m_d->peakAnchor; }
    LaneIndex GetLaneAnchor() const { return LaneIndex(m_d->laneAnchor); }

    // --- band selection on the image (lanes and profiles follow) --------
    int BandExtentSelect(const MultipleIndex& index, int mode);
    int BandSelectRange(MultipleIndex from, MultipleIndex to);
    // The lane's channel profile shown or hidden; 1.
    int ToggleSelect(const MultipleIndex& index);
    int BandToggleSelect(const MultipleIndex& index);
    int BandExclusivSelect(const MultipleIndex& index);
    int BandSelectRight(const MultipleIndex& index);
    int BandSelect(const MultipleIndex& index, bool select);

    // --- hit tests on the image (raw coordinates, lanes in the apply mode)
    // The first lane near the point, with the band of the channel whose
    // interval lies at the point (channel >= 0).
    MultipleIndex CheckRegion(int channel, const SV::T_POINT<int32_t>& point,
                              const SV::T_SIZE<int32_t>& size) const;
    LanePtr GetLaneByPosition(const SV::T_POINT<int32_t>& point,
                              const SV::T_SIZE<int32_t>& size) const;
    int SelectRegionAt(int channel, const SV::T_POINT<int32_t>& point,
                       const SV::T_SIZE<int32_t>& size, int mode);
    int SelectRegionIn(int channel, const SV::T_RECTANGLE<int32_t>& rect, int mode);

    // --- hit tests in the graph (graph coordinates, shown profiles) -------
    MultipleIndex PeakAt(const SV::T_POINT<short>& point) const;
    int SelectPeakAt(const SV::T_POINT<short>& point, int mode);
    long SelectPeaksIn(const SV::T_RECTANGLE<short>& rect);
    LaneDragParam CheckBaseLine(const SV::T_POINT<short>& point) const;
    LaneDragParam CheckPeakList(const SV::T_POINT<short>& point) const;
    LaneDragParam CheckMap(const SV::T_POINT<short>& point) const;

    // --- drawing -------------------------------------------------------
    // Every shown profile with its own map; the rectangle is not used.
    void Draw(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& rect, const SV::Pen* pens,
              int32_t flags) const;
    // Lane i with map i where that map is selected.
    void Draw(SV::OutputDevice* device, const std::vector<XMap>* maps, const SV::Pen* pens,
              int32_t flags) const;
    void DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                        const XReport* report, const std::vector<XMap>* maps) const;
    void DrawPeaks(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& rect,
                   const SV::Pen* pens) const;
    // Every lane region with the pen of its kind for the output's channel.
    void DrawRegions(XOutput* output, const SV::Pen& pen, short flags) const;
    // The lane's cross lines at start and (when it differs) end.
    void DrawPeakOnImg(double start, double end, LaneIndex index, XOutput& output) const;
    XPEN GetXPen(LaneIndex index, int channel, int32_t flags) const;
    // The shared pen of that kind (the pens must exist).
    const SV::Pen& GetPen(LaneIndex index, int channel, int32_t flags) const;
    XPEN GetPeakPen(LaneIndex index, const Peak* band, bool flag) const;

    // --- band coordinates through the band's profile map ------------------
    void PeakToNormal(LaneIndex index, Peak* band) const;
    void PeakToProfile(LaneIndex index, Peak* band) const;
    void PeakToReference(LaneIndex index, Peak* band) const;

    // Modes 1 and 2 write, 0 and 3 read.
    void Registrate(XLoadList* list, short mode, void* user) override;

protected:
    void LoadLineLane(XLoader* loader, void* user);
    void LoadRadialLane(XLoader* loader, void* user);
    void LoadAngleLane(XLoader* loader, void* user);
    void LoadLineProfile(XLoader* loader, void* user);
    void LoadRadialProfile(XLoader* loader, void* user);
    void LoadAngleProfile(XLoader* loader, void* user);

private:
    // The profile's selected bands deleted; false when none was selected.
    static bool DeleteSelectedBands(ImgProfile& profile);
    // The profile of a lane and channel; null for indices outside.
    ImgProfile* Profile(LaneIndex lane, int channel) const;
    ImgProfile* Profile(const MultipleIndex& index) const
    {
        return Profile(index.lane, index.channel);
    }
    // Calls f(lane index, channel, profile) for every (shown) profile in
    // list and channel order until f answers true; whether one did.
    template <class F> bool EachProfile(bool shownOnly, F f) const;
    // Selected bands in the shown profiles, and where the one of them is.
    long ShownSelectedBands(MultipleIndex* one) const;
    bool IsOnlySelectedBand(const MultipleIndex& index) const;
    // Selects or unselects the lane in all channels; true when a profile changed.
    static bool SelectLane(Lane& lane, bool select);
    // The lane index of the band's profile's lane; -1 when none.
    LaneIndex IndexOfBand(const Peak* band) const;
    // The list's flags and modes on a lane taken in.
    void Prepare(Lane& lane) const;
    // A lane read from a file: the list's flags and modes as Prepare gives
    // them, its stages left to ProfileInit, which every reader calls after
    // reading (building them here too would build every baseline and band
    // twice, the first time for nothing), then appended.
    void AddReadLane(LanePtr lane);
    // Every lane's view rebuilt for every channel of the list.
    void ApplyLaneView();
    // After reading: missing profile slots padded, region data given the
    // lane's id and number.
    void TakeIn(const LanePtr& lane, bool restoreSelection, bool number);
    void AfterLoad(XLoadList* list, short mode, void* user);
    bool ValidIndex(LaneIndex index) const { return index >= 0 && index < GetCount(); }

    std::shared_ptr<Data> m_d;
};

// Clones of the source's lanes into the target: each clone's region made
// unique with the region flags, its flags ORed with the lane flags (0x400000
// also clears 0x20000), then added with AddLane. With all three arrays, entry
// k says the source id, the clone's id and 1 for copied; a given copied
// array is cleared entry by entry first.
void LanesCopy(LaneList& target, const LaneList& source, int32_t laneFlags, int32_t regionFlags,
               long* sourceIds, long* targetIds, char* copied);
