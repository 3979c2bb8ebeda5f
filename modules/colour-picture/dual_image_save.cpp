#include "modules/colour-picture/dual_image_save.h"

#include "base/persist/xerror.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "gui/gdi_util.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/output/export/dlg_raw_export.h"
#include "image/output/export/raw_export_converter.h"
#include "image/output/export/raw_export_util.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>

namespace {

constexpr uint16_t kWriteMode = 3;

using RawExportUtil::ActiveName;
using RawExportUtil::Discard;
using RawExportUtil::ExtensionOf;

} // namespace

// ---------------------------------------------------------------- save as

ColorImageSaveAsCommand::ColorImageSaveAsCommand(
    XData* data, DualImageDocData* document,
    const SmartLoadableFromLibrary<ImageFileAccess>& target, const SV::String& file)
    : XCommand(*data), m_document(document), m_target(target), m_file(file)
{
}

ColorImageSaveAsCommand::~ColorImageSaveAsCommand() = default;

bool ColorImageSaveAsCommand::DoAction()
{
    XERROR error = XERR_NONE;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_document->GetFileAccess();
    if (!m_target || !source) error = XERR_MEMORY;
    if (!error) {
        m_target->SetFileInfo(source->GetFileInfo());
        ImageFormatInfo info = m_target->GetFormatInfo();
        const short r = m_document->GetRotOp();
        info.SetRotation(short((r / 2) * 90));
        info.SetFlipped((r & 1) != 0);
        info.SetRotOp(r);
        m_target->SetFormatInfo(info);
        error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
        if (!error) {
            error = m_document->SaveImage(m_target);
            if (!error)
                error = m_target->Close(false);
            else
                Discard(m_target);
        }
    }
    if (!error) {
        // The previous raw data live until every extension has let go.
        std::shared_ptr<GrayScaleImageRawData> previous = m_document->GetImageRawData();
        error = m_document->SetFileAccess(m_target);
        if (!error) {
            XData& data = GetData();
            data.SetRawDataName(m_target->GetFileInfo().GetActiveFileName(), true);
            data.SetRawDataFormat(m_target->GetFormatDescription().GetName());
            data.SetRawDataTimeStamp(m_target->GetFileInfo().GetImageTimeStamp());
            data.ClearNewMaster();
            return true;
        }
    }
    const SV::String name = ActiveName(m_target);
    m_target = SmartLoadableFromLibrary<ImageFileAccess>();
    XErrorMessage(error, name.GetStr());
    return false;
}

// ---------------------------------------------------------------- raw export

ColorImageExportAsCommand::ColorImageExportAsCommand(
    XData* data, DualImageDocData* document,
    const SmartLoadableFromLibrary<ImageFileAccess>& target, const SV::String& file,
    ImageExportParameter* parameter)
    : XCommand(*data), m_document(document), m_target(target), m_file(file), m_parameter(parameter)
{
}

ColorImageExportAsCommand::~ColorImageExportAsCommand() = default;

bool ColorImageExportAsCommand::AskExportSettings()
{
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_document->GetFileAccess();
    const ImageFormatDescription& format = m_target->GetFormatDescription();
    if (source->GetFormatInfo().HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED) &&
        format.HasLUT() && source->IsConvertableFormat(format)) {
        m_parameter->SetBitsPerPixel(source->GetFormatInfo().GetBitsPerPixel());
        m_parameter->SetRespectOrientation(true);
        m_parameter->SetSignal(2);
        m_parameter->SetConversion(0);
        return true;
    }
    m_parameter->SetRespectOrientation(true);
    XApp* app = XApp::Get();
    XDocument* document = app ? app->XDocAtXId(DualImageDoc::XID) : nullptr;
    SV::ResMgr* previous = document ? document->SetResManager() : nullptr;
    std::unique_ptr<DlgRawExport> dialog(
        new DlgRawExport(app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr, RID_DIALOG));
    if (document) SV::Resource::SetResManager(previous);
    dialog->SetData(*m_parameter, *m_document, format);
    GdiUtil::CenterOnParent(*dialog);
    if (dialog->Execute() != 1) return false;
    dialog->GetData(*m_parameter, *m_document, format);
    return true;
}

bool ColorImageExportAsCommand::DoAction()
{
    XERROR error = XERR_NONE;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_document->GetFileAccess();
    std::shared_ptr<GrayScaleImageRawData> raw = m_document->GetImageRawData();
    if (!m_target || !source || !raw || !raw->GetRawAccess() || !m_parameter) error = XERR_MEMORY;
    if (!error) {
        if (!AskExportSettings()) {
            m_target = SmartLoadableFromLibrary<ImageFileAccess>();
            return false;
        }
        m_target->SetFileInfo(source->GetFileInfo());
        m_target->SetFormatInfo(
            RawExportUtil::TargetFormatInfo(*m_document, *m_target, *m_parameter));
        error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
    }
    if (!error) {
        const ImageFormatInfo& target = m_target->GetFormatInfo();
        ImageDataConverter* converter =
            RawExportUtil::ChooseConverter(*m_document, target, *m_parameter);
        const short op = m_parameter->GetRespectOrientation() ? m_document->GetRotOp() : short(0);
        std::unique_ptr<ConverterAccess> access(
            new ConverterAccess(*raw->GetRawAccess(), target.GetBytesPerPixel(), op, converter));
        error = access->valid() ? m_document->ExportImage(m_target, *access) : XERR_MEMORY;
        access.reset();
        if (!error)
            error = m_target->Close(false);
        else
            Discard(m_target);
    }
    if (!error) return true;
    const SV::String name = ActiveName(m_target);
    m_target = SmartLoadableFromLibrary<ImageFileAccess>();
    XErrorMessage(error, name.GetStr());
    return false;
}

// ---------------------------------------------------------------- the document's entry

bool DualImageDoc::SaveDoc(XData& data, const SV::String& file, const SV::String& filter,
                           bool saveAs)
{
    DualImageDocData* part = GetDualImageDocData(&data);
    if (!part || !part->GetFileAccess()) return false;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = part->GetFileAccess();
    // The format whose extension equals the file's, exactly.
    const SV::String extension = ExtensionOf(file);
    const ImageFormatDescription* format = nullptr;
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end() && !format; ++it)
        if (!extension.IsEmpty() && it->GetExtension() == extension) format = &*it;
    SmartLoadableFromLibrary<ImageFileAccess> target;
    XERROR error = XERR_NONE;
    if (format && source->IsCompatibleFormat(*format)) {
        target =
            SmartLoadableFromLibrary<ImageFileAccess>(ImageFileAccess::Clone(source.get(), &error));
    } else {
        target = SmartLoadableFromLibrary<ImageFileAccess>(
            ImageFileAccess::Make(file, filter, &error, true));
        if (target) target->Copy(*source);
    }
    std::unique_ptr<XCommand> command;
    if (saveAs) {
        command.reset(new ColorImageSaveAsCommand(&data, part, target, file));
    } else {
        ChangeCurrentPath(XGetPath(file), 6);
        ChangeCurrentFilter(filter, 6);
        command.reset(new ColorImageExportAsCommand(&data, part, target, file, &m_exportParameter));
    }
    return command->Do();
}
