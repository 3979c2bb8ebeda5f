/*
 * Opens, saves, imports and exports evaluations and the images they are made from, asking the user
 * where there is a choice. An opened file is sorted into evaluation, backup or image, and an image
 * may lead on to an evaluation stored for it. Reading an evaluation runs in a fixed order: its
 * info, the GLP check, the choice of study, the data, then the image. Saving under a name tests
 * the target first and clears the new and changed marks after the write. The chosen evaluation and
 * the application's load error file carry the name of a refused file back to the message.
 */
#include "framework/files/open_save_xdata_interface.h"

#include "base/audit_trail_info.h"
#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "base/time_util.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_document.h"
#include "framework/files/dlg_select_data_study.h"
#include "framework/files/dlg_select_evaluation.h"
#include "framework/files/warn_save_not_signed.h"
#include "framework/files/x_file_commands.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Access bits of files (accessFile, XData::LockDataFile).
constexpr unsigned short ACCESS_READ = 0x1;
constexpr unsigned short ACCESS_WRITE = 0x2;
constexpr unsigned short ACCESS_DENY_WRITE = 0x200;
// 515 is 0x203, the three bits above together: read 0x1, write 0x2 and deny write 0x200.
constexpr unsigned short ACCESS_NORMAL = 515;
// Stands for "no study named by the caller"; SetDefStudyIdToXData may then ask the user which
// study to take.
constexpr unsigned short NO_STUDY = 901;

// Message-box styles of the questions.
constexpr unsigned short STYLE_OK = 16;
constexpr unsigned short STYLE_YESNO_YES = 0x1040;
// The overwrite questions return this style, while Ask falls back to the other one.
constexpr unsigned short STYLE_YESNO_NO = 0x2040;

XApp* App()
{
    return XApp::Get();
}

SV::Window* AppWindow()
{
    return SV::Application::GetAppWindow();
}

// A Yes/No question of the framework; 2 Yes, 3 No.
short Ask(const SV::String& text, unsigned short style = STYLE_YESNO_YES)
{
    SV::String message = text;
    // Converted in a copy, so the caller's text keeps its plain line ends.
    message.ConvertLineEnd();
    SV::QueryBox box(AppWindow(), style, message);
    return box.Execute();
}

void Wait(bool on)
{
    // FindEvaluationsOfImage and SetDefStudyIdToXData turn this off before their dialogs and on
    // again afterwards, because they run in the middle of a load.
    SV::Application::Wait(on);
}

bool FileExists(const SV::String& file)
{
    // A folder of that name does not count as a file, so it raises no overwrite question.
    return !file.IsEmpty() && SV::DirEntry(file).Exists() && !SV::DirEntry(file).IsDir();
}

// More than one evaluation open, or one other than `data`.
bool OthersOpen(const XData* data)
{
    XApp* app = App();
    if (!app) return false;
    const auto& list = app->GetXDataList();
    // An empty list or one holding just data gives false; a list with another evaluation, or with
    // data and another, gives true. The loading code relies on this to decide whether the
    // application's study may still change.
    return !(list.size() == 0 || (list.size() == 1 && list.front() == data));
}

// The short (8.3) form of a name. This platform has no short names: the
// name itself.
SV::String ShortName(const SV::String& name)
{
    return name;
}

} // namespace

// --- construction ------------------------------------------------------------

OpenSaveXDataInterface::OpenSaveXDataInterface(const DynamicLibrary& library)
    : LoadableFromLibrary(library)
{
}

OpenSaveXDataInterface::~OpenSaveXDataInterface() = default;

OpenSaveXDataInterface* OpenSaveXDataInterface::Create(const SV::String& library,
                                                       const char* argument, const char* factory)
{
    if (!factory) return nullptr;
    LoadableFromLibrary* object = LoadableFromLibrary::Create(library.GetStr(), argument, factory);
    // The factory may build an object of another class. The cast finds that out, and the object is
    // released here because the caller gets null and could not do it.
    auto* iface = dynamic_cast<OpenSaveXDataInterface*>(object);
    if (object && !iface) LoadableFromLibrary::Delete(object);
    return iface;
}

// --- file types ---------------------------------------------------------------

bool OpenSaveXDataInterface::IsFormat(const SV::String& filter, const SV::String& file,
                                      const SV::String& filterName, const SV::String& extension)
{
    // The filter wins over the extension: "a.tif" under the evaluation filter passes as an
    // evaluation, and "a.vdx" passes under another filter too. DataKindOf corrects the first case
    // for images.
    if (filter.IEquals(filterName)) return true;
    return SV::DirEntry(file).GetExtension().IEquals(extension);
}

bool OpenSaveXDataInterface::IsVexaEvaluation(const SV::String& filter, const SV::String& file)
{
    return IsFormat(filter, file, "VEXA Data Format", "vdx");
}

bool OpenSaveXDataInterface::IsVexaBackup(const SV::String& filter, const SV::String& file)
{
    return IsFormat(filter, file, "VEXA Backup Files", "vd~");
}

bool OpenSaveXDataInterface::IsArrayEvaluation(const SV::String& filter, const SV::String& file)
{
    return IsFormat(filter, file, "VEXA Array Compare", "ary");
}

bool OpenSaveXDataInterface::IsArrayBackup(const SV::String& filter, const SV::String& file)
{
    return IsFormat(filter, file, "Backup Array Compare", "ar~");
}

// --- opening ------------------------------------------------------------------

