/*
 * Ties a panel's controls to its resource record. OpenRecord pushes the record as a context keyed
 * by the panel, controls built meanwhile are appended to the owned list, and EndRecord pops the
 * context without touching them. The destructor ends the record first and then destroys the
 * controls.
 */
#include "framework/panels/panel_controls.h"

#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/resource.h"

#include <string>

PanelControls::PanelControls(SV::Window* panel) : m_panel(panel) {}

PanelControls::~PanelControls()
{
    EndRecord();
    Clear();
}

void PanelControls::OpenRecord(SV::Window* parent, const SV::ResId& resId)
{
    // Closes a record still open, so this object holds at most one context at a time.
    EndRecord();
    // Kept even when no record is found, since Add builds its ids with this manager.
    m_mgr = resId.GetManager();
    const SV::ResEntry* record = SV::Control::ImplFindRecord(parent, resId, SV::RSC_WINDOW);
    if (!record || !m_mgr) return;
    m_mgr->PushContext(record, static_cast<const SV::Window*>(m_panel));
    m_open = m_mgr;
}

void PanelControls::EndRecord()
{
    // A manager that went first took its contexts with it.
    if (m_open && SV::ResMgr::IsAlive(m_open))
        m_open->PopContext(static_cast<const SV::Window*>(m_panel));
    m_open = nullptr;
}

SV::CheckBox* PanelControls::AddCheckBoxIn(SV::Window* window, uint16_t id)
{
    auto* box = Make<SV::CheckBox>(window);
    box->ImplSetResId(id);
    // Looked up by the panel, the key used when pushing, because the box's own parent is another
    // window.
    const SV::ResEntry* record =
        m_open ? m_open->GetContextOf(static_cast<const SV::Window*>(m_panel)) : nullptr;
    if (const SV::ResEntry* entry = record ? record->FindChild(SV::RSC_CHECKBOX, id) : nullptr) {
        SV::Control::ImplApplyRecord(*box, *entry);
        if (entry->HasText()) box->SetText(SV::String(std::string_view(entry->Text())));
    } else if (record) {
        // Reported only while a record is open; without one the box is returned with just its id
        // set.
        SV::ResMgr::ReportMissing("no CheckBox " + std::to_string(id) + " for this window");
    }
    return box;
}

void PanelControls::Clear()
{
    // Taken out one by one, so that a control going never meets itself or
    // a control built after it here.
    while (!m_controls.empty()) {
        std::unique_ptr<SV::Window> last = std::move(m_controls.back());
        m_controls.pop_back();
    }
}

uint16_t PanelControls::ResIdOf(const SV::Window* window)
{
    const auto* control = dynamic_cast<const SV::Control*>(window);
    // A window that is not a control counts as id 0.
    return control ? control->GetResId() : 0;
}
