/*
 * Shows a table in a window with two scroll bars and turns bar, key, wheel and mouse input into
 * scrolling or into calls on the table. The scroll state is m_hPos in character widths and
 * m_firstRow in rows; RerangeScroll fits bars and positions to the window size, ScrollBy moves
 * them, and Paint passes them to DrawTable. The vertical bar's range is capped at the window
 * height, so thumb positions and rows differ in long tables and have to be converted.
 * TableMouseWindow adds the mouse: its own report mouse is asked first, then the document
 * window's, and a timer scrolls while a drag is outside the table body.
 */
#include "graphtable/documents/table_draw_window.h"

#include "base/geometry/geometric_functions.h"
#include "base/persist/load_list.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/table_data.h"
#include "graphtable/documents/table_doc_window.h"
#include "gui/x_key.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/size_box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Rect = SV::T_RECTANGLE<short>;
using Point = SV::T_POINT<short>;

short DrawS(int32_t v)
{
    // Window coordinates are short, so larger values are cut off instead of wrapping around. The
    // limits are symmetric, which keeps a negated result in range as well.
    return static_cast<short>(std::clamp<int32_t>(v, -32767, 32767));
}

int32_t Round(double v)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int32_t>(std::lround(v));
}

double Linear(double x1, double x2, double y1, double y2, double x)
{
    // The value at x on the line through (x1, y1) and (x2, y2). An interval of no length gives y1,
    // which avoids the division by zero; x outside the interval is extrapolated, so callers limit
    // it themselves.
    return x2 == x1 ? y1 : (x - x1) * (y2 - y1) / (x2 - x1) + y1;
}

// The enclosing work window (a document or main window), or null.
SV::WorkWindow* EnclosingWorkWindow(SV::Window* window)
{
    // The search starts at the parent, so the window passed in is never the result.
    for (SV::Window* w = window ? window->GetParent() : nullptr; w; w = w->GetParent())
        if (auto* work = dynamic_cast<SV::WorkWindow*>(w)) return work;
    return nullptr;
}

} // namespace

// ---- ScrollBar0 ----

void ScrollBar0::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_RANGE, &range);
    list->Registrate(TAG_THUMB, &thumb);
}

void ScrollBar0::SaveToThis(const SV::ScrollBar& bar)
{
    const SV::T_RANGE<int32_t> r = bar.GetRange();
    // The bar counts in int32_t and the record in short; values beyond 32767 are stored as 32767.
    range = SV::T_PAIR<short>(DrawS(r.Min()), DrawS(r.Max()));
    thumb = DrawS(bar.GetThumbPos());
}

void ScrollBar0::RestoreFromThis(SV::ScrollBar& bar) const
{
    bar.SetThumbPos(thumb);
    bar.SetRange(SV::T_RANGE<int32_t>(range.A(), range.B()));
}

bool ScrollBar0::operator==(const ScrollBar0& other) const
{
    return range == other.range && thumb == other.thumb;
}

// ---- TableDrawWindow ----

TableDrawWindow::TableDrawWindow(SV::Window* parent, TableData* table) : SV::Window(parent)
{
    // The bars must exist before SetTableData and any layout, which use them without a null check.
    // They are deleted in the destructor.
    m_vBar = new SV::ScrollBar(this, SV::WB_VERT | SV::WB_DRAG);
    m_hBar = new SV::ScrollBar(this, SV::WB_HORZ | SV::WB_DRAG);
    m_corner = new SV::SizeBox(this);
    m_vBar->SetScrollHdl(LINK(this, TableDrawWindow, ScrollHdl));
    m_hBar->SetScrollHdl(LINK(this, TableDrawWindow, ScrollHdl));
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    Measure();
    SetTableData(table);
}

TableDrawWindow::~TableDrawWindow()
{
    // Another window may have taken over the table; its registration must survive this destructor.
    if (m_table && m_table->GetTableWindow() == this) m_table->SetTableWindow(nullptr);
    m_table = nullptr;
    delete m_corner;
    delete m_hBar;
    delete m_vBar;
}

