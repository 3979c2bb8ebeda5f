/*
 * Keeps the scroll position and zoom scale of a data area and drives two scroll bars and a size
 * box to match. A bar movement goes through ScrollHdl to ScrollBy, which limits the position,
 * records the distance moved and calls m_scrollHdl; zooming goes through ScaleBy and ScaleTo to
 * m_scaleHdl. m_x and m_y count scaled pixels while Below1() holds and data units otherwise, and
 * ToScroll and ToData convert between the two. Resize lays out the panes and gives the bars ranges
 * in the same units.
 */
#include "gui/scroll_zoom.h"

#include "gui/draw_helpers.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/size_box.h"
#include "platform/sv/window.h"

#include <algorithm>

using SV::T_POINT;
using SV::T_SIZE;

namespace {

// Visible size given to a bar that is not needed; IsHScrollActive and IsVScrollActive recognise
// it, so no separate flag is kept.
constexpr int32_t kInactive = 32767;

inline short Clamp16(int64_t v)
{
    return static_cast<short>(std::clamp<int64_t>(v, -32768, 32767));
}

bool ValidScale(const SV::Fraction& f)
{
    return f.GetNumerator() > 0 && f.GetDenominator() > 0;
}

} // namespace

XScroller::XScroller(SV::Window* window) : m_window(window)
{
    m_scale = SV::Fraction(1, 1);
    m_hBar = std::make_unique<SV::ScrollBar>(window, SV::WB_HORZ | SV::WB_DRAG);
    m_vBar = std::make_unique<SV::ScrollBar>(window, SV::WB_VERT | SV::WB_DRAG);
    m_sizeBox = std::make_unique<SV::SizeBox>(window, 0);
    m_vBarWidth = m_vBar->GetSizePixel().Width();
    m_hBarHeight = m_hBar->GetSizePixel().Height();
    if (m_vBarWidth <= 0) m_vBarWidth = SV::ScrollBar::GetDefaultThickness();
    if (m_hBarHeight <= 0) m_hBarHeight = SV::ScrollBar::GetDefaultThickness();
    m_hBar->SetScrollHdl(LINK(this, XScroller, ScrollHdl));
    m_vBar->SetScrollHdl(LINK(this, XScroller, ScrollHdl));
}

XScroller::~XScroller()
{
    m_sizeBox.reset();
    m_vBar.reset();
    m_hBar.reset();
}

// At a scale of 1/4, data position 400 is scroll position 100; when Below1() is false it stays
// 400.
int32_t XScroller::ToScroll(int32_t v) const
{
    return Below1() ? MulDivRound(v, m_scale.GetNumerator(), m_scale.GetDenominator()) : v;
}

int32_t XScroller::ToData(int32_t s) const
{
    return Below1() ? MulDivRound(s, m_scale.GetDenominator(), m_scale.GetNumerator()) : s;
}

void XScroller::SetDataRange(const T_SIZE<int32_t>& size, const SV::Fraction& scale)
{
    if (!ValidScale(scale)) return;
    if (size == T_SIZE<int32_t>(m_dataW, m_dataH) && scale == m_scale) return;
    // Read with the old scale before m_scale changes, so the same data point stays at the top
    // left: from 1/2 to 1/4, position 100 means data 200 and becomes 50. Limits and bars wait for
    // Resize.
    const int32_t dx = ToData(m_x), dy = ToData(m_y);
    m_dataW = size.Width();
    m_dataH = size.Height();
    m_scale = scale;
    m_x = Clamp16(ToScroll(dx));
    m_y = Clamp16(ToScroll(dy));
}

// Gives the largest scroll position. Unless Below1() holds, visible is converted to data units and
// rounded up: 100 pixels at 3/1 give 33, which covers only 99, so 34 is subtracted.
int32_t XScroller::Limit(int32_t data, short visible) const
{
    if (Below1()) return ToScroll(data) - visible;
    const int32_t num = m_scale.GetNumerator(), den = m_scale.GetDenominator();
    int32_t w = MulDivRound(visible, den, num);
    if (MulDivRound(w, num, den) < visible) ++w;
    return data - w;
}

void XScroller::Justify()
{
    const int32_t lx = Limit(m_dataW, m_visW), ly = Limit(m_dataH, m_visH);
    m_x = m_x < 0 ? 0 : Clamp16(std::min<int32_t>(m_x, lx));
    m_y = m_y < 0 ? 0 : Clamp16(std::min<int32_t>(m_y, ly));
}

