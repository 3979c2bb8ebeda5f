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
    XControl* GetControl() const { return control_; }

    short GetBoxHeight() const { return boxHeight_; }
    short GetBarHeight() const { return barHeight_; }
    short GetControlWidth() const { return controlWidth_; }

    SV::StatusBar* GetStatusBar() const { return statusBar_; }
    XToolBox* GetMainBox() const { return mainBox_; }
    XToolBox* GetMouseBox() const { return mouseBox_; }
    XToolBox* GetMouseItems() const { return hiddenBox_; }
    XToolBox* GetDisplayBox() const { return displayBox_; }
    PreviewToolBox* GetPreviewBox() const { return previewBox_; }
    EvaluationToolBox* GetEvaluationBox() const { return evaluationBox_; }

    // While a print-preview window is set it replaces the tool boxes and
    // fills the document area.
    void SetPreviewWindow(SV::Window* window);
    SV::Window* GetPreviewWindow() const { return previewWindow_; }

private:
    bool IsStatusVisible() const;

    SV::StatusBar* statusBar_ = nullptr;
    XToolBox* mainBox_ = nullptr;
    XToolBox* mouseBox_ = nullptr;
    PreviewToolBox* previewBox_ = nullptr;
    XToolBox* displayBox_ = nullptr; // owned by the preview tool box's owner (this)
    EvaluationToolBox* evaluationBox_ = nullptr;
    XToolBox* hiddenBox_ = nullptr;
    SV::Bitmap icon_;
    short boxHeight_ = 0;
    short barHeight_ = 0;
    short controlWidth_ = 0;
    XApp* app_ = nullptr;
    XControl* control_ = nullptr;
    SV::Window* previewWindow_ = nullptr;
};
