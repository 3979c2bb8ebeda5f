/*
 * Collects and prints the pages of the grey image. CollectPages picks the settings, adjusts them
 * and hands a copy to a collector, which creates an ImageDocPrintItem for the page. The item takes
 * the view's rectangle, rotation and resolution when it is built, but reads the palette, colour
 * bar and overlays from the image part later. Item and collector hold a plain pointer to that
 * part, so it has to outlive both.
 */
#include "modules/grey-image/image_doc_print.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/print_job.h"
#include "gui/x_pen.h"
#include "gui/x_printer.h"
#include "image/output/print/print_overlays.h"
#include "modules/grey-image/image_doc.h"
#include "modules/grey-image/image_doc_data.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <cmath>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

} // namespace

// ---- ImageDocPrintItem ----

ImageDocPrintItem::ImageDocPrintItem(const ImageDocData& image,
                                     const ImagePrintParameter& parameter)
    : GrayScaleDataPrintItem(image, parameter), m_image(&image)
{
    const XOutput& view = image.GetOutput();
    // The visible area and, below, the rotation are stored in the item here, so scrolling or
    // turning the view afterwards does not change them in an item already built.
    m_rawDataRect = view.GetRawDataRect();
    if (std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData()) {
        // Right and bottom are inclusive: 2048 columns give a right edge of 2047. A width or
        // height of 0 gives EMPTY instead of -1. Without raw data the rectangle keeps its initial
        // value.
        const int64_t width = raw->GetDataWidth(), height = raw->GetDataHeight();
        m_fullDataRect = LRect(0, 0, width > 0 ? int32_t(width - 1) : LRect::EMPTY,
                               height > 0 ? int32_t(height - 1) : LRect::EMPTY);
    }
    m_rotOp = image.GetRotOp();
    SetResUnit(image.GetViewResolution());
}

ImageDocPrintItem::~ImageDocPrintItem() = default;

void ImageDocPrintItem::PrintItemOverlays(XPrinter* printer, bool colorDevice)
{
    // Passing 1 asks for coloured overlays on a colour printer; 0 gives black ones with a white
    // outline.
    if (printer) m_image->PrintOverlays(*printer, colorDevice ? 1 : 0);
}

void ImageDocPrintItem::PrintColorBars(XPrinter* printer)
{
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) return;
    const SRect& r = m_imageDeviceRect;
    // The bar is anchored at the image's bottom right corner on the page. An EMPTY edge is a
    // marker and no coordinate, so the opposite edge replaces it: left 100 with an empty right
    // gives x = 100.
    const short x = r.Right() == SRect::EMPTY ? r.Left() : r.Right();
    const short y = r.Bottom() == SRect::EMPTY ? r.Top() : r.Bottom();
    m_image->DrawColorBar(device, SV::T_POINT<short>(x, y), m_charSize);
}

void ImageDocPrintItem::PreparePrint()
{
    // Built here and not in the constructor, so the palette follows the display settings as they
    // are when printing is prepared. Over- and underflow colours depend on the print setting, not
    // on the view.
    m_palette = m_image->GetDisplayData().BuildPalette(m_parameter.GetShowOverexposed(),
                                                       GrayScaleData::OverflowColor(),
                                                       GrayScaleData::UnderflowColor());
}

void ImageDocPrintItem::FinishPrint() {}

// ---- ImageDocPageCollector ----

ImageDocPageCollector::ImageDocPageCollector(XData& data, short senderId,
                                             const ImagePrintParameter& parameter,
                                             const ImageDocData& image)
    : SingleImagePageCollector(data, senderId, parameter), m_image(&image)
{
}

ImageDocPageCollector::~ImageDocPageCollector() = default;

ImagePrintItem* ImageDocPageCollector::CreateImagePrintItem(XPrintList*)
{
    return new ImageDocPrintItem(*m_image, m_parameter);
}

// ---- the document and its evaluation part ----

bool ImageDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES purpose)
{
    ImageDocData* image = GetImageDocData(&data);
    // An evaluation without a grey image adds no pages, which counts as success.
    if (!image) return true;
    // Printing and preview use the document's settings; each other purpose, such as
    // COLLECT_PROTOCOL_PRINT, uses those stored with the evaluation.
    const bool documentSettings = purpose == COLLECT_PRINT || purpose == COLLECT_PREVIEW;
    ImagePrintParameter& settings =
        documentSettings ? m_printParameter : image->GetPrintParameter();
    // Printing bins the image down to the printer; the preview does not.
    settings.SetDoBinning(purpose == COLLECT_PRINT || purpose == COLLECT_PROTOCOL_PRINT);
    // settings is a reference, so binning, centring and comment are changed in the document's or
    // the evaluation's own parameters and stay that way after the call.
    settings.SetCenterOversized(true);
    settings.SetPrintComment(true);
    // The copy is made after the three setters have run; a setter called later would not reach the
    // collector through it.
    ImageDocPageCollector collector(data, XID, ImagePrintParameter(settings), *image);
    return collector.CollectPages(list);
}

void ImageDocData::PrintOverlays(XPrinter& printer, unsigned short flags) const
{
    if (XData* data = GetXData())
        ImagePrintUtil::PrintOverlays(printer, flags, *data, ImageDoc::XID);
}
