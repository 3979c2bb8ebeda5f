#pragma once
// The settings of one elemental display and the statistics of its values.
//
// ElementalParameter ("ElementalParameter" in the display, 6 members, flat):
//   0 "Elemental" (1) short 0: the spot value kind with its feature flags
//   1 "Operation" (13) short 4: how master and client combine
//   2 "Method" (2) short 0: colours by 0 thresholds, 1 standard deviations,
//     2 a continuous scale
//   3 "PitchSD" (12) short 30: tenths of a deviation per colour step
//   4 "NumColors" (7) short 3: 3, 5 or 7 colours
//   5 "Channel" (19) short 0: the channel of a single value
// ElementalRatioParameter ("RatioParameter" in the display, 9 members,
// flat): 0 "MaxRatio" (14) double 100, 1 "CutOffMethod" (20) short 1, 2
// "BkgThreshold" (16) double 1e-10, 3 "BkgDevThres" (21) double 3, 4
// "BkgMultiple" (22) double 3, 5 "UpperRatio" (23) double 2, 6 "LowerRatio"
// (24) double 0.5, 7 "MasterIndex" (25) short 0, 8 "ClientIndex" (26) short
// 0. The background multiple defaults to 3 here, unlike the array's own
// ratio settings (2).
// ElementalStatisticData (empty name, 5 members): 0 "Mean" (1) 0, 1
// "Deviation" (2) 0, 2 "Min" (3) 1e100, 3 "Max" (4) 0, 4 "MinAboveNull"
// (5) 1e-10; a minimum of 1e100 or more means no statistics.
// Copies share their data until one of them changes a value.

#include "base/param/parameter_collection.h"

class ElementalParameter : public FlatParameterCollection
{
public:
    enum : int
    {
        ELEMENTAL,
        OPERATION,
        METHOD,
        PITCH_SD,
        NUM_COLORS,
        CHANNEL,
        COUNT
    };

    ElementalParameter(const SV::String& name = SV::String("ElementalParameter"), short id = -1,
                       int32_t count = COUNT);
    ElementalParameter(const ElementalParameter&) = default;
    ElementalParameter(ElementalParameter&&) noexcept = default;
    ElementalParameter& operator=(const ElementalParameter&) = default;
    ElementalParameter& operator=(ElementalParameter&&) noexcept = default;
    ~ElementalParameter() override;

    short GetElemental() const { return getShortParameterValue(ELEMENTAL, 0); }
    void SetElemental(short v) { setShortParameterValue(ELEMENTAL, v); }
    short GetOperation() const { return getShortParameterValue(OPERATION, 4); }
    void SetOperation(short v) { setShortParameterValue(OPERATION, v); }
    short GetMethod() const { return getShortParameterValue(METHOD, 0); }
    void SetMethod(short v) { setShortParameterValue(METHOD, v); }
    short GetPitchSD() const { return getShortParameterValue(PITCH_SD, 30); }
    void SetPitchSD(short v) { setShortParameterValue(PITCH_SD, v); }
    short GetNumColors() const { return getShortParameterValue(NUM_COLORS, 3); }
    void SetNumColors(short v) { setShortParameterValue(NUM_COLORS, v); }
    short GetChannel() const { return getShortParameterValue(CHANNEL, 0); }
    void SetChannel(short v) { setShortParameterValue(CHANNEL, v); }

    // Kind 1, 3, 7 or 9 (the low byte of "Elemental").
    bool IsBkgCorrected() const;
    bool IsCompare() const { return GetOperation() != 0; }
    bool IsRatio() const { return GetOperation() == 4; }
    bool IsLogarithmic() const { return GetOperation() == 4 || GetOperation() == 3; }
    bool IsEqual(const ElementalParameter& other) const;
};

class ElementalRatioParameter : public FlatParameterCollection
{
public:
    enum : int
    {
        MAX_RATIO,
        CUT_OFF_METHOD,
        BKG_THRESHOLD,
        BKG_DEV_THRES,
        BKG_MULTIPLE,
        UPPER_RATIO,
        LOWER_RATIO,
        MASTER_INDEX,
        CLIENT_INDEX,
        COUNT
    };

