// The program's answer to application-level actions: menu and tool-box
// commands, the "Open" event, closing evaluations and the program, the
// questions before closing, and the change of study.

#include "app/vexa_app.h"
#include "gui/x_printer.h"

#include "app/about_window.h"
#include "app/auto_export_settings.h"
#include "app/autosave_settings.h"
#include "app/dlg_overlay_colors.h"
#include "app/dlg_preferences.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app_win.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/data/x_message.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/files/x_file_commands.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "gui/mru_list.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/help.h"
#include "platform/sv/menu.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/print_dialog.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/timer.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The name of the master document's extension, empty when it is not linked.
SV::String MasterTypeName(const XApp& app, const XData& data)
{
    const XDocument* master = app.XDocAtXId(data.GetMasterId());
    return master ? master->GetName() : SV::String();
}

SV::String MasterModuleName(const XApp& app, const XData& data)
{
    const XDocument* master = app.XDocAtXId(data.GetMasterId());
    return master ? master->GetIdentifier() : SV::String();
}

void RemoveItemFrom(SV::MenuBar* bar, unsigned short popup, unsigned short id)
{
    if (!bar) return;
    SV::PopupMenu* menu = bar->GetPopupMenu(popup);
    if (!menu) return;
    const uint16_t pos = menu->GetItemPos(id);
    if (pos != SV::MENU_ITEM_NOTFOUND) menu->RemoveItem(pos);
    GdiUtil::RemoveDoubleSeparators(*menu);
}

void EnableItemIn(SV::MenuBar* bar, unsigned short id, bool enable)
{
    if (!bar) return;
    for (uint16_t i = 0; i < bar->GetItemCount(); ++i)
        if (SV::PopupMenu* popup = bar->GetPopupMenu(bar->GetItemId(i)))
            if (popup->GetItemPos(id) != SV::MENU_ITEM_NOTFOUND) popup->EnableItem(id, enable);
}

bool HasData(const XApp& app, const XData* data)
{
    for (const XData* d : app.GetXDataList())
        if (d == data) return true;
    return false;
}

// The exit dialog: close all and log in again, or end the program.
class DlgExit : public SV::ModalDialog
{
public:
    DlgExit(SV::Window* parent, bool exitProgram)
        : SV::ModalDialog(parent, SV::ResId(1050, SV::RSC_MODALDIALOG, nullptr)),
          relogin_(this, SV::ResId(1)), exit_(this, SV::ResId(2)), ok_(this, SV::ResId(1)),
          cancel_(this, SV::ResId(1))
    {
        FreeResource();
        relogin_.Check(!exitProgram);
        exit_.Check(exitProgram);
        GdiUtil::CenterOnParent(*this);
    }
    bool IsExitChecked() const { return exit_.IsChecked(); }
    SV::RadioButton& GetReloginButton() { return relogin_; }
    SV::RadioButton& GetExitButton() { return exit_; }

private:
    SV::RadioButton relogin_;
    SV::RadioButton exit_;
    SV::OKButton ok_;
    SV::CancelButton cancel_;
};

} // namespace

short VexaApp::AskExitMode()
{
    DlgExit dialog(GetAppWindow(), exitProgram_);
    if (dialog.Execute() != SV::RET_OK) return -1;
    return dialog.IsExitChecked() ? 1 : 0;
}

bool VexaApp::TemplateCommand(int command, XData* data)
{
    if (command == ID_IMPORT_TEMPLATE) {
        if (!data) return true;
        ImportTemplateCommand import(*data, GetAppWindow(), GetActiveStudy(), GetStudyName(false));
        import.Do();
        return true;
    }
    return data && ExportTemplate(*data, GetAppWindow());
}

bool VexaApp::SettingsCommand(int command)
{
    SV::Window* window = GetAppWindow();
    switch (command) {
    case ID_EVALUATION_MODE:
        return ChangeEvaluationMode(*this, window);
    case ID_PREFERENCES:
        return EditPreferences(*this, window);
    case ID_AUTOSAVING:
        return EditAutoSave(*this, window);
    case ID_DRAG_MODE:
        return EditDragMode(window);
    case ID_OVERLAY_COLORS:
        return EditOverlayColors(*this, window);
    case ID_ABOUT: {
        ModalAbout about(window, GetStudyList());
        about.Execute();
        return true;
    }
    default:
        return false;
    }
}

// --- Commands that come with the image modules ---------------------------

bool VexaApp::IsCommandAvailable(unsigned short)
{
    return true;
}

