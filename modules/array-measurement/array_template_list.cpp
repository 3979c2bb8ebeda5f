/*
 * Shows the templates of the template table in a modal dialog and lets the user import a template
 * file or take an imported one out again. One TemplateImport runs through an import: the file
 * dialog fills its entry, the check reads the file's study and lets the name dialog edit the same
 * entry, then the file is copied and the entry written. Import and removal both read the table
 * anew just before they write it, so the change lands in the stored list and not in the dialog's
 * m_templates. FillList then loads the result, and list box positions serve as indexes into
 * m_templates.
 */
#include "modules/array-measurement/array_template_list.h"

#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "gui/gdi_util.h"
#include "gui/x_file_dialog.h"
#include "modules/array-measurement/array_module.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace {

constexpr const char* kImportTitle = "Import Array Template to List";

// The entry at the list position, null outside.
GridTemplateList::Entry EntryAt(const GridTemplateList& list, uint16_t position)
{
    return position == SV::LISTBOX_ENTRY_NOTFOUND ? nullptr : list.GetEntry(position);
}

// An imported template file: it has a file and no record in the table.
bool IsImportedFile(const GridTemplateList::Entry& entry)
{
    // An entry for which both tests hold counts as a template of the table, so "Remove" stays off
    // for it. A null entry gives false, which lets callers pass the result of EntryAt unchecked.
    return entry && entry->IsExternTemplate() && !entry->IsInternTemplate();
}

// The name without the extension after its last point.
SV::String WithoutLastExtension(const SV::String& name)
{
    // Only the last extension goes: "scan.1.vtf" becomes "scan.1". A name whose only point comes
    // first, such as ".vtf", is kept whole, as cutting it would leave nothing.
    const std::string s = name.StdString();
    const size_t dot = s.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : SV::String(s.substr(0, dot).c_str());
}

// Whether both names are one file on disk (through links and "..").
bool SameFile(const SV::String& a, const SV::String& b)
{
    // The overload with an error code does not throw on a failed lookup. A copy that does not
    // exist yet therefore gives false, and the import goes on to copy the file.
    std::error_code error;
    const bool same = std::filesystem::equivalent(SV::DirEntry(a).GetSystemPath(),
                                                  SV::DirEntry(b).GetSystemPath(), error);
    return !error && same;
}

// The file's study information names the active study: as its active
// study (unique and family id), or among its studies.
bool IsOfActiveStudy(const StudyInfoList& info)
{
    const XApp* app = XApp::Get();
    const Study* study = app ? app->GetActiveStudy() : nullptr;
    if (!study) return false;
    const StudyInfo* active = info.GetActiveStudy();
    // Both ids must agree in either test. The search through the file's studies runs only when its
    // own active study is missing or differs.
    if (active && active->GetUniqueId() == study->GetUniqueId() &&
        active->GetFamilyId() == study->GetFamilyId())
        return true;
    return info.SearchByStudyId(study->GetUniqueId(), study->GetFamilyId()) != nullptr;
}

// The table's list as it stands; a table that is not there yet reads as
// empty. The reader's error is shown with the table's path.
bool ReadTableList(GridTemplateList& list)
{
    const XERROR e = ReadTemplateNames(list);
    if (e == XERR_NONE) return true;
    // The file is looked up only after the read has failed. A missing table is the one failure
    // that passes, with the list emptied so that nothing of the failed read stays in it. With any
    // other failure the caller must not write, or a partly read list would replace the stored one.
    if (accessFile(GetGridTablePath(), 0) == XERR_NOTFOUND) {
        list = GridTemplateList();
        return true;
    }
    XErrorMessage(e, TablePlace(GetGridTablePath()).GetStr());
    return false;
}

bool WriteTableList(GridTemplateList& list)
{
    const XERROR e = WriteTemplateNames(list);
    if (e == XERR_NONE) return true;
    XErrorMessage(e, GetGridTablePath().GetStr());
    return false;
}

} // namespace

bool ShowTemplateListDialog()
{
    std::unique_ptr<DlgTemplateList> dialog;
    {
        // The resources need to be there only while the constructor looks up its controls by
        // ResId, so they go out of scope before the dialog runs.
        ArrayDialogResources resources;
        if (!resources.IsValid()) return false;
        dialog = std::make_unique<DlgTemplateList>(SV::Application::GetAppWindow());
    }
    (void)dialog->Execute();
    // The result of Execute does not matter: import and removal have written the table by then, so
    // closing with Cancel undoes nothing.
    return true;
}

// ------------------------------------------------------------ list dialog

