#pragma once
// The differences between an imported master name table and the current
// one, as the lines the administrator confirms before the import replaces
// the table. Four passes, each in the order of its table, ", " between id
// and name:
//   1. "deleted: id, name"  a current entry whose name and id the new
//      table both lack;
//   2. "changed: id, name becomes id', name"  a current entry whose name
//      the new table's first entry of that name has with another id;
//   3. "changed: id, name becomes id, name'"  a current entry whose id the
//      new table's first entry of that id has with another name, when the
//      current table has no entry of that new name;
//   4. "added: id, name"  a new entry whose name and id the current table
//      both lack.
// Only entries count: the tables' names and ids are not compared. Both
// tables are indexed by name and id once, so the comparison is linear.
//
// DlgMasterTableChanges ("Changes in Master Nametable") lists them with OK
// and Cancel; it is built from the module's resources (the caller makes
// them current).

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class GlpControl;
class MasterNameTable;
class NameTable;

std::vector<SV::String> MasterTableDifferences(const NameTable& newTable, const NameTable& current);

class DlgMasterTableChanges : public SV::ModalDialog
{
public:
    enum : uint16_t
    {
        RES_ID = 261
    };

    explicit DlgMasterTableChanges(SV::Window* parent);
    ~DlgMasterTableChanges() override;

    // Fills the list with the differences; true when there is at least one.
    bool CompareTables(const MasterNameTable& newTable, const MasterNameTable& current);

    SV::ListBox& GetList() { return m_list; }

private:
    SV::ListBox m_list;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

// Replaces the table by one read from a text file ("Import Master Name
// Table"), after the user confirmed its differences; the folder and filter
// chosen are the control's import memory (kind 2). True when the table was
// replaced. A file the reader refuses shows its message; identical entries
// show that nothing changed; cut entries are warned of and taken.
bool ImportMasterNameTable(GlpControl& control, SV::Window* parent, MasterNameTable& table);
// Writes the table to a text file ("Export Master Name Table"), the folder
// and filter kept as the control's export memory (kind 3); a write error
// is shown. True when written.
bool ExportMasterNameTable(GlpControl& control, SV::Window* parent, const MasterNameTable& table);
