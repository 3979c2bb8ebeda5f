// Drawing the grid's fields, blocks and spots with their marks.
#include "array/display/draw_grid_visitor.h"

#include "array/display/bkg_overlay.h"
#include "array/display/edge_form.h"
#include "array/grid/background_parameter.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/normalisation_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <vector>

namespace {

using Point = DrawGridVisitor::Point;
using Rect = SV::T_RECTANGLE<int32_t>;

// The square of a circle of the diameter around the centre: (d - 1) / 2
// truncated to each side.
Rect Square(const Point& c, short diameter)
{
    // Diameter 9 gives 4 and a square 9 pixels wide. Diameter 10 gives 4.5, cut to 4, so an even
    // diameter gets the square of the odd one below it.
    const int32_t r = int32_t((diameter - 1) * 0.5);
    return Rect(c.X() - r, c.Y() - r, c.X() + r, c.Y() + r);
}

// A spot's marked shape: shape(d) draws the shape of diameter d with the
// output's current pen and brush. Plain, or the fills in hatched brushes
// without outline and then the outline without fill; the bad cross over
// the box; the dotted rings of the inflated and the local diameter.
template <class Shape>
void DrawMarkedShape(XOutput& out, const SV::Color (&colours)[3], const Shape& shape,
                     const Rect& box, const GridDot* dot, short diameter, int marks)
{
    // Holds the pen the caller had set, which the outline and the dotted rings below take up again
    // after the fills have changed it.
    PenBrushSaver keep(*out.GetOutputDevice());
    if (marks & DrawGridVisitor::MARK_PLAIN) {
        shape(diameter);
    } else {
        // Background and empty share one colour and one hatch, so a spot that is both is filled
        // once. The reference hatch runs the other way, which keeps both visible on a spot that
        // carries both marks.
        if (marks & (DrawGridVisitor::MARK_BKG | DrawGridVisitor::MARK_EMPTY)) {
            out.ChangePen(SV::Pen(SV::PEN_NULL));
            out.ChangeFillInBrush(SV::Brush(colours[0], SV::BRUSH_UPDIAG));
            shape(diameter);
        }
        if (marks & DrawGridVisitor::MARK_REF) {
            out.ChangePen(SV::Pen(SV::PEN_NULL));
            out.ChangeFillInBrush(SV::Brush(colours[1], SV::BRUSH_DOWNDIAG));
            shape(diameter);
        }
        // The outline comes after the fills so that no hatch covers it, and with a null brush so
        // that it leaves them visible.
        out.ChangePen(keep.GetPen());
        out.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        shape(diameter);
    }
    if (marks & DrawGridVisitor::MARK_BAD) {
        out.ChangePen(SV::Pen(colours[2], 0, SV::PEN_SOLID));
        out.DrawLine(box.TopLeft(), box.BottomRight(), true);
        out.DrawLine(box.TopRight(), box.BottomLeft(), true);
    }
    // The rings need the spot itself for their diameters, so a shape drawn without a spot gets
    // none.
    if ((marks & DrawGridVisitor::MARK_RINGS) && dot && dot->HasLocalRing()) {
        SV::Pen dotted = keep.GetPen();
        dotted.ChangeStyle(SV::PEN_DOT);
        out.ChangePen(dotted);
        out.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        // An inflated diameter equal to the drawn one would only put a dotted line over the
        // outline, so that ring is left out.
        if (dot->GetInflatedDiameter() != diameter) shape(dot->GetInflatedDiameter());
        shape(dot->GetLocalDiameter());
    }
}

void DrawQuadrilateral(XOutput& output, const Point* c)
{
    output.DrawLine(c[0], c[1], true);
    output.DrawLine(c[1], c[2], true);
    output.DrawLine(c[2], c[3], true);
    output.DrawLine(c[3], c[0], true);
}

} // namespace

DrawGridVisitor::DrawGridVisitor(XOutput& output, short level, bool active, int drawFlags,
                                 long flags)
    : m_output(output), m_level(level), m_drawFlags(drawFlags), m_flags(flags), m_active(active),
      m_bkgColor(SV::COL_YELLOW), m_refColor(SV::COL_GREEN), m_badColor(SV::COL_RED)
{
}

DrawGridVisitor::~DrawGridVisitor() = default;

