// The profile's bands as table cells, change texts and calibration records.
#include "data1d/profile/d1_units.h"
#include "data1d/profile/img_profile.h"

#include "base/geometry/format_util.h"
#include "calcurves/cali_value_info.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <string>

namespace {

// Turns the profile's bands into table cells, a one-line description and flat arrays for
// calibration, and takes calibrated results back. The quantity records share one layout, total,
// sum, remainder and then the bands, so results must come back in the order the getters wrote
// them. The run-length records hold the bands alone. SetQuantities stores through
// SetConcentrations and then works out the sum and total again from their parts. The arrays belong
// to the caller, who must provide enough room, since only counts are returned.
constexpr long ATTR_HEADER_ROW = 512;

} // namespace

// The order of the checks matters: a missing band reads as not measured, a header row gets only
// its attribute, and a missing column leaves the cell untouched.
void ImgProfile::GetCellValue(const XColumn* column, const Peak* band, CellValue& cell) const
{
    if (!band) {
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        return;
    }
    if (band->IsHeader()) {
        cell.SetAttribute(ATTR_HEADER_ROW, true);
        return;
    }
    if (!column) return;
    const double f = column->GetFactor();
    switch (column->Id()) {
    case 2:
        // The three aggregate bands show a fixed text instead of a number. Other bands show their
        // list index plus one, so index 0 reads 1.
        if (band->IsTotal())
            cell.SetValue(SV::String("Ttl"));
        else if (band->IsSum())
            cell.SetValue(SV::String("Sum"));
        else if (band->IsRemainder())
            cell.SetValue(SV::String("Rem"));
        else
            cell.SetValue(long(m_peaks.FindPeakIndex(*band)) + 1);
        return;
    case 6:
    case 7:
    case 9:
        if (band->IsEmpty()) {
            cell.SetValue(CellValue::INVALID_NOT_MEASURED);
            return;
        }
        // Positions are scaled by the column factor and the table resolution, a height by the
        // factor alone. With factor 1 and resolution 0.1, position 40 shows as 4 while height 40
        // stays 40.
        if (column->Id() == 6)
            cell.SetValue(GetPeakPosition(band) * f * TableResolution());
        else if (column->Id() == 7)
            cell.SetValue(band->GetPeakPosition(GetPeakPositionMode()) * f * TableResolution());
        else
            cell.SetValue(GetPeakHeight(band, PEAK_POS_MAXIMUM) * f);
        return;
    case 31:
        cell.SetValue(Peak::TypeString(band->GetFlags()));
        return;
    default:
        band->GetCellValue(column, cell, PeakAt(m_percentReference), TableResolution());
        return;
    }
}

SV::String ImgProfile::GetLabelText(const XColumn*) const
{
    return SV::String();
}

SV::String ImgProfile::GetPeakDescription(const Peak& band, const D1Units& units) const
{
    auto num = [](long v) { return std::to_string(v); };
    auto dbl = [](double v) { return std::string(FormatUtil::MakeDoubleString(v).GetStr()); };
    auto str = [](const SV::String& s) { return std::string(s.GetStr()); };
    std::string t = band.IsBkg() ? "'Bkg-region " : "'Peak ";
    // Appended piece by piece: a one-character literal + std::string made
    // GCC 12's -O3 -Wrestrict report an overlap that cannot happen.
    t += "(";
    t += num(band.GetStart());
    t += "-";
    t += num(band.GetEnd());
    t += ") ";
    t += str(units.position.GetUnitString(false)) + " in profile " + num(GetNumber()) + " ";
    const SV::String lane = GetName();
    if (lane.Len() > 0) {
        t += "'";
        t += str(lane);
        t += "' ";
    }
    t += "(";
    if (band.GetName().Len() > 0) t += str(band.GetName()) + " ";
    t += dbl(band.GetIntegralMinusBkg()) + " " + str(units.intensity) + " ";
    // A band that is a standard shows its given quantity, even if it also carries a calibrated
    // one; the run length below follows the same precedence.
    if (band.IsQStd())
        t += "quantity std.  " + dbl(band.GetQStd()) + " " + str(units.quantity) + " ";
    else if (band.IsQCalibrated())
        t += "recalc. quantity " + dbl(band.GetQuantity()) + " " + str(units.quantity) + " ";
    if (band.IsRStd())
        t += "runlength std. " + dbl(band.GetRStd()) + " " + str(units.runlength) + " ";
    else if (band.IsRCalibrated())
        t += "recalc. runlength " + dbl(band.GetRunlength()) + " " + str(units.runlength) + " ";
    if (band.IsBkg()) t += " Bkg ";
    // Each piece above ends in a space, which is turned into the closing bracket here: "(12.5 INT
    // " becomes "(12.5 INT)".
    if (!t.empty() && t.back() == '(')
        t.erase(t.size() - 2);
    else if (!t.empty() && t.back() == ' ')
        t.back() = ')';
    else
        t += ")";
    t += "'";
    return SV::String(t.c_str());
}

