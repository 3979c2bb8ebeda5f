#pragma once
// SV::GDIMetaFile: a recorded picture. While it records on an output device
// every drawing operation and state change made there is kept as an action
// (the device keeps drawing unless its output is switched off). A metafile
// replays on any device and is exported as a standard Windows metafile
// (.wmf, without a placeable header) or an enhanced metafile (.emf), to files
// or to the clipboard.
//
// Actions keep the logical coordinates the device was given; the preferred
// map mode and size say what they mean (they start as the recording device's
// map mode and output size). Clip regions are exported as their bounding
// rectangles intersected with the clip in force.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sv/geometry.h"

namespace SV {

class OutputDevice;
class MapMode;
class String;
struct MetaAction;

class GDIMetaFile
{
public:
    GDIMetaFile();
    GDIMetaFile(const GDIMetaFile& other); // a copy does not record
    GDIMetaFile& operator=(const GDIMetaFile& other);
    ~GDIMetaFile();

    // Starts recording the drawing on device, after the actions already
    // held. False when the device already records into another metafile or
    // this one records already.
    bool Record(OutputDevice* device);
    void Stop();
    bool IsRecord() const;
    // Draws the recorded actions on device with its state saved and
    // restored around them.
    void Play(OutputDevice* device) const;
    void Clear();
    uint32_t GetActionCount() const;

    void SetPrefSize(const T_SIZE<short>& size);
    T_SIZE<short> GetPrefSize() const;
    void SetPrefMapMode(const MapMode& mapMode);
    MapMode GetPrefMapMode() const;

    // The picture's size in 1/100 mm: the preferred size (4 x 3 when either
    // extent is 0) in the preferred map unit; a pixel picture is made 120 mm
    // wide with its proportions kept.
    T_SIZE<int32_t> GetSizeHmm() const;

    // The file forms.
    std::vector<uint8_t> GetWMFData() const;
    std::vector<uint8_t> GetEMFData() const;
    // Write the file forms; false when the file cannot be written (nothing
    // is left under path then).
    bool WriteWMF(const String& path) const;
    bool WriteEMF(const String& path) const;

private:
    friend class OutputDevice;
    friend void MetaAppend(GDIMetaFile& metaFile, MetaAction&& action);
    struct Impl;
    std::unique_ptr<Impl> pImpl;
};

} // namespace SV