SV::Pen DrawGridVisitor::GetKindPen(int kind)
{
    // Before the shared pens exist, a kind other than 10 or 11 falls back to blue.
    if (XPen::IsInitialised()) return XPen::GetPen(XPEN(kind));
    return SV::Pen(SV::Color(kind == XPEN_DARKBLUE_10  ? SV::COL_DARKBLUE
                             : kind == XPEN_MAGENTA_11 ? SV::COL_MAGENTA
                                                       : SV::COL_BLUE));
}

CircleLineListHashTable& DrawGridVisitor::GetCircleTable()
{
    static CircleLineListHashTable table;
    return table;
}

bool DrawGridVisitor::PaintedDeviceRect(const XOutput& output, SV::T_RECTANGLE<short>& rect)
{
    // Only a window's paint is clipped to a part; a recording or a printer
    // takes everything.
    const SV::OutputDevice* device = output.GetOutputDevice();
    if (!device || device->GetOutDevType() != SV::OUTDEV_WINDOW || device->GetConnectMetaFile() ||
        !device->IsClipRegion())
        return false;
    const SV::Region clip = device->GetClipRegion();
    // A null region sets no limit, so the answer is the same as without a clip. An empty region is
    // the opposite case: nothing can change, and the result is true with an empty rectangle.
    if (clip.IsNull()) return false;
    rect = clip.IsEmpty() ? SV::T_RECTANGLE<short>() : clip.GetBoundRect();
    return true;
}

SV::T_RECTANGLE<int32_t> DrawGridVisitor::PaintedRawRect(const XOutput& output)
{
    const Rect work = output.GetRawWorkRect();
    SV::T_RECTANGLE<short> device;
    if (!PaintedDeviceRect(output, device)) return work;
    // With nothing to paint this returns before the widening, which would otherwise turn the empty
    // rectangle into a real one and let spots near the origin through.
    if (device.IsEmpty()) return Rect();
    const short m = kStrokeReach;
    // The margin is added in device pixels, before the conversion, because a stroke's reach is a
    // matter of the device and not of the zoom. A clip from 100 to 199 becomes 92 to 207.
    const SV::T_RECTANGLE<short> wide(short(device.Left() - m), short(device.Top() - m),
                                      short(device.Right() + m), short(device.Bottom() + m));
    Rect raw = output.toRaw(wide);
    // The conversion may exchange the edges on a mirrored or turned display. They must be in order
    // before the rectangle is grown and intersected.
    raw.Justify();
    // A raw pixel more on each side for the rounding between the two.
    raw = Rect(raw.Left() - 1, raw.Top() - 1, raw.Right() + 1, raw.Bottom() + 1);
    return raw.GetIntersection(work);
}

// Formed once and then kept for the life of the visitor, so a visitor must not be used again after
// the clip, zoom or scroll position of its output has changed.
const SV::T_RECTANGLE<int32_t>& DrawGridVisitor::Painted()
{
    if (!m_paintedKnown) {
        m_painted = PaintedRawRect(m_output);
        m_paintedKnown = true;
    }
    return m_painted;
}

