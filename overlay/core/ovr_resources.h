#pragma once
// The resources of the overlay library (its dialogs and their pictures),
// and a guard that makes them current while a dialog is built.

namespace SV {
class ResId;
class ResMgr;
} // namespace SV

// The library's resource manager, opened on first use.
SV::ResMgr* OvrResMgr();

// A resource id of this library.
SV::ResId OvrResId(unsigned short id);

// Makes the library's resources current for its lifetime.
class OvrResContext
{
public:
    OvrResContext();
    ~OvrResContext();
    OvrResContext(const OvrResContext&) = delete;
    OvrResContext& operator=(const OvrResContext&) = delete;

private:
    SV::ResMgr* m_previous;
};
