/*
 * Lays an image and its parameter text out on printer pages and draws the image in bands. The
 * collector picks the data and print areas, lets the item fit them into a page area and hands the
 * item to the print list. The item keeps the result as device rectangles, and Build draws from
 * them, so the layout must have succeeded first. Drawing goes from Build through PrintImage to
 * PrintBitmap, which asks the derived class for the bitmap of each band. Rectangles include their
 * right and bottom edges, and a special value in either marks an empty side.
 */
#include "image/output/print/image_print_item.h"

#include "base/persist/property_list.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "gui/print_job.h"
#include "gui/prop_list_print.h"
#include "gui/x_printer.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_data.h"
#include "image/display/scale_bar.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/core/overlay_data.h"
#include "platform/sv/application.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/printer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;

constexpr short kEmptyS = SRect::EMPTY;
constexpr int32_t kEmptyL = LRect::EMPTY;

// The evaluation part of the publishing layout's annotations and the type
// of its print-area overlays; the part's GetData is its overlay list.
constexpr short kAnnotationXId = 1001;
constexpr OvrType kPrintAreaType = 4002;
// Extensions that draw overlays over the image enlarge the rectangle.
constexpr int kMsgOverlayBounds = 11;
// Pixels of one band of the bitmap.
constexpr int64_t kBandPixels = 63512;

SRect EmptyS()
{
    return SRect(0, 0, kEmptyS, kEmptyS);
}
LRect EmptyL()
{
    return LRect(0, 0, kEmptyL, kEmptyL);
}

// Sizes of 32-bit rectangles are returned in 64 bits, so that products such as w * h in
// PrintBitmap do not overflow.
int64_t W(const LRect& r)
{
    return r.GetWidth();
}
int64_t H(const LRect& r)
{
    return r.GetHeight();
}
int32_t W(const SRect& r)
{
    return r.GetWidth();
}
int32_t H(const SRect& r)
{
    return r.GetHeight();
}

// The cast does not clamp: the value must already lie between -32768 and 32767.
short S16(int64_t v)
{
    return static_cast<short>(v);
}

// A device rectangle from its corner and size, a side empty for size 0.
SRect DeviceRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Edges are inclusive: left 10 and width 5 give right 14.
    return SRect(S16(left), S16(top), width > 0 ? S16(left + width - 1) : kEmptyS,
                 height > 0 ? S16(top + height - 1) : kEmptyS);
}

SV::T_SIZE<short> Inch(SV::OutputDevice* device)
{
    return device->LogicToPixel(SV::T_SIZE<short>(1, 1), uint16_t(SV::MAP_INCH));
}

} // namespace

// a * b / c rounded to nearest, halves away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4.
// A zero divisor gives 0. The product a * b must fit in 64 bits.
int64_t ImagePrintMulDivRounded(int64_t a, int64_t b, int64_t c)
{
    if (c == 0) return 0;
    const int64_t n = a * b;
    const bool negative = (n < 0) != (c < 0);
    const int64_t an = std::llabs(n), ac = std::llabs(c);
    const int64_t q = (an + ac / 2) / ac;
    return negative ? -q : q;
}

// ---- ImagePrintItem ----

ImagePrintItem::ImagePrintItem(const ImagePrintParameter& parameter)
    : XPrintItem(parameter.GetLandscape()), m_parameter(parameter), m_fullDataRect(EmptyL()),
      m_rawDataRect(EmptyL()), m_printArea(EmptyL()), m_dataRect(EmptyL()),
      m_printAreaDeviceRect(EmptyS()), m_imageDeviceRect(EmptyS()), m_pageArea(EmptyS()),
      m_font(SV::String("Arial"), SV::T_SIZE<short>(0, 6))
{
}

ImagePrintItem::~ImagePrintItem() = default;

void ImagePrintItem::SetResUnit(const ResUnit& unit)
{
    m_resUnit.SetUnit(unit.GetUnit(), unit.GetWidth(), unit.GetHeight());
}

