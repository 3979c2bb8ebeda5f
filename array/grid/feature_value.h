#pragma once
// Feature values: one number from the values of all spots of a feature
// (probe) in one channel, read by an accessor of GridDotValues: the mean,
// the sample standard deviation, the mean and deviation over the spots of
// good quality, and the median. The spots are read in the feature's order
// through the const value access, so no spot's values are unshared.
//
// A value that is not defined (-1e100 or less, 1e100 or more) ends the walk
// and is the result as it is.

#include "array/grid/grid_dot_values.h"

class ArrayFeature;
class GridDot;

// What the functors share: the accessor and the channel.
class FeatureValueBase
{
public:
    FeatureValueBase(GridDotValuesGetter getter, short channel)
        : m_getter(getter), m_channel(channel)
    {
    }

protected:
    // The spot's record in the channel.
    const GridDotValues& Values(const GridDot& dot) const;
    // The record is integrated and has its background.
    bool IsComplete(const GridDot& dot) const;

    GridDotValuesGetter m_getter;
    short m_channel;
};

// The mean over spots that are integrated and have their background; 1e100
// for a feature of fewer than two spots.
class GetFeatureMeanValue : public FeatureValueBase
{
public:
    using FeatureValueBase::FeatureValueBase;
    double operator()(const ArrayFeature& feature) const;
};

// The sample standard deviation (n - 1) over every spot; 0 for one spot.
class GetFeatureDeviationValue : public FeatureValueBase
{
public:
    using FeatureValueBase::FeatureValueBase;
    double operator()(const ArrayFeature& feature) const;
};

// The mean over the spots of good quality; 1e100 without any.
class GetFeatureMeanGoodValue : public FeatureValueBase
{
public:
    using FeatureValueBase::FeatureValueBase;
    double operator()(const ArrayFeature& feature) const;
    // The spot's record in the channel has bad quality (not manually
    // accepted).
    bool HasBadQuality(const GridDot& dot) const;
};

// The sample standard deviation over the spots of good quality.
class GetFeatureDeviationGoodValue : public FeatureValueBase
{
public:
    using FeatureValueBase::FeatureValueBase;
    double operator()(const ArrayFeature& feature) const;
};

// The median over spots that are integrated and have their background.
class GetFeatureMedianValue : public FeatureValueBase
{
public:
    using FeatureValueBase::FeatureValueBase;
    double operator()(const ArrayFeature& feature) const;
};
