// The peaks of an XM strip profile: found between masked rows, ranked so
// that the most convincing band comes first (a free end, height, width,
// area, the masks around), the best kept by one scan because the ranking is
// no ordering, masking and the analysis after it, and the background under
// the best peak from a half ellipse lowered onto the profile.
#include "lanefind/tests/finder_test_util.h"
#include "lanefind/xm/ls_strip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using LRect = SV::T_RECTANGLE<int32_t>;

// A strip at position 10 of the values (working rows from 100 on).
LsStrip Strip(const std::vector<double>& values)
{
    LsStrip s(int(values.size()), 10, LRect(0, 100, 20, 100 + int(values.size()) - 1));
    s.Profile() = values;
    s.Finish(0);
    return s;
}

StripPeak Peak(double top, double rise, double fall, int32_t riseAt, int32_t fallAt,
               bool freeEnd = true, int32_t before = -1, int32_t after = -1)
{
    StripPeak p;
    p.topValue = top;
    p.riseValue = rise;
    p.fallValue = fall;
    p.rise = riseAt;
    p.fall = fallAt;
    p.freeEnd = freeEnd;
    p.previousMask = before;
    p.nextMask = after;
    return p;
}

TEST(XMStripPeaks, ProfilesWithoutAPeak)
{
    const LsStrip flat = Strip(std::vector<double>(30, 5.0));
    EXPECT_EQ(flat.GetTopIndex(), -1) << "the foot search runs to the end";
    std::vector<double> rising(30);
    for (int i = 0; i < 30; ++i)
        rising[size_t(i)] = i;
    LsStrip r = Strip(rising);
    EXPECT_EQ(r.GetTopIndex(), -1) << "still rising at the end: no peak";
    EXPECT_EQ(r.CalcBackground(255, 5), -1.0);
    EXPECT_EQ(r.GetHeight(), 0.0);
    EXPECT_EQ(r.GetBackground(), 0.0);
}

TEST(XMStripPeaks, APeakFallingToTheEndKeepsItsFreeEnd)
{
    const std::vector<double> v = {3, 2, 1, 2, 5, 9, 8, 6, 4, 3, 2};
    LsStrip s = Strip(v);
    ASSERT_EQ(s.GetTopIndex(), 5);
    const StripPeak& p = s.GetBestPeak();
    EXPECT_EQ(p.start, 2);
    EXPECT_EQ(p.end, 10);
    EXPECT_TRUE(p.freeEnd);
    EXPECT_EQ(p.rise, 4) << "the steepest rise, (9 - 2) / 2";
    EXPECT_EQ(p.fall, 7) << "the last of the steepest falls";
    EXPECT_EQ(s.GetTopValue(), 9);
    // Masking the last row ends the fall on a masked sample.
    s.MaskRect(LRect(8, 100 + 14, 12, 100 + 20));
    EXPECT_EQ(s.Mask()[10], 1);
    EXPECT_EQ(s.Mask()[9], 1) << "five rows more above";
    EXPECT_EQ(s.Mask()[8], 0);
    EXPECT_FALSE(s.GetBestPeak().freeEnd);
    EXPECT_EQ(s.GetBestPeak().nextMask, 9);
}

TEST(XMStripPeaks, MaskingMissesAStripBeyondFivePixels)
{
    const std::vector<double> v = {3, 2, 1, 2, 5, 9, 8, 6, 4, 3, 2, 1, 0};
    LsStrip s = Strip(v);
    s.MaskRect(LRect(16, 100, 30, 112));
    EXPECT_EQ(s.Mask(), std::vector<uint8_t>(13, 0)) << "position 10 lies 6 left of 16";
    // Rows 95 to 97 widened by 5 reach rows 0 to 2 of the strip.
    s.MaskRect(LRect(-10, 95, 5, 97));
    EXPECT_EQ(s.Mask()[0], 1) << "position 10 lies within 5 of 5";
    EXPECT_EQ(s.Mask()[2], 1);
    EXPECT_EQ(s.Mask()[3], 0);
    EXPECT_EQ(s.GetBestPeak().previousMask, 2);
    EXPECT_EQ(s.GetBestPeak().start, 3) << "the foot after the mask";
    EXPECT_EQ(s.GetTopIndex(), 5);
    EXPECT_EQ(s.GetBestPeak().end, 12);
}

