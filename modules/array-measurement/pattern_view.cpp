/*
 * Draws a matrix description as a grid of cells with caption bars and scroll bars around it, and
 * turns clicks into cell coordinates. Relayout derives the scroll ranges and the window size from
 * the description and the font; painting, captions and hit tests then read thumb position and
 * visible size back from the scroll bars, so Relayout has to run first. LinePos maps an index to a
 * pixel for cells and captions alike, which keeps them aligned. ScrollHdl compares the bars with
 * the last thumb positions to move what is already drawn.
 */
#include "modules/array-measurement/pattern_view.h"

#include "array/grid/grid_matrix_info.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>

namespace {

using Rect = SV::T_RECTANGLE<short>;
using Point = SV::T_POINT<short>;
using Size = SV::T_SIZE<short>;

// A plain window drawn with a raised frame: the corners beside the bars.
class CornerWindow : public SV::Window
{
public:
    // The parent window is passed on unchanged; position and size come later from PlaceChildren.
    explicit CornerWindow(SV::Window* parent) : SV::Window(parent) {}
    void Paint(const Rect&) override
    {
        // Only the bottom and right edges get a line; size - 1 is the last pixel inside the
        // window.
        const Size size = GetOutputSizePixel();
        ChangePen(SV::Pen(SV::Color(SV::COL_GRAY)));
        DrawLine(Point(0, short(size.Height() - 1)),
                 Point(short(size.Width() - 1), short(size.Height() - 1)));
        DrawLine(Point(short(size.Width() - 1), 0),
                 Point(short(size.Width() - 1), short(size.Height() - 1)));
    }
};

// Text drawn centred on a point, horizontally and vertically.
void DrawCentred(SV::OutputDevice& device, const SV::String& text, short cx, short cy)
{
    // Measures with the font currently set on the device, so callers change the font first. An
    // empty text draws nothing.
    if (text.Len() == 0) return;
    const int32_t w = device.GetTextWidth(text);
    const int32_t h = device.GetTextHeight();
    device.DrawText(Point(short(cx - w / 2), short(cy - h / 2)), text);
}

} // namespace

// ------------------------------------------------------------------ TitleBar

PatternView::TitleBar::TitleBar(PatternView& view, bool columns)
    : SV::Window(&view), m_view(view), m_columns(columns)
{
}

// The bar has no scroll state of its own, so the view paints it. The update rectangle is ignored
// and the whole bar is drawn.
void PatternView::TitleBar::Paint(const Rect&)
{
    m_view.PaintTitle(*this);
}

// --------------------------------------------------------------- PatternView

PatternView::PatternView(SV::Window* parent, const SV::ResId& resId, GridMatrixInfo* info)
    : SV::Window(parent, resId), m_info(info), m_hScroll(this, SV::WB_HORZ | SV::WB_DRAG),
      m_vScroll(this, SV::WB_VERT | SV::WB_DRAG), m_colBar(*this, true), m_rowBar(*this, false)
{
    for (auto& corner : m_corners)
        corner = std::make_unique<CornerWindow>(this);
    // Only pointers present in the resources are loaded; a missing one leaves its entry default
    // constructed. Entry i belongs to mode i + 1, so mode 3 uses entry 2, resource 5302.
    SV::ResMgr* manager = SV::Resource::GetResManager();
    for (size_t i = 0; i < m_pointers.size(); ++i)
        if (manager && manager->IsAvailable(SV::RSC_POINTER, uint16_t(POINTER_FIRST + i)))
            m_pointers[i] = SV::Pointer(SV::ResId(uint16_t(POINTER_FIRST + i), manager));
    m_hScroll.SetScrollHdl(LINK(this, PatternView, ScrollHdl));
    m_vScroll.SetScrollHdl(LINK(this, PatternView, ScrollHdl));
    // The children are placed before they are shown. The scroll ranges are not set here; that is
    // left to Relayout.
    PlaceChildren();
    m_hScroll.Show();
    m_vScroll.Show();
    m_colBar.Show();
    m_rowBar.Show();
    for (auto& corner : m_corners)
        corner->Show();
}

// The description is not deleted here. The bars and corners are members, so they are destroyed
// before the window base they are children of.
PatternView::~PatternView() = default;

// Measured anew on each call, so it follows the view's font. The lower bound of 1 matters because
// Relayout divides by it.
short PatternView::GetCellSize() const
{
    return short(std::max<int32_t>(1, GetTextWidth(SV::String("xxxxxxxx"))));
}