// Works out the effective flags, stores them in m_flags, and only then walks the grid, since the
// visits below read nothing but m_flags. Labels follow over the grid, and background regions come
// last. Returns 0 without a device, otherwise 1.
int32_t DrawGridVisitor::VisitArray(const GridArray& array)
{
    SV::OutputDevice* device = m_output.GetOutputDevice();
    if (!device) return 0;
    const DrawLabelParameter& labels = array.GetDrawLabelParameter();
    DrawLabelInfo info(labels.GetFont(), uint16_t(labels.GetMode()), labels.GetRotOp());
    const SV::Font font = DrawLabelInfo::DeviceFont(m_output, info.GetFont());
    // Paired with the Pop after the labels. A return added between the two would leave the label
    // font set on the device.
    device->Push();
    device->ChangeFont(font);
    // Must be known before the walk, because MayShowDot uses it to keep spots whose text reaches
    // into the painted part though their shape does not.
    m_textReach = DotTextReach(m_output, info.GetFont());

    long requested = m_flags;
    // The mask lets NO_SELECTED and COMPARE (together 3) through on request alone; other bits must
    // also be in the draw flags. A request of 0x61 with draw flags 0x40 is masked by 0x43 and
    // leaves 0x41, so PLAIN (0x20) drops out.
    long f = requested & (long(m_drawFlags) | 3);
    const BackgroundParameter& background = array.GetBackgroundParameter();
    const BackgroundParameter::Mode mode = background.GetMode();
    // The wanted bits only say that the background is to be shown. The parameter's mode decides
    // here which fill, text or ring flags that means.
    if ((requested | m_drawFlags) & (BKG_WANTED | BKG_WANTED_2)) {
        switch (mode) {
        case BackgroundParameter::BKGMODE_GLOBAL_DOTS:
        case BackgroundParameter::BKGMODE_WEIGHTED_DOTS:
        case BackgroundParameter::BKGMODE_GRID_DOTS: {
            const auto dots = background.GetBkgByDotsParameter();
            const bool empty = dots.GetUseEmptyDots();
            if (dots.GetMarkMode() == 1)
                f |= BKG_TEXT | (empty ? long(EMPTY_TEXT) : 0L);
            else
                f |= BKG_FILL | (empty ? long(EMPTY_FILL) : 0L);
            break;
        }
        case BackgroundParameter::BKGMODE_NON_SPOT:
        case BackgroundParameter::BKGMODE_LOCAL_DOT_RING:
            f |= LOCAL_RINGS;
            break;
        case BackgroundParameter::BKGMODE_LOCAL_GRID_RING:
            f |= LOCAL_RINGS | BLOCK_RINGS;
            break;
        // The two region modes end up here and add no spot flags; their regions are painted at the
        // end of the method.
        default:
            break;
        }
    }
    if (requested & PRINT) {
        // Taken out of the request as well as out of f, since the test that follows would
        // otherwise set it again for a grid that is not active.
        requested &= ~INACTIVE;
        f = (f & ~INACTIVE) | PRINT;
    }
    if ((requested & INACTIVE) && !m_active) f |= INACTIVE;
    if ((m_drawFlags | requested) & (REF_WANTED | REF_WANTED_2)) {
        const short markMode =
            array.GetNormalisationParameter().GetReferenceDotsParameter().GetMarkMode();
        f |= markMode == 1 ? REF_TEXT : REF_FILL;
    }
    // From here on m_flags no longer holds the request. The bad mark is switched on whatever was
    // asked for.
    m_flags = f | BAD;
    ConstGridVisitor::VisitArray(array);

    if ((f & INACTIVE) && !m_active)
        info.SetFlags(uint16_t(info.GetFlags() | DrawLabelInfo::INACTIVE));
    DrawLabelVisitor labelVisitor(m_output, m_level, info);
    labelVisitor.VisitArray(array);
    device->Pop();

    if (((f | m_drawFlags) & (BKG_WANTED | BKG_WANTED_2)) &&
        (mode == BackgroundParameter::BKGMODE_GLOBAL_REGIONS ||
         mode == BackgroundParameter::BKGMODE_WEIGHTED_REGIONS)) {
        // Painted after the Pop, over grid and labels, with the label font handed to the list
        // itself.
        BkgOverlayList regions = background.GetBkgByRegionsParameter().GetRegionList();
        regions.SetLabelFont(labels.GetFont());
        regions.PaintOverlays(m_output);
    }
    return 1;
}

// Visits the contents first and draws the outline only where it is needed: a nonzero result from
// below means that the field is already represented, so off the visitor's own level no outline is
// added. On its own level the outline is drawn in either case, unless the field is empty or left
// out as selected.
int32_t DrawGridVisitor::VisitField(const GridField& field)
{
    const int32_t child = ConstGridVisitor::VisitField(field);
    if (child != 0 && field.GetLevel() != m_level) return 1;
    if (field.HasAllFlags(GridEntry::EMPTY)) return 0;
    if ((m_flags & NO_SELECTED) && field.IsSelected() && field.GetLevel() >= m_level) return 0;
    XPEN kind;
    // Fields of a smaller level than the visitor's are only context and get the inactive pen even
    // when they are selected. In print that pen is plain blue.
    if ((m_flags & INACTIVE) || field.GetLevel() < m_level)
        kind = (m_flags & PRINT) ? XPEN_BLUE_9 : XPEN_DARKBLUE_10;
    else
        kind = field.IsSelected() ? XPEN_MAGENTA_11 : XPEN_BLUE_9;
    const SV::Pen old = m_output.ChangePen(DrawGridVisitor::GetKindPen(kind));
    const Point* c = field.GetEdges();
    m_output.DrawLine(c[0], c[1], true);
    // Where the opposite corners coincide there is no area to enclose, and the first side is all
    // that is drawn.
    if (c[0] != c[2]) {
        m_output.DrawLine(c[1], c[2], true);
        m_output.DrawLine(c[2], c[3], true);
        m_output.DrawLine(c[3], c[0], true);
    }
    m_output.ChangePen(old);
    return 1;
}

