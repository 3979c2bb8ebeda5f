/*
 * Paints an array as a diagram by walking its nested fields down to the single spots. Draw picks
 * the flags and the work area, DrawDiagram builds a fresh visitor, and the visitor descends from
 * VisitArray through field matrices and fields to DrawDot. A field whose content reports nothing
 * drawn is filled as a plain rectangle instead. VisitArray has to come first, because it prepares
 * the label settings and the black pen that the lower levels share; a method that changes either
 * puts it back. Window output copies cached bitmaps, other output draws shapes.
 */
#include "modules/array-analysis/schematic_drawing.h"

#include "array/display/elemental_color.h"
#include "array/display/elemental_data.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "gui/scroll_zoom.h"
#include "gui/x_output.h"
#include "modules/array-analysis/elemental_doc_data.h"
#include "modules/array-analysis/schematic_layout.h"
#include "modules/array-analysis/schematic_legend.h"
#include "platform/sv/color.h"
#include "platform/sv/fraction.h"
#include "platform/sv/output_device.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;
using Schematic::Nint;

namespace {

// Clamps the index to the 16 palette colours, so -3 gives colour 0 and 20 gives colour 15.
SV::Color ColorOf(int index)
{
    return SV::Color(SV::ColorName(std::clamp(index, 0, 15)));
}

// The plus of a spot without class: one device unit left to right and
// above to below the centre.
void DrawPlus(SV::OutputDevice& device, const SPoint& c)
{
    device.DrawLine(SPoint(short(c.X() - 1), c.Y()), SPoint(short(c.X() + 1), c.Y()));
    device.DrawLine(SPoint(c.X(), short(c.Y() - 1)), SPoint(c.X(), short(c.Y() + 1)));
}

void DrawCross(SV::OutputDevice& device, const SRect& r)
{
    device.DrawLine(r.TopLeft(), r.BottomRight());
    device.DrawLine(SPoint(r.Left(), r.Bottom()), SPoint(r.Right(), r.Top()));
}

// The sums are formed in int, so two large short coordinates cannot overflow; an odd sum loses its
// half, as edges 3 and 6 give 4.
SPoint Centre(const SRect& r)
{
    return SPoint(short((r.Left() + r.Right()) / 2), short((r.Top() + r.Bottom()) / 2));
}

} // namespace

// ------------------------------------------------------------- symbol cache

bool ElementalSymbolCache::Prepare(SV::OutputDevice& device, const SSize& outer, const SSize& inner,
                                   const SV::Brush& background)
{
    if (outer.Width() < 1 || outer.Height() < 1) return false;
    // The comparison is with the size last rendered, not the size last asked for, so small steps
    // cannot add up: after a build at width 10, width 11 reuses the bitmaps and width 12 renders
    // them again. Only the outer size counts here; a change of inner size or background alone
    // causes no rebuild.
    if (m_builds > 0 && std::abs(outer.Width() - m_outer.Width()) <= 1 &&
        std::abs(outer.Height() - m_outer.Height()) <= 1)
        return true;
    SV::VirtualDevice off(device);
    // A failure here leaves the size, the bitmaps and the build count of the previous rendering
    // untouched.
    if (!off.SetOutputSizePixel(outer)) return false;
    m_outer = outer;
    ++m_builds;
    const SRect whole(SPoint(0, 0), outer);
    // Centres the inner symbol in the outer square: widths 9 and 5 give an offset of 2 on the
    // left.
    const short x0 = short((outer.Width() - inner.Width()) / 2);
    const short y0 = short((outer.Height() - inner.Height()) / 2);
    const SRect in(SPoint(x0, y0), inner);
    // A symbol of one or two pixels has no room for an ellipse, a plus or a cross, so the small
    // case shows a single point.
    const bool large = inner.Width() > 2 && inner.Height() > 2;
    const SV::Pen brown(ColorOf(6));
    // Both sets hold the same symbols and differ only in the brush behind them, so adding SET to
    // an index turns a spot into its selected form.
    for (int set = 0; set < 2; ++set) {
        const int b = set * SET;
        const SV::Brush back = set == 0 ? background : SV::Brush(ColorOf(15));
        // Wipes the shared off-screen square before each symbol, or the previous one would show
        // through. It leaves the null pen selected, so each symbol must choose its own pen
        // afterwards.
        const auto start = [&]() {
            off.ChangePen(SV::Pen(SV::PEN_NULL));
            off.ChangeFillInBrush(back);
            off.DrawRect(whole);
        };
        const auto take = [&](int index) {
            m_bitmaps[size_t(b + index)] = off.GetBitmap(SPoint(0, 0), outer);
        };
        if (large) {
            for (int k = 0; k <= 14; ++k) {
                start();
                if (k == MIDDLE) {
                    off.ChangePen(SV::Pen(ColorOf(7)));
                    off.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
                } else {
                    off.ChangePen(SV::Pen(ColorOf(k)));
                    off.ChangeFillInBrush(SV::Brush(ColorOf(k)));
                }
                off.DrawEllipse(in);
                take(k);
            }
            start();
            off.ChangePen(brown);
            DrawPlus(off, Centre(in));
            take(NO_CLASS);
            start();
            off.ChangePen(brown);
            DrawCross(off, in);
            take(EXCLUDED);
        } else {
            start();
            off.ChangePen(brown);
            off.DrawPoint(Centre(in));
            take(0);
            // Fills indexes 1 to 16 with the same point, so that a lookup by class, NO_CLASS or
            // EXCLUDED finds a bitmap at this size too.
            for (int k = 1; k <= EXCLUDED; ++k)
                m_bitmaps[size_t(b + k)] = m_bitmaps[size_t(b)];
        }
        start();
        take(BACKGROUND);
    }
    return true;
}

