/*
 * Keeps the drawn regions of an image in step with their groups, averages, page total and the rows
 * of a report. Report rows hold record ids rather than pointers, and m_rowIds repeats those ids,
 * so both must change together. AddRegion enters a record and RemoveRegion or RemoveRows takes it
 * out. Code that alters membership, standards or shapes then calls UpdateGroups, which sums the
 * regions into their groups and hands the background values back to them. Labels are built from
 * the report's columns, so UpdateLabels belongs after that.
 */
#include "data2d/list/region_list.h"

#include "base/geometry/lin_x_form.h"
#include "data2d/region/file_bounds.h"
#include "graphtable/core/x_report.h"
#include "image/display/histogram.h"

#include <algorithm>

namespace {

// Null for an empty pointer as well as for an overlay that is no region, so callers need just one
// test.
RegionOverlay* AsRegion(const OverlayPtr& o)
{
    return dynamic_cast<RegionOverlay*>(o.get());
}

// Group numbers are stored as uint16_t: -1 goes in as 65535, and the cast makes it -1 again. Tests
// such as GroupOf(r) <= 0 depend on this.
int16_t GroupOf(const RegionData& record)
{
    return int16_t(record.GetGroupNumber());
}

} // namespace

// ---------------------------------------------------------------- RegionList

RegionList::RegionList() : m_ownReport(std::make_unique<XReport>()), m_report(m_ownReport.get())
{
    Init();
}

RegionList::RegionList(XReport& report) : m_report(&report)
{
    Init();
}

// m_report must be set before this runs, because a new group can enter its Sum row in the report.
// The number counter starts at -1, so the first NewGroup makes group 0, which the rest of the list
// falls back on.
void RegionList::Init()
{
    m_pageTotal.SetOwner(this);
    m_groups.NewGroup(*this);
}

RegionList::~RegionList() = default;

// Activity unit "Bq" with area unit "mm2" gives "Bq/mm2"; with an empty area unit the activity
// unit stands alone.
SV::String RegionList::GetConcentrationUnit() const
{
    SV::String s(m_activityUnit);
    if (m_areaUnit.Len() > 0) {
        s += "/";
        s += m_areaUnit;
    }
    return s;
}

// The row's data is a record id. The result is null once that record is gone, so callers must test
// it.
RegionData* RegionList::GetRecordAtRow(ReportInterface::RowData row)
{
    return RegionData::FindById(int32_t(row));
}

bool RegionList::AppendRegion(const OverlayPtr& shape)
{
    // The limit counts every overlay in the list, not just the regions.
    if (!AsRegion(shape) || size() >= MaxRegions) return false;
    push_back(shape);
    return true;
}

size_t RegionList::GetRegionCount() const
{
    return size();
}

OverlayPtr RegionList::CreateOverlay(OvrType type)
{
    if (size() >= MaxRegions) return OverlayPtr(); // region numbers are 16-bit
    return RegOverlayList::CreateOverlay(type);
}

// ---------------------------------------------------------------- report rows

short RegionList::RowType(const RegionData& record)
{
    // The header flags are tested before the computed mask, so a header row gets its own type
    // whether or not the mask covers it.
    if (record.HasSomeFlags(REGFLAG_HEADER2)) return ROW_HEADER2;
    if (record.HasSomeFlags(REGFLAG_HEADER1)) return ROW_HEADER1;
    if (record.HasSomeFlags(REGMASK_COMPUTED)) return ROW_COMPUTED;
    return ROW_REGION;
}

// Answers from m_rowIds without a scan of the report rows.
bool RegionList::HasRegion(const RegionData* record) const
{
    return record && m_rowIds.count(record->GetId()) != 0;
}

