// The application's menu bars and tool boxes: filling them from the
// program's resources and the loaded extensions, routing chosen items,
// keeping items enabled and checked, acquiring and releasing controls and
// handing the mouse mode to the document windows.

#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/files/x_file_commands.h"
#include "framework/print/preview_doc.h"
#include "framework/print/preview_tool_box.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/x_palette.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/help.h"
#include "platform/sv/menu.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/tool_box.h"

#include <memory>

namespace {

// Widths of the status bar's position and value items.
constexpr uint16_t STATUS_POSITION_WIDTH = 167;
constexpr uint16_t STATUS_VALUE_WIDTH = 240;

// Study flags.
constexpr uint16_t STUDY_NO_TEMPLATES = 0x20;
constexpr uint16_t STUDY_EXPORTS_RESULTS = 0x100;
constexpr uint16_t STUDY_SHOWS_RESULTS = 0x200;
constexpr uint16_t STUDY_UNDO = 0x400;

// Extension flags.
constexpr uint32_t EXT_VIEW_MENU = 0x4;
constexpr uint32_t EXT_ZOOM_ALL = 0x20;
constexpr uint32_t EXT_FIT_WINDOW = 0x1000;
constexpr uint32_t EXT_EXPORT_MENU = 0x20000;
constexpr uint32_t EXT_IMPORT_MENU = 0x40000;
constexpr uint32_t EXT_OVERLAYS = 0x100000; // documents; controls: takes the mouse
constexpr uint32_t EXT_EXPORTS_RESULTS = 0x400000;
constexpr uint32_t EXT_SHOWS_RESULTS = 0x800000;
constexpr uint32_t CTL_ACTIVE = 0x24;
constexpr uint32_t CTL_OPEN_ACTIVE = 0x10020;

SV::PopupMenu* Popup(const SV::Menu* menu, uint16_t id)
{
    return menu ? menu->GetPopupMenu(id) : nullptr;
}

void RemoveMenuItem(SV::Menu* menu, uint16_t id)
{
    if (!menu) return;
    const uint16_t pos = menu->GetItemPos(id);
    if (pos != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(pos);
}

void RemoveBoxItem(SV::ToolBox* box, uint16_t id)
{
    if (!box) return;
    const uint16_t pos = box->GetItemPos(id);
    if (pos != SV::TOOLBOX_ITEM_NOTFOUND) box->RemoveItem(pos);
}

bool IsSeparatorExt(const XAppExtension* ext)
{
    return dynamic_cast<const XExtSeperator*>(ext) != nullptr;
}

// The help text of an item of the menu or of any popup below it.
SV::String FindHelpText(const SV::Menu* menu, uint16_t id)
{
    if (!menu || id == 0) return SV::String();
    if (menu->GetItemPos(id) != SV::MENU_ITEM_NOTFOUND) return menu->GetHelpText(id);
    for (uint16_t i = 0; i < menu->GetItemCount(); ++i)
        if (SV::PopupMenu* popup = menu->GetPopupMenu(menu->GetItemId(i))) {
            SV::String text = FindHelpText(popup, id);
            if (!text.IsEmpty()) return text;
        }
    return SV::String();
}

// The text up to its first blank.
SV::String FirstWord(const SV::String& text)
{
    const std::string s(text.GetStr());
    const size_t blank = s.find(' ');
    return blank == std::string::npos ? text : SV::String(std::string_view(s).substr(0, blank));
}

// The text after its first blank, or the whole text without one.
SV::String AfterFirstBlank(const SV::String& text)
{
    const std::string s(text.GetStr());
    const size_t blank = s.find(' ');
    return blank == std::string::npos ? text : SV::String(std::string_view(s).substr(blank + 1));
}

// The screen position of an item's centre.
SV::T_POINT<short> ItemCentre(const SV::ToolBox& box, uint16_t id)
{
    const SV::T_RECTANGLE<short> r = box.GetItemRect(id);
    const SV::T_POINT<short> centre(static_cast<short>((r.Left() + r.Right()) / 2),
                                    static_cast<short>((r.Top() + r.Bottom()) / 2));
    return box.OutputToScreenPixel(centre);
}

} // namespace

// --- Menu bars -----------------------------------------------------------

void XApp::InitMenuBar()
{
    SV::ResMgr* previous = SetResManager();
    SV::MenuBar* shown = GetAppMenu();
    const bool mainShown = shown && shown == mainMenu_;
    const bool initShown = shown && shown == initMenu_;
    if (mainShown || initShown) SV::Application::SetAppMenu(nullptr);
    delete mainMenu_;
    delete initMenu_;
    const SV::ResMgr* mgr = SV::Resource::GetResManager();
    mainMenu_ = mgr && mgr->IsAvailable(SV::RSC_MENU, RID_MAIN_MENU)
                    ? new SV::MenuBar(SV::ResId(RID_MAIN_MENU))
                    : new SV::MenuBar;
    initMenu_ = mgr && mgr->IsAvailable(SV::RSC_MENU, RID_INIT_MENU)
                    ? new SV::MenuBar(SV::ResId(RID_INIT_MENU))
                    : new SV::MenuBar;

    // The registration item by the user's level.
    uint16_t textId = 1082;
    if (userInfo_.level == 0)
        textId = 1080;
    else if (userInfo_.level == 1)
        textId = 1084;
    if (mgr) {
        const SV::String text(std::string_view(mgr->GetString(textId)));
        const SV::String help(std::string_view(mgr->GetString(uint16_t(textId + 1))));
        for (SV::MenuBar* bar : {initMenu_, mainMenu_})
            if (SV::PopupMenu* options = Popup(bar, MENU_OPTIONS);
                options && options->GetItemPos(ID_REGISTRATION) != SV::MENU_ITEM_NOTFOUND) {
                if (!text.IsEmpty()) options->SetItemText(ID_REGISTRATION, text);
                options->SetHelpText(ID_REGISTRATION, help);
            }
    }

    SetMenuHdl(initMenu_);
    SetMenuHdl(mainMenu_);
    InstallPopupHdls();

    if (appToolBox_ && appWin_ && mgr && mgr->IsAvailable(SV::RSC_TOOLBOX, RID_APP_BOX)) {
        SV::ToolBox source(appWin_, SV::ResId(RID_APP_BOX));
        appToolBox_->Clear();
        appToolBox_->CopyItems(source);
    }
    if (mouseToolBoxTemplate_ && appWin_ && mgr &&
        mgr->IsAvailable(SV::RSC_TOOLBOX, RID_MOUSE_TEMPLATE)) {
        SV::ToolBox source(appWin_, SV::ResId(RID_MOUSE_TEMPLATE));
        mouseToolBoxTemplate_->Clear();
        mouseToolBoxTemplate_->CopyItems(source);
    }
    SV::Resource::SetResManager(previous);

    if (mainShown) SetAppMenu();
    if (initShown) SetInitMenu();
}

void XApp::InstallPopupHdls()
{
    SV::PopupMenu* file = Popup(mainMenu_, MENU_FILE);
    if (file) file->ChangeActivateHdl(LINK(this, XApp, ActivateFileHdl));
    if (SV::PopupMenu* exp = Popup(file, MENU_EXPORT)) {
        exp->ChangeSelectHdl(LINK(this, XApp, SelectExportHdl));
        exp->ChangeActivateHdl(LINK(this, XApp, ActivateExportHdl));
        exp->ChangeDeactivateHdl(LINK(this, XApp, DeactivateExportHdl));
    }
    if (SV::PopupMenu* imp = Popup(file, MENU_IMPORT))
        imp->ChangeSelectHdl(LINK(this, XApp, SelectImportHdl));
    if (SV::PopupMenu* edit = Popup(mainMenu_, MENU_EDIT)) {
        edit->ChangeSelectHdl(LINK(this, XApp, SelectEditHdl));
        edit->ChangeActivateHdl(LINK(this, XApp, ActivateEditHdl));
        edit->ChangeDeactivateHdl(LINK(this, XApp, DeactivateEditHdl));
    }
    if (SV::PopupMenu* options = Popup(mainMenu_, MENU_OPTIONS))
        options->ChangeActivateHdl(LINK(this, XApp, ActivateOptionHdl));
    if (SV::PopupMenu* tools = Popup(mainMenu_, MENU_EVALUATION))
        tools->ChangeSelectHdl(LINK(this, XApp, SelectToolHdl));
    if (SV::PopupMenu* view = Popup(mainMenu_, MENU_VIEW)) {
        view->ChangeSelectHdl(LINK(this, XApp, SelectViewHdl));
        view->ChangeActivateHdl(LINK(this, XApp, ActivateViewHdl));
        view->ChangeDeactivateHdl(LINK(this, XApp, DeactivateViewHdl));
    }
    if (SV::PopupMenu* window = Popup(mainMenu_, MENU_WINDOW)) {
        window->ChangeActivateHdl(LINK(this, XApp, ActivateWindowHdl));
        window->ChangeDeactivateHdl(LINK(this, XApp, DeactivateWindowHdl));
    }
    for (SV::MenuBar* bar : {mainMenu_, initMenu_})
        if (SV::PopupMenu* help = Popup(bar, MENU_HELP)) {
            help->ChangeSelectHdl(LINK(this, XApp, SelectHelpHdl));
            help->ChangeActivateHdl(LINK(this, XApp, ActivateHelpHdl));
        }
    if (SV::PopupMenu* tools = Popup(initMenu_, MENU_EVALUATION))
        tools->ChangeSelectHdl(LINK(this, XApp, SelectToolHdl));
    if (SV::PopupMenu* options = Popup(initMenu_, MENU_OPTIONS))
        options->ChangeActivateHdl(LINK(this, XApp, ActivateOptionHdl));
}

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
    if (statusBar_ && menu && menu == GetAppMenu()) statusBar_->HideItems();
    return 0;
}

