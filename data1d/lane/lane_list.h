#pragma once
// LaneList: the lanes of one evaluation with the settings that apply to
// all of them (channel names, flags, work and view modes, smoothing width,
// band position mode, the raw image size with its four border lines, the
// study kind, the apply mode, the percent reference band) and the counters
// for new ids and numbers. Its stored form is the unit of the lanes inside
// the lane document data.
//
// Lane and channel indices outside the list answer "none" (an empty lane,
// an empty name, nothing done) instead of failing.

#include "data1d/kvd1_510.h"
#include "data1d/lane/lane.h"

#include "base/geometry/d_ellipse.h"
#include "base/persist/xerror.h"
#include "overlay/lanes/line_lane_region.h"

#include <memory>
#include <vector>

class ImgProfile;
class Peak;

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
    // the next id continues above the copies' ids.
    LaneList& Copy(const LaneList& other, LANE_COPY mode);
    void ImportData(const LaneList& other);

    // --- identity and names -------------------------------------------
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

    // --- profiles over the lanes -----------------------------------------
    XERROR Normalize(short direction, bool force);
    void ReverseData();
    bool DeleteBase(bool all);
    long GetSelectedLanesCount() const;
    long GetProfilesCount() const;
    long GetSelectedProfilesCount() const;
    long GetSelIndex(LaneIndex index) const;
    long GetSelectedPeaksCount() const;
    void DeleteSelectedPeaks();
    bool DeleteLanesWithSelectedPeaks();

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
    // The list's flags and modes on a lane taken in.
    void Prepare(Lane& lane) const;
    // Every lane's view rebuilt for every channel of the list.
    void ApplyLaneView();
    // After reading: missing profile slots padded, region data given the
    // lane's id and number.
    void TakeIn(const LanePtr& lane, bool restoreSelection, bool number);
    void AfterLoad(XLoadList* list, short mode, void* user);
    bool ValidIndex(LaneIndex index) const { return index >= 0 && index < GetCount(); }

    std::shared_ptr<Data> m_d;
};
