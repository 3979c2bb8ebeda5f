#pragma once
// Callbacks: a Link is an object (a LinkHdl) and one of its member functions
// taking a pointer and returning a 32-bit value. A link whose object or
// function is null is not set; calling it does nothing and gives 0.

#include <cstdint>

namespace SV {

// Base of every class whose members are called through a Link.
class LinkHdl
{
public:
    LinkHdl() = default;
    LinkHdl(const LinkHdl&) = default;
    LinkHdl& operator=(const LinkHdl&) = default;
    virtual ~LinkHdl();
};

using PSTUB = int32_t (LinkHdl::*)(void*);
// Calls one member of one class with the data pointer cast to the member's
// own parameter type; made by LinkThunk for each member that LINK names.
using PTHUNK = int32_t (*)(LinkHdl*, void*);

template <auto Member> struct LinkThunk;

// Handlers take the pointer type they expect (a control, a timer, …) and may
// return any integer type; the call casts both at this one place.
template <class C, class R, class T, R (C::*Member)(T*)> struct LinkThunk<Member>
{
    static int32_t Call(LinkHdl* object, void* data)
    {
        return static_cast<int32_t>((static_cast<C*>(object)->*Member)(static_cast<T*>(data)));
    }
};

class Link
{
public:
    Link() = default;
    Link(LinkHdl* object, PSTUB function) : m_object(object), m_function(function) {}
    // A member of a class derived from LinkHdl (not virtually).
    template <class C>
    Link(C* object, int32_t (C::*function)(void*))
        : m_object(static_cast<LinkHdl*>(object)), m_function(static_cast<PSTUB>(function))
    {
    }

    // A link through a thunk (what LINK makes).
    Link(LinkHdl* object, PTHUNK thunk) : m_object(object), m_thunk(thunk) {}

    template <auto Member, class C> static Link Make(C* object)
    {
        return Link(static_cast<LinkHdl*>(object), &LinkThunk<Member>::Call);
    }

    bool IsSet() const
    {
        return m_object != nullptr && (m_function != nullptr || m_thunk != nullptr);
    }
    // The function's result, 0 when the link is not set.
    int32_t Call(void* data) const
    {
        if (!IsSet()) return 0;
        return m_thunk ? m_thunk(m_object, data) : (m_object->*m_function)(data);
    }

    LinkHdl* GetInstance() const { return m_object; }
    PSTUB GetFunction() const { return m_function; }

    friend bool operator==(const Link& a, const Link& b)
    {
        return a.m_object == b.m_object && a.m_function == b.m_function && a.m_thunk == b.m_thunk;
    }
    friend bool operator!=(const Link& a, const Link& b) { return !(a == b); }

private:
    LinkHdl* m_object = nullptr;
    PSTUB m_function = nullptr;
    PTHUNK m_thunk = nullptr;
};

} // namespace SV

// LINK(this, XMouse, TimeOut): a Link to a member of a class derived from
// SV::LinkHdl; the member takes any pointer type and returns an integer.
#define LINK(object, Class, Member) ::SV::Link::Make<&Class::Member>(static_cast<Class*>(object))