// ------------------------------------------------------------- visitor

DrawDiagramVisitor::DrawDiagramVisitor(XOutput& output, std::shared_ptr<GetElementalColor> color,
                                       const GridDotFilter& filter, uint16_t flags)
    : m_output(output), m_filter(filter), m_color(std::move(color)), m_flags(flags)
{
}

DrawDiagramVisitor::~DrawDiagramVisitor() = default;

// Sets up m_label before the walk, since the field and spot levels take their flags, font and
// rotation from it. An array whose TotalCount(3) is not positive is left undrawn and answers 0.
int32_t DrawDiagramVisitor::VisitArray(const GridArray& array, const GridArray* companion)
{
    if (array.TotalCount(3) <= 0) return 0;
    const DrawLabelParameter& labels = array.GetDrawLabelParameter();
    SV::Font font = labels.GetFont();
    font.ChangeTransparent(true);
    m_label =
        DrawLabelInfo(font, uint16_t(uint16_t(labels.GetMode()) | m_flags), labels.GetRotOp());
    // The label texts take the pen's colour.
    SV::OutputDevice* device = m_output.GetOutputDevice();
    // The pen stays selected for the whole walk, so any step below that changes it must restore
    // it, or later labels would take the colour of a symbol.
    const SV::Pen oldPen = device ? device->ChangePen(SV::Pen(ColorOf(0))) : SV::Pen();
    const int32_t answer = ConstCompanionVisitor::VisitArray(array, companion);
    if (device) device->ChangePen(oldPen);
    return answer;
}

// Visits the content first and fills the field only when that reports 0, for example when its
// spots are too small to tell apart. The answer is 1 either way, so a filled field still counts as
// drawn for the matrix around it.
int32_t DrawDiagramVisitor::VisitField(const GridField& field, const GridField* companion)
{
    const int32_t visited = ConstCompanionVisitor::VisitField(field, companion);
    if (visited == 0 && m_output.GetOutputDevice()) {
        const LRect r = field.GetDiagramRect();
        // One diagram unit is left free on each side, so the filled rectangle stays inside the
        // field's outline.
        const LRect inner(r.Left() + 1, r.Top() + 1, r.Right() - 1, r.Bottom() - 1);
        SV::OutputDevice& device = *m_output.GetOutputDevice();
        const SV::Pen oldPen = device.ChangePen(SV::Pen(SV::PEN_NULL));
        const SV::Brush oldBrush =
            device.ChangeFillInBrush(SV::Brush(ColorOf(field.IsSelected() ? 15 : 8)));
        device.DrawRect(m_output.toDevice(inner));
        device.ChangeFillInBrush(oldBrush);
        device.ChangePen(oldPen);
    }
    return 1;
}

