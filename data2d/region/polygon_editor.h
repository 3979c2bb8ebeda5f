#pragma once
// Editors of polygon and freehand regions. PolygonEditor edits the vertices
// (dragged at their handles; Insert adds a vertex on the side under the
// pointer, Delete removes the vertex there, never below a triangle) and
// scales the polygon. FreeHandAction turns a mouse track into vertices:
// straight runs give one side, a vertex is added where the track bends or
// turns back.

#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"

#include <cstdint>

class PolygonOverlay;

class PolygonEditor : public XScaleableEditor
{
public:
    PolygonEditor(XOutput& output, const OverlayPtr& overlay);
    ~PolygonEditor() override;

    // Insert (1285) and Delete (1286) at the pointer in point editing.
    bool KeyInput(const SV::KeyEvent& event) override;
    // Creation keeps its mode.
    void NextEditMode() override;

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

protected:
    PolygonOverlay* Work() const;

    int32_t m_placed = 0;
};

class FreeHandEditor : public PolygonEditor
{
public:
    FreeHandEditor(XOutput& output, const OverlayPtr& overlay);
    ~FreeHandEditor() override;

    // Duplicates removed; true (scaling, mode 4) when more than one point remains.
    bool EndTrack();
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
