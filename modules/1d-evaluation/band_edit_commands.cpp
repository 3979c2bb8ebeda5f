/*
 * Applies a dragged band or baseline to the profiles and makes the step undoable. DoAction of
 * either command gathers the previous state, writes the audit trail texts and then calls its own
 * Redo, so the first run and a later redo take the same path. The trail comes first because its
 * texts compare the old state with the new one, and because a cancelled trail must leave the
 * profiles as they were. Entries hold lane ids and channels instead of pointers, so undo and redo
 * look each profile up again and pass over one that is gone.
 */
#include "modules/1d-evaluation/band_edit_commands.h"

#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Does nothing when no application object exists, so the commands can change their data without
// one.
void EditMessageToAll(XData& data, int message, XParam value)
{
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(LaneDoc::XID, message, value, &data);
}

// The lane's number and, set off by a blank, its name when it has one.
SV::String EditLaneWords(const Lane& lane)
{
    SV::String text(long(lane.GetNumber()));
    if (!lane.GetName().IsEmpty()) text += SV::String(" ") + lane.GetName();
    return text;
}

SV::String EditRange(long start, long end)
{
    return SV::String("(") + SV::String(start) + SV::String("-") + SV::String(end) +
           SV::String(")");
}

// The profile of a lane found by id; null when lane or channel are gone.
ImgProfile* EditProfileOf(const LaneList& list, int32_t laneId, int channel)
{
    // The returned pointer owns nothing: use it at once and look the profile up again for the next
    // action.
    const LaneList::LanePtr lane = list.GetLaneById(laneId);
    if (!lane) return nullptr;
    return lane->GetImgProfile(channel).get();
}

constexpr int32_t kEditFlagLocked = 0x10000000;
constexpr uint32_t kEditMessageValue = 65536;

} // namespace

// Builds the quoted text from the band's own limits. A band 100 to 200 in lane 3 named Marker
// gives 'Peak (100-200) in profile 3 Marker'. TrailStep puts the same form together by hand for
// trimmed neighbours, so change both together.
SV::String D1BandDesignation(const Peak& band, const Lane& lane, bool background)
{
    return SV::String(background ? "'Bkg region " : "'Peak ") +
           EditRange(band.GetStart(), band.GetEnd()) + SV::String(" in profile ") + EditLaneWords(lane) +
           SV::String("'");
}

// ------------------------------------------------------------ EditPeakCommand

EditPeakCommand::EditPeakCommand(XData& data, LaneDocData* lanes, const DragPeak& drag,
                                 int32_t addMode)
    : LaneCommand(data, lanes), m_drag(drag), m_addMode(addMode)
{
}

EditPeakCommand::~EditPeakCommand() = default;

// Walks every lane and channel and fills m_entries without touching a profile. A drag with a lane
// index stays in that lane, and in its channel if that is 0 or more; a lane index below 0 means
// all selected lanes. In both cases the profile itself must be selected. False means there is
// nothing to edit.
bool EditPeakCommand::CollectTargets()
{
    LaneList& list = m_lanes->GetLanes();
    const LaneIndex laneIndex = m_drag.GetLaneIndex();
    const int channel = m_drag.GetChannelIndex();
    for (LaneIndex i = 0; i < list.GetCount(); ++i) {
        const LaneList::LanePtr& lane = list.GetLaneAt(i);
        if (!lane) continue;
        if (laneIndex >= 0 && i != laneIndex) continue;
        if (laneIndex < 0 && !lane->IsSelected(-1)) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            if (laneIndex >= 0 && channel >= 0 && c != channel) continue;
            const Lane::ProfilePtr& profile = lane->GetImgProfile(c);
            if (!profile || !profile->IsSelected()) continue;
            const Peak band = DragPeakToPeak(m_drag, *profile);
            // An answer of avoid or overlap replaces ADD_ASK in m_addMode, so it holds for the
            // remaining profiles and for every redo. Cancelling skips just this profile, and the
            // next one that overlaps asks again.
            if (m_addMode == ADD_ASK && profile->PeakOverlaps(m_drag.GetPeakIndex(), band)) {
                SV::String designation = SV::String("profile ") + EditLaneWords(*lane);
                short answer = 0;
                {
                    D1ResourceScope scope(m_lanes->GetLaneDoc());
                    DlgPeakOverlap dialog(D1DialogParent());
                    dialog.SetText(designation);
                    GetData().InitDialog(dialog, 2);
                    answer = dialog.Execute();
                }
                if (answer == DlgPeakOverlap::RET_AVOID)
                    m_addMode = ADD_AVOID;
                else if (answer != 0)
                    m_addMode = ADD_OVERLAP;
                else
                    continue;
            }
            Entry entry;
            entry.laneId = lane->GetId();
            entry.channel = lane->GetChannelIndex(profile.get());
            entry.band = m_drag.GetPeakIndex();
            // The whole list is kept, not just the edited band, because avoiding an overlap can
            // also change the neighbours.
            entry.before = profile->GetPeakList();
            entry.peak = band;
            m_entries.push_back(std::move(entry));
        }
    }
    return !m_entries.empty();
}

