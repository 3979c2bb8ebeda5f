/*
 * Records, applies and announces user changes to regions. A command starts a trail, collects one
 * text per affected region and lets the trail decide whether to go on; only then does it alter and
 * stamp the regions and update the table. The same trail object supplies the user and time for the
 * texts, the stamps and the overlay events, so it must be started before any of them.
 */
#include "modules/2d-densitometry/region_commands.h"

#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "overlay/commands/overlay_commands.h"

SV::Window* RegionAppWindow()
{
    XApp* app = XApp::Get();
    return app ? app->GetAppWin() : nullptr;
}

// --- trail -------------------------------------------------------------------

bool RegionTrail::IsOn(const XData& data, uint16_t bits)
{
    // Every requested bit must be present: with the default 0x7, a state of 0x5 counts as off. So
    // does data without an active study.
    const StudyInfo* study = data.GetStudyInfo().GetActiveStudy();
    return study && study->HasAllFlags(bits);
}

bool RegionTrail::Finish(XData& data, SV::Window* window)
{
    if (!m_info.HasChanges()) return true;
    return data.TrailChanges(m_info, window);
}

// Uses the time held by the trail, not the current time, so all regions changed by one command
// carry the same stamp.
void RegionTrail::Stamp(RegionData& record) const
{
    record.SetTimeStamp(m_info.GetUserName(), m_info.GetUserId(), m_info.GetTimeStamp());
}

// --- bases -------------------------------------------------------------------

RegionListCommand::RegionListCommand(XData& data, RegionTableHost* table)
    : XCommand(data), m_doc(table), m_list(table ? &table->GetRegionList() : nullptr)
{
}

// Null entries are dropped, so an index into the result need not match an index in the list. The
// pointers are borrowed from the list and must not be deleted.
std::vector<RegionOverlay*> RegionListCommand::Regions() const
{
    std::vector<RegionOverlay*> out;
    if (!m_list) return out;
    out.reserve(m_list->size());
    for (size_t i = 0; i < m_list->size(); ++i)
        if (RegionOverlay* r = m_list->GetRegionAt(i)) out.push_back(r);
    return out;
}

SV::String RegionListCommand::Quoted(const RegionData& record)
{
    return SV::String("'") + record.GetDescription() + "'";
}

RegionReportCommand::RegionReportCommand(XData& data, RegionTableHost* table)
    : XCommand(data), m_doc(table), m_report(table ? &table->GetRegionList().GetReport() : nullptr)
{
}

RegionOverlayCommand::RegionOverlayCommand(XData& data, RegionTableHost* table)
    : XCommand(data), m_doc(table), m_link(table ? table->GetOverlayHandler() : EventLink()),
      m_image(table ? table->GetImageData() : nullptr)
{
}

int32_t RegionOverlayCommand::NotifyRegionChanged(const std::shared_ptr<XOverlayData>& region)
{
    if (!m_link.IsSet()) return 0;
    // The event carries only the address of this local record, so a handler must copy what it
    // wants to keep before it returns.
    OverlayChangeRecord record;
    record.userName = m_trail.Info().GetUserName();
    record.userId = m_trail.Info().GetUserId();
    record.date = m_trail.Info().GetTimeStamp().DatePart();
    record.time = m_trail.Info().GetTimeStamp().TimePart();
    record.zone = m_trail.Info().GetTimeStamp().GetZone();
    OverlayEvent event(region, OVREVT_CHANGED, reinterpret_cast<intptr_t>(&record));
    return m_link.Call(&event);
}

void RegionOverlayCommand::NotifyChangesDone()
{
    if (!m_link.IsSet()) return;
    OverlayEvent event(OVREVT_EDITOR_END, 0);
    (void)m_link.Call(&event);
}

int32_t RegionOverlayCommand::HighestLevel() const
{
    return m_image ? m_image->GetMaxLevel() : -1;
}

// --- background regions ------------------------------------------------------

bool SetBackgroundRegionsCommand::Qualifies(const RegionOverlay& region) const
{
    // Setting and removing use different tests: setting refuses a region with even one of the
    // REGSEL_PLAIN flags, while removing asks just for the background flag. Unselected regions
    // never qualify.
    if (!region.IsSelected()) return false;
    return m_set ? !region.HasSomeFlags(REGSEL_PLAIN) : region.HasSomeFlags(REGFLAG_BKG);
}

// True means stop. With the trail off the result is false and the change goes ahead unrecorded; an
// empty list or no qualifying region gives true.
bool SetBackgroundRegionsCommand::AddTrailChanges()
{
    // Starts the trail even when recording turns out to be off, because Stamp still needs its user
    // and time.
    m_trail.Begin(REGTRAIL_BKG);
    if (!RegionTrail::IsOn(GetData())) return false;
    if (!m_list || m_list->GetRegionCount() == 0) return true;
    for (RegionOverlay* r : Regions()) {
        if (!Qualifies(*r)) continue;
        if (m_set)
            m_trail.Add(REGTRAIL_BKG, "Set region " + Quoted(*r) + " as background region");
        else
            m_trail.Add(REGTRAIL_BKG, "Remove region " + Quoted(*r) + " from background regions");
    }
    return m_trail.Finish(GetData(), nullptr);
}

// Applies the same test as the trail pass, so the regions changed are those recorded. The table is
// updated once after the loop, and not at all if nothing changed.
bool SetBackgroundRegionsCommand::DoAction()
{
    if (AddTrailChanges()) return false;
    if (!m_list || m_list->GetRegionCount() == 0) return false;
    bool changed = false;
    for (RegionOverlay* r : Regions()) {
        if (!Qualifies(*r)) continue;
        r->SetFlag(REGFLAG_BKG, m_set);
        m_trail.Stamp(*r);
        changed = true;
    }
    if (!changed) return false;
    m_doc->Update(0x10052);
    return true;
}