void VexaApp::DisableUnavailableCommands()
{
    static const unsigned short ids[] = {ID_ACQUIRE,        ID_SELECT_SOURCE,
                                         ID_CONVERT_DRAVON, ID_IMAGE_SEARCH_PATH,
                                         ID_AUTO_EXPORT,    ID_DEFAULT_AUTO_EXPORT};
    for (unsigned short id : ids) {
        if (IsCommandAvailable(id)) continue;
        EnableItemIn(GetMainMenuBar(), id, false);
        EnableItemIn(GetInitMenuBar(), id, false);
    }
}

bool VexaApp::AcquireTwain()
{
    return Acquire(SV::Sysdepen::GethWnd(GetAppWindow()), nullptr);
}

bool VexaApp::SelectTwainSource()
{
    return SelectSource(SV::Sysdepen::GethWnd(GetAppWindow()));
}

bool VexaApp::PromptAutoExportSetting(XData* data)
{
    if (!data) return false;
    return PromptAutoExportSettingCommand(*data, GetAppWindow()).Do();
}

bool VexaApp::EditDefaultAutoExportSetting(SV::Window* parent)
{
    return ::EditDefaultAutoExportSetting(parent);
}

// --- Commands ---------------------------------------------------------------

bool VexaApp::AppCommand(int command)
{
    // Held for the whole command: a module may replace it meanwhile.
    const SmartLoadableFromLibrary<OpenSaveXDataInterface> openSave = GetOpenSaveXDataInterface();
    XData* active = GetActiveData();
    SV::Window* window = GetAppWindow();
    switch (command) {
    case ID_OPEN:
        if (openSave) openSave->Open();
        return true;
    case ID_SAVE:
        if (openSave && active) openSave->Save(*active);
        return true;
    case ID_SAVE_AS:
        if (openSave && active) openSave->SaveAs(*active);
        return true;
    case ID_SAVE_EVALUATION_AS:
        if (openSave && active) openSave->SaveEvaluationAs(*active);
        return true;
    case ID_CLOSE: {
        XData* current = active;
        if (!current || !QueryCloseData(current)) return false;
        ChangeObserverLinks(XObserverCommand(current, nullptr, XObserverCommand::CLOSING));
        current->CloseAll(true);
        if (HasData(*this, current)) {
            if (GetActiveData() == current) ActivateData(nullptr);
            delete current;
        }
        CheckAppMenu();
        return true;
    }
    case ID_IMPORT_TEMPLATE:
    case ID_EXPORT_TEMPLATE:
        return TemplateCommand(command, active);
    case ID_NEW_EVALUATION: {
        if (!active) return false;
        return NewXDataCommand(*active);
    }
    case ID_ACQUIRE:
        return AcquireTwain();
    case ID_SELECT_SOURCE:
        return SelectTwainSource();
    case ID_CONVERT_DRAVON:
        return ConvertListModeData();
    case ID_PRINT:
        PrintData(COLLECT_PRINT, nullptr);
        return true;
    case ID_PREVIEW:
        PreviewData(COLLECT_PREVIEW, nullptr);
        return true;
    case ID_PRINTER_SETUP: {
        // Opened on the application's printer; OK applies the choice to it.
        XPrinter* current = GetPrinterA();
        SV::Printer* printer = current ? current->GetPrinterA() : nullptr;
        SV::PrinterSetupDialog dialog(window);
        dialog.SetPrinter(printer);
        if (dialog.Execute() != SV::RET_OK) return false;
        ChangePrinterA(dialog.GetPrinterName(), dialog.GetOrientation());
        return true;
    }
    case ID_INFORMATION:
    case ID_IMAGE_ATTRIBUTES:
        // Handed to the evaluation's master document (information, image
        // attributes).
        if (active) SendToMasterCommand(*active, command == ID_INFORMATION ? 1120 : 2, 0).Do();
        return true;
    case ID_EXIT:
        return Close();
    case ID_EVALUATION_MODE:
    case ID_PREFERENCES:
    case ID_AUTOSAVING:
    case ID_DRAG_MODE:
    case ID_OVERLAY_COLORS:
    case ID_ABOUT:
        return SettingsCommand(command);
    case ID_IMAGE_SEARCH_PATH:
        return EditImageSearchPath();
    case ID_OVERLAYS: {
        XDocument* document = ActiveXDoc();
        if (!document) return false;
        return document->Command(command) != 0;
    }
    case ID_AUTO_EXPORT:
        if (active) PromptAutoExportSetting(active);
        return true;
    case ID_DEFAULT_AUTO_EXPORT:
        return EditDefaultAutoExportSetting(window);
    case ID_REGISTRATION:
        return UserRegistration();
    case ID_EXPORT_RESULTS:
    case ID_OPTIONS_RESERVED:
        return true;
    case ID_CASCADE:
    case ID_TILE:
    case ID_HORIZONTAL:
    case ID_VERTICAL:
        if (GetXDataList().size() == 1 && active) active->RestoreAll(0x3);
        if (command == ID_CASCADE)
            Cascade();
        else if (command == ID_TILE)
            Tile();
        else if (command == ID_HORIZONTAL)
            Horizontal();
        else
            Vertical();
        return true;
    case ID_ARRANGE:
        Arrange();
        return true;
    case ID_CLOSE_ALL:
        return CloseAll();
    case ID_CLOSE_WINDOW:
        if (GetPreviewWindow())
            PreviewData(COLLECT_PREVIEW, nullptr);
        else if (SV::MDIWindow* mdi = GetActiveWindow())
            mdi->Close();
        return true;
    case ID_HELP_CONTENTS: // the guide's page of the evaluation kind in use
        if (const Study* study = GetActiveStudy())
            (void)OpenGuide(study->GetMenuText().IsEmpty() ? study->GetName()
                                                           : study->GetMenuText());
        else
            (void)OpenGuide(SV::String("Vexa user guide"));
        return true;
    case ID_HELP_INDEX:
        (void)OpenGuide(SV::String("Vexa user guide"));
        return true;
    case ID_BALLOON_HELP:
        SV::Help::EnableBalloonHelp(!SV::Help::IsBalloonHelpEnabled());
        return true;
    default:
        break;
    }
    if (MostRecentUsedList* recent = GetRecentFiles()) {
        const SV::String file =
            recent->GetFullName(static_cast<uint16_t>(command), ID_RECENT_FILES_BASE);
        if (!file.IsEmpty()) {
            if (openSave) openSave->OpenOneFile(file, SV::String(), 0x203);
            return true;
        }
    }
    return CmdToAny(command, 0, active) != 0;
}

