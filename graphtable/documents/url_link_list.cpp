/*
 * Keeps one list of named links for the process, loads and saves it as a text file, and lets the
 * user pick or edit links in a modal dialog. The factory makes the list on demand and hands it by
 * reference to the loader root and the dialog, so both work on the same vector. The dialog has a
 * view state and an edit state: Add and Modify open the edit state, Apply checks the fields and
 * stores them, and the view state is then rebuilt from the working link. Changes reach the list at
 * once, so cancelling the dialog does not take them back.
 */
#include "graphtable/documents/url_link_list.h"

#include "graphtable/documents/vlgt_resources.h"
#include "gui/gdi_util.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"

#include <memory>

namespace {

// The list of the process; released with the library.
std::unique_ptr<UrlLinkList>& TheList()
{
    static std::unique_ptr<UrlLinkList> list;
    return list;
}

} // namespace

// ---- UrlLinkList ----

void UrlLinkList::AppendLink(const UrlLink& link)
{
    // The search runs from the back, so the later of two equal names is updated: with A, B, A,
    // appending A changes the third entry and the size stays 3.
    for (auto it = m_links.rbegin(); it != m_links.rend(); ++it)
        if (it->GetName() == link.GetName()) {
            it->SetName(link.GetName());
            it->SetLink(link.GetLink());
            return;
        }
    m_links.push_back(link);
}

// ---- UrlLinkListLoader ----

void UrlLinkListLoader::Registrate(TLoadList* list, int access, void*)
{
    // When reading, no links exist yet, so a handler is registered that makes one for each item
    // found.
    if (access == TLOADER_READ) {
        list->Registrate("LinkItem", TLoadList::LoaderLink(this, &UrlLinkListLoader::ReadItem));
        return;
    }
    // The load list gets the addresses of the vector's own elements, so the vector must not grow
    // or shrink until the write is done.
    for (UrlLink& link : m_links)
        list->Registrate("LinkItem", static_cast<TLoadData*>(&link));
}

void UrlLinkListLoader::ReadItem(TLoader* loader, void*)
{
    // Read into a local first, so that an item that fails to load never enters the list.
    UrlLink link;
    if (loader->Read(static_cast<TLoadData*>(&link)) == XERR_NONE) m_links.push_back(link);
}

// ---- UrlLinkListFactory ----

UrlLinkList* UrlLinkListFactory::Instance()
{
    // After Release the next call makes a new, empty list; a pointer kept from before Release is
    // no longer valid.
    if (!TheList()) TheList() = std::make_unique<UrlLinkList>();
    return TheList().get();
}

XERROR UrlLinkListFactory::Read(const SV::String& file)
{
    UrlLinkList* list = Instance();
    // ReadItem only appends, so without this a second read of the same file would double the
    // links.
    list->GetLinks().clear();
    TLoader loader(file.GetStr(), TLOADER_READ);
    UrlLinkListLoader root(list->GetLinks());
    return loader.Read(&root);
}

XERROR UrlLinkListFactory::Write(const SV::String& file)
{
    UrlLinkList* list = Instance();
    UrlLinkListLoader root(list->GetLinks());
    // Beside the file and renamed into place: a save cut short leaves the
    // old list whole.
    return TLoader::WriteWhole(file.GetStr(), &root);
}

bool UrlLinkListFactory::Select(SV::Window* parent, UrlLink& link)
{
    UrlLinkList* list = Instance();
    std::unique_ptr<DlgUrlLinkList> dialog(new DlgUrlLinkList(parent, *list));
    const bool ok = dialog->Execute() != 0;
    // The texts come from the fields and not from the working link, because SelectHdl changes only
    // the fields. On cancel the caller's link stays as it was.
    if (ok) {
        link.SetName(dialog->GetNameText());
        link.SetLink(dialog->GetLinkText());
    }
    return ok;
}

void UrlLinkListFactory::Release()
{
    TheList().reset();
}

// ---- DlgUrlLinkList ----

