#pragma once
// The child controls of a panel: built from the panel's resource record in
// the order of the panel's layout, owned here and destroyed in the reverse
// order of their creation when the panel goes.
//
//     PanelControls m_controls{this};
//     m_controls.OpenRecord(parent, resId);
//     m_ok = m_controls.Add<SV::CheckBox>(1);
//     m_controls.EndRecord();
//
// While the record is open, controls built from an id look themselves up in
// it; it closes at EndRecord or at the latest with the panel.

#include "platform/sv/res_mgr.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace SV {
class CheckBox;
} // namespace SV

class PanelControls
{
public:
    explicit PanelControls(SV::Window* panel);
    ~PanelControls();
    PanelControls(const PanelControls&) = delete;
    PanelControls& operator=(const PanelControls&) = delete;

    // Makes the panel's record (looked up under parent) the context in
    // which its children find themselves; the controls then take the
    // record's manager. Without such a record the children are plain hidden
    // windows, as the resource layer builds them.
    void OpenRecord(SV::Window* parent, const SV::ResId& resId);
    // Ends the record's context; the controls built so far stay.
    void EndRecord();
    bool IsRecordOpen() const { return m_open != nullptr; }

    // A control of the panel built from its id in the panel's record.
    template <class T> T* Add(uint16_t id) { return Make<T>(m_panel, SV::ResId(id, m_mgr)); }
    // A control built with these arguments, owned from now on.
    template <class T, class... Args> T* Make(Args&&... args)
    {
        return Adopt(std::make_unique<T>(std::forward<Args>(args)...));
    }
    template <class T> T* Adopt(std::unique_ptr<T> control)
    {
        T* raw = control.get();
        if (raw) m_controls.push_back(std::move(control));
        return raw;
    }
    // A check box of the panel's record made as a child of another window
    // (the print dialog lines such boxes up in a column of their own): it
    // takes the record's place, size and text but stands in window.
    SV::CheckBox* AddCheckBoxIn(SV::Window* window, uint16_t id);

    // The first control of type T with that resource id (ids are unique per
    // type), or null.
    template <class T> T* Find(uint16_t id) const
    {
        for (const auto& control : m_controls)
            if (auto* typed = dynamic_cast<T*>(control.get()))
                if (ResIdOf(typed) == id) return typed;
        return nullptr;
    }
    size_t GetCount() const { return m_controls.size(); }
    SV::Window* GetControl(size_t index) const
    {
        return index < m_controls.size() ? m_controls[index].get() : nullptr;
    }
    SV::ResMgr* GetManager() const { return m_mgr; }

    // Destroys the controls, the last built first.
    void Clear();

private:
    static uint16_t ResIdOf(const SV::Window* window);

    SV::Window* m_panel;
    SV::ResMgr* m_mgr = nullptr;
    // The manager whose context is open, null when none is.
    SV::ResMgr* m_open = nullptr;
    std::vector<std::unique_ptr<SV::Window>> m_controls;
};
