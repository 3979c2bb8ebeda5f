/*
 * Serves as the TWAIN source manager for SANE devices: DSM_Entry passes a call to the single
 * SourceManager, whose Entry sends it to the open source when a destination is given and otherwise
 * to Parent, Identity or the status. An application first opens the manager and gets an id,
 * against which later calls are checked. Devices come from the settings file, a background search
 * or SANE's own list, and Remember gives each an id by its name. One source is open at a time, and
 * m_condition keeps the outcome of the manager's last operation for a status request.
 */
#include "platform/twain/source_manager.h"

#include "platform/sv/config.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/sysdepen.h"
#include "platform/twain/device_search.h"
#include "platform/twain/sane_source.h"
#include "platform/twain/source_dialog.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

// Clears the whole field, then copies at most size - 2 bytes, so the text stays terminated: a
// 40-character name in a 34-byte field keeps its first 32. The size must be at least 2. OpenSource
// allows for names cut this way.
void CopyText(char* out, size_t size, const std::string& text)
{
    std::memset(out, 0, size);
    std::strncpy(out, text.c_str(), size - 2); // 32 characters of a TW_STR32
}

SV::String Text(const std::string& text)
{
    return SV::String(text.c_str());
}

const char* const kGroup = "TWAIN";
const char* const kDefaultSource = "Default Source";
const char* const kDefaultVendor = "Default Manufacturer";
const char* const kDefaultModel = "Default Product Family";

} // namespace

extern "C" TW_UINT16 DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG,
                               TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData)
{
    return SourceManager::Get().Entry(pOrigin, pDest, DG, DAT, MSG, pData);
}

SourceManager& SourceManager::Get()
{
    static SourceManager manager;
    return manager;
}

SourceManager::~SourceManager()
{
    // A search still running ends before SANE's libraries go.
    m_search.reset();
}

// An XDG_CONFIG_HOME that is not absolute is passed over for HOME; /home/user gives
// /home/user/.config/twain/twain.ini. An empty result means there is no place to remember a
// default, and the callers then skip the file.
std::string SourceManager::DefaultsFile()
{
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return std::string();
    return folder + "/twain/twain.ini";
}

TW_UINT16 SourceManager::Fail(TW_UINT16 condition, TW_UINT16 rc)
{
    m_condition = condition;
    return rc;
}

TW_UINT16 SourceManager::Succeed(TW_UINT16 rc)
{
    m_condition = TWCC_SUCCESS;
    return rc;
}

SaneSource* SourceManager::FindSource(TW_UINT32 id) const
{
    return m_source && m_source->GetIdentity().Id == id ? m_source.get() : nullptr;
}

