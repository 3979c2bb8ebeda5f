/*
 * Carries out the commands of the region table on its selected rows or regions. The commands that
 * alter regions or references share one order: find the targets, describe the change in the trail,
 * finish the trail if it is switched on, and only then touch the data, stamp it and update the
 * table. The descriptions are built from the old state, so they have to come first. Commands that
 * only show or hide rows, or rename the columns, keep no trail.
 */
#include "modules/2d-densitometry/region_type_commands.h"

#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/data/x_data.h"
#include "graphtable/core/x_report.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "modules/2d-densitometry/report_header_dialogs.h"

#include <memory>

namespace {

// The record of the one selected row of the table, or null.
RegionData* SelectedRecord(XReport* report)
{
    // With several rows selected there is no single target, so the commands built on this helper
    // refuse instead of picking one of them.
    if (!report || report->GetRowSelCount() != 1) return nullptr;
    const int32_t index = report->GetFirstSelectedRowIndex();
    return index == -1 ? nullptr : RegionList::GetRecordAtRow(report->RowDataAtIndex(index));
}

SV::String InQuotes(const RegionData& r)
{
    return SV::String("'") + r.GetDescription() + "'";
}

SV::String GroupNumber(const RegionData& r)
{
    return SV::String(long(r.GetGroupNumber()));
}

} // namespace

// --- types -------------------------------------------------------------------------

ChangeRegionTypeCommand::ChangeRegionTypeCommand(XData& data, RegionTableHost* table, int16_t type)
    : RegionReportCommand(data, table), m_list(table ? &table->GetRegionList() : nullptr),
      m_type(type)
{
}

bool ChangeRegionTypeCommand::DoAction()
{
    // The list is null when the command was built without a table.
    if (!m_list) return false;
    // The targets are gathered once, so the trail loop and the change loop below work on the same
    // regions in the same order.
    std::vector<RegionOverlay*> regions;
    for (size_t i = 0; i < m_list->size(); ++i)
        if (RegionOverlay* r = m_list->GetRegionAt(i);
            r && r->IsSelected() && m_list->ShowRegion(r))
            regions.push_back(r);
    m_trail.Begin(REGTRAIL_TYPE);
    // Each entry compares the wanted type with the region's present role, so this loop must run
    // before any flag changes. One region can add several entries: type 4 on a background region
    // that is not yet a total records both the removal from the background and the new total
    // reference.
    for (const RegionOverlay* r : regions) {
        if (m_type != 64 && r->IsStd())
            m_trail.Add(REGTRAIL_STD_DELETED,
                        "Region Calibration: standard value removed from region " + InQuotes(*r));
        if (m_type != 1 && r->IsBkg())
            m_trail.Add(REGTRAIL_BKG, "Remove region " + InQuotes(*r) + " from background regions");
        else if (m_type == 1 && !r->IsBkg())
            m_trail.Add(REGTRAIL_BKG, "Set region " + InQuotes(*r) + " as background region");
        if (m_type != 4 && r->IsTotal())
            m_trail.Add(REGTRAIL_TOTAL, "Total reference in group " + GroupNumber(*r) + " " +
                                            InQuotes(*r) + " removed");
        else if (m_type == 4 && !r->IsTotal())
            m_trail.Add(REGTRAIL_TOTAL, "Total reference in group " + GroupNumber(*r) +
                                            " changed to " + InQuotes(*r));
    }
    // Regions that already have the wanted role add nothing. Type 1 on background regions that are
    // neither standard nor total ends here, with no stamp and no update.
    if (!m_trail.Info().HasChanges()) return false;
    // Finish is asked only while the trail is on. A nonzero result ends the command before any
    // region has been changed.
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;

    // Once a first region has changed, every later one is stamped as well,
    // changed or not.
    bool changed = false;
    for (RegionOverlay* r : regions) {
        // The flags are kept for the comparison at the end of this pass, which decides whether the
        // region counts as changed.
        const uint32_t before = r->GetRegionFlags();
        if (m_type != 64) r->SetFlag(REGFLAG_STD, false);
        r->SetFlag(REGFLAG_BKG, m_type == 1);
        if (m_type != 4 && r->GetGroupNumber() != 0) {
            // The group's total is cleared only if it points to this very region. Another region
            // that serves as the group's total keeps its place.
            if (r->HasSomeFlags(REGFLAG_TOTAL_REGION))
                if (RegionGroup* g = m_list->GetGroup(r); g && g->GetTotal() == r)
                    g->SetTotal(nullptr);
            r->SetFlag(REGFLAG_TOTAL_REGION, false);
        }
        // The total role is given through the group, not by setting a flag here, so a region for
        // which the list finds no group is passed over.
        if (m_type == 4)
            if (RegionGroup* g = m_list->GetGroup(r)) g->SetTotal(r);
        changed = changed || r->GetRegionFlags() != before;
        if (changed) m_trail.Stamp(*r);
    }
    if (!changed) return false;
    m_doc->Update(0x10212);
    return true;
}

