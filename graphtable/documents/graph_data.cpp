/*
 * Draws a graph on screen, paper or metafile, and turns mouse actions on it into zooms and
 * perspective changes. A left press is classified by Check, StartDrag links the mouse to the drag
 * handlers and draws a rubber band, DragMove shifts it, and DragUp erases it and runs a command
 * from CreateGraphCommand. Printing works on a GraphPrintData with a mapping and modes of its own,
 * so the graph on screen keeps its state; CollectGraphPages queues such an item and BuildGraph
 * draws it later through a link back to this object. The settings functions load and store the
 * view modes under fixed key names.
 */
#include "graphtable/documents/graph_data.h"

#include "base/string_util.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_app_extension.h"
#include "graphtable/documents/graph_commands.h"
#include "graphtable/documents/graph_print.h"
#include "gui/print_job.h"
#include "gui/x_mouse.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "gui/x_printer.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/menu.h"
#include "platform/sv/output_device.h"
#include "platform/sv/printer.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

using Rect = CoordinateAxes::Rect;
using Point = CoordinateAxes::Point;

// Coordinates are short, so int results are limited instead of wrapped: 40000 becomes 32767, where
// a plain cast would give -25536.
short S(int v)
{
    return static_cast<short>(std::clamp(v, -32768, 32767));
}

// Pixels of 0.1 mm on the device, at least 1.
uint16_t TenthMmPixels(const SV::OutputDevice& device)
{
    const int w = device.LogicToPixel(SV::T_SIZE<short>(1, 1), uint16_t(SV::MAP_10TH_MM)).Width();
    return uint16_t(std::max(w, 1));
}

// An empty rectangle sets no limit and returns the point as it is. The edges are sorted first
// because std::clamp requires its lower bound not to exceed the upper one.
Point Clamp(const Point& p, const Rect& r)
{
    if (r.IsEmpty()) return p;
    return Point(std::clamp(p.X(), std::min(r.Left(), r.Right()), std::max(r.Left(), r.Right())),
                 std::clamp(p.Y(), std::min(r.Top(), r.Bottom()), std::max(r.Top(), r.Bottom())));
}

} // namespace

GraphData::GraphData() : CoordinateAxes(DEFAULT_FLAGS) {}

GraphData::GraphData(const char* xLabel, const char* xUnit, const char* yLabel, const char* yUnit)
    : CoordinateAxes(DEFAULT_FLAGS)
{
    // A null label or unit is replaced by an empty text before the string is built.
    SetXAxis(SV::String(xLabel ? xLabel : ""), SV::String(xUnit ? xUnit : ""), 0, 1);
    SetYAxis(SV::String(yLabel ? yLabel : ""), SV::String(yUnit ? yUnit : ""), 0, 1);
}

// The drag fields are not taken over: a drag in progress belongs to the object whose handlers the
// mouse is linked to.
GraphData::GraphData(const GraphData& other)
    : CoordinateAxes(other), SV::LinkHdl(other), m_graphWindow(other.m_graphWindow),
      m_graphFlags(other.m_graphFlags)
{
}

GraphData& GraphData::operator=(const GraphData& other)
{
    if (this == &other) return *this;
    CoordinateAxes::operator=(other);
    m_graphWindow = other.m_graphWindow;
    m_graphFlags = other.m_graphFlags;
    return *this;
}

GraphData::~GraphData() = default;

// Supplies an all-zero data range, which DrawInit and PrintInit pass on to MapInit.
DRectangle GraphData::GetDataRect(const CoordinateAxes*)
{
    return DRectangle(0, 0, 0, 0);
}

void GraphData::DrawInit(SV::OutputDevice* device, CoordinateAxes* axes)
{
    if (!device || !axes) return;
    axes->MapInit(device, GetDataRect(axes), Rect(), 0, 0);
}

void GraphData::DrawGraph(SV::OutputDevice* device, const Rect&)
{
    if (!device) return;
    // The caller's brush is read before anything is drawn and set again at the end, so a fill
    // changed by the drawing does not stay on the device.
    const SV::Brush own = device->GetFillInBrush();
    DrawInit(device, this);
    Draw(device, XPen::GetPens(XPEN_DEFAULT_6));
    device->ChangeFillInBrush(own);
}

