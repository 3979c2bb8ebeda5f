#pragma once
// Running statistics of one or two series: extremes, mean, deviation,
// correlation and regression lines, fed value by value.

#include "platform/sv/sv_string.h"

#include <cstdint>

class StatisticInfo
{
public:
    // Running sums of one variable; the count is kept by the owner.
    struct Data
    {
        double maximum = 0.0;
        double minimum = 0.0;
        double minAbove = 0.0; // smallest value > 0; 1e100 while there is none
        double sum = 0.0;
        double sumSquares = 0.0;

        void AddValue(double x, bool first);
        double Mean(int32_t n) const;
        // Sum of squared deviations; 0 when not positive.
        double SqrSig(int32_t n) const;
        double StdDev(int32_t n) const;
        // Divides by f (and f² for the squares); only for f > 1e-10.
        void Normalize(double f);
        void Init() { *this = Data(); }
    };

    StatisticInfo() = default;
    StatisticInfo(const StatisticInfo&) = default;
    StatisticInfo& operator=(const StatisticInfo&) = default;
    virtual ~StatisticInfo() = default;

    int32_t Count() const { return m_count; }

protected:
    int32_t m_count = 0;
};

class SimpleStatisticInfo : public StatisticInfo
{
public:
    void AddDataValue(double x);
    void Reset();

    double GetMax() const { return m_data.maximum; }
    double GetMin() const { return m_data.minimum; }
    double GetMinAboveNull() const { return m_data.minAbove; }
    double GetMean() const { return m_data.Mean(m_count); }
    double GetStdDev() const { return m_data.StdDev(m_count); }
    const Data& GetData() const { return m_data; }

private:
    Data m_data;
};

class CorrelationStatisticInfo : public StatisticInfo
{
public:
    // Pairs with a value at or beyond ±1e100 (the missing value) are skipped.
    void AddDataValue(double x, double y);
    void Reset();

    double GetXMax() const { return m_x.maximum; }
    double GetXMin() const { return m_x.minimum; }
    double GetXMinAbove() const { return m_x.minAbove; }
    double GetYMax() const { return m_y.maximum; }
    double GetYMin() const { return m_y.minimum; }
    double GetYMinAbove() const { return m_y.minAbove; }
    double GetXMean() const { return _ex(); }
    double GetYMean() const { return _ey(); }
    double GetXStdDev() const { return _sx(); }
    double GetYStdDev() const { return _sy(); }

    // Sxy / sqrt(Sxx·Syy); the undefined value 1e100 for degenerate data
    // (fewer than two points, all x or all y equal).
    double GetCorrelationCoefficient() const;
    // Slope of the orthogonal regression line; 0 when |2·Sxy| <= 1e-10.
    double GetRegressionXY() const;
    // y of the orthogonal line at x; x itself when Sxy is 0.
    double GetLinearXY(double x) const;
    // Least-squares lines of y on x and of x on y; 0 when undefined.
    double GetLinearY(double x) const;
    double GetLinearX(double y) const;
    // ys of the orthogonal line moved by d perpendicular to it; 0 (nothing
    // written) for a slope below 1e-10.
    int CalcLinearXY(double d, const double* xs, double* ys, int count) const;
    // ys of the line through the means with the slope changed by dk.
    int CalcLinearXY_2(double dk, const double* xs, double* ys, int count) const;
    // Scatter about the orthogonal line.
    double GetDeviationXY() const;

    SV::String GetLinearXYText() const;
    SV::String GetLinearXYText2() const;
    SV::String GetCorrelationCoefficientText() const;
    SV::String GetDeviationXYText() const;

private:
    double _ex() const { return m_x.Mean(m_count); }
    double _ey() const { return m_y.Mean(m_count); }
    double _sx() const { return m_x.StdDev(m_count); }
    double _sy() const { return m_y.StdDev(m_count); }
    double _sxx() const;
    double _syy() const;
    double _mxy() const;
    // D = Syy - Sxx and R = sqrt(D² + 4·Sxy²).
    void DR(double& d, double& r) const;

    Data m_x;
    Data m_y;
    double m_sumProducts = 0.0;
};
