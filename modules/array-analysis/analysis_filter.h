#pragma once
// The row filter of the analysis table: which spots of the array become
// rows. A spot is kept out when it was removed by hand, when its type or
// bad quality is excluded (or its compare spot's); otherwise it is a row
// when it was inserted by hand or passes the alternatives: an OR of ANDs
// of clauses, each clause one table column compared with a threshold.
//
// Conditions are stored under their kind as tag: 1 a clause list (AND), 2
// an alternative list (OR), 4 "value <= threshold", 5 "value >= threshold";
// a clause holds its column (tag 1, the column's own tags), the threshold
// (2), the column's current sub-column (3) and its sub-column count (4).
// Kinds 3, 6 and 7 have no class and are skipped.
//
// Decisions kept in this file:
// - A clause compares the cell value as the column fills it for the spot,
//   converted to double: "--" (and "-") count as 1e100, "not def." as
//   -1e100, a cell without value as 0. It is never rounded to the column's
//   precision; the threshold is a double as the clause dialog made it (the
//   dialog's integer value divided by ten to the precision).
// - Stored conditions nest only 16 collections deep: a collection at that
//   depth reads none of its entries (they are skipped like kinds without a
//   class), so a crafted file cannot exhaust the stack.
// - Reading a collection replaces its items; the stored sub-column count
//   is at least 1 and the sub-column not negative; the excluded types keep
//   their high byte and the quality exclusion its low byte, as everywhere.

#include "array/grid/grid_filter.h"
#include "base/persist/load_data.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_column.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class GridDot;
class XLoader;
class XReport;

// What a table whose rows are spots tells the conditions: the row data
// under which its report interface answers the cells of a spot (0 for
// none). The analysis report interfaces implement it.
class DotRowSource
{
public:
    virtual ~DotRowSource();
    virtual ReportInterface::RowData GetDotRowData(const GridDot& dot) const = 0;
};

class DotCondition : public XLoadData
{
public:
    // The kinds, which are also the tags the conditions are stored under.
    enum Kind : short
    {
        KIND_AND = 1,
        KIND_OR = 2,
        KIND_BELOW = 4,
        KIND_ABOVE = 5,
        KIND_LAST = 7,
    };

    explicit DotCondition(short kind) : m_kind(kind) {}
    DotCondition(const DotCondition&) = default;
    DotCondition& operator=(const DotCondition&) = default;
    ~DotCondition() override;

    // A new condition of the same class and content (collections clone
    // their items).
    virtual std::shared_ptr<DotCondition> Clone() const = 0;
    // Whether the spot fulfils the condition in the table.
    virtual bool Test(const XReport& table, const GridDot& dot) const = 0;
    // Takes over the settings of a changed table column; true when the
    // condition uses that column.
    virtual bool UpdateColumn(const XColumn& column);
    virtual SV::String GetText(const XReport& table) const;
    // Completes the condition after it was read.
    virtual void AfterLoad();

    short GetKind() const { return m_kind; }

private:
    short m_kind;
};

using DotConditionPtr = std::shared_ptr<DotCondition>;

// A clause: the spot's value in one column against a threshold.
class DotCellValueCondition : public DotCondition
{
public:
    enum : int
    {
        TAG_COLUMN = 1,
        TAG_THRESHOLD = 2,
        TAG_SUB_ID = 3,
        TAG_SUB_COUNT = 4,
    };

    // Copies the column with its current sub-column and sub-column count.
    DotCellValueCondition(short kind, const XColumn& column, double threshold);
    DotCellValueCondition(const DotCellValueCondition&) = default;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool UpdateColumn(const XColumn& column) override;
    void AfterLoad() override;

    // The spot's cell in the column (its sub-column), as a double.
    double GetCellValue(const XReport& table, const GridDot& dot) const;
    // The column's header, with a blank and the table's sub-header of the
    // current sub-column when the column has more than one.
    static SV::String GetColumnText(const XReport& table, const XColumn& column);
    // The header, the operator and the threshold with the column's
    // precision.
    SV::String GetClauseText(const XReport& table, const char* op) const;

    const XColumn& GetColumn() const { return m_column; }
    double GetThreshold() const { return m_threshold; }
    short GetSubId() const { return m_subId; }
    short GetSubCount() const { return m_subCount; }

private:
    XColumn m_column;
    double m_threshold = 0;
    short m_subId = 0;
    short m_subCount = 1;
};

// Passes when the spot's value is at most the threshold.
class DotCellValueBelowCondition : public DotCellValueCondition
{
public:
    DotCellValueBelowCondition(const XColumn& column = XColumn(), double threshold = 0)
        : DotCellValueCondition(KIND_BELOW, column, threshold)
    {
    }
    DotConditionPtr Clone() const override;
    bool Test(const XReport& table, const GridDot& dot) const override;
    SV::String GetText(const XReport& table) const override;
};

