/*
 * Draws the selected part of a grid during editing, finds a selected spot, and computes spot
 * diameters and grid line positions from points. The drawing visitor descends from field matrices
 * through fields to spots, skipping unselected matrices and fields, and maps corners and spot
 * positions through one edge form, held by reference, that must outlive it. The geometry functions
 * keep no state and work on the points passed in.
 */
#include "array/display/grid_entry_editor.h"

#include "array/display/edge_form.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "gui/x_output.h"

#include <cmath>
#include <cstdlib>

GridEntryEditor::GridEntryEditor(XOutput& output, const OverlayPtr& overlay)
    : XScaleableEditor(output, overlay)
{
    // The grid is redrawn as foreground instead of restoring a saved screen.
    SetOptions(OVREDITOR_ROTATE | OVREDITOR_EDGES | OVREDITOR_FOREGROUND, true);
}

GridEntryEditor::~GridEntryEditor() = default;

bool GridEntryEditor::SetData(void*)
{
    return false;
}

void* GridEntryEditor::GetData()
{
    return nullptr;
}

EditDrawVisitor::EditDrawVisitor(XOutput& output, short level, const EdgeForm& form)
    : DrawGridVisitor(output, level, true, 0, 0), m_form(form)
{
}

EditDrawVisitor::~EditDrawVisitor() = default;

int32_t EditDrawVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix)
{
    if (!matrix.IsSelected()) return 0;
    const SV::T_RECTANGLE<int32_t> visible = GetOutput().GetRawWorkRect();
    int32_t drawn = 0;
    for (const GridField* f = matrix.begin(); f != matrix.end(); ++f)
        if (f->IsHit(visible, m_form)) drawn += VisitField(*f);
    return drawn;
}

// The children are visited before the level test, so a field above the drawing level gets no
// outline of its own but its contents are still drawn and counted.
int32_t EditDrawVisitor::VisitField(const GridField& field)
{
    if (!field.IsSelected()) return 0;
    int32_t drawn = ConstGridVisitor::VisitField(field);
    if (field.GetLevel() < GetLevel()) return drawn;
    Point c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = m_form.Translate(field.GetEdges()[i]);
    XOutput& output = GetOutput();
    output.DrawLine(c[0], c[1], true);
    if (c[0] != c[2]) {
        // Not a field that is still a line.
        output.DrawLine(c[1], c[2], true);
        output.DrawLine(c[2], c[3], true);
        output.DrawLine(c[3], c[0], true);
    }
    return drawn + 1;
}

int32_t EditDrawVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix)
{
    if (!matrix.IsSelected() || matrix.GetSize() <= 0) return 0;
    int32_t drawn = 0;
    for (const GridDot* d = matrix.begin(); d != matrix.end(); ++d)
        drawn += VisitDot(*d);
    return drawn;
}

int32_t EditDrawVisitor::VisitDot(const GridDot& dot)
{
    if (GetLevel() >= 3 && !dot.IsSelected()) return 0;
    DrawDotAt(&dot, m_form.Translate(dot.GetPosition()), dot.GetDiameter(), 0);
    return 1;
}

// The found flag is never reset, so one visitor serves one walk. The caller's pointer is written
// only on a hit and should be initialised beforehand.
int32_t GetSelectedDotVisitor::VisitField(GridField& field)
{
    if (m_found || !field.IsSelected()) return 0;
    return GridVisitor::VisitField(field);
}

int32_t GetSelectedDotVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    if (m_found) return 0;
    for (GridDot* d = matrix.begin(); d != matrix.end(); ++d)
        if (d->IsSelected()) {
            *m_dot = d;
            m_found = true;
            return 1;
        }
    return 0;
}