void TableDrawWindow::Measure()
{
    const SV::T_SIZE<short> x = GetTextSize(SV::String("x"));
    m_charWidth = x.Width();
    m_charHeight = x.Height();
    // A row is one and a half characters high in whole pixels: a height of 13 gives 19.
    m_rowHeight = short(m_charHeight * 3 / 2);
}

void TableDrawWindow::SetTableData(TableData* table)
{
    // The old table lets go of this window before the new one is tied to it. Passing the same
    // table again is allowed and repeats the whole setup, which SetFont relies on.
    if (m_table && m_table != table && m_table->GetTableWindow() == this)
        m_table->SetTableWindow(nullptr);
    m_table = table;
    if (!m_table) return;
    m_table->SetTableWindow(this);
    // The size unit is set before the column widths are calculated, so that they are based on the
    // current font's character size. Rows are filled and sorted first as well.
    m_table->SetSizeUnit(SV::T_SIZE<short>(m_charWidth, m_charHeight));
    if (ReportInterface* iface = m_table->GetReportInterface())
        iface->InitRows(m_table->GetRowList());
    m_table->Resort();
    m_table->RecalcColumnsWidth(this, true);
}

void TableDrawWindow::SetFont(const SV::Font& font, short size)
{
    SV::Font f = font;
    f.ChangeSize(SV::T_SIZE<short>(0, size));
    f.ChangeTransparent(true);
    f.ChangeCharSet(SV::CHARSET_ANSI);
    ChangeFont(f);
    Measure();
    // The new character size reaches the table through SetTableData, which also calculates the
    // column widths again.
    SetTableData(m_table);
}

int32_t TableDrawWindow::HVisible(int pixels) const
{
    return m_charWidth > 0 ? pixels / m_charWidth : 0;
}

int32_t TableDrawWindow::VVisible(int pixels) const
{
    // Counts whole rows. Too small a window gives a negative pixel count; RerangeScroll raises the
    // result to 0.
    return m_rowHeight > 0 ? pixels / m_rowHeight : 0;
}

int32_t TableDrawWindow::VMaxData() const
{
    if (!m_table) return 0;
    // The highest first row that still fills the view: 1000 rows with 20 visible give 980, and 0
    // when all rows fit. It depends on the bar's visible size, which RerangeScroll must have set.
    const int32_t v = m_vBar->GetVisibleSize();
    const int32_t n = m_table->GetRowCount();
    return v >= n ? 0 : n - v;
}

int32_t TableDrawWindow::VMaxScroll() const
{
    // The highest thumb position. It is smaller than VMaxData when the range is capped at the
    // window height.
    return m_vBar->GetRange().Max() - m_vBar->GetVisibleSize();
}

int32_t TableDrawWindow::VThumbPos(int32_t row) const
{
    const int32_t v = m_vBar->GetVisibleSize();
    const int32_t M = VMaxData();
    const int32_t DrawS = VMaxScroll();
    // The first and the last page scroll row by row; the middle is
    // compressed into the thumb positions that are left.
    if (row <= v) return row;
    // Example: 1000 rows, 20 visible and a range capped at 400 give M 980 and a highest thumb
    // position of 380. Row 10 stays at 10, row 970 goes to 370, and row 490 in the middle goes to
    // 190. Without a cap both limits are equal and each row is its own thumb position.
    if (row >= M - v) return row + DrawS - M;
    return Round(Linear(v, M - v, v, DrawS - v, row));
}

Rect TableDrawWindow::GetTableRect() const
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // The rectangles include their right and bottom edges, hence the -1.
    int right = size.Width() - 1;
    int bottom = size.Height() - 1;
    if (m_vBar->IsVisible()) right -= m_vBar->GetSizePixel().Width();
    if (m_hBar->IsVisible()) bottom -= m_hBar->GetSizePixel().Height();
    return Rect(0, 0, DrawS(right), DrawS(bottom));
}

Rect TableDrawWindow::RowsRect() const
{
    Rect r = GetTableRect();
    // Vertical scrolling moves the pixels of this area only, so the header stays in place.
    if (m_table) r.Top() = DrawS(m_table->HeaderCy() + 1);
    return r;
}

