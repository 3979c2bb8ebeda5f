/*
 * Turns a multi-channel evaluation into print items and serves the panels that edit its print
 * settings. CollectPages picks the settings, then runs either one collector for the composed view
 * or one collector per channel. Each collector creates an item from the document part's current
 * view, and the item later builds its bitmap, overlays and colour bars from that same part. The
 * items keep plain pointers to the part, so it must outlive the print list. Rectangles travel in
 * view coordinates, and a single channel's item adds the channel's offset only when it builds its
 * bitmap.
 */
#include "modules/multi-channel/multi_gray_scale_image_print.h"

#include "base/persist/property_list.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/print_job.h"
#include "gui/prop_list_print.h"
#include "gui/x_printer.h"
#include "image/display/gray_scale_image.h"
#include "image/output/print/image_overlay_print.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_local.h"
#include "platform/sv/output_device.h"
#include "platform/sv/res_mgr.h"

#include <memory>

namespace {

using mchanlocal::Moved;

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using SPoint = SV::T_POINT<short>;

// The two panel ids are also the resource ids the panels are loaded from in CreatePanelWindow.
constexpr unsigned short kFullPanel = 1000;
constexpr unsigned short kReducedPanel = 1010;
constexpr long kVisibleOptions = 6;
constexpr short kPrintDialogKind = 50;
// The grey image document's part (its payload is the grey image).
constexpr short kGreyImagePart = 10;

// The corner a bar stands at: an empty right or bottom side taken as the
// left or top one.
SPoint BarCorner(const SRect& r)
{
    // Each side is tested on its own: a rectangle at (100, 50) with an empty right side and bottom
    // 400 gives (100, 400). Without the test the EMPTY marker itself would be used as a
    // coordinate.
    return SPoint(r.Right() == SRect::EMPTY ? r.Left() : r.Right(),
                  r.Bottom() == SRect::EMPTY ? r.Top() : r.Bottom());
}

} // namespace

// ---------------------------------------------------------------- composed item

MultiGrayScaleImagePrintItem::MultiGrayScaleImagePrintItem(MultiGrayScaleImageDocData& part,
                                                           const ImagePrintParameter& parameter)
    : ImagePrintItem(parameter), m_part(&part)
{
    // The count is taken once, at construction, whereas PrintColorBars asks for the visibility
    // again when it draws. The visibility must not change between the two, or the count and the
    // drawn bars differ.
    int visible = 0;
    for (uint32_t i = 0; i < part.GetChannelCount(); ++i)
        if (part.IsChannelVisible(i)) ++visible;
    m_colorBarsCount = visible;
}

MultiGrayScaleImagePrintItem::~MultiGrayScaleImagePrintItem() = default;

void MultiGrayScaleImagePrintItem::PrintItemOverlays(XPrinter* printer, bool colorDevice)
{
    if (!printer) return;
    // The index -1 says that no single channel is being printed; SingleChannelPrintItem sets its
    // own index at this point. It has to be set before the overlays are printed, because they get
    // nothing but the printer and the flags.
    printer->SetChannel(-1);
    m_part->PrintOverlays(*printer, colorDevice ? 1 : 0);
}

// Draws the bars side by side from the corner of the printed image, in channel order.
void MultiGrayScaleImagePrintItem::PrintColorBars(XPrinter* printer)
{
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) return;
    SPoint at = BarCorner(m_imageDeviceRect);
    for (uint32_t i = 0; i < m_part->GetChannelCount(); ++i) {
        if (!m_part->IsChannelVisible(i)) continue;
        if (GrayScaleData* channel = m_part->GetChannelData(i)) {
            channel->DrawColorBar(device, at, m_charSize);
            // The step is taken only after a bar is drawn, so hidden channels leave no gap. With a
            // character height of 20 the bars stand at x, x + 40 and x + 80.
            at.X() = short(at.X() + 2 * m_charSize.Height());
        }
    }
}

// The scale argument is left unnamed because the output built here already follows from the two
// rectangles.
SV::Bitmap MultiGrayScaleImagePrintItem::BuildBitmap(const LRect& raw, const SRect& device,
                                                     short rotOp, const SV::Fraction&)
{
    SV::Bitmap bitmap;
    // The raw rectangle fitted exactly to the device rectangle.
    const XOutput output(raw, device, rotOp);
    // The composed picture is owned here and freed on return; only its bits go to the bitmap. If
    // there is no picture or it is not valid, the caller gets an empty bitmap.
    std::unique_ptr<PackedDIB> dib(m_part->BuildOverlaidDIB(output, output.GetDeviceDataRect(),
                                                            m_parameter.GetShowOverexposed()));
    if (dib && dib->isValid()) dib->SetBitmapBits(bitmap);
    return bitmap;
}

