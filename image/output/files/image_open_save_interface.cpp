#include "image/output/files/image_open_save_interface.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

namespace {

constexpr unsigned short ACCESS_NORMAL = 515;
constexpr short MULTI_IMAGE_XID = 16;
// SetLastUsedPath flags: remember the folder, add to the recent files.
constexpr int REMEMBER_PATH = 0x2000;
constexpr int ADD_TO_RECENT = 0x1000;

SV::Window* AppWindow()
{
    return SV::Application::GetAppWindow();
}

XDocument* DocAt(short xid)
{
    XApp* app = XApp::Get();
    return app ? app->XDocAtXId(xid) : nullptr;
}

SV::String WithExtension(const SV::String& path, const SV::String& ext)
{
    SV::DirEntry entry(path);
    entry.ChangeExtension(ext);
    return entry.GetFull();
}

// The folder of an entry (the entry itself when it is a folder) with the
// name pattern.
SV::String FolderPattern(const SV::DirEntry& entry, const char* pattern)
{
    SV::DirEntry result(entry);
    if (result.IsDir())
        result += SV::DirEntry(SV::String(pattern));
    else
        result.ChangeName(SV::String(pattern));
    return result.GetFull();
}

bool FileExists(const SV::String& path)
{
    if (path.IsEmpty()) return false;
    const SV::DirEntry entry(path);
    return entry.Exists() && !entry.IsDir();
}

// A message box over the dialog's parent with the dialog's title; true for Yes.
bool Confirm(SV::FileDialog& dialog, unsigned short style, const SV::String& text)
{
    SV::String message = text;
    message.ConvertLineEnd();
    SV::MessBox box(dialog.GetParent(), style, dialog.GetText(), message);
    return box.Execute() == SV::RET_YES;
}

// The pattern of the dialog's current filter.
SV::String CurrentPattern(const SV::FileDialog& dialog)
{
    const SV::String name = dialog.GetCurFilter();
    for (uint16_t i = 0; i < dialog.GetFilterCount(); ++i)
        if (dialog.GetFilterName(i).Equals(name)) return dialog.GetFilterWildcard(i);
    return SV::String();
}

} // namespace

// --- DlgOpen -------------------------------------------------------------------

ImageOpenSaveInterface::DlgOpen::DlgOpen(SV::Window* parent, short documentXId)
    : MultiFileDialog(parent, STYLE_OPEN)
{
    SetText(SV::String("Open VEXA Data"));
    AddFilter(SV::String(DATA_FILTER), SV::String(DATA_PATTERN), SV::String(DATA_TYPE));
    if (XDocument* document = DocAt(documentXId)) document->AddFilter(*this, 0, nullptr);
    AddFilter(SV::String(ALL_FILTER), SV::String(ALL_PATTERN), SV::String());
    AddFilter(SV::String(BACKUP_FILTER), SV::String(BACKUP_PATTERN), SV::String(BACKUP_TYPE));
    if (XApp* app = XApp::Get()) {
        SV::String path, filter;
        if (app->GetLastUsedPath(path, filter, XApp::USEDPATH_OPEN)) {
            if (!path.IsEmpty()) SetPath(path);
            if (!filter.IsEmpty()) SetCurFilter(filter);
        }
    }
}

// --- DlgSaveAs -------------------------------------------------------------------

