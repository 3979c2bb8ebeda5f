#pragma once
// LineOverlayEditor: edits the points of a line overlay's lane with the
// lane's movement rules (straight horizontal lanes keep the y of their
// points, vertical ones their x, monotonic lanes the order of their points):
// dragging a point moves it within the image, a double click or Insert adds
// a point on a segment, Delete removes the point under the pointer, and a
// double click on a straight lane stretches it to the image's edges.

#include "overlay/editors/overlay_editor.h"

class LineLaneRegion;

class LineOverlayEditor : public XEditorWithHandles
{
public:
    static constexpr uint16_t EDITOR_ID = 2000;

    LineOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    ~LineOverlayEditor() override;

    uint16_t Id() const override { return EDITOR_ID; }
    // The base start, then edit mode 3 with one handle per lane point.
    bool Start(const EventLink& link, OvrEditMode mode) override;
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void LeftDown(XMouse* mouse) override;
    // A double click on a segment inserts a point there, not ending the
    // editing.
    bool EndsOnDoubleClick() const override { return false; }
    // How the editing ends, and what a double click does here instead.
    SV::String GetHint() const override;
    // Insert and Delete add and remove points in mode 3.
    bool KeyInput(const SV::KeyEvent& event) override;
    void NextEditMode() override { m_mode = OVREDIT_EDGES; }
    void SetPointer(XMouse* mouse) override;

    // The working copy's lane in image coordinates (an empty lane without one).
    virtual const LineLaneRegion& GetLineLaneRegion() const;
    virtual LineLaneRegion& GetLineLaneRegion();
    // The rectangle a drag of edge (-1: the whole lane) is confined to: a
    // straight lane's point moves along its axis only; a whole lane stays
    // inside clip. point becomes the edge's point for a valid edge.
    virtual void ClipRect(const LineLaneRegion* lane, unsigned int edge,
                          SV::T_POINT<int32_t>& point, SV::T_RECTANGLE<int32_t>& clip);

    void SetLineWidth(double width);
    // Removes points that repeat.
    void CleanupEdges();
    // A point on the segment that passes within 5 device pixels; false
    // when none does.
    bool InsertPointAt(const SV::T_POINT<short>& point);
    void RemovePointAt(const SV::T_POINT<short>& point);

protected:
    bool SaveData() override;
};
