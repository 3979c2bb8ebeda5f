// Study switching: which extensions are loaded follows the active study,
// with its preferences file and its GxP set-up.

#include "framework/app/x_app.h"

#include "framework/app/x_app_win.h"
#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_module.h"
#include "platform/sv/button.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"

namespace {

const std::vector<XModule*>* Entries(const Study* study,
                                     const Study::ModuleList& (Study::*list)() const)
{
    return study ? &(study->*list)().Entries() : nullptr;
}

} // namespace

// --- Study queries ----------------------------------------------------------

Study* XApp::GetActiveStudy() const
{
    return studies_ ? studies_->GetActiveStudy() : nullptr;
}

SV::String XApp::GetStudyName(bool fromStudy) const
{
    const Study* study = GetActiveStudy();
    return fromStudy && study ? study->GetName() : studyName_;
}

int32_t XApp::GetStudyVersion() const
{
    const Study* study = GetActiveStudy();
    return study ? study->GetVersionLong() : 0;
}

unsigned short XApp::GetUniqueStudyId() const
{
    const Study* study = GetActiveStudy();
    return study ? study->GetUniqueId() : 0xFFFF;
}

bool XApp::IsStudyGlp() const
{
    const Study* study = GetActiveStudy();
    return study && study->IsGlp();
}

XControl* XApp::GetStudyMasterCtl() const
{
    const Study* study = GetActiveStudy();
    if (!study || !controls_) return nullptr;
    return dynamic_cast<XControl*>(controls_->XExtAtIdentifier(study->GetMasterCtl()));
}

// --- Switching ------------------------------------------------------------

void XApp::ChangeStudyByMenuId(unsigned short menuId)
{
    if (!studies_) return;
    if (const Study* study = studies_->SearchByMenuId(menuId))
        ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
}

void XApp::LinkStudyModules(Study* study, XAppExtList* list, const std::vector<XModule*>& entries,
                            SV::Window* parent)
{
    unsigned position = 0;
    for (const XModule* entry : entries) {
        const SV::String& name = entry->GetIdentifier();
        if (name.IEquals(SV::String("Separator"))) {
            list->Append(new XExtSeperator);
            list->MoveTo(unsigned(list->size() - 1), position++);
            continue;
        }
        if (list->FindModule(name) < 0) {
            SV::String file = ResolveModuleFile(entry->GetCodeDLL(), programPath_);
            unsigned short result = XAppExtLink(file.GetStr(), name.GetStr(), study, list);
            LinkErrorBox(result, entry->GetCodeDLL().GetStr(), name.GetStr(), parent);
            if (result != XLINK_OK && study->CanGlp()) study->SetGlpMode(4, false);
        }
        int index = list->FindModule(name);
        if (index < 0) continue;
        list->MoveTo(unsigned(index), position++);
    }
}

void XApp::ChangeStudyByStudyId(unsigned short uniqueId, unsigned short familyId)
{
    // The GxP parts of the new study's extensions are set up for the user
    // logged in now.
    XAppExtension::SetUserLevel(userInfo_.level);
    if (!studies_ || !controls_ || !documents_ || !extensions_) return; // shut down
    SV::Window* parent = appWin_ && appWin_->IsVisible() ? appWin_ : nullptr;
    Study* study = studies_->SearchByStudyId(uniqueId, familyId);
    if (!study && uniqueId != 0)
        study = studies_->SearchByStudyId(defaultStudyId_, defaultStudyId_);
    if (study && study == GetActiveStudy() && !study->CanGlp()) return;

    for (XData* data : dataList_)
        data->GetParameterPool() = ParameterPool();
    if (XControl* active = ActiveXCtl()) CloseXCtl(active);
    documents_->TerminateAll();
    extensions_->TerminateAll();
    controls_->RemoveAllLoadedXExtsNotInModuleList(Entries(study, &Study::GetCtlList), appWin_);
    documents_->RemoveAllLoadedXExtsNotInModuleList(Entries(study, &Study::GetDocList), appWin_);
    extensions_->RemoveAllLoadedXExtsNotInModuleList(Entries(study, &Study::GetExtList), appWin_);
    if (study) {
        LinkStudyModules(study, documents_, study->GetDocList().Entries(), parent);
        LinkStudyModules(study, controls_, study->GetCtlList().Entries(), parent);
        LinkStudyModules(study, extensions_, study->GetExtList().Entries(), parent);
    }
    SetActiveStudy(study);
    if (DefaultParameter* defaults = DefaultParameter::Instance())
        for (XData* data : dataList_)
            data->GetParameterPool() = *defaults;
}

void XApp::SetActiveStudy(const Study* study)
{
    Study* old = GetActiveStudy();
    SV::Config ini(GetUserAppIniPath());
    ini.SetGroup("Configuration");
    if (old && old != study && preferences_) {
        SaveConfig();
        ini.WriteKey(old->GetName(), SV::DirEntry(preferences_->GetPathName()).GetName());
    }
    if (studies_) studies_->SetActiveStudy(study);
    Study* active = GetActiveStudy();
    if (active) {
        active->SetGlpMode(active->GetFlags(), true);
        studyName_ = active->GetUniqueId() == defaultStudyId_ ? SV::String() : active->GetName();
        DefaultParameter::InitStudy(active->GetName());
    } else {
        studyName_ = SV::String();
        DefaultParameter::InitStudy(SV::String());
    }
    for (XData* data : dataList_)
        data->SetActiveStudy(active);
    SetAppTitle();
    if (documents_) documents_->AcquireAll(appWin_);
    if (extensions_) extensions_->AcquireAll(appWin_);
    ActivateXCtl(nullptr);
    InitStudyMenu();
    ChangeMouse(static_cast<unsigned short>(1901));
    XData* previous = activeData_;
    ActivateData(nullptr);
    ActivateData(previous);
    if (active && preferences_) {
        SV::DirEntry current(preferences_->GetPathName());
        SV::String name = ini.ReadKey(active->GetName(), current.GetName());
        SV::DirEntry next = current.GetPath();
        next += SV::DirEntry(name);
        if (next.GetFull() != preferences_->GetPathName()) SetPreferencesName(next.GetFull());
    }
    LoadConfig();
}

void XApp::SetStudyGlpMode(unsigned short flags, bool on)
{
    Study* study = GetActiveStudy();
    if (!study) return;
    study->SetGlpMode(flags, on);
    studyName_ = study->GetUniqueId() == defaultStudyId_ ? SV::String() : study->GetName();
    SetAppTitle();
}

long XApp::SelectStudyHdl(SV::MenuButton* button)
{
    if (button) ChangeStudyByMenuId(button->GetCurItemId());
    return 1;
}

long XApp::ClickStudyHdl(SV::PushButton*)
{
    AppCommand(1300);
    return 0;
}
