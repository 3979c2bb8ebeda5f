#pragma once
// The array templates the user picks by name: one entry per template with
// its name and either the identifier under which its record lies in the
// array module's template table (an internal template) or the path of an
// imported template file (an external one). The table keeps the list as
// the nested item "ArrayTemplates" holding one "Template" per entry.
//
// Decisions kept in this file:
// - A "Template" item that fails to read is dropped and the entries around
//   it stay.
// - The list is written back into its table file as that one block: the
//   first "ArrayTemplates" block of the file is replaced, further ones
//   (which a reader would have added to the list) are dropped, and every
//   other byte of the file stays as it was, so the templates stored in the
//   table and whatever else it holds survive. The new file is written
//   beside the table and replaces it in one step.

#include "base/persist/text_loader.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <memory>
#include <vector>

class GridTemplate : public TLoadData
{
public:
    GridTemplate() = default;
    GridTemplate(const GridTemplate&) = default;
    GridTemplate& operator=(const GridTemplate&) = default;
    ~GridTemplate() override;

    // "Name", "Identifier" and "File".
    void Registrate(TLoadList* list, int access, void* data) override;

    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& name) { m_name = name; }
    const SV::String& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const SV::String& id) { m_identifier = id; }
    const SV::String& GetFile() const { return m_file; }
    void SetFile(const SV::String& file) { m_file = file; }
    // The record lies in the table file under the identifier.
    bool IsInternTemplate() const { return m_identifier.Len() != 0; }
    bool IsExternTemplate() const { return m_file.Len() != 0; }

private:
    SV::String m_name;
    SV::String m_identifier;
    SV::String m_file;
};

class GridTemplateList : public SV::LinkHdl
{
public:
    using Entry = std::shared_ptr<GridTemplate>;

    GridTemplateList() = default;
    // Copies share the entries.
    GridTemplateList(const GridTemplateList&) = default;
    GridTemplateList(GridTemplateList&&) noexcept = default;
    GridTemplateList& operator=(const GridTemplateList&) = default;
    GridTemplateList& operator=(GridTemplateList&&) noexcept = default;
    ~GridTemplateList() override;

    int GetCount() const { return int(m_entries.size()); }
    // Null outside the entries.
    Entry GetEntry(int i) const;
    void AddEntry(const Entry& entry)
    {
        if (entry) m_entries.push_back(entry);
    }
    // The first entry of that name (case-sensitive), else null.
    Entry GetEntryWithName(const SV::String& name) const;
    // Inserts before the entry at the position; past the last entry (or
    // below 0) it is appended.
    void InsertEntry(const Entry& entry, int position);
    // False outside the entries.
    bool RemoveEntry(int position);

    // The whole list as the nested item "ArrayTemplates".
    void RegistrateNameList(TLoadList* list, int access, void* data);

    // The list written as the "ArrayTemplates" block of the table file at
    // the path (see above); a file without such a block gets it at its
    // beginning, a missing file is made. XERR_BADDATA, and nothing
    // written, when the file's top-level items cannot be told apart (an
    // unclosed block or text); the writer's error otherwise.
    XERROR WriteNameList(const SV::String& path);

protected:
    // One nested "Template" per entry; reading appends each entry read
    // without error.
    void Registrate(TLoadList* list, int access, void* data);

private:
    std::vector<Entry> m_entries;
};
