/*
 * Writes a grey image to another file, either as a save that moves the image over to the new file
 * or as an export with converted pixels. MakeTarget prepares the file access that a command
 * receives. Both commands then follow the same order: describe the target, open it, write, and
 * close it on success or discard it when writing failed. Errors end in Fail, which empties the
 * command's target and shows the message, while a cancelled or refused export ends without one.
 */
#include "image/output/export/gray_image_save.h"

#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "framework/x_ids.h"
#include "gui/gdi_util.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/output/export/dlg_raw_export.h"
#include "image/output/export/raw_export_converter.h"
#include "image/output/export/raw_export_util.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <memory>

namespace {

constexpr uint16_t kWriteMode = 3;

using Target = SmartLoadableFromLibrary<ImageFileAccess>;
using RawExportUtil::ActiveName;
using RawExportUtil::Discard;

// Ends a failed command: the target goes and the error is shown with the
// name of the file it was to write.
bool Fail(XERROR error, Target& target)
{
    // The name is read first, because the next line empties the target it comes from. The target
    // is the caller's own handle, so the command holds none after a failure; the constant false
    // lets callers return this call directly.
    const SV::String name = ActiveName(target);
    target = Target();
    XErrorMessage(error, name.GetStr());
    return false;
}

} // namespace

namespace GrayImageSave {

// Looks for the first listed format with the file's extension. If the source can work with that
// format its access is cloned, otherwise a new one is made from file and filter and takes over the
// source's content. The result can be empty, which both commands check before use.
Target MakeTarget(const Target& source, const SV::String& file, const SV::String& filter)
{
    if (!source) return Target();
    const SV::String extension = RawExportUtil::ExtensionOf(file);
    const ImageFormatDescription* format = nullptr;
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end() && !format; ++it)
        if (!extension.IsEmpty() && it->GetExtension().IEquals(extension)) format = &*it;
    XERROR error = XERR_NONE;
    if (format && source->IsCompatibleFormat(*format))
        return Target(ImageFileAccess::Clone(source.get(), &error));
    // The error of the new access shows as the command's own.
    Target target(ImageFileAccess::Make(file, filter, &error, true));
    if (target) target->Copy(*source);
    return target;
}

} // namespace GrayImageSave

// ---------------------------------------------------------------- save as

GrayImageSaveAsCommand::GrayImageSaveAsCommand(XData* data, GrayScaleImage* image,
                                               const Target& target, const SV::String& file,
                                               bool keepLevels, short notifyXId)
    : XCommand(*data), m_image(image), m_target(target), m_file(file), m_keepLevels(keepLevels),
      m_notifyXId(notifyXId)
{
}

GrayImageSaveAsCommand::~GrayImageSaveAsCommand() = default;

// Writes the image to the target and then makes the target the image's own access. The data's
// name, format and time stamp change only after both steps have succeeded, so a failed save leaves
// them as they were.
bool GrayImageSaveAsCommand::DoAction()
{
    if (!m_image || !m_target || !m_image->GetFileAccess()) return Fail(XERR_MEMORY, m_target);
    const Target& source = m_image->GetFileAccess();
    m_target->SetFileInfo(source->GetFileInfo());
    ImageFormatInfo info = m_target->GetFormatInfo();
    const short r = m_image->GetRotOp();
    // The lowest bit of the operation is the flip and the rest counts quarter turns: 5 gives 180
    // degrees, flipped.
    info.SetRotation(short((r / 2) * 90));
    info.SetFlipped((r & 1) != 0);
    info.SetRotOp(r);
    if (m_keepLevels) {
        info.SetLowerLevel(m_image->GetDisplayData().GetLowerLevel());
        info.SetUpperLevel(m_image->GetDisplayData().GetUpperLevel());
    }
    // info is a separate copy, so the changes reach the target only through this call, which has
    // to come before Open.
    m_target->SetFormatInfo(info);
    XERROR error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
    if (!error) {
        // An error from Close counts as a failed save too, so the image is not switched to a file
        // that could not be finished.
        error = m_image->SaveImage(m_target);
        if (!error)
            error = m_target->Close(false);
        else
            Discard(m_target);
    }
    if (error) return Fail(error, m_target);
    // The previous raw data live until every extension has let go.
    std::shared_ptr<GrayScaleImageRawData> previous = m_image->GetImageRawData();
    error = m_image->SetFileAccess(m_target);
    if (error) return Fail(error, m_target);
    XData& data = GetData();
    // An id of 0 means nobody is told. Receivers get a bare pointer to the previous raw data,
    // which this function keeps alive only until it returns; they must not hold on to it without
    // sharing ownership.
    if (m_notifyXId != 0)
        if (XApp* app = XApp::Get())
            app->MsgToAll(m_notifyXId, MSG_COLORS_CHANGED, reinterpret_cast<XParam>(previous.get()),
                          &data);
    data.SetRawDataName(m_target->GetFileInfo().GetActiveFileName(), true);
    data.SetRawDataFormat(m_target->GetFormatDescription().GetName());
    data.SetRawDataTimeStamp(m_target->GetFileInfo().GetImageTimeStamp());
    data.ClearNewMaster();
    return true;
}