// Visits the fields that overlap the visible area and adds up their answers. While a field is
// visited, m_label carries only the label sides on which that field borders the outside of the
// matrix.
int32_t DrawDiagramVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix,
                                             const GridFieldMatrix* companion)
{
    const LRect visible = m_output.GetOutputRawRect();
    int32_t drawn = 0;
    int32_t sum = 0;
    const int32_t size = matrix.GetSize();
    const short rows = matrix.GetRows();
    const short cols = matrix.GetCols();
    // Spot and field labels only on the outer sides of the outer fields.
    const DrawLabelInfo saved = m_label;
    const uint16_t flags = saved.GetFlags();
    const bool fieldLabels = (m_flags & DRAW_FIELD_LABELS) && saved.DrawLevel(matrix.GetLevel());
    // The test on cols guards the division and remainder below against a matrix without columns.
    for (int32_t i = 0; i < size && cols > 0; ++i) {
        const GridField& field = *matrix.begin(i);
        // An empty visible rectangle means no clipping, so every field is then visited.
        if (!visible.IsEmpty() && !field.GetDiagramRect().IsOver(visible)) continue;
        const auto row = short(i / cols);
        const auto col = short(i % cols);
        uint16_t sides = 0;
        if (row == 0) sides |= DrawLabelInfo::TOP;
        if (row == rows - 1) sides |= DrawLabelInfo::BOTTOM;
        if (col == 0) sides |= DrawLabelInfo::LEFT;
        if (col == cols - 1) sides |= DrawLabelInfo::RIGHT;
        // Narrows the flags that came from the enclosing level and never adds a side, so an inner
        // matrix labels a side only if its own field lies on that side too. In a matrix of 3 rows
        // and 4 columns, field 4 is row 1, column 0 and keeps LEFT alone; field 5 keeps none.
        m_label.SetFlags(uint16_t((flags & ~DrawLabelInfo::SIDES) | (flags & sides)));
        // Partners are matched by position; a companion matrix with fewer fields gives null for
        // the rest.
        const GridField* other =
            companion && i < companion->GetSize() ? companion->begin(i) : nullptr;
        sum += field.Accept(*this, other);
        ++drawn;
        // A nested matrix has restored m_label by now, so the labels see the sides of this field
        // and not those of an inner one.
        if (fieldLabels) DrawFieldLabels(matrix, field, row, col);
    }
    m_label = saved;
    // Nothing drawn: the lattice of the matrix in its owner's rectangle.
    const auto* owner = dynamic_cast<const GridField*>(matrix.GetOwner());
    if (drawn == 0 && owner && m_output.GetOutputDevice()) {
        SV::OutputDevice& device = *m_output.GetOutputDevice();
        const SV::Pen oldPen = device.ChangePen(SV::Pen(ColorOf(7)));
        const SV::Brush oldBrush = device.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        const LRect r = owner->GetDiagramRect();
        const int rows = matrix.GetRows();
        const int cols = matrix.GetCols();
        for (int i = 1; i < rows; ++i) {
            // Each line is computed from the top edge rather than from the line before, so
            // rounding does not build up: with edges 100 and 200 and 4 rows, the lines fall at
            // 125, 150 and 175.
            const int32_t y = Nint(r.Top() + double(r.Bottom() - r.Top()) * i / rows);
            device.DrawLine(m_output.toDevice(LPoint(r.Left(), y)),
                            m_output.toDevice(LPoint(r.Right(), y)));
        }
        for (int j = 1; j < cols; ++j) {
            const int32_t x = Nint(r.Left() + double(r.Right() - r.Left()) * j / cols);
            device.DrawLine(m_output.toDevice(LPoint(x, r.Top())),
                            m_output.toDevice(LPoint(x, r.Bottom())));
        }
        device.DrawRect(m_output.toDevice(r));
        device.ChangeFillInBrush(oldBrush);
        device.ChangePen(oldPen);
    }
    return sum;
}

