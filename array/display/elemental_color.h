#pragma once
// Colours of elemental values: a spot's value coloured by thresholds, by
// steps of the standard deviation about the mean, or on a continuous scale
// between minimum and maximum, in 3, 5 or 7 colours (indices of the SV
// named colours, lowest first); ratios on a decimal-logarithm scale. And
// the descriptions of such scales that legends, histograms and scales draw.
//
// Colour 0 marks a value that cannot be formed (-1e100 or less), colour 8 a
// display without statistics; a value of 1e100 or more takes the top
// colour.
//
// Decisions kept in this file: below the lowest threshold the threshold
// walk stops at the first colour of the table; a continuous scale whose
// maximum does not exceed its minimum by more than 1e-10 (all values equal)
// gives the middle colour.

#include "array/display/elemental_value.h"

#include <cstdint>
#include <memory>
#include <vector>

class ElementalRatioParameter;

// The colouring bases.
class ThresholdColor
{
public:
    ThresholdColor(const double* thresholds, const uint16_t* colors, short count);
    uint16_t Color(double x) const;

protected:
    std::vector<double> m_thresholds;
    std::vector<uint16_t> m_colors;
    short m_count;
};

class StatisticColor
{
public:
    StatisticColor(double mean, double step, const uint16_t* colors, short count);
    uint16_t Color(double x) const;

protected:
    double m_mean;
    double m_step;
    std::vector<uint16_t> m_colors;
    short m_count;
};

class ContinuousColor
{
public:
    ContinuousColor(double minimum, double maximum, const uint16_t* colors, short count);
    uint16_t Color(double x) const;

protected:
    double m_minimum;
    double m_maximum;
    std::vector<uint16_t> m_colors;
    short m_count;
};

class GetElementalColor
{
public:
    enum : uint16_t
    {
        NOT_FORMED_COLOR = 0,
        INVALID_COLOR = 8,
    };

    explicit GetElementalColor(std::shared_ptr<GetElementalValue> getter = nullptr)
        : m_getter(std::move(getter))
    {
    }
    virtual ~GetElementalColor();
    virtual uint16_t GetValueColor(double value) const = 0;
    // The held getter's value of the pair (its code unused) coloured.
    virtual uint16_t GetDotColor(const GridDot* dot, const GridDot* other) const;
    // Whether the colours name classes of values: false for a display
    // without statistics, whose colour 8 is no class rather than the
    // middle one.
    virtual bool ClassifiesSpots() const { return true; }

    // A 3-colour ratio colouring (10, 7, 12) at the settings' lower, upper
    // and maximum ratio.
    static std::shared_ptr<GetElementalColor>
    CreateGetRatioColor(short kind, const RatioCutOff& masterCutOff,
                        const RatioCutOff& clientCutOff, const ElementalRatioParameter& settings);

protected:
    std::shared_ptr<GetElementalValue> m_getter;
};

class InvalidElementalColor : public GetElementalColor
{
public:
    uint16_t GetValueColor(double) const override { return INVALID_COLOR; }
    uint16_t GetDotColor(const GridDot*, const GridDot*) const override { return INVALID_COLOR; }
    bool ClassifiesSpots() const override { return false; }
};

class ThresholdElementalColor : public GetElementalColor, protected ThresholdColor
{
public:
    ThresholdElementalColor(std::shared_ptr<GetElementalValue> getter, const double* thresholds,
                            const uint16_t* colors, short count)
        : GetElementalColor(std::move(getter)), ThresholdColor(thresholds, colors, count)
    {
    }
    uint16_t GetValueColor(double value) const override { return Color(value); }
};

// Values arrive as decimal logarithms of ratios.
class ThresholdLogRatioColor : public GetElementalColor, protected ThresholdColor
{
public:
    ThresholdLogRatioColor(std::shared_ptr<GetElementalValue> getter, const double* thresholds,
                           const uint16_t* colors, short count)
        : GetElementalColor(std::move(getter)), ThresholdColor(thresholds, colors, count)
    {
    }
    uint16_t GetValueColor(double value) const override;
};

class StatisticElementalColor : public GetElementalColor, protected StatisticColor
{
public:
    StatisticElementalColor(std::shared_ptr<GetElementalValue> getter, double mean, double step,
                            const uint16_t* colors, short count)
        : GetElementalColor(std::move(getter)), StatisticColor(mean, step, colors, count)
    {
    }
    uint16_t GetValueColor(double value) const override { return Color(value); }
};

