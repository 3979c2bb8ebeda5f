#include "array/grid/ratio_cut_off.h"

#include "array/grid/feature_value.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"

RatioCutOff::RatioCutOff() : m_data(std::make_shared<Data>(0)) {}

RatioCutOff::Data::~Data() = default;

double RatioCutOff::Data::Normalized(const GridDot& dot) const
{
    // A channel the spot does not have has no value to cut off.
    if (m_channel < 0 || m_channel >= dot.GetChannels()) return GridDotValues::UNDEFINED;
    return dot.GetValues(m_channel).GetNormalized();
}

double RatioCutOff::Data::FeatureValue(const ArrayFeature& feature,
                                       GridDotValuesGetter getter) const
{
    return GetFeatureMeanGoodValue(getter, m_channel)(feature);
}

bool RatioCutOff::Data::CutOff(const ArrayFeature& feature) const
{
    return FeatureValue(feature, &GridDotValues::GetNormalized) < 1e-10;
}

bool RatioCutOff::Data::CutOff(const GridDot& dot) const
{
    return Normalized(dot) < 1e-10;
}

double RatioCutOff::Data::GetCutOff() const
{
    return 1e-10;
}

bool RatioCutOff::ThresholdData::CutOff(const ArrayFeature& feature) const
{
    return FeatureValue(feature, &GridDotValues::GetNormalized) <= m_threshold;
}

bool RatioCutOff::ThresholdData::CutOff(const GridDot& dot) const
{
    return Normalized(dot) <= m_threshold;
}

bool RatioCutOff::BkgDeviationData::CutOff(const ArrayFeature& feature) const
{
    return FeatureValue(feature, &GridDotValues::GetNormalized) <= GetCutOff();
}

bool RatioCutOff::BkgDeviationData::CutOff(const GridDot& dot) const
{
    return Normalized(dot) <= GetCutOff();
}

bool RatioCutOff::BkgMultipleData::CutOff(const ArrayFeature& feature) const
{
    const double v = FeatureValue(feature, m_value);
    const double b = FeatureValue(feature, m_background);
    if (v >= GridDotValues::UNDEFINED || b >= GridDotValues::UNDEFINED) return false;
    return m_multiple * b > v;
}

bool RatioCutOff::BkgMultipleData::CutOff(const GridDot& dot) const
{
    if (m_channel < 0 || m_channel >= dot.GetChannels()) return false;
    const GridDotValues& values = dot.GetValues(m_channel);
    return (values.*m_value)() < (values.*m_background)() * m_multiple;
}
