#pragma once
// The child windows that show a graph. GraphDrawWindow paints a GraphData
// and registers itself as the graph's window; GraphMouseWindow adds the
// mouse: the graph's own handling (axis and rectangle zoom, 3D point,
// unzoom, read-out) first, then the module's mouse; keys go to the parent.

#include "graphtable/documents/graph_data.h"
#include "gui/x_mouse.h"
#include "platform/sv/window.h"

namespace SV {
class Font;
}

class GraphDrawWindow : public SV::Window
{
public:
    GraphDrawWindow(SV::Window* parent, GraphData* graph);
    ~GraphDrawWindow() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    // Registers with another graph (null: none).
    virtual void SetGraphData(GraphData* graph);

    // The font at height size, Windows-1252, selected into the window.
    void SetFont(const SV::Font& font, short size);
    GraphData* GetGraphData() const { return m_graph; }

private:
    GraphData* m_graph = nullptr;
};

class GraphMouseWindow : public GraphDrawWindow, public SV::LinkHdl
{
public:
    // moduleMouse: asked when the graph does not take an event (may be null).
    GraphMouseWindow(SV::Window* parent, GraphData* graph, XMouse* moduleMouse);
    ~GraphMouseWindow() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;
    void KeyInput(const SV::KeyEvent& event) override;

    void SetGraphMouse(XMouse* mouse) { m_moduleMouse = mouse; }
    XMouse& GetGraphMouseOwn() { return m_graphMouse; }
    void ChangeCoordDrag(COORD_DRAG drag) { m_drag = drag; }
    COORD_DRAG GetCoordDrag() const { return m_drag; }

private:
    int32_t GraphLeftDown(XMouse* mouse);
    int32_t GraphRightDown(XMouse* mouse);
    int32_t GraphMove(XMouse* mouse);

    SV::Window* m_parent;
    XMouse m_graphMouse;
    XMouse* m_moduleMouse;
    COORD_DRAG m_drag = GraphData::DRAG_AXES;
};