// Fits m_dataRect into m_pageArea and stores the device rectangles that Build uses. The areas, the
// rotation and the pixel size must be set before. On false, m_layoutError holds the reason; the
// collector uses it to choose between another try, dropping the image and giving up.
bool ImagePrintItem::CalcPageArea(XPrinter& printer)
{
    m_layoutError = LAYOUT_OK;
    SV::OutputDevice* device = printer.GetOutputDevice();
    if (!device) {
        m_layoutError = LAYOUT_NO_DEVICE;
        return false;
    }
    int64_t w = W(m_dataRect), h = H(m_dataRect);
    const SV::T_SIZE<short> inch = Inch(device);
    m_deviceResolution = inch;
    const int32_t dx = inch.Width(), dy = inch.Height();
    double px = m_resUnit.GetWidth(), py = m_resUnit.GetHeight();
    // Device pixels per millimetre, so px * mx is the size of one image pixel on the device at 100
    // percent, with px in millimetres.
    double mx = dx / 25.4, my = dy / 25.4;
    // Bit 2 of the rotation exchanges the axes. From here on w, h, px and py follow the page's
    // axes, while m_dataRect stays in image axes.
    const bool turned = (m_rotOp & 2) != 0;
    if (turned) {
        std::swap(w, h);
        std::swap(px, py);
    }

    m_colorDevice = device->GetColorCount() > 2;
    // Six points at the device's resolution: 600 pixels per inch give a height of 50. The text
    // size measured with this font sets the room for the colour bars and the scale bar.
    m_font = SV::Font(SV::String("Arial"), SV::T_SIZE<short>(0, S16(std::lround(6.0 * dy / 72.0))));
    const SV::Font previous = device->ChangeFont(m_font);
    m_charSize = device->GetTextSize(SV::String("X"));
    device->ChangeFont(previous);
    const int32_t ch = m_charSize.Height();

    const int32_t aw = W(m_pageArea);
    int32_t ah = H(m_pageArea);
    int32_t b = 0;
    // Width of the column for the colour bars: with ch 40 and two bars it is 160 - 10 = 150.
    // Without bars the formula is negative, hence the lower bound of 0.
    if (m_parameter.GetPrintGradBars()) b = std::max(0, 2 * ch * m_colorBarsCount - ch / 4);
    if (m_parameter.GetPrintScaleBars()) ah -= 2 * ch;
    const int32_t wa = aw - b;
    // Nothing fits, or nothing is to be printed: the caller finds another
    // page or drops the item (never a division by zero).
    if (w <= 0 || h <= 0) {
        m_layoutError = LAYOUT_NO_IMAGE;
        return false;
    }
    if (wa <= 0 || ah <= 0) {
        m_layoutError = LAYOUT_NO_ROOM;
        return false;
    }

    int32_t ow = 0, oh = 0;
    if (m_parameter.GetDoAutoSize() || !IsPixelSizeKnown()) {
        // s is the number of image pixels per millimetre of paper, taken from the tighter axis so
        // that both fit. With 512 x 512 pixels, 10 device pixels per millimetre and a room of 1000
        // x 2000, s is max(2.56, 5.12) = 5.12 and the image becomes 1000 x 1000. The pixel size
        // plays no part here.
        const double s = std::max(double(h) / (ah / my), double(w) / (wa / mx));
        ow = int32_t(double(w) * mx / s + 0.5);
        oh = int32_t(double(h) * my / s + 0.5);
    } else {
        const double mag = m_parameter.GetMagnification() / 100.0;
        mx *= mag;
        my *= mag;
        // The correction factors belong to the printer's own axes, so landscape exchanges them.
        if (IsLandscape()) {
            mx *= printer.GetVertCorrectionFactor();
            my *= printer.GetHorzCorrectionFactor();
        } else {
            mx *= printer.GetHorzCorrectionFactor();
            my *= printer.GetVertCorrectionFactor();
        }
        ow = int32_t(double(w) * px * mx + 0.5);
        oh = int32_t(double(h) * py * my + 0.5);
        if (ow > wa || oh > ah) {
            SV::QueryBox box(SV::Application::GetAppWindow(), SV::WB_YES_NO,
                             SV::String("Image Print Area") +
                                 " is too large to fit on the page.\nYou should reduce or adjust "
                                 "the Image Print Area.\n\nDo you want to continue?");
            if (box.Execute() != SV::RET_YES) {
                m_layoutError = LAYOUT_REFUSED;
                return false;
            }
            // Counts the whole image pixels that fit: a width of 1000 at 2.4 device pixels each
            // holds 416, which print 998 wide. The size is then computed again from the reduced
            // counts, so the scale stays as requested and only the area shrinks.
            int64_t w2 = std::min<int64_t>(w, int64_t(wa / (px * mx)));
            int64_t h2 = std::min<int64_t>(h, int64_t(ah / (py * my)));
            ow = int32_t(double(w2) * px * mx + 0.5);
            oh = int32_t(double(h2) * py * my + 0.5);
            // The counts follow the page's axes and the cut is made in image axes, so a turned
            // image needs them exchanged back.
            if (turned) std::swap(w2, h2);
            if (w2 <= 0 || h2 <= 0) {
                m_layoutError = LAYOUT_NO_ROOM;
                return false;
            }
            // The cut keeps the left top corner or the centre: 416 of 512 columns start 48 further
            // right when centred. It is made only after both counts proved positive, so a
            // LAYOUT_NO_ROOM leaves m_dataRect untouched and the collector can try again with
            // another page area.
            LRect cut = m_dataRect;
            if (m_parameter.GetCenterOversized()) {
                cut.Left() = int32_t(cut.Left() + (W(m_dataRect) - w2) / 2);
                cut.Top() = int32_t(cut.Top() + (H(m_dataRect) - h2) / 2);
            }
            cut.Right() = int32_t(cut.Left() + w2 - 1);
            cut.Bottom() = int32_t(cut.Top() + h2 - 1);
            m_dataRect = cut;
            m_printArea.Intersection(m_dataRect);
        }
    }

    // Centres the image in the width left of the colour bars: a page width of 2000, bars of 150
    // and an image of 1000 give a left margin of 425.
    const int32_t left = m_pageArea.Left() + (aw - ow - b) / 2;
    const int32_t top = m_pageArea.Top() + (ah - oh) / 2;
    m_imageDeviceRect = DeviceRect(S16(left), S16(top), ow, oh);

    // The printer must have the rotation and the work area before toDevice is asked, or the print
    // area would be measured with an earlier mapping.
    printer.SetRotOp(m_rotOp);
    printer.SetupWorkArea(m_dataRect, m_imageDeviceRect, 1, 0);
    m_printAreaDeviceRect = printer.toDevice(m_printArea);
    return true;
}

