/*
 * Holds the settings of one table column, fetches its cells through a ReportInterface and works
 * out how wide it must be. The settings travel in three forms: as tagged entries of a load list,
 * as a blank-separated parameter text, and as a short text with only the layout. Width is kept
 * both for the whole column and for one sub-column, and the setters derive one from the other. A
 * new name or unit marks the header as changed until RecalcWidth has measured it on a device.
 */
#include "graphtable/core/x_column.h"

#include "base/c_number.h"
#include "base/persist/load_list.h"
#include "base/string_util.h"
#include "graphtable/core/report_interface.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Takes the place of blanks inside names, units and aliases, because a blank separates the fields
// of the parameter text.
constexpr char kBlankStandIn = '\x01';

SV::String Token(const SV::String& text)
{
    return StringUtil::UnSpacedString(text, kBlankStandIn);
}

SV::String Untoken(const SV::String& text)
{
    return StringUtil::SpacedString(text, kBlankStandIn);
}

} // namespace

XColumn::XColumn() = default;

// Both widths start equal and the sub count plays no part here. The width arrives as int and is
// narrowed to short.
XColumn::XColumn(unsigned short id, short type, const SV::String& name, short precision,
                 short index, int width, unsigned short flags)
    : m_id(id), m_cellType(type), m_flags(flags), m_name(name), m_index(index),
      m_fullWidth(static_cast<short>(width)), m_subWidth(static_cast<short>(width)),
      m_precision(precision)
{
}

XColumn::XColumn(const XColumn& other) = default;

XColumn::~XColumn() = default;

// The list gets the addresses of the members, so the column must stay in place while the list is
// in use. The position, the sub count and the widest value are not registered.
void XColumn::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_ID, &m_id);
    list->Registrate(TAG_TYPE, &m_cellType);
    list->Registrate(TAG_NAME, &m_name);
    list->Registrate(TAG_UNIT, &m_unit);
    list->Registrate(TAG_PRECISION, &m_precision);
    list->Registrate(TAG_WIDTH, &m_fullWidth);
    list->Registrate(TAG_INDEX, &m_index);
    list->Registrate(TAG_FACTOR, &m_factor);
    list->Registrate(TAG_FLAGS, &m_flags);
    list->Registrate(TAG_ALIAS_ID, &m_aliasId);
    list->Registrate(TAG_ALIAS, &m_alias);
    list->Registrate(TAG_SUB_WIDTH, &m_subWidth);
}

SV::String XColumn::Name() const
{
    return ClassName();
}

// Builds a plain XColumn, so what a derived class adds is not part of a copy made here.
std::unique_ptr<XColumn> XColumn::Clone() const
{
    return std::make_unique<XColumn>(*this);
}

// The order of the fields is the format: ReadParameterTokens reads them back by position, so both
// must change together. The full width is left out, since the reader works it out from the sub
// width.
SV::String XColumn::WriteParameterTokens() const
{
    // The format pads to 12 characters, and the padding would count as empty fields. A factor 0.5
    // is therefore cut down to "0.5". Six significant digits are kept.
    SV::String factor = CNumber::Printf("%12g", m_factor);
    factor.EraseLeadingChars(' ');
    SV::String s = Name() + " ";
    s += SV::String(unsigned(m_id)) + " ";
    s += SV::String(int(m_cellType)) + " ";
    s += Token(m_name) + " ";
    s += Token(m_unit) + " ";
    s += Token(m_alias) + " ";
    s += SV::String(int(m_aliasId)) + " ";
    s += SV::String(int(m_precision)) + " ";
    s += SV::String(int(m_pos)) + " ";
    s += SV::String(int(m_subWidth)) + " ";
    s += SV::String(int(m_index)) + " ";
    s += factor + " ";
    s += SV::String(unsigned(m_flags)) + " ";
    return s;
}

SV::String XColumn::GetParameter() const
{
    return WriteParameterTokens();
}

// Returns the index of the first token not read, so that reading can go on behind these fields.
// With the class name in front that is 13, without it 12.
int XColumn::ReadParameterTokens(const SV::String& text)
{
    // The class name in front is optional: when it is missing, token 0 is already the id.
    uint16_t t = text.GetToken(0, ' ') == Name() ? 1 : 0;
    auto next = [&]() { return text.GetToken(t++, ' '); };
    m_id = next().ToUShort();
    m_cellType = next().ToShort();
    m_name = Untoken(next());
    m_unit = Untoken(next());
    m_alias = Untoken(next());
    m_aliasId = next().ToShort();
    m_precision = next().ToShort();
    m_pos = next().ToShort();
    m_subWidth = next().ToShort();
    m_index = next().ToShort();
    m_factor = CNumber::ToDouble(next());
    m_flags = next().ToUShort();
    FullWidthFromSubWidth();
    return t;
}

