#pragma once
// The one application object: the loaded extensions (controls, documents,
// other extensions), the studies, the open evaluations, the menu bars and
// tool boxes of the main window, the printer, the preferences file, the
// recent-files list, the autosave timer, the progress dialog and the
// installed open/save interface. Modules reach it through the window
// library's application pointer (XApp::Get()).
//
// The operations are implemented by topic:
//   x_app.cpp          object, folders, start-up and shut-down, hook,
//                      status bar, progress, small services
//   x_app_ext.cpp      lookups and broadcasts over the extension lists,
//                      linking one extension
//   x_app_study.cpp    study switching
//   x_app_menu.cpp     menu bars, study, help and preview menus
//   x_app_popup.cpp    the popup menus' handlers
//   x_app_tool_box.cpp tool boxes, mouse modes
//   x_app_control.cpp  acquiring and activating documents and controls
//   x_app_data.cpp     open evaluations, activation, loading, autosave,
//                      document window positions
//   x_app_config.cpp   preferences and settings keys
//   x_app_print.cpp    printing and print preview
//   x_app_file.cpp     the open/save interface holder

#include "base/geometry/d_point.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "framework/app/x_app_types.h"
#include "framework/extension/smart_loadable.h"
#include "platform/sv/application.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/timer.h"

#include <cstdint>
#include <string>
#include <vector>

class DlgPanelWindow;
class LinkMessages;
class MostRecentUsedList;
class OpenSaveXDataInterface;
class ProgressDialog;
class Study;
class StudyList;
class XAppExtList;
class XAppExtension;
class XAppWin;
class XControl;
class XCtlList;
class XData;
class XDocData;
class XDocWin;
class XDocument;
class XLoadList;
class XModule;
class XObserverCommand;
class XOutput;
class XPrintList;
class XPrinter;
class XToolBox;
struct XWindowPos;

namespace SV {
class Config;
class Font;
class Menu;
class MenuBar;
class MenuButton;
class PopupMenu;
class Printer;
class PushButton;
class ResMgr;
class StatusBar;
class ToolBox;
class Window;
} // namespace SV

class XApp : public SV::MDIApplication, public SV::LinkHdl
{
public:
    // The logged-in user: -1 nobody, 0 no user protection, 1 administrator,
    // above 1 other users.
    struct UserInfo
    {
        SV::String userName;
        SV::String fullName;
        SV::String password;
        short level = -1;
    };

    // Which pair of last used path and filter (XApp::SetLastUsedPath): open,
    // import, export, and save as of an image (4) or of an evaluation (5),
    // which share one pair. Other values are ignored.
    enum USEDPATHFOR
    {
        USEDPATH_OPEN = 0,
        USEDPATH_IMPORT = 2,
        USEDPATH_EXPORT = 3,
        USEDPATH_SAVEAS = 4,
        USEDPATH_SAVEAS_DATA = 5,
    };

    XApp();
    XApp(const XApp&) = delete;
    XApp& operator=(const XApp&) = delete;
    ~XApp() override;

    // The process's application object (null before it exists).
    static XApp* Get();

    // --- Object, start-up and shut-down (x_app.cpp) ---------------------
    virtual bool Close();
    bool CloseAll() override;
    virtual void PaintOverlays(short kind, XOutput& output, XData& data);
    virtual void PrintOverlays(short kind, XPrinter& printer, XData& data);
    virtual void InitXApp(const char* programFile);
    virtual void InitMenuBar();
    virtual void ShutDown();
    virtual bool QueryCloseData(XData* data) = 0;
    virtual bool GetSaveName(SV::String& name, XDocument* document, XData* data, int kind);
    // Finds the image of an evaluation being opened whose image is missing
    // or may have moved: the document that reads it, the stored image path
    // and format (both replaced by what is found or chosen), the
    // evaluation file and the title of the dialog that asks the user.
    // False when the user cancels.
    virtual bool SearchImageData(XDocument* document, SV::String& imagePath,
                                 SV::String& imageFilter, const SV::String& evaluationPath,
                                 const SV::String& title) = 0;
    virtual void ChangeStudyByStudyId(unsigned short uniqueId, unsigned short familyId);
    virtual XDocument* ActivateXDoc(XDocument* document, XData* data);
    virtual bool AppCommand(int command);
    virtual void LoadConfig();
    virtual void SaveConfig();
    virtual void ReceiveDeleteMessage(XData* data);
    virtual bool PrintData(COLLECT_PAGES kind, XData* data);
    virtual bool PreviewData(COLLECT_PAGES kind, XData* data);
    virtual XPrinter* GetPrinterA() const { return m_printer; }

