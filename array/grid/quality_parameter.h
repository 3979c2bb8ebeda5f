#pragma once
// The quality rating of spots ("QualityParameter", 4 nested members):
//   0 "RepetitionParameter" (1): 0 "ApplyAbove" (3) bool true, 1
//     "ApplyBelow" (4) bool false, 2 "RelError" (1) double 0.25, 3
//     "BkgThres" (2) double 5, 4 "MeanMode" (5) short 1 (1 the probe
//     median, other values the probe mean)
//   1 "DotDeviationParameter" (2): 0 "Apply" (4) bool true, 1 "Diameter"
//     (3) double 1, 2 "RelError" (1) double 0.25, 3 "BkgThres" (2) double 5
//   2 "SaturationParameter" (3): 0 "Apply" (1) bool true, 1 "Percentage"
//     (2) double 0
//   3 "ManualParameter" (4): 0 "Channel" (1) short -1

#include "base/param/parameter_collection.h"

#include <cstdint>

class QualityParameter : public ParameterCollection
{
public:
    enum : int
    {
        REPETITION,
        DOT_DEVIATION,
        SATURATION,
        MANUAL,
        COUNT
    };

    class RepetitionParameter : public ParameterCollection
    {
    public:
        enum : int
        {
            APPLY_ABOVE,
            APPLY_BELOW,
            REL_ERROR,
            BKG_THRES,
            MEAN_MODE,
            COUNT
        };
        RepetitionParameter();
        RepetitionParameter(const Parameter& other) : ParameterCollection(other) {}
        bool GetApplyAboveAverage() const { return getBoolParameterValue(APPLY_ABOVE, false); }
        void SetApplyAboveAverage(bool v) { setBoolParameterValue(APPLY_ABOVE, v); }
        bool GetApplyBelowAverage() const { return getBoolParameterValue(APPLY_BELOW, false); }
        void SetApplyBelowAverage(bool v) { setBoolParameterValue(APPLY_BELOW, v); }
        double GetRelativeError() const { return getDoubleParameterValue(REL_ERROR, 0.0); }
        void SetRelativeError(double v) { setDoubleParameterValue(REL_ERROR, v); }
        double GetBkgThreshold() const { return getDoubleParameterValue(BKG_THRES, 0.0); }
        void SetBkgThreshold(double v) { setDoubleParameterValue(BKG_THRES, v); }
        short GetMeanMode() const { return getShortParameterValue(MEAN_MODE, 0); }
        void SetMeanMode(short v) { setShortParameterValue(MEAN_MODE, v); }
        // By shared identity, members 0 to 3 ("MeanMode" is not considered).
        bool IsEqual(const RepetitionParameter& other) const;
        bool operator==(const RepetitionParameter& other) const { return IsEqual(other); }
        bool operator!=(const RepetitionParameter& other) const { return !IsEqual(other); }
    };

    class DotDeviationParameter : public ParameterCollection
    {
    public:
        enum : int
        {
            APPLY,
            DIAMETER,
            REL_ERROR,
            BKG_THRES,
            COUNT
        };
        DotDeviationParameter();
        DotDeviationParameter(const Parameter& other) : ParameterCollection(other) {}
        bool GetApply() const { return getBoolParameterValue(APPLY, false); }
        void SetApply(bool v) { setBoolParameterValue(APPLY, v); }
        double GetDiameter() const { return getDoubleParameterValue(DIAMETER, 0.0); }
        void SetDiameter(double v) { setDoubleParameterValue(DIAMETER, v); }
        double GetRelativeError() const { return getDoubleParameterValue(REL_ERROR, 0.0); }
        void SetRelativeError(double v) { setDoubleParameterValue(REL_ERROR, v); }
        double GetBkgThreshold() const { return getDoubleParameterValue(BKG_THRES, 0.0); }
        void SetBkgThreshold(double v) { setDoubleParameterValue(BKG_THRES, v); }
        // By shared identity, all four members.
        bool IsEqual(const DotDeviationParameter& other) const;
        bool operator==(const DotDeviationParameter& other) const { return IsEqual(other); }
        bool operator!=(const DotDeviationParameter& other) const { return !IsEqual(other); }
    };

    class SaturationParameter : public ParameterCollection
    {
    public:
        enum : int
        {
            APPLY,
            PERCENTAGE,
            COUNT
        };
        SaturationParameter();
        SaturationParameter(const Parameter& other) : ParameterCollection(other) {}
        bool GetApply() const { return getBoolParameterValue(APPLY, false); }
        void SetApply(bool v) { setBoolParameterValue(APPLY, v); }
        double GetPercentage() const { return getDoubleParameterValue(PERCENTAGE, 0.0); }
        void SetPercentage(double v) { setDoubleParameterValue(PERCENTAGE, v); }
        // The rating rule: with apply, more saturated pixels than the
        // allowed fraction of the spot's area is bad.
        static bool IsBad(bool apply, double fraction, int32_t saturated, int32_t area)
        {
            return apply && double(saturated) > fraction * double(area);
        }
    };

    class ManualParameter : public ParameterCollection
    {
    public:
        enum : int
        {
            CHANNEL,
            COUNT
        };
        ManualParameter();
        ManualParameter(const Parameter& other) : ParameterCollection(other) {}
        short GetChannel() const { return getShortParameterValue(CHANNEL, 0); }
        void SetChannel(short v) { setShortParameterValue(CHANNEL, v); }
    };

    explicit QualityParameter(short id = -1);
    QualityParameter(const QualityParameter&) = default;
    QualityParameter(QualityParameter&&) noexcept = default;
    QualityParameter& operator=(const QualityParameter&) = default;
    QualityParameter& operator=(QualityParameter&&) noexcept = default;
    ~QualityParameter() override;

    RepetitionParameter GetRepetitionParameter() const;
    void SetRepetitionParameter(const RepetitionParameter& p);
    DotDeviationParameter GetDotDeviationParameter() const;
    void SetDotDeviationParameter(const DotDeviationParameter& p);
    SaturationParameter GetSaturationParameter() const;
    void SetSaturationParameter(const SaturationParameter& p);
    ManualParameter GetManualParameter() const;
    void SetManualParameter(const ManualParameter& p);

    // The repetition's "MeanMode" 0: called before reading, so that a file
    // without that item reads as mean mode 0, not as the default 1.
    void BeforeRegistrateRead();
};
