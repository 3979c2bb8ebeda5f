#pragma once
// Drag actions: one object per mouse gesture of an overlay editor. The
// editor asks itself for the action that fits the spot where the button went
// down (the body, an edge handle, a scaling or rotation handle), feeds it each
// new raw mouse point and deletes it at the button-up. An action changes the
// overlay only through the editor's geometry operations, so that the editor
// redraws, recomputes its bounds and sends its events.

#include "base/geometry/d_point.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class XOverlayEditor;

// Scale flags of ScaleAction and KeyScale.
enum : uint16_t
{
    SCALE_VERTICAL_ONLY = 0x01,
    SCALE_HORIZONTAL_ONLY = 0x02,
    SCALE_KEEP_DIAGONAL = 0x04,
    SCALE_RIGHT_SIDE = 0x08,  // for editors only
    SCALE_BOTTOM_SIDE = 0x10, // for editors only
};

class DragAction
{
public:
    DragAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start);
    DragAction(const DragAction&) = delete;
    DragAction& operator=(const DragAction&) = delete;
    virtual ~DragAction();

    virtual uint16_t Id() const { return 0; }
    // Records the point as the last one and marks the action moved; every
    // kind ends its own step this way.
    virtual void drag(const SV::T_POINT<int32_t>& point);

    bool HasMoved() const { return m_moved; }
    bool WillMove(const SV::T_POINT<int32_t>& point) const { return point != m_last; }
    const SV::T_POINT<int32_t>& GetLastPoint() const { return m_last; }
    XOverlayEditor& GetEditor() const { return m_editor; }
    // Device rectangle the mouse is confined to while dragging; empty: none.
    const SV::T_RECTANGLE<short>& GetClipRect() const { return m_clip; }
    void SetClipRect(const SV::T_RECTANGLE<short>& rect) { m_clip = rect; }

protected:
    XOverlayEditor& m_editor;
    SV::T_POINT<int32_t> m_last;
    bool m_moved = false;
    SV::T_RECTANGLE<short> m_clip{0, 0, SV::T_RECTANGLE<short>::EMPTY,
                                  SV::T_RECTANGLE<short>::EMPTY};
};

class MoveAction : public DragAction
{
public:
    MoveAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start)
        : DragAction(editor, start)
    {
    }
    uint16_t Id() const override { return 1; }
    void drag(const SV::T_POINT<int32_t>& point) override;
};

// Scaling about a fixed point, by the scale flags.
class ScaleAction : public DragAction
{
public:
    ScaleAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start, uint16_t flags,
                const SV::T_POINT<int32_t>& fixed);
    uint16_t Id() const override { return 2; }
    void drag(const SV::T_POINT<int32_t>& point) override;

    // One scaling step from last towards next about fixed, as a drag makes
    // it; returns the point actually reached (the flags constrain next).
    static SV::T_POINT<int32_t> ScaleStep(XOverlayEditor& editor, const SV::T_POINT<int32_t>& last,
                                          const SV::T_POINT<int32_t>& next,
                                          const SV::T_POINT<int32_t>& fixed, uint16_t flags,
                                          double ratio);
    // The slope kept with flag 0x04: dy / dx from fixed to start, 1 for equal x.
    static double DiagonalRatio(const SV::T_POINT<int32_t>& start,
                                const SV::T_POINT<int32_t>& fixed);

private:
    SV::T_POINT<int32_t> m_fixed;
    uint16_t m_flags;
    double m_ratio = 0.0;
};

class RotateAction : public DragAction
{
public:
    RotateAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start,
                 const SV::T_POINT<int32_t>& centre)
        : DragAction(editor, start), m_centre(centre)
    {
    }
    uint16_t Id() const override { return 3; }
    void drag(const SV::T_POINT<int32_t>& point) override;

    // Rotates the editor's overlay about centre by the angle of sine s and
    // cosine c.
    static void RotateAbout(XOverlayEditor& editor, const DPoint& centre, double s, double c);

private:
    SV::T_POINT<int32_t> m_centre;
};

class MoveEdgeAction : public DragAction
{
public:
    MoveEdgeAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start, int32_t edge)
        : DragAction(editor, start), m_edge(edge)
    {
    }
    uint16_t Id() const override { return 4; }
    void drag(const SV::T_POINT<int32_t>& point) override;
    int32_t GetEdgeIndex() const { return m_edge; }

protected:
    int32_t m_edge;
};

// Keeps a and b and maps the moving point onto the line through the base
// point (b for a mode other than 0, else the middle of a and b) along c - b.
class ScaleAlongLineAction : public DragAction
{
public:
    ScaleAlongLineAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start, const DPoint& a,
                         const DPoint& b, const DPoint& c, uint16_t mode);
    uint16_t Id() const override { return 5; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    DPoint m_a, m_b, m_c;
    DPoint m_base;
    DPoint m_moving;
    DPoint m_direction;
};

// Uniform scaling about a centre, following the pointer along centre -> p.
class ScaleCentralAction : public DragAction
{
public:
    ScaleCentralAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start,
                       const DPoint& centre, const DPoint& p);
    uint16_t Id() const override { return 6; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    DPoint m_centre;
    DPoint m_p;
    DPoint m_moving;
    DPoint m_direction;
    DPoint m_normal;
    DPoint m_centrePlusNormal;
};

class MoveEdgeAlongLineAction : public MoveEdgeAction
{
public:
    MoveEdgeAlongLineAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start, int32_t edge,
                            const DPoint& a, const DPoint& b)
        : MoveEdgeAction(editor, start, edge), m_a(a), m_b(b), m_direction(b - a)
    {
    }
    uint16_t Id() const override { return 7; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    DPoint m_a, m_b;
    DPoint m_direction;
};

// Rotation kept inside the open interval (minimum, maximum) of the summed
// angle, in the units of Angle (radians).
class ConstrainedRotateAction : public DragAction
{
public:
    ConstrainedRotateAction(XOverlayEditor& editor, const SV::T_POINT<int32_t>& start,
                            const DPoint& centre, double angle, double minimum, double maximum)
        : DragAction(editor, start), m_angle(angle), m_minimum(minimum), m_maximum(maximum),
          m_centre(centre)
    {
    }
    uint16_t Id() const override { return 8; }
    void drag(const SV::T_POINT<int32_t>& point) override;
    double GetAngle() const { return m_angle; }

private:
    double m_angle;
    double m_minimum;
    double m_maximum;
    DPoint m_centre;
};