    XCtlList* GetXCtlList() const { return controls_; }
    XAppExtList* GetXDocList() const { return m_documents; }
    XAppExtList* GetXExtList() const { return m_extensions; }
    XControl* ActiveXCtl() const;
    XControl* ActiveMouseCtl() const;
    XDocument* ActiveXDoc() const;
    XData* GetActiveData() const { return m_activeData; }
    const std::vector<XData*>& GetXDataList() const { return m_dataList; }
    // The evaluation being opened while its file decides the study (null
    // when none): it is listed already, but a study change must not count it
    // among the open evaluations, ask about it, close it or read it again;
    // the open sequence reads it after the change.
    XData* GetLoadingData() const { return m_loadingData; }
    void SetLoadingData(XData* data) { m_loadingData = data; }
    // The listed evaluations but the one being opened, in list order.
    std::vector<XData*> GetOpenXDataList() const;
    StudyList* GetStudyList() const { return m_studies; }
    UserInfo& GetUserInfo() { return m_userInfo; }
    const UserInfo& GetUserInfo() const { return m_userInfo; }
    unsigned short GetMouseMode() const { return m_mouseMode; }
    SV::StatusBar* GetStatusBar() const { return m_statusBar; }
    SV::Config* GetPreferencesConfig() const { return m_preferences; }
    const SV::String& GetPreferencesPath() const { return m_preferencesPath; }
    const SV::String& GetProgramPath() const { return m_programPath; }
    const SV::String& GetConfigPath() const { return m_configPath; }
    const SmartLoadableFromLibrary<OpenSaveXDataInterface>& GetOpenSaveXDataInterface() const
    {
        return m_openSave;
    }
    XToolBox* GetDisplayToolBox() const;
    XAppWin* GetAppWin() const { return m_appWin; }
    void SetAppWin(XAppWin* window) { m_appWin = window; }
    MostRecentUsedList* GetRecentFiles() const { return m_recentFiles; }

    Study* GetActiveStudy() const;
    SV::String GetStudyName(bool fromStudy = false) const;
    int32_t GetStudyVersion() const;
    unsigned short GetUniqueStudyId() const;
    bool IsStudyGlp() const;
    XControl* GetStudyMasterCtl() const;
    unsigned short GetDefaultStudyId() const { return m_defaultStudyId; }
    void SetDefaultStudyId(unsigned short id) { m_defaultStudyId = id; }

    SV::String GetUserAppIniPath() const;
    SV::String GetSharedAppIniPath() const;
    bool CheckConfigFile(const SV::String& name) const;
    void SetPreferencesName(const SV::String& file);
    SV::String GetPreferencesName() const;
    SV::String GetTempName();
    SV::ResMgr* SetResManager();
    bool IsResAvailable(short type, unsigned short id) const;
    void SetOpenSaveXDataInterface(const SmartLoadableFromLibrary<OpenSaveXDataInterface>& iface);
    // The main window title: software title, "/" and the study name, and
    // " - " and the preview window's title while a preview is shown.
    void SetAppTitle();

