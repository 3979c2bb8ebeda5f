/*
 * Keeps a 3 by 3 window of sums around a position, scores its cells against each other or against
 * a group of windows, and accumulates several measures over pixel areas. Fill asks a callable for
 * the cells whose mask bit is clear, and Shift carries known cells along so that fewer need
 * measuring. The statistics read all nine values, so Fill must come first. The area calculators
 * reset their sums in GetFirst and collect pixels or runs while the segments are walked.
 */
#include "array/quantify/align_area.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// ---------------------------------------------------------- NeighbourWindow

void NeighbourWindow::NeighbourOffset(int cell, int32_t& dx, int32_t& dy)
{
    if (cell < 0 || cell > 8) {
        dx = dy = 0;
        return;
    }
    // Cells are numbered row by row: cell 5 gives dx 1 and dy 0, and cell 4 is the centre.
    dx = cell % 3 - 1;
    dy = cell / 3 - 1;
}

void NeighbourWindow::Reset(int32_t cx, int32_t cy)
{
    *this = NeighbourWindow();
    x = cx;
    y = cy;
}

int NeighbourWindow::Fill(const Integral& integral)
{
    int measured = 0;
    for (int i = 0; i < 9; ++i) {
        // After a shift of a full window, a straight step leaves three cells to measure and a
        // diagonal one five.
        if (mask & MaskBit(i)) continue;
        int32_t dx, dy;
        NeighbourOffset(i, dx, dy);
        values[i] = integral(x + dx, y + dy);
        mask = uint16_t(mask | MaskBit(i));
        ++measured;
    }
    return measured;
}

void NeighbourWindow::Shift(int direction)
{
    if (direction < 0 || direction > 8 || direction == 4) return;
    int32_t mx, my;
    NeighbourOffset(direction, mx, my);
    double old[9];
    std::copy(values, values + 9, old);
    const uint16_t oldMask = mask;
    mask = 0;
    for (int i = 0; i < 9; ++i) {
        int32_t dx, dy;
        NeighbourOffset(i, dx, dy);
        // The new cell i is the old cell at offset (dx + mx, dy + my).
        const int32_t ox = dx + mx, oy = dy + my;
        // For direction 5 the new cell 3 takes the old cell 4, while cells 2, 5 and 8 have no
        // source and become 0 with a clear bit. The range tests must precede the mask test, since
        // an ox of 2 would give the index of a cell in the next row.
        const int j = 3 * (oy + 1) + (ox + 1);
        if (ox >= -1 && ox <= 1 && oy >= -1 && oy <= 1 && (oldMask & MaskBit(j))) {
            values[i] = old[j];
            mask = uint16_t(mask | MaskBit(i));
        } else {
            values[i] = 0;
        }
    }
    x += mx;
    y += my;
}

double NeighbourWindow::Mean() const
{
    return std::accumulate(values, values + 9, 0.0) / 9;
}

double NeighbourWindow::Variance() const
{
    double squares = 0;
    for (double v : values)
        squares += v * v;
    const double mean = Mean();
    // Rounding can make this slightly negative for nearly equal values, so the rankings compare it
    // with 1e-10 before taking a root.
    return squares / 9 - mean * mean;
}

double NeighbourWindow::RelativeVariance() const
{
    const double mean = Mean();
    const double m2 = mean * mean;
    // Dividing by the squared mean makes windows of different brightness comparable; near a zero
    // mean the plain variance is used instead.
    return m2 > 1e-10 ? Variance() / m2 : Variance();
}

void NeighbourWindow::ZRanking(double minimum)
{
    const double mean = Mean();
    const double variance = Variance();
    const double sd = variance > 1e-10 ? std::sqrt(variance) : 0.0;
    // Scores count half standard deviations, so a value 1.5 deviations above the mean gets 3. A
    // flat window, or one whose mean is below the minimum, gets 0 throughout.
    for (int i = 0; i < 9; ++i)
        scores[i] = sd > 1e-10 && !(minimum > mean)
                        ? int16_t(std::floor((values[i] - mean) * 2 / sd + 0.5))
                        : int16_t(0);
}

