#pragma once
// The multi-channel image's part of the bitmap export: it asks for the
// settings (size, resolution, area, overlays), renders the composed picture
// of the visible channels and draws every extension's overlays over it.

#include "image/output/export/dib_export_command.h"

class MultiGrayScaleImageDocData;
class XData;

class MultiGrayScaleImageDIBExportCreator : public DIBExportCreator
{
public:
    static constexpr uint16_t RID_DIALOG = 256;

    // Neither is owned; the document's parameter keeps the last choice.
    MultiGrayScaleImageDIBExportCreator(MultiGrayScaleImageDocData& part,
                                        DIBExportParameter& documentParameter);

    // A new creator for the evaluation's multi-channel part, or null.
    static MultiGrayScaleImageDIBExportCreator* Create(const XData& data,
                                                       DIBExportParameter& documentParameter);

    bool SetupExport(DIBExportParameter& parameter, DIBExportCommand* command) override;
    PackedDIB* CreateImageDIB(const DIBExportParameter& parameter,
                              DIBExportCommand* command) override;
    bool PaintExportOverlays(const DIBExportParameter& parameter,
                             DIBExportCommand* command) override;

private:
    MultiGrayScaleImageDocData* m_part;
    DIBExportParameter* m_documentParameter;
};
