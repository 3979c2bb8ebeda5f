/*
 * Maps points, rectangles and point lists through a plane affine transform, and changes or
 * combines such transforms. The point calls end in Map, which reads the six coefficients and both
 * collapse flags; the integer forms go through double and round once at the end. Moving, scaling,
 * rotating and composing rewrite the matrix in place and act after what it already does, so the
 * order of calls matters.
 */
#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"

#include "base/geometry/gauss_util.h"
#include "base/persist/load_list.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using GeometryRounding::RoundHalfAway;

LinXForm::LinXForm(const double (&m)[6])
{
    for (int i = 0; i < 6; ++i)
        m_m[i] = m[i];
}

LinXForm::LinXForm(double m0, double m1, double m2, double m3, double m4, double m5)
    : m_m{m0, m1, m2, m3, m4, m5}
{
}

LinXForm::LinXForm(const DPoint& t) : m_m{1, 0, t.X(), 0, 1, t.Y()} {}

// The columns are the images of the unit vectors less the image of the origin. With p0 = (1, 2)
// and p1 = (3, 2) the first column is (2, 0), so (1, 0) maps to (2 + 1, 0 + 2).
LinXForm::LinXForm(const DPoint& p0, const DPoint& p1, const DPoint& p2)
    : m_m{p1.X() - p0.X(), p2.X() - p0.X(), p0.X(), p1.Y() - p0.Y(), p2.Y() - p0.Y(), p0.Y()}
{
}

LinXForm::LinXForm(short code, const DSize& size)
{
    // The last coordinate is the extent minus one: for height 10, code 1 gives y' = -y + 9, which
    // swaps rows 0 and 9.
    const double w1 = size.Width() - 1;
    const double h1 = size.Height() - 1;
    static const double linear[8][4] = {
        {1, 0, 0, 1},   {1, 0, 0, -1}, {0, -1, 1, 0}, {0, -1, -1, 0},
        {-1, 0, 0, -1}, {-1, 0, 0, 1}, {0, 1, -1, 0}, {0, 1, 1, 0},
    };
    // Codes outside 0..7 have no orientation: the identity.
    if (code < 0 || code > 7) return;
    const double* l = linear[code];
    m_m[0] = l[0];
    m_m[1] = l[1];
    m_m[3] = l[2];
    m_m[4] = l[3];
    // The translation brings the image of the source extent back to [0, w-1] × [0, h-1].
    m_m[2] = (l[0] < 0 || l[1] < 0) ? w1 : 0;
    m_m[5] = (l[2] < 0 || l[3] < 0) ? h1 : 0;
}

const LinXForm& LinXForm::operator=(const LinXForm& o)
{
    for (int i = 0; i < 6; ++i)
        m_m[i] = o.m_m[i];
    m_xZero = o.m_xZero;
    m_yZero = o.m_yZero;
    return *this;
}

const LinXForm& LinXForm::operator=(const double* m)
{
    for (int i = 0; i < 6; ++i)
        m_m[i] = m[i];
    // A bare matrix carries no flags, so those of the former transform must not survive.
    m_xZero = m_yZero = false;
    return *this;
}

LinXForm LinXForm::CreateFrom6DPoints(const DPoint& s1, const DPoint& d1, const DPoint& s2,
                                      const DPoint& d2, const DPoint& s3, const DPoint& d3)
{
    const DPoint* s[3] = {&s1, &s2, &s3};
    const DPoint* d[3] = {&d1, &d2, &d3};
    double m[6][7] = {};
    // Each point pair gives two equations in the six unknowns: a row for x' in columns 0 to 2 and
    // one for y' in columns 3 to 5, with the target in column 6. The other cells rely on the zero
    // initialisation.
    for (int k = 0; k < 3; ++k) {
        double* rx = m[2 * k];
        double* ry = m[2 * k + 1];
        rx[0] = s[k]->X();
        rx[1] = s[k]->Y();
        rx[2] = 1;
        rx[6] = d[k]->X();
        ry[3] = s[k]->X();
        ry[4] = s[k]->Y();
        ry[5] = 1;
        ry[6] = d[k]->Y();
    }
    double* rows[6] = {m[0], m[1], m[2], m[3], m[4], m[5]};
    double sol[6] = {1, 0, 0, 0, 1, 0};
    // Collinear sources leave a singular system; the identity is then returned.
    if (GaussUtil::GaussAlg(rows, 6, sol) != 0) return LinXForm();
    return LinXForm(sol[0], sol[1], sol[2], sol[3], sol[4], sol[5]);
}

LinXForm
LinXForm::CreateFrom6LPoints(const SV::T_POINT<int32_t>& s1, const SV::T_POINT<int32_t>& d1,
                             const SV::T_POINT<int32_t>& s2, const SV::T_POINT<int32_t>& d2,
                             const SV::T_POINT<int32_t>& s3, const SV::T_POINT<int32_t>& d3)
{
    return CreateFrom6DPoints(DPoint(s1), DPoint(d1), DPoint(s2), DPoint(d2), DPoint(s3),
                              DPoint(d3));
}

