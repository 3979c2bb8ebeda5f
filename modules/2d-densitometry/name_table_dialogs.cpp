/*
 * Dialogs to choose, create, edit and remove name tables kept in the name-table file. The
 * selection dialog holds the current table as its own copy and redraws both lists from it in
 * Refresh. EditTable hands a second copy to one of the two editors, which share the title check
 * and the file write in Accept and differ in how StoreNames turns their controls into entries. The
 * copy comes back only when the editor ends with 1, so a cancelled edit leaves the current table
 * alone. Each dialog creates its controls in the constructor and deletes them in reverse order in
 * the destructor.
 */
#include "modules/2d-densitometry/name_table_dialogs.h"

#include "gui/gdi_util.h"
#include "modules/2d-densitometry/region_config.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/sound.h"

#include <algorithm>

namespace {

// The module's resources current while a dialog is built, the previous
// ones back afterwards.
class ResourceScope
{
public:
    // Remembers the current manager even when given null; then nothing is switched and the
    // destructor sets the same one again.
    explicit ResourceScope(SV::ResMgr* resources) : m_previous(SV::Resource::GetResManager())
    {
        if (resources) SV::Resource::SetResManager(resources);
    }
    ~ResourceScope() { SV::Resource::SetResManager(m_previous); }
    // A copy would restore the previous manager a second time, possibly after someone else had set
    // another.
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

private:
    SV::ResMgr* m_previous;
};

} // namespace

// -------------------------------------------------------- DlgSelectNameTable

DlgSelectNameTable::DlgSelectNameTable(SV::Window* parent, const SV::String& masterDescriptor)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_SELECT_NAMETABLE)),
      m_resources(SV::Resource::GetResManager()), m_master(masterDescriptor)
{
    // Ids are numbered separately for each kind of control, which is why label, list and button
    // can all have id 1.
    m_titleLabel = new SV::FixedText(this, SV::ResId(1));
    m_titles = new SV::ListBox(this, SV::ResId(1));
    m_nameLabel = new SV::FixedText(this, SV::ResId(2));
    m_names = new SV::ListBox(this, SV::ResId(2));
    m_new = new SV::PushButton(this, SV::ResId(1));
    m_modify = new SV::PushButton(this, SV::ResId(2));
    m_remove = new SV::PushButton(this, SV::ResId(3));
    m_ok = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_mark = SV::Bitmap(SV::ResId(RID_BMP_MASTER_MARK));
    m_titles->ChangeSelectHdl(LINK(this, DlgSelectNameTable, TitleSelected));
    m_new->ChangeClickHdl(LINK(this, DlgSelectNameTable, NewTable));
    m_modify->ChangeClickHdl(LINK(this, DlgSelectNameTable, ModifyTable));
    m_remove->ChangeClickHdl(LINK(this, DlgSelectNameTable, RemoveTable));
    m_table.SetMasterDescriptor(m_master);
    GdiUtil::PlaceWindowAtMousePos(*this);
    Refresh(true);
}

DlgSelectNameTable::~DlgSelectNameTable()
{
    // The controls have this dialog as parent, so they are deleted here, before the base class
    // destructor takes the dialog window down.
    delete m_cancel;
    delete m_ok;
    delete m_remove;
    delete m_modify;
    delete m_new;
    delete m_names;
    delete m_nameLabel;
    delete m_titles;
    delete m_titleLabel;
}

void DlgSelectNameTable::SetTable(const WorkNameTable& table)
{
    m_table = table;
    // The file's titles are not read again. A table whose title is not in the list is still shown
    // with its names, but with no title selected and with Modify and Remove disabled.
    Refresh(false);
}

