/*
 * Forms the cell contents of spot tables: the row number picks a spot, the column's id picks the
 * value and its sub id the channel. GetArrayCellValue answers the row index itself, then tries the
 * probe statistics and then GetDotCellValue, which hands per-channel values on to
 * GetDotValuesCellValue. GetDotNumber yields the same numbers without a cell, and both rest on
 * FormValuesEntry so that they agree. The ratios, log ratios and expressions of slide and compare
 * tables share one RatioRule. FitSpotColumns sets the widest text of the spot columns and can keep
 * its findings for the next call.
 */
#include "array/display/grid_report_interface.h"

#include "array/display/elemental_value.h"
#include "array/grid/feature_value.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/quantify/array_feature.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "graphtable/core/x_report.h"
#include "graphtable/documents/table_draw_window.h"
#include "platform/sv/fraction.h"
#include "platform/sv/map_mode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Upper one of two sentinels: a value from here on counts as missing, one at or below NOT_FORMED
// as not defined. Real numbers lie strictly between.
constexpr double kReportUndefined = GridDotValues::UNDEFINED;

void NotAvailable(CellValue& cell)
{
    cell.SetValue(CellValue::INVALID_NOT_MEASURED);
}

void Text(CellValue& cell, const SV::String& text)
{
    cell.SetAttribute(CellValue::ATTR_LEFT, true);
    cell.SetValue(text);
}

void Number(CellValue& cell, int32_t v)
{
    cell.SetValue(long(v));
}

// The ids GetDotValuesCellValue handles.
bool IsValuesId(int id)
{
    // Must stay in step with the switch in FormValuesEntry, plus 39 for the quality text. An id
    // left out here makes GetDotNumber return false and leaves the cell untouched, instead of
    // "--", when the channel does not exist.
    switch (id) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 22:
    case 37:
    case 38:
    case 39:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
    case 60:
    case 61:
    case 62:
    case 63:
    case 74:
    case 75:
        return true;
    default:
        return false;
    }
}

// The ids of values formed from the spot's own pixels.
bool IsPixelValueId(int id)
{
    // Ids left out here, such as 7, 22, 53, 55 and 62, still reach the switch in FormValuesEntry
    // when a spot has no pixels.
    switch (id) {
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 50:
    case 51:
    case 52:
    case 54:
    case 56:
    case 61:
    case 63:
    case 74:
        return true;
    default:
        return false;
    }
}

bool InRange(double v)
{
    // Both bounds are exclusive, so either sentinel fails the test, and so does a NaN.
    return v > GridDotValues::NOT_FORMED && v < kReportUndefined;
}

// The slide and compare rules for denominator e and numerator f with the
// two cut-offs: kind 0 the ratio, 1 the binary log ratio, 2 the
// expression.
struct RatioRule
{
    // lower and upper bound the band of f / e within which a cut-off is overruled; maximum is the
    // largest ratio shown for a value that was cut off. maximum must be above 0, since its
    // reciprocal and its logarithm are used.
    double maximum, lower, upper;