void LinXForm::MoveBy(double dx, double dy)
{
    m_m[2] += dx;
    m_m[5] += dy;
}

LinXForm& LinXForm::operator+=(const DPoint& p)
{
    MoveBy(p.X(), p.Y());
    return *this;
}

LinXForm& LinXForm::operator+=(const SV::T_POINT<int32_t>& p)
{
    MoveBy(p.X(), p.Y());
    return *this;
}

LinXForm& LinXForm::operator-=(const DPoint& p)
{
    MoveBy(-p.X(), -p.Y());
    return *this;
}

LinXForm& LinXForm::operator-=(const SV::T_POINT<int32_t>& p)
{
    // Converted before negation, since the smallest int32_t has no positive counterpart.
    MoveBy(-double(p.X()), -double(p.Y()));
    return *this;
}

void LinXForm::ScaleBy(double sx, double sy, bool xZero, bool yZero)
{
    m_m[0] *= sx;
    m_m[1] *= sx;
    m_m[2] *= sx;
    m_m[3] *= sy;
    m_m[4] *= sy;
    m_m[5] *= sy;
    // A flag changes only when it is asked for or the factor differs from 1. Scaling by 1 without
    // the flag keeps an earlier collapse, whereas scaling by 2 without it clears one.
    if (xZero || sx != 1) m_xZero = xZero;
    if (yZero || sy != 1) m_yZero = yZero;
}

void LinXForm::RotateBy(double s, double c)
{
    // The new rows mix both old ones, so the old values are copied first. With s = 1 and c = 0 an
    // image point (1, 0) moves to (0, 1).
    const double a[6] = {m_m[0], m_m[1], m_m[2], m_m[3], m_m[4], m_m[5]};
    m_m[0] = c * a[0] - s * a[3];
    m_m[1] = c * a[1] - s * a[4];
    m_m[2] = c * a[2] - s * a[5];
    m_m[3] = s * a[0] + c * a[3];
    m_m[4] = s * a[1] + c * a[4];
    m_m[5] = s * a[2] + c * a[5];
}

void LinXForm::RotateBy(double angle)
{
    RotateBy(std::sin(angle), std::cos(angle));
}

LinXForm& LinXForm::operator^=(const LinXForm& bx)
{
    const double* b = bx.m_m;
    const double a[6] = {m_m[0], m_m[1], m_m[2], m_m[3], m_m[4], m_m[5]};
    m_m[0] = b[0] * a[0] + b[1] * a[3];
    m_m[1] = b[0] * a[1] + b[1] * a[4];
    m_m[2] = b[0] * a[2] + b[1] * a[5] + b[2];
    m_m[3] = b[3] * a[0] + b[4] * a[3];
    m_m[4] = b[3] * a[1] + b[4] * a[4];
    m_m[5] = b[3] * a[2] + b[4] * a[5] + b[5];
    m_xZero = m_xZero || bx.m_xZero;
    m_yZero = m_yZero || bx.m_yZero;
    return *this;
}

namespace {

// Divides the adjugate by det, which must not be zero. out must not overlap m, which is read again
// after out[0] is written. Doubling x and adding 6 gives det = 2, out[0] = 0.5 and out[2] = -3, so
// 10 goes back to 2.
void InverseCoefficients(const double* m, double det, double* out)
{
    out[0] = m[4] / det;
    out[1] = -m[1] / det;
    out[2] = (m[5] * m[1] - m[2] * m[4]) / det;
    out[3] = -m[3] / det;
    out[4] = m[0] / det;
    out[5] = (m[2] * m[3] - m[5] * m[0]) / det;
}

} // namespace

void LinXForm::Invert()
{
    const double det = m_m[0] * m_m[4] - m_m[1] * m_m[3];
    if (det == 0.0 || m_xZero || m_yZero) {
        for (double& v : m_m)
            v = 0.0;
        return;
    }
    double out[6];
    InverseCoefficients(m_m, det, out);
    for (int i = 0; i < 6; ++i)
        m_m[i] = out[i];
}

LinXForm LinXForm::Invers() const
{
    const double det = m_m[0] * m_m[4] - m_m[3] * m_m[1];
    LinXForm r(0, 0, 0, 0, 0, 0);
    if (det == 0.0) return r;
    InverseCoefficients(m_m, det, r.m_m);
    r.m_xZero = m_xZero;
    r.m_yZero = m_yZero;
    return r;
}

// Compares exactly, so a quarter turn built from an angle differs from one given in whole numbers:
// its computed cosine is not quite zero.
bool LinXForm::operator==(const LinXForm& o) const
{
    for (int i = 0; i < 6; ++i)
        if (m_m[i] != o.m_m[i]) return false;
    return m_xZero == o.m_xZero && m_yZero == o.m_yZero;
}

