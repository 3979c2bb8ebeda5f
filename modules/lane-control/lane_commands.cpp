/*
 * Searches lanes in an image rectangle, then searches or deletes baselines and searches bands on
 * the selected lanes, as commands that can be dropped before they take effect. The lane-editing
 * commands share one path: DoAction snapshots the selection, works on the clones, puts the changes
 * to the audit trail and ends in Redo, which installs the clones; Undo installs the saved lanes
 * the same way. Lanes are matched by id, so a clone must carry its original's id. The lane search
 * differs: it turns found lanes into overlays, creates those through an overlay command and then
 * may run the baseline and band searches.
 */
#include "modules/lane-control/lane_commands.h"

#include "base/persist/xerror.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/profile_data.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_control_base.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"

#include <algorithm>

bool LaneTrailIsOn(const XData& data)
{
    // Both conditions must hold: an active study without the GLP state, or the state without a
    // study, leaves the trail off, and the commands then skip their trail step.
    return data.GetStudyInfo().GetActiveStudy() && data.IsGlp();
}

namespace {

SV::String Number(long value)
{
    return SV::String(value);
}

// The profile's view data follow a new baseline.
void ReapplyLaneView(Lane& lane, const LaneList& list, int channel)
{
    // The view mode and smoothing width come from the list, because the lane is a clone that is
    // not in the list yet and must look like the lanes it will join.
    lane.SetLaneViewMode(ProfileData(), list.GetLaneViewMode(), list.GetSmoothWidth(), channel);
}

SV::Window* AppWindow()
{
    return SV::Application::GetAppWindow();
}

} // namespace

// ------------------------------------------------------------ ChangeLaneCommand

ChangeLaneCommand::ChangeLaneCommand(XData& data)
    : XCommand(data), m_lanes(LaneAccess::GetLaneData(&data))
{
}

ChangeLaneCommand::~ChangeLaneCommand() = default;

// Fills the two vectors in parallel, so m_edited[i] is the clone of m_saved[i]. Old contents are
// cleared first, which lets DoAction run again without mixing two selections. Without lane data or
// a selection both stay empty.
void ChangeLaneCommand::SnapshotSelectedLanes()
{
    m_saved.clear();
    m_edited.clear();
    if (!m_lanes) return;
    for (const LanePtr& lane : m_lanes->GetLanes()) {
        if (!lane || !lane->IsSelected(-1)) continue;
        m_saved.push_back(lane);
        m_edited.push_back(lane->Clone());
    }
}

// Undo and Redo differ only in the vector they pass here. Places are looked up by id at the time
// of the call, since lanes may have moved in the list since the snapshot.
void ChangeLaneCommand::InstallLanes(const std::vector<LanePtr>& lanes)
{
    if (!m_lanes) return;
    LaneList& list = m_lanes->GetLanes();
    for (const LanePtr& lane : lanes) {
        const LaneIndex index = list.GetIndexById(lane->GetId());
        // A lane whose id is no longer in the list is skipped, not inserted again.
        if (index >= 0) list.SetLaneAt(index, lane);
    }
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1002, 3);
}

bool ChangeLaneCommand::Undo()
{
    InstallLanes(m_saved);
    return true;
}

bool ChangeLaneCommand::Redo()
{
    InstallLanes(m_edited);
    return true;
}

// Returns null when the id was not in the selection at the time of the snapshot; TrailBandChanges
// then passes over that id.
ChangeLaneCommand::LanePtr ChangeLaneCommand::FindOriginalLane(int32_t id) const
{
    for (const LanePtr& lane : m_saved)
        if (lane->GetId() == id) return lane;
    return nullptr;
}

ChangeLaneCommand::LanePtr ChangeLaneCommand::FindChangedLane(int32_t id) const
{
    for (const LanePtr& lane : m_edited)
        if (lane->GetId() == id) return lane;
    return nullptr;
}