// Can be called again for a record that has a row: past setting the owner it then does nothing,
// which lets UpdateReport and InitData pass every region. A hidden standard gets no row here, but
// one that has a row keeps it until RemoveRegion.
void RegionList::AddRegion(RegionData* record, int16_t group)
{
    if (!record) return;
    record->SetOwner(this);
    if (HasRegion(record) || HiddenStd(*record)) return;
    // The number may come from a record whose group does not exist yet; the group is made here so
    // that the look-up below finds it.
    if (!m_groups.GetGroup(group)) m_groups.AddGroup(*this, group);
    record->SetGroupNumber(uint16_t(group));
    if (RegionGroup* g = m_groups.GetGroup(group)) {
        // The flag travels with the record, while the group keeps its own weak reference; this
        // brings the two together.
        if (record->HasAllFlags(REGFLAG_PERCENT_REF)) g->SetRefRegion(record);
        const RegionGroup* g0 = m_groups.GetGroup(0);
        // A group without background regions borrows the value of group 0. With group 0 at 1.5 and
        // no background in group 2, a record entering group 2 gets 1.5.
        record->SetBkgValue(g->HasBkg() || !g0 ? g->GetBkg() : g0->GetBkg());
    }
    record->SetFlag(REGFLAG_LEFT_REPORT, false);
    m_report->GetRowList().AddRow(ReportRow(RowType(*record), record->GetId(), false));
    m_rowIds.insert(record->GetId());
}

// A record without a row is left alone entirely: its group is not told and its flags stay. The
// group is looked up by the record's number, so change that number only after this call.
void RegionList::RemoveRegion(RegionData* record)
{
    if (!HasRegion(record)) return;
    const int32_t i = m_report->GetRowIndexAtData(record->GetId());
    if (i != XReport::NoRowPos) m_report->GetRowList().RemoveAt(i);
    m_rowIds.erase(record->GetId());
    if (RegionGroup* g = m_groups.GetGroup(GroupOf(*record))) g->RemoveRegion(record);
    record->AddFlags(REGFLAG_LEFT_REPORT);
}

// Rebuilds the row list in one pass, keeping the order of the remaining rows, instead of searching
// once per id. It neither tells the groups nor sets REGFLAG_LEFT_REPORT; callers do that first
// while the records still live. Ids without a row do no harm.
void RegionList::RemoveRows(const std::unordered_set<int32_t>& ids)
{
    if (ids.empty()) return;
    ReportRows& rows = m_report->GetRowList();
    ReportRows kept;
    kept.Reserve(rows.GetCount());
    for (const ReportRow& row : rows)
        if (!ids.count(int32_t(row.GetData()))) kept.AddRow(row);
    rows.Copy(kept);
    for (int32_t id : ids)
        m_rowIds.erase(id);
}

// Null counts as shown; only a hidden standard gives false.
bool RegionList::ShowRegion(const RegionData* record) const
{
    return !(record && HiddenStd(*record));
}

// Brings the rows in line with the standards setting: hidden standards lose their row, and the
// other regions get one if they have none. Averages and group rows are not visited.
bool RegionList::UpdateReport()
{
    const int32_t before = m_report->GetRowCount();
    for (const OverlayPtr& o : *this) {
        RegionOverlay* r = AsRegion(o);
        if (!r) continue;
        if (HiddenStd(*r))
            RemoveRegion(r);
        else
            AddRegion(r, GroupOf(*r));
    }
    return m_report->GetRowCount() != before;
}

