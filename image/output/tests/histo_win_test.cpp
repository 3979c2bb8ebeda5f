// The histogram window: columns of levels, the clamping of the display
// range, the span of a zoomed axis, the chart's bars (and an empty chart for
// a histogram without counts or a scale of 0), marker moves by the mouse and
// the range link.
#include "image/display/histogram.h"
#include "image/output/display/histo_win.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <memory>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// Opens the protected steps for the tests.
class ProbeHistoWin : public HistoWin, public SV::LinkHdl
{
public:
    using HistoWin::changeRange;
    using HistoWin::HistoWin;
    using HistoWin::MoveMarker;
    // Target of the range link. It ignores the window passed in and just counts, so a test can
    // tell from the counter whether a marker move was reported.
    int32_t Calls(HistoWin*)
    {
        ++calls;
        return 1;
    }
    // Grows over the life of the window; a test zeroes it after its own set-up so that calls made
    // by SetRange or SetHistogram do not mix with those of the moves under test.
    int calls = 0;
};

class HistoWinTest : public ::testing::Test, public SV::LinkHdl
{
protected:
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        parent = std::make_unique<SV::WorkWindow>(nullptr);
        parent->SetOutputSizePixel(SSize(400, 300));
        parent->Show();
        win = std::make_unique<ProbeHistoWin>(parent.get(), SV::ResId(1));
        // With 256 columns a histogram of 256 levels gets one column a level, and 80 rows give a
        // chart of 80 * 7 / 8 = 70 rows. The expected numbers in the tests rest on this size.
        win->SetOutputSizePixel(SSize(256, 80));
        win->Show();
        win->Resize();
        // The link's target is the window itself, so receiver and sender have the same lifetime.
        win->ChangeRangeHdl(LINK(win.get(), ProbeHistoWin, Calls));
    }
    void TearDown() override
    {
        // The child goes first, because it was built on a bare pointer to the parent.
        win.reset();
        parent.reset();
    }
    // Fills the levels first to last, both included: Make(256, 100, 199) occupies 100 levels.
    // Nothing checks last against levels, so the caller must keep it below. The statistics are
    // computed once the counts are in.
    static Histogram Make(int32_t levels, int32_t first, int32_t last, int32_t count = 5)
    {
        Histogram h(levels);
        for (int32_t i = first; i <= last; ++i)
            h[i] = count;
        h.CalcStatistics(SmartActivityLookUp());
        return h;
    }
    // The top row of a bar in a column of the chart (the chart height when
    // the column is white).
    long BarTop(short x) const
    {
        const SV::Bitmap& chart = win->GetHistoBitmap();
        const short h = chart.GetSizePixel().Height();
        for (short y = 0; y < h; ++y) {
            // The channels are 16 bits wide and just the high byte is compared, so 0xFF00 counts
            // as white as well as 0xFFFF. The scan runs downwards, which makes the first row that
            // is not white the top of the bar.
            const SV::Color c = chart.GetPixelColor(x, y);
            if ((c.GetRed() >> 8) != 0xFF || (c.GetGreen() >> 8) != 0xFF ||
                (c.GetBlue() >> 8) != 0xFF)
                return y;
        }
        return h;
    }

    std::unique_ptr<SV::WorkWindow> parent;
    std::unique_ptr<ProbeHistoWin> win;
};

TEST_F(HistoWinTest, LevelsMapOntoColumnsOneToOne)
{
    const Histogram h = Make(256, 0, 255);
    win->SetHistogram(&h, 1, false);
    win->SetRange(0, 255);
    EXPECT_EQ(win->GetFirstLevel(), 0);
    EXPECT_EQ(win->GetLastLevel(), 255);
    for (int level : {0, 1, 17, 128, 255})
        EXPECT_DOUBLE_EQ(win->ColumnOf(level), level);
    EXPECT_EQ(win->GetLowerX(), 0);
    EXPECT_EQ(win->GetUpperX(), 255);
    EXPECT_EQ(win->GetHistoHeight(), 70) << "seven eighths of the height";
}

TEST_F(HistoWinTest, RangeClamp)
{
    const Histogram h = Make(256, 0, 255);
    win->SetHistogram(&h, 1, false);
    struct Case
    {
        long lower, upper, wantLower, wantUpper;
    };
    // An upper level of 0 below a lower one of 10 comes out as the last level, 255. Equal ends are
    // spread by lowering the lower one: 20, 20 gives 19, 20, and 300, 300, cut to 255, gives 254,
    // 255.
    const Case cases[] = {{10, 0, 10, 255},
                          {300, 300, 254, 255},
                          {5, 400, 5, 255},
                          {20, 20, 19, 20},
                          {3, 200, 3, 200}};
    for (const Case& c : cases) {
        win->SetRange(c.lower, c.upper);
        EXPECT_EQ(win->GetLowerLevel(), c.wantLower) << c.lower << ".." << c.upper;
        EXPECT_EQ(win->GetUpperLevel(), c.wantUpper) << c.lower << ".." << c.upper;
    }
    // The one remaining level is 0, and the lower end again lies one below the upper, so here it
    // is negative.
    win->SetHistogram(nullptr, 1, false);
    win->SetRange(10, 20);
    EXPECT_EQ(win->GetLowerLevel(), -1) << "without a histogram one level";
    EXPECT_EQ(win->GetUpperLevel(), 0);
}