DlgUrlLinkList::DlgUrlLinkList(SV::Window* parent, UrlLinkList& list)
    : SV::ModalDialog(parent, VlgtResId(RID_DIALOG)), m_links(list)
{
    // The ids repeat between control classes: 1 is a push button, the list box, a label, a field,
    // OK and Cancel.
    m_add = new SV::PushButton(this, VlgtResId(1));
    m_modify = new SV::PushButton(this, VlgtResId(2));
    m_delete = new SV::PushButton(this, VlgtResId(3));
    m_apply = new SV::PushButton(this, VlgtResId(4));
    m_leave = new SV::PushButton(this, VlgtResId(5));
    m_list = new SV::ListBox(this, VlgtResId(1));
    m_nameText = new SV::FixedText(this, VlgtResId(1));
    m_name = new SV::Edit(this, VlgtResId(1));
    m_linkText = new SV::FixedText(this, VlgtResId(2));
    m_link = new SV::Edit(this, VlgtResId(2));
    m_ok = new SV::OKButton(this, VlgtResId(1));
    m_cancel = new SV::CancelButton(this, VlgtResId(1));
    // The controls above are built from the dialog's resource, so it is freed only after the last
    // of them.
    FreeResource();
    for (SV::PushButton* b : {m_add, m_modify, m_delete, m_apply, m_leave})
        b->ChangeClickHdl(LINK(this, DlgUrlLinkList, ClickHdl));
    m_list->ChangeSelectHdl(LINK(this, DlgUrlLinkList, SelectHdl));
    for (const UrlLink& l : m_links.GetLinks())
        m_list->InsertEntry(l.GetName());
    // ShowView selects the working link by name, so the dialog opens on the first link; with an
    // empty list the working link stays empty.
    if (!m_links.GetLinks().empty()) m_working = m_links.GetLinks().front();
    ShowWorking();
    ShowView();
    GdiUtil::CenterOnParent(*this);
}

DlgUrlLinkList::~DlgUrlLinkList()
{
    // The controls go in reverse order of creation, and before the base class destroys the dialog
    // window that is their parent.
    delete m_cancel;
    delete m_ok;
    delete m_link;
    delete m_linkText;
    delete m_name;
    delete m_nameText;
    delete m_list;
    delete m_leave;
    delete m_apply;
    delete m_delete;
    delete m_modify;
    delete m_add;
}

SV::String DlgUrlLinkList::GetNameText() const
{
    return m_name->GetText();
}

SV::String DlgUrlLinkList::GetLinkText() const
{
    return m_link->GetText();
}

void DlgUrlLinkList::ShowWorking()
{
    m_name->SetText(m_working.GetName());
    m_link->SetText(m_working.GetLink());
}

void DlgUrlLinkList::ShowView()
{
    // The fields are refilled from m_working here, so text that was typed but not applied is
    // dropped.
    m_editing = false;
    m_list->Enable();
    m_list->SetNoSelection();
    if (!m_working.GetName().IsEmpty()) m_list->SelectEntry(m_working.GetName());
    ShowWorking();
    m_name->Disable();
    m_link->Disable();
    m_add->Show();
    m_modify->Show();
    m_delete->Show();
    m_apply->Hide();
    m_leave->Hide();
    m_modify->Enable(m_links.HasActive());
    m_delete->Enable(m_links.HasActive());
    m_ok->Enable();
    m_cancel->Enable();
}

void DlgUrlLinkList::ShowEdit()
{
    // With the list, OK and Cancel locked, Apply and Leave are the buttons that end an edit.
    m_editing = true;
    m_list->Disable();
    ShowWorking();
    m_name->Enable();
    m_link->Enable();
    m_add->Hide();
    m_modify->Hide();
    m_delete->Hide();
    m_apply->Show();
    m_leave->Show();
    m_ok->Disable();
    m_cancel->Disable();
}

void DlgUrlLinkList::Message(const SV::String& text)
{
    SV::MessBox(this, SV::WB_OK, GetText(), text).Execute();
}

bool DlgUrlLinkList::Question(const SV::String& text)
{
    return SV::MessBox(this, SV::WB_YES_NO, GetText(), text).Execute() == SV::RET_YES;
}

bool DlgUrlLinkList::InListBox(const SV::String& name) const
{
    // This asks the list box and not the vector, so code that adds, renames or removes a link must
    // change both.
    return m_list->GetEntryPos(name) != SV::LISTBOX_ENTRY_NOTFOUND;
}

