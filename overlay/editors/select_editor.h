#pragma once
// SelectEditor: the rubber band with which the user selects overlays. The
// band is dragged open from the button-down; on release it goes with the
// modifier keys to the overlay lists as a select event: a band of at most
// 5 x 5 device pixels selects at a point, a larger one in its rectangle.

#include "overlay/editors/overlay_editor.h"

class SelectEditor : public XOverlayEditor
{
public:
    SelectEditor(XOutput& output, const OverlayPtr& area);
    ~SelectEditor() override;

    // Saving sends the select event; the editor hides, leaves the window,
    // sends 22 and deletes itself.
    bool End(bool save) override;
    void StartDown(XMouse* mouse) override;
    // The band collapses onto its origin and is scaled open from there.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    // Moves the band to the pointer, then takes the drag action.
    void LeftDown(XMouse* mouse) override;
    void NextEditMode() override { m_mode = OVREDIT_CREATE_DRAG; }
    void LinkMouse() override;
    void LinkDragMouse(XMouse* mouse) override;

    int32_t SelectMouseLeft(XMouse* mouse);
    int32_t DragSelectUp(XMouse* mouse);
    int32_t DragSelectCancel(XMouse* mouse);

protected:
    bool SaveData() override;
};