// ---------------------------------------------------------------- export as

GrayImageExportAsCommand::GrayImageExportAsCommand(XData* data, GrayScaleImage* image,
                                                   const Target& target, const SV::String& file,
                                                   ImageExportParameter* parameter,
                                                   const Dialog& dialog)
    : XCommand(*data), m_image(image), m_target(target), m_file(file), m_parameter(parameter),
      m_dialog(dialog)
{
}

GrayImageExportAsCommand::~GrayImageExportAsCommand() = default;

// Fills the parameter either directly or through the dialog. False means that the user cancelled
// or that the conversion is refused, and the caller then stops without an error message.
bool GrayImageExportAsCommand::AskExportSettings()
{
    const Target& source = m_image->GetFileAccess();
    const ImageFormatDescription& format = m_target->GetFormatDescription();
    if (source->GetFormatInfo().HasSomeFlags(ImageFormatInfo::FORMAT_CALIBRATED) &&
        format.HasLUT()) {
        const bool convertible = source->IsConvertableFormat(format);
        // If the format's values cannot be converted, the caller's options decide: refuse at once,
        // or go on to the dialog.
        if (!convertible && m_dialog.refuseUnconvertible) return false;
        if (convertible) {
            // The format's own values go as they are.
            m_parameter->SetBitsPerPixel(source->GetFormatInfo().GetBitsPerPixel());
            m_parameter->SetRespectOrientation(true);
            // Signal 2 with conversion 0 marks this direct path; the dialog pairs signal 2 with 5,
            // 6, 7 or 9 instead.
            m_parameter->SetSignal(2);
            m_parameter->SetConversion(0);
            return true;
        }
    }
    m_parameter->SetRespectOrientation(true);
    XApp* app = XApp::Get();
    XDocument* document = app ? app->XDocAtXId(m_dialog.documentXId) : nullptr;
    // The document's resources are active only while the dialog is constructed. The earlier
    // manager is put back right afterwards, before the dialog runs; without a document nothing was
    // switched.
    SV::ResMgr* previous = document ? document->SetResManager() : nullptr;
    auto* parent = app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr;
    std::unique_ptr<DlgRawExport> dialog(new DlgRawExport(
        parent, m_dialog.resource != 0 ? m_dialog.resource : DlgRawExport::RID_DIALOG));
    if (document) SV::Resource::SetResManager(previous);
    dialog->SetData(*m_parameter, *m_image, format);
    GdiUtil::CenterOnParent(*dialog);
    // Only OK yields 1. On any other result depth, signal and conversion stay as they were.
    if (dialog->Execute() != 1) return false;
    dialog->GetData(*m_parameter, *m_image, format);
    return true;
}

// Asks for the settings, then writes the raw data through a converting access. Unlike saving, it
// does not make the target the image's access or touch the document data. The local raw pointer
// keeps the data alive while the converter reads from it.
bool GrayImageExportAsCommand::DoAction()
{
    std::shared_ptr<GrayScaleImageRawData> raw =
        m_image ? m_image->GetImageRawData() : std::shared_ptr<GrayScaleImageRawData>();
    if (!m_target || !m_image || !m_image->GetFileAccess() || !raw || !raw->GetRawAccess() ||
        !m_parameter)
        return Fail(XERR_MEMORY, m_target);
    // Cancelling is no error, so the target is dropped here without going through Fail.
    if (!AskExportSettings()) {
        m_target = Target();
        return false;
    }
    m_target->SetFileInfo(m_image->GetFileAccess()->GetFileInfo());
    // The format information depends on the chosen settings, so it can be built only after the
    // dialog and must be set before Open.
    m_target->SetFormatInfo(RawExportUtil::TargetFormatInfo(*m_image, *m_target, *m_parameter));
    XERROR error = m_target->Open(SV::DirEntry(m_file), kWriteMode, false);
    if (!error) {
        const ImageFormatInfo& target = m_target->GetFormatInfo();
        ImageDataConverter* converter =
            RawExportUtil::ChooseConverter(*m_image, target, *m_parameter);
        // Operation 0 leaves the orientation as stored; otherwise the image's rotation and flip
        // are applied while converting.
        const short op = m_parameter->GetRespectOrientation() ? m_image->GetRotOp() : short(0);
        std::unique_ptr<ConverterAccess> access(
            new ConverterAccess(*raw->GetRawAccess(), target.GetBytesPerPixel(), op, converter));
        error = access->valid() ? m_image->ExportImage(m_target, *access) : XERR_MEMORY;
        // The converting access is released before the target is closed or discarded.
        access.reset();
        if (!error)
            error = m_target->Close(false);
        else
            Discard(m_target);
    }
    if (error) return Fail(error, m_target);
    return true;
}