ImageOpenSaveInterface::DlgSaveAs::DlgSaveAs(SV::Window* parent, XData* data)
    : XFileDialog(parent, SV::WB_SAVEAS), xdata_(data)
{
    masterDoc_ = data ? DocAt(data->GetMasterId()) : nullptr;
    if (!masterDoc_) return;
    rawPath_ = data->GetRawDataName();
    dataPath_ = data->IsNewData() ? WithExtension(data->GetRawDataName(), SV::String(DATA_EXT))
                                  : data->GetName();
    AddFilter(SV::String(DATA_FILTER), SV::String(DATA_PATTERN), SV::String(DATA_TYPE));
    masterDoc_->AddFilter(*this, 1, nullptr);

    // The dialog starts where the evaluation lies: a saved one in its own
    // folder, a new one in its image's (a path set before the dialog was
    // built comes first). Its name alone would start in the working folder.
    SV::DirEntry start(GetPath());
    if (GetPath().IsEmpty() || start.GetFlag() != SV::FSYS_FLAG_NORMAL)
        start = SV::DirEntry(
            data->IsNewData() || data->GetFullName().IsEmpty() ? dataPath_ : data->GetFullName());
    SV::DirEntry pattern(start);
    pattern.ChangeName(SV::String(DATA_PATTERN));
    SetCurFilter(SV::String(DATA_FILTER));
    SetDefaultExt(SV::String(DATA_EXT));
    SetPath(pattern.GetFull());

    // The caption names what is saved: "Save As: plate 1.tif".
    title_ = SV::String("Save As: ") + SV::DirEntry(data->GetFullName()).GetName();
    SetText(title_);
    ChangeFilterSelectHdl(LINK(this, DlgSaveAs, FilterSelectHdl));
}

int32_t ImageOpenSaveInterface::DlgSaveAs::FilterSelectHdl(void*)
{
    const SV::String pattern = CurrentPattern(*this);
    if (pattern.IEquals(DATA_PATTERN))
        SetDefaultExt(SV::String(DATA_EXT));
    else if (pattern.IEquals(BACKUP_PATTERN))
        SetDefaultExt(SV::String(BACKUP_EXT));
    else if (masterDoc_)
        SetDefaultExt(masterDoc_->GetFileExtension(GetCurFilter()));
    else
        SetDefaultExt(SV::String());
    return 1;
}

long ImageOpenSaveInterface::DlgSaveAs::OK()
{
    if (!masterDoc_ || !xdata_) return 0; // nothing could write the image
    const SV::String chosen = GetPath();
    const bool evaluation = IsVexaEvaluation(GetCurFilter(), chosen);
    rawFormat_ = evaluation ? xdata_->GetRawDataFormat() : GetCurFilter();
    rawPath_ = WithExtension(chosen, masterDoc_->GetFileExtension(rawFormat_));
    if (evaluation) {
        dataPath_ = WithExtension(chosen, SV::String(DATA_EXT));
        SetCurFilter(SV::String(DATA_FILTER));
    } else {
        dataPath_ = SV::String();
    }
    // The dialog asked nothing about the chosen file: every file that will
    // be written counts. Saved as an evaluation, an image that is the
    // evaluation's own file already is not written again (SaveAs), so only
    // the evaluation file is asked about then.
    const bool imageWritten = !rawPath_.IEquals(xdata_->GetRawDataName()) || xdata_->IsNewMaster();
    SV::String text;
    const unsigned short style =
        !evaluation    ? LocalExportOverwriteMsg(text, SV::String(), rawPath_)
        : imageWritten ? LocalSaveAsOverwriteMsg(text, SV::String(), rawPath_, dataPath_)
        : dataPath_.IEquals(xdata_->GetFullName()) && !xdata_->IsNewData()
            ? 0
            : LocalEvaluationOverwriteMsg(text, dataPath_);
    if (style == 0) return 1;
    return Confirm(*this, style, text) ? 1 : 0;
}

// --- DlgSaveEvaluationAs ------------------------------------------------------------

ImageOpenSaveInterface::DlgSaveEvaluationAs::DlgSaveEvaluationAs(SV::Window* parent, XData* data)
    : XFileDialog(parent, SV::WB_SAVEAS), xdata_(data)
{
    SV::String name = data ? SV::DirEntry(data->GetFullName()).GetName() : SV::String();
    SetText("Save Evaluation As: " + name);
    AddFilter(SV::String(DATA_FILTER), SV::String(DATA_PATTERN), SV::String(DATA_TYPE));
    SetDefaultExt(SV::String(DATA_EXT));
    if (!data) return;
    if (data->IsNewData()) {
        const SV::String proposed = WithExtension(data->GetRawDataName(), SV::String(DATA_EXT));
        // An existing evaluation of that name is not proposed for overwriting.
        SetPath(FileExists(proposed) ? FolderPattern(SV::DirEntry(proposed), DATA_PATTERN)
                                     : proposed);
        return;
    }
    SV::String path, filter;
    if (XApp* app = XApp::Get()) app->GetLastUsedPath(path, filter, XApp::USEDPATH_SAVEAS_DATA);
    const SV::DirEntry entry(path);
    if (!path.IsEmpty() && entry.GetFlag() == SV::FSYS_FLAG_NORMAL)
        SetPath(FolderPattern(entry, DATA_PATTERN));
    else if (!data->GetFullName().IsEmpty())
        // Nothing saved as before: the evaluation's own folder.
        SetPath(FolderPattern(SV::DirEntry(data->GetFullName()), DATA_PATTERN));
}