// ------------------------------------------------------ quantity records

long ImgProfile::GetIntensities(CaliValueInfo* it) const
{
    for (const Peak* p : {&m_total, &m_sum, &m_remainder})
        *it++ = CaliValueInfo{0.0, p->GetIntegralMinusBkg(), 0};
    return long(m_peaks.GetIntensities(it)) + 3;
}

// Same layout as GetIntensities, with the intensity spread over the band's width: 600 over a width
// of 30 with factor 0.5 gives 10.
long ImgProfile::GetDensities(CaliValueInfo* it) const
{
    const double f = DensityFactor();
    for (const Peak* p : {&m_total, &m_sum, &m_remainder})
        *it++ = CaliValueInfo{0.0, p->GetIntegralMinusBkg() / p->GetWidth() * f, 0};
    return long(m_peaks.GetDensities(it, f)) + 3;
}

long ImgProfile::SetConcentrations(const CaliValueInfo* it)
{
    m_total.SetQuantity(it[0]);
    m_sum.SetQuantity(it[1]);
    m_remainder.SetQuantity(it[2]);
    // Without a band list there is nothing past the third record to read. The flag is cleared
    // after the values are stored, so the aggregates end up uncalibrated.
    if (!m_peaks) {
        for (Peak* p : {&m_total, &m_sum, &m_remainder})
            p->ClearFlags(PEAK_FLAG_QCALIBRATED);
        return 3;
    }
    return long(m_peaks.SetQuantities(it + 3)) + 3;
}

// With a band list, the sum and total taken from the records are only provisional and are replaced
// below; the remainder keeps its record's value.
long ImgProfile::SetQuantities(const CaliValueInfo* it)
{
    const long n = SetConcentrations(it);
    if (!m_peaks) return n;
    m_sum.SetQuantity(m_peaks.SumQuantity());
    // One invalid band is enough to make the sum uncalibrated. Otherwise the sum is calibrated,
    // and marked as soon as one band is marked.
    if (m_peaks.FindPeakIndexWithFlags(PEAK_FLAG_QINVALID) != PEAK_NONE) {
        m_sum.ClearFlags(PEAK_FLAG_QCALIBRATED);
    } else {
        m_sum.AddFlags(PEAK_FLAG_QCALIBRATED);
        m_sum.SetFlag(PEAK_FLAG_QMARKED,
                      m_peaks.FindPeakIndexWithFlags(PEAK_FLAG_QMARKED) != PEAK_NONE);
        m_sum.ClearFlags(PEAK_FLAG_QINVALID);
    }
    // Read only now, because the block above may have changed the sum's flag.
    const bool sum = m_sum.IsQCalibrated();
    const bool rem = m_remainder.IsQCalibrated();
    // An uncalibrated part counts as 0. Sum 12 and remainder 3 give 15; with the remainder
    // uncalibrated the total holds 12 but loses its calibrated flag below.
    const double q = (sum ? m_sum.GetQuantity() : 0.0) + (rem ? m_remainder.GetQuantity() : 0.0);
    m_total.SetQuantity(q);
    if (sum && rem)
        m_total.SetFlag(PEAK_FLAG_QMARKED, m_sum.HasSomeFlags(PEAK_FLAG_QMARKED) ||
                                               m_remainder.HasSomeFlags(PEAK_FLAG_QMARKED));
    else
        m_total.ClearFlags(PEAK_FLAG_QCALIBRATED);
    return n;
}

