#include "graphtable/documents/vlgt_resources.h"

#include "platform/sv/control.h"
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

WindowResourceContext::WindowResourceContext(SV::Window* parent, SV::Window* window,
                                             const SV::ResId& id)
    : m_window(window)
{
    const SV::ResEntry* record = SV::Control::ImplFindRecord(parent, id, SV::RSC_WINDOW);
    SV::ResMgr* mgr = id.GetManager();
    if (!record || !mgr) return;
    mgr->PushContext(record, static_cast<const SV::Window*>(window));
    m_mgr = mgr;
}

WindowResourceContext::~WindowResourceContext()
{
    Pop();
}

void WindowResourceContext::Pop()
{
    if (m_mgr && SV::ResMgr::IsAlive(m_mgr))
        m_mgr->PopContext(static_cast<const SV::Window*>(m_window));
    m_mgr = nullptr;
}
