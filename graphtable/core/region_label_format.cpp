/*
 * Builds the text label of a table row from a chosen list of columns and keeps the font and flags
 * used with it. GetLabelText settles the flags, lets GetOneLabelLine produce one line per column
 * id and joins the lines; GetLegendText takes the same path without values. The settings are
 * stored either through a tagged load list or as prefixed keys, and in both the column list
 * travels as text. Transparency exists twice, in the font and as a bit of the draw flags, and
 * several methods carry it from one to the other.
 */
#include "graphtable/core/region_label_format.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/string_util.h"
#include "framework/extension/x_app_extension.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/report_interface.h"

#include <algorithm>

RegionLabelFormat::RegionLabelFormat() : m_font("Arial", SV::T_SIZE<short>(0, 100))
{
    m_font.ChangeTransparent(true);
}

RegionLabelFormat::RegionLabelFormat(const RegionLabelFormat& other) = default;
RegionLabelFormat& RegionLabelFormat::operator=(const RegionLabelFormat& other) = default;
RegionLabelFormat::~RegionLabelFormat() = default;

bool RegionLabelFormat::operator==(const RegionLabelFormat& other) const
{
    return m_drawFlags == other.m_drawFlags && m_labelFlags == other.m_labelFlags &&
           m_font == other.m_font && m_columns == other.m_columns;
}

void RegionLabelFormat::Registrate(XLoadList* list, short access, void*)
{
    const bool write = access == XLOAD_SAVE || access == XLOAD_EXPORT;
    list->Registrate(TAG_FONT, &m_font);
    list->Registrate(TAG_DRAW_FLAGS, &m_drawFlags);
    list->Registrate(TAG_LABEL_FLAGS, &m_labelFlags);
    // The columns need a callback because they are stored as text and must be converted in either
    // direction. It captures this, so the object has to outlive the list's processing.
    list->Registrate(TAG_COLUMNS, XLoadList::LoaderLink([this, write](XLoader* loader, void*) {
                         ColumnsLink(loader, write);
                     }));
}

void RegionLabelFormat::ColumnsLink(XLoader* loader, bool write)
{
    if (write) {
        const SV::String text = GetColumnsAsString();
        loader->WriteStringItem(&text);
        return;
    }
    SV::String text;
    // If the item cannot be read, the present column selection stays.
    if (loader->ReadStringItem(&text)) SetColumnsAsString(text);
}

void RegionLabelFormat::WriteKeys(XAppExtension* ext, const SV::String& prefix) const
{
    if (!ext) return;
    ext->WriteKey(prefix + ".Label", GetColumnsAsString());
    ext->WriteKey(prefix + ".Escape", m_font.GetLineOrientation());
    ext->WriteKey(prefix + ".Size", m_font.GetSize().Height());
    ext->WriteKey(prefix + ".FontMode", m_drawFlags);
    ext->WriteKey(prefix + ".Name", m_font.GetName());
}

void RegionLabelFormat::ReadKeys(const XAppExtension* ext, const SV::String& prefix)
{
    if (!ext) return;
    // Each current value is passed as the default, so a key that is absent leaves its setting
    // unchanged.
    SetColumnsAsString(ext->ReadKey(prefix + ".Label", GetColumnsAsString()));
    m_font.ChangeLineOrientation(ext->ReadKey(prefix + ".Escape", m_font.GetLineOrientation()));
    m_font.ChangeName(ext->ReadKey(prefix + ".Name", m_font.GetName()));
    const short size = ext->ReadKey(prefix + ".Size", m_font.GetSize().Height());
    // Only the height is kept under ".Size"; the width is set to 0.
    m_font.ChangeSize(SV::T_SIZE<short>(0, size));
    m_drawFlags = ext->ReadKey(prefix + ".FontMode", m_drawFlags);
    // Comes after ".FontMode" has been read, since the font's transparency is derived from the new
    // draw flags and is not stored under a key of its own.
    m_font.ChangeTransparent((m_drawFlags & DRAW_TRANSPARENT) != 0);
}

bool RegionLabelFormat::HasColumn(unsigned long id) const
{
    // The stored ids are 16 bits wide and are widened for the comparison, so an id above 65535
    // matches none instead of being cut to a wrong one.
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [id](unsigned short c) { return c == id; });
}

void RegionLabelFormat::SetColumnsAsString(const SV::String& text)
{
    SetColumnSelectionFromString(text, m_columns);
}

SV::String RegionLabelFormat::GetColumnsAsString() const
{
    return GetColumnSelectionAsString(m_columns);
}

void RegionLabelFormat::SetDrawFlags(long flags)
{
    m_drawFlags = static_cast<int32_t>(flags);
    m_font.ChangeTransparent((m_drawFlags & DRAW_TRANSPARENT) != 0);
}

void RegionLabelFormat::SetDrawFlags(long bits, bool on)
{
    const auto b = static_cast<int32_t>(bits);
    m_drawFlags = on ? (m_drawFlags | b) : (m_drawFlags & ~b);
}

bool RegionLabelFormat::HasDrawFlags(long bits) const
{
    const auto b = static_cast<int32_t>(bits);
    // True only if all the given bits are set: with flags 1, asking for 3 gives false.
    return (m_drawFlags & b) == b;
}

