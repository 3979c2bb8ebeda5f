/*
 * Fills report tables with one row per grid spot and supplies their columns, cell values, units
 * and sort order for array, slide and compare results. InitRows collects the spots by a grid
 * visitor and gives each row the 1-based position of its spot, which the lookups of cells and keys
 * rely on. For a sort, BeginSort forms numbers and serial keys, then SortOrder or the compare
 * methods use them, and EndSort drops the numbers but keeps the keys for later. The last order is
 * remembered, so that SpotsKeepOrder can tell whether changed spots still fit it. InitColumns of
 * the derived classes prepares the value getter or ratio object before cells are read.
 */
#include "modules/array-measurement/grid_results_report.h"

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitor.h"
#include "framework/data/x_data.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_draw_window.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/norm_definition_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The spots in visiting order.
class AddReportRowsVisitor : public GridVisitor
{
public:
    // Holds a reference to the caller's vector, which must outlive the walk; the pointers stored
    // are those of the grid's own spots, not copies.
    explicit AddReportRowsVisitor(std::vector<GridDot*>& dots) : m_dots(dots) {}
    int32_t VisitDot(GridDot& dot) override
    {
        m_dots.push_back(&dot);
        return 1;
    }

private:
    std::vector<GridDot*>& m_dots;
};

// The same in the oriented order of the field and spotting matrices.
class AddReportRowsOrientedVisitor : public OrientedGridVisitor
{
public:
    // Differs from the plain visitor only in its base class, which decides the order in which the
    // spots arrive.
    explicit AddReportRowsOrientedVisitor(std::vector<GridDot*>& dots) : m_dots(dots) {}
    int32_t VisitDot(GridDot& dot) override
    {
        m_dots.push_back(&dot);
        return 1;
    }

private:
    std::vector<GridDot*>& m_dots;
};

