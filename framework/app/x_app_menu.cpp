// The application's menu bars: filling them from the program's resources
// and the loaded extensions, the study and help menus, the preview menu,
// and keeping items enabled and checked.

#include "framework/app/x_app.h"
#include "framework/app/x_app_menu_local.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/print/preview_doc.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/tool_box.h"

#include <memory>

using xappmenu::EXT_EXPORT_MENU;
using xappmenu::EXT_EXPORTS_RESULTS;
using xappmenu::EXT_IMPORT_MENU;
using xappmenu::EXT_SHOWS_RESULTS;
using xappmenu::EXT_VIEW_MENU;
using xappmenu::Popup;
using xappmenu::RemoveMenuItem;
using xappmenu::STUDY_EXPORTS_RESULTS;
using xappmenu::STUDY_NO_TEMPLATES;
using xappmenu::STUDY_SHOWS_RESULTS;
using xappmenu::STUDY_UNDO;

namespace {

// Widths of the status bar's position and value items.
constexpr uint16_t STATUS_POSITION_WIDTH = 167;
constexpr uint16_t STATUS_VALUE_WIDTH = 240;

// An item that is not in the box is no error, so callers need not know which buttons the resource
// or an earlier step left there.
void RemoveBoxItem(SV::ToolBox* box, uint16_t id)
{
    if (!box) return;
    const uint16_t pos = box->GetItemPos(id);
    if (pos != SV::TOOLBOX_ITEM_NOTFOUND) box->RemoveItem(pos);
}

bool IsSeparatorExt(const XAppExtension* ext)
{
    // Separators are told apart by their type, since they stand in the control list among the real
    // controls.
    return dynamic_cast<const XExtSeperator*>(ext) != nullptr;
}

// The help text of an item of the menu or of any popup below it.
SV::String FindHelpText(const SV::Menu* menu, uint16_t id)
{
    if (!menu || id == 0) return SV::String();
    // An item found at this level settles the search, even when its help text is empty.
    if (menu->GetItemPos(id) != SV::MENU_ITEM_NOTFOUND) return menu->GetHelpText(id);
    for (uint16_t i = 0; i < menu->GetItemCount(); ++i)
        if (SV::PopupMenu* popup = menu->GetPopupMenu(menu->GetItemId(i))) {
            // Goes down depth first. An empty text lets the search go on with the next popup, and
            // the first text found is returned.
            SV::String text = FindHelpText(popup, id);
            if (!text.IsEmpty()) return text;
        }
    return SV::String();
}

} // namespace