// Recalculates everything that depends on group membership. The order matters: dead rows, cleared
// sums, averages, member sums, group 0, the other groups, then the background values given back to
// the records. With removeEmpty, groups other than 0 that counted no region are deleted, so group
// pointers held by a caller may be invalid afterwards.
bool RegionList::UpdateGroups(bool removeEmpty)
{
    // Rows of records that are gone (an owner dropped their shapes) go first.
    std::unordered_set<int32_t> gone;
    // The ids are gathered first because RemoveRows erases from m_rowIds, which must not happen
    // while this loop walks it.
    for (int32_t id : m_rowIds)
        if (!RegionData::FindById(id)) gone.insert(id);
    RemoveRows(gone);

    // Without this the sums of the previous update would be counted again.
    for (RegionGroup* g : GroupPointers())
        g->Reset();

    // Averages first: one that lost its members leaves the report and the list.
    for (auto it = m_averages.begin(); it != m_averages.end();) {
        AverageRegion* a = it->get();
        if (a->BuildAverage(*this)) {
            ++it;
            continue;
        }
        // The row goes before the erase, since RemoveRegion still reads the id, group number and
        // flags of the average.
        RemoveRegion(a);
        it = m_averages.erase(it);
    }

    for (const OverlayPtr& o : *this) {
        RegionOverlay* r = AsRegion(o);
        if (!r || !r->IsRegular()) continue;
        if (RegionGroup* g = m_groups.GetGroup(GroupOf(*r))) g->AddValues(r);
    }

    RegionGroup* g0 = m_groups.GetGroup(0);
    // Group 0 comes first because its background is the fallback for the groups below.
    if (g0) g0->Update(*this);
    // Walks a copy of the pointers, as RemoveGroup changes the group list during the loop.
    for (RegionGroup* g : GroupPointers()) {
        if (g->GetNumber() <= 0) continue;
        if (g->GetRegionCount() > 0) {
            // Set before Update, so that the group's rows are worked out with the borrowed
            // background.
            if (!g->HasBkg() && g0) g->SetBkg(g0->GetBkg());
            g->Update(*this);
        } else if (removeEmpty) {
            m_groups.RemoveGroup(g, *this);
        } else {
            g->Update(*this);
        }
    }

    const double bkg0 = g0 ? g0->GetBkg() : 0;
    m_pageTotal.SetBkgValue(bkg0);
    // Done only after all groups are updated, since their background values are not final before.
    // The averages follow last, when their member regions already carry the new values.
    for (const OverlayPtr& o : *this) {
        RegionOverlay* r = AsRegion(o);
        if (!r) continue;
        if (const RegionGroup* g = m_groups.GetGroup(GroupOf(*r))) r->SetBkgValue(g->GetBkg());
    }
    m_averages.UpdateAverages();
    return true;
}

// A snapshot for loops that may delete groups. The groups still belong to m_groups, so a pointer
// is valid only until its group is removed.
std::vector<RegionGroup*> RegionList::GroupPointers() const
{
    std::vector<RegionGroup*> groups;
    groups.reserve(m_groups.GetCount());
    for (const auto& g : m_groups)
        groups.push_back(g.get());
    return groups;
}

// Removes the regions that FileBounds::Holds rejects and returns a sentence naming them, or an
// empty string when none went. Regions 3 and 7, the latter named "spot", give: regions 3, 7 "spot"
// lay far outside the image and were left out. Overlays that are no regions stay. Report rows are
// not touched here; UpdateGroups later drops those whose records no longer exist.
SV::String RegionList::LeaveOutBeyond(const SV::T_RECTANGLE<int32_t>& bound)
{
    SV::String names;
    int count = 0;
    erase(std::remove_if(begin(), end(),
                         [&](const OverlayPtr& o) {
                             const RegionOverlay* r = AsRegion(o);
                             if (!r || FileBounds::Holds(bound, *r)) return false;
                             // count++ yields 0 for the first name and so no comma; later names
                             // get one in front.
                             names += SV::String(count++ ? ", " : "") +
                                      SV::String(int(r->GetRegionNumber()));
                             if (!r->GetName().IsEmpty())
                                 names += SV::String(" \"") + r->GetName() + SV::String("\"");
                             return true;
                         }),
          end());
    if (count == 0) return SV::String();
    return SV::String(count == 1 ? "region " : "regions ") + names +
           SV::String(count == 1 ? " lay far outside the image and was left out"
                                 : " lay far outside the image and were left out");
}

// Kinds 1 and 6 enter all regions and averages in the report and drop empty groups. Kind 2 only
// recalculates and keeps empty groups. Any other kind just refreshes font and labels, which come
// last in every case because the label text is read through the report.
void RegionList::InitData(int kind)
{
    if (kind == 1 || kind == 6) {
        for (const OverlayPtr& o : *this)
            if (RegionOverlay* r = AsRegion(o)) AddRegion(r, GroupOf(*r));
        m_averages.InitData(*this, kind);
        for (const auto& a : m_averages)
            AddRegion(a.get(), GroupOf(*a));
        UpdateGroups(true);
    } else if (kind == 2) {
        UpdateGroups(false);
    }
    SetLabelFont(m_labelFormat.GetFont());
    UpdateLabels();
}

// ------------------------------------------------------------------- look-up

RegionOverlay* RegionList::GetRegionAt(size_t index) const
{
    return index < size() ? AsRegion((*this)[index]) : nullptr;
}

// The first match in list order, should a number occur twice; null when there is none.
RegionOverlay* RegionList::GetRegionByNumber(int16_t number) const
{
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o); r && r->GetRegionNumber() == number) return r;
    return nullptr;
}

