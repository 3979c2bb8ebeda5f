/*
 * Divides a column's value in a row by the same column's value in a reference row and gives the
 * result as a percentage. Both values come from the referenced column's own GetCellValue, and the
 * interface picks the reference row. Clones point to the same referenced column, which has to
 * outlive them too.
 */
#include "graphtable/core/percent_column.h"

#include "graphtable/core/report_interface.h"

#include <cmath>

namespace {

// Set by OR, so id 0x0012 becomes 0x4012, and an id that already has the bit stays unchanged.
constexpr unsigned short kPercentIdBit = 0x4000;

} // namespace

PercentColumn::PercentColumn(const XColumn& ref, short precision, short index, int width,
                             unsigned short flags)
    : XColumn(static_cast<unsigned short>(ref.Id() | kPercentIdBit), CellValue::TYPE_DOUBLE,
              ref.GetName(), precision, index, width,
              static_cast<unsigned short>(flags | COL_PERCENT)),
      m_ref(&ref)
{
    SetUnit("%", 1.0);
    SetFlags(static_cast<unsigned short>(flags | COL_PERCENT));
}

PercentColumn::PercentColumn(const PercentColumn& other) = default;

SV::String PercentColumn::Name() const
{
    return ClassName();
}

std::unique_ptr<XColumn> PercentColumn::Clone() const
{
    return std::make_unique<PercentColumn>(*this);
}

void PercentColumn::GetCellValue(const int32_t& row, const ReportInterface* iface,
                                 CellValue& cell) const
{
    // Copying the caller's cell hands its settings on to the referenced column.
    CellValue v = cell;
    CellValue r(CellValue::TYPE_DOUBLE, 0, 0);
    if (m_ref) {
        m_ref->GetCellValue(row, iface, v);
        if (iface) {
            // The reference row is the interface's to choose.
            const int32_t refRow =
                const_cast<ReportInterface*>(iface)->GetReferenceRowData(*m_ref, row);
            m_ref->GetCellValue(refRow, iface, r);
        }
    }
    const double dv = double(v);
    const double dr = double(r);
    // The order of the tests decides the outcome. A reference of -5 passes the fabs test and is
    // caught by dr < 1e-10 below, giving "not measured", while 0 is already "not defined" here.
    // Values 50 and 200 pass both and give 25.
    if (dr <= -1e100 || dv <= -1e100 || std::fabs(dr) < 1e-10)
        cell.SetValue(CellValue::INVALID_NOT_DEFINED);
    else if (dr >= 1e100 || dv >= 1e100 || dr < 1e-10)
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
    else
        cell.SetValue(dv * 100.0 / dr);
}

// Id, unit and flag are formed as in PercentColumn, but GetCellValue is not overridden, so
// evaluation stays with the base class.
OldPercentColumn::OldPercentColumn(const XColumn& ref, short precision, short index, int width,
                                   unsigned short flags)
    : XColumn(static_cast<unsigned short>(ref.Id() | kPercentIdBit), CellValue::TYPE_DOUBLE,
              ref.GetName(), precision, index, width,
              static_cast<unsigned short>(flags | COL_PERCENT)),
      m_ref(&ref)
{
    SetUnit("%", 1.0);
    SetFlags(static_cast<unsigned short>(flags | COL_PERCENT));
}

OldPercentColumn::OldPercentColumn(const OldPercentColumn& other) = default;

std::unique_ptr<XColumn> OldPercentColumn::Clone() const
{
    return std::make_unique<OldPercentColumn>(*this);
}
