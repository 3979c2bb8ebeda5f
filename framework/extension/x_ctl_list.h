#pragma once
// The loaded controls: an extension list whose active entry is the active
// control, with the mouse control, which receives the mouse modes of the
// document windows and paints its overlays on top of the others'.

#include "framework/extension/x_app_ext_list.h"

class XControl;

class XCtlList : public XAppExtList
{
public:
    XCtlList() = default;
    ~XCtlList() override;

    // Also forgets the entry as mouse control and as the main window's
    // shown control.
    void DeActivate(XAppExtension* const& entry, SV::Window* mainWindow) override;
    // Every control but the mouse control in list order, then the mouse
    // control.
    void PaintOverlaysAll(short kind, XOutput& output, XData& data) override;

    XAppExtension* GetMouseCtl() const { return m_mouseCtl; }
    void SetMouseCtl(XAppExtension* control) { m_mouseCtl = control; }

protected:
    // A control is deactivated in every document window, terminated, and
    // loses its open and active flags.
    void TerminateExt(XAppExtension* entry) override;

private:
    XAppExtension* m_mouseCtl = nullptr;
};
