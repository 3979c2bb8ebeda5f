#pragma once
// A floating-point column whose value is computed from other columns of the
// same table by a postfix expression: numbers, column references "$<id>"
// and the operators + - * /, separated by blanks ("$3 $4 / 100 *" is
// column 3 as a percentage of column 4).

#include "graphtable/core/x_column.h"

class XReport;

class CalculatedColumn : public XColumn
{
public:
    CalculatedColumn(unsigned short id, const SV::String& name, short precision, short index,
                     int width, XReport* table, const SV::String& calculation,
                     unsigned short flags);
    CalculatedColumn(const CalculatedColumn& other);

    static SV::String ClassName() { return "CalculatedColumn"; }
    SV::String Name() const override;
    std::unique_ptr<XColumn> Clone() const override;
    // The base text, then the calculation (blanks as the character 1).
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text) override;
    // "--" without a table, for a reference to itself or to a missing
    // column, for an operator short of operands, a division by zero, an
    // empty calculation and a cycle through other columns; an invalid
    // referenced cell is taken over.
    void GetCellValue(const int32_t& row, const ReportInterface* iface,
                      CellValue& cell) const override;

    XReport* GetReport() const { return m_table; }
    void SetReport(XReport* table) { m_table = table; }
    const SV::String& GetCalculation() const { return m_calculation; }
    void SetCalculation(const SV::String& calculation) { m_calculation = calculation; }

private:
    XReport* m_table;
    SV::String m_calculation;
};