// The deltas hold the distance really moved: from 95 with a limit of 100, a step of 10 gives 5.
// Thumbs and deltas are set before the handler runs, so it sees the new state. With notify false
// the handler is still called, but with m_silent set.
bool XScroller::ScrollBy(int dx, int dy, bool notify)
{
    const short ox = m_x, oy = m_y;
    m_x = Clamp16(int64_t(m_x) + dx);
    m_y = Clamp16(int64_t(m_y) + dy);
    Justify();
    m_hBar->SetThumbPos(m_x);
    m_vBar->SetThumbPos(m_y);
    m_deltaX = short(m_x - ox);
    m_deltaY = short(m_y - oy);
    if (m_deltaX == 0 && m_deltaY == 0) return false;
    m_silent = !notify;
    m_scrollHdl.Call(this);
    m_silent = false;
    return true;
}

int32_t XScroller::ScrollHdl(void* bar)
{
    auto* b = static_cast<SV::ScrollBar*>(bar);
    if (b == m_hBar.get())
        ScrollBy(b->GetDelta(), 0, true);
    else if (b == m_vBar.get())
        ScrollBy(0, b->GetDelta(), true);
    return 1;
}

bool XScroller::ScrollBy(const T_POINT<int32_t>& d, bool notify)
{
    return ScrollBy(ToScroll(d.X()), ToScroll(d.Y()), notify);
}

bool XScroller::ScrollTo(const T_POINT<int32_t>& p, bool notify)
{
    const bool changed = ScrollBy(ToScroll(p.X()) - m_x, ToScroll(p.Y()) - m_y, notify);
    m_hBar->Update();
    m_vBar->Update();
    return changed;
}

// Unlike ScrollTo, this calls no handler and leaves the deltas as they were.
void XScroller::SetDataTopLeft(const T_POINT<int32_t>& p)
{
    m_x = Clamp16(ToScroll(p.X()));
    m_y = Clamp16(ToScroll(p.Y()));
    Justify();
    m_hBar->SetThumbPos(m_x);
    m_vBar->SetThumbPos(m_y);
    m_hBar->Update();
    m_vBar->Update();
}

T_POINT<int32_t> XScroller::GetDataTopLeft() const
{
    return T_POINT<int32_t>(ToData(m_x), ToData(m_y));
}

// When zoomed in, the deltas are data units and are scaled up: 3 at 4/1 is 12 pixels.
T_SIZE<short> XScroller::GetDeviceDelta() const
{
    if (!IsZoomedIn()) return T_SIZE<short>(m_deltaX, m_deltaY);
    const int64_t num = m_scale.GetNumerator(), den = m_scale.GetDenominator();
    return T_SIZE<short>(Clamp16(m_deltaX * num / den), Clamp16(m_deltaY * num / den));
}

// Stores only the scale and the zoom centre; m_x, m_y and the bars still belong to the old scale
// when m_scaleHdl is called.
bool XScroller::ScaleTo(const T_POINT<int32_t>& centre, const SV::Fraction& scale, bool notify)
{
    if (!ValidScale(scale) || scale == m_scale) return false;
    m_scale = scale;
    m_zoomX = centre.X();
    m_zoomY = centre.Y();
    m_silent = !notify;
    m_scaleHdl.Call(this);
    m_silent = false;
    return true;
}

// The bounds test the current scale, not the result, so one step may pass them: 48 times 2 gives
// 96, and the next zoom in is refused. Zooming out stops once both scaled sides are under 32
// pixels, as with 1000 x 800 at 1/32, which gives 31 and 25.
bool XScroller::ScaleBy(const T_POINT<int32_t>& centre, const SV::Fraction& factor, bool notify)
{
    if (!ValidScale(factor)) return false;
    const SV::Fraction one(1);
    if (factor > one && m_scale > SV::Fraction(64)) return false;
    const int32_t num = m_scale.GetNumerator(), den = m_scale.GetDenominator();
    if (factor < one && MulDivRound(m_dataW, num, den) < 32 && MulDivRound(m_dataH, num, den) < 32)
        return false;
    return ScaleTo(centre, m_scale * factor, notify);
}