// Compares instead of subtracting, since a difference of two int32_t values can overflow: for the
// lowest value and 1 this gives -1, while the subtraction would leave the range.
int Sign(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------- base

GridResultsReportInterface::GridResultsReportInterface(GridDocData& data)
    : GridDotReportInterface(data, data), m_table(data), m_grid(data.GetArrayData())
{
}

GridResultsReportInterface::~GridResultsReportInterface() = default;

// Turns the normalisation's elemental number into the member function that reads a spot's value: 4
// picks the mean minus background, and a number outside 1 to 5, such as 0, picks the integral. The
// array and slide InitColumns call it before anything else.
void GridResultsReportInterface::InitValueGetter() const
{
    GridDotValuesGetter getter;
    switch (m_grid.GetNormalisationParameter().GetElemental()) {
    case 1:
        getter = &GridDotValues::GetMean;
        break;
    case 2:
        getter = &GridDotValues::GetMedian;
        break;
    case 3:
        getter = &GridDotValues::GetIntegralMinusBkg;
        break;
    case 4:
        getter = &GridDotValues::GetMeanMinusBkg;
        break;
    case 5:
        getter = &GridDotValues::GetMedianMinusBkg;
        break;
    default:
        getter = &GridDotValues::GetIntegral;
        break;
    }
    Mutable().SetValueGetter(getter);
}

void GridResultsReportInterface::AddColumnSet(ReportColumns& columns,
                                              void (*set)(ReportColumns&, short&)) const
{
    // A column set already present is left as it is, so repeated InitColumns calls neither
    // duplicate columns nor reset them. The set function advances the index, which starts at 1, by
    // reference.
    if (columns.GetCount() != 0) return;
    short index = 1;
    set(columns, index);
}

void GridResultsReportInterface::RecalcWidths() const
{
    // The widths are recalculated for a table window; without one there is nothing to do.
    if (TableDrawWindow* window = m_table.GetTableWindow())
        m_table.RecalcColumnsWidth(window, true);
}

// Recalculates the widths first and then invalidates the window, so the repaint already uses the
// new widths.
void GridResultsReportInterface::ColumnsChanged() const
{
    RecalcWidths();
    XData* data = m_table.GetXData();
    if (data) data->InvalidateWindow(m_table.XId());
}

void GridResultsReportInterface::FitIndexAndLabel(const std::vector<GridDot*>& dots) const
{
    // The spots are passed in rather than taken from GetDots, because InitRows calls this before
    // it hands its new list over.
    FitSpotColumns(m_table.GetColumns(), dots, dots.size(), m_table.GetTableWindow(), &m_textFit,
                   m_table.GetTextRevision());
}

void GridResultsReportInterface::FitColumns() const
{
    FitIndexAndLabel(GetDots());
    ColumnsChanged();
}

int GridResultsReportInterface::DoCompareCell(const XColumn& column, const RowData& a,
                                              const RowData& b) const
{
    const GridDot* da = GetRowDot(a);
    const GridDot* db = GetRowDot(b);
    // Covers two rows of the same spot and also two rows without one; past the next line both
    // spots exist.
    if (da == db) return 0;
    if (!da || !db) return da ? 1 : -1;
    const unsigned short id = column.Id();
    // Column 23 orders by total row and then column, 24 by column and then row. Spots at (1, 5)
    // and (2, 3) therefore stand in that order under 23 and the other way round under 24.
    if (id == 23 || id == 24) {
        const SortKey* ka = KeyOf(a);
        const SortKey* kb = KeyOf(b);
        GridEntry::LPair pa, pb;
        // During a sort the pairs come from the keys made by BeginSort; outside one they are asked
        // from the spots.
        if (ka && kb) {
            pa = GridEntry::LPair(ka->totalRow, ka->totalCol);
            pb = GridEntry::LPair(kb->totalRow, kb->totalCol);
        } else {
            pa = da->GetTotalLogicIndex();
            pb = db->GetTotalLogicIndex();
        }
        const int rows = Sign(pa.A(), pb.A());
        const int cols = Sign(pa.B(), pb.B());
        if (id == 23) return rows != 0 ? rows : cols;
        return cols != 0 ? cols : rows;
    }
    if (id != 2) {
        const size_t ia = size_t(a.Value() - 1), ib = size_t(b.Value() - 1);
        // The prepared numbers are used only while they match the keys in size. EndSort empties
        // them, so a comparison outside a sort builds both cells instead.
        if (!m_sortNumbers.empty() && m_sortKeys.size() == m_sortNumbers.size()) {
            if (const int c = CellValue::CompareNumbers(m_sortNumbers[ia], m_sortNumbers[ib]))
                return c;
        } else {
            CellValue ca(column.GetCellType(), 0, 0);
            CellValue cb(column.GetCellType(), 0, 0);
            GetCellValue(column, a, ca);
            GetCellValue(column, b, cb);
            if (const int c = ca.compare(cb)) return c;
        }
    }
    // Equal values, and the label column throughout, fall back on the place in the grid, which
    // gives spots with the same value a definite order.
    return CompareSerialRows(a, *da, b, *db);
}

// Prepares a sort in one walk: the column's numbers are read anew each time, the spots' keys only
// if the grid, the orientation or the need for total indices changed. Must come before SortOrder,
// and EndSort closes what it opens.
void GridResultsReportInterface::BeginSort(const XColumn& column) const
{
    const std::vector<GridDot*>& dots = GetDots();
    const bool oriented = (m_grid.GetReportParameter().GetOptions() & 1) != 0;
    const unsigned short id = column.Id();
    const bool totals = id == 23 || id == 24;
    const short type = column.GetCellType();
    // Only cells of type double or invalid are sorted by number. The label and the total index
    // columns need none, and other types are left to the cell comparison.
    const bool numbers =
        id != 2 && !totals && (type == CellValue::TYPE_DOUBLE || type == CellValue::TYPE_INVALID);
    m_sortNumbers.clear();
    if (numbers) m_sortNumbers.resize(dots.size());
    // The spots' keys stand while the spots and their places do: formed
    // again only after a change of the grid.
    const bool kept = m_keyedDots.size() == dots.size() &&
                      m_keyedRevision == m_table.GetTextRevision() && m_keyedOriented == oriented &&
                      (m_keyedTotals || !totals) && m_sortKeys.size() == dots.size() &&
                      std::equal(dots.begin(), dots.end(), m_keyedDots.begin());
    // From here to EndSort KeyOf hands out keys.
    m_sorting = true;
    if (!kept) m_sortKeys.resize(dots.size());
    // In one walk over the spots, each spot and its values fetched some
    // spots ahead (both lie apart, the spots in their matrices' arrays, the
    // values in blocks of their own). The index on level 2 is the place of
    // the spot's matrix: formed once per matrix; those on levels 1, 0 and -1
    // (the spot's place in its matrix) at once.
    constexpr size_t kAhead = 8;
    auto fetch = [&](size_t i) {
        // The spot itself is fetched 16 places ahead and its values 8 ahead. The second fetch
        // reads the spot to find the values, so the spot should have arrived by then.
        if (!kept && i + 2 * kAhead < dots.size())
            for (size_t b = 0; b < sizeof(GridDot); b += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(dots[i + 2 * kAhead]) + b);
        if (numbers && i + kAhead < dots.size() && dots[i + kAhead] &&
            std::as_const(*dots[i + kAhead]).GetChannels() > 0)
            __builtin_prefetch(&std::as_const(*dots[i + kAhead]).GetValues(0));
    };
    const GridSpottingMatrix* matrix = nullptr;
    int32_t place = -1;
    for (size_t i = 0; i < dots.size(); ++i) {
        fetch(i);
        const GridDot* dot = dots[i];
        if (numbers) {
            // The key straight from the spot's values where the column's
            // cell is a plain value; the cell itself otherwise.
            const RowData row(int32_t(i + 1));
            double number = 0;
            // A missing spot or a column without a plain number takes the slower way through the
            // cell, converted to double. SpotsKeepOrder forms its number likewise, and the two
            // must stay alike for its comparison to hold.
            if (!dot || !GetCellNumber(column, row, number)) {
                CellValue cell(type, 0, 0);
                GetCellValue(column, row, cell);
                number = double(cell);
            }
            m_sortNumbers[i] = number;
        }
        // With keys still valid only the number was needed. A missing spot gets no key; m_bySerial
        // is emptied for such a list further down.
        if (kept || !dot) continue;
        SortKey& key = m_sortKeys[i];
        // Spots of one matrix follow one another, so the place is asked again only when the owner
        // changes. A spot without an owner has its place asked every time, since nothing can be
        // carried over.
        if (dot->GetOwner() != matrix || !matrix) {
            matrix = dot->GetOwner();
            place = dot->GetSerialIndex(2, !oriented);
        }
        key.serial[0] = place;
        if (matrix) {
            int32_t sub = -1;
            matrix->GetOwnSerialIndices(dot, !oriented, key.serial[1], sub);
            // Levels 0 and -1 share one value, the spot's place in its matrix, so the fourth
            // element never decides after the third.
            key.serial[2] = key.serial[3] = sub;
        } else {
            key.serial[1] = key.serial[2] = key.serial[3] = -1;
        }
        // Total indices are asked only for the columns that sort by them; otherwise zeros stand
        // here and m_keyedTotals records that they are not usable.
        const GridEntry::LPair total = totals ? dot->GetTotalLogicIndex() : GridEntry::LPair(0, 0);
        key.totalRow = total.A();
        key.totalCol = total.B();
    }
    // With the old keys kept, m_bySerial still fits them and needs no new sort.
    if (kept) return;
    // The list and the conditions the keys were formed under are stored together; the next call
    // compares against all of them.
    m_keyedDots.assign(dots.begin(), dots.end());
    m_keyedRevision = m_table.GetTextRevision();
    m_keyedOriented = oriented;
    m_keyedTotals = totals;
    // The spots by their serial indices; none where two spots share them
    // (or a spot is missing), which only the rows' order tells apart.
    m_bySerial.resize(dots.size());
    for (size_t i = 0; i < dots.size(); ++i)
        m_bySerial[i] = uint32_t(i);
    auto serialLess = [&](uint32_t a, uint32_t b) {
        return std::lexicographical_compare(m_sortKeys[a].serial, m_sortKeys[a].serial + 4,
                                            m_sortKeys[b].serial, m_sortKeys[b].serial + 4);
    };
    std::sort(m_bySerial.begin(), m_bySerial.end(), serialLess);
    // After sorting, neighbours that are not strictly ascending share their indices. The emptied
    // list then fails the size check in SortOrder, which falls back on comparing tuples.
    for (size_t i = 0; i < dots.size(); ++i)
        if (!dots[i] || (i > 0 && !serialLess(m_bySerial[i - 1], m_bySerial[i]))) {
            m_bySerial.clear();
            break;
        }
}

namespace {

// A number as an unsigned key in the same order (no NaN; -0 as 0), 1 and
// above; 0 before every number.
uint64_t OrderedKey(double x)
{
    // Adding no special case for -0 would give it a key of its own, below that of +0, though both
    // compare equal.
    if (x == 0) x = 0.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // Positive numbers get the top bit set, negative ones have all bits turned, so a larger
    // magnitude gives a smaller key. 1.0 becomes 0xBFF0000000000000, 0 becomes 0x8000000000000000
    // and -1.0 becomes 0x400FFFFFFFFFFFFF, which keeps their order as unsigned numbers.
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

// The items in the order of their keys, equal keys in the order given: a
// radix sort of a byte a pass, passes in which every key has the same byte
// left out (whole numbers leave their low bytes 0).
void SortByKey(std::vector<std::pair<uint64_t, uint32_t>>& items)
{
    std::vector<std::pair<uint64_t, uint32_t>> other(items.size());
    uint32_t count[8][257] = {};
    // All eight histograms are made in one walk; they stay right between passes, because a pass
    // moves items but does not change them. Counts sit one slot higher than their byte, so that
    // the sums below give start positions.
    for (const auto& item : items)
        for (int b = 0; b < 8; ++b)
            ++count[b][((item.first >> (8 * b)) & 0xFF) + 1];
    for (int b = 0; b < 8; ++b) {
        uint32_t* c = count[b];
        // One slot holding the full count means that every key has this byte in common, and the
        // pass would move nothing. An empty list leaves here in each round as well.
        if (std::find(c + 1, c + 257, uint32_t(items.size())) != c + 257) continue;
        // Afterwards c[v] is the number of items with a smaller byte. For the bytes 3, 1, 3 the 1
        // starts at place 0 and the 3s at place 1.
        for (int d = 1; d < 257; ++d)
            c[d] += c[d - 1];
        // Items are placed in their present order, which keeps equal bytes as the lower passes
        // left them; the whole sort depends on this.
        for (const auto& item : items)
            other[c[(item.first >> (8 * b)) & 0xFF]++] = item;
        items.swap(other);
    }
}

} // namespace

// Forms what a row is sorted by, shared by SortOrder and SpotsKeepOrder so that both judge by the
// same tuple. Returns false for a number that has no place in an order. A value 2.5 with serial
// indices 1, 0, 3, 3 gives the number 2.5 and the key 1, 1, 0, 3, 3.
inline bool GridResultsReportInterface::Tuple(unsigned short id, const SortKey& k, bool numbers,
                                              double x, SortItem& item)
{
    item.number = 0.0;
    if (id == 23 || id == 24) {
        item.key[0] = id == 23 ? k.totalRow : k.totalCol;
        item.key[1] = id == 23 ? k.totalCol : k.totalRow;
        // The unused elements are zeroed because SameTuple and the sort compare all five.
        item.key[2] = item.key[3] = item.key[4] = 0;
        return true;
    }
    int32_t first = 0;
    if (numbers) {
        // Classed by the number comparison itself: a value equal to 0 and
        // to 1 is equal to everything ("not def.", or no number); "--"
        // comes before even the lowest number.
        if (CellValue::CompareNumbers(x, 0.0) == 0 && CellValue::CompareNumbers(x, 1.0) == 0)
            return false;
        first = CellValue::CompareNumbers(x, -HUGE_VAL) < 0 ? 0 : 1;
        // For "--" the number is set to 0, so such rows tie on it and are ordered by their serial
        // indices alone.
        item.number = first ? x : 0.0;
    }
    item.key[0] = first;
    for (int s = 0; s < 4; ++s)
        item.key[1 + s] = k.serial[s];
    return true;
}

// Writes into order the present row positions in sorted sequence. Returns false where rows cannot
// be put as tuples, for instance with a text column or a row without a spot; order is then not to
// be used.
bool GridResultsReportInterface::SortOrder(const XColumn& column,
                                           const std::vector<ReportRow>& rows, int direction,
                                           std::vector<uint32_t>& order) const
{
    const unsigned short id = column.Id();
    const bool numbers = !m_sortNumbers.empty();
    // The keys must belong to the present spots, and a column without numbers must be one that is
    // ordered by keys alone.
    if (!m_ownSortOrder || m_sortKeys.size() != GetDots().size() ||
        (numbers && m_sortNumbers.size() != m_sortKeys.size()) ||
        (!numbers && id != 2 && id != 23 && id != 24))
        return false;
    // Each row's comparison as a tuple compared from its first element on:
    // a number column's number (after the class: "--" before every number)
    // and the serial indices; the label the serial indices alone; the index
    // columns their total logic indices, rows or columns first.
    using Item = SortItem;
    const size_t n = rows.size();
    // The tuple of a spot (false where its number gives no order).
    auto tuple = [&](size_t spot, Item& item) {
        return Tuple(id, m_sortKeys[spot], numbers, numbers ? m_sortNumbers[spot] : 0.0, item);
    };
    // Every row's spot, once each where every spot has one row.
    bool each = n == m_sortKeys.size();
    std::vector<uint32_t> placeOf(each ? n : 0, UINT32_MAX);
    for (size_t p = 0; p < n; ++p) {
        const int32_t value = rows[p].GetData().Value();
        if (value < 1 || size_t(value) > m_sortKeys.size() || !GetDots()[size_t(value - 1)])
            return false;
        // Once a spot has come up twice, the remaining rows are still checked for valid values,
        // but their places are no longer needed.
        if (!each) continue;
        uint32_t& place = placeOf[size_t(value - 1)];
        if (place != UINT32_MAX) each = false;
        place = uint32_t(p);
    }
    // The tuples by spot: when none changed since the last sort by the same
    // column the same way, the spots keep the order of that sort.
    std::vector<Item> bySpot;
    if (each) {
        bySpot.resize(n);
        for (size_t spot = 0; spot < n; ++spot) {
            if (!tuple(spot, bySpot[spot])) return false;
            bySpot[spot].place = placeOf[spot];
        }
    }
    SortMemo& memo = m_sortMemo;
    if (each && memo.id == id && memo.direction == direction && memo.keys.size() == n &&
        std::equal(bySpot.begin(), bySpot.end(), memo.keys.begin(), SameTuple)) {
        order.resize(n);
        // The memo holds spots, not rows, so it survives a rearrangement of the rows. With sorted
        // 2, 0, 1 and rows showing the spots 2, 0, 1, placeOf is 1, 2, 0 and the order comes out
        // as 0, 1, 2.
        for (size_t i = 0; i < n; ++i)
            order[i] = placeOf[memo.sorted[i]];
        return true;
    }
    // The order given, kept for the next sort by the column the same way.
    auto remember = [&] {
        memo.id = id;
        memo.sub = column.GetSubId();
        memo.direction = direction;
        // This empties bySpot, and the loop below reads order, so it has to be the last step after
        // order is complete.
        memo.keys = std::move(bySpot);
        memo.sorted.resize(n);
        for (size_t i = 0; i < n; ++i)
            memo.sorted[i] = uint32_t(rows[order[i]].GetData().Value() - 1);
        return true;
    };
    // Where every spot's serial indices are its own, a row's tuple orders
    // it by its number class and number, then by the place of its spot in
    // the serial order: one radix sort of the numbers over the spots laid
    // out in that order (ties keep it), turned for a descending sort.
    if (each && m_bySerial.size() == n && id != 23 && id != 24) {
        std::vector<std::pair<uint64_t, uint32_t>> keyed(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t spot = m_bySerial[i];
            const Item& item = bySpot[spot];
            // Key 0 puts "--" before every number, whose keys begin at 1. In the label column each
            // item gets 0, every pass is skipped and the serial order stands.
            keyed[i] = {item.key[0] == 0 ? 0 : OrderedKey(item.number), spot};
        }
        SortByKey(keyed);
        order.resize(n);
        // Filling from the end reverses the serial tie-break along with the numbers, as turning
        // the whole tuple does. No two tuples are equal here, so nothing else needs keeping in
        // order.
        for (size_t i = 0; i < n; ++i)
            order[direction < 0 ? n - 1 - i : i] = placeOf[keyed[i].second];
        return remember();
    }
    std::vector<Item> items(n);
    for (size_t p = 0; p < n; ++p) {
        const size_t spot = size_t(rows[p].GetData().Value() - 1);
        if (each)
            items[p] = bySpot[spot];
        else if (!tuple(spot, items[p]))
            return false;
        // The position in the given rows replaces whatever place the tuple carried, since it is
        // both the result and the last tie-break.
        items[p].place = uint32_t(p);
    }
    // Compares the class first, then the number, then the four remaining elements. The number is 0
    // for label and index columns and has no effect there.
    auto less = [](const Item& a, const Item& b) {
        if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
        if (a.number != b.number) return a.number < b.number;
        for (int s = 1; s < 5; ++s)
            if (a.key[s] != b.key[s]) return a.key[s] < b.key[s];
        return false;
    };
    // Equal tuples keep the rows' order, as a stable sort would (the
    // numbers here are never NaN: such a number is equal to every other and
    // gives no order of its own, above).
    if (direction < 0)
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            // Descending swaps the tuples but not the places, so rows with equal tuples stay in
            // their given order in both directions.
            return less(b, a) || (!less(a, b) && a.place < b.place);
        });
    else
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            return less(a, b) || (!less(b, a) && a.place < b.place);
        });
    order.resize(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = items[i].place;
    if (!each) {
        // With spots repeated or left out, the order says nothing about one row per spot, and an
        // older memo must not pass for the current one.
        memo = SortMemo();
        return true;
    }
    return remember();
}

