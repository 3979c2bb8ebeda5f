/*
 * Lets the user edit the image search path as a list of folders, filled from a browser that walks
 * the folder tree. SetCurrentFolder() is the centre: it rebuilds the browser rows and m_paths side
 * by side, and the handlers translate a selected row back into a folder through m_paths. An empty
 * path stands for the working folder throughout, shown as CURRENT_ENTRY and written as ".". The
 * handlers finish with UpdateButtons(), and VexaApp::EditImageSearchPath() takes over the result
 * only when the dialog is confirmed.
 */
#include "app/dlg_image_path.h"

#include "app/image_path_search.h"
#include "app/vexa_app.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr uint16_t kTextWidth = 44;
const char kIndent[] = "    ";

// Makes a folder absolute and removes "." and ".." by text alone, without following links:
// "/data/a/../b" becomes "/data/b". If the absolute path cannot be formed, the folder comes back
// unchanged.
SV::String Absolute(const SV::String& folder)
{
    std::error_code error;
    const std::filesystem::path full =
        std::filesystem::absolute(SV::DirEntry(folder).GetSystemPath(), error);
    return error ? folder : SV::String(full.lexically_normal().string().c_str());
}

} // namespace

DlgImagePath2::DlgImagePath2(SV::Window* parent, const SV::String& searchPath, bool subfolders,
                             const SV::String& start)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_IMAGE_PATH, SV::RSC_MODALDIALOG, nullptr)),
      m_list(this, SV::ResId(1)), m_subfolders(this, SV::ResId(1)), m_browser(this, SV::ResId(2)),
      m_currentText(this, SV::ResId(1)), m_listLabel(this, SV::ResId(2)),
      m_browserLabel(this, SV::ResId(3)), m_add(this, SV::ResId(1)), m_delete(this, SV::ResId(2)),
      m_ok(this, SV::ResId(1)), m_cancel(this, SV::ResId(1))
{
    FreeResource();
    // The list is filled before SetCurrentFolder() runs below, because UpdateButtons() looks the
    // current folder up in it.
    for (const SV::String& folder : ImagePathSearch::SplitPath(searchPath))
        if (!folder.Equals(".")) m_list.InsertEntry(folder);
    m_subfolders.Check(subfolders);
    m_browser.ChangeSelectHdl(LINK(this, DlgImagePath2, BrowserSelectHdl));
    m_list.ChangeSelectHdl(LINK(this, DlgImagePath2, ListSelectHdl));
    m_add.ChangeClickHdl(LINK(this, DlgImagePath2, AddHdl));
    m_delete.ChangeClickHdl(LINK(this, DlgImagePath2, DeleteHdl));
    SV::String first = start;
    if (first.IsEmpty()) first = SV::System::FindFolder(SV::System::FOLDER_DOCUMENTS);
    const SV::DirEntry entry(first);
    // A start that is not a folder, such as a file, is replaced by the folder it lies in.
    SetCurrentFolder(entry.IsDir() ? first : entry.GetPath().GetFull());
    if (parent) CenterOnParent();
}

SV::String DlgImagePath2::EntryOf(const SV::String& path) const
{
    return path.IsEmpty() ? SV::String(CURRENT_ENTRY) : path;
}

SV::String DlgImagePath2::ShortText(const SV::String& folder, uint16_t width)
{
    // The width is compared after "~" is doubled, so the doubled characters count. Widths below 8
    // leave the text uncut.
    SV::String text = folder;
    text.SearchAndReplaceAll("~", "~~");
    if (text.Len() <= width || width < 8) return text;
    // The start and the end of the path with "..." between them.
    const uint16_t head = uint16_t(width / 3);
    // Head, dots and tail add up to the width: for 44 that is 14 + 3 + 27, so the end of the path
    // keeps the larger share.
    const uint16_t tail = uint16_t(width - head - 3);
    return text.Copy(0, head) + "..." + text.Copy(uint16_t(text.Len() - tail));
}

