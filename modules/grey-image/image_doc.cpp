#include "modules/grey-image/image_doc.h"

#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/output/files/image_open_save_interface.h"
#include "image/output/window/output_win_data.h"
#include "modules/grey-image/image_doc_data.h"
#include "modules/grey-image/image_doc_win.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/dir_entry.h"

#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

constexpr unsigned short kOpenRead = XFILE_READ | XFILE_DENYWRITE;

// The evaluation's image window, when it is one.
ImageDocWin* ImageWindowOf(XData* data)
{
    return data ? dynamic_cast<ImageDocWin*>(data->GetDocWindow(ImageDoc::XID)) : nullptr;
}

} // namespace

ImageDoc::ImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : ImageFileDoc(library, moduleFile, name, 0)
{
    SetVersion(0x10005);
    // Nothing is imported into an image evaluation: no import path to keep.
    SetFlags(FLAG_KEEP_IMPORT_PATH, false);
    SetFlags(0x100000 | 0x2, true);
}

ImageDoc::~ImageDoc()
{
    m_overlayClipboard.Clear();
}

ImageDocData* ImageDoc::GetImageDocData(const XData* data)
{
    return data ? dynamic_cast<ImageDocData*>(data->GetDocData(XID)) : nullptr;
}

// ---------------------------------------------------------------- start and end

void ImageDoc::CreateXDocument()
{
    StartImageFiles(new ImageOpenSaveInterface(GetLibrary(), XID));
    ReadParameters();
}

void ImageDoc::DestroyXDocument()
{
    EndImageFiles();
}

void ImageDoc::ReadParameters()
{
    ParameterReadConfig visitor(this, SV::String());
    m_printParameter.Accept(visitor);
    m_exportParameter.Accept(visitor);
    m_dibExportParameter.Accept(visitor);
    m_overlayMatrix.Accept(visitor);
}

void ImageDoc::WriteParameters() const
{
    ParameterWriteConfig visitor(const_cast<ImageDoc*>(this), SV::String());
    m_printParameter.Accept(visitor);
    m_exportParameter.Accept(visitor);
    m_dibExportParameter.Accept(visitor);
    m_overlayMatrix.Accept(visitor);
}

// ---------------------------------------------------------------- parts and windows

void ImageDoc::InitDocDataXIds()
{
    AddUniqueXID(XID);
}

void ImageDoc::RegistrateData(XLoadList* list, XData* data, short access)
{
    OutputDoc::RegistrateData(list, data, access);
    if (!list || !data) return;
    // The window state (part 710) goes into the file beside the image part
    // and is read back from it. It is made only here, while a file is read
    // or written, so that an evaluation opened from an image holds the image
    // part alone until it is saved (leaving GxP mode asks for that).
    XDocData* state = data->GetDocData(WINDATA_XID);
    if (!state) {
        state = NewDocData(WINDATA_XID, data);
        if (!state) return;
        state->SetExtension(this);
        state->SetXData(data);
        data->AddDocData(state);
    }
    list->Registrate(WINDATA_XID, state, nullptr);
}

XDocData* ImageDoc::NewDocData(short xid, XData* data)
{
    if (xid == XID) {
        auto* part = new ImageDocData(this, XID, data);
        part->ReadConfig(-1);
        return part;
    }
    if (xid == WINDATA_XID) return new OutputDocWinData(this, WINDATA_XID, data);
    return nullptr;
}

XDocWin* ImageDoc::NewWindow(XData& data)
{
    auto* window = new ImageDocWin(this, data, SV::String());
    if (ImageDocData* image = GetImageDocData(&data))
        if (image->HasData()) window->SetImage(image);
    // A window of a saved evaluation opens where it was, at its zoom and
    // orientation; a new evaluation's state is not saved and changes nothing.
    window->SetFromDocWinData(dynamic_cast<XDocWinData*>(data.GetDocData(WINDATA_XID)));
    return window;
}

void ImageDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    ImageDocData* image = GetImageDocData(&data);
    if (!image || !image->HasData()) return;
    const SmartLoadableFromLibrary<ImageFileAccess>& file = image->GetFileAccess();
    switch (access) {
    case INITDATA_NEW:
        if (image->GetInterpretationRead() != -1)
            image->SetDataInterpretation(image->GetInterpretationRead());
        image->SetOverlayRotation(image->GetRotOp());
        // An image made in memory (an acquisition) has opened no file yet
        // and keeps the name it was given.
        if (file && !file->GetFileInfo().GetActiveFileName().IsEmpty())
            data.SetRawDataName(file->GetFileInfo().GetActiveFileName(), true);
        break;
    case INITDATA_LOADED:
    case INITDATA_IMPORTED:
        if (image->GetInterpretationRead() != -1)
            image->SetDataInterpretation(image->GetInterpretationRead());
        break;
    case INITDATA_RESET:
        if (data.CheckQRL() && file && !file->IsVerified()) {
            data.ClearGlp();
            XWarningMessage(XWARN_CHECKSUM, data.GetName().GetStr());
        }
        break;
    case INITDATA_NEWCOMMAND:
        image->ReadConfig(-1);
        image->UpdateChanges(0x3F);
        if (file) image->SetOverlayRotation(file->GetFormatInfo().GetRotOp());
        break;
    }
}

// ---------------------------------------------------------------- files

void ImageDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    const ImageDocData* image = GetImageDocData(GetXData());
    AddImageFilters(dialog, kind,
                    image && image->GetFileAccess() ? image->GetFileAccess().get() : nullptr);
}

SV::String ImageDoc::GetFileExtension(const SV::String& filter)
{
    return FormatExtension(filter);
}

// SaveDoc, ExportDoc: the raw save and export and the bitmap export
// (image_doc_export.cpp).

bool ImageDoc::LoadDoc(XData& data, const SV::String& file, const SV::String& filter)
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, filter, &error, false));
    // The name errors are shown with: the opened file, else the path.
    auto fail = [&](XERROR e) {
        SV::String name = access ? access->GetFileName() : SV::DirEntry(file).GetFull();
        if (name.IsEmpty()) name = SV::DirEntry(file).GetFull();
        ShowXErrorMessage(e, name.GetStr());
        return false;
    };
    if (!access) return fail(error != XERR_NONE ? error : XERR_MEMORY);
    error = access->Open(SV::DirEntry(file), kOpenRead, false);
    if (error != XERR_NONE) return fail(error);
    const SV::String opened = access->GetFileName();

    if (data.CheckQRL() && !access->IsVerified()) {
        if (!data.ClearGlp()) return fail(XERR_CHECKSUM);
        XWarningMessage(XWARN_CHECKSUM, opened.GetStr());
    }
    CreateMissingDocData(data);
    ImageDocData* image = GetImageDocData(&data);
    if (!image) return fail(XERR_MEMORY);
    error = image->LoadImage(access, !data.IsNewData());
    if (error != XERR_NONE) return fail(error);

    if (std::shared_ptr<GrayScaleImageRawData> raw = image->GetImageRawData()) {
        const LRect whole = ImageDocData::ImageRect(raw->GetDataWidth(), raw->GetDataHeight());
        m_printParameter.SetPrintArea(whole);
        const LRect area = image->GetPrintParameter().GetPrintArea();
        if (area.Left() == 0 && area.Top() == 0 && area.Right() == LRect::EMPTY &&
            area.Bottom() == LRect::EMPTY)
            image->GetPrintParameter().SetPrintArea(raw->GetDataRect());
    }
    const ImageFormatInfo& info = access->GetFormatInfo();
    if (info.GetIsSigned() && !info.GetIsVerified()) {
        if (!data.ClearGlp()) return fail(XERR_SIGNATURE);
        XWarningMessage(XWARN_SIGNATURE, opened.GetStr());
    }
    const SV::String& computed = access->GetFileInfo().GetImageDigest();
    if (!info.GetImageDigest().IsEmpty() && !(info.GetImageDigest() == computed)) {
        if (!data.ClearGlp()) return fail(XERR_DIGEST);
        XWarningMessage(XWARN_DIGEST, opened.GetStr());
    }
    if (!data.GetRawDataDigest().IsEmpty() && !(data.GetRawDataDigest() == computed))
        return fail(XERR_INTEGRITY);

    data.SetRawDataName(SV::DirEntry(file).GetFull(), true);
    data.SetRawDataFormat(access->GetFormatDescription().GetName());
    data.SetRawDataTimeStamp(access->GetFileInfo().GetImageTimeStamp());
    data.SetRawDataDigest(computed);
    return true;
}

