#pragma once
// The actions a GDIMetaFile records (the layer's own, not a public header
// for the code above the layer).

#include "platform/sv/bitmap.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/region.h"
#include "platform/sv/sv_string.h"

#include <memory>
#include <vector>

namespace SV {

class GDIMetaFile;

struct MetaAction
{
    enum Kind : uint8_t
    {
        PEN,
        FILL,
        FONT,
        RASTEROP,
        CLIP,
        NOCLIP,
        INTERSECTCLIP,
        PUSH,
        POP,
        PIXEL,
        POINT,
        LINE,
        RECT,
        ELLIPSE,
        ARC,
        PIE,
        CHORD,
        POLYLINE,
        POLYGON,
        TEXT,
        KERNTEXT,
        BITMAP
    };
    explicit MetaAction(Kind k) : kind(k) {}

    Kind kind;
    Pen pen;
    Brush brush;
    Font font;
    Color color;
    uint16_t value = 0; // raster operation
    uint16_t round1 = 0, round2 = 0;
    T_RECTANGLE<short> rect;
    T_POINT<short> p1, p2;
    T_SIZE<short> size, srcSize;
    std::vector<T_POINT<short>> points;
    String text;
    std::vector<int32_t> dx; // per character advance in logical units
    std::shared_ptr<const Region> region;
    std::shared_ptr<const Bitmap> bitmap;
};

// Adds an action to a recording metafile.
void MetaAppend(GDIMetaFile& metaFile, MetaAction&& action);

} // namespace SV
