/*
 * Sorts values into classes of equal width and translates between data values, class indices and
 * view positions. Init fixes the range and class count that the other methods rely on, so it comes
 * before adding values. Adding and looking up share the same filter and index calculation, but
 * adding limits the index to the last class while looking up does not. The paired class feeds one
 * value to both the histogram and the statistic.
 */
#include "array/quantify/elemental_histogram.h"

#include "base/geometry/array_map.h"
#include "base/geometry/interpolation.h"
#include "base/geometry/statistic_info.h"

#include <algorithm>
#include <cmath>

namespace {
namespace elementalhistogram {

bool Ignored(double min, double max, double x)
{
    return max - min < 1e-10 || x == 1e100 || std::isnan(x);
}

// The integer part of the class position, 0 below the range.
int64_t Index(double min, double max, int32_t classes, double x)
{
    const double at = LinearDouble(min, max, 0, double(classes), x);
    // The negated test also sends a NaN position to class 0. The cap below keeps the conversion
    // within 64 bits, since converting a larger double is undefined.
    if (!(at > 0)) return 0;
    return at >= 9e18 ? int64_t(9e18) : int64_t(at);
}

} // namespace elementalhistogram
} // namespace

void HistogramInfo::Init(double min, double max, int32_t classes)
{
    m_resolution = 1;
    m_minData = min;
    m_maxData = max;
    m_max = 0;
    // The smaller magnitude of the two ends, or the larger if one end is 0, so that a range
    // starting at 0 is still rounded.
    const double m = std::min(std::fabs(max), std::fabs(min)) == 0
                         ? std::max(std::fabs(max), std::fabs(min))
                         : std::min(std::fabs(max), std::fabs(min));
    // Otherwise the range and class count stay as given and the resolution stays 1.
    if (classes >= 1 && max - min > 0 && m > 1e-10) {
        const double w = (max - min) / classes;
        if (w > 1e-10) {
            // For 12 to 345 in 20 classes, w is 16.65 and r is 10: the range becomes 10 to 350
            // with 34 classes.
            const double r = std::pow(10.0, std::floor(LogDouble(w)));
            m_resolution = r;
            m_maxData = std::ceil(max / r) * r;
            m_minData = std::floor(min / r) * r;
            classes = int32_t(std::round((m_maxData - m_minData) / r));
        } else {
            // For tiny widths the requested class count is kept and the width follows from the
            // rounded ends.
            const double r = std::pow(10.0, std::floor(LogDouble(m)));
            m_minData = std::floor(min / r) * r;
            m_maxData = std::ceil(max / r) * r;
            m_resolution = (m_maxData - m_minData) / classes;
        }
    }
    m_counts.assign(size_t(std::max(classes, 0)), 0);
}

void HistogramInfo::AddDataValue(double x)
{
    if (m_counts.empty() || elementalhistogram::Ignored(m_minData, m_maxData, x)) return;
    const int32_t n = GetClassCount();
    // A value at the top has index n, one past the end, and is counted in the last class.
    const int64_t i =
        std::min<int64_t>(elementalhistogram::Index(m_minData, m_maxData, n, x), int64_t(n) - 1);
    m_max = std::max(m_max, ++m_counts[size_t(i)]);
}

uint32_t HistogramInfo::GetIndexForDataValue(double x) const
{
    if (elementalhistogram::Ignored(m_minData, m_maxData, x)) return npos;
    const int64_t i = elementalhistogram::Index(m_minData, m_maxData, GetClassCount(), x);
    // Capped one below npos, so a huge index is not mistaken for an ignored value.
    return i >= int64_t(npos) ? npos - 1 : uint32_t(i);
}

short HistogramInfo::MapInit(const XMap& source, ArrayMap& target, short value) const
{
    target = ArrayMap(source);
    if (!IsValid()) return value;
    const double n = GetClassCount();
    const double span = m_maxData - m_minData;
    const short left = source.ViewLeft(), right = source.ViewRight();
    // View edges as fractional class positions: over 0 to 100 in 50 classes, an edge at 20 gives
    // 10.
    const double first = (source.ToDataX(left) - m_minData) * n / span;
    const double last = (source.ToDataX(right) - m_minData) * n / span;
    target.DataLeft() = first;
    target.DataRight() = last;
    target.DataOffset() = 0;
    // An edge inside the classes starts at the nearest one (10.6 gives 11), and ViewOffset keeps
    // the distance in view units from that class to the edge. An edge before class 0 moves the
    // view start to class 0 instead.
    if (first >= 0) {
        target.DataStart() = int32_t(first + 0.5);
        target.ViewStart() = left;
        target.ViewOffset() = short(left - target.ToViewX(target.DataStart()));
    } else {
        target.DataStart() = 0;
        target.ViewStart() = target.ToViewX(0);
        target.ViewOffset() = 0;
    }
    if (last <= n - 1) {
        target.DataEnd() = int32_t(std::round(last));
        target.ViewEnd() = right;
    } else {
        target.DataEnd() = int32_t(n) - 1;
        target.ViewEnd() = target.ToViewX(n - 1);
    }
    return value;
}

ElementalHistogram::ElementalHistogram()
    : m_histogram(std::make_shared<HistogramInfo>()),
      m_statistic(std::make_shared<SimpleStatisticInfo>())
{
}

// Both objects are reset in place, so copies sharing them are reset too.
void ElementalHistogram::Init(double min, double max, int32_t classes)
{
    m_statistic->Reset();
    m_histogram->Init(min, max, classes);
}

void ElementalHistogram::AddValue(double x)
{
    m_histogram->AddDataValue(x);
    m_statistic->AddDataValue(x);
}
