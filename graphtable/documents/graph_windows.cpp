/*
 * Ties a graph to the window that shows it and routes mouse events between the graph and the
 * module. The link runs both ways: the window holds the graph, and the graph holds one window, so
 * each release first checks that the graph still names this window. Mouse events go to
 * m_graphMouse, whose links call the graph with the current drag mode, and what it leaves goes to
 * the module's mouse.
 */
#include "graphtable/documents/graph_windows.h"

#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"

// ---- GraphDrawWindow ----

GraphDrawWindow::GraphDrawWindow(SV::Window* parent, GraphData* graph) : SV::Window(parent)
{
    ChangeBackgroundBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
    // Within a constructor the call reaches this class's version, even if a derived class
    // overrides it.
    SetGraphData(graph);
}

GraphDrawWindow::~GraphDrawWindow()
{
    // Another window may have registered with the graph since; its registration must survive the
    // end of this one.
    if (m_graph && m_graph->GetGraphWindow() == this) m_graph->SetGraphWindow(nullptr);
}

void GraphDrawWindow::SetGraphData(GraphData* graph)
{
    // The old graph is released before the new one is taken. Setting the same graph again skips
    // this and merely registers anew.
    if (m_graph && m_graph != graph && m_graph->GetGraphWindow() == this)
        m_graph->SetGraphWindow(nullptr);
    m_graph = graph;
    if (m_graph) m_graph->SetGraphWindow(this);
}

void GraphDrawWindow::SetFont(const SV::Font& font, short size)
{
    SV::Font f = font;
    f.ChangeSize(SV::T_SIZE<short>(0, size));
    f.ChangeCharSet(SV::CHARSET_ANSI);
    ChangeFont(f);
}

void GraphDrawWindow::Paint(const SV::T_RECTANGLE<short>& rect)
{
    if (m_graph) m_graph->DrawGraph(this, rect);
}

void GraphDrawWindow::Resize()
{
    Invalidate();
}

// ---- GraphMouseWindow ----

GraphMouseWindow::GraphMouseWindow(SV::Window* parent, GraphData* graph, XMouse* moduleMouse)
    : GraphDrawWindow(parent, graph), m_parent(parent), m_moduleMouse(moduleMouse)
{
    m_graphMouse.ChangeFirstMouse(XMouseAction(LINK(this, GraphMouseWindow, GraphLeftDown),
                                               LINK(this, GraphMouseWindow, GraphRightDown),
                                               LINK(this, GraphMouseWindow, GraphMove)));
}

GraphMouseWindow::~GraphMouseWindow() = default;

int32_t GraphMouseWindow::GraphLeftDown(XMouse* mouse)
{
    GraphData* graph = GetGraphData();
    // 1 reports the event as taken; without a graph the answer is 0.
    return graph && graph->LeftDown(this, mouse, m_drag) ? 1 : 0;
}

int32_t GraphMouseWindow::GraphRightDown(XMouse* mouse)
{
    GraphData* graph = GetGraphData();
    return graph && graph->RightDown(this, mouse, m_drag) ? 1 : 0;
}

int32_t GraphMouseWindow::GraphMove(XMouse* mouse)
{
    GraphData* graph = GetGraphData();
    return graph && graph->MouseMove(this, mouse, m_drag) ? 1 : 0;
}

void GraphMouseWindow::MouseButtonDown(const SV::MouseEvent& event)
{
    // Focus is taken before anyone handles the click, so that keys arrive here and can be passed
    // to the parent.
    if (event.IsLeft()) GrabFocus();
    if (m_graphMouse.Down(this, event, nullptr)) return;
    if (m_moduleMouse) m_moduleMouse->DownTimer(this, event, nullptr);
}

void GraphMouseWindow::MouseButtonUp(const SV::MouseEvent& event)
{
    if (m_graphMouse.Up(this, event, nullptr)) return;
    if (m_moduleMouse) m_moduleMouse->UpTimer(this, event, nullptr);
}

void GraphMouseWindow::MouseMove(const SV::MouseEvent& event)
{
    if (m_graphMouse.Move(this, event, nullptr)) return;
    if (!m_moduleMouse) return;
    // The default pointer returns only when neither mouse takes the move; without a module mouse
    // the pointer is left alone.
    if (!m_moduleMouse->MoveTimer(this, event, nullptr)) SetPointer(SV::Pointer());
}

void GraphMouseWindow::KeyInput(const SV::KeyEvent& event)
{
    if (m_parent) m_parent->KeyInput(event);
}