    void SetStatus(SV::StatusBar* bar);
    void SetStatusText(const SV::String& text);
    // The last text given to SetStatusText (kept also without a status bar).
    const SV::String& GetStatusText() const { return m_statusText; }
    void SetStatusItemText(unsigned short id, const SV::String& text);
    // The hint of the editor that runs in the active document window, which
    // the status bar shows again once a menu's or tool's help text goes;
    // empty without one.
    SV::String GetEditorHint() const;

    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned flags);
    bool Progress(int32_t value);
    bool EndProgress(XProgress* level);
    bool AbortProgress();
    bool IsInProgress() const { return m_progressDialog != nullptr; }

    // --- Extension lists (x_app_ext.cpp) --------------------------------
    unsigned short XAppExtLink(const char* moduleFile, const char* name, const Study* study,
                               XAppExtList* list);
    XDocument* XDocAtXId(short xid) const;
    XControl* XCtlAtXId(short xid) const;
    XAppExtension* AnyAppExtAtXId(short xid) const;
    XDocument* XDocAtMenuId(unsigned short menuId) const;
    XControl* XCtlAtMenuId(unsigned short menuId) const;
    XControl* XCtlAtIdentifier(const SV::String& identifier) const;
    XAppExtension* AnyAppExtAtIdentifier(const SV::String& identifier) const;
    DlgPanelWindow* GetPanelWindow(unsigned short menuId, SV::Window* parent, short panel,
                                   unsigned short owner) const;
    uint32_t GetClipboardFormat(short xid) const;
    short MouseXId() const;
    XParam MsgToAll(short sender, int message, XParam parameter, XData* data);
    XParam MsgToXId(short target, short sender, int message, XParam parameter, XData* data);
    int32_t MsgToActiveXCtl(short sender, int message, int32_t parameter, XData* data);
    int32_t MsgToMouseXCtl(short sender, int message, int32_t parameter, XData* data);
    XParam CmdToXId(short target, int command, XParam parameter, XData* data);
    // The parameter may carry an address (command 4006 an ellipse to fill):
    // it travels whole, as does the answer.
    XParam CmdToAny(int command, XParam parameter, XData* data);
    void MsgDeleteToAll(XData* data);
    void ChangeObserverLinks(const XObserverCommand& command);
    XERROR CreateMissingDocData(XData& data);
    void RegistrateData(XLoadList* list, XData* data, short access);
    // Closes the print preview when it is shown.
    void ClosePreviewDoc();
    // The built-in print preview document, linked for the study entry
    // "Preview": made by create (null: link result 4) and its preview
    // closed by close before all evaluations are closed. Given by the print
    // preview's code.
    using PreviewCreateProc = XAppExtension* (*)(XApp& app);
    using PreviewCloseProc = void (*)(XAppExtension* preview);
    static void SetPreviewHooks(PreviewCreateProc create, PreviewCloseProc close);

    // --- Study switching (x_app_study.cpp) ------------------------------
    void ChangeStudyByMenuId(unsigned short menuId);
    void SetActiveStudy(const Study* study);
    void SetStudyGlpMode(unsigned short flags, bool on);
    long SelectStudyHdl(SV::MenuButton* button);
    long ClickStudyHdl(SV::PushButton* button);

protected:
    // Links the study's entries of one kind that the list lacks and puts
    // the list in the study's order, with a separator for each "Separator"
    // entry; link messages are collected in messages, shown once for the
    // whole study change.
    void LinkStudyModules(Study* study, XAppExtList* list, const std::vector<XModule*>& entries,
                          LinkMessages& messages);

