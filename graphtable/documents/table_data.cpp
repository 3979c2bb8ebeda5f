/*
 * Turns mouse input on a drawn table into layout commands and row selections, and also handles the
 * header's popup menu, the stored column settings and the height needed in print. CheckHeader
 * classifies a point; StartDrag keeps that hit in m_drag and links the matching drag, up and end
 * handlers to the mouse. Drag outlines are drawn by inverting, so each must be drawn again with
 * the same geometry to vanish. The up handlers collect what they need before calling EndMouse,
 * which resets the drag state and the window, and then run a command or select rows. An adapter at
 * the end answers selection queries from the table's rows.
 */
#include "graphtable/documents/table_data.h"

#include "framework/data/x_command.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_extension.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/table_print.h"
#include "graphtable/documents/vlgt_resources.h"
#include "gui/print_job.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/menu.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using Point = SV::T_POINT<short>;
using Rect = SV::T_RECTANGLE<short>;

// Narrows without a range check, so the value has to fit a short, at most 32,767.
short TableS(int v)
{
    return static_cast<short>(v);
}

// The right and bottom edges belong to the rectangle, hence the minus one: a window 200 pixels
// wide gives 0 to 199.
Rect OutputRect(const SV::Window* window)
{
    const SV::T_SIZE<short> size = window->GetOutputSizePixel();
    return Rect(0, 0, TableS(size.Width() - 1), TableS(size.Height() - 1));
}

// Removes separators at the start and the end of the menu and runs of them.
void TrimSeparators(SV::Menu& menu)
{
    // After a removal the next item moves up to position i, so i advances only when an item is
    // kept. The previous item is always one that was kept, which reduces a run of separators to
    // its first.
    for (uint16_t i = 0; i < menu.GetItemCount();) {
        const bool separator = menu.GetItemType(i) == SV::MENUITEM_SEPARATOR;
        const bool first = i == 0;
        const bool afterSeparator =
            !first && menu.GetItemType(uint16_t(i - 1)) == SV::MENUITEM_SEPARATOR;
        if (separator && (first || afterSeparator))
            menu.RemoveItem(i);
        else
            ++i;
    }
    // The count is tested first; at zero, the minus one would wrap around to a huge unsigned
    // position.
    while (menu.GetItemCount() > 0 &&
           menu.GetItemType(uint16_t(menu.GetItemCount() - 1)) == SV::MENUITEM_SEPARATOR)
        menu.RemoveItem(uint16_t(menu.GetItemCount() - 1));
}

void RemoveId(SV::Menu& menu, uint16_t id)
{
    // An id that the menu does not hold is passed over, so callers need not know which entries are
    // present.
    const uint16_t pos = menu.GetItemPos(id);
    if (pos != SV::MENU_ITEM_NOTFOUND) menu.RemoveItem(pos);
}

void AppendName(SV::Menu& menu, uint16_t id, const SV::String& name)
{
    // The name is joined on directly, so any blank before it has to come from the item's own text.
    if (menu.GetItemPos(id) != SV::MENU_ITEM_NOTFOUND)
        menu.SetItemText(id, menu.GetItemText(id) + name);
}

} // namespace

TableData::TableData() = default;

// The tracking base starts fresh instead of being copied, so the copy does not take over the
// tracking state of the other table.
TableData::TableData(const TableData& other)
    : XReport(other), XTrackable(), m_drag(other.m_drag), m_widthDelta(other.m_widthDelta),
      m_tableWindow(other.m_tableWindow), m_currentRow(other.m_currentRow)
{
}

TableData& TableData::operator=(const TableData& other)
{
    if (this == &other) return *this;
    // Only the report base and the table's own fields are assigned. The tracking base is left
    // alone, so this table remains the same tracked object.
    XReport::operator=(other);
    m_drag = other.m_drag;
    m_widthDelta = other.m_widthDelta;
    m_tableWindow = other.m_tableWindow;
    m_currentRow = other.m_currentRow;
    return *this;
}

TableData::~TableData() = default;

// Hit tests.

