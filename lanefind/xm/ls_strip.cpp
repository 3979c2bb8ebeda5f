/*
 * Reduces a strip to its best peak and the background below it. Finish turns the summed profile
 * into means and slopes once it is filled and calls Analyse, which walks the unmasked samples and
 * keeps the peak that PeakIsBetter prefers. MaskRect repeats the analysis when rows are newly
 * taken. Analyse does not touch the height or the background, so CalcBackground has to run again
 * after it before those are read.
 */
#include "lanefind/xm/ls_strip.h"

#include "base/geometry/interpolation.h"

#include <algorithm>
#include <cmath>

bool PeakIsBetter(const StripPeak& a, const StripPeak& b)
{
    if (a.freeEnd != b.freeEnd) return a.freeEnd;
    if (!a.freeEnd) return false;
    // Height over the mean of the two steepest points: a top of 100 with 40 and 60 on the flanks
    // gives 50.
    double hA = std::max(0.0, a.topValue - (a.riseValue + a.fallValue) / 2);
    double hB = std::max(0.0, b.topValue - (b.riseValue + b.fallValue) / 2);
    if (hA > 10 * hB) return true;
    if (hB > 10 * hA) return false;
    const int64_t wA = int64_t(a.fall) - a.rise, wB = int64_t(b.fall) - b.rise;
    if (wA <= 1 || wB <= 1) return hA > hB;
    if (5 * wB < wA) return true;
    if (5 * wA < wB) return false;
    // From here on the two values are areas, height times width.
    hA *= double(wA);
    hB *= double(wB);
    if (hB > 5 * hA) return false;
    if (hA > 5 * hB) return true;
    // Mask indexes (not distances): -1 when either side has none.
    const int64_t eA = std::min(a.previousMask, a.nextMask);
    const int64_t eB = std::min(b.previousMask, b.nextMask);
    // If the smaller index exceeds 10, a peak with more than twice that index wins: 20 against 50
    // puts b first. An index of -1 lets neither test decide.
    if (eA > 10 && 2 * eA < eB) return false;
    if (eB > 10 && 2 * eB < eA) return true;
    return hA > hB;
}

LsStrip::LsStrip(int length, int position, const Rect& workRect)
    : m_position(position), m_profile(size_t(std::max(length, 0)), 0.0),
      m_slope(size_t(std::max(length, 0)), 0.0), m_mask(size_t(std::max(length, 0)), 0),
      m_length(std::max(length, 0)), m_workRect(workRect)
{
}

void LsStrip::Finish(int window)
{
    if (window != 0)
        for (double& v : m_profile)
            v /= double(window);
    const int32_t n = m_length;
    // A single sample keeps the slope 0; the ends use one-sided differences, the inner samples
    // central ones.
    if (n > 1) {
        m_slope[0] = m_profile[1] - m_profile[0];
        for (int32_t i = 1; i <= n - 2; ++i) {
            m_mask[size_t(i)] = 0;
            m_slope[size_t(i)] = (m_profile[size_t(i + 1)] - m_profile[size_t(i - 1)]) * 0.5;
        }
        m_slope[size_t(n - 1)] = m_profile[size_t(n - 1)] - m_profile[size_t(n - 2)];
    }
    Analyse();
}

