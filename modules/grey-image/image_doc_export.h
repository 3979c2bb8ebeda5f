#pragma once
// Writing the grey image of an evaluation to an image file: Save As writes
// it unchanged, with the display's levels, and tells the other extensions
// of the new raw data; Export As writes a turned and level-converted copy
// and leaves the evaluation as it is.

#include "image/output/export/gray_image_save.h"

class ImageDocData;

class ImageSaveAsCommand : public GrayImageSaveAsCommand
{
public:
    ImageSaveAsCommand(XData* data, ImageDocData* image,
                       const SmartLoadableFromLibrary<ImageFileAccess>& target,
                       const SV::String& file);
    ImageSaveAsCommand(const ImageSaveAsCommand&) = default;
    ~ImageSaveAsCommand() override;

    XCommand* clone() const override { return new ImageSaveAsCommand(*this); }
};

class ImageExportAsCommand : public GrayImageExportAsCommand
{
public:
    ImageExportAsCommand(XData* data, ImageDocData* image,
                         const SmartLoadableFromLibrary<ImageFileAccess>& target,
                         const SV::String& file, ImageExportParameter& parameter);
    ImageExportAsCommand(const ImageExportAsCommand&) = default;
    ~ImageExportAsCommand() override;

    XCommand* clone() const override { return new ImageExportAsCommand(*this); }
};