// The mapping is set up in data, not in this graph, so printing does not disturb the coordinates
// used on screen. AdjustScale comes after MapInit because it works on a mapping made for this
// device.
void GraphData::PrintInit(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data)
{
    if (!device || !data) return;
    data->MapInit(device, GetDataRect(data), rect, 0, 0);
    data->AdjustScale(*device);
}

void GraphData::PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data, double)
{
    if (!device || !data) return;
    PrintInit(device, rect, data);
    // The pens keep the colour and style of the screen pens but get a width of 0.1 mm in device
    // pixels; a line one pixel wide would be hardly visible on a fine printer.
    SV::Pen pens[2] = {XPen::GetPen(XPEN_DEFAULT_6), XPen::GetPen(XPEN_GREY_7)};
    const uint16_t width = TenthMmPixels(*device);
    for (SV::Pen& pen : pens)
        pen = SV::Pen(pen.GetColor(), width, pen.GetStyle());
    data->Draw(device, pens);
    // The colour setting counts only on a printer; any other device, such as the virtual one of
    // the metafile export, gets white. The brush is left on the device for what is drawn next.
    const bool coloured =
        device->GetOutDevType() == SV::OUTDEV_PRINTER && data->GetPrintInfo().GetColor();
    device->ChangeFillInBrush(SV::Brush(SV::Color(coloured ? SV::COL_3DFACE : SV::COL_WHITE)));
}

void GraphData::PrintOverlays(XPrinter&, CoordinateAxes*) {}

void GraphData::SetPositionText(const SV::String&) {}

bool GraphData::CollectTilePages(XPrintList* list, GraphPrintInfo& info)
{
    return CollectGraphPages(list, info);
}

// Settings.

void GraphData::ReadConfig(XAppExtension* ext)
{
    if (!ext) return;
    // Here and below the present setting is passed as the default of its key, so that a missing
    // entry leaves the graph as it is.
    SetCoordMode(ext->ReadKey(SV::String("CoordViewMode"), short(GetCoordMode())));
    SetDrawMode(ext->ReadKey(SV::String("CoordDrawMode"), short(GetDrawMode())));
    if (m_graphFlags & FLAG_3D_POINT) {
        Point p = Get3DPointRel();
        // Signs are dropped, and a value of 1000 or more, outside the per mille range, is replaced
        // by 250 for the width or 500 for the height: -300 becomes 300, and a width of 1200
        // becomes 250. Working in int keeps the absolute value of -32768 from overflowing.
        int w = std::abs(int(ext->ReadKey(SV::String("Coord3DWidth"), short(p.X()))));
        int h = std::abs(int(ext->ReadKey(SV::String("Coord3DHeight"), short(p.Y()))));
        if (w >= 1000) w = 250;
        if (h >= 1000) h = 500;
        Set3DPointRel(Point(S(w), S(h)));
    }
    // A graph that forbids a logarithmic y axis ignores the key altogether. Otherwise the map flag
    // and the two axis flags are set together, as they describe the same state.
    if (!(m_graphFlags & FLAG_NO_Y_LOG)) {
        const short on =
            ext->ReadKey(SV::String("CoordYLogarithmic"), short(HasMapFlags(0x10000) ? 1 : 0));
        if (on) {
            AddMapFlags(0x10000);
            AddFlags(Y_LOG);
            ClearFlags(Y_LINEAR);
        } else {
            ClearMapFlags(0x10000);
            ClearFlags(Y_LOG);
            AddFlags(Y_LINEAR);
        }
    }
    if (!(m_graphFlags & FLAG_NO_X_LOG)) {
        const short on =
            ext->ReadKey(SV::String("CoordXLogarithmic"), short(HasMapFlags(0x1) ? 1 : 0));
        if (on) {
            AddMapFlags(0x1);
            AddFlags(X_LOG);
            ClearFlags(X_LINEAR);
        } else {
            ClearMapFlags(0x1);
            ClearFlags(X_LOG);
            AddFlags(X_LINEAR);
        }
    }
}

