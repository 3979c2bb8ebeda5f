#include "array/grid/grid_template_list.h"

GridTemplate::~GridTemplate() = default;

void GridTemplate::Registrate(TLoadList* list, int, void*)
{
    list->Registrate("Name", &m_name);
    list->Registrate("Identifier", &m_identifier);
    list->Registrate("File", &m_file);
}

GridTemplateList::~GridTemplateList() = default;

GridTemplateList::Entry GridTemplateList::GetEntry(int i) const
{
    return i >= 0 && i < GetCount() ? m_entries[size_t(i)] : nullptr;
}

GridTemplateList::Entry GridTemplateList::GetEntryWithName(const SV::String& name) const
{
    for (const Entry& e : m_entries)
        if (e && e->GetName() == name) return e;
    return nullptr;
}

void GridTemplateList::RegistrateNameList(TLoadList* list, int, void*)
{
    list->Registrate("ArrayTemplates",
                     TLoadList::RegisterLink(this, &GridTemplateList::Registrate));
}

void GridTemplateList::Registrate(TLoadList* list, int access, void*)
{
    if (access != TLOADER_READ) {
        for (const Entry& e : m_entries)
            if (e) list->Registrate("Template", e.get());
        return;
    }
    list->Registrate("Template", TLoadList::RegisterLink([this](TLoadList* l, int a, void* d) {
                         auto entry = std::make_shared<GridTemplate>();
                         entry->Registrate(l, a, d);
                         // Kept only when its block was read without error.
                         l->RegistrateNotify([this, entry](TLoader* loader) {
                             if (loader->IsOK()) m_entries.push_back(entry);
                         });
                     }));
}