// Rebuilds the display from m_table, which must therefore be up to date before the call. Pass true
// only when the titles in the file may differ from those listed; false keeps the title list and
// redoes just the names, the selection and the button states.
void DlgSelectNameTable::Refresh(bool rereadTitles)
{
    if (rereadTitles) {
        std::vector<SV::String> titles;
        GetNameTableFile().GetAllTitles(titles, m_master);
        m_titles->Clear();
        for (const SV::String& t : titles)
            m_titles->InsertEntry(t);
    }
    m_names->Clear();
    if (!m_master.IsEmpty())
        AttachToMasterNameTable(m_table, true);
    else
        m_table.SetMasterDescriptor(SV::String());
    for (const NameTable::Entry& e : m_table.GetEntries()) {
        // The mark tells names that carry a master id from free ones; without a master descriptor
        // no name is marked.
        if (!m_master.IsEmpty() && !e.GetId().IsEmpty())
            m_names->InsertEntry(e.GetName(), m_mark);
        else
            m_names->InsertEntry(e.GetName());
    }
    // The old selection is dropped first, so a table with an empty or unlisted title ends with
    // none. The button states below are taken from the result.
    m_titles->SetNoSelection();
    const uint16_t at = m_titles->GetEntryPos(m_table.GetTitle());
    if (!m_table.GetTitle().IsEmpty() && at != SV::LISTBOX_ENTRY_NOTFOUND)
        m_titles->SelectEntryPos(at);
    m_titles->Enable(m_titles->GetEntryCount() > 0);
    const bool selected = m_titles->GetSelectEntryCount() > 0;
    m_modify->Enable(selected);
    m_remove->Enable(selected);
}

int32_t DlgSelectNameTable::TitleSelected(SV::ListBox*)
{
    if (m_titles->GetSelectEntryCount() == 0) return 0;
    // Replaces the current table with the one read from the file; the set of titles is unchanged,
    // so Refresh need not read it again.
    GetNameTableFile().ReadTable(m_titles->GetSelectEntry(), m_master, m_table);
    Refresh(false);
    return 1;
}

void DlgSelectNameTable::EditTable(bool isNew)
{
    // The editor writes into this copy, never into m_table. A new table starts with nothing but
    // the master descriptor, which decides below which editor opens.
    WorkNameTable work;
    if (isNew)
        work.SetMasterDescriptor(m_master);
    else
        work = m_table;
    short result = 0;
    {
        std::unique_ptr<DlgEditNameTable> editor;
        {
            // The handler may run while other resources are current, so those kept from this
            // dialog's construction are set for building the editor. The scope ends before
            // Execute, so the editor runs with the previous ones back.
            ResourceScope scope(m_resources);
            if (!m_master.IsEmpty())
                editor = std::make_unique<DlgEditWorkNameTable>(this, &work);
            else
                editor = std::make_unique<DlgEditFreeNameTable>(this, &work);
        }
        editor->SetPosPixel(GetPosPixel());
        result = editor->Execute();
    }
    // 1 is the value Accept ends the editor with, after the table has been written.
    if (result == 1) {
        // Compared before m_table is overwritten. Changing only the names of "A" keeps the title
        // list; turning "A" into "B" has it read again.
        const bool renamed = work.GetTitle() != m_table.GetTitle();
        m_table = work;
        Refresh(isNew || renamed);
    } else {
        Refresh(isNew);
    }
}

int32_t DlgSelectNameTable::NewTable(SV::PushButton*)
{
    EditTable(true);
    return 1;
}

int32_t DlgSelectNameTable::ModifyTable(SV::PushButton*)
{
    EditTable(false);
    return 1;
}

int32_t DlgSelectNameTable::RemoveTable(SV::PushButton*)
{
    if (SV::QueryBox(this, SV::WB_YES_NO,
                     SV::String("This operation cannot be undone.\nDo you really want to remove "
                                "this name list?"))
            .Execute() != SV::RET_YES)
        return 0;
    // A copy, because m_table is cleared or reloaded below while the title is still needed to find
    // the list line.
    const SV::String title = m_table.GetTitle();
    GetNameTableFile().RemoveTable(title, m_master);
    const uint16_t at = m_titles->GetEntryPos(title);
    if (title.IsEmpty() || at == SV::LISTBOX_ENTRY_NOTFOUND) {
        m_table.Clear();
        Refresh(false);
        return 1;
    }
    // The line is taken out by hand, so the calls of Refresh below can skip reading the titles
    // again.
    m_titles->RemoveEntry(at);
    const uint16_t left = m_titles->GetEntryCount();
    if (left == 0) {
        m_table.Clear();
        Refresh(false);
        return 1;
    }
    // Selects the table that moved up into the gap, or the new last one. Of three titles, removing
    // position 0 gives min(0, 1) = 0 and removing position 2 gives min(2, 1) = 1. The count is at
    // least 1 here, so the subtraction cannot wrap.
    const uint16_t next = std::min<uint16_t>(at, uint16_t(left - 1));
    GetNameTableFile().ReadTable(m_titles->GetEntry(next), m_master, m_table);
    Refresh(false);
    return 1;
}

