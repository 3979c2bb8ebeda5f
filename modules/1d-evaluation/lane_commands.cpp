/*
 * Carries out the user's changes to lanes, bands and their display as commands on the evaluation.
 * The undoable ones first gather the old and new state in DoAction, often through a dialog, and
 * make the change in Apply, which works in either direction. Where the evaluation demands it, the
 * renaming and reference commands put their entries to the audit trail before anything is changed,
 * and a refusal ends the command. After a change the window is redrawn and, depending on the
 * command, other modules or the control display are told. The commands at the end write their
 * dialog's result straight into the lane data.
 */
#include "modules/1d-evaluation/lane_commands.h"

#include "base/persist/xerror.h"
#include "base/x_unit.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/lane_report_interface.h"
#include "platform/sv/application.h"

namespace {

constexpr int kControlDisplay = 5;

SV::String TrailNum(long n)
{
    return SV::String(n);
}

XAppExtension* Module()
{
    XApp* app = XApp::Get();
    return app ? app->XDocAtXId(LaneDoc::XID) : nullptr;
}

// The evaluation goes along with the message, so that receivers can tell which one has changed.
// Without an application object nothing is sent.
void ToAll(XData& data, int message, XParam value)
{
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(LaneDoc::XID, message, value, &data);
}

void ToControl(XData& data, int32_t value)
{
    if (XApp* app = XApp::Get())
        (void)app->MsgToActiveXCtl(LaneDoc::XID, kControlDisplay, value, &data);
}

// Shows a dialog prepared by the evaluation; its result.
short Run(XData& data, SV::ModalDialog& dialog)
{
    data.InitDialog(dialog, 2);
    return dialog.Execute();
}

} // namespace

// Commands ask this before they put together trail entries; when it is false they go straight on
// to the change.
bool D1TrailOn(const XData& data)
{
    return data.IsGlp();
}

SV::Window* D1DialogParent()
{
    XApp* app = XApp::Get();
    return app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr;
}

// False means that the evaluation has no lane window open. A window without a graph still has its
// control updated.
bool D1Redraw(XData& data)
{
    auto* window = dynamic_cast<LaneDocWindow*>(data.GetDocWindow(LaneDoc::XID));
    if (!window) return false;
    if (SV::Window* graph = window->GetGraphWindow()) graph->Invalidate();
    window->UpdateControl();
    return true;
}

// ------------------------------------------------------------- LaneCommand

LaneCommand::LaneCommand(XData& data, LaneDocData* lanes) : XCommand(data), m_lanes(lanes) {}

LaneCommand::~LaneCommand() = default;

// Mind the sense of the result: true means that the change must not be made, and the callers then
// return false from DoAction.
bool LaneCommand::Trail()
{
    return GetData().TrailChanges(m_trail, D1DialogParent());
}

// --------------------------------------------------- ChangeViewModeCommand

ChangeViewModeCommand::ChangeViewModeCommand(XData& data, LaneDocData* lanes, unsigned short mode,
                                             bool flag)
    : LaneCommand(data, lanes), m_new(mode), m_flag(flag)
{
    EnableUndo(SV::String("Change View Mode"), true, true);
}

bool ChangeViewModeCommand::DoAction()
{
    if (!m_lanes) return false;
    // The old mode has to be read before Apply replaces it; afterwards it could no longer be found
    // out.
    m_old = static_cast<unsigned short>(m_lanes->GetLanes().GetLaneViewMode());
    return Apply(m_new);
}

bool ChangeViewModeCommand::Apply(unsigned short mode)
{
    if (!m_lanes || !GetData().GetDocWindow(LaneDoc::XID)) return false;
    // Only with m_flag set does a mode that is already active count as no change. Without it the
    // mode is applied again and the window redrawn.
    if (m_flag && m_lanes->GetLanes().GetLaneViewMode() == short(mode)) return false;
    (void)m_lanes->ChangeViewMode(short(mode), m_flag);
    (void)D1Redraw(GetData());
    ToControl(GetData(), 5);
    return true;
}

// --------------------------------------------------- ChangeBaseModeCommand

ChangeBaseModeCommand::ChangeBaseModeCommand(XData& data, LaneDocData* lanes, short mode)
    : LaneCommand(data, lanes), m_new(mode)
{
    EnableUndo(SV::String("Change Base View"), true, true);
}

