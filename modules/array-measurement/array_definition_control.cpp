/*
 * Hosts the panels that define and edit an array grid, in two sets: m_main for normal work and
 * m_edit for the time a grid editor runs. CreateControl builds both, taking some panels from
 * makers registered by place, so a place without a maker stays empty. UpdateEditPanels then
 * decides which set is visible and enabled; data activation, overlay events and messages from
 * other controls lead to it. Slide studies put their settings pages on one spot and show the one
 * in m_settingsPanel, while other studies stack background and normalisation. Mouse modes pass
 * through here too, and one of them starts the drag of a background region.
 */
#include "modules/array-measurement/array_definition_control.h"

#include "array/display/bkg_overlay.h"
#include "array/display/grid_entry_editor.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/x_mouse.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/bkg_definition_panel.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/grid_definition_panels.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/norm_definition_panel.h"
#include "overlay/core/img_overlay_manager.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/list_box.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>

namespace {

std::array<ArrDefPanelMaker, size_t(ArrDefPanel::COUNT)>& Makers()
{
    // Built at the first call, so a registration that runs during the static initialisation of
    // another source finds the array ready whatever the order. The braces set every entry to null,
    // which stands for a place without a maker.
    static std::array<ArrDefPanelMaker, size_t(ArrDefPanel::COUNT)> makers{};
    return makers;
}

// The overlay types the definition control shows: the grid and the
// background regions.
constexpr uint16_t OVERLAY_GRID = 4499;
constexpr uint16_t OVERLAY_BKG_REGIONS = 510;

// The hosted panels that are part of the module's sources already.
ArrCtlPanelWindow* MakeDefBackgroundPanel(ArrayDefinitionControl& control)
{
    return new PanelDefBackground(control);
}

ArrCtlPanelWindow* MakeNormalisationPanel(ArrayDefinitionControl& control)
{
    return new PanelNormalisation(control);
}

const ArrDefPanelRegistration kDefBackgroundPlace{ArrDefPanel::BACKGROUND, &MakeDefBackgroundPanel};
const ArrDefPanelRegistration kNormalisationPlace{ArrDefPanel::NORMALISATION,
                                                  &MakeNormalisationPanel};

} // namespace

void RegisterArrDefPanel(ArrDefPanel place, ArrDefPanelMaker maker)
{
    // The place becomes an array index, so both ends are checked and a place outside the range is
    // ignored. A second registration for the same place replaces the first.
    if (place >= ArrDefPanel::EDIT_TEMPLATE && place < ArrDefPanel::COUNT)
        Makers()[size_t(place)] = maker;
}

ArrDefPanelMaker GetArrDefPanelMaker(ArrDefPanel place)
{
    // Null means either a place out of range or one nobody registered; Make treats both alike.
    if (place < ArrDefPanel::EDIT_TEMPLATE || place >= ArrDefPanel::COUNT) return nullptr;
    return Makers()[size_t(place)];
}

// ------------------------------------------------------------- the control

ArrayDefinitionControl::ArrayDefinitionControl(const DynamicLibrary& library,
                                               const char* moduleFile, const char* name)
    : XControl(library, moduleFile, name, 0)
{
}

ArrayDefinitionControl::~ArrayDefinitionControl() = default;

bool ArrayDefinitionControl::IsEasy() const
{
    // One class serves both variants of the control, told apart by identifier. CreateControl
    // chooses the resource of the definition panel by it.
    return GetIdentifier().IEquals(SV::String(NAME_EASY));
}

ArrCtlPanelWindow* ArrayDefinitionControl::Make(ArrDefPanel place)
{
    // The result may be null, and callers have to allow for it: Place returns without moving y, so
    // a missing panel leaves no gap in the column.
    ArrDefPanelMaker maker = GetArrDefPanelMaker(place);
    return maker ? maker(*this) : nullptr;
}

CtlPanelWindow* ArrayDefinitionControl::GetPage(int position) const
{
    return position >= 0 && position < PAGE_COUNT ? m_pages[size_t(position)] : nullptr;
}

