#pragma once
// Checked references to objects that may go away while something still
// refers to them: an undo command to the axes or overlay client it changes,
// a link to its receiver. The object derives from XTrackable; an XWeakRef
// to it answers null once the object is destroyed, without touching it.

#include <memory>

class XTrackable
{
public:
    XTrackable() = default;
    // A copy is another object: references to the original stay with it.
    XTrackable(const XTrackable&) {}
    XTrackable& operator=(const XTrackable&) { return *this; }
    ~XTrackable() = default;

    std::weak_ptr<const void> GetLifeToken() const { return m_life; }

private:
    std::shared_ptr<const void> m_life = std::make_shared<char>(0);
};

template <class T> class XWeakRef
{
public:
    XWeakRef() = default;
    // T derives from XTrackable; null gives an unset reference.
    explicit XWeakRef(T* target)
        : m_target(target), m_life(target ? target->GetLifeToken() : std::weak_ptr<const void>())
    {
    }
    template <class U>
    XWeakRef(const XWeakRef<U>& other) : m_target(other.m_target), m_life(other.m_life)
    {
    }

    // The target while it lives; null when it is gone or was never set.
    T* Get() const { return m_life.expired() ? nullptr : m_target; }
    // Set with a target that has since been destroyed.
    bool IsGone() const { return m_target && m_life.expired(); }
    // The address given, alive or not: for comparing, never for use.
    const void* Address() const { return m_target; }

private:
    template <class U> friend class XWeakRef;

    T* m_target = nullptr;
    std::weak_ptr<const void> m_life;
};