public:
    // --- Menus, tool boxes, controls, mouse modes (x_app_menu.cpp,
    // x_app_popup.cpp, x_app_tool_box.cpp, x_app_control.cpp) -----------
    void InitStudyMenu();
    // The main bar as the application's menu; the library's form takes
    // any bar.
    void SetAppMenu();
    using SV::Application::SetAppMenu;
    void SetInitMenu();
    void CheckAppMenu();
    void SetPreviewMenu(bool on);
    void EnableAppCommand(unsigned short id, bool enable);
    SV::Menu* GetAppSubMenu(APPMENUTYPE type) const;
    void SetMenuHdl(SV::Menu* menu);
    void XCtlMenu(XControl* control, const SV::T_POINT<short>& point);
    void SetBoxHdl(SV::ToolBox* box);
    XToolBox* GetCtlMouseBox() const;
    void CheckMouseItem(unsigned short id, bool check);
    void EnableMouseItem(unsigned short id, bool enable);
    bool IsMouseItemChecked(unsigned short id) const;
    bool AcquireXDoc(unsigned short menuId);
    bool AcquireXCtl(unsigned short menuId);
    bool CloseXCtl(XControl* control);
    XControl* ActivateXCtl(XControl* control);
    XControl* ActivateMouseCtl(XControl* control);
    void ActivateControl(XControl* control, bool activate);
    void ChangeMouse(unsigned short mode);
    void ChangeMouse(XDocWin* window);
    // The main window's tool boxes (set by the main window, cleared by its
    // destructor).
    void SetToolBoxes(XToolBox* appBox, XToolBox* mouseBox, XToolBox* mouseTemplate,
                      SV::ToolBox* controlBox);
    XToolBox* GetAppToolBox() const { return m_appToolBox; }
    XToolBox* GetMouseToolBox() const { return m_mouseToolBox; }
    SV::MenuBar* GetMainMenuBar() const { return m_mainMenu; }
    SV::MenuBar* GetInitMenuBar() const { return m_initMenu; }
    XToolBox* GetMouseToolBoxTemplate() const { return m_mouseToolBoxTemplate; }
    SV::ToolBox* GetControlToolBox() const { return m_controlToolBox; }
    // The handlers SetMenuHdl installs on any menu: status bar items hidden
    // while the application's menu is open, help texts in the status bar,
    // a chosen item to AppCommand.
    int32_t MenuActivateHdl(SV::Menu* menu);
    int32_t MenuDeactivateHdl(SV::Menu* menu);
    int32_t MenuHighlightHdl(SV::Menu* menu);
    int32_t MenuSelectHdl(SV::Menu* menu);
    // Handlers of the popups of the menu bars.
    int32_t ActivateFileHdl(SV::Menu* menu);
    int32_t SelectExportHdl(SV::Menu* menu);
    int32_t ActivateExportHdl(SV::Menu* menu);
    int32_t DeactivateExportHdl(SV::Menu* menu);
    int32_t SelectImportHdl(SV::Menu* menu);
    int32_t SelectToolHdl(SV::Menu* menu);
    int32_t SelectEditHdl(SV::Menu* menu);
    int32_t ActivateEditHdl(SV::Menu* menu);
    int32_t DeactivateEditHdl(SV::Menu* menu);
    int32_t ActivateOptionHdl(SV::Menu* menu);
    int32_t SelectViewHdl(SV::Menu* menu);
    int32_t ActivateViewHdl(SV::Menu* menu);
    int32_t DeactivateViewHdl(SV::Menu* menu);
    int32_t ActivateWindowHdl(SV::Menu* menu);
    int32_t DeactivateWindowHdl(SV::Menu* menu);
    int32_t SelectHelpHdl(SV::Menu* menu);
    int32_t ActivateHelpHdl(SV::Menu* menu);
    // Opens the user guide's page about what is named (a study or a Help
    // item; see UserGuide::PageFor) in the desktop's viewer; when no folder
    // holds it, says so with the places looked at: first the manual's own
    // file when one is given (a PDF manual that is installed is opened
    // instead of the page). False when nothing was opened.
    bool OpenGuide(const SV::String& named, const SV::String& manualFile = SV::String());
    // Handlers of the tool boxes.
    int32_t ActivateBoxHdl(SV::ToolBox* box);
    int32_t DeactivateBoxHdl(SV::ToolBox* box);
    int32_t HighlightBoxHdl(SV::ToolBox* box);
    int32_t AppSelectHdl(SV::ToolBox* box);
    int32_t DisplayToolSelectHdl(SV::ToolBox* box);
    int32_t MouseSelectHdl(SV::ToolBox* box);
    int32_t MouseOptionHdl(XToolBox* box);
    int32_t CtlSelectHdl(SV::ToolBox* box);
    int32_t CtlOptionHdl(XToolBox* box);

private:
    void InitHelpMenu(SV::Menu* menu, Study* study);
    void InstallPopupHdls();

