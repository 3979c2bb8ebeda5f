/*
 * Moves regions and averages between groups and changes the numbers and names of the groups. The
 * commands that edit membership first collect what is to move, then put it in the trail, and
 * change records only after the trail has let them pass: a true result from Finish ends the
 * action. A moved record gives up its role in the old group, gets the new number and is stamped;
 * UpdateGroups and the document update follow once for the whole batch. The name dialog is the
 * exception, as it leaves the changes and their trail to the commands it starts.
 */
#include "modules/2d-densitometry/region_group_commands.h"

#include "data2d/list/region_list.h"
#include "data2d/region/region_overlay.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_table_host.h"

#include <map>
#include <unordered_set>

namespace {

SV::String Number(long n)
{
    return SV::String(n);
}

// The group of a record drops its percent reference when the record is it.
void DropReference(RegionList& list, RegionData& record)
{
    // Callers run this before SetGroupNumber, so that the group is looked up while the record
    // still carries its old number.
    if (!record.HasSomeFlags(REGFLAG_PERCENT_REF)) return;
    if (RegionGroup* g = list.GetGroup(&record)) g->SetRefRegion(nullptr);
}

// The pointers are borrowed from the list, which keeps owning the averages, so they are for use
// within one action only.
std::vector<AverageRegion*> SelectedAverages(RegionList& list)
{
    std::vector<AverageRegion*> out;
    for (const auto& a : list.GetAverages())
        if (a->IsSelected()) out.push_back(a.get());
    return out;
}

} // namespace

// --- grouping ------------------------------------------------------------------

bool GroupRegionsCommand::DoAction()
{
    if (!m_list) return false;
    // While the standards are grouped they stay out of the selection here, so this command can't
    // pull them out of their own group.
    const bool stdsGrouped = m_list->StdsAreGrouped();
    std::vector<RegionData*> members;
    for (RegionOverlay* r : Regions())
        if (r->IsSelected() && !(stdsGrouped && r->IsStd())) members.push_back(r);
    for (AverageRegion* a : SelectedAverages(*m_list))
        members.push_back(a);
    // Members in groups 0, 3 and 0 give target 3. Members in 3 and 5 have no common target, and
    // the action ends before anything has changed. Group 0 counts as being in no group.
    m_group = 0;
    for (const RegionData* r : members) {
        const int16_t g = int16_t(r->GetGroupNumber());
        if (g == 0) continue;
        if (m_group == 0)
            m_group = g;
        else if (g != m_group)
            return false;
    }
    // This only picks a number. The group itself is made further down, after the trail has passed,
    // so a refusal leaves no empty group behind.
    if (m_group == 0) m_group = m_list->GetGroups().NextGroupNumber();

    // The entries are added even with the trail switched off, because HasChanges below uses them
    // to tell whether any member has to move. When all members are in group 3 already there is no
    // entry, and the action returns false.
    m_trail.Begin(REGTRAIL_GROUPS);
    for (const RegionData* r : members)
        if (r->GetGroupNumber() != uint16_t(m_group))
            m_trail.Add(REGTRAIL_GROUPS,
                        "Region " + Quoted(*r) + " moved to group " + Number(m_group));
    if (!m_trail.Info().HasChanges()) return false;
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;

    RegionGroups& groups = m_list->GetGroups();
    if (!groups.GetGroup(m_group) && !groups.AddGroup(*m_list, m_group)) return false;
    bool changed = false;
    for (RegionData* r : members) {
        // Members already in the target keep their reference role and get no stamp.
        if (r->GetGroupNumber() == uint16_t(m_group)) continue;
        DropReference(*m_list, *r);
        r->SetGroupNumber(uint16_t(m_group));
        m_trail.Stamp(*r);
        changed = true;
    }
    m_list->UpdateGroups(true);
    if (!changed) return false;
    m_doc->Update(0x10010);
    return true;
}

