#pragma once
// Region name tables. A name table is a list of entries (a name and an
// identifier). The master name table of region names is the one reference
// list of the process: its entries carry the identifiers that count, and a
// unique descriptor (name, id, unique stamp) tells one master table from
// another; it is stored as a file of the tagged format. Work name tables
// are the user's titled lists of names; one bound to a master table takes
// its identifiers from the master and records the master's descriptor text
// (see work_name_table.h).
//
// Names and identifiers compare exactly (with case).

#include "base/param/unique_descriptor.h"
#include "base/persist/load_data.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class WorkNameTable;
class XLoadList;

class NameTable
{
public:
    class Entry : public XLoadData
    {
    public:
        Entry() = default;
        Entry(const SV::String& name, const SV::String& id) : m_name(name), m_id(id) {}
        Entry(const Entry&) = default;
        Entry& operator=(const Entry&) = default;
        ~Entry() override;

        // Tag 1 the name, tag 2 the id.
        void Registrate(XLoadList* list, short mode, void* user) override;

        const SV::String& GetName() const { return m_name; }
        const SV::String& GetId() const { return m_id; }
        void SetName(const SV::String& name) { m_name = name; }
        void SetId(const SV::String& id) { m_id = id; }
        bool operator==(const Entry& o) const { return m_name == o.m_name && m_id == o.m_id; }

    private:
        SV::String m_name;
        SV::String m_id;
    };

    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    // What failed look-ups return: empty name and id.
    static const Entry _emptyEntry;

    NameTable() = default;
    NameTable(const NameTable&) = default;
    NameTable(NameTable&&) noexcept = default;
    NameTable& operator=(const NameTable&) = default;
    NameTable& operator=(NameTable&&) noexcept = default;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    void push_back(const Entry& entry) { m_entries.push_back(entry); }
    Entry& operator[](size_t i) { return m_entries[i]; }
    const Entry& operator[](size_t i) const { return m_entries[i]; }
    bool isInRange(size_t i) const { return i < m_entries.size(); }
    static const Entry& getEmpty() { return _emptyEntry; }

    bool HasEntry(const Entry& entry) const;
    bool HasEntryWithName(const SV::String& name) const;
    bool HasEntryWithId(const SV::String& id) const;

private:
    std::vector<Entry> m_entries;
};

// A unique descriptor that stores itself: tag 1 name, tag 2 id, tag 3 the
// unique stamp. A new one has empty texts, the current date and time, the
// local zone and a random number of 0 to 10,000 from the seeded 15-bit
// generator (so the product never overflows).
class LoadableUniqueDescriptor : public SV::LinkHdl, public UniqueDescriptor
{
public:
    LoadableUniqueDescriptor() = default;
    LoadableUniqueDescriptor(const UniqueDescriptor& other) : UniqueDescriptor(other) {}
    LoadableUniqueDescriptor(const LoadableUniqueDescriptor&) = default;
    LoadableUniqueDescriptor& operator=(const LoadableUniqueDescriptor&) = default;
    ~LoadableUniqueDescriptor() override;

    void Registrate(XLoadList* list, short mode);
};

class MasterNameTable : public SV::LinkHdl, public NameTable
{
public:
    MasterNameTable() = default;
    MasterNameTable(const MasterNameTable&) = default;
    MasterNameTable(MasterNameTable&&) noexcept = default;
    MasterNameTable& operator=(const MasterNameTable&) = default;
    MasterNameTable& operator=(MasterNameTable&&) noexcept = default;
    ~MasterNameTable() override;

    // The file (without type codes): tags 1, 2 and 3 the descriptor, tag 10
    // once per entry. Read clears the entries first and appends each entry
    // read without error; both give the loader's result (0 done).
    int Read(const SV::String& path);
    int Write(const SV::String& path) const;

    // The first entry with that name (id), else the shared empty entry.
    const Entry& GetEntryWithName(const SV::String& name) const;
    const Entry& GetEntryWithId(const SV::String& id) const;
    SV::String GetDescriptorAsString() const;
    SV::String GetUniqueStampAsString() const;
    // Every entry of the table gets the id this master holds for its name
    // (empty when it holds none); true when any id changed.
    bool MakeCoherentNameTable(WorkNameTable& table) const;

    const SV::String& GetName() const { return m_descriptor.name; }
    void SetName(const SV::String& name) { m_descriptor.name = name; }
    const SV::String& GetId() const { return m_descriptor.id; }
    void SetId(const SV::String& id) { m_descriptor.id = id; }
    const UniqueStamp& GetUniqueStamp() const { return m_descriptor.stamp; }
    const UniqueDescriptor& GetUniqueDescriptor() const { return m_descriptor; }
    void SetUniqueDescriptor(const UniqueDescriptor& d) { m_descriptor = d; }

private:
    LoadableUniqueDescriptor m_descriptor;
};

// The master table of region names, one for the process (from library load
// to unload).
class RegionMasterNameTable : public MasterNameTable
{
public:
    static MasterNameTable& Instance() { return _instance; }

private:
    RegionMasterNameTable() = default;
    static MasterNameTable _instance;
};
