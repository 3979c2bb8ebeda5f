// Scroll units, clamping, zoom limits and inactive bars of XScroller.
#include "gui/scroll_zoom.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using SV::Fraction;
using SV::T_POINT;
using SV::T_SIZE;

// Counts the calls an XScroller makes through its scroll link, so a test can tell a real move from
// one that was clamped away.
class ScrollCounter : public SV::LinkHdl
{
public:
    int scrolls = 0;
    int32_t Scrolled(void*) { return ++scrolls; }
};

struct Fixture
{
    // Declared before scroller, so the scroller is destroyed before the window it was built on.
    std::unique_ptr<SV::WorkWindow> window;
    std::unique_ptr<XScroller> scroller;
    // A window whose pane (output less the bars) is paneW x paneH.
    Fixture(short paneW, short paneH, T_SIZE<int32_t> data, Fraction scale)
    {
        SV::TestSupport::EnsureApplication();
        window = std::make_unique<SV::WorkWindow>(nullptr);
        scroller = std::make_unique<XScroller>(window.get());
        // The scroller must exist by now, as it supplies the bar sizes. Adding them to the window
        // leaves exactly paneW by paneH between the bars.
        window->SetOutputSizePixel(T_SIZE<short>(short(paneW + scroller->GetScrollWidthPixel()),
                                                 short(paneH + scroller->GetScrollHeightPixel())));
        scroller->SetDataRange(data, scale);
        // Comes last, so the layout uses the final window size and data range.
        scroller->Resize(T_SIZE<short>(1, 1), T_SIZE<short>(0, 0));
    }
};

TEST(XScroller, ZoomedOutBarsCountDevicePixels)
{
    Fixture f(300, 300, T_SIZE<int32_t>(1000, 1000), Fraction(1, 2));
    ASSERT_EQ(f.scroller->GetOutputSizePixel(), (T_SIZE<short>(300, 300)));
    // At scale 1/2 the 1000 data pixels take 500 device pixels, which is the range of the bar.
    EXPECT_EQ(f.scroller->GetHScrollBar().GetRange(), (SV::T_RANGE<int32_t>(0, 500)));
    EXPECT_EQ(f.scroller->GetHScrollBar().GetVisibleSize(), 301);
    f.scroller->ScrollTo(T_POINT<int32_t>(1000, 1000), false);
    // The furthest bar position is 500 - 301 = 199 device pixels, or 398 data pixels at scale 1/2.
    EXPECT_EQ(f.scroller->GetDataTopLeft(), (T_POINT<int32_t>(398, 398)));
    EXPECT_TRUE(f.scroller->IsHScrollActive());
}

TEST(XScroller, ZoomedInLimitKeepsWholeDataPixels)
{
    Fixture f(100, 100, T_SIZE<int32_t>(200, 200), Fraction(3, 1));
    f.scroller->ScrollTo(T_POINT<int32_t>(1000, 0), false);
    // 100 / 3 is 33.3, rounded up to 34 visible data pixels, so the last start is 200 - 34 = 166.
    EXPECT_EQ(f.scroller->GetDataTopLeft().X(), 200 - 34);
}

TEST(XScroller, SmallDataNeedsNoScrolling)
{
    Fixture f(300, 300, T_SIZE<int32_t>(100, 50), Fraction(1, 1));
    EXPECT_FALSE(f.scroller->IsHScrollActive());
    EXPECT_FALSE(f.scroller->IsVScrollActive());
    // Data of 100 by 50 fits into the pane at scale 1, so even a request to move is refused.
    EXPECT_FALSE(f.scroller->ScrollBy(T_POINT<int32_t>(10, 10), true));
    EXPECT_EQ(f.scroller->GetDataTopLeft(), (T_POINT<int32_t>(0, 0)));
}

TEST(XScroller, ClampedScrollDoesNotNotify)
{
    Fixture f(100, 100, T_SIZE<int32_t>(1000, 1000), Fraction(1, 1));
    ScrollCounter c;
    f.scroller->SetScrollHdl(LINK(&c, ScrollCounter, Scrolled));
    // At the origin a step of -5 is clamped to no move: the result is false and the handler is not
    // called.
    EXPECT_FALSE(f.scroller->ScrollBy(T_POINT<int32_t>(-5, -5), true));
    EXPECT_EQ(c.scrolls, 0);
    EXPECT_TRUE(f.scroller->ScrollBy(T_POINT<int32_t>(5, 0), true));
    EXPECT_EQ(c.scrolls, 1);
}

TEST(XScroller, ZoomLimitsAndInvalidScales)
{
    Fixture f(100, 100, T_SIZE<int32_t>(60, 40), Fraction(65, 1));
    // 65 x 2 = 130 is refused, while 64 x 2 = 128 is accepted below, so the upper limit is at
    // least 128 and under 130.
    EXPECT_FALSE(f.scroller->ScaleBy(T_POINT<int32_t>(0, 0), Fraction(2, 1), true));
    f.scroller->ScaleTo(T_POINT<int32_t>(0, 0), Fraction(64, 1), false);
    EXPECT_TRUE(f.scroller->ScaleBy(T_POINT<int32_t>(0, 0), Fraction(2, 1), true));
    EXPECT_EQ(f.scroller->GetScale(), Fraction(128, 1));

    f.scroller->ScaleTo(T_POINT<int32_t>(0, 0), Fraction(1, 2), false);
    // Going from 1/2 to 1/4 is refused for data of 60 by 40, and the scale stays at 1/2 for the
    // checks that follow.
    EXPECT_FALSE(f.scroller->ScaleBy(T_POINT<int32_t>(0, 0), Fraction(1, 2), true));

    // A zero scale is refused and the last valid one stays.
    EXPECT_FALSE(f.scroller->ScaleTo(T_POINT<int32_t>(0, 0), Fraction(0, 1), true));
    f.scroller->SetDataRange(T_SIZE<int32_t>(60, 40), Fraction(0, 1));
    EXPECT_EQ(f.scroller->GetScale(), Fraction(1, 2));
    // Runs the layout once more with the scale that was kept.
    f.scroller->Resize(T_SIZE<short>(1, 1), T_SIZE<short>(0, 0));
}

} // namespace