// Passes on the fields that meet the painted part. From the visitor's level on this takes two
// passes, unselected fields first, so that a neighbour's shared edge does not cover the outline of
// a selected one.
int32_t DrawGridVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix)
{
    const Rect visible = Painted();
    if (matrix.GetLevel() < m_level) {
        for (const GridField* f = matrix.begin(); f != matrix.end(); ++f)
            if (f->IsHit(visible, false)) f->Accept(*this);
    } else {
        for (const GridField* f = matrix.begin(); f != matrix.end(); ++f)
            if (!f->IsSelected() && f->IsHit(visible, false)) f->Accept(*this);
        if (!(m_flags & NO_SELECTED))
            for (const GridField* f = matrix.begin(); f != matrix.end(); ++f)
                if (f->IsSelected() && f->IsHit(visible, false)) f->Accept(*this);
    }
    // The result goes back towards VisitField, where 0 asks for the outline of the enclosing
    // field. Matrices of level 2 and above do so.
    return matrix.GetLevel() < 2 ? 1 : 0;
}

int32_t DrawGridVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix)
{
    // A description without rows or columns has nothing to draw.
    if (!matrix.IsValid() || matrix.GetSize() <= 0) return 0;
    return (m_flags & COMPARE) ? DrawCompareMatrix(matrix) : DrawSpottingMatrix(matrix);
}

void DrawGridVisitor::DrawBlockRing(const GridSpottingMatrix& matrix)
{
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    // A negative ring width means no ring. A width of 0 passes and draws the ring on the block's
    // own edges.
    if (!(m_flags & BLOCK_RINGS) || !info || info->GetLocalRingWidth() < 0) return;
    Point ring[4];
    InflateEdges(ring, matrix.GetEdges(), info->GetLocalRingWidth());
    SV::Pen pen = DrawGridVisitor::GetKindPen(matrix.IsSelected() ? XPEN_MAGENTA_11 : XPEN_BLUE_9);
    pen.ChangeStyle(SV::PEN_DOT);
    const SV::Pen old = m_output.ChangePen(pen);
    DrawQuadrilateral(m_output, ring);
    m_output.ChangePen(old);
}

int32_t DrawGridVisitor::DrawSpottingMatrix(const GridSpottingMatrix& matrix)
{
    // The plain crosses of the block's spots in runs of one pen (a recorded
    // metafile keeps its actions one by one).
    const SV::OutputDevice* device = m_output.GetOutputDevice();
    m_gathering = m_gatherLines && device && !device->GetConnectMetaFile();
    // The zoom stays while the block is drawn.
    m_blockPixelZoom = m_gathering && IsPixelZoom();
    // Each spot's values lie in a block of their own: asked for some spots
    // ahead, they are at hand when the spot is drawn.
    constexpr ptrdiff_t kAhead = 8;
    const GridDot* const end = matrix.end();
    for (const GridDot* d = matrix.begin(); d != end; ++d) {
        // The test keeps the look-ahead inside the block. With 10 spots the first two ask for
        // spots 8 and 9, and from the third on only 8 or fewer remain, so nothing past the end is
        // touched.
        if (end - d > kAhead) __builtin_prefetch(&d[kAhead].GetValues(0));
        VisitDot(*d);
    }
    // Must come before the ring, which would otherwise lie under the last crosses, and before the
    // block is left, since no later step is bound to draw what is still queued.
    FlushLines();
    m_gathering = false;
    DrawBlockRing(matrix);
    return 0;
}