// The scroll bar starts at width - 16, so width - 17 is the last pixel left of it.
short PatternView::AreaRight() const
{
    return short(GetOutputSizePixel().Width() - 17);
}

short PatternView::AreaBottom() const
{
    return short(GetOutputSizePixel().Height() - 17);
}

// Lays the children around the cell area from the current window size. In a window smaller than
// caption plus scroll bar the inner lengths become 0 instead of negative.
void PatternView::PlaceChildren()
{
    const Size size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    const short inner = short(std::max(0, w - CAPTION - SCROLLBAR));
    const short innerH = short(std::max(0, h - CAPTION - SCROLLBAR));
    m_colBar.SetPosSizePixel(Point(CAPTION, 0), Size(inner, CAPTION));
    m_rowBar.SetPosSizePixel(Point(0, CAPTION), Size(CAPTION, innerH));
    m_hScroll.SetPosSizePixel(Point(CAPTION, short(h - SCROLLBAR)), Size(inner, SCROLLBAR));
    m_vScroll.SetPosSizePixel(Point(short(w - SCROLLBAR), CAPTION), Size(SCROLLBAR, innerH));
    m_corners[0]->SetPosSizePixel(Point(0, 0), Size(CAPTION, CAPTION));
    m_corners[1]->SetPosSizePixel(Point(short(w - SCROLLBAR), 0), Size(SCROLLBAR, CAPTION));
    m_corners[2]->SetPosSizePixel(Point(0, short(h - SCROLLBAR)), Size(CAPTION, SCROLLBAR));
    m_corners[3]->SetPosSizePixel(Point(short(w - SCROLLBAR), short(h - SCROLLBAR)),
                                  Size(SCROLLBAR, SCROLLBAR));
}

// The number of visible cells stays as Relayout set it; LinePos spreads those cells over the new
// size.
void PatternView::Resize()
{
    PlaceChildren();
    Invalidate();
}

void PatternView::SetEditMode(short mode)
{
    m_mode = mode;
    // Mode numbers start at 1 and the array at 0, hence mode - 1. The range check keeps any other
    // mode from indexing outside the array; it gets the default pointer.
    if (mode >= MODE_EMPTY && mode <= MODE_CLEAR)
        SetPointer(m_pointers[size_t(mode - 1)]);
    else
        SetPointer(SV::Pointer());
}

void PatternView::Relayout()
{
    const Size size = GetOutputSizePixel();
    const short cell = GetCellSize();
    // The smaller direction decides, and at least one cell is kept. The 38 is caption plus scroll
    // bar, 22 + 16. With cells of 50 in a 500 x 450 window, n = min(412 / 50, 462 / 50) = 8.
    const int32_t n = std::max<int32_t>(
        1, std::min((size.Height() - 38) / cell, (size.Width() - 38) / cell));
    const int32_t rows = m_info ? m_info->GetRows() : 0;
    const int32_t cols = m_info ? m_info->GetCols() : 0;
    m_hScroll.SetRange(SV::T_RANGE<int32_t>(0, cols));
    m_hScroll.SetThumbPos(0);
    // A matrix with fewer columns than n shows them all, and LinePos then stretches them. Without
    // a description the visible size is 0, which CanShow takes as nothing to draw.
    m_hScroll.SetVisibleSize(std::min(cols, n));
    m_hScroll.SetPageSize(n);
    m_vScroll.SetRange(SV::T_RANGE<int32_t>(0, rows));
    m_vScroll.SetThumbPos(0);
    m_vScroll.SetVisibleSize(std::min(rows, n));
    m_vScroll.SetPageSize(n);
    // Must match the thumb positions just set, or the next ScrollHdl would compute a wrong
    // distance.
    m_hThumb = 0;
    m_vThumb = 0;
    // The extra 39 is 22 before the cells and 17 after them, so the area between the edges is
    // exactly cell * n. For cell 50 and n 8 the side is 439, the cells run from 22 to 422, and
    // another Relayout finds n = 8 again.
    const short side = short(cell * n + 39);
    SetOutputSizePixel(Size(side, side));
    PlaceChildren();
    Invalidate();
    m_colBar.Invalidate();
    m_rowBar.Invalidate();
}

// The gate for painting cells and captions and for hit tests; past it m_info is not null and both
// visible sizes are above 0, which CellAt and LinePos depend on.
bool PatternView::CanShow() const
{
    return m_info && m_info->HasRepeatPattern() && m_hScroll.GetVisibleSize() > 0 &&
           m_vScroll.GetVisibleSize() > 0;
}

