/*
 * Turns one band into table cell contents by column id, and carries calibration data between a
 * band list and an array of CaliValueInfo records. The cell path picks a number from the band's
 * data, scales it by the column factor and, for positions and widths, by the resolution. A value
 * that is absent either leaves the cell as the caller passed it or sets one of two invalid states,
 * depending on the column. The calibration path matches records to bands purely by list order, so
 * the list must not be resorted or resized between reading values out and writing results back.
 */
#include "data1d/peak/peak.h"
#include "data1d/peak/peak_list.h"

#include "data1d/profile/img_profile.h"

#include "calcurves/cali_value_info.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <cmath>

namespace {

constexpr long ATTR_CALIBRATION_MARK = 4;
constexpr double TINY = 1e-10;

// A calibrated value: "not def." when the calibration failed, "--" when
// there is none, else the value with the calibration's mark.
void CalibratedCell(CellValue& cell, bool invalid, bool calibrated, bool marked, double value)
{
    // The failure flag is tested first, so a band that is flagged invalid and also counts as
    // calibrated shows "not def." and its number stays hidden.
    if (invalid)
        cell.SetValue(CellValue::INVALID_NOT_DEFINED);
    else if (!calibrated)
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
    else {
        cell.SetValue(value);
        cell.SetAttribute(ATTR_CALIBRATION_MARK, marked);
    }
}

// |standard - value|, in percent of the standard when asked: "--" without
// both, "not def." for a failed calibration or a standard too small.
void DifferenceCell(CellValue& cell, bool both, bool invalid, double standard, double value,
                    bool percent)
{
    // Zero, negative and NaN standards all fail the negated comparison, which keeps them out of
    // the percent division; the plain difference accepts such a standard.
    if (!both)
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
    else if (invalid || (percent && !(standard > TINY)))
        cell.SetValue(CellValue::INVALID_NOT_DEFINED);
    else {
        const double diff = std::fabs(standard - value);
        // A standard of 50 and a value of 45 give 5, or 10 in percent.
        cell.SetValue(percent ? diff * 100 / standard : diff);
    }
}

} // namespace