RegionOverlay* RegionList::GetRegionAtPos(const SV::T_POINT<int32_t>& point,
                                          const SV::T_SIZE<int32_t>& size) const
{
    return AsRegion(GetOverlayAt(point, size));
}

// 0 for a list without regions.
int16_t RegionList::GetLastRegionNumber() const
{
    int16_t last = 0;
    for (const OverlayPtr& o : *this)
        if (const RegionOverlay* r = AsRegion(o)) last = std::max(last, r->GetRegionNumber());
    return last;
}

// Finds the counterpart of another list's record. A record flagged both as total and as average is
// treated as an average, which is why the first test excludes that flag. When averages or groups
// offer no match, the region number decides, and the result may be null.
const RegionData* RegionList::RegionSimilar(const RegionData& record) const
{
    const RegionData* found = nullptr;
    if (record.HasSomeFlags(REGFLAG_TOTAL) && !record.HasSomeFlags(REGFLAG_AVERAGE))
        return &m_pageTotal;
    if (record.HasSomeFlags(REGFLAG_AVERAGE))
        found = m_averages.RegionSimilar(record);
    else if (record.HasSomeFlags(REGMASK_COMPUTED))
        found = m_groups.RegionSimilar(record);
    if (found) return found;
    return GetRegionByNumber(record.GetRegionNumber());
}

RegionGroup* RegionList::GetGroup(const RegionData* record) const
{
    return record ? m_groups.GetGroup(GroupOf(*record)) : nullptr;
}

SV::String RegionList::GetGroupName(const RegionData* record) const
{
    const RegionGroup* g = GetGroup(record);
    return g ? g->GetName() : SV::String();
}

// Falls back to group 0 for a null record or an unknown group number; null only when group 0 is
// missing too.
RegionData* RegionList::GetRefRegion(const RegionData* record) const
{
    const RegionGroup* g = GetGroup(record);
    if (!g) g = m_groups.GetGroup(0);
    return g ? g->GetRefRegion() : nullptr;
}

// Looks at the record's local background, then its group, then group 0, the same fallback as in
// AddRegion. A null record asks about group 0 alone.
bool RegionList::HasBkg(const RegionData* record) const
{
    if (record && record->HasLocalBkg()) return true;
    const RegionGroup* g = GetGroup(record);
    if (g && g->HasBkg()) return true;
    const RegionGroup* g0 = m_groups.GetGroup(0);
    return g0 && g0->HasBkg();
}

int32_t RegionList::StdCount() const
{
    int32_t n = 0;
    for (const OverlayPtr& o : *this)
        if (const RegionOverlay* r = AsRegion(o); r && r->IsStd()) ++n;
    return n;
}

int32_t RegionList::StdSelCount() const
{
    int32_t n = 0;
    for (const OverlayPtr& o : *this)
        if (const RegionOverlay* r = AsRegion(o); r && r->IsStd() && r->IsSelected()) ++n;
    return n;
}

// Each property is counted twice: how many regions may have it and how many do. Of five regions
// where three may be background and one is, the result is regions 5, canSetBkg 3, bkg 1. Earlier
// contents of info are discarded.
uint16_t RegionList::GetListInfo(RegionListInfo& info, bool all) const
{
    info = RegionListInfo();
    for (const OverlayPtr& o : *this) {
        const RegionOverlay* r = AsRegion(o);
        if (!r || (!all && !r->IsSelected())) continue;
        ++info.regions;
        if (!r->HasSomeFlags(REGMASK_NO_BKG)) {
            ++info.canSetBkg;
            if (r->IsBkg()) ++info.bkg;
        }
        if (!r->HasSomeFlags(REGMASK_NO_LOCAL_BKG) && r->IsA(OVRTYPE_REG_LOCALBKG)) {
            ++info.canSetLocalBkg;
            if (r->HasLocalBkg()) ++info.localBkg;
        }
        if (!r->HasSomeFlags(REGMASK_NO_LIMITS)) {
            ++info.canSetLimits;
            if (r->HasLimits()) ++info.limits;
        }
        if (!r->HasSomeFlags(REGMASK_COMPUTED)) {
            ++info.regular;
            if (r->IsStd()) ++info.stds;
        }
    }
    return info.regions;
}

