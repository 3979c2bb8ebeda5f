// The document data's side of band and baseline editing: the drag band
// and drag baseline, their activation from hit tests on the image and in
// the profile graph, their hit tests and their XOR drawing.
#include "data1d/baseline/base_line.h"
#include "data1d/baseline/node_list.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "platform/sv/output_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps one band and one baseline as working copies during editing, fills them from hit tests on
// the image or in the graph, and draws them in XOR so that a second identical drawing erases the
// first. A drag band with a negative lane index belongs to no single lane and follows the
// selection instead. Whoever replaces the drag baseline must therefore draw the old one first to
// erase it, then draw the new one. Taking a baseline also marks the drag band as empty, so the two
// are not edited together.
constexpr int32_t kEditViewSubtracted = 0x20000;
// ActivateBaseAt, CheckDragBase and DrawDragBase pass over a lane that carries this flag.
constexpr int32_t kEditLaneLocked = 0x40000;

// The reference position of an image point on a profile, in the units of
// the drag band (reference position times the sample step).
bool EditReferenceOf(const ImgProfile& profile, const SV::T_POINT<int32_t>& point, double& x)
{
    if (!profile.PtToReference(DPoint(point.X(), point.Y()), x)) return false;
    // A resolution of zero or less counts as a step of 1. With a step of 0.5, reference position
    // 12 becomes 6.
    const double step = profile.GetResolution() > 0 ? profile.GetResolution() : 1.0;
    x *= step;
    return true;
}

// The raw pointer does not keep the profile alive, so use it within the call and do not store it.
const ImgProfile* EditProfileOrFirst(const Lane& lane, int channel)
{
    return lane.GetImgProfile(channel >= 0 ? channel : 0).get();
}

// The band of a lane, channel (-1: the first profile) and index as a drag
// band with that index; false when it does not exist.
bool EditDragOfBand(const LaneList& lanes, const MultipleIndex& index, DragPeak& drag)
{
    const LaneList::LanePtr& lane = lanes.GetLaneAt(index.lane);
    const ImgProfile* profile = lane ? EditProfileOrFirst(*lane, index.channel) : nullptr;
    // A negative index is stopped before PeakAt, and a missing lane or profile ends up as a null
    // band, so one test covers all failures and leaves drag untouched.
    const Peak* band = profile && index.peak >= 0 ? profile->PeakAt(index.peak) : nullptr;
    if (!band) return false;
    drag = PeakToDragPeak(*band, *profile);
    // Must follow the conversion, which overwrites the whole drag band. The index is stored as it
    // came in, so a channel of -1 stays -1 although the first profile was used.
    drag.SetMultipleIndex(index);
    return true;
}

} // namespace

DragPeak LaneDocData::EmptyDragPeak()
{
    return DragPeak();
}

void LaneDocData::ChangeDragPeak(const DragPeak& peak, bool)
{
    SetDragPeak(peak);
}

// ------------------------------------------------------------ on the image

bool LaneDocData::ActivateBandAt(const SV::T_POINT<int32_t>& point,
                                 const SV::T_SIZE<int32_t>& size)
{
    DragPeak drag;
    // A miss returns before SetDragPeak, so the previous drag band stays in place.
    if (!EditDragOfBand(m_lanes, m_lanes.CheckRegion(CurrentImageChannel(), point, size), drag))
        return false;
    SetDragPeak(drag);
    return true;
}

BandDragParam LaneDocData::GetBandDragParam(const SV::T_POINT<int32_t>& point,
                                            const SV::T_SIZE<int32_t>& size) const
{
    BandDragParam result;
    const MultipleIndex hit = m_lanes.CheckRegion(CurrentImageChannel(), point, size);
    const LaneList::LanePtr& lane = m_lanes.GetLaneAt(hit.lane);
    if (!lane) return result;
    const DragPeak& drag = GetDragPeak();
    // A band without a lane answers on lanes where the hit channel is selected; a band bound to
    // lane 2 answers on lane 2 only, selected or not.
    const bool meant = (drag.GetLaneIndex() < 0 && lane->IsSelected(hit.channel)) ||
                       drag.GetLaneIndex() == hit.lane;
    if (!meant) return result;
    const ImgProfile* profile = EditProfileOrFirst(*lane, hit.channel);
    double x = 0;
    if (!profile || !EditReferenceOf(*profile, point, x)) return result;
    // The width of size serves as the tolerance around the band's edges.
    result.part = drag.PtIsOn(x, size.Width());
    result.lane = hit.lane;
    result.channel = hit.channel;
    result.band = hit.peak;
    return result;
}

