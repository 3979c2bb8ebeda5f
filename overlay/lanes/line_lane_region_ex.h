#pragma once
// LineLaneRegionEx: a straight lane region whose centre line can also be a
// circular arc or a parabola through its three nodes (the start and front
// lines of a thin-layer chromatography plate, which may bend). The line type
// lives in bits 0x1C0 of the shared flag word and is stored with the
// region's extension block (version 799); the transformator that defines the
// parabola's local frame and the extension of the curve as last drawn are
// not stored. With another node count than three every operation falls back
// to the polyline.

#include "base/geometry/lin_x_form.h"
#include "overlay/lanes/line_lane_region.h"

#include <vector>

// Line types (bits of the flag word).
enum : unsigned short
{
    LANE_LINETYPE_MASK = 0x1C0,
    LANE_LINETYPE_POLYLINE = 0x100,
    LANE_LINETYPE_ARC = 0x80,
    LANE_LINETYPE_PARABEL = 0x40,
};

class LineLaneRegionEx : public LineLaneRegion
{
public:
    LineLaneRegionEx();
    // Keeps the source's line type; the extension starts empty.
    LineLaneRegionEx(const LineLaneRegionEx& other);
    LineLaneRegionEx(const SV::T_POINT<int32_t>& start, const SV::T_POINT<int32_t>& end,
                     double width, double maxPixelValue, short type);
    // Each coordinate rounded half away from zero first.
    LineLaneRegionEx(const DPoint& start, const DPoint& end, double width, double maxPixelValue,
                     short type);
    // Shares the data; copies transformator and extension.
    LineLaneRegionEx& operator=(const LineLaneRegionEx& other);
    ~LineLaneRegionEx() override;

    LaneRegion* Clone() const override;
    // The nodes as a straight lane, and the transformator composed with it.
    void Translate(const LinXForm& xform) override;
    void Draw(XOutput& output, const SV::Pen& pen, short flags) const override;
    // False for an arc or parabola that already has three nodes.
    bool CanAddPoint(int index, int32_t position) const override;
    double Distance(const SV::T_POINT<int32_t>& point) const override;
    int32_t Check(const SV::T_POINT<int32_t>& point, int32_t from, int32_t to) const override;
    int32_t Check(const SV::T_POINT<int32_t>& point,
                  const SV::T_SIZE<int32_t>& tolerance) const override;
    // The crossing by line type; rel is the crossing's PtToRel on this lane.
    bool Intersect(const LineLaneRegion& other, DPoint& point, double& rel) const override;
    virtual double Distance(const DPoint& point) const;

    void SetLineType(unsigned short type);
    unsigned short GetLineType() const;
    void SetTransformator(const LinXForm& xform) { m_transformator = xform; }
    const LinXForm& GetTransformator() const { return m_transformator; }
    // The bounding rectangle of the curve as last drawn.
    const SV::T_RECTANGLE<int32_t>& GetExtension() const { return m_extension; }

    // The circle through the three nodes (result -1 when there is none) and
    // the turn of the nodes (1, 0 or -1).
    void Arc(DPoint& centre, double& radius, int& turn, int& result) const;
    int32_t ArcCheck(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size) const;
    int32_t ParabelCheck(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size) const;
    double ArcDistance(const DPoint& point) const;
    double ParabelDistance(const DPoint& point) const;
    void ArcDraw(XOutput& output, const SV::Pen& pen, short flags) const;
    void ParabelDraw(XOutput& output, const SV::Pen& pen, short flags) const;
    bool ArcIntersect(const LineLaneRegion& other, DPoint& point) const;
    bool ParabelIntersect(const LineLaneRegion& other, DPoint& point) const;
    bool PolygonIntersect(const LineLaneRegion& other, DPoint& point) const;
    // y = a·x² + b·x + c0 in the transformator's local frame: 3 on success.
    int ParabelParameters(std::vector<double>& coefficients) const;
    // count samples over the local abscissae 0 to 1 (either vector may be
    // null); sets the extension; 3 on success.
    int Parabel(std::vector<DPoint>* points, std::vector<SV::T_POINT<int32_t>>* intPoints,
                int count) const;

    using LineLaneRegion::Distance;

private:
    bool HasCurveNodes() const { return size() == 3; }
    // Start and end of the arc as drawn.
    void ArcEnds(int turn, DPoint& start, DPoint& end) const;
    void DrawPolyline(XOutput& output, const std::vector<DPoint>& points) const;
    // The arc as a polyline through the visible part of the device.
    void DrawClippedArc(XOutput& output, const DPoint& centre, const DPoint& start,
                        const DPoint& end) const;

    LinXForm m_transformator;
    mutable SV::T_RECTANGLE<int32_t> m_extension{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                                 SV::T_RECTANGLE<int32_t>::EMPTY};
};