// ---------------------------------------------------------- DlgEditNameTable

DlgEditNameTable::DlgEditNameTable(SV::Window* parent, uint16_t resource, WorkNameTable* table)
    : SV::ModalDialog(parent, SV::ResId(resource)), m_table(table)
{
    // The table is borrowed, not owned, and must outlive the dialog. Null is accepted: the title
    // starts empty and Accept then does nothing.
    m_titleLabel = new SV::FixedText(this, SV::ResId(1));
    m_title = new SV::Edit(this, SV::ResId(1));
    m_accept = new SV::OKButton(this, SV::ResId(1));
    m_cancel = new SV::CancelButton(this, SV::ResId(1));
    m_accept->ChangeClickHdl(LINK(this, DlgEditNameTable, Accept));
    m_title->SetText(table ? table->GetTitle() : SV::String());
}

DlgEditNameTable::~DlgEditNameTable()
{
    delete m_cancel;
    delete m_accept;
    delete m_title;
    delete m_titleLabel;
}

int32_t DlgEditNameTable::Accept(SV::OKButton*)
{
    if (!m_table) return 0;
    const SV::String title = m_title->GetText();
    if (title.IsEmpty()) {
        SV::ErrorBox(this, SV::WB_OK,
                     SV::String("Please enter a title, or click on the Cancel button to abort "
                                "editing the table."))
            .Execute();
        m_title->GrabFocus();
        return 0;
    }
    const WorkTableFile file = GetNameTableFile();
    const SV::String& master = m_table->GetMasterDescriptor();
    // A title the file holds, or one that differs from another's only in
    // case (the ini layer would give both one group), is taken.
    if (title != m_table->GetTitle() &&
        (file.HasTable(title, master) || file.KeyCollides(title, master))) {
        SV::ErrorBox(this, SV::WB_OK,
                     SV::String("The new title is already used by another list. Please type in "
                                "a unique name."))
            .Execute();
        m_title->GrabFocus();
        return 0;
    }
    // The names go first because the work editor's StoreNames rebuilds the table under its old
    // title; SetTitle afterwards makes the new one stick. Both must precede WriteTable, which gets
    // the table as it stands.
    StoreNames();
    m_table->SetTitle(title);
    // If the write fails the dialog stays open, with the names and title already in the table it
    // was given.
    if (!file.WriteTable(*m_table)) return 0;
    EndDialog(1);
    return 1;
}

// ------------------------------------------------------ DlgEditWorkNameTable

