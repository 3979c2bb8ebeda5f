#pragma once
// The undoable commands that change the view of a graph: grid, scales,
// zoom, coordinate mode, draw mode, hidden lines and the 3D perspective
// point. Each enters the evaluation's undo history under its prefix and
// the graph's name; after each change the active control panel hears of it
// and the graph's window is drawn again. A command whose graph has been
// destroyed changes nothing.

#include "framework/data/x_command.h"
#include "framework/data/x_tracked.h"
#include "framework/data/x_value_command.h"
#include "graphtable/core/coordinate_axes.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {
class Window;
}

class GraphCommand : public XCommand
{
public:
    GraphCommand(XData& data, short xid, CoordinateAxes* axes, SV::Window* parent);
    GraphCommand(const GraphCommand& other) = default;

    // Null once the graph is gone.
    CoordinateAxes* GetAxes() const { return m_axes.Get(); }
    short GetExtensionId() const { return m_xid; }
    bool IsTargetAlive() const override { return m_axes.Get() != nullptr; }
    // Both change the same graph, which still lives.
    bool SameAxes(const GraphCommand& other) const
    {
        return IsTargetAlive() && m_axes.Address() == other.m_axes.Address();
    }

protected:
    // Framework message 5 with the code to the active control, then the
    // extension's window drawn again; nothing without an extension id.
    void Notify(int32_t code) const;

    XWeakRef<CoordinateAxes> m_axes;
    SV::Window* m_parent;
    short m_xid;
};

// A graph command that sets one value of the graph, with the notification
// code that follows each change.
template <class T> class GraphValueCommand : public XValueCommand<GraphCommand, T>
{
public:
    GraphValueCommand(XData& data, short xid, const SV::String& guiName, CoordinateAxes* axes,
                      SV::Window* parent, const T& value, int32_t code)
        : XValueCommand<GraphCommand, T>(value, data, xid, axes, parent), m_code(code)
    {
        this->EnableUndo(guiName, true, true);
    }
    GraphValueCommand(const GraphValueCommand& other) = default;

protected:
    void Changed() override { this->Notify(m_code); }
    bool SameTarget(const XValueCommand<GraphCommand, T>& other) const override
    {
        return this->SameAxes(other);
    }

private:
    int32_t m_code;
};

// Merge ids of the graph commands.
enum : int
{
    GRAPHMERGE_3D_VIEW = 3113,
};

class GraphGridCommand : public GraphCommand
{
public:
    GraphGridCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                     SV::Window* parent);
    ~GraphGridCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new GraphGridCommand(*this); }
    bool DoAction() override;

    // 0 no grid, 1 at all tics, 2 at major tics.
    static int32_t GridState(const CoordinateAxes& axes, bool y);
    void Record(bool after);

private:
    void Apply(const int32_t state[2]);

    int32_t m_before[2] = {0, 0};
    int32_t m_after[2] = {0, 0};
};

class GraphScalesCommand : public GraphCommand
{
public:
    struct Scales
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        CoordinateAxes::Point point3d;
        bool xAuto = true, yAuto = true, xLog = false, yLog = false;
    };

    GraphScalesCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                       SV::Window* parent, uint16_t graphFlags = 0);
    ~GraphScalesCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new GraphScalesCommand(*this); }
    bool DoAction() override;

    void Record(bool after);

private:
    void Apply(const Scales& s);

    uint16_t m_graphFlags;
    Scales m_before;
    Scales m_after;
};

class GraphZoomCommand : public GraphCommand
{
public:
    struct Zoom
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool xChanged = false, xAuto = true, yChanged = false, yAuto = true;
    };

    GraphZoomCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                     SV::Window* parent);
    ~GraphZoomCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new GraphZoomCommand(*this); }
    bool DoAction() override;

    // The zoom of a mouse drag (device points); enters the undo buffer.
    int32_t ZoomByMouse(const CoordinateAxes::Point& release, const CoordinateAxes::Point& press,
                        const CoordDragParam& hit, bool x, bool y);
    void Record(bool after, bool x, bool y);

private:
    void Apply(const Zoom& z);

    Zoom m_before;
    Zoom m_after;
};

class GraphCoordModeCommand : public GraphValueCommand<short>
{
public:
    GraphCoordModeCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                          SV::Window* parent, short mode);
    ~GraphCoordModeCommand() override;
    XCommand* clone() const override { return new GraphCoordModeCommand(*this); }

protected:
    short GetValue() const override;
    // Changing the mode unzooms.
    void SetValue(const short& mode) override;
};

class GraphDrawModeCommand : public GraphValueCommand<short>
{
public:
    GraphDrawModeCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                         SV::Window* parent, short mode);
    ~GraphDrawModeCommand() override;
    XCommand* clone() const override { return new GraphDrawModeCommand(*this); }

protected:
    short GetValue() const override;
    void SetValue(const short& mode) override;
};

// Toggles the hidden-line bit of the map flags.
class GraphHiddenLineCommand : public GraphValueCommand<int32_t>
{
public:
    GraphHiddenLineCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                           SV::Window* parent);
    ~GraphHiddenLineCommand() override;
    XCommand* clone() const override { return new GraphHiddenLineCommand(*this); }

protected:
    // The bit alone; the new value is its inverse, of which the bit is set.
    int32_t GetValue() const override;
    void SetValue(const int32_t& bit) override;
    int32_t NewValue(const int32_t& old) const override { return ~old; }
};

// The perspective point, per mille of the view.
class Graph3DViewCommand : public GraphValueCommand<CoordinateAxes::Point>
{
public:
    Graph3DViewCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                       SV::Window* parent);
    ~Graph3DViewCommand() override;
    XCommand* clone() const override { return new Graph3DViewCommand(*this); }
    // Nothing: the point is set by the mouse.
    bool DoAction() override { return false; }
    // Moves of the point in one drag are one undo step.
    int GetMergeId() const override { return GRAPHMERGE_3D_VIEW; }

    // The point at a device position; enters the undo buffer.
    int32_t SetPointByMouse(const CoordinateAxes::Point& point);

protected:
    CoordinateAxes::Point GetValue() const override;
    void SetValue(const CoordinateAxes::Point& point) override;
};

// The command of a graph menu or drag id (3101 to 3113) for a graph, or
// null for another id; graphFlags as GraphData's.
XCommand* CreateGraphViewCommand(unsigned short id, XData& data, short xid, const SV::String& name,
                                 CoordinateAxes* axes, SV::Window* parent, uint16_t graphFlags);
