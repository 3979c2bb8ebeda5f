#pragma once
// Writing the grey image of an evaluation to an image file: Save As writes
// it unchanged and the evaluation reads from the new file afterwards;
// Export As writes a turned and level-converted copy and leaves the
// evaluation as it is.

#include "framework/data/x_command.h"
#include "framework/extension/smart_loadable.h"
#include "image/output/export/raw_export_util.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class ImageDataConverter;
class ImageDocData;
class ImageFileAccess;
class ImageFormatDescription;
class ImageFormatInfo;
class XData;

class ImageSaveAsCommand : public XCommand
{
public:
    ImageSaveAsCommand(XData* data, ImageDocData* image,
                       const SmartLoadableFromLibrary<ImageFileAccess>& target,
                       const SV::String& file);
    ImageSaveAsCommand(const ImageSaveAsCommand&) = default;
    ~ImageSaveAsCommand() override;

    XCommand* clone() const override { return new ImageSaveAsCommand(*this); }
    bool DoAction() override;

private:
    ImageDocData* m_image;
    SmartLoadableFromLibrary<ImageFileAccess> m_target;
    SV::String m_file;
};

class ImageExportAsCommand : public XCommand
{
public:
    ImageExportAsCommand(XData* data, ImageDocData* image,
                         const SmartLoadableFromLibrary<ImageFileAccess>& target,
                         const SV::String& file, ImageExportParameter& parameter);
    ImageExportAsCommand(const ImageExportAsCommand&) = default;
    ~ImageExportAsCommand() override;

    XCommand* clone() const override { return new ImageExportAsCommand(*this); }
    bool DoAction() override;

private:
    // The settings without a dialog for a format of its own values, else
    // the user's choice; false for nothing to write.
    bool AskExportSettings();

    ImageDocData* m_image;
    SmartLoadableFromLibrary<ImageFileAccess> m_target;
    SV::String m_file;
    ImageExportParameter* m_parameter;
};
