/*
 * Builds and runs the panel column of the array measurement control. CreateControl stacks the
 * panels from top to bottom, taking the alignment and rating panels from a table of makers that
 * other sources fill at load time, and chooses them by the kind of study. From then on
 * EditorChanged decides what the column shows: the edit panel, the template list or the
 * measurement panels. Activation of an evaluation, a loaded configuration and messages from the
 * image and result extensions lead to it. The running offset m_y has a meaning only while
 * CreateControl places panels.
 */
#include "modules/array-measurement/array_measurement_control.h"

#include "array/display/grid_entry_editor.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/array_template_list.h"
#include "modules/array-measurement/template_panels.h"
#include "overlay/core/img_overlay_manager.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <array>

namespace {

// The table is a local static so that it exists at the first call, whichever source's registration
// object is initialised first. The empty braces make each place null until a maker is registered.
std::array<ArrMeaPanelMaker, size_t(ArrMeaPanel::COUNT)>& MeaMakers()
{
    static std::array<ArrMeaPanelMaker, size_t(ArrMeaPanel::COUNT)> makers{};
    return makers;
}

// The overlay type of the grid: the only overlays shown while the control
// is active on an image window.
constexpr uint16_t MEA_OVERLAY_GRID = 4499;

// The control's texts and pictures follow the definition control's.
constexpr unsigned short MEA_RESOURCE_OFFSET = 1;

} // namespace

void RegisterArrMeaPanel(ArrMeaPanel place, ArrMeaPanelMaker maker)
{
    // COUNT and values cast from outside the enumeration are ignored, since the place is used
    // directly as an index.
    if (place >= ArrMeaPanel::FILTER_ALIGNMENT && place < ArrMeaPanel::COUNT)
        MeaMakers()[size_t(place)] = maker;
}

ArrMeaPanelMaker GetArrMeaPanelMaker(ArrMeaPanel place)
{
    if (place < ArrMeaPanel::FILTER_ALIGNMENT || place >= ArrMeaPanel::COUNT) return nullptr;
    return MeaMakers()[size_t(place)];
}

// ------------------------------------------------------------- the control

ArrayMeasurementControl::ArrayMeasurementControl(const DynamicLibrary& library,
                                                 const char* moduleFile, const char* name)
    : XControl(library, moduleFile, name, MEA_RESOURCE_OFFSET)
{
}

ArrayMeasurementControl::~ArrayMeasurementControl() = default;

ArrCtlPanelWindow* ArrayMeasurementControl::Make(ArrMeaPanel place)
{
    ArrMeaPanelMaker maker = GetArrMeaPanelMaker(place);
    return maker ? maker(*this) : nullptr;
}

// A null panel, from a place without a maker, leaves m_y alone, so the next panel moves up without
// a gap. With m_y at 40, offset 2 and a panel 100 high, the panel stands at 42 and m_y becomes
// 142. Without a separator m_y does not advance, so such a panel has to be the last one placed.
void ArrayMeasurementControl::Place(CtlPanelWindow* panel, short offset, bool separator)
{
    if (!panel) return;
    panel->SetSizePixel(SV::T_SIZE<short>(PANEL_WIDTH, panel->GetSizePixel().Height()));
    m_measurement.AddPanel(panel);
    AddCtlPanelAtPos(panel, SV::T_POINT<short>(0, short(m_y + offset)));
    if (separator) {
        AddSeparator(panel);
        m_y = short(m_y + offset + panel->GetSizePixel().Height());
    }
}