// Finds foot, rise and fall in turn. The profile 3 1 5 9 4 2 without masks has its foot at index
// 1, the steepest rise at 2, the top at 3, the steepest fall at 4 and its end at 5. A run that
// hits a masked sample is still recorded, but without a free end, so it ranks behind those that
// have one.
void LsStrip::Analyse()
{
    // One work list for every strip: the peaks live only while one strip
    // is analysed.
    static thread_local std::vector<StripPeak> peaks;
    m_topValue = 0.0;
    m_topIndex = -1;
    peaks.clear();
    const int32_t n = m_length;
    const double* p = m_profile.data();
    const double* s = m_slope.data();
    const uint8_t* mask = m_mask.data();
    // The peaks from openMask on have no next mask yet (a suffix of the list).
    size_t openMask = 0;
    int32_t m = -1;
    int32_t i = 0;
    while (i < n) {
        if (mask[i]) {
            for (size_t k = openMask; k < peaks.size(); ++k)
                peaks[k].nextMask = i;
            openMask = peaks.size();
        }
        StripPeak R;
        while (mask[i]) {
            m = i;
            if (++i >= n) goto done;
        }
        R.previousMask = m;
        // The foot: down to the lowest free sample.
        R.start = i;
        R.startValue = p[i];
        while (!mask[i]) {
            if (p[i] > R.startValue) break;
            R.start = i;
            R.startValue = p[i];
            if (++i >= n) goto done;
        }
        // The rising flank up to the top; a peak still rising at the end
        // does not count.
        R.top = R.rise = i;
        R.topValue = R.riseValue = p[i];
        R.riseSlope = s[i];
        while (!mask[i]) {
            // Strict here, but <= on the falling side: of equally steep samples the first rise and
            // the last fall count, which gives the greater width.
            if (s[i] > R.riseSlope) {
                R.rise = i;
                R.riseValue = p[i];
                R.riseSlope = s[i];
            }
            if (p[i] < R.topValue) break;
            R.top = i;
            R.topValue = p[i];
            if (++i >= n) goto done;
        }
        // The falling flank down to the next foot.
        R.end = R.fall = i;
        R.endValue = R.fallValue = p[i];
        R.fallSlope = s[i];
        while (!mask[i]) {
            if (s[i] <= R.fallSlope) {
                R.fall = i;
                R.fallValue = p[i];
                R.fallSlope = s[i];
            }
            if (p[i] > R.endValue) break;
            R.end = i;
            R.endValue = p[i];
            if (++i >= n) {
                // Back to the last sample, so that the mask lookup below stays in range; the next
                // foot search then ends the walk.
                i = n - 1;
                break;
            }
        }
        R.freeEnd = !mask[i];
        peaks.push_back(R);
    }
done:
    m_best = StripPeak();
    if (peaks.empty()) return;
    const StripPeak* best = &peaks.front();
    for (const StripPeak& q : peaks)
        if (PeakIsBetter(q, *best)) best = &q;
    m_best = *best;
    m_topValue = best->topValue;
    m_topIndex = best->top;
}

void LsStrip::MaskRect(const Rect& r)
{
    if (r.IsEmpty()) return;
    bool changed = false;
    if (int64_t(r.Left()) - 5 <= m_position && m_position <= int64_t(r.Right()) + 5) {
        // From working y to profile index: rows 200 to 220 with a working top of 100 mask 95 to
        // 125, cut to the profile.
        const int64_t from = std::max<int64_t>(0, int64_t(r.Top()) - m_workRect.Top() - 5);
        const int64_t to =
            std::min<int64_t>(int64_t(r.Bottom()) - m_workRect.Top() + 5, int64_t(m_length) - 1);
        for (int64_t k = from; k <= to; ++k) {
            changed = changed || !m_mask[size_t(k)];
            m_mask[size_t(k)] = 1;
        }
    }
    // The analysis depends on the profile and the mask alone.
    if (changed) Analyse();
}

double LsStrip::CalcBackground(double, int laneWidth)
{
    if (m_topIndex == -1) return -1.0;
    const int32_t top = m_topIndex;
    const double* p = m_profile.data();
    const int32_t n = 2 * std::max(laneWidth, 1);
    // A half ellipse of 2 n samples as high as the peak.
    std::vector<double> e(size_t(2 * n));
    const double h = p[top];
    for (int32_t i = 0; i < n; ++i)
        e[size_t(n - 1 - i)] = e[size_t(n + i)] =
            (h / n) * std::sqrt(double(n) * n - double(i) * i);
    // Lowered onto the profile on each side: the feet.
    double offset = p[top] - e[size_t(n)];
    int32_t R = top;
    // Wherever the curve lies above the profile it drops until it touches there, so the last
    // contact is the foot. Masked rows are read as well.
    for (int32_t k = n, q = top; k < 2 * n && q < m_length - 1; ++k, ++q)
        if (e[size_t(k)] + offset > p[q]) {
            offset = p[q] - e[size_t(k)];
            R = q;
        }
    offset = p[top] - e[size_t(n - 1)];
    int32_t L = top;
    for (int32_t k = n - 1, q = top; k >= 0 && q > 0; --k, --q)
        if (e[size_t(k)] + offset > p[q]) {
            offset = p[q] - e[size_t(k)];
            L = q;
        }
    m_background = p[top];
    // Feet at 10 and 30 with values 20 and 40 give 25 under a top at 15; a top value of 125 then
    // has the height 100 and the level 50 + 15 = 65. Without contact on either side the background
    // equals the top and the height is 0.
    if (L < R) m_background = LinearDouble(L, R, p[L], p[R], top);
    m_height = m_topValue - m_background;
    return 0.4 * m_topValue + 0.6 * m_background;
}
