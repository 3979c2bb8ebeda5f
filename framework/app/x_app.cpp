// The application object itself: construction, the folders and the
// per-user settings file, start-up and shut-down, the system message hook,
// closing, the status bar, progress and the small services.

#include "framework/app/x_app.h"

#include "base/geometry/format_util.h"
#include "base/persist/file_io.h"
#include "base/progress_dialog.h"
#include "base/version.h"
#include "framework/app/x_app_win.h"
#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "framework/x_ids.h"
#include "gui/mru_list.h"
#include "gui/x_printer.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/status_bar.h"
#include "platform/win/group_folder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Set by the constructor and cleared by the destructor if it still names that object, so it is
// null outside the application's life. The static system hook reaches the application through it.
XApp* theApp = nullptr;

constexpr const char* kKolvane = "Kolvane";

// Puts a window at a saved place. A place saved on another screen or at
// another scale factor is kept within the work area of the screen nearest
// to its centre: no larger than that area, and moved into it.
void PlaceOnScreen(SV::Window& window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Added in 64 bits, since a damaged settings file can hold values whose sum does not fit into
    // 32. The centre is then cut to the 16-bit range that the window library takes.
    const int64_t cx = int64_t(x) + width / 2, cy = int64_t(y) + height / 2;
    const SV::T_RECTANGLE<short> area = SV::Window::GetDesktopRectPixel(
        SV::T_POINT<short>(short(std::clamp<int64_t>(cx, SHRT_MIN, SHRT_MAX)),
                           short(std::clamp<int64_t>(cy, SHRT_MIN, SHRT_MAX))));
    // With an empty work area there is nothing to fit into, and the saved place is merely held to
    // the 16-bit range.
    if (!area.IsEmpty()) {
        const int32_t left = area.Left(), top = area.Top();
        const int32_t areaWidth = area.GetWidth(), areaHeight = area.GetHeight();
        // The size goes first: with the width no larger than the area, the upper bound for x
        // cannot fall below the lower one, which std::clamp requires. On an area from 0 to 1920, a
        // window 800 wide saved at x = 3000 goes to 1920 - 800 = 1120.
        width = std::clamp(width, 1, areaWidth);
        height = std::clamp(height, 1, areaHeight);
        x = std::clamp(x, left, left + areaWidth - width);
        y = std::clamp(y, top, top + areaHeight - height);
    }
    window.SetPosSizePixel(
        SV::T_POINT<short>(short(std::clamp(x, int32_t(SHRT_MIN), int32_t(SHRT_MAX))),
                           short(std::clamp(y, int32_t(SHRT_MIN), int32_t(SHRT_MAX)))),
        SV::T_SIZE<short>(short(std::clamp(width, 1, int32_t(SHRT_MAX))),
                          short(std::clamp(height, 1, int32_t(SHRT_MAX)))));
}

// Forwards the base library's progress calls to the application object, so
// that every module's progress shows in the application's dialog.
class XAppProgressFactory : public ProgressFactory
{
public:
    explicit XAppProgressFactory(XApp* app) : m_app(app) {}
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned flags) override
    {
        return m_app->BeginProgress(text, maximum, flags);
    }
    bool EndProgress(XProgress* progress) override { return m_app->EndProgress(progress); }
    void SetStatusText(const SV::String& text) override { m_app->SetStatusText(text); }

private:
    XApp* m_app;
};

// Folder + name, the folder created when missing (failures are left to the
// file operations that follow).
SV::String SubFolder(const SV::String& folder, const char* name)
{
    SV::DirEntry entry(folder);
    entry += SV::DirEntry(name);
    // A folder made here takes over its parent's sharing; one that was there already keeps its own
    // rights.
    if (!entry.Exists() && entry.CreateDir())
        (void)Win::ShareFolderLikeParent(entry.GetFull().GetStr());
    return entry.GetFull();
}

