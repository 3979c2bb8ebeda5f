/*
 * Turns elemental values into colour indices and supplies the thresholds and ranges that describe
 * such scales. GetDotColor takes a value from the held getter and hands it to the virtual
 * GetValueColor; colourings with a table pass it on to a Color method, which chooses by threshold,
 * by step or by position in a range. The log-ratio colourings first turn the logarithm back into a
 * ratio. The ElementalColorInfo classes only describe a scale and classify no values.
 */
#include "array/display/elemental_color.h"

#include "array/display/elemental_parameter.h"

#include <algorithm>
#include <cmath>

namespace {

// A negative count gives an empty table; the Color methods test m_count before they index it.
std::vector<uint16_t> ColorTable(const uint16_t* colors, int count)
{
    return std::vector<uint16_t>(colors, colors + (count > 0 ? count : 0));
}

} // namespace

ThresholdColor::ThresholdColor(const double* thresholds, const uint16_t* colors, short count)
    : m_thresholds(thresholds, thresholds + (count > 0 ? count : 0)),
      m_colors(ColorTable(colors, count)), m_count(count)
{
}

// Walks outwards from the middle colour m, so the thresholds must ascend. A value equal to a
// threshold gets the colour nearer the middle. With five colours m is 2: t[1] to t[2] inclusive
// gives colour 2, above t[2] up to t[3] colour 3, and anything higher colour 4.
uint16_t ThresholdColor::Color(double x) const
{
    if (x <= GridDotValues::NOT_FORMED || m_count <= 0) return GetElementalColor::NOT_FORMED_COLOR;
    const int n = m_count;
    const int m = (n - 1) / 2;
    const std::vector<double>& t = m_thresholds;
    if (x > t[size_t(m)]) {
        for (int i = m + 1; i < n - 1; ++i)
            if (x <= t[size_t(i)]) return m_colors[size_t(i)];
        return m_colors[size_t(n - 1)];
    }
    if (m == 0 || x >= t[size_t(m - 1)]) return m_colors[size_t(m)];
    // Down to the first colour, which takes every value below t[0].
    for (int i = m - 1; i > 0; --i)
        if (t[size_t(i - 1)] <= x) return m_colors[size_t(i)];
    return m_colors[0];
}

StatisticColor::StatisticColor(double mean, double step, const uint16_t* colors, short count)
    : m_mean(mean), m_step(step), m_colors(ColorTable(colors, count)), m_count(count)
{
}

uint16_t StatisticColor::Color(double x) const
{
    if (x <= GridDotValues::NOT_FORMED || m_count <= 0) return GetElementalColor::NOT_FORMED_COLOR;
    const int n = m_count;
    const int k = (n - 1) / 2;
    // Taken before the step test, so an undefined value gets the top colour even when the step is
    // zero.
    if (x >= GridDotValues::UNDEFINED) return m_colors[size_t(n - 1)];
    if (m_step > 1e-10) {
        const double z = (x - m_mean) / m_step;
        if (z < -1) {
            // Whole steps count from the middle: with five colours, z = -1.5 gives 2 - 1 = 1 and z
            // = -3.5 gives -1, held at colour 0. The index stays a double until its range is
            // checked, since converting a huge one to an integer would be undefined.
            const double i = k + std::trunc(z);
            return i < 0 ? m_colors[0] : m_colors[size_t(i)];
        }
        if (z > 1) {
            const double i = k + std::trunc(z);
            return i >= n ? m_colors[size_t(n - 1)] : m_colors[size_t(i)];
        }
        return m_colors[size_t(k)];
    }
    // Without a usable step only the side of the mean counts.
    if (std::abs(x - m_mean) < 1e-10) return m_colors[size_t(k)];
    return x < m_mean ? m_colors[0] : m_colors[size_t(n - 1)];
}

ContinuousColor::ContinuousColor(double minimum, double maximum, const uint16_t* colors,
                                 short count)
    : m_minimum(minimum), m_maximum(maximum), m_colors(ColorTable(colors, count)), m_count(count)
{
}

uint16_t ContinuousColor::Color(double x) const
{
    if (x <= GridDotValues::NOT_FORMED || m_count <= 0) return GetElementalColor::NOT_FORMED_COLOR;
    const int n = m_count;
    const double range = m_maximum - m_minimum;
    // Also keeps the division below from a zero range and std::clamp from reversed bounds.
    if (!(range > 1e-10)) return m_colors[size_t((n - 1) / 2)];
    const double v = std::clamp(x, m_minimum, m_maximum);
    // Rounds to the nearest colour, so the two end colours cover half the width of the others.
    // From 0 to 10 with five colours, 6 gives floor(2.4 + 0.5) = 2.
    const int i = int(std::floor((v - m_minimum) * (n - 1) / range + 0.5));
    return m_colors[size_t(std::clamp(i, 0, n - 1))];
}