void VexaApp::AppEvent(const SV::String& event, const SV::String& data)
{
    if (!(event == "Open")) return;
    const SmartLoadableFromLibrary<OpenSaveXDataInterface> openSave = GetOpenSaveXDataInterface();
    const std::string names = data.GetStr();
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find('\n', start);
        if (end == std::string::npos) end = names.size();
        const SV::String name(names.substr(start, end - start).c_str());
        start = end + 1;
        if (name.IsEmpty()) continue;
        // Files handed over by a later start arrive here: the log keeps
        // their order for whoever has to trace a hand-over.
        std::fprintf(stderr, "Vexa: open request: %s\n", name.GetStr());
        if (!openSave) {
            // Nothing can open files yet (error 3, which shows no message):
            // the log says what was not opened.
            std::fprintf(stderr, "Vexa: no open interface, not opened: %s\n", name.GetStr());
            continue;
        }
        // A file that is open already (a double click on an open
        // evaluation) brings its window up; it is not read again.
        if (OpenSaveXDataInterface::ShowIfOpen(name)) continue;
        const std::string text = name.GetStr();
        const size_t dot = text.rfind('.');
        const SV::String extension(dot == std::string::npos ? "" : text.c_str() + dot + 1);
        SV::String filter;
        if (extension.IEquals(SV::String("vdx")))
            filter = SV::String("VEXA Data Format");
        else if (extension.IEquals(SV::String("vd~")))
            filter = SV::String("VEXA Backup Files");
        ClearLoadErrorFile();
        const XERROR error = openSave->Load(name, filter, 0x203, 901, 0);
        if (error != XERROR(0)) {
            // The file that failed: the evaluation, or one of its own (its
            // audit trail) that a part could not read.
            XErrorMessage(error, GetLoadErrorFile().IsEmpty() ? name : GetLoadErrorFile());
            break;
        }
    }
    CheckAppMenu();
}

void VexaApp::InitMenuBar()
{
    XApp::InitMenuBar();
    // The bars are built before the start-up looks for a source manager:
    // until then the items stay, and the look removes them when needed.
    if (twainChecked_) RemoveTwainItems();
    DisableUnavailableCommands();
}

void VexaApp::RemoveTwainItems()
{
    if (twainAvailable_) return;
    for (SV::MenuBar* bar : {GetMainMenuBar(), GetInitMenuBar()}) {
        for (unsigned short id : {ID_ACQUIRE, ID_SELECT_SOURCE}) {
            if (twainLooking_)
                EnableItemIn(bar, id, false);
            else
                RemoveItemFrom(bar, MENU_FILE, id);
        }
    }
}