// The conditions on the graph flags mirror those in ReadConfig, so a key is written exactly for
// the graphs that read it back. A change to one function needs the same change in the other.
void GraphData::WriteConfig(XAppExtension* ext) const
{
    if (!ext) return;
    ext->WriteKey(SV::String("CoordViewMode"), short(GetCoordMode()));
    ext->WriteKey(SV::String("CoordDrawMode"), short(GetDrawMode()));
    if (m_graphFlags & FLAG_3D_POINT) {
        ext->WriteKey(SV::String("Coord3DWidth"), short(Get3DPointRel().X()));
        ext->WriteKey(SV::String("Coord3DHeight"), short(Get3DPointRel().Y()));
    }
    if (!(m_graphFlags & FLAG_NO_Y_LOG))
        ext->WriteKey(SV::String("CoordYLogarithmic"), short(HasMapFlags(0x10000) ? 1 : 0));
    if (!(m_graphFlags & FLAG_NO_X_LOG))
        ext->WriteKey(SV::String("CoordXLogarithmic"), short(HasMapFlags(0x1) ? 1 : 0));
}

// Read-out and menu.

SV::String GraphData::GetPositionText(const Point& p, const CoordDragParam& hit) const
{
    // Outside the plot the text is empty; MouseMove passes it on all the same, which clears the
    // last position.
    if (hit.code != COORD_DRAG_INSIDE) return SV::String();
    // A valid index selects the map of the coordinate system under the pointer; any other index
    // falls back to the common map.
    const XMap& map =
        hit.index >= 0 && hit.index < GetCoordCount() ? GetMap(int(hit.index)) : GetMap();
    if (map.ViewRect().IsEmpty()) return SV::String();
    const double x = map.ToDataX(p.X()) / GetXUnitFactor();
    const double y = map.ToDataY(p.Y()) / GetYUnitFactor();
    char buffer[256];
    // The decimals follow from the size of the value and the digits of the axis; fabs makes -12.5
    // and 12.5 come out with the same precision. Overlong units are cut at the buffer's end by
    // snprintf.
    std::snprintf(buffer, sizeof buffer, "%.*lf %s   %.*lf %s",
                  PrecisionToKomma(std::fabs(x), GetXDigits()), x, GetXUnit().GetStr(),
                  PrecisionToKomma(std::fabs(y), GetYDigits()), y, GetYUnit().GetStr());
    return SV::String(buffer);
}

int32_t GraphData::BackGraphSelectHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    // The command object is held just for this call; an id without a command gives null and the
    // handler answers 0.
    std::unique_ptr<XCommand> command(CreateGraphCommand(menu->GetCurItemId()));
    if (!command) return 0;
    return command->Do() ? 1 : 0;
}

// Mouse.

bool GraphData::LeftDown(SV::Window* window, XMouse* mouse, COORD_DRAG drag)
{
    if (!window || !mouse) return false;
    const CoordDragParam hit = Check(mouse->GetPoint(), true);
    // Set before the kind of hit is known; the rubber band is drawn with this pen.
    window->ChangePen(XPen::GetPen(XPEN_DARKCYAN_4));
    switch (hit.code) {
    case COORD_DRAG_LEFT:
    case COORD_DRAG_RIGHT:
        // The second press of a double click on an axis starts no drag and returns false, leaving
        // it to the caller.
        if (mouse->GetClicks() >= 2) return false;
        StartDrag(window, mouse, Drag::Y_AXIS, hit);
        return true;
    case COORD_DRAG_TOP:
    case COORD_DRAG_BOTTOM:
        if (mouse->GetClicks() >= 2) return false;
        StartDrag(window, mouse, Drag::X_AXIS, hit);
        return true;
    case COORD_DRAG_3D:
        StartDrag(window, mouse, Drag::VIEW_3D, hit);
        return true;
    case COORD_DRAG_INSIDE:
        if (drag != DRAG_ZOOM) return false;
        StartDrag(window, mouse, Drag::RECT, hit);
        return true;
    default:
        // A press outside every zone starts nothing, but in zoom mode it still counts as handled.
        return drag == DRAG_ZOOM;
    }
}

