/*
 * Saves the grey image by building a command and running it at once. SaveDoc derives the target
 * from the evaluation's current file access, the file name and the filter, then chooses Save As or
 * raw export. Both command classes just pass this module's arguments to the shared grey image
 * commands, which do the writing.
 */
#include "modules/colour-picture/dual_image_save.h"

#include "base/string_util.h"
#include "framework/data/x_data.h"
#include "image/access/image_file_access.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"

#include <memory>

ColorImageSaveAsCommand::ColorImageSaveAsCommand(
    XData* data, DualImageDocData* document,
    const SmartLoadableFromLibrary<ImageFileAccess>& target, const SV::String& file)
    : GrayImageSaveAsCommand(data, document, target, file, false, 0)
{
}

ColorImageSaveAsCommand::~ColorImageSaveAsCommand() = default;

ColorImageExportAsCommand::ColorImageExportAsCommand(
    XData* data, DualImageDocData* document,
    const SmartLoadableFromLibrary<ImageFileAccess>& target, const SV::String& file,
    ImageExportParameter* parameter)
    : GrayImageExportAsCommand(data, document, target, file, parameter,
                               Dialog{DualImageDoc::XID, RID_DIALOG, false})
{
}

ColorImageExportAsCommand::~ColorImageExportAsCommand() = default;

// ---------------------------------------------------------------- the document's entry

bool DualImageDoc::SaveDoc(XData& data, const SV::String& file, const SV::String& filter,
                           bool saveAs)
{
    DualImageDocData* part = GetDualImageDocData(&data);
    // The target is derived from the current file access, so without one the save fails before
    // anything is changed.
    if (!part || !part->GetFileAccess()) return false;
    SmartLoadableFromLibrary<ImageFileAccess> target =
        GrayImageSave::MakeTarget(part->GetFileAccess(), file, filter);
    std::unique_ptr<XCommand> command;
    if (saveAs) {
        command.reset(new ColorImageSaveAsCommand(&data, part, target, file));
    } else {
        // Raw export also makes its folder and filter the current ones; the Save As branch leaves
        // both alone.
        ChangeCurrentPath(XGetPath(file), 6);
        ChangeCurrentFilter(filter, 6);
        command.reset(new ColorImageExportAsCommand(&data, part, target, file, &m_exportParameter));
    }
    // The command's result is the save's result, and the command is freed on return.
    return command->Do();
}