void NeighbourWindow::OrderRanking(bool ascending)
{
    for (int i = 0; i < 9; ++i)
        sort[i] = int16_t(i);
    // The stable sort leaves equal values in cell order, so ties score the same way on each run.
    // With ascending set the largest value gets 4 and the smallest -4.
    std::stable_sort(sort, sort + 9,
                     [this](int16_t a, int16_t b) { return values[a] < values[b]; });
    for (int j = 0; j < 9; ++j)
        scores[sort[j]] = int16_t(ascending ? j - 4 : 4 - j);
}

// Scores a cell by how near it lies to the group's mean for that cell. With a mean distance of 10
// and a deviation of 4, a cell 4 away gets (10 - 4) * 2 / 4 = 3. Fewer than two windows or equal
// distances fall back to ZRanking.
void NeighbourWindow::GroupRanking(const std::vector<const NeighbourWindow*>& group, double minimum)
{
    double groupMean[9];
    double sum = 0, squares = 0;
    for (int a = 0; a < 9; ++a) {
        double s = 0;
        int n = 0;
        for (const NeighbourWindow* w : group)
            if (w) {
                s += w->values[a];
                ++n;
            }
        if (n < 2) {
            ZRanking(minimum);
            return;
        }
        groupMean[a] = s / n;
        const double d = std::fabs(values[a] - groupMean[a]);
        sum += d;
        squares += d * d;
    }
    const double md = sum / 9;
    const double variance = squares / 9 - md * md;
    const double sd = variance > 1e-10 ? std::sqrt(variance) : 0.0;
    if (!(sd > 1e-10)) {
        ZRanking(minimum);
        return;
    }
    for (int j = 0; j < 9; ++j)
        scores[j] =
            std::fabs(values[j]) > minimum
                ? int16_t(std::floor((md - std::fabs(values[j] - groupMean[j])) * 2 / sd + 0.5))
                : int16_t(0);
}

// -------------------------------------------------------- ImageCalcSpotting

ImageCalcSpotting::~ImageCalcSpotting() = default;

bool ImageCalcSpotting::GetFirst(ImageLineSegment& segment)
{
    m_segment = 0;
    m_sum = 0;
    return GetNext(segment);
}

bool ImageCalcSpotting::GetNext(ImageLineSegment& segment)
{
    if (m_segment >= m_shape.GetCount()) return false;
    const ImageLineSegment& s = m_shape[m_segment++];
    // The shape is stored relative to the spot centre and moved segment by segment, so one shape
    // serves any position without a copy.
    segment = ImageLineSegment(s.GetY() + m_y, s.GetXs() + m_x, s.GetXe() + m_x);
    return true;
}

void ImageCalcSpotting::ProcessPixel(int32_t, int32_t, double activity, int32_t)
{
    m_sum += activity;
}

void ImageCalcSpotting::ProcessRun(const PixelRun& run)
{
    m_sum += run.SumActivities();
}

double ImageCalcSpotting::IntegralAt(int32_t x, int32_t y)
{
    m_x = x;
    m_y = y;
    m_sum = 0;
    m_data.ProcessCalcArea(*this);
    return m_sum;
}

// ----------------------------------------------- ImageCalcCircularDeviation

namespace {
namespace alignarea {

// The sample standard deviation; 0 with fewer than two values or a
// negative bracket.
double SampleDeviation(const std::vector<double>& v)
{
    const size_t n = v.size();
    if (n < 2) return 0;
    double s = 0, q = 0;
    for (double x : v) {
        s += x;
        q += x * x;
    }
    const double bracket = q - s * s / double(n);
    // Rounding can push the bracket below zero for nearly equal values, and its root would be NaN.
    return bracket < 0 ? 0 : std::sqrt(bracket / double(n - 1));
}

ImageLineList Moved(const ImageLineList& shape, int32_t x, int32_t y)
{
    ImageLineList list = shape;
    list.MoveBy(x, y);
    return list;
}

} // namespace alignarea
} // namespace