// Compares saved and edited band lists for the ids in m_changedIds, which the derived command must
// fill first. A false result means go on, and that is also the answer while the trail is off.
bool ChangeLaneCommand::TrailBandChanges()
{
    m_trail = AuditTrailInfo(LANETRAIL_BANDS);
    if (!LaneTrailIsOn(GetData())) return false;
    // With the trail on, a search that changed no band has nothing to record, so the command is
    // dropped and leaves no undo step. With the trail off this line is not reached.
    if (m_changedIds.empty()) return true;
    const auto* doc = static_cast<const LaneDocData*>(LaneAccess::GetLaneDocData(&GetData()));
    const D1Units units = doc ? doc->GetUnits() : D1Units();
    for (int32_t id : m_changedIds) {
        const LanePtr saved = FindOriginalLane(id);
        const LanePtr edited = FindChangedLane(id);
        if (!saved || !edited) continue;
        for (int i = 0; i < edited->GetChannelCount(); ++i) {
            const auto& after = edited->GetImgProfile(i);
            // A channel the saved lane does not have gives null here and is skipped below.
            const auto& before = i < saved->GetChannelCount() ? saved->GetImgProfile(i) : nullptr;
            // A profile whose band list did not change has nothing to say;
            // the other profiles of the lane still do.
            if (!after || !before || after->GetPeakList() == before->GetPeakList()) continue;
            // Two one-way passes find the differences. With bands A, B before and B, C after, this
            // pass records A as deleted and the next records C as created; B is in both lists and
            // stays out of the trail.
            for (const Peak& band : before->GetPeakList())
                if (!after->GetPeakList().IsPeakInList(band))
                    m_trail.AddChange(LANECHANGE_DELETED,
                                      before->GetPeakDescription(band, units) + " deleted", true);
            for (const Peak& band : after->GetPeakList())
                if (!before->GetPeakList().IsPeakInList(band))
                    m_trail.AddChange(LANECHANGE_CREATED,
                                      after->GetPeakDescription(band, units) + " created", true);
        }
    }
    // The answer of TrailChanges is handed on unchanged: true stops the command before anything is
    // installed.
    return GetData().TrailChanges(m_trail, AppWindow());
}

// ------------------------------------------------------------ BaseSearchCommand

BaseSearchCommand::BaseSearchCommand(XData& data) : ChangeLaneCommand(data)
{
    EnableUndo(SV::String("Search Baseline"), true, true);
}

BaseSearchCommand::~BaseSearchCommand() = default;

// Searches every channel of each clone with the evaluation's own baseline finder. Until Redo the
// lanes in the list are untouched, so each early return leaves the evaluation as it was.
bool BaseSearchCommand::DoAction()
{
    if (!m_lanes) return false;
    const std::shared_ptr<BaseSearchInfo> finder = m_lanes->GetBaseSearchInfo();
    if (!finder) return false;
    SnapshotSelectedLanes();
    const LaneList& list = m_lanes->GetLanes();
    for (const LanePtr& lane : m_edited) {
        for (int i = 0; i < lane->GetChannelCount(); ++i) {
            const auto& profile = lane->GetImgProfile(i);
            if (!profile) continue;
            // One failing profile ends the whole command, even when earlier profiles were searched
            // successfully; their results exist only in the clones.
            if (profile->SearchBase(*finder) != XERR_NONE) return false;
            ReapplyLaneView(*lane, list, i);
        }
    }
    m_baseTrail = AuditTrailInfo(LANETRAIL_BASE);
    if (LaneTrailIsOn(GetData())) {
        // The trail gets one entry per channel, so lane 3 with two channels gives two entries that
        // name profile 3.
        for (const LanePtr& lane : m_edited) {
            SV::String text = SV::String("Base searched for profile ") + Number(lane->GetNumber());
            if (!lane->GetName().IsEmpty()) text += SV::String(" ") + lane->GetName() + " ";
            for (int i = 0; i < lane->GetChannelCount(); ++i)
                m_baseTrail.AddChange(LANECHANGE_CREATED, text, true);
        }
        // The trail is asked before Redo, so a refusal needs no rollback.
        if (GetData().TrailChanges(m_baseTrail, AppWindow())) return false;
    }
    return Redo();
}

// Shared by Undo and Redo. The baselines are built before the lanes go into the list, because
// InstallLanes sends a message at once and its receivers must find finished profiles. Message 1016
// follows for those who react to baseline changes.
bool BaseSearchCommand::Install(const std::vector<LanePtr>& lanes)
{
    for (const LanePtr& lane : lanes)
        for (const auto& profile : *lane)
            if (profile) profile->BuildBase();
    InstallLanes(lanes);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1016, 0);
    return true;
}

bool BaseSearchCommand::Undo()
{
    return Install(m_saved);
}

