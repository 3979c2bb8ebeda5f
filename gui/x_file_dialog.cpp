/*
 * Lets the user choose files through the window library's dialog and turns the outcome into paths.
 * MultiFileDialog only stores settings; each Execute builds a fresh library dialog from them and
 * attaches a Hook, which writes the chosen paths and filter index back while the dialog runs. The
 * caller's own handlers are called from that Hook, after the results are stored, so they can read
 * them from the MultiFileDialog. FollowTypedExtension works separately, on a library dialog that
 * already holds a path, and brings file name and filter into line.
 */
#include "gui/x_file_dialog.h"

#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"

#include <string>

// The toolkit's dialog places itself over its parent window (centred), so
// no further placement is needed here.
XFileDialog::XFileDialog(SV::Window* parent, const SV::ResId& resId) : SV::FileDialog(parent, resId)
{
}

XFileDialog::XFileDialog(SV::Window* parent, unsigned short style) : SV::FileDialog(parent, style)
{
}

namespace {

// The extensions of a filter's patterns, without their dots.
std::vector<SV::String> Extensions(const SV::String& wildcard)
{
    // The pattern order is kept, because FollowTypedExtension appends the first entry. Only the
    // part after the last dot counts: "*.txt;*.csv" gives txt and csv, "*.tar.gz" gives gz, and
    // "*.*" or a pattern without a dot gives nothing.
    std::vector<SV::String> out;
    const uint16_t n = wildcard.GetTokenCount(';');
    for (uint16_t i = 0; i < n; ++i) {
        std::string pattern = wildcard.GetToken(i, ';').StdString();
        const size_t dot = pattern.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string ext = pattern.substr(dot + 1);
        if (ext.empty() || ext.find_first_of("*?") != std::string::npos) continue;
        out.push_back(SV::String(ext.c_str()));
    }
    return out;
}

bool HasExtension(const SV::FileDialog& dialog, uint16_t filter, const SV::String& ext)
{
    for (const SV::String& e : Extensions(dialog.GetFilterWildcard(filter)))
        if (e.IEquals(ext)) return true;
    return false;
}

} // namespace

// Tries the current filter, then all filters in order, and appends an extension only when none
// matches. With the single filter "*.txt;*.csv", "a.csv" stays as it is, while "a" becomes "a.txt"
// and "a.b" becomes "a.b.txt".
SV::String FollowTypedExtension(SV::FileDialog& dialog)
{
    SV::String path = dialog.GetPath();
    const uint16_t count = dialog.GetFilterCount();
    if (path.IsEmpty() || count == 0) return path;
    // Stays 0, the first filter, when the dialog's current name matches none in the list.
    uint16_t current = 0;
    for (uint16_t i = 0; i < count; ++i)
        if (dialog.GetFilterName(i).Equals(dialog.GetCurFilter())) current = i;
    // The typed name's extension: after the last dot of the name, which is
    // no leading dot.
    const std::string name = SV::DirEntry(path).GetName().StdString();
    const size_t dot = name.rfind('.');
    const SV::String ext = dot == std::string::npos || dot == 0
                               ? SV::String()
                               : SV::String(name.substr(dot + 1).c_str());
    if (!ext.IsEmpty()) {
        // Asked before the search over all filters, so an extension shared by several filters does
        // not move the user's choice to an earlier one.
        if (HasExtension(dialog, current, ext)) return path;
        for (uint16_t i = 0; i < count; ++i)
            if (HasExtension(dialog, i, ext)) {
                dialog.SetCurFilter(dialog.GetFilterName(i));
                return path;
            }
    }
    const std::vector<SV::String> own = Extensions(dialog.GetFilterWildcard(current));
    // A filter such as "*.*" has no extension to offer, so the name stays as typed.
    if (own.empty()) return path;
    // A name typed with a trailing dot has an empty extension and comes through here: "data."
    // becomes "data.txt", not "data..txt".
    if (!path.IsEmpty() && path.GetChar(path.Len() - 1) != '.') path += '.';
    path += own.front();
    dialog.SetPath(path);
    return path;
}

// Receives the window library dialog's OK and filter choices while
// MultiFileDialog::Execute runs.
struct MultiFileDialog::Hook : public SV::LinkHdl
{
    // Both are references to objects the Hook does not own, so it must not outlive Execute.
    MultiFileDialog& owner;
    SV::FileDialog& dialog;
    Hook(MultiFileDialog& o, SV::FileDialog& d) : owner(o), dialog(d) {}

