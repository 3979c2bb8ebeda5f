#pragma once
// Ellipse given by its centre and two perpendicular half-axis vectors, with a
// cached affine map between the unit circle and the ellipse.

#include "base/geometry/d_line.h"
#include "base/geometry/d_rectangle.h"
#include "base/geometry/geometric_figure.h"
#include "base/geometry/lin_x_form.h"
#include "base/geometry/x_angle.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <vector>

class DEllipse : public DGeometricFigure
{
public:
    // The unit circle.
    DEllipse();
    // The half axes are vectors relative to the centre.
    DEllipse(const DPoint& centre, const DPoint& halfAxe1, const DPoint& halfAxe2);
    DEllipse(const DEllipse&) = default;
    DEllipse& operator=(const DEllipse&) = default;

    // Each of the six doubles within |a|·tol + tol.
    bool IsEqual(const DEllipse& e, double tol) const;
    bool operator==(const DEllipse& e) const { return IsEqual(e, 1e-13); }

    DPoint GetCenter() const override { return m_centre; }
    DPoint GetExtremal1() const { return m_centre + m_halfAxe1; }
    DPoint GetExtremal2() const { return m_centre + m_halfAxe2; }
    const DPoint& GetHalfAxe1() const { return m_halfAxe1; }
    const DPoint& GetHalfAxe2() const { return m_halfAxe2; }
    const LinXForm& GetLinXForm() const { return m_forward; }
    const LinXForm& GetInvLinXForm() const { return m_inverse; }

    // centre + h1·cos t + h2·sin t with t the angle's value in (-π, π].
    DPoint GetPoint(const XAngle& a) const;
    // Parameter angle of p, value in [0, 2π), bias 0.
    XAngle GetAngle(const DPoint& p) const;
    // |p| in the unit-circle frame (1 on the ellipse).
    double GetRelativeRadius(const DPoint& p) const;
    double GetCircumference() const;
    // Area swept from the first half axis to the parameter angle a.
    double GetArea(const XAngle& a) const;
    double GetArea(const XAngle& from, const XAngle& to) const;
    static SV::String ClassName() { return "DEllipse"; }
    SV::String Name() const { return ClassName(); }

    void SetCenter(const DPoint& p);
    void SetExtremal1(const DPoint& p);
    void SetExtremal2(const DPoint& p);
    void SetLengthOfHalfAxe1(double len);
    void SetLengthOfHalfAxe2(double len);
    void SetAngleOfHalfAxe1(const XAngle& w);
    // Uniform scaling about the centre so that the ellipse passes through p.
    void ScaleTo(const DPoint& p);

    void Transform(const RTransformation& t) override;
    bool IsInside(const DPoint& p) const override;
    // Distance along the centre line to the boundary.
    double Distance(const DPoint& p) const override;
    virtual double DistanceSquare(const DPoint& p) const;

    // Boundary point on the line through p and the centre, on p's side.
    DPoint IntersectCenterLine(const DPoint& p) const;
    // Appends the crossings with a line, segment or half-line; returns their number.
    int IntersectLine(const DLine& line, std::vector<DPoint>& out) const;

    bool IsValid() const;
    // Repairs degenerate or skew half axes.
    void MakeValid();

    SV::String GetParam() const;
    void SetParam(const SV::String& text);

protected:
    void RecalcTrafo();

private:
    void ComputeTransforms();

    DPoint m_centre;
    DPoint m_halfAxe1;
    DPoint m_halfAxe2;
    LinXForm m_forward;
    LinXForm m_inverse;
};

namespace DEllipseUtil {

// n points from the angle from in steps of (to - from) / (n + 1).
void GetOutline(SV::T_POINT<int32_t>* out, const DEllipse& e, const XAngle& from, const XAngle& to,
                int n);
void GetOutline(DPoint* out, const DEllipse& e, const XAngle& from, const XAngle& to, int n);
// Crossings with the four sides: top, right, bottom (right to left), left.
int Intersect(const DRectangle& r, const DEllipse& e, std::vector<DPoint>& out);
// Only those with parameter angles in [from, to] unless from equals to.
int Intersect(const DRectangle& r, const DEllipse& e, const XAngle& from, const XAngle& to,
              std::vector<DPoint>* out);
// A generous integer bounding rectangle for redrawing.
SV::T_RECTANGLE<int32_t> BoundRect(const DEllipse& e);

} // namespace DEllipseUtil