namespace {

bool SameFile(const SV::String& a, const SV::String& b)
{
    // An empty name matches nothing, not even another empty one; otherwise an evaluation without a
    // file name would answer to an empty request.
    if (a.IsEmpty() || b.IsEmpty()) return false;
    // With an error code, equivalent returns false for files it cannot find instead of throwing,
    // so names of missing files match by their text alone.
    std::error_code error;
    return a.StdString() == b.StdString() ||
           std::filesystem::equivalent(a.StdString(), b.StdString(), error);
}

// The open evaluation read from the file (the same file under any name), or
// the new evaluation of that image, not yet saved as an evaluation; null
// when there is none. A saved evaluation of the image is not meant: a
// further evaluation of it is the user's choice.
XData* OpenEvaluationOf(const XApp& app, const SV::String& file)
{
    for (XData* data : app.GetXDataList()) {
        if (!data) continue;
        // With a.vdx open on image a.tif, a request for a.vdx finds it and one for a.tif does not.
        // A new evaluation of a.tif is found under a.tif.
        if (data->IsNewData() ? SameFile(data->GetRawDataName(), file)
                              : SameFile(data->GetFullName(), file))
            return data;
    }
    return nullptr;
}

// The evaluation's image window (or its first window) in front and active.
void BringToFront(XApp& app, XData& data)
{
    XDocWin* window = data.GetDocWindow(data.GetMasterId());
    // Without a window of the master document the first entry that is not null stands in. An
    // evaluation with no window at all is still made the active one below.
    if (!window)
        for (XDocWin* w : data.GetWindowList())
            if (w) {
                window = w;
                break;
            }
    if (window) {
        window->ToTop();
        window->GrabFocus();
    }
    if (app.GetActiveData() != &data) app.ActivateData(&data);
}

} // namespace

bool OpenSaveXDataInterface::ShowIfOpen(const SV::String& file)
{
    // True tells the caller that nothing has to be loaded. LocalOpenOneFile asks this for the file
    // requested, and LoadMaster asks it again for the evaluation picked in place of an image.
    XApp* app = App();
    XData* open = app ? OpenEvaluationOf(*app, file) : nullptr;
    if (open) BringToFront(*app, *open);
    return open != nullptr;
}

// Loads one file and reports failures to the user. The loop runs a second time just when the user
// agrees to read-only access; access is then ACCESS_READ, which rules the question out, so there
// are at most two passes. A file that was already open also gives true.
bool OpenSaveXDataInterface::LocalOpenOneFile(const SV::String& file, const SV::String& filter,
                                              unsigned short access)
{
    XApp* app = App();
    if (!app) return false;
    // An evaluation that is open already is not read a second time (its
    // own lock would refuse it), nor an image that is open as a new
    // evaluation: its window comes to the front instead.
    if (ShowIfOpen(file)) return true;
    SV::String target = file, type = filter;
    for (;;) {
        Wait(true);
        app->SetLastUsedPath(target, type, XApp::USEDPATH_OPEN, 0x2000);
        app->ClearLoadErrorFile();
        // Emptied for each pass, as is the load error file above: a name left from an earlier
        // attempt would be blamed for a new failure.
        m_chosenEvaluation = SV::String();
        // This has to be a copy. A reference would follow the application's list, and the
        // evaluations added by this load could not be told from the earlier ones.
        const std::vector<XData*> before = app->GetXDataList();
        XERROR error = Load(target, type, access, NO_STUDY, 0);
        Wait(false);
        if (error == XERR_NONE) {
            app->RestoreDocWinPos(app->ActiveXCtl(), app->GetActiveData(), true);
            // The evaluation read: its windows open as they were saved.
            for (XData* data : std::vector<XData*>(app->GetXDataList()))
                if (std::find(before.begin(), before.end(), data) == before.end())
                    app->ReopenDocWindows(data);
            app->CheckAppMenu();
            app->SetLastUsedPath(target, type, XApp::USEDPATH_OPEN, 0x2000);
            return true;
        }
        // The evaluation chosen in place of an image may be the file that
        // is write-protected or in use: the question names it, and read only
        // it opens as it does when opened by its own name.
        const SV::String refused = m_chosenEvaluation.IsEmpty() ? target : m_chosenEvaluation;
        // The question is put only if it can help: the failure is one of access, the attempt was
        // not read only already, and a test shows that the file can be read. Other failures go
        // straight to the message.
        if ((error == XERR_ACCESS || error == XERR_INUSE) && access != ACCESS_READ &&
            accessFile(refused, ACCESS_READ) == XERR_NONE) {
            SV::String text =
                "Write access denied for file\n" + refused + "\n\nOpen file in read only mode?";
            if (Ask(text) != SV::RET_YES) return false;
            // The second pass goes directly to the chosen evaluation under the evaluation filter.
            // With the image as target, LoadMaster would ask the user again which evaluation to
            // open.
            if (!m_chosenEvaluation.IsEmpty()) {
                target = m_chosenEvaluation;
                type = SV::String("VEXA Data Format");
            }
            access = ACCESS_READ;
            continue;
        }
        // The message names the file that failed: the evaluation, or the
        // file of its own that a part of it could not read.
        const SV::String& failed = app->GetLoadErrorFile();
        ShowXErrorMessage(error, (failed.IsEmpty() ? refused : failed).GetStr());
        return false;
    }
}

namespace {

// A freshly read evaluation: read from its file it is neither new nor
// changed; read from a backup it is new data (it must be saved elsewhere).
// Then it is locked, its missing parts are made and it is initialised.
void InitLoadedData(XApp& app, XData& data, bool backup, unsigned short access)
{
    // A new evaluation of an image fits neither branch and keeps the changed mark that LoadMaster
    // gave it. An evaluation without data of the current study is not loaded either, since
    // LocalLoadEvaluation took that mark away.
    if (data.IsLoaded()) {
        data.ClearNew();
        data.ClearDirty();
    } else if (backup) {
        data.SetNewData();
        data.ClearDirty();
    }
    (void)data.LockDataFile(access);
    (void)app.CreateMissingDocData(data);
    app.InitData(data, data.IsLoaded() ? INITDATA_LOADED : INITDATA_NEW);
}

// A file that only the filter names an evaluation (or backup) while its
// own extension is another one: true when a document takes that extension
// for an image format and the file does not read as an evaluation. A real
// evaluation under another name keeps opening as one, and a file that is
// neither keeps its evaluation error.
bool IsImageUnderDataFilter(XApp& app, const SV::String& file, const char* extension)
{
    // A file with the proper extension is not taken for an image even when it is damaged, so the
    // user sees the evaluation error. This test is also the cheapest and spares the search and the
    // read below.
    if (SV::DirEntry(file).GetExtension().IEquals(extension)) return false;
    bool image = false;
    if (XAppExtList* docs = app.GetXDocList())
        for (XAppExtension* ext : *docs) {
            auto* doc = dynamic_cast<XDocument*>(ext);
            if (doc && doc->HasFileFormat(file, SV::String())) {
                image = true;
                break;
            }
        }
    // A file that cannot be read stays an evaluation, which lets the access test in LoadVexaData
    // report the reason.
    if (!image || accessFile(file, XFILE_READ) != XERR_NONE) return false;
    // A throwaway object takes the trial read, so the evaluation being loaded is not touched by
    // it.
    XData probe;
    return probe.LoadInfo(file) != XERR_NONE;
}

} // namespace