bool GraphData::MouseMove(SV::Window* window, XMouse* mouse, COORD_DRAG drag)
{
    if (!window || !mouse) return false;
    const Point p = mouse->GetPoint();
    const CoordDragParam hit = Check(p, true);
    // Done on each move, before the pointer is chosen, so the read-out follows even where false is
    // returned below.
    SetPositionText(GetPositionText(p, hit));
    switch (hit.code) {
    case COORD_DRAG_LEFT:
    case COORD_DRAG_RIGHT:
        window->SetPointer(XPointer::GetPointer(XPOINTER_V_SPLIT));
        return true;
    case COORD_DRAG_TOP:
    case COORD_DRAG_BOTTOM:
        window->SetPointer(XPointer::GetPointer(XPOINTER_H_SPLIT));
        return true;
    case COORD_DRAG_3D:
        window->SetPointer(SV::Pointer(SV::POINTER_CROSS));
        return true;
    case COORD_DRAG_INSIDE:
        if (drag != DRAG_ZOOM) return false;
        window->SetPointer(SV::Pointer(mouse->IsLeft() ? SV::POINTER_ARROW : SV::POINTER_CROSS));
        return true;
    default:
        if (drag != DRAG_ZOOM) return false;
        window->SetPointer(SV::Pointer(SV::POINTER_ARROW));
        return true;
    }
}

// Takes back a zoom: on an axis for that direction, inside the plot for both. The axes are changed
// directly and not through a command, so no undo step is made here. A click on an axis counts as
// handled even when there was no zoom to remove.
bool GraphData::RightDown(SV::Window* window, XMouse* mouse, COORD_DRAG drag)
{
    if (!window || !mouse) return false;
    const CoordDragParam hit = Check(mouse->GetPoint(), true);
    switch (hit.code) {
    case COORD_DRAG_LEFT:
    case COORD_DRAG_RIGHT:
        if (UnscaleY(hit.index)) window->Invalidate();
        return true;
    case COORD_DRAG_TOP:
    case COORD_DRAG_BOTTOM:
        if (UnscaleX(hit.index)) window->Invalidate();
        return true;
    case COORD_DRAG_INSIDE: {
        if (drag != DRAG_ZOOM) return false;
        // Both calls are made before the results are tested; joined by || in one condition, a
        // successful y would keep x from being unscaled.
        const bool y = UnscaleY(hit.index);
        const bool x = UnscaleX(hit.index);
        if (!x && !y) return false;
        window->Invalidate();
        return true;
    }
    default:
        return false;
    }
}

CoordinateAxes::Rect GraphData::HitRect(const CoordDragParam& hit) const
{
    // With several tiles selected, a drag is confined to the tile that was hit; the index is
    // checked before GetMap uses it.
    if (GetCoordMode() == MODE_TILE && GetSelCount() > 1 && hit.index >= 0 &&
        hit.index < GetCoordCount())
        return GetMap(hit.index).ViewRect();
    if (hit.index == bottom_index) return GetTop().ViewRect();
    if (hit.index == top_index) return GetBottom().ViewRect();
    return ViewRect();
}

void GraphData::StartDrag(SV::Window* window, XMouse* mouse, Drag kind, const CoordDragParam& hit)
{
    // Kind, hit and window are stored first, since DrawRubber at the end of this function reads
    // the kind and the hit.
    m_drag = kind;
    m_dragHit = hit;
    m_dragWindow = window;
    const Rect r = HitRect(hit);
    switch (kind) {
    case Drag::X_AXIS:
        // The pointer is held in a strip 6 to 7 pixels outside the plot, along the axis: with the
        // plot's bottom at 300 the strip runs from 306 to 307. Just the x position can then vary
        // noticeably.
        m_dragRect = hit.code == COORD_DRAG_BOTTOM
                         ? Rect(r.Left(), S(r.Bottom() + 6), r.Right(), S(r.Bottom() + 7))
                         : Rect(r.Left(), S(r.Top() - 7), r.Right(), S(r.Top() - 6));
        break;
    case Drag::Y_AXIS:
        // The same strip turned upright: with the plot's left edge at 50 it runs from 43 to 44.
        m_dragRect = hit.code == COORD_DRAG_LEFT
                         ? Rect(S(r.Left() - 7), r.Top(), S(r.Left() - 6), r.Bottom())
                         : Rect(S(r.Right() + 6), r.Top(), S(r.Right() + 7), r.Bottom());
        break;
    case Drag::RECT:
        m_dragRect = r;
        break;
    default:
        m_dragRect = ViewRect();
        break;
    }
    // The press is moved into the drag area like every later position, so that the distances
    // measured in DragUp compare like with like.
    m_press = Clamp(mouse->GetPoint(), m_dragRect);
    m_last = m_press;
    mouse->LinkDraging(window, LINK(this, GraphData, DragMove), LINK(this, GraphData, DragUp),
                       LINK(this, GraphData, DragCancel));
    mouse->Capture(&m_dragRect);
    // In XOR mode drawing the same lines a second time restores the pixels. From here until
    // EndDrag exactly one rubber band is on the window, at m_last, and each handler has to keep it
    // so.
    window->ChangeRasterOp(SV::ROP_XOR);
    DrawRubber(window, m_last);
}