DlgEditWorkNameTable::DlgEditWorkNameTable(SV::Window* parent, WorkNameTable* table)
    : DlgEditNameTable(parent, RID_DLG_EDIT_WORK_NAMETABLE, table)
{
    m_name = new SV::Edit(this, SV::ResId(2));
    m_add = new SV::PushButton(this, SV::ResId(1));
    m_workLabel = new SV::FixedText(this, SV::ResId(2));
    m_work = new SV::MultiListBox(this, SV::ResId(1));
    m_masterLabel = new SV::FixedText(this, SV::ResId(3));
    m_masterList = new SV::MultiListBox(this, SV::ResId(2));
    m_take = new SV::PushButton(this, SV::ResId(2));
    m_drop = new SV::PushButton(this, SV::ResId(3));
    m_mark = SV::Bitmap(SV::ResId(RID_BMP_MASTER_MARK));
    m_take->SetBitmap(SV::Bitmap(SV::ResId(RID_BMP_ARROW_LEFT)));
    m_drop->SetBitmap(SV::Bitmap(SV::ResId(RID_BMP_ARROW_RIGHT)));
    m_add->ChangeClickHdl(LINK(this, DlgEditWorkNameTable, AddName));
    m_take->ChangeClickHdl(LINK(this, DlgEditWorkNameTable, InsertSelectedNames));
    m_drop->ChangeClickHdl(LINK(this, DlgEditWorkNameTable, RemoveSelectedNames));
    m_masterList->ChangeDoubleClickHdl(LINK(this, DlgEditWorkNameTable, MasterDoubleClick));
    m_work->ChangeDoubleClickHdl(LINK(this, DlgEditWorkNameTable, WorkDoubleClick));
    m_work->ChangeSelectHdl(LINK(this, DlgEditWorkNameTable, WorkSelected));
    m_masterList->ChangeSelectHdl(LINK(this, DlgEditWorkNameTable, MasterSelected));
    // The left-hand work list mixes marked and plain names, while this one holds the whole master
    // table, all marked.
    for (const NameTable::Entry& e : RegionMasterNameTable::Instance())
        m_masterList->InsertEntry(e.GetName(), m_mark);
    if (table)
        for (const NameTable::Entry& e : table->GetEntries()) {
            if (e.GetId().IsEmpty())
                m_work->InsertEntry(e.GetName());
            else
                m_work->InsertEntry(e.GetName(), m_mark);
        }
    m_name->SetText(SV::String());
    // Nothing is selected yet; MasterSelected and WorkSelected enable the buttons once something
    // is.
    m_take->Disable();
    m_drop->Disable();
}

DlgEditWorkNameTable::~DlgEditWorkNameTable()
{
    delete m_drop;
    delete m_take;
    delete m_masterList;
    delete m_masterLabel;
    delete m_work;
    delete m_workLabel;
    delete m_add;
    delete m_name;
}

// Rebuilds the table from the text of the work list. The lines hold no ids, so each is looked up
// by name in the master table again. It needs a table: Accept checks for null beforehand, a direct
// caller must do so itself.
void DlgEditWorkNameTable::StoreNames()
{
    // Title and descriptor are saved as copies and put back, so that only the names are replaced
    // by Clear.
    const SV::String title = m_table->GetTitle();
    const SV::String master = m_table->GetMasterDescriptor();
    m_table->Clear();
    m_table->SetTitle(title);
    m_table->SetMasterDescriptor(master);
    m_table->Select(0);
    const MasterNameTable& masterTable = RegionMasterNameTable::Instance();
    for (uint16_t i = 0; i < m_work->GetEntryCount(); ++i) {
        const SV::String text = m_work->GetEntry(i);
        const NameTable::Entry& e = masterTable.GetEntryWithName(text);
        // A typed name that matches a master entry with an id becomes that entry, whether or not
        // its line was marked.
        if (!e.GetName().IsEmpty() && !e.GetId().IsEmpty())
            m_table->GetEntries().push_back(e);
        else if (!text.IsEmpty())
            m_table->GetEntries().push_back(NameTable::Entry(text, SV::String()));
    }
}

// The position is both input and output: after an insert it points behind the new line, so
// repeated calls keep their order. Starting at 2, "A" goes to 2 and "B" to 3, and the line
// formerly at 2 ends at 4. Not found stays not found, so later lines are appended as well.
void DlgEditWorkNameTable::InsertLine(const SV::String& text, bool marked, uint16_t& at)
{
    const uint16_t pos = at == SV::LISTBOX_ENTRY_NOTFOUND ? SV::LISTBOX_APPEND : at;
    const uint16_t n =
        marked ? m_work->InsertEntry(text, m_mark, pos) : m_work->InsertEntry(text, pos);
    if (at != SV::LISTBOX_ENTRY_NOTFOUND) {
        m_work->SelectEntryPos(n);
        at = uint16_t(n + 1);
    }
}