void TableDrawWindow::RerangeScroll()
{
    const int32_t rows = m_table ? m_table->GetRowCount() : 0;
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const int32_t hMax = m_table ? m_table->HRange() : 0;
    // At most one thumb position per pixel of window height; VThumbPos and ScrollBy convert
    // between these positions and rows.
    const int32_t vMax = std::min<int32_t>(rows, size.Height());
    m_hBar->SetRange(SV::T_RANGE<int32_t>(0, hMax));
    m_vBar->SetRange(SV::T_RANGE<int32_t>(0, vMax));

    const int top = m_table ? m_table->HeaderCy() + 1 : 1;
    const int thickness = SV::ScrollBar::GetDefaultThickness();
    int w = size.Width();
    int h = size.Height();
    bool hNeeded = HVisible(w) < hMax;
    if (hNeeded) h -= thickness;
    const bool vNeeded = VVisible(h - top) < vMax;
    if (vNeeded) w -= thickness;
    // The vertical bar takes width and can make the horizontal one necessary. At 8 pixels per
    // character, 400 pixels show 50 characters, enough for a range of 49; less a bar of 16 they
    // show only 48. No further pass is needed, as the vertical bar is already accounted for.
    if (vNeeded && !hNeeded) {
        hNeeded = HVisible(w) < hMax;
        if (hNeeded) h -= thickness;
    }

    const int32_t hVisible = std::max<int32_t>(HVisible(w), 0);
    const int32_t vVisible = std::max<int32_t>(VVisible(h - top), 0);
    // The visible sizes must be set before the positions are limited below, because VMaxData,
    // VMaxScroll and VThumbPos read them from the bar.
    m_hBar->SetVisibleSize(hVisible);
    m_hBar->SetLineSize(1);
    m_hBar->SetPageSize(std::max<int32_t>(hVisible - 1, 1));
    m_vBar->SetVisibleSize(vVisible);
    m_vBar->SetLineSize(1);
    m_vBar->SetPageSize(std::max<int32_t>(vVisible - 1, 1));

    if (hVisible < hMax) {
        m_hPos = std::clamp<int32_t>(m_hPos, 0, std::max(hMax - hVisible, 0));
        m_hBar->SetThumbPos(m_hPos);
        m_hBar->Show();
    } else {
        m_hBar->Hide();
        // ScrollBy shifted the table's column positions by -m_hPos in all; with everything visible
        // again they are moved back before the position becomes 0.
        if (m_table && m_hPos != 0) m_table->OffsetPos(m_hPos);
        m_hPos = 0;
    }
    if (vVisible < vMax) {
        m_firstRow = std::clamp<int32_t>(m_firstRow, 0, VMaxData());
        m_vBar->SetThumbPos(VThumbPos(m_firstRow));
        m_vBar->Show();
    } else {
        m_vBar->Hide();
        m_firstRow = 0;
    }

    const bool vShown = m_vBar->IsVisible();
    const bool hShown = m_hBar->IsVisible();
    // If the other bar is shown, its thickness is already off w or h. If not, it is taken off
    // here, so that the corner is left free for the size box in both cases.
    if (hShown)
        m_hBar->SetPosSizePixel(
            Point(0, DrawS(h)),
            SV::T_SIZE<short>(DrawS(vShown ? w : w - thickness), DrawS(thickness)));
    if (vShown)
        m_vBar->SetPosSizePixel(
            Point(DrawS(w), DrawS(top)),
            SV::T_SIZE<short>(DrawS(thickness), DrawS(hShown ? h - top : h - top - thickness)));
    // The body below the header and without the bars. TableMouseWindow reads this rectangle back
    // to tell body from header and to see when a drag leaves the body.
    if (m_table) m_table->SetTableRect(Rect(0, DrawS(top), DrawS(w - 1), DrawS(h - 1)));
    RepositionCornerWindow();
}