void DrawGridVisitor::QueueLine(const Point& a, const Point& b)
{
    if (!m_gathering) {
        m_output.DrawLine(a, b, true);
        return;
    }
    // A run holds lines of a single pen. After two blue crosses a magenta one finds a different
    // pen with its first line: the 4 blue lines (8 points) are drawn, and a new run begins in
    // magenta.
    if (!m_lines.empty() && !(m_output.GetPen() == m_linesPen)) FlushLines();
    if (m_lines.empty()) m_linesPen = m_output.GetPen();
    m_lines.push_back(a);
    m_lines.push_back(b);
}

void DrawGridVisitor::FlushLines()
{
    if (m_lines.empty()) return;
    SV::OutputDevice* device = m_output.GetOutputDevice();
    if (device) {
        // The run's own pen, which the device may no longer hold.
        const SV::Pen current = device->GetPen();
        const bool other = !(current == m_linesPen);
        if (other) device->ChangePen(m_linesPen);
        m_output.DrawLines(m_lines.data(), m_lines.size() / 2);
        if (other) device->ChangePen(current);
    }
    // Emptied even without a device, so that no line is carried into a later run. The vector keeps
    // its storage for the next one.
    m_lines.clear();
}

// Draws this block's spots in the colours of their counterparts in the compared block. Where spots
// would be too small to show, a quadrilateral through the four corner spots stands for the block.
// Returns 0 without a complete partner, so nothing of the comparison is drawn then.
int32_t DrawGridVisitor::DrawCompareMatrix(const GridSpottingMatrix& matrix)
{
    const GridSpottingMatrix* compare = matrix.GetCompare();
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    if (!compare || !compare->IsValid() || !info || !compare->GetInfo()) return 0;
    // The diameter counts the centre pixel: a radius of 4 gives 9.
    const short d = short(GridUtil::Round(info->GetSpotRadius() * 2 + 1));
    const short rows = matrix.GetRows(), cols = matrix.GetCols();
    if (!DoDrawDotsWithDiameter(d)) {
        DrawBlockRing(matrix);
        const SV::Pen old = m_output.ChangePen(
            DrawGridVisitor::GetKindPen(matrix.SelCount(3) > 0 ? XPEN_MAGENTA_11 : XPEN_BLUE_9));
        // The corners go round the block, as DrawQuadrilateral joins neighbours in the array. With
        // 4 rows and 6 columns the spots are 0, 5, 23 and 18.
        const Point c[4] = {matrix.begin(0)->GetPosition(), matrix.begin(cols - 1)->GetPosition(),
                            matrix.begin(int32_t(rows) * cols - 1)->GetPosition(),
                            matrix.begin(int32_t(rows - 1) * cols)->GetPosition()};
        DrawQuadrilateral(m_output, c);
        m_output.ChangePen(old);
        // With a single row or column the four corners fall onto a line, and 0 lets the caller
        // still draw an outline.
        return rows > 1 && cols > 1 ? 1 : 0;
    }
    const SpottingMatrixInfo& other = *compare->GetInfo();
    // The two blocks may differ in size and in the order of their spots. Pairs are therefore
    // formed by logical row and column, each turned into an index by its own block's description,
    // and only over the range both have.
    const short logicRows = std::min(info->GetLogicRows(), other.GetLogicRows());
    const short logicCols = std::min(info->GetLogicCols(), other.GetLogicCols());
    for (short i = 0; i < logicRows; ++i)
        for (short j = 0; j < logicCols; ++j) {
            const GridDot* dot = matrix.DotAt(info->GetMatrixIndex(i, j));
            const GridDot* twin = compare->DotAt(other.GetMatrixIndex(i, j));
            if (!dot || !twin) continue;
            // The selection shown is that of the counterpart, while the marks that follow come
            // from this block's spot.
            const SV::Pen old = m_output.ChangePen(
                DrawGridVisitor::GetKindPen(twin->IsSelected() ? XPEN_MAGENTA_11 : XPEN_BLUE_9));
            int marks = 0;
            if ((m_flags & LOCAL_RINGS) && dot->HasBackground()) marks |= MARK_RINGS;
            if ((m_flags & BKG_FILL) && dot->IsBkg()) marks |= MARK_BKG;
            if (dot->IsEmpty()) marks |= MARK_EMPTY;
            if ((m_flags & REF_FILL) && dot->IsRef()) marks |= MARK_REF;
            if ((m_flags & BAD) && dot->HasBadQuality(-1)) marks |= MARK_BAD;
            DrawDot(*dot, marks);
            DrawDotTexts(*dot);
            m_output.ChangePen(old);
        }
    return 0;
}

