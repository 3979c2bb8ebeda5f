#include "array/grid/grid_dot_values.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kZero = 1e-10;

} // namespace

void GridDotValues::SetIntegral(double v)
{
    m_integral = v;
    AddFlags(INTEGRATED);
    ClearFlags(ALIGN_INTEGRATED);
    SetQualityFlags(QUALITY_REPETITION_BELOW | QUALITY_REPETITION_ABOVE | QUALITY_HOMOGENITY,
                    false);
}

void GridDotValues::SetAlignIntegral(double v)
{
    m_integral = v;
    AddFlags(ALIGN_INTEGRATED);
    ClearFlags(INTEGRATED);
    SetQualityFlags(QUALITY_REPETITION_BELOW | QUALITY_REPETITION_ABOVE | QUALITY_SATURATION |
                        QUALITY_HOMOGENITY,
                    false);
}

void GridDotValues::SetBackground(double v)
{
    m_background = v;
    AddFlags(BACKGROUND);
    SetQualityFlags(QUALITY_REPETITION_BELOW | QUALITY_REPETITION_ABOVE | QUALITY_HOMOGENITY,
                    false);
}

void GridDotValues::SetDeviation(double v)
{
    m_deviation = v;
    SetQualityFlags(QUALITY_HOMOGENITY, false);
}

void GridDotValues::SetSaturated(int32_t n)
{
    m_saturated = n;
    SetQualityFlags(QUALITY_SATURATION, false);
}

void GridDotValues::ClearIntegral()
{
    m_integral = 0;
    ClearFlags(INTEGRATED);
    m_fgDeviation = UNDEFINED;
}

void GridDotValues::ClearBackground()
{
    m_background = 0;
    ClearFlags(BACKGROUND);
    m_bgDeviation = UNDEFINED;
}

void GridDotValues::ClearDeviation()
{
    m_deviation = UNDEFINED;
    SetQualityFlags(QUALITY_HOMOGENITY, false);
}

void GridDotValues::ClearSaturated()
{
    m_saturated = -1;
    SetQualityFlags(QUALITY_SATURATION, false);
}

void GridDotValues::ClearNormalized()
{
    m_reference = UNDEFINED;
    m_normalized = UNDEFINED;
    m_bkgNormalized = 0;
}

void GridDotValues::ClearCalculated()
{
    ClearFlags(INTEGRATED | BACKGROUND);
    m_integral = 0;
    m_background = 0;
    m_median = UNDEFINED;
    m_fgDeviation = UNDEFINED;
    m_bgDeviation = UNDEFINED;
    m_deviation = UNDEFINED;
    m_reference = UNDEFINED;
    m_normalized = UNDEFINED;
    m_bkgNormalized = 0;
    m_saturated = -1;
    m_quality = 0;
}

bool GridDotValues::IsCalculated() const
{
    return WithBackground() && HasFGDeviation() && HasBGDeviation() && HasDeviation() &&
           HasNormalized();
}

double GridDotValues::GetIntegralPerAreaMinusBkg() const
{
    if (!IsIntegrated()) return UNDEFINED;
    if (m_area == 0) return 0;
    if (WithBackground()) return (m_integral - m_background * double(m_area)) / double(m_area);
    return m_integral / double(m_area);
}

double GridDotValues::GetIntensity() const
{
    return IsIntegrated() ? m_integral : UNDEFINED;
}

double GridDotValues::GetIntensityMinusBkg() const
{
    if (!IsIntegrated()) return UNDEFINED;
    return WithBackground() ? m_integral - double(m_area) * m_background : m_integral;
}

double GridDotValues::GetMean() const
{
    if (!IsIntegrated()) return UNDEFINED;
    return m_area == 0 ? 0 : m_integral / double(m_area);
}

double GridDotValues::GetMeanMinusBkg() const
{
    if (!IsIntegrated()) return UNDEFINED;
    if (m_area == 0) return 0;
    const double mean = m_integral / double(m_area);
    return WithBackground() ? mean - m_background : mean;
}

double GridDotValues::GetMedianMinusBkg() const
{
    if (!HasMedian()) return UNDEFINED;
    return HasBackground() ? m_median - m_background : m_median;
}

double GridDotValues::GetDeviationPerMean() const
{
    if (!HasDeviation() || !IsIntegrated()) return UNDEFINED;
    const double m = GetIntegralPerAreaMinusBkg();
    return std::fabs(m) > kZero ? std::fabs(m_deviation / m) : UNDEFINED;
}

double GridDotValues::GetSaturatedPerArea() const
{
    if (m_saturated <= -1) return UNDEFINED;
    return m_area == 0 ? 0 : double(m_saturated) / double(m_area);
}

double GridDotValues::GetNormalizedPercent() const
{
    return HasNormalized() ? m_normalized * 100 : UNDEFINED;
}

double GridDotValues::GetLogNormalized() const
{
    if (!HasNormalized()) return UNDEFINED;
    if (m_normalized < kZero) return NOT_FORMED;
    return std::log2(m_normalized);
}

// ------------------------------------------------------------------- block

const std::shared_ptr<GridDotValues[]>& GridDotData::DefaultBlock()
{
    static const std::shared_ptr<GridDotValues[]> block = Make(1);
    return block;
}

GridDotData::GridDotData() : m_values(DefaultBlock()), m_count(m_values ? 1 : 0) {}

GridDotData::GridDotData(short count)
{
    Reset(count);
}

std::shared_ptr<GridDotValues[]> GridDotData::Make(short count)
{
    GridDotValues* values = new (std::nothrow) GridDotValues[size_t(count)];
    if (!values) return nullptr;
    return std::shared_ptr<GridDotValues[]>(values);
}

bool GridDotData::Reset(short count)
{
    count = std::max<short>(count, 1);
    std::shared_ptr<GridDotValues[]> values = Make(count);
    if (!values) return false;
    m_values = std::move(values);
    m_count = count;
    return true;
}

void GridDotData::MakeUnique()
{
    if (m_values.use_count() <= 1) return;
    std::shared_ptr<GridDotValues[]> copy = Make(m_count);
    // Without memory for a copy the values stay shared: a change would then
    // show in every copy, which is less harm than losing the values.
    if (!copy) return;
    std::copy(m_values.get(), m_values.get() + m_count, copy.get());
    m_values = std::move(copy);
}