bool BaseSearchCommand::Redo()
{
    return Install(m_edited);
}

// ------------------------------------------------------------ DeleteLaneBaseCommand

DeleteLaneBaseCommand::DeleteLaneBaseCommand(XData& data) : ChangeLaneCommand(data)
{
    EnableUndo(SV::String("Delete Baseline"), true, true);
}

DeleteLaneBaseCommand::~DeleteLaneBaseCommand() = default;

// Works on clones like the baseline search, but needs no finder and treats no result as a failure.
bool DeleteLaneBaseCommand::DoAction()
{
    if (!m_lanes) return false;
    SnapshotSelectedLanes();
    const LaneList& list = m_lanes->GetLanes();
    for (const LanePtr& lane : m_edited) {
        for (int i = 0; i < lane->GetChannelCount(); ++i) {
            const auto& profile = lane->GetImgProfile(i);
            if (!profile) continue;
            // Bands are rebuilt only when DeleteBase reports success; the view data are reapplied
            // in either case.
            if (profile->DeleteBase()) profile->BuildPeaks();
            ReapplyLaneView(*lane, list, i);
        }
    }
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1016, 0);
    m_baseTrail = AuditTrailInfo(LANETRAIL_BASE);
    if (LaneTrailIsOn(GetData())) {
        for (const LanePtr& lane : m_edited) {
            SV::String text = SV::String("Base of Lane ") + Number(lane->GetNumber());
            if (!lane->GetName().IsEmpty()) text += SV::String(" '") + lane->GetName() + "'";
            text += " deleted";
            m_baseTrail.AddChange(LANECHANGE_DELETED, text, true);
        }
        if (GetData().TrailChanges(m_baseTrail, AppWindow())) return false;
    }
    return Redo();
}

// The saved lanes still hold their baselines, so putting them back is enough and no baseline is
// built here.
bool DeleteLaneBaseCommand::Undo()
{
    InstallLanes(m_saved);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1016, 0);
    return true;
}

bool DeleteLaneBaseCommand::Redo()
{
    InstallLanes(m_edited);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1016, 0);
    return true;
}

// The caller owns the returned command. The check here spares it a command whose DoAction could
// only fail.
BaseSearchCommand* CreateBaseSearchCommand(XData& data)
{
    return LaneAccess::GetLaneData(&data) ? new BaseSearchCommand(data) : nullptr;
}

DeleteLaneBaseCommand* CreateDeleteLaneBaseCommand(XData& data)
{
    return LaneAccess::GetLaneData(&data) ? new DeleteLaneBaseCommand(data) : nullptr;
}

// ------------------------------------------------------------ PeakSearchCommand

PeakSearchCommand* PeakSearchCommand::Create(XData& data)
{
    // The finder is fetched once and shared with the command, so clones of the command search with
    // the same finder object.
    std::shared_ptr<PeakSearchInfo> finder = LaneAccess::GetPeakFinder(&data);
    return finder ? new PeakSearchCommand(data, std::move(finder)) : nullptr;
}

PeakSearchCommand::PeakSearchCommand(XData& data, std::shared_ptr<PeakSearchInfo> finder)
    : ChangeLaneCommand(data), m_finder(std::move(finder))
{
    EnableUndo(SV::String("Search Peaks"), true, true);
}

PeakSearchCommand::~PeakSearchCommand() = default;

// Records a before and after list for each changed profile besides the lane clones. The trail
// reads m_changedIds, while Install reads m_changes.
bool PeakSearchCommand::DoAction()
{
    if (!m_lanes || !m_finder) return false;
    SnapshotSelectedLanes();
    m_changes.clear();
    m_changedIds.clear();
    for (const LanePtr& lane : m_edited) {
        for (int i = 0; i < lane->GetChannelCount(); ++i) {
            const auto& profile = lane->GetImgProfile(i);
            // Profiles without raw data are left out, as there is nothing to search.
            if (!profile || profile->GetRawData().GetCount() == 0) continue;
            // This must be a copy by value: the search rewrites the profile's own list, and a
            // reference would compare the list with itself.
            const PeakList before = profile->GetPeakList();
            (void)profile->SearchPeaks(*m_finder, 1, -1);
            // The search result code is ignored; only a difference between the lists counts as a
            // change.
            if (profile->GetPeakList() == before) continue;
            m_changes.push_back({before, profile->GetPeakList(), lane->GetId(), i});
            // Keeps ids unique. If channels 0 and 1 of lane 7 both change, m_changes gets two
            // entries but m_changedIds gets 7 once, so the trail does not report the lane twice.
            if (std::find(m_changedIds.begin(), m_changedIds.end(), lane->GetId()) ==
                m_changedIds.end())
                m_changedIds.push_back(lane->GetId());
        }
    }
    if (TrailBandChanges()) return false;
    return Redo();
}

