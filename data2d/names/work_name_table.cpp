/*
 * Keeps titled name lists in an ini-style file and brings the bound ones into step with a master
 * name table. One list group numbers the stored tables in slots from 1, and the entries of a table
 * sit in a group named after its master descriptor and title. The file operations open their own
 * configuration object, so the file itself is the state they share; the class holds just the path
 * and the list group. Moving tables to a new master is composed of the other operations: read,
 * remove, make coherent, write back.
 */
#include "data2d/names/work_name_table.h"

#include "base/string_util.h"
#include "platform/sv/config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A count key: decimal, a missing or damaged one 0, and never more than the
// keys the group could hold for it (one a slot or entry), so that a damaged
// count cannot make a walk of billions of steps.
uint32_t ReadCount(SV::Config& config, const SV::String& key)
{
    // The key and the key count both come from the group selected last, so SetGroup must precede
    // this call. Text that is no number gives 0 through strtol, and a count of 5000 in a group of
    // 7 keys gives 7.
    const long v = std::strtol(config.ReadKey(key, SV::String("0")).GetStr(), nullptr, 10);
    if (v <= 0) return 0;
    return uint32_t(std::min<long>(v, long(config.GetKeyCount())));
}

// The result is dropped here; where a failed write decides the outcome, WriteTable and RemoveTable
// call WriteKey themselves.
void WriteNumber(SV::Config& config, const SV::String& key, uint32_t n)
{
    (void)config.WriteKey(key, StringUtil::StringPrintf("%u", n));
}

} // namespace

// ------------------------------------------------------------- WorkNameTable

void WorkNameTable::Clear()
{
    m_entries.clear();
    m_title = SV::String();
    m_master = SV::String();
    m_selected = NoSelection;
}

SV::String WorkNameTable::MakeKey(const SV::String& title, const SV::String& master)
{
    // Descriptor "M" and title "T" give "M.T"; a free table gets no leading dot.
    if (master.IsEmpty()) return title;
    return master + "." + title;
}

SV::String WorkNameTable::MakeKey() const
{
    return MakeKey(m_title, m_master);
}

void WorkNameTable::SetNameListFromString(const SV::String& text)
{
    Clear();
    SV::String uniform = text;
    uniform.ConvertLineEnd(SV::LINEEND_LF);
    std::vector<SV::String> lines;
    if (!uniform.IsEmpty()) StringUtil::SplitToStringList(lines, uniform, '\n');
    // A line of blanks alone counts as empty: the file would keep nothing of it.
    for (const SV::String& line : lines) {
        bool blank = true;
        for (uint16_t i = 0; i < line.Len() && blank; ++i)
            blank = line[i] == ' ' || line[i] == '\t';
        if (!blank) m_entries.push_back(NameTable::Entry(line, SV::String()));
    }
    // The case without lines is set apart because 0 - 1 would wrap round to 0xFFFFFFFF, which is
    // NoSelection.
    m_selected = lines.empty() ? 0xFFFFu : uint32_t(lines.size() - 1);
}

SV::String WorkNameTable::GetNameListAsString() const
{
    SV::String s;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Line ends go between names only, so the last name has none after it; the plain "\n"
        // becomes the system's form in one conversion at the end.
        if (i > 0) s += "\n";
        s += m_entries[i].GetName();
    }
    s.ConvertLineEnd();
    return s;
}

NameTable::Entry WorkNameTable::GetSelectedEntry() const
{
    // NoSelection, and index 0 in an empty table, fail this range test and give the empty entry.
    if (m_entries.isInRange(m_selected)) return m_entries[m_selected];
    return NameTable::_emptyEntry;
}

// ------------------------------------------------------------- WorkTableFile

SV::String WorkTableFile::Slot(const char* prefix, uint32_t index)
{
    return StringUtil::StringPrintf("%s%03u", prefix, index);
}

bool WorkTableFile::HasTable(const SV::String& title, const SV::String& master) const
{
    if (m_file.IsEmpty()) return false;
    SV::Config config(m_file);
    config.SetGroup(m_group);
    const uint32_t n = ReadCount(config, SV::String("tableCount"));
    // A free table has no "m" key, which reads as empty and so matches an empty master.
    for (uint32_t i = 1; i <= n; ++i)
        if (config.ReadKey(Slot("t", i)) == title && config.ReadKey(Slot("m", i)) == master)
            return true;
    return false;
}

