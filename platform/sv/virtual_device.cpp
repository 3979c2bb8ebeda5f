#include "platform/sv/virtual_device.h"

#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"

#include <QImage>
#include <QPainter>

namespace SV {

struct VirtualDevice::Impl
{
    QImage image;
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
    // The painter must end before the image it paints on goes.
    SetSurface(nullptr);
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
    pVImpl->image = img;
    SetSurface(&pVImpl->image);
    return true;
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
