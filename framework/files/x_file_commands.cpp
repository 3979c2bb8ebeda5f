/*
 * Carries out the file commands of an evaluation: saving it signed, writing and reading templates,
 * handing a document's import and export to the open/save interface, and starting anew on the same
 * image. A save passes its checks first, then writes, signs and closes the file, and only then
 * marks the evaluation as signed and clean; a failed write puts the earlier name back. A template
 * is read into a scratch evaluation and merged into the target once its study and, under GLP, the
 * trail have been accepted. The commands report success through the result of DoAction(), which
 * lets one command build on another.
 */
#include "framework/files/x_file_commands.h"

#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "base/persist/xerror.h"
#include "base/time_util.h"
#include "base/version.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_message.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/files/signing_keys.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

#include <memory>

namespace {

constexpr unsigned short ACCESS_READWRITE = 3;

// Loader flags of a save: through a temporary file beside the target, the
// previous file kept as backup, a signable header.
constexpr unsigned int SAVE_FLAGS = XLOADER_BACKUP | XLOADER_SIGNABLE;

// Without an application the text is dropped, so callers need no check of their own.
void Status(const SV::String& text)
{
    if (XApp* app = XApp::Get()) app->SetStatusText(text);
}

SV::Window* CommandsAppWindow()
{
    return SV::Application::GetAppWindow();
}

} // namespace

// --- saving ---------------------------------------------------------------------

SaveXDataCommand::SaveXDataCommand(XData& data, const SV::String& file,
                                   const SV::String& previousFile)
    : XCommand(data), m_file(file), m_previousFile(previousFile)
{
}

