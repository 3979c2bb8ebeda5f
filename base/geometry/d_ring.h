#pragma once
// Rings between an outer ellipse and the same ellipse shrunk about its centre,
// and ring segments between two parameter angles of the outer ellipse.

#include "base/geometry/d_ellipse.h"
#include "base/geometry/d_line.h"
#include "base/geometry/geometric_figure.h"
#include "base/geometry/x_angle.h"
#include "platform/sv/sv_string.h"

#include <memory>
#include <vector>

class DRing : public DGeometricFigure
{
public:
    DRing();
    DRing(const DEllipse& e, double f);
    // factor = |innerPoint - centre| / |halfAxe1|.
    DRing(const DPoint& centre, const DPoint& halfAxe1, const DPoint& halfAxe2,
          const DPoint& innerPoint);
    DRing(const DRing&) = default;
    DRing& operator=(const DRing&) = default;

    const DEllipse& GetOuterEllipseConst() const { return m_outer; }
    double GetInnerFactor() const { return m_factor; }
    double GetOuterFactor() const { return 1.0; }
    DEllipse GetInnerEllipse() const;
    DEllipse GetMiddleEllipse() const;
    DPoint GetInnerExtremal1() const;
    DPoint GetInner(const DPoint& p) const;
    // The smaller of the two radial widths.
    double GetWidth() const;

    void SetCenter(const DPoint& p);
    void SetExtremal1(const DPoint& p);
    void SetExtremal2(const DPoint& p);
    void SetOuterEllipse(const DEllipse& e) { m_outer = e; }
    void SetInnerFactor(double f);
    void SetInnerExtremal1(const DPoint& p);
    void ScaleInnerTo(const DPoint& p);
    void ScaleOuterTo(const DPoint& p);
    // The smaller width becomes w; the middle point along the first half axis stays.
    void SetWidth(double w);
    // The inner ellipse becomes the outer one and the factor its inverse.
    void SwapOuterAndInner();

    void Transform(const RTransformation& t) override;
    // Both boundaries belong to the ring.
    bool IsInside(const DPoint& p) const override;
    double Distance(const DPoint& p) const override;
    DPoint GetCenter() const override { return m_outer.GetCenter(); }

    bool IsEqual(const DRing& r, double tol) const;
    bool operator==(const DRing& r) const { return IsEqual(r, 1e-13); }
    bool IsValid() const;
    void MakeValid();

    static SV::String ClassName() { return "DRing"; }
    SV::String Name() const { return ClassName(); }
    SV::String GetParam() const;
    void SetParam(const SV::String& text);

protected:
    DEllipse& GetOuterEllipse() { return m_outer; }

private:
    // Scales the ellipse about its centre by f.
    static void ScaleAboutCentre(DEllipse& e, double f);

    DEllipse m_outer;
    double m_factor = 0.0;
};

class DRingSegment : public DRing
{
public:
    DRingSegment();
    explicit DRingSegment(const DRing& r);
    DRingSegment(const DEllipse& e, double f);
    DRingSegment(const DPoint& centre, const DPoint& halfAxe1, const DPoint& halfAxe2,
                 const DPoint& innerPoint);
    DRingSegment(const DRingSegment& o);
    DRingSegment& operator=(const DRingSegment& o);

    // The stored angles for a segment; 0 and a full turn for a whole ring.
    XAngle GetStartAngle() const;
    XAngle GetEndAngle() const;
    bool IsSegment() const;

    void SetStartAngle(const XAngle& a);
    void SetEndAngle(const XAngle& a);
    void SetStartAngle(const DPoint& p);
    void SetEndAngle(const DPoint& p);
    void SetOuterSegStart(const DPoint& p);
    void SetOuterSegEnd(const DPoint& p);
    void SetInnerSegStart(const DPoint& p);
    void SetInnerSegEnd(const DPoint& p);
    // Takes e's shape and position, keeping the mean half-axis length.
    void SetBaseForm(const DEllipse& e);

    DPoint GetOuterSegStart() const;
    DPoint GetOuterSegEnd() const;
    DPoint GetInnerSegStart() const;
    DPoint GetInnerSegEnd() const;
    DLineSegment GetSegStart() const;
    DLineSegment GetSegEnd() const;
    // p's parameter angle, one turn up when that puts it inside the segment.
    XAngle GetAngle(const DPoint& p) const;

    bool IsInRing(const DPoint& p) const { return DRing::IsInside(p); }
    bool IsInSector(const DPoint& p) const;
    bool IsInside(const DPoint& p) const override;
    double Distance(const DPoint& p) const override;
    void Transform(const RTransformation& t) override;
    double GetArea() const;
    // Crossings of s with the outer, then the inner ellipse that lie in the sector.
    int IntersectLineSegment(const DLineSegment& s, std::vector<DPoint>* out) const;

    bool operator==(const DRingSegment& o) const;
    bool IsValid() const;
    void MakeValid();

    static SV::String ClassName() { return "DRingSegment"; }
    SV::String Name() const { return ClassName(); }
    SV::String GetParam() const;
    void SetParam(const SV::String& text);

private:
    XAngle ParameterAngle(const DPoint& p) const;

    std::unique_ptr<XAngle> m_start;
    std::unique_ptr<XAngle> m_end;
};
