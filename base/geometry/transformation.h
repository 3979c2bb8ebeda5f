/*
 * Maps points, affine forms and rectangles through a plane map chosen at run time, forwards or
 * backwards. Callers work through RTransformation, whose type tag identifies the kind when a map
 * is saved and loaded; each subclass holds only the values of its kind and overrides the virtual
 * calls. The Transform and TransformInvers overloads change their argument in place and leave the
 * map itself untouched, whereas Invert and SetParam alter the map. Clone returns a new heap object
 * that the caller owns.
 */
#pragma once
// Invertible plane maps behind one interface: integer offset, right-angle
// orientation, affine transform with its inverse, identity.

#include "base/geometry/d_point.h"
#include "base/geometry/lin_x_form.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <vector>

class XLoader;

// Abstract base. Each subclass passes its own tag to the constructor, so the tag and the dynamic
// class agree from the start.
class RTransformation
{
public:
    // Saving writes these numbers and loading chooses the kind by them, so changing a value would
    // make stored data unreadable. The fixed int32_t base keeps the width the same across
    // compilers.
    enum Type : int32_t
    {
        OFFSET = 1,
        ORIENTATION = 8,
        LINXFORM = 16,
        UNITY = 32,
    };

    explicit RTransformation(Type type) : m_type(type) {}
    RTransformation(const RTransformation&) = default;
    // Copies the tag alone. The assignment of a subclass has to copy its own values as well,
    // because an assignment through base references reaches only this operator.
    const RTransformation& operator=(const RTransformation& o)
    {
        m_type = o.m_type;
        return *this;
    }
    // Virtual because clones are held and deleted through RTransformation pointers.
    virtual ~RTransformation() = default;

    // Has to be overridden in every concrete class: an inherited version would copy only the
    // parent part and lose the added members.
    virtual RTransformation* Clone() const = 0;
    // Load: reads the kind's values (the type was read by makeTransformation).
    // Save: writes the type and the values. 1 on success, 0 otherwise.
    virtual int ReadWrite(XLoader* loader) = 0;
    // f becomes f followed by this transformation.
    virtual void Transform(LinXForm& f) const = 0;
    virtual void Transform(DPoint& p) const = 0;
    virtual void Transform(SV::T_POINT<int32_t>& p) const = 0;
    // Undoes Transform without touching the object, so one map serves both directions and Invert
    // is not needed for a single mapping back.
    virtual void TransformInvers(DPoint& p) const = 0;
    virtual void TransformInvers(SV::T_POINT<int32_t>& p) const = 0;
    // Replaces this map by its inverse. Clone first if the forward direction is still needed
    // elsewhere.
    virtual void Invert() = 0;
    virtual SV::String GetParam() const = 0;
    virtual void SetParam(const SV::String& text) = 0;
    virtual SV::String Name() const = 0;

    Type GetType() const { return m_type; }

    // Both corners mapped (an empty right or bottom taken as left or top),
    // each coordinate wrapped to 16 bits; not justified.
    void TransformR(SV::T_RECTANGLE<int32_t>& r) const;
    void TransformInversR(SV::T_RECTANGLE<int32_t>& r) const;

    // Reads the type word and the kind's values; null on failure or unknown type.
    static RTransformation* makeTransformation(XLoader* loader);
    // The kind named by token 0, set from the whole text; null for an unknown name.
    static RTransformation* Create(const SV::String& text);

private:
    // Private, so a subclass can set it only through the constructor or the base assignment.
    Type m_type;
};

// Translation by a whole-number vector; the default offset (0, 0) leaves points where they are.
class ROffsetTrafo : public RTransformation
{
public:
    // Not explicit, so a plain point converts to an offset map wherever one is expected.
    ROffsetTrafo(const SV::T_POINT<int32_t>& offset = SV::T_POINT<int32_t>(0, 0))
        : RTransformation(OFFSET), m_offset(offset)
    {
    }
    ROffsetTrafo(const ROffsetTrafo&) = default;
    const ROffsetTrafo& operator=(const ROffsetTrafo& o);
    bool operator==(const ROffsetTrafo& o) const { return m_offset == o.m_offset; }

    const SV::T_POINT<int32_t>& GetOffset() const { return m_offset; }
    void SetOffset(const SV::T_POINT<int32_t>& o) { m_offset = o; }
    // Accumulates: an offset of (3, 4) with (1, -2) added becomes (4, 2). SetOffset discards the
    // previous value instead.
    void AddOffset(const SV::T_POINT<int32_t>& o) { m_offset += o; }
    static SV::String ClassName() { return "ROffsetTrafo"; }

    RTransformation* Clone() const override { return new ROffsetTrafo(*this); }
    int ReadWrite(XLoader* loader) override;
    void Transform(LinXForm& f) const override;
    void Transform(DPoint& p) const override;
    void Transform(SV::T_POINT<int32_t>& p) const override;
    void TransformInvers(DPoint& p) const override;
    void TransformInvers(SV::T_POINT<int32_t>& p) const override;
    void Invert() override;
    SV::String GetParam() const override;
    void SetParam(const SV::String& text) override;
    SV::String Name() const override { return ClassName(); }

private:
    SV::T_POINT<int32_t> m_offset;
};

