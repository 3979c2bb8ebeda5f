/*
 * Builds the column kinds on XColumn, which differ mainly in the cell type and precision they hand
 * to its constructor. The link column adds a template that may contain "%1". Both pointing at and
 * clicking a cell first fetch its value through ReportInterface, starting from InitialCellValue. A
 * click then puts the cell's text into the template with MakeLink and launches the result. An
 * empty template switches all of this off, so such a column behaves like plain text.
 */
#include "graphtable/core/column_kinds.h"

#include "base/persist/load_list.h"
#include "base/string_util.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_load_column.h"
#include "gui/x_pointer.h"
#include "platform/sv/window.h"

#include <cctype>
#include <string>

StringColumn::StringColumn(unsigned short id, const SV::String& name, short index, int width,
                           unsigned short flags)
    : XColumn(id, CellValue::TYPE_STRING, name, -1, index, width, flags)
{
}

// Copies as the concrete type, so a copy made through an XColumn pointer keeps its overrides; each
// kind below therefore needs its own Clone.
std::unique_ptr<XColumn> StringColumn::Clone() const
{
    return std::make_unique<StringColumn>(*this);
}

IntegerColumn::IntegerColumn(unsigned short id, const SV::String& name, short precision,
                             short index, int width, unsigned short flags)
    : XColumn(id, CellValue::TYPE_LONG, name, precision, index, width, flags)
{
}

std::unique_ptr<XColumn> IntegerColumn::Clone() const
{
    return std::make_unique<IntegerColumn>(*this);
}

DoubleColumn::DoubleColumn(unsigned short id, const SV::String& name, short precision, short index,
                           int width, unsigned short flags)
    : XColumn(id, CellValue::TYPE_DOUBLE, name, precision, index, width, flags)
{
}

std::unique_ptr<XColumn> DoubleColumn::Clone() const
{
    return std::make_unique<DoubleColumn>(*this);
}

NamedColumn::NamedColumn() = default;

NamedColumn::NamedColumn(const XColumn& column) : XColumn(column) {}

NamedColumn::NamedColumn(short id, short type, const SV::String& name, short precision, short index,
                         int width, unsigned short flags)
    : XColumn(static_cast<unsigned short>(id), type, name, precision, index, width, flags)
{
}

std::unique_ptr<XColumn> NamedColumn::Clone() const
{
    return std::make_unique<NamedColumn>(*this);
}

void NamedColumn::Paste(const XColumn& src)
{
    XColumn::Paste(src);
    // The cast also succeeds for classes derived from NamedColumn, so pasting a URLColumn brings
    // its name along. For any other source the name is whatever the base paste leaves.
    if (dynamic_cast<const NamedColumn*>(&src)) SetName(src.GetName());
}

URLColumn::URLColumn()
{
    SetCellType(CellValue::TYPE_STRING);
    SetPrecisionField(0);
}

URLColumn::URLColumn(const XColumn& column) : NamedColumn(column) {}

URLColumn::URLColumn(short id, const SV::String& name, const SV::String& link, short index,
                     int width, unsigned short flags)
    : NamedColumn(id, CellValue::TYPE_STRING, name, 0, index, width, flags), m_link(link)
{
}

URLColumn::URLColumn(const URLColumn& other) = default;

void URLColumn::Registrate(XLoadList* list, short access, void* user)
{
    XColumn::Registrate(list, access, user);
    list->Registrate(TAG_URL, &m_link);
}

std::unique_ptr<XColumn> URLColumn::Clone() const
{
    return std::make_unique<URLColumn>(*this);
}

CellValue URLColumn::InitialCellValue() const
{
    // The third argument aside, the cell takes type and precision from the column, so a column
    // converted from another kind keeps that kind's type.
    CellValue cell(GetCellType(), GetPrecision(), 0);
    if (!m_link.IsEmpty()) {
        // ATTR_OWN_COLORS goes together with the text colour, and both are set only when there is
        // a template to open.
        cell.SetTextColor(SV::Color(SV::COL_BLUE));
        cell.SetAttribute(CellValue::ATTR_UNDERLINE | CellValue::ATTR_OWN_COLORS, true);
    }
    return cell;
}

namespace {

// A template that starts with a scheme ("https:", "file:") is an address.
bool IsAddressTemplate(const SV::String& link)
{
    const std::string s = link.StdString();
    size_t i = 0;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' ||
                            s[i] == '-' || s[i] == '.'))
        ++i;
    // At least two characters must precede the colon, so a drive path such as "C:\data" counts as
    // a path, while "file:" with four characters counts as an address.
    return i >= 2 && i < s.size() && s[i] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

// The cell's text as one address component: its UTF-8 bytes, every one but
// letters, digits and "-._~" as %XX, so that a "&", "#", "/" or blank in a
// cell cannot change what the address points at.
SV::String PercentEncoded(const SV::String& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text.ToUtf8()) {
        // The limit 0x80 keeps the bytes of multi-byte UTF-8 characters out, whatever the locale
        // says isalnum accepts; they are escaped one by one.
        if (std::isalnum(c) && c < 0x80) {
            out += char(c);
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            // High half first, then low half: "&" is 0x26 and becomes "%26".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return SV::String(out.c_str());
}

} // namespace

SV::String URLColumn::MakeLink(const SV::String& cellText) const
{
    // Into an address the text goes percent-encoded; into a path template
    // as it is (the shell layer makes relative paths absolute, so no
    // argument reaches the launcher starting with "-").
    SV::String link = m_link;
    // The template decides, not the cell: for the text "A&B" an address receives "A%26B", a path
    // template "A&B".
    link.SearchAndReplace("%1", IsAddressTemplate(m_link) ? PercentEncoded(cellText) : cellText);
    return link;
}

void URLColumn::Click(const int32_t& row, const ReportInterface* iface) const
{
    if (m_link.IsEmpty() || !iface) return;
    CellValue cell = InitialCellValue();
    iface->GetCellValue(*this, ReportInterface::RowData(row), cell);
    const SV::String text = cell.GetText();
    if (text.IsEmpty()) return;
    LaunchURL(MakeLink(text), false, nullptr);
}

// Tests the same conditions as Click, so the link pointer shows just where a click would launch
// something. On false the window's pointer has not been touched.
bool URLColumn::SetCellPointer(const int32_t& row, const ReportInterface* iface,
                               SV::Window* window) const
{
    if (m_link.IsEmpty() || !iface || !window) return false;
    CellValue cell = InitialCellValue();
    iface->GetCellValue(*this, ReportInterface::RowData(row), cell);
    if (cell.GetText().IsEmpty()) return false;
    window->SetPointer(XPointer::GetPointer(XPOINTER_LINK));
    return true;
}

void URLColumn::Paste(const XColumn& src)
{
    NamedColumn::Paste(src);
    // Follows the base paste, so the flag ends up cleared whatever that paste did to it.
    ClearFlags(COL_NO_SETTINGS);
    if (const auto* url = dynamic_cast<const URLColumn*>(&src)) {
        // The name already came with NamedColumn::Paste, since a URLColumn is a NamedColumn. A
        // source of neither kind tested here leaves the present link in place.
        m_link = url->m_link;
    } else if (const auto* loaded = dynamic_cast<const XLoadColumn*>(&src)) {
        SetName(loaded->GetName());
        // A loaded column without link data changes the name but keeps the old template.
        if (const auto* link = loaded->GetUrlLinkData()) m_link = link->GetLink();
    }
}
