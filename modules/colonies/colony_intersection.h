#pragma once
// The line drawn across a colony to disjoin it (type 4514): a transient
// polyline in image pixels with the gap width the disjoin leaves. While it
// is edited it shows the gap: a line of width 0 as the polyline itself, a
// wider one as the two borders of the band of that width around it (each
// offset by (width + 1) / 2 along the segment normals, mitred at the
// corners). It is never stored.
//
// The editor drags out a free-hand line from the button-down point (every
// distinct pointer position becomes a vertex, one step late), then edits
// the vertices: a double click or Insert adds one on the segment within 5
// device pixels of the pointer, Delete removes the one under it. Accepting
// hands the line to the client of the editing (event 20), whose answer
// (whether it split a colony) is the answer of the save.

#include "base/geometry/d_point.h"
#include "overlay/core/overlay_data.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

enum : OvrType
{
    OVRTYPE_COLONY_INTERSECTION = 4514,
};

class ColonyIntersectionOverlay : public XOverlayData
{
public:
    ColonyIntersectionOverlay(const SV::T_RECTANGLE<int32_t>& limit, int32_t width);
    ColonyIntersectionOverlay(const ColonyIntersectionOverlay& other);
    ~ColonyIntersectionOverlay() override;

    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void MoveTo(const SV::T_POINT<int32_t>&) override {}
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double, double, bool, bool) override {}
    void Transform(const LinXForm&) override {}
    // Vertex i, or appended for i equal to the count; larger i change nothing.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    uint32_t GetEdgeCount() const override { return uint32_t(m_vertices.size()); }
    // Erases the vertex, then cleans the line.
    void RemoveEdge(uint32_t index) override;
    // Before vertex i (i up to the count).
    void InsertEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void ExpandToEdge(const SV::T_RECTANGLE<int32_t>&) override {}
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    // The bounds of the vertices, and the borders anew.
    void recalcBounds() override;
    // The bounds with the borders, which the drawing covers.
    SV::T_RECTANGLE<int32_t> GetExtension() const override;

    // Runs of equal vertices to one, then the middle of every three that
    // lie on one line or share their x or their y step dropped; the bounds
    // anew.
    void CleanLine();

    const SV::T_RECTANGLE<int32_t>& GetLimit() const { return m_limit; }
    int32_t GetWidth() const { return m_width; }
    const std::vector<SV::T_POINT<int32_t>>& GetVertices() const { return m_vertices; }
    const std::vector<DPoint>& GetFirstBorder() const { return m_border1; }
    const std::vector<DPoint>& GetSecondBorder() const { return m_border2; }

private:
    SV::T_RECTANGLE<int32_t> m_limit;
    std::vector<SV::T_POINT<int32_t>> m_vertices;
    std::vector<DPoint> m_border1;
    std::vector<DPoint> m_border2;
    int32_t m_width;
};

class ColonyIntersectionEditor : public XEditorWithHandles
{
public:
    ColonyIntersectionEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~ColonyIntersectionEditor() override;

    // Mode 2: the press appends the next vertex and drags out the line;
    // otherwise the handle editor's action.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // A double click in mode 3 inserts a vertex.
    void LeftDown(XMouse* mouse) override;
    // The double click is the editor's own: it does not end the editing.
    bool EndsOnDoubleClick() const override { return false; }
    // Insert and Delete in mode 3 without a drag; used either way.
    bool KeyInput(const SV::KeyEvent& event) override;
    // Always edge editing: the line is neither scaled nor rotated.
    void NextEditMode() override { m_mode = OVREDIT_EDGES; }
    void StartDown(XMouse* mouse) override;
    void LinkMouse() override;
    // The end of the first drag goes to IntersectionDragMouseUp.
    void LinkDragMouse(XMouse* mouse) override;

    // A vertex on the first segment that passes through the 11 x 11 device
    // square around the point; false when none does.
    bool InsertVertexAt(const SV::T_POINT<short>& point);
    // The vertex under the point removed; false without one.
    bool RemoveVertexAt(const SV::T_POINT<short>& point);

    int32_t IntersectionMouseLeft(XMouse* mouse);
    // After the first drag: the line cleaned, then edge editing when it has
    // two vertices or more, else the editing ends without saving.
    int32_t IntersectionDragMouseUp(XMouse* mouse);

protected:
    // Event 20 with the line to the client; its answer.
    bool SaveData() override;

private:
    ColonyIntersectionOverlay* Line() const;
};

// Drags out the line: each distinct pointer position becomes a vertex.
class InsertEdgeAction : public DragAction
{
public:
    // The start point becomes vertex lastIndex + 1 (appended when that is
    // the vertex count).
    InsertEdgeAction(ColonyIntersectionEditor& editor, const SV::T_POINT<int32_t>& start,
                     int32_t lastIndex);
    uint16_t Id() const override { return 0; }
    void drag(const SV::T_POINT<int32_t>& point) override;

    int32_t GetLastIndex() const { return m_index; }

private:
    SV::T_POINT<int32_t> m_appended;
    int32_t m_index;
};
