#pragma once
// Editors of polygon and freehand regions. PolygonEditor edits the vertices
// (dragged at their handles; Insert adds a vertex on the side under the
// pointer, Delete removes the vertex there, never below a triangle) and
// scales the polygon. FreeHandAction turns a mouse track into vertices:
// straight runs give one side, a vertex is added where the track bends or
// turns back.
//
// Creating a polygon (mode 2): the first press puts the shape at the
// pressed point, which is point 0; from then on the next point follows the
// mouse (a MoveEdgeAction numbered by the count of points placed, the
// pointer stays bound between the clicks). Every press fixes it and starts
// the next one; a release after dragging does the same, so a drag draws a
// side. A double click with at least 2 points placed, or a cancelled drag
// with more than 2, ends the creation in point editing (mode 3).
//
// Creating a freehand region (mode 2): press, drag along the outline,
// release; a track of more than one point can be scaled at once (mode 4),
// a click alone creates nothing.

#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"

#include <cstdint>

class PolygonOverlay;
class XMouse;

class PolygonEditor : public XScaleableEditor
{
public:
    PolygonEditor(XOutput& output, const OverlayPtr& overlay);
    ~PolygonEditor() override;

    // Insert (1285) and Delete (1286) at the pointer in point editing.
    bool KeyInput(const SV::KeyEvent& event) override;
    // Creation keeps its mode.
    void NextEditMode() override;
    // Point editing: a press within 5 device pixels of a vertex drags it;
    // creation has its own actions.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // Creation presses; a double click in point editing inserts a vertex.
    void LeftDown(XMouse* mouse) override;
    // A double click ends the creation or inserts a vertex, not the editing.
    bool EndsOnDoubleClick() const override { return false; }
    void StartDown(XMouse* mouse) override;
    void LinkMouse() override;
    void LinkDragMouse(XMouse* mouse) override;

    // A vertex on the first side (vertex i to i + 1, the last side closing
    // to vertex 0) that meets the rectangle of +-5 device pixels around the
    // device point; false when none does.
    bool InsertAt(const SV::T_POINT<short>& device);
    // Removes the vertex whose handle lies within 5 device pixels, searched
    // from the last; false when none does or the polygon is a triangle.
    bool RemoveAt(const SV::T_POINT<short>& device);
    // The working copy's vertex near the device point (|dx| <= 5, |dy| < 6),
    // searched from the last; -1 for none.
    int32_t VertexAt(const SV::T_POINT<short>& device) const;
    // Ends a creation: duplicate points removed, point editing (mode 3).
    void EndCreation();

    int32_t GetPlacedCount() const { return m_placed; }

    int32_t PolygonMouseLeft(XMouse* mouse);
    int32_t PolygonDragMouseUp(XMouse* mouse);
    int32_t PolygonDragMouseCancel(XMouse* mouse);

protected:
    PolygonOverlay* Work() const;
    // Fixes the point under way and starts the next at the raw point.
    void PlaceNext(const SV::T_POINT<int32_t>& raw);
    // Drops the pointer binding of a creation.
    void UnlinkCreation();
    // The release of the button during a creation; false when the editor has ended.
    virtual bool CreationRelease(XMouse* mouse);
    // The pressed raw point, snapped when the editor snaps.
    SV::T_POINT<int32_t> PressedPoint(XMouse* mouse) const;

    int32_t m_placed = 0;
};

class FreeHandEditor : public PolygonEditor
{
public:
    FreeHandEditor(XOutput& output, const OverlayPtr& overlay);
    ~FreeHandEditor() override;

    // Duplicates removed; true (scaling, mode 4) when more than one point remains.
    bool EndTrack();

    void LeftDown(XMouse* mouse) override;

protected:
    bool CreationRelease(XMouse* mouse) override;
};

class FreeHandAction : public DragAction
{
public:
    // Vertex 1 is set to the pressed point.
    FreeHandAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start);
    ~FreeHandAction() override;

    uint16_t Id() const override { return 20; }
    void drag(const SV::T_POINT<int32_t>& point) override;
    uint32_t GetVertexIndex() const { return m_index; }

private:
    SV::T_POINT<int32_t> m_current;
    SV::T_POINT<int32_t> m_anchor;
    uint32_t m_index = 1;
};