    // ce and cf tell whether the cut-off applies to the denominator or the numerator. A sentinel
    // in either value gives "--" for all three kinds, before the cut-offs are looked at.
    void Cell(CellValue& cell, double e, double f, bool ce, bool cf, int kind) const
    {
        if (e >= kReportUndefined || f >= kReportUndefined || e <= GridDotValues::NOT_FORMED ||
            f <= GridDotValues::NOT_FORMED) {
            NotAvailable(cell);
            return;
        }
        // Multiplying by e instead of dividing lets e be 0: f cannot be both below and above 0, so
        // the band is then false. With lower 0.5, upper 2 and e = 100 the band holds for f between
        // 50 and 200, both ends excluded.
        const bool band = f < upper * e && f > lower * e;
        if (kind == 0) {
            if ((ce || cf) && !band) {
                if (ce && cf) {
                    cell.SetValue(1.0);
                } else if (e > 1e-10 && f > 1e-10 && std::abs(f / e) < maximum) {
                    // Just one side was cut off and the quotient is still below the maximum, so it
                    // is shown as it is; the return skips the italics that mark a substituted
                    // value.
                    cell.SetValue(f / e);
                    return;
                } else {
                    // A cut-off denominator gives the largest ratio, a cut-off numerator the
                    // smallest. With maximum 100, e = 0 and f = 50, ce set shows 100; with the
                    // roles exchanged the cell shows 0.01.
                    cell.SetValue(ce ? maximum : 1 / maximum);
                }
                cell.SetAttribute(CellValue::ATTR_ITALIC, true);
                return;
            }
            // No ratio to a denominator of 0.
            if (std::abs(e) <= 1e-10)
                NotAvailable(cell);
            else
                cell.SetValue(f / e);
            return;
        }
        if (kind == 1) {
            const double lm = Log(maximum);
            if (!ce && !cf) {
                const double lf = Log(f), le = Log(e);
                // The sentinel has to be tested before the subtraction. For e = 0, le is -1e100,
                // and lf - le would come out near +1e100, which a cell shows as "--" and not as
                // "not def.".
                cell.SetValue(lf <= GridDotValues::NOT_FORMED || le <= GridDotValues::NOT_FORMED
                                  ? GridDotValues::NOT_FORMED
                                  : lf - le);
            } else if (band) {
                // Within the band f lies strictly between two multiples of e, so e cannot be 0
                // here and the quotient can be formed.
                cell.SetValue(Log(f / e));
            } else if (ce && cf) {
                cell.SetValue(0.0);
                cell.SetAttribute(CellValue::ATTR_ITALIC, true);
            } else if (e > 1e-10 && f > 1e-10 && std::abs(Log(f) - Log(e)) < lm) {
                cell.SetValue(Log(f) - Log(e));
            } else {
                // Same rule as for the ratio, on the logarithmic scale: with maximum 8 a cut-off
                // denominator shows 3 and a cut-off numerator -3.
                cell.SetValue(ce ? lm : -lm);
                cell.SetAttribute(CellValue::ATTR_ITALIC, true);
            }
            return;
        }
        // Two cut-offs win over the band here, whereas for the ratio and its logarithm the band is
        // tested first. With a single cut-off outside the band, the denominator's gives "ON" and
        // the numerator's "OFF".
        if (ce && cf) {
            Text(cell, SV::String("NO"));
        } else if ((!ce && !cf) || band) {
            if (std::abs(e) <= 1e-10)
                NotAvailable(cell);
            else
                cell.SetValue(GetElemental::RatioToExpression(f / e));
        } else {
            Text(cell, SV::String(ce ? "ON" : "OFF"));
        }
    }

    // The binary logarithm; below 1e-10 -1e100.
    static double Log(double x) { return x < 1e-10 ? GridDotValues::NOT_FORMED : std::log2(x); }
};

double Normalized(const GridDot& dot, short channel)
{
    // A channel the spot does not have becomes the missing sentinel, which RatioRule turns into
    // "--", so callers need not check the channel.
    if (channel < 0 || channel >= dot.GetChannels()) return kReportUndefined;
    return dot.GetValues(channel).GetNormalized();
}

} // namespace

// ---------------------------------------------------------------------------
// GridReportInterface

GridReportInterface::GridReportInterface(XDocData& data, TableData& table)
    : TableDataReportInterface(data, table)
{
}

GridReportInterface::~GridReportInterface() = default;

// The codes lie above the twelve bits that the cell functions keep with & 0xFFF, so they do not
// touch the column id proper. An unknown operation gives 0.
unsigned short GridReportInterface::GetOperationColumn(short operation)
{
    switch (operation) {
    case 1:
        return 0x1000;
    case 2:
        return 0x2000;
    case 3:
        return 0x3000;
    case 4:
        return 0x4000;
    default:
        return 0;
    }
}

// Only the low byte chooses the column, which also keeps the index from being negative: 0x0104
// gives entry 4, id 61. Entries from 10 on give 0.
unsigned short GridReportInterface::GetElementalColumn(short elemental)
{
    static const unsigned short ids[] = {4, 8, 5, 9, 61, 10, 54, 56, 51, 52};
    const int k = elemental & 0xFF;
    return k < 10 ? ids[k] : 0;
}

// Builds the text from the quality bits: the low three as a number, then one mark per set bit,
// with 0x10 taking precedence over 0x20. For q = 0x42 the text is "2 sat. ", with "ok but " in
// front when the quality does not count as bad. cell may be null when only the text is wanted;
// otherwise bad quality also colours it red.
SV::String GridReportInterface::GetQualityText(const GridDotValues& values, CellValue* cell)
{
    const uint16_t q = values.GetQuality();
    SV::String text;
    if (q & 7) text = SV::String(int(q & 7)) + " ";
    if (q & 0x40) text += "sat. ";
    if (q & 0x80) text += "sd.";
    if (q & 0x10)
        text += "<av. ";
    else if (q & 0x20)
        text += ">av. ";
    // Bit 0x08 and the high byte do not count as remarks: a spot with nothing else set gets
    // neither the red colour nor the "ok but" prefix.
    if ((q & 0xFF & ~0x08) != 0) {
        if (values.HasBadQuality()) {
            if (cell) {
                cell->SetTextColor(SV::Color(SV::COL_RED));
                cell->SetAttribute(CellValue::ATTR_OWN_COLORS, true);
            }
        } else {
            text = SV::String("ok but ") + text;
        }
    }
    return text;
}

