#pragma once
// Rectangle areas placed by a transform that maps the unit square (0, 0) to
// (1, 1) onto the rectangle: SelectArea, the rubber band with which the user
// selects overlays (handed with the modifier keys to the overlay lists as a
// select event), and RectangleArea, a plain rectangle drawn with the mouse
// (the image modules' crop tool, type 4001).

#include "base/geometry/lin_x_form.h"
#include "overlay/core/overlay_data.h"

// Modifier keys of a selection.
enum : uint16_t
{
    OVRSELECT_SHIFT = 0x1000, // add
    OVRSELECT_CTRL = 0x2000,  // toggle
    OVRSELECT_ALT = 0x4000,
    OVRSELECT_ALONE = 0x3000, // the overlay alone unless it is selected already
};

// The rectangle of an area between the images of (0, 0) and (1, 1).
class UnitSquareArea : public XOverlayData
{
public:
    ~UnitSquareArea() override;

    bool IsA(OvrType type) const override;
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void Transform(const LinXForm& xform) override;
    // The rectangle drawn hollow with the output's pen.
    void Draw(XOutput& output) override;
    // The normalised rectangle spanned by the images of (0, 0) and (1, 1).
    void recalcBounds() override;
    // The transform is not stored: a loaded area is placed onto its rect.
    void SetupAfterLoad() override;

    // The images of (0, 0) and (1, 1), normalised when asked.
    SV::T_RECTANGLE<int32_t> GetSelRect(bool justify) const;
    const LinXForm& GetTransformator() const { return m_xform; }
    void SetRectangle(const SV::T_RECTANGLE<int32_t>& rect) { m_rect = rect; }

protected:
    explicit UnitSquareArea(OvrType type);
    // The base fields; transform identity, rect (0, 0, 0, 0).
    UnitSquareArea(const UnitSquareArea& other);

    LinXForm m_xform;
};

class SelectArea : public UnitSquareArea
{
public:
    // Identity transform, modifier 0, flags 0x20, rect (0, 0, 0, 0).
    SelectArea(OvrType type, intptr_t parameter);
    // Type 4003 at a point: rect (point, point), flags 0.
    SelectArea(const SV::T_POINT<int32_t>& point, unsigned short modifier);
    // The base fields and the parameter; the rest reset as by the first constructor.
    SelectArea(const SelectArea& other);
    SelectArea& operator=(const SelectArea& other);
    ~SelectArea() override;

    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;

    // The rect's top-left corner and its size as the window library counts it.
    SV::T_POINT<int32_t> GetSelPoint() const { return m_rect.TopLeft(); }
    SV::T_SIZE<int32_t> GetSelSize() const { return m_rect.GetSize(); }
    unsigned short GetModifier() const { return m_modifier; }
    void SetModifier(unsigned short modifier) { m_modifier = modifier; }
    intptr_t GetLParam() const { return m_parameter; }

private:
    unsigned short m_modifier = 0;
    intptr_t m_parameter = 0;
};

class RectangleArea : public UnitSquareArea
{
public:
    // Identity transform, flags 0x27, rect (0, 0, 0, 0).
    explicit RectangleArea(OvrType type = OVRTYPE_RECTANGLE_AREA);
    RectangleArea(const RectangleArea& other);
    RectangleArea& operator=(const RectangleArea& other);
    ~RectangleArea() override;

    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
};