int32_t DlgUrlLinkList::SelectHdl(SV::ListBox*)
{
    const SV::String name = m_list->GetSelectEntry();
    for (const UrlLink& l : m_links.GetLinks())
        if (l.GetName() == name) {
            m_name->SetText(l.GetName());
            m_link->SetText(l.GetLink());
            break;
        }
    return 1;
}

void DlgUrlLinkList::ApplyAdd()
{
    // A refused name returns without ShowView, so the dialog stays in the edit state and the typed
    // text remains in the fields.
    m_working = UrlLink(m_name->GetText(), m_link->GetText());
    const SV::String name = m_working.GetName();
    if (name.IsEmpty()) {
        Message(SV::String("Please specify an unique name for the URL link."));
        return;
    }
    if (!InListBox(name)) {
        m_links.GetLinks().push_back(m_working);
        m_list->InsertEntry(name);
        ShowView();
        return;
    }
    SV::String text("Link name '");
    text += name;
    text += "' already exists in the list.\nUpdate the existing link entry?";
    if (SV::MessBox(this, SV::WB_YES_NO, GetText(), text).Execute() == SV::RET_NO) return;
    // Every link of that name is overwritten. The list box needs no change, as the name is already
    // in it.
    for (UrlLink& l : m_links.GetLinks())
        if (l.GetName() == name) l = m_working;
    ShowView();
}

void DlgUrlLinkList::ApplyModify()
{
    if (!m_links.HasActive()) return;
    m_working = UrlLink(m_name->GetText(), m_link->GetText());
    const UrlLink old = m_links.GetActive();
    // An unchanged name skips both checks; otherwise InListBox would find the link's own entry and
    // refuse a change of the link text alone.
    if (m_working.GetName() != old.GetName()) {
        if (m_working.GetName().IsEmpty()) {
            Message(SV::String("Please specify an unique name for the URL link."));
            return;
        }
        if (InListBox(m_working.GetName())) {
            Message(SV::String("Link name '") + m_working.GetName() +
                    "' already exists in list.\nPlease choose a different name.");
            return;
        }
        m_list->RemoveEntry(old.GetName());
        m_list->InsertEntry(m_working.GetName());
    }
    // The stored link of the active one changes with it.
    for (UrlLink& l : m_links.GetLinks())
        if (l.GetName() == old.GetName()) {
            l = m_working;
            break;
        }
    m_links.SetActive(m_working);
    ShowView();
}

void DlgUrlLinkList::Delete()
{
    if (!m_links.HasActive()) return;
    m_working = m_links.GetActive();
    if (!Question(SV::String("Delete link '") + m_working.GetName() + "' ?")) return;
    std::vector<UrlLink>& links = m_links.GetLinks();
    for (size_t i = 0; i < links.size(); ++i) {
        if (links[i].GetName() != m_working.GetName()) continue;
        links.erase(links.begin() + long(i));
        m_list->RemoveEntry(m_working.GetName());
        // The active link moves to a neighbour, looked up after the erase: with A, B, C, deleting
        // B (i = 1) makes A active and deleting A (i = 0) makes B active. Deleting the only link
        // sets an empty one.
        if (i > 0)
            m_links.SetActive(links[i - 1]);
        else if (!links.empty())
            m_links.SetActive(links.front());
        else
            m_links.SetActive(UrlLink());
        break;
    }
    m_working = m_links.GetActive();
    ShowView();
}

int32_t DlgUrlLinkList::ClickHdl(SV::PushButton* button)
{
    if (button == m_add) {
        // ShowEdit fills the fields from m_working, so the working link must be set first.
        // m_adding tells a later Apply which of the two paths to take.
        m_working = UrlLink();
        m_adding = true;
        ShowEdit();
    } else if (button == m_modify) {
        if (!m_links.HasActive()) return 1;
        m_working = m_links.GetActive();
        m_adding = false;
        ShowEdit();
    } else if (button == m_delete) {
        Delete();
    } else if (button == m_apply) {
        if (m_adding)
            ApplyAdd();
        else
            ApplyModify();
    } else if (button == m_leave) {
        if (m_links.HasActive()) m_working = m_links.GetActive();
        ShowView();
    }
    return 1;
}
