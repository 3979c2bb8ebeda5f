#pragma once
// A command that changes one value of its target: the action reads the old
// value and sets the new one, undo and redo set one or the other, and each
// change ends with one notification. Base is an XCommand kind that knows
// the target; a command whose target is gone changes nothing.

#include "framework/data/x_command.h"

#include <utility>

template <class Base, class T> class XValueCommand : public Base
{
public:
    // The new value, then the arguments of Base.
    template <class... Args>
    explicit XValueCommand(const T& value, Args&&... args)
        : Base(std::forward<Args>(args)...), m_new(value)
    {
    }
    XValueCommand(const XValueCommand& other) = default;

    // False when the value is already the new one.
    bool DoAction() override
    {
        if (!this->IsTargetAlive()) return false;
        m_old = GetValue();
        m_new = NewValue(m_old);
        if (m_old == m_new) return false;
        SetValue(m_new);
        Changed();
        return true;
    }
    bool Undo() override { return Apply(m_old); }
    bool Redo() override { return Apply(m_new); }

    // A later change of the same target: undo then goes back to this one's
    // old value.
    bool MergeWith(const XCommand& later) override
    {
        const auto* other = dynamic_cast<const XValueCommand*>(&later);
        if (!other || !SameTarget(*other)) return false;
        m_new = other->m_new;
        return true;
    }

    const T& GetOldValue() const { return m_old; }
    const T& GetNewValue() const { return m_new; }

protected:
    virtual T GetValue() const = 0;
    virtual void SetValue(const T& value) = 0;
    virtual void Changed() = 0;
    // The value the action sets, given the one it finds (a toggle inverts it).
    virtual T NewValue(const T&) const { return m_new; }
    virtual bool SameTarget(const XValueCommand&) const { return false; }

    bool Apply(const T& value)
    {
        if (!this->IsTargetAlive()) return false;
        SetValue(value);
        Changed();
        return true;
    }

    T m_old{};
    T m_new;
};