// Appends to the list without clearing it, in the order shapes, group rows, averages. The result
// is the size of the whole list: with two records in it beforehand and three added it is 5, not 3.
size_t RegionList::GetRegionDataList(std::vector<RegionData*>& list, bool all, uint32_t kinds) const
{
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o); r && (all || r->IsSelected())) list.push_back(r);
    const uint32_t groupKinds = kinds & (REGFLAG_SUM | REGFLAG_REMAINDER | REGFLAG_TOTAL |
                                         REGFLAG_HEADER2 | REGFLAG_HEADER1);
    if (groupKinds)
        for (const auto& g : m_groups)
            g->GetPseudoRegions(list, all, groupKinds);
    if (kinds & REGFLAG_AVERAGE)
        for (const auto& a : m_averages)
            if (all || a->IsSelected()) list.push_back(a.get());
    return list.size();
}

size_t RegionList::GetRegionDataList(std::vector<const RegionData*>& list, bool all,
                                     uint32_t kinds) const
{
    // A vector of RegionData* does not convert to a vector of const RegionData*, hence the detour
    // through a temporary list.
    std::vector<RegionData*> records;
    GetRegionDataList(records, all, kinds);
    list.insert(list.end(), records.begin(), records.end());
    return list.size();
}

int32_t RegionList::GetRegionList(ImgOverlayList& target, bool all) const
{
    int32_t n = 0;
    for (const OverlayPtr& o : *this) {
        const RegionOverlay* r = AsRegion(o);
        if (!r || (!all && !r->IsSelected())) continue;
        target.push_back(o);
        ++n;
    }
    return n;
}

// Only enlarges rect, so the caller's starting rectangle stays part of the result. Label areas
// count when the current format shows a label.
void RegionList::GetOverlayBounds(SV::T_RECTANGLE<int32_t>& rect, bool all) const
{
    const bool labels = m_labelFormat.HasLabel();
    for (const OverlayPtr& o : *this) {
        const RegionOverlay* r = AsRegion(o);
        if (!r || (!all && !r->IsSelected())) continue;
        rect.Union(r->GetBounds(labels));
    }
}

// --------------------------------------------------- selection and deletion

int32_t RegionList::ReportSelectAll()
{
    // Goes by report rows, so computed rows are selected too, while regions without a row are not
    // reached. The result counts only records whose state changed.
    int32_t n = 0;
    for (const ReportRow& row : m_report->GetRowList())
        if (RegionData* r = GetRecordAtRow(row.GetData()); r && !r->IsSelected()) {
            r->Select(true);
            ++n;
        }
    return n;
}

int32_t RegionList::ReportUnselectAll()
{
    int32_t n = 0;
    for (const ReportRow& row : m_report->GetRowList())
        if (RegionData* r = GetRecordAtRow(row.GetData()); r && r->IsSelected()) {
            r->Select(false);
            ++n;
        }
    return n;
}

// Works on the shapes, because hidden standards have no report row to go by. Does nothing while
// standards are shown.
int32_t RegionList::SelectHidden(bool on)
{
    if (!StdsAreHidden()) return 0;
    int32_t n = 0;
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o); r && r->IsStd() && r->IsSelected() != on) {
            r->Select(on);
            ++n;
        }
    return n;
}

int32_t RegionList::SelectNonStd(bool on)
{
    int32_t n = 0;
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o); r && !r->IsStd() && r->IsSelected() != on) {
            r->Select(on);
            ++n;
        }
    return n;
}