bool UngroupRegionsCommand::DoAction()
{
    if (!m_list) return false;
    const bool stdsGrouped = m_list->StdsAreGrouped();
    // The trail leaves standards out while they are grouped; the action
    // moves every selected region of a group, standards too.
    m_trail.Begin(REGTRAIL_GROUPS);
    std::vector<RegionOverlay*> regions;
    // The number is compared as a signed 16-bit value, so group 0 and stored values above 32767
    // are passed over; 65535, for example, reads as -1.
    for (RegionOverlay* r : Regions())
        if (r->IsSelected() && int16_t(r->GetGroupNumber()) > 0) {
            regions.push_back(r);
            if (!(stdsGrouped && r->IsStd()))
                m_trail.Add(REGTRAIL_GROUPS, "Region " + Quoted(*r) + " moved to group 0");
        }
    std::vector<AverageRegion*> averages;
    for (AverageRegion* a : SelectedAverages(*m_list))
        if (int16_t(a->GetGroupNumber()) > 0) {
            averages.push_back(a);
            m_trail.Add(REGTRAIL_GROUPS, "Region " + Quoted(*a) + " moved to group 0");
        }
    // The entries decide whether the action runs. A selection holding nothing but grouped
    // standards has none, so nothing moves, while the same standards do move along with at least
    // one other grouped region.
    if (!m_trail.Info().HasChanges()) return false;
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;

    for (RegionOverlay* r : regions) {
        DropReference(*m_list, *r);
        // A total region is unhooked on both sides, the pointer in the group and the flag in the
        // region, while the region still has its old number. Averages need only the reference step
        // below.
        if (r->HasSomeFlags(REGFLAG_TOTAL_REGION)) {
            if (RegionGroup* g = m_list->GetGroup(r)) g->SetTotal(nullptr);
            r->SetFlag(REGFLAG_TOTAL_REGION, false);
        }
        r->SetGroupNumber(0);
        m_trail.Stamp(*r);
    }
    for (AverageRegion* a : averages) {
        DropReference(*m_list, *a);
        a->SetGroupNumber(0);
        m_trail.Stamp(*a);
    }
    m_list->UpdateGroups(true);
    m_doc->Update(0x10010);
    return true;
}

// Works on the overlays of the table and leaves averages where they are. It decides first which
// regions have to move, so that the trail can list them all before the first one is changed.
bool GroupRegionsByNameCommand::DoAction()
{
    if (!m_list) return false;
    RegionGroups& groups = m_list->GetGroups();
    std::vector<RegionOverlay*> moving;
    for (RegionOverlay* r : Regions()) {
        if (r->HasSomeFlags(REGSEL_NO_BKG_STD)) continue;
        // An unnamed region in group 0 is already where it belongs, and so is a region whose group
        // bears its name. A region "A" in a group named "B" does move.
        if (r->GetName().IsEmpty() && r->GetGroupNumber() == 0) continue;
        if (r->GetName() == m_list->GetGroupName(r)) continue;
        moving.push_back(r);
    }
    if (moving.empty()) return false;
    m_trail.Begin(REGTRAIL_GROUPS);
    for (const RegionOverlay* r : moving)
        m_trail.Add(REGTRAIL_GROUPS, "Region " + Quoted(*r) + " moved to group " +
                                         (r->GetName().IsEmpty() ? SV::String("0") : r->GetName()));
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), nullptr)) return false;

    // The search runs again for each unnamed region, so a group added for the first one is found
    // for those after it.
    auto emptyNamed = [&]() -> RegionGroup* {
        for (const auto& g : groups)
            if (g->GetName().IsEmpty()) return g.get();
        return nullptr;
    };
    for (RegionOverlay* r : moving) {
        RegionGroup* target = nullptr;
        if (r->GetName().IsEmpty()) {
            target = emptyNamed();
            if (!target && groups.AddGroup(*m_list, 0)) target = groups.GetGroup(int16_t(0));
        } else {
            target = groups.GetGroup(r->GetName());
            // NewGroup reports failure with a negative number. The new group is named at once,
            // because the next region of that name looks it up by name: three regions "A" make one
            // group, not three.
            if (!target) {
                const int16_t n = groups.NewGroup(*m_list);
                target = n >= 0 ? groups.GetGroup(n) : nullptr;
                if (target) target->SetName(r->GetName());
            }
        }
        // A region without a target stays in its group, and the loop goes on with the others.
        if (!target) continue;
        DropReference(*m_list, *r);
        r->SetGroupNumber(uint16_t(target->GetNumber()));
        m_trail.Stamp(*r);
    }
    m_list->UpdateGroups(true);
    m_doc->Update(0x10010);
    return true;
}