namespace {

class TwainLookTimer : public SV::AutoTimer
{
public:
    // The first round at once, then every half second.
    explicit TwainLookTimer(VexaApp& app) : m_app(app) { SetTimeout(1); }
    void Timeout() override
    {
        if (GetTimeout() != kRound) SetTimeout(kRound);
        m_app.LookForTwainSource();
    }

private:
    static constexpr uint32_t kRound = 500;
    VexaApp& m_app;
};

} // namespace

void VexaApp::StartLookingForTwainSource()
{
    if (!twainLooking_) return;
    twainLook_ = std::make_unique<TwainLookTimer>(*this);
    twainLook_->Start();
}

void VexaApp::WaitForTwainSearch()
{
    // The source manager's device search runs SANE on a thread of its own;
    // the backends it loads are torn down when the process exits, so a
    // search still running then crashes inside them. Ask until it has
    // ended (bounded: a backend that never answers does not hold the exit).
    SV::WorkWindow* window = GetAppWindow();
    if (!window || IsManagerOpen() || IsSourceOpen()) return;
    for (int round = 0; round < kTwainSearchWaitRounds; ++round) {
        if (InitTwain(SV::Sysdepen::GethWnd(window)) || GetDefaultCondition() != TWCC_SEARCHING)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void VexaApp::LookForTwainSource()
{
    // Not while the manager is open for an acquisition or the selection.
    if (!twainLooking_ || IsManagerOpen() || IsSourceOpen()) return;
    SV::WorkWindow* window = GetAppWindow();
    if (!window) return;
    // The program's own form: its identity and transfer settings first
    // (none can have changed while the items waited).
    twainAvailable_ = InitTwain(SV::Sysdepen::GethWnd(window));
    if (!twainAvailable_ && GetDefaultCondition() == TWCC_SEARCHING) return;
    twainLooking_ = false;
    if (twainLook_) twainLook_->Stop();
    for (SV::MenuBar* bar : {GetMainMenuBar(), GetInitMenuBar()})
        for (unsigned short id : {ID_ACQUIRE, ID_SELECT_SOURCE})
            EnableItemIn(bar, id, twainAvailable_);
    RemoveTwainItems();
    DisableUnavailableCommands();
    CheckAppMenu();
}

bool VexaApp::CloseAll()
{
    TerminateTwain();
    return XApp::CloseAll();
}

bool VexaApp::ExitOrLoginAgain()
{
    if (GetUserInfo().level < 1) {
        exitProgram_ = true;
    } else {
        const short choice = AskExitMode();
        if (choice < 0) return false;
        exitProgram_ = choice == 1;
    }
    if (!CloseAll()) return false;
    // A successful new login keeps the program running for the new user.
    return exitProgram_ || !Login();
}

bool VexaApp::Close()
{
    if (closing_ || !ExitOrLoginAgain()) return false;
    SV::WorkWindow* window = GetAppWindow();
    if (!window) return true;
    closing_ = true;
    const bool closed = window->Close();
    closing_ = false;
    return closed;
}

bool VexaApp::QueryExit()
{
    return closing_ || ExitOrLoginAgain();
}

// Yes saves the evaluation (true when saved), No lets it go unsaved, Cancel
// keeps it.
bool VexaApp::AskToSave(const SV::String& question, XData& data)
{
    const short answer =
        SV::QueryBox(GetAppWindow(), SV::WB_YES_NO_CANCEL | SV::WB_DEF_YES, question).Execute();
    if (answer == SV::RET_YES) {
        const SmartLoadableFromLibrary<OpenSaveXDataInterface> openSave =
            GetOpenSaveXDataInterface();
        return openSave && openSave->Save(data);
    }
    return answer == SV::RET_NO;
}

bool VexaApp::QueryCloseData(XData* data)
{
    if (!data || IsInProgress()) return false;
    const SV::String typeName = MasterTypeName(*this, *data);
    const SV::String name = data->GetName();
    SV::String question;
    if (data->IsNewMaster())
        question = typeName + " document\n" + name + "\nis new.\nSave document now?";
    else if (data->IsDirty() && data->IsNewData())
        question = typeName + "\n" + name + "\nhas new evaluation.\nSave evaluation now?";
    else if (data->IsDirty())
        question = SV::String("\nEvaluation ") + GetStudyName() + " in\n" + name +
                   "\nhas changed.\nSave evaluation now?";
    else
        return true;
    return AskToSave(question, *data);
}

bool VexaApp::QueryCloseOnStudyChange(XData* data)
{
    if (!data) return false;
    if (!data->IsDirty()) return true;
    const SV::String typeName = MasterTypeName(*this, *data);
    const SV::String name = data->GetName();
    SV::String question;
    if (data->IsNewMaster())
        question = typeName + " document\n" + name + "\nSave document now?";
    else if (data->IsNewData())
        question = typeName + "\n" + name + "\nhas new evaluation.\nSave evaluation now?";
    else
        question = SV::String("\nEvaluation ") + GetStudyName() + " in\n" + name +
                   "\nhas changed.\nSave evaluation now?";
    return AskToSave(question, *data);
}

void VexaApp::ChangeStudyByStudyId(unsigned short uniqueId, unsigned short familyId)
{
    bool closeAll = true;
    ChangeMouse(static_cast<unsigned short>(0xFFFF));
    XData* remembered = GetActiveData();
    StudyList* studies = GetStudyList();
    const Study* study = studies ? studies->SearchByStudyId(uniqueId, familyId) : nullptr;
    if (!study) return;

    // The evaluation being opened, when its file changes the study, is not
    // among the open ones: it is neither asked about, closed nor read again.
    if (!GetOpenXDataList().empty()) {
        const XData& first = *GetOpenXDataList().front();
        const SV::String module = MasterModuleName(*this, first);
        for (const XModule* doc : study->GetDocList())
            if (doc && !module.IsEmpty() && doc->GetIdentifier().IEquals(module)) closeAll = false;
        if (closeAll) {
            // The kind of data as its master document names it (a colour
            // picture shares the grey image's id 10); the fixed names only
            // without a document.
            SV::String master = MasterTypeName(*this, first);
            if (master.IsEmpty() && first.GetMasterId() == 10)
                master = SV::String("Single Grayscale Image");
            else if (master.IsEmpty() && first.GetMasterId() == 16)
                master = SV::String("Multiple Grayscale Image Set");
            SV::String text = SV::String("Evaluation '") + study->GetName() +
                              "' does not contain '" + master + "' data.\n" +
                              "\nClose all data and change to '" + study->GetName() + "' anyway?";
            text.ConvertLineEnd();
            if (SV::QueryBox(GetAppWindow(), SV::WB_YES_NO | SV::WB_DEF_NO, text).Execute() !=
                SV::RET_YES)
                return;
        }
    }

    // Every changed evaluation is asked about before anything closes: a
    // Cancel (or a failed save) leaves all of them as they were.
    const std::vector<XData*> open = GetOpenXDataList();
    for (XData* data : open) {
        if (!QueryCloseOnStudyChange(data)) {
            if (HasData(*this, remembered)) ActivateData(remembered);
            return;
        }
    }
    for (XData* data : open) {
        ActivateData(nullptr);
        data->CloseAllWindow(closeAll);
    }
    ActivateData(nullptr);
    ChangeMouse(static_cast<unsigned short>(1901));

    if (closeAll) {
        while (!GetOpenXDataList().empty()) {
            XData* data = GetOpenXDataList().front();
            data->CloseAll(true);
            if (data == remembered) remembered = nullptr;
            if (HasData(*this, data)) delete data;
        }
    } else {
        for (XData* data : GetOpenXDataList()) {
            data->CloseAll(false);
            data->ResetData();
        }
    }

    if (XControl* control = ActiveXCtl()) ActivateControl(control, false);
    XApp::ChangeStudyByStudyId(uniqueId, familyId);
    if (remembered && HasData(*this, remembered)) ActivateData(remembered);

    const Study* now = GetActiveStudy();
    const bool glpMode = now && (now->GetFlags() & 0x0007) == 0x0007;
    for (XData* data : GetOpenXDataList()) {
        data->ApplyStudy(now);
        INITDATA_ACCESS access = INITDATA_RESET;
        if (!data->IsNewData() && !glpMode) {
            (void)LoadXData(data, data->GetFullName());
            // Loaded only when the file held a block of the new study.
            access = data->IsLoaded() ? INITDATA_LOADED : INITDATA_NEW;
        }
        InitData(*data, access);
    }

    XControl* master = GetStudyMasterCtl();
    AcquireXCtl(master ? master->GetFirstMenuId() : 0);
    if (remembered && HasData(*this, remembered)) ActivateData(remembered);
    CheckAppMenu();
}
