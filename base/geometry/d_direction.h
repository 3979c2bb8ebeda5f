#pragma once
// A direction: a vector and its four-way direction code (y axis up).

#include "base/geometry/d_point.h"

class RTransformation;

class DDirection
{
public:
    DDirection() : DDirection(DIRECTION(0)) {}
    DDirection(DIRECTION c) { *this = c; }
    // The code is computed from the vector; never an axis code.
    DDirection(const DPoint& v) { *this = v; }

    DDirection& operator=(const DPoint& v);
    // Sets the code and the vector of its table entry.
    DDirection& operator=(DIRECTION c);

    operator DPoint() const { return m_vector; }
    operator DIRECTION() const { return m_code; }
    static COORDINATES Coordinates() { return 1; }

    // True when c and the code share a bit.
    bool Is(DIRECTION c) const { return (c & m_code) != 0; }
    DDirection& Perpendiculate();
    DDirection operator-() const;

    // The vector rounded to whole numbers, passed through the transformation's
    // operation for integer points, code adjusted.
    void Transform(const RTransformation& t);
    void TransformInvers(const RTransformation& t);

    friend double operator*(const DDirection& a, const DDirection& b)
    {
        return a.m_vector.X() * b.m_vector.X() + a.m_vector.Y() * b.m_vector.Y();
    }

private:
    // Recomputes the code after the vector changed; an axis stays an axis.
    void AdjustCode();

    DPoint m_vector;
    DIRECTION m_code = 0;
};
