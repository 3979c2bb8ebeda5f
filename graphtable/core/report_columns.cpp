/*
 * Keeps a table's columns as an ordered list of shared pointers and converts between the visible
 * columns, lists of ids and text. Lookups by id go through one search, so the pointer and index
 * forms agree on which column an id means. A selection read from text is written into the columns
 * as visible flags and sort indices, after which the list is sorted. Because column objects are
 * shared, a flag or index set through one list shows in the others that hold the column.
 */
#include "graphtable/core/report_columns.h"

#include "graphtable/core/report_interface.h"

#include <algorithm>
#include <cctype>

namespace {

bool Matches(const XColumn& c, unsigned short id)
{
    return c.Id() == id;
}

// The sign is tested first because -1 cast to unsigned short would be 65535 and match that id.
bool MatchesAlias(const XColumn& c, unsigned short id)
{
    return c.GetAliasId() >= 0 && static_cast<unsigned short>(c.GetAliasId()) == id;
}

// Skips empty entries. With the columns (id 5, alias 7) and (id 7) in this order, a search for 7
// stops at the first.
template <class List> auto FindById(List& entries, unsigned short id) -> decltype(entries.begin())
{
    return std::find_if(entries.begin(), entries.end(), [id](const auto& c) {
        return c && (Matches(*c, id) || MatchesAlias(*c, id));
    });
}

} // namespace

ReportColumns::ReportColumns() = default;
ReportColumns::ReportColumns(const ReportColumns& other) = default;
ReportColumns& ReportColumns::operator=(const ReportColumns& other) = default;
ReportColumns::~ReportColumns() = default;

void ReportColumns::Add(const std::shared_ptr<XColumn>& column, bool visible)
{
    if (column) column->SetVisible(visible);
    m_entries.push_back(column);
}

void ReportColumns::AddEntry(const std::shared_ptr<XColumn>& column)
{
    m_entries.push_back(column);
}

void ReportColumns::RemoveEntry(const XColumn* column)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [column](const auto& c) { return c.get() == column; });
    if (it != m_entries.end()) m_entries.erase(it);
}

// The list keeps a share of its own in the active column, so Sort moves the entry without changing
// which column is active.
XColumn* ReportColumns::ActivateAt(int i)
{
    if (i >= 0 && i < GetCount())
        m_active = m_entries[size_t(i)];
    else
        m_active.reset();
    return m_active.get();
}

XColumn* ReportColumns::ColumnById(unsigned short id)
{
    auto it = FindById(m_entries, id);
    return it == m_entries.end() ? nullptr : it->get();
}

const XColumn* ReportColumns::ColumnById(unsigned short id) const
{
    auto it = FindById(m_entries, id);
    return it == m_entries.end() ? nullptr : it->get();
}

int ReportColumns::IndexOfId(unsigned short id) const
{
    auto it = FindById(m_entries, id);
    return it == m_entries.end() ? npos : int(it - m_entries.begin());
}

XColumn* ReportColumns::ColumnByName(const SV::String& text)
{
    for (const auto& c : m_entries)
        if (c && (c->GetName() == text || c->GetAlias() == text)) return c.get();
    return nullptr;
}

const XColumn* ReportColumns::ColumnByName(const SV::String& text) const
{
    return const_cast<ReportColumns*>(this)->ColumnByName(text);
}

bool ReportColumns::ChangePrecision(unsigned short id, int precision)
{
    XColumn* c = ColumnById(id);
    if (!c || c->GetPrecision() == precision) return false;
    c->ChangePrecision(precision);
    return true;
}

void ReportColumns::Copy(const ReportColumns& src, bool all)
{
    // Built aside and assigned at the end, so src may be this same list. Empty entries are
    // dropped, which can shift positions.
    Entries copies;
    copies.reserve(src.m_entries.size());
    for (const auto& c : src.m_entries)
        if (c && (all || c->IsVisible())) copies.push_back(std::shared_ptr<XColumn>(c->Clone()));
    m_entries = std::move(copies);
}

void ReportColumns::Paste(const ReportColumns& src)
{
    for (const auto& own : m_entries) {
        if (!own) continue;
        const XColumn* partner = src.ColumnById(own->Id());
        if (partner) own->Paste(*partner);
    }
}

void ReportColumns::Sort()
{
    // Empty entries count as index 0; the stable sort keeps columns with equal indices in their
    // former order.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
        const short ia = a ? a->GetIndex() : 0;
        const short ib = b ? b->GetIndex() : 0;
        return ia < ib;
    });
}

std::vector<unsigned short> GetColumnSelection(const ReportColumns& columns)
{
    std::vector<unsigned short> ids;
    for (const auto& c : columns)
        if (c && c->IsVisible()) ids.push_back(c->Id());
    return ids;
}

// Only a column's own id counts here, not its alias. With ids {7, 3} and columns 3, 5, 7, 9 the
// indices become 1, 2, 0, 3, and the sort yields 7, 3, 5, 9.
void ApplyColumnSelection(ReportInterface* iface, ReportColumns& columns,
                          const std::vector<unsigned short>& ids)
{
    short unselected = 0;
    for (const auto& c : columns) {
        if (!c) continue;
        const bool wasShown = c->IsVisible();
        auto it = std::find(ids.begin(), ids.end(), c->Id());
        const bool selected = it != ids.end();
        if (selected) {
            c->AddFlags(XColumn::COL_VISIBLE);
            c->SetIndex(static_cast<short>(it - ids.begin()));
        } else {
            c->ClearFlags(XColumn::COL_VISIBLE);
            c->SetIndex(static_cast<short>(ids.size() + unselected));
            ++unselected;
        }
        // Called with the flag and index already new but the list not yet sorted. The handler must
        // not add or remove entries, which would invalidate the loop's iterators.
        if (iface && wasShown != selected) iface->NotifyColumnChanged(*c);
    }
    columns.Sort();
}

void SetColumnSelectionFromString(const SV::String& text, std::vector<unsigned short>& ids)
{
    ids.clear();
    const char* p = text.GetStr();
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p))) break;
        unsigned long v = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            if (v <= 0xFFFFFFFFul) v = v * 10 + unsigned(*p - '0');
            ++p;
        }
        // A number must end at white space or at the end of the text.
        if (*p && !std::isspace(static_cast<unsigned char>(*p))) break;
        // A number above 65535 ends the reading but keeps the earlier ones: "12 70000 5" gives
        // {12}.
        if (v > 0xFFFF) break;
        ids.push_back(static_cast<unsigned short>(v));
    }
}

SV::String GetColumnSelectionAsString(const std::vector<unsigned short>& ids)
{
    SV::String s;
    for (unsigned short id : ids)
        s += SV::String(unsigned(id)) + " ";
    return s;
}