bool SaveXDataCommand::DoAction()
{
    XData& data = GetData();
    SV::String status = "Evaluation " + m_file;
    Status(status);

    XAppTrailInfo trail(XAppTrailInfo::TRAIL_EVALUATION_SAVED);
    // A true result stops the save. This comes before the lock is released and the name is
    // changed, so there is nothing to put back here.
    if (data.TrailChanges(trail, CommandsAppWindow())) return false;

    // The access mode is noted before unlocking because each return below locks the data file
    // again with it. The lock has to go first, as the target may be the very file the evaluation
    // holds.
    const unsigned short previousAccess = data.GetFileAccess();
    (void)data.UnlockDataFile();
    XERROR error = accessFile(m_file, ACCESS_READWRITE);
    // XERR_NOTFOUND is no obstacle: saving under a new name starts without a file there.
    if (error != XERR_NONE && error != XERR_NOTFOUND) {
        (void)data.LockDataFile(previousAccess);
        // The message names the file that cannot be written.
        XErrorMessage(error, m_file.GetStr());
        return false;
    }

    // Signing needs a signer: without a usable key nothing is written, so
    // that no unsigned file is reported as saved and signed. An evaluation
    // under GxP rules is signed with the logged-in user's own key where
    // there is one; any other with the installation's.
    const SigningKeys::SaveKey key = SigningKeys::ForSave(data.WantsUserSignature());
    const std::shared_ptr<const MessageSigner>& signer = key.signer;
    const SV::String& signerName = key.name;
    // Set before the write, this login is what GetSigningBy() hands to SetSignedBy() at the end,
    // once the file is closed without error.
    data.SetSigningBy(key.login);
    if (!signer) {
        (void)data.LockDataFile(previousAccess);
        Status(status + " not saved");
        ShowErrorMessage(
            ("Evaluation " + m_file + " cannot be saved signed.\n" + key.problem).GetStr());
        return false;
    }

    // The evaluation carries the new name and the changed state while it is written, since the
    // loader writes this same object. The old name and the state kept by SaveLastChanged() are
    // what the failure branch below returns to.
    const SV::String previousName = data.GetFullName();
    data.SaveLastChanged();
    data.SetDataName(m_file);
    data.SetChanged();

    {
        // The inner block ends the loader's life before FileWritten() and the new lock deal with
        // the file.
        XLoader loader(m_file.GetStr(), XLOAD_SAVE, nullptr, nullptr, nullptr, SAVE_FLAGS);
        // An old file is named only for an evaluation that is not new and whose caller gave a
        // previous file; otherwise the loader works without one.
        if (!data.IsNewData() && !m_previousFile.IsEmpty()) loader.SetOldFile(m_previousFile);
        error = loader.GetLastError();
        // Each step runs only while no error has occurred, so the first failure is the one
        // reported. ContentWritten() has to come before Sign(), because the signature is the last
        // thing added before the file is closed.
        if (error == XERR_NONE) error = loader.Write(&data);
        if (error == XERR_NONE) error = data.ContentWritten(loader);
        if (error == XERR_NONE) {
            // Shown before signing and closing; if either fails, the failure branch replaces it
            // with "not saved".
            Status(status + " saved");
            error = XERROR(loader.Sign(signerName, *signer));
            // A file whose signature could not be written must not replace
            // the previous one: the failed loader deletes its temporary file.
            if (error != XERR_NONE && loader.IsOK()) loader.SetError(error, m_file);
        }
        // Closing happens after a failure too. Its own error counts only when there was none
        // before: a failed write followed by a failed close reports the write.
        XERROR closed = XERROR(loader.Close());
        if (error == XERR_NONE) error = closed;
    }
    // What the parts staged beside the file follows it in, or goes.
    data.FileWritten(m_file, error);

    if (error != XERR_NONE) {
        data.SetDataName(previousName);
        data.RestoreLastChanged();
        (void)data.LockDataFile(previousAccess);
        Status(status + " not saved");
        XErrorMessage(error, m_file.GetStr());
        return false;
    }
    // Reached only after writing, signing and closing all succeeded, so the flags describe the
    // file that now stands under the new name.
    data.SetIsSigned(true);
    data.SetIsVerified(true);
    data.SetSignedBy(data.GetSigningBy());
    (void)data.LockDataFile(previousAccess);
    data.ClearDirty();
    // A crash from here on has nothing to recover that the file lacks.
    data.DropTempCopy();
    // Saved, the evaluation is no longer new: the automatic exports that
    // follow name its file rather than "not saved".
    data.ClearNew();
    // The result is not used: the save is complete at this point, and an export does not turn it
    // into a failure.
    AutoExportCommand(data, m_file, "VEXA Data Format").Do();
    return true;
}

// --- automatic export -------------------------------------------------------------

AutoExportCommand::AutoExportCommand(XData& data, const SV::String& file, const SV::String& filter)
    : XCommand(data), m_file(file), m_filter(filter)
{
}

// Offers the evaluation to each registered extension except those whose XId() is -1. It returns
// true in every case, even without an application or document list, and leaves the filter for the
// extension to judge.
bool AutoExportCommand::DoAction()
{
    XApp* app = XApp::Get();
    if (!app || !app->GetXDocList()) return true;
    for (XAppExtension* ext : *app->GetXDocList())
        if (ext && ext->XId() != -1) ext->ExportDoc(GetData(), m_file, m_filter);
    return true;
}

SaveAndExportCommand::SaveAndExportCommand(XData& data, const SV::String& file,
                                           const SV::String& previousFile,
                                           const SV::String& exportFilter)
    : XCommand(data), m_file(file), m_previousFile(previousFile), exportFilter_(exportFilter)
{
}

// The save already runs an automatic export with "VEXA Data Format", so the extensions are called
// twice, the second time with this command's filter. A failed save stops before either export.
bool SaveAndExportCommand::DoAction()
{
    if (!SaveXDataCommand(GetData(), m_file, m_previousFile).Do()) return false;
    return AutoExportCommand(GetData(), m_file, exportFilter_).Do();
}

// --- templates ----------------------------------------------------------------------

