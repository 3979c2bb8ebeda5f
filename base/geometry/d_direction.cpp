/*
 * Keeps a direction vector and its code in step. Assigning a vector, turning by a right angle and
 * transforming change the vector first, and AdjustCode then derives the code from it. Assigning a
 * code goes the other way and takes the vector from a table, where a code without an entry gives
 * the zero vector.
 */
#include "base/geometry/d_direction.h"
#include "base/geometry/rounding.h"

#include "base/geometry/transformation.h"

#include <cmath>

using GeometryRounding::RoundHalfAway;

DDirection& DDirection::operator=(const DPoint& v)
{
    m_vector = v;
    // Cleared first, because AdjustCode would read an old axis code as an order to remain an axis.
    m_code = 0;
    AdjustCode();
    return *this;
}

DDirection& DDirection::operator=(DIRECTION c)
{
    m_code = c;
    switch (c) {
    case DIR_NONE:
        m_vector = DPoint(0, 0);
        break;
    case DIR_LEFT:
        m_vector = DPoint(-1, 0);
        break;
    case DIR_RIGHT:
    case DIR_HORIZONTAL:
        m_vector = DPoint(1, 0);
        break;
    case DIR_DOWN:
        m_vector = DPoint(0, -1);
        break;
    case DIR_UP:
    case DIR_VERTICAL:
        m_vector = DPoint(0, 1);
        break;
    default:
        m_vector = DPoint(0, 0);
        break;
    }
    return *this;
}

void DDirection::AdjustCode()
{
    const DIRECTION d = Direction(m_vector, 1);
    // An axis follows the vector between the two axes, so a horizontal one turned by 90 degrees
    // becomes vertical; when the vector has none of the four directions, the axis code stays.
    if (m_code == DIR_HORIZONTAL || m_code == DIR_VERTICAL) {
        if (d == DIR_DOWN || d == DIR_UP)
            m_code = DIR_VERTICAL;
        else if (d == DIR_LEFT || d == DIR_RIGHT)
            m_code = DIR_HORIZONTAL;
    } else {
        m_code = d;
    }
}

DDirection& DDirection::Perpendiculate()
{
    m_vector.Perpendiculate();
    AdjustCode();
    return *this;
}

DDirection DDirection::operator-() const
{
    return DDirection(-m_vector);
}

void DDirection::Transform(const RTransformation& t)
{
    SV::T_POINT<int32_t> p(RoundHalfAway(m_vector.X()), RoundHalfAway(m_vector.Y()));
    t.Transform(p);
    m_vector = DPoint(p);
    AdjustCode();
}

void DDirection::TransformInvers(const RTransformation& t)
{
    SV::T_POINT<int32_t> p(RoundHalfAway(m_vector.X()), RoundHalfAway(m_vector.Y()));
    t.TransformInvers(p);
    m_vector = DPoint(p);
    AdjustCode();
}
