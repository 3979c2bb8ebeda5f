/*
 * Undoable commands for the lane and peak search settings, the integration and peak position modes
 * and the lane numbers. Each command holds the old and the new values, the old ones read either in
 * the constructor or at the start of DoAction. DoAction typically gives up with false when nothing
 * would change, asks for the audit trail where the setting needs one, and then goes on to Redo.
 * Undo and Redo write the values through a shared helper and broadcast a message, without asking
 * for the trail again. RenumberLanesCommand differs: its change has already been made when it
 * runs.
 */
#include "modules/lane-control/lane_setting_commands.h"

#include "data1d/document/lane_graph_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "framework/data/x_data.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/lane_control_base.h"
#include "platform/sv/application.h"

#include <algorithm>
#include <cmath>

namespace {

LaneGraphData* LaneGraph(const XData& data)
{
    return LaneAccess::GetLaneDocData(&data);
}

// Trail step of a command with one change text: false when the user
// cancelled (the command is dropped).
bool TrailOne(XData& data, AuditTrailInfo& trail, uint16_t type, const SV::String& text)
{
    // The trail is reset to the given type even when trailing is off, in which case the change
    // goes ahead without a question. An empty text still asks, but adds no change line.
    trail = AuditTrailInfo(type);
    if (!LaneTrailIsOn(data)) return true;
    if (!text.IsEmpty()) trail.AddChange(LANECHANGE_CHANGED, text, true);
    // TrailChanges reports a cancel as true, hence the negation.
    return !data.TrailChanges(trail, SV::Application::GetAppWindow());
}

// From 5 to 7 this reads "Integration mode changed from intensity summation to optical density". A
// mode that IntegrationModeName does not know leaves its place in the sentence empty.
SV::String IntegrationText(short from, short to)
{
    return SV::String("Integration mode changed from ") + IntegrationModeName(from) + " to " +
           IntegrationModeName(to);
}

} // namespace

SV::String IntegrationModeName(short mode)
{
    switch (mode) {
    case 5:
        return SV::String("intensity summation");
    case 6:
        return SV::String("averaged intensity");
    case 7:
        return SV::String("optical density");
    default:
        return SV::String();
    }
}

SV::String PeakPositionModeName(short mode)
{
    switch (mode) {
    case 0:
        return SV::String("maximum");
    case 1:
        return SV::String("center");
    default:
        return SV::String();
    }
}

// Twice the FWHM is rounded up once its fraction reaches 0.25: an FWHM of 2.1 gives 4.95 and so 4,
// while 2.125 gives 5.0 and so 5.
int32_t TlcBandWidth(const PeakSearchInfo_QRV& finder)
{
    // The same rounding wherever the band width is shown or compared, so
    // that an edit that leaves the width alone does not change the smoothing.
    return int32_t(std::trunc(2 * finder.GetFwhmForSmoothing() + 0.75));
}

// ------------------------------------------------------------ common

LaneSettingCommand::LaneSettingCommand(XData& data, const char* undoName) : XCommand(data)
{
    EnableUndo(SV::String(undoName), true, true);
}

LaneSettingCommand::~LaneSettingCommand() = default;

void LaneSettingCommand::Notify()
{
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1019, 0);
}

// Only the new values arrive here. The derived constructors read the old ones from their finder,
// so a command has to be created before anything edits the finder; otherwise DoAction would
// compare the new values with themselves and Undo would have nothing to go back to.
ChangeSearchParamCommand::ChangeSearchParamCommand(XData& data, const char* undoName,
                                                   short newLevel, int32_t newWidth)
    : LaneSettingCommand(data, undoName), m_newLevel(newLevel), m_newWidth(newWidth)
{
}

ChangeSearchParamCommand::~ChangeSearchParamCommand() = default;

bool ChangeSearchParamCommand::DoAction()
{
    if (m_newLevel == m_oldLevel && m_newWidth == m_oldWidth) return false;
    return Redo();
}

bool ChangeSearchParamCommand::Undo()
{
    Apply(m_oldLevel, m_oldWidth);
    Notify();
    return true;
}

