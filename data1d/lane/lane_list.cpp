/*
 * Keeps an ordered list of lanes together with the settings they share: flags, work, view,
 * baseline and band position modes, smoothing width and image size. All of this state sits in one
 * Data block behind m_d, and the setters update that block first and then pass the value to the
 * lanes already held. Lanes that join through AddLane receive the same settings from Prepare,
 * while lanes read from storage go through TakeIn. Storage runs from Registrate to one loader per
 * lane kind and ends in AfterLoad, which checks ids and evens out channel slots. Slots may be
 * null, so loops test each lane before use.
 */
#include "data1d/lane/lane_list.h"

#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/profile_data.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"

#include <algorithm>

LaneList::LaneList() : m_d(std::make_shared<Data>()) {}

LaneList::~LaneList() = default;

int LaneList::Load(const SV::String&, int)
{
    return 0;
}

// ------------------------------------------------------------ membership

void LaneList::Prepare(Lane& lane) const
{
    // Bits are only added here, so a flag the lane brings along survives even when the list does
    // not have it set.
    lane.AddFlags(m_d->flags);
    // The work mode comes before the view, because the view data is rebuilt from the work data
    // when no samples are given, and the empty ProfileData below means exactly that.
    lane.SetWorkMode(m_d->workMode);
    // The loop follows the list's channel count, not the lane's: a lane with fewer slots ignores
    // the surplus channels, and slots beyond the list's count keep their view.
    for (int i = 0; i < GetChannelCount(); ++i)
        lane.SetLaneViewMode(ProfileData(), m_d->laneViewMode, m_d->smoothWidth, i);
    lane.SetPeakPositionMode(m_d->peakMode);
}

// Unlike AddLane, this does not send the work mode. The profiles' stages are therefore not built
// until ProfileInit has run over the list.
void LaneList::AddReadLane(LanePtr lane)
{
    if (!lane) return;
    // What Prepare leaves behind once ProfileInit has built the stages: the
    // flags, the view reset (no smoothing: ProfileInit drops it) and the
    // band position mode.
    lane->AddFlags(m_d->flags);
    for (int i = 0; i < GetChannelCount(); ++i)
        lane->SetLaneViewMode(ProfileData(), m_d->laneViewMode, 0.0, i);
    lane->SetPeakPositionMode(m_d->peakMode);
    m_d->lanes.push_back(std::move(lane));
}

void LaneList::AddLane(LanePtr lane)
{
    if (!lane) return;
    Prepare(*lane);
    m_d->lanes.push_back(std::move(lane));
}

void LaneList::RemoveLaneAt(LaneIndex index)
{
    if (!ValidIndex(index)) return;
    m_d->lanes.erase(m_d->lanes.begin() + index);
    // An emptied list starts numbering afresh, so the next NewNumber gives 1. Without the reset,
    // NewNumber would count on from the last number, since it only looks at lanes when there are
    // some.
    if (m_d->lanes.empty()) m_d->numberCounter = 0;
}

// The caller gets back whichever lane is not in the list: the replaced one after a match, or the
// lane it passed in when no lane has the id. Only the first match is replaced.
LaneList::LanePtr LaneList::ReplaceLaneAtId(int32_t id, LanePtr lane)
{
    for (LanePtr& slot : m_d->lanes)
        if (slot && slot->GetId() == id) {
            // A null lane is accepted and leaves a null slot behind, which keeps the indices of
            // the following lanes unchanged.
            if (lane) Prepare(*lane);
            std::swap(slot, lane);
            return lane;
        }
    return lane;
}

// Stores the lane as it is, without Prepare, so the list's flags and modes are not applied to it.
// A null lane empties the slot, and an invalid index drops the lane.
void LaneList::SetLaneAt(LaneIndex index, LanePtr lane)
{
    if (ValidIndex(index)) m_d->lanes[size_t(index)] = std::move(lane);
}

const LaneList::LanePtr& LaneList::GetLaneAt(LaneIndex index) const
{
    // A static empty pointer lets the method return a reference even when there is no lane. For a
    // valid index the reference points into the vector, so it must not be used after lanes are
    // added or removed.
    static const LanePtr none;
    return ValidIndex(index) ? m_d->lanes[size_t(index)] : none;
}

ImgProfile* LaneList::Profile(LaneIndex lane, int channel) const
{
    const LanePtr& l = GetLaneAt(lane);
    return l ? l->GetImgProfile(channel).get() : nullptr;
}

