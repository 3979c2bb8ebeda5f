/*
 * Resizes, shifts and extends rectangles, tests where points lie relative to them, cuts lines to
 * them and walks integer lines point by point. The rectangle operations for short and int32_t
 * share templates. Cutting a line rejects it, clamps it if it is parallel to an axis, or pulls its
 * outer ends in along the original slope. Walking a line first picks one of eight directions; a
 * single loop then serves them all and hands each point to a member function or appends it to a
 * list.
 */
#include "base/geometry/rectangle_helpers.h"

#include "base/geometry/interpolation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

template <class T> T Add(T a, T b)
{
    return SV::detail::Add(a, b);
}
template <class T> T Sub(T a, T b)
{
    return SV::detail::Sub(a, b);
}

// Moves each edge outward, so the width grows by twice dx; a negative value shrinks. The edges are
// not put back in order: 0..4 with dx = -3 becomes 3..1.
template <class T> SV::T_RECTANGLE<T>& Inflate(SV::T_RECTANGLE<T>& r, T dx, T dy)
{
    // Arithmetic on an empty rectangle could turn an EMPTY marker into an ordinary edge.
    if (r.IsEmpty()) return r;
    r.Left() = Sub(r.Left(), dx);
    r.Right() = Add(r.Right(), dx);
    r.Top() = Sub(r.Top(), dy);
    r.Bottom() = Add(r.Bottom(), dy);
    return r;
}

template <class T> SV::T_RECTANGLE<T>& Offset(SV::T_RECTANGLE<T>& r, T dx, T dy)
{
    if (r.IsEmpty()) return r;
    r.Left() = Add(r.Left(), dx);
    r.Right() = Add(r.Right(), dx);
    r.Top() = Add(r.Top(), dy);
    r.Bottom() = Add(r.Bottom(), dy);
    return r;
}

// Starting from an empty rectangle, repeated calls build the bounding box: (3, 4) then (1, 9) give
// left 1, top 4, right 3, bottom 9. The else branches need edges that are in order.
template <class T> SV::T_RECTANGLE<T>& Union(SV::T_RECTANGLE<T>& r, const SV::T_POINT<T>& p)
{
    if (r.IsEmpty()) {
        r = SV::T_RECTANGLE<T>(p.X(), p.Y(), p.X(), p.Y());
        return r;
    }
    if (p.X() < r.Left())
        r.Left() = p.X();
    else if (p.X() > r.Right())
        r.Right() = p.X();
    if (p.Y() < r.Top())
        r.Top() = p.Y();
    else if (p.Y() > r.Bottom())
        r.Bottom() = p.Y();
    return r;
}

} // namespace

SV::T_RECTANGLE<short>& InflateRectangle(SV::T_RECTANGLE<short>& r, short dx, short dy)
{
    return Inflate(r, dx, dy);
}
SV::T_RECTANGLE<int32_t>& InflateRectangle(SV::T_RECTANGLE<int32_t>& r, int32_t dx, int32_t dy)
{
    return Inflate(r, dx, dy);
}
SV::T_RECTANGLE<short>& OffsetRectangle(SV::T_RECTANGLE<short>& r, short dx, short dy)
{
    return Offset(r, dx, dy);
}
SV::T_RECTANGLE<int32_t>& OffsetRectangle(SV::T_RECTANGLE<int32_t>& r, int32_t dx, int32_t dy)
{
    return Offset(r, dx, dy);
}
SV::T_RECTANGLE<short>& UnionRectangle(SV::T_RECTANGLE<short>& r, const SV::T_POINT<short>& p)
{
    return Union(r, p);
}
SV::T_RECTANGLE<int32_t>& UnionRectangle(SV::T_RECTANGLE<int32_t>& r, const SV::T_POINT<int32_t>& p)
{
    return Union(r, p);
}

SV::T_SIZE<short>& InflateSize(SV::T_SIZE<short>& s, short dw, short dh)
{
    // Added once, unlike InflateRectangle, which applies its amount on both sides.
    s.Width() = Add(s.Width(), dw);
    s.Height() = Add(s.Height(), dh);
    return s;
}

SV::T_SIZE<int32_t>& InflateSize(SV::T_SIZE<int32_t>& s, int32_t dw, int32_t dh)
{
    s.Width() = Add(s.Width(), dw);
    s.Height() = Add(s.Height(), dh);
    return s;
}