// Draws the spots and answers how many, or 0 when there is nothing to draw on or the spots would
// be too small, which makes VisitField fill the field instead.
int32_t DrawDiagramVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix,
                                                const GridSpottingMatrix* companion)
{
    if (matrix.GetSize() <= 0 || !m_output.GetOutputDevice()) return 0;
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    const double radius = info ? info->GetSpotRadius() : 0.0;
    const int32_t d = info ? info->GetSpotDiameter() : 1;
    // Measures a square of twice the spot diameter plus one: diameter 10 gives 21 diagram units.
    // Below a scale of 4 this must cover more than one pixel in both directions; from 4 upwards
    // the spots are drawn regardless.
    const SSize cell = m_output.toDevice(SV::T_SIZE<int32_t>(2 * d + 1, 2 * d + 1));
    const bool large = !(m_output.GetScale() < SV::Fraction(4, 1));
    if (!large && !(cell.Width() > 1 && cell.Height() > 1)) return 0;
    int32_t count = 0;
    const SpottingMatrixInfo* other = companion ? companion->GetInfo().get() : nullptr;
    if (companion && info && other) {
        for (short r = 0; r < matrix.GetRows(); ++r)
            for (short c = 0; c < matrix.GetCols(); ++c) {
                // The two matrices may store their spots in different orders, so each looks up the
                // row and column through its own info. A position missing from this matrix is
                // skipped; one missing from the companion is drawn without a partner.
                const int32_t mi = info->GetMatrixIndex(r, c);
                const int32_t ci = other->GetMatrixIndex(r, c);
                if (mi < 0 || mi >= matrix.GetSize()) continue;
                const GridDot* partner =
                    ci >= 0 && ci < companion->GetSize() ? companion->begin(ci) : nullptr;
                DrawDot(*matrix.begin(mi), partner, radius);
                ++count;
            }
    } else {
        for (const GridDot* dot = matrix.begin(); dot != matrix.end(); ++dot) {
            DrawDot(*dot, nullptr, radius);
            ++count;
        }
    }
    // The spot labels inside the outline of the field holding the matrix.
    const auto* field = dynamic_cast<const GridField*>(matrix.GetOwner());
    if (field && m_label.DrawLevel(3)) {
        LPoint corners[4];
        field->GetDiagramEdges(corners);
        m_label.DrawSpotLabels(m_output, matrix, corners, true);
    }
    return count;
}

// Draws at most one horizontal and one vertical label for a field. Top goes before bottom and left
// before right, so in a matrix of a single row the bottom label appears only when TOP is not among
// the flags.
void DrawDiagramVisitor::DrawFieldLabels(const GridFieldMatrix& matrix, const GridField& field,
                                         short row, short col)
{
    LPoint corners[4];
    field.GetDiagramEdges(corners);
    const LPoint* anchor = matrix.GetLabelPosition(&field, true);
    const uint16_t flags = m_label.GetFlags();
    const auto draw = [&](uint16_t side, const SV::String& text) {
        // The mask keeps every flag outside SIDES and just the one side asked for, so each call
        // places a single label.
        DrawLabelInfo(m_label, uint16_t(~DrawLabelInfo::SIDES | side))
            .DrawLabel(m_output, text, corners, anchor);
    };
    if (row == 0 && (flags & DrawLabelInfo::TOP))
        draw(DrawLabelInfo::TOP, matrix.GetTopLabelText(row, col, &field));
    else if (row == matrix.GetRows() - 1 && (flags & DrawLabelInfo::BOTTOM))
        draw(DrawLabelInfo::BOTTOM, matrix.GetBottomLabelText(row, col, &field));
    if (col == 0 && (flags & DrawLabelInfo::LEFT))
        draw(DrawLabelInfo::LEFT, matrix.GetLeftLabelText(row, col, &field));
    else if (col == matrix.GetCols() - 1 && (flags & DrawLabelInfo::RIGHT))
        draw(DrawLabelInfo::RIGHT, matrix.GetRightLabelText(row, col, &field));
}