// Gives the panel the common width, keeps its height and adds it to m_main. y moves on only with a
// separator: a panel of height 100 placed at y = 2 leaves y at 104, the 2 extra pixels being the
// gap. Without a separator the caller has to advance y itself, as CreateControl does after the
// parameter panel.
void ArrayDefinitionControl::Place(CtlPanelWindow* panel, short& y, bool separator)
{
    if (!panel) return;
    panel->SetSizePixel(SV::T_SIZE<short>(PANEL_WIDTH, panel->GetSizePixel().Height()));
    AddCtlPanelAtPos(panel, SV::T_POINT<short>(0, y));
    m_main.AddPanel(panel);
    if (separator) {
        AddSeparator(panel);
        y = short(y + panel->GetSizePixel().Height() + 2);
    }
}

void ArrayDefinitionControl::CreateControl()
{
    // The previous resource manager is put back at the end of the method, so a return added in
    // between would have to restore it as well.
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    const short top = 0;

    // The edit panels take the place of the others while an editor runs.
    m_templateEdit = Make(ArrDefPanel::EDIT_TEMPLATE);
    CtlPanelWindow* edits[] = {m_templateEdit, new PanelEditFields(*this),
                               new PanelEditSpotting(*this)};
    for (size_t i = 0; i < 3; ++i) {
        if (!edits[i]) continue;
        edits[i]->Hide();
        // The template panel starts at y = 8, the field and spotting panels both at y = 58. All of
        // them stay hidden until an editor needs them.
        edits[i]->SetPosPixel(SV::T_POINT<short>(0, short(top + 8 + (i > 0 ? 50 : 0))));
        m_edit.AddPanel(edits[i]);
    }

    short y = short(top + 2);
    m_definition = new PanelDefinition(
        *this, IsEasy() ? PanelDefinition::RID_EASY : PanelDefinition::RID, GetOverlayHandler());
    Place(m_definition, y, true);
    Place(new PanelGridSelection(*this), y, true);

    if (!IsSlideStudy()) {
        Place(Make(ArrDefPanel::BACKGROUND), y, true);
        Place(Make(ArrDefPanel::NORMALISATION), y, true);
        InitPanelVariant(m_main, ARR_PANEL_FILTER);
    } else {
        m_parameter = new PanelParameter(*this, LINK(this, ArrayDefinitionControl, PanelSelectHdl));
        Place(m_parameter, y, false);
        y = short(y + m_parameter->GetSizePixel().Height());
        const ArrDefPanel pages[PAGE_COUNT] = {
            ArrDefPanel::SLIDE_ALIGNMENT, ArrDefPanel::BACKGROUND, ArrDefPanel::SLIDE_RATING,
            ArrDefPanel::NORMALISATION, ArrDefPanel::SLIDE_RATIO};
        // The pages lie on top of each other: each gets its own copy of y, so what Place adds for
        // one page does not push the next one down. A page without a maker stays null in m_pages,
        // which keeps the positions in step with the list of the parameter panel.
        for (int i = 0; i < PAGE_COUNT; ++i) {
            ArrCtlPanelWindow* page = Make(pages[i]);
            m_pages[size_t(i)] = page;
            if (!page) continue;
            if (i > 0) page->Hide();
            short at = y;
            Place(page, at, pages[i] == ArrDefPanel::NORMALISATION);
        }
        m_settingsPanel = m_pages[0];
        InitPanelVariant(m_main, ARR_PANEL_SLIDE);
        // m_page holds the list position plus 3, so position 0 is 3 and is handed to SelectPage as
        // 1, position 2 is 5 and handed over as 3. DestroyControl leaves m_page alone, so a
        // control created again starts from the last page; a number out of range falls back to the
        // first.
        if (m_page < 3 || m_page >= 3 + PAGE_COUNT) m_page = 3;
        m_parameter->SelectPage(uint16_t(m_page - 2));
    }
    SV::Resource::SetResManager(previous);
}

