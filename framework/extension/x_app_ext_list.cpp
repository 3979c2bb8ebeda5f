/*
 * Owns loaded extensions as raw pointers in display order, with one of them optionally active, and
 * passes application-wide calls on to them in that order. LinkExtensionModule produces an
 * extension from its module file, Append hands it to the list, and the unlink methods take it out
 * through DeActivate and DeleteExtension. That order matters: the active pointer is dropped before
 * the object dies, and the object dies before its library is released. Link results become texts
 * in LinkErrorText, and LinkMessages gathers them so that one box can show them all.
 */
#include "framework/extension/x_app_ext_list.h"

#include "base/persist/dynamic_library.h"
#include "framework/extension/x_app_extension.h"
#include "platform/sv/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Deletes what is still in the list but does not call Terminate; UnlinkAll does both. DeActivate
// is virtual, yet during destruction the version of this class runs, so an override in a derived
// list is not reached from here.
XAppExtList::~XAppExtList()
{
    for (XAppExtension* e : entries_)
        UnlinkExtension(e, nullptr);
    entries_.clear();
}

void XAppExtList::DeActivate(XAppExtension* const& entry, SV::Window*)
{
    if (m_active == entry) m_active = nullptr;
}

// Gives the index of the first match, so with two entries of the same identifier the earlier one
// in display order is found; -1 means none.
int XAppExtList::FindModule(const SV::String& identifier) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->GetIdentifier().IEquals(identifier)) return int(i);
    return -1;
}

XAppExtension* XAppExtList::XExtAtIdentifier(const SV::String& identifier) const
{
    int i = FindModule(identifier);
    // The sign is tested before the cast, because -1 as size_t would index far outside the vector.
    return i < 0 ? nullptr : entries_[size_t(i)];
}

// Separators answer -1 here, so a search for -1 can return a separator as well as an extension.
XAppExtension* XAppExtList::XExtAtXId(short xid) const
{
    for (XAppExtension* e : entries_)
        if (e->XId() == xid) return e;
    return nullptr;
}

void XAppExtList::MoveTo(unsigned from, unsigned to)
{
    // Both positions must exist beforehand. The parameters are unsigned, so a negative argument
    // arrives as a huge number and is ignored too.
    if (from >= entries_.size() || to >= entries_.size()) return;
    XAppExtension* e = entries_[from];
    entries_.erase(entries_.begin() + from);
    // The target counts in the list after the removal, so the entry ends up exactly at index to.
    // With A B C D, from 0 and to 2, the erase leaves B C D and the insert gives B C A D.
    entries_.insert(entries_.begin() + to, e);
}

void XAppExtList::TerminateAll()
{
    for (XAppExtension* e : entries_)
        e->Terminate();
}

void XAppExtList::AcquireAll(SV::Window* mainWindow)
{
    for (XAppExtension* e : entries_)
        e->Acquire(mainWindow);
}

void XAppExtList::MsgToAll(short from, int msg, XParam param, XData* data) const
{
    for (XAppExtension* e : entries_)
        e->ReceiveMessage(from, msg, param, data);
}

void XAppExtList::MsgDeleteToAll(XData* data) const
{
    for (XAppExtension* e : entries_)
        e->ReceiveDeleteMessage(data);
}

// Asks the extensions in order until one gives a non-zero result; later ones do not see the
// command. Zero therefore means that nobody answered.
XParam XAppExtList::CmdToAny(int cmd, XParam param, XData* data) const
{
    for (XAppExtension* e : entries_)
        if (XParam r = e->ReceiveCommand(cmd, param, data)) return r;
    return 0;
}

void XAppExtList::PaintOverlaysAll(short kind, XOutput& output, XData& data)
{
    for (XAppExtension* e : entries_)
        e->PaintOverlays(kind, output, data);
}

void XAppExtList::ChangeObserverLinks(const XObserverCommand& command) const
{
    for (XAppExtension* e : entries_)
        e->ChangeObserverLinks(command);
}

// Parts created by extensions ahead of the failing one stay in the evaluation; nothing is rolled
// back.
XERROR XAppExtList::CreateMissingDocData(XData& data) const
{
    for (XAppExtension* e : entries_)
        if (int error = e->CreateMissingDocData(data)) return XERROR(error);
    return XERROR(0);
}

void XAppExtList::RegistrateDataAll(XLoadList* list, XData* data, short access) const
{
    for (XAppExtension* e : entries_)
        e->RegistrateData(list, data, access);
}

