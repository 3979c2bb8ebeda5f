#pragma once
// A one-pointer holder of a reference-counted object made by a library's
// factory: construction from a pointer, assignment and link take a reference
// on the new object and drop the one on the old; unlink and destruction drop
// it. The last reference deletes the object while its library is still
// loaded.

#include "base/persist/dynamic_library.h"

template <class T> class SmartLoadableFromLibrary
{
public:
    SmartLoadableFromLibrary() = default;
    explicit SmartLoadableFromLibrary(T* object) { link(object); }
    SmartLoadableFromLibrary(const SmartLoadableFromLibrary& other) { link(other.m_object); }
    SmartLoadableFromLibrary& operator=(const SmartLoadableFromLibrary& other)
    {
        link(other.m_object);
        return *this;
    }
    SmartLoadableFromLibrary& operator=(T* object)
    {
        link(object);
        return *this;
    }
    ~SmartLoadableFromLibrary() { unlink(); }

    void link(T* object)
    {
        if (object == m_object) return;
        if (object) LoadableFromLibrary::Increment(object);
        T* old = m_object;
        m_object = object;
        if (old) LoadableFromLibrary::Decrement(old);
    }
    void unlink()
    {
        T* old = m_object;
        m_object = nullptr;
        if (old) LoadableFromLibrary::Decrement(old);
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const SmartLoadableFromLibrary& other) const
    {
        return m_object == other.m_object;
    }

private:
    T* m_object = nullptr;
};