// Both draws and erases, so it must produce the same lines for the same point. It depends on
// m_drag and m_dragHit, which therefore must not change while a band is visible.
void GraphData::DrawRubber(SV::Window* window, const Point& p) const
{
    if (!window) return;
    const Rect r = HitRect(m_dragHit);
    switch (m_drag) {
    case Drag::X_AXIS:
        window->DrawLine(Point(p.X(), r.Top()), Point(p.X(), r.Bottom()));
        break;
    case Drag::Y_AXIS:
        window->DrawLine(Point(r.Left(), p.Y()), Point(r.Right(), p.Y()));
        break;
    case Drag::RECT:
        window->DrawLine(Point(p.X(), r.Top()), Point(p.X(), r.Bottom()));
        window->DrawLine(Point(r.Left(), p.Y()), Point(r.Right(), p.Y()));
        break;
    case Drag::VIEW_3D: {
        // The front and back planes that the point would give.
        const Rect& plot = ViewRect();
        // The distances from the plot's lower left corner shift the planes. For a plot from (0, 0)
        // to (400, 300) and the point (100, 200), dx and dy are both 100: the back plane spans
        // (100, 0) to (400, 200) and the front plane (0, 100) to (300, 300).
        const int dx = std::max(0, p.X() - plot.Left());
        const int dy = std::max(0, plot.Bottom() - p.Y());
        const Rect back(S(plot.Left() + dx), plot.Top(), plot.Right(), S(plot.Bottom() - dy));
        const Rect front(plot.Left(), S(plot.Top() + dy), S(plot.Right() - dx), plot.Bottom());
        for (const Rect& plane : {back, front}) {
            window->DrawLine(plane.TopLeft(), plane.TopRight());
            window->DrawLine(plane.TopRight(), plane.BottomRight());
            window->DrawLine(plane.BottomRight(), plane.BottomLeft());
            window->DrawLine(plane.BottomLeft(), plane.TopLeft());
        }
        break;
    }
    default:
        break;
    }
}

int32_t GraphData::DragMove(XMouse* mouse)
{
    if (m_drag == Drag::NONE || !mouse) return 0;
    // Erases the band at the old position; this has to happen before m_last is overwritten, or the
    // old lines would stay on the window.
    DrawRubber(m_dragWindow, m_last);
    m_last = Clamp(mouse->GetPoint(), m_dragRect);
    DrawRubber(m_dragWindow, m_last);
    return 1;
}

// Must run while m_drag still names the kind of drag: with NONE, DrawRubber draws nothing and the
// last band would remain. The raster operation goes back to overpainting only after that erasing
// step.
void GraphData::EndDrag(XMouse* mouse)
{
    DrawRubber(m_dragWindow, m_last);
    if (m_dragWindow) m_dragWindow->ChangeRasterOp(SV::ROP_OVERPAINT);
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
}

int32_t GraphData::DragCancel(XMouse* mouse)
{
    if (m_drag == Drag::NONE) return 0;
    EndDrag(mouse);
    m_drag = Drag::NONE;
    return 1;
}