TableMouseParam TableData::CheckHeader(const Point& p, const Rect& rect, int) const
{
    // Classifies a point against the header, testing the bottom edge first, then the area outside,
    // then the columns from the first scrolled one to the right. With no column to start from, the
    // default hit is returned.
    TableMouseParam hit;
    const ReportColumns& columns = GetColumns();
    const int first = std::max(GetFirstColumn(), 0);
    if (first >= columns.GetCount()) return hit;
    const int cw = GetCharWidth();
    const int hh = HeaderCy();
    const int d = p.Y() - rect.Top() - hh;
    // Two pixels on either side of the header's lower border count as the edge. This comes before
    // the other tests, so the edge wins over the body and over a column grip near it. The kind
    // also tells whether the header has one line or more.
    if (std::abs(d) <= 2) {
        hit.kind =
            GetHeaderHeight() < 2 ? TableMouseParam::KIND_EDGE_ONE : TableMouseParam::KIND_EDGE_TWO;
        return hit;
    }
    if (p.Y() < rect.Top() || p.Y() > rect.Top() + hh) {
        hit.kind = TableMouseParam::KIND_BODY;
        return hit;
    }
    // Positions and widths are in characters and become pixels through cw. A null first entry
    // starts the walk at 0.
    int x = columns.GetEntry(first) ? cw * columns.GetEntry(first)->GetPos() : 0;
    for (int i = first; i < columns.GetCount() && x < rect.Right(); ++i) {
        const XColumn* c = columns.GetEntry(i).get();
        if (!c || !c->IsVisible()) continue;
        const int right = x + cw * c->GetFullWidth();
        // The column area stops short of its right border so that the grip test below gets those
        // pixels. With a border at 100, a point at 97 is still in the column, while 98 to 103 hit
        // the grip.
        if (x < p.X() && p.X() < right - 2) {
            hit.kind = TableMouseParam::KIND_COLUMN;
            hit.column = i;
            if (c->GetSubCount() > 1) {
                // Finds the first sub column whose right end lies beyond the point. With cw 8 and
                // sub width 5 each takes 40 pixels, so a point 50 pixels into the column gives k =
                // 1. Past the last one, the default sub column stays.
                const int sub = cw * c->GetSubWidth();
                for (int k = 0; k < c->GetSubCount(); ++k)
                    if (p.X() < x + (k + 1) * sub) {
                        hit.subColumn = TableS(k);
                        break;
                    }
            }
            return hit;
        }
        // The grip belongs to the column on the left of the border, the one whose width the drag
        // will change.
        if (std::abs(p.X() - right) < 4) {
            hit.kind = TableMouseParam::KIND_GRIP;
            hit.column = i;
            return hit;
        }
        x = right;
    }
    // Inside the header, but on no column and no grip, such as right of the last column.
    hit.kind = TableMouseParam::KIND_HEADER;
    return hit;
}

int TableData::ColumnAtPixelPos(int x) const
{
    // Walks the visible columns, adding widths until the sum passes the point. With cw 8, widths
    // 10 and 15 and a first position of 0, x = 100 is character 12: 10 does not pass it, 25 does,
    // so the result is column 1.
    const ReportColumns& columns = GetColumns();
    int i = GetFirstColumn();
    if (i < 0 || i >= columns.GetCount()) return i;
    const int cw = GetCharWidth();
    const int c = cw > 0 ? x / cw : 0;
    int sum = columns.GetEntry(i) ? columns.GetEntry(i)->GetPos() : 0;
    for (; i < columns.GetCount(); ++i) {
        const XColumn* col = columns.GetEntry(i).get();
        if (!col || !col->IsVisible()) continue;
        sum += col->GetFullWidth();
        if (sum > c) break;
    }
    // A point beyond the last column runs the loop to the end and is brought back to the last
    // index, which lets a drag past the edge still name a target.
    return std::clamp(i, 0, std::max(columns.GetCount() - 1, 0));
}

