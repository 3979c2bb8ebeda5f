#pragma once
// Checks of the size an image file's header declares, made by the readers
// before anything is sized from the header: a damaged or hostile header
// (a width of 2^31 - 1 in a file of a few hundred bytes, pixels 10^12 times
// as wide as high) must be refused with its cause, never be answered with
// a multi-gigabyte allocation.

#include "platform/sv/sv_string.h"

#include <cstdint>

class ImageFormatInfo;

namespace DeclaredSize {

// Most a pixel may be wider than high (or higher than wide): loading makes
// square pixels, which multiplies the data by the proportion.
constexpr double kMaxPixelProportion = 64;

// The refusal text when a file of fileBytes cannot hold the pixels of the
// header even when its compression packs maxRatio bytes of pixels into one
// (1 for uncompressed data), or when the header declares no pixels; empty
// when it can.
SV::String CheckFileSize(const ImageFormatInfo& f, uint64_t fileBytes, uint64_t maxRatio);

// The refusal text when the proportion of the header's pixel sizes lies
// beyond kMaxPixelProportion; empty when the pixels can be shown.
SV::String CheckPixelProportion(const ImageFormatInfo& f);

// Both checks, the file size first.
SV::String Check(const ImageFormatInfo& f, uint64_t fileBytes, uint64_t maxRatio);

// n with a comma between groups of three digits ("2,147,483,647").
SV::String Grouped(uint64_t n);

// The refusal shown to the user in a message box with the title.
void ShowRefusal(const SV::String& title, const SV::String& text);

} // namespace DeclaredSize
