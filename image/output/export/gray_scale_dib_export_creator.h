#pragma once
// The bitmap export of an image document whose view shows a grey image:
// the settings dialog (size, resolution, area, overlays, bars, exposure
// marks) filled from the image and its view, the output device and
// rectangles of the command, and the overlays and grey-scale bar drawn over
// the exported picture. The module supplies the picture itself.

#include "image/output/export/dib_export_command.h"

class DlgDIBExport;
class GrayScaleImage;
class XData;

namespace SV {
class Window;
}

class GrayScaleDIBExportCreator : public DIBExportCreator
{
public:
    static constexpr uint16_t RID_DIALOG = 256;

    // None is owned; the module's parameter keeps the user's last choice.
    // The dialog comes from the resources of the document of that id.
    GrayScaleDIBExportCreator(GrayScaleImage& image, XData* data, short xid,
                              DIBExportParameter& moduleParameter);
    ~GrayScaleDIBExportCreator() override;

    bool SetupExport(DIBExportParameter& parameter, DIBExportCommand* command) override;
    bool PaintExportOverlays(const DIBExportParameter& parameter,
                             DIBExportCommand* command) override;
    // The overlays and the bar only draw: the composition goes in bands.
    bool ComposesInBands() const override { return true; }

    // The output size of an image side of that many pixels of that size
    // (millimetres) at that resolution, rounded half away from zero.
    static int32_t ExportPixels(int32_t pixels, double pixelSize, double dpi);

protected:
    // The module's dialog, built with its resources active.
    virtual DlgDIBExport* CreateDialog(SV::Window* parent);
    // Whether the grey-scale bar goes onto the picture.
    virtual bool WithColorBar(const DIBExportParameter& parameter) const;

    GrayScaleImage* m_image;
    XData* m_data;
    short m_xid;
    DIBExportParameter* m_moduleParameter;
};
