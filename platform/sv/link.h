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

    bool IsSet() const { return m_object != nullptr && m_function != nullptr; }
    // The function's result, 0 when the link is not set.
    int32_t Call(void* data) const { return IsSet() ? (m_object->*m_function)(data) : 0; }

    LinkHdl* GetInstance() const { return m_object; }
    PSTUB GetFunction() const { return m_function; }

    friend bool operator==(const Link& a, const Link& b)
    {
        return a.m_object == b.m_object && a.m_function == b.m_function;
    }
    friend bool operator!=(const Link& a, const Link& b) { return !(a == b); }

private:
    LinkHdl* m_object = nullptr;
    PSTUB m_function = nullptr;
};

} // namespace SV

// LINK(this, XMouse, TimeOut): a Link to a member of a class derived from
// SV::LinkHdl.
#define LINK(object, Class, Member) ::SV::Link(static_cast<Class*>(object), &Class::Member)
