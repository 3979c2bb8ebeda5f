#pragma once
// The master channel and the limits of channel ratios ("RatioParameter", 8
// members):
//   0 "MasterIndex" (1) short 0: the channel ratios refer to
//   1 "MaxRatio" (2) double 100: the largest ratio shown; ratios of cut-off
//     spots are limited to it or its inverse
//   2 "UpperRatio" (3) double 2, 3 "LowerRatio" (4) double 0.5: the band of
//     ordinary ratios
//   4 "CutOffMethod" (5) short 1: 0 absolute threshold ("Absolute
//     Threshold"), 1 background deviation ("Bkg Deviation"), 2 background
//     multiple ("Bkg Multiple"), other values no cut-off
//   5 "BkgThreshold" (6) double 1e-10, 6 "BkgDevThres" (7) double 3, 7
//     "BkgMultiple" (8) double 2: the factors of methods 0, 1 and 2

#include "base/param/parameter_collection.h"

class RatioParameter : public ParameterCollection
{
public:
    enum : int
    {
        MASTER_INDEX,
        MAX_RATIO,
        UPPER_RATIO,
        LOWER_RATIO,
        CUT_OFF_METHOD,
        BKG_THRESHOLD,
        BKG_DEV_THRES,
        BKG_MULTIPLE,
        COUNT
    };

    explicit RatioParameter(short id = -1);
    RatioParameter(const RatioParameter&) = default;
    RatioParameter(RatioParameter&&) noexcept = default;
    RatioParameter& operator=(const RatioParameter&) = default;
    RatioParameter& operator=(RatioParameter&&) noexcept = default;
    ~RatioParameter() override;

    short GetMasterIndex() const { return getShortParameterValue(MASTER_INDEX, 0); }
    void SetMasterIndex(short v) { setShortParameterValue(MASTER_INDEX, v); }
    double GetMaxRatio() const { return getDoubleParameterValue(MAX_RATIO, 0.0); }
    void SetMaxRatio(double v) { setDoubleParameterValue(MAX_RATIO, v); }
    double GetUpperRatio() const { return getDoubleParameterValue(UPPER_RATIO, 0.0); }
    void SetUpperRatio(double v) { setDoubleParameterValue(UPPER_RATIO, v); }
    double GetLowerRatio() const { return getDoubleParameterValue(LOWER_RATIO, 0.0); }
    void SetLowerRatio(double v) { setDoubleParameterValue(LOWER_RATIO, v); }
    short GetCutOffMethod() const { return getShortParameterValue(CUT_OFF_METHOD, 0); }
    void SetCutOffMethod(short v) { setShortParameterValue(CUT_OFF_METHOD, v); }
    double GetBkgThreshold() const { return getDoubleParameterValue(BKG_THRESHOLD, 0.0); }
    void SetBkgThreshold(double v) { setDoubleParameterValue(BKG_THRESHOLD, v); }
    double GetBkgDevThres() const { return getDoubleParameterValue(BKG_DEV_THRES, 0.0); }
    void SetBkgDevThres(double v) { setDoubleParameterValue(BKG_DEV_THRES, v); }
    double GetBkgMultiple() const { return getDoubleParameterValue(BKG_MULTIPLE, 0.0); }
    void SetBkgMultiple(double v) { setDoubleParameterValue(BKG_MULTIPLE, v); }
};