namespace {

// What a values column shows for a spot channel's values: a real number,
// a count, the diameter, "not def.", "--", or nothing (an id that is no
// plain value leaves the cell alone).
struct ValuesEntry
{
    enum Kind
    {
        NONE,
        MISSING,
        REAL,
        COUNT,
        DIAMETER,
        NOT_DEFINED
    } kind;
    // Carries meaning for REAL, COUNT and DIAMETER only; the other kinds set it to 0.
    double value;
};

// f is the column's factor and goes into the two per-area values, ids 5 and 9, alone. A new id
// needs a case here and an entry in IsValuesId, and one in IsPixelValueId if it has no meaning for
// a spot without pixels.
ValuesEntry FormValuesEntry(int id, double f, const GridDotValues& v)
{
    const bool integrated = v.IsIntegrated();
    // Corrected values need both steps done; an integrated spot without background still shows its
    // integral, mean and, if its area is not 0, integral per area.
    const bool corrected = v.HasAllFlags(GridDotValues::INTEGRATED | GridDotValues::BACKGROUND);
    const bool normalized = v.GetNormalized() < kReportUndefined;
    // A spot integrated over no pixel has no value of its own: its area,
    // diameter, saturated count, background and quality are shown.
    if (v.HasNoPixels() && IsPixelValueId(id)) return {ValuesEntry::MISSING, 0};
    // The value is an ordinary argument, so the getter has run even when ok is false; its result
    // is then dropped.
    auto put = [](bool ok, double value) {
        return ok ? ValuesEntry{ValuesEntry::REAL, value} : ValuesEntry{ValuesEntry::MISSING, 0};
    };
    switch (id) {
    case 4:
        return put(integrated, v.GetIntegral());
    case 5:
        return put(integrated && v.GetArea() != 0, v.GetIntegralPerArea() * f);
    case 6:
        return put(corrected, v.GetIntegralBkg());
    case 7:
        return {ValuesEntry::COUNT, double(v.GetArea())};
    case 8:
        return put(corrected, v.GetIntegralMinusBkg());
    case 9:
        return put(corrected, v.GetIntegralPerAreaMinusBkg() * f);
    case 10:
    case 11:
        return put(normalized, v.GetNormalizedPercent());
    case 22:
        return {ValuesEntry::DIAMETER, double(short(v.GetDiameter()))};
    case 37:
    case 38:
    case 60:
        return put(normalized, v.GetReference());
    case 50:
        // The deviation as a percentage of the background-corrected integral per area: 15 against
        // 300 gives 5. The sign is removed because the corrected value can be negative, and a
        // divisor near 0 gives "not def." instead of a huge number.
        if (v.GetDeviation() < kReportUndefined && integrated && !v.HasNoBkgPixels()) {
            const double r = v.GetIntegralPerAreaMinusBkg();
            return std::abs(r) > 1e-10 ? put(true, std::abs(v.GetDeviation() * 100 / r))
                                       : ValuesEntry{ValuesEntry::NOT_DEFINED, 0};
        }
        return {ValuesEntry::MISSING, 0};
    case 51:
        return put(v.GetMedian() < kReportUndefined, v.GetMedian());
    case 52:
        return put(v.GetMedian() < kReportUndefined && v.HasBackground(), v.GetMedianMinusBkg());
    case 53:
        // A negative count stands for no count and is shown as "--"; 0 is a real result.
        return v.GetSaturated() >= 0 ? ValuesEntry{ValuesEntry::COUNT, double(v.GetSaturated())}
                                     : ValuesEntry{ValuesEntry::MISSING, 0};
    case 54:
        return put(integrated, v.GetMean());
    case 55:
        return put(corrected, v.GetBackground());
    case 56:
        return put(corrected, v.GetMeanMinusBkg());
    case 61:
        return put(normalized, v.GetNormalized());
    case 62:
        return put(normalized, v.GetBkgNormalized());
    case 63:
        return put(normalized, v.GetLogNormalized());
    case 74:
        return put(v.GetFGDeviation() < kReportUndefined, v.GetFGDeviation());
    case 75:
        return put(v.GetBGDeviation() < kReportUndefined, v.GetBGDeviation());
    default:
        return {ValuesEntry::NONE, 0};
    }
}

// The number a cell holds after SetValue(v): -1e100 or less is "not def.",
// 1e100 or more "--".
double CellNumber(double v)
{
    if (v <= GridDotValues::NOT_FORMED) return GridDotValues::NOT_FORMED;
    if (v >= kReportUndefined) return kReportUndefined;
    return v;
}

// The number of GetDotValuesCellValue's cell ("--" for a value that is not
// there), without forming the cell.
double ValuesNumber(int id, double f, const GridDotValues& v)
{
    const ValuesEntry e = FormValuesEntry(id, f, v);
    switch (e.kind) {
    case ValuesEntry::REAL:
        return CellNumber(e.value);
    case ValuesEntry::COUNT:
    case ValuesEntry::DIAMETER:
        return e.value;
    case ValuesEntry::NOT_DEFINED:
        return GridDotValues::NOT_FORMED;
    // Reached for MISSING. NONE does not occur when called from GetDotNumber, which lets through
    // only ids that have a case in FormValuesEntry.
    default:
        return kReportUndefined;
    }
}

} // namespace