// Builds both menu bars anew from the resources and refills the tool boxes. Pointers into the old
// bars, including their popups, are invalid afterwards, so handlers and extension items have to be
// set again.
void XApp::InitMenuBar()
{
    // The resource manager is switched for the loading and must be put back below, because the
    // lookups in between depend on the current one.
    SV::ResMgr* previous = SetResManager();
    SV::MenuBar* shown = GetAppMenu();
    // Noted before the bars are deleted, as the comparison needs the old pointers.
    const bool mainShown = shown && shown == m_mainMenu;
    const bool initShown = shown && shown == m_initMenu;
    // The application must let go of a bar before it is deleted, or it would keep showing a
    // destroyed menu.
    if (mainShown || initShown) SV::Application::SetAppMenu(nullptr);
    delete m_mainMenu;
    delete m_initMenu;
    const SV::ResMgr* mgr = SV::Resource::GetResManager();
    // Without the resource an empty bar is created, so both members point to a bar after this.
    m_mainMenu = mgr && mgr->IsAvailable(SV::RSC_MENU, RID_MAIN_MENU)
                     ? new SV::MenuBar(SV::ResId(RID_MAIN_MENU))
                     : new SV::MenuBar;
    m_initMenu = mgr && mgr->IsAvailable(SV::RSC_MENU, RID_INIT_MENU)
                     ? new SV::MenuBar(SV::ResId(RID_INIT_MENU))
                     : new SV::MenuBar;

    // The registration item by the user's level.
    uint16_t textId = 1082;
    // Each text is followed by its help text: level 0 takes 1080 and 1081, level 1 takes 1084 and
    // 1085, and the other levels take 1082 and 1083.
    if (m_userInfo.level == 0)
        textId = 1080;
    else if (m_userInfo.level == 1)
        textId = 1084;
    if (mgr) {
        const SV::String text(std::string_view(mgr->GetString(textId)));
        const SV::String help(std::string_view(mgr->GetString(uint16_t(textId + 1))));
        for (SV::MenuBar* bar : {m_initMenu, m_mainMenu})
            if (SV::PopupMenu* options = Popup(bar, MENU_OPTIONS);
                options && options->GetItemPos(ID_REGISTRATION) != SV::MENU_ITEM_NOTFOUND) {
                // An empty string keeps the text the item has from the resource; the help text is
                // set in either case.
                if (!text.IsEmpty()) options->SetItemText(ID_REGISTRATION, text);
                options->SetHelpText(ID_REGISTRATION, help);
            }
    }

    SetMenuHdl(m_initMenu);
    SetMenuHdl(m_mainMenu);
    InstallPopupHdls();

    if (m_appToolBox && m_appWin && mgr && mgr->IsAvailable(SV::RSC_TOOLBOX, RID_APP_BOX)) {
        SV::ToolBox source(m_appWin, SV::ResId(RID_APP_BOX));
        // The box itself stays and just its items are exchanged, so pointers to it remain valid.
        // InitStudyMenu removes buttons to suit the study, and this brings back the full set for
        // the next one.
        m_appToolBox->Clear();
        m_appToolBox->CopyItems(source);
    }
    if (m_mouseToolBoxTemplate && m_appWin && mgr &&
        mgr->IsAvailable(SV::RSC_TOOLBOX, RID_MOUSE_TEMPLATE)) {
        SV::ToolBox source(m_appWin, SV::ResId(RID_MOUSE_TEMPLATE));
        m_mouseToolBoxTemplate->Clear();
        m_mouseToolBoxTemplate->CopyItems(source);
    }
    SV::Resource::SetResManager(previous);

    // Setting the bar again goes through the full method, because the application's bar was
    // cleared above; otherwise SetAppMenu would return at once.
    if (mainShown) SetAppMenu();
    if (initShown) SetInitMenu();
}

// Gives the popups their own handlers. They hang on the popup objects, so this has to follow each
// rebuild of the bars. A popup that a bar does not have is skipped.
void XApp::InstallPopupHdls()
{
    SV::PopupMenu* file = Popup(m_mainMenu, MENU_FILE);
    if (file) file->ChangeActivateHdl(LINK(this, XApp, ActivateFileHdl));
    if (SV::PopupMenu* exp = Popup(file, MENU_EXPORT)) {
        exp->ChangeSelectHdl(LINK(this, XApp, SelectExportHdl));
        exp->ChangeActivateHdl(LINK(this, XApp, ActivateExportHdl));
        exp->ChangeDeactivateHdl(LINK(this, XApp, DeactivateExportHdl));
    }
    if (SV::PopupMenu* imp = Popup(file, MENU_IMPORT))
        imp->ChangeSelectHdl(LINK(this, XApp, SelectImportHdl));
    if (SV::PopupMenu* edit = Popup(m_mainMenu, MENU_EDIT)) {
        edit->ChangeSelectHdl(LINK(this, XApp, SelectEditHdl));
        edit->ChangeActivateHdl(LINK(this, XApp, ActivateEditHdl));
        edit->ChangeDeactivateHdl(LINK(this, XApp, DeactivateEditHdl));
    }
    if (SV::PopupMenu* options = Popup(m_mainMenu, MENU_OPTIONS))
        options->ChangeActivateHdl(LINK(this, XApp, ActivateOptionHdl));
    if (SV::PopupMenu* tools = Popup(m_mainMenu, MENU_EVALUATION))
        tools->ChangeSelectHdl(LINK(this, XApp, SelectToolHdl));
    if (SV::PopupMenu* view = Popup(m_mainMenu, MENU_VIEW)) {
        view->ChangeSelectHdl(LINK(this, XApp, SelectViewHdl));
        view->ChangeActivateHdl(LINK(this, XApp, ActivateViewHdl));
        view->ChangeDeactivateHdl(LINK(this, XApp, DeactivateViewHdl));
    }
    if (SV::PopupMenu* window = Popup(m_mainMenu, MENU_WINDOW)) {
        window->ChangeActivateHdl(LINK(this, XApp, ActivateWindowHdl));
        window->ChangeDeactivateHdl(LINK(this, XApp, DeactivateWindowHdl));
    }
    // Help stands in both bars, and both copies use the same handlers.
    for (SV::MenuBar* bar : {m_mainMenu, m_initMenu})
        if (SV::PopupMenu* help = Popup(bar, MENU_HELP)) {
            help->ChangeSelectHdl(LINK(this, XApp, SelectHelpHdl));
            help->ChangeActivateHdl(LINK(this, XApp, ActivateHelpHdl));
        }
    if (SV::PopupMenu* tools = Popup(m_initMenu, MENU_EVALUATION))
        tools->ChangeSelectHdl(LINK(this, XApp, SelectToolHdl));
    if (SV::PopupMenu* options = Popup(m_initMenu, MENU_OPTIONS))
        options->ChangeActivateHdl(LINK(this, XApp, ActivateOptionHdl));
}

