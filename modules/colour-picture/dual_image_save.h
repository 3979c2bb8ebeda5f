#pragma once
// Writing the grey image of a colour picture evaluation to an image file:
// Save As writes it unchanged and the evaluation reads from the new file
// afterwards; raw export writes a turned and level-converted copy through
// the image output library's converters and leaves the evaluation as it is.

#include "framework/data/x_command.h"
#include "framework/extension/smart_loadable.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/sv_string.h"

class DualImageDocData;
class ImageFileAccess;

class ColorImageSaveAsCommand : public XCommand
{
public:
    ColorImageSaveAsCommand(XData* data, DualImageDocData* document,
                            const SmartLoadableFromLibrary<ImageFileAccess>& target,
                            const SV::String& file);
    ColorImageSaveAsCommand(const ColorImageSaveAsCommand&) = default;
    ~ColorImageSaveAsCommand() override;

    XCommand* clone() const override { return new ColorImageSaveAsCommand(*this); }
    bool DoAction() override;

private:
    DualImageDocData* m_document;
    SmartLoadableFromLibrary<ImageFileAccess> m_target;
    SV::String m_file;
};

class ColorImageExportAsCommand : public XCommand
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
    bool DoAction() override;

private:
    // The settings without a dialog for a format of its own values, else
    // the user's choice; false when cancelled.
    bool AskExportSettings();

    DualImageDocData* m_document;
    SmartLoadableFromLibrary<ImageFileAccess> m_target;
    SV::String m_file;
    ImageExportParameter* m_parameter;
};
