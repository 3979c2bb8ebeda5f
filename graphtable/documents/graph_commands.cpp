/*
 * Changes how a graph is shown and keeps enough state to take each change back. The grid, scales
 * and zoom commands record the axes on both sides of a dialog's change, and Undo and Redo hand one
 * of the two records to Apply. The mode, draw mode, hidden-line and perspective commands supply
 * just a getter, a setter and a notification code to their value template. Mouse zooming and
 * moving the perspective point bypass DoAction: they change the axes at once and append themselves
 * to the undo buffer. The factory at the end turns a menu or drag id into one of these commands.
 */
#include "graphtable/documents/graph_commands.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/coord_dialogs.h"

#include <algorithm>

namespace {

// Codes for Notify: a new coordinate mode and a moved perspective point each send their own, while
// grid, scales, zoom, draw mode and hidden lines share kCodeView.
constexpr int32_t kCodeView = 4;
constexpr int32_t kCodeMode = 2;
constexpr int32_t kCodePoint = 0;

// The logarithmic state of an axis is held twice, as a map flag (0x1 for x, 0x10000 for y) and as
// a pair of axis flags, so all three bits change together. Switching x on sets 0x1 and X_LOG and
// clears X_LINEAR; leaving one out would make the map and the axis disagree.
void SetLog(CoordinateAxes& axes, bool x, bool on)
{
    if (x) {
        if (on) {
            axes.AddMapFlags(0x1);
            axes.AddFlags(CoordinateAxes::X_LOG);
            axes.ClearFlags(CoordinateAxes::X_LINEAR);
        } else {
            axes.ClearMapFlags(0x1);
            axes.ClearFlags(CoordinateAxes::X_LOG);
            axes.AddFlags(CoordinateAxes::X_LINEAR);
        }
    } else if (on) {
        axes.AddMapFlags(0x10000);
        axes.AddFlags(CoordinateAxes::Y_LOG);
        axes.ClearFlags(CoordinateAxes::Y_LINEAR);
    } else {
        axes.ClearMapFlags(0x10000);
        axes.ClearFlags(CoordinateAxes::Y_LOG);
        axes.AddFlags(CoordinateAxes::Y_LINEAR);
    }
}

} // namespace

// ---- GraphCommand ----

GraphCommand::GraphCommand(XData& data, short xid, CoordinateAxes* axes, SV::Window* parent)
    : XCommand(data), m_axes(axes), m_parent(parent), m_xid(xid)
{
}

void GraphCommand::Notify(int32_t code) const
{
    if (m_xid == 0) return;
    // Without an application object the message is dropped, but the window is still redrawn.
    if (XApp* app = XApp::Get()) app->MsgToActiveXCtl(m_xid, 5, code, &GetData());
    GetData().InvalidateWindow(m_xid);
    GetData().UpdateWindow(m_xid);
}

// ---- GraphGridCommand ----

GraphGridCommand::GraphGridCommand(XData& data, short xid, const SV::String& name,
                                   CoordinateAxes* axes, SV::Window* parent)
    : GraphCommand(data, xid, axes, parent)
{
    EnableUndo(SV::String("Change grid of ") + name, true, true);
}

GraphGridCommand::~GraphGridCommand() = default;

// The stronger state is tested first, because an axis with both bits also passes the plain grid
// test. The major bit counts only together with the grid bit: alone it reads as 0.
int32_t GraphGridCommand::GridState(const CoordinateAxes& axes, bool y)
{
    const long grid = y ? CoordinateAxes::Y_GRID : CoordinateAxes::X_GRID;
    const long major = y ? CoordinateAxes::Y_GRID_MAJOR : CoordinateAxes::X_GRID_MAJOR;
    if (axes.HasAllFlags(grid | major)) return 2;
    return axes.HasAllFlags(grid) ? 1 : 0;
}

// Index 0 holds x and index 1 holds y, the order Apply loops in. The axes are used without a null
// test, so the caller must have made one.
void GraphGridCommand::Record(bool after)
{
    int32_t* state = after ? m_after : m_before;
    state[0] = GridState(*GetAxes(), false);
    state[1] = GridState(*GetAxes(), true);
}

