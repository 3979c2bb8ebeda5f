#pragma once
// Cutting a rectangle of a grey image into a new evaluation of its own: a
// clone of the image's file access under a temporary name (or, when the cut
// is too large for the line cache, a file the user names), the source's
// format, interpretation and display, and a window of the document. The
// source evaluation is not changed.

#include "platform/sv/geometry.h"

#include <cstdint>

class GrayScaleImage;
class XData;
class XDocument;

namespace ImageCutUtil {

// The image part of the document in an evaluation, null without one.
using PartOf = GrayScaleImage* (*)(const XData* data);

// The rectangle (edges in either order) within an image of that size; the
// empty rectangle when the two do not meet.
SV::T_RECTANGLE<int32_t> ClipToImage(const SV::T_RECTANGLE<int32_t>& rect, int64_t width,
                                     int64_t height);
// The bytes of a cut of that size at that many bytes per pixel, in 64 bits.
uint64_t CutBytes(const SV::T_RECTANGLE<int32_t>& cut, int bytesPerPixel);

// The new evaluation with its window shown (owned by the application), or
// null: nothing to cut, a declined file name (no message) or an error
// (shown with the file's name).
XData* CutIntoNewEvaluation(XData& source, XDocument& document, const GrayScaleImage& image,
                            const SV::T_RECTANGLE<int32_t>& rect, PartOf partOf);

} // namespace ImageCutUtil