int32_t XApp::MenuDeactivateHdl(SV::Menu*)
{
    SetStatusText(SV::String());
    return 0;
}

int32_t XApp::MenuHighlightHdl(SV::Menu* menu)
{
    if (statusBar_ && menu) statusBar_->SetText(FindHelpText(menu, menu->GetCurItemId()));
    return 1;
}

int32_t XApp::MenuSelectHdl(SV::Menu* menu)
{
    return menu ? AppCommand(menu->GetCurItemId()) : 0;
}

SV::Menu* XApp::GetAppSubMenu(APPMENUTYPE type) const
{
    switch (type) {
    case APPMENU_EXPORT:
        return Popup(Popup(mainMenu_, MENU_FILE), MENU_EXPORT);
    case APPMENU_IMPORT:
        return Popup(Popup(mainMenu_, MENU_FILE), MENU_IMPORT);
    case APPMENU_VIEW:
        return Popup(mainMenu_, MENU_VIEW);
    case APPMENU_EVALUATION:
        return Popup(mainMenu_, MENU_EVALUATION);
    case APPMENU_INIT_EVALUATION:
        return Popup(initMenu_, MENU_EVALUATION);
    case APPMENU_OPTIONS:
        return Popup(mainMenu_, MENU_OPTIONS);
    case APPMENU_INIT_OPTIONS:
        return Popup(initMenu_, MENU_OPTIONS);
    default:
        return nullptr;
    }
}

