/*
 * Reduces the repeat spots of a feature to one number. Each functor walks the repeat dots, fetches
 * the channel's record through Values, applies the getter and gathers either running sums or, for
 * the median, a list. They differ in which spots stop the walk, which are skipped and how many are
 * needed for a result.
 */
#include "array/grid/feature_value.h"

#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kUndefined = GridDotValues::UNDEFINED;

// The sample standard deviation of n values of sum s and sum of squares q;
// 0 for one value and when the bracket is not positive.
double Deviation(int32_t n, double s, double q)
{
    // The values 1, 2, 3 give n 3, s 6, q 14: the bracket is 14 - 12 = 2, and the root of 2 / 2 is
    // 1. For equal values rounding can push the bracket slightly below zero, where the root would
    // be NaN.
    if (n <= 1) return 0;
    const double bracket = q - s * s / n;
    return bracket > 0 ? std::sqrt(bracket / (n - 1)) : 0;
}

} // namespace

const GridDotValues& FeatureValueBase::Values(const GridDot& dot) const
{
    // A channel the spot does not have reads as a record without values.
    static const GridDotValues none;
    // The result is a reference, so the empty record is static to outlive the call.
    if (m_channel < 0 || m_channel >= dot.GetChannels()) return none;
    return dot.GetValues(m_channel);
}

bool FeatureValueBase::IsComplete(const GridDot& dot) const
{
    return Values(dot).HasAllFlags(GridDotValues::INTEGRATED | GridDotValues::BACKGROUND);
}

double GetFeatureMeanValue::operator()(const ArrayFeature& feature) const
{
    if (feature.GetRepeatCount() == 0) return kUndefined;
    double sum = 0;
    int32_t k = 0;
    for (const GridDot* dot : feature.GetRepeatDots()) {
        // One incomplete spot makes the whole mean undefined; it is not left out.
        if (!IsComplete(*dot)) return kUndefined;
        const double v = (Values(*dot).*m_getter)();
        if (!GridDotValues::IsDefined(v)) return v;
        sum += v;
        ++k;
    }
    // A single spot gives no mean here, while the good-quality mean accepts one.
    return k > 1 ? sum / k : kUndefined;
}

double GetFeatureDeviationValue::operator()(const ArrayFeature& feature) const
{
    if (feature.GetRepeatCount() == 0) return kUndefined;
    double s = 0, q = 0;
    int32_t n = 0;
    for (const GridDot* dot : feature.GetRepeatDots()) {
        // Completeness is not asked for, unlike in the mean; only the value itself can end the
        // walk.
        const double v = (Values(*dot).*m_getter)();
        if (!GridDotValues::IsDefined(v)) return v;
        s += v;
        q += v * v;
        ++n;
    }
    return Deviation(n, s, q);
}

bool GetFeatureMeanGoodValue::HasBadQuality(const GridDot& dot) const
{
    return Values(dot).HasBadQuality();
}

double GetFeatureMeanGoodValue::operator()(const ArrayFeature& feature) const
{
    if (feature.GetRepeatCount() == 0) return kUndefined;
    double sum = 0;
    int32_t k = 0;
    for (const GridDot* dot : feature.GetRepeatDots()) {
        // The skip comes before the read, so an undefined value in a bad spot cannot end the walk.
        if (HasBadQuality(*dot)) continue;
        const double v = (Values(*dot).*m_getter)();
        if (!GridDotValues::IsDefined(v)) return v;
        sum += v;
        ++k;
    }
    return k > 0 ? sum / k : kUndefined;
}

double GetFeatureDeviationGoodValue::operator()(const ArrayFeature& feature) const
{
    if (feature.GetRepeatCount() == 0) return kUndefined;
    double s = 0, q = 0;
    int32_t n = 0;
    for (const GridDot* dot : feature.GetRepeatDots()) {
        if (Values(*dot).HasBadQuality()) continue;
        const double v = (Values(*dot).*m_getter)();
        if (!GridDotValues::IsDefined(v)) return v;
        s += v;
        q += v * v;
        ++n;
    }
    // No good spot gives undefined, exactly one gives 0.
    return n == 0 ? kUndefined : Deviation(n, s, q);
}

double GetFeatureMedianValue::operator()(const ArrayFeature& feature) const
{
    std::vector<double> values;
    values.reserve(size_t(feature.GetRepeatCount()));
    for (const GridDot* dot : feature.GetRepeatDots()) {
        if (!IsComplete(*dot)) return kUndefined;
        const double v = (Values(*dot).*m_getter)();
        if (!GridDotValues::IsDefined(v)) return v;
        values.push_back(v);
    }
    // Without this, n = 0 would take the even branch and index before the start.
    if (values.empty()) return kUndefined;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // The sorted values 1, 2, 4, 9 give (2 + 4) / 2 = 3.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