// ---------------------------------------------------------------- channel item

SingleChannelPrintItem::SingleChannelPrintItem(MultiGrayScaleImageDocData& part, long channel,
                                               const ImagePrintParameter& parameter)
    : GrayScaleDataPrintItem(*part.GetChannelData(uint32_t(channel)), parameter), m_part(&part),
      m_channel(channel)
{
}

SingleChannelPrintItem::~SingleChannelPrintItem() = default;

void SingleChannelPrintItem::PrintItemOverlays(XPrinter* printer, bool colorDevice)
{
    if (!printer) return;
    // Sets the channel for the overlays before they are printed, in contrast to the -1 of the
    // composed picture.
    printer->SetChannel(int32_t(m_channel));
    m_part->PrintOverlays(*printer, colorDevice ? 1 : 0);
}

void SingleChannelPrintItem::PrintColorBars(XPrinter* printer)
{
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) return;
    // One channel has one bar, so the corner is used as it is and nothing advances.
    m_grayScaleData->DrawColorBar(device, BarCorner(m_imageDeviceRect), m_charSize);
}

void SingleChannelPrintItem::PreparePrint()
{
    // The channel as the image shows it, grey or a ramp in its colour, with
    // the over- and under-exposed marks only when the print asks for them.
    const bool marks = m_parameter.GetShowOverexposed();
    const ImageDisplayData& display = m_grayScaleData->GetDisplayData();
    // Grey or colour is one choice for the whole image, but the colour is the channel's own. Both
    // branches pass the same two mark colours, so switching the display mode does not change how
    // the marks look.
    m_palette = m_part->GetCommonParameter().IsGrayscaleDisplay()
                    ? display.BuildPalette(marks, GrayScaleData::OverflowColor(),
                                           GrayScaleData::UnderflowColor())
                    : display.BuildColorPalette(
                          m_part->GetChannelParameter(uint32_t(m_channel)).GetColor(), marks,
                          GrayScaleData::OverflowColor(), GrayScaleData::UnderflowColor());
}

// The raw rectangle arrives in view coordinates, as ClipToChannel returns it. It is moved by the
// channel's offset here, once, before the base class reads the channel's data; moving it earlier
// as well would apply the offset twice.
SV::Bitmap SingleChannelPrintItem::BuildBitmap(const LRect& raw, const SRect& device, short rotOp,
                                               const SV::Fraction& scale)
{
    const SV::T_POINT<int32_t> offset = m_part->GetChannelOffset(uint32_t(m_channel));
    return GrayScaleDataPrintItem::BuildBitmap(Moved(raw, offset.X(), offset.Y()), device, rotOp,
                                               scale);
}

// ---------------------------------------------------------------- collectors

MultiGrayScaleImagePageCollector::MultiGrayScaleImagePageCollector(
    XData& data, const ImagePrintParameter& parameter, MultiGrayScaleImageDocData& part)
    : SingleImagePageCollector(data, MultiGrayScaleImageDoc::XID, parameter), m_part(&part)
{
    SetTitle(SV::String("Parameter"));
}

MultiGrayScaleImagePageCollector::~MultiGrayScaleImagePageCollector() = default;

// Copies the rectangles, resolution and rotation from the part's view, so the print shows the
// section and orientation that are on display at the moment of collecting.
ImagePrintItem* MultiGrayScaleImagePageCollector::CreateImagePrintItem(XPrintList*)
{
    auto* item = new MultiGrayScaleImagePrintItem(*m_part, m_parameter);
    const XOutput& view = m_part->GetOutput();
    item->SetFullDataRect(view.GetFullDataRect());
    item->SetRawDataRect(view.GetRawDataRect());
    item->SetResUnit(m_part->GetViewResolution());
    item->SetRotOp(m_part->GetRotOp());
    return item;
}