// The installation root: the parent of the program folder.
SV::String InstallationRoot(const SV::String& programPath)
{
    // The path is that of a folder, so GetPath gives the folder above it: /opt/vexa/bin leads to
    // /opt/vexa.
    return SV::DirEntry(programPath).GetPath().GetFull();
}

// Kind + "Kolvane" + application name when the folder kind exists, else the
// installation's "config" folder; created when missing.
SV::String SettingsFolder(uint16_t kind, const SV::String& programPath)
{
    SV::String base = SV::System::FindFolder(kind);
    if (!base.IsEmpty()) return SubFolder(SubFolder(base, kKolvane), SV::Application::GetAppName());
    return SubFolder(InstallationRoot(programPath), "config");
}

// Gives the settings file named after the program file: for /opt/vexa/bin/vexa it is vexa.ini in
// the application's folder below "Kolvane". The folders are created on the way, even when the
// caller just asks for the path. Without a folder of this kind the window library's default name
// is used.
SV::String IniPath(uint16_t kind, const SV::String& programFile)
{
    SV::String base = SV::System::FindFolder(kind);
    if (base.IsEmpty()) return SV::Config::GetDefaultName();
    SV::DirEntry folder(SubFolder(SubFolder(base, kKolvane), SV::Application::GetAppName()));
    SV::DirEntry file(programFile.IsEmpty() ? SV::Application::GetAppFileName() : programFile);
    SV::String name = file.GetName();
    SV::DirEntry ini(name);
    ini.ChangeExtension(SV::String("ini"));
    folder += ini;
    return folder.GetFull();
}

// The application's printer object is exactly an XPrinter; the printer
// device behind it belongs to the printing code.
void DeletePrinter(XPrinter* printer)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
    delete printer;
#pragma GCC diagnostic pop
}

void InvalidateImageWindow(XDocWin* window, int32_t)
{
    window->InvalidateDocWin();
    window->UpdateDocWin();
}

} // namespace

XApp* XApp::Get()
{
    return theApp;
}

XApp::XApp()
{
    // The one application object of the framework is also the window
    // library's, even where a stand-in was made before (tests).
    MakeCurrent();
    theApp = this;
    controls_ = new XCtlList;
    m_documents = new XAppExtList;
    m_extensions = new XAppExtList;
    m_studies = new StudyList;
    // The list starts without settings; SetPreferencesName gives it the settings file and does so
    // again at each change of that file.
    m_recentFiles = new MostRecentUsedList(nullptr, nullptr, ID_EXIT);
    m_progressFactory = new XAppProgressFactory(this);
    // From here on the factory belongs to XProgress, which deletes it when it is replaced. The
    // member is no more than a note of it.
    XProgress::SetFactory(m_progressFactory);
}

XApp::~XApp()
{
    // If another application object was made since, the factory in place is that object's and must
    // stay.
    if (theApp == this) XProgress::SetFactory(nullptr); // deletes the factory
    m_progressFactory = nullptr;
    m_autoSaveTimer.Stop();
    // The recent-file list holds a pointer to the settings, so it goes before them.
    delete m_recentFiles;
    m_recentFiles = nullptr;
    m_openSave.unlink();
    // The extensions share this settings object through a static pointer, which must be cleared
    // before the object is deleted.
    XAppExtension::SetPreferences(nullptr);
    delete m_preferences;
    m_preferences = nullptr;
    // The window library still points at the menu in use, so one of ours is taken out before it is
    // deleted.
    if (GetAppMenu() == m_mainMenu || GetAppMenu() == m_initMenu)
        SV::Application::SetAppMenu(nullptr);
    delete m_mainMenu;
    delete m_initMenu;
    m_mainMenu = m_initMenu = nullptr;
    m_dataList.clear();
    delete m_studies;
    m_studies = nullptr;
    delete m_progressDialog;
    m_progressDialog = nullptr;
    delete controls_;
    delete m_documents;
    delete m_extensions;
    controls_ = nullptr;
    m_documents = m_extensions = nullptr;
    // The hook is put back only while ours is the one installed. Otherwise a hook set later, or
    // the earlier one that ShutDown has restored, would be replaced.
    if (SV::Sysdepen::GetHook() == &XApp::XAppSystemHook) SV::Sysdepen::ChangeHook(m_previousHook);
    if (theApp == this) theApp = nullptr;
}