bool ChangeBaseModeCommand::DoAction()
{
    if (!m_lanes) return false;
    m_old = m_lanes->GetLanes().GetBaseViewMode();
    return Apply(m_new);
}

bool ChangeBaseModeCommand::Apply(short mode)
{
    if (!m_lanes || !GetData().GetDocWindow(LaneDoc::XID)) return false;
    // A result equal to the requested mode is taken to mean that nothing changed; the command then
    // reports false and spares the redraw and the message.
    if (m_lanes->GetLanes().SetBaseViewMode(mode, false) == mode) return false;
    (void)D1Redraw(GetData());
    ToControl(GetData(), 6);
    return true;
}

// -------------------------------------------- PromptLaneSmoothWidthCommand

PromptLaneSmoothWidthCommand::PromptLaneSmoothWidthCommand(XData& data, LaneDocData* lanes,
                                                           LaneDoc* doc)
    : LaneCommand(data, lanes), m_doc(doc)
{
    EnableUndo(SV::String("Change Smooth Width"), true, true);
}

// Asks until a valid width is entered or the dialog is cancelled. Each round builds a new dialog
// filled from the lane data, so a rejected entry is not offered again.
bool PromptLaneSmoothWidthCommand::DoAction()
{
    if (!m_lanes) return false;
    for (;;) {
        // The scope is declared before the dialog and therefore outlives it, since C++ destroys
        // locals in reverse order. Without a document the module registered with the application
        // is used.
        D1ResourceScope scope(m_doc ? static_cast<XAppExtension*>(m_doc) : Module());
        DlgSmoothWidth dialog(D1DialogParent());
        dialog.SetLimits(*m_lanes);
        dialog.SetValue(*m_lanes);
        if (Run(GetData(), dialog) == 0) return false;
        const double width = dialog.GetValue();
        const XERROR check = dialog.Check(width);
        if (check != XERR_NONE) {
            ShowXErrorMessage(check, "Smooth Profiles");
            continue;
        }
        // The old width is noted only once the new one has passed the check, so a cancelled dialog
        // leaves both members alone.
        m_old = m_lanes->GetLanes().GetSmoothWidth();
        m_new = width;
        break;
    }
    return Apply(m_new);
}

bool PromptLaneSmoothWidthCommand::Apply(double width)
{
    if (!m_lanes || !GetData().GetDocWindow(LaneDoc::XID)) return false;
    SV::Application::Wait(true);
    // The document data tells a failure itself.
    const XERROR result = m_lanes->ChangeViewSmooth(width);
    // The wait pointer is given back before the result is looked at, so that the failing path does
    // not leave it on.
    SV::Application::Wait(false);
    if (result != XERR_NONE) return false;
    (void)D1Redraw(GetData());
    ToControl(GetData(), 4);
    return true;
}

// ------------------------------------------------- PromptLanesNameCommand

PromptLanesNameCommand::PromptLanesNameCommand(XData& data, LaneDocData* lanes, LaneDoc* doc)
    : LaneCommand(data, lanes), m_doc(doc)
{
    EnableUndo(SV::String("Change Profile name"), true, true);
}

// Shows one dialog for each selected lane and gathers the answers before any lane is touched.
bool PromptLanesNameCommand::DoAction()
{
    if (!m_lanes) return false;
    LaneList& lanes = m_lanes->GetLanes();
    m_renamings.clear();
    {
        D1ResourceScope scope(m_doc ? static_cast<XAppExtension*>(m_doc) : Module());
        DlgProfileName dialog(D1DialogParent());
        for (const LaneList::LanePtr& lane : lanes) {
            if (!lane || !lane->IsSelected(-1)) continue;
            dialog.SetProfile(lane->GetNumber(), lane->GetName());
            // Cancelling ends the questions but keeps the names confirmed so far: with three lanes
            // selected and the third dialog cancelled, two renamings remain.
            if (Run(GetData(), dialog) == 0) break;
            // The lane is remembered by its id, not by pointer, so that Apply can look it up again
            // later and pass over a lane that no longer exists.
            m_renamings.push_back({lane->GetName(), dialog.GetName(), lane->GetId()});
        }
    }
    if (m_renamings.empty()) return false;
    if (D1TrailOn(GetData())) {
        m_trail = AuditTrailInfo(D1TRAIL_LANE_NAMES);
        for (const Renaming& r : m_renamings) {
            const LaneList::LanePtr lane = lanes.GetLaneById(r.id);
            // Names confirmed without a change get no entry. If that leaves the trail empty, the
            // command ends below without doing anything.
            if (!lane || !lane->IsSelected(-1) || r.newName == r.oldName) continue;
            SV::String text("Lane name of lane ");
            text += TrailNum(lane->GetNumber());
            // A lane that had a name gives "Lane name of lane 3 changed from 'A' to 'B'", one
            // without gives "Lane name of lane 3 set to 'B'".
            if (!r.oldName.IsEmpty())
                text += SV::String(" changed from '") + r.oldName + SV::String("' to '");
            else
                text += SV::String(" set to '");
            text += r.newName + SV::String("'");
            m_trail.AddChange(D1CHANGE_CHANGED, text, true);
        }
        if (!m_trail.HasChanges() || Trail()) return false;
    }
    return Redo();
}