DlgTemplateList::DlgTemplateList(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_list(this, SV::ResId(1)),
      m_import(this, SV::ResId(1)), m_remove(this, SV::ResId(2)), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1))
{
    // The member controls were built from the dialog's resource in the initializer list, so it can
    // be freed only here.
    FreeResource();
    m_import.ChangeClickHdl(LINK(this, DlgTemplateList, ImportHdl));
    m_remove.ChangeClickHdl(LINK(this, DlgTemplateList, RemoveHdl));
    m_list.ChangeSelectHdl(LINK(this, DlgTemplateList, SelectHdl));
    if (parent) GdiUtil::CenterOnParent(*this);
    FillList();
}

DlgTemplateList::~DlgTemplateList() = default;

void DlgTemplateList::FillList()
{
    m_list.Clear();
    const XERROR e = ReadTemplateNames(m_templates);
    if (e != XERR_NONE) {
        // The kept list is emptied along with the box, so that position lookups and the name check
        // of an import do not work on entries from before the failed read.
        m_templates = GridTemplateList();
        XErrorMessage(e, TablePlace(GetGridTablePath()).GetStr());
    } else {
        for (int i = 0; i < m_templates.GetCount(); ++i)
            if (const GridTemplateList::Entry entry = m_templates.GetEntry(i))
                m_list.InsertEntry(entry->GetName());
    }
    // The refilled box has no selection yet. A caller that selects an entry afterwards follows
    // with EnableRemove.
    m_remove.Disable();
}

void DlgTemplateList::EnableRemove()
{
    m_remove.Enable(IsImportedFile(EntryAt(m_templates, m_list.GetSelectEntryPos())));
}

int32_t DlgTemplateList::SelectHdl(SV::ListBox*)
{
    EnableRemove();
    return 1;
}

int32_t DlgTemplateList::ImportHdl(SV::PushButton*)
{
    TemplateImport import;
    import.dialog = this;
    const uint16_t selected = m_list.GetSelectEntryPos();
    import.position =
        selected == SV::LISTBOX_ENTRY_NOTFOUND ? m_templates.GetCount() : int(selected);
    if (!ImportTemplateToList(import)) return 1;
    FillList();
    // With five templates and none selected, position 5 appends; the refilled count is 6, so
    // min(5, 5) selects the new entry. An empty list gives -1 and selects nothing.
    const int shown = std::min(import.position, m_templates.GetCount() - 1);
    if (shown >= 0) m_list.SelectEntryPos(uint16_t(shown));
    EnableRemove();
    return 1;
}

int32_t DlgTemplateList::RemoveHdl(SV::PushButton*)
{
    const uint16_t selected = m_list.GetSelectEntryPos();
    const GridTemplateList::Entry entry = EntryAt(m_templates, selected);
    if (!IsImportedFile(entry)) return 1;
    SV::String question("Remove the array template '");
    question += entry->GetName();
    question += "' from the list?\nThe template file stays in the configuration folder.";
    if (SV::QueryBox(this, SV::WB_YES_NO | SV::WB_DEF_NO, question).Execute() != SV::RET_YES)
        return 1;
    // The table as it stands now, less the entry of that name and file.
    GridTemplateList table;
    if (!ReadTableList(table)) return 1;
    bool removed = false;
    // The entry is searched by name and file because the table read just now may be in another
    // order than the list on screen. The loop stops at the first entry removed.
    for (int i = 0; i < table.GetCount() && !removed; ++i) {
        const GridTemplateList::Entry e = table.GetEntry(i);
        if (IsImportedFile(e) && e->GetName() == entry->GetName() &&
            e->GetFile() == entry->GetFile())
            removed = table.RemoveEntry(i);
    }
    // When no entry matched, nothing is written and the refill below just shows the table as it
    // is. After a failed write the list on screen stays unchanged.
    if (removed && !WriteTableList(table)) return 1;
    FillList();
    // Removing the last of four entries (position 3) leaves three, so min(3, 2) selects the new
    // last one.
    const int shown = std::min(int(selected), m_templates.GetCount() - 1);
    if (shown >= 0) m_list.SelectEntryPos(uint16_t(shown));
    EnableRemove();
    return 1;
}

// ------------------------------------------------------------ name dialog

DlgTemplateName::DlgTemplateName(SV::Window* parent, const GridTemplateList& list,
                                 GridTemplate& entry)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_fileLabel(this, SV::ResId(1)),
      m_path(this, SV::ResId(2)), m_nameLabel(this, SV::ResId(3)), m_name(this, SV::ResId(1)),
      m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1)), m_list(list), m_entry(entry)
{
    FreeResource();
    if (parent) GdiUtil::CenterOnParent(*this);
    // The dialog keeps references to the list and the entry, so both must outlive it.
    m_path.SetText(entry.GetFile());
    m_name.SetText(entry.GetName());
}

DlgTemplateName::~DlgTemplateName() = default;

long DlgTemplateName::OK()
{
    const SV::String name = m_name.GetText();
    // A name already in the list returns 0 and leaves the entry as it was, so the user can try
    // another.
    if (m_list.GetEntryWithName(name)) {
        SV::String text("An array template with name '");
        text += name;
        text += "' already exist.\nPlease choose an unique name for the array template!";
        SV::ErrorBox(this, SV::WB_OK, text).Execute();
        return 0;
    }
    m_entry.SetName(name);
    return 1;
}

