#pragma once
// The resources of the graph and table documents library (menus, dialogs and
// panels), and a guard that makes them current while a window is built.

namespace SV {
class ResId;
class ResMgr;
} // namespace SV

// The library's resource manager, opened on first use.
SV::ResMgr* VlgtResMgr();

// Makes the library's resources current for its lifetime.
class VlgtResContext
{
public:
    VlgtResContext();
    ~VlgtResContext();
    VlgtResContext(const VlgtResContext&) = delete;
    VlgtResContext& operator=(const VlgtResContext&) = delete;

private:
    SV::ResMgr* m_previous;
};

// A resource id of this library.
SV::ResId VlgtResId(unsigned short id);
