#pragma once
// The loaded extensions of one kind in display order, and the linking of one
// extension from its module file with the version, resource and GxP checks.

#include "base/persist/xerror.h"
#include "framework/app/x_app_types.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class Study;
class XAppExtension;
class XData;
class XLoadList;
class XModule;
class XObserverCommand;
class XOutput;
class XPrinter;

namespace SV {
class Window;
}

// Link results.
enum : unsigned short
{
    XLINK_OK = 0,
    XLINK_NOLIBRARY = 2,
    XLINK_NOFACTORY = 3,
    XLINK_NOEXTENSION = 4,
    XLINK_NORESOURCES = 5,
    XLINK_MAJORVERSION = 6,
    XLINK_MINORVERSION = 7, // a warning: the extension is used
    XLINK_NOGLP = 8,
};

class XAppExtList
{
public:
    using Vector = std::vector<XAppExtension*>;

    XAppExtList() = default;
    XAppExtList(const XAppExtList&) = delete;
    XAppExtList& operator=(const XAppExtList&) = delete;
    virtual ~XAppExtList();

    virtual void DeActivate(XAppExtension* const& entry, SV::Window* mainWindow);
    virtual void PaintOverlaysAll(short kind, XOutput& output, XData& data);

    size_t size() const { return entries_.size(); }
    Vector::const_iterator begin() const { return entries_.begin(); }
    Vector::const_iterator end() const { return entries_.end(); }
    XAppExtension* operator[](size_t i) const { return entries_[i]; }
    void Append(XAppExtension* entry) { entries_.push_back(entry); }

    XAppExtension* GetActive() const { return m_active; }
    void SetActive(XAppExtension* entry) { m_active = entry; }

    int FindModule(const SV::String& identifier) const;
    XAppExtension* XExtAtIdentifier(const SV::String& identifier) const;
    XAppExtension* XExtAtXId(short xid) const;
    void MoveTo(unsigned from, unsigned to);
    void TerminateAll();
    void AcquireAll(SV::Window* mainWindow);
    void MsgToAll(short from, int msg, XParam param, XData* data) const;
    void MsgDeleteToAll(XData* data) const;
    XParam CmdToAny(int cmd, XParam param, XData* data) const;
    void ChangeObserverLinks(const XObserverCommand& command) const;
    // The first non-zero error stops.
    XERROR CreateMissingDocData(XData& data) const;
    void RegistrateDataAll(XLoadList* list, XData* data, short access) const;
    void LoadConfigAll(XData& data, short access) const;
    void SaveConfigAll(const XData& data, short access) const;
    void PrintOverlaysAll(short kind, XPrinter& printer, XData& data) const;

    void UnlinkAll(SV::Window* mainWindow);
    // Terminates every entry; keeps those the new study lists (same name and
    // same module file) unless they must be reloaded; unlinks the others.
    void RemoveAllLoadedXExtsNotInModuleList(const std::vector<XModule*>* modules,
                                             SV::Window* mainWindow);

protected:
    virtual void TerminateExt(XAppExtension* entry);
    // Deletes the extension while its module file is still loaded.
    void UnlinkExtension(XAppExtension* entry, SV::Window* mainWindow);

private:
    Vector entries_;
    XAppExtension* m_active = nullptr;
};

// The full path of a module file named in the study table: a Windows
// extension (".dll") becomes ".so"; a bare name lies in folder.
SV::String ResolveModuleFile(const SV::String& file, const SV::String& folder);

// Loads the module and asks its factory for the named extension; on 0 or 7
// the extension is returned through out, otherwise it is deleted.
unsigned short LinkExtensionModule(const char* moduleFile, const char* name, const Study* study,
                                   XAppExtension*& out);

// Deletes an extension while its module file is still loaded: the copy of
// the library is released only after the destructor (module code) returned.
void DeleteExtension(XAppExtension* extension);

// The message shown for a link result, empty for 0, 8 and unknown codes.
SV::String LinkErrorText(unsigned short code, const char* moduleFile, const char* name);

// Shows the message of a link result modally with an OK button: an error
// box for 1 to 6, a warning box for 7, nothing otherwise.
void LinkErrorBox(unsigned short code, const char* moduleFile, const char* name,
                  SV::Window* parent);

// The link results of one study change, shown together: a study whose
// modules are missing names them all in one box rather than one box each.
class LinkMessages
{
public:
    // The study whose modules are linked: an error names it, so that the
    // user reads which kind of evaluation is not available before the
    // libraries that failed.
    explicit LinkMessages(const SV::String& study = SV::String()) : m_study(study) {}
    void Add(unsigned short code, const char* moduleFile, const char* name);
    bool IsEmpty() const { return m_lines.empty(); }
    // With an error and a study: "The evaluation "<study>" is not fully available:
    // some of its modules could not be loaded." and a blank line; then one
    // line per distinct message, in the order they came (four extensions of
    // one missing library give its line once).
    SV::String GetText() const;
    // An error box when any result is an error, a warning box when all
    // are warnings; nothing when there is nothing to say.
    void Show(SV::Window* parent) const;

private:
    SV::String m_study;
    std::vector<SV::String> m_lines;
    bool m_error = false;
};