int32_t RegionList::ReportDeleteSelected()
{
    // Ids are collected first, as removing rows inside the loop would change the list being
    // walked.
    std::unordered_set<int32_t> ids;
    for (const ReportRow& row : m_report->GetRowList()) {
        RegionData* r = GetRecordAtRow(row.GetData());
        if (!r || !r->IsSelected()) continue;
        const bool drawn = !r->HasSomeFlags(REGMASK_COMPUTED);
        // Of the computed rows only averages can be deleted; Sum, Remainder and the like stay even
        // when selected.
        if (!drawn && !r->HasSomeFlags(REGFLAG_AVERAGE)) continue;
        ids.insert(r->GetId());
    }
    if (ids.empty()) return 0;
    // Each leaves its group (a percent reference falls back to the Sum row)
    // before its row goes; then shapes and averages go in one pass each.
    for (int32_t id : ids) {
        // Not null here: the ids were just taken from living records, and the shapes and averages
        // are erased only further down.
        RegionData* r = RegionData::FindById(id);
        if (RegionGroup* g = m_groups.GetGroup(GroupOf(*r))) g->RemoveRegion(r);
        r->AddFlags(REGFLAG_LEFT_REPORT);
    }
    RemoveRows(ids);
    erase(std::remove_if(begin(), end(),
                         [&](const OverlayPtr& o) {
                             const RegionOverlay* r = AsRegion(o);
                             return r && ids.count(r->GetId());
                         }),
          end());
    m_averages.erase(std::remove_if(m_averages.begin(), m_averages.end(),
                                    [&](const auto& a) { return ids.count(a->GetId()) != 0; }),
                     m_averages.end());
    UpdateGroups(true);
    return int32_t(ids.size());
}

// Leaves sums and averages as they were, so a caller has to run UpdateGroups afterwards, as
// DeleteSelected does. Only regions with a row are reported to their group, the same condition as
// in RemoveRegion.
int32_t RegionList::RemoveSelectedShapes()
{
    std::unordered_set<int32_t> ids;
    for (const OverlayPtr& o : *this) {
        RegionOverlay* r = AsRegion(o);
        if (!r || !r->IsSelected()) continue;
        ids.insert(r->GetId());
        if (HasRegion(r)) {
            if (RegionGroup* g = m_groups.GetGroup(GroupOf(*r))) g->RemoveRegion(r);
            r->AddFlags(REGFLAG_LEFT_REPORT);
        }
    }
    RemoveRows(ids);
    return ImgOverlayList::DeleteSelected();
}

int32_t RegionList::DeleteSelected()
{
    const int32_t n = RemoveSelectedShapes();
    // The groups' totals, references and the averages let go of what went.
    if (n > 0) UpdateGroups(true);
    return n;
}

void RegionList::Translate(const LinXForm& form)
{
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o)) r->Transform(form);
}

// ------------------------------------------------------ groups and standards

bool RegionList::GroupSelectedRegions()
{
    // Selected regions from group 0 join the one other group found in the selection. Groups 0, 2,
    // 0 all end up in 2; groups 2 and 3 together are refused before anything changes; a selection
    // purely from group 0 gets a new group.
    std::vector<RegionData*> candidates;
    for (const OverlayPtr& o : *this) {
        RegionOverlay* r = AsRegion(o);
        if (!r || !r->IsSelected() || !r->IsRegular()) continue;
        // With this setting standards belong to no group, so they neither move nor influence the
        // target.
        if (r->IsStd() && StdsAreGrouped()) continue;
        candidates.push_back(r);
    }
    for (const auto& a : m_averages)
        if (a->IsSelected()) candidates.push_back(a.get());

    int16_t target = 0;
    for (const RegionData* c : candidates) {
        const int16_t g = GroupOf(*c);
        if (g == 0) continue;
        if (target == 0)
            target = g;
        else if (g != target)
            return false;
    }
    if (candidates.empty()) return false;
    if (target == 0) {
        target = m_groups.NewGroup(*this);
        if (target < 0) return false;
    }
    bool moved = false;
    for (RegionData* c : candidates) {
        // Must come before the new number is set, since GetGroup finds the old group through the
        // record's current number.
        if (c->HasAllFlags(REGFLAG_PERCENT_REF))
            if (RegionGroup* g = GetGroup(c)) g->SetRefRegion(nullptr);
        if (GroupOf(*c) != target) moved = true;
        c->SetGroupNumber(uint16_t(target));
    }
    // Also deletes the groups that lost their last member to the target.
    UpdateGroups(true);
    return moved;
}