void XApp::InitHelpMenu(SV::Menu* menu, Study* study)
{
    if (!menu) return;
    while (menu->GetItemCount() > 2 && menu->GetItemType(0) != SV::MENUITEM_SEPARATOR)
        menu->RemoveItem(0);
    const bool manuals = study && !study->GetManualList().empty();
    if (manuals) {
        uint16_t pos = 0;
        uint16_t id = ID_FIRST_MANUAL;
        for (const XModule* manual : study->GetManualList())
            menu->InsertItem(id++, manual->GetIdentifier(), 0, pos++);
        if (pos >= menu->GetItemCount() || menu->GetItemType(pos) != SV::MENUITEM_SEPARATOR)
            menu->InsertSeparator(pos);
    } else if (menu->GetItemCount() > 0 && menu->GetItemType(0) == SV::MENUITEM_SEPARATOR) {
        menu->RemoveItem(0);
    }
}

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
        for (uint16_t i = menu->GetItemCount(); i > 0; --i) {
            const uint16_t id = menu->GetItemId(uint16_t(i - 1));
            if (id >= first && id <= last) menu->RemoveItem(uint16_t(i - 1));
        }
    };
    clearExtensionItems(view, ID_FIRST_DOCUMENT, 0xFFFE);
    clearExtensionItems(tools, ID_FIRST_CONTROL, ID_STATUS_BAR - 1);
    clearExtensionItems(initTools, ID_FIRST_CONTROL, ID_STATUS_BAR - 1);
    if (controlToolBox_) controlToolBox_->Clear();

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
            importMenu->InsertSeparator();
        }
    }

    unsigned short next = ID_FIRST_DOCUMENT;
    if (documents_)
        for (XAppExtension* doc : *documents_) {
            next = doc->InitMenuIds(next);
            if (doc->HasAllFlags(EXT_VIEW_MENU))
                doc->InsertMenuItems(view, APPMENU_VIEW, SV::MENU_APPEND);
            if (doc->HasAllFlags(EXT_EXPORT_MENU))
                doc->InsertMenuItems(exportMenu, APPMENU_EXPORT, SV::MENU_APPEND);
            if (doc->HasAllFlags(EXT_IMPORT_MENU))
                doc->InsertMenuItems(importMenu, APPMENU_IMPORT, SV::MENU_APPEND);
            if (study && doc->HasAllFlags(EXT_EXPORTS_RESULTS))
                study->AddFlags(STUDY_EXPORTS_RESULTS);
            if (study && doc->HasAllFlags(EXT_SHOWS_RESULTS)) study->AddFlags(STUDY_SHOWS_RESULTS);
        }
    if (exportMenu) GdiUtil::RemoveDoubleSeparators(*exportMenu);
    if (importMenu) GdiUtil::RemoveDoubleSeparators(*importMenu);

    next = ID_FIRST_CONTROL;
    bool separatorDone = false;
    if (controls_)
        for (XAppExtension* ctl : *controls_) {
            if (IsSeparatorExt(ctl)) {
                if (!separatorDone && controlToolBox_) controlToolBox_->InsertSeparator();
                separatorDone = true;
                continue;
            }
            next = ctl->InitMenuIds(next);
            ctl->InsertToolBoxItem(controlToolBox_, SV::TOOLBOX_APPEND);
            ctl->InsertMenuItems(tools, APPMENU_EVALUATION, SV::MENU_APPEND);
            ctl->InsertMenuItems(initTools, APPMENU_INIT_EVALUATION, SV::MENU_APPEND);
        }
    if (controlToolBox_) controlToolBox_->SetSizePixel(controlToolBox_->CalcWindowSizePixel());
    for (SV::Menu* menu : {view, tools, initTools})
        if (menu) GdiUtil::RemoveDoubleSeparators(*menu);

    InitHelpMenu(Popup(mainMenu_, MENU_HELP), study);
    InitHelpMenu(Popup(initMenu_, MENU_HELP), study);

    if (openSave_) {
        if (!(openSave_->GetAbilities() & OpenSaveXDataInterface::CAN_SAVEAS))
            RemoveMenuItem(Popup(mainMenu_, MENU_FILE), ID_SAVE_AS);
        if (!(openSave_->GetAbilities() & OpenSaveXDataInterface::CAN_CUT))
            RemoveBoxItem(mouseToolBoxTemplate_, ID_MOUSE_CUT);
    }

    if (study && appToolBox_) {
        RemoveBoxItem(appToolBox_, ID_TRANSFER);
        if (!study->HasAllFlags(STUDY_SHOWS_RESULTS)) RemoveBoxItem(appToolBox_, ID_VIEW_RESULTS);
        RemoveBoxItem(appToolBox_, study->HasAllFlags(STUDY_EXPORTS_RESULTS) ? ID_EXPORT_TEMPLATE
                                                                             : ID_EXPORT_RESULTS);
        GdiUtil::ToolBoxDeleteConsecutiveSeparators(*appToolBox_);
    }

    if (SV::PopupMenu* edit = Popup(mainMenu_, MENU_EDIT)) {
        if (study && study->HasAllFlags(STUDY_UNDO)) {
            // A fresh copy of the Edit popup; the handlers stay on the popup.
            SV::ResMgr* previous = SetResManager();
            const SV::ResMgr* mgr = SV::Resource::GetResManager();
            if (mgr && mgr->IsAvailable(SV::RSC_MENU, RID_EDIT_MENU)) {
                const SV::PopupMenu fresh{SV::ResId(RID_EDIT_MENU)};
                edit->Clear();
                for (uint16_t i = 0; i < fresh.GetItemCount(); ++i)
                    edit->CopyItem(fresh, i);
            }
            SV::Resource::SetResManager(previous);
        } else {
            RemoveMenuItem(edit, ID_UNDO);
            RemoveMenuItem(edit, ID_REDO);
            GdiUtil::RemoveDoubleSeparators(*edit);
        }
    }

    if (appWin_ && appWin_->IsVisible()) appWin_->Resize();
}

