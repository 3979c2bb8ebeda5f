/*
 * Ties image documents to the image formats and to the image part of an evaluation.
 * StartImageFiles sets up the format list, the acquisition target, the clipboard format and the
 * application's open and save interface, and EndImageFiles undoes this, so the two must run as a
 * pair around other use. Menu commands, edits and mouse modes take one route: the evaluation's
 * part is looked up by this document's extension id, seen as ImagePartTools, and asked for a
 * command or mouse actions. The file dialogs get their filters from the format list, so these
 * depend on StartImageFiles having run.
 */
#include "image/output/window/image_file_doc.h"

#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/output/window/image_doc_part.h"
#include "overlay/commands/overlay_menu_commands.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <vector>

namespace {

// The kind of file dialog of the acquisition.
constexpr int kPathTwain = 4;

} // namespace

ImageFileDoc::ImageFileDoc(const DynamicLibrary& library, const char* moduleName,
                           const char* libraryName, unsigned short idOffset)
    : OutputDoc(library, moduleName, libraryName, idOffset)
{
}

ImageFileDoc::~ImageFileDoc()
{
    // The clipboard member is emptied here as well as in EndImageFiles, so no overlays are left in
    // it when the members are destroyed, whichever way the document ends.
    m_overlayClipboard.Clear();
}

SV::String ImageFileDoc::FormatListPath()
{
    // Without an application the folder part is empty and the result is built from the bare file
    // name.
    XApp* app = XApp::Get();
    SV::DirEntry file(app ? app->GetConfigPath() : SV::String());
    file += SV::DirEntry(SV::String("VexaImg.ini"));
    return file.GetFull();
}

void ImageFileDoc::StartImageFiles(OpenSaveXDataInterface* openSave)
{
    SmartLoadableFromLibrary<OpenSaveXDataInterface> files(openSave);
    XApp* app = XApp::Get();
    // The check comes before InitFormats, which is given the path of this same file in the
    // configuration folder.
    if (app && !app->GetConfigPath().IsEmpty()) app->CheckConfigFile(SV::String("VexaImg.ini"));
    // The copy the check takes the list from: the installation's "config"
    // folder beside the program's.
    SV::String installed;
    if (app && !app->GetProgramPath().IsEmpty()) {
        // GetPath drops the last part of the program path: /opt/app/bin becomes /opt/app, and the
        // result is /opt/app/config/VexaImg.ini. Without a program path, installed stays empty.
        SV::DirEntry copy = SV::DirEntry(app->GetProgramPath()).GetPath();
        copy += SV::DirEntry(SV::String("config"));
        copy += SV::DirEntry(SV::String("VexaImg.ini"));
        installed = copy.GetFull();
    }
    ImageFormatList::InitFormats(FormatListPath(), installed);
    // Remembered so that EndImageFiles terminates the list once and just when it was started; a
    // second call of EndImageFiles skips that step.
    m_formatsInitialised = true;
    // The same two keys are written back by EndImageFiles, so a target changed through kind 4
    // during the session is found again at the next start.
    m_twainFilter = ReadKey(SV::String("TwainFilter"), SV::String());
    m_twainPath = ReadKey(SV::String("TwainPath"), SV::String());
    SetClipboardFormat(SV::Exchange::RegisterFormatName(SV::String("VexaImage")));
    if (app) app->SetOpenSaveXDataInterface(files);
}

void ImageFileDoc::EndImageFiles()
{
    // An empty pointer replaces the interface first, so the File menu no longer reaches it while
    // the formats and clipboard are taken down below.
    if (XApp* app = XApp::Get())
        app->SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
    WriteKey(SV::String("TwainFilter"), m_twainFilter);
    WriteKey(SV::String("TwainPath"), m_twainPath);
    // The system clipboard is cleared just when it holds our own format; content without that
    // format is left for its owner.
    if (GetClipboardFormat() && SV::Clipboard::HasFormat(GetClipboardFormat()))
        SV::Clipboard::Clear();
    m_overlayClipboard.Clear();
    if (m_formatsInitialised) {
        ImageFormatList::TerminateFormats();
        m_formatsInitialised = false;
    }
}