OpenSaveXDataInterface::DATA_KIND OpenSaveXDataInterface::DataKindOf(const SV::String& filter,
                                                                     const SV::String& file)
{
    const bool evaluation = IsVexaEvaluation(filter, file);
    const bool backup = !evaluation && IsVexaBackup(filter, file);
    if (!evaluation && !backup) return DATA_IMAGE;
    XApp* app = App();
    if (app && IsImageUnderDataFilter(*app, file, evaluation ? "vdx" : "vd~")) return DATA_IMAGE;
    return evaluation ? DATA_EVALUATION : DATA_BACKUP;
}

SV::String OpenSaveXDataInterface::ImageFilterOf(const SV::String& filter)
{
    // An empty file name has no extension to match, which leaves the filter alone to decide. An
    // evaluation or backup filter becomes empty, since it would not fit an image; an image filter
    // passes through unchanged.
    const SV::String none;
    return IsVexaEvaluation(filter, none) || IsVexaBackup(filter, none) ? none : filter;
}

// Loads an evaluation, a backup or an image into a new XData and shows its window. A failure after
// the allocation, in reading or in making the window, ends at the one place below that deletes the
// object; after success it stays alive.
XERROR OpenSaveXDataInterface::LoadVexaData(const SV::String& file, const SV::String& filter,
                                            unsigned short access, unsigned short studyId,
                                            unsigned flags)
{
    XApp* app = App();
    if (!app) return XERR_NOTPROCESSED;
    auto* data = new (std::nothrow) XData(app, 1, false);
    if (!data) return XERR_MEMORY;
    // The open dialog starts on the evaluation filter, so an image name
    // typed or picked there comes with that filter: such a file opens as
    // the image it is, with its format found from its own extension.
    const DATA_KIND kind = DataKindOf(filter, file);
    const bool evaluation = kind == DATA_EVALUATION;
    const bool backup = kind == DATA_BACKUP;
    const SV::String used = kind == DATA_IMAGE ? ImageFilterOf(filter) : filter;
    // A backup is never locked for writing: it has to be saved elsewhere.
    if (backup) access &= ~(ACCESS_WRITE | ACCESS_DENY_WRITE);
    XERROR error = XERR_NONE;
    if (evaluation || backup) {
        // Tested before reading, so that a refused or locked file gives its access error.
        // LocalOpenOneFile needs that code to offer read-only mode.
        error = accessFile(file, access);
        if (error == XERR_NONE) error = LoadEvaluation(data, file, studyId, flags);
    } else {
        // LoadMaster uses access just to test an evaluation picked in place of the image.
        error = LoadMaster(data, file, used, access, flags);
    }
    if (error == XERR_NONE) {
        InitLoadedData(*app, *data, backup, access);
        // Comes after locking and initialising, so the window shows finished data. A window that
        // cannot be made counts as a failed load.
        error = ShowMasterWindow(data, nullptr);
    }
    if (error != XERR_NONE) {
        app->SetStatusText(SV::String());
        delete data;
        return error;
    }
    if (!backup) {
        // If an evaluation was picked in place of the image, its name is remembered and not the
        // image's. Where the data has no name, the file that was opened is used.
        SV::String name = data->GetFullName().IsEmpty() ? file : data->GetFullName();
        app->SetLastUsedPath(name, used, XApp::USEDPATH_OPEN, 0x1000);
    }
    return XERR_NONE;
}

// Differs from LoadVexaData in three ways: it refuses images with XERR_BADDATA, it tests access
// before it allocates the data, and it makes no window.
XERROR OpenSaveXDataInterface::LoadArrayData(const SV::String& file, const SV::String& filter,
                                             unsigned short access, unsigned short studyId,
                                             unsigned flags)
{
    XApp* app = App();
    if (!app) return XERR_NOTPROCESSED;
    const bool evaluation = IsArrayEvaluation(filter, file);
    const bool backup = !evaluation && IsArrayBackup(filter, file);
    if (!evaluation && !backup) return XERR_BADDATA;
    // Takes write and deny write away for a backup: 515 (0x203) becomes 0x1, plain reading.
    if (backup) access &= ~(ACCESS_WRITE | ACCESS_DENY_WRITE);
    XERROR error = accessFile(file, access);
    if (error != XERR_NONE) return error;
    auto* data = new (std::nothrow) XData(app, 1, false);
    if (!data) return XERR_MEMORY;
    error = LoadEvaluation(data, file, studyId, flags);
    if (error != XERR_NONE) {
        delete data;
        return error;
    }
    InitLoadedData(*app, *data, backup, access);
    return XERR_NONE;
}