// Tells whether the table would still be in sorted order after the values of the given spots
// changed, without sorting again. It answers true only when rows, memo and the newly formed tuples
// all agree; false is the answer in doubt.
bool GridResultsReportInterface::SpotsKeepOrder(const std::vector<const GridDot*>& spots) const
{
    const XReport& report = m_table;
    const XColumn* column = report.GetColumns().ColumnById(report.GetSortColumnId());
    const short sub = report.GetSortColSubId();
    // An unsorted table keeps its rows' order (Resort leaves it).
    if (!column || !column->IsSortable() || sub < 0 || sub >= column->GetSubCount()) return true;
    const ReportRows& rows = report.GetRowList();
    const std::vector<GridDot*>& dots = GetDots();
    const size_t n = dots.size();
    if (n < 2 && size_t(rows.GetCount()) == n) return true;
    const unsigned short id = column->Id();
    const SortMemo& memo = m_sortMemo;
    const int direction = report.GetSortDirection() < 0 ? -1 : 1;
    // The rows stand in the order the last sort by the column gave, one
    // row a spot.
    if (size_t(rows.GetCount()) != n || memo.id != id || memo.sub != sub ||
        memo.direction != direction || memo.sorted.size() != n || memo.keys.size() != n ||
        m_sortKeys.size() != n)
        return false;
    // Row values are 1-based and the memo's spots 0-based, hence the added 1. One row out of place
    // means the table was rearranged since that sort.
    for (size_t i = 0; i < n; ++i)
        if (rows[int32_t(i)].GetData().Value() != int32_t(memo.sorted[i]) + 1) return false;
    // The label and the index columns order by the spots' places alone.
    if (id == 2 || id == 23 || id == 24) return true;
    // The column reads its cell for the sub id set on it, so the sorted one must be chosen before
    // the numbers are formed.
    column->SetSubId(sub);
    for (const GridDot* spot : spots) {
        const auto at = std::find(dots.begin(), dots.end(), spot);
        if (at == dots.end()) return false;
        // The position in the list gives the row value, the serial key and the remembered tuple of
        // this spot.
        const auto k = size_t(at - dots.begin());
        // The spot's key as the sort forms it (BeginSort).
        const RowData row(int32_t(k + 1));
        double number = 0;
        if (!GetCellNumber(*column, row, number)) {
            CellValue cell(column->GetCellType(), 0, 0);
            GetCellValue(*column, row, cell);
            number = double(cell);
        }
        SortItem item{};
        // Asks for an unchanged tuple, not merely an unchanged position: going from 5 to 6 between
        // neighbours 1 and 9 still answers false.
        if (!Tuple(id, m_sortKeys[k], true, number, item) || !SameTuple(item, memo.keys[k]))
            return false;
    }
    return true;
}