void GridReportInterface::GetDotValuesCellValue(const XColumn& column, const GridDotValues& v,
                                                CellValue& cell)
{
    const int id = column.Id() & 0xFFF;
    // The quality is the one text among these columns and may colour the cell, so it is settled
    // before FormValuesEntry, which has no case for it.
    if (id == 39) {
        Text(cell, GetQualityText(v, &cell));
        return;
    }
    const ValuesEntry e = FormValuesEntry(id, column.GetFactor(), v);
    switch (e.kind) {
    case ValuesEntry::NONE:
        break;
    case ValuesEntry::MISSING:
        NotAvailable(cell);
        break;
    case ValuesEntry::REAL:
        cell.SetValue(e.value);
        break;
    case ValuesEntry::COUNT:
        Number(cell, int32_t(e.value));
        break;
    case ValuesEntry::DIAMETER:
        cell.SetValue(short(e.value));
        break;
    case ValuesEntry::NOT_DEFINED:
        cell.SetValue(CellValue::INVALID_NOT_DEFINED);
        break;
    }
}

// Returning false means that number is untouched and the caller has to form the cell. For a values
// column the result is true even if the channel does not exist; number is then kReportUndefined,
// matching the "--" of GetDotCellValue.
bool GridReportInterface::GetDotNumber(const XColumn& column, const GridDot& dot, double& number)
{
    const int id = column.Id() & 0xFFF;
    // The text column and the columns GetDotCellValue forms otherwise.
    if (!IsValuesId(id) || id == 39) return false;
    const short channel = column.GetSubId();
    number = channel >= 0 && channel < dot.GetChannels()
                 ? ValuesNumber(id, column.GetFactor(), dot.GetValues(channel))
                 : kReportUndefined;
    return true;
}