void LaneList::DeleteSelectedLanes()
{
    auto& v = m_d->lanes;
    // Null slots are not selected and stay in place; a lane counts as selected when at least one
    // of its channels is.
    v.erase(
        std::remove_if(v.begin(), v.end(), [](const LanePtr& l) { return l && l->IsSelected(-1); }),
        v.end());
    if (v.empty()) m_d->numberCounter = 0;
}

int LaneList::ChangeData(const std::vector<double>& samples, LaneIndex index, int channel)
{
    const LanePtr& lane = GetLaneAt(index);
    if (!lane) return 0;
    const Lane::ProfilePtr& p = lane->GetImgProfile(channel);
    if (!p) return 0;
    // The baseline and the bands belong to the old samples, so both are dropped along with them.
    // The result is 1 when the samples were stored and 0 when the lane or the profile does not
    // exist.
    p->DeleteBase();
    p->SetData(samples);
    p->SetPeakList(PeakList());
    return 1;
}

// --------------------------------------------------------------- copying

LaneList& LaneList::Copy(const LaneList& other, LANE_COPY mode)
{
    // Copying a list onto itself must stop here, since clearing the lanes below would also empty
    // the source.
    if (&other == this) return *this;
    const Data& o = *other.m_d;
    m_d->lanes.clear();
    // The settings are taken over before any lane is cloned, because AddLane prepares each clone
    // with whatever this list holds at that moment.
    m_d->flags = o.flags;
    m_d->rawSize = o.rawSize;
    m_d->left = o.left;
    m_d->right = o.right;
    m_d->top = o.top;
    m_d->bottom = o.bottom;
    m_d->workMode = o.workMode;
    m_d->laneViewMode = o.laneViewMode;
    m_d->baseViewMode = o.baseViewMode;
    m_d->peakMode = o.peakMode;
    m_d->percentReference = o.percentReference;
    // The copies keep their ids: new ids continue above them, so that
    // NewId never hands out an id a copied lane holds.
    int32_t next = 0;
    const bool all = mode == LANE_COPY_ALL || mode == LANE_COPY_ALL_TOO;
    const bool selected = mode == LANE_COPY_SELECTED || mode == LANE_COPY_SELECTED_TOO;
    for (const LanePtr& lane : o.lanes) {
        if (!lane || !(all || (selected && lane->IsSelected(-1)))) continue;
        // With copied ids 3 and 7 the next id becomes 8. Skipped lanes do not count, and when
        // nothing is copied ids start again at 0.
        next = std::max(next, lane->GetId() + 1);
        // The list takes a clone, so the source list keeps its own lane objects and Prepare does
        // not alter them.
        AddLane(lane->Clone());
    }
    m_d->nextId = next;
    return *this;
}

// Takes the settings only: lanes, ids, image size and borders stay as they are. Unlike Copy it
// includes the smoothing width, and it does not pass the new values on to lanes already held.
void LaneList::ImportData(const LaneList& other)
{
    const Data& o = *other.m_d;
    m_d->flags = o.flags;
    m_d->smoothWidth = o.smoothWidth;
    m_d->workMode = o.workMode;
    m_d->laneViewMode = o.laneViewMode;
    m_d->baseViewMode = o.baseViewMode;
    m_d->peakMode = o.peakMode;
    m_d->percentReference = o.percentReference;
}

// ---------------------------------------------------- identity and names

short LaneList::NewNumber()
{
    if (!m_d->lanes.empty()) {
        // Starting at 0 leaves out unnumbered lanes, which carry -1. Lanes numbered 1, 5 and 2
        // give 5 here and 6 as the new number; gaps are not filled.
        short largest = 0;
        for (const LanePtr& l : m_d->lanes)
            if (l) largest = std::max(largest, l->GetNumber());
        m_d->numberCounter = largest;
    }
    return ++m_d->numberCounter;
}

// When several lanes share an id, the first in list order wins. The pointer is returned by value,
// so the lane stays alive for the caller even if the list drops it.
LaneList::LanePtr LaneList::GetLaneById(int32_t id) const
{
    for (const LanePtr& l : m_d->lanes)
        if (l && l->GetId() == id) return l;
    return nullptr;
}

LaneList::LanePtr LaneList::GetLaneByNumber(short number) const
{
    for (const LanePtr& l : m_d->lanes)
        if (l && l->GetNumber() == number) return l;
    return nullptr;
}