// Starts a new evaluation on an image, or switches to one stored for it. The first document in the
// application's list that accepts the file becomes the master, so the order of that list decides
// when several accept it. With no taker the result is XERR_BADFORMAT.
XERROR OpenSaveXDataInterface::LoadMaster(XData* data, const SV::String& file,
                                          const SV::String& filter, unsigned short access,
                                          unsigned flags)
{
    XApp* app = App();
    if (!app || !data) return XERR_NOTPROCESSED;
    XDocument* master = nullptr;
    if (XAppExtList* docs = app->GetXDocList())
        for (XAppExtension* ext : *docs) {
            auto* doc = dynamic_cast<XDocument*>(ext);
            if (doc && doc->HasFileFormat(file, filter)) {
                master = doc;
                break;
            }
        }
    if (!master) return XERR_BADFORMAT;
    data->SetRawDataName(file, true);
    data->SetRawDataFormat(filter);
    data->SetMasterId(master->XId());
    data->SetChanged();
    // Bit 0 of flags skips the search for stored evaluations and goes straight to a new one.
    if (!(flags & 1)) {
        SV::String chosen;
        // While other evaluations are open the study has to stay, so just the stored evaluations
        // that contain the active study are offered. Otherwise study is null and does not narrow
        // the search.
        const Study* study = OthersOpen(data) ? app->GetActiveStudy() : nullptr;
        short result = FindEvaluationsOfImage(file, chosen, study);
        // The chosen evaluation may be open already: its window comes up.
        if (result == 2 && ShowIfOpen(chosen)) return XERR_ABORTED;
        if (result == 2) {
            // Noted before the access test, so that after a refusal LocalOpenOneFile can name this
            // file and try it read only.
            m_chosenEvaluation = chosen;
            data->SetDataName(chosen);
            XERROR error = accessFile(chosen, access);
            if (error == XERR_NONE) error = LoadEvaluation(data, chosen, NO_STUDY, 0);
            // The message of a failure names the evaluation chosen, not the
            // image the user opened (unless a part named a file of its own).
            if (error != XERR_NONE && app->GetLoadErrorFile().IsEmpty())
                app->SetLoadErrorFile(chosen);
            return error;
        }
        // 1 goes on to the new evaluation below; what is left here is a cancel.
        if (result != 1) return XERR_ABORTED;
    }
    data->ApplyStudy(app->GetActiveStudy());
    // Lets waiting window events through before the image is read.
    SV::Application::Reschedule();
    // The master loads with its own resources as the current ones. The previous manager is put
    // back whether or not the load worked, so later resource lookups do not end up in the
    // document's file.
    SV::ResMgr* previous = master->SetResManager();
    bool ok = master->LoadDoc(*data, data->GetRawDataName(), data->GetRawDataFormat());
    SV::Resource::SetResManager(previous);
    return ok ? XERR_NONE : XERR_ABORTED;
}

// Searches the image's own folder, not those below it, and returns bare file names.
// FindEvaluationsOfImage joins the chosen name with that folder again.
std::vector<SV::String> OpenSaveXDataInterface::FindEvaluationFiles(const SV::String& image,
                                                                    unsigned short uniqueId,
                                                                    unsigned short familyId)
{
    std::vector<SV::String> found;
    SV::DirEntry entry(image);
    const SV::String name = entry.GetName();
    const SV::String shortName = ShortName(name);
    SV::DirEntry pattern = entry.GetPath() + SV::DirEntry("*.vdx");
    SV::Dir dir(pattern, SV::FSYS_KIND_FILE);
    for (uint16_t i = 0; i < dir.Count(); ++i) {
        SV::String file = dir[i].GetFull();
        XData scratch;
        // A file whose info cannot be read is passed over without a message, since one bad file
        // should not stop the search.
        if (scratch.LoadInfo(file) != XERR_NONE) continue;
        // Folders are left out of the comparison, so an evaluation moved together with its image
        // still matches: a stored /old/a.tif fits /new/a.tif.
        SV::String raw = SV::DirEntry(scratch.GetRawDataName()).GetName();
        if (!raw.IEquals(name) && !raw.IEquals(shortName)) continue;
        // A uniqueId of 0 means that no study is asked for and switches this test off.
        if (uniqueId && !scratch.GetStudyInfo().SearchByStudyId(uniqueId, familyId)) continue;
        found.push_back(dir[i].GetName());
    }
    return found;
}

// Returns the dialog's codes: 1 for a new evaluation, 2 for the stored one named in chosen, 0 for
// cancel. With no stored evaluation, or with no dialog to ask in, the result is 1 and the image
// opens as new. Chosen is written for 2 alone.
short OpenSaveXDataInterface::FindEvaluationsOfImage(const SV::String& image, SV::String& chosen,
                                                     const Study* study)
{
    std::vector<SV::String> names = FindEvaluationFiles(image, study ? study->GetUniqueId() : 0,
                                                        study ? study->GetFamilyId() : 0);
    if (names.empty()) return 1;
    Wait(false);
    short result = 1;
    {
        // The block around the dialog destroys it before Wait(true) is called.
        std::unique_ptr<DlgSelectEvaluation> dialog =
            DlgSelectEvaluation::Create(AppWindow(), image, names);
        if (dialog) {
            result = dialog->Execute();
            if (result == 2) {
                // The list holds bare names, so the image's folder is added: /d/a.tif with b.vdx
                // selected gives /d/b.vdx.
                SV::DirEntry folder = SV::DirEntry(image).GetPath();
                chosen = (folder + SV::DirEntry(dialog->GetSelectedName())).GetFull();
            }
        }
    }
    Wait(true);
    return result;
}

// Lets a GLP evaluation load just under a GLP study. The evaluation's current study is looked at,
// or its active one if the current ids find nothing; without an entry, or with one that is not
// GLP, there is nothing to check.
XERROR OpenSaveXDataInterface::CheckGlpMode(XData* data)
{
    XApp* app = App();
    if (!data || !app) return XERR_NOTPROCESSED;
    const StudyInfoList& info = data->GetStudyInfo();
    const StudyInfo* current =
        info.SearchByStudyId(info.GetCurrentUniqueId(), info.GetCurrentFamilyId());
    if (!current) current = info.GetActiveStudy();
    if (!current || !current->IsGlp()) return XERR_NONE;
    const Study* target = nullptr;
    // The target is the study the evaluation would meet: with others open that is the active
    // study, which will not change for this load; otherwise it is the application's own study with
    // the same ids.
    if (OthersOpen(data))
        target = app->GetActiveStudy();
    else if (app->GetStudyList())
        target = app->GetStudyList()->SearchByStudyId(info.GetCurrentUniqueId(),
                                                      info.GetCurrentFamilyId());
    if (target && target->IsGlp()) return XERR_NONE;
    // A target that is missing counts like one that is not GLP, so the load is refused.
    return XERR_GXP;
}