// Leaves the place out, as it depends on the rows and not on the spot's value.
bool GridResultsReportInterface::SameTuple(const SortItem& a, const SortItem& b)
{
    return a.number == b.number && std::equal(a.key, a.key + 5, b.key);
}

void GridResultsReportInterface::EndSort() const
{
    // Makes KeyOf return null again, while the keys themselves stay for the next BeginSort to
    // check and reuse. The numbers go, because cell values can change without the keys becoming
    // outdated.
    m_sorting = false;
    m_sortNumbers.clear();
}

const GridResultsReportInterface::SortKey*
GridResultsReportInterface::KeyOf(const RowData& row) const
{
    const int32_t i = row.Value();
    // Outside a sort, or with a spot list of another size, callers get null and ask the spots
    // directly.
    if (!m_sorting || m_sortKeys.size() != GetDots().size()) return nullptr;
    return i >= 1 && size_t(i) <= m_sortKeys.size() ? &m_sortKeys[size_t(i - 1)] : nullptr;
}

int GridResultsReportInterface::CompareSerialRows(const RowData& a, const GridDot& da,
                                                  const RowData& b, const GridDot& db) const
{
    const SortKey* ka = KeyOf(a);
    const SortKey* kb = KeyOf(b);
    // Both keys or none: mixing a stored key with freshly asked indices is avoided.
    if (!ka || !kb) return CompareSerial(da, db);
    for (int k = 0; k < 4; ++k)
        if (const int c = Sign(ka->serial[k], kb->serial[k])) return c;
    return 0;
}