    // Returns 1 to accept the choice and 0 to refuse it. A refusal after the files were collected
    // empties the list again, so that no refused name remains in it.
    int32_t OkHdl(void*)
    {
        const std::vector<SV::String>& chosen = dialog.GetPathList();
        if (chosen.empty()) return 0;
        const SV::String dir = SV::DirEntry(chosen.front()).GetPath().GetFull();
        // SetPath empties the file list, so it has to run before the loop that fills it. It also
        // keeps the folder as the start folder of the next Execute.
        owner.SetPath(dir);
        for (const SV::String& f : chosen)
            owner.AddFile(dir, SV::DirEntry(f).GetName());
        if (!(owner.m_style & STYLE_OPEN)) {
            // Saving over an existing file needs the user's yes.
            const SV::DirEntry target(owner.m_files.front());
            // Only the first entry is checked, as a save dialog is opened without multiple
            // selection.
            if (target.Exists()) {
                SV::QueryBox box(owner.m_parent, SV::WB_YES_NO | SV::WB_DEF_NO,
                                 target.GetFull() + " already exists.\nDo you want to replace it?");
                if (box.Execute() != SV::RET_YES) {
                    owner.m_files.clear();
                    return 0;
                }
            }
        }
        // Runs last, with path and files already in place, so that a handler or an override of OK
        // can inspect them and still refuse.
        if (!owner.OK()) {
            owner.m_files.clear();
            return 0;
        }
        return 1;
    }

    int32_t FilterHdl(void*)
    {
        // The library dialog reports a filter by name, while the owner keeps an index. With equal
        // names the first one wins; an unknown name leaves the index alone. FilterSelect follows,
        // so its handler sees the new index.
        const SV::String name = dialog.GetCurFilter();
        for (size_t i = 0; i < owner.m_filters.size(); ++i)
            if (owner.m_filters[i].first.Equals(name)) {
                owner.m_filterIndex = static_cast<unsigned short>(i);
                break;
            }
        owner.FilterSelect();
        return 0;
    }
};

MultiFileDialog::MultiFileDialog(SV::Window* parent, unsigned short style)
    : m_parent(parent), m_style(style)
{
}

MultiFileDialog::MultiFileDialog(const MultiFileDialog&) = default;
MultiFileDialog& MultiFileDialog::operator=(const MultiFileDialog&) = default;
MultiFileDialog::~MultiFileDialog() = default;

short MultiFileDialog::Execute()
{
    const bool open = (m_style & STYLE_OPEN) != 0;
    // A save dialog takes new names; overwriting is asked in the OK hook.
    SV::FileDialog dialog(m_parent, open ? (SV::WB_OPEN | SV::WB_MULTISELECTION) : SV::WB_SAVEAS);
    if (!m_title.IsEmpty()) dialog.SetText(m_title);
    if (!m_defaultExt.IsEmpty()) dialog.SetDefaultExt(m_defaultExt.Copy(0, 4));
    // The filters have to be in the dialog before one of them can be made current by name.
    for (const auto& f : m_filters)
        dialog.AddFilter(f.first, f.second);
    if (m_filterIndex < m_filters.size()) dialog.SetCurFilter(m_filters[m_filterIndex].first);

    // The start folder: the stored path when it is a folder (the folder of
    // the last choice), else its folder; "." for an entry that is no
    // ordinary name.
    const SV::DirEntry start(m_path);
    SV::String dir = start.GetFlag() != SV::FSYS_FLAG_NORMAL ? SV::String(".")
                     : start.IsDir()                         ? start.GetFull()
                                                             : start.GetPath().GetFull();
    if (dir.Len() > 260) dir = dir.Copy(0, 260);
    dialog.SetPath(dir);

    // The dialog's links point at this local object. It is declared after the dialog and so is
    // destroyed first, once Execute has returned.
    Hook hook(*this, dialog);
    dialog.ChangeOKHdl(LINK(&hook, Hook, OkHdl));
    dialog.ChangeFilterSelectHdl(LINK(&hook, Hook, FilterHdl));
    const short result = dialog.Execute();
    return result == 1 ? 1 : 0;
}

void MultiFileDialog::AddFilter(const SV::String& name, const SV::String& pattern,
                                const SV::String&)
{
    m_filters.emplace_back(name, pattern);
}