// Keeps the orientation as a single code, with no matrix beside it; the point mappings work from
// that code.
class ROrientationTrafo : public RTransformation
{
public:
    // The code is stored as given, without a range check, and SetRotOp does the same. Any short
    // converts implicitly to this class.
    ROrientationTrafo(short code = 0) : RTransformation(ORIENTATION), m_code(code) {}
    ROrientationTrafo(const ROrientationTrafo&) = default;
    const ROrientationTrafo& operator=(const ROrientationTrafo& o);
    bool operator==(const ROrientationTrafo& o) const { return m_code == o.m_code; }

    short GetRotOp() const { return m_code; }
    void SetRotOp(short code) { m_code = code; }
    // The offset that brings an oriented image of the given size back to the origin.
    static ROffsetTrafo OffsetMakeFromSizeAndRotop(const SV::T_SIZE<short>& size, short code);
    // Uses this object's own code. ROffsetTrafo has to be defined above this class because the
    // inline body returns one by value.
    ROffsetTrafo OffsetMakeFromSize(const SV::T_SIZE<short>& size) const
    {
        return OffsetMakeFromSizeAndRotop(size, m_code);
    }
    static SV::String ClassName() { return "ROrientationTrafo"; }

    RTransformation* Clone() const override { return new ROrientationTrafo(*this); }
    int ReadWrite(XLoader* loader) override;
    void Transform(LinXForm&) const override {}
    void Transform(DPoint& p) const override;
    void Transform(SV::T_POINT<int32_t>& p) const override;
    void TransformInvers(DPoint& p) const override;
    void TransformInvers(SV::T_POINT<int32_t>& p) const override;
    void Invert() override;
    SV::String GetParam() const override;
    void SetParam(const SV::String& text) override;
    SV::String Name() const override { return ClassName(); }

private:
    short m_code;
};

// Affine map stored together with its inverse, so mapping back costs no matrix inversion per
// point. The two members must stay a matching pair; the getters return const references, which
// leaves changes to the setters, SetParam, loading and assignment.
class RLinXFormTrafo : public RTransformation
{
public:
    RLinXFormTrafo(const LinXForm& forward = LinXForm());
    RLinXFormTrafo(const RLinXFormTrafo&) = default;
    const RLinXFormTrafo& operator=(const RLinXFormTrafo& o);
    // Comparing the forward form is enough, since the inverse follows from it.
    bool operator==(const RLinXFormTrafo& o) const { return m_forward == o.m_forward; }

    const LinXForm& GetLinXForm() const { return m_forward; }
    const LinXForm& GetInvLinXForm() const { return m_inverse; }
    void SetLinXForm(const LinXForm& l);
    void SetInvLinXForm(const LinXForm& l);
    static SV::String ClassName() { return "RLinXFormTrafo"; }

    RTransformation* Clone() const override { return new RLinXFormTrafo(*this); }
    int ReadWrite(XLoader* loader) override;
    // Composes in place by appending the forward form to f. The order matters, because affine maps
    // do not commute in general.
    void Transform(LinXForm& f) const override { f ^= m_forward; }
    void Transform(DPoint& p) const override { m_forward.TranslateDoubleInPlace(p); }
    void Transform(SV::T_POINT<int32_t>& p) const override { m_forward.TranslateInPlace(p); }
    void TransformInvers(DPoint& p) const override { m_inverse.TranslateDoubleInPlace(p); }
    void TransformInvers(SV::T_POINT<int32_t>& p) const override { m_inverse.TranslateInPlace(p); }
    // The old forward form becomes the new inverse. It is passed as a temporary copy because the
    // setter takes a reference, and a reference to m_forward would change under it once that
    // member is rewritten.
    void Invert() override { SetInvLinXForm(LinXForm(m_forward)); }
    SV::String GetParam() const override;
    void SetParam(const SV::String& text) override;
    SV::String Name() const override { return ClassName(); }

private:
    LinXForm m_forward;
    LinXForm m_inverse;
};

// Identity without values of its own. It lets code hold a map and call it without a special case
// for "no transformation".
class RUnityTrafo : public RTransformation
{
public:
    RUnityTrafo() : RTransformation(UNITY) {}
    RUnityTrafo(const RUnityTrafo&) = default;
    // The tag in the base is the only state there is to copy.
    const RUnityTrafo& operator=(const RUnityTrafo& o)
    {
        RTransformation::operator=(o);
        return *this;
    }
    static SV::String ClassName() { return "RUnityTrafo"; }

    RTransformation* Clone() const override { return new RUnityTrafo(*this); }
    int ReadWrite(XLoader* loader) override;
    void Transform(LinXForm&) const override {}
    void Transform(DPoint&) const override {}
    void Transform(SV::T_POINT<int32_t>&) const override {}
    void TransformInvers(DPoint&) const override {}
    void TransformInvers(SV::T_POINT<int32_t>&) const override {}
    void Invert() override {}
    SV::String GetParam() const override;
    // Ignores the text, since there is nothing to set.
    void SetParam(const SV::String&) override {}
    SV::String Name() const override { return ClassName(); }
};

// Every point of v in order through the transformation.
void Transform(std::vector<DPoint>& v, const RTransformation& t);
void TransformInvers(std::vector<DPoint>& v, const RTransformation& t);
