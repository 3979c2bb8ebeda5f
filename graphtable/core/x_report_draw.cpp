// Geometry and drawing of the report table.
#include "graphtable/core/x_report.h"

#include "gui/draw_helpers.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"

#include <algorithm>

namespace {

using Rect = SV::T_RECTANGLE<short>;
using Point = SV::T_POINT<short>;

// Colour codes of the table.
const SV::Color kPrintText(SV::COL_BLACK);
// The row and selection colours are used only when the device is a window. On any other device
// DrawRow_ and DrawHeader keep to kPrintText, so a printout depends neither on the selection nor
// on the window colours.
const SV::Color kRowText(SV::COL_WINDOWTEXT);
const SV::Color kRowFill(SV::COL_DISPLAYBACKGROUND);
const SV::Color kSelectedFill(SV::COL_HIGHLIGHT);
const SV::Color kSelectedText(SV::COL_HIGHLIGHTTEXT);
const SV::Color kHeaderText(SV::COL_WINDOWBACKGROUND);

// Coordinates are summed in int and narrowed to the short of the rectangles only here. The value
// must already fit a short, since the cast does not clamp.
short ReportS(int v)
{
    return static_cast<short>(v);
}

// The one test that separates screen drawing (selection colours, 3D lines, column positions
// written back) from plain drawing.
bool IsWindow(const SV::OutputDevice* device)
{
    return device->GetOutDevType() == SV::OUTDEV_WINDOW;
}

void Clip(SV::OutputDevice* device, const Rect& rect)
{
    device->ChangeClipRegion(SV::Region(rect));
}

void VLine(SV::OutputDevice* device, int x, int y1, int y2)
{
    device->DrawLine(Point(ReportS(x), ReportS(y1)), Point(ReportS(x), ReportS(y2)));
}

// The cell clipped to the table rectangle (when it has one) and widened by
// the pen width to the left and right.
Rect CellClip(const Rect& cell, const Rect& table, short penWidth)
{
    // The grid line runs exactly along the cell edge, so without the widening a pen of more than
    // one pixel would be cut there. An empty intersection is returned before that step, because
    // widening it would turn nothing into a narrow visible strip.
    Rect c = cell;
    if (!table.IsEmpty()) c.Intersection(table);
    if (c.IsEmpty()) return c;
    c.Left() = ReportS(c.Left() - penWidth);
    c.Right() = ReportS(c.Right() + penWidth);
    return c;
}

} // namespace

// Geometry.

void XReport::SetSizeUnit(const SV::T_SIZE<short>& size)
{
    // A row is one and a half characters high: a height of 12 gives 18. Widths, positions and rows
    // are all scaled by these two values, so they must be set before any geometry or drawing call.
    m_charWidth = size.Width();
    m_rowHeight = ReportS(size.Height() * 3 / 2);
}

XReport::Rect XReport::GetHeaderRect() const
{
    return Rect(0, 0, m_tableRect.Right(), ReportS(m_rowHeight * m_headerRows));
}

// Built from the position stored in the column, which DrawHeader refreshes when it draws on a
// window. The rectangle therefore describes the columns as last shown.
XReport::Rect XReport::GetHeaderRect(int i) const
{
    const int left = GetColumnPosPixelAtIndex(i);
    return Rect(ReportS(left), 0, ReportS(left + GetColumnWidthPixelAtIndex(i)),
                ReportS(m_rowHeight * m_headerRows));
}

XReport::Rect XReport::GetRowRect(int32_t r) const
{
    // Rows are counted from the first shown one, below the header and one pixel for its edge. With
    // a row height of 18, one header row and first row 3, row 5 starts at 18 * (1 + 5 - 3) + 1 =
    // 55 and ends at 72.
    const int top = m_rowHeight * (m_headerRows + r - m_firstRow) + 1;
    return Rect(ReportS(m_xOrigin + m_tableRect.Left()), ReportS(top), m_tableRect.Right(),
                ReportS(top + m_rowHeight - 1));
}

// Horizontal edges come from the column's header and vertical ones from the row. The bottom lies
// one pixel below that of GetRowRect, on the top of the next row.
XReport::Rect XReport::GetCellRect(int i, int32_t r) const
{
    const Rect row = GetRowRect(r);
    const Rect head = GetHeaderRect(i);
    return Rect(head.Left(), row.Top(), head.Right(), ReportS(row.Top() + m_rowHeight));
}