void GridReportInterface::GetDotCellValue(const XColumn& column, const GridDot& dot,
                                          CellValue& cell)
{
    const int id = column.Id() & 0xFFF;
    const short channel = column.GetSubId();
    const GridSpottingMatrix* owner = dot.GetOwner();
    // Row or column index of the spot at one level of its matrix. The stored pairs count from 0
    // and the table from 1, hence the + 1. A spot without an owner has no place and shows "--".
    auto pair = [&](short level, bool row) {
        if (!owner) {
            NotAvailable(cell);
            return;
        }
        const GridEntry::LPair p = owner->GetPairIndex(&dot, level, true);
        Number(cell, (row ? p.A() : p.B()) + 1);
    };
    switch (id) {
    case 2:
        Text(cell, dot.GetLabel());
        break;
    case 3:
        Text(cell, dot.GetType());
        break;
    case 12:
        Text(cell, dot.GetName());
        break;
    case 13:
        Text(cell, dot.GetIdentifier());
        break;
    case 35:
        Text(cell, dot.GetLink3());
        break;
    case 36:
        Text(cell, dot.GetLink4());
        break;
    case 20:
        Number(cell, dot.GetPosition().X());
        break;
    case 21:
        Number(cell, dot.GetPosition().Y());
        break;
    case 23:
    case 24: {
        const GridEntry::LPair p = dot.GetTotalLogicIndex();
        Number(cell, (id == 23 ? p.A() : p.B()) + 1);
        break;
    }
    case 25:
    case 26:
    case 27:
        // Ids 25, 26 and 27 become levels 1, 2 and 3.
        Text(cell, dot.GetLabelAtLevel(short(id - 24)));
        break;
    case 29:
    // GetPairIndex is asked for levels 2, 1 and 0 for the first, second and third index pair,
    // while the label getters below take 1, 2 and 3 for the same titles. So "Row 1" is pair level
    // 2, but "Row Label 1" is label level 1.
    case 30:
        pair(2, id == 29);
        break;
    case 31:
    case 32:
        pair(1, id == 31);
        break;
    case 33:
    case 34:
        pair(0, id == 33);
        break;
    case 40:
    case 41: {
        // Without a feature the sentinel stays and the cell shows "--". Only a real mean is scaled
        // to percent; sentinels go through unchanged.
        double m = kReportUndefined;
        if (dot.GetFeature())
            m = GetFeatureMeanValue(&GridDotValues::GetNormalized, channel)(*dot.GetFeature());
        cell.SetValue(InRange(m) ? m * 100 : m);
        break;
    }
    case 42:
        Text(cell, dot.GetRowLabelAtLevel(1));
        break;
    case 43:
        Text(cell, dot.GetColLabelAtLevel(1));
        break;
    case 44:
        Text(cell, dot.GetRowLabelAtLevel(2));
        break;
    case 45:
        Text(cell, dot.GetColLabelAtLevel(2));
        break;
    case 46:
        Text(cell, dot.GetRowLabelAtLevel(3));
        break;
    case 47:
        Text(cell, dot.GetColLabelAtLevel(3));
        break;
    default:
        // The remaining ids depend on the channel. If the channel does not exist, a known values
        // column shows "--", and a cell with any other id is left as it is.
        if (channel >= 0 && channel < dot.GetChannels())
            GetDotValuesCellValue(column, dot.GetValues(channel), cell);
        else if (IsValuesId(id))
            NotAvailable(cell);
        break;
    }
}

// ---------------------------------------------------------------------------
// GridDotReportInterface

GridDotReportInterface::GridDotReportInterface(XDocData& data, TableData& table)
    : GridReportInterface(data, table)
{
}

GridDotReportInterface::~GridDotReportInterface() = default;

// Row values count from 1, so row 3 is m_dots[2]. Zero, negative values and values past the end
// give null, which the callers in this class test for.
GridDot* GridDotReportInterface::GetRowDot(const RowData& row) const
{
    const int32_t i = row.Value();
    return i >= 1 && size_t(i) <= m_dots.size() ? m_dots[size_t(i - 1)] : nullptr;
}

// Selection belongs to the spot, so the column plays no part and a whole row is selected or not.
bool GridDotReportInterface::IsCellSelected(const XColumn&, const RowData& row,
                                            const int32_t& index) const
{
    return IsRowSelected(row, index);
}

bool GridDotReportInterface::IsRowSelected(const RowData& row, const int32_t&) const
{
    const GridDot* dot = GetRowDot(row);
    return dot && dot->HasAllFlags(GridEntry::SELECTED);
}

// The change goes through the owning matrix instead of setting the flag on the spot. A row without
// a spot, or a spot without an owner, is ignored.
void GridDotReportInterface::DoSelectCell(const XColumn&, const RowData& row, bool select)
{
    GridDot* dot = GetRowDot(row);
    if (dot && dot->GetOwner()) dot->GetOwner()->Select(dot, select);
}

// Compares a spot with the mean (ids 14 to 19) or the median (64 to 66) of its feature, both taken
// over the value that getter reads. False means the id is not one of these and the cell is
// untouched, so the caller can go on with GetDotCellValue.
bool GridDotReportInterface::GetProbeCellValue(const XColumn& column, const GridDot& dot,
                                               GridDotValuesGetter getter, CellValue& cell)
{
    const unsigned short id = column.Id();
    const bool mean = id >= 14 && id <= 19;
    const bool median = id >= 64 && id <= 66;
    if (!mean && !median) return false;
    const short channel = column.GetSubId();
    // Stays at the sentinel for a spot without a feature, so that each of the nine columns then
    // shows "--".
    double s = kReportUndefined;
    if (dot.GetFeature()) {
        const ArrayFeature& feature = *dot.GetFeature();
        s = mean ? GetFeatureMeanValue(getter, channel)(feature)
                 : GetFeatureMedianValue(getter, channel)(feature);
    }
    const double v = channel >= 0 && channel < dot.GetChannels()
                         ? (dot.GetValues(channel).*getter)()
                         : kReportUndefined;
    switch (id) {
    case 14:
    case 15:
    case 64:
        cell.SetValue(s);
        break;
    case 16:
    case 17:
    case 65:
        // A sentinel is passed on rather than calculated with, the feature's before the spot's.
        // The median column keeps the sign and the mean columns drop it: v = 90 and s = 120 give
        // -30 for id 65 and 30 for id 17.
        if (!InRange(s))
            cell.SetValue(s);
        else if (!InRange(v))
            cell.SetValue(v);
        else
            cell.SetValue(id == 65 ? v - s : std::abs(v - s));
        break;
    default: // 18, 19, 66
        // The difference as a percentage of the feature's value: 90 against 120 gives -25 for id
        // 66 and 25 for id 19. A feature value near 0 cannot be a divisor and shows "not def.",
        // even if the spot's own value is missing.
        if (!InRange(s))
            cell.SetValue(s);
        else if (std::abs(s) <= 1e-10)
            cell.SetValue(GridDotValues::NOT_FORMED);
        else if (!InRange(v))
            cell.SetValue(v);
        else
            cell.SetValue(id == 66 ? (v - s) * 100 / s : std::abs((v - s) * 100 / s));
        break;
    }
    return true;
}