// --- Folders and settings files ----------------------------------------

SV::String XApp::GetUserAppIniPath() const
{
    return IniPath(SV::System::FOLDER_APPDATA, m_programFile);
}

SV::String XApp::GetSharedAppIniPath() const
{
    return IniPath(SV::System::FOLDER_COMMONDATA, m_programFile);
}

// Tells whether the file is in the settings folder, after copying the installation's own file
// there if it was missing. A file that exists is not overwritten, so changes made to it last.
bool XApp::CheckConfigFile(const SV::String& name) const
{
    SV::DirEntry target(m_configPath);
    target += SV::DirEntry(name);
    if (target.Exists()) return true;
    SV::DirEntry source(InstallationRoot(m_programPath));
    source += SV::DirEntry("config");
    source += SV::DirEntry(name);
    if (!source.Exists()) return false;
    // Written beside the target and renamed into place; in a folder that
    // carries a group it is the group's (0660), elsewhere its owner's.
    (void)copyFile(source.GetFull(), target.GetFull());
    (void)Win::ShareAsFolder(target.GetFull().GetStr());
    // Success is judged by whether the target is there, not by the results of the two calls above.
    return target.Exists();
}

void XApp::SetPreferencesName(const SV::String& file)
{
    // The new settings are handed to the extensions and the recent-file list before the old ones
    // are deleted, so that neither is left with a pointer to a deleted object.
    SV::Config* fresh = new SV::Config(file);
    XAppExtension::SetPreferences(fresh);
    if (m_recentFiles) m_recentFiles->SetConfig(fresh);
    delete m_preferences;
    m_preferences = fresh;
    DefaultParameter::LoadConfig(*m_preferences);
}

SV::String XApp::GetPreferencesName() const
{
    return m_preferences ? m_preferences->GetPathName() : SV::String();
}

SV::String XApp::GetTempName()
{
    // Counted up before use, so that two calls in a row give different names.
    ++m_tempCounter;
    return SV::String("noname") + SV::String(int(m_tempCounter));
}

SV::ResMgr* XApp::SetResManager()
{
    // Puts back the resource manager that InitXApp noted and returns the one that was in force
    // until now. Before InitXApp nothing is noted, and the call changes nothing.
    SV::ResMgr* previous = SV::Resource::GetResManager();
    if (m_restoreResManager) SV::Resource::SetResManager(m_restoreResManager);
    return previous;
}

bool XApp::IsResAvailable(short type, unsigned short id) const
{
    return m_resManager && m_resManager->IsAvailable(uint16_t(type), id);
}

void XApp::SetOpenSaveXDataInterface(const SmartLoadableFromLibrary<OpenSaveXDataInterface>& iface)
{
    m_openSave = iface;
}

void XApp::SetAppTitle()
{
    // The parts are joined as title/study - preview, where the study appears if it has a name and
    // the preview while its window is visible.
    if (!m_appWin) return;
    SV::String title = XVersion::SoftwareTitle();
    if (!m_studyName.IsEmpty()) {
        title += "/";
        title += m_studyName;
    }
    if (m_previewWindow && m_previewWindow->IsVisible()) {
        title += " - ";
        title += m_previewWindow->GetText();
    }
    m_appWin->SetText(title);
}

// --- Start-up and shut-down ---------------------------------------------

