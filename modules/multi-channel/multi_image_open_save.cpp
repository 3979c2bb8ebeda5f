/*
 * Opens multi-channel evaluations in two ways. Stored evaluations and backups go through Load,
 * which reads the record with LoadEvaluation and then the image files it names with
 * ReopenChannels. Plain images are opened first and sorted by how many images they hold:
 * OpenDataSet or ComposeDataSet runs a dialog for the channel parameters, and CreateEvaluation
 * builds new data from them. Both ways end in ShowMasterWindow, and until that succeeds the new
 * XData belongs to the function that allocated it, which deletes it on an error. Dialogs are built
 * while the document's resource manager is set.
 */
#include "modules/multi-channel/multi_image_open_save.h"

#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_format_info.h"
#include "modules/multi-channel/dlg_multi_channel.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>
#include <new>

namespace {

using Access = MultiImageOpenSaveInterface::Access;

// In hexadecimal 515 is 0x203 and 513 is 0x201. The first goes with evaluation files that Open
// hands to LocalOpenOneFile, the second with image files opened through ImageFileAccess.
constexpr unsigned short kAccessNormal = 515;
constexpr unsigned short kOpenImage = 513;
// Access bits a backup loses: it is never locked for writing.
constexpr unsigned short kBackupDrop = 0x202;
// SetLastUsedPath flags: remember the folder, add to the recent files.
constexpr int kRememberPath = 0x2000;
// Load passes this flag once an evaluation is up, while Open passes kRememberPath for image files.
constexpr int kAddToRecent = 0x1000;
// The study of multi-channel display evaluations.
constexpr unsigned short kMultiChannelStudy = 1500;

SV::Window* ApplicationWindow()
{
    return SV::Application::GetAppWindow();
}

// Null without an application, or when the document registered under this id is of another type;
// both callers test for that.
MultiGrayScaleImageDoc* Document()
{
    XApp* app = XApp::Get();
    return app ? dynamic_cast<MultiGrayScaleImageDoc*>(app->XDocAtXId(MultiGrayScaleImageDoc::XID))
               : nullptr;
}

// The document's resources while a dialog is built.
class DocumentResources
{
public:
    // Without a document nothing is switched and m_set stays false, so the destructor leaves the
    // current manager alone.
    DocumentResources()
    {
        if (MultiGrayScaleImageDoc* doc = Document()) {
            m_previous = doc->SetResManager();
            m_set = true;
        }
    }
    ~DocumentResources()
    {
        if (m_set) SV::Resource::SetResManager(m_previous);
    }
    // A copy would put the previous manager back a second time, possibly while a dialog still
    // needs the document's.
    DocumentResources(const DocumentResources&) = delete;
    DocumentResources& operator=(const DocumentResources&) = delete;

private:
    SV::ResMgr* m_previous = nullptr;
    // Kept apart from m_previous because a null previous manager must be restored too.
    bool m_set = false;
};

// Shows the busy pointer for its lifetime.
class Busy
{
public:
    // Wait(true) and Wait(false) pair up on each way out of the scope, early returns included.
    Busy() { SV::Application::Wait(true); }
    ~Busy() { SV::Application::Wait(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

void ClearStatus()
{
    if (XApp* app = XApp::Get()) app->SetStatusText(SV::String());
}

// Makes and opens the access of an image file.
XERROR OpenImage(const SV::String& file, const SV::String& filter, Access& access)
{
    XERROR error = XERR_NONE;
    access = Access(ImageFileAccess::Make(file, filter, &error, false));
    // A null access means that no reader could be made; a set access with an error means that the
    // file did not open. ReopenChannels tells the two apart by testing the access before the
    // error. When Make gives neither an access nor an error, the result is XERR_MEMORY, so a null
    // access never comes with XERR_NONE.
    if (!access) return error != XERR_NONE ? error : XERR_MEMORY;
    return access->Open(SV::DirEntry(file), kOpenImage, false);
}

} // namespace

MultiImageOpenSaveInterface::MultiImageOpenSaveInterface(const DynamicLibrary& library)
    : ImageOpenSaveInterface(library, MultiGrayScaleImageDoc::XID)
{
    // No raw save and no cut of a multi-channel evaluation.
    m_abilities &= ~uint32_t(CAN_SAVEAS | CAN_CUT);
}

MultiImageOpenSaveInterface::~MultiImageOpenSaveInterface() = default;

// ---------------------------------------------------------------- tables

const std::vector<std::pair<SV::String, SV::Color>>& MultiImageOpenSaveInterface::ChannelColors()
{
    // DefaultColor and WavelengthColor pick entries by position, so reordering the table changes
    // the colours they give. New entries belong at the end. The table is built on the first call
    // and lives until the program ends, which keeps the returned reference valid.
    static const std::vector<std::pair<SV::String, SV::Color>> table = {
        {SV::String("green"), SV::Color(0, 0xFFFF, 0)},
        {SV::String("red"), SV::Color(0xFFFF, 0, 0)},
        {SV::String("blue"), SV::Color(0, 0, 0xFFFF)},
        {SV::String("cyan"), SV::Color(0, 0xFFFF, 0xFFFF)},
        {SV::String("magenta"), SV::Color(0xFFFF, 0, 0xFFFF)},
        {SV::String("yellow"), SV::Color(0xFFFF, 0xFFFF, 0)},
        {SV::String("white"), SV::Color(0xFFFF, 0xFFFF, 0xFFFF)},
        {SV::String("gray 75%"), SV::Color(0xBFBF, 0xBFBF, 0xBFBF)},
        {SV::String("gray 50%"), SV::Color(0x7F7F, 0x7F7F, 0x7F7F)},
        {SV::String("gray 25%"), SV::Color(0x3F3F, 0x3F3F, 0x3F3F)},
    };
    return table;
}

SV::Color MultiImageOpenSaveInterface::DefaultColor(size_t n)
{
    // The remainder keeps to the six saturated colours and leaves out white and the grays: channel
    // 0 is green, channel 5 yellow, and channel 6 starts again with green.
    return ChannelColors()[n % 6].second;
}

// Picks a display colour for a wavelength in nanometres. The tests run upwards and each limit
// belongs to the band above it: 488 gives cyan, 500 already green, 580 yellow, 650 red, and 700 or
// more magenta.
SV::Color MultiImageOpenSaveInterface::WavelengthColor(double nm)
{
    const auto& t = ChannelColors();
    if (nm < 480) return t[2].second;
    if (nm < 500) return t[3].second;
    if (nm < 570) return t[0].second;
    if (nm < 610) return t[5].second;
    if (nm < 700) return t[1].second;
    return t[4].second;
}

SV::String MultiImageOpenSaveInterface::OtherMasterMessage(short masterId)
{
    // The brackets around the choice are needed because + binds tighter than ?:.
    return SV::String("Cannot change from a Multi Grayscale Image\nto ") +
           (masterId == 10 ? "a Single Grayscale Image" : "an unknown rawdata") +
           " evaluation mode automatical.";
}

MultiImageOpenSaveInterface::FILE_KIND
MultiImageOpenSaveInterface::KindOf(const SV::String& file, const SV::String& filter,
                                    const ImageFileAccess* access)
{
    // The file's own bytes decide whether the evaluation filter, which the
    // open dialog starts on, names an image typed there.
    switch (DataKindOf(filter, file)) {
    case DATA_EVALUATION:
        return FILE_EVALUATION;
    case DATA_BACKUP:
        return FILE_BACKUP;
    case DATA_IMAGE:
        break;
    }
    // Without an access the count is unknown and the answer is FILE_SINGLE_IMAGE. Callers that
    // pass null may therefore rely only on the evaluation and backup results, and must ask again
    // once the image is open.
    return access && access->GetImageFileAccessCount() >= 2 ? FILE_DATA_SET : FILE_SINGLE_IMAGE;
}

// ---------------------------------------------------------------- dialogs of the File menu

bool MultiImageOpenSaveInterface::Open()
{
    XApp* app = XApp::Get();
    DlgOpen dialog(ApplicationWindow(), MultiGrayScaleImageDoc::XID);
    // Any result but 1 counts as cancelled, and nothing is opened.
    if (dialog.Execute() != 1) return false;
    // Read before the loop: opening runs other dialogs meanwhile.
    const SV::String filter = dialog.GetCurFilter();
    std::vector<SV::String> files;
    for (unsigned short i = 0; i < dialog.GetFileCount(); ++i)
        files.push_back(dialog.GetFile(i));
    // Single images wait here until the whole selection has been read. With A and C holding one
    // image each and B holding three, B gets its own evaluation during the loop, and A and C are
    // composed together after it.
    Accesses singles;
    // One image chosen that is open already as a new evaluation: its window
    // comes up, as an open evaluation's does.
    if (files.size() == 1 && ShowIfOpen(files.front())) return false;
    for (const SV::String& file : files) {
        const FILE_KIND kind = KindOf(file, filter, nullptr);
        if (kind == FILE_EVALUATION || kind == FILE_BACKUP) {
            // Lives for this one file only, so the busy pointer is gone before a later file brings
            // up its dialog.
            Busy busy;
            LocalOpenOneFile(file, filter, kAccessNormal);
            continue;
        }
        XERROR error = XERR_NONE;
        const SV::String format = ImageFilterOf(filter);
        Access access(ImageFileAccess::Make(file, format, &error, false));
        // Comes before the checks, so the folder and filter are remembered even when the image
        // cannot be opened.
        if (app) app->SetLastUsedPath(file, filter, XApp::USEDPATH_OPEN, kRememberPath);
        if (!access) {
            ShowXErrorMessage(error != XERR_NONE ? error : XERR_MEMORY, file.GetStr());
            continue;
        }
        error = access->Open(SV::DirEntry(file), kOpenImage, false);
        if (error != XERR_NONE) {
            ShowXErrorMessage(error, file.GetStr());
            continue;
        }
        // The access is open now, so its image count can decide between collecting the file and
        // opening it as a data set.
        if (KindOf(file, format, access.get()) == FILE_SINGLE_IMAGE) {
            singles.push_back(access);
            continue;
        }
        error = OpenDataSet(access);
        // XERR_NOTPROCESSED is what OpenDataSet returns when its dialog is cancelled. Like
        // XERR_ABORTED it gets no message, and the loop goes on with the next file.
        if (error != XERR_NONE && error != XERR_ABORTED && error != XERR_NOTPROCESSED)
            ShowXErrorMessage(error, file.GetStr());
    }
    if (!singles.empty()) {
        // The images chosen together become one evaluation; a failure is
        // shown as the single files' failures are.
        const XERROR error = ComposeDataSet(singles);
        if (error != XERR_NONE && error != XERR_ABORTED && error != XERR_NOTPROCESSED)
            ShowXErrorMessage(error, singles.front()->GetFileInfo().GetActiveFileName().GetStr());
    }
    // Every path ends in false, even after files were opened, so the result says nothing about
    // success.
    return false;
}

// The constructor clears CAN_SAVEAS; a call made all the same writes nothing.
bool MultiImageOpenSaveInterface::SaveAs(XData&)
{
    return false;
}

// Returns the chosen path, or an empty string on cancel, in which case the caller's filter stays
// as it was.
SV::String MultiImageOpenSaveInterface::DlgBrowseImage(SV::Window* parent, SV::String& filter)
{
    XFileDialog dialog(parent, SV::WB_OPEN);
    dialog.SetText(SV::String("Add Image File"));
    if (MultiGrayScaleImageDoc* doc = Document()) doc->AddFilter(dialog, 0, nullptr);
    dialog.AddFilter(SV::String(ALL_FILTER), SV::String(ALL_PATTERN), SV::String());
    if (XApp* app = XApp::Get()) {
        SV::String path, last;
        // The dialog starts with the folder and filter last used for opening; an empty value
        // leaves the dialog's own default.
        if (app->GetLastUsedPath(path, last, XApp::USEDPATH_OPEN)) {
            if (!path.IsEmpty()) dialog.SetPath(path);
            if (!last.IsEmpty()) dialog.SetCurFilter(last);
        }
    }
    if (dialog.Execute() != 1) return SV::String();
    filter = dialog.GetCurFilter();
    // The catch-all entry names no format, so the caller gets an empty filter instead of its
    // label.
    if (filter == SV::String(ALL_FILTER)) filter = SV::String();
    return dialog.GetPath();
}

// ---------------------------------------------------------------- evaluations

XERROR MultiImageOpenSaveInterface::LoadEvaluation(XData* data, const SV::String& file,
                                                   unsigned short studyId, unsigned)
{
    XApp* app = XApp::Get();
    if (!data || !app) return XERR_NOTPROCESSED;
    XERROR error = data->LoadInfo(file);
    if (error != XERR_NONE) return error;
    // Files of old versions carry no channel count.
    if (data->GetChannelCount() == 0) data->SetChannelCount(6);
    data->SetDataName(file);
    error = CheckGlpMode(data);
    if (error != XERR_NONE) return error;
    const short master = data->GetMasterId();
    const StudyInfo* stored = data->GetStudyInfo().GetActiveStudy();
    // Either the current study id or the active stored study is enough to mark the evaluation as
    // multi-channel.
    const bool multiStudy = data->GetStudyInfo().GetCurrentUniqueId() == kMultiChannelStudy ||
                            (stored && stored->GetUniqueId() == kMultiChannelStudy);
    // Both tests must fail before the file is refused. An evaluation with master 10 whose study is
    // 1500 passes, and its master id is rewritten below; with another study it ends in the
    // message.
    if (master != MultiGrayScaleImageDoc::XID && !multiStudy) {
        ShowErrorMessage(OtherMasterMessage(master).GetStr());
        return XERR_NOTPROCESSED;
    }
    data->SetMasterId(MultiGrayScaleImageDoc::XID);
    error = SetDefStudyIdToXData(data, studyId);
    if (error != XERR_NONE) return error;
    if (!data->GetStudyInfo().HasLegalCurrentLoad()) {
        const Study* study = app->GetActiveStudy();
        SV::String text = "Evaluation\n" + data->GetFullName() + "\nhas no " +
                          (study ? study->GetName() : SV::String()) +
                          " data. \n\nShould Vexa load the underlying image\n" +
                          data->GetRawDataName() + "\nand start a new evaluation?";
        text.ConvertLineEnd();
        SV::QueryBox box(ApplicationWindow(), SV::WB_YES_NO | SV::WB_DEF_YES, text);
        // Anything but Yes gives XERR_ABORTED, on which Load deletes the data.
        if (box.Execute() != SV::RET_YES) return XERR_ABORTED;
    }
    // The channel images are read afterwards (ReopenChannels), not here.
    return LocalLoadEvaluation(data, nullptr);
}

XERROR MultiImageOpenSaveInterface::ReopenChannels(XData& data)
{
    XApp* app = XApp::Get();
    MultiGrayScaleImageDocData* part = MultiGrayScaleImageDoc::GetMultiDocData(&data);
    if (!part || !app) return XERR_BADDATA;
    MultiGrayScaleImageDoc* doc = part->GetMultiDoc();
    // Taken by value, because the load calls below work on the same part and the loop must not
    // depend on what they do to its collection.
    const MultiGrayScaleImage::ChannelParameterCollection records =
        part->GetChannelParameterCollection();
    const MultiGrayScaleImage::CommonParameter& common = part->GetCommonParameter();
    // A data-set name means that one file holds all the channels and is loaded in one call. With
    // an empty name each record names its own file, and the loop below loads them one by one.
    if (!common.GetDataSetFileName().IsEmpty()) {
        SV::String file = common.GetDataSetFileName();
        SV::String format = common.GetDataSetFileFormat();
        const SV::String title = "Search File " + SV::DirEntry(file).GetName();
        // The search gets the recorded name and may change it to the place where the image was
        // found, so file and format are local copies.
        if (!app->SearchImageData(doc, file, format, data.GetFullName(), title))
            return XERR_NOIMAGE;
        Access access;
        XERROR error = OpenImage(file, format, access);
        if (!access) return XERR_MEMORY;
        if (error != XERR_NONE) return error;
        error = part->LoadImage(access, records, true);
        if (error != XERR_NONE) return error;
        data.SetRawDataName(access->GetFileName(), false);
        data.SetRawDataFormat(access->GetFormatDescription().GetName());
        data.SetRawDataTimeStamp(access->GetFileInfo().GetImageTimeStamp());
        return XERR_NONE;
    }
    // The number of records replaces the count LoadEvaluation left, including its fallback of 6.
    data.SetChannelCount((unsigned short)records.GetCount());
    for (const MultiGrayScaleImage::ChannelParameter& record : records) {
        SV::String file = record.GetParameterFileName();
        SV::String format = record.GetImageFileFormat();
        const SV::String title = "Search File " + SV::DirEntry(file).GetName();
        if (!app->SearchImageData(doc, file, format, data.GetFullName(), title))
            return XERR_NOIMAGE;
        Access access;
        XERROR error = OpenImage(file, format, access);
        if (!access) return XERR_MEMORY;
        if (error != XERR_NONE) return error;
        MultiGrayScaleImage::ChannelParameter found = record;
        // Stores the name the search ended with, so the channel refers to the file that was really
        // opened.
        found.SetParameterFileName(file);
        error = part->LoadChannel(access, found, true);
        // Stops at the first failure. If the third of four channels fails, the first two stay in
        // the data, which Load then deletes as a whole.
        if (error != XERR_NONE) return error;
    }
    return XERR_NONE;
}

XERROR MultiImageOpenSaveInterface::Load(const SV::String& file, const SV::String& filter,
                                         unsigned short access, unsigned short studyId,
                                         unsigned flags)
{
    XApp* app = XApp::Get();
    if (!app) return XERR_NOTPROCESSED;
    const FILE_KIND kind = KindOf(file, filter, nullptr);
    // Images never reach the XData below: they become new evaluations through the dialogs, and
    // this branch returns their result.
    if (kind != FILE_EVALUATION && kind != FILE_BACKUP) {
        Access image;
        const SV::String format = ImageFilterOf(filter);
        XERROR error = OpenImage(file, format, image);
        if (!image && error == XERR_NONE) error = XERR_MEMORY;
        if (error == XERR_NONE) {
            if (KindOf(file, format, image.get()) == FILE_SINGLE_IMAGE)
                error = ComposeDataSet(Accesses{image});
            else
                error = OpenDataSet(image);
        }
        if (error != XERR_NONE) ClearStatus();
        return error;
    }
    auto* data = new (std::nothrow) XData(app, 0, false);
    if (!data) return XERR_MEMORY;
    const bool backup = kind == FILE_BACKUP;
    // With an access of 515 (0x203), clearing 0x202 leaves 0x001.
    if (backup) access = (unsigned short)(access & ~kBackupDrop);
    // Each step runs only if the one before succeeded. ReopenChannels needs the channel records,
    // so it has to follow LoadEvaluation.
    XERROR error = accessFile(file, access);
    if (error == XERR_NONE) error = LoadEvaluation(data, file, studyId, flags);
    if (error == XERR_NONE) error = ReopenChannels(*data);
    if (error == XERR_NONE) {
        if (data->IsLoaded()) {
            data->ClearNew();
            data->ClearDirty();
        } else if (backup) {
            // A backup that does not count as loaded becomes new data, but without a pending
            // change.
            data->SetNewData();
            data->ClearDirty();
        }
        (void)data->LockDataFile(access);
        (void)app->CreateMissingDocData(*data);
        app->InitData(*data, data->IsLoaded() ? INITDATA_LOADED : INITDATA_NEW);
        error = ShowMasterWindow(data, nullptr);
    }
    // Also reached when the window could not be shown. After this block the data stays alive and
    // must not be deleted here.
    if (error != XERR_NONE) {
        ClearStatus();
        delete data;
        return error;
    }
    if (!backup) {
        // The name held by the data goes into the recent files; the path passed in serves only
        // when that name is empty. Backups are not entered.
        const SV::String name = data->GetFullName().IsEmpty() ? file : data->GetFullName();
        app->SetLastUsedPath(name, filter, XApp::USEDPATH_OPEN, kAddToRecent);
    }
    return XERR_NONE;
}

// ---------------------------------------------------------------- new evaluations

XERROR MultiImageOpenSaveInterface::OpenDataSet(Access& access)
{
    if (!access || access->GetImageFileAccessCount() < 1) return XERR_OPEN;
    MultiGrayScaleImage::ChannelParameterCollection channels;
    {
        // Declared before the dialog and so destroyed after it: the document's resources stay set
        // until the dialog is gone. The block also ends both before CreateEvaluation shows a
        // window, which is why the channels are copied out.
        DocumentResources resources;
        std::unique_ptr<DlgOpenMultiChannelDataSet> dialog(
            new (std::nothrow) DlgOpenMultiChannelDataSet(ApplicationWindow(), access));
        if (!dialog) return XERR_MEMORY;
        if (dialog->Execute() != 1) return XERR_NOTPROCESSED;
        channels = dialog->GetChannels();
    }
    return CreateEvaluation(Accesses{access}, channels, true);
}

XERROR MultiImageOpenSaveInterface::ComposeDataSet(const Accesses& accesses)
{
    if (accesses.empty()) return XERR_NONE;
    Accesses chosen;
    MultiGrayScaleImage::ChannelParameterCollection channels;
    {
        DocumentResources resources;
        // A busy pointer set by a caller is lifted while the user works in the dialog and put back
        // afterwards, before any return.
        const bool wasBusy = SV::Application::IsWait();
        if (wasBusy) SV::Application::Wait(false);
        std::unique_ptr<DlgComposeMultiChannelDataSet> dialog(
            new (std::nothrow) DlgComposeMultiChannelDataSet(ApplicationWindow(), accesses));
        const short result = dialog ? dialog->Execute() : 0;
        if (wasBusy) SV::Application::Wait(true);
        if (!dialog) return XERR_MEMORY;
        if (result != 1) return XERR_NOTPROCESSED;
        // The dialog's own file list is used from here on, not the one passed in. It must match
        // the channels index by index, since CreateEvaluation pairs them that way.
        chosen = dialog->GetChosenFiles();
        channels = dialog->GetChannels();
    }
    return CreateEvaluation(chosen, channels, false);
}

XERROR MultiImageOpenSaveInterface::CreateEvaluation(
    const Accesses& accesses, const MultiGrayScaleImage::ChannelParameterCollection& parameters,
    bool dataSet)
{
    XApp* app = XApp::Get();
    if (!app || accesses.empty() || !accesses.front()) return XERR_NOTPROCESSED;
    // A data set starts with a count of 1 whatever it holds, separate files with one per file, so
    // three files give 3.
    auto* data = new (std::nothrow) XData(app, dataSet ? 1 : int(accesses.size()), false);
    if (!data) return XERR_MEMORY;
    Busy busy;
    XERROR error = XERR_NONE;
    data->SetMasterId(MultiGrayScaleImageDoc::XID);
    data->ApplyStudy(app->GetActiveStudy());
    (void)app->CreateMissingDocData(*data);
    // Asked for only after CreateMissingDocData, which adds the document parts still missing; a
    // null part ends in XERR_BADDATA.
    MultiGrayScaleImageDocData* part = MultiGrayScaleImageDoc::GetMultiDocData(data);
    if (!part) error = XERR_BADDATA;
    if (error == XERR_NONE) {
        if (dataSet) {
            Access access = accesses.front();
            error = part->LoadImage(access, parameters, false);
        } else {
            // File i gets parameter set i, and the loop ends with the shorter of the two lists.
            for (size_t i = 0; i < accesses.size() && i < parameters.GetCount(); ++i) {
                Access access = accesses[i];
                error = part->LoadChannel(access, parameters[i], false);
                if (error != XERR_NONE) break;
            }
        }
    }
    if (error == XERR_NONE) {
        // The raw data are named after the first file, even when several files make up the
        // channels.
        const ImageFileAccess& first = *accesses.front();
        data->SetRawDataName(first.GetFileName(), true);
        data->SetRawDataFormat(first.GetFormatDescription().GetName());
        data->SetRawDataTimeStamp(first.GetFileInfo().GetImageTimeStamp());
        app->InitData(*data, INITDATA_NEW);
        error = ShowMasterWindow(data, nullptr);
    }
    if (error != XERR_NONE) {
        ClearStatus();
        delete data;
        return error;
    }
    // Runs only on success; the error branch has already cleared the status text and deleted the
    // data.
    app->RestoreDocWinPos();
    app->CheckAppMenu();
    ClearStatus();
    return XERR_NONE;
}