// Sets the four general handlers on a bar, and on the control's context menu in XCtlMenu. A chosen
// item ends in AppCommand through MenuSelectHdl.
void XApp::SetMenuHdl(SV::Menu* menu)
{
    if (!menu) return;
    menu->ChangeActivateHdl(LINK(this, XApp, MenuActivateHdl));
    menu->ChangeDeactivateHdl(LINK(this, XApp, MenuDeactivateHdl));
    menu->ChangeHighlightHdl(LINK(this, XApp, MenuHighlightHdl));
    menu->ChangeSelectHdl(LINK(this, XApp, MenuSelectHdl));
}

int32_t XApp::MenuActivateHdl(SV::Menu* menu)
{
    // Only opening the bar itself hides the status items, which leaves the line free for help
    // texts; a popup below it changes nothing.
    if (m_statusBar && menu && menu == GetAppMenu()) m_statusBar->HideItems();
    return 0;
}

int32_t XApp::MenuDeactivateHdl(SV::Menu*)
{
    // Replaces the last help text with the editor's hint once the menu is left.
    SetStatusText(GetEditorHint());
    return 0;
}

int32_t XApp::MenuHighlightHdl(SV::Menu* menu)
{
    if (!m_statusBar || !menu) return 1;
    const SV::String help = FindHelpText(menu, menu->GetCurItemId());
    // An item without help shows the editor's hint, so the text of the item highlighted before
    // does not stay.
    m_statusBar->SetText(help.IsEmpty() ? GetEditorHint() : help);
    return 1;
}

int32_t XApp::MenuSelectHdl(SV::Menu* menu)
{
    // The current item's id serves directly as the command number.
    return menu ? AppCommand(menu->GetCurItemId()) : 0;
}

// Maps a menu type to its popup. Export and import lie one level deeper, inside the File popup of
// the main bar. The result can be null, and callers check it.
SV::Menu* XApp::GetAppSubMenu(APPMENUTYPE type) const
{
    switch (type) {
    case APPMENU_EXPORT:
        return Popup(Popup(m_mainMenu, MENU_FILE), MENU_EXPORT);
    case APPMENU_IMPORT:
        return Popup(Popup(m_mainMenu, MENU_FILE), MENU_IMPORT);
    case APPMENU_VIEW:
        return Popup(m_mainMenu, MENU_VIEW);
    case APPMENU_EVALUATION:
        return Popup(m_mainMenu, MENU_EVALUATION);
    case APPMENU_INIT_EVALUATION:
        return Popup(m_initMenu, MENU_EVALUATION);
    case APPMENU_OPTIONS:
        return Popup(m_mainMenu, MENU_OPTIONS);
    case APPMENU_INIT_OPTIONS:
        return Popup(m_initMenu, MENU_OPTIONS);
    default:
        return nullptr;
    }
}