// Goes back up from the table rectangle over the header rows and the separating pixel, so header
// and cells are covered together: a table top of 37 with two header rows of 18 gives 0.
XReport::Rect XReport::GetColumnRect(int i) const
{
    const Rect head = GetHeaderRect(i);
    return Rect(head.Left(), ReportS(m_tableRect.Top() - m_rowHeight * m_headerRows - 1),
                head.Right(), m_tableRect.Bottom());
}

int XReport::GetColumnPosPixelAtIndex(int i) const
{
    // An index outside the list or an empty entry gives 0 instead of failing, and
    // GetColumnWidthPixelAtIndex does the same, so the header rectangle of such an index has no
    // width.
    if (i < 0 || i >= m_columns.GetCount() || !m_columns.GetEntry(i)) return 0;
    return m_columns.GetEntry(i)->GetPos() * m_charWidth;
}

int XReport::GetColumnWidthPixelAtIndex(int i) const
{
    if (i < 0 || i >= m_columns.GetCount() || !m_columns.GetEntry(i)) return 0;
    return m_columns.GetEntry(i)->GetFullWidth() * m_charWidth;
}

int XReport::GetScrollWidth(int from, int to) const
{
    // Draw asks for the range 0 to -1 when the first column is 0, and gets 0 here.
    if (to < from) return 0;
    int sum = 0;
    for (int i = std::max(from, 0); i <= to && i < m_columns.GetCount(); ++i) {
        const auto& c = m_columns.GetEntry(i);
        if (c && c->IsVisible()) sum += c->GetFullWidth();
    }
    return sum;
}

int XReport::GetColIndexAtPos(int x) const
{
    int right = 0;
    for (int i = 0; i < m_columns.GetCount(); ++i) {
        const auto& c = m_columns.GetEntry(i);
        if (!c || !c->IsVisible()) continue;
        right += c->GetFullWidth();
        // The comparison is strict, so a position exactly on a right edge belongs to the next
        // shown column. With widths 10 and 20, position 9 gives index 0 and position 10 gives
        // index 1.
        if (right > x) return i;
    }
    return std::max(m_columns.GetCount() - 1, 0);
}

// Moves the stored positions only, in character units and for hidden columns too. Nothing is
// redrawn, and the next DrawHeader on a window overwrites the positions of the columns it shows.
void XReport::OffsetPos(int dx)
{
    for (const auto& c : m_columns)
        if (c) c->SetPos(ReportS(c->GetPos() + dx));
}

// Without all, only columns whose header is flagged as changed are measured again. The character
// width and header rows must be set before, as they are handed to the measuring.
void XReport::RecalcColumnsWidth(SV::OutputDevice* device, bool all)
{
    if (!device) return;
    for (const auto& c : m_columns)
        if (c && (all || c->HasSomeFlags(XColumn::COL_HEADER_CHANGED)))
            c->RecalcWidth(*device, m_charWidth, m_headerRows);
}

void XReport::FitColumnsToCells(SV::OutputDevice* device)
{
    if (!device) return;
    FitColumnsToCells(*device, m_columns, m_charWidth, 0, m_rows.GetCount());
}

// Asks the interface for the text of each counted row in each fitted column, so the cost grows
// with rows times columns. Row limits outside the list are cut to it, and an empty range leaves
// the widths alone.
void XReport::FitColumnsToCells(SV::OutputDevice& device, ReportColumns& columns, int charWidth,
                                int32_t first, int32_t end) const
{
    if (charWidth <= 0) return;
    first = std::max<int32_t>(first, 0);
    end = std::min<int32_t>(end, m_rows.GetCount());
    for (const auto& c : columns) {
        // Columns with several sub-columns are left out: one measured text says nothing about how
        // their shared width is divided.
        if (!c || !c->IsVisible() || c->GetSubCount() > 1) continue;
        int32_t widest = 0;
        for (int32_t r = first; r < end; ++r) {
            const ReportRow& row = m_rows[r];
            // Title texts run across the whole row and empty rows show no cells, so neither may
            // widen a column.
            if (row.GetType() == ReportRow::KIND_TITLE || row.GetType() == ReportRow::KIND_EMPTY)
                continue;
            CellValue cell = c->InitialCellValue();
            c->GetCellValue(row.GetData(), m_iface.get(), cell);
            if (cell.GetAttributes() & CellValue::ATTR_HIDDEN) continue;
            widest = std::max<int32_t>(widest, device.GetTextWidth(cell.GetText()));
        }
        if (widest == 0) continue;
        // Rounds the text up to whole characters and adds one for the margins that DrawRow_ and
        // DrawCell leave. With a character width of 8, a text of 50 pixels needs (50 + 7) / 8 + 1
        // = 8 characters, or 64 pixels. The cap keeps the result within a short.
        const int needed = std::min((widest + charWidth - 1) / charWidth + 1, int(INT16_MAX));
        if (c->GetFullWidth() >= needed) continue;
        // With a single sub-column the full width and the sub width are the same measure, so both
        // are set together.
        c->SetFullWidth(needed);
        c->SetSubWidth(needed);
    }
}