bool ChangeSearchParamCommand::Redo()
{
    Apply(m_newLevel, m_newWidth);
    Notify();
    return true;
}

ChangeBaseSearchParamCommand::ChangeBaseSearchParamCommand(
    XData& data, std::shared_ptr<BaseSearchInfo_ZD> finder, short level, int32_t width)
    : ChangeSearchParamCommand(data, "Change Base Search\tParameter", level, width),
      m_finder(std::move(finder))
{
    // The parameter has been moved from by now, so the finder is read through the member.
    if (m_finder) {
        m_oldLevel = m_finder->GetSearchLevel();
        m_oldWidth = m_finder->GetSmoothWidthPixel();
    }
}

void ChangeBaseSearchParamCommand::Apply(short level, int32_t width)
{
    if (!m_finder) return;
    m_finder->SetSearchLevel(level);
    m_finder->SetSmoothWidthPixel(width);
}

ChangePeakSearchParamCommand::ChangePeakSearchParamCommand(
    XData& data, std::shared_ptr<PeakSearchInfo_ZD> finder, short level, int32_t width)
    : ChangeSearchParamCommand(data, "Change Peak Search\tParameter", level, width),
      m_finder(std::move(finder))
{
    if (m_finder) {
        m_oldLevel = m_finder->GetSearchLevel();
        m_oldWidth = m_finder->GetSmoothWidthPixel();
    }
}

void ChangePeakSearchParamCommand::Apply(short level, int32_t width)
{
    if (!m_finder) return;
    m_finder->SetSearchLevel(level);
    m_finder->SetSmoothWidthPixel(width);
}

// The sensitivity is a double and does not fit the base class's short level, so the level is
// passed as 0 and stays unused. DoAction, Undo and Redo are overridden for that reason and work
// with the sensitivity instead.
ChangeTLCPeakSearchParamCommand::ChangeTLCPeakSearchParamCommand(
    XData& data, std::shared_ptr<PeakSearchInfo_QRV> finder, double sensitivity, int32_t bandWidth)
    : ChangeSearchParamCommand(data, "Change Peak Search\tParameter", 0, bandWidth),
      m_finder(std::move(finder)), m_newSensitivity(sensitivity)
{
    if (m_finder) {
        m_oldSensitivity = m_finder->GetFactorForDeletingMinima();
        // Kept in the same whole-number form as the new width, so that DoAction can compare the
        // two directly.
        m_oldWidth = TlcBandWidth(*m_finder);
    }
}

bool ChangeTLCPeakSearchParamCommand::DoAction()
{
    if (m_newSensitivity == m_oldSensitivity && m_newWidth == m_oldWidth) return false;
    return Redo();
}

void ChangeTLCPeakSearchParamCommand::ApplyTlc(double sensitivity, int32_t width)
{
    if (!m_finder) return;
    m_finder->SetFactorForDeletingMinima(sensitivity);
    m_finder->SetSmoothWidthPixel(double(width));
}

// Can only use the new sensitivity, as the old one has no way in through this signature. Undo
// therefore calls ApplyTlc itself.
void ChangeTLCPeakSearchParamCommand::Apply(short, int32_t width)
{
    ApplyTlc(m_newSensitivity, width);
}

bool ChangeTLCPeakSearchParamCommand::Undo()
{
    ApplyTlc(m_oldSensitivity, m_oldWidth);
    Notify();
    return true;
}

bool ChangeTLCPeakSearchParamCommand::Redo()
{
    ApplyTlc(m_newSensitivity, m_newWidth);
    Notify();
    return true;
}

// ------------------------------------------------------------ apply to lane search

ApplySearchParamToLaneSearchCommand::ApplySearchParamToLaneSearchCommand(XData& data,
                                                                         const char* undoName,
                                                                         int32_t bit, bool state)
    : LaneSettingCommand(data, undoName), m_bit(bit), m_state(state)
{
}

