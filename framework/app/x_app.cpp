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
#include "framework/x_ids.h"
#include "gui/mru_list.h"
#include "gui/x_printer.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/status_bar.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

XApp* theApp = nullptr;

constexpr const char* kKolvane = "Kolvane";

// Puts a window at a saved place. A place saved on another screen or at
// another scale factor is kept within the work area of the screen nearest
// to its centre: no larger than that area, and moved into it.
void PlaceOnScreen(SV::Window& window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int64_t cx = int64_t(x) + width / 2, cy = int64_t(y) + height / 2;
    const SV::T_RECTANGLE<short> area = SV::Window::GetDesktopRectPixel(
        SV::T_POINT<short>(short(std::clamp<int64_t>(cx, SHRT_MIN, SHRT_MAX)),
                           short(std::clamp<int64_t>(cy, SHRT_MIN, SHRT_MAX))));
    if (!area.IsEmpty()) {
        const int32_t left = area.Left(), top = area.Top();
        const int32_t areaWidth = area.GetWidth(), areaHeight = area.GetHeight();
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
    explicit XAppProgressFactory(XApp* app) : app_(app) {}
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned flags) override
    {
        return app_->BeginProgress(text, maximum, flags);
    }
    bool EndProgress(XProgress* progress) override { return app_->EndProgress(progress); }
    void SetStatusText(const SV::String& text) override { app_->SetStatusText(text); }

private:
    XApp* app_;
};

// Folder + name, the folder created when missing (failures are left to the
// file operations that follow).
SV::String SubFolder(const SV::String& folder, const char* name)
{
    SV::DirEntry entry(folder);
    entry += SV::DirEntry(name);
    if (!entry.Exists()) entry.CreateDir();
    return entry.GetFull();
}

// The installation root: the parent of the program folder.
SV::String InstallationRoot(const SV::String& programPath)
{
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
    documents_ = new XAppExtList;
    extensions_ = new XAppExtList;
    studies_ = new StudyList;
    recentFiles_ = new MostRecentUsedList(nullptr, nullptr, ID_EXIT);
    progressFactory_ = new XAppProgressFactory(this);
    XProgress::SetFactory(progressFactory_);
}

XApp::~XApp()
{
    if (theApp == this) XProgress::SetFactory(nullptr); // deletes the factory
    progressFactory_ = nullptr;
    autoSaveTimer_.Stop();
    delete recentFiles_;
    recentFiles_ = nullptr;
    openSave_.unlink();
    XAppExtension::SetPreferences(nullptr);
    delete preferences_;
    preferences_ = nullptr;
    if (GetAppMenu() == mainMenu_ || GetAppMenu() == initMenu_)
        SV::Application::SetAppMenu(nullptr);
    delete mainMenu_;
    delete initMenu_;
    mainMenu_ = initMenu_ = nullptr;
    dataList_.clear();
    delete studies_;
    studies_ = nullptr;
    delete progressDialog_;
    progressDialog_ = nullptr;
    delete controls_;
    delete documents_;
    delete extensions_;
    controls_ = nullptr;
    documents_ = extensions_ = nullptr;
    if (SV::Sysdepen::GetHook() == &XApp::XAppSystemHook) SV::Sysdepen::ChangeHook(previousHook_);
    if (theApp == this) theApp = nullptr;
}

// --- Folders and settings files ----------------------------------------

SV::String XApp::GetUserAppIniPath() const
{
    return IniPath(SV::System::FOLDER_APPDATA, programFile_);
}

SV::String XApp::GetSharedAppIniPath() const
{
    return IniPath(SV::System::FOLDER_COMMONDATA, programFile_);
}

bool XApp::CheckConfigFile(const SV::String& name) const
{
    SV::DirEntry target(configPath_);
    target += SV::DirEntry(name);
    if (target.Exists()) return true;
    SV::DirEntry source(InstallationRoot(programPath_));
    source += SV::DirEntry("config");
    source += SV::DirEntry(name);
    if (!source.Exists()) return false;
    // Written beside the target and renamed into place.
    (void)copyFile(source.GetFull(), target.GetFull());
    return target.Exists();
}

void XApp::SetPreferencesName(const SV::String& file)
{
    SV::Config* fresh = new SV::Config(file);
    XAppExtension::SetPreferences(fresh);
    if (recentFiles_) recentFiles_->SetConfig(fresh);
    delete preferences_;
    preferences_ = fresh;
    DefaultParameter::LoadConfig(*preferences_);
}

SV::String XApp::GetPreferencesName() const
{
    return preferences_ ? preferences_->GetPathName() : SV::String();
}

SV::String XApp::GetTempName()
{
    ++tempCounter_;
    return SV::String("noname") + SV::String(int(tempCounter_));
}

SV::ResMgr* XApp::SetResManager()
{
    SV::ResMgr* previous = SV::Resource::GetResManager();
    if (restoreResManager_) SV::Resource::SetResManager(restoreResManager_);
    return previous;
}

bool XApp::IsResAvailable(short type, unsigned short id) const
{
    return resManager_ && resManager_->IsAvailable(uint16_t(type), id);
}