void XColumn::SetParameter(const SV::String& text)
{
    ReadParameterTokens(text);
}

// Visible counts 1 and export counts 4. A visible, exported column of sub width 14, precision 4
// and index 0 becomes "5;14;4;0;".
SV::String XColumn::ToColString() const
{
    const int code = (IsVisible() ? 1 : 0) + (IsForExport() ? 4 : 0);
    return SV::String(code) + ";" + SV::String(int(m_subWidth)) + ";" +
           SV::String(int(m_precision)) + ";" + SV::String(int(m_index)) + ";";
}

// A text with fewer than four fields leaves the column as it was.
void XColumn::FromColString(const SV::String& text)
{
    if (text.GetTokenCount(';') < 4) return;
    const short code = text.GetToken(0, ';').ToShort();
    // Code 2 is accepted as both visible and for export, although ToColString writes only 0, 1, 4
    // and 5.
    SetVisible((code & 3) != 0);
    SetForExport((code & 6) != 0);
    m_subWidth = text.GetToken(1, ';').ToShort();
    // Without this flag the next RecalcWidth would replace the width given here by the measured
    // one.
    AddFlags(COL_FIXED_WIDTH);
    FullWidthFromSubWidth();
    ChangePrecision(text.GetToken(2, ';').ToShort());
    m_index = text.GetToken(3, ';').ToShort();
}

// Takes over the layout only; id, type, name, unit, factor and alias stay. The widths are copied
// as they are, without regard to a different sub count.
void XColumn::Paste(const XColumn& src)
{
    m_flags = src.m_flags;
    m_precision = src.m_precision;
    m_index = src.m_index;
    m_fullWidth = src.m_fullWidth;
    m_subWidth = src.m_subWidth;
}

SV::String XColumn::GetName() const
{
    return m_name;
}

CellValue XColumn::InitialCellValue() const
{
    return CellValue(m_cellType, m_precision, 0);
}

void XColumn::ChangePrecision(int precision)
{
    m_precision = static_cast<short>(precision);
}

void XColumn::Click(const int32_t&, const ReportInterface*) const {}

bool XColumn::SetCellPointer(const int32_t&, const ReportInterface*, SV::Window*) const
{
    return false;
}

// Without an interface the cell keeps what the caller put in, which for the text methods below is
// a fresh cell of the column's type and precision.
void XColumn::GetCellValue(const int32_t& row, const ReportInterface* iface, CellValue& cell) const
{
    if (iface) iface->GetCellValue(*this, ReportInterface::RowData(row), cell);
}

// The sub width stays and the full width follows: two sub-columns of 8 make 16. A count of 0 makes
// the full width 0.
void XColumn::SetSubCount(short n)
{
    m_subCount = n;
    m_fullWidth = static_cast<short>(n * m_subWidth);
}

// The division drops the remainder, so a width of 17 over two sub-columns gives 8 each while the
// full width stays 17. With a count of 0 the sub width is left alone.
void XColumn::SetFullWidth(int width)
{
    m_fullWidth = static_cast<short>(width);
    if (m_subCount != 0) m_subWidth = static_cast<short>(m_fullWidth / m_subCount);
}

void XColumn::SetSubWidth(int width)
{
    m_subWidth = static_cast<short>(width);
    m_fullWidth = static_cast<short>(m_subWidth * m_subCount);
}

// Treats a sub count of 0 or 1 as a single column, unlike SetSubWidth, where a count of 0 gives a
// full width of 0.
void XColumn::FullWidthFromSubWidth()
{
    m_fullWidth = m_subCount < 2 ? m_subWidth : static_cast<short>(m_subWidth * m_subCount);
}

void XColumn::SetName(const SV::String& name)
{
    m_name = name;
    AddFlags(COL_HEADER_CHANGED);
}

void XColumn::SetUnit(const SV::String& unit, double factor)
{
    m_unit = unit;
    m_factor = factor;
    AddFlags(COL_HEADER_CHANGED);
}

SV::String XColumn::GetAlias() const
{
    return m_alias.IsEmpty() ? m_name : m_alias;
}

void XColumn::SetAlias(const SV::String& alias, short aliasId)
{
    m_alias = alias;
    m_aliasId = aliasId;
}

