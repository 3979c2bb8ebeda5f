#pragma once
// The source manager behind DSM_Entry: the applications that opened it,
// the SANE devices as TWAIN sources (listed, the default one remembered
// per user, chosen in the selection dialog), and the one open source.
//
// The default source is answered from what is remembered, without SANE.
// When nothing is remembered, asking for it starts a search on a thread of
// its own and fails with TWCC_SEARCHING until the search has ended; the
// first source it finds is remembered as the default from then on. SANE
// itself starts only when a source is listed, chosen or opened.

#include "platform/twain/twain.h"

#include <memory>
#include <string>
#include <vector>

class DeviceSearch;
class SaneSource;

class SourceManager
{
public:
    static SourceManager& Get();
    ~SourceManager();

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);

    // The open source of that Id, null when none (for tests).
    SaneSource* FindSource(TW_UINT32 id) const;
    // Where the default source is remembered.
    static std::string DefaultsFile();

private:
    struct Device
    {
        TW_UINT32 id = 0;
        std::string name;
        std::string vendor;
        std::string model;
    };

    TW_UINT16 Fail(TW_UINT16 condition, TW_UINT16 rc = TWRC_FAILURE);
    TW_UINT16 Succeed(TW_UINT16 rc = TWRC_SUCCESS);
    TW_UINT16 Parent(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 OpenSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 CloseSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 UserSelect(TW_IDENTITY* identity);

    bool IsOpenFor(const TW_IDENTITY* origin) const;
    // Lists SANE's devices (once while the manager is open).
    const std::vector<Device>& Devices();
    Device& Remember(const std::string& name, const std::string& vendor, const std::string& model);
    // The remembered default, else the first source listed or found; with
    // mayList SANE is asked when neither is known. *remembered says whether
    // it came from what is remembered.
    const Device* DefaultDevice(bool mayList, bool* remembered = nullptr);
    void StoreDefault(const Device& device);
    // Whether a search of the background is looking for sources: one is
    // started when none has been made and SANE has not been asked yet.
    bool Searching();
    // Waits for a search that runs and takes over what it found.
    void EndSearch();
    // SANE started (after a search has ended); false when it cannot start.
    bool EnsureSane();
    void FillIdentity(const Device& device, TW_IDENTITY& identity) const;

    std::vector<TW_UINT32> m_apps; // Ids of the applications that opened the manager
    TW_UINT32 m_nextAppId = 1;
    bool m_saneReady = false;
    bool m_listed = false;
    std::vector<Device> m_known;   // every device seen, so that Ids stay fixed
    std::vector<Device> m_devices; // as SANE listed them
    size_t m_cursor = 0;           // of MSG_GETNEXT
    std::unique_ptr<DeviceSearch> m_search;
    std::vector<Device> m_found; // what the search found, once it has ended
    bool m_searchTaken = false;
    std::unique_ptr<SaneSource> m_source;
    TW_UINT32 m_sourceApp = 0;
    uint32_t m_parent = 0;
    TW_UINT16 m_condition = TWCC_SUCCESS;
};