void TableDrawWindow::RepositionCornerWindow()
{
    if (!m_vBar->IsVisible() && !m_hBar->IsVisible()) {
        m_corner->Hide();
        return;
    }
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short t = SV::ScrollBar::GetDefaultThickness();
    m_corner->SetPosSizePixel(Point(DrawS(size.Width() - t), DrawS(size.Height() - t)),
                              SV::T_SIZE<short>(t, t));
    m_corner->Show();
    SV::WorkWindow* work = EnclosingWorkWindow(this);
    // A maximized window cannot be resized by dragging, so the size box is shown disabled.
    m_corner->Enable(!(work && work->IsMaximized()));
}

void TableDrawWindow::Resize()
{
    RerangeScroll();
    Invalidate();
}

void TableDrawWindow::Paint(const Rect&)
{
    if (!m_table) return;
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    // Rows or columns may have changed since the last layout; an invalidation is then enough to
    // have the bars recalculated here.
    if (m_hBar->GetRange().Max() != m_table->HRange() ||
        m_vBar->GetRange().Max() != std::min<int32_t>(m_table->GetRowCount(), size.Height()))
        RerangeScroll();
    const int32_t hLimit =
        std::max<int32_t>(m_hBar->GetRange().Max() - m_hBar->GetVisibleSize(), 0);
    m_hPos = std::clamp<int32_t>(m_hPos, 0, hLimit);
    // The capped range can hide a change in the row count: at a height of 400, going from 2000 to
    // 1000 rows leaves it at 400 and no new layout follows. The first row is therefore limited
    // again before drawing.
    m_firstRow = std::clamp<int32_t>(m_firstRow, 0, std::max<int32_t>(VMaxData(), 0));
    ChangeClipRegion();
    m_table->DrawTable(this, GetTableRect(), m_hPos, m_firstRow);
    if (m_vBar->IsVisible()) {
        // The strip beside the header above the vertical bar: a raised face.
        const short x = m_vBar->GetPosPixel().X();
        const short right = DrawS(x + m_vBar->GetSizePixel().Width() - 1);
        const short bottom = DrawS(m_vBar->GetPosPixel().Y() - 1);
        // Push and Pop keep the pens and the brush of this strip from staying set in the window.
        Push();
        ChangePen(SV::Pen(SV::PEN_NULL));
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
        DrawRect(Rect(x, 0, right, bottom));
        ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT)));
        DrawLine(Point(x, 0), Point(right, 0));
        ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW)));
        DrawLine(Point(x, bottom), Point(right, bottom));
        Pop();
    }
}

int32_t TableDrawWindow::ScrollHdl(SV::ScrollBar* bar)
{
    if (!bar) return 0;
    int32_t step = 0;
    switch (bar->GetScrollType()) {
    case SV::SCROLL_LINEUP:
        step = -1;
        break;
    case SV::SCROLL_LINEDOWN:
        step = 1;
        break;
    case SV::SCROLL_PAGEUP:
        // A page is exactly the visible size, which ScrollBy still counts in rows.
        step = -bar->GetVisibleSize();
        break;
    case SV::SCROLL_PAGEDOWN:
        step = bar->GetVisibleSize();
        break;
    case SV::SCROLL_DRAG:
    case SV::SCROLL_SET: // the thumb put at a place by the user
        // A drag reports its distance in thumb positions; ScrollBy converts distances longer than
        // a page into rows.
        step = bar->GetDelta();
        break;
    default:
        return 0;
    }
    if (bar == m_hBar)
        ScrollBy(step, 0);
    else
        ScrollBy(0, step);
    return 1;
}