// ---------------------------------------------------- run-length records

long ImgProfile::GetPositions(CaliValueInfo* it) const
{
    for (const Peak& p : m_peaks)
        *it++ = CaliValueInfo{p.GetRunlength(), GetPeakPosition(&p), 0};
    return long(m_peaks.size());
}

long ImgProfile::SetRunlengthes(const CaliValueInfo* it)
{
    // The sum has no run length of its own, so this flag is dropped on every path; only the marked
    // flag follows the bands.
    m_sum.ClearFlags(PEAK_FLAG_RCALIBRATED);
    if (!m_peaks || m_peaks.size() == 0) {
        m_sum.ClearFlags(PEAK_FLAG_RMARKED);
        return 0;
    }
    const long n = m_peaks.SetRunlengthes(it);
    m_sum.SetFlag(PEAK_FLAG_RMARKED,
                  m_peaks.FindPeakIndexWithFlags(PEAK_FLAG_RMARKED) != PEAK_NONE);
    return n;
}

// -------------------------------------------------------------- standards

long ImgProfile::GetQStds(double* stds, double* values, long* handles, LaneIndex lane) const
{
    long n = 0;
    for (auto it = m_peaks.begin(); it != m_peaks.end(); ++it) {
        if (!it->IsQStd()) continue;
        stds[n] = it->GetQStd();
        values[n] = it->GetIntegralMinusBkg();
        // Lane in the upper bits, band index in the lower 16: lane 2, band 5 gives 131077. The
        // cast keeps the index out of the lane bits.
        if (handles) handles[n] = (long(lane) << 16) | long(uint16_t(m_peaks.indexOf(it)));
        ++n;
    }
    return n;
}

// Uses the formula of GetDensities, so standards and records are on one scale.
long ImgProfile::GetCStds(double* stds, double* values, long* handles, LaneIndex lane) const
{
    const double f = DensityFactor();
    long n = 0;
    for (auto it = m_peaks.begin(); it != m_peaks.end(); ++it) {
        if (!it->IsQStd()) continue;
        stds[n] = it->GetQStd();
        values[n] = it->GetIntegralMinusBkg() / it->GetWidth() * f;
        if (handles) handles[n] = (long(lane) << 16) | long(uint16_t(m_peaks.indexOf(it)));
        ++n;
    }
    return n;
}

long ImgProfile::GetRStds(double* stds, double* positions) const
{
    long n = 0;
    for (const Peak& p : m_peaks) {
        if (!p.IsRStd()) continue;
        stds[n] = p.GetRStd();
        // The same position source as in GetPositions, so standards and bands can be compared.
        positions[n] = GetPeakPosition(&p);
        ++n;
    }
    return n;
}

DPoint ImgProfile::GetQStdPoint(PeakIndex index) const
{
    // An index outside the list gives the point (0, 0). Whether the band is a standard is not
    // checked.
    if (index < 0 || size_t(index) >= m_peaks.size()) return DPoint(0, 0);
    const Peak& p = m_peaks.GetPeakAt(index);
    return DPoint(p.GetQStd(), p.GetIntegralMinusBkg());
}

DPoint ImgProfile::GetRStdPoint(PeakIndex index) const
{
    if (index < 0 || size_t(index) >= m_peaks.size()) return DPoint(0, 0);
    const Peak& p = m_peaks.GetPeakAt(index);
    return DPoint(p.GetRStd(), GetPeakPosition(&p));
}
