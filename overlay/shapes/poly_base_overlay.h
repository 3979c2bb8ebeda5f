#pragma once
// PolyBaseOverlay: the base of overlays drawn as a polygon or polyline of
// image points (distance overlays, axes, the region shapes of the 2D
// modules). The derived class computes the points and the rect from its
// local shape and transform in recalcBounds.

#include "overlay/shapes/lin_x_overlay.h"

#include <vector>

class PolyBaseOverlay : public LinXOverlayData
{
public:
    ~PolyBaseOverlay() override;

    bool IsA(OvrType type) const override;
    // The rect, one unit larger on every side when it is one unit high or wide.
    SV::T_RECTANGLE<int32_t> GetExtension() const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    uint32_t GetEdgeCount() const override { return uint32_t(m_points.size()); }
    // A polygon (draw flag 0x4000: a polyline; 0x10000: filled); a rect when
    // it is one device pixel thin; pieces of 4096 points for longer ones.
    void Draw(XOutput& output) override;

    using LinXOverlayData::Transform;

    const std::vector<SV::T_POINT<int32_t>>& Points() const { return m_points; }

protected:
    PolyBaseOverlay(OvrType type, uint32_t count);
    PolyBaseOverlay(const PolyBaseOverlay& other);
    PolyBaseOverlay& operator=(const PolyBaseOverlay& other);

    std::vector<SV::T_POINT<int32_t>> m_points;
};