void XApp::SetOpenSaveXDataInterface(const SmartLoadableFromLibrary<OpenSaveXDataInterface>& iface)
{
    openSave_ = iface;
}

void XApp::SetAppTitle()
{
    if (!appWin_) return;
    SV::String title = XVersion::SoftwareTitle();
    if (!studyName_.IsEmpty()) {
        title += "/";
        title += studyName_;
    }
    if (previewWindow_ && previewWindow_->IsVisible()) {
        title += " - ";
        title += previewWindow_->GetText();
    }
    appWin_->SetText(title);
}

// --- Start-up and shut-down ---------------------------------------------

void XApp::InitXApp(const char* programFile)
{
    // The program path is the full path of the program's folder: a name as
    // started (relative to the folder the program was started from, or
    // found on the search path) gives way to the program's own file.
    programFile_ = programFile && *programFile == '/' ? SV::String::FromUtf8(programFile)
                                                      : SV::Application::GetAppFileName();
    programPath_ = SV::DirEntry(programFile_).GetPath().GetFull();
    configPath_ = SettingsFolder(SV::System::FOLDER_COMMONDATA, programPath_);
    preferencesPath_ = SettingsFolder(SV::System::FOLDER_APPDATA, programPath_);
    DefaultParameter::SetConfigPath(configPath_);

    SV::DirEntry dataFolder(SV::System::FindFolder(SV::System::FOLDER_DOCUMENTS));
    openFilter_ = XVersion::DataFilter();
    openPath_ = (dataFolder + SV::DirEntry(openFilter_)).GetFull();
    saveAsPath_ = openPath_;
    saveAsFilter_ = openFilter_;
    importPath_ = (dataFolder + SV::DirEntry("*.vtf")).GetFull();
    importFilter_ = "VEXA Template Format";
    exportPath_ = importPath_;
    exportFilter_ = importFilter_;

    SV::Config ini(GetUserAppIniPath());
    ini.SetGroup("Configuration");
    SV::String current = ini.ReadKey("Current", XVersion::DefaultIniName());
    SetPreferencesName((SV::DirEntry(preferencesPath_) + SV::DirEntry(current)).GetFull());

    resManager_ = SV::Resource::GetResManager();
    restoreResManager_ = resManager_;
    InitMenuBar();
    for (Study* study : *studies_)
        if (study->CanGlp()) study->InitGlp(configPath_);
    GetDefaultPrinterA();
    SV::SysHookProc previous = SV::Sysdepen::ChangeHook(&XApp::XAppSystemHook);
    if (previous != &XApp::XAppSystemHook) previousHook_ = previous;
    // The timer itself is started only by the settings (LoadConfig).
    ConnectAutoSaveTimer();

    ini.SetGroup("Application");
    userInfo_.userName = ini.ReadKey("LastUser", SV::String());
    userInfo_.level = -1;
    XAppExtension::SetUserLevel(-1);
    SV::String last = ini.ReadKey("Current", SV::String());
    Study* study = last.IsEmpty() ? nullptr : studies_->SearchByName(last);
    if (study)
        ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
    else
        ChangeStudyByStudyId(defaultStudyId_, defaultStudyId_);

    if (appWin_) {
        ini.SetGroup("Application");
        SV::String pos = ini.ReadKey("AppWindowPos", SV::String("??"));
        if (!pos.IEquals(SV::String("??"))) {
            SV::T_RECTANGLE<int32_t> r = FormatUtil::StringToLRectangle(pos);
            PlaceOnScreen(*appWin_, r.Left(), r.Top(), r.Right() - r.Left() + 1,
                          r.Bottom() - r.Top() + 1);
        }
        if (ini.ReadKey("AppWindowMaximized", SV::String("-1")).ToLong() != -1 &&
            ini.ReadKey("AppWindowMaximized", SV::String("-1")).ToLong() != 0)
            appWin_->Maximize();
        int32_t minimized = ini.ReadKey("AppWindowMinimized", SV::String("-1")).ToLong();
        if (minimized != -1 && minimized != 0) appWin_->Minimize();
    }
}

