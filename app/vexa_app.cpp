#include "app/vexa_app.h"

#include "app/about_window.h"
#include "app/single_instance.h"
#include "app/study_table.h"
#include "base/persist/xerror.h"
#include "base/version.h"
#include "framework/app/x_app_win.h"
#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/files/open_save_xdata_interface.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/font.h"
#include "platform/sv/help.h"
#include "platform/sv/international.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/timer.h"
#include "platform/win/crt_rand.h"
#include "platform/win/find_file.h"
#include "platform/win/path.h"

#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VEXA_COMPANY_NAME
#define VEXA_COMPANY_NAME "Kolvane Laboratory Software"
#endif
#ifndef VEXA_COMPANY_DOMAIN
#define VEXA_COMPANY_DOMAIN "com.kolvane"
#endif

namespace {

// A temporary copy of the user's own: a regular file (no link) owned by
// this user. Copies of other users are never offered or touched.
bool OwnRegularFile(const std::string& systemPath, off_t& size)
{
    struct stat st;
    if (lstat(systemPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return false;
    size = st.st_size;
    return true;
}

// The first autosave copy "vexa*.vd~" in the folder (names compared
// without case), in name order so that the offer does not depend on the
// order of the folder's entries.
bool FindRecoveryFile(const std::string& folder, std::string& found, off_t& size)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    std::string best;
    off_t bestSize = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!Win::MatchesPattern("vexa*.vd~", name)) continue;
        off_t s = 0;
        if (!OwnRegularFile(folder + "/" + name, s)) continue;
        if (best.empty() || name < best) {
            best = name;
            bestSize = s;
        }
    }
    closedir(dir);
    if (best.empty()) return false;
    found = folder + "/" + best;
    size = bestSize;
    return true;
}

} // namespace

