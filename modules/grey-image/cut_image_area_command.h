#pragma once
// Cutting a rectangle of the grey image into a new evaluation of its own,
// with the source's format, interpretation and display; not undoable (the
// source is not changed).

#include "image/output/window/cut_image_area.h"
#include "platform/sv/geometry.h"

#include <cstdint>

class ImageDocData;
class XAppExtension;
class XData;

class CutImageAreaCommand : public ImageCutCommand
{
public:
    // The rectangle in image pixels, both edges included.
    CutImageAreaCommand(XData& data, XAppExtension* extension, ImageDocData* source,
                        const SV::T_RECTANGLE<int32_t>& rect);
    CutImageAreaCommand(const CutImageAreaCommand&) = default;
    ~CutImageAreaCommand() override;

    XCommand* clone() const override { return new CutImageAreaCommand(*this); }
};