// Writes the recorded lists into the given lanes before installing them, so the result depends on
// m_changes and not on what the lane objects hold by then. The flag must match the vector: saved
// lanes take the before lists, edited lanes the after lists.
bool PeakSearchCommand::Install(const std::vector<LanePtr>& lanes, bool after)
{
    if (!LaneAccess::GetLaneData(&GetData())) return false;
    for (const BandListChange& change : m_changes) {
        for (const LanePtr& lane : lanes) {
            if (lane->GetId() != change.laneId) continue;
            if (const auto& profile = lane->GetImgProfile(change.profile))
                profile->SetPeakList(after ? change.after : change.before);
        }
    }
    InstallLanes(lanes);
    return true;
}

bool PeakSearchCommand::Undo()
{
    return Install(m_saved, false);
}

bool PeakSearchCommand::Redo()
{
    return Install(m_edited, true);
}

// ------------------------------------------------------------ SearchLaneCommand

SearchLaneCommand::SearchLaneCommand(XData& data, const SV::T_RECTANGLE<int32_t>& rect,
                                     LaneData* lanes, int32_t)
    : XCommand(data), m_rect(rect), m_lanes(lanes)
{
}

SearchLaneCommand::~SearchLaneCommand() = default;

// Orientations 3 and 4 reverse in every case, the others only for one search direction.
// Orientation 5 with flags 0x2000 gives true, but with 0x1000 false; orientation 1 gives the
// opposite answers. Any orientation outside 1 to 6 keeps the order.
bool SearchLaneCommand::ReverseLaneOrder(short orientation, int32_t flags)
{
    switch (orientation) {
    case 3:
    case 4:
        return true;
    case 2:
    case 5:
        return (flags & LANEFLAG_SEARCH_VERTICAL) != 0;
    case 1:
    case 6:
        return (flags & LANEFLAG_SEARCH_HORIZONTAL) != 0;
    default:
        return false;
    }
}