// Serves both directions: true writes the new names, false the old ones. The message and the
// redraw follow once, after all lanes are done.
bool PromptLanesNameCommand::Apply(bool toNew)
{
    if (!m_lanes) return false;
    for (const Renaming& r : m_renamings) {
        if (r.newName == r.oldName) continue;
        if (const LaneList::LanePtr lane = m_lanes->GetLanes().GetLaneById(r.id))
            lane->SetName(toNew ? r.newName : r.oldName);
    }
    ToAll(GetData(), D1MSG_LANES_CHANGED, 1);
    (void)D1Redraw(GetData());
    return true;
}

// -------------------------------------------------- PromptPeakNameCommand

PromptPeakNameCommand::PromptPeakNameCommand(XData& data, LaneDocData* lanes, int32_t mask)
    : LaneCommand(data, lanes), m_mask(mask)
{
    EnableUndo(SV::String("Change Peak Name"), true, true);
}

// Goes through the selected channels of all lanes and asks for the name of each selected band that
// fits m_mask. Names are entered in copies of the peak lists, so the profiles stay unchanged until
// the trail has been accepted.
bool PromptPeakNameCommand::DoAction()
{
    if (!m_lanes) return false;
    LaneList& lanes = m_lanes->GetLanes();
    if (lanes.GetSelectedLanesCount() == 0) return false;
    m_snapshots.clear();
    bool accepted = false;
    {
        D1ResourceScope scope(Module());
        DlgPeakName dialog(D1DialogParent());
        bool cancelled = false;
        for (auto it = lanes.begin(); it != lanes.end() && !cancelled; ++it) {
            const LaneList::LanePtr& lane = *it;
            if (!lane) continue;
            for (int c = 0; c < lane->GetChannelCount() && !cancelled; ++c) {
                if (!lane->IsSelected(c)) continue;
                const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
                if (!profile) continue;
                // Both lists start out equal; the dialog's names go only into the second, and the
                // first remains as the state to return to.
                Snapshot snap{lane->GetId(), c, profile->GetPeakList(), profile->GetPeakList()};
                dialog.SetProfile(lanes.indexOf(it), lane->GetName());
                for (PeakIndex i = 0; i < PeakIndex(snap.after.size()) && !cancelled; ++i) {
                    const Peak& band = snap.after.GetPeakAt(i);
                    if (!band.HasSomeFlags(PEAK_FLAG_SELECTED)) continue;
                    // All bits of the mask must be set: with a mask of 6, flags of 7 pass and
                    // flags of 2 do not. A mask of 0 lets every selected band through.
                    if (m_mask != 0 && (band.GetFlags() & m_mask) != m_mask) continue;
                    dialog.SetPeak(i, band.GetName());
                    if (Run(GetData(), dialog) == 0) {
                        cancelled = true;
                        break;
                    }
                    snap.after.GetPeakAt(i).SetName(dialog.GetName());
                    accepted = true;
                }
                // Also reached after a cancel in the middle of a list, so that the names confirmed
                // there before the cancel are not lost.
                m_snapshots.push_back(snap);
            }
        }
    }
    if (!accepted) return false;
    if (D1TrailOn(GetData())) {
        m_trail = AuditTrailInfo(D1TRAIL_BAND_NAMES);
        for (const Snapshot& snap : m_snapshots) {
            const LaneList::LanePtr lane = lanes.GetLaneById(snap.id);
            if (!lane) continue;
            // Names the lane in the trail texts by its name in quotes or, if it has none, by its
            // number. The trailing space belongs to it, as the texts go on directly after it.
            SV::String who;
            if (lane->GetName().IsEmpty())
                who = SV::String("lane ") + TrailNum(lane->GetNumber()) + SV::String(" ");
            else
                who = SV::String("'") + lane->GetName() + SV::String("' ");
            m_trail.AddChange(
                D1CHANGE_CHANGED,
                SV::String("Name of following peaks in ") + who + SV::String("are changed"), true);
            for (PeakIndex i = 0; i < PeakIndex(snap.after.size()); ++i) {
                const Peak& band = snap.after.GetPeakAt(i);
                if (!band.HasSomeFlags(PEAK_FLAG_SELECTED) || band.GetName().IsEmpty()) continue;
                // Bands are counted from 0 in the list but from 1 in the trail: index 0 is written
                // as "1. peak".
                SV::String text =
                    SV::String("Name of ") + TrailNum(i + 1) + SV::String(". peak in ") + who;
                const SV::String old = i < PeakIndex(snap.before.size())
                                           ? snap.before.GetPeakAt(i).GetName()
                                           : SV::String();
                if (old.IsEmpty())
                    text += SV::String(" set to '");
                else
                    text += SV::String(" changed from '") + old + SV::String("' to '");
                text += band.GetName() + SV::String("'");
                m_trail.AddChange(D1CHANGE_CHANGED, text, true);
            }
        }
        if (Trail()) return false;
    }
    const bool done = Redo();
    ToAll(GetData(), D1MSG_BANDS_CHANGED, 1);
    return done;
}

