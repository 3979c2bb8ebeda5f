/*
 * Decides which spots become rows of the analysis table by testing stored conditions against the
 * table's own cell values. The filter looks at manual marks and exclusions first and at its
 * alternatives last; a clause gets the row data of the spot from the table's DotRowSource and lets
 * its copy of the column fill the cell. Reading builds the condition tree through ReadItem, which
 * creates an entry by kind, passes the nesting depth down and completes the entry before keeping
 * it. Copying a filter shares its list of alternatives, whereas Clone on a condition makes
 * separate items.
 */
#include "modules/array-analysis/analysis_filter.h"

#include "array/grid/grid_dot.h"
#include "base/c_number.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_report.h"

#include <algorithm>

namespace {

// The decimals a threshold is written with: the column's precision, kept
// in a range printf handles (a stored column may say anything).
int ClauseTextPrecision(const XColumn& column)
{
    // A precision of -1 is written with 0 decimals and one of 35 with 20.
    return std::clamp(column.GetPrecision(), 0, 20);
}

bool IsReadMode(short mode)
{
    // Any other mode counts as writing, in which a collection registers the items it has instead
    // of clearing them.
    return mode == XLOAD_LOAD || mode == XLOAD_IMPORT;
}

} // namespace

DotRowSource::~DotRowSource() = default;

// ---- DotCondition

DotCondition::~DotCondition() = default;

bool DotCondition::UpdateColumn(const XColumn&)
{
    // The answer for a condition without a column; clauses and collections override it.
    return false;
}

SV::String DotCondition::GetText(const XReport&) const
{
    return SV::String();
}

void DotCondition::AfterLoad() {}

// ---- clauses

DotCellValueCondition::DotCellValueCondition(short kind, const XColumn& column, double threshold)
    : DotCondition(kind), m_column(column), m_threshold(threshold), m_subId(column.GetSubId()),
      m_subCount(column.GetSubCount())
{
}

void DotCellValueCondition::Registrate(XLoadList* list, short, void* user)
{
    // The mode is not looked at: the list gets the addresses of the members, and the same four
    // tags serve reading and writing.
    if (!list) return;
    list->Registrate(TAG_COLUMN, static_cast<XLoadData*>(&m_column), user);
    list->Registrate(TAG_THRESHOLD, &m_threshold);
    list->Registrate(TAG_SUB_ID, &m_subId);
    list->Registrate(TAG_SUB_COUNT, &m_subCount);
}

void DotCellValueCondition::AfterLoad()
{
    // A stored count of 0 becomes 1 and a sub-column of -3 becomes 0. The column copy then gets
    // the same two values, so both agree after a load.
    m_subCount = std::max<short>(m_subCount, 1);
    m_subId = std::max<short>(m_subId, 0);
    m_column.SetSubCount(m_subCount);
    m_column.SetSubId(m_subId);
}

bool DotCellValueCondition::UpdateColumn(const XColumn& column)
{
    if (column.Id() != m_column.Id()) return false;
    // m_subId is left alone, so the clause keeps its channel whatever sub-column the changed table
    // column has.
    m_column.Paste(column);
    return true;
}

double DotCellValueCondition::GetCellValue(const XReport& table, const GridDot& dot) const
{
    const ReportInterface* iface = table.GetReportInterface();
    const auto* rows = dynamic_cast<const DotRowSource*>(iface);
    // A table that cannot name a row for the spot gives 0, and that 0 is still compared: with a
    // threshold of 5 the "below" clause passes and the "above" clause fails.
    if (!rows) return 0;
    const ReportInterface::RowData row = rows->GetDotRowData(dot);
    if (int32_t(row) == 0) return 0;
    CellValue cell(m_column.GetCellType(), m_column.GetPrecision(), 0);
    // The copy's own sub-column is the channel the clause was made for.
    m_column.SetSubId(m_subId);
    m_column.GetCellValue(row, iface, cell);
    return double(cell);
}

