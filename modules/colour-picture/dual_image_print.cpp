/*
 * Turns an evaluation into printed pages. CollectPages chooses and adjusts the settings, then runs
 * one collector for a mixed page or up to two in turn for separate pages. Each collector creates a
 * print item bound to the same evaluation. The picture and mixed items ask the evaluation's view
 * interface for a bitmap resampled to the printer; the grey item prepares a palette and leaves its
 * pixels to the base class. Items and collectors keep plain pointers to the evaluation, so it must
 * outlive them.
 */
#include "modules/colour-picture/dual_image_print.h"

#include "framework/data/x_data.h"
#include "gui/prop_list_print.h"
#include "gui/x_output.h"
#include "gui/x_printer.h"
#include "image/access/image_file_access.h"
#include "image/output/print/print_overlays.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_print_parameter.h"
#include "modules/colour-picture/dual_image_view_interface.h"
#include "platform/sv/output_device.h"

#include <memory>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

// The full extent of the grey image, or a rectangle whose right and bottom edges are EMPTY while
// no raw data is loaded.
LRect GreyRect(const DualImageDocData& data)
{
    std::shared_ptr<GrayScaleImageRawData> raw = data.GetImageRawData();
    if (!raw) return LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
    return DualImageDocData::ImageRect(raw->GetDataWidth(), raw->GetDataHeight());
}

// The right-bottom corner of a rectangle (an empty edge counts as the left or top).
SV::T_POINT<short> RightBottom(const SRect& r)
{
    // EMPTY is a marker and not a coordinate; used as one it would misplace the colour bar
    // anchored here. With Left 40 and an EMPTY right edge, x becomes 40.
    return SV::T_POINT<short>(r.Right() == SRect::EMPTY ? r.Left() : r.Right(),
                              r.Bottom() == SRect::EMPTY ? r.Top() : r.Bottom());
}

// Shared by the three items. A null printer draws nothing, and the colour flag becomes the flags
// word 1 or 0.
void Overlays(const DualImageDocData& data, XPrinter* printer, bool colorDevice)
{
    if (printer) data.PrintOverlays(*printer, colorDevice ? 1 : 0);
}

// A bitmap of the packed picture, empty when none was built.
SV::Bitmap ToBitmap(PackedDIB* built)
{
    SV::Bitmap bitmap;
    // The view's builders return a raw pointer that the caller owns. It is taken over here and
    // freed on return, after its bits have been put into the bitmap; a null or invalid picture
    // leaves the bitmap empty.
    std::unique_ptr<PackedDIB> dib(built);
    if (dib && dib->isValid()) dib->SetBitmapBits(bitmap);
    return bitmap;
}

// The item's place and scale of the view: orientation, resolution and the
// two rectangles.
void SetupItem(ImagePrintItem& item, const DualImageDocData& data, bool fromView)
{
    item.SetRotOp(data.GetRotOp());
    item.SetResUnit(data.GetViewResolution());
    const XOutput& view = data.GetOutput();
    item.SetRawDataRect(view.GetRawDataRect());
    // The mixed item passes true and covers the view's full rectangle. The items for separate
    // pages pass false and cover just the grey image's own extent, even if the view spans a
    // different area.
    item.SetFullDataRect(fromView ? view.GetFullDataRect() : GreyRect(data));
}

// A parameter block of one image file's properties.
ParameterPrintItem* FileParameterItem(const ImagePrintParameter& parameter,
                                      const SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    // Null means no parameter block: either the setting is off or the image has no file access
    // whose properties could be listed. Otherwise the new item is handed to the caller.
    if (!parameter.GetPrintParameter() || !access) return nullptr;
    auto* item = new ParameterPrintItem(parameter.GetLandscape(), 0);
    PropertyList properties;
    access->AddProperties(properties, ImageFileAccess::PROPERTY_IMAGE);
    item->SetParameterList(properties);
    item->SetFlags(ParameterPrintItem::SINGLE_COLUMN, true);
    // The flag is the inverse of the setting: with comments wanted, NO_COMMENT is set to false.
    item->SetFlags(ParameterPrintItem::NO_COMMENT, !parameter.GetPrintComment());
    return item;
}

} // namespace

// ---------------------------------------------------------------- grey image

GrayScaleChannelPrintItem::GrayScaleChannelPrintItem(const DualImageDocData& data,
                                                     const ImagePrintParameter& parameter)
    : GrayScaleDataPrintItem(data, parameter), m_data(&data)
{
    SetupItem(*this, data, false);
}

