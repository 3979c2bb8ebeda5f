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
    SmartLoadableFromLibrary(const SmartLoadableFromLibrary& other) { link(other.object_); }
    SmartLoadableFromLibrary& operator=(const SmartLoadableFromLibrary& other)
    {
        link(other.object_);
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
        if (object == object_) return;
        if (object) LoadableFromLibrary::Increment(object);
        T* old = object_;
        object_ = object;
        if (old) LoadableFromLibrary::Decrement(old);
    }
    void unlink()
    {
        T* old = object_;
        object_ = nullptr;
        if (old) LoadableFromLibrary::Decrement(old);
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const SmartLoadableFromLibrary& other) const
    {
        return object_ == other.object_;
    }

private:
    T* object_ = nullptr;
};