// Brings the evaluation and the application to one study before the data is read. With other
// evaluations open the evaluation follows the application's active study; on its own, the
// application follows the evaluation. It needs the study info from LoadInfo.
XERROR OpenSaveXDataInterface::SetDefStudyIdToXData(XData* data, unsigned short studyId)
{
    XApp* app = App();
    if (!data || !app) return XERR_NOTPROCESSED;
    StudyInfoList& info = data->GetStudyInfo();
    const Study* active = app->GetActiveStudy();
    if (OthersOpen(data)) {
        // Without an entry for the active study the current study is set to NO_STUDY. That is no
        // error here: LocalLoadEvaluationFile checks afterwards whether there is data to load and
        // asks the user.
        const StudyInfo* entry =
            active ? info.SearchByStudyId(active->GetUniqueId(), active->GetFamilyId()) : nullptr;
        if (entry)
            info.SetCurrentStudy(entry);
        else
            info.SetCurrentStudy(NO_STUDY, NO_STUDY, -1);
        return XERR_NONE;
    }
    // If the evaluation's current study is already the active one, neither a question nor a change
    // is needed, even when several studies are stored.
    if (!active || info.GetCurrentUniqueId() != active->GetUniqueId()) {
        // A study named by the caller wins. Otherwise there is a choice to make from two studies
        // upwards; with fewer, the ids found in the file are used as they are.
        if (studyId != NO_STUDY) {
            info.SetCurrentStudy(studyId, studyId, short(studyId));
        } else if (info.size() >= 2) {
            Wait(false);
            std::unique_ptr<DlgSelectDataStudy> dialog =
                DlgSelectDataStudy::Create(AppWindow(), *data);
            // A dialog that could not be made gives 0 and ends the load like a cancel, whereas
            // FindEvaluationsOfImage goes on without its dialog.
            short result = dialog ? dialog->Execute() : 0;
            // Read before the reset below, because the name comes from the dialog's own list box.
            SV::String name = dialog ? dialog->GetSelectedName() : SV::String();
            dialog.reset();
            Wait(true);
            if (result != 1) return XERR_ABORTED;
            // A name that is not found leaves the current study as it was.
            if (const StudyInfo* entry = info.SearchByName(name)) info.SetCurrentStudy(entry);
        }
        // Only this evaluation is open: the study changes without asking
        // about it and without touching it (it is read afterwards).
        XData* previous = app->GetLoadingData();
        app->SetLoadingData(data);
        app->ChangeStudyByStudyId(info.GetCurrentUniqueId(), info.GetCurrentFamilyId());
        // Put back just while the value set above is still there, so a value set during the change
        // of study is kept.
        if (app->GetLoadingData() == data) app->SetLoadingData(previous);
    }
    if (XControl* master = app->GetStudyMasterCtl())
        if (master != app->ActiveXCtl()) app->AcquireXCtl(master->GetFirstMenuId());
    SV::Application::Reschedule();
    return XERR_NONE;
}

// Reads the data itself and then its image. The name, the study info and the current study must be
// settled before, which LocalLoadEvaluationFile does. A null master means there is no image to
// read, and the load ends well without one.
XERROR OpenSaveXDataInterface::LocalLoadEvaluation(XData* data, XDocument* master)
{
    XApp* app = App();
    if (!data || !app) return XERR_NOTPROCESSED;
    // Asked before LoadXData works on the object and used after it, so the decision rests on the
    // state the user was asked about.
    const bool legal = data->GetStudyInfo().HasLegalCurrentLoad();
    XERROR error = app->LoadXData(data, data->GetFullName());
    if (error != XERR_NONE) return error;
    if (legal) {
        data->ClearNew();
    } else {
        // With no data of the current study this is a new evaluation on the old image. The new
        // mark makes Save ask for a file name and so keeps the old evaluation from being
        // overwritten.
        data->ClearLoaded();
        data->SetNewData();
    }
    if (data->IsGlp()) {
        // The opening of a GLP evaluation is put to the trail first; a true result ends the load
        // here, before the image is searched for.
        XAppTrailInfo trail(XAppTrailInfo::TRAIL_EVALUATION_OPENED);
        if (data->TrailChanges(trail, AppWindow())) return XERR_ABORTED; // refused
    } else if (data->GetStudyInfo().GetVersionLong() > app->GetStudyVersion()) {
        // A warning alone: the load goes on. It is not given for GLP evaluations, which take the
        // branch above.
        ShowXWarningMessage(XWARN_HIGHERVERSION, data->GetFullName().GetStr(), nullptr);
    }
    // Every save is signed: one without a signature had it taken away or
    // was never saved by this program (a GxP evaluation says so itself).
    if (!data->IsGlp() && !data->IsSigned())
        SV::WarningBox(AppWindow(), SV::WB_OK, XData::NotSignedText(data->GetFullName())).Execute();
    if (!master) return XERR_NONE;
    // Has to run before LocalLoadMaster, which reads the image under the name and format stored by
    // this step.
    if (!LocalImageDataPath(master, data)) return XERR_NOIMAGE;
    return LocalLoadMaster(data, master);
}

// The order of the steps matters. LoadInfo supplies the study info that the GLP check and the
// choice of study work on, and the data is read last, once the current study is fixed. The first
// error ends the load and is returned as it is.
XERROR OpenSaveXDataInterface::LocalLoadEvaluationFile(XData* data, const SV::String& file,
                                                       unsigned short studyId, unsigned)
{
    XApp* app = App();
    if (!data || !app) return XERR_NOTPROCESSED;
    XERROR error = data->LoadInfo(file);
    if (error != XERR_NONE) return error;
    data->SetDataName(file);
    error = CheckGlpMode(data);
    if (error != XERR_NONE) return error;
    error = SetDefStudyIdToXData(data, studyId);
    if (error != XERR_NONE) return error;
    // Yes goes on with the image alone in view: LocalLoadEvaluation then marks the data as new.
    // Another answer ends the load.
    if (!data->GetStudyInfo().HasLegalCurrentLoad()) {
        SV::String text = "Evaluation\n" + file +
                          "\ncontains no data of the current study.\n\nStart a new evaluation "
                          "on its image?";
        if (Ask(text) != SV::RET_YES) return XERR_ABORTED;
    }
    // If the application has no document for the master id, the null passed here makes
    // LocalLoadEvaluation leave the image out.
    return LocalLoadEvaluation(data, app->XDocAtXId(data->GetMasterId()));
}

