/*
 * Turns the document's save, export and copy requests into commands and runs them at once. SaveDoc
 * builds one target from the image's file access and hands it to either the save or the export
 * command, whose constructors only fix the arguments of their base classes. ExportDoc and
 * EditCopyContent both render through an ImageDIBExportCreator with the document's
 * m_dibExportParameter, one into a file and the other onto the clipboard.
 */
#include "modules/grey-image/image_doc_export.h"

#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/access/image_file_access.h"
#include "image/output/export/dib_export_command.h"
#include "modules/grey-image/image_dib_export_creator.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"

#include <memory>

ImageSaveAsCommand::ImageSaveAsCommand(XData* data, ImageDocData* image,
                                       const SmartLoadableFromLibrary<ImageFileAccess>& target,
                                       const SV::String& file)
    : GrayImageSaveAsCommand(data, image, target, file, true, ImageDoc::XID)
{
}

ImageSaveAsCommand::~ImageSaveAsCommand() = default;

ImageExportAsCommand::ImageExportAsCommand(XData* data, ImageDocData* image,
                                           const SmartLoadableFromLibrary<ImageFileAccess>& target,
                                           const SV::String& file, ImageExportParameter& parameter)
    : GrayImageExportAsCommand(data, image, target, file, &parameter,
                               Dialog{ImageDoc::XID, 0, true})
{
}

ImageExportAsCommand::~ImageExportAsCommand() = default;

// ---------------------------------------------------------------- the document's entry

bool ImageDoc::SaveDoc(XData& data, const SV::String& file, const SV::String& filter, bool saveAs)
{
    ImageDocData* image = GetImageDocData(&data);
    // The target is derived from the image's own file access, so a part without one cannot be
    // saved, even if it has data.
    if (!image || !image->GetFileAccess()) return false;
    SmartLoadableFromLibrary<ImageFileAccess> target =
        GrayImageSave::MakeTarget(image->GetFileAccess(), file, filter);
    std::unique_ptr<XCommand> command;
    if (saveAs) {
        command.reset(new ImageSaveAsCommand(&data, image, target, file));
    } else {
        // Only an export updates the current path and filter, both under index 6; Save As leaves
        // them alone. They are changed before the command runs, so a failed export has changed
        // them too.
        ChangeCurrentPath(XGetPath(file), 6);
        ChangeCurrentFilter(filter, 6);
        // The command gets the address of the document's m_exportParameter, not a copy, so the
        // document must outlive it.
        command.reset(new ImageExportAsCommand(&data, image, target, file, m_exportParameter));
    }
    return command->Do();
}

bool ImageDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    // This format is refused before the image is looked up, so the caller gets false whatever the
    // evaluation holds.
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
    // The result of Do is not passed on: 1 tells that a copy was started, 0 that there was nothing
    // to copy.
    command.Do();
    return 1;
}
