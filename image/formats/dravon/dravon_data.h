#pragma once
// The converter of list-mode measurement files ("*.daf"): a header with
// the measured area, texts and the measurement time, then one record per
// detected event with its position in micrometres, continued in files
// "<base>_1.daf", "<base>_2.daf" ... Events are binned into count areas,
// which are saved as 16-bit TIFF images.

#include "base/persist/xerror.h"
#include "platform/sv/date_time.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class ProgressLevels;

namespace Dravon {

// The header of a measurement file.
struct MetaData
{
    SV::String fileName;
    // Units of 10 micrometres; empty until a header was read.
    SV::T_RECTANGLE<short> area;
    SV::Date date{0};
    SV::Time time{0};
    double headerNumber = 0;
    SV::String description;
    SV::String operatorName;
    SV::String deviceName;
    SV::String extraText;
};

// A rectangle of event counters, row by row.
class PixelArea
{
public:
    // Most counters one area may hold (1 GiB of counts).
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

    // Allocates width x height zero counters; a size of 0, one above the
    // cap or a failed allocation leaves the area empty (IsValid false).
    PixelArea(int32_t left, int32_t top, uint32_t width, uint32_t height);

    bool IsValid() const { return !counts.empty(); }
    uint32_t& At(uint32_t column, uint32_t row) { return counts[size_t(row) * width + column]; }
    uint32_t At(uint32_t column, uint32_t row) const
    {
        return counts[size_t(row) * width + column];
    }

    std::vector<uint32_t> counts;
    int32_t left;
    int32_t top;
    uint32_t width;
    uint32_t height;
    SV::String name;
};

// What the preview dialog chose for the saved images.
struct SaveOptions
{
    int32_t pixelSize = 100; // micrometres per pixel, also the binning
    bool rescaleCounts = false;
};

// Reads the header: 0, 7 when the file cannot be opened, 17 for a header
// length outside 1500 to 10000, a short header or an area that does not fit
// in 16 bits at 10 micrometres.
XERROR GetFileInfo(const SV::String& fileName, MetaData& meta);

// Adds the events of the file and its continuation files to every area
// that holds them: 0, 2 when the user cancelled, 7 or 17 as GetFileInfo,
// 17 for a partial standard record or a continuation file that exists but
// cannot be opened. The progress goes from 0 to 100 (every 1000 events).
// The dialog is the ProgressDialog of the conversion command (any progress
// levels serve).
XERROR ScanDravonFile(ProgressLevels& progress, const SV::String& fileName, int32_t binning,
                      std::vector<PixelArea*>& areas);

// Writes the area as a 16-bit grey TIFF with Make "Tz4q" and the private
// tag 33446 holding the factor from stored values to counts: 0, 7 when the
// file cannot be created, 10 when a write fails (no file is left then).
XERROR SaveDravonTIFF(const SV::String& fileName, const PixelArea& area, const MetaData& meta,
                      const SaveOptions& options);

// The name of the n-th continuation file of a measurement file.
SV::String ContinuationName(const SV::String& fileName, int n);

} // namespace Dravon