// Multiplying before dividing keeps rounding errors from adding up, and the last line lands
// exactly on hi. Three cells between 22 and 422 give lines at 22, 155, 288 and 422. The 64-bit
// product avoids overflow.
short PatternView::LinePos(int32_t i, int32_t thumb, int32_t visible, short lo, short hi)
{
    if (visible <= 0) return lo;
    return short(lo + int64_t(i - thumb) * (hi - lo) / visible);
}

// The right and bottom edges are the next cell's first line, so neighbours share it. A cell
// scrolled out of sight gets a rectangle outside the area; nothing is clipped here.
Rect PatternView::CellRect(short row, short col) const
{
    const int32_t ht = m_hScroll.GetThumbPos(), hv = m_hScroll.GetVisibleSize();
    const int32_t vt = m_vScroll.GetThumbPos(), vv = m_vScroll.GetVisibleSize();
    return Rect(LinePos(col, ht, hv, CAPTION, AreaRight()),
                LinePos(row, vt, vv, CAPTION, AreaBottom()),
                LinePos(col + 1, ht, hv, CAPTION, AreaRight()),
                LinePos(row + 1, vt, vv, CAPTION, AreaBottom()));
}

void PatternView::Paint(const Rect&)
{
    if (!CanShow()) return;
    const int32_t ht = m_hScroll.GetThumbPos(), hv = m_hScroll.GetVisibleSize();
    const int32_t vt = m_vScroll.GetThumbPos(), vv = m_vScroll.GetVisibleSize();
    const short right = AreaRight(), bottom = AreaBottom();
    const int32_t rows = m_info->GetRows(), cols = m_info->GetCols();
    Push();
    IntersectClipRegion(Rect(CAPTION, CAPTION, right, bottom));
    ChangePen(SV::Pen(SV::Color(SV::COL_GRAY)));
    // Only the lines between cells are drawn; the outer edges are left out.
    for (int32_t c = ht + 1; c < ht + hv; ++c) {
        const short x = LinePos(c, ht, hv, CAPTION, right);
        DrawLine(Point(x, CAPTION), Point(x, bottom));
    }
    for (int32_t r = vt + 1; r < vt + vv; ++r) {
        const short y = LinePos(r, vt, vv, CAPTION, bottom);
        DrawLine(Point(CAPTION, y), Point(right, y));
    }
    const SV::Font font = GetFont();
    SV::Font marks = font;
    marks.ChangeColor(SV::Color(SV::COL_BLUE));
    marks.ChangeSize(Size(0, 10));
    marks.ChangeTransparent(true);
    SV::Font text = font;
    text.ChangeTransparent(true);
    // Both loops stop at the description's own size as well, so no text is asked for a row or
    // column it does not have.
    for (int32_t r = vt; r < std::min(rows, vt + vv); ++r)
        for (int32_t c = ht; c < std::min(cols, ht + hv); ++c) {
            const Rect cell = CellRect(short(r), short(c));
            // Each cell needs its own Push and Pop: clip regions intersect, so without restoring,
            // the second cell would be clipped to the first.
            Push();
            IntersectClipRegion(cell);
            const short cx = short((cell.Left() + cell.Right()) / 2);
            const short cy = short((cell.Top() + cell.Bottom()) / 2);
            // The pattern text sits a quarter above the middle and the marks a quarter below. A
            // cell from 22 to 72 has its middle at 47 and the texts at 35 and 59.
            const short quarter = short((cell.Bottom() - cell.Top()) / 4);
            ChangeFont(text);
            DrawCentred(*this, m_info->GetRepeatPatternText(short(r), short(c)), cx,
                        short(cy - quarter));
            ChangeFont(marks);
            DrawCentred(*this, m_info->GetFlagsText(short(r), short(c)), cx,
                        short(cy + quarter));
            Pop();
        }
    Pop();
}