bool GroupStdsCommand::DoAction()
{
    if (!m_list || m_list->StdsAreGrouped()) return false;
    m_trail.Begin(REGTRAIL_GROUPS);
    // The entry is needed only for the trail itself here; whether there is anything to do was
    // settled by the StdsAreGrouped test above.
    if (RegionTrail::IsOn(GetData())) {
        m_trail.Add(REGTRAIL_GROUPS, SV::String("Std regions are grouped"));
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    if (!m_list->GroupStds()) return false;
    m_doc->Update(0x10210);
    return true;
}

bool UngroupStdsCommand::DoAction()
{
    // The mirror of GroupStdsCommand: it runs only while the standards are grouped, and the list
    // does the moving itself.
    if (!m_list || !m_list->StdsAreGrouped()) return false;
    m_trail.Begin(REGTRAIL_GROUPS);
    if (RegionTrail::IsOn(GetData())) {
        m_trail.Add(REGTRAIL_GROUPS, SV::String("Std regions are ungrouped"));
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    if (!m_list->UngroupStds()) return false;
    m_doc->Update(0x10A10);
    return true;
}

// --- numbers and names ---------------------------------------------------------

bool RenumberGroupsCommand::DoAction()
{
    if (!m_list) return false;
    RegionGroups& groups = m_list->GetGroups();
    m_trail.Begin(REGTRAIL_GROUPS);
    if (RegionTrail::IsOn(GetData())) {
        if (groups.GetCount() == 0) return false;
        // The sort has to come before the entries, since a group's new number depends on its place
        // in the order of names.
        groups.SortByName();
        long position = 0;
        for (const auto& g : groups) {
            if (g->GetNumber() != 0 && g->GetNumber() != position)
                m_trail.Add(REGTRAIL_GROUPS, "Group number '" + Number(g->GetNumber()) +
                                                 "' changed to '" + Number(position) + "'");
            ++position;
        }
        if (m_trail.Finish(GetData(), nullptr)) return false;
    }
    if (groups.GetCount() == 0) return false;
    groups.SortByName();
    // Old numbers are mapped to new ones for all groups before any record is changed. With "A"
    // numbered 3 and "B" numbered 1 the map holds 3 to 1 and 1 to 2, so a region of "A" goes to 1
    // and isn't carried on to 2.
    std::map<int16_t, int16_t> renumbered;
    int16_t next = 1;
    for (const auto& g : groups) {
        // Group 0 keeps its number and uses up none, so the others count from 1 wherever it stands
        // in the order.
        if (g->GetNumber() == 0) continue;
        renumbered[g->GetNumber()] = next;
        g->SetNumber(next);
        groups.RaiseLastNumber(next);
        ++next;
    }
    auto follow = [&](RegionData& r) {
        const auto it = renumbered.find(int16_t(r.GetGroupNumber()));
        // Records of group 0 or of a number without a group aren't in the map. They stay as they
        // are, and records whose number comes out the same get no stamp.
        if (it == renumbered.end() || it->first == it->second) return;
        r.SetGroupNumber(uint16_t(it->second));
        m_trail.Stamp(r);
    };
    for (RegionOverlay* r : Regions())
        follow(*r);
    for (const auto& a : m_list->GetAverages())
        follow(*a);
    m_doc->Update(0x10A00);
    return true;
}

bool SetGroupNameCommand::DoAction()
{
    // The record serves only to find its group; without a list, a record or a group there is
    // nothing to rename.
    RegionGroup* group = m_list && m_region ? m_list->GetGroup(m_region) : nullptr;
    if (!group || m_name.IEquals(group->GetName())) return false;
    m_trail.Begin(REGTRAIL_NAMES);
    m_trail.Add(REGTRAIL_NAMES, SV::String("Group name of '") + "group " +
                                    Number(group->GetNumber()) + "' changed to '" + m_name + "'");
    if (RegionTrail::IsOn(GetData()) && m_trail.Finish(GetData(), m_window)) return false;
    group->SetName(m_name);
    // With column 21 shown the update code carries 0x200 in addition.
    m_doc->Update(m_doc->ShowsColumn(21) ? 0x10204 : 0x10004);
    return true;
}

bool PromptGroupNameCommand::DoAction()
{
    if (!m_list || !m_names) return false;
    std::vector<RegionData*> records;
    m_list->GetRegionDataList(records, false, REGSEL_NOT_DRAWN);
    if (records.empty()) return false;
    // The dialog gets one record for each group, the first in list order. Records in groups 2, 2,
    // 5 and 2 give two entries, the first and the third.
    std::vector<RegionData*> firsts;
    std::unordered_set<const RegionGroup*> seen;
    for (RegionData* r : records) {
        const RegionGroup* g = m_list->GetGroup(r);
        if (g && seen.insert(g).second) firsts.push_back(r);
    }
    {
        // The block ends the dialog and then its resources before the table is updated. The
        // dialog's result isn't needed, since renames are made by its own commands.
        RegionDialogResources resources;
        DlgRegionListGroupNames dialog(RegionAppWindow(), m_doc, &GetData(), m_names,
                                       RegionTrail::IsOn(GetData(), 0x2007));
        MoveDialogUp(dialog);
        if (firsts.size() > 1)
            dialog.Start(firsts);
        else
            dialog.Start(firsts.front());
        (void)dialog.Execute();
    }
    m_doc->Update(0x204);
    return true;
}
