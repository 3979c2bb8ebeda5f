/*
 * Lays the array out in two passes over the same grid tree. The size pass reports each entry's
 * extent through the visitor's width and height members, which a matrix reads after each child and
 * finally overwrites with its own total. The placement pass hands areas down through the corner
 * array, which a matrix fills before each child and restores at the end. Since members are the
 * channel between parent and child, the order of writing, reading and restoring them matters.
 */
#include "modules/array-analysis/schematic_layout.h"

#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/geometry/d_point.h"
#include "base/geometry/rounding.h"
#include "gui/x_output.h"
#include "platform/sv/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

namespace Schematic {

int32_t Nint(double x)
{
    // Saturating: a place far outside the diagram stays far outside it.
    return GeometryRounding::RoundHalfAway(x);
}

} // namespace Schematic

using Schematic::Nint;

namespace {

// A spotting matrix's size: C·d + (C + 1)·nint(r) by R·d + (R + 1)·nint(r).
void SpottingSize(const GridSpottingMatrix& matrix, int32_t& width, int32_t& height)
{
    // Without an info record a spot is one unit wide with no gap, so 4 columns measure 4. With
    // diameter 10 and radius 5, 3 columns take 3 * 10 + 4 * 5 = 50.
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    const double r = info ? info->GetSpotRadius() : 0.0;
    const int32_t d = info ? info->GetSpotDiameter() : 1;
    const int32_t gap = Nint(r);
    const int32_t rows = matrix.GetRows();
    const int32_t cols = matrix.GetCols();
    width = cols * d + (cols + 1) * gap;
    height = rows * d + (rows + 1) * gap;
}

struct DVec
{
    double x = 0;
    double y = 0;
};

// The unit vector of v; a vector shorter than 1e-10 is used as it is.
DVec Unit(const DVec& v)
{
    // A collapsed edge has length 0, and dividing by it would put not-a-number into the positions
    // derived from it.
    const double length = std::hypot(v.x, v.y);
    if (length < 1e-10) return v;
    return {v.x / length, v.y / length};
}

struct DPt
{
    double x = 0;
    double y = 0;
};

DPt At(const LPoint& p)
{
    return {double(p.X()), double(p.Y())};
}

DPt Along(const DPt& p, const DVec& v, double f)
{
    return {p.x + v.x * f, p.y + v.y * f};
}

LPoint Round(const DPt& p)
{
    return LPoint(Nint(p.x), Nint(p.y));
}

// The bands along one pair of opposite edges, a (start) to b (end) on the
// first edge and c to d on the second: for each tip k the band's start and
// end on both edges, as the rows of a field matrix (edges left and right)
// or its columns (edges top and bottom) place them.
struct Band
{
    DPt firstStart, secondStart, firstEnd, secondEnd;
};

// Takes the total spacing off each edge, shares the rest by the tips' positions and adds back the
// spacing passed so far. On an edge from 0 to 100 with positions 0.5 and 1 and spacing sums 0 and
// 10, the usable length is 90: band 0 runs from 0 to 45, band 1 from 55 to 100. The two edges are
// computed separately, so they may differ in length and direction.
std::vector<Band> Bands(const FieldMatrixInfo::FieldTips& tips, int count, const DPt& a,
                        const DPt& b, const DPt& c, const DPt& d)
{
    const DVec first{b.x - a.x, b.y - a.y};
    const DVec second{d.x - c.x, d.y - c.y};
    const DVec u1 = Unit(first);
    const DVec u2 = Unit(second);
    const double total = tips.SpacingSum(-1);
    const DVec usable1{first.x - total * u1.x, first.y - total * u1.y};
    const DVec usable2{second.x - total * u2.x, second.y - total * u2.y};
    std::vector<Band> bands(size_t(std::max(count, 0)));
    DPt prev1 = a;
    DPt prev2 = c;
    for (int k = 0; k < count; ++k) {
        Band& band = bands[size_t(k)];
        // Band 0 starts at the corner itself, without a spacing. A later band starts its own
        // spacing after the previous end, hence prev1 and prev2.
        band.firstStart = k == 0 ? a : Along(prev1, u1, tips.SpacingAt(k));
        band.secondStart = k == 0 ? c : Along(prev2, u2, tips.SpacingAt(k));
        const double position = tips.PositionAt(k);
        const double spacing = tips.SpacingSum(k);
        band.firstEnd = Along(Along(a, usable1, position), u1, spacing);
        band.secondEnd = Along(Along(c, usable2, position), u2, spacing);
        prev1 = band.firstEnd;
        prev2 = band.secondEnd;
    }
    return bands;
}

} // namespace