// Passes when the spot's value is at least the threshold.
class DotCellValueAboveCondition : public DotCellValueCondition
{
public:
    DotCellValueAboveCondition(const XColumn& column = XColumn(), double threshold = 0)
        : DotCellValueCondition(KIND_ABOVE, column, threshold)
    {
    }
    DotConditionPtr Clone() const override;
    bool Test(const XReport& table, const GridDot& dot) const override;
    SV::String GetText(const XReport& table) const override;
};

class DotConditionCollection : public SV::LinkHdl, public DotCondition
{
public:
    // The deepest nesting of collections that is read from a file.
    static constexpr short MAX_READ_DEPTH = 16;

    using Items = std::vector<DotConditionPtr>;

    explicit DotConditionCollection(short kind) : DotCondition(kind) {}
    DotConditionCollection(const DotConditionCollection&) = default;

    void Registrate(XLoadList* list, short mode, void* user) override;
    // Every item is asked (no early stop); true when one uses the column.
    bool UpdateColumn(const XColumn& column) override;

    Items& GetItems() { return m_items; }
    const Items& GetItems() const { return m_items; }
    void SetItems(const Items& items) { m_items = items; }
    int32_t GetCount() const { return int32_t(m_items.size()); }
    const DotConditionPtr& GetItem(int32_t i) const { return m_items[size_t(i)]; }
    bool IsEmpty() const { return m_items.empty(); }
    // The nesting depth of this collection while it is read: 1 for the
    // outermost one.
    short GetReadDepth() const { return m_depth; }
    void SetReadDepth(short depth) { m_depth = depth; }

protected:
    // The items cloned into other.
    void CloneItemsInto(DotConditionCollection& other) const;

private:
    // Creates the condition of the kind, reads it and appends it.
    void ReadItem(XLoader* loader, short kind, void* user);

    Items m_items;
    short m_depth = 1;
};

// Every item holds (true when empty).
class AndDotConditionCollection : public DotConditionCollection
{
public:
    AndDotConditionCollection() : DotConditionCollection(KIND_AND) {}
    DotConditionPtr Clone() const override;
    bool Test(const XReport& table, const GridDot& dot) const override;
    SV::String GetText(const XReport& table) const override;
};

// Some item holds (true when empty).
class OrDotConditionCollection : public DotConditionCollection
{
public:
    OrDotConditionCollection() : DotConditionCollection(KIND_OR) {}
    DotConditionPtr Clone() const override;
    bool Test(const XReport& table, const GridDot& dot) const override;
    SV::String GetText(const XReport& table) const override;
};

// The condition of a stored kind, null for a kind without a class.
DotConditionPtr CreateDotCondition(short kind);

class ArrayAnalysisFilter : public XLoadData
{
public:
    enum : int
    {
        TAG_EXCLUSION = 1,
        TAG_ALTERNATIVES = 2,
    };

    // Nothing excluded, no alternatives.
    ArrayAnalysisFilter();
    ArrayAnalysisFilter(const ArrayAnalysisFilter&) = default;
    ArrayAnalysisFilter& operator=(const ArrayAnalysisFilter&) = default;
    ~ArrayAnalysisFilter() override;

    // Whether the spot (with its compare spot, null for none) is a row.
    bool Accepts(const XReport& table, const GridDot& dot, const GridDot* compareDot) const;

    void Registrate(XLoadList* list, short mode, void* user) override;

    const GridDotFilter& GetExclusion() const { return m_exclusion; }
    void SetExclusion(const GridDotFilter& exclusion) { m_exclusion = exclusion; }
    uint16_t GetExcludeDotTypes() const { return m_exclusion.GetExcludeDotTypes(); }
    uint16_t GetExcludeDotQuality() const { return m_exclusion.GetExcludeDotQuality(); }
    OrDotConditionCollection& GetAlternatives() { return *m_alternatives; }
    const OrDotConditionCollection& GetAlternatives() const { return *m_alternatives; }
    const std::shared_ptr<OrDotConditionCollection>& GetAlternativesShared() const
    {
        return m_alternatives;
    }
    // Shares the list (ImportData takes another table's list so).
    void ShareAlternatives(const std::shared_ptr<OrDotConditionCollection>& alternatives);

private:
    void AfterRead(XLoadList* list, short mode, void* user);

    GridDotFilter m_exclusion;
    std::shared_ptr<OrDotConditionCollection> m_alternatives;
};