bool RegionList::UngroupSelectedRegions()
{
    bool moved = false;
    // Reference and total are released while the record still carries its old number; once it is
    // 0, GetGroup would return group 0 instead. Records already in group 0 are left as they are.
    auto ungroup = [&](RegionData* r) {
        if (GroupOf(*r) <= 0) return;
        RegionGroup* g = GetGroup(r);
        if (g && r->HasAllFlags(REGFLAG_PERCENT_REF)) g->SetRefRegion(nullptr);
        if (r->HasAllFlags(REGFLAG_TOTAL_REGION)) {
            r->SetFlag(REGFLAG_TOTAL_REGION, false);
            if (g) g->SetTotal(nullptr);
        }
        r->SetGroupNumber(0);
        moved = true;
    };
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o); r && r->IsSelected() && r->IsRegular()) ungroup(r);
    for (const auto& a : m_averages)
        if (a->IsSelected() && GroupOf(*a) > 0) {
            if (RegionGroup* g = GetGroup(a.get()); g && a->HasAllFlags(REGFLAG_PERCENT_REF))
                g->SetRefRegion(nullptr);
            a->SetGroupNumber(0);
            moved = true;
        }
    UpdateGroups(true);
    return moved;
}

// The default flag is set even when no group changed, so that groups made later follow the same
// setting. The costly update runs only after a real change.
bool RegionList::GroupStds()
{
    bool changed = false;
    for (const auto& g : m_groups)
        if (!g->HasAllFlags(GRPFLAG_STDS_GROUPED)) {
            g->SetFlag(GRPFLAG_STDS_GROUPED, true);
            changed = true;
        }
    m_groups.SetDefFlags(GRPFLAG_STDS_GROUPED, true);
    if (changed) UpdateGroups(true);
    return changed;
}

bool RegionList::UngroupStds()
{
    bool changed = false;
    for (const auto& g : m_groups)
        if (g->HasAllFlags(GRPFLAG_STDS_GROUPED)) {
            g->SetFlag(GRPFLAG_STDS_GROUPED, false);
            changed = true;
        }
    m_groups.SetDefFlags(GRPFLAG_STDS_GROUPED, false);
    if (!changed) return false;
    // Standards that count in the groups again are also made visible, in the existing groups and
    // in the defaults for new ones.
    if (StdsAreHidden()) {
        for (const auto& g : m_groups)
            g->SetFlag(GRPFLAG_STDS_HIDDEN, false);
        m_groups.SetDefFlags(GRPFLAG_STDS_HIDDEN, false);
    }
    UpdateGroups(true);
    return true;
}

// Changes flags only and returns false if the state is already as asked. The rows of the standards
// follow with the next UpdateReport.
bool RegionList::ShowStds(bool on)
{
    if (on == !StdsAreHidden()) return false;
    for (const auto& g : m_groups)
        g->SetFlag(GRPFLAG_STDS_HIDDEN, !on);
    m_groups.SetDefFlags(GRPFLAG_STDS_HIDDEN, !on);
    return true;
}

// The record serves only to pick the group. The default flags change as well, even if that group
// does not exist, so new groups start with the same rows.
bool RegionList::ShowPseudo(const RegionData* record, uint32_t kinds, bool on)
{
    if (!record) return false;
    if (RegionGroup* g = GetGroup(record)) {
        g->ShowRegion(kinds, on);
        // GetRegion returns a single row, the first in its fixed order: for 0x2 | 0x8 that is the
        // Sum row. Rows of further kinds follow their flags when the group is next updated.
        if (RegionData* row = g->GetRegion(kinds)) {
            if (on)
                AddRegion(row, g->GetNumber());
            else
                RemoveRegion(row);
        }
    }
    m_groups.ShowRegion(kinds, on);
    return true;
}

// The regions must already be in this list, because Copy replaces each total and reference by its
// counterpart here.
void RegionList::CopyGroups(const RegionList& other)
{
    m_groups.RemoveAllGroups(*this);
    for (const auto& o : other.m_groups) {
        if (o->GetNumber() == 0) {
            if (m_groups.GetCount() > 0) m_groups[0]->Copy(*o, *this);
            continue;
        }
        auto* g = new RegionGroup(o->GetNumber(), o->GetFlags());
        // AddGroup takes ownership; the group is in the list before Copy runs.
        m_groups.AddGroup(g);
        g->Copy(*o, *this);
        // Keeps new numbers above the copied ones: after copying groups 1 and 4, the next new
        // group is at least 5.
        m_groups.RaiseLastNumber(o->GetNumber());
    }
}

// ----------------------------------------------------------------- page total

