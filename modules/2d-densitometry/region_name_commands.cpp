/*
 * Changes the names and descriptions of regions and keeps them in step with the master name table.
 * A name command looks up the identifier, collects the records that would really change, builds
 * the audit text, and writes to the records only after the trail has let it pass. The shared steps
 * work on the members m_name, m_nameId and m_trail, so these must be filled before Apply runs. The
 * prompts leave the work to a dialog or pass it to another command.
 */
#include "modules/2d-densitometry/region_name_commands.h"

#include "base/time_util.h"
#include "data2d/list/region_list.h"
#include "data2d/names/name_table.h"
#include "data2d/names/work_name_table.h"
#include "data2d/region/region_overlay.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "modules/2d-densitometry/name_table_dialogs.h"
#include "modules/2d-densitometry/region_config.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_table_host.h"

namespace {

// A difference in any one field makes it another table, so a changed stamp alone is enough for a
// new audit entry.
bool SameDescriptor(const UniqueDescriptor& a, const UniqueDescriptor& b)
{
    return a.name == b.name && a.id == b.id && a.stamp == b.stamp;
}

} // namespace

// --- shared steps --------------------------------------------------------------

void RegionNameCommand::ResolveId()
{
    // Cleared first, so the identifier stays empty outside master mode and for a name the master
    // table does not hold.
    m_nameId = SV::String();
    if (!MasterMode()) return;
    const NameTable::Entry& e = RegionMasterNameTable::Instance().GetEntryWithName(m_name);
    // The lookup returns a reference even for an unknown name, so only comparing the names tells a
    // hit from a miss.
    if (e.GetName() == m_name) m_nameId = e.GetId();
}

void RegionNameCommand::AddMasterPiece()
{
    if (!MasterMode() || !m_doc) return;
    const MasterNameTable& master = RegionMasterNameTable::Instance();
    // Compares the table noted in the document with the current one. It must run before
    // NoteMasterTable, which makes the two equal and would suppress the entry.
    if (SameDescriptor(m_doc->GetMasterNameTableDescriptor(), master.GetUniqueDescriptor())) return;
    m_trail.Add(REGTRAIL_MASTER_NAME,
                "Master Nametable '" + master.GetDescriptorAsString() + "' is applied");
}

void RegionNameCommand::NoteMasterTable()
{
    if (MasterMode() && m_doc)
        m_doc->SetMasterNameTableDescriptor(
            RegionMasterNameTable::Instance().GetUniqueDescriptor());
}

SV::String RegionNameCommand::NameText() const
{
    return NameUtil::FormatNameStamp(m_name, m_nameId);
}

void RegionNameCommand::Apply(RegionData& record)
{
    // Writes the current m_name and m_nameId, then stamps the record from the trail, so Begin must
    // have run before. Only drawn records that are region shapes have a label to update.
    record.SetName(m_name, m_nameId);
    m_trail.Stamp(record);
    if (!record.HasSomeFlags(REGSEL_NOT_DRAWN))
        if (auto* shape = dynamic_cast<RegionOverlay*>(&record)) m_list->UpdateLabel(*shape);
}

uint32_t RegionNameCommand::NameMask() const
{
    // The two masks differ only in bit 0x200, which is added when column 3 is shown.
    return m_doc->ShowsColumn(3) ? 0x10204 : 0x10004;
}

// --- names ---------------------------------------------------------------------

bool SetRegionNameCommand::DoAction()
{
    if (!m_target || !m_list) return false;
    ResolveId();
    // The identifier counts as well: the same name with a new master identifier is still a change.
    // With both equal, nothing is written or audited.
    if (m_name == m_target->GetName() && m_nameId == m_target->GetNameId()) return false;
    m_trail.Begin(REGTRAIL_NAMES);
    AddMasterPiece();
    m_trail.Add(REGTRAIL_NAMES,
                "Region name of " + Quoted(*m_target) + " changed to '" + NameText() + "'");
    // A true result of Finish ends the command before the document or the record is touched. With
    // the trail off, Finish is not called at all.
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), m_window)) return false;
    NoteMasterTable();
    Apply(*m_target);
    m_doc->Update(NameMask());
    return true;
}