void XAppExtList::LoadConfigAll(XData& data, short access) const
{
    for (XAppExtension* e : entries_)
        e->LoadConfig(data, access);
}

void XAppExtList::SaveConfigAll(const XData& data, short access) const
{
    for (XAppExtension* e : entries_)
        e->SaveConfig(data, access);
}

void XAppExtList::PrintOverlaysAll(short kind, XPrinter& printer, XData& data) const
{
    for (XAppExtension* e : entries_)
        e->PrintOverlays(kind, printer, data);
}

void XAppExtList::TerminateExt(XAppExtension* entry)
{
    entry->Terminate();
}

// Leaves the pointer in entries_, so the caller must erase it or clear the list afterwards.
// DeActivate comes first because it compares m_active with a pointer that must still be valid for
// overrides.
void XAppExtList::UnlinkExtension(XAppExtension* entry, SV::Window* mainWindow)
{
    DeActivate(entry, mainWindow);
    DeleteExtension(entry);
}

void DeleteExtension(XAppExtension* extension)
{
    if (!extension) return;
    // A copy, not a reference: the extension's own handle goes with the extension, and the module
    // code must stay loaded until its destructor has returned.
    DynamicLibrary keep = extension->GetLibrary();
    delete extension;
    // keep is released here, after the destructor's code has run.
}

// Terminates and deletes every entry; separators have no module behind them and skip Terminate.
// Until the final clear the vector still holds pointers to deleted entries, so nothing called from
// the loop may walk the list.
void XAppExtList::UnlinkAll(SV::Window* mainWindow)
{
    for (XAppExtension* e : entries_) {
        if (e->IsSeparator()) {
            DeActivate(e, mainWindow);
            DeleteExtension(e);
            continue;
        }
        TerminateExt(e);
        UnlinkExtension(e, mainWindow);
    }
    entries_.clear();
}

void XAppExtList::RemoveAllLoadedXExtsNotInModuleList(const std::vector<XModule*>* modules,
                                                      SV::Window* mainWindow)
{
    // The index advances only past a kept entry, since an erase moves the next one into its place.
    // With A, separator, B and only A listed: A is kept and i becomes 1, the separator is erased,
    // B is now at 1 and is erased as well, and the loop ends at size 1.
    for (size_t i = 0; i < entries_.size();) {
        XAppExtension* e = entries_[i];
        if (e->IsSeparator()) {
            DeActivate(e, mainWindow);
            DeleteExtension(e);
            entries_.erase(entries_.begin() + long(i));
            continue;
        }
        // Runs before the decision, so a kept extension has been terminated too.
        TerminateExt(e);
        // One name may come from two module files ("Histogram"): both must
        // agree for the loaded extension to serve the new study.
        bool listed = modules && std::any_of(modules->begin(), modules->end(), [e](XModule* m) {
                          // With an empty folder both paths shrink to their file names, so the
                          // folder and the .dll or .so ending make no difference:
                          // "C:\mod\Histo.dll" and "/opt/lib/Histo.so" both compare as "Histo.so".
                          // A null module list matches nothing, which removes every entry.
                          return m->GetIdentifier().IEquals(e->GetIdentifier()) &&
                                 ResolveModuleFile(m->GetCodeDLL(), SV::String())
                                     .IEquals(ResolveModuleFile(e->GetLibraryPath(), SV::String()));
                      });
        // InitGlp is asked while linking, with the study of that moment. A kept GLP extension
        // would carry that answer into the next study, so it is unlinked even when listed.
        if (listed && !e->HasSomeFlags(XAppExtension::FLAG_GLP | XAppExtension::FLAG_RELOAD)) {
            ++i;
            continue;
        }
        UnlinkExtension(e, mainWindow);
        entries_.erase(entries_.begin() + long(i));
    }
}

// Drops any directory in file, whichever slash it uses, and puts the name into folder:
// "C:\mods\Histo.DLL" with "/opt/x" becomes "/opt/x/Histo.so". Names with another ending keep it.
SV::String ResolveModuleFile(const SV::String& file, const SV::String& folder)
{
    std::string name = file.StdString();
    size_t slash = name.find_last_of("/\\");
    bool bare = slash == std::string::npos;
    if (!bare) name = name.substr(slash + 1);
    // More than four characters, so that a name consisting of just ".dll" is not cut down to
    // nothing.
    if (name.size() > 4) {
        std::string ext = name.substr(name.size() - 4);
        // Setting bit 0x20 turns ASCII capitals into small letters and leaves the dot (0x2E)
        // alone, which already has it.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(c | 0x20); });
        if (ext == ".dll") name = name.substr(0, name.size() - 4) + ".so";
    }
    std::string dir = folder.StdString();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return SV::String(dir + name);
}

