#pragma once
// Regions of interest. DRectangleOverlay is a rectangle region that also
// keeps its four corners T(0,0), T(0,1), T(1,1), T(1,0) in double
// precision, with look-ups of a corner near a point or along a line.
// RoiOverlay carries child overlays that follow every move, scale and
// transformation of the rectangle, and refuses transformations that would
// make it degenerate or too small (5 pixels or less along a unit side). The
// TLC plates derive from it (their origin and front lines are its
// children) and give it its type text and cloning.
//
// Stored as a local background shape; the children are not stored with the
// ROI: their owner stores them.

#include "data2d/region/local_bkg_region.h"
#include "overlay/core/img_overlay_list.h"

#include <vector>

class DLine;

class DRectangleOverlay : public RectangleOverlay
{
public:
    explicit DRectangleOverlay(OvrType type);
    DRectangleOverlay(const DRectangleOverlay& other);
    ~DRectangleOverlay() override;

    // The rectangle's outline and bounds, then the corners in double
    // precision through the transform.
    void recalcBounds() override;
    XOverlayData& operator=(const XOverlayData& other) override;

    const std::vector<DPoint>& DPoints() const { return m_corners; }
    const DPoint& GetDEdge(size_t i) const { return m_corners[i]; }
    // The corner nearest to p (the first of equally near ones); result
    // unchanged without corners.
    void NearestCorner(DPoint& result, const DPoint& p) const;
    // Among the corners farther than 1e-10 from p, the one whose direction
    // from p is most nearly parallel to the line (largest |r . (c - p)|,
    // c - p made a unit vector when longer than 1e-9); result unchanged
    // when none qualifies.
    void PointOnSideButNotEqualToP(DPoint& result, const DLine& line, const DPoint& p) const;

protected:
    std::vector<DPoint> m_corners;
};

class RoiOverlay : public DRectangleOverlay
{
public:
    ~RoiOverlay() override;

    // True with checking off; else false for a coefficient of 1e30 or more
    // in magnitude, a non-zero one below 1e-30, or a zero column of the
    // linear part, and false when the composed transform maps a unit side
    // onto 5 pixels or less.
    virtual bool CanBeTransformed(const LinXForm& form) const;

    // Only a form that CanBeTransformed allows: the rectangle, then every
    // child, then the bounds.
    void Transform(const LinXForm& form) override;
    // The linear overlay's own transformation alone.
    void Transform(const RTransformation& trafo) override;
    // The rectangle, then every child with the same arguments, then the
    // bounds; never checked.
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void StateSet(uint32_t bits, bool on) override;
    void SetLabelFont(const SV::Font& font) override;
    void SetupAfterLoad() override;
    // The ROI keeps its four corners.
    void RemoveEdge(uint32_t) override {}
    void InsertEdge(uint32_t, const SV::T_POINT<int32_t>&) override {}
    // Bounds of the rectangle and every child, grown by 10 pixels.
    SV::T_RECTANGLE<int32_t> GetExtension() const override { return m_extension; }
    // The double rectangle's; then every child's, the ROI's bounds grown to
    // contain each, and the extension anew.
    void recalcBounds() override;
    // Outline and frame, then the children in the ROI's active state, then
    // the label.
    void Draw(XOutput& output) override;
    XOverlayData& operator=(const XOverlayData& other) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    bool IsA(OvrType type) const override { return DRectangleOverlay::IsA(type); }

    ImgOverlayList& GetImgOvrlist() { return m_children; }
    const ImgOverlayList& GetImgOvrlist() const { return m_children; }
    bool GetCheckIfCanBeTransformed() const { return m_checkTransforms; }
    void SetCheckIfCanBeTransformed(bool on) { m_checkTransforms = on; }

    // Cloning and the type text belong to the plates.
    std::shared_ptr<XOverlayData> clone(bool keep) const override = 0;
    SV::String GetTypeString() const override = 0;

    using DRectangleOverlay::Transform;

protected:
    // Transform checking on, overlay flag 0x100 cleared and 0x8 set.
    explicit RoiOverlay(OvrType type);
    // Extension and checking copied; the children copied with their data
    // into a list of the copy's own.
    RoiOverlay(const RoiOverlay& other);

private:
    SV::T_RECTANGLE<int32_t> m_extension{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                         SV::T_RECTANGLE<int32_t>::EMPTY};
    ImgOverlayList m_children;
    bool m_checkTransforms = true;
};