void XScroller::Resize(const T_SIZE<short>& panes, const T_SIZE<short>& gap)
{
    const int32_t num = m_scale.GetNumerator(), den = m_scale.GetDenominator();
    const T_SIZE<short> out = m_window ? m_window->GetOutputSizePixel() : T_SIZE<short>(0, 0);
    const int32_t fullW = MulDivRound(m_dataW, num, den), fullH = MulDivRound(m_dataH, num, den);
    const int32_t pw = std::max<int32_t>(1, panes.Width()),
                  ph = std::max<int32_t>(1, panes.Height());
    // Room for both bars is taken off even if neither is needed. A width of 1000 with a 16-pixel
    // bar, no reserve and two panes 4 apart leaves (984 - 4) / 2 = 490 for each.
    const int32_t ow = out.Width() - m_vBarWidth - m_reserveW, oh = out.Height() - m_hBarHeight;
    const bool needH = (ow - (pw - 1) * gap.Width()) / pw < fullW;
    const bool needV = (oh - (ph - 1) * gap.Height()) / ph < fullH;
    m_outW = Clamp16((ow - gap.Width() * (pw - 1)) / pw);
    m_outH = Clamp16((oh - (ph - 1) * gap.Height()) / ph);
    m_visW = Clamp16(needH ? MulDivRound(MulDivRound(m_outW, den, num) + 1, num, den) : fullW);
    m_visH = Clamp16(needV ? MulDivRound(MulDivRound(m_outH, den, num) + 1, num, den) : fullH);
    if (!needH) m_x = 0;
    if (!needV) m_y = 0;
    Justify();

    auto configure = [&](SV::ScrollBar& bar, bool need, int32_t full, int32_t data, short visible,
                         short pos) {
        if (!need) {
            bar.SetVisibleSize(kInactive);
            return;
        }
        // Range, visible size and thumb must share the units of m_x and m_y: scaled pixels here,
        // data units in the other branch.
        if (Below1()) {
            if (bar.GetRange() != SV::T_RANGE<int32_t>(0, full))
                bar.SetRange(SV::T_RANGE<int32_t>(0, full));
            if (bar.GetVisibleSize() != visible) {
                bar.SetVisibleSize(visible);
                bar.SetLineSize(std::max(1, visible / 10));
                bar.SetPageSize(visible);
            }
        } else {
            if (bar.GetRange() != SV::T_RANGE<int32_t>(0, data))
                bar.SetRange(SV::T_RANGE<int32_t>(0, data));
            const int32_t v = MulDivRound(visible, den, num);
            if (bar.GetVisibleSize() != v) {
                bar.SetVisibleSize(v);
                bar.SetPageSize(v);
                // A tenth of the view, as while zoomed out: a wheel notch or
                // an arrow moves a useful step, not one image pixel.
                bar.SetLineSize(std::max(1, v / 10));
            }
        }
        bar.SetThumbPos(pos);
        bar.Enable();
    };

    // The bars lie along the last pane column and row: with two panes of 490 and a gap of 4, the
    // horizontal one starts at 494. m_reserveW leaves a strip between the panes and the vertical
    // bar.
    m_hBar->SetPosSizePixel(T_POINT<short>(Clamp16((m_outW + gap.Width()) * (pw - 1)),
                                           Clamp16(ph * (gap.Height() + m_outH) - gap.Height())),
                            T_SIZE<short>(m_outW, m_hBarHeight));
    m_hBar->Show();
    configure(*m_hBar, needH, fullW, m_dataW, m_visW, m_x);
    m_vBar->SetPosSizePixel(
        T_POINT<short>(Clamp16((gap.Width() + m_outW) * pw - gap.Width() + m_reserveW),
                       Clamp16((m_outH + gap.Height()) * (ph - 1))),
        T_SIZE<short>(m_vBarWidth, m_outH));
    m_vBar->Show();
    configure(*m_vBar, needV, fullH, m_dataH, m_visH, m_y);
    m_sizeBox->SetPosSizePixel(
        T_POINT<short>(Clamp16((m_outW + gap.Width()) * pw - gap.Width() + m_reserveW),
                       Clamp16(ph * (gap.Height() + m_outH) - gap.Height())),
        T_SIZE<short>(m_vBarWidth, m_hBarHeight));
    m_sizeBox->Show();
    auto* work = dynamic_cast<SV::WorkWindow*>(m_window);
    // The cast gives null for other kinds of window, which keep the box enabled.
    m_sizeBox->Enable(!(work && work->IsMaximized()));
}

T_SIZE<short> XScroller::GetLineSize() const
{
    return T_SIZE<short>(Clamp16(m_hBar->GetLineSize()), Clamp16(m_vBar->GetLineSize()));
}

T_SIZE<short> XScroller::GetPageSize() const
{
    return T_SIZE<short>(Clamp16(m_hBar->GetPageSize()), Clamp16(m_vBar->GetPageSize()));
}

// False while the bar is inactive, even though the end of the data is then in view.
bool XScroller::IsAtHEnd() const
{
    return IsHScrollActive() && m_x >= Limit(m_dataW, m_visW);
}

bool XScroller::IsAtVEnd() const
{
    return IsVScrollActive() && m_y >= Limit(m_dataH, m_visH);
}

bool XScroller::IsHScrollActive() const
{
    return m_hBar->GetVisibleSize() < kInactive;
}
bool XScroller::IsVScrollActive() const
{
    return m_vBar->GetVisibleSize() < kInactive;
}