// ------------------------------------------------------------- CalcDiagramSizeVisitor

int32_t CalcDiagramSizeVisitor::VisitField(const GridField& field)
{
    // An entry inside the field decides the size alone, and the field's own edges are not read.
    if (field.GetEntry()) return static_cast<const GridRefEntry&>(*field.GetEntry()).Accept(*this);
    const LPoint* e = field.GetEdges(); // top-left, bottom-left, bottom-right, top-right
    // In 64 bits: corners of any place give a size, at most the 32-bit range.
    const auto span = [](int32_t a, int32_t b) {
        return std::min<int64_t>(std::abs(int64_t(a) - b), std::numeric_limits<int32_t>::max());
    };
    // Opposite edges of a skewed field can differ, and the shorter one counts: a bottom edge
    // spanning 100 and a top edge spanning 96 give a width of 96.
    m_width = int32_t(std::min(span(e[1].X(), e[2].X()), span(e[0].X(), e[3].X())));
    m_height = int32_t(std::min(span(e[3].Y(), e[2].Y()), span(e[0].Y(), e[1].Y())));
    return 1;
}

// Adds up the widest child of each column and the tallest of each row. Two columns whose widest
// children measure 50 and 70 give 120, even if those children stand in different rows.
int32_t CalcDiagramSizeVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix)
{
    const short rows = matrix.GetRows();
    const short cols = matrix.GetCols();
    std::vector<int32_t> tallest(size_t(std::max<short>(rows, 0)), 0);
    std::vector<int32_t> widest(size_t(std::max<short>(cols, 0)), 0);
    int32_t count = 0;
    for (short i = 0; i < rows; ++i)
        for (short j = 0; j < cols; ++j) {
            // The child answers through these members. Clearing them keeps a child that sets
            // neither from passing on its predecessor's size.
            m_width = m_height = 0;
            count += matrix.begin(int32_t(i) * cols + j)->Accept(*this);
            tallest[size_t(i)] = std::max(tallest[size_t(i)], m_height);
            widest[size_t(j)] = std::max(widest[size_t(j)], m_width);
        }
    int64_t height = 0;
    int64_t width = 0;
    for (int32_t h : tallest)
        height += h;
    for (int32_t w : widest)
        width += w;
    if (const FieldMatrixInfo* info = matrix.GetInfo().get()) {
        height += int64_t(info->GetRowTips().SpacingSum(-1));
        width += int64_t(info->GetColTips().SpacingSum(-1));
    }
    const auto clamp = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
    };
    m_width = clamp(width);
    m_height = clamp(height);
    return count;
}

int32_t CalcDiagramSizeVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix)
{
    SpottingSize(matrix, m_width, m_height);
    return 1;
}

// ------------------------------------------------------------- InitDiagramVisitor

InitDiagramVisitor::InitDiagramVisitor(const LPoint corners[4])
{
    std::copy(corners, corners + 4, m_corners);
}

int32_t InitDiagramVisitor::VisitField(GridField& field)
{
    // EMPTY as a right or bottom coordinate marks a rectangle without extent. A corner that
    // happens to have this value is replaced by the top-left coordinate.
    const int32_t empty = LRect::EMPTY;
    const LPoint& tl = m_corners[0];
    const LPoint& br = m_corners[2];
    field.SetDiagramRect(LRect(tl.X(), tl.Y(), br.X() == empty ? tl.X() : br.X(),
                               br.Y() == empty ? tl.Y() : br.Y()));
    // The corners stay as they are, so an entry reached through the base visit is laid out in the
    // field's own area.
    return 1 + GridVisitor::VisitField(field);
}