// Draws the item and gives the device its font and clip region back on every path that changed
// them. Colour bars, scale bar and overlays are drawn only after PrintImage succeeded. Each path
// calls FinishPrint exactly once; on success this comes after the colour bars and before the scale
// bar and the overlays.
bool ImagePrintItem::Build(XPrinter* printer, bool preview)
{
    m_preview = preview;
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) {
        FinishPrint();
        return false;
    }
    const SV::Font previousFont = device->ChangeFont(m_font);
    printer->SetPixelSize(m_resUnit.GetWidth());
    device->Push();
    if (!m_usedSpace.IsEmpty()) device->IntersectClipRegion(m_usedSpace);

    PreparePrint();
    bool ok = PrintImage(*printer, printer->GetProgress());
    if (ok) {
        if (m_parameter.GetPrintGradBars()) PrintColorBars(printer);
        FinishPrint();
        if (m_parameter.GetPrintScaleBars()) PrintScaleBar(*printer);
        if (m_parameter.GetPrintOverlays()) {
            const int32_t m =
                std::max<int32_t>(1, int32_t(std::floor(m_deviceResolution.Width() / 254.0 + 0.5)));
            const SRect& r = m_imageDeviceRect;
            if (!r.IsEmpty()) {
                device->Push();
                // The clip is wider than the image by the same 0.1 mm that PrintImageOverlays uses
                // for its outline, so outlines at the image's edge are not cut off.
                device->IntersectClipRegion(SRect(S16(r.Left() - m), S16(r.Top() - m),
                                                  S16(r.Right() + m), S16(r.Bottom() + m)));
                PrintItemOverlays(printer, m_colorDevice);
                device->Pop();
            }
        }
    } else {
        FinishPrint();
    }
    device->Pop();
    device->ChangeFont(previousFont);
    return ok;
}

