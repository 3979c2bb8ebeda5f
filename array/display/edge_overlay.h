#pragma once
// The base of the array overlays whose geometry is a four-corner outline
// (EdgeForm): moving, scaling and transforming change the outline's affine
// part, moving a corner deforms what the outline carries (the source corner
// stays). Subclasses draw, clone, edit and compute their bounds.

#include "array/display/edge_form.h"
#include "overlay/core/overlay_data.h"

#include <cstdint>

// The class kind of every outline overlay, which IsA accepts besides the
// overlay's own type.
constexpr OvrType OVRKIND_EDGE = 4;

class EdgeOverlayData : public XOverlayData
{
public:
    ~EdgeOverlayData() override;

    bool IsA(OvrType type) const override;
    // The base part; from another outline overlay its outline and inverse.
    XOverlayData& operator=(const XOverlayData& other) override;
    // MoveBy the difference to the top-left of the bounds.
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    // The affine part's translation grows by delta.
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    // The affine part followed by the transform.
    void Transform(const LinXForm& xform) override;
    // Target corner index becomes the point taken back through the inverse.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Target corner index after the affine part.
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    uint32_t GetEdgeCount() const override { return 4; }
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;

    // The outline normalised (EdgeForm::Normalize), the inverse anew.
    void Normalize();
    short GetRotOp() const { return m_form.GetRotOp(); }
    const EdgeForm& GetEdgeForm() const { return m_form; }
    const LinXForm& GetInverse() const { return m_inverse; }
    // The outline and its inverse; the bounds are not recomputed.
    void SetEdgeForm(const EdgeForm& form);

protected:
    // Overlay flags 0x1F.
    explicit EdgeOverlayData(OvrType type);
    EdgeOverlayData(const EdgeOverlayData& other);
    EdgeOverlayData& operator=(const EdgeOverlayData& other);
    void RefreshInverse();

    EdgeForm m_form;
    LinXForm m_inverse;
};