LaneIndex LaneList::GetIndexById(int32_t id) const
{
    for (size_t i = 0; i < m_d->lanes.size(); ++i)
        if (m_d->lanes[i] && m_d->lanes[i]->GetId() == id) return LaneIndex(i);
    return -1;
}

// A result of -1 does not prove that the lane is missing, because a lane that was not given an id
// holds -1 too.
int32_t LaneList::GetIdAt(LaneIndex index) const
{
    const LanePtr& l = GetLaneAt(index);
    return l ? l->GetId() : -1;
}

// The id is not checked against the other lanes or the next id, so keeping ids unique is up to the
// caller.
void LaneList::SetIdAt(LaneIndex index, int32_t id)
{
    if (const LanePtr& l = GetLaneAt(index)) l->SetId(id);
}

void LaneList::SetNameAt(LaneIndex index, const SV::String& name)
{
    if (const LanePtr& l = GetLaneAt(index)) l->SetName(name);
}

void LaneList::SetNameAtId(int32_t id, const SV::String& name)
{
    if (const LanePtr l = GetLaneById(id)) l->SetName(name);
}

// Each step may end in null: no such lane, no profile in that channel, or whatever the profile
// answers for the band index.
Peak* LaneList::PeakAt(const MultipleIndex& index) const
{
    const LanePtr& l = GetLaneAt(index.lane);
    if (!l) return nullptr;
    const Lane::ProfilePtr& p = l->GetImgProfile(index.channel);
    return p ? p->PeakAt(index.peak) : nullptr;
}

SV::String LaneList::GetNameAt(LaneIndex index, bool withNumber) const
{
    if (!ValidIndex(index)) return SV::String();
    return GetName(begin() + index, withNumber);
}

SV::String LaneList::GetName(iterator it, bool withNumber) const
{
    if (it == end() || !*it) return SV::String();
    if (!withNumber) return (*it)->GetName();
    // Lane number 3 with the name "ctrl" gives "3: ctrl".
    SV::String s(long((*it)->GetNumber()));
    s += ": ";
    s += (*it)->GetName();
    return s;
}

// ----------------------------------------------- flags, study and apply

void LaneList::AddFlags(int32_t bits)
{
    // The list keeps the bits as well, so that lanes added later get them through Prepare.
    m_d->flags |= bits;
    for (const LanePtr& l : m_d->lanes)
        if (l) l->AddFlags(bits);
}

void LaneList::ClearFlags(int32_t bits)
{
    m_d->flags &= ~bits;
    for (const LanePtr& l : m_d->lanes)
        if (l) l->ClearFlags(bits);
}

void LaneList::SetFlagsInPattern(int32_t mask, int32_t bits)
{
    m_d->flags = (m_d->flags & ~mask) | (bits & mask);
    for (const LanePtr& l : m_d->lanes)
        if (l) l->SetFlagsInPattern(mask, bits);
}

// A lane must have every bit of the mask set to be touched; the others keep their selection. A
// mask of 0 matches all lanes.
void LaneList::SelectByFlags(int32_t mask, bool select)
{
    for (const LanePtr& l : m_d->lanes)
        if (l && l->HasAllFlags(mask)) l->SetSelected(-1, select);
}

short LaneList::SetStudy(short study)
{
    const short old = m_d->study;
    m_d->study = study;
    // Any study other than 1 or 2 clears the whole field. With flags 0x1200, study 1 gives 0x1100:
    // the old study bit goes and the bits outside the mask stay.
    SetFlagsInPattern(LANE_FLAG_STUDY_MASK, study == 1 ? 0x100 : study == 2 ? 0x200 : 0);
    return old;
}

short LaneList::SetApply(short apply)
{
    const short old = m_d->apply;
    m_d->apply = apply;
    return old;
}

bool LaneList::Is(LaneIndex index, short direction) const
{
    const LanePtr& l = GetLaneAt(index);
    return l && l->GetLaneRegion().Is(direction);
}

// The apply setting is used as a direction code: the answer is true for lanes whose region has
// that direction, and false for an invalid index or an empty slot.
bool LaneList::DoApply(LaneIndex index) const
{
    return Is(index, m_d->apply);
}

// ------------------------------------------------------------- settings

short LaneList::SetWorkMode(short mode)
{
    const short old = m_d->workMode;
    if (mode != old) {
        m_d->workMode = mode;
        for (const LanePtr& l : m_d->lanes)
            if (l) l->SetWorkMode(mode);
        // The width is reset with the mode, so later view rebuilds, which pass this value on, run
        // without smoothing until a new width is set.
        m_d->smoothWidth = 0.0;
    }
    return old;
}