// Maps the print area with an output of its own, which leaves the printer's mapping alone. With
// enlarge the rectangle grows by half the device distance between two neighbouring image pixels: a
// distance of 5 gives 2, and 100 to 200 becomes 99 to 203. The absolute values cover rotations in
// which a coordinate runs backwards.
void ImagePrintItem::GetImageDeviceRect(SRect& rect, SV::OutputDevice* device, short rotOp,
                                        bool enlarge) const
{
    XOutput out(device);
    out.SetRotOp(rotOp);
    out.SetupWorkArea(m_dataRect, m_imageDeviceRect, 1, 0);
    rect = out.toDevice(m_printArea);
    if (enlarge && !rect.IsEmpty()) {
        const SV::T_POINT<short> p1 = out.toDevice(SV::T_POINT<int32_t>(1, 1));
        const SV::T_POINT<short> p0 = out.toDevice(SV::T_POINT<int32_t>(0, 0));
        const int32_t hx = std::abs(p1.X() - p0.X()) / 2;
        const int32_t hy = std::abs(p1.Y() - p0.Y()) / 2;
        rect = SRect(S16(rect.Left() - hx + 1), S16(rect.Top() - hy + 1),
                     S16(rect.Right() + hx + 1), S16(rect.Bottom() + hy + 1));
    }
}

bool ImagePrintItem::PrintImage(XPrinter& printer, XProgress* progress)
{
    SV::OutputDevice* device = printer.GetOutputDevice();
    if (!device) return false;
    SRect frame;
    GetImageDeviceRect(frame, device, m_rotOp, true);
    printer.SetImageClipRect(frame);
    printer.SetFullAreas(m_printArea, m_dataRect);
    printer.SetRotOp(m_rotOp);
    printer.SetupWorkArea(m_dataRect, m_imageDeviceRect, 1, 0);
    // False here also keeps Build from drawing the bars and the overlays.
    if (frame.IsEmpty()) return false;

    device->DrawLine(frame.TopLeft(), frame.TopLeft());
    device->Push();
    device->IntersectClipRegion(frame);
    bool ok = PrintBitmap(printer, progress);
    // Progress returns false when the user stops the job; the frame is then left out as well.
    if (progress && !progress->Progress(progress->GetMaximum())) ok = false;
    if (ok) {
        // The frame is about 0.1 mm wide, (600 + 127) / 254 = 2 at 600 pixels per inch, and is
        // drawn after the bitmap so that it lies on top. The null brush keeps its inside from
        // covering the image.
        const uint16_t width = uint16_t((m_deviceResolution.Width() + 127) / 254);
        const SV::Pen pen = device->ChangePen(SV::Pen(SV::Color(0, 0, 0), width, SV::PEN_SOLID));
        const SV::Brush brush = device->ChangeFillInBrush(SV::Brush(SV::Color(), SV::BRUSH_NULL));
        device->DrawRect(frame);
        device->ChangeFillInBrush(brush);
        device->ChangePen(pen);
    }
    device->Pop();
    return ok;
}