int GridResultsReportInterface::CompareSerial(const GridDot& a, const GridDot& b) const
{
    const bool oriented = (m_grid.GetReportParameter().GetOptions() & 1) != 0;
    // From the matrix's place down to the spot's place within it, the first difference decides.
    // These are the levels that BeginSort stores in serial, in the same sequence and with the same
    // orientation flag, so both ways must be changed together.
    for (short level : {short(2), short(1), short(0), short(-1)})
        if (const int c =
                Sign(a.GetSerialIndex(level, !oriented), b.GetSerialIndex(level, !oriented)))
            return c;
    return 0;
}

int GridResultsReportInterface::DoCompareKeyedRows(const XColumn& column, const RowData& a,
                                                   const CellValue& keyA, const RowData& b,
                                                   const CellValue& keyB, int direction) const
{
    const unsigned short id = column.Id();
    // These columns are ordered by places in the grid, so the cell keys handed in are not used for
    // them.
    if (id == 2 || id == 23 || id == 24) return DoCompareRows(column, a, b, direction);
    const GridDot* da = GetRowDot(a);
    const GridDot* db = GetRowDot(b);
    int c = 0;
    if (da != db) {
        if (!da || !db)
            c = da ? 1 : -1;
        else if (!(c = keyA.compare(keyB)))
            c = CompareSerialRows(a, *da, b, *db);
    }
    const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
    // The direction turns the complete result, tie-break and missing spots included, so a
    // descending sort puts rows without a spot last.
    return direction < 0 ? -sign : sign;
}