// Sends the work mode to every lane without comparing it first, unlike SetWorkMode. Lanes taken in
// by AddReadLane need this, because they have not received the mode yet.
void LaneList::ProfileInit()
{
    for (const LanePtr& l : m_d->lanes)
        if (l) l->SetWorkMode(m_d->workMode);
}

// Rebuilds each view from the profile's own work data, as no samples are handed over, and smooths
// it again with the list's width.
void LaneList::ApplyLaneView()
{
    for (const LanePtr& l : m_d->lanes)
        if (l)
            for (int i = 0; i < GetChannelCount(); ++i)
                l->SetLaneViewMode(ProfileData(), m_d->laneViewMode, m_d->smoothWidth, i);
}

short LaneList::SetLaneViewMode(short mode)
{
    const short old = m_d->laneViewMode;
    if (mode != old) {
        m_d->laneViewMode = mode;
        ApplyLaneView();
    }
    return old;
}

short LaneList::SetBaseViewMode(short mode, bool force)
{
    const short old = m_d->baseViewMode;
    if (!force && mode == old) return old;
    m_d->baseViewMode = mode;
    // A mode outside 0 to 2 is stored but leaves the flag bits as they were.
    if (mode >= 0 && mode <= 2)
        SetFlagsInPattern(LANE_FLAG_BASE_VIEW_MASK, mode == 1   ? LANE_FLAG_BASE_UNDER
                                                    : mode == 2 ? LANE_FLAG_VIEW_MINUS_BASE
                                                                : 0);
    // Only mode 2 changes the samples in view, by subtracting the baseline, so a rebuild is needed
    // when entering or leaving it. Going from 0 to 1 changes flags alone.
    if (mode == 2 || old == 2) ApplyLaneView();
    return old;
}

short LaneList::SetPeakMode(short mode)
{
    const short old = m_d->peakMode;
    if (mode != old) {
        m_d->peakMode = mode;
        for (const LanePtr& l : m_d->lanes)
            if (l) l->SetPeakPositionMode(mode);
    }
    return old;
}

XERROR LaneList::SetSmoothWidth(double width, bool force)
{
    // An unchanged width is reported as not processed, which callers must tell apart from a failed
    // smoothing; force smooths again with the same width.
    if (!force && width == m_d->smoothWidth) return XERR_NOTPROCESSED;
    m_d->smoothWidth = width;
    // Every profile takes the width; the first that cannot be smoothed says so.
    XERROR first = XERR_NONE;
    for (const LanePtr& l : m_d->lanes)
        if (l)
            for (const Lane::ProfilePtr& p : *l)
                if (p) {
                    const XERROR e = p->SetSmoothWidth(width);
                    if (first == XERR_NONE) first = e;
                }
    return first;
}

PeakIndex LaneList::SetPercentReference(PeakIndex reference)
{
    const PeakIndex old = m_d->percentReference;
    m_d->percentReference = reference;
    // A profile that used the list's old reference band moves to the new one; a profile with a
    // different reference is set to none.
    for (const LanePtr& l : m_d->lanes)
        if (l)
            for (const Lane::ProfilePtr& p : *l)
                if (p)
                    p->SetPercentReference(
                        p->GetPercentReference() == old ? reference : PEAK_NOREFERENCE, reference);
    return old;
}

// -------------------------------------------------------------- channels

void LaneList::SetChannelCount(int count)
{
    // A negative count is treated as 0. Lanes already in the list do not gain profile slots here.
    m_d->channels.resize(size_t(std::max(count, 0)));
}

bool LaneList::SetChannelInfo(int channel, const ChannelInfo& info)
{
    if (channel < 0 || channel >= GetChannelCount()) return false;
    m_d->channels[size_t(channel)] = info;
    return true;
}

LaneList::ChannelInfo LaneList::GetChannelInfo(int channel) const
{
    if (channel < 0 || channel >= GetChannelCount()) return ChannelInfo();
    return m_d->channels[size_t(channel)];
}

// ---------------------------------------------------- raw size, borders