// --- references ----------------------------------------------------------------------

bool Set100PercentCommand::DoAction()
{
    RegionData* record = SelectedRecord(m_report);
    // A background region cannot become the percent reference.
    if (!record || record->IsBkg()) return false;
    RegionList& list = m_doc->GetRegionList();
    RegionGroup* group = list.GetGroup(record);
    // Choosing the present reference again is refused, so the trail gets no entry for a change
    // that did not happen.
    if (!group || group->GetRefRegion() == record) return false;
    m_trail.Begin(REGTRAIL_PERCENT);
    m_trail.Add(REGTRAIL_PERCENT, "Percent reference in group " + GroupNumber(*record) +
                                      " changed to " + InQuotes(*record));
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;
    group->SetRefRegion(record);
    m_trail.Stamp(*record);
    m_doc->Update(0x10200);
    return true;
}

bool SetTotalCommand::DoAction()
{
    RegionData* record = SelectedRecord(m_report);
    if (!record) return false;
    RegionList& list = m_doc->GetRegionList();
    RegionGroup* group = list.GetGroup(record);
    // A record without a group has nothing to be the total of, and the present total needs no
    // second entry.
    if (!group || group->GetTotal() == record) return false;
    m_trail.Begin(REGTRAIL_TOTAL);
    m_trail.Add(REGTRAIL_TOTAL, "Total reference in group " + GroupNumber(*record) +
                                    " changed to " + InQuotes(*record));
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;
    group->SetTotal(record);
    m_trail.Stamp(*record);
    (void)list.ShowPseudo(record, REGFLAG_TOTAL, true);
    // The update does not depend on whether ShowPseudo changed the rows, because the group's total
    // is new in either case.
    m_doc->Update(0x10210);
    return true;
}

// --- averages and deletion -------------------------------------------------------------

bool AverageRegionsCommand::DoAction()
{
    if (!m_list) return false;
    std::vector<RegionOverlay*> regions;
    for (RegionOverlay* r : Regions())
        if (r->IsSelected() && r->IsRegular()) regions.push_back(r);
    m_trail.Begin(REGTRAIL_AVERAGE);
    // Only a selection of two or more regions is described in the trail. A smaller one goes
    // straight on to BuildAverage, whose result then decides.
    if (regions.size() >= 2) {
        SV::String text("Average region created from regions '");
        for (const RegionOverlay* r : regions)
            text += SV::String(short(r->GetRegionNumber())) + ", ";
        m_trail.Add(REGTRAIL_AVERAGE, text + "'");
        if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;
    }
    auto average = std::make_shared<AverageRegion>();
    // The average takes over a group number only if its regions agree on one: groups 2, 2 and 2
    // give 2, while 2 and 3 leave the average's own number as it was. The later test for an empty
    // selection is needed because sameGroup stays true when the loop never runs.
    bool sameGroup = true;
    for (const RegionOverlay* r : regions) {
        average->AddRegion(r);
        sameGroup = sameGroup && r->GetGroupNumber() == regions.front()->GetGroupNumber();
    }
    if (!average->BuildAverage(*m_list)) return false;
    if (sameGroup && !regions.empty()) average->SetGroupNumber(regions.front()->GetGroupNumber());
    m_trail.Stamp(*average);
    // The group number is read back from the average, so it has to be settled before this call.
    m_list->AddRegion(average.get(), int16_t(average->GetGroupNumber()));
    // AddRegion got a bare pointer. This shared pointer keeps the average alive once the local one
    // goes out of scope.
    m_list->GetAverages().push_back(average);
    m_doc->SetNormalized(false);
    m_doc->Update(0x10200);
    return true;
}

