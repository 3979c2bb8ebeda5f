#include "app/vexa_app.h"

#include "app/about_window.h"
#include "app/registration_pin.h"
#include "app/single_instance.h"
#include "app/study_table.h"
#include "app/user_database.h"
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
#include "platform/win/path.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VEXA_COMPANY_NAME
#define VEXA_COMPANY_NAME "Kolvane Laboratory Software"
#endif
#ifndef VEXA_COMPANY_DOMAIN
#define VEXA_COMPANY_DOMAIN "com.kolvane"
#endif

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

void VexaApp::InitXApp(const char* programFile)
{
    if (StudyList* studies = GetStudyList()) FillStudyList(*studies);
    SetDefaultStudyId(kDefaultStudyId);
    if (StudyList* studies = GetStudyList()) studies->SetActiveStudy(nullptr);
    XApp::InitXApp(programFile);
    // The installation's pins of user registrations, and its user database
    // for a configuration that has none yet (with its key file, or not at
    // all).
    XUserDatabase::SetPinFile(RegistrationPinFile(GetProgramPath()));
    (void)XUserDatabase::CopyFromInstallation(
        (SV::DirEntry(SV::DirEntry(GetProgramPath()).GetPath()) + SV::DirEntry("config")).GetFull(),
        GetConfigPath());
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
    const SingleInstance::Role role = instance_->Begin(argc, argv);
    if (role != SingleInstance::ROLE_FIRST) {
        // Handed over to the running instance: end at once. Without the
        // block no second start could find this one: say why and fail.
        if (role == SingleInstance::ROLE_FAILED) {
            const std::string text = "Vexa cannot start: " + instance_->GetFailure() + ".";
            std::fprintf(stderr, "%s\n", text.c_str());
            SV::ErrorBox(nullptr, SV::WB_OK, SV::String(text.c_str())).Execute();
            SetExitCode(1);
        }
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
    if (twainLooking_) WaitForTwainSearch();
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