void GridDotReportInterface::GetArrayCellValue(const XColumn& column, const RowData& row,
                                               CellValue& cell) const
{
    const GridDot* dot = GetRowDot(row);
    if (!dot) return;
    if (column.Id() == 1) {
        // The number is the row's place in the report, counted from 1, and not the row value that
        // picks the spot.
        Number(cell, GetTableData().GetReport().GetRowIndexAtData(row) + 1);
        return;
    }
    // Has to come before GetDotCellValue, which has no case for the probe ids and would leave
    // their cells unset.
    if (GetProbeCellValue(column, *dot, m_getter, cell)) return;
    GetDotCellValue(column, *dot, cell);
}

// ---------------------------------------------------------------------------
// Slide and compare ratios

void GridDotReportInterface::GetSlideRatioValue::GetRatio(CellValue& cell, const GridDot& dot,
                                                          short channel,
                                                          const RatioCutOff& cutOff) const
{
    const double e = Normalized(dot, m_master), f = Normalized(dot, channel);
    // The master channel is its own reference: its ratio is 1 whatever the cut-offs say. If its
    // value is missing, the rule below shows "--" instead.
    if (channel == m_master && e < kReportUndefined) {
        cell.SetValue(1.0);
        return;
    }
    RatioRule{m_maximum, m_lower, m_upper}.Cell(cell, e, f, m_masterCutOff(dot), cutOff(dot), 0);
}

void GridDotReportInterface::GetSlideRatioValue::GetLogRatio(CellValue& cell, const GridDot& dot,
                                                             short channel,
                                                             const RatioCutOff& cutOff) const
{
    const double e = Normalized(dot, m_master), f = Normalized(dot, channel);
    // The logarithm of the master's ratio of 1.
    if (channel == m_master && e < kReportUndefined) {
        cell.SetValue(0.0);
        return;
    }
    RatioRule{m_maximum, m_lower, m_upper}.Cell(cell, e, f, m_masterCutOff(dot), cutOff(dot), 1);
}

void GridDotReportInterface::GetSlideRatioValue::GetExpression(CellValue& cell, const GridDot& dot,
                                                               short channel,
                                                               const RatioCutOff& cutOff) const
{
    // The master has no expression against itself; its cell is left as it was.
    if (channel == m_master) return;
    const double e = Normalized(dot, m_master), f = Normalized(dot, channel);
    RatioRule{m_maximum, m_lower, m_upper}.Cell(cell, e, f, m_masterCutOff(dot), cutOff(dot), 2);
}

namespace {

// The spot itself is the denominator and its compare spot the numerator: 100 here and 250 there
// give a ratio of 2.5. Each cut-off is asked about its own spot, a for dot and b for the compare
// spot. With no compare spot the cell shows "--".
void CompareCell(CellValue& cell, const GridDot& dot, short channel, short compareChannel,
                 const RatioCutOff& a, const RatioCutOff& b, const RatioRule& rule, int kind)
{
    const GridDot* other = dot.GetCompareDot();
    if (!other) {
        NotAvailable(cell);
        return;
    }
    rule.Cell(cell, Normalized(dot, channel), Normalized(*other, compareChannel), a(dot), b(*other),
              kind);
}

} // namespace

void GridDotReportInterface::GetCompareRatioValue::GetRatio(CellValue& cell,
                                                            const GridDot& dot) const
{
    // Equal channel numbers get no shortcut as in GetSlideRatioValue, because the numerator comes
    // from the compare spot.
    CompareCell(cell, dot, m_channel, m_compareChannel, m_cutOff, m_compareCutOff,
                RatioRule{m_maximum, m_lower, m_upper}, 0);
}

