/*
 * Writes the region report to a file handle group by group, and holds the setting that picks which
 * kinds of rows are written. The row choices are extra bool entries in the same array as the table
 * export's own, so Completed can lift a plain table setting into a full one by copying entries
 * index by index. WriteTable first sorts the report's rows into groups, then walks the list's
 * groups and asks the choices about each line. The first line that is cancelled or cannot be
 * written ends the whole export.
 */
#include "modules/2d-densitometry/region_report_export.h"

#include "base/param/typed_parameter.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "data2d/list/region_list.h"
#include "modules/2d-densitometry/region_doc_data.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The constructor and GetRowChoice both read this table, so a new setting starts with the same
// values that stand in for an absent entry. The defaults have to agree with those in the header's
// getters.
struct RowChoice
{
    int position;
    const char* name;
    bool on;
};

const RowChoice kChoices[] = {
    {RegionReportConfiguredExportParameter::POS_REGION_ROWS, "ExportRegionRows", true},
    {RegionReportConfiguredExportParameter::POS_HEADER_ROWS, "ExportHeaderRows", false},
    {RegionReportConfiguredExportParameter::POS_SUM_ROWS, "ExportSumRows", true},
    {RegionReportConfiguredExportParameter::POS_TOTAL_ROWS, "ExportTotalRows", false},
    {RegionReportConfiguredExportParameter::POS_REMAINDER_ROWS, "ExportRemainderRows", false},
    {RegionReportConfiguredExportParameter::POS_GROUP0, "ExportGroup0", true},
};

} // namespace

// ---------------------------------------------------------------- settings

RegionReportConfiguredExportParameter::RegionReportExportData::RegionReportExportData(
    const SV::String& name, short id)
    : TableConfiguredExportData(name, id, COUNT)
{
    // The base is given COUNT, so indexes 7 to 12 have to exist by now. Id and index are the same
    // number.
    for (const RowChoice& c : kChoices)
        m_parameters[size_t(c.position)] = BoolParameter(c.name, short(c.position), c.on);
}

// The copy keeps the derived type, by which Completed recognises a region export setting.
Parameter::Data* RegionReportConfiguredExportParameter::RegionReportExportData::Clone() const
{
    return new RegionReportExportData(*this);
}

RegionReportConfiguredExportParameter::RegionReportConfiguredExportParameter(const SV::String& name,
                                                                             short id)
    : TableConfiguredExportParameter(Parameter(
          std::shared_ptr<Parameter::Data>(std::make_shared<RegionReportExportData>(name, id))))
{
    SetWithParameter(true);
}

RegionReportConfiguredExportParameter
RegionReportConfiguredExportParameter::Completed(const Parameter& other)
{
    // With no data there is no name or id to take over: the result is a default setting with id
    // -1.
    if (!other.HasData()) return RegionReportConfiguredExportParameter(SV::String(), -1);
    // The type of the data decides, not the number of entries it holds.
    if (dynamic_cast<const RegionReportExportData*>(static_cast<const Parameter::Data*>(other)))
        return RegionReportConfiguredExportParameter(other);
    RegionReportConfiguredExportParameter complete(other.GetName(), other.GetId());
    const ParameterCollection stored(other);
    if (const CollectionData* data = stored.GetParameterCount() > 0 ? stored._data() : nullptr) {
        // The cast finds its type because the constructor above put a RegionReportExportData in.
        auto* own = dynamic_cast<RegionReportExportData*>(complete._uniquedata());
        // An other with 7 entries fills 0 to 6 and leaves the row choices 7 to 12 at their
        // defaults. Entries without data do not overwrite a default, and those from index 13 on
        // are dropped.
        for (size_t i = 0; i < data->m_parameters.size() && i < size_t(COUNT); ++i)
            if (data->m_parameters[i].HasData()) own->m_parameters[i] = data->m_parameters[i];
    }
    const TableConfiguredExportParameter table(other);
    // An empty column list leaves the new setting's own columns in place.
    if (table.GetColumnList().GetCount() > 0)
        complete.GetColumnList().Copy(table.GetColumnList(), true);
    return complete;
}