// Returns false, with no profile changed, for missing lane data, a drag carrying the locked flag,
// no target or a cancelled trail. m_background must be set before the undo name and the trail id
// are chosen from it.
bool EditPeakCommand::DoAction()
{
    if (!m_lanes) return false;
    if (m_drag.GetFlags() & kEditFlagLocked) return false;
    m_background = (m_drag.GetFlags() & PEAK_FLAG_BKG) != 0;
    // Cleared so that a repeated call does not collect the same profiles twice.
    m_entries.clear();
    if (!CollectTargets()) return false;
    m_changed = true;
    SV::String name("Create");
    if (m_background)
        name += m_entries.size() == 1 ? " Bkg Region" : " Bkg Regions";
    else
        name += m_entries.size() == 1 ? " Peak" : " Peaks";
    EnableUndo(name, true, true);
    m_trail = AuditTrailInfo(m_background ? D1TRAIL_BKG_REGIONS : uint16_t(D1TRAIL_BANDS));
    if (TrailStep()) return false;
    return Redo();
}

// Has to run before Redo: it reads the band lists as they are now to describe what will happen to
// them. In avoid mode it reports each neighbour that gives way, then the edited band itself.
bool EditPeakCommand::TrailStep()
{
    const LaneList& list = m_lanes->GetLanes();
    const D1Units& units = m_lanes->GetUnits();
    for (const Entry& e : m_entries) {
        const LaneList::LanePtr lane = list.GetLaneById(e.laneId);
        ImgProfile* profile = lane ? lane->GetImgProfile(e.channel).get() : nullptr;
        if (!profile) continue;
        const PeakList& bands = profile->GetPeakList();
        const Peak& n = e.peak;
        if (m_addMode == ADD_AVOID) {
            for (size_t k = 0; k < bands.size(); ++k) {
                if (PeakIndex(k) == e.band) continue;
                const Peak& o = bands.GetPeakAt(PeakIndex(k));
                const SV::String what = profile->GetPeakDescription(o, units);
                const bool inside = o.GetStart() >= n.GetStart() && o.GetEnd() <= n.GetEnd();
                const bool around = o.GetStart() < n.GetStart() && o.GetEnd() > n.GetEnd();
                // With a new band 100-200, an old band 120-150 lies inside and 80-250 lies around
                // it, and both are reported as deleted. An old 80-120 is reported as changed to
                // 80-99, and 180-250 as changed to 201-250. At most one of the two trims below can
                // apply, since a band reaching past both ends has already left the loop here.
                if (inside || around) {
                    m_trail.AddChange(D1CHANGE_DELETED, what + SV::String(" deleted"), true);
                    continue;
                }
                const SV::String tail =
                    SV::String(" in profile ") + EditLaneWords(*lane) + SV::String("'");
                if (o.GetStart() < n.GetStart() && o.GetEnd() > n.GetStart())
                    m_trail.AddChange(D1CHANGE_CHANGED,
                                      what + SV::String(" changed to 'Peak ") +
                                          EditRange(o.GetStart(), n.GetStart() - 1) + tail,
                                      true);
                if (o.GetEnd() > n.GetEnd() && o.GetStart() < n.GetEnd())
                    m_trail.AddChange(D1CHANGE_CHANGED,
                                      what + SV::String(" changed to 'Peak ") +
                                          EditRange(n.GetEnd() + 1, o.GetEnd()) + tail,
                                      true);
            }
        }
        const SV::String designation = D1BandDesignation(n, *lane, m_background);
        // A band index that no longer yields a band is reported as created, like a new one.
        const Peak* old = e.band >= 0 ? profile->PeakAt(e.band) : nullptr;
        if (e.band == PEAK_NONE || !old)
            m_trail.AddChange(D1CHANGE_SET, designation + SV::String(" created"), true);
        else
            m_trail.AddChange(D1CHANGE_CHANGED,
                              profile->GetPeakDescription(*old, units) +
                                  SV::String(" changed to ") + designation,
                              true);
    }
    return Trail();
}

// Called after the profiles have changed, so receivers read the new bands. Background regions are
// updated as well, on undo and redo alike.
void EditPeakCommand::Notify(int message)
{
    EditMessageToAll(GetData(), m_changed ? message : D1MSG_BANDS_CHANGED, XParam(kEditMessageValue));
    if (m_background && m_lanes) m_lanes->UpdateBkgRegions();
}