SV::String DotCellValueCondition::GetColumnText(const XReport& table, const XColumn& column)
{
    SV::String text = column.GetHeader();
    if (column.GetSubCount() > 1) {
        text += ' ';
        text += table.GetSubHeaderText(&column);
    }
    return text;
}

SV::String DotCellValueCondition::GetClauseText(const XReport& table, const char* op) const
{
    // Set again before use, since UpdateColumn may have pasted a column with another current
    // sub-column.
    m_column.SetSubId(m_subId);
    // With the header Volume, precision 2 and threshold 2.5 the text is "Volume <= 2.50".
    return GetColumnText(table, m_column) + op +
           CNumber::Printf("%.*lf", ClauseTextPrecision(m_column), m_threshold);
}

DotConditionPtr DotCellValueBelowCondition::Clone() const
{
    return std::make_shared<DotCellValueBelowCondition>(*this);
}

bool DotCellValueBelowCondition::Test(const XReport& table, const GridDot& dot) const
{
    return GetCellValue(table, dot) <= GetThreshold();
}

SV::String DotCellValueBelowCondition::GetText(const XReport& table) const
{
    return GetClauseText(table, " <= ");
}

DotConditionPtr DotCellValueAboveCondition::Clone() const
{
    return std::make_shared<DotCellValueAboveCondition>(*this);
}

bool DotCellValueAboveCondition::Test(const XReport& table, const GridDot& dot) const
{
    return GetCellValue(table, dot) >= GetThreshold();
}

SV::String DotCellValueAboveCondition::GetText(const XReport& table) const
{
    return GetClauseText(table, " >= ");
}

// ---- collections

DotConditionPtr CreateDotCondition(short kind)
{
    switch (kind) {
    case DotCondition::KIND_AND:
        return std::make_shared<AndDotConditionCollection>();
    case DotCondition::KIND_OR:
        return std::make_shared<OrDotConditionCollection>();
    case DotCondition::KIND_BELOW:
        return std::make_shared<DotCellValueBelowCondition>();
    case DotCondition::KIND_ABOVE:
        return std::make_shared<DotCellValueAboveCondition>();
    // ReadItem relies on the null to pass over an entry.
    default:
        return nullptr;
    }
}

void DotConditionCollection::Registrate(XLoadList* list, short mode, void* user)
{
    if (!list) return;
    if (!IsReadMode(mode)) {
        // The kind is the tag, so it must match a case of CreateDotCondition to be read back. Null
        // items are not written.
        for (const DotConditionPtr& item : m_items)
            if (item) list->Registrate(item->GetKind(), static_cast<XLoadData*>(item.get()), user);
        return;
    }
    // Comes before the depth check, so a collection at the limit ends up empty instead of keeping
    // old items.
    m_items.clear();
    // Deeper collections read nothing: their entries are skipped.
    if (m_depth >= MAX_READ_DEPTH) return;
    // The loop variable is captured by value, because the loader may call the link after the loop
    // has moved on.
    for (short kind = KIND_AND; kind <= KIND_LAST; ++kind)
        list->Registrate(kind, XLoadList::LoaderLink([this, kind](XLoader* loader, void* u) {
                             ReadItem(loader, kind, u);
                         }),
                         user);
}

void DotConditionCollection::ReadItem(XLoader* loader, short kind, void* user)
{
    DotConditionPtr item = CreateDotCondition(kind);
    if (!loader || !item) return;
    // Has to happen before Read, because the nested collection checks its depth when it registers
    // its own entries. The outermost has depth 1, its children 2.
    if (auto* collection = dynamic_cast<DotConditionCollection*>(item.get()))
        collection->SetReadDepth(short(m_depth + 1));
    // An entry that fails to read is dropped, while the items read before it stay.
    if (loader->Read(XLoadList::RegisterLink(
                         [&item](XLoadList* l, short m, void* u) { item->Registrate(l, m, u); }),
                     user) != XERR_NONE)
        return;
    item->AfterLoad();
    m_items.push_back(std::move(item));
}

