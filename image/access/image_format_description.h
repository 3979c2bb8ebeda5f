/*
 * Holds a format's record behind a shared pointer, so passing descriptions around copies no texts
 * until one is changed. Getters read straight through the pointer, setters go through uniquedata,
 * and the ability queries all rest on HasAllFlags.
 */
#pragma once
// The registration record of one image format: the plug-in library that
// serves it (or "builtin"), its display name, file extension, abilities and
// Mac file type. A handle on shared data: copies share, every setter first
// makes the data its own.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class ImageFormatDescription
{
public:
    // One bit per ability, so they combine by OR: CAN_LOAD with CAN_SAVE is 0x0003.
    enum : uint16_t
    {
        CAN_LOAD = 0x0001,
        CAN_SAVE = 0x0002,
        CAN_TWAIN = 0x0004,
        CAN_SAVE_DIB = 0x0008,
        HAS_LUT = 0x0010,
        CAN_GRAY8 = 0x0020,
        CAN_GRAY16 = 0x0040,
        CAN_RGB24 = 0x0080,
        CAN_RGB48 = 0x0100,
        CAN_FLOAT = 0x0200,
    };

    // Empty texts, flags 0.
    ImageFormatDescription();

    // The text getters return references into the record. A later setter on this object may change
    // that text or move the object to another record, so copy the text to keep it.
    const SV::String& GetLibrary() const { return d->library; }
    void SetLibrary(const SV::String& v) { uniquedata()->library = v; }
    const SV::String& GetName() const { return d->name; }
    void SetName(const SV::String& v) { uniquedata()->name = v; }
    const SV::String& GetExtension() const { return d->extension; }
    void SetExtension(const SV::String& v) { uniquedata()->extension = v; }
    const SV::String& GetMacType() const { return d->macType; }
    void SetMacType(const SV::String& v) { uniquedata()->macType = v; }

    uint16_t GetFlags() const { return d->flags; }
    void SetFlags(uint16_t v) { uniquedata()->flags = v; }
    void AddFlags(uint16_t v) { uniquedata()->flags |= v; }
    // The complement is computed as int; the cast brings it back to 16 bits.
    void ClearFlags(uint16_t v) { uniquedata()->flags &= uint16_t(~v); }
    // Needs every bit of v: flags 0x0021 asked for 0x0003 give 0x0001, hence false. A v of 0 is
    // always true.
    bool HasAllFlags(uint16_t v) const { return (d->flags & v) == v; }

    bool CanLoad() const { return HasAllFlags(CAN_LOAD); }
    bool CanSave() const { return HasAllFlags(CAN_SAVE); }
    bool CanTwain() const { return HasAllFlags(CAN_TWAIN); }
    bool CanSaveDIB() const { return HasAllFlags(CAN_SAVE_DIB); }
    bool HasLUT() const { return HasAllFlags(HAS_LUT); }
    bool CanGray8Bit() const { return HasAllFlags(CAN_GRAY8); }
    bool CanGray16Bit() const { return HasAllFlags(CAN_GRAY16); }
    bool CanRGB24Bit() const { return HasAllFlags(CAN_RGB24); }
    bool CanRGB48Bit() const { return HasAllFlags(CAN_RGB48); }
    bool CanFloat() const { return HasAllFlags(CAN_FLOAT); }

    // Compares identity, not content: two records filled alike but separately do not share.
    bool Shares(const ImageFormatDescription& other) const { return d == other.d; }

private:
    struct Data
    {
        SV::String library;
        SV::String name;
        SV::String extension;
        uint16_t flags = 0;
        SV::String macType;
    };
    Data* uniquedata()
    {
        // A sole owner changes its record in place; otherwise the other holders keep the old one
        // unchanged.
        if (d.use_count() > 1) d = std::make_shared<Data>(*d);
        return d.get();
    }

    std::shared_ptr<Data> d;
};