void LaneDocData::DrawDragBand(XOutput& output) const
{
    const DragPeak& drag = GetDragPeak();
    if (!output.GetWindow() || m_lanes.GetCount() == 0 || !drag.IsValid()) return;
    // The output's earlier mode is remembered and put back at the end, since the caller may
    // already be drawing in XOR.
    const bool wasXor = output.IsXORMode();
    (void)output.SetXORMode(true);
    auto draw = [&](LaneIndex i, int channel) {
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(i);
        const ImgProfile* profile = lane ? lane->GetImgProfile(channel).get() : nullptr;
        if (!profile) return;
        // The drag band is converted anew for each profile, because start and end in samples
        // depend on that profile.
        const Peak band = DragPeakToPeak(drag, *profile);
        m_lanes.DrawPeakOnImg(band.GetStart(), band.GetEnd(), i, output);
    };
    const int channel = drag.GetChannelIndex();
    const LaneIndex only = drag.GetLaneIndex();
    // A bound band is drawn on its lane whatever the selection; an unbound one goes to the
    // selected profiles of all lanes. A channel of -1 takes in all channels of the lane.
    for (LaneIndex i = 0; i < m_lanes.GetCount(); ++i) {
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(i);
        if (!lane || (only >= 0 && i != only)) continue;
        if (channel >= 0) {
            if (only >= 0 || lane->IsSelected(channel)) draw(i, channel);
            continue;
        }
        for (int c = 0; c < lane->GetChannelCount(); ++c)
            if (only >= 0 || lane->IsSelected(c)) draw(i, c);
    }
    (void)output.SetXORMode(wasXor);
}

// ------------------------------------------------------------ in the graph

bool LaneDocData::ActivatePeakAt(const SV::T_POINT<short>& point)
{
    DragPeak drag;
    if (!EditDragOfBand(m_lanes, m_lanes.PeakAt(point), drag)) return false;
    SetDragPeak(drag);
    return true;
}

bool LaneDocData::ActivateSelectedPeak()
{
    DragPeak drag;
    // Unless the count is exactly 1 the method fails and leaves the drag band as it was, because
    // there would be no single band to take.
    if (m_lanes.GetPeakCount(0, false, false) != 1 ||
        !EditDragOfBand(m_lanes, FindSelectedPeak(), drag))
        return false;
    SetDragPeak(drag);
    return true;
}

bool LaneDocData::DuplicatePeak()
{
    if (!ActivateSelectedPeak()) return false;
    DragPeak drag = GetDragPeak();
    MultipleIndex index = drag.GetMultipleIndex();
    // Dropping the band index cuts the tie to the source band, while lane, channel and extent
    // stay. The drag band then stands for a new band at the same place, without the source's
    // selected flag.
    index.peak = PEAK_NONE;
    drag.SetMultipleIndex(index);
    drag.SetFlags(drag.GetFlags() & ~PEAK_FLAG_SELECTED);
    SetDragPeak(drag);
    return true;
}

BandDragParam LaneDocData::CheckDragPeak(const SV::T_POINT<short>& point) const
{
    BandDragParam result;
    const CoordDragParam hit = Check(point, false);
    const int a = hit.index;
    // The two special indices cross over: -3 from Check becomes lane -2, and -2 becomes lane -3.
    // Callers must test for these before using the lane as an index.
    if (a == -3) {
        result.lane = -2;
        return result;
    }
    if (a == -2) {
        result.lane = -3;
        return result;
    }
    if (hit.code != COORD_DRAG_INSIDE) return result;
    const DragPeak& drag = GetDragPeak();
    // With no valid drag band, the result only names the profile under the pointer; part and band
    // keep their defaults.
    if (!drag.IsValid()) {
        const MultipleIndex shown = GetMultipleIndexByCoordIndex(a);
        result.lane = shown.lane;
        result.channel = shown.channel;
        return result;
    }
    const XMap* map = nullptr;
    if (drag.GetLaneIndex() < 0) {
        map = GetCoordMap(a >= 0 ? a : -1);
    } else {
        // A bound band can be hit only in the coordinate system showing its profile, or through
        // the common map in coordinate mode 1 or with a single selection. Otherwise map stays null
        // and the default result goes back.
        const int shows = GetCoordIndexByProfileInfo(drag.GetLaneIndex(), drag.GetChannelIndex());
        if (shows >= 0 && shows == a)
            map = GetCoordMap(a);
        else if (shows >= 0 && (GetSelCount() == 1 || GetCoordMode() == 1))
            map = &GetMap();
    }
    if (!map) return result;
    const double x = map->ToDataX(point.X());
    // Four pixels expressed in data units: at 0.5 units per pixel the tolerance is 2. The absolute
    // value keeps it positive on a map that runs backwards.
    const double tolerance = std::fabs(map->ToDataCX(4));
    result.part = drag.PtIsOn(x, tolerance);
    result.lane = drag.GetLaneIndex();
    result.channel = drag.GetChannelIndex();
    result.band = drag.GetPeakIndex();
    return result;
}