// Draws the print area band by band into m_printAreaDeviceRect. An empty area counts as success;
// apart from a missing device, only a stopped progress gives false.
bool ImagePrintItem::PrintBitmap(XPrinter& printer, XProgress* progress)
{
    SV::OutputDevice* device = printer.GetOutputDevice();
    if (!device) return false;
    const bool turned = (m_rotOp & 2) != 0;
    int64_t w = W(m_printArea), h = H(m_printArea);
    if (turned) std::swap(w, h);
    const SRect r = m_printAreaDeviceRect;
    const int64_t rw = W(r), rh = H(r);
    if (w <= 0 || h <= 0 || rw <= 0 || rh <= 0) return true; // nothing to draw

    // k is how many image pixels go into one bitmap pixel along each axis. 4096 columns on 1024
    // device pixels give 4, on a two-colour device 8; the larger value of the two axes is used.
    const int64_t n = device->GetColorCount() == 2 ? 2 : 1;
    const int64_t fx = ImagePrintMulDivRounded(n, w, rw);
    const int64_t fy = ImagePrintMulDivRounded(n, h, rh);
    int64_t k = std::max<int64_t>({1, fx, fy});
    const int64_t limit =
        int64_t(1048576) * (m_preview ? 1 : std::max(1, printer.GetMaxBitmapSize()));
    // Reduces further until the whole image stays within the limit: 4096 x 4096 pixels against
    // 1048576 end at k = 4.
    while (w * h / (k * k) > limit)
        ++k;
    int64_t s = 1;
    const int64_t dx = std::max<int64_t>(1, m_deviceResolution.Width());
    // Enlarges only when nothing is reduced, so at least one of s and k is 1.
    if (k == 1) s = std::clamp<int64_t>((rh * 254) / (dx * w), 1, 32);
    const SV::Fraction scale{static_cast<int32_t>(s), static_cast<int32_t>(k)};

    // The bands: rows, or columns of a turned image, small enough to keep
    // one band's bitmap bounded.
    SRect band = r;
    // A band starts as a twentieth of the extent and is halved until it is small enough: 4000 x
    // 3000 goes from 150 rows over 75, 37 and 18 to 9. If step is 0, as in a preview, the band
    // stays the whole rectangle and one pass draws everything.
    int64_t step = 0;
    if (!m_preview) {
        if (turned) {
            step = rw / 20;
            while (step > 0 && rh * step > kBandPixels)
                step /= 2;
            if (step > 0) band.Right() = S16(r.Left() + step - 1);
        } else {
            step = rh / 20;
            while (step > 0 && rw * step > kBandPixels)
                step /= 2;
            if (step > 0) band.Bottom() = S16(r.Top() + step - 1);
        }
    }
    if (progress) progress->SetMaximum(int32_t(turned ? rw : rh));

    const LRect& full = m_fullDataRect;
    while (!band.IsEmpty()) {
        // Rotation can exchange the corners, so the result is put in order before its size is
        // used.
        LRect raw = printer.toRaw(band);
        raw.Justify();
        // A band thinner than an image pixel may map to no column. It then gets one column and a
        // neighbour, taken from the left at the image's right end: an empty side at 7 becomes 7 to
        // 8. Rows are treated alike below.
        if (W(raw) == 0) {
            if (raw.Right() == kEmptyL) raw.Right() = raw.Left();
            if (raw.Right() < full.Right() - 1)
                ++raw.Right();
            else
                --raw.Left();
        }
        if (H(raw) == 0) {
            if (raw.Bottom() == kEmptyL) raw.Bottom() = raw.Top();
            if (raw.Bottom() < full.Bottom() - 1)
                ++raw.Bottom();
            else
                --raw.Top();
        }
        // One more pixel on each side makes neighbouring bands overlap, which avoids gaps between
        // their scaled bitmaps. The intersection takes back what lies outside the image.
        raw = LRect(raw.Left() - 1, raw.Top() - 1, raw.Right() + 1, raw.Bottom() + 1);
        raw.Intersection(full);
        if (!raw.IsEmpty()) {
            // The bitmap's size in its own pixels: 1026 columns with s = 1 and k = 4 give 257. The
            // sizes are exchanged for a turned image, and neither may drop to 0.
            int64_t bw = ImagePrintMulDivRounded(W(raw), s, k);
            int64_t bh = ImagePrintMulDivRounded(H(raw), s, k);
            if (turned) std::swap(bw, bh);
            bw = std::max<int64_t>(bw, 1);
            bh = std::max<int64_t>(bh, 1);
            const SV::Bitmap bitmap =
                BuildBitmap(raw, DeviceRect(0, 0, int32_t(bw), int32_t(bh)), m_rotOp, scale);
            // The target is computed from the widened raw area, not from the band, so the bitmap
            // lands where its pixels belong.
            SRect d = printer.toDevice(raw);
            d.Justify();
            const int64_t rawExtent =
                turned ? H(printer.GetRawDataRect()) : W(printer.GetRawDataRect());
            // Half an image pixel in device pixels: 2000 device pixels for 500 image pixels give
            // 2, and 100 to 200 becomes 98 to 201. The page's width runs along the image's rows
            // or, when turned, its columns, hence the choice of extent.
            const int64_t m = rawExtent > 0 ? W(printer.GetDeviceDataRect()) / (2 * rawExtent) : 0;
            if (m != 0)
                d = SRect(S16(d.Left() - m), S16(d.Top() - m), S16(d.Right() + m - 1),
                          S16(d.Bottom() + m - 1));
            // Clips to the print area and not to the band, so the overlap may cover the edge of
            // the band before.
            SRect clip = d;
            clip.Intersection(r);
            if (!clip.IsEmpty() && !d.IsEmpty()) {
                device->Push();
                device->IntersectClipRegion(clip);
                device->DrawBitmap(d.TopLeft(), d.GetSize(), bitmap);
                device->Pop();
            }
        }
        if (turned) {
            const int32_t bwid = W(band);
            band.Move(S16(bwid), 0);
        } else {
            const int32_t bhei = H(band);
            band.Move(0, S16(bhei));
        }
        // The band moves by its own size and the last one is cut to fit: 100 rows in steps of 30
        // end with a band of 10. The test for having passed the end comes before the intersection.
        if (band.Left() > r.Right() || band.Top() > r.Bottom()) break;
        band.Intersection(r);
        // Bands move along one axis only, so the larger offset is the distance covered, in the
        // units of the maximum set above.
        if (progress && !progress->Progress(std::max(band.Left() - r.Left(), band.Top() - r.Top())))
            return false;
    }
    return true;
}

