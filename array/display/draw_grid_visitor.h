#pragma once
// Drawing an array grid over the image: field outlines, spots as points,
// crosses, circles or pixel-exact outlines by zoom, the background,
// reference, empty and bad marks, local background rings and block rings
// (DrawGridVisitor), then the row and column labels at the edges of fields
// and blocks (DrawLabelVisitor) placed by DrawLabelInfo. GridData's
// PaintOverlays and PrintOverlays run a DrawGridVisitor; the editing
// overlays draw their matrix with a subclass of it.
//
// Decisions kept in this file:
// - A spotting matrix whose description has no rows or columns draws
//   nothing (no spots, no outline, no ring).
// - Under the single-candidate rule (numeration schemes other than 1 and
//   2) a candidate side that is disabled in the label flags passes the
//   turn to the next candidate side.
// - A label with a reference point on a side whose two corners share the
//   coordinate it is interpolated along is anchored at the side's first
//   corner.
// - The label font's stored height is tenths of a point: drawing and
//   GetLabelSize both take height / 10 points through the image's pixel
//   size to device pixels (DeviceFont), so measured and drawn labels agree.

#include "array/grid/grid_visitor.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class CircleLineListHashTable;
class GridMatrixInfo;
class GridSpottingMatrix;
class XOutput;
struct DrawTextAlignInfo;

// The label font, the label switches and the label rotation; places one
// label text at an edge of a four-corner outline (corner 0 top left, 1
// bottom left, 2 bottom right, 3 top right).
class DrawLabelInfo
{
public:
    using Point = SV::T_POINT<int32_t>;

    enum : uint16_t
    {
        LEFT = 0x0001,
        TOP = 0x0002,
        RIGHT = 0x0004,
        BOTTOM = 0x0008,
        SIDES = 0x000F,
        LEVEL_1 = 0x0010,
        LEVEL_2 = 0x0020,
        LEVEL_3 = 0x0040,
        INACTIVE = 0x8000,
    };

    // "Arial" of height 60, transparent; no flags, rotation 0.
    DrawLabelInfo();
    DrawLabelInfo(const SV::Font& font, uint16_t flags, short rotation);
    // Font and rotation of other, its flags under the mask.
    DrawLabelInfo(const DrawLabelInfo& other, uint16_t mask);
    DrawLabelInfo(const DrawLabelInfo&) = default;
    DrawLabelInfo& operator=(const DrawLabelInfo&) = default;

    // Font and flags (not the rotation).
    friend bool operator==(const DrawLabelInfo& a, const DrawLabelInfo& b)
    {
        return a.m_font == b.m_font && a.m_flags == b.m_flags;
    }
    friend bool operator!=(const DrawLabelInfo& a, const DrawLabelInfo& b) { return !(a == b); }

    const SV::Font& GetFont() const { return m_font; }
    void SetFont(const SV::Font& font) { m_font = font; }
    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    bool HasFlags(uint16_t mask) const { return (m_flags & mask) != 0; }
    short GetRotation() const { return m_rotation; }

    // Levels 1, 2 and 3 test their flag; any other level is false.
    bool DrawLevel(short level) const;
    // Level 1: labels of level 2 or 3 wanted; level 2: of level 3.
    bool DrawAboveLevel(short level) const;
    // The rotation composed with op: odd r gives (r - op + 8) mod 8, even
    // r gives (r + op) mod 8; the new rotation.
    short OpRot(short op);

    // Font, height and alignment of a label at the first side set in the
    // flags (left, right, top, bottom in that order): the side's midpoint
    // or, with a reference point, the point of the side at its coordinate.
    // Without a side set the info keeps its position and alignment.
    // False (nothing placed) without a side.
    bool GetDrawTextAlignInfo(DrawTextAlignInfo& info, const Point* corners,
                              const Point* reference) const;
    // The label at that side, written upright on the output.
    void DrawLabel(XOutput& output, const SV::String& text, const Point* corners,
                   const Point* reference) const;
    // The spot labels of a block on the sides set in the flags, inside the
    // corners: the column texts at the spots of the first and last rows,
    // the row texts at the first and last spots of each row, each anchored
    // at its spot's image position or, with diagram, its diagram position.
    void DrawSpotLabels(XOutput& output, const GridSpottingMatrix& matrix, const Point* corners,
                        bool diagram) const;
    // The text's size in device pixels in the drawing's font.
    SV::T_SIZE<short> GetLabelSize(XOutput& output, const SV::String& text) const;

