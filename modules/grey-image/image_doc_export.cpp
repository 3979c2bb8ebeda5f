#include "modules/grey-image/image_doc_export.h"

#include "base/persist/xerror.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "gui/gdi_util.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/histogram.h"
#include "image/output/export/dib_export_command.h"
#include "image/output/export/dlg_raw_export.h"
#include "image/output/export/raw_export_util.h"
#include "image/output/export/raw_export_converter.h"
#include "modules/grey-image/image_dib_export_creator.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <memory>

namespace {

constexpr uint16_t kWriteMode = 3;

using RawExportUtil::ActiveName;
using RawExportUtil::Discard;
using RawExportUtil::ExtensionOf;

} // namespace

// ---------------------------------------------------------------- save as

ImageSaveAsCommand::ImageSaveAsCommand(XData* data, ImageDocData* image,
                                       const SmartLoadableFromLibrary<ImageFileAccess>& target,
                                       const SV::String& file)
    : XCommand(*data), m_image(image), m_target(target), m_file(file)
{
}

ImageSaveAsCommand::~ImageSaveAsCommand() = default;

bool ImageSaveAsCommand::DoAction()
{
    XERROR error = XERR_NONE;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_image->GetFileAccess();
    if (!m_target || !source) error = XERR_MEMORY;
    if (!error) {
        m_target->SetFileInfo(source->GetFileInfo());
        ImageFormatInfo info = m_target->GetFormatInfo();
        const short r = m_image->GetRotOp();
        info.SetRotation(short((r / 2) * 90));
        info.SetFlipped((r & 1) != 0);
        info.SetRotOp(r);
        info.SetLowerLevel(m_image->GetDisplayData().GetLowerLevel());
        info.SetUpperLevel(m_image->GetDisplayData().GetUpperLevel());
        m_target->SetFormatInfo(info);
        error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
        if (!error) {
            error = m_image->SaveImage(m_target);
            if (!error)
                error = m_target->Close(false);
            else
                Discard(m_target);
        }
    }
    if (!error) {
        // The previous raw data live until every extension has let go.
        std::shared_ptr<GrayScaleImageRawData> previous = m_image->GetImageRawData();
        error = m_image->SetFileAccess(m_target);
        if (!error) {
            XData& data = GetData();
            if (XApp* app = XApp::Get())
                app->MsgToAll(ImageDoc::XID, 1005, reinterpret_cast<XParam>(previous.get()), &data);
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

// ---------------------------------------------------------------- export as

ImageExportAsCommand::ImageExportAsCommand(XData* data, ImageDocData* image,
                                           const SmartLoadableFromLibrary<ImageFileAccess>& target,
                                           const SV::String& file, ImageExportParameter& parameter)
    : XCommand(*data), m_image(image), m_target(target), m_file(file), m_parameter(&parameter)
{
}

ImageExportAsCommand::~ImageExportAsCommand() = default;

bool ImageExportAsCommand::AskExportSettings()
{
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_image->GetFileAccess();
    const ImageFormatDescription& format = m_target->GetFormatDescription();
    if (source->GetFormatInfo().HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED) &&
        format.HasLUT()) {
        if (!source->IsConvertableFormat(format)) return false;
        m_parameter->SetBitsPerPixel(source->GetFormatInfo().GetBitsPerPixel());
        m_parameter->SetRespectOrientation(true);
        m_parameter->SetSignal(2);
        m_parameter->SetConversion(0);
        return true;
    }
    m_parameter->SetRespectOrientation(true);
    XApp* app = XApp::Get();
    XDocument* document = app ? app->XDocAtXId(ImageDoc::XID) : nullptr;
    SV::ResMgr* previous = document ? document->SetResManager() : nullptr;
    std::unique_ptr<DlgRawExport> dialog(
        new DlgRawExport(app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr));
    if (document) SV::Resource::SetResManager(previous);
    dialog->SetData(*m_parameter, *m_image, format);
    GdiUtil::CenterOnParent(*dialog);
    if (dialog->Execute() != 1) return false;
    dialog->GetData(*m_parameter, *m_image, format);
    return true;
}

bool ImageExportAsCommand::DoAction()
{
    XERROR error = XERR_NONE;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = m_image->GetFileAccess();
    std::shared_ptr<GrayScaleImageRawData> raw = m_image->GetImageRawData();
    if (!m_target || !source || !raw || !raw->GetRawAccess()) error = XERR_MEMORY;
    if (!error) {
        if (!AskExportSettings()) {
            m_target = SmartLoadableFromLibrary<ImageFileAccess>();
            return false;
        }
        m_target->SetFileInfo(source->GetFileInfo());
        m_target->SetFormatInfo(RawExportUtil::TargetFormatInfo(*m_image, *m_target, *m_parameter));
        error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
    }
    if (!error) {
        const ImageFormatInfo& target = m_target->GetFormatInfo();
        ImageDataConverter* converter =
            RawExportUtil::ChooseConverter(*m_image, target, *m_parameter);
        const short op = m_parameter->GetRespectOrientation() ? m_image->GetRotOp() : short(0);
        std::unique_ptr<ConverterAccess> access(
            new ConverterAccess(*raw->GetRawAccess(), target.GetBytesPerPixel(), op, converter));
        error = access->valid() ? m_image->ExportImage(m_target, *access) : XERR_MEMORY;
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

bool ImageDoc::SaveDoc(XData& data, const SV::String& file, const SV::String& filter, bool saveAs)
{
    ImageDocData* image = GetImageDocData(&data);
    if (!image || !image->GetFileAccess()) return false;
    const SmartLoadableFromLibrary<ImageFileAccess>& source = image->GetFileAccess();
    // The extension chooses the format whatever its letter case.
    const SV::String extension = ExtensionOf(file);
    const ImageFormatDescription* format = nullptr;
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end() && !format; ++it)
        if (!extension.IsEmpty() && it->GetExtension().IEquals(extension)) format = &*it;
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
        command.reset(new ImageSaveAsCommand(&data, image, target, file));
    } else {
        ChangeCurrentPath(XGetPath(file), 6);
        ChangeCurrentFilter(filter, 6);
        command.reset(new ImageExportAsCommand(&data, image, target, file, m_exportParameter));
    }
    return command->Do();
}

bool ImageDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    if (filter.IEquals("VEXA Data Format")) return false;
    ImageDocData* image = GetImageDocData(&data);
    if (!image || !image->HasData()) return false;
    DIBExportToFileCommand command(const_cast<XData&>(data),
                                   new ImageDIBExportCreator(*image, m_dibExportParameter), file,
                                   filter);
    return command.Do();
}

int32_t ImageDoc::EditCopyContent(XEdit*)
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    ImageDocData* image = GetImageDocData(data);
    if (!image || !image->HasData()) return 0;
    DIBExportToClipboardCommand command(*data,
                                        new ImageDIBExportCreator(*image, m_dibExportParameter));
    command.Do();
    return 1;
}