int32_t TableData::RowAtPixelPos(int y) const
{
    // Counts whole row heights from the top and takes off the header lines. With row height 16, y
    // = 70, first row 20 and two header lines, the row is 4 + 20 - 2 = 22. The result is kept
    // within the rows; -1 is returned only for a table without rows.
    const int32_t n = GetRowCount();
    if (n == 0) return -1;
    const int rh = GetRowHeight();
    const int32_t row = (rh > 0 ? y / rh : 0) + GetFirstRow() - GetHeaderHeight();
    return std::clamp<int32_t>(row, 0, n - 1);
}

CellIndex TableData::CheckTable(const Point& p) const
{
    CellIndex cell;
    cell.row = RowAtPixelPos(p.Y());
    cell.column = ColumnAtPixelPos(p.X());
    return cell;
}

int TableData::HRange() const
{
    // The sum is in characters, not pixels, and leaves hidden columns out.
    int sum = 0;
    for (const auto& c : GetColumns())
        if (c && c->IsVisible()) sum += c->GetFullWidth();
    return sum;
}

int32_t TableData::VRange(int32_t n) const
{
    return std::min(GetRowCount(), n);
}

// Drawing.

void TableData::DrawTable(SV::OutputDevice* device, const Rect& rect, int xPos, int32_t firstRow)
{
    if (!device) return;
    // Painting covers the inverted outline of a running drag, so it is drawn again on top.
    // Otherwise the next drag step, meant to erase it, would draw it instead.
    Draw(device, rect, xPos, firstRow);
    DrawDragFeedback(device);
}

void TableData::DrawDragFeedback(SV::OutputDevice* device)
{
    if (!device) return;
    // Only width and position drags have an outline that is restored here; for other kinds nothing
    // is added.
    if (m_drag.kind == TableMouseParam::KIND_GRIP)
        DrawColumnSize(device);
    else if (m_drag.kind == TableMouseParam::KIND_COLUMN)
        Highlight(device, GetHeaderRect(m_drag.column));
}

void TableData::Highlight(SV::OutputDevice* device, const Rect& rect) const
{
    if (!device || rect.IsEmpty()) return;
    // Inverting: the same highlight drawn twice leaves nothing behind.
    device->Push();
    // Push and Pop keep these settings away from the window, whose own raster mode StartDrag may
    // have changed.
    device->ChangeRasterOp(SV::ROP_INVERT);
    device->ChangePen(SV::Pen(SV::PEN_NULL));
    device->ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    device->DrawRect(rect);
    device->Pop();
}

void TableData::DrawColumnSize(SV::OutputDevice* device)
{
    // The outline is the header cell widened by m_widthDelta. To erase it, this must run again
    // before m_widthDelta changes.
    Rect r = GetHeaderRect(m_drag.column);
    r.Right() = TableS(r.Right() + m_widthDelta);
    Highlight(device, r);
}

// The mouse machine.

bool TableData::LeftDown(SV::Window* window, XMouse* mouse, short mode)
{
    if (!window || !mouse) return false;
    // True means the click was taken. The bare header takes it without starting anything, and the
    // body starts a selection only in MODE_LEFT.
    const TableMouseParam hit = CheckHeader(mouse->GetPoint(), OutputRect(window));
    switch (hit.kind) {
    case TableMouseParam::KIND_GRIP:
    case TableMouseParam::KIND_COLUMN:
    case TableMouseParam::KIND_EDGE_ONE:
    case TableMouseParam::KIND_EDGE_TWO:
        StartDrag(window, mouse, hit);
        return true;
    case TableMouseParam::KIND_HEADER:
        return true;
    case TableMouseParam::KIND_BODY:
        if (mode != MODE_LEFT) return false;
        StartDrag(window, mouse, hit);
        return true;
    default:
        return false;
    }
}