SV::String ImageFileDoc::AcquisitionName()
{
    XApp* app = XApp::Get();
    SV::String name = app ? app->GetTempName() : SV::String("noname");
    name += SV::String(".") + GetFileExtension(m_twainFilter);
    SV::DirEntry folder(GetCurrentPath(PATH_SAVE));
    // The save path may name a file rather than a folder; then its parent is used. With
    // /data/a.tif the image goes to /data.
    if (folder.IsValid() && !folder.GetFull().IsEmpty() && !folder.IsDir())
        folder = folder.GetPath();
    // Tested again after the step above, since the parent may itself be empty or no existing
    // folder. The temporary folder is the last resort.
    if (!folder.IsValid() || folder.GetFull().IsEmpty() || !folder.IsDir())
        folder = SV::DirEntry(SV::System::GetTempFolder());
    SV::DirEntry file(folder);
    // The inner GetName strips folders from the temporary name, so it can be appended to the
    // chosen folder.
    file += SV::DirEntry(SV::DirEntry(name).GetName());
    return file.GetFull();
}

bool ImageFileDoc::AskAcquisitionName(SV::String& path, XData* data)
{
    XApp* app = XApp::Get();
    if (!app) return false;
    SV::String name = path;
    // Just the folder of the proposal is replaced: /tmp/x1.tif with an acquisition path of /scan
    // is offered as /scan/x1.tif. With no path set, the caller's name is offered as it is.
    if (!m_twainPath.IsEmpty()) {
        SV::DirEntry target(m_twainPath);
        target += SV::DirEntry(SV::DirEntry(path).GetName());
        name = target.GetFull();
    }
    if (!app->GetSaveName(name, this, data, kPathTwain)) return false;
    // The caller's path is written on success alone; after a cancel, or without an application, it
    // keeps its old value.
    path = SV::DirEntry(name).GetFull();
    return true;
}

// ---------------------------------------------------------------- acquisition path

SV::String ImageFileDoc::GetCurrentPath(int kind) const
{
    return kind == 4 ? m_twainPath : OutputDoc::GetCurrentPath(kind);
}

SV::String ImageFileDoc::GetCurrentFilter(int kind) const
{
    return kind == 4 ? m_twainFilter : OutputDoc::GetCurrentFilter(kind);
}

SV::String ImageFileDoc::ChangeCurrentPath(const SV::String& path, int kind)
{
    if (kind != 4) return OutputDoc::ChangeCurrentPath(path, kind);
    // The replaced value is handed back, so a caller can restore it with a second call.
    SV::String previous = m_twainPath;
    m_twainPath = path;
    return previous;
}

SV::String ImageFileDoc::ChangeCurrentFilter(const SV::String& filter, int kind)
{
    if (kind != 4) return OutputDoc::ChangeCurrentFilter(filter, kind);
    SV::String previous = m_twainFilter;
    m_twainFilter = filter;
    return previous;
}

// ---------------------------------------------------------------- settings and messages

std::vector<ParameterCollection*> ImageFileDoc::GetSettings()
{
    // The pointers lead to members of this document, so the receiver must not delete them.
    // ReadParameters and WriteParameters both go through this list, so an override changes both
    // directions alike.
    return {&m_dibExportParameter, &m_overlayMatrix};
}

void ImageFileDoc::ReadParameters()
{
    ParameterReadConfig visitor(this, SV::String());
    for (ParameterCollection* settings : GetSettings())
        settings->Accept(visitor);
}

void ImageFileDoc::WriteParameters()
{
    ParameterWriteConfig visitor(this, SV::String());
    for (const ParameterCollection* settings : GetSettings())
        settings->Accept(visitor);
}

void ImageFileDoc::RegistrateWindowState(XLoadList& list, XData& data, short stateId)
{
    // A state the evaluation already holds is reused, so repeated reads or writes don't add a
    // second one. When NewDocData makes none, nothing is registered.
    XDocData* state = data.GetDocData(stateId);
    if (!state) {
        state = NewDocData(stateId, &data);
        if (!state) return;
        // The new state gets its document and evaluation before it is added and registered, so it
        // is complete by the time the list works with it.
        state->SetExtension(this);
        state->SetXData(&data);
        data.AddDocData(state);
    }
    list.Registrate(stateId, state, nullptr);
}