// Uses the strip of two text lines that CalcPageArea kept free below the image. The strip is
// limited to half of the largest length, 50 mm or 1181 pixels at 600 per inch, and stays aligned
// with the image's right edge.
void ImagePrintItem::PrintScaleBar(XPrinter& printer)
{
    const SRect& i = m_imageDeviceRect;
    if (i.IsEmpty()) return;
    SRect band(i.Left(), S16(i.Bottom() + 1), i.Right(),
               S16(i.Bottom() + 1 + 2 * m_charSize.Height()));
    const SV::T_SIZE<short> largest(S16(int32_t(m_deviceResolution.Width() * 100 / 25.4 + 0.5)),
                                    S16(int32_t(m_deviceResolution.Height() * 100 / 25.4 + 0.5)));
    if (W(band) > largest.Width() / 2) band.Left() = S16(band.Right() - largest.Width() / 2);
    DrawScaleBar(m_resUnit, printer, band, m_charSize, largest);
}

// ---- GrayScaleDataPrintItem ----

GrayScaleDataPrintItem::GrayScaleDataPrintItem(const GrayScaleData& data,
                                               const ImagePrintParameter& parameter)
    : ImagePrintItem(parameter), m_grayScaleData(&data)
{
    // Without raw data the full rectangle stays empty, as the base class set it.
    if (std::shared_ptr<GrayScaleImageRawData> raw = data.GetImageRawData()) {
        const int64_t width = raw->GetDataWidth(), height = raw->GetDataHeight();
        m_fullDataRect = LRect(0, 0, width > 0 ? int32_t(width - 1) : kEmptyL,
                               height > 0 ? int32_t(height - 1) : kEmptyL);
    }
    double px = 0.0, py = 0.0;
    if (data.GetFileAccess()) {
        const DSize size = data.GetFileAccess()->GetFormatInfo().GetPixelSize();
        px = size.Width();
        py = size.Height();
    }
    m_resUnit.SetUnit(data.GetDisplayData().GetDistanceUnit(), px, py);
}

// The scale is not needed, since the device rectangle already carries the bitmap's size. The data
// is reached through the pointer kept at construction, so it must outlive the item.
SV::Bitmap GrayScaleDataPrintItem::BuildBitmap(const LRect& raw, const SRect& device, short rotOp,
                                               const SV::Fraction&)
{
    return m_grayScaleData->BuildBitmap(raw, device, rotOp, m_palette, m_parameter.GetDoBinning());
}

// ---- SingleImagePageCollector ----

SingleImagePageCollector::SingleImagePageCollector(XData& data, short senderId,
                                                   const ImagePrintParameter& parameter)
    : m_data(&data), m_senderId(senderId), m_parameter(parameter), m_title("Parameter")
{
}

SingleImagePageCollector::~SingleImagePageCollector() = default;

// Returns null when no parameters are wanted; otherwise the caller has to pass the new item on or
// delete it.
ParameterPrintItem* SingleImagePageCollector::CreateParameterPrintItem(XPrintList*)
{
    if (!m_parameter.GetPrintParameter()) return nullptr;
    auto* item = new ParameterPrintItem(m_parameter.GetLandscape(), 0);
    PropertyList properties;
    m_data->AddProperties(properties, XData::PROP_PRINT);
    item->SetParameterList(properties);
    item->SetFlags(ParameterPrintItem::SINGLE_COLUMN, true);
    item->SetFlags(ParameterPrintItem::NO_COMMENT, !m_parameter.GetPrintComment());
    return item;
}