void TableData::StartDrag(SV::Window* window, XMouse* mouse, const TableMouseParam& hit)
{
    // Must be set before the down handlers run, since they find their column through it.
    m_drag = hit;
    // Lasts for the whole drag; EndMouse sets the window back to painting over.
    window->ChangeRasterOp(SV::ROP_XOR);
    // The same end handler serves all kinds of drag. Each case links its handlers first and then
    // calls the down handler itself for the opening step.
    const SV::Link end = LINK(this, TableData, EndMouse);
    switch (hit.kind) {
    case TableMouseParam::KIND_GRIP:
        mouse->LinkDraging(window, LINK(this, TableData, DragColumnSize),
                           LINK(this, TableData, UpColumnSize), end);
        DownColumnSize(mouse);
        break;
    case TableMouseParam::KIND_COLUMN:
        mouse->LinkDraging(window, LINK(this, TableData, DragColumnPos),
                           LINK(this, TableData, UpColumnPos), end);
        DownColumnPos(mouse);
        break;
    case TableMouseParam::KIND_EDGE_ONE:
    case TableMouseParam::KIND_EDGE_TWO:
        mouse->LinkDraging(window, LINK(this, TableData, DragHeaderSize),
                           LINK(this, TableData, UpHeaderSize), end);
        DownHeaderSize(mouse);
        break;
    default:
        mouse->LinkDraging(window, LINK(this, TableData, DragTableList),
                           LINK(this, TableData, UpTableList), end);
        DownTableList(mouse);
        break;
    }
}

int32_t TableData::DownColumnSize(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    // The first outline has the column's present width, which is what DragColumnSize then erases.
    m_widthDelta = 0;
    const XColumn* c = m_drag.column >= 0 && m_drag.column < GetColumns().GetCount()
                           ? GetColumns().GetEntry(m_drag.column).get()
                           : nullptr;
    const int cw = GetCharWidth();
    // The left bound leaves the column at least three characters, the same minimum UpColumnSize
    // enforces.
    const Rect limit(TableS(cw * ((c ? c->GetPos() : 0) + 3)), 0,
                     TableS(window->GetOutputSizePixel().Width() + 9), TableS(HeaderCy() - 1));
    mouse->Capture(&limit);
    DrawColumnSize(window);
    return 1;
}

int32_t TableData::DragColumnSize(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    // Erases the previous outline, so it has to come before m_widthDelta is given its new value.
    DrawColumnSize(window);
    const Rect r = GetHeaderRect(m_drag.column);
    const int cw = std::max<int>(GetCharWidth(), 1);
    // The pointer cannot be confined here: a point left of the bound counts
    // as on it.
    const int minX = r.Left() + 3 * cw;
    const int x = std::max<int>(mouse->GetPoint().X(), minX);
    // The change snaps to whole characters, rounding toward zero. With cw 8 and the right edge at
    // 180, a pointer at 203 is 23 pixels on and gives 8 * 2 = 16.
    int delta = cw * ((x - r.Right()) / cw);
    // Takes effect only for a column that is narrower than three characters to begin with. With
    // left 100, right 110 and cw 8 the bound is 124; a pointer there snaps to 118, so the change
    // is raised from 8 to 14.
    if (r.Right() + delta < minX) delta = minX - r.Right();
    m_widthDelta = delta;
    const Rect limit(TableS(minX), r.Top(), TableS(window->GetOutputSizePixel().Width() + 10),
                     r.Bottom());
    mouse->Capture(&limit);
    DrawColumnSize(window);
    return 1;
}

int32_t TableData::UpColumnSize(XMouse* mouse)
{
    const int cw = std::max<int>(GetCharWidth(), 1);
    // Column and width are worked out before EndMouse, which clears m_drag and with it the
    // column's index.
    XColumn* column = m_drag.column >= 0 && m_drag.column < GetColumns().GetCount()
                          ? GetColumns().GetEntry(m_drag.column).get()
                          : nullptr;
    const int pos = column ? column->GetPos() : 0;
    // The width counts whole characters from the column's start. With cw 8, position 10 and the
    // pointer at 203, (203 - 80) / 8 gives 15.
    const int width = std::max((mouse->GetPoint().X() - cw * pos) / cw, 3);
    EndMouse(mouse);
    std::unique_ptr<XCommand> command(CreateTableCommand(ID_COLUMN_WIDTH));
    // The command comes without a usable width; column and width are filled in before Do. A null
    // result or another kind of command fails the cast and nothing happens.
    if (auto* c = dynamic_cast<ColumnWidthCommand*>(command.get())) {
        c->SetColumn(column);
        c->SetWidth(TableS(width));
        c->Do();
    }
    return 1;
}

