#include "modules/colour-picture/dual_image_doc.h"

#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/output/files/image_open_save_interface.h"
#include "image/output/window/output_doc_window.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_doc_win.h"
#include "modules/colour-picture/picture_local.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/dir_entry.h"

#include <memory>

namespace {

using rgblocal::kOpenRead;

using LRect = SV::T_RECTANGLE<int32_t>;

// All four GxP flags of an evaluation's study.
bool UnderAllGxpRules(const XData& data)
{
    return data.CheckQRL();
}

} // namespace

DualImageDoc::DualImageDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : ImageFileDoc(library, moduleFile, name, 0)
{
    SetVersion(0x10005);
    SetFlags(0x1020, true);
    SetFlags(0x100002, true);
    // Nothing is imported into this document: no import path to keep.
    SetFlags(FLAG_KEEP_IMPORT_PATH, false);
}

DualImageDoc::~DualImageDoc()
{
    m_overlayClipboard.Clear();
}

DualImageDocData* DualImageDoc::GetDualImageDocData(const XData* data)
{
    return data ? dynamic_cast<DualImageDocData*>(data->GetDocData(XID)) : nullptr;
}

// ---------------------------------------------------------------- start and end

void DualImageDoc::CreateXDocument()
{
    StartImageFiles(new ImageOpenSaveInterface(GetLibrary(), XID));
    ReadParameters();
}

void DualImageDoc::DestroyXDocument()
{
    EndImageFiles();
}

void DualImageDoc::ReadParameters()
{
    ParameterReadConfig visitor(this, SV::String());
    m_printParameter.Accept(visitor);
    m_exportParameter.Accept(visitor);
    m_dibExportParameter.Accept(visitor);
    m_overlayMatrix.Accept(visitor);
}

void DualImageDoc::WriteParameters() const
{
    ParameterWriteConfig visitor(const_cast<DualImageDoc*>(this), SV::String());
    m_printParameter.Accept(visitor);
    m_exportParameter.Accept(visitor);
    m_dibExportParameter.Accept(visitor);
    m_overlayMatrix.Accept(visitor);
}

// ---------------------------------------------------------------- parts and windows

void DualImageDoc::InitDocDataXIds()
{
    AddUniqueXID(XID);
}

XDocData* DualImageDoc::NewDocData(short xid, XData* data)
{
    if (xid != XID) return nullptr;
    auto* part = new DualImageDocData(this, XID, data);
    ReadConfig(part, -1);
    return part;
}

XDocWin* DualImageDoc::NewWindow(XData& data)
{
    auto* window = new DualImageDocWin(this, data, SV::String());
    if (DualImageDocData* part = GetDualImageDocData(&data)) window->SetDualImageDocData(part);
    return window;
}

void DualImageDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    DualImageDocData* part = GetDualImageDocData(&data);
    if (!part) return;
    const SmartLoadableFromLibrary<ImageFileAccess>& file = part->GetFileAccess();
    switch (access) {
    case INITDATA_NEW:
        part->SetOverlayRotation(part->GetRotOp());
        if (file && !file->GetFileName().IsEmpty()) data.SetRawDataName(file->GetFileName(), true);
        break;
    case INITDATA_RESET:
        if (UnderAllGxpRules(data) && file && !file->IsVerified()) {
            // An evaluation that cannot leave GxP mode keeps an unverified
            // image only with the refusal said plainly.
            if (!data.ClearGlp())
                ShowXErrorMessage(XERR_CHECKSUM, data.GetName().GetStr());
            else
                XWarningMessage(XWARN_CHECKSUM, data.GetName().GetStr());
        }
        break;
    case INITDATA_NEWCOMMAND:
        ReadConfig(part, -1);
        part->UpdateChanges(0x3F);
        if (file) part->SetOverlayRotation(file->GetFormatInfo().GetRotOp());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- files

void DualImageDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    const DualImageDocData* part = GetDualImageDocData(GetXData());
    AddImageFilters(dialog, kind,
                    part && part->GetFileAccess() ? part->GetFileAccess().get() : nullptr);
}