bool ApplySearchParamToLaneSearchCommand::DoAction()
{
    // Looked up when the command runs, not when it is created, and then kept, so that Undo and
    // Redo act on the same finder.
    m_finder = LaneAccess::GetLaneFinder(&GetData());
    if (!m_finder) return false;
    m_oldFlags = m_finder->GetMode();
    // Only the one bit differs between the two words: with old flags 5, setting bit 2 gives 7 and
    // clearing bit 4 gives 1. Both words are stored whole, so Undo needs no knowledge of the bit.
    m_newFlags = m_state ? (m_oldFlags | m_bit) : (m_oldFlags & ~m_bit);
    return Redo();
}

bool ApplySearchParamToLaneSearchCommand::Undo()
{
    if (!m_finder) return false;
    m_finder->SetMode(m_oldFlags);
    Notify();
    return true;
}

bool ApplySearchParamToLaneSearchCommand::Redo()
{
    if (!m_finder) return false;
    m_finder->SetMode(m_newFlags);
    Notify();
    return true;
}

ApplyBaseSearchParamToLaneSearchCommand::ApplyBaseSearchParamToLaneSearchCommand(XData& data,
                                                                                 bool state)
    : ApplySearchParamToLaneSearchCommand(data, "Apply Base Search Mode to Lane Determination",
                                          LANEFLAG_BASE_SEARCH, state)
{
}

ApplyPeakSearchParamToLaneSearchCommand::ApplyPeakSearchParamToLaneSearchCommand(XData& data,
                                                                                 bool state)
    : ApplySearchParamToLaneSearchCommand(data, "Apply Peak Search Mode to Lane Determination",
                                          LANEFLAG_PEAK_SEARCH, state)
{
}

// ------------------------------------------------------------ manual band mode

ChangeManualPeakSearchModeCommand::ChangeManualPeakSearchModeCommand(
    XData& data, std::shared_ptr<PeakSearchInfo> finder, int32_t mode)
    : LaneSettingCommand(data, "Change Manual Peak Search Mode"),
      m_oldMode(finder ? finder->GetManualMode() : 0), m_newMode(mode), m_finder(std::move(finder))
{
}

bool ChangeManualPeakSearchModeCommand::DoAction()
{
    // Without this test a choice of the mode already in force would leave an undo step that does
    // nothing.
    if (!m_finder || m_newMode == m_oldMode) return false;
    return Redo();
}

bool ChangeManualPeakSearchModeCommand::Undo()
{
    if (!m_finder) return false;
    m_finder->SetManualMode(m_oldMode);
    Notify();
    return true;
}

bool ChangeManualPeakSearchModeCommand::Redo()
{
    if (!m_finder) return false;
    m_finder->SetManualMode(m_newMode);
    Notify();
    return true;
}

// ------------------------------------------------------------ band position

ChangePeakPositionCommand::ChangePeakPositionCommand(XData& data, LaneData* lanes, bool centre)
    : LaneSettingCommand(data, "Change Peak Position "),
      m_oldMode(lanes ? lanes->GetLanes().GetPeakMode() : 0), m_newMode(centre ? 1 : 0),
      m_lanes(lanes)
{
}

bool ChangePeakPositionCommand::DoAction()
{
    if (!m_lanes || m_newMode == m_oldMode) return false;
    // Asked before anything is written, so a cancel leaves the lanes as they were.
    if (!TrailOne(GetData(), m_trail, LANETRAIL_PEAK_POSITION,
                  SV::String("Peak position mode changed from ") + PeakPositionModeName(m_oldMode) +
                      " to " + PeakPositionModeName(m_newMode)))
        return false;
    return Redo();
}

// Expects m_lanes to be set; Undo and Redo check it first. The broadcast is its own message, not
// the one Notify sends.
void ChangePeakPositionCommand::Apply(short mode)
{
    (void)m_lanes->GetLanes().SetPeakMode(mode);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1005, 4);
}

bool ChangePeakPositionCommand::Undo()
{
    if (!m_lanes) return false;
    Apply(m_oldMode);
    return true;
}

bool ChangePeakPositionCommand::Redo()
{
    if (!m_lanes) return false;
    Apply(m_newMode);
    return true;
}

// ------------------------------------------------------------ integration mode