void GraphGridCommand::Apply(const int32_t state[2])
{
    CoordinateAxes* axes = GetAxes();
    for (int axis = 0; axis < 2; ++axis) {
        const long grid = axis ? CoordinateAxes::Y_GRID : CoordinateAxes::X_GRID;
        const long major = axis ? CoordinateAxes::Y_GRID_MAJOR : CoordinateAxes::X_GRID_MAJOR;
        if (state[axis] == 0)
            axes->ClearFlags(grid | major);
        else if (state[axis] == 2)
            axes->AddFlags(grid | major);
        else {
            // State 1 has to clear the major bit as well: going back from 2 to 1 by adding the
            // grid bit alone would leave both set, and GridState would still say 2.
            axes->AddFlags(grid);
            axes->ClearFlags(major);
        }
    }
    Notify(kCodeView);
}

bool GraphGridCommand::DoAction()
{
    CoordinateAxes* axes = GetAxes();
    if (!axes) return false;
    DlgCoordGrid dialog(m_parent);
    dialog.SetFromAxes(*axes);
    // Cancelling ends here, before a state is recorded or the dialog's values reach the axes, and
    // false reports that nothing was done.
    if (dialog.Execute() == 0) return false;
    Record(false);
    dialog.SetToAxes(*axes);
    Record(true);
    GetData().SetDirty();
    Notify(kCodeView);
    return true;
}

bool GraphGridCommand::Undo()
{
    // The command can outlive its graph, and Apply uses the axes without a test of its own, so the
    // weak reference is checked first.
    if (!IsTargetAlive()) return false;
    Apply(m_before);
    return true;
}

bool GraphGridCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    Apply(m_after);
    return true;
}

// ---- GraphScalesCommand ----

GraphScalesCommand::GraphScalesCommand(XData& data, short xid, const SV::String& name,
                                       CoordinateAxes* axes, SV::Window* parent,
                                       uint16_t graphFlags)
    : GraphCommand(data, xid, axes, parent), m_graphFlags(graphFlags)
{
    EnableUndo(SV::String("Change scales of ") + name, true, true);
}

GraphScalesCommand::~GraphScalesCommand() = default;

// Takes the default rectangle, not the zoomed data range that the zoom command records. An axis
// counts as automatic when its FIXED flag is missing, and the logarithmic state is read from the
// map flags, which SetLog keeps in step with the axis flags.
void GraphScalesCommand::Record(bool after)
{
    Scales& s = after ? m_after : m_before;
    const CoordinateAxes* axes = GetAxes();
    const DRectangle& d = axes->GetDefaultRect();
    s.x1 = d.Left();
    s.y1 = d.Top();
    s.x2 = d.Right();
    s.y2 = d.Bottom();
    s.point3d = axes->Get3DPointRel();
    s.xAuto = !(axes->GetAllFlags() & CoordinateAxes::X_FIXED);
    s.yAuto = !(axes->GetAllFlags() & CoordinateAxes::Y_FIXED);
    s.xLog = axes->HasMapFlags(0x1);
    s.yLog = axes->HasMapFlags(0x10000);
}

// An automatic axis is handed over as 0 to 0 instead of the limits it had when recorded: with
// xAuto set, a recorded 2 to 8 is passed as 0 and 0. A fixed axis gets its recorded limits back
// unchanged.
void GraphScalesCommand::Apply(const Scales& s)
{
    const double x1 = s.xAuto ? 0 : s.x1, x2 = s.xAuto ? 0 : s.x2;
    const double y1 = s.yAuto ? 0 : s.y1, y2 = s.yAuto ? 0 : s.y2;
    CoordinateAxes* axes = GetAxes();
    axes->SetDefaultRect(x1, y1, x2, y2);
    SetLog(*axes, false, s.yLog);
    SetLog(*axes, true, s.xLog);
    axes->Set3DPointRel(s.point3d);
    Notify(kCodeView);
}

bool GraphScalesCommand::DoAction()
{
    CoordinateAxes* axes = GetAxes();
    if (!axes) return false;
    DlgCoordScales dialog(m_parent);
    dialog.SetFromAxes(*axes, m_graphFlags);
    if (dialog.Execute() == 0) return false;
    // The two records must enclose SetToAxes, since the first is what Undo restores and the second
    // what Redo restores.
    Record(false);
    dialog.SetToAxes(*axes);
    Record(true);
    GetData().SetDirty();
    Notify(kCodeView);
    return true;
}

bool GraphScalesCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    Apply(m_before);
    return true;
}

bool GraphScalesCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    Apply(m_after);
    return true;
}

// ---- GraphZoomCommand ----