// Puts back whole peak lists and not just names, so anything else changed in these lists since the
// snapshot is replaced as well. Lanes or profiles that are gone are passed over.
bool PromptPeakNameCommand::Apply(bool toAfter)
{
    if (!m_lanes) return false;
    for (const Snapshot& snap : m_snapshots)
        if (const LaneList::LanePtr lane = m_lanes->GetLanes().GetLaneById(snap.id))
            if (const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(snap.channel))
                profile->SetPeakList(toAfter ? snap.after : snap.before);
    (void)m_lanes->InitReport();
    ToAll(GetData(), D1MSG_BANDS_CHANGED, 1);
    (void)D1Redraw(GetData());
    return true;
}

// --------------------------------------------- SetPercentReferenceCommand

SetPercentReferenceCommand::SetPercentReferenceCommand(XData& data, LaneDocData* lanes)
    : XCommand(data), m_lanes(lanes)
{
    EnableUndo(SV::String("Set Percent Reference"), true, true);
}

// Makes the band of the first selected report row the reference. The row is resolved into lane,
// channel and band, and a row that stands for no band is refused.
bool SetPercentReferenceCommand::DoAction()
{
    if (!m_lanes) return false;
    const int32_t row = m_lanes->GetFirstSelectedRowIndex();
    if (row < 0) return false;
    const MultipleIndex at = RowDataToMultipleIndex(m_lanes->GetRowDataAtIndex(row));
    const LaneList::LanePtr& lane = m_lanes->GetLanes().GetLaneAt(at.lane);
    const std::shared_ptr<ImgProfile>& profile = lane ? lane->GetImgProfile(at.channel) : nullptr;
    if (!profile || at.peak < 0) return false;
    // Id and channel are kept so that Apply can find the profile again, even if the lane's place
    // in the list has changed by then.
    m_laneId = lane->GetId();
    m_channel = at.channel;
    // Both the reference and the default reference are saved, because Apply sets the two together.
    m_old = profile->GetPercentReference();
    m_oldSecond = profile->GetDefaultReference();
    m_new = at.peak;
    if (D1TrailOn(GetData())) {
        m_trail = AuditTrailInfo(D1TRAIL_PERCENT);
        // Either value stands for no earlier reference, so the entry reads "set to". Otherwise it
        // names both bands counted from 1: indexes 1 and 2 are written as peaks 2 and 3.
        if (m_old == PEAK_NOREFERENCE || m_old == -1)
            m_trail.AddChange(D1CHANGE_SET,
                              SV::String("Reference peak set to peak ") + TrailNum(m_new + 1),
                              true);
        else
            m_trail.AddChange(D1CHANGE_CHANGED,
                              SV::String("Reference peak changed from peak ") +
                                  TrailNum(m_old + 1) + SV::String(" to peak ") +
                                  TrailNum(m_new + 1),
                              true);
        // This class derives directly from XCommand and so calls TrailChanges itself; as with
        // LaneCommand::Trail, true means that the change is dropped.
        if (GetData().TrailChanges(m_trail, D1DialogParent())) return false;
    }
    return Redo();
}