ChangeIntegrationModeCommand::ChangeIntegrationModeCommand(XData& data, short mode)
    : LaneSettingCommand(data, "Change Integration Mode"), m_newMode(mode)
{
}

bool ChangeIntegrationModeCommand::DoAction()
{
    LaneGraphData* graph = LaneGraph(GetData());
    if (!graph) return false;
    // Read here and not in the constructor, so Undo goes back to the mode in force when the
    // command ran.
    m_oldMode = graph->GetWorkMode();
    if (m_newMode == m_oldMode) return false;
    if (!TrailOne(GetData(), m_trail, LANETRAIL_INTEGRATION, IntegrationText(m_oldMode, m_newMode)))
        return false;
    return Redo();
}

void ChangeIntegrationModeCommand::Apply(short mode)
{
    // The graph is looked up again for each run, as the command keeps no pointer to it. The early
    // return comes before Wait(true), which keeps the two Wait calls paired.
    LaneGraphData* graph = LaneGraph(GetData());
    if (!graph) return;
    SV::Application::Wait(true);
    (void)graph->ChangeWorkMode(mode);
    graph->GetCoordinate()->Unscale();
    SV::Application::Wait(false);
    Notify();
}

bool ChangeIntegrationModeCommand::Undo()
{
    Apply(m_oldMode);
    return true;
}

bool ChangeIntegrationModeCommand::Redo()
{
    Apply(m_newMode);
    return true;
}

// ------------------------------------------------------------ options of the TLC panels

SetLaneDeterminationOptionsCommand::SetLaneDeterminationOptionsCommand(XData& data, LaneData* lanes,
                                                                       short integrationMode,
                                                                       int32_t laneFlags,
                                                                       int32_t bandMode)
    : LaneSettingCommand(data, "Set Lane and Peak Determinition Options"), m_lanes(lanes),
      m_newFlags(laneFlags), m_newBandMode(bandMode), m_newMode(integrationMode)
{
}

// Gives null when the data has no lanes, so the caller has to check the result.
SetLaneDeterminationOptionsCommand* CreateSetLaneDeterminationOptionsCommand(XData& data,
                                                                             short integrationMode,
                                                                             int32_t laneFlags,
                                                                             int32_t bandMode)
{
    LaneData* lanes = LaneAccess::GetLaneData(&data);
    return lanes ? new SetLaneDeterminationOptionsCommand(data, lanes, integrationMode, laneFlags,
                                                          bandMode)
                 : nullptr;
}

bool SetLaneDeterminationOptionsCommand::DoAction()
{
    LaneGraphData* graph = LaneGraph(GetData());
    if (!m_lanes || !graph || !m_lanes->GetLaneSearchInfo() || !m_lanes->GetPeakSearchInfo())
        return false;
    m_oldMode = graph->GetWorkMode();
    m_oldFlags = m_lanes->GetLaneSearchInfo()->GetMode();
    m_oldBandMode = m_lanes->GetPeakSearchInfo()->GetManualMode();
    // Zero for the new flags means "leave the lane search mode alone" and does not count as a
    // change: with old flags 6, a new value of 0 changes nothing, while 4 does.
    const bool flagsChange = m_newFlags != 0 && m_newFlags != m_oldFlags;
    if (m_newMode == m_oldMode && !flagsChange && m_newBandMode == m_oldBandMode) return false;
    // The trail is asked even when only the flags or the band mode change; the text is then empty
    // and no change line is added.
    if (!TrailOne(GetData(), m_trail, LANETRAIL_INTEGRATION,
                  m_newMode != m_oldMode ? IntegrationText(m_oldMode, m_newMode) : SV::String()))
        return false;
    return Redo();
}

void SetLaneDeterminationOptionsCommand::Apply(short mode, int32_t flags, int32_t band)
{
    if (LaneGraphData* graph = LaneGraph(GetData())) (void)graph->ChangeWorkMode(mode);
    if (flags != 0)
        if (const std::shared_ptr<LaneSearchInfo>& finder = m_lanes->GetLaneSearchInfo())
            finder->SetMode(flags);
    if (const std::shared_ptr<PeakSearchInfo>& finder = m_lanes->GetPeakSearchInfo())
        finder->SetManualMode(band);
    // One message covers all three settings, sent when the last of them is in place.
    Notify();
}