namespace {

// A border line from a to b with the positions 0 and length along it.
void Border(LineLaneRegion& line, SV::T_POINT<int32_t> a, SV::T_POINT<int32_t> b, int32_t length,
            short type)
{
    // Only a line without nodes is built. One that already has nodes, such as a border read from
    // storage, keeps them when the image size changes and has just its type set.
    if (line.size() == 0) {
        line = LineLaneRegion(a, b, 0, 0, type);
        line.SetFirstNode(LineLaneRegion::Node(a, 0));
        line.SetStartNode(LineLaneRegion::Node(a, 0));
        line.SetLastNode(LineLaneRegion::Node(b, length));
        line.SetEndNode(LineLaneRegion::Node(b, length));
    }
    line.SetType(type);
}

SV::T_RECTANGLE<int32_t> RawRect(const SV::T_PAIR<int32_t>& size)
{
    // The corners are the first and last pixel: a 100 by 50 image gives 0, 0, 99, 49. An empty
    // size gives 0 rather than -1.
    return SV::T_RECTANGLE<int32_t>(0, 0, std::max(size.A() - 1, 0), std::max(size.B() - 1, 0));
}

} // namespace

void LaneList::SetRawSize(const SV::T_SIZE<int32_t>& size, const DEllipse& ellipse)
{
    m_d->rawSize = SV::T_PAIR<int32_t>(size.Width(), size.Height());
    m_d->ellipse = ellipse;
    const int32_t r = std::max(size.Width() - 1, 0), b = std::max(size.Height() - 1, 0);
    // The corners are pixel indices while the length counts pixels. For 100 by 50, the left border
    // runs from (0, 0) to (0, 49) with positions 0 to 50. A zero size keeps length 0.
    const int32_t w1 = size.Width() > 0 ? r + 1 : 0, h1 = size.Height() > 0 ? b + 1 : 0;
    using P = SV::T_POINT<int32_t>;
    Border(m_d->left, P(0, 0), P(0, b), h1, LANE_VERTICAL_POLY);
    Border(m_d->right, P(r, 0), P(r, b), h1, LANE_VERTICAL_POLY);
    Border(m_d->top, P(0, 0), P(r, 0), w1, LANE_HORIZONTAL_POLY);
    Border(m_d->bottom, P(0, b), P(r, b), w1, LANE_HORIZONTAL_POLY);
    for (const LanePtr& l : m_d->lanes)
        if (l) l->GetLaneRegion().SetExtent(SV::T_RECTANGLE<int32_t>(0, 0, r, b), &m_d->ellipse);
}

void LaneList::KeepNearImage(std::vector<short>& moved, std::vector<short>& removed)
{
    // The arithmetic is done in 64 bits because 2 * w - 1 can exceed the 32-bit range; the results
    // are then clamped before narrowing.
    const int64_t w = m_d->rawSize.A(), h = m_d->rawSize.B();
    if (w <= 0 || h <= 0) return;
    // The allowed area reaches one image size beyond each edge: for a width of 100, x may run from
    // -100 to 199.
    const int32_t left = int32_t(std::max<int64_t>(-w, INT32_MIN));
    const int32_t top = int32_t(std::max<int64_t>(-h, INT32_MIN));
    const int32_t right = int32_t(std::min<int64_t>(2 * w - 1, INT32_MAX));
    const int32_t bottom = int32_t(std::min<int64_t>(2 * h - 1, INT32_MAX));
    const double widest = double(std::max(w, h));
    const auto inside = [&](const SV::T_POINT<int32_t>& p) {
        return p.X() >= left && p.X() <= right && p.Y() >= top && p.Y() <= bottom;
    };
    // Going backwards means an erase does not shift the lanes still to be visited. The two number
    // lists are filled in reverse and turned round at the end.
    for (size_t i = m_d->lanes.size(); i-- > 0;) {
        const LanePtr& lane = m_d->lanes[i];
        if (!lane) continue;
        auto* line = dynamic_cast<LineLane*>(lane.get());
        if (!line) {
            // Radial and angle lanes are not reshaped. They go when a corner of their bounding
            // rectangle lies outside the area, and stay when that rectangle is empty.
            const SV::T_RECTANGLE<int32_t> r = lane->GetLaneRegion().UnionRect();
            if (r.IsEmpty() || (inside(r.TopLeft()) && inside(r.BottomRight()))) continue;
            // The number must be read before the erase, since lane refers to the slot that is
            // about to be removed.
            removed.push_back(lane->GetNumber());
            m_d->lanes.erase(m_d->lanes.begin() + std::ptrdiff_t(i));
            continue;
        }
        LineLaneRegion& region = line->GetLineLaneRegion();
        bool changed = false;
        for (size_t k = 0; k < region.size(); ++k) {
            const SV::T_POINT<int32_t> p = region.Pt(k);
            if (inside(p)) continue;
            region.Pt(k) = SV::T_POINT<int32_t>(std::clamp(p.X(), left, right),
                                                std::clamp(p.Y(), top, bottom));
            changed = true;
        }
        const double width = region.GetWidth();
        // Written as a negated range test so that a NaN width is caught too. NaN and negative
        // widths become 0, and larger ones are cut to the longer image side.
        if (!(width >= 0 && width <= widest)) {
            region.SetWidth(width > widest ? widest : 0.0);
            changed = true;
        }
        if (!changed) continue;
        // Type, length and extent depend on the points and the width, so all three are worked out
        // again after a change.
        region.InitType();
        (void)region.InitLength(nullptr);
        region.SetExtent(RawRect(m_d->rawSize), &m_d->ellipse);
        moved.push_back(lane->GetNumber());
    }
    std::reverse(moved.begin(), moved.end());
    std::reverse(removed.begin(), removed.end());
}

