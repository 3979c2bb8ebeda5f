// What the TIFF reader and writer share: the scale tag's number and the
// texts made from the file's tags.
#pragma once

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <cstring>

namespace tifftext {

// The private tag that holds the scale of the pixel values.
constexpr uint32_t kScalePixelTag = 33446;

inline bool StartsWith(const SV::String& text, const char* prefix)
{
    return std::strncmp(text.GetStr(), prefix, std::strlen(prefix)) == 0;
}

// "model, make", or whichever of them is given.
inline SV::String DeviceText(const SV::String& model, const SV::String& make)
{
    if (model.IsEmpty()) return make;
    if (make.IsEmpty()) return model;
    return model + ", " + make;
}

} // namespace tifftext
