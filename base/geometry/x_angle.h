#pragma once
// Angles with a count of whole turns, and polar points.

#include "platform/sv/sv_string.h"

class DPoint;

// An angle as a value in radians and a bias of whole turns: the full angle is
// value + 2π·bias. Normalised, the value lies in [0, 2π) for a non-negative
// full angle and in (0, 2π] for a negative one.
class XAngle
{
public:
    static constexpr double PI = 3.141592653589793;
    static constexpr double TWO_PI = 6.283185307179586;

    XAngle() = default;
    XAngle(double a);
    // atan2 of the vector reduced into [0, 2π), bias 0; 0 for a vector shorter
    // than 1e-10 in both coordinates.
    explicit XAngle(const DPoint& v);
    // The signed angle from a to b reduced into [0, 2π), bias 0.
    XAngle(const DPoint& a, const DPoint& b);

    operator double() const { return m_value + TWO_PI * m_bias; }
    // The value reduced to (-π, π].
    double Phase1() const { return m_value > PI ? m_value - TWO_PI : m_value; }
    double Phase2() const { return m_value; }
    double Bias() const { return m_bias; }
    void SetBias(int n) { m_bias = n; }

    XAngle& operator+=(const XAngle& a);
    XAngle& operator-=(const XAngle& a);
    XAngle& operator+=(double d);
    XAngle& operator-=(double d);
    XAngle& operator*=(double f);
    XAngle& operator/=(double f);

    // Round the full angle down / up to the grid offset + k·step.
    XAngle& RoundDown(double step, double offset);
    XAngle& RoundUp(double step, double offset);

    // "%.14f %.14f" of value and bias.
    SV::String GetParam() const;
    // Value and bias from tokens 0 and 1 (doubled blanks collapsed); no normalisation.
    void SetParam(const SV::String& text);

protected:
    void Normalize();

private:
    // Splits the full angle into value and bias by the normalisation rule.
    void SetFull(double full);
    // Reduces a raw angle into [0, 2π) with bias 0.
    void SetReduced(double raw);

    double m_value = 0.0;
    double m_bias = 0.0;
};

class DPolarPoint
{
public:
    DPolarPoint() = default;
    DPolarPoint(double r, XAngle a) : m_radius(r), m_angle(a) {}
    // Radius and full angle atan2(y, x) in (-π, π], split by the normalisation
    // rule; 0 and 0 for a vector shorter than 1e-10 in both coordinates.
    explicit DPolarPoint(const DPoint& p);

    double Radius() const { return m_radius; }
    const XAngle& Angle() const { return m_angle; }

private:
    double m_radius = 0.0;
    XAngle m_angle;
};