// Rebuilds the study's manuals at the top of a Help popup, separated from the program's own items.
// It can run again on a menu it has already filled.
void XApp::InitHelpMenu(SV::Menu* menu, Study* study)
{
    if (!menu) return;
    // Removes the old manuals up to the separator and stops at two items at the latest. From
    // manual, manual, separator, help, about, the first two go and the separator is then on top.
    while (menu->GetItemCount() > 2 && menu->GetItemType(0) != SV::MENUITEM_SEPARATOR)
        menu->RemoveItem(0);
    const bool manuals = study && !study->GetManualList().empty();
    if (manuals) {
        uint16_t pos = 0;
        // The ids run on from ID_FIRST_MANUAL in list order, so the third manual has
        // ID_FIRST_MANUAL + 2. Its place in the list can be found again from the id.
        uint16_t id = ID_FIRST_MANUAL;
        for (const XModule* manual : study->GetManualList())
            menu->InsertItem(id++, manual->GetIdentifier(), 0, pos++);
        // After the insertion pos stands just behind the last manual. A separator left there from
        // before is used again, so no second one appears.
        if (pos >= menu->GetItemCount() || menu->GetItemType(pos) != SV::MENUITEM_SEPARATOR)
            menu->InsertSeparator(pos);
    } else if (menu->GetItemCount() > 0 && menu->GetItemType(0) == SV::MENUITEM_SEPARATOR) {
        // Without manuals a leading separator would divide nothing.
        menu->RemoveItem(0);
    }
}

