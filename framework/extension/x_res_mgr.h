#pragma once
// Second base of every extension: owns the extension's resource manager and
// shifts every resource id by the extension's offset, so that several
// extensions of one module can share one resource file.

#include <cstdint>

namespace SV {
class ResMgr;
class ResId;
} // namespace SV

class XResMgr
{
public:
    XResMgr() = default;
    // The manager stays null when the file cannot be opened.
    XResMgr(const char* resourceFile, unsigned short idOffset);
    XResMgr(const XResMgr&) = delete;
    XResMgr& operator=(const XResMgr&) = delete;
    virtual ~XResMgr();

    // Makes the manager current when there is one; returns the manager that
    // was current before, which the caller restores when done.
    SV::ResMgr* SetResManager() const;
    bool IsResAvailable(short type, unsigned short id) const;
    SV::ResId MakeResId(unsigned short id) const;
    // Replaces the manager by one for the new file; on failure the old one
    // stays and the result is false.
    bool ChangeResManager(const char* resourceFile);

    SV::ResMgr* GetResManager() const { return m_manager; }
    unsigned short GetIdOffset() const { return m_idOffset; }
    // Documents and controls give their offset after construction.
    void SetIdOffset(unsigned short offset) { m_idOffset = offset; }

private:
    SV::ResMgr* m_manager = nullptr;
    unsigned short m_idOffset = 0;
};