int32_t InitDiagramVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    const FieldMatrixInfo* info = matrix.GetInfo().get();
    if (!info) return 0;
    const short rows = matrix.GetRows();
    const short cols = matrix.GetCols();
    // The loop below overwrites m_corners for each child, so this matrix works from a copy and
    // puts it back for its caller.
    LPoint own[4];
    std::copy(m_corners, m_corners + 4, own);
    // Rows along the left (top-left to bottom-left) and the right edge.
    const std::vector<Band> rowBands =
        Bands(info->GetRowTips(), rows, At(own[0]), At(own[1]), At(own[3]), At(own[2]));
    int32_t count = 0;
    for (short i = 0; i < rows; ++i) {
        const Band& row = rowBands[size_t(i)];
        // Columns along the band's top edge and its bottom edge.
        const std::vector<Band> colBands = Bands(info->GetColTips(), cols, row.firstStart,
                                                 row.secondStart, row.firstEnd, row.secondEnd);
        for (short j = 0; j < cols; ++j) {
            const Band& col = colBands[size_t(j)];
            // Column bands run left to right along the top and bottom edges, so a band's start
            // gives the two left corners and its end the two right ones.
            m_corners[0] = Round(col.firstStart);
            m_corners[1] = Round(col.secondStart);
            m_corners[2] = Round(col.secondEnd);
            m_corners[3] = Round(col.firstEnd);
            count += matrix.begin(int32_t(i) * cols + j)->Accept(*this);
        }
    }
    std::copy(own, own + 4, m_corners);
    return count;
}

// Puts the spots at the centres of equal cells inside a border of one radius. From 0 to 50 with
// radius 5 and 2 columns, the span from 5 to 45 is divided at 1/4 and 3/4, which gives 15 and 35.
// Interpolating between a left and a right point lets a row follow a tilted area.
int32_t InitDiagramVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    const SpottingMatrixInfo* info = matrix.GetInfo().get();
    const double r = info ? info->GetSpotRadius() : 0.0;
    const short rows = matrix.GetRows();
    const short cols = matrix.GetCols();
    const LPoint &tl = m_corners[0], &bl = m_corners[1], &br = m_corners[2], &tr = m_corners[3];
    int32_t count = 0;
    for (short i = 0; i < rows; ++i) {
        const double c = (2.0 * i + 1) / (2.0 * rows);
        const DPt left{tl.X() + (double(bl.X()) - tl.X()) * c + r,
                       tl.Y() + (double(bl.Y()) - tl.Y() - 2 * r) * c + r};
        const DPt right{tr.X() + (double(br.X()) - tr.X()) * c - r,
                        tr.Y() + (double(br.Y()) - tr.Y() - 2 * r) * c + r};
        for (short j = 0; j < cols; ++j) {
            const double g = (2.0 * j + 1) / (2.0 * cols);
            const DPt p{left.x + (right.x - left.x) * g, left.y + (right.y - left.y) * g};
            matrix.begin(int32_t(i) * cols + j)->SetDiagramPos(Round(p));
            ++count;
        }
    }
    return count;
}

// ------------------------------------------------------------- frame

namespace Schematic {

int32_t DiagramMargin(const GridArray& array, const XOutput& output)
{
    const double height = array.GetDrawLabelParameter().GetFont().GetSize().Height() / 10.0;
    if (height <= 0) return 0;
    return std::max<int32_t>(0, output.LogicToRaw(DSize(0, height), 8).Height());
}

void LayoutDiagram(GridArray& array, XOutput& output, LPoint corners[4])
{
    // Size and margin must be known before the corners, and the corners must be complete before
    // the placement visitor is constructed, because it copies them.
    CalcDiagramSizeVisitor size;
    array.Accept(size);
    const int32_t w = size.GetWidth();
    const int32_t h = size.GetHeight();
    const int32_t m = DiagramMargin(array, output);
    // A diagram as large as the 32-bit range keeps its corners in range.
    const auto at = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max()));
    };
    // Two margins lie on each side: with a margin of 10 and a width of 100 the diagram runs from
    // 20 to 120 and the frame is 140 wide.
    const int64_t m2 = 2 * int64_t(m);
    corners[0] = LPoint(at(m2), at(m2));
    corners[1] = LPoint(at(m2), at(h + m2));
    corners[2] = LPoint(at(w + m2), at(h + m2));
    corners[3] = LPoint(at(w + m2), at(m2));
    const int64_t fw = std::min<int64_t>(int64_t(w) + 2 * m2, std::numeric_limits<int32_t>::max());
    const int64_t fh = std::min<int64_t>(int64_t(h) + 2 * m2, std::numeric_limits<int32_t>::max());
    const int32_t empty = LRect::EMPTY;
    // Right and bottom are inclusive, so a frame 140 wide ends at 139. An extent of 0 has no last
    // unit and is marked EMPTY.
    const LRect frame(0, 0, fw > 0 ? int32_t(fw - 1) : empty, fh > 0 ? int32_t(fh - 1) : empty);
    output.SetFullAreas(frame, frame);
    InitDiagramVisitor place(corners);
    array.Accept(place);
}

} // namespace Schematic
