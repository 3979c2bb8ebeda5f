#pragma once
// AxesOverlay: a pair of coordinate axes over an image (type 1100, family
// 1000): two lines from a common corner, each ending in an arrow tip, with a
// text beyond each tip. Its geometry is a rectangle in data coordinates that
// the overlay's transform maps into the image, so the axes follow rotation,
// flipping and scaling. It has no interactive editor.

#include "base/geometry/d_rectangle.h"
#include "overlay/shapes/poly_base_overlay.h"

class AxesOverlay : public PolyBaseOverlay
{
public:
    // Points: 0 (right, top), the first axis' tip; 1 (left, top), the
    // origin; 2 (left, bottom), the second axis' tip. fixedRatio sets flag
    // 0x400; draw flag 0x4000 (open) is always set.
    AxesOverlay(const DRectangle& rect, const SV::String& firstText, const SV::String& secondText,
                bool fixedRatio);
    AxesOverlay(const AxesOverlay& other);
    AxesOverlay& operator=(const AxesOverlay& other);
    ~AxesOverlay() override;

    // The transform's fields, then 101 tip size, 102 and 103 the texts.
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void Transform(const LinXForm& xform) override;
    void Draw(XOutput& output) override;
    // None: axes are not edited interactively.
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Annotation"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_ANNOTATION); }
    SV::String GetTypeString() const override { return SV::String("Axes"); }
    SV::String GetDescription() const override { return SV::String(); }
    // The base keys and prefix.AXESOVRTAG_TIPSIZE, .AXESOVRTAG_TEXTX, .AXESOVRTAG_TEXTY.
    void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const override;
    void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key) override;
    void Transform(const RTransformation& trafo) override;
    // Called after every transformation; nothing here.
    virtual void Reshape() {}

    const DRectangle& GetAxesRect() const { return m_axes; }
    const SV::String& GetFirstText() const { return m_firstText; }
    const SV::String& GetSecondText() const { return m_secondText; }
    unsigned short GetTipSize() const { return m_tipSize; }
    void SetTipSize(unsigned short size) { m_tipSize = size; }

private:
    DRectangle m_axes;
    SV::String m_firstText;
    SV::String m_secondText;
    unsigned short m_tipSize = 10;
};