bool SetPercentReferenceCommand::Apply(short index, short second)
{
    if (!m_lanes) return false;
    const LaneList::LanePtr lane = m_lanes->GetLanes().GetLaneById(m_laneId);
    const std::shared_ptr<ImgProfile> profile = lane ? lane->GetImgProfile(m_channel) : nullptr;
    if (!profile) return false;
    // Back to no band of the list: the mark of the band set before goes, so
    // that the profile falls back to its default reference.
    if (index < PEAK_REMAINDER || index >= PeakIndex(profile->GetPeakCount()))
        (void)profile->PeakListRef().ClearPeakFlags(PEAK_FLAG_PERCENTREF, true);
    // The data is marked as changed and the window redrawn only if the profile accepted the
    // reference.
    if (!profile->SetPercentReference(index, second)) return false;
    m_lanes->SetDirty();
    GetData().InvalidateWindow(LaneDoc::XID);
    return true;
}

// ----------------------------------------------------- one-shot commands

bool PromptSelectRowsCommand::DoAction()
{
    if (!m_lanes) return false;
    D1ResourceScope scope(Module());
    DlgSelectRows dialog(D1DialogParent());
    dialog.SetLaneList(m_lanes->GetLanes());
    if (Run(GetData(), dialog) == 0) return false;
    // The dialog writes the selection back into the same lane list it was filled from; the report
    // is then set up again before the window is redrawn.
    dialog.GetLaneList(m_lanes->GetLanes());
    (void)m_lanes->InitReport();
    GetData().InvalidateWindow(LaneDoc::XID);
    return true;
}

bool PromptPercentRowCommand::DoAction()
{
    if (!m_lanes) return false;
    D1ResourceScope scope(Module());
    DlgPercentRow dialog(D1DialogParent());
    dialog.SetLaneList(m_lanes->GetLanes());
    if (Run(GetData(), dialog) == 0) return false;
    // If the reference read back equals the one the dialog reports, nothing has changed, and the
    // data is not marked dirty.
    if (dialog.GetLaneList(m_lanes->GetLanes()) == dialog.GetReference()) return false;
    m_lanes->SetDirty();
    GetData().InvalidateWindow(LaneDoc::XID);
    return true;
}

bool ConfigureProfileOverlaysCommand::DoAction()
{
    if (!m_lanes) return false;
    D1ResourceScope scope(Module());
    DlgOverlays dialog(D1DialogParent());
    dialog.InitExtDialog(XApp::Get(), LaneDoc::XID, 1100);
    dialog.InitFromXData(GetData());
    if (Run(GetData(), dialog) == 0) return false;
    dialog.SaveToXData(GetData());
    GetData().InvalidateWindow(LaneDoc::XID);
    ToControl(GetData(), 4);
    return true;
}

// Lets the user adjust the matrix settings and then has the lane data create the bands from them.
// The settings object is the one handed to the command, so the values confirmed here remain in it
// afterwards.
bool CreatePeakMatrixCommand::DoAction()
{
    if (!m_lanes || !m_settings) return false;
    // Unit, pixel size and position range are taken from the current lanes each time, so the
    // dialog never starts from those of an earlier evaluation. They are written before the dialog
    // opens and therefore stay even if it is cancelled.
    const D1LengthUnit& unit = m_lanes->GetLengthUnit();
    m_settings->unitType = unit.unit;
    m_settings->pixelSize = unit.pixelSize;
    m_settings->minPosition = m_lanes->GetLanes().XMinData();
    m_settings->maxPosition = m_lanes->GetLanes().XMaxData();
    {
        D1ResourceScope scope(Module());
        DlgPeakMatrix dialog(D1DialogParent());
        dialog.SetMatrix(*m_settings);
        if (Run(GetData(), dialog) == 0) return false;
        dialog.GetMatrix(*m_settings);
    }
    XApp* app = XApp::Get();
    if (app) app->SetStatusText(SV::String("Creating peaks..."));
    SV::Application::Wait(true);
    m_lanes->CreatePeakMatrix(m_settings);
    SV::Application::Wait(false);
    // An empty text clears the status line again.
    if (app) app->SetStatusText(SV::String());
    (void)m_lanes->InitReport();
    ToAll(GetData(), D1MSG_BANDS_CHANGED, 0);
    GetData().InvalidateWindow(LaneDoc::XID);
    return true;
}