GrayScaleChannelPrintItem::~GrayScaleChannelPrintItem() = default;

void GrayScaleChannelPrintItem::PrintItemOverlays(XPrinter* printer, bool colorDevice)
{
    Overlays(*m_data, printer, colorDevice);
}

void GrayScaleChannelPrintItem::PrintColorBars(XPrinter* printer)
{
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    // The bar is anchored at the right-bottom corner of the printed image, so m_imageDeviceRect
    // must already hold the image's place when this runs.
    if (device) m_data->DrawColorBar(device, RightBottom(m_imageDeviceRect), m_charSize);
}

void GrayScaleChannelPrintItem::PreparePrint()
{
    // The palette comes from the evaluation's display data, but whether overexposed pixels are
    // marked is decided by the print settings.
    m_palette = m_data->GetDisplayData().BuildPalette(m_parameter.GetShowOverexposed(),
                                                      GrayScaleData::OverflowColor(),
                                                      GrayScaleData::UnderflowColor());
}

// ---------------------------------------------------------------- picture

ColorChannelPrintItem::ColorChannelPrintItem(const DualImageDocData& data,
                                             const ImagePrintParameter& parameter)
    : ImagePrintItem(parameter), m_data(&data)
{
    SetupItem(*this, data, false);
    // No bar is counted for the picture, which matches this class's empty PrintColorBars. The two
    // must be changed together.
    SetColorBarsCount(0);
}

ColorChannelPrintItem::~ColorChannelPrintItem() = default;

void ColorChannelPrintItem::PrintItemOverlays(XPrinter* printer, bool colorDevice)
{
    Overlays(*m_data, printer, colorDevice);
}

SV::Bitmap ColorChannelPrintItem::BuildBitmap(const LRect& raw, const SRect& device, short rotOp,
                                              const SV::Fraction& scale)
{
    DualImageViewInterface* view = m_data->getDualImageViewInterface();
    // Without a view interface nothing can resample the picture, and the item gets an empty
    // bitmap.
    if (!view) return SV::Bitmap();
    // A temporary output maps the raw part to the device rectangle in the wanted orientation. The
    // resampling thus runs at the printer's size and leaves the view's own output and cached
    // pictures alone.
    const XOutput output(raw, device, rotOp);
    return ToBitmap(view->ResamplePicture(output, raw, device, scale));
}

// ---------------------------------------------------------------- both mixed

OverlaidImagePrintItem::OverlaidImagePrintItem(const DualImageDocData& data,
                                               const ImagePrintParameter& parameter)
    : ImagePrintItem(parameter), m_data(&data)
{
    SetupItem(*this, data, true);
    // One bar, for the grey values mixed into the page; PrintColorBars draws it.
    SetColorBarsCount(1);
}

OverlaidImagePrintItem::~OverlaidImagePrintItem() = default;

void OverlaidImagePrintItem::PrintItemOverlays(XPrinter* printer, bool colorDevice)
{
    Overlays(*m_data, printer, colorDevice);
}

void OverlaidImagePrintItem::PrintColorBars(XPrinter* printer)
{
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (device) m_data->DrawColorBar(device, RightBottom(m_imageDeviceRect), m_charSize);
}

SV::Bitmap OverlaidImagePrintItem::BuildBitmap(const LRect& raw, const SRect& device, short rotOp,
                                               const SV::Fraction& scale)
{
    DualImageViewInterface* view = m_data->getDualImageViewInterface();
    if (!view) return SV::Bitmap();
    const XOutput output(raw, device, rotOp);
    // This must be the overload that takes an output. The one with just a rectangle would build
    // for the view's own output and zoom.
    return ToBitmap(view->BuildOverlaidDIB(output, device, scale));
}

// ---------------------------------------------------------------- collectors

GrayScaleChannelPageCollector::GrayScaleChannelPageCollector(XData& data,
                                                             const ImagePrintParameter& parameter,
                                                             const DualImageDocData& document)
    : SingleImagePageCollector(data, DualImageDoc::XID, parameter), m_document(&document)
{
    SetTitle(SV::String("Image"));
}

GrayScaleChannelPageCollector::~GrayScaleChannelPageCollector() = default;

ImagePrintItem* GrayScaleChannelPageCollector::CreateImagePrintItem(XPrintList*)
{
    return new GrayScaleChannelPrintItem(*m_document, m_parameter);
}

