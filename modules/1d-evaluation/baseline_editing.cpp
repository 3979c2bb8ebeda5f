// Baseline editing of the 1D profile document: in baseline mode the
// baseline of one profile (or a straight default one) is activated, its
// nodes are dragged, a node is inserted by dragging a point of a segment
// (or with the Insert key under the mouse) and removed with the Delete
// key, and the result is committed as one EditBaseCommand or dropped.
#include "data1d/baseline/base_line.h"
#include "data1d/baseline/node_list.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "modules/1d-evaluation/band_edit_commands.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "platform/sv/menu.h"
#include "platform/sv/output_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>

namespace {

// The map belongs to the profile that the edited baseline names by id and channel. It is looked up
// anew on each call and may be null, so callers test it before converting coordinates.
const ProMap* DragBaseMap(const LaneDocData& data)
{
    const BaseLine& base = data.GetDragBase();
    return data.GetDataMapAtId(base.GetId(), base.GetChannel());
}

} // namespace

// The overlay handlers take over mouse, keys and the edit commands while a baseline is edited.
// BaseEnter takes them off again by setting empty actions, after which BaseLeft and BaseMove serve
// the mouse alone.
void LaneDoc::InstallBaseOverlays(XDocWin* window)
{
    if (!window) return;
    window->ChangeOverlayMouse(XMouseAction(LINK(this, LaneDoc, DragBaseLeft),
                                            LINK(this, LaneDoc, DragBaseRight),
                                            LINK(this, LaneDoc, DragBaseMove)));
    window->ChangeOverlayKey(XKeyAction(LINK(this, LaneDoc, BaseKeyCmd),
                                        LINK(this, LaneDoc, BaseKeyCmd),
                                        LINK(this, LaneDoc, BaseKeyCmd)));
    window->ChangeOverlayEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(),
                                          LINK(this, LaneDoc, BaseEditDelete), SV::Link(),
                                          SV::Link()),
                              LINK(this, LaneDoc, BaseEditActivate));
}

// An edit command carries no mouse position, so the node is looked for at m_baseLast, which the
// move handlers keep up to date. The result is 1 as soon as there are nodes, even if none lies
// near that point.
int32_t LaneDoc::BaseEditDelete(XEdit*)
{
    if (!m_currentData || !m_currentData->GetDragBase().HasNodes()) return 0;
    DeleteBaseNode(SV::T_POINT<int32_t>(m_baseLast.X(), m_baseLast.Y()));
    return 1;
}

int32_t LaneDoc::BaseEditActivate(SV::Menu* menu)
{
    BaseActivate(menu);
    return 1;
}

// The result tells whether the document data activated a baseline at the point. Overlays and the
// drag state follow only if there is also a current window to carry them.
int32_t LaneDoc::ActivateBase(XMouse* mouse, bool allowNew)
{
    if (!mouse || !m_currentData) return 0;
    const bool ok = m_currentData->ActivateBaseAt(mouse->GetPoint(), allowNew);
    if (ok && m_currentWindow) {
        InstallBaseOverlays(m_currentWindow);
        SetBaseDrag(true);
    }
    return ok ? 1 : 0;
}

int32_t LaneDoc::ReactivateBase()
{
    if (!m_currentData) return 0;
    const bool ok = m_currentData->ReactivateBase(false);
    if (ok && m_currentWindow) {
        InstallBaseOverlays(m_currentWindow);
        SetBaseDrag(true);
    }
    return ok ? 1 : 0;
}

// Single clicks are passed on with 0. A double click counts as handled even where ActivateBase
// finds nothing to activate.
int32_t LaneDoc::BaseLeft(XMouse* mouse)
{
    if (!mouse || mouse->GetClicks() < 2) return 0;
    (void)ActivateBase(mouse, true);
    return 1;
}

int32_t LaneDoc::BaseMove(XMouse* mouse)
{
    if (!mouse || !m_currentLanes) return 0;
    // Stored before the overlay test below, so that the Insert and Delete keys have a position
    // even when this handler leaves the pointer alone.
    m_baseLast = mouse->GetPoint();
    // While a baseline is edited its overlay handler sets the pointer.
    if (mouse->HasOverlayMouse()) return 0;
    const bool over = m_currentLanes->CheckBaseLine(mouse->GetPoint()).kind == LANE_DRAG_BASELINE;
    if (SV::Window* w = mouse->GetWindow())
        w->SetPointer(over ? XPointer::GetPointer(XPOINTER_CROSS) : SV::Pointer());
    return 1;
}

int32_t LaneDoc::BaseRight(XMouse*)
{
    return 0;
}

