/*
 * Places one lane on an image: it samples a line through the middle of a rectangle, finds the
 * bands on it and shifts each band's point sideways to the window of lane width with the largest
 * sum. SearchLanes builds the line, runs the band search through the lane's own profile and hands
 * the cross sums at each band to LocateWindowMaximum. The accepted centres then shape the final
 * region, which replaces the search line. The output list is touched only in the last step, so a
 * failed search leaves it as it was.
 */
#include "lanefind/zd/lane_searcher_zd.h"

#include "lanefind/params/zd_search_info.h"

#include "base/geometry/rounding.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/line_img_profile.h"
#include "image/display/gray_scale_image.h"
#include "image/profile/image_get_1d.h"
#include "image/profile/lane_conversion.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

// The window total of the sums around centre, summed afresh.
double WindowTotal(const std::vector<double>& sums, long centre, long h)
{
    // The caller keeps centre - h at 0 or more and centre + h below the size; a negative k would
    // wrap to a huge index. Without a running total the same centre gives the same value on each
    // visit, which the climb back over the maximum needs.
    double t = 0.0;
    for (long k = centre - h; k <= centre + h; ++k)
        t += sums[size_t(k)];
    return t;
}

int32_t RoundZd(double v)
{
    return GeometryRounding::RoundHalfAway(v);
}

} // namespace

// For sums 0 0 1 5 1 0 0 and width 3 the totals at centres 1 to 5 are 1, 6, 7, 6, 1. The climb
// starts at 3, meets 6 at 4, turns, meets 6 at 2 and keeps 3. Both flanks fall to 1, far more than
// a tenth of 7 - 1, so 3 is returned.
int LocateWindowMaximum(const std::vector<double>& sums, int width)
{
    const long N = long(sums.size());
    // An even width gets the next odd window: 6 gives h = 3 and 7 sums.
    const long h = std::max(width, 0) / 2;
    if (N == 0 || 2 * h + 1 > N) return -1;
    const auto total = [&](long c) { return WindowTotal(sums, c, h); };

    long win = N / 2;
    if (win - h < 0 || win + h >= N) return -1;
    double best = total(win);
    long centre = win;
    // Climb right while the totals do not fall.
    while (win + h + 1 < N) {
        ++win;
        const double t = total(win);
        // Equal totals keep the climb going, here and on the way left, so on a flat maximum the
        // centre ends at its leftmost window.
        if (t < best) break;
        best = t;
        centre = win;
    }
    // After a fall win stands one past the centre, so a fall met only in the last window also
    // counts as running into the end. Passing this test keeps the first step left within the sums.
    if (win + h + 1 >= N || win - h <= 0) return -1;
    // Climb left from there.
    for (;;) {
        --win;
        const double t = total(win);
        if (t < best) break;
        best = t;
        centre = win;
        if (win - h <= 0) break;
    }
    if (win - h <= 0) return -1;

    // The fall to the left: L1 at its first valley, Lmin over all windows.
    double L1 = best, Lmin = best;
    bool descending = true;
    // Once the totals rise, L1 stays at that first valley while Lmin follows the windows to the
    // border: a deeper gap farther out widens the range but does not deepen this flank.
    for (long w = centre - 1; w - h >= 0; --w) {
        const double t = total(w);
        if (descending && t > L1)
            descending = false;
        else if (descending)
            L1 = t;
        Lmin = std::min(Lmin, t);
    }
    Lmin = std::min(Lmin, L1);
    // The same to the right.
    double R1 = best, Mmin = Lmin;
    descending = true;
    for (long w = centre + 1; w + h < N; ++w) {
        const double t = total(w);
        if (descending && t > R1)
            descending = false;
        else if (descending)
            R1 = t;
        Mmin = std::min(Mmin, t);
    }
    Mmin = std::min(Mmin, R1);
    // With best 100 and Mmin 0 a first valley at 95 falls by 5, less than the 10 needed, and gives
    // -1; one at 80 passes.
    if ((best - Mmin) * 0.1 > best - L1 || (best - Mmin) * 0.1 > best - R1) return -1;
    return int(centre);
}

LaneSearcher_ZD::LaneSearcher_ZD(int direction, double halfWidth, int32_t smoothWidth,
                                 short searchLevel)
    : LaneSearcher(direction), m_halfWidth(halfWidth), m_smoothWidth(smoothWidth),
      m_searchLevel(searchLevel),
      m_peakInfo(std::make_shared<PeakSearchInfo_ZD>(long(smoothWidth), searchLevel, short(10)))
{
}