// Drawing.

int XReport::Draw(SV::OutputDevice* device, const Rect& area, int xScroll, int32_t firstRow)
{
    if (!device) return 0;
    // The scroll offset is in characters and may fall inside a column. That column is drawn first,
    // from an origin left of the area: with widths 10, 20 and 15 and an offset of 14, the first
    // column is 1 and the origin is 10 - 14 = -4 characters. The first column has to be set before
    // the origin is computed from it.
    m_firstColumn = GetColIndexAtPos(xScroll);
    m_firstRow = firstRow;
    m_xOrigin = ReportS(m_charWidth * (GetScrollWidth(0, m_firstColumn - 1) - xScroll));
    Rect a = area;
    a.Left() = m_xOrigin;
    const uint16_t rop = device->ChangeRasterOp(SV::ROP_OVERPAINT);
    DrawHeader(device, a);
    DrawTable(device, a);
    device->ChangeRasterOp(rop);
    return 0;
}

// Prints from the first column and row with the plain pen, and overwrites the scroll state that
// Draw keeps in the same members. Draw sets those again from its arguments.
int XReport::Print(SV::OutputDevice* device, const Rect& area)
{
    if (!device) return 0;
    m_firstColumn = 0;
    m_firstRow = 0;
    m_xOrigin = area.Left();
    // One tenth of a millimetre wide, as the printer resolves it.
    const short width =
        device->LogicToPixel(SV::T_SIZE<short>(1, 1), uint16_t(SV::MAP_10TH_MM)).Width();
    // The pen has to be on the device before the header and rows are drawn, because both read its
    // width back for their clipping and grid lines. A negative width is taken as 0. The former pen
    // and brush are put back at the end.
    const SV::Pen pen =
        device->ChangePen(SV::Pen(kPrintText, uint16_t(width < 0 ? 0 : width), SV::PEN_SOLID));
    const SV::Brush brush = device->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    DrawHeader(device, area);
    DrawTable(device, area);
    device->ChangePen(pen);
    device->ChangeFillInBrush(brush);
    return 0;
}

