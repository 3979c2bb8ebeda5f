#pragma once
// The registration frame: an overlay that outlines the underlying picture
// over the grey image and carries three fixed points of the picture. Its
// transform maps picture to image coordinates (the inverse of the
// document's picture transform); moving the image position of one fixed
// point re-registers the picture so that the other two stay where they are.
// The editor offers the scaling handles of the frame (edit mode 1) or the
// three fixed points (edit mode 3): in the grey image view a fixed point's
// handle moves its image position, in the picture view it moves the point
// over the picture, and in the overlaid display the inner circle moves the
// image position and the ring around it the point over the picture.

#include "base/geometry/d_point.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/shapes/lin_x_overlay.h"
#include "platform/sv/pointer.h"

#include <array>
#include <cstdint>

class DualImageViewInterface;
class DualViewParameter;

constexpr OvrType OVRTYPE_EDGE_FRAME = 5009;
// The editor's event after every change of the fixed points or the transform.
constexpr OverlayEventType OVREVT_FIXED_POINTS_CHANGED = OverlayEventType(44);

class EdgeFrameOverlay : public LinXOverlayData
{
public:
    // The frame around the picture rectangle placed by the parameter's
    // transform; the fixed points are the picture points under the
    // parameter's three image points.
    EdgeFrameOverlay(const SV::T_RECTANGLE<int32_t>& pictureRect, const DualViewParameter& p);
    EdgeFrameOverlay(const EdgeFrameOverlay& other);
    EdgeFrameOverlay& operator=(const EdgeFrameOverlay& other);
    ~EdgeFrameOverlay() override;

    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    uint32_t GetEdgeCount() const override { return 4; }
    // The frame corner i (left top, right top, right bottom, left bottom) on the image.
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Picture Transformation"); }
    uint16_t GetFamily() const override { return 100; }
    SV::String GetTypeString() const override { return SV::String("Picture Transformation"); }
    // "(a, b / d, e) + (c, f)" of the picture transform x' = a x + b y + c,
    // y' = d x + e y + f.
    SV::String GetDescription() const override;

    using LinXOverlayData::Transform;

    // The picture transform (image to picture coordinates).
    const LinXForm& GetPictureTransform() const { return m_inverse; }
    const SV::T_RECTANGLE<int32_t>& GetFrameRect() const { return m_frame; }
    const DPoint& GetFixedPoint(int index) const { return m_fixed.at(size_t(index)); }
    void SetFixedPoint(int index, const DPoint& point) { m_fixed.at(size_t(index)) = point; }
    // The image position of fixed point i.
    SV::T_POINT<int32_t> GetRawPosition(int index) const;
    // Re-registers the picture so that fixed point i lies under the image
    // point q and the others keep their image positions. Positions that
    // leave no triangle would make the transform singular: the transform is
    // then kept and false returned.
    bool SetRawPosition(int index, const SV::T_POINT<int32_t>& q);

    // True when the three points span no triangle (collinear or equal).
    static bool IsDegenerate(const DPoint& a, const DPoint& b, const DPoint& c);

private:
    SV::T_RECTANGLE<int32_t> m_frame;
    std::array<DPoint, 3> m_fixed;
};

class EdgeFrameOverlayEditor : public XScaleableEditor
{
public:
    EdgeFrameOverlayEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~EdgeFrameOverlayEditor() override;

    uint16_t Id() const override { return uint16_t(OVRTYPE_EDGE_FRAME); }
    void Draw(const SV::T_RECTANGLE<short>& rect) override;
    void InitBounds() override;
    void Show() override;
    void Hide() override;
    DragAction* GetDragAction(const SV::T_POINT<short>& device) override;
    void DrawOverlaysAndHandles() override;
    void SetPointer(XMouse* mouse) override;
    void LinkMouse() override;
    void DrawHandles() override;

    void SetOutputInterface(DualImageViewInterface* view) { m_view = view; }
    DualImageViewInterface* GetOutputInterface() const { return m_view; }
    const EdgeFrameOverlay* GetOriginal() const;
    const EdgeFrameOverlay* GetOverlay() const;
    const SV::Pointer& GetCrossCirclePointer() const { return m_crossCircle; }
    bool AreHandlesActive() const { return m_handlesActive; }

    // Fixed point i moves to the picture point under the image point q; the
    // transform stays.
    void SetFixedPoint(int index, const SV::T_POINT<int32_t>& q);
    // The image position of fixed point i becomes q (re-registration).
    void SetFixedRawPosition(int index, const SV::T_POINT<int32_t>& q);

    int32_t EdgeFrameOverlayMouseLeft(XMouse* mouse);

protected:
    // The frame is not an overlay of the image's list: saving hands the
    // working copy to the handler as a change that the evaluation's undo
    // history does not keep (the document keeps the registration itself).
    bool SaveData() override;

private:
    EdgeFrameOverlay* Frame() const;
    // Device distance (truncated) from the device point to fixed point i.
    int32_t Distance(const SV::T_POINT<short>& device, int index) const;

    DualImageViewInterface* m_view = nullptr;
    SV::Pointer m_crossCircle;
    bool m_handlesActive = true;
};

// Moves a fixed point over the picture: the transform stays.
class MoveFixedPointAction : public DragAction
{
public:
    MoveFixedPointAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start, int index,
                         const SV::T_POINT<int32_t>& offset)
        : DragAction(editor, start), m_index(index), m_offset(offset)
    {
    }
    uint16_t Id() const override { return 20; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    int m_index;
    SV::T_POINT<int32_t> m_offset;
};

// Moves the image position of a fixed point: the picture is re-registered.
class MoveFixedRawPositionAction : public DragAction
{
public:
    MoveFixedRawPositionAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start, int index)
        : DragAction(editor, start), m_index(index)
    {
    }
    uint16_t Id() const override { return 21; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    int m_index;
};