void ArrayMeasurementControl::CreateControl()
{
    // The panels are built with this control's resources current; the previous manager must be put
    // back on leaving, so an early return in between would have to restore it too.
    SV::ResMgr* previous = SetResManager();
    m_y = 0;
    AddSeparator(nullptr);

    // The edit panel takes the whole column while the template editor runs.
    m_editTemplate = new PanelEditTemplate(*this);
    m_editTemplate->Hide();
    m_editTemplate->SetPosPixel(SV::T_POINT<short>(0, short(m_y + 1)));
    m_edit.AddPanel(m_editTemplate);

    // Has to be placed before the other measurement panels: ToggleTemplateSelection keeps index 0
    // of the list on screen and hides from index 1.
    m_template = new PanelMeaTemplate(*this);
    Place(m_template, 2, true);

    // The template list in the space the panels below leave.
    m_select = new PanelSelectTemplate(*this);
    // m_y is now the bottom of the template panel, which is where the list has to start. This
    // panel joins neither panel list, so showing, hiding and deleting it are done by hand.
    m_select->Hide();
    m_select->SetPosPixel(SV::T_POINT<short>(0, short(m_y + 1)));

    Place(new PanelGridSelection(*this), 2, true);
    const bool slide = IsSlideStudy();
    if (slide) {
        Place(Make(ArrMeaPanel::SLIDE_ALIGNMENT), 2, true);
        Place(Make(ArrMeaPanel::SLIDE_RATING), 2, true);
        Place(new PanelMeaCalculate(*this), 2, false);
    } else {
        Place(Make(ArrMeaPanel::FILTER_ALIGNMENT), 2, true);
        Place(Make(ArrMeaPanel::FILTER_RATING), 2, false);
    }
    InitPanelVariant(m_measurement, slide ? ARR_PANEL_SLIDE : ARR_PANEL_FILTER);
    InitPanelVariant(m_edit, slide ? ARR_PANEL_SLIDE : ARR_PANEL_FILTER);
    // With no evaluation yet the panels show themselves disabled, as they
    // do once the last one is closed (their buttons come enabled from the
    // resources).
    if (!GetXData()) m_measurement.ActivateAll(nullptr);
    SV::Resource::SetResManager(previous);
}

void ArrayMeasurementControl::DestroyControl()
{
    // Deleted here because no panel list holds it. The null pointer then makes
    // ToggleTemplateSelection return at once and EditorChanged pass over its list case.
    delete m_select;
    m_select = nullptr;
    m_template = nullptr;
    m_editTemplate = nullptr;
    m_edit.RemoveAll();
    m_measurement.RemoveAll();
    XControl::DestroyControl();
}

int ArrayMeasurementControl::ToggleTemplateSelection(XData* data)
{
    if (!m_select) return 1;
    XApp* app = XApp::Get();
    // The evaluation passed in comes first, then the control's own, then the application's active
    // one. With none of them the column stays as it is, even when the list is open.
    if (!data) data = GetXData() ? GetXData() : (app ? app->GetActiveData() : nullptr);
    if (!data) return 0;
    CtlMenuWindow* menu = GetMenuWindow();
    if (m_select->IsVisible()) {
        m_select->Hide();
        if (menu) menu->ShowAllItems(true, FirstPanel(), 0);
        m_measurement.ShowAll(0, -1);
        m_measurement.ActivateAll(data);
    } else {
        // The template panel stays above the list.
        m_measurement.DisableAll(1, -1);
        m_measurement.HideAll(1, -1);
        if (menu) menu->ShowAllItems(false, FirstPanel(), 0);
        (void)m_select->Open(data);
    }
    return 1;
}

// The cases are tested in order of precedence: a running template editor wins over an open
// template list, and the list over the measurement panels. A null editor counts as id 0 and so
// falls to one of the last two.
void ArrayMeasurementControl::EditorChanged(XEditor* editor)
{
    // Done before the cases part, because two of them return early and the edit panel has to learn
    // of the change in each.
    NotifyPanelEditor(m_edit, editor);
    CtlMenuWindow* menu = GetMenuWindow();
    const uint16_t id = editor ? editor->Id() : 0;
    if (id == GRID_EDITOR_TEMPLATE) {
        if (menu) menu->ShowAllItems(false, FirstPanel(), -1);
        m_edit.ActivateAll(GetXData());
        return;
    }
    if (m_select && m_select->IsVisible()) {
        // The template list stays open: only the template panel above it
        // comes back.
        if (CtlPanelWindow* first = FirstPanel()) {
            first->Show();
            first->ActivateData(GetXData());
        }
        return;
    }
    if (menu) menu->ShowAllItems(true, FirstPanel(), -1);
    m_measurement.ShowAll(0, -1);
    // From GRID_EDITOR_FRAME to GRID_EDITOR_ALIGN the panels stay visible but disabled while the
    // editor runs. This is a range test, so a new editor id numbered between the two is caught as
    // well.
    if (editor && id >= GRID_EDITOR_FRAME && id <= GRID_EDITOR_ALIGN)
        m_measurement.DisableAll(0, -1);
    else
        m_measurement.ActivateAll(GetXData());
}

