/*
 * Keeps an angle as a value within one turn plus a count of whole turns, and does its arithmetic
 * on that pair. Changes go through SetFull, which splits a full angle anew, so the pair is
 * normalised after each operator; SetParam is the exception and stores what it reads. Construction
 * from vectors drops the turn count, while DPolarPoint keeps the sign of its angle through the
 * bias.
 */
#include "base/geometry/x_angle.h"

#include "base/geometry/d_point.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

void XAngle::SetFull(double full)
{
    // Negative angles take one turn more than truncation gives, which makes the value positive:
    // -π/2 yields bias -1 and value 3π/2, and exactly -2π yields bias -2 and value 2π.
    if (full >= 0)
        m_bias = std::trunc(full / TWO_PI);
    else
        m_bias = -(1.0 + std::trunc(-full / TWO_PI));
    m_value = full - TWO_PI * m_bias;
}

void XAngle::SetReduced(double raw)
{
    SetFull(raw);
    m_bias = 0.0;
}

void XAngle::Normalize()
{
    SetFull(m_value + TWO_PI * m_bias);
}

XAngle::XAngle(double a) : m_value(a)
{
    Normalize();
}

XAngle::XAngle(const DPoint& v)
{
    double a = 0.0;
    // Near the origin the direction is only noise, so the angle stays 0.
    if (!(std::fabs(v.X()) < 1e-10 && std::fabs(v.Y()) < 1e-10)) a = std::atan2(v.Y(), v.X());
    SetReduced(a);
}

XAngle::XAngle(const DPoint& a, const DPoint& b)
{
    SetReduced(::Angle(a, b));
}

XAngle& XAngle::operator+=(const XAngle& a)
{
    // Values and turns add separately and are then split again: 3π/2 plus 3π/2 gives 3π, stored as
    // value π and bias 1.
    m_value += a.m_value;
    m_bias += a.m_bias;
    Normalize();
    return *this;
}

XAngle& XAngle::operator-=(const XAngle& a)
{
    m_value -= a.m_value;
    m_bias -= a.m_bias;
    Normalize();
    return *this;
}

XAngle& XAngle::operator+=(double d)
{
    m_value += d;
    Normalize();
    return *this;
}

XAngle& XAngle::operator-=(double d)
{
    m_value -= d;
    Normalize();
    return *this;
}

XAngle& XAngle::operator*=(double f)
{
    // Scales the full angle, turns included, not just the value within one turn.
    SetFull(double(*this) * f);
    return *this;
}

XAngle& XAngle::operator/=(double f)
{
    SetFull(double(*this) / f);
    return *this;
}

namespace {

double GridStep(double c, double step)
{
    // Truncation alone would move negative numbers towards zero, so they go one step further: with
    // step 1, 2.5 gives 2 and -2.5 gives -3.
    return c >= 0 ? std::trunc(c / step) : -(std::trunc(-c / step) + 1.0);
}

} // namespace

XAngle& XAngle::RoundDown(double step, double offset)
{
    const double k = GridStep(double(*this) - offset, step);
    SetFull(k * step + offset);
    return *this;
}

XAngle& XAngle::RoundUp(double step, double offset)
{
    // Adding one step before rounding down gives the upper grid line: 2.5 with step 1 and offset 0
    // becomes 3.5, then 3.
    const double k = GridStep(double(*this) + step - offset, step);
    SetFull(k * step + offset);
    return *this;
}

SV::String XAngle::GetParam() const
{
    char buffer[700]; // "%.14f" of any double fits
    std::snprintf(buffer, sizeof buffer, "%.14f %.14f", m_value, m_bias);
    return SV::String(buffer);
}

void XAngle::SetParam(const SV::String& text)
{
    // Doubled blanks do not count: the first two non-empty tokens.
    double v[2] = {0.0, 0.0};
    // Missing tokens leave 0, and atof also turns text that is not a number into 0.
    int found = 0;
    const uint16_t n = text.GetTokenCount(' ');
    for (uint16_t i = 0; i < n && found < 2; ++i) {
        const SV::String t = text.GetToken(i, ' ');
        if (!t.IsEmpty()) v[found++] = std::atof(t.GetStr());
    }
    m_value = v[0];
    m_bias = v[1];
}

DPolarPoint::DPolarPoint(const DPoint& p)
{
    if (std::fabs(p.X()) < 1e-10 && std::fabs(p.Y()) < 1e-10) return;
    m_radius = std::sqrt(p.X() * p.X() + p.Y() * p.Y());
    // Goes through the double constructor, so (0, -1) keeps the full angle -π/2 as value 3π/2 and
    // bias -1, where XAngle(p) would have bias 0.
    m_angle = XAngle(std::atan2(p.Y(), p.X()));
}
