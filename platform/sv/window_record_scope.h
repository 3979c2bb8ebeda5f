#pragma once
// While a window is built from a resource record, its children look
// themselves up in that record: the scope pushes the record as the resource
// manager's context for the window and pops it again at its end (unless the
// manager is gone by then).
//
//     SV::WindowRecordScope scope(parent, this, resId);
//     m_ok.reset(new SV::PushButton(this, SV::ResId(1, resId.GetManager())));

#include "platform/sv/control.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/window.h"

namespace SV {

class WindowRecordScope
{
public:
    // Without a manager in the id, the current resource manager is used.
    WindowRecordScope(Window* parent, Window* window, const ResId& id) : m_window(window)
    {
        const ResEntry* record = Control::ImplFindRecord(parent, id, RSC_WINDOW);
        ResMgr* mgr = id.GetManager() ? id.GetManager() : Resource::GetResManager();
        if (!record || !mgr) return;
        mgr->PushContext(record, static_cast<const Window*>(window));
        m_mgr = mgr;
    }
    ~WindowRecordScope()
    {
        if (m_mgr && ResMgr::IsAlive(m_mgr))
            m_mgr->PopContext(static_cast<const Window*>(m_window));
    }
    WindowRecordScope(const WindowRecordScope&) = delete;
    WindowRecordScope& operator=(const WindowRecordScope&) = delete;

private:
    ResMgr* m_mgr = nullptr;
    Window* m_window;
};

} // namespace SV