// Fits menus and tool boxes to the active study. It starts from freshly loaded bars, adds the
// items of the extensions and then removes what the study cannot use. It also has to work without
// a study.
void XApp::InitStudyMenu()
{
    InitMenuBar();
    Study* study = GetActiveStudy();
    SV::Menu* view = GetAppSubMenu(APPMENU_VIEW);
    SV::Menu* tools = GetAppSubMenu(APPMENU_EVALUATION);
    SV::Menu* initTools = GetAppSubMenu(APPMENU_INIT_EVALUATION);
    // The extensions' items go; the program's own items (the status bar
    // item, "Change Evaluation Mode") stay.
    auto clearExtensionItems = [](SV::Menu* menu, uint16_t first, uint16_t last) {
        if (!menu) return;
        // Goes from the end to the front, so removing an item does not shift those still to be
        // looked at. The index runs from the count down to 1 and is used as i - 1, which keeps the
        // unsigned value from wrapping.
        for (uint16_t i = menu->GetItemCount(); i > 0; --i) {
            const uint16_t id = menu->GetItemId(uint16_t(i - 1));
            if (id >= first && id <= last) menu->RemoveItem(uint16_t(i - 1));
        }
    };
    clearExtensionItems(view, ID_FIRST_DOCUMENT, 0xFFFE);
    // The range ends just below ID_STATUS_BAR, so that item and those with higher ids stay.
    clearExtensionItems(tools, ID_FIRST_CONTROL, ID_STATUS_BAR - 1);
    clearExtensionItems(initTools, ID_FIRST_CONTROL, ID_STATUS_BAR - 1);
    if (m_controlToolBox) m_controlToolBox->Clear();

    SV::Menu* exportMenu = GetAppSubMenu(APPMENU_EXPORT);
    SV::Menu* importMenu = GetAppSubMenu(APPMENU_IMPORT);
    for (SV::Menu* menu : {exportMenu, importMenu})
        if (menu) menu->Clear();
    if (study && !study->HasAllFlags(STUDY_NO_TEMPLATES)) {
        if (exportMenu) {
            exportMenu->InsertItem(ID_EXPORT_TEMPLATE, SV::String("~Template..."));
            exportMenu->SetHelpText(ID_EXPORT_TEMPLATE,
                                    SV::String("Export evaluation data as template file"));
            exportMenu->InsertSeparator();
        }
        if (importMenu) {
            importMenu->InsertItem(ID_IMPORT_TEMPLATE, SV::String("~Template..."));
            importMenu->SetHelpText(ID_IMPORT_TEMPLATE,
                                    SV::String("Import template file to evaluation data"));
            // Divides the template item from the extensions' items that follow; doubled separators
            // are cleaned up once all documents have added theirs.
            importMenu->InsertSeparator();
        }
    }

    unsigned short next = ID_FIRST_DOCUMENT;
    if (m_documents)
        for (XAppExtension* doc : *m_documents) {
            // Each extension takes its menu ids from next on and returns the first free one, so
            // the ranges do not overlap. This has to come before its items are inserted, and it
            // also runs for documents that add none.
            next = doc->InitMenuIds(next);
            if (doc->HasAllFlags(EXT_VIEW_MENU))
                doc->InsertMenuItems(view, APPMENU_VIEW, SV::MENU_APPEND);
            if (doc->HasAllFlags(EXT_EXPORT_MENU))
                doc->InsertMenuItems(exportMenu, APPMENU_EXPORT, SV::MENU_APPEND);
            if (doc->HasAllFlags(EXT_IMPORT_MENU))
                doc->InsertMenuItems(importMenu, APPMENU_IMPORT, SV::MENU_APPEND);
            // The study collects what its documents can do. The choice of buttons further down and
            // SetAppMenu read these flags, so this loop has to run before them.
            if (study && doc->HasAllFlags(EXT_EXPORTS_RESULTS))
                study->AddFlags(STUDY_EXPORTS_RESULTS);
            if (study && doc->HasAllFlags(EXT_SHOWS_RESULTS)) study->AddFlags(STUDY_SHOWS_RESULTS);
        }
    if (exportMenu) GdiUtil::RemoveDoubleSeparators(*exportMenu);
    if (importMenu) GdiUtil::RemoveDoubleSeparators(*importMenu);

    // Controls have an id range of their own, which starts afresh here.
    next = ID_FIRST_CONTROL;
    bool separatorDone = false;
    if (controls_)
        for (XAppExtension* ctl : *controls_) {
            // Of several separator entries only the first puts a separator into the box. They take
            // no menu ids and add no menu items.
            if (IsSeparatorExt(ctl)) {
                if (!separatorDone && m_controlToolBox) m_controlToolBox->InsertSeparator();
                separatorDone = true;
                continue;
            }
            next = ctl->InitMenuIds(next);
            ctl->InsertToolBoxItem(m_controlToolBox, SV::TOOLBOX_APPEND);
            ctl->InsertMenuItems(tools, APPMENU_EVALUATION, SV::MENU_APPEND);
            ctl->InsertMenuItems(initTools, APPMENU_INIT_EVALUATION, SV::MENU_APPEND);
        }
    // The width depends on the buttons, so it is calculated after the loop has added them all.
    if (m_controlToolBox) m_controlToolBox->SetSizePixel(m_controlToolBox->CalcWindowSizePixel());
    // The evaluation box takes the width of the study's controls.
    if (m_appWin) m_appWin->Resize();
    for (SV::Menu* menu : {view, tools, initTools})
        if (menu) GdiUtil::RemoveDoubleSeparators(*menu);

    InitHelpMenu(Popup(m_mainMenu, MENU_HELP), study);
    InitHelpMenu(Popup(m_initMenu, MENU_HELP), study);

    if (m_openSave) {
        // Without an interface for opening and saving, these items stay as the resource has them.
        if (!(m_openSave->GetAbilities() & OpenSaveXDataInterface::CAN_SAVEAS))
            RemoveMenuItem(Popup(m_mainMenu, MENU_FILE), ID_SAVE_AS);
        if (!(m_openSave->GetAbilities() & OpenSaveXDataInterface::CAN_CUT))
            RemoveBoxItem(m_mouseToolBoxTemplate, ID_MOUSE_CUT);
    }

    if (study && m_appToolBox) {
        RemoveBoxItem(m_appToolBox, ID_TRANSFER);
        if (!study->HasAllFlags(STUDY_SHOWS_RESULTS)) RemoveBoxItem(m_appToolBox, ID_VIEW_RESULTS);
        // One of the two export buttons goes: a study that exports results loses the template
        // button, any other study loses the results button.
        RemoveBoxItem(m_appToolBox, study->HasAllFlags(STUDY_EXPORTS_RESULTS) ? ID_EXPORT_TEMPLATE
                                                                              : ID_EXPORT_RESULTS);
        GdiUtil::ToolBoxDeleteConsecutiveSeparators(*m_appToolBox);
    }

    if (SV::PopupMenu* edit = Popup(m_mainMenu, MENU_EDIT)) {
        if (study && study->HasAllFlags(STUDY_UNDO)) {
            // A fresh copy of the Edit popup; the handlers stay on the popup.
            SV::ResMgr* previous = SetResManager();
            const SV::ResMgr* mgr = SV::Resource::GetResManager();
            if (mgr && mgr->IsAvailable(SV::RSC_MENU, RID_EDIT_MENU)) {
                const SV::PopupMenu fresh{SV::ResId(RID_EDIT_MENU)};
                // Without the resource this is not reached, and the popup keeps the items that
                // InitMenuBar loaded.
                edit->Clear();
                for (uint16_t i = 0; i < fresh.GetItemCount(); ++i)
                    edit->CopyItem(fresh, i);
            }
            SV::Resource::SetResManager(previous);
        } else {
            // Without a study, or with one that lacks the flag, both items go, and the separators
            // around them are tidied up.
            RemoveMenuItem(edit, ID_UNDO);
            RemoveMenuItem(edit, ID_REDO);
            GdiUtil::RemoveDoubleSeparators(*edit);
        }
    }

    if (m_appWin && m_appWin->IsVisible()) m_appWin->Resize();
}