void LinXForm::Map(double x, double y, double& ox, double& oy) const
{
    // A collapsed axis ignores the point and yields the translation alone.
    ox = m_xZero ? m_m[2] : m_m[0] * x + m_m[1] * y + m_m[2];
    oy = m_yZero ? m_m[5] : m_m[3] * x + m_m[4] * y + m_m[5];
}

void LinXForm::TranslateInPlace(SV::T_POINT<int32_t>& p) const
{
    p = Translate(DPoint(p));
}

SV::T_POINT<int32_t> LinXForm::Translate(const SV::T_POINT<int32_t>& p) const
{
    return Translate(DPoint(p));
}

SV::T_POINT<int32_t> LinXForm::Translate(const DPoint& p) const
{
    double x, y;
    Map(p.X(), p.Y(), x, y);
    return SV::T_POINT<int32_t>(RoundHalfAway(x), RoundHalfAway(y));
}

void LinXForm::TranslateDoubleInPlace(DPoint& p) const
{
    double x, y;
    Map(p.X(), p.Y(), x, y);
    p = DPoint(x, y);
}

DPoint LinXForm::TranslateDouble(const SV::T_POINT<int32_t>& p) const
{
    return TranslateDouble(DPoint(p));
}

DPoint LinXForm::TranslateDouble(const DPoint& p) const
{
    double x, y;
    Map(p.X(), p.Y(), x, y);
    return DPoint(x, y);
}

void LinXForm::Translate(SV::T_RECTANGLE<int32_t>& r) const
{
    constexpr int32_t empty = SV::T_RECTANGLE<int32_t>::EMPTY;
    // The EMPTY marker is no coordinate and must not be mapped. Only two corners are, so under a
    // turn that is not a multiple of 90 degrees the result need not enclose the whole image.
    // Justify reorders edges that a mirror or turn has swapped.
    const int32_t right = r.Right() == empty ? r.Left() : r.Right();
    const int32_t bottom = r.Bottom() == empty ? r.Top() : r.Bottom();
    const SV::T_POINT<int32_t> a = Translate(SV::T_POINT<int32_t>(r.Left(), r.Top()));
    const SV::T_POINT<int32_t> b = Translate(SV::T_POINT<int32_t>(right, bottom));
    r = SV::T_RECTANGLE<int32_t>(a, b);
    r.Justify();
}

void LinXForm::TranslateInPlace(std::vector<DPoint>& v) const
{
    for (DPoint& p : v)
        TranslateDoubleInPlace(p);
}

void LinXForm::TranslateInPlace(std::vector<SV::T_POINT<int32_t>>& v) const
{
    for (SV::T_POINT<int32_t>& p : v)
        TranslateInPlace(p);
}

// Reads this matrix as one of eight orientations, b, and combines it with a. Odd b are mirrored
// and subtract a, even b add it, modulo 8: b = 1 and a = 2 give (1 - 2 + 8) % 8 = 7, b = 4 and a =
// 6 give 2. A matrix that fits neither pattern leaves b = 0, so a code in 0..7 comes back
// unchanged.
short LinXForm::TranslateRotOp(short a) const
{
    const double* m = m_m;
    int b = 0;
    if (std::fabs(m[1]) < 1e-10 && std::fabs(m[3]) < 1e-10) {
        if (m[0] > 0)
            b = m[4] > 0 ? 0 : 1;
        else
            b = m[4] > 0 ? 5 : 4;
    } else if (std::fabs(m[0]) < 1e-10 && std::fabs(m[4]) < 1e-10) {
        if (m[1] > 0)
            b = m[3] > 0 ? 7 : 2;
        else
            b = m[3] > 0 ? 6 : 3;
    }
    return static_cast<short>(b % 2 ? (b - a + 8) % 8 : (a + b) % 8);
}

SV::String LinXForm::GetParam() const
{
    char buffer[256];
    // Twelve significant digits do not hold every double: 1/3 becomes 0.333333333333, so a round
    // trip through SetParam need not compare equal.
    std::snprintf(buffer, sizeof buffer, "%.12g %.12g %.12g %.12g %.12g %.12g %d %d ", m_m[0],
                  m_m[1], m_m[2], m_m[3], m_m[4], m_m[5], m_xZero ? 1 : 0, m_yZero ? 1 : 0);
    return SV::String(buffer);
}

void LinXForm::SetParam(const SV::String& text)
{
    for (uint16_t i = 0; i < 6; ++i)
        m_m[i] = std::atof(text.GetToken(i, ' ').GetStr());
    m_xZero = std::atoi(text.GetToken(6, ' ').GetStr()) != 0;
    m_yZero = std::atoi(text.GetToken(7, ' ').GetStr()) != 0;
}

void LinXForm::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, m_m, 6);
    list->Registrate(2, &m_xZero, 1);
    list->Registrate(3, &m_yZero, 1);
}