void RegionList::SetPageTotal(const Histogram& histogram)
{
    // The total pixel count serves as the area. Minimum and maximum activity are passed back in
    // unchanged, as SetValues takes all values at once.
    const HistoStatistic& s = histogram.GetStatistics();
    m_pageTotal.SetValues(s.GetActivitySum(), m_pageTotal.GetMinActivity(),
                          m_pageTotal.GetMaxActivity(), double(s.GetTotalCount()), s.GetStdDev());
    EnterPageTotal();
}

void RegionList::SetPageTotal(const RegionData* record)
{
    if (!record) return;
    // A record used as page total supplies integral and area only; the deviation is marked
    // undefined.
    m_pageTotal.SetValues(record->GetIntegral(), m_pageTotal.GetMinActivity(),
                          m_pageTotal.GetMaxActivity(), record->GetArea(), REG_UNDEFINED);
    EnterPageTotal();
}

// The page total becomes group 0's total in any case, but gets a row only if the group shows its
// total. Repeated calls add no second row.
void RegionList::EnterPageTotal()
{
    RegionGroup* g0 = m_groups.GetGroup(0);
    if (!g0) return;
    g0->SetTotal(&m_pageTotal);
    if (g0->HasAllFlags(GRPFLAG_TOTAL)) AddRegion(&m_pageTotal, 0);
}

// --------------------------------------------------------------------- labels

void RegionList::SetRegionLabelMode(int16_t mode)
{
    // Mode 1 selects column 1, mode 2 column 3, and mode 3 takes the whole free format; any other
    // mode selects no column. Existing labels keep their text until UpdateLabels.
    m_labelMode = mode;
    if (mode == 3) {
        m_labelFormat = m_freeLabelFormat;
        return;
    }
    if (mode == 1)
        m_labelFormat.SetColumnSelection({1});
    else if (mode == 2)
        m_labelFormat.SetColumnSelection({3});
    else
        m_labelFormat.SetColumnSelection({});
}

// Kept in every mode for a later switch to mode 3, but takes effect at once only if that mode is
// already active.
void RegionList::SetFreeRegionLabelFormat(const RegionLabelFormat& format)
{
    m_freeLabelFormat = format;
    if (m_labelMode == 3) m_labelFormat = format;
}

// Both formats are changed, so that a switch to mode 3, which copies the free format over the
// current one, does not lose the flags. SetLabelFont does the same for the font.
void RegionList::SetRegionLabelFlags(int32_t bits, bool on)
{
    m_labelFormat.SetLabelFlags(bits, on);
    m_freeLabelFormat.SetLabelFlags(bits, on);
}

void RegionList::SetLabelFont(const SV::Font& font)
{
    m_labelFormat.SetFont(font);
    m_freeLabelFormat.SetFont(font);
    ImgOverlayList::SetLabelFont(font);
}

void RegionList::UpdateLabel(RegionOverlay& shape) const
{
    // The region's report columns are looked up by its id and turned into text by the current
    // label format.
    shape.UpdateLabel(m_labelFormat.GetLabelText(shape.GetId(), m_report->GetColumns(),
                                                 m_report->GetReportInterface(), 0));
}

void RegionList::UpdateLabels() const
{
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o)) UpdateLabel(*r);
}

// ---------------------------------------------------------------------- other

void RegionList::InitTimeStamps(const SV::String& user, const SV::String& comment,
                                const TimeStamp& stamp)
{
    // Existing stamps are kept; only records without one get the given user, comment and time. The
    // groups' header rows are not stamped.
    auto init = [&](RegionData& r) {
        if (!r.HasTimeStamp()) r.SetTimeStamp(user, comment, stamp);
    };
    for (const OverlayPtr& o : *this)
        if (RegionOverlay* r = AsRegion(o)) init(*r);
    for (const auto& a : m_averages)
        init(*a);
    for (const auto& g : m_groups) {
        init(g->GetSumRow());
        init(g->GetRemainderRow());
    }
    init(m_pageTotal);
}

// Both label formats are replaced last, and no label is rebuilt after that, so the new formats
// show only after UpdateLabels.
void RegionList::ImportData(const RegionList& other)
{
    m_groups.ImportData(other.m_groups);
    PasteData(other);
    m_labelFormat = other.m_labelFormat;
    m_freeLabelFormat = other.m_freeLabelFormat;
}
