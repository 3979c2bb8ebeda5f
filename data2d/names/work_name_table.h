#pragma once
// Work name tables and the file that stores them. A WorkNameTable is a
// titled list of names; bound to a master table it carries the master's
// descriptor text (empty for a free table). WorkTableFile keeps the tables
// in an ini-style configuration file: a list group counts them ("tableCount")
// and names each by title ("t001" ...) and master descriptor ("m001" ...,
// written only when not empty); each table's entries ("Count", "n001",
// "i001" ...) live in the group that its MakeKey names, the master
// descriptor, ".", and the title (the title alone for a free table).
//
// A table is identified by title and master descriptor together. The ini
// layer compares group names without case, so two titles that differ only
// in case would share one group: WriteTable refuses a new table whose
// group would meet another table's that way. Every operation opens the file
// anew and holds nothing open between operations; a missing file or group
// reads as empty. Without a file name nothing is read or written (an empty
// name is not yet known, never the ini layer's default file).

#include "data2d/names/name_table.h"

#include <cstdint>
#include <vector>

class WorkNameTable
{
public:
    static constexpr uint32_t NoSelection = 0xFFFFFFFFu;

    WorkNameTable() = default;
    WorkNameTable(const WorkNameTable&) = default;
    WorkNameTable(WorkNameTable&&) noexcept = default;
    WorkNameTable& operator=(const WorkNameTable&) = default;
    WorkNameTable& operator=(WorkNameTable&&) noexcept = default;

    // No entries, empty title and master descriptor, nothing selected.
    void Clear();
    // The table's group: master descriptor + "." + title, or the title.
    SV::String MakeKey() const;
    // One free entry per line that holds more than blanks (line ends made
    // uniform first; the ini layer would keep nothing of blanks); the
    // selected index becomes the line count less one (empty lines count),
    // 0xFFFF without lines.
    void SetNameListFromString(const SV::String& text);
    // The names joined by the system's line ends; empty without entries.
    SV::String GetNameListAsString() const;
    // A copy of the selected entry, or of the empty entry.
    NameTable::Entry GetSelectedEntry() const;

    NameTable& GetEntries() { return m_entries; }
    const NameTable& GetEntries() const { return m_entries; }
    const SV::String& GetTitle() const { return m_title; }
    void SetTitle(const SV::String& title) { m_title = title; }
    const SV::String& GetMasterDescriptor() const { return m_master; }
    void SetMasterDescriptor(const SV::String& master) { m_master = master; }
    uint32_t GetSelectIndex() const { return m_selected; }
    void Select(uint32_t index) { m_selected = index; }

    // The group of a table of that title and master descriptor.
    static SV::String MakeKey(const SV::String& title, const SV::String& master);

private:
    NameTable m_entries;
    SV::String m_title;
    SV::String m_master;
    uint32_t m_selected = 0;
};

class WorkTableFile
{
public:
    WorkTableFile(const SV::String& path, const SV::String& group) : m_file(path), m_group(group) {}

    const SV::String& GetFileName() const { return m_file; }
    void SetFileName(const SV::String& path) { m_file = path; }
    const SV::String& GetListGroup() const { return m_group; }

    // Some slot holds exactly this title and master descriptor.
    bool HasTable(const SV::String& title, const SV::String& master) const;
    // Some other slot's group equals this one's without regard to case,
    // so that the two would share one group of the file.
    bool KeyCollides(const SV::String& title, const SV::String& master) const;
    // The titles of the tables bound to exactly that master descriptor (the
    // free tables for an empty one), in stored order; the list is emptied
    // first.
    void GetAllTitles(std::vector<SV::String>& titles, const SV::String& master) const;
    void GetAllTitlesForMasterTable(std::vector<SV::String>& titles,
                                    const MasterNameTable& master) const;
    // Both texts empty: the first stored table. A table not stored gives an
    // empty table of that title and master; the selected index is 0.
    void ReadTable(const SV::String& title, const SV::String& master, WorkNameTable& table) const;
    // Stores the table under its title and master descriptor, replacing
    // the one stored with that pair or adding one (slots with an empty
    // title are dropped on the way). False, nothing written, for a new
    // table whose group collides with another's (KeyCollides), or when the
    // file cannot be written.
    bool WriteTable(const WorkNameTable& table) const;
    // The slot of that pair and its group go, later slots move down; nothing
    // when no slot matches. False when the file could not be written.
    bool RemoveTable(const SV::String& title, const SV::String& master) const;
    // Every bound table whose master descriptor differs from the master's
    // is made coherent with it and stored again under its descriptor, as
    // the last slot; free tables stay. False, at the first table that
    // could not be removed or stored, when the file cannot be written.
    bool UpdateMasterNameTable(const MasterNameTable& master) const;

    // "%03d" of the slot or entry number, wider beyond 999.
    static SV::String Slot(const char* prefix, uint32_t index);

private:
    SV::String m_file;
    SV::String m_group;
};
