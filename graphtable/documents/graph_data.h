#pragma once
// The base of every graph a document or module shows: coordinate axes with
// the window that shows them, a few capability flags and the hooks through
// which a concrete graph supplies its data range, draws its curves, prints
// and creates its undoable commands. It handles the mouse on the axes
// itself (zoom range along an axis, zoom rectangle, 3D perspective point,
// right-click unzoom, position read-out), keeps its view settings in the
// extension's ini group, adds its print pages and records itself as a
// metafile.

#include "base/geometry/d_rectangle.h"
#include "graphtable/core/coordinate_axes.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GraphPrintData;
class GraphPrintInfo;
class XAppExtension;
class XCommand;
class XMouse;
class XPrintItem;
class XPrintList;
class XPrinter;

namespace SV {
class GDIMetaFile;
class Menu;
class OutputDevice;
class Window;
} // namespace SV

class GraphData : public CoordinateAxes, public SV::LinkHdl
{
public:
    // Graph flags.
    enum : uint16_t
    {
        FLAG_NO_X_LOG = 0x1,
        FLAG_NO_Y_LOG = 0x2,
        FLAG_3D_POINT = 0x4,
    };

    // Drag modes handed with every mouse call: axis drags only, or also the
    // zoom rectangle and the right-click unzoom inside the plot.
    static constexpr COORD_DRAG DRAG_AXES = COORD_DRAG(0);
    static constexpr COORD_DRAG DRAG_ZOOM = COORD_DRAG(1);

    // Ids of the graph commands (menu 3100).
    enum : unsigned short
    {
        MENU_GRAPH = 3100,
        ID_GRID = 3101,
        ID_SCALES = 3102,
        ID_MODE_MULTIPLE = 3103,
        ID_MODE_TILE = 3104,
        ID_MODE_3D = 3105,
        ID_ZOOM = 3106,
        ID_DRAW_MODE_0 = 3108,
        ID_DRAW_MODE_1 = 3109,
        ID_DRAW_MODE_2 = 3110,
        ID_HIDDEN_LINE = 3112,
        ID_3D_VIEW = 3113,
    };

    GraphData();
    GraphData(const char* xLabel, const char* xUnit, const char* yLabel, const char* yUnit);
    GraphData(const GraphData& other);
    GraphData& operator=(const GraphData& other);
    ~GraphData() override;

    CoordinateAxes* GetCoordinate() { return this; }
    SV::Window* GetGraphWindow() const { return m_graphWindow; }
    // Set by the graph window that shows this graph (null when it goes).
    void SetGraphWindow(SV::Window* window) { m_graphWindow = window; }
    uint16_t GetGraphFlags() const { return m_graphFlags; }
    void SetGraphFlags(uint16_t flags) { m_graphFlags = flags; }

    using CoordinateAxes::CoordInit;
    // Recomputes the data sets of the coordinate system; nothing here.
    virtual void CoordInit() {}
    // The data range of the graph (all zero here: automatic).
    virtual DRectangle GetDataRect(const CoordinateAxes* axes);
    // Lays out the axes on the device and draws them; concrete graphs draw
    // their curves after calling it.
    virtual void DrawGraph(SV::OutputDevice* device, const Rect& rect);
    virtual void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                            double fontScale);
    virtual void PrintOverlays(XPrinter& printer, CoordinateAxes* axes);
    // "CoordViewMode", "CoordDrawMode", "Coord3DWidth", "Coord3DHeight",
    // "CoordYLogarithmic", "CoordXLogarithmic".
    virtual void ReadConfig(XAppExtension* ext);
    virtual void WriteConfig(XAppExtension* ext) const;
    // The undoable command of a menu or drag id, or null; owned by the caller.
    virtual XCommand* CreateGraphCommand(unsigned short id) = 0;
    virtual bool CollectGraphPages(XPrintList* list, GraphPrintInfo& info);
    virtual bool CollectTilePages(XPrintList* list, GraphPrintInfo& info);
    // Subclasses show the read-out text somewhere.
    virtual void SetPositionText(const SV::String& text);

    // Mouse events of the graph window; true when handled.
    bool LeftDown(SV::Window* window, XMouse* mouse, COORD_DRAG drag);
    bool RightDown(SV::Window* window, XMouse* mouse, COORD_DRAG drag);
    bool MouseMove(SV::Window* window, XMouse* mouse, COORD_DRAG drag);

    // The coordinates under a point inside a plot area ("x unit   y unit"),
    // or an empty text.
    SV::String GetPositionText(const Point& p, const CoordDragParam& hit) const;
    // The select handler of the context menu: runs the item's command.
    int32_t BackGraphSelectHdl(SV::Menu* menu);

    // Device pixels the graph takes on a printed page (0 when not printed).
    short GetPrintGraphHeight(XPrintList* list, const GraphPrintInfo& info);
    // The graph recorded at 1200 x 900 pixels; flag: print in colour.
    void ExportToMetafile(SV::GDIMetaFile& metaFile, bool flag);

    // Lays out the axes for the whole output area of the device.
    virtual void DrawInit(SV::OutputDevice* device, CoordinateAxes* axes);

protected:
    virtual void PrintInit(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data);
    Rect GetPrintRect(const Rect& page, const GraphPrintInfo& info) const;
    int32_t BuildGraph(XPrintItem* item);

private:
    enum class Drag
    {
        NONE,
        X_AXIS,
        Y_AXIS,
        RECT,
        VIEW_3D,
    };
    void StartDrag(SV::Window* window, XMouse* mouse, Drag kind, const CoordDragParam& hit);
    Rect HitRect(const CoordDragParam& hit) const;
    void DrawRubber(SV::Window* window, const Point& p) const;
    int32_t DragMove(XMouse* mouse);
    int32_t DragUp(XMouse* mouse);
    int32_t DragCancel(XMouse* mouse);
    void EndDrag(XMouse* mouse);

    SV::Window* m_graphWindow = nullptr;
    uint16_t m_graphFlags = 0;
    Drag m_drag = Drag::NONE;
    CoordDragParam m_dragHit;
    Rect m_dragRect;
    Point m_press;
    Point m_last;
    SV::Window* m_dragWindow = nullptr;
};
