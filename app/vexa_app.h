#pragma once
// The program's one application object. Main runs the whole life of the
// program: the single-instance hand-over, the start-up of the framework
// from the study table, the login, the configuration, crash recovery, the
// event loop and the shut-down.
//
// The operations are implemented by topic:
//   vexa_app.cpp        object, start-up, single instance, shut-down,
//                       folder check, GxP mode after login
//   recovery.cpp        crash recovery: the autosave copies offered at start
//   app_commands.cpp    menu and tool-box commands, the "Open" event,
//                       closing, the questions before closing, study change
//   app_config.cpp      the group "XApplication" of the preferences
//   convert_dravon.cpp  the conversion of list-mode measurement files
//   image_search.cpp    the search for the image of an evaluation
//   vexa_save_as_dialog.cpp  the program's save dialog
//   (dialogs section)   login, user registration, splash, settings
//                       dialogs: in the dialog owners' own files

#include "app/x_twain.h"
#include "framework/app/x_app.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ModelessAbout;
class SingleInstance;
class XData;
class XDocument;
class XRegistrationInterface;

namespace SV {
class ResMgr;
class Timer;
class Window;
} // namespace SV

// Makes sure the configuration folder can be used by this user: on this
// platform it only checks that the folder exists and may be read, written
// and searched; it never widens anybody's rights.
bool GrantConfigFolderAccess(const SV::String& folder);

class VexaApp : public XApp, public XTwain
{
public:
    VexaApp();
    ~VexaApp() override;

    // --- Start-up, single instance, shut-down (vexa_app.cpp) ------------
    void Main(int argc, char** argv) override;
    void InitVersion();
    // Application name, national formats, font, shared drawing objects,
    // default parameters, random seed and splash; true when a splash shows.
    bool InitAppEnvironment(bool showSplash);
    // Loads the configuration when the configuration folder exists,
    // otherwise warns and keeps the built-in defaults.
    bool CheckConfigPath();
    // Offers, in one dialog, every autosave copy of the user's that a crash
    // left behind and opens the chosen ones as the evaluations they copy
    // (app/recovery.cpp); true when it opened one.
    bool OfferRecovery();
    // The study list from the study table, then the framework's start-up.
    void InitXApp(const char* programFile) override;
    // After a login: GxP mode of every GxP study by the user level, then the
    // active study (or the default one) entered again.
    void ApplyUserGlpMode();
    // Makes and shows the splash window (the modeless about window).
    void OpenSplash();
    // --- TWAIN acquisition (vexa_app_twain.cpp) ------------------------
    // Menu items Acquire and Select Source.
    bool AcquireTwain();
    bool SelectTwainSource();
    // The application identity and the negotiated lists, then whether a
    // source manager with a default source is there.
    bool InitTwain(uint32_t window) override;
    bool DefaultPath(char* path) override;
    int ImageInit(TW_IDENTITY* source, TW_IMAGEINFO* info) override;
    bool SetMemXFerData(TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip) override;
    // The one place where an acquired image goes to the grey image
    // document (extension 10): HANDOVER_BITMAP a locked packed bitmap
    // (returns the new evaluation), HANDOVER_FILE the path of a transferred
    // file (returns 1 when it opened), or the memory-transfer commands 15
    // to 19 with their record (returns the document's answer). Without
    // that document it says that the grey image module is not there and
    // returns 0.
    enum : int
    {
        HANDOVER_BITMAP = 0,
        HANDOVER_FILE = 1,
    };
    intptr_t HandToImageDoc(int command, void* parameter, XData* data);
    using XTwain::TerminateTwain;
    bool IsTwainLooking() const { return twainLooking_; }
    // Whether a command line starts without the splash window (a first
    // argument whose second character is 'd', such as "-d" or "/dde").
    static bool SkipsSplash(int argc, char** argv);

    // --- Commands, events, closing, study change (app_commands.cpp) -----
    bool AppCommand(int command) override;
    void AppEvent(const SV::String& event, const SV::String& data) override;
    void InitMenuBar() override;
    // Acquire and Select Source leave both menu bars when no source
    // manager with a source is there; while it still looks for one they
    // stay, disabled.
    void RemoveTwainItems();
    // While the source manager looks for sources in the background (nothing
    // was remembered at the start), a timer started once the main window is
    // up asks it again every half second: once it has found a source,
    // Acquire and Select Source are enabled, once it has found none they
    // leave the menus.
    void StartLookingForTwainSource();
    void LookForTwainSource();
    // Waits (at most 20 s) for a device search still running at shut-down.
    void WaitForTwainSearch();
    static constexpr int kTwainSearchWaitRounds = 200;
    bool Close() override;
    // Closing the main window by its frame asks the same as Exit.
    bool QueryExit() override;
    bool CloseAll() override;
    bool QueryCloseData(XData* data) override;
    // The same question when the study changes: asked only for a changed
    // evaluation.
    bool QueryCloseOnStudyChange(XData* data);
    // The program's save dialog (app/vexa_save_as_dialog.cpp).
    bool GetSaveName(SV::String& name, XDocument* document, XData* data, int kind) override;
    // The image search (app/image_search.cpp): beside the evaluation, under
    // its name, along the image search path (and its subfolders), the
    // stored path, then the user's choice.
    bool SearchImageData(XDocument* document, SV::String& imagePath, SV::String& imageFilter,
                         const SV::String& evaluationPath, const SV::String& title) override;
    void ChangeStudyByStudyId(unsigned short uniqueId, unsigned short familyId) override;

