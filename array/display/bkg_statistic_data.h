#pragma once
// The background statistic of one image channel (a parameter collection of
// the empty name, 2 members): 0 "Mean" (1) double 0, 1 "Deviation" (2)
// double 0. The grid array's channel descriptions keep one per channel,
// filled when the grid is initialised; copies share their data.

#include "base/param/parameter_collection.h"

class BkgStatisticData : public ParameterCollection
{
public:
    enum : int
    {
        MEAN,
        DEVIATION,
        COUNT
    };

    explicit BkgStatisticData(short id = -1, int32_t count = COUNT);
    BkgStatisticData(const BkgStatisticData&) = default;
    BkgStatisticData(BkgStatisticData&&) noexcept = default;
    BkgStatisticData& operator=(const BkgStatisticData&) = default;
    BkgStatisticData& operator=(BkgStatisticData&&) noexcept = default;
    ~BkgStatisticData() override;

    double GetMean() const { return getDoubleParameterValue(MEAN, 0.0); }
    void SetMean(double v) { setDoubleParameterValue(MEAN, v); }
    double GetDeviation() const { return getDoubleParameterValue(DEVIATION, 0.0); }
    void SetDeviation(double v) { setDoubleParameterValue(DEVIATION, v); }
};