void MultiFileDialog::RemoveFilter(const SV::String& name)
{
    // Every filter of that name goes, also one directly behind a removed one.
    for (size_t i = 0; i < m_filters.size();) {
        if (!m_filters[i].first.Equals(name)) {
            ++i;
            continue;
        }
        // Keeps the index on the same filter when an earlier one goes, and moves it to the
        // previous one when the current filter goes. With A, B, C and index 2, removing A gives 1
        // (still C), and removing C gives 1 (B). Index 0 cannot go lower.
        if (i == m_filterIndex && m_filterIndex != 0)
            --m_filterIndex;
        else if (i < m_filterIndex)
            --m_filterIndex;
        m_filters.erase(m_filters.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void MultiFileDialog::RemoveAllFilter()
{
    m_filters.clear();
    m_filterIndex = 0;
}

// An unknown name leaves the current filter unchanged.
void MultiFileDialog::SetCurFilter(const SV::String& name)
{
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (m_filters[i].first.Equals(name)) {
            m_filterIndex = static_cast<unsigned short>(i);
            return;
        }
}

SV::String MultiFileDialog::GetCurFilter() const
{
    return m_filterIndex < m_filters.size() ? m_filters[m_filterIndex].first : SV::String();
}

void MultiFileDialog::SetFilterIndex(unsigned short index)
{
    if (index < m_filters.size()) m_filterIndex = index;
}

void MultiFileDialog::SetPath(const SV::String& path)
{
    m_files.clear();
    m_path = path;
}

SV::String MultiFileDialog::GetFile(unsigned short i) const
{
    if (m_files.empty()) return m_path;
    return i < m_files.size() ? m_files[i] : SV::String();
}

void MultiFileDialog::AddFile(const char* directory, const char* name)
{
    SV::DirEntry entry{SV::String(directory)};
    entry += SV::DirEntry(SV::String(name));
    m_files.push_back(entry.GetFull());
}

// Hands back the former link, so a caller can put it back later.
SV::Link MultiFileDialog::ChangeOKHdl(const SV::Link& link)
{
    SV::Link old = m_okHdl;
    m_okHdl = link;
    return old;
}

SV::Link MultiFileDialog::ChangeFilterSelectHdl(const SV::Link& link)
{
    SV::Link old = m_filterSelectHdl;
    m_filterSelectHdl = link;
    return old;
}

void MultiFileDialog::FilterSelect()
{
    if (m_filterSelectHdl.IsSet()) m_filterSelectHdl.Call(this);
}

bool MultiFileDialog::OK()
{
    return !m_okHdl.IsSet() || m_okHdl.Call(this) != 0;
}

// Returns string literals, which the caller must not free. Code 0 has no case of its own and gives
// "unknown error" too.
const char* MultiFileDialog::ErrorText(uint32_t code)
{
    switch (code) {
    case 0x0001:
        return "Invalid struct size";
    case 0x0002:
        return "Can't initialize dialog box";
    case 0x0003:
        return "No template";
    case 0x0004:
        return "No instance handle";
    case 0x0005:
        return "Can't load string";
    case 0x0006:
        return "Can't find resources";
    case 0x0007:
        return "Can't load resources";
    case 0x0008:
        return "Can't lock resources";
    case 0x0009:
    case 0x000A:
        return "Out of memory";
    case 0x000B:
        return "No hook";
    case 0x000C:
        return "RegisterWindowMessage() failed";
    case 0x1001:
        return "Can't load resources";
    case 0x1002:
        return "Error parsing file WIN.INI";
    case 0x1003:
        return "Can't return default printer settings";
    case 0x1004:
        return "Can't load printer driver";
    case 0x1005:
        return "Can't create DEVMODE structure";
    case 0x1006:
        return "Can't init print dialog box";
    case 0x1007:
        return "No printer drivers found";
    case 0x1008:
        return "No default printer";
    case 0x1009:
        return "DEVMODE <-> DEVNAMES mismatch";
    case 0x100A:
        return "Can't create information context";
    case 0x100B:
        return "Printer not found in file WIN.INI";
    case 0x100C:
        return "Default printer has changed";
    case 0x2001:
        return "There are no fonts!";
    case 0x2002:
        return "Max size less than min size";
    case 0x3001:
        return "subclass failure";
    case 0x3002:
        return "Invalid filename";
    case 0x3003:
        return "filename buffer too small";
    case 0x4001:
        return "Invalid buffer";
    case 0xFFFF:
        return "Can't open dialog box";
    default:
        return "unknown error";
    }
}