int32_t TableData::DownColumnPos(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    const Rect limit(-10, 0, TableS(window->GetOutputSizePixel().Width() + 9),
                     TableS(HeaderCy() - 1));
    mouse->Capture(&limit);
    // The header cell stays inverted during the drag; DragColumnPos changes only the pointer, and
    // UpColumnPos inverts the cell back.
    Highlight(window, GetHeaderRect(m_drag.column));
    window->SetPointer(XPointer::GetPointer(XPOINTER_H_MOVE));
    return 1;
}

int32_t TableData::DragColumnPos(XMouse* mouse)
{
    // The pointer shape shows whether the column would land to the right, to the left or where it
    // already is.
    const int target = ColumnAtPixelPos(mouse->GetPoint().X());
    XPOINTER shape = XPOINTER_H_MOVE;
    if (target > m_drag.column)
        shape = XPOINTER_H_MOVE_R;
    else if (target < m_drag.column)
        shape = XPOINTER_H_MOVE_L;
    mouse->GetWindow()->SetPointer(XPointer::GetPointer(shape));
    return 1;
}

int32_t TableData::UpColumnPos(XMouse* mouse)
{
    // Copied now because EndMouse resets m_drag, while the command still needs the source
    // afterwards.
    const int source = m_drag.column;
    const int target = ColumnAtPixelPos(mouse->GetPoint().X());
    Highlight(mouse->GetWindow(), GetHeaderRect(source));
    EndMouse(mouse);
    std::unique_ptr<XCommand> command(CreateTableCommand(ID_COLUMNS_ORDER));
    if (auto* c = dynamic_cast<ColumnsOrderCommand*>(command.get())) {
        c->SetPositions(source, target);
        // Source and target may be equal after a short drag or a plain click; the command refuses
        // that without a change.
        c->Do();
    }
    return 1;
}

short TableData::ProposedHeaderHeight(short y) const
{
    // The switch from one line to two comes at one and a half row heights. With a row height of
    // 16, y = 24 still gives 16 and y = 25 gives 32.
    const int rh = GetRowHeight();
    return TableS(y > (rh * 3) / 2 ? 2 * rh : rh);
}

Rect TableData::HeaderFeedbackRect(SV::Window* window, short y) const
{
    return Rect(0, 0, TableS(window->GetOutputSizePixel().Width() - 1),
                TableS(ProposedHeaderHeight(y) - 1));
}

int32_t TableData::DownHeaderSize(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    const int rh = GetRowHeight();
    // Keeps the pointer between one and two row heights, the span in which the proposal can
    // change.
    const Rect limit(0, TableS(rh), TableS(window->GetOutputSizePixel().Width() - 1),
                     TableS(2 * rh - 1));
    mouse->Capture(&limit);
    Highlight(window, HeaderFeedbackRect(window, mouse->GetPoint().Y()));
    return 1;
}

int32_t TableData::DragHeaderSize(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    // No outline is stored: the last one is rebuilt from the old pointer position to erase it,
    // then the one for the new position is drawn. If both propose the same height, the two calls
    // cancel and the outline must already be gone from neither.
    Highlight(window, HeaderFeedbackRect(window, short(mouse->OldPoint().y)));
    Highlight(window, HeaderFeedbackRect(window, mouse->GetPoint().Y()));
    return 1;
}

int32_t TableData::UpHeaderSize(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    Highlight(window, HeaderFeedbackRect(window, short(mouse->OldPoint().y)));
    const bool two = ProposedHeaderHeight(mouse->GetPoint().Y()) > GetRowHeight();
    // A drag that ends at the present height still makes a command, whose DoAction then finds
    // nothing to change.
    std::unique_ptr<XCommand> command(CreateTableCommand(two ? ID_HEADER_TWO : ID_HEADER_ONE));
    EndMouse(mouse);
    if (command) command->Do();
    return 1;
}

