#pragma once
// Printing a multi-channel evaluation: the overlaid view as one composed
// picture with a colour bar per visible channel, a tiled view as one page
// per channel (each with its own parameter block), and the module's two
// print-option panels.

#include "image/output/print/image_print_item.h"
#include "image/output/print/out_print_setup.h"

#include <cstdint>

class MultiGrayScaleImageDocData;
class XData;

// The composed picture of every visible channel.
class MultiGrayScaleImagePrintItem : public ImagePrintItem
{
public:
    MultiGrayScaleImagePrintItem(MultiGrayScaleImageDocData& part,
                                 const ImagePrintParameter& parameter);
    ~MultiGrayScaleImagePrintItem() override;

    void PrintItemOverlays(XPrinter* printer, bool colorDevice) override;
    void PrintColorBars(XPrinter* printer) override;
    void PreparePrint() override {}
    void FinishPrint() override {}
    SV::Bitmap BuildBitmap(const SV::T_RECTANGLE<int32_t>& raw,
                           const SV::T_RECTANGLE<short>& device, short rotOp,
                           const SV::Fraction& scale) override;

private:
    MultiGrayScaleImageDocData* m_part;
};

// One channel in its display palette.
class SingleChannelPrintItem : public GrayScaleDataPrintItem
{
public:
    SingleChannelPrintItem(MultiGrayScaleImageDocData& part, long channel,
                           const ImagePrintParameter& parameter);
    ~SingleChannelPrintItem() override;

    void PrintItemOverlays(XPrinter* printer, bool colorDevice) override;
    void PrintColorBars(XPrinter* printer) override;
    void PreparePrint() override;
    void FinishPrint() override {}
    SV::Bitmap BuildBitmap(const SV::T_RECTANGLE<int32_t>& raw,
                           const SV::T_RECTANGLE<short>& device, short rotOp,
                           const SV::Fraction& scale) override;
    long GetChannelIndex() const { return m_channel; }

private:
    MultiGrayScaleImageDocData* m_part;
    long m_channel;
};

class MultiGrayScaleImagePageCollector : public SingleImagePageCollector
{
public:
    MultiGrayScaleImagePageCollector(XData& data, const ImagePrintParameter& parameter,
                                     MultiGrayScaleImageDocData& part);
    ~MultiGrayScaleImagePageCollector() override;

protected:
    ImagePrintItem* CreateImagePrintItem(XPrintList* list) override;

private:
    MultiGrayScaleImageDocData* m_part;
};

class SingleChannelPageCollector : public SingleImagePageCollector
{
public:
    SingleChannelPageCollector(XData& data, const ImagePrintParameter& parameter,
                               MultiGrayScaleImageDocData& part, long channel);
    ~SingleChannelPageCollector() override;

    // The view's rectangle moved into the channel's frame, cut to its image
    // and moved back.
    static SV::T_RECTANGLE<int32_t> ClipToChannel(const MultiGrayScaleImageDocData& part,
                                                  long channel,
                                                  const SV::T_RECTANGLE<int32_t>& rect);

protected:
    ImagePrintItem* CreateImagePrintItem(XPrintList* list) override;
    ParameterPrintItem* CreateParameterPrintItem(XPrintList* list) override;

private:
    MultiGrayScaleImageDocData* m_part;
    long m_channel;
};

// The full panel: the evaluation's own (protocol) print settings.
class MultiGrayScaleImagePrintSetup : public OutPrintSetup
{
public:
    MultiGrayScaleImagePrintSetup(SV::Window* parent, const SV::ResId& resource);
    ~MultiGrayScaleImagePrintSetup() override;
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
};

// The compact panel of the print dialog: the document's settings.
class MultiGrayScaleImageReducedPrintSetup : public OutReducedPrintSetup
{
public:
    MultiGrayScaleImageReducedPrintSetup(SV::Window* parent, const SV::ResId& resource, long flags);
    ~MultiGrayScaleImageReducedPrintSetup() override;
    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
};
