/*
 * Implements four kinds of coordinate map: offset, orientation code, affine form and identity.
 * Each can be written as text or through an XLoader and rebuilt from either. Both ways back start
 * by finding the kind, from a class name or a type word, let MakeDefault create a default object
 * and then have that object fill itself through SetParam or ReadWrite. Rectangles are handled once
 * for all kinds, by mapping two corners with the point functions of the given object.
 */
#include "base/geometry/transformation.h"

#include "base/geometry/format_util.h"
#include "base/persist/loader.h"
#include "base/string_util.h"

#include <memory>

namespace {

// Keeps the low 16 bits and reads them as a signed number, so 40000 becomes 40000 - 65536 =
// -25536.
int16_t Wrap16(int32_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// The corners are mapped independently and not sorted, so a mirrored rectangle can have its right
// edge left of its left edge. Callers that need ordered edges must sort them.
void MapRect(SV::T_RECTANGLE<int32_t>& r, const RTransformation& t, bool inverse)
{
    constexpr int32_t empty = SV::T_RECTANGLE<int32_t>::EMPTY;
    SV::T_POINT<int32_t> a(r.Left(), r.Top());
    // EMPTY is a marker and no coordinate, and mapping it would give a meaningless number. The
    // edge opposite takes its place, so left 3 with an empty right maps as 3 and 3, and the marker
    // is not carried into the result.
    SV::T_POINT<int32_t> b(r.Right() == empty ? r.Left() : r.Right(),
                           r.Bottom() == empty ? r.Top() : r.Bottom());
    if (inverse) {
        t.TransformInvers(a);
        t.TransformInvers(b);
    } else {
        t.Transform(a);
        t.Transform(b);
    }
    r = SV::T_RECTANGLE<int32_t>(Wrap16(a.X()), Wrap16(a.Y()), Wrap16(b.X()), Wrap16(b.Y()));
}

bool NameMatches(const SV::String& text, const SV::String& name)
{
    return text.GetToken(0, ' ') == name;
}

// The orientation code's map without translation.
template <class T> void Orient(short code, T& x, T& y)
{
    // Both old values are kept because codes 2, 3, 6 and 7 move each coordinate into the other;
    // the second assignment would otherwise read an already changed one. Codes outside 1 to 7
    // leave the point as it is.
    const T ox = x, oy = y;
    switch (code) {
    case 1:
        y = -oy;
        break;
    case 2:
        x = -oy;
        y = ox;
        break;
    case 3:
        x = -oy;
        y = -ox;
        break;
    case 4:
        x = -ox;
        y = -oy;
        break;
    case 5:
        x = -ox;
        break;
    case 6:
        x = oy;
        y = -ox;
        break;
    case 7:
        x = oy;
        y = ox;
        break;
    default:
        break;
    }
}

// Codes 2 and 6 are quarter turns in opposite directions. The other codes undo themselves, being
// mirrors, the half turn or, outside the table, no change.
short InverseCode(short code)
{
    return code == 2 ? 6 : code == 6 ? 2 : code;
}

} // namespace

void RTransformation::TransformR(SV::T_RECTANGLE<int32_t>& r) const
{
    MapRect(r, *this, false);
}

void RTransformation::TransformInversR(SV::T_RECTANGLE<int32_t>& r) const
{
    MapRect(r, *this, true);
}

namespace {

// The caller owns the new object. Its contents are only a starting state, and null means that the
// type has no class here. A new kind needs a case here and a name in Create.
RTransformation* MakeDefault(int type)
{
    switch (type) {
    case RTransformation::OFFSET:
        return new ROffsetTrafo();
    case RTransformation::ORIENTATION:
        return new ROrientationTrafo();
    case RTransformation::LINXFORM:
        return new RLinXFormTrafo();
    case RTransformation::UNITY:
        return new RUnityTrafo();
    default:
        return nullptr;
    }
}

} // namespace

// Reads the type word and then lets the new object read its own data. ReadWrite writes that word
// on a save but does not read it on a load, so stored transformations have to be loaded through
// this function. The caller owns the result.
RTransformation* RTransformation::makeTransformation(XLoader* loader)
{
    if (!loader) return nullptr;
    unsigned short type = 0;
    if (!loader->ReadWordItem(&type, 1)) return nullptr;
    std::unique_ptr<RTransformation> t(MakeDefault(type));
    // The unique_ptr deletes a partly read object when its data are missing.
    if (!t || !t->ReadWrite(loader)) return nullptr;
    return t.release();
}

RTransformation* RTransformation::Create(const SV::String& text)
{
    const SV::String name = text.GetToken(0, ' ');
    // Zero selects no class, so a text that starts with an unknown name gives null.
    int type = 0;
    if (name == ROffsetTrafo::ClassName())
        type = OFFSET;
    else if (name == ROrientationTrafo::ClassName())
        type = ORIENTATION;
    else if (name == RLinXFormTrafo::ClassName())
        type = LINXFORM;
    else if (name == RUnityTrafo::ClassName())
        type = UNITY;
    RTransformation* t = MakeDefault(type);
    // SetParam returns nothing, so once the class name is known the caller gets an object whatever
    // the rest of the text holds.
    if (t) t->SetParam(text);
    return t;
}

namespace {

// Writes the type word for a save; false for any other access mode.
bool BeginSave(XLoader* loader, RTransformation::Type type)
{
    const unsigned short t = static_cast<unsigned short>(type);
    return loader->WriteWordItem(&t, 1) != 0;
}

} // namespace

// ---- ROffsetTrafo

const ROffsetTrafo& ROffsetTrafo::operator=(const ROffsetTrafo& o)
{
    RTransformation::operator=(o);
    m_offset = o.m_offset;
    return *this;
}

int ROffsetTrafo::ReadWrite(XLoader* loader)
{
    if (!loader) return 0;
    if (loader->GetAccess() == XLOAD_LOAD) {
        SV::T_PAIR<int32_t> p;
        if (!loader->ReadLPairItem(&p, 1)) return 0;
        m_offset = SV::T_POINT<int32_t>(p.A(), p.B());
        return 1;
    }
    if (loader->GetAccess() == XLOAD_SAVE) {
        const SV::T_PAIR<int32_t> p(m_offset.X(), m_offset.Y());
        // The type word must come before the data, because makeTransformation reads it first to
        // choose the class. If writing it fails, the data are not written either.
        return BeginSave(loader, GetType()) && loader->WriteLPairItem(&p, 1) ? 1 : 0;
    }
    return 0;
}

void ROffsetTrafo::Transform(LinXForm& f) const
{
    // An affine map is fixed by the images of these three points. For the offset (3, -2) they are
    // (3, -2), (4, -2) and (3, -1), that is, a pure shift, which is then applied after what f
    // already does.
    DPoint p0(0, 0), p1(1, 0), p2(0, 1);
    Transform(p0);
    Transform(p1);
    Transform(p2);
    f ^= LinXForm(p0, p1, p2);
}

void ROffsetTrafo::Transform(DPoint& p) const
{
    p += m_offset;
}
void ROffsetTrafo::Transform(SV::T_POINT<int32_t>& p) const
{
    p += m_offset;
}
void ROffsetTrafo::TransformInvers(DPoint& p) const
{
    p -= m_offset;
}
void ROffsetTrafo::TransformInvers(SV::T_POINT<int32_t>& p) const
{
    p -= m_offset;
}

void ROffsetTrafo::Invert()
{
    m_offset = SV::T_POINT<int32_t>(0, 0) - m_offset;
}

SV::String ROffsetTrafo::GetParam() const
{
    return ClassName() + " " + FormatUtil::LPairToString(m_offset.ToPair());
}

// A text for another class leaves the offset unchanged, and the caller is not told.
void ROffsetTrafo::SetParam(const SV::String& text)
{
    if (!NameMatches(text, ClassName())) return;
    m_offset = FormatUtil::StringToLPoint(StringUtil::StringGetRest(text, ' '));
}

// ---- ROrientationTrafo

const ROrientationTrafo& ROrientationTrafo::operator=(const ROrientationTrafo& o)
{
    RTransformation::operator=(o);
    m_code = o.m_code;
    return *this;
}

// Gives the offset to apply before the turn so that a box from (0, 0) to (width, height) stays at
// coordinates of zero or more. For code 2 and size 100 by 50 the offset is (0, -50): the corner
// (0, 0) moves to (0, -50) and is turned to (50, 0), and (0, 50) ends at (0, 0).
ROffsetTrafo ROrientationTrafo::OffsetMakeFromSizeAndRotop(const SV::T_SIZE<short>& size,
                                                           short code)
{
    const int32_t w = size.Width();
    const int32_t h = size.Height();
    switch (code) {
    case 1:
    case 2:
        return ROffsetTrafo(SV::T_POINT<int32_t>(0, -h));
    case 3:
    case 4:
        return ROffsetTrafo(SV::T_POINT<int32_t>(-w, -h));
    case 5:
    case 6:
        return ROffsetTrafo(SV::T_POINT<int32_t>(-w, 0));
    default:
        return ROffsetTrafo(SV::T_POINT<int32_t>(0, 0));
    }
}

int ROrientationTrafo::ReadWrite(XLoader* loader)
{
    if (!loader) return 0;
    if (loader->GetAccess() == XLOAD_LOAD) {
        unsigned short c = 0;
        if (!loader->ReadWordItem(&c, 1)) return 0;
        // The code is stored as an unsigned word and cast back, so a negative code survives. Its
        // range is not checked; a code outside the table acts as no turn.
        m_code = static_cast<short>(c);
        return 1;
    }
    if (loader->GetAccess() == XLOAD_SAVE) {
        const unsigned short c = static_cast<unsigned short>(m_code);
        return BeginSave(loader, GetType()) && loader->WriteWordItem(&c, 1) ? 1 : 0;
    }
    return 0;
}

void ROrientationTrafo::Transform(DPoint& p) const
{
    Orient(m_code, p.X(), p.Y());
}

void ROrientationTrafo::Transform(SV::T_POINT<int32_t>& p) const
{
    // Negation in 64 bits, so that -2147483648 wraps instead of overflowing.
    int64_t x = p.X(), y = p.Y();
    Orient(m_code, x, y);
    p = SV::T_POINT<int32_t>(static_cast<int32_t>(static_cast<uint32_t>(x)),
                             static_cast<int32_t>(static_cast<uint32_t>(y)));
}

void ROrientationTrafo::TransformInvers(DPoint& p) const
{
    Orient(InverseCode(m_code), p.X(), p.Y());
}

void ROrientationTrafo::TransformInvers(SV::T_POINT<int32_t>& p) const
{
    // Goes through a temporary object so that the 64-bit negation in Transform serves the inverse
    // as well.
    ROrientationTrafo(InverseCode(m_code)).Transform(p);
}

void ROrientationTrafo::Invert()
{
    m_code = InverseCode(m_code);
}

SV::String ROrientationTrafo::GetParam() const
{
    return ClassName() + " " + SV::String(int(m_code));
}

void ROrientationTrafo::SetParam(const SV::String& text)
{
    if (!NameMatches(text, ClassName())) return;
    m_code = text.GetToken(1, ' ').ToShort();
}

// ---- RLinXFormTrafo

RLinXFormTrafo::RLinXFormTrafo(const LinXForm& forward)
    : RTransformation(LINXFORM), m_forward(forward), m_inverse(forward)
{
    // Invert changes the form in place, so it works on the copy made above. The constructor, the
    // assignment and both setters keep the two forms as a pair; changing one alone would make the
    // two directions disagree.
    m_inverse.Invert();
}

const RLinXFormTrafo& RLinXFormTrafo::operator=(const RLinXFormTrafo& o)
{
    RTransformation::operator=(o);
    m_forward = o.m_forward;
    m_inverse = o.m_inverse;
    return *this;
}

void RLinXFormTrafo::SetLinXForm(const LinXForm& l)
{
    m_forward = l;
    m_inverse = l;
    m_inverse.Invert();
}

// Here the given form is the inverse and the forward one is derived, the mirror image of
// SetLinXForm.
void RLinXFormTrafo::SetInvLinXForm(const LinXForm& l)
{
    m_inverse = l;
    m_forward = l;
    m_forward.Invert();
}

int RLinXFormTrafo::ReadWrite(XLoader* loader)
{
    if (!loader) return 0;
    if (loader->GetAccess() == XLOAD_LOAD) {
        SV::String text;
        if (!loader->ReadStringItem(&text, 1)) return 0;
        LinXForm l;
        l.SetParam(text);
        // Only the forward form is stored. Going through SetLinXForm computes the inverse again.
        SetLinXForm(l);
        return 1;
    }
    if (loader->GetAccess() == XLOAD_SAVE) {
        const SV::String text = m_forward.GetParam();
        return BeginSave(loader, GetType()) && loader->WriteStringItem(&text, 1) ? 1 : 0;
    }
    return 0;
}

SV::String RLinXFormTrafo::GetParam() const
{
    return ClassName() + " " + SV::String(int(GetType())) + " " + m_forward.GetParam();
}

void RLinXFormTrafo::SetParam(const SV::String& text)
{
    if (!NameMatches(text, ClassName())) return;
    // The first call drops the class name and the second the type number, so "RLinXFormTrafo 16 2
    // 0 0 0 2 0 0 0 " leaves just the coefficients "2 0 0 0 2 0 0 0 ".
    const SV::String afterType =
        StringUtil::StringGetRest(StringUtil::StringGetRest(text, ' '), ' ');
    LinXForm l;
    l.SetParam(afterType);
    SetLinXForm(l);
}

// ---- RUnityTrafo

int RUnityTrafo::ReadWrite(XLoader* loader)
{
    if (!loader) return 0;
    // The type word is the whole record and makeTransformation has already taken it, so there is
    // nothing left to read.
    if (loader->GetAccess() == XLOAD_LOAD) return 1;
    if (loader->GetAccess() == XLOAD_SAVE) return BeginSave(loader, GetType()) ? 1 : 0;
    return 0;
}

SV::String RUnityTrafo::GetParam() const
{
    return ClassName() + " " + SV::String(int(GetType()));
}

// Overwrites the points in place; an empty vector is left as it is.
void Transform(std::vector<DPoint>& v, const RTransformation& t)
{
    for (DPoint& p : v)
        t.Transform(p);
}

void TransformInvers(std::vector<DPoint>& v, const RTransformation& t)
{
    for (DPoint& p : v)
        t.TransformInvers(p);
}
