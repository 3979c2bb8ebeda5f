/*
 * Sets, prompts for and clears the standard values that tie regions to the calibration. Each
 * command first checks that calibration 0 exists and gives up without it. The two that change data
 * word their audit text from the old state, let the trail or a question stop them, and only then
 * touch regions or calibration. The prompting command changes nothing itself and leaves that to
 * its dialog.
 */
#include "modules/2d-densitometry/region_std_commands.h"

#include "base/geometry/format_util.h"
#include "calcurves/calibration.h"
#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "platform/sv/msgbox.h"

// Returns false when nothing would change or the trail stops the command; region and calibration
// are then untouched.
bool SetRegionStdCommand::DoAction()
{
    const auto c = m_calibration ? m_calibration->GetCalibration(0) : nullptr;
    if (!c || !m_region || !m_list) return false;
    uint16_t kind = REGTRAIL_STD_APPLIED;
    bool unitChanged = false;
    SV::String text;
    // Only a call from the dialog can change the unit. Without a window the unit passed in is
    // replaced by the calibration's own.
    if (m_window && !m_unit.IEquals(c->GetStdUnit())) {
        text = SV::String("Region Calibration ") + " unit '" + c->GetStdUnit() + "' changed to '" +
               m_unit + "'\n";
        kind = REGTRAIL_STD_CHANGED;
        unitChanged = true;
    } else {
        m_unit = c->GetStdUnit();
    }
    const SV::String value = FormatUtil::MakeDoubleString(m_value) + " " + m_unit;
    // A region that becomes a standard sets the kind back to applied, even when the unit changes
    // too; the text then holds both lines.
    if (!m_region->IsStd()) {
        text += "Region Calibration: standard value '" + value + "' applied to region " +
                Quoted(*m_region);
        kind = REGTRAIL_STD_APPLIED;
    } else if (m_region->GetStd() != m_value) {
        text += "Region Calibration: standard value for region " + Quoted(*m_region) +
                " changed to '" + value + "'";
        kind = REGTRAIL_STD_CHANGED;
    }
    // Empty text means same unit and same value. With only the unit changed, from ng to pg say,
    // the text is one line whose newline is dropped next.
    if (text.IsEmpty()) return false;
    text.EraseTrailingChars('\n');
    m_trail.Begin(kind);
    m_trail.Info().SetChanges(0, text);
    if (RegionTrail::IsOn(GetData()) && GetData().TrailChanges(m_trail.Info(), m_window))
        return false;

    uint32_t mask = 0x10012;
    if (m_window) {
        c->SetUserDefined();
        if (unitChanged) {
            // The standard unit follows the axis, so that the next standard
            // of the same dialog compares with the unit now in force.
            c->SetStdUnit(m_unit);
            m_calibration->SetXUnit(m_unit, 0, 1.0);
            // The former mask plus bit 0x20, for the changed unit.
            mask = 0x10032;
        }
    }
    m_region->SetStd(m_value);
    m_trail.Stamp(*m_region);
    // Asked after SetStd, so that the answer reflects the new standard value.
    if (m_list->ShowRegion(m_region))
        m_list->AddRegion(m_region, int16_t(m_region->GetGroupNumber()));
    else
        m_list->RemoveRegion(m_region);
    m_doc->Update(mask);
    return true;
}

// A clicked region takes precedence over the list's regions. True means that the dialog ran, not
// that a standard was set.
bool PromptRegionStdCommand::DoAction()
{
    if (!m_calibration || !m_list || !m_calibration->GetCalibration(0)) return false;
    std::vector<RegionData*> regions;
    if (m_region) {
        regions.push_back(m_region);
    } else {
        m_list->GetRegionDataList(regions, false, 0);
        if (regions.empty()) return false;
    }
    RegionDialogResources resources;
    DlgSetStd dialog(RegionAppWindow(), m_doc, &GetData(), m_calibration);
    if (regions.size() > 1)
        dialog.Start(regions);
    else
        dialog.Start(regions.front());
    (void)dialog.Execute();
    return true;
}

bool DeleteSelectedStdsCommand::DoAction()
{
    const auto c = m_calibration ? m_calibration->GetCalibration(0) : nullptr;
    if (!c || m_calibration->GetRowSelCount() == 0) return false;
    // The lines are gathered before ClearStds, while the selected standards can still be read.
    m_trail.Begin(REGTRAIL_STD_DELETED);
    // Imported standards are read by table row, each mapped to its calibration point; otherwise
    // the selected standard regions supply the values.
    if (c->HasAllFlags(CALI_FLAG_IMPORTED)) {
        for (int32_t i = 0; i < m_calibration->GetRowCount(); ++i) {
            if (!m_calibration->IsRowSelected(i)) continue;
            const int point =
                CalibrationReportInterface::RowPoint(m_calibration->RowDataAtIndex(i));
            m_trail.Add(0, m_documentName + ": imported standard '" + c->GetStdValueText(point) +
                               "' deleted");
        }
    } else {
        for (RegionData* r : m_calibration->GetStdRegions())
            if (r->IsSelected())
                m_trail.Add(0, m_documentName + ": standard value '" +
                                   FormatUtil::MakeDoubleString(r->GetStd()) + c->GetStdUnit() +
                                   "' removed from region " + Quoted(*r));
    }
    const SV::String question("Ok to clear all selected standards?");
    m_trail.Info().SetWarning(question);
    // With the trail on, Finish decides and the plain question box is not shown.
    if (RegionTrail::IsOn(GetData())) {
        if (m_trail.Finish(GetData(), nullptr)) return false;
    } else if (SV::QueryBox(RegionAppWindow(), 544, question).Execute() != SV::RET_OK) {
        return false;
    }
    (void)m_calibration->ClearStds();
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(41, 1, 0, &GetData());
    return true;
}