bool SetNameToSelectedRegionsCommand::DoAction()
{
    if (!m_list) return false;
    ResolveId();
    std::vector<RegionData*> records;
    m_list->GetRegionDataList(records, false, REGSEL_NOT_DRAWN);
    std::vector<RegionData*> changing;
    // Regions that already carry the name and identifier drop out here, so the audit text names
    // just those that change.
    for (RegionData* r : records)
        if (!(r->GetName() == m_name) || !(r->GetNameId() == m_nameId)) changing.push_back(r);
    if (changing.empty()) return false;
    m_trail.Begin(REGTRAIL_NAMES);
    AddMasterPiece();
    SV::String text("Region name of");
    for (const RegionData* r : changing)
        text += " " + Quoted(*r) + ",";
    // Each region adds a comma after itself, so "R1, R2," becomes "R1, R2" before the new name
    // follows.
    text.EraseTrailingChars(',');
    text += " changed to '" + NameText() + "'";
    m_trail.Add(REGTRAIL_NAMES, text);
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), m_window)) return false;
    NoteMasterTable();
    for (RegionData* r : changing)
        Apply(*r);
    m_doc->Update(NameMask());
    return true;
}

bool ConvertGlpSettingsCommand::DoAction()
{
    if (!m_doc) return false;
    const bool master = MasterMode();
    NoteMasterTable();
    // Done in both modes, before the return below, so the work name table also learns that master
    // mode is off.
    AttachToMasterNameTable(m_doc->GetWorkNameTable(), master);
    if (!master) return false;
    const MasterNameTable& table = RegionMasterNameTable::Instance();
    std::vector<RegionData*> records;
    m_list->GetRegionDataList(records, true, REGFLAG_AVERAGE);
    std::vector<RegionData*> staying;
    for (RegionData* r : records) {
        const NameTable::Entry& e = table.GetEntryWithName(r->GetName());
        // Keeps records whose name the master table holds under another identifier: a name with
        // identifier A1 is taken if the master says B2, and left alone if the master lacks the
        // name. The test for an empty name stops an unnamed region from matching an empty entry.
        if (e.GetName() == r->GetName() && !r->GetName().IsEmpty() &&
            !(e.GetId() == r->GetNameId()))
            staying.push_back(r);
    }
    // Begun even with the trail off, because Apply stamps each record from it below.
    m_trail.Begin(REGTRAIL_NAMES);
    if (RegionTrail::IsOn(GetData())) {
        if (staying.empty()) return false;
        SV::String text;
        for (const RegionData* r : staying) {
            const NameTable::Entry& e = table.GetEntryWithName(r->GetName());
            text += "Region name of " + Quoted(*r) + " changed to '" +
                    NameUtil::FormatNameStamp(e.GetName(), e.GetId()) + "'";
        }
        m_trail.Add(REGTRAIL_NAMES, text);
        m_trail.Info().SetWarning("Master Name Table '" + table.GetDescriptorAsString() +
                                  "' is now applied to evaluation\n" + GetData().GetFullName() +
                                  "\n\nConvert Region Name IDs to identifier in the Master Name "
                                  "Table?");
        // Declining keeps the old identifiers, but the master table noted above remains applied to
        // the document.
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    for (RegionData* r : staying) {
        const NameTable::Entry& e = table.GetEntryWithName(r->GetName());
        // Apply reads the members, so they are refilled for each record; the command's own name is
        // overwritten on the way.
        m_name = e.GetName();
        m_nameId = e.GetId();
        Apply(*r);
    }
    return true;
}

// --- prompts -------------------------------------------------------------------

bool PromptRegionNameCommand::DoAction()
{
    if (!m_list || !m_names) return false;
    std::vector<RegionData*> records;
    m_list->GetRegionDataList(records, false, REGSEL_NOT_DRAWN);
    if (records.empty()) return false;
    {
        // The resources are declared before the dialog and so are released after it. The block
        // ends both before the table is updated.
        RegionDialogResources resources;
        DlgRegionListNames dialog(RegionAppWindow(), m_doc, &GetData(), m_names,
                                  RegionTrail::IsOn(GetData(), 0x2007));
        MoveDialogUp(dialog);
        if (records.size() > 1)
            dialog.Start(records);
        else
            dialog.Start(records.front());
        (void)dialog.Execute();
    }
    // The dialog's result is not looked at, so the table is updated after a cancel too.
    m_doc->Update(0x204);
    return true;
}

bool SetRegionNameFromMenuCommand::DoAction()
{
    if (!m_list) return false;
    RegionData* only = nullptr;
    int selected = 0;
    // Goes through all regions to count the selected ones; with none or several selected, no name
    // is changed.
    for (RegionOverlay* r : Regions())
        if (r->IsSelected()) {
            only = r;
            ++selected;
        }
    if (selected != 1) return false;
    return SetRegionNameCommand(GetData(), m_doc, m_name, only, nullptr).Do();
}

bool PromptRegionDescriptionCommand::DoAction()
{
    if (!m_list) return false;
    std::vector<RegionData*> records;
    m_list->GetRegionDataList(records, false, REGSEL_NOT_DRAWN);
    if (records.empty()) return false;
    {
        RegionDialogResources resources;
        DlgRegionDescription dialog(RegionAppWindow());
        dialog.SetRegions(records);
        const short result = dialog.Execute();
        // Stored before the result is tested, so m_info holds the dialog's text even after a
        // cancel; the records are untouched then.
        m_info = dialog.GetDescription();
        if (result != 1) return false;
    }
    std::vector<RegionData*> changing;
    for (RegionData* r : records)
        if (!(r->GetRegionInfo() == m_info)) changing.push_back(r);
    if (changing.empty()) return false;
    m_trail.Begin(REGTRAIL_NAMES);
    for (const RegionData* r : changing) {
        // A region that had a description gets a text with old and new value; one without gets the
        // shorter "applied to" form.
        if (!r->GetRegionInfo().IsEmpty())
            m_trail.Add(REGTRAIL_NAMES, "Description '" + r->GetRegionInfo() + "' of region " +
                                            Quoted(*r) + " changed to '" + m_info + "'");
        else
            m_trail.Add(REGTRAIL_NAMES,
                        "Description '" + m_info + "' applied to region " + Quoted(*r));
    }
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;
    // Apply is not used here, since it would write m_name into the records; stamp and label are
    // handled directly.
    for (RegionData* r : changing) {
        r->SetRegionInfo(m_info);
        m_trail.Stamp(*r);
        if (auto* shape = dynamic_cast<RegionOverlay*>(r)) m_list->UpdateLabel(*shape);
    }
    m_doc->Update(0x204);
    return true;
}

bool EditNameTableCommand::DoAction()
{
    if (!m_doc) return false;
    // The dialog receives the master table's descriptor only when trail option 0x2007 is on,
    // otherwise an empty text.
    const SV::String master = RegionTrail::IsOn(GetData(), 0x2007)
                                  ? RegionMasterNameTable::Instance().GetDescriptorAsString()
                                  : SV::String();
    RegionDialogResources resources;
    DlgSelectNameTable dialog(m_parent, master);
    GetData().InitDialog(dialog, 2);
    dialog.SetTable(m_doc->GetWorkNameTable());
    // The dialog's table is written back to the document only for result 1.
    if (dialog.Execute() != 1) return false;
    dialog.GetTable(m_doc->GetWorkNameTable());
    return true;
}
