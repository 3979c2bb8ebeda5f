#pragma once
// Key actions: one cursor-key step of an overlay editor. The editor asks
// itself for the action that fits the place of the screen pointer, executes
// it once per key event and keeps it until the next key or until its 250 ms
// key timer runs out.

#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>

class DragAction;
class XOverlayEditor;

class KeyAction
{
public:
    explicit KeyAction(XOverlayEditor& editor) : m_editor(editor) {}
    KeyAction(const KeyAction&) = delete;
    KeyAction& operator=(const KeyAction&) = delete;
    virtual ~KeyAction();

    virtual uint16_t Id() const { return 0; }
    virtual void Execute() {}

protected:
    XOverlayEditor& m_editor;
};

// Moves the overlay and the pointer with it.
class KeyMove : public KeyAction
{
public:
    KeyMove(XOverlayEditor& editor, const SV::T_POINT<int32_t>& step)
        : KeyAction(editor), m_step(step)
    {
    }
    uint16_t Id() const override { return 1; }
    void Execute() override;

private:
    SV::T_POINT<int32_t> m_step;
};

// One scaling step of a scale handle: the moved point goes by the step.
class KeyScale : public KeyAction
{
public:
    KeyScale(XOverlayEditor& editor, const SV::T_POINT<int32_t>& fixed,
             const SV::T_POINT<int32_t>& moved, const SV::T_POINT<int32_t>& step, int32_t handle,
             uint16_t flags)
        : KeyAction(editor), m_fixed(fixed), m_moved(moved), m_step(step), m_handle(handle),
          m_flags(flags)
    {
    }
    uint16_t Id() const override { return 2; }
    void Execute() override;

private:
    SV::T_POINT<int32_t> m_fixed;
    SV::T_POINT<int32_t> m_moved;
    SV::T_POINT<int32_t> m_step;
    int32_t m_handle;
    uint16_t m_flags;
};

// The rotation a drag from handle - step to the handle would make.
class KeyRotate : public KeyAction
{
public:
    KeyRotate(XOverlayEditor& editor, const SV::T_POINT<int32_t>& centre,
              const SV::T_POINT<int32_t>& handlePoint, const SV::T_POINT<int32_t>& step,
              int32_t handle)
        : KeyAction(editor), m_centre(centre), m_handlePoint(handlePoint), m_step(step),
          m_handle(handle)
    {
    }
    uint16_t Id() const override { return 3; }
    void Execute() override;

private:
    SV::T_POINT<int32_t> m_centre;
    SV::T_POINT<int32_t> m_handlePoint;
    SV::T_POINT<int32_t> m_step;
    int32_t m_handle;
};

class KeyMoveEdge : public KeyAction
{
public:
    KeyMoveEdge(XOverlayEditor& editor, int32_t edge, const SV::T_POINT<int32_t>& step)
        : KeyAction(editor), m_edge(edge), m_step(step)
    {
    }
    uint16_t Id() const override { return 4; }
    void Execute() override;

private:
    int32_t m_edge;
    SV::T_POINT<int32_t> m_step;
};

// A drag action driven by keys: each step drags it by the step and puts the
// screen pointer on its new last point. Owns the drag action.
class KeyDragAction : public KeyAction
{
public:
    KeyDragAction(DragAction* action, const SV::T_POINT<int32_t>& step);
    // The step is the key's unit direction times the count.
    KeyDragAction(DragAction* action, short keyCode, short count);
    ~KeyDragAction() override;
    uint16_t Id() const override;
    void Execute() override;
    const SV::T_POINT<int32_t>& GetStep() const { return m_step; }

    // Unit direction of a cursor key code (low 12 bits); (0, 0) for others.
    static SV::T_POINT<int32_t> KeyDirection(uint16_t keyCode);

private:
    std::unique_ptr<DragAction> m_action;
    SV::T_POINT<int32_t> m_step;
};