SV::T_RECTANGLE<int32_t> DrawGridVisitor::DotBound(const GridDot& dot, bool rings, bool texts,
                                                   int32_t textReach)
{
    // The type of the 0 matters: it keeps the argument a short and so picks the overload below. An
    // int would convert equally well to bool and to short, and the call would be ambiguous.
    return DotBound(dot,
                    rings ? std::max(dot.GetInflatedDiameter(), dot.GetLocalDiameter()) : short(0),
                    texts, textReach);
}

SV::T_RECTANGLE<int32_t> DrawGridVisitor::DotBound(const GridDot& dot, short rings, bool texts,
                                                   int32_t textReach)
{
    const short reach = std::max(dot.GetDiameter(), rings);
    // Half the diameter and two pixels more, so the bound stays outside the drawn shape: diameter
    // 9 reaches 4 from the centre and is given 6.
    int32_t r = reach / 2 + 2;
    if (texts && (dot.IsBkg() || dot.IsEmpty() || dot.IsRef())) r = std::max(r, textReach);
    const Point& c = dot.GetPosition();
    return Rect(c.X() - r, c.Y() - r, c.X() + r, c.Y() + r);
}

int32_t DrawGridVisitor::DotTextReach(const XOutput& output, const SV::Font& labelFont)
{
    // "Bkg", "Ref", "e": a few letters beside the centre.
    const SV::Font font = DrawLabelInfo::DeviceFont(output, labelFont);
    // Capped so that the value fits a short whatever the font size. A height of 20 gives 88 device
    // pixels.
    const short reach =
        short(std::min<int32_t>(4 * font.GetSize().Height() + kStrokeReach, 0x3FFF));
    const SV::T_SIZE<int32_t> raw = output.toRaw(SV::T_SIZE<short>(reach, reach));
    // A turned or mirrored display can exchange the two extents or make them negative, so the
    // larger absolute value serves for every direction. The 1 makes up for rounding in the
    // conversion.
    return std::max(std::abs(raw.Width()), std::abs(raw.Height())) + 1;
}

bool DrawGridVisitor::MayShowDot(const GridDot& dot)
{
    short rings = 0;
    if (m_flags & LOCAL_RINGS) {
        // The ring diameters are the block's, asked once a block.
        if (dot.GetOwner() != m_ringsOf || !m_ringsOf) {
            m_ringsOf = dot.GetOwner();
            m_rings = std::max(dot.GetInflatedDiameter(), dot.GetLocalDiameter());
        }
        rings = m_rings;
    }
    // The rings are counted in even for a spot that turns out to show none. The bound may be too
    // large, which only costs a needless visit, but must not be too small.
    return DotBound(dot, rings, (m_flags & (BKG_TEXT | EMPTY_TEXT | REF_TEXT)) != 0, m_textReach)
        .IsOver(Painted());
}

int32_t DrawGridVisitor::VisitDot(const GridDot& dot)
{
    // Selected spots are left out only when the visitor works at level 3 or deeper. At a smaller
    // level they are drawn like the others.
    if (dot.IsSelected() && (m_flags & NO_SELECTED) && m_level >= 3) return 0;
    // A spot wholly outside what is painted is passed by.
    if (!MayShowDot(dot)) return 1;
    XPEN kind;
    if (m_flags & INACTIVE)
        kind = XPEN_DARKBLUE_10;
    else if (dot.IsSelected())
        kind = (m_flags & PRINT) ? XPEN_BLUE_9 : XPEN_MAGENTA_11;
    else
        kind = XPEN_BLUE_9;
    const SV::Pen old = m_output.ChangePen(DrawGridVisitor::GetKindPen(kind));
    int marks = 0;
    if (m_flags & PLAIN) marks |= MARK_PLAIN;
    if ((m_flags & LOCAL_RINGS) && dot.HasBackground()) marks |= MARK_RINGS;
    if ((m_flags & BKG_FILL) && dot.IsBkg()) marks |= MARK_BKG;
    // Shares the mark of the background fill, so a spot that is both background and empty gets one
    // hatch.
    if ((m_flags & EMPTY_FILL) && dot.IsEmpty()) marks |= MARK_BKG;
    if ((m_flags & REF_FILL) && dot.IsRef()) marks |= MARK_REF;
    // The output's channel may lie beyond the spot's channels: no mark then.
    const int32_t channel = m_output.GetChannel();
    // A negative channel asks for bad quality with -1 instead of naming a channel.
    const bool bad = channel < 0 ? dot.HasBadQuality(-1)
                                 : channel < dot.GetChannels() && dot.HasBadQuality(short(channel));
    if ((m_flags & BAD) && bad) marks |= MARK_BAD;
    // Puts the cross on a spot whose counterpart is bad, even if the spot itself is good.
    if (m_flags & COMPARE_BAD) {
        const GridDot* twin = dot.GetCompareDot();
        if (twin && twin->HasBadQuality(-1)) marks |= MARK_BAD;
    }
    DrawDot(dot, marks);
    DrawDotTexts(dot);
    // Lines still queued are not affected by this, as the run remembers its own pen.
    m_output.ChangePen(old);
    return 1;
}

