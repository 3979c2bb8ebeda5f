#pragma once
// TextOverlayEditor: edits a text overlay in place together with the
// modeless text dialog; the text moves with the mouse and the cursor keys,
// and its one handle (the far corner of the text block) scales the font
// size through a FontScaleAction.

#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"

class TextOverlay;
class TextOverlayDialog;

class TextOverlayEditor : public XEditorWithHandles
{
public:
    TextOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    // Hides and deletes an open dialog first.
    ~TextOverlayEditor() override;

    // A creation (mode 1) opens the dialog.
    bool Start(const EventLink& link, OvrEditMode mode) override;
    // The bounds follow the text as last drawn.
    void Show() override;
    // The size handle scales the font; elsewhere the text moves.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // Opens the dialog when none is open and places it by the main window.
    bool LeftUp(XMouse* mouse) override;
    void NextEditMode() override { m_mode = OVREDIT_EDGES; }
    // One handle, at edge 1, in mode 3.
    bool SetupHandles() override;

    TextOverlayDialog* GetDialog() const { return m_dialog; }
    TextOverlay* GetText() const;
    void OpenDialog();

private:
    void PlaceDialog();

    TextOverlayDialog* m_dialog = nullptr;
};

// Scales the font of the edited text by the distance of the pointer from
// the text's anchor, along the line from the anchor through the handle.
class FontScaleAction : public DragAction
{
public:
    FontScaleAction(TextOverlayEditor& editor, const SV::T_POINT<int32_t>& handle,
                    const SV::T_POINT<int32_t>& anchor, double size);
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    TextOverlayEditor& m_textEditor;
    SV::T_POINT<int32_t> m_handle;
    SV::T_POINT<int32_t> m_anchor;
    double m_dx;
    double m_dy;
    double m_length;
    double m_size;
};