public:
    // --- Open evaluations, autosave, window positions (x_app_data.cpp) --
    void AddXData(XData* data);
    void RemoveXData(XData* data);
    XData* NewDoc(short xid, void* a, void* b);
    bool ShowDocData(short xid, XData* data);
    // Opens again the document windows that were open when the evaluation
    // was saved: each document's window part (its XId + 700) says so.
    void ReopenDocWindows(XData* data);
    void HideAllDocWin();
    void ShowAllDocWin();
    void RestoreAllDocWin(unsigned short mode);
    void EnumXDocData(short xid, void (*fn)(XDocData*, int32_t), int32_t user);
    void EnumXDocWin(short xid, void (*fn)(XDocWin*, int32_t), int32_t user);
    bool XDocDataIsValid(const XDocData* part) const;
    bool XDocWinIsValid(const XDocWin* window) const;
    XDocWin* GetActiveDocWin() const;
    void ActivateData(XData* data);
    void InitData(XData& data, INITDATA_ACCESS access);
    XERROR LoadXData(XData* data, const SV::String& file);
    // The file the last failed LoadXData named with its error (a part's
    // own file, e.g. the audit trail beside the evaluation), or an empty
    // text when the error is the evaluation file's or there was none.
    const SV::String& GetLoadErrorFile() const { return m_loadErrorFile; }
    void ClearLoadErrorFile() { m_loadErrorFile = SV::String(); }
    void SetLoadErrorFile(const SV::String& file) { m_loadErrorFile = file; }
    void AutoSaveData();
    // The command line a later start left in the single-instance block:
    // its file names are opened from the event loop, after the later start
    // has its answer, so that it never waits on a question opening asks.
    // Returns the number of file names.
    unsigned short DispatchAppEvents();
    // Opens the command lines DispatchAppEvents took, oldest first.
    void UserEvent(uint32_t event, void* data) override;
    void GetDocWinPos(XData* data, std::vector<XWindowPos>& positions);
    void SetDocWinPos(XData* data, std::vector<XWindowPos>& positions);
    void SaveDocWinPos(XControl* control, XData* data);
    void RestoreDocWinPos(XControl* control, XData* data, bool onlyAutomatic);
    void SaveDocWinPos();
    void RestoreDocWinPos();
    SV::Timer& GetAutoSaveTimer() { return m_autoSaveTimer; }
    bool IsAutoSaveOn() const { return m_autoSaveOn; }
    // The shortest autosave interval in milliseconds ("AutoSaveMinimum" of
    // the group XApplication, set by hand; 60000 without it, never below
    // 1000); a shorter interval leaves autosave off.
    uint32_t GetAutoSaveMinimum() const { return m_autoSaveMinimum; }
    void SetAutoSaveOn(bool on) { m_autoSaveOn = on; }

private:
    // The autosave timer only posts message 0x500 to the main window; the
    // pass itself runs from the message loop (AutoSaveData).
    int32_t AutoSaveTimerHdl(SV::Timer* timer);
    // Writes a temporary copy of an evaluation changed since its last one;
    // 0 when written or nothing to write, 1 on failure.
    XERROR SaveTempData(XData* data);
    bool ConnectAutoSaveTimer();

public:
    // --- Preferences and settings keys (x_app_config.cpp) ---------------
    void LoadConfig(XData& data, short access);
    void SaveConfig(const XData& data, short access);
    void LoadConfig(short xid, XData& data, short access);
    void SaveConfig(short xid, const XData& data, short access);
    void SetGroup(const SV::String& group);
    SV::String GetGroup() const;
    unsigned short GetKeyCount() const;
    SV::String GetKeyName(unsigned short index) const;
    SV::String ReadKey(unsigned short index) const;
    void WriteKey(const SV::String& key, const SV::String& value);
    void WriteKey(const SV::String& key, short value);
    void WriteKey(const SV::String& key, int32_t value);
    void WriteKey(const SV::String& key, double value);
    SV::String ReadKey(const SV::String& key, const SV::String& defaultValue) const;
    short ReadKey(const SV::String& key, short defaultValue) const;
    int32_t ReadKey(const SV::String& key, int32_t defaultValue) const;
    double ReadKey(const SV::String& key, double defaultValue) const;
    void WriteKey(const SV::String& group, const SV::String& key, const SV::Font& value);
    void WriteKey(const SV::String& group, const SV::String& key, const DPoint& value);
    SV::Font ReadKey(const SV::String& group, const SV::String& key,
                     const SV::Font& defaultValue) const;
    DPoint ReadKey(const SV::String& group, const SV::String& key,
                   const DPoint& defaultValue) const;
    void SetLastUsedPath(const SV::String& path, const SV::String& filter, USEDPATHFOR kind,
                         int flags);
    // The text forms of settings values, shared with the extensions' keys:
    // numbers in decimal, doubles as "%1.12f", fonts and points in their
    // format texts; an empty text reads as the default, text that is no
    // number as 0.
    static SV::String KeyText(short value);
    static SV::String KeyText(int32_t value);
    static SV::String KeyText(double value);
    static SV::String KeyText(const SV::Font& value);
    static SV::String KeyText(const DPoint& value);
    static short KeyValue(const SV::String& text, short defaultValue);
    static int32_t KeyValue(const SV::String& text, int32_t defaultValue);
    static double KeyValue(const SV::String& text, double defaultValue);
    static SV::Font KeyValue(const SV::String& text, const SV::Font& defaultValue);
    static DPoint KeyValue(const SV::String& text, const DPoint& defaultValue);
    bool GetLastUsedPath(SV::String& path, SV::String& filter, USEDPATHFOR kind) const;

    // --- Printing and preview (x_app_print.cpp) -------------------------
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind);
    void GetDefaultPrinterA();
    void SetPreviewWindow(SV::Window* window);
    SV::Window* GetPreviewWindow() const { return m_previewWindow; }
    // Applies the printer and orientation chosen in the printer setup: the
    // printer object is replaced by one for another named printer (keeping
    // its copies), or the same printer takes the orientation. An unknown
    // name changes nothing.
    void ChangePrinterA(const SV::String& name, uint16_t orientation);

