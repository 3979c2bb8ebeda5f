/*
 * Creates, swaps and deletes one resource manager and adds an offset to ids before they reach it.
 */
#include "framework/extension/x_res_mgr.h"

#include "platform/sv/res_mgr.h"

XResMgr::XResMgr(const char* resourceFile, unsigned short idOffset)
    : m_manager(resourceFile ? SV::ResMgr::CreateResMgr(resourceFile) : nullptr),
      m_idOffset(idOffset)
{
}

XResMgr::~XResMgr()
{
    // The current manager is a global pointer, so it is cleared before the object it names is
    // deleted.
    if (m_manager && SV::Resource::GetResManager() == m_manager)
        SV::Resource::SetResManager(nullptr);
    delete m_manager;
}

SV::ResMgr* XResMgr::SetResManager() const
{
    SV::ResMgr* previous = SV::Resource::GetResManager();
    if (m_manager) SV::Resource::SetResManager(m_manager);
    return previous;
}

bool XResMgr::IsResAvailable(short type, unsigned short id) const
{
    if (!m_manager) return false;
    // The sum is cut to 16 bits; id 5 with offset 1000 asks for 1005.
    return m_manager->IsAvailable(uint16_t(type), uint16_t(id + m_idOffset));
}

SV::ResId XResMgr::MakeResId(unsigned short id) const
{
    return SV::ResId(uint16_t(id + m_idOffset), m_manager);
}

bool XResMgr::ChangeResManager(const char* resourceFile)
{
    SV::ResMgr* fresh = resourceFile ? SV::ResMgr::CreateResMgr(resourceFile) : nullptr;
    if (!fresh) return false;
    // The global pointer moves to the new manager before the old one is deleted.
    if (SV::Resource::GetResManager() == m_manager) SV::Resource::SetResManager(fresh);
    delete m_manager;
    m_manager = fresh;
    return true;
}
