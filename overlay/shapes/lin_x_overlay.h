#pragma once
// LinXOverlayData: the base of overlays kept in local coordinates and placed
// on the image through an affine transform. Moving, scaling, rotating and
// transforming change only the transform; each derived class recomputes its
// image geometry from its local shape in recalcBounds.

#include "base/geometry/lin_x_form.h"
#include "overlay/core/overlay_data.h"

class RTransformation;

class LinXOverlayData : public XOverlayData
{
public:
    ~LinXOverlayData() override;

    // The base fields, then tag 2 (the six coefficients a, b, tx, c, d, ty)
    // and tag 8 (the transform as a nested object).
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    LinXOverlayData& operator=(const LinXOverlayData& other);
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void Transform(const LinXForm& xform) override;
    void SetupAfterLoad() override;
    void recalcBounds() override = 0;
    // The base keys, then key.2 with the transform's text.
    void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const override;
    // key.2 of the current group first (callers select it), then the base keys.
    void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key) override;
    virtual void Transform(const RTransformation& trafo);

    const LinXForm& GetTransformator() const { return m_xform; }
    const LinXForm& GetInverseTransformator() const { return m_inverse; }
    // Transform and inverse; the bounds are not recomputed.
    void SetTransformator(const LinXForm& xform);

protected:
    explicit LinXOverlayData(OvrType type);
    LinXOverlayData(const LinXOverlayData& other);
    // The base fields and the transform equal.
    bool HasSameLinXData(const LinXOverlayData& other) const;
    // The inverse after every change of the transform.
    void RefreshInverse();

    LinXForm m_xform;
    LinXForm m_inverse;
};