void XApp::SetAppMenu()
{
    if (!mainMenu_ || GetAppMenu() == mainMenu_) return;
    SV::Application::SetAppMenu(mainMenu_);
    if (SV::PopupMenu* window = Popup(mainMenu_, MENU_WINDOW)) window->SetMDIWindowList(true);
    const Study* study = GetActiveStudy();
    if (appToolBox_) {
        appToolBox_->CheckItem(ID_OPEN, true);
        appToolBox_->CheckItem(ID_OPEN, false);
        for (uint16_t id : {ID_SAVE, ID_IMPORT_TEMPLATE, ID_EXPORT_TEMPLATE, ID_PRINT, ID_PREVIEW,
                            ID_PREFERENCES})
            appToolBox_->EnableItem(id, true);
        appToolBox_->EnableItem(ID_EXPORT_RESULTS,
                                study && study->HasAllFlags(STUDY_EXPORTS_RESULTS));
        appToolBox_->EnableItem(ID_VIEW_RESULTS, study && study->HasAllFlags(STUDY_SHOWS_RESULTS));
    }
    if (SV::PopupMenu* view = Popup(mainMenu_, MENU_VIEW))
        view->CheckItem(ID_STATUS_BAR, statusBar_ && statusBar_->IsVisible());
    if (mouseToolBox_) mouseToolBox_->CheckItem(mouseMode_, true);
    if (statusBar_) {
        if (!statusBar_->HasItem(STATUS_ITEM_VALUE))
            statusBar_->InsertItem(STATUS_ITEM_VALUE, STATUS_VALUE_WIDTH);
        if (!statusBar_->HasItem(STATUS_ITEM_POSITION))
            statusBar_->InsertItem(STATUS_ITEM_POSITION, STATUS_POSITION_WIDTH,
                                   SV::SIB_CENTER | SV::SIB_IN,
                                   statusBar_->GetItemPos(STATUS_ITEM_VALUE));
    }
}

void XApp::SetInitMenu()
{
    if (!initMenu_) return;
    if (SV::PopupMenu* window = Popup(mainMenu_, MENU_WINDOW)) window->SetMDIWindowList(false);
    SV::Application::SetAppMenu(initMenu_);
    if (appToolBox_)
        for (uint16_t id :
             {ID_SAVE, ID_IMPORT_TEMPLATE, ID_EXPORT_TEMPLATE, ID_TRANSFER, ID_EXPORT_RESULTS,
              ID_VIEW_RESULTS, ID_PRINT, ID_PREVIEW, ID_PREFERENCES})
            appToolBox_->EnableItem(id, false);
    if (mouseToolBox_) mouseToolBox_->Disable();
    if (SV::PopupMenu* view = Popup(initMenu_, MENU_VIEW))
        view->CheckItem(ID_STATUS_BAR, statusBar_ && statusBar_->IsVisible());
    if (statusBar_) {
        if (!statusBar_->HasItem(STATUS_ITEM_VALUE))
            statusBar_->InsertItem(STATUS_ITEM_VALUE, STATUS_VALUE_WIDTH);
        statusBar_->RemoveItem(STATUS_ITEM_POSITION);
    }
    if (appWin_) appWin_->Enable(true);
}

void XApp::CheckAppMenu()
{
    if (GetVisibleWindowCount() > 0)
        SetAppMenu();
    else
        SetInitMenu();
}

