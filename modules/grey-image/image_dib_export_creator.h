#pragma once
// The grey image's part of the bitmap export: it asks for the settings
// (size, resolution, area, overlays, bars, exposure marks), renders the
// image with its display curve and palette and draws the overlays and the
// grey-scale bar over it.

#include "image/output/export/dib_export_command.h"

class ImageDocData;

class ImageDIBExportCreator : public DIBExportCreator
{
public:
    static constexpr uint16_t RID_DIALOG = 256;

    // Neither is owned; the module's parameter keeps the user's last
    // choice.
    ImageDIBExportCreator(ImageDocData& image, DIBExportParameter& moduleParameter);

    bool SetupExport(DIBExportParameter& parameter, DIBExportCommand* command) override;
    PackedDIB* CreateImageDIB(const DIBExportParameter& parameter,
                              DIBExportCommand* command) override;
    bool PaintExportOverlays(const DIBExportParameter& parameter,
                             DIBExportCommand* command) override;

private:
    ImageDocData* m_image;
    DIBExportParameter* m_moduleParameter;
};