// A press starts a drag only on a node or segment. The range test relies on FIRST and LAST
// enclosing the other draggable kinds in the enumeration. The hit is kept in m_baseNode, which
// BaseBeginDrag and BaseMoveDrag read.
int32_t LaneDoc::DragBaseLeft(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    const NodeDragParam p = m_currentData->CheckDragBase(mouse->GetPoint());
    if (p.kind < NodeDragParam::FIRST || p.kind > NodeDragParam::LAST) return 0;
    m_baseNode = p;
    return BaseBeginDrag(mouse);
}

int32_t LaneDoc::DragBaseMove(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    m_baseLast = mouse->GetPoint();
    const NodeDragParam p = m_currentData->CheckDragBase(mouse->GetPoint());
    const bool on = p.kind >= NodeDragParam::FIRST && p.kind <= NodeDragParam::LAST;
    if (SV::Window* w = mouse->GetWindow())
        w->SetPointer(on ? XPointer::GetPointer(XPOINTER_CROSS) : SV::Pointer());
    return 1;
}

// A right click commits the edited baseline, just as the Return key does in BaseKeyCmd.
int32_t LaneDoc::DragBaseRight(XMouse*)
{
    return BaseEnter(true);
}

// Prepares one drag: XOR drawing, the rectangle that confines the pointer, the area to redraw and
// the three drag handlers. It relies on DragBaseLeft having set m_baseNode, and checks the index
// again because the node list may be shorter by now.
int32_t LaneDoc::BaseBeginDrag(XMouse* mouse)
{
    SV::Window* graph = GetGraphWindow();
    if (!mouse || !graph || !m_currentData) return 0;
    const ProMap* map = DragBaseMap(*m_currentData);
    NodeList& nodes = m_currentData->GetDragBase().GetNodeList();
    const long k = m_baseNode.index;
    if (!map || k < 0 || k >= nodes.GetCount()) return 0;
    (void)graph->ChangePen(XPen::GetPen(XPEN_DARKCYAN_4));
    (void)graph->ChangeRasterOp(SV::ROP_XOR);
    auto v = [&](double x) { return map->DataToViewX(x); };
    // Both rectangles start as the whole view and the cases below narrow only their left and right
    // sides, so a node can be dragged over the full height.
    SV::T_RECTANGLE<short> capture = map->ViewRect();
    m_baseRedraw = map->ViewRect();
    const long n = nodes.GetCount();
    switch (m_baseNode.kind) {
    case NodeDragParam::INNER:
        // An inner node needs a neighbour on both sides: with five nodes only the indexes 1 to 3
        // pass.
        if (k < 1 || k + 1 >= n) return 0;
        // The pointer stays one data unit inside the neighbours, which keeps the nodes in x order.
        // With neighbours at 100 and 120 it can reach 101 to 119, while the redraw area spans 99
        // to 121.
        capture.Left() = v(nodes.GetNode(k - 1).X() + 1);
        capture.Right() = v(nodes.GetNode(k + 1).X() - 1);
        m_baseRedraw.Left() = v(nodes.GetNode(k - 1).X() - 1);
        m_baseRedraw.Right() = v(nodes.GetNode(k + 1).X() + 1);
        break;
    // A segment is named by the index of its right node, so it runs from k - 1 to k. The new node
    // falls between these two and is expected to take index k, which is why m_baseNode.index stays
    // as it is.
    case NodeDragParam::SEGMENT: {
        if (k < 1) return 0;
        capture.Left() = v(nodes.GetNode(k - 1).X() + 1);
        capture.Right() = v(nodes.GetNode(k).X() - 1);
        m_baseRedraw.Left() = v(nodes.GetNode(k - 1).X() - 1);
        m_baseRedraw.Right() = v(nodes.GetNode(k).X() + 1);
        // Under XOR a second drawing of the same line removes it. The old line therefore has to be
        // drawn once before the list changes, and the new one once after.
        m_currentData->DrawDragBase(graph, true, true);
        // Nodes are inserted at whole data positions: a pointer at 57.8 gives 57.
        const double x = std::trunc(map->ViewToDataX(mouse->GetPoint().X()));
        nodes.AddNode(DNode(x, map->ToDataY(mouse->GetPoint().Y())));
        m_currentData->DrawDragBase(graph, true, true);
        // The inserted node is the one dragged from now on.
        m_baseNode.kind = NodeDragParam::INNER;
        break;
    }
    case NodeDragParam::LAST:
        // Equal sides leave the pointer no horizontal play, so an end node moves only up and down.
        // The FIRST case does the same.
        capture.Left() = capture.Right() = v(nodes.GetNode(k).X());
        if (k > 0) m_baseRedraw.Left() = short(v(nodes.GetNode(k - 1).X()) - 4);
        break;
    case NodeDragParam::FIRST:
        capture.Left() = capture.Right() = v(nodes.GetNode(k).X());
        if (k + 1 < n) m_baseRedraw.Right() = v(nodes.GetNode(k + 1).X());
        break;
    default:
        return 0;
    }
    // The sides can come out swapped, for instance when a segment joins nodes at 10 and 11: its
    // left side becomes 11 and its right side 10.
    capture.Justify();
    m_baseRedraw.Justify();
    // The widened sides may reach beyond the profile's view, so the area is cut back to it.
    m_baseRedraw = m_baseRedraw.GetIntersection(map->ViewRect());
    mouse->LinkDraging(mouse->GetWindow() ? mouse->GetWindow() : graph,
                       LINK(this, LaneDoc, BaseMoveDrag), LINK(this, LaneDoc, BaseUpDrag),
                       LINK(this, LaneDoc, BaseEndDrag));
    mouse->Capture(&capture);
    BeginDragGesture();
    return 1;
}