bool SetLaneDeterminationOptionsCommand::Undo()
{
    if (!m_lanes) return false;
    Apply(m_oldMode, m_oldFlags, m_oldBandMode);
    return true;
}

bool SetLaneDeterminationOptionsCommand::Redo()
{
    if (!m_lanes) return false;
    Apply(m_newMode, m_newFlags, m_newBandMode);
    return true;
}

// ------------------------------------------------------------ lane panel commands

LanePanelCommand::LanePanelCommand(XData& data, const char* undoName)
    : LaneSettingCommand(data, undoName)
{
}

// The old flags are read from the parameter that is moved into m_finder. Members are initialised
// in the order of their declaration in the class, so m_oldFlags has to stay declared ahead of
// m_finder, or the read would find an empty pointer.
ChangeLaneSearchModeCommand::ChangeLaneSearchModeCommand(XData& data,
                                                         std::shared_ptr<LaneSearchInfo> finder,
                                                         int32_t flags)
    : LanePanelCommand(data, "Change Lane Search Mode"), m_oldFlags(finder ? finder->GetMode() : 0),
      m_newFlags(flags), m_finder(std::move(finder))
{
}

// Compares with the finder's present mode, not with the stored old flags. DoAction, Undo and Redo
// all return this result, so each reports false when the finder already has the wanted mode.
bool ChangeLaneSearchModeCommand::Write(int32_t flags)
{
    if (!m_finder || m_finder->GetMode() == flags) return false;
    m_finder->SetMode(flags);
    Notify();
    return true;
}

bool ChangeLaneSearchModeCommand::DoAction()
{
    return Write(m_newFlags);
}

bool ChangeLaneSearchModeCommand::Undo()
{
    return Write(m_oldFlags);
}

bool ChangeLaneSearchModeCommand::Redo()
{
    return Write(m_newFlags);
}

ChangeLaneSearchXMParamCommand::ChangeLaneSearchXMParamCommand(
    XData& data, std::shared_ptr<LaneSearchInfo_XM> finder, bool fillIn, int32_t sensitivity)
    : LanePanelCommand(data, "Change Lane Search Parameter"), m_newFillIn(fillIn),
      m_newSensitivity(sensitivity), m_finder(std::move(finder))
{
}

// Callers must have checked m_finder. Both values are in place before the single message goes out,
// so no receiver sees a half-changed pair.
void ChangeLaneSearchXMParamCommand::Write(bool fillIn, int32_t sensitivity)
{
    m_finder->SetFillInLanes(fillIn);
    m_finder->SetSensitivity(sensitivity);
    Notify();
}

bool ChangeLaneSearchXMParamCommand::DoAction()
{
    if (!m_finder) return false;
    m_oldFillIn = m_finder->GetFillInLanes();
    m_oldSensitivity = m_finder->GetSensitivity();
    // Either value alone is enough to make a change; the command is given up only when both are as
    // before.
    if (m_oldFillIn == m_newFillIn && m_oldSensitivity == m_newSensitivity) return false;
    Write(m_newFillIn, m_newSensitivity);
    return true;
}

bool ChangeLaneSearchXMParamCommand::Undo()
{
    if (m_finder) Write(m_oldFillIn, m_oldSensitivity);
    return true;
}

bool ChangeLaneSearchXMParamCommand::Redo()
{
    if (m_finder) Write(m_newFillIn, m_newSensitivity);
    return true;
}

ChangeLaneSearchQRVParamCommand::ChangeLaneSearchQRVParamCommand(
    XData& data, std::shared_ptr<LaneSearchInfo_QRV> finder, int32_t flags, short count)
    : LanePanelCommand(data, "Change Lane Search Parameter"), m_newFlags(flags), m_newCount(count),
      m_finder(std::move(finder))
{
}