bool WorkTableFile::KeyCollides(const SV::String& title, const SV::String& master) const
{
    const SV::String key = WorkNameTable::MakeKey(title, master);
    // The list group itself is no table's.
    if (key.IEquals(m_group)) return true;
    if (m_file.IsEmpty()) return false;
    SV::Config config(m_file);
    config.SetGroup(m_group);
    const uint32_t n = ReadCount(config, SV::String("tableCount"));
    for (uint32_t i = 1; i <= n; ++i) {
        const SV::String t = config.ReadKey(Slot("t", i)), m = config.ReadKey(Slot("m", i));
        // The pair's own slot is passed over, so a stored table does not collide with itself.
        if (t.IsEmpty() || (t == title && m == master)) continue;
        // Whole keys are compared, not the pairs, because different pairs can build one key: "a"
        // with "b.c" and "a.b" with "c" both give "a.b.c".
        if (WorkNameTable::MakeKey(t, m).IEquals(key)) return true;
    }
    return false;
}

void WorkTableFile::GetAllTitles(std::vector<SV::String>& titles, const SV::String& master) const
{
    titles.clear();
    if (m_file.IsEmpty()) return;
    SV::Config config(m_file);
    config.SetGroup(m_group);
    const uint32_t n = ReadCount(config, SV::String("tableCount"));
    for (uint32_t i = 1; i <= n; ++i)
        if (config.ReadKey(Slot("m", i)) == master) titles.push_back(config.ReadKey(Slot("t", i)));
}

void WorkTableFile::GetAllTitlesForMasterTable(std::vector<SV::String>& titles,
                                               const MasterNameTable& master) const
{
    GetAllTitles(titles, master.GetDescriptorAsString());
}

void WorkTableFile::ReadTable(const SV::String& title, const SV::String& master,
                              WorkNameTable& table) const
{
    table.Clear();
    if (m_file.IsEmpty()) {
        table.SetTitle(title);
        table.SetMasterDescriptor(master);
        table.Select(0);
        return;
    }
    SV::Config config(m_file);
    config.SetGroup(m_group);
    // With both texts empty the caller asks for whatever slot 1 holds; the title and descriptor
    // found there then choose the entry group below.
    if (title.IsEmpty() && master.IsEmpty()) {
        if (ReadCount(config, SV::String("tableCount")) != 0) {
            table.SetTitle(config.ReadKey(Slot("t", 1)));
            table.SetMasterDescriptor(config.ReadKey(Slot("m", 1)));
        }
    } else {
        table.SetTitle(title);
        table.SetMasterDescriptor(master);
    }
    // The key is built from the table, not the arguments, so title and descriptor must be set
    // before this.
    config.SetGroup(table.MakeKey());
    const uint32_t m = ReadCount(config, SV::String("Count"));
    for (uint32_t j = 1; j <= m; ++j)
        table.GetEntries().push_back(
            NameTable::Entry(config.ReadKey(Slot("n", j)), config.ReadKey(Slot("i", j))));
    // Clear left NoSelection; a table just read starts at its first entry.
    table.Select(0);
}

bool WorkTableFile::WriteTable(const WorkNameTable& table) const
{
    if (m_file.IsEmpty()) return false;
    // Only a new table is tested for a collision, since a stored one already has its group and is
    // replaced in place. Both tests run before the first change to the file.
    const bool stored = HasTable(table.GetTitle(), table.GetMasterDescriptor());
    if (!stored && KeyCollides(table.GetTitle(), table.GetMasterDescriptor())) return false;
    SV::Config config(m_file);
    config.SetGroup(m_group);
    const uint32_t n = ReadCount(config, SV::String("tableCount"));
    uint32_t dropped = 0;
    // One upward pass closes the gaps of slots without title. With "A", "", "B" in slots 1 to 3,
    // slot 2 is deleted and "B" moves from 3 to 2. A target slot lies below i and has been emptied
    // by then, so nothing unread is overwritten and no old "m" key sticks to a free table.
    for (uint32_t i = 1; i <= n; ++i) {
        const SV::String t = config.ReadKey(Slot("t", i)), m = config.ReadKey(Slot("m", i));
        if (t.IsEmpty()) {
            (void)config.DeleteKey(Slot("t", i));
            (void)config.DeleteKey(Slot("m", i));
            // For an empty title this is the descriptor and a dot; without a descriptor it is
            // empty and names no group to delete.
            const SV::String key = WorkNameTable::MakeKey(SV::String(), m);
            if (!key.IsEmpty()) (void)config.DeleteGroup(key);
            // The slot keys belong to the list group, so it is selected again after the group
            // deletion.
            config.SetGroup(m_group);
            ++dropped;
        } else if (dropped > 0) {
            (void)config.DeleteKey(Slot("t", i));
            (void)config.WriteKey(Slot("t", i - dropped), t);
            (void)config.DeleteKey(Slot("m", i));
            if (!m.IsEmpty()) (void)config.WriteKey(Slot("m", i - dropped), m);
        }
    }
    const uint32_t count = n - dropped;
    if (dropped > 0) WriteNumber(config, SV::String("tableCount"), count);
    // The old group goes first; otherwise a table shrinking from 5 entries to 3 would leave "n004"
    // and "n005" behind.
    if (stored) {
        (void)config.DeleteGroup(table.MakeKey());
    } else {
        WriteNumber(config, SV::String("tableCount"), count + 1);
        (void)config.WriteKey(Slot("t", count + 1), table.GetTitle());
        if (!table.GetMasterDescriptor().IsEmpty())
            (void)config.WriteKey(Slot("m", count + 1), table.GetMasterDescriptor());
    }
    config.SetGroup(table.MakeKey());
    bool ok = config.WriteKey(SV::String("Count"),
                              StringUtil::StringPrintf("%u", uint32_t(table.GetEntries().size())));
    uint32_t j = 1;
    for (const NameTable::Entry& e : table.GetEntries()) {
        // The call stands before "&& ok" so that the remaining entries are still written after a
        // failure, while the result stays false.
        ok = config.WriteKey(Slot("n", j), e.GetName()) && ok;
        ok = config.WriteKey(Slot("i", j), e.GetId()) && ok;
        ++j;
    }
    return ok;
}