// One step of the drag: the line is removed by XOR drawing, the node moved and the line drawn
// again. The list must not change between two steps in any other way, or the removal would miss
// the line on screen.
int32_t LaneDoc::BaseMoveDrag(XMouse* mouse)
{
    SV::Window* graph = GetGraphWindow();
    if (!mouse || !m_currentData) return 0;
    const ProMap* map = DragBaseMap(*m_currentData);
    NodeList& nodes = m_currentData->GetDragBase().GetNodeList();
    const long k = m_baseNode.index;
    if (!map || k < 0 || k >= nodes.GetCount()) return 0;
    m_currentData->DrawDragBase(graph, true, true);
    const SV::T_POINT<short> p = mouse->GetPoint();
    if (m_baseNode.kind == NodeDragParam::INNER && k > 0 && k + 1 < nodes.GetCount()) {
        // Adding 0.5 before truncating rounds to the nearest whole position, so 57.6 becomes 58.
        // The clamp then holds the node between its neighbours: with these at 100 and 120, a
        // pointer at 131 gives 119.
        const double x = std::trunc(map->ViewToDataX(p.X()) + 0.5);
        nodes.NodeX(k) = std::clamp(x, double(nodes.NodeX(k - 1) + 1), double(nodes.NodeX(k + 1) - 1));
    }
    // The height follows the pointer for end nodes too; they skip the block above and so keep
    // their x.
    nodes.NodeY(k) = map->ToDataY(p.Y());
    m_currentData->DrawDragBase(graph, true, true);
    return 1;
}

int32_t LaneDoc::BaseUpDrag(XMouse* mouse)
{
    // The final position is taken while XOR is still set, because BaseMoveDrag removes the old
    // line by drawing over it. Releasing the button only ends the drag; the changed nodes wait for
    // BaseEnter.
    if (mouse && m_currentData) (void)BaseMoveDrag(mouse);
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
    if (SV::Window* graph = GetGraphWindow()) {
        (void)graph->ChangeRasterOp(SV::ROP_OVERPAINT);
        graph->Invalidate();
    }
    EndDragGesture();
    return 0;
}

// Unlike BaseUpDrag, this gives up the whole edited baseline and not just the last movement: the
// line is drawn once more under XOR to remove it, then all its nodes are cleared.
int32_t LaneDoc::BaseEndDrag(XMouse* mouse)
{
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
    SV::Window* graph = GetGraphWindow();
    if (m_currentData) {
        m_currentData->DrawDragBase(graph, true, true);
        m_currentData->GetDragBase().GetNodeList().Clear();
    }
    if (graph) {
        (void)graph->ChangeRasterOp(SV::ROP_OVERPAINT);
        graph->Invalidate();
    }
    EndDragGesture();
    return 1;
}

// Ends the editing, either storing the baseline through EditBaseCommand or dropping it. The result
// is 0 when no baseline is being edited, shown by a negative id, or when its profile is gone.
int32_t LaneDoc::BaseEnter(bool commit)
{
    if (!m_currentData || m_currentData->GetDragBase().GetId() < 0) return 0;
    SV::Window* graph = GetGraphWindow();
    m_currentData->DrawDragBase(graph, true, true);
    const std::shared_ptr<ImgProfile> profile = m_currentData->GetDragBaseProfile();
    if (!profile) return 0;
    if (commit) {
        XData* data = CurrentEvaluation();
        if (!data) return 1;
        EditBaseCommand command(*data, m_currentData, profile);
        // When the command does not go through, the function returns before the nodes are cleared
        // and the overlays removed, so the user can go on editing or give up with Escape.
        if (!command.Do()) {
            m_currentData->DrawDragBase(graph, true, true);
            return 1;
        }
    }
    m_currentData->GetDragBase().GetNodeList().Clear();
    if (m_currentWindow) {
        m_currentWindow->ChangeOverlayMouse(XMouseAction());
        m_currentWindow->ChangeOverlayKey(XKeyAction());
        m_currentWindow->ChangeOverlayEdit(XEditAction(), SV::Link());
    }
    if (XApp* app = XApp::Get()) app->ChangeMouse(MOUSE_MARK);
    return 1;
}

