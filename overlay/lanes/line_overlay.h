#pragma once
// LineOverlayData: one line lane (a straight lane region) shown as an
// overlay of type 2001. The lane is kept in local coordinates and placed by
// the overlay's transform; its points are the overlay's edges and follow the
// lane's movement rules (a straight horizontal lane keeps the y of its
// points, a straight vertical one their x; monotonic lanes keep the order of
// their points along their axis). The 1D data library derives the overlay
// of its lanes from it.

#include "overlay/lanes/line_lane_region.h"
#include "overlay/shapes/lin_x_overlay.h"

#include <vector>

class LineOverlayData : public LinXOverlayData
{
public:
    LineOverlayData(OvrType type, const LineLaneRegion& lane, const char* name);
    // Both lanes share their data with the source's.
    LineOverlayData(const LineOverlayData& other);
    LineOverlayData& operator=(const LineOverlayData& other);
    ~LineOverlayData() override;

    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    // Both exactly of this class, with the same line data (a derived class
    // answers for its own fields).
    bool HasSameData(const XOverlayData& other) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Lane points, in image coordinates; (0, 0) out of range.
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    uint32_t GetEdgeCount() const override;
    void RemoveEdge(uint32_t index) override;
    void InsertEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void ExpandToEdge(const SV::T_RECTANGLE<int32_t>& rect) override;
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;
    uint32_t NextEdge(uint32_t index, const SV::T_POINT<int32_t>& direction) const override;
    void ClipMove(uint32_t index, SV::T_POINT<int32_t>& delta,
                  const SV::T_RECTANGLE<int32_t>& bounds) const override;
    // The image lane in drawing mode 4, then the corner labels with draw flag 0x2000.
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    // The image lane becomes the local lane translated by the transform.
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("1D Calibration"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_LINE); }
    SV::String GetDescription() const override { return SV::String("1D LineOverlayData"); }
    virtual void ExpandToEdge(const std::vector<SV::T_POINT<int32_t>>& outline);

    using LinXOverlayData::Transform;

    const LineLaneRegion& GetLineLaneRegion() const { return m_lane; }
    LineLaneRegion& GetLineLaneRegion() { return m_lane; }
    const LineLaneRegion& GetLocalLineLaneRegion() const { return m_localLane; }
    const SV::String& GetName() const { return m_name; }
    bool IsNameSet() const { return m_nameSet; }
    void SetId(int32_t id);
    void SetWidth(double width);

protected:
    // The base fields, the transform, both lanes' data and the name equal.
    bool HasSameLineData(const LineOverlayData& other) const;
    // The point in local coordinates.
    SV::T_POINT<int32_t> ToLocal(const SV::T_POINT<int32_t>& point) const;

    LineLaneRegion m_localLane;
    LineLaneRegion m_lane;
    SV::String m_name;
    bool m_nameSet = false;
};
