#pragma once
// The normalisation settings of an array ("NormalisationParameter", 7
// members):
//   0 "Method" (1) short 0: 0 none, 1 reference dots, 2 data range, 3
//     VIVA-Zed; any other value acts as 0
//   1 "Range" (2) short 0: 0 the entire array, 1 the array fields, 2 the
//     array blocks
//   2 "Value" (3) short 4: the signal, 0 "Integral", 1 "Mean", 2 "Median",
//     3 "Integral-Bkg", 4 "Mean-Bkg", 5 "Median-Bkg"
//   3 "Initialise" (4) bool false: recompute when the grid is initialised
//   4 reference dots, nested "ReferenceDots" (100): 0 "CalcMode" (1) short
//     0 (0 arithmetic mean, 1 geometric mean, 2 variance stabilisation), 1
//     "ExcludeBad" (2) bool true, 2 "MarkMode" (3) short 0, 3 "MarkColor"
//     (4) colour green (10)
//   5 data range, nested "DataRange" (101): 0 "CalcMode" (1) short 0 (0
//     arithmetic, other geometric mean), 1 "UpperLevel" (2) double 0, 2
//     "LowerLevel" (3) double 0, 3 "ExcludeGuide" (4) bool true, 4
//     "ExcludeEmpty" (5) bool true, 5 "ExcludeBad" (6) bool true, 6
//     "OldCompatible" (7) bool false
//   6 VIVA-Zed, nested "VivaZed" (102): 0 "MeanMode" (1) short 1, 1
//     "ExcludeBad" (2) bool false, 2 "MarkMode" (3) short 0, 3 "MarkColor"
//     (4) colour green, 4 "Factor1" (5) double 1, 5 "Factor2" (6) double 1
//
// The normalisation calculator (CreateCalculator) comes with the
// normalisation.

#include "base/param/parameter_collection.h"

class NormalisationParameter : public ParameterCollection
{
public:
    enum : int
    {
        METHOD,
        RANGE,
        VALUE,
        INITIALISE,
        REFERENCE_DOTS,
        DATA_RANGE,
        VIVA_ZED,
        COUNT
    };
    enum Method : short
    {
        METHOD_NONE = 0,
        METHOD_REFERENCE_DOTS = 1,
        METHOD_DATA_RANGE = 2,
        METHOD_VIVA_ZED = 3,
    };

    class ReferenceDotsParameter : public ParameterCollection
    {
    public:
        enum : int
        {
            CALC_MODE,
            EXCLUDE_BAD,
            MARK_MODE,
            MARK_COLOR,
            COUNT
        };
        ReferenceDotsParameter(const SV::String& name, short id);
        ReferenceDotsParameter(const Parameter& other) : ParameterCollection(other) {}
        short GetCalcMode() const { return getShortParameterValue(CALC_MODE, 0); }
        void SetCalcMode(short v) { setShortParameterValue(CALC_MODE, v); }
        bool GetExcludeBad() const { return getBoolParameterValue(EXCLUDE_BAD, false); }
        void SetExcludeBad(bool v) { setBoolParameterValue(EXCLUDE_BAD, v); }
        short GetMarkMode() const { return getShortParameterValue(MARK_MODE, 0); }
        void SetMarkMode(short v) { setShortParameterValue(MARK_MODE, v); }
        SV::Color GetMarkColor() const { return getColorParameterValue(MARK_COLOR, SV::Color()); }
        void SetMarkColor(const SV::Color& v) { setColorParameterValue(MARK_COLOR, v); }
        bool IsEqual(const ReferenceDotsParameter& other) const;
    };

