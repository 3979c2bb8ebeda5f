#pragma once
// Cutting a rectangle of a grey image into a new evaluation of its own: a
// clone of the image's file access under a temporary name (or, when the cut
// is too large for the line cache, a file the user names), the source's
// format, interpretation and display, and a window of the document. The
// source evaluation is not changed.

#include "base/x_unit.h"
#include "framework/data/x_command.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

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

// What a cut's status text gives besides its position and size in pixels:
// the lengths in the display's distance unit (when that is not pixels and
// the pixel size in mm is above 0) and the approximate size in bytes.
struct CutMeasures
{
    short unit = XUNIT_PIXEL;
    double pixelSize = 0.0;
    int bytesPerPixel = 1;
};

// The pixels of one side: 0 for an empty edge; a backwards side counts
// away from zero.
int64_t CutSide(int32_t low, int32_t high);

// The status text of a cut rectangle, "(x, y) - (w * h) pixel", with x and
// y (and w and h) exchanged when the view's orientation code is a quarter
// turn; with measures, the lengths and ", approx. " the size follow. The
// text goes to the application's status line too.
SV::String CutStatusText(const SV::T_RECTANGLE<int32_t>& rect, short rotOp,
                         const CutMeasures* measures);

// The new evaluation with its window shown (owned by the application), or
// null: nothing to cut, a declined file name (no message) or an error
// (shown with the file's name).
XData* CutIntoNewEvaluation(XData& source, XDocument& document, const GrayScaleImage& image,
                            const SV::T_RECTANGLE<int32_t>& rect, PartOf partOf);

} // namespace ImageCutUtil

// The command that cuts a rectangle (image pixels, both edges included) of
// a document's grey image into a new evaluation; not undoable (the source
// is not changed).
class ImageCutCommand : public XCommand
{
public:
    ImageCutCommand(XData& data, XDocument* document, const GrayScaleImage* source,
                    const SV::T_RECTANGLE<int32_t>& rect, ImageCutUtil::PartOf partOf);
    ImageCutCommand(const ImageCutCommand&) = default;
    ~ImageCutCommand() override;

    XCommand* clone() const override { return new ImageCutCommand(*this); }
    bool DoAction() override;

    // The new evaluation of the last successful cut (owned by the
    // application), null before.
    XData* GetCreatedData() const { return m_created; }

private:
    XDocument* m_document;
    const GrayScaleImage* m_source;
    SV::T_RECTANGLE<int32_t> m_rect;
    ImageCutUtil::PartOf m_partOf;
    XData* m_created = nullptr;
};
