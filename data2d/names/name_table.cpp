/*
 * Keeps tables of names paired with ids and stores the master table in a file. Reading and writing
 * go through XLoader, where numbered tags tie each stored field to a member, so both directions
 * must use the same numbers. Look-ups are linear scans in which the first match wins. A work table
 * is brought into line with the master by name, taking over the master's ids.
 */
#include "data2d/names/name_table.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/time_util.h"
#include "data2d/names/work_name_table.h"

// ----------------------------------------------------------------- NameTable

const NameTable::Entry NameTable::_emptyEntry;

NameTable::Entry::~Entry() = default;

void NameTable::Entry::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_name);
    list->Registrate(2, &m_id);
}

bool NameTable::HasEntry(const Entry& entry) const
{
    for (const Entry& e : m_entries)
        if (e == entry) return true;
    return false;
}

bool NameTable::HasEntryWithName(const SV::String& name) const
{
    for (const Entry& e : m_entries)
        if (e.GetName() == name) return true;
    return false;
}

bool NameTable::HasEntryWithId(const SV::String& id) const
{
    for (const Entry& e : m_entries)
        if (e.GetId() == id) return true;
    return false;
}

// -------------------------------------------------- LoadableUniqueDescriptor

LoadableUniqueDescriptor::~LoadableUniqueDescriptor() = default;

// These tags share one list with the master table's entries, which use 10, so a further descriptor
// field needs a number other than that.
void LoadableUniqueDescriptor::Registrate(XLoadList* list, short)
{
    list->Registrate(1, &name);
    list->Registrate(2, &id);
    list->Registrate(3, &stamp);
}

// ----------------------------------------------------------- MasterNameTable

MasterNameTable::~MasterNameTable() = default;

// The old entries are dropped before the file is opened, so a failed open leaves the table without
// entries. The result is the loader's closing status in either case.
int MasterNameTable::Read(const SV::String& path)
{
    clear();
    XLoader loader(path.GetStr(), XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    if (loader.IsOK())
        (void)loader.Read(XLoadList::RegisterLink([this](XLoadList* l, short mode, void*) {
                              m_descriptor.Registrate(l, mode);
                              // Tag 10 occurs once per stored entry, so it is bound to a callback
                              // that appends instead of to a fixed member. An entry that fails to
                              // read is not added.
                              l->Registrate(10, XLoadList::LoaderLink([this](XLoader* r, void*) {
                                                Entry e;
                                                if (r->Read(&e) == XERR_NONE) push_back(e);
                                            }));
                          }),
                          nullptr);
    return loader.Close();
}

int MasterNameTable::Write(const SV::String& path) const
{
    // The entries are written as they are; the loader's list needs them
    // writable.
    MasterNameTable copy(*this);
    XLoader loader(path.GetStr(), XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    if (loader.IsOK())
        (void)loader.Write(XLoadList::RegisterLink([&copy](XLoadList* l, short mode, void*) {
                               copy.m_descriptor.Registrate(l, mode);
                               // The list receives the address of each entry, so the copy must
                               // stay alive and unchanged in size until Write returns.
                               for (Entry& e : copy)
                                   l->Registrate(10, &e);
                           }),
                           nullptr);
    return loader.Close();
}

// A miss returns the shared empty entry, never a dangling reference. A hit refers into the table
// and is good only until the table changes.
const NameTable::Entry& MasterNameTable::GetEntryWithName(const SV::String& name) const
{
    for (const Entry& e : *this)
        if (e.GetName() == name) return e;
    return _emptyEntry;
}

const NameTable::Entry& MasterNameTable::GetEntryWithId(const SV::String& id) const
{
    for (const Entry& e : *this)
        if (e.GetId() == id) return e;
    return _emptyEntry;
}

SV::String MasterNameTable::GetDescriptorAsString() const
{
    // The cast selects the conversion for the plain UniqueDescriptor.
    return TimeUtil::ConvertToString(static_cast<const UniqueDescriptor&>(m_descriptor));
}

SV::String MasterNameTable::GetUniqueStampAsString() const
{
    return TimeUtil::ConvertToString(m_descriptor.stamp);
}

// The name is the key and the id follows it: a work entry with id 7 whose name has id 9 here gets
// 9, and the result is true. A second call then finds nothing to change and returns false. A name
// unknown here takes the id of the empty entry, so its former id is lost.
bool MasterNameTable::MakeCoherentNameTable(WorkNameTable& table) const
{
    bool changed = false;
    for (Entry& e : table.GetEntries()) {
        const SV::String& id = GetEntryWithName(e.GetName()).GetId();
        if (e.GetId() != id) {
            e.SetId(id);
            changed = true;
        }
    }
    return changed;
}

// ----------------------------------------------------- RegionMasterNameTable

MasterNameTable RegionMasterNameTable::_instance;
