#pragma once
// What a transfer makes of a scanned image: the packed bitmap of a native
// transfer, the rows of a memory strip, and the files of a file transfer.

#include "platform/twain/scanned_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ImageOutput {

// The packed bitmap (layout in platform/twain/twain.h) in a new global
// memory block; null when the block cannot be had.
void* MakeNativeBitmap(const ScannedImage& image);

// Bytes of one bitmap line: the pixels, padded to 4 bytes.
size_t BitmapStride(const ScannedImage& image);

// Copies rows [first, first + count) of the image into out, rowBytes apart
// (at least the image's row bytes).
void CopyRows(const ScannedImage& image, int32_t first, int32_t count, uint8_t* out,
              size_t rowBytes);

// Writes the image as a TIFF file (uncompressed or LZW) or a Windows bitmap
// file. The file is written under a temporary name in the target's folder
// and renamed into place when complete, so a failed or cut-off write leaves
// neither a partial file nor a temporary one. Returns an empty text on
// success, else what went wrong.
std::string WriteTiff(const ScannedImage& image, const std::string& path, bool lzw);
std::string WriteBmp(const ScannedImage& image, const std::string& path);

} // namespace ImageOutput