// Draws one spot, as a cached bitmap on a window and as shapes elsewhere. The caller must have
// checked that the output has a device.
void DrawDiagramVisitor::DrawDot(const GridDot& dot, const GridDot* companion, double radius)
{
    SV::OutputDevice& device = *m_output.GetOutputDevice();
    const LPoint p = dot.GetDiagramPos();
    const int32_t half = int32_t(std::floor(radius + 0.5));
    const SRect square =
        m_output.toDevice(LRect(p.X() - half, p.Y() - half, p.X() + half, p.Y() + half));
    // Exclusion of either partner excludes the pair, since the class comes from both spots
    // together.
    const bool excluded =
        m_filter.ExcludeDot(dot) || (companion && m_filter.ExcludeDot(*companion));
    // Without a colouring that classes the values the spot has no class.
    const bool classed = !excluded && m_color && m_color->ClassifiesSpots();
    int k = classed ? int(m_color->GetDotColor(&dot, companion))
                    : int(GetElementalColor::INVALID_COLOR);
    // The margin around the symbol grows with the spot and is at least one unit: radius 5 gives 2,
    // so the outer square reaches 7 units from the centre, and radius 0 gives 1.
    const int32_t e = Nint((radius + 3) / 4);
    const SRect outer = m_output.toDevice(
        LRect(p.X() - half - e, p.Y() - half - e, p.X() + half + e, p.Y() + half + e));
    const bool selected = dot.IsSelected();
    if (m_output.IsWindow()) {
        const SSize outerSize(short(outer.GetWidth()), short(outer.GetHeight()));
        const SSize innerSize(short(square.GetWidth()), short(square.GetHeight()));
        // The device's current fill brush becomes the background of the unselected set; Draw
        // selects it before a screen paint.
        if (!m_cache.Prepare(device, outerSize, innerSize, device.GetFillInBrush())) return;
        int index = -1;
        // Exclusion wins over a class, and the clamp keeps a class within the ellipse bitmaps, so
        // it cannot run into the plus or the cross.
        if (m_flags & DRAW_SYMBOLS)
            index = excluded  ? int(ElementalSymbolCache::EXCLUDED)
                    : classed ? std::clamp(k, 0, 14)
                              : int(ElementalSymbolCache::NO_CLASS);
        else if (m_flags & DRAW_BACKGROUND)
            index = ElementalSymbolCache::BACKGROUND;
        if (index < 0) return;
        // An excluded spot that is selected thus takes bitmap 16 + 18 = 34.
        if (selected) index += ElementalSymbolCache::SET;
        device.DrawBitmap(outer.TopLeft(), m_cache.Get(index));
        return;
    }
    const SV::Pen oldPen = device.GetPen();
    const SV::Brush oldBrush = device.GetFillInBrush();
    if (m_flags & DRAW_BACKGROUND) {
        device.ChangePen(SV::Pen(SV::PEN_NULL));
        device.ChangeFillInBrush(SV::Brush(ColorOf(selected ? 15 : 8)));
        device.DrawRect(outer);
    }
    if (m_flags & DRAW_SYMBOLS) {
        const int w = square.GetWidth();
        const int h = square.GetHeight();
        // A classed spot under 3 pixels in either direction fails this test and the one for more
        // than 4 below, so it ends as a brown point and never as a plus, which would mean no
        // class.
        if (classed && w >= 3 && h >= 3) {
            if (k == ElementalSymbolCache::MIDDLE) {
                device.ChangePen(SV::Pen(ColorOf(7)));
                device.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
            } else {
                device.ChangePen(SV::Pen(ColorOf(k)));
                device.ChangeFillInBrush(SV::Brush(ColorOf(k)));
            }
            device.DrawEllipse(square);
        } else {
            device.ChangePen(SV::Pen(ColorOf(6)));
            if (w > 4 && h > 4) {
                if (excluded)
                    DrawCross(device, square);
                else
                    DrawPlus(device, Centre(square));
            } else {
                device.DrawPoint(Centre(square));
            }
        }
    }
    // Puts back the pen and brush, because labels drawn after the spots rely on the black pen from
    // VisitArray.
    device.ChangeFillInBrush(oldBrush);
    device.ChangePen(oldPen);
}

// ------------------------------------------------------------- output interface

ElementalOutputInterface::ElementalOutputInterface(ElementalDocData& data)
    : OutputViewInterface(data), m_data(data)
{
}

ElementalOutputInterface::~ElementalOutputInterface() = default;

// Repaints the whole window after each scroll, whatever the base class answers.
int32_t ElementalOutputInterface::scrollHandling(XScroller* scroller)
{
    const int32_t answer = OutputViewInterface::scrollHandling(scroller);
    if (m_window) m_window->Invalidate();
    return answer;
}