void ArrayDefinitionControl::DestroyControl()
{
    // The plain pointers are cleared before the panel sets are emptied. With m_definition null,
    // UpdateEditPanels returns at once, so a late event does not reach panels that are gone.
    m_settingsPanel = nullptr;
    m_pages.fill(nullptr);
    m_definition = nullptr;
    m_templateEdit = nullptr;
    m_parameter = nullptr;
    m_main.RemoveAll();
    m_edit.RemoveAll();
    XControl::DestroyControl();
}

int32_t ArrayDefinitionControl::PanelSelectHdl(SV::ListBox* list)
{
    const uint16_t position = list ? list->GetSelectEntryPos() : SV::LISTBOX_ENTRY_NOTFOUND;
    // Without a selected entry the present page and m_page stay as they are.
    if (position == SV::LISTBOX_ENTRY_NOTFOUND) return 1;
    m_page = short(position + 3);
    m_settingsPanel = GetPage(position);
    ShowCurrentPage();
    if (m_settingsPanel) m_settingsPanel->UpdatePanel();
    return 1;
}

void ArrayDefinitionControl::ShowCurrentPage()
{
    for (CtlPanelWindow* page : m_pages)
        if (page && page != m_settingsPanel) page->Hide();
    if (m_settingsPanel) m_settingsPanel->Show();
}

void ArrayDefinitionControl::UpdateEditPanels(XEditor* editor)
{
    CtlMenuWindow* menu = GetMenuWindow();
    if (!menu || !m_definition) return;
    const uint16_t id = editor ? editor->Id() : 0;
    const bool edit = editor && ((id >= GRID_EDITOR_FRAME && id <= GRID_EDITOR_FRAME_2) ||
                                 id == GRID_EDITOR_TEMPLATE);
    // The two tests are independent. An editor that passes only this one leaves the main panels in
    // view but disabled; one that passes only the first swaps the panel sets and locks nothing. A
    // null editor fails both, which brings back the normal view.
    const bool lock = editor && id >= GRID_EDITOR_FRAME && id <= GRID_EDITOR_ALIGN;
    if (edit) {
        m_main.HideAll(0, -1);
        if (id == GRID_EDITOR_TEMPLATE) {
            menu->ShowAllItems(false, m_definition, -1);
        } else {
            // The definition panel stays, with its separator.
            menu->ShowAllItems(false, m_definition, 2);
            // HideAll has just hidden the definition panel along with the rest of m_main, so it
            // has to be shown again.
            m_definition->Show();
        }
        m_edit.ActivateAll(GetXData());
        NotifyPanelEditor(m_edit, editor);
    } else {
        menu->ShowAllItems(true, m_definition, -1);
        NotifyPanelEditor(m_edit, nullptr);
        for (int i = 0; i < m_edit.GetCount(); ++i) {
            m_edit.GetPanel(i)->Hide();
            m_edit.GetPanel(i)->ActivateData(nullptr);
        }
        m_main.ShowAll(0, -1);
        // ShowAll has also made visible every settings page lying on the shared spot; this hides
        // all but the current one.
        if (m_parameter) ShowCurrentPage();
    }
    if (lock) {
        m_main.DisableAll(0, -1);
        // The definition panel belongs to m_main and was disabled with it, so it is enabled
        // afterwards; the other order would leave it locked while the editor runs.
        m_definition->Enable();
        m_definition->EditorChanged(editor);
    } else {
        m_main.ActivateAll(GetXData());
    }
}

void ArrayDefinitionControl::ActivateData(XData* data)
{
    XControl::ActivateData(data);
    UpdateEditPanels(GetActiveGridEntryEditor(data));
}

void ArrayDefinitionControl::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    if (!IsArrayImageWindow(window)) return;
    ImgOverlayManager* manager = GetArrayImageOverlayManager(window);
    if (!manager) return;
    // Type 0 is set first in both branches and the single types after it, so that their own
    // setting is the last one applied.
    if (activate) {
        (void)manager->Activate(0, false, 0);
        (void)manager->Activate(OVERLAY_GRID, true, 0);
        (void)manager->Activate(OVERLAY_BKG_REGIONS, true, 0);
    } else {
        (void)manager->Activate(0, true, 0);
        (void)manager->Activate(OVERLAY_BKG_REGIONS, false, 0);
    }
}

void ArrayDefinitionControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(XID_ARRAY_RESULTS, data, XID);
    XControl::CtlLoadConfig(data);
    // Comes last, so that the panels are brought up to date after both configurations have been
    // loaded.
    ActivateData(&data);
}

void ArrayDefinitionControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(XID_ARRAY_RESULTS, data, XID);
    XControl::CtlSaveConfig(data);
}

int32_t ArrayDefinitionControl::Command(int command)
{
    switch (command) {
    case MOUSE_SELECT:
    case MOUSE_2012:
    case MOUSE_2013:
    case MOUSE_2014:
    case MOUSE_BKG_REGION:
        if (XApp* app = GetApp()) app->ChangeMouse(static_cast<unsigned short>(command));
        return 1;
    default:
        return 0;
    }
}

void ArrayDefinitionControl::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!IsArrayImageWindow(window)) return;
    window->SetMouseId(mode);
    // A running spot click editor is ended at every change of mode, also when the same mode is set
    // again.
    if (auto* editor = dynamic_cast<ArrayDotClickEditor*>(window->GetXEditor()))
        (void)editor->End(true);
    if (mode == MOUSE_BKG_REGION)
        window->GetMouse().ChangeFirstLeft(LINK(this, ArrayDefinitionControl, BkgRegionDown),
                                           LINK(this, ArrayDefinitionControl, ImageMove));
}

int32_t ArrayDefinitionControl::BkgRegionDown(XMouse* mouse)
{
    auto* window = mouse ? dynamic_cast<XDocWin*>(mouse->GetWindow()) : nullptr;
    XData* data = window ? window->GetXData() : nullptr;
    auto* master =
        data ? dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId())) : nullptr;
    GridDocData* table = GetGridDocData(data);
    // A region needs both an output view as master to be drawn on and a grid table whose region
    // handler takes it; otherwise the click counts as not handled.
    if (!master || !table) return 0;
    (void)XOverlayData::Edit(std::make_shared<BkgOverlay>(), master->GetOutput(),
                             table->GetRegionHandler(), mouse, OVREDIT_CREATE_DRAG,
                             data->GetDocWindow(data->GetMasterId()));
    return 1;
}

int32_t ArrayDefinitionControl::ImageMove(XMouse* mouse)
{
    if (mouse) (void)mouse->ChangePointer(SV::Pointer(SV::POINTER_WAIT));
    return 1;
}

int32_t ArrayDefinitionControl::OverlayEventHdl(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    case OVREVT_LABEL_FONT:
        UpdateEditPanels(event->GetValueAs<XOverlayEditor>());
        return 1;
    case OVREVT_ACCEPT:
        return 1;
    case OVREVT_EDITOR_END: {
        // The normal panels return before UpdatePanels refreshes them; after that the image is
        // redrawn and the mouse goes back to selecting.
        UpdateEditPanels(nullptr);
        UpdatePanels();
        XData* data = GetXData();
        if (data) data->InvalidateWindow(data->GetMasterId());
        if (XApp* app = GetApp()) app->ChangeMouse(MOUSE_SELECT);
        if (GridDocData* table = GetGridDocData(data)) table->UpdateChanges(0);
        return 1;
    }
    default: {
        // Events not handled here go on to the grid table, whose answer is returned; without a
        // table the event is unhandled.
        GridDocData* table = GetGridDocData(GetXData());
        return table ? table->OverlayEventHdl(event) : 0;
    }
    }
}

XParam ArrayDefinitionControl::ReceiveMessage(short sender, int message, XParam value, XData*)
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
            // The value is cast without a check, so the sender must pass an XOverlayEditor pointer
            // or zero, and zero restores the normal view.
            UpdateEditPanels(reinterpret_cast<XOverlayEditor*>(value));
            break;
        case 1005:
            if (m_templateEdit && m_templateEdit->IsVisible()) m_templateEdit->RefreshFromEditor();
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
        // Other messages from these senders change nothing but are still answered with 1.
        if (message == 1) UpdatePanels();
        return 1;
    default:
        return 0;
    }
}