ParameterPrintItem* GrayScaleChannelPageCollector::CreateParameterPrintItem(XPrintList*)
{
    return FileParameterItem(m_parameter, m_document->GetFileAccess());
}

ColorChannelPageCollector::ColorChannelPageCollector(XData& data,
                                                     const DualImagePrintParameter& parameter,
                                                     const DualImageDocData& document)
    : SingleImagePageCollector(data, DualImageDoc::XID, parameter), m_document(&document)
{
    SetTitle(SV::String("Underlying Picture"));
    // The picture's own switch replaces the print-image setting in this collector's parameters.
    // With the image off and the picture on, the setting would otherwise say false for a page that
    // is wanted.
    m_parameter.SetPrintImage(parameter.GetPrintPicture());
}

ColorChannelPageCollector::~ColorChannelPageCollector() = default;

ImagePrintItem* ColorChannelPageCollector::CreateImagePrintItem(XPrintList*)
{
    return new ColorChannelPrintItem(*m_document, m_parameter);
}

ParameterPrintItem* ColorChannelPageCollector::CreateParameterPrintItem(XPrintList*)
{
    // The block describes the underlying picture's file, not the file of the grey image.
    return FileParameterItem(m_parameter, m_document->GetColorImageData().GetFileAccess());
}

// Unlike the other two collectors, this one does not override CreateParameterPrintItem, so the
// parameter block is left to the base class.
OverlaidImagePageCollector::OverlaidImagePageCollector(XData& data,
                                                       const ImagePrintParameter& parameter,
                                                       const DualImageDocData& document)
    : SingleImagePageCollector(data, DualImageDoc::XID, parameter), m_document(&document)
{
    SetTitle(SV::String("Parameter"));
}

OverlaidImagePageCollector::~OverlaidImagePageCollector() = default;

ImagePrintItem* OverlaidImagePageCollector::CreateImagePrintItem(XPrintList*)
{
    return new OverlaidImagePrintItem(*m_document, m_parameter);
}

// ---------------------------------------------------------------- the document's entry

namespace DualImagePrint {

void PrepareSettings(DualImagePrintParameter& settings, int kind)
{
    // Binning is switched on for the two printing kinds and off for the others, such as
    // COLLECT_PREVIEW, whatever the settings held before.
    settings.SetDoBinning(kind == COLLECT_PRINT || kind == COLLECT_PROTOCOL_PRINT);
    settings.SetCenterOversized(true);
    // A mixed page needs both images. With the image on, the picture off and VIEW_OVERLAID chosen,
    // the mode becomes VIEW_SEPARATE, and CollectPages then prints the grey page alone.
    if (!settings.GetPrintImage() || !settings.GetPrintPicture())
        settings.SetViewMode(DualImagePrintParameter::VIEW_SEPARATE);
}

} // namespace DualImagePrint

bool DualImageDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    DualImageDocData* document = GetDualImageDocData(&data);
    // A data set without an evaluation is no failure; it merely adds no pages.
    if (!document) return true;
    // Direct printing and its preview follow the document's settings, while the other kinds follow
    // those stored with the evaluation. The local object is then adjusted for this one collection.
    DualImagePrintParameter settings = kind == COLLECT_PRINT || kind == COLLECT_PREVIEW
                                           ? m_printParameter
                                           : document->GetPrintInfo();
    DualImagePrint::PrepareSettings(settings, kind);
    if (settings.GetViewMode() == DualImagePrintParameter::VIEW_OVERLAID) {
        OverlaidImagePageCollector collector(data, settings, *document);
        return collector.CollectPages(list);
    }
    if (settings.GetPrintImage() && document->HasData()) {
        GrayScaleChannelPageCollector collector(data, settings, *document);
        // The grey page comes first. If its collector returns false, the collection ends before
        // the picture's page.
        if (!collector.CollectPages(list)) return false;
    }
    if (settings.GetPrintPicture() && document->HasColorData()) {
        ColorChannelPageCollector collector(data, settings, *document);
        return collector.CollectPages(list);
    }
    return true;
}

void DualImageDocData::PrintOverlays(XPrinter& printer, unsigned short flags) const
{
    // The overlays are looked up through the XData, so an evaluation without one prints none.
    if (XData* data = GetXData())
        ImagePrintUtil::PrintOverlays(printer, flags, *data, DualImageDoc::XID);
}
