#include "framework/extension/x_res_mgr.h"

#include "platform/sv/res_mgr.h"

XResMgr::XResMgr(const char* resourceFile, unsigned short idOffset)
    : manager_(resourceFile ? SV::ResMgr::CreateResMgr(resourceFile) : nullptr), idOffset_(idOffset)
{
}

XResMgr::~XResMgr()
{
    if (manager_ && SV::Resource::GetResManager() == manager_) SV::Resource::SetResManager(nullptr);
    delete manager_;
}

SV::ResMgr* XResMgr::SetResManager() const
{
    SV::ResMgr* previous = SV::Resource::GetResManager();
    if (manager_) SV::Resource::SetResManager(manager_);
    return previous;
}

bool XResMgr::IsResAvailable(short type, unsigned short id) const
{
    if (!manager_) return false;
    return manager_->IsAvailable(uint16_t(type), uint16_t(id + idOffset_));
}

SV::ResId XResMgr::MakeResId(unsigned short id) const
{
    return SV::ResId(uint16_t(id + idOffset_), manager_);
}

bool XResMgr::ChangeResManager(const char* resourceFile)
{
    SV::ResMgr* fresh = resourceFile ? SV::ResMgr::CreateResMgr(resourceFile) : nullptr;
    if (!fresh) return false;
    if (SV::Resource::GetResManager() == manager_) SV::Resource::SetResManager(fresh);
    delete manager_;
    manager_ = fresh;
    return true;
}