// Walks the shown columns from m_firstColumn until the area is full, clipping to each in turn. On
// a window it also stores where each column landed, which the rectangle methods above rely on.
// Font, colours and clip region are changed freely in between and given back by the closing Pop.
void XReport::DrawHeader(SV::OutputDevice* device, const Rect& area)
{
    if (!device) return;
    device->Push();
    const bool window = IsWindow(device);
    const short pw = ReportS(device->GetPen().GetWidth());
    const int cw = m_charWidth;
    const int rh = m_rowHeight;
    const int top = area.Top();
    Rect band(area.Left(), area.Top(), area.Right(), ReportS(area.Top() + rh * m_headerRows));
    if (window) {
        band.Left() = ReportS(band.Left() - 1);
        band.Right() = ReportS(band.Right() + 1);
    } else {
        band.Top() = ReportS(band.Top() - pw);
        band.Left() = ReportS(band.Left() - pw);
        band.Right() = ReportS(band.Right() + pw);
    }
    Clip(device, band);
    // On a window the box is drawn one row height wider than the clip, so its right edge falls
    // outside and the header seems to run on.
    if (window)
        Draw3DRect(*device, band.Left(), band.Top(), ReportS(band.Right() + rh), band.Bottom());
    else
        device->DrawRect(band);

    SV::Font font = device->GetFont();
    font.ChangeTransparent(true);
    // A text is centred in its column. A column is as wide as its header
    // text in whole characters, so that text leaves less than two
    // characters over: started one character in it would run past the
    // right edge and lose its end. Only a text wider than its column (one
    // the user narrowed) starts one character in. On paper and in the print
    // preview, whose scaled fonts can measure a little wider than the
    // printer's that fitted the column, a text at most one character wider
    // stays centred too: it loses a sliver at each edge, not its last
    // character.
    auto text = [&](const SV::String& t, int left, int width, int y) {
        const int32_t tw = device->GetTextWidth(t);
        const bool centred = tw <= width || (!window && tw - width <= cw);
        // With a width of 80 and characters of 8, a text of 50 starts 15 pixels in. A text of 86
        // on paper is 6 too wide, within one character, and starts 3 pixels left of the column; on
        // a window it starts 8 pixels in and loses its end.
        const int x = centred ? left + (width - int(tw)) / 2 : left + cw;
        device->DrawText(Point(ReportS(x), ReportS(y)), t);
    };
    auto vline = [&](int x, int y1, int y2) {
        if (window)
            Draw3DVerticalLine(*device, ReportS(x), ReportS(y1), ReportS(y2));
        else
            VLine(device, x, y1, y2);
    };

    int x = area.Left();
    for (int i = m_firstColumn; i < m_columns.GetCount() && x < area.Right(); ++i) {
        XColumn* c = m_columns.GetEntry(i).get();
        if (!c || !c->IsVisible()) continue;
        // Only a window updates the positions, so printing leaves them as shown on screen. Called
        // from Draw, x is a whole number of characters and the division is exact; the test guards
        // against a character width of 0.
        if (window) c->SetPos(ReportS(cw ? x / cw : 0));
        const int right = x + c->GetFullWidth() * cw;
        const int width = right - x;
        // Reaches a pen width to the left and one pixel to the right, so that the separators on
        // both edges are inside, but does not pass the right edge of the area.
        const Rect columnClip(ReportS(x - pw), band.Top(),
                              ReportS(std::min(right + 1, int(area.Right()))), band.Bottom());
        Clip(device, columnClip);
        vline(x, band.Top(), band.Bottom());
        // Columns marked for export get a highlighted header, on a window only. The fill stays two
        // pixels inside the column so that the separators remain visible.
        if (window && c->IsForExport()) {
            font.ChangeColor(kSelectedText);
            const SV::Pen pen = device->ChangePen(SV::Pen(SV::PEN_NULL));
            const SV::Brush brush = device->ChangeFillInBrush(SV::Brush(kSelectedFill));
            device->DrawRect(Rect(ReportS(x + 2), ReportS(band.Top() + 2), ReportS(right - 2),
                                  ReportS(band.Bottom() - 2)));
            device->ChangePen(pen);
            device->ChangeFillInBrush(brush);
        } else {
            font.ChangeColor(window ? kHeaderText : kPrintText);
        }
        device->ChangeFont(font);

        const int subs = c->GetSubCount();
        // The offset of a sixth centres one line in its row: with a row height of 18 and
        // characters 12 high, the text covers 3 to 15. Name and unit on two rows start at 6 and
        // 18, which leaves 6 pixels above and below the pair.
        if (subs < 2 && m_headerRows < 2) {
            text(c->GetHeader(), x, width, top + rh / 6);
        } else if (subs < 2) {
            text(c->GetName(), x, width, top + rh / 3);
            text(c->GetUnit(), x, width, top + rh);
        } else {
            text(c->GetHeader(), x, width, top + rh / 6);
            if (window)
                Draw3DHorizontalLine(*device, ReportS(top + rh), ReportS(x), ReportS(right));
            else
                device->DrawLine(Point(ReportS(x), ReportS(top + rh)),
                                 Point(ReportS(right), ReportS(top + rh)));
            for (int k = 0; k < subs; ++k) {
                // Each edge is computed from the full width, so rounding errors do not add up and
                // the last edge meets the column's right one. A width of 50 in three parts gives
                // edges at 0, 17, 33 and 50.
                const int l = x + MulDivRound(width, k, subs);
                const int r = x + MulDivRound(width, k + 1, subs);
                Clip(device, Rect(ReportS(l), band.Top(), ReportS(r), band.Bottom()));
                // The sub id is state inside the column, so it must be set before the sub-header
                // text is asked for. It stays at the last sub-column afterwards, which is why
                // DrawRow_ sets its own.
                c->SetSubId(ReportS(k));
                text(GetSubHeaderText(c), l, r - l, top + rh);
                vline(r, top + rh, band.Bottom());
            }
            // Back to the clip of the whole column, as the one of the last sub-column would
            // confine the closing separator.
            Clip(device, columnClip);
        }
        vline(right, band.Top(), band.Bottom());
        x = right;
    }
    device->Pop();
}

