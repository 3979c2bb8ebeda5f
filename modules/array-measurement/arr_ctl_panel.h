#pragma once
// What the side panels of the two array controls (definition and
// measurement) are built from:
// - ArrCtlPanelWindow: a control panel that is also told which study it
//   serves (InitVariant), when the grid editor of the evaluation changes
//   (EditorChanged) and when that editor's values changed
//   (RefreshFromEditor). Its destruction ends the diameter, mobility and
//   threshold pick editors (ids 4004 to 4017), whose handlers write into a
//   panel's fields.
// - ArrCtlPanelList, InitPanelVariant, NotifyPanelEditor: a panel list and
//   the two notices handed to its array panels.
// - MenuCtlSubWindow: a parameter sub-window that a panel shows and hides
//   in place; it paints nothing of its own.
// - PanelEdit: an edit panel with OK and Cancel that end its grid editor.
// - PanelGridSelection: the selection level of the grid and two display
//   switches.
// - PanelParameter: the page chooser of the slide settings.
// - MobilityCtl: a numeric field that shows 0 as " unrestricted ".
//
// Panels are built from the module's panel resources (the manager of the
// control that owns them) as children of the control's window. A deriving
// panel builds its controls through Controls() while the record is open
// and ends it with Controls().EndRecord().
//
// Decisions kept in this file:
// - The pick editors are ended in every document window of every open
//   evaluation, not only in the active evaluation's window: the handler of
//   an editor running in another evaluation's window would otherwise keep
//   writing into the field of a panel that is gone. Controls bound to such
//   an editor must be built through Controls(), which outlive the
//   destructor that ends it.
// - The check boxes of PanelGridSelection are the grid's select-mode bits:
//   2 selects every repetition of a spot, 4 hides the grid (no events, no
//   painting). The pressed selection item shows the result data's edit
//   level.

#include "framework/panels/ctl_panel_list.h"
#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/field.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>

class CtlMenuWindow;
class GridDocData;
class XControl;
class XEditor;
class XToolBox;

namespace SV {
class CheckBox;
class FixedText;
class ListBox;
class PushButton;
class ToolBox;
} // namespace SV

// Which study a panel serves (InitVariant).
enum : int
{
    ARR_PANEL_FILTER = 0,
    ARR_PANEL_SLIDE = 1,
};

// The pick editors that panels start (diameter, mobility, threshold).
constexpr uint16_t ARR_PICK_EDITOR_FIRST = 4004;
constexpr uint16_t ARR_PICK_EDITOR_LAST = 4017;

// Ends, without applying, every pick editor that runs in a document window
// of an open evaluation.
void EndClickEditor();

class ArrCtlPanelWindow : public CtlPanelWindow, public SV::LinkHdl
{
public:
    // A panel of the control's window from the module's panel resource; the
    // record is open for the deriving panel's controls.
    ArrCtlPanelWindow(XControl& control, uint16_t resource);
    ArrCtlPanelWindow(const ArrCtlPanelWindow&) = delete;
    ArrCtlPanelWindow& operator=(const ArrCtlPanelWindow&) = delete;
    ~ArrCtlPanelWindow() override;

    // The study the panel serves: ARR_PANEL_FILTER or ARR_PANEL_SLIDE.
    virtual void InitVariant(int variant);
    // The grid editor of the evaluation changed; null when none runs.
    virtual void EditorChanged(XEditor* editor);
    // The running editor's values changed.
    virtual void RefreshFromEditor();

    XControl& GetControl() const { return m_control; }
    // The array result data of the panel's evaluation, or null.
    GridDocData* GetTable() const;

private:
    XControl& m_control;
};

class ArrCtlPanelList : public CtlPanelList
{
public:
    explicit ArrCtlPanelList(bool owns = true) : CtlPanelList(owns) {}
};

// InitVariant or EditorChanged for every array panel of the list, in list
// order; plain control panels are passed over.
void InitPanelVariant(CtlPanelList& list, int variant);
void NotifyPanelEditor(CtlPanelList& list, XEditor* editor);

class MenuCtlSubWindow : public SV::Window
{
public:
    explicit MenuCtlSubWindow(SV::Window* parent, uint32_t style = 0);
    MenuCtlSubWindow(SV::Window* parent, const SV::ResId& resId);
    ~MenuCtlSubWindow() override;
    // The panel's background shows through.
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
};

class PanelEdit : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 260;

    // OK and Cancel (both id 1) from the resource; the editor may be null.
    PanelEdit(XControl& control, uint16_t resource = RID, XEditor* editor = nullptr);
    ~PanelEdit() override;

    // Keeps the editor; the panel is enabled exactly with one.
    void EditorChanged(XEditor* editor) override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    XEditor* GetEditor() const { return m_editor; }
    SV::PushButton* GetOKButton() const { return m_ok; }
    SV::PushButton* GetCancelButton() const { return m_cancel; }

    // End the editor keeping (OK) or dropping (Cancel) its changes;
    // nothing without one.
    int32_t OKHdl(SV::PushButton* button);
    int32_t CancelHdl(SV::PushButton* button);

protected:
    // A deriving panel with a sub-panel: the buttons go below it and the
    // panel takes the height that holds them.
    void PlaceButtonsBelow(const SV::Window& sub);
    void ForgetEditor() { m_editor = nullptr; }

private:
    XEditor* m_editor;
    SV::PushButton* m_ok = nullptr;
    SV::PushButton* m_cancel = nullptr;
};

class PanelGridSelection : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 262;
    enum : uint16_t
    {
        TOOL_MARK = 1901,
        TOOL_FIELDS = 1260,
        TOOL_BLOCKS = 1261,
        TOOL_SPOTS = 1262,
    };
    // The grid's select-mode bits of the two check boxes.
    enum : uint16_t
    {
        SELECT_REPETITIONS = 0x2,
        HIDE_OVERLAY = 0x4,
    };

    explicit PanelGridSelection(XControl& control);
    ~PanelGridSelection() override;

    void UpdatePanel() override;
    void AddItems(CtlMenuWindow* menu) override;
    void RemoveItems(CtlMenuWindow* menu) override;

    XToolBox* GetTools() const { return m_tools; }
    SV::CheckBox* GetRepetitionsBox() const { return m_repetitions; }
    SV::CheckBox* GetHideBox() const { return m_hide; }

    int32_t ToolHdl(SV::ToolBox* box);
    int32_t RepetitionsHdl(SV::CheckBox* box);
    int32_t HideHdl(SV::CheckBox* box);

private:
    SV::FixedText* m_title = nullptr;
    XToolBox* m_tools = nullptr;
    SV::CheckBox* m_repetitions = nullptr;
    SV::CheckBox* m_hide = nullptr;
};

class PanelParameter : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 272;

    // The handler is called with the list box whenever a page is chosen.
    PanelParameter(XControl& control, const SV::Link& select);
    ~PanelParameter() override;

    // Page n (1 for the first) chosen as the user would.
    void SelectPage(uint16_t page);
    SV::ListBox* GetList() const { return m_list; }

private:
    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_list = nullptr;
};

class MobilityCtl : public SV::NumericField
{
public:
    MobilityCtl(SV::Window* parent, const SV::ResId& resId);
    explicit MobilityCtl(SV::Window* parent, uint32_t style = SV::WB_BORDER | SV::WB_SPIN);
    ~MobilityCtl() override;

    // 0 shows " unrestricted ", any other value the number.
    void SetValue(int32_t value) override;
};