unsigned short LinkExtensionModule(const char* moduleFile, const char* name, const Study* study,
                                   XAppExtension*& out)
{
    // Cleared first, so that out is null after every failure.
    out = nullptr;
    DynamicLibrary library(moduleFile);
    if (!library.IsValid()) return XLINK_NOLIBRARY;
    auto factory = reinterpret_cast<XCreateAppExtProc>(library.GetProcAddress("XCreateAppExt"));
    if (!factory) return XLINK_NOFACTORY;
    XAppExtension* ext = factory(&library, moduleFile, name);
    if (!ext) return XLINK_NOEXTENSION;
    unsigned short result = XLINK_OK;
    // The first failing check decides the result, and the version is tested before anything else
    // is asked of the extension.
    if (ext->GetMajorVersion() != 1)
        result = XLINK_MAJORVERSION;
    else if (!ext->GetResManager())
        result = XLINK_NORESOURCES;
    else if (ext->IsGlp() && !ext->InitGlp(study))
        result = XLINK_NOGLP;
    if (result != XLINK_OK) {
        delete ext; // before library goes: the module's code runs in the destructor
        return result;
    }
    ext->InitDocDataXIds();
    out = ext;
    // A different minor version is reported although out is set: major 1 with minor 4 returns 7
    // and a usable extension. Callers must judge success by out, or accept both 0 and 7, and then
    // own the extension.
    return ext->GetMinorVersion() == 5 ? XLINK_OK : XLINK_MINORVERSION;
}

// Library failures name the module, later failures the extension: code 2 for "Histo.dll" reads
// "Error (2): Loading extension library 'Histo' failed." A null name is shown as an empty one.
SV::String LinkErrorText(unsigned short code, const char* moduleFile, const char* name)
{
    char buffer[600];
    // The module as the user knows it: the study table's name without the
    // ".dll" that no library file carries on this platform.
    std::string module = moduleFile ? moduleFile : "";
    if (module.size() > 4 && SV::String(module.substr(module.size() - 4).c_str()).IEquals(".dll"))
        module.resize(module.size() - 4);
    // %.255s keeps every text within the buffer whatever the names.
    if (code >= 1 && code <= 3)
        std::snprintf(buffer, sizeof buffer,
                      "Error (%d): Loading extension library '%.255s' failed.", code,
                      module.c_str());
    else if (code >= 4 && code <= 6)
        std::snprintf(buffer, sizeof buffer, "Error (%d): Loading extension '%.255s' failed.", code,
                      name ? name : "");
    else if (code == 7)
        std::snprintf(buffer, sizeof buffer, "Warning: Extension '%.255s' has wrong minor version.",
                      name ? name : "");
    else
        return SV::String();
    return SV::String(buffer);
}

void LinkErrorBox(unsigned short code, const char* moduleFile, const char* name, SV::Window* parent)
{
    LinkMessages messages;
    messages.Add(code, moduleFile, name);
    messages.Show(parent);
}

void LinkMessages::Add(unsigned short code, const char* moduleFile, const char* name)
{
    SV::String text = LinkErrorText(code, moduleFile, name);
    // Left before the error flag is touched, so results without a text, such as XLINK_NOGLP,
    // neither add a line nor turn a warning box into an error box.
    if (text.IsEmpty()) return;
    if (code != XLINK_MINORVERSION) m_error = true;
    // Whole texts are compared, and error texts contain the code, so one library failing with 2
    // and with 3 gives two lines.
    for (const SV::String& line : m_lines)
        if (line.Equals(text)) return;
    m_lines.push_back(text);
}

SV::String LinkMessages::GetText() const
{
    SV::String text;
    if (m_error && !m_study.IsEmpty() && !m_lines.empty())
        text = SV::String("The evaluation \"") + m_study +
               "\" is not fully available: some of its modules could not be loaded.\n";
    for (const SV::String& line : m_lines) {
        // The heading already ends in a line break, so this second one makes the blank line below
        // it; without a heading it just separates the messages.
        if (!text.IsEmpty()) text += "\n";
        text += line;
    }
    return text;
}

void LinkMessages::Show(SV::Window* parent) const
{
    if (m_lines.empty()) return;
    if (m_error)
        (void)SV::ErrorBox(parent, SV::WB_OK, GetText()).Execute();
    else
        (void)SV::WarningBox(parent, SV::WB_OK, GetText()).Execute();
}