void TableDrawWindow::ScrollBy(int32_t dx, int32_t dy)
{
    if (!m_table) return;
    bool invalid = false;
    if (dy != 0) {
        const int32_t v = m_vBar->GetVisibleSize();
        const int32_t M = VMaxData();
        const int32_t Sm = VMaxScroll();
        const int32_t r = m_firstRow;
        int32_t row;
        if (dy > v) {
            // Beyond one page dy counts thumb positions. The first page is taken row by row and
            // the rest is spread over the remaining rows. With 1000 rows, 20 visible and a highest
            // thumb position of 380, a drag of 100 from row 0 ends at thumb 120, which is row 287.
            // If the first page already reaches the end, the last position is taken.
            const int32_t f = std::min(VThumbPos(r) + v, Sm);
            const int32_t o = std::min(r + v, M);
            row = f == Sm || o == M ? M : Round(Linear(f, Sm, o, M, std::min(f + dy, Sm)));
        } else if (dy < -v) {
            // The same upwards, with the page taken off first: from row 490 at thumb 190, a drag
            // of -100 leaves thumb 70 of 170, which is row 194 of 470. Within a page of the top it
            // goes straight to row 0.
            const int32_t p = VThumbPos(r);
            row = p > v && r - v > 0
                      ? Round(Linear(0, p - v, 0, r - v, std::max<int32_t>(0, p - v + dy)))
                      : 0;
        } else {
            row = r + dy;
        }
        row = std::clamp<int32_t>(row, 0, std::max(M, 0));
        const int32_t moved = row - r;
        m_firstRow = row;
        if (moved != 0) {
            // A short move shifts the pixels and paints only what becomes free; from half a page
            // on, the whole table is painted. With 20 visible rows, moves of up to 9 are shifted.
            if (std::abs(moved) < v / 2) {
                Scroll(0, DrawS(-moved * m_rowHeight), RowsRect());
                Update();
            } else {
                invalid = true;
                Invalidate(GetTableRect());
            }
        }
        // Done even if the row did not change, so that a thumb the user has moved returns to the
        // position that belongs to the row.
        m_vBar->SetThumbPos(VThumbPos(m_firstRow));
    }
    if (dx != 0) {
        const int32_t visible = m_hBar->GetVisibleSize();
        const int32_t limit = std::max<int32_t>(m_hBar->GetRange().Max() - visible, 0);
        const int32_t pos = std::clamp<int32_t>(m_hPos + dx, 0, limit);
        if (pos != m_hPos) {
            const int32_t moved = pos - m_hPos;
            // The table keeps its own column positions, which must move against the scroll
            // direction by the same number of characters before the title rows' rectangles are
            // asked for.
            m_table->OffsetPos(-moved);
            m_hPos = pos;
            if (std::abs(moved) < visible / 2) {
                Scroll(DrawS(-moved * m_charWidth), 0, GetTableRect());
                // Title rows are one text across the row: draw them anew.
                for (int32_t i = m_firstRow; i < m_table->GetRowCount(); ++i)
                    if (m_table->GetRowAtIndex(i).GetType() == ReportRow::KIND_TITLE)
                        Invalidate(m_table->GetRowRect(i));
            } else {
                invalid = true;
                Invalidate(GetTableRect());
            }
            m_hBar->SetThumbPos(m_hPos);
        }
    }
    (void)invalid;
    Update();
}

bool TableDrawWindow::IsRowInView(int32_t row) const
{
    // The row after the last whole one counts as in view: with first row 10 and 20 visible, rows
    // 10 to 30 do.
    return row >= m_firstRow && row <= m_firstRow + m_vBar->GetVisibleSize();
}

void TableDrawWindow::ScrollTo(int32_t row, bool redraw)
{
    if (!m_table) return;
    const int32_t v = m_vBar->GetVisibleSize();
    const int32_t M = std::max(VMaxData(), 0);
    if (!IsRowInView(row)) {
        // A row outside the view becomes the first row, or as near to it as the end of the table
        // allows. With 20 visible from row 50, going to row 45 moves by 5 and shifts pixels, while
        // row 75 moves by 25 and repaints, provided the table is long enough. A row already in
        // view causes no move.
        const int32_t target = std::clamp<int32_t>(row, 0, M);
        const int32_t moved = target - m_firstRow;
        m_firstRow = target;
        if (!redraw && std::abs(moved) < v / 2) {
            Scroll(0, DrawS(-moved * m_rowHeight), RowsRect());
            m_vBar->SetThumbPos(VThumbPos(m_firstRow));
            Update();
            return;
        }
        m_vBar->SetThumbPos(VThumbPos(m_firstRow));
        Invalidate(GetTableRect());
        Update();
        return;
    }
    if (redraw) {
        Invalidate(GetTableRect());
        Update();
    }
}

