#pragma once
// Writing the grey image of an evaluation to an image file, as every image
// document does it: Save As writes the image unchanged and the evaluation
// reads from the new file afterwards; Export As writes a turned and
// level-converted copy and leaves the evaluation as it is. The documents
// derive their own commands and set what differs between them.

#include "framework/data/x_command.h"
#include "framework/extension/smart_loadable.h"
#include "image/access/image_file_access.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GrayScaleImage;

namespace GrayImageSave {

// The access that writes the image to that file: a clone of the image's
// own when the file's extension (in any letter case) names a format that
// access can write, else a new one for the filter (or the extension) with
// the state of the image's access; empty when none can be made.
SmartLoadableFromLibrary<ImageFileAccess>
MakeTarget(const SmartLoadableFromLibrary<ImageFileAccess>& source, const SV::String& file,
           const SV::String& filter);

} // namespace GrayImageSave

class GrayImageSaveAsCommand : public XCommand
{
public:
    // keepLevels: the new file keeps the display's lower and upper level.
    // notifyXId: the extension that tells every other one, by message
    // 1005 with the previous raw data, that the image has new raw data; 0
    // for no message.
    GrayImageSaveAsCommand(XData* data, GrayScaleImage* image,
                           const SmartLoadableFromLibrary<ImageFileAccess>& target,
                           const SV::String& file, bool keepLevels, short notifyXId);
    GrayImageSaveAsCommand(const GrayImageSaveAsCommand&) = default;
    ~GrayImageSaveAsCommand() override;

    XCommand* clone() const override { return new GrayImageSaveAsCommand(*this); }
    bool DoAction() override;

private:
    GrayScaleImage* m_image;
    SmartLoadableFromLibrary<ImageFileAccess> m_target;
    SV::String m_file;
    bool m_keepLevels;
    short m_notifyXId;
};

class GrayImageExportAsCommand : public XCommand
{
public:
    // How the export asks for its settings: the document whose resources
    // hold the dialog, the dialog's resource id, and whether a format of
    // values of its own that the target cannot take ends the export (true)
    // or goes to the dialog (false).
    struct Dialog
    {
        short documentXId = 0;
        uint16_t resource = 0; // 0: the library's own dialog record
        bool refuseUnconvertible = true;
    };

    GrayImageExportAsCommand(XData* data, GrayScaleImage* image,
                             const SmartLoadableFromLibrary<ImageFileAccess>& target,
                             const SV::String& file, ImageExportParameter* parameter,
                             const Dialog& dialog);
    GrayImageExportAsCommand(const GrayImageExportAsCommand&) = default;
    ~GrayImageExportAsCommand() override;

    XCommand* clone() const override { return new GrayImageExportAsCommand(*this); }
    bool DoAction() override;

private:
    // The settings without a dialog for a format of its own values, else
    // the user's choice; false for nothing to write.
    bool AskExportSettings();

    GrayScaleImage* m_image;
    SmartLoadableFromLibrary<ImageFileAccess> m_target;
    SV::String m_file;
    ImageExportParameter* m_parameter;
    Dialog m_dialog;
};