void RegionLabelFormat::SetLabelFlags(long bits, bool on)
{
    const auto b = static_cast<int32_t>(bits);
    m_labelFlags = on ? (m_labelFlags | b) : (m_labelFlags & ~b);
}

bool RegionLabelFormat::HasLabelFlags(long bits) const
{
    const auto b = static_cast<int32_t>(bits);
    return (m_labelFlags & b) == b;
}

void RegionLabelFormat::SetFont(const SV::Font& font)
{
    m_font = font;
    // The opposite direction to SetDrawFlags(long): here the font decides and the flag bit
    // follows.
    if (font.IsTransparent())
        m_drawFlags |= DRAW_TRANSPARENT;
    else
        m_drawFlags &= ~DRAW_TRANSPARENT;
}

SV::String RegionLabelFormat::GetLabelText(int32_t row, const ReportColumns& columns,
                                           const ReportInterface* iface, long flags) const
{
    // 0 stands for "use the stored label flags", so a caller cannot ask for a label with no flags
    // at all.
    if (flags == 0) flags = m_labelFlags;
    // Applies only when plain text is not already requested. One double column among the selected
    // ones keeps the formatted text for every line; with none, all lines become plain. Ids unknown
    // to the table do not count.
    if ((flags & (LABEL_PLAIN | LABEL_PLAIN_WITHOUT_DOUBLES)) == LABEL_PLAIN_WITHOUT_DOUBLES) {
        const bool anyDouble =
            std::any_of(m_columns.begin(), m_columns.end(), [&](unsigned short id) {
                const XColumn* c = columns.ColumnById(id);
                return c && c->GetCellType() == CellValue::TYPE_DOUBLE;
            });
        if (!anyDouble) flags |= LABEL_PLAIN;
    }
    SV::String text;
    for (unsigned short id : m_columns) {
        // The break goes before each line and the leading ones are erased afterwards. An unknown
        // column in the middle thus leaves a blank line ("A", "", "B" gives "A\n\nB"), while one
        // at the start leaves no trace.
        text += '\n';
        text += GetOneLabelLine(columns.ColumnById(id), row, iface, flags);
    }
    text.EraseLeadingChars('\n');
    if (flags & LABEL_TRIM) {
        auto trimmable = [](char c) { return c == ' ' || c == '\n'; };
        uint16_t start = 0;
        while (start < text.Len() && trimmable(text.GetChar(start)))
            ++start;
        // The test end > start stops the scan on a text of blanks only, so the length cannot wrap
        // below 0. For " A \n", start is 1 and end drops from 4 to 2, which leaves "A"; blanks and
        // breaks inside the text stay.
        uint16_t end = text.Len();
        while (end > start && trimmable(text.GetChar(uint16_t(end - 1))))
            --end;
        text = text.Copy(start, uint16_t(end - start));
    }
    return text;
}

SV::String RegionLabelFormat::GetLegendText(const ReportColumns& columns,
                                            const ReportInterface* iface) const
{
    // Row 0 is only a placeholder, because without LABEL_VALUE no cell is evaluated. The interface
    // is still required, as GetOneLabelLine returns an empty line without it.
    return GetLabelText(0, columns, iface, LABEL_UNIT | LABEL_NAME | LABEL_BRACKETS);
}

bool RegionLabelFormat::HasValueIn(int32_t row, const ReportColumns& columns,
                                   const ReportInterface* iface) const
{
    if (!iface) return false;
    // Stops at the first column with a valid cell; ids unknown to the table are passed over, and
    // an empty selection gives false.
    for (const uint16_t id : m_columns) {
        const XColumn* column = columns.ColumnById(id);
        if (!column) continue;
        CellValue cell(column->GetCellType(), column->GetPrecision(), 0);
        column->GetCellValue(row, iface, cell);
        if (!cell.Is(CellValue::TYPE_INVALID)) return true;
    }
    return false;
}

SV::String RegionLabelFormat::GetOneLabelLine(const XColumn* column, int32_t row,
                                              const ReportInterface* iface, long flags) const
{
    if (!column || !iface) return SV::String();
    SV::String line;
    if (flags & LABEL_NAME) line += column->GetName() + " ";
    if (flags & LABEL_VALUE) {
        // The cell is given the column's type and precision before evaluation, since GetCellValue
        // fills an existing cell.
        CellValue cell(column->GetCellType(), column->GetPrecision(), 0);
        column->GetCellValue(row, iface, cell);
        if (flags & LABEL_PLAIN)
            line += " " + cell.GetText();
        else
            line += cell.GetTextBlownUp(6, 3);
    }
    // A double column enters even with an empty unit and then gets just the separating blank;
    // other types enter only if they have a unit.
    if ((flags & LABEL_UNIT) && (column->GetCellType() == CellValue::TYPE_DOUBLE ||
                                 !column->GetUnitWithoutBrackets().IsEmpty())) {
        SV::String unit = column->GetUnit();
        // Works on a local copy, so the column keeps its bracketed unit.
        if (!(flags & LABEL_BRACKETS)) StringUtil::StringParenthesesDelete(unit, '[');
        // A name without a value already ends in the blank that separates it.
        if ((flags & LABEL_VALUE) || !(flags & LABEL_NAME)) line += " ";
        line += unit;
    }
    return line;
}
