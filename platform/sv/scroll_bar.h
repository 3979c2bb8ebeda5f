#pragma once
// Scroll bars: a range, a thumb position, line and page steps and the
// visible size (the thumb's length). The style word picks the direction:
// WB_HORZ or WB_VERT, with WB_DRAG the handler also runs while the thumb is
// dragged (0x5000 horizontal, 0x6000 vertical). The handler runs when the
// user scrolls, never when the program sets the thumb.

#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>

namespace SV {

// What the last scroll was (GetType).
constexpr uint16_t SCROLL_DONTKNOW = 0;
constexpr uint16_t SCROLL_LINEUP = 1;
constexpr uint16_t SCROLL_LINEDOWN = 2;
constexpr uint16_t SCROLL_PAGEUP = 3;
constexpr uint16_t SCROLL_PAGEDOWN = 4;
constexpr uint16_t SCROLL_DRAG = 5;
constexpr uint16_t SCROLL_SET = 6;

struct ScrollBarData;

class ScrollBar : public Window
{
public:
    ScrollBar(Window* pParent, uint32_t nStyle = WB_HORZ | WB_DRAG);
    ~ScrollBar() override;

    // Called after the thumb moved by a user action; the default calls the
    // scroll handler with this bar.
    virtual void Scroll();
    // Called when the user action ends; the default calls the end handler.
    virtual void EndScroll();

    // The thumb's smallest position is the range's minimum, its largest the
    // maximum less the visible size.
    void SetRange(const T_RANGE<int32_t>& rRange);
    T_RANGE<int32_t> GetRange() const;
    void SetThumbPos(int32_t nPos);
    int32_t GetThumbPos() const;
    void SetLineSize(int32_t nSize);
    int32_t GetLineSize() const;
    void SetPageSize(int32_t nSize);
    int32_t GetPageSize() const;
    void SetVisibleSize(int32_t nSize);
    int32_t GetVisibleSize() const;

    // Thumb movement of the last scroll (new position - old position).
    int32_t GetDelta() const;
    uint16_t GetScrollType() const;
    // Moves the thumb as a user would and calls Scroll when it moved;
    // returns the delta.
    int32_t DoScroll(int32_t nNewPos);

    void SetScrollHdl(const Link& rLink);
    const Link& GetScrollHdl() const;
    void SetEndScrollHdl(const Link& rLink);
    const Link& GetEndScrollHdl() const;

    // The bar's thickness on this platform (a vertical bar's width, a
    // horizontal bar's height).
    static short GetDefaultThickness();

private:
    void ImplUpdateRange();
    void ImplUserMoved(int32_t nNewPos, uint16_t nType);
    std::unique_ptr<ScrollBarData> mpSBData;
};

} // namespace SV