TEST(XMStripPeaks, TheBestPeakIsFoundByOneScan)
{
    // Heights 1 and 11: the second wins at once.
    EXPECT_TRUE(PeakIsBetter(Peak(11, 0, 0, 2, 8), Peak(1, 0, 0, 2, 8)));
    EXPECT_FALSE(PeakIsBetter(Peak(1, 0, 0, 2, 8), Peak(11, 0, 0, 2, 8)));
    // A free end first; two without one are equivalent.
    EXPECT_TRUE(PeakIsBetter(Peak(1, 0, 0, 2, 8), Peak(50, 0, 0, 2, 8, false)));
    EXPECT_FALSE(PeakIsBetter(Peak(50, 0, 0, 2, 8, false), Peak(1, 0, 0, 2, 8, false)));
    EXPECT_FALSE(PeakIsBetter(Peak(1, 0, 0, 2, 8, false), Peak(50, 0, 0, 2, 8, false)));
    // Narrow peaks: by height alone.
    EXPECT_TRUE(PeakIsBetter(Peak(3, 0, 0, 4, 5), Peak(2, 0, 0, 2, 40)));
    // Five times wider wins; then areas, then the masks.
    EXPECT_TRUE(PeakIsBetter(Peak(2, 0, 0, 0, 60), Peak(3, 0, 0, 0, 10)));
    EXPECT_FALSE(PeakIsBetter(Peak(2, 0, 0, 0, 10), Peak(3, 0, 0, 0, 40)));
    EXPECT_FALSE(
        PeakIsBetter(Peak(3, 0, 0, 0, 20, true, 15, 80), Peak(3, 0, 0, 0, 20, true, 40, 90)))
        << "a mask close to the peak's index makes it rank behind";
    EXPECT_TRUE(
        PeakIsBetter(Peak(3, 0, 0, 0, 20, true, 40, 90), Peak(3, 0, 0, 0, 20, true, 15, 80)));

    // Three peaks that rank in a circle: a before b (more than 5 times
    // wider), b before c (more than 10 times as high), c before a (more than
    // 5 times wider). No sort can order them; the strips keep the first
    // peak that no later one ranks before.
    const StripPeak a = Peak(9, 0, 0, 0, 13), b = Peak(11, 0, 0, 0, 2), c = Peak(1, 0, 0, 0, 70);
    EXPECT_TRUE(PeakIsBetter(a, b));
    EXPECT_TRUE(PeakIsBetter(b, c));
    EXPECT_TRUE(PeakIsBetter(c, a));
}

TEST(XMStripPeaks, BackgroundUnderTheBestPeak)
{
    // A narrow peak on a straight background: the half ellipse, as high as
    // the peak, touches the line just beside the peak's flanks, and the
    // background at the top is the line's value there.
    std::vector<double> v(200);
    for (int i = 0; i < 200; ++i)
        v[size_t(i)] = 40 + 0.5 * i;
    v[99] += 20;
    v[100] += 60;
    v[101] += 20;
    LsStrip s = Strip(v);
    ASSERT_EQ(s.GetTopIndex(), 100);
    const double level = s.CalcBackground(65535, 10);
    EXPECT_DOUBLE_EQ(s.GetBackground(), 90) << "the line through the feet 98 and 102";
    EXPECT_DOUBLE_EQ(s.GetHeight(), 60);
    EXPECT_DOUBLE_EQ(level, 0.4 * 150 + 0.6 * 90);
    // A wide peak lifts the feet onto its flanks: the ellipse is as high as
    // the peak and two lane widths wide.
    const std::vector<double> g =
        findtest::Profile(200, {{100, 4, 800}}, [](double x) { return 40 + 0.5 * x; });
    LsStrip wide = Strip(g);
    (void)wide.CalcBackground(65535, 10);
    EXPECT_GT(wide.GetBackground(), 90 + 1);
    EXPECT_LT(wide.GetBackground(), g[100]);

    // The top at length - 2: the right foot stays at the top, the
    // background is the top value and the height 0.
    LsStrip end = Strip({5, 4, 3, 4, 6, 9, 7});
    ASSERT_EQ(end.GetTopIndex(), 5);
    (void)end.CalcBackground(255, 3);
    EXPECT_EQ(end.GetBackground(), 9);
    EXPECT_EQ(end.GetHeight(), 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