protected:
    void UnlinkAll();
    // The window library's message hook of the application.
    static bool XAppSystemHook(uint32_t hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam,
                               int32_t& result);

    // --- Fields ----------------------------------------------------------
    XCtlList* controls_ = nullptr;
    XAppExtList* m_documents = nullptr;
    XAppExtList* m_extensions = nullptr;
    ProgressDialog* m_progressDialog = nullptr;
    // The document window that had the keyboard focus when the progress
    // began: it gets the focus back at the end (an editor's keys go on).
    XDocWin* m_progressFocus = nullptr;
    SV::ResMgr* m_resManager = nullptr;
    int32_t m_tempCounter = 0;
    StudyList* m_studies = nullptr;
    std::vector<XData*> m_dataList;
    XData* m_loadingData = nullptr;
    XData* m_activeData = nullptr;
    UserInfo m_userInfo;
    SV::String m_studyName;
    SV::String m_loadErrorFile;
    std::vector<std::vector<std::string>> m_handedOver;
    unsigned short m_defaultStudyId = 0;
    XAppWin* m_appWin = nullptr;
    SV::String m_statusText;
    // Whether a text was set since a tool box was pressed: what its command
    // says outlasts the box's own help text.
    bool m_statusTextSinceBox = false;
    SV::MenuBar* m_mainMenu = nullptr;
    SV::MenuBar* m_initMenu = nullptr;
    XToolBox* m_appToolBox = nullptr;
    XToolBox* m_mouseToolBox = nullptr;
    XToolBox* m_mouseToolBoxTemplate = nullptr;
    SV::ToolBox* m_controlToolBox = nullptr;
    SV::StatusBar* m_statusBar = nullptr;
    XPrinter* m_printer = nullptr;
    SV::Config* m_preferences = nullptr;
    SV::ResMgr* m_restoreResManager = nullptr;
    SV::String m_programPath;
    SV::String m_configPath;
    SV::String m_preferencesPath;
    SmartLoadableFromLibrary<OpenSaveXDataInterface> m_openSave;
    SV::String m_openPath, m_openFilter, m_saveAsPath, m_saveAsFilter;
    SV::String m_importPath, m_importFilter, m_exportPath, m_exportFilter;
    MostRecentUsedList* m_recentFiles = nullptr;
    unsigned short m_mouseMode = 1901;
    SV::Timer m_autoSaveTimer;
    bool m_autoSaveOn = false;
    uint32_t m_autoSaveMinimum = 60000;
    SV::Window* m_previewWindow = nullptr;
    SV::String m_programFile;
    ProgressFactory* m_progressFactory = nullptr;
    SV::SysHookProc m_previousHook = nullptr;
    // Evaluation management: the autosave timer is connected to its
    // handler when the object is made.
    bool m_autoSaveConnected = ConnectAutoSaveTimer();
};
