#include "array/quantify/image_calc_area.h"

#include <algorithm>
#include <cmath>

ImageCalcLineBuffer::~ImageCalcLineBuffer() = default;

bool ImageCalcLineBuffer::GetFirst(ImageLineSegment& segment)
{
    m_values.clear();
    m_count = 0;
    m_sum = 0;
    m_sumOfSquares = 0;
    m_median = 0;
    m_values.reserve(size_t(std::max(GetLineList().GetArea(), 0)));
    return ActivityCalcArea::GetFirst(segment);
}

bool ImageCalcLineBuffer::GetNext(ImageLineSegment& segment)
{
    if (ActivityCalcArea::GetNext(segment)) return true;
    const size_t n = m_values.size();
    if (n == 0) return false;
    // The middle value by selection; for an even count its lower neighbour
    // is the largest value below it.
    const auto mid = m_values.begin() + ptrdiff_t(n / 2);
    std::nth_element(m_values.begin(), mid, m_values.end());
    m_median = *mid;
    if (n % 2 == 0) m_median = (*std::max_element(m_values.begin(), mid) + m_median) / 2;
    return false;
}

void ImageCalcLineBuffer::ProcessPixel(int32_t, int32_t, double activity, int32_t)
{
    ++m_count;
    m_sum += activity;
    m_sumOfSquares += activity * activity;
    m_values.push_back(activity);
}

void ImageCalcLineBuffer::ProcessRun(const PixelRun& run)
{
    const double* table = run.activity;
    if (!table || run.count <= 0) return;
    double sum = 0, squares = 0;
    run.ForEachLevel([&](int32_t level) {
        const double a = table[level];
        sum += a;
        squares += a * a;
        m_values.push_back(a);
    });
    m_count += run.count;
    m_sum += sum;
    m_sumOfSquares += squares;
}

double ImageCalcLineBuffer::GetDeviation() const
{
    if (m_count <= 1) return 0.0;
    const double bracket = m_sumOfSquares - m_sum * m_sum / double(m_count);
    return bracket > 0 ? std::sqrt(bracket / double(m_count - 1)) : 0.0;
}