void XApp::SetPreviewMenu(bool on)
{
    if (SV::PopupMenu* file = Popup(mainMenu_, MENU_FILE)) {
        for (uint16_t i = 0; i < file->GetItemCount(); ++i) {
            const uint16_t id = file->GetItemId(i);
            if (id == 0 || id == ID_SAVE || id == ID_PRINT || id == ID_EXIT) continue;
            if (id == ID_PREVIEW) {
                file->CheckItem(ID_PREVIEW, on);
                continue;
            }
            file->EnableItem(id, !on);
        }
    }
    if (SV::PopupMenu* window = Popup(mainMenu_, MENU_WINDOW))
        for (uint16_t i = 0; i < window->GetItemCount(); ++i) {
            const uint16_t id = window->GetItemId(i);
            if (id != 0 && id != ID_CLOSE_WINDOW) window->EnableItem(id, !on);
        }
    if (mainMenu_)
        for (uint16_t id :
             {uint16_t(1200), uint16_t(1300), uint16_t(1500), uint16_t(1400), uint16_t(1600)})
            mainMenu_->EnableItem(id, !on);
    if (appToolBox_) {
        for (uint16_t id : {uint16_t(1101), ID_OPEN, ID_IMPORT_TEMPLATE, ID_EXPORT_TEMPLATE,
                            ID_TRANSFER, uint16_t(1603)})
            appToolBox_->EnableItem(id, !on);
        appToolBox_->CheckItem(ID_PREVIEW, on);
    }
    XControl* active = ActiveXCtl();
    const bool controlShown = active && appWin_ && appWin_->GetControl() == active;
    if (on) {
        if (controlShown) active->Hide();
        if (auto* preview = dynamic_cast<PreviewDoc*>(XDocAtXId(PREVIEW_XID)); preview && appWin_)
            preview->SetPreviewBoxHdl(appWin_->GetPreviewBox());
    } else if (controlShown) {
        active->Show();
    }
    if (appWin_) appWin_->Resize();
}

void XApp::EnableAppCommand(unsigned short id, bool enable)
{
    if (SV::PopupMenu* file = Popup(mainMenu_, MENU_FILE)) file->EnableItem(id, enable);
    if (appToolBox_) appToolBox_->EnableItem(id, enable);
}

void XApp::XCtlMenu(XControl* control, const SV::T_POINT<short>& point)
{
    if (!control) return;
    SV::ResMgr* previous = SetResManager();
    const SV::ResMgr* mgr = SV::Resource::GetResManager();
    std::unique_ptr<SV::PopupMenu> menu;
    if (mgr && mgr->IsAvailable(SV::RSC_MENU, RID_CTL_MENU))
        menu = std::make_unique<SV::PopupMenu>(SV::ResId(RID_CTL_MENU));
    SV::Resource::SetResManager(previous);
    if (!menu) return;
    SetMenuHdl(menu.get());
    control->ExecuteCtlMenu(menu.get(), activeData_, point);
}

// --- Popup handlers ------------------------------------------------------

int32_t XApp::ActivateFileHdl(SV::Menu* menu)
{
    if (!menu || menu->IsItemChecked(ID_PREVIEW)) return 1;
    const bool data = activeData_ != nullptr;
    menu->EnableItem(ID_EXPORT_TEMPLATE, data);
    menu->EnableItem(ID_IMPORT_TEMPLATE, data);
    menu->EnableItem(ID_PRINT, data);
    return 1;
}

int32_t XApp::SelectExportHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id == ID_EXPORT_TEMPLATE) return AppCommand(id);
    XDocument* doc = XDocAtMenuId(id);
    if (doc && activeData_) {
        ExportDocDataCommand command(*activeData_, doc, id);
        command.Do();
    }
    return 1;
}

int32_t XApp::ActivateExportHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    menu->EnableItem(ID_EXPORT_TEMPLATE, activeData_ != nullptr);
    return DeactivateExportHdl(menu);
}

int32_t XApp::DeactivateExportHdl(SV::Menu* menu)
{
    if (!menu || !documents_) return 1;
    for (XAppExtension* doc : *documents_) {
        const bool has = activeData_ && activeData_->HasData(doc->XId());
        for (int n = 0;; ++n) {
            const unsigned short id = doc->GetNthMenuId(n);
            if (id == 0xFFFF) break;
            menu->EnableItem(id, has);
        }
    }
    return 1;
}

int32_t XApp::SelectImportHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id == ID_IMPORT_TEMPLATE) return AppCommand(id);
    XDocument* doc = XDocAtMenuId(id);
    if (doc && activeData_) {
        ImportDocDataCommand command(*activeData_, doc, id);
        command.Do();
    }
    return 1;
}

int32_t XApp::SelectToolHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id >= 1500) return AcquireXCtl(id);
    return AppCommand(id);
}

int32_t XApp::SelectEditHdl(SV::Menu* menu)
{
    XDocWin* window = GetActiveDocWin();
    if (!menu || !window) return 1;
    const uint16_t id = menu->GetCurItemId();
    if (id == ID_UNDO || id == ID_REDO) {
        if (activeData_) {
            UndoBuffer& undo = activeData_->GetUndoBuffer();
            if (id == ID_UNDO && undo.CanUndo()) undo.Undo();
            if (id == ID_REDO && undo.CanRedo()) undo.Redo();
        }
        return 1;
    }
    window->GetEdit().EditCmd(window, static_cast<unsigned short>(id - 1200), activeData_);
    return 1;
}

