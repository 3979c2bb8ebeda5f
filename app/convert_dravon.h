#pragma once
// Helpers of the conversion of list-mode measurement files: the names of
// the TIFF files written and the stored pixel size.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

namespace DravonConversion {

// An area name as a part of a file name: path separators, drive colons and
// ".." become "_" so that no name reaches outside the chosen folder.
SV::String SafeAreaName(const SV::String& name);
// The TIFF file of an area: the chosen file's name without its extension
// "tif" with "_" and the area's name appended when it has one, and the
// extension "tif".
SV::String TiffName(const SV::String& chosen, const SV::String& areaName);
// The TIFF files of the areas in order, each its own: a name that an
// earlier area's took already (two names equal once cleaned, or equal)
// gets "_2", "_3", ... before the extension.
std::vector<SV::String> TiffNames(const SV::String& chosen,
                                  const std::vector<SV::String>& areaNames);
// The stored pixel size in micrometres, limited to 20 to 200.
int32_t PixelSizeSetting(const SV::String& text);

} // namespace DravonConversion