// Columns with ids from 0x400A up are percentages of ref, the others use this band alone. A null
// column, an unknown id or a case whose condition fails without an else writes nothing, so the
// caller must pass a cell whose present content is acceptable as the result.
void Peak::GetCellValue(const XColumn* column, CellValue& cell, const Peak* ref,
                        double resolution) const
{
    if (!column) return;
    const Data& d = *m_data;
    const double f = column->GetFactor();
    // A zero, negative or NaN resolution counts as 1, which leaves positions in their stored unit
    // apart from the column factor.
    const double r = resolution > 0 ? resolution : 1.0;
    const bool empty = IsEmpty();
    const double width = GetWidth();
    switch (column->Id()) {
    case 2:
        // The three summary kinds are tested before the parent lookup, so they show their label
        // and not a row number. Other bands show their index plus one, so index 0 reads 1; a band
        // the parent does not find gets no value.
        if (IsTotal())
            cell.SetValue(SV::String("Ttl"));
        else if (IsSum())
            cell.SetValue(SV::String("Sum"));
        else if (IsRemainder())
            cell.SetValue(SV::String("Rem"));
        else if (d.parent) {
            const PeakIndex i = d.parent->GetPeakIndex(*this);
            if (i >= 0) cell.SetValue(long(i) + 1);
        }
        break;
    case 4:
        cell.SetValue(d.name);
        break;
    case 6:
        // Column 6 lets the parent work out the position for this band, while column 7 computes it
        // in the band from the parent's position mode. Without a parent both fall back to the
        // stored pos.
        if (!empty) cell.SetValue((d.parent ? d.parent->GetPeakPosition(this) : d.pos) * f * r);
        break;
    case 7:
        if (!empty) {
            const double pos = d.parent ? GetPeakPosition(d.parent->GetPeakPositionMode()) : d.pos;
            cell.SetValue(pos * f * r);
        }
        break;
    case 9:
        if (!empty) cell.SetValue(d.height * f);
        break;
    case 10:
        if (!empty) cell.SetValue(width * f * r);
        break;
    case 11:
        cell.SetValue(d.integral * f);
        break;
    case 13:
        cell.SetValue(d.background * f);
        break;
    case 14:
        cell.SetValue((d.integral - d.background) * f);
        break;
    case 15:
        if (IsQStd())
            cell.SetValue(d.qStd);
        else
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        break;
    case 16:
        CalibratedCell(cell, HasSomeFlags(PEAK_FLAG_QINVALID), IsQCalibrated(),
                       HasSomeFlags(PEAK_FLAG_QMARKED), d.quantity);
        break;
    case 17:
        if (IsRStd())
            cell.SetValue(d.rStd);
        else
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        break;
    case 18:
        CalibratedCell(cell, HasSomeFlags(PEAK_FLAG_RINVALID), IsRCalibrated(),
                       HasSomeFlags(PEAK_FLAG_RMARKED), d.runlength);
        break;
    case 19:
    case 20:
        // Both ids share one path; the comparison with 20 switches from the absolute difference to
        // percent.
        DifferenceCell(cell, IsQStd() && IsQCalibrated(), HasSomeFlags(PEAK_FLAG_QINVALID), d.qStd,
                       d.quantity, column->Id() == 20);
        break;
    case 21:
    case 22:
        DifferenceCell(cell, IsRStd() && IsRCalibrated(), HasSomeFlags(PEAK_FLAG_RINVALID), d.rStd,
                       d.runlength, column->Id() == 22);
        break;
    case 23:
        if (!empty) cell.SetValue(double(d.start) * f * r);
        break;
    case 24:
        if (!empty) cell.SetValue(double(d.end) * f * r);
        break;
    case 25:
        if (!empty) cell.SetValue(double(d.maxPos) * f * r);
        break;
    case 26:
        if (!empty) cell.SetValue(d.ePos * f * r);
        break;
    case 27:
        if (!empty) cell.SetValue(d.variance * f);
        break;
    case 28:
        // The factor scales the width here and therefore divides: integral 120, background 20,
        // width 5 and factor 2 give 100 / 10 = 10.
        if (!empty) cell.SetValue((d.integral - d.background) / (width * f));
        break;
    case 31:
        cell.SetValue(TypeString(d.flags));
        break;
    case 0x400A:
        if (!empty && ref && ref->GetWidth() > 0)
            cell.SetValue(width * 100 * f * r / ref->GetWidth());
        break;
    case 0x400B:
        // Only the magnitude of the reference is tested, so a negative reference is accepted and
        // one near zero leaves the cell unwritten.
        if (ref && std::fabs(ref->GetIntegral()) > TINY)
            cell.SetValue(d.integral * 100 / ref->GetIntegral() * f);
        break;
    case 0x400D:
        if (ref && std::fabs(ref->GetBackground()) > TINY)
            cell.SetValue(d.background * 100 / ref->GetBackground() * f);
        break;
    case 0x400E:
        if (ref && std::fabs(ref->GetIntegralMinusBkg()) > TINY)
            cell.SetValue((d.integral - d.background) * 100 / ref->GetIntegralMinusBkg() * f);
        break;
    case 0x400F:
        if (ref && IsQStd() && ref->IsQStd() && ref->GetQStd() != 0)
            cell.SetValue(d.qStd * 100 / ref->GetQStd());
        else
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        break;
    case 0x4010:
        // A missing reference or calibration is "--", while a failed calibration or a reference
        // quantity near zero is "not def."; the division is reached only after both tests.
        if (!ref || !IsQCalibrated())
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        else if (HasSomeFlags(PEAK_FLAG_QINVALID) || !(std::fabs(ref->GetQuantity()) > TINY))
            cell.SetValue(CellValue::INVALID_NOT_DEFINED);
        else {
            cell.SetValue(d.quantity * 100 / ref->GetQuantity());
            cell.SetAttribute(ATTR_CALIBRATION_MARK, HasSomeFlags(PEAK_FLAG_QMARKED));
        }
        break;
    default:
        break;
    }
}

// -------------------------------------------------- band list calibration

namespace {

// State of a measured band: 2 marks a band without background.
long MeasuredState(const Peak& p)
{
    // The comparison is exact, so even a tiny background other than zero yields state 0.
    return p.GetBackground() == 0.0 ? 2 : 0;
}

} // namespace

// The caller provides room for size() records. Iteration goes through the const begin(), so
// reading does not detach data shared with other copies.
int32_t PeakList::GetIntensities(CaliValueInfo* it) const
{
    for (const Peak& p : *this) {
        *it++ = CaliValueInfo{0.0, p.GetIntegralMinusBkg(), MeasuredState(p)};
    }
    return int32_t(size());
}

// Integral 120, background 20, width 5 and factor 2 give 100 / 5 * 2 = 40.
int32_t PeakList::GetDensities(CaliValueInfo* it, double factor) const
{
    for (const Peak& p : *this) {
        *it++ =
            CaliValueInfo{0.0, p.GetIntegralMinusBkg() / p.GetWidth() * factor, MeasuredState(p)};
    }
    return int32_t(size());
}

int32_t PeakList::SetQuantities(const CaliValueInfo* it)
{
    // The non-const begin() calls uniquedata(), so leaving here keeps a list without data or bands
    // away from it. The record pointer is not read in that case.
    if (size() == 0) return 0;
    for (Peak& p : *this)
        p.SetQuantity(*it++);
    return int32_t(size());
}

int32_t PeakList::SetRunlengthes(const CaliValueInfo* it)
{
    if (size() == 0) return 0;
    // Record k goes to band k, as in SetQuantities, so the array must hold at least size()
    // records.
    for (Peak& p : *this)
        p.SetRunlength(*it++);
    return int32_t(size());
}