    // Commands whose work comes with the image modules. Each one's menu
    // item stays disabled until it is filled; called anyway, each says so
    // and returns false.
    bool ConvertListModeData();
    // The image search path dialog (app/dlg_image_path.cpp); true on OK.
    bool EditImageSearchPath();
    bool PromptAutoExportSetting(XData* data);
    bool EditDefaultAutoExportSetting(SV::Window* parent);
    // Whether the commands above have their implementation.
    static bool IsCommandAvailable(unsigned short id);
    // Disables the items whose command is not available, in both bars.
    void DisableUnavailableCommands();

    // The steps of Exit before the window closes: true when the program
    // ends, false when it goes on (cancelled, or a new user logged in).
    bool ExitOrLoginAgain();
    // The exit dialog: -1 cancelled, 0 close all and log in again, 1 end.
    short AskExitMode();
    // Templates (1107 import, 1108 export) and the settings dialogs (1300,
    // 1402, 1403, 1407, 1408, 1803).
    bool TemplateCommand(int command, XData* data);
    bool SettingsCommand(int command);

    // --- The group "XApplication" of the preferences (app_config.cpp) ---
    void LoadConfig() override;
    void SaveConfig() override;

    // --- Members -----------------------------------------------------------
    const SV::String& GetRawDataPath() const { return rawDataPath_; }
    void SetRawDataPath(const SV::String& path) { rawDataPath_ = path; }
    const SV::String& GetRawDataFilter() const { return rawDataFilter_; }
    const SV::String& GetDataPath() const { return dataPath_; }
    void SetDataPath(const SV::String& path) { dataPath_ = path; }
    bool IsSubDirDataPath() const { return subDirDataPath_; }
    void SetSubDirDataPath(bool on) { subDirDataPath_ = on; }
    const SV::String& GetUserDatabasePath() const { return userDatabasePath_; }
    bool IsExitProgram() const { return exitProgram_; }
    void SetExitProgram(bool on) { exitProgram_ = on; }
    bool IsTwainAvailable() const { return twainAvailable_; }
    short GetTwainTransfer() const { return twainTransfer_; }
    const SV::String& GetTwainFileFormat() const { return twainFileFormat_; }
    XData* GetAcquisitionData() const { return acquisitionData_; }

    // =====================================================================
    // Section of the login, registration, splash and settings dialogs.
    // Declared here, implemented in the dialog owners' files
    // (app/login_dialog.cpp, app/about_window.cpp, app/dlg_preferences.cpp,
    // app/autosave_settings.cpp, ...), never in the files named above.
    // ---------------------------------------------------------------------
    // The login step: folder check, registration front end, login dialog,
    // user information, menu item 1415, GxP mode. False ends the program.
    bool Login();
    // Menu 1415: create the database, manage users or change the password.
    bool UserRegistration();
    // Text and help text of menu item 1415 in both menu bars for the
    // protection and user level of the registration.
    void SetRegistrationMenuItem(XRegistrationInterface& registration);
    // Hides and destroys the splash window, if any.
    void CloseSplash();
    // The splash window made by InitAppEnvironment (null when none).
    ModelessAbout* GetSplash() const { return splash_; }
    // =====================================================================

protected:
    // The file dialog of the image search: the document's image filters.
    bool AskForImage(XDocument* document, SV::String& imagePath, SV::String& imageFilter,
                     const SV::String& evaluationPath, const SV::String& title);
    // The question before an evaluation goes: Yes saves it, No lets it go.
    bool AskToSave(const SV::String& question, XData& data);

    // --- Fields ------------------------------------------------------------
    SV::String rawDataPath_;
    SV::String rawDataFilter_;
    SV::String dataPath_;
    bool subDirDataPath_ = false;
    SV::String userDatabasePath_;
    bool exitProgram_ = true;
    ModelessAbout* splash_ = nullptr;
    XData* acquisitionData_ = nullptr;
    bool twainAvailable_ = false;
    // Set once the start-up has looked for a source manager.
    bool twainChecked_ = false;
    // Set while the source manager looks for sources in the background.
    bool twainLooking_ = false;
    std::unique_ptr<SV::Timer> twainLook_;
    // The acquisition's settings, kept and written back unchanged.
    short twainTransfer_ = 0;
    SV::String twainFileFormat_;
    // The hand-over of further starts to this instance.
    std::unique_ptr<SingleInstance> instance_;
    // Set while Close closes the main window itself.
    bool closing_ = false;
    // The program's own resources (menus, tool boxes, dialogs, texts).
    std::unique_ptr<SV::ResMgr> resources_;
};
