#pragma once
// Curved lane regions: segments of a ring between two concentric ellipses.
// A radial lane reads its profile across the ring, from the inner ellipse to
// the outer one along the ring's first half axis; an angle lane reads it
// along the ring, from the start angle to the end angle on the middle
// ellipse.

#include "base/geometry/d_ring.h"
#include "overlay/lanes/lane_region.h"

class DLineSegment;
class XLoader;

class EllipseLaneRegion : public LaneRegion
{
public:
    class EllipseData : public LaneRegion::Data
    {
    public:
        EllipseData() = default;
        EllipseData(const EllipseData&) = default;
        EllipseData& operator=(const EllipseData&) = default;
        ~EllipseData() override;
        Data* clone() const override;
        // The ring (within its comparison tolerance) and every other field.
        bool Equals(const Data& other) const override;

        DRingSegment m_ring;
        int32_t m_direction = 1;
        double m_start = 0.0;
        double m_end = 0.0;
        int32_t m_length = -1;
    };

    ~EllipseLaneRegion() override;

    // (ring width - 1) / 2, the ring width being its thickness.
    double GetWidth() const override;
    void SetWidth(double width) override;
    void Reverse() override;
    bool IsNear(const SV::T_POINT<int32_t>& point,
                const SV::T_SIZE<int32_t>& tolerance) const override;
    bool IsInBetween(const SV::T_POINT<int32_t>& point, int32_t from, int32_t to) const override;
    bool IsCutting(const SV::T_RECTANGLE<int32_t>& rect) const override;
    bool IsOver(const LaneRegion&) const override { return false; }
    bool Is(short code) const override;
    bool IsVertical(bool) const override { return false; }
    bool IsHorizontal(bool) const override { return false; }
    double GetAbsStartPos() const override { return D()->m_start; }
    double GetAbsEndPos() const override { return D()->m_end; }
    bool PtToRel(const DPoint& point, double& rel) const override;
    // The kind's number of profile points rounded; -1 above 16000 or at 0.
    int32_t InitLength(ProfileCalculator* calculator) override;
    int32_t RelLength() const override { return D()->m_length; }
    void Translate(const LinXForm& xform) override;
    // The outline of the ring segment (arcs and radial end lines).
    void Draw(XOutput& output, const SV::Pen& pen, short flags) const override;
    // The bounding rectangle of the outer ellipse.
    SV::T_RECTANGLE<int32_t> UnionRect() const override;

    const DRingSegment& GetRing() const { return D()->m_ring; }
    DRingSegment& GetRing() { return UD()->m_ring; }
    int32_t GetDirection() const { return D()->m_direction; }
    // The outer factor is always 1, the inner one the ring's.
    void GetFEFI(double& outer, double& inner) const;

    // The record of one loader-link entry: 1 on success, 0 at the first failing item.
    int Read(XLoader* loader, void* user);
    int Write(XLoader* loader, void* user) const;

protected:
    EllipseLaneRegion();
    explicit EllipseLaneRegion(std::shared_ptr<EllipseData> data);
    EllipseLaneRegion(const EllipseLaneRegion& other) = default;
    EllipseLaneRegion& operator=(const EllipseLaneRegion& other) = default;
    // Shares the data of a curved lane region; any other gives a new ring.
    static std::shared_ptr<LaneRegion::Data> ShareEllipseData(const LaneRegion& other);

    virtual double CalcNumberOfPoints() const = 0;

    const EllipseData* D() const { return static_cast<const EllipseData*>(_data()); }
    EllipseData* UD() { return static_cast<EllipseData*>(_uniquedata()); }
    void SetStartEnd(double start, double end);
};

class RadialLaneRegion : public EllipseLaneRegion
{
public:
    RadialLaneRegion();
    explicit RadialLaneRegion(const DRingSegment& ring);
    RadialLaneRegion(const RadialLaneRegion& other) = default;
    explicit RadialLaneRegion(const LaneRegion& other);
    RadialLaneRegion& operator=(const RadialLaneRegion& other) = default;
    ~RadialLaneRegion() override;

    LaneRegion* Clone() const override { return new RadialLaneRegion(*this); }
    bool IsRelPosInsideRect(const SV::T_RECTANGLE<int32_t>& rect, double rel) const override;
    // 0 on the inner ellipse up to the length on the outer one.
    bool PtToRel(const DPoint& point, double& rel) const override;
    double GetMaxValue() const override { return GetMaxPixelValue(); }
    // InitLength; start at the ellipse centre's radial position, end at that
    // of the end of its first half axis.
    void SetExtent(const SV::T_RECTANGLE<int32_t>& image, const DEllipse* ellipse) override;

    // The point on the first half axis at a relative position; with a null
    // point only tests.
    bool RelToPtOnHalfAxe1(DPoint* point, double rel) const;
    // The outer ellipse scaled through that point.
    bool RelToEllipse(DEllipse* ellipse, double rel) const;
    // Radial position of any point (also outside the ring).
    bool RadialPosition(const DPoint& point, double& rel) const;

protected:
    // The ring's thickness.
    double CalcNumberOfPoints() const override;
};

class AngleLaneRegion : public EllipseLaneRegion
{
public:
    AngleLaneRegion();
    explicit AngleLaneRegion(const DRingSegment& ring);
    AngleLaneRegion(const AngleLaneRegion& other) = default;
    explicit AngleLaneRegion(const LaneRegion& other);
    AngleLaneRegion& operator=(const AngleLaneRegion& other) = default;
    ~AngleLaneRegion() override;

    LaneRegion* Clone() const override { return new AngleLaneRegion(*this); }
    bool IsRelPosInsideRect(const SV::T_RECTANGLE<int32_t>& rect, double rel) const override;
    // 0 at the start angle up to the length at the end angle.
    bool PtToRel(const DPoint& point, double& rel) const override;
    double GetMaxValue() const override { return GetMaxPixelValue(); }
    // InitLength; start 0, end the length.
    void SetExtent(const SV::T_RECTANGLE<int32_t>& image, const DEllipse* ellipse) override;

    // The point on the middle ellipse at a relative position; with a null
    // point only tests.
    bool RelToPtOnMiddleEllipse(DPoint* point, double rel) const;
    // The radial segment from the outer to the inner ellipse there.
    bool RelToLineSeg(DLineSegment* segment, double rel) const;

protected:
    // The middle ellipse's arc length between the angles, at least 0.5.
    double CalcNumberOfPoints() const override;

private:
    // End angle minus start angle within one turn (a whole turn for a ring).
    double AngleSpan() const;
};