    // An empty collection: every getter gives its default.
    ElementalRatioParameter();
    ElementalRatioParameter(const SV::String& name, short id, int32_t count = COUNT);
    ElementalRatioParameter(const ElementalRatioParameter&) = default;
    ElementalRatioParameter(ElementalRatioParameter&&) noexcept = default;
    ElementalRatioParameter& operator=(const ElementalRatioParameter&) = default;
    ElementalRatioParameter& operator=(ElementalRatioParameter&&) noexcept = default;
    ~ElementalRatioParameter() override;

    double GetMaxRatio() const { return getDoubleParameterValue(MAX_RATIO, 100.0); }
    void SetMaxRatio(double v) { setDoubleParameterValue(MAX_RATIO, v); }
    short GetCutOffMethod() const { return getShortParameterValue(CUT_OFF_METHOD, 1); }
    void SetCutOffMethod(short v) { setShortParameterValue(CUT_OFF_METHOD, v); }
    double GetBkgThreshold() const { return getDoubleParameterValue(BKG_THRESHOLD, 1e-10); }
    void SetBkgThreshold(double v) { setDoubleParameterValue(BKG_THRESHOLD, v); }
    double GetBkgDevThres() const { return getDoubleParameterValue(BKG_DEV_THRES, 3.0); }
    void SetBkgDevThres(double v) { setDoubleParameterValue(BKG_DEV_THRES, v); }
    double GetBkgMultiple() const { return getDoubleParameterValue(BKG_MULTIPLE, 3.0); }
    void SetBkgMultiple(double v) { setDoubleParameterValue(BKG_MULTIPLE, v); }
    double GetUpperRatio() const { return getDoubleParameterValue(UPPER_RATIO, 2.0); }
    void SetUpperRatio(double v) { setDoubleParameterValue(UPPER_RATIO, v); }
    double GetLowerRatio() const { return getDoubleParameterValue(LOWER_RATIO, 0.5); }
    void SetLowerRatio(double v) { setDoubleParameterValue(LOWER_RATIO, v); }
    short GetMasterIndex() const { return getShortParameterValue(MASTER_INDEX, 0); }
    void SetMasterIndex(short v) { setShortParameterValue(MASTER_INDEX, v); }
    short GetClientIndex() const { return getShortParameterValue(CLIENT_INDEX, 0); }
    void SetClientIndex(short v) { setShortParameterValue(CLIENT_INDEX, v); }
};

class ElementalStatisticData : public ParameterCollection
{
public:
    enum : int
    {
        MEAN,
        DEVIATION,
        MIN,
        MAX,
        MIN_ABOVE_NULL,
        COUNT
    };

    ElementalStatisticData(const SV::String& name = SV::String(), short id = -1,
                           int32_t count = COUNT);
    ElementalStatisticData(const ElementalStatisticData&) = default;
    ElementalStatisticData(ElementalStatisticData&&) noexcept = default;
    ElementalStatisticData& operator=(const ElementalStatisticData&) = default;
    ElementalStatisticData& operator=(ElementalStatisticData&&) noexcept = default;
    ~ElementalStatisticData() override;

    double GetMean() const { return getDoubleParameterValue(MEAN, 0.0); }
    void SetMean(double v) { setDoubleParameterValue(MEAN, v); }
    double GetDeviation() const { return getDoubleParameterValue(DEVIATION, 0.0); }
    void SetDeviation(double v) { setDoubleParameterValue(DEVIATION, v); }
    double GetMin() const { return getDoubleParameterValue(MIN, 1e100); }
    void SetMin(double v) { setDoubleParameterValue(MIN, v); }
    double GetMax() const { return getDoubleParameterValue(MAX, 0.0); }
    void SetMax(double v) { setDoubleParameterValue(MAX, v); }
    double GetMinAboveNull() const { return getDoubleParameterValue(MIN_ABOVE_NULL, 1e-10); }
    void SetMinAboveNull(double v) { setDoubleParameterValue(MIN_ABOVE_NULL, v); }
};