// As with the XM parameters, m_finder must be set, and the message follows both writes.
void ChangeLaneSearchQRVParamCommand::Write(int32_t flags, short count)
{
    m_finder->SetMode(flags);
    m_finder->SetNumberOfLanes(count);
    Notify();
}

bool ChangeLaneSearchQRVParamCommand::DoAction()
{
    if (!m_finder) return false;
    // The old pair is taken just before the write, so Undo restores what the finder held when the
    // command ran.
    m_oldFlags = m_finder->GetMode();
    m_oldCount = m_finder->GetNumberOfLanes();
    if (m_oldFlags == m_newFlags && m_oldCount == m_newCount) return false;
    Write(m_newFlags, m_newCount);
    return true;
}

bool ChangeLaneSearchQRVParamCommand::Undo()
{
    if (m_finder) Write(m_oldFlags, m_oldCount);
    return true;
}

bool ChangeLaneSearchQRVParamCommand::Redo()
{
    if (m_finder) Write(m_newFlags, m_newCount);
    return true;
}

// ------------------------------------------------------------ renumbering

void SortLanesByNumber(LaneList& list)
{
    // Sorting works on a copy of the pointers, since the list is overwritten slot by slot below
    // and would otherwise lose lanes not yet placed.
    std::vector<LaneList::LanePtr> lanes(list.begin(), list.end());
    // Lanes with equal numbers keep their present order. Each entry must be non-null, as the
    // comparison reads the number through it.
    std::stable_sort(lanes.begin(), lanes.end(),
                     [](const LaneList::LanePtr& a, const LaneList::LanePtr& b) {
                         return a->GetNumber() < b->GetNumber();
                     });
    for (size_t i = 0; i < lanes.size(); ++i)
        list.SetLaneAt(LaneIndex(i), lanes[i]);
}

RenumberLanesCommand::RenumberLanesCommand(XData& data, LaneList* list,
                                           std::vector<LaneNumberChange> changes)
    : LaneSettingCommand(data, "Renumber Lanes"), m_list(list), m_changes(std::move(changes))
{
}

// Does not go on to Redo: the editor has already set the numbers and sorted the list click by
// click, so only the trail is left to do.
bool RenumberLanesCommand::DoAction()
{
    m_trail = AuditTrailInfo(LANETRAIL_RENUMBER);
    if (!LaneTrailIsOn(GetData())) return true;
    // A lane that kept its number gets no line. A change from 1 to 3 reads "Number of lane 1
    // changed to 3".
    for (const LaneNumberChange& change : m_changes)
        if (change.oldNumber != change.newNumber)
            m_trail.AddChange(LANECHANGE_CHANGED,
                              SV::String("Number of lane ") + SV::String(int(change.oldNumber)) +
                                  " changed to " + SV::String(int(change.newNumber)),
                              true);
    return !GetData().TrailChanges(m_trail, SV::Application::GetAppWindow());
}

bool RenumberLanesCommand::Undo()
{
    if (!m_list) return false;
    // Lanes are found by id, because numbers repeat for a moment while they are being rewritten:
    // undoing a swap of 1 and 3 first gives both lanes the same number. A lane no longer in the
    // list is skipped.
    for (const LaneNumberChange& change : m_changes)
        if (const LaneList::LanePtr lane = m_list->GetLaneById(change.laneId))
            lane->SetNumber(change.oldNumber);
    // Sorted only after the last number is written, and before the message, so that receivers find
    // the list in its final order.
    SortLanesByNumber(*m_list);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1002, 4);
    return true;
}

bool RenumberLanesCommand::Redo()
{
    if (!m_list) return false;
    bool changed = false;
    for (const LaneNumberChange& change : m_changes) {
        const LaneList::LanePtr lane = m_list->GetLaneById(change.laneId);
        // Lanes that already have their number are left out, so when no lane needs a change there
        // is no sorting and no message, and Redo returns false.
        if (!lane || lane->GetNumber() == change.newNumber) continue;
        lane->SetNumber(change.newNumber);
        changed = true;
    }
    if (changed) {
        SortLanesByNumber(*m_list);
        LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1002, 4);
    }
    return changed;
}