void GridResultsReportInterface::NotifySelectionChanged()
{
    m_table.UpdateChanges(GridDocData::CHG_CURRENT_DOT | GridDocData::CHG_SCROLL_IMAGE |
                          GridDocData::CHG_EDIT_SELECT);
}

void GridResultsReportInterface::NotifyColumnChanged(const XColumn& column)
{
    if (const auto* url = dynamic_cast<const URLColumn*>(&column)) {
        int slot = 0;
        // Maps the four link columns to the grid's link slots 1 to 4. Another URL column keeps
        // slot 0 and its link is not stored in the grid.
        switch (column.Id()) {
        case 12:
            slot = 1;
            break;
        case 13:
            slot = 2;
            break;
        case 35:
            slot = 3;
            break;
        case 36:
            slot = 4;
            break;
        default:
            break;
        }
        if (slot) m_grid.SetUrlLink(slot, UrlLink(url->GetName(), url->GetUrlLink()));
    }
    // The document is marked as changed for columns of every kind, not just for links.
    m_table.SetDirty();
}

void GridResultsReportInterface::CollectDots(std::vector<GridDot*>& dots) const
{
    // The count is held at 0 or above before the cast, as a negative one would turn into a huge
    // size.
    dots.reserve(size_t(std::max<int32_t>(m_grid.GetEntryCount(3, 0), 0)));
    // Bit 0 of the report options picks the oriented walk. BeginSort and CompareSerial test the
    // same bit, so that serial order and row order speak of one orientation.
    if (m_grid.GetReportParameter().GetOptions() & 1) {
        AddReportRowsOrientedVisitor visitor(dots);
        m_grid.Accept(visitor);
    } else {
        AddReportRowsVisitor visitor(dots);
        m_grid.Accept(visitor);
    }
}

// Walks the grid again and compares spot pointers in sequence, so a spot exchanged or moved is
// noticed even when the count is the same. The cheap count check comes first.
bool GridResultsReportInterface::RowsAreCurrent(const ReportRows& rows) const
{
    if (size_t(rows.GetCount()) != GetDots().size()) return false;
    std::vector<GridDot*> dots;
    CollectDots(dots);
    return dots == GetDots();
}

int32_t GridResultsReportInterface::InitRows(ReportRows& rows) const
{
    // Changed data empties the table, which leads into the rebuilding below; otherwise existing
    // rows are kept and only their count is returned.
    if (m_table.HasChanges(GridDocData::CHG_DATA)) {
        rows.Clear();
        rows.Reserve(100);
        rows.SetLastSelIndex(-1);
    }
    if (rows.GetCount() == 0) {
        XReport& report = m_table;
        // Without global labeling an ascending sort by the label column is given up before the
        // rows are built, leaving them in the order of the walk.
        if (!m_grid.IsGlobalLabeling() && report.GetSortColumnId() == 2 &&
            report.GetSortDirection() == 1)
            report.SortBy(0xFFFF, 0, 1);
        std::vector<GridDot*> dots;
        CollectDots(dots);
        rows.Reserve(int32_t(dots.size()));
        for (size_t i = 0; i < dots.size(); ++i)
            rows.AddRow(ReportRow(2, int32_t(i + 1), false));
        FitIndexAndLabel(dots);
        // The local list is moved away here, so the column fitting that reads it has to come
        // before. The rows just added are numbered after exactly this list.
        Mutable().SetDots(std::move(dots));
        // The window that asked for the rows repaints them: no invalidation
        // from here (it would ask again).
        RecalcWidths();
    }
    return rows.GetCount();
}