SV::String DualImageDoc::GetFileExtension(const SV::String& filter)
{
    return FormatExtension(filter);
}

bool DualImageDoc::LoadDoc(XData& data, const SV::String& file, const SV::String& filter)
{
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, filter, &error, false));
    auto fail = [&](XERROR e) {
        SV::String name = access ? access->GetFileName() : SV::DirEntry(file).GetFull();
        if (name.IsEmpty()) name = SV::DirEntry(file).GetFull();
        XErrorMessage(e, name.GetStr());
        return false;
    };
    if (!access) return fail(error != XERR_NONE ? error : XERR_MEMORY);
    error = access->Open(SV::DirEntry(file), kOpenRead, false);
    if (error != XERR_NONE) return fail(error);
    const SV::String opened = access->GetFileName();

    if (UnderAllGxpRules(data) && !access->IsVerified()) {
        if (!data.ClearGlp()) return fail(XERR_CHECKSUM);
        XWarningMessage(XWARN_CHECKSUM, opened.GetStr());
    }
    CreateMissingDocData(data);
    DualImageDocData* part = GetDualImageDocData(&data);
    if (!part) return fail(XERR_MEMORY);
    error = part->LoadImage(access, !data.IsNewData());
    if (error != XERR_NONE) return fail(error);

    if (std::shared_ptr<GrayScaleImageRawData> raw = part->GetImageRawData()) {
        const LRect whole = DualImageDocData::ImageRect(raw->GetDataWidth(), raw->GetDataHeight());
        m_printParameter.SetPrintArea(whole);
        const LRect area = part->GetPrintInfo().GetPrintArea();
        if (area.Left() == 0 && area.Top() == 0 && area.Right() == LRect::EMPTY &&
            area.Bottom() == LRect::EMPTY)
            part->GetPrintInfo().SetPrintArea(whole);
    }
    const ImageFormatInfo& info = access->GetFormatInfo();
    if (info.GetIsSigned() && !info.GetIsVerified()) {
        if (!data.ClearGlp()) return fail(XERR_SIGNATURE);
        XWarningMessage(XWARN_SIGNATURE, opened.GetStr());
    }
    const SV::String& computed = access->GetImageFileDigest();
    if (access->HasFormatImageDigest() && !access->HasVerifiedImageDigest()) {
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

// ---------------------------------------------------------------- paths and settings

bool DualImageDoc::ReadConfig(DualImageDocData* data, short kind)
{
    if (!data) return false;
    if (kind == -1 || kind == 150) {
        ParameterReadConfig visitor(this, SV::String("Protocol"));
        data->GetPrintInfo().Accept(visitor);
    }
    return kind != 150;
}

void DualImageDoc::LoadConfig(XData& data, short kind)
{
    if (kind == -1) ReadParameters();
    ReadConfig(GetDualImageDocData(&data), kind);
}

void DualImageDoc::SaveConfig(const XData& data, short kind)
{
    if (kind == -1) WriteParameters();
    if (kind != -1 && kind != 150) return;
    if (DualImageDocData* part = GetDualImageDocData(&data)) {
        ParameterWriteConfig visitor(this, SV::String("Protocol"));
        part->GetPrintInfo().Accept(visitor);
    }
}

// ---------------------------------------------------------------- messages and commands

XParam DualImageDoc::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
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
        if (data) data->InvalidateWindow(XID);
        return 1;
    }
    if (sender == XID && msg == 1000) {
        // The document's current window shows the change at once.
        if (OutputDocWindow* window = GetCurrentOutputWindow()) {
            window->InvalidateDocWin();
            window->UpdateDocWin();
        }
        return 1;
    }
    return 0;
}

XParam DualImageDoc::ReceiveCommand(int cmd, XParam param, XData* data)
{
    switch (cmd) {
    case 2:
    case 1120: {
        DualImageDocData* part = GetDualImageDocData(data);
        if (!part) return 0;
        std::unique_ptr<XCommand> command(part->CreateImageCommand(cmd, 0));
        if (command) command->Do();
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
