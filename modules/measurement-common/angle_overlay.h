#pragma once
// AngleOverlay: an angle measurement over the image, two legs from a common
// vertex with an arc between them and the angle as text, in degrees or
// radians (type 1502). Its points are kept in local coordinates: 0 the
// vertex, 1 the end of the first leg, 2 the end of the second leg, which
// counts only once it is placed. The angle is the one turned on the screen
// counter-clockwise from the first leg to the second (image y pointing
// down), in [0, 360) degrees or [0, 2 pi).
//
// AngleOverlayEditor creates the angle in three points (vertex, first leg,
// second leg), edits its legs and keeps the angle edit panel in step,
// through which the user can type the angle.

#include "modules/measurement-common/measurement_variant.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/shapes/poly_base_overlay.h"

#include <cstdint>
#include <memory>

class AngleEditPanel;
class XLoader;

class AngleOverlay : public PolyBaseOverlay
{
public:
    // The angle of an angle whose second leg is missing or a leg without length.
    static constexpr double NOT_DEFINED = 1e100;

    AngleOverlay();
    // Label extents start at 0.
    AngleOverlay(const AngleOverlay& other);
    AngleOverlay& operator=(const AngleOverlay& other);
    ~AngleOverlay() override;

    // The transform's fields, then 101 to 103 (older integer points, read
    // only) and 104 the three points.
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    // The bounds inflated by the reach of arc and text found by the last drawing.
    SV::T_RECTANGLE<int32_t> GetExtension() const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // Edge 2 also places the second leg.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void Draw(XOutput& output) override;
    bool IsHit(const SV::T_POINT<int32_t>& point,
               const SV::T_SIZE<int32_t>& tolerance) const override;
    bool IsHit(const SV::T_RECTANGLE<int32_t>& rect) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    // A stored angle has both legs.
    void SetupAfterLoad() override;
    // The raw points (the second leg's end on the vertex until placed) and their bounds.
    void recalcBounds() override;

    using PolyBaseOverlay::Transform;

    // 8 degree or 9 radian; other codes are ignored.
    void SetUnit(short unit);
    short GetUnit() const { return m_unit; }
    double GetAngle() const;
    // Turns the second leg to the angle (in the overlay's unit) from the first.
    void SetAngle(double angle);
    bool IsSecondLegSet() const { return m_secondLeg; }
    const DPoint& GetPoint(int index) const { return m_point[index]; }
    // The label's text as drawn for an angle (in radians, in [0, 2 pi)).
    SV::String GetText(double radians) const;
    // The measurement module draws every label with a transparent background.
    void SetLabelAlwaysTransparent(bool on) { m_labelTransparent = on; }
    bool IsLabelAlwaysTransparent() const { return m_labelTransparent; }

    // Older files: one pair of 32-bit values as point index; 0 when unreadable.
    int LoadOldPoint(XLoader* loader, int index);

private:
    DPoint RawPoint(int index) const { return DPoint(m_points[size_t(index)]); }

    DPoint m_point[3];
    bool m_secondLeg = false;
    short m_unit = 8;
    int32_t m_extentX = 0;
    int32_t m_extentY = 0;
    bool m_labelTransparent = false;
    // The points as stored; taken over by SetupAfterLoad after a read.
    DPair m_stored[3];
    bool m_readPending = false;
};

class AngleOverlayEditor : public XEditorWithHandles
{
public:
    // Creating, after the first leg: the second leg follows the pointer.
    static constexpr OvrEditMode EDIT_NEXT_LEG = OvrEditMode(6);

    AngleOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    ~AngleOverlayEditor() override;

    uint16_t Id() const override { return MEAEDITOR_ANGLE; }
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Asks the control to attach its edit panels again, then the base.
    void StartDown(XMouse* mouse) override;
    void Show() override;
    // While creating, a drag places the first and then the second leg.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // Creating: a 30 degree second leg; edge and rotate modes: the legs
    // exchange. Then the edge mode.
    void NextEditMode() override;
    void LinkDragMouse(XMouse* mouse) override;
    SV::Link GetDragUpLink() override;

    void SetPanel(AngleEditPanel* panel);
    AngleEditPanel* GetEditPanel() const { return m_panel; }
    SV::Window* GetPanel() const override;
    // 8 or 9 for the angle, then the panel again.
    void SetUnit(short unit);
    double GetAngleValue() const;
    int32_t SetAngleValue(double value);

    // The release of a drag: while creating, the next leg follows the pointer.
    int32_t AngleDragMouseUp(XMouse* mouse);

private:
    AngleOverlay* Angle() const;
    void ShowAngle() const;

    AngleEditPanel* m_panel = nullptr;
};