void DrawGridVisitor::DrawDotTexts(const GridDot& dot)
{
    const struct
    {
        long flag;
        bool on;
        const char* text;
    } texts[] = {{BKG_TEXT, dot.IsBkg(), "Bkg"},
                 {EMPTY_TEXT, dot.IsEmpty(), "e"},
                 {REF_TEXT, dot.IsRef(), "Ref"}};
    for (const auto& t : texts) {
        if (!(m_flags & t.flag) || !t.on) continue;
        DrawTextAlignInfo info;
        info.font = m_output.GetFont();
        info.fontSize = info.font.GetSize();
        info.position = dot.GetPosition();
        info.flags = XTEXT_LEFT | XTEXT_VCENTER;
        // Crosses still waiting would otherwise be drawn later and cover the text.
        FlushLines();
        DrawLabelInfo::DrawUpright(m_output, SV::String(t.text), info);
    }
}

bool DrawGridVisitor::IsPixelZoom() const
{
    const SV::Fraction zx = m_output.GetDeviceWidthToRawRatio();
    const SV::Fraction zy = m_output.GetDeviceHeightToRawRatio();
    // Numerators and denominators are compared separately, not as ratios: 4/1 and 2/1 give 4 and 1
    // and pass, while 4/1 and 7/2 give 7 and 2 and fail, as 7 is less than 8. The 64-bit type
    // keeps the product from overflowing.
    const int64_t num = std::max(zx.GetNumerator(), zy.GetNumerator());
    const int64_t den = std::max(zx.GetDenominator(), zy.GetDenominator());
    return den > 0 && num >= 4 * den;
}

bool DrawGridVisitor::DoDrawDotsWithDiameter(short n) const
{
    if (IsPixelZoom()) return true;
    const double len = 2.0 * n + 1;
    const DSize s = m_output.toDevice(DSize(len, len));
    // Both extents must exceed one device pixel, the same limit under which DrawDotAt draws
    // nothing.
    return s.Width() > 1 && s.Height() > 1;
}

void DrawGridVisitor::DrawDot(const GridDot& dot, int marks)
{
    DrawDotAt(&dot, dot.GetPosition(), dot.GetDiameter(), marks);
}

// Chooses the form by the size on the device. Without pixel zoom, more than 8 pixels both ways
// gives a circle, more than 4 a cross, more than 1 a point, and anything smaller nothing. Diameter
// 12 is a circle at 1:1, a cross at 1:2 (6 pixels) and a point at 1:4 (3 pixels).
void DrawGridVisitor::DrawDotAt(const GridDot* dot, const Point& centre, short diameter, int marks)
{
    if (!m_output.GetOutputDevice()) return;
    // A spot (with its rings) wholly outside the visible part costs nothing.
    short reach = diameter;
    // Rings count only when they are to be drawn, and then the largest of the three diameters
    // decides whether the spot can be seen.
    if (dot && (marks & MARK_RINGS))
        reach = std::max({reach, dot->GetInflatedDiameter(), dot->GetLocalDiameter()});
    const int32_t r = reach / 2 + 2;
    if (!Rect(centre.X() - r, centre.Y() - r, centre.X() + r, centre.Y() + r).IsOver(Painted()))
        return;
    // While a block is gathered the zoom found at its start is used, which saves working it out
    // for each spot.
    if (m_gathering ? m_blockPixelZoom : IsPixelZoom()) {
        FlushLines();
        DrawDotOutline(dot, centre, diameter, marks);
        return;
    }
    const DSize s = m_output.toDevice(DSize(diameter, diameter));
    if (s.Width() > 4 && s.Height() > 4 && !(s.Width() > 8 && s.Height() > 8)) {
        // The one form that leaves the queue alone, since its lines join the run. The others draw
        // directly and need the waiting lines out first.
        DrawDotCross(centre, diameter, marks);
        return;
    }
    FlushLines();
    if (s.Width() > 8 && s.Height() > 8)
        DrawDotCircle(dot, centre, diameter, marks);
    else if (s.Width() > 1 && s.Height() > 1)
        m_output.DrawPoint(centre, true);
}

