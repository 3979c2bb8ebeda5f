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

// Taking the getter as a pointer to member lets one helper serve the control, document and
// extension lists. Without a study it returns null rather than an empty list; otherwise the
// pointer leads into the study's own list and must not be deleted.
const std::vector<XModule*>* Entries(const Study* study,
                                     const Study::ModuleList& (Study::*list)() const)
{
    return study ? &(study->*list)().Entries() : nullptr;
}

} // namespace

// --- Study queries ----------------------------------------------------------

Study* XApp::GetActiveStudy() const
{
    return m_studies ? m_studies->GetActiveStudy() : nullptr;
}

// With fromStudy set, the active study's own name is returned. Otherwise, or when no study is
// active, it is m_studyName, which SetActiveStudy leaves empty for the default study.
SV::String XApp::GetStudyName(bool fromStudy) const
{
    const Study* study = GetActiveStudy();
    return fromStudy && study ? study->GetName() : m_studyName;
}

int32_t XApp::GetStudyVersion() const
{
    const Study* study = GetActiveStudy();
    return study ? study->GetVersionLong() : 0;
}

// 0xFFFF means that no study is active. Zero would not do, as ChangeStudyByStudyId takes it as a
// request without the fallback to the default study.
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

// Null when there is no study or control list, and also when the extension found under the master
// identifier is not an XControl.
XControl* XApp::GetStudyMasterCtl() const
{
    const Study* study = GetActiveStudy();
    if (!study || !controls_) return nullptr;
    return dynamic_cast<XControl*>(controls_->XExtAtIdentifier(study->GetMasterCtl()));
}

// --- Switching ------------------------------------------------------------

void XApp::ChangeStudyByMenuId(unsigned short menuId)
{
    if (!m_studies) return;
    if (const Study* study = m_studies->SearchByMenuId(menuId))
        ChangeStudyByStudyId(study->GetUniqueId(), study->GetFamilyId());
}

// Brings the list into the order of the study's entries and links the modules it lacks. An entry
// that cannot be found after linking takes no position: for A, Separator, B with A failing, the
// separator lands at 0 and B at 1.
void XApp::LinkStudyModules(Study* study, XAppExtList* list, const std::vector<XModule*>& entries,
                            LinkMessages& messages)
{
    unsigned position = 0;
    for (const XModule* entry : entries) {
        const SV::String& name = entry->GetIdentifier();
        if (name.IEquals(SV::String("Separator"))) {
            list->Append(new XExtSeperator);
            // The new separator was appended last, so its index is size() - 1. It is moved by
            // index because separators are not looked up by name.
            list->MoveTo(unsigned(list->size() - 1), position++);
            continue;
        }
        // A module kept from the study before is found here, so it is only moved and not linked a
        // second time.
        if (list->FindModule(name) < 0) {
            SV::String file = ResolveModuleFile(entry->GetCodeDLL(), m_programPath);
            unsigned short result = XAppExtLink(file.GetStr(), name.GetStr(), study, list);
            messages.Add(result, entry->GetCodeDLL().GetStr(), name.GetStr());
            // One failed module is enough to switch off mode flag 4 for a study that can be GLP;
            // the loop still goes on with the remaining entries.
            if (result != XLINK_OK && study->CanGlp()) study->SetGlpMode(4, false);
        }
        // Searched again because linking may have added the module; a negative index now means
        // that it did not arrive.
        int index = list->FindModule(name);
        if (index < 0) continue;
        list->MoveTo(unsigned(index), position++);
    }
}

