#pragma once
// A circle of a given diameter around a centre, with its own editor; the
// array definition module derives its alignment overlays for the spot
// diameter and the mobility from it.

#include "overlay/editors/overlay_editor.h"
#include "overlay/shapes/lin_x_overlay.h"

#include <cstdint>
#include <memory>

class CircleOverlay : public LinXOverlayData
{
public:
    // Radius 1, centre (0, 0).
    explicit CircleOverlay(OvrType type);
    // Radius diameter / 2 around the centre; the bounds computed.
    CircleOverlay(OvrType type, double diameter, const SV::T_POINT<int32_t>& center);
    CircleOverlay(const CircleOverlay& other);
    CircleOverlay& operator=(const CircleOverlay& other)
    {
        operator=(static_cast<const XOverlayData&>(other));
        return *this;
    }
    ~CircleOverlay() override;

    // Only the transform part is assigned; radius and centre stay.
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // The centre moves; the bounds anew.
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    uint32_t GetEdgeCount() const override { return 0; }
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;
    uint32_t NextEdge(uint32_t index, const SV::T_POINT<int32_t>& direction) const override;
    // The ellipse inscribed in the bounds, unfilled, when they meet the
    // output's visible part.
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    // The box of the circle through the transform's linear part around the
    // centre (half extents r |(m0, m1)| and r |(m3, m4)|, also for a turned
    // or sheared transform); left and top rounded, width and height the
    // rounded extents. An empty extent collapses the bounds onto the centre.
    void recalcBounds() override;

    // (bounds width + bounds height) / 2 in whole pixels.
    double GetDiameter() const;
    // The radius diameter / 2 and a linear part without scale or turn (the
    // translation kept); the bounds are not recomputed.
    void SetDiameter(double diameter);
    // The centre of the bounds in whole pixels (their top-left when empty).
    SV::T_POINT<int32_t> GetCenter() const;
    double GetRadius() const { return m_radius; }
    const SV::T_POINT<int32_t>& GetCenterPoint() const { return m_center; }

    // The two of a bounds rectangle, for the editor's copy and original.
    static double DiameterOf(const SV::T_RECTANGLE<int32_t>& bounds);
    static SV::T_POINT<int32_t> CenterOf(const SV::T_RECTANGLE<int32_t>& bounds);

private:
    double m_radius = 1.0;
    SV::T_POINT<int32_t> m_center;
};

class CircleOverlayEditor : public XScaleableEditor
{
public:
    CircleOverlayEditor(uint16_t id, XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~CircleOverlayEditor() override;

    uint16_t Id() const override { return m_id; }
    // The edited copy gets the diameter around its centre.
    void SetDiameter(double diameter);
    // The diameter of the overlay the editor was started with.
    double GetOriginalDiameter() const;

private:
    uint16_t m_id;
};