int32_t LaneDoc::BaseKeyCmd(XKey* key)
{
    if (!key) return 0;
    // The mask keeps the low twelve bits and so drops the modifier keys: 0x1500 becomes 0x0500,
    // and Shift with Return acts like Return.
    const uint16_t code = uint16_t(key->GetKeyCode().GetCode() & 0x0FFF);
    if (code == SV::KEY_INSERT || code == SV::KEY_DELETE) {
        const SV::T_POINT<int32_t> at(m_baseLast.X(), m_baseLast.Y());
        if (code == SV::KEY_INSERT)
            InsertBaseNode(at);
        else
            DeleteBaseNode(at);
        return 1;
    }
    if (code != SV::KEY_RETURN && code != SV::KEY_ESCAPE) return 0;
    (void)BaseEnter(code == SV::KEY_RETURN);
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
    return 1;
}

int32_t LaneDoc::BaseKeyMove(XKey*)
{
    return 1;
}

void LaneDoc::InsertBaseNode(const SV::T_POINT<int32_t>& point)
{
    if (!m_currentData) return;
    const ProMap* map = DragBaseMap(*m_currentData);
    BaseLine& base = m_currentData->GetDragBase();
    if (!map || !base.HasNodes()) return;
    SV::Window* graph = GetGraphWindow();
    m_currentData->DrawDragBase(graph, true, true);
    const double x = std::trunc(map->ViewToDataX(int(point.X())));
    base.GetNodeList().AddNode(DNode(x, map->ToDataY(int(point.Y()))));
    // Truncating can put the new node on the x of an existing one, as when 57.8 becomes 57.
    // Dragging counts on distinct positions, so doubles are removed at once.
    base.GetNodeList().RemoveXDoublettes();
    m_currentData->DrawDragBase(graph, true, true);
}

void LaneDoc::DeleteBaseNode(const SV::T_POINT<int32_t>& point)
{
    if (!m_currentData) return;
    const ProMap* map = DragBaseMap(*m_currentData);
    BaseLine& base = m_currentData->GetDragBase();
    NodeList& nodes = base.GetNodeList();
    // A baseline keeps its two end nodes at least.
    if (!map || nodes.GetCount() <= 2) return;
    const DPoint at(map->ViewToDataX(int(point.X())), map->ToDataY(int(point.Y())));
    // The node may be missed by four view units in either direction. The factors can be negative
    // where an axis runs against the view, hence the absolute values; at 0.5 data units per view
    // unit the tolerance is 2.
    const DSize tolerance(std::fabs(map->ToDataCX(4)), std::fabs(map->ToDataCY(4)));
    const NodeDragParam hit = nodes.Check(at, tolerance);
    if (hit.kind == NodeDragParam::NONE || hit.index < 0 || hit.index >= nodes.GetCount()) return;
    SV::Window* graph = GetGraphWindow();
    m_currentData->DrawDragBase(graph, true, true);
    nodes.RemoveNode(hit.index);
    m_currentData->DrawDragBase(graph, true, true);
}

void LaneDoc::BaseActivate(SV::Menu* menu)
{
    if (!menu) return;
    menu->EnableItem(1203, false);
    menu->EnableItem(1205, false);
    menu->EnableItem(1204, m_currentData && m_currentLanes);
    menu->EnableItem(1206, m_currentLanes && m_currentLanes->BaseSelCount() > 0);
    menu->EnableItem(1207, false);
}

// Enters baseline mode for the given window and works on that window's own data. The state of an
// earlier drag is cleared first; the overlays are installed only if a baseline could be
// reactivated, while the basic handlers are installed in either case so that a double click can
// activate one.
void LaneDoc::SetBaseMouse(XDocWin* window)
{
    if (!window) return;
    LaneDocData* data = GetLaneDocData(window->GetXData());
    ClearDragState(dynamic_cast<LaneDocWindow*>(window), data);
    if (data) {
        (void)data->GetLanes().SetBaseViewMode(1, false);
        window->Invalidate();
        if (data->ReactivateBase(true)) InstallBaseOverlays(window);
        // Lane view modes 2 and 3 are not kept in baseline mode; the lanes go back to mode 0.
        const short view = data->GetLanes().GetLaneViewMode();
        if (view == 2 || view == 3) (void)data->GetLanes().SetLaneViewMode(0);
    }
    window->ChangeFirstMouse(XMouseAction(LINK(this, LaneDoc, BaseLeft),
                                          LINK(this, LaneDoc, BaseRight),
                                          LINK(this, LaneDoc, BaseMove)));
    SetBaseDrag(true);
}