// Each InsertEntry() here is paired with a push_back() to m_paths, as BrowserSelectHdl() uses the
// row number as index. For "/data/img" the rows are the working folder, the root, "data" indented
// by 4, "img" by 8, and then its subfolders by 12.
void DlgImagePath2::SetCurrentFolder(const SV::String& folder)
{
    m_current = folder.IsEmpty() ? SV::String() : Absolute(folder);
    m_browser.Clear();
    m_paths.clear();
    m_browser.InsertEntry(SV::String(CURRENT_ENTRY));
    m_paths.push_back(SV::String());
    // The levels of the current folder, each indented one step further.
    const SV::String shown = m_current.IsEmpty() ? Absolute(SV::String(".")) : m_current;
    std::vector<SV::String> levels;
    // Climbs from the folder to the root, putting each parent in front so that the root comes
    // first. A root may be its own parent, hence the comparison that ends the loop.
    for (SV::DirEntry e(shown);; e = e.GetPath()) {
        levels.insert(levels.begin(), e.GetFull());
        if (e.GetFlag() != SV::FSYS_FLAG_NORMAL || e.GetPath().GetFull().Equals(e.GetFull())) break;
    }
    SV::String indent;
    for (const SV::String& level : levels) {
        const SV::String name = SV::DirEntry(level).GetName();
        // A level without a name, as a root can be, is shown by its full path so that its row is
        // not blank.
        m_browser.InsertEntry(indent + (name.IsEmpty() ? level : name));
        m_paths.push_back(level);
        indent += kIndent;
    }
    const SV::Dir subfolders(SV::DirEntry(shown), SV::FSYS_KIND_DIR);
    for (uint16_t i = 0; i < subfolders.Count(); ++i) {
        const SV::String name = subfolders[i].GetName();
        if (name.Equals(".") || name.Equals("..")) continue;
        m_browser.InsertEntry(indent + name);
        m_paths.push_back(subfolders[i].GetFull());
    }
    m_currentText.SetText(
        ShortText(m_current.IsEmpty() ? SV::String(CURRENT_ENTRY) : m_current, kTextWidth));
    UpdateButtons();
}

void DlgImagePath2::UpdateButtons()
{
    const bool chosen = m_browser.GetSelectEntryCount() > 0;
    // Add needs a selected row and a folder not yet in the list, which keeps duplicates out.
    m_add.Enable(chosen && m_list.GetEntryPos(EntryOf(m_current)) == SV::LISTBOX_ENTRY_NOTFOUND);
    m_delete.Enable(m_list.GetSelectEntryCount() > 0);
}

int32_t DlgImagePath2::BrowserSelectHdl(SV::ListBox*)
{
    const uint16_t pos = m_browser.GetSelectEntryPos();
    if (pos >= m_paths.size()) return 0;
    // Must be a copy: SetCurrentFolder() clears m_paths, and a reference into it would dangle.
    const SV::String path = m_paths[pos];
    if (!path.Equals(m_current)) {
        SetCurrentFolder(path);
        // The chosen folder stays selected in the refilled list.
        for (uint16_t i = 0; i < m_paths.size(); ++i)
            if (m_paths[i].Equals(m_current) && (i > 0 || m_current.IsEmpty())) {
                m_browser.SelectEntryPos(i);
                break;
            }
    }
    // SetCurrentFolder() updated the buttons while the refilled browser had no selection; only
    // after the row is selected again can Add be enabled.
    UpdateButtons();
    return 0;
}

int32_t DlgImagePath2::ListSelectHdl(SV::ListBox*)
{
    UpdateButtons();
    return 0;
}

int32_t DlgImagePath2::AddHdl(SV::PushButton*)
{
    const SV::String entry = EntryOf(m_current);
    if (m_list.GetEntryPos(entry) == SV::LISTBOX_ENTRY_NOTFOUND) m_list.InsertEntry(entry);
    UpdateButtons();
    return 0;
}

int32_t DlgImagePath2::DeleteHdl(SV::PushButton*)
{
    // Removing an entry shifts those behind it, so the first selected position is asked for afresh
    // each time.
    while (m_list.GetSelectEntryCount() > 0)
        m_list.RemoveEntry(m_list.GetSelectEntryPos(0));
    UpdateButtons();
    return 0;
}

SV::String DlgImagePath2::GetSearchPath() const
{
    SV::String path;
    for (uint16_t i = 0; i < m_list.GetEntryCount(); ++i) {
        const SV::String entry = m_list.GetEntry(i);
        // The entries "/data" and CURRENT_ENTRY give "/data;.;"; an empty list gives an empty
        // path.
        path += (entry.Equals(CURRENT_ENTRY) ? SV::String(".") : entry) + ";";
    }
    return path;
}

bool VexaApp::EditImageSearchPath()
{
    SV::String start;
    if (!rawDataPath_.IsEmpty()) {
        const SV::DirEntry raw(rawDataPath_);
        // Browsing starts at the raw data folder, or at the folder holding the raw data file. With
        // no raw data path, start stays empty and the dialog falls back to the documents folder.
        start = raw.IsDir() ? raw.GetFull() : raw.GetPath().GetFull();
    }
    DlgImagePath2 dialog(GetAppWindow(), dataPath_, subDirDataPath_, start);
    if (dialog.Execute() != 1) return false;
    dataPath_ = dialog.GetSearchPath();
    subDirDataPath_ = dialog.GetSubfolders();
    return true;
}
