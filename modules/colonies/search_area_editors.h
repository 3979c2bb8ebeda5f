#pragma once
// The editors of the search areas, scaling editors that also allow edge
// editing and rotation (flags 0x1f):
// - CircularSearchAreaEditor: a new dish is drawn by dragging across its
//   diameter; in edge mode a double click or Insert adds a divider through
//   the centre and the pointer, Delete removes the divider under it;
// - RectangularSearchAreaEditor: the same for the dividers of a
//   rectangular dish, added near its sides;
// - MicrotiterEditor: a new plate is drawn by dragging from corner to
//   corner of its outline (the cells of its wells tile it); in edge mode a
//   press on a well drags its centre within the middle half of its grid
//   cell; elsewhere the plate itself is moved, scaled (keeping its aspect
//   until a well was dragged) or rotated.
// A change of an existing area is saved as a ChangeSearchAreaCommand, whose
// undo gives back the segments from before with their colonies.

#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/geometry.h"

#include <memory>

class SearchAreaEditor : public XScaleableEditor
{
public:
    SearchAreaEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~SearchAreaEditor() override;

    // A double click adds a divider; it does not end the editing.
    bool EndsOnDoubleClick() const override { return false; }

protected:
    // A new area as the library creates it; a changed one as a change of
    // the search area with its segments.
    bool SaveData() override;
    // Insert adds a divider at the pointer, Delete removes the one under
    // it, in edge mode without a drag (used either way); true when taken.
    bool DividerKey(const SV::KeyEvent& event);
    // A double click in edge mode adds a divider at the press.
    bool DividerClick(XMouse* mouse);
    // The divider through the image point of the working copy.
    virtual void AddDivider(const SV::T_POINT<int32_t>& point) = 0;
};

class CircularSearchAreaEditor : public SearchAreaEditor
{
public:
    CircularSearchAreaEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~CircularSearchAreaEditor() override;

    // Mode 2: the drag from the press spans a diameter.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void LeftDown(XMouse* mouse) override;
    bool KeyInput(const SV::KeyEvent& event) override;

protected:
    void AddDivider(const SV::T_POINT<int32_t>& point) override;
};

class RectangularSearchAreaEditor : public SearchAreaEditor
{
public:
    RectangularSearchAreaEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~RectangularSearchAreaEditor() override;

    void LeftDown(XMouse* mouse) override;
    bool KeyInput(const SV::KeyEvent& event) override;

protected:
    void AddDivider(const SV::T_POINT<int32_t>& point) override;
};

class MicrotiterEditor : public SearchAreaEditor
{
public:
    MicrotiterEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~MicrotiterEditor() override;

    // Mode 2: the drag from the press spans the plate's outline; mode 3: a
    // press on a well drags its centre.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;

    // The image rectangle (middle half of its cell) a well's centre moves in.
    SV::T_RECTANGLE<int32_t> WellClip(int32_t well) const;
    // The first well whose square of half its pixel diameter holds the
    // image point; -1 for none.
    int32_t WellAt(const SV::T_POINT<int32_t>& point) const;

protected:
    void AddDivider(const SV::T_POINT<int32_t>&) override {}
};

// The drag from corner to corner of a new plate's outline.
class PlateDragAction : public DragAction
{
public:
    PlateDragAction(MicrotiterEditor& editor, const SV::T_POINT<int32_t>& anchor);
    uint16_t Id() const override { return 2; }
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    SV::T_POINT<int32_t> m_anchor;
};

// The drag across the diameter of a new circular dish.
class CSADragAction : public DragAction
{
public:
    CSADragAction(CircularSearchAreaEditor& editor, const SV::T_POINT<int32_t>& anchor);
    uint16_t Id() const override { return 2; }
    void drag(const SV::T_POINT<int32_t>& point) override;

    const SV::T_POINT<int32_t>& GetAnchor() const { return m_anchor; }

private:
    SV::T_POINT<int32_t> m_anchor;
};
