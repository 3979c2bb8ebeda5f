/*
 * Evaluates the density and transmission conversions with a maximum each constructor has already
 * made usable: one that is not positive, NaN included, becomes 0 for the density pair and 1 for
 * the transmission pair.
 */
#include "data1d/profile/raw_transformation.h"

#include "base/geometry/interpolation.h"

#include <algorithm>
#include <cmath>

namespace {

double DensityMaximum(double m)
{
    return m > 0 ? m : 0.0;
}

double TransmissionMaximum(double m)
{
    return m > 0 ? m : 1.0;
}

} // namespace

RawTransformation::Data::~Data() = default;

RawTransformation::RawTransformation() : m_function(std::make_shared<Identity>()) {}

RawTransformation::RawTransformation(std::shared_ptr<Data> function)
    : m_function(std::move(function))
{
}

RawTransformation::RawToOpticalDensity::RawToOpticalDensity(double maximum)
    : m_max(DensityMaximum(maximum))
{
}

double RawTransformation::RawToOpticalDensity::operator()(double x) const
{
    // The cut keeps the second argument at 1 or more. With M = 99, x = 90 gives 2 - log10(10) = 1,
    // and x = 150 is cut to 99 and gives 2 - log10(1) = 2.
    return std::log10(m_max + 1.0) - std::log10(m_max + 1.0 - std::min(x, m_max));
}

RawTransformation::OpticalDensityToRaw::OpticalDensityToRaw(double maximum)
    : m_max(DensityMaximum(maximum))
{
}

double RawTransformation::OpticalDensityToRaw::operator()(double x) const
{
    return (m_max + 1.0) - ExpDouble(std::log10(m_max + 1.0) - x);
}

RawTransformation::RawToTransmission::RawToTransmission(double maximum)
    : m_max(TransmissionMaximum(maximum))
{
}

RawTransformation::TransmissionToRaw::TransmissionToRaw(double maximum)
    : m_max(TransmissionMaximum(maximum))
{
}