// Runs in fixed stages: set the direction, search the image, order the lanes, create overlays,
// then run the follow-up searches the finder's flags ask for. The finder belongs to the
// evaluation, so a direction or width set here stays in force for later searches.
bool SearchLaneCommand::DoAction()
{
    if (!m_lanes) return false;
    const std::shared_ptr<LaneSearchInfo> finder = m_lanes->GetLaneSearchInfo();
    if (!finder) return false;
    XData& data = GetData();
    // A zero vector names no direction, so it is not passed on and the finder keeps the one it
    // has.
    double direction[2];
    if (LaneAccess::AskRunDirection(data, direction) && (direction[0] != 0 || direction[1] != 0))
        finder->SetRunDirection(DPoint(direction[0], direction[1]));

    XApp* app = data.GetApp();
    LaneList found;
    if (app) app->SetStatusText(SV::String("Searching lane(s)..."));
    SV::Application::Wait(true);
    // Stays in place when the evaluation has neither kind of image; the found list is then empty
    // too and the search ends in the message below.
    XERROR error = XERR_NOTPROCESSED;
    short orientation = 0;
    OverlayOutputView* view = nullptr;
    // A multichannel image is tried first. The view is remembered in both branches, since the
    // overlays must go to the manager of the image that was searched.
    if (MultiGrayScaleImage* multi = d1image::MultiImage(&data)) {
        const uint32_t current = multi->GetCommonParameter().GetCurrentChannel();
        // No current channel is coded as the largest uint32_t, which would be no valid index, so
        // channel 0 is searched instead.
        const uint32_t channel = current == uint32_t(-1) ? 0 : current;
        if (const MultiGrayScaleImage::Channel* grey = multi->GetChannel(channel)) {
            const XOutput& output = multi->GetChannelOutput(channel);
            error = finder->SearchLanesML(*grey, output, m_rect, found);
            orientation = output.GetRotOp();
        }
        view = multi;
    } else if (GrayScaleImage* grey = d1image::GreyImage(&data)) {
        error = finder->SearchLanes(*grey, m_rect, found);
        orientation = grey->GetOutput().GetRotOp();
        view = grey;
    }
    // The emptiness of the list decides here, not the error code. The wait state and status text
    // are reset on this exit as well as on the normal one.
    if (found.GetCount() == 0) {
        SV::InfoBox(AppWindow(),
                    SV::String("No Lanes could be found.\nSome possibilities to overcome this "
                               "problem:\n - Check lane width.\n - Check run direction.\n - Check "
                               "number of lanes.\n - Lanes are too faint for the algorithm. Set "
                               "lanes manually."))
            .Execute();
        SV::Application::Wait(false);
        if (app) app->SetStatusText(SV::String());
        return false;
    }
    // A finder without a lane width measured one for the lanes it found:
    // the lane panel shows it from now on.
    if (finder->GetHalfLaneWidthPixel() == 0)
        if (const auto* line =
                dynamic_cast<const LineLaneRegion*>(&found.GetLaneAt(0)->GetLaneRegion()))
            finder->SetHalfLaneWidthPixel(line->GetWidth());
    // The order is changed in a separate vector, so lanes A, B, C can become C, B, A while the
    // found list stays as it is. The overlays are created in this order.
    std::vector<ChangeLaneCommand::LanePtr> order(found.begin(), found.end());
    if (ReverseLaneOrder(orientation, finder->GetMode())) std::reverse(order.begin(), order.end());

    OverlayVector overlays;
    // Line and ellipse lanes get overlays; a region of another type is passed over, so the vector
    // can be empty although lanes were found.
    for (const ChangeLaneCommand::LanePtr& lane : order) {
        const LaneRegion& region = lane->GetLaneRegion();
        if (const auto* line = dynamic_cast<const LineLaneRegion*>(&region))
            overlays.push_back(std::make_shared<LineLaneOverlayData>(*line, nullptr, ""));
        else if (const auto* ellipse = dynamic_cast<const EllipseLaneRegion*>(&region))
            overlays.push_back(std::make_shared<EllipseLaneOverlayData>(*ellipse, nullptr));
    }
    SV::Application::Wait(false);
    if (app) app->SetStatusText(SV::String());
    if (overlays.empty() || !view) return false;

    // The handler registered for the first overlay serves the whole list, which is why an empty
    // list must have been ruled out before.
    const EventLink handler = view->GetOverlayManager().GetEventHandler(overlays.front().get());
    CreateOvrlistCommand create(data, OverlayVector(), overlays, handler);
    if (create.Do()) {
        const int32_t flags = finder->GetMode();
        // The baseline search runs before the band search, so bands are searched on profiles that
        // already have their new baseline. Both act on the lanes selected at that moment, and a
        // refusal of either does not take back the created lanes.
        if (flags & LANEFLAG_BASE_SEARCH) {
            BaseSearchCommand base(data);
            (void)base.Do();
        }
        if (flags & LANEFLAG_PEAK_SEARCH)
            if (std::unique_ptr<PeakSearchCommand> peaks{PeakSearchCommand::Create(data)})
                (void)peaks->Do();
        // An error that still yielded lanes does not discard them; it is shown once they exist.
        // XERR_FAILED is passed over silently.
        if (error != XERR_NONE && error != XERR_FAILED) XErrorMessage(error, "Lane Search");
        // LaneControlBase answers message 1000 by making lanes visible if neither their border nor
        // middle line is drawn.
        LaneAccess::MsgToAll(data, LaneIds::PROFILE, 1000, 0);
        if ((flags & LANEFLAG_SHOW_PROFILE) && !data.HasWindow(LaneIds::PROFILE) && app)
            (void)app->ShowDocData(LaneIds::PROFILE, &data);
    }
    return true;
}

// The finder is only checked here; DoAction fetches it again, so the settings valid at execution
// count. The caller owns the command.
SearchLaneCommand* CreateSearchLaneCommand(XData& data, const SV::T_RECTANGLE<int32_t>& rect)
{
    LaneData* lanes = LaneAccess::GetLaneData(&data);
    if (!lanes || !lanes->GetLaneSearchInfo()) return nullptr;
    return new SearchLaneCommand(data, rect, lanes, lanes->GetLaneSearchInfo()->GetMode());
}