// The base offers no plain numbers; false makes BeginSort and SpotsKeepOrder go through
// GetCellValue.
bool GridResultsReportInterface::GetCellNumber(const XColumn&, const RowData&, double&) const
{
    return false;
}

// ---------------------------------------------------------------- filter

bool ArrayResultsReportInterface::GetCellNumber(const XColumn& column, const RowData& row,
                                                double& number) const
{
    const GridDot* dot = GetRowDot(row);
    // Column 1 is refused as well as a missing spot, so its value is taken from the cell.
    return dot && column.Id() != 1 && GetDotNumber(column, *dot, number);
}

void ArrayResultsReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                               CellValue& cell) const
{
    GetArrayCellValue(column, row, cell);
}

void ArrayResultsReportInterface::InitColumns(ReportColumns& columns) const
{
    // The value getter is chosen before the columns are set up; link headers and units follow once
    // the set exists and is sorted.
    InitValueGetter();
    AddColumnSet(columns, &GridDotReportInterface::InitArrayColumns);
    columns.Sort();
    InitUrlColumnsHeader(columns, &m_grid);
    InitColumnUnits(columns);
}

void ArrayResultsReportInterface::InitColumnUnits(ReportColumns& columns) const
{
    XData* data = m_table.GetXData();
    auto* image = data ? dynamic_cast<GrayScaleImage*>(data->GetDocData(XID_ARRAY_IMAGE)) : nullptr;
    if (image) {
        const ResUnit& resolution = image->GetViewResolution();
        SV::String activity;
        if (const auto raw = image->GetImageRawData()) {
            activity = raw->GetActivityUnit();
            // The digits and the maximum come from the raw data. Without raw data the grid's data
            // unit stays as it was and the activity text below is empty.
            const short digits = short(raw->GetActivityDigits(0));
            m_grid.SetDataUnit(DataUnit(activity, digits, raw->GetMaxActivity(), 0.0));
        }
        // Both sides are converted from the view's unit before they are multiplied, so the area is
        // a product of two converted lengths.
        const double area = XUnit::GetFactor(resolution.GetUnit(), resolution.GetWidth()) *
                            XUnit::GetFactor(resolution.GetUnit(), resolution.GetHeight());
        InitArrayColumnsUnit(columns, activity, resolution.GetUnitString(), area);
    }
    // Done without an image too, since InitColumns relies on it for widths and repainting.
    ColumnsChanged();
}

// ---------------------------------------------------------------- slide

bool SlideResultsReportInterface::GetCellNumber(const XColumn& column, const RowData& row,
                                                double& number) const
{
    const unsigned short id = column.Id();
    // Ratio, expression and log ratio are worked out by m_ratio in GetCellValue, not read from the
    // spot, so a sort has to take them from the cell.
    if (id == 57 || id == 58 || id == 59) return false;
    const GridDot* dot = GetRowDot(row);
    return dot && id != 1 && GetDotNumber(column, *dot, number);
}

RatioCutOff SlideResultsReportInterface::GetCutOff(short channel) const
{
    // A channel outside the grid gets a default cut-off instead of an access beyond the channel
    // list; the master index passed by InitColumns goes through the same check.
    if (channel < 0 || channel >= m_grid.GetChannels()) return RatioCutOff();
    return m_grid.GetChannelInfo(channel).GetRatioCutOff();
}

void SlideResultsReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                               CellValue& cell) const
{
    const unsigned short id = column.Id();
    if (id == 57 || id == 58 || id == 59) {
        const GridDot* dot = GetRowDot(row);
        if (!dot) return;
        // The sub id of a ratio column names the channel set against the master, and the cut-off
        // is that of this channel.
        const short channel = column.GetSubId();
        const RatioCutOff cutOff = GetCutOff(channel);
        if (id == 57)
            m_ratio.GetRatio(cell, *dot, channel, cutOff);
        else if (id == 58)
            m_ratio.GetExpression(cell, *dot, channel, cutOff);
        else
            m_ratio.GetLogRatio(cell, *dot, channel, cutOff);
        return;
    }
    GetArrayCellValue(column, row, cell);
}

void SlideResultsReportInterface::InitColumns(ReportColumns& columns) const
{
    InitValueGetter();
    const RatioParameter& ratio = m_grid.GetRatioParameter();
    const short master = ratio.GetMasterIndex();
    // The ratio object is renewed on each call, even when the columns already exist, so changed
    // limits or another master reach the cells. The cast is needed because the method is const.
    const_cast<SlideResultsReportInterface&>(*this).m_ratio =
        GetSlideRatioValue(master, ratio.GetMaxRatio(), ratio.GetLowerRatio(),
                           ratio.GetUpperRatio(), GetCutOff(master));
    AddColumnSet(columns, &GridDotReportInterface::InitSlideColumns);
    // The channel count is applied before sorting, so the columns are arranged in their final
    // extent.
    InitSlideColumnsChannelCount(columns, m_grid.GetChannels());
    columns.Sort();
    InitUrlColumnsHeader(columns, &m_grid);
    InitColumnUnits(columns);
}

