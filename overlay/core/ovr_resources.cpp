#include "overlay/core/ovr_resources.h"

#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

SV::ResMgr* OvrResMgr()
{
    // Lives as long as the library; the resources are embedded in it.
    static SV::ResMgr* mgr = new SV::ResMgr("kvovr510");
    return mgr;
}

SV::ResId OvrResId(unsigned short id)
{
    return SV::ResId(id, OvrResMgr());
}

OvrResContext::OvrResContext() : m_previous(SV::Resource::SetResManager(OvrResMgr())) {}

OvrResContext::~OvrResContext()
{
    SV::Resource::SetResManager(m_previous);
}
