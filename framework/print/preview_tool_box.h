#pragma once
// The two tool-box controls of the main window's top row: a push button on
// the left and a tool box filling the rest. PreviewToolBox drives the print
// preview ("Close" and the page items), EvaluationToolBox the evaluation
// mode ("Evaluation..." and the open item).

#include "platform/sv/control.h"

#include <cstdint>

class XToolBox;

namespace SV {
class PushButton;
class ResId;
} // namespace SV

// Ids of the preview tool box's items.
constexpr uint16_t PREVIEW_ITEM_PREVIOUS = 1604;
constexpr uint16_t PREVIEW_ITEM_NEXT = 1605;
constexpr uint16_t PREVIEW_ITEM_TWOPAGES = 1606;
constexpr uint16_t PREVIEW_ITEM_CLOSE = 1607;
constexpr uint16_t PREVIEW_ITEM_ONEPAGE = 1608;

// Resource ids (type Control) of the two controls.
constexpr uint16_t RID_PREVIEW_TOOLBOX = 1004;
constexpr uint16_t RID_EVALUATION_TOOLBOX = 1005;

// A push button at the left and a tool box beside it.
class ButtonToolBoxControl : public SV::Control
{
public:
    ~ButtonToolBoxControl() override;
    ButtonToolBoxControl(const ButtonToolBoxControl&) = delete;
    ButtonToolBoxControl& operator=(const ButtonToolBoxControl&) = delete;

    SV::PushButton* GetPushButton() const { return m_button; }
    XToolBox* GetToolBox() const { return m_toolBox; }

    // Places the button at the top (keeping its width and x position bx,
    // one pixel less than the control's height) and the tool box at
    // 2 bx + button width + gap over the rest of the control.
    void Resize() override;
    // The width that shows the button and every item of the tool box.
    short GetNeededWidth() const;

protected:
    // Loads push button 1 and tool box 1 from the control's resource.
    ButtonToolBoxControl(SV::Window* parent, const SV::ResId& resId, short gap);
    // Empty button and tool box.
    ButtonToolBoxControl(SV::Window* parent, uint32_t style, short gap);

    SV::PushButton* m_button = nullptr;
    XToolBox* m_toolBox = nullptr;
    short m_gap = 0;
};

class PreviewToolBox : public ButtonToolBoxControl
{
public:
    PreviewToolBox(SV::Window* parent, const SV::ResId& resId);
    PreviewToolBox(SV::Window* parent, uint32_t style = 0);
};

class EvaluationToolBox : public ButtonToolBoxControl
{
public:
    EvaluationToolBox(SV::Window* parent, const SV::ResId& resId);
    EvaluationToolBox(SV::Window* parent, uint32_t style = 0);
};