int32_t TableData::DownTableList(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    window->CaptureMouse();
    // Drawing during the selection is confined to the table area; EndMouse lifts the clipping
    // again.
    window->ChangeClipRegion(SV::Region(GetTableRect()));
    const CellIndex cell = CheckTable(mouse->GetPoint());
    m_currentRow = cell.row;
    SetCurrentColumn(cell.column);
    return 1;
}

int32_t TableData::DragTableList(XMouse* mouse)
{
    const CellIndex cell = CheckTable(mouse->GetPoint());
    m_currentRow = cell.row;
    SetCurrentColumn(cell.column);
    return 1;
}

int32_t TableData::UpTableList(XMouse* mouse)
{
    SV::Window* window = mouse->GetWindow();
    // The cell and the modifier bits are read from the mouse before EndMouse releases it.
    const CellIndex cell = CheckTable(mouse->GetPoint());
    const int modifier = mouse->GetModifier() & 0x7000;
    EndMouse(mouse);
    m_currentRow = cell.row;
    SetCurrentColumn(cell.column);
    ReportInterface* iface = GetReportInterface();
    // The interface hears of the selection before and after the change, with the click on the cell
    // reported inside that pair.
    if (iface) iface->NotifySelectionWillChange();
    Rect area = GetTableRect();
    area.Left() = GetXOrigin();
    ExtendedRowSelection(window, area, cell.column, cell.row, modifier);
    ClickCell(cell.column, cell.row);
    if (iface) iface->NotifySelectionChanged();
    return 1;
}

int32_t TableData::EndMouse(XMouse* mouse)
{
    SV::Window* window = mouse ? mouse->GetWindow() : nullptr;
    // Has to be tested before m_drag is reset. The repaint clears the width outline, which
    // UpColumnSize does not erase itself.
    if (window && m_drag.kind == TableMouseParam::KIND_GRIP) window->Invalidate();
    m_drag = TableMouseParam();
    m_widthDelta = 0;
    if (mouse) mouse->Release();
    if (window) {
        // Undoes what StartDrag and DownTableList set on the window, the raster mode and the clip
        // region.
        window->ChangeRasterOp(SV::ROP_OVERPAINT);
        window->ChangeClipRegion();
    }
    if (mouse) mouse->UnlinkDraging();
    return 1;
}

bool TableData::MouseMove(SV::Window* window, XMouse* mouse)
{
    if (!window || !mouse) return false;
    const Point p = mouse->GetPoint();
    const TableMouseParam hit = CheckHeader(p, OutputRect(window));
    SetPositionText(SV::String());
    if (hit.kind == TableMouseParam::KIND_GRIP) {
        window->SetPointer(XPointer::GetPointer(XPOINTER_H_SPLIT));
        return true;
    }
    if (hit.kind == TableMouseParam::KIND_EDGE_ONE || hit.kind == TableMouseParam::KIND_EDGE_TWO) {
        window->SetPointer(XPointer::GetPointer(XPOINTER_V_SPLIT));
        return true;
    }
    // Reached for header points too, where the column and row are the nearest ones the two lookups
    // give.
    return SetCellPointer(window, ColumnAtPixelPos(p.X()), RowAtPixelPos(p.Y()));
}

bool TableData::LeftDblClk(SV::Window*, XMouse* mouse, short mode)
{
    if (mode != MODE_LEFT || !mouse) return false;
    const CellIndex cell = CheckTable(mouse->GetPoint());
    // The row is -1 in an empty table, and the column lookup can return an index that fits no
    // column, so both are checked before use.
    if (cell.row < 0 || cell.row >= GetRowCount()) return false;
    if (cell.column < 0 || cell.column >= GetColumns().GetCount()) return false;
    const XColumn* column = GetColumns().GetEntry(cell.column).get();
    ReportInterface* iface = GetReportInterface();
    if (!column || !iface) return false;
    return iface->DoEditSelection(*column, GetRowDataAtIndex(cell.row));
}