bool GrantConfigFolderAccess(const SV::String& folder)
{
    // Only check: rights of other users are never widened. A shared
    // installation is prepared with a group folder instead.
    const std::string path = Win::SystemPath(folder.GetStr());
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

VexaApp::VexaApp() = default;

VexaApp::~VexaApp() = default;

bool VexaApp::SkipsSplash(int argc, char** argv)
{
    return argc >= 2 && argv && argv[1] && argv[1][0] != 0 && argv[1][1] == 'd';
}

void VexaApp::InitVersion()
{
    XVersionData data;
    data.internalName = SV::String("vexa510");
    data.versionNumber = 0x00050001;
    data.title = SV::String("Vexa");
    data.product = SV::String("VEXA Image Analyzer");
    data.company = SV::String(VEXA_COMPANY_NAME);
    data.companyDomain = SV::String(VEXA_COMPANY_DOMAIN);
    data.versionDate = SV::String("September 09, 2021");
    data.versionText = SV::String("Version 5.1 SP 6");
    data.dataFilter = SV::String("*.vdx");
    data.backupFilter = SV::String("*.vd~");
    data.defaultIniName = SV::String("Vexa-Std.ini");
    XVersion::Init(data);
}

bool VexaApp::InitAppEnvironment(bool showSplash)
{
    SetAppName(XVersion::SoftwareTitle());
    // English formats with the month written out in full in long dates.
    SetAppInternational(SV::International(SV::LANGUAGE_ENGLISH_US));
    SV::Font font(SV::String("MS Sans Serif"), SV::T_SIZE<short>(0, 12));
    font.ChangeFamily(SV::FAMILY_SWISS);
    font.ChangeWeight(SV::WEIGHT_DONTKNOW);
    font.ChangeTransparent(true);
    font.ChangeCharSet(SV::CHARSET_ANSI);
    SetAppFont(font);
    DefaultParameter::Init();
    XPointer::Init();
    XPen::Init();
    XPalette::Init();
    Win::SRand(static_cast<uint32_t>(std::time(nullptr)));
    if (showSplash) OpenSplash();
    return splash_ != nullptr;
}

bool VexaApp::CheckConfigPath()
{
    const SV::String& folder = GetConfigPath();
    if (!folder.IsEmpty() && SV::DirEntry(folder).IsDir()) {
        LoadConfig();
        return true;
    }
    SV::WarningBox(GetAppWindow(), SV::WB_OK,
                   SV::String("Configuration path ") + SV::DirEntry(folder).GetFull() +
                       " does not exist.")
        .Execute();
    return false;
}

bool VexaApp::OfferRecovery()
{
    const std::string folder = Win::SystemPath(SV::System::GetTempFolder().GetStr());
    if (folder.empty()) return false;
    for (;;) {
        if (!GetOpenSaveXDataInterface()) return false;
        std::string file;
        off_t size = 0;
        if (!FindRecoveryFile(folder, file, size)) return false;
        if (size < 8) {
            // Too short to hold an evaluation: a copy cut off by the crash.
            if (unlink(file.c_str()) != 0) return false;
            continue;
        }
        const SV::String name(Win::FromSystemPath(file));
        const short answer =
            SV::QueryBox(GetAppWindow(), SV::WB_YES_NO | SV::WB_DEF_YES,
                         SV::String("VEXA was not closed correctly and\na temporary saved VEXA "
                                    "Data File was found.\n\nOpen the temporary file?"))
                .Execute();
        if (answer == SV::RET_NO) {
            unlink(file.c_str());
            return false;
        }
        if (answer != SV::RET_YES) {
            // No answer (the box was closed): the copy stays for the next
            // start rather than being asked about again and again.
            return false;
        }
        SmartLoadableFromLibrary<OpenSaveXDataInterface> openSave = GetOpenSaveXDataInterface();
        const XERROR error = openSave->Load(name, SV::String("VEXA Backup Files"), 1, 901, 0);
        if (error != XERROR(0)) {
            XErrorMessage(error, name);
            // A copy that cannot be opened would fail at every start: the
            // user may delete it now.
            const short remove =
                SV::QueryBox(GetAppWindow(), SV::WB_YES_NO | SV::WB_DEF_NO,
                             SV::String("The temporary file\n") + name +
                                 "\ncannot be opened.\n\nDelete the temporary file?")
                    .Execute();
            if (remove == SV::RET_YES) unlink(file.c_str());
            return false;
        }
        unlink(file.c_str());
        CheckAppMenu();
        return true;
    }
}

void VexaApp::InitXApp(const char* programFile)
{
    if (StudyList* studies = GetStudyList()) FillStudyList(*studies);
    SetDefaultStudyId(kDefaultStudyId);
    if (StudyList* studies = GetStudyList()) studies->SetActiveStudy(nullptr);
    XApp::InitXApp(programFile);
    CheckConfigFile(SV::String("vexa.pwd"));
    // Where the user database lives is known once the framework has its
    // configuration folder; the configuration may move it before login.
    if (userDatabasePath_.IsEmpty() && !GetConfigPath().IsEmpty())
        userDatabasePath_ = (SV::DirEntry(GetConfigPath()) + SV::DirEntry("vexa.pwd")).GetFull();
}

void VexaApp::ApplyUserGlpMode()
{
    StudyList* studies = GetStudyList();
    if (!studies) return;
    const bool on = GetUserInfo().level > 0;
    for (Study* study : *studies)
        if (study && (study->GetFlags() & 0x0001)) study->SetGlpMode(4, on);
    if (const Study* active = GetActiveStudy())
        ChangeStudyByStudyId(active->GetUniqueId(), active->GetFamilyId());
    else
        ChangeStudyByStudyId(GetDefaultStudyId() ? GetDefaultStudyId() : kDefaultStudyId,
                             GetDefaultStudyId() ? GetDefaultStudyId() : kDefaultStudyId);
}

void VexaApp::Main(int argc, char** argv)
{
    InitVersion();

    instance_ = std::make_unique<SingleInstance>(XVersion::SoftwareTitle());
    if (instance_->Begin(argc, argv) != SingleInstance::ROLE_FIRST) {
        // Handed over to the running instance, or no block: end at once.
        instance_.reset();
        return;
    }

    resources_ = std::make_unique<SV::ResMgr>("vexa510");
    SV::Resource::SetResManager(resources_.get());
    InitAppEnvironment(!SkipsSplash(argc, argv));
    EnableHelp(3);

    auto* appWin = new XAppWin();
    SetAppWin(appWin);
    SetAppWindow(appWin);
    instance_->SetMainWindow(SV::Sysdepen::GethWnd(appWin));
    // Later starts are answered from now on; their files wait until the
    // framework's message hook is installed.
    instance_->StartServing();

    InitXApp(argc > 0 && argv ? argv[0] : nullptr);
    // The source manager is asked once the event loop runs (the look
    // timer's first round): asked here, its search for sources, which loads
    // every SANE backend, would hold up the main window and the modules the
    // start loads. Until it answers from what it remembers, or has looked
    // in the background, Acquire and Select Source wait, disabled.
    twainAvailable_ = false;
    twainLooking_ = true;
    twainChecked_ = true;
    RemoveTwainItems();
    CheckAppMenu();
    CloseSplash();

    appWin->Show();
    while (AnyInput(SV::INPUT_ANY))
        Reschedule();
    StartLookingForTwainSource();

    if (Login()) {
        CheckConfigPath();
        if (!OfferRecovery()) Application::DispatchAppEvents(argc, argv);
        Execute();
        SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
    }

    // Shut-down, the start-up backwards.
    twainLook_.reset();
    twainLooking_ = false;
    TerminateTwain();
    SV::Sysdepen::ChangeHook(nullptr);
    ShutDown();
    SetAppWindow(nullptr);
    SetAppWin(nullptr);
    delete appWin;
    XPointer::Terminate();
    XPen::Terminate();
    XPalette::Terminate();
    DefaultParameter::Terminate();
    instance_->End();
    instance_.reset();
    if (SV::Resource::GetResManager() == resources_.get()) SV::Resource::SetResManager(nullptr);
    resources_.reset();
}

void VexaApp::OpenSplash()
{
    if (splash_) return;
    splash_ = new ModelessAbout(nullptr);
    ShowSplash(*splash_);
}
