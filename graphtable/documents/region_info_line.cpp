/*
 * Shows one cell of a report row in up to three fixed texts and remembers the value text it last
 * showed. The constructor and Set both go through Update, which rewrites each text that exists and
 * uses filler when there is no column; the value also needs a report interface.
 */
#include "graphtable/documents/region_info_line.h"

#include "graphtable/core/x_column.h"
#include "gui/fixed_text_mono.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"

RegionInfoLine::RegionInfoLine(SV::Window* parent, uint16_t nameId, uint16_t valueId,
                               uint16_t unitId, const XColumn* column, int32_t row,
                               const char* format)
    : m_column(column), m_row(row)
{
    if (nameId != 0) m_name = new SV::FixedText(parent, SV::ResId(nameId));
    if (unitId != 0) m_unit = new SV::FixedText(parent, SV::ResId(unitId));
    if (valueId != 0) m_value = new FixedTextMonoSpaced(parent, SV::ResId(valueId), 0);
    // There is no interface yet, so the value starts as filler, while name and unit already come
    // from the column.
    Update(nullptr);
    m_format = SV::String(format ? format : "%8.2f");
}

RegionInfoLine::~RegionInfoLine()
{
    delete m_value;
    delete m_unit;
    delete m_name;
}

void RegionInfoLine::Set(const XColumn* column, int32_t row, const ReportInterface* iface)
{
    m_column = column;
    m_row = row;
    Update(iface);
}

void RegionInfoLine::Update(const ReportInterface* iface) const
{
    const SV::String blanks14 = SV::String().Fill(14);
    if (m_name) m_name->SetText(m_column ? m_column->GetName() : blanks14);
    if (m_unit) m_unit->SetText(m_column ? m_column->GetUnit() : blanks14);
    m_shownValue = m_column && iface ? m_column->GetCellTextFormatted(m_row, iface, 6, 3)
                                     : SV::String().Fill(19);
    if (m_value) m_value->SetText(m_shownValue);
}