// The band is open at both ends: with bottom 10 and dist 5, y from 11 to 14 qualifies. The side
// edges still count as within.
bool PtBelowRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist)
{
    return r.Bottom() < p.Y() && p.Y() < r.Bottom() + dist && r.Left() <= p.X() &&
           p.X() <= r.Right();
}

bool PtAboveRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist)
{
    return r.Top() - dist < p.Y() && p.Y() < r.Top() && r.Left() <= p.X() && p.X() <= r.Right();
}

bool PtLeftBesideRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist)
{
    return r.Left() - dist < p.X() && p.X() < r.Left() && r.Top() <= p.Y() && p.Y() <= r.Bottom();
}

bool PtRightBesideRect(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r, int dist)
{
    return r.Right() < p.X() && p.X() < r.Right() + dist && r.Top() <= p.Y() && p.Y() <= r.Bottom();
}

bool PtInXOutY(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r)
{
    return r.Left() <= p.X() && p.X() <= r.Right() && (p.Y() < r.Top() || p.Y() > r.Bottom());
}

// A point diagonally off a corner satisfies neither this test nor PtInXOutY.
bool PtOutXInY(const SV::T_POINT<short>& p, const SV::T_RECTANGLE<short>& r)
{
    return (p.X() < r.Left() || p.X() > r.Right()) && r.Top() <= p.Y() && p.Y() <= r.Bottom();
}

double Distance(const SV::T_POINT<int32_t>& a, const SV::T_POINT<int32_t>& b)
{
    // The squares are formed in double: a difference of 100000 would already overflow int32_t
    // there.
    const double dx = Sub(a.X(), b.X());
    const double dy = Sub(a.Y(), b.Y());
    return std::sqrt(dx * dx + dy * dy);
}

