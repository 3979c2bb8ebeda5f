/*
 * Keeps a thumb position in step with a QScrollBar and reports user scrolling to the handlers. A
 * user action first records its kind in nType; the toolkit's value change then reaches
 * ImplUserMoved, which stores the new position and delta before it calls Scroll and, unless
 * dragging, EndScroll. The setters for range, thumb, line size and visible size go through
 * ImplUpdateRange instead, which raises bSetting so that no handler runs. It clamps the thumb at
 * once, so set the range and visible size before the thumb.
 */
#include "platform/sv/scroll_bar.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>

namespace SV {

struct ScrollBarData
{
    QScrollBar* pBar = nullptr; // owned by the window
    int32_t nMin = 0;
    int32_t nMax = 100;
    int32_t nThumb = 0;
    int32_t nLine = 1;
    int32_t nPage = 1;
    int32_t nVisible = 1;
    int32_t nDelta = 0;
    uint16_t nType = SCROLL_DONTKNOW;
    bool bSetting = false; // the program sets the bar: no handler
    Link aScrollHdl;
    Link aEndScrollHdl;
};

namespace {

// Runs before the Window base is built, so it can use nothing of the object. Without WB_VERT the
// bar is horizontal; without WB_DRAG the toolkit holds back value changes until the thumb is
// released.
QScrollBar* MakeBar(uint32_t nStyle)
{
    auto* pBar = new QScrollBar((nStyle & WB_VERT) ? Qt::Vertical : Qt::Horizontal);
    pBar->setTracking((nStyle & WB_DRAG) != 0);
    return pBar;
}

// Brings a 64-bit sum back into int, so that a huge page size cannot wrap; the bar then limits it
// to its own range.
int ClampInt(int64_t n)
{
    return static_cast<int>(std::clamp<int64_t>(n, INT_MIN, INT_MAX));
}

} // namespace

ScrollBar::ScrollBar(Window* pParent, uint32_t nStyle)
    : Window(pParent, nStyle, MakeBar(nStyle), WINDOW_CONTROL),
      mpSBData(std::make_unique<ScrollBarData>())
{
    ScrollBarData& d = *mpSBData;
    d.pBar = static_cast<QScrollBar*>(ImplGetWidget());
    const short nThick = GetDefaultThickness();
    SetSizePixel((nStyle & WB_VERT) ? T_SIZE<short>(nThick, 100) : T_SIZE<short>(100, nThick));
    ImplUpdateRange();

    // The signal comes before the value changes, so a slider position set here becomes the new
    // value. With value 50, visible size 25 and page size 10, a page down lands on 60, not 75.
    QObject::connect(d.pBar, &QAbstractSlider::actionTriggered, d.pBar, [this](int nAction) {
        ScrollBarData& sd = *mpSBData;
        // The toolkit pages by the thumb's length; our page size is a value
        // of its own.
        const int nValue = sd.pBar->value();
        switch (nAction) {
        case QAbstractSlider::SliderPageStepAdd:
            sd.nType = SCROLL_PAGEDOWN;
            sd.pBar->setSliderPosition(ClampInt(int64_t(nValue) + sd.nPage));
            break;
        case QAbstractSlider::SliderPageStepSub:
            sd.nType = SCROLL_PAGEUP;
            sd.pBar->setSliderPosition(ClampInt(int64_t(nValue) - sd.nPage));
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            sd.nType = SCROLL_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            sd.nType = SCROLL_LINEUP;
            break;
        case QAbstractSlider::SliderMove:
            sd.nType = SCROLL_DRAG;
            break;
        default:
            sd.nType = SCROLL_SET;
            break;
        }
    });
    QObject::connect(d.pBar, &QAbstractSlider::valueChanged, d.pBar, [this](int nValue) {
        if (!mpSBData->bSetting) ImplUserMoved(nValue, mpSBData->nType);
    });
    QObject::connect(d.pBar, &QAbstractSlider::sliderReleased, d.pBar, [this] { EndScroll(); });
}

ScrollBar::~ScrollBar() = default;

short ScrollBar::GetDefaultThickness()
{
    // The style belongs to a widget application; without one a fixed thickness is used.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 16;
    return static_cast<short>(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void ScrollBar::ImplUserMoved(int32_t nNewPos, uint16_t nType)
{
    ScrollBarData& d = *mpSBData;
    const int32_t nOld = d.nThumb;
    // Without movement neither Scroll nor EndScroll runs, and the last delta stays.
    if (nNewPos == nOld) return;
    d.nThumb = nNewPos;
    d.nDelta = nNewPos - nOld;
    d.nType = nType;
    Scroll();
    // A single step or page ends at once; a drag ends on release.
    if (nType != SCROLL_DRAG) EndScroll();
}

void ScrollBar::Scroll()
{
    mpSBData->aScrollHdl.Call(this);
}

void ScrollBar::EndScroll()
{
    mpSBData->aEndScrollHdl.Call(this);
}

void ScrollBar::ImplUpdateRange()
{
    ScrollBarData& d = *mpSBData;
    // The 64-bit difference cannot overflow, and nMin wins when the visible size exceeds the
    // range. Range 0 to 100 with 20 visible gives a top of 80, so a thumb at 95 goes to 80.
    const int32_t nTop =
        static_cast<int32_t>(std::max<int64_t>(d.nMin, int64_t(d.nMax) - d.nVisible));
    // setRange can move the value as well, so the flag must cover it and not just setValue.
    d.bSetting = true;
    d.pBar->setRange(d.nMin, nTop);
    d.pBar->setPageStep(std::max(1, d.nVisible));
    d.pBar->setSingleStep(std::max(1, d.nLine));
    d.pBar->setValue(std::clamp(d.nThumb, d.nMin, nTop));
    d.nThumb = d.pBar->value();
    d.bSetting = false;
}

void ScrollBar::SetRange(const T_RANGE<int32_t>& rRange)
{
    mpSBData->nMin = std::min(rRange.Min(), rRange.Max());
    mpSBData->nMax = std::max(rRange.Min(), rRange.Max());
    ImplUpdateRange();
}

T_RANGE<int32_t> ScrollBar::GetRange() const
{
    return T_RANGE<int32_t>(mpSBData->nMin, mpSBData->nMax);
}

void ScrollBar::SetThumbPos(int32_t nPos)
{
    mpSBData->nThumb = nPos;
    ImplUpdateRange();
}

int32_t ScrollBar::GetThumbPos() const
{
    return mpSBData->nThumb;
}

void ScrollBar::SetLineSize(int32_t nSize)
{
    mpSBData->nLine = nSize;
    ImplUpdateRange();
}

int32_t ScrollBar::GetLineSize() const
{
    return mpSBData->nLine;
}

void ScrollBar::SetPageSize(int32_t nSize)
{
    // Read only when a page action arrives, so the bar needs no update.
    mpSBData->nPage = nSize;
}

int32_t ScrollBar::GetPageSize() const
{
    return mpSBData->nPage;
}

void ScrollBar::SetVisibleSize(int32_t nSize)
{
    mpSBData->nVisible = std::max<int32_t>(0, nSize);
    ImplUpdateRange();
}

int32_t ScrollBar::GetVisibleSize() const
{
    return mpSBData->nVisible;
}

int32_t ScrollBar::GetDelta() const
{
    return mpSBData->nDelta;
}

uint16_t ScrollBar::GetScrollType() const
{
    return mpSBData->nType;
}

int32_t ScrollBar::DoScroll(int32_t nNewPos)
{
    ScrollBarData& d = *mpSBData;
    const int32_t nOld = d.nThumb;
    // The flag keeps valueChanged from reporting this move under the type of an earlier action;
    // ImplUserMoved then reports it once as SCROLL_SET. With the thumb at 70 and a top of 80,
    // asking for 90 moves to 80 and returns 10.
    d.bSetting = true;
    d.pBar->setValue(nNewPos);
    d.bSetting = false;
    const int32_t nNew = d.pBar->value();
    if (nNew == nOld) return 0;
    ImplUserMoved(nNew, SCROLL_SET);
    return nNew - nOld;
}

void ScrollBar::SetScrollHdl(const Link& rLink)
{
    mpSBData->aScrollHdl = rLink;
}

const Link& ScrollBar::GetScrollHdl() const
{
    return mpSBData->aScrollHdl;
}

void ScrollBar::SetEndScrollHdl(const Link& rLink)
{
    mpSBData->aEndScrollHdl = rLink;
}

const Link& ScrollBar::GetEndScrollHdl() const
{
    return mpSBData->aEndScrollHdl;
}

} // namespace SV