void XApp::InitXApp(const char* programFile)
{
    // The program path is the full path of the program's folder: a name as
    // started (relative to the folder the program was started from, or
    // found on the search path) gives way to the program's own file.
    m_programFile = programFile && *programFile == '/' ? SV::String::FromUtf8(programFile)
                                                       : SV::Application::GetAppFileName();
    // The steps build on each other: the folders come from the program path, and the settings file
    // read below is named after m_programFile.
    m_programPath = SV::DirEntry(m_programFile).GetPath().GetFull();
    m_configPath = SettingsFolder(SV::System::FOLDER_COMMONDATA, m_programPath);
    m_preferencesPath = SettingsFolder(SV::System::FOLDER_APPDATA, m_programPath);
    DefaultParameter::SetConfigPath(m_configPath);

    SV::DirEntry dataFolder(SV::System::FindFolder(SV::System::FOLDER_DOCUMENTS));
    m_openFilter = XVersion::DataFilter();
    m_openPath = (dataFolder + SV::DirEntry(m_openFilter)).GetFull();
    m_saveAsPath = m_openPath;
    m_saveAsFilter = m_openFilter;
    m_importPath = (dataFolder + SV::DirEntry("*.vtf")).GetFull();
    m_importFilter = "VEXA Template Format";
    m_exportPath = m_importPath;
    m_exportFilter = m_importFilter;

    // This small file belongs to the program, not to a study. Its key "Current" in the group
    // "Configuration" names the settings file to load from the preferences folder; ShutDown writes
    // it.
    SV::Config ini(GetUserAppIniPath());
    ini.SetGroup("Configuration");
    SV::String current = ini.ReadKey("Current", XVersion::DefaultIniName());
    SetPreferencesName((SV::DirEntry(m_preferencesPath) + SV::DirEntry(current)).GetFull());

    m_resManager = SV::Resource::GetResManager();
    m_restoreResManager = m_resManager;
    InitMenuBar();
    // Needs the studies to be in the list already and the settings folder to be known.
    for (Study* study : *m_studies)
        if (study->CanGlp()) study->InitGlp(m_configPath);
    GetDefaultPrinterA();
    SV::SysHookProc previous = SV::Sysdepen::ChangeHook(&XApp::XAppSystemHook);
    // When InitXApp runs a second time, the hook replaced is our own. Noting it as the previous
    // one would make the hook call itself without end.
    if (previous != &XApp::XAppSystemHook) m_previousHook = previous;
    // The timer itself is started only by the settings (LoadConfig).
    ConnectAutoSaveTimer();

    // The key "Current" has another meaning in this group: here it is the name of the last study,
    // not of the settings file.
    ini.SetGroup("Application");
    m_userInfo.userName = ini.ReadKey("LastUser", SV::String());
    // The last user's name comes back, but not a level: it starts at -1, for the extensions too.
    m_userInfo.level = -1;
    XAppExtension::SetUserLevel(-1);
    SV::String last = ini.ReadKey("Current", SV::String());
    // A name that is missing or belongs to no study in the list leads to the default study, whose
    // id then serves as family id as well.
    Study* study = last.IsEmpty() ? nullptr : m_studies->SearchByName(last);
    if (study)
        ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
    else
        ChangeStudyByStudyId(m_defaultStudyId, m_defaultStudyId);

    if (m_appWin) {
        ini.SetGroup("Application");
        SV::String pos = ini.ReadKey("AppWindowPos", SV::String("??"));
        if (!pos.IEquals(SV::String("??"))) {
            SV::T_RECTANGLE<int32_t> r = FormatUtil::StringToLRectangle(pos);
            // The saved right and bottom edges belong to the window, hence the + 1. A window at x
            // = 100 and 800 wide is stored as 100 to 899, and 899 - 100 + 1 gives 800 again.
            PlaceOnScreen(*m_appWin, r.Left(), r.Top(), r.Right() - r.Left() + 1,
                          r.Bottom() - r.Top() + 1);
        }
        // A missing key (-1) and a stored 0 both leave the window as it was placed.
        if (ini.ReadKey("AppWindowMaximized", SV::String("-1")).ToLong() != -1 &&
            ini.ReadKey("AppWindowMaximized", SV::String("-1")).ToLong() != 0)
            m_appWin->Maximize();
        int32_t minimized = ini.ReadKey("AppWindowMinimized", SV::String("-1")).ToLong();
        if (minimized != -1 && minimized != 0) m_appWin->Minimize();
    }
}