void ElementalOutputInterface::resizeScroller(const LPoint& centre, const LRect& rawRect)
{
    OutputViewInterface::resizeScroller(centre, rawRect);
    if (m_window && m_window->IsVisible()) m_window->Invalidate();
}

// Colouring and exclusion filter are fetched anew for each drawing, so changed settings take
// effect at the next paint. The symbol cache lives in the visitor and ends with it.
void ElementalOutputInterface::DrawDiagram(XOutput& output, uint16_t flags)
{
    const ElementalData& elemental = m_data.GetElementalData();
    DrawDiagramVisitor visitor(output, elemental.BuildGetElementalColor(0),
                               elemental.GetExcludeDots(), flags);
    (void)m_data.Accept(visitor);
}

bool ElementalOutputInterface::Draw(XOutput& output, DRAW_OUTPUT kind)
{
    const uint16_t screen = DrawDiagramVisitor::DRAW_SYMBOLS | DrawDiagramVisitor::DRAW_BACKGROUND |
                            DrawDiagramVisitor::DRAW_FIELD_LABELS;
    // Leaves out DRAW_BACKGROUND, so spots drawn as shapes get no square behind them and a
    // selected spot looks like any other.
    const uint16_t paper = DrawDiagramVisitor::DRAW_SYMBOLS | DrawDiagramVisitor::DRAW_FIELD_LABELS;
    if (short(kind) == ELEMENTAL_DRAW_SCREEN) {
        // The spots' squares stand on grey, selected ones on white, as on
        // paper.
        SV::OutputDevice* device = output.GetOutputDevice();
        const SV::Brush old =
            device ? device->ChangeFillInBrush(SV::Brush(ColorOf(8))) : SV::Brush();
        DrawDiagram(output, screen);
        if (device) device->ChangeFillInBrush(old);
        return true;
    }
    // A metafile request without a device also ends here, because the legend needs one to be
    // measured and drawn.
    if (short(kind) != ELEMENTAL_DRAW_METAFILE || !output.GetOutputDevice()) {
        DrawDiagram(output, paper);
        return true;
    }
    SV::OutputDevice* device = output.GetOutputDevice();
    const SSize legend = m_data.GetLegendeSize(device);
    const SRect before = output.GetDeviceWorkRect();
    const LRect raw = output.GetRawWorkRect();
    const LRect data = output.GetFullDataRect();
    // Takes the legend's width off the right side first, so that the fitted diagram leaves room
    // for it.
    SRect rect(before.Left(), before.Top(), short(before.Right() - legend.Width()),
               before.Bottom());
    // The 64-bit values keep the products of two extents below from overflowing.
    const int64_t rw = rect.GetWidth(), rh = rect.GetHeight();
    const int64_t dw = data.GetWidth(), dh = data.GetHeight();
    // When the legend leaves no width, or the data has no extent, neither diagram nor legend is
    // drawn, and the answer is still true.
    if (rw > 0 && rh > 0 && dw > 0 && dh > 0) {
        // Compares the two aspect ratios by cross-multiplying. An area of 800 by 400 for data of
        // 300 by 200 gives 160000 > 120000, so the height limits: the width becomes 400 * 300 /
        // 200 = 600 and the diagram moves 100 to the right. Otherwise the width limits and the
        // diagram is centred vertically.
        if (rw * dh > dw * rh) {
            const auto w = short(rh * dw / dh);
            const auto left = short(rect.Left() + (rw - w) / 2);
            rect = SRect(SPoint(left, rect.Top()), SSize(w, short(rh)));
        } else {
            const auto h = short(rw * dh / dw);
            const auto top = short(rect.Top() + (rh - h) / 2);
            rect = SRect(SPoint(rect.Left(), top), SSize(short(rw), h));
        }
        output.SetupWorkArea(raw, rect, 1, 0);
        DrawDiagram(output, paper);
        // The box starts one pixel right of the fitted diagram and shares its last row: a bottom
        // of 399 and a legend height of 100 give a top of 300.
        const SRect box(SPoint(short(rect.Right() + 1), short(rect.Bottom() + 1 - legend.Height())),
                        legend);
        ElementalLegend::Draw(device, m_data.GetElementalData(), box);
        // Gives the caller back the work area it had set, since the fitted one served this drawing
        // only.
        output.SetupWorkArea(raw, before, 1, 0);
    }
    return true;
}