TEST_F(HistoWinTest, ZoomedAxisSpansTheOccupiedLevelsWithAMargin)
{
    // 100 occupied levels get a margin of 10 on both sides, 90 to 209. The 10 levels of the low
    // histogram further down get a margin of 1, cut at 0 on the left, hence 0 to 10.
    const Histogram middle = Make(256, 100, 199);
    win->SetHistogram(&middle, 1, true);
    EXPECT_EQ(win->GetFirstLevel(), 90);
    EXPECT_EQ(win->GetLastLevel(), 209);
    const Histogram low = Make(256, 0, 9);
    win->SetHistogram(&low, 1, true);
    EXPECT_EQ(win->GetFirstLevel(), 0);
    EXPECT_EQ(win->GetLastLevel(), 10);
    // A range outside the zoomed span keeps its markers inside the window.
    win->SetHistogram(&middle, 1, true);
    win->SetRange(0, 255);
    EXPECT_EQ(win->GetLowerX(), 0);
    EXPECT_EQ(win->GetUpperX(), 255);
}

TEST_F(HistoWinTest, BarsScaleByTheLargestCountAndCutAtTheTop)
{
    Histogram h(256);
    h[10] = 100;
    h[20] = 50;
    h[30] = 400; // above the cap at scale 4: cut at the top
    win->SetHistogram(&h, 1, false);
    const long height = win->GetHistoHeight();
    EXPECT_EQ(BarTop(30), 0);
    // With 70 rows the bar is 100 * 70 / 400 = 17 high and starts at row 53; the one for 50 is 8
    // high and starts at row 62. The product comes before the division, and the remainder is
    // dropped.
    EXPECT_EQ(BarTop(10), height - 100 * height / 400);
    EXPECT_EQ(BarTop(20), height - 50 * height / 400);
    EXPECT_EQ(BarTop(100), height) << "an empty level draws nothing";
    win->SetHistogram(&h, 4, false);
    EXPECT_EQ(BarTop(10), 0) << "four times enlarged, 100 of 400 fills the chart";
    // 4 * 50 * 70 / 400 = 35, so the bar starts at half the height.
    EXPECT_EQ(BarTop(20), height - 4 * 50 * height / 400);
}

TEST_F(HistoWinTest, HistogramWithoutCountsOrScaleZeroDrawsAnEmptyChart)
{
    // Regression: the bars divided by the largest count (0 here) and by the
    // scale cut to 16 bits (0 for 65536).
    const Histogram empty(256);
    win->SetHistogram(&empty, 1, false);
    ASSERT_FALSE(win->GetHistoBitmap().IsEmpty());
    // Steps of 15 reach both edge columns, since 17 * 15 = 255.
    for (short x = 0; x < 256; x += 15)
        EXPECT_EQ(BarTop(x), win->GetHistoHeight()) << "column " << x;
    const Histogram h = Make(256, 0, 255);
    win->SetHistogram(&h, 65536, false);
    // Just the lower bound is checked, so the way a too large scale is limited stays open.
    EXPECT_GE(win->GetHistoScale(), 1);
    win->SetHistogram(&h, 0, false);
    EXPECT_EQ(win->GetHistoScale(), 1);
    // Equal counts make level 40 as high as the largest, so at scale 1 its bar fills the chart.
    EXPECT_EQ(BarTop(40), 0);
}

TEST_F(HistoWinTest, MarkersMoveByColumnAndCallTheLink)
{
    // 1024 levels on 256 columns put about four levels into a column. A column therefore does not
    // lead back to one exact level, which is what the first move below is about: put on its own
    // column, the marker must keep level 100 rather than take a neighbour.
    const Histogram h = Make(1024, 0, 1023);
    win->SetHistogram(&h, 1, false);
    win->SetRange(100, 900);
    win->calls = 0;
    const long lowerX = win->GetLowerX();
    win->MoveMarker(1, int(lowerX));
    EXPECT_EQ(win->calls, 0) << "within the same column nothing changes";
    EXPECT_EQ(win->GetLowerLevel(), 100);
    win->MoveMarker(1, int(lowerX + 10));
    EXPECT_EQ(win->calls, 1);
    EXPECT_GT(win->GetLowerLevel(), 100);
    // Column 300 lies right of the upper marker, which stands near column 224 for level 900.
    win->MoveMarker(1, 300);
    EXPECT_LT(win->GetLowerLevel(), win->GetUpperLevel())
        << "the lower marker stops below the upper";
    win->MoveMarker(1, -20);
    EXPECT_EQ(win->GetLowerLevel(), 0);
    win->MoveMarker(2, 1000);
    EXPECT_EQ(win->GetUpperLevel(), 1023);
    win->MoveMarker(2, 40);
    // Taken after the upper marker went to column 40, so the pair is about 160 levels wide and has
    // room to be shifted right.
    const long width = win->GetUpperLevel() - win->GetLowerLevel();
    // Both markers: offsets as a press between them sets them.
    win->MouseButtonDown(
        SV::MouseEvent(SPoint(short(win->GetLowerX() + 5), 10), 1, 0, SV::MOUSE_RIGHT));
    win->MouseMove(
        SV::MouseEvent(SPoint(short(win->GetLowerX() + 400), 10), 0, 0, SV::MOUSE_RIGHT));
    win->MouseButtonUp(
        SV::MouseEvent(SPoint(short(win->GetLowerX() + 400), 10), 1, 0, SV::MOUSE_RIGHT));
    EXPECT_EQ(win->GetUpperLevel(), 1023) << "the range stops at the last level";
    // The tolerance of 4 is one column's worth of levels, as positions are converted through
    // columns.
    EXPECT_NEAR(win->GetUpperLevel() - win->GetLowerLevel(), width, 4) << "and keeps its width";
}

} // namespace