bool WorkTableFile::RemoveTable(const SV::String& title, const SV::String& master) const
{
    if (m_file.IsEmpty()) return true;
    SV::Config config(m_file);
    config.SetGroup(m_group);
    const uint32_t n = ReadCount(config, SV::String("tableCount"));
    bool removed = false;
    for (uint32_t i = 1; i <= n; ++i) {
        const SV::String t = config.ReadKey(Slot("t", i)), m = config.ReadKey(Slot("m", i));
        if (!removed) {
            if (t != title || m != master) continue;
            // Every change writes the file: the first that fails stops the
            // removal before anything later is moved.
            if (!config.DeleteKey(Slot("t", i))) return false;
            (void)config.DeleteKey(Slot("m", i));
            (void)config.DeleteGroup(WorkNameTable::MakeKey(t, m));
            config.SetGroup(m_group);
            // The count is lowered before the later slots move. The loop goes on with the n read
            // at the start, so the last slot is still visited.
            if (!config.WriteKey(SV::String("tableCount"), StringUtil::StringPrintf("%u", n - 1)))
                return false;
            removed = true;
            continue;
        }
        // After the removal each later slot moves down by one: removing slot 1 of 3 turns t002
        // into t001 and t003 into t002.
        bool ok = config.DeleteKey(Slot("t", i));
        ok = config.WriteKey(Slot("t", i - 1), t) && ok;
        ok = config.DeleteKey(Slot("m", i)) && ok;
        if (!m.IsEmpty()) ok = config.WriteKey(Slot("m", i - 1), m) && ok;
        if (!ok) return false;
    }
    return true;
}

bool WorkTableFile::UpdateMasterNameTable(const MasterNameTable& master) const
{
    if (m_file.IsEmpty()) return true;
    const SV::String descriptor = master.GetDescriptorAsString();
    uint32_t n = 0;
    {
        SV::Config config(m_file);
        config.SetGroup(m_group);
        n = ReadCount(config, SV::String("tableCount"));
    }
    // A rebound table returns as the last slot, where its descriptor matches and it is skipped, so
    // the walk ends. If WriteTable replaces a table already stored under the new descriptor, fewer
    // than n slots remain; those past the end read an empty descriptor and are skipped too.
    uint32_t i = 1;
    while (i <= n) {
        SV::String t, m;
        {
            SV::Config config(m_file);
            config.SetGroup(m_group);
            t = config.ReadKey(Slot("t", i));
            m = config.ReadKey(Slot("m", i));
        }
        // A table that would meet another's group under the new descriptor
        // stays as it is rather than being removed and refused.
        if (m.IsEmpty() || m == descriptor ||
            (!HasTable(t, descriptor) && KeyCollides(t, descriptor))) {
            ++i;
            continue;
        }
        // The removal moves the next slot into slot i, so i stays; a file
        // that cannot be written would keep the stale table there for ever.
        WorkNameTable table;
        // The entries must be read first because RemoveTable deletes their group, and the removal
        // needs the old descriptor, which is replaced only afterwards.
        ReadTable(t, m, table);
        if (!RemoveTable(t, m)) return false;
        (void)master.MakeCoherentNameTable(table);
        table.SetMasterDescriptor(descriptor);
        if (!WriteTable(table)) return false;
    }
    return true;
}