void XReport::DrawTable(SV::OutputDevice* device, const Rect& area)
{
    // Without a positive row height the top would not move down, and the loop would draw all the
    // rows in one place.
    if (!device || m_rowHeight <= 0) return;
    const uint16_t rop = device->ChangeRasterOp(SV::ROP_OVERPAINT);
    int top = m_tableRect.Top();
    // Starts at the top of the table rectangle and draws until the area is full, so the last row
    // may be only partly visible.
    for (int32_t r = std::max<int32_t>(m_firstRow, 0); r < m_rows.GetCount() && top < area.Bottom();
         ++r) {
        const Rect rect(area.Left(), ReportS(top), m_tableRect.Right(),
                        ReportS(top + m_rowHeight - 1));
        DrawRow_(device, rect, r,
                 ReportRow::DRAWFLAGS(m_rows.GetDrawFlags(r) &
                                      (ReportRow::DRAW_VERTICAL | ReportRow::DRAW_HORIZONTAL)));
        top = rect.Bottom() + 1;
    }
    device->ChangeRasterOp(rop);
}

// Redraws one row in place, for instance after its mark changed. GetRowRect finds the same spot as
// DrawTable only while the table rectangle begins at left 0 and one pixel below the header.
void XReport::DrawRow(SV::OutputDevice* device, int32_t row)
{
    if (!device || row < m_firstRow || row >= m_rows.GetCount()) return;
    if (m_tableRect.Bottom() != Rect::EMPTY && m_rowHeight > 0) {
        const int h = m_tableRect.GetHeight();
        // The row just past the last full one still counts, since part of it may show: a height of
        // 180, rows of 18 and first row 20 let row 30 through and stop row 31.
        if (row > h / m_rowHeight + m_firstRow) return;
    }
    DrawRow_(device, GetRowRect(row), row, m_rows.GetDrawFlags(row));
}

bool XReport::DrawRow_(SV::OutputDevice* device, const Rect& rect, int32_t row,
                       ReportRow::DRAWFLAGS flags)
{
    if (row < 0 || row >= m_rows.GetCount()) return true;
    device->Push();
    const bool window = IsWindow(device);
    const int cw = m_charWidth;
    const short pw = ReportS(device->GetPen().GetWidth());
    const ReportRow& r = m_rows[row];

    SV::Color textColor = kPrintText;
    if (window) {
        const bool selected = IsRowSelected(row);
        textColor = selected ? kSelectedText : kRowText;
        device->ChangeFillInBrush(SV::Brush(selected ? kSelectedFill : kRowFill));
    } else {
        device->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    }
    // The grid keeps the width of the device's pen and takes the text colour, so lines stay
    // visible on a selected row. The pen is copied before the fill switches to none.
    SV::Pen grid = device->GetPen();
    grid.ChangeColor(textColor);
    SV::Font font = device->GetFont();
    font.ChangeColor(textColor);
    font.ChangeTransparent(true);
    device->ChangeFont(font);

    if (window) {
        // The fill covers the row rectangle itself, edges included.
        device->ChangePen(SV::Pen(SV::PEN_NULL));
        device->DrawRect(rect);
    }
    device->ChangePen(grid);
    if (flags & ReportRow::DRAW_HORIZONTAL) device->DrawLine(rect.BottomLeft(), rect.BottomRight());

    if (r.GetType() == ReportRow::KIND_TITLE) {
        Clip(device, rect);
        // A default column stands in for the list's columns, so the title text is laid out over
        // the whole row, half a character inside each end.
        const XColumn title;
        DrawCell(device,
                 Rect(ReportS(rect.Left() + cw / 2), rect.Top(), ReportS(rect.Right() - cw / 2),
                      rect.Bottom()),
                 &title, r.GetData());
    } else if (r.GetType() != ReportRow::KIND_EMPTY) {
        int x = rect.Left();
        for (int i = m_firstColumn; i < m_columns.GetCount() && x < rect.Right(); ++i) {
            const XColumn* c = m_columns.GetEntry(i).get();
            if (!c || !c->IsVisible()) continue;
            const int right = x + c->GetFullWidth() * cw;
            const int subs = c->GetSubCount();
            if (subs < 2) {
                // The id may be left over from the header or another row, so it is reset before
                // the column is asked for its value.
                c->SetSubId(0);
                Clip(device, CellClip(Rect(ReportS(x), rect.Top(), ReportS(right), rect.Bottom()),
                                      m_tableRect, pw));
                DrawCell(
                    device,
                    Rect(ReportS(x + cw / 2), rect.Top(), ReportS(right - cw / 2), rect.Bottom()),
                    c, r.GetData());
                if (flags & ReportRow::DRAW_VERTICAL) VLine(device, x, rect.Top(), rect.Bottom());
            } else {
                const int width = right - x;
                for (int k = 0; k < subs; ++k) {
                    const int l = x + MulDivRound(width, k, subs);
                    const int rr = x + MulDivRound(width, k + 1, subs);
                    const Rect sub(ReportS(l), rect.Top(), ReportS(rr), rect.Bottom());
                    Clip(device, CellClip(sub, m_tableRect, pw));
                    if (flags & ReportRow::DRAW_VERTICAL)
                        VLine(device, l, rect.Top(), rect.Bottom());
                    c->SetSubId(ReportS(k));
                    DrawCell(
                        device,
                        Rect(ReportS(l + cw / 2), rect.Top(), ReportS(rr - cw / 2), rect.Bottom()),
                        c, r.GetData());
                }
            }
            x = right;
        }
        // Each column or sub-column draws only its left line. This one closes the row at the right
        // of the last column drawn, with a small clip of its own because the last cell's clip need
        // not contain it.
        if (flags & ReportRow::DRAW_VERTICAL) {
            Clip(device, CellClip(Rect(ReportS(x - 1), rect.Top(), ReportS(x + 1), rect.Bottom()),
                                  m_tableRect, pw));
            VLine(device, x, rect.Top(), rect.Bottom());
        }
    }
    device->Pop();
    return true;
}

