#pragma once
// The colour picture document's bitmap export: the overlaid display, the
// grey image alone or the resampled underlying picture, with overlays and
// bars, to a file or the clipboard.

#include "image/output/export/dlg_dib_export.h"
#include "image/output/export/gray_scale_dib_export_creator.h"

class DualImageDocData;

// The export dialog with its choice of the picture: "Overlaid Display",
// "Image" or "Underlying Picture" (the bitmap index plus one).
class DlgDualImageDIBExport : public DlgDIBExport
{
public:
    DlgDualImageDIBExport(SV::Window* parent, const SV::ResId& resource, long flags);
    ~DlgDualImageDIBExport() override;
};

class DualImageDIBExportCreator : public GrayScaleDIBExportCreator
{
public:
    // Bitmap indices of the export settings.
    enum : short
    {
        DIB_OVERLAID = -1,
        DIB_IMAGE = 0,
        DIB_PICTURE = 1,
    };

    // Neither is owned; the document's settings keep the user's last choice.
    DualImageDIBExportCreator(DualImageDocData& data, DIBExportParameter& moduleParameter);
    ~DualImageDIBExportCreator() override;

    PackedDIB* CreateImageDIB(const DIBExportParameter& parameter,
                              DIBExportCommand* command) override;

protected:
    DlgDIBExport* CreateDialog(SV::Window* parent) override;
    // The picture alone gets no grey-scale bar.
    bool WithColorBar(const DIBExportParameter& parameter) const override;

private:
    DualImageDocData* m_dual;
};