// The acquisition (NewDoc and the memory-transfer commands) is in
// image_doc_acquire.cpp.

// ---------------------------------------------------------------- paths and settings

void ImageDoc::LoadConfig(XData& data, short id)
{
    if (id == -1) ReadParameters();
    if (ImageDocData* image = GetImageDocData(&data)) image->ReadConfig(id);
}

void ImageDoc::SaveConfig(const XData& data, short id)
{
    if (id == -1) WriteParameters();
    if (ImageDocData* image = GetImageDocData(&data)) image->WriteConfig(id);
}

// ---------------------------------------------------------------- edit entry points

// Copying the window as a bitmap (EditCopyContent) is in
// image_doc_export.cpp; the overlay clipboard edits and the edit menu come
// with the document base.

// ---------------------------------------------------------------- messages and commands

XParam ImageDoc::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    XApp* app = XApp::Get();
    if (sender == 0 && msg == 1005) {
        XOverlayEditor::ResetHandleBitmaps();
        return 1;
    }
    if (sender == 0 && msg == 1010) {
        if (GetClipboardFormat() && SV::Clipboard::HasFormat(GetClipboardFormat()))
            SV::Clipboard::Clear();
        m_overlayClipboard.Clear();
        return 1;
    }
    if (sender == XID && (msg == 2 || msg == 3)) {
        XData* target = data ? data : (app ? app->GetActiveData() : nullptr);
        if (target) target->InvalidateWindow(XID);
        return 1;
    }
    if (sender == XID && msg == 1000) {
        if (XDocWin* window = app ? app->GetActiveDocWin() : nullptr) {
            window->InvalidateDocWin();
            window->UpdateDocWin();
        }
        return 1;
    }
    return 0;
}

XParam ImageDoc::ReceiveCommand(int cmd, XParam param, XData* data)
{
    switch (cmd) {
    case 2:
    case 1120: {
        ImageDocData* image = GetImageDocData(data);
        if (!image) return 0;
        DoAndDelete(image->CreateImageCommand(cmd, 0));
        return 1;
    }
    // The acquisition hands over the address of its record.
    case 15:
        return CmdCreateImage(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 16:
        return CmdSetImageData(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 17:
        return CmdFinalizeImage(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 18:
        return CmdSetImageInfo(data, reinterpret_cast<void*>(param)) ? 1 : 0;
    case 19:
        return CmdKillImageData(data) ? 1 : 0;
    default:
        return OutputDoc::ReceiveCommand(cmd, param, data);
    }
}

int32_t ImageDoc::Command(int cmd)
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    const bool factory = IsImageCommand(cmd);
    if (factory) {
        ImageDocData* image = GetImageDocData(data);
        if (!image || !image->HasData()) return 0;
        DoAndDelete(image->CreateImageCommand(cmd, 0));
        return 1;
    }
    if (cmd == ID_DUPLICATE || cmd == ID_EDIT_SELECTION) {
        ImageDocData* image = GetImageDocData(data);
        if (!image || !image->HasData()) return 0;
        XDocWin* window = ImageWindowOf(data);
        EditOverlaysCommand command(
            *data, image, image->GetOverlayManager(), OverlayEventType(cmd == ID_DUPLICATE ? 7 : 5),
            0, OvrEditMode(cmd == ID_DUPLICATE ? 1 : 3), window ? &window->GetMouse() : nullptr);
        command.Do();
        return 1;
    }
    return OutputDoc::Command(cmd);
}