bool ImageFileDoc::ReceiveImageFileMessage(short sender, int msg)
{
    if (sender != 0) return false;
    if (msg == 1005) {
        XOverlayEditor::ResetHandleBitmaps();
        return true;
    }
    if (msg == 1010) {
        if (GetClipboardFormat() && SV::Clipboard::HasFormat(GetClipboardFormat()))
            SV::Clipboard::Clear();
        m_overlayClipboard.Clear();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- edits

ImagePartTools* ImageFileDoc::GetImagePart(const XData* data) const
{
    XDocData* part = data ? data->GetDocData(XId()) : nullptr;
    // The cast gives null for a missing part and also for a part that is no image part, so callers
    // need just one null test.
    return dynamic_cast<ImagePartTools*>(part);
}

XDocData* ImageFileDoc::GetEditPart() const
{
    ImagePartTools* tools = GetImagePart(GetXData());
    // XDocData and ImagePartTools are separate bases of the same part object, so the way from one
    // to the other needs a dynamic cast.
    return tools ? dynamic_cast<XDocData*>(tools) : nullptr;
}

XCommand* ImageFileDoc::CreateEditCommand(XDocData& part, unsigned short id)
{
    auto* tools = dynamic_cast<ImagePartTools*>(&part);
    return tools ? tools->CreateImageCommand(id, 0) : nullptr;
}

ImgOverlayManager* ImageFileDoc::GetEditOverlays(XDocData& part)
{
    auto* tools = dynamic_cast<ImagePartTools*>(&part);
    return tools ? &tools->GetPartOverlays() : nullptr;
}

// ---------------------------------------------------------------- commands

int32_t ImageFileDoc::Command(int cmd)
{
    const bool partCommand = IsPartCommand(cmd);
    if (!partCommand && cmd != ID_DUPLICATE && cmd != ID_EDIT_SELECTION)
        return OutputDoc::Command(cmd);
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    ImagePartTools* part = GetImagePart(data);
    // GetImagePart returns null for null data, so past this line data can be dereferenced.
    if (!part) return 0;
    if (CommandsNeedImage()) {
        auto* stored = dynamic_cast<XDocData*>(part);
        if (!stored || !stored->HasData()) return 0;
    }
    if (partCommand)
        DoAndDelete(part->CreateImageCommand(cmd, 0));
    else
        EditSelection(*data, *part, cmd == ID_DUPLICATE);
    return 1;
}

void ImageFileDoc::EditSelection(XData& data, ImagePartTools& part, bool duplicate)
{
    XDocWin* window = data.GetDocWindow(XId());
    // Unlike the commands the part creates, this one lives on the stack and is gone when the
    // method returns. Without a window it runs with a null mouse.
    EditOverlaysCommand command(
        data, &part.GetPartView(), part.GetPartOverlays(), OverlayEventType(duplicate ? 7 : 5), 0,
        OvrEditMode(duplicate ? 1 : 3), window ? &window->GetMouse() : nullptr);
    command.Do();
}

// ---------------------------------------------------------------- mouse

void ImageFileDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    if (!window) return;
    window->SetMouseId(mode);
    // Both actions are emptied before the part installs its own, so nothing of the previous mode
    // remains. A window whose evaluation has no image part is left with the empty actions.
    window->ChangeFirstMouse(XMouseAction());
    window->ChangeSecondMouse(XMouseAction());
    // An open overlay edit survives modes up to 1905, such as zoom or cut, and is ended from 1906
    // on.
    if (mode > 1905 && window->GetXEditor()) window->EndOverlayEdit(true);
    if (ImagePartTools* part = GetImagePart(window->GetXData())) part->InstallMouse(*window, mode);
}

int32_t ImageFileDoc::DoEdit(unsigned short id)
{
    // Part and command come from virtual methods, so a derived document can direct cut, copy and
    // paste elsewhere. The part must also belong to an evaluation.
    XDocData* part = GetEditPart();
    if (!part || !part->GetXData()) return 0;
    DoAndDelete(CreateEditCommand(*part, id));
    return 1;
}

int32_t ImageFileDoc::EditCut(XEdit*)
{
    return DoEdit(ID_CUT);
}

int32_t ImageFileDoc::EditCopy(XEdit*)
{
    return DoEdit(ID_COPY);
}

int32_t ImageFileDoc::EditPaste(XEdit*)
{
    return DoEdit(ID_PASTE);
}

int32_t ImageFileDoc::EditActivateMenu(SV::Menu* menu)
{
    if (!menu) return 1;
    XDocData* part = GetEditPart();
    // Without a part the overlays are passed as null, and the menu items are still updated.
    OverlayMenuCommands::EnableEditItems(*menu, part ? GetEditOverlays(*part) : nullptr,
                                         GetClipboardFormat());
    return 1;
}

bool ImageFileDoc::HasFileFormat(const SV::String& file, const SV::String& filter) const
{
    return ImageFormatList::FindFormat(file, filter, true) != nullptr;
}

SV::String ImageFileDoc::FormatExtension(const SV::String& filter)
{
    // The name must match exactly, and the first format with it decides.
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
        if (it->GetName() == filter) return it->GetExtension();
    return SV::String("tif");
}

void ImageFileDoc::AddImageFilters(FileDialogInterface& dialog, int kind,
                                   const ImageFileAccess* access, const SV::String& allType)
{
    // "*.tif;*.tiff": files under the other common form of the extension
    // are listed too.
    auto add = [&](const ImageFormatDescription& f) {
        dialog.AddFilter(f.GetName(), ImageFormatList::FilePatterns(f), f.GetMacType());
    };
    switch (kind) {
    case 0:
    case 7: {
        SV::String pattern;
        // The patterns are joined with a semicolon after each, such as "*.tif;*.tiff;*.bmp;". This
        // takes a pass of its own because the combined filter has to stand before the single
        // formats.
        for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
            if (it->CanLoad()) pattern += ImageFormatList::FilePatterns(*it) + ";";
        if (!pattern.IsEmpty()) dialog.AddFilter(SV::String("Image Files"), pattern, allType);
        for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
            if (it->CanLoad()) add(*it);
        break;
    }
    case 1:
        if (!access) break;
        // Saving as also offers formats the image must be converted to, whereas the raw export of
        // kind 6 takes compatible ones alone.
        for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
            if (it->CanSave() &&
                (access->IsCompatibleFormat(*it) || access->IsConvertableFormat(*it)))
                add(*it);
        break;
    case 3: {
        std::vector<SV::String> names;
        for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
            if (it->CanSaveDIB()) {
                add(*it);
                names.push_back(it->GetName());
            }
        // The formats the bitmap export writes itself, whatever plug-ins
        // the list holds; "Windows Bitmap" last unless a plug-in gave it.
        static const char* const kBuiltIn[][2] = {
            {"CompuServe GIF", "*.gif"},
            {"Windows Enhanced Metafile", "*.emf"},
            {"Windows Metafile", "*.wmf"},
            {"Windows Bitmap", "*.bmp"},
        };
        for (const auto& f : kBuiltIn) {
            const SV::String name(f[0]);
            // Names are compared without regard to case, so a format listed as "WINDOWS BITMAP"
            // keeps the built-in "Windows Bitmap" from appearing twice.
            if (std::none_of(names.begin(), names.end(),
                             [&](const SV::String& n) { return n.IEquals(name); }))
                dialog.AddFilter(name, SV::String(f[1]), SV::String());
        }
        break;
    }
    case 4:
        for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
            if (it->CanTwain()) add(*it);
        break;
    case 6:
        if (!access) break;
        for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it) {
            if (!it->CanSave() || !access->IsCompatibleFormat(*it)) continue;
            add(*it);
            // The image's own format is made current after it was added, so the dialog already
            // knows the filter being selected.
            if (it->GetName() == access->GetFormatDescription().GetName())
                dialog.SetCurFilter(it->GetName());
        }
        break;
    default:
        break;
    }
}