void XApp::SetAppMenu()
{
    // CheckAppMenu can call this often, so nothing is done while the main bar is already shown.
    if (!m_mainMenu || GetAppMenu() == m_mainMenu) return;
    SV::Application::SetAppMenu(m_mainMenu);
    if (SV::PopupMenu* window = Popup(m_mainMenu, MENU_WINDOW)) window->SetMDIWindowList(true);
    const Study* study = GetActiveStudy();
    if (m_appToolBox) {
        m_appToolBox->CheckItem(ID_OPEN, true);
        m_appToolBox->CheckItem(ID_OPEN, false);
        for (uint16_t id : {ID_SAVE, ID_IMPORT_TEMPLATE, ID_EXPORT_TEMPLATE, ID_PRINT, ID_PREVIEW,
                            ID_PREFERENCES})
            m_appToolBox->EnableItem(id, true);
        // These two buttons depend on flags that InitStudyMenu gathered from the documents;
        // without a study they are disabled.
        m_appToolBox->EnableItem(ID_EXPORT_RESULTS,
                                 study && study->HasAllFlags(STUDY_EXPORTS_RESULTS));
        m_appToolBox->EnableItem(ID_VIEW_RESULTS, study && study->HasAllFlags(STUDY_SHOWS_RESULTS));
    }
    if (SV::PopupMenu* view = Popup(m_mainMenu, MENU_VIEW))
        view->CheckItem(ID_STATUS_BAR, m_statusBar && m_statusBar->IsVisible());
    if (m_mouseToolBox) m_mouseToolBox->CheckItem(m_mouseMode, true);
    if (m_statusBar) {
        // The value item has to be there first, because the position item is inserted at its place
        // and so comes to stand before it. HasItem keeps a repeated call from adding either twice.
        if (!m_statusBar->HasItem(STATUS_ITEM_VALUE))
            m_statusBar->InsertItem(STATUS_ITEM_VALUE, STATUS_VALUE_WIDTH);
        if (!m_statusBar->HasItem(STATUS_ITEM_POSITION))
            m_statusBar->InsertItem(STATUS_ITEM_POSITION, STATUS_POSITION_WIDTH,
                                    SV::SIB_CENTER | SV::SIB_IN,
                                    m_statusBar->GetItemPos(STATUS_ITEM_VALUE));
    }
}

// Puts the program into the state without open windows: initial bar, evaluation buttons disabled,
// no position in the status bar. SetAppMenu is the counterpart.
void XApp::SetInitMenu()
{
    if (!m_initMenu) return;
    // The window list is taken from the main bar's popup before the other bar takes over.
    if (SV::PopupMenu* window = Popup(m_mainMenu, MENU_WINDOW)) window->SetMDIWindowList(false);
    SV::Application::SetAppMenu(m_initMenu);
    if (m_appToolBox)
        for (uint16_t id :
             {ID_SAVE, ID_IMPORT_TEMPLATE, ID_EXPORT_TEMPLATE, ID_TRANSFER, ID_EXPORT_RESULTS,
              ID_VIEW_RESULTS, ID_PRINT, ID_PREVIEW, ID_PREFERENCES})
            m_appToolBox->EnableItem(id, false);
    if (m_mouseToolBox) m_mouseToolBox->Disable();
    if (SV::PopupMenu* view = Popup(m_initMenu, MENU_VIEW))
        view->CheckItem(ID_STATUS_BAR, m_statusBar && m_statusBar->IsVisible());
    if (m_statusBar) {
        if (!m_statusBar->HasItem(STATUS_ITEM_VALUE))
            m_statusBar->InsertItem(STATUS_ITEM_VALUE, STATUS_VALUE_WIDTH);
        // The value item stays; SetAppMenu inserts the position item again.
        m_statusBar->RemoveItem(STATUS_ITEM_POSITION);
    }
    if (m_appWin) m_appWin->Enable(true);
}