    // The font with its stored height (tenths of a point) as device pixels
    // on the output, the extents exchanged for a display turned by a
    // quarter; transparent, aligned at the top.
    static SV::Font DeviceFont(const XOutput& output, const SV::Font& font);
    // A placement in raw terms drawn upright: converted to the device, its
    // alignment turned with a device orientation near 90 or 270 degrees,
    // the orientation set to 0, transparent in the font's own size.
    static void DrawUpright(XOutput& output, const SV::String& text, DrawTextAlignInfo& info);
    // The alignment flags of an upright text for a device orientation
    // (tenths of a degree): turned by a quarter between 451 and 1350, by
    // three quarters between 2151 and 3149, else as they are.
    static int32_t UprightAlign(int32_t flags, short orientation);

private:
    SV::Font m_font;
    uint16_t m_flags = 0;
    short m_rotation = 0;
};

// The labels: level labels at the free edges of fields, spot labels at the
// edges of blocks.
class DrawLabelVisitor : public ConstGridVisitor
{
public:
    DrawLabelVisitor(XOutput& output, short level, const DrawLabelInfo& info);
    ~DrawLabelVisitor() override;

    int32_t VisitArray(const GridArray& array) override;
    int32_t VisitFieldMatrix(const GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override;

private:
    XOutput& m_output;
    short m_level;
    DrawLabelInfo m_info;
};

// The grid's structure and spots. Built for one drawing: the requested
// flags at construction become the effective flags in VisitArray.
class DrawGridVisitor : public ConstGridVisitor
{
public:
    using Point = SV::T_POINT<int32_t>;

    // Visit flags.
    enum : long
    {
        NO_SELECTED = 0x00000001,
        COMPARE = 0x00000002,
        INACTIVE = 0x00000004,
        BKG_WANTED = 0x00000010,
        PLAIN = 0x00000020,
        REF_WANTED = 0x00000040,
        BAD = 0x00000080,
        COMPARE_BAD = 0x00000100,
        BKG_WANTED_2 = 0x00000200,
        REF_WANTED_2 = 0x00000400,
        BKG_FILL = 0x00001000,
        BKG_TEXT = 0x00002000,
        REF_FILL = 0x00004000,
        REF_TEXT = 0x00008000,
        EMPTY_FILL = 0x00010000,
        EMPTY_TEXT = 0x00020000,
        LOCAL_RINGS = 0x00040000,
        BLOCK_RINGS = 0x00080000,
        PRINT = 0x00100000,
    };
    // Spot marks handed to DrawDot.
    enum : int
    {
        MARK_RINGS = 0x002,
        MARK_PLAIN = 0x010,
        MARK_BKG = 0x020,
        MARK_REF = 0x040,
        MARK_EMPTY = 0x080,
        MARK_BAD = 0x100,
    };

    DrawGridVisitor(XOutput& output, short level, bool active, int drawFlags, long flags);
    ~DrawGridVisitor() override;

