#pragma once
// Reading a bitmap's pixels a row at a time, as red, green and blue bytes,
// for code that walks whole pictures (a pixel call per pixel is slow).

#include <cstdint>

namespace SV {

class Bitmap;

// Row y of the bitmap as three bytes (red, green, blue) per pixel from the
// left, the bitmap's width of them; false (rgb untouched) for a row
// outside the bitmap.
bool GetRowRGB8(const Bitmap& bitmap, short y, uint8_t* rgb);

} // namespace SV
