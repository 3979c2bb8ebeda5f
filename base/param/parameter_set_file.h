#pragma once
// Named parameter sets kept as one file per set in one folder:
// folder/name.category.set, each a binary tagged file whose top level holds
// the set's descriptor (tag 1) and its collections (under their ids).

#include "base/param/parameter_set.h"
#include "platform/sv/sv_string.h"

class ParameterSetFile
{
public:
    ParameterSetFile() = default;
    ParameterSetFile(const SV::String& folder, const SV::String& category)
        : m_folder(folder), m_category(category)
    {
    }
    ParameterSetFile(const ParameterSetFile&) = default;
    ParameterSetFile(ParameterSetFile&&) = default;
    ParameterSetFile& operator=(const ParameterSetFile&) = default;
    ParameterSetFile& operator=(ParameterSetFile&&) = default;
    ~ParameterSetFile() = default;

    // Appends a descriptor for every readable set file of the category; its
    // data name is the file's set name. The list is not cleared.
    void List(ParameterDescriptorList& list) const;
    // XERROR codes; a name that gives no usable file name reads as 16.
    int Read(const SV::String& name, ParameterSet& set) const;
    int Write(const SV::String& name, const ParameterSet& set) const;
    // Deletes the file the descriptor was listed from: 0, 16 (no such file),
    // 14 (access denied) or 1.
    int Remove(const UniqueDescriptorParameter& descriptor) const;

    // The full file name of the set of that name. Separators and a bare "."
    // or ".." in the name are replaced, so the file always lies in the folder.
    SV::String GetFileName(const SV::String& name) const;

    const SV::String& GetFolder() const { return m_folder; }
    const SV::String& GetCategory() const { return m_category; }

private:
    SV::String m_folder;
    SV::String m_category;
};