bool DotConditionCollection::UpdateColumn(const XColumn& column)
{
    bool uses = false;
    for (const DotConditionPtr& item : m_items)
        if (item && item->UpdateColumn(column)) uses = true;
    return uses;
}

void DotConditionCollection::CloneItemsInto(DotConditionCollection& other) const
{
    other.m_items.clear();
    other.m_items.reserve(m_items.size());
    // Each item clones itself, so nested lists are copied all the way down. Null items are left
    // out, and the copy can be shorter than the original.
    for (const DotConditionPtr& item : m_items)
        if (item) other.m_items.push_back(item->Clone());
}

DotConditionPtr AndDotConditionCollection::Clone() const
{
    // A new object, so its read depth starts at 1 again.
    auto copy = std::make_shared<AndDotConditionCollection>();
    CloneItemsInto(*copy);
    return copy;
}

bool AndDotConditionCollection::Test(const XReport& table, const GridDot& dot) const
{
    for (const DotConditionPtr& item : GetItems())
        if (item && !item->Test(table, dot)) return false;
    return true;
}

SV::String AndDotConditionCollection::GetText(const XReport&) const
{
    return SV::String("Clause list");
}

DotConditionPtr OrDotConditionCollection::Clone() const
{
    auto copy = std::make_shared<OrDotConditionCollection>();
    CloneItemsInto(*copy);
    return copy;
}

bool OrDotConditionCollection::Test(const XReport& table, const GridDot& dot) const
{
    // Needed because the loop below finds nothing in an empty list and would reject each spot.
    if (IsEmpty()) return true;
    for (const DotConditionPtr& item : GetItems())
        if (item && item->Test(table, dot)) return true;
    return false;
}

SV::String OrDotConditionCollection::GetText(const XReport&) const
{
    return SV::String("Alternative list");
}

// ---- the filter

ArrayAnalysisFilter::ArrayAnalysisFilter()
    : m_alternatives(std::make_shared<OrDotConditionCollection>())
{
}

ArrayAnalysisFilter::~ArrayAnalysisFilter() = default;

void ArrayAnalysisFilter::ShareAlternatives(
    const std::shared_ptr<OrDotConditionCollection>& alternatives)
{
    // A null list is ignored, since Accepts and Registrate use the pointer without testing it.
    if (alternatives) m_alternatives = alternatives;
}

bool ArrayAnalysisFilter::Accepts(const XReport& table, const GridDot& dot,
                                  const GridDot* compareDot) const
{
    // The order sets the priority: removal by hand beats everything, and an exclusion beats
    // insertion by hand. A spot inserted by hand whose type is excluded is therefore no row, while
    // one that is not excluded skips the alternatives.
    if (dot.IsManualNotInAnalysisResult()) return false;
    if (m_exclusion.ExcludeDot(dot)) return false;
    if (compareDot && m_exclusion.ExcludeDot(*compareDot)) return false;
    if (dot.IsManualInAnalysisResult()) return true;
    return m_alternatives->Test(table, dot);
}

void ArrayAnalysisFilter::Registrate(XLoadList* list, short mode, void* user)
{
    if (!list) return;
    list->Registrate(TAG_EXCLUSION, static_cast<XLoadData*>(&m_exclusion), user);
    // Loads into the list object already held, so filters sharing it see the new items as well.
    list->Registrate(TAG_ALTERNATIVES, static_cast<XLoadData*>(m_alternatives.get()), user);
    if (IsReadMode(mode))
        list->RegistrateNotify(XLoadList::RegisterLink(this, &ArrayAnalysisFilter::AfterRead),
                               user);
}

// Loading writes straight into the member, so the values pass through the GridDotFilter
// constructor afterwards.
void ArrayAnalysisFilter::AfterRead(XLoadList*, short, void*)
{
    // Types keep their high byte, the quality exclusion its low byte.
    m_exclusion =
        GridDotFilter(m_exclusion.GetExcludeDotTypes(), short(m_exclusion.GetExcludeDotQuality()));
}