    class DataRangeParameter : public ParameterCollection
    {
    public:
        enum : int
        {
            CALC_MODE,
            UPPER_LEVEL,
            LOWER_LEVEL,
            EXCLUDE_GUIDE,
            EXCLUDE_EMPTY,
            EXCLUDE_BAD,
            OLD_COMPATIBLE,
            COUNT
        };
        DataRangeParameter(const SV::String& name, short id);
        DataRangeParameter(const Parameter& other) : ParameterCollection(other) {}
        short GetCalcMode() const { return getShortParameterValue(CALC_MODE, 0); }
        void SetCalcMode(short v) { setShortParameterValue(CALC_MODE, v); }
        double GetUpperLevel() const { return getDoubleParameterValue(UPPER_LEVEL, 0.0); }
        void SetUpperLevel(double v) { setDoubleParameterValue(UPPER_LEVEL, v); }
        double GetLowerLevel() const { return getDoubleParameterValue(LOWER_LEVEL, 0.0); }
        void SetLowerLevel(double v) { setDoubleParameterValue(LOWER_LEVEL, v); }
        bool GetExcludeGuide() const { return getBoolParameterValue(EXCLUDE_GUIDE, false); }
        void SetExcludeGuide(bool v) { setBoolParameterValue(EXCLUDE_GUIDE, v); }
        bool GetExcludeEmpty() const { return getBoolParameterValue(EXCLUDE_EMPTY, false); }
        void SetExcludeEmpty(bool v) { setBoolParameterValue(EXCLUDE_EMPTY, v); }
        bool GetExcludeBad() const { return getBoolParameterValue(EXCLUDE_BAD, false); }
        void SetExcludeBad(bool v) { setBoolParameterValue(EXCLUDE_BAD, v); }
        bool GetOldCompatible() const { return getBoolParameterValue(OLD_COMPATIBLE, false); }
        void SetOldCompatible(bool v) { setBoolParameterValue(OLD_COMPATIBLE, v); }
        // All but "OldCompatible".
        bool IsEqual(const DataRangeParameter& other) const;
    };

    class VivaZedParameter : public ParameterCollection
    {
    public:
        enum : int
        {
            MEAN_MODE,
            EXCLUDE_BAD,
            MARK_MODE,
            MARK_COLOR,
            FACTOR1,
            FACTOR2,
            COUNT
        };
        VivaZedParameter(const SV::String& name, short id);
        VivaZedParameter(const Parameter& other) : ParameterCollection(other) {}
        short GetMeanMode() const { return getShortParameterValue(MEAN_MODE, 0); }
        void SetMeanMode(short v) { setShortParameterValue(MEAN_MODE, v); }
        bool GetExcludeBad() const { return getBoolParameterValue(EXCLUDE_BAD, false); }
        void SetExcludeBad(bool v) { setBoolParameterValue(EXCLUDE_BAD, v); }
        short GetMarkMode() const { return getShortParameterValue(MARK_MODE, 0); }
        void SetMarkMode(short v) { setShortParameterValue(MARK_MODE, v); }
        SV::Color GetMarkColor() const { return getColorParameterValue(MARK_COLOR, SV::Color()); }
        void SetMarkColor(const SV::Color& v) { setColorParameterValue(MARK_COLOR, v); }
        double GetFactor1() const { return getDoubleParameterValue(FACTOR1, 0.0); }
        void SetFactor1(double v) { setDoubleParameterValue(FACTOR1, v); }
        double GetFactor2() const { return getDoubleParameterValue(FACTOR2, 0.0); }
        void SetFactor2(double v) { setDoubleParameterValue(FACTOR2, v); }
        // "ExcludeBad", "MarkMode" and "MarkColor" only.
        bool IsEqual(const VivaZedParameter& other) const;
    };

    explicit NormalisationParameter(short id = -1);
    NormalisationParameter(const NormalisationParameter&) = default;
    NormalisationParameter(NormalisationParameter&&) noexcept = default;
    NormalisationParameter& operator=(const NormalisationParameter&) = default;
    NormalisationParameter& operator=(NormalisationParameter&&) noexcept = default;
    ~NormalisationParameter() override;

    short GetMethod() const { return getShortParameterValue(METHOD, 0); }
    void SetMethod(short v) { setShortParameterValue(METHOD, v); }
    short GetRange() const { return getShortParameterValue(RANGE, 0); }
    void SetRange(short v) { setShortParameterValue(RANGE, v); }
    // A position in the signal list, not a spot value kind.
    short GetElemental() const { return getShortParameterValue(VALUE, 0); }
    void SetElemental(short v) { setShortParameterValue(VALUE, v); }
    bool GetInitialise() const { return getBoolParameterValue(INITIALISE, false); }
    void SetInitialise(bool v) { setBoolParameterValue(INITIALISE, v); }

    ReferenceDotsParameter GetReferenceDotsParameter() const;
    void SetReferenceDotsParameter(const ReferenceDotsParameter& p);
    DataRangeParameter GetDataRangeParameter() const;
    void SetDataRangeParameter(const DataRangeParameter& p);
    VivaZedParameter GetVivaZedParameter() const;
    void SetVivaZedParameter(const VivaZedParameter& p);

    // "Value", "Method" and "Range" equal, then the family of the method by
    // value; "Initialise" is not compared.
    bool IsEqual(const NormalisationParameter& other) const;
};
