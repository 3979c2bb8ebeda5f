#pragma once
// The screen contents under an overlay editor, saved once per output device
// in an off-screen device, so that a moving overlay is taken off the screen
// by copying the saved pixels back instead of repainting the image.

#include "platform/sv/geometry.h"

#include <memory>
#include <vector>

namespace SV {
class OutputDevice;
class VirtualDevice;
} // namespace SV

class BitmapCache
{
public:
    BitmapCache();
    // Copies share the entries.
    BitmapCache(const BitmapCache&) = default;
    BitmapCache(BitmapCache&&) = default;
    BitmapCache& operator=(const BitmapCache&) = default;
    BitmapCache& operator=(BitmapCache&&) = default;
    ~BitmapCache();

    // An empty rectangle saves the whole device; otherwise the rectangle's
    // pixels go to the same place in the saved picture.
    void SaveBitmap(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& rect);
    // An empty rectangle restores the whole saved picture; otherwise the
    // rectangle clipped to the saved area.
    void RestoreBitmap(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& rect);
    size_t GetCount() const { return m_entries.size(); }

private:
    struct Entry;
    SV::VirtualDevice& GetCacheEntry(SV::OutputDevice* device);

    std::vector<std::shared_ptr<Entry>> m_entries;
};