class ContinuousElementalColor : public GetElementalColor, protected ContinuousColor
{
public:
    ContinuousElementalColor(std::shared_ptr<GetElementalValue> getter, double minimum,
                             double maximum, const uint16_t* colors, short count)
        : GetElementalColor(std::move(getter)), ContinuousColor(minimum, maximum, colors, count)
    {
    }
    uint16_t GetValueColor(double value) const override { return Color(value); }
};

class ContinuousLogRatioColor : public GetElementalColor, protected ContinuousColor
{
public:
    ContinuousLogRatioColor(std::shared_ptr<GetElementalValue> getter, double minimum,
                            double maximum, const uint16_t* colors, short count)
        : GetElementalColor(std::move(getter)), ContinuousColor(minimum, maximum, colors, count)
    {
    }
    uint16_t GetValueColor(double value) const override;
};

// A colour scale: its colours, count, minimum and maximum (data scale) and
// mean (statistic scale).
class ElementalColorInfo
{
public:
    ElementalColorInfo(const uint16_t* colors, int count, double minimum, double maximum,
                       double mean);
    virtual ~ElementalColorInfo();

    virtual bool IsValid() const { return m_count > 0 && m_maximum > m_minimum; }
    virtual bool HasDataThresholds() const = 0;
    virtual double DataToStatistic(double x) const { return x; }
    virtual double StatisticToData(double x) const { return x; }
    virtual double GetDataThreshold(int i) const = 0;
    virtual double GetStatisticThreshold(int i) const = 0;
    virtual double GetDataMin() const { return m_minimum; }
    virtual double GetDataMax() const { return m_maximum; }
    virtual double GetStatisticMin() const { return m_minimum; }
    virtual double GetStatisticMax() const { return m_maximum; }
    virtual double GetDataMean() const { return m_mean; }
    virtual double GetStatisticMean() const { return m_mean; }

    uint16_t GetColor(int i) const { return m_colors[size_t(i)]; }
    const std::vector<uint16_t>& GetColors() const { return m_colors; }
    int GetCount() const { return m_count; }

    // The 3-colour ratio scale (10, 7, 12) of the settings.
    static std::shared_ptr<ElementalColorInfo>
    CreateRatioColorInfo(const ElementalRatioParameter& settings);

    // The scale's logarithm: log10 x, -100 below 1e-10; and its inverse,
    // 1e10 above 300.
    static double Log(double x);
    static double Power(double x);

protected:
    std::vector<uint16_t> m_colors;
    int m_count;
    double m_minimum;
    double m_maximum;
    double m_mean;
};

class ElementalDataColorInfo : public ElementalColorInfo
{
public:
    ElementalDataColorInfo(const uint16_t* colors, int count, double minimum, double maximum,
                           double mean, const double* thresholds);
    bool HasDataThresholds() const override { return true; }
    // Threshold i when 2i + 1 <= n, else threshold i - 1.
    double GetDataThreshold(int i) const override;
    double GetStatisticThreshold(int i) const override { return GetDataThreshold(i); }

protected:
    std::vector<double> m_thresholds;
};

class ElementalRatioDataColorInfo : public ElementalDataColorInfo
{
public:
    using ElementalDataColorInfo::ElementalDataColorInfo;
    double DataToStatistic(double x) const override { return Log(x); }
    double StatisticToData(double x) const override { return Power(x); }
    double GetStatisticThreshold(int i) const override { return Log(GetDataThreshold(i)); }
    double GetStatisticMin() const override { return Log(m_minimum); }
    double GetStatisticMax() const override { return Log(m_maximum); }
    double GetDataMean() const override { return Power(m_mean); }
};

class ElementalSDColorInfo : public ElementalColorInfo
{
public:
    ElementalSDColorInfo(const uint16_t* colors, int count, double minimum, double maximum,
                         double mean, double step)
        : ElementalColorInfo(colors, count, minimum, maximum, mean), m_step(step)
    {
    }
    bool HasDataThresholds() const override { return false; }
    // (i - (n-1)/2) x step + mean.
    double GetDataThreshold(int i) const override { return GetStatisticThreshold(i); }
    double GetStatisticThreshold(int i) const override;

protected:
    double m_step;
};

class ElementalRatioSDColorInfo : public ElementalSDColorInfo
{
public:
    using ElementalSDColorInfo::ElementalSDColorInfo;
    double DataToStatistic(double x) const override { return Log(x); }
    double StatisticToData(double x) const override { return Power(x); }
    double GetDataThreshold(int i) const override { return Power(GetStatisticThreshold(i)); }
    double GetStatisticMin() const override { return Log(m_minimum); }
    double GetStatisticMax() const override { return Log(m_maximum); }
    double GetDataMean() const override { return Power(m_mean); }
};