void LaneList::Translate(const LinXForm& xform, bool all)
{
    for (const LanePtr& l : m_d->lanes)
        if (l && (all || l->IsSelected(-1))) {
            l->Translate(xform);
            // The moved region is fitted to the image again, because its extent still refers to
            // the old place.
            l->GetLaneRegion().SetExtent(RawRect(m_d->rawSize), &m_d->ellipse);
        }
}

// ------------------------------------------------- profiles over lanes

XERROR LaneList::Normalize(short direction, bool force)
{
    // Direction 2 is checked against view mode 3 and any other direction against mode 2. Lanes
    // already in that mode are skipped unless force is set.
    const short target = direction == 2 ? 3 : 2;
    XERROR last = XERR_NONE;
    for (const LanePtr& l : m_d->lanes) {
        if (!l || !l->GetLaneRegion().Is(direction)) continue;
        if (!force && l->GetLaneViewMode() == target) continue;
        for (const Lane::ProfilePtr& p : *l)
            if (p)
                if (const XERROR e = p->Normalize(); e != XERR_NONE) last = e;
    }
    return last;
}

void LaneList::ReverseData()
{
    for (const LanePtr& l : m_d->lanes)
        if (l && l->IsSelected(-1)) l->ReverseData();
}

// The call stands on the right of |=, which does not short-circuit, so baselines go on being
// deleted after the first success. With all unset, only selected profiles lose theirs.
bool LaneList::DeleteBase(bool all)
{
    bool any = false;
    for (const LanePtr& l : m_d->lanes)
        if (l)
            for (const Lane::ProfilePtr& p : *l)
                if (p && (all || p->IsSelected()) && p->HasBaseNodes()) any |= p->DeleteBase();
    return any;
}

long LaneList::GetSelectedLanesCount() const
{
    return long(std::count_if(m_d->lanes.begin(), m_d->lanes.end(),
                              [](const LanePtr& l) { return l && l->IsSelected(-1); }));
}

// Multiplies the first lane's slot count by the number of lanes, so it relies on equal slot
// counts, and empty slots are included. A null first lane gives 0.
long LaneList::GetProfilesCount() const
{
    if (m_d->lanes.empty() || !m_d->lanes.front()) return 0;
    return long(m_d->lanes.front()->GetChannelCount()) * long(m_d->lanes.size());
}

long LaneList::GetSelectedProfilesCount() const
{
    long n = 0;
    for (const LanePtr& l : m_d->lanes)
        if (l)
            for (const Lane::ProfilePtr& p : *l)
                n += p && p->IsSelected();
    return n;
}

// Counts the selected lanes before the index, which is the lane's position among the selected
// ones. With lanes 0, 2 and 3 selected, index 3 gives 2. An index past the end counts the whole
// list.
long LaneList::GetSelIndex(LaneIndex index) const
{
    long n = 0;
    for (LaneIndex i = 0; i < std::min(index, GetCount()); ++i)
        n += m_d->lanes[size_t(i)] && m_d->lanes[size_t(i)]->IsSelected(-1);
    return n;
}

bool LaneList::DeleteSelectedBands(ImgProfile& profile)
{
    if (!profile.GetPeakList() || profile.GetPeakList().GetSelCount() == 0) return false;
    // The deletion works on a list object of its own, which is then handed back through
    // SetPeakList so that the profile takes it over as a new list.
    PeakList list = profile.GetPeakList();
    list.DeleteSelected();
    profile.SetPeakList(list);
    return true;
}

