#pragma once
// The application's main window: the MDI frame of the document windows,
// with the main tool box across the top, the mouse, display and evaluation
// tool boxes beside it, the status bar at the bottom and the control area
// (the menu window of the current control) at the right edge. It opens
// dropped files.

#include "platform/sv/bitmap.h"
#include "platform/sv/geometry.h"
#include "platform/sv/window.h"

#include <cstdint>

class EvaluationToolBox;
class PreviewToolBox;
class XApp;
class XControl;
class XToolBox;

namespace SV {
class DropEvent;
class MouseEvent;
class StatusBar;
} // namespace SV

class XAppWin : public SV::WorkWindow
{
public:
    // Resource ids of the window's parts.
    enum : unsigned short
    {
        RID_MAIN_BOX = 1000,
        RID_MOUSE_ITEMS = 1001,
        RID_MOUSE_BOX = 1003,
        RID_PREVIEW_BOX = 1004,
        RID_EVALUATION_BOX = 1005,
        RID_DISPLAY_BOX = 1006,
        RID_ICON = 1000,
    };
    // Width of the control area without a current control.
    static constexpr short NO_CONTROL_WIDTH = 185;
    // Control width given by SetControl until ShowControl measures.
    static constexpr short DEFAULT_CONTROL_WIDTH = 183;

    XAppWin();
    ~XAppWin() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void Resize() override;
    bool Drop(const SV::DropEvent& event) override;
    bool QueryDrop(const SV::DropEvent& event) override;
    bool Close() override;

    // The largest size of a document window.
    SV::T_SIZE<short> GetMaxChildSize() const;
    // (0, 0) to the largest size less one.
    SV::T_RECTANGLE<short> GetMDIRect() const;
    void SetControl(XControl* control);
    void ShowControl(XControl* control, bool show);
    void SetControlPos(XControl* control, bool statusVisible);
    XControl* GetControl() const { return m_control; }

    short GetBoxHeight() const { return m_boxHeight; }
    short GetBarHeight() const { return m_barHeight; }
    short GetControlWidth() const { return m_controlWidth; }

    // The program's icon (resource 1000), which document windows without one
    // of their own show too.
    const SV::Bitmap& GetIcon() const { return m_icon; }
    SV::StatusBar* GetStatusBar() const { return m_statusBar; }
    XToolBox* GetMainBox() const { return m_mainBox; }
    XToolBox* GetMouseBox() const { return m_mouseBox; }
    XToolBox* GetMouseItems() const { return m_hiddenBox; }
    XToolBox* GetDisplayBox() const { return m_displayBox; }
    PreviewToolBox* GetPreviewBox() const { return m_previewBox; }
    EvaluationToolBox* GetEvaluationBox() const { return m_evaluationBox; }

    // While a print-preview window is set it replaces the tool boxes and
    // fills the document area.
    void SetPreviewWindow(SV::Window* window);
    SV::Window* GetPreviewWindow() const { return m_previewWindow; }

private:
    bool IsStatusVisible() const;

    SV::StatusBar* m_statusBar = nullptr;
    XToolBox* m_mainBox = nullptr;
    XToolBox* m_mouseBox = nullptr;
    PreviewToolBox* m_previewBox = nullptr;
    XToolBox* m_displayBox = nullptr; // owned by the preview tool box's owner (this)
    EvaluationToolBox* m_evaluationBox = nullptr;
    XToolBox* m_hiddenBox = nullptr;
    SV::Bitmap m_icon;
    short m_boxHeight = 0;
    short m_barHeight = 0;
    short m_controlWidth = 0;
    XApp* m_app = nullptr;
    XControl* m_control = nullptr;
    SV::Window* m_previewWindow = nullptr;
};