bool OpenSaveXDataInterface::LocalImageDataPath(XDocument* document, XData* data)
{
    XApp* app = App();
    // Without a document there is no image to look for, which counts as success.
    if (!document) return true;
    if (!data || !app) return false;
    // The application looks beside the evaluation first: an evaluation
    // moved together with its image finds the moved copy.
    SV::String image = data->GetRawDataName();
    SV::String filter = data->GetRawDataFormat();
    const SV::String title = "Search File " + SV::DirEntry(image).GetName();
    // When the search fails, the name and format in data stay as they were. After success both are
    // stored back, so that the later steps use the image that was found and not the old path.
    if (!app->SearchImageData(document, image, filter, data->GetFullName(), title)) return false;
    data->SetRawDataName(image, false);
    data->SetRawDataFormat(filter);
    return true;
}

XERROR OpenSaveXDataInterface::LocalLoadMaster(XData* data, XDocument* document)
{
    if (!data || !document) return XERR_NOTPROCESSED;
    SV::ResMgr* previous = document->SetResManager();
    bool ok = document->LoadDoc(*data, data->GetRawDataName(), data->GetRawDataFormat());
    SV::Resource::SetResManager(previous);
    // LoadDoc tells just success or failure, so a failure is passed on as XERR_ABORTED, as in
    // LoadMaster.
    return ok ? XERR_NONE : XERR_ABORTED;
}

XERROR OpenSaveXDataInterface::ShowMasterWindow(XData* data, XDocument* document)
{
    XApp* app = App();
    if (!data || !app) return XERR_NOTPROCESSED;
    // A null document, as LoadVexaData passes it, stands for the master that the data names by its
    // id. XERR_BADDATA comes back if there is none.
    if (!document) document = app->XDocAtXId(data->GetMasterId());
    if (!document) return XERR_BADDATA;
    XDocWin* window = document->NewDocWin(data);
    if (!window) return XERR_MEMORY;
    window->SetCaption();
    // The mouse control in use is attached to the new window before the window appears.
    if (XControl* mouse = app->ActiveMouseCtl()) mouse->ActivateControl(window, true);
    window->Show();
    return XERR_NONE;
}

// --- saving -------------------------------------------------------------------

bool OpenSaveXDataInterface::Save(XData& data)
{
    // The tests run from the most that is missing to the least: no image file, no evaluation file,
    // no signature, then a plain save. The new master must come first, because SaveAs deals with
    // the image too and SaveEvaluationAs would leave it out.
    if (data.IsNewMaster()) return SaveAs(data);
    if (data.IsNewData()) return SaveEvaluationAs(data);
    if (!data.IsSigned()) {
        std::unique_ptr<WarnSaveNotSigned> dialog = WarnSaveNotSigned::Create(AppWindow(), data);
        // If the question cannot be shown, a warning and a save under a new name take its place,
        // so the unsigned file is not overwritten unasked.
        if (!dialog) {
            ShowXWarningMessage(XWARN_UNSIGNED, data.GetFullName().GetStr(), nullptr);
            return SaveEvaluationAs(data);
        }
        short result = dialog->Execute();
        dialog.reset();
        // 2 saves under a new name, 1 goes on to write over the unsigned file, and other results
        // save nothing.
        if (result == 2) return SaveEvaluationAs(data);
        if (result != 1) return false;
    }
    return SaveEvaluation(data);
}

bool OpenSaveXDataInterface::LocalSaveEvaluation(XData& data)
{
    if (data.HasFileAccess(ACCESS_WRITE)) {
        bool ok = SaveXDataCommand(data, data.GetFullName(), data.GetFullName()).Do();
        // The changed mark goes after a successful write; following a failure the evaluation still
        // counts as changed.
        if (ok) data.ClearDirty();
        return ok;
    }
    SV::String text = "\nEvaluation\n" + data.GetFullName() +
                      "\nis opened read only.\n\nSave evaluation with a new name?";
    short answer = Ask(text);
    if (answer == SV::RET_YES) return SaveEvaluationAs(data);
    // No gives true although nothing was written, so the caller may go on without a save; the
    // changed mark stays. Dismissing the question gives false.
    return answer == SV::RET_NO;
}

namespace {

// The save target must be writable or not exist yet; the evaluation's own
// file is tested with its lock released for the moment.
bool CheckEvaluationTarget(XData& data, const SV::String& file, bool sameNameApplies)
{
    if (sameNameApplies && file.IEquals(data.GetFullName())) {
        // Read before the lock is released, so that the same access can be taken again after the
        // test. The evaluation's own file also skips the format check further down.
        unsigned short previous = data.GetFileAccess();
        (void)data.UnlockDataFile();
        XERROR error = accessFile(file, 3);
        (void)data.LockDataFile(previous);
        if (error != XERR_NONE && error != XERR_NOTFOUND) {
            XErrorMessage(XERR_INUSE, file.GetStr());
            return false;
        }
        return true;
    }
    // 3 is ACCESS_READ with ACCESS_WRITE. XERR_NOTFOUND is as good as success, because the save
    // will create the file.
    XERROR error = accessFile(file, 3);
    if (error != XERR_NONE && error != XERR_NOTFOUND) {
        XErrorMessage(error, file.GetStr());
        return false;
    }
    // An evaluation is written over an evaluation only: an image or any
    // other file of that name stays as it is.
    if (error == XERR_NONE && !OpenSaveXDataInterface::IsEvaluationFormatFile(file)) {
        OpenSaveXDataInterface::ShowNotAnEvaluation(file);
        return false;
    }
    return true;
}

} // namespace