bool TableData::RightDown(SV::Window* window, XMouse* mouse, short)
{
    if (!window || !mouse) return false;
    window->ToTop();
    const Point p = mouse->GetPoint();
    const TableMouseParam hit = CheckHeader(p, OutputRect(window));
    if (hit.kind == TableMouseParam::KIND_BODY) {
        SetCurrentColumn(ColumnAtPixelPos(p.X()));
        const int32_t row = RowAtPixelPos(p.Y());
        // A row that is already selected keeps the whole selection as it is, so a right click
        // inside several selected rows does not reduce it to one.
        if (row == -1 || IsRowSelected(row)) return false;
        Rect area = GetTableRect();
        area.Left() = GetXOrigin();
        ExtendedRowSelection(window, area, GetCurrentColumnIndex(), row,
                             mouse->GetModifier() & 0x7000);
        if (ReportInterface* iface = GetReportInterface()) iface->NotifySelectionChanged();
        return false;
    }
    if (hit.kind != TableMouseParam::KIND_HEADER && hit.kind != TableMouseParam::KIND_COLUMN)
        return false;

    XColumn* column = nullptr;
    if (hit.kind == TableMouseParam::KIND_COLUMN) {
        column = GetColumns().ActivateAt(hit.column);
        if (!column) return false;
        // Remembers which sub column was clicked; the sort command and the check marks below read
        // it back from the column.
        column->SetSubId(hit.subColumn);
    }
    SV::PopupMenu menu(SV::ResId(MENU_HEADER, SV::RSC_MENU, VlgtResMgr()));
    if (!column) {
        // Without a column under the pointer, the entries that act on one are taken out.
        for (uint16_t id :
             {ID_SETTINGS, ID_SORT_UP, ID_SORT_DOWN, ID_EXPORT_MARK, ID_EXPORT_UNMARK, ID_HIDE})
            RemoveId(menu, id);
    } else {
        const SV::String name = column->GetName();
        if (!column->HasSettings())
            RemoveId(menu, ID_SETTINGS);
        else
            AppendName(menu, ID_SETTINGS, name);
        if (!column->IsSortable()) {
            RemoveId(menu, ID_SORT_UP);
            RemoveId(menu, ID_SORT_DOWN);
        } else {
            AppendName(menu, ID_SORT_UP, name);
            AppendName(menu, ID_SORT_DOWN, name);
            // The check mark needs the same column and sub column as the current sort, and then
            // goes to the entry of the matching direction.
            const bool sorted =
                GetSortColumnId() == column->Id() && GetSortColSubId() == column->GetSubId();
            menu.CheckItem(ID_SORT_UP, sorted && GetSortDirection() == 1);
            menu.CheckItem(ID_SORT_DOWN, sorted && GetSortDirection() == -1);
        }
        // Just one of the two export entries stays, the one that would change the column's present
        // mark.
        if (column->IsForExport()) {
            RemoveId(menu, ID_EXPORT_MARK);
            AppendName(menu, ID_EXPORT_UNMARK, name);
        } else {
            RemoveId(menu, ID_EXPORT_UNMARK);
            AppendName(menu, ID_EXPORT_MARK, name);
        }
        AppendName(menu, ID_HIDE, name);
    }
    // The entry for the header height already in force is removed.
    RemoveId(menu, GetHeaderHeight() < 2 ? ID_HEADER_ONE : ID_HEADER_TWO);
    // Runs after all removals, since these can leave separators at the ends or side by side.
    TrimSeparators(menu);
    if (menu.GetItemCount() > 0) {
        menu.ChangeSelectHdl(LINK(this, TableData, BackHeaderSelectHdl));
        menu.Execute(mouse->ToScreenPixel(p));
    }
    return true;
}

int32_t TableData::RunMenuCommand(SV::Menu* menu)
{
    if (!menu) return 0;
    // Returns 1 only when a command exists for the chosen id and its Do succeeds.
    std::unique_ptr<XCommand> command(CreateTableCommand(menu->GetCurItemId()));
    if (!command) return 0;
    return command->Do() ? 1 : 0;
}

int32_t TableData::BackHeaderSelectHdl(SV::Menu* menu)
{
    return RunMenuCommand(menu);
}

int32_t TableData::BackTableSelectHdl(SV::Menu* menu)
{
    return RunMenuCommand(menu);
}

