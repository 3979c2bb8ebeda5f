#pragma once
// EllipseOverlayEditor2: the editor of an origin ellipse. It creates the
// overlay with the mouse (the first press places point 0), adds points by
// click (off the handles, or a double click anywhere) or with the Insert
// key at the pointer, lets the user drag the points' handles, draws its own
// 13 x 13 handle pictures while editing points and refits the ellipse when
// the edit is saved.
//
// Decided once:
// - End refits (500 starts of 800 rounds) only when the edit is saved and
//   the points changed since the editor started: an ellipse that was not
//   touched keeps its place (a refit costs seconds and, from random starts,
//   could move the origin), and a cancelled edit is thrown away unfitted.
// - In mode 2030 the release after the first drag goes on with the drag of
//   point 2 without another click; the next release ends it, and the editor
//   edits points from then on.
// - A point the overlay refuses (it holds 255) beeps.

#include "modules/measurement-common/measurement_variant.h"
#include "overlay/editors/overlay_editor.h"

#include <cstdint>
#include <vector>

class EllipseOverlayData;

class EllipseOverlayEditor2 : public XScaleableEditor
{
public:
    // Edit mode 6: creating while dragging (the next point of a creation).
    static constexpr OvrEditMode EDIT_CREATE_NEXT = OvrEditMode(6);

    EllipseOverlayEditor2(XOutput& output, const OverlayPtr& overlay);
    ~EllipseOverlayEditor2() override;

    uint16_t Id() const override { return uint16_t(MEATYPE_ORIGIN_ELLIPSE); }
    // A double click adds a point rather than ending the edit.
    bool EndsOnDoubleClick() const override { return false; }
    bool End(bool save) override;
    bool Start(const EventLink& link, OvrEditMode mode) override;
    void Show() override;
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void LeftDown(XMouse* mouse) override;
    bool KeyInput(const SV::KeyEvent& event) override;
    void NextEditMode() override;
    void SetPointer(XMouse* mouse) override;
    void LinkDragMouse(XMouse* mouse) override;
    SV::Link GetDragUpLink() override;
    const SV::Bitmap* GetHandleBitmap() const override;
    const SV::Bitmap* GetHandleBitmapMask() const override;

    // The release of a drag: creation goes on with the next point.
    int32_t DragMouseUp(XMouse* mouse);
    // The fit's callback: 0 hides the editor, 1 shows it again.
    int32_t FitStep(void* step);

    // The working copy as an ellipse overlay, or null.
    EllipseOverlayData* GetEllipseOverlay() const;
    bool IsFirstPointPlaced() const { return m_firstPointPlaced; }

private:
    // Whether a click (or, without a mouse, the pointer) adds a point.
    bool AddsPoints(const XMouse* mouse) const;
    // Appends p to the points between hiding and showing; beeps when the
    // overlay takes no more.
    void AppendPoint(const SV::T_POINT<int32_t>& p);
    bool PointsChanged() const;

    bool m_firstPointPlaced = false;
    std::vector<DPoint> m_startPoints;
    uint16_t m_startFlags = 0;
};
