/*
 * Switches the background method of all lanes as an undoable command. DoAction finds the lanes,
 * stops if the method is unchanged, has the change recorded or confirmed, saves the baselines and
 * bands of every profile and then lets Redo set the mode. Redo and Undo tell the profiles about
 * the change through numbered messages. Undo also puts the saved bases back, so they have to be
 * saved before the first Redo.
 */
#include "modules/lane-control/bkg_method_command.h"

#include "data1d/lane/lane.h"
#include "data1d/profile/img_profile.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/lane_control_base.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"

ChangeBkgMethodCommand::ChangeBkgMethodCommand(XData& data, int32_t method)
    : XCommand(data), m_newMethod(method)
{
    EnableUndo(SV::String("Change Background Method"), true, true);
}

ChangeBkgMethodCommand::~ChangeBkgMethodCommand() = default;

// The texts go into the audit trail. A method outside 1 to 3 gives an empty name.
SV::String ChangeBkgMethodCommand::MethodName(int32_t method)
{
    switch (method) {
    case 1:
        return SV::String("'background from Baseline'");
    case 2:
        return SV::String("'backgroung from Region'");
    case 3:
        return SV::String("user defined background");
    default:
        return SV::String();
    }
}

bool ChangeBkgMethodCommand::DoAction()
{
    m_lanes = LaneAccess::GetLaneDocData(&GetData());
    if (!m_lanes) return false;
    m_oldMethod = m_lanes->GetBkgMode();
    if (m_newMethod == m_oldMethod) return false;
    // A result of true means that the change was refused, so the command ends before anything is
    // altered.
    if (TrailBkgMethodChange()) return false;
    SaveLaneBases();
    return Redo();
}

bool ChangeBkgMethodCommand::TrailBkgMethodChange()
{
    m_trail = AuditTrailInfo(LANETRAIL_BKG_METHOD);
    if (LaneTrailIsOn(GetData())) {
        m_trail.AddChange(LANECHANGE_CHANGED,
                          SV::String("Background Method  changed from '") +
                              MethodName(m_oldMethod) + "' to '" + MethodName(m_newMethod) + "'",
                          true);
        const D1Units& units = m_lanes->GetUnits();
        for (const LaneList::LanePtr& lane : m_lanes->GetLanes()) {
            if (!lane) continue;
            for (const auto& profile : *lane) {
                if (!profile || !profile->HasBaseNodes()) continue;
                m_trail.AddChange(LANECHANGE_CHANGED,
                                  SV::String("Base of Lane ") + SV::String(int(lane->GetNumber())) +
                                      " deleted",
                                  true);
                // A profile without background peaks has just its base entry. The flagged bands
                // and the empty closing entry are recorded for the others.
                if (!profile->GetPeakList().HasBkg()) continue;
                for (const Peak& band : profile->GetPeakList())
                    if (band.HasSomeFlags(0x8000))
                        m_trail.AddChange(LANECHANGE_CHANGED,
                                          SV::String("Bkg peak ") +
                                              profile->GetPeakDescription(band, units) + " deleted",
                                          true);
                m_trail.AddChange(LANECHANGE_CHANGED, SV::String(), true);
            }
        }
        return GetData().TrailChanges(m_trail, SV::Application::GetAppWindow());
    }
    // Without the trail the user is asked just when the old method has something to lose: method 1
    // with baselines or method 2 with regions. From method 3 the change goes ahead unasked.
    const bool loses = (m_oldMethod == 1 && m_lanes->HasBaseLines()) ||
                       (m_oldMethod == 2 && m_lanes->HasBkgRegions());
    if (!loses) return false;
    const SV::String warning("Changing the background method will remove any baseline and "
                             "background regions.");
    m_trail.SetWarning(warning);
    SV::WarningBox box(SV::Application::GetAppWindow(), 32, warning);
    return box.Execute() == 0;
}

void ChangeBkgMethodCommand::SaveLaneBases()
{
    m_saved.clear();
    for (const LaneList::LanePtr& lane : m_lanes->GetLanes()) {
        if (!lane) continue;
        // Lane id and channel index together identify a profile when the bases are put back.
        for (int i = 0; i < lane->GetChannelCount(); ++i)
            if (const auto& profile = lane->GetImgProfile(i))
                m_saved.push_back(
                    {profile->GetBaseLine(), profile->GetPeakList(), lane->GetId(), i});
    }
}

void ChangeBkgMethodCommand::RestoreLaneBases()
{
    for (const LaneList::LanePtr& lane : m_lanes->GetLanes()) {
        if (!lane) continue;
        for (int i = 0; i < lane->GetChannelCount(); ++i) {
            const auto& profile = lane->GetImgProfile(i);
            if (!profile) continue;
            // A profile with no saved entry gets an empty baseline and an empty band list. The
            // base is rebuilt from the restored baseline before the bands are set.
            const SavedLaneBase* saved = nullptr;
            for (const SavedLaneBase& s : m_saved)
                if (s.laneId == lane->GetId() && s.profile == i) saved = &s;
            (void)profile->SetBaseLine(saved ? saved->baseline : BaseLine());
            profile->BuildBase();
            profile->SetPeakList(saved ? saved->bands : PeakList());
        }
    }
}

bool ChangeBkgMethodCommand::Redo()
{
    if (!m_lanes) return false;
    m_lanes->SetBkgMode(BKGMODE(m_newMethod));
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1019, 0);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1016, 0);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1005, 0);
    return true;
}

bool ChangeBkgMethodCommand::Undo()
{
    if (!m_lanes) return false;
    m_lanes->SetBkgMode(m_oldMethod);
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1019, 0);
    // The bases return after the old mode is set and message 1019 sent, and before 1016, so
    // receivers of 1016 already find them restored.
    RestoreLaneBases();
    LaneAccess::MsgToAll(GetData(), LaneIds::PROFILE, 1016, 0);
    return true;
}