// Takes down the old study before building the new one: parameters, active control, documents and
// extensions first, then unloading, linking and activation. An unknown id other than 0 falls back
// to the default study; if that is not found either, study is null and the application goes on
// without one.
void XApp::ChangeStudyByStudyId(unsigned short uniqueId, unsigned short familyId)
{
    // The GxP parts of the new study's extensions are set up for the user
    // logged in now.
    XAppExtension::SetUserLevel(m_userInfo.level);
    if (!m_studies || !controls_ || !m_documents || !m_extensions) return; // shut down
    SV::Window* parent = m_appWin && m_appWin->IsVisible() ? m_appWin : nullptr;
    Study* study = m_studies->SearchByStudyId(uniqueId, familyId);
    if (!study && uniqueId != 0)
        study = m_studies->SearchByStudyId(m_defaultStudyId, m_defaultStudyId);
    // Choosing the active study again does nothing, unless it can be GLP: then the whole switch
    // runs, so that its extensions are set up for the user level set above.
    if (study && study == GetActiveStudy() && !study->CanGlp()) return;
    // What the status bar said belongs to the study left.
    if (study != GetActiveStudy()) SetStatusText(SV::String());

    // The pools stay empty while modules are exchanged. They are filled from the defaults at the
    // end, after SetActiveStudy has called InitStudy for the new study.
    for (XData* data : m_dataList)
        data->GetParameterPool() = ParameterPool();
    if (XControl* active = ActiveXCtl()) CloseXCtl(active);
    m_documents->TerminateAll();
    m_extensions->TerminateAll();
    // Modules that both studies list stay loaded, which is why LinkStudyModules has to check for
    // them.
    controls_->RemoveAllLoadedXExtsNotInModuleList(Entries(study, &Study::GetCtlList), m_appWin);
    m_documents->RemoveAllLoadedXExtsNotInModuleList(Entries(study, &Study::GetDocList), m_appWin);
    m_extensions->RemoveAllLoadedXExtsNotInModuleList(Entries(study, &Study::GetExtList), m_appWin);
    if (study) {
        LinkMessages messages(study->GetName());
        LinkStudyModules(study, m_documents, study->GetDocList().Entries(), messages);
        LinkStudyModules(study, controls_, study->GetCtlList().Entries(), messages);
        LinkStudyModules(study, m_extensions, study->GetExtList().Entries(), messages);
        messages.Show(parent);
    }
    SetActiveStudy(study);
    if (DefaultParameter* defaults = DefaultParameter::Instance())
        for (XData* data : m_dataList)
            data->GetParameterPool() = *defaults;
}

// Saves the preferences of the study left, makes the new one active and tells the evaluations,
// extensions and menus, then changes to its preferences file. Under "Configuration" the ini file
// holds one key per study name, with the name of its preferences file.
void XApp::SetActiveStudy(const Study* study)
{
    Study* old = GetActiveStudy();
    SV::Config ini(GetUserAppIniPath());
    ini.SetGroup("Configuration");
    // This has to come before the change, while m_preferences is still the old study's file.
    // Setting the same study again saves nothing here.
    if (old && old != study && m_preferences) {
        SaveConfig();
        ini.WriteKey(old->GetName(), SV::DirEntry(m_preferences->GetPathName()).GetName());
    }
    if (m_studies) m_studies->SetActiveStudy(study);
    // Read back from the study list, since the parameter is const and SetGlpMode needs an object
    // it can change.
    Study* active = GetActiveStudy();
    if (active) {
        active->SetGlpMode(active->GetFlags(), true);
        m_studyName = active->GetUniqueId() == m_defaultStudyId ? SV::String() : active->GetName();
        DefaultParameter::InitStudy(active->GetName());
    } else {
        m_studyName = SV::String();
        DefaultParameter::InitStudy(SV::String());
    }
    if (active && old != active) {
        // Remembered at once, not only at shut-down: a start after a crash
        // comes back in the study in use, where its autosave copies open.
        ini.SetGroup("Application");
        ini.WriteKey("Current", m_studyName);
        // The ReadKey further down looks for the preferences file in this group, so it must be
        // selected again.
        ini.SetGroup("Configuration");
    }
    for (XData* data : m_dataList)
        data->SetActiveStudy(active);
    SetAppTitle();
    if (m_documents) m_documents->AcquireAll(m_appWin);
    if (m_extensions) m_extensions->AcquireAll(m_appWin);
    ActivateXCtl(nullptr);
    InitStudyMenu();
    ChangeMouse(static_cast<unsigned short>(1901));
    XData* previous = m_activeData;
    ActivateData(nullptr);
    ActivateData(previous);
    if (active && m_preferences) {
        SV::DirEntry current(m_preferences->GetPathName());
        // Only a file name is stored, and it is joined to the directory of the current file. A
        // study without a key gets the current name as default and so keeps the file in use.
        SV::String name = ini.ReadKey(active->GetName(), current.GetName());
        SV::DirEntry next = current.GetPath();
        next += SV::DirEntry(name);
        if (next.GetFull() != m_preferences->GetPathName()) SetPreferencesName(next.GetFull());
    }
    // Must follow SetPreferencesName, so that the settings come from the new study's file.
    LoadConfig();
}

// Changes the mode of the active study only, then sets the name by the same rule as SetActiveStudy
// before the title is renewed.
void XApp::SetStudyGlpMode(unsigned short flags, bool on)
{
    Study* study = GetActiveStudy();
    if (!study) return;
    study->SetGlpMode(flags, on);
    m_studyName = study->GetUniqueId() == m_defaultStudyId ? SV::String() : study->GetName();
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