bool SourceManager::IsOpenFor(const TW_IDENTITY* origin) const
{
    return origin && origin->Id != 0 &&
           std::find(m_apps.begin(), m_apps.end(), origin->Id) != m_apps.end();
}

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group,
                               TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!origin) return Fail(TWCC_BADPROTOCOL);
    if (dest) {
        // Operations of a source; the status of one goes to that source.
        if (!IsOpenFor(origin)) return Fail(TWCC_SEQERROR);
        SaneSource* source = FindSource(dest->Id);
        if (!source || m_sourceApp != origin->Id) return Fail(TWCC_BADDEST);
        if (group == DG_CONTROL && dat == DAT_STATUS) {
            if (msg != MSG_GET || !data) return TWRC_FAILURE;
            static_cast<TW_STATUS*>(data)->ConditionCode = source->GetConditionCode();
            static_cast<TW_STATUS*>(data)->Reserved = 0;
            return TWRC_SUCCESS;
        }
        return source->Entry(origin, group, dat, msg, data);
    }
    if (group != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
    switch (dat) {
    // Not checked for an open session here, since MSG_OPENDSM comes from an application without an
    // id; Parent checks for itself. DAT_STATUS goes unchecked too, so a failed open can be asked
    // about, and reading it leaves m_condition as it is.
    case DAT_PARENT:
        return Parent(origin, msg, data);
    case DAT_IDENTITY:
        if (!IsOpenFor(origin)) return Fail(TWCC_SEQERROR);
        if (!data) return Fail(TWCC_BADVALUE);
        return Identity(origin, msg, static_cast<TW_IDENTITY*>(data));
    case DAT_STATUS:
        if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
        static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
        static_cast<TW_STATUS*>(data)->Reserved = 0;
        return TWRC_SUCCESS;
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SourceManager::Parent(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data)
{
    if (msg == MSG_OPENDSM) {
        if (IsOpenFor(origin)) return Fail(TWCC_SEQERROR);
        if (!data) return Fail(TWCC_BADVALUE);
        // SANE starts when a source is listed, chosen or opened: the default
        // comes from what is remembered.
        m_parent = *static_cast<const TW_UINT32*>(data);
        origin->Id = m_nextAppId++;
        m_apps.push_back(origin->Id);
        return Succeed();
    }
    if (msg == MSG_CLOSEDSM) {
        if (!IsOpenFor(origin)) return Fail(TWCC_SEQERROR);
        // An application must close its source first. So no source is left open when the last
        // application closes and sane_exit ends SANE.
        if (m_source && m_sourceApp == origin->Id) return Fail(TWCC_SEQERROR);
        m_apps.erase(std::find(m_apps.begin(), m_apps.end(), origin->Id));
        if (m_apps.empty()) {
            // SANE's device list is only valid until sane_exit.
            m_listed = false;
            m_devices.clear();
            if (m_saneReady) sane_exit();
            m_saneReady = false;
            // A search that has ended is made again for the next session
            // that finds nothing remembered; one that runs goes on.
            if (m_search && !m_search->IsRunning()) {
                // Puts the finds into m_known first, so that their ids outlast the search; m_known
                // itself is not cleared between sessions.
                EndSearch();
                m_search.reset();
                m_searchTaken = false;
                m_found.clear();
            }
        }
        return Succeed();
    }
    return Fail(TWCC_BADPROTOCOL);
}

// Finds a device by name or adds it, so that a name keeps one id while the manager lives. Ids are
// the position plus one, as nothing here removes entries: the third device gets 3, and 0 stays
// free to mean no id. Empty texts do not overwrite known ones.
SourceManager::Device& SourceManager::Remember(const std::string& name, const std::string& vendor,
                                               const std::string& model)
{
    for (Device& d : m_known)
        if (d.name == name) {
            if (!vendor.empty()) d.vendor = vendor;
            if (!model.empty()) d.model = model;
            return d;
        }
    Device d;
    d.id = TW_UINT32(m_known.size() + 1);
    d.name = name;
    d.vendor = vendor;
    d.model = model;
    m_known.push_back(d);
    return m_known.back();
}

// Waits for a running search before SANE is used here, then initialises SANE if that has not been
// done in this session; after a failure the next call tries again.
bool SourceManager::EnsureSane()
{
    EndSearch();
    if (!m_saneReady) {
        SANE_Int version = 0;
        m_saneReady = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return m_saneReady;
}

// Blocks until the search has ended and copies its finds into m_found. m_searchTaken makes this
// happen once per search, so repeated calls add no duplicates.
void SourceManager::EndSearch()
{
    if (!m_search || m_searchTaken) return;
    m_search->Wait();
    for (const DeviceSearch::Found& f : m_search->Devices())
        m_found.push_back(Remember(f.name, f.vendor, f.model));
    m_searchTaken = true;
}

// Says whether a background search is running, and starts one when nothing has been asked yet. It
// does not wait for devices, so the caller can answer at once.
bool SourceManager::Searching()
{
    if (m_search) {
        if (m_search->IsRunning()) return true;
        EndSearch();
        return false;
    }
    // Asked already in this process: the listing knows.
    if (m_saneReady || m_listed) return false;
    // The thread runs in this library: it stays loaded from now on, also
    // when the application frees it after closing the manager.
    Dl_info info{};
    // RTLD_NOLOAD loads nothing new but lets RTLD_NODELETE be added to the library already in
    // memory; the returned handle is not needed for that.
    if (dladdr(reinterpret_cast<void*>(&DSM_Entry), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    m_search = std::make_unique<DeviceSearch>();
    if (m_search->Start()) return true;
    m_search.reset();
    return false;
}

// Lists once and keeps the result, even an empty one, until the last application closes. The call
// can block, both in EnsureSane and in SANE itself, as SANE_FALSE asks for network devices too.
const std::vector<SourceManager::Device>& SourceManager::Devices()
{
    if (!m_listed) {
        EnsureSane();
        m_devices.clear();
        const SANE_Device** list = nullptr;
        if (m_saneReady && sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
            for (const SANE_Device** d = list; *d; ++d) {
                if (!(*d)->name || !*(*d)->name) continue;
                m_devices.push_back(Remember((*d)->name, (*d)->vendor ? (*d)->vendor : "",
                                             (*d)->model ? (*d)->model : ""));
            }
        m_listed = true;
    }
    return m_devices;
}

// Tries the settings file, then a list already made, then the finds of a finished search, and
// lists devices itself just when mayList allows the wait. remembered turns false when the device
// came from a list and is not stored yet; with a null result it stays true and says nothing.
const SourceManager::Device* SourceManager::DefaultDevice(bool mayList, bool* remembered)
{
    if (remembered) *remembered = true;
    // The remembered source is taken without asking SANE for its devices,
    // which may take seconds with network scanners.
    const std::string file = DefaultsFile();
    if (!file.empty()) {
        SV::Config config{SV::String(file.c_str())};
        config.SetGroup(SV::String(kGroup));
        const std::string name = config.ReadKey(SV::String(kDefaultSource)).GetStr();
        if (!name.empty())
            return &Remember(name, config.ReadKey(SV::String(kDefaultVendor)).GetStr(),
                             config.ReadKey(SV::String(kDefaultModel)).GetStr());
    }
    if (m_search && !m_search->IsRunning()) EndSearch();
    const std::vector<Device>* known = nullptr;
    if (m_listed)
        known = &m_devices;
    else if (!m_found.empty())
        known = &m_found;
    else if (mayList)
        known = &Devices();
    if (!known || known->empty()) return nullptr;
    if (remembered) *remembered = false;
    return &known->front();
}

// Vendor and model are stored with the name so that DefaultDevice can later supply a full identity
// without asking SANE.
void SourceManager::StoreDefault(const Device& device)
{
    const std::string file = DefaultsFile();
    if (file.empty()) return;
    SV::Config config{SV::String(file.c_str())};
    config.SetGroup(SV::String(kGroup));
    config.WriteKey(SV::String(kDefaultSource), Text(device.name));
    config.WriteKey(SV::String(kDefaultVendor), Text(device.vendor));
    config.WriteKey(SV::String(kDefaultModel), Text(device.model));
}

// Overwrites the whole identity, so a caller must first read what the application put there. The
// device name goes into ProductName because OpenSource looks for it there.
void SourceManager::FillIdentity(const Device& device, TW_IDENTITY& identity) const
{
    std::memset(&identity, 0, sizeof(identity));
    identity.Id = device.id;
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = TWLG_USA;
    identity.Version.Country = TWCY_USA;
    CopyText(identity.Version.Info, sizeof(identity.Version.Info), "SANE scanner source");
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyText(identity.Manufacturer, sizeof(identity.Manufacturer), device.vendor);
    CopyText(identity.ProductFamily, sizeof(identity.ProductFamily), device.model);
    CopyText(identity.ProductName, sizeof(identity.ProductName), device.name);
}

TW_UINT16 SourceManager::Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity)
{
    switch (msg) {
    case MSG_GETDEFAULT: {
        bool remembered = false;
        // Asked without leave to list, so this does not wait for SANE: with nothing known, the
        // answer is TWCC_SEARCHING while a search runs and TWCC_NODS otherwise.
        const Device* device = DefaultDevice(false, &remembered);
        if (!device) return Fail(Searching() ? TWCC_SEARCHING : TWCC_NODS);
        // Remembered, so that the next session needs no search.
        if (!remembered) StoreDefault(*device);
        FillIdentity(*device, *identity);
        return Succeed();
    }
    case MSG_GETFIRST:
        // Starts over and goes on as MSG_GETNEXT: with two devices, MSG_GETFIRST and one
        // MSG_GETNEXT give them, and the next call gives TWRC_ENDOFLIST.
        m_cursor = 0;
        [[fallthrough]];
    case MSG_GETNEXT: {
        const std::vector<Device>& devices = Devices();
        if (m_cursor >= devices.size()) return Succeed(TWRC_ENDOFLIST);
        FillIdentity(devices[m_cursor++], *identity);
        return Succeed();
    }
    case MSG_USERSELECT:
        return UserSelect(identity);
    case MSG_OPENDS:
        return OpenSource(origin, identity);
    case MSG_CLOSEDS:
        return CloseSource(origin, identity);
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SourceManager::UserSelect(TW_IDENTITY* identity)
{
    // A copy, so that the dialog's index still fits the list whatever happens to m_devices while
    // the dialog is open.
    const std::vector<Device> devices = Devices();
    if (devices.empty()) return Fail(TWCC_NODS);
    std::vector<std::string> entries;
    int selected = -1;
    // May be a remembered device that is not in the list; selected then stays -1 and the dialog
    // picks the first entry.
    const Device* byDefault = DefaultDevice(true);
    for (size_t i = 0; i < devices.size(); ++i) {
        const Device& d = devices[i];
        std::string entry = d.name;
        if (!d.vendor.empty() || !d.model.empty())
            entry = d.vendor + " " + d.model + " (" + d.name + ")";
        entries.push_back(entry);
        if (byDefault && byDefault->name == d.name) selected = int(i);
    }
    DlgSelectSource dialog(SV::Sysdepen::GetSVWindow(m_parent), entries, selected);
    if (dialog.Execute() != SV::RET_OK) return Succeed(TWRC_CANCEL);
    const int chosen = dialog.GetSelected();
    if (chosen < 0) return Succeed(TWRC_CANCEL);
    StoreDefault(devices[size_t(chosen)]);
    FillIdentity(devices[size_t(chosen)], *identity);
    return Succeed();
}

TW_UINT16 SourceManager::OpenSource(TW_IDENTITY* origin, TW_IDENTITY* identity)
{
    if (m_source) return Fail(TWCC_MAXCONNECTIONS);
    const Device* device = nullptr;
    // Looked up in m_known, which also holds a default read from the file, so such a device opens
    // without being listed.
    if (identity->Id != 0) {
        for (const Device& d : m_known)
            if (d.id == identity->Id) device = &d;
    } else if (identity->ProductName[0]) {
        // By name: the full device name, or one cut to the 32 characters
        // of the identity.
        const std::string name(identity->ProductName, strnlen(identity->ProductName, 33));
        // Compares the start of the device name, so the first 32 characters of a longer one find
        // it. The first match in list order wins.
        for (const Device& d : Devices())
            if (d.name == name || d.name.compare(0, name.size(), name) == 0) {
                device = &Remember(d.name, d.vendor, d.model);
                break;
            }
    } else {
        device = DefaultDevice(true);
    }
    if (!device) return Fail(TWCC_NODS);
    // A copy, because EnsureSane can take over a search's finds and so add to the containers that
    // device may point into.
    const Device chosen = *device;
    if (!EnsureSane()) return Fail(TWCC_NODS);
    SANE_Handle handle = nullptr;
    if (sane_open(chosen.name.c_str(), &handle) != SANE_STATUS_GOOD || !handle)
        return Fail(TWCC_NODS);
    FillIdentity(chosen, *identity);
    m_source = std::make_unique<SaneSource>(*identity, handle);
    m_sourceApp = origin->Id;
    return Succeed();
}

TW_UINT16 SourceManager::CloseSource(TW_IDENTITY* origin, TW_IDENTITY* identity)
{
    SaneSource* source = FindSource(identity->Id);
    if (!source || m_sourceApp != origin->Id) return Fail(TWCC_NODS);
    // State 4 is TWAIN's source that is open but not enabled; one in a later state must first be
    // brought back to it.
    if (source->GetState() != 4) return Fail(TWCC_SEQERROR);
    m_source.reset();
    m_sourceApp = 0;
    return Succeed();
}