bool DeleteReportSelectionCommand::DoAction()
{
    if (!m_report) return false;
    m_trail.Begin(REGTRAIL_DELETED);
    for (int32_t i = 0; i < m_report->GetRowCount(); ++i) {
        // Rows without a record give null and are skipped.
        const RegionData* r = RegionList::GetRecordAtRow(m_report->RowDataAtIndex(i));
        if (!r || !r->IsSelected()) continue;
        // Other selected rows, such as pseudo rows, add no entry. A selection made up of such rows
        // alone therefore ends at the HasChanges test and deletes nothing.
        if (r->IsRegular() || r->HasSomeFlags(REGFLAG_AVERAGE))
            m_trail.Add(REGTRAIL_DELETED, "Region " + InQuotes(*r) + " is deleted");
    }
    if (!m_trail.Info().HasChanges()) return false;
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;
    // The list deletes by its own view of the selection and returns a count. The table is updated
    // only if that count is above zero, but the command reports success either way.
    if (m_doc->GetRegionList().ReportDeleteSelected() > 0) m_doc->Update(0xF011);
    return true;
}

// --- rows shown --------------------------------------------------------------------------

bool ShowReportPseudoRegionCommand::DoAction()
{
    RegionData* record = SelectedRecord(m_report);
    if (!record) return false;
    // The update depends on a real change of the rows, the return value does not: a valid record
    // is enough for true.
    if (m_doc->GetRegionList().ShowPseudo(record, m_kind, m_show)) m_doc->Update(0x10800);
    return true;
}

bool ShowReportGroupHeaderCommand::DoAction()
{
    RegionData* record = SelectedRecord(m_report);
    if (!record) return false;
    RegionList& list = m_doc->GetRegionList();
    // Both calls are made before their results are combined. Written as one condition with ||, the
    // second header would be skipped whenever the first had changed.
    const bool a = list.ShowPseudo(record, REGFLAG_HEADER2, m_show);
    const bool b = list.ShowPseudo(record, REGFLAG_HEADER1, m_show);
    if (a || b) {
        // The rows are sorted again before the update, so that the table is refreshed in its new
        // order.
        m_report->Resort();
        m_doc->Update(0x10200);
    }
    return true;
}

bool ShowReportStdRegionsCommand::DoAction()
{
    if (!m_doc) return false;
    // Unlike the two commands above, this one returns false when the rows shown stay the same.
    if (!m_doc->GetRegionList().ShowStds(m_show)) return false;
    m_doc->Update(0x10A00);
    return true;
}

bool ReportHeaderNamesCommand::DoAction()
{
    if (!m_doc) return false;
    // This object must exist before the dialog, whose constructor loads its controls from the
    // resources. Being declared first, it also outlives the dialog.
    RegionDialogResources resources;
    DlgReportHeader dialog(RegionAppWindow());
    GetData().InitDialog(dialog, 2);
    dialog.SetNames(m_doc->GetIntensityName(), m_doc->GetDensityName(), m_doc->GetQuantityName(),
                    m_doc->GetConcentrationName());
    // Any result other than 1 leaves the names as they were.
    if (dialog.Execute() != 1) return false;
    dialog.Store(*m_doc);
    m_doc->Update(0x30000);
    return true;
}