ImageCalcCircularDeviation::ImageCalcCircularDeviation(int32_t cx, int32_t cy,
                                                       const ImageLineList& shape)
    : ActivityCalcArea(alignarea::Moved(shape, cx, cy)), m_cx(cx), m_cy(cy)
{
}

ImageCalcCircularDeviation::~ImageCalcCircularDeviation() = default;

bool ImageCalcCircularDeviation::GetFirst(ImageLineSegment& segment)
{
    const int n = GetLineList().GetCount();
    m_rings.assign(size_t(n), std::vector<double>());
    for (int r = 0; r < n; ++r)
        m_rings[size_t(r)].reserve(size_t(8) * size_t(r + 1));
    m_outer = 0;
    m_circular = 0;
    if (ActivityCalcArea::GetFirst(segment)) return true;
    // With no segments GetNext may not be called, so the results are finished here as well.
    Finish();
    return false;
}

bool ImageCalcCircularDeviation::GetNext(ImageLineSegment& segment)
{
    if (ActivityCalcArea::GetNext(segment)) return true;
    Finish();
    return false;
}

void ImageCalcCircularDeviation::ProcessPixel(int32_t column, int32_t line, double activity,
                                              int32_t)
{
    const double dx = double(column - m_cx), dy = double(line - m_cy);
    // The ring is the rounded distance from the centre: offset (3, 2) is about 3.61 away and falls
    // in ring 4.
    const size_t ring = size_t(std::floor(std::sqrt(dx * dx + dy * dy) + 0.5));
    if (ring >= m_rings.size()) m_rings.resize(ring + 1);
    m_rings[ring].push_back(activity);
}

void ImageCalcCircularDeviation::Finish()
{
    m_outer = 0;
    m_circular = 0;
    if (m_rings.empty()) return;
    size_t outer = m_rings.size() - 1;
    // The rings were sized by the number of segments, not by the radius, so empty ones at the end
    // are passed over.
    while (outer > 0 && m_rings[outer].empty())
        --outer;
    m_outer = alignarea::SampleDeviation(m_rings[outer]);
    // Rings 0 and 1 are left out. Deviations of 1.5 in ring 2 and 2 in ring 3 give 2 * 1.5 + 3 * 2
    // = 9.
    for (size_t r = outer; r >= 2; --r)
        m_circular += double(r) * alignarea::SampleDeviation(m_rings[r]);
}

// ------------------------------------------------------------ the others

ImageCalcIntegralAbove::~ImageCalcIntegralAbove() = default;

bool ImageCalcIntegralAbove::GetFirst(ImageLineSegment& segment)
{
    m_sum = 0;
    m_count = 0;
    return ActivityCalcArea::GetFirst(segment);
}

void ImageCalcIntegralAbove::ProcessPixel(int32_t, int32_t, double activity, int32_t)
{
    // Only the pixels at or above the threshold: the sum over the count is
    // the mean of the foreground.
    if (activity < m_threshold) return;
    m_sum += activity;
    ++m_count;
}

void ImageCalcIntegralAbove::ProcessRun(const PixelRun& run)
{
    if (!run.activity) return;
    // The threshold applies to single pixels, so the run cannot be added as one sum.
    run.ForEachLevel([&](int32_t level) { ProcessPixel(0, 0, run.activity[level], level); });
}

ImageCalcManhattanDifference::~ImageCalcManhattanDifference() = default;

bool ImageCalcManhattanDifference::GetFirst(ImageLineSegment& segment)
{
    m_sum = 0;
    return ActivityCalcArea::GetFirst(segment);
}

void ImageCalcManhattanDifference::ProcessPixel(int32_t, int32_t, double activity, int32_t)
{
    m_sum += std::fabs(activity - m_reference);
}

void ImageCalcManhattanDifference::ProcessRun(const PixelRun& run)
{
    if (!run.activity) return;
    double sum = 0;
    // Distances are taken pixel by pixel so that opposite signs do not cancel: 8 and 12 against a
    // reference of 10 give 4.
    run.ForEachLevel([&](int32_t level) { sum += std::fabs(run.activity[level] - m_reference); });
    m_sum += sum;
}