long LaneList::GetSelectedPeaksCount() const
{
    long n = 0;
    for (const LanePtr& l : m_d->lanes)
        if (l)
            for (int c = 0; c < GetChannelCount(); ++c)
                if (const Lane::ProfilePtr& p = l->GetImgProfile(c); p && p->GetPeakList())
                    n += p->GetPeakList().GetSelCount();
    return n;
}

void LaneList::DeleteSelectedPeaks()
{
    for (const LanePtr& l : m_d->lanes) {
        // Bands marked as selected in a lane that is not selected itself are left alone.
        if (!l || !l->IsSelected(-1)) continue;
        for (const Lane::ProfilePtr& p : *l) {
            if (p) DeleteSelectedBands(*p);
        }
    }
}

// In each selected lane the selected bands are deleted, but a profile without bands makes the
// whole lane go. The count is taken before that profile's deletion, so a lane whose last bands go
// in this call stays in the list.
bool LaneList::DeleteLanesWithSelectedPeaks()
{
    bool any = false;
    auto& v = m_d->lanes;
    for (size_t i = 0; i < v.size();) {
        // This must be a copy of the pointer: it keeps the lane and its profiles alive while
        // RemoveLaneAt drops the slot inside the loop over them.
        const LanePtr l = v[i];
        bool removed = false;
        if (l && l->IsSelected(-1)) {
            for (const Lane::ProfilePtr& p : *l) {
                if (!p) continue;
                if (p->GetPeakCount() == 0) {
                    RemoveLaneAt(LaneIndex(i));
                    removed = any = true;
                    break;
                }
                // The call comes first in the expression; with any in front, the deletion would be
                // skipped after the first success.
                any = DeleteSelectedBands(*p) || any;
            }
        }
        // After a removal the next lane has moved into index i, so the index stays where it is.
        if (!removed) ++i;
    }
    return any;
}

// ---------------------------------------------------------------- storage

void LaneList::TakeIn(const LanePtr& lane, bool restoreSelection, bool number)
{
    // The selection is stored as one flag per lane, so a lane that had a single channel selected
    // comes back with all channels selected.
    if (restoreSelection && lane->HasSomeFlags(LANE_FLAG_SELECTED)) lane->SetSelected(-1, true);
    if (number && lane->GetNumber() == -1) lane->SetNumber(NewNumber());
    // The kinds' setters write the lane's values into its region data.
    lane->SetId(lane->GetId());
    lane->SetNumber(lane->GetNumber());
}

void LaneList::LoadLineLane(XLoader* loader, void*)
{
    auto lane = std::make_shared<LineLane>(0);
    if (loader->Read(lane.get()) != XERR_NONE) return;
    // A lane without a number gets one while the list's lanes are known but before it joins them;
    // a failed read returns earlier and adds nothing.
    TakeIn(lane, true, true);
    AddReadLane(lane);
}

// Radial and angle lanes are taken in as straight ones are: their selection
// flag is written for them too, and without the list's band position mode
// their bands would sit at other positions than the list's.
void LaneList::LoadRadialLane(XLoader* loader, void*)
{
    auto lane = std::make_shared<RadialLane>(0);
    if (loader->Read(lane.get()) != XERR_NONE) return;
    TakeIn(lane, true, true);
    AddReadLane(lane);
}

void LaneList::LoadAngleLane(XLoader* loader, void*)
{
    auto lane = std::make_shared<AngleLane>(0);
    if (loader->Read(lane.get()) != XERR_NONE) return;
    TakeIn(lane, true, true);
    AddReadLane(lane);
}

namespace {

template <class Kind> std::shared_ptr<Kind> ReadOld(XLoader* loader)
{
    // The older form holds one channel, so the lane starts with one slot. The link captures a raw
    // pointer, which stays valid because the shared pointer in this function outlives the read.
    auto lane = std::make_shared<Kind>(1);
    Kind* raw = lane.get();
    const XLoadList::RegisterLink link(
        [raw](XLoadList* l, short m, void* u) { raw->Registrate410(l, m, u); });
    if (loader->Read(link, nullptr) != XERR_NONE) return nullptr;
    return lane;
}

} // namespace

void LaneList::LoadLineProfile(XLoader* loader, void*)
{
    if (auto lane = ReadOld<LineLane>(loader)) {
        m_d->lanes.push_back(lane);
        TakeIn(lane, true, true);
    }
}

void LaneList::LoadRadialProfile(XLoader* loader, void*)
{
    if (auto lane = ReadOld<RadialLane>(loader)) {
        m_d->lanes.push_back(lane);
        TakeIn(lane, true, true);
    }
}