// Chooses what is printed and how much room it gets. PrintArea is the part of the image drawn,
// DataRect the area laid out on the page, which may be larger to hold overlays.
bool SingleImagePageCollector::InitImagePrintArea(XPrintList* list, ImagePrintItem* item)
{
    if (!item) return false;
    LRect area = item->GetRawDataRect();
    bool found = false;
    if (XDocData* part = m_data->GetDocData(kAnnotationXId)) {
        if (auto* overlays = static_cast<ImgOverlayList*>(part->GetData())) {
            // The loop runs to the end, so the last print-area overlay wins.
            for (const OverlayPtr& overlay : *overlays)
                if (overlay && overlay->IsA(kPrintAreaType)) {
                    area = overlay->GetBounds(false);
                    found = true;
                }
        }
        m_parameter.SetPrintArea(area);
    }
    item->SetLandscape(m_parameter.GetLandscape());
    // A magnification needs the real pixel size; without one the image is fitted to the page.
    if (!item->IsPixelSizeKnown()) m_parameter.SetDoAutoSize(true);
    if (found && m_parameter.GetSelectedArea()) {
        item->PrintArea() = area;
        item->DataRect() = area;
    } else {
        item->PrintArea() = item->GetFullDataRect();
        item->DataRect() = item->GetFullDataRect();
        if (m_parameter.GetPrintOverlays()) {
            item->SetXPrinter(list ? list->GetXPrinter() : nullptr);
            // The receivers get the address of the item's own DataRect and change it in place, so
            // it must already hold the full image. PrintArea is not passed and keeps the image's
            // bounds.
            if (XApp* app = XApp::Get())
                app->MsgToAll(m_senderId, kMsgOverlayBounds,
                              reinterpret_cast<XParam>(&item->DataRect()), m_data);
            if (list) item->PageArea() = list->GetPageSpace(item->IsLandscape());
        }
    }
    if (list && list->GetXPrinter())
        list->GetXPrinter()->SetFullAreas(item->GetFullDataRect(), item->DataRect());
    // Comes last, so that the item sees the print area and the automatic size set above.
    item->SetParameter(m_parameter);
    return true;
}

// imageArea is read and written: automatic sizing fills the area passed in, a fixed magnification
// is measured against the whole page, and on success it returns the image's device rectangle.
// Without an item it becomes empty and the call succeeds.
bool SingleImagePageCollector::CalcPageArea(XPrintList* list, ParameterPrintItem* parameterItem,
                                            ImagePrintItem* item, SRect& parameterArea,
                                            SRect& imageArea)
{
    if (parameterItem)
        parameterItem->CalcPageArea(list ? list->GetOutput() : nullptr, parameterArea);
    else
        parameterArea = EmptyS();
    if (!item) {
        imageArea = EmptyS();
        return true;
    }
    InitImagePrintArea(list, item);
    const SRect page = list ? list->GetPageSpace(item->IsLandscape()) : EmptyS();
    item->PageArea() = m_parameter.GetDoAutoSize() ? imageArea : page;
    XPrinter* printer = list ? list->GetXPrinter() : nullptr;
    if (!printer) return false;
    item->SetXPrinter(printer);
    bool ok = item->CalcPageArea(*printer);
    // The rest of the page leaves no room: lay the image out for a page of
    // its own (it then starts on a new page).
    if (!ok && item->GetLayoutError() == ImagePrintItem::LAYOUT_NO_ROOM &&
        !(item->PageArea() == page)) {
        item->PageArea() = page;
        ok = item->CalcPageArea(*printer);
    }
    if (!ok) return false;
    imageArea = item->ImageDeviceRect();
    return true;
}