// Saves the study, the user and the window first, while these still exist, and then takes the
// application apart. The pointers are left null, so the deletes in the destructor that follows
// find nothing to do.
void XApp::ShutDown()
{
    SV::Config ini(GetUserAppIniPath());
    ini.SetGroup("Application");
    ini.WriteKey("Current", m_studyName);
    ini.WriteKey("LastUser", m_userInfo.userName);
    if (m_appWin) {
        bool maximized = m_appWin->IsMaximized();
        bool minimized = m_appWin->IsMinimized();
        ini.WriteKey("AppWindowMaximized", SV::String(maximized ? "1" : "0"));
        ini.WriteKey("AppWindowMinimized", SV::String(minimized ? "1" : "0"));
        // A maximised or minimised window has no size worth keeping. The key is then left alone
        // and still holds the last normal place.
        if (!maximized && !minimized) {
            SV::T_POINT<short> p = m_appWin->GetPosPixel();
            SV::T_SIZE<short> s = m_appWin->GetSizePixel();
            SV::T_RECTANGLE<int32_t> r(p.X(), p.Y(), p.X() + s.Width() - 1, p.Y() + s.Height() - 1);
            ini.WriteKey("AppWindowPos", FormatUtil::LRectangleToString(r));
        }
    }
    UnlinkAll();
    m_autoSaveTimer.Stop();
    // Without its link, the stopped timer can no longer call into the application.
    m_autoSaveTimer.SetTimeoutHdl(SV::Link());

    // Each member is set to null before its object is deleted. Code that runs during the deletion
    // and comes back to the application, such as a repaint through PaintOverlays, then finds null
    // and not a half-destroyed list.
    XCtlList* controls = controls_;
    XAppExtList* documents = m_documents;
    XAppExtList* extensions = m_extensions;
    StudyList* studies = m_studies;
    MostRecentUsedList* recent = m_recentFiles;
    controls_ = nullptr;
    delete controls;
    m_documents = nullptr;
    delete documents;
    m_extensions = nullptr;
    delete extensions;
    m_studies = nullptr;
    delete studies;
    m_recentFiles = nullptr;
    delete recent;

    if (SV::Sysdepen::GetHook() == &XApp::XAppSystemHook) SV::Sysdepen::ChangeHook(m_previousHook);
    m_previousHook = nullptr;

    DeletePrinter(m_printer);
    m_printer = nullptr;
    if (GetAppMenu() == m_mainMenu || GetAppMenu() == m_initMenu)
        SV::Application::SetAppMenu(nullptr);
    delete m_initMenu;
    m_initMenu = nullptr;
    delete m_mainMenu;
    m_mainMenu = nullptr;

    // The path is read from the settings object, so this has to come before it is deleted.
    if (m_preferences) {
        SV::DirEntry file(m_preferences->GetPathName());
        ini.SetGroup("Configuration");
        ini.WriteKey("Current", file.GetName());
        ini.WriteKey("Path", file.GetPath().GetFull());
    }
    XAppExtension::SetPreferences(nullptr);
    delete m_preferences;
    m_preferences = nullptr;
}

bool XApp::Close()
{
    return m_appWin ? m_appWin->Close() : false;
}

// Closes the evaluations from the front of the list. When one refuses, the call ends with false:
// those before it are closed by then, and it and the rest stay open.
bool XApp::CloseAll()
{
    ClosePreviewDoc();
    while (!m_dataList.empty()) {
        XData* data = m_dataList.front();
        if (!QueryCloseData(data)) return false;
        data->CloseAll(true);
        // Deleting the evaluation takes it out of the list.
        delete data;
        if (!m_dataList.empty() && m_dataList.front() == data) m_dataList.erase(m_dataList.begin());
    }
    return MDIApplication::CloseAll();
}