int32_t DlgEditWorkNameTable::AddName(SV::PushButton*)
{
    const SV::String text = m_name->GetText();
    if (text.IsEmpty()) {
        SV::Sound::Beep();
        return 0;
    }
    // Must be read before the selection is cleared, since the first selected line is the insert
    // position.
    uint16_t at = m_work->GetSelectEntryCount() > 0 ? m_work->GetSelectEntryPos(0)
                                                    : SV::LISTBOX_ENTRY_NOTFOUND;
    m_work->SetNoSelection();
    const NameTable::Entry& e = RegionMasterNameTable::Instance().GetEntryWithName(text);
    // A master name is inserted with the master's own spelling and the mark, other text as typed.
    // No check for a name already in the work list is made here.
    if (!e.GetId().IsEmpty())
        InsertLine(e.GetName(), true, at);
    else
        InsertLine(text, false, at);
    // The selection was changed by code, so the handler is called directly to bring the remove
    // button in line.
    WorkSelected(m_work);
    return 1;
}

int32_t DlgEditWorkNameTable::InsertSelectedNames(SV::PushButton*)
{
    uint16_t at = m_work->GetSelectEntryCount() > 0 ? m_work->GetSelectEntryPos(0)
                                                    : SV::LISTBOX_ENTRY_NOTFOUND;
    m_work->SetNoSelection();
    // Runs in the order of the master list, not of the clicks, and InsertLine advances the
    // position from name to name.
    for (uint16_t i = 0; i < m_masterList->GetEntryCount(); ++i)
        if (m_masterList->IsEntryPosSelected(i)) InsertLine(m_masterList->GetEntry(i), true, at);
    m_drop->Enable(m_work->GetSelectEntryCount() > 0);
    return 1;
}

int32_t DlgEditWorkNameTable::RemoveSelectedNames(SV::PushButton*)
{
    for (uint16_t i = m_work->GetEntryCount(); i > 0; --i)
        if (m_work->IsEntryPosSelected(uint16_t(i - 1))) m_work->RemoveEntry(uint16_t(i - 1));
    m_drop->Disable();
    return 1;
}

int32_t DlgEditWorkNameTable::MasterDoubleClick(SV::ListBox*)
{
    // Acts like the button, so it takes all selected master names and not just the one clicked.
    return InsertSelectedNames(m_take);
}

int32_t DlgEditWorkNameTable::WorkDoubleClick(SV::ListBox*)
{
    return RemoveSelectedNames(m_drop);
}

int32_t DlgEditWorkNameTable::WorkSelected(SV::ListBox*)
{
    m_drop->Enable(m_work->GetSelectEntryCount() > 0);
    return 1;
}

int32_t DlgEditWorkNameTable::MasterSelected(SV::ListBox*)
{
    m_take->Enable(m_masterList->GetSelectEntryCount() > 0);
    return 1;
}

// ------------------------------------------------------ DlgEditFreeNameTable

DlgEditFreeNameTable::DlgEditFreeNameTable(SV::Window* parent, WorkNameTable* table)
    : DlgEditNameTable(parent, RID_DLG_EDIT_FREE_NAMETABLE, table)
{
    m_namesLabel = new SV::FixedText(this, SV::ResId(2));
    m_names = new SV::MultiLineEdit(this, SV::ResId(1));
    m_hint1 = new SV::FixedText(this, SV::ResId(3));
    m_hint2 = new SV::FixedText(this, SV::ResId(4));
    // The text shown here is what StoreNames later parses back into entries, so the two string
    // conversions must agree on the format.
    if (table) m_names->SetText(table->GetNameListAsString());
}

DlgEditFreeNameTable::~DlgEditFreeNameTable()
{
    delete m_hint2;
    delete m_hint1;
    delete m_names;
    delete m_namesLabel;
}

void DlgEditFreeNameTable::StoreNames()
{
    // The descriptor is kept across the replacement of the names. The title is not, since Accept
    // sets it right after this call; a direct caller must take care of it.
    const SV::String master = m_table->GetMasterDescriptor();
    m_table->SetNameListFromString(m_names->GetText());
    m_table->SetMasterDescriptor(master);
}