int32_t XApp::ActivateEditHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    const Study* study = GetActiveStudy();
    if (study && study->HasAllFlags(STUDY_UNDO)) {
        auto cutBack = [menu](uint16_t id) {
            if (menu->GetItemPos(id) == SV::MENU_ITEM_NOTFOUND) return;
            menu->SetItemText(id, FirstWord(menu->GetItemText(id)));
            menu->EnableItem(id, false);
        };
        if (activeData_ && !activeData_->IsGlp()) {
            if (menu->GetItemPos(ID_UNDO) == SV::MENU_ITEM_NOTFOUND &&
                menu->GetItemPos(ID_REDO) == SV::MENU_ITEM_NOTFOUND) {
                menu->InsertItem(ID_UNDO, SV::String("~Undo"), 0, 0);
                menu->SetAccelKey(ID_UNDO, SV::KeyCode(SV::KEYFUNC_UNDO));
                menu->InsertItem(ID_REDO, SV::String("~Redo"), 0, 1);
                menu->SetAccelKey(ID_REDO, SV::KeyCode(SV::KEYFUNC_REDO));
                menu->InsertSeparator(2);
            }
            UndoBuffer& undo = activeData_->GetUndoBuffer();
            auto name = [menu](uint16_t id, const SV::String& command) {
                menu->SetItemText(id, FirstWord(menu->GetItemText(id)) + " '" + command + "'");
                menu->EnableItem(id, true);
            };
            if (undo.CanUndo())
                name(ID_UNDO, undo.GetUndoGUIName());
            else
                cutBack(ID_UNDO);
            if (undo.CanRedo())
                name(ID_REDO, undo.GetRedoGUIName());
            else
                cutBack(ID_REDO);
        } else if (activeData_) {
            // GxP evaluations offer no undo.
            RemoveMenuItem(menu, ID_UNDO);
            RemoveMenuItem(menu, ID_REDO);
            GdiUtil::RemoveDoubleSeparators(*menu);
        } else {
            cutBack(ID_UNDO);
            cutBack(ID_REDO);
        }
    }
    if (XDocWin* window = GetActiveDocWin()) {
        window->GetEdit().ActivateMenu(menu, 1200, activeData_);
    } else {
        for (uint16_t id : {1209, 1205, 1203, 1204, 1206, 1207})
            menu->EnableItem(id, false);
    }
    return 1;
}

int32_t XApp::DeactivateEditHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    for (uint16_t id : {1201, 1202, 1209, 1205, 1203, 1204, 1206, 1207})
        menu->EnableItem(id, true);
    return 1;
}

int32_t XApp::ActivateOptionHdl(SV::Menu* menu)
{
    if (!menu) return 1;
    if (menu->GetItemPos(ID_OVERLAYS) != SV::MENU_ITEM_NOTFOUND) {
        SV::String text = AfterFirstBlank(menu->GetItemText(ID_OVERLAYS));
        XDocument* doc = ActiveXDoc();
        if (doc && doc->HasAllFlags(EXT_OVERLAYS)) {
            menu->SetItemText(ID_OVERLAYS, doc->GetName() + " " + text);
            menu->EnableItem(ID_OVERLAYS, true);
        } else {
            menu->SetItemText(ID_OVERLAYS, text);
            menu->EnableItem(ID_OVERLAYS, false);
        }
    }
    menu->EnableItem(ID_DRAG_MODE, !XPalette::hasSystemPalette());
    menu->EnableItem(ID_PREFERENCES, activeData_ != nullptr);
    return 1;
}

int32_t XApp::SelectViewHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (XDocument* doc = XDocAtMenuId(id)) {
        ShowDocData(doc->XId(), activeData_);
        return 1;
    }
    if (id == ID_STATUS_BAR && statusBar_) {
        // The status bar shown or hidden; the document area follows.
        statusBar_->Show(!statusBar_->IsVisible());
        menu->CheckItem(ID_STATUS_BAR, statusBar_->IsVisible());
        if (appWin_) appWin_->Resize();
        return 1;
    }
    AppCommand(id);
    return 0;
}

int32_t XApp::ActivateViewHdl(SV::Menu* menu)
{
    if (!menu || !documents_) return 1;
    for (XAppExtension* doc : *documents_) {
        const unsigned short id = doc->GetFirstMenuId();
        if (id != 0xFFFF) menu->EnableItem(id, activeData_ && activeData_->HasDocData(doc->XId()));
    }
    return 1;
}

int32_t XApp::DeactivateViewHdl(SV::Menu* menu)
{
    return ActivateViewHdl(menu);
}

int32_t XApp::ActivateWindowHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    XDocument* doc = ActiveXDoc();
    menu->EnableItem(ID_FIT_WINDOW, doc && doc->HasAllFlags(EXT_FIT_WINDOW));
    menu->EnableItem(ID_ZOOM_ALL, doc && doc->HasAllFlags(EXT_ZOOM_ALL));
    return 0;
}

int32_t XApp::DeactivateWindowHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    menu->EnableItem(ID_FIT_WINDOW, true);
    menu->EnableItem(ID_ZOOM_ALL, true);
    return 0;
}

int32_t XApp::SelectHelpHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    const uint16_t id = menu->GetCurItemId();
    if (id < ID_FIRST_MANUAL) {
        AppCommand(id);
        return 0;
    }
    const Study* study = GetActiveStudy();
    if (!study) return 1;
    const SV::String text = menu->GetItemText(id);
    for (const XModule* manual : study->GetManualList()) {
        if (!(manual->GetIdentifier() == text)) continue;
        const SV::String file = manual->GetCodeDLL();
        SV::DirEntry root = SV::DirEntry(programPath_).GetPath();
        if (!SV::DirEntry(file).GetExtension().IEquals(SV::String("PDF"))) {
            root += SV::DirEntry("Help");
            root += SV::DirEntry(file);
            SV::Help::SetHelpFile(root.GetFull());
            SV::Help::Start();
        } else {
            root += SV::DirEntry("Manuals");
            root += SV::DirEntry(file);
            if (root.Exists())
                LaunchURL(root.GetFull());
            else
                // Said plainly, with the place where the manual belongs.
                SV::InfoBox(appWin_, SV::WB_OK,
                            SV::String("The manual \"") + text +
                                "\" is not installed.\n\nIt is looked for as\n" + root.GetFull())
                    .Execute();
        }
        break;
    }
    return 1;
}