bool OpenSaveXDataInterface::IsEvaluationFormatFile(const SV::String& file)
{
    // Opening the file with the loader is the test. One written by a newer version still counts as
    // an evaluation and may be replaced; another error, such as a file that cannot be read, makes
    // the answer no.
    const XLoader reader(file, XLOAD_LOAD);
    const XERROR error = reader.GetLastError();
    return error == XERR_NONE || error == XERR_NEWERVERSION;
}

void OpenSaveXDataInterface::ShowNotAnEvaluation(const SV::String& file)
{
    ShowErrorMessage(("File\n" + file +
                      "\nis not an evaluation file: it is not replaced.\n\nChoose another name "
                      "for the evaluation.")
                         .GetStr());
}

bool OpenSaveXDataInterface::LocalSaveEvaluationAs(XData& data, const SV::String& evaluationFile)
{
    XApp* app = App();
    if (!CheckEvaluationTarget(data, evaluationFile, true)) return false;
    // GetFullName still gives the old name here. SetDataName changes it after the write has
    // worked, so a failed save leaves the evaluation tied to its old file.
    if (!SaveXDataCommand(data, evaluationFile, data.GetFullName()).Do()) return false;
    data.ClearNew();
    data.ClearDirty();
    // Must come before the lock: LockDataFile is given no file name and works on the one the data
    // holds.
    data.SetDataName(evaluationFile);
    (void)data.LockDataFile(ACCESS_NORMAL);
    if (app)
        app->SetLastUsedPath(evaluationFile, "VEXA Data Format", XApp::USEDPATH_SAVEAS_DATA,
                             0x1000);
    return true;
}

// Saves the image, if needed, and then the evaluation that refers to it. The evaluation's marks
// are cleared after both writes have succeeded.
bool OpenSaveXDataInterface::LocalSaveAs(XData& data, const SV::String& imageFile,
                                         const SV::String& imageFormat,
                                         const SV::String& evaluationFile)
{
    XApp* app = App();
    if (!app) return false;
    // Tested before the image is written, so a refused evaluation name leaves the image file
    // alone. New data has no evaluation file of its own yet, so the special case for the own file
    // is switched off for it.
    if (!CheckEvaluationTarget(data, evaluationFile, !data.IsNewData())) return false;
    // The image is written when it goes to another name or has no file yet. Saving under its
    // present name leaves the image file as it is.
    if (!imageFile.IEquals(data.GetRawDataName()) || data.IsNewMaster()) {
        XERROR error = accessFile(imageFile, 3);
        if (error != XERR_NONE && error != XERR_NOTFOUND) {
            XErrorMessage(error, imageFile.GetStr());
            return false;
        }
        XDocument* master = app->XDocAtXId(data.GetMasterId());
        if (!master || !master->SaveDoc(data, imageFile, imageFormat, true)) return false;
        // For an image that had no file, the one just written becomes the evaluation's raw image.
        // Its time stamp is made from that file, so this has to follow SaveDoc.
        if (data.IsNewMaster()) {
            data.SetRawDataName(imageFile, true);
            data.SetRawDataFormat(imageFormat);
            data.SetRawDataTimeStamp(TimeUtil::CreateFromFileName(imageFile));
            data.ClearNewMaster();
        }
    }
    if (!SaveXDataCommand(data, evaluationFile, data.GetFullName()).Do()) {
        // The image may be on disk by now while the evaluation is not. With the new mark set, the
        // next Save asks for an evaluation file again.
        data.SetNewData();
        return false;
    }
    data.ClearNew();
    data.ClearDirty();
    (void)data.LockDataFile(ACCESS_NORMAL);
    return true;
}

bool OpenSaveXDataInterface::LocalExportAs(XData& data, const SV::String& imageFile,
                                           const SV::String& imageFormat)
{
    XApp* app = App();
    if (!app) return false;
    XERROR error = accessFile(imageFile, 3);
    if (error != XERR_NONE && error != XERR_NOTFOUND) {
        XErrorMessage(error, imageFile.GetStr());
        return false;
    }
    XDocument* master = app->XDocAtXId(data.GetMasterId());
    // Kept from before SaveDoc. If the data was a new master before and is none after, SaveDoc has
    // taken the exported file as the evaluation's image, and its name and format are stored.
    // Otherwise the evaluation keeps its old image.
    const bool wasNew = data.IsNewMaster();
    if (!master || !master->SaveDoc(data, imageFile, imageFormat, false)) return false;
    if (wasNew && !data.IsNewMaster()) {
        data.SetRawDataName(imageFile, true);
        data.SetRawDataFormat(imageFormat);
    }
    return true;
}

// --- overwrite questions ----------------------------------------------------

unsigned short OpenSaveXDataInterface::LocalSaveAsOverwriteMsg(SV::String& text,
                                                               const SV::String& chosen,
                                                               const SV::String& imageFile,
                                                               const SV::String& evaluationFile)
{
    // Returns the style of the question to ask, or 0 if there is nothing to ask. An evaluation
    // file that is itself the chosen name is left out: with a.tif and a.vdx on disk, choosing
    // a.tif asks about both files, choosing a.vdx asks about the image alone. The text is appended
    // to, so what the caller put there stays in front.
    const bool evaluation = !chosen.IEquals(evaluationFile) && FileExists(evaluationFile);
    const bool image = FileExists(imageFile);
    if (evaluation && !image) {
        text += "Evaluation file already exists.\nIt maybe refers to another image "
                "file.\n\nOverwrite existing evaluation file?";
        return STYLE_YESNO_NO;
    }
    if (evaluation && image) {
        text += "Both evaluation and image files already exist.\n\nOverwrite existing files?";
        return STYLE_YESNO_NO;
    }
    if (image) {
        text += "Image file already exists.\n\nOverwrite existing image file?";
        return STYLE_YESNO_NO;
    }
    return 0;
}

