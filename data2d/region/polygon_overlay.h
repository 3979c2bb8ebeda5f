#pragma once
// Polygon and freehand regions: a region shape whose outline is a polygon
// of model points in the shape's own coordinates, placed on the image by
// the overlay's transform (moving or scaling changes the transform, not the
// points). PolyPoints holds and stores the model points.
//
// Stored payload of the points (tag 201): unsigned 16-bit count, then the
// long pairs. A polygon never holds more than 65,535 points: edits that
// would go beyond are refused, so the stored count cannot wrap.

#include "data2d/region/region_overlay.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class XLoader;

class PolyPoints : public SV::LinkHdl
{
public:
    static constexpr size_t MaxPoints = 65535;

    PolyPoints() = default;
    explicit PolyPoints(size_t count) : m_points(count, SV::T_POINT<int32_t>(0, 0)) {}

    // 1 or 0; a failed read leaves the list empty.
    int Read(XLoader* loader);
    // 0 (nothing written) above MaxPoints.
    int Write(XLoader* loader) const;

    size_t size() const { return m_points.size(); }
    std::vector<SV::T_POINT<int32_t>>& Points() { return m_points; }
    const std::vector<SV::T_POINT<int32_t>>& Points() const { return m_points; }

private:
    std::vector<SV::T_POINT<int32_t>> m_points;
};

class PolygonOverlay : public RegionOverlay
{
public:
    // Type 3003 with 2 edge and model points.
    PolygonOverlay();
    // n edge and model points.
    PolygonOverlay(OvrType type, uint32_t count);
    PolygonOverlay(const PolygonOverlay& other);
    ~PolygonOverlay() override;

    // The image point through the inverse transform replaces model point i
    // (i < count) or is appended (i = count); other indices change nothing.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Inserted before point i (i <= count).
    void InsertEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Only from a polygon of at least 4 points, i < count.
    void RemoveEdge(uint32_t index) override;
    // With at least 2 model points: the outline through the transform, rounded.
    void recalcBounds() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    SV::String GetTypeString() const override { return SV::String("Polygon"); }
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;

    PolyPoints& GetPolyPoints() { return m_polyPoints; }
    const PolyPoints& GetPolyPoints() const { return m_polyPoints; }
    // The model points set directly (at most MaxPoints), the outline anew.
    bool SetPoints(const std::vector<SV::T_POINT<int32_t>>& modelPoints);
    // Trailing points equal to the first, then consecutive equal points, removed.
    void RemoveDuplicates();

protected:
    PolyPoints m_polyPoints;
};

class FreeHandOverlay : public PolygonOverlay
{
public:
    // Type 3004 with 1 edge and model point.
    FreeHandOverlay();
    FreeHandOverlay(const FreeHandOverlay& other);
    ~FreeHandOverlay() override;

    bool IsA(OvrType type) const override;
    SV::String GetTypeString() const override { return SV::String("Freehand"); }
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
};