int32_t XApp::ActivateHelpHdl(SV::Menu* menu)
{
    if (menu) menu->CheckItem(ID_BALLOON_HELP, SV::Help::IsBalloonHelpEnabled());
    return 1;
}

// --- Tool boxes ------------------------------------------------------------

void XApp::SetBoxHdl(SV::ToolBox* box)
{
    if (!box) return;
    box->ChangeActivateHdl(LINK(this, XApp, ActivateBoxHdl));
    box->ChangeDeactivateHdl(LINK(this, XApp, DeactivateBoxHdl));
    box->ChangeHighlightHdl(LINK(this, XApp, HighlightBoxHdl));
}

void XApp::SetToolBoxes(XToolBox* appBox, XToolBox* mouseBox, XToolBox* mouseTemplate,
                        SV::ToolBox* controlBox)
{
    appToolBox_ = appBox;
    mouseToolBox_ = mouseBox;
    mouseToolBoxTemplate_ = mouseTemplate;
    controlToolBox_ = controlBox;
}

int32_t XApp::ActivateBoxHdl(SV::ToolBox*)
{
    if (statusBar_) statusBar_->HideItems();
    return 0;
}

int32_t XApp::DeactivateBoxHdl(SV::ToolBox*)
{
    SetStatusText(SV::String());
    return 0;
}

int32_t XApp::HighlightBoxHdl(SV::ToolBox* box)
{
    if (statusBar_ && box) statusBar_->SetText(box->GetHelpText(box->GetCurItemId()));
    return 1;
}

int32_t XApp::AppSelectHdl(SV::ToolBox* box)
{
    if (!box) return 0;
    const uint16_t id = box->GetCurItemId();
    if (id == ID_EXPORT_RESULTS) {
        if (activeData_ && documents_)
            for (XAppExtension* doc : *documents_)
                if (doc->HasAllFlags(EXT_EXPORTS_RESULTS)) {
                    ExportDocDataCommand command(*activeData_, doc, ID_EXPORT_RESULTS);
                    command.Do();
                    break;
                }
        return 1;
    }
    if (id == ID_VIEW_RESULTS) {
        if (documents_)
            for (XAppExtension* doc : *documents_)
                if (doc->HasAllFlags(EXT_SHOWS_RESULTS)) ShowDocData(doc->XId(), activeData_);
        return 1;
    }
    return AppCommand(id);
}

int32_t XApp::DisplayToolSelectHdl(SV::ToolBox* box)
{
    XDocument* doc = ActiveXDoc();
    return box && doc ? doc->Command(box->GetCurItemId()) : 0;
}

int32_t XApp::MouseSelectHdl(SV::ToolBox* box)
{
    if (box) ChangeMouse(box->GetCurItemId());
    return 1;
}

int32_t XApp::MouseOptionHdl(XToolBox* box)
{
    if (!box) return 0;
    const uint16_t id = box->GetCurOptionId();
    const SV::T_POINT<short> point = ItemCentre(*box, id);
    if (documents_)
        for (XAppExtension* doc : *documents_)
            if (doc->BackMouse(id, point)) return 1;
    if (XControl* mouse = ActiveMouseCtl()) mouse->BackMouse(id, point);
    return 1;
}

int32_t XApp::CtlSelectHdl(SV::ToolBox* box)
{
    return box ? AcquireXCtl(box->GetCurItemId()) : 0;
}

int32_t XApp::CtlOptionHdl(XToolBox* box)
{
    if (!box) return 0;
    const uint16_t id = box->GetCurOptionId();
    if (XControl* control = XCtlAtMenuId(id)) XCtlMenu(control, ItemCentre(*box, id));
    return 1;
}

XToolBox* XApp::GetCtlMouseBox() const
{
    XControl* mouse = ActiveMouseCtl();
    return mouse ? dynamic_cast<XToolBox*>(mouse->GetMouseBox()) : nullptr;
}

void XApp::CheckMouseItem(unsigned short id, bool check)
{
    if (mouseToolBox_) mouseToolBox_->CheckItem(id, check);
}

void XApp::EnableMouseItem(unsigned short id, bool enable)
{
    if (mouseToolBox_) mouseToolBox_->EnableItem(id, enable);
}

bool XApp::IsMouseItemChecked(unsigned short id) const
{
    return mouseToolBox_ && mouseToolBox_->IsItemChecked(id);
}

// --- Documents and controls -----------------------------------------------

bool XApp::AcquireXDoc(unsigned short menuId)
{
    if (!documents_) return false;
    for (XAppExtension* doc : *documents_)
        if (doc->GetFirstMenuId() == menuId) {
            ShowDocData(doc->XId(), activeData_);
            return true;
        }
    return false;
}

namespace {

// The control's items in the control tool box and both Evaluation popups.
void CheckControlItems(XApp& app, XControl* control, bool check)
{
    if (!control) return;
    const unsigned short id = control->GetFirstMenuId();
    if (SV::ToolBox* box = app.GetControlToolBox()) box->CheckItem(id, check);
    for (APPMENUTYPE type : {APPMENU_EVALUATION, APPMENU_INIT_EVALUATION})
        if (SV::Menu* menu = app.GetAppSubMenu(type)) menu->CheckItem(id, check);
}

} // namespace

