/*
 * Splits a histogram of image levels into two overlapping Gaussian components and derives a
 * threshold from one of them. Init trims the empty ends and guesses both components, then Iterate
 * alternates between recomputing them from their shares of the counts and sharing the counts out
 * again. The estimate fills the counts by walking an area of the image before it starts the fit,
 * and returns the first component's mean plus a multiple of its deviation. Histograms with fewer
 * than three used levels skip the iteration.
 */
#include "array/quantify/histogram_gauss_fit.h"

#include "base/geometry/gauss_util.h"
#include "base/progress.h"
#include "image/raw/gray_scale_raw_data.h"

#include <algorithm>
#include <cmath>

namespace {
namespace levelfit {

double Density(double mean, double deviation, double x)
{
    // A component without spread is a spike at its mean, which avoids a Gaussian of zero width.
    if (!(deviation > 1e-10)) return x == mean ? 1.0 : 0.0;
    return GaussUtil::GaussFunc(mean, deviation, x);
}

// Counts are not negative: half away from zero is floor(v + 0.5).
double RoundCount(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

} // namespace levelfit
} // namespace

// Spreads each count evenly over its bin from m_x[q] to m_x[q + 1] and integrates the squared
// distance. A bin from 2 to 4 around centre 3 gives (1 + 1) / (3 * 2) = 1/3, so the deviation is
// about 0.577. Because m_x[to + 1] is read, to must stay below the last level.
double HistogramGaussFit::BinDeviation(const double* h, double centre, int32_t from,
                                       int32_t to) const
{
    double s = 0;
    double n = 0;
    for (int32_t q = from; q <= to; ++q) {
        const double width = m_x[size_t(q) + 1] - m_x[size_t(q)];
        if (width == 0) continue;
        const double hi = m_x[size_t(q) + 1] - centre;
        const double lo = m_x[size_t(q)] - centre;
        s += h[q] * (hi * hi * hi - lo * lo * lo) / (3 * width);
        n += h[q];
    }
    return std::sqrt(n != 0 ? s / n : s);
}

void HistogramGaussFit::Init(const int32_t* counts, const double* activity, int32_t levels)
{
    const int32_t L = std::max<int32_t>(levels, 0);
    m_c.assign(size_t(L), 0.0);
    m_x.assign(size_t(L), 0.0);
    for (int32_t i = 0; i < L; ++i) {
        m_c[size_t(i)] = counts ? double(counts[i]) : 0.0;
        // Without an activity table the level number itself serves as the position.
        m_x[size_t(i)] = activity ? activity[i] : double(i);
    }
    m_hA.assign(size_t(L), 0.0);
    m_hB.assign(size_t(L), 0.0);
    m_first = 0;
    m_last = L - 1;
    if (L >= 2) {
        while (m_first < L - 1 && m_c[size_t(m_first)] == 0)
            ++m_first;
        while (m_last > m_first && m_c[size_t(m_last)] == 0)
            --m_last;
    }

    // Fewer than three levels in use: one component of all counts.
    int32_t used = 0;
    double total = 0, sum = 0;
    for (int32_t i = 0; i < L; ++i)
        if (m_c[size_t(i)] > 0) {
            ++used;
            total += m_c[size_t(i)];
            sum += m_c[size_t(i)] * m_x[size_t(i)];
        }
    // Three used levels guarantee an occupied one strictly between m_first and m_last, which the
    // searches below depend on.
    m_degenerate = used < 3;
    if (m_degenerate) {
        m_a = {total, total > 0 ? sum / total : 0.0, 0.0};
        m_b = m_a;
        m_hA = m_c;
        return;
    }

    const double* c = m_c.data();
    int32_t j = m_first + 1;
    for (int32_t i = m_first + 1; i <= m_last - 1; ++i)
        if (c[i] > 0) {
            j = i;
            break;
        }
    const double low = m_x[size_t(j)];
    const double sdLow = BinDeviation(c, low, m_first + 1, m_last - 2);
    int32_t k = m_last - 1;
    for (int32_t i = m_last - 1; i >= m_first + 1; --i)
        if (c[i] > 0) {
            k = i;
            break;
        }
    const double high = m_x[size_t(k)];
    const double sdHigh = BinDeviation(c, high, m_first + 1, m_last - 1);
    // Each weight takes the counts up to three deviations inward from its centre: low = 10 with
    // deviation 4 takes those below 22. Counts in the overlap go into both weights.
    double wLow = 0, wHigh = 0;
    for (int32_t i = m_first; i <= m_last; ++i) {
        if (m_x[size_t(i)] < low + 3 * sdLow) wLow += c[i];
        if (m_x[size_t(i)] > high - 3 * sdHigh) wHigh += c[i];
    }
    m_a = {wLow, low, sdLow};
    m_b = {wHigh, high, sdHigh};
    // The guesses follow level order; on a table that does not rise from first to last they change
    // places, so A starts from the upper levels' guess.
    if (!(m_x[size_t(L) - 1] > m_x[0])) std::swap(m_a, m_b);
    InitMemberships();
}

// Splits each count by the components' weighted densities. Where both vanish the larger takes it
// all, and equal ones get nothing. Shares are rounded separately, so a count of 5 split evenly
// gives 3 and 3.
void HistogramGaussFit::InitMemberships()
{
    for (int32_t i = m_first; i <= m_last; ++i) {
        const double x = m_x[size_t(i)];
        const double a = m_a.weight * levelfit::Density(m_a.mean, m_a.deviation, x);
        const double b = m_b.weight * levelfit::Density(m_b.mean, m_b.deviation, x);
        const double sum = a + b;
        const double shareA = sum > 1e-10 ? a / sum : (a > b ? 1.0 : 0.0);
        const double shareB = sum > 1e-10 ? b / sum : (b > a ? 1.0 : 0.0);
        m_hA[size_t(i)] = levelfit::RoundCount(m_c[size_t(i)] * shareA);
        m_hB[size_t(i)] = levelfit::RoundCount(m_c[size_t(i)] * shareB);
    }
}

// The mean uses bin midpoints: 3 counts in 10 to 12 and 1 in 12 to 14 give (33 + 13) / 4 = 11.5.
// The two end levels enter the weight but not the mean or deviation.
HistogramGaussFit::Component HistogramGaussFit::Update(const std::vector<double>& h) const
{
    Component out;
    double H = 0, sum = 0;
    for (int32_t r = m_first + 1; r <= m_last - 1; ++r) {
        H += h[size_t(r)];
        sum += h[size_t(r)] * (m_x[size_t(r)] + m_x[size_t(r) + 1]) / 2;
    }
    out.mean = H != 0 ? sum / H : sum;
    out.deviation = BinDeviation(h.data(), out.mean, m_first + 1, m_last - 1);
    out.weight = h[size_t(m_first)] + h[size_t(m_last)] + H;
    return out;
}

int32_t HistogramGaussFit::Iterate(int32_t maximum, XProgress* progress)
{
    for (int32_t i = 0; i < maximum; ++i) {
        if (progress && !progress->IncrProgress(1)) return i;
        if (m_degenerate) return i;
        const Component a = Update(m_hA);
        const Component b = Update(m_hB);
        // Exact comparison can succeed because the shares are whole counts: once they repeat, the
        // components repeat bit for bit.
        const bool same = a == m_a && b == m_b;
        m_a = a;
        m_b = b;
        if (same) return i;
        InitMemberships();
    }
    return maximum;
}

// --------------------------------------------------------- CalcBkgDeviation

CalcBkgDeviation::~CalcBkgDeviation() = default;

double CalcBkgDeviation::Estimate(const GrayScaleImageRawData& data,
                                  const SV::T_POINT<int32_t> corners[4], double factor)
{
    const SmartActivityLookUp& table = data.GetActivityLookUp();
    // Limited to the table's length, as the fit reads one activity per level.
    const int32_t levels = std::min<int32_t>(data.GetMaxLevel() + 1, table.GetCount());
    if (!Init(levels, corners)) return 0;
    data.ProcessCalcArea(*this);
    // Matches the 100 rounds below, which advance the progress by one each.
    if (m_progress) m_progress->SetMaximum(100);
    m_fit.Init(GetCounts(), table.data(), GetLevels());
    m_fit.Iterate(100, m_progress);
    // A mean of 100 and a deviation of 8 with factor 2 give 116.
    return m_fit.GetA().mean + factor * m_fit.GetA().deviation;
}
