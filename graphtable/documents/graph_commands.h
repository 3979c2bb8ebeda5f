#pragma once
// The undoable commands that change the view of a graph: grid, scales,
// zoom, coordinate mode, draw mode, hidden lines and the 3D perspective
// point. Each enters the evaluation's undo history under its prefix and
// the graph's name; after each change the active control panel hears of it
// and the graph's window is drawn again.

#include "framework/data/x_command.h"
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

    CoordinateAxes* GetAxes() const { return m_axes; }
    short GetExtensionId() const { return m_xid; }

protected:
    // Framework message 5 with the code to the active control, then the
    // extension's window drawn again; nothing without an extension id.
    void Notify(int32_t code) const;

    CoordinateAxes* m_axes;
    SV::Window* m_parent;
    short m_xid;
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

class GraphCoordModeCommand : public GraphCommand
{
public:
    GraphCoordModeCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                          SV::Window* parent, short mode);
    ~GraphCoordModeCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new GraphCoordModeCommand(*this); }
    bool DoAction() override;

private:
    short m_old = 0;
    short m_new;
};

class GraphDrawModeCommand : public GraphCommand
{
public:
    GraphDrawModeCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                         SV::Window* parent, short mode);
    ~GraphDrawModeCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new GraphDrawModeCommand(*this); }
    bool DoAction() override;

private:
    short m_new;
    short m_old = 0;
};

class GraphHiddenLineCommand : public GraphCommand
{
public:
    GraphHiddenLineCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                           SV::Window* parent);
    ~GraphHiddenLineCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new GraphHiddenLineCommand(*this); }
    bool DoAction() override;

private:
    int32_t m_before = 0;
};

class Graph3DViewCommand : public GraphCommand
{
public:
    Graph3DViewCommand(XData& data, short xid, const SV::String& name, CoordinateAxes* axes,
                       SV::Window* parent);
    ~Graph3DViewCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new Graph3DViewCommand(*this); }
    // Nothing: the point is set by the mouse.
    bool DoAction() override { return false; }

    int32_t SetPointByMouse(const CoordinateAxes::Point& point);

private:
    CoordinateAxes::Point m_before;
    CoordinateAxes::Point m_after;
};

// The command of a graph menu or drag id (3101 to 3113) for a graph, or
// null for another id; graphFlags as GraphData's.
XCommand* CreateGraphViewCommand(unsigned short id, XData& data, short xid, const SV::String& name,
                                 CoordinateAxes* axes, SV::Window* parent, uint16_t graphFlags);