void XApp::ActivateControl(XControl* control, bool activate)
{
    if (!control) return;
    for (XData* data : dataList_)
        for (XDocWin* window : data->GetWindowList())
            if (window) control->ActivateControl(window, activate);
    control->ActivateData(activate ? activeData_ : nullptr);
}

XControl* XApp::ActivateXCtl(XControl* control)
{
    if (appWin_) appWin_->SetControl(control);
    if (controls_) controls_->SetActive(control);
    if (control) {
        control->SetFlags(CTL_ACTIVE, true);
        ActivateControl(control, true);
        if (!control->HasAllFlags(EXT_OVERLAYS)) {
            if (XControl* mouse = ActiveMouseCtl()) mouse->CheckMouseMenu();
            return control;
        }
    } else if (mouseToolBox_ && mouseToolBoxTemplate_) {
        mouseToolBox_->Clear();
        mouseToolBox_->CopyItems(*mouseToolBoxTemplate_);
        mouseToolBox_->CheckItem(mouseMode_, true);
    }
    return ActivateMouseCtl(control);
}

XControl* XApp::ActivateMouseCtl(XControl* control)
{
    XControl* old = ActiveMouseCtl();
    if (old == control) return control;
    if (old) ActivateControl(old, false);
    const bool preview = previewWindow_ && previewWindow_->IsVisible();
    if (!preview && mouseToolBox_) {
        mouseToolBox_->Clear();
        if (mouseToolBoxTemplate_) mouseToolBox_->CopyItems(*mouseToolBoxTemplate_);
        if (control && control->GetMouseBox()) {
            mouseToolBox_->InsertSeparator();
            mouseToolBox_->CopyItems(*control->GetMouseBox());
        }
        mouseToolBox_->CheckItem(mouseMode_, true);
        if (appWin_) appWin_->Resize();
        if (dataList_.empty()) mouseToolBox_->Disable();
    }
    if (controls_) controls_->SetMouseCtl(control);
    if (control) ActivateControl(control, true);
    ChangeMouse(mouseMode_ >= ID_MOUSE_PIPETTE ? ID_MOUSE_SELECT : mouseMode_);
    if (!preview)
        for (XData* data : std::vector<XData*>(dataList_))
            MsgToAll(0, MSG_CONFIG_LOADED, 0, data);
    return control;
}

bool XApp::AcquireXCtl(unsigned short menuId)
{
    XControl* active = ActiveXCtl();
    if (active && active->GetFirstMenuId() == menuId) {
        const bool show = !active->IsVisible();
        if (appWin_) appWin_->ShowControl(active, show);
        CheckControlItems(*this, active, show);
        return show;
    }
    XControl* control = XCtlAtMenuId(menuId);
    if (control == active) control = nullptr; // another id of the active control
    if (control) {
        control->Acquire(appWin_);
        if (appWin_) appWin_->ShowControl(control, true);
        if (control->HasAllFlags(XControl::FLAG_AUTO_RESTORE))
            RestoreDocWinPos(control, activeData_, true);
        CheckControlItems(*this, control, true);
        control->SetFlags(XControl::FLAG_ACQUIRED, true);
    }
    if (active) {
        CheckControlItems(*this, active, false);
        if (!control || control->HasAllFlags(EXT_OVERLAYS) ||
            active->HasAllFlags(XControl::FLAG_DEACTIVATE_ON_CHANGE))
            ActivateControl(active, false);
        active->Terminate();
        active->SetFlags(CTL_OPEN_ACTIVE, false);
    }
    const bool result = ActivateXCtl(control) != nullptr;
    if (appWin_) appWin_->Resize();
    return result;
}

bool XApp::CloseXCtl(XControl* control)
{
    if (control) {
        CheckControlItems(*this, control, false);
        ActivateControl(control, false);
        control->Terminate();
        control->SetFlags(CTL_OPEN_ACTIVE, false);
    }
    ActivateXCtl(nullptr);
    if (appWin_) appWin_->Resize();
    return false;
}

// --- Mouse modes -------------------------------------------------------------

void XApp::ChangeMouse(unsigned short mode)
{
    if (mouseToolBox_) mouseToolBox_->CheckItem(mouseMode_, false);
    mouseMode_ = mode;
    XControl* mouse = ActiveMouseCtl();
    for (XData* data : dataList_)
        for (XDocWin* window : data->GetWindowList()) {
            if (!window) continue;
            if (XDocument* doc = XDocAtXId(window->XId())) doc->ChangeMouse(mode, window);
            if (mouse) mouse->ChangeMouse(mode, window);
        }
    if (mouseToolBox_) mouseToolBox_->CheckItem(mode, true);
    MsgToAll(0, MSG_CHANGED, 0, activeData_);
    if (XDocWin* window = GetActiveDocWin()) window->GrabFocus();
}

void XApp::ChangeMouse(XDocWin* window)
{
    if (!window) return;
    if (XDocument* doc = XDocAtXId(window->XId())) doc->ChangeMouse(mouseMode_, window);
    if (XControl* mouse = ActiveMouseCtl()) mouse->ChangeMouse(mouseMode_, window);
    if (mouseToolBox_) mouseToolBox_->CheckItem(mouseMode_, true);
    MsgToAll(0, MSG_CHANGED, 0, window->GetXData());
}