void SlideResultsReportInterface::InitColumnUnits(ReportColumns& columns) const
{
    XData* data = m_table.GetXData();
    auto* image = data ? dynamic_cast<MultiGrayScaleImage*>(data->GetDocData(XID_ARRAY_MULTI_IMAGE))
                       : nullptr;
    if (image) {
        const auto& common = image->GetCommonParameter();
        m_grid.SetDataUnit(DataUnit(common.GetActivityUnit(), common.GetActivityDigits(),
                                    common.GetMaxActivity(), 0.0));
        InitSlideColumnsUnit(columns, common.GetActivityUnit());
    }
    (void)InitRatioHeaders(columns);
    // Runs whether or not a header changed, because the units may have changed by themselves.
    ColumnsChanged();
}

// Puts the normalisation method into the titles: a method text "Mean" gives "Ratio (Mean)" and
// "Log Ratio (Mean)". Returns whether a name really differed, which lets RefreshRatioHeaders skip
// the repaint otherwise.
bool SlideResultsReportInterface::InitRatioHeaders(ReportColumns& columns) const
{
    const SV::String method = NormalisationMethodText(m_grid.GetNormalisationParameter());
    bool changed = false;
    for (const auto& [id, title] : {std::pair<unsigned short, const char*>{57, "Ratio"},
                                    std::pair<unsigned short, const char*>{59, "Log Ratio"}}) {
        XColumn* column = columns.ColumnById(id);
        if (!column) continue;
        const SV::String name = SV::String(title) + " (" + method + ")";
        if (column->GetName() == name) continue;
        column->SetName(name);
        changed = true;
    }
    return changed;
}

void SlideResultsReportInterface::RefreshRatioHeaders() const
{
    if (InitRatioHeaders(m_table.GetColumns())) ColumnsChanged();
}

// ---------------------------------------------------------------- compare

CompareResultsReportInterface::CompareResultsReportInterface(GridDocData& data)
    : GridResultsReportInterface(data), m_compareArray(data.GetCompareData())
{
}

SV::String CompareResultsReportInterface::GetSubHeaderText(const XColumn& column)
{
    return SV::String(column.GetSubId() == 1 ? "Client" : "Master");
}

void CompareResultsReportInterface::GetCellValue(const XColumn& column, const RowData& row,
                                                 CellValue& cell) const
{
    const GridDot* dot = GetRowDot(row);
    if (!dot) return;
    switch (column.Id()) {
    case 1:
        // The number shown is the row's present position counted from 1, so it follows the table's
        // order and not the spot.
        cell.SetValue(int32_t(GetTableData().GetReport().GetRowIndexAtData(row) + 1));
        return;
    case 57:
        m_ratio.GetRatio(cell, *dot);
        return;
    case 59:
        m_ratio.GetLogRatio(cell, *dot);
        return;
    case 0x7000:
        m_ratio.GetExpression(cell, *dot);
        return;
    default:
        break;
    }
    const short sub = column.GetSubId();
    if (sub == 1) {
        // The client's value is read from the spot linked to this one through its matrix. Without
        // a matrix or a linked spot the cell stays as it was passed in, and the sub id has not
        // been touched yet.
        const GridDot* other = dot->GetOwner() ? dot->GetOwner()->GetCompareDot(dot) : nullptr;
        if (!other) return;
        // GetDotCellValue takes the channel from the sub id, while this table uses the sub id for
        // master and client. The channel is therefore lent to the column for the call.
        column.SetSubId(m_clientChannel);
        GetDotCellValue(column, *other, cell);
    } else {
        column.SetSubId(m_masterChannel);
        GetDotCellValue(column, *dot, cell);
    }
    // Puts the master or client number back; otherwise the next cell of this column would take a
    // channel for it.
    column.SetSubId(sub);
}

void CompareResultsReportInterface::InitColumns(ReportColumns& columns) const
{
    auto& self = const_cast<CompareResultsReportInterface&>(*this);
    XData* data = m_table.GetXData();
    const auto* elemental =
        data ? static_cast<const ElementalData*>(data->GetData(XID_ARRAY_ELEMENTAL)) : nullptr;
    if (elemental) {
        // The limits, channels and cut-offs come from the elemental data, not from the grid's own
        // ratio parameter as in the slide table.
        const ElementalRatioParameter& p = elemental->GetRatioParameter();
        self.m_ratio = GetCompareRatioValue(
            p.GetMaxRatio(), p.GetLowerRatio(), p.GetUpperRatio(), p.GetMasterIndex(),
            p.GetClientIndex(), elemental->GetMasterCutOff(), elemental->GetClientCutOff());
        self.m_masterChannel = p.GetMasterIndex();
        self.m_clientChannel = p.GetClientIndex();
    } else {
        // Without elemental data the ratio object has its defaults and both sides read channel 0.
        self.m_ratio = GetCompareRatioValue();
        self.m_masterChannel = 0;
        self.m_clientChannel = 0;
    }
    AddColumnSet(columns, &GridDotReportInterface::InitCompareColumns);
    SortColumnsByIndex(columns);
    InitUrlColumnsHeader(columns, &m_grid);
    InitColumnUnits(columns);
}

void CompareResultsReportInterface::InitColumnUnits(ReportColumns&) const
{
    // No unit is set for this table, but the widths and the window still have to follow the
    // columns.
    ColumnsChanged();
}