GraphZoomCommand::GraphZoomCommand(XData& data, short xid, const SV::String& name,
                                   CoordinateAxes* axes, SV::Window* parent)
    : GraphCommand(data, xid, axes, parent)
{
    EnableUndo(SV::String("Zoom in ") + name, true, true);
}

GraphZoomCommand::~GraphZoomCommand() = default;

// The flags x and y say which axes this step touches; Apply leaves an axis alone when its flag is
// false. The range comes from the data rectangle, so it includes a zoom already in force.
void GraphZoomCommand::Record(bool after, bool x, bool y)
{
    Zoom& z = after ? m_after : m_before;
    const CoordinateAxes* axes = GetAxes();
    const DRectangle& d = axes->DataRect();
    z.x1 = d.Left();
    z.y1 = d.Top();
    z.x2 = d.Right();
    z.y2 = d.Bottom();
    z.xChanged = x;
    z.yChanged = y;
    z.xAuto = !(axes->GetAllFlags() & CoordinateAxes::X_FIXED);
    z.yAuto = !(axes->GetAllFlags() & CoordinateAxes::Y_FIXED);
}

// Each changed axis ends in one of three ways: a rising range is scaled to, an equal pair removes
// the zoom, and a falling range changes nothing. An automatic axis becomes 0 to 0 and so takes the
// second way. Y reads its lower end from the rectangle's bottom: y1 = 80 and y2 = 20 give
// ScaleY(20, 80).
void GraphZoomCommand::Apply(const Zoom& z)
{
    CoordinateAxes* axes = GetAxes();
    if (z.yChanged) {
        const double lo = z.yAuto ? 0 : z.y2, hi = z.yAuto ? 0 : z.y1;
        if (lo < hi)
            axes->ScaleY(lo, hi);
        else if (lo == hi)
            axes->Unscale();
    }
    // X follows y, so the Unscale call above cannot disturb an x range set here.
    if (z.xChanged) {
        const double lo = z.xAuto ? 0 : z.x1, hi = z.xAuto ? 0 : z.x2;
        if (hi > lo)
            axes->ScaleX(lo, hi);
        else if (lo == hi)
            axes->UnscaleX(-1);
    }
    Notify(kCodeView);
}

bool GraphZoomCommand::DoAction()
{
    CoordinateAxes* axes = GetAxes();
    if (!axes) return false;
    DlgZoomScales dialog(m_parent);
    dialog.SetFromAxes(*axes);
    if (dialog.Execute() == 0) return false;
    // The dialog can alter either axis, so both are marked as changed in both records.
    Record(false, true, true);
    dialog.SetToAxes(*axes);
    Record(true, true, true);
    Notify(kCodeView);
    return true;
}

// The two points may come in either order, as a drag can run in any direction; they are sorted
// here. X goes from the smaller to the larger pixel, y from the larger to the smaller, because
// device y grows downwards: a drag between y = 40 and y = 200 calls ScaleY(200, 40), lower data
// value first.
int32_t GraphZoomCommand::ZoomByMouse(const CoordinateAxes::Point& release,
                                      const CoordinateAxes::Point& press, const CoordDragParam& hit,
                                      bool x, bool y)
{
    CoordinateAxes* axes = GetAxes();
    if (!axes) return 0;
    Record(false, x, y);
    if (x) axes->ScaleX(std::min(release.X(), press.X()), std::max(release.X(), press.X()), hit);
    if (y) axes->ScaleY(std::max(release.Y(), press.Y()), std::min(release.Y(), press.Y()), hit);
    Record(true, x, y);
    Notify(kCodeView);
    // Appended last, when both records are filled in; otherwise Redo would have no state to go to.
    AppendToUndoBuffer();
    return 1;
}

bool GraphZoomCommand::Undo()
{
    if (!IsTargetAlive()) return false;
    Apply(m_before);
    return true;
}

bool GraphZoomCommand::Redo()
{
    if (!IsTargetAlive()) return false;
    Apply(m_after);
    return true;
}

// ---- GraphCoordModeCommand ----

GraphCoordModeCommand::GraphCoordModeCommand(XData& data, short xid, const SV::String& name,
                                             CoordinateAxes* axes, SV::Window* parent, short mode)
    : GraphValueCommand(data, xid, SV::String("Change view mode of ") + name, axes, parent, mode,
                        kCodeMode)
{
}

GraphCoordModeCommand::~GraphCoordModeCommand() = default;

short GraphCoordModeCommand::GetValue() const
{
    return GetAxes()->GetCoordMode();
}