void GridDotReportInterface::GetCompareRatioValue::GetLogRatio(CellValue& cell,
                                                               const GridDot& dot) const
{
    CompareCell(cell, dot, m_channel, m_compareChannel, m_cutOff, m_compareCutOff,
                RatioRule{m_maximum, m_lower, m_upper}, 1);
}

void GridDotReportInterface::GetCompareRatioValue::GetExpression(CellValue& cell,
                                                                 const GridDot& dot) const
{
    CompareCell(cell, dot, m_channel, m_compareChannel, m_cutOff, m_compareCutOff,
                RatioRule{m_maximum, m_lower, m_upper}, 2);
}

// device may be null, and widths are then counted in characters. kept may be null, and nothing is
// then remembered. The caller has to pass another revision whenever a spot's label or stored text
// changes: the spots are compared by pointer only, so a changed text would otherwise go unnoticed
// and the old width would stay.
void GridDotReportInterface::FitSpotColumns(ReportColumns& columns,
                                            const std::vector<GridDot*>& dots, size_t rows,
                                            const TableDrawWindow* device, SpotTextFit* kept,
                                            uint64_t revision)
{
    if (XColumn* index = columns.ColumnById(1)) {
        // Counts the decimal digits of the largest row number: 999 rows give 3, 1000 give 4, and
        // an empty table still gets 1.
        short digits = 1;
        for (size_t n = rows; n >= 10; n /= 10)
            ++digits;
        index->SetWidestValue(digits);
    }
    // The text columns of the spots: label, type, name, identifier and the
    // two further links. The header counts as a value, so that it too gets
    // the half character of room either side that a cell has.
    static const unsigned short ids[] = {2, 3, 12, 13, 35, 36};
    // Returns a reference so that the walk over the spots copies no text. Only the ids in stored
    // get here, so the default case is id 36.
    auto storedText = [](const GridDot& dot, unsigned short id) -> const SV::String& {
        switch (id) {
        case 12:
            return dot.GetName();
        case 13:
            return dot.GetIdentifier();
        case 35:
            return dot.GetLink3();
        default:
            return dot.GetLink4();
        }
    };
    // Measured on the table window when there is one; else the longest
    // text, a value before the header of the same length (values are mostly
    // digits and capitals, wider than the header's small letters).
    // A text on the window is as wide as the sum of its characters' widths:
    // on a window of pixels at scale 1, each ASCII character's width is
    // measured once and a text of them summed from those (the sum is the
    // text's width in pixels, as the window measures it).
    const bool byCharacters = device && device->GetMapMode().IsPixel() &&
                              device->GetMapMode().GetScaleX() == SV::Fraction(1, 1);
    std::array<int32_t, 128> charWidth;
    // -1 marks a character not yet measured; 0 would not do, as it could be a real width.
    charWidth.fill(-1);
    auto measure = [&](const SV::String& text) {
        if (!device) return int32_t(text.Len());
        if (!byCharacters) return device->GetTextWidth(text);
        int32_t width = 0;
        const char* p = text.GetStr();
        for (uint16_t i = 0, n = text.Len(); i < n; ++i) {
            // A byte above ASCII may begin a character of several bytes:
            // such a text is measured whole.
            if (uint8_t(p[i]) >= 0x80) return device->GetTextWidth(text);
            int32_t& w = charWidth[uint8_t(p[i])];
            if (w < 0) w = device->GetTextWidth(SV::String(p[i]));
            width += w;
        }
        return width;
    };
    // The widest of the spots' texts, the first of equal ones, in one walk
    // over the spots for all the columns. An empty text is never wider than
    // the widest so far (which starts empty, of width 0), and without a
    // window a label no longer than the widest need not be formed.
    struct Fit
    {
        unsigned short id;
        XColumn* column;
        SV::String widest;
        // In the unit of measure: pixels or the window's own unit with a device, characters
        // without one.
        int32_t width;
    };
    // label, type and stored point into this vector further down, so nothing may be added once
    // those pointers are taken.
    std::vector<Fit> fits;
    for (unsigned short id : ids)
        if (XColumn* column = columns.ColumnById(id)) fits.push_back({id, column, {}, 0});
    // What the last fit on this window found stands while the spots and
    // their texts do, for the same text columns.
    auto sameColumns = [&] {
        // kept->widest leaves out the type column, so id 3 is skipped here too. The remaining ids
        // must match in number and order. kept is not tested for null here; reuse calls this only
        // after its own test.
        size_t n = 0;
        for (const Fit& fit : fits)
            if (fit.id != 3) {
                if (n >= kept->widest.size() || kept->widest[n].id != fit.id) return false;
                ++n;
            }
        return n == kept->widest.size();
    };
    // The tests run from cheap to costly, and the first two guard the later uses of kept and
    // device. Comparing the list of spots comes last, as it grows with the table.
    const bool reuse = kept && device && kept->valid && kept->device == device &&
                       kept->charWidth == device->GetCharWidth() &&
                       kept->rowHeight == device->GetRowHeight() && kept->revision == revision &&
                       sameColumns() && kept->dots.size() == dots.size() &&
                       std::equal(dots.begin(), dots.end(), kept->dots.begin());
    if (kept && device && !reuse) {
        // Marked invalid before the new walk and valid again only after the results are stored, so
        // that a fit broken off midway is not reused. The type widths depend on the window and not
        // on the spots; they outlive a new revision and are dropped only when the window or its
        // measures change.
        kept->valid = false;
        if (kept->device != device || kept->charWidth != device->GetCharWidth() ||
            kept->rowHeight != device->GetRowHeight())
            kept->types.clear();
    }
    // The label and the type are formed; the stored texts are read, the
    // columns of them taken apart so that a spot is no walk over the ids.
    Fit* label = nullptr;
    Fit* type = nullptr;
    std::vector<Fit*> stored;
    for (Fit& fit : fits) {
        if (reuse && fit.id != 3) {
            for (const SpotTextFit::Widest& w : kept->widest)
                if (w.id == fit.id) {
                    fit.widest = w.text;
                    fit.width = w.width;
                }
            // Leaves label null and stored empty, so that on reuse the walk below looks at the
            // types alone.
            continue;
        }
        (fit.id == 2 ? label : fit.id == 3 ? type : stored.emplace_back()) = &fit;
    }
    // A type's width: its few texts measured once each.
    auto typeWidth = [&](const SV::String& text) {
        // Without a window the width is just the length, which is not worth keeping and must not
        // mix with widths measured on a window.
        if (!kept || !device) return measure(text);
        for (const auto& [known, width] : kept->types)
            if (known == text) return width;
        const int32_t width = measure(text);
        kept->types.emplace_back(text, width);
        return width;
    };
    GridDotLabels labels;
    SV::String formed;
    // Takes over the text in formed, not a parameter, so width must belong to what formed holds at
    // that moment. After a move formed is assigned anew before it is read. The strict comparison
    // keeps the first of equally wide texts.
    auto take = [&](Fit& fit, int32_t width) {
        if (width > fit.width) {
            fit.widest = std::move(formed);
            fit.width = width;
        }
    };
    for (const GridDot* dot : dots) {
        if (label) {
            if (!device) {
                if (labels.GetLonger(*dot, uint16_t(label->width), formed)) {
                    // The length has to be read before the text is moved out of formed.
                    label->width = int32_t(formed.Len());
                    label->widest = std::move(formed);
                }
            } else {
                formed = labels.Get(*dot);
                if (!formed.IsEmpty()) take(*label, measure(formed));
            }
        }
        if (type && dot->MayHaveType()) {
            formed = dot->GetType();
            if (!formed.IsEmpty()) take(*type, typeWidth(formed));
        }
        for (Fit* fit : stored) {
            const SV::String& t = storedText(*dot, fit->id);
            if (t.IsEmpty()) continue;
            if (const int32_t width = measure(t); width > fit->width) {
                // A stored text is copied only when it becomes the widest so far.
                fit->widest = t;
                fit->width = width;
            }
        }
    }
    // After a reuse the kept results already hold and need no rewriting; only kept->types may have
    // grown.
    if (kept && device && !reuse) {
        kept->device = device;
        kept->charWidth = device->GetCharWidth();
        kept->rowHeight = device->GetRowHeight();
        kept->revision = revision;
        // The pointers serve to recognise the same spots next time and are not followed through
        // kept here.
        kept->dots.assign(dots.begin(), dots.end());
        kept->widest.clear();
        for (const Fit& fit : fits)
            if (fit.id != 3) kept->widest.push_back({fit.id, fit.widest, fit.width});
        kept->valid = true;
    }
    for (Fit& fit : fits) {
        const SV::String header = fit.column->GetHeader();
        // With no spots, or only empty texts, the width is 0 and a header that has a width
        // decides.
        fit.column->SetWidestValue(fit.width >= measure(header) ? fit.widest : header);
    }
}
