/*
 * Turns a click into one band in a lane's profile. The two DoAction methods choose the lanes and
 * work out m_position, which must be set before the search because PlaceFoundBand reads it from
 * the member. SearchBandAtPosition then runs the search and notes the lane's id if the band list
 * changed, and Finish writes the trail and puts the edited lanes into the list. Searching is done
 * on the copies in m_edited, so a click that finds nothing new leaves the band lists of the
 * document alone.
 */
#include "modules/lane-control/single_band_search.h"

#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/search_info.h"
#include "framework/data/x_data.h"
#include "gui/x_mouse.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/lane-control/lane_control_base.h"
#include "overlay/lanes/lane_region.h"

#include <algorithm>
#include <cmath>

SinglePeakSearchOnPositionCommand::SinglePeakSearchOnPositionCommand(XData& data)
    : ChangeLaneCommand(data)
{
    EnableUndo(SV::String("Search Single Peak"), true, true);
}

SinglePeakSearchOnPositionCommand::~SinglePeakSearchOnPositionCommand() = default;

XERROR SinglePeakSearchOnPositionCommand::PlaceFoundBand(const PeakSearchInfo& finder,
                                                         ImgProfile& profile)
{
    PeakList found;
    // The finders take the second sample set as the background under the
    // profile, as the profile's own band search hands them its baseline.
    const ProfileData& base = profile.GetBaseData();
    // Without baseline nodes or values the finder gets a null pointer and not an empty sample set.
    // The pointer refers to the profile's own data and is last used before the band list is
    // touched.
    const bool hasBase = profile.HasBaseNodes() && base.HasValues();
    const std::vector<double>* second = hasBase ? &base.Y() : nullptr;
    const XERROR error =
        finder.SearchPeakAtPos(profile.GetWorkData().Y(), second, m_position, found);
    // Returning here leaves the profile untouched, so the caller's comparison sees no change.
    if (error != XERR_NONE) return error;
    // The finder looks only within twice its smoothing width of the click,
    // which is no window at all for a finder that does not smooth (the
    // default): then the band is the one of the whole profile that the
    // click lies on.
    if (found.size() == 0) found = BandUnder(finder, profile.GetWorkData().Y(), second, m_position);
    if (found.size() == 0) return XERR_NONE;
    (void)found.SelectAll();
    // The band is copied after SelectAll, so it carries the selection with it; the profile's own
    // bands are unselected next.
    Peak band = found.GetPeakAt(0);
    (void)profile.PeakListRef().UnselectAll();
    (void)profile.BuildPeak(band);
    // A band whose maximum is already in the list is not added again. If a click found the band at
    // 75 before, a second click that finds 75 adds nothing.
    if (profile.GetPeakList().FindPeakIndexAtMaxPos(band.GetMaxPos()) == PEAK_NONE) {
        band.AddFlags(BAND_FLAG_CLICKED);
        (void)profile.AddPeak(band, ADD_AVOID);
    }
    return XERR_NONE;
}

PeakList SinglePeakSearchOnPositionCommand::BandUnder(const PeakSearchInfo& finder,
                                                      const std::vector<double>& samples,
                                                      const std::vector<double>* second,
                                                      int32_t position)
{
    PeakList all, out;
    // The range from 0 to -1 asks for the whole profile. A failed search gives the same empty list
    // as a search without a hit.
    if (finder.SearchPeaksInRange(samples, second, SV::T_RANGE<int32_t>(0, -1), all) != XERR_NONE)
        return out;
    const Peak* best = nullptr;
    // Only a strictly nearer maximum replaces the current choice. For a click at 40 inside two
    // bands with maxima at 35 and 45, the one listed first stays.
    for (const Peak& band : all) {
        // Both ends belong to the band: with an extent of 30 to 50, clicks at 30 and 50 count and
        // 51 does not.
        if (position < band.GetStart() || position > band.GetEnd()) continue;
        // Of overlapping bands the one whose maximum is nearest.
        if (!best || std::abs(band.GetMaxPos() - position) < std::abs(best->GetMaxPos() - position))
            best = &band;
    }
    if (best) out.AddPeak(*best);
    return out;
}