SV::String ImageOpenSaveInterface::DlgSaveEvaluationAs::GetEvaluationPath() const
{
    return EvaluationPathOf(GetPath());
}

long ImageOpenSaveInterface::DlgSaveEvaluationAs::OK()
{
    // The platform's dialog does not ask about an existing file; an
    // evaluation other than this one's own file is not overwritten unasked,
    // and no other file is overwritten at all.
    const SV::String chosen = GetEvaluationPath();
    if (xdata_ && chosen.IEquals(xdata_->GetFullName())) return 1;
    if (FileExists(chosen) && !IsEvaluationFormatFile(chosen)) {
        ShowNotAnEvaluation(chosen);
        return 0;
    }
    SV::String text;
    unsigned short style = 0;
    XDocument* master = xdata_ ? DocAt(xdata_->GetMasterId()) : nullptr;
    if (xdata_ && xdata_->IsNewMaster() && master)
        style = LocalSaveAsOverwriteMsg(
            text, SV::String(),
            WithExtension(chosen, master->GetFileExtension(xdata_->GetRawDataFormat())), chosen);
    else
        style = LocalEvaluationOverwriteMsg(text, chosen);
    if (style == 0) return 1;
    return Confirm(*this, style, text) ? 1 : 0;
}

// --- ImageOpenSaveInterface ----------------------------------------------------------

SV::String ImageOpenSaveInterface::EvaluationPathOf(const SV::String& chosen)
{
    if (chosen.IsEmpty() || SV::DirEntry(chosen).GetExtension().IEquals(DATA_EXT)) return chosen;
    return WithExtension(chosen, SV::String(DATA_EXT));
}

ImageOpenSaveInterface::ImageOpenSaveInterface(const DynamicLibrary& library, short documentXId)
    : OpenSaveXDataInterface(library), documentXId_(documentXId)
{
}

ImageOpenSaveInterface::~ImageOpenSaveInterface() = default;

bool ImageOpenSaveInterface::Open()
{
    DlgOpen dialog(AppWindow(), documentXId_);
    if (dialog.Execute() != 1) return false;
    // Read before the loop: opening runs other dialogs meanwhile.
    const SV::String filter = dialog.GetCurFilter();
    std::vector<SV::String> files;
    for (unsigned short i = 0; i < dialog.GetFileCount(); ++i)
        files.push_back(dialog.GetFile(i));
    SV::Application::Wait(true);
    for (const SV::String& file : files)
        LocalOpenOneFile(file, filter, ACCESS_NORMAL);
    SV::Application::Wait(false);
    return false;
}

bool ImageOpenSaveInterface::OpenOneFile(const SV::String& file, const SV::String& filter,
                                         unsigned short access)
{
    return LocalOpenOneFile(file, filter, access);
}