void XReport::DrawCell(SV::OutputDevice* device, const Rect& rect, const XColumn* column,
                       int32_t rowData)
{
    // The column supplies the starting value and then fills it in with the help of the interface.
    // Hidden cells end here, before the font is touched.
    CellValue cell = column ? column->InitialCellValue() : CellValue(-1, 0, 0);
    if (column) column->GetCellValue(rowData, m_iface.get(), cell);
    const int32_t a = cell.GetAttributes();
    if (a & CellValue::ATTR_HIDDEN) return;

    // The font is exchanged only when the low byte of the attributes has a bit set, and the same
    // flag decides on restoring it, so the next cell starts with the row's font.
    const bool styled = (a & 0xFF) != 0;
    SV::Font old;
    if (styled) {
        // Only what the attributes set is changed.
        SV::Font f = device->GetFont();
        if (a & CellValue::ATTR_BOLD) f.ChangeWeight(SV::WEIGHT_BOLD);
        if (a & CellValue::ATTR_LIGHT) f.ChangeWeight(SV::WEIGHT_LIGHT);
        if (a & CellValue::ATTR_ITALIC) f.ChangeItalic(true);
        if (a & CellValue::ATTR_UNDERLINE)
            f.ChangeUnderline(SV::UNDERLINE_SINGLE);
        else if (a & CellValue::ATTR_DOUBLE_UNDERLINE)
            f.ChangeUnderline(SV::UNDERLINE_DOUBLE);
        if (a & CellValue::ATTR_STRIKEOUT)
            f.ChangeStrikeout(SV::STRIKEOUT_SINGLE);
        else if (a & CellValue::ATTR_DOUBLE_STRIKEOUT)
            f.ChangeStrikeout(SV::STRIKEOUT_DOUBLE);
        // Own colours replace those of the row, even of a selected one, and make the font opaque
        // so that its fill colour shows behind the text. They are ignored on other devices.
        if ((a & CellValue::ATTR_OWN_COLORS) && IsWindow(device)) {
            f.ChangeColor(cell.GetTextColor());
            f.ChangeFillColor(cell.GetFillInColor());
            f.ChangeTransparent(false);
        }
        old = device->ChangeFont(f);
    }
    const SV::String text = cell.GetText();
    const int y = rect.Top() + m_rowHeight / 6;
    int x;
    // Right alignment is the default. The width is measured after the font change, so a bold text
    // also ends at the right place. With a cell right of 96 and characters of 8, a text of 50
    // starts at 42 and ends at 92; one that is too wide runs out to the left, where the caller's
    // clip cuts it.
    if (a & CellValue::ATTR_LEFT)
        x = rect.Left() + m_charWidth / 2;
    else
        x = rect.Right() - m_charWidth / 2 - device->GetTextWidth(text);
    device->DrawText(Point(ReportS(x), ReportS(y)), text);
    if (styled) device->ChangeFont(old);
}
