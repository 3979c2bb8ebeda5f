#pragma once
// Straight figures: the infinite line, the closed segment and the half-line
// from the first point through the second, with distances and intersections.

#include "base/geometry/d_point.h"
#include "platform/sv/geometry.h"

#include <vector>

class LinXForm;

class DLine
{
public:
    DLine() = default;
    // kind 1: through a and b; kind 2: through a with direction b; else all zero.
    DLine(const DPoint& a, const DPoint& b, unsigned int kind);
    DLine(const DLine&) = default;
    DLine& operator=(const DLine&) = default;
    virtual ~DLine() = default;

    virtual double Distance(const DPoint& x) const;
    // Removes the points that do not belong to the figure, keeping the order of
    // the rest; returns the number left.
    virtual int KillPointsNotBetweenSeg(std::vector<DPoint>& v) const;

    const DPoint& p() const { return m_p; }
    double px() const { return m_p.X(); }
    double py() const { return m_p.Y(); }
    const DPoint& q() const { return m_q; }
    const DPoint& r() const { return m_r; }
    double rx() const { return m_r.X(); }
    double ry() const { return m_r.Y(); }
    DPoint plambda(double lambda) const { return m_p + m_r * lambda; }

    void Transform(const LinXForm& m);
    // Crossing point of the two infinite lines; 0 (out unchanged) when parallel.
    int IntersectLine(const DLine& other, DPoint& out) const;
    // Circle about the origin with squared radius r2; smaller parameter first.
    int IntersectCircle(double r2, std::vector<DPoint>& out) const;
    int IntersectCircle(double r2, const DPoint& centre, std::vector<DPoint>& out) const;
    // Circle intersections kept only inside the bounding box of the arc from b to a.
    // Returns the count before that removal.
    int IntersectArc(const DPoint& a, const DPoint& b, const DPoint& centre, double radius,
                     std::vector<DPoint>& out) const;
    // The parabola y = c[0]·x² + c[1]·x + c[2].
    int IntersectParabel(const std::vector<double>& c, std::vector<DPoint>& out) const;

protected:
    DPoint m_p;
    DPoint m_q;
    DPoint m_r;
};

class DLineSegment : public DLine
{
public:
    DLineSegment() = default;
    DLineSegment(const DPoint& a, const DPoint& b) : DLine(a, b, 1) {}

    double Distance(const DPoint& x) const override;
    // Keeps the points P with (P - q)·(P - p) <= 0.
    int KillPointsNotBetweenSeg(std::vector<DPoint>& v) const override;

    int IntersectLine(const DLine& line, std::vector<DPoint>& out) const;
    int IntersectLineSegment(const DLineSegment& s, std::vector<DPoint>& out) const;
    int IntersectCircle(double r2, std::vector<DPoint>& out) const;
    int IntersectArc(const DPoint& a, const DPoint& b, const DPoint& centre, double radius,
                     std::vector<DPoint>& out) const;
    int IntersectParabel(const std::vector<double>& c, std::vector<DPoint>& out) const;
};

class DHalfLine : public DLineSegment
{
public:
    DHalfLine() = default;
    DHalfLine(const DPoint& a, const DPoint& b) : DLineSegment(a, b) {}

    // Keeps the points P with (q - p)·(P - p) >= 0.
    int KillPointsNotBetweenSeg(std::vector<DPoint>& v) const override;
};

// y at x of the circular arc about M through P (left), A and B (right), with
// straight continuations outside [P.x, B.x].
double CircleInterpolDouble(const DPoint& P, const SV::T_POINT<short>& A,
                            const SV::T_POINT<short>& B, const DPoint& M, double radius, double x);