void LaneDocData::DrawDragPeak(SV::OutputDevice* device) const
{
    const DragPeak& drag = GetDragPeak();
    if (!device || !drag.IsValid()) return;
    device->Push();
    (void)device->ChangeRasterOp(SV::ROP_XOR);
    const SV::Pen& pen = XPen::GetPen(XPEN_DARKCYAN_4);
    auto lines = [&](const XMap& map, double left, double right) {
        map.DrawVLine(device, left, pen);
        // With equal ends a second XOR line would erase the first, so a band of no width gets a
        // single line.
        if (right != left) map.DrawVLine(device, right, pen);
    };
    if (GetCoordMode() == 1 || GetSelCount() == 1) {
        lines(GetMap(), drag.GetStart(), drag.GetEnd());
    } else {
        for (int i = 0; i < GetCoordCount(); ++i) {
            const MultipleIndex shown = GetMultipleIndexByCoordIndex(i);
            if (!GetMap(i).IsSelected()) continue;
            if (drag.GetLaneIndex() >= 0 &&
                (shown.lane != drag.GetLaneIndex() || shown.channel != drag.GetChannelIndex()))
                continue;
            const std::shared_ptr<ImgProfile> profile = GetProfileByCoordIndex(i);
            if (!profile) continue;
            // Converting to the profile's own band and back puts the lines where the band would
            // lie on this profile, not at the raw drag position.
            const DragPeak whole = PeakToDragPeak(DragPeakToPeak(drag, *profile), *profile);
            lines(GetMap(i), whole.GetStart(), whole.GetEnd());
        }
    }
    device->Pop();
}

// ------------------------------------------------------------ baselines

void LaneDocData::ChangeDragBase(const BaseLine& base)
{
    *m_dragBase = base;
}

LaneIndex LaneDocData::GetDragBaseLaneIndex() const
{
    // The baseline holds the lane's id, not its index, so the index is looked up afresh on each
    // call.
    if (m_dragBase->GetId() < 0) return -1;
    return m_lanes.GetIndexById(m_dragBase->GetId());
}

std::shared_ptr<ImgProfile> LaneDocData::GetDragBaseProfile() const
{
    // Holds a shared pointer to the lane while its profile is fetched; the returned pointer in
    // turn keeps the profile alive for the caller.
    const LaneList::LanePtr lane = m_lanes.GetLaneById(m_dragBase->GetId());
    if (m_dragBase->GetId() < 0 || !lane) return nullptr;
    return lane->GetImgProfile(m_dragBase->GetChannel());
}

namespace {

// The profile's baseline, or a straight one from its first to its last
// value, for that lane and channel, in work units.
BaseLine EditTakeBase(const ImgProfile& profile, int32_t laneId, int channel)
{
    BaseLine line;
    if (profile.GetBaseLine().HasNodes()) {
        line = profile.GetBaseLine();
    } else {
        const ProfileData& raw = profile.GetRawData();
        line = BaseLine(raw.Value(0), raw.Value(-1), channel, laneId);
    }
    // Set in both cases, since a copied baseline brings its own id and channel along. The mapping
    // afterwards changes only this copy, not the profile's baseline.
    line.SetId(laneId);
    line.SetChannel(channel);
    profile.MapBase(&line, 0);
    return line;
}

} // namespace

bool LaneDocData::ActivateBaseAt(const SV::T_POINT<short>& point, bool allowNew)
{
    if (m_lanes.HasSomeFlags(kEditViewSubtracted)) return false;
    LaneDragParam hit = m_lanes.CheckBaseLine(point);
    SV::Window* graph = GetGraphWindow();
    // Erases the old baseline, provided it was on screen. The matching call at the end draws the
    // new one, or the old one again if nothing was taken, so there must be no return between the
    // two.
    DrawDragBase(graph, true, true);
    // When a new baseline is allowed, a click beside the line still counts if it falls on a
    // profile's map.
    if (hit.kind != LANE_DRAG_BASELINE && allowNew) hit = m_lanes.CheckMap(point);
    bool taken = false;
    const LaneList::LanePtr& lane = m_lanes.GetLaneAt(hit.index.lane);
    if (hit.kind != LANE_DRAG_NONE && lane && !lane->HasSomeFlags(kEditLaneLocked)) {
        const ImgProfile* profile = lane->GetImgProfile(hit.index.channel).get();
        if (profile && (profile->GetBaseLine().HasNodes() || allowNew)) {
            // Only the empty flag is added; the band's extent and index remain stored.
            DragPeak inactive = GetDragPeak();
            inactive.AddFlags(PEAK_FLAG_EMPTY);
            SetDragPeak(inactive);
            *m_dragBase = EditTakeBase(*profile, lane->GetId(), hit.index.channel);
            taken = true;
        }
    }
    DrawDragBase(graph, true, true);
    return taken;
}