// Chooses the bar by the number of visible windows, so callers need just call this after a window
// has come or gone.
void XApp::CheckAppMenu()
{
    if (GetVisibleWindowCount() > 0)
        SetAppMenu();
    else
        SetInitMenu();
}

// Switches the menus between normal work and the print preview. Call it with true and false in
// pairs: the control is hidden on the way in and shown again on the way out.
void XApp::SetPreviewMenu(bool on)
{
    if (SV::PopupMenu* file = Popup(m_mainMenu, MENU_FILE)) {
        for (uint16_t i = 0; i < file->GetItemCount(); ++i) {
            const uint16_t id = file->GetItemId(i);
            // Items without an id are passed over, and Save, Print and Exit keep their state, so
            // they remain usable during the preview.
            if (id == 0 || id == ID_SAVE || id == ID_PRINT || id == ID_EXIT) continue;
            if (id == ID_PREVIEW) {
                file->CheckItem(ID_PREVIEW, on);
                continue;
            }
            // Leaving the preview enables these items whatever their state was before it.
            file->EnableItem(id, !on);
        }
    }
    if (SV::PopupMenu* window = Popup(m_mainMenu, MENU_WINDOW))
        for (uint16_t i = 0; i < window->GetItemCount(); ++i) {
            const uint16_t id = window->GetItemId(i);
            // Closing the window has to stay possible during the preview.
            if (id != 0 && id != ID_CLOSE_WINDOW) window->EnableItem(id, !on);
        }
    if (m_mainMenu)
        for (uint16_t id :
             {uint16_t(1200), uint16_t(1300), uint16_t(1500), uint16_t(1400), uint16_t(1600)})
            m_mainMenu->EnableItem(id, !on);
    if (m_appToolBox) {
        for (uint16_t id : {uint16_t(1101), ID_OPEN, ID_IMPORT_TEMPLATE, ID_EXPORT_TEMPLATE,
                            ID_TRANSFER, uint16_t(1603)})
            m_appToolBox->EnableItem(id, !on);
        m_appToolBox->CheckItem(ID_PREVIEW, on);
    }
    XControl* active = ActiveXCtl();
    // Just the control displayed in the main window is affected; one that is active but not
    // displayed there is neither hidden nor shown.
    const bool controlShown = active && m_appWin && m_appWin->GetControl() == active;
    if (on) {
        if (controlShown) active->Hide();
        if (auto* preview = dynamic_cast<PreviewDoc*>(XDocAtXId(PREVIEW_XID)); preview && m_appWin)
            preview->SetPreviewBoxHdl(m_appWin->GetPreviewBox());
    } else if (controlShown) {
        active->Show();
    }
    // The area of the control was freed or taken again, so the main window arranges its contents
    // anew.
    if (m_appWin) m_appWin->Resize();
}

// Keeps the File popup of the main bar and the button with the same id in step. The initial bar is
// not changed.
void XApp::EnableAppCommand(unsigned short id, bool enable)
{
    if (SV::PopupMenu* file = Popup(m_mainMenu, MENU_FILE)) file->EnableItem(id, enable);
    if (m_appToolBox) m_appToolBox->EnableItem(id, enable);
}

void XApp::XCtlMenu(XControl* control, const SV::T_POINT<short>& point)
{
    if (!control) return;
    SV::ResMgr* previous = SetResManager();
    const SV::ResMgr* mgr = SV::Resource::GetResManager();
    // The menu is owned here and destroyed on return, so it is valid during ExecuteCtlMenu and the
    // control must not keep the pointer.
    std::unique_ptr<SV::PopupMenu> menu;
    if (mgr && mgr->IsAvailable(SV::RSC_MENU, RID_CTL_MENU))
        menu = std::make_unique<SV::PopupMenu>(SV::ResId(RID_CTL_MENU));
    // Put back before the menu runs and before the early return, so commands chosen from it do not
    // work with the program's resource manager by accident.
    SV::Resource::SetResManager(previous);
    if (!menu) return;
    SetMenuHdl(menu.get());
    control->ExecuteCtlMenu(menu.get(), m_activeData, point);
}
