#pragma once
// The grey image module's printing: the print item of the image (its
// bitmap through the grey-scale data, its palette, grey-scale bar and
// overlays) and the page collector that creates it.

#include "image/output/print/image_print_item.h"

class ImageDocData;

class ImageDocPrintItem : public GrayScaleDataPrintItem
{
public:
    ImageDocPrintItem(const ImageDocData& image, const ImagePrintParameter& parameter);
    ~ImageDocPrintItem() override;

    void PrintItemOverlays(XPrinter* printer, bool colorDevice) override;
    void PrintColorBars(XPrinter* printer) override;
    void PreparePrint() override;
    void FinishPrint() override;

    const SV::Palette& GetPalette() const { return m_palette; }

private:
    const ImageDocData* m_image;
};

class ImageDocPageCollector : public SingleImagePageCollector
{
public:
    ImageDocPageCollector(XData& data, short senderId, const ImagePrintParameter& parameter,
                          const ImageDocData& image);
    ~ImageDocPageCollector() override;

protected:
    ImagePrintItem* CreateImagePrintItem(XPrintList* list) override;

private:
    const ImageDocData* m_image;
};