void ArrayMeasurementControl::ActivateData(XData* data)
{
    // The base class goes first, since EditorChanged takes the evaluation from GetXData and not
    // from a parameter.
    XControl::ActivateData(data);
    EditorChanged(GetActiveGridEntryEditor(data));
}

void ArrayMeasurementControl::ChangeMouse(unsigned short, XDocWin*) {}

void ArrayMeasurementControl::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    if (!IsArrayImageWindow(window)) return;
    ImgOverlayManager* manager = GetArrayImageOverlayManager(window);
    if (!manager) return;
    // Type 0 addresses the overlays of all types, so the order counts: switching everything off
    // after the grid would hide the grid too. Leaving the control switches them all on again.
    if (activate) {
        (void)manager->Activate(0, false, 0);
        (void)manager->Activate(MEA_OVERLAY_GRID, true, 0);
    } else {
        (void)manager->Activate(0, true, 0);
    }
}

void ArrayMeasurementControl::CtlLoadConfig(XData& data)
{
    // The array results are loaded first, under this control's id, then the control's own
    // settings; activating the evaluation last lets the panels show what was loaded.
    if (XApp* app = GetApp()) app->LoadConfig(XID_ARRAY_RESULTS, data, XID);
    XControl::CtlLoadConfig(data);
    ActivateData(&data);
}

void ArrayMeasurementControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(XID_ARRAY_RESULTS, data, XID);
    XControl::CtlSaveConfig(data);
}

XParam ArrayMeasurementControl::ReceiveCommand(int command, XParam, XData*)
{
    if (command != CMD_TEMPLATE_LIST) return 0;
    (void)ShowTemplateListDialog();
    return 1;
}

// Returns 1 for a message taken and 0 for one left alone. The result extension and the senders
// listed by number get 1 even when nothing is done: sender 73 with message 5 gives 1 without an
// update, while sender 74 is not listed and gives 0.
XParam ArrayMeasurementControl::ReceiveMessage(short sender, int message, XParam value, XData*)
{
    switch (sender) {
    case 0:
        if (message != 1002) return 0;
        UpdatePanels();
        return 1;
    case XID_ARRAY_IMAGE:
    case XID_ARRAY_MULTI_IMAGE:
        if (message != 2 && message != 1002) return 0;
        ActivateData(GetXData());
        return 1;
    case XID_ARRAY_RESULTS:
        switch (message) {
        case 1:
        case 6:
        case 7:
        case 8:
            UpdatePanels();
            break;
        case 1000:
            // The value must hold an XOverlayEditor pointer, as the cast checks nothing; zero
            // means that no editor is running.
            EditorChanged(reinterpret_cast<XOverlayEditor*>(value));
            break;
        case 1005:
            // The cast gives null when the edit list has no panel of this type, and a hidden edit
            // panel is not refreshed.
            if (auto* panel = dynamic_cast<ArrCtlPanelWindow*>(m_edit.GetPanel(0)))
                if (panel->IsVisible()) panel->RefreshFromEditor();
            break;
        default:
            break;
        }
        return 1;
    case 72:
    case 73:
    case 75:
    case 76:
    case 77:
    case 78:
    case 79:
    case 80:
        if (message == 1) UpdatePanels();
        return 1;
    default:
        return 0;
    }
}