// ------------------------------------------------------------ the import

bool AskTemplateFile(TemplateImport& import)
{
    XApp* app = XApp::Get();
    XFileDialog dialog(import.dialog, 0x1120);
    dialog.SetText(SV::String(kImportTitle));
    dialog.AddFilter(SV::String("VEXA Template Format"), SV::String("*.vtf"), SV::String("VATF"));
    SV::String path, filter;
    const bool last = app && app->GetLastUsedPath(path, filter, XApp::USEDPATH_IMPORT);
    const SV::DirEntry lastEntry(path);
    if (last && !path.IsEmpty() && lastEntry.IsValid() && !lastEntry.GetName().IsEmpty()) {
        dialog.SetDefaultExt(lastEntry.GetExtension());
        dialog.SetPath(path);
        dialog.SetCurFilter(filter);
    } else {
        dialog.SetDefaultExt(SV::String("*.vtf"));
    }
    if (dialog.Execute() != 1) return false;
    const SV::String chosen = dialog.GetPath();
    // The path is remembered as soon as it is chosen, so also when the file is refused later.
    if (app) app->SetLastUsedPath(chosen, dialog.GetCurFilter(), XApp::USEDPATH_IMPORT, 0x2000);
    import.entry.SetFile(chosen);
    import.entry.SetIdentifier(SV::String());
    import.entry.SetName(WithoutLastExtension(SV::DirEntry(chosen).GetName()));
    return true;
}

bool CheckTemplateFile(TemplateImport& import)
{
    XApp* app = XApp::Get();
    if (!app) return false;
    const SV::String file = import.entry.GetFile();
    {
        // The scratch evaluation serves only to read the study information and is gone before the
        // name dialog opens.
        std::unique_ptr<XData> scratch(new (std::nothrow) XData(app, 1, false));
        if (!scratch) {
            XErrorMessage(XERR_MEMORY, kImportTitle);
            return false;
        }
        // Three ways of failing to reach the file become one open error. Any other failure, and a
        // readable file of another study, becomes a format error; the study is looked at only
        // after a successful load.
        XERROR e = scratch->LoadInfo(file);
        if (e == XERR_OPEN || e == XERR_NOTFOUND || e == XERR_ACCESS)
            e = XERR_OPEN;
        else if (e != XERR_NONE || !IsOfActiveStudy(scratch->GetStudyInfo()))
            e = XERR_BADFORMAT;
        if (e != XERR_NONE) {
            XErrorMessage(e, file.GetStr());
            return false;
        }
    }
    std::unique_ptr<DlgTemplateName> dialog;
    {
        ArrayDialogResources resources;
        if (!resources.IsValid() || !import.dialog) return false;
        dialog = std::make_unique<DlgTemplateName>(import.dialog, import.dialog->GetTemplateList(),
                                                   import.entry);
    }
    return dialog->Execute() == SV::RET_OK;
}

bool ImportTemplateToList(TemplateImport& import)
{
    // Nothing on disk changes before the file has been checked and its name confirmed.
    if (!AskTemplateFile(import) || !CheckTemplateFile(import)) return false;
    // The copy in the configuration folder (the template table's), under
    // the file's own name.
    const SV::String source = import.entry.GetFile();
    SV::DirEntry target(SV::DirEntry(GetGridTablePath()).GetPath());
    target += SV::DirEntry(SV::DirEntry(source).GetName());
    const SV::String copy = target.GetFull();
    // True only when the copy creates a file that was not there. The clean-up at the end depends
    // on it: a replaced file, or one chosen in the configuration folder itself, must not be
    // deleted when the table write fails.
    bool newCopy = false;
    if (!SameFile(source, copy)) {
        if (target.Exists()) {
            SV::String question("The file '");
            question += copy;
            question += "' already exists.\nDo you want to replace it?";
            if (SV::QueryBox(import.dialog, SV::WB_YES_NO | SV::WB_DEF_NO, question).Execute() !=
                SV::RET_YES)
                return false;
        } else {
            newCopy = true;
        }
        XERROR e = copyFile(source, copy);
        if (e != XERR_NONE) {
            // The copy's own words for what went wrong, else a write error.
            if (e != XERR_ACCESS && e != XERR_NOTFOUND) e = XERR_WRITE;
            XErrorMessage(e, copy.GetStr());
            return false;
        }
    }
    import.entry.SetFile(copy);

    // The entry into the table as it stands now.
    GridTemplateList table;
    bool written = ReadTableList(table);
    if (written) {
        table.InsertEntry(std::make_shared<GridTemplate>(import.entry), import.position);
        written = WriteTableList(table);
    }
    if (!written && newCopy) (void)killFile(copy);
    return written;
}