ExportXDataCommand::ExportXDataCommand(XData& data, const SV::String& file)
    : XCommand(data), m_file(file)
{
}

// Unlike a save, this writes a "VATF" file without a signature and leaves the evaluation's name,
// lock and dirty state alone, so the evaluation still belongs to its own file afterwards.
bool ExportXDataCommand::DoAction()
{
    SV::String status = "Template " + m_file;
    Status(status);
    XLoader loader(m_file.GetStr(), XLOAD_EXPORT, "VATF", nullptr, nullptr, XLOADER_BACKUP);
    XERROR error = loader.GetLastError();
    if (error == XERR_NONE) error = loader.Write(&GetData());
    const bool written = error == XERR_NONE;
    if (written) Status(status + " saved");
    XERROR closed = XERROR(loader.Close());
    if (error == XERR_NONE) error = closed;
    if (error != XERR_NONE) XErrorMessage(error, m_file.GetStr());
    return written && error == XERR_NONE;
}

ImportXDataCommand::ImportXDataCommand(XData& data, const SV::String& file, const Study* study,
                                       const SV::String& studyName)
    : XCommand(data), m_file(file), m_study(study), studyName_(studyName)
{
}

namespace {

// The template holds data of the study: the same current ids, or an entry.
bool HoldsStudy(const XData& scratch, const Study* study)
{
    // Without a study nothing can match, and the import is refused.
    if (!study) return false;
    const StudyInfoList& info = scratch.GetStudyInfo();
    // One equal id is enough: current ids 5 and 9 match a study with ids 7 and 9 through the
    // family id. Only when both differ is the list of entries searched.
    if (info.GetCurrentUniqueId() == study->GetUniqueId() ||
        info.GetCurrentFamilyId() == study->GetFamilyId())
        return true;
    return info.SearchByStudyId(study->GetUniqueId(), study->GetFamilyId()) != nullptr;
}

} // namespace

bool ImportXDataCommand::DoAction()
{
    XApp* app = XApp::Get();
    XData& target = GetData();
    SV::String status = "Template " + m_file;
    Status(status);
    XERROR error = XERR_NONE;
    bool ok = false;
    {
        XLoader loader(m_file.GetStr(), XLOAD_IMPORT);
        // The template goes into a separate evaluation, so that a refused or unreadable one never
        // reaches ImportData() and the target. The nothrow form gives null when memory runs out,
        // which becomes XERR_MEMORY instead of an exception.
        std::unique_ptr<XData> scratch(new (std::nothrow) XData(app, 1, true));
        if (!scratch)
            error = XERR_MEMORY;
        else
            error = scratch->LoadInfo(m_file);
        // Only the template's info has been loaded so far, which is enough to turn down a foreign
        // study before the full read. The error set here skips the trail and the read.
        if (error == XERR_NONE && !HoldsStudy(*scratch, m_study)) {
            SV::String text = "Template file\n" + m_file + "\ndoesn't contain " + studyName_ +
                              " evaluation data.";
            text.ConvertLineEnd();
            ShowErrorMessage(text.GetStr());
            error = XERR_NOTPROCESSED;
        }
        // A GLP evaluation records the template's file name and date. The trail is asked before
        // the target changes, so a refusal ends the import as XERR_ABORTED with the data
        // untouched.
        if (error == XERR_NONE && target.IsGlp()) {
            XAppTrailInfo trail(XAppTrailInfo::TRAIL_TEMPLATE_IMPORTED);
            SV::String text = "Data template '" + m_file + ", " +
                              TimeUtil::MakeDateString(GetFileDateTime(m_file)) + "' imported";
            trail.AddChange(XAppTrailInfo::TRAIL_TEMPLATE_IMPORTED, text, true);
            if (target.TrailChanges(trail, CommandsAppWindow())) error = XERR_ABORTED;
        }
        if (error == XERR_NONE) {
            error = loader.GetLastError();
            if (error == XERR_NONE) error = loader.Read(scratch.get());
            if (error == XERR_NONE) {
                scratch->SetDataName(m_file);
                // The scratch evaluation is initialised before the merge because ImportData()
                // takes its contents from it.
                if (app) app->InitData(*scratch, INITDATA_ACCESS(6));
                target.ImportData(*scratch);
                ok = true;
            }
            loader.Close();
            // The target is initialised again even when the read failed, but not when an earlier
            // check stopped the import.
            if (app) app->InitData(target, INITDATA_IMPORTED);
        }
    }
    if (ok) {
        status += " loaded";
        target.InvalidateAll();
    } else {
        status += " not loaded";
        XErrorMessage(error, m_file.GetStr());
    }
    Status(status);
    return ok;
}