int32_t SinglePeakSearchOnPositionCommand::SearchBandAtPosition(const PeakSearchInfo& finder,
                                                                ImgProfile& profile, int32_t laneId)
{
    const PeakList before = profile.GetPeakList();
    (void)PlaceFoundBand(finder, profile);
    // The image command calls this once per channel with the same lane id, so the id is looked up
    // first to keep it from being noted twice.
    if (!(profile.GetPeakList() == before) &&
        std::find(m_changedIds.begin(), m_changedIds.end(), laneId) == m_changedIds.end())
        m_changedIds.push_back(laneId);
    return 1;
}

bool SinglePeakSearchOnPositionCommand::Finish(bool changed)
{
    if (!changed) return false;
    // The trail comes before the lanes are written; a true result ends the command with the list
    // unchanged.
    if (TrailBandChanges()) return false;
    return Redo();
}

// ------------------------------------------------------------ on the image

PeakSearchAtImagePositionCommand::PeakSearchAtImagePositionCommand(XData& data,
                                                                   const SV::T_POINT<short>& device)
    : SinglePeakSearchOnPositionCommand(data), m_device(device)
{
}

bool PeakSearchAtImagePositionCommand::DoAction()
{
    OverlayOutputView* view = d1image::MasterView(&GetData());
    if (!m_lanes || !view) return false;
    const SV::T_POINT<int32_t> raw = view->GetOutput().toRaw(m_device);
    const LanePtr hit = m_lanes->LaneOver(SV::T_POINT<short>(short(raw.X()), short(raw.Y())));
    const std::shared_ptr<PeakSearchInfo> finder = m_lanes->GetPeakSearchInfo();
    if (!hit || !finder) return false;
    // The selection is set on the live lanes before the hit lane is cloned, so the clone carries
    // it too. It stays in place even if no band is found.
    for (const LanePtr& lane : m_lanes->GetLanes())
        if (lane) lane->SetSelected(-1, lane->GetId() == hit->GetId());
    m_saved = {hit};
    m_edited = {hit->Clone()};
    m_changedIds.clear();
    const LanePtr& lane = m_edited.front();
    double rel = 0;
    if (!lane->GetLaneRegion().PtToRel(DPoint(raw.X(), raw.Y()), rel)) return false;
    // Rounds to the nearest sample, so 74.6 becomes 75.
    m_position = int32_t(std::lround(rel));
    bool changed = false;
    for (int i = 0; i < lane->GetChannelCount(); ++i) {
        const auto& profile = lane->GetImgProfile(i);
        if (!profile) continue;
        // SearchBandAtPosition returns 1 in every case, so the change has to be detected here by
        // comparing the lists.
        const PeakList before = profile->GetPeakList();
        (void)SearchBandAtPosition(*finder, *profile, lane->GetId());
        changed = changed || !(profile->GetPeakList() == before);
    }
    return Finish(changed);
}

// ------------------------------------------------------------ on the profile window

PeakSearchAtProfilePositionCommand::PeakSearchAtProfilePositionCommand(XData& data, short x)
    : SinglePeakSearchOnPositionCommand(data), m_x(x)
{
}

bool PeakSearchAtProfilePositionCommand::DoAction()
{
    if (!m_lanes) return false;
    // Must run before the check below, which relies on m_edited being filled.
    SnapshotSelectedLanes();
    const std::shared_ptr<PeakSearchInfo> finder = m_lanes->GetPeakSearchInfo();
    if (!finder || m_edited.empty()) return false;
    m_changedIds.clear();
    bool changed = false;
    for (const LanePtr& lane : m_edited) {
        const auto& profile = lane->GetImgProfile(m_profile);
        if (!profile) continue;
        // Worked out anew for each lane because each profile has its own map. At two view pixels
        // per position, x 80 gives 40; a fraction is cut off, so 40.9 also gives 40.
        m_position = int32_t(std::trunc(profile->GetMap().ViewToDataX(m_x)));
        const PeakList before = profile->GetPeakList();
        (void)SearchBandAtPosition(*finder, *profile, lane->GetId());
        changed = changed || !(profile->GetPeakList() == before);
    }
    return Finish(changed);
}

PeakSearchAtProfilePositionCommand* CreatePeakSearchAtProfilePositionCommand(XData& data,
                                                                             const XMouse& mouse)
{
    if (!LaneAccess::GetLaneData(&data)) return nullptr;
    return new PeakSearchAtProfilePositionCommand(data, mouse.GetPoint().X());
}