namespace GridEditGeometry {

namespace {

// -1 when the displacements have opposite signs, else +1.
int32_t DiagonalSign(int32_t dx, int32_t dy)
{
    // The sum is smaller in magnitude than the difference exactly when the signs differ: 3 and -5
    // give 2 < 8, so -1. A zero displacement gives +1. The 64-bit operands keep the sum and
    // difference from overflowing.
    return std::abs(int64_t(dx) + dy) < std::abs(int64_t(dx) - dy) ? -1 : 1;
}

double Cross(const SV::T_POINT<double>& a, const SV::T_POINT<double>& b)
{
    return a.X() * b.Y() - a.Y() * b.X();
}

SV::T_POINT<double> Minus(const SV::T_POINT<double>& a, const SV::T_POINT<double>& b)
{
    return SV::T_POINT<double>(a.X() - b.X(), a.Y() - b.Y());
}

} // namespace

// With f at (0, 0) and p at (10, -4) the sign is -1 and the horizontal displacement is larger,
// giving (10, -10). For equal magnitudes both branches yield p itself.
LPoint DiagonalCorner(const LPoint& f, const LPoint& p)
{
    const int32_t dx = p.X() - f.X();
    const int32_t dy = p.Y() - f.Y();
    const int32_t s = DiagonalSign(dx, dy);
    if (std::abs(dx) > std::abs(dy)) return LPoint(p.X(), f.Y() + s * dx);
    return LPoint(f.X() + s * dy, p.Y());
}

LPoint KeyDiagonalCorner(const LPoint& f, const LPoint& c)
{
    const int32_t dx = c.X() - f.X();
    const int32_t dy = c.Y() - f.Y();
    const int32_t s = DiagonalSign(dx, dy);
    if (std::abs(dy) >= std::abs(dx)) return LPoint(f.X() + s * dy, c.Y());
    return LPoint(c.X(), f.Y() + s * dx);
}

// Displacements of 10 and -10 give 14.14, hence 14. Subtracting as doubles avoids integer
// overflow.
short CornerDiameter(const LPoint& f, const LPoint& n)
{
    const double dx = double(n.X()) - f.X();
    const double dy = double(n.Y()) - f.Y();
    const double d = std::floor(std::sqrt(dx * dx + dy * dy) + 0.5);
    // A spot diameter is 16 bits wide.
    return short(d > 32767.0 ? 32767.0 : d);
}

// For a row, the start is c0 + t·a and the direction is b + t·(cc - a); expanding their cross
// product with p gives k, l and m. Columns exchange the roles of a and b. On failure t is left
// unchanged.
bool GridLineFraction(const SV::T_POINT<double> c[4], const SV::T_POINT<double>& p, bool row,
                      double& t)
{
    // The condition "direction x (p - start) = 0" is K t^2 + L t + M = 0.
    const SV::T_POINT<double> a = Minus(c[1], c[0]);
    const SV::T_POINT<double> b = Minus(c[3], c[0]);
    const SV::T_POINT<double> q = Minus(p, c[0]);
    double k, l, m;
    if (row) {
        const SV::T_POINT<double> cc = Minus(c[2], c[3]);
        k = Cross(a, cc);
        l = Cross(a, b) + Cross(Minus(cc, a), q);
        m = Cross(b, q);
    } else {
        const SV::T_POINT<double> d = Minus(c[2], c[1]);
        k = Cross(b, d);
        l = Cross(b, a) + Cross(Minus(d, b), q);
        m = Cross(a, q);
    }
    double found;
    // Parallel sides remove the quadratic term. For corners (0,0), (0,10), (20,10), (20,0) and p =
    // (5,4), a row has l = -200 and m = 80, so t = 0.4.
    if (std::fabs(k) < 1e-10) {
        if (std::fabs(l) < 1e-10) return false;
        found = -m / l;
    } else {
        const double h = l / (2 * k);
        const double disc = h * h - m / k;
        if (disc < 0) return false;
        const double root = std::sqrt(disc);
        found = root - h;
        // The larger root is tried first, so it wins when both lie inside the interval.
        if (!(found > 0 && found < 1)) found = -h - root;
    }
    // The bounds are strict, so a line coinciding with an outer side is rejected; the negated form
    // also rejects NaN.
    if (!(found > 0 && found < 1)) return false;
    t = found;
    return true;
}

} // namespace GridEditGeometry