GetElementalColor::~GetElementalColor() = default;

uint16_t GetElementalColor::GetDotColor(const GridDot* dot, const GridDot* other) const
{
    // Stays UNDEFINED when there is no getter.
    double v = GridDotValues::UNDEFINED;
    if (m_getter) m_getter->GetValue(v, dot, other);
    return GetValueColor(v);
}

std::shared_ptr<GetElementalColor>
GetElementalColor::CreateGetRatioColor(short kind, const RatioCutOff& masterCutOff,
                                       const RatioCutOff& clientCutOff,
                                       const ElementalRatioParameter& settings)
{
    static const uint16_t colors[] = {10, 7, 12};
    // With three colours only the first two are compared; the maximum fills the third entry the
    // constructor copies. For ratios 0.5 and 2, 0.4 gives 10, 2 gives 7 and 2.1 gives 12.
    const double thresholds[] = {settings.GetLowerRatio(), settings.GetUpperRatio(),
                                 settings.GetMaxRatio()};
    return std::make_shared<ThresholdElementalColor>(
        GetElementalValue::CreateRatioElemental(kind, 4, settings.GetMasterIndex(),
                                                settings.GetClientIndex(), masterCutOff,
                                                clientCutOff, settings),
        thresholds, colors, 3);
}

uint16_t ThresholdLogRatioColor::GetValueColor(double value) const
{
    // Must precede the power, which would turn the marker into 0, an ordinary low ratio.
    if (value <= GridDotValues::NOT_FORMED) return NOT_FORMED_COLOR;
    return Color(std::pow(10.0, value));
}

// Minimum and maximum are plain ratios here, so the colours are spaced evenly in the ratio, not in
// its logarithm.
uint16_t ContinuousLogRatioColor::GetValueColor(double value) const
{
    if (value <= GridDotValues::NOT_FORMED) return NOT_FORMED_COLOR;
    return Color(std::pow(10.0, value));
}

ElementalColorInfo::ElementalColorInfo(const uint16_t* colors, int count, double minimum,
                                       double maximum, double mean)
    : m_colors(ColorTable(colors, count)), m_count(count), m_minimum(minimum), m_maximum(maximum),
      m_mean(mean)
{
}

ElementalColorInfo::~ElementalColorInfo() = default;

double ElementalColorInfo::Log(double x)
{
    // Zero and negative input also gives -100 instead of the infinity or NaN of std::log10.
    return x < 1e-10 ? -100 : std::log10(x);
}

double ElementalColorInfo::Power(double x)
{
    return x > 300 ? 1e10 : std::pow(10.0, x);
}

std::shared_ptr<ElementalColorInfo>
ElementalColorInfo::CreateRatioColorInfo(const ElementalRatioParameter& settings)
{
    static const uint16_t colors[] = {10, 7, 12};
    const double limit = settings.GetMaxRatio();
    const double thresholds[] = {settings.GetLowerRatio(), settings.GetUpperRatio(), limit};
    // Without a limit the range is reversed, which makes IsValid false. A limit of 8 gives -3 to
    // 3.
    const bool none = limit < 1e-10;
    return std::make_shared<ElementalRatioDataColorInfo>(
        colors, 3, none ? 1e100 : -std::log2(limit), none ? -1e100 : std::log2(limit), 0.0,
        thresholds);
}

ElementalDataColorInfo::ElementalDataColorInfo(const uint16_t* colors, int count, double minimum,
                                               double maximum, double mean,
                                               const double* thresholds)
    : ElementalColorInfo(colors, count, minimum, maximum, mean),
      m_thresholds(thresholds, thresholds + (count > 0 ? count : 0))
{
}

double ElementalDataColorInfo::GetDataThreshold(int i) const
{
    // Gives the border of colour i that faces away from the low end up to the middle colour, and
    // the lower border above it. With five colours, 2 and 3 both give threshold 2, and 4 gives
    // threshold 3.
    const int k = 2 * i + 1 <= m_count ? i : i - 1;
    if (k < 0 || k >= int(m_thresholds.size())) return GridDotValues::UNDEFINED;
    return m_thresholds[size_t(k)];
}

double ElementalSDColorInfo::GetStatisticThreshold(int i) const
{
    // The halving is integer division: with five colours, mean 1 and step 0.5, i = 0 gives 0 and i
    // = 4 gives 2.
    return (i - (m_count - 1) / 2) * m_step + m_mean;
}
