#pragma once
// Region shapes with a local background frame: the background per pixel is
// measured in a frame of a given width around the outline and taken as the
// region's own background (flag 0x20). LocalBkgRegion adds the frame to the
// region shape; the rectangle, the point region and the ellipse derive from
// it with their own outline and frame polygon. Every shape here is a linear
// overlay: T(u, v), the transform's image of a unit-square point rounded to
// whole pixels, gives its outline.
//
// Stored after the region shape's entries: tag 123 frame shape, tag 124
// frame width, tag 125 the record's own background. The frame polygon is
// not stored; recalcBounds rebuilds it after loading.

#include "data2d/region/region_overlay.h"

#include <cstdint>
#include <vector>

// Shape of a local background frame.
enum BkgShape : int16_t
{
    BKGSHAPE_NONE = 0,
    BKGSHAPE_RECTANGLE = 1,
    BKGSHAPE_ELLIPSE = 2,
};

class LocalBkgRegion : public RegionOverlay
{
public:
    ~LocalBkgRegion() override;

    // Rebuilds the frame polygon from the outline, width and shape.
    virtual void CalcBkgPoints() = 0;

    // Stores width and shape and rebuilds the frame polygon.
    void SetBkgFrame(int32_t width, BkgShape shape);
    int32_t GetBkgFrameWidth() const { return m_frameWidth; }
    BkgShape GetBkgFrameShape() const { return BkgShape(m_frameShape); }
    const std::vector<SV::T_POINT<int32_t>>& GetBkgPoints() const { return m_framePoints; }

    // Region integration; with flag 0x20 the own background is the mean of
    // the frame's pixels outside the region: (Sf - integral) / (Nf - area),
    // 0 when the frame adds no pixel.
    bool Integrate(const GrayScaleImageRawData& raw) override;
    void Draw(XOutput& output) override;
    SV::T_RECTANGLE<int32_t> GetExtension() const override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    void Registrate(XLoadList* list, short mode, void* user) override;

protected:
    LocalBkgRegion(OvrType type, uint32_t edgeCount);
    LocalBkgRegion(const LocalBkgRegion& other);

    // The frame outline only (null brush), with flag 0x20 and a frame.
    void DrawBkgFrame(XOutput& output);
    // T(u, v) of the transform.
    SV::T_POINT<int32_t> T(double u, double v) const;
    // The four corners T(-dx, -dy), T(-dx, 1 + dy), T(1 + dx, 1 + dy), T(1 + dx, -dy).
    void SetFrameRectangle(double dx, double dy);
    // Bounds from the outline; the frame anew with flag 0x20.
    void BoundsFromPoints();

    std::vector<SV::T_POINT<int32_t>> m_framePoints;
    int32_t m_frameWidth = 0;
    int16_t m_frameShape = BKGSHAPE_NONE;
};

class RectangleOverlay : public LocalBkgRegion
{
public:
    // Type 3001; fixedRatio sets overlay flag 0x400 (the square).
    explicit RectangleOverlay(bool fixedRatio = false);
    RectangleOverlay(OvrType type, bool fixedRatio);
    RectangleOverlay(const RectangleOverlay& other);
    ~RectangleOverlay() override;

    // Outline T(0,0), T(0,1), T(1,1), T(1,0).
    void recalcBounds() override;
    // Width pixels on every side: dx = width / Lx, dy = width / Ly with the
    // side lengths Lx, Ly of the outline; no frame when a side is below 1.
    void CalcBkgPoints() override;
    bool IsA(OvrType type) const override;
    SV::String GetTypeString() const override { return SV::String("Rectangle"); }
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
};

// A small fixed rectangle marked by a marker; moved, never resized.
//
// Its frame uses dx = width / sqrt(2) and dy = width / sqrt(22), the rule of
// the stored evaluations (sqrt(2) was probably meant for dy too): kept so
// that stored point regions integrate again to the values they hold.
class PointRegionOverlay : public RectangleOverlay
{
public:
    PointRegionOverlay();
    PointRegionOverlay(const PointRegionOverlay& other);
    ~PointRegionOverlay() override;

    void CalcBkgPoints() override;
    // Outline, frame, then a cross marker at the first outline point.
    void Draw(XOutput& output) override;
    // Always 4; nothing is stored.
    double CalcPerimeter() override { return 4; }
    bool IsA(OvrType type) const override;
    SV::String GetTypeString() const override { return SV::String("PointRegionOverlay"); }
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;

    // The marker's size in device pixels.
    static constexpr short MarkerSize = 7;
};

class EllipseOverlay : public LocalBkgRegion
{
public:
    // Type 3002 with 72 edge points; fixedRatio sets overlay flag 0x400 (the circle).
    explicit EllipseOverlay(bool fixedRatio = false);
    EllipseOverlay(const EllipseOverlay& other);
    ~EllipseOverlay() override;

    // n outline points by the extent a = |dx| + |dy| of T(1,1) - T(0,0):
    // a made even, n = 2a, less 4 for multiples of 12 above 12, within 8 .. 72.
    void recalcBounds() override;
    // Shape 1: a rectangle; shape 2: an ellipse; otherwise no frame.
    void CalcBkgPoints() override;
    bool IsA(OvrType type) const override;
    SV::String GetTypeString() const override { return SV::String("Ellipse"); }
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;

    // The number of outline points for the two unit-square corners.
    static int32_t OutlineCount(const SV::T_POINT<int32_t>& a, const SV::T_POINT<int32_t>& b);
};