namespace {

double Clamp(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

// Tells whether the line meets rect and moves a and b in place. Outer ends are pulled to margin
// beyond the crossed edge, not onto it: with rect 0..10 both ways and margin 2, the line from
// (-10, 0) to (10, 10) gets a = (-2, 4) and keeps b.
bool IntersectLine(DPoint& a, DPoint& b, const DRectangle& rect, int margin)
{
    const double left = rect.Left(), top = rect.Top(), right = rect.Right(), bottom = rect.Bottom();
    if ((a.X() < left && b.X() < left) || (a.X() > right && b.X() > right) ||
        (a.Y() < top && b.Y() < top) || (a.Y() > bottom && b.Y() > bottom))
        return false;
    // Axis-parallel lines go first, because the passes below interpolate over x and over y and
    // need a difference in both. Their ends are clamped to the edge itself, without margin.
    if (std::fabs(a.X() - b.X()) < 1e-10) {
        a.Y() = Clamp(a.Y(), top, bottom);
        b.Y() = Clamp(b.Y(), top, bottom);
        return true;
    }
    if (std::fabs(a.Y() - b.Y()) < 1e-10) {
        a.X() = Clamp(a.X(), left, right);
        b.X() = Clamp(b.X(), left, right);
        return true;
    }
    DRectangle box(a, b);
    box.Justify();
    DRectangle r = rect;
    r.Justify();
    const DRectangle in = box.GetIntersection(r);
    if (in.IsEmpty()) return false;
    if (in == box) return true;

    // Both passes interpolate between the original ends, so moving one end does not alter the
    // slope used for the next.
    const DPoint oa = a, ob = b;
    const double m = margin;
    {
        const bool aLow = oa.X() <= ob.X();
        DPoint& L = aLow ? a : b;
        DPoint& H = aLow ? b : a;
        const DPoint& l0 = aLow ? oa : ob;
        const DPoint& h0 = aLow ? ob : oa;
        if (L.X() < r.Left()) {
            const double x = r.Left() - m;
            L = DPoint(x, LinearDouble(l0.X(), h0.X(), l0.Y(), h0.Y(), x));
        }
        if (H.X() > r.Right()) {
            const double x = r.Right() + m;
            H = DPoint(x, LinearDouble(l0.X(), h0.X(), l0.Y(), h0.Y(), x));
        }
    }
    {
        // This pass tests the ends as the x pass left them, so an end already brought in far
        // enough is not moved again.
        const bool aLow = oa.Y() <= ob.Y();
        DPoint& L = aLow ? a : b;
        DPoint& H = aLow ? b : a;
        const DPoint& l0 = aLow ? oa : ob;
        const DPoint& h0 = aLow ? ob : oa;
        if (L.Y() < r.Top()) {
            const double y = r.Top() - m;
            L = DPoint(LinearDouble(l0.Y(), h0.Y(), l0.X(), h0.X(), y), y);
        }
        if (H.Y() > r.Bottom()) {
            const double y = r.Bottom() + m;
            H = DPoint(LinearDouble(l0.Y(), h0.Y(), l0.X(), h0.X(), y), y);
        }
    }
    // A slanted line can miss a corner although its box overlaps the rectangle, so one end must
    // lie in the grown rectangle. A false from here can come with moved ends; the earlier ones
    // leave a and b untouched.
    DRectangle grown = r;
    grown.Inflate(m, m);
    return grown.IsInside(a) || grown.IsInside(b);
}

// Takes the same steps as the double version, but compares exactly for parallel lines and
// interpolates with LinearInt.
bool IntersectLine(SV::T_POINT<short>& a, SV::T_POINT<short>& b, const SV::T_RECTANGLE<short>& rect,
                   int margin)
{
    const short left = rect.Left(), top = rect.Top(), right = rect.Right(), bottom = rect.Bottom();
    if ((a.X() < left && b.X() < left) || (a.X() > right && b.X() > right) ||
        (a.Y() < top && b.Y() < top) || (a.Y() > bottom && b.Y() > bottom))
        return false;
    auto clamp16 = [](short v, short lo, short hi) { return v < lo ? lo : v > hi ? hi : v; };
    if (a.X() == b.X()) {
        a.Y() = clamp16(a.Y(), top, bottom);
        b.Y() = clamp16(b.Y(), top, bottom);
        return true;
    }
    if (a.Y() == b.Y()) {
        a.X() = clamp16(a.X(), left, right);
        b.X() = clamp16(b.X(), left, right);
        return true;
    }
    SV::T_RECTANGLE<short> box(a, b);
    box.Justify();
    SV::T_RECTANGLE<short> r = rect;
    r.Justify();
    const SV::T_RECTANGLE<short> in = box.GetIntersection(r);
    if (in.IsEmpty()) return false;
    if (in == box) return true;

    const SV::T_POINT<short> oa = a, ob = b;
    // Keeps the low 16 bits: -32760 - 10 = -32770 becomes 32766. The passes compute in int and
    // narrow only here.
    auto wrap = [](int v) { return static_cast<short>(static_cast<uint16_t>(v)); };
    {
        const bool aLow = oa.X() <= ob.X();
        SV::T_POINT<short>& L = aLow ? a : b;
        SV::T_POINT<short>& H = aLow ? b : a;
        const SV::T_POINT<short>& l0 = aLow ? oa : ob;
        const SV::T_POINT<short>& h0 = aLow ? ob : oa;
        if (L.X() < r.Left()) {
            const int x = r.Left() - margin;
            L = SV::T_POINT<short>(wrap(x), wrap(LinearInt(l0.X(), h0.X(), l0.Y(), h0.Y(), x)));
        }
        if (H.X() > r.Right()) {
            const int x = r.Right() + margin;
            H = SV::T_POINT<short>(wrap(x), wrap(LinearInt(l0.X(), h0.X(), l0.Y(), h0.Y(), x)));
        }
    }
    {
        const bool aLow = oa.Y() <= ob.Y();
        SV::T_POINT<short>& L = aLow ? a : b;
        SV::T_POINT<short>& H = aLow ? b : a;
        const SV::T_POINT<short>& l0 = aLow ? oa : ob;
        const SV::T_POINT<short>& h0 = aLow ? ob : oa;
        if (L.Y() < r.Top()) {
            const int y = r.Top() - margin;
            L = SV::T_POINT<short>(wrap(LinearInt(l0.Y(), h0.Y(), l0.X(), h0.X(), y)), wrap(y));
        }
        if (H.Y() > r.Bottom()) {
            const int y = r.Bottom() + margin;
            H = SV::T_POINT<short>(wrap(LinearInt(l0.Y(), h0.Y(), l0.X(), h0.X(), y)), wrap(y));
        }
    }
    SV::T_RECTANGLE<short> grown = r;
    InflateRectangle(grown, static_cast<short>(margin), static_cast<short>(margin));
    return grown.IsInside(a) || grown.IsInside(b);
}

namespace {

// One octant of the stepper: the major coordinate advances every step.
struct Octant
{
    bool majorIsX;
    int majorStep;
    int minorStep;
    bool strict; // minor advances when e > 0 (else e >= 0); extra point test e > m (else e >= m)
};

// Only two equal points give false. The strict flag alternates from octant to octant, which puts
// ties on the same side of the direction of travel in all eight: (0, 0) to (2, 1) passes (1, 0),
// whereas the way back passes (1, 1).
bool PickOctant(int64_t dx, int64_t dy, Octant& o)
{
    if (0 <= dy && dy < dx)
        o = {true, 1, 1, true};
    else if (dy >= dx && dx > 0)
        o = {false, 1, 1, false};
    else if (dx <= 0 && dy > -dx)
        o = {false, 1, -1, true};
    else if (0 < dy && dy <= -dx)
        o = {true, -1, 1, false};
    else if (dx < dy && dy <= 0)
        o = {true, -1, -1, true};
    else if (dy <= dx && dx < 0)
        o = {false, -1, -1, false};
    else if (0 <= dx && dx < -dy)
        o = {false, -1, 1, true};
    else if (0 < -dy && -dy <= dx)
        o = {true, 1, -1, false};
    else
        return false;
    return true;
}

// The points from (x1, y1) towards (x2, y2) given to visit(x, y).
template <class Visit>
void Step(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool fourConnected, Visit&& visit)
{
    // Widened first, since the difference of two int32_t values can need 33 bits.
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    Octant o;
    if (!PickOctant(dx, dy, o)) {
        if (fourConnected) visit(x1, y1);
        return;
    }
    int64_t x = x1, y = y1;
    int64_t& major = o.majorIsX ? x : y;
    int64_t& minor = o.majorIsX ? y : x;
    const int64_t end = o.majorIsX ? x2 : y2;
    const int64_t M = o.majorIsX ? std::llabs(dx) : std::llabs(dy);
    const int64_t m = o.majorIsX ? std::llabs(dy) : std::llabs(dx);
    // e is positive when the line, at the next major position, lies past the midpoint between two
    // minor positions. From (0, 0) to (3, 1) e runs -1, 1, -3 and the plain walk gives (0, 0), (1,
    // 0), (2, 1).
    int64_t e = 2 * m - M;
    for (;;) {
        // The plain walk stops before its end point, the four-connected one after it. major moves
        // by one each round, so it meets end exactly.
        if (!fourConnected && major == end) return;
        visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
        if (fourConnected && major == end) return;
        const bool advance = o.strict ? e > 0 : e >= 0;
        if (advance) {
            // Comparing e with m asks the same question half a major step earlier, which tells the
            // boundary the line crosses first. On the way from (0, 0) to (3, 1), e = 1 is not
            // above m = 1, so (2, 0) comes between (1, 0) and (2, 1).
            if (fourConnected) {
                // The corner between this point and the diagonal next one.
                const bool minorFirst = o.strict ? e > m : e >= m;
                int64_t ex = x, ey = y;
                int64_t& eMajor = o.majorIsX ? ex : ey;
                int64_t& eMinor = o.majorIsX ? ey : ex;
                if (minorFirst)
                    eMinor += o.minorStep;
                else
                    eMajor += o.majorStep;
                visit(static_cast<int32_t>(ex), static_cast<int32_t>(ey));
            }
            minor += o.minorStep;
            e += 2 * m - 2 * M;
        } else {
            e += 2 * m;
        }
        major += o.majorStep;
    }
}

void Step(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineDDAProc handler, SV::LinkHdl* object,
          bool fourConnected)
{
    if (!handler || !object) return;
    Step(x1, y1, x2, y2, fourConnected, [&](int32_t x, int32_t y) { (object->*handler)(x, y); });
}

} // namespace

void LineDDA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineDDAProc handler,
             SV::LinkHdl* object)
{
    // The end is left out, so joined segments do not report their common point twice.
    Step(x1, y1, x2, y2, handler, object, false);
}

void LineDDA_s(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineDDAProc handler,
               SV::LinkHdl* object)
{
    Step(x1, y1, x2, y2, handler, object, true);
}

void LineDDA_s(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               std::vector<SV::T_POINT<int32_t>>& points)
{
    // Appends without clearing the list; both ends are included.
    Step(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) { points.emplace_back(x, y); });
}
