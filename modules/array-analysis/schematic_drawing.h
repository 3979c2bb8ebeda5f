#pragma once
// The drawing of the laid-out schematic diagram: the fields as rectangles,
// every spot a small symbol in the colour of its class, markers for spots
// without a class and for excluded spots, and in a metafile the colour
// legend beside it. The output interface is what the elemental display's
// view calls to paint, scroll and print; the diagram visitor walks the
// master array paired with the client array. On the screen every spot is
// one copy of a bitmap from a cache of 36, rendered once per paint; on
// printers and metafiles the same symbols are drawn as shapes. The row,
// column and field labels stand in the diagram's margins, outside the outer
// fields, placed and drawn upright by the array library's label drawing.
//
// Decisions kept in this file:
// - On the screen the spots' squares stand on grey (colour 8) and those of
//   selected spots on white, as the printed squares do, so a selection
//   shows whatever the window's own fill.
// - The label info keeps the array's label font with its stored height
//   (tenths): the library's label drawing takes it to device pixels
//   through the output, exchanging the extents on a view turned by a
//   quarter, as the margin of the layout is measured.
// - Labels are written in black (colour 0), not in the blue pens of the
//   labels over the image.
// - Every class has a mark of its own: the grey middle class (colour 8)
//   is a dark grey ring without fill, as its legend box is an outline (not
//   black: dark pixels in the diagram are its labels), and
//   only a spot without class (no colouring, or a display without
//   statistics) gets the brown plus; the two once shared the plus.

#include "array/display/draw_grid_visitor.h"
#include "array/grid/grid_filter.h"
#include "array/grid/grid_visitor.h"
#include "image/bitmap/output_view.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/geometry.h"
#include "platform/sv/pen_brush.h"

#include <array>
#include <cstdint>
#include <memory>

class ElementalData;
class ElementalDocData;
class GetElementalColor;
class XOutput;

// How the diagram is drawn.
enum ELEMENTAL_DRAW : short
{
    ELEMENTAL_DRAW_SCREEN = 0,
    ELEMENTAL_DRAW_PRINT = 1,
    ELEMENTAL_DRAW_METAFILE = 2,
};

class ElementalOutputInterface : public OutputViewInterface
{
public:
    explicit ElementalOutputInterface(ElementalDocData& data);
    ~ElementalOutputInterface() override;

    int32_t scrollHandling(XScroller* scroller) override;
    void resizeScroller(const SV::T_POINT<int32_t>& centre,
                        const SV::T_RECTANGLE<int32_t>& rawRect) override;
    // Mode 0 the screen (flags 0x7000), 1 a printer (0x5000), 2 a metafile
    // with the legend to the right of the diagram, bottom-aligned, the
    // diagram keeping its aspect ratio. True.
    bool Draw(XOutput& output, DRAW_OUTPUT kind) override;

private:
    void DrawDiagram(XOutput& output, uint16_t flags);

    ElementalDocData& m_data;
};

// The 36 spot bitmaps of one outer and inner symbol size: 0-17 on the
// device's fill brush, 18-35 on white; k (0-14) an ellipse of colour k,
// the grey middle class 8 a dark grey ring without fill (its legend box is an
// outline), 15 the brown plus of a spot without class, 16 the brown
// diagonals of an excluded spot, 17 the background alone; an inner size
// of at most 2 gives the brown centre point for 0-16.
class ElementalSymbolCache
{
public:
    enum : int
    {
        COUNT = 36,
        SET = 18,
        MIDDLE = 8,
        NO_CLASS = 15,
        EXCLUDED = 16,
        BACKGROUND = 17,
    };

    // Rebuilt when the outer size differs from the cached one by more than
    // 1 in width or height; false when nothing can be rendered.
    bool Prepare(SV::OutputDevice& device, const SV::T_SIZE<short>& outer,
                 const SV::T_SIZE<short>& inner, const SV::Brush& background);
    const SV::Bitmap& Get(int index) const { return m_bitmaps[size_t(index)]; }
    const SV::T_SIZE<short>& GetOuterSize() const { return m_outer; }
    int GetBuildCount() const { return m_builds; }

private:
    SV::T_SIZE<short> m_outer{0, 0};
    std::array<SV::Bitmap, COUNT> m_bitmaps;
    int m_builds = 0;
};

class DrawDiagramVisitor : public ConstCompanionVisitor
{
public:
    enum : uint16_t
    {
        DRAW_SYMBOLS = 0x1000,
        DRAW_BACKGROUND = 0x2000,
        DRAW_FIELD_LABELS = 0x4000,
    };

    DrawDiagramVisitor(XOutput& output, std::shared_ptr<GetElementalColor> color,
                       const GridDotFilter& filter, uint16_t flags);
    ~DrawDiagramVisitor() override;

    int32_t VisitArray(const GridArray& array, const GridArray* companion) override;
    int32_t VisitField(const GridField& field, const GridField* companion) override;
    int32_t VisitFieldMatrix(const GridFieldMatrix& matrix,
                             const GridFieldMatrix* companion) override;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix,
                                const GridSpottingMatrix* companion) override;

    const ElementalSymbolCache& GetSymbolCache() const { return m_cache; }

private:
    void DrawDot(const GridDot& dot, const GridDot* companion, double radius);
    // The field's own labels on the outer sides of its matrix.
    void DrawFieldLabels(const GridFieldMatrix& matrix, const GridField& field, short row,
                         short col);

    XOutput& m_output;
    GridDotFilter m_filter;
    std::shared_ptr<GetElementalColor> m_color;
    uint16_t m_flags;
    DrawLabelInfo m_label;
    ElementalSymbolCache m_cache;
};
