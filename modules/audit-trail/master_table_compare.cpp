/*
 * Works out how an imported name table differs from the current one, has the user confirm the
 * list, and only then replaces the table; export writes it out through the same file dialog.
 * Import runs in a fixed order: choose a path, read into a table of its own, compare, confirm,
 * assign. Leaving at an earlier step keeps the caller's table as it was. The comparison uses two
 * hash indexes that point into the tables they were built from, so both tables must stay unchanged
 * while it runs.
 */
#include "modules/audit-trail/master_table_compare.h"

#include "base/persist/xerror.h"
#include "base/string_util.h"
#include "data2d/names/name_table.h"
#include "gui/gdi_util.h"
#include "gui/x_file_dialog.h"
#include "modules/audit-trail/glp_control.h"
#include "modules/audit-trail/master_table_text.h"
#include "platform/sv/msgbox.h"

#include <string>
#include <unordered_map>

namespace {

// The first entry of each name and of each id.
class TableIndex
{
public:
    // Stores addresses of the table's entries, not copies, so the index must not outlive the
    // table.
    explicit TableIndex(const NameTable& table)
    {
        m_byName.reserve(table.size());
        m_byId.reserve(table.size());
        for (const NameTable::Entry& e : table) {
            // emplace does nothing when the key is there already, so of duplicate names or ids the
            // first in table order is the one found.
            m_byName.emplace(e.GetName().StdString(), &e);
            m_byId.emplace(e.GetId().StdString(), &e);
        }
    }
    bool HasName(const SV::String& name) const { return m_byName.count(name.StdString()) != 0; }
    bool HasId(const SV::String& id) const { return m_byId.count(id.StdString()) != 0; }
    // The first entry of that name (id), else the empty entry, as the
    // table's own look-ups answer.
    const NameTable::Entry& WithName(const SV::String& name) const
    {
        const auto it = m_byName.find(name.StdString());
        return it == m_byName.end() ? NameTable::getEmpty() : *it->second;
    }
    const NameTable::Entry& WithId(const SV::String& id) const
    {
        const auto it = m_byId.find(id.StdString());
        return it == m_byId.end() ? NameTable::getEmpty() : *it->second;
    }

private:
    std::unordered_map<std::string, const NameTable::Entry*> m_byName;
    std::unordered_map<std::string, const NameTable::Entry*> m_byId;
};

// The caller's prefix brings its own colon and blank, as in "added: 4, E".
SV::String Line(const char* what, const NameTable::Entry& e)
{
    return SV::String(what) + e.GetId() + ", " + e.GetName();
}

} // namespace

// With current (1, A), (2, B), (3, C) and new (1, A), (5, B), (3, D), (4, E) the lines are
// "changed: 2, B becomes 5, B", "changed: 3, C becomes 3, D" and "added: 4, E". C is not deleted
// and D not added, because id 3 is in both tables.
std::vector<SV::String> MasterTableDifferences(const NameTable& newTable, const NameTable& current)
{
    const TableIndex added(newTable);
    const TableIndex kept(current);
    std::vector<SV::String> lines;
    for (const NameTable::Entry& e : current)
        if (!added.HasName(e.GetName()) && !added.HasId(e.GetId()))
            lines.push_back(Line("deleted: ", e));
    for (const NameTable::Entry& e : current) {
        const NameTable::Entry& n = added.WithName(e.GetName());
        // A failed look-up answers the empty entry, so the name is compared again before the ids
        // are.
        if (n.GetName() == e.GetName() && n.GetId() != e.GetId())
            lines.push_back(Line("changed: ", e) + " becomes " + n.GetId() + ", " + n.GetName());
    }
    for (const NameTable::Entry& e : current) {
        const NameTable::Entry& n = added.WithId(e.GetId());
        // The look-up in the current names keeps a swap from being told twice: when (1, A), (2, B)
        // become (1, B), (2, A), the pass by name has already listed both.
        if (n.GetId() == e.GetId() && n.GetName() != e.GetName() && !kept.HasName(n.GetName()))
            lines.push_back(Line("changed: ", e) + " becomes " + n.GetId() + ", " + n.GetName());
    }
    for (const NameTable::Entry& e : newTable)
        if (!kept.HasName(e.GetName()) && !kept.HasId(e.GetId()))
            lines.push_back(Line("added: ", e));
    return lines;
}