// Collects the parameter text first and then the image below it or on a new page. False means
// there is no list, or the layout failed for a reason other than missing room or an empty area;
// parameter items already added stay in the list.
bool SingleImagePageCollector::CollectPages(XPrintList* list)
{
    if (!list) return false;
    if (!m_parameter.GetPrintImage() && !m_parameter.GetPrintParameter()) return true;
    if (m_parameter.GetNewPage() && m_parameter.GetPrintImage()) list->AddNewPage(false);
    list->SetOrientation(m_parameter.GetLandscape());

    ImagePrintItem* item = m_parameter.GetPrintImage() ? CreateImagePrintItem(list) : nullptr;
    ParameterPrintItem* parameterItem =
        m_parameter.GetPrintParameter() ? CreateParameterPrintItem(list) : nullptr;
    SV::OutputDevice* device = list->GetOutput();

    if (parameterItem) {
        if (!m_title.IsEmpty()) list->AddTitle(m_title, m_parameter.GetLandscape(), 2);
        SRect space = list->GetRemainderSpace();
        parameterItem->CalcPageArea(device, space);
        PropertyList rest;
        SV::Printer* printer = list->GetPrinterA();
        do {
            // FitInPageArea leaves in rest what the page could not hold. The clone is made before
            // the full item goes to the list, then takes the rest on a new page. Without a printer
            // rest stays empty and the loop runs once.
            if (rest.GetCount() > 0) {
                ParameterPrintItem* clone = parameterItem->Clone();
                list->AddItem(parameterItem);
                list->AddNewPage(false);
                clone->SetParameterList(rest);
                rest = PropertyList();
                parameterItem = clone;
            }
            if (printer) parameterItem->FitInPageArea(printer, list->GetRemainderSpace(), rest);
        } while (rest.GetCount() > 0);
        list->AddItem(parameterItem);
    }

    if (!item) return true;
    const bool landscape = item->IsLandscape();
    const SRect page = list->GetPageSpace(landscape);
    SRect area = list->GetRemainderSpace();
    // With less than half a page left the image is laid out for a whole page. It still goes on the
    // current page if it turns out low enough for the remainder.
    if (H(area) < H(page) / 2) area = page;
    const SV::T_SIZE<short> small =
        device ? device->GetTextSize(SV::String("x")) : SV::T_SIZE<short>();
    if (m_parameter.GetPrintScaleBars() && !area.IsEmpty())
        area.Bottom() = S16(area.Bottom() - 2 * small.Height());

    SRect parameterArea;
    if (!CalcPageArea(list, nullptr, item, parameterArea, area)) {
        // The reason must be read before the item is deleted. Until AddItem the item belongs to
        // this function.
        const ImagePrintItem::LayoutError error = item->GetLayoutError();
        delete item;
        if (error == ImagePrintItem::LAYOUT_NO_ROOM || error == ImagePrintItem::LAYOUT_NO_IMAGE) {
            // The image is dropped; what was collected before still prints.
            ShowErrorMessage(error == ImagePrintItem::LAYOUT_NO_IMAGE
                                 ? "The image print area is empty: the image is not printed."
                                 : "The page has no room for the image: the image is not "
                                   "printed.");
            return true;
        }
        return false;
    }

    if (H(area) > H(list->GetRemainderSpace())) list->AddNewPage(false);
    const SRect remainder = list->GetRemainderSpace();
    // Undoes the vertical centring: an image laid out at 900 moves up by 600 when the remainder
    // starts at 300. Both device rectangles must move together, or bitmap and frame would part
    // from the bars.
    const int32_t d = item->ImageDeviceRect().Top() - remainder.Top();
    if (d != 0) {
        item->ImageDeviceRect().Move(0, S16(-d));
        item->PrintAreaDeviceRect().Move(0, S16(-d));
    }
    area = item->ImageDeviceRect();
    SV::T_SIZE<short> chars = small;
    if (m_parameter.GetPrintGradBars() && device) {
        const int32_t ch = device->GetTextSize(SV::String("X")).Height();
        // Makes room at least 13 text lines high when there are colour bars: with ch 40 an image
        // 400 high is moved down by 520 - 400 + 2 = 122. The top of area stays, so the used space
        // includes the gap.
        const short c = S16(13 * ch - H(area) + 2);
        if (c > 0) {
            item->ImageDeviceRect().Move(0, c);
            item->PrintAreaDeviceRect().Move(0, c);
            area.Bottom() = S16(area.Bottom() + c);
        }
        chars = device->GetTextSize(SV::String("x"));
    }
    const int32_t ch = chars.Height();
    const int32_t bottom = area.Bottom() + (m_parameter.GetPrintScaleBars() ? 3 : 2) * ch;
    // Build clips to this space. Its lower edge lies two text lines below the image, three with a
    // scale bar, but not beyond the remainder of the page.
    item->SetUsedSpace(SRect(remainder.Left(), area.Top(), S16(remainder.Right() + 10 * ch),
                             S16(std::min<int32_t>(bottom, remainder.Bottom()))));
    item->SetImageItemType();
    item->SetData(m_data);
    list->AddItem(item);
    return true;
}
