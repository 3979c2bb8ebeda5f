#pragma once
// Writing the grey image of a colour picture evaluation to an image file:
// Save As writes it unchanged and the evaluation reads from the new file
// afterwards; raw export writes a turned and level-converted copy and
// leaves the evaluation as it is.

#include "image/output/export/gray_image_save.h"

class DualImageDocData;

class ColorImageSaveAsCommand : public GrayImageSaveAsCommand
{
public:
    ColorImageSaveAsCommand(XData* data, DualImageDocData* document,
                            const SmartLoadableFromLibrary<ImageFileAccess>& target,
                            const SV::String& file);
    ColorImageSaveAsCommand(const ColorImageSaveAsCommand&) = default;
    ~ColorImageSaveAsCommand() override;

    XCommand* clone() const override { return new ColorImageSaveAsCommand(*this); }
};

class ColorImageExportAsCommand : public GrayImageExportAsCommand
{
public:
    // The raw export dialog of the module.
    static constexpr uint16_t RID_DIALOG = 263;

    ColorImageExportAsCommand(XData* data, DualImageDocData* document,
                              const SmartLoadableFromLibrary<ImageFileAccess>& target,
                              const SV::String& file, ImageExportParameter* parameter);
    ColorImageExportAsCommand(const ColorImageExportAsCommand&) = default;
    ~ColorImageExportAsCommand() override;

    XCommand* clone() const override { return new ColorImageExportAsCommand(*this); }
};