bool ImageOpenSaveInterface::SaveAs(XData& data)
{
    XApp* app = XApp::Get();
    if (!app) return false;
    DlgSaveAs dialog(AppWindow(), &data);
    if (!dialog.GetMasterDoc()) {
        ShowErrorMessage("The image document of this evaluation is not loaded:\nit cannot be "
                         "saved with its image.");
        return false;
    }
    if (dialog.Execute() != 1) return false;
    const SV::String chosen = dialog.GetPath();
    app->SetLastUsedPath(chosen, dialog.GetCurFilter(), XApp::USEDPATH_SAVEAS, REMEMBER_PATH);
    // Saved with the evaluation format, the image is written as well, beside
    // the evaluation, unless it is that very file already: the status says
    // so, as the evaluation's own message names the evaluation only.
    const bool imageWritten =
        !dialog.GetRawPath().IEquals(data.GetRawDataName()) || data.IsNewMaster();
    const bool ok =
        dialog.IsExportRaw()
            ? LocalExportAs(data, dialog.GetRawPath(), dialog.GetRawFormat())
            : LocalSaveAs(data, dialog.GetRawPath(), dialog.GetRawFormat(), dialog.GetDataPath());
    if (ok && !dialog.IsExportRaw() && imageWritten)
        app->SetStatusText("Evaluation " + dialog.GetDataPath() + " saved with its image " +
                           dialog.GetRawPath());
    // An exported raw image is no evaluation: it stays out of the recent
    // evaluations, which open it as one.
    if (ok && !dialog.IsExportRaw())
        app->SetLastUsedPath(chosen, SV::String(), XApp::USEDPATH_SAVEAS, ADD_TO_RECENT);
    return ok;
}

bool ImageOpenSaveInterface::SaveEvaluationAs(XData& data)
{
    XApp* app = XApp::Get();
    if (!app) return false;
    DlgSaveEvaluationAs dialog(AppWindow(), &data);
    if (dialog.Execute() != 1) return false;
    const SV::String chosen = dialog.GetEvaluationPath();
    bool ok = false;
    if (data.IsNewMaster()) {
        XDocument* master = app->XDocAtXId(data.GetMasterId());
        if (!master) return false;
        const SV::String image =
            WithExtension(chosen, master->GetFileExtension(data.GetRawDataFormat()));
        ok = LocalSaveAs(data, image, data.GetRawDataFormat(), chosen);
    } else {
        ok = LocalSaveEvaluationAs(data, chosen);
    }
    if (ok)
        app->SetLastUsedPath(chosen, SV::String(), XApp::USEDPATH_SAVEAS_DATA,
                             REMEMBER_PATH | ADD_TO_RECENT);
    return ok;
}

bool ImageOpenSaveInterface::SaveEvaluation(XData& data)
{
    return LocalSaveEvaluation(data);
}

SV::String ImageOpenSaveInterface::OtherMasterText(short masterId)
{
    return SV::String("Cannot change from a Single Grayscale Image\nto ") +
           (masterId == MULTI_IMAGE_XID ? "a Multi Grayscale Image" : "an unknown rawdata") +
           " evaluation mode automatical.";
}

XERROR ImageOpenSaveInterface::LoadEvaluation(XData* data, const SV::String& file,
                                              unsigned short studyId, unsigned)
{
    XApp* app = XApp::Get();
    if (!data || !app) return XERR_NOTPROCESSED;
    XERROR error = data->LoadInfo(file);
    if (error != XERR_NONE) return error;
    data->SetDataName(file);
    error = CheckGlpMode(data);
    if (error != XERR_NONE) return error;
    if (data->GetMasterId() != documentXId_) {
        ShowErrorMessage(OtherMasterText(data->GetMasterId()).GetStr());
        return XERR_NOTPROCESSED;
    }
    error = SetDefStudyIdToXData(data, studyId);
    if (error != XERR_NONE) return error;
    if (!data->GetStudyInfo().HasLegalCurrentLoad()) {
        const Study* study = app->GetActiveStudy();
        SV::String text = "Evaluation\n" + data->GetFullName() + "\nhas no " +
                          (study ? study->GetName() : SV::String()) +
                          " data. \n\nShould Vexa load the underlying image\n" +
                          data->GetRawDataName() + "\nand start a new evaluation?";
        text.ConvertLineEnd();
        SV::QueryBox box(AppWindow(), SV::WB_YES_NO | SV::WB_DEF_YES, text);
        if (box.Execute() != SV::RET_YES) return XERR_ABORTED;
    }
    XDocument* master = app->XDocAtXId(documentXId_);
    if (!master) return XERR_BADDATA;
    return LocalLoadEvaluation(data, master);
}

XERROR ImageOpenSaveInterface::Load(const SV::String& file, const SV::String& filter,
                                    unsigned short access, unsigned short studyId, unsigned flags)
{
    return LoadVexaData(file, filter, access, studyId, flags);
}
