#include "array/grid/ratio_parameter.h"

#include "base/param/typed_parameter.h"

RatioParameter::RatioParameter(short id)
    : ParameterCollection(SV::String("RatioParameter"), id, COUNT)
{
    setParameterAtIndex(MASTER_INDEX, ShortParameter("MasterIndex", 1, 0));
    setParameterAtIndex(MAX_RATIO, DoubleParameter("MaxRatio", 2, 100.0));
    setParameterAtIndex(UPPER_RATIO, DoubleParameter("UpperRatio", 3, 2.0));
    setParameterAtIndex(LOWER_RATIO, DoubleParameter("LowerRatio", 4, 0.5));
    setParameterAtIndex(CUT_OFF_METHOD, ShortParameter("CutOffMethod", 5, 1));
    setParameterAtIndex(BKG_THRESHOLD, DoubleParameter("BkgThreshold", 6, 1e-10));
    setParameterAtIndex(BKG_DEV_THRES, DoubleParameter("BkgDevThres", 7, 3.0));
    setParameterAtIndex(BKG_MULTIPLE, DoubleParameter("BkgMultiple", 8, 2.0));
}

RatioParameter::~RatioParameter() = default;