void DrawGridVisitor::DrawDotCircle(const GridDot* dot, const Point& centre, short diameter,
                                    int marks)
{
    const SV::Color colours[3] = {m_bkgColor, m_refColor, m_badColor};
    // The lambda takes the diameter as an argument because the rings reuse the same shape around
    // the same centre with larger diameters.
    DrawMarkedShape(
        m_output, colours, [&](short d) { m_output.DrawEllipse(Square(centre, d), true); },
        Square(centre, diameter), dot, diameter, marks);
}

void DrawGridVisitor::DrawDotCross(const Point& centre, short diameter, int marks)
{
    const int32_t c = int32_t((diameter - 1) * 0.5);
    const int32_t x = centre.X(), y = centre.Y();
    // The arms stop one pixel short of the spot's square. Diameter 9 at x = 50 has c = 4 and a
    // line from 47 to 53, inside a square from 46 to 54.
    QueueLine(Point(x - c + 1, y), Point(x + c - 1, y));
    QueueLine(Point(x, y + c - 1), Point(x, y - c + 1));
    // An unmarked cross ends here with its lines still queued. Ring marks draw nothing in this
    // form either.
    if (!(marks & (MARK_BKG | MARK_EMPTY | MARK_REF | MARK_BAD))) return;
    FlushLines();
    PenBrushSaver keep(*m_output.GetOutputDevice());
    const Rect square(x - c, y - c, x + c, y + c);
    if (marks & (MARK_BKG | MARK_EMPTY | MARK_REF)) {
        // There is a single circle for all fill marks, and the background colour wins over the
        // reference colour when a spot has both.
        const bool bkg = (marks & (MARK_BKG | MARK_EMPTY)) != 0;
        m_output.ChangePen(SV::Pen(bkg ? m_bkgColor : m_refColor, 0, SV::PEN_SOLID));
        m_output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        m_output.DrawEllipse(square, true);
    }
    if (marks & MARK_BAD) {
        m_output.ChangePen(SV::Pen(m_badColor, 0, SV::PEN_SOLID));
        m_output.DrawLine(square.TopLeft(), square.BottomRight(), true);
        m_output.DrawLine(square.TopRight(), square.BottomLeft(), true);
    }
}

void DrawGridVisitor::DrawDotOutline(const GridDot* dot, const Point& centre, short diameter,
                                     int marks)
{
    CircleLineListHashTable& table = GetCircleTable();
    const ImageLineList& circle = table.GetCircle(diameter);
    // A diameter without any pixels draws nothing at all, not even the marks.
    if (circle.GetCount() == 0) return;
    // The outline polygon of the pixel circle, or its bound where the
    // circle has no outline.
    std::vector<Point> points;
    auto shape = [&](short d) {
        const ImageLineList& c = table.GetCircle(d);
        const uint16_t n = LineListUtil::CreateCircleOutline(points, c, centre);
        if (n > 0)
            m_output.DrawPolygon(points.data(), n, true);
        else if (c.GetCount() > 0)
            m_output.DrawRect(LineListUtil::CalcCircleBoundary(c, centre), true);
    };
    const SV::Color colours[3] = {m_bkgColor, m_refColor, m_badColor};
    // The bad cross spans the bound of the pixel circle itself, not the computed square used for
    // the circle form, so it fits the outline drawn here.
    DrawMarkedShape(m_output, colours, shape, LineListUtil::CalcCircleBoundary(circle, centre), dot,
                    diameter, marks);
}
