#pragma once
// Scrolling and zooming of a data area over a grid of equal panes. The bars
// count device pixels while zoomed out (scale below 1) and data pixels
// otherwise, so that a bar's step is never smaller than a pixel it moves.
// Scroll positions are 16-bit; a scale whose numerator or denominator is not
// positive is refused (the last valid scale stays).

#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

namespace SV {
class ScrollBar;
class SizeBox;
class Window;
} // namespace SV

class XScroller0
{
public:
    XScroller0() = default;
    bool operator==(const XScroller0&) const = default;

    const SV::Fraction& GetScale() const { return m_scale; }
    SV::T_SIZE<short> GetOutputSizePixel() const { return SV::T_SIZE<short>(m_outW, m_outH); }
    // The visible part of the data in pixels at the current scale.
    SV::T_SIZE<short> GetVisibleSizePixel() const { return SV::T_SIZE<short>(m_visW, m_visH); }

protected:
    int32_t m_dataW = 0;
    int32_t m_dataH = 0;
    short m_x = 0;
    short m_y = 0;
    int32_t m_zoomX = 0;
    int32_t m_zoomY = 0;
    short m_visW = 0;
    short m_visH = 0;
    short m_deltaX = 0;
    short m_deltaY = 0;
    short m_outW = 0;
    short m_outH = 0;
    SV::Fraction m_scale{0, 1};
};

class XScroller : public SV::LinkHdl, public XScroller0
{
public:
    explicit XScroller(SV::Window* window);
    ~XScroller() override;
    XScroller(const XScroller&) = delete;
    XScroller& operator=(const XScroller&) = delete;

    void SetDataRange(const SV::T_SIZE<int32_t>& size, const SV::Fraction& scale);
    void Resize(const SV::T_SIZE<short>& panes, const SV::T_SIZE<short>& gap);
    bool ScrollTo(const SV::T_POINT<int32_t>& dataPoint, bool notify);
    bool ScrollBy(const SV::T_POINT<int32_t>& dataDelta, bool notify);
    void SetDataTopLeft(const SV::T_POINT<int32_t>& p);
    SV::T_POINT<int32_t> GetDataTopLeft() const;
    SV::T_SIZE<short> GetDeviceDelta() const;
    bool ScaleTo(const SV::T_POINT<int32_t>& centre, const SV::Fraction& scale, bool notify);
    bool ScaleBy(const SV::T_POINT<int32_t>& centre, const SV::Fraction& factor, bool notify);
    bool IsZoomedIn() const { return m_scale > SV::Fraction(1); }
    bool IsZoomedOut() const { return m_scale < SV::Fraction(1); }
    SV::T_POINT<int32_t> GetZoomCentre() const { return SV::T_POINT<int32_t>(m_zoomX, m_zoomY); }

    // True when the bar is active and cannot scroll further right (down):
    // the view is to end at the data's last column (row).
    bool IsAtHEnd() const;
    bool IsAtVEnd() const;

    SV::T_SIZE<short> GetLineSize() const;
    SV::T_SIZE<short> GetPageSize() const;
    bool IsHScrollActive() const;
    bool IsVScrollActive() const;
    short GetScrollWidthPixel() const { return m_vBarWidth; }
    // A strip of the window right of the output area, left of the vertical
    // bar, that the window fills itself (a legend beside the picture);
    // taken from the output width at the next Resize.
    void SetReserveWidth(short width) { m_reserveW = width > 0 ? width : short(0); }
    short GetReserveWidthPixel() const { return m_reserveW; }
    short GetScrollHeightPixel() const { return m_hBarHeight; }
    bool isSilentScroll() const { return m_silent; }
    const SV::Link& GetScrollHdl() const { return m_scrollHdl; }
    void SetScrollHdl(const SV::Link& l) { m_scrollHdl = l; }
    const SV::Link& GetScaleHdl() const { return m_scaleHdl; }
    void SetScaleHdl(const SV::Link& l) { m_scaleHdl = l; }
    SV::ScrollBar& GetHScrollBar() { return *m_hBar; }
    SV::ScrollBar& GetVScrollBar() { return *m_vBar; }

protected:
    int32_t ScrollHdl(void* bar);
    void Justify();
    bool ScrollBy(int dx, int dy, bool notify);

private:
    bool Below1() const { return m_scale < SV::Fraction(1); }
    int32_t ToScroll(int32_t v) const;
    int32_t ToData(int32_t s) const;
    int32_t Limit(int32_t data, short visible) const;

    SV::Window* m_window;
    std::unique_ptr<SV::ScrollBar> m_hBar;
    std::unique_ptr<SV::ScrollBar> m_vBar;
    std::unique_ptr<SV::SizeBox> m_sizeBox;
    short m_vBarWidth = 0;
    short m_hBarHeight = 0;
    short m_reserveW = 0;
    bool m_silent = false;
    SV::Link m_scrollHdl;
    SV::Link m_scaleHdl;
};