LaneSearcher_ZD::~LaneSearcher_ZD() = default;

XERROR LaneSearcher_ZD::SearchLanes(const GrayScaleImage& image, const T_RECTANGLE<int32_t>& rect,
                                    LaneList& lanes)
{
    const std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!raw || !raw->IsValid()) return XERR_NOTPROCESSED;
    // The window sums need a lane of at least one pixel, the band search a
    // smoothing width of at least 0.
    const double w = 2 * m_halfWidth + 1;
    const int32_t c = RoundZd(w);
    // The negated comparison also turns down a half width that is not a number.
    if (!(w >= 0.5) || !(c <= 1 << 20) || m_smoothWidth < 0) return XERR_NOTPROCESSED;
    // Doubled in 64 bits and capped, as twice a large smoothing width would overflow int32_t.
    const int32_t len = int32_t(std::min<int64_t>(2 * int64_t(m_smoothWidth), INT32_MAX));

    auto lane = std::make_shared<LineLane>(1);
    const T_RECTANGLE<int32_t> pixels(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1);
    T_RECTANGLE<int32_t> r = rect;
    r.Justify();
    r.Intersection(pixels);
    if (r.IsEmpty()) return XERR_NONE;

    const XOutput& output = image.GetOutput();
    // The line is laid in raw pixels, the direction is that of the view: HORIZONTAL with swapped
    // axes gives true == false, a vertical raw line.
    const bool horizontalLine = (GetDirection() == HORIZONTAL) == !output.IsSwapped();
    const double maxValue = raw->GetMaxActivity();
    LineLaneRegion cross;
    if (horizontalLine) {
        const int32_t y = int32_t((int64_t(r.Top()) + r.Bottom()) / 2);
        cross = LineLaneRegion(T_POINT<int32_t>(r.Left(), y), T_POINT<int32_t>(r.Right(), y),
                               double(r.GetHeight() / 2), maxValue, LANE_HORIZONTAL_POLY);
    } else {
        const int32_t x = int32_t((int64_t(r.Left()) + r.Right()) / 2);
        cross = LineLaneRegion(T_POINT<int32_t>(x, r.Bottom()), T_POINT<int32_t>(x, r.Top()),
                               double(r.GetWidth() / 2), maxValue, LANE_VERTICAL_POLY);
    }
    cross.SetExtent(pixels, nullptr);
    // This choice fixes the coordinates of everything derived from cross, raw or display, until
    // the centres are converted back; the branches below must not mix the two.
    const bool raw1 = image.GetZoomScale() > SV::Fraction(1);
    if (!raw1) LineLaneRegionToVirtual(output, cross, true);
    const int32_t n = cross.InitLength(nullptr);
    if (n < 11) return XERR_NONE;

    std::vector<double> samples(size_t(n), 0.0);
    ImageGet1D getter(output, *raw, cross);
    if (raw1)
        (void)getter.GetImageData(cross, samples.data(), n, nullptr);
    else
        (void)getter.GetDisplayData(cross, samples.data(), n);

    // A provisional region: band positions refer to this line, so it has to stay until the centres
    // are found.
    lane->SetLaneRegion(cross);
    auto profile = std::make_shared<LineImgProfile>(lane.get(), samples);
    if (!lane->SetImgProfile(0, profile)) return XERR_MEMORY;
    if (profile->SearchPeaks(*m_peakInfo, 0, -1) != XERR_NONE) return XERR_MEMORY;
    const PeakList& bands = profile->GetPeakList();
    // A line too short for its smoothing can end here too: the ZD band finder reports neither
    // error nor bands when n <= 2 * smoothWidth + 1, such as 11 samples with width 5.
    if (bands.size() == 0) return XERR_FAILED;

    // The centres: at each band the window of lane width with the largest
    // sum, climbed to from the band's point on the line.
    const LineLaneRegion& line = lane->GetLineLaneRegion();
    const bool vertical = line.IsVertical(false);
    const bool horizontal = !vertical && line.IsHorizontal(false);
    std::vector<T_POINT<int32_t>> centres;
    int32_t cc = c, sy = 0, window = c;
    if (!raw1) {
        const int32_t half = RoundZd(m_halfWidth), smooth = RoundZd(double(m_smoothWidth));
        const T_SIZE<short> hs = output.toDevice(T_SIZE<int32_t>(half, half));
        const T_SIZE<short> ss = output.toDevice(T_SIZE<int32_t>(smooth, smooth));
        // Only the extents matter, hence the absolute values; cc takes the larger side, so window
        // never exceeds cc.
        cc = 2 * std::max<int32_t>(std::abs(hs.Width()), std::abs(hs.Height())) + 1;
        sy = std::abs(ss.Height());
        window = vertical ? 2 * std::abs(hs.Width()) + 1 : 2 * std::abs(hs.Height()) + 1;
    }
    // The margin limits the shift: with cc and window 7 there are 15 sums, the climb starts at 7
    // and, as both ends are refused, only centres 5 to 9 can result, two pixels to either side.
    std::vector<double> sums(size_t(2 * cc + 1));
    for (const Peak& band : bands) {
        if (!vertical && !horizontal) break;
        DPoint p;
        if (!line.RelToPt(double(band.GetMaxPos()), p)) continue;
        const T_POINT<int32_t> at(RoundZd(p.X()), RoundZd(p.Y()));
        if (raw1) {
            if (vertical)
                (void)getter.GetImageVertSum(at, cc, len, sums.data());
            else
                (void)getter.GetImageHorzSum(at, len, cc, sums.data());
        } else {
            const T_POINT<short> d(short(at.X()), short(at.Y()));
            if (vertical)
                (void)getter.GetDisplayVertSum(d, cc, sy, sums.data());
            else
                (void)getter.GetDisplayHorzSum(d, sy, cc, sums.data());
        }
        const int m = LocateWindowMaximum(sums, raw1 ? c : window);
        // A band without a clear maximum gives no node; the remaining bands still shape the lane.
        if (m < 0) continue;
        // sums[k] is the column (row) at - cc + k.
        centres.push_back(vertical ? T_POINT<int32_t>(at.X() - cc + m, at.Y())
                                   : T_POINT<int32_t>(at.X(), at.Y() - cc + m));
    }
    if (centres.empty()) return XERR_FAILED;

    // The lane: from the line's first end to its second at the first and
    // last centre, with every centre as a node.
    const short type = line.GetType();
    T_POINT<int32_t> from, to;
    short laneType;
    if (type == LANE_HORIZONTAL || type == LANE_HORIZONTAL_POLY) {
        // The ends keep the line's full length and take only their sideways position from the
        // outer centres, so the bands have to be listed in order along the line.
        from = T_POINT<int32_t>(line.X(0), centres.front().Y());
        to = T_POINT<int32_t>(line.X(line.size() - 1), centres.back().Y());
        laneType = LANE_HORIZONTAL_POLY;
    } else if (type == LANE_VERTICAL || type == LANE_VERTICAL_POLY) {
        from = T_POINT<int32_t>(centres.front().X(), line.Y(0));
        to = T_POINT<int32_t>(centres.back().X(), line.Y(line.size() - 1));
        laneType = LANE_VERTICAL_POLY;
    } else {
        return XERR_FAILED;
    }
    if (!raw1) {
        // A view turned by a quarter shows vertical lanes horizontally.
        if (output.IsSwapped())
            laneType = laneType == LANE_VERTICAL_POLY ? LANE_HORIZONTAL_POLY : LANE_VERTICAL_POLY;
        from = output.toRaw(T_POINT<short>(short(from.X()), short(from.Y())));
        to = output.toRaw(T_POINT<short>(short(to.X()), short(to.Y())));
        for (T_POINT<int32_t>& p : centres)
            p = output.toRaw(T_POINT<short>(short(p.X()), short(p.Y())));
    }
    LineLaneRegion region(from, to, m_halfWidth, maxValue, laneType);
    for (size_t i = centres.size(); i-- > 0;)
        region.AddPoint(centres[i], 1);
    if (!region.ApproximatePoints()) return XERR_FAILED;
    region.SetExtent(raw->GetDataRect(), nullptr);
    // This replaces the region that line refers to, and the next call deletes the peaks behind
    // bands, so neither may be used from here on.
    lane->SetLaneRegion(region);
    (void)profile->DeletePeaks(true);
    lanes.AddLane(lane);
    return XERR_NONE;
}