unsigned short OpenSaveXDataInterface::LocalExportOverwriteMsg(SV::String& text,
                                                               const SV::String& chosen,
                                                               const SV::String& imageFile)
{
    // Here the image is left out when it is the chosen name itself, the reverse of
    // LocalSaveAsOverwriteMsg.
    const bool image = !imageFile.IEquals(chosen) && FileExists(imageFile);
    SV::DirEntry evaluationEntry(imageFile);
    // The evaluation looked for lies beside the image under the same name: for a.tif it is a.vdx.
    evaluationEntry.ChangeExtension("vdx");
    const bool evaluation = FileExists(evaluationEntry.GetFull());
    if (image && evaluation) {
        text += "Both evaluation and image files already exist.\nSaving would corrupt that "
                "evaluation file because of changed raw image data!\n\nPlease choose a "
                "different file name!";
        // The one case that offers no way to go on: replacing the image would change the data
        // beneath an evaluation of the same name.
        return STYLE_OK;
    }
    if (image) {
        text += "Image file already exists.\n\nOverwrite existing image file?";
        return STYLE_YESNO_NO;
    }
    if (evaluation) {
        text += "There is already an evaluation file with same name!\nIt maybe refers to "
                "another image. You could get into name conflicts if you save with this "
                "name!\n\nSave image file nevertheless?";
        return STYLE_YESNO_NO;
    }
    return 0;
}

unsigned short OpenSaveXDataInterface::LocalEvaluationOverwriteMsg(SV::String& text,
                                                                   const SV::String& evaluationFile)
{
    if (!FileExists(evaluationFile)) return 0;
    // Replaces the text, while the two functions above append to theirs. With no such file the
    // text stays untouched and 0 is returned.
    text = "Evaluation file '" + evaluationFile + "' already exists.\n" +
           "\nOverwrite existing evaluation file?";
    return STYLE_YESNO_NO;
}

// --- import and export through a document -------------------------------------

namespace {

// The folder of the evaluation's file, or of its image while it has none;
// empty when neither names an existing folder.
SV::String EvaluationFolder(const XData& data)
{
    // The full name of a new evaluation is not used, since it is not yet saved there; the folder
    // of its image counts instead.
    const SV::String own = data.IsNewData() ? SV::String() : data.GetFullName();
    const SV::String file = own.IsEmpty() ? data.GetRawDataName() : own;
    if (file.IsEmpty()) return SV::String();
    SV::DirEntry folder = SV::DirEntry(file).GetPath();
    // A folder that no longer exists gives an empty result, and RunDocumentDialog then falls back
    // to the path the document remembers.
    return folder.IsDir() ? folder.GetFull() : SV::String();
}

// Serves import and export alike: it offers the document's formats, lets the user pick a file and
// hands it to the document. False means that no file was picked. True means that the document was
// asked to do the work; whether that succeeded shows in the status text.
bool RunDocumentDialog(XDocument* document, XData* data, XCommand* command, bool import)
{
    XApp* app = App();
    if (!document || !data || !app) return false;
    // The document keeps its formats, path and filter by this number, so import and export do not
    // share them.
    const int purpose = import ? 2 : 3;
    const SV::String gui = document->GetGUINameFor(command, false);
    XFileDialog dialog(AppWindow(), import ? SV::WB_OPEN : SV::WB_SAVEAS);
    dialog.SetText(gui + (import ? " Import" : " Export"));
    data->SetTitle(&dialog, document->IsMaster(data));
    document->AddFilter(dialog, purpose, command);
    // A document that offers no format for this command would let the user
    // pick a file that nothing is then written to or read from.
    if (dialog.GetFilterCount() == 0) {
        if (import)
            ShowErrorMessage((SV::String("No file format is known for the import of ") + gui +
                              ": nothing was imported.")
                                 .GetStr());
        else
            OpenSaveXDataInterface::ShowUnknownExportFormat(gui, SV::String());
        return false;
    }
    // An export starts in the folder of the evaluation it is made from (a
    // new one's image folder), not where the last export of any evaluation
    // went; that folder only when the evaluation has neither.
    SV::String start = import ? SV::String() : EvaluationFolder(*data);
    dialog.SetPath(start.IsEmpty() ? document->GetCurrentPath(purpose) : start);
    // Set after AddFilter has given the dialog its formats, among which the remembered one is
    // chosen.
    dialog.SetCurFilter(document->GetCurrentFilter(purpose));
    if (!dialog.Execute()) return false;
    // An export's format follows the typed name's extension, else the
    // chosen filter's extension is added.
    const SV::String file = import ? dialog.GetPath() : FollowTypedExtension(dialog);
    // Read after FollowTypedExtension, because a typed extension may have changed the filter.
    const SV::String filter = dialog.GetCurFilter();
    // An import remembers the file itself, an export just its folder.
    document->ChangeCurrentPath(import ? file : SV::DirEntry(file).GetPath().GetFull(), purpose);
    document->ChangeCurrentFilter(filter, purpose);
    app->SetStatusText((import ? "Importing " : "Exporting ") + gui + "...");
    bool ok = import ? document->ImportDoc(*data, file, filter)
                     : document->ExportDoc(*data, file, filter);
    // A failure empties the status line, so that "Importing" or "Exporting" does not stay there.
    app->SetStatusText(ok ? gui + (import ? " imported successfully" : " exported successfully")
                          : SV::String());
    return true;
}

} // namespace

void OpenSaveXDataInterface::ShowUnknownExportFormat(const SV::String& document,
                                                     const SV::String& filter)
{
    // An empty filter means that the document offers no format at all, as RunDocumentDialog
    // reports it. With a filter the text names it, for example: Image cannot be exported as "X".
    SV::String text = filter.IsEmpty()
                          ? SV::String("No file format is known for the export of ") + document
                          : document + " cannot be exported as \"" + filter + "\"";
    text += ": nothing was exported.";
    ShowErrorMessage(text.GetStr());
}

bool OpenSaveXDataInterface::Import(XDocument* document, XData* data, XCommand* command)
{
    return RunDocumentDialog(document, data, command, true);
}

bool OpenSaveXDataInterface::Export(XDocument* document, XData* data, XCommand* command)
{
    return RunDocumentDialog(document, data, command, false);
}