SingleChannelPageCollector::SingleChannelPageCollector(XData& data,
                                                       const ImagePrintParameter& parameter,
                                                       MultiGrayScaleImageDocData& part,
                                                       long channel)
    : SingleImagePageCollector(data, MultiGrayScaleImageDoc::XID, parameter), m_part(&part),
      m_channel(channel)
{
    // Channels are counted from zero inside and from one in the title: index 0 prints as "Channel
    // 1".
    SetTitle(SV::String("Channel ") + SV::String(int(channel + 1)));
    // The page break comes before the collector.
    m_parameter.SetNewPage(false);
}

SingleChannelPageCollector::~SingleChannelPageCollector() = default;

// The cut happens in the channel's frame because the image bounds are known only there. For an
// image 512 wide and an offset of 10, a view of 0 to 511 moves to 10 to 521, is cut to 10 to 511
// and comes back as 0 to 501.
LRect SingleChannelPageCollector::ClipToChannel(const MultiGrayScaleImageDocData& part,
                                                long channel, const LRect& rect)
{
    const GrayScaleData* data = part.GetChannelData(uint32_t(channel));
    // A channel without raw data gives an empty rectangle, not the uncut view.
    if (!data || !data->GetImageRawData()) return LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
    const int64_t w = data->GetImageRawData()->GetDataWidth();
    const int64_t h = data->GetImageRawData()->GetDataHeight();
    // Right and bottom are inclusive, so a width of 512 ends at 511. A width of zero is marked
    // EMPTY, since -1 would not mean an empty side.
    const LRect image(0, 0, w > 0 ? int32_t(w - 1) : LRect::EMPTY,
                      h > 0 ? int32_t(h - 1) : LRect::EMPTY);
    const SV::T_POINT<int32_t> off = part.GetChannelOffset(uint32_t(channel));
    const LRect inChannel = Moved(rect, off.X(), off.Y()).GetIntersection(image);
    return Moved(inChannel, -off.X(), -off.Y());
}

ImagePrintItem* SingleChannelPageCollector::CreateImagePrintItem(XPrintList*)
{
    // This check has to come first, because the item's constructor dereferences the channel data.
    if (!m_part->GetChannelData(uint32_t(m_channel))) return nullptr;
    auto* item = new SingleChannelPrintItem(*m_part, m_channel, m_parameter);
    const XOutput& view = m_part->GetOutput();
    // Both rectangles are cut, so the offset that BuildBitmap adds later leads to pixels inside
    // the channel's image.
    item->SetFullDataRect(ClipToChannel(*m_part, m_channel, view.GetFullDataRect()));
    item->SetRawDataRect(ClipToChannel(*m_part, m_channel, view.GetRawDataRect()));
    item->SetResUnit(m_part->GetViewResolution());
    item->SetRotOp(m_part->GetRotOp());
    return item;
}

ParameterPrintItem* SingleChannelPageCollector::CreateParameterPrintItem(XPrintList* list)
{
    // Null means no parameter block: the settings have switched it off.
    if (!m_parameter.GetPrintParameter()) return nullptr;
    auto* item = new ParameterPrintItem(true, 0);
    PropertyList properties;
    m_part->AddChannelProperties(uint32_t(m_channel), properties, ImageFileAccess::PROPERTY(6));
    item->SetParameterList(properties);
    // Without a list there is no page to measure against, so the item keeps its initial area.
    if (list) item->InitPageArea(list);
    return item;
}

// ---------------------------------------------------------------- the document

bool MultiGrayScaleImageDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES purpose)
{
    // An evaluation with no multi-channel part, or one without channels, counts as success with no
    // pages, so it does not stop the rest of a print.
    MultiGrayScaleImageDocData* part = GetMultiDocData(&data);
    if (!part || !part->HasChannels()) return true;
    const bool documentSettings = purpose == COLLECT_PRINT || purpose == COLLECT_PREVIEW;
    // Printing and preview use the document's settings, other purposes those stored with the
    // evaluation. The chosen set is copied, so forcing the comment on below changes neither
    // source.
    ImagePrintParameter settings(documentSettings ? m_printParameter : part->GetPrintParameter());
    if (!settings.GetPrintParameter() && !settings.GetPrintImage()) return true;
    settings.SetPrintComment(true);
    // Any view mode other than 0 gives separate pages. This loop does not ask for visibility, so
    // hidden channels are printed too, unlike in the composed picture.
    if (part->GetCommonParameter().GetViewMode() != 0) {
        for (uint32_t i = 0; i < part->GetChannelCount(); ++i) {
            // The break is added here for each channel, the first included, which is why
            // SingleChannelPageCollector switches off its own.
            if (list) list->AddItem(new NewPagePrintItem(true));
            SingleChannelPageCollector collector(data, settings, *part, long(i));
            if (!collector.CollectPages(list)) return false;
        }
        return true;
    }
    MultiGrayScaleImagePageCollector collector(data, settings, *part);
    return collector.CollectPages(list);
}