bool LaneDocData::ReactivateBase(bool allowNew)
{
    // The drag band is set empty even if no baseline can be taken below.
    DragPeak inactive = GetDragPeak();
    inactive.AddFlags(PEAK_FLAG_EMPTY);
    SetDragPeak(inactive);
    SV::Window* graph = GetGraphWindow();
    DrawDragBase(graph, true, true);
    const LaneList::LanePtr lane = m_lanes.GetLaneById(m_dragBase->GetId());
    const int channel = m_dragBase->GetChannel();
    // Takes a fresh copy from the profile, so changes made only in the drag baseline are dropped
    // here.
    if (m_dragBase->GetId() >= 0 && lane && lane->IsSelected(channel)) {
        if (const ImgProfile* profile = lane->GetImgProfile(channel).get()) {
            *m_dragBase = EditTakeBase(*profile, lane->GetId(), channel);
            DrawDragBase(graph, true, true);
            return true;
        }
    }
    // Falls back to the one selected profile when the former lane is gone or its channel is no
    // longer selected.
    if (m_lanes.GetSelectedProfilesCount() == 1 && allowNew) {
        const ImgProfile* found = nullptr;
        int32_t id = -1;
        int foundChannel = -1;
        for (const LaneList::LanePtr& l : m_lanes) {
            if (!l) continue;
            for (int c = 0; c < l->GetChannelCount(); ++c)
                if (l->IsSelected(c) && l->GetImgProfile(c)) {
                    found = l->GetImgProfile(c).get();
                    id = l->GetId();
                    foundChannel = c;
                }
        }
        if (found) {
            *m_dragBase = EditTakeBase(*found, id, foundChannel);
            DrawDragBase(graph, true, true);
            return true;
        }
    }
    // The old line has already been erased from the graph, so it is cleared here without another
    // drawing.
    m_dragBase->Clear();
    return false;
}

NodeDragParam LaneDocData::CheckDragBase(const SV::T_POINT<short>& point) const
{
    // Each refusal returns a default NodeDragParam, the same for a view without baselines as for a
    // missing, unselected or locked lane.
    if (m_lanes.HasSomeFlags(kEditViewSubtracted) || m_lanes.GetCount() == 0) return NodeDragParam();
    const LaneList::LanePtr lane = m_lanes.GetLaneById(m_dragBase->GetId());
    if (m_dragBase->GetId() < 0 || !lane || !lane->IsSelected(-1) ||
        lane->HasSomeFlags(kEditLaneLocked))
        return NodeDragParam();
    const ImgProfile* profile = lane->GetImgProfile(m_dragBase->GetChannel()).get();
    if (!profile) return NodeDragParam();
    return m_dragBase->Check(point, profile->GetMap());
}

void LaneDocData::DrawDragBase(SV::OutputDevice* device, bool clip, bool flag) const
{
    // A null device is accepted, so callers can pass the graph window untested. This and the other
    // early returns come before Push, which keeps it paired with Pop.
    if (!device || m_lanes.HasSomeFlags(kEditViewSubtracted)) return;
    const LaneList::LanePtr lane = m_lanes.GetLaneById(m_dragBase->GetId());
    if (m_dragBase->GetId() < 0 || !lane || lane->HasSomeFlags(kEditLaneLocked) ||
        !m_dragBase->HasNodes())
        return;
    const ImgProfile* profile = lane->GetImgProfile(m_dragBase->GetChannel()).get();
    if (!profile) return;
    device->Push();
    // Clip also switches to XOR and the edit pen. Without it the line is drawn with the device's
    // current pen and raster mode, and a repeated call need not erase it.
    if (clip) {
        (void)device->ChangeRasterOp(SV::ROP_XOR);
        (void)device->ChangePen(XPen::GetPen(XPEN_DARKCYAN_4));
        (void)device->IntersectClipRegion(profile->GetMap().ViewRect());
    }
    m_dragBase->Draw(device, profile->GetMap(), flag);
    device->Pop();
}
