/*
 * Keeps one off-screen picture per output device and copies pixels between the two at identical
 * coordinates. A region has to be saved before it can be restored. Copying a cache shares the
 * entries it has by then; one added later belongs only to the cache that added it.
 */
#include "overlay/editors/bitmap_cache.h"

#include "platform/sv/output_device.h"
#include "platform/sv/virtual_device.h"

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

struct BitmapCache::Entry
{
    SV::OutputDevice* device = nullptr; // the key, not owned
    SV::VirtualDevice saved;
};

BitmapCache::BitmapCache() = default;
BitmapCache::~BitmapCache() = default;

SV::VirtualDevice& BitmapCache::GetCacheEntry(SV::OutputDevice* device)
{
    for (const auto& e : m_entries)
        if (e->device == device) return e->saved;
    auto entry = std::make_shared<Entry>();
    entry->device = device;
    // Entries are held by pointer, so references returned earlier stay valid when the vector
    // grows.
    m_entries.push_back(entry);
    return entry->saved;
}

void BitmapCache::SaveBitmap(SV::OutputDevice* device, const T_RECTANGLE<short>& rect)
{
    if (!device) return;
    SV::VirtualDevice& saved = GetCacheEntry(device);
    const T_SIZE<short> size = device->GetOutputSizePixel();
    if (saved.GetOutputSizePixel() != size) saved.SetOutputSizePixel(size, true);
    if (rect.IsEmpty()) {
        saved.DrawOutDev(T_POINT<short>(0, 0), size, T_POINT<short>(0, 0), size, *device);
    } else {
        saved.DrawOutDev(rect.TopLeft(), rect.GetSize(), rect.TopLeft(), rect.GetSize(), *device);
    }
}

void BitmapCache::RestoreBitmap(SV::OutputDevice* device, const T_RECTANGLE<short>& rect)
{
    if (!device) return;
    SV::VirtualDevice& saved = GetCacheEntry(device);
    const T_SIZE<short> size = saved.GetOutputSizePixel();
    T_RECTANGLE<short> area(T_POINT<short>(0, 0), size);
    if (size.Width() <= 0 || size.Height() <= 0) return;
    // With a saved width of 100, a rectangle spanning x 90 to 120 restores only 90 to 99.
    if (!rect.IsEmpty()) area.Intersection(rect);
    if (area.IsEmpty()) return;
    // Any other raster operation would blend the saved pixels with those on screen.
    const uint16_t rop = device->ChangeRasterOp(SV::ROP_OVERPAINT);
    device->DrawOutDev(area.TopLeft(), area.GetSize(), area.TopLeft(), area.GetSize(), saved);
    device->ChangeRasterOp(rop);
}
