#pragma once
// Printing a colour picture evaluation: the grey image, the underlying
// picture (resampled as the view shows it) or both mixed, each with the
// image library's frame, bars, parameter block and the overlays of every
// extension. One page collector per product.

#include "image/output/print/image_print_item.h"

class DualImageDocData;
class DualImagePrintParameter;

class GrayScaleChannelPrintItem : public GrayScaleDataPrintItem
{
public:
    GrayScaleChannelPrintItem(const DualImageDocData& data, const ImagePrintParameter& parameter);
    ~GrayScaleChannelPrintItem() override;

    void PrintItemOverlays(XPrinter* printer, bool colorDevice) override;
    void PrintColorBars(XPrinter* printer) override;
    void PreparePrint() override;
    void FinishPrint() override {}

    const SV::Palette& GetPalette() const { return m_palette; }

private:
    const DualImageDocData* m_data;
};

class ColorChannelPrintItem : public ImagePrintItem
{
public:
    ColorChannelPrintItem(const DualImageDocData& data, const ImagePrintParameter& parameter);
    ~ColorChannelPrintItem() override;

    void PrintItemOverlays(XPrinter* printer, bool colorDevice) override;
    void PrintColorBars(XPrinter*) override {}
    void PreparePrint() override {}
    void FinishPrint() override {}
    SV::Bitmap BuildBitmap(const SV::T_RECTANGLE<int32_t>& raw,
                           const SV::T_RECTANGLE<short>& device, short rotOp,
                           const SV::Fraction& scale) override;

private:
    const DualImageDocData* m_data;
};

class OverlaidImagePrintItem : public ImagePrintItem
{
public:
    OverlaidImagePrintItem(const DualImageDocData& data, const ImagePrintParameter& parameter);
    ~OverlaidImagePrintItem() override;

    void PrintItemOverlays(XPrinter* printer, bool colorDevice) override;
    void PrintColorBars(XPrinter* printer) override;
    void PreparePrint() override {}
    void FinishPrint() override {}
    SV::Bitmap BuildBitmap(const SV::T_RECTANGLE<int32_t>& raw,
                           const SV::T_RECTANGLE<short>& device, short rotOp,
                           const SV::Fraction& scale) override;

private:
    const DualImageDocData* m_data;
};

class GrayScaleChannelPageCollector : public SingleImagePageCollector
{
public:
    GrayScaleChannelPageCollector(XData& data, const ImagePrintParameter& parameter,
                                  const DualImageDocData& document);
    ~GrayScaleChannelPageCollector() override;

protected:
    ImagePrintItem* CreateImagePrintItem(XPrintList* list) override;
    // The image file's own properties.
    ParameterPrintItem* CreateParameterPrintItem(XPrintList* list) override;

private:
    const DualImageDocData* m_document;
};

class ColorChannelPageCollector : public SingleImagePageCollector
{
public:
    ColorChannelPageCollector(XData& data, const DualImagePrintParameter& parameter,
                              const DualImageDocData& document);
    ~ColorChannelPageCollector() override;

protected:
    ImagePrintItem* CreateImagePrintItem(XPrintList* list) override;
    // The image file's own properties.
    ParameterPrintItem* CreateParameterPrintItem(XPrintList* list) override;

private:
    const DualImageDocData* m_document;
};

class OverlaidImagePageCollector : public SingleImagePageCollector
{
public:
    OverlaidImagePageCollector(XData& data, const ImagePrintParameter& parameter,
                               const DualImageDocData& document);
    ~OverlaidImagePageCollector() override;

protected:
    ImagePrintItem* CreateImagePrintItem(XPrintList* list) override;

private:
    const DualImageDocData* m_document;
};

namespace DualImagePrint {

// The settings a collection of that kind prints with, adjusted as the
// collection needs them: binning for printing, oversized images centred,
// separate pages when either image is left out.
void PrepareSettings(DualImagePrintParameter& settings, int kind);

} // namespace DualImagePrint
