#include "array/display/edge_form.h"

#include "base/geometry/rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

using GeometryRounding::RoundHalfAway;
using SV::T_POINT;

namespace {

double Cross(const DPoint& a, const DPoint& b)
{
    return a.X() * b.Y() - a.Y() * b.X();
}

double Dot(const DPoint& a, const DPoint& b)
{
    return a.X() * b.X() + a.Y() * b.Y();
}

T_POINT<int32_t> Round(const DPoint& p)
{
    return T_POINT<int32_t>(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
}

// w measured along v in the coordinate in which v is larger; false when that
// is y and v's y is not above 1e-10 in size.
bool Ratio(const DPoint& w, const DPoint& v, double& out)
{
    if (std::fabs(v.X()) > std::fabs(v.Y())) {
        out = w.X() / v.X();
        return true;
    }
    if (std::fabs(v.Y()) <= 1e-10) return false;
    out = w.Y() / v.Y();
    return true;
}

// The roots of a·x² + b·x + c = 0: none (0), one, or two, rootA = √disc - h
// and rootB = -√disc - h with h = b / (2a) and disc = h² - c / a. The two
// are computed so that neither loses digits when the quadratic term is
// small against the others (a nearly parallel pair of sides).
int Roots(double a, double b, double c, double& rootA, double& rootB)
{
    if (std::fabs(a) < 1e-10) {
        if (std::fabs(b) < 1e-10) return 0;
        rootA = -c / b;
        return 1;
    }
    const double h = b / (2 * a);
    const double disc = h * h - c / a;
    if (disc > 1e-10) {
        const double s = std::sqrt(disc);
        if (h >= 0) {
            rootB = -(s + h);
            rootA = (-c / a) / (s + h);
        } else {
            rootA = s - h;
            rootB = (c / a) / (s - h);
        }
        return 2;
    }
    if (disc >= -1e-10) {
        rootA = -h;
        return 1;
    }
    return 0;
}

// Of two roots the one that lies within the outline's parameter range 0 to
// 1 when only one does: a point inside a convex outline lies on exactly one
// of its lines of constant parameter there. Otherwise (points outside) the
// one whose cross direction base + root·delta stands most nearly at right
// angles to the reference direction. The angle alone can choose the wrong
// root when opposite sides are far from parallel (a narrow trapezoid).
double Pick(double rootA, double rootB, const DPoint& base, const DPoint& delta,
            const DPoint& reference)
{
    constexpr double kSlack = 1e-9;
    const bool inA = rootA >= -kSlack && rootA <= 1 + kSlack;
    const bool inB = rootB >= -kSlack && rootB <= 1 + kSlack;
    if (inA != inB) return inA ? rootA : rootB;
    const DPoint ga = base + delta * rootA, gb = base + delta * rootB;
    const double la = ga.Length(), lb = gb.Length();
    if (la < 1e-10) return rootB;
    if (lb < 1e-10) return rootA;
    // |cos| up to the common factor |reference|.
    return std::fabs(Dot(ga, reference)) / la < std::fabs(Dot(gb, reference)) / lb ? rootA : rootB;
}

} // namespace

EdgeForm::EdgeForm(const DPoint& p0, const DPoint& p1, const DPoint& p2, const DPoint& p3)
{
    InitEdges(p0, p1, p2, p3);
}

EdgeForm& EdgeForm::operator=(const EdgeForm& other)
{
    if (&other == this) return *this;
    LinXForm::operator=(other);
    for (int i = 0; i < 4; ++i) {
        m_source[i] = other.m_source[i];
        m_target[i] = other.m_target[i];
    }
    InitForm();
    return *this;
}

EdgeForm::~EdgeForm() = default;

T_POINT<int32_t> EdgeForm::GetEdge(int i) const
{
    return LinXForm::Translate(m_target[i & 3]);
}

void EdgeForm::InitEdge(int i, const DPoint& p)
{
    m_source[i & 3] = m_target[i & 3] = p;
    InitForm();
}

void EdgeForm::InitEdges(const DPoint& p0, const DPoint& p1, const DPoint& p2, const DPoint& p3)
{
    const DPoint p[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i)
        m_source[i] = m_target[i] = p[i];
    InitForm();
}

void EdgeForm::InitEdges(const T_POINT<int32_t>& p0, const T_POINT<int32_t>& p1,
                         const T_POINT<int32_t>& p2, const T_POINT<int32_t>& p3)
{
    InitEdges(DPoint(p0), DPoint(p1), DPoint(p2), DPoint(p3));
}

void EdgeForm::SetEdge(int i, const T_POINT<int32_t>& p)
{
    if (i < 0 || i > 3) return;
    LinXForm inverse(static_cast<const LinXForm&>(*this));
    inverse.Invert();
    m_target[i] = inverse.LinXForm::TranslateDouble(p);
    InitForm();
}

void EdgeForm::InitForm()
{
    const DPoint* s = m_source;
    const DPoint* d = m_target;
    m_a = s[1] - s[0];
    m_b = s[3] - s[0];
    m_c = s[2] - s[3];
    m_d = s[2] - s[1];
    m_lenA = m_a.Length();
    m_lenB = m_b.Length();
    m_lenC = m_c.Length();
    m_lenD = m_d.Length();
    m_axc = Cross(m_a, m_c);
    m_bxd = Cross(m_b, m_d);
    m_t1 = d[1] - d[0];
    m_t3 = d[3] - d[0];
    m_t23 = d[2] - d[3];
    m_deformed = false;
    for (int i = 0; i < 4; ++i)
        if (s[i] != d[i]) m_deformed = true;
}

void EdgeForm::Normalize()
{
    for (DPoint& t : m_target)
        t = LinXForm::TranslateDouble(t);
    LinXForm::operator=(LinXForm());
    NormalizeEdges(m_target);
    for (int i = 0; i < 4; ++i)
        m_source[i] = m_target[i];
    InitForm();
}

short EdgeForm::GetRotOp() const
{
    const T_POINT<int32_t> p[4] = {GetEdge(0), GetEdge(1), GetEdge(2), GetEdge(3)};
    return GetEdgesRotOp(p);
}

bool EdgeForm::IsIdentity() const
{
    return !m_deformed && static_cast<const LinXForm&>(*this) == LinXForm();
}

DPoint EdgeForm::TranslateEdge(const DPoint& p) const
{
    if (!m_deformed) return p;
    const DPoint q = p - m_source[0];
    const DPoint q2 = p - m_source[2];
    double e = 0, f = 0, t = 0;
    if (std::fabs(Cross(m_c, q2)) < m_lenC) {
        // On the side from corner 3 to corner 2.
        if (!Ratio(q2, m_c, t)) return p;
        f = 1;
        e = 1 + t;
    } else if (std::fabs(Cross(m_d, q2)) < m_lenD) {
        // On the side from corner 1 to corner 2.
        if (!Ratio(q2, m_d, t)) return p;
        e = 1;
        f = 1 + t;
    } else if (std::fabs(Cross(m_a, q)) < m_lenA) {
        if (!Ratio(q, m_a, t)) return p;
        f = 0;
        e = t;
    } else if (std::fabs(Cross(m_b, q)) < m_lenB) {
        if (!Ratio(q, m_b, t)) return p;
        e = 0;
        f = t;
    } else {
        const DPoint cma = m_c - m_a, dmb = m_d - m_b;
        double ra = 0, rb = 0;
        int n = Roots(m_axc, Cross(m_a, m_b) - Cross(q, cma), -Cross(q, m_b), ra, rb);
        if (n == 0) return p;
        e = n == 1 ? ra : Pick(ra, rb, m_b, cma, m_a + m_c);
        n = Roots(m_bxd, Cross(m_b, m_a) - Cross(q, dmb), -Cross(q, m_a), ra, rb);
        if (n == 0) return p;
        f = n == 1 ? ra : Pick(ra, rb, m_a, dmb, m_b + m_d);
    }
    return m_target[0] + m_t1 * (e * (1 - f)) + m_t3 * f + m_t23 * (e * f);
}

T_POINT<int32_t> EdgeForm::Translate(const T_POINT<int32_t>& p) const
{
    return Round(TranslateDouble(DPoint(p)));
}

T_POINT<int32_t> EdgeForm::Translate(const DPoint& p) const
{
    return Round(TranslateDouble(p));
}

void EdgeForm::Translate(SV::T_RECTANGLE<int32_t>& r) const
{
    const T_POINT<int32_t> corners[4] = {r.TopLeft(), r.BottomLeft(), r.BottomRight(),
                                         r.TopRight()};
    SV::T_RECTANGLE<int32_t> out;
    for (const T_POINT<int32_t>& c : corners) {
        const T_POINT<int32_t> m = Translate(c);
        out.Union(SV::T_RECTANGLE<int32_t>(m, m));
    }
    r = out;
}

DPoint EdgeForm::TranslateDouble(const T_POINT<int32_t>& p) const
{
    return TranslateDouble(DPoint(p));
}

DPoint EdgeForm::TranslateDouble(const DPoint& p) const
{
    return LinXForm::TranslateDouble(TranslateEdge(p));
}

void EdgeForm::TranslateInPlace(T_POINT<int32_t>& p) const
{
    p = Translate(p);
}

void EdgeForm::TranslateDoubleInPlace(DPoint& p) const
{
    p = TranslateDouble(p);
}

// ------------------------------------------------------------ free functions

short GetEdgesRotOp(const T_POINT<int32_t>* p)
{
    const int64_t x0 = p[0].X(), x1 = p[1].X(), x2 = p[2].X(), x3 = p[3].X();
    const int64_t y0 = p[0].Y(), y1 = p[1].Y(), y2 = p[2].Y(), y3 = p[3].Y();
    if (std::llabs(y0 + y3 - y1 - y2) >= std::llabs(x0 + x3 - x1 - x2)) {
        if (x3 >= x0 || x2 >= x1) {
            if (y1 < y0 && y2 < y3) return 1;
            if (y0 < y1 && y3 < y2) return 0;
            return -1;
        }
        if (y1 < y0 && y2 < y3) return 4;
        if (y0 < y1 && y3 < y2) return 5;
        return -1;
    }
    if (y3 < y0 && y2 < y1) {
        if (x1 < x0 && x2 < x3) return 3;
        if (x0 < x1 && x3 < x2) return 6;
        return -1;
    }
    if (y0 < y3 && y1 < y2) {
        if (x1 < x0 && x2 < x3) return 2;
        if (x0 < x1 && x3 < x2) return 7;
        return -1;
    }
    return -1;
}

bool IsSwappedEdges(const T_POINT<int32_t>* p)
{
    const int64_t dy = int64_t(p[0].Y()) + p[3].Y() - p[2].Y() - p[1].Y();
    const int64_t dx = int64_t(p[0].X()) + p[3].X() - p[2].X() - p[1].X();
    return std::llabs(dy) < std::llabs(dx);
}

void InflateEdges(T_POINT<int32_t>* p, const T_POINT<int32_t>* q)
{
    // Per orientation: for x0..x3 and y0..y3 whether p takes the maximum
    // (true) or the minimum of itself and q.
    static const bool kMax[8][8] = {
        {false, false, true, true, false, true, true, false}, // 0
        {false, false, true, true, true, false, false, true}, // 1
        {true, false, false, true, false, false, true, true}, // 2
        {true, false, false, true, true, true, false, false}, // 3
        {true, true, false, false, true, false, false, true}, // 4
        {true, true, false, false, false, true, true, false}, // 5
        {false, true, true, false, true, true, false, false}, // 6
        {false, true, true, false, false, false, true, true}, // 7
    };
    const short o = GetEdgesRotOp(p);
    if (o < 0) return;
    for (int i = 0; i < 4; ++i) {
        p[i].X() = kMax[o][i] ? std::max(p[i].X(), q[i].X()) : std::min(p[i].X(), q[i].X());
        p[i].Y() = kMax[o][4 + i] ? std::max(p[i].Y(), q[i].Y()) : std::min(p[i].Y(), q[i].Y());
    }
}

void InflateEdges(T_POINT<int32_t>* p, const T_POINT<int32_t>* source, double distance)
{
    for (int i = 0; i < 4; ++i)
        p[i] = source[i];
    // Corner back moves back and corner forward moves on along the direction.
    auto lengthen = [p, distance](int back, int forward, const DPoint& direction) {
        const double length = direction.Length();
        if (length <= 1e-10) return;
        const DPoint step = direction * (distance / length);
        p[back] = Round(DPoint(p[back]) - step);
        p[forward] = Round(DPoint(p[forward]) + step);
    };
    lengthen(0, 1, DPoint(source[1]) - DPoint(source[0]));
    lengthen(3, 2, DPoint(source[2]) - DPoint(source[3]));
    lengthen(0, 3, DPoint(p[3]) - DPoint(p[0]));
    lengthen(2, 1, DPoint(p[1]) - DPoint(p[2]));
}

namespace {

template <class P, class GetX, class GetY> void NormalizeCorners(P* p, GetX x, GetY y)
{
    auto X = [&](int i) { return x(p[i]); };
    auto Y = [&](int i) { return y(p[i]); };
    // Corners 0 and 3 beside corners 1 and 2: the order turns by one.
    if (std::fabs(X(0) + X(3) - (X(1) + X(2))) > std::fabs(Y(0) + Y(3) - (Y(1) + Y(2)))) {
        const P first = p[0];
        p[0] = p[1];
        p[1] = p[2];
        p[2] = p[3];
        p[3] = first;
    }
    if (X(0) > X(3) && X(1) > X(2)) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
    if (Y(0) > Y(1) && Y(3) > Y(2)) {
        std::swap(p[0], p[1]);
        std::swap(p[2], p[3]);
    }
}

} // namespace

void NormalizeEdges(T_POINT<int32_t>* p)
{
    NormalizeCorners(
        p, [](const T_POINT<int32_t>& v) { return double(v.X()); },
        [](const T_POINT<int32_t>& v) { return double(v.Y()); });
}

void NormalizeEdges(DPoint* p)
{
    NormalizeCorners(
        p, [](const DPoint& v) { return v.X(); }, [](const DPoint& v) { return v.Y(); });
}