int32_t TableDrawWindow::TableKeyMove(XKey* key)
{
    if (!key) return 1;
    const SV::KeyCode& code = key->GetKeyCode();
    // Keys with Shift do nothing here, yet 1 is returned as for the others.
    if (code.IsShift()) return 1;
    switch (code.GetCode()) {
    case SV::KEY_DOWN:
        ScrollBy(0, 1);
        break;
    case SV::KEY_UP:
        ScrollBy(0, -1);
        break;
    case SV::KEY_LEFT:
        ScrollBy(-1, 0);
        break;
    case SV::KEY_RIGHT:
        ScrollBy(1, 0);
        break;
    case SV::KEY_HOME:
        ScrollBy(-m_hPos, 0);
        break;
    case SV::KEY_END:
        // Deliberately too far: ScrollBy limits the position to the end of the range.
        ScrollBy(m_hBar->GetRange().Max(), 0);
        break;
    case SV::KEY_PAGEUP:
        ScrollBy(0, -m_vBar->GetVisibleSize());
        break;
    case SV::KEY_PAGEDOWN:
        ScrollBy(0, m_vBar->GetVisibleSize());
        break;
    default:
        break;
    }
    return 1;
}

void TableDrawWindow::Save(TableWinData& state) const
{
    state.hScroll.SaveToThis(*m_hBar);
    state.vScroll.SaveToThis(*m_vBar);
    // The exact positions are stored beside the bars, since a thumb position in a capped range
    // stands for several rows.
    state.hPos = m_hPos;
    state.firstRow = m_firstRow;
}

void TableDrawWindow::Restore(const TableWinData& state)
{
    state.hScroll.RestoreFromThis(*m_hBar);
    state.vScroll.RestoreFromThis(*m_vBar);
    // The column positions follow the difference: going from 2 to 5 shifts them by -3, the same
    // direction as in ScrollBy.
    if (m_table && state.hPos != m_hPos) m_table->OffsetPos(m_hPos - state.hPos);
    m_hPos = state.hPos;
    // Taken over unchecked; Paint limits it to the rows the table has by then.
    m_firstRow = state.firstRow;
    Invalidate();
}

// ---- TableMouseWindow ----

TableMouseWindow::TableMouseWindow(XDocWin* window, TableData* table, XMouse* tableMouse)
    : TableDrawWindow(window, table), m_docWin(window), m_tableMouse(tableMouse)
{
    // The report mouse leads to the table's own handlers. The mouse passed in belongs to the
    // caller and gets the events the report mouse does not take.
    m_reportMouse.ChangeFirstMouse(XMouseAction(LINK(this, TableMouseWindow, ReportLeftDown),
                                                LINK(this, TableMouseWindow, ReportRightDown),
                                                LINK(this, TableMouseWindow, ReportMove)));
    m_autoScroll.SetTimeout(100);
    m_autoScroll.SetTimeoutHdl(LINK(this, TableMouseWindow, AutoScrollHdl));
}

TableMouseWindow::~TableMouseWindow()
{
    // Stopped and unlinked first, so that no tick reaches a window that is being destroyed.
    m_autoScroll.Stop();
    m_autoScroll.SetTimeoutHdl(SV::Link());
}

bool TableMouseWindow::Dispatch(bool (XMouse::*call)(SV::Window*, const SV::MouseEvent&, void*),
                                const SV::MouseEvent& event)
{
    // Down, Move and Up share this order through the member pointer; a true result from the report
    // mouse ends the event there.
    if ((m_reportMouse.*call)(this, event, nullptr)) return true;
    return m_tableMouse && (m_tableMouse->*call)(this, event, nullptr);
}

void TableMouseWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    GrabFocus();
    if (event.IsLeft() && event.GetClicks() == 1) {
        TableData* table = GetTableData();
        // The zone of a single left press decides how a drag may scroll: MODE_LEFT stands for the
        // body, MODE_RIGHT for the header, and 0 for neither. It stays set until the button is
        // released.
        m_pressZone = 0;
        if (table) {
            if (table->GetTableRect().IsInside(event.GetPosPixel()))
                m_pressZone = TableData::MODE_LEFT;
            else if (table->GetHeaderRect().IsInside(event.GetPosPixel()))
                m_pressZone = TableData::MODE_RIGHT;
        }
    }
    Dispatch(&XMouse::Down, event);
}

void TableMouseWindow::MouseMove(const SV::MouseEvent& event)
{
    TableData* table = GetTableData();
    if (m_pressZone != 0 && table) {
        const Rect r = table->GetTableRect();
        const Point p = event.GetPosPixel();
        if (r.IsInside(p)) {
            m_autoScroll.Stop();
        } else {
            short sx = 0, sy = 0;
            if (p.X() <= r.Left())
                sx = -4;
            else if (p.X() > r.Right())
                sx = 4;
            // A drag that began in the header scrolls sideways only; one from the body also
            // scrolls by rows. A direction whose bar is hidden is set to 0 below.
            if (m_pressZone == TableData::MODE_LEFT) {
                if (p.Y() < r.Top())
                    sy = -1;
                else if (p.Y() > r.Bottom())
                    sy = 1;
            }
            if (!GetHScrollBar()->IsVisible()) sx = 0;
            if (!GetVScrollBar()->IsVisible()) sy = 0;
            m_scrollStep = Point(sx, sy);
            // The first step is made at once and the timer makes the next ones. While it runs,
            // further moves change just the step and the stored event, so shaking the mouse does
            // not speed up the scrolling.
            if (!m_autoScroll.IsActive()) {
                ScrollBy(sx, sy);
                m_autoScroll.Start();
            }
            m_lastMove = event;
        }
    }
    Dispatch(&XMouse::Move, event);
}

int32_t TableMouseWindow::AutoScrollHdl(SV::Timer*)
{
    ScrollBy(m_scrollStep.X(), m_scrollStep.Y());
    // The last move is sent again because the content has moved under a pointer that may be
    // standing still.
    Dispatch(&XMouse::Move, m_lastMove);
    return 0;
}

void TableMouseWindow::MouseButtonUp(const SV::MouseEvent& event)
{
    m_autoScroll.Stop();
    m_pressZone = 0;
    Dispatch(&XMouse::Up, event);
}

void TableMouseWindow::MouseWheel(const SV::WheelEvent& event)
{
    // One notch is 120, and turning forward gives a positive delta: 120 becomes -1, one row up.
    // Less than a full notch becomes 0 and is dropped.
    const int32_t step = event.GetDelta() / -120;
    if (step == 0) return;
    if (event.GetModifier() & SV::KEY_SHIFT)
        ScrollBy(step, 0);
    else
        ScrollBy(0, step);
}

void TableMouseWindow::KeyInput(const SV::KeyEvent& event)
{
    // This window has the focus after a click, but the key link sits in the document window, which
    // calls TableKeyMove from there.
    if (m_docWin) m_docWin->KeyInput(event);
}

int32_t TableMouseWindow::ReportLeftDown(XMouse* mouse)
{
    TableData* table = GetTableData();
    if (!table || !mouse) return 0;
    // Two clicks or more count as a double click. The table's result is returned as it is.
    if (mouse->GetClicks() >= 2) return table->LeftDblClk(this, mouse, TableData::MODE_LEFT);
    return table->LeftDown(this, mouse, TableData::MODE_LEFT);
}

int32_t TableMouseWindow::ReportRightDown(XMouse* mouse)
{
    TableData* table = GetTableData();
    if (!table || !mouse) return 0;
    return table->RightDown(this, mouse, TableData::MODE_RIGHT);
}

int32_t TableMouseWindow::ReportMove(XMouse* mouse)
{
    TableData* table = GetTableData();
    if (!table || !mouse) return 0;
    if (table->MouseMove(this, mouse)) return 1;
    // When the table does not handle the move, the default pointer is put back, so that one set
    // earlier does not remain.
    SetPointer(SV::Pointer());
    return 0;
}
