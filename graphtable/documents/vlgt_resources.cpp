#include "graphtable/documents/vlgt_resources.h"

#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

SV::ResMgr* VlgtResMgr()
{
    // Lives as long as the library; the resources are embedded in it.
    static SV::ResMgr* mgr = new SV::ResMgr("vlgt_510");
    return mgr;
}

VlgtResContext::VlgtResContext() : m_previous(SV::Resource::SetResManager(VlgtResMgr())) {}

VlgtResContext::~VlgtResContext()
{
    SV::Resource::SetResManager(m_previous);
}

SV::ResId VlgtResId(unsigned short id)
{
    return SV::ResId(id, VlgtResMgr());
}