void XApp::PaintOverlays(short kind, XOutput& output, XData& data)
{
    // The order decides what lies on top: extensions paint first, then documents, then controls.
    // The lists are null after ShutDown, when a paint may still arrive.
    if (m_extensions) m_extensions->PaintOverlaysAll(kind, output, data);
    if (m_documents) m_documents->PaintOverlaysAll(kind, output, data);
    if (controls_) controls_->PaintOverlaysAll(kind, output, data);
}

void XApp::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (m_extensions) m_extensions->PrintOverlaysAll(kind, printer, data);
    if (m_documents) m_documents->PrintOverlaysAll(kind, printer, data);
    if (controls_) controls_->PrintOverlaysAll(kind, printer, data);
}

bool XApp::GetSaveName(SV::String&, XDocument*, XData*, int)
{
    return false;
}

bool XApp::AppCommand(int)
{
    return false;
}

// Defaults of operations other topics replace.

// --- System message hook ----------------------------------------------------

bool XApp::XAppSystemHook(uint32_t hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam,
                          int32_t& result)
{
    // The hook is a static function without an object, so it finds the application through theApp.
    // The result true means the message is dealt with.
    XApp* app = theApp;
    SV::SysHookProc previous = app ? app->m_previousHook : nullptr;
    uint32_t main = app && app->m_appWin ? SV::Sysdepen::GethWnd(app->m_appWin) : 0;
    // Messages to windows other than the main one go on to the hook that was there before, or
    // count as not handled when there was none.
    if (!app || !main || hWnd != main)
        return previous ? previous(hWnd, message, wParam, lParam, result) : false;
    switch (message) {
    case WM_WININICHANGE: {
        // lParam points to the name of the changed section. Sections other than "devices" and
        // "windows" have no bearing on the default printer and are passed on; a null pointer names
        // no section, and the printer is read again to be sure.
        const char* section = reinterpret_cast<const char*>(lParam);
        if (section) {
            SV::String text(section);
            if (!text.IEquals(SV::String("devices")) && !text.IEquals(SV::String("windows")))
                return previous ? previous(hWnd, message, wParam, lParam, result) : false;
        }
        app->GetDefaultPrinterA();
        return true;
    }
    case WM_DEVMODECHANGE:
        app->GetDefaultPrinterA();
        return true;
    case WM_PALETTECHANGED:
        result = 0;
        // wParam is the window that changed the palette. If it is our own, a redraw would change
        // the palette again and bring the same message back, without end.
        if (uint32_t(wParam) == main) return true;
        [[fallthrough]];
    case WM_QUERYNEWPALETTE:
        // The colours on screen no longer fit the palette, so the active control, the image
        // windows and the preview are drawn again.
        app->MsgToActiveXCtl(0, MSG_REDRAW, 0, nullptr);
        app->EnumXDocWin(IMAGE_DOC_XID, &InvalidateImageWindow, 0);
        app->MsgToXId(PREVIEW_XID, 0, MSG_REDRAW, 0, nullptr);
        result = 1;
        return true;
    case WM_AUTOSAVE:
        app->AutoSaveData();
        return true;
    case WM_INSTANCE_OPEN:
        app->DispatchAppEvents();
        return true;
    default:
        return previous ? previous(hWnd, message, wParam, lParam, result) : false;
    }
}

// --- Status bar ------------------------------------------------------------

void XApp::SetStatus(SV::StatusBar* bar)
{
    m_statusBar = bar;
    // A null bar detaches the status bar; later texts are then just noted.
    if (!bar) return;
    SV::Font font = SV::Application::GetAppFont();
    font.ChangeWeight(SV::WEIGHT_LIGHT);
    // The font takes the bar's own fill colour, so that the text does not stand on a differently
    // coloured ground.
    font.ChangeFillColor(bar->GetFont().GetFillColor());
    bar->SetStatusFont(font);
    bar->Show();
}