    int32_t VisitArray(const GridArray& array) override;
    int32_t VisitField(const GridField& field) override;
    int32_t VisitFieldMatrix(const GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(const GridSpottingMatrix& matrix) override;
    int32_t VisitDot(const GridDot& dot) override;

    void SetBkgColor(const SV::Color& color) { m_bkgColor = color; }
    void SetRefColor(const SV::Color& color) { m_refColor = color; }
    void SetBadColor(const SV::Color& color) { m_badColor = color; }

    // The spot in the cheapest form the zoom allows, with the current pen.
    void DrawDot(const GridDot& dot, int marks);

    // The effective flags (the requested ones before VisitArray).
    long GetVisitFlags() const { return m_flags; }

    // Whether the plain spot crosses of a block are gathered and drawn in
    // runs of one pen (the default) or each as it comes: the same pixels.
    void SetGatherLines(bool on) { m_gatherLines = on; }

    // The circles by diameter shared by every drawing of a grid.
    static CircleLineListHashTable& GetCircleTable();
    // The raw part of the output that a drawing can change: the visible
    // work rectangle or, while a window paints only a part of itself (its
    // clip), that part, widened by what a pen stroke or a rounding may
    // reach beyond it. Whatever lies wholly outside is not drawn.
    static SV::T_RECTANGLE<int32_t> PaintedRawRect(const XOutput& output);
    // The device pixels a paint of the output can change (its clip), or
    // false when it may change any (no window, or no clip).
    static bool PaintedDeviceRect(const XOutput& output, SV::T_RECTANGLE<short>& rect);
    // Device pixels that a stroke or a rounding may reach beyond the raw
    // bound of what is drawn.
    static constexpr short kStrokeReach = 8;
    // The raw bound of what a drawing of the spot may cover: its shape and
    // marks, with rings the larger ring diameters, with texts (a spot
    // marked background, empty or reference) the textReach around its
    // centre.
    static SV::T_RECTANGLE<int32_t> DotBound(const GridDot& dot, bool rings, bool texts,
                                             int32_t textReach);
    // The same with the larger ring diameter of the spot's block given (0:
    // no rings).
    static SV::T_RECTANGLE<int32_t> DotBound(const GridDot& dot, short rings, bool texts,
                                             int32_t textReach);
    // How far (raw) a spot's texts in the label font may reach from its
    // centre on the output.
    static int32_t DotTextReach(const XOutput& output, const SV::Font& labelFont);
    // The shared pen of kind 9, 10 or 11 (blue, dark blue, magenta before
    // the shared pens exist).
    static SV::Pen GetKindPen(int kind);

protected:
    // Spots of diameter n are drawn with their size at this zoom.
    bool DoDrawDotsWithDiameter(short n) const;
    // The larger zoom numerator over the larger denominator is 4:1 or more:
    // spots are drawn as the outlines of their pixel circles.
    bool IsPixelZoom() const;
    // The spot's shape at a centre with a diameter: pixel outline, circle,
    // cross, point or nothing by zoom, with the marks.
    void DrawDotAt(const GridDot* dot, const Point& centre, short diameter, int marks);

    XOutput& GetOutput() const { return m_output; }
    short GetLevel() const { return m_level; }
    int GetDrawFlags() const { return m_drawFlags; }
    bool IsActive() const { return m_active; }

private:
    int32_t DrawSpottingMatrix(const GridSpottingMatrix& matrix);
    int32_t DrawCompareMatrix(const GridSpottingMatrix& matrix);
    void DrawBlockRing(const GridSpottingMatrix& matrix);
    void DrawDotTexts(const GridDot& dot);
    // Whether anything of the spot (its shape, marks, rings and texts) may
    // fall into the part of the output being painted.
    bool MayShowDot(const GridDot& dot);
    const SV::T_RECTANGLE<int32_t>& Painted();
    void DrawDotOutline(const GridDot* dot, const Point& centre, short diameter, int marks);
    void DrawDotCircle(const GridDot* dot, const Point& centre, short diameter, int marks);
    void DrawDotCross(const Point& centre, short diameter, int marks);
    // A line of the current pen, drawn now or, while a block's spots are
    // gathered, with the next run of lines of that pen; FlushLines draws
    // the run before anything else is drawn.
    void QueueLine(const Point& a, const Point& b);
    void FlushLines();

    XOutput& m_output;
    short m_level;
    int m_drawFlags;
    long m_flags;
    bool m_active;
    SV::Color m_bkgColor;
    SV::Color m_refColor;
    SV::Color m_badColor;
    bool m_gatherLines = true;
    bool m_gathering = false;
    bool m_blockPixelZoom = false; // IsPixelZoom while gathering
    std::vector<Point> m_lines;    // the run's ends, two a line
    SV::Pen m_linesPen;
    // PaintedRawRect of the output, formed at its first use in a drawing.
    SV::T_RECTANGLE<int32_t> m_painted;
    bool m_paintedKnown = false;
    // How far (raw) a spot's texts may reach from its centre.
    int32_t m_textReach = 0;
    // The block whose ring diameter (the larger of its two) is known.
    const GridSpottingMatrix* m_ringsOf = nullptr;
    short m_rings = 0;
};