int32_t GraphData::DragUp(XMouse* mouse)
{
    if (m_drag == Drag::NONE) return 0;
    // m_last moves to the release point before EndDrag erases. Without a mouse the last known
    // position is used.
    if (mouse) m_last = Clamp(mouse->GetPoint(), m_dragRect);
    EndDrag(mouse);
    const Drag kind = m_drag;
    // Cleared before a command runs, because the command redraws the window and by then the drag
    // has to be over.
    m_drag = Drag::NONE;
    const int mx = std::abs(m_last.X() - m_press.X());
    const int my = std::abs(m_last.Y() - m_press.Y());
    if (kind == Drag::VIEW_3D) {
        // A perspective drag has no minimum distance, so a plain click sets the point too. If the
        // factory returns null or another command, the cast gives null and nothing happens.
        std::unique_ptr<XCommand> command(CreateGraphCommand(ID_3D_VIEW));
        if (auto* view = dynamic_cast<Graph3DViewCommand*>(command.get()))
            view->SetPointByMouse(m_last);
        return 1;
    }
    // Moves of 2 pixels or less count as a click, not a zoom. A rectangle needs more than 2 in
    // both directions: 50 by 2 zooms neither axis, while 3 pixels along an axis are enough for
    // that axis.
    const bool x = (kind == Drag::X_AXIS && mx > 2) || (kind == Drag::RECT && mx > 2 && my > 2);
    const bool y = (kind == Drag::Y_AXIS && my > 2) || (kind == Drag::RECT && mx > 2 && my > 2);
    if (!x && !y) return 1;
    std::unique_ptr<XCommand> command(CreateGraphCommand(ID_ZOOM));
    if (auto* zoom = dynamic_cast<GraphZoomCommand*>(command.get()))
        zoom->ZoomByMouse(m_last, m_press, m_dragHit, x, y);
    return 1;
}

// Printing.

CoordinateAxes::Rect GraphData::GetPrintRect(const Rect& page, const GraphPrintInfo& info) const
{
    Rect r = page;
    const int height = page.IsEmpty() ? 0 : page.Bottom() - page.Top() + 1;
    // By default the graph gets the upper half of the page less three text lines: a page from 0 to
    // 999 with a character height of 20 ends at 500 - 60 = 440. The character size must already be
    // in info, which CollectGraphPages sees to.
    r.Bottom() = S(page.Top() + height / 2 - 3 * info.GetCharHeight());
    const int taking = info.GetAll() ? GetCoordCount() : GetSelCount();
    // More than six graphs printed side by side need more room and get nine tenths of the page
    // height, 900 in the same example. MODE_MULTIPLE stays with the half page.
    if (info.GetAll() && info.GetCoordMode() != MODE_MULTIPLE && taking > 6)
        r.Bottom() = S(page.Top() + int(std::lround(9.0 * height / 10.0)));
    return r;
}

short GraphData::GetPrintGraphHeight(XPrintList* list, const GraphPrintInfo& info)
{
    if (!info.GetPrint() || !list) return 0;
    const Rect r = GetPrintRect(list->GetPageSpace(info.GetLandscape()), info);
    int h = r.IsEmpty() ? 0 : r.Bottom() - r.Top() + 1;
    // Two text lines are added to the height of the graph, measured in the font the device has at
    // the moment.
    if (SV::OutputDevice* device = list->GetOutput())
        h += 2 * device->GetTextSize(SV::String("X")).Height();
    return S(h);
}