// The drag's band index decides between adding and updating, not the entry's. A new band is
// therefore added afresh on each redo, and its entry takes over the index it gets, which MergeWith
// compares with later edits.
bool EditPeakCommand::Redo()
{
    if (!m_lanes) return false;
    const LaneList& list = m_lanes->GetLanes();
    for (Entry& e : m_entries) {
        ImgProfile* profile = EditProfileOf(list, e.laneId, e.channel);
        if (!profile) continue;
        PeakIndex index = PEAK_NONE;
        if (m_drag.GetPeakIndex() == PEAK_NONE) {
            index = profile->AddPeak(e.peak, short(m_addMode));
            e.band = index;
        } else {
            index = profile->UpdatePeak(e.band, e.peak, short(m_addMode));
        }
        if (index != PEAK_NONE) profile->PeakSelect(index, true, false);
    }
    Notify(D1MSG_BANDS_CREATED);
    return true;
}

// Puts back the full list of each profile, which also restores neighbours that were trimmed or
// removed.
bool EditPeakCommand::Undo()
{
    if (!m_lanes) return false;
    const LaneList& list = m_lanes->GetLanes();
    for (const Entry& e : m_entries)
        if (ImgProfile* profile = EditProfileOf(list, e.laneId, e.channel))
            profile->SetPeakList(e.before);
    Notify(D1MSG_BANDS_REMOVED);
    return true;
}

// All checks come before the first assignment, so a refused merge leaves this command unchanged.
// Both commands must list the same profiles and bands in the same order.
bool EditPeakCommand::MergeWith(const XCommand& later)
{
    const auto* next = dynamic_cast<const EditPeakCommand*>(&later);
    if (!next || next->m_lanes != m_lanes || next->m_background != m_background) return false;
    if (next->m_entries.size() != m_entries.size()) return false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& a = m_entries[i];
        const Entry& b = next->m_entries[i];
        // The later command must edit the band this one left in that profile.
        if (a.laneId != b.laneId || a.channel != b.channel || b.band != a.band) return false;
    }
    // Only the bands put in and the add mode move over. The before lists stay, so one undo goes
    // back to the state before the first edit.
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].peak = next->m_entries[i].peak;
    m_addMode = next->m_addMode;
    return true;
}

// ------------------------------------------------------------ EditBaseCommand

EditBaseCommand::EditBaseCommand(XData& data, LaneDocData* lanes,
                                 std::shared_ptr<ImgProfile> profile)
    : LaneCommand(data, lanes), m_profile(std::move(profile))
{
    EnableUndo(SV::String("Edit Base line"), true, true);
}

EditBaseCommand::~EditBaseCommand() = default;

// The previous line is stored before anything changes. The dragged line goes through the profile's
// MapBase, and the mapped result in m_after is what Redo sets.
bool EditBaseCommand::DoAction()
{
    if (!m_lanes || !m_profile) return false;
    m_before = m_profile->GetBaseLine();
    m_after = m_lanes->GetDragBase();
    m_profile->MapBase(&m_after, 1);
    m_trail = AuditTrailInfo(D1TRAIL_BASELINES);
    SV::String text("Base line of profile ");
    if (const Lane* lane = m_profile->GetParent()) {
        text += SV::String(long(lane->GetNumber())) + SV::String(" ");
        if (!lane->GetName().IsEmpty()) text += lane->GetName() + SV::String(" ");
    }
    // A previous line with fewer than two nodes counts as no baseline, so the trail says created.
    const bool created = m_before.GetNodeList().GetCount() < 2;
    text += created ? "created" : "changed";
    m_trail.AddChange(created ? D1CHANGE_SET : D1CHANGE_CHANGED, text, true);
    if (Trail()) return false;
    return Redo();
}

// Shared by undo and redo, which differ only in the line they pass.
bool EditBaseCommand::Apply(const BaseLine& line)
{
    if (!m_lanes || !m_profile) return true;
    if (m_lanes->GetLanes().HasSomeFlags(0x20000)) return true;
    if (const Lane* lane = m_profile->GetParent())
        if (lane->HasSomeFlags(0x40000)) return true;
    // When the profile does not take the line, neither the rebuild nor the message follows.
    // Otherwise the base is built first, so receivers of the message find it up to date.
    if (!m_profile->SetBaseLine(line)) return true;
    m_profile->BuildBase();
    EditMessageToAll(GetData(), D1MSG_BASELINE, 0);
    return true;
}

// Keeps m_before and takes only the later line, so a run of edits undoes in one step.
bool EditBaseCommand::MergeWith(const XCommand& later)
{
    const auto* next = dynamic_cast<const EditBaseCommand*>(&later);
    if (!next || next->m_profile != m_profile) return false;
    m_after = next->m_after;
    return true;
}