void GraphCoordModeCommand::SetValue(const short& mode)
{
    GetAxes()->SetCoordMode(mode);
}

// ---- GraphDrawModeCommand ----

GraphDrawModeCommand::GraphDrawModeCommand(XData& data, short xid, const SV::String& name,
                                           CoordinateAxes* axes, SV::Window* parent, short mode)
    : GraphValueCommand(data, xid, SV::String("Change draw mode of ") + name, axes, parent, mode,
                        kCodeView)
{
}

GraphDrawModeCommand::~GraphDrawModeCommand() = default;

short GraphDrawModeCommand::GetValue() const
{
    return GetAxes()->GetDrawMode();
}

void GraphDrawModeCommand::SetValue(const short& mode)
{
    GetAxes()->SetDrawMode(mode);
}

// ---- GraphHiddenLineCommand ----

GraphHiddenLineCommand::GraphHiddenLineCommand(XData& data, short xid, const SV::String& name,
                                               CoordinateAxes* axes, SV::Window* parent)
    : GraphValueCommand(data, xid, SV::String("Toogle hidden line in ") + name, axes, parent, 0,
                        kCodeView)
{
}

GraphHiddenLineCommand::~GraphHiddenLineCommand() = default;

// Masked down to the one bit, so that an undo step carries no other map flag.
int32_t GraphHiddenLineCommand::GetValue() const
{
    return GetAxes()->GetMapFlags() & CoordinateAxes::MAP_HIDDEN_LINE;
}

// The mask is needed because the value can be an inverted one: an old value of 0 becomes -1, with
// every bit set, and only the hidden-line bit of it may reach the map flags.
void GraphHiddenLineCommand::SetValue(const int32_t& bit)
{
    GetAxes()->SetMapFlags(CoordinateAxes::MAP_HIDDEN_LINE, bit);
}

// ---- Graph3DViewCommand ----

Graph3DViewCommand::Graph3DViewCommand(XData& data, short xid, const SV::String& name,
                                       CoordinateAxes* axes, SV::Window* parent)
    : GraphValueCommand(data, xid, SV::String("Change perspective point in ") + name, axes, parent,
                        CoordinateAxes::Point(), kCodePoint)
{
}

Graph3DViewCommand::~Graph3DViewCommand() = default;

CoordinateAxes::Point Graph3DViewCommand::GetValue() const
{
    return GetAxes()->Get3DPointRel();
}

void Graph3DViewCommand::SetValue(const CoordinateAxes::Point& point)
{
    GetAxes()->Set3DPointRel(point);
}

// The point arrives in device pixels but is read back through GetValue, so both m_old and m_new
// hold the relative form that SetValue takes. Undo therefore still fits after the window has
// changed its size.
int32_t Graph3DViewCommand::SetPointByMouse(const CoordinateAxes::Point& point)
{
    CoordinateAxes* axes = GetAxes();
    if (!axes) return 0;
    m_old = GetValue();
    axes->Set3DPoint(point);
    m_new = GetValue();
    Changed();
    AppendToUndoBuffer();
    return 1;
}

// ---- factory ----

XCommand* CreateGraphViewCommand(unsigned short id, XData& data, short xid, const SV::String& name,
                                 CoordinateAxes* axes, SV::Window* parent, uint16_t graphFlags)
{
    // The result is a new object that the caller owns, or null, which callers have to test for.
    if (!axes) return nullptr;
    switch (id) {
    case 3101:
        return new GraphGridCommand(data, xid, name, axes, parent);
    case 3102:
        return new GraphScalesCommand(data, xid, name, axes, parent, graphFlags);
    case 3103:
    case 3104:
    case 3105:
        // Ids 3103, 3104 and 3105 give the coordinate modes 1, 2 and 3.
        return new GraphCoordModeCommand(data, xid, name, axes, parent, short(id - 3102));
    case 3106:
        return new GraphZoomCommand(data, xid, name, axes, parent);
    case 3108:
    case 3109:
    case 3110:
        // Draw modes count from 0: ids 3108, 3109 and 3110 give 0, 1 and 2.
        return new GraphDrawModeCommand(data, xid, name, axes, parent, short(id - 3108));
    case 3112:
        return new GraphHiddenLineCommand(data, xid, name, axes, parent);
    case 3113:
        return new Graph3DViewCommand(data, xid, name, axes, parent);
    default:
        // Ids 3107 and 3111 lie inside the range but have no command, so they end here too.
        return nullptr;
    }
}