// Printing switched off counts as success with nothing to do; a missing list or failed allocation
// gives false. The item has its own coordinates, but its build link points to this graph, which
// must therefore still exist when the list is printed.
bool GraphData::CollectGraphPages(XPrintList* list, GraphPrintInfo& info)
{
    if (!info.GetPrint()) return true;
    if (!list) return false;
    std::unique_ptr<GraphPrintData> item(new (std::nothrow) GraphPrintData(*this, info));
    if (!item) return false;
    const bool landscape = info.GetLandscape();
    list->SetOrientation(landscape);
    item->SetLandscape(landscape);
    SV::Font font = info.GetFont();
    SV::OutputDevice* device = list->GetOutput();
    // The font size is in points and is converted to pixels of the output; without a device it is
    // used as it stands.
    const short pixels = device ? device
                                      ->LogicToPixel(SV::T_SIZE<short>(0, info.GetFontSize()),
                                                     uint16_t(SV::MAP_POINT))
                                      .Height()
                                : info.GetFontSize();
    font.ChangeSize(SV::T_SIZE<short>(0, pixels));
    item->SetItemFont(font);
    short cw = 0, ch = 0;
    if (device) {
        const SV::Font previous = device->ChangeFont(font);
        const SV::T_SIZE<short> x = device->GetTextSize(SV::String("X"));
        cw = x.Width();
        ch = x.Height();
        device->ChangeFont(previous);
    }
    item->GetPrintInfo().SetCharSize(cw, ch);
    // The caller's info needs the size as well, because GetPrintRect below takes the character
    // height from it.
    info.SetCharSize(cw, ch);
    // Either all graphs are selected or just the one with a valid index. With any other index the
    // item keeps the selection it was made with.
    if (info.GetAll())
        item->SelectAll();
    else if (info.GetIndex() >= 0 && info.GetIndex() < item->GetCoordCount()) {
        item->UnselectAll();
        item->GetMap(info.GetIndex()).SetSelected(true);
    }
    if (info.GetKeepZoom()) {
        // The mode alone, keeping the zoom.
        CoordinateAxes& axes = *item;
        // Changing the mode drops the zoom, so the axes are copied beforehand and the common map
        // is put back afterwards.
        const CoordinateAxes zoomed = axes;
        axes.SetCoordMode(info.GetCoordMode());
        axes.GetMap() = zoomed.GetMap();
    } else {
        item->SetCoordMode(info.GetCoordMode());
    }
    const Rect page = list->GetPageSpace(landscape);
    const Rect space = GetPrintRect(page, info);
    if (!info.GetTitle().IsEmpty()) {
        item->SetTitle(info.GetTitle());
        // The title is moved, not copied: once emptied in info, it is not printed again over the
        // next graph collected with the same info.
        info.SetTitle(SV::String());
    }
    item->SetBuildHdl(LINK(this, GraphData, BuildGraph), space);
    // Ownership passes to the list here, so the item must not be touched afterwards.
    list->AddItem(item.release());
    return true;
}

// Called back for a queued item when its page is drawn. An item of another type or one without an
// output is skipped.
int32_t GraphData::BuildGraph(XPrintItem* printItem)
{
    auto* item = dynamic_cast<GraphPrintData*>(printItem);
    if (!item) return 0;
    SV::OutputDevice* device = item->GetOutput();
    if (!device) return 0;
    Rect r = item->GetUsedSpace();
    if (!item->GetTitle().IsEmpty()) {
        device->DrawText(r.TopLeft(), item->GetTitle());
        // The graph starts one text line lower to leave the title free. The title is drawn before
        // the item's font is selected, so it appears in the font the device already has.
        r.Top() = S(r.Top() + device->GetTextSize(SV::String("X")).Height());
    }
    const SV::Font previous = device->ChangeFont(item->GetItemFont());
    PrintGraph(device, r, item, item->GetXPrinter() ? item->GetFontScale() : 1.0);
    device->ChangeFont(previous);
    // Overlays come after the graph, so they lie on top of it, and need a printer object; without
    // one they are left out.
    if (XPrinter* printer = item->GetXPrinter()) PrintOverlays(*printer, item);
    return 0;
}

// Metafile.

void GraphData::ExportToMetafile(SV::GDIMetaFile& metaFile, bool flag)
{
    // A copy of the coordinates alone is the source for the print data, so the export leaves the
    // mapping on screen untouched.
    const CoordinateAxes copy(*this);
    SV::VirtualDevice device;
    device.SetOutputSizePixel(SV::T_SIZE<short>(1200, 900));
    metaFile.SetPrefMapMode(SV::MapMode(SV::MAP_PIXEL));
    metaFile.SetPrefSize(SV::T_SIZE<short>(1200, 900));
    // Pen and font are set after recording starts, so that they become part of the metafile along
    // with the drawing.
    metaFile.Record(&device);
    device.ChangePen(SV::Pen(SV::PEN_SOLID));
    SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 22));
    font.ChangeTransparent(true);
    device.ChangeFont(font);
    GraphPrintInfo info;
    info.SetColor(flag);
    GraphPrintData data(copy, info);
    PrintGraph(&device, Rect(0, 0, 1200, 900), &data, 1.0);
    // PrintOverlays expects a printer, so one is put around the virtual device. It has to run
    // before Stop to be recorded.
    XPrinter printer(&device);
    PrintOverlays(printer, &data);
    metaFile.Stop();
}