void PatternView::PaintTitle(TitleBar& bar)
{
    const Size size = bar.GetOutputSizePixel();
    bar.ChangePen(SV::Pen(SV::Color(SV::COL_GRAY)));
    bar.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    bar.DrawRect(Rect(0, 0, short(size.Width() - 1), short(size.Height() - 1)));
    // The frame above is drawn even when there is nothing to show, so an empty view still has its
    // bars.
    if (!CanShow()) return;
    const bool columns = bar.IsColumns();
    const SV::ScrollBar& scroll = columns ? m_hScroll : m_vScroll;
    const int32_t thumb = scroll.GetThumbPos(), visible = scroll.GetVisibleSize();
    const int32_t count = columns ? m_info->GetCols() : m_info->GetRows();
    const short hi = short((columns ? size.Width() : size.Height()) - 1);
    SV::Font font = bar.GetFont();
    font.ChangeTransparent(true);
    bar.ChangeFont(font);
    for (int32_t i = thumb; i < std::min(count, thumb + visible); ++i) {
        const short a = LinePos(i, thumb, visible, 0, hi);
        const short b = LinePos(i + 1, thumb, visible, 0, hi);
        // The first visible cell needs no line, since it would fall on the frame.
        if (i > thumb) {
            if (columns)
                bar.DrawLine(Point(a, 0), Point(a, short(size.Height() - 1)));
            else
                bar.DrawLine(Point(0, a), Point(short(size.Width() - 1), a));
        }
        const SV::String label = columns ? m_info->GetTopLabelText(short(i))
                                         : m_info->GetLeftLabelText(short(i));
        bar.Push();
        const Rect cell = columns ? Rect(a, 0, b, short(size.Height() - 1))
                                  : Rect(0, a, short(size.Width() - 1), b);
        bar.IntersectClipRegion(cell);
        DrawCentred(bar, label, short((cell.Left() + cell.Right()) / 2),
                    short((cell.Top() + cell.Bottom()) / 2));
        bar.Pop();
    }
}

// Serves both bars; the sender's address tells the direction. The bar reports only its new
// position, so the distance comes from the one remembered here.
int32_t PatternView::ScrollHdl(SV::ScrollBar* bar)
{
    const bool horizontal = bar == &m_hScroll;
    int32_t& last = horizontal ? m_hThumb : m_vThumb;
    const int32_t change = bar->GetThumbPos() - last;
    last = bar->GetThumbPos();
    if (change == 0) return 1;
    const short cell = GetCellSize();
    const Rect area(CAPTION, CAPTION, AreaRight(), AreaBottom());
    const int32_t span = horizontal ? area.GetWidth() : area.GetHeight();
    const int32_t pixels = change * cell;
    TitleBar& title = horizontal ? m_colBar : m_rowBar;
    // When the move covers the whole area no drawn pixel can be reused, so everything is
    // repainted. This also keeps large distances out of the narrowing to short below.
    if (pixels >= span || -pixels >= span) {
        Invalidate(area);
        title.Invalidate();
        return 1;
    }
    // The contents move against the thumb: two columns further right with cells of 50 shifts the
    // picture by -100.
    const short dx = horizontal ? short(-pixels) : 0;
    const short dy = horizontal ? 0 : short(-pixels);
    Scroll(dx, dy, area);
    title.Scroll(dx, dy);
    // The caption frame is drawn again whole.
    title.Invalidate();
    return 1;
}

bool PatternView::CellAt(const Point& point, short& row, short& col) const
{
    if (!CanShow()) return false;
    const Size size = GetOutputSizePixel();
    // One more than the span of the cells, so a point on the far edge still falls in the last
    // cell: for size 439 and 8 columns, x = 422 gives 8 * 400 / 401 = 7.
    const int32_t width = size.Width() - 38, height = size.Height() - 38;
    if (width <= 0 || height <= 0) return false;
    if (point.X() < CAPTION || point.Y() < CAPTION || point.X() > AreaRight() ||
        point.Y() > AreaBottom())
        return false;
    int32_t c = m_hScroll.GetVisibleSize() * (point.X() - CAPTION) / width + m_hScroll.GetThumbPos();
    int32_t r = m_vScroll.GetVisibleSize() * (point.Y() - CAPTION) / height + m_vScroll.GetThumbPos();
    // Keeps the result inside the description even if the scroll bars still hold an earlier,
    // larger range.
    c = std::clamp<int32_t>(c, 0, m_info->GetCols() - 1);
    r = std::clamp<int32_t>(r, 0, m_info->GetRows() - 1);
    row = short(r);
    col = short(c);
    return true;
}

void PatternView::MouseButtonDown(const SV::MouseEvent& event)
{
    if (m_mode == MODE_NONE) return;
    short row = 0, col = 0;
    if (!CellAt(event.GetPosPixel(), row, col)) return;
    // The struct lives on the stack, so the handler may use the pointer only during the call.
    // Clicks with other buttons are passed on too, with left set to false.
    CellClick click{row, col, event.IsLeft()};
    m_cellHdl.Call(&click);
    Invalidate(CellRect(row, col));
}
