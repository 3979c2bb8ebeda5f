#include "platform/sv/virtual_device.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/surface_bands.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <sys/mman.h>

namespace SV {

namespace {

// The memory of a banded surface of h rows: one reservation of 2h + band
// rows in which the band's own rows lie at rows h .. h + band - 1. The
// surface of a band starting at row top is the image that begins h - top
// rows into the reservation: its band falls onto those rows, every other
// row onto reserved rows that take memory only where something is drawn
// (the corner pixels of a clip, see output_device.cpp).
class BandMapping
{
public:
    BandMapping() = default;
    BandMapping(const BandMapping&) = delete;
    BandMapping& operator=(const BandMapping&) = delete;
    ~BandMapping()
    {
        if (m_base) munmap(m_base, m_bytes);
    }

    bool Map(size_t stride, int height, int rows)
    {
        m_stride = stride;
        m_height = height;
        m_bytes = stride * (2 * size_t(height) + size_t(rows));
        void* base = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return false;
        m_base = static_cast<unsigned char*>(base);
        return true;
    }
    // The first byte of the surface whose band starts at row top.
    unsigned char* Surface(int top) const { return m_base + size_t(m_height - top) * m_stride; }

private:
    unsigned char* m_base = nullptr;
    size_t m_bytes = 0;
    size_t m_stride = 0;
    int m_height = 0;
};

// Fills rows [top, top + rows) of an image of 32-bit pixels in place (the
// image's own scanLine would detach a shared image into a copy).
void FillRows(const QImage& image, int top, int rows, QRgb value)
{
    for (int y = std::max(top, 0); y < top + rows && y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constScanLine(y)));
        std::fill(line, line + image.width(), value);
    }
}

} // namespace

struct VirtualDevice::Impl
{
    QImage image;
    // With bands: the memory under the image and the selected rows.
    std::unique_ptr<BandMapping> bands;
    short bandRows = 0;
    short bandTop = 0;
};

namespace {
QColor BackgroundColor(const Brush& b)
{
    if (b.GetStyle() == BRUSH_NULL) return QColor(255, 255, 255);
    RGB8 v = b.GetColor().GetRGB();
    return QColor(v.red, v.green, v.blue);
}
} // namespace

VirtualDevice::VirtualDevice() : OutputDevice(OUTDEV_VIRDEV), pVImpl(std::make_unique<Impl>())
{
    pVImpl->image = QImage(1, 1, QImage::Format_RGB32);
    pVImpl->image.fill(QColor(255, 255, 255));
    SetSurface(&pVImpl->image);
}

VirtualDevice::VirtualDevice(const OutputDevice& reference) : VirtualDevice()
{
    T_SIZE<short> dpi = reference.GetResolution();
    SetResolution(dpi.Width(), dpi.Height());
    ChangeMapMode(reference.GetMapMode());
    ChangeFont(reference.GetFont());
}

VirtualDevice::~VirtualDevice()
{
    // The painter must end before the image it paints on goes, and the
    // image before the memory of its bands.
    SetSurface(nullptr);
    SurfaceBands::Forget(&pVImpl->image);
    pVImpl->image = QImage();
    pVImpl->bands.reset();
}

bool VirtualDevice::SetOutputSizePixel(const T_SIZE<short>& size, bool erase)
{
    if (size.Width() <= 0 || size.Height() <= 0) return false;
    if (int64_t(size.Width()) * size.Height() > Bitmap::MAX_PIXELS) return false;
    QImage img(size.Width(), size.Height(), QImage::Format_RGB32);
    if (img.isNull()) return false;
    img.fill(BackgroundColor(GetBackgroundBrush()));
    EndPainting();
    if (!erase) {
        QPainter p(&img);
        p.drawImage(0, 0, pVImpl->image);
    }
    SurfaceBands::Forget(&pVImpl->image);
    pVImpl->image = img;
    SetSurface(&pVImpl->image);
    pVImpl->bands.reset();
    pVImpl->bandRows = 0;
    pVImpl->bandTop = 0;
    return true;
}

bool VirtualDevice::SetBandedOutputSizePixel(const T_SIZE<short>& size, short bandRows)
{
    const int w = size.Width(), h = size.Height();
    if (w <= 0 || h <= 0 || bandRows <= 0) return false;
    const int rows = std::min<int>(bandRows, h);
    const size_t stride = size_t(w) * 4;
    auto mapping = std::make_unique<BandMapping>();
    if (!mapping->Map(stride, h, rows)) return false;
    QImage img(mapping->Surface(0), w, h, qsizetype(stride), QImage::Format_RGB32);
    if (img.isNull()) return false;
    EndPainting();
    // The one reference to the pixels: a second would make the painter
    // copy the whole surface.
    pVImpl->image = std::move(img);
    pVImpl->bands = std::move(mapping);
    pVImpl->bandRows = short(rows);
    pVImpl->bandTop = 0;
    FillRows(pVImpl->image, 0, rows, BackgroundColor(GetBackgroundBrush()).rgb());
    SurfaceBands::Select(&pVImpl->image, 0, rows);
    SetSurface(&pVImpl->image);
    return true;
}

bool VirtualDevice::SelectBand(short top)
{
    if (!pVImpl->bands || top < 0 || top >= pVImpl->image.height()) return false;
    const int w = pVImpl->image.width(), h = pVImpl->image.height();
    EndPainting();
    pVImpl->image =
        QImage(pVImpl->bands->Surface(top), w, h, qsizetype(size_t(w) * 4), QImage::Format_RGB32);
    pVImpl->bandTop = top;
    FillRows(pVImpl->image, top, pVImpl->bandRows, BackgroundColor(GetBackgroundBrush()).rgb());
    SurfaceBands::Select(&pVImpl->image, top, std::min<int>(pVImpl->bandRows, h - top));
    SetSurface(&pVImpl->image);
    return true;
}

short VirtualDevice::GetBandRows() const
{
    return pVImpl->bands ? pVImpl->bandRows : 0;
}

const uint32_t* VirtualDevice::GetRowPixels(short y) const
{
    const QImage& img = pVImpl->image;
    if (y < 0 || y >= img.height() || img.format() != QImage::Format_RGB32) return nullptr;
    if (pVImpl->bands && (y < pVImpl->bandTop || y >= pVImpl->bandTop + pVImpl->bandRows))
        return nullptr;
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y));
}

bool VirtualDevice::SetOutputSize(const T_SIZE<short>& size, bool erase)
{
    return SetOutputSizePixel(LogicToPixel(size), erase);
}

T_SIZE<short> VirtualDevice::GetOutputSizePixel() const
{
    return T_SIZE<short>(static_cast<short>(pVImpl->image.width()),
                         static_cast<short>(pVImpl->image.height()));
}

} // namespace SV