bool RegionReportConfiguredExportParameter::GetRowChoice(int position) const
{
    for (const RowChoice& c : kChoices)
        if (c.position == position) return getBoolParameterValue(position, c.on);
    // A position that is no row choice, such as 3, reads as off.
    return false;
}

void RegionReportConfiguredExportParameter::SetRowChoice(int position, bool on)
{
    setBoolParameterValue(position, on);
}

// ---------------------------------------------------------------- the export

AutoExportRegionReportCommand::AutoExportRegionReportCommand(
    XData& data, XDocument* document, RegionDocData* table,
    TableConfiguredExportParameter* parameter, const SV::String& dataFile,
    const SV::String& guiName)
    : AutoExportTableCommand(data, document, table, parameter, dataFile, guiName),
      m_regionTable(table), m_parameter(parameter)
{
}

AutoExportRegionReportCommand::~AutoExportRegionReportCommand() = default;

bool AutoExportRegionReportCommand::WriteTable(TableData* table, int handle)
{
    // The cells come from the table passed in and the groups from m_regionTable, so the two must
    // be one object.
    if (!m_parameter || !m_regionTable || table != m_regionTable) return false;
    const RegionReportConfiguredExportParameter rows(*m_parameter);
    const RegionList& list = m_regionTable->GetRegionList();

    // The report's region and average rows by group, in report order.
    std::unordered_map<int, std::vector<int32_t>> byGroup;
    // With region rows off the map stays empty, and the group loop then finds nothing to write for
    // them.
    if (rows.GetExportRegionRows())
        for (int32_t i = 0; i < table->GetRowCount(); ++i) {
            const RegionData* r = RegionList::GetRecordAtRow(table->GetRowDataAtIndex(i));
            if (!r) continue;
            // The computed mask covers averages too, so they are told apart first. Headers, sums,
            // remainders and totals are left out here because the group loop writes them itself.
            const bool average = r->HasSomeFlags(REGFLAG_AVERAGE);
            if (!average && r->HasSomeFlags(REGMASK_COMPUTED)) continue;
            byGroup[int(r->GetGroupNumber())].push_back(r->GetId());
        }

    const int32_t count = table->GetRowCount();
    XProgress* progress = nullptr;
    if (count > PROGRESS_ROWS)
        progress = XProgress::BeginProgress(SV::String("Export ") + GetGUIName(), count, 7);
    int32_t written = 0;
    bool result = true;
    // Each line goes through here. result turns false before every false return, so callers only
    // have to stop.
    auto line = [&](const SV::String& text) {
        if (progress && !progress->Progress(written)) {
            result = false; // cancelled: no message
            return false;
        }
        ++written;
        if (WriteTextLine(handle, text)) return true;
        XErrorMessage(XERR_WRITE, GetFileName().GetStr());
        result = false;
        return false;
    };
    // A missing record counts as written: it adds no line and does not end the export.
    auto record = [&](const RegionData* r) {
        return !r || line(m_parameter->GetTableRowDataText(r->GetId(), *table));
    };
    for (const auto& group : list.GetGroups()) {
        if (!result) break;
        RegionGroup& g = *group;
        if (g.GetNumber() == 0 && !rows.GetExportGroup0()) continue;
        if (rows.GetExportHeaderRows() && !line(m_parameter->JoinCells({{g.GetName(), false}})))
            break;
        bool ok = true;
        // A group without rows in the map still gets its header and sum lines.
        if (const auto it = byGroup.find(g.GetNumber()); it != byGroup.end())
            for (int32_t id : it->second)
                if (!(ok = record(RegionData::FindById(id)))) break;
        if (!ok) break;
        if (rows.GetExportSumRows() && !record(&g.GetSumRow())) break;
        // Remainder and total are written only for a group that has a total, even when both are
        // chosen.
        if (g.HasTotal()) {
            if (rows.GetExportRemainderRows() && !record(&g.GetRemainderRow())) break;
            if (rows.GetExportTotalRows() && !record(g.GetTotal())) break;
        }
    }
    // Every way out of the loop leads here, so a progress display that was begun is also ended
    // after a cancel.
    if (progress) XProgress::EndProgress(progress);
    return result;
}
