#pragma once
// The name-table dialogs. DlgSelectNameTable ("Region Nametables") lists
// the tables of the name-table file bound to one master descriptor (the
// free tables for an empty one) with the names of the current table, and
// creates, modifies and removes tables; DlgEditWorkNameTable and
// DlgEditFreeNameTable ("Nametable Editor") edit one table, a work table
// with names taken from the master name table, or a free list typed one
// name a line. The file changes at once on Accept in an editor and on
// "Remove"; only the caller's current table waits for the selection's OK.
//
// The caller makes the module's resources current while a dialog is built;
// the selection dialog keeps them to build its editors.

#include "data2d/names/work_name_table.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

namespace SV {
class CancelButton;
class Edit;
class FixedText;
class ListBox;
class MultiLineEdit;
class MultiListBox;
class OKButton;
class PushButton;
class ResMgr;
} // namespace SV

// Resource ids of the module's dialogs and bitmaps.
enum : uint16_t
{
    RID_DLG_SELECT_NAMETABLE = 300,
    RID_DLG_EDIT_WORK_NAMETABLE = 301,
    RID_DLG_EDIT_FREE_NAMETABLE = 302,
    RID_BMP_MASTER_MARK = 256,
    RID_BMP_ARROW_LEFT = 257,
    RID_BMP_ARROW_RIGHT = 258,
};

class DlgSelectNameTable : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // Opens the name-table file and lists the titles bound to exactly that
    // master descriptor.
    DlgSelectNameTable(SV::Window* parent, const SV::String& masterDescriptor);
    ~DlgSelectNameTable() override;

    // The caller's table becomes the current one, its title selected.
    void SetTable(const WorkNameTable& table);
    void GetTable(WorkNameTable& table) const { table = m_table; }

    // The handlers of the lists and buttons.
    int32_t TitleSelected(SV::ListBox* list);
    int32_t NewTable(SV::PushButton* button);
    int32_t ModifyTable(SV::PushButton* button);
    int32_t RemoveTable(SV::PushButton* button);

    SV::ListBox* GetTitleList() const { return m_titles; }
    SV::ListBox* GetNameList() const { return m_names; }
    SV::PushButton* GetModifyButton() const { return m_modify; }
    SV::PushButton* GetRemoveButton() const { return m_remove; }
    const WorkNameTable& GetCurrentTable() const { return m_table; }

private:
    void Refresh(bool rereadTitles);
    void EditTable(bool isNew);

    SV::FixedText* m_titleLabel;
    SV::ListBox* m_titles;
    SV::FixedText* m_nameLabel;
    SV::ListBox* m_names;
    SV::PushButton* m_new;
    SV::PushButton* m_modify;
    SV::PushButton* m_remove;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::ResMgr* m_resources;
    SV::Bitmap m_mark;
    WorkNameTable m_table;
    SV::String m_master;
};

class DlgEditNameTable : public SV::ModalDialog, public SV::LinkHdl
{
public:
    ~DlgEditNameTable() override;

    // Stores the edited names into the table.
    virtual void StoreNames() = 0;

    // Accept: an empty title, or a changed one that the file holds for the
    // table's master descriptor (or that would share its group), is refused
    // with a message and the title field gets the focus; otherwise the names
    // and title are stored, the table written and the dialog ended with 1.
    int32_t Accept(SV::OKButton* button);

    SV::Edit* GetTitleField() const { return m_title; }

protected:
    DlgEditNameTable(SV::Window* parent, uint16_t resource, WorkNameTable* table);

    SV::FixedText* m_titleLabel;
    SV::Edit* m_title;
    SV::OKButton* m_accept;
    SV::CancelButton* m_cancel;
    WorkNameTable* m_table;
};

class DlgEditWorkNameTable : public DlgEditNameTable
{
public:
    DlgEditWorkNameTable(SV::Window* parent, WorkNameTable* table);
    ~DlgEditWorkNameTable() override;

    // Every work-list line, in order: a master name (with an id) as the
    // master's entry, any other non-empty text as a free entry.
    void StoreNames() override;

    int32_t AddName(SV::PushButton* button);
    int32_t InsertSelectedNames(SV::PushButton* button);
    int32_t RemoveSelectedNames(SV::PushButton* button);
    int32_t MasterDoubleClick(SV::ListBox* list);
    int32_t WorkDoubleClick(SV::ListBox* list);
    int32_t WorkSelected(SV::ListBox* list);
    int32_t MasterSelected(SV::ListBox* list);

    SV::Edit* GetNameField() const { return m_name; }
    SV::MultiListBox* GetWorkList() const { return m_work; }
    SV::MultiListBox* GetMasterList() const { return m_masterList; }
    SV::PushButton* GetTakeButton() const { return m_take; }
    SV::PushButton* GetRemoveButton() const { return m_drop; }

private:
    // Inserts the text before the work list's first selected line and
    // selects it, or appends it unselected without a selection.
    void InsertLine(const SV::String& text, bool marked, uint16_t& at);

    SV::Edit* m_name;
    SV::PushButton* m_add;
    SV::FixedText* m_workLabel;
    SV::MultiListBox* m_work;
    SV::FixedText* m_masterLabel;
    SV::MultiListBox* m_masterList;
    SV::PushButton* m_take;
    SV::PushButton* m_drop;
    SV::Bitmap m_mark;
};

class DlgEditFreeNameTable : public DlgEditNameTable
{
public:
    DlgEditFreeNameTable(SV::Window* parent, WorkNameTable* table);
    ~DlgEditFreeNameTable() override;

    // One entry per non-empty line of the text.
    void StoreNames() override;

    SV::MultiLineEdit* GetNamesField() const { return m_names; }

private:
    SV::FixedText* m_namesLabel;
    SV::MultiLineEdit* m_names;
    SV::FixedText* m_hint1;
    SV::FixedText* m_hint2;
};