void XApp::ShutDown()
{
    SV::Config ini(GetUserAppIniPath());
    ini.SetGroup("Application");
    ini.WriteKey("Current", studyName_);
    ini.WriteKey("LastUser", userInfo_.userName);
    if (appWin_) {
        bool maximized = appWin_->IsMaximized();
        bool minimized = appWin_->IsMinimized();
        ini.WriteKey("AppWindowMaximized", SV::String(maximized ? "1" : "0"));
        ini.WriteKey("AppWindowMinimized", SV::String(minimized ? "1" : "0"));
        if (!maximized && !minimized) {
            SV::T_POINT<short> p = appWin_->GetPosPixel();
            SV::T_SIZE<short> s = appWin_->GetSizePixel();
            SV::T_RECTANGLE<int32_t> r(p.X(), p.Y(), p.X() + s.Width() - 1, p.Y() + s.Height() - 1);
            ini.WriteKey("AppWindowPos", FormatUtil::LRectangleToString(r));
        }
    }
    UnlinkAll();
    autoSaveTimer_.Stop();
    autoSaveTimer_.SetTimeoutHdl(SV::Link());

    XCtlList* controls = controls_;
    XAppExtList* documents = documents_;
    XAppExtList* extensions = extensions_;
    StudyList* studies = studies_;
    MostRecentUsedList* recent = recentFiles_;
    controls_ = nullptr;
    delete controls;
    documents_ = nullptr;
    delete documents;
    extensions_ = nullptr;
    delete extensions;
    studies_ = nullptr;
    delete studies;
    recentFiles_ = nullptr;
    delete recent;

    if (SV::Sysdepen::GetHook() == &XApp::XAppSystemHook) SV::Sysdepen::ChangeHook(previousHook_);
    previousHook_ = nullptr;

    DeletePrinter(printer_);
    printer_ = nullptr;
    if (GetAppMenu() == mainMenu_ || GetAppMenu() == initMenu_)
        SV::Application::SetAppMenu(nullptr);
    delete initMenu_;
    initMenu_ = nullptr;
    delete mainMenu_;
    mainMenu_ = nullptr;

    if (preferences_) {
        SV::DirEntry file(preferences_->GetPathName());
        ini.SetGroup("Configuration");
        ini.WriteKey("Current", file.GetName());
        ini.WriteKey("Path", file.GetPath().GetFull());
    }
    XAppExtension::SetPreferences(nullptr);
    delete preferences_;
    preferences_ = nullptr;
}

bool XApp::Close()
{
    return appWin_ ? appWin_->Close() : false;
}

bool XApp::CloseAll()
{
    ClosePreviewDoc();
    while (!dataList_.empty()) {
        XData* data = dataList_.front();
        if (!QueryCloseData(data)) return false;
        data->CloseAll(true);
        // Deleting the evaluation takes it out of the list.
        delete data;
        if (!dataList_.empty() && dataList_.front() == data) dataList_.erase(dataList_.begin());
    }
    return MDIApplication::CloseAll();
}

void XApp::PaintOverlays(short kind, XOutput& output, XData& data)
{
    if (extensions_) extensions_->PaintOverlaysAll(kind, output, data);
    if (documents_) documents_->PaintOverlaysAll(kind, output, data);
    if (controls_) controls_->PaintOverlaysAll(kind, output, data);
}

void XApp::PrintOverlays(short kind, XPrinter& printer, XData& data)
{
    if (extensions_) extensions_->PrintOverlaysAll(kind, printer, data);
    if (documents_) documents_->PrintOverlaysAll(kind, printer, data);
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
    XApp* app = theApp;
    SV::SysHookProc previous = app ? app->previousHook_ : nullptr;
    uint32_t main = app && app->appWin_ ? SV::Sysdepen::GethWnd(app->appWin_) : 0;
    if (!app || !main || hWnd != main)
        return previous ? previous(hWnd, message, wParam, lParam, result) : false;
    switch (message) {
    case WM_WININICHANGE: {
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
        if (uint32_t(wParam) == main) return true;
        [[fallthrough]];
    case WM_QUERYNEWPALETTE:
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
    statusBar_ = bar;
    if (!bar) return;
    SV::Font font = SV::Application::GetAppFont();
    font.ChangeWeight(SV::WEIGHT_LIGHT);
    font.ChangeFillColor(bar->GetFont().GetFillColor());
    bar->SetStatusFont(font);
    bar->Show();
}

void XApp::SetStatusText(const SV::String& text)
{
    if (!statusBar_) return;
    statusBar_->SetText(text);
    statusBar_->ShowItems();
}

void XApp::SetStatusItemText(unsigned short id, const SV::String& text)
{
    if (!statusBar_ || !statusBar_->HasItem(id)) return;
    statusBar_->SetItemText(id, SV::String());
    statusBar_->SetItemText(id, text);
}

// --- Progress ------------------------------------------------------------

XProgress* XApp::BeginProgress(const SV::String& text, int32_t maximum, unsigned flags)
{
    if (!progressDialog_) {
        progressDialog_ = new ProgressDialog(appWin_);
        progressDialog_->CenterOnParent();
        progressDialog_->Show();
    }
    XProgress* level = progressDialog_->PushProgress(text, maximum, short(flags));
    if (level) {
        progressDialog_->SetAbortable((flags & 4) != 0);
        if ((flags & 2) && appWin_) appWin_->Disable();
    }
    return level;
}

bool XApp::Progress(int32_t value)
{
    if (!progressDialog_) return false;
    return progressDialog_->Progress(value, nullptr);
}

bool XApp::EndProgress(XProgress* level)
{
    if (!progressDialog_) return false;
    bool cancelled = progressDialog_->IsCancelled();
    progressDialog_->PopProgress(level);
    if (progressDialog_->NumProgresses() > 0) return !cancelled;
    delete progressDialog_;
    progressDialog_ = nullptr;
    if (appWin_) {
        appWin_->Enable();
        appWin_->GrabFocus();
        appWin_->ToTop();
    }
    return !cancelled;
}

bool XApp::AbortProgress()
{
    if (!progressDialog_) return false;
    progressDialog_->Cancel();
    return true;
}
