#pragma once
// A word of bit flags with setters that report whether the word changed.

#include <cstdint>

class XFlags
{
public:
    XFlags() = default;
    explicit XFlags(uint32_t w) : m_flags(w) {}
    XFlags& operator=(uint32_t w)
    {
        m_flags = w;
        return *this;
    }

    uint32_t GetFlags() const { return m_flags; }
    operator uint32_t() const { return m_flags; }
    XFlags& GetXFlags() { return *this; }
    uint32_t* GetpFlags() { return &m_flags; }
    // Stores w; returns the previous word.
    uint32_t ChangeFlags(uint32_t w)
    {
        const uint32_t old = m_flags;
        m_flags = w;
        return old;
    }

    bool operator==(const XFlags& o) const { return m_flags == o.m_flags; }
    bool operator==(uint32_t w) const { return m_flags == w; }
    bool operator!=(const XFlags& o) const { return m_flags != o.m_flags; }
    bool operator!=(uint32_t w) const { return m_flags != w; }
    // True when every bit of this word is set in the other (subset order).
    bool operator<=(const XFlags& o) const { return (m_flags & ~o.m_flags) == 0; }
    bool operator<=(uint32_t w) const { return (m_flags & ~w) == 0; }
    // Plain int literals compare as words (without these the built-in
    // comparison through the conversion would compete).
    bool operator==(int w) const { return m_flags == uint32_t(w); }
    bool operator!=(int w) const { return m_flags != uint32_t(w); }
    bool operator<=(int w) const { return *this <= uint32_t(w); }
    XFlags& operator&=(const XFlags& o) { return *this &= o.m_flags; }
    XFlags& operator&=(uint32_t w)
    {
        m_flags &= w;
        return *this;
    }
    XFlags& operator|=(const XFlags& o) { return *this |= o.m_flags; }
    XFlags& operator|=(uint32_t w)
    {
        m_flags |= w;
        return *this;
    }
    XFlags& operator^=(const XFlags& o) { return *this ^= o.m_flags; }
    XFlags& operator^=(uint32_t w)
    {
        m_flags ^= w;
        return *this;
    }

    bool AndFlags(uint32_t w) { return Store(m_flags & w); }
    bool OrFlags(uint32_t w) { return Store(m_flags | w); }
    bool SetFlag(uint32_t w, int on) { return Store(on ? (m_flags | w) : (m_flags & ~w)); }
    bool SetFlagPattern(uint32_t mask, uint32_t values)
    {
        return Store((m_flags & ~mask) | (values & mask));
    }
    // Toggles w; true when all bits of w are set afterwards.
    bool XOrFlags(uint32_t w)
    {
        m_flags ^= w;
        return HasAllFlags(w);
    }
    bool HasAllFlags(uint32_t w) const { return (m_flags & w) == w; }
    bool HasSomeFlags(uint32_t w) const { return (m_flags & w) != 0; }

private:
    bool Store(uint32_t w)
    {
        const bool changed = w != m_flags;
        m_flags = w;
        return changed;
    }

    uint32_t m_flags = 0;
};
