/*
 * Computes a cell by running a postfix expression over a stack of doubles, left to right, one
 * blank-separated token at a time. A "$" token asks another column of the same table for the same
 * row; that column may be calculated too, so evaluation recurses through GetCellValue with a guard
 * on each level. Any failure writes an invalid marker into the cell and stops at once.
 */
#include "graphtable/core/calculated_column.h"

#include "base/c_number.h"
#include "base/string_util.h"
#include "graphtable/core/column_evaluation_guard.h"
#include "graphtable/core/x_report.h"

#include <cctype>
#include <cmath>
#include <vector>

CalculatedColumn::CalculatedColumn(unsigned short id, const SV::String& name, short precision,
                                   short index, int width, XReport* table,
                                   const SV::String& calculation, unsigned short flags)
    : XColumn(id, CellValue::TYPE_DOUBLE, name, precision, index, width,
              static_cast<unsigned short>(flags | COL_CALCULATED)),
      m_table(table), m_calculation(calculation)
{
}

CalculatedColumn::CalculatedColumn(const CalculatedColumn& other) = default;

SV::String CalculatedColumn::Name() const
{
    return ClassName();
}

std::unique_ptr<XColumn> CalculatedColumn::Clone() const
{
    return std::make_unique<CalculatedColumn>(*this);
}

SV::String CalculatedColumn::GetParameter() const
{
    // The parameter text is cut into tokens at blanks, so the calculation must travel as one
    // token. SetParameter takes the first token after the base's own and puts the blanks back.
    return WriteParameterTokens() + StringUtil::UnSpacedString(m_calculation, '\x01') + " ";
}

void CalculatedColumn::SetParameter(const SV::String& text)
{
    const int next = ReadParameterTokens(text);
    m_calculation = StringUtil::SpacedString(text.GetToken(uint16_t(next), ' '), '\x01');
}

void CalculatedColumn::GetCellValue(const int32_t& row, const ReportInterface*,
                                    CellValue& cell) const
{
    if (!m_table) {
        // The 0 only selects the marker: it lies above -1e100, so the cell shows "--".
        cell.SetInvalid(0);
        return;
    }
    // Must live until the method returns, because the column counts as being computed while its
    // references are read.
    ColumnEvaluationGuard guard(this);
    if (!guard.IsAllowed()) {
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
        return;
    }
    const ReportInterface* own = m_table->GetReportInterface();
    std::vector<double> stack;
    const uint16_t n = m_calculation.GetTokenCount(' ');
    for (uint16_t t = 0; t < n; ++t) {
        const SV::String token = m_calculation.GetToken(t, ' ');
        const char c = token.GetChar(0);
        if (std::isdigit(static_cast<unsigned char>(c))) {
            stack.push_back(CNumber::ToDouble(token));
        } else if (c == '$') {
            const SV::String number = token.Copy(1);
            const XColumn* column = nullptr;
            // The range is tested on the wide number, so "$65539" finds no column instead of being
            // cut to 16 bits as column 3.
            if (std::isdigit(static_cast<unsigned char>(number.GetChar(0))) &&
                number.ToULong() <= 0xFFFF)
                column = m_table->GetColumns().ColumnById(number.ToUShort());
            // Only a direct self-reference is caught here; a cycle through other columns ends at
            // the guard.
            if (!column || column == this) {
                cell.SetValue(CellValue::INVALID_NOT_MEASURED);
                return;
            }
            CellValue value(CellValue::TYPE_INVALID, 0, 0);
            column->GetCellValue(row, own, value);
            if (value.Is(CellValue::TYPE_INVALID)) {
                // Takes over the whole cell, marker, precision and attributes included, so "not
                // def." does not turn into "--".
                cell = value;
                return;
            }
            stack.push_back(double(value));
        } else if (c == '*' || c == '+' || c == '-' || c == '/') {
            if (stack.size() < 2) {
                cell.SetValue(CellValue::INVALID_NOT_MEASURED);
                return;
            }
            // The right operand is on top: for "$3 $4 /" b is column 4 and a is column 3.
            const double b = stack.back();
            stack.pop_back();
            const double a = stack.back();
            stack.pop_back();
            double r;
            switch (c) {
            case '+':
                r = a + b;
                break;
            case '-':
                r = a - b;
                break;
            case '*':
                r = a * b;
                break;
            default:
                // A divisor of magnitude 1e-10 or less counts as zero: 0 / 0 gives 1, 5 / 0 gives
                // "--".
                if (std::fabs(b) > 1e-10) {
                    r = a / b;
                } else if (std::fabs(a - b) < 1e-20) {
                    r = 1.0;
                } else {
                    cell.SetValue(CellValue::INVALID_NOT_MEASURED);
                    return;
                }
                break;
            }
            stack.push_back(r);
        }
    }
    // The result is the top of the stack; operands left below it are ignored, so "1 2" gives 2.
    if (stack.empty())
        cell.SetValue(CellValue::INVALID_NOT_MEASURED);
    else
        cell.SetValue(stack.back());
}
