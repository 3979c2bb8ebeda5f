/*
 * Sets up a parameter collection with mean and deviation at fixed indices, raising a smaller
 * requested size to hold both.
 */
#include "array/display/bkg_statistic_data.h"

#include "base/param/typed_parameter.h"

BkgStatisticData::BkgStatisticData(short id, int32_t count)
    : ParameterCollection(SV::String(), id, count < COUNT ? COUNT : count)
{
    setParameterAtIndex(MEAN, DoubleParameter("Mean", 1, 0.0));
    setParameterAtIndex(DEVIATION, DoubleParameter("Deviation", 2, 0.0));
}

BkgStatisticData::~BkgStatisticData() = default;