DlgMasterTableChanges::DlgMasterTableChanges(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_list(this, SV::ResId(1)),
      m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    if (parent) GdiUtil::CenterOnParent(*this);
}

DlgMasterTableChanges::~DlgMasterTableChanges() = default;

// Must run before Execute, since it fills the list the user confirms.
bool DlgMasterTableChanges::CompareTables(const MasterNameTable& newTable,
                                          const MasterNameTable& current)
{
    const std::vector<SV::String> lines = MasterTableDifferences(newTable, current);
    for (const SV::String& line : lines)
        m_list.InsertEntry(line);
    return !lines.empty();
}

namespace {

// The file dialog of a kind (2 import, 3 export) with the control's memory;
// the chosen path, empty when cancelled. The memory keeps the folder and
// filter chosen.
SV::String ChooseTableFile(GlpControl& control, SV::Window* parent, int kind)
{
    XFileDialog dialog(parent, uint16_t(kind == 2 ? SV::WB_OPEN : SV::WB_SAVEAS));
    dialog.SetText(SV::String(kind == 2 ? "Import Master Name Table" : "Export Master Name Table"));
    dialog.AddFilter(SV::String("Table ASCII File"), SV::String("*.txt"), SV::String("TEXT"));
    dialog.AddFilter(SV::String("CSV File"), SV::String("*.csv"), SV::String());
    if (kind == 2)
        dialog.AddFilter(SV::String("Table files"), SV::String("*.txt;*.csv"), SV::String());
    if (!control.GetCurrentPath(kind).IsEmpty()) dialog.SetPath(control.GetCurrentPath(kind));
    if (!control.GetCurrentFilter(kind).IsEmpty())
        dialog.SetCurFilter(control.GetCurrentFilter(kind));
    // Cancelling returns before the memory is touched, so the next dialog starts where the last
    // completed one ended.
    if (!dialog.Execute()) return SV::String();
    const SV::String path = dialog.GetPath();
    control.ChangeCurrentPath(XGetPath(path), kind);
    control.ChangeCurrentFilter(dialog.GetCurFilter(), kind);
    return path;
}

} // namespace

bool ImportMasterNameTable(GlpControl& control, SV::Window* parent, MasterNameTable& table)
{
    const SV::String path = ChooseTableFile(control, parent, 2);
    if (path.IsEmpty()) return false;
    MasterNameTable read;
    const XERROR e = ReadMasterTableText(path, read);
    // Cut entries are no failure: the table was read and goes on to the comparison after a
    // warning.
    if (e != XERR_NONE && e != MASTERTABLE_CUT) {
        ShowMasterTableError(e, path);
        return false;
    }
    if (e == MASTERTABLE_CUT)
        SV::WarningBox(parent, SV::WB_OK,
                       SV::String("Master table file\n") + path +
                           "\n contrains too long name or identifier entries, which are truncated.")
            .Execute();
    DlgMasterTableChanges changes(parent);
    // A file that merely lists the same entries in another order also ends here.
    if (!changes.CompareTables(read, table)) {
        SV::MessBox(
            parent, SV::WB_OK, SV::String("Import Master Nametable"),
            SV::String("No changes applied to master nametable. Both tables are identical."))
            .Execute();
        return false;
    }
    if (changes.Execute() != SV::RET_OK) return false;
    // Reached only after OK; the caller's table is replaced whole, not merged entry by entry.
    table = read;
    return true;
}

bool ExportMasterNameTable(GlpControl& control, SV::Window* parent, const MasterNameTable& table)
{
    const SV::String path = ChooseTableFile(control, parent, 3);
    if (path.IsEmpty()) return false;
    const XERROR e = WriteMasterTableText(path, table);
    if (e != XERR_NONE) {
        ShowXErrorMessage(e, "Export Master Nametable");
        return false;
    }
    return true;
}