void XApp::SetStatusText(const SV::String& text)
{
    // Noted even when there is no bar to show it.
    m_statusText = text;
    m_statusTextSinceBox = true;
    if (!m_statusBar) return;
    // While an editor runs, what the editing shows (a cut's size) keeps the
    // hint of how the editing ends beside it.
    const SV::String hint = GetEditorHint();
    // With the text "10 x 20" and the hint "Esc ends" the bar shows "10 x 20; Esc ends". A text
    // that holds the hint already does not get it twice, and an empty text still clears the bar.
    if (!hint.IsEmpty() && !text.IsEmpty() &&
        text.StdString().find(hint.StdString()) == std::string::npos)
        m_statusBar->SetText(text + "; " + hint);
    else
        m_statusBar->SetText(text);
    m_statusBar->ShowItems();
}

// Empty when no document window is active or the active one has no editor running, which
// SetStatusText takes as no hint.
SV::String XApp::GetEditorHint() const
{
    const XDocWin* window = GetActiveDocWin();
    const XEditor* editor = window ? window->GetXEditor() : nullptr;
    return editor ? editor->GetHint() : SV::String();
}

void XApp::SetStatusItemText(unsigned short id, const SV::String& text)
{
    if (!m_statusBar || !m_statusBar->HasItem(id)) return;
    m_statusBar->SetItemText(id, SV::String());
    m_statusBar->SetItemText(id, text);
}

// --- Progress ------------------------------------------------------------

XProgress* XApp::BeginProgress(const SV::String& text, int32_t maximum, unsigned flags)
{
    // The first level makes the dialog, and levels begun inside it are pushed onto the same one.
    // The focus is looked up before the dialog is shown, as showing it may take the focus away.
    if (!m_progressDialog) {
        XDocWin* active = GetActiveDocWin();
        m_progressFocus = active && active->HasFocus() ? active : nullptr;
        m_progressDialog = new ProgressDialog(m_appWin);
        m_progressDialog->CenterOnParent();
        m_progressDialog->Show();
    }
    XProgress* level = m_progressDialog->PushProgress(text, maximum, short(flags));
    if (level) {
        // Bit 4 of the flags lets the user abort, and bit 2 locks the main window. The newest
        // level decides about aborting, while the lock lasts until the last level ends.
        m_progressDialog->SetAbortable((flags & 4) != 0);
        if ((flags & 2) && m_appWin) m_appWin->Disable();
    }
    return level;
}

bool XApp::Progress(int32_t value)
{
    if (!m_progressDialog) return false;
    return m_progressDialog->Progress(value, nullptr);
}

bool XApp::EndProgress(XProgress* level)
{
    if (!m_progressDialog) return false;
    // Read before the level is popped, because the dialog may be gone afterwards. The result is
    // true when the work was not cancelled.
    bool cancelled = m_progressDialog->IsCancelled();
    m_progressDialog->PopProgress(level);
    // Outer levels are still running, so the dialog and the locked window stay as they are.
    if (m_progressDialog->NumProgresses() > 0) return !cancelled;
    delete m_progressDialog;
    m_progressDialog = nullptr;
    // The focus goes back where it was: to the document window that had it
    // (still the active one, so not closed meanwhile), else the program's.
    XDocWin* focus =
        m_progressFocus && m_progressFocus == GetActiveDocWin() ? m_progressFocus : nullptr;
    m_progressFocus = nullptr;
    if (m_appWin) {
        // Enabled before the focus is set, since a disabled window cannot take it. This happens
        // whether or not a level had locked the window.
        m_appWin->Enable();
        if (!focus) m_appWin->GrabFocus();
        m_appWin->ToTop();
    }
    if (focus) focus->GrabFocus();
    return !cancelled;
}

bool XApp::AbortProgress()
{
    if (!m_progressDialog) return false;
    // This passes on the wish to stop and closes nothing: the levels stay until the running work
    // ends them through EndProgress.
    m_progressDialog->Cancel();
    return true;
}
