#pragma once
// The grey image's part of the bitmap export: it asks for the settings
// (size, resolution, area, overlays, bars, exposure marks), renders the
// image with its display curve and palette and draws the overlays and the
// grey-scale bar over it.

#include "image/output/export/gray_scale_dib_export_creator.h"

class ImageDocData;

class ImageDIBExportCreator : public GrayScaleDIBExportCreator
{
public:
    // Neither is owned; the module's parameter keeps the user's last
    // choice.
    ImageDIBExportCreator(ImageDocData& image, DIBExportParameter& moduleParameter);

    PackedDIB* CreateImageDIB(const DIBExportParameter& parameter,
                              DIBExportCommand* command) override;

private:
    ImageDocData* m_imageData;
};