void MultiGrayScaleImageDocData::PrintOverlays(XPrinter& printer, unsigned short flags) const
{
    // A part that is not attached to an evaluation prints no overlays.
    if (XData* data = GetXData())
        PrintImageOverlays(printer, flags, MultiGrayScaleImageDoc::XID, *data);
}

// ---------------------------------------------------------------- panels

MultiGrayScaleImagePrintSetup::MultiGrayScaleImagePrintSetup(SV::Window* parent,
                                                             const SV::ResId& resource)
    : OutPrintSetup(parent, resource, true)
{
}

MultiGrayScaleImagePrintSetup::~MultiGrayScaleImagePrintSetup() = default;

void MultiGrayScaleImagePrintSetup::InitFromXData(const XData& data)
{
    MultiGrayScaleImageDocData* part = MultiGrayScaleImageDoc::GetMultiDocData(&data);
    if (!part) return;
    // A grey image in the same evaluation decides whether its size is known.
    bool fixed = true;
    // The cast relies on this part number always carrying a grey image. When the part or its
    // payload is absent, the size counts as known.
    if (XDocData* grey = data.GetDocData(kGreyImagePart))
        if (auto* image = static_cast<GrayScaleImage*>(grey->GetData()))
            fixed = image->GetDisplayData().IsUnitKnown();
    InitFromPrintInfo(&part->GetPrintParameter(), fixed);
}

void MultiGrayScaleImagePrintSetup::SaveToXData(XData& data)
{
    // Writes to the same parameter InitFromXData read, the one CollectPages takes for purposes
    // other than print and preview.
    if (MultiGrayScaleImageDocData* part = MultiGrayScaleImageDoc::GetMultiDocData(&data))
        SaveToPrintInfo(&part->GetPrintParameter());
}

MultiGrayScaleImageReducedPrintSetup::MultiGrayScaleImageReducedPrintSetup(
    SV::Window* parent, const SV::ResId& resource, long flags)
    : OutReducedPrintSetup(parent, resource, flags)
{
    CloseResource();
}

MultiGrayScaleImageReducedPrintSetup::~MultiGrayScaleImageReducedPrintSetup() = default;

void MultiGrayScaleImageReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    // The settings belong to the document type, not to one evaluation, so the document is looked
    // up through the application. If it is not found, the panel receives a null pointer instead of
    // settings.
    auto* doc =
        app ? dynamic_cast<MultiGrayScaleImageDoc*>(app->XDocAtXId(MultiGrayScaleImageDoc::XID))
            : nullptr;
    const XDocWin* window = data.GetWindow(MultiGrayScaleImageDoc::XID);
    // True only when this evaluation's multi-channel window exists and is the application's active
    // document window.
    const bool active = window && app && app->GetActiveDocWin() == window;
    SetPrintInfo(doc ? &doc->GetDefaultPrintParameter() : nullptr, active, true);
}

void MultiGrayScaleImageReducedPrintSetup::SaveToDocData(XApp* app, XData&) const
{
    // The evaluation argument is unused, as the settings go back to the document's defaults.
    // Without an application or a matching document nothing is stored.
    if (auto* doc =
            app ? dynamic_cast<MultiGrayScaleImageDoc*>(app->XDocAtXId(MultiGrayScaleImageDoc::XID))
                : nullptr)
        GetPrintInfo(&doc->GetDefaultPrintParameter());
}

DlgPanelWindow* MultiGrayScaleImageDoc::CreatePanelWindow(SV::Window* parent, short kind,
                                                          unsigned short id)
{
    // Null tells the caller that this document has no panel for the request, either for a foreign
    // kind or for an unknown id.
    if (kind != kPrintDialogKind) return nullptr;
    if (id == kFullPanel) return new MultiGrayScaleImagePrintSetup(parent, MakeResId(kFullPanel));
    if (id == kReducedPanel)
        return new MultiGrayScaleImageReducedPrintSetup(parent, MakeResId(kReducedPanel),
                                                        kVisibleOptions);
    return nullptr;
}
