/*
 * Serves cells by looking them up in another table: the row is translated by that table's
 * interface, and the column with the stored foreign id is then evaluated there. Unit and factor
 * are copied from that column by InitUnit, which the constructor and both setters run. The foreign
 * table is held as a plain pointer that copies and clones share and that is not deleted here.
 */
#include "graphtable/core/foreign_column.h"

#include "graphtable/core/column_evaluation_guard.h"
#include "graphtable/core/x_report.h"

ForeignColumn::ForeignColumn(unsigned short id, short type, const SV::String& name, short precision,
                             short index, int width, XReport* foreign, unsigned short foreignId,
                             unsigned short flags)
    : XColumn(id, type, name, precision, index, width,
              static_cast<unsigned short>(flags | COL_FOREIGN)),
      m_foreignId(foreignId), m_foreign(foreign)
{
    InitUnit();
}

ForeignColumn::ForeignColumn(const ForeignColumn& other) = default;

SV::String ForeignColumn::Name() const
{
    return ClassName();
}

std::unique_ptr<XColumn> ForeignColumn::Clone() const
{
    return std::make_unique<ForeignColumn>(*this);
}

SV::String ForeignColumn::GetParameter() const
{
    return WriteParameterTokens() + SV::String(unsigned(m_foreignId)) + " ";
}

void ForeignColumn::SetParameter(const SV::String& text)
{
    // The base reader returns the index of the first token it did not use; tokens count from 0, so
    // a result of 3 makes the fourth token the foreign id.
    const int next = ReadParameterTokens(text);
    m_foreignId = text.GetToken(uint16_t(next), ' ').ToUShort();
}

void ForeignColumn::SetForeignId(unsigned short id)
{
    m_foreignId = id;
    InitUnit();
}

void ForeignColumn::SetForeignReport(XReport* table)
{
    m_foreign = table;
    InitUnit();
}

void ForeignColumn::InitUnit()
{
    // Without a table or a matching column, the unit and factor set earlier stay in place.
    if (!m_foreign) return;
    const XColumn* c = m_foreign->GetColumns().ColumnById(m_foreignId);
    if (!c) return;
    SetUnit(c->GetUnitWithoutBrackets(), c->GetFactor());
    AddFlags(COL_HEADER_CHANGED);
}

ReportInterface* ForeignColumn::GetForeignReportInterface() const
{
    return m_foreign ? m_foreign->GetReportInterface() : nullptr;
}

void ForeignColumn::GetCellValue(const int32_t& row, const ReportInterface* iface,
                                 CellValue& cell) const
{
    // Must stay in scope during the nested GetCellValue call, because the column reached there may
    // itself be a foreign one.
    ColumnEvaluationGuard guard(this);
    ReportInterface* foreign = GetForeignReportInterface();
    if (guard.IsAllowed() && foreign && iface && row != 0) {
        // The translated row number is valid only together with the foreign interface, so both are
        // passed on as a pair.
        const ReportInterface::RowData foreignRow = foreign->GetSimilarRowData(row, iface);
        if (const XColumn* c = m_foreign->GetColumns().ColumnById(m_foreignId)) {
            c->GetCellValue(foreignRow, foreign, cell);
            return;
        }
    }
    cell.SetValue(CellValue::INVALID_NOT_MEASURED);
}