void LaneList::LoadAngleProfile(XLoader* loader, void*)
{
    if (auto lane = ReadOld<AngleLane>(loader)) {
        m_d->lanes.push_back(lane);
        TakeIn(lane, true, true);
    }
}

void LaneList::AfterLoad(XLoadList* list, short, void*)
{
    // A lane's id or the next id from MAX_ID on is bad data: such a lane is
    // refused, and ids are handed out again above the ids of the lanes kept.
    const auto beyond = [](const LanePtr& l) { return l && l->GetId() >= MAX_ID; };
    // A bad next id alone is enough to get here: no lane is dropped then, but the next id is
    // rebuilt and the error still reported.
    if (m_d->nextId >= MAX_ID || std::any_of(m_d->lanes.begin(), m_d->lanes.end(), beyond)) {
        // The refused lanes must go before the next id is computed, or their ids would count. Kept
        // ids 4 and 9 give 10.
        std::erase_if(m_d->lanes, beyond);
        int32_t next = 0;
        for (const LanePtr& l : m_d->lanes)
            if (l) next = std::max(next, l->GetId() + 1);
        m_d->nextId = next;
        if (XLoader* loader = list ? list->GetLoader() : nullptr)
            loader->SetError(XERR_BADDATA, loader->GetFilename());
    }
    // Empty slots are not stored: every lane gets as many profiles as the
    // list's widest lane (or its channels), so channel loops find one.
    int channels = GetChannelCount();
    // With two list channels and a widest lane of three, every lane ends up with at least three
    // slots. This runs after the refusal, so dropped lanes do not widen the others.
    for (const LanePtr& l : m_d->lanes)
        if (l) channels = std::max(channels, l->GetChannelCount());
    for (const LanePtr& l : m_d->lanes)
        if (l) l->PadProfiles(channels);
}

// The same calls serve reading and writing for the settings; the lanes need separate branches. The
// numbering counter is not stored, as NewNumber derives it from the lanes.
void LaneList::Registrate(XLoadList* list, short mode, void*)
{
    const bool writing = mode == 1 || mode == 2;
    Data& d = *m_d;
    list->Registrate(101, &d.flags);
    list->Registrate(104, &d.nextId);
    list->Registrate(602, &d.rawSize);
    list->Registrate(607, &d.smoothWidth);
    list->Registrate(105, &d.workMode);
    list->Registrate(201, &d.laneViewMode);
    list->Registrate(302, &d.baseViewMode);
    list->Registrate(412, &d.peakMode);
    list->Registrate(608, &d.percentReference);
    RegistrateLineLaneRegion(list, mode, 603, &d.left);
    RegistrateLineLaneRegion(list, mode, 605, &d.right);
    RegistrateLineLaneRegion(list, mode, 604, &d.top);
    RegistrateLineLaneRegion(list, mode, 606, &d.bottom);
    if (writing) {
        for (const LanePtr& l : d.lanes) {
            if (!l) continue;
            // The flag is brought up to date in both directions just before the lane is written,
            // since it is not kept in step while the selection changes.
            if (l->IsSelected(-1))
                l->AddFlags(LANE_FLAG_SELECTED);
            else
                l->ClearFlags(LANE_FLAG_SELECTED);
            list->Registrate(l->GetRegistrateTag(), l.get());
        }
        // Writing must leave here, because the code below clears the lanes.
        return;
    }
    // The loaders append to the list, so lanes from before the read have to go first. The older
    // tags are registered for reading only.
    d.lanes.clear();
    list->Registrate(LANE_TAG_LINE, XLoadList::LoaderLink(this, &LaneList::LoadLineLane));
    list->Registrate(LANE_TAG_RADIAL, XLoadList::LoaderLink(this, &LaneList::LoadRadialLane));
    list->Registrate(LANE_TAG_ANGLE, XLoadList::LoaderLink(this, &LaneList::LoadAngleLane));
    list->Registrate(LANE_TAG_LINE_OLD, XLoadList::LoaderLink(this, &LaneList::LoadLineProfile));
    list->Registrate(LANE_TAG_RADIAL_OLD,
                     XLoadList::LoaderLink(this, &LaneList::LoadRadialProfile));
    list->Registrate(LANE_TAG_ANGLE_OLD, XLoadList::LoaderLink(this, &LaneList::LoadAngleProfile));
    list->RegistrateNotify(XLoadList::RegisterLink(this, &LaneList::AfterLoad));
}