// --- a document's own import and export ------------------------------------------------

ImportDocDataCommand::ImportDocDataCommand(XData& data, XAppExtension* extension,
                                           unsigned short menuId)
    : XSimpleCommand0200Ex(data, extension, 3003, menuId), m_extension(extension), m_menuId(menuId)
{
}

// The outcome is that of the interface's Import(); without an application or interface the command
// fails silently. An extension that is no XDocument arrives there as null, since dynamic_cast
// yields null for it.
bool ImportDocDataCommand::DoAction()
{
    XApp* app = XApp::Get();
    if (!app || !app->GetOpenSaveXDataInterface()) return false;
    SmartLoadableFromLibrary<OpenSaveXDataInterface> iface = app->GetOpenSaveXDataInterface();
    return iface->Import(dynamic_cast<XDocument*>(m_extension), &GetData(), this);
}

// The extension supplies the name for this particular command; without an extension the name is
// empty.
SV::String ImportDocDataCommand::GetGUIName() const
{
    return m_extension ? m_extension->GetGUINameFor(const_cast<ImportDocDataCommand*>(this), false)
                       : SV::String();
}

ExportDocDataCommand::ExportDocDataCommand(XData& data, XAppExtension* extension,
                                           unsigned short menuId)
    : XSimpleCommand0200Ex(data, extension, 3002, menuId), m_extension(extension), m_menuId(menuId)
{
}

// Works as the import does, with Export() deciding the result.
bool ExportDocDataCommand::DoAction()
{
    XApp* app = XApp::Get();
    if (!app || !app->GetOpenSaveXDataInterface()) return false;
    SmartLoadableFromLibrary<OpenSaveXDataInterface> iface = app->GetOpenSaveXDataInterface();
    return iface->Export(dynamic_cast<XDocument*>(m_extension), &GetData(), this);
}

SV::String ExportDocDataCommand::GetGUIName() const
{
    return m_extension ? m_extension->GetGUINameFor(const_cast<ExportDocDataCommand*>(this), false)
                       : SV::String();
}

// --- a new evaluation on the same image -----------------------------------------------

bool NewXDataCommand(XData& data)
{
    XApp* app = XApp::Get();
    // The one point where the user's data can still be kept: a refusal returns before anything is
    // closed or reset.
    if (!app || !app->QueryCloseData(&data)) return false;
    data.CloseAll(false);
    data.ResetData();
    // Applied after the reset, so that the active study enters an emptied evaluation.
    data.ApplyStudy(app->GetActiveStudy());
    // No evaluation is active while the missing document data is created, observers are told of
    // the reset and the data is initialised. It becomes active again only when it is complete.
    app->ActivateData(nullptr);
    (void)app->CreateMissingDocData(data);
    app->ChangeObserverLinks(XObserverCommand(&data, nullptr, XObserverCommand::RESET));
    app->InitData(data, INITDATA_NEWCOMMAND);
    app->ActivateData(&data);
    // The control and the mouse mode are set to what they already are, which applies them anew to
    // the evaluation just activated.
    if (XControl* control = app->ActiveMouseCtl()) app->ActivateControl(control, true);
    app->ChangeMouse(app->GetMouseMode());
    return true;
}
