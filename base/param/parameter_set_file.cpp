#include "base/param/parameter_set_file.h"

#include "base/persist/file_io.h"
#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "platform/sv/dir_entry.h"

namespace {

// Reads the descriptor (tag 1) of a set file and nothing else.
class SetDescriptionLoader : public XLoadData
{
public:
    explicit SetDescriptionLoader(const UniqueDescriptorParameter& descriptor)
        : m_descriptor(descriptor)
    {
    }
    void Registrate(XLoadList* list, short access, void*) override
    {
        if (access == XLOAD_LOAD || access == XLOAD_IMPORT)
            m_descriptor.RegistrateRead(1, list);
        else
            m_descriptor.RegistrateWrite(1, list);
    }
    const UniqueDescriptorParameter& Descriptor() const { return m_descriptor; }

private:
    UniqueDescriptorParameter m_descriptor;
};

// A set name as one file-name component: separators become '_', and "",
// "." or ".." (which would name the folder or its parent) get a leading '_'.
SV::String SafeName(const SV::String& name)
{
    SV::String safe = name;
    safe.SearchAndReplaceAll('/', '_');
    safe.SearchAndReplaceAll('\\', '_');
    if (safe.IsEmpty() || safe == "." || safe == "..") safe = "_" + safe;
    return safe;
}

SV::String Extension(const SV::String& category)
{
    return SafeName(category) + ".set";
}

} // namespace

SV::String ParameterSetFile::GetFileName(const SV::String& name) const
{
    // The category is appended, not put in place of an extension: a name's
    // own dots stay, so "v1.2" and "v1.3" are two sets.
    SV::DirEntry entry(m_folder);
    entry += SV::DirEntry(SafeName(name) + "." + Extension(m_category));
    return entry.IsValid() ? entry.GetFull() : SV::String();
}

void ParameterSetFile::List(ParameterDescriptorList& list) const
{
    SV::DirEntry pattern(m_folder);
    pattern += SV::DirEntry("*.*");
    pattern.ChangeExtension(Extension(m_category), '.');
    const SV::Dir dir(pattern, SV::FSYS_KIND_ALL);
    const uint16_t suffix = uint16_t(Extension(m_category).Len() + 1);
    for (uint16_t i = 0; i < dir.Count(); ++i) {
        const SV::DirEntry& entry = dir[i];
        // The set's name is the file name without ".category.set" (the
        // pattern matched that ending without regard to case).
        const SV::String fileName = entry.GetName();
        UniqueDescriptorParameter descriptor;
        descriptor.SetName(fileName.Copy(0, uint16_t(fileName.Len() - suffix)));
        SetDescriptionLoader reader(descriptor);
        XLoader loader(entry.GetFull().GetStr(), XLOAD_LOAD, nullptr, nullptr, nullptr, 1);
        if (loader.IsOK() && loader.Read(&reader) == XERR_NONE)
            list.AddDescriptorParameter(reader.Descriptor());
    }
}

int ParameterSetFile::Read(const SV::String& name, ParameterSet& set) const
{
    const SV::String file = GetFileName(name);
    if (file.IsEmpty()) return XERR_NOTFOUND; // an unusable name is an error, not an empty success
    return set.ReadFromFile(file);
}

int ParameterSetFile::Write(const SV::String& name, const ParameterSet& set) const
{
    const SV::String file = GetFileName(name);
    if (file.IsEmpty()) return XERR_OPEN;
    return set.WriteToFile(file);
}

int ParameterSetFile::Remove(const UniqueDescriptorParameter& descriptor) const
{
    const SV::String file = GetFileName(descriptor.GetName());
    if (file.IsEmpty()) return XERR_NOTFOUND;
    return killFile(file);
}