void TableData::SetPositionText(const SV::String&) {}

// Settings.

void TableData::ReadConfig(XAppExtension* ext)
{
    if (!ext) return;
    ReportColumns& columns = GetColumns();
    ReportInterface* iface = GetReportInterface();
    // Columns are created only when there are none yet; they must exist before their stored
    // strings can be read, because each is found by its alias.
    if (columns.GetCount() == 0 && iface) iface->InitColumns(columns);
    for (const auto& c : columns)
        if (c) c->FromColString(ext->ReadKey(c->GetAlias(), SV::String()));
    // The qualified name calls the base class version directly, without going to an override. It
    // runs after the stored settings have been read.
    if (iface) iface->ReportInterface::InitColumns(columns);
    const SV::String rows = ext->ReadKey(SV::String("HeaderRows"), SV::String("1"));
    // The stored value is a switch, not a count: above zero means two lines, otherwise one. A
    // missing key reads as 1 and so gives two lines.
    SetHeaderHeight(rows.ToLong() > 0 ? 2 : 1);
}

void TableData::WriteConfig(XAppExtension* ext)
{
    if (!ext) return;
    for (const auto& c : GetColumns())
        if (c) ext->WriteKey(c->GetAlias(), c->ToColString());
    // Written as the switch ReadConfig expects: 1 for more than one line, 0 for a single one.
    ext->WriteKey(SV::String("HeaderRows"), SV::String(GetHeaderHeight() > 1 ? "1" : "0"));
}

// Printing.

bool TableData::CollectTablePages(XPrintList* list, TablePrintInfo& info)
{
    TablePageCollector collector(GetReport(), info);
    return collector.CollectPages(list);
}

short TableData::GetPrintTableHeight(XPrintList* list, const TablePrintInfo& info)
{
    if (!info.GetPrint() || !list) return 0;
    SV::OutputDevice* device = list->GetOutput();
    if (!device) return 0;
    // Measured in the device's own font, before the print font is set, and used below for the
    // title.
    const short previousX = device->GetTextSize(SV::String("x")).Height();
    SV::Font font = info.GetFont();
    const short height =
        device->LogicToPixel(SV::T_SIZE<short>(0, info.GetFontSize()), uint16_t(SV::MAP_POINT))
            .Height();
    font.ChangeSize(SV::T_SIZE<short>(0, height));
    const SV::Font previous = device->ChangeFont(font);
    const int h = device->GetTextSize(SV::String("x")).Height();
    const int line = h + h / 2;
    // Counts at most five rows plus four further lines, each one and a half text heights. With h =
    // 20 a line is 30, so 3 rows give 210 and 100 rows give 270.
    int result = line * (std::min<int32_t>(GetRowCount(), 5) + 4);
    if (!info.GetTitle().IsEmpty()) result += 2 * previousX;
    // The device gets its former font back, as the measuring must not affect later output.
    device->ChangeFont(previous);
    return TableS(result);
}

// The report interface over a table.

TableDataReportInterface::TableDataReportInterface(XDocData& data, TableData& table)
    : m_data(data), m_table(table)
{
}

// The column plays no part: a cell is selected exactly when its row is. An index outside the table
// gives false.
bool TableDataReportInterface::IsCellSelected(const XColumn&, const RowData&,
                                              const int32_t& index) const
{
    return index >= 0 && index < m_table.GetRowCount() && m_table.GetRowAtIndex(index).IsSelected();
}

bool TableDataReportInterface::IsRowSelected(const RowData&, const int32_t& index) const
{
    return index >= 0 && index < m_table.GetRowCount() && m_table.GetRowAtIndex(index).IsSelected();
}

void TableDataReportInterface::NotifyColumnChanged(const XColumn&)
{
    // ColumnPropertiesCommand notifies its interface on do, undo and redo alike, so with this one
    // each of them marks the data as changed.
    m_data.SetDirty();
}

void TableDataReportInterface::SelectRow(const RowData& row, bool select)
{
    m_table.SelectRow(m_table.GetTableWindow(), row, select);
}