SV::String XColumn::GetHeader() const
{
    SV::String h = GetName();
    if (!m_unit.IsEmpty()) h += " [" + m_unit + "]";
    return h;
}

SV::String XColumn::GetUnit() const
{
    if (m_unit.IsEmpty()) return SV::String();
    return "[" + m_unit + "]";
}

SV::String XColumn::GetCellText(const int32_t& row, const ReportInterface* iface) const
{
    CellValue cell(m_cellType, m_precision, 0);
    GetCellValue(row, iface, cell);
    return cell.GetText();
}

SV::String XColumn::GetCellTextFormatted(const int32_t& row, const ReportInterface* iface,
                                         int intWidth, int fracWidth) const
{
    CellValue cell(m_cellType, m_precision, 0);
    GetCellValue(row, iface, cell);
    return cell.GetTextBlownUp(intWidth, fracWidth);
}

// Clears the text, because GetWidestValue prefers it to the digits. A negative number is stored as
// 0, which means no widest value.
void XColumn::SetWidestValue(short digits)
{
    m_widestDigits = digits < 0 ? short(0) : digits;
    m_widestText = SV::String();
}

// Digits are set to 0 rather than left unset, so an empty text switches the widest value off
// instead of bringing back the default for numbers.
void XColumn::SetWidestValue(const SV::String& text)
{
    m_widestText = text;
    m_widestDigits = 0;
}

// A given text comes first, then a given number of digits, then the default for number types.
// Three digits in a floating-point column of precision 2 give "-000.00".
SV::String XColumn::GetWidestValue() const
{
    if (!m_widestText.IsEmpty()) return m_widestText;
    const bool number = m_cellType == CellValue::TYPE_LONG || m_cellType == CellValue::TYPE_DOUBLE;
    const short digits = m_widestDigits >= 0 ? m_widestDigits : number ? FULL_INTEGRAL_DIGITS : 0;
    if (digits <= 0) return SV::String();
    std::string text = "-";
    text.append(size_t(digits), '0');
    if (m_cellType == CellValue::TYPE_DOUBLE && m_precision > 0) {
        text += '.';
        text.append(size_t(std::min<short>(m_precision, 30)), '0');
    }
    return SV::String(text.c_str());
}

void XColumn::RecalcWidth(const SV::OutputDevice& device, int charWidth, int headerRows)
{
    int32_t width;
    // With one header row name and unit stand side by side; with more they are stacked, and the
    // wider of the two counts.
    if (headerRows < 2)
        width = device.GetTextWidth(GetHeader());
    else
        width = std::max(device.GetTextWidth(GetName()), device.GetTextWidth(GetUnit()));
    // The column lines take two pixels at either edge of the header (the
    // window's lines are drawn in relief): a header that filled its whole
    // characters exactly lost its first and last pixels under them.
    constexpr int kHeaderLines = 4;
    if (width > 0) width += kHeaderLines;
    const int cw = charWidth > 0 ? charWidth : 1;
    // Rounds up to whole characters: 54 pixels at 8 per character need 7.
    int needed = (width + cw - 1) / cw;
    // A cell draws its text half a character in from either edge: the
    // widest value needs one character more than its text, in each
    // sub-column. A header narrower than the values ("Bkg") would otherwise
    // cut their leading digits.
    const SV::String widest = GetWidestValue();
    if (!widest.IsEmpty()) {
        int32_t text = device.GetTextWidth(widest);
        // Number columns show the invalid marks too.
        if (m_cellType == CellValue::TYPE_LONG || m_cellType == CellValue::TYPE_DOUBLE)
            text = std::max<int32_t>(text, device.GetTextWidth(SV::String("not def.")));
        const int sub = m_subCount < 2 ? 1 : m_subCount;
        // A text of 50 pixels at 8 per character takes 7 characters plus 1, so two sub-columns
        // need 16.
        needed = std::max<int>(needed, sub * ((text + cw - 1) / cw + 1));
    }
    needed = std::min(needed, int(INT16_MAX));
    // A fixed width holds as long as it covers what is needed. If it is too narrow, the column is
    // widened and gives up its fixed state, whereas a column without the flag may also shrink.
    if (!HasSomeFlags(COL_FIXED_WIDTH) || m_fullWidth < needed) {
        m_fullWidth = static_cast<short>(needed);
        ClearFlags(COL_FIXED_WIDTH);
    }
    m_subWidth = m_subCount < 2 ? m_fullWidth : static_cast<short>(m_fullWidth / m_subCount);
    ClearFlags(COL_HEADER_CHANGED);
}
